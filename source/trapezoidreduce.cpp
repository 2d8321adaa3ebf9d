// reduceTrapezoid: reduces the m x n (0 < m < n) upper trapezoid in the
// leading rows of a to upper triangular form, [R 0] = [T1 T2] Z, by m
// reflectors from the right (dtzrqf).
//
// Inputs: m, n, a (column-major, leading dimension lda). Outputs: a holds R
// in its leading m x m triangle and the reflectors' tails in rows 0..m-1 of
// columns m..n-1; tau the m reflector factors. tau doubles as the
// workspace of the rows not yet reduced, as in the reference.
#include "densekernels.h"

void reduceTrapezoid(int32_t m, int32_t n, double* a, int32_t lda, double* tau) {
#define A(i, j) a[(size_t)(i) + (size_t)lda * (size_t)(j)]
    const int32_t tail = n - m;
    for (int32_t k = m - 1; k >= 0; --k) {
        // Annihilate row k's entries in columns m..n-1.
        generateReflector(tail + 1, &A(k, k), &A(k, m), lda, &tau[k]);
        if (tau[k] == 0.0 || k == 0) continue;
        // w := a(0:k-1, k) + a(0:k-1, m:n-1) z, z the reflector's tail
        // (dcopy, dgemv 'N' with alpha and beta 1).
        for (int32_t i = 0; i < k; ++i) tau[i] = A(i, k);
        for (int32_t j = 0; j < tail; ++j) {
            double temp = A(k, m + j);
            for (int32_t i = 0; i < k; ++i) tau[i] = tau[i] + temp * A(i, m + j);
        }
        // a(0:k-1, k) -= tau w; a(0:k-1, m:n-1) -= tau w z' (daxpy, dger).
        const double factor = -tau[k];
        for (int32_t i = 0; i < k; ++i) A(i, k) = A(i, k) + factor * tau[i];
        for (int32_t j = 0; j < tail; ++j) {
            double y = A(k, m + j);
            if (y == 0.0) continue;
            double temp = factor * y;
            for (int32_t i = 0; i < k; ++i) A(i, m + j) = A(i, m + j) + tau[i] * temp;
        }
    }
#undef A
}
