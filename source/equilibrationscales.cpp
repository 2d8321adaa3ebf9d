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

namespace {

// Turns the largest magnitudes of k rows (or columns) into their scale
// factors and *cnd, the ratio of the smallest to the largest, both bounded
// to [DBL_MIN, 1 / DBL_MIN]; *largest (when given) gets the largest. Returns
// 0, or first + i + 1 for the first i whose largest is exactly zero, leaving
// scale and *cnd as they are.
inline int32_t scalesOfLargest(int32_t k, double* scale, double* cnd, double* largest,
                               int32_t first) {
    const double smlnum = DBL_MIN;
    const double bignum = 1.0 / smlnum;
    double rcmin = bignum;
    double rcmax = 0.0;
    for (int32_t i = 0; i < k; ++i) {
        rcmax = rcmax > scale[i] ? rcmax : scale[i];
        rcmin = rcmin < scale[i] ? rcmin : scale[i];
    }
    if (largest != nullptr) *largest = rcmax;
    if (rcmin == 0.0) {
        for (int32_t i = 0; i < k; ++i) {
            if (scale[i] == 0.0) return first + i + 1;
        }
        return 0;
    }
    for (int32_t i = 0; i < k; ++i) {
        double bounded = scale[i] > smlnum ? scale[i] : smlnum;
        bounded = bounded < bignum ? bounded : bignum;
        scale[i] = 1.0 / bounded;
    }
    double low = rcmin > smlnum ? rcmin : smlnum;
    double high = rcmax < bignum ? rcmax : bignum;
    *cnd = low / high;
    return 0;
}

}  // namespace

int32_t equilibrationScales(int32_t m, int32_t n, const double* a, int32_t lda, double* r,
                            double* c, double* rowcnd, double* colcnd, double* amax) {
    for (int32_t i = 0; i < m; ++i) r[i] = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const double* column = a + (size_t)j * (size_t)lda;
        for (int32_t i = 0; i < m; ++i) {
            double value = fabs(column[i]);
            r[i] = value > r[i] ? value : r[i];
        }
    }
    int32_t zero = scalesOfLargest(m, r, rowcnd, amax, 0);
    if (zero != 0) return zero;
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
    return scalesOfLargest(n, c, colcnd, nullptr, m);
}
