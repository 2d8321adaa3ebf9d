// Dense linear equation solver: equilibration, LU with a condition test,
// QR with column pivoting and a minimum-norm solution for singular systems,
// residual check and singularity diagnostics. This is the only file that
// declares LAPACK and BLAS routines; it also supplies the norm and the
// argument-error handler that the linked LAPACK calls. Everything but the
// LU path runs on the kernels of densekernels.h, which compute what the
// reference routines compute without their per-call overhead.
#include "linearsolver.h"

#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "densekernels.h"
#include "messages.h"

// Fortran interfaces: every argument by address, character arguments
// followed by their hidden lengths.
extern "C" {
void dgetrf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv,
             int32_t* info);
void dgetrs_(const char* trans, const int32_t* n, const int32_t* nrhs, const double* a,
             const int32_t* lda, const int32_t* ipiv, double* b, const int32_t* ldb, int32_t* info,
             size_t transLength);
double dlange_(const char* norm, const int32_t* m, const int32_t* n, const double* a,
               const int32_t* lda, double* work, size_t normLength);
void dgecon_(const char* norm, const int32_t* n, const double* a, const int32_t* lda,
             const double* anorm, double* rcond, double* work, int32_t* iwork, int32_t* info,
             size_t normLength);
void dgemv_(const char* trans, const int32_t* m, const int32_t* n, const double* alpha,
            const double* a, const int32_t* lda, const double* x, const int32_t* incx,
            const double* beta, double* y, const int32_t* incy, size_t transLength);

// Replacements linked in place of the library's own: LAPACK's QR takes its
// column and reflector norms from dnrm2, and reports illegal arguments
// through xerbla, whose stock version ends the process.
double dnrm2_(const int32_t* n, const double* x, const int32_t* incx);
void xerbla_(const char* routineName, const int32_t* info, size_t routineNameLength);
}

const double linearTolerance = 1.0e7 * DBL_EPSILON;

// Columns whose new singular-value estimate falls below this share of the
// largest one end the rank count.
static const double rankFloor = DBL_EPSILON;

// The diagnostics go to the host's logger through the plain message path;
// the warning and error levels of the older text channel have no target.
static const int reportLevel = 0;

static const int32_t one = 1;

enum { solvedStatus = 0, minimumNormStatus = 1, rejectedStatus = 2 };

double safeNorm2(int32_t n, const double* x, int32_t incx) {
    if (n < 1 || incx < 1) return 0.0;
    if (n == 1) return fabs(x[0]);
    double scale = 0.0;
    double sum = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        double value = x[(size_t)i * (size_t)incx];
        if (!isfinite(value)) return DBL_MAX;
        if (value == 0.0) continue;
        double a = fabs(value);
        if (scale < a) {
            double ratio = scale / a;
            sum = 1.0 + sum * ratio * ratio;
            scale = a;
        } else {
            double ratio = a / scale;
            sum += ratio * ratio;
        }
    }
    return scale * sqrt(sum);
}

double dnrm2_(const int32_t* n, const double* x, const int32_t* incx) {
    return safeNorm2(*n, x, *incx);
}

void xerbla_(const char* routineName, const int32_t* info, size_t routineNameLength) {
    int length = (int)routineNameLength;
    while (length > 0 && routineName[length - 1] == ' ') --length;
    modelErrorFormat("Parameter number %d of LAPACK routine %.*s had an illegal value", (int)*info,
                     length, routineName);
}

