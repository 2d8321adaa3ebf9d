// The network system inside the model's whole initialization, through the
// runtime's driver: the default data converge without the continuation in
// both unit systems, and the evaluation at the exit of initialization
// solves again bit for bit alike.
#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "networkcall.h"

namespace {

const char homotopyText[] = "Trying to solve non-linear system using global homotopy-method.";

std::string capturedDump() {
    std::string all;
    for (const std::string& t : capturedTexts()) all += "[" + t + "]";
    return all;
}

class OskarilNetworkInitialization : public ::testing::TestWithParam<double> {};

TEST_P(OskarilNetworkInitialization, ConvergesWithoutContinuationAndRepeatsAtTheExit) {
    const double unitSelector = GetParam();
    NetworkCall m(unitSelector, false);
    startCapture();
    ASSERT_EQ(m.call(requestInitialize), 0) << capturedDump();
    for (const std::string& t : capturedTexts()) EXPECT_NE(t, homotopyText);
    // The solution satisfies the network equations at the values the
    // initialization section left.
    EXPECT_LE(rowScaledResidual(m), 1e-10);
    NetworkCall direct(unitSelector);
    ASSERT_EQ(direct.solve(), 0);
    for (int j = 0; j < networkSize; ++j) {
        const int s = oskarilNetworkSlots[j];
        const double scale = unitSelector == 0.0 ? 63000.0 : 1.0;
        EXPECT_NEAR(m.w[s], direct.w[s], 1e-9 * scale) << oskarilNetworkNames[j];
    }
    std::vector<double> first(m.w, m.w + oskarilAuxiliaries);
    eventState = 4;
    ASSERT_EQ(m.call(requestInitialize), 0) << capturedDump();
    for (int i = 0; i < oskarilAuxiliaries; ++i)
        ASSERT_EQ(bitsOf(m.w[i]), bitsOf(first[i])) << "w[" << i << "]";
    for (const std::string& t : capturedTexts()) EXPECT_NE(t, homotopyText);
}

INSTANTIATE_TEST_SUITE_P(Units, OskarilNetworkInitialization, ::testing::Values(0.0, 1.0));

}  // namespace
