// hybridSolve: Powell's hybrid method with a dogleg step in a trust region
// and rank-one updates of a QR factorization with column pivoting, driven
// by reverse communication. Each call does the work between two
// evaluations and leaves everything in the state block and the work
// vectors of the caller's arrays.
//
// Residual rows are scaled by 1/(1 + sum_j |J_ij| (|x_j| + nominal_j)) at
// every Jacobian; `f` holds the scaled residuals from then until the next
// Jacobian or the end of the solve, which divides the scaling out again.
#include <math.h>
#include <stdio.h>

#include "hybridsolve.h"
#include "messages.h"
#include "nonlinear.h"

SolverInterruptHook solverInterruptQuery = NULL;

#define FJAC(i, j) p->fjac[(size_t)(i) + (size_t)p->ldfjac * (size_t)(j)]

static void message(const char* text) { modelMessage(text); }

// Start of row i (0-based) of the upper triangle packed by rows.
static inline int32_t packedRowStart(int32_t n, int32_t i) { return i * n - (i * (i - 1)) / 2; }

// A: checks and first settings of a new solve.
static SolverStep startSolve(SolverContext* c) {
    HybridProblem* p = c->p;
    int32_t* si = c->si;
    int32_t n = c->n;
    si[siNfev] = 0;
    si[siNjev] = 0;
    *p->info = 0;
    int32_t improper = (p->mode != 1 && p->mode != 2) || n < 1 || p->tol < 0.0 || p->maxfev < 1 ||
                       p->ml < 0 || p->mu < 0 || p->factor <= 0.0 || p->ldfjac < n ||
                       p->lr < n * (n + 1) / 2;
    if (!improper && p->nominals) {
        for (int32_t j = 0; j < n; ++j) {
            if (!(p->nominals[j] > 0.0)) improper = 1;
        }
    }
    if (improper) {
        // Nothing was iterated: end at once, without a scan.
        for (int32_t i = 0; i < n; ++i) p->f[i] /= p->rowScale[i];
        *p->status = 0;
        return stepReturn;
    }
    si[siIter] = 1;
    si[siFirstJacobian] = 1;
    *p->info = nlInProgress;
    si[siNcsuc] = 0;
    si[siNcfail] = 0;
    si[siNslow1] = 0;
    si[siNslow2] = 0;
    int32_t status = *p->status;
    if (status >= -40 && status <= -10) return stepResiduals;
    *p->status = nlWantResiduals;
    return stepReturn;
}

// E2 item 1 for n = 1: remember where the residual was negative/positive.
void recordResidualSign(SolverContext* c) {
    if (c->n != 1) return;
    HybridProblem* p = c->p;
    if (p->f[0] < 0.0) {
        c->sr[srNegativeEnd] = p->x[0];
        c->si[siSearchFlags] |= searchNegativeSeen;
    } else if (p->f[0] > 0.0) {
        c->sr[srPositiveEnd] = p->x[0];
        c->si[siSearchFlags] |= searchPositiveSeen;
    }
}

// E2: residuals at the current point are known; get a Jacobian.
static SolverStep jacobianWanted(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    recordResidualSign(c);
    si[siJeval] = 1;
    int32_t status = *p->status;
    if (status >= -30 && status <= -20) {
        // Continuation from the kept factorization (Q in fjac, R, diag).
        for (int32_t i = 0; i < n; ++i) p->f[i] *= p->rowScale[i];
        sr[srFnorm] = residualNorm(n, p->f);
        for (int32_t j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int32_t i = 0; i < n; ++i) sum += FJAC(i, j) * p->f[i];
            p->qtf[j] = sum;
        }
        for (int32_t j = 0; j < n; ++j) p->wa4[j] = p->diag[j] * p->x[j];
        sr[srDelta] = p->factor;
        *p->status = status == -20 ? nlWantJacobian : -10 - status;
        return stepDogleg;
    }
    if (p->mode == 2 || si[siPerturbIndex] == -1) {
        if (p->firstJacobianFlag && si[siFirstJacobian] == 1) {
            si[siFirstJacobian] = 0;
            // Only the starts -11 .. -19 hand over a Jacobian; after any
            // other start fjac holds nothing the caller filled.
            if (status >= -19 && status <= -11) return stepJacobian;
        }
        si[siJacPending] = 0;
        if (isVerbose(c)) message("Compute numeric Jacobian");
        return stepDifference;
    }
    if (status == -11) {
        *p->status = nlWantJacobian;
        si[siNjev] += 1;
        return stepJacobian;
    }
    if (status >= -19 && status <= -12) {
        *p->status = -1 - status;
        si[siNjev] += 1;
        return stepJacobian;
    }
    // Keep the residuals at x: a failed Jacobian evaluation leaves f
    // unusable, and the difference Jacobian that replaces it needs them.
    for (int32_t i = 0; i < n; ++i) p->wa3[i] = p->f[i];
    *p->status = nlWantJacobian;
    return stepReturn;
}

