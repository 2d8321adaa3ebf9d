// The continuation retries of systems 6 to 9 against a scripted solver:
// the sequence of continuation values, the message, the tolerances, the
// hand-over to the global homotopy, and the cases that never retry.
#include <math.h>

#include "busfixture.h"

namespace {

// The continuation values after a failed plain solve, as double
// arithmetic produces them from 1.0 in steps of 0.1.
const double continuationValues[11] = {1.0,
                                       0.9,
                                       0.8,
                                       0.7000000000000001,
                                       0.6000000000000001,
                                       0.5000000000000001,
                                       0.40000000000000013,
                                       0.30000000000000016,
                                       0.20000000000000015,
                                       0.10000000000000014,
                                       0.0};

// The solver fails the plain solve (leaving `failedIterate` in x when
// given) and accepts the start point of every later solve.
void failPlainSolveOnly(std::vector<double> failedIterate = {}) {
    solverScript() = [failedIterate](const SolverCall&, int32_t* status, double* x,
                                     int32_t* QiErr) {
        if (solverCalls().size() == 1) {
            for (size_t j = 0; j < failedIterate.size(); ++j) x[j] = failedIterate[j];
            *QiErr = 1;
        }
        *status = 0;
        return 1;
    };
}

class Continuation : public BusFixture, public ::testing::WithParamInterface<int> {};

TEST_P(Continuation, FailedPlainSolveRunsElevenStepsInOrder) {
    const BusSystemCase& c = busCases[GetParam()];
    machine(c.base, 36373.1, 63000.0, 1e6);
    // Form C: the failed solve's last iterate of V[1, 1].im is written back
    // and kept through the restarts.
    const bool isFormC = c.form == formC;
    std::vector<double> failed;
    if (isFormC) failed = {123.5, 0.0, 0.0};
    failPlainSolveOnly(failed);
    EXPECT_EQ(callSystem(c.number), 0);
    const std::vector<SolverCall>& calls = solverCalls();
    ASSERT_EQ(calls.size(), 12u);
    // The message once, between the plain solve and the first step.
    EXPECT_EQ(countOf(homotopyMessage), 1);
    ASSERT_EQ(calls[1].messagesBefore, calls[0].messagesBefore + 1);
    EXPECT_EQ(capturedTexts()[calls[0].messagesBefore], homotopyMessage);
    // Tightened only while c < 0: the plain solve.
    EXPECT_EQ(calls[0].tolerance, 5e-11);
    EXPECT_EQ(calls[0].strictTolerance, 5e-11);
    const std::vector<double>& start = calls[0].f;
    for (size_t k = 1; k < calls.size(); ++k) {
        const SolverCall& step = calls[k];
        const double value = continuationValues[k - 1];
        EXPECT_EQ(step.status, nlStartWithJacobian) << k;
        EXPECT_EQ(step.tolerance, 1e-5) << k;
        EXPECT_EQ(step.strictTolerance, 5e-11) << k;
        EXPECT_EQ(step.messagesBefore, calls[1].messagesBefore) << k;
        // Each step restarts from the start values (V[1, 1].im of form C
        // from its last value), and its residuals are shifted by c times
        // those of the plain solve's start point.
        for (int j = 0; j < 3; ++j) {
            const double x0 = isFormC && j == 0 ? 123.5 : calls[0].x[j];
            EXPECT_EQ(step.x[j], x0) << k << " " << j;
        }
        for (int i = isFormC ? 1 : 0; i < 3; ++i)
            EXPECT_EQ(step.f[i], start[i] - value * start[i]) << "c " << value << " row " << i;
    }
    if (c.form == formA) {
        // At c = 1.0 the start point solves the shifted problem exactly.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[1].f[i], 0.0) << i;
    }
    // The last step solves the unshifted residuals.
    for (int i = isFormC ? 1 : 0; i < 3; ++i) EXPECT_EQ(calls[11].f[i], start[i]);
}

INSTANTIATE_TEST_SUITE_P(SystemsSixToNine, Continuation, ::testing::Range(4, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "System" + std::to_string(busCases[info.param].number);
                         });

TEST_F(BusFixture, FailedContinuationStepEndsTheCallWithoutWriteBack) {
    machine(tacBase, 36373.1, 63000.0, 1e6);
    solverScript() = [](const SolverCall&, int32_t* status, double* x, int32_t* QiErr) {
        const size_t k = solverCalls().size();
        if (k == 1) *QiErr = 1;
        if (k == 2 || k == 3)
            for (int j = 0; j < 3; ++j) x[j] += 1.0;  // converged elsewhere
        if (k == 4) {
            for (int j = 0; j < 3; ++j) x[j] = 999.0;
            *QiErr = 1;
        }
        *status = 0;
        return 1;
    };
    EXPECT_EQ(callSystem(6), 1);
    ASSERT_EQ(solverCalls().size(), 4u);
    EXPECT_EQ(countOf(homotopyMessage), 1);
    // The failed step (c = 0.8) started from the start values; they stay.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.w[busCases[4].slots[j]], solverCalls()[0].x[j]) << j;
}

TEST_F(BusFixture, QuietRetriesRunSilently) {
    machine(hespBase, 36373.1, 63000.0, 1e6);
    m.simulationInfo[simFlagWord] = flagQuiet;
    failPlainSolveOnly();
    EXPECT_EQ(callSystem(8), 0);
    EXPECT_EQ(solverCalls().size(), 12u);
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(BusFixture, SystemsOneToFourDoNotRetry) {
    for (int32_t number : {1, 2, 3, 4}) {
        machine(tacBase, 36373.1, 63000.0, 1e6);
        machine(hespBase, 36373.1, 63000.0, 1e6);
        solverCalls().clear();
        failPlainSolveOnly();
        EXPECT_EQ(callSystem(number), 1) << number;
        ASSERT_EQ(solverCalls().size(), 1u) << number;
        EXPECT_EQ(solverCalls()[0].tolerance, 1e-5) << number;
    }
    EXPECT_EQ(countOf(homotopyMessage), 0);
}

TEST_F(BusFixture, HomotopyOperatorUsedHandsTheFailureOver) {
    machine(tacBase, 36373.1, 63000.0, 1e6);
    homotopyOperatorUsed = 1;
    failPlainSolveOnly();
    EXPECT_EQ(callSystem(7), qiHomotopyStart);
    EXPECT_EQ(solverCalls().size(), 1u);
    EXPECT_EQ(homotopyActive, 1);
    EXPECT_EQ(errorStatus, qiHomotopyStart);
    EXPECT_EQ(countOf(homotopyMessage), 1);
}

TEST_F(BusFixture, RunningHomotopyStartsFromTheKeptValuesAndNeverRetries) {
    // Form A and form C: not even V[1, 1].im is reset, although this is the
    // first call of the initialization.
    for (int index : {4, 5}) {
        const BusSystemCase& c = busCases[index];
        machine(c.base, 36373.1, 63000.0, 1e6);
        homotopyActive = 1;
        homotopyLambda = 0.5;
        for (int j = 0; j < 3; ++j) m.w[c.slots[j]] = 1.0 + j;
        solverCalls().clear();
        failPlainSolveOnly();
        EXPECT_EQ(callSystem(c.number), 1) << c.number;
        ASSERT_EQ(solverCalls().size(), 1u) << c.number;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(solverCalls()[0].x[j], 1.0 + j) << c.number;
        // c = 1 - lambda: not tightened, nothing saved, no shift.
        EXPECT_EQ(solverCalls()[0].tolerance, 1e-5) << c.number;
    }
    EXPECT_EQ(countOf(homotopyMessage), 0);
}

// While the integrator forms its Jacobian: no tightening, no retry, and
// every solver step sees the residuals minus those the last solve before
// left behind.
class IntegratorJacobian : public BusFixture, public ::testing::WithParamInterface<int32_t> {};

TEST_P(IntegratorJacobian, OffsetsResidualsAndNeverRetries) {
    const int32_t number = GetParam();
    machine(tacBase, 36373.1, 63000.0, 1e6);
    machine(hespBase, 36373.1, 63000.0, 1e6);
    solverScript() = [](const SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    ASSERT_EQ(callSystem(number), 0);
    const std::vector<double> before = solverCalls()[0].f;
    machine(tacBase, 36000.0, 60000.0, 2e6);
    machine(hespBase, 36000.0, 60000.0, 2e6);
    m.simulationInfo[simJacobianEvaluation] = 1;
    ASSERT_EQ(callSystem(number), 0);
    ASSERT_EQ(callSystem(number), 0);
    m.simulationInfo[simJacobianEvaluation] = 0;
    ASSERT_EQ(callSystem(number), 0);
    const std::vector<SolverCall>& calls = solverCalls();
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[1].f[i], calls[3].f[i] - before[i]) << i;
        EXPECT_EQ(calls[2].f[i], calls[1].f[i]) << i;
    }
    EXPECT_EQ(calls[1].tolerance, 1e-5);
    EXPECT_EQ(calls[1].newtonOnly, 1);
    EXPECT_EQ(calls[3].tolerance, number >= 6 ? 5e-11 : 1e-5);
    // A failed plain solve meanwhile ends the call.
    m.simulationInfo[simJacobianEvaluation] = 1;
    failPlainSolveOnly();
    solverCalls().clear();
    EXPECT_EQ(callSystem(number), 1);
    EXPECT_EQ(solverCalls().size(), 1u);
    EXPECT_EQ(countOf(homotopyMessage), 0);
}

INSTANTIATE_TEST_SUITE_P(Systems, IntegratorJacobian, ::testing::Values(2, 6, 9));

// The real solver on a power that no bus voltage can carry: the plain
// solve fails, the message comes once, and the steps run until one fails.
TEST_F(BusFixture, RealSolverForcedFailureLogsOnceAndRetries) {
    machine(tacBase, 36373.1, 63000.0, 1e6);
    m.simulationInfo[simFlagWord] = 0;
    const int32_t QiErr = callSystem(6);
    EXPECT_EQ(countOf(homotopyMessage), 1);
    int solves = 0;
    for (const SolverCall& c : solverCalls()) solves += c.status == nlStartWithJacobian;
    EXPECT_GE(solves, 2);
    EXPECT_EQ(QiErr, 1);
}

}  // namespace
