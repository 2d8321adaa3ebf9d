// The Trevanet network model through dsblock_: sizes, derived parameters,
// the fault time event, the breaker latches and the failure texts.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "network.h"

namespace {

TEST(Trevanet, SizesAndIdentity) {
    int32_t d[11];
    dimensions2_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]);
    // The values 15, 2, 4, 189 and 30 are each one below the first five template arguments of
    // Network, so a change of a size here concerns network.h too.
    const int32_t expected2[11] = {15, 0, 2, 4, 189, 30, 0, 3, 3, 0, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(d[i], expected2[i]) << i;
    // The three functions fill the same array from its start and write 11, 9 and 10 values, so
    // each loop compares no more than its own call has written.
    dimensions_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]);
    const int32_t expected1[9] = {15, 0, 2, 4, 189, 30, 3, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d[i], expected1[i]) << i;
    dimensions3_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9]);
    const int32_t expected3[10] = {3, 1, 0, 0, 0, 52, 2, 0, 6, 27};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d[i], expected3[i]) << i;
    ASSERT_EQ(strlen(modelGUID), 38u);
    // The form is a brace, groups of 8, 4, 4, 4 and 12 lower-case hexadecimal digits, and a brace:
    // 32 digits, 4 hyphens and 2 braces make 38.
    for (size_t i = 0; i < 38; ++i) {
        char c = modelGUID[i];
        if (i == 0)
            EXPECT_EQ(c, '{');
        else if (i == 37)
            EXPECT_EQ(c, '}');
        else if (i == 9 || i == 14 || i == 19 || i == 24)
            EXPECT_EQ(c, '-');
        else
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << i;
    }
    double dp[31] = {0};
    // A value other than 0, so that the check below notices if startvalues_ writes to it in either
    // direction.
    int32_t QiErr = 7;
    startvalues_(nullptr, dp, nullptr, &QiErr);
    EXPECT_EQ(QiErr, 7);
    EXPECT_EQ(dp[6], 11547.0);
    EXPECT_EQ(dp[8], 0.3);
    EXPECT_EQ(dp[29], 0.003333333333333);
}

// The tolerance scales with the expected value, since the quantities here range from about 1e-6 to
// 1e5; an expected 0 would demand an exact match.
void expectRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-12 * fabs(expected)) << what;
}

TEST(Trevanet, DerivedParameters) {
    Network net;
    ASSERT_EQ(net.call(requestInitialize), 0);
    const double pi = 3.141592653589793, omega = 2 * pi * 50;
    // The indices into w are the ones the FMI test passes to auxiliary(), so both tests read the
    // same quantities by two routes.
    expectRelative(net.w[6], 115.47, "Xn.Xo");
    expectRelative(net.w[21], 1732.05, "zero-sequence neutral resistance");
    expectRelative(net.w[74], 11547 * sqrt(2.0), "source amplitude");
    expectRelative(net.w[118], 80 / (100 * pi * 11547 * 3), "Cf.Cph");
    expectRelative(net.w[134], 80 / (100 * pi * 11547 * 3), "Cs.Cph");
    expectRelative(net.w[147], 140 / (100 * pi * 11547 * 3), "Scs.Cph");
    expectRelative(net.w[10], 100000 / omega, "Xn direct inductance");
    expectRelative(net.w[11], 115.47 / omega, "Xn zero-sequence inductance");
    // The model stores self and mutual inductances. Their difference gives the direct value back
    // and self plus twice mutual the zero-sequence value, here 100000 / 314.159, about 318.3, and
    // 115.47 / 314.159, about 0.3676.
    expectRelative(net.w[8] - net.w[7], 100000 / omega, "Xn self minus mutual");
    expectRelative(net.w[8] + 2 * net.w[7], 115.47 / omega, "Xn self plus two mutual");
    expectRelative(net.w[69] - net.w[67], 2 / omega, "ZCC direct inductance");
    expectRelative(net.w[69] + 2 * net.w[67], 100000 / omega, "ZCC zero-sequence inductance");
    expectRelative(net.w[23] - net.w[22], 100000, "neutral resistance direct value");
    expectRelative(net.w[23] + 2 * net.w[22], 1732.05, "neutral resistance zero-sequence");
    for (int k : {9, 64, 75}) EXPECT_EQ(net.w[k], pi);
    EXPECT_EQ(net.y[3], net.y[1]);
}

