// equations_ of the Pelmarest model: section guards, start constants, the
// parameter section and the first initialization part, then the block
// chain (pelmarestblocks.cpp).
#include <math.h>

#include "crossing.h"
#include "dsmodel.h"
#include "pelmarest.h"
#include "pelmarestsupport.h"

// Start-constant guard S: open on initialization calls.
int32_t pelmarestGuardStart(void) {
    // An open guard also sets discreteChanged. The test is for exactly 1, so another value of
    // initialCall keeps the section closed.
    if (initialCall == 1) {
        discreteChanged = 1;
        return 1;
    }
    return 0;
}

// Initialization guard I.
int32_t pelmarestGuardInitialization(const int32_t* simulationInfo) {
    // A nonzero simSkipInitialization closes these sections, while those behind
    // pelmarestGuardStart still run on the same call.
    if (initialCall == 1 && simulationInfo[simSkipInitialization] == 0) {
        discreteChanged = 1;
        return 1;
    }
    return 0;
}

// The error is reported first and the division follows, so if the report returns, the result is an
// infinity or NaN. The test catches an exact zero of either sign; a tiny or NaN denominator goes
// through to the division.
double checkedQuotient(double numerator, const char* numeratorText, double denominator,
                       const char* denominatorText) {
    if (denominator == 0.0) divisionByZero(numeratorText, numerator, denominatorText, denominator);
    return numerator / denominator;
}

double checkedRoot(double argument, const char* text) {
    // NaN fails this comparison and reaches sqrt unreported; a negative argument whose report
    // returns yields NaN.
    if (argument < 0.0) modelDomainError(text, argument, "sqrt");
    return sqrt(argument);
}

static void startConstants(double* w) {
    w[187] = 2;
    w[188] = 2;
    w[189] = 1;
    w[194] = 3;
    w[185] = 4;
    w[197] = 4;
    w[198] = 1;
    // Each listed slot and the one after it take the real and imaginary part of the unit phasor at
    // 120 degrees, so w[8] and w[9] become -0.5 and 0.866 up to rounding.
    static const int32_t operatorSlots[6] = {8, 48, 82, 119, 147, 170};
    for (int32_t k = 0; k < 6; ++k) {
        w[operatorSlots[k]] = -0.4999999999999998;
        w[operatorSlots[k] + 1] = 0.8660254037844387;
    }
    for (int32_t k = 141; k <= 146; ++k) w[k] = 0;
    for (int32_t k = 42; k <= 47; ++k) w[k] = 0;
}

// Series and shunt values of one line: parameters from dp[p], slots from w[s].
struct LineTexts {
    // r, x, g and b describe numerators, ub2 and sb denominators. The texts serve the error report
    // and take no part in the calculation, so a changed formula needs its text changed by hand.
    const char* r;
    const char* x;
    const char* ub2;
    const char* g;
    const char* sb;
    const char* b;
};

// Entry 0 belongs to the parameters from dp[0] and the slots w[2] to w[7], entry 1 to those from
// dp[32] and w[113] to w[118]; parameterSection makes these pairings.
static const LineTexts lineTexts[2] = {
    {"pI_line.R*pI_line.l*pI_line.SB", "pI_line.X*pI_line.l*pI_line.SB", "pI_line.UB^2",
     "9.999999999999998E-101*pI_line.UB^2", "pI_line.SB",
     "1.5707963267948966E-007*(pI_line.C*pI_line.l*pI_line.UB^2)"},
    {"pI_line1.R*pI_line1.l*pI_line1.SB", "pI_line1.X*pI_line1.l*pI_line1.SB", "pI_line1.UB^2",
     "9.999999999999998E-101*pI_line1.UB^2", "pI_line1.SB",
     "1.5707963267948966E-007*(pI_line1.C*pI_line1.l*pI_line1.UB^2)"},
};

