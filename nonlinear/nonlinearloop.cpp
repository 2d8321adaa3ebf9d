// nonlinearSystemLoop: the frame that generated nonlinear systems wrap
// around solveNonlinearSystem. Evaluate at x (with the Jacobian when the
// status word asks for it), hand the result to the solver, repeat until
// the status word is 0 or the solve failed.
//
// A fatal model error during an evaluation jumps back to the loop's own
// recovery point. The loop then gives back only what the failed evaluation
// took from the work buffers (the mark and string position saved on entry
// to the system, and the function-name stack of the enclosing code), so
// temporaries of the code around the system stay valid, and it always
// re-arms the recovery point that was there before.
#include <setjmp.h>
#include <string.h>

#include "dsblock5.h"
#include "matrixop.h"
#include "messages.h"
#include "nonlinear.h"

static int32_t wantsJacobian(int32_t status) {
    return status == nlWantJacobian || (status >= -19 && status <= -11);
}

static void capacityMessage(void) {
    modelMessage(
        "Internal error: The capacity for solving nonlinear systems of equations, "
        "QNLmax, needs to be increased");
}

int32_t nonlinearSystemLoop(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                            void* context) {
    return nonlinearSystemLoopHooked(call, evaluate, context, NULL);
}

int32_t nonlinearSystemLoopHooked(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                                  void* context, const NonlinearLoopHooks* hooks) {
    static const NonlinearLoopHooks noHooks = {NULL, NULL, 0, NULL, 0};
    // Read after a failed evaluation: kept in memory across the jump.
    const NonlinearLoopHooks* volatile const h = hooks != NULL ? hooks : &noHooks;
    if (!h->capacityBeforeSolve && call->systemNumber > call->systemCount) {
        capacityMessage();
        return nlLoopOverCapacity;
    }
    int32_t n = call->n;
    int32_t* status = call->status;
    jmp_buf* const previousJump = errorJump;
    const BufferMark entryMark = saveMark();
    char* const entryString = stringmark;
    FunctionNameEntry* const entryStack = functionStack;
    jmp_buf recovery;
    for (;;) {
        if (setjmp(recovery) == 0) {
            errorJump = &recovery;
            int32_t jacobian = wantsJacobian(*status);
            if (jacobian) memset(call->fjac, 0, sizeof(double) * (size_t)n * (size_t)n);
            int32_t stop = evaluate(context, call->x, call->f, call->fjac, jacobian);
            errorJump = previousJump;
            if (stop) return stop;
        } else {
            // The evaluation failed: only the locals set before setjmp and
            // the caller's records are read here.
            errorJump = previousJump;
            restoreMark(entryMark);
            stringmark = entryString;
            functionStack = entryStack;
            errorStatus = 0;
            int32_t quiet = (call->flags & nlFlagQuiet) != 0;
            if (*status > 0) {
                *status += nlEvaluationFailed;
                if (!quiet)
                    modelMessage("Non-linear solver will attempt to handle this problem.\n");
            } else {
                if (!quiet) modelMessage("First evaluation failed for non-linear solver.\n");
                // The failed point must not seed an extrapolation of start values.
                if (h->forgetStoredPoint) storeTime = -1e40;
                if (!(*status == 0 && *call->QiErr != 0)) *status = nlStartEmpty;
            }
        }
        if (*status == 0) break;
        // Set anew on every pass after the recovery point has been left.
        double tolerance = call->tolerance;
        double strictTolerance = call->strictTolerance;
        if (h->beforeSolve) h->beforeSolve(h->context, call->f, &tolerance, &strictTolerance);
        if (h->capacityBeforeSolve && call->systemNumber > call->systemCount) {
            capacityMessage();
            return nlLoopOverCapacity;
        }
        solveNonlinearSystem(call->status, call->mode, n, call->x, call->f, call->fjac, tolerance,
                             strictTolerance, call->info, call->work, call->workLength, call->iwork,
                             call->flags, call->newtonOnly, call->systemNumber, call->time,
                             call->evalCounts, call->jacobianCounts, call->systemCount, call->names,
                             call->nominals, call->QiErr);
        if (*call->QiErr != 0 && !(h->keepFailedSolve && h->keepFailedSolve(h->context))) break;
    }
    errorJump = previousJump;
    return nlLoopEnded;
}

double nonlinearStrictTolerance(void) {
    const double a = 0.01 * nonlinearTolerance;
    const double b = 0.5 * eventEpsilon;
    return !(a > b) ? a : b;
}

