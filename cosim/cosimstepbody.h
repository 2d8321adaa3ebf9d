// The body of the co-simulation step (cosimstep.cpp says what it does),
// for an interface to compile into its own fmiDoStep: the step's calls of
// the model and of the time, and its reads of the instance's fields, go
// through a Calls object, straight to the interface's bodies and record
// where it names its own, so that a communication point runs in one frame.
// CosimViewCalls goes through the view (instanceDoStep).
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

// The step's calls, and its reads and writes of the instance's fields,
// through the view. An interface that compiles the step into its own
// fmiDoStep gives the same members straight on its record, which the step
// then holds in a register instead of reaching each field through the
// view's pointer.
struct CosimViewCalls {
    static int32_t callDsblock(CosimModel* model, int32_t request, const char* name) {
        return model->callDsblock(model->instance, request, name, NULL);
    }
    static int setTime(CosimModel* model, double t) { return model->setTime(model->instance, t); }
    static double& time(CosimModel* model) { return *model->time; }
    static int32_t& levelDone(CosimModel* model) { return *model->levelDone; }
    static int32_t instanceState(CosimModel* model) { return *model->instanceState; }
    static int32_t& terminatedByModel(CosimModel* model) { return *model->terminatedByModel; }
    // May be null: never pending.
    static int32_t* eventUpdatePending(CosimModel* model) { return model->eventUpdatePending; }
    static int32_t stopTimeDefined(CosimModel* model) { return *model->stopTimeDefined; }
    static double stopTime(CosimModel* model) { return *model->stopTime; }
    static IntegratorData* integrator(CosimModel* model) { return *model->integrator; }
    static const double* timeEvents(CosimModel* model) { return model->timeEvents; }
    static const int32_t* simulationInfo(CosimModel* model) { return model->simulationInfo; }
    static int32_t firstReleaseCandidate(CosimModel* model) { return model->firstReleaseCandidate; }
    static int inlineIntegrationOn(CosimModel* model) {
        return model->simulationInfo[simInlineIntegration] != 0;
    }
    static int resultGenerationOn(CosimModel* model) {
        return model->resultGenerationOn && *model->resultGenerationOn == 1;
    }
    static int okMessageDropped(CosimModel* model) { return cosimMessageDropped(model, cosimOK); }
    // The outputs where the step starts.
    static void copyOutputs(CosimModel* model, double* to) {
        if (model->ny > 0) memcpy(to, model->y, model->ny * sizeof(double));
    }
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
static inline int setStepTime(const Calls& c, CosimModel* model, double t) {
    int r = c.setTime(model, t);
    if (r != 0)
        stepLog(model, cosimError, "fmiDoStep: setting the time to %.16f refused, status %d", t, r);
    return r;
}

// Integrates from *time to tout: integrationReached/Failed/Terminated.
// Inline in the step, which calls it at every communication point.
template <class Calls>
static inline __attribute__((always_inline)) int integration_step(const Calls& c, CosimModel* model,
                                                                  double tout) {
    double tret = c.time(model);
    int initStepForced = 0;
    IntegratorData* data = NULL;
    for (;;) {
        data = c.integrator(model);
        // Outputs already evaluated at this point need no evaluation.
        if (c.levelDone(model) >= 1 || c.callDsblock(model, 1, "fetching current output") == 0) {
            c.copyOutputs(model, data->previousOutputs);
            data->previousOutputsTime = c.time(model);
        }
        int flag = integratorRunInline(model, c.integrator(model), c.time(model), tout, &tret);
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
            if (h == 0.0) h = (fmax(fabs(tout), fabs(c.time(model))) + 1.0) * twoPowMinus51;
            stepLog(model, cosimOK,
                    "Internal step too small at t = %f, setting initial step size explicitly "
                    "to %.16e",
                    c.time(model), h);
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
            if (setStepTime(c, model, tret) != 0) return integrationFailed;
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
    if (tret != tout && fabs(tret) - fabs(tout) > (fabs(c.time(model)) + 1.0) * twoPowMinus50) {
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
template <class Calls>
static inline __attribute__((always_inline)) int stepSizeRefused(const Calls& c, CosimModel* model,
                                                                 double h) {
    if (h >= 0.0 && fabs(c.time(model)) + h <= largestStepEnd) return 0;  // NaN fails both
    return cosimStepSizeRefusal(model, h);
}

template <class Calls>
static inline __attribute__((always_inline)) int stepFromPoint(
    const Calls& c, CosimModel* model, double t, double h,
    int32_t noSetFMUStatePriorToCurrentPoint);

template <class Calls>
static inline __attribute__((always_inline)) int cosimStepBody(
    const Calls& c, CosimModel* model, double currentCommunicationPoint,
    double communicationStepSize, int32_t noSetFMUStatePriorToCurrentPoint) {
    const int32_t firstRC = c.firstReleaseCandidate(model);
    double t = c.time(model);
    int32_t state = c.instanceState(model);
    double h = communicationStepSize;

    if (!firstRC && (state == 0 || state == 1)) {
        stepLog(model, cosimWarning,
                "fmiDoStep: Initialization must be finished before calling fmiDoStep");
        return cosimWarning;
    }
    if (stepSizeRefused(c, model, h)) return cosimError;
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
    if (state == 6 || c.terminatedByModel(model)) {
        stepLog(model, cosimError, "fmiDoStep: model terminated in previous step");
        return model->enterErrorState(model->instance);
    }
    const int inlineOn = c.inlineIntegrationOn(model);
    if (!inlineOn && c.integrator(model) == NULL) {
        // Model exchange, or co-simulation not initialized.
        stepLog(model, cosimError,
                "fmiDoStep: no integrator, instance is not initialized for co-simulation");
        return cosimError;
    }
    return stepFromPoint(c, model, t, h, noSetFMUStatePriorToCurrentPoint);
}

template <class Calls>
static inline __attribute__((always_inline)) int cosimStepBodyChecked(
    const Calls& c, CosimModel* model, double currentCommunicationPoint,
    double communicationStepSize, int32_t noSetFMUStatePriorToCurrentPoint) {
    double h = communicationStepSize;
    if (stepSizeRefused(c, model, h)) return cosimError;
    double t = c.time(model);
    if (currentCommunicationPoint != t && h != 0.0) h += currentCommunicationPoint - t;
    return stepFromPoint(c, model, t, h, noSetFMUStatePriorToCurrentPoint);
}

// The step from its start at t, h long, once the entry's checks passed.
template <class Calls>
static inline __attribute__((always_inline)) int stepFromPoint(
    const Calls& c, CosimModel* model, double t, double h,
    int32_t noSetFMUStatePriorToCurrentPoint) {
    const int32_t firstRC = c.firstReleaseCandidate(model);
    const int inlineOn = c.inlineIntegrationOn(model);
    if (c.integrator(model)) {
        // Each step shows the messages of its first failed evaluation.
        (c.integrator(model))->failureShown = 0;
        (c.integrator(model))->failuresAtPoint = 0;
    }
    if (h == 0.0) return stepEventUpdate(model);

    double end = t + h;
    if (c.stopTimeDefined(model) && end - c.stopTime(model) > 0.0) {
        double excess = end - c.stopTime(model);
        if (excess > 2.0 * (fabs(c.stopTime(model)) + 1.0) * twoPowMinus50) {
            stepLog(model, cosimError,
                    "fmiDoStep: trying to compute past tStop = %f, to %.16f,  at t = %f",
                    c.stopTime(model), end, t);
            return firstRC ? cosimWarning : cosimError;
        }
        stepLog(model, cosimOK,
                "t = %f: Reducing communicationStepSize %.16e s to avoid passing tStop.\n", t,
                excess);
        end = c.stopTime(model);
    }

    int32_t* pending = c.eventUpdatePending(model);
    if (pending && *pending) {
        int r = stepEventUpdate(model);
        *pending = 0;
        if (r != 0) return r;
    } else if (c.levelDone(model) < 2) {
        int32_t q = c.callDsblock(model, 2, "fmiDoStep");
        if (q != 0) {
            if (firstRC && q == 1) return cosimDiscard;
            return model->enterErrorState(model->instance);
        }
    }

    if (inlineOn) {
        int r = c.setTime(model, end);
        if (r != 0) return r;
        r = stepEventUpdate(model);
        resultPoint(model, 0, noSetFMUStatePriorToCurrentPoint);
        if (r != 0) return r;
    } else {
        double instant = c.time(model);
        int updatesAtInstant = 0;
        while (end > c.time(model)) {
            double tev = c.timeEvents(model)[tevNextEvent];
            int eventDefined = tev < noTimeEvent;
            if (!eventDefined || tev > c.time(model)) {
                double target = eventDefined && tev < end ? tev : end;
                int r = integration_step(c, model, target);
                if (r == integrationFailed) {
                    stepLog(model, cosimError, "fmiDoStep: integration_step failed");
                    return model->enterErrorState(model->instance);
                }
                if (r == integrationTerminated) {
                    stepLog(model, cosimDiscard, "fmiDoStep: simulation terminated by model");
                    c.terminatedByModel(model) = 1;
                    return cosimDiscard;
                }
                if (setStepTime(c, model, target) != 0)
                    return model->enterErrorState(model->instance);
                // (Tested here: the call is mostly one that does nothing.)
                if (c.integrator(model) != NULL && (c.integrator(model))->extrapolationOn)
                    extrapolateInputs(model, target);
                if (c.simulationInfo(model)[simStepEvent] == 0) continue;
            } else {
                // The time event is due; one in the past runs now, time
                // never goes back.
                if (setStepTime(c, model, fmax(tev, c.time(model))) != 0)
                    return model->enterErrorState(model->instance);
            }
            if (c.time(model) != instant) {
                instant = c.time(model);
                updatesAtInstant = 0;
            }
            if (++updatesAtInstant > maxEventUpdatesAtOneInstant) {
                stepLog(model, cosimError,
                        "fmiDoStep: more than %d event updates at t = %.16f, time does not "
                        "advance",
                        (int)maxEventUpdatesAtOneInstant, c.time(model));
                return model->enterErrorState(model->instance);
            }
            resultPoint(model, 1, noSetFMUStatePriorToCurrentPoint);
            int r = stepEventUpdate(model);
            if (r != 0) return r;
            resultPoint(model, 1, noSetFMUStatePriorToCurrentPoint);
        }
        c.time(model) = end;
        if (c.resultGenerationOn(model)) resultPoint(model, 0, noSetFMUStatePriorToCurrentPoint);
        // Input derivatives act for one step only.
        (c.integrator(model))->extrapolationOn = 0;
    }
    // Tested here: the closing message comes every step, and the variadic
    // call alone costs more than the test.
    if (!c.okMessageDropped(model)) stepLog(model, cosimOK, "%s", "fmiDoStep");
    return cosimOK;
}

#endif
