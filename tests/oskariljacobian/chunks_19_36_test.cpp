// Links 19 to 36 of the network Jacobian chain, called directly with
// prepared w and modelTemps: the load-current derivatives of DWEKAD, T_GILD,
// KFN__D and MIRTOKD against finite differences of the load relations, the
// bus-current entries against the solved bus currents, the switched Z*Y
// sums against complex arithmetic, the line switches, and the reports of
// the guarded divisions and powers.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <complex>
#include <string>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "capture.h"
#include "linkrun.h"
#include "loadmodel.h"
#include "jacobianchain.h"

namespace {

typedef std::complex<double> Complex;

// The loads' torn-part temporaries and w slots (Load's fields: A, B, V2, U,
// iVo, Wg, P, Wd, Q, S1, M9, iM9, S2; alpha, beta, Po, Qo, Vo).
const Load tGild = {199, 202, 203, 204, 205,  206,  207,  209,  210,
                    212, 215, 216, 226, 1779, 1780, 1787, 1788, 1803};
// Load's initialisers are positional: thirteen modelTemps slots, then five w slots. The slots
// cannot be worked out from a base number, since KFN__D has 560 for S1 amid numbers near 510. Slot
// 507 is the ratio that the power test near the end sets to -1.0, and 2059 is the exponent beta
// that it raises to 1.5.
const Load kFnd = {498, 501, 502, 507, 508,  509,  510,  512,  513,
                   560, 518, 519, 515, 2058, 2059, 2066, 2067, 2082};
const Load dWekad = {405, 408, 409, 410, 411,  412,  413,  415,  416,
                     418, 421, 422, 432, 2588, 2589, 2596, 2597, 2612};
const Load gUrted = {314, 317, 318, 319, 320,  321,  322,  324,  325,
                     327, 330, 331, 341, 2399, 2400, 2407, 2408, 2423};
const Load mIrtokd = {445, 448, 449, 450, 451,  452,  453,  455,  456,
                      458, 461, 462, 472, 2136, 2137, 2144, 2145, 2160};
const Load dOlvekd = {475, 478, 479, 480, 481,  482,  483,  485,  486,
                      488, 491, 492, 526, 2177, 2178, 2185, 2186, 2201};

// Per voltage column: its component (1.re, 1.im, 2.re, 2.im, 3.re, 3.im),
// d(N/(9D)) and the negated d(M/(9D)).
struct Column {
    // The component also indexes the six-element voltage arrays: twice the zero-based phase, plus
    // 1 for an imaginary part. The other two are modelTemps slots. So {4, 8209, 8214} says that
    // slots 8209 and 8214 hold the derivatives with respect to the real part of phase 3.
    int component, dIN, dIM;
};
// checkLoad receives a bare pointer and walks exactly six entries, so a table must list six
// columns, one per voltage component. The sequence follows the chain's slots, not the component
// numbers, which is why the component is stored explicitly.
const Column tGildColumns[] = {{4, 8209, 8214}, {3, 8236, 8241}, {1, 8263, 8266},
                               {2, 8278, 8281}, {0, 8291, 8294}, {5, 8318, 8321}};
// For KFN__D the slot of M's derivative lies below that of N's, unlike in the other tables, so the
// two numbers must not be sorted when the table is edited.
const Column kFndColumns[] = {{5, 9171, 9156}, {0, 9194, 9183}, {1, 9220, 9213},
                              {2, 9246, 9236}, {4, 9263, 9257}, {3, 9280, 9274}};
// The first three columns lie in link 21, whose last slot is 6123, and the other three in link 22.
// A run that is to fill this table has to start at link 21 or earlier.
const Column dWekadColumns[] = {{3, 6065, 6070}, {1, 6084, 6087}, {4, 6107, 6112},
                                {0, 6126, 6129}, {5, 6140, 6143}, {2, 6158, 6161}};
// Slots 5819 and 5841 belong to link 20 and the remaining ones to link 21, so the run has to start
// at link 20.
const Column gUrtedColumns[] = {{5, 5819, 5841}, {4, 5877, 5887}, {0, 5898, 5904},
                                {2, 5919, 5926}, {1, 5979, 5985}, {3, 5998, 6003}};
const Column dOlvekdColumns[] = {{5, 7677, 7685}, {4, 7705, 7710}, {3, 7731, 7737},
                                 {1, 7747, 7751}, {0, 7776, 7779}, {2, 7791, 7795}};
const Column mIrtokdColumns[] = {{4, 9309, 9317}, {2, 9332, 9338}, {0, 9347, 9352},
                                 {5, 9373, 9377}, {1, 9386, 9390}, {3, 9400, 9404}};

// The six operating points are nearly balanced three-phase voltages in Column's component order,
// with the phases about 120 degrees apart and magnitudes near 1. The small unbalance differs per
// load, so a slot that took another bus's voltage would give a different derivative.
const double xT[6] = {0.97, 0.05, -0.45, -0.88, -0.52, 0.86};
const double xK[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
const double xM[6] = {1.01, -0.07, -0.55, -0.85, -0.49, 0.89};
const double xD[6] = {0.99, -0.09, -0.52, -0.86, -0.44, 0.92};
const double xG[6] = {1.03, -0.04, -0.49, -0.90, -0.51, 0.84};
const double xO[6] = {0.98, -0.06, -0.53, -0.84, -0.46, 0.90};

// Link c and the rest of the chain behind it (run(c)) on the slots filled
// below; a model error ends at the recovery point of the run (the later
// links see made-up data).
struct Chain : LinkRun {
    // Fills the inputs with repeatable made-up values and then puts consistent load values over
    // them. The order matters: setLoad has to come after the loops, or they would overwrite the
    // load slots. A test that changes a slot by hand must do so after this call for the same
    // reason.
    void fillSlots(unsigned seed) {
        // The values run from 0.25 to 1.246, so no w slot is zero: the line switches count as on,
        // and divisors taken straight from w are nonzero until a test overwrites them. With seed
        // 3, w[0] becomes 0.253.
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        // Slots below 874 come before those of link 1 and get both signs, from 0.5 down to about
        // -0.486. Zero is not hit, since 0.5 / 0.0007 is not a whole number.
        for (int k = 12; k < 874; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        // From 874 on lie the slots that the links themselves fill, here preset between 0.3 and
        // 0.755. A run that starts at a later link reads these presets in place of the results of
        // the links before it.
        for (int k = 874; k < 19740; ++k) modelTemps[k] = 0.3 + 0.0005 * ((k * 17u + seed) % 911);
        // Exponents differ between the active and the reactive part, and MIRTOKD has 2.0 and 0.0,
        // so the special exponents are covered too. The tests repeat these calls with the same
        // arguments just to get the LoadModel back.
        setLoad(tGild, xT, 1.7, 2.3, 1.01, 0.98);
        setLoad(kFnd, xK, 0.6, 1.4, 0.99, 1.03);
        setLoad(mIrtokd, xM, 2.0, 0.0, 1.02, 0.97);
        setLoad(dWekad, xD, 1.2, 1.9, 0.98, 1.01);
        setLoad(gUrted, xG, 1.6, 0.8, 1.01, 0.99);
        setLoad(dOlvekd, xO, 1.3, 2.2, 1.02, 0.97);
    }

    // The torn-part values of a load at bus voltage x with its exponents set
    // to alpha and beta (magnitude slot = |V1|).
    LoadModel setLoad(const Load& l, const double* x, double alpha, double beta, double Gp,
                      double Gq) {
        // The exponents go into w first because setLoadValues is handed w and must find the new
        // ones there. The other w slots of the load keep whatever the caller put in them, which is
        // how tests switch a load's power off before calling this.
        m.w[l.alpha] = alpha;
        m.w[l.beta] = beta;
        return setLoadValues(modelTemps, m.w, l, x, Gp, Gq);
    }
};

// Compares the twelve derivative slots of one load with central differences of LoadModel::shares,
// the load relation itself. It must run after the chain has filled the slots, and x must be the
// voltage that was given to setLoad, since the derivatives hold at that point alone.
void checkLoad(const LoadModel& model, const double* x, const Column* columns, const char* name) {
    for (int c = 0; c < 6; ++c) {
        const Column& col = columns[c];
        double up[6], down[6];
        memcpy(up, x, sizeof up);
        memcpy(down, x, sizeof down);
        // With h = 1e-6 the truncation error of a central difference is of the order 1e-12 and the
        // rounding error about 1e-10 for values near 1. Both stay well under the tolerance of
        // 1e-7; a much smaller step would let rounding dominate.
        const double h = 1e-6;
        up[col.component] += h;
        down[col.component] -= h;
        double n1, m1, n0, m0;
        model.shares(up, &n1, &m1);
        model.shares(down, &n0, &m0);
        double dn = (n1 - n0) / (2 * h), dm = (m1 - m0) / (2 * h);
        // The tolerance is absolute for small derivatives and relative for large ones, so a
        // derivative that is nearly zero does not demand more digits than the difference quotient
        // has. The second share is compared without a sign change because the slot already holds
        // the negated derivative of M.
        EXPECT_NEAR(modelTemps[col.dIN], dn, 1e-7 * (1 + fabs(dn)))
            << name << " T[" << col.dIN << "]";
        EXPECT_NEAR(modelTemps[col.dIM], dm, 1e-7 * (1 + fabs(dm)))
            << name << " T[" << col.dIM << "]";
    }
}

TEST(JacobianChunks19to36, LoadCurrentDerivativesMatchFiniteDifferencesOfTheLoadRelations) {
    Chain c;
    c.fillSlots(3);
    LoadModel t = c.setLoad(tGild, xT, 1.7, 2.3, 1.01, 0.98);
    LoadModel k = c.setLoad(kFnd, xK, 0.6, 1.4, 0.99, 1.03);
    LoadModel mi = c.setLoad(mIrtokd, xM, 2.0, 0.0, 1.02, 0.97);
    const double sentinel = -4321.125;
    // Link c fills slots 624 + 250 c to 873 + 250 c: link 30 starts at 8124 and link 36 ends at
    // 9873. A sentinel in the last slot therefore tells whether the run got to the end of the link
    // or was cut short by a model error, in which case the slots checked below would be stale.
    modelTemps[9873] = sentinel;
    c.run(30);
    ASSERT_NE(modelTemps[9873], sentinel);  // links 30 to 36 ran through
    // T_GILD's columns are filled by link 30, KFN__D's by link 34 and MIRTOKD's by links 34 and
    // 35, so this one run serves the three loads.
    checkLoad(t, xT, tGildColumns, "T_GILD");
    checkLoad(k, xK, kFndColumns, "KFN__D");
    checkLoad(mi, xM, mIrtokdColumns, "MIRTOKD");
    // The reciprocal of the squared magnitude slot, once per load.
    EXPECT_DOUBLE_EQ(modelTemps[8199], 1.0 / (c.m.w[1803] * c.m.w[1803]));
    EXPECT_DOUBLE_EQ(modelTemps[9144], 1.0 / (c.m.w[2082] * c.m.w[2082]));
    EXPECT_DOUBLE_EQ(modelTemps[9297], 1.0 / (c.m.w[2160] * c.m.w[2160]));
}

TEST(JacobianChunks19to36, GurtedCurrentDerivativesOfLinks20And21MatchFiniteDifferences) {
    Chain c;
    c.fillSlots(23);
    LoadModel g = c.setLoad(gUrted, xG, 1.6, 0.8, 1.01, 0.99);
    const double sentinel = -4321.125;
    // Slot 6123 is the last one of link 21, the second of the two links that hold GURTED's
    // columns. What later links do with the made-up data does not matter here.
    modelTemps[6123] = sentinel;
    c.run(20);
    ASSERT_NE(modelTemps[6123], sentinel);  // links 20 and 21 ran through
    checkLoad(g, xG, gUrtedColumns, "GURTED");
    EXPECT_DOUBLE_EQ(modelTemps[5835], 1.0 / (c.m.w[2423] * c.m.w[2423]));
}

TEST(JacobianChunks19to36, DolvekdCurrentDerivativesOfLink28MatchFiniteDifferences) {
    Chain c;
    c.fillSlots(51);
    LoadModel d = c.setLoad(dOlvekd, xO, 1.3, 2.2, 1.02, 0.97);
    const double sentinel = -4321.125;
    modelTemps[7873] = sentinel;
    c.run(28);
    ASSERT_NE(modelTemps[7873], sentinel);  // link 28 ran through
    checkLoad(d, xO, dOlvekdColumns, "DOLVEKD");
    EXPECT_DOUBLE_EQ(modelTemps[7665], 1.0 / (c.m.w[2201] * c.m.w[2201]));
    // This divisor is the square of a modelTemps value that setLoad prepared (slot 491, M9 in the
    // load table), whereas the reciprocal above squares the w slot 2201.
    EXPECT_DOUBLE_EQ(modelTemps[7676], 1.0 / (modelTemps[491] * modelTemps[491]));
    // The Vo-path sums with r = 1: pa = alpha, pb = beta.
    const double* w = c.m.w;
    // Each product is the weight, the base power, the exponent and the magnitude slot. Because
    // setLoad makes the voltage ratio 1, the powers of the ratio are 1 too and drop out, leaving
    // alpha and beta as plain factors. The two checks below combine these products with slots 475
    // and 478 like the two parts of a complex product.
    double Pv = (modelTemps[482] * w[2185]) * w[2177] * w[2201],
           Qv = (modelTemps[485] * w[2186]) * w[2178] * w[2201];
    EXPECT_NEAR(modelTemps[7658], modelTemps[475] * Qv - modelTemps[478] * Pv, 1e-12);
    EXPECT_NEAR(modelTemps[7659], modelTemps[475] * Pv + modelTemps[478] * Qv, 1e-12);
}

// Entry (102, 253) without DOLVEKD's load power: the row's part of -Z times
// the shunt currents of lines KFN__S3_DOLVEKS3_1 and PELDUS3_DOLVEKS3_1
// that DOLVEKS3's V[3, 1].im drives.
TEST(JacobianChunks19to36, Row102AtDolveksGathersBothLinesShuntCurrents) {
    Chain c;
    c.fillSlots(55);
    double* w = c.m.w;
    // These are DOLVEKD's base powers. They are zeroed before setLoad is called again, so that the
    // load values are prepared with zero power and the entry keeps just the shunt part.
    w[2185] = w[2186] = 0.0;
    c.setLoad(dOlvekd, xO, 1.3, 2.2, 1.02, 0.97);
    const double sentinel = -4321.125;
    modelTemps[7873] = sentinel;
    c.run(28);
    ASSERT_NE(modelTemps[7873], sentinel);
    const double* T = modelTemps;
    // The six terms are added with the signs that the assembly uses for this entry. The slots are
    // parts of the sum, so comparing a single one with a complex product would not work.
    double entry = T[7691] + T[7693] + T[7651] + T[7694] - T[7652] - T[7695];
    Complex Zs(w[706], w[707]), Zm(w[708], w[709]);
    // Both lines end at DOLVEKS3, so the same voltage drives their shunt currents and the
    // admittances simply add. Self and mutual values stay apart because the drop weights them
    // differently.
    Complex Ys = Complex(w[710], w[711]) + Complex(w[748], w[749]);
    Complex Ym = Complex(w[712], w[713]) + Complex(w[750], w[751]);
    // Row 1 of Z times column 3 of Y is Zs Ym + Zm Ym + Zm Ys, one term per phase. The factor j
    // stands for a change of the imaginary part of the voltage, and the real part of the result
    // belongs to the row of phase 1 real.
    Complex drop = (Zs * Ym + Zm * Ym + Zm * Ys) * Complex(0, 1);
    EXPECT_NEAR(entry, -drop.real(), 1e-12);
}

// The switched shunt values of the three lines at junction VIRP_S3 as
// links 1 and 2 leave them (Gs, Gm, Bs, Bm, -Bs, -Bm).
struct JunctionLine {
    // The members are modelTemps slots. Links 1 and 2 are not run here, so whoever changes a
    // susceptance must also set its negated copy; the later links read both.
    int gs, gm, bs, bm, minusBs, minusBm;
};
const JunctionLine junctionLines[] = {
    {1090, 1094, 1081, 1074, 1113, 1117},  // VIRP_S3_NOLAKS3_1
    {1092, 1088, 1083, 1076, 1115, 1111},  // TIRKOS3_VIRP_S3_1
    {1100, 1097, 1086, 1078, 1123, 1120},  // VELTUS3_VIRP_S3_1
};

// Derivatives of rows 96 (phase 1 real) and 97 (phase 1 imaginary) of line
// FIMRAS3_DWEKAS3_1 with respect to the junction voltage: the line's
// series drop Z times the summed shunt currents Y (V_p + V_n) of the
// junction lines, with a minus sign.
TEST(JacobianChunks19to36, JunctionSumsOfRows96And97AreMinusZTimesTheJunctionAdmittances) {
    Chain c;
    c.fillSlots(25);
    // std::complex starts at zero, so the nine elements can be summed up directly. A line adds its
    // self value on the diagonal and its mutual value elsewhere.
    Complex Y[3][3];
    for (const JunctionLine& l : junctionLines) {
        double gs = modelTemps[l.gs], gm = modelTemps[l.gm], bs = modelTemps[l.bs],
               bm = modelTemps[l.bm];
        // fillSlots gives the negated copies unrelated values. Without these two assignments the
        // chain would mix two different susceptances and no single Y could reproduce its sums.
        modelTemps[l.minusBs] = -bs;
        modelTemps[l.minusBm] = -bm;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) Y[i][k] += i == k ? Complex(gs, bs) : Complex(gm, bm);
    }
    c.run(20);
    const double* w = c.m.w;
    Complex Z[3];  // row 1 of the line's impedance matrix
    Z[0] = Complex(w[668], w[669]);
    // The impedance matrix has equal self values and equal mutual values, so row 1 is (Zs, Zm,
    // Zm).
    Z[1] = Z[2] = Complex(w[670], w[671]);
    // components 1.re, 1.im, 2.im, 2.re, 3.im, 3.re, as the chain orders them
    const int phase[6] = {0, 0, 1, 1, 2, 2};
    const bool imaginary[6] = {false, true, true, false, true, false};
    // Row 96 is filled by link 20 and row 97 by link 22, which is why one run from link 20 covers
    // both. The slots are in the order of phase and imaginary above, where 2.im and 3.im come
    // before 2.re and 3.re.
    const int row96[6] = {5710, 5727, 5744, 5761, 5765, 5770};
    const int row97[6] = {6326, 6338, 6350, 6362, 6366, 6371};
    double s96[6];
    for (int q = 0; q < 6; ++q) {
        Complex drop = 0.0;
        for (int m = 0; m < 3; ++m)
            drop += Z[m] * Y[m][phase[q]] * (imaginary[q] ? Complex(0, 1) : 1.0);
        s96[q] = -drop.real();
        EXPECT_NEAR(modelTemps[row96[q]], -drop.real(), 1e-12) << row96[q];
        EXPECT_NEAR(modelTemps[row97[q]], -drop.imag(), 1e-12) << row97[q];
    }
    // TIRKOS3's two coefficients in row 96: its current reaches V_J through
    // -Z' of line TIRKOS3_VIRP_S3_1 and the row directly.
    Complex Zs2(w[440], w[441]), Zm2(w[442], w[443]);
    // Chain rule through the junction: a change of one phase current moves the six components of
    // V_J by -Z' times the change, and the row weights them with the sums found above. The factor
    // is the self impedance for the current's own phase and the mutual one for the other two.
    auto through = [&](int phaseOfCurrent, Complex unit) {
        double sum = 0.0;
        for (int q = 0; q < 6; ++q) {
            Complex dv = -(phase[q] == phaseOfCurrent ? Zs2 : Zm2) * unit;
            sum += s96[q] * (imaginary[q] ? dv.imag() : dv.real());
        }
        return sum;
    };
    // b is the total weight of I[1, 1].im: directly, the real part of Zs times j is -Xs, and the
    // rest arrives through the junction voltage.
    double b = -w[669] + through(0, Complex(0, 1));
    // a is the weight of I[2, 1].re. That current also enters the solved I[1, 1].im with the
    // factor -0.8660254037844386, so b times this factor is added to the direct term and to the
    // path through the junction.
    double a = w[670] + through(1, 1.0) - 0.8660254037844386 * b;
    EXPECT_NEAR(modelTemps[5772], b, 1e-12);
    EXPECT_NEAR(modelTemps[5778], a, 1e-12);
}

TEST(JacobianChunks19to36, DwekadCurrentDerivativesMatchFiniteDifferences) {
    Chain c;
    c.fillSlots(21);
    LoadModel d = c.setLoad(dWekad, xD, 1.2, 1.9, 0.98, 1.01);
    const double sentinel = -4321.125;
    // The last slot of link 22, so a changed value proves that both links which hold DWEKAD's
    // columns have finished.
    modelTemps[6373] = sentinel;
    c.run(21);
    ASSERT_NE(modelTemps[6373], sentinel);  // links 21 and 22 ran through
    checkLoad(d, xD, dWekadColumns, "DWEKAD");
    EXPECT_DOUBLE_EQ(modelTemps[6055], 1.0 / (c.m.w[2612] * c.m.w[2612]));
}

// The entry of a bus-current unknown: its own row coefficient plus the row
// coefficients of the two solved currents times their dependence on it.
double busCurrentEntry(const double* c, int unknown) {
    // I = (1.re, 1.im, 2.re, 2.im, 3.re, 3.im); 1.im and 2.re are solved.
    double I[6] = {0, 0, 0, 0, 0, 0};
    // A unit change of one unknown turns the two relations below into derivatives, since both are
    // linear without a constant term. The caller passes 0, 3, 4 or 5; indices 1 and 2 are the
    // solved currents and have no column of their own.
    I[unknown] = 1.0;
    // For unknown 0 this gives 6 * (1 / 3) = 2. The next relation uses this result, so the two
    // cannot change places: it then gives -0.866 * 2 = -1.732. The odd last digits of the
    // constants are kept as the chain has them.
    double i2re =
        6.0000000000000036 * (0.0 - (0.8660254037844387 * I[3] - I[0] + 0.5000000000000003 * I[4] -
                                     0.8660254037844384 * I[5]) *
                                        0.3333333333333333);
    double i1im = 3.0 * ((0.4999999999999998 * I[3] - 0.8660254037844387 * i2re +
                          0.5000000000000003 * I[5] + 0.8660254037844384 * I[4]) *
                         0.3333333333333333);
    // For unknown 0 and a phase 1 real row this comes to Rs + 1.732 Xs + 2 Rm, since c[1] is -Xs
    // there.
    return c[unknown] + c[1] * i1im + c[2] * i2re;
}

TEST(JacobianChunks19to36, BusCurrentEntriesFollowTheSolvedBusCurrents) {
    Chain c;
    c.fillSlots(5);
    c.run(29);
    // The four w slots start the block of line ZAVUNS3_T_GILS3_2; its shunt values follow in 786
    // to 789 and take no part in these entries.
    const double Rs = c.m.w[782], Xs = c.m.w[783], Rm = c.m.w[784], Xm = c.m.w[785];
    struct Row {
        double coefficient[6];
        int entry[4];  // I[1, 1].re, I[3, 1].re, I[3, 1].im, I[2, 1].im
    };
    const Row rows[] = {
        {{Rs, -Xs, Rm, -Xm, Rm, -Xm}, {8100, 8101, 8102, 8103}},  // 114, phase 1 real
        {{Xs, Rs, Xm, Rm, Xm, Rm}, {8340, 8341, 8342, 8343}},     // 115, phase 1 imaginary
        {{Xm, Rm, Xs, Rs, Xm, Rm}, {8533, 8535, 8537, 8539}},     // 117, phase 2 imaginary
    };
    // Matches the order of the entry slots in Row, position by position. A change in one of the
    // two needs the same change in the other.
    const int unknowns[4] = {0, 4, 5, 3};
    for (const Row& r : rows)
        for (int u = 0; u < 4; ++u) {
            double want = busCurrentEntry(r.coefficient, unknowns[u]);
            EXPECT_NEAR(modelTemps[r.entry[u]], want, 1e-12 * (1 + fabs(want))) << r.entry[u];
        }
}

// The switched shunt elements of the lines of the subtree behind DWEKAS3
// (Gs, Gm, Bs, Bm, -Bs, -Bm as the chain holds them).
struct ShuntLine {
    // The layout is the same as JunctionLine's. The members are slots of modelTemps, not values,
    // so a line can be read again after a run that has rewritten its slots.
    int gs, gm, bs, bm, minusBs, minusBm;
};
const ShuntLine kDG = {5822, 5824, 5879, 5881, 5843, 5820};  // DWEKAS3_GURTES3_1, links 20, 21
// Like the line above, this one has slots that links 20 and 21 write during the run. Presetting
// them would be lost; their values come from w when the line's switch is on.
const ShuntLine kFD = {6010, 6005, 6025, 6021, 6007, 6012};  // FIMRAS3_DWEKAS3_1, link 21
// From here on the slots lie below 5624, where link 20 starts. The tests' runs read them but do
// not refill them, so the negated susceptances have to be made consistent by hand.
const ShuntLine kVR = {981, 975, 987, 989, 983, 979};        // VELTUS3_R_VEMS3_1
const ShuntLine kRD = {2665, 2669, 2714, 2711, 2671, 2667};  // R_VEMS3_DWEKAS3_1
const ShuntLine kVD = {1222, 1214, 1230, 1236, 1220, 1216};  // VELTUS3_DWEKAS3_1
const ShuntLine kVM = {1433, 1428, 1431, 1392, 1477, 1474};  // VELTUS3_M_OKUS3_1
const ShuntLine kHM = {1283, 1249, 1311, 1296, 1285, 1281};  // HESPOS3_M_OKUS3_1
const ShuntLine kVV = {1100, 1097, 1086, 1078, 1123, 1120};  // VELTUS3_VIRP_S3_1
const ShuntLine kVN = {1090, 1094, 1081, 1074, 1113, 1117};  // VIRP_S3_NOLAKS3_1

struct LineEntry {
    // The row fixes phase and part of the equation and is used to compute the expected value. The
    // column number just labels the entry in a failure message.
    int row, column;
    int phase;                     // of the voltage component (0 to 2)
    bool real;                     // V[k, 1].re or .im
    // Nonzero in those entries whose lambda has the literal 1.0 term, with the same sign. The two
    // must be kept in step.
    double direct;                 // the row's own component of V_A (+1) or V_B (-1)
    std::vector<ShuntLine> lines;  // whose shunt currents the column reaches
    // A plain function pointer, so the lambdas below must not capture anything; they get
    // modelTemps and w as arguments once the run is over.
    double (*entry)(const double* T, const double* w);  // as the assembly forms it
};

// Rows 97 to 101 of line FIMRAS3_DWEKAS3_1 with the load derivatives taken
// out (no load power at GURTES3 and DWEKAS3, zero magnitude and current
// derivatives at the buses behind them): each voltage entry is then the
// row's part of -Z times the shunt currents that the column drives, plus
// its direct term; on FIMRAS3's columns the shunt current Y V_A enters I_p
// and leaves I_s again.
TEST(JacobianChunks19to36, Rows97To101GatherMinusZTimesTheShuntCurrentsOfTheSubtree) {
    // The line list shows which bus a column belongs to, because its lines share that bus: kFD,
    // kVD, kRD and kDG meet at DWEKAS3, kVR, kVD, kVM and kVV at VELTUS3, kVR and kRD at R_VEMS3,
    // kVM and kHM at M_OKUS3. An empty list marks a column of FIMRAS3, where the shunt parts
    // cancel.
    const LineEntry entries[] = {
        {97,
         101,
         2,
         false,
         0,
         {kDG},
         [](const double* T, const double*) {
             // Worked case: the row is phase 1 imaginary and the column phase 3 imaginary. The
             // drop is (Zs Ym + Zm Ym + Zm Ys) j with the admittances of kDG, and the imaginary
             // part of j times a number is its real part, so the entry must be minus the real part
             // of the bracket.
             return T[6402] + T[6403] + 3.0 * T[6404] - T[6405] - T[6406] - T[5878];
         }},
        {97,
         108,
         2,
         false,
         0,
         {kVR, kRD},
         [](const double* T, const double* w) {
             // T[2707] is one of the load terms that the test sets to zero, so the product with
             // w[668] vanishes. It is still written out so that the expression remains the one
             // used by the assembly.
             return T[6414] + T[6418] + 6.0000000000000036 * T[6419] + 3.0 * w[668] * T[2707] -
                    T[6420] - T[5935];
         }},
        {97,
         208,
         0,
         false,
         1,
         {},
         [](const double* T, const double*) {
             // The bracket has to cancel to zero: the shunt current of FIMRAS3 enters one sum and
             // leaves the other. What remains is the row's own voltage component with weight 1.
             return 1.0 - (T[6028] + T[6478] + T[6023] + T[6479] + T[6479]);
         }},
        {97,
         210,
         0,
         true,
         0,
         {},
         [](const double* T, const double*) {
             return -(T[6483] + T[6485] + T[6484] + T[6486] + T[6006] + T[6006]);
         }},
        {97,
         211,
         2,
         true,
         0,
         {},
         [](const double* T, const double*) {
             return -(T[6487] + T[6489] + T[6484] + T[6490] + T[6006] + T[6017]);
         }},
        {97,
         216,
         0,
         false,
         -1,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             // Here the direct term is -1, as DWEKAS3 is the far end of the line, and the shunt
             // currents of the four lines at that bus come on top.
             return T[6505] - T[6027] - T[6023] - T[6479] - T[6479] - 1.0;
         }},
        {97,
         225,
         1,
         true,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[6530] - T[6427] - T[6488] - T[6490] - T[6017] - T[6006];
         }},
        {97,
         300,
         0,
         false,
         0,
         {kHM},
         [](const double* T, const double* w) {
             // T[1371] is a zeroed load term, so the product with w[669] contributes nothing and
             // the columns of HESPOS3 reduce to the shunt current of kHM.
             return T[6547] - T[6535] - T[6179] - T[6535] - 3.0 * w[669] * T[1371] - T[6548];
         }},
        {97,
         316,
         2,
         false,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[6571] - T[6206] - T[6536] - T[6572] - T[6537] - T[6573];
         }},
        {97,
         343,
         2,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             // Four lines share VELTUS3, so the expected value sums four drops. An error in a
             // single line's admittance would show here as well as in the entries that list fewer
             // lines.
             return T[6623] - T[6507] - T[6041] - T[6037] - T[6509] - T[6510];
         }},
        {97,
         350,
         1,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[6653] - T[6093] - T[6493] - T[6494] - T[6092] - T[6089];
         }},
        {98,
         111,
         0,
         true,
         0,
         {kDG},
         [](const double* T, const double*) {
             return T[6731] + T[6732] - T[6734] - T[5890] - T[5878] + T[5880];
         }},
        {98,
         117,
         1,
         false,
         0,
         {kVR, kRD},
         [](const double* T, const double*) {
             return T[6755] + T[6756] + 6.0000000000000036 * T[6757] - T[6758] - T[5967] + T[5857];
         }},
        {98,
         209,
         1,
         false,
         0,
         {},
         [](const double* T, const double*) {
             return T[6773] + T[6011] + T[6006] - T[6008] - T[6013] - T[6014];
         }},
        {98,
         219,
         2,
         false,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[6806] + T[5825] + T[6018] + T[6006] - T[6015] - T[6019];
         }},
        {98,
         224,
         1,
         true,
         1,
         {},
         [](const double* T, const double*) {
             // Row 98 is phase 2 real and so is this column, hence the direct 1.0. The slots that
             // follow must again cancel among themselves.
             return 1.0 + T[6808] + T[6022] - T[6023] - T[6027] - T[6028];
         }},
        {98,
         225,
         1,
         true,
         -1,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[6814] + T[6026] + T[6022] - T[6023] - T[6027] - 1.0;
         }},
        {98,
         302,
         0,
         true,
         0,
         {kHM},
         [](const double* T, const double*) {
             return T[6831] - T[6182] + T[6175] - T[6179] - T[6832] - T[6181];
         }},
        {98,
         314,
         1,
         true,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[6842] + T[6197] - T[6179] - T[6203] - T[6179] - T[6203];
         }},
        {98,
         330,
         2,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[6871] + T[6041] - T[6039] - T[6035] + T[6042] + T[6037];
         }},
        {98,
         337,
         0,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[6878] + T[6037] - T[6038] - T[6035] + T[6042] + T[6041];
         }},
        {98,
         344,
         1,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[6907] + T[6095] - T[6093] - T[6114] + T[6117] + T[6095];
         }},
        {98,
         349,
         0,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[6924] + T[6095] - T[6093] - T[6089] + T[6096] + T[6091];
         }},
        {99,
         101,
         2,
         false,
         0,
         {kDG},
         [](const double* T, const double*) {
             // Same column as in row 97, now seen by phase 2: the self impedance meets the mutual
             // admittance of phase 2, while phase 3, whose voltage changes, contributes Zm Ys. By
             // symmetry the expected value equals the one of row 97.
             return T[6993] + T[6994] + T[6996] - T[6405] - T[6397] - T[5890];
         }},
        {99,
         108,
         2,
         false,
         0,
         {kVR, kRD},
         [](const double* T, const double*) {
             return T[6999] + T[7004] + 6.0000000000000036 * T[7005] + T[7006] - T[6411] - T[5939];
         }},
        {99,
         116,
         0,
         true,
         0,
         {kVR, kRD},
         [](const double* T, const double*) {
             return T[7033] + T[7034] + 6.0000000000000036 * T[7035] + T[7036] - T[5866] - T[6442];
         }},
        {99,
         209,
         1,
         false,
         1,
         {},
         [](const double* T, const double*) {
             return 1.0 - (T[6028] + T[7057] + T[6027] + T[6477] + T[6479]);
         }},
        {99,
         215,
         1,
         false,
         -1,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[7068] - T[6023] - T[6027] - T[6477] - T[6479] - 1.0;
         }},
        {99,
         218,
         0,
         true,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[7086] - T[6422] - T[6490] - T[6488] - T[6018] - T[6006];
         }},
        {99,
         225,
         1,
         true,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[7098] - T[6423] - T[6486] - T[6484] - T[6011] - T[6006];
         }},
        {99,
         296,
         2,
         true,
         0,
         {kHM},
         [](const double* T, const double*) {
             return T[7106] - T[6164] - T[6542] - T[6171] - T[7107] - T[6163];
         }},
        {99,
         311,
         2,
         true,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[7123] - T[6558] - T[6171] - T[6224] - T[6163] - T[6212];
         }},
        {99,
         341,
         2,
         true,
         0,
         {kVN},
         [](const double* T, const double*) {
             // Columns with kVN alone see a single line at the junction, in contrast to the
             // junction tests, where the admittances of three lines are summed.
             return T[6932] - T[6315] - T[5711] - T[5732] - T[6352] - T[5728];
         }},
        {99,
         351,
         1,
         false,
         0,
         {kVN},
         [](const double* T, const double*) {
             return T[6944] - T[5705] - T[6333] - T[6331] - T[5705] - T[6333];
         }},
        {99,
         314,
         1,
         true,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[7126] - T[6551] - T[6163] - T[6212] - T[6163] - T[6212];
         }},
        {99,
         320,
         1,
         false,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[7136] - T[6203] - T[6535] - T[6566] - T[6535] - T[6566];
         }},
        {99,
         330,
         2,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[7155] - T[6092] - T[6494] - T[6491] - T[6089] - T[6093];
         }},
        {99,
         344,
         1,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[7191] - T[6509] - T[6037] - T[6075] - T[6516] - T[6509];
         }},
        {99,
         350,
         1,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[7215] - T[6093] - T[6493] - T[6500] - T[6114] - T[6093];
         }},
        {100,
         101,
         2,
         false,
         0,
         {kDG},
         [](const double* T, const double*) {
             return T[7265] + T[7268] - T[6717] - T[5980] - T[5845] + T[5825];
         }},
        {100,
         108,
         2,
         false,
         0,
         {kVR, kRD},
         [](const double* T, const double*) {
             // The large factor belongs to the eliminated bus currents, as in busCurrentEntry. The
             // slot it multiplies takes part in the sum even with the load terms at zero, so it
             // may not be dropped from the expression.
             return T[7270] + T[7273] + 6.0000000000000036 * T[7274] - T[6726] - T[5865] + T[5857];
         }},
        {100,
         116,
         0,
         true,
         0,
         {kVR, kRD},
         [](const double* T, const double*) {
             return T[7291] + T[7292] + 6.0000000000000036 * T[7293] - T[6753] - T[5939] + T[5938];
         }},
        {100,
         208,
         0,
         false,
         0,
         {},
         [](const double* T, const double*) {
             return T[7307] + T[6006] + T[6017] - T[6013] - T[6015] - T[7308];
         }},
        {100,
         211,
         2,
         true,
         1,
         {},
         [](const double* T, const double*) {
             return 1.0 + T[7312] + T[6022] - T[6027] - T[6023] - T[7313];
         }},
        {100,
         215,
         1,
         false,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[7318] + T[5825] + T[6017] + T[6006] - T[6019] - T[6015];
         }},
        {100,
         217,
         2,
         true,
         -1,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             // Row 100 is phase 3 real and the column is the same component at DWEKAS3, so -1.0
             // joins the shunt part of the four lines.
             return T[7327] + T[6022] + T[6022] - T[6027] - T[6023] - 1.0;
         }},
        {100,
         225,
         1,
         true,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[7341] + T[5882] + T[6029] + T[6022] - T[6033] - T[6030];
         }},
        {100,
         294,
         2,
         false,
         0,
         {kHM},
         [](const double* T, const double*) {
             return T[7343] - T[6170] + T[6188] - T[6191] - T[6820] - T[6170];
         }},
        {100,
         299,
         1,
         false,
         0,
         {kHM},
         [](const double* T, const double*) {
             return T[7348] - T[6172] + T[6164] - T[6173] - T[6828] - T[6170];
         }},
        {100,
         311,
         2,
         true,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[7353] + T[6233] - T[6195] - T[6235] - T[6179] - T[6203];
         }},
        {100,
         316,
         2,
         false,
         0,
         {kVM, kHM},
         [](const double* T, const double*) {
             return T[7359] + T[6216] - T[6191] - T[6219] - T[6170] - T[6217];
         }},
        {100,
         328,
         1,
         true,
         0,
         {kVN},
         [](const double* T, const double*) {
             return T[7364] - T[5705] - T[5756] + T[5750] - T[5753];
         }},
        {100,
         337,
         0,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[7381] - T[6217] + T[6222] + T[6224] - T[6225] - T[6226];
         }},
        {100,
         344,
         1,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T, const double*) {
             return T[7405] + T[6197] + T[6202] - T[6203] - T[6206] - T[6207];
         }},
        {101,
         101,
         2,
         false,
         0,
         {kDG},
         [](const double* T, const double*) {
             return T[7479] - T[5890] - T[6406] - T[6469] + T[7480] + T[6996];
         }},
        {101,
         108,
         2,
         false,
         0,
         {kVR, kRD},
         [](const double* T, const double*) {
             return T[7482] - T[6464] - T[6465] + T[7485] + 6.0000000000000036 * T[7486] + T[7006];
         }},
        {101,
         216,
         0,
         false,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             // Row 101 is phase 3 imaginary and the column phase 1 imaginary, so the row's own
             // voltage is not involved and direct is 0.
             return T[7530] - T[6420] - T[6479] - T[6480] - T[6491] - T[6493];
         }},
        {101,
         219,
         2,
         false,
         0,
         {kFD, kVD, kRD, kDG},
         [](const double* T, const double*) {
             return T[7543] - T[6469] - T[6477] - T[6479] - T[6493] - T[6500];
         }},
        {101,
         296,
         2,
         true,
         0,
         {kHM},
         [](const double* T, const double*) {
             return T[7552] - T[6163] - T[6163] - T[6188] - T[6549] - T[7107];
         }},
        {101,
         311,
         2,
         true,
         0,
         {kVM, kHM},
         [](const double* T,
            const double*) { return T[7559] - T[6216] - T[6538] - T[6549] - T[6551] - T[6580]; }},
        {101,
         337,
         0,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T,
            const double*) { return T[7586] - T[6491] - T[6493] - T[6494] - T[6572] - T[6573]; }},
        {101,
         343,
         2,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T,
            const double*) { return T[7605] - T[6509] - T[6509] - T[6516] - T[6551] - T[6580]; }},
        {101,
         349,
         0,
         true,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T,
            const double*) { return T[7625] - T[6507] - T[6509] - T[6510] - T[6556] - T[6558]; }},
        {101,
         350,
         1,
         false,
         0,
         {kVR, kVD, kVM, kVV},
         [](const double* T,
            const double*) { return T[7630] - T[6493] - T[6494] - T[6566] - T[6572] - T[6573]; }},
    };
    // magnitude, N and M derivatives of the load columns of R_VEMS3, M_OKUS3,
    // VELTUS3 and HESPOS3
    const int loadTerms[] = {
        2686, 2701, 2707, 2720, 2731, 2737, 2743, 2752, 2756, 2759, 2766, 2770, 2776, 2785, 2789,
        2792, 2798, 2802, 1405, 1419, 1425, 1439, 1449, 1455, 1460, 1467, 1471, 1479, 1487, 1491,
        1499, 1507, 1511, 1514, 1521, 1525, 1582, 1597, 1603, 1608, 1615, 1619, 1687, 1696, 1700,
        1707, 1718, 1724, 1765, 1772, 1776, 1783, 1792, 1796, 1265, 1293, 1279, 1300, 1318, 1308,
        1322, 1340, 1332, 1342, 1356, 1350, 1359, 1371, 1366, 1375, 1387, 1382};
    // Two different fills make it unlikely that wrong terms agree with the expected value by
    // chance. A new Chain and a full refill per seed keep the second pass free of the first one's
    // results.
    for (unsigned seed : {31u, 37u}) {
        Chain c;
        c.fillSlots(seed);
        double* w = c.m.w;
        // Zeroed before the two setLoad calls, so the load values are prepared from zero base
        // powers. In the other order they could still carry the powers from fillSlots.
        for (int s : {2407, 2408, 2596, 2597}) w[s] = 0.0;  // Pe, Qe of GURTED and DWEKAD
        c.setLoad(gUrted, xG, 1.6, 0.8, 1.01, 0.99);
        c.setLoad(dWekad, xD, 1.2, 1.9, 0.98, 1.01);
        // Four buses with six voltage columns and three derivatives give the 72 slots of the list.
        // They lie below the slots of link 20, so the zeros survive the run.
        for (int k : loadTerms) modelTemps[k] = 0.0;
        // kDG and kFD are left out because the run itself writes their slots, negated copies
        // included.
        for (const ShuntLine& l : {kVR, kRD, kVD, kVM, kHM, kVV, kVN}) {
            modelTemps[l.minusBs] = -modelTemps[l.bs];
            modelTemps[l.minusBm] = -modelTemps[l.bm];
        }
        const double sentinel = -4321.125;
        // 7630 is the highest slot that one of the lambdas reads, so once it has changed the run
        // has got past the inputs of the whole table.
        modelTemps[7630] = sentinel;
        c.run(20);
        ASSERT_NE(modelTemps[7630], sentinel);  // links 20 to 28 ran through
        // links 20 and 21 took DWEKAS3_GURTES3_1's and FIMRAS3_DWEKAS3_1's from their slots
        EXPECT_EQ(modelTemps[kDG.minusBm], -w[827]);
        // The shunt values of this line start at w[672], after the four impedance values from
        // w[668] on. The equality holds because fillSlots leaves the line's switch nonzero.
        EXPECT_EQ(modelTemps[kFD.gs], w[672]);
        for (const LineEntry& e : entries) {
            // Rows 96 to 101 alternate between real and imaginary parts of phases 1 to 3. Row 99,
            // for example, gives 3 / 2 = 1 and an odd remainder, that is phase 2 imaginary.
            int phase = (e.row - 96) / 2;
            bool imaginaryRow = (e.row - 96) % 2 == 1;
            Complex Z[3];
            for (int i = 0; i < 3; ++i)
                Z[i] = i == phase ? Complex(w[668], w[669]) : Complex(w[670], w[671]);
            double want = e.direct;
            for (const ShuntLine& l : e.lines) {
                Complex drop = 0.0;
                for (int i = 0; i < 3; ++i) {
                    // Column e.phase of the line's admittance matrix: the self value in the phase
                    // whose voltage changes, the mutual value in the other two.
                    Complex y = i == e.phase ? Complex(modelTemps[l.gs], modelTemps[l.bs])
                                             : Complex(modelTemps[l.gm], modelTemps[l.bm]);
                    drop += Z[i] * y * (e.real ? Complex(1, 0) : Complex(0, 1));
                }
                want -= imaginaryRow ? drop.imag() : drop.real();
            }
            double got = e.entry(modelTemps, w);
            EXPECT_NEAR(got, want, 1e-12) << "(" << e.row << ", " << e.column << ")";
        }
    }
}

