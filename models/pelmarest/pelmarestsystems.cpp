// The frame of Pelmarest's two torn nonlinear systems around the solver:
// start values, memory cleared on every new initialization, the residual
// continuation of system 1 and the blending continuation of system 2.
#include <string.h>

#include "dsmodel.h"
#include "nonlinear.h"
#include "pelmarest.h"
#include "pelmarestsupport.h"

// Solves the model's two torn nonlinear systems and passes control on along the block chain. Each
// entry function writes start values into w, gathers them into its system's memory and fills a
// call record for the runtime's solver loop. That loop calls back an evaluation function, which
// scatters the iterate into w, runs the torn part and computes residuals and, on request, the
// Jacobian. System 1 retries a failed solve through the runtime's continuation, while system 2
// blends four quantities from their pre-event to their event values. The memories are static and
// persist between calls, so a new initialization count has to clear them before they are used.
template <int N>
struct NonlinearSystemMemory {
    double x[N];
    double f[N];
    double fjac[N * N];
    // The length depends on N: 39 unknowns give 780 + 273 + 20 = 1073 doubles. fillCall takes the
    // length from the array itself, so a change here reaches the solver without a second edit.
    double work[N * (N + 1) / 2 + 7 * N + 20];
    int32_t iwork[N + 20];
    int32_t info;
    int32_t status;
    // The initialization count at the last pass; a difference from the global count marks a new
    // initialization.
    int32_t seenInitializationCount;
    // Nonzero while backupF holds the residuals saved at the start of a Jacobian evaluation.
    int32_t jacobianBackup;
    double backupF[N];
};

// One memory per system for the whole program, so two evaluations of the model cannot run at the
// same time.
NonlinearSystemMemory<pelmarestSystem1Size> system1Memory;
NonlinearSystemMemory<pelmarestSystem2Size> system2Memory;
// Event and pre-event values of the four quantities system 2 blends.
double system2EventValues[4];
// Refreshed on each plain pass outside an event, so at an event it still holds the values from
// before it.
double system2PreEventValues[4];
static int32_t evalCounts[pelmarestSystems];
static int32_t jacobianCounts[pelmarestSystems];

// The extern keyword is needed because a const object at namespace scope is otherwise local to its
// file in C++. modelData_ appends these entries to the model's own twelve.
extern const ModelArrayEntry pelmarestSystemArrays[] = {
    {&system1Memory, sizeof system1Memory},
    {&system2Memory, sizeof system2Memory},
    {system2EventValues, sizeof system2EventValues},
    {system2PreEventValues, sizeof system2PreEventValues},
    {evalCounts, sizeof evalCounts},
    {jacobianCounts, sizeof jacobianCounts},
};
// The joined list has room for 32 entries and the model uses twelve itself, so this count may not
// exceed 20.
extern const int32_t pelmarestSystemArrayCount =
    (int32_t)(sizeof pelmarestSystemArrays / sizeof pelmarestSystemArrays[0]);

// Position i ties together the iterate's element i, the slot in w and the name in system1Names, so
// the two tables must be reordered together. homotopystore_ lists the same 39 slots in another
// order.
const int32_t system1Slots[pelmarestSystem1Size] = {
    76,  75,  127, 129, 128, 63,  69,  70,  161, 164, 111, 109, 102,
    105, 106, 104, 103, 112, 132, 20,  165, 67,  66,  64,  62,  162,
    160, 163, 130, 27,  26,  110, 101, 15,  14,  24,  25,  13,  61};
