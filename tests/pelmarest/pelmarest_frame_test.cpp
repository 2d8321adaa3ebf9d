// The frames of Pelmarest's nonlinear systems driven by a scripted
// stand-in for the solver (linked in place of solveNonlinearSystem): the
// residual continuation of system 1 and its message, the hand-over to the
// global homotopy, the blending continuation of system 2 with a retry,
// the recovery after failed evaluations and when the Jacobian is formed.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "nonlinear.h"
#include "pelmarest.h"
#include "pelmarestcall.h"

// The linker's wrap option sends a call of a symbol to its __wrap_ name and leaves the original
// reachable under __real_. The text after the prefix is the C++ mangled name, which encodes the
// parameter types, so a changed solver signature needs both macros changed too.
#define REAL_SOLVER __real__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_
#define WRAPPED_SOLVER __wrap__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_

namespace {

// What the frame handed to the solver, copied on entry. The vectors are copies because the script
// may overwrite x and the frame reuses its arrays for the next call.
struct SolverCall {
    int32_t system;
    int32_t status;
    double tolerance;
    std::vector<double> x, f;
    bool jacobianWritten;
    bool workClear;
    // The load step w[72] at the moment of the call. The blending continuation changes it between
    // solves, so the sequence of these values shows the path it took.
    double w72;
};

// Filled only while a script is set. Entries of different systems are mixed in call order;
// Frame::of separates them.
std::vector<SolverCall> calls;
// Returns 1 when it answered the call itself; 0 hands it to the solver.
std::function<int(SolverCall&, int32_t* status, double* x, int32_t* QiErr)> script;
PelmarestCall* model = nullptr;

}  // namespace

// C linkage keeps the compiler from mangling the already mangled name a second time, which would
// leave the symbol unresolved.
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
    // Without a script the call goes straight to the solver and is not recorded. The fixture's
    // SetUp relies on this for a genuine initialization.
    if (script) {
        SolverCall c;
        c.system = systemNumber;
        c.status = *status;
        c.tolerance = tolerance;
        c.x.assign(x, x + n);
        c.f.assign(f, f + n);
        c.jacobianWritten = !isnan(fjac[0]) || !isnan(fjac[n * n - 1]);
        for (int32_t i = 0; i < n * n && !c.jacobianWritten; ++i)
            c.jacobianWritten = !isnan(fjac[i]);
        c.workClear = true;
        for (int32_t i = 0; i < n + 20; ++i) c.workClear = c.workClear && iwork[i] == 0;
        for (int32_t i = 0; i < workLength; ++i) c.workClear = c.workClear && work[i] == 0;
        c.w72 = model ? model->w[72] : 0;
        // Recorded before the script runs, so a script that sees calls.size() == 1 is answering
        // the first call since the list was cleared.
        calls.push_back(c);
        if (script(calls.back(), status, x, QiErr)) {
            // Mark the Jacobian so that the next call sees whether it was formed.
            for (int32_t i = 0; i < n * n; ++i) fjac[i] = NAN;
            return;
        }
    }
    // The scripts here return 0 before they write anything, so the solver receives the frame's
    // arguments unchanged and its result goes back to the frame directly.
    REAL_SOLVER(status, mode, n, x, f, fjac, tolerance, strictTolerance, info, work, workLength,
                iwork, flags, newtonOnly, systemNumber, time, evalCounts, jacobianCounts,
                systemCount, names, nominals, QiErr);
}

namespace {

int countOf(const std::string& text) {
    int n = 0;
    for (const std::string& t : capturedTexts()) n += t == text;
    return n;
}

// Gives each test a model that the real solver has initialized, then lets it script the solver and
// call one system's frame on its own. The solver entry point is a free function, so it reaches the
// test's model and script through the globals set here.
struct Frame : ::testing::Test {
    PelmarestCall m;
    int32_t request = requestInitialize, QiErr = 0;