TEST(JacobianChunks19to36, BusCurrentEntriesOfRows97To100AndTirkos3WithoutJunctionImpedance) {
    Chain c;
    c.fillSlots(41);
    double* w = c.m.w;
    // Without this impedance TIRKOS3's current no longer moves the junction voltage, so its
    // entries have to equal the plain bus-current entries. In the tirkos expressions the products
    // with w[440] and w[441] become zero.
    for (int s = 440; s <= 443; ++s) w[s] = 0.0;  // TIRKOS3_VIRP_S3_1 without impedance
    // The run starts at link 22, but this slot belongs to link 20, so it would otherwise keep its
    // made-up value and contradict w[671].
    modelTemps[5692] = -1.0 * w[671];             // -Xm, as link 20 leaves it
    const double sentinel = -4321.125;
    // The range is exactly links 23 to 28. Filling all of it, not just the last slot, also exposes
    // a gap inside a link.
    for (int k = 6374; k <= 7873; ++k) modelTemps[k] = sentinel;
    c.run(22);
    for (int k = 6374; k <= 7873; ++k)
        ASSERT_NE(modelTemps[k], sentinel) << k;  // links 23 to 28 wrote all
    const double Rs = w[668], Xs = w[669], Rm = w[670], Xm = w[671];
    const double* T = modelTemps;
    struct Row {
        double coefficient[6];
        int entry[5];      // I[1, 1].re, I[3, 1].re, I[3, 1].im (twice), I[2, 1].im
        double tirkos[4];  // TIRKOS3's I[3, 1].re, I[1, 1].re, I[2, 1].im, I[3, 1].im as the
                           // assembly forms them
    };
    // The tirkos values are computed while this array is built, so it has to stay after the run.
    // The rows are 97 to 100 in order: phase 1 imaginary, phase 2 real, phase 2 imaginary and
    // phase 3 real.
    const Row rows[] = {
        {{Xs, Rs, Xm, Rm, Xm, Rm},
         {6393, 6395, 6391, 6394, 6396},
         {T[6380] - T[6381] - T[6382] - T[6366] * w[441] - T[6371] * w[440] + Xm,
          T[6383] - T[6381] - T[6382] - T[6376] - T[6378] + Xs,
          T[6386] - T[6387] + T[6362] * w[441] - T[6367] + T[6372] + Rm,
          T[6388] - T[6351] + T[6363] - T[6366] * w[440] + T[6371] * w[441] + Rm}},
        {{Rm, -Xm, Rs, -Xs, Rm, -Xm},
         {6705, 6707, 6703, 6706, 6709},
         {T[6690] - T[6691] - T[6692] - T[6676] * w[441] - T[6681] * w[440] + Rm,
          T[6693] - T[6691] - T[6692] - T[6686] - T[6688] + Rm,
          T[6696] - T[6697] + T[6672] * w[441] - T[6677] + T[6682] - Xs,
          T[6698] - T[6668] + T[6673] - T[6676] * w[440] + T[6681] * w[441] - Xm}},
        {{Xm, Rm, Xs, Rs, Xm, Rm},
         {6985, 6987, 6983, 6986, 6988},
         {T[6972] - T[6973] - T[6974] - T[6958] * w[441] - T[6963] * w[440] + Xm,
          T[6975] - T[6973] - T[6974] - T[6968] - T[6970] + Xm,
          T[6978] - T[6979] + T[6954] * w[441] - T[6959] + T[6964] + Rs,
          T[6980] - T[6949] + T[6955] - T[6958] * w[440] + T[6963] * w[441] + Rm}},
        {{Rm, -Xm, Rm, -Xm, Rs, -Xs},
         {7261, 7263, 7260, 7262, 7264},
         {T[7249] - T[7250] - T[7251] - T[7235] * w[441] - T[7240] * w[440] + Rs,
          T[7252] - T[7250] - T[7251] - T[7245] - T[7247] + Rm,
          T[7255] - T[7256] + T[7231] * w[441] - T[7236] + T[7241] - Xm,
          T[7257] - T[7228] + T[7232] - T[7235] * w[440] + T[7240] * w[441] - Xs}},
    };
    // Index 5 appears twice since the chain holds the entry for I[3, 1].im in two slots, and both
    // must agree with the same expected value.
    const int unknowns[5] = {0, 4, 5, 5, 3};
    const int tirkosUnknowns[4] = {4, 0, 3, 5};
    for (const Row& r : rows) {
        for (int u = 0; u < 5; ++u) {
            double want = busCurrentEntry(r.coefficient, unknowns[u]);
            EXPECT_NEAR(T[r.entry[u]], want, 1e-12 * (1 + fabs(want))) << r.entry[u];
        }
        for (int u = 0; u < 4; ++u) {
            double want = busCurrentEntry(r.coefficient, tirkosUnknowns[u]);
            EXPECT_NEAR(r.tirkos[u], want, 1e-12 * (1 + fabs(want))) << u;
        }
    }
    // R_VEMS3's I[3, 1].re, formed by the assembly, is the others' I[3, 1].re
    EXPECT_NEAR(Xm - T[6392] + T[6174], T[6395], 1e-15);
    // The two parts being combined stand in separate slots, so this checks that the assembled
    // entry of one bus equals the finished entry that the chain stores for the others.
    EXPECT_NEAR(Rm - 1.000000000000001 * T[6700] - T[6704], T[6707], 1e-15);
    EXPECT_NEAR(Xm - T[6984] + T[6821], T[6987], 1e-15);
    EXPECT_NEAR(Rs - 1.000000000000001 * T[7258] - T[6704], T[7263], 1e-15);
}

