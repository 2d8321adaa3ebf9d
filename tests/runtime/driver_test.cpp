// The event-iteration driver seen through dsblock_ with the fake model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "dsblock5.h"
#include "fakemodel.h"
#include "messages.h"

namespace {

// One instance serves all tests, so each test has to begin with freshModel.
FakeInstance model;

// Replacing the whole hook record also removes hooks left by the previous test and restores the
// counters. eventState is not set here, so a test sets it before it calls the model.
void freshModel(int32_t relations = 0) {
    fakeHooks = FakeModelHooks();
    fakeHooks.relations = relations;
    resetFakeInstance(&model);
    startCapture();
}

// With eventState 0 the driver iterates by itself until the initialization converges; with 2 it
// would return after one evaluation and leave the repetition to the host.
int32_t initialize() {
    eventState = 0;
    return callModel(&model, requestInitialize);
}

TEST(Driver, InitializationConvergesAndLevelGuardsEvaluateOnlyMissingLevels) {
    freshModel();
    ASSERT_EQ(initialize(), 0);
    EXPECT_EQ(model.levelDone, 0);  // the converged request code
    EXPECT_EQ(fakeHooks.parameterEvaluations, 1);
    EXPECT_EQ(fakeHooks.initializationEvaluations, 1);
    EXPECT_EQ(eventState, 0);
    // The parameter section computes w[1] = 3 * dp[0] from the start value 2.
    EXPECT_NEAR(model.w[1], 6.0, 0);

    // Plain evaluations as an interface makes them.
    for (auto& n : fakeHooks.levelEvaluations) n = 0;
    model.levelDone = 0;
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 0);
    EXPECT_EQ(model.levelDone, 1);
    // levelDone is still 1 from the call before, so the outputs count as up to date and the level
    // counter must not move.
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 0);  // nothing missing
    eventState = 5;
    // Derivatives need level 2, but level 1 is already done, so only the missing level runs.
    EXPECT_EQ(callModel(&model, requestDerivatives), 0);
    EXPECT_EQ(model.levelDone, 2);
    EXPECT_EQ(fakeHooks.levelEvaluations[1], 1);
    EXPECT_EQ(fakeHooks.levelEvaluations[2], 1);
    EXPECT_EQ(fakeHooks.levelEvaluations[3], 0);
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestCrossings), 0);  // every level
    EXPECT_EQ(fakeHooks.levelEvaluations[1], 2);
    EXPECT_EQ(fakeHooks.levelEvaluations[3], 1);
    EXPECT_EQ(model.levelDone, 4);

    // A changed parameter (change counter moved) re-evaluates its section.
    model.simulationInfo[simChangeCounter]++;
    model.dp[0] = 5.0;
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 0);
    EXPECT_EQ(fakeHooks.parameterEvaluations, 2);
    // The new w[1] is 3 * 5 = 15. It reaches y[0] only if level 1 runs again as well, although the
    // test does not reset levelDone.
    EXPECT_DOUBLE_EQ(model.y[0], model.u[0] + 15.0);

    // Request 7 is handled like 5 and leaves its own code.
    eventState = 0;
    EXPECT_EQ(callModel(&model, 7), 0);
    EXPECT_EQ(model.levelDone, 7);
    EXPECT_TRUE(capturedMessages().empty());
}

TEST(Driver, ModelWithRelationsIsEvaluatedTwiceAndHandsIterationToHost) {
    freshModel(2);
    ASSERT_EQ(initialize(), 0);
    EXPECT_EQ(fakeHooks.evaluations, 2);
    EXPECT_EQ(model.z[0], 1.0);

    freshModel(2);
    // From here the host drives the iteration: each call makes one evaluation, and eventState 3 on
    // return asks for another call.
    eventState = 2;
    ASSERT_EQ(callModel(&model, requestInitialize), 0);
    EXPECT_EQ(fakeHooks.evaluations, 1);
    EXPECT_EQ(eventState, 3);
    EXPECT_EQ(model.levelDone, 0);
    EXPECT_EQ(eventIterationCount, 1);
    // The host calls again with 3: the count continues.
    ASSERT_EQ(callModel(&model, requestEventIterate), 0);
    EXPECT_EQ(eventIterationCount, 2);
    // Zero tells the host that the iteration has converged and no further call is needed.
    EXPECT_EQ(eventState, 0);
}

