// Trevanet's sections before the equation blocks: start constants,
// parameter section, initialization section, preValueUpdate and the fault
// schedule.
#include <math.h>

#include "dsmodel.h"
#include "trevanet.h"

// Prepares what the network equations read and carries values from one evaluation to the next.
// Start constants and parameter-dependent values go into w, and the initialization section adds
// breaker commands and fault resistances for the first network solution. trevanetPreValueUpdate
// keeps the pre values of the discrete variables and the start values of the linear systems, and
// the blocks read both by fixed slot numbers. The fault schedule serves initialization and level 1
// alike.
static const int32_t discreteIndex[trevanetPre] = {91, 92, 93, 94, 110, 166};
// Same order as discreteIndex. Slots 0-3 are the fault resistances, 4 and 5 the breaker commands;
// the blocks read them by these numbers.
static const char* const discreteName[trevanetPre] = {"RF.R",       "RF.Rphase1",  "RF.Rphase2",
                                                      "RF.Rphase3", "disjF.PRE.u", "disjS.PRE.u"};

// Quotient of a division by a parameter expression; a zero divisor is a
// model error.
static double checkedDivide(double numerator, double denominator, const char* numeratorText,
                            const char* denominatorText) {
    // The error is reported before 0 is returned, so the remaining parameter equations still run
    // with a finite quotient.
    if (denominator == 0) {
        divisionByZero(numeratorText, numerator, denominatorText, denominator);
        return 0.0;
    }
    return numerator / denominator;
}

void trevanetPreValueUpdate(const SectionArguments* c, int32_t sectionCode, int32_t initial,
                            int32_t event, int32_t inlineStep) {
    const double* w = c->w;
    const double* xd = c->xd;
    const int32_t* info = c->simulationInfo;
    if (initial || event) {
        for (int32_t k = 0; k < trevanetPre; ++k) {
            double value = w[discreteIndex[k]];
            // In these two event states the pre values start from 0 instead of the current value,
            // and a discrete change is always signalled.
            if (initial && (eventState == 0 || eventState == 2)) {
                trevanetPreValues[k] = 0;
                discreteChanged = 1;
            } else if (trevanetPreValues[k] != value) {
                // Signalled only on a real difference: a command going from 0 to 1 sets it once,
                // and the next call finds equal values.
                discreteChanged = 1;
                if (info[simFlagWord] & flagEventLogging)
                    variableValueMessage(discreteName[k], value, currentTime);
                trevanetPreValues[k] = value;
            }
        }
    }
    // A call with section code 0 stores only if it is initial or an inline step. Outside events,
    // Jacobian evaluations do not store either, which keeps their perturbed values out of the
    // start values.
    if (!(inlineStep || initial || (event && sectionCode != 0) ||
          (info[simStoreControl] == 0 && info[simJacobianEvaluation] == 0 && sectionCode != 0)))
        return;
    double time = *c->time;
    // Backs up only when time has advanced: from 0.2 to 0.3 the old set is saved, while a second
    // call at 0.3 keeps that backup.
    if ((inlineStep || (event && info[simStoreControl] != 0)) && time > storeTime) {
        storeTimePrevious = storeTime;
        for (int32_t k = 0; k < trevanetStore; ++k)
            trevanetPreviousValueStore[k] = trevanetValueStore[k];
    }
    storeTime = time;
    double* s = trevanetValueStore;
    // The unknowns of linear system 2, then the derivatives in solving order.
    s[0] = w[39];
    s[1] = w[41];
    s[2] = w[53];
    s[3] = w[109];
    s[4] = w[40];
    s[5] = w[52];
    s[6] = w[108];
    s[7] = w[34];
    s[8] = w[35];
    s[9] = w[33];
    s[10] = w[107];
    s[11] = w[51];
    s[12] = xd[9];
    s[13] = xd[10];
    s[14] = xd[7];
    s[15] = xd[11];
    s[16] = xd[8];
    s[17] = xd[4];
    s[18] = xd[3];
    s[19] = xd[5];
    s[20] = xd[2];
    s[21] = xd[0];
    s[22] = xd[1];
    s[23] = xd[14];
    s[24] = xd[13];
    s[25] = xd[12];
    s[26] = xd[6];
}

void trevanetStartConstants(double* w) {
    w[9] = 3.141592653589793;
    w[64] = 3.141592653589793;
    w[75] = 3.141592653589793;
    // Both bounds are inclusive: {3, 5} clears w[3], w[4] and w[5]. The ranges contain no index
    // that another section or block writes.
    static const int32_t zeroRanges[][2] = {
        {3, 5},   {15, 17}, {24, 32},  {36, 38},   {42, 44},   {48, 50},   {71, 73},
        {76, 78}, {82, 84}, {95, 103}, {119, 124}, {135, 140}, {148, 162}, {171, 188}};
    for (const auto& range : zeroRanges)
        for (int32_t i = range[0]; i <= range[1]; ++i) w[i] = 0;
}

