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
                        oskarilJacobianChunk16, oskarilJacobianChunk17, oskarilJacobianChunk18};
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
        if (flag == 0.0) { EXPECT_TRUE(samebits(modelTemps[4698], 0.0)); }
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
            if (flag == 0.0) { EXPECT_EQ(modelTemps[g.index], 0.0) << g.index; }
        }
        EXPECT_TRUE(samebits(modelTemps[4884], -1.0 * w[555]));
        EXPECT_TRUE(samebits(modelTemps[4986], -1.0 * w[593]));
        // the switched values the bus rows read elsewhere
        const Switched kfn[] = {{4886, 558, false}, {4888, 559, true}, {4891, 561, true},
                                {4893, 560, false}, {4899, 559, false}, {4904, 561, false},
                                {4987, 597, false}, {4989, 598, false}, {4991, 596, false},
                                {4994, 599, false}, {5000, 599, true},  {5006, 597, true}};
        for (const Switched& s : kfn) {
            double want = flag == 0.0 ? 0.0 : s.negated ? -w[s.slot] : w[s.slot];
            EXPECT_TRUE(samebits(modelTemps[s.index], want)) << s.index << " flag " << flag;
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
        double got[6] = {T[5114] - T[5115] + T[5107] + T[5107], T[5111] - T[5112] + T[5098] + T[5098],
                         T[5108], T[5109], T[5104] - T[5105] - T[5106] + T[5107],
                         T[5094] - T[5095] - T[5097] + T[5098]};
        for (int comp = 0; comp < 6; ++comp) {
            double want = flag == 0.0 ? 0.0 : chainSum(w, 630, 1362, 0, comp);
            EXPECT_NEAR(got[comp], want, 1e-14) << comp;
        }
        double a = 0.8660254037844386 * w[631] + w[632];
        EXPECT_TRUE(samebits(T[5084], a));
        double t5085 = 1.7320508075688776 * a;
        t5085 = t5085 - w[633];
        t5085 = t5085 - 0.5000000000000003 * w[631];
        EXPECT_TRUE(samebits(T[5085], t5085));
        double t5116 = -1.000000000000001 * a;
        t5116 = t5116 - 0.8660254037844383 * w[631];
        t5116 = t5116 + w[632];
        EXPECT_TRUE(samebits(T[5116], t5116));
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
        for (int k = 2662; k < 2874; ++k) T[k] = 0.2 + 0.0009 * ((k * 13u) % 701);
        // link 8's switched shunt values and products: (index, Z slot, Y slot, negated)
        const int products[][4] = {
            {2668, 142, 149, 1}, {2713, 142, 148, 0}, {2757, 142, 146, 0}, {2790, 142, 147, 1},
            {2826, 142, 149, 0}, {2833, 142, 147, 0}, {2709, 143, 148, 0}, {2739, 143, 149, 0},
            {2772, 143, 147, 0}, {2803, 143, 146, 0}, {2816, 143, 149, 1}, {2837, 143, 147, 1},
            {2672, 144, 147, 1}, {2708, 144, 149, 1}, {2716, 144, 148, 0}, {2738, 144, 146, 0},
            {2822, 144, 149, 0}, {2823, 144, 147, 0}, {2666, 145, 146, 0}, {2670, 145, 148, 0},
            {2712, 145, 149, 0}, {2715, 145, 147, 0}, {2817, 145, 147, 1}, {2820, 145, 149, 1}};
        for (const auto& pr : products) {
            double y = flag == 0.0 ? 0.0 : pr[3] ? -w[pr[2]] : w[pr[2]];
            T[pr[0]] = w[pr[1]] * y;
        }
        T[2845] = 0.8660254037844386 * w[145];  // link 8's row-20 multiple of Xm
        c.run(9);
        // (index, row, R_VEMS3 voltage component 0..5 = 1.re .. 3.im)
        const int fours[][3] = {{2875, 20, 1}, {2888, 21, 5}, {2893, 21, 2}, {2905, 21, 3},
                                {2914, 22, 5}, {2919, 22, 2}, {2931, 22, 1}, {2941, 23, 5},
                                {2950, 23, 0}, {2956, 23, 1}};
        for (const auto& f : fours)
            EXPECT_NEAR(T[f[0]], rdFourTerms(w, flag, f[1], f[2]), 1e-14) << f[0] << " flag " << flag;
        const int directs[][3] = {{2934, 4, 3}, {2935, 4, 1}, {2936, 4, 4}, {2958, 5, 4}};
        for (const auto& d : directs) {
            double want = flag == 0.0 ? 0.0 : directSum(w, 142, 146, d[1], d[2]);
            EXPECT_NEAR(T[d[0]], want, 1e-14) << d[0] << " flag " << flag;
            if (flag == 0.0) {
                EXPECT_TRUE(samebits(T[d[0]], 0.0)) << d[0];
            }
        }
        double pf = T[2678], qf = T[2680];
        double a21 = w[143] - 0.8660254037844386 * w[144];
        double a22 = 0.8660254037844386 * w[145] + w[144];
        double a23 = w[145] - 0.8660254037844386 * w[144];
        EXPECT_NEAR(T[2880], a21, 1e-15);
        EXPECT_NEAR(T[2913], a22, 1e-15);
        EXPECT_NEAR(T[2937], a23, 1e-15);
        EXPECT_NEAR(T[2886], -0.3333333333333333 * pf * w[144] - 0.6666666666666671 * qf * a21, 1e-14);
        EXPECT_NEAR(T[2939], -0.3333333333333333 * pf * w[144] - 0.6666666666666671 * qf * a23, 1e-14);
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
        EXPECT_TRUE(samebits(modelTemps[2959], -1.0 * w[183]));
        EXPECT_TRUE(samebits(modelTemps[3061], -1.0 * w[219]));
        const Switched murves[] = {{2961, 187, false}, {2963, 186, false}, {2966, 185, false},
                                   {2969, 184, false}, {2975, 185, true},  {2979, 187, true},
                                   {3062, 225, false}, {3064, 224, false}, {3067, 222, false},
                                   {3071, 223, false}, {3076, 223, true},  {3079, 225, true}};
        for (const Switched& s : murves) {
            double want = flag == 0.0 ? 0.0 : s.negated ? -w[s.slot] : w[s.slot];
            EXPECT_TRUE(samebits(modelTemps[s.index], want)) << s.index << " flag " << flag;
        }
    }
}

const Load bevrod = {229, 232, 233, 234, 235, 236, 237, 239, 240, 242, 245, 246, 256,
                     1939, 1940, 1947, 1948, 1963};
const Load wopmad = {259, 262, 263, 264, 265, 266, 267, 269, 270, 272, 275, 276, 286,
                     1898, 1899, 1906, 1907, 1922};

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
    const double chain[5] = {T[5355] - T[5356] + T[5170], T[5349], T[5352], T[5344] - T[5345] + T[5346], T[5339]};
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
    EXPECT_TRUE(samebits(modelTemps[5194], 0.0));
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