// Each evaluation moves discrete away from its stored previous value, so preValueUpdate reports a
// change every time and the iteration cannot converge.
void alwaysChanging(double, const double*, double*) { fakeHooks.discrete += 1; }

TEST(Driver, RestartIterationsFailAfterTheLimitWithTheExactMessages) {
    freshModel();
    ASSERT_EQ(initialize(), 0);
    fakeHooks.level1 = alwaysChanging;
    // The initialization has already been counted, so the counter restarts to measure the event
    // iteration alone.
    fakeHooks.evaluations = 0;
    model.time = 0.25;
    eventState = 0;
    EXPECT_EQ(callModel(&model, requestEventIterate), 1);
    // discrete grows by 1 per evaluation from 0, so the number of evaluations and the value in the
    // final message are both 26.
    EXPECT_EQ(fakeHooks.evaluations, 26);
    EXPECT_EQ(errorStatus, 1);
    // The final iteration logs every changed variable.
    std::vector<std::string> expected = {
        "",
        "On the final iteration for restart conditions we get:",
        "  Variable discrete = 26 at time 0.25",
        "",
        "ERROR: Finding consistent restart conditions failed at time:  0.25",
        "",
    };
    // The variable message comes from the closing preValueUpdate of the 26th
    // evaluation, after the level-1 change.
    EXPECT_EQ(capturedTexts(), expected);
}

// Evaluations 1 and 2 change discrete and the third leaves it alone, so the iteration ends after
// exactly three.
void convergingAfterThree(double, const double*, double*) {
    if (eventIterationCount < 3) fakeHooks.discrete += 1;
}

TEST(Driver, RestartIterationsConvergeAndClearRelationFlagsPeriodically) {
    freshModel(2);
    ASSERT_EQ(initialize(), 0);
    fakeHooks.level1 = convergingAfterThree;
    fakeHooks.evaluations = 0;
    eventState = 0;
    EXPECT_EQ(callModel(&model, requestEventIterate), 0);
    EXPECT_EQ(fakeHooks.evaluations, 3);
    EXPECT_EQ(model.levelDone, 5);
    // Neither relation was evaluated and both second crossing values are 1:
    // they keep them; a second value of 0 turns both into 0.1.
    EXPECT_EQ(model.z[1], 1.0);
    // z holds two crossing values for each relation, so this touches the second relation only. The
    // first must keep its 1.
    model.z[3] = 0;
    eventState = 0;
    EXPECT_EQ(callModel(&model, requestEventIterate), 0);
    EXPECT_EQ(model.z[2], 0.1);
    EXPECT_EQ(model.z[3], 0.1);
    EXPECT_EQ(model.z[1], 1.0);
}

// Indexed by eventIterationCount, which starts at 1. markAndRecord lets the iteration converge at
// 23, well inside the 30 entries.
int evaluationsSeen[30];
// The flag is read before it is set, so each entry shows what the driver left behind: 1 if it kept
// the mark of the evaluation before, 0 if it cleared the flags in between.
void markAndRecord(double, const double*, double*) {
    evaluationsSeen[eventIterationCount] = fakeRelationEvaluated[1];
    fakeRelationEvaluated[1] = 1;
    if (eventIterationCount < 23) fakeHooks.discrete += 1;
}

TEST(Driver, RelationEvaluatedIsClearedBeforeThe11thAnd22ndEvaluation) {
    freshModel(1);
    ASSERT_EQ(initialize(), 0);
    fakeHooks.level1 = markAndRecord;
    eventState = 0;
    EXPECT_EQ(callModel(&model, requestEventIterate), 0);
    EXPECT_EQ(evaluationsSeen[1], 0);  // cleared by the event preparation
    EXPECT_EQ(evaluationsSeen[2], 1);
    EXPECT_EQ(evaluationsSeen[10], 1);
    EXPECT_EQ(evaluationsSeen[11], 0);  // cleared before the 11th
    EXPECT_EQ(evaluationsSeen[12], 1);
    EXPECT_EQ(evaluationsSeen[22], 0);  // and before the 22nd
    EXPECT_EQ(evaluationsSeen[23], 1);
}

