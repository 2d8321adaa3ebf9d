// Nonlinear system 2 of Pelmarest: its torn part and residuals against the
// network laws written from the phasor physics, the checks of the torn
// part with their texts in order, its Jacobian against central
// differences, the stored pattern and constant entries, and the solve
// started at the initialized operating point.
#include <math.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "dsmodel.h"
#include "pelmarest.h"
#include "pelmarestcall.h"

// GNU ld's --wrap option sends calls of the mangled symbol to the __wrap_ name and makes the
// original reachable as __real_. Both names encode the parameter list, so a change to the solver's
// signature changes these strings too.
#define REAL_SOLVER __real__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_
#define WRAPPED_SOLVER __wrap__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_

// System 2's iterate when the solver first sees it and when it last returns.
static std::vector<double> firstIterate2, lastIterate2;

extern "C" void REAL_SOLVER(int32_t*, int32_t, int32_t, double*, double*, double*, double, double,
                            int32_t*, double*, int32_t, int32_t*, int32_t, int32_t, int32_t, double,
                            int32_t*, int32_t*, int32_t, const char* const*, const double*,
                            int32_t*);

// C linkage keeps the macro's spelling as the symbol, otherwise the compiler would mangle the name
// a second time and the linker would not match it.
extern "C" void WRAPPED_SOLVER(int32_t* status, int32_t mode, int32_t n, double* x, double* f,
                               double* fjac, double tolerance, double strictTolerance,
                               int32_t* info, double* work, int32_t workLength, int32_t* iwork,
                               int32_t flags, int32_t newtonOnly, int32_t systemNumber, double time,
                               int32_t* evalCounts, int32_t* jacobianCounts, int32_t systemCount,
                               const char* const* names, const double* nominals, int32_t* QiErr) {
    // Only the first call is kept, since later ones find the vector filled. A test that wants its
    // own first iterate has to clear it beforehand.
    if (systemNumber == 2 && firstIterate2.empty()) firstIterate2.assign(x, x + n);
    REAL_SOLVER(status, mode, n, x, f, fjac, tolerance, strictTolerance, info, work, workLength,
                iwork, flags, newtonOnly, systemNumber, time, evalCounts, jacobianCounts,
                systemCount, names, nominals, QiErr);
    // Overwritten after each return of the solver for system 2, so the last solve wins.
    if (systemNumber == 2) lastIterate2.assign(x, x + n);
}

