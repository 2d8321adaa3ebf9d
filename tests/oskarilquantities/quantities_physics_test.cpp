// Oskaril's bus quantities on a network solution prepared by hand: every
// load, machine and voltage-controlled machine of the three bus-quantity
// sections and of the initialization tail against the circuit (balanced
// three-phase powers, positive-sequence magnitudes, load impedances), the
// slots each section writes, the unit systems and the three ways a load
// current is read.
#include <math.h>

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "quantitiescall.h"

namespace {

const Section sections[4] = {oskarilBusQuantitiesTac, oskarilBusQuantities1, oskarilBusQuantities2,
                             oskarilInitializationTail};

double degrees(Complex c) { return atan2(c.imag(), c.real()) * 180.0 / pi; }

struct Solution : QuantitiesCall {
    explicit Solution(double unitSelector) { prepareBalanced(unitSelector); }

    void runAll() {
        plainFlags();
        for (Section s : sections) ASSERT_EQ(run(s), 0);
    }
};

void expectRelative(double actual, double expected, double scale, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-12 * scale) << what;
}

TEST(OskarilQuantities, LoadsOfABalancedSolutionInPhysicalUnits) {
    Solution m(0.0);
    m.runAll();
    for (int i = 0; i < 19; ++i) {
        const Load& l = loads[i];
        Complex v = busVoltage(l.bus), s = loadPower(i);
        std::string what = l.name;
        expectRelative(m.w[l.group], std::abs(v), std::abs(v), what + " magnitude");
        EXPECT_NEAR(m.w[l.group + 1], degrees(v), 1e-10) << what;
        expectRelative(m.w[l.group + 2], s.real(), std::abs(s), what + " P");
        expectRelative(m.w[l.group + 3], s.imag(), std::abs(s), what + " Q");
        // The impedance that draws s from a star of phase voltages v.
        Complex z = 3.0 * std::norm(v) * s / std::norm(s);
        expectRelative(m.w[l.impedance], z.real(), std::abs(z), what + " R");
        expectRelative(m.w[l.impedance + 1], z.imag(), std::abs(z), what + " X");
    }
}

TEST(OskarilQuantities, MachinesOfABalancedSolutionInPhysicalUnits) {
    Solution m(0.0);
    m.runAll();
    for (int i = 0; i < 7; ++i) {
        const Machine& g = machines[i];
        Complex v = busVoltage(g.bus);
        // Three phases, in MW and Mvar.
        Complex s = 3.0 * v * std::conj(machineCurrentOf(i)) / 1e6;
        std::string what = g.name;
        expectRelative(m.w[g.group], std::abs(v), std::abs(v), what + " magnitude");
        EXPECT_NEAR(m.w[g.group + 1], degrees(v), 1e-10) << what;
        expectRelative(m.w[g.group + 2], s.real(), std::abs(s), what + " P");
        expectRelative(m.w[g.group + 3], s.imag(), std::abs(s), what + " Q");
        for (int k = 0; k < 6; ++k) EXPECT_EQ(m.w[g.copy + k], m.w[g.bus + k]) << what << k;
    }
    for (int i = 0; i < 2; ++i) {
        const ControlledMachine& g = controlledMachines[i];
        Complex v = controlledVoltage[i];
        expectRelative(m.w[g.group], std::abs(v), std::abs(v), "controlled magnitude");
        EXPECT_NEAR(m.w[g.group + 1], degrees(v), 1e-10);
        // Its phase current is held at -1e-100: three phases give -3e-106 MW per volt.
        EXPECT_NEAR(m.w[g.group + 2], -3e-106 * v.real(), 1e-12 * 3e-106 * std::abs(v));
        EXPECT_NEAR(m.w[g.group + 3], -3e-106 * v.imag(), 1e-12 * 3e-106 * std::abs(v));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(m.w[g.copy + k], m.w[g.pinVoltage + k]) << k;
    }
}

