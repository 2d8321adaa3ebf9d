// scaledNorm: Euclidean norm of v[0..n-1] by a scaled sum of squares, so
// that neither large nor small elements overflow or underflow.
//
// Inputs: n (count), v (n doubles). Returns 0 for n < 1, |v[0]| for n = 1,
// else s sqrt(q) with the running scale s and sum q. Any element that is
// not finite gives the largest double at once. No workspace.
#include <math.h>

#include "hybridsolve.h"

double scaledNorm(int32_t n, const double* v) {
    if (n < 1) return 0.0;
    if (n == 1) return isfinite(v[0]) ? fabs(v[0]) : solverLargest;
    double scale = 0.0;
    double sum = 1.0;
    // One pass: an element that is not finite ends it with the largest
    // double, whatever was summed before.
    for (int32_t i = 0; i < n; ++i) {
        double a = fabs(v[i]);
        if (!(a <= solverLargest)) return solverLargest;
        if (a == 0.0) continue;
        if (scale < a) {
            double r = scale / a;
            sum = 1.0 + sum * r * r;
            scale = a;
        } else {
            double r = a / scale;
            sum += r * r;
        }
    }
    return scale * sqrt(sum);
}

void columnNorms(int32_t len, const double* first, size_t stride, int32_t count, double* norms) {
#if SIM_WIDE_KERNELS
    if (wideKernels()) {
        columnNormsWide(len, first, stride, count, norms);
        return;
    }
#endif
    for (int32_t j = 0; j < count; ++j) norms[j] = scaledNorm(len, first + stride * (size_t)j);
}
