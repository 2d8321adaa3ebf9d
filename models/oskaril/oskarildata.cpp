// Identity, sizes, parameter defaults, the homotopy store and the
// model-sized arrays of the Oskaril grid model.
#include <stddef.h>

#include "dsmodel.h"
#include "oskaril.h"

double modelTemps[oskarilTemps];
double oskarilHomotopySaveArea[oskarilHomotopySlotCount];
int32_t QNLmax = oskarilSystems;
static int32_t relationState[oskarilRelations + 1];
static int32_t relationEvaluated[oskarilRelations + 1];
static double previousCrossings[2 * oskarilRelations];
static double crossingHistory[8 * oskarilRelations];

// The homotopy save area is not listed: it keeps its contents for the
// lifetime of the library.
static const ModelArrayEntry modelArrays[] = {
    {modelTemps, sizeof modelTemps},
    {relationState, sizeof relationState},
    {relationEvaluated, sizeof relationEvaluated},
    {previousCrossings, sizeof previousCrossings},
    {crossingHistory, sizeof crossingHistory},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData oskarilData = {
    oskarilRelations, relationState, relationEvaluated, previousCrossings, crossingHistory,
    0, NULL, NULL,
    0, NULL, NULL,
    0, NULL, NULL, NULL, NULL,
    modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};
// clang-format on

extern "C" {

const char modelGUID[] = "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

ModelData* modelData_(void) { return &oskarilData; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions oskarilDimensions = {oskarilStates,
                                                  oskarilIterationVariables,
                                                  oskarilInputs,
                                                  oskarilOutputs,
                                                  oskarilAuxiliaries,
                                                  oskarilParameters,
                                                  0,
                                                  oskarilRelations,
                                                  0,
                                                  {0, 0, 0},
                                                  oskarilTemps,
                                                  0,
                                                  oskarilSystems,
                                                  0,
                                                  0};
MODEL_DIMENSIONS(oskarilDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)x, (void)sp, (void)QiErr;
    if (dp == NULL) return;
    for (int32_t i = 0; i < oskarilParameters; ++i) dp[i] = oskarilDefaults[i];
}

// Save (direction flag 0) or restore the iteration variables of the nine
// nonlinear systems.
void homotopystore_(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp) {
    (void)time, (void)x, (void)reserved5, (void)u, (void)dp, (void)reserved8;
    (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents, (void)simulationInfo;
    (void)sp;
    storeHomotopySlots(w, oskarilHomotopySlots, oskarilHomotopySaveArea, oskarilHomotopySlotCount);
}

void eventhook_(void) {}

}  // extern "C"

void preValueUpdate(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
                    int32_t sectionCode, int32_t initial, int32_t event, int32_t inlineStep) {
    (void)time, (void)x, (void)reserved5, (void)u, (void)dp, (void)reserved8, (void)reserved9;
    (void)xd, (void)y, (void)w, (void)z, (void)timeEvents, (void)simulationInfo, (void)sp;
    (void)sectionCode, (void)initial, (void)event, (void)inlineStep;
}

double square(double x) { return x * x; }
