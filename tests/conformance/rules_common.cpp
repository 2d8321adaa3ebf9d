/*
 * Turns attribute text into numbers and runs the checks that both FMI versions share. The parse
 * functions accept the whole text or fail: blanks may surround a number, but nothing else may
 * follow it. The check functions look up their own part of the pugixml tree, append messages to
 * the caller's list and carry on where they can, so one run collects several problems. A number
 * that fails to parse is reported once and left out of the comparisons that follow.
 */
#include "rules_common.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "variable_names.h"

namespace conformance {

// Tries the kinds in this fixed order and returns the first child found. Callers test the null
// node themselves, since a variable may lack a type element.
pugi::xml_node typeElement(const pugi::xml_node& variable) {
    for (const char* kind : {"Real", "Integer", "Boolean", "String", "Enumeration"}) {
        const pugi::xml_node node = variable.child(kind);
        if (node) {
            return node;
        }
    }
    return pugi::xml_node();
}

std::string variableLabel(const std::string& name, std::size_t index) {
    return "variable \"" + name + "\" (index " + std::to_string(index) + "): ";
}

namespace {

const char* skipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') {
        ++text;
    }
    return text;
}

}  // namespace

// If strtod converts nothing, end stays at the first nonblank character and the last test fails;
// "3 x" fails the same way at the x. The value may be overwritten even when the result is false.
bool parseReal(const char* text, double& value) {
    text = skipBlanks(text);
    if (*text == '\0') {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text, &end);
    return *skipBlanks(end) == '\0';
}

