// Recovery: the singular-Jacobian search, failed evaluations handed back by
// the frame's recovery point, and the points the solver goes on from after
// a failure.
#include <math.h>
#include <setjmp.h>

#include <gtest/gtest.h>

#include "capture.h"
#include "dsblock5.h"
#include "legacy.h"
#include "matrixop.h"
#include "messages.h"
#include "nonlinear.h"
#include "systems.h"

namespace {

int32_t call(SystemMemory& m, int32_t mode = 1, int32_t flags = 0) {
    solveNonlinearSystem(&m.status, mode, m.n, m.x.data(), m.f.data(), m.fjac.data(), 1e-5, 5e-11,
                         &m.info, m.work.data(), (int32_t)m.work.size(), m.iwork.data(), flags, 0,
                         1, 0.0, m.evalCounts, m.jacobianCounts, 2, nullptr, nullptr, &m.QiErr);
    return m.status;
}

// Offsets of the work vectors for n variables.
double* wa2(SystemMemory& m) { return m.work.data() + 20 + 2 * m.n; }
double* wa4(SystemMemory& m) { return m.work.data() + 20 + 4 * m.n; }

// x1 - 1 = 0, x2 - 2 = 0 and a third residual that no variable moves: the
// Jacobian has a zero row and column and stays singular everywhere.
void stuckResiduals(const double* x, double* f) {
    f[0] = x[0] - 1.0;
    f[1] = x[1] - 2.0;
    f[2] = 1.0;
}
void stuckJacobian(const double*, double* J) {
    J[0] = 1.0;
    J[4] = 1.0;
}

// One frame evaluation of the tests: residuals and Jacobian by function
// pointers, failing (through checkedPower) where `fails` says so.
struct Evaluation {
    void (*residuals)(const double* x, double* f);
    void (*jacobian)(const double* x, double* J);
    bool (*fails)(const double* x);
    int32_t evaluations = 0;
    Real* temporary = nullptr;  // taken from Realbuffer by every evaluation
};

int32_t evaluate(void* context, const double* x, double* f, double* fjac, int32_t jacobian) {
    Evaluation* e = static_cast<Evaluation*>(context);
    e->evaluations += 1;
    e->temporary = allocateReals(16);
    if (e->fails && e->fails(x)) checkedPower("x[0]", -1.0, "0.5", 0.5);
    e->residuals(x, f);
    if (jacobian) e->jacobian(x, fjac);
    return 0;
}

NonlinearSystemCall frameCall(SystemMemory& m, int32_t flags = 0) {
    NonlinearSystemCall c{};
    c.status = &m.status;
    c.mode = 1;
    c.n = m.n;
    c.x = m.x.data();
    c.f = m.f.data();
    c.fjac = m.fjac.data();
    c.tolerance = 1e-5;
    c.strictTolerance = 5e-11;
    c.info = &m.info;
    c.work = m.work.data();
    c.workLength = (int32_t)m.work.size();
    c.iwork = m.iwork.data();
    c.flags = flags;
    c.systemNumber = 1;
    c.evalCounts = m.evalCounts;
    c.jacobianCounts = m.jacobianCounts;
    c.systemCount = 2;
    c.QiErr = &m.QiErr;
    return c;
}

}  // namespace

