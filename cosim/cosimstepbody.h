// The body of the co-simulation step (cosimstep.cpp says what it does),
// for an interface to compile into its own fmiDoStep: the step's calls of
// the model and of the time go through Calls, straight to the interface's
// bodies where it names its own, so that a communication point runs in
// one frame. CosimViewCalls goes through the view (instanceDoStep).
#ifndef COSIMSTEPBODY_H
#define COSIMSTEPBODY_H

#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <string.h>

#include "cosim.h"
#include "dsblock5.h"
#include "integratorrun.h"
#include "integratorsettings.h"

// The refusal of a step size (cosimstep.cpp): logged, answered 1.
int cosimStepSizeRefusal(struct CosimModel* model, double h);

// The step's calls through the view.
struct CosimViewCalls {
    static int32_t callDsblock(CosimModel* model, int32_t request, const char* name) {
        return model->callDsblock(model->instance, request, name, NULL);
    }
    static int setTime(CosimModel* model, double t) { return model->setTime(model->instance, t); }
};

static const double twoPowMinus50 = 8.881784197001252e-16;
static const double twoPowMinus51 = 4.440892098500626e-16;
// Next-time-event values from here on mean "none" (the model's record holds
// 1e100 after every event call).
static const double noTimeEvent = 1e37;
// Event updates at one instant within one step before the step gives up: a
// model that keeps an event due at the current time would otherwise hold
// the step there for ever.
enum { maxEventUpdatesAtOneInstant = 100 };

