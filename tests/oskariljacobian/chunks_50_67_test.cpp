// Links 53 to 67 of the network Jacobian chain, called directly with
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

namespace {

struct ChainCall {
    int32_t request = 1, levelDone = 0, simulationInfo[11] = {0}, QiErr = 0;
    double time = 0.0, x[1] = {0}, u[1] = {0}, xd[1] = {0}, y[1] = {0}, z[1] = {0};
    double timeEvents[4] = {0};
    char* sp[1] = {nullptr};
    std::vector<double> w, dp, jac;
    ChainCall() : w(oskarilAuxiliaries + 1, 0.0), dp(oskarilParameters + 1, 0.0), jac(354 * 354, 0.0) {
        simulationInfo[1] = 0x400;  // later links may meet zeros: keep them quiet
        setSimulationRecords(timeEvents, simulationInfo);
    }
    // Runs link c and the chain behind it; a model error comes back to the
    // recovery point armed here and is reported as -1.
    int32_t guarded(int c) {
        jmp_buf recovery;
        jmp_buf* previous = errorJump;
        if (setjmp(recovery)) {
            errorJump = previous;
            errorStatus = 0;
            functionStack = nullptr;
            return -1;
        }
        errorJump = &recovery;
        const int32_t result = chunk(c);
        errorJump = previous;
        return result;
    }
    int32_t chunk(int c) {
        typedef int32_t (*Link)(OSKARIL_CHAIN_PARAMETERS);
        if (c == 42 || (c >= 50 && c <= 52)) {
            static const Link rows171to173[] = {oskarilJacobianChunk42, oskarilJacobianChunk50,
                                                oskarilJacobianChunk51, oskarilJacobianChunk52};
            return rows171to173[c == 42 ? 0 : c - 49](&request, &levelDone, &time, x, nullptr, u,
                                                     dp.data(), nullptr, nullptr, xd, y, w.data(), z,
                                                     timeEvents, simulationInfo, sp, &QiErr, jac.data(),
                                                     354);
        }
        if (c >= 53 && c <= 59) {
            static const Link early[] = {oskarilJacobianChunk53, oskarilJacobianChunk54,
                                         oskarilJacobianChunk55, oskarilJacobianChunk56,
                                         oskarilJacobianChunk57, oskarilJacobianChunk58,
                                         oskarilJacobianChunk59};
            return early[c - 53](&request, &levelDone, &time, x, nullptr, u, dp.data(), nullptr,
                                 nullptr, xd, y, w.data(), z, timeEvents, simulationInfo, sp, &QiErr,
                                 jac.data(), 354);
        }
        static const Link links[] = {oskarilJacobianChunk60, oskarilJacobianChunk61,
                                     oskarilJacobianChunk62, oskarilJacobianChunk63,
                                     oskarilJacobianChunk64, oskarilJacobianChunk65,
                                     oskarilJacobianChunk66, oskarilJacobianChunk67};
        return links[c - 60](&request, &levelDone, &time, x, nullptr, u, dp.data(), nullptr,
                             nullptr, xd, y, w.data(), z, timeEvents, simulationInfo, sp, &QiErr,
                             jac.data(), 354);
    }
};

// Deterministic values of either sign, away from zero.
struct Values {
    uint32_t state;
    explicit Values(uint32_t seed) : state(seed) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        double v = 0.5 + (state >> 8) / double(1u << 24);
        return (state & 1u) ? -v : v;
    }
};

void fillTemps(int lo, int hi, Values& v) {
    for (int k = lo; k <= hi; ++k) modelTemps[k] = v.next();
}

void near(double want, double got, const char* what, int k) {
    EXPECT_NEAR(want, got, 1e-12 * (1.0 + fabs(want))) << what << " T[" << k << "]";
}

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
    {60, 2409, 5829, 5831, {5805, 5869, 5892, 5909, 5973, 5990},
     {false, false, true, false, true, false}, {true, false, false, false, true, true},
     {15640, 15653, 15661, 15669}, {15646, 15654, 15662, 15670},
     {{15647, 15648, 15649, 15650, 15651, 15652}, {15655, 15656, 15657, 15658, 15659, 15660},
      {15663, 15664, 15665, 15666, 15667, 15668}, {15671, 15672, 15673, 15674, 15675, 15676}}},
    {60, 2450, 2678, 2680, {2686, 2720, 2743, 2759, 2776, 2792},
     {false, false, false, true, false, true}, {true, false, false, false, true, true},
     {15681, 15693, 15701, 15709}, {15685, 15694, 15702, 15710},
     {{15686, 15688, 15689, 15690, 15691, 15692}, {15695, 15696, 15697, 15698, 15699, 15700},
      {15703, 15704, 15705, 15706, 15707, 15708}, {15711, 15712, 15713, 15714, 15715, 15716}}},
    {60, 2491, 1536, 1537, {1540, 1624, 1646, 1666, 1729, 1750},
     {false, true, false, false, false, true}, {true, true, true, false, false, false},
     {15721, 15733, 15741, 15749}, {15726, 15734, 15742, 15750},
     {{15727, 15728, 15729, 15730, 15731, 15732}, {15735, 15736, 15737, 15738, 15739, 15740},
      {15743, 15744, 15745, 15746, 15747, 15748}, {15751, 15752, 15753, 15754, 15755, 15756}}},
    {60, 2557, 1575, 1577, {1582, 1608, 1687, 1707, 1765, 1783},
     {false, true, false, false, true, false}, {true, true, false, false, false, true},
     {15800, 15811, 15819, 15827}, {15803, 15812, 15820, 15828},
     {{15804, 15806, 15807, 15808, 15809, 15810}, {15813, 15814, 15815, 15816, 15817, 15818},
      {15821, 15822, 15823, 15824, 15825, 15826}, {15829, 15830, 15831, 15832, 15833, 15834}}},
    {60, 2598, 6048, 6049, {6052, 6077, 6098, 6119, 6133, 6151},
     {false, true, false, true, false, false}, {true, true, false, false, true, false},
     {15837, 15850, 15858, 15866}, {15843, 15851, 15859, 15867},
     {{15844, 15845, 15846, 15847, 15848, 15849}, {15852, 15853, 15854, 15855, 15856, 15857},
      {15860, 15861, 15862, 15863, 15864, 15865}, {15868, 15869, 15870, 15871, 15872, 15873}}},
    {61, 2639, 1401, 1402, {1405, 1439, 1460, 1479, 1499, 1514},
     {false, false, true, false, false, true}, {false, false, true, true, true, false},
     {15876, 15889, 15897, 15905}, {15878, 15890, 15898, 15906},
     {{15879, 15884, 15885, 15886, 15887, 15888}, {15891, 15892, 15893, 15894, 15895, 15896},
      {15899, 15900, 15901, 15902, 15903, 15904}, {15907, 15908, 15909, 15910, 15911, 15912}}},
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
                                  (r == 1 && L.phase1[c] && !L.imag[c]) ||
                                  (r == 2 && L.imag[c]) || (r == 3 && !L.imag[c]);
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
    for (int j = 0; j < 2; ++j) gs[j] = v.next(), gm[j] = v.next(), bs[j] = v.next(), bm[j] = v.next();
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
    modelTemps[15616] = modelTemps[15601] + modelTemps[15597] + modelTemps[15614] + modelTemps[15615];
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
        col188 += gXs * T[c.gm] + gnRs * T[c.nbm] + gXm * T[c.gs] + gnRm * T[c.nbs] + gXm * T[c.gm] +
                  gnRm * T[c.nbm];
    near(col188, T[16387] + T[16371] + T[16372] + T[16373] + T[16388] + T[16389], "column 188", 16387);
}

