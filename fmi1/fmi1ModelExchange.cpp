// The model call, the life cycle of model exchange and its array functions.
#include <math.h>
#include <string.h>

#include "dsblock5.h"
#include "fmi1CallRules.h"
#include "fmi1Instance.h"
#include "fmiCheckedResults.h"

// The name a failure is reported under: the function the host called.
static const char* reportedName(const Fmi1Instance* instance, const char* name) {
    // While fmiDoStep runs, hostFunction holds its name, so a failure inside the step is reported
    // as "fmiDoStep: dsblock_ failed"; otherwise it is NULL and the name passed in is used.
    return instance->hostFunction != NULL ? instance->hostFunction : name;
}

void reportModelCallFailure(Fmi1Instance* instance, const char* name, int32_t QiErr) {
    instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d",
                    reportedName(instance, name), QiErr);
}

// Puts levelDone back to 0 together with the time, because the values computed so far belong to
// the old time; without it evaluatedQuery could skip the model call and copy outdated derivatives.
// The value of t is not checked here, so callers must pass a finite one.
fmiStatus instanceSetTime(Fmi1Instance* instance, double t) {
    instance->time = t;
    instance->levelDone = 0;
    return fmiOK;
}

// A refused time is never stored, so after fmiError the instance still has its former time and
// evaluation level.
fmiStatus fmiSetTime(fmiComponent c, fmiReal time) {
    CHECK_CALL(c, callSetTime);
    // A time that is no number would reach every later evaluation.
    if (!isfinite(time)) {
        instanceMessage(instance, fmiError, "fmiSetTime: time = %g, must be finite", time);
        return fmiError;
    }
    return instanceSetTime(instance, time);
}

// Count check of the vector functions: a count that differs is reported
// and the smaller one is used.
static fmiStatus checkCount(Fmi1Instance* instance, const char* name, const char* countName,
                            size_t given, size_t expected, size_t* n) {
    *n = given;
    if (given == expected) return fmiOK;
    instanceMessage(instance, fmiWarning, "%s: argument %s = %u is incorrect, should be %u", name,
                    countName, (unsigned)given, (unsigned)expected);
    // With 3 expected, a given count of 5 is cut to 3, so that no copy runs past the instance's
    // array; a given count of 2 stays 2 and the third element is left alone. Both answer
    // fmiWarning, and the callers go on with n.
    if (*n > expected) *n = expected;
    return fmiWarning;
}

fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx) {
    static const char* const name = "fmiSetContinuousStates";
    CHECK_CALL(c, callSetContinuousStates);
    CHECK_ARRAY(x, nx, name);
    size_t n = 0;
    fmiStatus status = checkCount(instance, name, "nx", nx, instance->nx, &n);
    // Values that are not finite are stored all the same; the mark makes queries such as
    // fmiGetDerivatives check what they deliver.
    if (copyTellingNotFinite(instance->x, x, n)) markNonFiniteSet(instance);
    instance->levelDone = 0;
    return status;
}

// (Called in the instantiated state only: its callers' rows.)
fmiStatus instanceInitialize(Fmi1Instance* instance, fmiBoolean toleranceControlled,
                             fmiEventInfo* eventInfo) {
    fmiStatus result = fmiOK;
    if (toleranceControlled == 1) {
        instanceMessage(instance, fmiWarning, "fmiInitialize: tolerance control not supported");
        result = fmiWarning;
    }
    // Must come before the model call, because the next event time is read from this record after
    // it.
    initTimeEventRecord(instance->timeEvents, instance->simulationInfo);
    // -1 lies below the 0 that the setters leave, so no evaluation counts as done when the model
    // call starts.
    instance->levelDone = -1;
    int32_t QiErr = callDsblock(instance, requestInitialize, NULL);
    if (QiErr != 0) {
        instanceMessage(instance, fmiError, "fmiInitialize: dsblock_ failed, QiErr = %d", QiErr);
        instanceMessage(instance, fmiError,
                        "Unless otherwise indicated by error messages, possible errors are "
                        "(non-exhaustive):\n1. The model references external data that is not "
                        "present on the target machine, at least not with the same "
                        "location.\n");
        // A later initialization must find the runtime as a fresh instance
        // does (delay lines made from bad values included).
        resetModelArrays();
        return fmiError;
    }
    eventInfo->iterationConverged = fmiTrue;
    eventInfo->stateValueReferencesChanged = fmiFalse;
    // Set without comparing any values: the host has to read the states again after each
    // successful initialization.
    eventInfo->stateValuesChanged = fmiTrue;
    eventInfo->terminateSimulation = fmiFalse;
    double next = instance->timeEvents[tevNextEvent];
    eventInfo->upcomingTimeEvent = next < 1e36 ? fmiTrue : fmiFalse;
    // nextEventTime is written only when an event lies ahead; otherwise it keeps what the caller
    // had there, so it has a meaning only with upcomingTimeEvent set.
    if (eventInfo->upcomingTimeEvent) eventInfo->nextEventTime = next;
    // Set last, so that a failed model call leaves the state as it was.
    instance->state = fmi1Initialized;
    return result;
}

