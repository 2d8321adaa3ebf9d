// Nonlinear equation solver for the torn systems of generated code, its
// printers and failure report, the domain-tested power and the Real array
// operations that generated nonlinear systems use.
//
// The solver works by reverse communication: it never calls the model. The
// caller evaluates the residuals (and, when asked, the Jacobian) at `x`,
// calls solveNonlinearSystem, and follows the status word it gets back.
#ifndef NONLINEAR_H
#define NONLINEAR_H

#include <stdint.h>

#include "matrixop.h"

// Status words of the protocol (set by the caller below 0 and at 101..188,
// by the solver from 0 up).
enum {
    nlStartWithJacobian = -11,   // f and fjac hold the start point's values
    nlStartWithResiduals = -10,  // f holds the start point's residuals
    nlStartEmpty = -1,           // nothing is evaluated yet
    nlContinue = -20,            // continue from the kept factorization
    nlFinished = 0,
    nlWantResiduals = 1,
    nlWantJacobian = 2,
    nlWantDifferenceColumn = 3,
    nlWantTrialPoint = 4,
    nlWantScanPoint = 5,
    nlWantSignSearchPoint = 6,
    nlWantSingularSearchPoint = 88,
    nlEvaluationFailed = 100  // added by the caller to a failed request
};

// Result codes read when the status word is 0.
enum {
    nlImproperInput = 0,
    nlConverged = 1,
    nlEvaluationLimit = 2,
    nlPrecisionFloor = 3,
    nlNoProgress = 4,
    nlInProgress = 10
};

// Bits of the flag word (entry 1 of SimulationInfo) the solver reads.
enum {
    nlFlagLogSolve = 0x40,
    nlFlagPrintIterates = 0x80,
    nlFlagDiagnostics = 0x100,
    nlFlagQuiet = 0x400
};

// Length of the caller's work arrays for n iteration variables.
static inline int32_t nonlinearWorkLength(int32_t n) { return n * (n + 1) / 2 + 7 * n + 20; }
static inline int32_t nonlinearIntegerWorkLength(int32_t n) { return n + 20; }

// One call of the reverse-communication protocol; the 22 arguments are
// described with the work area layout in solvenonlinear.cpp.
void solveNonlinearSystem(int32_t* status, int32_t mode, int32_t n, double* x, double* f,
                          double* fjac, double tolerance, double strictTolerance, int32_t* info,
                          double* work, int32_t workLength, int32_t* iwork, int32_t flags,
                          int32_t newtonOnly, int32_t systemNumber, double time,
                          int32_t* evalCounts, int32_t* jacobianCounts, int32_t systemCount,
                          const char* const* names, const double* nominals, int32_t* QiErr);

// 1 (default): continuation starts down to -40, where -31 .. -40 forbid new
// Jacobians. 0: the variant of the Pelmarest runtime, which knows them only
// down to -30 and treats a lower start code as a new solve like -1.
extern int32_t solverDeepContinuation;

// Console stop request asked by the solver at every call: evaluations so
// far, n, x and names; non-zero stops the solve with diagnostics. NULL (the
// default) means nobody can ask to stop; a stand-alone simulator installs
// its prompt here.
typedef int32_t (*SolverInterruptHook)(int32_t evaluations, int32_t n, const double* x,
                                       const char* const* names);
extern SolverInterruptHook solverInterruptQuery;

// Failure report and success summary of a solve (numbers by reference).
void solverStatisticsPrint(const double* time, const int32_t* systemNumber, const int32_t* info,
                           const int32_t* n, const int32_t* mode, const double* tolerance,
                           const double* x, const double* f, const int32_t* evalCounts,
                           const int32_t* jacobianCounts, const int32_t* systemCount,
                           const char* const* names);
void solverSuccessSummary(int32_t systemNumber, int32_t n, const double* x, const double* f,
                          const int32_t* evalCounts, const int32_t* jacobianCounts,
                          int32_t systemCount, const char* const* names);

