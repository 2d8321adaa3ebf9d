/*
 * Advances the continuous states by explicit Euler, one step per call over the whole stretch from
 * the stored time to tStop. restart loads time and states and has to come before the first step;
 * from then on step moves its own copy forward and copies it out to the caller. No sign changes
 * are looked for inside a step, so rootFound stays false and the limit argument is ignored.
 */
#include "steppers.h"

namespace fmuhost {

namespace {

class EulerStepper : public Stepper {
public:
    explicit EulerStepper(ContinuousModel& model) : model_(model), dx_(model.stateCount()) {}

    bool restart(double t, const std::vector<double>& x, const std::vector<double>&,
                 std::string&) override {
        t_ = t;
        x_ = x;
        return true;
    }

    bool step(double tStop, double, double& t, std::vector<double>& x, bool& rootFound,
              std::string& error) override {
        rootFound = false;
        if (!x_.empty()) {
            // The derivatives at the step's start; the model still holds its point.
            if (!model_.setPoint(t_, x_.data(), error)) {
                return false;
            }
            // Retry ends the step just as Failed does, before x_ or t_ has changed.
            if (model_.derivatives(dx_.data(), error) != Evaluation::Done) {
                return false;
            }
            // From t_ = 0.5 to tStop = 0.75, h is 0.25: a state of 2 with derivative -4 becomes 1.
            const double h = tStop - t_;
            for (std::size_t i = 0; i < x_.size(); ++i) {
                x_[i] += h * dx_[i];
            }
        }
        t_ = tStop;
        t = t_;
        x = x_;
        return true;
    }

    bool locatesRoots() const override { return false; }

private:
    ContinuousModel& model_;
    double t_ = 0.0;
    std::vector<double> x_;
    std::vector<double> dx_;
};

}  // namespace

std::unique_ptr<Stepper> makeEulerStepper(ContinuousModel& model) {
    return std::make_unique<EulerStepper>(model);
}

}  // namespace fmuhost