fmiStatus fmiInitialize(fmiComponent c, fmiBoolean toleranceControlled, fmiReal relativeTolerance,
                        fmiEventInfo* eventInfo) {
    (void)relativeTolerance;
    CHECK_CALL(c, callInitialize);
    CHECK_POINTER(eventInfo, "fmiInitialize");
    CHECK_STATE(callInitialize);
    fmiStatus status = instanceInitialize(instance, toleranceControlled, eventInfo);
    // A failed model call leaves no results to check. The tolerance warning goes on to the check
    // and is still the answer when that finds nothing.
    if (status != fmiOK && status != fmiWarning) return status;
    if (checkFiniteResults(instance, "fmiInitialize") != fmiOK) return fmiError;
    return status;
}

fmiStatus instanceEventUpdate(Fmi1Instance* instance, fmiEventInfo* eventInfo) {
    // The state check sits in this body and not in fmiEventUpdate, so that a caller coming
    // straight here passes it too.
    CHECK_STATE(callEventUpdate);
    // Both requests are made in one call, start first and then iterate, so iterationConverged is
    // reported as true at the end and the host needs no loop of its own.
    static const int32_t requests[2] = {requestEventStart, requestEventIterate};
    for (int k = 0; k < 2; k++) {
        int32_t QiErr = callDsblock(instance, requests[k], NULL);
        eventInfo->terminateSimulation = fmiFalse;
        // A termination asked for by the model is no failure: the answer is fmiOK with
        // terminateSimulation set. If the first request ends this way the second is not made, and
        // the other fields of eventInfo are not written.
        if (QiErr == qiTerminated) {
            instanceMessage(instance, fmiOK, "fmiEventUpdate: simulation terminated by model");
            eventInfo->terminateSimulation = fmiTrue;
            return fmiOK;
        }
        if (QiErr != 0) {
            instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d",
                            reportedName(instance, "fmiEventUpdate"), QiErr);
            return fmiError;
        }
    }
    eventInfo->iterationConverged = fmiTrue;
    eventInfo->stateValueReferencesChanged = fmiFalse;
    eventInfo->stateValuesChanged = fmiTrue;
    double next = instance->timeEvents[tevNextEvent];
    eventInfo->upcomingTimeEvent = next < 1e37 ? fmiTrue : fmiFalse;
    if (eventInfo->upcomingTimeEvent) eventInfo->nextEventTime = next;
    return fmiOK;
}

fmiStatus fmiEventUpdate(fmiComponent c, fmiBoolean intermediateResults, fmiEventInfo* eventInfo) {
    (void)intermediateResults;
    CHECK_CALL(c, callEventUpdate);
    CHECK_POINTER(eventInfo, "fmiEventUpdate");
    return instanceEventUpdate(instance, eventInfo);
}

// The answer comes from the step event entry of simulationInfo, cut to its low byte because
// fmiBoolean is a char.
fmiStatus fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean* callEventUpdate) {
    CHECK_CALL(c, callCompletedIntegratorStep);
    CHECK_POINTER(callEventUpdate, "fmiCompletedIntegratorStep");
    *callEventUpdate = (fmiBoolean)(instance->simulationInfo[simStepEvent] & 0xFF);
    if (instance->nonFiniteSet) return checkedStepResults(instance, "fmiCompletedIntegratorStep");
    return fmiOK;
}

void instanceTerminate(Fmi1Instance* instance) { instance->state = fmi1Terminated; }