// Printers of named values and vectors.
void namedVectorPrint(int32_t n, const double* values, const char* const* names);
void messageTextReal(const char* text, const double* value, int32_t length);
void vectorPrinter(int32_t level, const char* name, const double* values, const int32_t* count,
                   int32_t length);
// 1 (default): vectorPrinter ends every line on the legacy text channel
// (level != 0) with a line end; 0: the variant that writes none.
extern int32_t vectorPrinterLineEnd;
void messageTextVector(const char* name, const double* values, int32_t count, int32_t length);

// a^b with the domain checked; a power outside its domain is a fatal model
// error naming both operand texts (it returns only when no recovery point
// is armed, with errorStatus 1).
double checkedPower(const char* baseText, double a, const char* exponentText, double b);
void powerDomainError(const char* baseText, double a, const char* exponentText, double b);

// Real array operations of generated nonlinear systems.
RealArray RealArrayNew(Integer ndims, const Integer* sizes);
RealArray RealSubtract(RealArray res, RealArray a, RealArray b);
RealArray RealTimesScalar(RealArray res, RealArray a, Real s);
RealArray RealTimesScalarNew(RealArray a, Real s);
void RealScatterStrided(Real* d, Integer stride, Integer unused, const Integer* p, const Real* v,
                        Integer count);

// The generated frame around solveNonlinearSystem: one evaluation puts x
// into the model's variables, computes the residuals into f and, when
// `jacobian` is non-zero, the Jacobian into fjac (already zero-filled).
// It returns 0 to go on and 1 or 2 to leave the system at once.
typedef int32_t (*NonlinearEvaluation)(void* context, const double* x, double* f, double* fjac,
                                       int32_t jacobian);

// The solver arguments of one system, as the frame passes them.
struct NonlinearSystemCall {
    int32_t* status;  // set to a start code by the caller before the loop
    int32_t mode;
    int32_t n;
    double* x;
    double* f;
    double* fjac;
    double tolerance;
    double strictTolerance;
    int32_t* info;
    double* work;
    int32_t workLength;
    int32_t* iwork;
    int32_t flags;
    int32_t newtonOnly;
    int32_t systemNumber;
    double time;
    int32_t* evalCounts;
    int32_t* jacobianCounts;
    int32_t systemCount;
    const char* const* names;
    const double* nominals;
    int32_t* QiErr;
};

// Results of nonlinearSystemLoop besides the evaluation's own stop codes
// 1 and 2.
enum {
    nlLoopEnded = 0,        // solved, or failed with *QiErr set
    nlLoopOverCapacity = 3  // systemNumber exceeds systemCount
};

// Runs the loop of evaluations and solver calls until the solve ends. A
// fatal model error during an evaluation comes back to the loop's own
// recovery point and is handed to the solver as a failed evaluation; the
// previous recovery point is always restored.
int32_t nonlinearSystemLoop(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                            void* context);

// What a model's frame adds to the loop between an evaluation and the
// solver call; any member may be null (0).
struct NonlinearLoopHooks {
    // Runs after every evaluation that the solver is to see, a failed one
    // included, under the enclosing recovery point: may shift f and choose
    // the two tolerances of the coming call (preset from the call record).
    void (*beforeSolve)(void* context, double* f, double* tolerance, double* strictTolerance);
    // Runs when a solver call has set *QiErr; non-zero keeps the loop going,
    // so that the status 0 the solver left ends it after one more
    // evaluation at its last iterate.
    int32_t (*keepFailedSolve)(void* context);
    // Non-zero: the capacity is tested before every solver call, after the
    // evaluation, instead of once before the first evaluation.
    int32_t capacityBeforeSolve;
    // Handed to the two callbacks.
    void* context;
    // Non-zero (a call with SimulationInfo entry 4 set): a failed first
    // evaluation sets storeTime to -1e40, so that the stored values of the
    // last time point start no extrapolation until two new points are stored.
    int32_t forgetStoredPoint;
};

