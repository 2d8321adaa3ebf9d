// Model-exchange functions and the status queries.
#include <math.h>
#include <string.h>

#include "dsblock5.h"
#include "fmi2CallRules.h"
#include "fmi2Instance.h"
#include "fmi2ResultWriter.h"
#include "fmiCheckedResults.h"
#include "fmiStatusQueries.h"

// Carries an instance through event handling and continuous integration and answers the
// integrator's queries. An event runs from event mode through repeated discrete-state updates
// until the model converges, after which continuous time may begin. Setting time or states, like
// an event update, resets levelDone, and the derivative and indicator queries evaluate the model
// again only when that level is too low for them. Result points are stored around events and after
// completed steps. The instance-level bodies do the work for the exported functions and for
// co-simulation alike.
fmiStatus fmiEnterEventMode(fmiComponent c) {
    static const char* const name = "fmiEnterEventMode";
    CHECK_CALL(c, callEnterEventMode);
    CHECK_STATE(callEnterEventMode);
    instance->instanceState = stateEventMode;
    instanceMessage(instance, fmiOK, "%s done", name);
    return fmiOK;
}

fmiStatus fmiEnterContinuousTimeMode(fmiComponent c) {
    static const char* const name = "fmiEnterContinuousTimeMode";
    CHECK_CALL(c, callEnterContinuousTimeMode);
    CHECK_STATE(callEnterContinuousTimeMode);
    // Forced, because this point can have the same time as the one stored before the event;
    // without force the spacing rule in storeResultPoint would drop it and the values after the
    // event would be lost.
    if (instance->resultGenerationOn == 1) storeResultPoint(instance, 1);
    instance->instanceState = stateContinuousTime;
    instanceMessage(instance, fmiOK, "%s done", name);
    return fmiOK;
}

fmiStatus fmiNewDiscreteStates(fmiComponent c, fmiEventInfo* eventInfo) {
    static const char* const name = "fmiNewDiscreteStates";
    CHECK_CALL(c, callNewDiscreteStates);
    CHECK_POINTER(eventInfo, name);
    CHECK_STATE(callNewDiscreteStates);
    // Stored before the model runs, so the file keeps the values as they were ahead of this
    // update. Each further iteration adds another forced point.
    if (instance->resultGenerationOn == 1) storeResultPoint(instance, 1);
    // stateEventModeNewDiscrete means that the previous call asked for another round, so the model
    // is told to continue that iteration; from another state the call starts a new one.
    if (instance->instanceState == stateEventModeNewDiscrete) {
        eventState = eventStateIterating;
    } else {
        instance->instanceState = stateEventMode;  // after iteration done: a new event begins
        eventState = eventStateFirstCall;
    }
    instance->levelDone = 0;
    instance->eventUpdatePending = 0;
    int32_t converged = 0;
    // No name is passed, since callDsblock would report qiTerminated as a failure although it is a
    // regular ending here; real failures are reported further down.
    int32_t QiErr = callDsblock(instance, requestEventIterate, NULL, &converged);
    if (QiErr == qiTerminated) {
        instanceMessage(instance, fmiOK, "%s: simulation terminated by model", name);
        eventInfo->terminateSimulation = fmiTrue;
        instance->terminatedByModel = 1;
#ifndef SIM_FMI2_RC1
        eventInfo->newDiscreteStatesNeeded = fmiFalse;
        eventInfo->nominalsOfContinuousStatesChanged = fmiFalse;
        eventInfo->valuesOfContinuousStatesChanged = instance->nx > 0;
        eventInfo->nextEventTimeDefined = fmiFalse;
        eventInfo->nextEventTime = definedTimeEventLimit;
        instance->instanceState = stateEventIterationDone;
#endif
        return fmiOK;
    }
    if (QiErr != 0) {
        logHeldModelError(instance, fmiError);
        instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
        return enterErrorState(instance);
    }
    // evaluateModel sets converged when dsblock_ leaves eventState at eventStateNone; otherwise
    // the state chosen here makes the next call continue the iteration.
    if (converged) {
        eventInfo->newDiscreteStatesNeeded = fmiFalse;
        instance->instanceState = stateEventIterationDone;
    } else {
        eventInfo->newDiscreteStatesNeeded = fmiTrue;
        instance->instanceState = stateEventModeNewDiscrete;
    }
    eventInfo->terminateSimulation = fmiFalse;
    eventInfo->nominalsOfContinuousStatesChanged = fmiFalse;
    eventInfo->valuesOfContinuousStatesChanged = instance->nx > 0;
    double nextEvent = instance->timeEvents[tevNextEvent];
    // The comparison is strict: a next event equal to definedTimeEventLimit counts as none, and
    // nextEventTime then keeps whatever the caller had in it.
    eventInfo->nextEventTimeDefined = nextEvent < definedTimeEventLimit;
    if (eventInfo->nextEventTimeDefined) eventInfo->nextEventTime = nextEvent;
    instanceMessage(instance, fmiOK, "%s completed", name);
    return fmiOK;
}