// Per unit, the powers are one phase's; magnitudes, angles, impedances and
// copies do not depend on the unit system.
TEST(OskarilQuantities, PerUnitPowersAndUnitFreeQuantities) {
    Solution physical(0.0), perUnit(1.0);
    physical.runAll();
    perUnit.runAll();
    for (int i = 0; i < 19; ++i) {
        const Load& l = loads[i];
        Complex s = loadPower(i) / 3.0;
        expectRelative(perUnit.w[l.group + 2], s.real(), std::abs(s), l.name);
        expectRelative(perUnit.w[l.group + 3], s.imag(), std::abs(s), l.name);
        for (int k : {l.group, l.group + 1, l.impedance, l.impedance + 1})
            EXPECT_EQ(bitsOf(perUnit.w[k]), bitsOf(physical.w[k])) << l.name << " " << k;
    }
    for (int i = 0; i < 7; ++i) {
        const Machine& g = machines[i];
        Complex s = busVoltage(g.bus) * std::conj(machineCurrentOf(i));
        expectRelative(perUnit.w[g.group + 2], s.real(), std::abs(s), g.name);
        expectRelative(perUnit.w[g.group + 3], s.imag(), std::abs(s), g.name);
        for (int k : {g.group, g.group + 1})
            EXPECT_EQ(bitsOf(perUnit.w[k]), bitsOf(physical.w[k])) << g.name;
    }
    for (const ControlledMachine& g : controlledMachines) {
        EXPECT_EQ(perUnit.w[g.group + 2], -1e-100 * perUnit.w[g.pinVoltage]);
        EXPECT_EQ(perUnit.w[g.group + 3], -1e-100 * perUnit.w[g.pinVoltage + 1]);
        EXPECT_EQ(physical.w[g.group + 2], -3e-106 * physical.w[g.pinVoltage]);
    }
    // NaN selects per unit too.
    Solution undefined(nan(""));
    undefined.runAll();
    for (int i = 0; i < oskarilAuxiliaries; ++i)
        EXPECT_EQ(bitsOf(undefined.w[i]), bitsOf(perUnit.w[i])) << i;
}

// Each section writes its own groups and nothing else, and leaves the
// function-name entry with the text of its last angle.
TEST(OskarilQuantities, SlotsOfEachSection) {
    std::set<int> expected[4];
    for (int k = 0; k < 4; ++k) expected[0].insert(2280 + k);
    for (int k = 0; k < 4; ++k) expected[2].insert(2280 + k);
    for (const Load& l : loads) {
        for (int k = 0; k < 4; ++k) expected[l.section].insert(l.group + k);
        expected[3].insert(l.impedance);
        expected[3].insert(l.impedance + 1);
    }
    for (const Machine& g : machines) {
        for (int k = 0; k < 4; ++k) expected[g.section].insert(g.group + k);
        for (int k = 0; k < 6; ++k) expected[3].insert(g.copy + k);
    }
    for (int k = 0; k < 4; ++k) expected[3].insert(2813 + k);
    for (int k = 0; k < 6; ++k) expected[3].insert(2284 + k);
    for (int k = 0; k < 6; ++k) expected[3].insert(2817 + k);
    const size_t counts[4] = {4, 48, 52, 104};
    const char* lastAngle[4] = {
        "Modelica.Math.atan3(fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im, fIMRAS3.TAC_SM.pV_bus.p.V[1, 1]"
        ".re, 0)",
        "Modelica.Math.atan3(network_QBX.FIMRAS3.V[1, 1].im, network_QBX.FIMRAS3.V[1, 1].re, 0)",
        "Modelica.Math.atan3(network_QBX.N_KELS3.V[1, 1].im, network_QBX.N_KELS3.V[1, 1].re, 0)",
        "Modelica.Math.atan3(network_QBX.PELDUS3.V[1, 1].im, network_QBX.PELDUS3.V[1, 1].re, 0)",
    };
    for (int s = 0; s < 4; ++s) {
        Solution m(0.0);
        std::vector<uint64_t> before = m.snapshot();
        m.plainFlags();
        ASSERT_EQ(m.run(sections[s]), 0);
        std::vector<int> slots = m.changed(before);
        EXPECT_EQ(slots.size(), counts[s]) << s;
        EXPECT_EQ(std::set<int>(slots.begin(), slots.end()), expected[s]) << s;
        EXPECT_EQ(functionStack, nullptr);
        EXPECT_STREQ(oskarilCallName.name, lastAngle[s]) << s;
        // A closed section writes nothing.
        Solution closed(0.0);
        closed.plainFlags();
        sectionActive = 0;
        ASSERT_EQ(closed.run(sections[s]), 0);
        EXPECT_EQ(closed.changed(before).size(), 0u) << s;
    }
}

