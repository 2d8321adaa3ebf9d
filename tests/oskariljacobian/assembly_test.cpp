// The last link of the network Jacobian chain, called directly with prepared
// w and modelTemps: the written pattern does not depend on the values, the
// machine rows' powers fail with their texts and stop the assembly, and
// entries that the line, slack, load and balance rules fix to parameters or
// literal constants are checked against those rules. The exact positions
// and counts are checked by census_assembly.py.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <string>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "../oskarilnetwork/networkcall.h"
#include "capture.h"
#include "linkrun.h"
#include "jacobianchain.h"

namespace {

const int N = 354;
const double sentinel = -7654.25;

// Machine mode temporaries and the bus of each machine (rows in order).
struct Machine {
    int firstRow, mode, voltageSlot;
    const char* bus;
    int columns[6];  // the bus voltage's columns, V[1, 1].re .. V[3, 1].im
};
const Machine machines[] = {
    {220, 655, 1555, "ZAVUNS3", {191, 193, 190, 192, 189, 187}},
    {238, 689, 1591, "KUVRAS3", {272, 270, 271, 269, 268, 267}},
    {252, 712, 1615, "KFN__S3", {283, 286, 290, 292, 291, 282}},
    {292, 815, 1735, "K_NAVU", {348, 336, 334, 333, 342, 325}},
    {310, 849, 1723, "NOLKAS3", {347, 352, 328, 351, 341, 326}},
    {322, 850, 1543, "N_KELS3", {104, 119, 113, 96, 97, 95}},
    {336, 873, 1651, "PELDUS3", {275, 277, 276, 278, 249, 250}},
};

// Line flags (the first slot of each line record).
const int lineFlags[] = {4,   42,   80,   118,  156,  194,  232,  270,  308,  340,  384, 422, 454,
                         492, 530,  568,  606,  644,  682,  720,  758,  796,  834,  872, 910, 948,
                         986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328, 1372};

// The slack source's gated impedance temporaries of the chain.
const int slackGates[] = {15953, 15954, 15955, 15956, 15957, 15958,
                          15969, 16063, 16817, 16818, 16829, 16909};

struct Assembly {
    OskarilCall m;
    std::vector<double> jac = std::vector<double>(N * N, sentinel);
    bool failed = false;

    Assembly() { m.simulationInfo[simFlagWord] |= flagQuiet; }

    // Values of either sign away from zero in every slot and temporary; the
    // machines in their high-impedance mode, every line in the shunt form.
    void fill(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] =
                ((s * 7919u + seed) % 2 ? -1.0 : 1.0) * (0.25 + 0.001 * ((s * 7919u + seed) % 997));
        for (int k = 12; k < 19624; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        for (const Machine& mc : machines) modelTemps[mc.mode] = 1.0;
        setFlags(1.0);
    }
    void setFlags(double f) {
        for (int b : lineFlags) m.w[b] = f;
    }

    void run(int32_t ldjac = N) {
        int32_t r = 0;
        failed = !callChainLink(oskarilJacobianAssembly, m, 1, jac.data(), ldjac, &r);
        if (!failed) {
            EXPECT_EQ(r, 0);
        }
    }

