// applyReflectorLeft: C := H C with H = I - tau v v' (dlarf, side 'L',
// unit stride v), for the m x n matrix C (column-major, leading dimension
// ldc).
//
// Inputs: m, n >= 0, v (m elements), tau, c. Output: c. Workspace: work
// (n doubles). As the reference does, trailing zeros of v and trailing
// all-zero columns of C (within v's rows) take no part: the product v'C is
// formed only over what is left, and a column whose product is zero is not
// updated.
#include "densekernels.h"

// Last column of the leading m rows of c with a non-zero entry, 0 when
// there is none (iladlc); m > 0.
static int32_t lastNonZeroColumn(int32_t m, int32_t n, const double* c, int32_t ldc) {
    if (n == 0) return 0;
    const double* last = c + (size_t)(n - 1) * (size_t)ldc;
    if (last[0] != 0.0 || last[m - 1] != 0.0) return n;
    for (int32_t j = n; j >= 1; --j) {
        const double* column = c + (size_t)(j - 1) * (size_t)ldc;
        for (int32_t i = 0; i < m; ++i) {
            if (column[i] != 0.0) return j;
        }
    }
    return 0;
}

void applyReflectorLeft(int32_t m, int32_t n, const double* v, double tau, double* c, int32_t ldc,
                        double* work) {
    if (tau == 0.0) return;
    int32_t lastv = m;
    while (lastv > 0 && v[lastv - 1] == 0.0) --lastv;
    if (lastv == 0) return;
    int32_t lastc = lastNonZeroColumn(lastv, n, c, ldc);
    // work := C' v (dgemv 'T', alpha 1, beta 0).
    for (int32_t j = 0; j < lastc; ++j) {
        const double* column = c + (size_t)j * (size_t)ldc;
        double temp = 0.0;
        for (int32_t i = 0; i < lastv; ++i) temp = temp + column[i] * v[i];
        work[j] = 0.0 + temp;
    }
    // C := C - tau v work' (dger), skipping zero entries of work.
    const double factor = -tau;
    for (int32_t j = 0; j < lastc; ++j) {
        if (work[j] == 0.0) continue;
        double* column = c + (size_t)j * (size_t)ldc;
        double temp = factor * work[j];
        for (int32_t i = 0; i < lastv; ++i) column[i] = column[i] + v[i] * temp;
    }
}
