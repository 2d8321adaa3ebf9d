// Generated model of the Brelmoor wall element: one conductance between two
// boundary temperatures. No states, relations or algebraic systems.
#include "dsmodel.h"

extern "C" {

// Computes the flow through a wall as a conductance times the difference of two inputs, and gives
// it out with opposite signs at the two sides. The static arrays and tables describe the model to
// the runtime, which gets them through modelData_ and the dimensions record. startvalues_ supplies
// the default parameter, and equations_ then evaluates the model in sections opened by guards. The
// arrays are static, so there is one set per loaded module.
const char modelGUID[] = "{c922011c-cc1b-4328-b319-d7432d2a0c37}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

static int32_t relationStateArray[1];
static int32_t relationEvaluatedArray[1];
static double previousCrossingsArray[1];
static double crossingHistoryArray[1];
static double rememberedValuesArray[10000];

// Sizes are in bytes, and sizeof must see the arrays themselves: a pointer here would record only
// the pointer's size.
static const ModelArrayEntry modelArrays[] = {
    {rememberedValuesArray, sizeof rememberedValuesArray},
    {crossingHistoryArray, sizeof crossingHistoryArray},
    {previousCrossingsArray, sizeof previousCrossingsArray},
    {relationEvaluatedArray, sizeof relationEvaluatedArray},
    {relationStateArray, sizeof relationStateArray},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData brelmoorData = {
    0, relationStateArray, relationEvaluatedArray, previousCrossingsArray, crossingHistoryArray,
    0, NULL, NULL,
    0, NULL, NULL,
    0, NULL, NULL, NULL, NULL,
    modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};
// clang-format on

ModelData* modelData_(void) { return &brelmoorData; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions brelmoorDimensions = {0, 0,         2, 2, 3, 1, 0, 0,
                                                   0, {0, 0, 0}, 0, 0, 0, 0, 0};
MODEL_DIMENSIONS(brelmoorDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)x;
    (void)sp;
    (void)QiErr;
    if (dp) dp[0] = 1.0;
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"

// No discrete variables and no stored values.
static void preValueUpdate(double*, double*, double*, double*, double*, double*, double*, double*,
                           double*, double*, double*, double*, int32_t*, char**, int32_t, int32_t,
                           int32_t, int32_t) {}

// Runs the sections in a fixed order: parameters, start values, initialization, then levels 1 to
// 3. Results stay in the caller's w and y. With dp[0] = 1, u[0] = 280 and u[1] = 300, w[2] is 0.3,
// w[0] is 20, y[0] is 6, and y[1] and w[1] are -6.
extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    sectionActive = 1;
    // Parameter section.
    sectionActive = parametersChanged;
    if (sectionActive) {
        // Recomputed only when parameters change, so w must survive between calls: level 1 reads
        // this value without setting it.
        w[2] = 0.3 * dp[0];
    }
    // Start-constant sections (empty).
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    // Opens only while homotopy is off or its lambda has not risen above 0.
    if ((sectionActive = guardStart() && (homotopyActive == 0 || homotopyLambda <= 0)))
        *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    preValueUpdate(PRE_VALUE_ARGUMENTS(0, 0));
    if ((sectionActive = guardStart())) *levelDone = 0;
    // Initialization section.
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        // Repeated here so that the initial outputs do not depend on the parameter section having
        // run in this call.
        w[2] = 0.3 * dp[0];
        w[0] = u[1] - u[0];
        y[0] = w[2] * w[0];
        y[1] = -y[0];
    }
    int32_t inlineStep = inlineStepFlag(simulationInfo, *request);
    // Initialization tail.
    if (initializationTailOpens(levelDone)) {
        preValueUpdate(PRE_VALUE_ARGUMENTS(2, inlineStep));
        // An early end here returns 0 and skips the level sections and the closing tail.
        if (initializationTailEnds(QiErr)) return 0;
    }
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        // Level 1 holds all the input-dependent equations, and w[0] must precede y[0], which the
        // last two lines negate.
        w[0] = u[1] - u[0];
        y[0] = w[2] * w[0];
        y[1] = -y[0];
        w[1] = -y[0];
    }
    // Levels 2 and 3 have no equations, but still record in levelDone that they were reached.
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) {
        *levelDone = 3;
    }
    // Closing tail.
    sectionActive = 1;
    preValueUpdate(PRE_VALUE_ARGUMENTS(1, inlineStep));
    return closingTailEnds(QiErr);
}