fmiStatus fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean noSetFMUStatePriorToCurrentPoint,
                                     fmiBoolean* enterEventMode, fmiBoolean* terminateSimulation) {
    static const char* const name = "fmiCompletedIntegratorStep";
    CHECK_CALL(c, callCompletedIntegratorStep);
    CHECK_POINTER(enterEventMode, name);
    CHECK_POINTER(terminateSimulation, name);
    if (instance->resultGenerationOn == 1) {
        storeResultPoint(instance, 0);
        // The caller promises not to return to a state before this point, so the buffered points
        // can go to the file; otherwise they stay in the ring, where storeResultPoint can still
        // drop those that a restored state makes obsolete.
        if (noSetFMUStatePriorToCurrentPoint) flushResultPoints(instance);
    }
    *terminateSimulation = instance->terminatedByModel;
    *enterEventMode = instance->simulationInfo[simStepEvent] != 0 ? fmiTrue : fmiFalse;
    // The results are examined only when a non-finite value has been marked, which spares ordinary
    // steps the extra work.
    if (instance->nonFiniteSet) {
        fmiStatus status = checkedStepResults(instance, name);
        if (status != fmiOK) return status;
    }
    instanceMessage(instance, fmiOK, "%s", name);
    return fmiOK;
}

fmiStatus instanceSetTime(FmuInstance* instance, double t) {
    static const char* const name = "fmiSetTime";
    CHECK_STATE(callSetTime);
    if (instance->instanceState == stateEventIterationDone) {
        // A model without continuous states may go from event to event without
        // fmiEnterContinuousTimeMode: setting the time moves it there. With states the call
        // answers fmiWarning and leaves time and state unchanged.
        if (instance->nx != 0) {
            instanceMessage(instance, fmiWarning,
                            "%s: only allowed for discrete models when not in continuous "
                            "time mode",
                            name);
            return fmiWarning;
        }
        instance->instanceState = stateContinuousTime;
    }
    instance->time = t;
    instance->levelDone = 0;
    // The co-simulation step sets the time at every communication point.
    if (messageShown(instance, fmiOK)) instanceMessage(instance, fmiOK, "%s to %g", name, t);
    return fmiOK;
}

fmiStatus fmiSetTime(fmiComponent c, fmiReal time) {
    CHECK_CALL(c, callSetTime);
    // A time that is no number would reach every later evaluation.
    if (!isfinite(time)) {
        instanceMessage(instance, fmiError, "fmiSetTime: time = %g, must be finite", time);
        return fmiError;
    }
    return instanceSetTime(instance, time);
}

fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx) {
    static const char* const name = "fmiSetContinuousStates";
    CHECK_CALL(c, callSetContinuousStates);
    CHECK_ARRAY(x, nx, name);
    fmiStatus status = fmiOK;
    size_t n = nx;
    if (nx != instance->nx) {
        instanceMessage(instance, fmiWarning,
                        "fmiSetContinuousStates: argument nx = %zu is incorrect, should be %zu", nx,
                        instance->nx);
        // With three states, nx = 5 copies three values and nx = 2 copies two, leaving the third
        // state as it was; both answer fmiWarning.
        if (n > instance->nx) n = instance->nx;
        status = fmiWarning;
    }
    instanceMessage(instance, fmiOK, "%s", name);
    // Non-finite states are still copied, but marked, so that the queries take their checking
    // path.
    if (copyTellingNotFinite(instance->x, x, n)) markNonFiniteSet(instance);
    instance->levelDone = 0;
    return status;
}

