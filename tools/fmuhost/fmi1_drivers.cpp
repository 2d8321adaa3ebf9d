#include <cmath>
#include <vector>

#include "drivers.h"

namespace fmuhost {

namespace {

struct EventState {
    bool timeEventDefined = false;
    double nextTimeEvent = 0.0;
    bool terminated = false;
    bool statesChanged = false;
};

void takeEventInfo(const fmi1::EventInfo& info, EventState& events)
{
    events.timeEventDefined = info.upcomingTimeEvent != 0;
    events.nextTimeEvent = info.nextEventTime;
    events.terminated = info.terminateSimulation != 0;
    events.statesChanged = events.statesChanged || info.stateValuesChanged != 0;
}

// Runs fmiEventUpdate until the iteration converged or the model ended.
bool iterateEvent(Fmi1Instance& instance, fmi1::EventInfo& info, EventState& events,
                  std::string& error)
{
    const int maxIterations = 1000;
    for (int i = 0; i < maxIterations; ++i) {
        info.iterationConverged = 0;
        info.terminateSimulation = 0;
        if (!instance.check(instance.calls().eventUpdate(instance.component(), 0, &info),
                            "fmiEventUpdate", error)) {
            return false;
        }
        takeEventInfo(info, events);
        if (info.iterationConverged != 0 || events.terminated) {
            return true;
        }
    }
    error = "event iteration did not converge in " + std::to_string(maxIterations) + " steps";
    return false;
}

bool simulateModel(Fmi1Instance& instance, Simulation& simulation, std::string& error)
{
    const fmi1::Functions& f = instance.calls();
    const Simulation& s = simulation;
    const std::size_t nx = s.description->numberOfContinuousStates;
    const std::size_t ni = s.description->numberOfEventIndicators;
    std::vector<double> x(nx), dx(nx), z(ni), zNew(ni);
    ValueReader reader;
    if (!reader.prepare(s.outputs, error)
        || !instance.instantiateModel(s.identifier, s.description->guid, error)) {
        return false;
    }
    fmi1::Component c = instance.component();
    fmi1::EventInfo info = {};
    EventState events;
    // The fixed-step Euler has no use for a tolerance.
    if (!instance.check(f.setTime(c, s.startTime), "fmiSetTime", error)
        || !applyStartValues(instance, s, error) || !applyInputs(instance, s, s.startTime, error)
        || !instance.check(f.initialize(c, 0, 0.0, &info), "fmiInitialize", error)) {
        return false;
    }
    takeEventInfo(info, events);
    if (info.iterationConverged == 0 && !events.terminated
        && !iterateEvent(instance, info, events, error)) {
        return false;
    }
    if ((nx > 0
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
            fmi1::Boolean stepEvent = 0;
            if (!instance.check(f.completedIntegratorStep(c, &stepEvent),
                                "fmiCompletedIntegratorStep", error)) {
                return false;
            }
            const double slack = (std::fabs(t) + 1.0) * 1e-12;
            const bool timeEvent = events.timeEventDefined && events.nextTimeEvent <= t + slack;
            const bool stateEvent = signChanged(z, zNew);
            z = zNew;
            if (!timeEvent && !stateEvent && stepEvent == 0) {
                continue;
            }
            events.statesChanged = false;
            if (!iterateEvent(instance, info, events, error)) {
                return false;
            }
            if (events.terminated) {
                break;
            }
            if ((nx > 0 && events.statesChanged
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

bool simulateSlave(Fmi1Instance& instance, Simulation& simulation, std::string& error)
{
    const fmi1::Functions& f = instance.calls();
    const Simulation& s = simulation;
    ValueReader reader;
    if (!reader.prepare(s.outputs, error)
        || !instance.instantiateSlave(s.identifier, s.description->guid, s.fmuLocation, error)) {
        return false;
    }
    fmi1::Component c = instance.component();
    if (!applyStartValues(instance, s, error) || !applyInputs(instance, s, s.startTime, error)
        || !instance.check(f.initializeSlave(c, s.startTime, 1, s.stopTime),
                           "fmiInitializeSlave", error)
        || !writeOutputRow(instance, reader, simulation, s.startTime, error)) {
        return false;
    }
    const std::size_t intervals = outputIntervals(s);
    double t = s.startTime;
    for (std::size_t k = 1; k <= intervals; ++k) {
        const double next = outputTime(s, k, intervals);
        const fmi1::Status status = f.doStep(c, t, next - t, 1);
        // This version has no terminated status to ask: a discarded step ends the run.
        if (status == fmi1::Discard) {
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
        if (!applyInputs(instance, s, t, error)
            || !writeOutputRow(instance, reader, simulation, t, error)) {
            return false;
        }
    }
    return instance.check(f.terminateSlave(c), "fmiTerminateSlave", error);
}

}  // namespace

bool runFmi1ModelExchange(const fmi1::Functions& functions, Simulation& simulation,
                          std::string& error)
{
    Fmi1Instance instance(functions, simulation.logging);
    return simulateModel(instance, simulation, error);
}

bool runFmi1CoSimulation(const fmi1::Functions& functions, Simulation& simulation,
                         std::string& error)
{
    Fmi1Instance instance(functions, simulation.logging);
    return simulateSlave(instance, simulation, error);
}

}  // namespace fmuhost
