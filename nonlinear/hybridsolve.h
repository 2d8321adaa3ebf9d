// Internals of the hybrid (trust-region) iteration behind
// solveNonlinearSystem: the state block kept in the caller's work arrays,
// the problem record handed to hybridSolve, and its small routines.
#ifndef HYBRIDSOLVE_H
#define HYBRIDSOLVE_H

#include <float.h>
#include <stddef.h>
#include <stdint.h>

// Machine precision and the value that stands for a point that could not
// be evaluated.
static const double solverEpsilon = 2.220446049250313e-16;
static const double solverLargest = DBL_MAX;

enum { solverStateSize = 20 };

// Positions of the doubles of the state block (start of `work`).
enum SolverStateReal {
    srActred = 0,
    srDelta = 1,
    srFnorm = 2,
    srFnorm1 = 3,
    srPnorm = 4,
    srPrered = 5,
    srRatio = 6,
    srSum = 7,
    srTemp = 8,
    srJacSavedValue = 10,  // 10..12 are jacobianCheck's saved doubles
    srJacIncrement = 11,
    srJacEpsilon = 12,
    srPerturbEps = 14,
    srPerturbStep = 15,
    srPerturbStartNorm = 16,
    srNegativeEnd = 17,
    srPositiveEnd = 18
};

// Positions of the integers of the state block (start of `iwork`).
enum SolverStateInt {
    siNfev = 0,
    siNjev = 1,
    siIter = 3,
    siPivotSlot = 4,  // ipvt of a factorization without pivoting
    siNcfail = 8,
    siNcsuc = 9,
    siNslow1 = 10,
    siNslow2 = 11,
    siJacPending = 12,
    siFirstJacobian = 13,
    siJeval = 14,
    siSing = 15,
    siJacColumn = 16,  // 16..17 are jacobianCheck's saved integers
    siJacBackward = 17,
    siPerturbIndex = 18,
    siSearchFlags = 19
};

// Bits of searchFlags for n = 1 (for n > 1 the value 1 forbids asking for
// a new Jacobian).
enum {
    searchNegativeSeen = 1,
    searchPositiveSeen = 2,
    searchBisectionStep = 4,
    searchSignRecorded = 8,
    searchSignPositive = 0x10,
    searchBisectionAtEnd = 0x40,
    searchNoNewJacobian = 1
};

// Arguments of hybridSolve, set up by solveNonlinearSystem.
struct HybridProblem {
    int32_t* status;
    int32_t mode;  // 1 caller's Jacobian, 2 difference Jacobian
    int32_t n;
    double* x;
    double* f;
    double* fjac;
    int32_t ldfjac;
    double tol;     // looser tolerance, rescues a solve that hit a limit
    double strict;  // convergence tolerance
    int32_t maxfev;
    int32_t ml;
    int32_t mu;
    const double* nominals;  // NULL: all 1.0
    double* diag;
    double* rowScale;
    double factor;
    int32_t* info;
    double* R;  // upper triangle packed by rows
    int32_t lr;
    double* qtf;
    double* wa2;
    double* wa3;
    double* wa4;
    double* wa5;
    int32_t firstJacobianFlag;  // use the caller's first Jacobian once
    double* stateReal;          // 20 doubles
    int32_t* stateInt;          // 20 integers
    const char* const* names;
    int32_t* permutation;  // NULL: factorize without pivoting
    int32_t flags;
    int32_t newtonOnly;
};

// One step of the iteration between two evaluations; sets *status.
void hybridSolve(HybridProblem* p);

double scaledNorm(int32_t n, const double* v);
// scaledNorm of count columns of len doubles, stride apart, into norms.
void columnNorms(int32_t len, const double* first, size_t stride, int32_t count, double* norms);
void givensApply(int32_t m, int32_t n, double* a, int32_t lda, const double* v, const double* w);
void rankOneUpdate(int32_t m, int32_t n, double* s, int32_t ls, const double* u, double* v,
                   double* w, int32_t* sing, const int32_t* permutation);
void formQ(int32_t m, int32_t n, double* q, int32_t ldq, double* wa);
// One Householder reflection (vector v, len long, divided by divisor)
// applied to count columns stride apart, each in its own order of sums.
void reflectColumns(int32_t len, const double* v, double divisor, double* first, size_t stride,
                    int32_t count);
