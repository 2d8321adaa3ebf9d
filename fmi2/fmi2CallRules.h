// The call rules of the FMI 2.0 interface, one row a function: the kinds of
// instance it serves, the states it may be called in, and what it answers
// otherwise. Every export checks its row with CHECK_CALL at its entry (the
// live instance, its kind); a function with a state rule then checks it
// with CHECK_STATE after its argument checks (announcing itself first where
// the row says so). What a function does in each allowed state (a get
// before initialization, a reset that is already done) is its own.
#ifndef FMI2CALLRULES_H
#define FMI2CALLRULES_H

#include <stdint.h>

#include "fmi2Instance.h"

// What the shared check of the rules (fmiCallRules.h) needs of the record.
#define FMI_INSTANCE_TYPE FmuInstance
static inline int32_t callKindOf(const FmuInstance* instance) { return instance->fmuType; }
static inline int32_t callStateOf(const FmuInstance* instance) { return instance->instanceState; }
static inline void enteringCall(const FmuInstance*) {}

#include "fmiCallRules.h"

// Bits of the states (instanceState values) a function may be called in.
enum : uint32_t {
    inInstantiated = 1u << stateInstantiated,
    inInitializationMode = 1u << stateInitializationMode,
    inEventMode = 1u << stateEventMode,
    inEventModeNewDiscrete = 1u << stateEventModeNewDiscrete,
    inEventIterationDone = 1u << stateEventIterationDone,
    inContinuousTime = 1u << stateContinuousTime,
    inTerminated = 1u << stateTerminated,
    inAnyState = 0x7Fu,
    afterInstantiated = inAnyState & ~inInstantiated,
    afterInitializationMode = afterInstantiated & ~inInitializationMode
};

enum CallId {
    callSetDebugLogging,
    callSetupExperiment,
    callEnterInitializationMode,
    callEnterModelInitializationMode,
    callEnterSlaveInitializationMode,
    callExitInitializationMode,
    callExitModelInitializationMode,
    callExitSlaveInitializationMode,
    callTerminate,
    callTerminateSlave,
    callReset,
    callGetFMUstate,
    callSetFMUstate,
    callFreeFMUstate,
    callSerializedFMUstateSize,
    callSerializeFMUstate,
    callDeSerializeFMUstate,
    callGetDirectionalDerivative,
    callEnterEventMode,
    callNewDiscreteStates,
    callEnterContinuousTimeMode,
    callCompletedIntegratorStep,
    callSetTime,
    callSetContinuousStates,
    callGetDerivatives,
    callGetEventIndicators,
    callGetContinuousStates,
    callGetNominalsOfContinuousStates,
    callSetRealInputDerivatives,
    callGetRealOutputDerivatives,
    callDoStep,
    FMI_SHARED_CALLS(FMI_SHARED_CALL_ID) callIdCount
};

#ifdef SIM_FMI2_RC1
// The first form checks no state before the array queries.
enum : uint32_t { queryStatesAfterEnter = inAnyState, queryStatesAfterExit = inAnyState };
#define FMI2_QUERY_REFUSAL noRefusal
#else
enum : uint32_t {
    queryStatesAfterEnter = afterInstantiated,
    queryStatesAfterExit = afterInitializationMode
};
#define FMI2_QUERY_REFUSAL neededBefore
#endif

// clang-format off
inline constexpr CallRule callRules[] = {
    // function, kinds, "<name>..." first, states, and the answer otherwise
    // (FMI_ALWAYS_ALLOWED: every state)
    FMI_ALWAYS_ALLOWED("fmiSetDebugLogging", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiSetupExperiment", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiEnterInitializationMode", forEitherKind),
    {"fmiEnterModelInitializationMode",  forEitherKind,    1, inInstantiated,           fmiWarning, stateNumber,
     "model cannot be initialized in current state"},
    {"fmiEnterSlaveInitializationMode",  forEitherKind,    1, inInstantiated,           fmiWarning, stateNumber,
     "model cannot be initialized in current state"},
    FMI_ALWAYS_ALLOWED("fmiExitInitializationMode", forEitherKind),
    {"fmiExitModelInitializationMode",   forEitherKind,    1, inInitializationMode,     fmiWarning, namedText,
     "may only called in initialization mode"},
    {"fmiExitSlaveInitializationMode",   forEitherKind,    1, inInitializationMode,     fmiWarning, namedText,
     "may only called in initialization mode"},
    FMI_ALWAYS_ALLOWED("fmiTerminate", forEitherKind),
    {"fmiTerminateSlave",                forEitherKind,    1, inAnyState & ~inTerminated, fmiWarning, namedText,
     "already terminated, ignoring call"},
    FMI_ALWAYS_ALLOWED("fmiReset", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiGetFMUstate", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiSetFMUstate", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiFreeFMUstate", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiSerializedFMUstateSize", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiSerializeFMUstate", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiDeSerializeFMUstate", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiGetDirectionalDerivative", forEitherKind),
    {"fmiEnterEventMode",                forModelExchange, 1, inContinuousTime,         fmiWarning, namedText,
     "may only be called in continuous time mode"},
    {"fmiNewDiscreteStates",             forModelExchange, 1, inEventMode | inEventModeNewDiscrete | inEventIterationDone,
     fmiWarning, namedText, "may only be called in event mode"},
    {"fmiEnterContinuousTimeMode",       forModelExchange, 1, inEventIterationDone,     fmiWarning, namedText,
     "may only be called when exited event mode"},
    FMI_ALWAYS_ALLOWED("fmiCompletedIntegratorStep", forModelExchange),
    {"fmiSetTime",                       forModelExchange, 0, inInstantiated | inEventIterationDone | inContinuousTime,
     fmiWarning, namedText, "not allowed in this state"},
    FMI_ALWAYS_ALLOWED("fmiSetContinuousStates", forModelExchange),
    {"fmiGetDerivatives",                forModelExchange, 0, queryStatesAfterEnter,    fmiWarning, FMI2_QUERY_REFUSAL,
     "fmiEnterInitializationMode"},
    {"fmiGetEventIndicators",            forModelExchange, 0, queryStatesAfterExit,     fmiWarning, FMI2_QUERY_REFUSAL,
     "fmiExitInitializationMode"},
    {"fmiGetContinuousStates",           forModelExchange, 0, queryStatesAfterEnter,    fmiWarning, FMI2_QUERY_REFUSAL,
     "fmiEnterInitializationMode"},
    FMI_ALWAYS_ALLOWED("fmiGetNominalsOfContinuousStates", forModelExchange),
    FMI_ALWAYS_ALLOWED("fmiSetRealInputDerivatives", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiGetRealOutputDerivatives", forEitherKind),
    FMI_ALWAYS_ALLOWED("fmiDoStep", forEitherKind),
    FMI_SHARED_CALLS(FMI_SHARED_CALL_RULE)
};
// clang-format on
static_assert(sizeof callRules / sizeof callRules[0] == callIdCount, "one row a function");

#endif
