// Co-simulation core shared by the FMI 2.0 and FMI 1.0 interfaces: the
// communication step (cosimstep.cpp) and the integrator glue around CVODE
// (integrator.cpp).
//
// The core never sees an interface's instance record. An interface fills one
// CosimModel with pointers to its instance's fields and with the bodies of
// its own functions (model call, event update, error transition, array
// queries, set time, logging) and passes it to every function below.
//
// Rules for the interface:
// - The CosimModel may be built anew for each call (it is a view); the core
//   keeps a pointer to it only while one of its functions runs.
// - The arrays behind `x`, `nominals`, `u` and `y` must stay at their
//   addresses while an integrator record exists: CVODE writes its solution
//   straight into *x. An FMU-state restore copies values into them and then
//   calls restoreIntegrator.
// - *x is swapped to CVODE's vector for the duration of an integrator
//   callback, *time likewise; both are restored before the callback returns.
// - Status values are the FMI codes: 0 OK, 1 Warning, 2 Discard, 3 Error,
//   4 Fatal.
//
// Where an interface calls in:
// - entering initialization (co-simulation, SimulationInfo entry 5 clear):
//   setUpIntegrator(view, tolerance); 1 answers fmiFatal;
// - fmiDoStep: instanceDoStep (it also refuses instances without integrator);
// - terminate of a co-simulation instance (also through the error
//   transition): integratorStatistics, which is safe to call from inside an
//   integrator callback (the release then waits until CVode returned);
// - fmiFreeInstance: freeIntegratorData (no statistics);
// - fmiSetFMUstate: restoreIntegrator after the values were copied back;
// - real/integer/boolean sets of inputs: recordInputChange;
// - fmiSetRealInputDerivatives: storeInputDerivatives;
// - fmiGetRealOutputDerivatives: IntegratorData.previousOutputs and
//   previousOutputsTime (outputs fetched before the last integration run).
#ifndef COSIM_H
#define COSIM_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { cosimOK = 0, cosimWarning = 1, cosimDiscard = 2, cosimError = 3, cosimFatal = 4 };

// Results of integration_step.
enum { integrationReached = 0, integrationFailed = 1, integrationTerminated = 2 };

struct IntegratorData;

// The interface's bodies the core calls; `instance` is CosimModel.instance.
// callDsblock: dsblock_ with the instance's arrays; logs
// "%s: dsblock_ failed, QiErr = %d" when name is not null; returns QiErr.
typedef int32_t (*CosimModelCall)(void* instance, int32_t request, const char* name,
                                  int32_t* converged);
// instanceEventUpdate: requests 3 then 5; sets *terminated; a failure has
// been logged and has entered the error state; returns a status.
typedef int (*CosimEventUpdate)(void* instance, int32_t* terminated);
// enterErrorState: the error transition (for co-simulation it terminates
// the instance, which calls integratorStatistics); returns 3.
typedef int (*CosimErrorState)(void* instance);
// Bodies of fmiGetDerivatives (n = nx) and fmiGetEventIndicators (n = ni).
typedef int (*CosimArrayQuery)(void* instance, double* values, size_t n);
// The integrator's root function in one call, while no input extrapolation
// runs: *time = t and *x = x, levelDone 0, the ni event indicators as
// getEventIndicators answers them, then *time and *x as they were.
typedef int (*CosimRootQuery)(void* instance, double t, double* x, double* values);
// CVODE's root function (N_Vector y; the user data is the IntegratorData).
struct _generic_N_Vector;
typedef int (*CosimRootFunction)(double t, struct _generic_N_Vector* y, double* gout,
                                 void* userData);
// CVODE's right-hand side (N_Vector y and ydot; the user data is the
// IntegratorData).
typedef int (*CosimRhsFunction)(double t, struct _generic_N_Vector* y,
                                struct _generic_N_Vector* ydot, void* userData);
