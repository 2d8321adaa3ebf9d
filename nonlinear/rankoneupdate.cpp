// rankOneUpdate: given the m by n lower trapezoidal matrix S (here the
// transpose of the solver's upper triangle R, which packed by rows is S
// packed by columns), an m-vector u and an n-vector v, finds an orthogonal
// Q such that (S + u v^T) Q is again lower trapezoidal, and stores it in S.
//
// Inputs: m, n, s (ls doubles, column j holding rows j..m), u, v.
// permutation: NULL, or the 1-based column order of the factorization, in
// which case the update reads u at permutation[i] for row i.
// Outputs: s updated; v and w hold the rotations of the two sets in the
// compact form read by givensApply; *sing is 1 when a diagonal element of
// the result is exactly zero, else 0. No return value.
#include <math.h>

#include "hybridsolve.h"

void rankOneUpdate(int32_t m, int32_t n, double* s, int32_t ls, const double* u, double* v,
                   double* w, int32_t* sing, const int32_t* permutation) {
    (void)ls;
    const double giant = solverLargest;
    // 1-based position of the last diagonal element.
    int32_t jj = (n * (2 * m - n + 1)) / 2 - (m - n);
    // The nontrivial part of the last column goes to w.
    int32_t l = jj;
    for (int32_t i = n; i <= m; ++i) {
        w[i - 1] = s[l - 1];
        ++l;
    }
    // Rotate v into a multiple of the n-th unit vector, building a spike
    // in w.
    for (int32_t j = n - 1; j >= 1; --j) {
        jj -= m - j + 1;
        w[j - 1] = 0.0;
        if (v[j - 1] == 0.0) continue;
        double c, sn, tau;
        if (fabs(v[n - 1]) < fabs(v[j - 1])) {
            double cotan = v[n - 1] / v[j - 1];
            sn = 0.5 / sqrt(0.25 + 0.25 * cotan * cotan);
            c = sn * cotan;
            tau = 1.0;
            if (fabs(c) * giant > 1.0) tau = 1.0 / c;
        } else {
            double tn = v[j - 1] / v[n - 1];
            c = 0.5 / sqrt(0.25 + 0.25 * tn * tn);
            sn = c * tn;
            tau = sn;
        }
        v[n - 1] = sn * v[j - 1] + c * v[n - 1];
        v[j - 1] = tau;
        l = jj;
        for (int32_t i = j; i <= m; ++i) {
            double t = c * s[l - 1] - sn * w[i - 1];
            w[i - 1] = sn * s[l - 1] + c * w[i - 1];
            s[l - 1] = t;
            ++l;
        }
    }
    // Add the spike of the rank-one update.
    for (int32_t i = 1; i <= m; ++i) {
        double ui = permutation ? u[permutation[i - 1] - 1] : u[i - 1];
        w[i - 1] += v[n - 1] * ui;
    }
    // Eliminate the spike.
    *sing = 0;
    for (int32_t j = 1; j <= n - 1; ++j) {
        if (w[j - 1] != 0.0) {
            double c, sn, tau;
            if (fabs(s[jj - 1]) < fabs(w[j - 1])) {
                double cotan = s[jj - 1] / w[j - 1];
                sn = 0.5 / sqrt(0.25 + 0.25 * cotan * cotan);
                c = sn * cotan;
                tau = 1.0;
                if (fabs(c) * giant > 1.0) tau = 1.0 / c;
            } else {
                double tn = w[j - 1] / s[jj - 1];
                c = 0.5 / sqrt(0.25 + 0.25 * tn * tn);
                sn = c * tn;
                tau = sn;
            }
            l = jj;
            for (int32_t i = j; i <= m; ++i) {
                double t = c * s[l - 1] + sn * w[i - 1];
                w[i - 1] = -sn * s[l - 1] + c * w[i - 1];
                s[l - 1] = t;
                ++l;
            }
            w[j - 1] = tau;
        }
        if (s[jj - 1] == 0.0) *sing = 1;
        jj += m - j + 1;
    }
    // w goes back into the last column.
    l = jj;
    for (int32_t i = n; i <= m; ++i) {
        s[l - 1] = w[i - 1];
        ++l;
    }
    if (s[jj - 1] == 0.0) *sing = 1;
}