// One operating point read as pin, node and mixed currents: the powers
// agree bit for bit, the impedances up to rounding of their sums.
TEST(OskarilQuantities, CurrentKindsAgree) {
    const int chosen[5] = {0, 1, 8, 17, 18};  // node, pin, mixed, pin, mixed
    Complex v = std::polar(35000.0, 0.35), s(21e6, -4e6);
    for (double unitSelector : {0.0, 1.0}) {
        QuantitiesCall m;
        m.dp[0] = unitSelector;
        m.fillSentinel();
        for (int i : chosen) {
            m.balancedVoltage(loads[i].bus, v);
            m.loadCurrent(loads[i], v, s);
        }
        m.plainFlags();
        for (Section sec : sections) ASSERT_EQ(m.run(sec), 0);
        const Load& ref = loads[0];
        for (int i : chosen) {
            const Load& l = loads[i];
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(bitsOf(m.w[l.group + k]), bitsOf(m.w[ref.group + k])) << l.name << k;
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(m.w[l.impedance + k], m.w[ref.impedance + k], 1e-13 * 175.0)
                    << l.name << k;
        }
        Complex z = 3.0 * std::norm(v) * s / std::norm(s);
        EXPECT_NEAR(m.w[ref.impedance], z.real(), 1e-12 * std::abs(z));
    }
    // Machines: their pin current against the node current of their bus.
    QuantitiesCall m;
    m.fillSentinel();
    Complex j = std::polar(410.0, 2.6);
    for (int i : {0, 3, 6}) {
        m.balancedVoltage(machines[i].bus, v);
        m.machineCurrent(machines[i], j);
    }
    m.plainFlags();
    for (Section sec : sections) ASSERT_EQ(m.run(sec), 0);
    for (int i : {3, 6})
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bitsOf(m.w[machines[i].group + k]), bitsOf(m.w[machines[0].group + k]))
                << machines[i].name << k;
}

// The magnitude of a load bus is that of the positive-sequence voltage.
TEST(OskarilQuantities, SequenceMagnitudes) {
    for (const Load& l : loads) {
        Solution m(0.0);
        Complex v1 = busVoltage(l.bus);
        struct {
            Complex v2, v3;
            double magnitude;
        } cases[] = {
            {v1 * rotation, v1 * rotation * rotation, 0.0},  // negative sequence
            {v1, v1, 0.0},                                   // zero sequence
            {Complex(0, 0), Complex(0, 0), std::abs(v1) / 3.0},
        };
        for (const auto& c : cases) {
            m.put(l.bus, v1);
            m.put(l.bus + 2, c.v2);
            m.put(l.bus + 4, c.v3);
            m.plainFlags();
            for (Section s : sections) ASSERT_EQ(m.run(s), 0);
            EXPECT_NEAR(m.w[l.group], c.magnitude, 1e-12 * std::abs(v1)) << l.name;
            EXPECT_NEAR(m.w[l.group + 1], degrees(v1), 1e-10) << "phase 1's angle";
        }
    }
}

struct EdgeCase {
    Complex v, current;
    double magnitude, angle, p, q;
};

// A load read through its node current, a machine through its pin current
// and a voltage-controlled machine, at the edges of the angle and of zero.
TEST(OskarilQuantities, EdgesOfAngleAndZero) {
    const Load& node = loads[0];
    const Machine& machine = machines[0];
    const ControlledMachine& controlled = controlledMachines[0];
    const EdgeCase cases[] = {
        {Complex(0.0, 0.0), Complex(0.0, 0.0), 0, 0, 0, 0},
        {Complex(-1.0, 0.0), Complex(0.0, 0.0), 1, -180, 0, 0},
        {Complex(-1.0, -0.0), Complex(0.0, 0.0), 1, 180, 0, 0},
        // A node current equal to the voltage: the load feeds 3|V|^2 back.
        {Complex(3.0, 4.0), Complex(3.0, 4.0), 5, degrees(Complex(3.0, 4.0)), -75, 0},
    };
    for (const EdgeCase& c : cases) {
        QuantitiesCall m;
        m.fillSentinel();
        for (int k = 0; k < 6; k += 2) {
            m.put(node.bus + k, c.v);
            m.put(node.bus + 6 + k, c.current);
            m.put(controlled.pinVoltage + k, c.v);
        }
        m.put(machine.bus, c.v);
        m.put(machine.current, -c.current);
        m.plainFlags();
        // Not the tail: its impedance of the load would divide by zero.
        for (int s = 0; s < 3; ++s) ASSERT_EQ(m.run(sections[s]), 0);
        // All three phases equal: the sequence magnitude is 0 up to rounding.
        EXPECT_NEAR(m.w[node.group], 0.0, 1e-14);
        EXPECT_EQ(m.w[node.group + 1], c.angle);
        EXPECT_EQ(m.w[node.group + 2], c.p);
        EXPECT_EQ(m.w[node.group + 3], c.q);
        EXPECT_EQ(m.w[machine.group], c.magnitude);
        EXPECT_EQ(m.w[machine.group + 1], c.angle);
        EXPECT_DOUBLE_EQ(m.w[machine.group + 2], c.p * 1e-6);
        EXPECT_DOUBLE_EQ(m.w[machine.group + 3], c.q * 1e-6);
        EXPECT_EQ(m.w[controlled.group], c.magnitude);
        EXPECT_EQ(m.w[controlled.group + 1], c.angle);
    }
}

