// The Quintarel model through dsblock_: indicators after initialization,
// derivatives, a small event run and the failure paths, against values
// worked out by hand from the model's equations.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "dsblock5.h"
#include "messages.h"

namespace {

// The arrays an interface keeps for one instance, with one spare element.
struct Instance {
    double x[4] = {0};
    double u[3] = {0};
    double dp[12] = {0};
    double xd[4] = {0};
    double y[5] = {0};
    double w[30] = {0};
    double z[31] = {0};
    double timeEvents[4] = {0, 1.0, 1e100, 1.0};
    int32_t simulationInfo[11] = {0};
    char* sp[1] = {NULL};
    int32_t levelDone = -1;
    double time = 0.0;

    Instance() {
        setSimulationRecords(timeEvents, simulationInfo);
        int32_t status = 0;
        startvalues_(x, dp, sp, &status);
    }

    int32_t call(int32_t request) {
        int32_t status = 0;
        dsblock_(&request, &levelDone, &time, x, NULL, u, dp, NULL, NULL, xd, y, w, z, timeEvents,
                 simulationInfo, sp, &status);
        eventState = 0;
        return status;
    }

    // States of the integrals for constant inputs since time 0.
    void statesAt(double t) {
        time = t;
        x[0] = u[1] * u[1] * t;
        x[1] = u[0] * u[0] * t;
        x[2] = u[1] * u[0] * t;
        levelDone = 0;
    }
};

TEST(QuintarelModel, Sizes) {
    int32_t d[11];
    dimensions2_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]);
    const int32_t expected2[11] = {3, 0, 2, 4, 29, 11, 0, 15, 15, 0, 0};
    for (int i = 0; i < 11; i++) EXPECT_EQ(d[i], expected2[i]) << i;
    dimensions_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]);
    const int32_t expected1[9] = {3, 0, 2, 4, 29, 11, 15, 0, 0};
    for (int i = 0; i < 9; i++) EXPECT_EQ(d[i], expected1[i]) << i;
    dimensions3_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9]);
    const int32_t expected3[10] = {15, 0, 0, 0, 4, 10, 11, 0, 6, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(d[i], expected3[i]) << i;
    EXPECT_EQ(std::string(modelGUID).size(), 38u);
}

TEST(QuintarelModel, StartValues) {
    double x[3] = {7, 7, 7}, dp[11] = {0};
    int32_t status = 5;
    startvalues_(NULL, dp, NULL, &status);
    const double parameters[11] = {0.2, 0.2, 8000.0, 0.5, 2309.4, 0.02, 0.06, 0.6, 0.55, 1.0, 0.0};
    for (int i = 0; i < 11; i++) EXPECT_EQ(dp[i], parameters[i]) << i;
    EXPECT_EQ(status, 5);
    EXPECT_EQ(x[0], 7.0);
    startvalues_(x, NULL, NULL, &status);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[2], 0.0);
}

// All states 0 at time 0: every window mean is 0 and the ratio is 1. A
// relation evaluated in the initialization keeps the signed base epsilon
// 1e-10 (scale 1, the left operands are 0); a relation that the
// short-circuit latches or the timers never reach keeps the driver's 1.0.
TEST(QuintarelModel, EventIndicatorsAfterInitialization) {
    Instance m;
    m.u[0] = 3;
    m.u[1] = -2;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double e = 1e-10;
    const double Sw = 8000, alphaSw = 0.5 * 8000;
    const double expected[15] = {
        (0 - (-Sw)) - (-e),        // 0: PFr < -Sw, false
        1.0,                       // 1: not reached
        (0 - (-2.5) * Sw) - (-e),  // 2: Pm < -2.5 Sw, false
        (0 - (-Sw)) - (-e),        // 3: PFr > -Sw, true
        1.0,
        1.0,                      // 4, 5: not reached
        (0 - alphaSw) - e,        // 6: PFr > alpha Sw, false
        (0 - 2.5 * alphaSw) - e,  // 7: Pm > 2.5 alpha Sw, false
        (0 - alphaSw) - e,        // 8: PFr < alpha Sw, true
        1.0,                      // 9: not reached
        (0 - 2309.4) - e,         // 10: VFreff > Sv, false
        (0 - 0.6) - e,            // 11: timer_action.y > Tempo, false
        1.0,
        1.0,
        1.0,  // 12-14: timers off, not reached
    };
    for (int k = 0; k < 15; k++) {
        EXPECT_EQ(m.z[2 * k], expected[k]) << "relation " << k;
        EXPECT_EQ(m.z[2 * k + 1], expected[k]) << "relation " << k;
    }
    EXPECT_EQ(m.y[0], 0.0);
    EXPECT_EQ(m.y[1], 0.0);
    EXPECT_EQ(m.y[2], 0.0);
    EXPECT_EQ(m.y[3], 0.0);
    EXPECT_EQ(m.w[14], 0.0);  // DPN reset by relation 3
    EXPECT_EQ(m.w[15], 0.0);  // DPP reset by relation 8
    EXPECT_EQ(m.w[16], 0.0);
    EXPECT_EQ(m.w[8], 1e-6);
}

