// qrPivotDiagnose: QR factorization of the m by n matrix a by Householder
// transformations, optionally with column pivoting, naming the variables
// whose pivots are small.
//
// Inputs: m, n, a (column-major, leading dimension lda); pivot (non-zero:
// pivot columns); lipvt (length of ipvt); names (NULL or n texts) and x
// (NULL or n values) for the report; flags (0x100 enables the report).
// Outputs: a holds the Householder vectors on and below the diagonal and
// the strict upper triangle of R above it; ipvt the 1-based column order
// (with pivoting); rdiag the diagonal of R; acnorm the initial column
// norms. Workspace: wa (n doubles). No return value.
#include <math.h>
#include <stdio.h>

#include "hybridsolve.h"
#include "messages.h"

static const double smallPivot = 1e-9;

// fmax(0.0, value) for a value that is never -0.0 (1 - q*q): 0 for NaN,
// without the library call.
static inline double atLeastZero(double value) { return value > 0.0 ? value : 0.0; }

#define A(i, j) a[(size_t)(i) + (size_t)lda * (size_t)(j)]

// The column of the largest remaining norm from column i on (the first of
// equals).
static int32_t largestColumn(const double* rdiag, int32_t i, int32_t n) {
    int32_t k = i;
    for (int32_t j = i; j < n; ++j) {
        if (rdiag[j] > rdiag[k]) k = j;
    }
    return k;
}

// Names the variable of a small pivot at step i; the first report of a
// factorization says first what a small pivot means.
static void reportSmallPivot(int32_t variable, double pivot, int32_t i, int32_t minmn,
                             int32_t smallColumn, int32_t* reported, const char* const* names,
                             const double* x) {
    if (!*reported) {
        modelMessage(
            "The non-linear system is difficult to solve, this could either be\n"
            "due to a dependency between equations, or due to bad start-values.");
        if (!smallColumn) {
            modelMessage(
                "Note: None of the columns are small on their own - the problem "
                "only occurred after eliminating other dependencies between variables.");
        }
        *reported = 1;
    }
    const char* name = names ? names[variable - 1] : "?";
    double value = x ? x[variable - 1] : 0.0;
    char line[600];
    snprintf(line, sizeof line, "Variable %d(%.400s)=%g has small pivot %g and is hard to solve%s",
             (int)variable, name, value, pivot, i < minmn - 1 ? "," : ".");
    modelMessage(line);
}

// Column k takes the place of column i, with its norms and its variable.
static void swapColumns(int32_t m, double* a, int32_t lda, int32_t i, int32_t k, int32_t* ipvt,
                        double* rdiag, double* wa) {
    for (int32_t r = 0; r < m; ++r) {
        double t = A(r, i);
        A(r, i) = A(r, k);
        A(r, k) = t;
    }
    rdiag[k] = rdiag[i];
    wa[k] = wa[i];
    int32_t t = ipvt[i];
    ipvt[i] = ipvt[k];
    ipvt[k] = t;
}

// The norms of the columns after i once row i is eliminated (recomputed
// where the update lost too much), and the next pivot with them: each norm
// is compared once final, in the search's order, so the same column wins.
static int32_t updateNormsForNextPivot(int32_t m, int32_t n, const double* a, int32_t lda,
                                       int32_t i, double* rdiag, double* wa) {
    int32_t best = i + 1;
    for (int32_t j = i + 1; j < n; ++j) {
        if (rdiag[j] != 0.0) {
            double q = A(i, j) / rdiag[j];
            rdiag[j] *= sqrt(atLeastZero(1.0 - q * q));
            double ratio = rdiag[j] / wa[j];
            if (0.05 * (ratio * ratio) <= solverEpsilon) {
                rdiag[j] = scaledNorm(m - i - 1, &A(i + 1, j));
                wa[j] = rdiag[j];
            }
        }
        if (rdiag[j] > rdiag[best]) best = j;
    }
    return best;
}

void qrPivotDiagnose(int32_t m, int32_t n, double* a, int32_t lda, int32_t pivot, int32_t* ipvt,
                     int32_t lipvt, double* rdiag, double* acnorm, double* wa,
                     const char* const* names, const double* x, int32_t flags) {
    (void)lipvt;
    int32_t smallColumn = 0;
    columnNorms(m, a, (size_t)lda, n, acnorm);
    for (int32_t j = 0; j < n; ++j) {
        rdiag[j] = acnorm[j];
        wa[j] = rdiag[j];
        if (pivot) ipvt[j] = j + 1;
        if (acnorm[j] < smallPivot) smallColumn = 1;
    }
    int32_t reported = 0;
    int32_t nextPivot = -1;  // found by the previous step's update, else -1
    int32_t minmn = m < n ? m : n;
    for (int32_t i = 0; i < minmn; ++i) {
        if (pivot) {
            int32_t k = nextPivot >= 0 ? nextPivot : largestColumn(rdiag, i, n);
            nextPivot = -1;
            if (rdiag[k] < smallPivot && (flags & 0x100))
                reportSmallPivot(ipvt[k], rdiag[k], i, minmn, smallColumn, &reported, names, x);
            if (k != i) swapColumns(m, a, lda, i, k, ipvt, rdiag, wa);
        }
        // Householder vector that reduces column i to a multiple of e_i.
        double s = scaledNorm(m - i, &A(i, i));
        if (s != 0.0) {
            if (A(i, i) < 0.0) s = -s;
            for (int32_t r = i; r < m; ++r) A(r, i) /= s;
            A(i, i) += 1.0;
            // The reflection applied to the remaining columns (each column
            // alone, so several go at once); then their norms follow.
            if (i + 1 < n)
                reflectColumns(m - i, &A(i, i), A(i, i), &A(i, i + 1), (size_t)lda, n - i - 1);
            if (pivot && i + 1 < n) nextPivot = updateNormsForNextPivot(m, n, a, lda, i, rdiag, wa);
        }
        rdiag[i] = -s;
    }
}

#undef A
