#include <cmath>
#include <vector>

#include "drivers.h"

namespace fmuhost {

namespace {

struct EventState {
    bool timeEventDefined = false;
    double nextTimeEvent = 0.0;
    bool terminated = false;
};

// Runs fmiNewDiscreteStates until the FMU needs no further iteration.
bool iterateEvent(Fmi2Instance& instance, EventState& events, std::string& error)
{
    const Fmi2Functions& f = instance.calls();
    // A model that never settles is a model error, not a reason to hang.
    const int maxIterations = 1000;
    fmiEventInfo info = {};
    for (int i = 0; i < maxIterations; ++i) {
        info.newDiscreteStatesNeeded = fmiFalse;
        if (!instance.check(f.newDiscreteStates(instance.component(), &info),
                            "fmiNewDiscreteStates", error)) {
            return false;
        }
        if (info.terminateSimulation != fmiFalse) {
            events.terminated = true;
            return true;
        }
        if (info.newDiscreteStatesNeeded == fmiFalse) {
            events.timeEventDefined = info.nextEventTimeDefined != fmiFalse;
            events.nextTimeEvent = info.nextEventTime;
            return true;
        }
    }
    error = "event iteration did not converge in " + std::to_string(maxIterations) + " steps";
    return false;
}

bool simulate(Fmi2Instance& instance, Simulation& simulation, std::string& error)
{
    const Fmi2Functions& f = instance.calls();
    const Simulation& s = simulation;
    const std::size_t nx = s.description->numberOfContinuousStates;
    const std::size_t ni = s.description->numberOfEventIndicators;
    std::vector<double> x(nx), dx(nx), z(ni), zNew(ni);
    ValueReader reader;
    if (!reader.prepare(s.outputs, error)) {
        return false;
    }
    fmiComponent c = nullptr;
    // Model exchange has no use for a tolerance here: the step is fixed.
    if (!instance.instantiate(s.identifier, fmiModelExchange, s.description->guid,
                              s.resourceLocation, error)) {
        return false;
    }
    c = instance.component();
    EventState events;
    if (!instance.check(f.setupExperiment(c, fmiFalse, 0.0, s.startTime, fmiTrue, s.stopTime),
                        "fmiSetupExperiment", error)
        || !instance.check(f.setTime(c, s.startTime), "fmiSetTime", error)
        || !applyStartValues(instance, s, error) || !applyInputs(instance, s, s.startTime, error)
        || !instance.check(f.enterInitializationMode(c), "fmiEnterInitializationMode", error)
        || !instance.check(f.exitInitializationMode(c), "fmiExitInitializationMode", error)
        || !iterateEvent(instance, events, error)) {
        return false;
    }
    if (events.terminated) {
        simulation.terminatedByModel = true;
        return writeOutputRow(instance, reader, simulation, s.startTime, error)
            && instance.check(f.terminate(c), "fmiTerminate", error);
    }
    if (!instance.check(f.enterContinuousTimeMode(c), "fmiEnterContinuousTimeMode", error)
        || (nx > 0
            && !instance.check(f.getContinuousStates(c, x.data(), nx), "fmiGetContinuousStates",
                               error))
        || (ni > 0
            && !instance.check(f.getEventIndicators(c, z.data(), ni), "fmiGetEventIndicators",
                               error))
        || !writeOutputRow(instance, reader, simulation, s.startTime, error)) {
        return false;
    }

    const std::size_t intervals = outputIntervals(s);
    double t = s.startTime;
    for (std::size_t k = 1; k <= intervals && !events.terminated; ++k) {
        const double next = outputTime(s, k, intervals);
        while (t < next && !events.terminated) {
            double end = next;
            if (events.timeEventDefined && events.nextTimeEvent > t && events.nextTimeEvent < end) {
                end = events.nextTimeEvent;
            }
            if (nx > 0) {
                if (!instance.check(f.getDerivatives(c, dx.data(), nx), "fmiGetDerivatives",
                                    error)) {
                    return false;
                }
                const double h = end - t;
                for (std::size_t i = 0; i < nx; ++i) {
                    x[i] += h * dx[i];
                }
            }
            t = end;
            if (!instance.check(f.setTime(c, t), "fmiSetTime", error)
                || !applyInputs(instance, s, t, error)
                || (nx > 0
                    && !instance.check(f.setContinuousStates(c, x.data(), nx),
                                       "fmiSetContinuousStates", error))
                || (ni > 0
                    && !instance.check(f.getEventIndicators(c, zNew.data(), ni),
                                       "fmiGetEventIndicators", error))) {
                return false;
            }
            fmiBoolean stepEvent = fmiFalse;
            fmiBoolean terminate = fmiFalse;
            if (!instance.check(f.completedIntegratorStep(c, fmiTrue, &stepEvent, &terminate),
                                "fmiCompletedIntegratorStep", error)) {
                return false;
            }
            if (terminate != fmiFalse) {
                events.terminated = true;
                break;
            }
            // The time event is due when the step ended at it (or the grid passed it).
            const double slack = (std::fabs(t) + 1.0) * 1e-12;
            const bool timeEvent = events.timeEventDefined && events.nextTimeEvent <= t + slack;
            const bool stateEvent = signChanged(z, zNew);
            z = zNew;
            if (!timeEvent && !stateEvent && stepEvent == fmiFalse) {
                continue;
            }
            if (!instance.check(f.enterEventMode(c), "fmiEnterEventMode", error)
                || !iterateEvent(instance, events, error)) {
                return false;
            }
            if (events.terminated) {
                break;
            }
            if (!instance.check(f.enterContinuousTimeMode(c), "fmiEnterContinuousTimeMode", error)
                || (nx > 0
                    && !instance.check(f.getContinuousStates(c, x.data(), nx),
                                       "fmiGetContinuousStates", error))
                || (ni > 0
                    && !instance.check(f.getEventIndicators(c, z.data(), ni),
                                       "fmiGetEventIndicators", error))) {
                return false;
            }
        }
        if (!writeOutputRow(instance, reader, simulation, t, error)) {
            return false;
        }
    }
    simulation.terminatedByModel = events.terminated;
    return instance.check(f.terminate(c), "fmiTerminate", error);
}

}  // namespace

bool runModelExchange(const Fmi2Functions& functions, Simulation& simulation, std::string& error)
{
    Fmi2Instance instance(functions, simulation.logging);
    return simulate(instance, simulation, error);
}

}  // namespace fmuhost
