// Links 1 to 18 of the network Jacobian chain, called directly with
// prepared w and modelTemps: the load-model derivatives against finite
// differences of the load relations, the junction line's Z*Y entries
// against complex arithmetic, the switched values, and the reports of the
// guarded divisions and powers.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <complex>
#include <string>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "capture.h"
#include "jacobianchain.h"

namespace {

typedef std::complex<double> Complex;

bool samebits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// A voltage-exponent load: its torn-part temporaries and its w slots.
struct Load {
    int A, B, V2, U, iVo, Wg, P, Wd, Q, S1, M9, iM9, S2;
    int alpha, beta, Po, Qo, Vo;
};
const Load mOkud = {77, 80, 81, 82, 83, 84, 85, 87, 88, 90, 93, 94, 104,
                    2629, 2630, 2637, 2638, 2653};
const Load tirkod = {14, 17, 18, 19, 20, 23, 24, 26, 27, 29, 32, 33, 43,
                     2481, 2482, 2489, 2490, 2505};
const Load veltud = {47, 50, 51, 52, 53, 54, 55, 57, 58, 60, 63, 64, 74,
                     2547, 2548, 2555, 2556, 2571};
const Load hespod = {107, 110, 111, 115, 116, 117, 118, 120, 121, 190, 126, 127, 123,
                     2850, 2851, 2858, 2859, 2874};

// The load relations, with the reference voltage held at Vo; x is the bus
// voltage (1.re, 1.im, 2.re, 2.im, 3.re, 3.im).
struct LoadModel {
    double alpha, beta, Po, Qo, Wg, Wd, Vo;

    static double a(const double* x) {
        return x[0] + (-0.4999999999999998) * x[2] - 0.8660254037844387 * x[3] +
               0.8660254037844384 * x[5] - 0.5000000000000003 * x[4];
    }
    static double b(const double* x) {
        return x[1] + 0.8660254037844387 * x[2] - 0.4999999999999998 * x[3] -
               0.8660254037844384 * x[4] - 0.5000000000000003 * x[5];
    }
    // (1/M9) S1 / 9 and -(1/M9) S2 / 9: the load's shares of I[2].re and I[1].im.
    void shares(const double* x, double* f1, double* f2) const {
        double A = a(x), B = b(x);
        double V = sqrt((A / 3) * (A / 3) + (B / 3) * (B / 3));
        double U = V / Vo;
        double P = pow(U, alpha) * Po * Wg, Q = pow(U, beta) * Qo * Wd;
        double M9 = (A * A + B * B) / 9;
        *f1 = (P * A + Q * B) / M9 / 9;
        *f2 = -(P * B - Q * A) / M9 / 9;
    }
};

struct Chain {
    OskarilCall m;
    std::vector<double> jac = std::vector<double>(354 * 354, 0.0);
    bool failed = false;

    Chain() { m.simulationInfo[simFlagWord] |= flagQuiet; }

    // Runs link c and the rest of the chain behind it; a model error ends at
    // the recovery point armed here.
    void run(int c) {
        int32_t request = 1, QiErr = 0;
        jmp_buf recovery;
        jmp_buf* previous = errorJump;
        failed = false;
        if (setjmp(recovery)) {
            errorJump = previous;
            errorStatus = 0;
            functionStack = nullptr;
            failed = true;
            return;
        }
        errorJump = &recovery;
        typedef int32_t (*Link)(OSKARIL_CHAIN_PARAMETERS);
        Link links[] = {oskarilJacobianChunk1,  oskarilJacobianChunk2,  oskarilJacobianChunk3,
                        oskarilJacobianChunk4,  oskarilJacobianChunk5,  oskarilJacobianChunk6,
                        oskarilJacobianChunk7,  oskarilJacobianChunk8,  oskarilJacobianChunk9,
                        oskarilJacobianChunk10, oskarilJacobianChunk11, oskarilJacobianChunk12,
                        oskarilJacobianChunk13, oskarilJacobianChunk14, oskarilJacobianChunk15,
                        oskarilJacobianChunk16};
        links[c - 1](&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr,
                     m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr,
                     jac.data(), 354);
        errorJump = previous;
    }

