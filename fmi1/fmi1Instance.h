// The one instance record of the FMI 1.0 interface (model exchange and
// co-simulation share it) and the operations its files share.
#ifndef FMI1INSTANCE_H
#define FMI1INSTANCE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "dsblock5.h"
#include "fmi1Types.h"
#include "fmiCommon.h"

struct IntegratorData;

// state values.
enum { fmi1Instantiated = 0, fmi1Initialized = 1, fmi1Terminated = 2 };

enum { fmi1PendingTextSize = 256 };

// The kind an instance was created as: fmiInstantiateModel or
// fmiInstantiateSlave. Functions of the other kind refuse it.
enum { fmi1ModelExchange = 0, fmi1CoSimulation = 1 };

// Flags are 32-bit (not bytes) so that the co-simulation core can point at
// them; sizes are size_t for the same reason.
struct Fmi1Instance {
    int32_t stopTimeDefined;
    double tStop;
    int32_t isCoSimulation;
    char* instanceName;
    int32_t loggingOn;
    size_t nx, nu, ny, nw, np, ni;
    double* x;
    double* dp;
    double* xd;
    double* u;
    double* y;
    double* w;
    double* z;
    double* nominals;
    fmiCallbackLogger logger;
    fmiCallbackAllocateMemory allocateMemory;
    fmiCallbackFreeMemory freeMemory;
    double time;
    int32_t levelDone;
    char pendingText[fmi1PendingTextSize];
    char* pendingEnd;
    int32_t state;
    int32_t terminatedByModel;
    int32_t resultGenerationOn;
    void* resultWriter;
    double* timeEvents;
    int32_t* simulationInfo;
    double* modelTimeEvents;
    int32_t* modelSimulationInfo;
    IntegratorData* integratorData;
    int32_t inputsChanged;
    int32_t kind;
    // The host has set a value that is no number since instantiation or
    // reset: every step checks its results (fmiCommon.h).
    int32_t nonFiniteSet;
    // The exported function the host called while it evaluates the model on
    // the host's behalf (a step); NULL otherwise. Failures inside it are
    // reported under this name.
    const char* hostFunction;
};

extern Fmi1Instance* theInstance;

// Supplied by the model besides the generated-model interface.
extern "C" const uint32_t stateValueReferences[];

// Logging rule: with debug logging off only fmiError and fmiFatal pass.
void instanceLog(Fmi1Instance* instance, const char* instanceName, int status, const char* category,
                 const char* format, ...) __attribute__((format(printf, 5, 6)));
void instanceLogPending(Fmi1Instance* instance, const char* instanceName, int status,
                        const char* category, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// instanceLog under the instance's own name, empty category.
void instanceMessage(Fmi1Instance* instance, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void instanceMessageV(Fmi1Instance* instance, int status, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// Receiver of the runtime's message core in this interface.
void fmi1MessageCore(const char* text, int status, int immediate);
// Drops the model texts held for a failure whose message was not sent: at
// the entry of every function, so that they never reach a later message.
// Inline: nothing is held in the common case (every text kept lengthens
// modelTextLength, so 0 means nothing to drop).
extern size_t modelTextLength;
void dropModelTextNow(void);
static inline void dropHeldModelText(void) {
    if (modelTextLength != 0) dropModelTextNow();
}

int32_t callDsblock(Fmi1Instance* instance, int32_t request, const char* name);
// What the checks of results (fmiCheckedResults.h) ask of the record: this
// version has no error state.
static inline fmiStatus errorAnswer(Fmi1Instance*) { return fmiError; }
static inline int32_t evaluateDerivatives(Fmi1Instance* instance, const char* name) {
    return callDsblock(instance, requestDerivatives, name);
}
// Around every model call: with logging off the runtime's texts of a call
// that fails are held for the failure's message.
void beginModelCall(Fmi1Instance* instance);
void endModelCall(Fmi1Instance* instance, int32_t QiErr);
// The message of callDsblock's failed evaluation.
void reportModelCallFailure(Fmi1Instance* instance, const char* name, int32_t QiErr);

// Argument checks of the functions (after CHECK_CALL, fmi1CallRules.h): a
// null array with a non-zero count answers fmiError with "<function>:
// <argument> is NULL".
fmiStatus nullArgument(Fmi1Instance* instance, const char* function, const char* argument);
// "<function>: only allowed for ..." with fmiError: a function of the other
// kind than the instance was created as.
fmiStatus wrongInstanceKind(Fmi1Instance* instance, const char* function);
#define CHECK_ARRAY(array, count, function) FMI_CHECK_ARRAY(array, count, function, nullArgument)
#define CHECK_POINTER(pointer, function) FMI_CHECK_POINTER(pointer, function, nullArgument)

// The functions of the interface under their FMI 1.0 names; the prefixed
// exports forward to them.
const char* fmiGetVersion(void);
fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn);
fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[]);
fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiInteger value[]);
fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiBoolean value[]);
fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiString value[]);
fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                     const fmiReal value[]);
fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiInteger value[]);
fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiBoolean value[]);
fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       const fmiString value[]);

