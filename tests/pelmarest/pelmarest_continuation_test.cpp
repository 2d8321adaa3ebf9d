// System 1's residual continuation on the paths where a solve or an
// evaluation fails, against a scripted stand-in for the solver: the
// continuation starts from the last iterate evaluated once more, and the
// tolerance and the residual shift are applied after a failed evaluation
// as after a good one.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "nonlinear.h"
#include "pelmarest.h"
#include "pelmarestcall.h"

#define REAL_SOLVER __real__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_
#define WRAPPED_SOLVER __wrap__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_

namespace {

struct SolverCall {
    int32_t status;
    double tolerance;
    std::vector<double> x, f;
};

// System 1's solver calls only; system 2 is left to the real solver.
std::vector<SolverCall> calls;
std::function<void(size_t call, int32_t* status, double* x, int32_t* QiErr)> script;

}  // namespace

extern "C" void REAL_SOLVER(int32_t*, int32_t, int32_t, double*, double*, double*, double, double,
                            int32_t*, double*, int32_t, int32_t*, int32_t, int32_t, int32_t, double,
                            int32_t*, int32_t*, int32_t, const char* const*, const double*,
                            int32_t*);

extern "C" void WRAPPED_SOLVER(int32_t* status, int32_t mode, int32_t n, double* x, double* f,
                               double* fjac, double tolerance, double strictTolerance,
                               int32_t* info, double* work, int32_t workLength, int32_t* iwork,
                               int32_t flags, int32_t newtonOnly, int32_t systemNumber, double time,
                               int32_t* evalCounts, int32_t* jacobianCounts, int32_t systemCount,
                               const char* const* names, const double* nominals, int32_t* QiErr) {
    if (script && systemNumber == 1) {
        calls.push_back(
            {*status, tolerance, std::vector<double>(x, x + n), std::vector<double>(f, f + n)});
        script(calls.size(), status, x, QiErr);
        return;
    }
    REAL_SOLVER(status, mode, n, x, f, fjac, tolerance, strictTolerance, info, work, workLength,
                iwork, flags, newtonOnly, systemNumber, time, evalCounts, jacobianCounts,
                systemCount, names, nominals, QiErr);
}

namespace {

const char* const continuationText =
    "Trying to solve non-linear system using global homotopy-method.";

int countOf(const std::string& text) {
    int n = 0;
    for (const std::string& t : capturedTexts()) n += t == text;
    return n;
}

struct SystemOneContinuation : ::testing::Test {
    PelmarestCall m;
    int32_t request = requestInitialize, QiErr = 0;

    void SetUp() override {
        script = nullptr;
        calls.clear();
        ASSERT_EQ(m.call(requestInitialize), 0);
        startCapture();
    }
    void TearDown() override {
        script = nullptr;
        errorStatus = 0;
    }
    // One call of system 1 as its block calls it, after the initialization
    // solved it: the plain variables start at that solution.
    void callSystem1() {
        QiErr = 0;
        sectionActive = 1;
        initialCall = 1;
        nonlinearSystem1(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr,
                         m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr);
    }
};

// The solver tries a point, rejects it and fails back at its start point.
// The model is evaluated once more there, so the continuation's first
// solve starts where the failed one ended (not at the rejected trial
// point) and its residuals, shifted by 1.0 times the start residuals, are
// exactly zero.
TEST_F(SystemOneContinuation, StartsFromTheLastIterateEvaluatedOnceMore) {
    std::vector<double> base;
    script = [&](size_t call, int32_t* status, double* x, int32_t* qi) {
        if (call == 1) {
            base = calls[0].x;
            x[2] += 0.5;  // a plain variable, no start expression
            *status = 4;
        } else if (call == 2) {
            for (int i = 0; i < pelmarestSystem1Size; ++i) x[i] = base[i];
            *status = 0;
            *qi = 1;
        } else {
            *status = 0;
        }
    };
    callSystem1();
    EXPECT_EQ(QiErr, 0);
    EXPECT_EQ(countOf(continuationText), 1);
    ASSERT_EQ(calls.size(), 13u);  // trial, failure, then c = 1.0 ... 0
    EXPECT_EQ(calls[1].x[2], base[2] + 0.5);
    const SolverCall& first = calls[2];
    EXPECT_EQ(first.status, -11);
    EXPECT_EQ(first.tolerance, 1e-5);
    for (int i = 0; i < pelmarestSystem1Size; ++i) {
        EXPECT_EQ(first.x[i], base[i]) << i;
        EXPECT_EQ(first.f[i], 0.0) << i;
    }
}

// A failed first evaluation (a zero divisor in the torn part): the solver
// is still called with the tightened tolerance of the plain solve; the
// residuals of the start point are not taken from it, so a failure there
// is no plain-solve failure and starts no continuation.
TEST_F(SystemOneContinuation, FailedFirstEvaluationKeepsTheTightTolerance) {
    script = [](size_t, int32_t* status, double*, int32_t* qi) {
        *status = 0;
        *qi = 1;
    };
    const double saved = m.w[154];
    m.w[154] = 0;
    m.w[155] = 0;
    callSystem1();
    m.w[154] = saved;
    EXPECT_EQ(countOf("First evaluation failed for non-linear solver.\n"), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, -1);
    EXPECT_EQ(calls[0].tolerance, 5e-11);
    EXPECT_EQ(QiErr, 1);
    EXPECT_EQ(countOf(continuationText), 0);
}

// A failed evaluation at a trial point of the continuation's first solve
// (c = 1.0): the residuals kept from before the failure are shifted once
// more by c times the start residuals, with the continuation's tolerance.
TEST_F(SystemOneContinuation, FailedTrialEvaluationIsShiftedToo) {
    script = [&](size_t call, int32_t* status, double* x, int32_t* qi) {
        if (call == 2) {
            // A point where the torn part meets a zero divisor.
            for (int i : {0, 1, 5, 23, 24, 38}) x[i] = 0;
            *status = 4;
            return;
        }
        *status = 0;
        *qi = call == 1 || call == 3;
    };
    callSystem1();
    EXPECT_EQ(countOf(continuationText), 1);
    EXPECT_EQ(countOf("Non-linear solver will attempt to handle this problem.\n"), 1);
    ASSERT_EQ(calls.size(), 3u);
    const std::vector<double>& start = calls[0].f;
    for (int i = 0; i < pelmarestSystem1Size; ++i) EXPECT_EQ(calls[1].f[i], 0.0) << i;
    EXPECT_EQ(calls[2].status, 104);
    EXPECT_EQ(calls[2].tolerance, 1e-5);
    for (int i = 0; i < pelmarestSystem1Size; ++i) EXPECT_EQ(calls[2].f[i], -start[i]) << i;
    EXPECT_EQ(QiErr, 1) << "a failure during the continuation ends the call";
}

}  // namespace