bool parseInteger(const char* text, long long& value) {
    text = skipBlanks(text);
    if (*text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a valid number.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno != ERANGE && *skipBlanks(end) == '\0';
}

bool parseUnsigned(const char* text, std::uint32_t& value) {
    text = skipBlanks(text);
    // The first character must be a digit because strtoull accepts a sign and would turn "-1" into
    // a huge positive number.
    if (*text < '0' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    // 4294967295 is the largest value accepted; 4294967296 still fits the wider type and is
    // refused by the comparison. The output is untouched on failure.
    if (errno == ERANGE || parsed > 0xFFFFFFFFULL || *skipBlanks(end) != '\0') {
        return false;
    }
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Empty or blank text is a valid empty list. On failure the numbers read so far stay in values: "1
// 2,3" returns false with 1 stored, so callers must discard the contents.
bool parseIndexList(const char* text, std::vector<std::size_t>& values) {
    values.clear();
    const char* at = skipBlanks(text);
    while (*at != '\0') {
        if (*at < '0' || *at > '9') {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        const unsigned long long parsed = std::strtoull(at, &end, 10);
        if (errno == ERANGE || (*end != '\0' && std::strchr(" \t\r\n", *end) == nullptr)) {
            return false;
        }
        values.push_back(static_cast<std::size_t>(parsed));
        at = skipBlanks(end);
    }
    return true;
}

void checkDefaultExperiment(const pugi::xml_node& root, Problems& problems) {
    const pugi::xml_node experiment = root.child("DefaultExperiment");
    if (!experiment) {
        return;
    }
    double values[4] = {0, 0, 0, 0};
    bool present[4] = {false, false, false, false};
    const char* names[4] = {"startTime", "stopTime", "tolerance", "stepSize"};
    for (int i = 0; i < 4; ++i) {
        const pugi::xml_attribute attribute = experiment.attribute(names[i]);
        if (!attribute) {
            continue;
        }
        if (!parseReal(attribute.value(), values[i])) {
            problems.push_back(std::string("DefaultExperiment: ") + names[i] + "=\"" +
                               attribute.value() + "\" is not a number");
            continue;
        }
        present[i] = true;
    }
    // The negated comparison also reports equal times, and a NaN, for which every ordered
    // comparison is false.
    if (present[0] && present[1] && !(values[1] > values[0])) {
        problems.push_back("DefaultExperiment: stopTime is not after startTime");
    }
    // Starts at tolerance, the third name; zero counts as not positive.
    for (int i = 2; i < 4; ++i) {
        if (present[i] && !(values[i] > 0)) {
            problems.push_back(std::string("DefaultExperiment: ") + names[i] + " is not positive");
        }
    }
}

// Boolean and String have no order and return early. A bound takes part if it is present and
// parsed, so min=0 with start=-1 is reported even without a max.
void checkStartRange(const pugi::xml_node& type, const std::string& label, Problems& problems) {
    const std::string kind = type.name();
    const bool real = kind == "Real";
    if (!real && kind != "Integer" && kind != "Enumeration") {
        return;
    }
    double values[3] = {0, 0, 0};
    bool present[3] = {false, false, false};
    const char* names[3] = {"min", "start", "max"};
    for (int i = 0; i < 3; ++i) {
        const pugi::xml_attribute attribute = type.attribute(names[i]);
        if (!attribute) {
            continue;
        }
        long long integer = 0;
        const bool parsed = real ? parseReal(attribute.value(), values[i])
                                 : parseInteger(attribute.value(), integer);
        if (!parsed) {
            problems.push_back(label + names[i] + "=\"" + attribute.value() + "\" is not " +
                               (real ? "a number" : "an integer"));
            continue;
        }
        if (!real) {
            values[i] = static_cast<double>(integer);
        }
        present[i] = true;
    }
    if (present[0] && present[2] && values[0] > values[2]) {
        problems.push_back(label + "min is above max");
    }
    if (present[1] &&
        ((present[0] && values[1] < values[0]) || (present[2] && values[1] > values[2]))) {
        problems.push_back(label + "start lies outside min and max");
    }
}

void checkDeclaredType(const pugi::xml_node& root, const pugi::xml_node& type, bool fmi1,
                       const std::string& label, Problems& problems) {
    const pugi::xml_attribute declared = type.attribute("declaredType");
    if (!declared) {
        if (std::strcmp(type.name(), "Enumeration") == 0) {
            problems.push_back(label + "Enumeration without declaredType");
        }
        return;
    }
    const char* definition = fmi1 ? "Type" : "SimpleType";
    // For a Real variable this asks for a RealType child in FMI 1.0 and a Real child in FMI 2.0.
    const std::string wanted = fmi1 ? std::string(type.name()) + "Type" : type.name();
    for (const pugi::xml_node& candidate : root.child("TypeDefinitions").children(definition)) {
        if (std::strcmp(candidate.attribute("name").value(), declared.value()) == 0) {
            if (!candidate.child(wanted.c_str())) {
                problems.push_back(label + "declaredType=\"" + declared.value() + "\" is not a " +
                                   type.name() + " type");
            }
            // The first definition with a matching name decides, whether or not its kind fits.
            return;
        }
    }
    problems.push_back(label + "declaredType=\"" + declared.value() +
                       "\" is not defined in TypeDefinitions");
}

// Counts variables from 1 in document order, as the labels do. An unknown convention ends the
// check, since there is no pattern to hold the names against; that also skips the search for
// duplicates.
void checkNames(const pugi::xml_node& root, bool nestedDerivatives, Problems& problems) {
    const std::string convention = root.attribute("variableNamingConvention")
                                       ? root.attribute("variableNamingConvention").value()
                                       : "flat";
    if (convention != "flat" && convention != "structured") {
        problems.push_back("variableNamingConvention=\"" + convention +
                           "\" is neither flat nor structured");
        return;
    }
    std::map<std::string, std::size_t> seen;
    std::size_t index = 0;
    for (const pugi::xml_node& variable : root.child("ModelVariables").children("ScalarVariable")) {
        ++index;
        const std::string name = variable.attribute("name").value();
        const std::string label = variableLabel(name, index);
        // emplace keeps the first entry, so a third use of a name still points to the index of the
        // first.
        const auto inserted = seen.emplace(name, index);
        if (!inserted.second) {
            problems.push_back(label + "name already used by index " +
                               std::to_string(inserted.first->second));
        }
        const bool fits =
            convention == "flat" ? isFlatName(name) : isStructuredName(name, nestedDerivatives);
        if (!fits) {
            problems.push_back(label + "name does not fit variableNamingConvention=\"" +
                               convention + "\"");
        }
    }
}

}  // namespace conformance
