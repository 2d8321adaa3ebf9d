/*
 * Passes XML texts held in string literals to fmuhost::parseModelDescription and checks either the
 * ModelDescription it fills or its refusal with a message. One long text covers the reading of an
 * FMI 2.0 description field by field; shorter ones cover FMI 1.0, the counts of states and event
 * indicators, and broken input. Each parse starts with a new ModelDescription and a new error
 * string, so no case can pass on what an earlier one left behind. The parser takes the text
 * itself, so these tests need no FMU and no file on disk.
 */
#include <gtest/gtest.h>

#include "model_description.h"

using fmuhost::ModelDescription;
using fmuhost::VariableType;

namespace {

// The raw string needs the delimiter xml because the name der(x) is followed by a quote, which
// would end a plain R"( literal. The text starts right after the opening parenthesis, since an XML
// declaration must be the first thing in a document.
const char* const wallXml = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<fmiModelDescription fmiVersion="2.0" modelName="Wall" guid="{00000000-1111-2222-3333-444444444444}"
    numberOfEventIndicators="2">
  <ModelExchange modelIdentifier="WallMe"/>
  <CoSimulation modelIdentifier="WallCs"/>
  <DefaultExperiment startTime="0.5" stopTime="10" tolerance="1e-5"/>
  <ModelVariables>
    <ScalarVariable name="p" valueReference="16777216" causality="parameter" variability="fixed">
      <Real start="1.0"/>
    </ScalarVariable>
    <ScalarVariable name="T1" valueReference="83886080" causality="input">
      <Real/>
    </ScalarVariable>
    <ScalarVariable name="der(x)" valueReference="3" causality="local">
      <Real derivative="4"/>
    </ScalarVariable>
    <ScalarVariable name="n" valueReference="4294967295" causality="output">
      <Integer start="-3"/>
    </ScalarVariable>
    <ScalarVariable name="on" valueReference="7" causality="output">
      <Boolean start="true"/>
    </ScalarVariable>
    <ScalarVariable name="mode" valueReference="8"><Enumeration declaredType="M" start="2"/></ScalarVariable>
    <ScalarVariable name="s" valueReference="9"><String start="a &amp; b"/></ScalarVariable>
  </ModelVariables>
  <ModelStructure>
    <Derivatives><Unknown index="3"/></Derivatives>
  </ModelStructure>
</fmiModelDescription>
)xml";

// The two model identifiers differ, so a parser that mixed up model exchange and co-simulation
// would show here.
TEST(HostModelDescription, ReadsTheSecondForm) {
    ModelDescription md;
    std::string error;
    ASSERT_TRUE(fmuhost::parseModelDescription(wallXml, md, error)) << error;
    EXPECT_EQ(md.fmiVersion, "2.0");
    EXPECT_FALSE(md.isFmi1());
    EXPECT_EQ(md.modelName, "Wall");
    EXPECT_EQ(md.guid, "{00000000-1111-2222-3333-444444444444}");
    EXPECT_EQ(md.modelExchangeIdentifier, "WallMe");
    EXPECT_EQ(md.coSimulationIdentifier, "WallCs");
    EXPECT_EQ(md.numberOfEventIndicators, 2u);
    EXPECT_EQ(md.numberOfContinuousStates, 1u);  // counted from ModelStructure
    EXPECT_TRUE(md.hasStartTime);
    EXPECT_EQ(md.startTime, 0.5);
    EXPECT_EQ(md.stopTime, 10.0);
    EXPECT_EQ(md.tolerance, 1e-5);
    // One for each ScalarVariable, whatever its type and whether or not it has a start value.
    ASSERT_EQ(md.variables.size(), 7u);
    const fmuhost::Variable* p = md.find("p");
    // ASSERT rather than EXPECT, as p is dereferenced in the next lines.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->valueReference, 16777216u);
    EXPECT_EQ(p->causality, "parameter");
    EXPECT_EQ(p->variability, "fixed");
    EXPECT_TRUE(p->hasStart);
    // The start value stays text as written: 1.0 does not become 1.
    EXPECT_EQ(p->start, "1.0");
    EXPECT_FALSE(md.find("T1")->hasStart);
    EXPECT_EQ(md.find("n")->type, VariableType::Integer);
    // The largest value of 32 unsigned bits; RefusesBrokenDescriptions has the next one,
    // 4294967296, turned down.
    EXPECT_EQ(md.find("n")->valueReference, 4294967295u);
    EXPECT_EQ(md.find("on")->type, VariableType::Boolean);
    // An Enumeration is read as an Integer.
    EXPECT_EQ(md.find("mode")->type, VariableType::Integer);
    EXPECT_EQ(md.find("s")->type, VariableType::String);
    // The entity in the attribute arrives decoded.
    EXPECT_EQ(md.find("s")->start, "a & b");
    EXPECT_EQ(md.find("nothing"), nullptr);
}

