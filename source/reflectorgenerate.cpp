// generateReflector: the elementary reflector H = I - tau (1; v) (1; v)'
// with H (alpha; x) = (beta; 0) (dlarfg).
//
// Inputs: n >= 0, *alpha, x (n - 1 elements at stride incx > 0). Outputs:
// *alpha := beta, x := v, *tau (0 when x is zero or n <= 1, H = I then).
// Norms come from safeNorm2, so a non-finite x counts as the largest norm.
// Tiny results are computed on the scaled vector, as the reference does.
#include <float.h>
#include <math.h>

#include "densekernels.h"
#include "linearsolver.h"

// sqrt(x^2 + y^2) without needless overflow (dlapy2); a NaN argument is
// returned as it is, y's first.
static double hypotenuse(double x, double y) {
    int xIsNaN = isnan(x);
    int yIsNaN = isnan(y);
    double result = 0.0;
    if (xIsNaN) result = x;
    if (yIsNaN) result = y;
    if (!(xIsNaN || yIsNaN)) {
        double xabs = fabs(x);
        double yabs = fabs(y);
        double w = xabs > yabs ? xabs : yabs;
        double z = xabs < yabs ? xabs : yabs;
        if (z == 0.0 || w > DBL_MAX) {
            result = w;
        } else {
            double ratio = z / w;
            result = w * sqrt(1.0 + ratio * ratio);
        }
    }
    return result;
}

// x := da x (dscal), which leaves x alone for da = 1.
static void scaleVector(int32_t n, double da, double* x, int32_t incx) {
    if (n <= 0 || da == 1.0) return;
    for (int32_t i = 0; i < n; ++i) x[(size_t)i * (size_t)incx] = da * x[(size_t)i * (size_t)incx];
}

void generateReflector(int32_t n, double* alpha, double* x, int32_t incx, double* tau) {
    if (n <= 1) {
        *tau = 0.0;
        return;
    }
    double xnorm = safeNorm2(n - 1, x, incx);
    if (xnorm == 0.0) {
        *tau = 0.0;
        return;
    }
    double beta = -copysign(hypotenuse(*alpha, xnorm), *alpha);
    const double safmin = DBL_MIN / (DBL_EPSILON * 0.5);
    int32_t knt = 0;
    if (fabs(beta) < safmin) {
        // xnorm and beta may be inaccurate: scale x and recompute them.
        const double rsafmn = 1.0 / safmin;
        do {
            ++knt;
            scaleVector(n - 1, rsafmn, x, incx);
            beta = beta * rsafmn;
            *alpha = *alpha * rsafmn;
        } while (fabs(beta) < safmin && knt < 20);
        xnorm = safeNorm2(n - 1, x, incx);
        beta = -copysign(hypotenuse(*alpha, xnorm), *alpha);
    }
    *tau = (beta - *alpha) / beta;
    scaleVector(n - 1, 1.0 / (*alpha - beta), x, incx);
    for (int32_t j = 0; j < knt; ++j) beta = beta * safmin;
    *alpha = beta;
}