// The junction sums of rows 98 to 100 and TIRKOS3's two weights, as the test
// of rows 96 and 97 above.
TEST(JacobianChunks19to36, JunctionSumsOfRows98To100AreMinusZTimesTheJunctionAdmittances) {
    Chain c;
    c.fillSlots(43);
    Complex Y[3][3];
    for (const JunctionLine& l : junctionLines) {
        double gs = modelTemps[l.gs], gm = modelTemps[l.gm], bs = modelTemps[l.bs],
               bm = modelTemps[l.bm];
        modelTemps[l.minusBs] = -bs;
        modelTemps[l.minusBm] = -bm;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) Y[i][k] += i == k ? Complex(gs, bs) : Complex(gm, bm);
    }
    c.run(20);
    const double* w = c.m.w;
    const int phase[6] = {0, 0, 1, 1, 2, 2};
    const bool imaginary[6] = {false, true, true, false, true, false};
    struct Row {
        // Zero-based phase of the row: 1 for rows 98 and 99, 2 for row 100. It decides which place
        // of the impedance row holds the self value.
        int linePhase;
        bool imaginaryPart;
        int sums[6];
        int b, a;
        // A current of the row's own phase brings in Rs or Xs, another phase Rm or Xm. For row 98
        // (phase 2 real) that makes -Xm for I[1].im and Rs for I[2].re.
        double c1im, c2re;  // the row's coefficients of I[1].im and I[2].re
    };
    const Row rows[] = {
        {1, false, {6658, 6663, 6667, 6672, 6676, 6681}, 6683, 6689, -w[671], w[668]},
        {1, true, {6937, 6943, 6948, 6954, 6958, 6963}, 6965, 6971, w[670], w[669]},
        {2, false, {7219, 7223, 7227, 7231, 7235, 7240}, 7242, 7248, -w[671], w[670]},
    };
    Complex Zs2(w[440], w[441]), Zm2(w[442], w[443]);
    for (const Row& r : rows) {
        Complex Z[3];  // the row's line of the impedance matrix
        for (int m = 0; m < 3; ++m)
            Z[m] = m == r.linePhase ? Complex(w[668], w[669]) : Complex(w[670], w[671]);
        double s[6];
        for (int q = 0; q < 6; ++q) {
            Complex drop = 0.0;
            for (int m = 0; m < 3; ++m)
                drop += Z[m] * Y[m][phase[q]] * (imaginary[q] ? Complex(0, 1) : 1.0);
            // The expected sums are kept as well as checked, because the two weights below are
            // built from them. Using the expected values there keeps an error in the chain's sums
            // from cancelling out.
            s[q] = r.imaginaryPart ? -drop.imag() : -drop.real();
            EXPECT_NEAR(modelTemps[r.sums[q]], s[q], 1e-12) << r.sums[q];
        }
        auto through = [&](int phaseOfCurrent, Complex unit) {
            double sum = 0.0;
            for (int q = 0; q < 6; ++q) {
                Complex dv = -(phase[q] == phaseOfCurrent ? Zs2 : Zm2) * unit;
                sum += s[q] * (imaginary[q] ? dv.imag() : dv.real());
            }
            return sum;
        };
        double b = r.c1im + through(0, Complex(0, 1));
        // b must be known first: I[1].im is solved and depends on I[2].re, so part of b's weight
        // passes on to a.
        double a = r.c2re + through(1, 1.0) - 0.8660254037844386 * b;
        EXPECT_NEAR(modelTemps[r.b], b, 1e-12);
        EXPECT_NEAR(modelTemps[r.a], a, 1e-12);
    }
}

