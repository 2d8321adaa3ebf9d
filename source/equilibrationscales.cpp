// equilibrationScales: row and column scale factors that bring the largest
// entry of every row and column of an m x n matrix near 1 (dgeequ).
//
// Inputs: m, n > 0, a (column-major, leading dimension lda). Outputs: r (m)
// and c (n) scale factors, *rowcnd and *colcnd (ratio of the smallest to
// the largest factor), *amax (largest entry in magnitude). Returns 0, or
// i > 0 when row i (i <= m) or column i - m is exactly zero; the outputs
// not yet computed are then left as they are.
//
// The reference build evaluates each MAX and MIN as one SSE max/min
// instruction whose operand order decides the result for a NaN; the
// comparisons below are written in that order.
#include <float.h>
#include <math.h>

#include "densekernels.h"

int32_t equilibrationScales(int32_t m, int32_t n, const double* a, int32_t lda, double* r,
                            double* c, double* rowcnd, double* colcnd, double* amax) {
    const double smlnum = DBL_MIN;
    const double bignum = 1.0 / smlnum;
    for (int32_t i = 0; i < m; ++i) r[i] = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const double* column = a + (size_t)j * (size_t)lda;
        for (int32_t i = 0; i < m; ++i) {
            double value = fabs(column[i]);
            r[i] = value > r[i] ? value : r[i];
        }
    }
    double rcmin = bignum;
    double rcmax = 0.0;
    for (int32_t i = 0; i < m; ++i) {
        rcmax = rcmax > r[i] ? rcmax : r[i];
        rcmin = rcmin < r[i] ? rcmin : r[i];
    }
    *amax = rcmax;
    if (rcmin == 0.0) {
        for (int32_t i = 0; i < m; ++i) {
            if (r[i] == 0.0) return i + 1;
        }
    } else {
        for (int32_t i = 0; i < m; ++i) {
            double bounded = r[i] > smlnum ? r[i] : smlnum;
            bounded = bounded < bignum ? bounded : bignum;
            r[i] = 1.0 / bounded;
        }
        double low = rcmin > smlnum ? rcmin : smlnum;
        double high = rcmax < bignum ? rcmax : bignum;
        *rowcnd = low / high;
    }
    for (int32_t j = 0; j < n; ++j) c[j] = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const double* column = a + (size_t)j * (size_t)lda;
        double largest = c[j];
        for (int32_t i = 0; i < m; ++i) {
            double value = fabs(column[i]) * r[i];
            largest = largest > value ? largest : value;
        }
        c[j] = largest;
    }
    rcmin = bignum;
    rcmax = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        rcmin = rcmin < c[j] ? rcmin : c[j];
        rcmax = rcmax > c[j] ? rcmax : c[j];
    }
    if (rcmin == 0.0) {
        for (int32_t j = 0; j < n; ++j) {
            if (c[j] == 0.0) return m + j + 1;
        }
    } else {
        for (int32_t j = 0; j < n; ++j) {
            double bounded = c[j] > smlnum ? c[j] : smlnum;
            bounded = bounded < bignum ? bounded : bignum;
            c[j] = 1.0 / bounded;
        }
        double low = rcmin > smlnum ? rcmin : smlnum;
        double high = rcmax < bignum ? rcmax : bignum;
        *colcnd = low / high;
    }
    return 0;
}
