/*
 * Runs FMI 1.0 FMUs in both ways, with an Fmi1Instance that lives for one run. For model exchange,
 * simulateModel instantiates and initializes the model, settles its first events and hands an
 * Fmi1Model to integrateModel, which works through that adapter's overrides. For co-simulation,
 * simulateSlave initializes the slave, writes the first row and gives stepOverOutputPoints a
 * function that takes one step. The two entry points at the end pass on whether a call into the
 * FMU failed.
 */
#include <cmath>
#include <vector>

#include "drivers.h"
#include "integration_loop.h"
#include "shared_continuous_model.h"

namespace fmuhost {

namespace {

const int maxEventIterations = 1000;

// The time event and the terminate flag are those of the latest call, but statesChanged is only
// ever added to. If one update reports changed states and the next does not, the outcome still
// says changed, so the caller does not miss the new states.
void takeEventInfo(const fmi1::EventInfo& info, EventOutcome& outcome) {
    outcome.timeEventDefined = info.upcomingTimeEvent != 0;
    outcome.nextTimeEvent = info.nextEventTime;
    outcome.terminated = info.terminateSimulation != 0;
    outcome.statesChanged = outcome.statesChanged || info.stateValuesChanged != 0;
}

using Fmi1SharedModel = SharedContinuousModel<Fmi1Instance, fmi1::Functions, fmi1::Component,
                                              fmi1::Status, fmi1::Discard>;

class Fmi1Model : public Fmi1SharedModel {
public:
    using Fmi1SharedModel::Fmi1SharedModel;

    bool nominals(double* nominal, std::string& error) override {
        return nominalsFrom(f_.getNominalContinuousStates, "fmiGetNominalContinuousStates", nominal,
                            error);
    }

    bool completedStep(bool& eventNeeded, bool& terminate, std::string& error) override {
        fmi1::Boolean callEventUpdate = 0;
        if (!instance_.check(f_.completedIntegratorStep(c_, &callEventUpdate),
                             "fmiCompletedIntegratorStep", error)) {
            return false;
        }
        eventNeeded = callEventUpdate != 0;
        // This version ends a run only from an event update.
        terminate = false;
        return true;
    }

    // FMI 1.0 has no separate event mode: fmiEventUpdate may be called straight after integration,
    // so there is nothing to switch here.
    bool enterEventMode(std::string&) override { return true; }

    // fmiEventUpdate until the iteration converged or the model ended.
    bool iterateEvent(EventOutcome& outcome, std::string& error) override {
        // The 0 asks for no intermediate results, so one call normally converges. The bound keeps
        // an FMU that never reports convergence from hanging the run.
        for (int i = 0; i < maxEventIterations; ++i) {
            fmi1::EventInfo info = {};
            if (!instance_.check(f_.eventUpdate(c_, 0, &info), "fmiEventUpdate", error)) {
                return false;
            }
            takeEventInfo(info, outcome);
            // A model that asks to end counts as success even without convergence, so callers have
            // to look at outcome.terminated before they go on.
            if (info.iterationConverged != 0 || outcome.terminated) {
                return true;
            }
        }
        error =
            "event iteration did not converge in " + std::to_string(maxEventIterations) + " steps";
        return false;
    }
};

// The order of calls matters: time, start values and the inputs at the start time are all set
// before fmiInitialize, which computes the initial state from them. The first failure skips the
// rest, and freeing is left to the instance's destructor.
bool simulateModel(Fmi1Instance& instance, Simulation& simulation, std::string& error) {
    const fmi1::Functions& f = instance.calls();
    const Simulation& s = simulation;
    ValueReader reader(s.outputs);
    if (!instance.instantiateModel(s.identifier, s.description->guid, error)) {
        return false;
    }
    const fmi1::Component c = instance.component();
    fmi1::EventInfo info = {};
    // The tolerance is the host's integrator's.
    if (!instance.check(f.setTime(c, s.startTime), "fmiSetTime", error) ||
        !applyStartValues(instance, s, error) ||
        !applyInputs(instance, s, s.startTime, JumpSide::After, error) ||
        !instance.check(f.initialize(c, 0, 0.0, &info), "fmiInitialize", error)) {
        return false;
    }
    Fmi1Model model(instance, simulation, reader);
    EventOutcome events;
    takeEventInfo(info, events);
    // fmiInitialize may return before its event iteration has converged; the iteration is then
    // finished here. It adds to the same outcome, so a state change reported by fmiInitialize is
    // kept.
    if (info.iterationConverged == 0 && !events.terminated && !model.iterateEvent(events, error)) {
        return false;
    }
    // A model that ends during initialization is a completed run, not an error: it still gets one
    // row, at the start time, and a regular fmiTerminate.
    if (events.terminated) {
        simulation.terminatedByModel = true;
        return writeOutputRow(instance, reader, simulation, s.startTime, error) &&
               instance.check(f.terminate(c), "fmiTerminate", error);
    }
    return integrateModel(model, simulation, events, error) &&
           instance.check(f.terminate(c), "fmiTerminate", error);
}

// Start values and inputs go in before fmiInitializeSlave, and the row for the start time is read
// only after it, when the outputs are defined.
bool simulateSlave(Fmi1Instance& instance, Simulation& simulation, std::string& error) {
    const fmi1::Functions& f = instance.calls();
    const Simulation& s = simulation;
    ValueReader reader(s.outputs);
    if (!instance.instantiateSlave(s.identifier, s.description->guid, s.fmuLocation, error)) {
        return false;
    }
    fmi1::Component c = instance.component();
    if (!applyStartValues(instance, s, error) ||
        !applyInputs(instance, s, s.startTime, JumpSide::After, error) ||
        !instance.check(f.initializeSlave(c, s.startTime, 1, s.stopTime), "fmiInitializeSlave",
                        error) ||
        !writeOutputRow(instance, reader, simulation, s.startTime, error)) {
        return false;
    }
    // Takes one step of length h from t and sorts the status into three answers. Discard is tested
    // before check sees it, so it ends the run without being reported as an error.
    const auto step = [&](double t, double h, std::string& stepError) {
        const fmi1::Status status = f.doStep(c, t, h, 1);
        // This version has no terminated status to ask: a discarded step ends the run.
        if (status == fmi1::Discard) {
            return StepAnswer::EndedByModel;
        }
        return instance.check(status, "fmiDoStep", stepError) ? StepAnswer::Taken
                                                              : StepAnswer::Failed;
    };
    if (!stepOverOutputPoints(instance, reader, simulation, step, error)) {
        return false;
    }
    return instance.check(f.terminateSlave(c), "fmiTerminateSlave", error);
}

}  // namespace

bool runFmi1ModelExchange(const fmi1::Functions& functions, Simulation& simulation,
                          std::string& error) {
    Fmi1Instance instance(functions, simulation.logging);
    const bool ran = simulateModel(instance, simulation, error);
    // Read after success and failure alike, and while the instance still exists; its destructor
    // frees the FMU's component on return.
    simulation.fmuCallFailed = instance.callFailed();
    return ran;
}

bool runFmi1CoSimulation(const fmi1::Functions& functions, Simulation& simulation,
                         std::string& error) {
    Fmi1Instance instance(functions, simulation.logging);
    const bool ran = simulateSlave(instance, simulation, error);
    simulation.fmuCallFailed = instance.callFailed();
    return ran;
}

}  // namespace fmuhost
