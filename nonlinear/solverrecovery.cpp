// The hard cases of hybridSolve's state machine: the sign-change search
// for one variable, the perturbation search for an exactly singular
// Jacobian, the reactions to evaluations the caller reports as failed
// (status + 100), and the end of a solve with the plot scan of the
// residual along the last search direction.
//
// Where a failed evaluation leaves f unusable, the point and residuals the
// iteration goes on from are taken back from a vector that holds them, so
// that x and f always belong together.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "hybridsolve.h"
#include "messages.h"
#include "nonlinear.h"

// S0: look for an interval with a sign change along wa2.
SolverStep signSearchStart(SolverContext* c) {
    HybridProblem* p = c->p;
    if (isVerbose(c)) modelMessage("Line search to find interval with sign change");
    p->wa4[0] = p->x[0];
    p->x[0] = p->x[0] + p->wa2[0];
    p->wa5[0] = p->f[0];
    *p->status = nlWantSignSearchPoint;
    return stepReturn;
}

// S1: a point of the sign-change search was evaluated (not counted).
SolverStep signSearchPoint(SolverContext* c) {
    HybridProblem* p = c->p;
    if (p->f[0] == 0.0) {
        *p->info = nlConverged;
        return stepEnd;
    }
    recordResidualSign(c);
    if (isBracketed(c)) return stepJacobianWanted;
    return stepSignSearchNext;
}

// S2: next point of the sign-change search, or give up far away.
SolverStep signSearchNext(SolverContext* c) {
    HybridProblem* p = c->p;
    double nominal = nominalOf(c, 0);
    p->wa2[0] *= -1.2;
    if (fabs(p->wa2[0]) > 1e30 * nominal) {
        p->x[0] = p->wa4[0];
        p->f[0] = p->wa5[0] * p->rowScale[0];
        *p->info = 5;
        p->wa2[0] = 0.001 * (nominal + fabs(p->x[0]));
        return stepEnd;
    }
    p->x[0] = p->wa4[0] + p->wa2[0];
    *p->status = nlWantSignSearchPoint;
    return stepReturn;
}

// Z1 and Z2: perturb one variable at a time when the factorized Jacobian
// is exactly singular.
SolverStep singularSearch(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    int32_t& index = si[siPerturbIndex];
    if (index <= 0) {
        sr[srPerturbStartNorm] = sr[srFnorm];
        sr[srPerturbEps] = 1e-5;
        index = 0;
        // The point of the singular Jacobian with its unscaled residuals:
        // the search falls back to it when one of its points fails.
        for (int32_t j = 0; j < n; ++j) {
            p->wa4[j] = p->x[j];
            p->wa5[j] = p->f[j] / p->rowScale[j];
        }
    } else {
        p->x[index - 1] -= sr[srPerturbStep];
    }
    index += 1;
    if (index > n) {
        index = 1;
        double e = sr[srPerturbEps];
        if (e > 0.0)
            e = -e;
        else
            e = fabs(e) < 0.00015 ? -10.0 * e : -2.0 * e;
        sr[srPerturbEps] = e;
        if (fabs(e) > 0.2) {
            index = -1;
            if (p->mode == 1 && isDiagnostic(c)) modelMessage("Using Numeric Jacobian");
        }
    }
    if (index != -1) {
        double& xk = p->x[index - 1];
        sr[srPerturbStep] = sr[srPerturbEps] * fmax(fabs(xk), 1.0);
        xk += sr[srPerturbStep];
    }
    *p->status = nlWantResiduals;
    return stepReturn;
}

// Z3: a point between the perturbed point and the start of the search.
SolverStep singularPoint(SolverContext* c, int32_t failed) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    if (!failed) {
        si[siNfev] += 1;
        for (int32_t i = 0; i < n; ++i) p->f[i] *= p->rowScale[i];
        sr[srFnorm] = residualNorm(n, p->f);
    }
    if (sr[srFnorm] < sr[srPerturbStartNorm]) return stepFactorsReady;
    int32_t k = si[siPerturbIndex] - 1;
    if (fabs(sr[srPerturbStep]) < 1e-14 * fmax(1.0, p->x[k])) {
        si[siPerturbIndex] = -1;
        for (int32_t i = 0; i < n; ++i) {
            if (failed) {
                p->x[i] = p->wa4[i];
                p->f[i] = p->wa5[i];
            } else {
                p->f[i] /= p->rowScale[i];
            }
        }
        return stepJacobianWanted;
    }
    sr[srPerturbStep] *= 0.5;
    if (sr[srFnorm] > sr[srPerturbStartNorm])
        p->x[k] -= sr[srPerturbStep];
    else
        p->x[k] += sr[srPerturbStep];
    *p->status = nlWantSingularSearchPoint;
    return stepReturn;
}

