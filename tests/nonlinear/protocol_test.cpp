// The calling convention: start codes, fixed-step and continuation starts,
// counts, result codes and when the failure report is printed.
#include <math.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "capture.h"
#include "legacy.h"
#include "nonlinear.h"
#include "systems.h"

namespace {

// The exact solution is (0, 0), which lets a test begin at a point where both residuals are
// already zero.
void linearResiduals(const double* x, double* f) {
    f[0] = 2.0 * x[0] + x[1];
    f[1] = x[0] + 3.0 * x[1];
}
void linearJacobian(const double*, double* J) {
    J[0] = 2.0;
    J[1] = 1.0;
    J[2] = 1.0;
    J[3] = 3.0;
}

void squareResiduals(const double* x, double* f) { f[0] = x[0] * x[0] - 2.0; }
void squareJacobian(const double* x, double* J) { J[0] = 2.0 * x[0]; }

// Freudenstein and Roth from (0.5, -2): ends in a local minimum.
void freudensteinResiduals(const double* x, double* f) {
    f[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
    f[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
}
// The Jacobian is stored by columns: J[0] and J[1] are the derivatives of both residuals by x[0],
// J[2] and J[3] those by x[1].
void freudensteinJacobian(const double* x, double* J) {
    J[0] = 1.0;
    J[1] = 1.0;
    J[2] = (10.0 - 3.0 * x[1]) * x[1] - 2.0;
    J[3] = (3.0 * x[1] + 2.0) * x[1] - 14.0;
}
const TestSystem freudenstein = {
    "freudenstein", 2, freudensteinResiduals, freudensteinJacobian, {0.5, -2.0}, {}, {}};

// x^101 from 1: progress in every step, but slow enough to reach the
// evaluation limit.
void highPowerResiduals(const double* x, double* f) { f[0] = pow(x[0], 101); }
// A full Newton step multiplies x by 1 - 1/101, so from 1 it reaches only about 0.99, while the
// residual falls to roughly 0.37 of its value.
void highPowerJacobian(const double* x, double* J) { J[0] = 101.0 * pow(x[0], 100); }
const TestSystem highPower = {"highPower", 1, highPowerResiduals, highPowerJacobian, {1.0}, {}, {}};

// Makes a single call of the solver, which does not evaluate anything itself: the returned status
// tells the caller what to provide at m.x before the next call. The state of the solve lives in m
// between calls, so one SystemMemory must serve a whole solve.
int32_t call(SystemMemory& m, int32_t mode = 1, int32_t flags = 0) {
    solveNonlinearSystem(&m.status, mode, m.n, m.x.data(), m.f.data(), m.fjac.data(), 1e-5, 5e-11,
                         &m.info, m.work.data(), (int32_t)m.work.size(), m.iwork.data(), flags, 0,
                         1, 0.0, m.evalCounts, m.jacobianCounts, 2, nullptr, nullptr, &m.QiErr);
    return m.status;
}

}  // namespace

TEST(Protocol, WorkAreaSizes) {
    // These lengths fit 20 + 7 n + n (n + 1) / 2, that is 20 scalars, seven vectors and a packed
    // triangle: 20 + 21 + 6 = 47 for n = 3, and 20 + 2478 + 62835 = 65333 for n = 354.
    EXPECT_EQ(nonlinearWorkLength(3), 47);
    EXPECT_EQ(nonlinearIntegerWorkLength(3), 23);
    EXPECT_EQ(nonlinearWorkLength(354), 65333);
}

TEST(Protocol, StartAtAnExactSolutionTakesAZeroStep) {
    SystemMemory m(2);
    linearResiduals(m.x.data(), m.f.data());
    linearJacobian(m.x.data(), m.fjac.data());
    // Zero residuals do not end the solve at once. The solver first hands out a trial point, here
    // the same x, and reports convergence only after receiving the residuals for it.
    EXPECT_EQ(call(m), 4);
    EXPECT_EQ(m.x[0], 0.0);
    EXPECT_EQ(m.x[1], 0.0);
    linearResiduals(m.x.data(), m.f.data());
    EXPECT_EQ(call(m), 0);
    EXPECT_EQ(m.info, 1);
    EXPECT_EQ(m.QiErr, 0);
}

TEST(Protocol, EmptyStartsAskForTheResidualsAtX) {
    // None of these starts relies on m.f, which is left unfilled here; the solver asks for it with
    // status 1 and does not move x. While the solve is running, info is 10.
    for (int32_t start : {-1, 0, -5, -41}) {
        SystemMemory m(2);
        m.x = {0.25, -0.5};
        m.status = start;
        EXPECT_EQ(call(m), 1) << start;
        EXPECT_EQ(m.x[0], 0.25);
        EXPECT_EQ(m.x[1], -0.5);
        EXPECT_EQ(m.info, 10);
    }
}

TEST(Protocol, ImproperModeEndsAtOnceWithTheReport) {
    startCapture();
    startLegacyCapture();
    SystemMemory m(1);
    m.x = {1.0};
    squareResiduals(m.x.data(), m.f.data());
    squareJacobian(m.x.data(), m.fjac.data());
    // The status stays at the start code instead of becoming 0, so a caller that waits only for
    // status 0 would not notice this end; QiErr has to be tested as well.
    EXPECT_EQ(call(m, 4), -11);
    EXPECT_EQ(m.info, 0);
    EXPECT_EQ(m.QiErr, 1);
    ASSERT_GE(legacyTexts().size(), 6u);
    EXPECT_EQ(legacyTexts()[0], "ERROR: Failed to solve non-linear system using Newton solver.");
    EXPECT_EQ(legacyTexts()[5], "   Improper input parameters (wrong initialization)");
}

TEST(Protocol, NonPositiveNominalIsImproperInput) {
    SystemMemory m(1);
    m.x = {1.0};
    squareResiduals(m.x.data(), m.f.data());
    squareJacobian(m.x.data(), m.fjac.data());
    // The helper call() passes a null pointer for the nominal values, so this test calls the
    // solver directly.
    double nominal = 0.0;
    solveNonlinearSystem(&m.status, 1, 1, m.x.data(), m.f.data(), m.fjac.data(), 1e-5, 5e-11,
                         &m.info, m.work.data(), 0, m.iwork.data(), 0x400, 0, 1, 0.0, m.evalCounts,
                         m.jacobianCounts, 2, nullptr, &nominal, &m.QiErr);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.info, 0);
    EXPECT_EQ(m.QiErr, 1);
}

TEST(Protocol, CountsEveryEvaluationTheSolverReceives) {
    for (const TestSystem& s : testSystems()) {
        for (int32_t mode : {1, 2}) {
            SolveOptions options;
            options.mode = mode;
            SolveResult r = solveSystem(s, options);
            ASSERT_EQ(r.info, 1) << s.name;
            // The solver's own count must agree with the number of calls made, evaluations for
            // difference columns included.
            EXPECT_EQ(r.evalCount, r.calls) << s.name << " mode " << mode;
            // Adds up the statuses 2, each of which asks for a Jacobian; the 1 in the comparison
            // is the Jacobian that no status asked for. The last status is left out because
            // nothing is evaluated after it, and k + 1 < size also holds off an unsigned wrap when
            // the list is empty.
            int32_t requested = 0;
            for (size_t k = 0; k + 1 < r.statuses.size(); ++k) requested += r.statuses[k] == 2;
            EXPECT_EQ(r.jacobianCount, 1 + requested) << s.name;
        }
    }
}

// The report appears unless the quiet bit is set alone; QiErr is always set.
TEST(Protocol, FailureReportFollowsTheFlagWord) {
    struct Case {
        int32_t flags;
        bool report;
    };
    // 0x440 is the quiet bit 0x400 together with the log bit 0x40, which brings the report back.
    // The solve itself fails with info 4 in all three cases.
    for (Case c : {Case{0, true}, Case{0x400, false}, Case{0x440, true}}) {
        startCapture();
        startLegacyCapture();
        SolveOptions options;
        options.flags = c.flags;
        SolveResult r = solveSystem(freudenstein, options);
        EXPECT_EQ(r.info, 4);
        EXPECT_EQ(r.QiErr, 1);
        // The emptiness test must come first, since a quiet solve may leave no element 0 to read.
        bool printed =
            !legacyTexts().empty() &&
            legacyTexts()[0] == "ERROR: Failed to solve non-linear system using Newton solver.";
        EXPECT_EQ(printed, c.report) << c.flags;
    }
}

TEST(Protocol, EvaluationLimitEndsWithItsReport) {
    startCapture();
    startLegacyCapture();
    SolveResult r = solveSystem(highPower, SolveOptions());
    EXPECT_EQ(r.info, 2);
    EXPECT_EQ(r.QiErr, 1);
    EXPECT_GE(r.evalCount, 200);
    std::vector<std::string> expected = {
        "ERROR: Failed to solve non-linear system using Newton solver.",
        "To get more information: Turn on Simulation/Setup/Debug/Nonlinear solver diagnostics/Details",
        "Solution to systems of equations not found at time = 0",
        "   Nonlinear system of equations number = 1",
    };
    ASSERT_GE(legacyTexts().size(), 12u);
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(legacyTexts()[k], expected[k]);
    // Only the beginning is compared, because the number that follows depends on the course of the
    // iteration.
    EXPECT_EQ(legacyTexts()[4].rfind("   Infinity-norm of residue = ", 0), 0u);
    EXPECT_EQ(legacyTexts()[5],
              "   Number of calls to nonlinear solver VexNL has reached or exceeded");
    EXPECT_EQ(legacyTexts()[6], "   the maximum allowed number of function calls= 200");
    EXPECT_EQ(legacyTexts()[7],
              "   Accumulated number of residue       calc.: " + std::to_string(r.evalCount));
    EXPECT_EQ(legacyTexts()[8], "   Accumulated number of symbolic Jacobian calc.: 3");
    EXPECT_EQ(legacyTexts()[9], "   Last values of solution vector:");
    EXPECT_EQ(legacyTexts()[10], "   Last values of residual vector:");
    EXPECT_EQ(legacyTexts()[11], " ");
    // The headings of the last values go to the legacy channel, but the vectors themselves arrive
    // in the message channel. They are formatted here with the same %G, so the comparison does not
    // depend on the exact final values.
    char x[64], f[64];
    snprintf(x, sizeof x, "{ %G }", r.x[0]);
    snprintf(f, sizeof f, "{ %G }", r.f[0]);
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{x, f}));
}

