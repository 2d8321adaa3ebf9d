// Co-simulation: the slave's life cycle, input and output derivatives, the
// communication step and the refused asynchronous functions.
#include <math.h>
#include <string.h>

#include "cosim.h"
#include "dsblock5.h"
#include "fmi1Cosim.h"
#include "fmi1CallRules.h"
#include "fmi1Instance.h"
#include "fmiCheckedResults.h"
#include "fmiCommon.h"
#include "fmiStatusQueries.h"
#include "messages.h"

// Runs the model as a co-simulation slave on top of the model exchange bodies, leaving the
// integration to the co-simulation core. A run starts in fmiInitializeSlave, which sets the time,
// initializes the model and then sets up the integrator, goes on through fmiDoStep and ends in
// fmiTerminateSlave; fmiResetSlave leads back to the instantiated state. The integrator record
// ties the functions together: input derivatives are stored in it, output derivatives are
// estimated from the earlier outputs it keeps, and steps and derivative calls are refused while it
// is missing.
static const double twoPowMinus50 = 8.881784197001252e-16;

// Goes with the typedefs of fmi1Types.h: 32-bit value references and integers, double reals and
// char booleans. The two must change together, as a host compares this text with its own types.
const char* fmiGetTypesPlatform(void) { return "standard32"; }

static Fmi1Instance* instantiateSlaveBody(fmiString instanceName, fmiString fmuGUID,
                                          fmiReal timeout, fmiBoolean interactive,
                                          fmiCoSimulationCallbackFunctions functions,
                                          fmiBoolean loggingOn) {
    fmiCallbackFunctions modelFunctions = {functions.logger, functions.allocateMemory,
                                           functions.freeMemory};
    Fmi1Instance* instance = instantiateModelBody(instanceName, fmuGUID, modelFunctions, loggingOn);
    if (instance == NULL) return NULL;
    instance->kind = fmi1CoSimulation;
    // Options that are not supported only warn; the instance is returned all the same.
    if (functions.stepFinished != NULL)
        instanceMessage(instance, fmiWarning,
                        "fmiInstantiateSlave: Callback function stepFinished != NULL but "
                        "asynchronous fmiDoStep is not supported");
    if (timeout > 0)
        instanceMessage(instance, fmiWarning, "fmiInstantiateSlave: timeout != 0 is not supported");
    if (interactive != 0)
        instanceMessage(instance, fmiWarning, "fmiInstantiateSlave: interactive not supported");
    return instance;
}

fmiComponent fmiInstantiateSlave(fmiString instanceName, fmiString fmuGUID, fmiString fmuLocation,
                                 fmiString mimeType, fmiReal timeout, fmiBoolean visible,
                                 fmiBoolean interactive, fmiCoSimulationCallbackFunctions functions,
                                 fmiBoolean loggingOn) {
    (void)fmuLocation;
    (void)mimeType;
    (void)visible;
    INSTANTIATION_CALL(
        instantiateSlaveBody(instanceName, fmuGUID, timeout, interactive, functions, loggingOn));
}

void fmiFreeSlaveInstance(fmiComponent c) { fmiFreeModelInstance(c); }

// The times a run cannot have: a start that is NaN or infinite; a stop,
// when defined, that is NaN or before the start (one not defined is
// ignored). Reported; 1 when refused.
static int refuseExperiment(Fmi1Instance* instance, double tStart, fmiBoolean stopTimeDefined,
                            double tStop) {
    static const char* const name = "fmiInitializeSlave";
    // The order of the tests matters: a comparison with NaN is false, so a NaN stop time would
    // slip through the last test if isnan did not come first. A stop time equal to the start is
    // accepted, and so is plus infinity, which makes the excess in fmiDoStep minus infinity and so
    // never ends a run.
    if (!isfinite(tStart))
        instanceMessage(instance, fmiError, "%s: tStart = %g, must be finite", name, tStart);
    else if (stopTimeDefined && isnan(tStop))
        instanceMessage(instance, fmiError, "%s: tStop = %g, must be a number", name, tStop);
    else if (stopTimeDefined && tStop < tStart)
        instanceMessage(instance, fmiError, "%s: tStop = %.17g is before tStart = %.17g", name,
                        tStop, tStart);
    else
        return 0;
    return 1;
}

