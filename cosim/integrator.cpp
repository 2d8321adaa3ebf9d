// Integrator glue: the co-simulation integrator record around CVODE (BDF,
// Newton, dense linear solver with our difference Jacobian, root finding on
// the event indicators), its callbacks into the model, the step root and the
// statistics at terminate. The only file that sees CVODE, with integratorrun.h
// (the step's inline call of it).
//
// The step root. A model may ask, after any internal step of the
// integrator, for the integration to stop there (a step event,
// SimulationInfo's step-event entry); CVODE has no such hook. So each CVode
// call of a run is limited to one internal step (CVODE's step limit 1), the
// hook is asked after each, and the loop calls again until tout, a root, a
// requested stop or a failure. The step sequence, the root search and the
// interpolation at tout stay CVODE's own, and so do the results: a run with
// the hook answering 0 equals one plain CVode call bit for bit.
//
// What the limit would cost, and how the loop avoids it:
// - A call in normal mode that ends at the limit short of tout formats
//   CVODE's "too much work" report (dropped by the error handler) and
//   updates the error weights once more. A call whose step cannot reach
//   tout therefore runs in one-step mode, which takes the same step and
//   ends without either; its answer is turned into the one normal mode
//   would give (answerAsNormalMode). Whether the step can reach tout is
//   known from where CVODE stands after the last call (StepRoot, cosim.h):
//   the size of its next attempt, or a bound on its growth.
// - Where the last call interpolated at its tout, CVODE has not yet handed
//   back y(tn); a one-step call first returns it, without a step, after the
//   same root search normal mode makes, so the next step may run in
//   one-step mode too.
// - A call in normal mode that may reach tout ends at the limit when a
//   failed attempt makes CVODE shorten the step short of tout. Each attempt
//   short of tout sets CVODE's stop time at its end instead (shortStop):
//   the step is the same, and the call ends there with the stop time's
//   return, no report.
// - A tout within the step already taken is only interpolated, no step:
//   the loop is skipped (integratorRun).
// Every choice needs tout beyond CVODE's tn; calls that start elsewhere than
// at the y(tn) just returned stay in normal mode. The loop also ends the
// integration where its internal steps become too small to advance the time
// (smallestStepShare).
#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "cosim.h"
#include "cosimroots.h"
#include "dsblock5.h"
#include "integratorrun.h"
#include "integratorsettings.h"

static const double unitRoundoff = 2.220446049250313e-16;  // 2^-52

// Values of IntegratorData.releasePending.
enum { releaseWithStatistics = 1, releaseOnly = 2, stopWithoutProgress = 3 };

static void glueLog(CosimModel* model, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

static void glueLog(CosimModel* model, int status, const char* format, ...) {
    if (cosimMessageDropped(model, status)) return;
    va_list args;
    va_start(args, format);
    model->log(model->instance, status, format, args);
    va_end(args);
}

// Milliseconds on the monotonic clock. Only differences are used; doubles
// keep a microsecond for a century of uptime.
static double processClockMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec * 1e-6;
}

// The callbacks' timings are taken twice in every callback: on x86 they
// count time-stamp ticks, which cost a fraction of a clock reading, and the
// statistics convert the sums with the ratio of clock to ticks over the
// whole run. Elsewhere they read the clock.
#ifdef COSIM_CALLBACK_TICKS
static double callbackClock(void) { return (double)__rdtsc(); }
enum { callbackClockIsTicks = 1 };
#else
static double callbackClock(void) { return processClockMs(); }
enum { callbackClockIsTicks = 0 };
typedef double CallbackStamp;
static CallbackStamp callbackStamp(void) { return processClockMs(); }
static double callbackSince(CallbackStamp start) { return processClockMs() - start; }
#endif

static N_Vector vec(void* handle) { return (N_Vector)handle; }

int checkSundialsResult(CosimModel* model, long value, const void* pointer,
                        const char* functionName, int mode) {
    if (mode == 1 && value < 0) {
        char* name = CVodeGetReturnFlagName(value);
        glueLog(model, cosimError, "SUNDIALS_ERROR: %s() failed with flag = %s", functionName,
                name ? name : "");
        free(name);  // CVODE allocates the name
        return 1;
    }
    if (mode == 0 && pointer == NULL) {
        glueLog(model, cosimError, "SUNDIALS_ERROR: %s() failed - returned NULL pointer",
                functionName);
        return 1;
    }
    return 0;
}

static int checkFlag(CosimModel* model, int flag, const char* functionName) {
    return checkSundialsResult(model, flag, NULL, functionName, 1);
}

static int checkPointer(CosimModel* model, const void* pointer, const char* functionName) {
    return checkSundialsResult(model, 0, pointer, functionName, 0);
}

// --- Callbacks ---------------------------------------------------------------

// A failed evaluation that CVODE retries: 1 while retrying may still help,
// 0 once the failures at one point of the integration exceed the
// convergence failures CVODE allows a step (its default). Without this a
// model that fails at a point makes CVODE shrink the step far below the
// resolution of t and fail there for up to its step limit.
// Failures within (|t| + 1) times this of each other count as one point's.
static const double samePointShare = 8.881784197001252e-16;  // 2^-50

static int retryAfterFailure(IntegratorData* data) {
    enum { maxFailuresAtOnePoint = 10 };
    realtype tn = 0.0;
    if (CVodeGetCurrentTime(data->cvodeMemory, &tn) < 0) return 0;
    double tolerance = (fabs(tn) + 1.0) * samePointShare;
    if (data->failuresAtPoint > 0 && fabs(tn - data->failurePoint) <= tolerance) {
        data->failuresAtPoint += 1;
    } else {
        data->failurePoint = tn;
        data->failuresAtPoint = 1;
    }
    return data->failuresAtPoint <= maxFailuresAtOnePoint;
}

// The derivatives body; once the step has shown one failed evaluation, the
// messages of further failed ones are dropped (an error state's messages
// still pass).
static int evaluateDerivatives(IntegratorData* data, double* values, size_t n) {
    CosimModel* model = data->model;
    int hold = model->holdMessages != NULL && data->failureShown;
    if (hold) model->holdMessages(model->instance, 1);
    int r = model->getDerivatives(model->instance, values, n);
    if (hold) model->holdMessages(model->instance, r != 0 && !data->releasePending ? 2 : 0);
    if (r != 0) data->failureShown = 1;
    return r;
}