TEST(JacobianChunks19to36, FimrasShuntTermsOfLinks23And26FollowTheSwitch) {
    // Both zeros have to count as off. A test on the bits or on the sign of the switch would treat
    // -0.0 differently.
    for (double off : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(45);
        c.m.w[644] = off;
        // NaN shows whether the chain really skips the shunt values: multiplying them by a zero
        // switch would give NaN, not 0.
        for (int s = 672; s <= 675; ++s) c.m.w[s] = nan("");
        c.run(23);
        // The bit comparison asks for +0.0, which an ordinary comparison could not tell from -0.0.
        for (int k : {6483, 6487, 6525, 7308, 7311, 7313})
            EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        // the series products of the row keep their values
        EXPECT_TRUE(sameBits(modelTemps[6389], c.m.w[671] - modelTemps[6196]));
    }
    // The switch means "not equal to zero", so NaN and negative numbers count as on. A test such
    // as greater than zero would fail for both.
    for (double on : {nan(""), -1.0}) {
        Chain c;
        c.fillSlots(47);
        c.m.w[644] = on;
        c.run(23);
        const double* w = c.m.w;
        // This is Im(Zs Ym + Zm Ys + Zm Ym) written out. Floating-point addition is not
        // associative, so the sum is built in the chain's order; another grouping could change the
        // last bit and fail the bit comparison.
        double d = w[668] * w[675] + w[669] * w[674];
        d = d + w[670] * w[673];
        d = d + w[671] * w[672];
        d = d + w[670] * w[675];
        d = d + w[671] * w[674];
        EXPECT_TRUE(sameBits(modelTemps[6525], -d));
        Complex Zs(w[668], w[669]), Zm(w[670], w[671]), Ys(w[672], w[673]), Ym(w[674], w[675]);
        // -(Z Y)[1][1] and -(Z Y)[1][3] in the imaginary part of row 97
        EXPECT_NEAR(modelTemps[6483], -(Zs * Ys + 2.0 * Zm * Ym).imag(), 1e-12);
        EXPECT_NEAR(modelTemps[6487], -(Zs * Ym + Zm * Ym + Zm * Ys).imag(), 1e-12);
        // (Z Y)[3][1] and (Z Y)[3][3] in row 100
        EXPECT_NEAR(modelTemps[7308], (Zm * Ys + Zm * Ym + Zs * Ym).imag(), 1e-12);
        EXPECT_NEAR(modelTemps[7311], -(Zm * Ys + Zm * Ym + Zs * Ym).real(), 1e-12);
        EXPECT_NEAR(modelTemps[7313], -(Zs * Ys + 2.0 * Zm * Ym).real(), 1e-12);
    }
}