    void fillSlots(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        for (int k = 12; k < 874; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        for (int k = 874; k < 1374; ++k) modelTemps[k] = 0.3 + 0.0005 * ((k * 17u + seed) % 911);
        // the loads as the torn part leaves them (U = 1), so their powers pass
        const double xm[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
        const double xt[6] = {0.97, 0.05, -0.45, -0.88, -0.52, 0.86};
        const double xv[6] = {1.01, -0.07, -0.55, -0.85, -0.49, 0.89};
        setLoad(mOkud, xm, 1.01, 0.98);
        setLoad(tirkod, xt, 0.99, 1.03);
        setLoad(veltud, xv, 1.02, 0.97);
        const double xh[6] = {0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
        setLoad(hespod, xh, 1.01, 0.99);
    }

    // The torn-part values of a load at bus voltage x (reference voltage = V).
    LoadModel setLoad(const Load& l, const double* x, double Wg, double Wd) {
        double* T = modelTemps;
        double* w = m.w;
        double A = LoadModel::a(x), B = LoadModel::b(x);
        double V2 = (0.3333333333333333 * A) * (0.3333333333333333 * A) +
                    (0.3333333333333333 * B) * (0.3333333333333333 * B);
        w[l.Vo] = sqrt(V2);
        T[l.A] = A;
        T[l.B] = B;
        T[l.V2] = V2;
        T[l.U] = w[l.Vo] / w[l.Vo];
        T[l.iVo] = 1.0 / w[l.Vo];
        T[l.Wg] = Wg;
        T[l.Wd] = Wd;
        T[l.P] = pow(T[l.U], w[l.alpha]) * w[l.Po] * Wg;
        T[l.Q] = pow(T[l.U], w[l.beta]) * w[l.Qo] * Wd;
        T[l.S1] = T[l.P] * A + T[l.Q] * B;
        T[l.M9] = (A * A + B * B) * 0.1111111111111111;
        T[l.iM9] = 1.0 / T[l.M9];
        T[l.S2] = T[l.P] * B - T[l.Q] * A;
        return LoadModel{w[l.alpha], w[l.beta], w[l.Po], w[l.Qo], Wg, Wd, w[l.Vo]};
    }
};

// G1 and G2 of every load column of residual 12 (component k of the bus
// voltage, 0 = 1.re ... 5 = 3.im).
struct LoadColumn {
    const Load* load;
    int component, g1, g2;
};
const LoadColumn loadColumns[] = {
    {&mOkud, 4, 1419, 1425},  {&mOkud, 2, 1449, 1455},  {&mOkud, 1, 1467, 1471},
    {&mOkud, 5, 1487, 1491},  {&mOkud, 3, 1507, 1511},  {&mOkud, 0, 1521, 1525},
    {&tirkod, 5, 1555, 1560}, {&tirkod, 1, 1631, 1634}, {&tirkod, 3, 1657, 1662},
    {&tirkod, 4, 1675, 1678}, {&tirkod, 2, 1738, 1741}, {&tirkod, 0, 1757, 1760},
    {&veltud, 5, 1597, 1603}, {&veltud, 1, 1615, 1619}, {&veltud, 4, 1696, 1700},
    {&veltud, 2, 1718, 1724}, {&veltud, 0, 1772, 1776}, {&veltud, 3, 1792, 1796},
};

// HESPOD (columns 294, 296, 298, 299, 300, 302), the I[2].re share first.
const LoadColumn hespodColumns[] = {
    {&hespod, 5, 1293, 1279}, {&hespod, 4, 1318, 1308}, {&hespod, 2, 1340, 1332},
    {&hespod, 3, 1356, 1350}, {&hespod, 1, 1371, 1366}, {&hespod, 0, 1387, 1382},
};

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
    std::vector<LoadColumn> columns(loadColumns, loadColumns + sizeof loadColumns / sizeof *loadColumns);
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
    {1561, 0, 2, false, -1, false}, {1563, 0, 2, true, 1, false}, {1565, 2, 2, false, 1, true},
    {1566, 2, 2, true, 1, false},   {1635, 0, 0, false, 1, true}, {1637, 0, 0, true, 1, false},
    {1639, 1, 0, false, -1, false}, {1640, 1, 0, true, 1, false}, {1641, 2, 0, false, -1, false},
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
            for (int k = 0; k < 3; ++k)
                zy += (e.row == k ? zs : zm) * (k == e.column ? ys : ym);
            double part = e.imaginary ? zy.imag() : zy.real();
            double want = (flag == 0.0 ? 0.0 : e.sign * part) + (e.plusOne ? 1.0 : 0.0);
            if (flag == 0.0)
                EXPECT_TRUE(samebits(modelTemps[e.index], want)) << e.index;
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
    for (int k : {1102, 1125, 1142, 1159, 1163, 1168}) EXPECT_TRUE(samebits(modelTemps[k], 0.0)) << k;
}

// Products of line VELTUS3_VIRP_S3_1's impedance (w[370] to w[373]) with the
// switched shunt values Gs, Bs, Gm, Bm, -Bs, -Bm of the lines A
// (VELTUS3_VIRP_S3_1), B (VIRP_S3_NOLAKS3_1) and U (TIRKOS3_VIRP_S3_1), as
// the links before 14 leave them.
const int lineAProducts[4][18] = {
    {3736, 3873, 3788, 3908, 3754, 3771, 3731, 3870, 3781, 3906, 3748, 3764, 3732, 3871, 3782, 3907, 3749, 3765},
    {3746, 3728, 3763, 3780, 3885, 3898, 3743, 3726, 3760, 3778, 3880, 3891, 3744, 3727, 3762, 3779, 3881, 3892},
    {3786, 3904, 3734, 3868, 3769, 3752, 3784, 3901, 3733, 3865, 3766, 3750, 3785, 3903, 3730, 3867, 3768, 3747},
    {3758, 3776, 3741, 3724, 3896, 3883, 3756, 3774, 3739, 3722, 3893, 3882, 3757, 3775, 3740, 3723, 3895, 3879},
};

// Rows 54 to 59 (line VELTUS3_VIRP_S3_1): the junction
// sensitivities are rows of -E - Z_A*Y_J, and a, the derivative with respect
// to TIRKOS3.I[1].im, moves V_J by -Z_U*i*e1 and line A's current by -i*e1.
TEST(JacobianChunks01to18, JunctionSensitivitiesOfLineAMatchComplexArithmetic) {
    Chain c;
    c.fillSlots(23);
    double* T = modelTemps;
    const double* w = c.m.w;
    const int shunt[3] = {374, 412, 444};
    for (int z = 0; z < 4; ++z)
        for (int i = 0; i < 18; ++i) {
            int y = shunt[i / 6], kind = i % 6;
            double v = kind == 0 ? w[y] : kind == 1 ? w[y + 1] : kind == 2 ? w[y + 2]
                     : kind == 3 ? w[y + 3] : kind == 4 ? -w[y + 1] : -w[y + 3];
            T[lineAProducts[z][i]] = w[370 + z] * v;
        }
    T[3725] = T[3722] + T[3723] + T[3724];
    T[3742] = T[3739] + T[3740] + T[3741];
    T[3777] = T[3774] + T[3775] + T[3776];
    T[3759] = T[3756] + T[3757] + T[3758];
    T[3866] = -1.0 * T[3865];
    T[3869] = T[3866] - T[3867] - T[3868];
    T[3872] = T[3869] - T[3870] - T[3871];
    c.run(1);  // link 1 switches the shunt values that link 13 multiplies
    Complex ys = 0, ym = 0;
    for (int y : shunt) {
        ys += Complex(w[y], w[y + 1]);
        ym += Complex(w[y + 2], w[y + 3]);
    }
    Complex zs(w[370], w[371]), zm(w[372], w[373]);
    // holders (1.re, 1.im, 2.re, 2.im, 3.re, 3.im) of rows 54 to 59
    const int holders[6][6] = {{3738, 3755, 3789, 3772, 3798, 3793},
                               {3876, 3887, 3911, 3899, 3923, 3918}, {3984, 3989, 3998, 3993, 4007, 4002},
                               {4060, 4066, 4076, 4070, 4085, 4080}, {4137, 4141, 4149, 4145, 4158, 4153},
                               {4217, 4221, 4229, 4225, 4238, 4233}};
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
                    EXPECT_TRUE(samebits(n[k] + 0.0, unit)) << row.holder[k];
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
            EXPECT_TRUE(samebits(T[4329], w[441]));
            EXPECT_TRUE(samebits(T[4336], -0.8660254037844386 * w[441] - w[442]));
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
                EXPECT_TRUE(samebits(modelTemps[k] + 0.0, 0.0)) << k;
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
        EXPECT_TRUE(samebits(modelTemps[4684], -1.0 * w[479]));
        if (flag == 0.0) EXPECT_TRUE(samebits(modelTemps[4698], 0.0));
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
            EXPECT_TRUE(samebits(modelTemps[s.index], want)) << s.index << " flag " << flag;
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
    EXPECT_TRUE(samebits(T[1391], t1391));
    double t1436 = 0.4999999999999997 * w[105];
    double t1437 = T[1072] - 1.7320508075688783 * T[1187];
    t1437 = t1437 - t1436;
    EXPECT_TRUE(samebits(T[1437], t1437));
    double t1389 = 0.8660254037844386 * w[104];
    EXPECT_TRUE(samebits(T[1389], t1389));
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
    EXPECT_TRUE(samebits(modelTemps[1406], 0.0));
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
    EXPECT_EQ(modelErrorText(),
              "\nModel error - power: (" + std::string(mOkusRootText) + ") ** (-0.5) = (0) ** (-0.5)\n");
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

}  // namespace