// In FMI 1.0 the identifier is an attribute of the root element. With CoSimulation_StandAlone
// under Implementation it must land in coSimulationIdentifier, and model exchange must not be
// reported.
TEST(HostModelDescription, ReadsTheFirstVersionWithItsPrefix) {
    const char* xml = R"(<fmiModelDescription fmiVersion="1.0" modelName="Gen"
        modelIdentifier="Pelmarest" guid="{x}" numberOfContinuousStates="5"
        numberOfEventIndicators="0">
      <ModelVariables>
        <ScalarVariable name="v" valueReference="1" causality="output" variability="continuous">
          <Real/>
        </ScalarVariable>
      </ModelVariables>
      <Implementation><CoSimulation_StandAlone><Capabilities/></CoSimulation_StandAlone></Implementation>
    </fmiModelDescription>)";
    ModelDescription md;
    std::string error;
    ASSERT_TRUE(fmuhost::parseModelDescription(xml, md, error)) << error;
    EXPECT_TRUE(md.isFmi1());
    EXPECT_EQ(md.coSimulationIdentifier, "Pelmarest");
    EXPECT_FALSE(md.hasModelExchange());
    // Here the attribute does count, unlike in FMI 2.0.
    EXPECT_EQ(md.numberOfContinuousStates, 5u);
}

TEST(HostModelDescription, SecondVersionCountsStatesFromTheDerivativesOnly) {
    struct Case {
        const char* attributes;
        const char* structure;
        std::size_t states;
        std::size_t indicators;
    };
    // An Unknown under Outputs is no state. In the third case the attribute says 5 but Derivatives
    // lists two entries, so 2 is expected, while the 4 indicators do come from their attribute. In
    // the last case the attribute alone gives 0.
    const Case cases[] = {
        {"", "", 0, 0},
        {"", "<ModelStructure><Outputs><Unknown index=\"1\"/></Outputs></ModelStructure>", 0, 0},
        // The attribute that older descriptions carry is not a count of this version.
        {R"( numberOfContinuousStates="5" numberOfEventIndicators="4")",
         "<ModelStructure><Derivatives><Unknown index=\"2\"/><Unknown index=\"3\"/>"
         "</Derivatives></ModelStructure>",
         2, 4},
        {R"( numberOfContinuousStates="1")", "", 0, 0},
    };
    for (const Case& c : cases) {
        // The attributes follow the guid directly, so those in the table begin with a space. The
        // ModelExchange element is needed because a description with neither kind of interface is
        // refused.
        const std::string xml = std::string(R"(<fmiModelDescription fmiVersion="2.0" guid="g")") +
                                c.attributes + "><ModelExchange modelIdentifier=\"a\"/>" +
                                c.structure + "</fmiModelDescription>";
        ModelDescription md;
        std::string error;
        ASSERT_TRUE(fmuhost::parseModelDescription(xml, md, error)) << xml << ": " << error;
        EXPECT_EQ(md.numberOfContinuousStates, c.states) << xml;
        EXPECT_EQ(md.numberOfEventIndicators, c.indicators) << xml;
    }
}

TEST(HostModelDescription, RefusesBrokenDescriptions) {
    // Apart from the first two, each text is a small description with one thing wrong: version,
    // guid, interface, identifier, a number that is negative, too large or not a number, or a
    // variable lacking its type or name or repeating a name.
    const char* cases[] = {
        "<fmiModelDescription",
        "<other/>",
        R"(<fmiModelDescription fmiVersion="3.0" guid="g"><CoSimulation modelIdentifier="a"/></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0"><CoSimulation modelIdentifier="a"/></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"/>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="../evil"/></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g" numberOfEventIndicators="-1"><CoSimulation modelIdentifier="a"/></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g" numberOfEventIndicators="1x"><CoSimulation modelIdentifier="a"/></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="a"/><DefaultExperiment stopTime="soon"/></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="a"/><ModelVariables><ScalarVariable name="v" valueReference="-1"><Real/></ScalarVariable></ModelVariables></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="a"/><ModelVariables><ScalarVariable name="v" valueReference="4294967296"><Real/></ScalarVariable></ModelVariables></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="a"/><ModelVariables><ScalarVariable name="v" valueReference="1"/></ModelVariables></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="a"/><ModelVariables><ScalarVariable valueReference="1"><Real/></ScalarVariable></ModelVariables></fmiModelDescription>)",
        R"(<fmiModelDescription fmiVersion="2.0" guid="g"><CoSimulation modelIdentifier="a"/><ModelVariables><ScalarVariable name="v" valueReference="1"><Real/></ScalarVariable><ScalarVariable name="v" valueReference="2"><Real/></ScalarVariable></ModelVariables></fmiModelDescription>)",
    };
    for (const char* xml : cases) {
        ModelDescription md;
        std::string error;
        EXPECT_FALSE(fmuhost::parseModelDescription(xml, md, error)) << xml;
        // A refusal must also say why; error is new in each round, so an earlier message cannot
        // satisfy this.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