// Invalid arguments go to the library routine, whose report names them.
void blasDgemv(char trans, int32_t m, int32_t n, double alpha, const double* a, int32_t lda,
               const double* x, int32_t incx, double beta, double* y, int32_t incy) {
    int known = trans == 'N' || trans == 'n' || trans == 'T' || trans == 't' || trans == 'C' ||
                trans == 'c';
    if (!known || m < 0 || n < 0 || lda < (m > 1 ? m : 1) || incx == 0 || incy == 0) {
        dgemv_(&trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
        return;
    }
    matrixVector(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

// daxpy: no argument errors, nothing for n <= 0 or alpha = 0.
void blasDaxpy(int32_t n, double alpha, const double* x, int32_t incx, double* y, int32_t incy) {
    if (n <= 0 || alpha == 0.0) return;
    ptrdiff_t ix = incx < 0 ? -(ptrdiff_t)(n - 1) * incx : 0;
    ptrdiff_t iy = incy < 0 ? -(ptrdiff_t)(n - 1) * incy : 0;
    for (int32_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] = y[iy] + alpha * x[ix];
}

static int isOverflowed(double value) { return isnan(value) || fabs(value) >= DBL_MAX; }

// Storage of one solve inside the caller's work and iwork arrays.
struct LinearWork {
    int32_t n;
    double* factors;    // n x n copy of A, overwritten by the factors
    double* tau;        // QR reflector factors; workspace of the estimates
    double* tzTau;      // trapezoidal reduction factors; QR workspace
    double* minVector;  // smallest singular-value estimate; residual
    double* maxVector;  // largest singular-value estimate; saved rhs
    double* rowScale;
    double* columnScale;
    int32_t* pivots;
    int32_t* rank;
    int32_t* flags;  // 1 = cannot be uniquely computed
};

static LinearWork layoutWork(int32_t n, double* work, int32_t* iwork) {
    size_t nn = (size_t)n * (size_t)n;
    size_t sn = (size_t)n;
    LinearWork w;
    w.n = n;
    w.factors = work;
    w.tau = work + nn;
    w.tzTau = work + nn + sn;
    w.minVector = work + nn + 2 * sn;
    w.maxVector = work + nn + 3 * sn;
    w.rowScale = work + nn + 4 * sn;
    w.columnScale = work + nn + 5 * sn;
    w.pivots = iwork;
    w.rank = iwork + sn;
    w.flags = iwork + sn + 1;
    return w;
}

// Copies A into the factor area, applying the recorded scaling.
static void copyMatrix(const LinearWork* w, const double* A, int32_t lda, int32_t scaling) {
    int32_t n = w->n;
    for (int32_t j = 0; j < n; ++j) {
        const double* column = A + (size_t)j * (size_t)lda;
        double* target = w->factors + (size_t)j * (size_t)n;
        for (int32_t i = 0; i < n; ++i) {
            double value = column[i];
            if (scaling & linearStateRowScaled) value *= w->rowScale[i];
            if (scaling & linearStateColumnScaled) value *= w->columnScale[j];
            target[i] = value;
        }
    }
}

// Scales the copy in place when equilibration helps. Returns the scaling
// bits, or -1 when A has an exactly zero row or column (no scaling).
static int32_t equilibrate(const LinearWork* w) {
    int32_t n = w->n;
    double rowcnd = 0.0, colcnd = 0.0, amax = 0.0;
    if (equilibrationScales(n, n, w->factors, n, w->rowScale, w->columnScale, &rowcnd, &colcnd,
                            &amax) != 0) {
        return -1;
    }
    char equed =
        applyEquilibration(n, n, w->factors, n, w->rowScale, w->columnScale, rowcnd, colcnd, amax);
    if (equed == 'B') return linearStateRowScaled | linearStateColumnScaled;
    if (equed == 'C') return linearStateColumnScaled;
    if (equed == 'R') return linearStateRowScaled;
    return 0;
}

// LU factorisation of the (scaled) copy; 1 when it is usable (regular and
// reciprocal condition above the tolerance).
static int factoriseLU(const LinearWork* w) {
    int32_t n = w->n;
    int32_t info = 0;
    double anorm = dlange_("1", &n, &n, w->factors, &n, w->tau, 1);
    dgetrf_(&n, &n, w->factors, &n, w->pivots, &info);
    if (info != 0) return 0;
    double rcond = 0.0;
    dgecon_("1", &n, w->factors, &n, &anorm, &rcond, w->tau, w->flags, &info, 1);
    if (info != 0) return 0;
    return linearTolerance < rcond;
}

// Rank of the pivoted R by incremental condition estimation: *rank counts
// the unbroken run of leading columns accepted at the tolerance, *rankEps
// those accepted at machine precision.
static void estimateRank(const LinearWork* w, int32_t* rank, int32_t* rankEps) {
    int32_t n = w->n;
    const double* R = w->factors;
    if (R[0] == 0.0) {
        *rank = *rankEps = 0;
        return;
    }
    int32_t r = 1, rEps = 1;
    double smin = fabs(R[0]);
    double smax = smin;
    w->minVector[0] = 1.0;
    w->maxVector[0] = 1.0;
    const int32_t jobLargest = 1, jobSmallest = 2;
    while (rEps < n) {
        const double* column = R + (size_t)rEps * (size_t)n;
        double gamma = column[rEps];
        double sminpr = 0.0, s1 = 0.0, c1 = 0.0;
        double smaxpr = 0.0, s2 = 0.0, c2 = 0.0;
        conditionStep(jobSmallest, rEps, w->minVector, smin, column, gamma, &sminpr, &s1, &c1);
        conditionStep(jobLargest, rEps, w->maxVector, smax, column, gamma, &smaxpr, &s2, &c2);
        if (sminpr < smaxpr * rankFloor) break;
        if (sminpr >= smaxpr * linearTolerance && r == rEps) ++r;
        for (int32_t k = 0; k < rEps; ++k) {
            w->minVector[k] *= s1;
            w->maxVector[k] *= s2;
        }
        w->minVector[rEps] = c1;
        w->maxVector[rEps] = c2;
        smin = sminpr;
        smax = smaxpr;
        ++rEps;
    }
    *rank = r;
    *rankEps = rEps;
}

// QR factorisation with column pivoting of the (scaled) copy, reduced to
// triangular form when rank deficient. In the retry pass the rank is given.
// The QR workspace is the 3n doubles from tzTau on.
static void factoriseQR(const LinearWork* w, const double* A, int32_t lda, int32_t scaling,
                        int retryPass, int32_t* rank, int32_t* rankEps) {
    int32_t n = w->n;
    copyMatrix(w, A, lda, scaling);
    pivotedQR(n, w->factors, w->pivots, w->tau, w->tzTau);
    if (retryPass) {
        *rank = *rankEps;
    } else {
        estimateRank(w, rank, rankEps);
    }
    if (*rank > 0 && *rank < n) reduceTrapezoid(*rank, n, w->factors, n, w->tzTau);
    *w->rank = *rank;
}

// Minimum-norm (or exact, at full rank) solution from the stored QR
// factorisation; b holds the (row-scaled) right-hand side on entry and the
// unpermuted solution on return.
static int32_t solveQR(const LinearWork* w, int32_t r, double* b) {
    int32_t n = w->n;
    int32_t status = minimumNormStatus;
    applyQTransposed(n, w->factors, w->tau, b);
    if (r >= n) status = solvedStatus;
    for (int32_t i = r; i < n; ++i) {
        w->flags[i] = 1;
        b[i] = 0.0;
    }
    if (r == 0) return status;
    solveUpperTriangular(r, w->factors, n, b);
    if (r < n) {
        int32_t rows = n - r + 1;
        for (int32_t i = 0; i < r; ++i) {
            applyTrapezoidReflector(rows, w->factors + (size_t)r * (size_t)n + (size_t)i, n,
                                    w->tzTau[i], &b[i], &b[r]);
        }
    }
    // Position k holds variable pivots[k]; its flag moves with it.
    for (int32_t k = 0; k < n; ++k) w->minVector[k] = b[k];
    for (int32_t k = 0; k < n; ++k) w->flags[k] = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t variable = w->pivots[k] - 1;
        b[variable] = w->minVector[k];
        if (k >= r) w->flags[variable] = 1;
    }
    return status;
}

static void reportOverflowedRhs(int32_t system, int32_t n, const double* b) {
    char text[200];
    for (int32_t i = 0; i < n; ++i) {
        if (isOverflowed(b[i])) {
            snprintf(text, sizeof text, "Rhs component %ld of system %ld is %e", (long)(i + 1),
                     (long)system, b[i]);
            modelMessage(text);
        }
    }
}

// Reports every non-finite component of a regular system's solution;
// returns 1 when there was one.
static int reportOverflowedSolution(int32_t system, int32_t n, const double* b,
                                    const char* const* names) {
    char text[400];
    int found = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!isOverflowed(b[i])) continue;
        found = 1;
        if (names != NULL) {
            snprintf(text, sizeof text, "In system %ld %.140s%s = %e", (long)system, names[i],
                     strlen(names[i]) > 140 ? "..." : "", b[i]);
        } else {
            snprintf(text, sizeof text, "Solution component %ld of system %ld is %e", (long)(i + 1),
                     (long)system, b[i]);
        }
        modelMessage(text);
    }
    return found;
}