namespace {

// Row 17 (phase 3, imaginary part, of line VELTUS3_DWEKAS3_1), link 8's
// TIRKOS3 and VELTUS3 voltage columns: each column's last temporary plus the
// products the assembly adds (sign, Z slot, shunt flag, shunt slot) against
// -Im of phase 3 of Z (Y_J (1 + Z_T Y_T) + Y_T) e or Z (Y_VD + Y_VR + Y_VM +
// Y_VJ) e, plus the load term. The junction sums, pair and levers of links
// 6 and 7 are set to their meaning.
struct Row17Column {
    int col, last, phase;
    bool imag, tirkos;
    double c;
    int F, G, H, threeXH;
    std::vector<std::vector<int>> rest;
};

const Row17Column row17Columns[] = {
    {339, 2627, 1, true, true, 0.5, 1646, 1657, 1662, 0,
     {{1, 107, 422, 447}, {-1, 106, 422, 444}, {1, 107, 422, 445}, {-1, 104, 422, 446}, {1, 105, 422, 447}}},
    {340, 2631, 2, false, true, 0.5, 1666, 1675, 1678, 0,
     {{-1, 107, 422, 446}, {-1, 106, 422, 447}, {-1, 107, 422, 446}, {-1, 104, 422, 445}, {-1, 105, 422, 444}}},
    {343, 2636, 2, false, false, 0.5, 1687, 1696, 1700, 2354,
     {{-1, 105, 270, 298}, {-1, 106, 340, 377}, {-1, 107, 340, 376}, {-1, 106, 340, 377}, {-1, 107, 340, 376},
      {-1, 104, 340, 375}, {-1, 105, 340, 374}}},
    {344, 2641, 1, false, false, 0.5, 1707, 1718, 1724, 2361,
     {{-1, 105, 270, 300}, {-1, 106, 340, 377}, {-1, 107, 340, 376}, {-1, 106, 340, 375}, {-1, 107, 340, 374},
      {-1, 104, 340, 377}, {-1, 105, 340, 376}}},
    {345, 2647, 1, false, true, 0.5, 1729, 1738, 1741, 0,
     {{-1, 107, 422, 446}, {-1, 106, 422, 445}, {-1, 107, 422, 444}, {-1, 104, 422, 447}, {-1, 105, 422, 446}}},
    {346, 2651, 0, false, true, 0.1111111111111111, 1750, 1757, 1760, 0,
     {{-1, 107, 422, 444}, {-1, 106, 422, 447}, {-1, 107, 422, 446}, {-1, 104, 422, 447}, {-1, 105, 422, 446}}},
    {349, 2656, 0, false, false, 0.1111111111111111, 1765, 1772, 1776, 2378,
     {{-1, 105, 270, 300}, {-1, 106, 340, 375}, {-1, 107, 340, 374}, {-1, 106, 340, 377}, {-1, 107, 340, 376},
      {-1, 104, 340, 377}, {-1, 105, 340, 376}}},
    {350, 2661, 1, true, false, 0.5, 1783, 1792, 1796, 2383,
     {{1, 105, 270, 301}, {-1, 106, 340, 376}, {1, 107, 340, 377}, {-1, 106, 340, 374}, {1, 107, 340, 375},
      {-1, 104, 340, 376}, {1, 105, 340, 377}}},
};

typedef std::vector<std::vector<Complex>> Matrix3;

Matrix3 lineMatrix(Complex s, Complex m) {
    Matrix3 a(3, std::vector<Complex>(3, m));
    for (int i = 0; i < 3; ++i) a[i][i] = s;
    return a;
}

Matrix3 times(const Matrix3& a, const Matrix3& b) {
    Matrix3 p(3, std::vector<Complex>(3, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3; ++l) p[i][j] += a[i][l] * b[l][j];
    return p;
}

Matrix3 plus(const Matrix3& a, const Matrix3& b) {
    Matrix3 p = a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p[i][j] += b[i][j];
    return p;
}

TEST(JacobianChunks01to18, RowSeventeenVoltageColumnsMatchComplexArithmetic) {
    const int flags[] = {80, 42, 270, 340, 384, 422};
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(29);
        double* T = modelTemps;
        double* w = c.m.w;
        for (int f : flags) w[f] = flag;
        c.run(1);  // links 1 to 4: the switched shunt products and the load factors
        auto y = [&](int first) {
            return flag == 0.0 ? lineMatrix(0.0, 0.0)
                               : lineMatrix(Complex(w[first], w[first + 1]), Complex(w[first + 2], w[first + 3]));
        };
        Matrix3 zVd = lineMatrix(Complex(w[104], w[105]), Complex(w[106], w[107]));
        Matrix3 zT = lineMatrix(Complex(w[440], w[441]), Complex(w[442], w[443]));
        Matrix3 yJ = plus(plus(y(374), y(412)), y(444));
        Matrix3 m = times(zVd, yJ);
        // row 17's junction sums S1 .. S6, pair, levers and y of VELTUS3
        T[2532] = -m[2][0].imag();
        T[2536] = -m[2][0].real();
        T[2540] = -m[2][1].real();
        T[2544] = -m[2][1].imag();
        T[2548] = -m[2][2].real();
        T[2553] = -m[2][2].imag();
        T[2555] = 0.37;
        T[2561] = -0.61;
        T[2603] = 0.83;
        T[2608] = -0.29;
        T[2571] = w[107] - 0.8660254037844386 * w[106];
        T[2354] = 3.0 * (w[106] * T[1700]);
        T[2361] = 3.0 * (w[106] * T[1724]);
        T[2378] = 3.0 * (w[106] * T[1776]);
        T[2383] = 3.0 * w[106] * T[1796];
        c.run(8);
        Matrix3 one = lineMatrix(1.0, 0.0);
        Matrix3 tirkos = times(zVd, plus(times(yJ, plus(one, times(zT, y(444)))), y(444)));
        Matrix3 veltus = times(zVd, plus(plus(y(108), y(70)), plus(y(298), y(374))));
        for (const Row17Column& col : row17Columns) {
            const Matrix3& d = col.tirkos ? tirkos : veltus;
            Complex e = col.imag ? Complex(0.0, 1.0) : Complex(1.0, 0.0);
            double load;
            if (col.tirkos)
                load = T[33] * T[1543] * col.c * (T[2603] * T[col.F]) + 6.0000000000000036 * T[2561] * T[col.G] +
                       3.0 * T[2555] * T[col.H];
            else
                load = T[64] * T[1584] * col.c * T[2608] * T[col.F] + 6.0000000000000036 * T[2571] * T[col.G] +
                       T[col.threeXH];
            double want = -(d[2][col.phase] * e).imag() + load;
            double rest = 0.0;
            for (const auto& r : col.rest) rest += r[0] * w[r[1]] * (w[r[2]] == 0.0 ? 0.0 : w[r[3]]);
            EXPECT_NEAR(T[col.last] + rest, want, 1e-13) << "column " << col.col << " flag " << flag;
            if (flag == 0.0) {
                // no shunt anywhere: the entry is the load term alone, bit for bit
                double bits = col.tirkos ? T[33] * T[1543] * col.c * (T[2603] * T[col.F]) +
                                               6.0000000000000036 * T[2561] * T[col.G] +
                                               3.0 * T[2555] * T[col.H]
                                         : T[64] * T[1584] * col.c * T[2608] * T[col.F] +
                                               6.0000000000000036 * T[2571] * T[col.G] + T[col.threeXH];
                EXPECT_TRUE(samebits(T[col.last], bits)) << "column " << col.col;
            }
        }
    }
}

// Row 42 of line VELTUS3_M_OKUS3_1 by central differences of the residual,
// written from the circuit: I_p of the line = Y7 (V_VELTUS3 + V_M_OKUS3) -
// I_n, I_n = -(I_p of HESPOS3_M_OKUS3_1 - I_M_OKUS3 + I_n of
// MIRTOKS3_M_OKUS3_0), I_p of HESPOS3_M_OKUS3_1 = Y8 (V_M_OKUS3 + V_HESPOS3)
// - I_HESPOS3; two components of I_M_OKUS3 come from load M_OKUD, the real
// parts of I_HESPOS3 are 1e-100 minus the pin current of HESPOD, whose
// phases 1 and 2 come from that load. Both loads see U = 1, as the torn
// part leaves them.
struct Row42 {
    const double* w;
    double Po[2], Qo[2];
    // x: V_VELTUS3 (0-5), V_M_OKUS3 (6-11), V_HESPOS3 (12-17), I_n of
    // MIRTOKS3_M_OKUS3_0 (18-23), I_M_OKUS3 1.re, 2.im, 3.re, 3.im (24-27),
    // I_HESPOS3 1.im, 2.im, 3.im (28-30), HESPOD's pin current 3.re (31)
    double operator()(const double* x) const {
        auto V = [&](int k, int p) { return Complex(x[k + 2 * p], x[k + 2 * p + 1]); };
        auto M = [&](int k, int i, int j) {
            return i == j ? Complex(w[k], w[k + 1]) : Complex(w[k + 2], w[k + 3]);
        };
        double s1[2], s2[2], m9[2];
        for (int l = 0; l < 2; ++l) {
            const double* v = x + (l == 0 ? 6 : 12);
            double A = LoadModel::a(v), B = LoadModel::b(v);
            m9[l] = (A * A + B * B) / 9;
            s1[l] = Po[l] * A + Qo[l] * B;
            s2[l] = Po[l] * B - Qo[l] * A;
        }
        double i1re = x[24], i2im = x[25], i3re = x[26], i3im = x[27];
        double i2re = 6 * (s1[0] / m9[0] / 9 - (0.8660254037844387 * i2im - i1re + 0.5 * i3re - 0.8660254037844384 * i3im) / 3);
        double i1im = (0.5 * i2im - 0.8660254037844387 * i2re + 0.5 * i3im + 0.8660254037844384 * i3re) - s2[0] / m9[0] / 3;
        Complex iM[3] = {Complex(i1re, i1im), Complex(i2re, i2im), Complex(i3re, i3im)};
        double n1 = x[28], n2 = x[29], n3 = x[30], l3 = x[31];
        double l2 = (s2[1] / m9[1] / 3 + n1 - 0.5 * n2 + 0.8660254037844384 * l3 - 0.5 * n3) / 0.8660254037844387;
        double l1 = s1[1] / m9[1] / 3 - 0.8660254037844387 * n2 + 0.5 * l2 + 0.8660254037844384 * n3 + 0.5 * l3;
        Complex iH[3] = {Complex(-l1, n1), Complex(-l2, n2), Complex(-l3, n3)};
        Complex drop = 0.0;
        for (int j = 0; j < 3; ++j) {
            Complex ip8 = -iH[j], ip7 = 0.0;
            for (int k = 0; k < 3; ++k) ip8 += M(330, j, k) * (V(6, k) + V(12, k));
            Complex in7 = -(ip8 - iM[j] + V(18, j));
            for (int k = 0; k < 3; ++k) ip7 += M(298, j, k) * (V(0, k) + V(6, k));
            ip7 -= in7;
            for (int k = 0; k < 3; ++k) ip7 -= M(298, j, k) * V(0, k);
            drop += M(294, 0, j) * ip7;
        }
        return (V(0, 0) - V(6, 0) - drop).real();
    }
};

TEST(JacobianChunks01to18, LineVmRowFortyTwoMatchesFiniteDifferences) {
    Chain c;
    c.fillSlots(53);
    c.run(1);
    const double* T = modelTemps;
    const double* w = c.m.w;
    Row42 r{w, {w[mOkud.Po] * 1.01, w[hespod.Po] * 1.01}, {w[mOkud.Qo] * 0.98, w[hespod.Qo] * 0.99}};
    double x[32] = {0.3, -0.2, 0.1, 0.4, -0.5, 0.2, 1.02, -0.11, -0.58, -0.83, -0.47, 0.91,
                    0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
    for (int k = 18; k < 32; ++k) x[k] = 0.1 * (k - 25);
    // (variable, entry as the positions table forms it)
    const std::pair<int, double> entries[] = {
        {5, T[3370] - T[3371]},                                                          // VELTUS3 3.im
        {0, T[3361] - T[3360] + 1.0},                                                    // VELTUS3 1.re
        {10, T[3325] - T[3328] - T[3327] + T[3326] - T[3301] - T[3300]},                 // M_OKUS3 3.re
        {6, T[3357] - T[3358] - T[3324] + T[3318] - T[3314] - T[3298] - 1.0},            // M_OKUS3 1.re
        {17, T[3288] - T[3292] - T[3291] - T[3289] + T[3290] - 3.0 * w[294] * T[1293]},  // HESPOS3 3.im
        {12, T[3313] - T[3314] - T[3298] - T[3298] + T[3294] - 3.0 * w[294] * T[1387]},  // HESPOS3 1.re
        {24, w[294] + 2.0 * T[3281]},
        {28, 1.1547005383792515 * (T[3278] - T[3302]) - w[295]},
        {31, T[3279] + 2.0 * T[3278]},
        {19, w[295]},
    };
    for (const auto& e : entries) {
        double up[32], down[32];
        memcpy(up, x, sizeof x);
        memcpy(down, x, sizeof x);
        up[e.first] += 1e-6;
        down[e.first] -= 1e-6;
        double want = (r(up) - r(down)) / 2e-6;
        EXPECT_NEAR(e.second, want, 1e-7 * (1.0 + fabs(want))) << "variable " << e.first;
    }
}

// Line VELTUS3_M_OKUS3_1 switched off: row 42's direct sums and the chain
// sums of its VELTUS3 columns are 0; a NaN switch evaluates them.
TEST(JacobianChunks01to18, LineVmSwitchClearsRowFortyTwoSums) {
    for (double flag : {0.0, -0.0, nan("")}) {
        Chain c;
        c.fillSlots(59);
        c.m.w[270] = flag;
        c.run(1);
        for (int k = 3360; k <= 3371; ++k) {
            if (flag == 0.0)
                EXPECT_EQ(modelTemps[k], 0.0) << k;
            else
                EXPECT_NE(modelTemps[k], 0.0) << k;
        }
        EXPECT_TRUE(samebits(modelTemps[3372], -1.0 * c.m.w[295]));
    }
}

}  // namespace

namespace {

// Rows 16 and 17 (phase 3, real and imaginary part, of line
// VELTUS3_DWEKAS3_1), link 7's M_OKUS3 and VELTUS3 voltage columns: each
// column's last temporary plus the products the assembly adds (sign, Z slot,
// shunt flag, shunt slot) against the row's part of phase 3 of
// -Z (Y_VM + Y_HM) e or -Z (Y_VD + Y_VR + Y_VM + Y_VJ) e, plus the load term.
// The 3 x H products of rows 14 and 15 (links 5 and 6) are set to their
// meaning.
struct Row16Column {
    int row, col, last, phase;
    bool imag, veltus;
    double c;
    int F, G, H, threeXH;
    std::vector<std::vector<int>> rest;
};

const Row16Column link7Columns[] = {
    {16, 314, 2458, 1, false, false, 0.5, 1439, 1449, 1455, 2119,
     {{-1, 106, 270, 298}, {1, 107, 270, 299}, {-1, 104, 308, 332}, {1, 105, 308, 333}, {-1, 104, 270, 300},
      {1, 105, 270, 301}}},
    {16, 315, 2460, 0, true, false, 0.1111111111111111, 1460, 1467, 1471, 2123,
     {{1, 106, 270, 301}, {1, 107, 270, 300}, {1, 104, 308, 333}, {1, 105, 308, 332}, {1, 104, 270, 301},
      {1, 105, 270, 300}}},
    {17, 311, 2591, 2, false, false, 0.5, 1405, 1419, 1425, 2294,
     {{-1, 106, 270, 301}, {-1, 107, 270, 300}, {-1, 104, 308, 331}, {-1, 105, 308, 330}, {-1, 104, 270, 299},
      {-1, 105, 270, 298}}},
    {16, 337, 2484, 0, true, true, 0.1111111111111111, 1608, 1615, 1619, 2153,
     {{1, 105, 80, 110}, {1, 104, 42, 73}, {1, 105, 42, 72}, {1, 104, 270, 301}, {1, 105, 270, 300},
      {1, 104, 340, 377}, {1, 105, 340, 376}}},
    {16, 343, 2502, 2, false, true, 0.5, 1687, 1696, 1700, 2175,
     {{1, 107, 42, 73}, {-1, 106, 270, 300}, {1, 107, 270, 301}, {-1, 106, 340, 376}, {1, 107, 340, 377},
      {-1, 104, 80, 108}, {1, 105, 80, 109}, {-1, 104, 42, 70}, {1, 105, 42, 71}, {-1, 104, 270, 298},
      {1, 105, 270, 299}, {-1, 104, 340, 374}, {1, 105, 340, 375}}},
    {17, 330, 2612, 2, true, true, 0.5, 1582, 1597, 1603, 2325,
     {{1, 107, 42, 73}, {-1, 106, 270, 300}, {1, 107, 270, 301}, {-1, 106, 340, 376}, {1, 107, 340, 377},
      {-1, 104, 80, 108}, {1, 105, 80, 109}, {-1, 104, 42, 70}, {1, 105, 42, 71}, {-1, 104, 270, 298},
      {1, 105, 270, 299}, {-1, 104, 340, 374}, {1, 105, 340, 375}}},
};

TEST(JacobianChunks01to18, RowsSixteenAndSeventeenBusVoltageColumnsMatchComplexArithmetic) {
    const int flags[] = {80, 42, 270, 308, 340, 384, 422};
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(37);
        double* T = modelTemps;
        double* w = c.m.w;
        for (int f : flags) w[f] = flag;
        c.run(1);  // links 1 to 4: the switched shunt products and the load factors
        T[2119] = 3.0 * w[107] * T[1455];
        T[2123] = 3.0 * w[107] * T[1471];
        T[2294] = 3.0 * w[106] * T[1425];
        T[2153] = 3.0 * (w[107] * T[1619]);
        T[2175] = 3.0 * (w[107] * T[1700]);
        T[2325] = 3.0 * (w[106] * T[1603]);
        T[1880] = w[107] * (w[42] == 0.0 ? 0.0 : -w[73]);  // link 5's Xm times a shunt value of VELTUS3_R_VEMS3_1
        c.run(7);
        auto y = [&](int first) {
            return flag == 0.0 ? lineMatrix(0.0, 0.0)
                               : lineMatrix(Complex(w[first], w[first + 1]), Complex(w[first + 2], w[first + 3]));
        };
        Matrix3 zVd = lineMatrix(Complex(w[104], w[105]), Complex(w[106], w[107]));
        Matrix3 mokus = times(zVd, plus(y(298), y(330)));
        Matrix3 veltus = times(zVd, plus(plus(y(108), y(70)), plus(y(298), y(374))));
        for (const Row16Column& col : link7Columns) {
            const Matrix3& d = col.veltus ? veltus : mokus;
            Complex e = col.imag ? Complex(0.0, 1.0) : Complex(1.0, 0.0);
            Complex entry = -(d[2][col.phase] * e);
            double lever, yy, threeXH;
            if (col.row == 16) {
                lever = col.veltus ? T[2474] : T[2453];
                yy = T[2429];
                threeXH = -T[col.threeXH];
            } else {
                lever = col.veltus ? T[2608] : T[2589];
                yy = T[2571];
                threeXH = T[col.threeXH];
            }
            double load = col.veltus ? T[64] * T[1584] * col.c * lever * T[col.F]
                                     : T[94] * T[1407] * col.c * lever * T[col.F];
            load = load + 6.0000000000000036 * yy * T[col.G];
            load = load + threeXH;
            double want = (col.row == 16 ? entry.real() : entry.imag()) + load;
            double rest = 0.0;
            for (const auto& r : col.rest) rest += r[0] * w[r[1]] * (w[r[2]] == 0.0 ? 0.0 : w[r[3]]);
            EXPECT_NEAR(T[col.last] + rest, want, 1e-13)
                << "row " << col.row << " column " << col.col << " flag " << flag;
            if (flag == 0.0) {
                // no shunt anywhere: the last temporary is the load term alone, bit for bit
                EXPECT_TRUE(samebits(T[col.last], load)) << "row " << col.row << " column " << col.col;
            }
        }
    }
}

}  // namespace

