// The call rules of the FMI 1.0 interface, one row a function: the kind of
// instance it serves (model exchange, co-simulation or either), the states
// it may be called in, and what it answers otherwise. Every function checks
// its row with CHECK_CALL at its entry (the live instance, its kind); a
// function with a state rule then checks it with CHECK_STATE after its
// argument checks. What a function does in each allowed state (a slave
// that is already terminated, the step's own checks of its communication
// point and its integrator) is its own.
#ifndef FMI1CALLRULES_H
#define FMI1CALLRULES_H

#include <stdint.h>

#include "fmi1Instance.h"

// What the shared check of the rules (fmiCallRules.h) needs of the record.
#define FMI_INSTANCE_TYPE Fmi1Instance
static inline int32_t callKindOf(const Fmi1Instance* instance) { return instance->kind; }
static inline int32_t callStateOf(const Fmi1Instance* instance) { return instance->state; }
static inline void enteringCall(const Fmi1Instance*) { dropHeldModelText(); }

#include "fmiCallRules.h"

// Bits of the states a function may be called in.
enum : uint32_t {
    inInstantiated = 1u << fmi1Instantiated,
    inInitialized = 1u << fmi1Initialized,
    inTerminated = 1u << fmi1Terminated,
    inAnyState = inInstantiated | inInitialized | inTerminated
};

enum CallId {
    callSetDebugLogging,
    callSetTime,
    callSetContinuousStates,
    callCompletedIntegratorStep,
    callInitialize,
    callGetDerivatives,
    callGetEventIndicators,
    callEventUpdate,
    callGetContinuousStates,
    callGetNominalContinuousStates,
    callGetStateValueReferences,
    callTerminate,
    callInitializeSlave,
    callTerminateSlave,
    callResetSlave,
    callSetRealInputDerivatives,
    callGetRealOutputDerivatives,
    callDoStep,
    FMI_SHARED_CALLS(FMI_SHARED_CALL_ID) callIdCount
};

// clang-format off
inline constexpr CallRule callRules[] = {
    // function, kinds, "<name>..." first, states, and the answer otherwise
    // (FMI_ALWAYS_ALLOWED: every state)
    FMI_ALWAYS_ALLOWED("fmiSetDebugLogging", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiSetTime", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiSetContinuousStates", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiCompletedIntegratorStep", forModelExchange),
    {"fmiInitialize",                  forModelExchange, 0, inInstantiated,             fmiError, stateNumber,
     "model cannot be initialized in current state"},
    FMI_ALWAYS_ALLOWED("fmiGetDerivatives", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiGetEventIndicators", forModelExchange),
    {"fmiEventUpdate",                 forModelExchange, 0, inInitialized,              fmiError, plainText,
     "fmiGetEventUpdate: comp is not initialized"},
    FMI_ALWAYS_ALLOWED("fmiGetContinuousStates", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiGetNominalContinuousStates", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiGetStateValueReferences", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiTerminate", forModelExchange),
    {"fmiInitializeSlave",             forCoSimulation, 0,  inInstantiated,             fmiError, stateNumber,
     "model cannot be initialized in current state"},
    {"fmiTerminateSlave",              forCoSimulation, 0,  inInitialized | inTerminated, fmiError, namedText,
     "slave is not initialized"},
    FMI_ALWAYS_ALLOWED("fmiResetSlave", forCoSimulation),
    FMI_ALWAYS_ALLOWED("fmiSetRealInputDerivatives", forCoSimulation),
    FMI_ALWAYS_ALLOWED("fmiGetRealOutputDerivatives", forCoSimulation),
    FMI_ALWAYS_ALLOWED("fmiDoStep", forCoSimulation),
    FMI_SHARED_CALLS(FMI_SHARED_CALL_RULE)
};
// clang-format on
static_assert(sizeof callRules / sizeof callRules[0] == callIdCount, "one row a function");

#endif
