// matrixVector: y := alpha A x + beta y or y := alpha A' x + beta y for the
// m x n matrix A (dgemv without its argument checks).
//
// Inputs: trans ('N' or 'n' for A; 'T', 't', 'C' or 'c' for A'), m, n >= 0,
// alpha, a (column-major, lda >= max(1, m)), x and y with non-zero strides
// (negative strides run backwards from the far end), beta. Output: y,
// untouched when m or n is 0 or when alpha is 0 and beta 1; beta 0 clears
// y first (so y may hold anything then).
#include "densekernels.h"

void matrixVector(char trans, int32_t m, int32_t n, double alpha, const double* a, int32_t lda,
                  const double* x, int32_t incx, double beta, double* y, int32_t incy) {
    if (m == 0 || n == 0 || (alpha == 0.0 && beta == 1.0)) return;
    int notrans = trans == 'N' || trans == 'n';
    int32_t lenx = notrans ? n : m;
    int32_t leny = notrans ? m : n;
    ptrdiff_t kx = incx > 0 ? 0 : -(ptrdiff_t)(lenx - 1) * incx;
    ptrdiff_t ky = incy > 0 ? 0 : -(ptrdiff_t)(leny - 1) * incy;
    if (beta != 1.0) {
        ptrdiff_t iy = ky;
        for (int32_t i = 0; i < leny; ++i, iy += incy) y[iy] = beta == 0.0 ? 0.0 : beta * y[iy];
    }
    if (alpha == 0.0) return;
    if (incx == 1 && incy == 1) {
        // The same operations on contiguous vectors.
        if (notrans) {
            for (int32_t j = 0; j < n; ++j) {
                const double* column = a + (size_t)j * (size_t)lda;
                double temp = alpha * x[j];
                for (int32_t i = 0; i < m; ++i) y[i] = y[i] + temp * column[i];
            }
        } else {
            for (int32_t j = 0; j < n; ++j) {
                const double* column = a + (size_t)j * (size_t)lda;
                double temp = 0.0;
                for (int32_t i = 0; i < m; ++i) temp = temp + column[i] * x[i];
                y[j] = y[j] + alpha * temp;
            }
        }
        return;
    }
    if (notrans) {
        ptrdiff_t jx = kx;
        for (int32_t j = 0; j < n; ++j, jx += incx) {
            const double* column = a + (size_t)j * (size_t)lda;
            double temp = alpha * x[jx];
            ptrdiff_t iy = ky;
            for (int32_t i = 0; i < m; ++i, iy += incy) y[iy] = y[iy] + temp * column[i];
        }
    } else {
        ptrdiff_t jy = ky;
        for (int32_t j = 0; j < n; ++j, jy += incy) {
            const double* column = a + (size_t)j * (size_t)lda;
            double temp = 0.0;
            ptrdiff_t ix = kx;
            for (int32_t i = 0; i < m; ++i, ix += incx) temp = temp + column[i] * x[ix];
            y[jy] = y[jy] + alpha * temp;
        }
    }
}
