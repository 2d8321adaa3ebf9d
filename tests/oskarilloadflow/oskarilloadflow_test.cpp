// The Oskaril model's initialized state, read through the first
// release-candidate interface, against the independent load flow of the
// same grid data: every bus voltage, the named outputs of the model
// description (bus voltages and angles, load and machine powers), the
// slack source's power and the losses.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "fmi2Functions.h"
#include "fmihost_fixture.h"
#include "oskarilgrid.h"

using namespace loadflow;

namespace {

const char oskarilGUID[] = "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}";
const double pi = 3.141592653589793;
const double degree = 180.0 / pi;

// Bus voltages of the network solution: the model's first w slot of each
// bus's six phase-voltage components; VIRP_S3 is the junction's.
const std::pair<const char*, int> busSlots[24] = {
    {"VOKUS3", 1495},  {"FIMRAS3", 1507},  {"GORPAS3", 1519},  {"MURVES3", 1531}, {"N_KELS3", 1543},
    {"ZAVUNS3", 1555}, {"T_GILS3", 1567},  {"BEVROS3", 1579},  {"KUVRAS3", 1591}, {"WOPMAS3", 1603},
    {"KFN__S3", 1615}, {"MIRTOKS3", 1627}, {"DOLVEKS3", 1639}, {"PELDUS3", 1651}, {"M_OKUS3", 1663},
    {"DWEKAS3", 1675}, {"HESPOS3", 1687},  {"VELTUS3", 1699},  {"GURTES3", 1711}, {"NOLKAS3", 1723},
    {"K_NAVU", 1735},  {"R_VEMS3", 1747},  {"TIRKOS3", 1759},  {"VIRP_S3", 358}};

fmiValueReference auxiliary(int slot) { return 0x06000000u | (fmiValueReference)slot; }

// Name to value reference of the description's outputs.
std::map<std::string, fmiValueReference> describedOutputs() {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(OSKARIL_DESCRIPTION));
    std::map<std::string, fmiValueReference> outputs;
    for (pugi::xml_node v : doc.child("fmiModelDescription").child("ModelVariables").children())
        if (std::string(v.attribute("causality").value()) == "output")
            outputs[v.attribute("name").value()] = v.attribute("valueReference").as_uint();
    return outputs;
}

// Relative agreement with a floor: powers near zero are compared on the
// scale of the grid's own flows.
void expectClose(double actual, double expected, double relative, double floor,
                 const std::string& what) {
    EXPECT_LE(fabs(actual - expected), relative * fmax(fabs(expected), floor))
        << what << ": " << actual << " against " << expected;
}

void expectAngle(double actualDegrees, double expectedDegrees, const std::string& what) {
    double d = fmod(actualDegrees - expectedDegrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    EXPECT_LE(fabs(d), 1e-6) << what << ": " << actualDegrees << " against " << expectedDegrees;
}

struct OskarilInitialized : ::testing::Test {
    fmiComponent c = nullptr;
    double dp[561] = {};
    OskarilGrid grid;
    Solution flow;

    void SetUp() override {
        resetTestHost();
        c = fmiInstantiateSlave("grid", oskarilGUID, "", &testHost()->functions, fmiFalse,
                                fmiFalse);
        ASSERT_NE(c, nullptr);
        // The grid data: the parameters as the model holds them.
        std::vector<fmiValueReference> refs(561);
        for (int k = 0; k < 561; ++k) refs[k] = 0x01000000u | (fmiValueReference)k;
        ASSERT_EQ(fmiGetReal(c, refs.data(), refs.size(), dp), fmiOK);
        ASSERT_EQ(fmiSetupExperiment(c, fmiFalse, 0, 0, fmiFalse, 0), fmiOK);
        ASSERT_EQ(fmiEnterInitializationMode(c), fmiOK) << ::testing::PrintToString(loggedTexts());
        ASSERT_EQ(fmiExitSlaveInitializationMode(c), fmiOK)
            << ::testing::PrintToString(loggedTexts());
        grid = buildOskarilGrid(dp);
        flow = solve(grid.network, Options{30, 1e-3, 0.0});
        ASSERT_TRUE(flow.converged);
    }
    void TearDown() override {
        if (c != nullptr) {
            fmiTerminate(c);
            fmiFreeInstance(c);
        }
    }

    double get(fmiValueReference vr) {
        double v = nan("");
        EXPECT_EQ(fmiGetReal(c, &vr, 1, &v), fmiOK);
        return v;
    }
    Complex phase(int slot, int k) {
        return Complex(get(auxiliary(slot + 2 * k)), get(auxiliary(slot + 2 * k + 1)));
    }
    Complex voltageAt(const char* bus) { return flow.voltage[grid.network.find(bus)]; }
};

}  // namespace