TEST(JacobianChunks19to36, SwitchedSumsAreTheLinesZTimesY) {
    Chain c;
    c.fillSlots(7);
    c.run(30);
    const double* w = c.m.w;
    struct Line {
        // Just the first w slot of the line is stored; the other seven are reached by offset, so
        // 782 covers 782 to 789 and 896 covers 896 to 903.
        int rs;  // Rs, Xs, Rm, Xm, Gs, Bs, Gm, Bm follow
        int imOff, minusReDiag, minusImOff, minusReOff;
    };
    // ZAVUNS3_T_GILS3_2 and KUVRAS3_KFN__S3_2.
    const Line lines[] = {{782, 8325, 8332, 8441, 8327}, {896, 9768, 9766, 9441, 9770}};
    for (const Line& l : lines) {
        Complex Zs(w[l.rs], w[l.rs + 1]), Zm(w[l.rs + 2], w[l.rs + 3]);
        Complex Ys(w[l.rs + 4], w[l.rs + 5]), Ym(w[l.rs + 6], w[l.rs + 7]);
        // Every diagonal element of Z Y is Zs Ys + 2 Zm Ym and every other one Zs Ym + Zm Ys + Zm
        // Ym, because both matrices have one self and one mutual value. Four slots per line are
        // therefore enough.
        Complex diagonal = Zs * Ys + 2.0 * Zm * Ym, offDiagonal = Zs * Ym + Zm * Ys + Zm * Ym;
        EXPECT_NEAR(modelTemps[l.imOff], offDiagonal.imag(), 1e-12) << l.imOff;
        EXPECT_NEAR(modelTemps[l.minusReDiag], -diagonal.real(), 1e-12) << l.minusReDiag;
        EXPECT_NEAR(modelTemps[l.minusImOff], -offDiagonal.imag(), 1e-12) << l.minusImOff;
        EXPECT_NEAR(modelTemps[l.minusReOff], -offDiagonal.real(), 1e-12) << l.minusReOff;
    }
}

