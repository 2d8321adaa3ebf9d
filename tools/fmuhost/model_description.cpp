/*
 * Reads the XML model description of an FMU into a ModelDescription, checking it on the way.
 * readModelDescription loads the file and passes its bytes to parseModelDescription, which goes
 * through version, guid, identifiers, counts, default experiment and variables in that order and
 * stops at the first problem with a text in error. The small parsers return false only for a bad
 * value; an absent optional attribute leaves the default in place. After a failure the description
 * is partly filled, and its fmiVersion then decides how the message is worded.
 */
#include "model_description.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "options.h"
#include "shown_text.h"

namespace fmuhost {

// The index holds positions, not pointers, so it stays right while variables grows. The returned
// pointer does not: it holds only until the vector changes. An unknown name gives null.
const Variable* ModelDescription::find(const std::string& name) const {
    const auto found = variableIndex.find(name);
    return found == variableIndex.end() ? nullptr : &variables[found->second];
}

// With both identifiers present the co-simulation one wins. The reference is to a member, so it
// lasts no longer than the description.
const std::string& ModelDescription::anyIdentifier() const {
    return coSimulationIdentifier.empty() ? modelExchangeIdentifier : coSimulationIdentifier;
}

const char* const runnableForms =
    "it runs FMI 2.0 FMUs in the release-candidate forms (libraries that export fmiInstantiate) "
    "and FMI 1.0 FMUs (libraries that export fmiInstantiateModel or fmiInstantiateSlave "
    "prefixed with the model identifier)";

// The text must match exactly: "2.0" runs, while "2" or "2.0.1" does not.
bool runsFmiVersion(const std::string& fmiVersion) {
    return fmiVersion == "2.0" || fmiVersion == "1.0";
}

const char* typeName(VariableType type) {
    switch (type) {
        case VariableType::Real: return "Real";
        case VariableType::Integer: return "Integer";
        case VariableType::Boolean: return "Boolean";
        case VariableType::String: return "String";
    }
    return "?";
}

namespace {

// Takes 0 to 100000000. A missing attribute succeeds and leaves count as it was; "12" gives 12,
// while "", "-1", " 5" and "12x" are errors.
bool parseCount(const pugi::xml_attribute& attribute, std::size_t& count, std::string& error) {
    if (!attribute) {
        return true;
    }
    const char* text = attribute.value();
    char* end = nullptr;
    // strtoull sets errno only on failure, so an ERANGE left from an earlier call would reject a
    // good number.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull accepts a sign; counts must be plain digits.
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno == ERANGE || value > 100000000ULL) {
        error = std::string("invalid ") + attribute.name() + " '" + shortened(text) + "'";
        return false;
    }
    count = static_cast<std::size_t>(value);
    return true;
}

// Covers the full 32-bit range: "4294967295" is accepted and "4294967296" refused. The first
// character is tested because strtoull would skip blanks and accept a sign. vr changes only on
// success.
bool parseValueReference(const char* text, std::uint32_t& vr) {
    if (text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || value > 0xFFFFFFFFULL) {
        return false;
    }
    vr = static_cast<std::uint32_t>(value);
    return true;
}

// flag becomes true only after a finite number was read, so the caller can tell a given 0 from a
// missing attribute, which is no error.
bool parseTime(const pugi::xml_node& node, const char* name, bool& flag, double& value,
               std::string& error) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        return true;
    }
    const NumberText read = readDouble(attribute.value(), value);
    if (read == NumberText::OutOfRange) {
        error = std::string("DefaultExperiment: ") + name + " '" + shortened(attribute.value()) +
                "'" + outOfRangeWords;
        return false;
    }
    if (read != NumberText::Finite) {
        error = std::string("DefaultExperiment: invalid ") + name + " '" +
                shortened(attribute.value()) + "'";
        return false;
    }
    flag = true;
    return true;
}

// The type comes from the first child element that names one; other elements, such as annotations,
// are passed over. A variable without a name, a valid value reference or a type element is an
// error.
bool readVariable(const pugi::xml_node& node, Variable& variable, std::string& error) {
    variable.name = node.attribute("name").value();
    if (variable.name.empty()) {
        error = "ScalarVariable without name";
        return false;
    }
    const pugi::xml_attribute vr = node.attribute("valueReference");
    if (!vr || !parseValueReference(vr.value(), variable.valueReference)) {
        error = "variable " + shortened(variable.name) + ": invalid valueReference '" +
                shortened(vr.value()) + "'";
        return false;
    }
    variable.causality = node.attribute("causality").value();
    variable.variability = node.attribute("variability").value();

    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string kind = child.name();
        if (kind == "Real") {
            variable.type = VariableType::Real;
        } else if (kind == "Integer" || kind == "Enumeration") {
            // FMI passes enumeration values through its integer calls, so they need no type of
            // their own here.
            variable.type = VariableType::Integer;
        } else if (kind == "Boolean") {
            variable.type = VariableType::Boolean;
        } else if (kind == "String") {
            variable.type = VariableType::String;
        } else {
            continue;
        }
        const pugi::xml_attribute start = child.attribute("start");
        if (start) {
            // Keeps an empty start text, valid for a String, apart from no start at all. The text
            // is stored unconverted.
            variable.hasStart = true;
            variable.start = start.value();
        }
        return true;
    }
    error = "variable " + shortened(variable.name) + " has no type element";
    return false;
}

// The states of an FMI 2.0 model are the unknowns that
// ModelStructure/Derivatives lists (the version has no attribute for their
// number).
std::size_t countDerivatives(const pugi::xml_node& root) {
    std::size_t count = 0;
    // A missing ModelStructure or Derivatives gives a null node without children, so the count is
    // then 0.
    for (const pugi::xml_node& unknown :
         root.child("ModelStructure").child("Derivatives").children("Unknown")) {
        (void)unknown;
        ++count;
    }
    return count;
}

}  // namespace

