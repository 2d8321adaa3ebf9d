// The two integrators of model exchange behind one stepping interface.
#ifndef FMUHOST_STEPPERS_H
#define FMUHOST_STEPPERS_H

#include <memory>
#include <string>
#include <vector>

#include "continuous_model.h"

namespace fmuhost {

class Stepper {
public:
    virtual ~Stepper() = default;

    // Starts (again) from t and x, after the start and after every event.
    virtual bool restart(double t, const std::vector<double>& x, const std::vector<double>& nominal,
                         std::string& error) = 0;
    // Advances towards tStop, never past it, and reports where it stopped;
    // rootFound when it stopped at a located sign change of an indicator.
    // tLimit (at or after tStop: the next time event or the end of the run)
    // is where the integrator itself must stop; it may step past tStop up
    // to there and interpolate back. The model's point is left undefined.
    virtual bool step(double tStop, double tLimit, double& t, std::vector<double>& x,
                      bool& rootFound, std::string& error) = 0;
    // Whether step() locates state events itself; if not, the caller looks
    // for sign changes at the step's end.
    virtual bool locatesRoots() const = 0;
};

// One explicit Euler step straight to tStop.
std::unique_ptr<Stepper> makeEulerStepper(ContinuousModel& model);

// CVODE (BDF, Newton, dense Jacobian by the host's own forward
// differences, steps scaled by the states' nominals) in normal mode to each
// point, interpolating there, with root finding on the event indicators;
// absolute tolerances are the relative tolerance times the nominals. Steps shorter than 1e-14 times
// timeScale (the largest magnitude of time in the run) end the run, below that time itself no
// longer advances; the first step of each start is free of that floor.
std::unique_ptr<Stepper> makeCvodeStepper(ContinuousModel& model, double relativeTolerance,
                                          double timeScale);

}  // namespace fmuhost

#endif
