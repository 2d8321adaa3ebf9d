#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace fmuhost {

bool parseDouble(const std::string& text, double& value) {
    if (text.empty() || text.find('\0') != std::string::npos) {
        return false;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseInt32(const std::string& text, int& value) {
    if (text.empty() || text.find('\0') != std::string::npos) {
        return false;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || parsed < INT32_MIN ||
        parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

std::string usageText() {
    return "usage: fmuhost [options] model.fmu|model-folder\n"
           "  --start-time T         start of the simulation (default: the model's, or 0)\n"
           "  --stop-time T          end of the simulation (default: the model's, or 1)\n"
           "  --output-interval H    spacing of the output points, also the communication\n"
           "                         step and the Euler step (default: (stop-start)/500)\n"
           "  --start-value NAME=V   start value of a variable (repeatable)\n"
           "  --input-file FILE      CSV with a time column and input columns by name;\n"
           "                         linear between rows, held outside them\n"
           "  --output-file FILE     result CSV (default: <modelIdentifier>_out.csv)\n"
           "  --output-variables A,B columns of the result (default: all outputs)\n"
           "  --interface-type me|cs model exchange or co-simulation (default: cs when\n"
           "                         the model supports it)\n"
           "  --solver euler|cvode   integrator of model exchange: fixed-step Euler or CVODE\n"
           "                         (BDF, state events by root finding; default: cvode)\n"
           "  --tolerance TOL        relative tolerance of co-simulation and of CVODE\n"
           "                         (default: the model's, else 1e-5 for CVODE)\n"
           "  --max-unpacked-size N  MiB that an FMU archive may unpack to (default: 1024)\n"
           "  --log                  debug logging of the FMU\n"
           "  --help                 this text\n";
}

namespace {

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::string::size_type begin = 0;
    while (begin <= text.size()) {
        const std::string::size_type comma = text.find(',', begin);
        const std::string::size_type end = comma == std::string::npos ? text.size() : comma;
        items.push_back(text.substr(begin, end - begin));
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    return items;
}

bool numberOption(const std::string& name, const std::string& text, bool& flag, double& value,
                  std::string& error) {
    if (!parseDouble(text, value)) {
        error = "invalid number for " + name + ": '" + text + "'";
        return false;
    }
    flag = true;
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    options = Options();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        if (name.size() > 2 && name.compare(0, 2, "--") == 0) {
            const std::string::size_type equals = name.find('=');
            if (equals != std::string::npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
                hasValue = true;
            }
        } else if (name != "-h") {
            if (!name.empty() && name[0] == '-') {
                error = "unknown option: " + name;
                return false;
            }
            if (!options.fmuPath.empty()) {
                error = "more than one FMU given: " + options.fmuPath + " and " + name;
                return false;
            }
            options.fmuPath = name;
            continue;
        }

        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--log") {
            if (hasValue) {
                error = "--log takes no value";
                return false;
            }
            options.logging = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = "missing value for " + name;
                return false;
            }
            value = args[++i];
        }

        if (name == "--start-time") {
            if (!numberOption(name, value, options.hasStartTime, options.startTime, error)) {
                return false;
            }
        } else if (name == "--stop-time") {
            if (!numberOption(name, value, options.hasStopTime, options.stopTime, error)) {
                return false;
            }
        } else if (name == "--output-interval") {
            if (!numberOption(name, value, options.hasOutputInterval, options.outputInterval,
                              error)) {
                return false;
            }
            if (options.outputInterval <= 0.0) {
                error = "--output-interval must be positive";
                return false;
            }
        } else if (name == "--tolerance") {
            if (!numberOption(name, value, options.hasTolerance, options.tolerance, error)) {
                return false;
            }
            if (options.tolerance <= 0.0) {
                error = "--tolerance must be positive";
                return false;
            }
        } else if (name == "--max-unpacked-size") {
            int mebibytes = 0;
            if (!parseInt32(value, mebibytes) || mebibytes <= 0) {
                error = "--max-unpacked-size must be a positive number of MiB, got '" + value + "'";
                return false;
            }
            options.maxUnpackedMiB = static_cast<std::uint64_t>(mebibytes);
        } else if (name == "--start-value") {
            const std::string::size_type equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                error = "--start-value needs NAME=VALUE, got '" + value + "'";
                return false;
            }
            options.startValues.push_back({value.substr(0, equals), value.substr(equals + 1)});
        } else if (name == "--input-file") {
            options.inputFile = value;
        } else if (name == "--output-file") {
            options.outputFile = value;
        } else if (name == "--output-variables") {
            options.outputVariables.clear();
            for (const std::string& item : splitList(value)) {
                if (item.empty()) {
                    error = "empty name in --output-variables '" + value + "'";
                    return false;
                }
                options.outputVariables.push_back(item);
            }
        } else if (name == "--interface-type") {
            if (value == "me") {
                options.interfaceType = InterfaceType::ModelExchange;
            } else if (value == "cs") {
                options.interfaceType = InterfaceType::CoSimulation;
            } else {
                error = "--interface-type must be me or cs, got '" + value + "'";
                return false;
            }
        } else if (name == "--solver") {
            if (value == "cvode") {
                options.solver = SolverType::Cvode;
            } else if (value == "euler") {
                options.solver = SolverType::Euler;
            } else {
                error = "--solver must be euler or cvode, got '" + value + "'";
                return false;
            }
        } else {
            error = "unknown option: " + name;
            return false;
        }
    }
    if (options.help) {
        return true;
    }
    if (options.fmuPath.empty()) {
        error = "no FMU given";
        return false;
    }
    if (options.hasStartTime && options.hasStopTime && options.stopTime < options.startTime) {
        error = "--stop-time lies before --start-time";
        return false;
    }
    return true;
}

}  // namespace fmuhost