static void stopAtShortAttempt(IntegratorData* data, realtype t);

int integratorRhs(realtype t, N_Vector y, N_Vector ydot, void* userData) {
    IntegratorData* data = (IntegratorData*)userData;
    if (data->stepRoot.shortStop.armed) stopAtShortAttempt(data, t);
    // Once the instance failed, no further model evaluation.
    if (data->releasePending) return -1;
    CosimModel* model = data->model;
    CallbackStamp start = callbackStamp();
    double keptTime = *model->time;
    double* keptX = *model->x;
    // Every callback passes here: the checks inline, the vectors serial.
    if (data->extrapolationOn) extrapolateInputs(model, t);
    *model->x = NV_DATA_S(y);
    *model->levelDone = 0;
    *model->time = t;
    int r = evaluateDerivatives(data, NV_DATA_S(ydot), (size_t)NV_LENGTH_S(ydot));
    if (data->extrapolationOn) extrapolateInputs(model, keptTime);
    *model->x = keptX;
    *model->time = keptTime;
    data->fCalls += 1;
    data->fTime += callbackSince(start);
    if (data->releasePending) return -1;
    if (r == 0) return 0;
    return integratorRhsFailed(data);
}

int integratorRhsFailed(IntegratorData* data) {
    // Failures inside a Jacobian are counted once, by the Jacobian.
    if (data->model->simulationInfo[simJacobianEvaluation] == 0 && !retryAfterFailure(data))
        return -1;
    return 1;
}

// The event indicators at (t, y) through the view's swaps: the root function
// of views without a one-call query (rootsInOneFrame, cosimroots.h), and of
// every view while inputs are extrapolated or a release is pending.
int integratorRoots(realtype t, N_Vector y, realtype* gout, void* userData) {
    IntegratorData* data = (IntegratorData*)userData;
    if (data->releasePending) return -1;
    CosimModel* model = data->model;
    CallbackStamp start = callbackStamp();
    double keptTime = *model->time;
    double* keptX = *model->x;
    *model->x = NV_DATA_S(y);
    if (data->extrapolationOn) extrapolateInputs(model, t);
    *model->time = t;
    *model->levelDone = 0;
    int r = model->getEventIndicators(model->instance, gout, model->ni);
    if (data->extrapolationOn) extrapolateInputs(model, keptTime);
    *model->x = keptX;
    *model->time = keptTime;
    data->gTime += callbackSince(start);
    return r != 0 ? -1 : 0;
}

int stepRootHook(void* userData) {
    IntegratorData* data = (IntegratorData*)userData;
    return data->model->simulationInfo[simStepEvent] != 0 ? 1 : 0;
}

// A step shorter than this share of |t| (16 units in the last place of t
// at most) moves the time by a few roundings: the integration makes no
// progress. CVODE takes such steps until its step limit (100,000 of them,
// seconds of work for nothing); the step root stops the integration at the
// first one instead, CVODE's warning of a step that does not move t at all
// (t + h == t) before that step.
static const double smallestStepShare = 3.552713678800501e-15;  // 2^-48

// The stop of an integration without progress at tn with step h: every
// callback fails from here on, so CVode returns at once, and the run reports
// it. 1 when it stops; 0 where failed evaluations close to tn (their
// attempts reached past it, by a few such steps) shrank the step: their own
// limit ends it (retryAfterFailure), and their report names the cause.
static int stopWithoutProgressAt(IntegratorData* data, realtype tn, realtype h) {
    if (data->failuresAtPoint > 0 &&
        fabs(tn - data->failurePoint) <= (fabs(tn) + 1.0) * 5.684341886080802e-14)  // 2^-44
        return 0;
    data->noProgressTime = tn;
    data->noProgressStep = h;
    if (!data->releasePending) data->releasePending = stopWithoutProgress;
    return 1;
}

// CVODE's warning of a step that will not move t.
static int stopBelowResolution(IntegratorData* data, int errorCode) {
    if (errorCode != CV_WARNING) return 0;
    realtype tn = 0.0, h = 0.0;
    if (CVodeGetCurrentTime(data->cvodeMemory, &tn) < 0 ||
        CVodeGetCurrentStep(data->cvodeMemory, &h) < 0 || tn + h != tn)
        return 0;
    return stopWithoutProgressAt(data, tn, h);
}

static void integratorErrorHandler(int errorCode, const char* module, const char* function,
                                   char* message, void* handlerData) {
    IntegratorData* data = (IntegratorData*)handlerData;
    // The failure that follows a stop is the stop's own.
    if (data->releasePending == stopWithoutProgress) return;
    if (stopBelowResolution(data, errorCode)) return;
    // The one-step-per-call limit of the step root is ours, not a failure.
    if (data->stepRoot.running && errorCode == CV_TOO_MUCH_WORK) return;
    // A start too close to tout is no failure either: the step sets the
    // first step explicitly, says so in its own note, and calls again.
    if (errorCode == CV_TOO_CLOSE) return;
    char* name = CVodeGetReturnFlagName(errorCode);
    glueLog(data->model, cosimWarning, "%s: %s failed with %s:\n %s", module, function,
            name ? name : "", message);
    free(name);
}

// The increment of column j (incrementScale), downwards for a negative
// state. CVODE's
// own rule (the larger of that root times |y_j| and a minimum over the error
// weight) gave states at or near zero, a network switched on from rest,
// increments far below the rounding of the model's derivatives: the
// Jacobian was noise, Newton failed to converge, and Trevanet's results
// strayed as far as 29 % of peak at tolerance 3e-6.
static double columnIncrement(double yj, double nominal) {
    double inc = incrementScale * fmax(fabs(yj), nominal);
    return yj < 0.0 ? -inc : inc;
}

