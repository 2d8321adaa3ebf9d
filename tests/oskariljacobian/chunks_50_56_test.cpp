// Links 50 to 56 of the network Jacobian chain, called directly with
// prepared auxiliaries and temporaries: the lines' switches and their Z Y
// terms against complex arithmetic, and the entries of rows 171 to 173 that
// links 50 to 52 end against the model's dual numbers.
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
#include "chainlink.h"
#include "jacobianchain.h"
#include "chunks50to67.h"

using namespace chunks50to67;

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
        // Link 55 opens row 210 from these; later links may stop on the
        // values, links 55 and 56 are written by then.
        m.guarded(55);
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
    near(-k.c(2, 3, k.qs, k.qm).imag(), T[14704] + T[14710] - T[14707] - T[14678],
         "(213, 311) from", 14704);
    near(k.c(3, 1, k.qs, k.qm).imag(), T[14818], "(214, 315)", 14818);
    near(-k.c(3, 3, k.qs, k.qm).real(), T[14846], "(215, 316)", 14846);
    // row factor of MIRTOKD in row 215: a = Rm, S = Xm - 0.8660254037844386 Rm
    const double a = k.zm.real(), s = k.zm.imag() - 0.8660254037844386 * a;
    EXPECT_EQ(s, T[14826]);
    near(-0.3333333333333333 * T[9291] * a - 0.6666666666666671 * T[9292] * s, T[14835], "K of 215",
         14835);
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
    const double k216 =
        -0.3333333333333333 * T[8192] * a216 - 0.6666666666666671 * T[8193] * T[14856];
    near(k216, T[14862], "K of 216", 14862);
    near(0.5 * k216 * T[8196], T[14863], "coupling", 14863);
    near(k216 * T[8256], T[14865], "coupling", 14865);
    const double k217 =
        -0.3333333333333333 * T[8192] * a217 - 0.6666666666666671 * T[8193] * T[14869];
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
    struct Value {
        int t, k, l;
        double sign;
        bool imag;
    };
    const Value values[] = {
        {14554, 1, 1, -1, false}, {14549, 1, 1, 1, true},   {14543, 1, 2, -1, false},
        {14545, 1, 2, 1, true},   {14541, 1, 3, -1, false}, {14533, 1, 3, 1, true},
        {14581, 1, 1, 1, true},   {14578, 1, 1, 1, false},  {14572, 1, 2, 1, true},
        {14574, 1, 2, 1, false},  {14570, 1, 3, 1, true},   {14565, 1, 3, 1, false},
        {14593, 2, 1, -1, false}, {14592, 2, 1, 1, true},   {14590, 2, 2, -1, false},
        {14591, 2, 2, 1, true},   {14588, 2, 3, -1, false}, {14586, 2, 3, 1, true},
        {14602, 2, 1, 1, true},   {14601, 2, 1, 1, false},  {14598, 2, 2, -1, true},
        {14600, 2, 2, -1, false}, {14597, 2, 3, 1, true},   {14595, 2, 3, 1, false},
        {14608, 3, 1, -1, false}, {14607, 3, 1, 1, true},   {14605, 3, 2, -1, false},
        {14606, 3, 2, 1, true},   {14604, 3, 3, -1, false}, {14603, 3, 3, 1, true},
        {14617, 3, 1, 1, true},   {14616, 3, 1, 1, false},  {14614, 3, 2, 1, true},
        {14615, 3, 2, 1, false},  {14613, 3, 3, 1, true},   {14612, 3, 3, 1, false},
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
                if (t == 14199 || t == 14268) {
                    EXPECT_FALSE(std::signbit(T[t]));
                }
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
        EXPECT_EQ(-0.3333333333333333 * T[11518] * w[1238] - 0.6666666666666671 * T[11519] * s,
                  T[13993]);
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
            near(rm * bm + xm * gm + rm * bs + xm * gs + rs * bm + xs * gm, T[13276], "+Im C32",
                 13276);
            near((xm * bm - rm * gm) * 2.0 + xs * bs - rs * gs, T[13279], "-Re C33", 13279);
            near(xm * bs - rm * gs + xm * bm - rm * gm + xs * bm - rs * gm, T[13281], "-Re C31",
                 13281);
            near(-(rm * bs + xm * gs + rm * bm + xm * gm + rs * bm + xs * gm), T[13551], "-Im C31",
                 13551);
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
    {171,
     338,
     0.0,
     13136,
     {{1.0, 11329}, {-1.0, 11335}, {-1.0, 11280}, {1.0, 11325}, {1.0, 11273}}},
    {171,
     339,
     0.0,
     13140,
     {{1.0, 11277}, {-1.0, 11280}, {-1.0, 11280}, {1.0, 11273}, {1.0, 11273}}},
    {171,
     340,
     0.0,
     13144,
     {{1.0, 11315}, {-1.0, 11312}, {1.0, 11297}, {-1.0, 11307}, {-1.0, 11290}}},
    {171,
     343,
     0.0,
     13152,
     {{-1.0, 11773}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11308}, {-1.0, 11291}}},
    {171,
     344,
     0.0,
     13159,
     {{-1.0, 11773}, {-1.0, 11923}, {-1.0, 11923}, {-1.0, 11291}, {-1.0, 11291}}},
    {171,
     345,
     0.0,
     13165,
     {{-1.0, 11294}, {1.0, 11297}, {1.0, 11297}, {-1.0, 11290}, {-1.0, 11290}}},
    {171,
     346,
     0.0,
     13169,
     {{1.0, 11315}, {-1.0, 11312}, {1.0, 11297}, {-1.0, 11307}, {-1.0, 11290}}},
    {171,
     349,
     0.0,
     13176,
     {{-1.0, 11773}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11308}, {-1.0, 11291}}},
    {171, 350, 0.0, 13183, {{1.0, 11800}, {1.0, 11908}, {1.0, 11908}, {1.0, 11274}, {1.0, 11274}}},
    {172,
     101,
     0.0,
     13233,
     {{1.0, 13236}, {-1.0, 12524}, {-1.0, 11472}, {-1.0, 11388}, {1.0, 11380}}},
    {172,
     108,
     0.0,
     13238,
     {{1.0, 13241}, {6.0000000000000036, 13242}, {-1.0, 12533}, {-1.0, 11408}, {1.0, 11400}}},
    {172,
     110,
     0.0,
     13243,
     {{1.0, 13244}, {-1.0, 12537}, {-1.0, 11419}, {-1.0, 11417}, {1.0, 11412}}},
    {172,
     111,
     0.0,
     13245,
     {{1.0, 13246}, {-1.0, 12541}, {-1.0, 11410}, {-1.0, 11417}, {1.0, 11411}}},
    {172,
     112,
     0.0,
     13247,
     {{1.0, 13248}, {-1.0, 12545}, {-1.0, 11410}, {-1.0, 11416}, {1.0, 11412}}},
    {172,
     114,
     0.0,
     13251,
     {{1.0, 13252}, {6.0000000000000036, 13253}, {-1.0, 12550}, {-1.0, 11442}, {1.0, 11436}}},
    {172,
     115,
     0.0,
     13255,
     {{1.0, 13256}, {6.0000000000000036, 13257}, {-1.0, 12555}, {-1.0, 11438}, {1.0, 11436}}},
    {172,
     116,
     0.0,
     13259,
     {{1.0, 13260}, {6.0000000000000036, 13261}, {-1.0, 12560}, {-1.0, 11438}, {1.0, 11437}}},
    {172,
     117,
     0.0,
     13264,
     {{1.0, 13265}, {6.0000000000000036, 13266}, {-1.0, 12565}, {-1.0, 11401}, {1.0, 11400}}},
    {172,
     118,
     0.0,
     13268,
     {{1.0, 13269}, {6.0000000000000036, 13270}, {-1.0, 12570}, {-1.0, 11408}, {1.0, 11399}}},
    {172,
     120,
     0.0,
     13271,
     {{1.0, 13272}, {-1.0, 12574}, {-1.0, 11378}, {-1.0, 11388}, {1.0, 11379}}},
    {172,
     121,
     0.0,
     13273,
     {{1.0, 13274}, {-1.0, 12578}, {-1.0, 11378}, {-1.0, 11387}, {1.0, 11380}}},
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
    {172,
     294,
     0.0,
     13372,
     {{-1.0, 12710}, {-1.0, 11903}, {1.0, 11900}, {-1.0, 11884}, {-1.0, 11884}}},
    {172,
     296,
     0.0,
     13373,
     {{-1.0, 12712}, {-1.0, 11907}, {1.0, 11904}, {-1.0, 11892}, {-1.0, 11892}}},
};