    double at(int i, int j) const { return jac[i + N * j]; }
    std::vector<int> written() const {
        std::vector<int> out;
        for (int k = 0; k < N * N; ++k)
            if (!(jac[k] == sentinel)) out.push_back(k);
        return out;
    }
};

std::string modelErrorText() {
    std::vector<std::string> texts = capturedTexts();
    for (const std::string& t : texts)
        if (t.rfind("\nModel error", 0) == 0) return t;
    return "";
}

TEST(JacobianAssembly, WrittenPatternDoesNotDependOnFlagsOrModes) {
    Assembly base;
    base.fill(1);
    base.run();
    ASSERT_FALSE(base.failed);
    const std::vector<int> pattern = base.written();
    EXPECT_EQ(pattern.size(), 10220u);
    struct Setting {
        double flag;
        double mode;
    };
    for (Setting s :
         {Setting{0.0, 1.0}, Setting{0.0, 0.0}, Setting{-0.0, 3.0}, Setting{2.0, 0.0}}) {
        Assembly a;
        a.fill(2);
        a.setFlags(s.flag);
        for (const Machine& mc : machines) modelTemps[mc.mode] = s.mode;
        a.run();
        ASSERT_FALSE(a.failed);
        EXPECT_EQ(a.written(), pattern) << "flag " << s.flag << " mode " << s.mode;
    }
}

TEST(JacobianAssembly, RepeatedRunsAreBitIdenticalAndIgnoreTheLeadingDimension) {
    Assembly a, b;
    a.fill(3);
    a.run();
    b.fill(3);
    for (const Machine& mc : machines) modelTemps[mc.mode] = 0.0;
    b.run(7);
    ASSERT_FALSE(b.failed);
    a.jac.assign(N * N, sentinel);
    for (const Machine& mc : machines) modelTemps[mc.mode] = 0.0;
    a.run();
    for (int k = 0; k < N * N; ++k) ASSERT_TRUE(sameBits(a.jac[k], b.jac[k])) << k;
    // The final temporaries are the assembly's own and come out the same.
    std::vector<double> finals(modelTemps + 19624, modelTemps + 19730);
    a.run();
    for (int k = 0; k < 106; ++k) EXPECT_TRUE(sameBits(finals[k], modelTemps[19624 + k])) << k;
}

TEST(JacobianAssembly, FinalTemporariesFollowTheirSums) {
    Assembly a;
    a.fill(4);
    a.run();
    const double* T = modelTemps;
    EXPECT_EQ(T[19624], T[19603] - T[4694]);
    EXPECT_EQ(T[19628], (-1.0) * T[7633]);
    EXPECT_EQ(T[19632], -0.16666666666666666 * T[15031] * T[15034]);
    EXPECT_EQ(T[19642], T[519] * T[9144] * -0.16666666666666666 * T[9139] * T[9142]);
    EXPECT_EQ(T[19661], 0.5773502691896261 * T[7659] - 0.3333333333333333 * T[7658]);
    EXPECT_EQ(T[19662], T[7665] * 0.5 * T[19661] * T[7662]);
    EXPECT_EQ(T[19674], 3 * T[9156]);
    EXPECT_EQ(T[19703], 0.07407407407407411 * T[7659] * T[7740]);
    EXPECT_EQ(T[19704], -T[7678] - T[9129] - T[9084] - T[4891]);
    EXPECT_EQ(T[19706], T[19705] - T[9086] - T[4893]);
    EXPECT_EQ(T[19721], T[19705] - T[4893] - T[9086]);
    EXPECT_EQ(T[19729], T[19722] - T[9096] - T[4904]);
}

TEST(JacobianAssembly, ZeroPhaseVoltageOfAVoltageControlledMachineStopsWithThePowerText) {
    struct Case {
        int machine, phase;
    };
    for (Case c : {Case{0, 1}, Case{3, 2}, Case{6, 3}}) {
        const Machine& mc = machines[c.machine];
        Assembly a;
        a.fill(5);
        a.m.simulationInfo[simFlagWord] &= ~flagQuiet;
        modelTemps[mc.mode] = 0.0;
        a.m.w[mc.voltageSlot + 2 * (c.phase - 1)] = 0.0;
        a.m.w[mc.voltageSlot + 2 * (c.phase - 1) + 1] = -0.0;
        startCapture();
        a.run();
        EXPECT_TRUE(a.failed);
        const std::string v =
            std::string("network_QBX.") + mc.bus + ".V[" + std::to_string(c.phase) + ", 1]";
        EXPECT_EQ(modelErrorText(), "\nModel error - power: (" + v + ".re^2+" + v +
                                        ".im^2) ** (-0.5) = (0) ** (-0.5)\n");
        // The rows before the failing one are written, its first entry
        // that needs the power and everything after it are not.
        const int row = mc.firstRow + c.phase - 1;
        const int re = mc.columns[2 * (c.phase - 1)], im = mc.columns[2 * (c.phase - 1) + 1];
        EXPECT_EQ(a.at(row, re < im ? re : im), sentinel);
        EXPECT_EQ(a.at(row, re < im ? im : re), sentinel);
        bool before = false, after = false;
        for (int j = 0; j < N; ++j) {
            before |= a.at(row - 1, j) != sentinel;
            for (int i = row + 1; i < N; ++i) after |= a.at(i, j) != sentinel;
        }
        EXPECT_TRUE(before);
        EXPECT_FALSE(after);
    }
}

TEST(JacobianAssembly, MagnitudeRowsOfTheVoltageControlledMode) {
    Assembly a;
    a.fill(6);
    modelTemps[655] = 0.0;
    const double vr = 0.93, vi = -0.41;
    a.m.w[1555] = vr;
    a.m.w[1556] = vi;
    a.run();
    ASSERT_FALSE(a.failed);
    const double n = 1.0 / sqrt(vi * vi + vr * vr);
    EXPECT_NEAR(a.at(220, 191), -n * vr, 1e-15);
    EXPECT_NEAR(a.at(220, 193), -n * vi, 1e-15);
    // The power row: P/3 + V1.re I1.re + V1.im I1.im of the machine current.
    EXPECT_EQ(a.at(223, 143), vr);
    EXPECT_EQ(a.at(223, 142), vi);
    EXPECT_EQ(a.at(223, 191), a.m.w[1837]);
    EXPECT_EQ(a.at(223, 193), a.m.w[1838]);
    // The high-impedance mode of the same machine: unit and mode values.
    modelTemps[655] = 1.0;
    a.m.w[1555] = a.m.w[1556] = 0.0;
    a.run();
    ASSERT_FALSE(a.failed);
    EXPECT_EQ(a.at(220, 191), 1.0);
    EXPECT_EQ(a.at(220, 193), 0.0);
    EXPECT_EQ(a.at(225, 139), -1000000.0);
    EXPECT_EQ(a.at(225, 187), 1.0);
    EXPECT_EQ(a.at(220, 143), modelTemps[14893]);
}

// The whole chain on the network system's own state (start values, torn
// part, residuals), for the entries that read the chain's temporaries.
struct ChainRun {
    NetworkCall m;
    std::vector<double> jac = std::vector<double>(N * N, sentinel);
    bool failed = false;