// The six slots are series R and X, then one conductance and susceptance pair written twice. dp[p
// + 6] and dp[p + 7] are not read here: parameterSection combines them with the results
// afterwards.
static void lineQuantities(const double* dp, double* w, int32_t p, int32_t s, const LineTexts& t) {
    const double UB = dp[p], SB = dp[p + 1], l = dp[p + 2], R = dp[p + 3], X = dp[p + 4],
                 C = dp[p + 5];
    // Exactly 0 keeps physical values; any other value selects per-unit scaling, which needs
    // nonzero UB and SB.
    if (dp[p + 9] == 0.0) {
        w[s] = R * l;
        w[s + 1] = X * l;
        w[s + 2] = 9.999999999999998e-101;
        w[s + 3] = 1.5707963267948966e-07 * C * l;
        w[s + 4] = 9.999999999999998e-101;
        w[s + 5] = 1.5707963267948966e-07 * C * l;
    } else {
        // Series values are scaled by SB / UB^2 and shunt values by its inverse. With the start
        // values UB 400, SB 100, l 1 and R 3.328 this is 332.8 / 160000 = 0.00208, and X 36.56
        // gives 0.02285.
        w[s] = checkedQuotient(R * l * SB, t.r, UB * UB, t.ub2);
        w[s + 1] = checkedQuotient(X * l * SB, t.x, UB * UB, t.ub2);
        w[s + 2] = checkedQuotient(UB * UB * 9.999999999999998e-101, t.g, SB, t.sb);
        w[s + 3] = checkedQuotient(UB * UB * 1.5707963267948966e-07 * C * l, t.b, SB, t.sb);
        w[s + 4] = checkedQuotient(UB * UB * 9.999999999999998e-101, t.g, SB, t.sb);
        w[s + 5] = checkedQuotient(UB * UB * 1.5707963267948966e-07 * C * l, t.b, SB, t.sb);
    }
}

// Nested quotients need two numerator texts: the plain name is for the inner division, and the
// name ending in 2 repeats it with the inner denominator appended. For example, copperPu2 is
// copperPu divided by sn. The tables are filled by position, so the field order is binding.
struct TransformerTexts {
    const char* u2n;
    const char* u1n;
    const char* ratioPu;
    const char* u2b;
    const char* ratioPu2;
    const char* copper;
    const char* sn;
    const char* copperPu;
    const char* copperPu2;
    const char* u2b2;
    const char* root;
    const char* reactance;
    const char* reactancePu;
    const char* reactancePu2;
    const char* gp;
    const char* bp;
};

// Entry 0 belongs to the parameters from dp[19] and the slots from w[84], entry 1 to those from
// dp[43] and w[149].
static const TransformerTexts transformerTexts[2] = {
    {"transfo_24_400.U2N", "transfo_24_400.U1N", "transfo_24_400.U2N*transfo_24_400.U1B",
     "transfo_24_400.U2B", "transfo_24_400.U2N*transfo_24_400.U1B/transfo_24_400.U2B",
     "0.01*(transfo_24_400.Pcu*transfo_24_400.U2N^2)", "transfo_24_400.SN",
     "0.01*(transfo_24_400.Pcu*transfo_24_400.U2N^2*transfo_24_400.SB)",
     "0.01*(transfo_24_400.Pcu*transfo_24_400.U2N^2*transfo_24_400.SB)/transfo_24_400.SN",
     "transfo_24_400.U2B^2", "(transfo_24_400.Ucc/100)^2-(transfo_24_400.Pcu/100)^2",
     "sqrt((transfo_24_400.Ucc/100)^2-(transfo_24_400.Pcu/100)^2)*transfo_24_400.U2N^2",
     "sqrt((transfo_24_400.Ucc/100)^2-(transfo_24_400.Pcu/100)^2)*transfo_24_400.U2N^2*"
     "transfo_24_400.SB",
     "sqrt((transfo_24_400.Ucc/100)^2-(transfo_24_400.Pcu/100)^2)*transfo_24_400.U2N^2*"
     "transfo_24_400.SB/transfo_24_400.SN",
     "transfo_24_400.Gp*transfo_24_400.U2N^2", "transfo_24_400.Bp*transfo_24_400.U2N^2"},
    {"transfo_400_158.U2N", "transfo_400_158.U1N", "transfo_400_158.U2N*transfo_400_158.U1B",
     "transfo_400_158.U2B", "transfo_400_158.U2N*transfo_400_158.U1B/transfo_400_158.U2B",
     "0.01*(transfo_400_158.Pcu*transfo_400_158.U2N^2)", "transfo_400_158.SN",
     "0.01*(transfo_400_158.Pcu*transfo_400_158.U2N^2*transfo_400_158.SB)",
     "0.01*(transfo_400_158.Pcu*transfo_400_158.U2N^2*transfo_400_158.SB)/transfo_400_158.SN",
     "transfo_400_158.U2B^2", "(transfo_400_158.Ucc/100)^2-(transfo_400_158.Pcu/100)^2",
     "sqrt((transfo_400_158.Ucc/100)^2-(transfo_400_158.Pcu/100)^2)*transfo_400_158.U2N^2",
     "sqrt((transfo_400_158.Ucc/100)^2-(transfo_400_158.Pcu/100)^2)*transfo_400_158.U2N^2*"
     "transfo_400_158.SB",
     "sqrt((transfo_400_158.Ucc/100)^2-(transfo_400_158.Pcu/100)^2)*transfo_400_158.U2N^2*"
     "transfo_400_158.SB/transfo_400_158.SN",
     "transfo_400_158.Gp*transfo_400_158.U2N^2", "transfo_400_158.Bp*transfo_400_158.U2N^2"},
};