const char* const system1Names[pelmarestSystem1Size] = {"pQ_Load.Z1.im",
                                                        "pQ_Load.Z1.re",
                                                        "pI_line1.n.I[1, 1].re",
                                                        "pI_line1.n.I[2, 1].re",
                                                        "pI_line1.n.I[1, 1].im",
                                                        "pQ_Load.p.V[3, 1].re",
                                                        "pQ_Load.p.I[3, 1].re",
                                                        "pQ_Load.p.I[3, 1].im",
                                                        "transfo_400_158.p.I[1, 1].im",
                                                        "transfo_400_158.p.I[3, 1].re",
                                                        "transfo_24_400.n.I[3, 1].re",
                                                        "transfo_24_400.n.I[2, 1].re",
                                                        "transfo_24_400.p.I[1, 1].im",
                                                        "transfo_24_400.p.I[3, 1].re",
                                                        "transfo_24_400.p.I[3, 1].im",
                                                        "transfo_24_400.p.I[2, 1].im",
                                                        "transfo_24_400.p.I[2, 1].re",
                                                        "transfo_24_400.n.I[3, 1].im",
                                                        "pI_line1.n.I[3, 1].im",
                                                        "pI_line.p.I[3, 1].re",
                                                        "transfo_400_158.p.I[3, 1].im",
                                                        "pQ_Load.p.I[2, 1].re",
                                                        "pQ_Load.p.I[1, 1].im",
                                                        "pQ_Load.p.V[3, 1].im",
                                                        "pQ_Load.p.V[2, 1].im",
                                                        "transfo_400_158.p.I[2, 1].re",
                                                        "transfo_400_158.p.I[1, 1].re",
                                                        "transfo_400_158.p.I[2, 1].im",
                                                        "pI_line1.n.I[2, 1].im",
                                                        "pI_line.n.V[3, 1].im",
                                                        "pI_line.n.V[3, 1].re",
                                                        "transfo_24_400.n.I[2, 1].im",
                                                        "transfo_24_400.p.I[1, 1].re",
                                                        "pI_line.p.V[3, 1].im",
                                                        "pI_line.p.V[3, 1].re",
                                                        "pI_line.n.V[2, 1].re",
                                                        "pI_line.n.V[2, 1].im",
                                                        "pI_line.p.V[2, 1].im",
                                                        "pQ_Load.p.V[2, 1].re"};

// The order must equal the slot list in preValueUpdate, because startValue2 uses the iterate's
// index directly as the index into the value stores.
const int32_t system2Slots[pelmarestSystem2Size] = {
    76, 70, 68, 161, 165, 163, 21, 19, 20,  164, 162, 160, 69, 67,  75,  63, 64, 62,
    61, 14, 18, 15,  17,  13,  12, 16, 105, 106, 103, 173, 99, 104, 100, 97, 174};
// Parallel to system2Slots: entry 29, Generator_ex3.iq, is the name of w[173].
const char* const system2Names[pelmarestSystem2Size] = {"pQ_Load.Z1.im",
                                                        "pQ_Load.p.I[3, 1].im",
                                                        "pQ_Load.p.I[2, 1].im",
                                                        "transfo_400_158.p.I[1, 1].im",
                                                        "transfo_400_158.p.I[3, 1].im",
                                                        "transfo_400_158.p.I[2, 1].im",
                                                        "pI_line.p.I[3, 1].im",
                                                        "pI_line.p.I[2, 1].im",
                                                        "pI_line.p.I[3, 1].re",
                                                        "transfo_400_158.p.I[3, 1].re",
                                                        "transfo_400_158.p.I[2, 1].re",
                                                        "transfo_400_158.p.I[1, 1].re",
                                                        "pQ_Load.p.I[3, 1].re",
                                                        "pQ_Load.p.I[2, 1].re",
                                                        "pQ_Load.Z1.re",
                                                        "pQ_Load.p.V[3, 1].re",
                                                        "pQ_Load.p.V[3, 1].im",
                                                        "pQ_Load.p.V[2, 1].im",
                                                        "pQ_Load.p.V[2, 1].re",
                                                        "pI_line.p.V[3, 1].re",
                                                        "pI_line.p.I[2, 1].re",
                                                        "pI_line.p.V[3, 1].im",
                                                        "pI_line.p.I[1, 1].im",
                                                        "pI_line.p.V[2, 1].im",
                                                        "pI_line.p.V[2, 1].re",
                                                        "pI_line.p.I[1, 1].re",
                                                        "transfo_24_400.p.I[3, 1].re",
                                                        "transfo_24_400.p.I[3, 1].im",
                                                        "transfo_24_400.p.I[2, 1].re",
                                                        "Generator_ex3.iq",
                                                        "transfo_24_400.p.V[3, 1].re",
                                                        "transfo_24_400.p.I[2, 1].im",
                                                        "transfo_24_400.p.V[3, 1].im",
                                                        "transfo_24_400.p.V[2, 1].re",
                                                        "Generator_ex3.id"};

