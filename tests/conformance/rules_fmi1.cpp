// FMI 1.0: variability per type, start and fixed, aliases sharing a value
// reference, direct dependencies of outputs.
#include <map>
#include <string>
#include <vector>

#include "version_rules.h"

namespace conformance {

namespace {

// The fallback stands in for an absent attribute; one that is present but empty is returned as an
// empty string.
std::string attributeOr(const pugi::xml_node& node, const char* name, const char* fallback) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.value() : fallback;
}

struct Variable1 {
    std::size_t index = 0;
    std::string name;
    std::string causality;
};

}  // namespace

// Makes two passes over the variables. The first collects names and causalities, because a
// DirectDependency may name a variable that comes later in the document; the second applies the
// rules.
void checkFmi1Description(const pugi::xml_node& root, Problems& problems) {
    if (std::string(root.attribute("modelIdentifier").value()).empty()) {
        problems.push_back("no modelIdentifier");
    }
    checkDefaultExperiment(root, problems);
    checkNames(root, true, problems);

    std::vector<Variable1> variables;
    std::map<std::string, std::size_t> byName;
    for (const pugi::xml_node& node : root.child("ModelVariables").children("ScalarVariable")) {
        Variable1 v;
        // Indices start at 1, so the entry for an index is variables[index - 1] throughout.
        v.index = variables.size() + 1;
        v.name = node.attribute("name").value();
        v.causality = attributeOr(node, "causality", "internal");
        // With duplicate names the first index stays, and checkNames has already reported the
        // repeat.
        byName.emplace(v.name, v.index);
        variables.push_back(v);
    }

    // Base variables (alias="noAlias") per type and value reference.
    std::map<std::pair<std::string, std::uint32_t>, std::size_t> bases;
    std::size_t index = 0;
    for (const pugi::xml_node& node : root.child("ModelVariables").children("ScalarVariable")) {
        ++index;
        const Variable1& v = variables[index - 1];
        const std::string label = variableLabel(v.name, index);
        const pugi::xml_node type = typeElement(node);
        if (!type) {
            problems.push_back(label + "no type element");
            // The remaining rules read the type element, so a variable without one gets this
            // single message from the loop.
            continue;
        }
        const std::string kind = type.name();
        const std::string variability = attributeOr(node, "variability", "continuous");
        const bool hasStart = static_cast<bool>(type.attribute("start"));
        // An absent variability counts as continuous, so an Integer that does not state one is
        // reported here.
        if (variability == "continuous" && kind != "Real") {
            problems.push_back(label + "variability=\"continuous\" is only allowed for Real, not " +
                               kind);
        }
        if (variability == "constant" && !hasStart) {
            problems.push_back(label + "start is required for variability=\"constant\"");
        }
        if (type.attribute("fixed") && !hasStart) {
            problems.push_back(label + "fixed is only allowed with a start value");
        }
        checkStartRange(type, label, problems);
        checkDeclaredType(root, type, true, label, problems);

        const pugi::xml_node direct = node.child("DirectDependency");
        if (direct && v.causality != "output") {
            problems.push_back(label + "DirectDependency is only allowed for causality=\"output\"");
        }
        // Without a DirectDependency the node is null and its range of children is empty, so no
        // test is needed.
        for (const pugi::xml_node& entry : direct.children("Name")) {
            const std::string input = entry.child_value();
            const auto found = byName.find(input);
            if (found == byName.end()) {
                problems.push_back(label + "DirectDependency names \"" + input +
                                   "\", which is not a variable");
            } else if (variables[found->second - 1].causality != "input") {
                // The variable exists but is no input; a name that is not found took the branch
                // above, which keeps found from being dereferenced at the end.
                problems.push_back(label + "DirectDependency names \"" + input +
                                   "\", which is not an input");
            }
        }

        std::uint32_t vr = 0;
        if (!parseUnsigned(node.attribute("valueReference").value(), vr)) {
            problems.push_back(label + "valueReference=\"" +
                               node.attribute("valueReference").value() +
                               "\" is not a 32-bit unsigned number");
            // Without a number there is no key for the table of bases.
            continue;
        }
        // Sharing a reference is declared with alias or negatedAlias.
        if (attributeOr(node, "alias", "noAlias") == "noAlias") {
            // The key joins type and reference, so Real 5 and Integer 5 do not clash, while two
            // Real variables with reference 5 and no alias do. The message names the first holder,
            // which emplace leaves in place.
            const auto inserted = bases.emplace(std::make_pair(kind, vr), index);
            if (!inserted.second) {
                const Variable1& first = variables[inserted.first->second - 1];
                problems.push_back(label + "valueReference " + std::to_string(vr) + " of " + kind +
                                   " is already used by \"" + first.name + "\" (index " +
                                   std::to_string(first.index) +
                                   ") and neither is declared an alias");
            }
        }
    }
}

}  // namespace conformance
