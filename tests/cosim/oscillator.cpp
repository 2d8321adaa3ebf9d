// Test model in the shape of generated code: an undamped oscillator
//   x0' = x1,  x1' = -x0 + F * forcing + u0
// with one relation (x0 > level), a time event at tEvent that switches the
// forcing on, a switchable step-event request, a terminate() at the n-th
// crossing, a model error or a terminate() in continuous evaluations after
// a given time, and a time event that stays due at the current time.
#include <math.h>

#include "dsmodel.h"
#include "onerelationmodel.h"
#include "oscillator.h"

// The template argument sizes Model for the five discrete variables that discreteVariable numbers
// 0 to 4. The equations reach their previous values, the relation state and the model data through
// Model's static members.
typedef OneRelationModel<oscillatorDiscretes> Model;

extern "C" {

const char modelGUID[] = "{4f0c2a61-9b7e-4d35-a1c8-3e5d7b9f0a12}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

ModelData* modelData_(void) { return &Model::data; }

// In the order of ModelDimensions: states ... relations, then when states ... store.
static const ModelDimensions oscillatorDimensions = {2,
                                                     0,
                                                     1,
                                                     3,
                                                     oscillatorAuxiliaries,
                                                     oscillatorParameters,
                                                     0,
                                                     1,
                                                     0,
                                                     {0, 0, 0},
                                                     0,
                                                     0,
                                                     0,
                                                     oscillatorDiscretes,
                                                     0};
MODEL_DIMENSIONS(oscillatorDimensions)

void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr) {
    (void)sp;
    (void)QiErr;
    // Either array may be null and is then skipped, so a caller can ask for the states or the
    // parameters alone.
    if (x) {
        x[0] = 1.0;
        x[1] = 0.0;
    }
    if (dp) {
        dp[pLevel] = 0.5;
        // The event time lies between communication points for a step such as 0.1 (2.35 / 0.1 =
        // 23.5), so the event then falls inside a step.
        dp[pEventTime] = 2.35;
        dp[pForce] = 0.5;
        dp[pStepEventInterval] = 0.0;
        dp[pTerminateAtCrossing] = 0.0;
        // The three times of 1e100 lie beyond any usual simulation span, which keeps these faults
        // switched off until a test lowers them.
        dp[pErrorTime] = 1e100;
        dp[pTerminateTime] = 1e100;
        dp[pRepeatedEventTime] = 1e100;
    }
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

}  // extern "C"

// Discrete variables in fixed order.
static double* discreteVariable(int32_t k, double* y, double* w) {
    // The case numbers are also the indexes into Model::arrays.preValues: equations_ reads slot 1
    // as the previous forcing, 2 as the crossing count, 3 as the step event count and 4 as the
    // next step event. Changing the order here means changing those reads too. Any k above 3 lands
    // on wNextStepEvent.
    switch (k) {
        case 0: return &y[yAbove];
        case 1: return &y[yForcing];
        case 2: return &w[wCrossings];
        case 3: return &w[wStepEvents];
        default: return &w[wNextStepEvent];
    }
}

static void preValueUpdate(double* time, double* x, double* reserved5, double* u, double* dp,
                           double* reserved8, double* reserved9, double* xd, double* y, double* w,
                           double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
                           int32_t sectionCode, int32_t initial, int32_t event,
                           int32_t inlineStep) {
    (void)time, (void)x, (void)reserved5, (void)u, (void)dp, (void)reserved8, (void)reserved9;
    (void)xd, (void)z, (void)timeEvents, (void)sp, (void)sectionCode, (void)inlineStep;
    // Continuous evaluations return here, so the previous values stay as the last initial or event
    // call left them.
    if (!(initial || event)) return;
    for (int32_t k = 0; k < oscillatorDiscretes; ++k) {
        double value = *discreteVariable(k, y, w);
        updatePreValue(&Model::arrays.preValues[k], value, simulationInfo, initial,
                       "oscillator.discrete");
    }
}

extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                          double* reserved5, double* u, double* dp, double* reserved8,
                          double* reserved9, double* xd, double* y, double* w, double* z,
                          double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    sectionActive = 1;
    sectionActive = parametersChanged;
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    preValueUpdate(PRE_VALUE_ARGUMENTS(0, 0));
    // Initialization section.
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        y[yAbove] = x[0] - dp[pLevel] > 0 ? 1.0 : 0.0;
        Model::arrays.relationState[1] = (int32_t)y[yAbove];
        w[wCrossings] = 0;
        // The -1 in wLastCrossing and wEventFired stands until a crossing or the time event writes
        // a real time.
        w[wLastCrossing] = -1;
        w[wEventFired] = -1;
        w[wStepEvents] = 0;
        w[wNextStepEvent] = *time + dp[pStepEventInterval];
    }
    int32_t inlineStep = inlineStepFlag(simulationInfo, *request);
    // Initialization tail.
    if (initializationTailOpens(levelDone)) {
        preValueUpdate(PRE_VALUE_ARGUMENTS(2, inlineStep));
        if (initializationTailEnds(QiErr)) return 0;
    }
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        // Relation x0 > level and its crossing pair.
        double crossing = x[0] - dp[pLevel];
        // Both entries of the pair get the same value, and they are refreshed in continuous
        // evaluations as well, so that a sign change can be found between events. The output
        // yAbove changes just in initial and event calls.
        z[0] = crossing;
        z[1] = crossing;
        Model::arrays.relationEvaluated[1] = 1;
        if (initialCall) {
            y[yAbove] = crossing > 0 ? 1.0 : 0.0;
        } else if (eventActive) {
            y[yAbove] = crossing > 0 ? 1.0 : 0.0;
            // The comparison and the count both start from previous values, so evaluating the same
            // event again gives the same result. With a previous count of 2, each pass yields 3
            // rather than 3, 4, 5.
            if (y[yAbove] != Model::arrays.preValues[0]) {
                w[wCrossings] = Model::arrays.preValues[2] + 1;
                w[wLastCrossing] = currentTime;
            } else {
                w[wCrossings] = Model::arrays.preValues[2];
            }
            // The test is for equality, so a limit of 3 acts while the count is exactly 3. A limit
            // of 0 switches it off.
            if (dp[pTerminateAtCrossing] > 0 && w[wCrossings] == dp[pTerminateAtCrossing])
                terminateOperator("oscillator: crossing limit reached");
        }
        Model::arrays.relationState[1] = (int32_t)y[yAbove];
        // Time event switching the forcing on.
        if (initialCall || eventActive) {
            double tEvent = dp[pEventTime];
            // The small margin, relative to the time scale, counts an event reached within
            // rounding as passed; otherwise it would be registered again for practically the same
            // time. At time 0 the default 2.35 is still ahead, so it is registered and the forcing
            // stays 0.
            if (tEvent - 4e-14 * (fabs(currentTime) + timeEvents[tevTimeScale]) > currentTime) {
                registerTimeEvent(tEvent);
                y[yForcing] = 0;
            } else {
                y[yForcing] = 1;
                // The previous forcing must be 0, so later events leave the recorded time alone.
                if (!initialCall && Model::arrays.preValues[1] == 0) w[wEventFired] = currentTime;
            }
        }
        // A faulty model: its time event never passes.
        if (eventActive && !initialCall && currentTime >= dp[pRepeatedEventTime])
            registerTimeEvent(currentTime);
        // Step events every interval, when switched on.
        if (eventActive && !initialCall && dp[pStepEventInterval] > 0 &&
            currentTime >= Model::arrays.preValues[4]) {
            // The next due time counts from the present event and not from the last due time: with
            // an interval of 0.5, an event at 1.03 gives 1.53, not 1.5.
            w[wStepEvents] = Model::arrays.preValues[3] + 1;
            w[wNextStepEvent] = currentTime + dp[pStepEventInterval];
        }
        y[yPosition] = x[0];
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
        // Both checks use the time of the evaluation itself, so a trial point of the solver beyond
        // the limit is enough to trigger them.
        if (*time > dp[pErrorTime]) modelError("oscillator: model error requested");
        if (*time > dp[pTerminateTime]) terminateOperator("oscillator: terminate requested");
        // Just continuous evaluations write the request flag; an event call leaves it as it was.
        if (!eventActive && dp[pStepEventInterval] > 0)
            simulationInfo[simStepEvent] = *time >= w[wNextStepEvent] ? 1 : 0;
        xd[0] = x[1];
        // This needs the forcing from level 1. With the start values and u0 = 0 the result is -1
        // while the forcing is off and -1 + 0.5 * 1 = -0.5 once it is on.
        xd[1] = -x[0] + dp[pForce] * y[yForcing] + u[0];
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) {
        *levelDone = 3;
    }
    // Closing tail.
    sectionActive = 1;
    // The previous values are taken over after the levels, because level 1 still compares against
    // the old ones.
    preValueUpdate(PRE_VALUE_ARGUMENTS(1, inlineStep));
    return closingTailEnds(QiErr);
}