// The wide (AVX) forms of the kernels exist for x86 processors with SSE2;
// they run where wideKernels() says so. useNarrowKernelsOnly(1) keeps to
// the SSE2 forms (for tests that compare the two).
#if defined(__SSE2__) && (defined(__i386__) || defined(__x86_64__))
#define SIM_WIDE_KERNELS 1
#else
#define SIM_WIDE_KERNELS 0
#endif
int32_t processorHasWideKernels(void);
int32_t wideKernels(void);
void useNarrowKernelsOnly(int32_t narrow);
void reflectColumnsWide(int32_t len, const double* v, double divisor, double* first, size_t stride,
                        int32_t count);
void columnNormsWide(int32_t len, const double* first, size_t stride, int32_t count, double* norms);
void doglegStep(int32_t n, const double* r, int32_t lr, const double* diag, const double* qtb,
                double delta, double* x, double* wa1, double* wa2, const int32_t* permutation,
                int32_t newtonOnly);
void qrPivotDiagnose(int32_t m, int32_t n, double* a, int32_t lda, int32_t pivot, int32_t* ipvt,
                     int32_t lipvt, double* rdiag, double* acnorm, double* wa,
                     const char* const* names, const double* x, int32_t flags);
void jacobianCheck(int32_t* iflag, int32_t n, double* x, double* f, double* fjac, int32_t ldfjac,
                   int32_t ml, int32_t mu, const double* nominals, double* fbase, double* scratch,
                   double* saved, int32_t* savedInt, int32_t central, int32_t report,
                   const char* const* names, int32_t analyticMode);

// Steps of the state machine; the recovery searches, failure reactions
// and the end of a solve live in solverrecovery.cpp.
enum SolverStep {
    stepReturn,               // back to the caller with *status set
    stepStart,                // A
    stepResiduals,            // E1
    stepJacobianWanted,       // E2
    stepDifference,           // D
    stepJacobian,             // J
    stepFactorsReady,         // J from item 7
    stepDogleg,               // G
    stepTrial,                // T
    stepTrialRatio,           // T from item 3
    stepSignSearchStart,      // S0
    stepSignSearchPoint,      // S1
    stepSignSearchNext,       // S2
    stepSingularSearch,       // Z1
    stepSingularPoint,        // Z3
    stepSingularPointFailed,  // Z3 after a failed evaluation
    stepFailed,               // F
    stepEnd,                  // P
    stepScanStart,            // P2
    stepScanPoint             // P3
};

struct SolverContext {
    HybridProblem* p;
    double* sr;   // state doubles
    int32_t* si;  // state integers
    int32_t n;
};

static inline double nominalOf(const SolverContext* c, int32_t j) {
    return c->p->nominals ? c->p->nominals[j] : 1.0;
}
static inline int32_t isVerbose(const SolverContext* c) { return (c->p->flags & 0x180) == 0x180; }
static inline int32_t isDiagnostic(const SolverContext* c) { return (c->p->flags & 0x100) != 0; }
static inline int32_t isBracketed(const SolverContext* c) {
    return (c->si[siSearchFlags] & 3) == 3;
}
// Norm of scaled residuals; not a number (or negative) stands for a point
// that could not be evaluated.
static inline double residualNorm(int32_t n, const double* v) {
    double r = scaledNorm(n, v);
    if (r != r || r < 0) r = solverLargest;
    return r;
}

void recordResidualSign(SolverContext* c);
// The trial point's residuals arrived in f: x and f become the base point
// again, wa3 the trial point and wa5 its scaled residuals.
void takeTrialResiduals(SolverContext* c);
SolverStep signSearchStart(SolverContext* c);
SolverStep signSearchPoint(SolverContext* c);
SolverStep signSearchNext(SolverContext* c);
SolverStep singularSearch(SolverContext* c);
SolverStep singularPoint(SolverContext* c, int32_t failed);
SolverStep failedEvaluation(SolverContext* c);
SolverStep endOfSolve(SolverContext* c);
SolverStep scanStart(SolverContext* c);
SolverStep scanPoint(SolverContext* c);

#endif
