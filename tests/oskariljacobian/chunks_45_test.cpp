// Link 45 of the network Jacobian chain, called directly with prepared w and
// modelTemps: every store runs and nothing below the link changes, two
// evaluations agree bit for bit, row 169's chain through line
// TIRKOS3_VIRP_S3_1 and its bus-current coefficients equal complex products
// of the line impedances computed here, and row 168's shunt parts of the
// HESPOS3, M_OKUS3, TIRKOS3 and VELTUS3 voltage columns (with the terms the
// assembly adds) equal the phase-1 row of -Z Y (Z of line FIMRAS3_VOKUS3_0,
// Y the shunts of the lines at the bus). A link that still passes through
// has nothing to check yet.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <complex>
#include <initializer_list>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "chainlink.h"
#include "jacobianchain.h"

namespace {

const int first45 = 11874, last45 = 12123;
typedef std::complex<double> C;

double sentinel() {
    const uint64_t bits = 0x7ff8dead0000beefull;
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

bool samebits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

bool near(double got, double want) { return fabs(got - want) <= 1e-12 * (1.0 + fabs(want)); }

// 3 x 3 matrices with one diagonal and one off-diagonal value, as the
// coupled phases of a line have them.
struct M3 {
    C a[3][3];
    M3(C d = 0.0, C o = 0.0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = i == j ? d : o;
    }
    M3 operator*(const M3& b) const {
        M3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                C s = 0.0;
                for (int k = 0; k < 3; ++k) s += a[i][k] * b.a[k][j];
                r.a[i][j] = s;
            }
        return r;
    }
    M3 operator+(const M3& b) const {
        M3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.a[i][j] = a[i][j] + b.a[i][j];
        return r;
    }
};

struct Chain {
    OskarilCall m;
    std::vector<double> jac = std::vector<double>(354 * 354, 0.0);

    Chain() { m.simulationInfo[simFlagWord] |= flagQuiet; }

    void run45() { runChainLink(oskarilJacobianChunk45, m, jac.data()); }