// Ratio, series and shunt values of one transformer: dp[p] is U1B, w[s] the ratio.
static void transformerQuantities(const double* dp, double* w, int32_t p, int32_t s,
                                  const TransformerTexts& t) {
    const double U1B = dp[p], U2B = dp[p + 1], SB = dp[p + 2], SN = dp[p + 3], U1N = dp[p + 4],
                 U2N = dp[p + 5], Ucc = dp[p + 6], Pcu = dp[p + 7], Gp = dp[p + 8], Bp = dp[p + 9];
    // This flag chooses between physical and per-unit results; the slot layout is the same in
    // both, so later code need not know which was taken.
    const int32_t perUnit = dp[p + 10] != 0.0;
    if (!perUnit) {
        w[s] = checkedQuotient(U2N, t.u2n, U1N, t.u1n);
        w[s + 1] = checkedQuotient(U2N * U2N * 0.01 * Pcu, t.copper, SN, t.sn);
        // The reactive share of the short-circuit voltage is what remains after removing the
        // copper share. With Ucc 10 and Pcu 0.24 the root is sqrt(0.01 - 0.00000576), about
        // 0.09997; a Pcu larger in magnitude than Ucc raises the domain error.
        double root = checkedRoot((Ucc / 100) * (Ucc / 100) - (Pcu / 100) * (Pcu / 100), t.root);
        w[s + 2] = checkedQuotient(U2N * U2N * root, t.reactance, SN, t.sn);
        w[s + 3] = Gp;
        w[s + 4] = Bp;
    } else {
        // With equal base and nominal voltages, as in the start values 24 and 400, the per-unit
        // ratio is 400 * 24 / 400 / 24 = 1. The two divisions are checked separately so the report
        // names the denominator that is zero.
        w[s] = checkedQuotient(checkedQuotient(U2N * U1B, t.ratioPu, U2B, t.u2b), t.ratioPu2, U1N,
                               t.u1n);
        // U2N^2 and U2B^2 cancel when the voltages agree: Pcu 0.24, SB 100 and SN 1300 leave 0.24
        // / 1300, about 0.000185.
        w[s + 1] =
            checkedQuotient(checkedQuotient(U2N * U2N * 0.01 * Pcu * SB, t.copperPu, SN, t.sn),
                            t.copperPu2, U2B * U2B, t.u2b2);
        double root = checkedRoot((Ucc / 100) * (Ucc / 100) - (Pcu / 100) * (Pcu / 100), t.root);
        w[s + 2] = checkedQuotient(checkedQuotient(U2N * U2N * root * SB, t.reactancePu, SN, t.sn),
                                   t.reactancePu2, U2B * U2B, t.u2b2);
        w[s + 3] = checkedQuotient(U2N * U2N * Gp, t.gp, SN, t.sn);
        w[s + 4] = checkedQuotient(U2N * U2N * Bp, t.bp, SN, t.sn);
    }
}