// D: one step of the difference Jacobian.
static SolverStep differenceJacobian(SolverContext* c) {
    HybridProblem* p = c->p;
    int32_t* si = c->si;
    int32_t iflag = si[siJacPending];
    jacobianCheck(&iflag, c->n, p->x, p->f, p->fjac, p->ldfjac, p->ml, p->mu, p->nominals, p->wa2,
                  p->wa3, c->sr + srJacSavedValue, si + siJacColumn, si[siNslow2] >= 6,
                  isDiagnostic(c), p->names, p->mode == 1);
    si[siJacPending] = iflag;
    if (iflag == 1) {
        *p->status = nlWantDifferenceColumn;
        return stepReturn;
    }
    int32_t band = p->ml + p->mu + 1;
    si[siNfev] += c->n < band ? c->n : band;
    return stepJacobian;
}

// J items 1 to 6: scale, factorize and check a fresh Jacobian.
static SolverStep jacobianReceived(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    char line[200];
    if (n == 1) {
        double d = p->fjac[0];
        int32_t& flags = si[siSearchFlags];
        if (!(flags & searchSignRecorded)) {
            if (d > 0.0)
                flags |= searchSignRecorded | searchSignPositive;
            else if (d < 0.0)
                flags |= searchSignRecorded;
        } else if (!isBracketed(c) && d != 0.0 &&
                   (d > 0.0) != ((flags & searchSignPositive) != 0)) {
            return stepSignSearchStart;
        }
    }
    // Row scaling. Every row's sum runs over its columns in order; all rows
    // go at once, column after column, along the columns' memory.
    double* rowSums = p->rowScale;
    for (int32_t i = 0; i < n; ++i) rowSums[i] = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        const double weight = fabs(p->x[j]) + nominalOf(c, j);
        const double* column = &FJAC(0, j);
        for (int32_t i = 0; i < n; ++i) rowSums[i] += fabs(column[i]) * weight;
    }
    int32_t harmless = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double s = rowSums[i];
        if (isVerbose(c)) {
            snprintf(line, sizeof line, "Residual scale row %d, J_sum=%g", (int)(i + 1), s);
            message(line);
        } else if (isDiagnostic(c) && s == 0.0) {
            snprintf(line, sizeof line, "Row %d of Jacobian is zero", (int)(i + 1));
            message(line);
        }
        if (s == 0.0) {
            if (p->f[i] == 0.0) {
                if (harmless <= n) harmless += 1;
            } else {
                harmless = n + 1;
            }
        }
        p->rowScale[i] = 1.0 / (s + 1.0);
    }
    for (int32_t j = 0; j < n; ++j) {
        double* column = &FJAC(0, j);
        for (int32_t i = 0; i < n; ++i) column[i] *= p->rowScale[i];
    }
    for (int32_t i = 0; i < n; ++i) p->f[i] *= p->rowScale[i];
    sr[srFnorm] = residualNorm(n, p->f);
    // qtf serves as the factorization's work vector; it is formed below.
    int32_t* ipvt = p->permutation ? p->permutation : si + siPivotSlot;
    qrPivotDiagnose(n, n, p->fjac, p->ldfjac, p->permutation != NULL, ipvt, p->permutation ? n : 1,
                    p->wa2, p->wa3, p->qtf, p->names, p->x, p->flags);
    if (*p->status >= 0) {
        int32_t zeros = 0;
        double largest = 0.0;
        double smallest = solverLargest;
        for (int32_t j = 0; j < n; ++j) {
            double d = fabs(p->wa2[j]);
            if (d == 0.0) zeros += 1;
            if (d > largest) largest = d;
            if (d < smallest) smallest = d;
        }
        if (isVerbose(c)) {
            if (zeros == 0)
                modelMessageReal("Condition estimate of Jacobian matrix", largest / smallest);
            else
                message("Singular Jacobian matrix");
        } else if (isDiagnostic(c) && zeros > 0) {
            message("Singular Jacobian matrix");
        }
        if (zeros > 0 && sr[srFnorm] != 0.0 && zeros != harmless && si[siPerturbIndex] != -1 &&
            !(n == 1 && isBracketed(c))) {
            return stepSingularSearch;
        }
    }
    if (si[siPerturbIndex] > 0 && sr[srFnorm] > sr[srPerturbStartNorm]) {
        sr[srPerturbStep] *= 0.5;
        p->x[si[siPerturbIndex] - 1] -= sr[srPerturbStep];
        *p->status = nlWantSingularSearchPoint;
        if (isDiagnostic(c)) message("Have found non-singular matrix, but larger error");
        return stepReturn;
    }
    return stepFactorsReady;
}

