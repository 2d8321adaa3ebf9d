// formQ: accumulates the m by m orthogonal factor Q from the Householder
// vectors that the QR factorization left below and on the diagonal of q.
//
// Inputs: m, n, q (column-major, leading dimension ldq, at least m
// columns) with the Householder vectors in its first min(m, n) columns.
// Output: q holds Q. Workspace: wa (m doubles). No return value.
#include "hybridsolve.h"

void formQ(int32_t m, int32_t n, double* q, int32_t ldq, double* wa) {
    int32_t minmn = m < n ? m : n;
#define Q(i, j) q[(size_t)(i) + (size_t)ldq * (size_t)(j)]
    // Zero the strict upper triangle of the first min(m, n) columns.
    for (int32_t j = 1; j < minmn; ++j) {
        for (int32_t i = 0; i < j; ++i) Q(i, j) = 0.0;
    }
    // Remaining columns start as columns of the identity.
    for (int32_t j = n; j < m; ++j) {
        for (int32_t i = 0; i < m; ++i) Q(i, j) = 0.0;
        Q(j, j) = 1.0;
    }
    // Accumulate Q backwards from the factored form.
    for (int32_t k = minmn - 1; k >= 0; --k) {
        for (int32_t i = k; i < m; ++i) {
            wa[i] = Q(i, k);
            Q(i, k) = 0.0;
        }
        Q(k, k) = 1.0;
        if (wa[k] == 0.0) continue;
        reflectColumns(m - k, &wa[k], wa[k], &Q(k, k), (size_t)ldq, m - k);
    }
#undef Q
}