// The parameter section; `cached` keeps cos, sin and the norm in T[0] to T[4]
// (the initialization repeats the section with direct evaluation).
static void parameterSection(const double* dp, double* w, int32_t cached) {
    // The steps below feed each other: the line, load and transformer quantities must exist before
    // the currents, complex ratios and phase couplings are formed from them.
    double* T = modelTemps;
    lineQuantities(dp, w, 0, 2, lineTexts[0]);
    // dp[18] selects the load's units. Both branches fill w[81] so that 0.001 * w[81] * w[52]
    // suits loadImpedanceStart: 1 in per unit, or the voltage in its parameter unit otherwise
    // (0.001 * 1 * 150000 = 150).
    if (dp[18] == 0.0) {
        w[50] = dp[13] * 1000000;
        w[51] = dp[14] * 1000000;
        w[52] = dp[11] * 1000;
        w[81] = 1;
    } else {
        w[50] = checkedQuotient(dp[13], "pQ_Load.P", dp[12], "pQ_Load.SB");
        w[51] = checkedQuotient(dp[14], "pQ_Load.Q", dp[12], "pQ_Load.SB");
        w[52] = 1;
        w[81] = 1000;
    }
    transformerQuantities(dp, w, 19, 84, transformerTexts[0]);
    lineQuantities(dp, w, 32, 113, lineTexts[1]);
    transformerQuantities(dp, w, 43, 149, transformerTexts[1]);

    const char* un = "1.7320508075688776*pQ_Load.UN";
    // Phase 1 of the load current is (Po - j Qo) / (sqrt(3) UN); phases 2 and 3 are the same
    // phasor turned by -120 and +120 degrees. With Po 6, Qo 2 and UN 1 the real parts are 3.464,
    // -2.732 and -0.732, which add up to zero as a balanced set must.
    const double d = 1.7320508075688776 * w[52];
    w[53] = checkedQuotient(w[50], "pQ_Load.Po", d, un);
    w[54] = -checkedQuotient(w[51], "pQ_Load.Qo", d, un);
    w[55] =
        checkedQuotient(-0.5000000000000004 * w[50] - 0.8660254037844384 * w[51],
                        "(-0.5000000000000004)*pQ_Load.Po-0.8660254037844384*pQ_Load.Qo", d, un);
    w[56] = checkedQuotient(0.5000000000000004 * w[51] - 0.8660254037844384 * w[50],
                            "0.5000000000000004*pQ_Load.Qo-0.8660254037844384*pQ_Load.Po", d, un);
    w[57] = checkedQuotient(0.8660254037844387 * w[51] - 0.4999999999999998 * w[50],
                            "0.8660254037844387*pQ_Load.Qo-0.4999999999999998*pQ_Load.Po", d, un);
    w[58] = checkedQuotient(0.4999999999999998 * w[51] + 0.8660254037844387 * w[50],
                            "0.8660254037844387*pQ_Load.Po+0.4999999999999998*pQ_Load.Qo", d, un);

    double t0, t1, t2, t3;
    if (cached) {
        T[0] = cos(dp[31]);
        T[1] = sin(dp[31]);
        T[2] = cos(dp[55]);
        T[3] = sin(dp[55]);
        t0 = T[0], t1 = T[1], t2 = T[2], t3 = T[3];
    } else {
        t0 = cos(dp[31]), t1 = sin(dp[31]), t2 = cos(dp[55]), t3 = sin(dp[55]);
    }
    // The ratio becomes a complex number: its magnitude from transformerQuantities, its angle from
    // dp[31] here and from dp[55] for the second transformer.
    w[89] = w[84] * t0;
    w[90] = w[84] * t1;
    for (int32_t k = 0; k < 4; ++k) w[91 + k] = w[85 + k];
    w[154] = w[149] * t2;
    w[155] = w[149] * t3;
    for (int32_t k = 0; k < 4; ++k) w[156 + k] = w[150 + k];

    // Machine values are converted from the rating SN to the base SB. With 100 and 1150 the first
    // is 0.4 / 1150, about 0.000348.
    w[166] = checkedQuotient(0.004 * dp[58], "0.004*Generator_ex3.SB", dp[59], "Generator_ex3.SN");
    w[167] = checkedQuotient(2.57 * dp[58], "2.57*Generator_ex3.SB", dp[59], "Generator_ex3.SN");
    w[168] = checkedQuotient(2.57 * dp[58], "2.57*Generator_ex3.SB", dp[59], "Generator_ex3.SN");
    w[169] = checkedQuotient(0.422 * dp[58], "0.422*Generator_ex3.SB", dp[59], "Generator_ex3.SN");

    w[190] = dp[62];
    w[191] = dp[63];
    w[192] = checkedQuotient(w[190], "regulation_vitesse.transferFunction.bb[1]", dp[64],
                             "regulation_vitesse.transferFunction.a[1]");
    double norm = checkedRoot(dp[65] * dp[65] + dp[64] * dp[64],
                              "regulation_vitesse.transferFunction.a[1]*regulation_vitesse."
                              "transferFunction.a[1]+regulation_vitesse.transferFunction.a[2]*"
                              "regulation_vitesse.transferFunction.a[2]");
    if (cached) T[4] = norm;
    // A last coefficient that is zero, negative or negligible beside the norm is replaced by 1.
    // The start values 10 and 1 give a norm of 10.05, so dp[65] itself is kept.
    w[193] = 1e-13 * norm >= dp[65] ? 1 : dp[65];

    const double third = 0.3333333333333333;
    // Each pair turns two sequence values into a phase's own value, (2 a + b) / 3, and a coupling,
    // (b - a) / 3, so own minus coupling gives a back. The coupling is found by subtracting a from
    // the own value, which therefore has to be computed first.
    w[133] = (2 * w[113] + dp[38]) * third;
    w[135] = w[133] - w[113];
    w[137] = (2 * w[115] + w[117]) * third;
    w[138] = (2 * w[116] + w[118]) * third;
    w[34] = (2 * w[2] + dp[6]) * third;
    w[38] = (2 * w[4] + w[6]) * third;
    w[39] = (2 * w[5] + w[7]) * third;
    w[40] = w[38] - w[4];
    w[41] = w[39] - w[5];
    w[36] = w[34] - w[2];
    w[35] = (2 * w[3] + dp[7]) * third;
    w[37] = w[35] - w[3];
    w[139] = w[137] - w[115];
    w[140] = w[138] - w[116];
    w[134] = (2 * w[114] + dp[39]) * third;
    w[136] = w[134] - w[114];
}