// -11 - k takes exactly k steps and returns the last trial point unevaluated.
TEST(Protocol, FixedStepStartsTakeExactlyKSteps) {
    for (int32_t k = 1; k <= 8; ++k) {
        SystemMemory m(1);
        m.x = {1.0};
        // For k = 3 the start is -14 and the status then counts down the steps left: 12 after the
        // first call, 11 after the second and 0 after the third.
        m.status = -11 - k;
        int32_t calls = 0;
        for (;;) {
            squareResiduals(m.x.data(), m.f.data());
            // The status is negative only before the first call, so the Jacobian is given once and
            // the later steps must manage without a new one.
            if (m.status < 0) squareJacobian(m.x.data(), m.fjac.data());
            call(m);
            ++calls;
            if (m.status == 0) break;
            ASSERT_EQ(m.status, 11 + k - calls - 1 + 0) << k;
        }
        EXPECT_EQ(calls, k);
        // Here info 1 does not promise a small residual: for k = 1 the point 1.5 is returned with
        // a residual of 0.25.
        EXPECT_EQ(m.info, 1);
        EXPECT_EQ(m.QiErr, 0);
        if (k == 1) {
            // At 1 the residual is -1 and the derivative 2, so the full step is 0.5.
            EXPECT_EQ(m.x[0], 1.5);  // the Newton point from 1
        }
    }
}

