// Oskaril initialized through dsblock_ at its default data: the bus
// quantities of the converged network against the load law and the
// machines' set-points, in both unit systems.
#include <math.h>

#include <string>

#include <gtest/gtest.h>

#include "quantitiescall.h"

namespace {

// Slot B of each load's block (its UB), in the order of the loads table.
const int loadBlocks[19] = {1774, 1846, 1893, 1934, 2006, 2053, 2131, 2172, 2213, 2312,
                            2353, 2394, 2435, 2476, 2542, 2583, 2624, 2743, 2845};
// Slot of each machine's active-power set-point (MW), in the order of the
// machines table.
const int setPoints[7] = {1812, 1972, 2097, 2514, 2662, 2709, 2886};

TEST(OskarilQuantitiesSolution, DefaultDataInBothUnitSystems) {
    QuantitiesCall physical, perUnit;
    perUnit.dp[0] = 1;
    ASSERT_EQ(physical.call(requestInitialize), 0);
    ASSERT_EQ(perUnit.call(requestInitialize), 0);
    for (QuantitiesCall* m : {&physical, &perUnit}) {
        bool pu = m == &perUnit;
        // Per unit the powers are one phase's, on SB.
        double third = pu ? 1.0 / 3.0 : 1.0;
        // Every machine holds its bus at 63 kV between phases.
        double phaseVoltage = (pu ? 1.0 : 63000.0) / sqrt(3.0);
        for (int i = 0; i < 19; ++i) {
            const Load& l = loads[i];
            const double* block = &m->w[loadBlocks[i]];
            // The network's load law at V = Vo, with the frequency factors.
            double f = m->w[1] / m->w[0];
            Complex s(block[13] * pow(f, block[7]), block[14] * pow(f, block[8]));
            double u = block[29];
            std::string what = std::string(l.name) + (pu ? " per unit" : "");
            EXPECT_NEAR(m->w[l.group], u, 1e-12 * u) << what;
            EXPECT_NEAR(m->w[l.group + 2], third * s.real(), 1e-9 * std::abs(s)) << what;
            EXPECT_NEAR(m->w[l.group + 3], third * s.imag(), 1e-9 * std::abs(s)) << what;
            Complex z = 3.0 * u * u * s / std::norm(s);
            EXPECT_NEAR(m->w[l.impedance], z.real(), 1e-9 * std::abs(z)) << what;
            EXPECT_NEAR(m->w[l.impedance + 1], z.imag(), 1e-9 * std::abs(z)) << what;
            EXPECT_NEAR(m->w[l.group + 1], physical.w[l.group + 1], 1e-9) << what;
        }
        for (int i = 0; i < 7; ++i) {
            const Machine& g = machines[i];
            std::string what = std::string(g.name) + (pu ? " per unit" : "");
            double p = -m->w[setPoints[i]] * (pu ? third / m->dp[1] : 1.0);
            EXPECT_NEAR(m->w[g.group], phaseVoltage, 1e-9 * phaseVoltage) << what;
            EXPECT_NEAR(m->w[g.group + 2], p, 1e-9 * (fabs(p) + 1)) << what;
            EXPECT_NEAR(m->w[g.group + 1], physical.w[g.group + 1], 1e-9) << what;
            for (int k = 0; k < 6; ++k) EXPECT_EQ(m->w[g.copy + k], m->w[g.bus + k]) << what;
        }
    }
}

}  // namespace
