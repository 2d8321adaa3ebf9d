// applyEquilibration: scales an m x n matrix by the factors of
// equilibrationScales when its rows or columns are badly scaled (dlaqge).
//
// Inputs: m, n > 0, a (column-major, leading dimension lda), r, c, rowcnd,
// colcnd, amax as equilibrationScales returned them. Output: a scaled.
// Returns 'N' (unchanged), 'R' (rows), 'C' (columns) or 'B' (both).
#include <float.h>

#include "densekernels.h"

char applyEquilibration(int32_t m, int32_t n, double* a, int32_t lda, const double* r,
                        const double* c, double rowcnd, double colcnd, double amax) {
    const double thresh = 0.1;
    const double small = DBL_MIN / DBL_EPSILON;
    const double large = 1.0 / small;
    if (rowcnd >= thresh && amax >= small && amax <= large) {
        if (colcnd >= thresh) return 'N';
        for (int32_t j = 0; j < n; ++j) {
            double* column = a + (size_t)j * (size_t)lda;
            double cj = c[j];
            for (int32_t i = 0; i < m; ++i) column[i] = cj * column[i];
        }
        return 'C';
    }
    if (colcnd >= thresh) {
        for (int32_t j = 0; j < n; ++j) {
            double* column = a + (size_t)j * (size_t)lda;
            for (int32_t i = 0; i < m; ++i) column[i] = r[i] * column[i];
        }
        return 'R';
    }
    for (int32_t j = 0; j < n; ++j) {
        double* column = a + (size_t)j * (size_t)lda;
        double cj = c[j];
        for (int32_t i = 0; i < m; ++i) column[i] = cj * r[i] * column[i];
    }
    return 'B';
}
