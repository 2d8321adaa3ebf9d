/*
 * Carries one run from the command line to the exit code. runHost parses the options, opens the
 * FMU and picks the interface type, gathers the settings into a Simulation, loads the library and
 * hands over to simulateAndReport, which opens the result file, runs the matching driver and
 * reports. Each step returns false with a message in error, and the first failure ends the run.
 * The Simulation holds pointers to the description, the input table and the writer, so those
 * objects have to outlive its use.
 */
#include "host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "csv.h"
#include "drivers.h"
#include "fmi2_functions.h"
#include "fmu_folder.h"
#include "fmu_library.h"
#include "model_description.h"
#include "options.h"
#include "simulation.h"

namespace fmuhost {

namespace {

// Every message of the host shows its texts (names, values, paths from the
// command line, the archive or the model description) with control bytes
// escaped, so that none cuts or garbles the line.
void printError(const std::string& message) {
    std::fprintf(stderr, "fmuhost: error: %s\n", shownField(message).c_str());
}

// Gives the exit code for a failed run, so that callers can report and return in one statement.
int fail(const std::string& message) {
    printError(message);
    return 1;
}

// Turns names into pointers to the description's variables. They stay valid only while
// description.variables is neither changed nor destroyed. On failure the lists in simulation may
// be partly filled, and the caller gives up the run.
bool resolveVariables(const Options& options, const ModelDescription& description,
                      const CsvTable& inputTable, Simulation& simulation, std::string& error) {
    for (const StartValue& start : options.startValues) {
        const Variable* variable = description.find(start.name);
        if (variable == nullptr) {
            error = "--start-value: the model has no variable " + shortened(start.name);
            return false;
        }
        simulation.startValues.push_back({variable, start.value});
    }

    // Without a list, all variables of causality output are recorded in the order of the
    // description. A given list sets the order itself, may name variables of other causalities,
    // and yields two columns for a name given twice.
    if (options.outputVariables.empty()) {
        for (const Variable& variable : description.variables) {
            if (variable.causality == "output") {
                simulation.outputs.push_back(&variable);
            }
        }
    } else {
        for (const std::string& name : options.outputVariables) {
            const Variable* variable = description.find(name);
            if (variable == nullptr) {
                error = "--output-variables: the model has no variable " + shortened(name);
                return false;
            }
            simulation.outputs.push_back(variable);
        }
    }

    // Column 0 is skipped because it holds the time. Without an input file the table has no
    // columns and the loop does not run.
    for (std::size_t column = 1; column < inputTable.columns.size(); ++column) {
        const std::string& name = inputTable.columns[column];
        const Variable* variable = description.find(name);
        if (variable == nullptr) {
            error = options.inputFile + ": the model has no variable " + shortened(name);
            return false;
        }
        if (variable->causality != "input") {
            error = options.inputFile + ": " + shortened(name) + " is not an input of the model";
            return false;
        }
        if (variable->type == VariableType::String) {
            error =
                options.inputFile + ": String input " + shortened(name) + " cannot come from a CSV";
            return false;
        }
        // The column number is kept beside the variable, as the position in inputs is one less
        // than the column in the table.
        simulation.inputs.push_back({variable, column});
    }
    return true;
}

// By default co-simulation is taken when the FMU offers it, even if it offers model exchange too.
// The choice is then checked against the description, so an explicit request for a missing type
// fails and does not fall back to the other. An FMU with neither type ends at the model exchange
// message.
bool chooseInterface(const Options& options, const ModelDescription& description,
                     bool& modelExchange, std::string& error) {
    switch (options.interfaceType) {
        case InterfaceType::ModelExchange: modelExchange = true; break;
        case InterfaceType::CoSimulation: modelExchange = false; break;
        case InterfaceType::Default: modelExchange = !description.hasCoSimulation(); break;
    }
    if (modelExchange && !description.hasModelExchange()) {
        error = "the FMU does not support model exchange";
        return false;
    }
    if (!modelExchange && !description.hasCoSimulation()) {
        error = "the FMU does not support co-simulation";
        return false;
    }
    return true;
}

// Each setting comes from the command line first, then from the description, then from a fixed
// default.
bool setExperiment(const Options& options, const ModelDescription& description,
                   Simulation& simulation, std::string& error) {
    simulation.startTime = options.hasStartTime       ? options.startTime
                           : description.hasStartTime ? description.startTime
                                                      : 0.0;
    simulation.stopTime = options.hasStopTime       ? options.stopTime
                          : description.hasStopTime ? description.stopTime
                                                    : 1.0;
    // Start and stop are chosen separately and can clash: a start time of 5 on the command line
    // with no stop time anywhere meets the default stop of 1 and is refused. Equal times are
    // allowed.
    if (simulation.stopTime < simulation.startTime) {
        error = "the stop time " + formatNumber(simulation.stopTime) +
                " lies before the start time " + formatNumber(simulation.startTime);
        return false;
    }
    const double span = simulation.stopTime - simulation.startTime;
    // The default divides the span into 500 intervals, so 0 to 1 gives 0.002. A span of zero gets
    // 1.0, as an interval of zero would fail the next check.
    simulation.outputInterval =
        options.hasOutputInterval ? options.outputInterval : (span > 0.0 ? span / 500.0 : 1.0);
    // Written as a negation so that NaN, for which each comparison is false, is refused too.
    if (!(simulation.outputInterval > 0.0)) {
        error = "the output interval must be positive";
        return false;
    }
    // Counted only after the interval is known to be positive. The limit also applies to an
    // interval from the command line that is tiny for the span.
    if (outputIntervals(simulation) > maxOutputIntervals) {
        error = "more than " + std::to_string(maxOutputIntervals) +
                " output points: choose a larger --output-interval";
        return false;
    }
    // A tolerance from the command line is taken as it is, while one from the description counts
    // only when positive. With neither, the tolerance fields keep the values they had.
    if (options.hasTolerance) {
        simulation.toleranceDefined = true;
        simulation.tolerance = options.tolerance;
    } else if (description.hasTolerance && description.tolerance > 0.0) {
        simulation.toleranceDefined = true;
        simulation.tolerance = description.tolerance;
    }
    return true;
}

// The library's calls of the FMU's version and interface type.
struct LoadedLibrary {
    // Owns the library that the pointers in both tables lead into, so the tables must not be used
    // after this object is gone.
    SharedLibrary library;
    // The empty braces make all pointers null. Only the table of the FMU's own version gets
    // filled; the other stays null.
    Fmi2Functions functions2 = {};
    fmi1::Functions functions1 = {};
};

// The FMU's folder (an archive unpacked as far as the host needs it), its
// description and the interface type the run uses.
bool openFmu(const Options& options, FmuFolder& folder, ModelDescription& description,
             bool& modelExchange, std::string& error) {
    // The order matters: the description is read from the opened folder, the interface type is
    // chosen from the description, and only then is it known which library to unpack.
    if (!folder.open(options.fmuPath, error, options.maxUnpackedMiB) ||
        !readModelDescription(folder.root() + "/modelDescription.xml", description, error) ||
        !chooseInterface(options, description, modelExchange, error)) {
        return false;
    }
    const std::string& identifier =
        modelExchange ? description.modelExchangeIdentifier : description.coSimulationIdentifier;
    // Passed along so that unpackBinaries can leave that library in the archive.
    const std::string& other =
        modelExchange ? description.coSimulationIdentifier : description.modelExchangeIdentifier;
    return folder.unpackBinaries(identifier, other, error);
}

// Everything the drivers take from the command line and the description.
bool prepareSimulation(const Options& options, const FmuFolder& folder,
                       const ModelDescription& description, bool modelExchange,
                       CsvTable& inputTable, Simulation& simulation, std::string& error) {
    // Stores the address, not a copy; the same goes for inputTable below.
    simulation.description = &description;
    simulation.identifier =
        modelExchange ? description.modelExchangeIdentifier : description.coSimulationIdentifier;
    simulation.resourceLocation = folder.resourceLocation();
    simulation.fmuLocation = folder.location();
    simulation.logging = options.logging;
    simulation.cvode = options.solver == SolverType::Cvode;
    if (!options.inputFile.empty()) {
        if (!readCsvFile(options.inputFile, inputTable, error)) {
            return false;
        }
        // Set only when a file was read, so that the pointer also tells whether there are inputs
        // from a table.
        simulation.inputTable = &inputTable;
    }
    // Comes after the input file is read, because resolveVariables matches the table's column
    // names with the model.
    return resolveVariables(options, description, inputTable, simulation, error) &&
           setExperiment(options, description, simulation, error);
}

// Uses simulation.identifier, so prepareSimulation must have run before.
bool loadLibrary(const FmuFolder& folder, const ModelDescription& description,
                 const Simulation& simulation, bool modelExchange, LoadedLibrary& loaded,
                 std::string& error) {
    if (!loaded.library.open(libraryPath(folder.root(), simulation.identifier), error)) {
        return false;
    }
    if (description.isFmi1()) {
        // Every call of this version carries the model identifier as prefix.
        loaded.library.setPrefix(simulation.identifier + "_");
        return fmi1::loadFunctions(loaded.library, modelExchange, loaded.functions1, error);
    }
    if (!loadFmi2Functions(loaded.library, modelExchange, loaded.functions2, error)) {
        return false;
    }
    const Fmi2Functions& f = loaded.functions2;
    // The version call is optional, and a library without it is taken as 2.0 and gives no warning.
    // A null or different answer only warns, as the calls themselves have been resolved by now.
    const char* version = f.getVersion != nullptr ? f.getVersion() : "2.0";
    if (version == nullptr || std::strcmp(version, "2.0") != 0) {
        std::fprintf(stderr, "fmuhost: warning: the library reports FMI version %s\n",
                     version != nullptr ? shownField(version).c_str() : "(none)");
    }
    return true;
}

// Picks one of four drivers. The test for the version must agree with the one in loadLibrary,
// since the table for the other version holds only null pointers.
bool runDriver(const ModelDescription& description, const LoadedLibrary& loaded, bool modelExchange,
               Simulation& simulation, std::string& error) {
    if (description.isFmi1()) {
        return modelExchange ? runFmi1ModelExchange(loaded.functions1, simulation, error)
                             : runFmi1CoSimulation(loaded.functions1, simulation, error);
    }
    return modelExchange ? runModelExchange(loaded.functions2, simulation, error)
                         : runCoSimulation(loaded.functions2, simulation, error);
}

// What ended a failed run: a write of the result, whose line the writer
// gives, or something else (a call of the FMU, the input, an interrupt),
// with its own line.
enum class RunEnd { WriteFailed, OtherFailure };

// A failed run keeps the rows it wrote whole, and says up to where; the
// writer leaves a file that got no row as it was. A failed write says both
// in its own line, after the other failure's when there was one. Without
// logging the model's messages of status OK are held back, and those may
// say why a call failed.
int reportFailedRun(RunEnd end, const std::string& error, bool callFailed, bool logging,
                    const CsvWriter& writer, const std::string& outputPath) {
    // For a failed write nothing is printed here, because the writer's own line below covers it
    // and would otherwise appear twice.
    if (end == RunEnd::OtherFailure) {
        printError(error);
        if (callFailed && !logging) {
            std::fputs("fmuhost: --log shows the model's own messages, which may say why\n",
                       stderr);
        }
    }
    // Asked for in both cases: a run that ended for another reason may also have failed to write
    // its last rows, and then both lines are shown.
    const std::string writeFailure = writer.failure();
    if (!writeFailure.empty()) {
        printError(writeFailure);
    } else if (writer.completeRows() > 0) {
        // Reached only if the writer has no failure and at least one row is complete, so the time
        // shown belongs to a real row.
        std::fprintf(stderr, "fmuhost: the rows up to t = %s are in %s\n",
                     formatNumber(writer.completeTime()).c_str(), shownField(outputPath).c_str());
    }
    return 1;
}

int reportRun(const CsvWriter& writer, const std::string& outputPath, const Simulation& simulation,
              bool modelExchange) {
    // A model that ends the run itself still counts as a success; the summary then shows endTime
    // and not the stop time asked for.
    if (simulation.terminatedByModel) {
        std::printf("fmuhost: the model ended the simulation at t = %s\n",
                    formatNumber(simulation.endTime).c_str());
    }
    std::error_code ignored;
    // On failure absolute returns an empty path, and the summary falls back to the path as given.
    const std::string shownPath = std::filesystem::absolute(outputPath, ignored).string();
    std::printf("fmuhost: %s (%s) simulated from %s to %s; %zu rows written to %s\n",
                simulation.identifier.c_str(), modelExchange ? "model exchange" : "co-simulation",
                formatNumber(simulation.startTime).c_str(),
                formatNumber(simulation.endTime).c_str(), writer.rows(),
                shownPath.empty() ? outputPath.c_str() : shownPath.c_str());
    // Ends the summary with the header and the last row, so the final values can be read without
    // opening the file.
    std::printf("%s\n%s\n", writer.headerLine().c_str(), writer.lastLine().c_str());
    // A summary that did not arrive (a closed pipe) is a failed run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Printing is buffered, so a failed write may show up only at the flush; that is why the
        // result is checked here and not after each printf.
        return fail(std::string("writing the summary failed: ") + std::strerror(errno));
    }
    return 0;
}

// Opens the result file, runs the driver and reports.
int simulateAndReport(const Options& options, const ModelDescription& description,
                      const LoadedLibrary& loaded, bool modelExchange, Simulation& simulation) {
    // With no name given, an identifier M writes M_out.csv in the current folder.
    const std::string outputPath =
        options.outputFile.empty() ? description.anyIdentifier() + "_out.csv" : options.outputFile;
    // The time comes first and the rest follow simulation.outputs, so the rows must be written in
    // that same order.
    std::vector<std::string> columns = {"time"};
    for (const Variable* variable : simulation.outputs) {
        columns.push_back(variable->name);
    }
    CsvWriter writer;
    std::string error;
    if (!writer.open(outputPath, columns, error)) {
        return fail(error);
    }
    // The writer is local, so simulation.writer must not be used after this function returns.
    simulation.writer = &writer;
    const bool ran = runDriver(description, loaded, modelExchange, simulation, error);
    std::string closeError;
    // Closed even after a failed run and before any report, so that the reports see the writer's
    // final state, including a failure that shows up only on closing.
    const bool closed = writer.close(closeError);
    if (!ran) {
        // A row that could not be written ends the run with the writer's line.
        const RunEnd end = writer.rowFailed() ? RunEnd::WriteFailed : RunEnd::OtherFailure;
        return reportFailedRun(end, error, simulation.fmuCallFailed, simulation.logging, writer,
                               outputPath);
    }
    // The driver succeeded, but rows may not have reached the file, so the run still counts as
    // failed. No call of the FMU failed, hence the false for callFailed.
    if (!closed) {
        return reportFailedRun(RunEnd::WriteFailed, closeError, false, simulation.logging, writer,
                               outputPath);
    }
    return reportRun(writer, outputPath, simulation, modelExchange);
}

}  // namespace

// Returns 2 for a command line that cannot be parsed, 1 for a failed run and 0 for success or
// help.
int runHost(const std::vector<std::string>& args) {
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        printError(error);
        std::fputs(usageHint, stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    // Done before the folder is opened: a process killed outright by a signal runs no destructors,
    // and the folder's destructor is what removes an unpacked archive.
    installStopHandlers();
    // The order of these declarations matters, since they are destroyed in reverse: the library is
    // closed first, and the folder it was loaded from is removed last. The description and the
    // input table likewise outlive the simulation that points to them.
    FmuFolder folder;
    ModelDescription description;
    bool modelExchange = false;
    CsvTable inputTable;
    Simulation simulation;
    LoadedLibrary loaded;
    // Each step needs what the one before it filled in, and the first failure skips the rest.
    if (!openFmu(options, folder, description, modelExchange, error) ||
        !prepareSimulation(options, folder, description, modelExchange, inputTable, simulation,
                           error) ||
        !loadLibrary(folder, description, simulation, modelExchange, loaded, error)) {
        return fail(error);
    }
    return simulateAndReport(options, description, loaded, modelExchange, simulation);
}

}  // namespace fmuhost
