// The interface's view for the co-simulation core, and every call into it.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cosim.h"
#include "cosimroots.h"
#include "cosimstepbody.h"
#include "dsblock5.h"
#include "fmi2CallRules.h"
#include "fmi2Cosim.h"
#include "fmi2ModelCall.h"
#include "fmi2ResultWriter.h"
#include "fmiCheckedResults.h"

static int32_t viewCallDsblock(void* instance, int32_t request, const char* name,
                               int32_t* converged) {
    return modelCall((FmuInstance*)instance, request, name, converged);
}

static int viewEventUpdate(void* instance, int32_t* terminated) {
    return instanceEventUpdate((FmuInstance*)instance, terminated);
}

static int viewErrorState(void* instance) { return enterErrorState((FmuInstance*)instance); }

// The integrator's own queries go straight to the model while they need
// none of the query's checks or messages: the count is right, the state
// allows the query and logging is off. The answers are the query's.
// Inline: the integrator's every root-function call passes here.
static inline __attribute__((always_inline)) int directQuery(FmuInstance* instance,
                                                             const char* name, double* values,
                                                             size_t n, const double* source,
                                                             int32_t minimumLevel,
                                                             int32_t request) {
    if (instance->levelDone < minimumLevel) {
        int32_t QiErr = evaluateModel(instance, request, NULL);
        if (QiErr != 0) {
            instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
            return QiErr == 1 ? fmiDiscard : enterErrorState(instance);
        }
    }
    if (n > 0) memcpy(values, source, n * sizeof(double));
    return fmiOK;
}

static int directQueryAllowed(const FmuInstance* instance, size_t n, size_t count) {
    return n == count && !messageShown(instance, fmiOK) &&
           instance->instanceState != stateInstantiated &&
           instance->instanceState != stateInitializationMode;
}

static inline __attribute__((always_inline)) int derivatives(FmuInstance* fmu, double* values,
                                                             size_t n) {
    if (directQueryAllowed(fmu, n, fmu->nx))
        return directQuery(fmu, "fmiGetDerivatives", values, n, fmu->xd, 2, requestDerivatives);
    return instanceGetDerivatives(fmu, values, n);
}

static int viewGetDerivatives(void* instance, double* values, size_t n) {
    return derivatives((FmuInstance*)instance, values, n);
}

static inline __attribute__((always_inline)) int eventIndicators(FmuInstance* fmu, double* values,
                                                                 size_t n) {
    if (directQueryAllowed(fmu, n, fmu->ni))
        return directQuery(fmu, "fmiGetEventIndicators", values, n, fmu->z, 4, requestCrossings);
    return instanceGetEventIndicators(fmu, values, n);
}

static int viewGetEventIndicators(void* instance, double* values, size_t n) {
    return eventIndicators((FmuInstance*)instance, values, n);
}

static int viewSetTime(void* instance, double t) {
    FmuInstance* fmu = (FmuInstance*)instance;
    // The step's own case inline (the step sets the time at every
    // communication point): what fmiSetTime does there.
    if (fmu->instanceState == stateContinuousTime && !messageShown(fmu, fmiOK)) {
        fmu->time = t;
        fmu->levelDone = 0;
        return fmiOK;
    }
    return instanceSetTime(fmu, t);
}

// The step's calls of the model and of the time, straight to the bodies the
// view names, and its fields on the record itself (fmiDoStep compiles the
// step with them): what the view's pointers reach, read where they point.
struct Fmi2StepCalls {
    FmuInstance* fmu;
    int32_t callDsblock(CosimModel*, int32_t request, const char* name) const {
        return modelCall(fmu, request, name, NULL);
    }
    int setTime(CosimModel*, double t) const { return viewSetTime(fmu, t); }
    double& time(CosimModel*) const { return fmu->time; }
    int32_t& levelDone(CosimModel*) const { return fmu->levelDone; }
    int32_t instanceState(CosimModel*) const { return fmu->instanceState; }
    int32_t& terminatedByModel(CosimModel*) const { return fmu->terminatedByModel; }
    int32_t* eventUpdatePending(CosimModel*) const { return &fmu->eventUpdatePending; }
    int32_t stopTimeDefined(CosimModel*) const { return fmu->stopTimeDefined; }
    double stopTime(CosimModel*) const { return fmu->stopTime; }
    IntegratorData* integrator(CosimModel*) const { return fmu->integratorData; }
    const double* timeEvents(CosimModel*) const { return fmu->timeEvents; }
    const int32_t* simulationInfo(CosimModel*) const { return fmu->simulationInfo; }
#ifdef SIM_FMI2_RC1
    int32_t firstReleaseCandidate(CosimModel*) const { return 1; }
#else
    int32_t firstReleaseCandidate(CosimModel*) const { return 0; }
#endif
    int inlineIntegrationOn(CosimModel*) const {
        return fmu->simulationInfo[simInlineIntegration] != 0;
    }
    int resultGenerationOn(CosimModel*) const { return fmu->resultGenerationOn == 1; }
    // The view logs through viewLog, which drops status-OK messages while
    // logging is off.
    int okMessageDropped(CosimModel*) const { return fmu->loggingOn == 0; }
    void copyOutputs(CosimModel*, double* to) const {
        if (fmu->ny > 0) memcpy(to, fmu->y, fmu->ny * sizeof(double));
    }
};

