// Pelmarest's equation sections through dsblock_: the parameter section
// against hand-computed circuit data, linear system 1 against the balanced
// phasor set, the initial machine quantities, the load step and the model
// errors with their texts.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "dsblock5.h"
#include "pelmarest.h"
#include "pelmarestcall.h"

namespace {

void expectRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-14 * fabs(expected)) << what;
}

bool captured(const std::string& text) {
    for (const std::string& t : capturedTexts())
        if (t == text) return true;
    return false;
}

TEST(PelmarestEquations, ParameterSectionPerUnit) {
    PelmarestCall m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double* w = m.w;
    // Lines: (R + jX) l SB / UB^2 and the shunt susceptance C l UB^2 pi/2e7 / SB.
    expectRelative(w[2], 3.328 * 100 / (400.0 * 400.0), "pI_line R pu");
    expectRelative(w[3], 36.56 * 100 / (400.0 * 400.0), "pI_line X pu");
    expectRelative(w[5], 400.0 * 400.0 * 1.5707963267948966e-07 * 1e-5 / 100, "pI_line B pu");
    expectRelative(w[113], w[2], "pI_line1 R pu");
    expectRelative(w[114], w[3], "pI_line1 X pu");
    // Self and mutual values from the positive and zero sequence values.
    expectRelative(w[34], (2 * w[2] + 3.328) / 3, "pI_line self R");
    EXPECT_NEAR(w[34] - w[36], w[2], 1e-15) << "pI_line positive-sequence R";
    EXPECT_NEAR(w[35] - w[37], w[3], 1e-15) << "pI_line positive-sequence X";
    // Load: P/SB, Q/SB, k, currents at nominal voltage.
    EXPECT_EQ(w[50], 6);
    EXPECT_EQ(w[51], 2);
    EXPECT_EQ(w[52], 1);
    EXPECT_EQ(w[81], 1000);
    expectRelative(w[53], 6 / sqrt(3.0), "I1.re");
    expectRelative(w[54], -2 / sqrt(3.0), "I1.im");
    // Phase 2 and 3 currents: the phase-1 current turned by a^2 and a.
    const double s = sqrt(3.0) / 2, u = sqrt(3.0);
    const double currents[4] = {(-0.5 * 6 - s * 2) / u, (0.5 * 2 - s * 6) / u,
                                (-0.5 * 6 + s * 2) / u, (s * 6 + 0.5 * 2) / u};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w[55 + k], currents[k], 1e-14) << k;
    // Transformers: ratio 1, R = Pcu/100 SB/SN, X = sqrt(Ucc^2 - Pcu^2)/100 SB/SN.
    expectRelative(w[84], 1, "transfo_24_400 ratio");
    expectRelative(w[85], 0.0024 * 100 / 1300, "transfo_24_400 R pu");
    expectRelative(w[86], sqrt(0.1 * 0.1 - 0.0024 * 0.0024) * 100 / 1300, "transfo_24_400 X pu");
    EXPECT_EQ(w[89], w[84]);
    EXPECT_EQ(w[90], 0);
    EXPECT_EQ(w[91], w[85]);
    EXPECT_EQ(w[92], w[86]);
    expectRelative(w[149], 1, "transfo_400_158 ratio");
    expectRelative(w[150], 0.0021 * 100 / 1000, "transfo_400_158 R pu");
    expectRelative(w[151], sqrt(0.18 * 0.18 - 0.0021 * 0.0021) * 100 / 1000,
                   "transfo_400_158 X pu");
    // Machine on the system base.
    expectRelative(w[166], 0.004 * 100 / 1150, "ra");
    expectRelative(w[167], 2.57 * 100 / 1150, "xd");
    expectRelative(w[168], 2.57 * 100 / 1150, "xq");
    expectRelative(w[169], 0.422 * 100 / 1150, "xdp");
    // Regulator.
    EXPECT_EQ(w[192], 0.3);
    EXPECT_EQ(w[193], 1);
}