// Mode 3 takes the caller's Jacobian of the first call only from a start
// that hands one over; after -1 or -10 the first Jacobian is a difference one.
TEST(Protocol, ModeThreeWithoutAStartJacobianFormsDifferences) {
    for (int32_t start : {-1, -10}) {
        SystemMemory m(1);
        m.x = {1.0};
        // The true derivative at 1 is 2. With -7 the first step would go the wrong way, to about
        // 0.857, so using this value by mistake would show.
        m.fjac = {-7.0};  // never filled by the caller
        m.status = start;
        // Start -1 comes without residuals and needs one extra call that asks for them; -10
        // expects them to be filled in already.
        if (start == -1) {
            EXPECT_EQ(call(m, 3), 1);
        }
        squareResiduals(m.x.data(), m.f.data());
        // Status 3 asks for the residuals at a point with one variable perturbed, from which a
        // column of the Jacobian is formed.
        EXPECT_EQ(call(m, 3), 3) << start;
        SolveOptions options;
        options.mode = 3;
        options.start = start;
        SolveResult r = solveSystem(testSystems()[0], options);
        EXPECT_EQ(r.info, 1) << start;
        EXPECT_NEAR(r.x[0], sqrt(2.0), 1e-5) << start;
    }
}

// A continuation start reuses the kept factorization; -21 takes one step.
TEST(Protocol, ContinuationStartsUseTheKeptFactorization) {
    SolveOptions options;
    const TestSystem& square = testSystems()[0];
    SystemMemory m(1);
    m.x = {1.0};
    // The residuals are evaluated before the test for status 0, so that m.f belongs to the final
    // m.x when the loop ends.
    for (;;) {
        square.residuals(m.x.data(), m.f.data());
        if (m.status == 2 || m.status == -11) square.jacobian(m.x.data(), m.fjac.data());
        if (m.status == 0) break;
        call(m);
    }
    ASSERT_EQ(m.info, 1);
    double root = m.x[0];
    // R follows the 20 scalars and the seven vectors of length n, which puts it at index 27 for n
    // = 1.
    double kept = m.work[20 + 7 * 1];  // R, the scaled derivative
    // The same system from a nearby point, one step with the kept factors.
    m.x[0] = root + 0.01;
    // A continuation start takes the residuals at the moved point from the caller, so they must be
    // refreshed before the call; the Jacobian is left alone.
    squareResiduals(m.x.data(), m.f.data());
    m.status = -21;
    call(m);
    // The single step is complete after one call, and m.x is the new point, for which m.f has not
    // been evaluated.
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.info, 1);
    EXPECT_EQ(m.work[20 + 7], kept);
    // With the exact slope at the root, a step from 0.01 away would leave an error of about 0.01^2
    // / (2 * 1.414) = 0.000035. The wider bound leaves room for a kept factor that only
    // approximates that slope.
    EXPECT_LT(fabs(m.x[0] - root), 0.001);
    // -20 iterates to convergence without asking for a Jacobian first.
    m.x[0] = root + 0.01;
    squareResiduals(m.x.data(), m.f.data());
    m.status = -20;
    // The loop below also stops on QiErr, so an old value would end it after the first call.
    m.QiErr = 0;
    std::vector<int32_t> statuses;
    for (;;) {
        // The call comes first because the residuals for the start are already in m.f; afterwards
        // each pass supplies what the returned status asks for.
        call(m);
        statuses.push_back(m.status);
        if (m.status == 0 || m.QiErr) break;
        squareResiduals(m.x.data(), m.f.data());
        if (m.status == 2) squareJacobian(m.x.data(), m.fjac.data());
    }
    // The first answer is a trial point, 4, and not a request for a Jacobian, 2.
    EXPECT_EQ(statuses[0], 4);
    EXPECT_EQ(m.info, 1);
    EXPECT_NEAR(m.x[0], sqrt(2.0), 1e-9);
}

