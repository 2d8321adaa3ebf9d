// The load flow of the Oskaril grid built from the model's parameter
// defaults: it converges, and its solution keeps the circuit's own laws.
#include <gtest/gtest.h>

#include <math.h>

#include <string.h>

#include "oskaril.h"
#include "oskarilgrid.h"

using namespace loadflow;

namespace {

struct Defaults {
    double dp[oskarilParameters];
    Defaults() { memcpy(dp, oskarilDefaults, sizeof dp); }
};

const Options options = {30, 1e-3, 0.0};  // W per phase

}  // namespace

TEST(OskarilLoadFlow, DefaultGridConvergesQuickly) {
    const Defaults d;
    const OskarilGrid grid = buildOskarilGrid(d.dp);
    EXPECT_EQ(grid.network.buses.size(), 25u);  // 23 buses, the junction, the open line end
    EXPECT_EQ(grid.network.branches.size(), 37u);
    const Solution s = solve(grid.network, options);
    ASSERT_TRUE(s.converged) << s.mismatch;
    EXPECT_LE(s.iterations, 8);
    for (size_t i = 0; i < s.voltage.size(); ++i) {
        // A 63 kV grid: every bus within 10 % of 36.4 kV phase to neutral.
        EXPECT_NEAR(std::abs(s.voltage[i]) / 36373.06695894642, 1.0, 0.1)
            << grid.network.buses[i].name;
    }
}

// Every bus obeys Kirchhoff's current law with the branch currents of the
// pi models; the voltage-controlled buses hold their set magnitude and
// power; the source covers loads and losses less the machines' power.
TEST(OskarilLoadFlow, SolutionKeepsTheCircuitLaws) {
    const Defaults d;
    const OskarilGrid grid = buildOskarilGrid(d.dp);
    const Network& net = grid.network;
    const Solution s = solve(net, options);
    ASSERT_TRUE(s.converged);
    std::vector<Complex> current(net.buses.size());
    for (const Branch& b : net.branches) {
        const Complex series = (s.voltage[b.from] - s.voltage[b.to]) / b.impedance;
        current[b.from] += series + b.shuntFrom * s.voltage[b.from];
        current[b.to] += -series + b.shuntTo * s.voltage[b.to];
    }
    for (size_t i = 0; i < net.buses.size(); ++i) {
        const Bus& bus = net.buses[i];
        const Complex S = s.voltage[i] * std::conj(current[i]);
        if (bus.kind == BusKind::PQ) {
            EXPECT_NEAR(S.real(), -bus.loadP, 1e-3) << bus.name;
            EXPECT_NEAR(S.imag(), -bus.loadQ, 1e-3) << bus.name;
        } else if (bus.kind == BusKind::PV) {
            EXPECT_NEAR(S.real(), bus.generationP - bus.loadP, 1e-3) << bus.name;
            EXPECT_NEAR(std::abs(s.voltage[i]), bus.magnitude, 1e-9) << bus.name;
        } else {
            EXPECT_NEAR(std::abs(s.voltage[i]), bus.magnitude, 1e-9);
            EXPECT_EQ(std::arg(s.voltage[i]), 0.0);
        }
    }
    double load = 0.0, machines = 0.0;
    for (const OskarilGrid::Load& l : grid.loads) load += l.P;
    for (const OskarilGrid::Machine& m : grid.machines) machines += m.P;
    EXPECT_NEAR(load, 349.9e6, 1.0);  // the 19 loads' settings
    EXPECT_NEAR(machines, 335.051e6, 1.0);
    const Complex source = 3.0 * generation(net, s, grid.sourceBus);
    const Complex lost = 3.0 * losses(net, s.voltage);
    EXPECT_GT(lost.real(), 0.0);
    EXPECT_NEAR(source.real() + machines - load, lost.real(), 1e-2);
}

// With the source behind an impedance the slack moves to its internal
// voltage; a grid whose lines lose their shunts keeps converging.
TEST(OskarilLoadFlow, SourceImpedanceAndShuntSwitch) {
    Defaults d;
    d.dp[522] = 0.5;  // R of the source
    d.dp[523] = 2.0;  // X
    d.dp[2] = 0.0;    // no line shunts
    const OskarilGrid grid = buildOskarilGrid(d.dp);
    ASSERT_EQ(grid.network.buses.size(), 26u);
    EXPECT_EQ(grid.network.buses[grid.sourceBus].kind, BusKind::PQ);
    for (const Branch& b : grid.network.branches) EXPECT_EQ(b.shuntFrom, 0.0) << b.name;
    const Solution s = solve(grid.network, options);
    ASSERT_TRUE(s.converged);
    EXPECT_LT(std::abs(s.voltage[grid.sourceBus]), 36373.06695894642);
}
