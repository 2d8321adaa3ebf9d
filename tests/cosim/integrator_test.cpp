// The integrator glue with the oscillator test model: the step root against
// a plain CVODE run, set-up failures, release without terminate,
// re-initialisation after a restored state, and its messages.
#include <math.h>
#include <string.h>

#include <cvode/cvode.h>
#include <gtest/gtest.h>

#include "oscillator.h"
#include "testinstance.h"

namespace {

// Runs the oscillator instance through set-up, stepping, restore and release, and compares states,
// counters and logged texts with what CVODE itself reports. Counters live in two places: the
// integrator record carries totals, while CVODE's memory counts since its last re-initialisation.
// They have to be read before terminate, which leaves the instance without an integrator. Most
// tests end by checking that allocationBalance is back at 0, so each of these must free its
// instance first.
struct RunResult {
    std::vector<double> x0, x1;
    long internalSteps;
    int32_t fCalls, jacCalls, externalSteps;
};

// A NULL hook takes the step root out again, leaving the rest of the set-up as it was. The ASSERT
// leaves this helper alone, not the calling test.
void removeStepRoot(TestInstance* inst) {
    ASSERT_EQ(CVodeStepRootInit(inst->integrator->cvodeMemory, NULL), 0);
}

// Makes 100 steps of 0.1 s, to t = 10, and keeps both states after each one. It uses EXPECT
// because gtest's ASSERT macros need a function returning void.
RunResult simulate(bool plainCVode) {
    RunResult run;
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    if (plainCVode) removeStepRoot(inst);
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(doStep(inst, 0.1), 0);
        run.x0.push_back(inst->x[0]);
        run.x1.push_back(inst->x[1]);
    }
    IntegratorData* data = inst->integrator;
    // The record holds the steps of finished segments and CVODE those of the running one, so the
    // total is their sum.
    run.internalSteps = data->internalSteps + integratorCurrentSteps(&inst->view);
    run.fCalls = data->fCalls;
    run.jacCalls = data->jacCalls;
    run.externalSteps = data->externalSteps;
    terminate(inst);
    freeInstance(inst);
    return run;
}

TEST(Integrator, StepRootWithoutStepEventsEqualsPlainCVode) {
    RunResult withHook = simulate(false);
    RunResult plain = simulate(true);
    ASSERT_EQ(withHook.x0.size(), plain.x0.size());
    for (size_t k = 0; k < plain.x0.size(); ++k) {
        // Exact equality is intended: a hook that reports no step event must not change a single
        // bit of the solution.
        EXPECT_EQ(withHook.x0[k], plain.x0[k]) << k;
        EXPECT_EQ(withHook.x1[k], plain.x1[k]) << k;
    }
    // More than 100 internal steps for 100 external ones shows that CVODE really stepped inside
    // the intervals, so the equal counters below carry weight.
    EXPECT_GT(plain.internalSteps, 100);
    EXPECT_EQ(withHook.internalSteps, plain.internalSteps);
    EXPECT_EQ(withHook.fCalls, plain.fCalls);
    EXPECT_EQ(withHook.jacCalls, plain.jacCalls);
    EXPECT_EQ(withHook.externalSteps, plain.externalSteps);
    EXPECT_EQ(allocationBalance, 0);
}

TEST(Integrator, StepRootSetterWithoutMemoryReportsMemNull) {
    ::testing::internal::CaptureStderr();
    // -21 is CVODE's CV_MEM_NULL.
    EXPECT_EQ(CVodeStepRootInit(NULL, stepRootHook), -21);
    // The report of CVODE's own setters, e.g. CVodeSetMaxNumSteps(NULL, n).
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\n[CVODE ERROR]  CVodeStepRootInit\n  cvode_mem = NULL illegal.\n\n");
}

// Host allocations of the set-up: record, then the three arrays.
class SetUpFailure : public ::testing::TestWithParam<int> {};