// Perturbations of x1, x2, x3 in turn by eps max(|x|, 1) with eps running
// 1e-5, -1e-5, 1e-4, -1e-4, 1e-3, -1e-3, 2e-3, ...; after -0.128 the search
// gives up and the next Jacobian is formed by differences.
TEST(SingularSearch, PerturbsOneVariableAtATimeThenGivesUp) {
    startCapture();
    SystemMemory m(3);
    const double base[3] = {0.0, 0.0, 5.0};
    m.x.assign(base, base + 3);
    stuckResiduals(m.x.data(), m.f.data());
    stuckJacobian(m.x.data(), m.fjac.data());
    std::vector<std::vector<double>> asked;
    int32_t next = call(m, 1, 0x100);
    while (next == 1 || next == 2) {
        if (next == 1) asked.push_back(m.x);
        stuckResiduals(m.x.data(), m.f.data());
        if (next == 2) {
            for (double& v : m.fjac) v = 0.0;
            stuckJacobian(m.x.data(), m.fjac.data());
        }
        next = call(m, 1, 0x100);
    }
    const double schedule[] = {1e-5,  -1e-5,  1e-4,  -1e-4,  1e-3,  -1e-3, 2e-3,
                               -2e-3, 4e-3,   -4e-3, 8e-3,   -8e-3, 0.016, -0.016,
                               0.032, -0.032, 0.064, -0.064, 0.128, -0.128};
    ASSERT_EQ(asked.size(), 3 * 20 + 1u);
    for (size_t s = 0; s < 20; ++s) {
        for (int k = 0; k < 3; ++k) {
            const std::vector<double>& x = asked[3 * s + k];
            for (int j = 0; j < 3; ++j) {
                double expected = base[j];
                if (j == k) expected += schedule[s] * fmax(fabs(base[j]), 1.0);
                EXPECT_NEAR(x[j], expected, 1e-12) << "step " << s << " variable " << k;
            }
        }
    }
    // Given up: the base point once more, then a difference column.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(asked.back()[j], base[j], 1e-12);
    EXPECT_EQ(next, 3);
    std::vector<std::string> texts = capturedTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Using Numeric Jacobian"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Singular Jacobian matrix"), texts.end());
}

// A point of the search that cannot be evaluated sends the search back to
// the point it began at, with that point's residuals, and it goes on with
// the next perturbation.
TEST(SingularSearch, FailedSearchPointReturnsToTheSearchBase) {
    SystemMemory m(3);
    const double base[3] = {0.0, 0.0, 5.0};
    m.x.assign(base, base + 3);
    stuckResiduals(m.x.data(), m.f.data());
    stuckJacobian(m.x.data(), m.fjac.data());
    int32_t status = call(m);
    // Evaluate as asked until x3 is the perturbed variable.
    while (!(status == 1 && m.x[2] != base[2])) {
        ASSERT_TRUE(status == 1 || status == 2);
        stuckResiduals(m.x.data(), m.f.data());
        if (status == 2) {
            for (double& v : m.fjac) v = 0.0;
            stuckJacobian(m.x.data(), m.fjac.data());
        }
        status = call(m);
    }
    m.f.assign(3, NAN);
    m.status += 100;
    EXPECT_EQ(call(m), 2);  // a Jacobian at the base point, with its residuals
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.x[j], base[j]);
    EXPECT_EQ(m.f[0], -1.0);
    EXPECT_EQ(m.f[1], -2.0);
    EXPECT_EQ(m.f[2], 1.0);
    stuckResiduals(m.x.data(), m.f.data());
    for (double& v : m.fjac) v = 0.0;
    stuckJacobian(m.x.data(), m.fjac.data());
    EXPECT_EQ(call(m), 1);  // the search goes on: x1 by -1e-5
    EXPECT_NEAR(m.x[0], -1e-5, 1e-15);
    EXPECT_EQ(m.x[1], 0.0);
    EXPECT_EQ(m.x[2], 5.0);
}

namespace {
// Singular at x2 = 0 (zero second row and column); at x2 != 0 the second
// residual jumps to 10, so the perturbed point has a larger error; points
// strictly between 0 and 1e-5 cannot be evaluated.
void jumpResiduals(const double* x, double* f) {
    f[0] = x[0];
    f[1] = x[1] != 0.0 ? 10.0 : 1.0;
}
void jumpJacobian(const double* x, double* J) {
    J[0] = 1.0;
    J[3] = x[1] != 0.0 ? 1.0 : 0.0;
}
}  // namespace

