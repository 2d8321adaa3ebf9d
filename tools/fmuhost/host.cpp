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

int fail(const std::string& message) {
    std::fprintf(stderr, "fmuhost: error: %s\n", message.c_str());
    return 1;
}

bool resolveVariables(const Options& options, const ModelDescription& description,
                      const CsvTable& inputTable, Simulation& simulation, std::string& error) {
    for (const StartValue& start : options.startValues) {
        const Variable* variable = description.find(start.name);
        if (variable == nullptr) {
            error = "--start-value: the model has no variable " + start.name;
            return false;
        }
        simulation.startValues.push_back({variable, start.value});
    }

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
                error = "--output-variables: the model has no variable " + name;
                return false;
            }
            simulation.outputs.push_back(variable);
        }
    }

    for (std::size_t column = 1; column < inputTable.columns.size(); ++column) {
        const std::string& name = inputTable.columns[column];
        const Variable* variable = description.find(name);
        if (variable == nullptr) {
            error = options.inputFile + ": the model has no variable " + shownField(name);
            return false;
        }
        if (variable->causality != "input") {
            error = options.inputFile + ": " + shownField(name) + " is not an input of the model";
            return false;
        }
        if (variable->type == VariableType::String) {
            error = options.inputFile + ": String input " + shownField(name) +
                    " cannot come from a CSV";
            return false;
        }
        simulation.inputs.push_back({variable, column});
    }
    return true;
}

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

bool setExperiment(const Options& options, const ModelDescription& description,
                   Simulation& simulation, std::string& error) {
    simulation.startTime = options.hasStartTime       ? options.startTime
                           : description.hasStartTime ? description.startTime
                                                      : 0.0;
    simulation.stopTime = options.hasStopTime       ? options.stopTime
                          : description.hasStopTime ? description.stopTime
                                                    : 1.0;
    if (simulation.stopTime < simulation.startTime) {
        error = "the stop time " + formatNumber(simulation.stopTime) +
                " lies before the start time " + formatNumber(simulation.startTime);
        return false;
    }
    const double span = simulation.stopTime - simulation.startTime;
    simulation.outputInterval =
        options.hasOutputInterval ? options.outputInterval : (span > 0.0 ? span / 500.0 : 1.0);
    if (!(simulation.outputInterval > 0.0)) {
        error = "the output interval must be positive";
        return false;
    }
    if (outputIntervals(simulation) > maxOutputIntervals) {
        error = "more than " + std::to_string(maxOutputIntervals) +
                " output points: choose a larger --output-interval";
        return false;
    }
    if (options.hasTolerance) {
        simulation.toleranceDefined = true;
        simulation.tolerance = options.tolerance;
    } else if (description.hasTolerance && description.tolerance > 0.0) {
        simulation.toleranceDefined = true;
        simulation.tolerance = description.tolerance;
    }
    return true;
}

}  // namespace

int runHost(const std::vector<std::string>& args) {
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::fprintf(stderr, "fmuhost: error: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    installStopHandlers();
    FmuFolder folder;
    ModelDescription description;
    if (!folder.open(options.fmuPath, error, options.maxUnpackedMiB) ||
        !readModelDescription(folder.root() + "/modelDescription.xml", description, error)) {
        return fail(error);
    }
    bool modelExchange = false;
    if (!chooseInterface(options, description, modelExchange, error)) {
        return fail(error);
    }

    Simulation simulation;
    simulation.description = &description;
    simulation.identifier =
        modelExchange ? description.modelExchangeIdentifier : description.coSimulationIdentifier;
    simulation.resourceLocation = folder.resourceLocation();
    simulation.fmuLocation = folder.location();
    simulation.logging = options.logging;
    simulation.cvode = options.solver == SolverType::Cvode;

    CsvTable inputTable;
    if (!options.inputFile.empty()) {
        if (!readCsvFile(options.inputFile, inputTable, error)) {
            return fail(error);
        }
        simulation.inputTable = &inputTable;
    }
    if (!resolveVariables(options, description, inputTable, simulation, error) ||
        !setExperiment(options, description, simulation, error)) {
        return fail(error);
    }

    SharedLibrary library;
    Fmi2Functions functions2 = {};
    fmi1::Functions functions1 = {};
    if (!library.open(libraryPath(folder.root(), simulation.identifier), error)) {
        return fail(error);
    }
    if (description.isFmi1()) {
        // Every call of this version carries the model identifier as prefix.
        library.setPrefix(simulation.identifier + "_");
        if (!fmi1::loadFunctions(library, modelExchange, functions1, error)) {
            return fail(error);
        }
    } else {
        if (!loadFmi2Functions(library, modelExchange, functions2, error)) {
            return fail(error);
        }
        const char* version = functions2.getVersion != nullptr ? functions2.getVersion() : "2.0";
        if (version == nullptr || std::strcmp(version, "2.0") != 0) {
            std::fprintf(stderr, "fmuhost: warning: the library reports FMI version %s\n",
                         version != nullptr ? version : "(none)");
        }
    }

    const std::string outputPath =
        options.outputFile.empty() ? description.anyIdentifier() + "_out.csv" : options.outputFile;
    std::vector<std::string> columns = {"time"};
    for (const Variable* variable : simulation.outputs) {
        columns.push_back(variable->name);
    }
    CsvWriter writer;
    if (!writer.open(outputPath, columns, error)) {
        return fail(error);
    }
    simulation.writer = &writer;

    bool ran = false;
    if (description.isFmi1()) {
        ran = modelExchange ? runFmi1ModelExchange(functions1, simulation, error)
                            : runFmi1CoSimulation(functions1, simulation, error);
    } else {
        ran = modelExchange ? runModelExchange(functions2, simulation, error)
                            : runCoSimulation(functions2, simulation, error);
    }
    std::string closeError;
    const bool closed = writer.close(closeError);
    if (!ran) {
        std::fprintf(stderr, "fmuhost: error: %s\n", error.c_str());
        if (writer.rows() == 0) {
            // A file with a header only would pass for a result.
            std::remove(outputPath.c_str());
        } else {
            std::fprintf(stderr, "fmuhost: the rows up to t = %s are in %s\n",
                         formatNumber(simulation.endTime).c_str(), outputPath.c_str());
        }
        return 1;
    }
    if (!closed) {
        return fail(closeError);
    }
    if (simulation.terminatedByModel) {
        std::printf("fmuhost: the model ended the simulation at t = %s\n",
                    formatNumber(simulation.endTime).c_str());
    }
    std::error_code ignored;
    const std::string shownPath = std::filesystem::absolute(outputPath, ignored).string();
    std::printf("fmuhost: %s (%s) simulated from %s to %s; %zu rows written to %s\n",
                simulation.identifier.c_str(), modelExchange ? "model exchange" : "co-simulation",
                formatNumber(simulation.startTime).c_str(),
                formatNumber(simulation.endTime).c_str(), writer.rows(),
                shownPath.empty() ? outputPath.c_str() : shownPath.c_str());
    std::printf("%s\n%s\n", writer.headerLine().c_str(), writer.lastLine().c_str());
    // A summary that did not arrive (a closed pipe) is a failed run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(std::string("writing the summary failed: ") + std::strerror(errno));
    }
    return 0;
}

}  // namespace fmuhost