TEST_P(SetUpFailure, ReleasesEverythingAndAnswersOne) {
    TestInstance* inst = instantiate();
    // Counted from the allocations already made: if instantiate used 7, parameter 2 aims at the
    // 9th, the first of the arrays.
    failAllocationAt = allocationCount + GetParam();
    EXPECT_EQ(setUpIntegrator(&inst->view, 1e-6), 1);
    failAllocationAt = 0;
    EXPECT_EQ(inst->integrator, nullptr);
    // Statistics only once the CVODE memory was complete.
    EXPECT_EQ(statisticsBlocks(), GetParam() == 1 ? 0 : 1);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

INSTANTIATE_TEST_SUITE_P(Allocation, SetUpFailure, ::testing::Values(1, 2, 3, 4));

// Skips terminate on purpose: freeInstance alone has to release the integrator, and no statistics
// block is logged on that path.
TEST(Integrator, FreeWithoutTerminateReleasesTheIntegrator) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    ASSERT_EQ(doStep(inst, 0.5), 0);
    ASSERT_NE(inst->integrator, nullptr);
    freeInstance(inst);
    EXPECT_EQ(statisticsBlocks(), 0);
    EXPECT_EQ(allocationBalance, 0);
}

TEST(Integrator, RestoredStateReproducesTheSameSteps) {
    TestInstance* inst = initializedInstance(0.0, 1e-8);
    for (int k = 0; k < 30; ++k) ASSERT_EQ(doStep(inst, 0.1), 0);
    // A state copy at t = 3 (no event until about 4.45); both passes
    // restart there, as a restore does.
    double t = inst->time, x0 = inst->x[0], x1 = inst->x[1];
    // The first pass restarts too. Otherwise it would go on with CVODE's step size and order
    // history, which the second pass lacks, and the results could differ by more than the
    // tolerance.
    ASSERT_EQ(restoreIntegrator(&inst->view, 1e-8), 0);
    ASSERT_EQ(doStep(inst, 1.0), 0);
    double first0 = inst->x[0], first1 = inst->x[1];
    // Puts back by hand what the step to t = 4 changed. levelDone is reset as well because time
    // and states are written directly here.
    inst->time = t;
    inst->x[0] = x0;
    inst->x[1] = x1;
    inst->levelDone = 0;
    ASSERT_EQ(restoreIntegrator(&inst->view, 1e-8), 0);
    ASSERT_EQ(instanceDoStep(&inst->view, t, 1.0, 0), 0);
    EXPECT_NEAR(inst->x[0], first0, 1e-9);
    EXPECT_NEAR(inst->x[1], first1, 1e-9);
    terminate(inst);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

// Here terminate has already removed the integrator, so the restore must create a new one instead
// of re-initialising. The first pass, from t = 3 to 4, gives the reference value.
TEST(Integrator, RestoreAfterTerminateSetsUpAUsableIntegrator) {
    TestInstance* inst = initializedInstance(0.0, 1e-8);
    for (int k = 0; k < 30; ++k) ASSERT_EQ(doStep(inst, 0.1), 0);
    double t = inst->time, x0 = inst->x[0], x1 = inst->x[1];
    // Saved before the first pass because the forcing is a discrete value that the integrator does
    // not carry among its states.
    double forcing = inst->y[yForcing];
    ASSERT_EQ(restoreIntegrator(&inst->view, 1e-8), 0);
    ASSERT_EQ(doStep(inst, 1.0), 0);
    double first0 = inst->x[0];
    terminate(inst);
    ASSERT_EQ(inst->integrator, nullptr);
    // What a state restore puts back: state, time, states, discrete values.
    inst->instanceState = 5;
    inst->time = t;
    inst->x[0] = x0;
    inst->x[1] = x1;
    inst->y[yForcing] = forcing;
    inst->timeEvents[2] = 1e100;
    inst->levelDone = 0;
    ASSERT_EQ(restoreIntegrator(&inst->view, 1e-8), 0);
    ASSERT_NE(inst->integrator, nullptr);
    ASSERT_EQ(instanceDoStep(&inst->view, t, 1.0, 0), 0);
    EXPECT_NEAR(inst->x[0], first0, 1e-9);
    terminate(inst);
    // One block for each of the two terminate calls; neither restore adds one.
    EXPECT_EQ(statisticsBlocks(), 2);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

// The last argument selects the check: 0 looks for a NULL pointer, 1 for a negative flag, and with
// 2 the call here passes even with flag -1 and a NULL pointer. Five calls therefore leave two log
// entries.
TEST(Integrator, SundialsResultChecksLogTheirTexts) {
    TestInstance* inst = instantiate();
    EXPECT_EQ(checkSundialsResult(&inst->view, -1, NULL, "CVode", 1), 1);
    EXPECT_EQ(checkSundialsResult(&inst->view, 0, NULL, "CVodeCreate", 0), 1);
    // A positive flag is no failure: 2 is CV_ROOT_RETURN, which CVode returns when it stops at a
    // root.
    EXPECT_EQ(checkSundialsResult(&inst->view, 2, NULL, "CVode", 1), 0);
    EXPECT_EQ(checkSundialsResult(&inst->view, -1, NULL, "CVode", 2), 0);
    int something = 0;
    EXPECT_EQ(checkSundialsResult(&inst->view, 0, &something, "N_VNew_Serial", 0), 0);
    ASSERT_EQ(logEntries.size(), 2u);
    // 3 is the value of fmi2Error.
    EXPECT_EQ(logEntries[0].status, 3);
    EXPECT_EQ(logEntries[0].text, "SUNDIALS_ERROR: CVode() failed with flag = CV_TOO_MUCH_WORK");
    EXPECT_EQ(logEntries[1].text, "SUNDIALS_ERROR: CVodeCreate() failed - returned NULL pointer");
    freeInstance(inst);
}

TEST(Integrator, StatisticsAtTerminate) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    for (int k = 0; k < 10; ++k) ASSERT_EQ(doStep(inst, 0.1), 0);
    // Copies the counters while the record exists; terminate logs them and then the record is
    // gone.
    IntegratorData* data = inst->integrator;
    int32_t external = data->externalSteps, fCalls = data->fCalls, jacCalls = data->jacCalls;
    long internal = data->internalSteps + integratorCurrentSteps(&inst->view);
    logEntries.clear();
    terminate(inst);
    ASSERT_EQ(logEntries.size(), 2u);
    const std::string& s = logEntries[0].text;
    char expected[400];
    snprintf(expected, sizeof expected,
             "Sundials CVode Statistics\n"
             "    Stop time                                : 1.00 s\n");
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(s.rfind(expected, 0), 0u) << s;
    snprintf(expected, sizeof expected,
             "    Number of external steps                 : %d\n"
             "    Number of internal steps                 : %ld\n",
             (int)external, internal);
    EXPECT_NE(s.find(expected), std::string::npos) << s;
    // The expected text stops at the bracket because the time spent, printed after it, varies from
    // run to run.
    snprintf(expected, sizeof expected, "    Number of f function evaluations         : %d (",
             (int)fCalls);
    EXPECT_NE(s.find(expected), std::string::npos) << s;
    snprintf(expected, sizeof expected,
             "    Number of Jac function evaluations       : %d\n"
             "    Suggested tolerance scale factor         : 1.0\n"
             "    Grouping used                            : no",
             (int)jacCalls);
    EXPECT_NE(s.find(expected), std::string::npos) << s;
    // The length from the match to the end equals the expected text, so nothing may follow, not
    // even a newline.
    EXPECT_EQ(s.size() - s.find(expected), strlen(expected)) << "ends with the grouping";
    EXPECT_EQ(logEntries[1].text,
              "Rejected count\n"
              "    Number of external steps                 : 0\n"
              "    Number of internal steps                 : 0\n"
              "    Number of f function evaluations         : 0 (0.00 s)\n"
              "    Number of Jac function evaluations       : 0\n");
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

// The value printed after a label of the statistics block.
long statisticsValue(const std::string& block, const std::string& label) {
    // Returns -2 for a missing label, which no counter can equal. The label has to include its
    // padding and colon, since strtol must find the number right behind it, leading blanks aside.
    size_t at = block.find(label);
    if (at == std::string::npos) return -2;
    return strtol(block.c_str() + at + label.size(), NULL, 10);
}

// CVODE restarts its counters at each re-initialisation; the block reports
// the sums of every segment. A step of size 0 runs an event update and a
// re-initialisation, so the test reads each segment's counters before it.
TEST(Integrator, StatisticsTotalsSpanTheReinitialisations) {
    // Moves both events out of reach. An event inside a step would re-initialise CVODE there, and
    // the counts before it would be missing from the test's sums.
    auto quiet = [](TestInstance* inst) {
        inst->dp[pLevel] = 5.0;        // no crossing
        inst->dp[pEventTime] = 100.0;  // no time event in the run
    };
    TestInstance* inst = initializedInstance(0.0, 1e-6, quiet);
    long iterations = 0, failures = 0, gEvaluations = 0, jacobians = 0, steps = 0;
    long lastIterations = 0;
    // Adds the counters of the running segment to the sums. It must run once per segment, after
    // its step and before the next re-initialisation clears them.
    auto addSegment = [&]() {
        void* memory = inst->integrator->cvodeMemory;
        long value = 0;
        ASSERT_EQ(CVodeGetNumNonlinSolvIters(memory, &value), 0);
        iterations += value;
        lastIterations = value;
        ASSERT_EQ(CVodeGetNumNonlinSolvConvFails(memory, &value), 0);
        failures += value;
        ASSERT_EQ(CVodeGetNumGEvals(memory, &value), 0);
        gEvaluations += value;
        ASSERT_EQ(CVodeGetNumJacEvals(memory, &value), 0);
        jacobians += value;
        ASSERT_EQ(CVodeGetNumSteps(memory, &value), 0);
        steps += value;
    };
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(doStep(inst, 0.25), 0);
        addSegment();
        ASSERT_EQ(doStep(inst, 0.0), 0);  // event update and re-initialisation
        // Zero confirms that the counters did restart, so the next addSegment does not count the
        // same steps twice.
        ASSERT_EQ(integratorCurrentSteps(&inst->view), 0);
    }
    // The ninth segment gets no re-initialisation after it, so terminate itself has to include the
    // counters still held by CVODE.
    ASSERT_EQ(doStep(inst, 0.25), 0);
    addSegment();
    int32_t jacCalls = inst->integrator->jacCalls;
    logEntries.clear();
    terminate(inst);
    ASSERT_EQ(statisticsBlocks(), 1);
    const std::string& s = logEntries[0].text;
    // Makes sure that a block showing the last segment alone could not pass: the sum must exceed
    // twice that segment's count.
    EXPECT_GT(iterations, 2 * lastIterations);  // the totals differ from one segment
    EXPECT_EQ(statisticsValue(s, "Number of internal steps                 : "), steps) << s;
    EXPECT_EQ(statisticsValue(s, "Number of non-linear iterations          : "), iterations) << s;
    EXPECT_EQ(statisticsValue(s, "Number of non-linear convergence failures: "), failures) << s;
    EXPECT_EQ(statisticsValue(s, "Number of g function evaluations         : "), gEvaluations) << s;
    EXPECT_EQ(statisticsValue(s, "Number of Jacobian-evaluations (direct)  : "), jacobians) << s;
    // Every direct Jacobian of CVODE is one call of ours.
    EXPECT_EQ(jacobians, jacCalls);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

}  // namespace
