// The rules beyond the schema on small descriptions: a conforming one of
// each version, then one fault at a time with the exact message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_rules.h"
#include "variable_names.h"

using conformance::checkModelDescription;

namespace {

// One state x with derivative der(x), input u, parameter p, calculated
// parameter g, output y.
std::string fmi2Description(const std::string& root = "", const std::string& variables = "",
                            const std::string& structure = "") {
    // Index and derivative attributes count positions in this list from 1, not value references.
    // Here the two happen to be equal, so derivative="3" on der(x) points at x, the third entry.
    // Inserting or moving a variable shifts every later position, and the default structure and
    // the cases that reuse this list must follow. The state x carries initial="exact" because a
    // start value would clash with its default initial.
    const std::string defaultVariables = R"xml(
    <ScalarVariable name="p" valueReference="1" causality="parameter" variability="fixed"><Real start="2"/></ScalarVariable>
    <ScalarVariable name="u" valueReference="2" causality="input"><Real start="0"/></ScalarVariable>
    <ScalarVariable name="x" valueReference="3" initial="exact"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="der(x)" valueReference="4"><Real derivative="3"/></ScalarVariable>
    <ScalarVariable name="y" valueReference="5" causality="output"><Real/></ScalarVariable>
    <ScalarVariable name="g" valueReference="6" causality="calculatedParameter" variability="fixed"><Real/></ScalarVariable>)xml";
    // Refers to the default variables by position: 5 is y, 4 is der(x), 6 is g. InitialUnknowns
    // holds the output, the state derivative and the calculated parameter in increasing order; x
    // stays out because its initial is exact. Initial dependencies may name p, since its default
    // initial is exact too, while under Outputs the same index 1 would be reported.
    const std::string defaultStructure = R"xml(
    <Outputs><Unknown index="5" dependencies="3"/></Outputs>
    <Derivatives><Unknown index="4" dependencies="2 3"/></Derivatives>
    <InitialUnknowns><Unknown index="4" dependencies="1 2 3"/><Unknown index="5" dependencies="3"/><Unknown index="6" dependencies="1"/></InitialUnknowns>)xml";
    // An empty argument selects the default, so a test cannot ask for an empty list with "".
    // Replaced variables need a matching structure as well, because the default one points at
    // positions 4 to 6; cases with nothing to list pass an empty InitialUnknowns element instead.
    // The root text lands inside the start tag and must be attributes, not elements.
    return "<fmiModelDescription fmiVersion=\"2.0\" modelName=\"M\" guid=\"{1}\" "
           "variableNamingConvention=\"structured\" " +
           root +
           ">\n"
           "  <ModelExchange modelIdentifier=\"M\"/>\n"
           "  <ModelVariables>" +
           (variables.empty() ? defaultVariables : variables) +
           "\n  </ModelVariables>\n  <ModelStructure>" +
           (structure.empty() ? defaultStructure : structure) +
           "\n  </ModelStructure>\n</fmiModelDescription>\n";
}

// Version 1.0 has no ModelStructure: dependencies sit inside each output as names rather than
// indexes, so the variables are the only part a test varies.
std::string fmi1Description(const std::string& variables) {
    // The state count written here is an ordinary attribute in 1.0, whereas the first fault of the
    // 2.0 table is exactly this attribute on a 2.0 root.
    return "<fmiModelDescription fmiVersion=\"1.0\" modelName=\"M\" modelIdentifier=\"M\" "
           "guid=\"{1}\" numberOfContinuousStates=\"1\" numberOfEventIndicators=\"0\" "
           "variableNamingConvention=\"structured\">\n  <ModelVariables>" +
           variables + "\n  </ModelVariables>\n</fmiModelDescription>\n";
}

using Messages = std::vector<std::string>;

TEST(ConformanceRules, ConformingDescriptionsPass) {
    // An empty message list means that the description conforms. The other cases lean on this
    // result: if the defaults drew a message, every case that reuses them would show it too.
    EXPECT_EQ(checkModelDescription(fmi2Description(), "2.0"), Messages{});
    // Covers things that are accepted only in the right setting. minus_y shares value reference 2
    // with y, which passes because it is declared an alias. The dependency on u passes because y
    // is an output and u an input. The nested der(der(a[1,2])) is a legal structured name in 1.0.
    EXPECT_EQ(checkModelDescription(fmi1Description(R"xml(
    <ScalarVariable name="u" valueReference="1" causality="input"><Real start="0"/></ScalarVariable>
    <ScalarVariable name="y" valueReference="2" causality="output"><Real/>
      <DirectDependency><Name>u</Name></DirectDependency></ScalarVariable>
    <ScalarVariable name="minus_y" valueReference="2" alias="negatedAlias"><Real/></ScalarVariable>
    <ScalarVariable name="der(der(a[1,2]))" valueReference="3"><Real/></ScalarVariable>)xml"),
                                    "1.0"),
              Messages{});
}

