// The frame of the grid model's nonlinear systems around the runtime's
// continued solver loop: memory clearing per initialization, start values
// and the call record; the tolerances, the residual offset of the
// integrator's Jacobian and the continuation retries of systems 5 to 9 are
// the runtime's.
#include <string.h>

#include "dsmodel.h"
#include "nonlinear.h"
#include "oskarilsystemframe.h"

int32_t oskarilSolverCallCounts[oskarilSystems];
int32_t oskarilSolverJacobianCounts[oskarilSystems];

namespace {

// State of one call, reached by the evaluation through a pointer: it lives
// outside the function that arms the recovery point.
struct FrameContext {
    const OskarilSystem* system;
    const SectionArguments* args;
    NonlinearContinuation continuation;
};

int32_t evaluate(void* context, const double* x, double* f, double* fjac, int32_t jacobian) {
    FrameContext* k = (FrameContext*)context;
    const OskarilSystem* s = k->system;
    double* w = k->args->w;
    // The iterate the solver left (the start values on the first pass).
    for (int32_t i = 0; i < s->n; ++i) w[s->slots[i]] = x[i];
    s->evaluate(k->args, f, fjac, jacobian);
    return 0;
}

void clearMemory(const OskarilSystem* s) {
    const OskarilSystemMemory& m = s->memory;
    m.state->residualOffsetActive = 0;
    memset(m.iterVars, 0, sizeof(double) * (size_t)s->n);
    memset(m.residuals, 0, sizeof(double) * (size_t)s->n);
    memset(m.iwork, 0, sizeof(int32_t) * (size_t)m.iworkLength);
    memset(m.work, 0, sizeof(double) * (size_t)m.workLength);
    oskarilSolverCallCounts[s->number - 1] = 0;
    oskarilSolverJacobianCounts[s->number - 1] = 0;
}

// The start of one solve, up to the iteration vector.
void startSolve(FrameContext* k, int32_t countChanged) {
    const OskarilSystem* s = k->system;
    OskarilSystemState* m = s->memory.state;
    m->lastInitializationCount = initializationCount;
    m->nonlinearSystemNumber = s->number;
    m->solverMode = 1;
    m->status = nlStartWithJacobian;
    nonlinearContinuationStart(&k->continuation);
    const int32_t writeExpressions = !nonlinearContinuationKeepsIterate(&k->continuation);
    const int32_t resetConstants =
        countChanged && k->continuation.value < NONLINEAR_CONTINUATION_SAVED;
    s->start(k->args, writeExpressions, resetConstants);
    for (int32_t i = 0; i < s->n; ++i) s->memory.iterVars[i] = k->args->w[s->slots[i]];
}

void fillCall(NonlinearSystemCall* call, const OskarilSystem* s, const int32_t* simulationInfo,
              int32_t* QiErr) {
    const OskarilSystemMemory& m = s->memory;
    call->status = &m.state->status;
    call->mode = m.state->solverMode;
    call->n = s->n;
    call->x = m.iterVars;
    call->f = m.residuals;
    call->fjac = m.jacobian;
    call->tolerance = nonlinearTolerance;
    call->strictTolerance = nonlinearStrictTolerance();
    call->info = &m.state->info;
    call->work = m.work;
    call->workLength = m.workLength;
    call->iwork = m.iwork;
    call->flags = simulationInfo[simFlagWord];
    call->newtonOnly = simulationInfo[simJacobianEvaluation];
    call->systemNumber = m.state->nonlinearSystemNumber;
    call->time = currentTime;
    call->evalCounts = oskarilSolverCallCounts;
    call->jacobianCounts = oskarilSolverJacobianCounts;
    call->systemCount = QNLmax;
    call->names = s->names;
    call->nominals = s->nominals;
    call->QiErr = QiErr;
}

}  // namespace

void oskarilSolveSystem(const OskarilSystem* system, OSKARIL_BLOCK_PARAMETERS) {
    if (*QiErr == 0 && sectionActive) {
        const SectionArguments args = {OSKARIL_BLOCK_ARGUMENTS};
        const OskarilSystemMemory& memory = system->memory;
        FrameContext k;
        k.system = system;
        k.args = &args;
        nonlinearContinuationSetUp(&k.continuation, system->n, system->continuation,
                                   system->homotopy, simulationInfo, &memory.state->status, QiErr,
                                   memory.residuals, memory.savedResiduals,
                                   &memory.state->residualOffsetActive);
        const int32_t countChanged = initializationCount != memory.state->lastInitializationCount;
        if (countChanged) clearMemory(system);
        for (;;) {
            startSolve(&k, countChanged);
            NonlinearSystemCall call;
            fillCall(&call, system, simulationInfo, QiErr);
            if (nonlinearContinuedLoop(&call, evaluate, &k, &k.continuation) != nlLoopEnded ||
                !nonlinearContinuationRetry(&k.continuation))
                break;
        }
    }
    if (errorStatus != 0) *QiErr = errorStatus;
}