// All groups of the model's table; 0 success, else the failing evaluation's answer.
static int groupedJacobian(IntegratorData* data, realtype t, N_Vector y, N_Vector fy, SUNMatrix J,
                           N_Vector tmp3) {
    CosimModel* model = data->model;
    const int32_t* table = model->columnGroupTable;
    const int32_t* rows = model->columnGroupRows;
    size_t nx = *model->nx;
    double* yv = N_VGetArrayPointer(y);
    double* fyv = N_VGetArrayPointer(fy);
    const double* nominals = model->nominals;
    double* saved = N_VGetArrayPointer(vec(data->groupSaved));
    double* applied = N_VGetArrayPointer(tmp3);
    double* gf = N_VGetArrayPointer(vec(data->groupF));
    SUNMatZero(J);
    size_t p = 1;
    for (int32_t g = 0; g < data->columnGroupCount; ++g) {
        int32_t n = table[p++];
        const int32_t* columns = &table[p];
        p += (size_t)n;
        for (int32_t k = 0; k < n; ++k) {
            size_t c = (size_t)columns[k] - 1;
            saved[c] = yv[c];
            double inc = columnIncrement(saved[c], nominals[c]);
            yv[c] = saved[c] + inc;
            applied[c] = yv[c] - saved[c];
        }
        int r = data->rhs(t, y, vec(data->groupF), data);
        for (int32_t k = 0; k < n; ++k) {
            size_t c = (size_t)columns[k] - 1;
            yv[c] = saved[c];
        }
        if (r != 0) return r;
        for (size_t k = 0; k < nx; ++k) {
            int32_t c = rows[(size_t)g * nx + k];
            if (c >= 1) SUNDenseMatrix_Column(J, c - 1)[k] = (gf[k] - fyv[k]) / applied[c - 1];
        }
    }
    return 0;
}

static int columnJacobian(IntegratorData* data, realtype t, N_Vector y, N_Vector fy, SUNMatrix J,
                          N_Vector tmp1) {
    CosimModel* model = data->model;
    size_t nx = *model->nx;
    double* yv = N_VGetArrayPointer(y);
    double* fyv = N_VGetArrayPointer(fy);
    double* f = N_VGetArrayPointer(tmp1);
    const double* nominals = model->nominals;
    for (size_t j = 0; j < nx; ++j) {
        double kept = yv[j];
        double inc = columnIncrement(kept, nominals[j]);
        int r = 1;
        for (int attempt = 0; attempt < columnAttempts; ++attempt) {
            yv[j] = kept + inc;
            inc = yv[j] - kept;
            r = data->rhs(t, y, tmp1, data);
            if (r == 0 || r < 0) break;
            inc = inc / columnRetryDivisor;
        }
        yv[j] = kept;
        if (r != 0) return r;
        double* column = SUNDenseMatrix_Column(J, (sunindextype)j);
        for (size_t k = 0; k < nx; ++k) column[k] = (f[k] - fyv[k]) / inc;
    }
    return 0;
}

static int denseJacobian(realtype t, N_Vector y, N_Vector fy, SUNMatrix J, void* userData,
                         N_Vector tmp1, N_Vector tmp2, N_Vector tmp3) {
    (void)tmp2;
    IntegratorData* data = (IntegratorData*)userData;
    if (data->releasePending) return -1;
    CosimModel* model = data->model;
    model->simulationInfo[simJacobianEvaluation] = 1;
    int r = 1;
    if (data->columnGroupCount > 0 && model->columnGroupTable && model->columnGroupRows)
        r = groupedJacobian(data, t, y, fy, J, tmp3);
    if (r > 0) r = columnJacobian(data, t, y, fy, J, tmp1);
    model->simulationInfo[simJacobianEvaluation] = 0;
    data->jacCalls += 1;
    if (data->releasePending || r < 0) return -1;
    if (r == 0) return 0;
    return retryAfterFailure(data) ? 1 : -1;
}

// --- Step root ---------------------------------------------------------------

int CVodeStepRootInit(void* cvodeMemory, int (*hook)(void* userData)) {
    if (cvodeMemory == NULL) {
        // Without memory there is no error handler: CVODE's own setters
        // report this case on standard error, and so does this one.
        fprintf(stderr, "\n[CVODE ERROR]  CVodeStepRootInit\n  cvode_mem = NULL illegal.\n\n");
        return CV_MEM_NULL;
    }
    void* userData = NULL;
    int flag = CVodeGetUserData(cvodeMemory, &userData);
    if (flag < 0) return flag;
    if (userData == NULL) return CV_ILL_INPUT;
    ((IntegratorData*)userData)->stepRoot.hook = hook;
    return CV_SUCCESS;
}

// The known size of the next step: CVODE attempts exactly this size and
// failures only shorten it; the margin only guards against a last-bit
// difference in how CVODE rescales to it.
static const double knownStepMargin = 1.0 + 9.5367431640625e-07;  // 1 + 2^-20

// The next step, when its size is known, ends short of tout.
static int nextStepShort(IntegratorData* data, realtype tout) {
    if (!(data->stepRoot.tn < tout)) return 0;
    realtype h = 0.0;
    if (CVodeGetCurrentStep(data->cvodeMemory, &h) < 0) return 0;
    h *= knownStepMargin;
    return h > 0.0 && data->stepRoot.tn + h < tout;
}

// y(tn) first, without a step, where the last call interpolated: worth it
// only when the next step ends short of tout.
static int returnTnFirst(IntegratorData* data, realtype tout, long steps) {
    return steps >= 1 && data->stepRoot.interpolated && !data->stepRoot.returnedTn &&
           data->stepRoot.nextStepKnown && nextStepShort(data, tout);
}

// The first step after a (re)start, from CVODE's estimate of it: that
// estimate stays within a tenth of the way to tout, unless tout lies within
// a few roundoffs of the start, which is left to normal mode.
static int firstStepShort(IntegratorData* data, realtype tout) {
    if (data->initStep != 0.0) return 0;
    realtype t0 = 0.0;
    if (CVodeGetCurrentTime(data->cvodeMemory, &t0) < 0) return 0;
    double distance = tout - t0;
    return distance > 1000.0 * unitRoundoff * fmax(fabs(t0), fabs(tout));
}

// Bounds on how far CVODE's next step may grow past the last one when its
// size is not known: CVODE allows at most 10^4 after its first step and 10
// after later ones; the bounds keep room above both.
static const double growthBoundAfterFirstStep = 20000.0;
static const double growthBoundAfterLaterSteps = 16.0;

