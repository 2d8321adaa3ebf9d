#include "integration_loop.h"

#include <cmath>
#include <memory>
#include <vector>

#include "csv.h"
#include "steppers.h"

namespace fmuhost {

namespace {

// Times this close count as the same instant.
double slack(double t) { return (std::fabs(t) + 1.0) * 1e-12; }

// Events at one instant without end are a model error, not a reason to hang.
const int maxEventsAtOneInstant = 1000;

struct LoopState {
    double t = 0.0;
    std::vector<double> x;
    std::vector<double> nominal;
    // The indicators at the last point, for the sign test of a stepper
    // that does not locate roots itself (empty otherwise).
    std::vector<double> z;
    double lastEventTime = 0.0;
    int eventsAtThisInstant = 0;
    // The instants at which the input file jumps, and the next one not yet
    // passed.
    std::vector<double> jumps;
    std::size_t nextJump = 0;
};

// The next jump not yet passed, the end of the stretch the integrator is in.
double stretchEnd(const LoopState& state) {
    return state.nextJump < state.jumps.size() ? state.jumps[state.nextJump] : HUGE_VAL;
}

// Whether the stretch's end lies within slack of the current point, which
// then moves onto it: the step towards it ends there, and the inputs jump
// at the instant the file gives.
bool atInputJump(LoopState& state) {
    const double end = stretchEnd(state);
    if (end > state.t + slack(state.t)) {
        return false;
    }
    state.t = std::fmax(state.t, end);
    return true;
}

// The instants in (start time, stop time] at which the inputs jump, rising:
// a Real input between two rows of one time, an Integer or Boolean one
// (held from row to row) at the row where it changes. Jumps closer together
// than slack are one, at the last of them, and one within slack of the start
// belongs to the start values.
std::vector<double> inputJumps(const Simulation& s) {
    std::vector<double> jumps;
    if (s.inputs.empty()) {
        return jumps;
    }
    const std::vector<std::vector<double>>& rows = s.inputTable->rows;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double t = rows[i][0];
        if (t <= s.startTime + slack(s.startTime) || t > s.stopTime) {
            continue;
        }
        bool changed = false;
        for (const InputBinding& input : s.inputs) {
            const bool real = input.variable->type == VariableType::Real;
            if (rows[i][input.column] != rows[i - 1][input.column] &&
                (!real || rows[i - 1][0] == t)) {
                changed = true;
            }
        }
        if (!changed) {
            continue;
        }
        if (!jumps.empty() && t <= jumps.back() + slack(jumps.back())) {
            jumps.back() = t;
        } else {
            jumps.push_back(t);
        }
    }
    return jumps;
}

bool readNominals(ContinuousModel& model, LoopState& state, std::string& error) {
    if (state.nominal.empty()) {
        return true;
    }
    if (!model.nominals(state.nominal.data(), error)) {
        return false;
    }
    for (double& value : state.nominal) {
        value = std::fabs(value);
        if (!(value > 0.0) || !std::isfinite(value)) {
            value = 1.0;
        }
    }
    return true;
}

// The event at the current point (with the inputs after the jump when
// inputJump), then the fresh start of the integrator.
bool processEvent(ContinuousModel& model, Stepper& stepper, LoopState& state, EventOutcome& events,
                  bool inputJump, std::string& error) {
    if (state.eventsAtThisInstant > 0 && state.t <= state.lastEventTime + slack(state.t)) {
        if (++state.eventsAtThisInstant > maxEventsAtOneInstant) {
            error = "more than " + std::to_string(maxEventsAtOneInstant) +
                    " events at t = " + formatNumber(state.t);
            return false;
        }
    } else {
        state.eventsAtThisInstant = 1;
    }
    state.lastEventTime = state.t;

    events.statesChanged = false;
    events.nominalsChanged = false;
    if (!model.enterEventMode(error) || (inputJump && !model.setInputs(state.t, error)) ||
        !model.iterateEvent(events, error)) {
        return false;
    }
    if (inputJump) {
        ++state.nextJump;
        model.setStretchEnd(stretchEnd(state));
    }
    if (events.terminated) {
        return true;
    }
    if ((events.statesChanged && !state.x.empty() && !model.states(state.x.data(), error)) ||
        (events.nominalsChanged && !readNominals(model, state, error)) ||
        (!state.z.empty() && !model.eventIndicators(state.z.data(), error))) {
        return false;
    }
    return stepper.restart(state.t, state.x, state.nominal, error);
}

}  // namespace