// Body of fmiSetTime: stores the time and sets levelDone to 0.
typedef int (*CosimSetTime)(void* instance, double t);
// instanceLog with the instance's name and an empty category.
typedef void (*CosimLog)(void* instance, int status, const char* format, va_list args);
// Host memory (zero-filled) and its release.
typedef void* (*CosimAllocate)(size_t count, size_t size);
typedef void (*CosimRelease)(void* memory);
// Result writer; only called while *resultGenerationOn is 1.
typedef void (*CosimStorePoint)(void* instance, int32_t forced);
typedef void (*CosimFlushPoints)(void* instance);
// Messages of one model evaluation: mode 1 starts holding them back, mode 0
// ends and passes them on in order, mode 2 ends and drops them.
typedef void (*CosimHoldMessages)(void* instance, int mode);

struct CosimModel {
    void* instance;  // handed back to every callback

    // Fields of the instance record.
    double* time;
    int32_t* levelDone;
    int32_t* instanceState;
    int32_t* terminatedByModel;
    int32_t* eventUpdatePending;  // may be null: never pending
    int32_t* stopTimeDefined;
    double* stopTime;
    int32_t* resultGenerationOn;  // may be null: no result output
    int32_t* loggingOn;           // may be null; while 0 the interface drops status-OK messages
    size_t* nx;                   // set-up turns 0 into 1 (one dummy state)
    double** x;                   // nx+1 entries
    double* nominals;             // nx+1 entries
    size_t nu;
    double* u;  // nu+1 entries
    size_t ny;
    double* y;                           // ny+1 entries
    size_t ni;                           // event indicators (2 per relation)
    double* timeEvents;                  // TimeEventRecord
    int32_t* simulationInfo;             // SimulationInfo
    struct IntegratorData** integrator;  // the instance's record, null when none

    // The model's column groups (null: none), see IntegratorData.
    const int32_t* columnGroupTable;
    const int32_t* columnGroupRows;

    // 1 for the first release-candidate form of the step (Oskaril).
    int32_t firstReleaseCandidate;

    CosimModelCall callDsblock;
    CosimEventUpdate eventUpdate;
    CosimErrorState enterErrorState;
    CosimArrayQuery getDerivatives;
    CosimArrayQuery getEventIndicators;
    // Registered with CVODE at set-up (rootsInOneFrame<the interface's query>,
    // cosimroots.h); null: the core's integratorRoots, through the view.
    CosimRootFunction rootFunction;
    // Likewise the right-hand side (rhsInOneFrame<the interface's query>,
    // cosimroots.h); null: the core's integratorRhs, through the view.
    CosimRhsFunction rhsFunction;
    CosimSetTime setTime;
    CosimLog log;
    CosimAllocate allocateMemory;
    CosimRelease freeMemory;
    CosimStorePoint storeResultPoint;    // may be null
    CosimFlushPoints flushResultPoints;  // may be null
    CosimHoldMessages holdMessages;      // may be null: every message passes
};

// The co-simulation integrator record of an instance; host memory,
// zero-filled. CVODE's objects are held as opaque handles.
// A message the interface would drop: nothing to format.
static inline int cosimMessageDropped(const struct CosimModel* model, int status) {
    return !model->log || (status == cosimOK && model->loggingOn && *model->loggingOn == 0);
}

// The step root's state (integrator.cpp says at its top what the step root
// is for and how it works): set once, kept from one CVode call of its loop
// to the next and from one run to the next.
struct StepRootShortStop {
    int32_t armed;  // 1 while a call that may reach tout runs
    int32_t set;    // CVODE's stop time is set, at `at`
    double from;    // tn when that call started: attempts end past it
    double tout;    // the call's tout: attempts short of it set the stop time
    double at;      // the stop time set last (`from` while none is set)
};

