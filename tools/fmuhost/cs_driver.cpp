#include "drivers.h"

namespace fmuhost {

namespace {

// Whether a discarded step means the model ended the simulation.
bool terminatedByModel(Fmi2Instance& instance) {
    const Fmi2Functions& f = instance.calls();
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
    ValueReader reader;
    if (!reader.prepare(s.outputs, error)) {
        return false;
    }
    if (!instance.instantiate(s.identifier, fmiCoSimulation, s.description->guid,
                              s.resourceLocation, error) ||
        !instance.check(
            f.setupExperiment(instance.component(), s.toleranceDefined ? fmiTrue : fmiFalse,
                              s.tolerance, s.startTime, fmiTrue, s.stopTime),
            "fmiSetupExperiment", error) ||
        !applyStartValues(instance, s, error) || !applyInputs(instance, s, s.startTime, error) ||
        !instance.check(f.enterInitializationMode(instance.component()),
                        "fmiEnterInitializationMode", error) ||
        !instance.check(f.exitInitializationMode(instance.component()), "fmiExitInitializationMode",
                        error) ||
        !writeOutputRow(instance, reader, simulation, s.startTime, error)) {
        return false;
    }

    const std::size_t intervals = outputIntervals(s);
    double t = s.startTime;
    for (std::size_t k = 1; k <= intervals; ++k) {
        const double next = outputTime(s, k, intervals);
        const fmiStatus status = f.doStep(instance.component(), t, next - t, fmiTrue);
        if (status == fmiDiscard && terminatedByModel(instance)) {
            simulation.terminatedByModel = true;
            break;
        }
        if (!instance.check(status, "fmiDoStep", error)) {
            error += " at t = " + formatNumber(t);
            return false;
        }
        t = next;
        // The inputs of the new point go in before its outputs are read, so
        // a row pairs outputs with the inputs of its own time; they then
        // hold over the next step.
        if (!applyInputs(instance, s, t, error) ||
            !writeOutputRow(instance, reader, simulation, t, error)) {
            return false;
        }
    }
    return instance.check(f.terminate(instance.component()), "fmiTerminate", error);
}

}  // namespace

bool runCoSimulation(const Fmi2Functions& functions, Simulation& simulation, std::string& error) {
    Fmi2Instance instance(functions, simulation.logging);
    return simulate(instance, simulation, error);
}

}  // namespace fmuhost