TEST(PelmarestEquations, ParameterSectionPhysicalUnits) {
    PelmarestCall m;
    m.dp[9] = 0;
    m.dp[18] = 0;
    m.dp[29] = 0;
    m.dp[31] = 0.25;
    m.dp[65] = 1e-15;
    m.call(requestInitialize);
    const double* w = m.w;
    expectRelative(w[2], 3.328, "pI_line R");
    expectRelative(w[5], 1.5707963267948966e-07 * 1e-5, "pI_line B");
    EXPECT_EQ(w[4], 9.999999999999998e-101);
    EXPECT_EQ(w[50], 600e6);
    EXPECT_EQ(w[51], 200e6);
    EXPECT_EQ(w[52], 150000);
    EXPECT_EQ(w[81], 1);
    expectRelative(w[84], 400.0 / 24, "ratio U2N/U1N");
    expectRelative(w[85], 400.0 * 400.0 * 0.0024 / 1300, "R in ohm");
    expectRelative(w[89], 400.0 / 24 * cos(0.25), "m.re");
    expectRelative(w[90], 400.0 / 24 * sin(0.25), "m.im");
    EXPECT_EQ(w[193], 1) << "a[2] not above 1e-13 |a| makes a_end 1";
}

TEST(PelmarestEquations, LinearSystemOneGivesTheBalancedSet) {
    PelmarestCall m;
    m.dp[56] = 0.61;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double V = 0.61, s = sqrt(3.0) / 2;
    // V1 = V, V2 = V a^2, V3 = V a.
    const double expected[6] = {V, 0, -V / 2, -V * s, -V / 2, V * s};
    // System 2 solves these slots again after linear system 1; its neutral
    // closure multiplies the current sums (zero within the solver's
    // tolerance) by 10000 SB / U1B^2.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(m.w[95 + k], expected[k], 1e-11) << k;
}

TEST(PelmarestEquations, InitialMachineQuantities) {
    PelmarestCall m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double* w = m.w;
    const double third = 1.0 / 3, s = sqrt(3.0) / 2;
    // Positive sequence of the machine terminal, written from the phasors.
    auto pos = [&](int b, double* re, double* im) {
        double r = w[b], i = w[b + 1];
        r += -0.5 * w[b + 2] - s * w[b + 3] - 0.5 * w[b + 4] + s * w[b + 5];
        i += s * w[b + 2] - 0.5 * w[b + 3] - s * w[b + 4] - 0.5 * w[b + 5];
        *re = r * third;
        *im = i * third;
    };
    double vr, vi, ir, ii;
    pos(95, &vr, &vi);
    pos(101, &ir, &ii);
    const double ra = w[166], xd = w[167], xq = w[168], xdp = w[169];
    const double er = vr + ra * ir - xq * ii, ei = vi + ra * ii + xq * ir;
    EXPECT_EQ(m.x[0], 1);
    EXPECT_NEAR(m.x[1], atan2(ei, er), 1e-12);
    // Park transformation of the terminal current.
    const double id = w[174], iq = w[173];
    EXPECT_NEAR(iq, ir * cos(m.x[1]) + ii * sin(m.x[1]), 1e-12);
    EXPECT_NEAR(id, ii * cos(m.x[1]) - ir * sin(m.x[1]), 1e-12);
    EXPECT_NEAR(m.x[2], w[177] + (xd - xdp) * id, 1e-12);
    EXPECT_NEAR(w[177], sqrt((er - (xd - xq) * id) * (er - (xd - xq) * id) + ei * ei), 1e-12);
    EXPECT_EQ(m.x[4], w[179]);
    EXPECT_EQ(m.xd[4], 0);
    // The initial torque is the air-gap power of one phase: the terminal
    // power plus the stator losses; three phases carry the 6 per unit load
    // and the losses of the transformers and lines.
    const double airGap = vr * ir + vi * ii + ra * (ir * ir + ii * ii);
    EXPECT_NEAR(w[179], airGap, 1e-12);
    EXPECT_GT(3 * (vr * ir + vi * ii), 6.0);
    EXPECT_LT(3 * (vr * ir + vi * ii), 6.2);
    RecordProperty("three-phase terminal power", std::to_string(3 * (vr * ir + vi * ii)));
    EXPECT_NEAR(m.xd[0], 0, 1e-12);
    EXPECT_NEAR(m.xd[2], 0, 1e-12);
}