// J items 7 to 12: Q^T f, R and Q from the factorization in fjac.
static SolverStep factorsReady(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    si[siPerturbIndex] = 0;
    if (si[siIter] == 1) {
        for (int32_t j = 0; j < n; ++j) p->diag[j] = 1.0 / (fabs(p->x[j]) + nominalOf(c, j));
        sr[srDelta] = p->factor;
    }
    for (int32_t i = 0; i < n; ++i) p->qtf[i] = p->f[i];
    for (int32_t j = 0; j < n; ++j) {
        if (FJAC(j, j) == 0.0) continue;
        double sum = 0.0;
        for (int32_t i = j; i < n; ++i) sum += FJAC(i, j) * p->qtf[i];
        double t = -sum / FJAC(j, j);
        for (int32_t i = j; i < n; ++i) p->qtf[i] += FJAC(i, j) * t;
    }
    si[siSing] = 0;
    for (int32_t i = 0; i < n; ++i) {
        double* row = p->R + packedRowStart(n, i);
        row[0] = p->wa2[i];
        for (int32_t j = i + 1; j < n; ++j) row[j - i] = FJAC(i, j);
        if (p->wa2[i] == 0.0) si[siSing] = 1;
    }
    formQ(n, n, p->fjac, p->ldfjac, p->wa3);
    for (int32_t j = 0; j < n; ++j) {
        double d = 1.0 / (fabs(p->x[j]) + nominalOf(c, j));
        if (si[siNslow2] >= 6 && d > p->diag[j]) continue;
        p->diag[j] = d;
    }
    return stepDogleg;
}

// G: dogleg step and the trial point.
static SolverStep doglegAndTrial(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    doglegStep(n, p->R, p->lr, p->diag, p->qtf, sr[srDelta], p->wa2, p->wa3, p->wa4, p->permutation,
               p->newtonOnly);
    int32_t bisected = 0;
    if (n == 1 && isBracketed(c)) {
        double lo = fmin(sr[srNegativeEnd], sr[srPositiveEnd]);
        double hi = fmax(sr[srNegativeEnd], sr[srPositiveEnd]);
        double t = p->x[0] - p->wa2[0];
        if (t < lo || t > hi) {
            int32_t& flags = si[siSearchFlags];
            if (isVerbose(c)) message("Using bisection");
            double next;
            if (hi - lo < 1e-13 && !(flags & searchBisectionAtEnd)) {
                next = t < lo ? lo : hi;
                flags |= searchBisectionAtEnd;
            } else {
                next = 0.5 * (lo + hi);
                flags &= ~searchBisectionAtEnd;
            }
            p->wa2[0] = next - p->x[0];
            p->wa4[0] = p->diag[0] * p->wa2[0];
            flags |= searchBisectionStep;
            p->wa3[0] = next;
            bisected = 1;
        }
    }
    if (!bisected) {
        for (int32_t j = 0; j < n; ++j) {
            p->wa2[j] = -p->wa2[j];
            p->wa3[j] = p->x[j] + p->wa2[j];
            p->wa4[j] = p->diag[j] * p->wa2[j];
        }
    }
    sr[srPnorm] = scaledNorm(n, p->wa4);
    if (si[siIter] == 1) sr[srDelta] = fmin(sr[srDelta], sr[srPnorm]);
    for (int32_t j = 0; j < n; ++j) {
        p->wa4[j] = p->x[j];
        p->x[j] = p->wa3[j];
        p->wa5[j] = p->f[j];
    }
    int32_t status = *p->status;
    if (status >= 10 && status <= 19) {
        status -= 1;
        *p->status = status;
        if (status == 10) {
            // End of a fixed-step solve: the trial point is the answer.
            *p->status = 0;
            *p->info = nlConverged;
        }
    } else {
        *p->status = nlWantTrialPoint;
    }
    return stepReturn;
}

