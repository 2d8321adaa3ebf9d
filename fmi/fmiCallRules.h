// How both interfaces check their call rules: each has one table (its
// fmi1CallRules.h, fmi2CallRules.h), a row a function with the kinds of
// instance it serves, the states it may be called in and what it answers
// otherwise, and checks a function's row with CHECK_CALL at its entry (the
// live instance, its kind) and, for a state rule, with CHECK_STATE after
// its argument checks (announcing the function first where the row says).
//
// The interface defines before it FMI_INSTANCE_TYPE (its record), the
// record's callKindOf, callStateOf and enteringCall (what every entry does
// first), its theInstance, instanceMessage and wrongInstanceKind, and, after
// it, its table callRules indexed by its CallId.
#ifndef FMICALLRULES_H
#define FMICALLRULES_H

#include <stddef.h>
#include <stdint.h>

// The kinds of instance (model exchange 0, co-simulation 1 in both
// interfaces) a row serves.
enum : uint32_t {
    forModelExchange = 1u << 0,
    forCoSimulation = 1u << 1,
    forEitherKind = forModelExchange | forCoSimulation
};

// How the refusal in a state the row does not allow reads.
enum FmiRefusalForm {
    noRefusal,     // allowed in every state
    namedText,     // "<name>: <text>"
    stateNumber,   // "<text>(<state>)"
    plainText,     // "<text>"
    neededBefore,  // "<name>: <text> must be called before calling <name>"
};

struct CallRule {
    const char* name;  // the function as its messages name it
    uint32_t kinds;    // bit k: serves instances of kind k
    int announced;     // "<name>..." at fmiOK before the state check
    uint32_t states;   // bit s: may be called in state s
    int refusal;       // the answer in any other state
    FmiRefusalForm form;
    const char* text;
};

// A row that allows every state.
#define FMI_ALWAYS_ALLOWED(name, kinds) \
    { name, kinds, 0, 0xFFFFFFFFu, 0, noRefusal, "" }

// The functions whose rows both tables share, each allowed in every state:
// the value accesses and the status queries (FMI_STATUS_QUERIES,
// fmiStatusQueries.h). Their ids end each interface's CallId (with
// FMI_SHARED_CALL_ID), their rows its table (with FMI_SHARED_CALL_RULE).
// clang-format off
#define FMI_SHARED_CALLS(X)                                                                  \
    X(callGetReal, "fmiGetReal", forEitherKind) X(callGetInteger, "fmiGetInteger", forEitherKind) \
    X(callGetBoolean, "fmiGetBoolean", forEitherKind) X(callGetString, "fmiGetString", forEitherKind) \
    X(callSetReal, "fmiSetReal", forEitherKind) X(callSetInteger, "fmiSetInteger", forEitherKind) \
    X(callSetBoolean, "fmiSetBoolean", forEitherKind) X(callSetString, "fmiSetString", forEitherKind) \
    X(callCancelStep, "fmiCancelStep", forCoSimulation) X(callGetStatus, "fmiGetStatus", forCoSimulation) \
    X(callGetRealStatus, "fmiGetRealStatus", forCoSimulation)                                \
    X(callGetIntegerStatus, "fmiGetIntegerStatus", forCoSimulation)                          \
    X(callGetBooleanStatus, "fmiGetBooleanStatus", forCoSimulation)                          \
    X(callGetStringStatus, "fmiGetStringStatus", forCoSimulation)
// clang-format on
#define FMI_SHARED_CALL_ID(id, name, kinds) id,
#define FMI_SHARED_CALL_RULE(id, name, kinds) FMI_ALWAYS_ALLOWED(name, kinds),

// The refusal of a row in the instance's state, reported; its answer.
template <typename Instance>
__attribute__((noinline)) int refuseCallState(Instance* instance, const CallRule* rule) {
    switch (rule->form) {
        case stateNumber:
            instanceMessage(instance, rule->refusal, "%s(%d)", rule->text,
                            (int)callStateOf(instance));
            break;
        case plainText: instanceMessage(instance, rule->refusal, "%s", rule->text); break;
        case neededBefore:
            instanceMessage(instance, rule->refusal, "%s: %s must be called before calling %s",
                            rule->name, rule->text, rule->name);
            break;
        default: instanceMessage(instance, rule->refusal, "%s: %s", rule->name, rule->text); break;
    }
    return rule->refusal;
}

// Inline: every get and step passes here, and a row that allows every kind
// folds to the instance check. 0, or the answer.
template <typename Instance>
static inline __attribute__((always_inline)) int callEntry(Instance* instance, const Instance* live,
                                                           const CallRule& rule, int error) {
    enteringCall(instance);
    if (instance == NULL || instance != live) return error;
    if (rule.kinds != forEitherKind && (rule.kinds & (1u << callKindOf(instance))) == 0)
        return wrongInstanceKind(instance, rule.name);
    return 0;
}

template <typename Instance>
static inline __attribute__((always_inline)) int callState(Instance* instance,
                                                           const CallRule& rule) {
    if (rule.announced) instanceMessage(instance, 0, "%s...", rule.name);
    if (rule.form == noRefusal || (rule.states & (1u << callStateOf(instance))) != 0) return 0;
    return refuseCallState(instance, &rule);
}

