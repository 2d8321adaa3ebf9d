// The rule set of each FMI version, applied to a parsed description.
#pragma once

#include <pugixml.hpp>

#include "rules_common.h"

namespace conformance {

void checkFmi2Description(const pugi::xml_node& root, Problems& problems);
void checkFmi1Description(const pugi::xml_node& root, Problems& problems);

}  // namespace conformance
