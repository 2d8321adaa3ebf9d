// Experiment set-up, initialization, terminate, reset and the event update.
#include <math.h>
#include <string.h>

#include "dsblock5.h"
#include "fmi2CallRules.h"
#include "fmi2Cosim.h"
#include "fmi2Instance.h"
#include "fmi2ResultWriter.h"
#include "fmiCheckedResults.h"
#include "messages.h"

// The values an experiment cannot have: a tolerance, when defined, that is
// NaN, infinite or negative; a start time that is NaN or infinite; a stop
// time, when defined, that is NaN or before the start. A value that is not
// defined is ignored, whatever it is. The refusal changes nothing.
static fmiStatus refuseExperiment(FmuInstance* instance, fmiBoolean toleranceDefined,
                                  double tolerance, double startTime, fmiBoolean stopTimeDefined,
                                  double stopTime) {
    static const char* const name = "fmiSetupExperiment";
    // The negated form also catches NaN, for which isfinite is false; a tolerance of 0 passes. The
    // chain is ordered so that the last comparison sees a finite start and a stop that is a
    // number. Start 2 with stop 2 or stop +infinity is accepted, start 2 with stop 1.5 is not.
    if (toleranceDefined && !(isfinite(tolerance) && tolerance >= 0.0))
        instanceMessage(instance, fmiError, "%s: tolerance = %g, must be finite and not negative",
                        name, tolerance);
    else if (!isfinite(startTime))
        instanceMessage(instance, fmiError, "%s: startTime = %g, must be finite", name, startTime);
    else if (stopTimeDefined && isnan(stopTime))
        instanceMessage(instance, fmiError, "%s: stopTime = %g, must be a number", name, stopTime);
    else if (stopTimeDefined && stopTime < startTime)
        instanceMessage(instance, fmiError, "%s: stopTime = %.17g is before startTime = %.17g",
                        name, stopTime, startTime);
    else
        return fmiOK;
    return fmiError;
}

// Only records the experiment: the model is not called and the time does not move until
// initialization is entered. fmiReset leaves these fields alone, so a host that resets and
// initializes again without a new set-up repeats the same experiment.
fmiStatus fmiSetupExperiment(fmiComponent c, fmiBoolean toleranceDefined, fmiReal tolerance,
                             fmiReal startTime, fmiBoolean stopTimeDefined, fmiReal stopTime) {
    // CHECK_CALL also brings `instance` into scope from the handle c, so it has to stand before
    // the first use of the record in every export here.
    CHECK_CALL(c, callSetupExperiment);
    if (refuseExperiment(instance, toleranceDefined, tolerance, startTime, stopTimeDefined,
                         stopTime) != fmiOK)
        return fmiError;
    instance->startTime = startTime;
    instance->stopTimeDefined = stopTimeDefined;
    instance->stopTime = stopTime;
#ifdef SIM_FMI2_RC1
    instance->toleranceDefined = toleranceDefined;
    instance->tolerance = tolerance;
#else
    // Model exchange leaves integration to the host, so a tolerance defined there is dropped: 1e-4
    // is answered with a warning, stored as undefined and 0.0, and the call still returns fmiOK.
    // In co-simulation the stored value later reaches cosimSetUp.
    if (toleranceDefined == 0 || instance->fmuType == fmiCoSimulation) {
        instance->toleranceDefined = toleranceDefined;
        instance->tolerance = tolerance;
    } else {
        instanceMessage(instance, fmiWarning,
                        "fmiSetupExperiment: tolerance control not supported for fmuType "
                        "fmiModelExchange, setting toleranceDefined to fmiFalse");
        instance->toleranceDefined = 0;
        instance->tolerance = 0.0;
    }
#endif
    return fmiOK;
}

