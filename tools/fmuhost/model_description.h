// What the host needs from an FMU's modelDescription.xml.
#ifndef FMUHOST_MODEL_DESCRIPTION_H
#define FMUHOST_MODEL_DESCRIPTION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fmuhost {

enum class VariableType { Real, Integer, Boolean, String };

struct Variable {
    std::string name;
    std::uint32_t valueReference = 0;
    std::string causality;    // as written; empty when absent
    std::string variability;  // as written; empty when absent
    VariableType type = VariableType::Real;
    bool hasStart = false;
    std::string start;
};

struct ModelDescription {
    std::string fmiVersion;  // "2.0" or "1.0"
    std::string modelName;
    std::string guid;
    // The library names of the two interface types; empty when the FMU
    // does not offer that type.
    std::string modelExchangeIdentifier;
    std::string coSimulationIdentifier;
    // FMI 2.0: the length of ModelStructure/Derivatives; FMI 1.0: the attribute.
    std::size_t numberOfContinuousStates = 0;
    std::size_t numberOfEventIndicators = 0;

    bool hasStartTime = false;
    double startTime = 0.0;
    bool hasStopTime = false;
    double stopTime = 0.0;
    bool hasTolerance = false;
    double tolerance = 0.0;

    std::vector<Variable> variables;
    // Index of each variable by name, kept by parseModelDescription: a
    // description of a hundred thousand variables is checked and searched
    // as fast as it is read.
    std::unordered_map<std::string, std::size_t> variableIndex;

    bool isFmi1() const { return fmiVersion == "1.0"; }
    bool hasModelExchange() const { return !modelExchangeIdentifier.empty(); }
    bool hasCoSimulation() const { return !coSimulationIdentifier.empty(); }
    const Variable* find(const std::string& name) const;
    // Either identifier, for naming the default output file.
    const std::string& anyIdentifier() const;
};

// The forms of FMU the host runs, as its refusals of the others name them.
extern const char* const runnableForms;
// Whether the host runs FMUs of this fmiVersion: "2.0" (in the
// release-candidate forms only, which the library's exports tell apart from
// the final one) and "1.0".
bool runsFmiVersion(const std::string& fmiVersion);

// Refuses an fmiVersion the host does not run with a message of its own,
// which names the version and runnableForms.
bool parseModelDescription(const std::string& xml, ModelDescription& description,
                           std::string& error);
bool readModelDescription(const std::string& path, ModelDescription& description,
                          std::string& error);

const char* typeName(VariableType type);

}  // namespace fmuhost

#endif