fmiStatus fmiInitializeSlave(fmiComponent c, fmiReal tStart, fmiBoolean StopTimeDefined,
                             fmiReal tStop) {
    CHECK_CALL(c, callInitializeSlave);
    // A refused call must leave the running slave's time and flags alone.
    CHECK_STATE(callInitializeSlave);
    fmiEventInfo eventInfo;
    memset(&eventInfo, 0, sizeof eventInfo);
    if (refuseExperiment(instance, tStart, StopTimeDefined, tStop)) return fmiError;
    instance->isCoSimulation = 1;
    // A flag left from an earlier run would make fmiDoStep refuse the first step of this one.
    instance->terminatedByModel = 0;
    // Has to precede instanceInitialize, which takes no start time of its own and calls the model
    // with the instance as it stands.
    instanceSetTime(instance, tStart);
    fmiStatus status = instanceInitialize(instance, fmiFalse, &eventInfo);
    // Tolerance control is passed as false, so no warning can come back and a status other than
    // fmiOK means that the model call failed.
    if (status != fmiOK) return status;
    instance->tStop = tStop;
    instance->stopTimeDefined = StopTimeDefined;
    instance->inputsChanged = 0;
    if (cosimSetUp(instance) != 0) return fmiFatal;
    instance->state = fmi1Initialized;
    return checkFiniteResults(instance, "fmiInitializeSlave");
}

// Statistics and release of the integrator, then terminate.
static void terminateRun(Fmi1Instance* instance) {
    cosimStatistics(instance);
    instanceTerminate(instance);
}

fmiStatus fmiTerminateSlave(fmiComponent c) {
    CHECK_CALL(c, callTerminateSlave);
    CHECK_STATE(callTerminateSlave);
    // Already terminated: a warning, and nothing to do.
    if (instance->state == fmi1Terminated) {
        cosimReleaseIntegrator(instance);  // none is left by the paths that lead here
        return fmiWarning;
    }
    terminateRun(instance);
    return fmiOK;
}

fmiStatus fmiResetSlave(fmiComponent c) {
    CHECK_CALL(c, callResetSlave);
    // Only a running slave has statistics to report; an instantiated or terminated one goes
    // straight to the clearing.
    if (instance->state == fmi1Initialized) terminateRun(instance);
    // Whatever path led here, no integrator record outlives the run.
    cosimReleaseIntegrator(instance);
    // As after instantiation: start values, cleared computed values and
    // inputs, time 0, and the runtime's model arrays and delay lines
    // cleared, so that the same calls repeat the first run.
    memset(instance->xd, 0, instance->nx * sizeof(double));
    memset(instance->u, 0, instance->nu * sizeof(double));
    memset(instance->y, 0, instance->ny * sizeof(double));
    memset(instance->w, 0, instance->nw * sizeof(double));
    memset(instance->z, 0, instance->ni * sizeof(double));
    resetModelArrays();
    instance->time = 0.0;
    instance->levelDone = 0;
    instance->isCoSimulation = 0;
    instance->terminatedByModel = 0;
    instance->inputsChanged = 0;
    // The values that set this mark are cleared above or replaced by start values below, so
    // queries can go back to their unchecked path.
    instance->nonFiniteSet = 0;
    instance->state = fmi1Instantiated;
    int32_t QiErr = 0;
    // States and parameters are not zeroed above because they are written here, which also undoes
    // what the host had set.
    setStartValues(instance->x, instance->dp, NULL, &QiErr);
    if (QiErr != 0) {
        instanceMessage(instance, fmiError, "fmiResetSlave: declare_ failed, QiErr = %d", QiErr);
        return fmiError;
    }
    return fmiOK;
}

static fmiStatus noIntegrator(Fmi1Instance* instance, const char* name) {
    instanceMessage(instance, fmiError, "%s: no integrator, slave is not initialized", name);
    return fmiError;
}