// Initialization part A: balanced start set and start currents of the
// load, its impedance terms and the start values of two states.
static void initializationPartA(double* x, const double* dp, double* w) {
    // The phase voltage is UN / sqrt(3); w[61] to w[64] hold it turned by -120 and +120 degrees.
    w[59] = w[52] / 1.7320508075688772;
    w[61] = -0.2886751345948132 * w[52];
    w[62] = -0.4999999999999999 * w[52];
    w[63] = -0.2886751345948128 * w[52];
    w[64] = 0.5000000000000001 * w[52];
    // These copies of the load currents become start values, so the parameter section must have
    // filled w[53] to w[58] before.
    for (int32_t k = 0; k < 6; ++k) w[65 + k] = w[53 + k];
    loadImpedanceStart(w);
    w[186] = dp[66];
    x[4] = dp[76];
}

// Finds the load resistance and reactance from its power. A zero Po is reported as a division by
// zero. For Po 6, Qo 2 and a kU of 1, ratio is 1/3: w[75] is 1 / 6 / 1.1111 = 0.15 and w[76] is
// 0.3333 / 1.1111 / 6 = 0.05. System 1 calls this again for its own start values.
void loadImpedanceStart(double* w) {
    const double Po = w[50], Qo = w[51], k = w[81], UN = w[52];
    double ratio = checkedQuotient(Qo, "pQ_Load.Qo", Po, "pQ_Load.Po");
    double kU = 0.001 * k * UN;
    w[75] = checkedQuotient(
        checkedQuotient(kU * kU, "(0.001*(pQ_Load.k*pQ_Load.UN))^2", Po, "pQ_Load.Po"),
        "(0.001*(pQ_Load.k*pQ_Load.UN))^2/pQ_Load.Po", ratio * ratio + 1,
        "1+(pQ_Load.Qo/pQ_Load.Po)^2");
    ratio = checkedQuotient(Qo, "pQ_Load.Qo", Po, "pQ_Load.Po");
    double a = checkedQuotient(0.001 * k * UN * Qo, "0.001*(pQ_Load.k*pQ_Load.UN*pQ_Load.Qo)", Po,
                               "pQ_Load.Po");
    double b = checkedQuotient(a, "0.001*(pQ_Load.k*pQ_Load.UN*pQ_Load.Qo)/pQ_Load.Po",
                               ratio * ratio + 1, "1+(pQ_Load.Qo/pQ_Load.Po)^2");
    w[76] = checkedQuotient(
        b, "0.001*(pQ_Load.k*pQ_Load.UN*pQ_Load.Qo)/pQ_Load.Po/(1+(pQ_Load.Qo/pQ_Load.Po)^2)", Po,
        "pQ_Load.Po");
}