// What one evaluation of a system needs besides the iterate.
struct SystemContext {
    // Lives on the entry function's stack and points into the static memory, so it is valid for
    // the duration of one solver loop.
    SectionArguments args;
    NonlinearSystemCall* call;
    double* backupF;
    const int32_t* jacobianBackup;
};

// Expects a local SystemContext pointer named k where it is used.
#define CONTEXT_ARGUMENTS SECTION_RECORD_ARGUMENTS(&k->args)

// Solver arguments of system 2 after an evaluation (the residual offset of
// the integrator's difference Jacobian).
static void prepareSolverCall(SystemContext* k, double* f) {
    // Tolerances are renewed after each evaluation so that the solver works with the current
    // settings.
    NonlinearSystemCall* call = k->call;
    const int32_t n = call->n;
    const int32_t jacobianEvaluation = k->args.simulationInfo[simJacobianEvaluation];
    call->tolerance = nonlinearTolerance;
    call->strictTolerance = nonlinearStrictTolerance();
    // Subtracting the saved residual makes the unperturbed point count as solved, so a difference
    // quotient is not spoiled by what the last solve left over. A leftover of 1e-9 and a new
    // residual of 3e-9 give 2e-9.
    if (jacobianEvaluation != 0 && *k->jacobianBackup != 0)
        for (int32_t i = 0; i < n; ++i) f[i] = f[i] - k->backupF[i];
}

// Callback for the solver loop. The order is fixed: the iterate goes into w, the torn part derives
// its variables from it, and the residuals are then read from w. The result 0 lets the solver go
// on.
static int32_t evaluateSystem1(void* context, const double* xv, double* f, double* fjac,
                               int32_t jacobian) {
    SystemContext* k = (SystemContext*)context;
    for (int32_t i = 0; i < pelmarestSystem1Size; ++i) k->args.w[system1Slots[i]] = xv[i];
    int32_t stop = tornPart1(CONTEXT_ARGUMENTS, fjac, pelmarestSystem1Size);
    // Only codes 1 and 2 end the evaluation and reach the solver loop; f is then left unwritten.
    if (stop == 1 || stop == 2) return stop;
    residuals1(k->args.dp, k->args.w, f);
    if (jacobian) {
        stop = jacobianChunk1(CONTEXT_ARGUMENTS, fjac, pelmarestSystem1Size);
        if (stop == 1 || stop == 2) return stop;
    }
    return 0;
}

static int32_t evaluateSystem2(void* context, const double* xv, double* f, double* fjac,
                               int32_t jacobian) {
    SystemContext* k = (SystemContext*)context;
    for (int32_t i = 0; i < pelmarestSystem2Size; ++i) k->args.w[system2Slots[i]] = xv[i];
    int32_t stop = tornPart2(CONTEXT_ARGUMENTS, fjac, pelmarestSystem2Size);
    if (stop == 1 || stop == 2) return stop;
    // Unlike system 1, the residuals also receive the states, since two of the four blended
    // quantities are x[1] and x[2].
    residuals2(k->args.x, k->args.dp, k->args.w, f);
    if (jacobian) {
        stop = jacobianChunk2(CONTEXT_ARGUMENTS, fjac, pelmarestSystem2Size);
        if (stop == 1 || stop == 2) return stop;
    }
    // The offset is applied here while the solver's status is nonzero. In system 1 the
    // continuation receives the residual and its backup at set-up instead.
    if (*k->call->status != 0) prepareSolverCall(k, f);
    return 0;
}