const int link50LineFlags[37] = {4,    42,   80,   118,  156,  194,  232, 270,  308,  340,
                                 384,  422,  454,  492,  530,  568,  606, 644,  682,  720,
                                 758,  796,  834,  872,  910,  948,  986, 1024, 1062, 1100,
                                 1138, 1176, 1214, 1252, 1290, 1328, 1372};

bool runChainFromLinkOne(NetworkCall& m) {
    std::vector<double> jac((size_t)networkSize * networkSize, 0.0);
    return callChainLink(oskarilJacobianChunk1, m, 0, jac.data(), networkSize);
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
            for (int first :
                 {70, 108, 146, 298, 330, 374, 412, 444, 520, 672, 824, 1128, 1242, 1280})
                for (int k = 0; k < 4; ++k)
                    m.w[first + k] = 1e-4 * (1.0 + 0.37 * k + 0.011 * first);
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
                    << "row " << e.row << " column " << e.col << " shunts " << shunts << " solved "
                    << solved;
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
    {172,
     298,
     0.0,
     13375,
     {{-1.0, 12714}, {-1.0, 11895}, {1.0, 11889}, {-1.0, 11894}, {-1.0, 11892}}},
    {172,
     299,
     0.0,
     13377,
     {{-1.0, 12716}, {-1.0, 11887}, {1.0, 11878}, {-1.0, 11886}, {-1.0, 11884}}},
    {172,
     300,
     0.0,
     13378,
     {{-1.0, 12718}, {-1.0, 11887}, {1.0, 11878}, {-1.0, 11886}, {-1.0, 11884}}},
    {172,
     302,
     0.0,
     13379,
     {{-1.0, 12720}, {-1.0, 11895}, {1.0, 11889}, {-1.0, 11894}, {-1.0, 11892}}},
    {172,
     329,
     0.0,
     13398,
     {{-1.0, 11299}, {1.0, 11294}, {-1.0, 11297}, {-1.0, 11297}, {1.0, 11290}}},
    {172,
     330,
     0.0,
     13405,
     {{-1.0, 11928}, {-1.0, 11302}, {-1.0, 11302}, {1.0, 11773}, {1.0, 11773}}},
    {172,
     338,
     0.0,
     13416,
     {{-1.0, 11315}, {1.0, 11312}, {-1.0, 11318}, {-1.0, 11297}, {1.0, 11307}}},
    {172,
     339,
     0.0,
     13420,
     {{-1.0, 11315}, {1.0, 11312}, {-1.0, 11318}, {-1.0, 11297}, {1.0, 11290}}},
    {172,
     340,
     0.0,
     13424,
     {{-1.0, 11282}, {1.0, 11277}, {-1.0, 11280}, {-1.0, 11280}, {1.0, 11273}}},
    {172,
     343,
     0.0,
     13429,
     {{-1.0, 11914}, {-1.0, 11285}, {-1.0, 11285}, {1.0, 11800}, {1.0, 11800}}},
    {172, 344, 0.0, 13434, {{1.0, 11427}, {1.0, 11795}, {1.0, 11800}, {1.0, 11916}, {1.0, 11326}}},
    {172,
     345,
     0.0,
     13440,
     {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11335}, {-1.0, 11280}, {1.0, 11273}}},
    {172,
     346,
     0.0,
     13444,
     {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11335}, {-1.0, 11280}, {1.0, 11325}}},
    {172,
     349,
     0.0,
     13449,
     {{-1.0, 11917}, {-1.0, 11336}, {-1.0, 11285}, {1.0, 11795}, {1.0, 11800}}},
    {172,
     350,
     0.0,
     13454,
     {{-1.0, 11928}, {-1.0, 11319}, {-1.0, 11302}, {1.0, 11778}, {1.0, 11773}}},
    {173, 101, 0.0, 13509, {{1.0, 13510}, {1.0, 12884}, {1.0, 11423}, {-1.0, 11417}, {1.0, 11412}}},
    {173,
     108,
     0.0,
     13512,
     {{1.0, 13515}, {6.0000000000000036, 13516}, {1.0, 12894}, {-1.0, 11438}, {1.0, 11436}}},
    {173,
     110,
     0.0,
     13517,
     {{1.0, 13518}, {1.0, 12899}, {-1.0, 11476}, {1.0, 11388}, {-1.0, 11380}}},
    {173,
     111,
     0.0,
     13519,
     {{1.0, 13520}, {1.0, 12904}, {-1.0, 11389}, {1.0, 11387}, {-1.0, 11380}}},
    {173,
     112,
     0.0,
     13521,
     {{1.0, 13522}, {1.0, 12908}, {-1.0, 11389}, {1.0, 11388}, {-1.0, 11379}}},
    {173,
     114,
     0.0,
     13524,
     {{1.0, 13525}, {6.0000000000000036, 13526}, {1.0, 12913}, {1.0, 11408}, {-1.0, 11399}}},
    {173,
     115,
     0.0,
     13528,
     {{1.0, 13529}, {6.0000000000000036, 13530}, {1.0, 12919}, {1.0, 11408}, {-1.0, 11400}}},
    {173,
     116,
     0.0,
     13532,
     {{1.0, 13533}, {6.0000000000000036, 13534}, {1.0, 12924}, {1.0, 11401}, {-1.0, 11400}}},
    {173,
     117,
     0.0,
     13536,
     {{1.0, 13537}, {6.0000000000000036, 13538}, {1.0, 12929}, {-1.0, 11438}, {1.0, 11437}}},
    {173,
     118,
     0.0,
     13540,
     {{1.0, 13541}, {6.0000000000000036, 13542}, {1.0, 12934}, {-1.0, 11442}, {1.0, 11436}}},
    {173, 120, 0.0, 13543, {{1.0, 13544}, {1.0, 12939}, {1.0, 11418}, {-1.0, 11416}, {1.0, 11412}}},
    {173, 121, 0.0, 13545, {{1.0, 13546}, {1.0, 12943}, {1.0, 11418}, {-1.0, 11417}, {1.0, 11411}}},
    {173,
     206,
     0.0,
     13557,
     {{-1.0, 11591}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11654}, {-1.0, 11590}}},
    {173, 207, 0.0, 13561, {{1.0, 11552}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {173, 208, 0.0, 13567, {{1.0, 11504}, {1.0, 11499}, {1.0, 11561}, {1.0, 11554}, {1.0, 11551}}},
    {173, 209, 0.0, 13572, {{1.0, 11504}, {1.0, 11499}, {1.0, 11561}, {1.0, 11559}, {1.0, 11551}}},
    {173,
     210,
     0.0,
     13577,
     {{-1.0, 11483}, {-1.0, 11489}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11590}}},
    {173,
     211,
     0.0,
     13582,
     {{-1.0, 11489}, {-1.0, 11489}, {-1.0, 11592}, {-1.0, 11592}, {-1.0, 11590}}},
    {173,
     212,
     0.0,
     13586,
     {{-1.0, 11591}, {-1.0, 11592}, {-1.0, 11592}, {-1.0, 11590}, {-1.0, 11590}}},
    {173,
     213,
     0.0,
     13590,
     {{-1.0, 11591}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11654}, {-1.0, 11590}}},
    {173, 214, 0.0, 13594, {{1.0, 11552}, {1.0, 11561}, {1.0, 11554}, {1.0, 11559}, {1.0, 11551}}},
    {173, 215, 0.0, 13600, {{1.0, 11681}, {1.0, 11411}, {1.0, 11412}, {1.0, 11792}, {-1.0, 11793}}},
    {173,
     216,
     0.0,
     13605,
     {{1.0, 11411}, {1.0, 11412}, {1.0, 11792}, {-1.0, 11793}, {-1.0, 11707}}},
    {173,
     217,
     0.0,
     13610,
     {{-1.0, 11591}, {-1.0, 11627}, {-1.0, 11627}, {-1.0, 11380}, {-1.0, 11380}}},
    {173,
     218,
     0.0,
     13615,
     {{-1.0, 11591}, {-1.0, 11657}, {-1.0, 11627}, {-1.0, 11379}, {-1.0, 11380}}},
    {173, 219, 0.0, 13620, {{1.0, 11552}, {1.0, 11681}, {1.0, 11681}, {1.0, 11412}, {1.0, 13002}}},
    {173, 220, 0.0, 13624, {{1.0, 11552}, {1.0, 11554}, {1.0, 11554}, {1.0, 11551}, {1.0, 11551}}},
    {173, 221, -1.0, 13629, {{1.0, 11499}, {1.0, 11499}, {1.0, 11554}, {1.0, 11551}}},
    {173,
     224,
     0.0,
     13636,
     {{-1.0, 11489}, {-1.0, 11658}, {-1.0, 11592}, {-1.0, 11654}, {-1.0, 11590}}},
    {173,
     225,
     0.0,
     13641,
     {{-1.0, 11657}, {-1.0, 11627}, {-1.0, 11379}, {-1.0, 11380}, {-1.0, 11770}}},
    {173,
     294,
     0.0,
     13643,
     {{-1.0, 13072}, {-1.0, 11907}, {1.0, 11904}, {1.0, 11888}, {1.0, 11888}}},
    {173,
     296,
     0.0,
     13644,
     {{-1.0, 13075}, {1.0, 11884}, {1.0, 11884}, {-1.0, 11877}, {-1.0, 11877}}},
    {173,
     298,
     0.0,
     13645,
     {{-1.0, 13078}, {1.0, 11886}, {1.0, 11884}, {-1.0, 11885}, {-1.0, 11877}}},
    {173,
     299,
     0.0,
     13646,
     {{-1.0, 13081}, {-1.0, 11894}, {-1.0, 11892}, {1.0, 11893}, {1.0, 11888}}},
    {173,
     300,
     0.0,
     13647,
     {{-1.0, 13083}, {-1.0, 11895}, {1.0, 11889}, {1.0, 11893}, {1.0, 11888}}},
    {173,
     302,
     0.0,
     13648,
     {{-1.0, 13085}, {1.0, 11886}, {1.0, 11884}, {-1.0, 11885}, {-1.0, 11877}}},
    {173,
     311,
     0.0,
     13651,
     {{1.0, 11930}, {-1.0, 11927}, {-1.0, 11900}, {-1.0, 11923}, {-1.0, 11877}}},
    {173,
     314,
     0.0,
     13653,
     {{1.0, 11886}, {1.0, 11884}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11885}}},
    {173,
     315,
     0.0,
     13655,
     {{-1.0, 11894}, {-1.0, 11892}, {1.0, 11916}, {1.0, 11908}, {1.0, 11893}}},
    {173,
     316,
     0.0,
     13657,
     {{-1.0, 11892}, {-1.0, 11892}, {1.0, 11908}, {1.0, 11908}, {1.0, 11888}}},
    {173,
     320,
     0.0,
     13659,
     {{-1.0, 11894}, {-1.0, 11892}, {1.0, 11916}, {1.0, 11908}, {1.0, 11893}}},
    {173,
     321,
     0.0,
     13661,
     {{1.0, 11886}, {1.0, 11884}, {-1.0, 11935}, {-1.0, 11923}, {-1.0, 11885}}},
    {173,
     329,
     0.0,
     13666,
     {{-1.0, 11282}, {1.0, 11277}, {-1.0, 11280}, {1.0, 11273}, {1.0, 11273}}},
    {173,
     330,
     0.0,
     13673,
     {{-1.0, 11806}, {1.0, 11809}, {-1.0, 11797}, {-1.0, 11797}, {1.0, 11800}}},
    {173, 337, 0.0, 13678, {{1.0, 11427}, {1.0, 11795}, {1.0, 11800}, {1.0, 11916}, {1.0, 11326}}},
    {173,
     338,
     0.0,
     13684,
     {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11335}, {1.0, 11325}, {1.0, 11273}}},
    {173,
     339,
     0.0,
     13688,
     {{-1.0, 11332}, {1.0, 11329}, {-1.0, 11280}, {1.0, 11325}, {1.0, 11273}}},
    {173,
     340,
     0.0,
     13692,
     {{1.0, 11299}, {-1.0, 11294}, {1.0, 11297}, {-1.0, 11290}, {-1.0, 11290}}},
    {173,
     343,
     0.0,
     13697,
     {{-1.0, 11390}, {-1.0, 11773}, {-1.0, 11773}, {-1.0, 11923}, {-1.0, 11291}}},
    {173,
     344,
     0.0,
     13702,
     {{-1.0, 11394}, {-1.0, 11778}, {-1.0, 11773}, {-1.0, 11935}, {-1.0, 11308}}},
    {173,
     345,
     0.0,
     13708,
     {{1.0, 11315}, {-1.0, 11312}, {1.0, 11297}, {-1.0, 11307}, {-1.0, 11290}}},
    {173,
     346,
     0.0,
     13712,
     {{1.0, 11315}, {-1.0, 11312}, {1.0, 11318}, {-1.0, 11307}, {-1.0, 11290}}},
    {173,
     349,
     0.0,
     13717,
     {{-1.0, 11394}, {-1.0, 11778}, {-1.0, 11773}, {-1.0, 11935}, {-1.0, 11308}}},
    {173, 350, 0.0, 13722, {{1.0, 11427}, {1.0, 11795}, {1.0, 11800}, {1.0, 11916}, {1.0, 11326}}},
};
}  // namespace

TEST(OskarilJacobianLinks50To52, EntriesOfLinks51And52AgreeWithTheModelsDualNumbers) {
    for (double shunts : {1.0, 0.0}) {
        for (bool solved : {false, true}) {
            NetworkCall m;
            m.simulationInfo[simFlagWord] |= flagQuiet;
            for (int f : link50LineFlags) m.w[f] = shunts;
            for (int first :
                 {70, 108, 146, 298, 330, 374, 412, 444, 520, 672, 824, 1128, 1242, 1280})
                for (int k = 0; k < 4; ++k)
                    m.w[first + k] = 1e-4 * (1.0 + 0.37 * k + 0.011 * first);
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
                    << "row " << e.row << " column " << e.col << " shunts " << shunts << " solved "
                    << solved;
            }
        }
    }
}