// Runs the sections in dependency order. Each guard's result goes into the shared sectionActive,
// which the nonlinear systems read to decide whether to solve. The return value is 0 even after an
// error, so callers must look at QiErr.
extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    if ((sectionActive = pelmarestGuardStart())) {
        *levelDone = 0;
        startConstants(w);
    }
    if ((sectionActive = parametersChanged)) parameterSection(dp, w, 1);
    if ((sectionActive = pelmarestGuardStart())) {
        *levelDone = 0;
        w[0] = 1;
        w[1] = 1;
        w[60] = 0;
        // A balanced voltage set of magnitude 1 / sqrt(3); w[97], w[99] and w[100] are also
        // unknowns of system 2.
        w[95] = 0.5773502691896258;
        w[96] = 0;
        w[97] = -0.2886751345948132;
        w[98] = -0.4999999999999999;
        w[99] = -0.2886751345948128;
        w[100] = 0.5000000000000001;
    }
    if ((sectionActive = pelmarestGuardStart())) *levelDone = 0;
    if ((sectionActive = pelmarestGuardInitialization(simulationInfo))) {
        *levelDone = 0;
        initializationPartA(x, dp, w);
    }
    if ((sectionActive = pelmarestGuardStart())) *levelDone = 0;
    sectionActive = 1;
    // With code 0 and no inline step, preValueUpdate acts on initialization calls and otherwise
    // returns at once. It copies slots such as w[61] to w[64] into the store, so the sections
    // above have to fill them first.
    preValueUpdate(time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z, timeEvents,
                   simulationInfo, sp, 0, initialCall, eventActive, 0);
    if ((sectionActive = pelmarestGuardStart())) *levelDone = 0;
    if ((sectionActive = pelmarestGuardInitialization(simulationInfo))) {
        *levelDone = 0;
        w[72] = 0;
        w[73] = 0;
        xd[2] = 0;
        // The uncached form leaves modelTemps untouched while recomputing the same slots of w.
        parameterSection(dp, w, 0);
    }
    // The block chain starts with sectionActive as the last guard left it.
    pelmarestBlock1(PELMAREST_BLOCK_ARGUMENTS);
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}