struct StepRoot {
    // Consulted after every internal step: nonzero stops the run there
    // (CVodeStepRootInit; null: CVode runs unlimited, without the loop).
    int (*hook)(void* userData);
    // CVODE's step limit is one internal step per call, kept between runs;
    // 0: the integrator's own limit (IntegratorData.maxSteps).
    int32_t oneStepLimitSet;
    // 1 while a run of the loop is inside CVode: CVODE's reports that a
    // call ended at its one-step limit are the loop's, not failures.
    int32_t running;
    // Where CVODE stands after the loop's last call, for choosing how to
    // make the next one:
    int32_t tnKnown;  // tn holds CVODE's tn, read after the last
                      // internal step (0 after a restart)
    double tn;
    int32_t returnedTn;     // the last call returned y(tn) itself
    int32_t interpolated;   // the last call ended at its tout by interpolation,
                            // short of tn (y(tn) not yet returned)
    int32_t nextStepKnown;  // CVODE's next attempt has the size it reports as
                            // current (failures only shorten it)
    // The current step size a call in normal mode would have left behind,
    // where a one-step call ended short of tout (valid while 1).
    int32_t keptStepSizeValid;
    double keptStepSize;
    // The stop times set for the attempts short of tout of one call.
    struct StepRootShortStop shortStop;
};

struct IntegratorData {
    void* stateVector;  // N_Vector wrapping *x
    void* cvodeMemory;
    void* absTolerances;  // N_Vector
    void* errorWeights;   // N_Vector
    void* groupF;         // N_Vector
    void* groupSaved;     // N_Vector
    double inputSampleTime;
    double* inputDerivatives;  // nu+1
    double* inputsAtSample;    // nu+1
    int32_t extrapolationOn;
    double* previousOutputs;  // ny+1
    double previousOutputsTime;
    int32_t externalSteps;
    int32_t internalSteps;
    int32_t jacCalls;
    int32_t fCalls;
    double fTime;       // ms (time-stamp ticks on x86), seconds once the statistics ran
    double gTime;       // ms (time-stamp ticks on x86), seconds once the statistics ran
    double setUpClock;  // ms at set-up, elapsed seconds once the statistics ran
    int32_t rejectedExternalSteps;
    int32_t rejectedInternalSteps;
    int32_t rejectedFCalls;
    int32_t rejectedJacCalls;
    double rejectedFTime;

    // Glue bookkeeping.
    void* context;         // SUNContext
    void* jacobianMatrix;  // SUNMatrix
    void* linearSolver;    // SUNLinearSolver
    long maxSteps;         // internal steps allowed per CVode call
    int32_t cvodeRunning;  // 1 while CVode runs (callbacks may be active)
    // Asked for while CVode ran, carried out once it returned (every callback
    // fails meanwhile): 1 release with statistics, 2 release without, 3 stop
    // (an internal step too small to advance the time, at noProgressTime).
    int32_t releasePending;
    struct StepRoot stepRoot;
    // The initial step size set for CVODE's next start (0: its estimate).
    double initStep;
    // Time-stamp ticks at set-up: they convert fTime and gTime.
    double setUpTicks;
    int32_t memoryStored;      // set-up got far enough for statistics
    struct CosimModel* model;  // the view of the running call

    // CVODE's own counters restart at every re-initialisation: their sums
    // over the finished segments (-1 once a query failed).
    long segmentNonlinIters;
    long segmentConvFails;
    long segmentGEvals;
    long segmentJacEvals;
    // Failed model evaluations at one point of the integration, and whether
    // the current step has already shown a failed evaluation's messages.
    double failurePoint;
    int32_t failuresAtPoint;
    int32_t failureShown;
    // Where CVODE's step fell below the resolution of its time.
    double noProgressTime;
    double noProgressStep;
    // The model's column groups (CosimModel.columnGroupTable[0]; 0: none).
    int32_t columnGroupCount;
    // The right-hand side registered with CVODE, which the Jacobians call too.
    CosimRhsFunction rhs;
    // Time-stamp ticks inside the one-frame callbacks (cosimroots.h), summed
    // as integers: a stamp less to convert at every call. The statistics add
    // them to fTime and gTime.
    uint64_t fTicks;
    uint64_t gTicks;
};

