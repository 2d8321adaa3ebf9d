// jacobianCheck: one step of a reverse-communication difference Jacobian,
// forward or central, that can compare itself with the caller's Jacobian
// and with the backward difference.
//
// Inputs: *iflag 0 starts a Jacobian, 1 says that f holds the residuals at
// the point requested by the previous step; n; x; f; fjac (column-major,
// leading dimension ldfjac; with analyticMode it holds the caller's
// Jacobian to compare with); ml, mu (band widths, always n - 1: every
// column is formed on its own); nominals (NULL: 1.0); central (non-zero:
// central differences with relative step 1e-6); report (non-zero: print
// disagreements); names (NULL or n texts).
// State: fbase (n doubles, base residuals); saved[0..2] = value of the
// perturbed variable, its increment, the relative step; savedInt[0..1] =
// the 1-based column, 1 while its backward half is pending.
// Outputs: *iflag 1 asks for the residuals at x (one variable perturbed);
// 0 means fjac is complete and f again holds the base residuals. scratch
// is not used. No return value.
#include <math.h>
#include <stdio.h>

#include "hybridsolve.h"
#include "messages.h"

enum { savedValue = 0, savedIncrement = 1, savedEpsilon = 2 };
enum { savedColumn = 0, savedBackward = 1 };

static void perturbColumn(int32_t* iflag, double* x, const double* nominals, double* saved,
                          const int32_t* savedInt) {
    int32_t j = savedInt[savedColumn] - 1;
    saved[savedValue] = x[j];
    double s = fabs(x[j]);
    double floor = nominals ? nominals[j] : 1.0;
    if (floor > s) s = floor;
    double h = saved[savedEpsilon] * s;
    if (h == 0.0) h = saved[savedEpsilon];
    x[j] = savedInt[savedBackward] == 1 ? x[j] - h : x[j] + h;
    saved[savedIncrement] = h;
    *iflag = 1;
}

void jacobianCheck(int32_t* iflag, int32_t n, double* x, double* f, double* fjac, int32_t ldfjac,
                   int32_t ml, int32_t mu, const double* nominals, double* fbase, double* scratch,
                   double* saved, int32_t* savedInt, int32_t central, int32_t report,
                   const char* const* names, int32_t analyticMode) {
    (void)ml;
    (void)mu;
    (void)scratch;
    if (*iflag == 0) {
        saved[savedValue] = 0.0;
        saved[savedIncrement] = 0.0;
        saved[savedEpsilon] = central ? 1e-6 : sqrt(solverEpsilon);
        savedInt[savedBackward] = 0;
        for (int32_t i = 0; i < n; ++i) fbase[i] = f[i];
        savedInt[savedColumn] = 1;
        perturbColumn(iflag, x, nominals, saved, savedInt);
        return;
    }
    int32_t j = savedInt[savedColumn] - 1;
    double* column = fjac + (size_t)ldfjac * (size_t)j;
    const char* name = names ? names[j] : "";
    x[j] = saved[savedValue];
    double h = saved[savedIncrement];
    char line[600];
    if (savedInt[savedBackward] == 1) {
        // Second half of a central difference: average with the forward one.
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) sum += fabs(column[i]);
        for (int32_t i = 0; i < n; ++i) {
            double b = -(f[i] - fbase[i]) / h;
            double a = column[i];
            if (report && fabs(b - a) > 0.001 * sum) {
                snprintf(line, sizeof line, "Jacobian element(%d %.400s,%d)= is %g or %g [sum=%g]",
                         (int)(j + 1), name, (int)(i + 1), a, b, sum);
                modelMessage(line);
            }
            column[i] = 0.5 * a + 0.5 * b;
        }
        savedInt[savedBackward] = 0;
    } else {
        if (report && analyticMode && !central) {
            double sum = 0.0;
            for (int32_t i = 0; i < n; ++i) sum += fabs(column[i]);
            for (int32_t i = 0; i < n; ++i) {
                double d = (f[i] - fbase[i]) / h;
                if (fabs(column[i] - d) > 0.001 * sum) {
                    snprintf(line, sizeof line,
                             "Jacobian element(%d %.400s,%d)= is %g [analytic] or %g [sum=%g]",
                             (int)(j + 1), name, (int)(i + 1), column[i], d, sum);
                    modelMessage(line);
                }
            }
        }
        for (int32_t i = 0; i < n; ++i) column[i] = (f[i] - fbase[i]) / h;
        if (central) {
            savedInt[savedBackward] = 1;
            perturbColumn(iflag, x, nominals, saved, savedInt);
            return;
        }
    }
    if (j + 1 == n) {
        for (int32_t i = 0; i < n; ++i) f[i] = fbase[i];
        *iflag = 0;
        return;
    }
    savedInt[savedColumn] = j + 2;
    perturbColumn(iflag, x, nominals, saved, savedInt);
}
