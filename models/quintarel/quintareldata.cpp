// Sizes, start values, GUID and the model-sized arrays of the Quintarel
// plant model.
#include "dsmodel.h"
#include "quintarel.h"

double delayHandles[quintarelDelays];
double rememberedValues[quintarelRemembered];
double preValues[quintarelPreValues];
static double preValuesSecond[quintarelPreValues];
int32_t whenArmedPre[quintarelEdges];
int32_t whenArmed[quintarelEdges];
double modelTemps[quintarelTemps];
static double crossingHistory[4 * 2 * quintarelRelations];
static double previousCrossings[2 * quintarelRelations];
double crossingValue[quintarelRelations + 1];
double crossingScale[quintarelRelations + 1];
double crossingEpsilon[quintarelRelations + 1];
double crossingBaseEpsilon[quintarelRelations + 1];
int32_t relationEvaluated[quintarelRelations + 1];
int32_t relationState[quintarelRelations + 1];
static int32_t whenStates[1];

// Every model-sized array, in the order in which they are reset.
static const ModelArrayEntry modelArrays[] = {
    {delayHandles, sizeof delayHandles},
    {rememberedValues, sizeof rememberedValues},
    {preValues, sizeof preValues},
    {preValuesSecond, sizeof preValuesSecond},
    {whenArmedPre, sizeof whenArmedPre},
    {whenArmed, sizeof whenArmed},
    {modelTemps, sizeof modelTemps},
    {crossingHistory, sizeof crossingHistory},
    {previousCrossings, sizeof previousCrossings},
    {crossingValue, sizeof crossingValue},
    {crossingScale, sizeof crossingScale},
    {crossingEpsilon, sizeof crossingEpsilon},
    {crossingBaseEpsilon, sizeof crossingBaseEpsilon},
    {relationEvaluated, sizeof relationEvaluated},
    {relationState, sizeof relationState},
    {whenStates, sizeof whenStates},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData quintarelData = {
    quintarelRelations, relationState, relationEvaluated, previousCrossings,
    crossingHistory,
    quintarelPreValues, preValues, preValuesSecond,
    0, NULL, NULL,
    0, NULL, NULL, NULL, NULL,
    modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};
// clang-format on

extern "C" {

const char modelGUID[] = "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}";

// One group of the three states; no row belongs to any column.
const int32_t columnGroupTable[5] = {1, 3, 1, 2, 3};
const int32_t columnGroupRows[3] = {0, 0, 0};

ModelData* modelData_(void) { return &quintarelData; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions quintarelDimensions = {3, 0,         2,  4,  29, 11, 0, 15,
                                                    0, {0, 0, 4}, 10, 11, 0,  6,  0};
MODEL_DIMENSIONS(quintarelDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)sp;
    (void)QiErr;
    if (dp != NULL) {
        dp[0] = 0.2;     // zEK.TMDP.Tm
        dp[1] = 0.2;     // zEK.TMDN.Tm
        dp[2] = 8000.0;  // zEK.multiplicateur1.Sw
        dp[3] = 0.5;     // zEK.multiplicateur1.alpha
        dp[4] = 2309.4;  // zEK.multiplicateur1.Sv
        dp[5] = 0.02;    // zEK.multiplicateur1.window
        dp[6] = 0.06;    // zEK.multiplicateur1.windowp
        dp[7] = 0.6;     // zEK.timer_action.Tempo
        dp[8] = 0.55;    // zEK.TMII.Tm
        dp[9] = 1.0;     // output level on
        dp[10] = 0.0;    // output level off
    }
    if (x != NULL) {
        x[0] = 0.0;  // zEK.multiplicateur1.Y1
        x[1] = 0.0;  // zEK.multiplicateur1.Y3
        x[2] = 0.0;  // zEK.multiplicateur1.Y5
    }
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"
