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
#endif

// The root function that works for every view (extrapolated inputs, a
// release asked for from a callback, no one-call query).
int integratorRoots(realtype t, N_Vector y, realtype* gout, void* userData);

template <CosimRootQuery query>
static int rootsInOneFrame(realtype t, N_Vector y, realtype* gout, void* userData) {
#ifdef COSIM_CALLBACK_TICKS
    IntegratorData* data = (IntegratorData*)userData;
    if (!data->releasePending && !data->extrapolationOn) {
        CallbackStamp start = callbackStamp();
        int r = query(data->model->instance, t, NV_DATA_S(y), gout);
        data->gTime += callbackSince(start);
        return r != 0 ? -1 : 0;
    }
#endif
    return integratorRoots(t, y, gout, userData);
}

#endif
