// The co-simulation step with the oscillator test model: accuracy against
// the exact solution, state, time and step events, failures inside the
// integration and the refusals of the step.
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "cosimroots.h"
#include "oscillator.h"
#include "testinstance.h"

namespace {

// These must equal the model's own defaults, because several tests compare with the exact solution
// without setting the parameters.
const double tEvent = 2.35, force = 0.5, level = 0.5;

struct Exact {
    double x0, x1;
};

// x'' = -x + F (t >= tE), x(0) = 1, x'(0) = 0.
Exact exactOscillator(double t, double tE = tEvent, double F = force) {
    // After tE the motion swings around F, starting from the state reached at tE. At s = 0 the
    // second form gives cos(tE) and -sin(tE), so position and velocity join without a jump.
    if (t <= tE) return {cos(t), -sin(t)};
    double a = cos(tE) - F, b = -sin(tE), s = t - tE;
    return {F + a * cos(s) + b * sin(s), -a * sin(s) + b * cos(s)};
}

// Times in (0, tEnd) at which the exact x0 crosses the level, by bisection.
std::vector<double> exactCrossings(double tEnd) {
    std::vector<double> times;
    const double dt = 1e-3;
    for (double t = 0; t < tEnd; t += dt) {
        double lo = t, hi = t + dt;
        double glo = exactOscillator(lo).x0 - level, ghi = exactOscillator(hi).x0 - level;
        // Equal signs at both ends mean no crossing, so two crossings within one 1e-3 interval
        // would go unseen; the motion is far too slow for that. A zero at the left end was already
        // found as the right end of the interval before, and is skipped to avoid counting it
        // twice.
        if (glo * ghi > 0 || glo == 0) continue;
        // A hundred halvings of 1e-3 go far below the resolution of a double, so only rounding
        // limits the result.
        for (int i = 0; i < 100; ++i) {
            double mid = 0.5 * (lo + hi);
            double g = exactOscillator(mid).x0 - level;
            if ((g > 0) == (glo > 0))
                lo = mid;
            else
                hi = mid;
        }
        times.push_back(0.5 * (lo + hi));
    }
    return times;
}

// Ends a test from either state: 6 means already terminated, where a second terminate would only
// return an error. The balance is read after the free, so a block the instance leaves behind fails
// the test that made it.
void finish(TestInstance* inst) {
    if (inst->instanceState != 6) terminate(inst);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

// The whole text must match, including a trailing newline where the message has one.
bool logged(int status, const std::string& text) {
    for (const LogEntry& e : logEntries)
        if (e.status == status && e.text == text) return true;
    return false;
}

TEST(CosimStep, OscillatorFollowsExactSolutionAtEveryCommunicationPoint) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    ASSERT_EQ(inst->instanceState, 5);
    double worst = 0.0;
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(doStep(inst, 0.1), 0) << "step " << k;
        Exact e = exactOscillator(inst->time);
        worst = fmax(worst, fmax(fabs(inst->x[0] - e.x0), fabs(inst->x[1] - e.x1)));
        // Exact equality: the output has to be computed from the states at the end of the step,
        // not from an earlier internal point.
        EXPECT_EQ(inst->y[yPosition], inst->x[0]);
    }
    EXPECT_NEAR(inst->time, 10.0, 1e-12);
    EXPECT_LT(worst, 1e-4);
    EXPECT_EQ(terminate(inst), 0);
    // Terminated here rather than in finish(), so that the statistics block can be counted first.
    EXPECT_EQ(statisticsBlocks(), 1);
    finish(inst);
}

