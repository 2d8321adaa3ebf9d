// The Brelmoor wall model evaluated through dsblock_.
#include <gtest/gtest.h>

#include "capture.h"
#include "dsblock5.h"
#include "messages.h"

namespace {

// Owns the arrays that dsblock_ works on from call to call. x, u, y, w and dp have one element
// more than the model reports, for example u[3] for two inputs, so that the empty state vector is
// still a legal array.
struct Wall {
    int32_t levelDone = 0;
    double time = 0;
    double x[1] = {0}, xd[1] = {0}, u[3] = {0}, y[3] = {0}, w[4] = {0}, dp[2] = {0}, z[1] = {0};
    double timeEvents[4] = {0};
    int32_t simulationInfo[11] = {0};
    char* sp[1] = {nullptr};

    // The global eventState is cleared after the evaluation, so that the next call starts afresh
    // and does not continue an iteration.
    int32_t call(int32_t request) {
        int32_t QiErr = 0;
        dsblock_(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w, z,
                 timeEvents, simulationInfo, sp, &QiErr);
        eventState = 0;
        return QiErr;
    }
};

TEST(Brelmoor, SizesAndStartValues) {
    int32_t n[11];
    dimensions2_(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10]);
    const int32_t expected[11] = {0, 0, 2, 2, 3, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(n[i], expected[i]) << i;
    int32_t d3[10];
    dimensions3_(&d3[0], &d3[1], &d3[2], &d3[3], &d3[4], &d3[5], &d3[6], &d3[7], &d3[8], &d3[9]);
    for (int32_t v : d3) EXPECT_EQ(v, 0);
    double dp[1] = {0};
    // 5 is a marker: it has to survive, which shows that a successful setStartValues leaves the
    // error code alone.
    int32_t QiErr = 5;
    setStartValues(nullptr, dp, nullptr, &QiErr);
    EXPECT_EQ(dp[0], 1.0);
    EXPECT_EQ(QiErr, 5);
    EXPECT_EQ(strlen(modelGUID), 38u);
}

TEST(Brelmoor, HeatFlowFollowsTheConductanceAndTheParameter) {
    startCapture();
    Wall wall;
    setSimulationRecords(wall.timeEvents, wall.simulationInfo);
    setStartValues(wall.x, wall.dp, wall.sp, nullptr);
    wall.u[0] = 20;
    wall.u[1] = 25;
    ASSERT_EQ(wall.call(requestInitialize), 0);
    // The initialization section computes the outputs but not w[1].
    EXPECT_DOUBLE_EQ(wall.w[2], 0.3);
    // The expected values follow from w[0] = 25 - 20 = 5 and y[0] = w[2] * w[0] = 0.3 * 5 = 1.5,
    // with y[1] as its negative.
    EXPECT_DOUBLE_EQ(wall.y[0], 1.5);
    EXPECT_DOUBLE_EQ(wall.y[1], -1.5);
    EXPECT_DOUBLE_EQ(wall.w[0], 5.0);
    EXPECT_DOUBLE_EQ(wall.w[1], -1.5);  // level 1 ran in the initialization call

    // Clearing w[1] proves that level 1 writes it anew, and levelDone = 0 makes that level due.
    // With u[0] = 10 the difference is 15, and 0.3 * 15 = 4.5.
    wall.w[1] = 0;
    wall.levelDone = 0;
    wall.u[0] = 10;
    ASSERT_EQ(wall.call(requestOutputs), 0);
    EXPECT_DOUBLE_EQ(wall.y[0], 4.5);
    EXPECT_DOUBLE_EQ(wall.w[1], -4.5);

    // A changed parameter runs the parameter section again.
    wall.dp[0] = 2;
    // The counter announces the new dp[0]. w[2] becomes 0.3 * 2 = 0.6 and y[0] becomes 0.6 * 15 =
    // 9.
    wall.simulationInfo[simChangeCounter]++;
    ASSERT_EQ(wall.call(requestOutputs), 0);
    EXPECT_DOUBLE_EQ(wall.w[2], 0.6);
    EXPECT_DOUBLE_EQ(wall.y[0], 9.0);
    EXPECT_DOUBLE_EQ(wall.y[1], -9.0);

    // No event indicators, nothing to report.
    ASSERT_EQ(wall.call(requestCrossings), 0);
    EXPECT_EQ(wall.levelDone, 4);
    EXPECT_TRUE(capturedMessages().empty());
}

TEST(Brelmoor, InitializationSectionAloneLeavesTheSecondHeatFlowUnwritten) {
    Wall wall;
    setSimulationRecords(wall.timeEvents, wall.simulationInfo);
    setStartValues(wall.x, wall.dp, wall.sp, nullptr);
    wall.u[0] = 20;
    wall.u[1] = 25;
    // Level 1 would replace this marker with -1.5, so finding 123 afterwards means that the level
    // did not run.
    wall.w[1] = 123;
    eventState = 2;  // host-driven: the tail ends the evaluation before level 1
    int32_t request = requestInitialize, QiErr = 0;
    dsblock_(&request, &wall.levelDone, &wall.time, wall.x, nullptr, wall.u, wall.dp, nullptr,
             nullptr, wall.xd, wall.y, wall.w, wall.z, wall.timeEvents, wall.simulationInfo,
             wall.sp, &QiErr);
    EXPECT_EQ(QiErr, 0);
    EXPECT_DOUBLE_EQ(wall.y[0], 1.5);
    EXPECT_EQ(wall.w[1], 123.0);
}

}  // namespace
