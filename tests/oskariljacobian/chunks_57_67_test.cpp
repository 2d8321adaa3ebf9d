// Links 57 to 67 of the network Jacobian chain, called directly with
// prepared auxiliaries and temporaries: the load-rule sensitivities and
// coefficients against their derivation from the sequence relations, the
// machine flags, the slack source's impedance switch, and sums that the
// chain forms in several orders against one independent evaluation.
#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "jacobianchain.h"
#include "chunks50to67.h"

namespace {

using namespace chunks50to67;

// A load with node-current tearing: indices of its terms in the chain.
struct LoadIndices {
    int link;
    int z2re;  // w slot of Z2.re; Z2.im, Zo.re, Zo.im follow
    int p1, p2;
    int d[6];        // D_c in product order
    bool phase1[6];  // D_c of a phase-1 component
    bool imag[6];    // D_c of an imaginary component
    int s[4], k[4];
    int products[4][6];
};

const LoadIndices loads[] = {
    {60,
     2409,
     5829,
     5831,
     {5805, 5869, 5892, 5909, 5973, 5990},
     {false, false, true, false, true, false},
     {true, false, false, false, true, true},
     {15640, 15653, 15661, 15669},
     {15646, 15654, 15662, 15670},
     {{15647, 15648, 15649, 15650, 15651, 15652},
      {15655, 15656, 15657, 15658, 15659, 15660},
      {15663, 15664, 15665, 15666, 15667, 15668},
      {15671, 15672, 15673, 15674, 15675, 15676}}},
    {60,
     2450,
     2678,
     2680,
     {2686, 2720, 2743, 2759, 2776, 2792},
     {false, false, false, true, false, true},
     {true, false, false, false, true, true},
     {15681, 15693, 15701, 15709},
     {15685, 15694, 15702, 15710},
     {{15686, 15688, 15689, 15690, 15691, 15692},
      {15695, 15696, 15697, 15698, 15699, 15700},
      {15703, 15704, 15705, 15706, 15707, 15708},
      {15711, 15712, 15713, 15714, 15715, 15716}}},
    {60,
     2491,
     1536,
     1537,
     {1540, 1624, 1646, 1666, 1729, 1750},
     {false, true, false, false, false, true},
     {true, true, true, false, false, false},
     {15721, 15733, 15741, 15749},
     {15726, 15734, 15742, 15750},
     {{15727, 15728, 15729, 15730, 15731, 15732},
      {15735, 15736, 15737, 15738, 15739, 15740},
      {15743, 15744, 15745, 15746, 15747, 15748},
      {15751, 15752, 15753, 15754, 15755, 15756}}},
    {60,
     2557,
     1575,
     1577,
     {1582, 1608, 1687, 1707, 1765, 1783},
     {false, true, false, false, true, false},
     {true, true, false, false, false, true},
     {15800, 15811, 15819, 15827},
     {15803, 15812, 15820, 15828},
     {{15804, 15806, 15807, 15808, 15809, 15810},
      {15813, 15814, 15815, 15816, 15817, 15818},
      {15821, 15822, 15823, 15824, 15825, 15826},
      {15829, 15830, 15831, 15832, 15833, 15834}}},
    {60,
     2598,
     6048,
     6049,
     {6052, 6077, 6098, 6119, 6133, 6151},
     {false, true, false, true, false, false},
     {true, true, false, false, true, false},
     {15837, 15850, 15858, 15866},
     {15843, 15851, 15859, 15867},
     {{15844, 15845, 15846, 15847, 15848, 15849},
      {15852, 15853, 15854, 15855, 15856, 15857},
      {15860, 15861, 15862, 15863, 15864, 15865},
      {15868, 15869, 15870, 15871, 15872, 15873}}},
    {61,
     2639,
     1401,
     1402,
     {1405, 1439, 1460, 1479, 1499, 1514},
     {false, false, true, false, false, true},
     {false, false, true, true, true, false},
     {15876, 15889, 15897, 15905},
     {15878, 15890, 15898, 15906},
     {{15879, 15884, 15885, 15886, 15887, 15888},
      {15891, 15892, 15893, 15894, 15895, 15896},
      {15899, 15900, 15901, 15902, 15903, 15904},
      {15907, 15908, 15909, 15910, 15911, 15912}}},
};

// The four rows of a load are Re and Im of W + Z2*C and of V0 + Zo*I0, with
// C = I11 + a^2 I21 + a I31 and I0 the plain sum; the torn I11.im depends on
// I21.re with -0.8660254037844387. S is the total sensitivity to I21.re.
TEST(OskarilJacobianLinks60To63, LoadRuleFollowsTheSequenceRelations) {
    for (const LoadIndices& L : loads) {
        ChainCall m;
        Values v(17u + L.z2re);
        for (int i = 0; i < 4; ++i) m.w[L.z2re + i] = v.next();
        modelTemps[L.p1] = v.next();
        modelTemps[L.p2] = v.next();
        for (int d : L.d) modelTemps[d] = v.next();
        EXPECT_EQ(m.chunk(L.link), 0);
        const double z2re = m.w[L.z2re], z2im = m.w[L.z2re + 1];
        const double zore = m.w[L.z2re + 2], zoim = m.w[L.z2re + 3];
        const double are = -0.5, aim = 0.8660254037844387;  // a^2 = conj(a)
        const double tear = -0.8660254037844387;            // dI11.im / dI21.re
        // d row / d I11.im, d row / d I21.re (direct)
        const double a[4] = {-z2im, z2re, -zoim, zore};
        const double direct[4] = {z2re * are + z2im * aim, z2im * are - z2re * aim, zore, zoim};
        const double p1 = modelTemps[L.p1], p2 = modelTemps[L.p2];
        for (int r = 0; r < 4; ++r) {
            const double s = direct[r] + a[r] * tear;
            near(s, modelTemps[L.s[r]], "S", L.s[r]);
            double k = -p1 * a[r] / 3.0 - 2.0 * p2 * s / 3.0;
            if (r == 2) k = -k;  // held negated
            near(k, modelTemps[L.k[r]], "K", L.k[r]);
            for (int c = 0; c < 6; ++c) {
                const double h = L.phase1[c] ? 1.0 / 9.0 : 0.5;
                const bool bare = (r == 0 && L.phase1[c] && L.imag[c]) ||
                                  (r == 1 && L.phase1[c] && !L.imag[c]) || (r == 2 && L.imag[c]) ||
                                  (r == 3 && !L.imag[c]);
                const double want = (bare ? 1.0 : h) * k * modelTemps[L.d[c]];
                near(want, modelTemps[L.products[r][c]], "product", L.products[r][c]);
            }
        }
    }
}

struct MachineIndices {
    int link, flag, voltage;
    int oc, negOc, ov, ovPlusGs, gs;
    int p[6];  // p[1].re, p[1].im, p[2].re, p[2].im, p[3].re, p[3].im
};

const MachineIndices machines[] = {
    {60, 815, 1735, 15757, 15758, 15764, 15765, 10100, {15768, 15767, 15778, 15777, 15789, 15790}},
    {61, 849, 1723, 15913, 15915, 15921, 15922, 9893, {15923, 15925, 15936, 15935, 15947, 15948}},
};

TEST(OskarilJacobianLinks60To63, MachineZeroPowerFlagChoosesTheRelations) {
    const double flags[] = {1.0, 0.0, -0.0, nan("")};
    for (const MachineIndices& M : machines) {
        for (double q : flags) {
            ChainCall m;
            Values v(5u + M.flag);
            for (int i = 0; i < 6; ++i) m.w[M.voltage + i] = v.next();
            modelTemps[M.gs] = 0.25;
            modelTemps[M.flag] = q;
            EXPECT_EQ(m.chunk(M.link), 0);
            const bool on = q != 0.0;  // NaN counts as non-zero
            EXPECT_EQ(modelTemps[M.oc], on ? 1000000.0 : 0.0) << M.flag << " " << q;
            EXPECT_EQ(modelTemps[M.negOc], on ? -1000000.0 : 0.0);
            EXPECT_EQ(modelTemps[M.ov], on ? 1.0 : 0.0);
            EXPECT_EQ(modelTemps[M.ovPlusGs], on ? 1.0 + 1000000.0 * 0.25 : 0.0);
            for (int i = 0; i < 6; ++i) {
                const double want = on ? (i == 5 ? 1000000.0 : 0.0) : -m.w[M.voltage + i];
                EXPECT_EQ(modelTemps[M.p[i]], want) << "power coefficient " << i;
            }
        }
    }
}

// Residual 279: the five voltage components of MURVES3 through the shunt
// currents of the two parallel lines, from chunk 59's products.
TEST(OskarilJacobianLinks60To63, ZeroSequenceShuntSumsOfMurvedAgree) {
    ChainCall m;
    Values v(279u);
    const double zore = v.next(), zoim = v.next();
    m.w[2370] = zore;
    m.w[2371] = zoim;
    double gs[2], gm[2], bs[2], bm[2];
    for (int j = 0; j < 2; ++j)
        gs[j] = v.next(), gm[j] = v.next(), bs[j] = v.next(), bm[j] = v.next();
    modelTemps[2979] = -bm[0];
    modelTemps[3079] = -bm[1];
    modelTemps[15581] = zore * gm[1];
    modelTemps[15582] = zore * gm[0];
    modelTemps[15588] = zore * gs[0];
    modelTemps[15589] = zore * gs[1];
    modelTemps[15595] = zoim * gs[1];
    modelTemps[15596] = zoim * gs[0];
    modelTemps[15597] = zoim * gm[0];
    modelTemps[15601] = zoim * gm[1];
    modelTemps[15614] = zore * bm[1];
    modelTemps[15615] = zore * bm[0];
    modelTemps[15617] = zore * bs[0];
    modelTemps[15619] = zore * bs[1];
    modelTemps[15621] = zoim * -bs[1];
    modelTemps[15622] = zoim * -bs[0];
    modelTemps[15616] =
        modelTemps[15601] + modelTemps[15597] + modelTemps[15614] + modelTemps[15615];
    modelTemps[15623] = modelTemps[15621] + modelTemps[15622];
    EXPECT_EQ(m.chunk(60), 0);
    const double g = gs[0] + gs[1] + 2.0 * gm[0] + 2.0 * gm[1];
    const double b = bs[0] + bs[1] + 2.0 * bm[0] + 2.0 * bm[1];
    for (int k : {15627, 15631, 15633}) near(zore * g - zoim * b, modelTemps[k], "imaginary", k);
    for (int k : {15635, 15637}) near(zore * b + zoim * g, modelTemps[k], "real", k);
}

struct Copies {
    int gs, gm, bs, bm, nbs, nbm;
};

// The slack source's impedance switch: 0.0 of either sign empties every
// temporary of the source's rows; NaN keeps the impedance.
TEST(OskarilJacobianLinks60To63, SourceImpedanceSwitchEmptiesTheSourceRows) {
    const double switches[] = {0.0, -0.0, nan("")};
    for (double s : switches) {
        ChainCall m;
        Values v(316u);
        fillTemps(12, 15873, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.dp[526] = s;
        EXPECT_EQ(m.chunk(61), 0);
        if (isnan(s)) {
            EXPECT_EQ(modelTemps[15953], m.w[2695]);
            EXPECT_EQ(modelTemps[15955], m.w[2693]);
            EXPECT_EQ(modelTemps[15957], -m.w[2694]);
            EXPECT_EQ(modelTemps[15969], -m.w[2692]);
            continue;
        }
        for (int k = 15953; k <= 16623; ++k) EXPECT_EQ(modelTemps[k], 0.0) << "T[" << k << "]";
        EXPECT_EQ(m.QiErr, 0);
    }
}

// The source current's derivatives through the shunt currents, against the
// six products of each line written from the phase matrices.
TEST(OskarilJacobianLinks60To63, SourceRowSumsFollowTheLineProducts) {
    ChainCall m;
    Values v(188u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 1.0;
    EXPECT_EQ(m.chunk(61), 0);
    const double gXm = m.w[2695], gXs = m.w[2693], gnRm = -m.w[2694], gnRs = -m.w[2692];
    const double* T = modelTemps;

    // Junction VIRP_S3, lines VIRP_S3_NOLAKS3_1, TIRKOS3_VIRP_S3_1, VELTUS3_VIRP_S3_1.
    const Copies junction[] = {{1090, 1094, 1081, 1074, 1113, 1117},
                               {1092, 1088, 1083, 1076, 1115, 1111},
                               {1100, 1097, 1086, 1078, 1123, 1120}};
    double re1 = 0, im1 = 0, re23 = 0, im23 = 0;
    for (const Copies& c : junction) {
        re1 += gXs * T[c.bs] + 2 * gXm * T[c.bm] + gnRs * T[c.gs] + 2 * gnRm * T[c.gm];
        im1 += gXs * T[c.gs] + 2 * gXm * T[c.gm] + gnRs * T[c.nbs] + 2 * gnRm * T[c.nbm];
        re23 += gXm * T[c.bs] + (gXs + gXm) * T[c.bm] + gnRm * T[c.gs] + (gnRs + gnRm) * T[c.gm];
        im23 += gXm * T[c.gs] + (gXs + gXm) * T[c.gm] + gnRm * T[c.nbs] + (gnRs + gnRm) * T[c.nbm];
    }
    near(-re1, T[15977], "VIRP_S3 V[1,1].re", 15977);
    near(-im1, T[15995], "VIRP_S3 V[1,1].im", 15995);
    near(-re23, T[16031], "VIRP_S3 V[2,1].re", 16031);
    near(-re23, T[16040], "VIRP_S3 V[3,1].re", 16040);
    near(-im23, T[16013], "VIRP_S3 V[2,1].im", 16013);
    near(-im23, T[16035], "VIRP_S3 V[3,1].im", 16035);
    near(T[16062], T[16067], "I[3,1].im in two orders", 16067);
    near(T[16071], T[16177], "I[2,1].im in two orders", 16177);

    // Column 114 (R_VEMS3 V[2,1].re): lines VELTUS3_R_VEMS3_1 and
    // R_VEMS3_DWEKAS3_1, a phase-2 real column.
    const Copies rvems[] = {{981, 975, 987, 989, 0, 0}, {2665, 2669, 2714, 2711, 0, 0}};
    double col114 = 0;
    for (const Copies& c : rvems)
        col114 += gXs * T[c.bm] + gnRs * T[c.gm] + gXm * T[c.bs] + gnRm * T[c.gs] + gXm * T[c.bm] +
                  gnRm * T[c.gm];
    near(-col114, T[16135] - T[16138] - T[16139], "column 114 products", 16135);

    // Column 188 (VOKUS3 V[2,1].im): the five lines at the source's bus.
    const Copies vokus[] = {{10425, 10422, 10461, 10458, 10412, 10420},
                            {11176, 11183, 11191, 11196, 11178, 11181},
                            {11482, 11487, 11503, 11498, 11490, 11484},
                            {13732, 13725, 13743, 13748, 13729, 13727},
                            {13831, 13834, 13829, 13836, 13845, 13842}};
    double col188 = 0;
    for (const Copies& c : vokus)
        col188 += gXs * T[c.gm] + gnRs * T[c.nbm] + gXm * T[c.gs] + gnRm * T[c.nbs] +
                  gXm * T[c.gm] + gnRm * T[c.nbm];
    near(col188, T[16387] + T[16371] + T[16372] + T[16373] + T[16388] + T[16389], "column 188",
         16387);
}

// Without shunt admittance on the lines at VIRP_S3, TIRKOS3's node current
// enters the source rows like any other node current.
TEST(OskarilJacobianLinks60To63, TirkosWithoutJunctionShuntsActsAsANodeCurrent) {
    ChainCall m;
    Values v(42u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 1.0;
    for (int k : {1090, 1094, 1081, 1074, 1113, 1117, 1092, 1088, 1083, 1076, 1115, 1111, 1100,
                  1097, 1086, 1078, 1123, 1120})
        modelTemps[k] = 0.0;
    EXPECT_EQ(m.chunk(61), 0);
    EXPECT_EQ(modelTemps[16042], m.w[2693]);
    near(modelTemps[16059], modelTemps[16048], "S of TIRKOS3", 16048);
}

// Row 317 with a line TIRKOS3_VIRP_S3_1 of no series impedance: the
// sensitivities to TIRKOS3's torn node current reduce to the coefficients,
// and the node-current and load-coefficient group follows from them.
TEST(OskarilJacobianLinks60To63, RowOf317WithoutJunctionImpedance) {
    ChainCall m;
    Values v(317u);
    fillTemps(12, 16873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    for (int i = 440; i <= 443; ++i) m.w[i] = 0.0;
    double* const T = modelTemps;
    // Links 62 to 64 give the multiples of gnRs and the products with the
    // series values (w[442] T[16861] is 0) that link 65 reads.
    EXPECT_EQ(m.chunk(62), 0);
    const double gnRs = T[15969], gnRm = T[15957], gnXm = T[16817], gnXs = T[16829];
    EXPECT_EQ(T[16890], gnRs);
    EXPECT_EQ(T[16896], -0.8660254037844386 * gnRs + gnXm);
    const double s = gnXm - 0.8660254037844386 * gnRs;
    EXPECT_EQ(T[16906], s);
    near(gnRm + 1.7320508075688776 * s + 0.5000000000000003 * gnRs, T[16908], "I31.im", 16908);
    near(2.000000000000001 * s + gnXs, T[16911], "I11.re", 16911);
    near(gnRm - 1.7320508075688783 * s + 0.4999999999999997 * gnRs, T[16915], "I21.im", 16915);
    // GURTES3's and BEVROS3's load coefficients in the place of gXs and S
    near(-T[5829] * gnRs / 3.0 - 2.0 * T[5831] * s / 3.0, T[16920], "K of GURTES3", 16920);
    near(-T[5128] * gnRs / 3.0 - 2.0 * T[5129] * s / 3.0, T[17029], "K of BEVROS3", 17029);
    near(T[392] * T[2688] * 0.5 * (-T[2678] * gnRs / 3.0 - 2.0 * T[2680] * s / 3.0) * T[2686],
         T[16937], "R_VEMS3 load term", 16937);
}

// An ideal source (dp[526] = 0.0) empties the source rows of links 61 to 67:
// every product, sum, load and junction term is exactly zero.
TEST(OskarilJacobianLinks60To63, IdealSourceEmptiesRow317) {
    ChainCall m;
    Values v(194u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 0.0;
    EXPECT_EQ(m.chunk(61), 0);
    for (int k = 15953; k <= 17623; ++k) EXPECT_EQ(modelTemps[k], 0.0) << "T[" << k << "]";
    EXPECT_EQ(m.QiErr, 0);
}

// Row 316's sum for one voltage column: six products a line, from the
// column's phase l and part, every one subtracted (added for VOKUS3).
double lineProducts(const Copies& c, int l, bool imag) {
    const double* T = modelTemps;
    const double gXm = T[15953], gXs = T[15955], gnRm = T[15957], gnRs = T[15969];
    auto g = [&](int k) { return T[k == l ? c.gs : c.gm]; };
    auto b = [&](int k) { return T[k == l ? c.bs : c.bm]; };
    auto nb = [&](int k) { return T[k == l ? c.nbs : c.nbm]; };
    if (!imag)
        return gXs * b(1) + gnRs * g(1) + gXm * b(2) + gnRm * g(2) + gXm * b(3) + gnRm * g(3);
    return gXs * g(1) + gnRs * nb(1) + gXm * g(2) + gnRm * nb(2) + gXm * g(3) + gnRm * nb(3);
}

// The entries of row 316 that link 64 closes, from the line copies and the
// load rule, against the chain's last link and the terms the entry adds.
TEST(OskarilJacobianLinks60To63, ColumnsOfRow316HoldEveryLineProduct) {
    ChainCall m;
    Values v(64u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 1.0;
    EXPECT_EQ(m.chunk(61), 0);
    const double* T = modelTemps;
    const double gXs = T[15955], S = T[16059];
    const Copies veltusDwekas = {1222, 1214, 1230, 1236, 1220, 1216},
                 rvemsDwekas = {2665, 2669, 2714, 2711, 2671, 2667},
                 dwekasGorpas = {4795, 4788, 4793, 4786, 4800, 4804},
                 fimrasDwekas = {6010, 6005, 6025, 6021, 6007, 6012},
                 dwekasGurtes = {5822, 5824, 5879, 5881, 5843, 5820},
                 veltusMokus = {1433, 1428, 1431, 1392, 1477, 1474},
                 veltusVirps = {1100, 1097, 1086, 1078, 1123, 1120},
                 veltusRvems = {981, 975, 987, 989, 983, 979},
                 fimrasVokus = {11482, 11487, 11503, 11498, 11490, 11484},
                 vokusTgils = {13831, 13834, 13829, 13836, 13845, 13842},
                 vokusZavuns0 = {10425, 10422, 10461, 10458, 10412, 10420},
                 vokusFimras = {13732, 13725, 13743, 13748, 13729, 13727},
                 vokusZavuns1 = {11176, 11183, 11191, 11196, 11178, 11181};
    // DWEKAS3 V[1, 1].re (218): five lines and the load DWEKAD
    double want = -(lineProducts(dwekasGorpas, 1, false) + lineProducts(dwekasGurtes, 1, false) +
                    lineProducts(rvemsDwekas, 1, false) + lineProducts(veltusDwekas, 1, false) +
                    lineProducts(fimrasDwekas, 1, false)) +
                  T[422] * T[6055] * (0.1111111111111111 * T[16609] * T[6119]) +
                  6.0000000000000036 * S * T[6126] + 3.0 * gXs * T[6129];
    near(want, T[16640] - T[16558] - T[16559] - T[16559] - T[16562] - T[16562], "column 218",
         16640);
    // VELTUS3 V[3, 1].im (330): four lines and the load VELTUD
    want = -(lineProducts(veltusMokus, 3, true) + lineProducts(veltusVirps, 3, true) +
             lineProducts(veltusRvems, 3, true) + lineProducts(veltusDwekas, 3, true)) +
           T[64] * T[1584] * 0.5 * T[16753] * T[1582] + 6.0000000000000036 * S * T[1597] +
           3.0 * gXs * T[1603];
    near(want, T[16759] - T[16599] - T[16601] - T[16603] - T[16606] - T[16604], "column 330",
         16759);
    near(-T[1575] * gXs / 3.0 - 2.0 * T[1577] * S / 3.0, T[16753], "K of VELTUS3", 16753);
    // VOKUS3 V[2, 1].re (223): the source bus's five lines, added
    want = lineProducts(fimrasVokus, 2, false) + lineProducts(vokusTgils, 2, false) +
           lineProducts(vokusZavuns0, 2, false) + lineProducts(vokusFimras, 2, false) +
           lineProducts(vokusZavuns1, 2, false);
    near(want, T[16664] + T[16412] + T[16406] + T[16395] + T[16408] + T[16407], "column 223",
         16664);
}

// With every line's shunt switch off the junction sums of row 318 vanish and
// its sensitivity to TIRKOS3's I[1, 1].im is the source's mutual reactance.
TEST(OskarilJacobianLinks60To63, Row318WithoutShuntsKeepsTheSourceReactance) {
    ChainCall m;
    Values v(318u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 1.0;
    for (int k : {1090, 1094, 1081, 1074, 1113, 1117, 1092, 1088, 1083, 1076, 1115, 1111, 1100,
                  1097, 1086, 1078, 1123, 1120})
        modelTemps[k] = 0.0;
    EXPECT_EQ(m.chunk(61), 0);
    const double* T = modelTemps;
    for (int k : {17581, 17587, 17592, 17598, 17602, 17607})
        EXPECT_EQ(T[k], 0.0) << "T[" << k << "]";
    EXPECT_EQ(T[17609], m.w[2695]);
    EXPECT_EQ(T[17615], -0.8660254037844386 * m.w[2695] + T[15969]);
}

// Bus KUVRAS3 as the torn part leaves it: R and M three times the
// positive-sequence voltage, its squared magnitude, V/Vo = 1.
void setKuvras(ChainCall& m, const double v[6]) {
    double* T = modelTemps;
    T[529] = v[0] - 0.4999999999999998 * v[2] - 0.8660254037844387 * v[3] +
             0.8660254037844384 * v[5] - 0.5000000000000003 * v[4];
    T[532] = v[1] + 0.8660254037844387 * v[2] - 0.4999999999999998 * v[3] -
             0.5000000000000003 * v[5] - 0.8660254037844384 * v[4];
    T[533] = (T[529] / 3.0) * (T[529] / 3.0) + (T[532] / 3.0) * (T[532] / 3.0);
    T[549] = (T[529] * T[529] + T[532] * T[532]) / 9.0;
    T[550] = 1.0 / T[549];
    T[538] = 1.0;
    T[539] = 1.0 / sqrt(T[533]);
    m.w[2035] = sqrt(T[533]);
    // MURVED's load model behind it passes its checks as well
    T[759] = 1.0;
    T[571] = 0.2;
    T[766] = 0.2;
    m.w[2382] = 0.4;
}

std::string modelErrorText() {
    for (const std::string& t : capturedTexts())
        if (t.compare(0, 14, "\nModel error -") == 0) return t;
    return "";
}

// KUVRAD's voltage factors: h_c * D_c is the derivative of the bus's
// positive-sequence magnitude, here against central differences of it; with
// V = Vo the powers of V/Vo are the exponents themselves.
TEST(OskarilJacobianLinks57To58, KuvradFactorsAreTheMagnitudeDerivatives) {
    ChainCall m;
    Values v(57u);
    fillTemps(12, 14873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    const double volts[6] = {1.02, -0.07, -0.55, -0.86, -0.47, 0.9};
    setKuvras(m, volts);
    m.w[2011] = 1.3;
    m.w[2012] = 0.7;
    m.guarded(57);  // links behind may stop on the made-up values; link 57 is written by then
    const double* T = modelTemps;
    EXPECT_EQ(T[15026], 0.7);
    EXPECT_EQ(T[15028], 1.3);
    auto magnitude = [](const double* x) {
        std::complex<double> a(-0.5, sqrt(3.0) / 2.0);
        std::complex<double> v1(x[0], x[1]), v2(x[2], x[3]), v3(x[4], x[5]);
        return std::abs((v1 + a * v2 + a * a * v3) / 3.0);
    };
    // component order V[3, 1].im, V[3, 1].re, V[2, 1].im, V[1, 1].im, V[2, 1].re, V[1, 1].re
    const int component[6] = {5, 4, 3, 1, 2, 0};
    const int factor[6] = {15034, 15055, 15068, 15085, 15096, 15109};
    for (int i = 0; i < 6; ++i) {
        double up[6], down[6];
        memcpy(up, volts, sizeof up);
        memcpy(down, volts, sizeof down);
        up[component[i]] += 1e-6;
        down[component[i]] -= 1e-6;
        const double want = (magnitude(up) - magnitude(down)) / 2e-6;
        const double h = component[i] < 2 ? 0.1111111111111111 : 0.5;
        EXPECT_NEAR(want, h * T[factor[i]], 1e-8) << "D of component " << component[i];
    }
    // the exponent-law pair and the coupling coefficient of residual 244
    const double psens = T[540] * m.w[2019] * 1.3 * m.w[2035],
                 qsens = T[543] * m.w[2020] * 0.7 * m.w[2035];
    near(T[529] * qsens - T[532] * psens, T[15030], "P1", 15030);
    near(T[529] * psens + T[532] * qsens, T[15031], "P2", 15031);
    near(T[15030] * m.w[2022] + T[15031] * m.w[2021], T[15032], "K of 244", 15032);
}

// A Vo whose square underflows stops the pass in link 57 with the division
// report; nothing of link 57 behind it, nor of any later link, is written.
TEST(OskarilJacobianLinks57To58, UnderflowingVoSquaredReportsTheDivision) {
    ChainCall m;
    m.simulationInfo[1] = 0;
    Values v(58u);
    fillTemps(12, 14873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    const double volts[6] = {0.98, 0.04, -0.51, -0.83, -0.45, 0.88};
    setKuvras(m, volts);
    m.w[2035] = 1e-200;
    const double sentinel = -4242.5;
    for (int k = 15037; k <= 17623; ++k) modelTemps[k] = sentinel;
    startCapture();
    EXPECT_EQ(m.guarded(57), -1);
    EXPECT_EQ(
        modelErrorText(),
        "\nModel error - division by zero: (1.0) / (kUVRAS3.KUVRAD.pQ_Load_base.Vo^2) = (1) / (0)\n");
    EXPECT_EQ(modelTemps[15036], 0.0);
    for (int k = 15037; k <= 17623; ++k) ASSERT_EQ(modelTemps[k], sentinel) << "T[" << k << "]";
    for (double e : m.jac) ASSERT_EQ(e, 0.0);
}

// MURVED's squared magnitude of 0.0 fails the power with exponent -0.5,
// reported with the torn part's text of the base.
TEST(OskarilJacobianLinks57To58, ZeroMagnitudeOfMurvedReportsThePower) {
    ChainCall m;
    m.simulationInfo[1] = 0;
    Values v(59u);
    fillTemps(12, 15123, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    modelTemps[759] = 1.0;
    modelTemps[571] = 0.0;
    startCapture();
    EXPECT_EQ(m.guarded(58), -1);
    const std::string base =
        "(0.3333333333333333*(network_QBX.MURVES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MURVES3.V[2, 1].re"
        "-0.8660254037844387*network_QBX.MURVES3.V[2, 1].im+0.8660254037844384*network_QBX.MURVES3.V[3, 1].im"
        "-0.5000000000000003*network_QBX.MURVES3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.MURVES3.V[1, 1].im"
        "+0.8660254037844387*network_QBX.MURVES3.V[2, 1].re-0.4999999999999998*network_QBX.MURVE...";
    EXPECT_EQ(base.size(), 400u);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - power: (" + base + ") ** (-0.5) = (0) ** (-0.5)\n");
}

// The switched machine relations: a zero-power flag of 1.0 gives the
// coefficients -1000000.0 and 1.0, a flag of 0.0 of either sign gives zeros.
TEST(OskarilJacobianLinks57To58, MachineFlagsGiveTheSwitchedCoefficients) {
    const double flags[] = {1.0, 0.0, -0.0};
    for (double f : flags) {
        ChainCall m;
        Values v(60u);
        fillTemps(12, 14873, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        const double volts[6] = {1.0, 0.02, -0.5, -0.87, -0.5, 0.86};
        setKuvras(m, volts);
        modelTemps[655] = modelTemps[689] = modelTemps[712] = f;
        m.guarded(57);  // links behind may stop on the made-up values
        for (int k : {14893, 15016, 15185})
            EXPECT_EQ(modelTemps[k], f == 0.0 ? 0.0 : -1000000.0) << k;
        for (int k : {14894, 15017, 15186}) EXPECT_EQ(modelTemps[k], f == 0.0 ? 0.0 : 1.0) << k;
    }
}

// MURVED's node current is the sum of two lines' end currents, each Y times
// the sum of the two end voltages: the current terms of residuals 274 to 279
// differentiated with respect to MURVES3's voltage, from the admittance
// matrices, against the last temporary of each sum.
TEST(OskarilJacobianLinks57To59, MurvedSumsFollowTheLineAdmittances) {
    ChainCall m;
    Values v(274u);
    fillTemps(12, 15123, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    double* T = modelTemps;
    T[759] = 1.0;
    T[571] = 0.2;
    T[766] = 0.2;
    m.w[2382] = 0.4;
    // guarded copies of the two lines: Gs, Bs, Gm, Bm, -Bs, -Bm
    const int copies[2][6] = {{2969, 2966, 2963, 2961, 2975, 2979},
                              {3067, 3071, 3064, 3062, 3076, 3079}};
    std::complex<double> y[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) y[i][j] = 0.0;
    for (const auto& c : copies) {
        T[c[4]] = -T[c[1]];
        T[c[5]] = -T[c[3]];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                y[i][j] += i == j ? std::complex<double>(T[c[0]], T[c[1]])
                                  : std::complex<double>(T[c[2]], T[c[3]]);
    }
    m.guarded(58);  // links behind may stop on the made-up values
    const std::complex<double> a(-0.5, sqrt(3.0) / 2.0);
    const std::complex<double> z2(m.w[2368], m.w[2369]), zo(m.w[2370], m.w[2371]);
    // component order V[2, 1].re, V[3, 1].im, V[1, 1].im, V[2, 1].im, V[1, 1].re, V[3, 1].re
    const int phase[6] = {1, 2, 0, 1, 0, 2};
    const bool imag[6] = {false, true, true, true, false, false};
    const int last[6][6] = {
        {15364, 15389, 15400, 15416, 15431, 15445}, {15453, 15461, 15467, 15472, 15480, 15485},
        {15509, 15521, 15528, 15532, 15540, 15544}, {15555, 15563, 15569, 15571, 15575, 15579},
        {15592, 15602, 15605, 15607, 15609, 15612}, {15620, 0, 0, 0, 0, 0}};
    for (int c = 0; c < 6; ++c) {
        std::complex<double> dI[3];
        for (int k = 0; k < 3; ++k)
            dI[k] = y[k][phase[c]] *
                    (imag[c] ? std::complex<double>(0.0, 1.0) : std::complex<double>(1.0, 0.0));
        const std::complex<double> pos = (dI[0] + a * dI[1] + a * a * dI[2]) / 3.0;
        const std::complex<double> neg = z2 * (dI[0] + a * a * dI[1] + a * dI[2]);
        const std::complex<double> zero = zo * (dI[0] + dI[1] + dI[2]);
        // residuals 274 and 275 hold minus the positive-sequence current
        const double want[6] = {-pos.real(), -pos.imag(), neg.real(),
                                neg.imag(),  zero.real(), zero.imag()};
        for (int r = 0; r < 6; ++r)
            if (last[r][c]) {
                EXPECT_NEAR(want[r], T[last[r][c]], 1e-12)
                    << "residual " << 274 + r << " component " << c;
            }
    }
}

// Row 317 is row 316 with the source coefficients exchanged: with the
// source data chosen so that row 316's coefficients take row 317's values,
// row 316's entries reproduce those of row 317 bit for bit.
TEST(OskarilJacobianLinks60To63, Row317IsRow316WithTheCoefficientsExchanged) {
    const double rs = 0.031, xs = 0.27, rm = 0.012, xm = 0.094;
    std::vector<double> first(17624), second(17624);
    for (int run = 0; run < 2; ++run) {
        ChainCall m;
        Values v(3170u);
        fillTemps(12, 15873, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.dp[526] = 1.0;
        // row 317 weighs with -Rm, -Rs, -Xm, -Xs where row 316 has Xm, Xs, -Rm, -Rs
        const double source[2][4] = {{rs, xs, rm, xm}, {xs, -rs, xm, -rm}};
        for (int i = 0; i < 4; ++i) m.w[2692 + i] = source[run][i];
        EXPECT_EQ(m.chunk(61), 0);
        std::copy(modelTemps, modelTemps + 17624, run == 0 ? first.begin() : second.begin());
    }
    // last links of row 316 (second run) and of row 317 (first run)
    const int pairs[][2] = {{16059, 16906}, {16042, 16890}, {16048, 16896}, {16313, 17124},
                            {16369, 17170}, {16387, 17180}, {16611, 17380}, {16632, 17400},
                            {16640, 17408}, {16645, 17413}, {16676, 17444}, {16683, 17448},
                            {16713, 17476}, {16749, 17508}, {16771, 17530}, {16775, 17534},
                            {16779, 17538}, {16799, 17558}, {16803, 17562}, {16816, 17575}};
    for (const auto& p : pairs)
        EXPECT_EQ(second[p[0]], first[p[1]]) << "T[" << p[0] << "] and T[" << p[1] << "]";
    // the re-cut sums of VOKUS3's V[1, 1].im agree to rounding
    near(second[16455] + second[16447] + second[16448] + second[16449] + second[16456] +
             second[16457],
         first[17244] + first[17238] + first[17239] + first[17245] + first[17246], "column 194",
         17244);
}

}  // namespace