    void fill(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        for (int k = 12; k < first45; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        for (int k = first45; k <= last45; ++k) modelTemps[k] = sentinel();
    }

    bool generated() const { return !samebits(modelTemps[first45], sentinel()); }

    C zs() const { return C(m.w[1124], m.w[1125]); }
    C zm() const { return C(m.w[1126], m.w[1127]); }
};

double T(int k) { return modelTemps[k]; }

// Switched shunt values of a line as the earlier links hold them (the
// switch on): Gs, Bs, Gm, Bm and the negated susceptances.
struct Shunts {
    int gs, bs, gm, bm, nbs, nbm;
};

// Sets a line's switched shunt values in modelTemps; returns (Ys, Ym).
std::pair<C, C> setShunts(const Shunts& s, double g, double b, double gm, double bm) {
    modelTemps[s.gs] = g;
    modelTemps[s.bs] = b;
    modelTemps[s.gm] = gm;
    modelTemps[s.bm] = bm;
    modelTemps[s.nbs] = -b;
    modelTemps[s.nbm] = -bm;
    return std::make_pair(C(g, b), C(gm, bm));
}

const Shunts virpA = {1100, 1086, 1097, 1078, 1123, 1120};   // VELTUS3_VIRP_S3_1
const Shunts virpB = {1090, 1081, 1094, 1074, 1113, 1117};   // VIRP_S3_NOLAKS3_1
const Shunts virpC = {1092, 1083, 1088, 1076, 1115, 1111};   // TIRKOS3_VIRP_S3_1
const Shunts hespos = {1283, 1311, 1249, 1296, 1285, 1281};  // HESPOS3_M_OKUS3_1
const Shunts veltusM = {1433, 1431, 1428, 1392, 1477, 1474}; // VELTUS3_M_OKUS3_1
const Shunts veltusR = {981, 987, 975, 989, 983, 979};       // VELTUS3_R_VEMS3_1
const Shunts veltusD = {1222, 1230, 1214, 1236, 1220, 1216}; // VELTUS3_DWEKAS3_1

// Link 42's conductance products of the VIRP_S3 lines (kind, series slot,
// lines a, b, c), link 43's and link 44's products with the shunts of lines
// VELTUS3_R_VEMS3_1 and VELTUS3_DWEKAS3_1 that link 45 and the assembly
// read: (temporary, series slot, shunt temporary).
struct Product {
    int k, z, shunt;
};
const Product earlierProducts[] = {
    // link 42, VIRP_S3 lines a, b, c
    {11285, 1126, 1097}, {11283, 1126, 1094}, {11280, 1126, 1088},
    {11287, 1124, 1100}, {11281, 1124, 1090}, {11282, 1124, 1092},
    {11291, 1127, 1097}, {11289, 1127, 1094}, {11290, 1127, 1088},
    {11296, 1125, 1100}, {11293, 1125, 1090}, {11294, 1125, 1092},
    {11308, 1127, 1100}, {11306, 1127, 1090}, {11307, 1127, 1092},
    {11313, 1125, 1097}, {11310, 1125, 1094}, {11312, 1125, 1088},
    {11338, 1124, 1097}, {11331, 1124, 1094}, {11332, 1124, 1088},
    {11336, 1126, 1100}, {11334, 1126, 1090}, {11335, 1126, 1092},
    {11274, 1127, 1078}, {11272, 1127, 1074}, {11273, 1127, 1076},
    {11279, 1125, 1086}, {11276, 1125, 1081}, {11277, 1125, 1083},
    {11302, 1126, 1120}, {11300, 1126, 1117}, {11297, 1126, 1111},
    {11304, 1124, 1123}, {11298, 1124, 1113}, {11299, 1124, 1115},
    {11321, 1124, 1120}, {11314, 1124, 1117}, {11315, 1124, 1111},
    {11319, 1126, 1123}, {11316, 1126, 1113}, {11318, 1126, 1115},
    {11326, 1127, 1086}, {11324, 1127, 1081}, {11325, 1127, 1083},
    {11330, 1125, 1078}, {11328, 1125, 1074}, {11329, 1125, 1076},
    // link 43, VELTUS3_R_VEMS3_1
    {11390, 1127, 975}, {11391, 1125, 975}, {11393, 1126, 979}, {11394, 1127, 981},
    {11396, 1126, 983}, {11398, 1124, 979}, {11427, 1127, 987}, {11428, 1125, 989},
    {11430, 1126, 981}, {11431, 1127, 989}, {11433, 1126, 975}, {11435, 1124, 975},
    {11449, 1125, 987}, {11453, 1124, 981}, {11463, 1125, 981}, {11467, 1124, 983},
    // link 44, VELTUS3_DWEKAS3_1
    {11771, 1124, 1216}, {11773, 1127, 1214}, {11775, 1126, 1216}, {11776, 1126, 1220},
    {11778, 1127, 1222}, {11779, 1125, 1214}, {11785, 1124, 1220}, {11788, 1125, 1222},
    {11793, 1124, 1214}, {11795, 1127, 1230}, {11797, 1126, 1214}, {11798, 1126, 1222},
    {11800, 1127, 1236}, {11801, 1125, 1236}, {11806, 1124, 1222}, {11809, 1125, 1230},
};

// Link 42's chain of row 168 (its sums S1 to S6 and basis values), as the
// Part writes it, on the products above.
void link42Chain(const double* w) {
    double* t = modelTemps;
    t[11271] = -1.0 * w[1126];
    t[11275] = t[11272] + t[11273] + t[11274];
    t[11278] = t[11275] + t[11276] + t[11277];
    t[11284] = t[11278] + t[11279] - t[11280] - t[11281] - t[11282] - t[11283] - t[11280];
    t[11286] = t[11284] - t[11285] + t[11273] + t[11272] + t[11274] - t[11283] - t[11285];
    t[11288] = t[11286] - t[11287];
    t[11292] = t[11289] + t[11290] + t[11291];
    t[11295] = t[11292] + t[11293] + t[11294];
    t[11301] = t[11295] + t[11296] - t[11297] - t[11298] - t[11299] - t[11300] - t[11297];
    t[11303] = t[11301] - t[11302] + t[11290] + t[11289] + t[11291] - t[11300] - t[11302];
    t[11305] = t[11303] - t[11304];
    t[11309] = t[11306] + t[11307] + t[11308];
    t[11311] = t[11309] + t[11310];
    t[11317] = t[11311] + t[11312] + t[11313] - t[11297] - t[11314] - t[11315] - t[11316];
    t[11320] = t[11317] - t[11318] - t[11319] + t[11290] + t[11289] + t[11291] - t[11300];
    t[11322] = t[11320] - t[11302] - t[11321];
    t[11327] = t[11324] + t[11325] + t[11326];
    t[11333] = t[11327] + t[11328] + t[11329] + t[11330] - t[11280] - t[11331] - t[11332];
    t[11337] = t[11333] - t[11334] - t[11335] - t[11336] + t[11273] + t[11272] + t[11274];
    t[11339] = t[11337] - t[11283] - t[11285] - t[11338];
    t[11341] = t[11292] + t[11310] + t[11312] + t[11313] - t[11318] - t[11314];
    t[11342] = t[11341] - t[11315] - t[11300] - t[11297] - t[11302] + t[11307] + t[11306];
    t[11343] = t[11342] + t[11308] - t[11316] - t[11319] - t[11321];
    t[11346] = t[11275] + t[11328] + t[11329] + t[11330] - t[11335];
    t[11347] = t[11346] - t[11331] - t[11332] - t[11283] - t[11280] - t[11285] + t[11325];
    t[11348] = t[11347] + t[11324] + t[11326] - t[11334] - t[11336] - t[11338];
    t[11367] = 0.8660254037844386 * w[1125] + w[1126];
    t[11481] = 0.5000000000000003 * w[1124];
    t[11512] = 0.8660254037844383 * w[1124];
    t[11513] = 0.8660254037844386 * w[1124];
}

// The couplings of line TIRKOS3_VIRP_S3_1 (links 3 and 4): elements of
// 1 + Z_T Y_T as switched sums, switch on.
void couplings(const double* w) {
    double* t = modelTemps;
    t[1561] = w[441] * w[447] - w[440] * w[446] + w[443] * w[447] - w[442] * w[446] + w[443] * w[445] - w[442] * w[444];
    t[1563] = w[440] * w[447] + w[441] * w[446] + w[442] * w[447] + w[443] * w[446] + w[442] * w[445] + w[443] * w[444];
    t[1565] = 1.0 - ((w[443] * w[447] - w[442] * w[446]) * 2.0 + w[441] * w[445] - w[440] * w[444]);
    t[1566] = (w[442] * w[447] + w[443] * w[446]) * 2.0 + w[440] * w[445] + w[441] * w[444];
    t[1635] = 1.0 - (w[441] * w[445] - w[440] * w[444] + w[443] * w[447] - w[442] * w[446] + w[443] * w[447] - w[442] * w[446]);
    t[1637] = w[440] * w[445] + w[441] * w[444] + w[442] * w[447] + w[443] * w[446] + w[442] * w[447] + w[443] * w[446];
    t[1639] = w[443] * w[445] - w[442] * w[444] + w[441] * w[447] - w[440] * w[446] + w[443] * w[447] - w[442] * w[446];
    t[1640] = w[442] * w[445] + w[443] * w[444] + w[440] * w[447] + w[441] * w[446] + w[442] * w[447] + w[443] * w[446];
    t[1641] = w[443] * w[445] - w[442] * w[444] + w[443] * w[447] - w[442] * w[446] + w[441] * w[447] - w[440] * w[446];
    t[1643] = w[442] * w[445] + w[443] * w[444] + w[442] * w[447] + w[443] * w[446] + w[440] * w[447] + w[441] * w[446];
    t[1679] = -(w[440] * w[447] + w[441] * w[446] + w[442] * w[447] + w[443] * w[446] + w[442] * w[445] + w[443] * w[444]);
    t[1682] = (w[442] * w[447] + w[443] * w[446]) * -2.0 - (w[440] * w[445] + w[441] * w[444]);
    t[1742] = -(w[440] * w[447] + w[441] * w[446] + w[442] * w[447] + w[443] * w[446] + w[442] * w[445] + w[443] * w[444]);
    t[1745] = -(w[442] * w[447] + w[443] * w[446] + w[440] * w[445] + w[441] * w[444] + w[442] * w[447] + w[443] * w[446]);
    t[1746] = -(w[442] * w[447] + w[443] * w[446] + w[442] * w[445] + w[443] * w[444] + w[440] * w[447] + w[441] * w[446]);
}

// Every line admittance at random, the products and link 42's chain from
// them, the load pieces at zero (the load terms drop out).
struct Lines {
    C ya[2], yb[2], yc[2], yh[2], yvm[2], yvr[2], yvd[2];
};

Lines prepareLines(Chain& c, unsigned seed) {
    c.fill(seed);
    for (int k = 1259; k <= 1796; ++k) modelTemps[k] = 0.0;
    Lines l;
    const Shunts* all[] = {&virpA, &virpB, &virpC, &hespos, &veltusM, &veltusR, &veltusD};
    C* into[] = {l.ya, l.yb, l.yc, l.yh, l.yvm, l.yvr, l.yvd};
    for (int n = 0; n < 7; ++n) {
        const double g = 0.1 + 0.07 * n, b = 0.9 - 0.05 * n, gm = 0.03 + 0.02 * n, bm = 0.2 + 0.03 * n;
        std::pair<C, C> y = setShunts(*all[n], g, b, gm, bm);
        into[n][0] = y.first;
        into[n][1] = y.second;
    }
    double* w = c.m.w;
    w[444] = l.yc[0].real();
    w[445] = l.yc[0].imag();
    w[446] = l.yc[1].real();
    w[447] = l.yc[1].imag();
    for (const Product& p : earlierProducts) modelTemps[p.k] = w[p.z] * modelTemps[p.shunt];
    link42Chain(w);
    couplings(w);
    return l;
}

// The entry (168, column) from the link's last temporary of the column and
// the terms the assembly adds (a negative index is subtracted).
double entry(int last, std::initializer_list<int> rest, double extra = 0.0) {
    double v = T(last);
    for (int k : rest) v += k > 0 ? T(k) : -T(-k);
    return v + extra;
}

// -Re((Z Y)[0][p] u) for the voltage V[p + 1, 1] (u = 1 for .re, j for .im).
double shuntPart(const M3& zy, int p, bool im) { return -(zy.a[0][p] * (im ? C(0.0, 1.0) : C(1.0, 0.0))).real(); }

TEST(JacobianChunk45, EveryStoreRunsAndNothingBelowTheLinkChanges) {
    const double values[] = {1.0, 0.0, -0.0, nan("")};
    for (double v : values) {
        Chain c;
        c.fill(3);
        for (int b : {42, 80, 270, 308, 340, 384, 422, 1100}) c.m.w[b] = v;
        std::vector<double> before(modelTemps + 12, modelTemps + first45);
        c.run45();
        if (!c.generated()) GTEST_SKIP() << "link 45 passes through";
        for (int k = first45; k <= last45; ++k) EXPECT_FALSE(samebits(modelTemps[k], sentinel())) << k;
        for (int k = 12; k < first45; ++k) {
            if (!samebits(before[k - 12], modelTemps[k])) {
                ADD_FAILURE() << "T[" << k << "] changed";
                break;
            }
        }
    }
}

TEST(JacobianChunk45, TwoEvaluationsGiveBitIdenticalTemporaries) {
    Chain c;
    c.fill(11);
    c.run45();
    if (!c.generated()) GTEST_SKIP() << "link 45 passes through";
    std::vector<double> once(modelTemps + first45, modelTemps + last45 + 1);
    c.fill(11);
    c.run45();
    for (int k = first45; k <= last45; ++k) EXPECT_TRUE(samebits(once[k - first45], modelTemps[k])) << k;
}

// Row 169 is Im of phase 1. Through line TIRKOS3_VIRP_S3_1 its sums are the
// parts of Dg = Zs Ys + 2 Zm Ym and Od = Zs Ym + Zm Ys + Zm Ym (Y the three
// VIRP_S3 lines' shunts, one line off in the second case), its basis value
// Re(ZsT Dg + 2 ZmT Od) + Rs; a node current x enters as Im(Zs d1 + Zm d2 +
// Zm d3), d the phase vector of the node current's derivative.
TEST(JacobianChunk45, Row169ChainAndBusCurrentCoefficientsAreComplexProducts) {
    for (int off = 0; off < 2; ++off) {
        Chain c;
        Lines l = prepareLines(c, 7 + off);
        if (off) {
            setShunts(virpB, 0.0, 0.0, 0.0, 0.0);
            l.yb[0] = l.yb[1] = 0.0;
            const double* w = c.m.w;
            for (const Product& p : earlierProducts) modelTemps[p.k] = w[p.z] * modelTemps[p.shunt];
            link42Chain(w);
        }
        c.run45();
        if (!c.generated()) GTEST_SKIP() << "link 45 passes through";
        const double* w = c.m.w;
        const C ys = l.ya[0] + l.yb[0] + l.yc[0], ym = l.ya[1] + l.yb[1] + l.yc[1];
        const C zs = c.zs(), zm = c.zm(), zsT(w[440], w[441]), zmT(w[442], w[443]);
        const C dg = zs * ys + 2.0 * zm * ym, od = zs * ym + zm * ys + zm * ym;
        EXPECT_TRUE(near(T(12037), -dg.imag()));
        EXPECT_TRUE(near(T(12049), -dg.real()));
        EXPECT_TRUE(near(T(12061), -od.real()));
        EXPECT_TRUE(near(T(12073), -od.imag()));
        EXPECT_TRUE(near(T(12077), -od.real()));
        EXPECT_TRUE(near(T(12082), -od.imag()));
        EXPECT_TRUE(near(T(12084), (zsT * dg + 2.0 * zmT * od).real() + w[1124]));
        const double s3 = sqrt(3.0);
        auto node = [&](C d1, C d2, C d3) { return (zs * d1 + zm * d2 + zm * d3).imag(); };
        EXPECT_TRUE(near(T(12104), node(C(1.0, -s3), 2.0, 0.0)));        // I[1, 1].re columns
        EXPECT_TRUE(near(T(12102), node(C(0.0, -1.0), s3, C(0.0, 1.0))));  // I[3, 1].im
        EXPECT_TRUE(near(T(12105), node(C(0.0, -1.0), s3, C(0.0, 1.0))));
        EXPECT_TRUE(near(T(12106), node(C(0.0, s3), -1.0, 1.0)));         // I[3, 1].re
        EXPECT_TRUE(near(T(12108), node(C(0.0, 2.0), C(-s3, 1.0), 0.0)));  // I[2, 1].im
        // TIRKOS3's bus currents reach the row through B = Z + Z Y Z_T; the
        // entries are the chain's values with the assembly's terms.
        const M3 b = M3(zs, zm) + M3(zs, zm) * M3(ys, ym) * M3(zsT, zmT);
        auto viaB = [&](C d1, C d2, C d3) { return (b.a[0][0] * d1 + b.a[0][1] * d2 + b.a[0][2] * d3).imag(); };
        const double e9 = T(12091) - T(12092) - T(12093) - T(12077) * w[441] - T(12082) * w[440] + w[1127];
        const double e10 = T(12094) - T(12092) - T(12093) - T(12087) - T(12089) + w[1125];
        const double e15 = T(12097) - T(12098) + T(12073) * w[441] - T(12078) + T(12083) + w[1126];
        const double e16 = T(12099) - T(12062) + T(12074) - T(12077) * w[440] + T(12082) * w[441] + w[1126];
        EXPECT_TRUE(near(e9, viaB(C(0.0, s3), -1.0, 1.0)));            // (169, 9): I[3, 1].re
        EXPECT_TRUE(near(e10, viaB(C(1.0, -s3), 2.0, 0.0)));           // (169, 10): I[1, 1].re
        EXPECT_TRUE(near(e15, viaB(C(0.0, 2.0), C(-s3, 1.0), 0.0)));   // (169, 15): I[2, 1].im
        EXPECT_TRUE(near(e16, viaB(C(0.0, -1.0), s3, C(0.0, 1.0))));   // (169, 16): I[3, 1].im
    }
}

// Row 168 with the load pieces at zero: each voltage column is the phase-1
// row of -Z Y of the lines at its bus (through the VIRP_S3 voltage for
// TIRKOS3: -Z (Y_virp (1 + Z_T Y_T) + Y_T)).
TEST(JacobianChunk45, Row168ShuntPartsAreThePhase1RowOfMinusZY) {
    Chain c;
    Lines l = prepareLines(c, 13);
    c.run45();
    if (!c.generated()) GTEST_SKIP() << "link 45 passes through";
    const double* w = c.m.w;
    const M3 z(c.zs(), c.zm());
    const M3 zh = z * M3(l.yh[0], l.yh[1]);
    const M3 zmok = z * (M3(l.yh[0], l.yh[1]) + M3(l.yvm[0], l.yvm[1]));
    const M3 zvel = z * (M3(l.yvm[0], l.yvm[1]) + M3(l.ya[0], l.ya[1]) + M3(l.yvr[0], l.yvr[1]) +
                         M3(l.yvd[0], l.yvd[1]));
    const M3 yc(l.yc[0], l.yc[1]);
    const M3 yvirp = M3(l.ya[0], l.ya[1]) + M3(l.yb[0], l.yb[1]) + yc;
    const M3 coupling = M3(1.0, 0.0) + M3(C(w[440], w[441]), C(w[442], w[443])) * yc;
    const M3 ztir = z * (yvirp * coupling + yc);
    struct Case {
        int column, phase;
        bool im;
        const M3* zy;
        int last;
        std::initializer_list<int> rest;
    };
    const Case cases[] = {
        // HESPOS3 (the assembly's 3.0 Rs H is 0 here)
        {294, 2, true, &zh, 11883, {11885, -11884, -11886, -11887}},
        {296, 2, false, &zh, 11891, {-11892, 11893, -11894, -11895}},
        {298, 1, false, &zh, 11897, {11889, -11892, -11894, -11895}},
        {299, 1, true, &zh, 11899, {11878, -11884, -11886, -11887}},
        {300, 0, true, &zh, 11902, {11877, -11884, -11884, -11903}},
        {302, 0, false, &zh, 11906, {-11907, -11892, -11892, 11888}},
        // M_OKUS3
        {311, 2, false, &zmok, 11915, {-11894, -11895, 11916, -11917, -11918}},
        {314, 1, false, &zmok, 11922, {-11895, -11892, 11913, -11914, -11918}},
        {315, 0, true, &zmok, 11929, {11900, -11903, -11930, -11884, -11928}},
        {316, 2, true, &zmok, 11934, {11935, -11886, -11936, -11887, -11937}},
        {320, 1, true, &zmok, 11941, {11933, -11887, -11937, -11884, -11928}},
        {321, 0, false, &zmok, 11945, {11908, -11892, -11914, -11907, -11946}},
        // TIRKOS3
        {329, 2, true, &ztir, 11953, {11307, 11312, -11318, -11315, -11297}},
        {338, 0, true, &ztir, 11975, {11294, -11297, -11299, -11297, 11290}},
        {339, 1, true, &ztir, 11979, {11307, 11312, -11318, -11315, -11297}},
        {340, 2, false, &ztir, 11983, {-11335, 11325, -11332, -11280, 11273}},
        {345, 1, false, &ztir, 12004, {-11335, 11325, -11332, -11280, 11273}},
        {346, 0, false, &ztir, 12008, {-11282, -11280, -11280, 11273, 11273}},
        // VELTUS3
        {330, 2, true, &zvel, 11963, {11778, 11779, 11773, -11776, -11775}},
        {337, 0, true, &zvel, 11969, {11788, 11773, 11773, -11775, -11775}},
        {343, 2, false, &zvel, 11991, {11795, 11801, -11797, -11798, 11800}},
        {344, 1, false, &zvel, 11998, {-11793, 11795, -11797, -11798, 11800}},
        {349, 0, false, &zvel, 12015, {11809, -11797, -11797, 11800, 11800}},
        {350, 1, true, &zvel, 12022, {11778, 11779, 11773, -11776, -11775}},
    };
    for (const Case& k : cases) {
        const double want = shuntPart(*k.zy, k.phase, k.im);
        EXPECT_TRUE(near(entry(k.last, k.rest), want)) << "column " << k.column << ": " << entry(k.last, k.rest)
                                                      << " vs " << want;
    }
}

// With every shunt product at zero HESPOD's row statement is its load term
// alone, in the Part's order and constants: r s 0.5 M0 d - 3.464101615137755
// (-0.4999999999999997 Rs - Rm) f with M0 = 0.3849001794597505 u (..) +
// 0.3333333333333333 v Rs.
TEST(JacobianChunk45, HespodRowStatementIsItsLoadTermBitForBit) {
    Chain c;
    c.fill(19);
    for (int k : {1249, 1281, 1283, 1285, 1296, 1311}) modelTemps[k] = 0.0;
    const double* w = c.m.w;
    modelTemps[11271] = -1.0 * w[1126];
    c.run45();
    if (!c.generated()) GTEST_SKIP() << "link 45 passes through";
    const double s = T(11271) - 0.4999999999999997 * w[1124];
    const double m0 = 0.3849001794597505 * T(1259) * s + 0.3333333333333333 * T(1262) * w[1124];
    double load = T(127) * T(1267);
    load = load * 0.5;
    load = load * m0;
    load = load * T(1265);
    const double want = (load + 0.0) - 3.464101615137755 * s * T(1279);
    EXPECT_TRUE(samebits(T(11881), s));
    EXPECT_TRUE(samebits(T(11882), m0));
    EXPECT_TRUE(samebits(T(11883), want));
}

// Line constants of FIMRAS3_VOKUS3_0 all zero: HESPOD's current factor is
// -0.0 (-1.0 * 0.0 less 0.0) and every product with them vanishes.
TEST(JacobianChunk45, ZeroLineConstantsGiveMinusZeroCurrentFactor) {
    Chain c;
    c.fill(23);
    double* w = c.m.w;
    for (int s = 1124; s <= 1127; ++s) w[s] = 0.0;
    modelTemps[11271] = -1.0 * w[1126];
    c.run45();
    if (!c.generated()) GTEST_SKIP() << "link 45 passes through";
    EXPECT_TRUE(samebits(T(11881), -0.0));
    EXPECT_TRUE(samebits(T(12025), -0.0));
    for (int k : {11877, 11878, 11908, 11946, 12026, 12034, 12109, 12123}) EXPECT_EQ(T(k), 0.0) << k;
}

}  // namespace
