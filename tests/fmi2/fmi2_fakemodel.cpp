/*
 * Gives the FMI runtime a complete model to drive: sizes, start values, a record of the model's
 * own arrays and one evaluation routine. The runtime calls equations_ with a request and a
 * levelDone count, and the guards decide from these which of three levels run. Values that must
 * outlast a call sit in static arrays listed in the record, so there is one set per process. The
 * hooks let a test fail or terminate a chosen request.
 */
#include "fmi2_fakemodel.h"

#include "delaypair.h"
#include "dsmodel.h"

FakeHooks fakeHooks = {-1, -1, "alpha", 0};

static int32_t relationState[2], relationEvaluated[2];
static double previousCrossings[2], crossingHistory[8];
static double preValues[1], preValuesSecond[1];
static double delayNumbers[1];  // the model keeps its line numbers in its arrays
static double rememberedValues[100];

// Address and size in bytes of each array that belongs to the model's memory. sizeof gives the
// full size only because these are real arrays, not pointers.
static const ModelArrayEntry arrays[] = {
    {rememberedValues, sizeof rememberedValues},
    {delayNumbers, sizeof delayNumbers},
    {preValues, sizeof preValues},
    {preValuesSecond, sizeof preValuesSecond},
    {crossingHistory, sizeof crossingHistory},
    {previousCrossings, sizeof previousCrossings},
    {relationEvaluated, sizeof relationEvaluated},
    {relationState, sizeof relationState},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData data = {1, relationState, relationEvaluated, previousCrossings,
                         crossingHistory, 1, preValues, preValuesSecond, 0, NULL, NULL, 0,
                         NULL, NULL, NULL, NULL, arrays,
                         (int32_t)(sizeof arrays / sizeof arrays[0]), NULL, 0};
// clang-format on

extern "C" {
const char modelGUID[] = "{5f0c1a2b-3d4e-4f60-8a9b-0c1d2e3f4a5b}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

ModelData* modelData_(void) { return &data; }

// These counts must agree with the elements equations_ touches. The one relation takes two entries
// of z, one for each side of its threshold.
void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                 int32_t* nrel, int32_t* a, int32_t* b) {
    *nx = 1;
    *nnl = 0;
    *nu = 1;
    *ny = 1;
    *nw = 1;
    *np = 1;
    *nrel = 1;
    *a = *b = 0;
}

void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                  int32_t* nsp, int32_t* nrel, int32_t* nrel2, int32_t* a, int32_t* b) {
    *nx = 1;
    *nnl = 0;
    *nu = 1;
    *ny = 1;
    *nw = 1;
    *np = 1;
    *nsp = 1;
    *nrel = *nrel2 = 1;
    *a = *b = 0;
}

void dimensions3_(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e, int32_t* f,
                  int32_t* g, int32_t* h, int32_t* i, int32_t* j) {
    *a = 1;
    *b = *c = *d = *e = *f = *g = *h = 0;
    *i = 1;
    *j = 0;
}

// A null array is skipped, so a caller can ask for some of the defaults only. The string is handed
// over as a pointer, so defaultText must stay alive until the caller has copied it.
void startvalues_(double* x, double* dp, char** sp, int32_t*) {
    if (x) x[0] = 1.0;
    if (dp) dp[0] = 0.5;
    if (sp) sp[0] = (char*)fakeHooks.defaultText;
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}
}

static void preValueUpdate(void) {
    if (initialCall && (eventState == 0 || eventState == 2)) preValues[0] = 0;
}

extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x, double*,
                          double* u, double* dp, double*, double*, double* xd, double* y, double* w,
                          double* z, double*, int32_t* simulationInfo, char**, int32_t* QiErr) {
    // Counted before the hooks act, so failed evaluations count too.
    fakeHooks.evaluations++;
    // Only a flag is set: the levels still run, and the failure reaches QiErr at the end.
    if (*request == fakeHooks.failRequest) errorStatus = 1;
    if (*request == fakeHooks.terminateRequest) terminateOperator("fake model done");
    sectionActive = 1;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    preValueUpdate();
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        // The line starts with x[0] as its value at the current time. Its number must be stored
        // before level 1 hands it to delayUpdate.
        if (eventState == 2) delayNumbers[0] = delayCreate(0.25, 2000, *time, x[0]);
    }
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        // With initialCall cleared, preValueUpdate leaves preValues alone on this pass; the flag
        // is then set again.
        initialCall = 0;
        preValueUpdate();
        initialCall = 1;
        // A start with a nonzero eventState ends here with levelDone 0, so outputs and derivatives
        // are left to a later call.
        if (eventState != 0) {
            if (eventState == 4) eventState = 0;
            *QiErr = errorStatus;
            goto closing;
        }
    }
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        y[0] = x[0] + u[0];
        w[0] = delayUpdate(delayNumbers[0], 0.25, *time, x[0]);
        // The two entries have opposite signs: x = 0.25 gives -0.25 and 0.25, and both are zero at
        // x = 0.5.
        z[0] = x[0] - 0.5;
        z[1] = 0.5 - x[0];
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
        xd[0] = -dp[0] * x[0];
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) *levelDone = 3;
closing:
    sectionActive = 1;
    preValueUpdate();
    resetTemporaries();
    // The return value is 0 even after a failure, so QiErr is the one place a caller learns of it.
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}