fmiStatus fmiTerminate(fmiComponent c) {
    CHECK_CALL(c, callTerminate);
    // A slave's integrator is released only by its own terminate or reset.
    instanceTerminate(instance);
    return fmiOK;
}

// The evaluating queries: count check, evaluation when the level is not
// reached, copy. A failed evaluation copies nothing.
static fmiStatus evaluatedQuery(Fmi1Instance* instance, const char* name, const char* countName,
                                double* target, size_t given, const double* source, size_t expected,
                                int32_t request) {
    size_t n = 0;
    fmiStatus status = checkCount(instance, name, countName, given, expected, &n);
    // A level already reached skips the model call; setting the time or the states puts levelDone
    // back to 0 to force a new one.
    if (instance->levelDone < request) {
        int32_t QiErr = callDsblock(instance, request, name);
        // QiErr 1 becomes fmiDiscard and each other nonzero code fmiError. A count warning from
        // above is dropped in both cases.
        if (QiErr != 0) return QiErr == 1 ? fmiDiscard : fmiError;
    }
    // memcpy must not be given a null pointer even for zero bytes, so an empty copy is left out.
    if (n > 0) memcpy(target, source, n * sizeof(double));
    return status;
}

fmiStatus instanceGetDerivatives(Fmi1Instance* instance, double* derivatives, size_t n) {
    return evaluatedQuery(instance, "fmiGetDerivatives", "nx", derivatives, n, instance->xd,
                          instance->nx, requestDerivatives);
}

fmiStatus instanceGetEventIndicators(Fmi1Instance* instance, double* indicators, size_t n) {
    return evaluatedQuery(instance, "fmiGetEventIndicators", "ni", indicators, n, instance->z,
                          instance->ni, requestCrossings);
}

// (The integrator of co-simulation queries through the bodies above: its
// step checks its results once, at the end.)
fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx) {
    CHECK_CALL(c, callGetDerivatives);
    CHECK_ARRAY(derivatives, nx, "fmiGetDerivatives");
    fmiStatus status = instanceGetDerivatives(instance, derivatives, nx);
    if (instance->nonFiniteSet) return checkedDerivatives(instance, status, derivatives, nx);
    return status;
}

fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni) {
    CHECK_CALL(c, callGetEventIndicators);
    CHECK_ARRAY(eventIndicators, ni, "fmiGetEventIndicators");
    fmiStatus status = instanceGetEventIndicators(instance, eventIndicators, ni);
    if (instance->nonFiniteSet)
        return checkedEventIndicators(instance, status, eventIndicators, ni);
    return status;
}

// The source is copied as the instance holds it, so unlike evaluatedQuery this needs no model call
// and has no failure path: the worst answer is the warning for a wrong count.
static fmiStatus copiedQuery(Fmi1Instance* instance, const char* name, double* target, size_t given,
                             const double* source) {
    size_t n = 0;
    fmiStatus status = checkCount(instance, name, "nx", given, instance->nx, &n);
    if (n > 0) memcpy(target, source, n * sizeof(double));
    return status;
}

fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal states[], size_t nx) {
    static const char* const name = "fmiGetContinuousStates";
    CHECK_CALL(c, callGetContinuousStates);
    CHECK_ARRAY(states, nx, name);
    fmiStatus status = copiedQuery(instance, name, states, nx, instance->x);
    if (instance->nonFiniteSet) return checkedStates(instance, status, states, nx);
    return status;
}

fmiStatus fmiGetNominalContinuousStates(fmiComponent c, fmiReal x_nominal[], size_t nx) {
    CHECK_CALL(c, callGetNominalContinuousStates);
    CHECK_ARRAY(x_nominal, nx, "fmiGetNominalContinuousStates");
    return copiedQuery(instance, "fmiGetNominalContinuousStates", x_nominal, nx,
                       instance->nominals);
}

fmiStatus fmiGetStateValueReferences(fmiComponent c, fmiValueReference vrx[], size_t nx) {
    static const char* const name = "fmiGetStateValueReferences";
    CHECK_CALL(c, callGetStateValueReferences);
    CHECK_ARRAY(vrx, nx, name);
    size_t n = 0;
    fmiStatus status = checkCount(instance, name, "nx", nx, instance->nx, &n);
    // The table is not part of the instance and must hold at least nx entries, since only nx
    // limits n.
    if (n > 0) memcpy(vrx, stateValueReferences, n * sizeof(fmiValueReference));
    return status;
}