// (Called in the instantiated state only: its callers' rows.)
fmiStatus fmiInitialize(FmuInstance* instance) {
    // A reset instance whose model had terminated can run again.
    instance->terminatedByModel = 0;
    initTimeEventRecord(instance->timeEvents, instance->simulationInfo);
    instance->levelDone = -1;
    // eventState is global and tells the model which initialization call this is:
    // finishInitialization sends the same requestInitialize under eventStateLeavingInitialization.
    // It must therefore be set before callDsblock.
    eventState = eventStateFirstCall;
    int32_t QiErr = callDsblock(instance, requestInitialize, NULL, NULL);
    if (QiErr != 0) {
        logHeldModelError(instance, fmiError);
        instanceMessage(instance, fmiError, "fmiInitialize: dsblock_ failed, QiErr = %d", QiErr);
        instanceMessage(instance, fmiError,
                        "Unless otherwise indicated by error messages, possible errors are "
                        "(non-exhaustive):\nThe model references external data that is not "
                        "present on the target machine, at least not with the same "
                        "location.\n");
        // Callers return this answer at once, before they store stateInitializationMode, so a
        // failed initialization never appears as an entered one.
        return enterErrorState(instance);
    }
    // Opened only after the model has initialized without error. fmiTerminateModel closes it under
    // the same flag, and freeing the instance closes it if the host never terminated.
    if (instance->resultGenerationOn == 1) setUpResultWriter(instance);
    return fmiOK;
}

fmiStatus fmiEnterModelInitializationMode(FmuInstance* instance) {
    static const char* const name = "fmiEnterModelInitializationMode";
    CHECK_STATE(callEnterModelInitializationMode);
#ifdef SIM_FMI2_RC1
    if (instance->toleranceDefined == 1)
        instanceMessage(instance, fmiWarning, "fmiInitialize: tolerance control not supported");
#endif
    // The run starts at the experiment's start time, as co-simulation does,
    // so that a run after a reset repeats the first.
    instance->time = instance->startTime;
    instance->levelDone = 0;
    fmiStatus status = fmiInitialize(instance);
    if (status != fmiOK) return status;
    // The state moves last; until here a failure leaves through the return above.
    instance->instanceState = stateInitializationMode;
    instanceMessage(instance, fmiOK, "%s completed", name);
    return fmiOK;
}

// The co-simulation counterpart of the entry above: it takes the experiment as arguments, and also
// prepares the integrator when the model does not integrate inline. The stop time is stored only
// once the model has initialized.
fmiStatus fmiEnterSlaveInitializationMode(FmuInstance* instance, double tolerance, double startTime,
                                          int32_t stopTimeDefined, double stopTime) {
    static const char* const name = "fmiEnterSlaveInitializationMode";
    // A refused call must not move the time first.
    CHECK_STATE(callEnterSlaveInitializationMode);
    instanceSetTime(instance, startTime);
    fmiStatus status = fmiInitialize(instance);
    if (status != fmiOK) return status;
    instance->eventUpdatePending = 0;
    instance->stopTime = stopTime;
    instance->stopTimeDefined = stopTimeDefined;
    // Read after fmiInitialize because simulationInfo is shared with the model and is prepared in
    // that call. A non-zero entry means that no integrator is set up here, and fmiTerminateSlave
    // tests the same entry before it asks for integrator statistics.
    if (instance->simulationInfo[simInlineIntegration] == 0) {
        if (cosimSetUp(instance, tolerance) != 0) return fmiFatal;
    }
    instance->instanceState = stateInitializationMode;
    instanceMessage(instance, fmiOK, "%s completed", name);
    if (instance->simulationInfo[simInlineIntegration] != 0) inlineIntegration = 1;
    return fmiOK;
}

fmiStatus fmiEnterInitializationMode(fmiComponent c) {
    // The export's own row is checked here, and the chosen body then checks its row with
    // CHECK_STATE, since the bodies can also be called directly. A change to the permitted states
    // has to keep both rows in agreement.
    CHECK_CALL(c, callEnterInitializationMode);
    if (instance->fmuType == fmiCoSimulation)
        return fmiEnterSlaveInitializationMode(instance, instance->tolerance, instance->startTime,
                                               instance->stopTimeDefined, instance->stopTime);
    return fmiEnterModelInitializationMode(instance);
}

// (Called in initialization mode only: its callers' rows.)
fmiStatus finishInitialization(FmuInstance* instance, const char* name, int32_t newState) {
    // Initialization takes two model calls: fmiInitialize makes the first on entry, and this one
    // closes the phase after the host has had its chance to set values. On failure newState is not
    // stored.
    eventState = eventStateLeavingInitialization;
    int32_t QiErr = callDsblock(instance, requestInitialize, NULL, NULL);
    if (QiErr != 0) {
        // The host must learn of the failure also with logging off.
        logHeldModelError(instance, fmiError);
        instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
        return enterErrorState(instance);
    }
    eventState = eventStateNone;
    // Stored before the check of results, because that check can answer through enterErrorState;
    // in the reverse order newState would overwrite whatever state the error path had set.
    instance->instanceState = newState;
    return checkFiniteResults(instance, name);
}