void trevanetNeutralResistance(const double* dp, double* w) {
    // With the start values, 3 * 11547 / 20 = 1732.05.
    w[21] = checkedDivide(3 * dp[6], dp[14], "3*par1.Vn", "par1.Irn");
}

void trevanetParameterSection(const double* dp, double* w) {
    w[6] = checkedDivide(3 * dp[6], dp[15], "3*par1.Vn", "par1.Irln");
    trevanetNeutralResistance(dp, w);
    w[60] = dp[10];
    w[61] = dp[11];
    w[62] = dp[12];
    w[63] = dp[13];
    w[74] = dp[6] * 1.4142135623730951;
    w[88] = dp[7];
    w[89] = dp[9];
    w[90] = dp[8];
    const char* capacitanceDivisor = "314.1592653589793*(par1.Vn*3)";
    // The angular frequency is the constant 100 pi, independent of dp[5]. With the start values
    // the divisor is about 1.088e7, so w[118] = 80 / 1.088e7 = 7.35e-6.
    double c = (314.1592653589793 * dp[6]) * 3;
    w[118] = checkedDivide(dp[16], c, "par1.Ircf", capacitanceDivisor);
    w[134] = checkedDivide(dp[17], c, "par1.Ircs", capacitanceDivisor);
    w[147] = checkedDivide(dp[18], c, "par1.SIrcs", capacitanceDivisor);
    // Mutual and self value from the zero-sequence value w[21] and the positive-sequence value
    // dp[2]: (1732.05 - 100000) / 3 = -32755.98 and 67244.02. Self plus twice mutual gives back
    // 1732.05. The inductances and the ZCC resistance below are split the same way.
    w[22] = 0.3333333333333333 * (w[21] - dp[2]);
    w[23] = dp[2] + w[22];
    const char* xnDivisor = "6.283185307179586*Xn.freq";
    w[10] = checkedDivide(dp[0], 6.283185307179586 * dp[1], "Xn.Xd", xnDivisor);
    w[11] = checkedDivide(w[6], 6.283185307179586 * dp[1], "Xn.Xo", xnDivisor);
    w[7] = 0.3333333333333333 * (w[11] - w[10]);
    w[8] = w[10] + w[7];
    w[68] = 0.3333333333333333 * (w[62] - w[60]);
    w[70] = w[60] + w[68];
    const char* zccDivisor = "6.283185307179586*ZCC.freq";
    w[66] = checkedDivide(w[63], 6.283185307179586 * dp[3], "ZCC.Xo", zccDivisor);
    w[65] = checkedDivide(w[61], 6.283185307179586 * dp[3], "ZCC.Xd", zccDivisor);
    w[67] = 0.3333333333333333 * (w[66] - w[65]);
    w[69] = w[65] + w[67];
}

void trevanetFaultSchedule(const SectionArguments* c) {
    double* w = c->w;
    if (initialCall || eventActive) {
        // The small tolerance lets a time just short of w[90] by rounding count as reached. With
        // w[90] = 0.3, the call at time 0 registers the event and the one at 0.3 sets the state to
        // 1.
        if (w[90] - 4e-14 * (fabs(currentTime) + c->timeEvents[tevTimeScale]) > currentTime) {
            registerTimeEvent(w[90]);
            trevanetWhenStates[0] = 0;
        } else if (trevanetWhenStates[0] == 0) {
            trevanetWhenStates[0] = 1;
        }
    }
    // Before the fault starts, the faulted phase has the same 100000 as the other two.
    w[91] = trevanetWhenStates[0] == 1 ? w[88] : 100000.0;
    // Any other faulted phase keeps the resistances at their pre values.
    if (w[89] == 1.0) {
        w[92] = w[91];
        w[93] = 100000.0;
        w[94] = 100000.0;
    } else if (w[89] == 2.0) {
        w[92] = 100000.0;
        w[93] = w[91];
        w[94] = 100000.0;
    } else if (w[89] == 3.0) {
        w[92] = 100000.0;
        w[93] = 100000.0;
        w[94] = w[91];
    }
}

void trevanetInitializationSection(const SectionArguments* c) {
    double* w = c->w;
    const double* u = c->u;
    const double* dp = c->dp;
    *c->levelDone = 0;
    w[111] = trevanetRememberedValues[0];
    w[110] = (u[0] != 0 || w[111] != 0) ? 1 : 0;
    // Repeated here because the parameter section runs only when parameters have changed, while
    // system 1 needs these values at each initialization.
    trevanetNeutralResistance(dp, w);
    w[22] = 0.3333333333333333 * (w[21] - dp[2]);
    w[23] = dp[2] + w[22];
    w[90] = dp[8];
    w[88] = dp[7];
    w[89] = dp[9];
    // The schedule reads w[88], w[89] and w[90] and may leave some resistances untouched, so all
    // of these must be set before it runs.
    for (int32_t k = 0; k < 4; ++k) w[91 + k] = trevanetPreValues[k];
    trevanetFaultSchedule(c);
    w[167] = trevanetRememberedValues[1];
    w[166] = (u[1] != 0 || w[167] != 0) ? 1 : 0;
}
