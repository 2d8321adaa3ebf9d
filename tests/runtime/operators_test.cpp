// Time events, sample operators and the other model operators.
#include <gtest/gtest.h>

#include "capture.h"
#include "dsblock5.h"
#include "fakemodel.h"
#include "messages.h"

namespace {

// Runs the event, sample, homotopy, terminate and reset operators against one shared fake
// instance. The operators take no instance argument, yet their time events land in this record and
// their counters in modelData_(), so a test calls freshRecords before it uses them. Failures show
// in the global errorStatus and in the captured texts.
FakeInstance model;

void freshRecords() {
    fakeHooks = FakeModelHooks();
    resetFakeInstance(&model);
    // A request is merged with the value already here, so it must start later than the times the
    // tests request.
    model.timeEvents[tevNextEvent] = 1e100;  // as after an event call
    startCapture();
}

TEST(Operators, TimeEventRequestsMergeToTheEarliest) {
    struct Case {
        std::vector<double> requests;
        double expected;
    };
    // The last two cases use neighbouring doubles. Both orders give the larger one, so times this
    // close count as one event and a plain minimum would fail.
    Case cases[] = {
        {{5.0}, 5.0},
        {{5.0, 7.0}, 5.0},
        {{5.0, 7.0, 3.0}, 3.0},
        {{1.0, 1.0000000000000002}, 1.0000000000000002},
        {{1.0000000000000002, 1.0}, 1.0000000000000002},
    };
    for (const Case& c : cases) {
        freshRecords();
        for (double t : c.requests) registerTimeEvent(t);
        EXPECT_EQ(model.timeEvents[tevNextEvent], c.expected);
    }
}

TEST(Operators, SampleOperatorsCountInstants) {
    freshRecords();
    // The instants 0, 0.3, 0.6 and 0.9 lie at or before 1.0, which makes four.
    EXPECT_EQ(sampleIndex(1.0, 0.0, 0.3), 4.0);
    modelData_()->sampleCounts[0] = 2;
    modelData_()->sampleInitialised[0] = 1;
    // With a count of 2 the next instant is 2 * 0.5 = 1.0. A time one rounding step below it still
    // counts as reached; the count becomes 3 and the next event 3 * 0.5 = 1.5.
    EXPECT_EQ(sampleOperator(0.9999999999999999, 0.0, 0.5, 0, 0, 1), 1);
    EXPECT_EQ(modelData_()->sampleCounts[0], 3.0);
    EXPECT_EQ(model.timeEvents[tevNextEvent], 1.5);

    freshRecords();
    errorStatus = 0;
    EXPECT_EQ(sampleTrigger(0.0, 0.0, 0.0, 0, 0, 1), 0);
    EXPECT_EQ(errorStatus, 1);
    EXPECT_EQ(capturedTexts()[1], "Sample did not have positive sample interval");
    // The plain operator refuses such intervals too instead of looping.
    startCapture();
    errorStatus = 0;
    EXPECT_EQ(sampleOperator(1.0, 0.0, -0.5, 0, 0, 1), 0);
    EXPECT_EQ(errorStatus, 1);
    EXPECT_EQ(capturedTexts()[1], "Sample did not have positive sample interval");
    modelData_()->sampleCounts[1] = 4;
    EXPECT_EQ(sampleTrigger(1.0, 0.0, 0.1, 1, 2, 1), 0);
    EXPECT_EQ(modelData_()->sampleCounts[1], 4.0);
    // An operator index the model does not own is refused.
    startCapture();
    errorStatus = 0;
    EXPECT_EQ(sampleOperator(0, 0, 1, fakeSamples, 1, 1), 0);
    EXPECT_EQ(errorStatus, 1);
}

TEST(Operators, HomotopyAndTerminate) {
    freshRecords();
    homotopyOperatorUsed = 0;
    EXPECT_EQ(homotopyOperator(3.25, 100.0), 3.25);
    EXPECT_EQ(homotopyOperatorUsed, 1);
    errorStatus = 0;
    terminateOperator("done");
    // The second call adds no text: the message appears once although the operator is evaluated
    // again.
    terminateOperator("done");
    EXPECT_EQ(errorStatus, -999);
    EXPECT_EQ(capturedTexts(),
              (std::vector<std::string>{"Simulation successfully terminated", "done"}));
    terminateSilent();
    EXPECT_EQ(errorStatus, -998);
}

TEST(Operators, ResetModelArraysClearsEveryModelArrayAndTheDelays) {
    freshRecords();
    fakeRelationState[1] = 3;
    modelData_()->preValues[0] = 2;
    delayCreate(1, 10, 0, 0);
    resetModelArrays();
    EXPECT_EQ(fakeRelationState[1], 0);
    EXPECT_EQ(modelData_()->preValues[0], 0);
    EXPECT_EQ(storeTime, -1e33);
    EXPECT_EQ(delayCount(), -1);
}

TEST(Operators, StartValuesFillOnlyTheArraysGiven) {
    double dp[2] = {0, 0};
    // A value the call would not produce by itself, to show that QiErr is left as it was.
    int32_t QiErr = 7;
    setStartValues(nullptr, dp, nullptr, &QiErr);
    EXPECT_EQ(dp[0], 2.0);
    EXPECT_EQ(QiErr, 7);
}

}  // namespace
