// A model-exchange FMU as the integration loop sees it, the same for both
// FMI versions: evaluations at a point, the step and event calls.
#ifndef FMUHOST_CONTINUOUS_MODEL_H
#define FMUHOST_CONTINUOUS_MODEL_H

#include <cstddef>
#include <string>

namespace fmuhost {

// What an event iteration reported.
struct EventOutcome {
    bool terminated = false;
    bool statesChanged = false;
    bool nominalsChanged = false;
    bool timeEventDefined = false;
    double nextTimeEvent = 0.0;
};

// Outcome of a derivative evaluation: Retry when the FMU discarded the
// point (an integrator may try a shorter step).
enum class Evaluation { Done, Retry, Failed };

class ContinuousModel {
public:
    virtual ~ContinuousModel() = default;

    virtual std::size_t stateCount() const = 0;
    virtual std::size_t indicatorCount() const = 0;

    // The instant at which the inputs next jump (infinity when they do not):
    // the end of the stretch that the integrator is in. Every point up to it
    // takes the inputs of this stretch, the point at it too, with the values
    // before the jump; those after it come in at the event there (setInputs),
    // before the next stretch begins.
    virtual void setStretchEnd(double jump) = 0;
    // Time, inputs at that time (those of the current stretch) and states
    // for the evaluations that follow.
    virtual bool setPoint(double t, const double* x, std::string& error) = 0;
    virtual Evaluation derivatives(double* dx, std::string& error) = 0;
    virtual bool eventIndicators(double* z, std::string& error) = 0;
    virtual bool states(double* x, std::string& error) = 0;
    // Positive nominals; 1 where the FMU gives none.
    virtual bool nominals(double* nominal, std::string& error) = 0;

    // After an accepted step at the current point.
    virtual bool completedStep(bool& eventNeeded, bool& terminate, std::string& error) = 0;
    // An event at the current point: event mode (FMI 1.0 has none), the
    // inputs after the jump when the input file jumps there (setInputs), then
    // the event iteration to its end and back to continuous time (unless
    // the model terminated).
    virtual bool enterEventMode(std::string& error) = 0;
    virtual bool setInputs(double t, std::string& error) = 0;
    virtual bool iterateEvent(EventOutcome& outcome, std::string& error) = 0;

    virtual bool writeRow(double t, std::string& error) = 0;
};

}  // namespace fmuhost

#endif
