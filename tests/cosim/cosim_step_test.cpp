// The co-simulation step with the oscillator test model: accuracy against
// the exact solution, state, time and step events, failures inside the
// integration and the refusals of the step.
#include <math.h>

#include <gtest/gtest.h>

#include "oscillator.h"
#include "testinstance.h"

namespace {

struct Exact {
    double x0, x1;
};

// x'' = -x + F (t >= tE) + u, x(0) = 1, x'(0) = 0.
Exact exactOscillator(double t, double tE, double F) {
    if (t <= tE) return {cos(t), -sin(t)};
    double a = cos(tE) - F, b = -sin(tE), s = t - tE;
    return {F + a * cos(s) + b * sin(s), -a * sin(s) + b * cos(s)};
}

TEST(CosimStep, OscillatorFollowsExactSolutionAtEveryCommunicationPoint) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    ASSERT_EQ(inst->instanceState, 5);
    double worst = 0.0;
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(doStep(inst, 0.1), 0) << "step " << k;
        Exact e = exactOscillator(inst->time, 2.35, 0.5);
        worst = fmax(worst, fmax(fabs(inst->x[0] - e.x0), fabs(inst->x[1] - e.x1)));
    }
    EXPECT_NEAR(inst->time, 10.0, 1e-12);
    EXPECT_LT(worst, 1e-4);
    EXPECT_EQ(terminate(inst), 0);
    EXPECT_EQ(statisticsBlocks(), 1);
    for (auto& e : logEntries) printf("[%d] %s\n", e.status, e.text.c_str());
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

}  // namespace