// Residual saved right-hand side - A x of a singular system, with the
// caller's (unscaled) matrix, into the residual area.
static const double* computeResidual(const LinearWork* w, const double* A, int32_t lda,
                                     const double* x) {
    int32_t n = w->n;
    double* residual = w->minVector;
    for (int32_t i = 0; i < n; ++i) residual[i] = w->maxVector[i];
    matrixVector('N', n, n, -1.0, A, lda, x, 1, 1.0, residual, 1);
    return residual;
}

static int exceedsTolerance(int32_t n, const double* residual) {
    for (int32_t j = 0; j < n; ++j) {
        if (fabs(residual[j]) > linearTolerance) return 1;
    }
    return 0;
}

static void reportResidual(int32_t system, int32_t n, const double* residual) {
    char text[200];
    for (int32_t j = 0; j < n; ++j) {
        if (fabs(residual[j]) > linearTolerance) {
            snprintf(text, sizeof text, "Residual component %ld of system %ld is %e", (long)(j + 1),
                     (long)system, residual[j]);
            modelMessage(text);
        }
    }
}

// One solve with at most one retry at the larger rank. Returns the solve
// status (solved, minimum norm accepted, rejected).
static int32_t solveInner(int32_t system, int32_t mode, const double* A, int32_t lda, int32_t n,
                          double* b, double* work, int32_t* iwork, int32_t* state,
                          const char* const* names) {
    LinearWork w = layoutWork(n, work, iwork);
    int retryPass = 0;
    int32_t rank = 0, rankEps = 0;
    for (;;) {
        int32_t status = solvedStatus;
        reportOverflowedRhs(system, n, b);
        if ((*state & linearStateKind) == 0) {
            int32_t scaling = 0;
            int zeroLine = 0;
            copyMatrix(&w, A, lda, 0);
            if (mode & linearModeEquilibrate) {
                int32_t result = equilibrate(&w);
                if (result == -1) {
                    zeroLine = 1;
                } else {
                    scaling = result;
                }
            }
            if (!(mode & linearModeSkipLU) && !zeroLine && factoriseLU(&w)) {
                *state = scaling | linearStateLU;
            } else {
                factoriseQR(&w, A, lda, scaling, retryPass, &rank, &rankEps);
                *state = scaling | linearStateQR;
            }
        } else if ((*state & linearStateKind) == linearStateQR) {
            // A stored factorisation carries only its rank: no retry.
            rank = rankEps = *w.rank;
        }

        for (int32_t i = 0; i < n; ++i) w.flags[i] = 0;
        int isQR = (*state & linearStateKind) == linearStateQR;
        int singular = isQR && rank < n;
        if (singular) {
            for (int32_t i = 0; i < n; ++i) w.maxVector[i] = b[i];
        }
        if (*state & linearStateRowScaled) {
            for (int32_t i = 0; i < n; ++i) b[i] *= w.rowScale[i];
        }
        if (isQR) {
            status = solveQR(&w, rank, b);
        } else {
            int32_t info = 0;
            dgetrs_("N", &n, &one, w.factors, &n, w.pivots, b, &n, &info, 1);
            if (info != 0) {
                *state = 0;
                return rejectedStatus;
            }
        }
        if (*state & linearStateColumnScaled) {
            for (int32_t i = 0; i < n; ++i) b[i] *= w.columnScale[i];
        }

        if (singular) {
            // Also at rank 0: a zero matrix solves only a zero right-hand side.
            const double* residual = computeResidual(&w, A, lda, b);
            if (exceedsTolerance(n, residual)) {
                if (rank < rankEps) {
                    for (int32_t i = 0; i < n; ++i) b[i] = w.maxVector[i];
                    *state = 0;
                    retryPass = 1;
                    continue;
                }
                reportResidual(system, n, residual);
                status = rejectedStatus;
            }
        } else if (reportOverflowedSolution(system, n, b, names)) {
            status = rejectedStatus;
        }
        return status;
    }
}

