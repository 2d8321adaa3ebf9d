/*
 * Parses the description and picks the rule set for the requested version. XML errors, a wrong
 * root element and a version mismatch end the check at once, since later messages would rest on a
 * misread document; a missing guid is noted and the check goes on.
 */
#include "description_rules.h"

#include "version_rules.h"

namespace conformance {

std::vector<std::string> checkModelDescription(const std::string& xml, const std::string& version) {
    Problems problems;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        problems.push_back(std::string("XML error at byte ") + std::to_string(parsed.offset) +
                           ": " + parsed.description());
        return problems;
    }
    const pugi::xml_node root = document.child("fmiModelDescription");
    if (!root) {
        problems.push_back("no fmiModelDescription element");
        return problems;
    }
    const std::string declared = root.attribute("fmiVersion").value();
    // A missing fmiVersion reads as an empty string and so is reported here too.
    if (declared != version) {
        problems.push_back("fmiVersion is \"" + declared + "\", expected \"" + version + "\"");
        return problems;
    }
    if (std::string(root.attribute("guid").value()).empty()) {
        problems.push_back("no guid");
    }
    if (version == "2.0") {
        checkFmi2Description(root, problems);
    } else if (version == "1.0") {
        checkFmi1Description(root, problems);
    } else {
        // Reached when the document declares the same unsupported version that was asked for.
        problems.push_back("no rules for FMI version \"" + version + "\"");
    }
    return problems;
}

}  // namespace conformance
