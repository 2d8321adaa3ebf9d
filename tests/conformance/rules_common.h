// Helpers shared by the rule sets of both FMI versions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace conformance {

using Problems = std::vector<std::string>;

// The type element of a ScalarVariable (Real, Integer, ...) or null.
pugi::xml_node typeElement(const pugi::xml_node& variable);

// "variable \"name\" (index i): "
std::string variableLabel(const std::string& name, std::size_t index);

bool parseReal(const char* text, double& value);
bool parseInteger(const char* text, long long& value);
bool parseUnsigned(const char* text, std::uint32_t& value);

// A whitespace-separated list of unsigned integers; false on other text.
bool parseIndexList(const char* text, std::vector<std::size_t>& values);

// Checks shared by both versions: DefaultExperiment times, start within
// min and max, declaredType naming a type of TypeDefinitions.
void checkDefaultExperiment(const pugi::xml_node& root, Problems& problems);
void checkStartRange(const pugi::xml_node& type, const std::string& label, Problems& problems);
// FMI 2.0 declares SimpleType with a Real, Integer, ... child; FMI 1.0
// declares Type with a RealType, IntegerType, ... child.
void checkDeclaredType(const pugi::xml_node& root, const pugi::xml_node& type, bool fmi1,
                       const std::string& label, Problems& problems);

// Names unique and fitting the declared naming convention.
void checkNames(const pugi::xml_node& root, bool nestedDerivatives, Problems& problems);

}  // namespace conformance