// --- Integrator glue --------------------------------------------------------

// At entry into initialization of a co-simulation instance without inline
// integration. 0 success; 1 failure (record released; the interface answers
// fmiFatal).
int setUpIntegrator(struct CosimModel* model, double relativeTolerance);
// Restart at *time with the current states. 0 or 1.
int reinitIntegrator(struct CosimModel* model);
// At terminate: logs the statistics and releases the record. Called while
// CVODE runs (error state entered from a callback), it is carried out when
// CVode has returned.
void integratorStatistics(struct CosimModel* model);
// Releases the record without statistics (freeing without terminate).
void freeIntegratorData(struct CosimModel* model);
// After an FMU-state restore: sets an integrator up when the instance has
// none, else re-initialises it at the restored time and states. 0 or 1.
int restoreIntegrator(struct CosimModel* model, double relativeTolerance);
// mode 1: flag < 0 fails; mode 0: null pointer fails. Logs and answers 1.
int checkSundialsResult(struct CosimModel* model, long value, const void* pointer,
                        const char* functionName, int mode);
// Sets the hook consulted after every internal step (null: none); -21 without
// memory, else 0.
int CVodeStepRootInit(void* cvodeMemory, int (*hook)(void* userData));
// The step-root hook of an instance: 1 when the model requests a step event.
int stepRootHook(void* userData);
// Difference Jacobian at the current time and states, column-major nx x nx.
// Needs an integrator that has taken a step. 0 or 1.
int integratorDifferenceJacobian(struct CosimModel* model, double* jacobian);
// Internal steps of CVODE since the last (re-)initialisation, -1 on failure.
long integratorCurrentSteps(struct CosimModel* model);

// CVODE calls for the step (its body compiles integratorRun inline from
// integratorrun.h, the one place outside integrator.cpp that sees CVODE). Flags are
// CVODE's own; these are the ones the step tells apart.
enum {
    integratorSuccess = 0,
    integratorRootReturn = 2,
    integratorTooClose = -27,
    // The error state was entered inside a callback; the record is gone.
    integratorReleased = -1000,
    // CVODE's step fell below the resolution of its time (logged): the
    // integration makes no progress.
    integratorNoProgress = -1001
};
// CVode(tout, normal mode) with the step root; the solution lands in *x.
int integratorRun(struct CosimModel* model, double tout, double* tret);
int integratorGetCurrentStep(struct CosimModel* model, double* h);
int integratorSetInitStep(struct CosimModel* model, double h);

// --- Co-simulation step -------------------------------------------------------

// fmiDoStep body; returns an FMI status.
int instanceDoStep(struct CosimModel* model, double currentCommunicationPoint,
                   double communicationStepSize, int32_t noSetFMUStatePriorToCurrentPoint);
// instanceDoStep for an interface that has itself refused a wrong or NaN
// communication point, a terminated instance, an instance without
// integrator record and a step past the stop time; the rest is the same.
int instanceDoStepChecked(struct CosimModel* model, double currentCommunicationPoint,
                          double communicationStepSize, int32_t noSetFMUStatePriorToCurrentPoint);
// Event update inside a step: 0, 2 (model terminated) or 3.
int stepEventUpdate(struct CosimModel* model);
// Sets every input to its extrapolated value at t while extrapolation is on.
void extrapolateInputs(struct CosimModel* model, double t);
// After input `index` took a new value by a set: it becomes the base.
void recordInputChange(struct CosimModel* model, size_t index);
// fmiSetRealInputDerivatives: du for inputs[0..n-1] (0-based input indices,
// each < nu, checked by the caller), then extrapolation starts at *time.
// 1 without integrator record, else 0.
int storeInputDerivatives(struct CosimModel* model, const size_t* inputs, const double* derivatives,
                          size_t n);

#ifdef __cplusplus
}
#endif

#endif
