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
    modelMessage("Internal error: The capacity for solving nonlinear systems of equations, "
                 "QNLmax, needs to be increased");
}

int32_t nonlinearSystemLoop(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                            void* context) {
    return nonlinearSystemLoopHooked(call, evaluate, context, NULL);
}

int32_t nonlinearSystemLoopHooked(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                                  void* context, const NonlinearLoopHooks* hooks) {
    static const NonlinearLoopHooks noHooks = {NULL, NULL, 0};
    const NonlinearLoopHooks h = hooks != NULL ? *hooks : noHooks;
    if (!h.capacityBeforeSolve && call->systemNumber > call->systemCount) {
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
                if (!quiet) modelMessage("Non-linear solver will attempt to handle this problem.\n");
            } else {
                if (!quiet) modelMessage("First evaluation failed for non-linear solver.\n");
                if (!(*status == 0 && *call->QiErr != 0)) *status = nlStartEmpty;
            }
        }
        if (*status == 0) break;
        // Set anew on every pass after the recovery point has been left.
        double tolerance = call->tolerance;
        double strictTolerance = call->strictTolerance;
        if (h.beforeSolve) h.beforeSolve(context, call->f, &tolerance, &strictTolerance);
        if (h.capacityBeforeSolve && call->systemNumber > call->systemCount) {
            capacityMessage();
            return nlLoopOverCapacity;
        }
        solveNonlinearSystem(call->status, call->mode, n, call->x, call->f, call->fjac,
                             tolerance, strictTolerance, call->info, call->work,
                             call->workLength, call->iwork, call->flags, call->newtonOnly,
                             call->systemNumber, call->time, call->evalCounts,
                             call->jacobianCounts, call->systemCount, call->names,
                             call->nominals, call->QiErr);
        if (*call->QiErr != 0 && !(h.keepFailedSolve && h.keepFailedSolve(context)))
            break;
    }
    errorJump = previousJump;
    return nlLoopEnded;
}
