#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "csv.h"
#include "steppers.h"

namespace fmuhost {

namespace {

// This version of CVODE hands out the name in a block of its own.
std::string flagName(int flag) {
    char* name = CVodeGetReturnFlagName(flag);
    std::string text = name != nullptr ? name : "an unknown flag";
    std::free(name);
    return text;
}

class CvodeStepper : public Stepper {
public:
    CvodeStepper(ContinuousModel& model, double relativeTolerance, double timeScale)
        : model_(model),
          nx_(model.stateCount()),
          ni_(model.indicatorCount()),
          rtol_(relativeTolerance),
          minStep_(1e-14 * (timeScale > 0.0 ? timeScale : 1.0)) {}

    ~CvodeStepper() override {
        if (memory_ != nullptr) {
            CVodeFree(&memory_);
        }
        if (solver_ != nullptr) {
            SUNLinSolFree(solver_);
        }
        if (matrix_ != nullptr) {
            SUNMatDestroy(matrix_);
        }
        if (y_ != nullptr) {
            N_VDestroy(y_);
        }
        if (atol_ != nullptr) {
            N_VDestroy(atol_);
        }
        if (context_ != nullptr) {
            SUNContext_Free(&context_);
        }
    }

    bool restart(double t, const std::vector<double>& x, const std::vector<double>& nominal,
                 std::string& error) override {
        if (memory_ == nullptr && !create(t, error)) {
            return false;
        }
        double* y = N_VGetArrayPointer(y_);
        double* atol = N_VGetArrayPointer(atol_);
        // A model without states integrates one constant, so that the root
        // finding on the indicators still runs.
        nominal_.assign(length(), 1.0);
        for (std::size_t i = 0; i < length(); ++i) {
            y[i] = nx_ > 0 ? x[i] : 0.0;
            nominal_[i] = nx_ > 0 ? nominal[i] : 1.0;
            atol[i] = rtol_ * nominal_[i];
        }
        t_ = t;
        // CVODE's own estimate of the first step may lie below the floor:
        // forcing the floor on it gave a first step of the wrong size whose
        // error the later steps carried on, so the floor waits until a step
        // has been taken.
        floorSet_ = false;
        limitSet_ = false;
        return flagOk(CVodeReInit(memory_, t, y_), "CVodeReInit", error) &&
               flagOk(CVodeSVtolerances(memory_, rtol_, atol_), "CVodeSVtolerances", error) &&
               flagOk(CVodeSetMinStep(memory_, 0.0), "CVodeSetMinStep", error);
    }

    // Normal mode to tStop: CVODE's steps pass it and it interpolates back.
    // A stop time at every output point instead cut a step at each of them:
    // at fine intervals the step size then changed every few steps, far more
    // often than CVODE's own control lets it (which changes it only by more
    // than 1.5 times, and waits between changes), and BDF at orders 4 and 5
    // amplified the network's fast modes, whose errors showed in the
    // currents (Trevanet at 1e-4 s and tolerance 1e-7: 0.064 A spikes
    // where the currents are 1e-10 A). The stop time is only the limit: the
    // next time event or the end of the run.
    bool step(double tStop, double tLimit, double& t, std::vector<double>& x, bool& rootFound,
              std::string& error) override {
        rootFound = false;
        callbackError_.clear();
        cvodeMessage_.clear();
        if (!limitSet_ || tLimit != limit_) {
            if (!flagOk(CVodeSetStopTime(memory_, tLimit), "CVodeSetStopTime", error)) {
                return false;
            }
            limitSet_ = true;
            limit_ = tLimit;
        }
        double reached = t_;
        const int flag = CVode(memory_, tStop, y_, &reached, CV_NORMAL);
        // CVODE's step limit per call ends the call at its last step, a
        // point as good as any other (the loop then checks for interruption).
        if (flag < 0 && flag != CV_TOO_MUCH_WORK) {
            error = "CVODE: CVode failed with " + flagName(flag) +
                    " at t = " + formatNumber(lastTime());
            if (!callbackError_.empty()) {
                error = callbackError_ + " (" + error + ")";
            } else if (!cvodeMessage_.empty()) {
                error += ": " + cvodeMessage_;
            }
            return false;
        }
        if (!floorSet_) {
            floorSet_ = true;
            if (!flagOk(CVodeSetMinStep(memory_, minStep_), "CVodeSetMinStep", error)) {
                return false;
            }
        }
        rootFound = flag == CV_ROOT_RETURN;
        // A step that ends within rounding of the limit ends on it.
        t_ = flag == CV_TSTOP_RETURN ? tLimit : reached;
        t = t_;
        const double* y = N_VGetArrayPointer(y_);
        x.assign(y, y + nx_);
        return true;
    }

