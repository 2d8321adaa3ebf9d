// The load flow on small networks whose answers are worked out by hand.
#include <gtest/gtest.h>

#include <math.h>

#include "loadflow.h"

using namespace loadflow;

namespace {

Bus slack(const char* name, double magnitude, double angle = 0.0) {
    Bus b;
    b.name = name;
    b.kind = BusKind::Slack;
    b.magnitude = magnitude;
    b.angle = angle;
    return b;
}

Bus load(const char* name, double P, double Q) {
    Bus b;
    b.name = name;
    b.loadP = P;
    b.loadQ = Q;
    return b;
}

Bus pv(const char* name, double magnitude, double P) {
    Bus b;
    b.name = name;
    b.kind = BusKind::PV;
    b.magnitude = magnitude;
    b.generationP = P;
    return b;
}

void expectNear(Complex actual, Complex expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.real(), expected.real(), tolerance) << what;
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance) << what;
}

const Options tight = {30, 1e-13, 0.0};

}  // namespace

// Source 1 V, reactance 0.5, load 0.6 W at the far end: |V2|^2 solves
// |V2|^4 - |V1|^2 |V2|^2 + X^2 P^2 = 0, so |V2|^2 = 0.9 and V2 = 0.9 - j0.3;
// the current 0.6 - j0.2 draws 0.2 var of series reactive power.
TEST(LoadFlow, TwoBusesThroughAReactance) {
    Network net;
    net.add(slack("source", 1.0));
    net.add(load("load", 0.6, 0.0));
    net.connect("line", 0, 1, Complex(0.0, 0.5), 0.0, 0.0);
    const Solution s = solve(net, tight);
    ASSERT_TRUE(s.converged);
    EXPECT_LE(s.iterations, 6);
    expectNear(s.voltage[0], 1.0, 0.0, "source voltage");
    expectNear(s.voltage[1], Complex(0.9, -0.3), 1e-14, "load voltage");
    expectNear(generation(net, s, 0), Complex(0.6, 0.2), 1e-13, "source power");
    expectNear(losses(net, s.voltage), Complex(0.0, 0.2), 1e-13, "losses");
}

// A PV bus between the source and a load: it generates 0.5 W of the
// load's 0.6 W, so 0.1 W crosses the first reactance: sin(-theta2) =
// 0.1 * 0.5 and the load voltage is the two-bus answer turned by theta2.
// Each reactance carrying P at equal end magnitudes takes 2 (1 - cos theta)
// var from each end.
TEST(LoadFlow, VoltageControlledBusHoldsItsMagnitudeAndPower) {
    Network net;
    net.add(slack("source", 1.0));
    net.add(pv("machine", 1.0, 0.5));
    net.add(load("load", 0.6, 0.0));
    net.connect("first", 0, 1, Complex(0.0, 0.5), 0.0, 0.0);
    net.connect("second", 1, 2, Complex(0.0, 0.5), 0.0, 0.0);
    const Solution s = solve(net, tight);
    ASSERT_TRUE(s.converged);
    const double theta = -asin(0.05);
    const double q = 2.0 * (1.0 - cos(theta));
    expectNear(s.voltage[1], std::polar(1.0, theta), 1e-14, "machine voltage");
    expectNear(s.voltage[2], std::polar(1.0, theta) * Complex(0.9, -0.3), 1e-14, "load voltage");
    expectNear(generation(net, s, 0), Complex(0.1, q), 1e-13, "source power");
    expectNear(generation(net, s, 1), Complex(0.5, 0.2 + q), 1e-13, "machine power");
    expectNear(losses(net, s.voltage), Complex(0.0, 0.2 + 2.0 * q), 1e-13, "losses");
}

// An unloaded pi line: the far end rises to V1 / (1 + Z Y) and the source
// feeds both shunts, conj(Y) (|V1|^2 + V1 conj(V2)).
TEST(LoadFlow, OpenEndedPiLineRaisesItsFarEnd) {
    Network net;
    net.add(slack("source", 2.0, 0.3));
    net.add(load("open", 0.0, 0.0));
    const Complex Z(0.1, 0.5), Y(0.0, 0.2);
    net.connect("line", 0, 1, Z, Y, Y);
    const Solution s = solve(net, tight);
    ASSERT_TRUE(s.converged);
    const Complex V1 = std::polar(2.0, 0.3);
    const Complex V2 = V1 / (1.0 + Z * Y);
    expectNear(s.voltage[1], V2, 1e-14, "open-end voltage");
    expectNear(generation(net, s, 0), std::conj(Y) * (V1 * std::conj(V1) + V1 * std::conj(V2)),
               1e-13, "charging");
    // The series current Y V2 heats R.
    EXPECT_NEAR(losses(net, s.voltage).real(), Z.real() * std::norm(Y * V2), 1e-14);
}

// With resistance, the solved state satisfies the circuit: Ohm's law on
// the line and the load's power at its own voltage, and the source covers
// the load and R |I|^2.
TEST(LoadFlow, LossyLineSatisfiesTheCircuit) {
    Network net;
    net.add(slack("source", 1.05, -0.2));
    net.add(load("load", 0.4, 0.15));
    const Complex Z(0.08, 0.3);
    net.connect("line", 0, 1, Z, 0.0, 0.0);
    const Solution s = solve(net, tight);
    ASSERT_TRUE(s.converged);
    const Complex I = (s.voltage[0] - s.voltage[1]) / Z;
    expectNear(s.voltage[1] * std::conj(I), Complex(0.4, 0.15), 1e-13, "load power");
    expectNear(generation(net, s, 0), Complex(0.4, 0.15) + Z * std::norm(I), 1e-13, "source power");
    expectNear(losses(net, s.voltage), Z * std::norm(I), 1e-13, "losses");
}

// A load beyond the line's transfer limit (P X > |V1|^2 / 2) has no
// solution: the load flow says so instead of reporting a state.
TEST(LoadFlow, LoadBeyondTheTransferLimitDoesNotConverge) {
    Network net;
    net.add(slack("source", 1.0));
    net.add(load("load", 1.5, 0.0));
    net.connect("line", 0, 1, Complex(0.0, 0.5), 0.0, 0.0);
    const Solution s = solve(net, tight);
    EXPECT_FALSE(s.converged);
    EXPECT_GT(s.mismatch, 1e-3);
}
