// Links 68 to 75 of the network Jacobian chain, called directly with
// prepared temporaries: the slack source's impedance switch, the load terms
// of the row of residual 318 against their derivation from the load law,
// TIRKOS3's weights against the junction voltage law, sums that the chain
// forms in several orders, products that a running sum takes off twice, and
// in link 75 the load N_KELD's kernel derivatives against differences, the
// machines' set-point switches and the reports of its checked operations.
#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "chunks50to67.h"
#include "jacobianchain.h"
#include "messages.h"

namespace {

using namespace chunks50to67;

const int Xm = 15953, Xs = 15955, nRm = 15957, nRs = 15969, nXm = 16817, nXs = 16829;
// The straight-line links 68 to 74 that are generated so far end here.
const int lastStraight = 19373;

// Every temporary of links 1 to 67 made up, the source coefficients set.
void prepare(uint32_t seed) {
    Values v(seed);
    fillTemps(12, 17623, v);
}

// With the source-impedance switch off the coefficients, and every network
// product and chunk-67 weight built from them, are zero: every entry of the
// link is then zero whatever the load terms hold.
TEST(OskarilJacobianLinks68To75, IdealSourceEmptiesTheLinks) {
    ChainCall m;
    prepare(68u);
    for (int k = 15953; k <= 17623; ++k) modelTemps[k] = 0.0;
    m.guarded(68);
    for (int k = 17624; k <= lastStraight; ++k) EXPECT_EQ(0.0, modelTemps[k]) << "T[" << k << "]";
    // -1.0 * 0.0 is a negative zero: the start entries keep their sign
    EXPECT_TRUE(signbit(modelTemps[17638]));
    EXPECT_FALSE(signbit(modelTemps[17625]));
}

// With the line shunts off every network product is zero: the row-318
// columns of a load bus keep their load term alone, the junction terms of
// TIRKOS3 keep only the factors that are then 1, and the row-319 weights
// are zero.
TEST(OskarilJacobianLinks68To75, WithoutLineShuntsTheLoadTermsRemain) {
    ChainCall m;
    prepare(69u);
    for (int k = 15959; k <= 17569; ++k)
        if (k != 15969) modelTemps[k] = 0.0;
    for (int k : {17581, 17587, 17592, 17598, 17602, 17607}) modelTemps[k] = 0.0;
    for (int k : {1561, 1563, 1566, 1637, 1639, 1640, 1641, 1643, 1679, 1682, 1742, 1745, 1746})
        modelTemps[k] = 0.0;
    modelTemps[1565] = modelTemps[1635] = 1.0;
    m.w[442] = 0.25;
    m.guarded(68);
    const double* T = modelTemps;
    const double xm = T[Xm], s = T[17626];
    // DWEKAS3 column 215: 6 s dA + 3 Xm dB + K U h G dV.
    const double G = -T[6048] * xm / 3.0 - 2.0 * T[6049] * s / 3.0;
    near(6.0 * s * T[6065] + 3.0 * xm * T[6070] + T[422] * T[6055] * 0.5 * G * T[6052], T[17918],
         "DWEKAS3 column 215", 17918);
    // TIRKOS3 column 329 with its own sensitivities [17609] and [17615].
    const double s1 = T[17609], s2 = T[17615];
    const double Gt = -T[1536] * s1 / 3.0 - 2.0 * T[1537] * s2 / 3.0;
    near(6.0 * s2 * T[1555] + 3.0 * s1 * T[1560] + T[33] * T[1543] * 0.5 * Gt * T[1540], T[18031],
         "TIRKOS3 column 329", 18031);
    for (int k = 18103; k <= 18123; ++k) EXPECT_EQ(0.0, T[k]) << "T[" << k << "]";
    // Row 320: TIRKOS3's torn currents then weigh as any load bus's, bit for bit.
    EXPECT_EQ(T[Xm], T[18651]);
    EXPECT_EQ(T[18667], T[18657]);
}

// The whole row-318 values of the node-current columns, from the source
// voltage law: a pattern-1 bus's torn I[1, 1].im = 3 (... + B) depends on
// I[2, 1].re with -0.8660254037844387 / 3 * 3 and the node currents reach the
// source currents with the sensitivities Xm, nRm, nRs, Xs.
TEST(OskarilJacobianLinks68To75, CoefficientCombinationsOfTheNodeCurrentColumns) {
    ChainCall m;
    prepare(681u);
    m.guarded(68);
    const double xm = modelTemps[Xm], xs = modelTemps[Xs], nrm = modelTemps[nRm],
                 nrs = modelTemps[nRs];
    const double s = nrs - sqrt(3.0) / 2.0 * xm;
    near(s, modelTemps[17626], "I[2, 1].re sensitivity", 17626);
    near(sqrt(3.0) * s + 1.5 * xm, modelTemps[17629], "I[3, 1].im", 17629);
    near(sqrt(3.0) * s + 1.5 * xm, modelTemps[17633], "I[3, 1].im", 17633);
    near(2.0 * s + nrm, modelTemps[17632], "I[1, 1].re", 17632);
    near(sqrt(3.0) / 2.0 * xm - s + nrm, modelTemps[17634], "I[3, 1].re", 17634);
    near(xs - sqrt(3.0) * s + 0.5 * xm, modelTemps[17637], "I[2, 1].im", 17637);
    near(xs - sqrt(3.0) * s + 0.5 * xm, modelTemps[17709], "I[2, 1].im", 17709);
    near(-0.5 * nrm - nrs, modelTemps[17705], "FIMRAS3 p.I[2, 1].re", 17705);
    // The same three terms in two orders, each in its own: bit for bit.
    EXPECT_EQ((modelTemps[17627] + modelTemps[17628]) + xm, modelTemps[17629]);
    EXPECT_EQ((xm + modelTemps[17627]) + modelTemps[17628], modelTemps[17633]);
    EXPECT_EQ((xs - modelTemps[17635]) + modelTemps[17636], modelTemps[17637]);
    EXPECT_EQ((modelTemps[17636] - modelTemps[17635]) + xs, modelTemps[17709]);
}

// The load term of a pattern-1 voltage column, derived from the torn
// currents I[2, 1].re = 6 (A - ...) and I[1, 1].im = 3 (... + B): with
// A and B depending on Vo through (V/Vo)^alpha, dA/dVo and dB/dVo are
// -K/9 (S.re P'' + S.im Q'') / Vo^2 ... = K U (-1/9) N and K U (1/9) M, so
// the term is 6 s dA + 3 Xm dB + K U h dV (-(2/3) N s - (1/3) M Xm).
TEST(OskarilJacobianLinks68To75, PatternOneLoadTermsOfRow318) {
    ChainCall m;
    prepare(682u);
    m.guarded(68);
    const double xm = modelTemps[Xm], s = modelTemps[17626];
    struct Column {
        int k, u, mm, n, dV, dA, dB, t1, t0, p1, p2;
        double h;
    };
    // GURTES3 columns 101 and 111: T1 + T2 + T3 holds start, two lines and the load term.
    const Column columns[] = {
        {331, 5835, 5829, 5831, 5805, 5819, 5841, 17642, 17638, 16074, 16084, 0.5},
        {331, 5835, 5829, 5831, 5892, 5898, 5904, 17662, 17661, 16108, 16114, 1.0 / 9.0},
    };
    for (const Column& c : columns) {
        const double K = modelTemps[c.k], U = modelTemps[c.u];
        const double G = -modelTemps[c.mm] * xm / 3.0 - 2.0 * modelTemps[c.n] * s / 3.0;
        const double load = 6.0 * s * modelTemps[c.dA] + 3.0 * xm * modelTemps[c.dB] +
                            K * U * c.h * G * modelTemps[c.dV];
        const double lines = modelTemps[c.t0] - modelTemps[c.p1] - modelTemps[c.p2];
        near(lines + load, modelTemps[c.t1] + modelTemps[c.t1 + 1] + modelTemps[c.t1 + 3],
             "GURTES3", c.t1);
    }
    // FIMRAS3 (pattern 3), column 208: torn p.I[1, 1].re = 3 (A - ...) with
    // sensitivity -nRm and p.I[2, 1].re = -2 sqrt(3) (... + B) with rho.
    const double nrm = modelTemps[nRm], rho = modelTemps[17705];
    const double G =
        2.0 / (3.0 * sqrt(3.0)) * modelTemps[11606] * rho + modelTemps[11607] * nrm / 3.0;
    const double want = modelTemps[180] * modelTemps[11613] / 9.0 * G * modelTemps[11610] -
                        2.0 * sqrt(3.0) * rho * modelTemps[11621] - 3.0 * nrm * modelTemps[11624] -
                        modelTemps[16551];
    near(want, modelTemps[17864], "FIMRAS3 column 208", 17864);
}

// The torn-current weights of TIRKOS3 in rows 319, 320 and 321, from the
// junction voltage Vj = Vt - Z Il of line TIRKOS3_VIRP_S3_1 (Z with Rs, Xs,
// Rm, Xm in w[440] .. w[443]): d(-Z Il)/dI1.im moves Vj1 by (Xs, -Rs) and
// Vj2, Vj3 by (Xm, -Rm); dI2.re moves Vj1, Vj3 by (-Rm, -Xm) and Vj2 by
// (-Rs, -Xs), and reaches I1.im of the torn part with -0.8660254037844386.
// The direct weights are the source coefficients of I1.im and I2.re.
TEST(OskarilJacobianLinks68To75, JunctionWeightsOfTirkos) {
    ChainCall m;
    prepare(70u);
    Values v(700u);
    for (int s = 440; s <= 443; ++s) m.w[s] = v.next();
    m.guarded(68);
    const double* T = modelTemps;
    const double rs = m.w[440], xs = m.w[441], rm = m.w[442], xm = m.w[443];
    struct Row {
        int v1re, v1im, v2im, v2re, v3im, v3re, a, b, directA, directB;
    };
    const Row rows[] = {
        {18108, 18114, 18119, 18125, 18129, 18134, 18136, 18142, nRm, nXs},  // 319
        {18628, 18632, 18636, 18640, 18644, 18649, 18651, 18657, Xm, nRm},   // 320
        {19009, 19013, 19017, 19021, 19025, 19030, 19032, 19038, nRm, nXm},  // 321
    };
    for (const Row& r : rows) {
        const double v1re = T[r.v1re], v1im = T[r.v1im], v2im = T[r.v2im], v2re = T[r.v2re],
                     v3im = T[r.v3im], v3re = T[r.v3re];
        const double a =
            v1re * xs - v1im * rs + v2re * xm - v2im * rm + v3re * xm - v3im * rm + T[r.directA];
        near(a, T[r.a], "I[1, 1].im weight", r.a);
        const double b = -0.8660254037844386 * a - v1re * rm - v1im * xm - v2re * rs - v2im * xs -
                         v3re * rm - v3im * xm + T[r.directB];
        near(b, T[r.b], "I[2, 1].re weight", r.b);
    }
    // The load-current weights of a pattern-1 bus and a whole value per row.
    const double r3 = sqrt(3.0) / 2.0;
    near(T[nXs] - r3 * T[nRm], T[18152], "row 319 weight", 18152);
    near(2.0 * T[18152] + T[nXm], T[18156], "row 319 I[1, 1].re columns", 18156);
    near(T[nRm] - r3 * T[Xm], T[18667], "row 320 weight", 18667);
    near(2.0 * T[18667] + T[nRm], T[18671], "row 320 I[1, 1].re columns", 18671);
    near(T[nXm] - r3 * T[nRm], T[19048], "row 321 weight", 19048);
    near(2.0 * T[19048] + T[nXm], T[19052], "row 321 I[1, 1].re columns", 19052);
}

// A network product that a running sum takes off twice is taken off twice
// (that a second run gives the same bits is links_test's table).
TEST(OskarilJacobianLinks68To75, RepeatedProductsAreTakenOffTwice) {
    ChainCall m;
    prepare(683u);
    m.guarded(68);
    const double* T = modelTemps;
    EXPECT_EQ((((-1.0 * T[16145]) - T[16127]) - T[16148]) - T[16127], T[17670]);
    EXPECT_EQ((((((T[17670] - T[16129]) - T[16134]) - T[16129]) - T[16132]) - T[16152]) - T[16134],
              T[17671]);
    EXPECT_EQ((((-1.0 * T[16158]) - T[16085]) - T[16161]) - T[16085], T[17686]);
}

// ---------------------------------------------------------------- link 75

// The torn part's values of the load n_KELS3.N_KELD for bus voltages v
// (V[1].re, V[1].im, V[2].re, V[2].im, V[3].re, V[3].im) with Vo held.
struct Keld {
    double sre, sim, d, k, p, q;
};
const double pref = 0.8, qref = 0.35, alpha = 1.7, beta = 2.3, fg = 1.01, fd = 0.98;

Keld keld(const double v[6], double vo) {
    Keld r;
    r.sre = v[0] - 0.4999999999999998 * v[2] - 0.8660254037844387 * v[3] +
            0.8660254037844384 * v[5] - 0.5000000000000003 * v[4];
    r.sim = v[1] + 0.8660254037844387 * v[2] - 0.4999999999999998 * v[3] -
            0.5000000000000003 * v[5] - 0.8660254037844384 * v[4];
    r.d = (r.sre * r.sre + r.sim * r.sim) / 9.0;
    r.k = 1.0 / r.d;
    const double u = sqrt(r.d) / vo;
    r.p = pref * pow(u, alpha) * fg;
    r.q = qref * pow(u, beta) * fd;
    return r;
}
double kernelA(const Keld& r) { return r.k / 9.0 * (r.p * r.sre + r.q * r.sim); }
double kernelB(const Keld& r) { return -r.k / 9.0 * (r.p * r.sim - r.q * r.sre); }

// Fills the torn part's entries and the load's w slots at voltages v.
void prepareKeld(ChainCall& m, const double v[6]) {
    const Keld r = keld(v, 1.0);
    const double vo = sqrt(r.d);
    const Keld at = keld(v, vo);
    m.w[2748] = alpha;
    m.w[2749] = beta;
    m.w[2756] = pref;
    m.w[2757] = qref;
    m.w[2772] = vo;
    double* T = modelTemps;
    T[344] = at.sre;
    T[347] = at.sim;
    T[348] = at.d;
    T[353] = vo / vo;
    T[354] = 1.0 / vo;
    T[355] = fg;
    T[358] = fd;
    T[356] = at.p;
    T[359] = at.q;
    T[361] = at.p * at.sim - at.q * at.sre;
    T[364] = at.d;
    T[365] = at.k;
    T[368] = at.p * at.sre + at.q * at.sim;
}

// dA and dB of the load N_KELD with Vo held, and h dV = d|V1|, for each
// voltage column against central differences of the kernels.
TEST(OskarilJacobianLinks68To75, KeldKernelDerivativesFollowDifferences) {
    ChainCall m;
    prepare(75u);
    const double v[6] = {1.02, -0.07, -0.56, -0.85, -0.47, 0.93};
    prepareKeld(m, v);
    m.guarded(75);
    const double vo = m.w[2772];
    struct Column {
        int component;
        int dA, dB, dV;
        double h;
    };
    const Column columns[] = {
        {5, 19422, 19415, 19402, 0.5},        // 95 V[3, 1].im
        {3, 19439, 19432, 19423, 0.5},        // 96 V[2, 1].im
        {4, 19452, 19447, 19440, 0.5},        // 97 V[3, 1].re
        {0, 19464, 19460, 19454, 1.0 / 9.0},  // 104 V[1, 1].re
        {2, 19479, 19474, 19467, 0.5},        // 113 V[2, 1].re
        {1, 19490, 19487, 19480, 1.0 / 9.0},  // 119 V[1, 1].im
    };
    for (const Column& c : columns) {
        const double step = 1e-6;
        double up[6], down[6];
        memcpy(up, v, sizeof up);
        memcpy(down, v, sizeof down);
        up[c.component] += step;
        down[c.component] -= step;
        const Keld a = keld(up, vo), b = keld(down, vo);
        const double dA = (kernelA(a) - kernelA(b)) / (2 * step);
        const double dB = (kernelB(a) - kernelB(b)) / (2 * step);
        const double dV = (sqrt(a.d) - sqrt(b.d)) / (2 * step);
        EXPECT_NEAR(dA, modelTemps[c.dA], 1e-7 * (1.0 + fabs(dA))) << "dA T[" << c.dA << "]";
        EXPECT_NEAR(dB, modelTemps[c.dB], 1e-7 * (1.0 + fabs(dB))) << "dB T[" << c.dB << "]";
        EXPECT_NEAR(dV, c.h * modelTemps[c.dV], 1e-7) << "dV T[" << c.dV << "]";
    }
    // u = 1: the powers' derivatives are the exponents themselves.
    EXPECT_EQ(beta, modelTemps[19394]);
    EXPECT_EQ(alpha, modelTemps[19396]);
}

// The set-points of the two voltage-controlled machines switch their forms.
TEST(OskarilJacobianLinks68To75, MachineSetPointsSwitchTheCoefficients) {
    ChainCall m;
    prepare(751u);
    const double v[6] = {1.02, -0.07, -0.56, -0.85, -0.47, 0.93};
    prepareKeld(m, v);
    for (int s = 1651; s <= 1656; ++s) m.w[s] = 0.1 * (s - 1650);
    const double* T = modelTemps;
    struct Case {
        double flag;
        bool zeroForm;
    };
    const Case cases[] = {{1.0, true}, {0.0, false}, {nan(""), true}};
    for (const Case& c : cases) {
        modelTemps[850] = modelTemps[873] = c.flag;
        m.guarded(75);
        EXPECT_EQ(c.zeroForm ? -1000000.0 : 0.0, T[19387]);
        EXPECT_EQ(c.zeroForm ? 1.0 : 0.0, T[19388]);
        EXPECT_EQ(c.zeroForm ? 1000000.0 : 0.0, T[19555]);
        EXPECT_EQ(c.zeroForm ? 1.0 : 0.0, T[19563]);
        EXPECT_EQ(c.zeroForm ? 0.0 : -m.w[1651], T[19566]);
        EXPECT_EQ(c.zeroForm ? 0.0 : -m.w[1652], T[19565]);
        EXPECT_EQ(c.zeroForm ? 0.0 : -m.w[1653], T[19578]);
        EXPECT_EQ(c.zeroForm ? 0.0 : -m.w[1654], T[19577]);
        EXPECT_EQ(c.zeroForm ? 0.0 : -m.w[1655], T[19589]);
        EXPECT_EQ(c.zeroForm ? 1000000.0 : -m.w[1656], T[19590]);
        if (c.zeroForm) {
            EXPECT_EQ(T[19561], T[19569]);
            EXPECT_EQ(T[19561], T[19573]);
            EXPECT_EQ(1000000.0 * T[3163], T[19591]);
        } else {
            EXPECT_EQ(0.0, T[19557]);
        }
    }
}

const char keldRootText[] =
    "(0.3333333333333333*(network_QBX.N_KELS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.N_KE"
    "LS3.V[2, 1].re-0.8660254037844387*network_QBX.N_KELS3.V[2, 1].im+0.8660254037844384*networ"
    "k_QBX.N_KELS3.V[3, 1].im-0.5000000000000003*network_QBX.N_KELS3.V[3, 1].re))^2+(0.33333333"
    "33333333*(network_QBX.N_KELS3.V[1, 1].im+0.8660254037844387*network_QBX.N_KELS3.V[2, 1].re"
    "-0.4999999999999998*network_QBX.N_KEL...";

std::string modelErrorText() {
    for (const std::string& t : capturedTexts())
        if (t.compare(0, 14, "\nModel error -") == 0) return t;
    return "";
}

// A checked operation that fails reports its texts byte for byte and
// leaves the link: the entries after it keep what they held.
TEST(OskarilJacobianLinks68To75, CheckedOperationsReportAndStopTheLink) {
    const double v[6] = {1.02, -0.07, -0.56, -0.85, -0.47, 0.93};
    const double sentinel = -98765.25;
    {
        ChainCall m;
        prepare(752u);
        prepareKeld(m, v);
        m.simulationInfo[1] = 0;
        m.w[2772] = 0.0;
        for (int k = 19374; k <= 19623; ++k) modelTemps[k] = sentinel;
        startCapture();
        m.guarded(75);
        EXPECT_TRUE(m.unwound);
        EXPECT_EQ(
            "\nModel error - division by zero: (1.0) / (n_KELS3.N_KELD.pQ_Load_base.Vo^2) = (1) / (0)\n",
            modelErrorText());
        EXPECT_EQ(0.0, modelTemps[19404]);
        for (int k = 19405; k <= 19623; ++k) ASSERT_EQ(sentinel, modelTemps[k]) << k;
    }
    {
        ChainCall m;
        prepare(753u);
        prepareKeld(m, v);
        m.simulationInfo[1] = 0;
        modelTemps[348] = 0.0;
        startCapture();
        m.guarded(75);
        EXPECT_TRUE(m.unwound);
        EXPECT_EQ(400u, strlen(keldRootText));
        EXPECT_EQ("\nModel error - power: (" + std::string(keldRootText) +
                      ") ** (-0.5) = (0) ** (-0.5)\n",
                  modelErrorText());
    }
    {
        // D not zero, D * D underflows to zero
        ChainCall m;
        prepare(754u);
        prepareKeld(m, v);
        m.simulationInfo[1] = 0;
        modelTemps[364] = 1e-200;
        startCapture();
        m.guarded(75);
        EXPECT_TRUE(m.unwound);
        const std::string text = modelErrorText();
        const std::string head =
            "\nModel error - division by zero: (1.0) / ((0.1111111111111111*((network_QBX.N_KELS3.V[1, 1].re+"
            "(-0.4999999999999998)*network_QBX.N_KELS3.V[2, 1].re-";
        EXPECT_EQ(head, text.substr(0, head.size()));
        const std::string tail = "...) = (1) / (0)\n";
        ASSERT_GT(text.size(), tail.size());
        EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
        // "\nModel error - division by zero: (1.0) / (" + 400 characters + tail
        EXPECT_EQ(
            strlen("\nModel error - division by zero: (1.0) / (") + 400 + strlen(") = (1) / (0)\n"),
            text.size());
    }
    {
        // a negative ratio to a fractional power
        ChainCall m;
        prepare(755u);
        prepareKeld(m, v);
        m.simulationInfo[1] = 0;
        modelTemps[353] = -1.0;
        m.w[2749] = 1.5;
        startCapture();
        m.guarded(75);
        EXPECT_TRUE(m.unwound);
        const std::string text = modelErrorText();
        const std::string tail = "...) ** (n_KELS3.N_KELD.pQ_Load_base.beta-1.0) = (-1) ** (0.5)\n";
        ASSERT_GT(text.size(), tail.size());
        EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    }
}

}  // namespace