TEST(JacobianChunks19to36, SwitchedOffLinesGivePositiveZeroWhateverTheirSlots) {
    const int kuvrasSums[] = {9441, 9449, 9451, 9766, 9768, 9770, 9837};
    const int kfnMirtok[] = {9129, 9158, 9160, 9162, 9186, 9188,         // switched values
                             9130, 9159, 9165, 9174, 9187, 9189, 9498};  // their products
    const int zavun[] = {8216, 8218, 8221, 8224, 8246, 8251, 8325, 8336, 8223, 8255};
    for (double off : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(9);
        // In each line block the switch lies 24 slots before Rs: 758 goes with 782, 872 with 896
        // and 1372 with 1396.
        for (int flag : {758, 872, 1372}) c.m.w[flag] = off;
        for (int s = 900; s <= 903; ++s) c.m.w[s] = nan("");
        // Infinity works like NaN here, since zero times infinity is NaN. The three loops put such
        // values into the four shunt slots of the three lines, leaving the impedances alone.
        for (int s = 786; s <= 789; ++s) c.m.w[s] = INFINITY;
        for (int s = 1400; s <= 1403; ++s) c.m.w[s] = nan("");
        c.run(29);
        for (int k : kuvrasSums) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        for (int k : zavun) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        // A plain comparison, which accepts zeros of either sign. The sums above are held to +0.0
        // by their bits.
        for (int k : kfnMirtok) EXPECT_EQ(modelTemps[k], 0.0) << k;
        // The impedance-only terms keep their values.
        EXPECT_TRUE(sameBits(modelTemps[8099], 0.8660254037844386 * c.m.w[783] + c.m.w[784]));
    }
}