// For n = 1 the first negative residual and the first point beyond the root
// bracket it.
TEST(Protocol, OneVariableRecordsTheBracket) {
    SystemMemory m(1);
    m.x = {1.0};
    squareResiduals(m.x.data(), m.f.data());
    squareJacobian(m.x.data(), m.fjac.data());
    call(m);
    // The residual at 1 is -1, so this point becomes the negative end and sets bit 1 of the flags.
    EXPECT_EQ(m.work[17], 1.0);  // negativeEnd
    EXPECT_EQ(m.iwork[19] & 3, 1);
    EXPECT_EQ(m.x[0], 1.5);
    squareResiduals(m.x.data(), m.f.data());
    call(m);
    // The residual at 1.5 is 0.25, so this point becomes the positive end and sets bit 2; the
    // flags are now 1 + 2 = 3.
    EXPECT_EQ(m.work[18], 1.5);  // positiveEnd
    EXPECT_EQ(m.iwork[19] & 3, 3);
}

// Full Gauss-Newton steps (no trust region): the systems that Newton's
// method solves from their start values (not the diode, whose exponential
// overflows on the first full step).
TEST(Protocol, NewtonOnlyConverges) {
    for (const TestSystem& s : testSystems()) {
        if (std::string(s.name) == "diode") continue;
        SolveOptions options;
        // Every step is taken in full, so convergence here depends on the start values of each
        // system.
        options.newtonOnly = 1;
        SolveResult r = solveSystem(s, options);
        EXPECT_EQ(r.QiErr, 0) << s.name;
        EXPECT_EQ(r.info, 1) << s.name;
    }
}

