// Sizes, start values, GUID, state references, the homotopy store, the
// previous-value store and the model-sized arrays of the Pelmarest model.
#include <stddef.h>

#include "dsmodel.h"
#include "nonlinear.h"
#include "pelmarest.h"
#include "simulatorservices.h"

double modelTemps[pelmarestTemps];
double pelmarestValueStore[pelmarestStore];
double pelmarestPreviousValueStore[pelmarestStore];
double homotopySaveArea[pelmarestHomotopySlots];
int32_t relationState[pelmarestRelations + 1];
int32_t relationEvaluated[pelmarestRelations + 1];
double crossingValue[pelmarestRelations];
double crossingScale[pelmarestRelations];
double crossingEpsilon[pelmarestRelations];
double crossingBaseEpsilon[pelmarestRelations];
static double previousCrossings[2 * pelmarestRelations];
static double crossingHistory[8 * pelmarestRelations];
int32_t QNLmax = pelmarestSystems;

// Memories of the nonlinear systems, defined with their frames.
extern const ModelArrayEntry pelmarestSystemArrays[];
extern const int32_t pelmarestSystemArrayCount;

static ModelArrayEntry modelArrays[32] = {
    {modelTemps, sizeof modelTemps},
    {pelmarestValueStore, sizeof pelmarestValueStore},
    {pelmarestPreviousValueStore, sizeof pelmarestPreviousValueStore},
    {homotopySaveArea, sizeof homotopySaveArea},
    {relationState, sizeof relationState},
    {relationEvaluated, sizeof relationEvaluated},
    {crossingValue, sizeof crossingValue},
    {crossingScale, sizeof crossingScale},
    {crossingEpsilon, sizeof crossingEpsilon},
    {crossingBaseEpsilon, sizeof crossingBaseEpsilon},
    {previousCrossings, sizeof previousCrossings},
    {crossingHistory, sizeof crossingHistory},
};
static const int32_t ownArrayCount = 12;

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData pelmarestData = {
    pelmarestRelations, relationState, relationEvaluated, previousCrossings,
    crossingHistory,
    0, NULL, NULL,
    pelmarestStore, pelmarestValueStore, pelmarestPreviousValueStore,
    0, NULL, NULL, NULL, NULL,
    modelArrays, ownArrayCount,
    NULL, 0};
// clang-format on

extern "C" {

const char modelGUID[] = "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}";
// No column groups: the integrator builds its Jacobian column by column.
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};
const uint32_t stateValueReferences[pelmarestStates] = {0x02000000u, 0x02000001u, 0x02000002u,
                                                        0x02000003u, 0x02000004u};

// This model's runtime variant: the solver knows continuation start codes
// only down to -30, the driver never starts the global homotopy after a
// failed initialization, the vector printer writes no line end on the
// legacy text channel, and the profiling table right-aligns its names.
static void selectRuntimeVariant(void) {
    solverDeepContinuation = 0;
    driverStartsHomotopy = 0;
    vectorPrinterLineEnd = 0;
    profileNameRightAligned = 1;
}

// The runtime asks for the record before it evaluates the model or resets
// its arrays: the first request binds the model, which joins the systems'
// memories to the list after the model's own and selects its variant.
ModelData* modelData_(void) {
    if (pelmarestData.narrays == ownArrayCount) {
        for (int32_t i = 0; i < pelmarestSystemArrayCount; ++i)
            modelArrays[ownArrayCount + i] = pelmarestSystemArrays[i];
        pelmarestData.narrays = ownArrayCount + pelmarestSystemArrayCount;
        selectRuntimeVariant();
    }
    return &pelmarestData;
}

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions pelmarestDimensions = {pelmarestStates,
                                                    pelmarestIterationVariables,
                                                    0,
                                                    0,
                                                    pelmarestAuxiliaries,
                                                    pelmarestParameters,
                                                    0,
                                                    pelmarestRelations,
                                                    0,
                                                    {0, 0, 0},
                                                    pelmarestTemps,
                                                    0,
                                                    pelmarestSystems,
                                                    0,
                                                    pelmarestStore};