// The sums of the symmetrical components use the model's rounded rotation
// constants, in the order of its equations: on an unbalanced solution the
// results match that arithmetic bit for bit, and differ from the one with
// the textbook constants.
struct Rotation {
    double a, b, c, d;  // -Re(a), Im(a), -Re(a^2), -Im(a^2)
};
const Rotation model = {0.4999999999999998, 0.8660254037844387, 0.5000000000000003,
                        0.8660254037844384};
const Rotation textbook = {0.5, 0.8660254037844386, 0.5, 0.8660254037844386};

Complex sum(const double* q, const Rotation& r) {
    return Complex(q[0] + (-r.a * q[2]) - r.b * q[3] + r.d * q[5] - r.c * q[4],
                   q[1] + r.b * q[2] - r.a * q[3] + (-r.c * q[5]) - r.d * q[4]);
}

TEST(OskarilQuantities, RotationConstantsOfTheSums) {
    QuantitiesCall m;
    m.fillSentinel();
    for (int i = 1500; i < 2900; ++i) m.w[i] = 1000.0 * sin(0.37 * i) + 17.0 * cos(1.9 * i);
    m.plainFlags();
    for (Section s : sections) ASSERT_EQ(m.run(s), 0);
    for (int i : {0, 1}) {  // a node and a pin load
        const Load& l = loads[i];
        double n[6];
        for (int k = 0; k < 6; ++k)
            n[k] = l.kind == nodeKind ? -m.w[l.bus + 6 + k] : m.w[l.pin + k];
        for (const Rotation* r : {&model, &textbook}) {
            Complex v = sum(&m.w[l.bus], *r), c = sum(n, *r);
            double third = 0.3333333333333333;
            double magnitude = pow(
                (third * v.real()) * (third * v.real()) + (third * v.imag()) * (third * v.imag()),
                0.5);
            double d = c.imag() * c.imag() + c.real() * c.real();
            double resistance = (c.imag() * v.imag() + c.real() * v.real()) / d;
            double reactance = (c.real() * v.imag() - c.imag() * v.real()) / d;
            bool same = r == &model;
            EXPECT_EQ(bitsOf(m.w[l.group]) == bitsOf(magnitude), same) << l.name;
            if (l.kind == pinKind) {
                EXPECT_EQ(bitsOf(m.w[l.impedance]) == bitsOf(resistance), same) << l.name;
                EXPECT_EQ(bitsOf(m.w[l.impedance + 1]) == bitsOf(reactance), same) << l.name;
            } else if (same) {
                // The negated node currents are summed in an order of their own.
                EXPECT_NEAR(m.w[l.impedance], resistance, 1e-14 * fabs(resistance));
                EXPECT_NEAR(m.w[l.impedance + 1], reactance, 1e-14 * fabs(reactance));
            }
        }
    }
}

// A status on entry: nothing is written, errorStatus is still copied.
TEST(OskarilQuantities, EntryTestAndExitCopy) {
    for (Section s : sections) {
        Solution m(0.0);
        std::vector<uint64_t> before = m.snapshot();
        m.plainFlags();
        m.levelDone = 2;
        errorStatus = -997;
        EXPECT_EQ(m.run(s, 1), -997);
        errorStatus = 0;
        EXPECT_EQ(m.run(s, -999), -999);
        EXPECT_EQ(m.changed(before).size(), 0u);
        EXPECT_EQ(m.levelDone, 2);
        EXPECT_EQ(sectionActive, 1);
        // A zero status with a pending errorStatus: the work is done and
        // the status taken.
        errorStatus = -996;
        m.levelDone = 3;
        EXPECT_EQ(m.run(s, 0), -996);
        EXPECT_GT(m.changed(before).size(), 0u);
        errorStatus = 0;
    }
}

}  // namespace