// nonlinearSystemLoop with a model's hooks (null hooks: the same loop).
int32_t nonlinearSystemLoopHooked(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                                  void* context, const NonlinearLoopHooks* hooks);

// The smaller of 0.01 * nonlinearTolerance and 0.5 * eventEpsilon (the
// first on a tie): the second tolerance of a generated system's solve.
double nonlinearStrictTolerance(void);

// The residual continuation of a generated system and the residual offset
// of the integrator's difference Jacobian, around nonlinearSystemLoop.
// One record per call of the system; the model's frame fills the fields,
// then for every solve (the plain one and each retry):
//   nonlinearContinuationStart, its start values, the call record,
//   nonlinearContinuedLoop, and nonlinearContinuationRetry to decide.
// The plain solve is tightened to the second tolerance; a failed one is
// retried with the residuals shifted by c times those at its start point,
// c = 1.0, 0.9, ... 0.10000000000000014, then 0 (the unshifted problem).
struct NonlinearContinuation {
    int32_t n;
    int32_t retries;             // tightened plain solve and continuation steps
    int32_t followsHomotopy;     // c follows the driver's global homotopy, and a
                                 // failure is handed to it once the operator ran
    int32_t jacobianEvaluation;  // SimulationInfo entry 3 of this call
    int32_t quiet;               // the message is not logged
    int32_t* status;             // the system's status word
    int32_t* QiErr;
    double* residuals;          // the system's residuals (n)
    double* savedResiduals;     // start residuals, or the integrator offset (n)
    int32_t* offsetActive;      // the system's flag: savedResiduals are the offset
    double value;               // c: -2 at entry of the call
    int32_t forgetStoredPoint;  // 0 from the set-up; see NonlinearLoopHooks
};

// Continuation values: nothing saved yet, start residuals saved.
#define NONLINEAR_CONTINUATION_UNSAVED (-2.0)
#define NONLINEAR_CONTINUATION_SAVED (-1.0)

// A system's continuation record at entry of its call (c = -2); the call's
// SimulationInfo gives the Jacobian-evaluation entry and the quiet flag.
void nonlinearContinuationSetUp(NonlinearContinuation* k, int32_t n, int32_t retries,
                                int32_t followsHomotopy, const int32_t* simulationInfo,
                                int32_t* status, int32_t* QiErr, double* residuals,
                                double* savedResiduals, int32_t* offsetActive);
// The start of one solve: c from the homotopy, and the integrator offset
// taken from the residuals of the last evaluation (or dropped).
void nonlinearContinuationStart(NonlinearContinuation* k);
// Non-zero while a global homotopy runs with homotopyLambda > 0 for a
// system that follows it: the solve starts from the values it holds.
int32_t nonlinearContinuationKeepsIterate(const NonlinearContinuation* k);
// nonlinearSystemLoop with the continuation's shifts and tolerances before
// every solver call (the capacity tested there too).
int32_t nonlinearContinuedLoop(const NonlinearSystemCall* call, NonlinearEvaluation evaluate,
                               void* context, NonlinearContinuation* k);
// After a loop that ended (nlLoopEnded), before nonlinearContinuationRetry:
// non-zero when the plain solve failed (solver QiErr 1 to 4), the case that
// the retry turns into the continuation or the hand-over to the homotopy.
int32_t nonlinearContinuationPlainSolveFailed(const NonlinearContinuation* k);
// After a loop that ended (nlLoopEnded): non-zero asks for the next solve.
// A failed plain solve logs "Trying to solve non-linear system using
// global homotopy-method." (unless quiet), clears *QiErr and starts at
// c = 1.0, or hands over to the global homotopy (homotopyActive 1,
// errorStatus -997); a converged step goes on to the next value.
int32_t nonlinearContinuationRetry(NonlinearContinuation* k);

#endif
