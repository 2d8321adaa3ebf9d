// The status queries of co-simulation, alike in both interfaces: no step
// runs asynchronously, so fmiCancelStep, fmiGetStatus and fmiGetStringStatus
// are refused with fmiDiscard, and of the kinds only fmiLastSuccessfulTime
// has a value. fmiGetBooleanStatus is each interface's own (FMI 2.0 answers
// fmiTerminated); it refuses the other kinds with unknownStatusKind.
//
// The file that expands FMI_STATUS_QUERIES(Instance) defines before it the
// interface's types, its call rules (CHECK_CALL with the rows callCancelStep,
// callGetStatus, callGetRealStatus, callGetIntegerStatus, callGetStringStatus,
// each serving co-simulation), its CHECK_POINTER and its instanceMessage on
// the record Instance.
#ifndef FMISTATUSQUERIES_H
#define FMISTATUSQUERIES_H

#include "fmiCommon.h"

// Answers a host's status queries from the instance record alone, without evaluating the model.
// The bodies use a variable named instance that they never declare: CHECK_CALL has to introduce
// it, so it must come before any message or read of the record. fmiGetRealStatus tests the kind
// before the pointer, so a NULL value with another kind is still answered fmiDiscard. With
// instance->time at 2.5, fmiLastSuccessfulTime stores 2.5 and returns fmiOK; a refused kind leaves
// *value unwritten. Both helpers are static, so a fmiGetBooleanStatus that uses unknownStatusKind
// must follow the expansion in the same file.
#define FMI_STATUS_QUERIES(Instance)                                                               \
    static fmiStatus unknownStatusKind(Instance* instance, const char* function,                   \
                                       fmiStatusKind s) {                                          \
        instanceMessage(instance, fmiDiscard, "%s: fmiStatusKind %d unknown", function, (int)s);   \
        return fmiDiscard;                                                                         \
    }                                                                                              \
                                                                                                   \
    static fmiStatus asynchronousOnly(fmiComponent c, CallId id) {                                 \
        CHECK_CALL(c, id);                                                                         \
        instanceMessage(instance, fmiDiscard, "%s: %s", callRules[id].name, asynchronousStepText); \
        return fmiDiscard;                                                                         \
    }                                                                                              \
                                                                                                   \
    fmiStatus fmiCancelStep(fmiComponent c) {                                                      \
        CHECK_CALL(c, callCancelStep);                                                             \
        instanceMessage(instance, fmiDiscard,                                                      \
                        "fmiCancelStep: asynchronous execution of fmiDoStep is not supported");    \
        return fmiDiscard;                                                                         \
    }                                                                                              \
                                                                                                   \
    fmiStatus fmiGetStatus(fmiComponent c, const fmiStatusKind s, fmiStatus* value) {              \
        (void)s;                                                                                   \
        (void)value;                                                                               \
        return asynchronousOnly(c, callGetStatus);                                                 \
    }                                                                                              \
                                                                                                   \
    fmiStatus fmiGetRealStatus(fmiComponent c, const fmiStatusKind s, fmiReal* value) {            \
        CHECK_CALL(c, callGetRealStatus);                                                          \
        if (s == fmiLastSuccessfulTime) {                                                          \
            CHECK_POINTER(value, "fmiGetRealStatus");                                              \
            *value = instance->time;                                                               \
            return fmiOK;                                                                          \
        }                                                                                          \
        return unknownStatusKind(instance, "fmiGetRealStatus", s);                                 \
    }                                                                                              \
                                                                                                   \
    fmiStatus fmiGetIntegerStatus(fmiComponent c, const fmiStatusKind s, fmiInteger* value) {      \
        (void)value;                                                                               \
        CHECK_CALL(c, callGetIntegerStatus);                                                       \
        return unknownStatusKind(instance, "fmiGetIntegerStatus", s);                              \
    }                                                                                              \
                                                                                                   \
    fmiStatus fmiGetStringStatus(fmiComponent c, const fmiStatusKind s, fmiString* value) {        \
        (void)s;                                                                                   \
        (void)value;                                                                               \
        return asynchronousOnly(c, callGetStringStatus);                                           \
    }

#endif
