// Links 1 to 18 of the network Jacobian chain, called directly with
// prepared w and modelTemps: the load-model derivatives against finite
// differences of the load relations, the junction lines' Z*Y entries and
// the line sums of rows 21 to 23, 90 and the MURVES3 lines against complex
// arithmetic, the switched values, and the reports of the guarded divisions
// and powers. The rows' voltage columns are chunks_01_18_rows_test's.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <complex>
#include <string>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "capture.h"
#include "chunks01to18.h"
#include "jacobianchain.h"

namespace {

using namespace chunks01to18;

TEST(JacobianChunks01to18, LoadShareDerivativesMatchFiniteDifferences) {
    Chain c;
    c.fillSlots(3);
    const double xm[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
    const double xt[6] = {0.97, 0.05, -0.45, -0.88, -0.52, 0.86};
    const double xv[6] = {1.01, -0.07, -0.55, -0.85, -0.49, 0.89};
    const double xh[6] = {0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
    c.m.w[2629] = 1.3, c.m.w[2630] = 2.1;  // exponents away from 0, 1, 2
    c.m.w[2481] = 0.7, c.m.w[2482] = 1.6;
    c.m.w[2547] = 1.9, c.m.w[2548] = 0.4;
    c.m.w[2850] = 1.2, c.m.w[2851] = 2.3;
    LoadModel models[4] = {c.setLoad(mOkud, xm, 1.01, 0.98), c.setLoad(tirkod, xt, 0.99, 1.03),
                           c.setLoad(veltud, xv, 1.02, 0.97), c.setLoad(hespod, xh, 1.01, 0.99)};
    const double* voltages[4] = {xm, xt, xv, xh};
    c.run(2);
    std::vector<LoadColumn> columns(loadColumns,
                                    loadColumns + sizeof loadColumns / sizeof *loadColumns);
    columns.insert(columns.end(), hespodColumns, hespodColumns + 6);
    for (const LoadColumn& col : columns) {
        int which = col.load == &mOkud ? 0 : col.load == &tirkod ? 1 : col.load == &veltud ? 2 : 3;
        double up[6], down[6];
        memcpy(up, voltages[which], sizeof up);
        memcpy(down, voltages[which], sizeof down);
        const double h = 1e-6;
        up[col.component] += h;
        down[col.component] -= h;
        double f1u, f2u, f1d, f2d;
        models[which].shares(up, &f1u, &f2u);
        models[which].shares(down, &f1d, &f2d);
        double d1 = (f1u - f1d) / (2 * h), d2 = (f2u - f2d) / (2 * h);
        EXPECT_NEAR(modelTemps[col.g1], d1, 1e-7 * (1 + fabs(d1))) << col.g1;
        EXPECT_NEAR(modelTemps[col.g2], d2, 1e-7 * (1 + fabs(d2))) << col.g2;
    }
}

// Entries of Z*Y of line TIRKOS3_VIRP_S3_1 (w[440] to w[447]), each a
// switched temporary of its own: (index, row, column, part, sign, plus one).
struct JunctionEntry {
    int index, row, column;
    bool imaginary;
    double sign;
    bool plusOne;
};
const JunctionEntry junctionEntries[] = {
    {1561, 0, 2, false, -1, false}, {1563, 0, 2, true, 1, false},  {1565, 2, 2, false, 1, true},
    {1566, 2, 2, true, 1, false},   {1635, 0, 0, false, 1, true},  {1637, 0, 0, true, 1, false},
    {1639, 1, 0, false, -1, false}, {1640, 1, 0, true, 1, false},  {1641, 2, 0, false, -1, false},
    {1643, 2, 0, true, 1, false},   {1679, 0, 2, true, -1, false}, {1682, 2, 2, true, -1, false},
    {1742, 0, 1, true, -1, false},  {1745, 1, 1, true, -1, false}, {1746, 2, 1, true, -1, false},
};

TEST(JacobianChunks01to18, JunctionLineProductsMatchComplexArithmetic) {
    for (double flag : {1.0, nan(""), 0.0, -0.0}) {
        Chain c;
        c.fillSlots(5);
        const double* w = c.m.w;
        c.m.w[422] = flag;
        c.run(3);
        Complex zs(w[440], w[441]), zm(w[442], w[443]), ys(w[444], w[445]), ym(w[446], w[447]);
        for (const JunctionEntry& e : junctionEntries) {
            Complex zy = 0;
            for (int k = 0; k < 3; ++k) zy += (e.row == k ? zs : zm) * (k == e.column ? ys : ym);
            double part = e.imaginary ? zy.imag() : zy.real();
            double want = (flag == 0.0 ? 0.0 : e.sign * part) + (e.plusOne ? 1.0 : 0.0);
            if (flag == 0.0)
                EXPECT_TRUE(sameBits(modelTemps[e.index], want)) << e.index;
            else
                EXPECT_NEAR(modelTemps[e.index], want, 1e-14) << e.index;
        }
    }
}

// Residual 12 weighs the junction voltage V_J by -Re W and Im W, with W the
// first row of Z of VELTUS3_DWEKAS3_1 times the summed switched shunt
// admittance of the three junction lines.
TEST(JacobianChunks01to18, JunctionVoltageWeightsMatchComplexArithmetic) {
    Chain c;
    c.fillSlots(19);
    const double* w = c.m.w;
    c.m.w[340] = nan("");  // a NaN switch keeps the line's shunt
    c.run(1);
    Complex ys = 0, ym = 0;
    for (int b : {374, 412, 444}) {
        ys += Complex(w[b], w[b + 1]);
        ym += Complex(w[b + 2], w[b + 3]);
    }
    Complex zs(w[104], w[105]), zm(w[106], w[107]);
    Complex w1 = zs * ys + 2.0 * zm * ym, w2 = zs * ym + zm * ys + zm * ym;
    const double* T = modelTemps;
    EXPECT_NEAR(T[1102], -w1.real(), 1e-13);
    EXPECT_NEAR(T[1125], w1.imag(), 1e-13);
    EXPECT_NEAR(T[1159], -w2.real(), 1e-13);
    EXPECT_NEAR(T[1142], w2.imag(), 1e-13);
    EXPECT_NEAR(T[1168], -w2.real(), 1e-13);
    EXPECT_NEAR(T[1163], w2.imag(), 1e-13);
    // The weight of TIRKOS3.I[1].im: V_J moves by -i Z_T e1, the current
    // itself by the unit.
    Complex zts(w[440], w[441]), ztm(w[442], w[443]);
    Complex dv[3] = {-Complex(0, 1) * zts, -Complex(0, 1) * ztm, -Complex(0, 1) * ztm};
    double weight = -(Complex(0, 1) * zs).real() * -1.0;
    const double re[3] = {T[1102], T[1159], T[1168]}, im[3] = {T[1125], T[1142], T[1163]};
    for (int k = 0; k < 3; ++k) weight += re[k] * dv[k].real() + im[k] * dv[k].imag();
    EXPECT_NEAR(T[1170], weight, 1e-13);
    // With the three junction switches off every weight is exactly zero.
    Chain off;
    off.fillSlots(19);
    for (int f : {340, 384, 422}) off.m.w[f] = -0.0;
    off.run(1);
    for (int k : {1102, 1125, 1142, 1159, 1163, 1168})
        EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
}

// Rows 54 to 59 (line VELTUS3_VIRP_S3_1): the junction
// sensitivities are rows of -E - Z_A*Y_J, and a, the derivative with respect
// to TIRKOS3.I[1].im, moves V_J by -Z_U*i*e1 and line A's current by -i*e1.
TEST(JacobianChunks01to18, JunctionSensitivitiesOfLineAMatchComplexArithmetic) {
    Chain c;
    c.fillSlots(23);
    double* T = modelTemps;
    const double* w = c.m.w;
    const int shunt[3] = {374, 412, 444};
    // The whole chain from link 1: the switched shunt values, line A's
    // products and their sums come from the links themselves.
    c.run(1);
    Complex ys = 0, ym = 0;
    for (int y : shunt) {
        ys += Complex(w[y], w[y + 1]);
        ym += Complex(w[y + 2], w[y + 3]);
    }
    Complex zs(w[370], w[371]), zm(w[372], w[373]);
    // holders (1.re, 1.im, 2.re, 2.im, 3.re, 3.im) of rows 54 to 59
    const int holders[6][6] = {
        {3738, 3755, 3789, 3772, 3798, 3793}, {3876, 3887, 3911, 3899, 3923, 3918},
        {3984, 3989, 3998, 3993, 4007, 4002}, {4060, 4066, 4076, 4070, 4085, 4080},
        {4137, 4141, 4149, 4145, 4158, 4153}, {4217, 4221, 4229, 4225, 4238, 4233}};
    double n[6][6];
    for (int r = 0; r < 6; ++r)
        for (int q = 0; q < 3; ++q) {
            int phase = r / 2;  // row 54 is phase 1 real, 55 phase 1 imaginary, ...
            bool imaginary = r % 2 == 1;
            Complex zy = 0;
            for (int m = 0; m < 3; ++m) zy += (m == phase ? zs : zm) * (m == q ? ys : ym);
            double own = q == phase ? 1.0 : 0.0;
            // real form of -E - Z*Y_J in the row
            n[r][2 * q] = !imaginary ? -own - zy.real() : -zy.imag();
            n[r][2 * q + 1] = !imaginary ? zy.imag() : -own - zy.real();
            EXPECT_NEAR(T[holders[r][2 * q]], n[r][2 * q], 1e-13) << holders[r][2 * q];
            EXPECT_NEAR(T[holders[r][2 * q + 1]], n[r][2 * q + 1], 1e-13) << holders[r][2 * q + 1];
        }
    Complex zu[3] = {Complex(w[440], w[441]), Complex(w[442], w[443]), Complex(w[442], w[443])};
    const int aIndex[6] = {3800, 3925, 4009, 4087, 4160, 4240};
    // Z_A's real-form entries in the column 1.im of rows 54 to 59
    const double alpha[6] = {-w[371], w[370], -w[373], w[372], -w[373], w[372]};
    for (int r = 0; r < 6; ++r) {
        double a = alpha[r];
        for (int k = 0; k < 3; ++k) {
            Complex dv = -Complex(0, 1) * zu[k];
            a += n[r][2 * k] * dv.real() + n[r][2 * k + 1] * dv.imag();
        }
        EXPECT_NEAR(T[aIndex[r]], a, 1e-13) << aIndex[r];
    }
}

// Rows 60 to 65 (line VIRP_S3_NOLAKS3_1, the junction at its p end): the
// junction sensitivities are rows of E - K_B + P_B, the unit row up to
// rounding, some stored negated; a weighs them with -Z_U*i*e1.
struct LineBRow {
    int holder[6];  // 1.re, 1.im, 2.re, 2.im, 3.re, 3.im
    double sign[6];
    int a, b;
};
const LineBRow lineBRows[] = {
    {{4297, 4304, 4320, 4311, 4327, 4323}, {1, 1, 1, 1, 1, 1}, 4329, 4336},
    {{4389, 4384, 4395, 4380, 4401, 4397}, {-1, 1, -1, -1, -1, -1}, 4403, 4410},
    {{4450, 4452, 4458, 4454, 4463, 4460}, {1, 1, 1, 1, 1, 1}, 4465, 4472},
    {{4508, 4506, 4514, 4510, 4519, 4516}, {-1, -1, -1, 1, -1, -1}, 4521, 4528},
    {{4563, 4566, 4572, 4568, 4578, 4574}, {1, 1, 1, 1, 1, 1}, 4580, 4587},
    {{4627, 4624, 4633, 4629, 4639, 4636}, {-1, -1, -1, -1, -1, 1}, 4641, 4648},
};

TEST(JacobianChunks01to18, JunctionSensitivitiesOfLineBAreUnitRows) {
    for (double flag : {1.0, nan(""), 0.0, -0.0}) {
        Chain c;
        c.fillSlots(29);
        for (int f : {340, 384, 422}) c.m.w[f] = flag;
        c.run(1);  // link 1 switches the shunt values that link 14 multiplies
        const double* T = modelTemps;
        const double* w = c.m.w;
        for (int r = 0; r < 6; ++r) {
            const LineBRow& row = lineBRows[r];
            double n[6];
            for (int k = 0; k < 6; ++k) {
                n[k] = row.sign[k] * T[row.holder[k]];
                double unit = k == r ? 1.0 : 0.0;
                if (flag == 0.0)
                    EXPECT_TRUE(sameBits(n[k] + 0.0, unit)) << row.holder[k];
                else
                    EXPECT_NEAR(n[k], unit, 1e-14) << row.holder[k];
            }
            double a = w[441] * n[0] - w[440] * n[1] + w[443] * n[2] - w[442] * n[3] +
                       w[443] * n[4] - w[442] * n[5];
            double b = -0.8660254037844386 * a - w[442] * n[0] - w[443] * n[1] - w[440] * n[2] -
                       w[441] * n[3] - w[442] * n[4] - w[443] * n[5];
            EXPECT_NEAR(T[row.a], a, 1e-14) << row.a;
            EXPECT_NEAR(T[row.b], b, 1e-14) << row.b;
        }
        if (flag == 0.0) {
            EXPECT_TRUE(sameBits(T[4329], w[441]));
            EXPECT_TRUE(sameBits(T[4336], -0.8660254037844386 * w[441] - w[442]));
        }
    }
}

// Line HESPOS3_M_OKUS3_1 switched off (w[308] = 0, of either sign): its
// seven direct sums and its eight products of rows 49 to 53 are exactly 0,
// whatever its slots hold; with NaN in the switch they are evaluated.
TEST(JacobianChunks01to18, HespoLineSwitchClearsItsRowTerms) {
    const int cleared[] = {3628, 3629, 3630, 3631, 3632, 3635, 3643, 3644,
                           3647, 3648, 3650, 3705, 3706, 3707, 3719};
    for (double flag : {0.0, -0.0, nan("")}) {
        Chain c;
        c.fillSlots(31);
        c.m.w[308] = flag;
        c.run(1);
        for (int k : cleared) {
            if (flag == 0.0)
                EXPECT_TRUE(sameBits(modelTemps[k] + 0.0, 0.0)) << k;
            else
                EXPECT_NE(modelTemps[k], 0.0) << k;
        }
    }
    // the direct sum T[3705] is -Re(Zs*Ys + 2*Zm*Ym) of the line
    Chain c;
    c.fillSlots(37);
    c.run(1);
    const double* w = c.m.w;
    Complex d = Complex(w[326], w[327]) * Complex(w[330], w[331]) +
                2.0 * Complex(w[328], w[329]) * Complex(w[332], w[333]);
    EXPECT_NEAR(modelTemps[3705], -d.real(), 1e-14);
}

// Line N_KELS3_R_VEMS3_1 (rows 66 to 71): the chain sum and the direct sum
// of row 66's phase 3 imaginary column both hold Im (Z*Y)(1,3).
TEST(JacobianChunks01to18, PlainLineSumsMatchComplexArithmetic) {
    for (double flag : {1.0, nan(""), 0.0}) {
        Chain c;
        c.fillSlots(41);
        c.m.w[454] = flag;
        c.run(1);
        const double* w = c.m.w;
        Complex zs(w[478], w[479]), zm(w[480], w[481]), ys(w[482], w[483]), ym(w[484], w[485]);
        Complex zy = zs * ym + zm * ym + zm * ys;  // row 1, column 3
        double want = flag == 0.0 ? 0.0 : zy.imag();
        EXPECT_NEAR(modelTemps[4697], want, 1e-14);
        EXPECT_NEAR(modelTemps[4698], want, 1e-14);
        EXPECT_TRUE(sameBits(modelTemps[4684], -1.0 * w[479]));
        if (flag == 0.0) {
            EXPECT_TRUE(sameBits(modelTemps[4698], 0.0));
        }
    }
}

// Switched admittance values of line VELTUS3_M_OKUS3_1 (flag w[270]).
struct Switched {
    int index, slot;
    bool negated;
};
const Switched switchedVm[] = {{1392, 301, false}, {1428, 300, false}, {1431, 299, false},
                               {1433, 298, false}, {1474, 301, true},  {1477, 299, true}};

TEST(JacobianChunks01to18, SwitchSelectsOnEqualityWithZeroOnly) {
    for (double flag : {0.0, -0.0, nan(""), -2.0}) {
        Chain c;
        c.fillSlots(7);
        c.m.w[270] = flag;
        c.m.w[298] = INFINITY;
        c.m.w[301] = nan("");
        c.run(3);
        for (const Switched& s : switchedVm) {
            double want = flag == 0.0 ? 0.0 : s.negated ? -c.m.w[s.slot] : c.m.w[s.slot];
            EXPECT_TRUE(sameBits(modelTemps[s.index], want)) << s.index << " flag " << flag;
        }
    }
}

TEST(JacobianChunks01to18, BusCurrentEntriesKeepTheirConstants) {
    Chain c;
    c.fillSlots(9);
    double* T = modelTemps;
    const double* w = c.m.w;
    c.run(3);
    double t1390 = 0.8660254037844383 * w[105];
    double t1391 = -1.000000000000001 * T[1187];
    t1391 = t1391 - t1390;
    t1391 = t1391 + w[106];
    EXPECT_TRUE(sameBits(T[1391], t1391));
    double t1436 = 0.4999999999999997 * w[105];
    double t1437 = T[1072] - 1.7320508075688783 * T[1187];
    t1437 = t1437 - t1436;
    EXPECT_TRUE(sameBits(T[1437], t1437));
    double t1389 = 0.8660254037844386 * w[104];
    EXPECT_TRUE(sameBits(T[1389], t1389));
}

const char mOkusRootText[] =
    "(0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.M_OK"
    "US3.V[2, 1].re-0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].im+0.8660254037844384*networ"
    "k_QBX.M_OKUS3.V[3, 1].im-0.5000000000000003*network_QBX.M_OKUS3.V[3, 1].re))^2+(0.33333333"
    "33333333*(network_QBX.M_OKUS3.V[1, 1].im+0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].re"
    "-0.4999999999999998*network_QBX.M_OKU...";

std::string modelErrorText() {
    for (const std::string& t : capturedTexts())
        if (t.compare(0, 14, "\nModel error -") == 0) return t;
    return "";
}

TEST(JacobianChunks01to18, UnderflowingVoSquaredReportsTheDivisionAndStopsTheRun) {
    Chain c;
    c.fillSlots(11);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    const double xm[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
    c.setLoad(mOkud, xm, 1.0, 1.0);
    c.m.w[2653] = 1e-200;  // Vo not 0, Vo*Vo underflows
    const double sentinel = -98765.25;
    for (int k = 1374; k < 1874; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run(3);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - division by zero: (1.0) / (m_OKUS3.M_OKUD.pQ_Load_base.Vo^2) = "
              "(1) / (0)\n");
    EXPECT_TRUE(sameBits(modelTemps[1406], 0.0));
    EXPECT_NE(modelTemps[1405], sentinel);
    for (int k = 1407; k < 1874; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks01to18, ZeroPositiveSequenceReportsThePowerWithItsTexts) {
    Chain c;
    c.fillSlots(13);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[82] = 1.0;
    modelTemps[81] = 0.0;
    startCapture();
    c.run(3);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(modelErrorText(), "\nModel error - power: (" + std::string(mOkusRootText) +
                                    ") ** (-0.5) = (0) ** (-0.5)\n");
    EXPECT_EQ(strlen(mOkusRootText), 400u);
}

TEST(JacobianChunks01to18, NegativeRatioWithFractionalExponentReports) {
    Chain c;
    c.fillSlots(15);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[82] = -1.0;
    c.m.w[2630] = 1.5;  // beta - 1.0 = 0.5
    startCapture();
    c.run(3);
    EXPECT_TRUE(c.failed);
    std::string text = modelErrorText();
    ASSERT_GT(text.size(), 30u);
    EXPECT_EQ(text.substr(text.size() - 63),
              "...) ** (m_OKUS3.M_OKUD.pQ_Load_base.beta-1.0) = (-1) ** (0.5)\n");
}

TEST(JacobianChunks01to18, NaNDivisorAndNaNBaseGoOnWithoutReport) {
    Chain c;
    c.fillSlots(17);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    const double xm[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
    c.setLoad(mOkud, xm, 1.0, 1.0);
    c.m.w[2653] = nan("");
    modelTemps[82] = nan("");
    for (int k = 1374; k < 1874; ++k) modelTemps[k] = -1.0;
    startCapture();
    c.run(3);
    EXPECT_TRUE(isnan(modelTemps[1395]));
    EXPECT_TRUE(isnan(modelTemps[1398]));
    EXPECT_TRUE(isnan(modelTemps[1407]));
    EXPECT_EQ(modelErrorText().find("m_OKUS3"), std::string::npos) << modelErrorText();
    // the run went on to the end of link 4
    EXPECT_NE(modelTemps[1873], -1.0);
}

// Entry (p, q) of Z*Y for a line of self and mutual values (phases 1 to 3).
Complex zyEntry(const double* w, int z0, int y0, int p, int q) {
    Complex zs(w[z0], w[z0 + 1]), zm(w[z0 + 2], w[z0 + 3]);
    Complex ys(w[y0], w[y0 + 1]), ym(w[y0 + 2], w[y0 + 3]);
    Complex total = 0.0;
    for (int l = 1; l <= 3; ++l) total += (l == p ? zs : zm) * (l == q ? ys : ym);
    return total;
}

// Real-form row r (0..5) and component c (0..5: 1.re .. 3.im) of a group:
// the chain sum holds -K for a real-part row and +K for an imaginary one,
// the direct sum holds -P.
double chainSum(const double* w, int z0, int y0, int r, int c) {
    Complex k = zyEntry(w, z0, y0, r / 2 + 1, c / 2 + 1);
    bool imagRow = r % 2, imagCol = c % 2;
    double entry = imagRow ? (imagCol ? k.real() : k.imag()) : (imagCol ? -k.imag() : k.real());
    return imagRow ? entry : -entry;
}
double directSum(const double* w, int z0, int y0, int r, int c) {
    Complex k = zyEntry(w, z0, y0, r / 2 + 1, c / 2 + 1);
    bool imagRow = r % 2, imagCol = c % 2;
    return -(imagRow ? (imagCol ? k.real() : k.imag()) : (imagCol ? -k.imag() : k.real()));
}

// Lines KUVRAS3_KFN__S3_1 (flag w[530]) and ZAVUNS3_T_GILS3_1 (w[568]):
// chain sums and direct sums of their rows against complex arithmetic.
struct GroupSum {
    int index, flag, z0, y0, row, component;
    bool direct;
};
const GroupSum groupSums[] = {
    {4897, 530, 554, 558, 0, 5, false}, {4898, 530, 554, 558, 0, 5, true},
    {4915, 530, 554, 558, 0, 1, false}, {4928, 530, 554, 558, 1, 5, false},
    {4941, 530, 554, 558, 1, 2, true},  {4956, 530, 554, 558, 2, 1, false},
    {4972, 530, 554, 558, 4, 5, true},  {4981, 530, 554, 558, 5, 3, true},
    {4984, 530, 554, 558, 5, 0, false}, {5020, 568, 592, 596, 0, 5, false},
    {5026, 568, 592, 596, 0, 1, true},  {5046, 568, 592, 596, 1, 5, false},
    {5047, 568, 592, 596, 1, 5, true},  {5064, 568, 592, 596, 3, 1, false},
    {5076, 568, 592, 596, 4, 2, true},  {5082, 568, 592, 596, 5, 5, false},
    {5083, 568, 592, 596, 5, 5, true},
};

TEST(JacobianChunks01to18, SharedPartialGroupsMatchComplexArithmetic) {
    for (double flag : {1.0, nan(""), 0.0, -0.0}) {
        Chain c;
        c.fillSlots(43);
        c.m.w[530] = flag;
        c.m.w[568] = flag;
        c.run(16);
        const double* w = c.m.w;
        for (const GroupSum& g : groupSums) {
            double want = flag == 0.0 ? 0.0
                          : g.direct  ? directSum(w, g.z0, g.y0, g.row, g.component)
                                      : chainSum(w, g.z0, g.y0, g.row, g.component);
            EXPECT_NEAR(modelTemps[g.index], want, 1e-14) << g.index << " flag " << flag;
            if (flag == 0.0) {
                EXPECT_EQ(modelTemps[g.index], 0.0) << g.index;
            }
        }
        EXPECT_TRUE(sameBits(modelTemps[4884], -1.0 * w[555]));
        EXPECT_TRUE(sameBits(modelTemps[4986], -1.0 * w[593]));
        // the switched values the bus rows read elsewhere
        const Switched kfn[] = {{4886, 558, false}, {4888, 559, true},  {4891, 561, true},
                                {4893, 560, false}, {4899, 559, false}, {4904, 561, false},
                                {4987, 597, false}, {4989, 598, false}, {4991, 596, false},
                                {4994, 599, false}, {5000, 599, true},  {5006, 597, true}};
        for (const Switched& s : kfn) {
            double want = flag == 0.0 ? 0.0 : s.negated ? -w[s.slot] : w[s.slot];
            EXPECT_TRUE(sameBits(modelTemps[s.index], want)) << s.index << " flag " << flag;
        }
    }
}

// Row 90 (T_GILS3_BEVROS3_1, phase 1 real part): the entries for the n-end
// voltage of WOPMAS3_KUVRAS3_0 are -K2 of the row, summed from the stored
// products, and the bus-current coefficients keep their constants.
TEST(JacobianChunks01to18, RowNinetyFarEndTermsMatchComplexArithmetic) {
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(47);
        c.m.w[1328] = flag;
        c.run(16);
        const double* w = c.m.w;
        const double* T = modelTemps;
        double got[6] = {T[5114] - T[5115] + T[5107] + T[5107],
                         T[5111] - T[5112] + T[5098] + T[5098],
                         T[5108],
                         T[5109],
                         T[5104] - T[5105] - T[5106] + T[5107],
                         T[5094] - T[5095] - T[5097] + T[5098]};
        for (int comp = 0; comp < 6; ++comp) {
            double want = flag == 0.0 ? 0.0 : chainSum(w, 630, 1362, 0, comp);
            EXPECT_NEAR(got[comp], want, 1e-14) << comp;
        }
        double a = 0.8660254037844386 * w[631] + w[632];
        EXPECT_TRUE(sameBits(T[5084], a));
        double t5085 = 1.7320508075688776 * a;
        t5085 = t5085 - w[633];
        t5085 = t5085 - 0.5000000000000003 * w[631];
        EXPECT_TRUE(sameBits(T[5085], t5085));
        double t5116 = -1.000000000000001 * a;
        t5116 = t5116 - 0.8660254037844383 * w[631];
        t5116 = t5116 + w[632];
        EXPECT_TRUE(sameBits(T[5116], t5116));
    }
}

const char bevrosPowerText[] =
    "((0.3333333333333333*(network_QBX.BEVROS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.BEV"
    "ROS3.V[2, 1].re-0.8660254037844387*network_QBX.BEVROS3.V[2, 1].im+0.8660254037844384*netwo"
    "rk_QBX.BEVROS3.V[3, 1].im-0.5000000000000003*network_QBX.BEVROS3.V[3, 1].re))^2+(0.3333333"
    "333333333*(network_QBX.BEVROS3.V[1, 1].im+0.8660254037844387*network_QBX.BEVROS3.V[2, 1].r"
    "e-0.4999999999999998*network_QBX.BEVR...";

// A zero voltage ratio of BEVROD with beta = 1 (exponent 0) is reported
// with its texts by the first power of the load; the run stops there.
TEST(JacobianChunks01to18, ZeroBevrodRatioReportsThePowerAndStopsTheRun) {
    Chain c;
    c.fillSlots(19);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[234] = 0.0;
    c.m.w[1940] = 1.0;
    const double sentinel = -4242.5;
    for (int k = 4874; k < 5374; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run(17);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(modelErrorText(), "\nModel error - power: (" + std::string(bevrosPowerText) +
                                    ") ** (bEVROS3.BEVROD.pQ_Load_base.beta-1.0) = (0) ** (0)\n");
    EXPECT_EQ(strlen(bevrosPowerText), 400u);
    EXPECT_NE(modelTemps[5121], sentinel);
    for (int k = 5122; k < 5374; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

// Line R_VEMS3_DWEKAS3_1 (rows 18 to 23, flag w[118]): with link 8's
// switched shunt products as the line gives them, a four-term sum of an
// R_VEMS3 voltage column is the row's component of Z times the switched
// shunt current of the column without its phase-1 imaginary and phase-2
// real parts (the node current's torn components); the direct sums of rows
// 22 and 23 are -Z*Y; the coefficients a and m follow their definitions.
double rdFourTerms(const double* w, double flag, int row, int column) {
    Complex zs(w[142], w[143]), zm(w[144], w[145]), ys(w[146], w[147]), ym(w[148], w[149]);
    if (flag == 0.0) ys = ym = 0.0;
    int p = (row - 18) / 2, q = column / 2;
    Complex v = 0.0;
    for (int k = 0; k < 3; ++k) {
        Complex u = (k == q ? ys : ym) * (column % 2 ? Complex(0.0, 1.0) : Complex(1.0, 0.0));
        if (k == 0) u = Complex(u.real(), 0.0);
        if (k == 1) u = Complex(0.0, u.imag());
        v += (k == p ? zs : zm) * u;
    }
    return (row - 18) % 2 ? v.imag() : -v.real();
}

TEST(JacobianChunks01to18, LineRdRowsTwentyOneToTwentyThreeMatchComplexArithmetic) {
    for (double flag : {1.0, nan(""), 0.0, -0.0}) {
        Chain c;
        c.fillSlots(47);
        double* T = modelTemps;
        double* w = c.m.w;
        w[118] = flag;
        c.run(8);  // link 8 gives the switched shunt values and products link 9 reads
        // (index, row, R_VEMS3 voltage component 0..5 = 1.re .. 3.im)
        const int fours[][3] = {{2875, 20, 1}, {2888, 21, 5}, {2893, 21, 2}, {2905, 21, 3},
                                {2914, 22, 5}, {2919, 22, 2}, {2931, 22, 1}, {2941, 23, 5},
                                {2950, 23, 0}, {2956, 23, 1}};
        for (const auto& f : fours)
            EXPECT_NEAR(T[f[0]], rdFourTerms(w, flag, f[1], f[2]), 1e-14)
                << f[0] << " flag " << flag;
        const int directs[][3] = {{2934, 4, 3}, {2935, 4, 1}, {2936, 4, 4}, {2958, 5, 4}};
        for (const auto& d : directs) {
            double want = flag == 0.0 ? 0.0 : directSum(w, 142, 146, d[1], d[2]);
            EXPECT_NEAR(T[d[0]], want, 1e-14) << d[0] << " flag " << flag;
            if (flag == 0.0) {
                EXPECT_TRUE(sameBits(T[d[0]], 0.0)) << d[0];
            }
        }
        double pf = T[2678], qf = T[2680];
        double a21 = w[143] - 0.8660254037844386 * w[144];
        double a22 = 0.8660254037844386 * w[145] + w[144];
        double a23 = w[145] - 0.8660254037844386 * w[144];
        EXPECT_NEAR(T[2880], a21, 1e-15);
        EXPECT_NEAR(T[2913], a22, 1e-15);
        EXPECT_NEAR(T[2937], a23, 1e-15);
        EXPECT_NEAR(T[2886], -0.3333333333333333 * pf * w[144] - 0.6666666666666671 * qf * a21,
                    1e-14);
        EXPECT_NEAR(T[2939], -0.3333333333333333 * pf * w[144] - 0.6666666666666671 * qf * a23,
                    1e-14);
        EXPECT_NEAR(T[2887], T[392] * T[2688] * 0.5 * T[2886] * T[2686], 1e-14);
        EXPECT_NEAR(T[2908], 3.0 * w[144] * T[2789], 1e-14);
    }
}

// Lines MURVES3_DWEKAS3_1 (flag w[156]) and MURVES3_DWEKAS3_2 (w[194]) of
// link 9: chain sums and direct sums against complex arithmetic, and the
// switched values that later links read.
const GroupSum murvesSums[] = {
    {2972, 156, 180, 184, 0, 2, false}, {2973, 156, 180, 184, 0, 2, true},
    {2989, 156, 180, 184, 0, 1, true},  {2998, 156, 180, 184, 0, 4, false},
    {3010, 156, 180, 184, 1, 1, false}, {3019, 156, 180, 184, 1, 4, true},
    {3024, 156, 180, 184, 2, 0, false}, {3034, 156, 180, 184, 4, 1, false},
    {3048, 156, 180, 184, 5, 3, true},  {3074, 194, 218, 222, 0, 2, true},
    {3091, 194, 218, 222, 0, 3, false}, {3100, 194, 218, 222, 0, 4, true},
    {3112, 194, 218, 222, 1, 3, false}, {3121, 194, 218, 222, 2, 2, false},
};

TEST(JacobianChunks01to18, MurvesLineSumsMatchComplexArithmetic) {
    for (double flag : {1.0, nan(""), 0.0, -0.0}) {
        Chain c;
        c.fillSlots(53);
        c.m.w[156] = flag;
        c.m.w[194] = flag;
        c.run(9);
        const double* w = c.m.w;
        for (const GroupSum& g : murvesSums) {
            double want = flag == 0.0 ? 0.0
                          : g.direct  ? directSum(w, g.z0, g.y0, g.row, g.component)
                                      : chainSum(w, g.z0, g.y0, g.row, g.component);
            EXPECT_NEAR(modelTemps[g.index], want, 1e-14) << g.index << " flag " << flag;
            if (flag == 0.0) {
                EXPECT_EQ(modelTemps[g.index], 0.0) << g.index;
            }
        }
        EXPECT_TRUE(sameBits(modelTemps[2959], -1.0 * w[183]));
        EXPECT_TRUE(sameBits(modelTemps[3061], -1.0 * w[219]));
        const Switched murves[] = {{2961, 187, false}, {2963, 186, false}, {2966, 185, false},
                                   {2969, 184, false}, {2975, 185, true},  {2979, 187, true},
                                   {3062, 225, false}, {3064, 224, false}, {3067, 222, false},
                                   {3071, 223, false}, {3076, 223, true},  {3079, 225, true}};
        for (const Switched& s : murves) {
            double want = flag == 0.0 ? 0.0 : s.negated ? -w[s.slot] : w[s.slot];
            EXPECT_TRUE(sameBits(modelTemps[s.index], want)) << s.index << " flag " << flag;
        }
    }
}

const Load bevrod = {229, 232, 233, 234, 235,  236,  237,  239,  240,
                     242, 245, 246, 256, 1939, 1940, 1947, 1948, 1963};
const Load wopmad = {259, 262, 263, 264, 265,  266,  267,  269,  270,
                     272, 275, 276, 286, 1898, 1899, 1906, 1907, 1922};

// Row 90's load factors: G and H of each voltage column of BEVROS3 and
// WOPMAS3 are the derivatives of the load's shares of I[2].re and I[1].im.
const LoadColumn row90Columns[] = {
    {&bevrod, 4, 5146, 5152}, {&bevrod, 2, 5252, 5258}, {&bevrod, 1, 5326, 5330},
    {&bevrod, 0, 5365, 5368}, {&wopmad, 4, 5196, 5202}, {&wopmad, 0, 5213, 5217},
    {&wopmad, 2, 5232, 5238}, {&wopmad, 5, 5271, 5275}, {&wopmad, 3, 5294, 5298},
    {&wopmad, 1, 5308, 5312},
};

TEST(JacobianChunks01to18, RowNinetyLoadFactorsMatchFiniteDifferences) {
    Chain c;
    c.fillSlots(53);
    const double xb[6] = {1.03, -0.08, -0.57, -0.84, -0.46, 0.92};
    const double xw[6] = {0.98, 0.04, -0.47, -0.87, -0.53, 0.85};
    c.m.w[1939] = 1.4, c.m.w[1940] = 2.2;
    c.m.w[1898] = 0.6, c.m.w[1899] = 1.7;
    LoadModel models[2] = {c.setLoad(bevrod, xb, 1.02, 0.96), c.setLoad(wopmad, xw, 0.97, 1.04)};
    const double* voltages[2] = {xb, xw};
    c.run(16);
    for (const LoadColumn& col : row90Columns) {
        int which = col.load == &bevrod ? 0 : 1;
        double up[6], down[6];
        memcpy(up, voltages[which], sizeof up);
        memcpy(down, voltages[which], sizeof down);
        const double h = 1e-6;
        up[col.component] += h;
        down[col.component] -= h;
        double f1u, f2u, f1d, f2d;
        models[which].shares(up, &f1u, &f2u);
        models[which].shares(down, &f1d, &f2d);
        double d1 = (f1u - f1d) / (2 * h), d2 = (f2u - f2d) / (2 * h);
        EXPECT_NEAR(modelTemps[col.g1], d1, 1e-7 * (1 + fabs(d1))) << col.g1;
        EXPECT_NEAR(modelTemps[col.g2], d2, 1e-7 * (1 + fabs(d2))) << col.g2;
    }
    // with U = 1 the exponent factors are the exponents themselves
    EXPECT_EQ(modelTemps[5125], c.m.w[1939]);
    EXPECT_EQ(modelTemps[5172], c.m.w[1899]);
}

// The T_GILS3 columns of row 90: -K of the line plus its direct sum give
// the unit entry of E - K + P up to rounding, and -K alone is a row of Z*Y.
TEST(JacobianChunks01to18, RowNinetyPortEntriesMatchComplexArithmetic) {
    Chain c;
    c.fillSlots(59);
    const double xb[6] = {1.03, -0.08, -0.57, -0.84, -0.46, 0.92};
    const double xw[6] = {0.98, 0.04, -0.47, -0.87, -0.53, 0.85};
    c.setLoad(bevrod, xb, 1.0, 1.0);
    c.setLoad(wopmad, xw, 1.0, 1.0);
    c.run(16);
    const double* w = c.m.w;
    const double* T = modelTemps;
    // component: (value of -K, direct sum), phases 1.re, 1.im, 2.re, 2.im, 3.re
    const double chain[5] = {T[5355] - T[5356] + T[5170], T[5349], T[5352],
                             T[5344] - T[5345] + T[5346], T[5339]};
    const int direct[5] = {5357, 5350, 5353, 5347, 5340};
    const int comps[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(chain[i], chainSum(w, 630, 634, 0, comps[i]), 1e-14) << i;
        EXPECT_NEAR(T[direct[i]], directSum(w, 630, 634, 0, comps[i]), 1e-14) << i;
        double entry = (comps[i] == 0 ? 1.0 : 0.0) + chain[i] - T[direct[i]];
        EXPECT_NEAR(entry, comps[i] == 0 ? 1.0 : 0.0, 1e-14) << i;
    }
}

TEST(JacobianChunks01to18, ZeroWopmadMagnitudeSquaredReportsTheDivision) {
    Chain c;
    c.fillSlots(61);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    const double xb[6] = {1.03, -0.08, -0.57, -0.84, -0.46, 0.92};
    const double xw[6] = {0.98, 0.04, -0.47, -0.87, -0.53, 0.85};
    c.setLoad(bevrod, xb, 1.0, 1.0);
    c.setLoad(wopmad, xw, 1.0, 1.0);
    modelTemps[275] = 1e-170;  // M9 not 0, M9*M9 underflows
    const double sentinel = -1357.75;
    for (int k = 5124; k < 5374; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run(18);
    EXPECT_TRUE(c.failed);
    std::string text = modelErrorText();
    EXPECT_EQ(text.substr(0, 45), "\nModel error - division by zero: (1.0) / ((0.");
    ASSERT_GT(text.size(), 30u);
    EXPECT_EQ(text.substr(text.size() - 41), "WOPMAS3.V[2, 1].im+0.866...) = (1) / (0)\n");
    EXPECT_TRUE(sameBits(modelTemps[5194], 0.0));
    for (int k = 5195; k < 5374; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

// Row 90's entries for the voltages of BEVROS3 and WOPMAS3: the value each
// column's run ends with plus the products the assembly adds equal
// -(K + K1) or -(K1 + K2) of the row plus the load terms (the assembly
// also subtracts the unit of BEVROS3's V[1].re).
struct Row90Column {
    bool bevros;
    int component, value, F, G, H;
    int rest[5];
    double restSign[5];
};
const Row90Column row90Entries[] = {
    {true, 4, 5163, 5132, 5146, 5152, {5164, 5166, 5168, 5169, 5170}, {-1, -1, -1, 1, 1}},
    {false, 4, 5204, 5182, 5196, 5202, {5162, 5106, 5166, 5107, 5169}, {-1, -1, -1, 1, 1}},
    {false, 0, 5220, 5206, 5213, 5217, {5221, 5103, 5159, 5107, 5169}, {-1, -1, -1, 1, 1}},
    {false, 2, 5240, 5222, 5232, 5238, {5162, 5103, 5159, 5100, 5118}, {-1, -1, -1, 1, 1}},
    {true, 2, 5260, 5242, 5252, 5258, {5164, 5159, 5161, 5118, 5120}, {-1, -1, -1, 1, 1}},
    {false, 5, 5280, 5263, 5271, 5275, {5281, 5097, 5283, 5098, 5284}, {-1, -1, -1, 1, 1}},
    {false, 3, 5300, 5286, 5294, 5298, {5281, 5093, 5279, 5089, 5261}, {-1, -1, -1, 1, 1}},
    {false, 1, 5315, 5301, 5308, 5312, {5316, 5093, 5279, 5098, 5284}, {-1, -1, -1, 1, 1}},
    {true, 1, 5335, 5319, 5326, 5330, {5337, 5279, 5334, 5284, 5317}, {-1, -1, -1, 1, 1}},
    {true, 0, 5370, 5358, 5365, 5368, {5159, 5161, 5169, 5170, 5170}, {-1, -1, 1, 1, 0}},
};

TEST(JacobianChunks01to18, RowNinetyLoadColumnsMatchTheirDerivative) {
    Chain c;
    c.fillSlots(67);
    const double xb[6] = {1.03, -0.08, -0.57, -0.84, -0.46, 0.92};
    const double xw[6] = {0.98, 0.04, -0.47, -0.87, -0.53, 0.85};
    c.setLoad(bevrod, xb, 1.02, 0.96);
    c.setLoad(wopmad, xw, 0.97, 1.04);
    c.run(16);
    const double* w = c.m.w;
    const double* T = modelTemps;
    for (const Row90Column& e : row90Entries) {
        double got = T[e.value];
        for (int i = 0; i < 5; ++i) got += e.restSign[i] * T[e.rest[i]];
        // -(K + K1) for BEVROS3 (this line and WOPMAS3_BEVROS3_0),
        // -(K1 + K2) for WOPMAS3 (WOPMAS3_BEVROS3_0 and WOPMAS3_KUVRAS3_0)
        double shunt = chainSum(w, 630, e.bevros ? 634 : 1362, 0, e.component) +
                       chainSum(w, 630, 1318, 0, e.component);
        double scale = e.bevros ? T[246] * T[5134] : T[276] * T[5184];
        double m = e.bevros ? T[5130] : T[5180];
        double s = e.component < 2 ? 0.1111111111111111 : 0.5;
        double want = shunt + scale * s * m * T[e.F] + 6.0000000000000036 * T[5084] * T[e.G] -
                      3.0 * w[631] * T[e.H];
        EXPECT_NEAR(got, want, 1e-12 * (1 + fabs(want))) << e.value;
    }
}

}  // namespace