// Without shunt admittance on the lines at VIRP_S3, TIRKOS3's node current
// enters the source rows like any other node current.
TEST(OskarilJacobianLinks60To63, TirkosWithoutJunctionShuntsActsAsANodeCurrent) {
    ChainCall m;
    Values v(42u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 1.0;
    for (int k : {1090, 1094, 1081, 1074, 1113, 1117, 1092, 1088, 1083, 1076, 1115, 1111, 1100, 1097,
                  1086, 1078, 1123, 1120})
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
    T[16483] = 0.8660254037844386 * T[15969];
    T[16175] = 0.5000000000000003 * T[15969];
    T[16680] = 0.4999999999999997 * T[15969];
    T[16862] = 0.0;  // w[442]*T[16861] of link 64
    EXPECT_EQ(m.chunk(65), 0);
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
    near(T[392] * T[2688] * 0.5 * (-T[2678] * gnRs / 3.0 - 2.0 * T[2680] * s / 3.0) * T[2686], T[16937],
         "R_VEMS3 load term", 16937);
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
    if (!imag) return gXs * b(1) + gnRs * g(1) + gXm * b(2) + gnRm * g(2) + gXm * b(3) + gnRm * g(3);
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
                  T[422] * T[6055] * (0.1111111111111111 * T[16609] * T[6119]) + 6.0000000000000036 * S * T[6126] +
                  3.0 * gXs * T[6129];
    near(want, T[16640] - T[16558] - T[16559] - T[16559] - T[16562] - T[16562], "column 218", 16640);
    // VELTUS3 V[3, 1].im (330): four lines and the load VELTUD
    want = -(lineProducts(veltusMokus, 3, true) + lineProducts(veltusVirps, 3, true) +
             lineProducts(veltusRvems, 3, true) + lineProducts(veltusDwekas, 3, true)) +
           T[64] * T[1584] * 0.5 * T[16753] * T[1582] + 6.0000000000000036 * S * T[1597] + 3.0 * gXs * T[1603];
    near(want, T[16759] - T[16599] - T[16601] - T[16603] - T[16606] - T[16604], "column 330", 16759);
    near(-T[1575] * gXs / 3.0 - 2.0 * T[1577] * S / 3.0, T[16753], "K of VELTUS3", 16753);
    // VOKUS3 V[2, 1].re (223): the source bus's five lines, added
    want = lineProducts(fimrasVokus, 2, false) + lineProducts(vokusTgils, 2, false) +
           lineProducts(vokusZavuns0, 2, false) + lineProducts(vokusFimras, 2, false) +
           lineProducts(vokusZavuns1, 2, false);
    near(want, T[16664] + T[16412] + T[16406] + T[16395] + T[16408] + T[16407], "column 223", 16664);
}

// With every line's shunt switch off the junction sums of row 318 vanish and
// its sensitivity to TIRKOS3's I[1, 1].im is the source's mutual reactance.
TEST(OskarilJacobianLinks60To63, Row318WithoutShuntsKeepsTheSourceReactance) {
    ChainCall m;
    Values v(318u);
    fillTemps(12, 15873, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.dp[526] = 1.0;
    for (int k : {1090, 1094, 1081, 1074, 1113, 1117, 1092, 1088, 1083, 1076, 1115, 1111, 1100, 1097,
                  1086, 1078, 1123, 1120})
        modelTemps[k] = 0.0;
    EXPECT_EQ(m.chunk(61), 0);
    const double* T = modelTemps;
    for (int k : {17581, 17587, 17592, 17598, 17602, 17607}) EXPECT_EQ(T[k], 0.0) << "T[" << k << "]";
    EXPECT_EQ(T[17609], m.w[2695]);
    EXPECT_EQ(T[17615], -0.8660254037844386 * m.w[2695] + T[15969]);
}

// Bus KUVRAS3 as the torn part leaves it: R and M three times the
// positive-sequence voltage, its squared magnitude, V/Vo = 1.
void setKuvras(ChainCall& m, const double v[6]) {
    double* T = modelTemps;
    T[529] = v[0] - 0.4999999999999998 * v[2] - 0.8660254037844387 * v[3] + 0.8660254037844384 * v[5] -
             0.5000000000000003 * v[4];
    T[532] = v[1] + 0.8660254037844387 * v[2] - 0.4999999999999998 * v[3] - 0.5000000000000003 * v[5] -
             0.8660254037844384 * v[4];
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
    const double psens = T[540] * m.w[2019] * 1.3 * m.w[2035], qsens = T[543] * m.w[2020] * 0.7 * m.w[2035];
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
    EXPECT_EQ(modelErrorText(),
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
    EXPECT_EQ(modelErrorText(), "\nModel error - power: (" + base + ") ** (-0.5) = (0) ** (-0.5)\n");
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
        for (int k : {14893, 15016, 15185}) EXPECT_EQ(modelTemps[k], f == 0.0 ? 0.0 : -1000000.0) << k;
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
    const int copies[2][6] = {{2969, 2966, 2963, 2961, 2975, 2979}, {3067, 3071, 3064, 3062, 3076, 3079}};
    std::complex<double> y[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) y[i][j] = 0.0;
    for (const auto& c : copies) {
        T[c[4]] = -T[c[1]];
        T[c[5]] = -T[c[3]];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                y[i][j] += i == j ? std::complex<double>(T[c[0]], T[c[1]]) : std::complex<double>(T[c[2]], T[c[3]]);
    }
    m.guarded(58);  // links behind may stop on the made-up values
    const std::complex<double> a(-0.5, sqrt(3.0) / 2.0);
    const std::complex<double> z2(m.w[2368], m.w[2369]), zo(m.w[2370], m.w[2371]);
    // component order V[2, 1].re, V[3, 1].im, V[1, 1].im, V[2, 1].im, V[1, 1].re, V[3, 1].re
    const int phase[6] = {1, 2, 0, 1, 0, 2};
    const bool imag[6] = {false, true, true, true, false, false};
    const int last[6][6] = {{15364, 15389, 15400, 15416, 15431, 15445}, {15453, 15461, 15467, 15472, 15480, 15485},
                            {15509, 15521, 15528, 15532, 15540, 15544}, {15555, 15563, 15569, 15571, 15575, 15579},
                            {15592, 15602, 15605, 15607, 15609, 15612}, {15620, 0, 0, 0, 0, 0}};
    for (int c = 0; c < 6; ++c) {
        std::complex<double> dI[3];
        for (int k = 0; k < 3; ++k)
            dI[k] = y[k][phase[c]] * (imag[c] ? std::complex<double>(0.0, 1.0) : std::complex<double>(1.0, 0.0));
        const std::complex<double> pos = (dI[0] + a * dI[1] + a * a * dI[2]) / 3.0;
        const std::complex<double> neg = z2 * (dI[0] + a * a * dI[1] + a * dI[2]);
        const std::complex<double> zero = zo * (dI[0] + dI[1] + dI[2]);
        // residuals 274 and 275 hold minus the positive-sequence current
        const double want[6] = {-pos.real(), -pos.imag(), neg.real(), neg.imag(), zero.real(), zero.imag()};
        for (int r = 0; r < 6; ++r)
            if (last[r][c]) { EXPECT_NEAR(want[r], T[last[r][c]], 1e-12) << "residual " << 274 + r << " component " << c; }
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
    const int pairs[][2] = {{16059, 16906}, {16042, 16890}, {16048, 16896}, {16313, 17124}, {16369, 17170},
                            {16387, 17180}, {16611, 17380}, {16632, 17400}, {16640, 17408}, {16645, 17413},
                            {16676, 17444}, {16683, 17448}, {16713, 17476}, {16749, 17508}, {16771, 17530},
                            {16775, 17534}, {16779, 17538}, {16799, 17558}, {16803, 17562}, {16816, 17575}};
    for (const auto& p : pairs) EXPECT_EQ(second[p[0]], first[p[1]]) << "T[" << p[0] << "] and T[" << p[1] << "]";
    // the re-cut sums of VOKUS3's V[1, 1].im agree to rounding
    near(second[16455] + second[16447] + second[16448] + second[16449] + second[16456] + second[16457],
         first[17244] + first[17238] + first[17239] + first[17245] + first[17246], "column 194", 17244);
}

}  // namespace

// Link 56 on made-up line quantities: line KFN__S3_MIRTOKS3_0 (K, flag w[1372],
// Rs..Bm in w[1396]..w[1403]) and the copies of K and of line
// MIRTOKS3_M_OKUS3_0 (Q) that earlier links hold.
struct Link56 {
    ChainCall m;
    std::complex<double> zs, zm, ys, ym, qs, qm;
    explicit Link56(double flag, uint32_t seed = 56u) {
        Values v(seed);
        fillTemps(12, 14623, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.w[1372] = flag;
        double* T = modelTemps;
        const double* w = m.w.data();
        zs = {w[1396], w[1397]};
        zm = {w[1398], w[1399]};
        ys = {w[1400], w[1401]};
        ym = {w[1402], w[1403]};
        qs = {v.next(), v.next()};
        qm = {v.next(), v.next()};
        const bool on = !(flag == 0.0);
        const double k[6] = {ys.real(), ys.imag(), ym.real(), ym.imag(), -ys.imag(), -ym.imag()};
        const int kAt[6] = {9162, 9186, 9158, 9188, 9160, 9129};
        const double q[6] = {qs.real(), qs.imag(), qm.real(), qm.imag(), -qs.imag(), -qm.imag()};
        const int qAt[6] = {878, 876, 881, 884, 901, 898};
        for (int i = 0; i < 6; ++i) {
            T[kAt[i]] = on ? k[i] : 0.0;
            T[qAt[i]] = q[i];
        }
        // the opening of row 210 in link 55
        T[14620] = 0.8660254037844386 * w[1397] + w[1398];
        T[14621] = w[1397] * T[9158];
        T[14622] = w[1398] * T[9129];
        T[14623] = T[14621] - T[14622];
        m.guarded(56);  // later links may stop on these values; link 56 is written by then
    }
    // (Z Y)_kl of line K with the admittance (ys, ym)
    std::complex<double> c(int k, int l, std::complex<double> s, std::complex<double> mu) const {
        std::complex<double> sum = 0.0;
        for (int j = 1; j <= 3; ++j) sum += (k == j ? zs : zm) * (j == l ? s : mu);
        return sum;
    }
};

TEST(OskarilJacobianLink56, ShuntSwitchOffEmptiesTheOwnTermsOnly) {
    const int own[13] = {14628, 14634, 14638, 14644, 14646, 14648, 14690,
                         14696, 14700, 14801, 14803, 14806, 14828};
    for (double flag : {0.0, -0.0}) {
        Link56 k(flag);
        for (int i : own) {
            EXPECT_EQ(0.0, modelTemps[i]) << "T[" << i << "]";
            EXPECT_FALSE(std::signbit(modelTemps[i])) << "T[" << i << "]";
        }
        // the sums through line Q's admittance stay: entry (210, M_OKUS3.V[3, 1].re)
        const double* T = modelTemps;
        near(-k.c(1, 3, k.qs, k.qm).real(), T[14652] - T[14655] - T[14656] + T[14657] + T[14659],
             "entry (210, 311) from", 14652);
    }
    // a NaN switch keeps the shunts: the own terms are the elements of Z Y
    Link56 k(NAN);
    near(-k.c(1, 1, k.ys, k.ym).real(), modelTemps[14634], "-Re C11", 14634);
    near(k.c(1, 3, k.ys, k.ym).imag(), modelTemps[14628], "+Im C13", 14628);
    near(-k.c(3, 3, k.ys, k.ym).real(), modelTemps[14806], "-Re C33", 14806);
    near(-k.c(3, 1, k.ys, k.ym).imag(), modelTemps[14828], "-Im C31", 14828);
}

// Entries of rows 210 to 215 for the voltages of KFN__S3 (first end) equal
// their constant, and those for M_OKUS3 are -Z Y_Q: written from the sums of
// link 56 as the assembly writes them.
TEST(OskarilJacobianLink56, LineEntriesFollowZTimesY) {
    Link56 k(1.0, 7u);
    const double* T = modelTemps;
    near(1.0, 1.0 + T[14631] + T[14632] + T[14632] - T[14633] - T[14634], "(210, 283) from", 14631);
    near(0.0, T[14645] - T[14646], "(210, 291) from", 14645);
    near(1.0, 1.0 - (T[14694] + T[14695] + T[14634]), "(211, 286) from", 14694);
    near(0.0, T[14735] - T[14648], "(212, 282) from", 14735);
    near(1.0, 1.0 + T[14805] - T[14806], "(214, 291) from", 14805);
    near(0.0, -(T[14830] + T[14801]), "(215, 286) from", 14830);
    near(-k.c(2, 3, k.qs, k.qm).imag(), T[14704] + T[14710] - T[14707] - T[14678], "(213, 311) from", 14704);
    near(k.c(3, 1, k.qs, k.qm).imag(), T[14818], "(214, 315)", 14818);
    near(-k.c(3, 3, k.qs, k.qm).real(), T[14846], "(215, 316)", 14846);
    // row factor of MIRTOKD in row 215: a = Rm, S = Xm - 0.8660254037844386 Rm
    const double a = k.zm.real(), s = k.zm.imag() - 0.8660254037844386 * a;
    EXPECT_EQ(s, T[14826]);
    near(-0.3333333333333333 * T[9291] * a - 0.6666666666666671 * T[9292] * s, T[14835], "K of 215", 14835);
}

// Block D: with Z2 of T_GILD zero every temporary of the negative-sequence
// block is a zero; otherwise S and K follow Re and Im of W + Z2 M.
TEST(OskarilJacobianLink56, NegativeSequenceBlockOfTgild) {
    {
        ChainCall m;
        Values v(216u);
        fillTemps(12, 14623, v);
        m.w[1789] = 0.0;
        m.w[1790] = -0.0;
        m.guarded(56);
        for (int i = 14854; i <= 14873; ++i) EXPECT_EQ(0.0, modelTemps[i]) << "T[" << i << "]";
    }
    ChainCall m;
    Values v(217u);
    fillTemps(12, 14623, v);
    m.w[1789] = 0.37;
    m.w[1790] = -1.21;
    m.guarded(56);
    const double* T = modelTemps;
    const std::complex<double> z2(0.37, -1.21), a2(-0.5000000000000003, -0.8660254037844384);
    const double a216 = (z2 * std::complex<double>(0, 1)).real(), b216 = (z2 * a2).real();
    const double a217 = (z2 * std::complex<double>(0, 1)).imag(), b217 = (z2 * a2).imag();
    near(b216 - 0.8660254037844386 * a216, T[14856], "S of 216", 14856);
    near(b217 - 0.8660254037844386 * a217, T[14869], "S of 217", 14869);
    const double k216 = -0.3333333333333333 * T[8192] * a216 - 0.6666666666666671 * T[8193] * T[14856];
    near(k216, T[14862], "K of 216", 14862);
    near(0.5 * k216 * T[8196], T[14863], "coupling", 14863);
    near(k216 * T[8256], T[14865], "coupling", 14865);
    const double k217 = -0.3333333333333333 * T[8192] * a217 - 0.6666666666666671 * T[8193] * T[14869];
    near(0.1111111111111111 * k217 * T[8256], T[14873], "coupling", 14873);
}

// Link 55 with made-up quantities of line WOPMAS3_KUVRAS3_0 (B, flag w[1328],
// Rs..Bm in w[1358]..w[1365]) and of line WOPMAS3_BEVROS3_0 (A, w[1290]).
struct Link55 {
    ChainCall m;
    std::complex<double> zs, zm, ys, ym;
    Link55(double flagA, double flagB) {
        Values v(55u);
        fillTemps(12, 14373, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.w[1290] = flagA;
        m.w[1328] = flagB;
        const double* w = m.w.data();
        zs = {w[1358], w[1359]};
        zm = {w[1360], w[1361]};
        ys = {w[1362], w[1363]};
        ym = {w[1364], w[1365]};
        const bool on = !(flagB == 0.0);
        const double b[6] = {ys.real(), ys.imag(), ym.real(), ym.imag(), -ys.imag(), -ym.imag()};
        const int at[6] = {5088, 5099, 5090, 5101, 5096, 5092};
        for (int i = 0; i < 6; ++i) modelTemps[at[i]] = on ? b[i] : 0.0;
        m.guarded(55);  // later links may stop on these values; link 55 is written by then
    }
    std::complex<double> c(int k, int l) const {
        std::complex<double> sum = 0.0;
        for (int j = 1; j <= 3; ++j) sum += (k == j ? zs : zm) * (j == l ? ys : ym);
        return sum;
    }
};

// The 36 chain values of line B: signed elements of Z Y, as the table of
// the line gives them (residual, n.V component -> sign and part of C_kl).
TEST(OskarilJacobianLink55, ChainValuesOfTheLineWithoutEndCurrent) {
    struct Value { int t, k, l; double sign; bool imag; };
    const Value values[] = {
        {14554, 1, 1, -1, false}, {14549, 1, 1, 1, true}, {14543, 1, 2, -1, false}, {14545, 1, 2, 1, true},
        {14541, 1, 3, -1, false}, {14533, 1, 3, 1, true}, {14581, 1, 1, 1, true}, {14578, 1, 1, 1, false},
        {14572, 1, 2, 1, true}, {14574, 1, 2, 1, false}, {14570, 1, 3, 1, true}, {14565, 1, 3, 1, false},
        {14593, 2, 1, -1, false}, {14592, 2, 1, 1, true}, {14590, 2, 2, -1, false}, {14591, 2, 2, 1, true},
        {14588, 2, 3, -1, false}, {14586, 2, 3, 1, true}, {14602, 2, 1, 1, true}, {14601, 2, 1, 1, false},
        {14598, 2, 2, -1, true}, {14600, 2, 2, -1, false}, {14597, 2, 3, 1, true}, {14595, 2, 3, 1, false},
        {14608, 3, 1, -1, false}, {14607, 3, 1, 1, true}, {14605, 3, 2, -1, false}, {14606, 3, 2, 1, true},
        {14604, 3, 3, -1, false}, {14603, 3, 3, 1, true}, {14617, 3, 1, 1, true}, {14616, 3, 1, 1, false},
        {14614, 3, 2, 1, true}, {14615, 3, 2, 1, false}, {14613, 3, 3, 1, true}, {14612, 3, 3, 1, false},
    };
    Link55 b(1.0, 1.0);
    for (const Value& x : values) {
        const std::complex<double> c = b.c(x.k, x.l);
        near(x.sign * (x.imag ? c.imag() : c.real()), modelTemps[x.t], "chain value", x.t);
    }
    // the own-term sums hold the same values written out from the w slots
    near(modelTemps[14541], modelTemps[14555], "-Re C13 written out", 14555);
    near(-modelTemps[14581], modelTemps[14583], "-Im C11 written out", 14583);
}

TEST(OskarilJacobianLink55, SwitchesEmptyOnlyTheirOwnLinesTerms) {
    const int ownA[6] = {14392, 14411, 14485, 14495, 14503, 14517};
    const int ownB[13] = {14555, 14556, 14557, 14558, 14559, 14560, 14582,
                          14583, 14584, 14609, 14610, 14611, 14618};
    for (double off : {0.0, -0.0}) {
        Link55 a(off, 1.0);
        for (int i : ownA) {
            EXPECT_EQ(0.0, modelTemps[i]) << "T[" << i << "]";
            EXPECT_FALSE(std::signbit(modelTemps[i])) << "T[" << i << "]";
        }
        for (int i : ownB) EXPECT_NE(0.0, modelTemps[i]) << "T[" << i << "]";
        Link55 b(1.0, off);
        for (int i : ownB) {
            EXPECT_EQ(0.0, modelTemps[i]) << "T[" << i << "]";
            EXPECT_FALSE(std::signbit(modelTemps[i])) << "T[" << i << "]";
        }
        for (int t = 14526; t <= 14618; ++t) EXPECT_EQ(0.0, modelTemps[t]) << "T[" << t << "]";
        // the node-current coefficients of line A stay
        EXPECT_EQ(0.8660254037844386 * b.m.w[1317] + b.m.w[1314], modelTemps[14419]);
    }
}

// Link 54: line GORPAS3_FIMRAS3_1 (flag w[1252], copies T[11567] ...) has no
// current at its second end, so its switch turned off leaves nothing but the
// negated reactances of its n.I entries; the chain values follow Z Y.
TEST(OskarilJacobianLink54, LineWithoutEndCurrentFollowsZTimesY) {
    for (double flag : {1.0, 0.0, -0.0}) {
        ChainCall m;
        Values v(54u);
        fillTemps(12, 14123, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.w[1252] = flag;
        const double* w = m.w.data();
        const std::complex<double> zs(w[1276], w[1277]), zm(w[1278], w[1279]);
        const std::complex<double> ys(w[1280], w[1281]), ym(w[1282], w[1283]);
        const bool on = !(flag == 0.0);
        const double copy[6] = {ys.real(), ys.imag(), ym.real(), ym.imag(), -ys.imag(), -ym.imag()};
        const int at[6] = {11567, 11558, 11545, 11550, 11585, 11595};
        for (int i = 0; i < 6; ++i) modelTemps[at[i]] = on ? copy[i] : 0.0;
        m.guarded(54);  // later links may stop on these values; link 54 is written by then
        const double* T = modelTemps;
        EXPECT_EQ(-w[1277], T[14185]);
        EXPECT_EQ(-w[1279], T[14186]);
        auto c = [&](int k, int l) {
            std::complex<double> sum = 0.0;
            if (on)
                for (int j = 1; j <= 3; ++j) sum += (k == j ? zs : zm) * (j == l ? ys : ym);
            return sum;
        };
        // row 192 (phase 1, real part): V_N[l].re holds -Re C_1l, V_N[l].im +Im C_1l
        near(-c(1, 1).real(), T[14210], "-Re C11", 14210);
        near(c(1, 1).imag(), T[14198], "+Im C11", 14198);
        near(-c(1, 2).real(), T[14193], "-Re C12", 14193);
        near(c(1, 3).imag(), T[14215], "+Im C13", 14215);
        // row 197 (phase 3, imaginary part): +Im C_3l and +Re C_3l
        near(c(3, 1).imag(), T[14276], "+Im C31", 14276);
        near(c(3, 3).real(), T[14280], "+Re C33", 14280);
        near(c(3, 2).real(), T[14273], "+Re C32", 14273);
        if (!on)
            for (int t = 14187; t <= 14280; ++t) {
                EXPECT_EQ(0.0, T[t]) << "T[" << t << "]";
                if (t == 14199 || t == 14268) { EXPECT_FALSE(std::signbit(T[t])); }
            }
    }
}

// Link 53: the switches of lines VOKUS3_T_GILS3_0 (w[1176]) and
// GORPAS3_FIMRAS3_0 (w[1214]) empty their own-term sums to +0.0, while the
// node-current sensitivity and row factor of GORPAD's torn current remain.
TEST(OskarilJacobianLink53, SwitchesEmptyTheOwnTermsNotTheTornCurrent) {
    const int own[16] = {13885, 13886, 13887, 13909, 13910, 13911, 13921, 13955,
                         13961, 13965, 13967, 13989, 13991, 14014, 14017, 14041};
    for (double off : {0.0, -0.0}) {
        ChainCall m;
        Values v(53u);
        fillTemps(12, 13873, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.w[1176] = off;
        m.w[1214] = off;
        m.guarded(53);  // later links may stop on these values; link 53 is written by then
        const double* T = modelTemps;
        const double* w = m.w.data();
        for (int i : own) {
            EXPECT_EQ(0.0, T[i]) << "T[" << i << "]";
            EXPECT_FALSE(std::signbit(T[i])) << "T[" << i << "]";
        }
        // row 187 (phase 1, imaginary part): a = Rs, S = Xm - 0.8660254037844386 Rs
        const double s = w[1241] - 0.8660254037844386 * w[1238];
        EXPECT_EQ(s, T[13992]);
        EXPECT_EQ(-0.3333333333333333 * T[11518] * w[1238] - 0.6666666666666671 * T[11519] * s, T[13993]);
    }
}

// Runs link c and every one behind it; tells whether each of links 50 to 52
// wrote its first temporary (a link that stopped early or no longer runs
// fails the test instead of leaving nothing to check).
bool runFrom(ChainCall& m, int c) {
    const int probes[3] = {13124, 13374, 13624};
    for (int k : probes) modelTemps[k] = 12345.0;
    m.guarded(c);
    for (int k : probes)
        if (modelTemps[k] == 12345.0) return false;
    return true;
}

// Line FIMRAS3_VOKUS3_0's switch (w[1100]) empties its four own-term sums of
// rows 172 and 173 to +0.0, with either sign of zero; a NaN switch takes the
// sums.
TEST(OskarilJacobianLinks50To52, SwitchEmptiesTheOwnTermSumsOfRows172And173) {
    const int own[4] = {13276, 13279, 13281, 13551};
    for (double off : {0.0, -0.0, double(NAN)}) {
        ChainCall m;
        Values v(50u);
        fillTemps(12, 13123, v);
        for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
        m.w[1100] = off;
        ASSERT_TRUE(runFrom(m, 50)) << "links 50 to 52 did not all run";
        const double* T = modelTemps;
        const double* w = m.w.data();
        if (std::isnan(off)) {
            const double rs = w[1124], xs = w[1125], rm = w[1126], xm = w[1127];
            const double gs = w[1128], bs = w[1129], gm = w[1130], bm = w[1131];
            near(rm * bm + xm * gm + rm * bs + xm * gs + rs * bm + xs * gm, T[13276], "+Im C32", 13276);
            near((xm * bm - rm * gm) * 2.0 + xs * bs - rs * gs, T[13279], "-Re C33", 13279);
            near(xm * bs - rm * gs + xm * bm - rm * gm + xs * bm - rs * gm, T[13281], "-Re C31", 13281);
            near(-(rm * bs + xm * gs + rm * bm + xm * gm + rs * bm + xs * gm), T[13551], "-Im C31", 13551);
            continue;
        }
        for (int i : own) {
            EXPECT_EQ(0.0, T[i]) << "T[" << i << "]";
            EXPECT_FALSE(std::signbit(T[i])) << "T[" << i << "]";
        }
    }
}

// Without mutual impedance (Rm = Xm = 0) the node-current sensitivities of
// rows 172 and 173 vanish, and the entry of I[3, 1].re in row 172 is Rs.
TEST(OskarilJacobianLinks50To52, WithoutMutualImpedanceTheSensitivitiesVanish) {
    ChainCall m;
    Values v(51u);
    fillTemps(12, 13123, v);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = v.next();
    m.w[1126] = 0.0;
    m.w[1127] = 0.0;
    // the multiples of Rm and Xm that the earlier links hold
    for (int k : {12506, 12509, 12511, 12515, 12580, 12585, 12586, 12705}) modelTemps[k] = 0.0;
    modelTemps[11270] = -1.0 * m.w[1127];
    ASSERT_TRUE(runFrom(m, 50)) << "links 50 to 52 did not all run";
    const double* T = modelTemps;
    for (int k : {13226, 13227, 13229, 13498, 13499, 13501, 13505}) {
        EXPECT_EQ(0.0, T[k]) << "T[" << k << "]";
    }
    EXPECT_EQ(m.w[1124], T[13231]);
}

// The six sums of the TIRKOS3 block of rows 172 and 173 are the row's part
// of -Z K e for the voltage components e of bus VIRP_S3, K the switched
// shunt admittances of its three lines (from link 42's products on).
TEST(OskarilJacobianLinks50To52, TirkosSumsAreTheShuntCurrentsAtVirp) {
    typedef std::complex<double> C;
    // switched copies of Gs, Bs, Gm, Bm, -Bs, -Bm of the lines at VIRP_S3
    const int copies[3][6] = {{1100, 1086, 1097, 1078, 1123, 1120},
                              {1090, 1081, 1094, 1074, 1113, 1117},
                              {1092, 1083, 1088, 1076, 1115, 1111}};
    const int sums[2][6] = {{13187, 13191, 13195, 13199, 13203, 13208},
                            {13459, 13463, 13467, 13471, 13475, 13480}};
    const int phase[6] = {0, 0, 1, 1, 2, 2};
    const bool imag[6] = {false, true, true, false, true, false};
    ChainCall m;
    Values v(52u);
    // positive values, so that the load terms of links 43 to 49 meet no
    // power outside its domain on the way to link 50
    for (int k = 12; k <= 11123; ++k) modelTemps[k] = fabs(v.next());
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = fabs(v.next());
    C K[3][3];
    for (int l = 0; l < 3; ++l) {
        const double gs = v.next(), bs = v.next(), gm = v.next(), bm = v.next();
        const double vals[6] = {gs, bs, gm, bm, -bs, -bm};
        for (int i = 0; i < 6; ++i) modelTemps[copies[l][i]] = vals[i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) K[r][c] += r == c ? C(gs, bs) : C(gm, bm);
    }
    ASSERT_TRUE(runFrom(m, 42)) << "links 50 to 52 did not all run";
    const double* w = m.w.data();
    const C zs(w[1124], w[1125]), zm(w[1126], w[1127]);
    for (int x = 0; x < 6; ++x) {
        const C e = imag[x] ? C(0.0, 1.0) : C(1.0, 0.0);
        C drop = 0.0;
        for (int j = 0; j < 3; ++j) drop += (j == 2 ? zs : zm) * K[j][phase[x]] * e;
        near(-drop.real(), modelTemps[sums[0][x]], "row 172 sum", sums[0][x]);
        near(-drop.imag(), modelTemps[sums[1][x]], "row 173 sum", sums[1][x]);
    }
}

// The entries of rows 171 and 172 that link 50 ends, as the position table
// gives their forms (the link's last term, the terms the assembly adds and
// the constant), against the model's own derivative in dual numbers, with
// the whole chain run from link 1 at the start values and at the solution,
// the line shunts on and off.
#include "../oskarilnetwork/networkcall.h"

namespace {

struct Link50Entry {
    int row, col;
    double constant;
    int last;
    std::vector<std::pair<double, int>> rest;
};
const Link50Entry link50Entries[] = {
    {171, 338, 0.0, 13136, {{1.0, 11329}, {-1.0, 11335}, {-1.0, 11280}, {1.0, 11325}, {1.0, 11273}}},
    {171, 339, 0.0, 13140, {{1.0, 11277}, {-1.0, 11280}, {-1.0, 11280}, {1.0, 11273}, {1.0, 11273}}},
    {171, 340, 0.0, 13144, {{1.0, 11315}, {-1.0, 11312}, {1.0, 11297}, {-1.0, 11307}, {-1.0, 11290}}},
    {171, 343, 0.0, 13152, {{-1.0, 11773}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11308}, {-1.0, 11291}}},
    {171, 344, 0.0, 13159, {{-1.0, 11773}, {-1.0, 11923}, {-1.0, 11923}, {-1.0, 11291}, {-1.0, 11291}}},
    {171, 345, 0.0, 13165, {{-1.0, 11294}, {1.0, 11297}, {1.0, 11297}, {-1.0, 11290}, {-1.0, 11290}}},
    {171, 346, 0.0, 13169, {{1.0, 11315}, {-1.0, 11312}, {1.0, 11297}, {-1.0, 11307}, {-1.0, 11290}}},
    {171, 349, 0.0, 13176, {{-1.0, 11773}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11308}, {-1.0, 11291}}},
    {171, 350, 0.0, 13183, {{1.0, 11800}, {1.0, 11908}, {1.0, 11908}, {1.0, 11274}, {1.0, 11274}}},
    {172, 101, 0.0, 13233, {{1.0, 13236}, {-1.0, 12524}, {-1.0, 11472}, {-1.0, 11388}, {1.0, 11380}}},
    {172, 108, 0.0, 13238, {{1.0, 13241}, {6.0000000000000036, 13242}, {-1.0, 12533}, {-1.0, 11408}, {1.0, 11400}}},
    {172, 110, 0.0, 13243, {{1.0, 13244}, {-1.0, 12537}, {-1.0, 11419}, {-1.0, 11417}, {1.0, 11412}}},
    {172, 111, 0.0, 13245, {{1.0, 13246}, {-1.0, 12541}, {-1.0, 11410}, {-1.0, 11417}, {1.0, 11411}}},
    {172, 112, 0.0, 13247, {{1.0, 13248}, {-1.0, 12545}, {-1.0, 11410}, {-1.0, 11416}, {1.0, 11412}}},
    {172, 114, 0.0, 13251, {{1.0, 13252}, {6.0000000000000036, 13253}, {-1.0, 12550}, {-1.0, 11442}, {1.0, 11436}}},
    {172, 115, 0.0, 13255, {{1.0, 13256}, {6.0000000000000036, 13257}, {-1.0, 12555}, {-1.0, 11438}, {1.0, 11436}}},
    {172, 116, 0.0, 13259, {{1.0, 13260}, {6.0000000000000036, 13261}, {-1.0, 12560}, {-1.0, 11438}, {1.0, 11437}}},
    {172, 117, 0.0, 13264, {{1.0, 13265}, {6.0000000000000036, 13266}, {-1.0, 12565}, {-1.0, 11401}, {1.0, 11400}}},
    {172, 118, 0.0, 13268, {{1.0, 13269}, {6.0000000000000036, 13270}, {-1.0, 12570}, {-1.0, 11408}, {1.0, 11399}}},
    {172, 120, 0.0, 13271, {{1.0, 13272}, {-1.0, 12574}, {-1.0, 11378}, {-1.0, 11388}, {1.0, 11379}}},
    {172, 121, 0.0, 13273, {{1.0, 13274}, {-1.0, 12578}, {-1.0, 11378}, {-1.0, 11387}, {1.0, 11380}}},
    {172, 207, 0.0, 13290, {{1.0, 11591}, {1.0, 11658}, {1.0, 11592}, {1.0, 11654}, {1.0, 11590}}},
    {172, 209, 0.0, 13301, {{1.0, 11489}, {1.0, 11658}, {1.0, 11592}, {1.0, 11654}, {1.0, 11590}}},
    {172, 210, 0.0, 13306, {{1.0, 11499}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {172, 211, -1.0, 13311, {{1.0, 11554}, {1.0, 11554}, {1.0, 11551}, {1.0, 11551}}},
    {172, 212, 0.0, 13315, {{1.0, 11552}, {1.0, 11554}, {1.0, 11554}, {1.0, 11551}, {1.0, 11551}}},
    {172, 213, 0.0, 13319, {{1.0, 11552}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {172, 214, 0.0, 13323, {{1.0, 11767}, {1.0, 11658}, {1.0, 11592}, {1.0, 11654}, {1.0, 11590}}},
    {172, 216, 0.0, 13334, {{1.0, 11767}, {1.0, 11591}, {1.0, 11657}, {1.0, 11627}, {1.0, 11380}}},
    {172, 217, 0.0, 13339, {{1.0, 11800}, {1.0, 11800}, {1.0, 11552}, {1.0, 11681}, {1.0, 11681}}},
    {172, 218, 0.0, 13344, {{1.0, 11557}, {1.0, 11552}, {1.0, 11708}, {1.0, 11681}, {1.0, 11412}}},
    {172, 219, 0.0, 13349, {{1.0, 11400}, {1.0, 11591}, {1.0, 11627}, {1.0, 11627}, {1.0, 11380}}},
    {172, 220, 0.0, 13353, {{1.0, 11591}, {1.0, 11592}, {1.0, 11592}, {1.0, 11590}, {1.0, 11590}}},
    {172, 221, 0.0, 13358, {{1.0, 11489}, {1.0, 11592}, {1.0, 11592}, {1.0, 11590}, {1.0, 11590}}},
    {172, 224, 0.0, 13365, {{1.0, 11499}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {172, 225, 0.0, 13370, {{1.0, 11552}, {1.0, 11708}, {1.0, 11681}, {1.0, 11411}, {1.0, 11792}}},
    {172, 294, 0.0, 13372, {{-1.0, 12710}, {-1.0, 11903}, {1.0, 11900}, {-1.0, 11884}, {-1.0, 11884}}},
    {172, 296, 0.0, 13373, {{-1.0, 12712}, {-1.0, 11907}, {1.0, 11904}, {-1.0, 11892}, {-1.0, 11892}}},
};

const int link50LineFlags[37] = {4,   42,  80,  118, 156, 194, 232, 270, 308,  340,  384,  422,  454,
                                 492, 530, 568, 606, 644, 682, 720, 758, 796,  834,  872,  910,  948,
                                 986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328, 1372};

bool runChainFromLinkOne(NetworkCall& m) {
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

}  // namespace

TEST(OskarilJacobianLinks50To52, EntriesOfLink50AgreeWithTheModelsDualNumbers) {
    for (double shunts : {1.0, 0.0}) {
        for (bool solved : {false, true}) {
            NetworkCall m;
            m.simulationInfo[simFlagWord] |= flagQuiet;
            for (int f : link50LineFlags) m.w[f] = shunts;
            // shunt admittances of every line on the rows' torn path, mutual
            // values included, so that each of their products shows
            for (int first : {70, 108, 146, 298, 330, 374, 412, 444, 520, 672, 824, 1128, 1242, 1280})
                for (int k = 0; k < 4; ++k) m.w[first + k] = 1e-4 * (1.0 + 0.37 * k + 0.011 * first);
            m.startValues();
            if (solved) {
                ASSERT_EQ(m.solve(), 0);
            }
            m.residuals();
            modelTemps[13124] = 12345.0;
            ASSERT_TRUE(runChainFromLinkOne(m)) << "the chain stopped";
            ASSERT_NE(modelTemps[13124], 12345.0) << "link 50 did not run";
            const std::vector<double> exact = m.dualJacobian();
            const double* T = modelTemps;
            for (const Link50Entry& e : link50Entries) {
                double got = T[e.last];
                for (const auto& t : e.rest) got += t.first * T[t.second];
                got += e.constant;
                const double want = exact[e.row + (size_t)networkSize * e.col];
                EXPECT_NEAR(got, want, 1e-12 * (1.0 + fabs(want)))
                    << "row " << e.row << " column " << e.col << " shunts " << shunts << " solved " << solved;
            }
        }
    }
}

// The entries of rows 172 and 173 that links 51 and 52 end, in the forms of
// the position table, against the model's derivative in dual numbers as for
// link 50. Among them the columns whose written-out sums read link 46's line
// products (GURTES3, R_VEMS3, VELTUS3, GORPAS3, DWEKAS3), so a product placed
// under the wrong line value or phase shows here.
namespace {
const Link50Entry links51And52Entries[] = {
    {172, 298, 0.0, 13375, {{-1.0, 12714}, {-1.0, 11895}, {1.0, 11889}, {-1.0, 11894}, {-1.0, 11892}}},
    {172, 299, 0.0, 13377, {{-1.0, 12716}, {-1.0, 11887}, {1.0, 11878}, {-1.0, 11886}, {-1.0, 11884}}},
    {172, 300, 0.0, 13378, {{-1.0, 12718}, {-1.0, 11887}, {1.0, 11878}, {-1.0, 11886}, {-1.0, 11884}}},
    {172, 302, 0.0, 13379, {{-1.0, 12720}, {-1.0, 11895}, {1.0, 11889}, {-1.0, 11894}, {-1.0, 11892}}},
    {172, 329, 0.0, 13398, {{-1.0, 11299}, {1.0, 11294}, {-1.0, 11297}, {-1.0, 11297}, {1.0, 11290}}},
    {172, 330, 0.0, 13405, {{-1.0, 11928}, {-1.0, 11302}, {-1.0, 11302}, {1.0, 11773}, {1.0, 11773}}},
    {172, 338, 0.0, 13416, {{-1.0, 11315}, {1.0, 11312}, {-1.0, 11318}, {-1.0, 11297}, {1.0, 11307}}},
    {172, 339, 0.0, 13420, {{-1.0, 11315}, {1.0, 11312}, {-1.0, 11318}, {-1.0, 11297}, {1.0, 11290}}},
    {172, 340, 0.0, 13424, {{-1.0, 11282}, {1.0, 11277}, {-1.0, 11280}, {-1.0, 11280}, {1.0, 11273}}},
    {172, 343, 0.0, 13429, {{-1.0, 11914}, {-1.0, 11285}, {-1.0, 11285}, {1.0, 11800}, {1.0, 11800}}},
    {172, 344, 0.0, 13434, {{1.0, 11427}, {1.0, 11795}, {1.0, 11800}, {1.0, 11916}, {1.0, 11326}}},
    {172, 345, 0.0, 13440, {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11335}, {-1.0, 11280}, {1.0, 11273}}},
    {172, 346, 0.0, 13444, {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11335}, {-1.0, 11280}, {1.0, 11325}}},
    {172, 349, 0.0, 13449, {{-1.0, 11917}, {-1.0, 11336}, {-1.0, 11285}, {1.0, 11795}, {1.0, 11800}}},
    {172, 350, 0.0, 13454, {{-1.0, 11928}, {-1.0, 11319}, {-1.0, 11302}, {1.0, 11778}, {1.0, 11773}}},
    {173, 101, 0.0, 13509, {{1.0, 13510}, {1.0, 12884}, {1.0, 11423}, {-1.0, 11417}, {1.0, 11412}}},
    {173, 108, 0.0, 13512, {{1.0, 13515}, {6.0000000000000036, 13516}, {1.0, 12894}, {-1.0, 11438}, {1.0, 11436}}},
    {173, 110, 0.0, 13517, {{1.0, 13518}, {1.0, 12899}, {-1.0, 11476}, {1.0, 11388}, {-1.0, 11380}}},
    {173, 111, 0.0, 13519, {{1.0, 13520}, {1.0, 12904}, {-1.0, 11389}, {1.0, 11387}, {-1.0, 11380}}},
    {173, 112, 0.0, 13521, {{1.0, 13522}, {1.0, 12908}, {-1.0, 11389}, {1.0, 11388}, {-1.0, 11379}}},
    {173, 114, 0.0, 13524, {{1.0, 13525}, {6.0000000000000036, 13526}, {1.0, 12913}, {1.0, 11408}, {-1.0, 11399}}},
    {173, 115, 0.0, 13528, {{1.0, 13529}, {6.0000000000000036, 13530}, {1.0, 12919}, {1.0, 11408}, {-1.0, 11400}}},
    {173, 116, 0.0, 13532, {{1.0, 13533}, {6.0000000000000036, 13534}, {1.0, 12924}, {1.0, 11401}, {-1.0, 11400}}},
    {173, 117, 0.0, 13536, {{1.0, 13537}, {6.0000000000000036, 13538}, {1.0, 12929}, {-1.0, 11438}, {1.0, 11437}}},
    {173, 118, 0.0, 13540, {{1.0, 13541}, {6.0000000000000036, 13542}, {1.0, 12934}, {-1.0, 11442}, {1.0, 11436}}},
    {173, 120, 0.0, 13543, {{1.0, 13544}, {1.0, 12939}, {1.0, 11418}, {-1.0, 11416}, {1.0, 11412}}},
    {173, 121, 0.0, 13545, {{1.0, 13546}, {1.0, 12943}, {1.0, 11418}, {-1.0, 11417}, {1.0, 11411}}},
    {173, 206, 0.0, 13557, {{-1.0, 11591}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11654}, {-1.0, 11590}}},
    {173, 207, 0.0, 13561, {{1.0, 11552}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {173, 208, 0.0, 13567, {{1.0, 11504}, {1.0, 11499}, {1.0, 11561}, {1.0, 11554}, {1.0, 11551}}},
    {173, 209, 0.0, 13572, {{1.0, 11504}, {1.0, 11499}, {1.0, 11561}, {1.0, 11559}, {1.0, 11551}}},
    {173, 210, 0.0, 13577, {{-1.0, 11483}, {-1.0, 11489}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11590}}},
    {173, 211, 0.0, 13582, {{-1.0, 11489}, {-1.0, 11489}, {-1.0, 11592}, {-1.0, 11592}, {-1.0, 11590}}},
    {173, 212, 0.0, 13586, {{-1.0, 11591}, {-1.0, 11592}, {-1.0, 11592}, {-1.0, 11590}, {-1.0, 11590}}},
    {173, 213, 0.0, 13590, {{-1.0, 11591}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11654}, {-1.0, 11590}}},
    {173, 214, 0.0, 13594, {{1.0, 11552}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {173, 215, 0.0, 13600, {{1.0, 11681}, {1.0, 11411}, {1.0, 11412}, {1.0, 11792}, {-1.0, 11793}}},
    {173, 216, 0.0, 13605, {{1.0, 11411}, {1.0, 11412}, {1.0, 11792}, {-1.0, 11793}, {-1.0, 11707}}},
    {173, 217, 0.0, 13610, {{-1.0, 11591}, {-1.0, 11627}, {-1.0, 11627}, {-1.0, 11380}, {-1.0, 11380}}},
    {173, 218, 0.0, 13615, {{-1.0, 11591}, {-1.0, 11657}, {-1.0, 11627}, {-1.0, 11379}, {-1.0, 11380}}},
    {173, 219, 0.0, 13620, {{1.0, 11552}, {1.0, 11681}, {1.0, 11681}, {1.0, 11412}, {1.0, 13002}}},
    {173, 220, 0.0, 13624, {{1.0, 11552}, {1.0, 11554}, {1.0, 11554}, {1.0, 11551}, {1.0, 11551}}},
    {173, 221, -1.0, 13629, {{1.0, 11499}, {1.0, 11499}, {1.0, 11554}, {1.0, 11551}}},
    {173, 224, 0.0, 13636, {{-1.0, 11489}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11654}, {-1.0, 11590}}},
    {173, 225, 0.0, 13641, {{-1.0, 11657}, {-1.0, 11627}, {-1.0, 11379}, {-1.0, 11380}, {-1.0, 11770}}},
    {173, 294, 0.0, 13643, {{-1.0, 13072}, {-1.0, 11907}, {1.0, 11904}, {1.0, 11888}, {1.0, 11888}}},
    {173, 296, 0.0, 13644, {{-1.0, 13075}, {1.0, 11884}, {1.0, 11884}, {-1.0, 11877}, {-1.0, 11877}}},
    {173, 298, 0.0, 13645, {{-1.0, 13078}, {1.0, 11886}, {1.0, 11884}, {-1.0, 11885}, {-1.0, 11877}}},
    {173, 299, 0.0, 13646, {{-1.0, 13081}, {-1.0, 11894}, {-1.0, 11892}, {1.0, 11893}, {1.0, 11888}}},
    {173, 300, 0.0, 13647, {{-1.0, 13083}, {-1.0, 11895}, {1.0, 11889}, {1.0, 11893}, {1.0, 11888}}},
    {173, 302, 0.0, 13648, {{-1.0, 13085}, {1.0, 11886}, {1.0, 11884}, {-1.0, 11885}, {-1.0, 11877}}},
    {173, 311, 0.0, 13651, {{1.0, 11930}, {-1.0, 11927}, {-1.0, 11900}, {-1.0, 11923}, {-1.0, 11877}}},
    {173, 314, 0.0, 13653, {{1.0, 11886}, {1.0, 11884}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11885}}},
    {173, 315, 0.0, 13655, {{-1.0, 11894}, {-1.0, 11892}, {1.0, 11916}, {1.0, 11908}, {1.0, 11893}}},
    {173, 316, 0.0, 13657, {{-1.0, 11892}, {-1.0, 11892}, {1.0, 11908}, {1.0, 11908}, {1.0, 11888}}},
    {173, 320, 0.0, 13659, {{-1.0, 11894}, {-1.0, 11892}, {1.0, 11916}, {1.0, 11908}, {1.0, 11893}}},
    {173, 321, 0.0, 13661, {{1.0, 11886}, {1.0, 11884}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11885}}},
    {173, 329, 0.0, 13666, {{-1.0, 11282}, {1.0, 11277}, {-1.0, 11280}, {1.0, 11273}, {1.0, 11273}}},
    {173, 330, 0.0, 13673, {{-1.0, 11806}, {1.0, 11809}, {-1.0, 11797}, {-1.0, 11797}, {1.0, 11800}}},
    {173, 337, 0.0, 13678, {{1.0, 11427}, {1.0, 11795}, {1.0, 11800}, {1.0, 11916}, {1.0, 11326}}},
    {173, 338, 0.0, 13684, {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11335}, {1.0, 11325}, {1.0, 11273}}},
    {173, 339, 0.0, 13688, {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11280}, {1.0, 11325}, {1.0, 11273}}},
    {173, 340, 0.0, 13692, {{1.0, 11299}, {-1.0, 11294}, {1.0, 11297}, {-1.0, 11290}, {-1.0, 11290}}},
    {173, 343, 0.0, 13697, {{-1.0, 11390}, {-1.0, 11773}, {-1.0, 11773}, {-1.0, 11923}, {-1.0, 11291}}},
    {173, 344, 0.0, 13702, {{-1.0, 11394}, {-1.0, 11778}, {-1.0, 11773}, {-1.0, 11935}, {-1.0, 11308}}},
    {173, 345, 0.0, 13708, {{1.0, 11315}, {-1.0, 11312}, {1.0, 11297}, {-1.0, 11307}, {-1.0, 11290}}},
    {173, 346, 0.0, 13712, {{1.0, 11315}, {-1.0, 11312}, {1.0, 11318}, {-1.0, 11307}, {-1.0, 11290}}},
    {173, 349, 0.0, 13717, {{-1.0, 11394}, {-1.0, 11778}, {-1.0, 11773}, {-1.0, 11935}, {-1.0, 11308}}},
    {173, 350, 0.0, 13722, {{1.0, 11427}, {1.0, 11795}, {1.0, 11800}, {1.0, 11916}, {1.0, 11326}}},
};
}  // namespace

TEST(OskarilJacobianLinks50To52, EntriesOfLinks51And52AgreeWithTheModelsDualNumbers) {
    for (double shunts : {1.0, 0.0}) {
        for (bool solved : {false, true}) {
            NetworkCall m;
            m.simulationInfo[simFlagWord] |= flagQuiet;
            for (int f : link50LineFlags) m.w[f] = shunts;
            for (int first : {70, 108, 146, 298, 330, 374, 412, 444, 520, 672, 824, 1128, 1242, 1280})
                for (int k = 0; k < 4; ++k) m.w[first + k] = 1e-4 * (1.0 + 0.37 * k + 0.011 * first);
            m.startValues();
            if (solved) {
                ASSERT_EQ(m.solve(), 0);
            }
            m.residuals();
            modelTemps[13374] = 12345.0;
            modelTemps[13624] = 12345.0;
            ASSERT_TRUE(runChainFromLinkOne(m)) << "the chain stopped";
            ASSERT_NE(modelTemps[13374], 12345.0) << "link 51 passes through";
            ASSERT_NE(modelTemps[13624], 12345.0) << "link 52 passes through";
            const std::vector<double> exact = m.dualJacobian();
            const double* T = modelTemps;
            for (const Link50Entry& e : links51And52Entries) {
                double got = T[e.last];
                for (const auto& t : e.rest) got += t.first * T[t.second];
                got += e.constant;
                const double want = exact[e.row + (size_t)networkSize * e.col];
                EXPECT_NEAR(got, want, 1e-12 * (1.0 + fabs(want)))
                    << "row " << e.row << " column " << e.col << " shunts " << shunts << " solved " << solved;
            }
        }
    }
}
