// Rules of FMI model descriptions beyond their XML schema: legal
// causality, variability and initial, start values, names, derivatives,
// value references and the model structure.
#pragma once

#include <string>
#include <vector>

namespace conformance {

// The problems of the description text xml under the rules of FMI
// version "2.0" or "1.0", one message each; empty when it conforms.
std::vector<std::string> checkModelDescription(const std::string& xml, const std::string& version);

}  // namespace conformance