bool parseModelDescription(const std::string& xml, ModelDescription& description,
                           std::string& error) {
    // Clears what an earlier call left, since absent attributes below do not overwrite their
    // fields.
    description = ModelDescription();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("XML error at byte ") + std::to_string(parsed.offset) + ": " +
                parsed.description();
        return false;
    }
    const pugi::xml_node root = document.child("fmiModelDescription");
    if (!root) {
        error = "no fmiModelDescription element";
        return false;
    }
    // Stored before it is checked, because readModelDescription looks at it after a failure.
    description.fmiVersion = root.attribute("fmiVersion").value();
    if (description.fmiVersion.empty()) {
        error = "unsupported fmiVersion ''";
        return false;
    }
    if (!runsFmiVersion(description.fmiVersion)) {
        error = "the FMU has fmiVersion '" + shortened(description.fmiVersion) +
                "', a form fmuhost does not run; " + runnableForms;
        return false;
    }
    description.modelName = root.attribute("modelName").value();
    description.guid = root.attribute("guid").value();
    if (description.guid.empty()) {
        error = "no guid";
        return false;
    }

    if (description.isFmi1()) {
        // One identifier for both types; co-simulation only when declared.
        const std::string identifier = root.attribute("modelIdentifier").value();
        const pugi::xml_node implementation = root.child("Implementation");
        // A missing Implementation gives a null node whose children are null too, so such an FMU
        // counts as model exchange.
        if (implementation.child("CoSimulation_StandAlone") ||
            implementation.child("CoSimulation_Tool")) {
            description.coSimulationIdentifier = identifier;
        } else {
            description.modelExchangeIdentifier = identifier;
        }
    } else {
        // An FMI 2.0 FMU may offer both types, each with an identifier on its own element, so both
        // can be set here.
        description.modelExchangeIdentifier =
            root.child("ModelExchange").attribute("modelIdentifier").value();
        description.coSimulationIdentifier =
            root.child("CoSimulation").attribute("modelIdentifier").value();
        // Older descriptions name the identifier on the root element only.
        const std::string identifier = root.attribute("modelIdentifier").value();
        // The root's identifier fills in only for a type whose element is present and names none
        // itself. It never adds a type that the FMU does not declare.
        if (!identifier.empty()) {
            if (root.child("ModelExchange") && description.modelExchangeIdentifier.empty()) {
                description.modelExchangeIdentifier = identifier;
            }
            if (root.child("CoSimulation") && description.coSimulationIdentifier.empty()) {
                description.coSimulationIdentifier = identifier;
            }
        }
    }
    if (!description.hasModelExchange() && !description.hasCoSimulation()) {
        error = "no model identifier for model exchange or co-simulation";
        return false;
    }
    // The identifier becomes a file name: keep it to a plain C identifier.
    for (const std::string* identifier :
         {&description.modelExchangeIdentifier, &description.coSimulationIdentifier}) {
        // An empty identifier has no characters to test and passes, which a type that is not
        // offered needs. A name such as "my.model" fails at the dot.
        for (char c : *identifier) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_';
            if (!plain) {
                error = "model identifier '" + shortened(*identifier) + "' is not a plain name";
                return false;
            }
        }
    }

    if (description.isFmi1()) {
        if (!parseCount(root.attribute("numberOfContinuousStates"),
                        description.numberOfContinuousStates, error)) {
            return false;
        }
    } else {
        description.numberOfContinuousStates = countDerivatives(root);
    }
    if (!parseCount(root.attribute("numberOfEventIndicators"), description.numberOfEventIndicators,
                    error)) {
        return false;
    }

    // Without this element the node is null and its attributes are all missing, so the three calls
    // succeed and leave the flags false.
    const pugi::xml_node experiment = root.child("DefaultExperiment");
    if (!parseTime(experiment, "startTime", description.hasStartTime, description.startTime,
                   error) ||
        !parseTime(experiment, "stopTime", description.hasStopTime, description.stopTime, error) ||
        !parseTime(experiment, "tolerance", description.hasTolerance, description.tolerance,
                   error)) {
        return false;
    }

    for (const pugi::xml_node& node : root.child("ModelVariables").children("ScalarVariable")) {
        Variable variable;
        if (!readVariable(node, variable, error)) {
            return false;
        }
        // The index entry is made before the variable is appended, so the current size is the
        // position it will get: the third variable is entered as 2. For a name already present
        // emplace inserts nothing and answers false.
        if (!description.variableIndex.emplace(variable.name, description.variables.size())
                 .second) {
            error = "variable " + shortened(variable.name) + " appears twice";
            return false;
        }
        description.variables.push_back(variable);
    }
    return true;
}

bool readModelDescription(const std::string& path, ModelDescription& description,
                          std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string content;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, got);
        // The limit is 256 MiB, or 268435456 bytes, and a file of exactly that size passes.
        // Testing after each block keeps the excess in memory to at most 65536 bytes.
        if (content.size() > (std::size_t{256} << 20)) {
            std::fclose(file);
            error = path + " is too large";
            return false;
        }
    }
    // fread answers 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before the stream is closed.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        error = "reading " + path + " failed";
        return false;
    }
    // For example, a "2.0" file without a guid gives the path followed by "no guid", while a
    // version "3.0" is reported without the path.
    if (!parseModelDescription(content, description, error)) {
        // A form the host does not run is the FMU's, not a fault of the file.
        if (description.fmiVersion.empty() || runsFmiVersion(description.fmiVersion)) {
            error = path + ": " + error;
        }
        return false;
    }
    return true;
}

}  // namespace fmuhost
