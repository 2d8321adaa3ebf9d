// solveUpperTriangular: b := inv(U) b for the leading r x r upper triangle
// U of a with its own diagonal (dtrsm 'L', 'U', 'N', 'N', alpha 1, one
// column): back substitution by columns, skipping zero components of b.
//
// Inputs: r >= 0, a (column-major, leading dimension lda), b (r). Output:
// b.
#include "densekernels.h"

void solveUpperTriangular(int32_t r, const double* a, int32_t lda, double* b) {
    for (int32_t k = r - 1; k >= 0; --k) {
        if (b[k] == 0.0) continue;
        const double* column = a + (size_t)k * (size_t)lda;
        b[k] = b[k] / column[k];
        double bk = b[k];
        for (int32_t i = 0; i < k; ++i) b[i] = b[i] - bk * column[i];
    }
}