// When the halving towards the search's start keeps failing, the search
// gives up from the point it began at, with its residuals.
TEST(SingularSearch, FailedHalvingPointsGiveUpAtTheSearchBase) {
    SystemMemory m(2);
    m.x = {0.0, 0.0};
    jumpResiduals(m.x.data(), m.f.data());
    jumpJacobian(m.x.data(), m.fjac.data());
    int32_t status = call(m);
    int32_t failures = 0;
    for (int k = 0; k < 200 && (status == 1 || status == 2 || status == 88); ++k) {
        if (status == 88 && m.x[1] > 0.0 && m.x[1] < 1e-5) {
            m.status += 100;
            ++failures;
        } else {
            jumpResiduals(m.x.data(), m.f.data());
            if (status == 2) {
                for (double& v : m.fjac) v = 0.0;
                jumpJacobian(m.x.data(), m.fjac.data());
            }
        }
        status = call(m);
    }
    EXPECT_GT(failures, 20);
    // Gave up: a difference column at the base point, whose residuals are
    // the base residuals.
    ASSERT_EQ(status, 3);
    EXPECT_EQ(m.x[1], 0.0);
    EXPECT_GT(m.x[0], 0.0);
    EXPECT_EQ(wa2(m)[0], 0.0);
    EXPECT_EQ(wa2(m)[1], 1.0);
}

namespace {
void shiftedResiduals(const double* x, double* f) {
    f[0] = x[0] * x[0] - 2.0;
    f[1] = x[1] - 3.0;
}
}  // namespace

// A difference column that cannot be evaluated in the first Jacobian: the
// variable is put back and the solve ends at the base point with its
// residuals, reported as the failure it is (not as converged).
TEST(FailedEvaluations, FailedDifferenceColumnKeepsTheBasePoint) {
    SystemMemory m(2);
    m.x = {1.0, 1.0};
    m.status = -10;
    shiftedResiduals(m.x.data(), m.f.data());
    ASSERT_EQ(call(m, 2), 3);  // column 1
    shiftedResiduals(m.x.data(), m.f.data());
    ASSERT_EQ(call(m, 2), 3);  // column 2: x2 perturbed, its evaluation fails
    EXPECT_GT(m.x[1], 1.0);
    m.f.assign(2, NAN);
    m.status += 100;
    EXPECT_EQ(call(m, 2, 0x400), 0);
    EXPECT_EQ(m.info, 3);
    EXPECT_EQ(m.QiErr, 1);
    EXPECT_EQ(m.x[0], 1.0);
    EXPECT_EQ(m.x[1], 1.0);
    EXPECT_EQ(m.f[0], -1.0);
    EXPECT_EQ(m.f[1], -2.0);
}

// A Jacobian that cannot be evaluated is replaced by a difference Jacobian
// around the point's residuals as they were before the failed request.
TEST(FailedEvaluations, FailedJacobianFallsBackToDifferences) {
    SystemMemory m(2);
    m.x = {1.0, 1.0};
    m.status = -1;
    ASSERT_EQ(call(m), 1);
    shiftedResiduals(m.x.data(), m.f.data());
    ASSERT_EQ(call(m), 2);
    m.f.assign(2, NAN);
    m.status += 100;
    EXPECT_EQ(call(m), 3);
    EXPECT_EQ(wa2(m)[0], -1.0);  // the base residuals of the difference Jacobian
    EXPECT_EQ(wa2(m)[1], -2.0);
    EXPECT_GT(m.x[0], 1.0);
    EXPECT_EQ(m.x[1], 1.0);
}