static inline void stepLog(CosimModel* model, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

static inline void stepLog(CosimModel* model, int status, const char* format, ...) {
    if (cosimMessageDropped(model, status)) return;
    va_list args;
    va_start(args, format);
    model->log(model->instance, status, format, args);
    va_end(args);
}

static inline int inlineIntegrationOn(const CosimModel* model) {
    return model->simulationInfo[simInlineIntegration] != 0;
}

static inline int resultGenerationOn(const CosimModel* model) {
    return model->resultGenerationOn && *model->resultGenerationOn == 1;
}

static inline void storePoint(CosimModel* model, int32_t forced) {
    if (resultGenerationOn(model) && model->storeResultPoint)
        model->storeResultPoint(model->instance, forced);
}

// A result point: stored, and flushed when the host will not go back.
static inline void resultPoint(CosimModel* model, int32_t forced, int32_t noSetFMUStatePrior) {
    if (!resultGenerationOn(model)) return;
    storePoint(model, forced);
    if (noSetFMUStatePrior == 1 && model->flushResultPoints)
        model->flushResultPoints(model->instance);
}

// fmiSetTime inside the step; a refusal is logged and answered nonzero, since
// the step cannot go on without the time it integrated to.
template <class Calls>
static inline int setStepTime(CosimModel* model, double t) {
    int r = Calls::setTime(model, t);
    if (r != 0)
        stepLog(model, cosimError, "fmiDoStep: setting the time to %.16f refused, status %d", t, r);
    return r;
}

// Integrates from *time to tout: integrationReached/Failed/Terminated.
// Inline in the step, which calls it at every communication point.
template <class Calls>
static inline __attribute__((always_inline)) int integration_step(CosimModel* model, double tout) {
    double tret = *model->time;
    int initStepForced = 0;
    IntegratorData* data = NULL;
    for (;;) {
        data = *model->integrator;
        // Outputs already evaluated at this point need no evaluation.
        if (*model->levelDone >= 1 ||
            Calls::callDsblock(model, 1, "fetching current output") == 0) {
            if (model->ny > 0) memcpy(data->previousOutputs, model->y, model->ny * sizeof(double));
            data->previousOutputsTime = *model->time;
        }
        int flag = integratorRunInline(model, tout, &tret);
        if (flag == integratorSuccess && !initStepForced) break;  // the common case first
        // (Both logged what happened.)
        if (flag == integratorReleased || flag == integratorNoProgress) return integrationFailed;
        if (initStepForced && flag != integratorTooClose) {
            // The forced step served this start only; later restarts estimate again.
            initStepForced = 0;
            if (checkSundialsResult(model, integratorSetInitStep(model, 0.0), NULL,
                                    "CVodeSetInitStep", 1))
                return integrationFailed;
        }
        if (flag == integratorTooClose) {
            double h = 0.0;
            if (integratorGetCurrentStep(model, &h) < 0) return integrationFailed;
            if (h == 0.0) h = (fmax(fabs(tout), fabs(*model->time)) + 1.0) * twoPowMinus51;
            stepLog(model, cosimOK,
                    "Internal step too small at t = %f, setting initial step size explicitly "
                    "to %.16e",
                    *model->time, h);
            if (checkSundialsResult(model, integratorSetInitStep(model, h), NULL,
                                    "CVodeSetInitStep", 1))
                return integrationFailed;
            initStepForced = 1;
            continue;
        }
        if (flag == integratorSuccess) break;
        if (flag == integratorRootReturn) {
            // State event or step event.
            data->extrapolationOn = 0;
            if (setStepTime<Calls>(model, tret) != 0) return integrationFailed;
            storePoint(model, 1);
            int32_t terminated = 0;
            if (model->eventUpdate(model->instance, &terminated) != 0) return integrationFailed;
            storePoint(model, 1);
            if (terminated) return integrationTerminated;
            if (reinitIntegrator(model) != 0) return integrationFailed;
            continue;
        }
        checkSundialsResult(model, flag, NULL, "CVode", 1);
        return integrationFailed;
    }
    // (tret equal to tout, the common end, passes the test as it stands.)
    if (tret != tout && fabs(tret) - fabs(tout) > (fabs(*model->time) + 1.0) * twoPowMinus50) {
        stepLog(model, cosimError, "Internal step error: tret = %.16e  !=  tout = %.16e", tret,
                tout);
        return integrationFailed;
    }
    data->externalSteps += 1;  // the record the last call ran with
    return integrationReached;
}

// A step that goes backwards or nowhere defined would corrupt the time, one
// whose end lies beyond largestStepEnd would never finish: logged, and
// answered 1 (cosimStepSizeRefusal). The test inline, the refusal apart
// (every step passes here).
static inline __attribute__((always_inline)) int stepSizeRefused(CosimModel* model, double h) {
    if (h >= 0.0 && fabs(*model->time) + h <= largestStepEnd) return 0;  // NaN fails both
    return cosimStepSizeRefusal(model, h);
}

template <class Calls>
static inline __attribute__((always_inline)) int stepFromPoint(
    CosimModel* model, double t, double h, int32_t noSetFMUStatePriorToCurrentPoint);

template <class Calls>
static inline __attribute__((always_inline)) int cosimStepBody(
    CosimModel* model, double currentCommunicationPoint, double communicationStepSize,
    int32_t noSetFMUStatePriorToCurrentPoint) {
    const int32_t firstRC = model->firstReleaseCandidate;
    double t = *model->time;
    int32_t state = *model->instanceState;
    double h = communicationStepSize;

    if (!firstRC && (state == 0 || state == 1)) {
        stepLog(model, cosimWarning,
                "fmiDoStep: Initialization must be finished before calling fmiDoStep");
        return cosimWarning;
    }
    if (stepSizeRefused(model, h)) return cosimError;
    // The common case, the expected point, in one comparison (a NaN point
    // compares unequal).
    if (currentCommunicationPoint != t) {
        if (isnan(currentCommunicationPoint)) {
            stepLog(model, cosimError, "fmiDoStep: currentCommunicationPoint = %g, must be finite",
                    currentCommunicationPoint);
            return cosimError;
        }
        double d = fabs(t - currentCommunicationPoint);
        if (d > 0.0) {
            if (d >= (fabs(t) + 1.0) * twoPowMinus50) {
                stepLog(model, cosimError,
                        "fmiDoStep: currentCommunicationPoint = %.16f, expected %.16f",
                        currentCommunicationPoint, t);
                return firstRC ? cosimDiscard : cosimError;
            }
            if (h != 0.0) h += currentCommunicationPoint - t;
        }
    }
    if (state == 6 || *model->terminatedByModel) {
        stepLog(model, cosimError, "fmiDoStep: model terminated in previous step");
        return model->enterErrorState(model->instance);
    }
    const int inlineOn = inlineIntegrationOn(model);
    if (!inlineOn && *model->integrator == NULL) {
        // Model exchange, or co-simulation not initialized.
        stepLog(model, cosimError,
                "fmiDoStep: no integrator, instance is not initialized for co-simulation");
        return cosimError;
    }
    return stepFromPoint<Calls>(model, t, h, noSetFMUStatePriorToCurrentPoint);
}

template <class Calls>
static inline __attribute__((always_inline)) int cosimStepBodyChecked(
    CosimModel* model, double currentCommunicationPoint, double communicationStepSize,
    int32_t noSetFMUStatePriorToCurrentPoint) {
    double h = communicationStepSize;
    if (stepSizeRefused(model, h)) return cosimError;
    double t = *model->time;
    if (currentCommunicationPoint != t && h != 0.0) h += currentCommunicationPoint - t;
    return stepFromPoint<Calls>(model, t, h, noSetFMUStatePriorToCurrentPoint);
}

// The step from its start at t, h long, once the entry's checks passed.
template <class Calls>
static inline __attribute__((always_inline)) int stepFromPoint(
    CosimModel* model, double t, double h, int32_t noSetFMUStatePriorToCurrentPoint) {
    const int32_t firstRC = model->firstReleaseCandidate;
    const int inlineOn = inlineIntegrationOn(model);
    if (*model->integrator) {
        // Each step shows the messages of its first failed evaluation.
        (*model->integrator)->failureShown = 0;
        (*model->integrator)->failuresAtPoint = 0;
    }
    if (h == 0.0) return stepEventUpdate(model);

    double end = t + h;
    if (*model->stopTimeDefined && end - *model->stopTime > 0.0) {
        double excess = end - *model->stopTime;
        if (excess > 2.0 * (fabs(*model->stopTime) + 1.0) * twoPowMinus50) {
            stepLog(model, cosimError,
                    "fmiDoStep: trying to compute past tStop = %f, to %.16f,  at t = %f",
                    *model->stopTime, end, t);
            return firstRC ? cosimWarning : cosimError;
        }
        stepLog(model, cosimOK,
                "t = %f: Reducing communicationStepSize %.16e s to avoid passing tStop.\n", t,
                excess);
        end = *model->stopTime;
    }

    if (model->eventUpdatePending && *model->eventUpdatePending) {
        int r = stepEventUpdate(model);
        *model->eventUpdatePending = 0;
        if (r != 0) return r;
    } else if (*model->levelDone < 2) {
        int32_t q = Calls::callDsblock(model, 2, "fmiDoStep");
        if (q != 0) {
            if (firstRC && q == 1) return cosimDiscard;
            return model->enterErrorState(model->instance);
        }
    }

    if (inlineOn) {
        int r = Calls::setTime(model, end);
        if (r != 0) return r;
        r = stepEventUpdate(model);
        resultPoint(model, 0, noSetFMUStatePriorToCurrentPoint);
        if (r != 0) return r;
    } else {
        double instant = *model->time;
        int updatesAtInstant = 0;
        while (end > *model->time) {
            double tev = model->timeEvents[tevNextEvent];
            int eventDefined = tev < noTimeEvent;
            if (!eventDefined || tev > *model->time) {
                double target = eventDefined && tev < end ? tev : end;
                int r = integration_step<Calls>(model, target);
                if (r == integrationFailed) {
                    stepLog(model, cosimError, "fmiDoStep: integration_step failed");
                    return model->enterErrorState(model->instance);
                }
                if (r == integrationTerminated) {
                    stepLog(model, cosimDiscard, "fmiDoStep: simulation terminated by model");
                    *model->terminatedByModel = 1;
                    return cosimDiscard;
                }
                if (setStepTime<Calls>(model, target) != 0)
                    return model->enterErrorState(model->instance);
                // (Tested here: the call is mostly one that does nothing.)
                if (*model->integrator != NULL && (*model->integrator)->extrapolationOn)
                    extrapolateInputs(model, target);
                if (model->simulationInfo[simStepEvent] == 0) continue;
            } else {
                // The time event is due; one in the past runs now, time
                // never goes back.
                if (setStepTime<Calls>(model, fmax(tev, *model->time)) != 0)
                    return model->enterErrorState(model->instance);
            }
            if (*model->time != instant) {
                instant = *model->time;
                updatesAtInstant = 0;
            }
            if (++updatesAtInstant > maxEventUpdatesAtOneInstant) {
                stepLog(model, cosimError,
                        "fmiDoStep: more than %d event updates at t = %.16f, time does not "
                        "advance",
                        (int)maxEventUpdatesAtOneInstant, *model->time);
                return model->enterErrorState(model->instance);
            }
            resultPoint(model, 1, noSetFMUStatePriorToCurrentPoint);
            int r = stepEventUpdate(model);
            if (r != 0) return r;
            resultPoint(model, 1, noSetFMUStatePriorToCurrentPoint);
        }
        *model->time = end;
        if (resultGenerationOn(model)) resultPoint(model, 0, noSetFMUStatePriorToCurrentPoint);
        // Input derivatives act for one step only.
        (*model->integrator)->extrapolationOn = 0;
    }
    // Tested here: the closing message comes every step, and the variadic
    // call alone costs more than the test.
    if (!cosimMessageDropped(model, cosimOK)) stepLog(model, cosimOK, "%s", "fmiDoStep");
    return cosimOK;
}

#endif
