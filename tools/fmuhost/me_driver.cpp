/*
 * Runs an FMI 2.0 model-exchange FMU from instantiation to termination. simulate takes the
 * instance through setup, start values, initialization and the first event iteration, then hands
 * an Fmi2Model to integrateModel, which calls back into it for nominals, completed steps and
 * events. The FMI calls have to come in this order, and a failure at any step ends the run with
 * its text in error. A model that ends the run itself is no failure and still gets fmiTerminate.
 */
#include <vector>

#include "drivers.h"
#include "integration_loop.h"
#include "shared_continuous_model.h"

namespace fmuhost {

namespace {

// A model that never settles is a model error, not a reason to hang.
const int maxEventIterations = 1000;

using Fmi2SharedModel =
    SharedContinuousModel<Fmi2Instance, Fmi2Functions, fmiComponent, fmiStatus, fmiDiscard>;

class Fmi2Model : public Fmi2SharedModel {
public:
    using Fmi2SharedModel::Fmi2SharedModel;

    bool nominals(double* nominal, std::string& error) override {
        return nominalsFrom(f_.getNominalsOfContinuousStates, "fmiGetNominalsOfContinuousStates",
                            nominal, error);
    }

    bool completedStep(bool& eventNeeded, bool& terminate, std::string& error) override {
        fmiBoolean enter = fmiFalse;
        fmiBoolean stop = fmiFalse;
        // The fmiTrue tells the FMU that its state will not be set back to before this point.
        if (!instance_.check(f_.completedIntegratorStep(c_, fmiTrue, &enter, &stop),
                             "fmiCompletedIntegratorStep", error)) {
            return false;
        }
        eventNeeded = enter != fmiFalse;
        terminate = stop != fmiFalse;
        return true;
    }

    bool enterEventMode(std::string& error) override {
        return instance_.check(f_.enterEventMode(c_), "fmiEnterEventMode", error);
    }

    // fmiNewDiscreteStates until the FMU needs no further iteration, then
    // continuous time again.
    bool iterateEvent(EventOutcome& outcome, std::string& error) override {
        for (int i = 0; i < maxEventIterations; ++i) {
            fmiEventInfo info = {};
            if (!instance_.check(f_.newDiscreteStates(c_, &info), "fmiNewDiscreteStates", error)) {
                return false;
            }
            // The flags are gathered over the iterations: a change reported by the first and not
            // by the second still makes the caller reread the states. The caller clears them
            // before a new event.
            outcome.statesChanged =
                outcome.statesChanged || info.valuesOfContinuousStatesChanged != fmiFalse;
            outcome.nominalsChanged =
                outcome.nominalsChanged || info.nominalsOfContinuousStatesChanged != fmiFalse;
            // The FMU stays in event mode here, so after this outcome the caller must not
            // integrate on.
            if (info.terminateSimulation != fmiFalse) {
                outcome.terminated = true;
                return true;
            }
            if (info.newDiscreteStatesNeeded == fmiFalse) {
                // Only the last iteration's time event counts, and nextTimeEvent has a meaning
                // only while timeEventDefined is true.
                outcome.timeEventDefined = info.nextEventTimeDefined != fmiFalse;
                outcome.nextTimeEvent = info.nextEventTime;
                return instance_.check(f_.enterContinuousTimeMode(c_), "fmiEnterContinuousTimeMode",
                                       error);
            }
        }
        error =
            "event iteration did not converge in " + std::to_string(maxEventIterations) + " steps";
        return false;
    }
};

bool simulate(Fmi2Instance& instance, Simulation& simulation, std::string& error) {
    const Fmi2Functions& f = instance.calls();
    const Simulation& s = simulation;
    ValueReader reader(s.outputs);
    if (!instance.instantiate(s.identifier, fmiModelExchange, s.description->guid,
                              s.resourceLocation, error)) {
        return false;
    }
    const fmiComponent c = instance.component();
    // The tolerance is the host's integrator's (the FMU warns on one in model exchange).
    if (!instance.check(f.setupExperiment(c, fmiFalse, 0.0, s.startTime, fmiTrue, s.stopTime),
                        "fmiSetupExperiment", error) ||
        !instance.check(f.setTime(c, s.startTime), "fmiSetTime", error) ||
        !applyStartValues(instance, s, error) ||
        !applyInputs(instance, s, s.startTime, JumpSide::After, error) ||
        !instance.check(f.enterInitializationMode(c), "fmiEnterInitializationMode", error) ||
        !instance.check(f.exitInitializationMode(c), "fmiExitInitializationMode", error)) {
        return false;
    }
    Fmi2Model model(instance, simulation, reader);
    EventOutcome events;
    // Leaving initialization mode puts an FMI 2.0 FMU into event mode, so this first iteration
    // needs no enterEventMode before it.
    if (!model.iterateEvent(events, error)) {
        return false;
    }
    // integrateModel, which otherwise writes the start row, is not reached here, so the row is
    // written before the FMU is terminated.
    if (events.terminated) {
        simulation.terminatedByModel = true;
        return writeOutputRow(instance, reader, simulation, s.startTime, error) &&
               instance.check(f.terminate(c), "fmiTerminate", error);
    }
    return integrateModel(model, simulation, events, error) &&
           instance.check(f.terminate(c), "fmiTerminate", error);
}

}  // namespace

bool runModelExchange(const Fmi2Functions& functions, Simulation& simulation, std::string& error) {
    Fmi2Instance instance(functions, simulation.logging);
    const bool ran = simulate(instance, simulation, error);
    // Taken over on success and failure alike, because the instance that recorded it ends with
    // this function.
    simulation.fmuCallFailed = instance.callFailed();
    return ran;
}

}  // namespace fmuhost
