// Delay lines and the transport operator built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "capture.h"
#include "dsblock5.h"
#include "messages.h"

namespace {

// Line numbers start at 0 and are handed out as doubles, so the 2000 lines get 0 to 1999. The
// table is global, which is why each test that creates lines has to free them before the next one
// counts on number 0.
TEST(Delays, TwoThousandLinesWorkAndTheNextIsRefused) {
    startCapture();
    for (int i = 0; i < maxDelayLines; ++i) ASSERT_EQ(delayCreate(1.0, 2, 0, i), (double)i);
    errorStatus = 0;
    delayCreate(1.0, 2, 0, 0);
    EXPECT_EQ(errorStatus, 1);
    ASSERT_EQ(capturedTexts().size(), 2u);
    EXPECT_EQ(capturedTexts()[1],
              "The maximum number of delays (= 2000) is reached.\nNo more delay memory is "
              "available\n");
    // delayCount gives the highest number in use, not the number of lines: 1999 for 2000 lines, 0
    // for a single line and -1 for none.
    EXPECT_EQ(delayCount(), 1999);
    freeAllDelays();
    EXPECT_EQ(delayCount(), -1);
    freeAllDelays();  // releases nothing the second time
    EXPECT_EQ(delayCreate(1.0, 2, 0, 0), 0.0);
    freeAllDelays();
}

TEST(Delays, CreationStoresTwoPointsAndChecksTheSize) {
    startCapture();
    // The size 19999.95 becomes a capacity of 20000 and is not cut to 19999. The negative delay
    // still puts the first point before the start, at 1 - 2 - 1000000 = -1000001.
    double number = delayCreate(-2.0, 19999.95, 1.0, 4.0);
    DelayBuffer* line = delayLine(number);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->capacity, 20000);
    EXPECT_EQ(line->times[0], 1.0 - 2.0 - 1000000);
    EXPECT_EQ(line->times[1], 1.0);
    EXPECT_EQ(line->values[1], 4.0);
    EXPECT_EQ(line->newest, 1);
    EXPECT_EQ(delayLine(number + 1), nullptr);
    EXPECT_EQ(delayLine(-1), nullptr);
    // A size of 1 cannot hold the two initial points, NAN fails every ordered comparison, and
    // 1e300 does not fit an integer capacity. errorStatus is cleared in each pass, or the first
    // refusal would hide a later size that is accepted.
    for (double size : {1.0, -5.0, (double)NAN, 1e300}) {
        errorStatus = 0;
        delayCreate(1.0, size, 0, 0);
        EXPECT_EQ(errorStatus, 1) << size;
    }
    EXPECT_EQ(delayCount(), 0);  // refused sizes take no number
    freeAllDelays();
}

TEST(Delays, NewTransportLineHoldsAConstantDistribution) {
    int32_t number = transportCreate(100, 2.0, 0, RealArray{1, nullptr, nullptr},
                                     RealArray{0, nullptr, nullptr});
    (void)number;
    // The array has one dimension of length 0 and no data. It keeps a pointer to zero, so zero
    // must live as long as the array is used.
    Integer zero = 0;
    RealArray empty = {1, &zero, nullptr};
    freeAllDelays();
    number = transportCreate(100, 2.0, 0, empty, empty);
    DelayBuffer* line = delayLine(number);
    ASSERT_NE(line, nullptr);
    // newest is an index, hence 13 for 14 points: the two ends, two points 1e-9 inside them, and
    // ten at the middles of tenths. The positions are stored relative to the start position 2.0,
    // which the loop subtracts.
    EXPECT_EQ(line->newest, 13);  // 14 points
    const double expected[] = {0,    1e-9, 0.05, 0.15, 0.25, 0.35,     0.45,
                               0.55, 0.65, 0.75, 0.85, 0.95, 1 - 1e-9, 1};
    for (int i = 0; i < 14; ++i) EXPECT_NEAR(line->times[i] - 2.0, expected[i], 1e-12) << i;
    freeAllDelays();
}

TEST(Delays, TransportDeliversTheInflowFourCallsLater) {
    Integer zero = 0;
    RealArray empty = {1, &zero, nullptr};
    int32_t number = transportCreate(100, 0.0, 0, empty, empty);
    std::vector<double> out1;
    for (int k = 0; k < 20; ++k) {
        // Four steps of 0.25 move the content by the full length 1. At k = 8, x is 2 and the
        // outflow is what entered at x = 1, that is at k = 4 with the value 14.
        double x = 0.25 * k;
        TransportOutputs out = transportEvaluate(number, 10.0 + k, 0.0, x, 1);
        EXPECT_EQ(out.out0, 10.0 + k);
        out1.push_back(out.out1);
    }
    // Once the initial content has left the window, the outflow is the
    // inflow of four calls earlier.
    for (int k = 8; k < 20; ++k) EXPECT_NEAR(out1[k], 10.0 + k - 4, 1e-9) << k;
    freeAllDelays();
}

TEST(Delays, TransportSoakStaysInsideTheRing) {
    Integer zero = 0;
    RealArray empty = {1, &zero, nullptr};
    int32_t lines[3];
    for (int32_t& n : lines) n = transportCreate(40, 0.0, 0, empty, empty);
    double x = 0;
    // Seven calls advance x by 6 * 0.021 - 0.013 = 0.113, so the run passes through the line
    // thousands of times and a ring of 40 points must wrap. Both inputs stay within -1 and 1, so a
    // larger output would reveal a wrong entry or an extrapolation.
    for (int k = 0; k < 200000; ++k) {
        // Forward with occasional reversals, both flow directions.
        x += (k % 7 == 3) ? -0.013 : 0.021;
        for (int i = 0; i < 3; ++i) {
            TransportOutputs out =
                transportEvaluate(lines[i], std::sin(k * 0.01), std::cos(k * 0.01), x, i % 2);
            ASSERT_TRUE(std::isfinite(out.out0) && std::isfinite(out.out1));
            ASSERT_LE(std::fabs(out.out0), 1.0 + 1e-12);
            ASSERT_LE(std::fabs(out.out1), 1.0 + 1e-12);
        }
    }
    freeAllDelays();
}

TEST(Delays, TransportRefusesUnknownLines) {
    startCapture();
    errorStatus = 0;
    TransportOutputs out = transportEvaluate(5, 1.0, 2.0, 0.0, 1);
    EXPECT_EQ(errorStatus, 1);
    EXPECT_EQ(out.out0, 1.0);
    // Text 0 is the heading with the time, so the message itself is at index 1.
    EXPECT_EQ(capturedTexts()[1], "Transport line 5 does not exist.\n");
}

}  // namespace