TEST(CosimStep, StateEventsAreLocatedAtTheExactCrossings) {
    TestInstance* inst = initializedInstance(0.0, 1e-9);
    std::vector<double> expected = exactCrossings(10.0);
    // The first crossing is at cos t = 0.5, t = 1.05. Force equals level, so after the event the
    // motion crosses once per half period, at about 4.45 and 7.60. That makes three before t = 10.
    ASSERT_GE(expected.size(), 3u);
    std::vector<double> found;
    for (int k = 0; k < 100; ++k) {
        double before = inst->w[wCrossings];
        ASSERT_EQ(doStep(inst, 0.1), 0);
        // Only the latest crossing time is kept by the model, so this collects one per step. That
        // suffices because the crossings lie much farther apart than 0.1.
        if (inst->w[wCrossings] > before) found.push_back(inst->w[wLastCrossing]);
        EXPECT_EQ(inst->y[yAbove], inst->x[0] > level ? 1.0 : 0.0) << "t = " << inst->time;
    }
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], 1e-6) << i;
    finish(inst);
}

// An interface's one-call root query, as the FMI layers write theirs,
// counting its calls.
long oneCallQueries = 0;
// Evaluates the event indicators at the trial point of the root search. The instance's time and
// state pointer are replaced for the call and put back afterwards, so the search does not move the
// instance. levelDone is reset because time and states have just changed.
int countingRootQuery(void* record, double t, double* x, double* values) {
    TestInstance* inst = (TestInstance*)record;
    oneCallQueries += 1;
    double keptTime = inst->time;
    double* keptX = inst->x;
    inst->x = x;
    inst->time = t;
    inst->levelDone = 0;
    int r = inst->view.getEventIndicators(inst, values, inst->ni);
    inst->x = keptX;
    inst->time = keptTime;
    return r;
}

void useOneFrameRoots(TestInstance* inst) {
    inst->view.rootFunction = rootsInOneFrame<countingRootQuery>;
}

// Time, states and crossings after each of 60 steps, the 31st with
// extrapolated inputs; the one-call queries of that step in *extrapolated.
std::vector<double> trajectory(void (*configure)(TestInstance*), long* extrapolated) {
    // Both runs must go through identical calls, since the results are compared bit for bit. A
    // NULL configure leaves the core's root function in place.
    std::vector<double> values;
    TestInstance* inst = initializedInstance(0.0, 1e-9, configure);
    for (int k = 0; k < 60; ++k) {
        long queriesBefore = oneCallQueries;
        // This step starts at t = 3.0. It does what a host does when it sets an input together
        // with its derivative: new value, change record, pending event update, then the slope.
        if (k == 30) {
            inst->u[0] = 0.2;
            recordInputChange(&inst->view, 0);
            inst->eventUpdatePending = 1;
            size_t index = 0;
            double slope = 0.3;
            EXPECT_EQ(storeInputDerivatives(&inst->view, &index, &slope, 1), 0);
        }
        EXPECT_EQ(doStep(inst, 0.1), 0) << "step " << k;
        // The counter keeps running over the whole trajectory, so the step's share is a
        // difference.
        if (k == 30) *extrapolated = oneCallQueries - queriesBefore;
        values.push_back(inst->time);
        values.insert(values.end(), inst->x, inst->x + inst->nx);
        values.push_back(inst->w[wCrossings]);
    }
    finish(inst);
    return values;
}

// The root function in the interface's frame finds what the core's finds,
// bit for bit, and leaves a step with extrapolated inputs to the core's.
TEST(CosimStep, OneFrameRootFunctionStepsBitForBitLikeTheCores) {
    long extrapolated = -1;
    std::vector<double> core = trajectory(NULL, &extrapolated);
    // Counts from here belong to the second run alone.
    oneCallQueries = 0;
    std::vector<double> oneFrame = trajectory(useOneFrameRoots, &extrapolated);
    ASSERT_EQ(core.size(), oneFrame.size());
    // Comparing bytes rather than using a tolerance reveals even a root search that took a
    // slightly different path to nearly the same result.
    EXPECT_EQ(memcmp(core.data(), oneFrame.data(), core.size() * sizeof(double)), 0);
    // The last value stored is the crossing count at t = 6. Without crossings the comparison would
    // say little about root finding.
    EXPECT_GE(oneFrame.back(), 2.0);  // crossings found
    // More queries than steps show that the replaced root function was really in use; otherwise
    // both runs would compare the core with itself.
    EXPECT_GT(oneCallQueries, 60);
    EXPECT_EQ(extrapolated, 0);
}