TEST(PelmarestEquations, LoadStepsAfterItsTimeReactiveStepInBothUnits) {
    PelmarestCall m;
    m.dp[17] = 0.5;
    ASSERT_EQ(m.call(requestInitialize), 0);
    EXPECT_EQ(m.w[72], 0);
    EXPECT_EQ(m.w[73], 0);
    m.time = 0.25;
    m.levelDone = 0;
    ASSERT_EQ(m.call(requestEventIterate), 0);
    EXPECT_EQ(m.w[71], 0);
    EXPECT_EQ(m.w[72], 0);
    m.time = 1.0;
    m.levelDone = 0;
    ASSERT_EQ(m.call(requestEventIterate), 0);
    EXPECT_EQ(m.w[71], 1);
    EXPECT_EQ(m.w[72], 0.5);
    EXPECT_EQ(m.w[73], 0.25);
    // Physical units: the reactive step is var_deltaQ, not var_deltaP.
    m.dp[18] = 0;
    m.simulationInfo[simChangeCounter] += 1;
    m.levelDone = 0;
    ASSERT_EQ(m.call(requestEventIterate), 0);
    EXPECT_EQ(m.w[72], 50e6);
    EXPECT_EQ(m.w[73], 25e6);
}

TEST(PelmarestEquations, StepIsZeroDuringInitializationAfterItsTime) {
    PelmarestCall m;
    m.dp[17] = 0.5;
    m.time = 2;
    ASSERT_EQ(m.call(requestInitialize), 0);
    EXPECT_EQ(m.w[71], 1);
    // The initialization evaluation itself (the driver's event iteration
    // that follows it runs with initialCall cleared).
    int32_t request = requestInitialize, QiErr = 0;
    initialCall = 1;
    eventActive = 1;
    parametersChanged = 1;
    m.levelDone = 0;
    equations_(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd,
               m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr);
    EXPECT_EQ(QiErr, 0);
    EXPECT_EQ(m.w[71], 1);
    EXPECT_EQ(m.w[72], 0);
    EXPECT_EQ(m.w[73], 0);
}

TEST(PelmarestEquations, SecondInstanceAfterAResetStartsAsTheFirst) {
    std::vector<double> w, x;
    {
        PelmarestCall m;
        ASSERT_EQ(m.call(requestInitialize), 0);
        m.time = 0.5;
        m.levelDone = 0;
        ASSERT_EQ(m.call(requestDerivatives), 0);
        w.assign(m.w, m.w + 199);
        x.assign(m.x, m.x + 5);
    }
    resetModelArrays();
    PelmarestCall m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    m.time = 0.5;
    m.levelDone = 0;
    ASSERT_EQ(m.call(requestDerivatives), 0);
    for (int i = 0; i < 199; ++i) EXPECT_EQ(m.w[i], w[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.x[i], x[i]) << i;
}

TEST(PelmarestEquations, ZeroMachineRatingIsADivisionByZero) {
    PelmarestCall m;
    m.dp[59] = 0;
    startCapture();
    EXPECT_EQ(m.call(requestInitialize), 1);
    EXPECT_TRUE(captured(
        "\nModel error - division by zero: (0.004*Generator_ex3.SB) / (Generator_ex3.SN) = "
        "(0.4) / (0)\n"));
    EXPECT_EQ(functionStack, nullptr) << "the failed evaluation leaves no function names";
}

TEST(PelmarestEquations, UccBelowPcuIsASqrtDomainError) {
    PelmarestCall m;
    m.dp[25] = 0.2;
    startCapture();
    EXPECT_EQ(m.call(requestInitialize), 1);
    char expected[300];
    snprintf(expected, sizeof expected,
             "\nModel error - sqrt ((transfo_24_400.Ucc/100)^2-(transfo_24_400.Pcu/100)^2) = "
             "sqrt (%g)\n",
             (0.2 / 100) * (0.2 / 100) - (0.24 / 100) * (0.24 / 100));
    EXPECT_TRUE(captured(expected)) << expected;
}

TEST(PelmarestEquations, ZeroOpenCircuitTimeConstantIsASingularScalarSystem) {
    PelmarestCall m;
    m.dp[57] = 0;
    startCapture();
    EXPECT_EQ(m.call(requestInitialize), 1);
    bool found = false;
    const std::string start =
        "Error: Scalar system is always singular for der(Generator_ex3.Eqp) = "
        "(Generator_ex3.input_Efd-Generator_ex3.Eqp+Generator_ex3.id*(Generator_ex3.xd-"
        "Generator_ex3.xdp))/(Generator_ex3.Td0p) = ";
    for (const std::string& t : capturedTexts())
        if (t.compare(0, start.size(), start) == 0 && t.size() > 2 &&
            t.compare(t.size() - 2, 2, "/0") == 0)
            found = true;
    EXPECT_TRUE(found);
}

}  // namespace
