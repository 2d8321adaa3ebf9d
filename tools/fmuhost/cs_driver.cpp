/*
 * Runs an FMI 2.0 co-simulation FMU from instantiation to termination. runCoSimulation owns the
 * instance for one run, and simulate drives it through setup, initialization and the first output
 * row, then hands stepOverOutputPoints a callback that does each step. The first failure ends the
 * run.
 */
#include "drivers.h"

namespace fmuhost {

namespace {

// Whether a discarded step means the model ended the simulation.
bool terminatedByModel(Fmi2Instance& instance) {
    const Fmi2Functions& f = instance.calls();
    // The FMU may lack this function; a discard is then left to instance.check like any other
    // status.
    if (f.getBooleanStatus == nullptr) {
        return false;
    }
    fmiBoolean terminated = fmiFalse;
    return f.getBooleanStatus(instance.component(), fmiTerminated, &terminated) == fmiOK &&
           terminated != fmiFalse;
}

bool simulate(Fmi2Instance& instance, Simulation& simulation, std::string& error) {
    const Fmi2Functions& f = instance.calls();
    const Simulation& s = simulation;
    ValueReader reader(s.outputs);
    // The || chain stops at the first failure, so its order is the call order: start values and
    // inputs go in before initialization mode, the row at the start time comes after it.
    if (!instance.instantiate(s.identifier, fmiCoSimulation, s.description->guid,
                              s.resourceLocation, error) ||
        !instance.check(
            f.setupExperiment(instance.component(), s.toleranceDefined ? fmiTrue : fmiFalse,
                              s.tolerance, s.startTime, fmiTrue, s.stopTime),
            "fmiSetupExperiment", error) ||
        !applyStartValues(instance, s, error) ||
        !applyInputs(instance, s, s.startTime, JumpSide::After, error) ||
        !instance.check(f.enterInitializationMode(instance.component()),
                        "fmiEnterInitializationMode", error) ||
        !instance.check(f.exitInitializationMode(instance.component()), "fmiExitInitializationMode",
                        error) ||
        !writeOutputRow(instance, reader, simulation, s.startTime, error)) {
        return false;
    }

    const auto step = [&](double t, double h, std::string& stepError) {
        const fmiStatus status = f.doStep(instance.component(), t, h, fmiTrue);
        // The model is asked only after fmiDiscard, as that status alone does not tell a refused
        // step from an ended simulation.
        if (status == fmiDiscard && terminatedByModel(instance)) {
            return StepAnswer::EndedByModel;
        }
        return instance.check(status, "fmiDoStep", stepError) ? StepAnswer::Taken
                                                              : StepAnswer::Failed;
    };
    if (!stepOverOutputPoints(instance, reader, simulation, step, error)) {
        return false;
    }
    return instance.check(f.terminate(instance.component()), "fmiTerminate", error);
}

}  // namespace

bool runCoSimulation(const Fmi2Functions& functions, Simulation& simulation, std::string& error) {
    Fmi2Instance instance(functions, simulation.logging);
    const bool ran = simulate(instance, simulation, error);
    // Copied whether or not the run succeeded, because the instance is destroyed on return.
    simulation.fmuCallFailed = instance.callFailed();
    return ran;
}

}  // namespace fmuhost