static void printLine(const char* text) { printText(reportLevel, text, (int)strlen(text)); }

// Which variables cannot be uniquely computed, with their values.
static void singularReport(int32_t status, int32_t system, double time, int32_t n, const double* b,
                           const int32_t* flags, const char* const* names) {
    const char* header = status == minimumNormStatus
                             ? "... System of equations is singular at Time = "
                             : "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = ";
    printTextReal(reportLevel, header, &time, (int)strlen(header));
    const char* numberText = "...    Linear system of equations number = ";
    long number = system;
    printTextInt(reportLevel, numberText, &number, (int)strlen(numberText));
    if (names != NULL) {
        printLine("... Variables which cannot be uniquely computed:");
        char text[160];
        for (int32_t i = 0; i < n; ++i) {
            if (!flags[i]) continue;
            snprintf(text, sizeof text, "%.140s%s = ", names[i],
                     strlen(names[i]) > 140 ? "..." : "");
            printTextReal(reportLevel, text, &b[i], (int)strlen(text));
        }
    } else {
        printLine("...    Variables X(i) which cannot be uniquely computed:");
        const char* prefix = "...     ";
        for (int32_t i = 0; i < n; ++i) {
            if (!flags[i]) continue;
            long variable = i + 1;
            messageTextInt(prefix, &variable, (int)strlen(prefix));
        }
    }
}