fmiStatus fmiSetRealInputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                     const fmiInteger order[], const fmiReal value[]) {
    static const char* const name = "fmiSetRealInputDerivatives";
    CHECK_CALL(c, callSetRealInputDerivatives);
    CHECK_ARRAY(vr, nvr, name);
    CHECK_ARRAY(order, nvr, name);
    CHECK_ARRAY(value, nvr, name);
    // (Marked also when refused below: the mark only makes steps look.)
    for (size_t i = 0; i < nvr; i++)
        if (notFinite(value[i])) markNonFiniteSet(instance);
    // The limit counts entries, not different inputs: with 2 inputs, 3 entries are refused even if
    // two of them name the same one.
    if (nvr > instance->nu) {
        instanceMessage(instance, fmiError, "%s: invalid nvr = %d (number of inputs = %d)", name,
                        (int)nvr, (int)instance->nu);
        return fmiError;
    }
    IntegratorData* data = instance->integratorData;
    if (data == NULL || data->inputDerivatives == NULL) return noIntegrator(instance, name);
    // An empty call sets nothing, as an empty fmiSetReal.
    if (nvr == 0) return fmiOK;
    // Holds the resolved index of each entry, so that all references are checked before the
    // integrator core gets the whole set. It comes from the host's allocator and must go back
    // through freeMemory on both ways out of the code below.
    size_t* inputs = (size_t*)instance->allocateMemory(nvr, sizeof(size_t));
    if (inputs == NULL) {
        instanceMessage(instance, fmiError, "%s: out of memory", name);
        return fmiError;
    }
    for (size_t i = 0; i < nvr; i++) {
        const char* refusal = NULL;
        if (order[i] != 1) {
            instanceMessage(instance, fmiError, "%s: derivative order %d is not supported", name,
                            (int)order[i]);
            refusal = name;
        } else if (referenceCategory(vr[i]) != inputVariable) {
            instanceMessage(instance, fmiError, "%s: variable is not input", name);
            refusal = name;
        } else if (referenceIndex(vr[i]) >= instance->nu) {
            instanceMessage(instance, fmiError, "%s: cannot set #r%u#  ", name, vr[i]);
            refusal = name;
        }
        // If entry 2 is refused, inputs[0] and inputs[1] are already resolved; their values are
        // stored directly and the call ends without reaching cosimStoreInputDerivatives.
        if (refusal != NULL) {
            // The entries before the refused one stay stored.
            for (size_t k = 0; k < i; k++) data->inputDerivatives[inputs[k]] = value[k];
            instance->freeMemory(inputs);
            return fmiError;
        }
        inputs[i] = referenceIndex(vr[i]);
    }
    int refused = cosimStoreInputDerivatives(instance, inputs, value, nvr);
    instance->freeMemory(inputs);
    if (refused) return noIntegrator(instance, name);
    return fmiOK;
}

// A refused output derivative still leaves defined values: 0 from the
// refused entry on.
static fmiStatus refuseOutputDerivatives(double value[], size_t from, size_t nvr) {
    // With from = 0 the whole array is cleared; with from = i the estimates before entry i are
    // kept.
    for (size_t i = from; i < nvr; i++) value[i] = 0.0;
    return fmiError;
}

fmiStatus fmiGetRealOutputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                      const fmiInteger order[], fmiReal value[]) {
    static const char* const name = "fmiGetRealOutputDerivatives";
    CHECK_CALL(c, callGetRealOutputDerivatives);
    CHECK_ARRAY(vr, nvr, name);
    CHECK_ARRAY(order, nvr, name);
    CHECK_ARRAY(value, nvr, name);
    IntegratorData* data = instance->integratorData;
    if (data == NULL || data->previousOutputs == NULL) {
        noIntegrator(instance, name);
        return refuseOutputDerivatives(value, 0, nvr);
    }
    double dt = instance->time - data->previousOutputsTime;
    // An empty call asks for nothing, as an empty fmiGetReal.
    if (nvr == 0) return fmiOK;
    if (nvr > instance->ny) {
        instanceMessage(instance, fmiError, "%s: invalid nvr = %d (number of outputs = %d)", name,
                        (int)nvr, (int)instance->ny);
        return refuseOutputDerivatives(value, 0, nvr);
    }
    // The outputs must belong to the current time, because the difference formed below is divided
    // by the time elapsed up to it.
    if (callDsblock(instance, requestOutputs, name) != 0)
        return refuseOutputDerivatives(value, 0, nvr);
    // A value delivered with a warning makes the call's answer a warning.
    fmiStatus status = fmiOK;
    for (size_t i = 0; i < nvr; i++) {
        if (order[i] <= 0) {
            instanceMessage(instance, fmiError, "%s: derivative order 0 is not allowed", name);
            return refuseOutputDerivatives(value, i, nvr);
        }
        // Higher orders are answered with 0 without a message, and before the reference is looked
        // at, so here even a reference that is no output passes.
        if (order[i] >= 2) {
            value[i] = 0.0;
            continue;
        }
        if (referenceCategory(vr[i]) != outputVariable) {
            instanceMessage(instance, fmiError, "%s: variable is not output", name);
            return refuseOutputDerivatives(value, i, nvr);
        }
        uint32_t index = referenceIndex(vr[i]);
        if (index >= instance->ny) {
            instanceMessage(instance, fmiError, "%s: cannot get r#%u#", name, vr[i]);
            return refuseOutputDerivatives(value, i, nvr);
        }
        if (dt > 0) {
            // Slope between the stored outputs and the current ones: an output that went from 2.5
            // to 3.0 over dt = 0.1 gives 5.0. It is an average over that interval, not the
            // derivative at its end.
            value[i] = (instance->y[index] - data->previousOutputs[index]) / dt;
        } else {
            // No time has passed since the outputs were stored, so there is no slope to form and
            // the division is avoided. The loop goes on, and the call as a whole answers a
            // warning.
            instanceMessage(instance, fmiWarning,
                            "%s: time interval for estimate is %f, returning 0", name, dt);
            value[i] = 0.0;
            status = fmiWarning;
        }
    }
    if (instance->nonFiniteSet) return checkedOutputDerivatives(instance, status, value, nvr);
    return status;
}

