// What both drivers share: the experiment, start values, inputs and the
// output grid.
#ifndef FMUHOST_SIMULATION_H
#define FMUHOST_SIMULATION_H

#include <functional>
#include <string>
#include <vector>

#include "csv.h"
#include "model_description.h"
#include "variable_access.h"

namespace fmuhost {

struct ResolvedStartValue {
    const Variable* variable;
    std::string text;
};

struct InputBinding {
    const Variable* variable;
    std::size_t column;
};

struct Simulation {
    const ModelDescription* description = nullptr;
    std::string identifier;  // library and instance name
    std::string resourceLocation;
    std::string fmuLocation;
    bool logging = false;
    double startTime = 0.0;
    double stopTime = 1.0;
    double outputInterval = 0.002;
    bool toleranceDefined = false;
    double tolerance = 0.0;
    // Model exchange: CVODE, or fixed-step Euler when false.
    bool cvode = true;
    std::vector<ResolvedStartValue> startValues;
    const CsvTable* inputTable = nullptr;
    std::vector<InputBinding> inputs;
    std::vector<const Variable*> outputs;
    CsvWriter* writer = nullptr;
    // The values of one output row, kept between rows.
    std::vector<double> rowValues;

    // Filled by the drivers.
    bool terminatedByModel = false;
    double endTime = 0.0;
    // Whether a call of the FMU answered a failing status (or created no
    // instance).
    bool fmuCallFailed = false;
};

// Upper bound of output intervals, against runaway loops.
const std::size_t maxOutputIntervals = 100000000;

// Number of output intervals: the last point is the stop time exactly.
std::size_t outputIntervals(const Simulation& simulation);
double outputTime(const Simulation& simulation, std::size_t k, std::size_t intervals);

// Ctrl-C and termination requests end the run between output points, so
// that the instance is freed and the unpacked archive removed; a second
// request kills at once. A closed pipe and a file-size limit make writes
// fail instead of killing.
void installStopHandlers();
bool stopRequested();

// True when any event indicator changed sign; zero counts as negative.
bool signChanged(const std::vector<double>& before, const std::vector<double>& after);

bool applyStartValues(VariableAccess& instance, const Simulation& simulation, std::string& error);
// Which values an input takes at an instant where the file jumps: those
// just before it (the end of the stretch that the jump closes) or those
// from it on. Elsewhere both sides are the same.
enum class JumpSide { Before, After };
// Inputs at time t: Real ones linear between the file's rows, Integer and
// Boolean ones held from the last row at or before t; at a jump, the
// values of the side given.
bool applyInputs(VariableAccess& instance, const Simulation& simulation, double t, JumpSide side,
                 std::string& error);
bool writeOutputRow(VariableAccess& instance, const ValueReader& reader, Simulation& simulation,
                    double t, std::string& error);

// What one communication step of a co-simulation came to.
enum class StepAnswer { Taken, EndedByModel, Failed };
// The step of each version's interface from t over h; a failure's message
// goes into error.
using CommunicationStep = std::function<StepAnswer(double t, double h, std::string& error)>;

// Co-simulation from the start time, whose row is written, to the stop
// time: one step per output interval. The inputs of each new point go in
// before its outputs are read, so that a row pairs outputs with the inputs
// of its own time; they then hold over the next step.
bool stepOverOutputPoints(VariableAccess& instance, const ValueReader& reader,
                          Simulation& simulation, const CommunicationStep& step,
                          std::string& error);

}  // namespace fmuhost

#endif
