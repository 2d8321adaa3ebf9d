// Generated model of the Brelmoor wall element: one conductance between two
// boundary temperatures. No states, relations or algebraic systems.
#include "dsmodel.h"

extern "C" {

const char modelGUID[] = "{c922011c-cc1b-4328-b319-d7432d2a0c37}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

static int32_t relationStateArray[1];
static int32_t relationEvaluatedArray[1];
static double previousCrossingsArray[1];
static double crossingHistoryArray[1];
static double rememberedValuesArray[10000];

static const ModelArrayEntry modelArrays[] = {
    {rememberedValuesArray, sizeof rememberedValuesArray},
    {crossingHistoryArray, sizeof crossingHistoryArray},
    {previousCrossingsArray, sizeof previousCrossingsArray},
    {relationEvaluatedArray, sizeof relationEvaluatedArray},
    {relationStateArray, sizeof relationStateArray},
};

static ModelData brelmoorData = {
    0, relationStateArray, relationEvaluatedArray, previousCrossingsArray, crossingHistoryArray,
    0, NULL, NULL,
    0, NULL, NULL,
    0, NULL, NULL, NULL, NULL,
    modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};

ModelData* modelData_(void) { return &brelmoorData; }

void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                 int32_t* nrel, int32_t* zero1, int32_t* zero2) {
    *nx = 0;
    *nnl = 0;
    *nu = 2;
    *ny = 2;
    *nw = 3;
    *np = 1;
    *nrel = 0;
    *zero1 = 0;
    *zero2 = 0;
}

void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                  int32_t* nsp, int32_t* nrel, int32_t* nrel2, int32_t* zero1, int32_t* zero2) {
    *nx = 0;
    *nnl = 0;
    *nu = 2;
    *ny = 2;
    *nw = 3;
    *np = 1;
    *nsp = 0;
    *nrel = 0;
    *nrel2 = 0;
    *zero1 = 0;
    *zero2 = 0;
}

void dimensions3_(int32_t* nrel, int32_t* nwhen, int32_t* c3, int32_t* c4, int32_t* c5,
                  int32_t* ntemp, int32_t* nremember, int32_t* nnonlinear, int32_t* npre,
                  int32_t* nstore) {
    *nrel = *nwhen = *c3 = *c4 = *c5 = *ntemp = *nremember = *nnonlinear = *npre = *nstore = 0;
}

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)x;
    (void)sp;
    (void)QiErr;
    if (dp) dp[0] = 1.0;
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"

// No discrete variables and no stored values.
static void preValueUpdate(double*, double*, double*, double*, double*, double*, double*,
                           double*, double*, double*, double*, double*, int32_t*, char**,
                           int32_t, int32_t, int32_t, int32_t) {}

#define PRE_ARGUMENTS(code, inlineStep)                                                         \
    time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z, timeEvents, simulationInfo, \
        sp, code, initialCall, eventActive, inlineStep

extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp,
                          int32_t* QiErr) {
    sectionActive = 1;
    // Parameter section.
    sectionActive = parametersChanged;
    if (sectionActive) {
        w[2] = 0.3 * dp[0];
    }
    // Start-constant sections (empty).
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    if ((sectionActive = guardStart() && (homotopyActive == 0 || homotopyLambda <= 0)))
        *levelDone = 0;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    preValueUpdate(PRE_ARGUMENTS(0, 0));
    if ((sectionActive = guardStart())) *levelDone = 0;
    // Initialization section.
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        w[2] = 0.3 * dp[0];
        w[0] = u[1] - u[0];
        y[0] = w[2] * w[0];
        y[1] = -y[0];
    }
    int32_t inlineStep = inlineStepFlag(simulationInfo, *request);
    // Initialization tail.
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        initialCall = 0;
        preValueUpdate(PRE_ARGUMENTS(2, inlineStep));
        initialCall = 1;
        if (eventState != 0) {
            if (eventState == 4) eventState = 0;
            if (errorStatus != 0) *QiErr = errorStatus;
            return 0;
        }
        if (homotopyActive) {
            if (homotopyLambda < 1) {
                if (errorStatus == 0) errorStatus = qiHomotopyStep;
                *QiErr = errorStatus;
                return 0;
            }
            homotopyActive = 0;
            homotopyLambda = 1.0;
        }
    }
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        w[0] = u[1] - u[0];
        y[0] = w[2] * w[0];
        y[1] = -y[0];
        w[1] = -y[0];
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) {
        *levelDone = 3;
    }
    // Closing tail.
    sectionActive = 1;
    preValueUpdate(PRE_ARGUMENTS(1, inlineStep));
    resetTemporaries();
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}
