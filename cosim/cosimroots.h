// CVODE's root function with an interface's one-call root query in its own
// frame: the integrator calls it at every step, and the core's
// integratorRoots reaches the query only through the view's pointer. An
// interface names rootsInOneFrame<its query> as CosimModel.rootFunction.
#ifndef COSIMROOTS_H
#define COSIMROOTS_H

#include <nvector/nvector_serial.h>

#include "cosim.h"

// The callbacks' time stamps: time-stamp ticks on x86 (a fraction of a
// clock reading), one conversion a callback.
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define COSIM_CALLBACK_TICKS 1
typedef unsigned long long CallbackStamp;
static inline CallbackStamp callbackStamp(void) { return __rdtsc(); }
static inline double callbackSince(CallbackStamp start) { return (double)(__rdtsc() - start); }
// The one-frame callbacks' timing, an integer sum: the start subtracted
// before the call and the end added after it (the sum is right once both
// ran; nothing reads it in between), no start kept across the call and no
// conversion.
static inline void ticksEnter(uint64_t* sum) { *sum -= __rdtsc(); }
static inline void ticksLeave(uint64_t* sum) { *sum += __rdtsc(); }
#endif

// The root function that works for every view (extrapolated inputs, a
// release asked for from a callback, no one-call query).
int integratorRoots(realtype t, N_Vector y, realtype* gout, void* userData);

// The right-hand side that works for every view, and the answer to a failed
// evaluation of the one-frame form below (counted, timed, messages shown).
int integratorRhs(realtype t, N_Vector y, N_Vector ydot, void* userData);
int integratorRhsFailed(IntegratorData* data);
// The step root's stop time at an attempt short of tout (integrator.cpp).
void integratorShortStop(IntegratorData* data, realtype t);

// The model's derivatives at (t, x) in one call: *time = t and *x = x,
// levelDone 0, the n derivatives as getDerivatives answers them, then *time
// and *x as they were.
typedef int (*CosimDerivativeQuery)(void* instance, double t, double* x, double* values, size_t n);

// CVODE's right-hand side with an interface's one-call query in its own
// frame, while integratorRhs would do no more than call the query: no
// release pending, no input extrapolation, no messages held.
template <CosimDerivativeQuery query>
static int rhsInOneFrame(realtype t, N_Vector y, N_Vector ydot, void* userData) {
#ifdef COSIM_CALLBACK_TICKS
    IntegratorData* data = (IntegratorData*)userData;
    if (!(data->releasePending | data->extrapolationOn | data->failureShown)) {
        if (data->stepRoot.shortStop.armed) integratorShortStop(data, t);
        ticksEnter(&data->fTicks);
        int r = query(data->model->instance, t, NV_DATA_S(y), NV_DATA_S(ydot),
                      (size_t)NV_LENGTH_S(ydot));
        data->fCalls += 1;
        ticksLeave(&data->fTicks);
        if (r == 0 && !data->releasePending) return 0;
        if (r != 0) data->failureShown = 1;
        return data->releasePending ? -1 : integratorRhsFailed(data);
    }
#endif
    return integratorRhs(t, y, ydot, userData);
}

template <CosimRootQuery query>
static int rootsInOneFrame(realtype t, N_Vector y, realtype* gout, void* userData) {
#ifdef COSIM_CALLBACK_TICKS
    IntegratorData* data = (IntegratorData*)userData;
    if (!data->releasePending && !data->extrapolationOn) {
        ticksEnter(&data->gTicks);
        int r = query(data->model->instance, t, NV_DATA_S(y), gout);
        ticksLeave(&data->gTicks);
        return r != 0 ? -1 : 0;
    }
#endif
    return integratorRoots(t, y, gout, userData);
}

#endif