namespace {

// Links 5 and 6 (rows 13 to 15 of line VELTUS3_DWEKAS3_1), run through the
// whole chain. The line's own shunt columns (DWEKAS3 voltage) cancel to the
// own component; the bus voltage columns (with the terms the assembly adds)
// against the row's part of -Z (sum of the switched shunt matrices of the
// lines met) e plus Z dI, dI the load's bus-current derivative by central
// differences with the reference voltage following the magnitude.
struct Row13Dwekas {
    int row, col;
    double own;
    std::vector<int> plus, minus;  // the entry: sum of plus minus sum of minus
};

const Row13Dwekas dwekasEntries[] = {
    {13, 215, 0.0, {1247, 1894, 1232}, {}},
    {13, 216, 1.0, {1243, 1896}, {}},
    {13, 217, 0.0, {}, {1897, 1899, 1223, 1215, 1900, 1901}},
    {13, 218, 0.0, {}, {1902, 1904, 1215}},
    {13, 219, 0.0, {1239, 1905, 1234, 1891, 1235, 1893}, {}},
    {13, 225, 0.0, {}, {1906, 1907}},
    {14, 216, 0.0, {1225}, {2083, 1224, 1901, 1900, 1215}},
    {14, 217, 0.0, {1239, 2084, 1232, 1892, 1235, 1893}, {}},
    {14, 225, 1.0, {1243, 2087, 1235, 1893, 1235, 1893}, {}},
    {15, 215, 1.0, {1243, 2263, 1235, 1240, 1895}, {}},
    {15, 216, 0.0, {1247, 2264, 1234, 1235, 1893}, {}},
    {15, 217, 0.0, {1897, 2265, 1215, 1223, 1224}, {}},
    {15, 219, 0.0, {1239, 2267, 1235, 1234, 1232}, {}},
    {15, 225, 0.0, {1902, 2268, 1228, 1215, 1215}, {}},
};

double dwekasEntry(const Row13Dwekas& e, const double* T) {
    double s = e.own;
    for (int k : e.plus) s += T[k];
    double m = 0.0;
    for (int k : e.minus) m += T[k];
    return s - m;
}

TEST(JacobianChunks01to18, LineOwnShuntColumnsOfRowsThirteenToFifteenCancel) {
    for (double flag : {1.0, 0.0, -0.0, (double)NAN}) {
        Chain c;
        c.fillSlots(41);
        c.m.w[80] = flag;
        modelTemps[2123] = NAN;
        c.run(1);  // a later link may stop the run; link 5 has no division or power
        ASSERT_FALSE(isnan(modelTemps[2123]));
        const double* T = modelTemps;
        for (const Row13Dwekas& e : dwekasEntries) {
            double got = dwekasEntry(e, T);
            if (flag == 0.0) {
                EXPECT_EQ(got, e.own) << "row " << e.row << " column " << e.col;
            } else {
                EXPECT_NEAR(got, e.own, 1e-14) << "row " << e.row << " column " << e.col << " flag " << flag;
            }
        }
        for (int k : {1897, 1902, 1906, 1894, 1904, 1907}) {
            if (flag == 0.0) {
                EXPECT_EQ(T[k], 0.0) << "T[" << k << "]";
            } else {
                EXPECT_NE(T[k], 0.0) << "T[" << k << "] flag " << flag;
            }
        }
    }
}

struct BusColumn {
    int row, col, phase;  // the column's component of the bus voltage
    bool imag;
    int bus;         // 0: M_OKUS3 (lines VM, HM), 1: HESPOS3 (HM), 2: VELTUS3 (VD, VR, VM, VJ)
    int last;
    std::vector<int> rest;  // signed indices the assembly adds (negative: subtracted)
};

const BusColumn busColumns[] = {
    {13, 311, 2, false, 0, 1936, {-1937}},
    {13, 315, 0, true, 0, 1947, {-1948}},
    {13, 316, 2, true, 0, 1953, {}},
    {13, 294, 2, true, 1, 1915, {}},
    {13, 300, 0, true, 1, 1926, {1912, 1912}},
    {13, 298, 1, false, 1, 1922, {1917, -1920, -1284}},
    {13, 350, 1, true, 2, 2032, {-1893, -1204, -1880, -1429, 1393, -1098, 1079}},
    {13, 343, 2, false, 2, 2002, {-1224, 1197, -1196, 1496, -1495, -1843, -1128}},
    {14, 296, 2, false, 1, 2096, {-2097, -1310, 1297, -1313, 1312}},
    {15, 294, 2, true, 1, 2274, {-2275, -1310, -1319, 1298, -1313}},
    {15, 302, 0, false, 1, 2287, {-2288, 1286, -1284, 1282, -1250}},
    {15, 343, 2, false, 2, 2357, {-1196, 1496, -1495, -1843, -1128}},
    // link 7's column 349 of row 15, which adds link 6's T[2350]
    {15, 349, 0, false, 2, 2381, {-1224, -1215, 1198, 1496, -1847}},
};

// The load's share of the bus current per unit of bus voltage component k:
// (d I[1].im, d I[2].re) for M_OKUD and VELTUD, (d pin I[1].re, d pin I[2].re)
// for HESPOD, with Vo following the magnitude.
void loadDerivative(const Load& l, const double* w, const double* x, int k, double Wg, double Wd,
                    double* d1, double* d2) {
    const double h = 1e-6;
    double f[2][2];
    for (int s = 0; s < 2; ++s) {
        double v[6];
        memcpy(v, x, sizeof v);
        v[k] += s == 0 ? h : -h;
        double A = LoadModel::a(v), B = LoadModel::b(v);
        double V = sqrt((A / 3) * (A / 3) + (B / 3) * (B / 3));
        LoadModel m{w[l.alpha], w[l.beta], w[l.Po], w[l.Qo], Wg, Wd, V};
        m.shares(v, &f[s][0], &f[s][1]);
    }
    double df1 = (f[0][0] - f[1][0]) / (2 * h), df2 = (f[0][1] - f[1][1]) / (2 * h);
    if (&l == &hespod) {
        // the pin current's torn phases: l2 from the I[1].im share, l1 from l2
        *d2 = (-3.0 * df2) / 0.8660254037844387;
        *d1 = 3.0 * df1 + 0.4999999999999998 * *d2;
    } else {
        *d2 = 6.0000000000000036 * df1;
        *d1 = -0.8660254037844387 * *d2 + 3.0 * df2;
    }
}

TEST(JacobianChunks01to18, RowsThirteenToFifteenBusVoltageColumnsMatchComplexArithmeticAndTheLoads) {
    const int flags[] = {80, 42, 270, 308, 340, 384, 422};
    const double xm[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
    const double xv[6] = {1.01, -0.07, -0.55, -0.85, -0.49, 0.89};
    const double xh[6] = {0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(43);
        double* w = c.m.w;
        for (int f : flags) w[f] = flag;
        modelTemps[2381] = NAN;
        c.run(1);  // a later link may stop the run; links 5 to 7 have no division or power
        ASSERT_FALSE(isnan(modelTemps[2381]));
        const double* T = modelTemps;
        auto y = [&](int first) {
            return flag == 0.0 ? lineMatrix(0.0, 0.0)
                               : lineMatrix(Complex(w[first], w[first + 1]), Complex(w[first + 2], w[first + 3]));
        };
        Matrix3 zVd = lineMatrix(Complex(w[104], w[105]), Complex(w[106], w[107]));
        Matrix3 shunts[3] = {times(zVd, plus(y(298), y(330))), times(zVd, y(330)),
                             times(zVd, plus(plus(y(108), y(70)), plus(y(298), y(374))))};
        const Load* loads[3] = {&mOkud, &hespod, &veltud};
        const double* volts[3] = {xm, xh, xv};
        const double wg[3] = {1.01, 1.01, 1.02}, wd[3] = {0.98, 0.99, 0.97};
        for (const BusColumn& b : busColumns) {
            int p = b.row == 13 ? 0 : 1;
            bool imagRow = b.row != 14;
            Complex e = b.imag ? Complex(0.0, 1.0) : Complex(1.0, 0.0);
            Complex shunt = -(shunts[b.bus][p][b.phase] * e);
            double d1, d2;
            loadDerivative(*loads[b.bus], w, volts[b.bus], 2 * b.phase + (b.imag ? 1 : 0), wg[b.bus],
                           wd[b.bus], &d1, &d2);
            // dI = (i d1, d2, 0) at M_OKUS3 and VELTUS3, (-d1, -d2, 0) at HESPOS3
            // (its real parts are minus the pin current)
            Complex dI[2] = {b.bus == 1 ? Complex(-d1, 0.0) : Complex(0.0, d1), b.bus == 1 ? -d2 : d2};
            Complex load = zVd[p][0] * dI[0] + zVd[p][1] * dI[1];
            double want = imagRow ? shunt.imag() + load.imag() : shunt.real() + load.real();
            double got = T[b.last];
            for (int r : b.rest) got += r > 0 ? T[r] : -T[-r];
            EXPECT_NEAR(got, want, 1e-6 * (1.0 + fabs(want)))
                << "row " << b.row << " column " << b.col << " flag " << flag;
        }
    }
}

}  // namespace

namespace {

// Rows 43 to 48 (link 11): rows 43 to 47 of line VELTUS3_M_OKUS3_1 and row
// 48 of line HESPOS3_M_OKUS3_1 by central differences of the residuals,
// written from the circuit as for row 42; row 48 is
// Re(V_M_OKUS3 - V_HESPOS3 - Z8 (I_p - Y8 V_M_OKUS3)) of phase 1 with I_p =
// Y8 (V_M_OKUS3 + V_HESPOS3) - I_HESPOS3.
struct LineVmRows {
    const double* w;
    double Po[2], Qo[2];
    // x as for row 42
    double operator()(int row, const double* x) const {
        auto V = [&](int k, int p) { return Complex(x[k + 2 * p], x[k + 2 * p + 1]); };
        auto M = [&](int k, int i, int j) {
            return i == j ? Complex(w[k], w[k + 1]) : Complex(w[k + 2], w[k + 3]);
        };
        double s1[2], s2[2], m9[2];
        for (int l = 0; l < 2; ++l) {
            const double* v = x + (l == 0 ? 6 : 12);
            double A = LoadModel::a(v), B = LoadModel::b(v);
            m9[l] = (A * A + B * B) / 9;
            s1[l] = Po[l] * A + Qo[l] * B;
            s2[l] = Po[l] * B - Qo[l] * A;
        }
        double i1re = x[24], i2im = x[25], i3re = x[26], i3im = x[27];
        double i2re = 6 * (s1[0] / m9[0] / 9 - (0.8660254037844387 * i2im - i1re + 0.5 * i3re - 0.8660254037844384 * i3im) / 3);
        double i1im = (0.5 * i2im - 0.8660254037844387 * i2re + 0.5 * i3im + 0.8660254037844384 * i3re) - s2[0] / m9[0] / 3;
        Complex iM[3] = {Complex(i1re, i1im), Complex(i2re, i2im), Complex(i3re, i3im)};
        double n1 = x[28], n2 = x[29], n3 = x[30], l3 = x[31];
        double l2 = (s2[1] / m9[1] / 3 + n1 - 0.5 * n2 + 0.8660254037844384 * l3 - 0.5 * n3) / 0.8660254037844387;
        double l1 = s1[1] / m9[1] / 3 - 0.8660254037844387 * n2 + 0.5 * l2 + 0.8660254037844384 * n3 + 0.5 * l3;
        Complex iH[3] = {Complex(-l1, n1), Complex(-l2, n2), Complex(-l3, n3)};
        Complex ip8[3], ip7[3];
        for (int j = 0; j < 3; ++j) {
            ip8[j] = -iH[j];
            for (int k = 0; k < 3; ++k) ip8[j] += M(330, j, k) * (V(6, k) + V(12, k));
            Complex in7 = -(ip8[j] - iM[j] + V(18, j));
            ip7[j] = -in7;
            for (int k = 0; k < 3; ++k) ip7[j] += M(298, j, k) * (V(0, k) + V(6, k)) - M(298, j, k) * V(0, k);
        }
        Complex drop = 0.0;
        if (row == 48) {
            for (int j = 0; j < 3; ++j) {
                Complex u = ip8[j];
                for (int k = 0; k < 3; ++k) u -= M(330, j, k) * V(6, k);
                drop += M(326, 0, j) * u;
            }
            return (V(6, 0) - V(12, 0) - drop).real();
        }
        int p = (row - 42) / 2;
        for (int j = 0; j < 3; ++j) drop += M(294, p, j) * ip7[j];
        Complex r = V(0, p) - V(6, p) - drop;
        return row % 2 ? r.imag() : r.real();
    }
};

TEST(JacobianChunks01to18, LineVmRowsFortyThreeToFortyEightMatchFiniteDifferences) {
    Chain c;
    c.fillSlots(61);
    c.run(1);
    const double* T = modelTemps;
    const double* w = c.m.w;
    LineVmRows r{w, {w[mOkud.Po] * 1.01, w[hespod.Po] * 1.01}, {w[mOkud.Qo] * 0.98, w[hespod.Qo] * 0.99}};
    double x[32] = {0.3, -0.2, 0.1, 0.4, -0.5, 0.2, 1.02, -0.11, -0.58, -0.83, -0.47, 0.91,
                    0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
    for (int k = 18; k < 32; ++k) x[k] = 0.1 * (k - 25);
    // (row, variable, entry as the positions table forms it): a HESPOS3 and
    // an M_OKUS3 voltage column and a current column of each row
    struct Entry {
        int row, variable;
        double value;
    };
    const Entry entries[] = {
        {43, 13, T[3391] - T[3298] - T[3378] - T[3392] - 3.0 * w[295] * T[1371]},
        {43, 7, T[3412] - T[3324] - T[3324] - T[3411] - T[3298] - T[3378] - 1.0},
        {43, 24, w[295] + 2.0 * T[3373]},
        {43, 28, w[294] + 1.1547005383792515 * T[3375]},
        {43, 0, -1.0 * T[3432] - T[3433]},
        {44, 14, T[3448] - T[3298] - T[3298] + T[3294] - T[3449]},
        {44, 10, T[3461] - T[3327]},
        {44, 27, T[3315] + 1.7320508075688776 * T[3436] - (0.5000000000000003 * w[297])},
        {45, 12, T[3501] - T[3381] - T[3282] - T[3290] - T[3283] - T[3502]},
        {45, 9, T[3517] - T[3324] - T[3358] - T[3411] - T[3407] - T[3298] - T[3314] - T[3378] - 1.0},
        {45, 29, w[294] + T[3490] - 0.5773502691896255 * T[3485]},
        {46, 17, T[3529] - T[3289] - T[3289] - T[3310] + T[3307] - T[3442]},
        {46, 11, T[3544] - T[3342] + T[3335] + T[3339] - T[3310] + T[3307]},
        {46, 31, T[3279] - T[3446] + 0.9999999999999997 * ((-1.0 * w[296]) - (0.4999999999999997 * w[296]))},
        {47, 16, T[3561] - T[3393] - T[3282] - T[3282] - T[3307] - T[3492]},
        {47, 6, T[3577] - T[3401] - T[3335] - T[3345] - T[3382] - T[3283]},
        {47, 30, w[294] - T[3435] - 0.5773502691896262 * ((-1.0 * w[297]) - (0.4999999999999997 * w[297]))},
        {48, 12, T[3614] - T[3599] - T[3599] - T[3615] + T[3595] - 3.0 * w[326] * T[1387] - 1.0},
        {48, 8, -T[3599] - T[3601] - T[3602] + T[3595] + T[3600] + T[3596] - T[3618]},
        {48, 28, (-1.0 * w[327]) + 1.1547005383792515 * T[3588]},
        {48, 31, (-1.0 * w[328]) - (0.5000000000000003 * w[326]) + 0.9999999999999997 * T[3588]},
    };
    for (const Entry& e : entries) {
        double up[32], down[32];
        memcpy(up, x, sizeof x);
        memcpy(down, x, sizeof x);
        up[e.variable] += 1e-6;
        down[e.variable] -= 1e-6;
        double want = (r(e.row, up) - r(e.row, down)) / 2e-6;
        EXPECT_NEAR(e.value, want, 1e-7 * (1.0 + fabs(want))) << "row " << e.row << " variable " << e.variable;
    }
}

// The switches of lines VELTUS3_M_OKUS3_1 (w[270]) and HESPOS3_M_OKUS3_1
// (w[308]) in link 11: at 0.0 or -0.0 the direct sums and the chain sums of
// the VELTUS3 columns are 0, and row 48's products of line 8, which link 12
// reads, are 0 too; a NaN switch evaluates them. With the switch on, the
// direct sum and the chain sum of row 43's VELTUS3 1.re column are -Im and
// +Im of (Z7 Y7)(1,1), and row 48's of its M_OKUS3 1.re column -Re and -Re of
// (Z8 Y8)(1,1).
TEST(JacobianChunks01to18, LineVmLinkElevenSwitchesAndSumsMatchComplexArithmetic) {
    const int direct[] = {3428, 3430, 3432, 3553, 3555, 3557, 3583, 3617, 3618, 3619, 3620, 3621, 3623};
    const int chainSums[] = {3426, 3427, 3429, 3431, 3433, 3434, 3477, 3478, 3479, 3480, 3481,
                             3482, 3521, 3522, 3523, 3524, 3525, 3526, 3549, 3550, 3551, 3552,
                             3554, 3556, 3578, 3579, 3580, 3581, 3582, 3584, 3622};
    const int line8Products[] = {3585, 3586, 3591, 3592, 3593, 3594, 3595, 3596, 3599, 3600, 3601, 3602,
                                 3607, 3610, 3611, 3615};
    for (double flag : {0.0, -0.0, nan("")}) {
        Chain c;
        c.fillSlots(67);
        c.m.w[270] = flag;
        c.m.w[308] = flag;
        c.run(1);
        for (const int* list : {direct, chainSums, line8Products}) {
            int n = list == direct ? 13 : list == chainSums ? 31 : 16;
            for (int i = 0; i < n; ++i) {
                int k = list[i];
                if (flag == 0.0)
                    EXPECT_TRUE(samebits(modelTemps[k] + 0.0, 0.0)) << k;
                else
                    EXPECT_TRUE(modelTemps[k] != 0.0 && !isnan(modelTemps[k])) << k;
            }
        }
        // the negated reactance stays
        EXPECT_TRUE(samebits(modelTemps[3616], -1.0 * c.m.w[329]));
    }
    Chain c;
    c.fillSlots(71);
    c.run(1);
    const double* w = c.m.w;
    const double* T = modelTemps;
    Complex d7 = Complex(w[294], w[295]) * Complex(w[298], w[299]) +
                 2.0 * Complex(w[296], w[297]) * Complex(w[300], w[301]);
    Complex d8 = Complex(w[326], w[327]) * Complex(w[330], w[331]) +
                 2.0 * Complex(w[328], w[329]) * Complex(w[332], w[333]);
    EXPECT_NEAR(T[3432], -d7.imag(), 1e-14);
    EXPECT_NEAR(T[3433], d7.imag(), 1e-14);
    EXPECT_NEAR(T[3623], -d8.real(), 1e-14);
    EXPECT_NEAR(T[3622], -d8.real(), 1e-14);
    // row 46's written-out HESPOS3 3.im column, bit for bit
    EXPECT_TRUE(samebits(T[3529], 2.0 * T[3282] + T[127] * T[1267] * 0.5 * T[3528] * T[1265] +
                                      5.196152422706631 * w[296] * T[1279]));
}

}  // namespace

// Rows 13 to 15 as the network system produces them: torn part, residuals
// and the whole chain at the start values and at the solution, with the
// shunts on and off; each entry written out above (its temporaries and the
// terms the assembly adds) against the model's own derivative in dual
// numbers.
#include "../oskarilnetwork/networkcall.h"

namespace {

const int everyLineFlag[37] = {4,   42,  80,  118, 156, 194, 232, 270, 308,  340,  384,  422,  454,
                               492, 530, 568, 606, 644, 682, 720, 758, 796,  834,  872,  910,  948,
                               986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328, 1372};

// Every entry of rows 13 to 15 that links 5 and 6 serve and whose terms the
// assembly adds are known: row, column, constant, signed temporaries.
struct RowEntry {
    int row, col;
    double constant;
    std::vector<int> terms;
};
const RowEntry rowEntries[] = {
    {13, 215, 0.0, {1247, 1894, 1232}},
    {13, 216, 1.0, {1243, 1896}},
    {13, 217, 0.0, {-1897, -1899, -1223, -1215, -1900, -1901}},
    {13, 218, 0.0, {-1902, -1904, -1215}},
    {13, 219, 0.0, {1239, 1905, 1234, 1891, 1235, 1893}},
    {13, 225, 0.0, {-1906, -1907}},
    {14, 215, 0.0, {1229, -2082, -1228, -1903, -1900, -1215}},
    {14, 216, 0.0, {1225, -2083, -1224, -1901, -1900, -1215}},
    {14, 217, 0.0, {1239, 2084, 1232, 1892, 1235, 1893}},
    {14, 218, 0.0, {1247, 2085, 1232, 1892, 1234, 1891}},
    {14, 219, 0.0, {1245, -2086, -1223, -1901, -1224, -1898}},
    {14, 225, 1.0, {1243, 2087, 1235, 1893, 1235, 1893}},
    {15, 215, 1.0, {1243, 2263, 1235, 1240, 1895}},
    {15, 216, 0.0, {1247, 2264, 1234, 1235, 1893}},
    {15, 217, 0.0, {1897, 2265, 1215, 1223, 1224}},
    {15, 218, 0.0, {1906, 2266, 1215, 1901, 1223}},
    {15, 219, 0.0, {1239, 2267, 1235, 1234, 1232}},
    {15, 225, 0.0, {1902, 2268, 1228, 1215, 1215}},
    {13, 294, 0.0, {1915}},
    {13, 296, 0.0, {1918, -1919, -1920, -1284, 1294, -1251}},
    {13, 298, 0.0, {1922, 1917, -1920, -1284}},
    {13, 299, 0.0, {1924, 1909, 1912}},
    {13, 300, 0.0, {1926, 1912, 1912}},
    {13, 302, 0.0, {1928, 1917, 1917}},
    {14, 296, 0.0, {2096, -2097, -1310, 1297, -1313, 1312}},
    {14, 298, 0.0, {2099, -2100, -1388, 1373, -1310, 1297}},
    {14, 299, 0.0, {2101, -2102, -1282, 1250, -1282, 1250}},
    {14, 300, 0.0, {2103, -2104, -1286, 1284, -1282, 1250}},
    {14, 302, 0.0, {2105, -2106, -1313, 1312, -1310, 1297}},
    {14, 294, 0.0, {2093, -2094, -1282, -1294, -1286, 1284}},
    {15, 294, 0.0, {2274, -2275, -1310, -1319, 1298, -1313}},
    {15, 296, 0.0, {2277, -2278, -1250, -1251, 1286, -1284}},
    {15, 298, 0.0, {2280, -2281, -1250, -1357, 1282, -1250}},
    {15, 299, 0.0, {2283, -2284, -1310, -1388, 1373, -1310}},
    {15, 300, 0.0, {2285, -2286, -1313, 1312, -1310, 1297}},
    {15, 302, 0.0, {2287, -2288, 1286, -1284, 1282, -1250}},
    {13, 311, 0.0, {1936, -1937}},
    {13, 314, 0.0, {1942, -1458}},
    {13, 315, 0.0, {1947, -1948}},
    {13, 316, 0.0, {1953}},
    {13, 320, 0.0, {1957, -1946}},
    {13, 321, 0.0, {1961, -1458}},
    {13, 330, 0.0, {1976, -1429, -1098, 1079, -1232, -1892, -1202, -1881, -1434, 1432, -1156, 1146}},
    {13, 337, -1.0, {1981, -1529, -1101, 1087, -1235, -1893, -1204, -1880, -1429, 1393, -1098, 1079, -1235, -1893, -1204, -1880, -1429, 1393, -1098, 1079}},
    {13, 343, 0.0, {2002, -1224, 1197, -1196, 1496, -1495, -1843, -1128}},
    {13, 344, 0.0, {2009, -1215, 1195, -1192, -1937, -1458, -1806, -1105}},
    {13, 349, 0.0, {2025, -1192, -1937, -1458, -1806, -1105, 1219, -1215, 1195, -1192, -1937, -1458, -1806, -1105}},
    {13, 350, 0.0, {2032, -1893, -1204, -1880, -1429, 1393, -1098, 1079}},
    {15, 343, 0.0, {2357, -1196, 1496, -1495, -1843, -1128}},
    {13, 329, 0.0, {1966, 1149, -1089, 1077, -1155, 1145}},
    {13, 338, 0.0, {1987, 1084, -1089, 1077, -1089, 1077}},
    {13, 339, 0.0, {1991, 1149, -1155, 1145, -1089, 1077}},
    {13, 340, 0.0, {1995, -1132, -1805, -1104, -1842, -1127}},
    {13, 345, 0.0, {2015, -1132, -1842, -1127, -1805, -1104}},
    {13, 346, 0.0, {2019, -1108, -1805, -1104, -1805, -1104}},
    {14, 338, 0.0, {2162, 1127, 1846, 1132, 1805, 1104}},
    {14, 339, 0.0, {2166, 1104, 1809, 1108, 1805, 1104}},
    {14, 340, 0.0, {2170, 1077, -1152, 1149, -1155, 1145}},
    {14, 345, 0.0, {2189, 1077, -1093, 1084, -1089, 1077}},
    {14, 346, 0.0, {2193, 1145, -1152, 1149, -1089, 1077}},
    {15, 329, 0.0, {2317, 1077, -1152, 1149, -1155, 1145}},
    {15, 338, 0.0, {2341, 1145, -1152, 1149, -1089, 1077}},
    {15, 339, 0.0, {2345, 1077, -1093, 1084, -1089, 1077}},
    {15, 340, 0.0, {2349, -1104, -1846, -1132, -1842, -1127}},
    {15, 345, 0.0, {2370, -1104, -1809, -1108, -1805, -1104}},
    {15, 346, 0.0, {2374, -1842, -1127, -1132, -1805, -1104}},
    {14, 314, 0.0, {2120, -1529, 1527, -1310, 1297, -1429, 1393}},
    {14, 315, 0.0, {2124, 1493, -1282, 1250, -1475, 1458}},
    {14, 316, 0.0, {2127, -1497, 1493, -1286, 1284, -1496, 1495}},
    {14, 320, 0.0, {2130, -1478, 1473, -1282, 1250, -1475, 1458}},
    {14, 321, 0.0, {2133, -1435, 1427, -1310, 1297, -1429, 1393}},
    {15, 311, 0.0, {2295, -1493, 1286, -1284, 1496, -1495}},
    {15, 314, 0.0, {2299, 1478, -1473, 1282, -1250, 1475, -1458}},
    {15, 315, 0.0, {2303, 1427, -1310, 1297, -1429, 1393}},
    {15, 316, 0.0, {2306, -1435, 1427, -1313, 1312, -1434, 1432}},
    {15, 320, 0.0, {2309, -1529, 1527, -1310, 1297, -1429, 1393}},
    {15, 321, 0.0, {2312, 1497, -1493, 1282, -1250, 1475, -1458}},
    {14, 330, 0.0, {2149, 1196, -1496, 1495, 1843, 1128}},
    {14, 337, 0.0, {2156, 1215, -1195, 1192, -1475, 1458, 1806, 1105}},
    {14, 344, -1.0, {2183, 1393, -1098, 1079, -1240, 1242, -1209, -1890, -1529, 1527, -1101, 1087, -1235, 1237, -1204, -1880, -1429, 1393, -1098, 1079}},
    {14, 349, 0.0, {2200, 1237, -1204, -1880, -1429, 1393, -1098, 1079}},
    {14, 350, 0.0, {2207, 1215, -1195, 1192, -1475, 1458, 1806, 1105}},
    {15, 330, 0.0, {2328, -1881, -1434, 1432, -1156, 1146}},
    {15, 337, 0.0, {2335, 1237, -1204, -1880, -1429, 1393, -1098, 1079}},
    {15, 344, 0.0, {2364, -1215, 1195, -1192, 1475, -1458, -1806, -1105}},
};

// The chain from link 1 as the network system calls it; false if a model
// error ended it.
bool runWholeChain(NetworkCall& m) {
    std::vector<double> jac((size_t)networkSize * networkSize, 0.0);
    int32_t request = 0, QiErr = 0;
    jmp_buf recovery;
    jmp_buf* previous = errorJump;
    if (setjmp(recovery)) {
        errorJump = previous;
        errorStatus = 0;
        functionStack = nullptr;
        return false;
    }
    errorJump = &recovery;
    oskarilJacobianChunk1(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd,
                          m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr, jac.data(), networkSize);
    errorJump = previous;
    return true;
}

TEST(JacobianChunks01to18, RowsThirteenToFifteenAgreeWithTheModelsDualNumbers) {
    for (double shunts : {1.0, 0.0}) {
        for (bool solved : {false, true}) {
            NetworkCall m;
            m.simulationInfo[simFlagWord] |= flagQuiet;
            for (int f : everyLineFlag) m.w[f] = shunts;
            // shunt admittances of every line the rows meet, conductances and
            // mutual values included, so each of their products shows
            for (int first : {70, 108, 298, 330, 374, 412, 444})
                for (int k = 0; k < 4; ++k) m.w[first + k] = 1e-4 * (1.0 + 0.37 * k + 0.011 * first);
            // and mutual resistances of the line and of TIRKOS3_VIRP_S3_1
            m.w[106] += 0.02;
            m.w[442] += 0.01;
            m.startValues();
            if (solved) {
                ASSERT_EQ(m.solve(), 0);
            }
            m.residuals();
            ASSERT_TRUE(runWholeChain(m)) << "the chain stopped";
            const std::vector<double> exact = m.dualJacobian();
            const double* T = modelTemps;
            auto near = [&](int row, int col, double got) {
                double want = exact[row + (size_t)networkSize * col];
                EXPECT_NEAR(got, want, 1e-14 * (1.0 + fabs(want)))
                    << "row " << row << " column " << col << " shunts " << shunts << " solved " << solved;
            };
            for (const RowEntry& e : rowEntries) {
                double got = e.constant;
                for (int r : e.terms) got += r > 0 ? T[r] : -T[-r];
                near(e.row, e.col, got);
            }
            for (const BusColumn& b : busColumns) {
                if (b.row == 15 && b.col == 349) {  // link 7's, which adds T[2350]
                    double got = T[b.last];
                    for (int r : b.rest) got += r > 0 ? T[r] : -T[-r];
                    near(b.row, b.col, got);
                }
            }
        }
    }
}

}  // namespace