namespace {
void freudensteinResiduals(const double* x, double* f) {
    f[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
    f[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
}
void freudensteinJacobian(const double* x, double* J) {
    J[0] = 1.0;
    J[1] = 1.0;
    J[2] = (10.0 - 3.0 * x[1]) * x[1] - 2.0;
    J[3] = (3.0 * x[1] + 2.0) * x[1] - 14.0;
}
}  // namespace

// A scan point that cannot be evaluated ends the solve at the scan's base
// point with its residuals.
TEST(FailedEvaluations, FailedScanPointEndsAtTheBasePoint) {
    SystemMemory m(2);
    m.x = {0.5, -2.0};
    std::vector<double> scanBase;
    int32_t scanPoints = 0;
    for (int k = 0; k < 10000; ++k) {
        if (m.status == 5 && ++scanPoints == 3) {
            scanBase.assign(wa4(m), wa4(m) + 2);
            m.status += 100;
        } else {
            freudensteinResiduals(m.x.data(), m.f.data());
            if (m.status == 2 || m.status == -11) freudensteinJacobian(m.x.data(), m.fjac.data());
        }
        call(m, 1, 0x500);
        if (m.status == 0 || m.QiErr) break;
    }
    ASSERT_EQ(scanBase.size(), 2u);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.QiErr, 1);
    EXPECT_EQ(m.x[0], scanBase[0]);
    EXPECT_EQ(m.x[1], scanBase[1]);
    double f[2];
    freudensteinResiduals(scanBase.data(), f);
    EXPECT_NEAR(m.f[0], f[0], 1e-12 * fabs(f[0]));
    EXPECT_NEAR(m.f[1], f[1], 1e-12 * fabs(f[1]));
}

namespace {
bool tooFar(const double* x) { return x[0] > 10.0; }
void cubeResiduals(const double* x, double* f) { f[0] = x[0] * x[0] * x[0] - 1.0; }
void cubeJacobian(const double* x, double* J) { J[0] = 3.0 * x[0] * x[0]; }
}  // namespace

// A trial point outside the model's domain halves the trust region and
// counts as a failed step; the frame reports it and the solve goes on.
TEST(FailedEvaluations, FailedTrialStepShrinksTheTrustRegion) {
    startCapture();
    SystemMemory m(1);
    m.x = {0.1};
    Evaluation e{cubeResiduals, cubeJacobian, tooFar};
    NonlinearSystemCall c = frameCall(m);
    EXPECT_EQ(nonlinearSystemLoop(&c, evaluate, &e), nlLoopEnded);
    EXPECT_EQ(m.info, 1);
    EXPECT_EQ(m.QiErr, 0);
    EXPECT_NEAR(m.x[0], 1.0, 1e-9);
    std::vector<std::string> texts = capturedTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "The following error was detected at time: 0");
    EXPECT_EQ(texts[1], "\nModel error - power: (x[0]) ** (0.5) = (-1) ** (0.5)\n");
    EXPECT_EQ(texts[2], "Non-linear solver will attempt to handle this problem.\n");
}

TEST(FailedEvaluations, FailedTrialStepCountsAsAFailure) {
    SystemMemory m(1);
    m.x = {0.1};
    cubeResiduals(m.x.data(), m.f.data());
    cubeJacobian(m.x.data(), m.fjac.data());
    ASSERT_EQ(call(m), 4);
    ASSERT_TRUE(tooFar(m.x.data()));
    double delta = m.work[1];
    m.status += 100;
    call(m);
    EXPECT_EQ(m.work[1], 0.5 * delta);
    EXPECT_EQ(m.iwork[8], 1);        // ncfail
    EXPECT_EQ(m.work[20 + 4], 0.1);  // the next trial starts from the base point
    EXPECT_LT(m.x[0], 0.1 + 0.5 * (33.4 - 0.1));
}

namespace {
bool belowZero(const double* x) { return x[0] < 0.0; }
void rootResiduals(const double* x, double* f) { f[0] = x[0] - 2.0; }
void rootJacobian(const double*, double* J) { J[0] = 1.0; }
bool atZero(const double* x) { return x[0] == 0.0; }
}  // namespace

// The first evaluation fails, then the point perturbed by 1e-8 (|x| + 1):
// the solve ends with the report that no residual could be evaluated.
TEST(FailedEvaluations, FailuresAtTheStartPointEndTheSolve) {
    startCapture();
    startLegacyCapture();
    SystemMemory m(1);
    m.x = {-1.0};
    Evaluation e{rootResiduals, rootJacobian, belowZero};
    NonlinearSystemCall c = frameCall(m);
    EXPECT_EQ(nonlinearSystemLoop(&c, evaluate, &e), nlLoopEnded);
    EXPECT_EQ(m.info, 4);
    EXPECT_EQ(m.QiErr, 1);
    EXPECT_EQ(e.evaluations, 3);
    EXPECT_EQ(m.x[0], -1.0 + 1e-8 * 2.0);
    const std::string header = "The following error was detected at time: 0";
    const std::string power = "\nModel error - power: (x[0]) ** (0.5) = (-1) ** (0.5)\n";
    std::vector<std::string> expected = {
        header,  power, "First evaluation failed for non-linear solver.\n",
        header,  power, "Non-linear solver will attempt to handle this problem.\n",
        header,  power, "Non-linear solver will attempt to handle this problem.\n",
        "{ -1 }"};
    EXPECT_EQ(capturedTexts(), expected);
    ASSERT_GE(legacyTexts().size(), 7u);
    EXPECT_EQ(legacyTexts()[4],
              "   Failed to evaluate any residual. Try to give better start-values.");
    EXPECT_EQ(legacyTexts()[5], "   Iteration is not making good progress.");
    EXPECT_EQ(legacyTexts().back(), "   Last values of solution vector:");
}