static int oneStepSafe(IntegratorData* data, realtype tout, long steps) {
    if (steps == 0) return firstStepShort(data, tout);
    if (steps < 1 || !data->stepRoot.returnedTn) return 0;
    void* memory = data->cvodeMemory;
    realtype tn = data->stepRoot.tn, h = 0.0;
    if (data->stepRoot.nextStepKnown) {
        return nextStepShort(data, tout);
    } else {
        // Growth after one step is bounded by CVODE's maximum step ratio.
        if (CVodeGetLastStep(memory, &h) < 0) return 0;
        h *= steps == 1 ? growthBoundAfterFirstStep : growthBoundAfterLaterSteps;
    }
    return h > 0.0 && tn + h < tout;
}

// Failed attempts at steps so far (error tests and nonlinear solves), -1
// when CVODE does not tell.
static long attemptFailures(void* memory) {
    long errorTests = 0, solves = 0;
    if (CVodeGetNumErrTestFails(memory, &errorTests) < 0 ||
        CVodeGetNumNonlinSolvConvFails(memory, &solves) < 0)
        return -1;
    return errorTests + solves;
}

// One CVode call of the step root's loop: the mode chosen, and whether the
// call took an internal step.
struct StepRootCall {
    int oneStep;
    int stepped;
    long failuresBefore;  // attempt failures before the call, -1 where not needed
};

// Only the step root's calls use the limit of one step: it stays set from
// one run to the next.
static int limitToOneStep(IntegratorData* data) {
    if (data->stepRoot.oneStepLimitSet) return CV_SUCCESS;
    int flag = CVodeSetMaxNumSteps(data->cvodeMemory, 1);
    if (flag >= 0) data->stepRoot.oneStepLimitSet = 1;
    return flag;
}

// A first step from an estimate, with tout too close to the start for
// CVODE to estimate one (its own test): answered as CVode answers it,
// without the call, so that CVODE formats no report the step does not use.
// CVode evaluates the derivatives at the start before its test, and the
// model's relations keep the history of their evaluations: so does this.
// (A failed evaluation leaves the answer to CVode.)
static int startTooClose(IntegratorData* data, realtype tout, long steps) {
    if (steps != 0 || data->initStep != 0.0) return 0;
    realtype t0 = 0.0;
    if (CVodeGetCurrentTime(data->cvodeMemory, &t0) < 0) return 0;
    if (!(fabs(tout - t0) < 2.0 * unitRoundoff * fmax(fabs(t0), fabs(tout)))) return 0;
    return data->rhs(t0, vec(data->stateVector), vec(data->groupF), data) == 0;
}

// No stop time: CVODE's checks against it never apply.
static const double noStopTime = HUGE_VAL;

// The stop time at an attempt short of tout (the derivatives are evaluated
// at its end). The first step after a restart is left alone: CVODE's
// estimate of it evaluates the derivatives at trial points.
void integratorShortStop(IntegratorData* data, realtype t) { stopAtShortAttempt(data, t); }

static void stopAtShortAttempt(IntegratorData* data, realtype t) {
    if (t == data->stepRoot.shortStop.at || !(t > data->stepRoot.shortStop.from)) return;
    if (t < data->stepRoot.shortStop.tout) {
        if (CVodeSetStopTime(data->cvodeMemory, t) < 0) return;
        data->stepRoot.shortStop.set = 1;
        data->stepRoot.shortStop.at = t;
    } else if (data->stepRoot.shortStop.set) {
        // (Attempts only shrink within a step; this only guards.)
        CVodeSetStopTime(data->cvodeMemory, noStopTime);
        data->stepRoot.shortStop.set = 0;
        data->stepRoot.shortStop.at = data->stepRoot.shortStop.from;
    }
}

static void armShortStop(IntegratorData* data, realtype tout) {
    realtype tn = 0.0;
    if (CVodeGetCurrentTime(data->cvodeMemory, &tn) < 0) return;
    data->stepRoot.shortStop.from = tn;
    data->stepRoot.shortStop.at = tn;
    data->stepRoot.shortStop.tout = tout;
    data->stepRoot.shortStop.set = 0;
    data->stepRoot.shortStop.armed = 1;
}

// The stop time served the call that set it only: CVODE drops it where
// the call ended at it; a call that ended otherwise (a root in the step, a
// failure) leaves it set, and it moves out of reach.
static int disarmShortStop(IntegratorData* data, int flag) {
    data->stepRoot.shortStop.armed = 0;
    if (data->stepRoot.shortStop.set && flag != CV_TSTOP_RETURN)
        CVodeSetStopTime(data->cvodeMemory, noStopTime);
    data->stepRoot.shortStop.set = 0;
    // y(tn) at the end of a step short of tout, as normal mode ends there.
    return flag == CV_TSTOP_RETURN ? CV_TOO_MUCH_WORK : flag;
}

// *steps: CVODE's step count where the loop knows it (the last call's
// count after), -1 where not; the count after this call on return.
static int callCvode(IntegratorData* data, realtype tout, realtype* tret, StepRootCall* call,
                     long* steps) {
    void* memory = data->cvodeMemory;
    long before = *steps, after = 0;
    if (before < 0) {
        before = 0;
        CVodeGetNumSteps(memory, &before);
    }
    *steps = before;
    if (startTooClose(data, tout, before)) {
        data->stepRoot.interpolated = 0;
        call->oneStep = 0;
        call->stepped = 0;
        call->failuresBefore = -1;
        return CV_TOO_CLOSE;
    }
    call->oneStep = returnTnFirst(data, tout, before) || oneStepSafe(data, tout, before);
    // (Not needed where the call only interpolates: tn already past tout;
    // after a restart knownTn may be stale, which only forgoes this.)
    int mayReach = !call->oneStep && data->stepRoot.tn < tout;
    call->failuresBefore = mayReach ? attemptFailures(memory) : -1;
    if (mayReach && (before >= 1 || data->initStep != 0.0)) armShortStop(data, tout);
    int flag =
        CVode(memory, tout, vec(data->stateVector), tret, call->oneStep ? CV_ONE_STEP : CV_NORMAL);
    if (data->stepRoot.shortStop.armed) flag = disarmShortStop(data, flag);
    CVodeGetNumSteps(memory, &after);
    *steps = after;
    call->stepped = after > before;
    data->stepRoot.interpolated = 0;
    return flag;
}

