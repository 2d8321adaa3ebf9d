// pivotedQR: A P = Q R with column pivoting for the n x n matrix a, leading
// dimension n, every column free to move (dgeqpf with jpvt zero on entry).
//
// Inputs: n > 0, a. Outputs: a holds R on and above the diagonal and the
// reflectors' tails below it, tau the n reflector factors (the last is 0),
// jpvt the permutation (column k of A P is column jpvt[k] of A, 1-based).
// Workspace: work (3n doubles: partial column norms, their values at the
// last recomputation, the reflector's workspace). The column norms come
// from safeNorm2 and are downdated and recomputed exactly as the reference
// does.
#include <float.h>
#include <math.h>

#include "densekernels.h"
#include "linearsolver.h"

// 0-based position of the first largest |x[i]| (idamax), n >= 1.
static int32_t largestMagnitude(int32_t n, const double* x) {
    int32_t index = 0;
    double largest = fabs(x[0]);
    for (int32_t i = 1; i < n; ++i) {
        if (fabs(x[i]) > largest) {
            index = i;
            largest = fabs(x[i]);
        }
    }
    return index;
}

void pivotedQR(int32_t n, double* a, int32_t* jpvt, double* tau, double* work) {
#define A(i, j) a[(size_t)(i) + (size_t)n * (size_t)(j)]
    const double tol3z = sqrt(DBL_EPSILON * 0.5);
    for (int32_t i = 0; i < n; ++i) jpvt[i] = i + 1;
    for (int32_t i = 0; i < n; ++i) {
        work[i] = safeNorm2(n, &A(0, i), 1);
        work[n + i] = work[i];
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t pvt = i + largestMagnitude(n - i, work + i);
        if (pvt != i) {
            for (int32_t k = 0; k < n; ++k) {
                double t = A(k, pvt);
                A(k, pvt) = A(k, i);
                A(k, i) = t;
            }
            int32_t itemp = jpvt[pvt];
            jpvt[pvt] = jpvt[i];
            jpvt[i] = itemp;
            work[pvt] = work[i];
            work[n + pvt] = work[n + i];
        }
        if (i < n - 1) {
            generateReflector(n - i, &A(i, i), &A(i + 1, i), 1, &tau[i]);
            double aii = A(i, i);
            A(i, i) = 1.0;
            applyReflectorLeft(n - i, n - i - 1, &A(i, i), tau[i], &A(i, i + 1), n, work + 2 * n);
            A(i, i) = aii;
        } else {
            tau[i] = 0.0;
        }
        // Downdate the partial norms; recompute those that lost too much.
        for (int32_t j = i + 1; j < n; ++j) {
            if (work[j] == 0.0) continue;
            double temp = fabs(A(i, j)) / work[j];
            double product = (1.0 + temp) * (1.0 - temp);
            temp = product > 0.0 ? product : 0.0;
            double ratio = work[j] / work[n + j];
            double temp2 = temp * (ratio * ratio);
            if (temp2 <= tol3z) {
                if (n - 1 - i > 0) {
                    work[j] = safeNorm2(n - 1 - i, &A(i + 1, j), 1);
                    work[n + j] = work[j];
                } else {
                    work[j] = 0.0;
                    work[n + j] = 0.0;
                }
            } else {
                work[j] = work[j] * sqrt(temp);
            }
        }
    }
#undef A
}
