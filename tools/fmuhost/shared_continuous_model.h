// What the model-exchange drivers of both FMI versions share: the calls of
// a continuous model that differ between the versions only in their types.
// Each version adds its step and event calls and its nominals.
#ifndef FMUHOST_SHARED_CONTINUOUS_MODEL_H
#define FMUHOST_SHARED_CONTINUOUS_MODEL_H

#include <cmath>
#include <string>

#include "continuous_model.h"
#include "simulation.h"

namespace fmuhost {

// Instance is Fmi1Instance or Fmi2Instance, Functions its table of calls,
// Component its instance handle and discard its status of a refused point.
template <class Instance, class Functions, class Component, class Status, Status discard>
class SharedContinuousModel : public ContinuousModel {
public:
    SharedContinuousModel(Instance& instance, Simulation& simulation, const ValueReader& reader)
        : instance_(instance),
          f_(instance.calls()),
          c_(instance.component()),
          simulation_(simulation),
          reader_(reader) {}

    std::size_t stateCount() const override {
        return simulation_.description->numberOfContinuousStates;
    }
    std::size_t indicatorCount() const override {
        return simulation_.description->numberOfEventIndicators;
    }

    void setStretchEnd(double jump) override { stretchEnd_ = jump; }
    bool setPoint(double t, const double* x, std::string& error) override {
        const std::size_t nx = stateCount();
        // The integrator never goes beyond the stretch's end: it is its stop.
        const JumpSide side = t >= stretchEnd_ ? JumpSide::Before : JumpSide::After;
        return instance_.check(f_.setTime(c_, t), "fmiSetTime", error) &&
               applyInputs(instance_, simulation_, t, side, error) &&
               (nx == 0 || instance_.check(f_.setContinuousStates(c_, x, nx),
                                           "fmiSetContinuousStates", error));
    }
    bool setInputs(double t, std::string& error) override {
        return applyInputs(instance_, simulation_, t, JumpSide::After, error);
    }

    Evaluation derivatives(double* dx, std::string& error) override {
        const Status status = f_.getDerivatives(c_, dx, stateCount());
        if (instance_.check(status, "fmiGetDerivatives", error)) {
            return Evaluation::Done;
        }
        return status == discard ? Evaluation::Retry : Evaluation::Failed;
    }

    bool eventIndicators(double* z, std::string& error) override {
        return instance_.check(f_.getEventIndicators(c_, z, indicatorCount()),
                               "fmiGetEventIndicators", error);
    }

    bool states(double* x, std::string& error) override {
        return instance_.check(f_.getContinuousStates(c_, x, stateCount()),
                               "fmiGetContinuousStates", error);
    }

    bool writeRow(double t, std::string& error) override {
        return writeOutputRow(instance_, reader_, simulation_, t, error);
    }

protected:
    // Nominals of the states from the version's own call, 1 without one.
    template <class NominalsCall>
    bool nominalsFrom(NominalsCall call, const char* name, double* nominal, std::string& error) {
        if (call == nullptr) {
            for (std::size_t i = 0; i < stateCount(); ++i) {
                nominal[i] = 1.0;
            }
            return true;
        }
        return instance_.check(call(c_, nominal, stateCount()), name, error);
    }

    Instance& instance_;
    const Functions& f_;
    Component c_;
    Simulation& simulation_;
    const ValueReader& reader_;
    double stretchEnd_ = HUGE_VAL;
};

}  // namespace fmuhost

#endif
