/*
 * Holds the parts of a run that do not depend on how the model is integrated: the grid of output
 * times, the stop signals, and the passing of start values, inputs and result rows.
 * stepOverOutputPoints ties them together, taking one step per interval, then setting the inputs
 * of the new time and writing its row. A stop signal only sets a flag, which writeOutputRow reads,
 * so the run ends between rows.
 */
#include "simulation.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>

#include <signal.h>

#include "fmi2_instance.h"
#include "shown_text.h"

namespace fmuhost {

std::size_t outputIntervals(const Simulation& simulation) {
    const double span = simulation.stopTime - simulation.startTime;
    if (!(span > 0.0)) {
        return 0;
    }
    // A grid that ends a rounding error short of the stop time gets no extra sliver.
    const double count = std::ceil(span / simulation.outputInterval * (1.0 - 1e-12));
    // A quotient so small that it rounds to zero still belongs to a positive span, which needs one
    // interval.
    if (!(count >= 1.0)) {
        return 1;
    }
    // Checked before the cast, which is undefined for a double too large for size_t; one above the
    // maximum stands for every larger count.
    if (count > static_cast<double>(maxOutputIntervals)) {
        return maxOutputIntervals + 1;
    }
    return static_cast<std::size_t>(count);
}

double outputTime(const Simulation& simulation, std::size_t k, std::size_t intervals) {
    if (k >= intervals) {
        return simulation.stopTime;
    }
    return simulation.startTime + static_cast<double>(k) * simulation.outputInterval;
}

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int number) {
    stopSignal = number;
    // The next one takes the default action.
    std::signal(number, SIG_DFL);
}

}  // namespace

void installStopHandlers() {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int number : signals) {
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
    // A reader that went away makes writes fail with EPIPE, and a file-size
    // limit (ulimit -f) with EFBIG, also while the archive is unpacked: each
    // ends the run on the path of every failed write (the temporary folder
    // removed, the rows cut back to whole ones), instead of killing the
    // process.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool stopRequested() { return stopSignal != 0; }

// Zero counts as not positive: from 0 to 1 is a change, from 0 to -1 is none.
bool signChanged(const std::vector<double>& before, const std::vector<double>& after) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if ((before[i] > 0.0) != (after[i] > 0.0)) {
            return true;
        }
    }
    return false;
}

bool applyStartValues(VariableAccess& instance, const Simulation& simulation, std::string& error) {
    for (const ResolvedStartValue& start : simulation.startValues) {
        if (!setFromText(instance, *start.variable, start.text, error)) {
            error = "start value of " + shortened(start.variable->name) + ": " + error;
            return false;
        }
    }
    return true;
}

bool applyInputs(VariableAccess& instance, const Simulation& simulation, double t, JumpSide side,
                 std::string& error) {
    const bool before = side == JumpSide::Before;
    for (const InputBinding& input : simulation.inputs) {
        // Dereferenced inside the loop, so a run without inputs needs no table.
        const CsvTable& table = *simulation.inputTable;
        const std::size_t c = input.column;
        double value = 0.0;
        if (input.variable->type == VariableType::Real) {
            value = before ? table.valueBefore(c, t) : table.valueAt(c, t);
        } else {
            value = before ? table.heldValueBefore(c, t) : table.heldValueAt(c, t);
        }
        if (!setNumber(instance, *input.variable, value, error)) {
            error = "input " + shortened(input.variable->name) + ": " + error;
            return false;
        }
    }
    return true;
}

bool writeOutputRow(VariableAccess& instance, const ValueReader& reader, Simulation& simulation,
                    double t, std::string& error) {
    // Asked before the model is read, so an interrupted run gets no further row.
    if (stopRequested()) {
        error = "interrupted";
        return false;
    }
    if (messageWriteFailure() != 0) {
        error = std::string("writing the messages failed: ") + std::strerror(messageWriteFailure());
        return false;
    }
    if (!reader.read(instance, simulation.rowValues, error)) {
        return false;
    }
    if (!simulation.writer->writeRow(t, simulation.rowValues, &reader.texts())) {
        error = simulation.writer->failure();
        return false;
    }
    // Moved only after the row is written, so endTime is the time of the last written row.
    simulation.endTime = t;
    return true;
}

bool stepOverOutputPoints(VariableAccess& instance, const ValueReader& reader,
                          Simulation& simulation, const CommunicationStep& step,
                          std::string& error) {
    const Simulation& s = simulation;
    const std::size_t intervals = outputIntervals(s);
    double t = s.startTime;
    // Starts at 1: the row of the start time is not written here.
    for (std::size_t k = 1; k <= intervals; ++k) {
        const double next = outputTime(s, k, intervals);
        const StepAnswer answer = step(t, next - t, error);
        if (answer == StepAnswer::EndedByModel) {
            // No row is written for a step the model ended, and the function still returns true.
            simulation.terminatedByModel = true;
            break;
        }
        if (answer == StepAnswer::Failed) {
            error += " at t = " + formatNumber(t);
            return false;
        }
        t = next;
        // Inputs of the new time go in first, so that they are in place for the row and for the
        // next step.
        if (!applyInputs(instance, s, t, JumpSide::After, error) ||
            !writeOutputRow(instance, reader, simulation, t, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace fmuhost