// F: the caller could not evaluate what was asked for (status - 100).
SolverStep failedEvaluation(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    int32_t failed = *p->status - nlEvaluationFailed;
    switch (failed) {
        case nlWantResiduals:
            *p->status = nlWantResiduals;
            si[siNfev] += 1;
            sr[srFnorm] = solverLargest;
            if (si[siPerturbIndex] == 0) {
                // Failure at the start point: move every variable a little.
                if (isVerbose(c)) modelMessage("Trying to modify values.");
                for (int32_t j = 0; j < n; ++j) p->x[j] += 1e-8 * (fabs(p->x[j]) + nominalOf(c, j));
                si[siPerturbIndex] = -1;
                return stepReturn;
            }
            if (si[siPerturbIndex] == -1) {
                for (int32_t i = 0; i < n; ++i) p->f[i] = solverLargest;
                *p->info = 5;
                return stepEnd;
            }
            // A point of the singular search failed: back to where the search
            // began, with nothing left to undo there.
            for (int32_t j = 0; j < n; ++j) {
                p->x[j] = p->wa4[j];
                p->f[j] = p->wa5[j];
            }
            sr[srPerturbStep] = 0.0;
            return stepJacobianWanted;
        case nlWantJacobian:
            // The residuals at x were kept when the Jacobian was asked for.
            for (int32_t i = 0; i < n; ++i) p->f[i] = p->wa3[i];
            *p->status = nlWantJacobian;
            si[siJacPending] = 0;
            return stepDifference;
        case nlWantDifferenceColumn: {
            if (isVerbose(c)) modelMessage("Error for numeric Jacobian");
            // Undo the perturbation and go on from the base point and its
            // residuals as from a failed trial step.
            int32_t column = si[siJacColumn];
            if (column >= 1 && column <= n) p->x[column - 1] = sr[srJacSavedValue];
            for (int32_t i = 0; i < n; ++i) {
                p->wa4[i] = p->x[i];
                p->wa5[i] = p->rowScale[i] * p->wa2[i];
            }
            sr[srFnorm] = residualNorm(n, p->wa5);
            si[siJacPending] = 0;
            si[siJacBackward] = 0;
        }
            // fall through
        case nlWantTrialPoint:
            *p->status = nlWantTrialPoint;
            takeTrialResiduals(c);
            sr[srFnorm1] = solverLargest;
            if (isVerbose(c)) modelMessage("Handled error by setting error to max");
            si[siNfev] += 1;
            return stepTrialRatio;
        case nlWantScanPoint:
            // Back to the base point of the scan, then end.
            for (int32_t i = 0; i < n; ++i) {
                p->x[i] = p->wa4[i];
                p->f[i] = p->wa5[i];
            }
            for (int32_t i = 0; i < n; ++i) p->f[i] /= p->rowScale[i];
            *p->status = 0;
            return stepReturn;
        case nlWantSignSearchPoint: return stepSignSearchNext;
        case nlWantSingularSearchPoint:
            *p->status = nlWantSingularSearchPoint;
            si[siNfev] += 1;
            sr[srFnorm] = solverLargest;
            return stepSingularPointFailed;
        default: return stepStart;
    }
}

// Output of one row of the scan: "{ d, norm" and the residuals, with a
// line break after every residual whose 1-based index leaves 3 modulo 5.
static void scanRow(int32_t n, double distance, double norm, const double* residuals,
                    const double* divisors, const char* ending) {
    char line[400];
    size_t used = (size_t)snprintf(line, sizeof line, "{ %.16g, %.16g", distance, norm);
    for (int32_t i = 0; i < n; ++i) {
        double r = divisors ? residuals[i] / divisors[i] : residuals[i];
        if (used < sizeof line)
            used += (size_t)snprintf(line + used, sizeof line - used, ", %.16g", r);
        if ((i + 1) % 5 == 3) {
            modelMessage(line);
            used = 0;
            line[0] = '\0';
        }
    }
    if (used < sizeof line) snprintf(line + used, sizeof line - used, "%s", ending);
    modelMessage(line);
}