// A one-step call that only handed back y(tn) (asked for, or tn had not been
// returned): the step follows in the next call. (A root in the rest of the
// last step, a failure, or a step taken because tn had been returned
// already, are answered as any one-step call's.)
static int returnedTnOnly(IntegratorData* data, int flag, const StepRootCall* call, realtype tret) {
    if (!(call->oneStep && flag == CV_SUCCESS && !call->stepped)) return 0;
    data->stepRoot.returnedTn = 1;
    data->stepRoot.tn = tret;
    return 1;
}

// Where CVODE stands after a call: tn (it moves only with a step), whether
// y(tn) was returned, and whether the size of the next attempt is known.
static void noteStandpoint(IntegratorData* data, int flag, const StepRootCall* call,
                           realtype tret) {
    StepRoot* last = &data->stepRoot;
    int stepped = call->stepped;
    if (stepped || flag < 0) last->keptStepSizeValid = 0;
    if (flag >= 0 || flag == CV_TOO_MUCH_WORK) {
        if (stepped) last->tnKnown = CVodeGetCurrentTime(data->cvodeMemory, &last->tn) >= 0;
        if (stepped && !last->tnKnown)
            last->returnedTn = 0;
        else
            last->returnedTn = last->tn == tret;
    } else {
        last->returnedTn = 0;
        if (stepped) last->tnKnown = 0;
    }
    if (stepped) last->nextStepKnown = flag == CV_SUCCESS;
    if (stepped && !call->oneStep && flag == CV_TOO_MUCH_WORK && call->failuresBefore >= 0) {
        // A step that needed a second attempt may not grow the next one:
        // CVODE then tries the size it reports as current.
        long failuresAfter = attemptFailures(data->cvodeMemory);
        if (failuresAfter > call->failuresBefore) last->nextStepKnown = 1;
    }
    if (!call->oneStep && flag == CV_SUCCESS && !last->returnedTn) last->interpolated = 1;
}

// A one-step call that took its step, answered as normal mode would: past
// tout (not expected, the step was bounded) with y(tout), short of it with
// the step limit's flag.
static int answerAsNormalMode(IntegratorData* data, int flag, const StepRootCall* call,
                              realtype tout, realtype* tret) {
    if (!(call->oneStep && flag == CV_SUCCESS && call->stepped)) return flag;
    if (*tret >= tout) {
        if (CVodeGetDky(data->cvodeMemory, tout, 0, vec(data->stateVector)) < 0)
            return CV_ILL_INPUT;
        *tret = tout;
        data->stepRoot.returnedTn = 0;
        return flag;
    }
    data->stepRoot.nextStepKnown = 1;
    return CV_TOO_MUCH_WORK;
}

// The hook after an internal step; the instance's own hook, set by every
// set-up, is asked inline.
static inline int askStepRoot(IntegratorData* data) {
    if (data->stepRoot.hook == stepRootHook)
        return data->model->simulationInfo[simStepEvent] != 0 ? 1 : 0;
    return data->stepRoot.hook(data);
}

// What follows one internal step that ended short of tout (y holds y(tn)).
enum { takeNextStep, stepEventRequested, stepLimitReached };

static int afterShortStep(IntegratorData* data, const StepRootCall* call, long* taken,
                          realtype tret) {
    int requested = askStepRoot(data);
    if (call->oneStep && (requested || *taken + 1 >= data->maxSteps)) {
        // Normal mode reports the size of the step just taken as the
        // current one.
        realtype lastStep = 0.0;
        if (CVodeGetLastStep(data->cvodeMemory, &lastStep) >= 0) {
            data->stepRoot.keptStepSize = lastStep;
            data->stepRoot.keptStepSizeValid = 1;
        }
    }
    if (requested) return stepEventRequested;
    realtype h = 0.0;
    if (CVodeGetLastStep(data->cvodeMemory, &h) >= 0 && fabs(h) < smallestStepShare * fabs(tret) &&
        stopWithoutProgressAt(data, tret, h))
        return stepLimitReached;
    if (++*taken >= data->maxSteps) {
        glueLog(data->model, cosimWarning,
                "CVODE: CVode failed with CV_TOO_MUCH_WORK:\n At t = %g, mxstep "
                "steps taken before reaching tout.",
                tret);
        return stepLimitReached;
    }
    return takeNextStep;
}

// One internal step per CVode call until tout, a root, a step event or a
// failure.
static int stepToTout(IntegratorData* data, realtype tout, realtype* tret) {
    long taken = 0;
    // Only the loop's own calls move CVODE between them: each call's count
    // after is the next one's before.
    long steps = -1;
    for (;;) {
        StepRootCall call;
        int flag = callCvode(data, tout, tret, &call, &steps);
        if (returnedTnOnly(data, flag, &call, *tret)) continue;
        noteStandpoint(data, flag, &call, *tret);
        flag = answerAsNormalMode(data, flag, &call, tout, tret);
        if (flag == CV_TOO_MUCH_WORK && call.stepped) {
            int next = afterShortStep(data, &call, &taken, *tret);
            if (next == takeNextStep) continue;
            return next == stepEventRequested ? CV_ROOT_RETURN : flag;
        }
        // The hook goes before the tout test: a step past tout with a request
        // ends as a root return at tout.
        if (flag == CV_SUCCESS && call.stepped && askStepRoot(data)) return CV_ROOT_RETURN;
        return flag;
    }
}

static int runWithStepRoot(IntegratorData* data, realtype tout, realtype* tret) {
    int flag = limitToOneStep(data);
    if (flag < 0) return flag;
    data->stepRoot.running = 1;
    flag = stepToTout(data, tout, tret);
    data->stepRoot.running = 0;
    return flag;
}

// The release asked for inside a callback, after CVode returned.
int __attribute__((noinline)) releaseAfterRun(CosimModel* model, IntegratorData* data, int flag) {
    if (data->releasePending == stopWithoutProgress) {
        data->releasePending = 0;
        glueLog(model, cosimError,
                "fmiDoStep: internal step size %g at t = %.16g is too small to advance the "
                "time, the integration makes no progress",
                data->noProgressStep, data->noProgressTime);
        return integratorNoProgress;
    }
    // The error state was entered inside a callback; release now.
    checkFlag(model, flag, "CVode");
    int32_t withStatistics = data->releasePending == releaseWithStatistics;
    data->releasePending = 0;
    if (withStatistics)
        integratorStatistics(model);
    else
        freeIntegratorData(model);
    return integratorReleased;
}

