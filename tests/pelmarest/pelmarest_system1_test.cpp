// Nonlinear system 1 of Pelmarest: its torn part and residuals against the
// network laws written from the phasor physics, its Jacobian against a
// dual-number reference and central differences, the stored pattern, and
// the solved operating point against an independent load flow.
#include <math.h>
#include <setjmp.h>
#include <stdlib.h>

#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "pelmarest.h"
#include "pelmarestcall.h"

namespace {

// Forward-mode dual number: value and one directional derivative.
struct Dual {
    // v is the value and d its derivative with respect to the one variable whose d was set to 1;
    // the operators below carry both along by the sum, product and quotient rules.
    double v, d;
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator-(Dual a) { return {-a.v, -a.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
Dual constant(double v) { return {v, 0}; }
// The argument must be positive, because the derivative divides by the root.
Dual root(Dual a) { return {sqrt(a.v), 0.5 * a.d / sqrt(a.v)}; }

// std::complex is only specified for the built-in floating-point types, hence this pair. Keeping
// real and imaginary parts as separate duals also lets conjugates be differentiated, which a
// complex derivative could not do.
struct Cx {
    Dual re, im;
};
Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
Cx operator-(Cx a) { return {-a.re, -a.im}; }
Cx operator*(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Cx operator*(Dual s, Cx a) { return {s * a.re, s * a.im}; }
Cx conjugate(Cx a) { return {a.re, -a.im}; }
Cx operator/(Cx a, Cx b) {
    // n is the squared magnitude of b, so the quotient needs a nonzero divisor.
    Dual n = b.re * b.re + b.im * b.im;
    Cx p = a * conjugate(b);
    return {p.re / n, p.im / n};
}
Cx cconst(double re, double im) { return {constant(re), constant(im)}; }

// opA turns a phasor by 120 degrees and opA2, its square, by 240.
const double half = 0.5, sq = 0.86602540378443864676;  // sqrt(3)/2
const Cx opA = cconst(-half, sq), opA2 = cconst(-half, -sq);

// Three-phase set at w[s].
struct Set {
    Cx p[3];
};

// A view that only keeps pointers: dp and the vector behind w must outlive it.
struct Network {
    const double* dp;
    const std::vector<Dual>* w;
    // A phasor takes two neighbouring cells, real part first, so the set at 95 covers w[95] to
    // w[100].
    Cx c(int s) const { return {(*w)[s], (*w)[s + 1]}; }
    Set set(int s) const { return {{c(s), c(s + 2), c(s + 4)}}; }
    // Impedances, admittances and ratios are read from w like the variables. Their derivative
    // stays 0, because reference() seeds only the 69 unknowns.
    Cx param(int s) const { return c(s); }
    bool on(int k) const { return dp[k] != 0.0; }
};

// These are plain sums without the factor 1/3. For a balanced set V, opA2 V, opA V the
// positive-sequence sum is 3V, while the negative and zero sums vanish.
Cx P(const Set& x) { return x.p[0] + opA * x.p[1] + opA2 * x.p[2]; }
Cx Nseq(const Set& x) { return x.p[0] + opA2 * x.p[1] + opA * x.p[2]; }
Cx Z0(const Set& x) { return x.p[0] + x.p[1] + x.p[2]; }
Set add(const Set& a, const Set& b) {
    return {{a.p[0] + b.p[0], a.p[1] + b.p[1], a.p[2] + b.p[2]}};
}
Set sub(const Set& a, const Set& b) {
    return {{a.p[0] - b.p[0], a.p[1] - b.p[1], a.p[2] - b.p[2]}};
}
Set scale(Dual s, const Set& a) { return {{s * a.p[0], s * a.p[1], s * a.p[2]}}; }
// Matrix with `self` on the diagonal and `mutual` elsewhere times a set.
Set matrixTimes(Cx self, Cx mutual, const Set& a) {
    Set r;
    // The other two phases are found by wrapping around: for k = 2 they are 0 and 1.
    for (int k = 0; k < 3; ++k)
        r.p[k] = self * a.p[k] + mutual * (a.p[(k + 1) % 3] + a.p[(k + 2) % 3]);
    return r;
}

// The 69 network equations at initialization: first the 39 residuals in
// the model's form, then the 30 torn equations (zero when they hold).
std::vector<Dual> laws(const double* dp, const std::vector<Dual>& w) {
    Network n{dp, &w};
    const Dual third = constant(1.0 / 3);
    // Rows 0 to 38 are the residuals and rows 39 to 68 the torn equations; reference() relies on
    // this split.
    std::vector<Dual> r(69, constant(0));
    Set VM = n.set(95), VA = n.set(10), VB = n.set(22), VL = n.set(59);
    Set I1p = n.set(16), I1n = n.set(28), I2p = n.set(121), I2n = n.set(127);
    Set IT1p = n.set(101), IT1n = n.set(107), IT2p = n.set(160), IL = n.set(65);
    Cx Z1 = n.c(75);
    Dual Vo = w[74];
    // The switches become factors 0 or 1, so an open one removes its shunt or magnetizing term
    // without a separate form of the equation.
    Dual s1 = constant(n.on(10)), s2 = constant(n.on(42));
    Dual t1 = constant(n.on(30)), t2 = constant(n.on(54));
    Cx m1 = n.param(89), Zt1 = n.param(91), Yt1 = n.param(93);
    Cx m2 = n.param(154), Zt2 = n.param(156), Yt2 = n.param(158);
    // With the flag set, the physical resistance is divided by the impedance base U * U / S. With
    // the start values, k1n is 10000 * 100 / (400 * 400) = 6.25; with the flag clear it is 1e7.
    auto factor = [&](int pu, double scale_, int sb, int ub, double physical) {
        return constant(dp[pu] != 0.0 ? scale_ * dp[sb] / (dp[ub] * dp[ub]) : physical);
    };
    Dual k1p = factor(29, 10000, 21, 19, 1e7), k1n = factor(29, 10000, 21, 20, 1e7);
    Dual k2p = factor(53, 10000, 45, 43, 1e7), k2n = factor(53, 10000, 45, 44, 1e7);
    Dual kL = factor(18, 1, 12, 11, 1e5);
    Cx S = {w[50], w[51]};
    // Lines.
    struct Line {
        Set Ip, In;
        Cx Zs, Zm, Ys, Ym;
        Dual sw;
    } lines[2] = {{I1p, I1n, n.param(34), n.param(36), n.param(38), n.param(40), s1},
                  {I2p, I2n, n.param(133), n.param(135), n.param(137), n.param(139), s2}};
    for (int l = 0; l < 2; ++l) {
        const Line& L = lines[l];
        // The current through the series impedance is the current entering at A less what the
        // shunt at that end takes.
        Set ser = sub(L.Ip, scale(L.sw, matrixTimes(L.Ys, L.Ym, VA)));
        Set drop = sub(sub(VA, VB), matrixTimes(L.Zs, L.Zm, ser));
        for (int k = 0; k < 3; ++k) {
            r[19 * l + 2 * k] = drop.p[k].re;
            r[19 * l + 2 * k + 1] = drop.p[k].im;
        }
    }
    // Load.
    Cx PVL = P(VL), PIL = P(IL);
    Dual mag = (PVL.re * PVL.re + PVL.im * PVL.im);
    // Despite its name this is a current, conj(S / PVL), written out as conj(S) * PVL / |PVL|^2.
    // It is the only place where the unknowns enter the residuals nonlinearly.
    Cx power = {(S.re * PVL.re + S.im * PVL.im) / mag, (S.re * PVL.im - S.im * PVL.re) / mag};
    r[6] = third * PIL.re - power.re;
    r[7] = third * PIL.im - power.im;
    // Only half of each complex law is a residual here. The real part of this one and the
    // imaginary part of the next are among the torn equations, where they give w[59] and w[60].
    r[8] = (PVL - Z1 * PIL).im;
    r[9] = (Nseq(VL) - Z1 * Nseq(IL)).re;
    Cx z0L = Z0(VL) - kL * Z0(IL);
    r[10] = z0L.re;
    r[11] = z0L.im;
    // transfo_24_400 (p = M, n = A).
    Cx mag1p = t1 * (Yt1 * (m1 * P(VM)));
    // Positive sequence: the voltage behind the ratio, less the drop from the current that remains
    // after the magnetizing share, must equal the voltage at A.
    Cx pv1 = third * (m1 * P(VM) - Zt1 * (P(IT1p) / conjugate(m1) - mag1p) - P(VA));
    r[12] = pv1.re;
    r[13] = pv1.im;
    Cx pi1 = third * (P(IT1n) + P(IT1p) / conjugate(m1) - mag1p);
    r[14] = pi1.re;
    r[15] = pi1.im;
    // For the negative sequence the ratio acts with the opposite phase shift, so m1 and its
    // conjugate change places. With a real ratio the two forms would coincide.
    Cx mag1n = t1 * (Yt1 * (conjugate(m1) * Nseq(VM)));
    Cx nv1rhs = conjugate(m1) * Nseq(VM) - Zt1 * (Nseq(IT1p) / m1 - mag1n);
    r[16] = (third * (nv1rhs - Nseq(VA))).re;
    Cx z0M = Z0(VM) - k1p * Z0(IT1p);
    r[17] = z0M.re;
    r[18] = z0M.im;
    // transfo_400_158 (p = B, n = L with I_n = -I_L).
    Cx mag2p = t2 * (Yt2 * (m2 * P(VB)));
    Cx pv2 = third * (m2 * P(VB) - Zt2 * (P(IT2p) / conjugate(m2) - mag2p) - PVL);
    r[25] = pv2.re;
    r[26] = pv2.im;
    Cx mag2n = t2 * (Yt2 * (conjugate(m2) * Nseq(VB)));
    Cx nv2 = third * (conjugate(m2) * Nseq(VB) - Zt2 * (Nseq(IT2p) / m2 - mag2n) - Nseq(VL));
    r[27] = nv2.re;
    r[28] = nv2.im;
    Cx ni2 = third * (-Nseq(IL) + Nseq(IT2p) / m2 - mag2n);
    r[29] = ni2.re;
    r[30] = ni2.im;
    // The plus sign comes from the reversed current I_n = -I_L; the law itself is V - k * I_n = 0.
    Cx z0Ln = Z0(VL) + k2n * Z0(IL);
    r[31] = z0Ln.re;
    r[32] = z0Ln.im;
    Set balanceA = add(add(I1p, I2p), IT1n);
    for (int k = 0; k < 3; ++k) {
        // Here the imaginary part comes first, unlike in the line residuals above; swapping the
        // two would pair the values with the wrong model residuals.
        r[33 + 2 * k] = balanceA.p[k].im;
        r[34 + 2 * k] = balanceA.p[k].re;
    }
    // The torn equations, in the order the torn part solves them.
    Set balanceB = add(add(I1n, I2n), IT2p);
    Cx z0B = Z0(VB) - k2p * Z0(IT2p);
    Cx posI2 = -PIL + P(IT2p) / conjugate(m2) - mag2p;  // P(I_n) + P(I_p)/conj(m) - ...
    Cx ni1 = Nseq(IT1n) + Nseq(IT1p) / m1 - mag1n;
    Cx z0A = Z0(VA) - k1n * Z0(IT1n);
    Cx nv1 = Nseq(VA) - nv1rhs;
    // The series current cancels when both terminal currents are added, so what remains is the
    // shunt admittance applied to VA + VB.
    Set shunt1 = sub(add(I1p, I1n), scale(s1, matrixTimes(lines[0].Ys, lines[0].Ym, add(VA, VB))));
    Set shunt2 = sub(add(I2p, I2n), scale(s2, matrixTimes(lines[1].Ys, lines[1].Ym, add(VA, VB))));
    Cx nl = Nseq(VL) - Z1 * Nseq(IL);
    Cx pl = PVL - Z1 * PIL;
    // PVL is three times the phase voltage, so its squared magnitude is divided by 9 before the
    // root is taken.
    Dual third2 = constant(1.0 / 9);
    Dual vo = Vo - root(third2 * mag);
    // The order decides the equation number printed when a check fails. It does not affect
    // reference(), which exchanges rows while eliminating.
    const Dual torn[30] = {balanceB.p[0].re,
                           balanceB.p[1].re,
                           balanceB.p[0].im,
                           z0B.im,
                           z0B.re,
                           posI2.im,
                           ni1.re,
                           ni1.im,
                           z0A.im,
                           nv1.im,
                           z0A.re,
                           shunt1.p[2].re,
                           balanceB.p[2].re,
                           shunt2.p[2].re,
                           shunt2.p[1].re,
                           shunt2.p[2].im,
                           balanceB.p[2].im,
                           shunt1.p[2].im,
                           posI2.re,
                           balanceB.p[1].im,
                           shunt2.p[1].im,
                           shunt1.p[1].re,
                           shunt1.p[0].im,
                           shunt1.p[1].im,
                           shunt1.p[0].re,
                           shunt2.p[0].re,
                           shunt2.p[0].im,
                           nl.im,
                           pl.re,
                           vo};
    for (int k = 0; k < 30; ++k) r[39 + k] = torn[k];
    return r;
}

// The cells of w that the torn part computes, one for each torn equation. Together with the 39
// slots of system1Slots they form the 69 unknowns.
const int tornSlots[30] = {28,  30, 29, 23, 22, 68,  107, 108, 11, 12, 10,  32,  131, 125, 123,
                           126, 33, 21, 65, 31, 124, 18,  17,  19, 16, 121, 122, 60,  59,  74};

// All derivatives start at 0; the caller sets d to 1 for the variable it wants to differentiate
// by.
std::vector<Dual> dualOf(const double* w) {
    std::vector<Dual> d(199);
    for (int i = 0; i < 199; ++i) d[i] = constant(w[i]);
    return d;
}

// The stored pattern, from the table of rows and columns.
bool inPattern(int i, int j) {
    auto range = [](int v, int a, int b) { return v >= a && v <= b; };
    auto in = [](int v, std::initializer_list<int> l) {
        for (int k : l)
            if (k == v) return true;
        return false;
    };
    if (range(i, 0, 5) || range(i, 19, 24))
        return in(j, {2, 3, 4}) || range(j, 8, 20) || range(j, 25, 37);
    if (range(i, 6, 11) || in(i, {26, 27, 31, 32}))
        return in(j, {0, 1, 29, 30, 35, 36, 38}) || range(j, 5, 9) || range(j, 20, 27);
    if (in(i, {12, 13, 16})) return range(j, 10, 17) || range(j, 31, 34) || j == 37;
    if (i == 14) return range(j, 10, 17) || j == 31;
    if (i == 15) return in(j, {10, 11, 31, 32}) || range(j, 13, 17);
    if (i == 17) return in(j, {13, 16, 32});
    if (i == 18) return in(j, {12, 14, 15});
    if (in(i, {25, 28}))
        return in(j, {0, 1, 20, 21, 22, 25, 26, 27, 29, 30, 35, 36}) || range(j, 6, 9);
    if (in(i, {29, 30})) return in(j, {20, 21, 22, 25, 26, 27, 29, 30, 35, 36}) || range(j, 6, 9);
    if (range(i, 33, 38)) return range(j, 8, 17) || in(j, {20, 25, 26, 27}) || range(j, 29, 37);
    return false;
}

struct SystemOne : ::testing::Test {
    PelmarestCall m;
    int32_t request = requestInitialize, levelDone = 0, QiErr = 0;

    // The initialization call fills the parameters and w, which the tests then modify. A fatal
    // failure here keeps the test body from running.
    void SetUp() override {
        startCapture();
        ASSERT_EQ(m.call(requestInitialize), 0);
    }
    int32_t torn() {
        return tornPart1(&request, &levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr,
                         m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr, nullptr,
                         39);
    }
    void evaluate(double* f) {
        // The torn part must come first: it writes the dependent cells of w from the current 39
        // iterates, and the residuals read them.
        ASSERT_EQ(torn(), 0);
        residuals1(m.dp, m.w, f);
    }
    // Each test calls evaluate before this, so the torn cells of w belong to the same iterate.
    // Entry (i, j) lands in fjac[i + 39 * j].
    void jacobian(double* fjac) {
        ASSERT_EQ(jacobianChunk1(&request, &levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                                 nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp,
                                 &QiErr, fjac, 39),
                  0);
    }
    // Switches, per-unit forms and non-zero shunt and magnetizing values.
    void configure(int switches, bool perUnit) {
        m.dp[10] = switches & 1;
        m.dp[42] = (switches >> 1) & 1;
        m.dp[30] = (switches >> 2) & 1;
        m.dp[54] = (switches >> 3) & 1;
        m.dp[18] = m.dp[29] = m.dp[53] = perUnit;
        const double values[] = {0.013, 0.021, -0.004, 0.006};
        for (int k = 0; k < 4; ++k) {
            m.w[38 + k] = values[k];
            // The second line gets different values, so mixing up the two lines changes the
            // result.
            m.w[137 + k] = 0.8 * values[k];
        }
        m.w[93] = 0.011, m.w[94] = -0.023, m.w[158] = 0.017, m.w[159] = -0.031;
        m.w[90] = 0.07, m.w[155] = -0.05;  // complex ratios
    }
    void randomIterate(unsigned seed) {
        // A fixed seed repeats the same iterate in every run on a platform. Only the 39 iterates
        // are drawn, each between -1 and 1; the torn cells follow with the next call of torn().
        srand(seed);
        for (int i = 0; i < 39; ++i) m.w[system1Slots[i]] = 2.0 * rand() / RAND_MAX - 1.0;
    }
    // Reference Jacobian: dR/dx = R_x - R_t G_t^-1 G_x from dual partials.
    void reference(double* J) {
        // The iterates take columns 0 to 38 and the torn variables columns 39 to 68, which matches
        // the row split of laws().
        std::vector<int> vars(system1Slots, system1Slots + 39);
        vars.insert(vars.end(), tornSlots, tornSlots + 30);
        double D[69][69];
        for (int v = 0; v < 69; ++v) {
            std::vector<Dual> w = dualOf(m.w);
            // One pass per variable: with only this derivative set to 1, the d parts of all the
            // laws form column v.
            w[vars[v]].d = 1;
            std::vector<Dual> l = laws(m.dp, w);
            for (int e = 0; e < 69; ++e) D[e][v] = l[e].d;
        }
        // Solve G_t Y = G_x by elimination with partial pivoting.
        double A[30][30 + 39];
        for (int r = 0; r < 30; ++r) {
            for (int c = 0; c < 30; ++c) A[r][c] = D[39 + r][39 + c];
            for (int c = 0; c < 39; ++c) A[r][30 + c] = D[39 + r][c];
        }
        // Each column is cleared above and below the pivot, so the left block ends up diagonal and
        // no back substitution is needed; the division by A[t][t] further down completes the
        // solution.
        for (int c = 0; c < 30; ++c) {
            int p = c;
            for (int r = c + 1; r < 30; ++r)
                if (fabs(A[r][c]) > fabs(A[p][c])) p = r;
            for (int k = 0; k < 69; ++k) std::swap(A[c][k], A[p][k]);
            for (int r = 0; r < 30; ++r) {
                if (r == c || A[r][c] == 0) continue;
                double f = A[r][c] / A[c][c];
                for (int k = 0; k < 69; ++k) A[r][k] -= f * A[c][k];
            }
        }
        for (int i = 0; i < 39; ++i)
            for (int j = 0; j < 39; ++j) {
                // The direct partial derivative is corrected by the change of the torn variables,
                // which must move with x to keep their equations at zero.
                double s = D[i][j];
                for (int t = 0; t < 30; ++t) s -= D[i][39 + t] * A[t][30 + j] / A[t][t];
                J[i + 39 * j] = s;
            }
    }
};

double rowScale(const double* J, int i) {
    double s = 0;
    for (int j = 0; j < 39; ++j) s = fmax(s, fabs(J[i + 39 * j]));
    // A row of zeros would give a tolerance of zero, so 1 is used instead.
    return s > 0 ? s : 1;
}

TEST_F(SystemOne, TornPartSatisfiesTheLawsForEverySwitchSetting) {
    for (int perUnit = 0; perUnit <= 1; ++perUnit)
        for (int switches = 0; switches < 16; ++switches) {
            configure(switches, perUnit);
            randomIterate(11 + switches);
            double f[39];
            evaluate(f);
            std::vector<Dual> l = laws(m.dp, dualOf(m.w));
            // The largest magnitude in w sets the rounding level, because laws with large terms
            // that cancel cannot come closer to zero than that.
            double size = 0;
            for (int k = 0; k < 199; ++k) size = fmax(size, fabs(m.w[k]));
            for (int i = 0; i < 39; ++i)
                EXPECT_NEAR(f[i], l[i].v, 1e-12 * fmax(1.0, fabs(l[i].v)) + 1e-14 * size)
                    << "residual " << i << " switches " << switches << " pu " << perUnit;
            for (int k = 0; k < 30; ++k)
                EXPECT_NEAR(l[39 + k].v, 0, 1e-13 * size)
                    << "torn equation " << k + 1 << " switches " << switches << " pu " << perUnit;
        }
}

TEST_F(SystemOne, JacobianEqualsTheDualReference) {
    for (int perUnit = 0; perUnit <= 1; ++perUnit)
        for (int switches = 0; switches < 16; ++switches) {
            configure(switches, perUnit);
            randomIterate(101 + switches);
            double f[39], J[1521], R[1521];
            evaluate(f);
            // The chunk writes only the entries of its pattern, so the rest must be zero to
            // compare equal to the reference.
            for (double& v : J) v = 0;
            jacobian(J);
            reference(R);
            for (int i = 0; i < 39; ++i) {
                double s = rowScale(R, i);
                for (int j = 0; j < 39; ++j)
                    ASSERT_NEAR(J[i + 39 * j], R[i + 39 * j], 1e-12 * s)
                        << i << "," << j << " switches " << switches << " pu " << perUnit;
            }
        }
}

TEST_F(SystemOne, JacobianEqualsCentralDifferences) {
    for (int switches = 0; switches < 16; ++switches) {
        configure(switches, true);
        randomIterate(7 + switches);
        double f[39], fp[39], fm[39], J[1521];
        evaluate(f);
        for (double& v : J) v = 0;
        // The Jacobian is taken before the differences, since each evaluate below overwrites the
        // torn cells of w with those of a shifted iterate.
        jacobian(J);
        for (int j = 0; j < 39; ++j) {
            double* v = &m.w[system1Slots[j]];
            // The step grows with the variable. A central difference has an error of order h
            // squared plus rounding divided by h, which is why the tolerance is wider than for the
            // dual reference.
            const double x0 = *v, h = 1e-6 * (1 + fabs(x0));
            *v = x0 + h;
            // Evaluating again solves the torn part anew, so the difference includes the indirect
            // effect through the torn variables, as the Jacobian does.
            evaluate(fp);
            *v = x0 - h;
            evaluate(fm);
            *v = x0;
            for (int i = 0; i < 39; ++i)
                ASSERT_NEAR(J[i + 39 * j], (fp[i] - fm[i]) / (2 * h), 1e-7 * rowScale(J, i))
                    << i << "," << j << " switches " << switches;
        }
    }
}

TEST_F(SystemOne, JacobianWritesExactlyThePattern) {
    // All switches off and all on must give the same pattern: entries whose value happens to be
    // zero are still written.
    for (int switches : {0, 15}) {
        configure(switches, true);
        randomIterate(3);
        double f[39], J[1521];
        evaluate(f);
        // NAN marks the entries that were not written, which a zero could not do.
        for (double& v : J) v = NAN;
        jacobian(J);
        int written = 0;
        for (int i = 0; i < 39; ++i)
            for (int j = 0; j < 39; ++j) {
                bool stored = !isnan(J[i + 39 * j]);
                written += stored;
                EXPECT_EQ(stored, inPattern(i, j)) << i << "," << j;
            }
        // Counted from inPattern by groups of rows: 12 * 29 + 10 * 20 + 3 * 13 + 2 * 9 + 2 * 3 + 2
        // * 16 + 2 * 14 + 6 * 23 = 809.
        EXPECT_EQ(written, 809);
    }
}

TEST_F(SystemOne, ZeroLoadVoltageIsAFailedDivisionByVo) {
    configure(0, true);
    randomIterate(5);
    // V_L with a zero positive-sequence sum: the torn part makes w[59], w[60]
    // from the impedance law, so zero the load impedance and the rest of V_L.
    m.w[75] = m.w[76] = 0;
    for (int s : {61, 62, 63, 64}) m.w[s] = 0;
    jmp_buf recovery;
    errorJump = &recovery;
    startCapture();
    // setjmp returns 0 at first, and the model error then jumps back here with a nonzero value.
    // ADD_FAILURE is reached only if torn() returns normally.
    if (setjmp(recovery) == 0) {
        torn();
        ADD_FAILURE() << "no model error";
    }
    // The jump buffer is local to the test, so the global pointer must not outlive it.
    errorJump = nullptr;
    bool found = false;
    for (const std::string& t : capturedTexts())
        if (t == "\nModel error - division by zero: (1.0) / (pQ_Load.Vo) = (1) / (0)\n")
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(SystemOne, ZeroTransformerRatioFailsBeforeAnyResidual) {
    configure(0, true);
    randomIterate(5);
    // Both parts are zero, so the squared magnitude in the denominator is zero, and the message
    // must show a zero numerator as well.
    m.w[154] = m.w[155] = 0;
    jmp_buf recovery;
    errorJump = &recovery;
    startCapture();
    if (setjmp(recovery) == 0) {
        torn();
        ADD_FAILURE() << "no model error";
    }
    errorJump = nullptr;
    bool found = false;
    const std::string start = "\nModel error - division by zero: (transfo_400_158.m.re*(";
    const std::string end =
        ") / (transfo_400_158.m.re*transfo_400_158.m.re+transfo_400_158.m.im*transfo_400_158.m.im)"
        " = (0) / (0)\n";
    // The text is checked only at its two ends because the operand between them is shortened. The
    // size test comes before the subtraction, which would wrap around for a text shorter than the
    // ending.
    for (const std::string& t : capturedTexts())
        if (t.compare(0, start.size(), start) == 0 && t.size() > end.size() &&
            t.compare(t.size() - end.size(), end.size(), end) == 0) {
            found = true;
            // The written-out numerator is longer than 400 characters: it is
            // kept as its first 397 followed by "...".
            const size_t open = std::string("\nModel error - division by zero: (").size();
            const std::string operand = t.substr(open, t.size() - end.size() - open);
            EXPECT_EQ(operand.size(), 400u);
            EXPECT_EQ(operand.substr(397), "...");
        }
    EXPECT_TRUE(found);
}

// Independent load flow of the balanced network in phase-1 phasors: the
// machine voltage, the step-up transformer, the two equal lines in
// parallel, the second transformer and a constant-power load with
// 3 V conj(I) = P + jQ.
TEST(PelmarestSystemOneSolution, MatchesAnIndependentLoadFlow) {
    PelmarestCall m;
    startCapture();
    ASSERT_EQ(m.call(requestInitialize), 0);
    typedef std::complex<double> C;
    const double SB = 100;
    const C VM(0.589378399797743, 0);
    // The reactance follows from the impedance magnitude 0.1 and the resistance 0.0024. The factor
    // 100 / 1300 converts from the transformer's own rating to the common base.
    const C Zt1(0.0024 * SB / 1300, sqrt(0.1 * 0.1 - 0.0024 * 0.0024) * SB / 1300);
    const C Zt2(0.0021 * SB / 1000, sqrt(0.18 * 0.18 - 0.0021 * 0.0021) * SB / 1000);
    // The impedance base is 400 * 400 / 100 = 1600 ohm, so the reactance is 36.56 / 1600 =
    // 0.02285.
    const C Zline(3.328 * SB / (400.0 * 400.0), 36.56 * SB / (400.0 * 400.0));
    const C S(600 / SB, 200 / SB);
    // The series chain from M to L: V_L = V_M - Z I with I the load current.
    const C Z = Zt1 + Zline / 2.0 + Zt2;
    // The starting value ignores the voltage drop: conj((6 + 2j) / (3 * 0.58938)) is about 3.393 -
    // 1.131j.
    C I = conj(S / (3.0 * VM));
    for (int k = 0; k < 100; ++k) {
        // Newton on g(I) = 3 (V_M - Z I) conj(I) - S, in real coordinates.
        auto g = [&](C i) { return 3.0 * (VM - Z * i) * conj(i) - S; };
        C r = g(I);
        const double h = 1e-7;
        // g contains conj(i) and so has no complex derivative. The real and imaginary directions
        // are differenced separately and the 2 by 2 system is solved by Cramer's rule.
        C dr = (g(I + C(h, 0)) - g(I - C(h, 0))) / (2 * h);
        C di = (g(I + C(0, h)) - g(I - C(0, h))) / (2 * h);
        double det = dr.real() * di.imag() - di.real() * dr.imag();
        double dx = (r.real() * di.imag() - di.real() * r.imag()) / det;
        double dy = (dr.real() * r.imag() - r.real() * dr.imag()) / det;
        I -= C(dx, dy);
        if (fabs(dx) + fabs(dy) < 1e-16) break;
    }
    const C VL = VM - Z * I, VA = VM - Zt1 * I, VB = VA - Zline / 2.0 * I;
    const C a(-0.5, sqrt(3.0) / 2);
    // Phase 2 lags phase 1 by 120 degrees, and a * a is that rotation.
    const C ph[3] = {1.0, a * a, a};
    for (int k = 0; k < 3; ++k) {
        const C vl = VL * ph[k], il = I * ph[k], va = VA * ph[k], vb = VB * ph[k];
        EXPECT_NEAR(m.w[59 + 2 * k], vl.real(), 1e-9) << "V_L phase " << k + 1;
        EXPECT_NEAR(m.w[60 + 2 * k], vl.imag(), 1e-9) << "V_L phase " << k + 1;
        EXPECT_NEAR(m.w[65 + 2 * k], il.real(), 1e-9) << "I_L phase " << k + 1;
        EXPECT_NEAR(m.w[66 + 2 * k], il.imag(), 1e-9) << "I_L phase " << k + 1;
        EXPECT_NEAR(m.w[10 + 2 * k], va.real(), 1e-9) << "V_A phase " << k + 1;
        EXPECT_NEAR(m.w[11 + 2 * k], va.imag(), 1e-9) << "V_A phase " << k + 1;
        EXPECT_NEAR(m.w[22 + 2 * k], vb.real(), 1e-9) << "V_B phase " << k + 1;
        EXPECT_NEAR(m.w[23 + 2 * k], vb.imag(), 1e-9) << "V_B phase " << k + 1;
        // The machine carries the load current itself: all four switches are 0 in the start
        // values, so no shunt or magnetizing branch takes a share.
        EXPECT_NEAR(m.w[101 + 2 * k], il.real(), 1e-9) << "I_M phase " << k + 1;
        EXPECT_NEAR(m.w[102 + 2 * k], il.imag(), 1e-9) << "I_M phase " << k + 1;
        // Each line carries half the current.
        EXPECT_NEAR(m.w[16 + 2 * k], il.real() / 2, 1e-9) << "I_1p phase " << k + 1;
        EXPECT_NEAR(m.w[121 + 2 * k], il.real() / 2, 1e-9) << "I_2p phase " << k + 1;
    }
    // At the solution the load impedance must reproduce the ratio of voltage and current, which is
    // the same in every phase.
    const C Z1 = VL / I;
    EXPECT_NEAR(m.w[75], Z1.real(), 1e-9);
    EXPECT_NEAR(m.w[76], Z1.imag(), 1e-9);
    EXPECT_NEAR(m.w[74], abs(VL), 1e-9);
    RecordProperty("load voltage", std::to_string(abs(VL)));
}

}  // namespace