namespace {

typedef std::complex<double> C;
// Rotations by +120 and -120 degrees. Each is the square of the other, and with 1 they sum to
// zero.
const C opA(-0.5, 0.86602540378443864676), opB(-0.5, -0.86602540378443864676);

struct Set {
    C p[3];
};
// P, Nq and Z0 are the positive, negative and zero sequence sums without the factor 1/3, so laws
// that need the component divide by 3. For the balanced set (1, opB, opA), P gives 1+1+1 = 3,
// while Nq gives 1+opA+opB = 0.
C P(const Set& s) { return s.p[0] + opA * s.p[1] + opB * s.p[2]; }
C Nq(const Set& s) { return s.p[0] + opB * s.p[1] + opA * s.p[2]; }
C Z0(const Set& s) { return s.p[0] + s.p[1] + s.p[2]; }

// Tells whether the Jacobian stores residual i's derivative by iteration variable j, both counted
// from zero. Row 4, for instance, holds all columns but 0 and 14, which is 33 entries.
bool inPattern(int i, int j) {
    auto range = [](int v, int a, int b) { return v >= a && v <= b; };
    if (i <= 3) return true;
    if (i == 4 || i == 5 || i == 22 || i == 23 || i == 26 || i == 27)
        return range(j, 1, 13) || range(j, 15, 34);
    if (i == 6 || i == 7) return j == 19 || j == 21 || j == 23 || j == 24 || range(j, 26, 34);
    if (range(i, 8, 11)) return range(j, 4, 10) || range(j, 19, 34);
    if (range(i, 12, 17)) return range(j, 3, 11) || range(j, 19, 34);
    if (range(i, 18, 21)) return range(j, 3, 11) || range(j, 15, 34);
    if (i == 24) return range(j, 6, 11) || range(j, 19, 34);
    if (i == 25) return range(j, 3, 8) || range(j, 19, 34);
    if (range(i, 28, 30)) return range(j, 26, 34);
    if (i == 31 || i == 32) return range(j, 26, 29) || j == 31 || j == 34;
    if (i == 33) return range(j, 3, 10) || range(j, 19, 34);
    return range(j, 4, 11) || range(j, 19, 34);
}

struct Literal {
    int i, j;
    double v;
};
// Entries that depend on neither the iterate nor the parameters the test varies. They are compared
// byte for byte, so values near 2e-16 must stay as written and not be rounded to zero.
const Literal literals[51] = {{6, 19, -1.942890293094024e-16},
                              {6, 21, 0.5773502691896256},
                              {6, 23, -0.5773502691896256},
                              {6, 24, 1.942890293094024e-16},
                              {7, 19, -0.5773502691896256},
                              {7, 21, -1.942890293094024e-16},
                              {7, 23, 1.942890293094024e-16},
                              {7, 24, 0.5773502691896256},
                              {8, 4, 0.5773502691896256},
                              {8, 5, -0.5773502691896256},
                              {8, 9, -1.942890293094024e-16},
                              {8, 10, 1.942890293094024e-16},
                              {9, 4, -1.942890293094024e-16},
                              {9, 5, 1.942890293094024e-16},
                              {9, 9, -0.5773502691896256},
                              {9, 10, 0.5773502691896256},
                              {20, 15, -1.942890293094024e-16},
                              {20, 16, 0.5773502691896256},
                              {20, 17, -0.5773502691896256},
                              {20, 18, 1.942890293094024e-16},
                              {21, 15, -0.5773502691896256},
                              {21, 16, -1.942890293094024e-16},
                              {21, 17, 1.942890293094024e-16},
                              {21, 18, 0.5773502691896256},
                              {22, 1, 0.5773502691896256},
                              {22, 2, -0.5773502691896256},
                              {22, 12, -1.942890293094024e-16},
                              {22, 13, 1.942890293094024e-16},
                              {23, 1, -1.942890293094024e-16},
                              {23, 2, 1.942890293094024e-16},
                              {23, 12, -0.5773502691896256},
                              {23, 13, 0.5773502691896256},
                              {28, 30, 0.5773502691896258},
                              {28, 32, -0.9999999999999998},
                              {28, 33, 1.1547005383792512},
                              {29, 30, -3.0},
                              {29, 32, -6.661338147750939e-16},
                              {29, 33, -2.9999999999999996},
                              {30, 30, 3.4641016151377557},
                              {30, 32, -3.0},
                              {30, 33, 1.7320508075688776},
                              {33, 3, 1.0},
                              {33, 4, -0.5000000000000003},
                              {33, 5, -0.4999999999999997},
                              {33, 9, -0.8660254037844383},
                              {33, 10, 0.8660254037844386},
                              {34, 4, 0.8660254037844383},
                              {34, 5, -0.8660254037844386},
                              {34, 9, -0.5000000000000003},
                              {34, 10, -0.4999999999999997},
                              {34, 11, 1.0}};

// GoogleTest builds a new fixture for each test, so each starts from a freshly initialized model
// and may overwrite w, dp and x freely.
struct SystemTwo : ::testing::Test {
    PelmarestCall m;
    int32_t request = requestInitialize, levelDone = 0, QiErr = 0;