void solveLinearSystem(const int32_t* systemNumber, const int32_t* mode, const double* A,
                       const int32_t* lda, const int32_t* n, double* b, const double* time,
                       const int32_t* eventFlag, const int32_t* reportLevelArgument, double* work,
                       int32_t* iwork, int32_t* state, const char* const* names, int32_t* failure) {
    *failure = 0;
    // LAPACK must never see an invalid size: its own report would end the
    // host process.
    if (*n < 0 || *lda < (*n > 1 ? *n : 1)) {
        *failure = 1;
        modelErrorFormat(
            "Linear system of equations number %ld has order %ld and leading dimension %ld",
            (long)*systemNumber, (long)*n, (long)*lda);
        return;
    }
    if (*n == 0) return;
    int32_t status = solveInner(*systemNumber, *mode, A, *lda, *n, b, work, iwork, state, names);
    if (status == solvedStatus) return;
    const int32_t* flags = iwork + *n + 1;
    if (status == minimumNormStatus) {
        if (*eventFlag == 1 && *reportLevelArgument >= 80) {
            singularReport(status, *systemNumber, *time, *n, b, flags, names);
            printLine("... Simulation continues with minimum norm solution.");
        }
        return;
    }
    singularReport(status, *systemNumber, *time, *n, b, flags, names);
    printLine("... NOT ACCEPTING SINCE TOO LARGE RESDIUAL");
    *failure = 1;
}

void singularScalarSystem(const char* name, const char* numeratorText, const char* denominatorText,
                          double numerator, double denominator, int32_t flags) {
    const char* kind =
        (flags & 1) ? "Scalar system is always singular" : "Singular inconsistent scalar system";
    char text[1008];
    snprintf(text, sizeof text, "Error: %s for %.400s = (%.200s)/(%.200s) = %g/%g", kind, name,
             numeratorText, denominatorText, numerator, denominator);
    if (flags & 2) {
        modelError(text);
    } else {
        modelMessage(text);
    }
}