static void viewStoreResultPoint(void* instance, int32_t forced) {
    storeResultPoint((FmuInstance*)instance, forced);
}

static void viewFlushResultPoints(void* instance) { flushResultPoints((FmuInstance*)instance); }

static void viewLog(void* instance, int status, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
static void viewLog(void* instance, int status, const char* format, va_list args) {
    instanceMessageV((FmuInstance*)instance, status, format, args);
}

// Messages held back during one model evaluation (the interface allows one
// instance, so one hold at a time), in order, each in one block of plain C
// memory: the library carries no C++ runtime.
struct HeldMessage {
    HeldMessage* next;
    fmiStatus status;
    char* instanceName;  // these three point into the block after the record
    char* category;
    char* text;
};
static HeldMessage* firstHeld = NULL;
static HeldMessage* lastHeld = NULL;
static fmiCallbackLogger hostLogger = NULL;

static void dropHeldMessages(void) {
    while (firstHeld != NULL) {
        HeldMessage* next = firstHeld->next;
        free(firstHeld);
        firstHeld = next;
    }
    lastHeld = NULL;
}

static void holdingLogger(fmiComponentEnvironment, fmiString instanceName, fmiStatus status,
                          fmiString category, fmiString message, ...)
    __attribute__((format(printf, 5, 6)));
static void holdingLogger(fmiComponentEnvironment environment, fmiString instanceName,
                          fmiStatus status, fmiString category, fmiString message, ...) {
    char text[4096];
    va_list args;
    va_start(args, message);
    int n = vsnprintf(text, sizeof text, message, args);
    va_end(args);
    if (n < 0) text[0] = '\0';
    if (instanceName == NULL) instanceName = "";
    if (category == NULL) category = "";
    size_t nameSize = strlen(instanceName) + 1, categorySize = strlen(category) + 1;
    size_t textSize = strlen(text) + 1;
    HeldMessage* m = (HeldMessage*)malloc(sizeof *m + nameSize + categorySize + textSize);
    if (m == NULL) {
        // No memory to hold it: passed on now rather than lost.
        hostLogger(environment, instanceName, status, category, "%s", text);
        return;
    }
    m->next = NULL;
    m->status = status;
    m->instanceName = (char*)(m + 1);
    m->category = m->instanceName + nameSize;
    m->text = m->category + categorySize;
    memcpy(m->instanceName, instanceName, nameSize);
    memcpy(m->category, category, categorySize);
    memcpy(m->text, text, textSize);
    if (lastHeld != NULL)
        lastHeld->next = m;
    else
        firstHeld = m;
    lastHeld = m;
}

static void viewHoldMessages(void* instance, int mode) {
    FmuInstance* fmu = (FmuInstance*)instance;
    if (mode == 1) {
        if (hostLogger != NULL) return;  // already holding
        hostLogger = fmu->logger;
        dropHeldMessages();
        fmu->logger = holdingLogger;
        return;
    }
    if (hostLogger == NULL) return;
    fmu->logger = hostLogger;
    hostLogger = NULL;
    if (mode == 0)
        for (const HeldMessage* m = firstHeld; m != NULL; m = m->next) {
            HostCallback callback;
            fmu->logger(fmu->componentEnvironment, m->instanceName, m->status, m->category, "%s",
                        m->text);
        }
    dropHeldMessages();
}

static void fillView(FmuInstance* instance, CosimModel* view) {
    memset(view, 0, sizeof *view);
    view->instance = instance;
    view->time = &instance->time;
    view->levelDone = &instance->levelDone;
    view->instanceState = &instance->instanceState;
    view->terminatedByModel = &instance->terminatedByModel;
    view->eventUpdatePending = &instance->eventUpdatePending;
    view->stopTimeDefined = &instance->stopTimeDefined;
    view->stopTime = &instance->stopTime;
    view->resultGenerationOn = &instance->resultGenerationOn;
    view->loggingOn = &instance->loggingOn;
    view->nx = &instance->nx;
    view->x = &instance->x;
    view->nominals = instance->nominals;
    view->nu = instance->nu;
    view->u = instance->u;
    view->ny = instance->ny;
    view->y = instance->y;
    view->ni = instance->ni;
    view->timeEvents = instance->timeEvents;
    view->simulationInfo = instance->simulationInfo;
    view->integrator = &instance->integratorData;
    view->columnGroupTable = columnGroupTable;
    view->columnGroupRows = columnGroupRows;
#ifdef SIM_FMI2_RC1
    view->firstReleaseCandidate = 1;
#endif
    view->callDsblock = viewCallDsblock;
    view->eventUpdate = viewEventUpdate;
    view->enterErrorState = viewErrorState;
    view->getDerivatives = viewGetDerivatives;
    view->getEventIndicators = viewGetEventIndicators;
    // The integrator's root function in one frame (it runs at every step).
    view->rootFunction = rootsInOneFrame<swappedRootQuery<FmuInstance, eventIndicators>>;
    // And its right-hand side, which every internal step calls several times.
    view->rhsFunction = rhsInOneFrame<swappedDerivativeQuery<FmuInstance, derivatives>>;
    view->setTime = viewSetTime;
    view->log = viewLog;
    view->allocateMemory = instance->allocateMemory;
    view->freeMemory = instance->freeMemory;
    view->holdMessages = viewHoldMessages;
    view->storeResultPoint = viewStoreResultPoint;
    view->flushResultPoints = viewFlushResultPoints;
}

int cosimSetUp(FmuInstance* instance, double relativeTolerance) {
    CosimModel view;
    fillView(instance, &view);
    return setUpIntegrator(&view, relativeTolerance);
}

void cosimStatistics(FmuInstance* instance) {
    if (instance->integratorData == NULL) return;
    CosimModel view;
    fillView(instance, &view);
    integratorStatistics(&view);
}

// fmiDoStep runs at every communication point: its view is built once for
// the instance it serves. What fillView copies by value (the arrays, their
// counts and the memory functions) is set at instantiation and kept until
// the instance is freed, and freeing forgets the view (a later instance may
// come back at the same address with other arrays); everything else in it
// follows from the instance's address or is the library's own.
// (Not yet built: no instance, which fmiDoStep never passes.)
static CosimModel stepView;

// Apart: inlined, its constants would be made at every step.
static __attribute__((noinline)) void buildStepView(FmuInstance* instance) {
    fillView(instance, &stepView);
}

static inline CosimModel* doStepView(FmuInstance* instance) {
    if (stepView.instance != instance) buildStepView(instance);
    return &stepView;
}

static void forgetStepView(FmuInstance* instance) {
    if (stepView.instance == instance) stepView.instance = NULL;
}

void cosimReleaseIntegrator(FmuInstance* instance) {
    forgetStepView(instance);
    if (instance->integratorData == NULL) return;
    CosimModel view;
    fillView(instance, &view);
    freeIntegratorData(&view);
}

int cosimRestore(FmuInstance* instance) {
    CosimModel view;
    fillView(instance, &view);
    return restoreIntegrator(&view, instance->tolerance);
}

void cosimRecordInputChange(FmuInstance* instance, size_t index) {
    if (instance->integratorData == NULL) return;
    CosimModel view;
    fillView(instance, &view);
    recordInputChange(&view, index);
}

int cosimStoreInputDerivatives(FmuInstance* instance, const size_t* inputs,
                               const double* derivatives, size_t n) {
    if (instance->integratorData == NULL) return 1;
    CosimModel view;
    fillView(instance, &view);
    return storeInputDerivatives(&view, inputs, derivatives, n);
}

int cosimPreviousOutputs(FmuInstance* instance, const double** outputs, double* time) {
    IntegratorData* data = instance->integratorData;
    if (data == NULL || data->previousOutputs == NULL) return 1;
    *outputs = data->previousOutputs;
    *time = data->previousOutputsTime;
    return 0;
}

static inline __attribute__((always_inline)) fmiStatus doStep(
    FmuInstance* instance, fmiReal currentCommunicationPoint, fmiReal communicationStepSize,
    fmiBoolean noSetFMUStatePriorToCurrentPoint) {
    CosimModel* view = doStepView(instance);
    fmiStatus status =
        (fmiStatus)cosimStepBody(Fmi2StepCalls{instance}, view, currentCommunicationPoint,
                                 communicationStepSize, noSetFMUStatePriorToCurrentPoint);
    if (__builtin_expect(instance->nonFiniteSet != 0, 0)) return checkedDoStep(instance, status);
    return status;
}

fmiStatus fmiDoStep(fmiComponent c, fmiReal currentCommunicationPoint,
                    fmiReal communicationStepSize, fmiBoolean noSetFMUStatePriorToCurrentPoint) {
    CHECK_CALL(c, callDoStep);
    return doStep(instance, currentCommunicationPoint, communicationStepSize,
                  noSetFMUStatePriorToCurrentPoint);
}
