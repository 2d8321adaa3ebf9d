// doglegStep: the dogleg combination of the Gauss-Newton direction and the
// scaled gradient direction inside the trust region.
//
// Inputs: n; r (lr doubles, the upper triangle R packed by rows); diag
// (variable scaling, indexed by variable); qtb (Q^T b, indexed by row of
// R); delta (trust radius, scaled); permutation (NULL or the 1-based
// column order of R: position j of R is variable permutation[j]);
// newtonOnly (non-zero takes the Gauss-Newton step whole).
// Output: x (n doubles, by variable) minimizing ||R P^T x - qtb|| along the
// dogleg within ||diag * x|| <= delta; the caller negates it for the step.
// Workspace: wa1, wa2 (n doubles each). No return value.
//
// Zero diagonal elements are replaced by epsilon times the largest element
// of their column (or epsilon), and the back substitution rescales by
// 1e-50 whenever a result leaves [-1e200, 1e200].
#include <math.h>

#include "hybridsolve.h"

void doglegStep(int32_t n, const double* r, int32_t lr, const double* diag, const double* qtb,
                double delta, double* x, double* wa1, double* wa2, const int32_t* permutation,
                int32_t newtonOnly) {
    (void)lr;
    // Scaling of position j of R.
#define DIAG(j) (permutation ? diag[permutation[j] - 1] : diag[j])
    // Gauss-Newton direction by back substitution (1-based positions).
    int32_t jj = (n * (n + 1)) / 2 + 1;
    double rescale = 1.0;  // (1e-50)^c
    for (int32_t k = 1; k <= n; ++k) {
        int32_t j = n - k + 1;
        jj -= k;
        int32_t l = jj + 1;
        double sum = 0.0;
        for (int32_t i = j + 1; i <= n; ++i) {
            sum += r[l - 1] * x[i - 1];
            ++l;
        }
        double temp = r[jj - 1];
        if (temp == 0.0) {
            l = j;
            for (int32_t i = 1; i <= j; ++i) {
                temp = fmax(temp, fabs(r[l - 1]));
                l += n - i;
            }
            temp = solverEpsilon * temp;
            if (temp == 0.0) temp = solverEpsilon;
        }
        x[j - 1] = (qtb[j - 1] * rescale - sum) / temp;
        if (x[j - 1] > 1e200 || x[j - 1] < -1e200) {
            rescale *= 1e-50;
            for (int32_t i = j; i <= n; ++i) x[i - 1] *= 1e-50;
        }
    }
    // Is the Gauss-Newton step acceptable?
    for (int32_t j = 0; j < n; ++j) {
        wa1[j] = 0.0;
        wa2[j] = DIAG(j) * x[j];
    }
    double qnorm = scaledNorm(n, wa2);
    if (!(qnorm <= delta) && !newtonOnly) {
        // Scaled gradient direction.
        int32_t l = 0;
        for (int32_t j = 0; j < n; ++j) {
            double temp = qtb[j];
            for (int32_t i = j; i < n; ++i) {
                wa1[i] += r[l] * temp;
                ++l;
            }
            wa1[j] /= DIAG(j);
        }
        double gnorm = scaledNorm(n, wa1);
        double sgnorm = 0.0;
        double alpha = delta / qnorm;
        if (gnorm != 0.0) {
            // Minimizer of the quadratic along the scaled gradient.
            for (int32_t j = 0; j < n; ++j) wa1[j] = (wa1[j] / gnorm) / DIAG(j);
            l = 0;
            for (int32_t j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int32_t i = j; i < n; ++i) {
                    sum += r[l] * wa1[i];
                    ++l;
                }
                wa2[j] = sum;
            }
            double temp = scaledNorm(n, wa2);
            sgnorm = (gnorm / temp) / temp;
            alpha = 0.0;
            if (sgnorm < delta) {
                // The point along the dogleg at the trust-region boundary.
                double bnorm = scaledNorm(n, qtb);
                double dq = delta / qnorm;
                double sd = sgnorm / delta;
                temp = (bnorm / gnorm) * (bnorm / qnorm) * sd;
                temp = temp - dq * (sd * sd) +
                       sqrt((temp - dq) * (temp - dq) + (1.0 - dq * dq) * (1.0 - sd * sd));
                alpha = (dq * (1.0 - sd * sd)) / temp;
            }
        }
        double temp = (1.0 - alpha) * fmin(sgnorm, delta);
        for (int32_t j = 0; j < n; ++j) x[j] = temp * wa1[j] + alpha * x[j];
    }
#undef DIAG
    // Back from the column order of R to the variables.
    if (permutation) {
        for (int32_t j = 0; j < n; ++j) wa2[j] = x[j];
        for (int32_t j = 0; j < n; ++j) x[permutation[j] - 1] = wa2[j];
    }
}