// Only the start point fails: after the perturbation the solve converges.
TEST(FailedEvaluations, PerturbedStartPointRecovers) {
    SystemMemory m(1);
    m.x = {0.0};
    Evaluation e{rootResiduals, rootJacobian, atZero};
    NonlinearSystemCall c = frameCall(m, 0x400);
    double timeEvents[4] = {0, 0, 0, 0};
    int32_t simulationInfo[11] = {0, 0x400, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    setSimulationRecords(timeEvents, simulationInfo);
    startCapture();
    EXPECT_EQ(nonlinearSystemLoop(&c, evaluate, &e), nlLoopEnded);
    EXPECT_EQ(m.info, 1);
    EXPECT_EQ(m.QiErr, 0);
    EXPECT_NEAR(m.x[0], 2.0, 1e-9);
    EXPECT_TRUE(capturedTexts().empty());  // quiet: neither the error nor the frame
    setSimulationRecords(nullptr, nullptr);
}

// The frame gives back only the failed evaluation's temporaries: the
// enclosing code's stay valid, and the enclosing recovery point is armed
// again, after a recovered failure and after a stop.
TEST(Frame, RecoveryKeepsTheEnclosingTemporariesAndRecoveryPoint) {
    jmp_buf outer;
    errorJump = &outer;
    Real* enclosing = allocateReals(4);
    for (int k = 0; k < 4; ++k) enclosing[k] = 7.0 + k;
    Real* entryPosition = currentMark.place.Realbuffer;
    char* entryString = stringmark;
    FunctionNameEntry outerName;
    outerName.name = "Outer.function";
    outerName.next = nullptr;
    functionStack = &outerName;

    SystemMemory m(1);
    m.x = {0.1};
    Evaluation e{cubeResiduals, cubeJacobian, tooFar};
    NonlinearSystemCall c = frameCall(m, 0x400);
    EXPECT_EQ(nonlinearSystemLoop(&c, evaluate, &e), nlLoopEnded);
    EXPECT_EQ(m.info, 1);
    EXPECT_EQ(errorJump, &outer);
    EXPECT_EQ(errorStatus, 0);
    EXPECT_EQ(functionStack, &outerName);
    EXPECT_EQ(stringmark, entryString);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(enclosing[k], 7.0 + k);
    // The evaluations' temporaries follow the enclosing ones.
    EXPECT_GE(e.temporary, entryPosition);
    errorJump = nullptr;
    functionStack = nullptr;
}

TEST(Frame, OverCapacityGivesUpTheSystem) {
    startCapture();
    SystemMemory m(1);
    Evaluation e{rootResiduals, rootJacobian, nullptr};
    NonlinearSystemCall c = frameCall(m);
    c.systemNumber = 3;
    EXPECT_EQ(nonlinearSystemLoop(&c, evaluate, &e), nlLoopOverCapacity);
    EXPECT_EQ(e.evaluations, 0);
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{
                                   "Internal error: The capacity for solving nonlinear systems "
                                   "of equations, QNLmax, needs to be increased"}));
}

namespace {
int32_t stopAtOnce(void*, const double*, double*, double*, int32_t) { return 2; }
}  // namespace

TEST(Frame, StopCodeOfTheEvaluationLeavesTheLoop) {
    jmp_buf outer;
    errorJump = &outer;
    SystemMemory m(1);
    NonlinearSystemCall c = frameCall(m);
    EXPECT_EQ(nonlinearSystemLoop(&c, stopAtOnce, nullptr), 2);
    EXPECT_EQ(errorJump, &outer);
    EXPECT_EQ(m.status, -11);
    errorJump = nullptr;
}
