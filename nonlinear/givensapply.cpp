// givensApply: a := a * (product of 2(n-1) plane rotations)^T, the
// rotations of a rank-one update of a QR factorization.
//
// Inputs: m by n matrix a (column-major, leading dimension lda), v and w
// (n-1 used each) holding the rotations of the first and second set in
// the compact form: |v_j| > 1 gives cos = 1/v_j, sin = sqrt(1 - cos^2),
// otherwise sin = v_j, cos = sqrt(1 - sin^2). Output: a overwritten. No
// workspace, no return value.
#include <math.h>

#include "hybridsolve.h"

static void rotationOf(double t, double* c, double* s) {
    if (fabs(t) > 1.0) {
        *c = 1.0 / t;
        *s = sqrt(1.0 - *c * *c);
    } else {
        *s = t;
        *c = sqrt(1.0 - *s * *s);
    }
}

void givensApply(int32_t m, int32_t n, double* a, int32_t lda, const double* v, const double* w) {
    if (n < 2) return;
    double* last = a + (size_t)lda * (size_t)(n - 1);
    // First set, from column n-1 down to column 1.
    for (int32_t j = n - 2; j >= 0; --j) {
        double c, s;
        rotationOf(v[j], &c, &s);
        double* col = a + (size_t)lda * (size_t)j;
        for (int32_t i = 0; i < m; ++i) {
            double t = c * col[i] - s * last[i];
            last[i] = s * col[i] + c * last[i];
            col[i] = t;
        }
    }
    // Second set, from column 1 up.
    for (int32_t j = 0; j < n - 1; ++j) {
        double c, s;
        rotationOf(w[j], &c, &s);
        double* col = a + (size_t)lda * (size_t)j;
        for (int32_t i = 0; i < m; ++i) {
            double t = c * col[i] + s * last[i];
            last[i] = -s * col[i] + c * last[i];
            col[i] = t;
        }
    }
}
