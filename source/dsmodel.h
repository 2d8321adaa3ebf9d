// Helpers for generated model code: the section guards and the tails that
// every generated equations_ uses (the shape the driver relies on).
#ifndef DSMODEL_H
#define DSMODEL_H

#include "dsblock5.h"
#include "matrixop.h"
#include "messages.h"

// G0: start constants and the initialization tail.
static inline int32_t guardStart(void) {
    if (initialCall == 1) discreteChanged = 1;
    return initialCall == 1 &&
           (eventState < eventStateIterating || eventState == eventStatePlainEvaluation);
}

// GI: initialization section.
static inline int32_t guardInitialization(const int32_t* simulationInfo) {
    int32_t open = initialCall == 1 && simulationInfo[simSkipInitialization] == 0;
    if (open) discreteChanged = 1;
    return open;
}

// L1, L2, L3: level guards; the caller sets levelDone to the level when open.
static inline int32_t guardLevel(int32_t level, int32_t request, int32_t levelDone) {
    return (request >= level && levelDone < level) || eventActive || request == requestCrossings;
}

// Inline-step flag passed to preValueUpdate by the tails.
static inline int32_t inlineStepFlag(const int32_t* simulationInfo, int32_t request) {
    return inlineIntegration && simulationInfo[simStoreControl] != 0 && request == requestCrossings;
}

// The arguments of a model's preValueUpdate: the section's arrays, the
// section code (0 at the start, 2 in the initialization tail, 1 at the
// close) and the flags it reads.
#define PRE_VALUE_ARGUMENTS(code, inlineStep) \
    SECTION_ARRAY_ARGUMENTS, code, initialCall, eventActive, inlineStep

// The initialization tail of equations_, around the model's preValueUpdate
// (section code 2):
//     if (initializationTailOpens(levelDone)) {
//         preValueUpdate(PRE_VALUE_ARGUMENTS(2, inlineStep));
//         if (initializationTailEnds(QiErr)) return 0;
//     }
// While the start section is open, the update sees initialCall cleared;
// then an event pass still under way, or a homotopy step short of lambda
// 1, ends the call (QiErr then holds a model error or the request for the
// next homotopy step).
static inline int32_t initializationTailOpens(int32_t* levelDone) {
    if (!(sectionActive = guardStart())) return 0;
    *levelDone = 0;
    initialCall = 0;
    return 1;
}

static inline int32_t initializationTailEnds(int32_t* QiErr) {
    initialCall = 1;
    if (eventState != eventStateNone) {
        if (eventState == eventStateLeavingInitialization) eventState = eventStateNone;
        if (errorStatus != 0) *QiErr = errorStatus;
        return 1;
    }
    if (homotopyActive) {
        if (homotopyLambda < 1) {
            if (errorStatus == 0) errorStatus = qiHomotopyStep;
            *QiErr = errorStatus;
            return 1;
        }
        homotopyActive = 0;
        homotopyLambda = 1.0;
    }
    return 0;
}

// The end of the closing tail of equations_, after the model's
// preValueUpdate (section code 1, with the section open): the call's
// temporaries are released and a model error is the call's outcome.
//     sectionActive = 1;
//     preValueUpdate(PRE_VALUE_ARGUMENTS(1, inlineStep));
//     return closingTailEnds(QiErr);
static inline int closingTailEnds(int32_t* QiErr) {
    resetTemporaries();
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}

// A model's section functions hand the 17 section arguments on through a
// context pointer as this record.
struct SectionArguments {
    int32_t* request;
    int32_t* levelDone;
    double* time;
    double* x;
    double* reserved5;
    double* u;
    double* dp;
    double* reserved8;
    double* reserved9;
    double* xd;
    double* y;
    double* w;
    double* z;
    double* timeEvents;
    int32_t* simulationInfo;
    char** sp;
    int32_t* QiErr;
};

// The 17 arguments again, from a record, for calls that take them one by one.
#define SECTION_RECORD_ARGUMENTS(a)                                                       \
    (a)->request, (a)->levelDone, (a)->time, (a)->x, (a)->reserved5, (a)->u, (a)->dp,     \
        (a)->reserved8, (a)->reserved9, (a)->xd, (a)->y, (a)->w, (a)->z, (a)->timeEvents, \
        (a)->simulationInfo, (a)->sp, (a)->QiErr

// The sizes a model reports through dimensions_, dimensions2_ and
// dimensions3_, each of which gives a selection of them in its own order.
struct ModelDimensions {
    int32_t states;
    int32_t iterationVariables;  // of all nonlinear systems
    int32_t inputs;
    int32_t outputs;
    int32_t auxiliaries;
    int32_t parameters;
    int32_t stringParameters;
    int32_t relations;
    int32_t whenStates;      // time-triggered conditions
    int32_t modelCounts[3];  // outputs 3 to 5 of dimensions3_, which nothing reads
    int32_t temps;
    int32_t remembered;  // remembered Real values beyond 10,000
    int32_t systems;     // generated nonlinear systems
    int32_t preValues;
    int32_t store;  // size of the value store
};

// The outputs of dimensions_, dimensions2_ and dimensions3_ from one record.
void reportDimensions(const ModelDimensions* d, int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny,
                      int32_t* nw, int32_t* np, int32_t* nrel, int32_t* zero1, int32_t* zero2);
void reportDimensions2(const ModelDimensions* d, int32_t* nx, int32_t* nnl, int32_t* nu,
                       int32_t* ny, int32_t* nw, int32_t* np, int32_t* nsp, int32_t* nrel,
                       int32_t* nrel2, int32_t* zero1, int32_t* zero2);
void reportDimensions3(const ModelDimensions* d, int32_t* nrel, int32_t* nwhen, int32_t* c3,
                       int32_t* c4, int32_t* c5, int32_t* ntemp, int32_t* nremember,
                       int32_t* nnonlinear, int32_t* npre, int32_t* nstore);

// What homotopystore_ does with the iteration variables at the given slots
// of w: restores them from the save area after the driver has reduced a
// homotopy step, else saves them there.
void storeHomotopySlots(double* w, const int32_t* slots, double* saveArea, int32_t count);

// Defines the model's dimensions_, dimensions2_ and dimensions3_ from its
// ModelDimensions record.
#define MODEL_DIMENSIONS(dimensions)                                                               \
    void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw,             \
                     int32_t* np, int32_t* nrel, int32_t* zero1, int32_t* zero2) {                 \
        reportDimensions(&(dimensions), nx, nnl, nu, ny, nw, np, nrel, zero1, zero2);              \
    }                                                                                              \
    void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw,            \
                      int32_t* np, int32_t* nsp, int32_t* nrel, int32_t* nrel2, int32_t* zero1,    \
                      int32_t* zero2) {                                                            \
        reportDimensions2(&(dimensions), nx, nnl, nu, ny, nw, np, nsp, nrel, nrel2, zero1, zero2); \
    }                                                                                              \
    void dimensions3_(int32_t* nrel, int32_t* nwhen, int32_t* c3, int32_t* c4, int32_t* c5,        \
                      int32_t* ntemp, int32_t* nremember, int32_t* nnonlinear, int32_t* npre,      \
                      int32_t* nstore) {                                                           \
        reportDimensions3(&(dimensions), nrel, nwhen, c3, c4, c5, ntemp, nremember, nnonlinear,    \
                          npre, nstore);                                                           \
    }

#endif
