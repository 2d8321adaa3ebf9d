#include <vector>

#include "drivers.h"
#include "integration_loop.h"

namespace fmuhost {

namespace {

// A model that never settles is a model error, not a reason to hang.
const int maxEventIterations = 1000;

class Fmi2Model : public ContinuousModel {
public:
    Fmi2Model(Fmi2Instance& instance, Simulation& simulation, const ValueReader& reader)
        : instance_(instance), f_(instance.calls()), c_(instance.component()),
          simulation_(simulation), reader_(reader)
    {
    }

    std::size_t stateCount() const override
    {
        return simulation_.description->numberOfContinuousStates;
    }
    std::size_t indicatorCount() const override
    {
        return simulation_.description->numberOfEventIndicators;
    }

    bool setPoint(double t, const double* x, std::string& error) override
    {
        const std::size_t nx = stateCount();
        return instance_.check(f_.setTime(c_, t), "fmiSetTime", error)
            && applyInputs(instance_, simulation_, t, error)
            && (nx == 0
                || instance_.check(f_.setContinuousStates(c_, x, nx), "fmiSetContinuousStates",
                                   error));
    }

    Evaluation derivatives(double* dx, std::string& error) override
    {
        const fmiStatus status = f_.getDerivatives(c_, dx, stateCount());
        if (instance_.check(status, "fmiGetDerivatives", error)) {
            return Evaluation::Done;
        }
        return status == fmiDiscard ? Evaluation::Retry : Evaluation::Failed;
    }

    bool eventIndicators(double* z, std::string& error) override
    {
        return instance_.check(f_.getEventIndicators(c_, z, indicatorCount()),
                               "fmiGetEventIndicators", error);
    }

    bool states(double* x, std::string& error) override
    {
        return instance_.check(f_.getContinuousStates(c_, x, stateCount()),
                               "fmiGetContinuousStates", error);
    }

    bool nominals(double* nominal, std::string& error) override
    {
        if (f_.getNominalsOfContinuousStates == nullptr) {
            for (std::size_t i = 0; i < stateCount(); ++i) {
                nominal[i] = 1.0;
            }
            return true;
        }
        return instance_.check(f_.getNominalsOfContinuousStates(c_, nominal, stateCount()),
                               "fmiGetNominalsOfContinuousStates", error);
    }

    bool completedStep(bool& eventNeeded, bool& terminate, std::string& error) override
    {
        fmiBoolean enter = fmiFalse;
        fmiBoolean stop = fmiFalse;
        if (!instance_.check(f_.completedIntegratorStep(c_, fmiTrue, &enter, &stop),
                             "fmiCompletedIntegratorStep", error)) {
            return false;
        }
        eventNeeded = enter != fmiFalse;
        terminate = stop != fmiFalse;
        return true;
    }

    bool handleEvent(EventOutcome& outcome, std::string& error) override
    {
        return instance_.check(f_.enterEventMode(c_), "fmiEnterEventMode", error)
            && iterate(outcome, error);
    }

    // fmiNewDiscreteStates until the FMU needs no further iteration, then
    // continuous time again.
    bool iterate(EventOutcome& outcome, std::string& error)
    {
        for (int i = 0; i < maxEventIterations; ++i) {
            fmiEventInfo info = {};
            if (!instance_.check(f_.newDiscreteStates(c_, &info), "fmiNewDiscreteStates",
                                 error)) {
                return false;
            }
            outcome.statesChanged =
                outcome.statesChanged || info.valuesOfContinuousStatesChanged != fmiFalse;
            outcome.nominalsChanged =
                outcome.nominalsChanged || info.nominalsOfContinuousStatesChanged != fmiFalse;
            if (info.terminateSimulation != fmiFalse) {
                outcome.terminated = true;
                return true;
            }
            if (info.newDiscreteStatesNeeded == fmiFalse) {
                outcome.timeEventDefined = info.nextEventTimeDefined != fmiFalse;
                outcome.nextTimeEvent = info.nextEventTime;
                return instance_.check(f_.enterContinuousTimeMode(c_),
                                       "fmiEnterContinuousTimeMode", error);
            }
        }
        error = "event iteration did not converge in " + std::to_string(maxEventIterations)
            + " steps";
        return false;
    }

    bool writeRow(double t, std::string& error) override
    {
        return writeOutputRow(instance_, reader_, simulation_, t, error);
    }

private:
    Fmi2Instance& instance_;
    const Fmi2Functions& f_;
    fmiComponent c_;
    Simulation& simulation_;
    const ValueReader& reader_;
};

bool simulate(Fmi2Instance& instance, Simulation& simulation, std::string& error)
{
    const Fmi2Functions& f = instance.calls();
    const Simulation& s = simulation;
    ValueReader reader;
    if (!reader.prepare(s.outputs, error)
        || !instance.instantiate(s.identifier, fmiModelExchange, s.description->guid,
                                 s.resourceLocation, error)) {
        return false;
    }
    const fmiComponent c = instance.component();
    // The tolerance is the host's integrator's (the FMU warns on one in model exchange).
    if (!instance.check(f.setupExperiment(c, fmiFalse, 0.0, s.startTime, fmiTrue, s.stopTime),
                        "fmiSetupExperiment", error)
        || !instance.check(f.setTime(c, s.startTime), "fmiSetTime", error)
        || !applyStartValues(instance, s, error) || !applyInputs(instance, s, s.startTime, error)
        || !instance.check(f.enterInitializationMode(c), "fmiEnterInitializationMode", error)
        || !instance.check(f.exitInitializationMode(c), "fmiExitInitializationMode", error)) {
        return false;
    }
    Fmi2Model model(instance, simulation, reader);
    EventOutcome events;
    if (!model.iterate(events, error)) {
        return false;
    }
    if (events.terminated) {
        simulation.terminatedByModel = true;
        return writeOutputRow(instance, reader, simulation, s.startTime, error)
            && instance.check(f.terminate(c), "fmiTerminate", error);
    }
    return integrateModel(model, simulation, events, error)
        && instance.check(f.terminate(c), "fmiTerminate", error);
}

}  // namespace

bool runModelExchange(const Fmi2Functions& functions, Simulation& simulation, std::string& error)
{
    Fmi2Instance instance(functions, simulation.logging);
    return simulate(instance, simulation, error);
}

}  // namespace fmuhost