TEST(Trevanet, FaultBecomesActiveAtTheTimeEvent) {
    Network net;
    ASSERT_EQ(net.call(requestInitialize), 0);
    // Initialization announces the fault time, the start value of dp[8], as the next time event.
    EXPECT_EQ(net.timeEvents[tevNextEvent], 0.3);
    for (int k = 91; k <= 94; ++k) EXPECT_EQ(net.w[k], 100000.0) << k;

    net.time = 0.2999;
    // Time is changed here without event(), which clears levelDone itself, so it must be cleared
    // by hand for the model to evaluate at the new time.
    net.levelDone = 0;
    ASSERT_EQ(net.call(requestDerivatives), 0);
    EXPECT_EQ(net.w[91], 100000.0);

    net.time = 0.3;
    // Set after initialization, and followed by the start of the capture, so that the texts read
    // below come from this event alone.
    net.simulationInfo[simFlagWord] = flagEventLogging;
    startCapture();
    ASSERT_EQ(net.event(), 0);
    EXPECT_EQ(net.w[91], 10.0);
    EXPECT_EQ(net.w[92], 10.0);
    EXPECT_EQ(net.w[93], 100000.0);
    EXPECT_EQ(net.w[94], 100000.0);
    std::vector<std::string> variables;
    // Other lines of the event log are passed over; the changed variables must then match in
    // number, order and text.
    for (const std::string& text : capturedTexts())
        if (text.rfind("  Variable ", 0) == 0) variables.push_back(text);
    const std::vector<std::string> expected = {"  Variable RF.R = 10 at time 0.3",
                                               "  Variable RF.Rphase1 = 10 at time 0.3"};
    EXPECT_EQ(variables, expected);
    // With the fault active no further event is due, and the next one is put far beyond the end of
    // a run.
    EXPECT_EQ(net.timeEvents[tevNextEvent], 1e100);
}

TEST(Trevanet, OtherFaultedPhases) {
    for (int phase = 2; phase <= 3; ++phase) {
        Network net;
        // dp[9] selects the faulted phase and is set before initialization. Phase 1 is covered by
        // the test above, which leaves it at its start value.
        net.dp[9] = phase;
        ASSERT_EQ(net.call(requestInitialize), 0);
        net.time = 0.3;
        ASSERT_EQ(net.event(), 0);
        // w[92] to w[94] belong to phases 1 to 3: for phase 2, w[93] must be 10 and its two
        // neighbours 100000.
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(net.w[91 + k], k == phase ? 10.0 : 100000.0) << phase << " " << k;
    }
}

// An open breaker's current is zero up to the rounding of the solve.
const double openCurrent = 1e-20;

TEST(Trevanet, BreakerCommandOpensItsBreakerForGood) {
    Network net;
    // Charge the network a little so that the breaker currents are not 0.
    for (int k = 6; k < 15; ++k) net.x[k] = 1000.0 * (k % 3 + 1);
    ASSERT_EQ(net.call(requestInitialize), 0);
    // A current well above openCurrent shows that the breaker conducts before the command.
    EXPECT_GT(fabs(net.w[107]), 1e-3);
    net.time = 0.01;
    // The command takes effect in the event update, which sets the latch w[110] and brings the
    // three breaker currents to zero.
    net.u[0] = 1;
    ASSERT_EQ(net.event(), 0);
    EXPECT_EQ(net.w[110], 1.0);
    for (int k = 107; k <= 109; ++k) EXPECT_NEAR(net.w[k], 0.0, openCurrent) << k;
    EXPECT_NEAR(net.y[0], 0.0, openCurrent);
    net.time = 0.02;
    // Taking the command back must not close the breaker: latch and currents are checked again
    // after a second event.
    net.u[0] = 0;
    ASSERT_EQ(net.event(), 0);
    EXPECT_EQ(net.w[110], 1.0);
    for (int k = 107; k <= 109; ++k) EXPECT_NEAR(net.w[k], 0.0, openCurrent) << k;
    net.levelDone = 0;
    net.time = 0.03;
    // The open state must also hold in a plain derivative evaluation between events.
    ASSERT_EQ(net.call(requestDerivatives), 0);
    EXPECT_NEAR(net.y[0], 0.0, openCurrent);
    // disjS is still closed; opening it cuts the Cs branch.
    EXPECT_GT(fabs(net.w[39]), 1e-3);
    // The second breaker has its own input, latch w[166] and currents w[39] to w[41], and opens on
    // its own command.
    net.u[1] = 1;
    ASSERT_EQ(net.event(), 0);
    EXPECT_EQ(net.w[166], 1.0);
    for (int k = 39; k <= 41; ++k) EXPECT_NEAR(net.w[k], 0.0, openCurrent) << k;
    // A new initialization closes both again.
    net.u[0] = net.u[1] = 0;
    net.time = 0;
    ASSERT_EQ(net.call(requestInitialize), 0);
    EXPECT_EQ(net.w[110], 0.0);
    EXPECT_EQ(net.w[166], 0.0);
}

