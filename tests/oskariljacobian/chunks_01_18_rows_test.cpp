// Links 1 to 18 of the network Jacobian chain, the rows the links end: the
// voltage columns of rows 13 to 17 against complex arithmetic over the
// lines' shunts and the loads, rows 42 to 48 of the lines at M_OKUS3 against
// central differences of the residuals written from the circuit, and rows 13
// to 15 as the network system produces them against the model's dual
// numbers. The load and junction terms are chunks_01_18_lines_test's.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <complex>
#include <string>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "capture.h"
#include "chainlink.h"
#include "chunks01to18.h"
#include "jacobianchain.h"

namespace {

using namespace chunks01to18;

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
    {339,
     2627,
     1,
     true,
     true,
     0.5,
     1646,
     1657,
     1662,
     0,
     {{1, 107, 422, 447},
      {-1, 106, 422, 444},
      {1, 107, 422, 445},
      {-1, 104, 422, 446},
      {1, 105, 422, 447}}},
    {340,
     2631,
     2,
     false,
     true,
     0.5,
     1666,
     1675,
     1678,
     0,
     {{-1, 107, 422, 446},
      {-1, 106, 422, 447},
      {-1, 107, 422, 446},
      {-1, 104, 422, 445},
      {-1, 105, 422, 444}}},
    {343,
     2636,
     2,
     false,
     false,
     0.5,
     1687,
     1696,
     1700,
     2354,
     {{-1, 105, 270, 298},
      {-1, 106, 340, 377},
      {-1, 107, 340, 376},
      {-1, 106, 340, 377},
      {-1, 107, 340, 376},
      {-1, 104, 340, 375},
      {-1, 105, 340, 374}}},
    {344,
     2641,
     1,
     false,
     false,
     0.5,
     1707,
     1718,
     1724,
     2361,
     {{-1, 105, 270, 300},
      {-1, 106, 340, 377},
      {-1, 107, 340, 376},
      {-1, 106, 340, 375},
      {-1, 107, 340, 374},
      {-1, 104, 340, 377},
      {-1, 105, 340, 376}}},
    {345,
     2647,
     1,
     false,
     true,
     0.5,
     1729,
     1738,
     1741,
     0,
     {{-1, 107, 422, 446},
      {-1, 106, 422, 445},
      {-1, 107, 422, 444},
      {-1, 104, 422, 447},
      {-1, 105, 422, 446}}},
    {346,
     2651,
     0,
     false,
     true,
     0.1111111111111111,
     1750,
     1757,
     1760,
     0,
     {{-1, 107, 422, 444},
      {-1, 106, 422, 447},
      {-1, 107, 422, 446},
      {-1, 104, 422, 447},
      {-1, 105, 422, 446}}},
    {349,
     2656,
     0,
     false,
     false,
     0.1111111111111111,
     1765,
     1772,
     1776,
     2378,
     {{-1, 105, 270, 300},
      {-1, 106, 340, 375},
      {-1, 107, 340, 374},
      {-1, 106, 340, 377},
      {-1, 107, 340, 376},
      {-1, 104, 340, 377},
      {-1, 105, 340, 376}}},
    {350,
     2661,
     1,
     true,
     false,
     0.5,
     1783,
     1792,
     1796,
     2383,
     {{1, 105, 270, 301},
      {-1, 106, 340, 376},
      {1, 107, 340, 377},
      {-1, 106, 340, 374},
      {1, 107, 340, 375},
      {-1, 104, 340, 376},
      {1, 105, 340, 377}}},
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
        c.run(1);  // links 1 to 7: shunt products, load factors, y and 3 Xm products
        auto y = [&](int first) {
            return flag == 0.0 ? lineMatrix(0.0, 0.0)
                               : lineMatrix(Complex(w[first], w[first + 1]),
                                            Complex(w[first + 2], w[first + 3]));
        };
        Matrix3 zVd = lineMatrix(Complex(w[104], w[105]), Complex(w[106], w[107]));
        Matrix3 zT = lineMatrix(Complex(w[440], w[441]), Complex(w[442], w[443]));
        Matrix3 yJ = plus(plus(y(374), y(412)), y(444));
        Matrix3 m = times(zVd, yJ);
        // row 17's junction sums S1 .. S6, pair and levers (y of VELTUS3 and
        // the 3 Xm products are links 6 and 7's own, from the run above)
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
        c.run(8);
        Matrix3 one = lineMatrix(1.0, 0.0);
        Matrix3 tirkos = times(zVd, plus(times(yJ, plus(one, times(zT, y(444)))), y(444)));
        Matrix3 veltus = times(zVd, plus(plus(y(108), y(70)), plus(y(298), y(374))));
        for (const Row17Column& col : row17Columns) {
            const Matrix3& d = col.tirkos ? tirkos : veltus;
            Complex e = col.imag ? Complex(0.0, 1.0) : Complex(1.0, 0.0);
            double load;
            if (col.tirkos)
                load = T[33] * T[1543] * col.c * (T[2603] * T[col.F]) +
                       6.0000000000000036 * T[2561] * T[col.G] + 3.0 * T[2555] * T[col.H];
            else
                load = T[64] * T[1584] * col.c * T[2608] * T[col.F] +
                       6.0000000000000036 * T[2571] * T[col.G] + T[col.threeXH];
            double want = -(d[2][col.phase] * e).imag() + load;
            double rest = 0.0;
            for (const auto& r : col.rest)
                rest += r[0] * w[r[1]] * (w[r[2]] == 0.0 ? 0.0 : w[r[3]]);
            EXPECT_NEAR(T[col.last] + rest, want, 1e-13)
                << "column " << col.col << " flag " << flag;
            if (flag == 0.0) {
                // no shunt anywhere: the entry is the load term alone, bit for bit
                double bits = col.tirkos
                                  ? T[33] * T[1543] * col.c * (T[2603] * T[col.F]) +
                                        6.0000000000000036 * T[2561] * T[col.G] +
                                        3.0 * T[2555] * T[col.H]
                                  : T[64] * T[1584] * col.c * T[2608] * T[col.F] +
                                        6.0000000000000036 * T[2571] * T[col.G] + T[col.threeXH];
                EXPECT_TRUE(sameBits(T[col.last], bits)) << "column " << col.col;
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
        double i2re =
            6 * (s1[0] / m9[0] / 9 -
                 (0.8660254037844387 * i2im - i1re + 0.5 * i3re - 0.8660254037844384 * i3im) / 3);
        double i1im =
            (0.5 * i2im - 0.8660254037844387 * i2re + 0.5 * i3im + 0.8660254037844384 * i3re) -
            s2[0] / m9[0] / 3;
        Complex iM[3] = {Complex(i1re, i1im), Complex(i2re, i2im), Complex(i3re, i3im)};
        double n1 = x[28], n2 = x[29], n3 = x[30], l3 = x[31];
        double l2 = (s2[1] / m9[1] / 3 + n1 - 0.5 * n2 + 0.8660254037844384 * l3 - 0.5 * n3) /
                    0.8660254037844387;
        double l1 = s1[1] / m9[1] / 3 - 0.8660254037844387 * n2 + 0.5 * l2 +
                    0.8660254037844384 * n3 + 0.5 * l3;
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
    Row42 r{
        w, {w[mOkud.Po] * 1.01, w[hespod.Po] * 1.01}, {w[mOkud.Qo] * 0.98, w[hespod.Qo] * 0.99}};
    double x[32] = {0.3,   -0.2,  0.1,  0.4,  -0.5,  0.2,   1.02,  -0.11, -0.58,
                    -0.83, -0.47, 0.91, 0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
    for (int k = 18; k < 32; ++k) x[k] = 0.1 * (k - 25);
    // (variable, entry as the positions table forms it)
    const std::pair<int, double> entries[] = {
        {5, T[3370] - T[3371]},                                                // VELTUS3 3.im
        {0, T[3361] - T[3360] + 1.0},                                          // VELTUS3 1.re
        {10, T[3325] - T[3328] - T[3327] + T[3326] - T[3301] - T[3300]},       // M_OKUS3 3.re
        {6, T[3357] - T[3358] - T[3324] + T[3318] - T[3314] - T[3298] - 1.0},  // M_OKUS3 1.re
        {17,
         T[3288] - T[3292] - T[3291] - T[3289] + T[3290] - 3.0 * w[294] * T[1293]},  // HESPOS3 3.im
        {12,
         T[3313] - T[3314] - T[3298] - T[3298] + T[3294] - 3.0 * w[294] * T[1387]},  // HESPOS3 1.re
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
        EXPECT_TRUE(sameBits(modelTemps[3372], -1.0 * c.m.w[295]));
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
    {16,
     314,
     2458,
     1,
     false,
     false,
     0.5,
     1439,
     1449,
     1455,
     2119,
     {{-1, 106, 270, 298},
      {1, 107, 270, 299},
      {-1, 104, 308, 332},
      {1, 105, 308, 333},
      {-1, 104, 270, 300},
      {1, 105, 270, 301}}},
    {16,
     315,
     2460,
     0,
     true,
     false,
     0.1111111111111111,
     1460,
     1467,
     1471,
     2123,
     {{1, 106, 270, 301},
      {1, 107, 270, 300},
      {1, 104, 308, 333},
      {1, 105, 308, 332},
      {1, 104, 270, 301},
      {1, 105, 270, 300}}},
    {17,
     311,
     2591,
     2,
     false,
     false,
     0.5,
     1405,
     1419,
     1425,
     2294,
     {{-1, 106, 270, 301},
      {-1, 107, 270, 300},
      {-1, 104, 308, 331},
      {-1, 105, 308, 330},
      {-1, 104, 270, 299},
      {-1, 105, 270, 298}}},
    {16,
     337,
     2484,
     0,
     true,
     true,
     0.1111111111111111,
     1608,
     1615,
     1619,
     2153,
     {{1, 105, 80, 110},
      {1, 104, 42, 73},
      {1, 105, 42, 72},
      {1, 104, 270, 301},
      {1, 105, 270, 300},
      {1, 104, 340, 377},
      {1, 105, 340, 376}}},
    {16,
     343,
     2502,
     2,
     false,
     true,
     0.5,
     1687,
     1696,
     1700,
     2175,
     {{1, 107, 42, 73},
      {-1, 106, 270, 300},
      {1, 107, 270, 301},
      {-1, 106, 340, 376},
      {1, 107, 340, 377},
      {-1, 104, 80, 108},
      {1, 105, 80, 109},
      {-1, 104, 42, 70},
      {1, 105, 42, 71},
      {-1, 104, 270, 298},
      {1, 105, 270, 299},
      {-1, 104, 340, 374},
      {1, 105, 340, 375}}},
    {17,
     330,
     2612,
     2,
     true,
     true,
     0.5,
     1582,
     1597,
     1603,
     2325,
     {{1, 107, 42, 73},
      {-1, 106, 270, 300},
      {1, 107, 270, 301},
      {-1, 106, 340, 376},
      {1, 107, 340, 377},
      {-1, 104, 80, 108},
      {1, 105, 80, 109},
      {-1, 104, 42, 70},
      {1, 105, 42, 71},
      {-1, 104, 270, 298},
      {1, 105, 270, 299},
      {-1, 104, 340, 374},
      {1, 105, 340, 375}}},
};

TEST(JacobianChunks01to18, RowsSixteenAndSeventeenBusVoltageColumnsMatchComplexArithmetic) {
    const int flags[] = {80, 42, 270, 308, 340, 384, 422};
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(37);
        double* T = modelTemps;
        double* w = c.m.w;
        for (int f : flags) w[f] = flag;
        // links 1 to 6: the switched shunt products, the load factors and the
        // 3 Xm products that link 7 reads
        c.run(1);
        c.run(7);
        auto y = [&](int first) {
            return flag == 0.0 ? lineMatrix(0.0, 0.0)
                               : lineMatrix(Complex(w[first], w[first + 1]),
                                            Complex(w[first + 2], w[first + 3]));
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
            for (const auto& r : col.rest)
                rest += r[0] * w[r[1]] * (w[r[2]] == 0.0 ? 0.0 : w[r[3]]);
            EXPECT_NEAR(T[col.last] + rest, want, 1e-13)
                << "row " << col.row << " column " << col.col << " flag " << flag;
            if (flag == 0.0) {
                // no shunt anywhere: the last temporary is the load term alone, bit for bit
                EXPECT_TRUE(sameBits(T[col.last], load))
                    << "row " << col.row << " column " << col.col;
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
                EXPECT_NEAR(got, e.own, 1e-14)
                    << "row " << e.row << " column " << e.col << " flag " << flag;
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
    int bus;  // 0: M_OKUS3 (lines VM, HM), 1: HESPOS3 (HM), 2: VELTUS3 (VD, VR, VM, VJ)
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

TEST(JacobianChunks01to18,
     RowsThirteenToFifteenBusVoltageColumnsMatchComplexArithmeticAndTheLoads) {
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
                               : lineMatrix(Complex(w[first], w[first + 1]),
                                            Complex(w[first + 2], w[first + 3]));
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
            loadDerivative(*loads[b.bus], w, volts[b.bus], 2 * b.phase + (b.imag ? 1 : 0),
                           wg[b.bus], wd[b.bus], &d1, &d2);
            // dI = (i d1, d2, 0) at M_OKUS3 and VELTUS3, (-d1, -d2, 0) at HESPOS3
            // (its real parts are minus the pin current)
            Complex dI[2] = {b.bus == 1 ? Complex(-d1, 0.0) : Complex(0.0, d1),
                             b.bus == 1 ? -d2 : d2};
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
        double i2re =
            6 * (s1[0] / m9[0] / 9 -
                 (0.8660254037844387 * i2im - i1re + 0.5 * i3re - 0.8660254037844384 * i3im) / 3);
        double i1im =
            (0.5 * i2im - 0.8660254037844387 * i2re + 0.5 * i3im + 0.8660254037844384 * i3re) -
            s2[0] / m9[0] / 3;
        Complex iM[3] = {Complex(i1re, i1im), Complex(i2re, i2im), Complex(i3re, i3im)};
        double n1 = x[28], n2 = x[29], n3 = x[30], l3 = x[31];
        double l2 = (s2[1] / m9[1] / 3 + n1 - 0.5 * n2 + 0.8660254037844384 * l3 - 0.5 * n3) /
                    0.8660254037844387;
        double l1 = s1[1] / m9[1] / 3 - 0.8660254037844387 * n2 + 0.5 * l2 +
                    0.8660254037844384 * n3 + 0.5 * l3;
        Complex iH[3] = {Complex(-l1, n1), Complex(-l2, n2), Complex(-l3, n3)};
        Complex ip8[3], ip7[3];
        for (int j = 0; j < 3; ++j) {
            ip8[j] = -iH[j];
            for (int k = 0; k < 3; ++k) ip8[j] += M(330, j, k) * (V(6, k) + V(12, k));
            Complex in7 = -(ip8[j] - iM[j] + V(18, j));
            ip7[j] = -in7;
            for (int k = 0; k < 3; ++k)
                ip7[j] += M(298, j, k) * (V(0, k) + V(6, k)) - M(298, j, k) * V(0, k);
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
    LineVmRows r{
        w, {w[mOkud.Po] * 1.01, w[hespod.Po] * 1.01}, {w[mOkud.Qo] * 0.98, w[hespod.Qo] * 0.99}};
    double x[32] = {0.3,   -0.2,  0.1,  0.4,  -0.5,  0.2,   1.02,  -0.11, -0.58,
                    -0.83, -0.47, 0.91, 0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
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
        {45, 9,
         T[3517] - T[3324] - T[3358] - T[3411] - T[3407] - T[3298] - T[3314] - T[3378] - 1.0},
        {45, 29, w[294] + T[3490] - 0.5773502691896255 * T[3485]},
        {46, 17, T[3529] - T[3289] - T[3289] - T[3310] + T[3307] - T[3442]},
        {46, 11, T[3544] - T[3342] + T[3335] + T[3339] - T[3310] + T[3307]},
        {46, 31,
         T[3279] - T[3446] +
             0.9999999999999997 * ((-1.0 * w[296]) - (0.4999999999999997 * w[296]))},
        {47, 16, T[3561] - T[3393] - T[3282] - T[3282] - T[3307] - T[3492]},
        {47, 6, T[3577] - T[3401] - T[3335] - T[3345] - T[3382] - T[3283]},
        {47, 30,
         w[294] - T[3435] - 0.5773502691896262 * ((-1.0 * w[297]) - (0.4999999999999997 * w[297]))},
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
        EXPECT_NEAR(e.value, want, 1e-7 * (1.0 + fabs(want)))
            << "row " << e.row << " variable " << e.variable;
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
    const int direct[] = {3428, 3430, 3432, 3553, 3555, 3557, 3583,
                          3617, 3618, 3619, 3620, 3621, 3623};
    const int chainSums[] = {3426, 3427, 3429, 3431, 3433, 3434, 3477, 3478, 3479, 3480, 3481,
                             3482, 3521, 3522, 3523, 3524, 3525, 3526, 3549, 3550, 3551, 3552,
                             3554, 3556, 3578, 3579, 3580, 3581, 3582, 3584, 3622};
    const int line8Products[] = {3585, 3586, 3591, 3592, 3593, 3594, 3595, 3596,
                                 3599, 3600, 3601, 3602, 3607, 3610, 3611, 3615};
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
                    EXPECT_TRUE(sameBits(modelTemps[k] + 0.0, 0.0)) << k;
                else
                    EXPECT_TRUE(modelTemps[k] != 0.0 && !isnan(modelTemps[k])) << k;
            }
        }
        // the negated reactance stays
        EXPECT_TRUE(sameBits(modelTemps[3616], -1.0 * c.m.w[329]));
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
    EXPECT_TRUE(sameBits(T[3529], 2.0 * T[3282] + T[127] * T[1267] * 0.5 * T[3528] * T[1265] +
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

const int everyLineFlag[37] = {4,    42,   80,   118,  156,  194,  232, 270,  308,  340,
                               384,  422,  454,  492,  530,  568,  606, 644,  682,  720,
                               758,  796,  834,  872,  910,  948,  986, 1024, 1062, 1100,
                               1138, 1176, 1214, 1252, 1290, 1328, 1372};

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
    {13,
     330,
     0.0,
     {1976, -1429, -1098, 1079, -1232, -1892, -1202, -1881, -1434, 1432, -1156, 1146}},
    {13, 337, -1.0, {1981,  -1529, -1101, 1087,  -1235, -1893, -1204, -1880, -1429, 1393,
                     -1098, 1079,  -1235, -1893, -1204, -1880, -1429, 1393,  -1098, 1079}},
    {13, 343, 0.0, {2002, -1224, 1197, -1196, 1496, -1495, -1843, -1128}},
    {13, 344, 0.0, {2009, -1215, 1195, -1192, -1937, -1458, -1806, -1105}},
    {13,
     349,
     0.0,
     {2025, -1192, -1937, -1458, -1806, -1105, 1219, -1215, 1195, -1192, -1937, -1458, -1806,
      -1105}},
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
    {14, 344, -1.0, {2183,  1393, -1098, 1079, -1240, 1242,  -1209, -1890, -1529, 1527,
                     -1101, 1087, -1235, 1237, -1204, -1880, -1429, 1393,  -1098, 1079}},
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
    return callChainLink(oskarilJacobianChunk1, m, 0, jac.data(), networkSize);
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
                for (int k = 0; k < 4; ++k)
                    m.w[first + k] = 1e-4 * (1.0 + 0.37 * k + 0.011 * first);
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
                    << "row " << row << " column " << col << " shunts " << shunts << " solved "
                    << solved;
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