// The expected messages are compared as a whole vector, so a missing, extra, reworded or reordered
// message fails the case.
struct Case {
    // Appears only in the failure output, to tell which entry of the table broke.
    const char* what;
    std::string xml;
    Messages expected;
};

// One mistake can break several rules, so some cases expect follow-up messages besides the main
// one, and some combine several mistakes to fix the order of the messages.
TEST(ConformanceRules, Fmi2FaultsAreNamed) {
    // Without an initial attribute, x falls back to "calculated", as a local continuous variable
    // does. That makes its start illegal, and it also makes x an initial unknown that has to be
    // listed. The derivative attribute is 1 because x is the first variable in this list.
    const std::string state = R"xml(
    <ScalarVariable name="x" valueReference="3"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="der(x)" valueReference="4"><Real derivative="1"/></ScalarVariable>)xml";
    // Lists only der(x), at position 2. The absence of index 1 from InitialUnknowns produces the
    // third message of the state case.
    const std::string derivativesOnly = R"xml(
    <Derivatives><Unknown index="2"/></Derivatives>
    <InitialUnknowns><Unknown index="2"/></InitialUnknowns>)xml";
    // Some results are easy to misread. For the InitialUnknowns order 6, 5, 2, 9, the range
    // message for 9 comes first; then each entry is compared with the one just before it, giving 5
    // after 6 and 2 after 5. That case has no Derivatives element, so x does not count as a state
    // and der(x) is not reported as missing. An illegal initial, as on "b", hides the question of
    // whether its start is allowed. States are ordered by value reference: 10 for "b" is below 20
    // for "a", so index 4 is out of order.
    const Case cases[] = {
        {"state count attribute",
         fmi2Description("numberOfContinuousStates=\"1\""),
         {"numberOfContinuousStates is not an attribute of FMI 2.0 (the states are the entries "
          "of ModelStructure/Derivatives)"}},
        {"state with start and the default initial",
         fmi2Description("", state, derivativesOnly),
         {"variable \"x\" (index 1): start is not allowed: initial is \"calculated\" (the default "
          "for causality=\"local\", variability=\"continuous\")",
          "variable \"x\" (index 1): the state has no initial attribute",
          "ModelStructure/InitialUnknowns does not list \"x\" (index 1)"}},
        {"blank in an index",
         fmi2Description(
             "",
             R"xml(<ScalarVariable name="a.b[1, 1]" valueReference="1"><Real/></ScalarVariable>)xml",
             R"xml(<InitialUnknowns/>)xml"),
         {"variable \"a.b[1, 1]\" (index 1): name does not fit variableNamingConvention=\"structured\""}},
        {"der inside a name",
         fmi2Description(
             "",
             R"xml(<ScalarVariable name="a.der(b)" valueReference="1"><Real/></ScalarVariable>)xml",
             R"xml(<InitialUnknowns/>)xml"),
         {"variable \"a.der(b)\" (index 1): name does not fit variableNamingConvention=\"structured\""}},
        {"duplicate name and reference",
         fmi2Description("", R"xml(
    <ScalarVariable name="a" valueReference="1"><Real/></ScalarVariable>
    <ScalarVariable name="a" valueReference="1"><Real/></ScalarVariable>)xml",
                         R"xml(<InitialUnknowns/>)xml"),
         {"variable \"a\" (index 2): name already used by index 1",
          "variable \"a\" (index 2): valueReference 1 of Real is already used by \"a\" (index 1)"}},
        {"illegal combination and initial",
         fmi2Description("", R"xml(
    <ScalarVariable name="a" valueReference="1" causality="parameter"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="b" valueReference="2" causality="parameter" variability="tunable" initial="calculated"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="c" valueReference="3" causality="input" initial="exact"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="n" valueReference="4"><Integer/></ScalarVariable>)xml",
                         R"xml(<InitialUnknowns/>)xml"),
         {"variable \"a\" (index 1): causality=\"parameter\" with variability=\"continuous\" is not allowed",
          "variable \"b\" (index 2): initial=\"calculated\" is not allowed with causality=\"parameter\", "
          "variability=\"tunable\"",
          "variable \"c\" (index 3): initial=\"exact\" is not allowed with causality=\"input\", "
          "variability=\"continuous\"",
          "variable \"n\" (index 4): variability=\"continuous\" is only allowed for Real, not Integer"}},
        {"missing starts",
         fmi2Description("", R"xml(
    <ScalarVariable name="p" valueReference="1" causality="parameter" variability="fixed"><Real/></ScalarVariable>
    <ScalarVariable name="u" valueReference="2" causality="input"><Real/></ScalarVariable>
    <ScalarVariable name="v" valueReference="3" initial="approx"><Real/></ScalarVariable>)xml",
                         R"xml(<InitialUnknowns/>)xml"),
         {"variable \"p\" (index 1): start is required: initial is \"exact\" (the default for "
          "causality=\"parameter\", variability=\"fixed\")",
          "variable \"u\" (index 2): start is required for causality=\"input\"",
          "variable \"v\" (index 3): start is required: initial=\"approx\""}},
        {"derivative pointing nowhere and at a discrete variable",
         fmi2Description(
             "", R"xml(
    <ScalarVariable name="d" valueReference="1" variability="discrete"><Real/></ScalarVariable>
    <ScalarVariable name="e" valueReference="2"><Real derivative="9"/></ScalarVariable>
    <ScalarVariable name="f" valueReference="3"><Real derivative="1"/></ScalarVariable>)xml",
             R"xml(<Derivatives><Unknown index="2"/></Derivatives><InitialUnknowns/>)xml"),
         {"variable \"e\" (index 2): derivative=\"9\" is not the index of another variable",
          "variable \"f\" (index 3): derivative=\"1\" names \"d\", which is not a continuous Real",
          "ModelStructure/Derivatives: index 2 (\"e\") is not the derivative of a state"}},
        {"incomplete structure",
         fmi2Description("", "", R"xml(
    <Outputs/>
    <InitialUnknowns><Unknown index="6"/><Unknown index="5"/><Unknown index="2"/><Unknown index="9"/></InitialUnknowns>)xml"),
         {"ModelStructure/Outputs does not list output \"y\" (index 5)",
          "ModelStructure/InitialUnknowns: index \"9\" is out of range",
          "ModelStructure/InitialUnknowns: index 5 follows index 6 (the list must be in increasing "
          "index order)",
          "ModelStructure/InitialUnknowns: index 2 follows index 5 (the list must be in increasing "
          "index order)",
          "ModelStructure/InitialUnknowns: index 2 (\"u\") does not belong in the list"}},
        {"dependencies on unknowns",
         fmi2Description("", "", R"xml(
    <Outputs><Unknown index="5" dependencies="1 6" dependenciesKind="dependent"/></Outputs>
    <Derivatives><Unknown index="4" dependencies="3 2"/></Derivatives>
    <InitialUnknowns><Unknown index="4" dependencies="5"/><Unknown index="5"/><Unknown index="6"/></InitialUnknowns>)xml"),
         {"ModelStructure/Outputs: dependenciesKind of index 5 does not match its dependencies",
          "ModelStructure/Derivatives: dependencies of index 4 are not in increasing order",
          "ModelStructure/Outputs: index 5 depends on index 1 (\"p\"), which is not an input, a "
          "state or the independent variable",
          "ModelStructure/Outputs: index 5 depends on index 6 (\"g\"), which is not an input, a "
          "state or the independent variable",
          "ModelStructure/InitialUnknowns: index 4 depends on index 5 (\"y\"), which is not an "
          "input, a variable with initial=\"exact\" or the independent variable"}},
        {"states out of order",
         fmi2Description("", R"xml(
    <ScalarVariable name="a" valueReference="20" initial="exact"><Real start="0"/></ScalarVariable>
    <ScalarVariable name="b" valueReference="10" initial="exact"><Real start="0"/></ScalarVariable>
    <ScalarVariable name="der(a)" valueReference="30"><Real derivative="1"/></ScalarVariable>
    <ScalarVariable name="der(b)" valueReference="31"><Real derivative="2"/></ScalarVariable>)xml",
                         R"xml(<Derivatives><Unknown index="3"/><Unknown index="4"/></Derivatives>
    <InitialUnknowns><Unknown index="3"/><Unknown index="4"/></InitialUnknowns>)xml"),
         {"ModelStructure/Derivatives: index 4 is out of state order (state \"b\" has a value "
          "reference below that of \"a\")"}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    for (const Case& c : cases) {
        EXPECT_EQ(checkModelDescription(c.xml, "2.0"), c.expected) << c.what << "\n" << c.xml;
    }
}

