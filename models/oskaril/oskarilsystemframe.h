// The frame of the Oskaril grid model's nonlinear systems: the eight
// voltage-controlled bus systems (1 to 4, 6 to 9) and the network system (5)
// are each one call of oskarilSolveSystem with their own description.
//
// What the frame does, in this order, on every call of a system function:
//   - entry test: nothing but the exit copy when *QiErr is non-zero or
//     sectionActive is 0;
//   - memory cleared (iterVars, residuals, work, iwork, offset flag) at the
//     first call after a new initialization request (initializationCount);
//   - for each solve (the plain one and every continuation step):
//     status -11, the integrator-Jacobian residual offset bookkeeping, the
//     system's start callback, iterVars := w[slots[i]]; then the runtime's
//     nonlinearContinuedLoop (recovery point around every evaluation,
//     failed evaluations handed to the solver as status + 100 or -1, the
//     tolerances, the start-residual save, the continuation and
//     integrator offsets and the capacity test before every solver call);
//   - with `continuation` set: a failed plain solve logs "Trying to solve
//     non-linear system using global homotopy-method." (unless quiet) and
//     retries with c = 1.0, 0.9, ... 0.10000000000000014, 0
//     (nonlinearContinuationRetry);
//   - exit copy of a non-zero errorStatus into *QiErr.
//
// Interface for a system (the network system is called the same way):
//
//   static OskarilSystemStorage<354> networkStorage;       // static memory
//   static void networkStart(const SectionArguments* a,
//                            int32_t writeExpressions, int32_t resetConstants)
//   { if (writeExpressions) ... start expressions into a->w ...;
//     if (resetConstants) ... start constants into a->w ...; }
//   static void networkEvaluate(const SectionArguments* a, double* f,
//                               double* fjac, int32_t jacobian)
//   { ... torn part (a->w already holds the iterate) ..., residuals into f;
//     if (jacobian) ... fjac (zero-filled, column-major, n x n) ... }
//   void oskarilNonlinearSystem5(OSKARIL_BLOCK_PARAMETERS) {
//       const OskarilSystem system = {5, 354, networkSlots, networkNames,
//           networkNominals, 1 /* continuation */, 0 /* homotopy */,
//           networkStart, networkEvaluate, oskarilSystemMemory(&networkStorage)};
//       oskarilSolveSystem(&system, OSKARIL_BLOCK_ARGUMENTS);
//   }
//
// The frame writes iterVars into w[slots[i]] before every evaluation (the
// write-back after each solver step), so callbacks read the iterate from w.
// A model error inside `evaluate` comes back to the runtime loop's recovery
// point; the per-call state (continuation value) lives in the frame's
// context record, outside the function that arms the point, and callbacks
// must not keep objects with destructors.
#ifndef OSKARILSYSTEMFRAME_H
#define OSKARILSYSTEMFRAME_H

#include <stdint.h>

#include "dsmodel.h"
#include "oskaril.h"

// Start values of one solve: writeExpressions is 0 only while a global
// homotopy runs with homotopyLambda > 0 (systems with `homotopy` set);
// resetConstants is 1 on the first solve of the first call after a new
// initialization request (continuation value still -2).
typedef void (*OskarilSystemStart)(const SectionArguments* a, int32_t writeExpressions,
                                   int32_t resetConstants);
// One evaluation at the iterate held in a->w: residuals into f and, when
// `jacobian` is non-zero, the Jacobian into fjac (zero-filled already).
typedef void (*OskarilSystemEvaluation)(const SectionArguments* a, double* f, double* fjac,
                                        int32_t jacobian);

// Static memory of one system, kept for the life of the loaded model.
struct OskarilSystemState {
    int32_t status;                   // reverse-communication status word
    int32_t info;                     // the solver's result code
    int32_t residualOffsetActive;     // savedResiduals subtracted (integrator Jacobian)
    int32_t lastInitializationCount;  // initializationCount at the last start
    int32_t nonlinearSystemNumber;
    int32_t solverMode;
};

template <int N>
struct OskarilSystemStorage {
    OskarilSystemState state;
    double iterVars[N];
    double residuals[N];
    double jacobian[N * N];
    double savedResiduals[N];
    double work[N * (N + 1) / 2 + 7 * N + 20];
    int32_t iwork[N + 20];
};

// A system's memory as the frame sees it.
struct OskarilSystemMemory {
    OskarilSystemState* state;
    double* iterVars;
    double* residuals;
    double* jacobian;
    double* savedResiduals;
    double* work;
    int32_t workLength;
    int32_t* iwork;
    int32_t iworkLength;
};

template <int N>
inline OskarilSystemMemory oskarilSystemMemory(OskarilSystemStorage<N>* s) {
    OskarilSystemMemory m = {&s->state,
                             s->iterVars,
                             s->residuals,
                             s->jacobian,
                             s->savedResiduals,
                             s->work,
                             (int32_t)(sizeof s->work / sizeof s->work[0]),
                             s->iwork,
                             (int32_t)(sizeof s->iwork / sizeof s->iwork[0])};
    return m;
}

struct OskarilSystem {
    int32_t number;            // 1 .. 9, passed to the solver and its counters
    int32_t n;                 // iteration variables
    const int32_t* slots;      // their w slots, in solver order
    const char* const* names;  // their names, for the solver's reports
    const double* nominals;    // their nominal values
    int32_t continuation;      // tightened plain solve, then continuation retries
    int32_t homotopy;          // follows the driver's global homotopy (small systems)
    OskarilSystemStart start;
    OskarilSystemEvaluation evaluate;
    OskarilSystemMemory memory;
};

// One call of a system's section function (entry test to exit copy).
void oskarilSolveSystem(const OskarilSystem* system, OSKARIL_BLOCK_PARAMETERS);

// Per-system solver counters (index = system number - 1); each system
// clears its own entries at its first call after a new initialization.
extern int32_t oskarilSolverCallCounts[oskarilSystems];
extern int32_t oskarilSolverJacobianCounts[oskarilSystems];

#endif
