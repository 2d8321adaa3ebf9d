// Command-line options of fmuhost.
#ifndef FMUHOST_OPTIONS_H
#define FMUHOST_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "zip_unpack.h"

namespace fmuhost {

enum class InterfaceType { Default, ModelExchange, CoSimulation };

// Integrator of model exchange.
enum class SolverType { Cvode, Euler };

struct StartValue {
    std::string name;
    std::string value;
};

struct Options {
    std::string fmuPath;
    bool hasStartTime = false;
    double startTime = 0.0;
    bool hasStopTime = false;
    double stopTime = 0.0;
    bool hasOutputInterval = false;
    double outputInterval = 0.0;
    bool hasTolerance = false;
    double tolerance = 0.0;
    std::vector<StartValue> startValues;
    std::string inputFile;
    std::string outputFile;
    InterfaceType interfaceType = InterfaceType::Default;
    SolverType solver = SolverType::Cvode;
    bool logging = false;
    // What an archive may unpack to, in MiB.
    std::uint64_t maxUnpackedMiB = defaultMaxUnpackedMiB;
    std::vector<std::string> outputVariables;
    bool help = false;
};

// args excludes the program name. False with a message on any bad option.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usageText();
// The line after an option's error: where the options are told.
extern const char* const usageHint;

// What a text is as a number: the whole text one finite number (every
// decimal that strtod reads, a subnormal or one that rounds to zero among
// them), one beyond the largest double, or no number.
enum class NumberText { Finite, OutOfRange, NotANumber };
NumberText readDouble(const std::string& text, double& value);
// " is out of the range of a double", the message's words for OutOfRange.
extern const char* const outOfRangeWords;
// Strict conversion: the whole text one integer of 32 bits.
bool parseInt32(const std::string& text, int& value);

}  // namespace fmuhost

#endif