// POP_FUNCTION_NAME is reached only on a normal return. With b == 0 and an armed recovery point,
// divisionByZero jumps out and leaves both function entries linked, so the driver has to empty
// functionStack itself.
double innerFunction(double a, double b) {
    PUSH_FUNCTION_NAME(entry, "Package.inner");
    if (b == 0) divisionByZero("a", a, "b", b);
    double result = a / b;
    POP_FUNCTION_NAME(entry);
    return result;
}

double outerFunction(double a, double b) {
    PUSH_FUNCTION_NAME(entry, "Package.outer");
    double result = innerFunction(a, b);
    POP_FUNCTION_NAME(entry);
    return result;
}

void dividingByInput(double, const double* u, double* y) { y[1] = outerFunction(1.5, u[1]); }

TEST(Driver, DivisionByZeroInNestedFunctionsReportsAndUnwinds) {
    freshModel();
    ASSERT_EQ(initialize(), 0);
    // The hook is installed after the initialization, because that also runs level 1 and u[1] is
    // still 0 there.
    fakeHooks.level1 = dividingByInput;
    model.time = 0.5;
    model.u[1] = 0;
    model.levelDone = 0;
    eventState = 5;
    BufferMark before = currentMark;
    allocateReals(10);  // temporaries of the abandoned evaluation
    currentMark = before;
    EXPECT_EQ(callModel(&model, requestOutputs), 1);
    // The stack is listed from the innermost function outwards, after the time and the message
    // with names and values of both operands.
    std::vector<std::string> expected = {
        "The following error was detected at time: 0.5",
        "\nModel error - division by zero: (a) / (b) = (1.5) / (0)\n",
        "The stack of functions is:",
        "Package.inner",
        "Package.outer",
    };
    EXPECT_EQ(capturedTexts(), expected);
    for (const CapturedMessage& m : capturedMessages()) EXPECT_EQ(m.status, 0);
    // The entries belonged to functions that the jump has left, so a pointer kept here would
    // dangle.
    EXPECT_EQ(functionStack, nullptr);
    EXPECT_EQ(errorJump, nullptr);  // the previous (unarmed) point is back

    // The next call succeeds.
    startCapture();
    model.u[1] = 3.0;
    model.levelDone = 0;
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 0);
    EXPECT_DOUBLE_EQ(model.y[1], 0.5);
    EXPECT_TRUE(capturedMessages().empty());
}

TEST(Driver, QuietModelErrorStillFailsAndLeavesNoStaleStack) {
    freshModel();
    ASSERT_EQ(initialize(), 0);
    fakeHooks.level1 = dividingByInput;
    model.u[1] = 0;
    model.levelDone = 0;
    // The flag suppresses the texts only. The call must still return 1 and unwind as it does with
    // messages.
    model.simulationInfo[simFlagWord] = flagQuiet;
    char* stringsBefore = stringmark;
    // The string is allocated in the evaluation that the error abandons, so stringmark returns to
    // its old place only if the driver restores it.
    fakeHooks.everyEvaluation = [] { allocateString(20); };
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 1);
    EXPECT_TRUE(capturedMessages().empty());
    EXPECT_EQ(functionStack, nullptr);
    EXPECT_EQ(stringmark, stringsBefore);
}

// With no recovery point armed there is nowhere to jump, so modelError sets errorStatus, writes
// its texts and returns. Code after such a call does run in that case.
TEST(Driver, ModelErrorWithoutRecoveryPointReturnsToItsCaller) {
    freshModel();
    ASSERT_EQ(errorJump, nullptr);
    errorStatus = 0;
    modelError("no driver around");
    EXPECT_EQ(errorStatus, 1);
    std::vector<std::string> expected = {"The following error was detected at time: 0",
                                         "no driver around"};
    EXPECT_EQ(capturedTexts(), expected);
}

// Homotopy: the model fails at the initial time until the continuation has
// been started for this initialization.
void failingInitialization(double, const double*, double*) {
    homotopyOperator(1.0, 0.0);
    // Setting errorStatus directly writes no text and does not jump, so the evaluation runs to its
    // end and the captured texts come from the driver alone. Once the continuation has started,
    // the two counts agree and the model succeeds.
    if (initialCall && homotopyStartCount != initializationCount) errorStatus = 1;
}

