// solveNonlinearSystem: the reverse-communication entry that generated
// nonlinear systems call (see nonlinear.h for the status words and result
// codes).
//
// Arguments: status (in/out status word), mode (1 caller's Jacobian, 2
// difference Jacobian, 3 difference Jacobian after using the caller's
// first one), n, x (in/out iteration variables), f (residuals at x),
// fjac (n*n, column-major, residual i and variable j at i + n*j; the
// solver keeps its Q there), tolerance, strictTolerance, info (result
// code), work (n(n+1)/2 + 7n + 20 doubles), workLength (not checked),
// iwork (n + 20 integers), flags (0x40 log, 0x80 iterates, 0x100
// diagnostics, 0x400 quiet), newtonOnly (full Gauss-Newton steps),
// systemNumber (from 1), time (printed), evalCounts and jacobianCounts
// (per system, indexed by systemNumber - 1), systemCount, names and
// nominals (NULL allowed), QiErr (set to 1 when the solve fails).
//
// Work area: 20 state doubles, then diag, qtf, wa2, wa3, wa4, wa5 and
// rowScale (n each), then R (n(n+1)/2, packed by rows). Integer work: 20
// state integers, then the permutation (n). Nothing is kept elsewhere, so
// systems may be solved alternately with their own arrays.
#include <math.h>
#include <string.h>

#include "hybridsolve.h"
#include "messages.h"
#include "nonlinear.h"

int32_t solverDeepContinuation = 1;

static int32_t isContinuation(int32_t status) { return status >= -40 && status <= -20; }

void solveNonlinearSystem(int32_t* status, int32_t mode, int32_t n, double* x, double* f,
                          double* fjac, double tolerance, double strictTolerance, int32_t* info,
                          double* work, int32_t workLength, int32_t* iwork, int32_t flags,
                          int32_t newtonOnly, int32_t systemNumber, double time,
                          int32_t* evalCounts, int32_t* jacobianCounts, int32_t systemCount,
                          const char* const* names, const double* nominals, int32_t* QiErr) {
    (void)workLength;
    if (!solverDeepContinuation && *status >= -40 && *status < -30) *status = nlStartEmpty;
    int32_t entry = *status;
    if (entry < 0 && (flags & nlFlagLogSolve)) {
        static const char numberText[] = "Solving nonlinear system of equations number = ";
        static const char timeText[] = "        iteratively at Time = ";
        long number = systemNumber;
        printText(0, " ", 1);
        messageTextInt(numberText, &number, (int)strlen(numberText));
        messageTextReal(timeText, &time, (int32_t)strlen(timeText));
    }
    if ((flags & nlFlagPrintIterates) && entry != nlWantDifferenceColumn &&
        entry != nlWantScanPoint) {
        namedVectorPrint(n, x, names);
        if (entry != nlStartEmpty) {
            modelMessage("Residual:");
            namedVectorPrint(n, f, NULL);
        }
        modelMessage(" ");
    }
    // The counts need a valid system number; the caller's frame checks it.
    if (systemNumber >= 1 && systemNumber <= systemCount) {
        int32_t k = systemNumber - 1;
        if (entry > 0) {
            evalCounts[k] += 1;
            if (entry == nlWantJacobian) jacobianCounts[k] += 1;
        } else if (entry >= -40 && entry <= -10) {
            evalCounts[k] += 1;
            if (entry >= -19 && entry <= -11) jacobianCounts[k] += 1;
        }
    }

    int32_t m = n > 0 ? n : 0;
    HybridProblem problem;
    problem.status = status;
    problem.n = n;
    problem.x = x;
    problem.f = f;
    problem.fjac = fjac;
    problem.ldfjac = n;
    problem.nominals = nominals;
    problem.diag = work + 20;
    problem.qtf = work + 20 + m;
    problem.wa2 = work + 20 + 2 * m;
    problem.wa3 = work + 20 + 3 * m;
    problem.wa4 = work + 20 + 4 * m;
    problem.wa5 = work + 20 + 5 * m;
    problem.rowScale = work + 20 + 6 * m;
    problem.R = work + 20 + 7 * m;
    problem.lr = n * (n + 1) / 2;
    problem.stateReal = work;
    problem.stateInt = iwork;
    problem.permutation = iwork + 20;
    problem.names = names;
    problem.flags = flags;
    problem.newtonOnly = newtonOnly;
    problem.info = info;
    problem.factor = 100.0;
    problem.ml = n - 1;
    problem.mu = n - 1;

    if (entry < 1 && !isContinuation(entry)) {
        for (int32_t j = 0; j < n; ++j) problem.diag[j] = nominals ? nominals[j] : 1.0;
    }
    if (mode == 1) {
        problem.mode = 1;
        problem.firstJacobianFlag = 0;
    } else if (mode == 2 || mode == 3) {
        problem.mode = 2;
        problem.firstJacobianFlag = mode == 3;
    } else {
        // Improper mode: nothing is iterated, the status stays as it is.
        *info = nlImproperInput;
        if ((flags & nlFlagLogSolve) || !(flags & nlFlagQuiet)) {
            solverStatisticsPrint(&time, &systemNumber, info, &n, &mode, &tolerance, x, f,
                                  evalCounts, jacobianCounts, &systemCount, names);
        }
        *QiErr = 1;
        return;
    }
    problem.maxfev = (mode == 2 ? 200 : 100) * (n + 1);
    double root = sqrt((double)n);
    double tol = tolerance * root;
    if (!(tol > 0.0)) tol = sqrt(solverEpsilon);
    double strict = strictTolerance * root;
    problem.tol = tol;
    problem.strict = strict < tol ? strict : tol;

    hybridSolve(&problem);
    if (*info == 5) *info = nlNoProgress;

    if (*status == 0) {
        if (*info != nlConverged) {
            if ((flags & nlFlagLogSolve) || !(flags & nlFlagQuiet)) {
                solverStatisticsPrint(&time, &systemNumber, info, &n, &mode, &tolerance, x, f,
                                      evalCounts, jacobianCounts, &systemCount, names);
            }
            *QiErr = 1;
        } else if (flags & nlFlagLogSolve) {
            solverSuccessSummary(systemNumber, n, x, f, evalCounts, jacobianCounts, systemCount,
                                 names);
        }
    }
}