TEST(JacobianChunks19to36, NaNOrNegativeSwitchKeepsTheShuntValues) {
    // As for FIMRAS3_DWEKAS3_1, whatever differs from zero switches the line on, NaN included. The
    // copied slots must then hold the w value, or its negation, bit for bit.
    for (double on : {nan(""), -1.0}) {
        Chain c;
        c.fillSlots(11);
        for (int flag : {758, 872, 1372}) c.m.w[flag] = on;
        c.run(30);
        const double* w = c.m.w;
        EXPECT_TRUE(sameBits(modelTemps[8216], w[788]));
        EXPECT_TRUE(sameBits(modelTemps[8246], -w[789]));
        EXPECT_TRUE(sameBits(modelTemps[9129], -w[1403]));
        EXPECT_TRUE(sameBits(modelTemps[9162], w[1400]));
        // This is -Re(Zs Ys + 2 Zm Ym). The doubled mutual part comes first and the order of the
        // later steps matters for the last bit; the same slot is compared with a tolerance in the
        // test of the sums.
        double d = (w[899] * w[903] - w[898] * w[902]) * 2.0;
        d = d + w[897] * w[901];
        d = d - w[896] * w[900];
        EXPECT_TRUE(sameBits(modelTemps[9766], d));
    }
}

// Returns the first captured text that starts with the 14 characters of the report's prefix,
// newline included. If nothing was reported the result is empty, and the comparisons with an
// expected text fail.
std::string modelErrorText() {
    for (const std::string& t : capturedTexts())
        if (t.compare(0, 14, "\nModel error -") == 0) return t;
    return "";
}

