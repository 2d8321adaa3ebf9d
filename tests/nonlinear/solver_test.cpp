// Known test systems solved through the reverse-communication protocol.
#include <math.h>

#include <gtest/gtest.h>

#include "nonlinear.h"
#include "systems.h"

// Each system from testSystems becomes one instance of both tests below, so a new entry there is
// covered without a change here.
class KnownSystems : public ::testing::TestWithParam<TestSystem> {};

TEST_P(KnownSystems, ConvergeToTheirSolution) {
    const TestSystem& s = GetParam();
    for (int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        SolveOptions options;
        options.mode = mode;
        SolveResult r = solveSystem(s, options);
        EXPECT_EQ(r.info, 1);
        EXPECT_EQ(r.QiErr, 0);
        for (int32_t i = 0; i < s.n; ++i) {
            // The added nominal, or 1 without nominals, keeps the tolerance above zero where the
            // root is 0, as in powellSingular. The diode current of about 4.4e-3 with nominal 1e-3
            // is held to about 5.4e-8.
            double scale = fabs(s.solution[i]) + (s.nominals.empty() ? 1.0 : s.nominals[i]);
            EXPECT_NEAR(r.x[i], s.solution[i], 1e-5 * scale) << s.name << " x" << i;
        }
        // With two unknowns, mode 2 may use 200 * 3 + 4 = 604 evaluations and the other modes 304.
        int32_t limit = (mode == 2 ? 200 : 100) * (s.n + 1);
        EXPECT_LE(r.evalCount, limit + s.n + 2);
    }
}

TEST_P(KnownSystems, AnalyticAndDifferenceJacobiansAgree) {
    const TestSystem& s = GetParam();
    SolveOptions analytic;
    SolveOptions difference;
    difference.mode = 2;
    SolveResult a = solveSystem(s, analytic);
    SolveResult d = solveSystem(s, difference);
    // Without convergence in both runs the comparison below would mean nothing, so the test stops
    // here.
    ASSERT_EQ(a.info, 1);
    ASSERT_EQ(d.info, 1);
    for (int32_t i = 0; i < s.n; ++i) {
        double scale = fabs(s.solution[i]) + (s.nominals.empty() ? 1.0 : s.nominals[i]);
        EXPECT_NEAR(a.x[i], d.x[i], 1e-5 * scale) << s.name << " x" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Solver, KnownSystems, ::testing::ValuesIn(testSystems()),
                         [](const ::testing::TestParamInfo<TestSystem>& info) {
                             return std::string(info.param.name);
                         });