    void SetUp() override {
        startCapture();
        ASSERT_EQ(m.call(requestInitialize), 0);
    }
    // Computes the dependent variables from the 35 iteration variables and leaves them in m.w,
    // where the residuals, the Jacobian and the laws pick them up. Returns the model's status, 0
    // on success.
    int32_t torn() {
        return tornPart2(&request, &levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr,
                         m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr, nullptr,
                         35);
    }
    // The torn part has to run first, because residuals2 gets no iterate of its own and reads what
    // is in m.w. ASSERT_EQ requires a void function, hence the result through f.
    void evaluate(double* f) {
        ASSERT_EQ(torn(), 0);
        residuals2(m.x, m.dp, m.w, f);
    }
    // Fills fjac by columns, with entry (i, j) at i + 35 * j. It works on the values a preceding
    // torn() left in m.w and writes only the stored pattern, so callers fill the array first.
    void jacobian(double* fjac) {
        ASSERT_EQ(jacobianChunk2(&request, &levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                                 nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp,
                                 &QiErr, fjac, 35),
                  0);
    }
    // initial() holds while initialCall is 1 and entry 10 is 0.
    void setInitial(bool on) {
        initialCall = on ? 1 : 0;
        m.simulationInfo[simSkipInitialization] = 0;
    }
    // Takes four on/off settings from the bits of switches: the shunts of the two lines, then the
    // shunt branches of the two transformers. A value of 6 sets dp[42] and dp[30] and clears
    // dp[10] and dp[54].
    void configure(int switches, bool perUnit) {
        m.dp[10] = switches & 1;
        m.dp[42] = (switches >> 1) & 1;
        m.dp[30] = (switches >> 2) & 1;
        m.dp[54] = (switches >> 3) & 1;
        // Selects per-unit or physical neutral constants for the load and both transformers
        // together.
        m.dp[18] = m.dp[29] = m.dp[53] = perUnit;
        const double values[] = {0.013, 0.021, -0.004, 0.006};
        for (int k = 0; k < 4; ++k) {
            m.w[38 + k] = values[k];
            // The second line gets 0.8 times the first line's shunt values, 0.0104 against 0.013
            // for instance, so exchanging the two lines would show in the results.
            m.w[137 + k] = 0.8 * values[k];
        }
        m.w[93] = 0.011, m.w[94] = -0.023, m.w[158] = 0.017, m.w[159] = -0.031;
        // With real ratios m and conj(m) would be equal, and a wrong conjugation in a transformer
        // law would go unnoticed.
        m.w[90] = 0.07, m.w[155] = -0.05;  // complex ratios
        m.w[72] = 0.3, m.w[73] = -0.1;     // load steps
        m.dp[58] = 0.2;
    }
    // Draws the iteration variables from -1 to 1. The fixed seed repeats the same point on each
    // run with the same C library, so a failure can be reproduced.
    void randomIterate(unsigned seed) {
        srand(seed);
        for (int i = 0; i < 35; ++i) m.w[system2Slots[i]] = 2.0 * rand() / RAND_MAX - 1.0;
        m.x[1] = 0.7, m.x[2] = 1.1;
    }
    // A complex quantity takes two neighbouring slots, real part first. A three-phase set
    // therefore takes six, so set(95) covers slots 95 to 100.
    C c(int s) const { return C(m.w[s], m.w[s + 1]); }
    Set set(int s) const { return {{c(s), c(s + 2), c(s + 4)}}; }
    // Largest magnitude in w, used to scale tolerances. Call it after the torn part, since the
    // dependent variables can be far larger than the iterate.
    double size() const {
        double s = 0;
        for (int k = 0; k < 199; ++k) s = fmax(s, fabs(m.w[k]));
        return s;
    }
    // A model error raised by fn, as captured.
    std::string modelErrorOf(void (*fn)(SystemTwo*)) {
        jmp_buf recovery;
        // Errors in the model jump to the buffer errorJump points to. The buffer is local to this
        // function, so the pointer is cleared on both ways out.
        errorJump = &recovery;
        startCapture();
        if (setjmp(recovery) == 0) {
            // The jump skips destructors, so fn and what it calls must hold no objects that need
            // one when the error is raised.
            fn(this);
            errorJump = nullptr;
            return "no model error";
        }
        errorJump = nullptr;
        // The prefix is 14 characters long including the leading newline. The first match is
        // returned, so the earliest error counts.
        for (const std::string& t : capturedTexts())
            if (t.compare(0, 14, "\nModel error -") == 0) return t;
        return "no text";
    }
};

// The laws of the torn part, as zero-valued complex equations.
std::vector<C> tornLaws(const SystemTwo& s, bool initial) {
    const double* w = s.m.w;
    const double* dp = s.m.dp;
    const double* x = s.m.x;
    std::vector<C> r;
    const C m1 = s.c(89), Z = s.c(91), Y = s.c(93), m2 = s.c(154), Z2 = s.c(156), Y2 = s.c(158);
    // The settings become factors 0 or 1, so a switched-off shunt drops out of the equations
    // without a separate branch.
    const double t1 = dp[30] != 0, t2 = dp[54] != 0, l1 = dp[10] != 0, l2 = dp[42] != 0;
    const Set VM = s.set(95), IM = s.set(101), VA = s.set(10), VB = s.set(22), VL = s.set(59);
    const Set I1p = s.set(16), I1n = s.set(28), I2p = s.set(121), I2n = s.set(127);
    const Set ITn = s.set(107), IT2p = s.set(160), IL = s.set(65);
    // Machine terminal.
    const double vq = w[169] * w[174] + x[2] - w[166] * w[173];
    const double vd = -(w[166] * w[174] + w[168] * w[173]);
    // Two real equations packed into one complex value: q axis in the real part, d axis in the
    // imaginary part.
    r.push_back(C(w[175] - vq, w[176] - vd));
    const C rot = std::polar(1.0, x[1]);
    r.push_back(P(IM) - 3.0 * C(w[173], w[174]) * rot);
    // The torn part fixes only the real part of the terminal's positive-sequence voltage. During
    // initialization it is the parameter dp[56], afterwards the machine voltage turned by the
    // angle x[1]. The imaginary part is left to residual 28.
    const double target = initial ? dp[56] : (C(vq, vd) * rot).real();
    r.push_back(C((P(VM) / 3.0).real() - target, 0));
    // Neutral closure.
    const double kn = dp[29] != 0 ? 10000 * dp[21] / (dp[19] * dp[19]) : 1e7;
    r.push_back(Z0(VM) - kn * Z0(IM));
    // Transfers: secondary positive sequence.
    const C Q1 = P(IM) / (3.0 * conj(m1)), E1 = t1 * Y * m1 * P(VM) / 3.0;
    // Voltage behind the ratio minus the drop over Z. Q1 is the primary current referred to the
    // secondary, and E1 is the share taken by the shunt Y.
    r.push_back(P(VA) / 3.0 - (m1 * P(VM) / 3.0 - Z * (Q1 - E1)));
    const C Q2 = P(IT2p) / (3.0 * conj(m2)), E2 = t2 * Y2 * m2 * P(VB) / 3.0;
    r.push_back(P(VL) / 3.0 - (m2 * P(VB) / 3.0 - Z2 * (Q2 - E2)));
    // Line drop of pI_line and the line-end currents with the node balances.
    const C Zs(w[34], w[35]), Zm(w[36], w[37]), Ys(w[38], w[39]), Ym(w[40], w[41]);
    const C Zs1(w[133], w[134]), Zm1(w[135], w[136]), Ys1(w[137], w[138]), Ym1(w[139], w[140]);
    // Row k of a symmetric three-phase matrix times v, with d on the diagonal and o elsewhere. For
    // k = 1 this is d*v[1] + o*(v[2] + v[0]).
    auto mat = [](C d, C o, const C* v, int k) {
        return d * v[k] + o * (v[(k + 1) % 3] + v[(k + 2) % 3]);
    };
    C J1[3], J2[3], sumV[3];
    for (int k = 0; k < 3; ++k) {
        // Current through the series impedance: the current entering at the VA end less the shunt
        // current at that end.
        J1[k] = I1p.p[k] - l1 * mat(Ys, Ym, VA.p, k);
        J2[k] = I2p.p[k] - l2 * mat(Ys1, Ym1, VA.p, k);
        sumV[k] = VA.p[k] + VB.p[k];
    }
    for (int k = 0; k < 3; ++k) {
        // Only the first line's drop belongs to the torn part. The second line joins the same two
        // nodes, and its drop is checked by residuals 12 to 17.
        r.push_back(VB.p[k] - (VA.p[k] - mat(Zs, Zm, J1, k)));
        // The currents entering at both ends add up to the two end shunts, hence the sum of both
        // voltages. With the shunt off, I1n is simply -I1p.
        r.push_back(I1n.p[k] - (l1 * mat(Ys, Ym, sumV, k) - I1p.p[k]));
        r.push_back(I2n.p[k] + (I1n.p[k] + IT2p.p[k]));
        r.push_back(I2p.p[k] - (l2 * mat(Ys1, Ym1, sumV, k) - I2n.p[k]));
        // Phase 0 is left out because its balance is not solved here; residuals 33 and 34 close
        // it.
        if (k > 0) r.push_back(ITn.p[k] + (I1p.p[k] + I2p.p[k]));
    }
    // Secondary current of transfo_24_400.
    r.push_back(P(ITn) / 3.0 - (E1 - Q1));
    // Load current: 3 V+ conj(I+) = S (|V+|/Vo)^2, as a current.
    const C Vp = P(VL) / 3.0, Ip = P(IL) / 3.0;
    // The load's power falls with the square of the voltage: half of Vo leaves a quarter of the
    // power.
    const double scale = std::norm(Vp) / (w[74] * w[74]);
    r.push_back(3.0 * Ip - conj(C(w[50] + w[72], w[51] + w[73]) * scale / Vp));
    return r;
}

// The residuals of system 2, written from the same laws.
std::vector<double> residualLaws(const SystemTwo& s, bool initial) {
    const double* w = s.m.w;
    const double* dp = s.m.dp;
    const double* x = s.m.x;
    std::vector<double> f(35);
    const C m1 = s.c(89), Z = s.c(91), Y = s.c(93), m2 = s.c(154), Z2 = s.c(156), Y2 = s.c(158);
    const double t1 = dp[30] != 0, t2 = dp[54] != 0, l2 = dp[42] != 0;
    const Set VM = s.set(95), IM = s.set(101), VA = s.set(10), VB = s.set(22), VL = s.set(59);
    const Set I2p = s.set(121), ITn = s.set(107), IT2p = s.set(160), IL = s.set(65);
    const C Z1 = s.c(75);
    // A complex law fills two neighbouring residuals, real part first, so put(12 + 2 * k) covers
    // 12 to 17 over the three phases.
    auto put = [&](int i, C v) {
        f[i] = v.real();
        f[i + 1] = v.imag();
    };
    put(0, P(VL) - Z1 * P(IL));
    put(2, Nq(VL) - Z1 * Nq(IL));
    const double kL = dp[18] != 0 ? dp[12] / (dp[11] * dp[11]) : 1e5;
    put(4, Z0(VL) - kL * Z0(IL));
    // The negative sequence sees the conjugate ratio, so m1 and conj(m1) change places compared
    // with the positive-sequence law in tornLaws.
    const C Qn1 = Nq(IM) / (3.0 * m1), Gn1 = t1 * Y * conj(m1) * Nq(VM) / 3.0;
    put(6, conj(m1) * Nq(VM) / 3.0 - Nq(VA) / 3.0 - Z * (Qn1 - Gn1));
    put(8, Nq(ITn) / 3.0 + Qn1 - Gn1);
    const double kA = dp[29] != 0 ? 10000 * dp[21] / (dp[20] * dp[20]) : 1e7;
    put(10, Z0(VA) - kA * Z0(ITn));
    const C Zs1(w[133], w[134]), Zm1(w[135], w[136]), Ys1(w[137], w[138]), Ym1(w[139], w[140]);
    auto mat = [](C d, C o, const C* v, int k) {
        return d * v[k] + o * (v[(k + 1) % 3] + v[(k + 2) % 3]);
    };
    C J2[3];
    for (int k = 0; k < 3; ++k) J2[k] = I2p.p[k] - l2 * mat(Ys1, Ym1, VA.p, k);
    for (int k = 0; k < 3; ++k) put(12 + 2 * k, VA.p[k] - VB.p[k] - mat(Zs1, Zm1, J2, k));
    const C Q2 = P(IT2p) / (3.0 * conj(m2)), E2 = t2 * Y2 * m2 * P(VB) / 3.0;
    put(18, Q2 - E2 - P(IL) / 3.0);
    const C Qn2 = Nq(IT2p) / (3.0 * m2), Gn2 = t2 * Y2 * conj(m2) * Nq(VB) / 3.0;
    put(20, conj(m2) * Nq(VB) / 3.0 - Nq(VL) / 3.0 - Z2 * (Qn2 - Gn2));
    put(22, Qn2 - Gn2 - Nq(IL) / 3.0);
    const double k2p = dp[53] != 0 ? 10000 * dp[45] / (dp[43] * dp[43]) : 1e7;
    put(24, Z0(VB) - k2p * Z0(IT2p));
    // The sign is opposite to kL, so residuals 4 and 26 together allow only zero for both the
    // load's zero-sequence voltage and current. In physical units the factors are 1e5 and -1e7,
    // and their difference times the current must vanish.
    const double k2n = dp[53] != 0 ? -10000 * dp[45] / (dp[44] * dp[44]) : -1e7;
    put(26, Z0(VL) - k2n * Z0(IL));
    const double vq = w[175], vd = w[176], th = x[1];
    // The imaginary part of (vq + j vd) turned by th, which completes the real part fixed in the
    // torn part.
    f[28] = (P(VM) / 3.0).imag() - (initial ? 0.0 : cos(th) * vd + sin(th) * vq);
    // With g zero, initialization forces the terminal's negative and zero sequence voltages to
    // zero. Otherwise they follow the currents; dp[58] = 0.2 gives a factor of about 3472.2.
    const double g = initial ? 0.0 : 17361.11111111111 * dp[58];
    put(29, Nq(VM) - g * Nq(IM));
    put(31, Z0(VM) - g * Z0(IM));
    // Phase 0 current balance of the node at VA. The imaginary part comes first here, unlike the
    // pairs written by put.
    f[33] = w[17] + w[122] + w[108];
    f[34] = w[16] + w[121] + w[107];
    return f;
}

// Largest magnitude in row i, or 1 for a row of zeros so that a relative tolerance does not
// collapse to nothing.
double rowScale(const double* J, int i) {
    double s = 0;
    for (int j = 0; j < 35; ++j) s = fmax(s, fabs(J[i + 35 * j]));
    return s > 0 ? s : 1;
}

// Runs 64 combinations: initial or not, two unit systems and 16 switch settings. The seed depends
// on the switches alone, so the other two choices are compared at the same iterate.
TEST_F(SystemTwo, TornPartAndResidualsFollowTheLawsForEverySetting) {
    for (int initial = 0; initial <= 1; ++initial)
        for (int perUnit = 0; perUnit <= 1; ++perUnit)
            for (int switches = 0; switches < 16; ++switches) {
                configure(switches, perUnit);
                randomIterate(11 + switches);
                setInitial(initial);
                double f[35];
                evaluate(f);
                // Taken after the evaluation because the physical neutral factor of 1e7 can raise
                // voltages far above the iterate, and rounding grows with them.
                const double big = size();
                std::vector<C> l = tornLaws(*this, initial);
                // In a failure message, laws 0 to 5 are the terminal, neutral and transfer
                // equations, 6 to 9 phase 0, 10 to 14 phase 1, 15 to 19 phase 2, 20 the secondary
                // current and 21 the load.
                for (size_t k = 0; k < l.size(); ++k)
                    EXPECT_LT(std::abs(l[k]), 1e-12 * big)
                        << "law " << k << " switches " << switches << " pu " << perUnit
                        << " initial " << initial;
                std::vector<double> r = residualLaws(*this, initial);
                for (int i = 0; i < 35; ++i)
                    EXPECT_NEAR(f[i], r[i], 1e-11 * big)
                        << "residual " << i << " switches " << switches << " pu " << perUnit
                        << " initial " << initial;
            }
}

TEST_F(SystemTwo, InitialSetsDiscreteChangedOnlyWhileItHolds) {
    configure(0, false);
    randomIterate(2);
    for (int info10 = 0; info10 <= 1; ++info10)
        for (int call = 0; call <= 1; ++call) {
            initialCall = call;
            // Set directly because setInitial clears this entry, and the case where it blocks
            // initial() is needed here too.
            m.simulationInfo[simSkipInitialization] = info10;
            // Cleared on each pass so that a flag raised by an earlier combination is not counted
            // again.
            discreteChanged = 0;
            double f[35];
            evaluate(f);
            EXPECT_EQ(discreteChanged, call == 1 && info10 == 0) << call << info10;
        }
}

// Each check with the setting that makes it the first to fail.
struct CheckCase {
    const char* name;
    void (*setup)(SystemTwo*);
    const char* text;
};

// Every iteration variable and the machine EMF zero: no current flows,
// and in physical units the neutral closure gives zero voltages too.
void zeroIterate(SystemTwo* s) {
    for (int i = 0; i < 35; ++i) s->m.w[system2Slots[i]] = 0;
    s->m.x[2] = 0;
    s->m.dp[56] = 0;
    // The physical closure uses a constant factor and does not divide by dp[19], which lets the
    // torn part get past the first check.
    s->m.dp[29] = 0;
}

// The numerator is cut and ends in dots. It prints as 0 because its terms carry the ratio as a
// factor, which this case sets to zero along with the denominator.
const char* const check3 =
    "\nModel error - division by zero: (0.3333333333333333*((transfo_24_400.p.I[1, 1].re+"
    "(-0.4999999999999998)*transfo_24_400.p.I[2, 1].re-0.8660254037844387*transfo_24_400.p.I[2, "
    "1].im+0.8660254037844384*transfo_24_400.p.I[3, 1].im-0.5000000000000003*transfo_24_400.p.I"
    "[3, 1].re)*transfo_24_400.m.re-(transfo_24_400.p.I[1, 1].im+0.8660254037844387*transfo_24_"
    "400.p.I[2, 1].re-0.4999999999999998*transfo_24_400.p.I[2, 1].im+(-0.500000000...) / "
    "(transfo_24_400.m.re*transfo_24_400.m.re+transfo_24_400.m.im*transfo_24_400.m.im) = (0) / "
    "(0)\n";
const char* const check5start =
    "\nModel error - division by zero: (0.3333333333333333*((transfo_400_158.p.I[1, 1].re+";
const char* const check9 =
    "\nModel error - division by zero: (1.0) / (0.1111111111111111*((pQ_Load.p.V[1, 1].re+"
    "(-0.4999999999999998)*pQ_Load.p.V[2, 1].re-0.8660254037844387*pQ_Load.p.V[2, 1].im+0.86602"
    "54037844384*pQ_Load.p.V[3, 1].im-0.5000000000000003*pQ_Load.p.V[3, 1].re)*(pQ_Load.p.V[1, "
    "1].re+(-0.4999999999999998)*pQ_Load.p.V[2, 1].re-0.8660254037844387*pQ_Load.p.V[2, 1].im+0."
    "8660254037844384*pQ_Load.p.V[3, 1].im-0.5000000000000003*pQ_Load.p.V[3, 1].re)+(pQ_L...) = "
    "(1) / (0)\n";

const CheckCase checkCases[] = {
    {"check 1: U1B zero in per unit",
     [](SystemTwo* s) {
         zeroIterate(s);
         // Must follow zeroIterate, which switches the per-unit closure off again. With dp[19]
         // zero the factor divides by zero, and the zero currents make the numerator 0 as well.
         s->m.dp[29] = 1, s->m.dp[19] = 0;
     },
     "\nModel error - division by zero: (10000.0*(transfo_24_400.SB*(transfo_24_400.p.I[1, "
     "1].re+transfo_24_400.p.I[2, 1].re+transfo_24_400.p.I[3, 1].re))) / "
     "(transfo_24_400.U1B^2) = (0) / (0)\n"},
    {"check 3 before check 4: ratio zero", [](SystemTwo* s) { s->m.w[89] = s->m.w[90] = 0; },
     check3},
    {"check 8: Vo zero", [](SystemTwo* s) { s->m.w[74] = 0; },
     "\nModel error - division by zero: (1.0) / (pQ_Load.Vo) = (1) / (0)\n"},
    {"check 9 after check 7: load voltage zero", zeroIterate, check9},
};

TEST_F(SystemTwo, ChecksReportTheirTextsInOrder) {
    for (const CheckCase& k : checkCases) {
        // An aborted torn part leaves the model half updated and the previous case changed its
        // parameters, so w, dp and x are restored from a new model and initialized again.
        PelmarestCall fresh;
        memcpy(m.w, fresh.w, sizeof m.w);
        memcpy(m.dp, fresh.dp, sizeof m.dp);
        memcpy(m.x, fresh.x, sizeof m.x);
        ASSERT_EQ(m.call(requestInitialize), 0);
        // Comes after the initialization call so that the checks run with initial() false,
        // whatever that call left in the flag.
        setInitial(false);
        k.setup(this);
        const std::string text = modelErrorOf([](SystemTwo* s) { s->torn(); });
        EXPECT_EQ(text, k.text) << k.name;
    }
}

TEST_F(SystemTwo, SecondRatioZeroStopsAtCheckFive) {
    setInitial(false);
    m.w[154] = m.w[155] = 0;
    const std::string text = modelErrorOf([](SystemTwo* s) { s->torn(); });
    EXPECT_EQ(text.compare(0, strlen(check5start), check5start), 0) << text;
    const std::string end =
        ") / (transfo_400_158.m.re*transfo_400_158.m.re+transfo_400_158.m.im*transfo_400_158.m.im) "
        "= (0) / (0)\n";
    // Ensures the subtraction below cannot wrap around, since sizes are unsigned and substr throws
    // on a start beyond the end.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// The squared magnitude of the load's positive-sequence voltage, stored cut.
const char* const magnitudeText =
    "(0.3333333333333333*(pQ_Load.p.V[1, 1].re+(-0.4999999999999998)*pQ_Load.p.V[2, 1].re-0.8"
    "660254037844387*pQ_Load.p.V[2, 1].im+0.8660254037844384*pQ_Load.p.V[3, 1].im-0.500000000"
    "0000003*pQ_Load.p.V[3, 1].re))^2+(0.3333333333333333*(pQ_Load.p.V[1, 1].im+0.86602540378"
    "44387*pQ_Load.p.V[2, 1].re-0.4999999999999998*pQ_Load.p.V[2, 1].im+(-0.5000000000000003)"
    "*pQ_Load.p.V[3, 1].im-0.8660254037844384*pQ_L...";

TEST_F(SystemTwo, ZeroLoadVoltageFailsTheJacobianPowerCheck) {
    setInitial(false);
    zeroIterate(this);
    m.dp[29] = 0;
    // The torn part stops at the division; with its reciprocal taken as
    // given, the chain's first check is the power of the squared magnitude.
    const std::string text = modelErrorOf([](SystemTwo* s) {
        jmp_buf inner;
        jmp_buf* outer = errorJump;
        // The first error is caught here, so the lambda goes on after the division. The outer
        // target is then put back, and the Jacobian's error reaches modelErrorOf. The saved
        // pointer is not changed after setjmp, so it is still valid after the jump.
        errorJump = &inner;
        if (setjmp(inner) == 0) s->torn();
        errorJump = outer;
        // Restarts the capture so that the division error from the torn part is not the text
        // returned.
        startCapture();
        double fjac[1225];
        s->jacobian(fjac);
    });
    EXPECT_EQ(text, std::string("\nModel error - power: (") + magnitudeText +
                        ") ** (-0.5) = (0) ** (-0.5)\n");
}

TEST_F(SystemTwo, JacobianEqualsCentralDifferencesEverywhere) {
    for (int initial = 0; initial <= 1; ++initial)
        for (int switches = 0; switches < 16; ++switches) {
            configure(switches, switches & 1);
            randomIterate(7 + switches);
            setInitial(initial);
            double f[35], fp[35], fm[35], J[1225];
            evaluate(f);
            // Entries outside the pattern are not written, and the differences there have to come
            // out as zero.
            for (double& v : J) v = 0;
            // Evaluated before any variable is moved, while m.w still holds the dependents of the
            // unperturbed iterate.
            jacobian(J);
            const double big = size();
            for (int j = 0; j < 35; ++j) {
                double* v = &m.w[system2Slots[j]];
                // The step grows with the variable: 0.5 gives h = 1.5e-6. Small steps limit the
                // truncation error, but rounding in f is divided by h, which the second tolerance
                // term allows for.
                const double x0 = *v, h = 1e-6 * (1 + fabs(x0));
                *v = x0 + h;
                // Runs the torn part again, so the difference includes the change passed on
                // through the dependent variables, as the Jacobian must.
                evaluate(fp);
                *v = x0 - h;
                evaluate(fm);
                *v = x0;
                // The first term is relative to the row's largest entry, the second covers
                // rounding. With big at 1e8 and h at 1e-6 the latter reaches 0.1.
                for (int i = 0; i < 35; ++i)
                    // Rounding of the differenced terms: in physical units
                    // the neutral closure makes voltages of about 1e8.
                    ASSERT_NEAR(J[i + 35 * j], (fp[i] - fm[i]) / (2 * h),
                                1e-7 * rowScale(J, i) + 1e-15 * big / h)
                        << i << "," << j << " switches " << switches << " initial " << initial;
            }
        }
}

TEST_F(SystemTwo, JacobianWritesExactlyThePatternAndItsLiterals) {
    // All shunts off and all on: the pattern and the literals must be the same in both, so an
    // entry whose value becomes zero is still stored.
    for (int switches : {0, 15}) {
        configure(switches, true);
        randomIterate(3);
        setInitial(false);
        double f[35], J[1225];
        evaluate(f);
        // NaN marks what the Jacobian does not touch, so that a written zero still counts as
        // stored.
        for (double& v : J) v = NAN;
        jacobian(J);
        int written = 0;
        for (int i = 0; i < 35; ++i)
            for (int j = 0; j < 35; ++j) {
                bool stored = !isnan(J[i + 35 * j]);
                written += stored;
                EXPECT_EQ(stored, inPattern(i, j)) << i << "," << j;
            }
        // The sum over inPattern's rows, for example 4 full rows of 35 and 6 rows of 33. Counting
        // separately also catches a change made to both the pattern and the code.
        EXPECT_EQ(written, 853);
        for (const Literal& l : literals) {
            const double v = J[l.i + 35 * l.j];
            EXPECT_EQ(memcmp(&v, &l.v, sizeof v), 0) << l.i << "," << l.j << " " << v;
        }
    }
}

// At initialization system 2 starts at the network that system 1 solved
// and converges without moving it.
TEST(PelmarestSystemTwoSolution, StartedAtSystemOnesSolutionItStaysThere) {
    PelmarestCall m;
    startCapture();
    // The vectors are static and outlive a test, so a first iterate recorded by an earlier one
    // would otherwise be kept.
    firstIterate2.clear();
    ASSERT_EQ(m.call(requestInitialize), 0);
    // Fails here if the solver was not called for system 2, before the loop indexes empty vectors.
    ASSERT_EQ(firstIterate2.size(), 35u);
    ASSERT_EQ(lastIterate2.size(), 35u);
    double change = 0;
    for (int i = 0; i < 35; ++i) {
        EXPECT_NEAR(lastIterate2[i], firstIterate2[i], 1e-12) << system2Names[i];
        change = fmax(change, fabs(lastIterate2[i] - firstIterate2[i]));
    }
    // std::to_string prints six decimals, which would show such a small change as zero. Scaled by
    // 1e15, a change of 2e-16 reads 0.200000e-15.
    RecordProperty("largest change", std::to_string(change * 1e15) + "e-15");
}

// The initialized model holds a solution of system 2; solving again from
// it changes nothing beyond rounding.
TEST(PelmarestSystemTwoSolution, ResolvingFromTheSolutionKeepsIt) {
    PelmarestCall m;
    startCapture();
    ASSERT_EQ(m.call(requestInitialize), 0);
    double before[35];
    // Saved before the torn part and the second initialization, both of which work on m.w.
    for (int i = 0; i < 35; ++i) before[i] = m.w[system2Slots[i]];
    int32_t request = requestInitialize, levelDone = 0, QiErr = 0;
    // Makes the torn part use the initialization equations, the ones this solution was found with.
    initialCall = 1;
    ASSERT_EQ(
        tornPart2(&request, &levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd,
                  m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr, nullptr, 35),
        0);
    double f[35];
    residuals2(m.x, m.dp, m.w, f);
    // The residuals are checked directly as well, because an iterate that stays put does not by
    // itself prove that the equations hold.
    for (int i = 0; i < 35; ++i) EXPECT_NEAR(f[i], 0, 1e-9) << "residual " << i;
    ASSERT_EQ(m.call(requestInitialize), 0);
    for (int i = 0; i < 35; ++i)
        EXPECT_NEAR(m.w[system2Slots[i]], before[i], 1e-12) << system2Names[i];
}

}  // namespace