// Builds the call record anew for each pass. It stores pointers into the memory, so the solver's
// status and iterate survive the call, whereas names and nominals must outlive the solver loop
// that follows.
template <int N>
static void fillCall(NonlinearSystemCall* call, NonlinearSystemMemory<N>* m, int32_t number,
                     const int32_t* simulationInfo, const char* const* names,
                     const double* nominals, int32_t* QiErr) {
    call->status = &m->status;
    call->mode = 1;
    call->n = N;
    call->x = m->x;
    call->f = m->f;
    call->fjac = m->fjac;
    call->tolerance = nonlinearTolerance;
    call->strictTolerance = nonlinearStrictTolerance();
    call->info = &m->info;
    call->work = m->work;
    call->workLength = (int32_t)(sizeof m->work / sizeof m->work[0]);
    call->iwork = m->iwork;
    call->flags = simulationInfo[simFlagWord];
    // During the integrator's Jacobian evaluation the solver is restricted by this flag.
    call->newtonOnly = simulationInfo[simJacobianEvaluation];
    call->systemNumber = number;
    call->time = currentTime;
    call->evalCounts = evalCounts;
    call->jacobianCounts = jacobianCounts;
    call->systemCount = QNLmax;
    call->names = names;
    call->nominals = nominals;
    call->QiErr = QiErr;
}

// Prepares one pass of system 2 and tracks the residual backup. If the Jacobian flag runs 0, 1, 1,
// 0 over four passes, the second copies f and sets jacobianBackup, the third keeps that copy and
// the fourth drops the mark. Copying again on the third would replace the base residual with a
// perturbed one.
template <int N>
static void passStart(NonlinearSystemMemory<N>* m, const int32_t* simulationInfo) {
    m->seenInitializationCount = initializationCount;
    m->status = nlStartWithJacobian;
    if (simulationInfo[simJacobianEvaluation] != 0 && m->jacobianBackup == 0) {
        memcpy(m->backupF, m->f, sizeof m->f);
        m->jacobianBackup = 1;
    } else if (m->jacobianBackup != 0) {
        m->jacobianBackup = simulationInfo[simJacobianEvaluation];
    }
}

// Wipes the iterate, residuals and solver workspace; fjac, the residual backup and its mark stay
// as they are.
template <int N>
static void clearMemory(NonlinearSystemMemory<N>* m) {
    memset(m->x, 0, sizeof m->x);
    memset(m->f, 0, sizeof m->f);
    memset(m->iwork, 0, sizeof m->iwork);
    memset(m->work, 0, sizeof m->work);
}

static void leave(int32_t* QiErr) {
    // An errorStatus of 0 leaves QiErr alone, so a failure reported there by the solver is not
    // erased.
    if (errorStatus != 0) *QiErr = errorStatus;
}

// An unsolved system must not pass for a finished evaluation.
static void overCapacity(int32_t* QiErr) {
    // Keeps an error already recorded and otherwise sets 1, so that leave has something to pass
    // on.
    if (errorStatus == 0) errorStatus = 1;
    leave(QiErr);
}

// Start values of system 1: the ten start expressions, and zero for the
// others on a new initialization without a running continuation.
static void startValues1(double* w, const NonlinearContinuation* c, int32_t newInitialization) {
    // While the continuation keeps its iterate, these slots must stay as the last pass left them.
    if (!nonlinearContinuationKeepsIterate(c)) {
        const double U = w[52];
        loadImpedanceStart(w);
        w[63] = U * (-0.2886751345948128);
        // The currents come from w[54], w[55], w[57] and w[58], which the parameter section
        // computes, and the voltages are UN times the factors of a balanced set.
        w[69] = w[57];
        w[70] = w[58];
        w[67] = w[55];
        w[66] = w[54];
        w[64] = U * 0.5000000000000001;
        w[62] = U * (-0.4999999999999999);
        w[61] = U * (-0.2886751345948132);
    }
    // On a later call without a new initialization, the other 29 slots keep their last values and
    // serve as a warm start. The test of c->value stops a retry within the same call from zeroing
    // them again.
    if (newInitialization && c->value < -1) {
        static const int32_t zeroSlots[29] = {127, 129, 128, 161, 164, 111, 109, 102, 105, 106,
                                              104, 103, 112, 132, 20,  165, 162, 160, 163, 130,
                                              27,  26,  110, 101, 15,  14,  24,  25,  13};
        for (int32_t i = 0; i < 29; ++i) w[zeroSlots[i]] = 0;
    }
}

