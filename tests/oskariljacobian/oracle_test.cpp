// The network system's symbolic Jacobian, the whole chain called as the
// network system calls it (torn part, residuals, then link 1), against
// forward-mode dual numbers of the torn part and the residuals: at the
// start point, at the solution and at perturbed iterates, with the lines'
// shunts on and off and the voltage-controlled machines in service or at
// zero power. Every one of the 354 x 354 positions agrees on the scale of
// its row and exactly the 10,220 positions of the pattern are written. Last,
// the switch between the chain and differences: the default initialization
// with the chain needs fewer residual evaluations for the same solution.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jacobianchain.h"
#include "jacobianoracle.h"
#include "oskarilsystemframe.h"
#include "testsample.h"

namespace {

const int N = oracleSize;
const int patternSize = oraclePatternSize;
typedef OracleSetting Setting;
typedef JacobianOracle Oracle;
typedef OracleComparison Comparison;
bool voltageColumn(int j) { return oracleVoltageColumn(j); }

std::vector<std::vector<double>> iterates(Oracle& o) {
    std::vector<std::vector<double>> points = oracleIterates(o);
    EXPECT_EQ(o.solveStatus, 0);
    return points;
}

const char* const* pointNames = oraclePointNames;

class OskarilJacobianOracle : public ::testing::TestWithParam<Setting> {};

// With every chain temporary marked before the run, no entry comes out
// marked: the entries read only temporaries that the run itself wrote (the
// links a failure here names are the ones still missing). The pattern is
// written whatever the values.
TEST_P(OskarilJacobianOracle, EntriesReadOnlyTemporariesOfTheSameRun) {
    Oracle o(GetParam());
    const std::vector<std::vector<double>> points = iterates(o);
    for (size_t p = 0; p < points.size(); ++p) {
        o.setIterate(points[p]);
        int32_t result;
        const std::vector<double> jac = o.chain(true, &result);
        ASSERT_FALSE(o.failed) << pointNames[p];
        EXPECT_EQ(result, 0) << pointNames[p];
        int written = 0, marked = 0;
        for (double v : jac) {
            written += bitsOf(v) != networkSentinelBits;
            marked += oracleMarked(v);
        }
        EXPECT_EQ(written, patternSize) << pointNames[p];
        ASSERT_EQ(marked, 0) << pointNames[p] << ", links whose temporaries stay unwritten:\n"
                             << o.waitingLinks();
    }
}

class OskarilJacobianOracleEverywhere : public OskarilJacobianOracle {};

size_t settingIndex(const Setting& s);

// The small sample (smallTestSample) compares one point per setting, each
// setting another, so that the settings together still meet every point.
TEST_P(OskarilJacobianOracleEverywhere, ChainAgreesWithDualNumbersAtEveryPosition) {
    Oracle o(GetParam());
    const std::vector<std::vector<double>> points = iterates(o);
    const size_t setting = settingIndex(GetParam());
    for (size_t p = 0; p < points.size(); ++p) {
        if (smallTestSample() && p != setting % points.size()) continue;
        o.setIterate(points[p]);
        int32_t result;
        const std::vector<double> jac = o.chain(false, &result);
        ASSERT_FALSE(o.failed) << pointNames[p];
        EXPECT_EQ(result, 0) << pointNames[p];
        const Comparison c = o.compare(jac);
        EXPECT_EQ(c.written, patternSize) << pointNames[p];
        EXPECT_EQ(c.mismatched, 0) << pointNames[p] << c.first;
        printf("%s, %s: largest row-scaled difference %.3g\n", GetParam().name, pointNames[p],
               c.worst);
    }
}

// Every third line with its shunts off, the others on.
const uint64_t everyThirdLine = 0x1249249249ULL;

const Setting settings[] = {
    {"Default", 0.0, true, true, false, 0},
    {"ShuntsOff", 0.0, false, true, false, 0},
    {"MachinesAtZeroPower", 0.0, true, false, false, 0},
    {"ShuntsOffMachinesAtZeroPower", 0.0, false, false, false, 0},
    {"PerUnit", 1.0, true, true, false, 0},
    {"StrongShunts", 0.0, true, true, true, 0},
    {"StrongShuntsMachinesAtZeroPower", 0.0, true, false, true, 0},
    {"StrongShuntsEveryThirdLineOff", 0.0, true, true, true, everyThirdLine},
};

std::string settingName(const ::testing::TestParamInfo<Setting>& i) { return i.param.name; }

size_t settingIndex(const Setting& s) {
    size_t i = 0;
    while (strcmp(settings[i].name, s.name) != 0) ++i;
    return i;
}

INSTANTIATE_TEST_SUITE_P(Settings, OskarilJacobianOracle, ::testing::ValuesIn(settings),
                         settingName);
INSTANTIATE_TEST_SUITE_P(Settings, OskarilJacobianOracleEverywhere, ::testing::ValuesIn(settings),
                         settingName);

struct Initialization {
    std::vector<double> w, exitW;
    int32_t calls = 0, jacobians = 0;
    int32_t status = 0, exitStatus = 0;
};

// The model's default initialization through the driver, then the
// evaluation at the exit of initialization.
Initialization initialize(int32_t symbolic) {
    oskarilNetworkSymbolicJacobian = symbolic;
    Initialization r;
    OskarilCall m;
    m.simulationInfo[simFlagWord] |= flagQuiet;
    r.status = m.call(requestInitialize);
    r.calls = oskarilSolverCallCounts[4];
    r.jacobians = oskarilSolverJacobianCounts[4];
    r.w.assign(m.w, m.w + oskarilAuxiliaries);
    eventState = 4;
    r.exitStatus = m.call(requestInitialize);
    r.exitW.assign(m.w, m.w + oskarilAuxiliaries);
    return r;
}

TEST(OskarilJacobianSwitch, ChainInitializesWithFewerEvaluationsThanDifferences) {
    const int32_t setting = oskarilNetworkSymbolicJacobian;
    const Initialization differences = initialize(0);
    const Initialization chain = initialize(1);
    const Initialization again = initialize(1);
    oskarilNetworkSymbolicJacobian = setting;
    ASSERT_EQ(differences.status, 0);
    ASSERT_EQ(chain.status, 0);
    ASSERT_EQ(chain.exitStatus, 0);
    // Every difference Jacobian costs one evaluation per iteration variable.
    const int32_t differenceEvaluations = differences.calls + N * differences.jacobians;
    printf(
        "differences: %d solver calls, %d Jacobians, %d evaluations; chain: %d calls, %d "
        "Jacobians\n",
        differences.calls, differences.jacobians, differenceEvaluations, chain.calls,
        chain.jacobians);
    EXPECT_LT(chain.calls, differenceEvaluations);
    EXPECT_GT(chain.jacobians, 0);
    double largest[2] = {0.0, 0.0};
    for (int j = 0; j < N; ++j)
        largest[voltageColumn(j)] =
            std::max(largest[voltageColumn(j)], fabs(differences.w[oskarilNetworkSlots[j]]));
    for (int j = 0; j < N; ++j) {
        const int s = oskarilNetworkSlots[j];
        EXPECT_NEAR(chain.w[s], differences.w[s], 1e-9 * largest[voltageColumn(j)])
            << oskarilNetworkNames[j];
    }
    for (int i = 0; i < oskarilAuxiliaries; ++i) {
        ASSERT_EQ(bitsOf(again.w[i]), bitsOf(chain.w[i])) << "w[" << i << "]";
        ASSERT_EQ(bitsOf(chain.exitW[i]), bitsOf(chain.w[i])) << "w[" << i << "] at the exit";
    }
}

}  // namespace
