// integratorRun inline, for the step to compile into its frame: its most
// common call, a tout within the step already taken, without a call of its
// own; the rest in integrator.cpp.
#ifndef INTEGRATORRUN_H
#define INTEGRATORRUN_H

#include <math.h>

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>

#include "cosim.h"

// Times at which CVODE cannot integrate. Its root search ends once the
// bracket is within 100 roundoffs of |tn| + |h|, which underflows to 0
// for times below about 1e-310, and the search then never ends; its step
// arithmetic loses precision among subnormal numbers before that. The
// bound leaves room for the step reductions of failed attempts.
static const double tinyTimeBound = 1e-240;

// integrator.cpp: an interval within tiny times, every call but the one
// below, and the release asked for inside a callback, after CVode returned.
int tinyIntervalRun(CosimModel* model, IntegratorData* data, double tout, double* tret);
int integratorRunFull(CosimModel* model, IntegratorData* data, double tout, double* tret);
int releaseAfterRun(CosimModel* model, IntegratorData* data, int flag);

// tout within the step already taken: normal mode searches the rest of
// it for roots and interpolates, it takes no step, and no choice of the
// one-step mode applies (each needs tout beyond tn). Most communication
// points of a slow model end so. What follows is the loop's bookkeeping
// after such a call, which needs no step counts.
static inline __attribute__((always_inline)) int interpolateWithinLastStep(IntegratorData* data,
                                                                           realtype tout,
                                                                           realtype* tret) {
    int flag = CVode(data->cvodeMemory, tout, (N_Vector)data->stateVector, tret, CV_NORMAL);
    if (flag < 0) data->stepRoot.keptStepSizeValid = 0;
    data->stepRoot.returnedTn =
        (flag >= 0 || flag == CV_TOO_MUCH_WORK) && data->stepRoot.tn == *tret;
    data->stepRoot.interpolated = flag == CV_SUCCESS && !data->stepRoot.returnedTn;
    return flag;
}

// The record and the time as the caller holds them (*model->integrator and
// *model->time).
static inline __attribute__((always_inline)) int integratorRunInline(CosimModel* model,
                                                                     IntegratorData* data,
                                                                     double time, double tout,
                                                                     double* tret) {
    data->model = model;
    data->cvodeRunning = 1;
    if (fabs(tout) < tinyTimeBound && fabs(time) < tinyTimeBound)
        return tinyIntervalRun(model, data, tout, tret);
    // The step root's most common call, a tout within the step already
    // taken, here and not in the loop, without its frame. (It takes no step:
    // CVODE's step limit does not matter.)
    if (!(data->stepRoot.hook && data->stepRoot.tnKnown && tout <= data->stepRoot.tn))
        return integratorRunFull(model, data, tout, tret);
    int flag = interpolateWithinLastStep(data, tout, tret);
    data->cvodeRunning = 0;
    if (data->releasePending) return releaseAfterRun(model, data, flag);
    return flag;
}

static inline __attribute__((always_inline)) int integratorRunInline(CosimModel* model, double tout,
                                                                     double* tret) {
    return integratorRunInline(model, *model->integrator, *model->time, tout, tret);
}

#endif