    void SetUp() override {
        model = &m;
        script = nullptr;
        calls.clear();
        startCapture();
        // Runs with no script, so the tests start from solved values in w and x, not from zeros.
        ASSERT_EQ(m.call(requestInitialize), 0);
    }
    void TearDown() override {
        script = nullptr;
        model = nullptr;
        // These flags are globals and outlive the model instance; left set, they would change how
        // the next test's frames react to a failed solve.
        homotopyOperatorUsed = 0;
        homotopyActive = 0;
    }
    std::vector<SolverCall> of(int32_t system) {
        std::vector<SolverCall> r;
        for (const SolverCall& c : calls)
            if (c.system == system) r.push_back(c);
        return r;
    }
    // One call of a system as its block calls it.
    void callSystem(void (*system)(PELMAREST_BLOCK_PARAMETERS)) {
        // The frames report failure through QiErr, so a value left by an earlier call must not be
        // mistaken for the result of this one.
        QiErr = 0;
        sectionActive = 1;
        system(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd,
               m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr);
    }
};

TEST_F(Frame, FirstSolveAfterInitializationStartsClean) {
    // The scripts answer in a small code: status 0 with QiErr untouched means solved at the
    // current x, status 0 with QiErr set means the solver gave up, and another status asks the
    // frame for more work and a further call.
    script = [](SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    ASSERT_EQ(m.call(requestInitialize), 0);
    std::vector<SolverCall> one = of(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].status, -11);
    EXPECT_EQ(one[0].tolerance, 5e-11);
    EXPECT_TRUE(one[0].workClear);
    EXPECT_TRUE(one[0].jacobianWritten);
    // The 29 variables without start expressions start at 0.
    const int plain[] = {2,  3,  4,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                         20, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    for (int k : plain) EXPECT_EQ(one[0].x[k], 0) << k;
    EXPECT_NE(one[0].x[0], 0);
    EXPECT_EQ(one[0].x[5], -0.2886751345948128);
}

TEST_F(Frame, FailedSolveRunsTheResidualContinuation) {
    std::vector<double> first;
    script = [&](SolverCall& c, int32_t* status, double*, int32_t* qi) {
        if (c.system != 1) return 0;
        // An empty vector marks the first solve, which is made to fail. Its residuals are kept as
        // the reference for the later stages, each of which is accepted at once.
        if (first.empty()) {
            first = c.f;
            *status = 0;
            *qi = 1;
            return 1;
        }
        *status = 0;
        return 1;
    };
    ASSERT_EQ(m.call(requestInitialize), 0);
    EXPECT_EQ(countOf("Trying to solve non-linear system using global homotopy-method."), 1);
    std::vector<SolverCall> one = of(1);
    // One failed plain solve plus eleven continuation stages.
    ASSERT_EQ(one.size(), 12u);
    EXPECT_EQ(one[0].tolerance, 5e-11);
    // The stage parameter c falls from 1 to 0. At 1 the start point already solves the modified
    // system; at 0 the original system is left. The trailing digits come from repeated subtraction
    // of 0.1.
    const double expected[11] = {1.0,
                                 0.9,
                                 0.8,
                                 0.7000000000000001,
                                 0.6000000000000001,
                                 0.5000000000000001,
                                 0.40000000000000013,
                                 0.30000000000000016,
                                 0.20000000000000015,
                                 0.10000000000000014,
                                 0};
    // The iterate stays at the start point, so the residuals handed over are
    // (1 - c) times those of the first evaluation.
    int k = 0;
    // The largest residual is used for the check below because it is divided by; a residual near
    // zero would drown the ratio in rounding.
    for (int i = 0; i < 39; ++i)
        if (fabs(first[i]) > fabs(first[k])) k = i;
    for (int s = 0; s < 11; ++s) {
        EXPECT_EQ(one[s + 1].status, -11);
        EXPECT_EQ(one[s + 1].tolerance, 1e-5) << s;
        // Recovers c from the residual: at c = 0.9 the solver is handed 0.1 times the first
        // residual, and 1 - 0.1 gives 0.9 again.
        EXPECT_NEAR(1 - one[s + 1].f[k] / first[k], expected[s], 1e-12) << s;
    }
    EXPECT_FALSE(of(2).empty()) << "the next blocks run after the last solve";
}

TEST_F(Frame, FailedSolveHandsOverToTheGlobalHomotopy) {
    script = [](SolverCall& c, int32_t* status, double*, int32_t* qi) {
        if (c.system != 1) return 0;
        *status = 0;
        *qi = 2;
        return 1;
    };
    homotopyOperatorUsed = 1;
    initialCall = 1;
    // A marker value that the block following a successful solve would overwrite.
    m.x[1] = 123;
    callSystem(nonlinearSystem1);
    EXPECT_EQ(QiErr, -997);
    EXPECT_EQ(homotopyActive, 1);
    EXPECT_EQ(m.x[1], 123) << "the rotor-angle block is not called";
    EXPECT_EQ(of(1).size(), 1u);
    EXPECT_EQ(countOf("Trying to solve non-linear system using global homotopy-method."), 1);
    // TearDown does not reset this global, so the test clears it for those that follow.
    errorStatus = 0;
}

TEST_F(Frame, FailedFirstAndTrialEvaluationsAreHandedToTheSolver) {
    for (int quiet = 0; quiet <= 1; ++quiet) {
        calls.clear();
        startCapture();
        m.simulationInfo[simFlagWord] = quiet ? flagQuiet : 0;
        // The first answer asks for a trial point with zero load voltage and
        // impedance (a division by pQ_Load.Vo = 0); the solver then gives up.
        script = [](SolverCall& c, int32_t* status, double* x, int32_t* qi) {
            if (c.system != 1) return 0;
            // The size check limits the trial point to the very first call. Continuation stages
            // also begin with status -11, and they must get the answer that gives up.
            if (c.status == -11 && calls.size() == 1) {
                for (int k : {0, 1, 5, 23, 24, 38}) x[k] = 0;
                *status = 4;
                return 1;
            }
            *status = 0;
            *qi = 1;
            return 1;
        };
        initialCall = 1;
        callSystem(nonlinearSystem1);
        std::vector<SolverCall> one = of(1);
        ASSERT_GE(one.size(), 2u);
        // The requested status 4 comes back as 104, which tells the solver that the evaluation at
        // its trial point failed.
        EXPECT_EQ(one[1].status, 104);
        EXPECT_EQ(countOf("Non-linear solver will attempt to handle this problem.\n"),
                  quiet ? 0 : 1);
        EXPECT_EQ(QiErr, 1);
        // A first evaluation that fails: a zero ratio of transfo_400_158.
        calls.clear();
        startCapture();
        double m2 = m.w[154];
        // Zeroed only for this one call and restored directly after it, since the second pass of
        // the loop needs a first evaluation that succeeds.
        m.w[154] = 0;
        callSystem(nonlinearSystem1);
        m.w[154] = m2;
        one = of(1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].status, -1);
        EXPECT_EQ(countOf("First evaluation failed for non-linear solver.\n"), quiet ? 0 : 1);
        EXPECT_EQ(QiErr, 1) << "the plain solve never started: no continuation";
        EXPECT_EQ(errorStatus, 0);
    }
}

TEST_F(Frame, JacobianIsFormedOnlyWhenTheStatusAsksForIt) {
    struct Case {
        int32_t status;
        bool formed;
    };
    const Case cases[] = {{1, false}, {2, true},   {3, false},  {4, false},  {5, false},
                          {6, false}, {88, false}, {-12, true}, {-19, true}, {-20, false}};
    for (const Case& k : cases) {
        calls.clear();
        script = [&](SolverCall& c, int32_t* status, double*, int32_t*) {
            if (c.system != 1) return 0;
            *status = calls.size() == 1 ? k.status : 0;
            return 1;
        };
        initialCall = 1;
        callSystem(nonlinearSystem1);
        std::vector<SolverCall> one = of(1);
        ASSERT_EQ(one.size(), 2u) << k.status;
        EXPECT_EQ(one[1].status, k.status);
        EXPECT_EQ(one[1].jacobianWritten, k.formed) << k.status;
    }
}

TEST_F(Frame, BlendingContinuationWithARetry) {
    // Pre-event values from a plain call, event values from an event call.
    script = [](SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    initialCall = 0;
    eventActive = 0;
    m.w[72] = 0;
    m.x[1] = 0.2;
    callSystem(nonlinearSystem2);
    ASSERT_EQ(QiErr, 0);
    calls.clear();
    startCapture();
    bool failedAtHalf = false;
    script = [&](SolverCall& c, int32_t* status, double*, int32_t* qi) {
        *status = 0;
        // Fails the direct solve and then the first attempt at 0.5. The exact comparison holds
        // because multiples of 1/8 and 1/16 have exact binary values.
        if (calls.size() == 1 || (c.w72 == 0.5 && !failedAtHalf)) {
            failedAtHalf = failedAtHalf || c.w72 == 0.5;
            *qi = 1;
        }
        return 1;
    };
    eventActive = 1;
    m.w[72] = 1;
    m.x[1] = 0.6;
    callSystem(nonlinearSystem2);
    EXPECT_EQ(QiErr, 0);
    std::vector<double> blend;
    for (const SolverCall& c : of(2)) blend.push_back(c.w72);
    // The step goes from 0 to 1, so w[72] equals the blending factor. After the failed direct
    // solve at 1 it advances by 1/8; the failure at 0.5 sends it back to 0.375 with steps of 1/16,
    // which are kept to the end.
    const double expected[] = {1,      0,     0.125,  0.25, 0.375,  0.5,   0.4375, 0.5,
                               0.5625, 0.625, 0.6875, 0.75, 0.8125, 0.875, 0.9375, 1};
    ASSERT_EQ(blend.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < blend.size(); ++i) EXPECT_DOUBLE_EQ(blend[i], expected[i]) << i;
    EXPECT_EQ(countOf("Trying homotopy"), 1);
    EXPECT_EQ(countOf("Homotopy reducing"), 1);
    EXPECT_EQ(m.w[72], 1);
    EXPECT_DOUBLE_EQ(m.x[1], 0.6);
    eventActive = 0;
}

TEST_F(Frame, FailedBlendingRestoresTheBlendedQuantities) {
    script = [](SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    eventActive = 0;
    m.w[72] = 0;
    m.x[2] = 0.3;
    callSystem(nonlinearSystem2);
    script = [](SolverCall&, int32_t* status, double*, int32_t* qi) {
        *status = 0;
        *qi = 1;
        return 1;
    };
    eventActive = 1;
    m.w[72] = 1;
    m.x[2] = 0.9;
    // A marker that shows whether the derivative block ran, as it would overwrite the value.
    m.xd[0] = 77;
    callSystem(nonlinearSystem2);
    EXPECT_EQ(QiErr, 1);
    EXPECT_EQ(m.w[72], 1);
    EXPECT_EQ(m.x[2], 0.9);
    EXPECT_EQ(m.xd[0], 77) << "the derivative block is not called";
    eventActive = 0;
}

TEST_F(Frame, DifferenceJacobianOfTheIntegratorKeepsTheLooseTolerance) {
    script = [](SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    initialCall = 1;
    m.simulationInfo[simJacobianEvaluation] = 1;
    callSystem(nonlinearSystem1);
    m.simulationInfo[simJacobianEvaluation] = 0;
    callSystem(nonlinearSystem1);
    std::vector<SolverCall> one = of(1);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].tolerance, 1e-5);
    EXPECT_EQ(one[1].tolerance, 5e-11);
}

TEST_F(Frame, OverCapacityIsReportedAsAnError) {
    QNLmax = 1;
    m.xd[0] = 77;
    callSystem(nonlinearSystem2);
    // Restored before the checks, because the limit is a global that the later tests need at 2.
    QNLmax = 2;
    EXPECT_EQ(countOf("Internal error: The capacity for solving nonlinear systems of equations, "
                      "QNLmax, needs to be increased"),
              1);
    EXPECT_NE(QiErr, 0) << "an unsolved system is not a finished evaluation";
    EXPECT_EQ(m.xd[0], 77) << "the derivative block is not called";
    errorStatus = 0;
}

TEST_F(Frame, SystemTwoStartsFromTheStoreExtrapolatedAtMostFourfold) {
    script = [](SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    // The stored values are 1 at time 0 and 2 at time 1. A straight line to time 10 would need the
    // factor 10, but it is capped at 4, so the start value is 1 + (2 - 1) * 4 = 5.
    for (int k = 0; k < 36; ++k) {
        pelmarestPreviousValueStore[k] = 1;
        pelmarestValueStore[k] = 2;
    }
    storeTimePrevious = 0;
    storeTime = 1;
    currentTime = 10;
    eventActive = 0;
    initialCall = 0;
    m.simulationInfo[simStoreControl] = 1;
    callSystem(nonlinearSystem2);
    m.simulationInfo[simStoreControl] = 0;
    // Refilled so that the second call starts from 2 whatever the first call left in the store.
    for (int k = 0; k < 36; ++k) pelmarestValueStore[k] = 2;
    callSystem(nonlinearSystem2);
    std::vector<SolverCall> two = of(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].x[0], 1 + (2 - 1) * 4.0);
    EXPECT_EQ(two[1].x[0], 2);
}

// A failed first evaluation with the store's extrapolation enabled forgets
// the stored time point: system 2 starts from the plain store until two new
// points have been stored, then extrapolates again. Without the entry the
// store times stay as they were.
TEST_F(Frame, FailedFirstEvaluationStopsTheStoreExtrapolationForTwoPoints) {
    // The solver accepts every start point of system 2 and gives system 1 up.
    script = [](SolverCall& c, int32_t* status, double*, int32_t* qi) {
        *status = 0;
        if (c.system == 1) *qi = 1;
        return 1;
    };
    eventActive = 0;
    initialCall = 0;
    const int slot = system2Slots[0];
    // A point stored at t: system 2's first variable at `value`.
    auto store = [&](double t, double value) {
        currentTime = t;
        m.w[slot] = value;
        preValueUpdate(&m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd, m.y, m.w, m.z,
                       m.timeEvents, m.simulationInfo, m.sp, 1, 0, 1, 0);
    };
    // System 2's first start value at t.
    auto startAt = [&](double t) {
        calls.clear();
        currentTime = t;
        callSystem(nonlinearSystem2);
        std::vector<SolverCall> two = of(2);
        // NaN equals nothing, itself included, so a check on the result fails if system 2 never
        // reached the solver.
        return two.empty() ? NAN : two[0].x[0];
    };
    for (int32_t storeControl = 0; storeControl <= 1; ++storeControl) {
        m.simulationInfo[simStoreControl] = storeControl;
        // Puts both times far in the past so that the second pass does not inherit the points
        // stored by the first.
        storeTime = storeTimePrevious = -1e33;
        store(1, 10);
        store(2, 20);
        if (storeControl) {
            // The line through 10 at time 1 and 20 at time 2 gives 10 + 10 * 2 = 30, with a factor
            // of 2 that stays below the cap.
            EXPECT_EQ(startAt(3), 30) << "extrapolated from 1 and 2";
        }
        // A zero ratio of transfo_400_158: system 1's first evaluation fails.
        const double ratio = m.w[154];
        m.w[154] = 0;
        calls.clear();
        currentTime = 3;
        callSystem(nonlinearSystem1);
        m.w[154] = ratio;
        ASSERT_EQ(of(1).size(), 1u);
        ASSERT_EQ(of(1)[0].status, -1);
        if (!storeControl) {
            EXPECT_EQ(storeTime, 2) << "the store is left alone without the entry";
            continue;
        }
        EXPECT_EQ(storeTime, -1e40);
        EXPECT_EQ(startAt(3), 20) << "the last stored value, not extrapolated";
        store(3, 25);
        EXPECT_EQ(startAt(4), 25) << "one new point is not enough";
        store(4, 27);
        // The new points 25 at time 3 and 27 at time 4 give 25 + 2 * 2 = 29; the points from
        // before the failure no longer take part.
        EXPECT_EQ(startAt(5), 29) << "extrapolated again from 3 and 4";
    }
    m.simulationInfo[simStoreControl] = 0;
}

}  // namespace