bool integrateModel(ContinuousModel& model, Simulation& simulation, EventOutcome& events,
                    std::string& error) {
    const Simulation& s = simulation;
    const double rtol = s.toleranceDefined ? s.tolerance : defaultRelativeTolerance;
    const double timeScale = std::fmax(std::fmax(std::fabs(s.startTime), std::fabs(s.stopTime)),
                                       s.stopTime - s.startTime);
    std::unique_ptr<Stepper> stepper =
        s.cvode ? makeCvodeStepper(model, rtol, timeScale) : makeEulerStepper(model);
    LoopState state;
    state.t = s.startTime;
    state.x.assign(model.stateCount(), 0.0);
    state.nominal.assign(model.stateCount(), 1.0);
    // The indicators only for a stepper that leaves the sign changes to the
    // loop: CVODE's root finding evaluates its own, and values the loop
    // asked for besides would go unread.
    state.z.assign(stepper->locatesRoots() ? 0 : model.indicatorCount(), 0.0);
    state.jumps = inputJumps(s);
    model.setStretchEnd(stretchEnd(state));
    std::vector<double> zNew(state.z.size());

    if ((!state.x.empty() && !model.states(state.x.data(), error)) ||
        !readNominals(model, state, error) ||
        (!state.z.empty() && !model.eventIndicators(state.z.data(), error)) ||
        !model.writeRow(state.t, error)) {
        return false;
    }
    if (!stepper->restart(state.t, state.x, state.nominal, error)) {
        return false;
    }

    const std::size_t intervals = outputIntervals(s);
    std::size_t k = 1;
    double written = state.t;
    while (k <= intervals && !events.terminated) {
        if (stopRequested()) {
            error = "interrupted";
            return false;
        }
        const double next = outputTime(s, k, intervals);
        // A time event that is due comes before any further step.
        if (events.timeEventDefined && events.nextTimeEvent <= state.t + slack(state.t)) {
            if (!processEvent(model, *stepper, state, events, false, error)) {
                return false;
            }
            continue;
        }
        if (next <= state.t + slack(state.t)) {
            if (!model.writeRow(next, error)) {
                return false;
            }
            written = next;
            ++k;
            continue;
        }
        double target = next;
        double limit = s.stopTime;
        if (events.timeEventDefined && events.nextTimeEvent < limit) {
            limit = events.nextTimeEvent;
        }
        // The integrator stops at a jump of the inputs, not steps across it.
        limit = std::fmin(limit, stretchEnd(state));
        target = std::fmin(target, limit);
        bool rootFound = false;
        if (!stepper->step(target, limit, state.t, state.x, rootFound, error)) {
            return false;
        }
        const bool inputJump = atInputJump(state);
        const double* x = state.x.empty() ? nullptr : state.x.data();
        if (!model.setPoint(state.t, x, error) ||
            (!zNew.empty() && !model.eventIndicators(zNew.data(), error))) {
            return false;
        }
        const bool stateEvent = stepper->locatesRoots() ? rootFound : signChanged(state.z, zNew);
        state.z = zNew;
        bool stepEvent = false;
        bool terminate = false;
        if (!model.completedStep(stepEvent, terminate, error)) {
            return false;
        }
        if (terminate) {
            events.terminated = true;
            break;
        }
        const bool timeEvent =
            events.timeEventDefined && events.nextTimeEvent <= state.t + slack(state.t);
        if ((timeEvent || stateEvent || stepEvent || inputJump) &&
            !processEvent(model, *stepper, state, events, inputJump, error)) {
            return false;
        }
    }
    // The row of the instant at which the model ended the run.
    if (events.terminated && state.t > written && !model.writeRow(state.t, error)) {
        return false;
    }
    simulation.terminatedByModel = events.terminated;
    return true;
}

}  // namespace fmuhost