TEST(Driver, HomotopyStepsFollowTheLambdaSequence) {
    freshModel();
    fakeHooks.level1 = failingInitialization;
    std::vector<double> lambdas;
    // A static can be used in a lambda without a capture. It points to a local vector, so the hook
    // must not run after this test; the next freshModel removes it.
    static std::vector<double>* seen;
    seen = &lambdas;
    fakeHooks.everyEvaluation = [] {
        if (homotopyActive) seen->push_back(homotopyLambda);
    };
    EXPECT_EQ(initialize(), 0);
    // Steps of 0.1 from 0 to 1 give eleven values.
    ASSERT_GE(lambdas.size(), 11u);
    EXPECT_EQ(lambdas[0], 0.0);
    EXPECT_NEAR(lambdas[1], 0.1, 1e-15);
    EXPECT_NEAR(lambdas[2], 0.2, 1e-15);
    EXPECT_NEAR(lambdas[5], 0.5, 1e-15);
    EXPECT_EQ(lambdas[10], 1.0);  // 0.9999999999999999 becomes exactly 1
    EXPECT_EQ(homotopyActive, 0);
    EXPECT_EQ(capturedTexts(),
              std::vector<std::string>{
                  "Trying to solve non-linear system using global homotopy-method."});
}

TEST(Driver, HomotopyReducesItsStepAfterAFailure) {
    freshModel();
    fakeHooks.level1 = failingInitialization;
    static std::vector<double> lambdas;
    lambdas.clear();
    fakeHooks.everyEvaluation = [] {
        // failed is static because it has to outlast the single evaluation: the model fails at the
        // first lambda near 0.5 and accepts that value later.
        static bool failed = false;
        if (!homotopyActive) return;
        lambdas.push_back(homotopyLambda);
        // Fail once at 0.5.
        if (!failed && homotopyLambda > 0.49 && homotopyLambda < 0.51) {
            failed = true;
            errorStatus = 1;
        }
    };
    EXPECT_EQ(initialize(), 0);
    // ... 0.4, 0.5 (fails), 0.45 with step 0.05, ...
    size_t i = 0;
    while (i < lambdas.size() && !(lambdas[i] > 0.49 && lambdas[i] < 0.51)) ++i;
    // The failed lambda must have been found and must have a successor, or the next line would
    // read past the end.
    ASSERT_LT(i + 1, lambdas.size());
    EXPECT_NEAR(lambdas[i + 1], 0.45, 1e-15);
    // Despite its name, this holds 0.4, the lambda before the failed step, and not the 0.5 that
    // failed.
    EXPECT_NEAR(homotopyLastFailure, 0.4, 1e-15);
    // The first text is the notice that the homotopy method starts.
    std::vector<std::string> texts = capturedTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Error: reducing step size for homotopy.");
}

TEST(Driver, NewInitializationResetsAnIdleHomotopyState) {
    freshModel();
    // Values as an earlier continuation could leave them. Since none is active, the initialization
    // must return to lambda 1, step 0.1 and no failure.
    homotopyLambda = 0.3;
    homotopyStep = 0.0125;
    homotopyLastFailure = 0.2;
    EXPECT_EQ(initialize(), 0);
    EXPECT_EQ(homotopyLambda, 1.0);
    EXPECT_EQ(homotopyStep, 0.1);
    EXPECT_EQ(homotopyLastFailure, 0.0);
}

}  // namespace

namespace {

// Eight million reals together exceed the work buffer. The request that no longer fits raises a
// model error and jumps out of the loop.
void exhaustingReals(double, const double*, double*) {
    for (int i = 0; i < 8; ++i) allocateReals(1000000);
}

TEST(Driver, WorkBufferOverflowEndsTheCallWithQiErr1AndTheNextCallStartsClean) {
    freshModel();
    ASSERT_EQ(initialize(), 0);
    fakeHooks.level1 = exhaustingReals;
    model.levelDone = 0;
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 1);
    std::vector<std::string> texts = capturedTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "currentMark.place.Realbuffer<EndRealbuffer");
    EXPECT_EQ(texts[1], "The following error was detected at time: 0");
    EXPECT_EQ(texts[2].substr(0, 23), "Out of memory for reals");
    // The mark is back at the start of the buffer; otherwise the next call would begin with it
    // still full.
    EXPECT_EQ(currentMark.place.Realbuffer, Realbuffer);
    fakeHooks.level1 = nullptr;
    model.levelDone = 0;
    eventState = 5;
    EXPECT_EQ(callModel(&model, requestOutputs), 0);
}

}  // namespace