// integratorRun apart from its most common call, the one that only
// interpolates within the step already taken (integratorrun.h).
int __attribute__((noinline))
integratorRunFull(CosimModel* model, IntegratorData* data, double tout, double* tret) {
    realtype reached = *tret;
    int flag;
    if (data->stepRoot.hook) {
        flag = runWithStepRoot(data, tout, &reached);
    } else {
        flag = 0;
        if (data->stepRoot.oneStepLimitSet) {
            flag = CVodeSetMaxNumSteps(data->cvodeMemory, data->maxSteps);
            data->stepRoot.oneStepLimitSet = 0;
        }
        if (flag >= 0)
            flag = CVode(data->cvodeMemory, tout, vec(data->stateVector), &reached, CV_NORMAL);
        // CVODE moved on without the loop's bookkeeping.
        data->stepRoot.tnKnown = 0;
    }
    *tret = reached;
    data->cvodeRunning = 0;
    if (data->releasePending) return releaseAfterRun(model, data, flag);
    return flag;
}

static int restartIntegrator(CosimModel* model, IntegratorData* data, double t);

// Sign of an event indicator, as the root search tells them apart.
static int indicatorSign(double g) { return (g > 0.0) - (g < 0.0); }

// An interval that lies within tiny times, in place of CVode: one explicit
// Euler step, whose error (of order h^2 < 1e-480) lies far below what any
// state can resolve, and a root return at tout when an indicator that was
// not zero changed sign over it. CVODE restarts at tout.
int __attribute__((noinline))
tinyIntervalRun(CosimModel* model, IntegratorData* data, double tout, double* tret) {
    N_Vector y = vec(data->stateVector);
    N_Vector ydot = vec(data->groupF);
    double t0 = *model->time;
    double* before = (double*)model->allocateMemory(model->ni + 1, sizeof(double));
    double* after = (double*)model->allocateMemory(model->ni + 1, sizeof(double));
    int flag = CV_MEM_FAIL;
    if (before && after) {
        flag = CV_SUCCESS;
        if (model->ni > 0 && integratorRoots(t0, y, before, data) != 0) flag = CV_RTFUNC_FAIL;
        if (flag == CV_SUCCESS && data->rhs(t0, y, ydot, data) != 0) flag = CV_RHSFUNC_FAIL;
    }
    if (flag == CV_SUCCESS) {
        N_VLinearSum(1.0, y, tout - t0, ydot, y);
        *tret = tout;
        if (model->ni > 0 && integratorRoots(tout, y, after, data) != 0) flag = CV_RTFUNC_FAIL;
        for (size_t i = 0; flag == CV_SUCCESS && i < model->ni; ++i)
            if (before[i] != 0.0 && indicatorSign(after[i]) != indicatorSign(before[i]))
                flag = CV_ROOT_RETURN;
    }
    if (before) model->freeMemory(before);
    if (after) model->freeMemory(after);
    data->cvodeRunning = 0;
    if (data->releasePending) return releaseAfterRun(model, data, flag);
    // A root return restarts CVODE after the event update.
    if (flag == CV_SUCCESS && restartIntegrator(model, data, tout) != 0) return CV_ILL_INPUT;
    return flag;
}

int integratorRun(CosimModel* model, double tout, double* tret) {
    return integratorRunInline(model, tout, tret);
}

int integratorGetCurrentStep(CosimModel* model, double* h) {
    IntegratorData* data = *model->integrator;
    data->model = model;
    realtype current = 0.0;
    int flag = CVodeGetCurrentStep(data->cvodeMemory, &current);
    if (flag >= 0 && data->stepRoot.keptStepSizeValid) current = data->stepRoot.keptStepSize;
    *h = current;
    return flag;
}

int integratorSetInitStep(CosimModel* model, double h) {
    IntegratorData* data = *model->integrator;
    data->model = model;
    int flag = CVodeSetInitStep(data->cvodeMemory, h);
    if (flag >= 0) data->initStep = h;
    return flag;
}

// --- Set-up, re-initialisation, statistics, release -------------------------