fmiStatus fmiDoStep(fmiComponent c, fmiReal currentCommunicationPoint,
                    fmiReal communicationStepSize, fmiBoolean newStep) {
    static const char* const name = "fmiDoStep";
    CHECK_CALL(c, callDoStep);
    double t = instance->time;
    double h = communicationStepSize;
    // The host's point may differ from the slave's time by rounding only. The bound grows with the
    // time: at t = 3 it is 4 * 2^-50, about 3.6e-15. The added 1.0 keeps it above zero at t = 0,
    // where an exact match would otherwise fail the strict comparison.
    double d = fabs(t - currentCommunicationPoint);
    // Written so that a NaN communication point is refused as well.
    if (!(d < (fabs(t) + 1.0) * twoPowMinus50)) {
        instanceMessage(instance, fmiDiscard,
                        "fmiDoStep: currentCommunicationPoint = %.16f, expected %.16f",
                        currentCommunicationPoint, t);
        return fmiDiscard;
    }
    // Tested before the integrator, so that a terminated slave gets this message and not the one
    // about missing initialization.
    if (instance->state == fmi1Terminated || instance->terminatedByModel) {
        instanceMessage(instance, fmiError, "fmiDoStep: model terminated in previous step");
        return fmiError;
    }
    if (instance->state != fmi1Initialized || instance->integratorData == NULL)
        return noIntegrator(instance, name);
    if (h != 0.0) {
        if (!newStep) {
            instanceMessage(instance, fmiError, "fmiDoStep: newStep = fmiFalse not supported");
            return fmiError;
        }
        // The end is counted from the host's point, not from the slave's time, so that a rounding
        // difference between the two does not shift it. The small difference is added to h first.
        double end = t + (d > 0.0 ? h + (currentCommunicationPoint - t) : h);
        // An end slightly past the stop time counts as rounding: with tStop = 1 up to 4 * 2^-50,
        // about 3.6e-15, is let through and left to the core to clip, while 1e-12 is refused. The
        // value is used only when a stop time is defined.
        double excess = end - instance->tStop;
        if (instance->stopTimeDefined && excess > 0.0 &&
            excess > 2.0 * (fabs(instance->tStop) + 1.0) * twoPowMinus50) {
            instanceMessage(instance, fmiError,
                            "fmiDoStep: trying to compute past tStop = %f, to %.16f,  at t = %f",
                            instance->tStop, end, t);
            return fmiError;
        }
    }
    // The rest (clipping to tStop, pending changes, events, integration) is
    // the co-simulation core's step; a model failure inside it is reported
    // under this function's name.
    instance->hostFunction = name;
    fmiStatus status = cosimDoStep(instance, currentCommunicationPoint, h);
    // Must be cleared on return, or a later failure in another function would be reported as one
    // of fmiDoStep.
    instance->hostFunction = NULL;
    if (instance->nonFiniteSet) return checkedDoStep(instance, status);
    return status;
}

FMI_STATUS_QUERIES(Fmi1Instance)

// This version knows no fmiTerminated.
fmiStatus fmiGetBooleanStatus(fmiComponent c, const fmiStatusKind s, fmiBoolean* value) {
    (void)value;
    // No kind has a Boolean answer here, so each one is treated as unknown and value is not
    // written.
    CHECK_CALL(c, callGetBooleanStatus);
    return unknownStatusKind(instance, "fmiGetBooleanStatus", s);
}