    bool locatesRoots() const override { return true; }

private:
    std::size_t length() const { return nx_ > 0 ? nx_ : 1; }

    double lastTime() const {
        double t = t_;
        if (memory_ != nullptr) {
            CVodeGetCurrentTime(memory_, &t);
        }
        return t;
    }

    bool flagOk(int flag, const char* call, std::string& error) {
        if (flag >= 0) {
            return true;
        }
        error = std::string("CVODE: ") + call + " failed with " + flagName(flag);
        if (!cvodeMessage_.empty()) {
            error += ": " + cvodeMessage_;
        }
        return false;
    }

    bool create(double t, std::string& error) {
        const sunindextype n = static_cast<sunindextype>(length());
        if (SUNContext_Create(nullptr, &context_) != 0 || context_ == nullptr) {
            error = "CVODE: SUNContext_Create failed";
            return false;
        }
        y_ = N_VNew_Serial(n, context_);
        atol_ = N_VNew_Serial(n, context_);
        matrix_ = SUNDenseMatrix(n, n, context_);
        memory_ = CVodeCreate(CV_BDF, context_);
        if (y_ == nullptr || atol_ == nullptr || matrix_ == nullptr || memory_ == nullptr) {
            error = "CVODE: out of memory";
            return false;
        }
        solver_ = SUNLinSol_Dense(y_, matrix_, context_);
        if (solver_ == nullptr) {
            error = "CVODE: SUNLinSol_Dense failed";
            return false;
        }
        N_VConst(0.0, y_);
        N_VConst(rtol_, atol_);
        return flagOk(CVodeSetErrHandlerFn(memory_, onMessage, this), "CVodeSetErrHandlerFn",
                      error) &&
               flagOk(CVodeInit(memory_, onRhs, t, y_), "CVodeInit", error) &&
               flagOk(CVodeSetUserData(memory_, this), "CVodeSetUserData", error) &&
               flagOk(CVodeSVtolerances(memory_, rtol_, atol_), "CVodeSVtolerances", error) &&
               flagOk(CVodeSetLinearSolver(memory_, solver_, matrix_), "CVodeSetLinearSolver",
                      error) &&
               flagOk(CVodeSetJacFn(memory_, onJacobian), "CVodeSetJacFn", error) &&
               (ni_ == 0 || flagOk(CVodeRootInit(memory_, static_cast<int>(ni_), onRoots),
                                   "CVodeRootInit", error));
    }

    static int onRhs(double t, N_Vector y, N_Vector ydot, void* data) {
        CvodeStepper* self = static_cast<CvodeStepper*>(data);
        double* dx = N_VGetArrayPointer(ydot);
        if (self->nx_ == 0) {
            dx[0] = 0.0;
            return self->model_.setPoint(t, nullptr, self->callbackError_) ? 0 : -1;
        }
        if (!self->model_.setPoint(t, N_VGetArrayPointer(y), self->callbackError_)) {
            return -1;
        }
        switch (self->model_.derivatives(dx, self->callbackError_)) {
            case Evaluation::Done: self->callbackError_.clear(); return 0;
            case Evaluation::Retry: return 1;
            case Evaluation::Failed: break;
        }
        return -1;
    }

