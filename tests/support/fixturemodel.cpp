// Fixture model in the shape of generated code, built with both FMI
// interfaces:
//   x0' = x1
//   x1' = -x0 - d x1 + gain u0 + (x0 > 0 ? -0.5 : 0.5)
// with the relation x0 > 0 (a state event), gain 1 before and 2 from a
// time event at gainTime, output y0 = x0, and a terminate() or a model
// error from a given time.
#include <math.h>

#include "dsmodel.h"
#include "onerelationmodel.h"
#include "fixturemodel.h"

typedef OneRelationModel<fixtureDiscretes> Model;

extern "C" {

int32_t fixtureStartValuesError = 0;

const char modelGUID[] = "{6b1d2e94-3c57-4a08-b2f1-9e4c7a05d318}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};
// Read by the FMI 1.0 interface.
extern const uint32_t stateValueReferences[2];
const uint32_t stateValueReferences[2] = {vrPosition, vrVelocity};

ModelData* modelData_(void) { return &Model::data; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions fixtureDimensions = {2,
                                                  0,
                                                  1,
                                                  1,
                                                  fixtureAuxiliaries,
                                                  fixtureParameters,
                                                  0,
                                                  1,
                                                  0,
                                                  {0, 0, 0},
                                                  0,
                                                  0,
                                                  0,
                                                  fixtureDiscretes,
                                                  0};
MODEL_DIMENSIONS(fixtureDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)sp;
    if (x) {
        x[0] = 1.0;
        x[1] = 0.0;
    }
    if (dp) {
        dp[pDamping] = 0.3;
        dp[pGainTime] = 0.5;
        dp[pTerminateTime] = 1e100;
        dp[pErrorTime] = 1e100;
    }
    if (QiErr) *QiErr = fixtureStartValuesError;
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"

static double* discreteVariable(int32_t k, double* w) {
    switch (k) {
        case 0: return &w[wGain];
        case 1: return &w[wAbove];
        default: return &w[wCrossings];
    }
}

static void preValueUpdate(double* w, const int32_t* simulationInfo, int32_t initial,
                           int32_t event) {
    if (!(initial || event)) return;
    for (int32_t k = 0; k < fixtureDiscretes; ++k) {
        double value = *discreteVariable(k, w);
        updatePreValue(&Model::arrays.preValues[k], value, simulationInfo, initial,
                       "fixture.discrete");
    }
}

// Offset of the event indicator from the relation's switching point.
static const double crossingEpsilon = 1e-10;

// A time that is still ahead of the current time by more than the
// runtime's event tolerance.
static int32_t stillAhead(double t, const double* timeEvents) {
    return t - 4e-14 * (fabs(currentTime) + timeEvents[tevTimeScale]) > currentTime;
}

extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    (void)reserved5, (void)reserved8, (void)reserved9, (void)sp;
    sectionActive = parametersChanged;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    preValueUpdate(w, simulationInfo, initialCall, eventActive);
    // Initialization section.
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        w[wAbove] = x[0] > 0 ? 1.0 : 0.0;
        Model::arrays.relationState[1] = (int32_t)w[wAbove];
        w[wCrossings] = 0;
        w[wLastCrossing] = -1;
        w[wGainSwitch] = -1;
    }
    // Initialization tail.
    if (initializationTailOpens(levelDone)) {
        preValueUpdate(w, simulationInfo, initialCall, eventActive);
        if (initializationTailEnds(QiErr)) return 0;
    }
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        double crossing = x[0];
        Model::arrays.relationEvaluated[1] = 1;
        if (initialCall) {
            w[wAbove] = crossing > 0 ? 1.0 : 0.0;
        } else if (eventActive) {
            w[wAbove] = crossing > 0 ? 1.0 : 0.0;
            if (w[wAbove] != Model::arrays.preValues[1]) {
                w[wCrossings] = Model::arrays.preValues[2] + 1;
                w[wLastCrossing] = currentTime;
            } else {
                w[wCrossings] = Model::arrays.preValues[2];
            }
        }
        Model::arrays.relationState[1] = (int32_t)w[wAbove];
        // The indicator crosses just past the relation's switching point, as
        // in generated models: at a root that lands exactly on x0 = 0 the
        // relation has switched, so the restart does not begin on a zero
        // indicator that the integrator then never reports again.
        z[0] = crossing - (w[wAbove] != 0 ? -crossingEpsilon : crossingEpsilon);
        z[1] = z[0];
        if (initialCall || eventActive) {
            if (stillAhead(dp[pGainTime], timeEvents)) {
                registerTimeEvent(dp[pGainTime]);
                w[wGain] = 1;
            } else {
                if (!initialCall && Model::arrays.preValues[0] == 1) w[wGainSwitch] = currentTime;
                w[wGain] = 2;
            }
            if (dp[pTerminateTime] < 1e30) {
                if (stillAhead(dp[pTerminateTime], timeEvents))
                    registerTimeEvent(dp[pTerminateTime]);
                else if (!initialCall)
                    terminateOperator("fixture: terminate requested");
            }
        }
        y[0] = x[0];
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
        if (*time > dp[pErrorTime]) modelError("fixture: model error requested");
        double push = w[wAbove] != 0 ? -0.5 : 0.5;
        xd[0] = x[1];
        xd[1] = -x[0] - dp[pDamping] * x[1] + w[wGain] * u[0] + push;
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) {
        *levelDone = 3;
    }
    // Closing tail.
    sectionActive = 1;
    preValueUpdate(w, simulationInfo, initialCall, eventActive);
    return closingTailEnds(QiErr);
}