int setUpIntegrator(CosimModel* model, double relativeTolerance) {
    if (*model->nx == 0) {
        // A model without states integrates one dummy state.
        *model->nx = 1;
        (*model->x)[0] = 0.0;
        model->nominals[0] = 1.0;
    }
    size_t nx = *model->nx;
    double rtol = relativeTolerance <= 0.0 ? defaultRelativeTolerance : relativeTolerance;
    // A record still held from an earlier run is released, not overwritten.
    freeIntegratorData(model);

    IntegratorData* data = (IntegratorData*)model->allocateMemory(1, sizeof(IntegratorData));
    if (data == NULL) return 1;
    *model->integrator = data;
    data->stepRoot.tnKnown = 0;
    data->model = model;

    SUNContext context = NULL;
    if (checkFlag(model, SUNContext_Create(NULL, &context), "SUNContext_Create")) goto fail;
    data->context = context;

    data->stateVector = N_VMake_Serial((sunindextype)nx, *model->x, context);
    if (checkPointer(model, data->stateVector, "N_VMake_Serial")) goto fail;
    data->cvodeMemory = CVodeCreate(CV_BDF, context);
    if (checkPointer(model, data->cvodeMemory, "CVodeCreate")) goto fail;
    {
        void* memory = data->cvodeMemory;
        data->rhs = model->rhsFunction ? model->rhsFunction : integratorRhs;
        if (checkFlag(model, CVodeInit(memory, data->rhs, *model->time, vec(data->stateVector)),
                      "CVodeInit"))
            goto fail;
        if (checkFlag(model, CVodeSetUserData(memory, data), "CVodeSetUserData")) goto fail;
        data->absTolerances = N_VNew_Serial((sunindextype)nx, context);
        if (checkPointer(model, data->absTolerances, "N_VNew_Serial")) goto fail;
        double* atol = N_VGetArrayPointer(vec(data->absTolerances));
        for (size_t i = 0; i < nx; ++i) atol[i] = rtol * model->nominals[i];
        if (checkFlag(model, CVodeSVtolerances(memory, rtol, vec(data->absTolerances)),
                      "CVodeSVtolerances"))
            goto fail;
        if (checkFlag(model, CVodeSetNonlinConvCoef(memory, nonlinearConvergenceCoefficient),
                      "CVodeSetNonlinConvCoef"))
            goto fail;
        if (checkFlag(model,
                      CVodeRootInit(memory, (int)model->ni,
                                    model->rootFunction ? model->rootFunction : integratorRoots),
                      "CVodeRootInit"))
            goto fail;
        if (checkFlag(model, CVodeStepRootInit(memory, stepRootHook), "CVodeStepRootInit"))
            goto fail;
        data->columnGroupCount = model->columnGroupTable ? model->columnGroupTable[0] : 0;
        data->jacobianMatrix = SUNDenseMatrix((sunindextype)nx, (sunindextype)nx, context);
        if (checkPointer(model, data->jacobianMatrix, "SUNDenseMatrix")) goto fail;
        data->linearSolver =
            SUNLinSol_Dense(vec(data->stateVector), (SUNMatrix)data->jacobianMatrix, context);
        if (checkPointer(model, data->linearSolver, "SUNLinSol_Dense")) goto fail;
        if (checkFlag(model,
                      CVodeSetLinearSolver(memory, (SUNLinearSolver)data->linearSolver,
                                           (SUNMatrix)data->jacobianMatrix),
                      "CVodeSetLinearSolver"))
            goto fail;
        if (checkFlag(model, CVodeSetJacFn(memory, denseJacobian), "CVodeSetJacFn")) goto fail;
        data->maxSteps = maxInternalSteps;
        if (checkFlag(model, CVodeSetMaxNumSteps(memory, data->maxSteps), "CVodeSetMaxNumSteps"))
            goto fail;
        if (checkFlag(model, CVodeSetMaxNonlinIters(memory, maxNonlinearIterations),
                      "CVodeSetMaxNonlinIters"))
            goto fail;
        if (checkFlag(model, CVodeSetMaxErrTestFails(memory, maxErrorTestFailures),
                      "CVodeSetMaxErrTestFails"))
            goto fail;
        data->groupF = N_VNew_Serial((sunindextype)nx, context);
        if (checkPointer(model, data->groupF, "N_VNew_Serial")) goto fail;
        data->groupSaved = N_VNew_Serial((sunindextype)nx, context);
        if (checkPointer(model, data->groupSaved, "N_VNew_Serial")) goto fail;
        data->memoryStored = 1;
        data->errorWeights = N_VNew_Serial((sunindextype)nx, context);
        if (checkPointer(model, data->errorWeights, "N_VNew_Serial")) goto fail;
        if (checkFlag(model, CVodeSetErrHandlerFn(memory, integratorErrorHandler, data),
                      "CVodeSetErrHandlerFn"))
            goto fail;
    }
    model->simulationInfo[simStoreControl] = 0;
    data->inputDerivatives = (double*)model->allocateMemory(model->nu + 1, sizeof(double));
    data->inputsAtSample = (double*)model->allocateMemory(model->nu + 1, sizeof(double));
    data->previousOutputs = (double*)model->allocateMemory(model->ny + 1, sizeof(double));
    if (!data->inputDerivatives || !data->inputsAtSample || !data->previousOutputs) goto fail;
    // The first output sample is the start: before the first step an output
    // derivative has no interval to estimate over.
    for (size_t i = 0; i < model->ny; ++i) data->previousOutputs[i] = model->y[i];
    data->previousOutputsTime = *model->time;
    data->extrapolationOn = 0;
    data->setUpClock = processClockMs();
#if defined(__x86_64__) || defined(__i386__)
    data->setUpTicks = callbackClock();
#endif
    return 0;

fail:
    integratorStatistics(model);
    return 1;
}

// A finished segments' sum plus a reading; -1 when either failed.
static long segmentTotal(long sum, long value) { return sum < 0 || value < 0 ? -1 : sum + value; }

// CVodeReInit restarts CVODE's counters: add the segment that ends.
static void addSegmentCounters(IntegratorData* data) {
    void* memory = data->cvodeMemory;
    long nonlinIters = -1, convFails = -1, gEvals = -1, jacEvals = -1;
    if (CVodeGetNumNonlinSolvIters(memory, &nonlinIters) < 0) nonlinIters = -1;
    if (CVodeGetNumNonlinSolvConvFails(memory, &convFails) < 0) convFails = -1;
    if (CVodeGetNumGEvals(memory, &gEvals) < 0) gEvals = -1;
    if (CVodeGetNumJacEvals(memory, &jacEvals) < 0) jacEvals = -1;
    data->segmentNonlinIters = segmentTotal(data->segmentNonlinIters, nonlinIters);
    data->segmentConvFails = segmentTotal(data->segmentConvFails, convFails);
    data->segmentGEvals = segmentTotal(data->segmentGEvals, gEvals);
    data->segmentJacEvals = segmentTotal(data->segmentJacEvals, jacEvals);
}

static int restartIntegrator(CosimModel* model, IntegratorData* data, double t) {
    long steps = 0;
    if (checkFlag(model, CVodeGetNumSteps(data->cvodeMemory, &steps), "CVodeGetNumSteps"))
        steps = -1;
    data->internalSteps += (int32_t)steps;
    addSegmentCounters(data);
    data->stepRoot.tnKnown = 0;
    int flag = CVodeReInit(data->cvodeMemory, t, vec(data->stateVector));
    return checkFlag(model, flag, "CVodeReInit");
}

int reinitIntegrator(CosimModel* model) {
    IntegratorData* data = *model->integrator;
    if (data == NULL) return 1;
    data->model = model;
    return restartIntegrator(model, data, *model->time);
}

int restoreIntegrator(CosimModel* model, double relativeTolerance) {
    if (*model->integrator == NULL) return setUpIntegrator(model, relativeTolerance);
    (*model->integrator)->extrapolationOn = 0;
    return reinitIntegrator(model);
}