// Phase 1 of every bus and junction as the load flow's positive-sequence
// voltage, phases 2 and 3 the same turned by -120 and +120 degrees.
TEST_F(OskarilInitialized, EveryBusVoltageAgreesWithTheLoadFlow) {
    for (const auto& [bus, slot] : busSlots) {
        const Complex expected = voltageAt(bus);
        for (int k = 0; k < 3; ++k) {
            const Complex v = phase(slot, k);
            const std::string what = std::string(bus) + " phase " + std::to_string(k + 1);
            expectClose(std::abs(v), std::abs(expected), 1e-7, 0.0, what + " magnitude");
            expectAngle(std::arg(v) * degree, std::arg(expected) * degree - 120.0 * k, what);
        }
    }
}

// The description's named outputs: each load's bus voltage, angle and
// power, each machine's bus voltage, angle and power drawn (negative:
// generated).
TEST_F(OskarilInitialized, NamedOutputsAgreeWithTheLoadFlow) {
    const std::map<std::string, fmiValueReference> outputs = describedOutputs();
    auto output = [&](const std::string& name) {
        auto it = outputs.find(name);
        EXPECT_NE(it, outputs.end()) << name;
        return it == outputs.end() ? nan("") : get(it->second);
    };
    const double flowScale = 1e6;  // W: powers below a megawatt are compared on this scale
    for (const OskarilGrid::Load& load : grid.loads) {
        const Complex v = flow.voltage[load.bus];
        expectClose(output(load.name + ".U"), std::abs(v), 1e-7, 0.0, load.name + ".U");
        expectAngle(output(load.name + ".teta"), std::arg(v) * degree, load.name + ".teta");
        expectClose(output(load.name + ".P"), load.P, 1e-7, flowScale, load.name + ".P");
        expectClose(output(load.name + ".Q"), load.Q, 1e-7, flowScale, load.name + ".Q");
    }
    int inService = 0;
    for (const OskarilGrid::Machine& machine : grid.machines) {
        if (!machine.inService) continue;
        ++inService;
        const Complex v = flow.voltage[machine.bus];
        // What the bus injects plus what its own load draws.
        const Complex S = 3.0 * generation(grid.network, flow, machine.bus);
        expectClose(output(machine.name + ".U"), std::abs(v), 1e-7, 0.0, machine.name + ".U");
        expectAngle(output(machine.name + ".teta"), std::arg(v) * degree, machine.name + ".teta");
        expectClose(output(machine.name + ".P"), -S.real() / 1e6, 1e-7, 1.0, machine.name + ".P");
        expectClose(output(machine.name + ".Q"), -S.imag() / 1e6, 1e-7, 1.0, machine.name + ".Q");
    }
    EXPECT_EQ(inService, 7);
}

// The slack source's power from its bus voltage and current, and the
// losses as what the sources deliver less what the loads draw.
TEST_F(OskarilInitialized, SlackPowerAndLossesAgreeWithTheLoadFlow) {
    const std::map<std::string, fmiValueReference> outputs = describedOutputs();
    auto output = [&](const std::string& name) { return get(outputs.at(name)); };
    const Complex V(output("network_QBX.VOKUS3.V[1, 1].re"),
                    output("network_QBX.VOKUS3.V[1, 1].im"));
    const Complex I(output("network_QBX.VOKUS3.I[1, 1].re"),
                    output("network_QBX.VOKUS3.I[1, 1].im"));
    const Complex slack = 3.0 * V * std::conj(I);
    const Complex expectedSlack = 3.0 * generation(grid.network, flow, grid.sourceBus);
    expectClose(slack.real(), expectedSlack.real(), 1e-7, 0.0, "slack P");
    expectClose(slack.imag(), expectedSlack.imag(), 1e-7, 0.0, "slack Q");

    Complex delivered = slack;
    for (const OskarilGrid::Machine& m : grid.machines)
        delivered -= 1e6 * Complex(output(m.name + ".P"), output(m.name + ".Q"));
    for (const OskarilGrid::Load& l : grid.loads)
        delivered -= Complex(output(l.name + ".P"), output(l.name + ".Q"));
    const Complex expectedLosses = 3.0 * losses(grid.network, flow.voltage);
    expectClose(delivered.real(), expectedLosses.real(), 1e-7, 0.0, "active losses");
    expectClose(delivered.imag(), expectedLosses.imag(), 1e-7, 0.0, "reactive losses");
}

// A co-simulation step of the steady grid leaves its outputs as they are.
TEST_F(OskarilInitialized, StepLeavesTheOutputsUnchanged) {
    const std::map<std::string, fmiValueReference> outputs = describedOutputs();
    std::vector<fmiValueReference> refs;
    for (const auto& [name, vr] : outputs) refs.push_back(vr);
    std::vector<double> before(refs.size()), after(refs.size());
    ASSERT_EQ(fmiGetReal(c, refs.data(), refs.size(), before.data()), fmiOK);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiOK);
    ASSERT_EQ(fmiGetReal(c, refs.data(), refs.size(), after.data()), fmiOK);
    for (size_t k = 0; k < refs.size(); ++k) EXPECT_EQ(after[k], before[k]) << refs[k];
}