// The parameter is an index into dp, equal to the one the FMI test uses for the same failure; the
// label appears just in the test's output.
struct FailureCase {
    const char* label;
    int parameter;
    std::string message;
};

TEST(Trevanet, FailureTexts) {
    const std::string scalar = "Error: Scalar system is always singular for ";
    const FailureCase cases[] = {
        {"par1.Irln", 15,
         "\nModel error - division by zero: (3*par1.Vn) / (par1.Irln) = (34641) / (0)\n"},
        {"par1.Irn", 14,
         "\nModel error - division by zero: (3*par1.Vn) / (par1.Irn) = (34641) / (0)\n"},
        {"Xn.freq", 1,
         "\nModel error - division by zero: (Xn.Xd) / (6.283185307179586*Xn.freq) = "
         "(100000) / (0)\n"},
        {"ZCC.freq", 3,
         "\nModel error - division by zero: (ZCC.Xo) / (6.283185307179586*ZCC.freq) = "
         "(100000) / (0)\n"},
        {"par1.Vn", 6,
         "\nModel error - division by zero: (par1.Ircf) / (314.1592653589793*(par1.Vn*3)) = "
         "(80) / (0)\n"},
        {"Cs capacitance", 17,
         scalar + "der(Cs.v[1, 1]) = ( -ground3_4.plus.i[1, 1])/( -Cs.Cph) = -0/-0"},
        {"Cf capacitance", 16,
         scalar + "der(Cf.v[2, 1]) = ( -ground3_5.plus.i[2, 1])/( -Cf.Cph) = -0/-0"},
        {"Scs capacitance", 18,
         scalar + "der(Scs.v[3, 1]) = ( -ground3_3.plus.i[3, 1])/( -Scs.Cph) = -0/-0"},
    };
    for (const FailureCase& c : cases) {
        // A new Network for each case, so that one zeroed parameter does not carry over into the
        // next.
        Network net;
        net.dp[c.parameter] = 0;
        startCapture();
        EXPECT_EQ(net.call(requestInitialize), 1) << c.label;
        // The whole capture must be these two texts. The FMI test is looser and looks for the
        // second one among the logged lines.
        const std::vector<std::string> expected = {"The following error was detected at time: 0",
                                                   c.message};
        EXPECT_EQ(capturedTexts(), expected) << c.label;
    }
}

TEST(Trevanet, FailureWhenTheCapacitanceChangesLater) {
    Network net;
    for (int k = 9; k < 12; ++k) net.x[k] = 500.0;
    ASSERT_EQ(net.call(requestInitialize), 0);
    net.dp[17] = 0;
    // The counter is raised along with the parameter so that the model derives its values again
    // and sees the zero capacitance; initialization has already computed them from the old dp[17].
    net.simulationInfo[simChangeCounter] += 1;
    net.levelDone = 0;
    net.time = 0.001;
    startCapture();
    EXPECT_EQ(net.call(requestDerivatives), 1);
    std::vector<std::string> texts = capturedTexts();
    // A fatal check, because both elements are read below.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "The following error was detected at time: 0.001");
    // A match at position 0 compares the beginning alone. The quotient's numbers are left open,
    // since the charged states enter the numerator and it need not be the -0 of the failures at
    // initialization.
    EXPECT_EQ(texts[1].rfind("Error: Scalar system is always singular for der(Cs.v[1, 1]) = "
                             "( -ground3_4.plus.i[1, 1])/( -Cs.Cph) = ",
                             0),
              0u)
        << texts[1];
}

}  // namespace