const char* fmiGetModelTypesPlatform(void);
fmiComponent fmiInstantiateModel(fmiString instanceName, fmiString GUID,
                                 fmiCallbackFunctions functions, fmiBoolean loggingOn);
void fmiFreeModelInstance(fmiComponent c);
fmiStatus fmiSetTime(fmiComponent c, fmiReal time);
fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx);
fmiStatus fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean* callEventUpdate);
fmiStatus fmiInitialize(fmiComponent c, fmiBoolean toleranceControlled, fmiReal relativeTolerance,
                        fmiEventInfo* eventInfo);
fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx);
fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni);
fmiStatus fmiEventUpdate(fmiComponent c, fmiBoolean intermediateResults, fmiEventInfo* eventInfo);
fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal states[], size_t nx);
fmiStatus fmiGetNominalContinuousStates(fmiComponent c, fmiReal x_nominal[], size_t nx);
fmiStatus fmiGetStateValueReferences(fmiComponent c, fmiValueReference vrx[], size_t nx);
fmiStatus fmiTerminate(fmiComponent c);

const char* fmiGetTypesPlatform(void);
fmiComponent fmiInstantiateSlave(fmiString instanceName, fmiString fmuGUID, fmiString fmuLocation,
                                 fmiString mimeType, fmiReal timeout, fmiBoolean visible,
                                 fmiBoolean interactive, fmiCoSimulationCallbackFunctions functions,
                                 fmiBoolean loggingOn);
fmiStatus fmiInitializeSlave(fmiComponent c, fmiReal tStart, fmiBoolean StopTimeDefined,
                             fmiReal tStop);
fmiStatus fmiTerminateSlave(fmiComponent c);
fmiStatus fmiResetSlave(fmiComponent c);
void fmiFreeSlaveInstance(fmiComponent c);
fmiStatus fmiSetRealInputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                     const fmiInteger order[], const fmiReal value[]);
fmiStatus fmiGetRealOutputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                      const fmiInteger order[], fmiReal value[]);
fmiStatus fmiCancelStep(fmiComponent c);
fmiStatus fmiDoStep(fmiComponent c, fmiReal currentCommunicationPoint,
                    fmiReal communicationStepSize, fmiBoolean newStep);
fmiStatus fmiGetStatus(fmiComponent c, const fmiStatusKind s, fmiStatus* value);
fmiStatus fmiGetRealStatus(fmiComponent c, const fmiStatusKind s, fmiReal* value);
fmiStatus fmiGetIntegerStatus(fmiComponent c, const fmiStatusKind s, fmiInteger* value);
fmiStatus fmiGetBooleanStatus(fmiComponent c, const fmiStatusKind s, fmiBoolean* value);
fmiStatus fmiGetStringStatus(fmiComponent c, const fmiStatusKind s, fmiString* value);

// Shared between the files: the bodies the co-simulation core and the
// slave functions call, without the kind check of the exports.
fmiStatus instanceInitialize(Fmi1Instance* instance, fmiBoolean toleranceControlled,
                             fmiEventInfo* eventInfo);
void instanceTerminate(Fmi1Instance* instance);
fmiStatus instanceSetTime(Fmi1Instance* instance, double t);
fmiStatus instanceGetDerivatives(Fmi1Instance* instance, double* derivatives, size_t n);
fmiStatus instanceGetEventIndicators(Fmi1Instance* instance, double* indicators, size_t n);
fmiStatus instanceEventUpdate(Fmi1Instance* instance, fmiEventInfo* eventInfo);
// The host has set a value that is no number: marks the instance, so that
// the calls that hand back results check them (fmiCommon.h).
void markNonFiniteSet(Fmi1Instance* instance);
// The model instance fmiInstantiateModel makes, before its call ends
// (INSTANTIATION_CALL); NULL when refused or failed.
Fmi1Instance* instantiateModelBody(fmiString instanceName, fmiString GUID,
                                   fmiCallbackFunctions functions, fmiBoolean loggingOn);
// Releases the instance and everything it holds (also one that failed to
// be made); the exported frees pass here only for the live instance.
void releaseInstance(Fmi1Instance* instance);

#endif
