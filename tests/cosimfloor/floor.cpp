// The floor of a co-simulation step: the same model integrated by a bare
// CVODE loop that stops at the same communication points. CVODE is set up
// as the co-simulation's integrator sets it up (BDF, Newton with the dense
// solver, the same difference Jacobian with the model's column groups,
// tolerances, root functions and limits), CVode runs in normal mode to each
// point, and the model is evaluated through dsblock_ alone: the derivatives
// at the start of each step, as the step evaluates them, then the
// integrator's evaluations, then the outputs at each point. Events stop the
// loop where the step stops: at roots, at time events and where the model
// asks for a step event after a communication point; each runs the
// interface's event update and re-initialises CVODE.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "dsblock5.h"
#include "floor.h"
#include "floor_model.h"
#include "integratorsettings.h"

namespace {

const double twoPowMinus51 = 4.440892098500626e-16;
const double twoPowMinus52 = 2.220446049250313e-16;
const double noTimeEvent = 1e37;

struct Floor {
    FloorModel model;
    SUNContext context = nullptr;
    N_Vector y = nullptr;
    N_Vector atol = nullptr;
    N_Vector groupF = nullptr;
    N_Vector groupSaved = nullptr;
    SUNMatrix J = nullptr;
    SUNLinearSolver solver = nullptr;
    void* memory = nullptr;
    int32_t groupCount = 0;
    FloorCounts counts{};  // finished segments
    long fCalls = 0;
    int failed = 0;
};

// dsblock_ on the instance's arrays at t and x.
int32_t call(Floor* f, int32_t request, double t, double* x) {
    FloorModel& m = f->model;
    int32_t QiErr = 0;
    dsblock_(&request, m.levelDone, &t, x, NULL, m.u, m.dp, NULL, NULL, m.xd, m.y, m.w, m.z,
             m.modelTimeEvents, m.modelSimulationInfo, m.sp, &QiErr);
    return QiErr;
}

// An evaluation from scratch, as the integrator's callbacks make them.
int32_t evaluate(Floor* f, int32_t request, double t, double* x) {
    *f->model.levelDone = 0;
    return call(f, request, t, x);
}

int rhs(realtype t, N_Vector y, N_Vector ydot, void* userData) {
    Floor* f = (Floor*)userData;
    f->fCalls += 1;
    if (evaluate(f, requestDerivatives, t, N_VGetArrayPointer(y)) != 0) return 1;
    memcpy(N_VGetArrayPointer(ydot), f->model.xd, f->model.nx * sizeof(double));
    return 0;
}

int roots(realtype t, N_Vector y, realtype* gout, void* userData) {
    Floor* f = (Floor*)userData;
    if (evaluate(f, requestCrossings, t, N_VGetArrayPointer(y)) != 0) return -1;
    memcpy(gout, f->model.z, f->model.ni * sizeof(double));
    return 0;
}

double columnIncrement(double yj, double nominal) {
    double inc = incrementScale * fmax(fabs(yj), nominal);
    return yj < 0.0 ? -inc : inc;
}

// The co-simulation's difference Jacobian: the model's column groups when it
// has them, one column at a time otherwise or when a group's evaluation
// fails.
int jacobian(realtype t, N_Vector y, N_Vector fy, SUNMatrix J, void* userData, N_Vector tmp1,
             N_Vector, N_Vector tmp3) {
    Floor* f = (Floor*)userData;
    size_t nx = f->model.nx;
    double* yv = N_VGetArrayPointer(y);
    double* fyv = N_VGetArrayPointer(fy);
    const double* nominals = f->model.nominals;
    f->model.simulationInfo[simJacobianEvaluation] = 1;
    int r = 1;
    if (f->groupCount > 0) {
        double* saved = N_VGetArrayPointer(f->groupSaved);
        double* applied = N_VGetArrayPointer(tmp3);
        double* gf = N_VGetArrayPointer(f->groupF);
        SUNMatZero(J);
        size_t p = 1;
        r = 0;
        for (int32_t g = 0; g < f->groupCount && r == 0; ++g) {
            int32_t n = columnGroupTable[p++];
            const int32_t* columns = &columnGroupTable[p];
            p += (size_t)n;
            for (int32_t k = 0; k < n; ++k) {
                size_t c = (size_t)columns[k] - 1;
                saved[c] = yv[c];
                yv[c] = saved[c] + columnIncrement(saved[c], nominals[c]);
                applied[c] = yv[c] - saved[c];
            }
            r = rhs(t, y, f->groupF, f);
            for (int32_t k = 0; k < n; ++k) {
                size_t c = (size_t)columns[k] - 1;
                yv[c] = saved[c];
            }
            if (r != 0) break;
            for (size_t k = 0; k < nx; ++k) {
                int32_t c = columnGroupRows[(size_t)g * nx + k];
                if (c >= 1) SUNDenseMatrix_Column(J, c - 1)[k] = (gf[k] - fyv[k]) / applied[c - 1];
            }
        }
    }
    if (r > 0) {
        double* fj = N_VGetArrayPointer(tmp1);
        for (size_t j = 0; j < nx; ++j) {
            double kept = yv[j];
            double inc = columnIncrement(kept, nominals[j]);
            for (int attempt = 0; attempt < columnAttempts; ++attempt) {
                yv[j] = kept + inc;
                inc = yv[j] - kept;
                r = rhs(t, y, tmp1, f);
                if (r <= 0) break;
                inc = inc / columnRetryDivisor;
            }
            yv[j] = kept;
            if (r != 0) break;
            double* column = SUNDenseMatrix_Column(J, (sunindextype)j);
            for (size_t k = 0; k < nx; ++k) column[k] = (fj[k] - fyv[k]) / inc;
        }
    }
    f->model.simulationInfo[simJacobianEvaluation] = 0;
    return r == 0 ? 0 : 1;
}

void quietErrors(int, const char*, const char*, char*, void*) {}

int setUp(Floor* f) {
    FloorModel& m = f->model;
    sunindextype nx = (sunindextype)m.nx;
    double rtol = m.relativeTolerance;
    if (SUNContext_Create(NULL, &f->context) < 0) return 1;
    f->y = N_VMake_Serial(nx, m.x, f->context);
    f->memory = CVodeCreate(CV_BDF, f->context);
    if (!f->y || !f->memory) return 1;
    if (CVodeInit(f->memory, rhs, *m.time, f->y) < 0) return 1;
    if (CVodeSetUserData(f->memory, f) < 0) return 1;
    f->atol = N_VNew_Serial(nx, f->context);
    if (!f->atol) return 1;
    double* atol = N_VGetArrayPointer(f->atol);
    for (size_t i = 0; i < m.nx; ++i) atol[i] = rtol * m.nominals[i];
    if (CVodeSVtolerances(f->memory, rtol, f->atol) < 0) return 1;
    if (CVodeSetNonlinConvCoef(f->memory, nonlinearConvergenceCoefficient) < 0) return 1;
    if (CVodeRootInit(f->memory, (int)m.ni, roots) < 0) return 1;
    f->groupCount = columnGroupTable[0];
    f->J = SUNDenseMatrix(nx, nx, f->context);
    f->solver = f->J ? SUNLinSol_Dense(f->y, f->J, f->context) : nullptr;
    if (!f->solver) return 1;
    if (CVodeSetLinearSolver(f->memory, f->solver, f->J) < 0) return 1;
    if (CVodeSetJacFn(f->memory, jacobian) < 0) return 1;
    if (CVodeSetMaxNumSteps(f->memory, maxInternalSteps) < 0) return 1;
    if (CVodeSetMaxNonlinIters(f->memory, maxNonlinearIterations) < 0) return 1;
    if (CVodeSetMaxErrTestFails(f->memory, maxErrorTestFailures) < 0) return 1;
    if (CVodeSetErrHandlerFn(f->memory, quietErrors, f) < 0) return 1;
    f->groupF = N_VNew_Serial(nx, f->context);
    f->groupSaved = N_VNew_Serial(nx, f->context);
    return f->groupF && f->groupSaved ? 0 : 1;
}

// CVODE's counters of the running segment, added to the finished ones.
FloorCounts segmentCounts(const Floor* f) {
    FloorCounts c = f->counts;
    long nst = 0, nge = 0, nje = 0, nni = 0;
    CVodeGetNumSteps(f->memory, &nst);
    CVodeGetNumGEvals(f->memory, &nge);
    CVodeGetNumJacEvals(f->memory, &nje);
    CVodeGetNumNonlinSolvIters(f->memory, &nni);
    c.nst += nst;
    c.nge += nge;
    c.nje += nje;
    c.nni += nni;
    c.nfe = f->fCalls;
    return c;
}

int eventAndRestart(Floor* f, FloorResult* result) {
    int32_t terminated = 0;
    result->events += 1;
    if (f->model.eventUpdate(f->model.instance, &terminated) != 0 || terminated) return 1;
    f->counts = segmentCounts(f);
    return CVodeReInit(f->memory, *f->model.time, f->y) < 0 ? 1 : 0;
}

// CVODE's answer to a first step from its estimate with tout too close to
// the start, found before the call as the co-simulation's integrator finds
// it, with the evaluation at the start that CVode makes before its test.
int startTooClose(Floor* f, double tout, int initStepForced) {
    long steps = 0;
    realtype t0 = 0.0;
    if (initStepForced || CVodeGetNumSteps(f->memory, &steps) < 0 || steps != 0) return 0;
    if (CVodeGetCurrentTime(f->memory, &t0) < 0) return 0;
    if (!(fabs(tout - t0) < 2.0 * twoPowMinus52 * fmax(fabs(t0), fabs(tout)))) return 0;
    return rhs(t0, f->y, f->groupF, f) == 0;
}

// CVode to tout in normal mode; a root runs the event update and the
// integration goes on. A first step too close to tout gets an explicit
// initial step, as the co-simulation's step gives it.
int integrate(Floor* f, FloorResult* result, double tout) {
    int initStepForced = 0;
    for (;;) {
        realtype tret = *f->model.time;
        int flag = startTooClose(f, tout, initStepForced)
                       ? CV_TOO_CLOSE
                       : CVode(f->memory, tout, f->y, &tret, CV_NORMAL);
        if (initStepForced && flag != CV_TOO_CLOSE) {
            initStepForced = 0;
            if (CVodeSetInitStep(f->memory, 0.0) < 0) return 1;
        }
        if (flag == CV_TOO_CLOSE) {
            realtype h = 0.0;
            if (CVodeGetCurrentStep(f->memory, &h) < 0) return 1;
            if (h == 0.0) h = (fmax(fabs(tout), fabs(*f->model.time)) + 1.0) * twoPowMinus51;
            if (CVodeSetInitStep(f->memory, h) < 0) return 1;
            initStepForced = 1;
            continue;
        }
        if (flag == CV_SUCCESS) return 0;
        if (flag == CV_ROOT_RETURN) {
            *f->model.time = tret;
            *f->model.levelDone = 0;
            if (eventAndRestart(f, result)) return 1;
            continue;
        }
        return 1;
    }
}

double cpuSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

__attribute__((noinline)) int runLoop(Floor* f, const FloorRun* run, FloorResult* result) {
    FloorModel& m = f->model;
    size_t nout = m.ny > 0 ? m.ny : m.nx;
    result->outputCount = nout;
    double start = cpuSeconds();
    double sum = 0.0;
    for (long k = 0; k < run->steps; ++k) {
        // The step's refusal of an end the integrator cannot reach.
        if (!(fabs(*m.time) + run->stepSize <= largestStepEnd)) return 1;
        double end = *m.time + run->stepSize;
        // The step evaluates the derivatives at its start unless the last
        // evaluation did. It must stay: the model's relations keep the
        // history of their evaluations (Trevanet's counts and outputs
        // change without it).
        if (run->startEvaluation && *m.levelDone < 2 &&
            call(f, requestDerivatives, *m.time, m.x) != 0)
            return 1;
        while (end > *m.time) {
            double tev = m.timeEvents[tevNextEvent];
            int eventDefined = tev < noTimeEvent;
            if (!eventDefined || tev > *m.time) {
                double target = eventDefined && tev < end ? tev : end;
                if (integrate(f, result, target)) return 1;
                *m.time = target;
                *m.levelDone = 0;
                if (m.simulationInfo[simStepEvent] == 0) continue;
                result->stepEvents += 1;
            } else {
                *m.time = fmax(tev, *m.time);
                *m.levelDone = 0;
            }
            if (eventAndRestart(f, result)) return 1;
        }
        *m.time = end;
        const double* out = m.y;
        if (m.ny > 0) {
            if (evaluate(f, requestOutputs, *m.time, m.x) != 0) return 1;
        } else {
            out = m.x;
        }
        for (size_t i = 0; i < nout; ++i) sum += out[i];
        if (k + 1 == run->steps)
            for (size_t i = 0; i < nout && i < 8; ++i) result->lastOutputs[i] = out[i];
    }
    result->cpuSeconds = cpuSeconds() - start;
    result->outputSum = sum;
    result->endTime = *m.time;
    return 0;
}

void release(Floor* f) {
    if (f->memory) CVodeFree(&f->memory);
    if (f->solver) SUNLinSolFree(f->solver);
    if (f->J) SUNMatDestroy(f->J);
    N_Vector vectors[] = {f->y, f->atol, f->groupF, f->groupSaved};
    for (N_Vector v : vectors)
        if (v) N_VDestroy(v);
    if (f->context) SUNContext_Free(&f->context);
    floorModelClose(&f->model);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int cosimFloorRun(const FloorRun* run,
                                                                    FloorResult* result) {
    memset(result, 0, sizeof *result);
    Floor f;
    memset(&f.model, 0, sizeof f.model);
    if (floorModelOpen(&f.model, run->startTime, run->tolerance, run->inputCount,
                       run->inputReferences, run->inputValues, result->message,
                       sizeof result->message) != 0) {
        result->status = 1;
        return 1;
    }
    if (setUp(&f) != 0) {
        snprintf(result->message, sizeof result->message, "CVODE set-up failed");
        result->status = 1;
    } else if (runLoop(&f, run, result) != 0) {
        snprintf(result->message, sizeof result->message, "integration failed at t = %.17g",
                 *f.model.time);
        result->status = 1;
    }
    if (f.memory) result->counts = segmentCounts(&f);
    release(&f);
    return result->status;
}
