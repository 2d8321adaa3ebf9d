// The delay store and evaluate pair: stored points, interpolation, dropped
// and replaced points, the full ring and the extrapolation error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "delaypair.h"
#include "dsblock5.h"
#include "messages.h"

namespace {

struct Point {
    double time, value;
};

// The stored points of a line from the oldest to the newest.
std::vector<Point> storedPoints(double number) {
    // The line must hold at least one point, and the pointer is used here without a null test.
    const DelayBuffer* line = delayLine(number);
    std::vector<Point> points;
    int32_t k = line->oldest;
    // The newest slot belongs to the result, so a point is copied before the end test; a line
    // whose oldest and newest slot are the same still yields one point.
    for (;;) {
        points.push_back({line->times[k], line->values[k]});
        if (k == line->newest) break;
        // The ring wraps after its last slot: with six slots, oldest 1 and newest 0, the walk
        // visits 1, 2, 3, 4, 5, 0.
        k = k == line->capacity - 1 ? 0 : k + 1;
    }
    return points;
}

// A fatal assertion returns from this helper alone, so a wrong count skips the indexed loop while
// the calling test runs on. Times and values are compared exactly.
void expectPoints(double number, const std::vector<Point>& expected, const char* what) {
    std::vector<Point> points = storedPoints(number);
    ASSERT_EQ(points.size(), expected.size()) << what;
    for (size_t i = 0; i < points.size(); i++) {
        EXPECT_EQ(points[i].time, expected[i].time) << what << " point " << i;
        EXPECT_EQ(points[i].value, expected[i].value) << what << " point " << i;
    }
}

class DelayPair : public ::testing::Test {
protected:
    // The delay lines and errorStatus are shared between tests, so both are reset here; an error
    // left by an earlier test would otherwise fail the next one.
    void SetUp() override {
        freeAllDelays();
        startCapture();
        errorStatus = 0;
    }
    void TearDown() override { freeAllDelays(); }
};

// Each row of the table starts from the history the row before it left, so rows cannot be
// reordered or removed alone. An update stores its point first and then reads at time minus
// delayTime.
TEST_F(DelayPair, StoreReadSequence) {
    // Line created at time 0 with start value 5 and maximum delay 1.
    double n = delayCreate(1.0, 10, 0.0, 5.0);
    // Creation leaves two points with the start value, one at time 0 and this one far before it,
    // so early reads interpolate between equal values: target 0.5 - 1.0 = -0.5 gives 5.
    const double far = 0.0 - 1.0 - 1000000;
    struct Step {
        const char* what;
        double delayTime, time, value;
        double result;
        std::vector<Point> points;
    };
    const std::vector<Step> steps = {
        {"before one delay time: start value", 1.0, 0.5, 6.0, 5.0, {{far, 5}, {0, 5}, {0.5, 6}}},
        {"target on a stored point", 1.0, 1.0, 7.0, 5.0, {{far, 5}, {0, 5}, {0.5, 6}, {1, 7}}},
        {"interpolation",
         0.75,
         2.0,
         9.0,
         7.0 + (9.0 - 7.0) * (1.25 - 1.0) / 1.0,
         {{far, 5}, {0, 5}, {0.5, 6}, {1, 7}, {2, 9}}},
        {"delay time 0: the value just stored",
         0.0,
         3.0,
         11.0,
         11.0,
         {{far, 5}, {0, 5}, {0.5, 6}, {1, 7}, {2, 9}, {3, 11}}},
        {"extrapolation from the two newest",
         -1.0,
         3.5,
         12.0,
         12.0 + (12.0 - 11.0) * 1.0 / 0.5,
         {{far, 5}, {0, 5}, {0.5, 6}, {1, 7}, {2, 9}, {3, 11}, {3.5, 12}}},
        {"time goes back: later points dropped",
         0.5,
         1.5,
         8.0,
         7.0,
         {{far, 5}, {0, 5}, {0.5, 6}, {1, 7}, {1.5, 8}}},
        {"same time: point replaced",
         0.25,
         1.5,
         10.0,
         7.0 + (10.0 - 7.0) * 0.25 / 0.5,
         {{far, 5}, {0, 5}, {0.5, 6}, {1, 7}, {1.5, 10}}},
        {"back onto a stored time", 0.0, 1.0, 4.0, 4.0, {{far, 5}, {0, 5}, {0.5, 6}, {1, 4}}},
    };
    for (const Step& s : steps) {
        double result = delayUpdate(n, s.delayTime, s.time, s.value);
        EXPECT_DOUBLE_EQ(result, s.result) << s.what;
        EXPECT_EQ(delayLine(n)->delayMax, s.delayTime) << s.what;
        expectPoints(n, s.points, s.what);
    }
    EXPECT_TRUE(capturedTexts().empty());
    EXPECT_EQ(errorStatus, 0);
}

// Both lines get the same times but opposite values, so mixed histories would show in the results.
// The target is 1.1 - 0.5 = 0.6, and the tolerance covers the rounding of 0.1 * i.
TEST_F(DelayPair, EachLineKeepsItsOwnHistory) {
    double a = delayCreate(0.5, 100, 0.0, 1.0);
    double b = delayCreate(0.5, 100, 0.0, 1.0);
    for (int i = 1; i <= 10; i++) {
        double t = 0.1 * i;
        delayUpdate(a, 0.5, t, t);
        delayUpdate(b, 0.5, t, -t);
    }
    EXPECT_NEAR(delayUpdate(a, 0.5, 1.1, 1.1), 0.6, 1e-12);
    EXPECT_NEAR(delayUpdate(b, 0.5, 1.1, -1.1), -0.6, 1e-12);
}

TEST_F(DelayPair, FullRingDropsOldestPoint) {
    double n = delayCreate(1.0, 6, 0.0, 0.0);
    // Six slots: full after four stores; then each store drops the oldest.
    for (int t = 1; t <= 4; t++) delayUpdate(n, 1.0, t, 10.0 * t);
    expectPoints(n, {{-1000001, 0}, {0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}, "full");
    // Target 5 - 1 = 4 is a stored point, so the read gives 40 while the store takes the slot of
    // the far point.
    EXPECT_EQ(delayUpdate(n, 1.0, 5, 50), 40.0);
    expectPoints(n, {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}, "far point overwritten");
    // Target 6 - 2.5 = 3.5 lies halfway between points 3 and 4, hence 35.
    EXPECT_EQ(delayUpdate(n, 2.5, 6, 60), 35.0);
    expectPoints(n, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}}, "oldest dropped");
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(DelayPair, ExtrapolationToPastWhenBufferTooSmall) {
    double n = delayCreate(0.5, 4, 0.0, 0.0);
    for (int t = 1; t <= 4; t++) delayUpdate(n, 0.5, t, t);
    expectPoints(n, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, "history");
    startCapture();
    // This store drops point 1, so the oldest time is 2 and target 5 - 3.5 = 1.5 lies before it.
    delayUpdate(n, 3.5, 5, 5);
    EXPECT_EQ(errorStatus, 1);
    const std::vector<std::string> expected = {
        "The following error was detected at time: 0",
        "Extrapolation to past occured in Delay-Block No. 0: \n"
        "Buffersize(=4) too small or DelayTime(=3.5 sec) too big\n"
        "for chosen simulation settings\n"
        "You might increase the double Buffersize=... in varnok/source/dsblock5"};
    EXPECT_EQ(capturedTexts(), expected);
    // The stored point stays, and the line took the delay time.
    expectPoints(n, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}, "after the error");
    EXPECT_EQ(delayLine(n)->delayMax, 3.5);
}