void takeTrialResiduals(SolverContext* c) {
    HybridProblem* p = c->p;
    for (int32_t i = 0; i < c->n; ++i) {
        double base = p->wa5[i];
        p->wa5[i] = p->rowScale[i] * p->f[i];
        p->f[i] = base;
        p->wa3[i] = p->x[i];
        p->x[i] = p->wa4[i];
    }
}

// T items 1 and 2: residuals at the trial point arrived.
static SolverStep trialReceived(SolverContext* c) {
    HybridProblem* p = c->p;
    int32_t n = c->n;
    recordResidualSign(c);
    takeTrialResiduals(c);
    c->si[siNfev] += 1;
    c->sr[srFnorm1] = residualNorm(n, p->wa5);
    if (isVerbose(c)) modelMessageReal("Scaled residual", c->sr[srFnorm1]);
    return stepTrialRatio;
}

// For n = 1 inside a bracket: the step was a bisection, and a trial point
// that did not reduce the residual is still accepted when it stays in the
// bracket (the step bound then shrinks to the bracket). True to accept it.
static int32_t bracketKeepsTrial(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t& searchFlags = c->si[siSearchFlags];
    if (c->n != 1 || (searchFlags & 7) != 7) return 0;
    searchFlags &= ~searchBisectionStep;
    if (!(sr[srFnorm1] < solverLargest && sr[srFnorm1] >= sr[srFnorm])) return 0;
    double lo = fmin(sr[srNegativeEnd], sr[srPositiveEnd]);
    double hi = fmax(sr[srNegativeEnd], sr[srPositiveEnd]);
    sr[srPnorm] = fmin(sr[srPnorm], (hi - lo) * p->diag[0]);
    return p->wa3[0] >= lo && p->wa3[0] <= hi;
}

// Predicted scaled residuals into wa4: qtf + R p (p read in R's column order).
static void predictResiduals(SolverContext* c) {
    HybridProblem* p = c->p;
    int32_t n = c->n;
    for (int32_t i = 0; i < n; ++i) {
        const double* row = p->R + packedRowStart(n, i);
        double sum = 0.0;
        for (int32_t j = i; j < n; ++j) {
            int32_t v = p->permutation ? p->permutation[j] - 1 : j;
            sum += row[j - i] * p->wa2[v];
        }
        p->wa4[i] = p->qtf[i] + sum;
    }
}

static void reportDecrease(SolverContext* c) {
    const double* sr = c->sr;
    double fnorm = sr[srFnorm];
    modelMessageReal("Old Residual", fnorm);
    modelMessageReal("Predicted relative decrease", 1.0 - sqrt(1.0 - sr[srPrered]));
    if (sr[srFnorm1] == solverLargest)
        message("Failed to evaluate");
    else
        modelMessageReal("Actual relative decrease", 1.0 - sr[srFnorm1] / fnorm);
}

// The ratio of the actual to the predicted reduction, and the step bound
// that follows from it.
static void rateTrialStep(SolverContext* c) {
    double* sr = c->sr;
    int32_t* si = c->si;
    double fnorm = sr[srFnorm];
    double fnorm1 = sr[srFnorm1];
    double& delta = sr[srDelta];
    sr[srActred] = fnorm1 < fnorm ? 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm) : -1.0;
    double temp = scaledNorm(c->n, c->p->wa4);
    sr[srTemp] = temp;
    sr[srPrered] = temp < fnorm ? 1.0 - (temp / fnorm) * (temp / fnorm) : 0.0;
    sr[srRatio] = sr[srPrered] > 0.0 ? sr[srActred] / sr[srPrered] : 0.0;
    if (isVerbose(c) && sr[srPrered] >= 0.0) reportDecrease(c);
    double ratio = sr[srRatio];
    if (ratio < 0.1) {
        si[siNcsuc] = 0;
        si[siNcfail] += 1;
        delta *= 0.5;
    } else {
        si[siNcfail] = 0;
        si[siNcsuc] += 1;
        if (ratio >= 0.5 || si[siNcsuc] > 1) delta = fmax(delta, 2.0 * sr[srPnorm]);
        if (fabs(ratio - 1.0) <= 0.1) delta = 2.0 * sr[srPnorm];
    }
}