TEST(CosimStep, TimeEventInsideAStepRunsAtItsExactTime) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    for (int k = 0; k < 23; ++k) ASSERT_EQ(doStep(inst, 0.1), 0);
    EXPECT_EQ(inst->y[yForcing], 0.0);
    ASSERT_EQ(doStep(inst, 0.1), 0);  // 2.3 to 2.4 holds 2.35
    EXPECT_EQ(inst->w[wEventFired], tEvent);
    EXPECT_EQ(inst->y[yForcing], 1.0);
    // Twenty-three undivided steps, then 2.3 to 2.35 and 2.35 to 2.4, give 23 + 2 = 25
    // integrations.
    EXPECT_EQ(inst->integrator->externalSteps, 25);  // the event splits one step
    finish(inst);
}

void eventAtOne(TestInstance* inst) { inst->dp[pEventTime] = 1.0; }

TEST(CosimStep, TimeEventAtAStepEndRunsAtTheStartOfTheNextStep) {
    TestInstance* inst = initializedInstance(0.0, 1e-6, eventAtOne);
    // Steps of 0.25 add up to 1.0 without rounding, so the step end falls exactly on the event
    // time. With steps of 0.1 the sum could land beside it and test another case.
    for (int k = 0; k < 4; ++k) ASSERT_EQ(doStep(inst, 0.25), 0);
    EXPECT_EQ(inst->time, 1.0);
    EXPECT_EQ(inst->y[yForcing], 0.0);
    EXPECT_EQ(inst->w[wEventFired], -1.0);
    // A count above zero shows that the integrator has not been re-initialised yet, which fits an
    // event still waiting for the next step.
    long stepsBefore = integratorCurrentSteps(&inst->view);
    EXPECT_GT(stepsBefore, 0);
    ASSERT_EQ(doStep(inst, 0.25), 0);
    EXPECT_EQ(inst->w[wEventFired], 1.0);
    EXPECT_EQ(inst->y[yForcing], 1.0);
    // The reference uses the event time 1.0 set by eventAtOne, not the default 2.35.
    Exact e = exactOscillator(1.25, 1.0, force);
    EXPECT_NEAR(inst->x[0], e.x0, 1e-5);
    EXPECT_NEAR(inst->x[1], e.x1, 1e-5);
    finish(inst);
}

void stepEvents(TestInstance* inst) { inst->dp[pStepEventInterval] = 0.37; }

TEST(CosimStep, StepEventsStopTheIntegrationAndKeepTheSolution) {
    TestInstance* inst = initializedInstance(0.0, 1e-6, stepEvents);
    double worst = 0.0;
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(doStep(inst, 0.1), 0);
        Exact e = exactOscillator(inst->time);
        worst = fmax(worst, fabs(inst->x[0] - e.x0));
        // Each step event ran right after the internal step that passed the
        // requested time, so the next request lies one interval later.
        EXPECT_LE(inst->w[wNextStepEvent] - 0.37, inst->time + 1e-12);
    }
    EXPECT_LT(worst, 1e-4);
    // Events exactly 0.37 apart would give 10 / 0.37 = 27 in ten seconds. Each one waits for the
    // internal step that passes its time, and the next is counted from there, so the delays lower
    // the number; 20 leaves room for them.
    EXPECT_GE(inst->w[wStepEvents], 20.0);
    EXPECT_LE(inst->w[wStepEvents], 27.0);
    finish(inst);
}