// Shared by both instance kinds; id selects the rule to check and also the name used in messages,
// so the two cannot drift apart.
static fmiStatus exitInitialization(FmuInstance* instance, CallId id, int32_t newState) {
    const char* name = callRules[id].name;
    CHECK_STATE(id);
    fmiStatus status = finishInitialization(instance, name, newState);
    if (status != fmiOK) return status;
    instanceMessage(instance, fmiOK, "%s completed", name);
    return fmiOK;
}

// Model exchange continues in event mode, where the host runs the event iteration before
// continuous time. The co-simulation exit below goes straight to stateContinuousTime.
fmiStatus fmiExitModelInitializationMode(FmuInstance* instance) {
    return exitInitialization(instance, callExitModelInitializationMode, stateEventMode);
}

fmiStatus fmiExitSlaveInitializationMode(fmiComponent c) {
    CHECK_CALL(c, callExitSlaveInitializationMode);
    return exitInitialization(instance, callExitSlaveInitializationMode, stateContinuousTime);
}

fmiStatus fmiExitInitializationMode(fmiComponent c) {
    CHECK_CALL(c, callExitInitializationMode);
    // The slave function is an export in its own right and takes the handle, so it repeats the
    // call check under its own row; the model body takes the record directly.
    if (instance->fmuType == fmiCoSimulation) return fmiExitSlaveInitializationMode(instance);
    return fmiExitModelInitializationMode(instance);
}

// Checks no state itself, so callers must have done so. The record's variable arrays and
// experiment survive; fmiReset is what refills them. Co-simulation is not announced here because
// fmiTerminateSlave logs its own completion.
fmiStatus fmiTerminateModel(FmuInstance* instance) {
    if (instance->fmuType != fmiCoSimulation) instanceMessage(instance, fmiOK, "fmiTerminateModel");
    if (instance->resultGenerationOn == 1) finishResultWriter(instance);
    resetModelArrays();
    instance->instanceState = stateTerminated;
    return fmiOK;
}

fmiStatus fmiTerminateSlave(FmuInstance* instance) {
    static const char* const name = "fmiTerminateSlave";
    CHECK_STATE(callTerminateSlave);
    if (instance->simulationInfo[simInlineIntegration] == 0) cosimStatistics(instance);
    fmiStatus status = fmiTerminateModel(instance);
    instanceMessage(instance, fmiOK, "%s completed", name);
    return status;
}

fmiStatus fmiTerminate(fmiComponent c) {
    CHECK_CALL(c, callTerminate);
    if (instance->fmuType == fmiCoSimulation) return fmiTerminateSlave(instance);
    return fmiTerminateModel(instance);
}

// Each block has one element more than its count at allocation. With nx raised from 0 to 1 the
// state arrays are exactly full, so clearing nx + 1 entries would write past the end.
static void clearComputedArrays(FmuInstance* instance) {
    // The used entries only: co-simulation may have raised nx from 0 to 1
    // for its dummy state, which then fills the one allocated element.
    memset(instance->xd, 0, instance->nx * sizeof(double));
    memset(instance->y, 0, instance->ny * sizeof(double));
    memset(instance->w, 0, instance->nw * sizeof(double));
    memset(instance->z, 0, instance->ni * sizeof(double));
}