#define FMI_RETURN_REFUSAL(check)                                \
    {                                                            \
        int refusalStatus = (check);                             \
        if (refusalStatus != 0) return (fmiStatus)refusalStatus; \
    }

// Callbacks of the host (the logger, allocateMemory, freeMemory) may call
// the interface again. While one runs, theInstance reads NULL, so that the
// live-instance check of every entry refuses such a call with fmiError and
// no message (one would go back into the callback that is running, and
// past the held text of the call that made it); instantiation refuses as
// well. A free of the live instance made there is carried out when the
// running call returns (CallEnd): that call still holds the record.
extern int hostCallbackDepth __attribute__((visibility("hidden")));
// theInstance when the outermost callback began.
extern FMI_INSTANCE_TYPE* callbackLiveInstance __attribute__((visibility("hidden")));
// The instance a callback freed, until its running call returns.
extern FMI_INSTANCE_TYPE* deferredFree __attribute__((visibility("hidden")));

// Around every invocation of a host callback; they are rare (a logger is
// called only for a message that is shown), so the valid calls pay nothing.
struct HostCallback {
    FMI_INSTANCE_TYPE* live;
    HostCallback() : live(theInstance) {
        if (hostCallbackDepth++ == 0) callbackLiveInstance = live;
        theInstance = NULL;
    }
    ~HostCallback() {
        theInstance = live;
        --hostCallbackDepth;
    }
    HostCallback(const HostCallback&) = delete;
    HostCallback& operator=(const HostCallback&) = delete;
};

// A free of a pointer that is not the live instance: while a callback runs,
// the live instance's free is held for the end of the running call;
// anything else is no instance and is ignored.
static inline void freeFromCallback(void* c) {
    if (hostCallbackDepth != 0 && c == callbackLiveInstance) deferredFree = callbackLiveInstance;
}

// The guard's state and the host's memory callbacks, defined once per
// interface in the file that makes its instances: the record and
// everything else it owns are allocated and released through the two
// functions, inside a guard.
#define FMI_HOST_CALLBACK_STATE(Instance)                         \
    int hostCallbackDepth = 0;                                    \
    Instance* callbackLiveInstance = NULL;                        \
    Instance* deferredFree = NULL;                                \
    static fmiCallbackAllocateMemory hostAllocateMemory = NULL;   \
    static fmiCallbackFreeMemory hostFreeMemory = NULL;           \
    static void* allocateThroughHost(size_t count, size_t size) { \
        HostCallback callback;                                    \
        return hostAllocateMemory(count, size);                   \
    }                                                             \
    static void freeThroughHost(void* block) {                    \
        HostCallback callback;                                    \
        hostFreeMemory(block);                                    \
    }

// The held free, carried out once no callback runs any more (a call
// refused inside a callback ends as well, and frees nothing). Each
// interface frees as its free does.
void freeLiveInstance(FMI_INSTANCE_TYPE* instance);
// The instance it freed, or NULL. (One copy for the library: it is inline,
// not static.)
__attribute__((noinline, cold)) inline FMI_INSTANCE_TYPE* carryOutDeferredFree(void) {
    if (hostCallbackDepth != 0) return NULL;
    FMI_INSTANCE_TYPE* instance = deferredFree;
    deferredFree = NULL;
    if (instance != theInstance) return NULL;
    freeLiveInstance(instance);
    return instance;
}

// The end of every call of a function with an instance, made at every
// return by the object that CHECK_CALL declares at the function's entry:
// a free that a callback of the host asked for during the call is carried
// out now. One predictable branch.
struct CallEnd {
    CallEnd() = default;
    ~CallEnd() {
        if (deferredFree != NULL) carryOutDeferredFree();
    }
    CallEnd(const CallEnd&) = delete;
    CallEnd& operator=(const CallEnd&) = delete;
};

// The end of an instantiation (INSTANTIATION_CALL): the new instance, or
// NULL when a free carried out now was of it.
inline FMI_INSTANCE_TYPE* instantiationEnd(FMI_INSTANCE_TYPE* instance) {
    if (deferredFree == NULL) return instance;
    return carryOutDeferredFree() == instance ? NULL : instance;
}

// The entry of every function with an instance: its end (CallEnd), then
// the instance as `instance`, refused without a message when it is not the
// live instance (freed, never made here, or called from inside a callback
// of the host: there is no logger to reach), with fmiError and "<function>:
// only allowed for ..." when it is of a kind the row does not serve.
#define CHECK_CALL(c, id)                                  \
    CallEnd callEnd;                                       \
    FMI_INSTANCE_TYPE* instance = (FMI_INSTANCE_TYPE*)(c); \
    FMI_RETURN_REFUSAL(callEntry(instance, theInstance, callRules[id], fmiError))
// The whole of an instantiation the host called: refused inside a
// callback, and ended as every call (instantiationEnd).
#define INSTANTIATION_CALL(made)             \
    if (hostCallbackDepth != 0) return NULL; \
    return instantiationEnd(made)
#define CHECK_STATE(id) FMI_RETURN_REFUSAL(callState(instance, callRules[id]))

#endif
