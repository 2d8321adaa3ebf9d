// The one instance record of the FMI 2.0 interface and the operations that
// the interface files share.
//
// Build switch SIM_FMI2_RC1: the first release-candidate form (sizes from
// dimensions_, no string parameters, its own logging threshold and the
// answers that differ from the second form).
#ifndef FMI2INSTANCE_H
#define FMI2INSTANCE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "dsblock5.h"
#include "fmi2Functions.h"
#include "fmiCommon.h"

struct IntegratorData;

// instanceState values.
enum {
    stateInstantiated = 0,
    stateInitializationMode = 1,
    stateEventMode = 2,
    stateEventModeNewDiscrete = 3,
    stateEventIterationDone = 4,
    stateContinuousTime = 5,
    stateTerminated = 6
};

enum { stringSlotSize = 501, pendingTextSize = 256 };

struct FmuInstance {
    double startTime;
    int32_t stopTimeDefined;
    double stopTime;
    int32_t toleranceDefined;
    double tolerance;
    int32_t fmuType;
    char* instanceName;
    int32_t loggingOn;
    size_t nx, nu, ny, nw, np, nsp, ni;
    double* x;
    double* dp;
    double* xd;
    double* u;
    double* y;
    double* w;
    double* z;
    double* nominals;
    char** sp;
    char** defaultStrings;
    fmiCallbackLogger logger;
    fmiCallbackAllocateMemory allocateMemory;
    fmiCallbackFreeMemory freeMemory;
    fmiStepFinished stepFinished;
    fmiComponentEnvironment componentEnvironment;
    double time;
    int32_t levelDone;
    char pendingText[pendingTextSize];
    char* pendingEnd;
    int32_t instanceState;
    int32_t terminatedByModel;
    int32_t resultGenerationOn;
    void* resultWriter;
    double* timeEvents;
    int32_t* simulationInfo;
    double* modelTimeEvents;
    int32_t* modelSimulationInfo;
    IntegratorData* integratorData;
    int32_t stateCopyFilled;
    int32_t eventUpdatePending;
    // The host has set a value that is no number since instantiation or
    // reset: every step checks its results (fmiCommon.h).
    int32_t nonFiniteSet;
    int32_t jacobianCapacity[4];
    double* jacobianA;
    double* jacobianB;
    double* jacobianC;
    double* jacobianD;
    size_t vRefCapacity, zRefCapacity;
    double* vRefValues;
    double* zRefValues;
    double* zRefVariedValues;
    // FMU-state copies only: the runtime's model data and delay lines, so
    // that a restored state continues exactly as the first pass did.
    void* runtimeDataCopy;
    // Instance: the first FMU state handed out; copies: the next one. The
    // instance releases every state still held when it is freed.
    FmuInstance* nextStateCopy;
};

extern FmuInstance* theInstance;

// Logging rule: with debug logging off, texts below this status are dropped.
#ifdef SIM_FMI2_RC1
enum { logThresholdOff = fmiDiscard, pendingThresholdOff = fmiError };
#else
enum { logThresholdOff = fmiWarning, pendingThresholdOff = fmiWarning };
#endif

// Whether a text of this status reaches the logger; callers on hot paths
// test it before formatting anything.
static inline int messageShown(const FmuInstance* instance, int status) {
    return instance->loggingOn != 0 || status >= logThresholdOff;
}

void instanceLog(FmuInstance* instance, const char* instanceName, int status, const char* category,
                 const char* format, ...) __attribute__((format(printf, 5, 6)));