// Ends a run that is still open, reloads the model's start values and returns to
// stateInstantiated, keeping the same record, callbacks and string slots. Termination has to come
// first, since it closes the results and needs the state of the old run.
fmiStatus fmiReset(fmiComponent c) {
    static const char* const name = "fmiReset";
    CHECK_CALL(c, callReset);
    instanceMessage(instance, fmiOK, "%s...", name);
#ifdef SIM_FMI2_RC1
    if (instance->fmuType != fmiCoSimulation) {
        instanceMessage(instance, fmiWarning, "%s: Not implemented for Model Exchange", name);
        return fmiWarning;
    }
#endif
    if (instance->instanceState == stateInstantiated) {
        instanceMessage(instance, fmiOK, "%s: already reset, ignoring call", name);
        return fmiOK;
    }
    fmiStatus status = fmiOK;
    if (instance->instanceState != stateTerminated) {
        status = instance->fmuType == fmiCoSimulation ? fmiTerminateSlave(instance)
                                                      : fmiTerminateModel(instance);
        // A warning does not stop the reset; it is kept in status and becomes the final answer.
        if (status != fmiOK && status != fmiWarning) return status;
    }
    // Also after a failure that only marked the instance terminated (one in
    // initialization): the runtime's model arrays and delay lines start
    // cleared, as a new instance finds them.
    resetModelArrays();
    // setStartValues writes pointers to the model's own texts into the table it is given.
    // Instantiation could pass sp because no slots existed yet; here that would lose the slots'
    // addresses, so a separate table is used. It is made at the first reset that needs it, reused
    // later and released with the instance. Without string parameters it stays NULL.
    if (instance->defaultStrings == NULL && instance->nsp > 0) {
        instance->defaultStrings = (char**)instance->allocateMemory(instance->nsp, sizeof(char*));
        if (instance->defaultStrings == NULL) {
            // Logged before the release, because the logger is reached through the record. After
            // this answer the host's handle is no longer valid.
            instanceMessage(instance, fmiFatal, "%s failed: out of Memory", name);
            fmiFreeModelInstance(instance);
            return fmiFatal;
        }
    }
    int32_t QiErr = 0;
    // Drops any text held from an earlier call, so that what is logged on failure belongs to this
    // declaration.
    clearHeldModelError();
    setStartValues(instance->x, instance->dp, instance->defaultStrings, &QiErr);
    for (size_t i = 0; i < instance->nsp; i++) {
        const char* text = instance->defaultStrings[i];
        // The slot is zeroed in full and at most 500 of its 501 bytes are copied, so the text
        // stays terminated: 600 characters are cut to 500. A null default leaves an empty text,
        // and a shorter one leaves no remains of the old value.
        memset(instance->sp[i], 0, stringSlotSize);
        if (text != NULL) strncpy(instance->sp[i], text, stringSlotSize - 1);
    }
    if (QiErr != 0) {
        logHeldModelError(instance, fmiError);
        instanceMessage(instance, fmiError, "%s: declare_ failed, QiErr = %d", name, QiErr);
        return enterErrorState(instance);
    }
    // The computed arrays return to their state after instantiation, so that
    // a run after the reset repeats the first (models take start vectors of
    // their algebraic systems from them).
    clearComputedArrays(instance);
    // As after instantiation; the next initialization starts at the start time.
    instance->time = instance->startTime;
    instance->levelDone = 0;
    instance->eventUpdatePending = 0;
    // The start values have replaced what the host set, so steps need not check their results
    // until another value that is no number is set.
    instance->nonFiniteSet = 0;
    instance->instanceState = stateInstantiated;
    instanceMessage(instance, status, "%s completed", name);
    return status;
}

// Runs the model twice, first to start the event and then to iterate it. The first call uses the
// eventState its caller left, so callers must set that beforehand. Acting on *terminated,
// including any change of instanceState, is also left to them.
fmiStatus instanceEventUpdate(FmuInstance* instance, int32_t* terminated) {
    static const int32_t requests[2] = {requestEventStart, requestEventIterate};
    for (int k = 0; k < 2; k++) {
        if (k == 1) {
            eventState = eventStateNone;
            instance->levelDone = 0;
        }
        int32_t QiErr = callDsblock(instance, requests[k], NULL, NULL);
        *terminated = 0;
        // Tested before the general error check, which would otherwise report the model's own wish
        // to stop as a failure. In the first pass it also skips the second request; the answer is
        // fmiOK with *terminated at 1.
        if (QiErr == qiTerminated) {
            instanceMessage(instance, fmiOK, "event updating: simulation terminated by model");
            *terminated = 1;
            return fmiOK;
        }
        if (QiErr != 0) {
            logHeldModelError(instance, fmiError);
            instanceMessage(instance, fmiError, "event updating: dsblock_ failed, QiErr = %d",
                            QiErr);
            return enterErrorState(instance);
        }
    }
    return fmiOK;
}
