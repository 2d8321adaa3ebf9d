// The frame of the grid model's nonlinear systems around the runtime's
// solver loop: memory clearing per initialization, start values, the
// residual offset of the integrator's Jacobian, the tolerances, and the
// continuation retries of systems 5 to 9.
#include <string.h>

#include "dsmodel.h"
#include "nonlinear.h"
#include "oskarilsystemframe.h"

int32_t oskarilSolverCallCounts[oskarilSystems];
int32_t oskarilSolverJacobianCounts[oskarilSystems];

namespace {

// Continuation values: nothing saved yet, start residuals saved.
const double continuationUnsaved = -2.0;
const double continuationSaved = -1.0;

// State of one call, reached by the hooks through a pointer: it lives
// outside the function that arms the recovery point.
struct FrameContext {
    const OskarilSystem* system;
    const OskarilSectionArguments* args;
    double continuation;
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

// The runtime's driver keeps the tight tolerance in eventEpsilon.
double strictTolerance(void) {
    const double a = 0.01 * nonlinearTolerance;
    const double b = 0.5 * eventEpsilon;
    return !(a > b) ? a : b;
}

void beforeSolve(void* context, double* f, double* tolerance, double* strict) {
    FrameContext* k = (FrameContext*)context;
    const OskarilSystem* s = k->system;
    OskarilSystemState* m = s->memory.state;
    const double* saved = s->memory.savedResiduals;
    const int32_t n = s->n;
    const int32_t jacobianEvaluation = k->args->simulationInfo[simJacobianEvaluation];
    *tolerance = nonlinearTolerance;
    *strict = strictTolerance();
    if (s->continuation) {
        double& c = k->continuation;
        if (c < 0 && jacobianEvaluation == 0) *tolerance = *strict;
        if (c == continuationUnsaved && jacobianEvaluation == 0 &&
            (m->status == 1 || m->status < -1)) {
            memcpy(s->memory.savedResiduals, f, sizeof(double) * (size_t)n);
            c = continuationSaved;
        }
        if (c > 0 && !(s->homotopy && homotopyActive))
            for (int32_t i = 0; i < n; ++i) f[i] = f[i] - c * saved[i];
    }
    if (jacobianEvaluation != 0 && m->residualOffsetActive)
        for (int32_t i = 0; i < n; ++i) f[i] = f[i] - saved[i];
}

// A failed plain solve evaluates its last iterate once more before the
// retries begin.
int32_t keepFailedSolve(void* context) {
    FrameContext* k = (FrameContext*)context;
    const int32_t q = *k->args->QiErr;
    return k->system->continuation && q >= 1 && q <= 4 && k->continuation == continuationSaved;
}

const NonlinearLoopHooks frameHooks = {beforeSolve, keepFailedSolve, 1};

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
    const int32_t* simulationInfo = k->args->simulationInfo;
    if (s->homotopy && homotopyActive) k->continuation = 1.0 - homotopyLambda;
    m->lastInitializationCount = initializationCount;
    m->nonlinearSystemNumber = s->number;
    m->solverMode = 1;
    m->status = nlStartWithJacobian;
    if (simulationInfo[simJacobianEvaluation] != 0 && m->residualOffsetActive == 0) {
        memcpy(s->memory.savedResiduals, s->memory.residuals, sizeof(double) * (size_t)s->n);
        m->residualOffsetActive = 1;
    } else if (m->residualOffsetActive != 0) {
        m->residualOffsetActive = simulationInfo[simJacobianEvaluation];
    }
    const int32_t writeExpressions = !(s->homotopy && homotopyActive && homotopyLambda > 0);
    s->start(k->args, writeExpressions, countChanged && k->continuation < -1.0);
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
    call->strictTolerance = strictTolerance();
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
        const OskarilSectionArguments args = {OSKARIL_BLOCK_ARGUMENTS};
        FrameContext k = {system, &args, continuationUnsaved};
        OskarilSystemState* m = system->memory.state;
        const int32_t countChanged = initializationCount != m->lastInitializationCount;
        if (countChanged) clearMemory(system);
        for (;;) {
            startSolve(&k, countChanged);
            NonlinearSystemCall call;
            fillCall(&call, system, simulationInfo, QiErr);
            const int32_t result = nonlinearSystemLoopHooked(&call, evaluate, &k, &frameHooks);
            if (result != nlLoopEnded || !system->continuation) break;
            const double c = k.continuation;
            const int32_t failed = *QiErr >= 1 && *QiErr <= 4;
            if (*QiErr != 0 && !(failed && c == continuationSaved)) break;
            const int32_t handOver = system->homotopy && homotopyOperatorUsed;
            if (failed && c == continuationSaved) {
                *QiErr = 0;
                k.continuation = 1.0;
                if (!(simulationInfo[simFlagWord] & flagQuiet))
                    modelMessage("Trying to solve non-linear system using global homotopy-method.");
                if (handOver) {
                    homotopyActive = 1;
                    errorStatus = qiHomotopyStart;
                    break;
                }
                continue;
            }
            if (c > 0 && !handOver) {
                k.continuation = c - 0.1;
                if (k.continuation - 0.001 < 0) k.continuation = 0.0;
                continue;
            }
            break;
        }
    }
    if (errorStatus != 0) *QiErr = errorStatus;
}