void instanceLogPending(FmuInstance* instance, const char* instanceName, int status,
                        const char* category, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// instanceLog with the instance's own name and the empty category.
void instanceMessage(FmuInstance* instance, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void instanceMessageV(FmuInstance* instance, int status, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// instanceMessage that reaches the logger whatever the logging setting: a
// refusal the host must learn of, answered below the form's threshold.
void instanceReport(FmuInstance* instance, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Receiver of the runtime's message core; forwards to theInstance.
void instanceMessageSink(const char* text, int status, int immediate);

FmuInstance* fmiInstantiateModel(fmiString instanceName, fmiString fmuGUID,
                                 fmiString fmuResourceLocation,
                                 const fmiCallbackFunctions* functions, fmiBoolean visible,
                                 fmiBoolean loggingOn);
#ifndef SIM_FMI2_RC1
extern "C" fmiComponent fmiInstantiateSlave(fmiString instanceName, fmiString fmuGUID,
                                            fmiString fmuResourceLocation,
                                            const fmiCallbackFunctions* functions,
                                            fmiBoolean visible, fmiBoolean loggingOn);
extern "C" fmiStatus fmiExitSlaveInitializationMode(fmiComponent c);
#endif
void fmiFreeModelInstance(FmuInstance* instance);

int32_t callDsblock(FmuInstance* instance, int32_t request, const char* name, int32_t* converged);
fmiStatus enterErrorState(FmuInstance* instance);
// What the checks of results (fmiCheckedResults.h) ask of the record.
static inline fmiStatus errorAnswer(FmuInstance* instance) { return enterErrorState(instance); }
static inline int32_t evaluateDerivatives(FmuInstance* instance, const char* name) {
    return callDsblock(instance, requestDerivatives, name, NULL);
}

fmiStatus fmiInitialize(FmuInstance* instance);
fmiStatus finishInitialization(FmuInstance* instance, const char* name, int32_t newState);
fmiStatus fmiEnterModelInitializationMode(FmuInstance* instance);
fmiStatus fmiEnterSlaveInitializationMode(FmuInstance* instance, double tolerance, double startTime,
                                          int32_t stopTimeDefined, double stopTime);
fmiStatus fmiExitModelInitializationMode(FmuInstance* instance);
fmiStatus fmiTerminateModel(FmuInstance* instance);
fmiStatus fmiTerminateSlave(FmuInstance* instance);
fmiStatus instanceEventUpdate(FmuInstance* instance, int32_t* terminated);

// Bodies shared with the co-simulation step and the integrator callbacks.
fmiStatus instanceSetTime(FmuInstance* instance, double t);
fmiStatus instanceGetDerivatives(FmuInstance* instance, double* derivatives, size_t n);
fmiStatus instanceGetEventIndicators(FmuInstance* instance, double* indicators, size_t n);

// A value that is no number was set: the results handed back are checked
// from now on.
void markNonFiniteSet(FmuInstance* instance);

// Value-reference bodies (also used by the directional derivative).
fmiStatus instanceGetReal(FmuInstance* instance, const fmiValueReference vr[], size_t nvr,
                          double value[]);
fmiStatus instanceSetReal(FmuInstance* instance, const fmiValueReference vr[], size_t nvr,
                          const double value[]);

// Releases every FMU state that the instance still holds.
void releaseAllStateCopies(FmuInstance* instance);

// Logs the text of the model error that the last model evaluation held, if
// any, at `status` (the answer of the failing call), and lets it go.
void logHeldModelError(FmuInstance* instance, int status);

// A function of the other instance kind (model exchange against
// co-simulation): fmiError with "<function>: only allowed for fmuType ...";
// the instance stays as it was. (The call rules, fmi2CallRules.h.)
fmiStatus wrongInstanceKind(FmuInstance* instance, const char* function);

// Argument checks of the exports (after CHECK_CALL, fmi2CallRules.h): a
// null array with a non-zero count answers fmiError with "<function>:
// <argument> is NULL" and leaves the instance as it was.
fmiStatus nullArgument(FmuInstance* instance, const char* function, const char* argument);
#define CHECK_ARRAY(array, count, function) FMI_CHECK_ARRAY(array, count, function, nullArgument)
#define CHECK_POINTER(pointer, function) FMI_CHECK_POINTER(pointer, function, nullArgument)

#endif