void nonlinearContinuationSetUp(NonlinearContinuation* k, int32_t n, int32_t retries,
                                int32_t followsHomotopy, const int32_t* simulationInfo,
                                int32_t* status, int32_t* QiErr, double* residuals,
                                double* savedResiduals, int32_t* offsetActive) {
    k->n = n;
    k->retries = retries;
    k->followsHomotopy = followsHomotopy;
    k->jacobianEvaluation = simulationInfo[simJacobianEvaluation];
    k->quiet = (simulationInfo[simFlagWord] & flagQuiet) != 0;
    k->status = status;
    k->QiErr = QiErr;
    k->residuals = residuals;
    k->savedResiduals = savedResiduals;
    k->offsetActive = offsetActive;
    k->value = NONLINEAR_CONTINUATION_UNSAVED;
    k->forgetStoredPoint = 0;
}

void nonlinearContinuationStart(NonlinearContinuation* k) {
    if (k->followsHomotopy && homotopyActive) k->value = 1.0 - homotopyLambda;
    if (k->jacobianEvaluation != 0 && *k->offsetActive == 0) {
        memcpy(k->savedResiduals, k->residuals, sizeof(double) * (size_t)k->n);
        *k->offsetActive = 1;
    } else if (*k->offsetActive != 0) {
        *k->offsetActive = k->jacobianEvaluation;
    }
}

int32_t nonlinearContinuationKeepsIterate(const NonlinearContinuation* k) {
    return k->followsHomotopy && homotopyActive && homotopyLambda > 0;
}

// The shifts and tolerances of the coming solver call.
static void continuationBeforeSolve(void* context, double* f, double* tolerance,
                                    double* strictTolerance) {
    NonlinearContinuation* k = (NonlinearContinuation*)context;
    const double* saved = k->savedResiduals;
    const int32_t n = k->n;
    if (k->retries) {
        if (k->value < 0 && k->jacobianEvaluation == 0) *tolerance = *strictTolerance;
        if (k->value == NONLINEAR_CONTINUATION_UNSAVED && k->jacobianEvaluation == 0 &&
            (*k->status == 1 || *k->status < -1)) {
            memcpy(k->savedResiduals, f, sizeof(double) * (size_t)n);
            k->value = NONLINEAR_CONTINUATION_SAVED;
        }
        if (k->value > 0 && !(k->followsHomotopy && homotopyActive))
            for (int32_t i = 0; i < n; ++i) f[i] = f[i] - k->value * saved[i];
    }
    if (k->jacobianEvaluation != 0 && *k->offsetActive)
        for (int32_t i = 0; i < n; ++i) f[i] = f[i] - saved[i];
}

int32_t nonlinearContinuationPlainSolveFailed(const NonlinearContinuation* k) {
    return k->retries && *k->QiErr >= 1 && *k->QiErr <= 4 &&
           k->value == NONLINEAR_CONTINUATION_SAVED;
}

// A failed plain solve is evaluated once more at its last iterate, which
// the retries then keep for the variables without a start expression.
static int32_t continuationKeepsFailedSolve(void* context) {
    return nonlinearContinuationPlainSolveFailed((const NonlinearContinuation*)context);
}

int32_t nonlinearContinuedLoop(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                               void* context, NonlinearContinuation* k) {
    const NonlinearLoopHooks hooks = {continuationBeforeSolve, continuationKeepsFailedSolve, 1, k,
                                      k->forgetStoredPoint};
    return nonlinearSystemLoopHooked(call, evaluate, context, &hooks);
}

int32_t nonlinearContinuationRetry(NonlinearContinuation* k) {
    if (!k->retries) return 0;
    const int32_t handOver = k->followsHomotopy && homotopyOperatorUsed;
    if (nonlinearContinuationPlainSolveFailed(k)) {
        *k->QiErr = 0;
        k->value = 1.0;
        if (!k->quiet)
            modelMessage("Trying to solve non-linear system using global homotopy-method.");
        if (handOver) {
            homotopyActive = 1;
            errorStatus = qiHomotopyStart;
            return 0;
        }
        return 1;
    }
    if (*k->QiErr == 0 && k->value > 0 && !handOver) {
        k->value = k->value - 0.1;
        if (k->value - 0.001 < 0) k->value = 0.0;
        return 1;
    }
    return 0;
}
