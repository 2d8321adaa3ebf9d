// FMI 2.0: the causality, variability and initial table, start values,
// derivatives, value references and ModelStructure.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "version_rules.h"

namespace conformance {

namespace {

// The classes of the standard's initial table: A exact only, B calculated
// (default) or approx, C calculated (default), exact or approx, D and E no
// initial at all (inputs, the independent variable).
enum class InitialClass { illegal, a, b, c, d, e };

// Maps a causality and variability pair to its row of the initial table. A constant output gives
// a, a fixed local gives b, a continuous output gives c and an input that is discrete or
// continuous gives d. Any pair not named, including misspelt values, ends as illegal.
InitialClass classify(const std::string& causality, const std::string& variability) {
    if (variability == "constant") {
        return causality == "output" || causality == "local" ? InitialClass::a
                                                             : InitialClass::illegal;
    }
    if (variability == "fixed" || variability == "tunable") {
        if (causality == "parameter") return InitialClass::a;
        if (causality == "calculatedParameter" || causality == "local") return InitialClass::b;
        return InitialClass::illegal;
    }
    if (variability == "discrete" || variability == "continuous") {
        if (causality == "input") return InitialClass::d;
        if (causality == "output" || causality == "local") return InitialClass::c;
        // A discrete independent variable fails this test and falls through to illegal.
        if (causality == "independent" && variability == "continuous") return InitialClass::e;
    }
    return InitialClass::illegal;
}

// Filled in stages: readVariables copies the attributes, checkInitialAndStart settles initial, and
// checkVariables sets derivative. checkModelStructure reads the result, so it has to come last.
struct Variable {
    std::size_t index = 0;
    std::string name;
    std::string label;
    // Null when the variable has no type element; kind is then empty.
    pugi::xml_node type;
    std::string kind;
    std::string causality;
    std::string variability;
    std::string initial;  // effective value, empty where none applies
    // Records that the attribute was present, and stays true even when a rejected value of initial
    // is replaced by the default.
    bool explicitInitial = false;
    bool hasStart = false;
    bool vrValid = false;
    std::uint32_t vr = 0;
    // Zero means none, which is unambiguous because indices start at 1; a rejected derivative
    // attribute also leaves zero.
    std::size_t derivative = 0;  // index of the variable this one is the derivative of
};

std::string attributeOr(const pugi::xml_node& node, const char* name, const char* fallback) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.value() : fallback;
}

std::string combination(const Variable& v) {
    return "causality=\"" + v.causality + "\", variability=\"" + v.variability + "\"";
}

// Settles the effective value of initial first and then judges the start value by it. A forbidden
// combination returns early, because no row of the table applies and further messages would rest
// on a guess; initial then keeps the text of the document.
void checkInitialAndStart(Variable& v, Problems& problems) {
    const InitialClass cls = classify(v.causality, v.variability);
    if (cls == InitialClass::illegal) {
        problems.push_back(v.label + "causality=\"" + v.causality + "\" with variability=\"" +
                           v.variability + "\" is not allowed");
        return;
    }
    if (v.variability == "continuous" && v.kind != "Real") {
        problems.push_back(v.label + "variability=\"continuous\" is only allowed for Real, not " +
                           v.kind);
    }
    // Indexed by the numeric value of InitialClass, so the entries must stay in the order of the
    // enumeration.
    const char* defaults[] = {"", "exact", "calculated", "calculated", "", ""};
    const std::string byDefault = defaults[static_cast<int>(cls)];
    if (v.explicitInitial) {
        bool allowed = false;
        switch (cls) {
            case InitialClass::a: allowed = v.initial == "exact"; break;
            case InitialClass::b:
                allowed = v.initial == "calculated" || v.initial == "approx";
                break;
            case InitialClass::c: allowed = true; break;
            // Classes d and e reach this label: inputs and the independent variable may not carry
            // the attribute at all.
            default: allowed = false; break;
        }
        if (!allowed) {
            problems.push_back(v.label + "initial=\"" + v.initial + "\" is not allowed with " +
                               combination(v));
            // Falling back to the default lets the start check below, and later the check of
            // InitialUnknowns, work with a value that fits the class.
            v.initial = byDefault;
        }
    } else {
        v.initial = byDefault;
    }
    const std::string why = v.explicitInitial ? "initial=\"" + v.initial + "\""
                                              : "initial is \"" + v.initial +
                                                    "\" (the default for " + combination(v) + ")";
    // Inputs and the independent variable come first because their effective initial is empty; in
    // the last branch an independent variable without start would wrongly be told to have one.
    if (v.causality == "input") {
        if (!v.hasStart) {
            problems.push_back(v.label + "start is required for causality=\"input\"");
        }
    } else if (v.causality == "independent") {
        if (v.hasStart) {
            problems.push_back(v.label + "start is not allowed for causality=\"independent\"");
        }
    } else if (v.initial == "calculated") {
        // A continuous output without initial is class c and defaults to calculated, so giving it
        // a start value is reported here. With exact or approx the next branch demands one
        // instead.
        if (v.hasStart) {
            problems.push_back(v.label + "start is not allowed: " + why);
        }
    } else if (!v.hasStart) {
        problems.push_back(v.label + "start is required: " + why);
    }
}

// Matches the unit by exact text against the names in UnitDefinitions. Without that element the
// search is empty, and a variable that states a unit is reported.
void checkUnit(const pugi::xml_node& root, const Variable& v, Problems& problems) {
    const pugi::xml_attribute unit = v.type.attribute("unit");
    if (!unit) {
        return;
    }
    for (const pugi::xml_node& candidate : root.child("UnitDefinitions").children("Unit")) {
        if (std::string(candidate.attribute("name").value()) == unit.value()) {
            return;
        }
    }
    problems.push_back(v.label + "unit=\"" + unit.value() + "\" is not defined in UnitDefinitions");
}

// Keeps an entry for every ScalarVariable, even a faulty one, so that variables[index - 1] holds
// for the indices that derivative and ModelStructure use. Dropping an entry would shift all that
// follow.
std::vector<Variable> readVariables(const pugi::xml_node& root, Problems& problems) {
    std::vector<Variable> variables;
    for (const pugi::xml_node& node : root.child("ModelVariables").children("ScalarVariable")) {
        Variable v;
        v.index = variables.size() + 1;
        v.name = node.attribute("name").value();
        v.label = variableLabel(v.name, v.index);
        v.type = typeElement(node);
        v.kind = v.type ? v.type.name() : "";
        v.causality = attributeOr(node, "causality", "local");
        // The default applies whatever the type, so an Integer without variability becomes
        // continuous and is reported by checkInitialAndStart.
        v.variability = attributeOr(node, "variability", "continuous");
        v.explicitInitial = static_cast<bool>(node.attribute("initial"));
        v.initial = attributeOr(node, "initial", "");
        v.hasStart = v.type && v.type.attribute("start");
        v.vrValid = parseUnsigned(node.attribute("valueReference").value(), v.vr);
        if (!v.vrValid) {
            problems.push_back(v.label + "valueReference=\"" +
                               node.attribute("valueReference").value() +
                               "\" is not a 32-bit unsigned number");
        }
        if (!v.type) {
            problems.push_back(v.label + "no type element");
        }
        variables.push_back(v);
    }
    return variables;
}

// Runs in two passes. The first checks each variable by itself and the uniqueness of references;
// the second resolves derivative, whose target may stand later in the list.
void checkVariables(const pugi::xml_node& root, std::vector<Variable>& variables,
                    Problems& problems) {
    std::map<std::pair<std::string, std::uint32_t>, std::size_t> references;
    // Index of the first independent variable, with zero for none yet. Later ones are compared
    // with that first one.
    std::size_t independent = 0;
    for (Variable& v : variables) {
        // readVariables has already reported the missing type element, and the checks below all
        // build on it.
        if (!v.type) {
            continue;
        }
        checkInitialAndStart(v, problems);
        checkStartRange(v.type, v.label, problems);
        checkDeclaredType(root, v.type, false, v.label, problems);
        checkUnit(root, v, problems);
        if (v.causality == "independent") {
            if (independent != 0) {
                problems.push_back(v.label + "a second independent variable (the first is index " +
                                   std::to_string(independent) + ")");
            } else {
                independent = v.index;
            }
            if (v.kind != "Real") {
                problems.push_back(v.label + "the independent variable must be a Real");
            }
        }
        if (v.vrValid) {
            // Our models map every variable to a slot of its own: a shared
            // reference is a fault, not an alias.
            const auto inserted = references.emplace(std::make_pair(v.kind, v.vr), v.index);
            if (!inserted.second) {
                const Variable& first = variables[inserted.first->second - 1];
                problems.push_back(v.label + "valueReference " + std::to_string(v.vr) + " of " +
                                   v.kind + " is already used by \"" + first.name + "\" (index " +
                                   std::to_string(first.index) + ")");
            }
        }
    }
    for (Variable& v : variables) {
        // For a variable without a type element the node is null and so is the attribute, which
        // makes the loop pass over it.
        const pugi::xml_attribute derivative = v.type.attribute("derivative");
        if (!derivative) {
            continue;
        }
        std::uint32_t target = 0;
        if (v.kind != "Real") {
            problems.push_back(v.label + "derivative is only allowed for Real");
            continue;
        }
        // The range is tested before variables[target - 1] is read below; zero would wrap around
        // and a number above the count would run past the end. A variable cannot be its own
        // derivative either.
        if (!parseUnsigned(derivative.value(), target) || target == 0 ||
            target > variables.size() || target == v.index) {
            problems.push_back(v.label + "derivative=\"" + derivative.value() +
                               "\" is not the index of another variable");
            continue;
        }
        const Variable& state = variables[target - 1];
        if (state.kind != "Real" || state.variability != "continuous") {
            problems.push_back(v.label + "derivative=\"" + derivative.value() + "\" names \"" +
                               state.name + "\", which is not a continuous Real");
            continue;
        }
        // Set after all tests have passed, so a nonzero value can be used as an index without
        // checking it again.
        v.derivative = target;
    }
}

// One entry of a ModelStructure list. An entry with a bad index keeps index 0, valid false and no
// dependencies, so valid must be tested before index - 1 is used as a position.
struct Unknown {
    std::size_t index = 0;
    bool valid = false;
    bool hasDependencies = false;
    std::vector<std::size_t> dependencies;
};

// Reads one list and checks what can be judged without knowing its meaning: index range, repeats,
// and the form of the dependencies. A missing list element is a null node and gives an empty
// result. The word in where opens each message, since the function serves three lists.
std::vector<Unknown> readUnknowns(const pugi::xml_node& list, const std::string& where,
                                  std::size_t count, Problems& problems) {
    std::vector<Unknown> unknowns;
    std::set<std::size_t> listed;
    for (const pugi::xml_node& node : list.children("Unknown")) {
        Unknown unknown;
        std::uint32_t index = 0;
        if (!parseUnsigned(node.attribute("index").value(), index) || index == 0 || index > count) {
            problems.push_back(where + ": index \"" + node.attribute("index").value() +
                               "\" is out of range");
            unknowns.push_back(unknown);
            continue;
        }
        unknown.index = index;
        unknown.valid = true;
        // A repeat is reported but stays in the result, so the callers see it a second time.
        if (!listed.insert(index).second) {
            problems.push_back(where + ": index " + std::to_string(index) + " is listed twice");
        }
        const pugi::xml_attribute dependencies = node.attribute("dependencies");
        const pugi::xml_attribute kinds = node.attribute("dependenciesKind");
        const std::string of = where + ": dependencies of index " + std::to_string(index);
        if (dependencies) {
            unknown.hasDependencies = true;
            if (!parseIndexList(dependencies.value(), unknown.dependencies)) {
                problems.push_back(of + " are not a list of indices");
                // parseIndexList leaves the numbers before the bad text in place; clearing them
                // avoids messages about half a list.
                unknown.dependencies.clear();
            }
            for (std::size_t i = 0; i < unknown.dependencies.size(); ++i) {
                const std::size_t d = unknown.dependencies[i];
                // An index out of range is reported but kept in the vector, which leaves its
                // length right for the comparison with dependenciesKind. checkKnowns passes over
                // it.
                if (d == 0 || d > count) {
                    problems.push_back(of + ": " + std::to_string(d) + " is out of range");
                } else if (i > 0 && d <= unknown.dependencies[i - 1]) {
                    // Equality counts too, so a repeated index is caught: in "2 5 5" the last
                    // entry is reported.
                    problems.push_back(of + " are not in increasing order");
                }
            }
        }
        if (kinds) {
            std::vector<std::string> words;
            std::string word;
            // The end of the text is handled like a blank before the loop stops, so the last word
            // is stored as well; runs of blanks produce no empty words.
            for (const char* c = kinds.value();; ++c) {
                if (*c == '\0' || *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
                    if (!word.empty()) words.push_back(word);
                    word.clear();
                    if (*c == '\0') break;
                } else {
                    word += *c;
                }
            }
            // Compares the number of words with the number of indices: dependencies="2 5" needs
            // two kinds. Kinds without a dependencies attribute are reported as well, even if they
            // are empty.
            if (!dependencies || words.size() != unknown.dependencies.size()) {
                problems.push_back(where + ": dependenciesKind of index " + std::to_string(index) +
                                   " does not match its dependencies");
            }
        }
        unknowns.push_back(unknown);
    }
    return unknowns;
}

// Reports dependencies on variables that are not known in the phase concerned. The vector known is
// indexed by variable index minus 1 and needs one element per variable. Entries with a bad index
// have no dependencies, so valid needs no test here.
void checkKnowns(const std::vector<Unknown>& unknowns, const std::vector<Variable>& variables,
                 const std::vector<bool>& known, const std::string& where,
                 const std::string& knownsText, Problems& problems) {
    for (const Unknown& unknown : unknowns) {
        for (std::size_t d : unknown.dependencies) {
            // readUnknowns has reported the out-of-range indices; the test has to come before
            // known[d - 1] is read.
            if (d == 0 || d > variables.size() || known[d - 1]) {
                continue;
            }
            problems.push_back(where + ": index " + std::to_string(unknown.index) +
                               " depends on index " + std::to_string(d) + " (\"" +
                               variables[d - 1].name + "\"), which is not " + knownsText);
        }
    }
}

// The order of the steps matters. The Derivatives list determines which variables are states, and
// that feeds the expected InitialUnknowns as well as the variables known in the run. The
// dependencies of all three lists are therefore checked at the end.
void checkModelStructure(const pugi::xml_node& root, std::vector<Variable>& variables,
                         Problems& problems) {
    const pugi::xml_node structure = root.child("ModelStructure");
    const std::size_t count = variables.size();

    const std::string outputsWhere = "ModelStructure/Outputs";
    const std::vector<Unknown> outputs =
        readUnknowns(structure.child("Outputs"), outputsWhere, count, problems);
    std::set<std::size_t> listedOutputs;
    for (const Unknown& unknown : outputs) {
        if (!unknown.valid) continue;
        listedOutputs.insert(unknown.index);
        const Variable& v = variables[unknown.index - 1];
        if (v.causality != "output") {
            problems.push_back(outputsWhere + ": index " + std::to_string(unknown.index) + " (\"" +
                               v.name + "\") is not an output");
        }
    }
    // The reverse direction: the loop above finds entries that are no outputs, this one finds
    // outputs that have no entry.
    for (const Variable& v : variables) {
        if (v.causality == "output" && listedOutputs.count(v.index) == 0) {
            problems.push_back(outputsWhere + " does not list output \"" + v.name + "\" (index " +
                               std::to_string(v.index) + ")");
        }
    }

    const std::string derivativesWhere = "ModelStructure/Derivatives";
    const std::vector<Unknown> derivatives =
        readUnknowns(structure.child("Derivatives"), derivativesWhere, count, problems);
    std::vector<bool> isState(count, false);
    std::vector<bool> isDerivative(count, false);
    const Variable* previousState = nullptr;
    for (const Unknown& unknown : derivatives) {
        if (!unknown.valid) continue;
        const Variable& v = variables[unknown.index - 1];
        // Also true for a variable whose derivative attribute was rejected by checkVariables;
        // without a state the rest of the loop has nothing to work on.
        if (v.derivative == 0) {
            problems.push_back(derivativesWhere + ": index " + std::to_string(unknown.index) +
                               " (\"" + v.name + "\") is not the derivative of a state");
            continue;
        }
        isDerivative[v.index - 1] = true;
        const Variable& state = variables[v.derivative - 1];
        if (isState[state.index - 1]) {
            problems.push_back(derivativesWhere + ": state \"" + state.name +
                               "\" has more than one derivative");
        }
        isState[state.index - 1] = true;
        // The list is the order of the state vector, which our value
        // references number.
        if (previousState != nullptr && state.vrValid && previousState->vrValid &&
            state.vr <= previousState->vr) {
            problems.push_back(derivativesWhere + ": index " + std::to_string(unknown.index) +
                               " is out of state order (state \"" + state.name +
                               "\" has a value reference below that of \"" + previousState->name +
                               "\")");
        }
        // Moves on even after a message, so each state is compared with its direct predecessor and
        // one misplaced entry does not mark all that follow.
        previousState = &state;
    }
    // Walks the variables instead of the list, so a state with two derivatives gets these messages
    // once.
    for (const Variable& state : variables) {
        if (!isState[state.index - 1]) continue;
        if (state.causality != "local" && state.causality != "output") {
            problems.push_back(state.label + "a state must have causality local or output, not \"" +
                               state.causality + "\"");
        }
        // Tests the attribute and not the effective value, because checkInitialAndStart has filled
        // in a default that would hide its absence.
        if (!state.explicitInitial) {
            problems.push_back(state.label + "the state has no initial attribute");
        }
    }

    // The standard's list: outputs and states (with their derivatives)
    // computed during initialization, and every calculated parameter.
    std::vector<bool> expected(count, false);
    for (const Variable& v : variables) {
        // Uses the effective initial: a continuous output that states none is calculated and
        // therefore expected, while a state with initial="exact" is not expected on account of
        // being a state.
        const bool computed = v.initial == "approx" || v.initial == "calculated";
        if ((v.causality == "output" && computed) || v.causality == "calculatedParameter" ||
            ((isState[v.index - 1] || isDerivative[v.index - 1]) && computed)) {
            expected[v.index - 1] = true;
        }
    }
    const std::string initialWhere = "ModelStructure/InitialUnknowns";
    const pugi::xml_node initialList = structure.child("InitialUnknowns");
    const std::vector<Unknown> initialUnknowns =
        readUnknowns(initialList, initialWhere, count, problems);
    std::vector<bool> listedInitial(count, false);
    std::size_t previous = 0;
    for (const Unknown& unknown : initialUnknowns) {
        if (!unknown.valid) continue;
        // An equal index passes here because readUnknowns has already reported it as listed twice.
        if (unknown.index < previous) {
            problems.push_back(initialWhere + ": index " + std::to_string(unknown.index) +
                               " follows index " + std::to_string(previous) +
                               " (the list must be in increasing index order)");
        }
        previous = unknown.index;
        listedInitial[unknown.index - 1] = true;
        if (!expected[unknown.index - 1]) {
            problems.push_back(initialWhere + ": index " + std::to_string(unknown.index) + " (\"" +
                               variables[unknown.index - 1].name +
                               "\") does not belong in the list");
        }
    }
    // The reverse direction again, for variables that should be in the list and are missing.
    for (const Variable& v : variables) {
        if (expected[v.index - 1] && !listedInitial[v.index - 1]) {
            problems.push_back(initialWhere + " does not list \"" + v.name + "\" (index " +
                               std::to_string(v.index) + ")");
        }
    }

    std::vector<bool> knownInRun(count, false);
    std::vector<bool> knownInInitialization(count, false);
    for (const Variable& v : variables) {
        const bool inputOrTime = v.causality == "input" || v.causality == "independent";
        // While the model runs, the states are given. During initialization being a state is not
        // enough: one with initial="approx" is still to be computed, so it is unknown there and
        // another entry may not depend on it.
        knownInRun[v.index - 1] = inputOrTime || isState[v.index - 1];
        knownInInitialization[v.index - 1] = inputOrTime || v.initial == "exact";
    }
    const std::string runKnowns = "an input, a state or the independent variable";
    checkKnowns(outputs, variables, knownInRun, outputsWhere, runKnowns, problems);
    checkKnowns(derivatives, variables, knownInRun, derivativesWhere, runKnowns, problems);
    checkKnowns(initialUnknowns, variables, knownInInitialization, initialWhere,
                "an input, a variable with initial=\"exact\" or the independent variable",
                problems);
}

}  // namespace

// Runs the checks in an order the data needs: readVariables builds the table, checkVariables
// completes initial and derivative in it, and checkModelStructure relies on both. Problems do not
// stop the sequence, so one run reports faults from all stages.
void checkFmi2Description(const pugi::xml_node& root, Problems& problems) {
    if (root.attribute("numberOfContinuousStates")) {
        problems.push_back(
            "numberOfContinuousStates is not an attribute of FMI 2.0 "
            "(the states are the entries of ModelStructure/Derivatives)");
    }
    // Either element is enough, and a description may declare both.
    if (!root.child("ModelExchange") && !root.child("CoSimulation")) {
        problems.push_back("neither ModelExchange nor CoSimulation is declared");
    }
    checkDefaultExperiment(root, problems);
    checkNames(root, false, problems);
    std::vector<Variable> variables = readVariables(root, problems);
    checkVariables(root, variables, problems);
    checkModelStructure(root, variables, problems);
}

}  // namespace conformance