void nonlinearSystem1(PELMAREST_BLOCK_PARAMETERS) {
    // An earlier error ends the chain here: the following block is not called.
    if (*QiErr != 0) return leave(QiErr);
    // An inactive section skips the solve but still has to continue the chain.
    if (!sectionActive) {
        pelmarestBlock2(PELMAREST_BLOCK_ARGUMENTS);
        return leave(QiErr);
    }
    NonlinearSystemMemory<pelmarestSystem1Size>* m = &system1Memory;
    double nominals[pelmarestSystem1Size];
    for (int32_t i = 0; i < pelmarestSystem1Size; ++i) nominals[i] = 1.0;
    NonlinearSystemCall call;
    // The context takes the address of call before the record is filled, which is fine because the
    // solver loop runs after fillCall.
    SystemContext k = {{PELMAREST_BLOCK_ARGUMENTS}, &call, m->backupF, &m->jacobianBackup};
    NonlinearContinuation c;
    nonlinearContinuationSetUp(&c, pelmarestSystem1Size, 1, 1, simulationInfo, &m->status, QiErr,
                               m->f, m->backupF, &m->jacobianBackup);
    c.forgetStoredPoint = simulationInfo[simStoreControl] != 0;
    // Must be decided before the loop, whose first step overwrites the seen count. The value then
    // stays the same for all retries of this call.
    const int32_t newInitialization = initializationCount != m->seenInitializationCount;
    if (newInitialization) clearMemory(m);
    // One pass is one solve; a retry comes back here with the continuation moved on.
    for (;;) {
        m->seenInitializationCount = initializationCount;
        m->status = nlStartWithJacobian;
        // Comes before startValues1, which asks the continuation whether to keep the iterate.
        nonlinearContinuationStart(&c);
        startValues1(w, &c, newInitialization);
        for (int32_t i = 0; i < pelmarestSystem1Size; ++i) m->x[i] = w[system1Slots[i]];
        fillCall(&call, m, 1, simulationInfo, system1Names, nominals, QiErr);
        int32_t result = nonlinearContinuedLoop(&call, evaluateSystem1, &k, &c);
        if (result == nlLoopOverCapacity) return overCapacity(QiErr);
        // Any other ending than a finished loop leaves without a retry and without the next block.
        if (result != nlLoopEnded) return leave(QiErr);
        // Asked before the retry, which clears QiErr: a failed plain solve
        // handed over to the global homotopy calls no further block.
        const int32_t plainFailed = nonlinearContinuationPlainSolveFailed(&c);
        if (nonlinearContinuationRetry(&c)) continue;
        if (*QiErr != 0 || plainFailed) return leave(QiErr);
        pelmarestBlock2(PELMAREST_BLOCK_ARGUMENTS);
        return leave(QiErr);
    }
}

// Start value of system 2's variable k: the last iterate while a
// continuation runs, else the stored values of the last time point
// (extrapolated from the last two when enabled).
static double startValue2(int32_t k, double s, const int32_t* simulationInfo) {
    // At s = 0 this test fails, so the first blended pass starts from the store again and not from
    // the iterate of the failed plain solve.
    if (s > 0 || (homotopyActive && homotopyLambda > 0)) return system2Memory.x[k];
    if (simulationInfo[simStoreControl] != 0 && storeTimePrevious > -1e30 &&
        storeTime > storeTimePrevious) {
        // r is 0 at the older time point and 1 at the newer. With times 1.0 and 1.2 and the
        // current time 1.3, r is 1.5, so stored values 10 and 14 give 16. At time 3.0 r would be
        // 10 and is limited to 4, giving 26. The condition above excludes a zero time difference.
        double r = (currentTime - storeTimePrevious) / (storeTime - storeTimePrevious);
        if (r > 4.0) r = 4.0;
        return pelmarestPreviousValueStore[k] +
               (pelmarestValueStore[k] - pelmarestPreviousValueStore[k]) * r;
    }
    return pelmarestValueStore[k];
}