TEST_F(DelayPair, TimeBeforeWholeHistoryKeepsOnlyNewPoint) {
    double n = delayCreate(0.5, 4, 0.0, 0.0);
    for (int t = 1; t <= 4; t++) delayUpdate(n, 0.5, t, t);
    // Back before the oldest remaining point: the walk stops at the oldest.
    EXPECT_EQ(delayUpdate(n, 0.0, 0.5, 9.0), 9.0);
    expectPoints(n, {{0.5, 9}}, "single point");
    EXPECT_EQ(errorStatus, 0);
    // The same time replaces the single point, and target 0.25 lies before it.
    delayUpdate(n, 0.25, 0.5, 9.0);
    EXPECT_EQ(errorStatus, 1);
    ASSERT_EQ(capturedTexts().size(), 2u);
    EXPECT_EQ(capturedTexts()[1].substr(0, 52),
              "Extrapolation to past occured in Delay-Block No. 0: ");
    // The line goes on from the new point.
    errorStatus = 0;
    // Target 0.75 lies halfway between 0.5 and 1.0, which gives 9.5.
    EXPECT_DOUBLE_EQ(delayUpdate(n, 0.25, 1.0, 10.0), 9.0 + 0.25 / 0.5);
    expectPoints(n, {{0.5, 9}, {1.0, 10}}, "continued");
    EXPECT_EQ(errorStatus, 0);
}

TEST_F(DelayPair, ReadAfterDropStartsFromStoredPoints) {
    double n = delayCreate(1.0, 8, 0.0, 0.0);
    for (int t = 1; t <= 5; t++) delayUpdate(n, 0.0, t, t);
    // The last read ended at time 5; going back to 2.5 drops 3, 4 and 5.
    EXPECT_DOUBLE_EQ(delayUpdate(n, 0.0, 2.5, 100.0), 100.0);
    // Target 2.0 is a point that survived the drop; the next call's target 2.5 is the point stored
    // by the drop itself, hence 100.
    EXPECT_DOUBLE_EQ(delayUpdate(n, 0.75, 2.75, 110.0), 2.0);
    EXPECT_DOUBLE_EQ(delayUpdate(n, 0.5, 3.0, 120.0), 100.0);
    EXPECT_TRUE(capturedTexts().empty());
}

}  // namespace