// The trial point becomes the base point.
static void acceptTrialPoint(SolverContext* c) {
    HybridProblem* p = c->p;
    for (int32_t j = 0; j < c->n; ++j) {
        p->x[j] = p->wa3[j];
        p->f[j] = p->wa5[j];
    }
    c->sr[srFnorm] = c->sr[srFnorm1];
    c->si[siIter] += 1;
    *p->info = nlInProgress;
}

// Iterations without progress: any since the last one with an actual
// reduction of 0.001, and those since the last Jacobian without one of 0.1.
static void countSlowIterations(SolverContext* c) {
    const double* sr = c->sr;
    int32_t* si = c->si;
    si[siNslow1] += 1;
    if (sr[srActred] >= 0.001) si[siNslow1] = 0;
    if (si[siJeval]) {
        si[siNslow2] += 1;
        if (sr[srActred] >= 0.1) si[siNslow2] = 0;
    }
}

// The tests for the end: convergence, then each limit (evaluations, step
// bound, slow progress), after which a point within the plain tolerance
// still counts as converged. True when the solve ends.
static int32_t solveEnds(SolverContext* c) {
    HybridProblem* p = c->p;
    const double* sr = c->sr;
    const int32_t* si = c->si;
    double fnorm = sr[srFnorm];
    double pnorm = sr[srPnorm];
    if (pnorm <= p->strict && fnorm <= p->strict) {
        *p->info = nlConverged;
        return 1;
    }
    int32_t fired = 0;
    if (si[siNfev] >= p->maxfev) {
        *p->info = 2;
        fired = 1;
    }
    double bound = 0.1 * fmax(0.1 * sr[srDelta], pnorm);
    if (bound <= solverEpsilon) {
        *p->info = 3;
        fired = 1;
        if (isDiagnostic(c)) modelMessageReal("Cannot reach precision since step bound is", bound);
    }
    if (si[siNslow2] == 10) {
        *p->info = 4;
        fired = 1;
        if (isDiagnostic(c)) message("Too many Jacobian evaluations due to slow iterations");
    }
    if (si[siNslow1] == 45) {
        *p->info = 5;
        fired = 1;
        if (isDiagnostic(c)) message("Too many slow iterations with no progress");
    }
    if (fired && pnorm <= p->tol && fnorm <= p->tol) *p->info = nlConverged;
    return fired;
}

// The residuals without their row scaling, for a new Jacobian or a search.
static void unscaleResiduals(SolverContext* c) {
    HybridProblem* p = c->p;
    for (int32_t i = 0; i < c->n; ++i) p->f[i] /= p->rowScale[i];
}

// Broyden's rank-one update of the factors by the step, then the next
// step: a dogleg on the updated factors, or a new Jacobian when they became
// singular, or for n = 1 without a bracket after slow iterations a sign
// search.
static SolverStep updateFactors(SolverContext* c, int32_t accepted) {
    HybridProblem* p = c->p;
    int32_t* si = c->si;
    int32_t n = c->n;
    double pnorm = c->sr[srPnorm];
    for (int32_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) sum += FJAC(i, j) * p->wa5[i];
        p->wa3[j] = (sum - p->wa4[j]) / pnorm;
        p->wa2[j] = p->diag[j] * ((p->diag[j] * p->wa2[j]) / pnorm);
        if (accepted) p->qtf[j] = sum;
    }
    rankOneUpdate(n, n, p->R, p->lr, p->wa2, p->wa3, p->wa4, &si[siSing], p->permutation);
    if (n == 1 && !isBracketed(c) && si[siNslow1] > 4) {
        unscaleResiduals(c);
        return stepSignSearchStart;
    }
    if (si[siSing]) {
        unscaleResiduals(c);
        return stepJacobianWanted;
    }
    givensApply(n, n, p->fjac, p->ldfjac, p->wa3, p->wa4);
    givensApply(1, n, p->qtf, 1, p->wa3, p->wa4);
    si[siJeval] = 0;
    return stepDogleg;
}

