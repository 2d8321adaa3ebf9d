// The two variable naming conventions of FMI model descriptions.
#pragma once

#include <string>

namespace conformance {

// flat: any non-empty text without carriage return, line feed or tab.
bool isFlatName(const std::string& name);

// structured: identifier | "der(" identifier ["," unsignedInteger] ")",
// identifier = B-name [arrayIndices] {"." B-name [arrayIndices]}, with
// quoted names ('...') and indices "[" digits {"," digits} "]" without
// blanks. FMI 1.0 lets der( enclose a whole name again (der(der(x))).
bool isStructuredName(const std::string& name, bool nestedDerivatives);

}  // namespace conformance
