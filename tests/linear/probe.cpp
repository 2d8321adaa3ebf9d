// Shared library linked the way a deliverable links the solver: the probes
// are its only exports.
#include <stddef.h>
#include <stdint.h>

#include "linearsolver.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// Leading pivot of the QR factorisation of [1 NaN; 0 1]: 2 when LAPACK's
// column norms inside this library come from safeNorm2.
PROBE_EXPORT int32_t probeLeadingPivot(void) {
    const int32_t n = 2, system = 1, mode = linearModeSkipLU, eventFlag = 0, level = 0;
    const double a[4] = {1.0, 0.0, __builtin_nan(""), 1.0};
    double b[2] = {1.0, 1.0};
    double work[2 * 2 + 6 * 2];
    int32_t iwork[2 * 2 + 1];
    int32_t state = 0, failure = 0;
    double time = 0.0;
    solveLinearSystem(&system, &mode, a, &n, &n, b, &time, &eventFlag, &level, work, iwork, &state,
                      NULL, &failure);
    return iwork[0];
}

// Solves [4 2; 1 3] x = (8, 7) through the QR path; returns x1 + 10 x2.
PROBE_EXPORT double probeSolve(void) {
    const int32_t n = 2, system = 1, mode = 3, eventFlag = 0, level = 0;
    const double a[4] = {4.0, 1.0, 2.0, 3.0};
    double b[2] = {8.0, 7.0};
    double work[2 * 2 + 6 * 2];
    int32_t iwork[2 * 2 + 1];
    int32_t state = 0, failure = 0;
    double time = 0.0;
    solveLinearSystem(&system, &mode, a, &n, &n, b, &time, &eventFlag, &level, work, iwork, &state,
                      NULL, &failure);
    return b[0] + 10.0 * b[1];
}