TEST(QuintarelModel, DerivativesForGivenInputs) {
    Instance m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    struct Case {
        double u0, u1;
    };
    const Case cases[] = {{3, -2}, {0.5, 4}, {-100, -100}, {0, 7}};
    for (const Case& c : cases) {
        m.u[0] = c.u0;
        m.u[1] = c.u1;
        m.levelDone = 0;
        ASSERT_EQ(m.call(requestDerivatives), 0);
        EXPECT_EQ(m.xd[0], c.u1 * c.u1);
        EXPECT_EQ(m.xd[1], c.u0 * c.u0);
        EXPECT_EQ(m.xd[2], c.u1 * c.u0);
        EXPECT_EQ(m.levelDone, 2);
    }
}

// Inputs u0 = 100, u1 = -100: the product P = -10000 lets the window mean
// PFr = P t / window fall below -Sw at t = 0.8 window = 0.016, which sets
// DPN (relation 0 with the ratio about 1, below 15) and turns y[0] on.
TEST(QuintarelModel, NegativePowerSetsDpnAtItsCrossing) {
    Instance m;
    m.u[0] = 100;
    m.u[1] = -100;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double crossingTime = 0.8 * 0.02;
    // Just before: indicator of relation 0 still positive, no change.
    m.statesAt(crossingTime - 1e-4);
    ASSERT_EQ(m.call(requestCrossings), 0);
    EXPECT_GT(m.z[0], 0.0);
    EXPECT_EQ(m.y[0], 0.0);
    // Just after: the indicator has changed sign, the event sets DPN.
    m.statesAt(crossingTime + 1e-4);
    ASSERT_EQ(m.call(requestCrossings), 0);
    EXPECT_LT(m.z[0], 0.0);
    EXPECT_EQ(m.y[0], 0.0);
    // With event logging the relation change and the new DPN are reported.
    m.simulationInfo[simFlagWord] = flagEventLogging;
    startCapture();
    ASSERT_EQ(m.call(requestEventStart), 0);
    ASSERT_EQ(m.call(requestEventIterate), 0);
    std::vector<std::string> texts = capturedTexts();
    const std::string relationChange =
        "Expression zEK.multiplicateur1.PFr <  -zEK.multiplicateur1.Sw became true "
        "( (zEK.multiplicateur1.PFr)-( -zEK.multiplicateur1.Sw) = -50 )";
    const std::string dpnChange = "  Variable zEK.multiplicateur1.DPN = 1 at time 0.0161";
    EXPECT_NE(std::find(texts.begin(), texts.end(), relationChange), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), dpnChange), texts.end());
    EXPECT_EQ(m.w[14], 1.0);
    EXPECT_EQ(m.y[0], 1.0);
    EXPECT_EQ(m.y[1], 0.0);
    EXPECT_EQ(m.y[3], 0.0);
    // PFr at the event time, the window mean of the stored points.
    EXPECT_NEAR(m.w[12], -10000 * (crossingTime + 1e-4) / 0.02, 1e-6);
}

TEST(QuintarelModel, NotANumberRootIsDomainError) {
    Instance m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    startCapture();
    m.statesAt(0.01);
    m.x[0] = NAN;
    EXPECT_EQ(m.call(requestOutputs), 1);
    const std::vector<std::string> expected = {
        "The following error was detected at time: 0.01",
        "\nModel error - sqrt (abs((zEK.multiplicateur1.Y1-delay(zEK.multiplicateur1.Y1, "
        "zEK.multiplicateur1.window))/zEK.multiplicateur1.window)) = sqrt (nan)\n"};
    EXPECT_EQ(capturedTexts(), expected);
}

TEST(QuintarelModel, ZeroWindowIsDivisionByZero) {
    struct Case {
        bool initialization;
        std::string text;
    };
    const Case cases[] = {
        {true,
         "\nModel error - division by zero: (zEK.multiplicateur1.Y5-delay(zEK.multiplicateur1.Y5, "
         "zEK.multiplicateur1.window)) / (zEK.multiplicateur1.window) = (0) / (0)\n"},
        {false,
         "\nModel error - division by zero: (1.0) / (zEK.multiplicateur1.window) = (1) / (0)\n"},
    };
    for (const Case& c : cases) {
        resetModelArrays();
        Instance m;
        if (!c.initialization) {
            ASSERT_EQ(m.call(requestInitialize), 0);
        }
        m.dp[5] = 0.0;
        m.simulationInfo[simChangeCounter]++;
        startCapture();
        EXPECT_EQ(m.call(c.initialization ? requestInitialize : requestOutputs), 1);
        ASSERT_EQ(capturedTexts().size(), 2u);
        EXPECT_EQ(capturedTexts()[1], c.text);
    }
    resetModelArrays();
}

TEST(QuintarelModel, TerminateClearsArraysAndDelays) {
    Instance m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    EXPECT_EQ(delayCount(), 7);
    resetModelArrays();
    EXPECT_EQ(delayCount(), -1);
    Instance again;
    ASSERT_EQ(again.call(requestInitialize), 0);
    EXPECT_EQ(delayCount(), 7);
}

}  // namespace
