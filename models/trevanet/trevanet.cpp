// Generated model of the Trevanet three-phase network: identity, sizes,
// start values, the model-sized arrays the runtime resets and copies, and
// equations_ with its section order (the sections and blocks live in
// trevanet_sections.cpp and trevanet_blocks.cpp).
#include "trevanet.h"

#include "dsmodel.h"

// Owns the memory of a three-phase network model and drives one evaluation of it. equations_ packs
// its arguments into a record, sets start constants and parameter-dependent values when their
// guards open, moves discrete values into their pre values, and then runs initialization and the
// equation blocks. The global sectionActive holds the latest guard result and is read by the
// blocks that follow, so the order of guards and calls matters. Errors reach the caller through
// QiErr, not through the return value.
double trevanetPreValues[trevanetPre];
static double preValuesSecond[trevanetPre];
double trevanetValueStore[trevanetStore];
double trevanetPreviousValueStore[trevanetStore];
// Entries 0 and 1 carry the start values of the previous breaker commands from equations_ to
// trevanetInitializationSection.
double trevanetRememberedValues[10000 + trevanetRemembered];
int32_t trevanetWhenStates[trevanetWhen + 1];
// Shared by fixed offsets: 0-17 and 21-38 hold the breaker factors of linear systems 1 and 2,
// 18-20 and 39-41 the Cf currents, 42-44 the source sines, 48-49 and 50-51 the matrix values of
// systems 3 and 4.
double trevanetModelTemps[trevanetTemps];
TrevanetLinearSystem trevanetSystems[4];

static int32_t relationStateArray[trevanetRelations + 1];
static int32_t relationEvaluatedArray[trevanetRelations + 1];
static double previousCrossingsArray[2 * trevanetRelations];
static double crossingHistoryArray[8 * trevanetRelations];

extern "C" {

const char modelGUID[] = "{247fb160-98be-4c9f-b257-5332f273370c}";
// No column groups: the integrator builds its Jacobian column by column.
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

// sizeof needs the real arrays here, since a pointer would give only its own size. The linear
// systems are listed too, so each matrix stays together with its factorisation state.
static const ModelArrayEntry modelArrays[] = {
    {trevanetPreValues, sizeof trevanetPreValues},
    {preValuesSecond, sizeof preValuesSecond},
    {trevanetValueStore, sizeof trevanetValueStore},
    {trevanetPreviousValueStore, sizeof trevanetPreviousValueStore},
    {trevanetRememberedValues, sizeof trevanetRememberedValues},
    {trevanetWhenStates, sizeof trevanetWhenStates},
    {trevanetModelTemps, sizeof trevanetModelTemps},
    {trevanetSystems, sizeof trevanetSystems},
    {crossingHistoryArray, sizeof crossingHistoryArray},
    {previousCrossingsArray, sizeof previousCrossingsArray},
    {relationEvaluatedArray, sizeof relationEvaluatedArray},
    {relationStateArray, sizeof relationStateArray},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData trevanetData = {
    trevanetRelations, relationStateArray, relationEvaluatedArray, previousCrossingsArray,
    crossingHistoryArray,
    trevanetPre, trevanetPreValues, preValuesSecond,
    trevanetStore, trevanetValueStore, trevanetPreviousValueStore,
    0, NULL, NULL, NULL, NULL,
    modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};
// clang-format on

ModelData* modelData_(void) { return &trevanetData; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions trevanetDimensions = {trevanetStates,
                                                   0,
                                                   trevanetInputs,
                                                   trevanetOutputs,
                                                   trevanetAuxiliaries,
                                                   trevanetParameters,
                                                   0,
                                                   trevanetRelations,
                                                   trevanetWhen,
                                                   {0, 0, 0},
                                                   trevanetTemps,
                                                   trevanetRemembered,
                                                   0,
                                                   trevanetPre,
                                                   trevanetStore};
MODEL_DIMENSIONS(trevanetDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)sp;
    (void)QiErr;
    // Either array may be null, in which case only the other one is filled.
    if (x) {
        for (int32_t i = 0; i < trevanetStates; ++i) x[i] = 0.0;
    }
    if (dp) {
        dp[0] = 100000.0;
        dp[1] = 50.0;
        dp[2] = 100000.0;
        dp[3] = 50.0;
        dp[4] = 0.0;
        dp[5] = 50.0;
        // Multiplied by the square root of 2 this becomes the source amplitude w[74], about 16330.
        dp[6] = 11547.0;
        // The fault: resistance dp[7] = 10, start time dp[8] = 0.3, faulted phase dp[9] = 1.
        dp[7] = 10.0;
        dp[8] = 0.3;
        dp[9] = 1.0;
        dp[10] = 0.0;
        dp[11] = 2.0;
        dp[12] = 100000.0;
        dp[13] = 100000.0;
        dp[14] = 20.0;
        dp[15] = 300.0;
        dp[16] = 80.0;
        dp[17] = 80.0;
        dp[18] = 140.0;
        dp[19] = 0.0;
        // One value per phase, read as base index plus phase: 20-22 in series with Cs, 24-26 with
        // Cf, 27-29 with Scs.
        dp[20] = 0.003333333333333;
        dp[21] = 0.003333333333333;
        dp[22] = 0.003333333333333;
        dp[23] = 0.0;
        dp[24] = 0.003333333333333;
        dp[25] = 0.003333333333333;
        dp[26] = 0.003333333333333;
        dp[27] = 0.003333333333333;
        dp[28] = 0.003333333333333;
        dp[29] = 0.003333333333333;
    }
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"

// Section order of the model's evaluation.
extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    // The macro takes no arguments and refers to the parameters by name, so renaming one of them
    // breaks it. The record holds the pointers, so sections write straight into the caller's
    // arrays.
    SectionArguments call = {SECTION_ARGUMENTS};
    sectionActive = 1;
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        trevanetStartConstants(w);
    }
    // Must precede the blocks, which read the capacitances, inductances and neutral values
    // computed here.
    sectionActive = parametersChanged;
    if (sectionActive) trevanetParameterSection(dp, w);
    // These guarded sections have no equations, but each still resets levelDone when its guard
    // opens.
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart() && (homotopyActive == 0 || homotopyLambda <= 0)))
        *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    // Section code 0 moves the discrete values of the last evaluation into the pre values before
    // the blocks recompute them; the value store is written here only on the initial call.
    trevanetPreValueUpdate(&call, 0, initialCall, eventActive, 0);
    // Start values of the previous breaker commands; the second section
    // overwrites the first.
    if ((sectionActive = guardStart())) {
        trevanetRememberedValues[0] = w[110];
        trevanetRememberedValues[1] = w[166];
    }
    if ((sectionActive = guardStart())) {
        trevanetRememberedValues[0] = dp[19];
        trevanetRememberedValues[1] = dp[23];
    }
    // The guard result stays in sectionActive and decides whether blocks 1, 2 and the start of
    // block 3 do any work.
    if ((sectionActive = guardInitialization(simulationInfo))) trevanetInitializationSection(&call);
    trevanetSectionSequence(&call);
    // Copied only when nonzero, so a status already in QiErr is not cleared.
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}