TEST(CosimStep, StepSizeZeroRunsOneEventUpdateOnly) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    ASSERT_EQ(doStep(inst, 0.5), 0);
    double x0 = inst->x[0];
    int32_t external = inst->integrator->externalSteps;
    ASSERT_EQ(doStep(inst, 0.0), 0);
    EXPECT_EQ(inst->time, 0.5);
    EXPECT_EQ(inst->x[0], x0);
    // A step of size zero must not call the integrator, so the count of integrations stays the
    // same.
    EXPECT_EQ(inst->integrator->externalSteps, external);
    EXPECT_EQ(integratorCurrentSteps(&inst->view), 0);  // re-initialised
    finish(inst);
}

TEST(CosimStep, InputDerivativesExtrapolateForOneStep) {
    TestInstance* inst = initializedInstance(0.0, 1e-8);
    // The step from 0.5 to 0.6 lies before the forcing event at 2.35, so the input is the only
    // term on the right-hand side of the exact solution.
    ASSERT_EQ(doStep(inst, 0.5), 0);
    double t0 = inst->time, c = 0.2, b = 0.3;
    double x0 = inst->x[0], v0 = inst->x[1];
    inst->u[0] = c;
    recordInputChange(&inst->view, 0);
    inst->eventUpdatePending = 1;
    size_t index = 0;
    ASSERT_EQ(storeInputDerivatives(&inst->view, &index, &b, 1), 0);
    ASSERT_EQ(doStep(inst, 0.1), 0);
    // x'' + x = c + b s: particular solution c + b s.
    double s = inst->time - t0, A = x0 - c, B = v0 - b;
    EXPECT_NEAR(inst->x[0], c + b * s + A * cos(s) + B * sin(s), 1e-6);
    EXPECT_NEAR(inst->x[1], b - A * sin(s) + B * cos(s), 1e-6);
    // The input keeps its extrapolated end value, 0.2 + 0.3 * 0.1 = 0.23, while the slope is
    // dropped after this one step.
    EXPECT_DOUBLE_EQ(inst->u[0], c + b * 0.1);
    EXPECT_EQ(inst->integrator->extrapolationOn, 0);
    finish(inst);
}

struct FailureCase {
    const char* name;
    // Index into the model's parameters; value is stored there before initialization.
    int parameter;
    double value;
    int status;            // of the failing step
    const char* stepText;  // logged by the step
    int stepTextStatus;
};

// Lets GoogleTest name a case in its output instead of printing the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CosimFailure : public ::testing::TestWithParam<FailureCase> {};

// The configure argument is a plain function pointer and cannot capture the case, so the case is
// fetched through the static GetParam. That works only while a parameterized test is running.
void configureFailure(TestInstance* inst) {
    const FailureCase& c = CosimFailure::GetParam();
    inst->dp[c.parameter] = c.value;
}