// T items 3 to 11: judge the trial step, test for the end, update.
static SolverStep trialRatio(SolverContext* c) {
    const double* sr = c->sr;
    int32_t* si = c->si;
    int32_t acceptNow = bracketKeepsTrial(c);
    predictResiduals(c);
    if (!acceptNow) rateTrialStep(c);
    int32_t accepted = acceptNow || sr[srRatio] >= 0.0001;
    if (accepted) acceptTrialPoint(c);
    countSlowIterations(c);
    if (solveEnds(c)) return stepEnd;
    // Three failed steps in a row: a new Jacobian (none allowed for n > 1
    // in a search without new Jacobians, which ends).
    if (si[siNcfail] == 3) {
        if (c->n > 1 && si[siSearchFlags] == searchNoNewJacobian) {
            *c->p->info = 4;
            return stepEnd;
        }
        unscaleResiduals(c);
        return stepJacobianWanted;
    }
    // A trial far worse than its base, or a base at the residual floor:
    // the next dogleg without an update.
    if (sr[srFnorm1] >= 10.0 * sr[srFnorm] || sr[srFnorm] <= 5e-12) {
        si[siJeval] = 0;
        return stepDogleg;
    }
    return updateFactors(c, accepted);
}

void hybridSolve(HybridProblem* p) {
    SolverContext context = {p, p->stateReal, p->stateInt, p->n};
    SolverContext* c = &context;
    int32_t status = *p->status;
    if (status < 1) {
        for (int32_t i = 0; i < solverStateSize; ++i) {
            c->sr[i] = 0.0;
            c->si[i] = 0;
        }
        if (status >= -40 && status <= -31) {
            *p->status = status + 10;
            if (p->n > 1) c->si[siSearchFlags] = searchNoNewJacobian;
        }
        if (!(status >= -40 && status <= -20)) {
            for (int32_t i = 0; i < p->n; ++i) p->rowScale[i] = 1.0;
        }
        status = *p->status;
    }
    SolverStep step;
    if (solverInterruptQuery && solverInterruptQuery(c->si[siNfev], p->n, p->x, p->names)) {
        *p->info = 5;
        c->si[siNfev] = -1;
        step = stepScanStart;
    } else if (status == nlWantResiduals) {
        step = stepResiduals;
    } else if (status == nlWantJacobian) {
        c->si[siNjev] += 1;
        step = stepJacobian;
    } else if (status == nlWantDifferenceColumn) {
        step = stepDifference;
    } else if (status == nlWantTrialPoint || (status >= 11 && status <= 19)) {
        step = stepTrial;
    } else if (status == nlWantScanPoint) {
        step = stepScanPoint;
    } else if (status == nlWantSignSearchPoint) {
        step = stepSignSearchPoint;
    } else if (status == nlWantSingularSearchPoint) {
        step = stepSingularPoint;
    } else if ((status >= 101 && status <= 106) || status == 188) {
        step = stepFailed;
    } else {
        step = stepStart;
    }
    while (step != stepReturn) {
        switch (step) {
            case stepStart: step = startSolve(c); break;
            case stepResiduals:
                c->si[siNfev] += 1;
                step = stepJacobianWanted;
                break;
            case stepJacobianWanted: step = jacobianWanted(c); break;
            case stepDifference: step = differenceJacobian(c); break;
            case stepJacobian: step = jacobianReceived(c); break;
            case stepFactorsReady: step = factorsReady(c); break;
            case stepDogleg: step = doglegAndTrial(c); break;
            case stepTrial: step = trialReceived(c); break;
            case stepTrialRatio: step = trialRatio(c); break;
            case stepSignSearchStart: step = signSearchStart(c); break;
            case stepSignSearchPoint: step = signSearchPoint(c); break;
            case stepSignSearchNext: step = signSearchNext(c); break;
            case stepSingularSearch: step = singularSearch(c); break;
            case stepSingularPoint: step = singularPoint(c, 0); break;
            case stepSingularPointFailed: step = singularPoint(c, 1); break;
            case stepFailed: step = failedEvaluation(c); break;
            case stepEnd: step = endOfSolve(c); break;
            case stepScanStart: step = scanStart(c); break;
            case stepScanPoint: step = scanPoint(c); break;
            case stepReturn: break;
        }
    }
}
