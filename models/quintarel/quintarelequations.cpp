// Equation sections of the Quintarel plant model: window means of the
// integrated squares and product, latched power and voltage thresholds and
// four timers on elapsed time.
#include <math.h>

#include "crossing.h"
#include "dsmodel.h"
#include "quintarel.h"

// Booleans are stored as 1.0 and 0.0; any non-zero value reads as true.
#define B(v) ((v) != 0)
#define R(b) ((b) ? 1.0 : 0.0)

static const char* const discreteNames[quintarelPreValues] = {
    "zEK.TMDN.memo_u",         "zEK.TMDP.memo_u",         "zEK.TMII.memo_u",
    "zEK.multiplicateur1.DPN", "zEK.multiplicateur1.DPP", "zEK.multiplicateur1.Vr_sup_seuil"};
// Parallel to discreteNames and discreteSlots, so an entry must be added or moved in all three.
// The first row, for example, reads w[5] and writes preValues[3]; slots 0 to 2 feed the latches
// and 3 to 5 the timers.
static const int32_t discreteVariables[quintarelPreValues] = {5, 1, 23, 14, 15, 16};
static const int32_t discreteSlots[quintarelPreValues] = {3, 4, 5, 0, 1, 2};

// Copies the discrete results in w to preValues and sets discreteChanged when one differs, so
// latches and levelOne can read the previous pass while computing the new one. Outside
// initialization and events it changes nothing, so the pre values hold through continuous steps.
static void preValueUpdate(double* time, double* x, double* reserved5, double* u, double* dp,
                           double* reserved8, double* reserved9, double* xd, double* y, double* w,
                           double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
                           int32_t sectionCode, int32_t initial, int32_t event,
                           int32_t inlineStep) {
    (void)time, (void)x, (void)reserved5, (void)u, (void)dp, (void)reserved8;
    (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents, (void)sp;
    (void)inlineStep;
    if (initial || event) {
        for (int32_t i = 0; i < quintarelPreValues; i++) {
            double value = w[discreteVariables[i]];
            double* pre = &preValues[discreteSlots[i]];
            // In these two event states the pre value becomes 0 whatever w holds, so latches and
            // timers begin released, and the change flag is raised even if the slot was already 0.
            if (initial && (eventState == 0 || eventState == 2)) {
                *pre = 0;
                discreteChanged = 1;
            } else if (*pre != value || isnan(*pre) || isnan(value)) {
                // A NaN on either side counts as a change on every pass, so the flag keeps being
                // raised while the NaN lasts.
                discreteChanged = 1;
                if (simulationInfo[simFlagWord] & flagEventLogging)
                    variableValueMessage(discreteNames[i], value, currentTime);
                *pre = value;
            }
        }
    }
    // Code 0 starts a pass by restoring the armed flags from the last completed pass; the other
    // codes save them below. The edges of one pass are thus judged against the state the previous
    // pass left.
    if (event && sectionCode == 0) {
        for (int32_t k = 0; k < quintarelEdges; k++) whenArmed[k] = whenArmedPre[k];
    }
    if (event && sectionCode != 0) {
        for (int32_t k = 0; k < quintarelEdges; k++) whenArmedPre[k] = whenArmed[k];
    }
}

// (value - delay(value, |T|)) / T with its division check.
static double windowMean(int32_t handle, double value, double window, const char* numeratorText,
                         const char* windowText) {
    // The states are integrals, so the growth over the window divided by its length is the mean. A
    // rise of 160 within 0.02 gives 8000. The delay line is called before the zero check, so it
    // receives the value even when the window is 0.
    double numerator = value - delayed(handle, value, window);
    if (window == 0) divisionByZero(numeratorText, numerator, windowText, window);
    return numerator / window;
}

// Square root of a non-negative argument, a domain error otherwise.
static double checkedRoot(double argument, const char* text) {
    // Both sections pass an fabs result, so in practice it is a NaN that lands here. NaN fails
    // every ordered comparison, hence the separate isnan test.
    if (argument < 0 || isnan(argument)) {
        modelDomainError(text, argument, "sqrt");
        return 0;
    }
    return sqrt(argument);
}

static double quotient(double numerator, const char* numeratorText, double denominator,
                       const char* denominatorText) {
    if (denominator == 0) divisionByZero(numeratorText, numerator, denominatorText, denominator);
    return numerator / denominator;
}

static const char rootTextY1[] =
    "abs((zEK.multiplicateur1.Y1-delay(zEK.multiplicateur1.Y1, zEK.multiplicateur1.window))/zEK.multiplicateur1.window)";
static const char rootTextY3[] =
    "abs((zEK.multiplicateur1.Y3-delay(zEK.multiplicateur1.Y3, zEK.multiplicateur1.window))/zEK.multiplicateur1.window)";
static const char windowText[] = "zEK.multiplicateur1.window";
static const char windowpText[] = "zEK.multiplicateur1.windowp";

// abs((1e-6 + SFr) / (1e-6 + PFr)), the left operand of relations 1 and 4.
static double powerRatio(const double* w) {
    // The offset keeps the ratio defined at rest: with w[11] and w[12] both 0 it is 1 instead of
    // 0/0. The denominator can still be zero when w[12] is exactly -1e-6, which quotient reports.
    return fabs(quotient(1E-006 + w[11], "1E-006+zEK.multiplicateur1.SFr", 1E-006 + w[12],
                         "1E-006+zEK.multiplicateur1.PFr"));
}

// DPN, DPP and Vr_sup_seuil, with short-circuit evaluation of relations.
static void latches(const double* dp, double* w, double* z, const int32_t* simulationInfo) {
    // Each latch starts from its pre value and keeps it when no branch fires. w[9] and w[11] to
    // w[13] must already be computed for this pass.
    const double Sw = dp[2], alpha = dp[3];
    w[14] = preValues[0];
    w[15] = preValues[1];
    w[16] = preValues[2];
    // With Sw 8000, the latch sets when w[12] is below -8000 at a ratio below 15, or when w[13] is
    // below -20000. It clears above -8000, at a ratio above 30, or with w[13] above -6800. For
    // w[12] and w[13] at -9000 and a ratio of 20, no branch fires and the old value stays.
    if (relation(0, w[12], -Sw, 1, simulationInfo, z) &&
        relation(1, powerRatio(w), 15, 1, simulationInfo, z)) {
        w[14] = 1;
    } else if (relation(2, w[13], (-2.5) * Sw, 1, simulationInfo, z)) {
        w[14] = 1;
    } else if (relation(3, w[12], -Sw, 0, simulationInfo, z) ||
               relation(4, powerRatio(w), 30, 0, simulationInfo, z) ||
               relation(5, w[13], (-0.85) * Sw, 0, simulationInfo, z)) {
        w[14] = 0;
    }
    // Mirror of the latch above for positive values, scaled by alpha: with alpha * Sw = 4000 it
    // sets above 4000 or 10000 and clears below 4000 or 3400. Relations 1 and 4 can be shared by
    // both latches because their operands are the same.
    if (relation(6, w[12], alpha * Sw, 0, simulationInfo, z) &&
        relation(1, powerRatio(w), 15, 1, simulationInfo, z)) {
        w[15] = 1;
    } else if (relation(7, w[13], 2.5 * (alpha * Sw), 0, simulationInfo, z)) {
        w[15] = 1;
    } else if (relation(8, w[12], alpha * Sw, 1, simulationInfo, z) ||
               relation(4, powerRatio(w), 30, 0, simulationInfo, z) ||
               relation(9, w[13], 0.85 * (alpha * Sw), 1, simulationInfo, z)) {
        w[15] = 0;
    }
    // A plain comparison without hysteresis: the result follows w[9] in both directions.
    w[16] = R(relation(10, w[9], dp[4], 0, simulationInfo, z));
}

static void initializationSection(const double* x, const double* dp, double* y, double* w,
                                  double* z, const int32_t* simulationInfo) {
    // Same quantities as levelOne, but on delay handles 0 to 3 and without edge detection, since
    // there is no earlier pass to compare with.
    const double Y1 = x[0], Y3 = x[1], Y5 = x[2];
    w[12] = windowMean(
        0, Y5, dp[5],
        "zEK.multiplicateur1.Y5-delay(zEK.multiplicateur1.Y5, zEK.multiplicateur1.window)",
        windowText);
    w[9] = checkedRoot(
        fabs(windowMean(
            1, Y1, dp[5],
            "zEK.multiplicateur1.Y1-delay(zEK.multiplicateur1.Y1, zEK.multiplicateur1.window)",
            windowText)),
        rootTextY1);
    w[10] = checkedRoot(
        fabs(windowMean(
            2, Y3, dp[5],
            "zEK.multiplicateur1.Y3-delay(zEK.multiplicateur1.Y3, zEK.multiplicateur1.window)",
            windowText)),
        rootTextY3);
    w[11] = w[9] * w[10];
    w[13] = windowMean(
        3, Y5, dp[6],
        "zEK.multiplicateur1.Y5-delay(zEK.multiplicateur1.Y5, zEK.multiplicateur1.windowp)",
        windowpText);
    latches(dp, w, z, simulationInfo);
    // The hold output takes its input's value directly, as no hold time can be running yet. The
    // other two hold timers do the same below.
    w[5] = w[14];
    w[7] = R(B(w[14]) || B(w[5]));
    // The timer start times were zeroed beforehand, so elapsed time equals currentTime here.
    w[17] = B(w[7]) ? currentTime : 0;
    w[19] = R(relation(11, w[17], dp[7], 0, simulationInfo, z));
    w[1] = w[15];
    w[3] = R(B(w[15]) || B(w[1]));
    w[28] = R(!B(w[7]));
    w[27] = R(B(w[28]) && B(w[16]));
    w[25] = R(B(w[3]) || B(w[27]));
    w[23] = w[25];
    w[26] = R(B(w[25]) || B(w[23]));
    w[21] = R(!B(w[26]));
    y[1] = R(B(w[19]) && B(w[21]));
    y[3] = B(y[1]) ? dp[9] : dp[10];
    w[20] = R(!B(w[26]));
    y[0] = R(B(w[7]) && B(w[20]));
    y[2] = w[26];
}

static void levelOne(const double* x, const double* dp, double* y, double* w, double* z,
                     const int32_t* simulationInfo) {
    const double Y1 = x[0], Y3 = x[1], Y5 = x[2];
    // Handles 4 to 7 belong to this section, separate from those of the initialization.
    modelTemps[0] = delayed(4, Y5, dp[5]);
    // The mean is formed with a reciprocal: a window of 0.02 gives a factor of 50.
    modelTemps[1] = quotient(1.0, "1.0", dp[5], windowText);
    w[12] = modelTemps[1] * (Y5 - modelTemps[0]);
    modelTemps[2] = delayed(5, Y1, dp[5]);
    modelTemps[3] = quotient(1.0, "1.0", dp[5], windowText);
    modelTemps[4] = fabs(modelTemps[3] * (Y1 - modelTemps[2]));
    w[9] = checkedRoot(modelTemps[4], rootTextY1);
    modelTemps[5] = delayed(6, Y3, dp[5]);
    modelTemps[6] = quotient(1.0, "1.0", dp[5], windowText);
    modelTemps[7] = fabs(modelTemps[6] * (Y3 - modelTemps[5]));
    w[10] = checkedRoot(modelTemps[7], rootTextY3);
    w[11] = w[9] * w[10];
    modelTemps[8] = delayed(7, Y5, dp[6]);
    modelTemps[9] = quotient(1.0, "1.0", dp[6], windowpText);
    w[13] = modelTemps[9] * (Y5 - modelTemps[8]);
    latches(dp, w, z, simulationInfo);

    // Timer TMDN: holds DPN for Tm after it falls.
    edgeCondition(0, !B(w[14]), &w[6]);
    // The edge call has to come first, because it stores the start time this subtraction uses; a
    // stale start would make the hold look expired at once.
    w[4] = !B(w[14]) ? currentTime - w[6] : 0;
    // With Tm 0.2 and a fall at 1.0, the output is still 1 at 1.1 and becomes 0 at 1.25. From then
    // on the pre value of 0 blocks the relation, so the output stays 0 until the input rises
    // again.
    w[5] = B(w[14])            ? 1
           : preValues[3] == 0 ? 0
                               : R(relation(12, w[4], dp[1], 1, simulationInfo, z));
    w[7] = R(B(w[14]) || B(w[5]));

    // Timer TMDP.
    edgeCondition(1, !B(w[15]), &w[2]);
    w[0] = !B(w[15]) ? currentTime - w[2] : 0;
    w[1] = B(w[15])            ? 1
           : preValues[4] == 0 ? 0
                               : R(relation(13, w[0], dp[0], 1, simulationInfo, z));
    w[3] = R(B(w[15]) || B(w[1]));

    w[28] = R(!B(w[7]));
    w[27] = R(B(w[28]) && B(w[16]));
    // This timer's input combines the held DPP with the voltage threshold, the latter counting
    // only while the held DPN is off.
    w[25] = R(B(w[3]) || B(w[27]));

    // Timer TMII.
    edgeCondition(2, !B(w[25]), &w[24]);
    w[22] = !B(w[25]) ? currentTime - w[24] : 0;
    w[23] = B(w[25])            ? 1
            : preValues[5] == 0 ? 0
                                : R(relation(14, w[22], dp[8], 1, simulationInfo, z));
    w[26] = R(B(w[25]) || B(w[23]));

    w[20] = R(!B(w[26]));
    // The TMDN output reaches y[0] at once but y[1] only after Tempo, and an active w[26] blocks
    // both.
    y[0] = R(B(w[7]) && B(w[20]));

    // Timer timer_action: true once the TMDN output has lasted Tempo.
    edgeCondition(3, B(w[7]), &w[18]);
    // Because w[7] includes the TMDN hold, a drop of DPN shorter than Tm does not restart this
    // count. While w[7] is off the elapsed time is 0, so the relation below is false with Tempo at
    // 0.6.
    w[17] = B(w[7]) ? currentTime - w[18] : 0;
    w[19] = R(relation(11, w[17], dp[7], 0, simulationInfo, z));

    w[21] = R(!B(w[26]));
    y[1] = R(B(w[19]) && B(w[21]));
    y[2] = w[26];
    y[3] = B(y[1]) ? dp[9] : dp[10];
}

extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    // Each guard result is stored in sectionActive as it is tested, so the guards with empty
    // bodies still update it.
    sectionActive = 1;
    // Start constants.
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        w[8] = 1e-6;
    }
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart() && (homotopyActive == 0 || homotopyLambda <= 0)))
        *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    // At this point w still holds the results of the previous call, which become the pre values
    // before anything is recomputed.
    preValueUpdate(PRE_VALUE_ARGUMENTS(0, 0));
    // Start values of the pre variables.
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        rememberedValues[0] = w[7];
        rememberedValues[1] = w[6];
        rememberedValues[2] = w[5];
        rememberedValues[3] = w[3];
        rememberedValues[4] = w[2];
        rememberedValues[5] = w[1];
        rememberedValues[6] = w[26];
        rememberedValues[7] = w[24];
        rememberedValues[8] = w[23];
        rememberedValues[9] = w[19];
        rememberedValues[10] = w[18];
    }
    if ((sectionActive = guardStart())) *levelDone = 0;
    // Timer start times.
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        // Until a first edge, elapsed time therefore counts from 0. For the three hold timers this
        // has no effect while their pre value is 0.
        w[6] = 0;
        w[2] = 0;
        w[24] = 0;
        w[18] = 0;
    }
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        for (int32_t i = 0; i <= 10; i++) rememberedValues[i] = 0;
    }
    // Initial equations.
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        initializationSection(x, dp, y, w, z, simulationInfo);
    }
    int32_t inlineStep = inlineStepFlag(simulationInfo, *request);
    // Initialization tail.
    if (initializationTailOpens(levelDone)) {
        preValueUpdate(PRE_VALUE_ARGUMENTS(2, inlineStep));
        // When the tail ends the call, the levels and the closing update are skipped.
        if (initializationTailEnds(QiErr)) return 0;
    }
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        levelOne(x, dp, y, w, z, simulationInfo);
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
        // The inputs enter here; level one works from the states alone. Integrating u[1] squared,
        // u[0] squared and their product yields Y1, Y3 and Y5, whose window means give w[9], w[10]
        // and w[12].
        xd[2] = u[1] * u[0];
        xd[0] = u[1] * u[1];
        xd[1] = u[0] * u[0];
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) {
        *levelDone = 3;
    }
    // Closing tail.
    sectionActive = 1;
    // Must follow level one, which needs the old pre values. In an event this stores the new
    // results and armed flags and reports through discreteChanged whether anything moved.
    preValueUpdate(PRE_VALUE_ARGUMENTS(1, inlineStep));
    return closingTailEnds(QiErr);
}