// Shared shape of the four array queries: count check, evaluation, copy.
static fmiStatus arrayQuery(FmuInstance* instance, const char* name, const char* countName,
                            double* target, size_t n, const double* source, size_t count,
                            int32_t minimumLevel, int32_t request) {
    fmiStatus status = fmiOK;
    if (n != count) {
        instanceMessage(instance, fmiWarning, "%s: argument %s = %zu is incorrect, should be %zu",
                        name, countName, n, count);
        if (n > count) n = count;
        status = fmiWarning;
    }
    // A negative request means the source needs no evaluation. Otherwise a levelDone at or above
    // minimumLevel shows that the array is current: at level 4 both derivatives (2) and indicators
    // (4) are copied directly, at level 2 the indicators still need a call.
    if (request >= 0 && instance->levelDone < minimumLevel) {
        // Without the name: the model's text is the export's to report (the
        // integrator's callbacks use these bodies too).
        int32_t QiErr = callDsblock(instance, request, NULL, NULL);
        if (QiErr != 0)
            instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
        // QiErr 1 leaves the instance usable, so the caller can try again, for instance with a
        // smaller step; other errors end it through enterErrorState. Both return before the copy,
        // leaving target untouched.
        if (QiErr == 1) return fmiDiscard;
        if (QiErr != 0) return enterErrorState(instance);
    }
    // memcpy must not get a null pointer even for zero bytes, and an empty array may be null.
    if (n > 0) memcpy(target, source, n * sizeof(double));
    // The integrator's callbacks come here for every evaluation: no call
    // for a message that would be dropped.
    if (messageShown(instance, fmiOK)) instanceMessage(instance, fmiOK, "%s", name);
    return status;
}

fmiStatus instanceGetDerivatives(FmuInstance* instance, double* derivatives, size_t n) {
    static const char* const name = "fmiGetDerivatives";
    CHECK_STATE(callGetDerivatives);
    return arrayQuery(instance, name, "nx", derivatives, n, instance->xd, instance->nx, 2,
                      requestDerivatives);
}

fmiStatus instanceGetEventIndicators(FmuInstance* instance, double* indicators, size_t n) {
    static const char* const name = "fmiGetEventIndicators";
    CHECK_STATE(callGetEventIndicators);
    return arrayQuery(instance, name, "ni", indicators, n, instance->z, instance->ni, 4,
                      requestCrossings);
}

// The model's text of a failed evaluation goes with the answer.
static fmiStatus withModelError(FmuInstance* instance, fmiStatus status) {
    if (status == fmiDiscard || status == fmiError) logHeldModelError(instance, status);
    return status;
}

// (The integrator of co-simulation queries through the bodies above: its
// step checks its results once, at the end.)
fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx) {
    CHECK_CALL(c, callGetDerivatives);
    CHECK_ARRAY(derivatives, nx, "fmiGetDerivatives");
    fmiStatus status = withModelError(instance, instanceGetDerivatives(instance, derivatives, nx));
    if (instance->nonFiniteSet) return checkedDerivatives(instance, status, derivatives, nx);
    return status;
}

fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni) {
    CHECK_CALL(c, callGetEventIndicators);
    CHECK_ARRAY(eventIndicators, ni, "fmiGetEventIndicators");
    fmiStatus status =
        withModelError(instance, instanceGetEventIndicators(instance, eventIndicators, ni));
    if (instance->nonFiniteSet)
        return checkedEventIndicators(instance, status, eventIndicators, ni);
    return status;
}

fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal x[], size_t nx) {
    static const char* const name = "fmiGetContinuousStates";
    CHECK_CALL(c, callGetContinuousStates);
    CHECK_ARRAY(x, nx, name);
    CHECK_STATE(callGetContinuousStates);
    // The states are held in the instance, so request -1 skips the evaluation and the level 0 is
    // not consulted.
    fmiStatus status = arrayQuery(instance, name, "nx", x, nx, instance->x, instance->nx, 0, -1);
    if (instance->nonFiniteSet) return checkedStates(instance, status, x, nx);
    return status;
}

fmiStatus fmiGetNominalsOfContinuousStates(fmiComponent c, fmiReal x_nominal[], size_t nx) {
    static const char* const name = "fmiGetNominalsOfContinuousStates";
    CHECK_CALL(c, callGetNominalsOfContinuousStates);
    CHECK_ARRAY(x_nominal, nx, name);
    return arrayQuery(instance, name, "nx", x_nominal, nx, instance->nominals, instance->nx, 0, -1);
}

// Status queries of co-simulation.

FMI_STATUS_QUERIES(FmuInstance)

fmiStatus fmiGetBooleanStatus(fmiComponent c, const fmiStatusKind s, fmiBoolean* value) {
    CHECK_CALL(c, callGetBooleanStatus);
    if (s == fmiTerminated) {
        // The pointer is tested only for the kind that writes through it; other kinds go to
        // unknownStatusKind.
        CHECK_POINTER(value, "fmiGetBooleanStatus");
        *value = instance->terminatedByModel;
        return fmiOK;
    }
    return unknownStatusKind(instance, "fmiGetBooleanStatus", s);
}