void nonlinearSystem2(PELMAREST_BLOCK_PARAMETERS) {
    if (*QiErr != 0) return leave(QiErr);
    // As in system 1, an inactive section goes straight on to the next block.
    if (!sectionActive) {
        pelmarestBlock5(PELMAREST_BLOCK_ARGUMENTS);
        return leave(QiErr);
    }
    NonlinearSystemMemory<pelmarestSystem2Size>* m = &system2Memory;
    double nominals[pelmarestSystem2Size];
    for (int32_t i = 0; i < pelmarestSystem2Size; ++i) nominals[i] = 1.0;
    NonlinearSystemCall call;
    SystemContext k = {{PELMAREST_BLOCK_ARGUMENTS}, &call, m->backupF, &m->jacobianBackup};
    // s is -1 for the plain solve and runs from 0 to 1 during blending, where 0 means pre-event
    // and 1 means event values.
    double s = -1.0, blendStep = 0, lastGood = 0;
    double* blended[4] = {&x[2], &x[1], &w[72], &w[73]};
    // A failed continuation must not leave the blended quantities behind.
    const double entryValues[4] = {x[2], x[1], w[72], w[73]};
    // Has to precede passStart, which records the new count and would hide the change.
    if (initializationCount != m->seenInitializationCount) clearMemory(m);
    for (;;) {
        passStart(m, simulationInfo);
        for (int32_t j = 0; j < 4; ++j) {
            // The plain pass records the four quantities in the set for its kind of call; later
            // passes overwrite them in x and w with the blend. The exact comparison works because
            // -1 is assigned and never computed.
            if (s == -1) {
                if (eventActive)
                    system2EventValues[j] = *blended[j];
                else
                    system2PreEventValues[j] = *blended[j];
            } else {
                *blended[j] = s * system2EventValues[j] + (1 - s) * system2PreEventValues[j];
            }
        }
        for (int32_t i = 0; i < pelmarestSystem2Size; ++i) {
            w[system2Slots[i]] = startValue2(i, s, simulationInfo);
            m->x[i] = w[system2Slots[i]];
        }
        fillCall(&call, m, 2, simulationInfo, system2Names, nominals, QiErr);
        // A failed first evaluation stops the extrapolation of the store.
        const NonlinearLoopHooks hooks = {NULL, NULL, 0, NULL,
                                          simulationInfo[simStoreControl] != 0};
        int32_t result = nonlinearSystemLoopHooked(&call, evaluateSystem2, &k, &hooks);
        if (result == nlLoopOverCapacity) return overCapacity(QiErr);
        if (result != nlLoopEnded) break;
        // Blending needs pre-event values to start from, so a failure outside an event falls
        // through to the break below.
        if (*QiErr != 0 && eventActive && s == -1) {
            *QiErr = 0;
            modelMessage("Trying homotopy");
            s = 0;
            blendStep = 0.125;
            continue;
        }
        // Goes back one step and tries half of it. A failure at s = 0.25 with step 0.125 gives
        // lastGood 0.125, step 0.0625 and s = 0.1875. Starting from 0.125, eleven halvings without
        // an increase bring the step below 1e-4 and end the attempts. A failure at s = 0 is not
        // retried.
        if (*QiErr != 0 && eventActive && s > 0 && blendStep > 1e-4) {
            *QiErr = 0;
            modelMessage("Homotopy reducing");
            s = s - blendStep;
            lastGood = s;
            blendStep = blendStep / 2;
            s = s + blendStep;
            continue;
        }
        if (*QiErr != 0) break;
        if (s != -1 && s != 1) {
            // Widens a small step again once s is well past the last setback. With lastGood 0.0625
            // and step 0.03125, doubling waits until s exceeds 0.3125, so it happens at 0.34375.
            if (blendStep < 0.05 && s > 5 * lastGood) blendStep = 2 * blendStep;
            s = s + blendStep;
            // The limit makes the last solve use exactly the event values and lets the comparison
            // with 1 above end the loop.
            if (s > 1) s = 1;
            continue;
        }
        // Reached after a successful plain solve or a solve at s = 1, so later blocks see the
        // values of the event itself and not a blend.
        pelmarestBlock5(PELMAREST_BLOCK_ARGUMENTS);
        return leave(QiErr);
    }
    // With s still -1 the four quantities were read but not changed, so there is nothing to put
    // back.
    if (s != -1)
        for (int32_t j = 0; j < 4; ++j) *blended[j] = entryValues[j];
    return leave(QiErr);
}