// The 1.0 rules differ mainly in aliases, start values and dependencies given by name.
TEST(ConformanceRules, Fmi1FaultsAreNamed) {
    // Value references are counted per base type, so the Integer "c" does not clash with the Real
    // "a" on reference 1; its message comes from the default variability. "w" draws two messages,
    // one for not being an output and one because "k" is not an input. The wrong version yields a
    // single message although the document has 2.0 structure throughout, so a version mismatch
    // ends the check.
    const Case cases[] = {
        {"shared reference without alias",
         fmi1Description(R"xml(
    <ScalarVariable name="a" valueReference="1"><Real/></ScalarVariable>
    <ScalarVariable name="b" valueReference="1"><Real/></ScalarVariable>
    <ScalarVariable name="c" valueReference="1"><Integer/></ScalarVariable>)xml"),
         {"variable \"b\" (index 2): valueReference 1 of Real is already used by \"a\" (index 1) "
          "and neither is declared an alias",
          "variable \"c\" (index 3): variability=\"continuous\" is only allowed for Real, not Integer"}},
        {"starts and dependencies",
         fmi1Description(R"xml(
    <ScalarVariable name="k" valueReference="1" variability="constant"><Real fixed="true"/></ScalarVariable>
    <ScalarVariable name="w" valueReference="2"><Real/><DirectDependency><Name>k</Name></DirectDependency></ScalarVariable>
    <ScalarVariable name="y" valueReference="3" causality="output"><Real/><DirectDependency><Name>q</Name></DirectDependency></ScalarVariable>)xml"),
         {"variable \"k\" (index 1): start is required for variability=\"constant\"",
          "variable \"k\" (index 1): fixed is only allowed with a start value",
          "variable \"w\" (index 2): DirectDependency is only allowed for causality=\"output\"",
          "variable \"w\" (index 2): DirectDependency names \"k\", which is not an input",
          "variable \"y\" (index 3): DirectDependency names \"q\", which is not a variable"}},
        {"wrong version", fmi2Description(), {"fmiVersion is \"2.0\", expected \"1.0\""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkModelDescription(c.xml, "1.0"), c.expected) << c.what << "\n" << c.xml;
    }
}

// The second argument decides whether der may be nested; both loops pass false.
TEST(ConformanceRules, StructuredNameGrammar) {
    // Quoted parts may hold blanks, signs and an escaped quote: the C++ literal with the doubled
    // backslash is the name 'a\'b'. In der(a,2) the number after the comma belongs to the der
    // form.
    const char* good[] = {
        "a",        "_a1.b2",   "a[1]",    "a.b[1,2].c", "der(a.b[3])",
        "der(a,2)", "'#1 x'.y", "'a\\'b'", "Xn.Xd",      "der(zEK.multiplicateur1.Y1)"};
    // Near misses of the accepted forms: a blank after the comma in an index, an empty or
    // non-numeric index, empty parts around a dot, der below another name, and unclosed or empty
    // quotes. der(der(a)) is here only because nesting is switched off.
    const char* bad[] = {"",      "1a",          "a[1, 1]",  "a[]", "a[x]", "a.", ".a",  "a..b",
                         "der(a", "der(der(a))", "a.der(b)", "a b", "''",   "'a", "a-b", "der(a,)"};
    for (const char* name : good) {
        EXPECT_TRUE(conformance::isStructuredName(name, false)) << name;
    }
    for (const char* name : bad) {
        EXPECT_FALSE(conformance::isStructuredName(name, false)) << name;
    }
    // The same name that is refused above passes once nesting is allowed.
    EXPECT_TRUE(conformance::isStructuredName("der(der(a))", true));
    // The flat convention accepts the blank that makes a[1, 1] fail as a structured name.
    EXPECT_TRUE(conformance::isFlatName("Cs.R[1, 1]"));
    // A tab is refused even though a blank is not, and the empty name is refused under both
    // conventions.
    EXPECT_FALSE(conformance::isFlatName("a\tb"));
    EXPECT_FALSE(conformance::isFlatName(""));
}

}  // namespace
