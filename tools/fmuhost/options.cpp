/*
 * Turns the command line into an Options record, or into one message about the first thing wrong
 * with it. parseOptions resets the record and walks the arguments: takeOption handles those with a
 * name after two dashes, takeFmuPath the rest apart from -h, and checkOptions judges the finished
 * record. takeOption finds its option in one of two tables, numberOptions for plain finite numbers
 * and valueOptions for values with a rule of their own. These steps fail by returning false with
 * error filled, and parseOptions hands that on unchanged.
 */
#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "shown_text.h"

namespace fmuhost {

const char* const outOfRangeWords = " is out of the range of a double";

// strtod does the reading and the checks around it make the result strict. value is written only
// for Finite, so a caller's default survives a refusal. "1e-400" is Finite though it rounds to 0,
// "1e999" is OutOfRange, "inf" and "1.5x" are NotANumber.
NumberText readDouble(const std::string& text, double& value) {
    // strtod stops at the first NUL, so without this test the text after one would go unseen.
    if (text.empty() || text.find('\0') != std::string::npos) {
        return NumberText::NotANumber;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an ERANGE left from an earlier
    // call would be taken for this one's.
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || *end != '\0') {
        return NumberText::NotANumber;
    }
    // ERANGE also comes with a subnormal result or one rounded to zero,
    // which are the numbers the text says; only an overflow is refused.
    if (errno == ERANGE && std::isinf(parsed)) {
        return NumberText::OutOfRange;
    }
    if (!std::isfinite(parsed)) {
        return NumberText::NotANumber;
    }
    value = parsed;
    return NumberText::Finite;
}

// Reads into at least 64 bits, so a value just outside 32 bits is still exact when it is compared:
// 2147483647 passes, 2147483648 is refused. value is left alone on failure.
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

// The defaults named here are plain text, not taken from Options, so a change such as another
// default solver has to be made in both places.
std::string usageText() {
    return "usage: fmuhost [options] model.fmu|model-folder\n"
           "Runs FMI 2.0 FMUs in the release-candidate forms (libraries that export\n"
           "fmiInstantiate; not the final form's fmi2Instantiate) and FMI 1.0 FMUs\n"
           "(calls prefixed with the model identifier); not FMI 3.0.\n"
           "  --start-time T         start of the simulation (default: the model's, or 0)\n"
           "  --stop-time T          end of the simulation (default: the model's, or 1)\n"
           "  --output-interval H    spacing of the output points, also the communication\n"
           "                         step and the Euler step (default: (stop-start)/500)\n"
           "  --start-value NAME=V   start value of a variable (repeatable)\n"
           "  --input-file FILE      CSV with a time column and input columns by name;\n"
           "                         linear between rows, held outside them; two rows\n"
           "                         of one time make a jump, in model exchange an event\n"
           "  --output-file FILE     result CSV (default: <modelIdentifier>_out.csv)\n"
           "  --output-variables A,B columns of the result (default: all outputs); a\n"
           "                         String is a quoted field in which \"\" is a quote,\n"
           "                         \\\\ a backslash and \\xHH the byte of hex HH (\\x0a\n"
           "                         a line break); every other character is itself\n"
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

const char* const usageHint = "fmuhost: --help lists the options\n";

namespace {

// Keeps empty items so that the caller can refuse them: "a,,b" gives a, an empty item and b, and
// an empty text gives one empty item.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::string::size_type begin = 0;
    // After a trailing comma begin equals the size; the equality lets that last empty item in, and
    // substr accepts this position.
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

// An option whose value is a finite number (a positive one where asked).
struct NumberOption {
    const char* name;
    bool Options::*given;
    double Options::*value;
    bool positive;
};

const NumberOption numberOptions[] = {
    {"--start-time", &Options::hasStartTime, &Options::startTime, false},
    {"--stop-time", &Options::hasStopTime, &Options::stopTime, false},
    {"--output-interval", &Options::hasOutputInterval, &Options::outputInterval, true},
    {"--tolerance", &Options::hasTolerance, &Options::tolerance, true},
};

// The number and its flag are stored before the sign is judged, so after a refusal the record may
// already hold them; it counts only when parseOptions returns true.
bool takeNumber(const NumberOption& option, const std::string& text, Options& options,
                std::string& error) {
    double& value = options.*option.value;
    const NumberText read = readDouble(text, value);
    if (read == NumberText::OutOfRange) {
        error = std::string(option.name) + ": '" + shortened(text) + "'" + outOfRangeWords;
        return false;
    }
    if (read != NumberText::Finite) {
        error = std::string("invalid number for ") + option.name + ": '" + shortened(text) + "'";
        return false;
    }
    options.*option.given = true;
    if (option.positive && value <= 0.0) {
        error = std::string(option.name) + " must be positive";
        return false;
    }
    return true;
}

// An option whose value is one of two words, each standing for a setting.
template <class Setting>
bool oneOfTwo(const std::string& name, const std::string& value, const char* first,
              Setting firstSetting, const char* second, Setting secondSetting, Setting& setting,
              std::string& error) {
    if (value == first) {
        setting = firstSetting;
    } else if (value == second) {
        setting = secondSetting;
    } else {
        error = name + " must be " + first + " or " + second + ", got '" + shortened(value) + "'";
        return false;
    }
    return true;
}

// A file name, never empty: an empty one names no file, and the run would
// go on as without the option.
bool takeFileName(const std::string& name, const std::string& value, std::string& fileName,
                  std::string& error) {
    if (value.empty()) {
        error = "empty file name for " + name;
        return false;
    }
    fileName = value;
    return true;
}

// What an option that takes a value does with it; false with a message.
using ValueRule = bool (*)(const std::string& name, const std::string& value, Options& options,
                           std::string& error);

struct ValueOption {
    const char* name;
    // A plain function pointer: the lambdas below convert to it only because they capture nothing
    // and get all they need as parameters.
    ValueRule apply;
};

const ValueOption valueOptions[] = {
    {"--max-unpacked-size",
     [](const std::string&, const std::string& v, Options& o, std::string& e) {
         int mebibytes = 0;
         if (!parseInt32(v, mebibytes) || mebibytes <= 0) {
             e = "--max-unpacked-size must be a positive number of MiB, got '" + shortened(v) + "'";
             return false;
         }
         o.maxUnpackedMiB = static_cast<std::uint64_t>(mebibytes);
         return true;
     }},
    {"--start-value",
     [](const std::string&, const std::string& v, Options& o, std::string& e) {
         // The first equals sign ends the name, so later ones belong to the value: "a=b=c" sets a
         // to "b=c". "a=" passes with an empty value, while "=1" has no name and is refused.
         const std::string::size_type equals = v.find('=');
         if (equals == std::string::npos || equals == 0) {
             e = "--start-value needs NAME=VALUE, got '" + shortened(v) + "'";
             return false;
         }
         o.startValues.push_back({v.substr(0, equals), v.substr(equals + 1)});
         return true;
     }},
    {"--input-file", [](const std::string& n, const std::string& v, Options& o,
                        std::string& e) { return takeFileName(n, v, o.inputFile, e); }},
    {"--output-file", [](const std::string& n, const std::string& v, Options& o,
                         std::string& e) { return takeFileName(n, v, o.outputFile, e); }},
    {"--output-variables",
     [](const std::string&, const std::string& v, Options& o, std::string& e) {
         // A repeated option replaces the earlier list instead of extending it, unlike
         // --start-value, whose repeats add up in the order given.
         o.outputVariables.clear();
         for (const std::string& item : splitList(v)) {
             if (item.empty()) {
                 e = "empty name in --output-variables '" + shortened(v) + "'";
                 return false;
             }
             o.outputVariables.push_back(item);
         }
         return true;
     }},
    {"--interface-type",
     [](const std::string& n, const std::string& v, Options& o, std::string& e) {
         return oneOfTwo(n, v, "me", InterfaceType::ModelExchange, "cs",
                         InterfaceType::CoSimulation, o.interfaceType, e);
     }},
    {"--solver",
     [](const std::string& n, const std::string& v, Options& o, std::string& e) {
         return oneOfTwo(n, v, "euler", SolverType::Euler, "cvode", SolverType::Cvode, o.solver, e);
     }},
};

// The table's length is deduced from the array, so both tables are searched to their end without a
// count to maintain. Names must match in full; an abbreviation such as --stop finds nothing.
template <class Option, std::size_t count>
const Option* findOption(const Option (&table)[count], const std::string& name) {
    for (const Option& option : table) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// The FMU path: every argument that is not an option.
bool takeFmuPath(const std::string& argument, Options& options, std::string& error) {
    // A lone "-" or "--" ends here too, as do single-dash words other than -h, so a path that
    // begins with a dash has to be written like ./-model.fmu.
    if (!argument.empty() && argument[0] == '-') {
        error = "unknown option: " + shortened(argument);
        return false;
    }
    // An empty fmuPath means no FMU yet, both below and in checkOptions, so an empty argument must
    // not be stored.
    if (argument.empty()) {
        error = "empty FMU path";
        return false;
    }
    if (!options.fmuPath.empty()) {
        error = "more than one FMU given: " + options.fmuPath + " and " + argument;
        return false;
    }
    options.fmuPath = argument;
    return true;
}

// A flag, or an option with its value (after "=" or as the next argument);
// i moves past what it takes.
bool takeOption(const std::vector<std::string>& args, std::size_t& i, Options& options,
                std::string& error) {
    std::string name = args[i];
    std::string value;
    // Only the first equals sign splits, so "--start-value=x=1" leaves "x=1" as the value for that
    // option's rule to split again.
    const std::string::size_type equals = name.find('=');
    const bool hasValue = equals != std::string::npos;
    if (hasValue) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
    }
    if (name == "--help") {
        options.help = true;
        return true;
    }
    if (name == "--log") {
        if (hasValue) {
            error = "--log takes no value";
            return false;
        }
        options.logging = true;
        return true;
    }
    const NumberOption* number = findOption(numberOptions, name);
    const ValueOption* other = number == nullptr ? findOption(valueOptions, name) : nullptr;
    if (number == nullptr && other == nullptr) {
        error = "unknown option: " + shortened(name);
        return false;
    }
    // An option written with "=" has its value even when that is empty, so "--output-file=" does
    // not take the next argument.
    if (!hasValue) {
        if (i + 1 >= args.size()) {
            error = "missing value for " + name;
            return false;
        }
        // The next argument is taken whatever it looks like, so "--start-time -1" reads -1.
        // Raising i, which is parseOptions' own loop counter, keeps the value from being read
        // again as an argument.
        value = args[++i];
    }
    return number != nullptr ? takeNumber(*number, value, options, error)
                             : other->apply(name, value, options, error);
}

// What the options say together.
bool checkOptions(const Options& options, std::string& error) {
    // With help asked for, a missing FMU is no error; a bad option still is, since parseOptions
    // stops at it before coming here.
    if (options.help) {
        return true;
    }
    if (options.fmuPath.empty()) {
        error = "no FMU given";
        return false;
    }
    // Compared only when both are given, as the model may supply the other one. Equal times pass.
    if (options.hasStartTime && options.hasStopTime && options.stopTime < options.startTime) {
        error = "--stop-time lies before --start-time";
        return false;
    }
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    // Values of an earlier parse must not remain: a leftover fmuPath would make the first path
    // count as a second.
    options = Options();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        bool taken = false;
        if (argument == "-h") {
            options.help = true;
            taken = true;
        } else if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            taken = takeOption(args, i, options, error);
        } else {
            taken = takeFmuPath(argument, options, error);
        }
        if (!taken) {
            return false;
        }
    }
    return checkOptions(options, error);
}

}  // namespace fmuhost
