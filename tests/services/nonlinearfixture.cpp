// A small model in the shape of generated code with one nonlinear system,
// for runs through the FMI 2.0 interface:
//   x' = -z   with   z^3 + z - x = 0,   y = z,   x(0) = 2.
#include <math.h>

#include "dsmodel.h"
#include "nonlinear.h"
#include "nonlinearfixture.h"

extern "C" {

// Supplies a complete small model: its data record, sizes, start values and equations. An
// evaluation passes through equations_, where level 1 solves the cubic for z and stores it in w
// and y, and level 2 derives the state derivative from the stored value. solveCubic hands the
// system to nonlinearSystemLoop, which calls evaluateCubic for residuals and derivative. The
// record, the work arrays and the last solution are static, so instances in one process share
// them.
const char modelGUID[] = "{3e5b7c10-9a42-4d6e-b8f1-2c7d9e0a4b63}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

// The model reports no relations, but an array needs at least one element, so the relation arrays
// have length one.
static int32_t relationStateArray[1];
static int32_t relationEvaluatedArray[1];
static double previousCrossingsArray[1];
static double crossingHistoryArray[1];
static double rememberedValuesArray[100];

static const ModelArrayEntry modelArrays[] = {
    {rememberedValuesArray, sizeof rememberedValuesArray},
    {crossingHistoryArray, sizeof crossingHistoryArray},
    {previousCrossingsArray, sizeof previousCrossingsArray},
    {relationEvaluatedArray, sizeof relationEvaluatedArray},
    {relationStateArray, sizeof relationStateArray},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData fixtureData = {
    0, relationStateArray, relationEvaluatedArray, previousCrossingsArray,
    crossingHistoryArray, 0, NULL, NULL, 0, NULL, NULL, 0, NULL, NULL, NULL,
    NULL, modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};
// clang-format on

int32_t nonlinearFixtureSolves = 0;

ModelData* modelData_(void) { return &fixtureData; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions fixtureDimensions = {1, 0,         0, 1, 1, 0, 0, 0,
                                                  0, {0, 0, 0}, 0, 0, 1, 0, 0};
MODEL_DIMENSIONS(fixtureDimensions)

void startvalues_(double* x, double*, char**, int32_t* QiErr) {
    // At x = 2 the cubic is solved by z = 1, since 1 + 1 - 2 = 0. That is also the initial lastZ,
    // so the first solve starts at its solution.
    if (x) x[0] = 2.0;
    if (QiErr) *QiErr = 0;
}

// The model has no homotopy values to keep, so the body is empty.
void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"

namespace {

// Carries the current state through the solver's untyped context pointer to evaluateCubic.
struct CubicSystem {
    double x;
};

int32_t evaluateCubic(void* context, const double* z, double* f, double* fjac, int32_t jacobian) {
    const CubicSystem* s = (const CubicSystem*)context;
    f[0] = z[0] * z[0] * z[0] + z[0] - s->x;
    // The derivative is at least 1 for every real z, so the system has one real root and no
    // singular point. It is written only on request.
    if (jacobian) fjac[0] = 3.0 * z[0] * z[0] + 1.0;
    return 0;
}

const char* const cubicNames[1] = {"fixture.z"};

// z from the last solve: the start value of the next one.
double lastZ = 1.0;

double solveCubic(double x, int32_t flags, int32_t* QiErr) {
    static double z[1], f[1], fjac[1];
    // nonlinearWorkLength(1) and nonlinearIntegerWorkLength(1).
    static double work[28];
    static int32_t iwork[21];
    static int32_t evalCounts[1], jacobianCounts[1];
    const double nominals[1] = {1.0};
    int32_t status = nlStartWithJacobian;
    int32_t info = nlInProgress;
    // Starting from the previous solution keeps the iteration short, as x changes little between
    // neighbouring evaluations.
    z[0] = lastZ;
    NonlinearSystemCall call = {&status,
                                1,
                                1,
                                z,
                                f,
                                fjac,
                                nonlinearTolerance,
                                1e-12,
                                &info,
                                work,
                                (int32_t)(sizeof work / sizeof work[0]),
                                iwork,
                                flags,
                                0,
                                1,
                                currentTime,
                                evalCounts,
                                jacobianCounts,
                                1,
                                cubicNames,
                                nominals,
                                QiErr};
    // Lives on the stack for the duration of the loop call below.
    CubicSystem system = {x};
    nonlinearSystemLoop(&call, evaluateCubic, &system);
    ++nonlinearFixtureSolves;
    lastZ = z[0];
    return z[0];
}

}  // namespace

extern "C" int equations_(int32_t* request, int32_t* levelDone, double*, double* x, double*,
                          double*, double*, double*, double*, double* xd, double* y, double* w,
                          double*, double*, int32_t* simulationInfo, char**, int32_t* QiErr) {
    // The assignment inside the condition is intended: sectionActive holds the guard's answer
    // while the section runs.
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        w[0] = solveCubic(x[0], simulationInfo[simFlagWord], QiErr);
        y[0] = w[0];
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
        // Uses the z that level 1 left in w, so a request for the derivatives alone needs no
        // second solve.
        xd[0] = -w[0];
    }
    // A skipped section leaves 0 behind, so the flag is set again after the last section.
    sectionActive = 1;
    resetTemporaries();
    // Copied only when set, so that an error the solver has already written to QiErr is not
    // overwritten by zero.
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}