TEST(Protocol, SuccessSummaryWithTheLogBit) {
    startCapture();
    SolveOptions options;
    options.flags = 0x40;
    const char* names[] = {"x"};
    options.names = names;
    SolveResult r = solveSystem(testSystems()[0], options);
    ASSERT_EQ(r.info, 1);
    std::vector<std::string> texts = capturedTexts();
    // Three header lines and six closing lines are checked, so nine texts are the least with which
    // the two groups do not overlap.
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ(texts[0], " ");
    EXPECT_EQ(texts[1], "Solving nonlinear system of equations number = 1");
    EXPECT_EQ(texts[2], "        iteratively at Time = 0");
    // The summary is addressed from the end because the number of texts between it and the header
    // is not fixed.
    size_t k = texts.size();
    char norm[80];
    snprintf(norm, sizeof norm, "  Solution: Infinity-norm of residue = %G", fabs(r.f[0]));
    char count[80];
    snprintf(count, sizeof count, "            Acc. number of residue     calc.: %d", r.evalCount);
    char jacobians[80];
    snprintf(jacobians, sizeof jacobians, "            Acc. number of symbolic Jacobian calc.: %d",
             r.jacobianCount);
    char value[80], residual[80];
    snprintf(value, sizeof value, "x = %G", r.x[0]);
    snprintf(residual, sizeof residual, "{ %G }", r.f[0]);
    EXPECT_EQ(texts[k - 6], norm);
    EXPECT_EQ(texts[k - 5], count);
    EXPECT_EQ(texts[k - 4], jacobians);
    // The solution is printed under the name given in the options, while the residual has no name
    // and appears in braces.
    EXPECT_EQ(texts[k - 3], value);
    EXPECT_EQ(texts[k - 2], "Residual:");
    EXPECT_EQ(texts[k - 1], residual);
}

// With the diagnostics bit a failed solve prints the scan along the last
// search direction: a base row and at least 20 points.
TEST(Protocol, DiagnosticsScanAfterAFailure) {
    startCapture();
    SolveOptions options;
    // The quiet bit is set as well: it silences the failure report but not the scan.
    options.flags = 0x100 | 0x400;
    SolveResult r = solveSystem(freudenstein, options);
    EXPECT_EQ(r.info, 4);
    std::vector<std::string> texts = capturedTexts();
    size_t start = 0;
    while (start < texts.size() && texts[start] != "Amat={") ++start;
    ASSERT_LT(start, texts.size());
    // The search direction is printed nine texts before the opening of the matrix, with the
    // plotting instructions in between.
    EXPECT_EQ(texts[start - 9].rfind("Search direction{", 0), 0u);
    EXPECT_EQ(texts[start - 1], "");
    EXPECT_EQ(texts[start + 1].rfind("{ 0, ", 0), 0u);
    size_t rows = 0;
    size_t k = start + 1;
    for (; k < texts.size() && texts[k].rfind("{ ", 0) == 0; ++k) {
        ++rows;
        // The last row closes the matrix, and leaving the loop here keeps k on that row, so that
        // the next two texts are k + 1 and k + 2.
        if (texts[k].find("}};") != std::string::npos) break;
    }
    EXPECT_GE(rows, 21u);
    ASSERT_LT(k + 2, texts.size());
    EXPECT_NE(texts[k].find("}};"), std::string::npos);
    EXPECT_EQ(texts[k + 1], "plotArray(Amat[:,1],Amat[:,2],-1);");
    EXPECT_EQ(texts[k + 2], "");
}

// Three failed steps in a row after a start below -30 end the solve instead
// of asking for a new Jacobian; the shallow variant restarts such a start.
TEST(Protocol, DeepContinuationForbidsNewJacobians) {
    SystemMemory m(2);
    m.x = {0.5, -2.0};
    m.status = -11;
    // This solve ends in the local minimum with status 0 and the error flag set, so QiErr is
    // cleared before the continuation that follows.
    for (;;) {  // a first solve leaves its factorization behind
        freudensteinResiduals(m.x.data(), m.f.data());
        if (m.status == 2 || m.status == -11) freudensteinJacobian(m.x.data(), m.fjac.data());
        if (m.status == 0) break;
        call(m, 1, 0x400);
    }
    m.QiErr = 0;
    freudensteinResiduals(m.x.data(), m.f.data());
    // -40 is still a continuation start; -41 is treated as an empty one and answered with a
    // request for residuals.
    m.status = -40;
    std::vector<int32_t> statuses;
    // The bound keeps the test from running forever if the solver does not end. Only residuals are
    // supplied, since a request for a Jacobian would already fail the count below.
    for (int k = 0; k < 1000; ++k) {
        call(m, 1, 0x400);
        statuses.push_back(m.status);
        if (m.status == 0 || m.QiErr) break;
        freudensteinResiduals(m.x.data(), m.f.data());
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 2), 0);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.iwork[19], 1);

    // With the switch at 0, the start -35 is answered with 1, as an empty start is, instead of
    // continuing from the kept factorization.
    solverDeepContinuation = 0;
    m.status = -35;
    m.QiErr = 0;
    EXPECT_EQ(call(m), 1);
    // The switch is global and must be set back for the tests that run later; the check above is
    // an EXPECT, so this line is reached even when it fails.
    solverDeepContinuation = 1;
}