TEST_P(CosimFailure, GivesItsStatusAndExactlyOneStatisticsBlock) {
    const FailureCase& c = GetParam();
    TestInstance* inst = initializedInstance(0.0, 1e-6, configureFailure);
    int status = 0, steps = 0;
    // Steps until the first status other than OK; the limit ends the loop if the case never fails.
    // A failure set for 3.05 shows in the 31st step, from 3.0 to 3.1.
    while (status == 0 && steps < 100) {
        status = doStep(inst, 0.1);
        ++steps;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(logged(c.stepTextStatus, c.stepText)) << c.stepText;
    // A termination by the model leaves the instance in state 5, and it takes one more step to
    // reach state 6. A failed integration gets there directly, so both kinds meet the same checks
    // below.
    if (status == 2) {
        EXPECT_EQ(inst->terminatedByModel, 1);
        EXPECT_EQ(inst->instanceState, 5);
        // Every later step fails and terminates the instance.
        EXPECT_EQ(doStep(inst, 0.1), 3);
        EXPECT_TRUE(logged(3, "fmiDoStep: model terminated in previous step"));
    }
    EXPECT_EQ(inst->instanceState, 6);
    EXPECT_EQ(inst->integrator, nullptr);
    EXPECT_EQ(terminate(inst), 1);  // already terminated
    // Counted after the refused second terminate, which must not log the statistics again.
    EXPECT_EQ(statisticsBlocks(), 1);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

// A termination requested at a state event gives status 2, but one requested inside a right-hand
// side makes CVode fail and counts as a failed integration with status 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, CosimFailure,
    ::testing::Values(FailureCase{"ModelErrorInRightHandSide", pErrorTime, 3.05, 3,
                                  "fmiDoStep: integration_step failed", 3},
                      FailureCase{"TerminateAtStateEvent", pTerminateAtCrossing, 2.0, 2,
                                  "fmiDoStep: simulation terminated by model", 2},
                      FailureCase{"TerminateInsideCallback", pTerminateTime, 3.05, 3,
                                  "fmiDoStep: integration_step failed", 3}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Freeing the integrator from inside the right-hand side would let CVode run on with released
// memory. The order of the log shows that the release waits: the statistics come only after CVode
// has returned its flag.
TEST(CosimStep, ErrorStateInsideACallbackReleasesAfterCVodeReturned) {
    auto configure = [](TestInstance* inst) { inst->dp[pTerminateTime] = 0.5; };
    TestInstance* inst = initializedInstance(0.0, 1e-6, configure);
    ASSERT_EQ(doStep(inst, 0.2), 0);
    logEntries.clear();
    ASSERT_EQ(doStep(inst, 1.0), 3);
    std::vector<std::string> texts;
    // The statistics block spans several lines, so only its first line is kept for the search.
    for (const LogEntry& e : logEntries) texts.push_back(e.text.substr(0, e.text.find('\n')));
    // The statistics follow CVode's failure flag, then the step's failure.
    auto at = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) - texts.begin();
    };
    size_t flag = at("SUNDIALS_ERROR: CVode() failed with flag = CV_RHSFUNC_FAIL");
    size_t statistics = at("Sundials CVode Statistics");
    size_t failed = at("fmiDoStep: integration_step failed");
    // A text that was not logged gets the position texts.size(). This check with the two orderings
    // below therefore also proves that the three texts are present.
    ASSERT_LT(failed, texts.size());
    EXPECT_LT(flag, statistics);
    EXPECT_LT(statistics, failed);
    EXPECT_EQ(statisticsBlocks(), 1);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

struct RefusalCase {
    const char* name;
    int state;           // instance state before the step (-1: as initialized)
    double pointOffset;  // added to the current time
    double stepSize;
    double stopTime;  // 0: none
    int status;
    const char* text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CosimRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CosimRefusal, AnswersItsStatusAndKeepsTheState) {
    const RefusalCase& c = GetParam();
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    ASSERT_EQ(doStep(inst, 0.5), 0);
    // The state is written directly, so the cases for states 0 and 1 still have an integrator and
    // a time of 0.5.
    if (c.state >= 0) inst->instanceState = c.state;
    if (c.stopTime > 0) {
        inst->stopTimeDefined = 1;
        inst->stopTime = c.stopTime;
    }
    double x0 = inst->x[0];
    logEntries.clear();
    // Called directly so that a case can shift the communication point away from the instance's
    // time.
    EXPECT_EQ(instanceDoStep(&inst->view, inst->time + c.pointOffset, c.stepSize, 1), c.status);
    ASSERT_FALSE(logEntries.empty());
    EXPECT_EQ(logEntries[0].text, c.text);
    EXPECT_EQ(inst->time, 0.5);
    EXPECT_EQ(inst->x[0], x0);
    EXPECT_EQ(inst->instanceState, c.state >= 0 ? c.state : 5);
    // A refused step differs from a failed one: the integrator and the state stay, and a correct
    // step may follow.
    EXPECT_NE(inst->integrator, nullptr);
    // Undoes the forced state so that finish() can terminate in the normal way.
    inst->instanceState = 5;
    finish(inst);
}

// The instance stands at t = 0.5 here. An offset of 1e-9 is therefore reported as
// 0.5000000010000000, and a step of 0.1 ends at 0.6, past the stop time 0.55.
INSTANTIATE_TEST_SUITE_P(
    Cases, CosimRefusal,
    ::testing::Values(
        RefusalCase{"Instantiated", 0, 0, 0.1, 0, 1,
                    "fmiDoStep: Initialization must be finished before calling fmiDoStep"},
        RefusalCase{"InitializationMode", 1, 0, 0.1, 0, 1,
                    "fmiDoStep: Initialization must be finished before calling fmiDoStep"},
        RefusalCase{"NegativeStep", -1, 0, -0.1, 0, 3,
                    "fmiDoStep: communicationStepSize = -0.1, must be finite and not negative"},
        RefusalCase{"NaNStep", -1, 0, NAN, 0, 3,
                    "fmiDoStep: communicationStepSize = nan, must be finite and not negative"},
        RefusalCase{"InfiniteStep", -1, 0, INFINITY, 0, 3,
                    "fmiDoStep: communicationStepSize = inf, must be finite and not negative"},
        RefusalCase{"NaNCommunicationPoint", -1, NAN, 0.1, 0, 3,
                    "fmiDoStep: currentCommunicationPoint = nan, must be finite"},
        RefusalCase{"InfiniteCommunicationPoint", -1, INFINITY, 0.1, 0, 3,
                    "fmiDoStep: currentCommunicationPoint = inf, expected 0.5000000000000000"},
        RefusalCase{"WrongCommunicationPoint", -1, 1e-9, 0.1, 0, 3,
                    "fmiDoStep: currentCommunicationPoint = 0.5000000010000000, expected "
                    "0.5000000000000000"},
        RefusalCase{"PastStopTime", -1, 0, 0.1, 0.55, 3,
                    "fmiDoStep: trying to compute past tStop = 0.550000, to "
                    "0.6000000000000000,  at t = 0.500000"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Steps that used to spin for ever: each ends with its status and text, at
// a time that never went back.
struct BoundedCase {
    const char* name;
    // NULL keeps the model's default parameters.
    void (*configure)(TestInstance*);
    int state;  // instance state forced before the failing step (-1: none)
    int status;
    const char* text;  // the step's own error text
    // The last point reached: 0.2 when the failing integration or time update did not complete,
    // 0.25 when the event itself was reached.
    double time;       // instance time afterwards
};

void PrintTo(const BoundedCase& c, std::ostream* os) { *os << c.name; }

// With both times equal, the event is due again at 0.25 as soon as it has been handled, so only
// the limit on event updates ends the step.
void repeatedTimeEvent(TestInstance* inst) {
    inst->dp[pEventTime] = 0.25;
    inst->dp[pRepeatedEventTime] = 0.25;
}

void errorAfterQuarter(TestInstance* inst) { inst->dp[pErrorTime] = 0.25; }

class CosimBounded : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(CosimBounded, EndsWithItsStatusAndText) {
    const BoundedCase& c = GetParam();
    TestInstance* inst = initializedInstance(0.0, 1e-6, c.configure);
    ASSERT_EQ(doStep(inst, 0.1), 0);
    ASSERT_EQ(doStep(inst, 0.1), 0);
    if (c.state >= 0) inst->instanceState = c.state;
    logEntries.clear();
    EXPECT_EQ(doStep(inst, 0.1), c.status);
    EXPECT_TRUE(logged(3, c.text)) << c.text;
    // Exact comparison works because 0.1 + 0.1 rounds to the same double as 0.2, and 0.25 is a
    // power of two.
    EXPECT_EQ(inst->time, c.time);
    EXPECT_EQ(inst->instanceState, 6);
    EXPECT_EQ(inst->integrator, nullptr);
    EXPECT_EQ(statisticsBlocks(), 1);
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CosimBounded,
    ::testing::Values(
        // A host put the instance into event mode: fmiSetTime refuses.
        BoundedCase{"RefusedTimeUpdate", NULL, 2, 3,
                    "fmiDoStep: setting the time to 0.3000000000000000 refused, status 1", 0.2},
        BoundedCase{"TimeEventThatStaysDue", repeatedTimeEvent, -1, 3,
                    "fmiDoStep: more than 100 event updates at t = 0.2500000000000000, time "
                    "does not advance",
                    0.25},
        BoundedCase{"ModelErrorInEveryEvaluation", errorAfterQuarter, -1, 3,
                    "fmiDoStep: integration_step failed", 0.2}),
    [](const ::testing::TestParamInfo<BoundedCase>& info) { return info.param.name; });

// x'' = -x + F with x = F at rest: CVODE's steps grow without bound, and the
// step passes 1e100, the model's value for "no time event".
TEST(CosimStep, StepBeyondTheNoEventValueReachesItsEnd) {
    auto atRest = [](TestInstance* inst) {
        // With forcing on from the start and F equal to x(0) = 1, x'' is zero and the solution
        // stays constant.
        inst->dp[pEventTime] = -1.0;  // forcing on from the start
        inst->dp[pForce] = 1.0;
        inst->dp[pErrorTime] = INFINITY;  // defaults lie below the end
        inst->dp[pTerminateTime] = INFINITY;
        inst->dp[pRepeatedEventTime] = INFINITY;
    };
    TestInstance* inst = initializedInstance(0.0, 1e-6, atRest);
    ASSERT_EQ(inst->timeEvents[2], 1e100);
    EXPECT_EQ(doStep(inst, 1e300), 0);
    EXPECT_EQ(inst->time, 1e300);
    EXPECT_NEAR(inst->x[0], 1.0, 1e-9);
    // One integration only: the value 1e100 must not be taken for a real event and split the step
    // there.
    EXPECT_EQ(inst->integrator->externalSteps, 1);
    finish(inst);
}

// A model error in every evaluation from some time on: the step fails after
// a few evaluations and reports the failure once.
TEST(CosimStep, ModelErrorIsReportedOnceAndRetriedBoundedly) {
    TestInstance* inst = initializedInstance(0.0, 1e-6, errorAfterQuarter);
    // This step ends before 0.25 and succeeds, so the messages examined below come from the
    // failing step alone.
    ASSERT_EQ(doStep(inst, 0.2), 0);
    logEntries.clear();
    EXPECT_EQ(doStep(inst, 0.1), 3);
    int derivativeTexts = 0, modelTexts = 0;
    for (const LogEntry& e : logEntries) {
        if (e.text == "fmiGetDerivatives: dsblock_ failed, QiErr = 1") ++derivativeTexts;
        if (e.text.find("oscillator: model error requested") != std::string::npos) ++modelTexts;
    }
    EXPECT_EQ(derivativeTexts, 1);
    EXPECT_EQ(modelTexts, 1);
    // CVODE gives up after its convergence failures at the point, each with
    // one right-hand side and a Jacobian of five tries per column.
    EXPECT_GE(failedDerivatives, 2);
    // With two states the Jacobian has two columns, so the bound is 11 * (1 + 5 * 2) = 121
    // evaluations.
    EXPECT_LE(failedDerivatives, 11 * (1 + 5 * 2));
    EXPECT_TRUE(logged(3, "fmiDoStep: integration_step failed"));
    freeInstance(inst);
    EXPECT_EQ(allocationBalance, 0);
}

TEST(CosimStep, StepEndingWithinToleranceOfStopTimeIsClipped) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    inst->stopTimeDefined = 1;
    inst->stopTime = 0.3;
    ASSERT_EQ(doStep(inst, 0.1), 0);
    ASSERT_EQ(doStep(inst, 0.1), 0);
    double end = inst->time + 0.1;
    ASSERT_GT(end, 0.3);  // 0.1 + 0.1 + 0.1 rounds above 0.3
    ASSERT_EQ(doStep(inst, 0.1), 0);
    // The time becomes the stop time itself, not the sum that lies about 5.6e-17 above it.
    EXPECT_EQ(inst->time, 0.3);
    char text[200];
    snprintf(text, sizeof text,
             "t = 0.200000: Reducing communicationStepSize %.16e s to avoid passing tStop.\n",
             end - 0.3);
    EXPECT_TRUE(logged(0, text));
    finish(inst);
}

TEST(CosimStep, CommunicationPointWithinToleranceIsAccepted) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    ASSERT_EQ(doStep(inst, 0.5), 0);
    // Two units in the last place above 0.5, so the point really differs from the instance's time
    // but stays within the tolerance.
    double point = 0.5 + 2.220446049250313e-16;
    ASSERT_EQ(instanceDoStep(&inst->view, point, 0.25, 1), 0);
    // The step is measured from the point the caller gave, so it ends at point + 0.25 and not at
    // 0.75.
    EXPECT_EQ(inst->time, point + 0.25);
    finish(inst);
}

TEST(CosimStep, StepWithoutIntegratorIsAnErrorNotACrash) {
    TestInstance* inst = initializedInstance(0.0, 1e-6);
    freeIntegratorData(&inst->view);  // as a model-exchange instance has none
    ASSERT_EQ(inst->integrator, nullptr);
    logEntries.clear();
    EXPECT_EQ(doStep(inst, 0.1), 3);
    ASSERT_EQ(logEntries.size(), 1u);
    EXPECT_EQ(logEntries[0].text,
              "fmiDoStep: no integrator, instance is not initialized for co-simulation");
    // Step size zero would not integrate, yet it is refused as well.
    EXPECT_EQ(doStep(inst, 0.0), 3);
    EXPECT_EQ(inst->time, 0.0);
    // The refusal does not terminate the instance, unlike a failed integration.
    EXPECT_EQ(inst->instanceState, 5);
    finish(inst);
}

TEST(CosimStep, TooCloseStartForcesTheInitialStepOnceOnly) {
    // Reference: from t = 1 an event, then a step of 0.1.
    TestInstance* plain = initializedInstance(1.0, 1e-6);
    ASSERT_EQ(doStep(plain, 0.0), 0);
    ASSERT_EQ(doStep(plain, 0.1), 0);
    long referenceSteps = integratorCurrentSteps(&plain->view);
    finish(plain);
    // Drops the reference run's messages, so the checks below see only the second instance.
    logEntries.clear();

    TestInstance* inst = initializedInstance(1.0, 1e-6);
    // The spacing of doubles at 1.0: the step ends at the very next representable time, too close
    // for CVODE to choose an initial step by itself.
    double tiny = 2.220446049250313e-16;
    ASSERT_EQ(doStep(inst, tiny), 0);
    EXPECT_EQ(inst->time, 1.0 + tiny);
    char text[200];
    snprintf(text, sizeof text,
             "Internal step too small at t = 1.000000, setting initial step size explicitly "
             "to %.16e",
             (1.0 + tiny + 1.0) * 4.440892098500626e-16);
    EXPECT_TRUE(logged(0, text)) << text;
    // The note is all: CVODE's own report of the start is no warning.
    for (const LogEntry& e : logEntries) EXPECT_NE(e.status, 1) << e.text;
    ASSERT_EQ(doStep(inst, 0.0), 0);
    ASSERT_EQ(doStep(inst, 0.1), 0);
    // The restart estimated its own initial step again.
    EXPECT_EQ(integratorCurrentSteps(&inst->view), referenceSteps);
    finish(inst);
}

}  // namespace