    // The Jacobian by forward differences, each step the larger of a state
    // and its nominal times the root of the machine epsilon. CVODE's own
    // differences take steps scaled by the error weights, which for states
    // at zero (a network at rest) are so small that the FMU's rounding noise
    // in the derivatives made the Jacobian, and then the first steps, wrong.
    static int onJacobian(double t, N_Vector y, N_Vector fy, SUNMatrix jacobian, void* data,
                          N_Vector work, N_Vector shifted, N_Vector) {
        CvodeStepper* self = static_cast<CvodeStepper*>(data);
        const std::size_t n = self->length();
        if (self->nx_ == 0) {
            SUNMatZero(jacobian);
            return 0;
        }
        const double* y0 = N_VGetArrayPointer(y);
        const double* f0 = N_VGetArrayPointer(fy);
        double* point = N_VGetArrayPointer(work);
        double* f1 = N_VGetArrayPointer(shifted);
        const double root = std::sqrt(DBL_EPSILON);
        for (std::size_t i = 0; i < n; ++i) {
            point[i] = y0[i];
        }
        for (std::size_t j = 0; j < n; ++j) {
            const double step = root * std::fmax(std::fabs(y0[j]), self->nominal_[j]);
            point[j] = y0[j] + step;
            const double taken = point[j] - y0[j];
            if (!self->model_.setPoint(t, point, self->callbackError_)) {
                return -1;
            }
            switch (self->model_.derivatives(f1, self->callbackError_)) {
                case Evaluation::Done: break;
                case Evaluation::Retry: return 1;
                case Evaluation::Failed: return -1;
            }
            double* column = SUNDenseMatrix_Column(jacobian, static_cast<sunindextype>(j));
            for (std::size_t i = 0; i < n; ++i) {
                column[i] = (f1[i] - f0[i]) / taken;
            }
            point[j] = y0[j];
        }
        self->callbackError_.clear();
        return 0;
    }

    static int onRoots(double t, N_Vector y, double* g, void* data) {
        CvodeStepper* self = static_cast<CvodeStepper*>(data);
        const double* x = self->nx_ > 0 ? N_VGetArrayPointer(y) : nullptr;
        if (!self->model_.setPoint(t, x, self->callbackError_) ||
            !self->model_.eventIndicators(g, self->callbackError_)) {
            return -1;
        }
        return 0;
    }

    static void onMessage(int code, const char*, const char* function, char* message, void* data) {
        CvodeStepper* self = static_cast<CvodeStepper*>(data);
        if (code == CV_WARNING) {
            std::fprintf(stderr, "fmuhost: warning: CVODE %s: %s\n", function, message);
            return;
        }
        self->cvodeMessage_ = message;
    }

    ContinuousModel& model_;
    const std::size_t nx_;
    const std::size_t ni_;
    const double rtol_;
    const double minStep_;
    double t_ = 0.0;
    std::vector<double> nominal_;
    // Whether the step-size floor holds since the last restart.
    bool floorSet_ = false;
    // The stop time given to CVODE since the last restart.
    bool limitSet_ = false;
    double limit_ = 0.0;
    SUNContext context_ = nullptr;
    N_Vector y_ = nullptr;
    N_Vector atol_ = nullptr;
    SUNMatrix matrix_ = nullptr;
    SUNLinearSolver solver_ = nullptr;
    void* memory_ = nullptr;
    // The model's own failure, which explains a failed step best.
    std::string callbackError_;
    std::string cvodeMessage_;
};

}  // namespace

std::unique_ptr<Stepper> makeCvodeStepper(ContinuousModel& model, double relativeTolerance,
                                          double timeScale) {
    return std::make_unique<CvodeStepper>(model, relativeTolerance, timeScale);
}

}  // namespace fmuhost