MODEL_DIMENSIONS(pelmarestDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)sp;
    (void)QiErr;
    if (x != NULL) {
        x[0] = 1.0;  // Generator_ex3.w
        x[1] = 0.0;  // rotor angle
        x[2] = 0.0;  // Generator_ex3.Eqp
        x[3] = 0.0;  // regulation_vitesse.transferFunction.x_scaled[1]
        x[4] = 0.0;  // regulation_vitesse.limIntegrator.y
    }
    if (dp != NULL) {
        dp[0] = 400.0;
        dp[1] = 100.0;
        dp[2] = 1.0;
        dp[3] = 3.328;
        dp[4] = 36.56;
        dp[5] = 1e-05;
        dp[6] = 3.328;
        dp[7] = 36.56;
        dp[8] = 1e-05;
        dp[9] = 1.0;
        dp[10] = 0.0;
        dp[11] = 150.0;
        dp[12] = 100.0;
        dp[13] = 600.0;
        dp[14] = 200.0;
        dp[15] = 50.0;
        dp[16] = 25.0;
        dp[17] = 10000.0;
        dp[18] = 1.0;
        dp[19] = 24.0;
        dp[20] = 400.0;
        dp[21] = 100.0;
        dp[22] = 1300.0;
        dp[23] = 24.0;
        dp[24] = 400.0;
        dp[25] = 10.0;
        dp[26] = 0.24;
        dp[27] = 0.0;
        dp[28] = 0.0;
        dp[29] = 1.0;
        dp[30] = 0.0;
        dp[31] = 0.0;
        dp[32] = 400.0;
        dp[33] = 100.0;
        dp[34] = 1.0;
        dp[35] = 3.328;
        dp[36] = 36.56;
        dp[37] = 1e-05;
        dp[38] = 3.328;
        dp[39] = 36.56;
        dp[40] = 1e-05;
        dp[41] = 1.0;
        dp[42] = 0.0;
        dp[43] = 400.0;
        dp[44] = 150.0;
        dp[45] = 100.0;
        dp[46] = 1000.0;
        dp[47] = 400.0;
        dp[48] = 150.0;
        dp[49] = 18.0;
        dp[50] = 0.21;
        dp[51] = 0.0;
        dp[52] = 0.0;
        dp[53] = 1.0;
        dp[54] = 0.0;
        dp[55] = 0.0;
        dp[56] = 0.589378399797743;
        dp[57] = 7.695;
        dp[58] = 100.0;
        dp[59] = 1150.0;
        dp[60] = 72.45;
        dp[61] = 0.0;
        dp[62] = 3.0;
        dp[63] = 1.0;
        dp[64] = 10.0;
        dp[65] = 1.0;
        dp[66] = 0.0;
        dp[67] = 1.0;
        dp[68] = 1.0;
        dp[69] = 1.0;
        dp[70] = 1.0;
        dp[71] = 25.0;
        dp[72] = 0.0;
        dp[73] = 1.0;
        dp[74] = 1.1;
        dp[75] = 0.0;
        dp[76] = 0.0;
        dp[77] = 0.0;
    }
}

// The 39 iteration variables of nonlinear system 1, saved before a homotopy
// step and restored after the driver has reduced it.
void homotopystore_(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp) {
    (void)time, (void)x, (void)reserved5, (void)u, (void)dp, (void)reserved8;
    (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents, (void)simulationInfo;
    (void)sp;
    static const int32_t slots[pelmarestHomotopySlots] = {
        25,  24,  27,  26,  20,  13,  15,  14,  128, 127, 130, 129, 132,
        76,  75,  66,  67,  70,  69,  62,  61,  64,  63,  110, 109, 112,
        111, 102, 101, 104, 103, 106, 105, 161, 160, 163, 162, 165, 164};
    storeHomotopySlots(w, slots, homotopySaveArea, pelmarestHomotopySlots);
}

void eventhook_(void) {}

}  // extern "C"

// Current and previous values of the store with the times of both sets
// (storeTime, storeTimePrevious); system 2 starts from them.
void preValueUpdate(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp, int32_t code,
                    int32_t initial, int32_t event, int32_t inlineStep) {
    (void)time, (void)x, (void)reserved5, (void)u, (void)dp, (void)reserved8;
    (void)reserved9, (void)y, (void)z, (void)timeEvents, (void)sp;
    int32_t active = inlineStep || initial ||
                     (code != 0 && (event || (simulationInfo[simStoreControl] == 0 &&
                                              simulationInfo[simJacobianEvaluation] == 0)));
    if (!active) return;
    if ((inlineStep || (event && simulationInfo[simStoreControl] != 0)) &&
        storeTime < currentTime) {
        storeTimePrevious = storeTime;
        for (int32_t i = 0; i < pelmarestStore; ++i)
            pelmarestPreviousValueStore[i] = pelmarestValueStore[i];
    }
    storeTime = currentTime;
    static const int32_t slots[pelmarestStore - 1] = {
        76, 70, 68, 161, 165, 163, 21, 19, 20,  164, 162, 160, 69, 67,  75,  63, 64, 62,
        61, 14, 18, 15,  17,  13,  12, 16, 105, 106, 103, 173, 99, 104, 100, 97, 174};
    for (int32_t i = 0; i < pelmarestStore - 1; ++i) pelmarestValueStore[i] = w[slots[i]];
    pelmarestValueStore[35] = xd[2];
}