    ChainRun() {
        m.simulationInfo[simFlagWord] |= flagQuiet;
        m.startValues();
    }
    void run() {
        m.residuals();
        int32_t r = 0;
        failed = !callChainLink(oskarilJacobianChunk1, m, 0, jac.data(), N, &r);
        if (!failed) {
            EXPECT_EQ(r, 0);
        }
    }
    double at(int i, int j) const { return jac[i + N * j]; }
};

TEST(JacobianAssembly, PlainLineInSeriesFormIsItsImpedanceAndTheVoltageDifference) {
    // Line MIRTOKS3_M_OKUS3_0 (rows 0-5): n.I, V of MIRTOKS3 (p end) and of
    // M_OKUS3 (n end) in component order. The chain's sums and direct terms
    // of the shunt admittance vanish exactly, so the entries are the
    // impedance (the negated reactances from the chain) and exactly 1, -1, 0.
    const int in[6] = {228, 226, 227, 304, 230, 309};
    const int vp[6] = {307, 318, 306, 319, 305, 317};
    const int vn[6] = {321, 315, 314, 320, 311, 316};
    for (bool shunt : {false, true}) {
        ChainRun a;
        if (shunt) {
            for (int s = 32; s < 36; ++s) a.m.w[s] = 0.0;  // Ys = Ym = 0
        } else {
            a.m.w[4] = 0.0;
        }
        a.run();
        ASSERT_FALSE(a.failed);
        const double* zs = &a.m.w[28];
        for (int k = 0; k < 6; ++k) {
            const int i = k, p = k / 2;
            const bool im = k % 2;
            for (int m = 0; m < 6; ++m) {
                const int q = m / 2;
                const double re = p == q ? zs[0] : zs[2], xi = p == q ? zs[1] : zs[3];
                // Real row: (Re Z, -Im Z); imaginary row: (Im Z, Re Z).
                const double want = !im ? (m % 2 ? -xi : re) : (m % 2 ? re : xi);
                EXPECT_EQ(a.at(i, in[m]), want) << shunt << " row " << i << " col " << in[m];
                EXPECT_EQ(a.at(i, vp[m]), m == k ? 1.0 : 0.0)
                    << shunt << " row " << i << " col " << vp[m];
                EXPECT_EQ(a.at(i, vn[m]), m == k ? -1.0 : 0.0)
                    << shunt << " row " << i << " col " << vn[m];
            }
        }
    }
}

// With the shunts on, the p-end voltage entries of a plain line are the
// chain sum less the direct term, which cancel: 0 and 1 up to rounding, for
// both parallel lines MURVES3_DWEKAS3_1 and _2 (rows 24-35, the same
// voltage columns) and a line whose p end is not its first bus
// (DWEKAS3_GORPAS3_1, rows 72-77, p end GORPAS3).
TEST(JacobianAssembly, PlainLineSendingVoltageEntriesCancelToTheIdentity) {
    ChainRun a;
    a.run();
    ASSERT_FALSE(a.failed);
    struct Group {
        int first;
        int vp[6];
    };
    for (const Group& g : {Group{24, {65, 63, 61, 64, 66, 62}}, Group{30, {65, 63, 61, 64, 66, 62}},
                           Group{72, {213, 207, 206, 214, 212, 220}}})
        for (int k = 0; k < 6; ++k)
            for (int m = 0; m < 6; ++m)
                EXPECT_NEAR(a.at(g.first + k, g.vp[m]), m == k ? 1.0 : 0.0, 1e-15)
                    << "row " << g.first + k << " col " << g.vp[m];
}

TEST(JacobianAssembly, SubstitutedLineCurrentColumns) {
    ChainRun a;
    a.run();
    ASSERT_FALSE(a.failed);
    // Row 18 (line R_VEMS3_DWEKAS3_1, Rs, Xs, Rm, Xm in w[142..145]): the
    // bus-current columns of R_VEMS3.
    const double rs = a.m.w[142], xs = a.m.w[143], rm = a.m.w[144], xm = a.m.w[145];
    const double s3 = sqrt(3.0);
    EXPECT_NEAR(a.at(18, 78), rs + 2 * rm + s3 * xs, 1e-14);
    EXPECT_NEAR(a.at(18, 109), -xm - s3 * rm - 2 * xs, 1e-14);
    EXPECT_NEAR(a.at(18, 75), -s3 * xs, 1e-14);
    EXPECT_NEAR(a.at(18, 79), -xm + s3 * rm + xs, 1e-14);
    EXPECT_EQ(a.at(18, 76), -rs);
    EXPECT_EQ(a.at(18, 70), xs);
    // Row 168 (line FIMRAS3_VOKUS3_0, w[1124..1127]): a near-end boundary
    // current and the far-end one.
    EXPECT_EQ(a.at(168, 26), -a.m.w[1124]);
    EXPECT_EQ(a.at(168, 41), a.m.w[1125]);
    EXPECT_EQ(a.at(168, 20), a.m.w[1124]);
}

TEST(JacobianAssembly, IdealSlackSourceRowsAreTheIdentityOnItsBusVoltage) {
    // dp[526] == 0: the chain's gated impedance values and every product
    // with them are 0, so the 1,212 entries are the identity on the bus
    // voltage of VOKUS3 and exactly 0 elsewhere.
    ChainRun a;
    a.m.dp[526] = 0.0;
    a.run();
    ASSERT_FALSE(a.failed);
    for (int k : slackGates) EXPECT_EQ(modelTemps[k], 0.0) << k;
    const int diagonal[6] = {196, 194, 223, 188, 195, 222};
    int stored = 0;
    for (int i = 316; i < 322; ++i)
        for (int j = 0; j < N; ++j) {
            if (a.at(i, j) == sentinel) continue;
            ++stored;
            EXPECT_EQ(a.at(i, j), j == diagonal[i - 316] ? 1.0 : 0.0) << i << ", " << j;
        }
    EXPECT_EQ(stored, 1212);
}

TEST(JacobianAssembly, LoadAndBalanceConstants) {
    Assembly a;
    a.fill(10);
    a.setFlags(0.0);
    a.run();
    // The positive-sequence rows of the load at MURVES3.
    EXPECT_EQ(a.at(274, 53), 0.3333333333333333);
    EXPECT_EQ(a.at(274, 54), 0.3333333333333333);
    EXPECT_EQ(a.at(274, 47), -0.16666666666666657);
    EXPECT_EQ(a.at(275, 57), 0.3333333333333333);
    EXPECT_EQ(a.at(275, 45), -0.28867513459481275);
    // Zero-sequence rows: the impedance Zo against each n.I component.
    EXPECT_EQ(a.at(278, 44), -a.m.w[2370]);
    EXPECT_EQ(a.at(279, 51), -a.m.w[2370]);
    // Balance at N_KELS3: line currents +1, machine -1, load constants.
    EXPECT_EQ(a.at(342, 82), 1.0);
    EXPECT_EQ(a.at(342, 77), 1.0);
    EXPECT_EQ(a.at(342, 90), -1.0);
    EXPECT_EQ(a.at(342, 103), -0.4999999999999997);
    EXPECT_EQ(a.at(343, 93), -0.5000000000000003);
    EXPECT_EQ(a.at(345, 105), -1.0);
    // Balance at KUVRAS3: node currents of MIRTOKS3 and DOLVEKS3.
    EXPECT_EQ(a.at(349, 231), -1.7320508075688779);
    EXPECT_EQ(a.at(349, 293), 2.0000000000000004);
    EXPECT_EQ(a.at(350, 252), 1.7320508075688776);
    EXPECT_EQ(a.at(353, 308), 1.0);
}

// With every shunt flag 0 the balance rows' shunt-only voltage entries (the
// chain's sums of flagged admittance elements) are zero, and with the flags
// at 1 they are the negated admittance elements of the lines at the bus.
TEST(JacobianAssembly, BalanceShuntEntriesFollowTheFlags) {
    const int nkV[18] = {104, 119, 113, 96,  97,  95,  111, 120, 112,
                         121, 110, 101, 116, 118, 114, 117, 115, 108};
    const int peldus[6] = {275, 277, 276, 278, 249, 250};
    ChainRun off;
    for (int b : lineFlags) off.m.w[b] = 0.0;
    off.run();
    ASSERT_FALSE(off.failed);
    for (int i = 344; i < 348; ++i)
        for (int j : nkV) EXPECT_EQ(off.at(i, j), 0.0) << i << ", " << j;
    for (int i = 348; i < 354; ++i)
        for (int j : peldus) EXPECT_EQ(off.at(i, j), 0.0) << i << ", " << j;
    ChainRun on;
    on.run();
    ASSERT_FALSE(on.failed);
    const double* y = &on.m.w[862];  // N_KELS3_GURTES3_1: Gs, Bs, Gm, Bm
    EXPECT_EQ(on.at(342, 111), -y[0]);
    EXPECT_EQ(on.at(342, 121), y[3]);
    EXPECT_EQ(on.at(343, 111), -y[1]);
    const double* yp = &on.m.w[748];  // PELDUS3_DOLVEKS3_1 at PELDUS3
    EXPECT_EQ(on.at(348, 275), -yp[0]);
    EXPECT_EQ(on.at(348, 277), yp[1]);
    EXPECT_EQ(on.at(349, 276), -yp[3]);
}

}  // namespace