// P: every end of a solve; with diagnostics a failed solve scans first.
SolverStep endOfSolve(SolverContext* c) {
    HybridProblem* p = c->p;
    if (!isDiagnostic(c) || *p->info == nlConverged) {
        for (int32_t i = 0; i < c->n; ++i) p->f[i] /= p->rowScale[i];
        *p->status = 0;
        return stepReturn;
    }
    return stepScanStart;
}

// P2: print the header of the scan and its base row, ask for the first
// point.
SolverStep scanStart(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    for (int32_t j = 0; j < n; ++j) p->wa2[j] *= 0.001;
    modelMessage("Line search: DX-norm scaled-residua-norm residual (unscaled)");
    if (n == 1 && isBracketed(c)) {
        char line[120];
        modelMessage("Had interval with sign-change and still failed");
        snprintf(line, sizeof line, "Interval: [%g %g]", sr[srNegativeEnd], sr[srPositiveEnd]);
        modelMessage(line);
    }
    static const char direction[] = "Search direction ";
    messageTextVector(direction, p->wa2, n, (int32_t)strlen(direction));
    modelMessage("To investigate the properties of the function, you can plot the ");
    modelMessage("function in the search direction by pasting the following ");
    modelMessage("commands in the Varnok command window:");
    modelMessage("  Amat={<...>};");
    modelMessage("  plotArray(Amat[:,1],Amat[:,2],-1);");
    modelMessage("If the graph has discontinuities, local minima above zero,");
    modelMessage(" and/or knees this explains the problem.");
    modelMessage("");
    modelMessage("Amat={");
    if (si[siNfev] != -1) {
        scanRow(n, 0.0, sr[srFnorm], p->f, p->rowScale, "},");
        si[siNfev] = 0;
    }
    for (int32_t j = 0; j < n; ++j) {
        p->wa4[j] = p->x[j];
        p->x[j] = p->x[j] + p->wa2[j];
        p->wa5[j] = p->f[j];
    }
    *p->status = nlWantScanPoint;
    return stepReturn;
}

// P3: one scan point was evaluated.
SolverStep scanPoint(SolverContext* c) {
    HybridProblem* p = c->p;
    double* sr = c->sr;
    int32_t* si = c->si;
    int32_t n = c->n;
    // wa3 keeps the unscaled residuals of the point for its row.
    for (int32_t i = 0; i < n; ++i) {
        double base = p->wa5[i];
        p->wa3[i] = p->f[i];
        p->wa5[i] = p->rowScale[i] * p->f[i];
        p->f[i] = base;
        p->x[i] = p->wa4[i];
    }
    si[siNfev] += 1;
    double fnorm1 = scaledNorm(n, p->wa5);
    sr[srFnorm1] = fnorm1;
    if (si[siNfev] == 0) sr[srFnorm] = fnorm1;
    double fnorm = sr[srFnorm];
    double d = scaledNorm(n, p->wa2);
    // A zero direction (a stop request before the first step) stays zero:
    // every point is the base point and the norm test could hold forever,
    // so such a scan ends after its minimum count of points.
    int32_t more = (si[siNfev] < 20 ||
                    (d > 0.0 && (fnorm1 < 1.1 * fnorm || (n == 1 && fnorm1 < 1000.0 * fnorm)))) &&
                   d < 1e100;
    double shown = (si[siNfev] % 2 != 0) ? -d : d;
    scanRow(n, shown, fnorm1, p->wa3, NULL, more ? "}," : "}};");
    if (more) {
        for (int32_t j = 0; j < n; ++j) {
            p->wa2[j] *= -1.1;
            p->x[j] = p->wa4[j] + p->wa2[j];
            p->wa5[j] = p->f[j];
        }
        *p->status = nlWantScanPoint;
        return stepReturn;
    }
    modelMessage("plotArray(Amat[:,1],Amat[:,2],-1);");
    modelMessage("");
    for (int32_t i = 0; i < n; ++i) p->f[i] /= p->rowScale[i];
    *p->status = 0;
    return stepReturn;
}
