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

static ModelData quintarelData = {
    quintarelRelations, relationState, relationEvaluated, previousCrossings,
    crossingHistory,
    quintarelPreValues, preValues, preValuesSecond,
    0, NULL, NULL,
    0, NULL, NULL, NULL, NULL,
    modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};

extern "C" {

const char modelGUID[] = "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}";

// One group of the three states; no row belongs to any column.
const int32_t columnGroupTable[5] = {1, 3, 1, 2, 3};
const int32_t columnGroupRows[3] = {0, 0, 0};

ModelData* modelData_(void) { return &quintarelData; }

void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny,
                 int32_t* nw, int32_t* np, int32_t* nrel, int32_t* zero1,
                 int32_t* zero2) {
    *nx = 3;
    *nnl = 0;
    *nu = 2;
    *ny = 4;
    *nw = 29;
    *np = 11;
    *nrel = 15;
    *zero1 = 0;
    *zero2 = 0;
}

void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny,
                  int32_t* nw, int32_t* np, int32_t* nsp, int32_t* nrel,
                  int32_t* nrel2, int32_t* zero1, int32_t* zero2) {
    *nx = 3;
    *nnl = 0;
    *nu = 2;
    *ny = 4;
    *nw = 29;
    *np = 11;
    *nsp = 0;
    *nrel = 15;
    *nrel2 = 15;
    *zero1 = 0;
    *zero2 = 0;
}

void dimensions3_(int32_t* nrel, int32_t* nwhen, int32_t* c3, int32_t* c4,
                  int32_t* c5, int32_t* ntemp, int32_t* nremember,
                  int32_t* nnonlinear, int32_t* npre, int32_t* nstore) {
    *nrel = 15;
    *nwhen = 0;
    *c3 = 0;
    *c4 = 0;
    *c5 = 4;
    *ntemp = 10;
    *nremember = 11;
    *nnonlinear = 0;
    *npre = 6;
    *nstore = 0;
}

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

void homotopystore_(double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, double*, double*, double*,
                    int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"