// The long operand texts: the bus's positive-sequence parts written out.
std::string xText(const std::string& bus) {
    // The text spells X = Re(V1 + a V2 + a^2 V3) with a = -0.5 + 0.866 j, three times the
    // positive-sequence real part. Term order, digits and the bracket around the negative constant
    // must match the report character by character.
    std::string v = "network_QBX." + bus + ".V";
    return v + "[1, 1].re+(-0.4999999999999998)*" + v + "[2, 1].re-0.8660254037844387*" + v +
           "[2, 1].im+0.8660254037844384*" + v + "[3, 1].im-0.5000000000000003*" + v + "[3, 1].re";
}
std::string yText(const std::string& bus) {
    // The imaginary part of the same sum. Here the signs of the phase 2 terms and the order of the
    // phase 3 terms differ from xText, so neither text can be made from the other by swapping re
    // and im.
    std::string v = "network_QBX." + bus + ".V";
    return v + "[1, 1].im+0.8660254037844387*" + v + "[2, 1].re-0.4999999999999998*" + v +
           "[2, 1].im-0.8660254037844384*" + v + "[3, 1].re-0.5000000000000003*" + v + "[3, 1].im";
}
// Operand texts of up to 400 characters stay whole; longer ones keep 397 and get three dots, which
// makes 400 again.
std::string cut(const std::string& t) { return t.size() <= 400 ? t : t.substr(0, 397) + "..."; }

TEST(JacobianChunks19to36, UnderflowingDSquaredOfTGildReportsTheDivisionAndStops) {
    Chain c;
    c.fillSlots(13);
    // With the quiet flag set there might be no text to capture, so it is cleared before the run.
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    double tiny[6];
    for (int i = 0; i < 6; ++i) tiny[i] = xT[i] * 1e-90;  // D about 1e-180, D*D underflows
    c.setLoad(tGild, tiny, 1.7, 2.3, 1.01, 0.98);
    const double sentinel = -98765.25;
    // The whole range of links 30 to 36 is marked, so the checks at the end can tell exactly where
    // the run stopped.
    for (int k = 8124; k <= 9873; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run(30);
    EXPECT_TRUE(c.failed);
    std::string x = xText("T_GILS3"), y = yText("T_GILS3");
    std::string dText =
        cut("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))");
    // A size of 400 confirms that the text was long enough to be cut, so the comparison covers the
    // shortened form.
    EXPECT_EQ(dText.size(), 400u);
    const std::string head =
        "(0.1111111111111111*((network_QBX.T_GILS3.V[1, 1].re+(-0.4999999999999998)*";
    EXPECT_EQ(dText.compare(0, head.size(), head), 0);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - division by zero: (1.0) / (" + dText + ") = (1) / (0)\n");
    // Slot 8207 ends as zero and 8206 was written normally, while everything after them is
    // untouched: the failed division ends the run before its result or a later slot is stored.
    EXPECT_TRUE(sameBits(modelTemps[8207], 0.0));
    EXPECT_NE(modelTemps[8206], sentinel);
    for (int k = 8208; k <= 9873; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks19to36, UnderflowingDSquaredOfDolvekdReportsTheQuotientAndStops) {
    Chain c;
    c.fillSlots(53);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    double tiny[6];
    for (int i = 0; i < 6; ++i) tiny[i] = xO[i] * 1e-90;  // D about 1e-180, D*D underflows
    c.setLoad(dOlvekd, tiny, 1.3, 2.2, 1.02, 0.97);
    const double sentinel = -98765.25;
    for (int k = 7624; k <= 9873; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run(28);
    EXPECT_TRUE(c.failed);
    std::string x = xText("DOLVEKS3"), y = yText("DOLVEKS3");
    std::string b = "(0.3333333333333333*(" + x + "))^2+(0.3333333333333333*(" + y + "))^2";
    // Just the beginning of the numerator is spelled out, with brackets left open. That is enough
    // because the report cuts the operand too, and the size check below fails if this beginning
    // should become shorter than 400 characters.
    std::string nText = cut("0.012345679012345678*((dOLVEKS3.DOLVEKD.pQ_Load_base.Po_eff*((" + b);
    std::string dText =
        cut("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))");
    EXPECT_EQ(nText.size(), 400u);
    char values[128];
    // The numerator's value depends on slot 7673, which link 28 computes, so the text can be
    // formed only after the run. The underflowed denominator prints as 0.
    snprintf(values, sizeof values, " = (%g) / (%g)\n",
             (0.012345679012345678 * modelTemps[488]) * modelTemps[7673], 0.0);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - division by zero: (" + nText + ") / (" + dText + ")" + values);
    EXPECT_TRUE(sameBits(modelTemps[7674], 0.0));
    EXPECT_NE(modelTemps[7673], sentinel);
    for (int k = 7675; k <= 9873; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks19to36, UnderflowingVoSquaredOfMirtokdReportsTheDivision) {
    Chain c;
    c.fillSlots(15);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    // The square would be 1e-400, below the smallest double, and becomes 0. The guard therefore
    // has to look at the squared value; a check of the slot itself would let the division through.
    c.m.w[2160] = 1e-200;  // the slot is not 0, its square is
    const double sentinel = -98765.25;
    for (int k = 9124; k <= 9873; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run(34);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - division by zero: (1.0) / (mIRTOKS3.MIRTOKD.pQ_Load_base.Vo^2) = "
              "(1) / (0)\n");
    EXPECT_TRUE(sameBits(modelTemps[9296], 0.0));
    EXPECT_NE(modelTemps[9295], sentinel);
    // 9297 is the slot where the first test finds the reciprocal. Here it must keep the sentinel,
    // as must the rest of links 34 to 36.
    for (int k = 9297; k <= 9873; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks19to36, NegativeRatioWithFractionalExponentReportsThePower) {
    Chain c;
    c.fillSlots(17);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    // A ratio of -1 cannot arise from setLoad, so it is written over the prepared value after
    // fillSlots.
    modelTemps[507] = -1.0;  // r of KFN__D
    // fillSlots left 1.4 here. With 1.5 the exponent is exactly 0.5, and a negative base with a
    // fractional exponent has no real power.
    c.m.w[2059] = 1.5;       // beta - 1.0 = 0.5
    startCapture();
    c.run(34);
    EXPECT_TRUE(c.failed);
    std::string x = xText("KFN__S3"), y = yText("KFN__S3");
    std::string rText =
        cut("((0.3333333333333333*(" + x + "))^2+(0.3333333333333333*(" + y + "))^2");
    // As with the quotient above, rText is an unfinished beginning with an open outer bracket; the
    // size shows that the cut took place and hides the missing end.
    EXPECT_EQ(rText.size(), 400u);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - power: (" + rText +
                  ") ** (kFN__S3.KFN__D.pQ_Load_base.beta-1.0) = (-1) ** (0.5)\n");
}

}  // namespace