void integratorStatistics(CosimModel* model) {
    IntegratorData* data = *model->integrator;
    if (data == NULL) return;
    if (data->cvodeRunning) {
        // Inside a CVODE callback: carried out once CVode has returned.
        data->releasePending = releaseWithStatistics;
        return;
    }
    data->model = model;
    if (data->memoryStored) {
        void* memory = data->cvodeMemory;
        double elapsedMs = processClockMs() - data->setUpClock;
        if (callbackClockIsTicks) {
#if defined(__x86_64__) || defined(__i386__)
            double ticks = callbackClock() - data->setUpTicks;
            double msPerTick = ticks > 0.0 ? elapsedMs / ticks : 0.0;
            data->gTime = (data->gTime + (double)data->gTicks) * msPerTick;
            data->fTime = (data->fTime + (double)data->fTicks) * msPerTick;
#endif
        }
        data->gTime /= 1000.0;
        data->fTime /= 1000.0;
        data->rejectedFTime /= 1000.0;
        data->setUpClock = elapsedMs / 1000.0;
        long nonlinIters = -1, convFails = -1, gEvals = -1, jacEvals = -1, steps = 0;
        realtype scale = -1.0;
        if (CVodeGetNumNonlinSolvIters(memory, &nonlinIters) < 0) nonlinIters = -1;
        if (CVodeGetNumNonlinSolvConvFails(memory, &convFails) < 0) convFails = -1;
        if (CVodeGetNumGEvals(memory, &gEvals) < 0) gEvals = -1;
        if (CVodeGetNumJacEvals(memory, &jacEvals) < 0) jacEvals = -1;
        if (CVodeGetTolScaleFactor(memory, &scale) < 0) scale = -1.0;
        // Totals over the whole run, not only since the last re-initialisation.
        nonlinIters = segmentTotal(data->segmentNonlinIters, nonlinIters);
        convFails = segmentTotal(data->segmentConvFails, convFails);
        gEvals = segmentTotal(data->segmentGEvals, gEvals);
        jacEvals = segmentTotal(data->segmentJacEvals, jacEvals);
        // Steps since the last re-initialisation count as well.
        if (CVodeGetNumSteps(memory, &steps) < 0) steps = 0;
        glueLog(model, cosimOK,
                "Sundials CVode Statistics\n"
                "    Stop time                                : %.2f s\n"
                "    Simulation time                          : %.2f s\n"
                "    Number of external steps                 : %d\n"
                "    Number of internal steps                 : %d\n"
                "    Number of non-linear iterations          : %ld\n"
                "    Number of non-linear convergence failures: %ld\n"
                "    Number of f function evaluations         : %d (%.2f s)\n"
                "    Number of g function evaluations         : %ld (%.2f s)\n"
                "    Number of Jacobian-evaluations (direct)  : %ld\n"
                "    Number of Jac function evaluations       : %d\n"
                "    Suggested tolerance scale factor         : %.1f\n"
                "    Grouping used                            : %s",
                *model->time, data->setUpClock, (int)data->externalSteps,
                (int)(data->internalSteps + (int32_t)steps), nonlinIters, convFails,
                (int)data->fCalls, data->fTime, gEvals, data->gTime, jacEvals, (int)data->jacCalls,
                scale, data->columnGroupCount > 0 ? "yes" : "no");
        glueLog(model, cosimOK,
                "Rejected count\n"
                "    Number of external steps                 : %d\n"
                "    Number of internal steps                 : %d\n"
                "    Number of f function evaluations         : %d (%.2f s)\n"
                "    Number of Jac function evaluations       : %d\n",
                (int)data->rejectedExternalSteps, (int)data->rejectedInternalSteps,
                (int)data->rejectedFCalls, data->rejectedFTime, (int)data->rejectedJacCalls);
    }
    freeIntegratorData(model);
}

void freeIntegratorData(CosimModel* model) {
    IntegratorData* data = *model->integrator;
    if (data == NULL) return;
    if (data->cvodeRunning) {
        if (!data->releasePending || data->releasePending == stopWithoutProgress)
            data->releasePending = releaseOnly;
        return;
    }
    if (data->cvodeMemory) CVodeFree(&data->cvodeMemory);
    if (data->linearSolver) SUNLinSolFree((SUNLinearSolver)data->linearSolver);
    if (data->jacobianMatrix) SUNMatDestroy((SUNMatrix)data->jacobianMatrix);
    void** vectors[] = {&data->stateVector, &data->absTolerances, &data->errorWeights,
                        &data->groupF, &data->groupSaved};
    for (void** v : vectors) {
        if (*v) N_VDestroy(vec(*v));
        *v = NULL;
    }
    if (data->context) {
        SUNContext context = (SUNContext)data->context;
        SUNContext_Free(&context);
    }
    if (data->inputDerivatives) model->freeMemory(data->inputDerivatives);
    if (data->inputsAtSample) model->freeMemory(data->inputsAtSample);
    if (data->previousOutputs) model->freeMemory(data->previousOutputs);
    model->freeMemory(data);
    *model->integrator = NULL;
}

// --- Queries -------------------------------------------------------------------

long integratorCurrentSteps(CosimModel* model) {
    IntegratorData* data = *model->integrator;
    long steps = -1;
    if (data == NULL) return -1;
    data->model = model;
    if (CVodeGetNumSteps(data->cvodeMemory, &steps) < 0) return -1;
    return steps;
}

int integratorDifferenceJacobian(CosimModel* model, double* jacobian) {
    IntegratorData* data = *model->integrator;
    if (data == NULL) return 1;
    data->model = model;
    SUNContext context = (SUNContext)data->context;
    sunindextype nx = (sunindextype)*model->nx;
    N_Vector fy = N_VNew_Serial(nx, context);
    N_Vector tmp1 = N_VNew_Serial(nx, context);
    N_Vector tmp2 = N_VNew_Serial(nx, context);
    N_Vector tmp3 = N_VNew_Serial(nx, context);
    SUNMatrix J = SUNDenseMatrix(nx, nx, context);
    int result = 1;
    if (fy && tmp1 && tmp2 && tmp3 && J &&
        data->rhs(*model->time, vec(data->stateVector), fy, data) == 0 &&
        denseJacobian(*model->time, vec(data->stateVector), fy, J, data, tmp1, tmp2, tmp3) == 0) {
        for (sunindextype j = 0; j < nx; ++j) {
            const double* column = SUNDenseMatrix_Column(J, j);
            for (sunindextype k = 0; k < nx; ++k) jacobian[j * nx + k] = column[k];
        }
        result = 0;
    }
    if (J) SUNMatDestroy(J);
    N_Vector vectors[] = {fy, tmp1, tmp2, tmp3};
    for (N_Vector v : vectors)
        if (v) N_VDestroy(v);
    return result;
}
