// Block-calling protocol between the runtime and one generated model.
//
// The interface layers evaluate the model only through dsblock_; the
// generated model supplies the functions declared under "provided by the
// model" and describes its model-sized arrays with one ModelData record.
#ifndef DSBLOCK5_H
#define DSBLOCK5_H

#include <stddef.h>
#include <stdint.h>

#include "matrixop.h"

// Request codes of dsblock_.
enum {
    requestInitialize = 0,
    requestOutputs = 1,
    requestDerivatives = 2,
    requestEventStart = 3,
    requestCrossings = 4,
    requestEventIterate = 5
};

// Values of eventState: the interface sets it before a model call, the
// driver after it.
enum {
    eventStateNone = 0,  // before a call: no event; after it: the iteration converged
    eventStateFirstCall = 2,
    eventStateIterating = 3,  // the event iteration continues
    eventStateLeavingInitialization = 4,
    eventStatePlainEvaluation = 5
};

// QiErr values besides 0 (success) and 1 (error).
enum {
    qiTerminated = -999,
    qiTerminateVariant = -998,
    qiHomotopyStart = -997,
    qiHomotopyStep = -996
};

// Entries of SimulationInfo (eleven 32-bit integers).
enum {
    simIntegrationMethod = 0,
    simFlagWord = 1,
    simJacobianEvaluation = 3,
    simStoreControl = 4,
    simInlineIntegration = 5,
    simStepEvent = 6,
    simChangeCounter = 8,
    simEventActive = 9,
    simSkipInitialization = 10,
    simulationInfoSize = 11
};

// Bits of the flag word.
enum {
    flagEventLogging = 2,
    flagInitRelationMessages = 4,
    flagSolverLogging1 = 0x40,
    flagSolverLogging2 = 0x80,
    flagQuiet = 0x400
};

// Entries of TimeEventRecord (four doubles).
enum {
    tevReserved = 0,
    tevStepFactor = 1,
    tevNextEvent = 2,
    tevTimeScale = 3,
    timeEventRecordSize = 4
};

// The next time event of a record: the driver sets it to clearedNextEvent
// at the start of every event call, and an interface counts a time below
// definedTimeEventLimit as a defined next event.
static const double clearedNextEvent = 1e100;
static const double definedTimeEventLimit = 1e37;

// Model-sized arrays owned by the generated model. The driver reads the
// named members; resetModelArrays and FMU-state copies walk `arrays`, which
// lists every one of them (named ones included) in reset order.
struct ModelArrayEntry {
    void* data;
    size_t bytes;
};

struct ExternalObjectEntry {
    void* object;
    void (*destructor)(void*);
};

struct ModelData {
    int32_t nrel;
    int32_t* relationState;      // [nrel+1], index 1..nrel
    int32_t* relationEvaluated;  // [nrel+1], index 1..nrel
    double* previousCrossings;   // [2 nrel]
    double* crossingHistory;     // [4 x 2 nrel]: new, old, older, oldest
    int32_t npre;
    double* preValues;        // [npre]
    double* preValuesSecond;  // [npre], cleared with preValues
    int32_t nstore;
    double* valueStore;          // [nstore]
    double* previousValueStore;  // [nstore]
    int32_t nsample;
    double* sampleCounts;         // [nsample]
    double* workingSampleCounts;  // [nsample]
    int32_t* sampleFlags;         // [nsample]
    int32_t* sampleInitialised;   // [nsample]
    const ModelArrayEntry* arrays;
    int32_t narrays;
    ExternalObjectEntry* externals;
    int32_t nexternals;
};

// The argument lists of the protocol, in its order: dsblock_, equations_
// and the model's section functions take all 17; homotopystore_ and a
// model's preValueUpdate take the 14 arrays between levelDone and QiErr.
#define SECTION_PARAMETERS                                                                       \
    int32_t *request, int32_t *levelDone, double *time, double *x, double *reserved5, double *u, \
        double *dp, double *reserved8, double *reserved9, double *xd, double *y, double *w,      \
        double *z, double *timeEvents, int32_t *simulationInfo, char **sp, int32_t *QiErr
#define SECTION_ARRAY_ARGUMENTS \
    time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z, timeEvents, simulationInfo, sp
#define SECTION_ARGUMENTS request, levelDone, SECTION_ARRAY_ARGUMENTS, QiErr

#ifdef __cplusplus
extern "C" {
#endif

int dsblock_(int32_t* request, int32_t* levelDone, double* time, double* x, double* reserved5,
             double* u, double* dp, double* reserved8, double* reserved9, double* xd, double* y,
             double* w, double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
             int32_t* QiErr);

// Provided by the model.
void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                 int32_t* nrel, int32_t* zero1, int32_t* zero2);
void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                  int32_t* nsp, int32_t* nrel, int32_t* nrel2, int32_t* zero1, int32_t* zero2);
void dimensions3_(int32_t* nrel, int32_t* nwhen, int32_t* c3, int32_t* c4, int32_t* c5,
                  int32_t* ntemp, int32_t* nremember, int32_t* nnonlinear, int32_t* npre,
                  int32_t* nstore);
void startvalues_(double* x, double* dp, char** sp, int32_t* QiErr);
int equations_(int32_t* request, int32_t* levelDone, double* time, double* x, double* reserved5,
               double* u, double* dp, double* reserved8, double* reserved9, double* xd, double* y,
               double* w, double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
               int32_t* QiErr);
void homotopystore_(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp);
void eventhook_(void);
ModelData* modelData_(void);
extern const char modelGUID[];
extern const int32_t columnGroupTable[];
extern const int32_t columnGroupRows[];

#ifdef __cplusplus
}
#endif

// Process-global flags shared by the driver and generated code.
extern int32_t initialCall;
extern int32_t eventActive;
extern int32_t parametersChanged;
extern int32_t discreteChanged;
extern int32_t sectionActive;
extern int32_t errorStatus;
extern int32_t eventState;
extern int32_t inlineIntegration;
extern double currentTime;
extern double initialTime;
extern double homotopyLambda;
extern double homotopyStep;
extern double homotopyLastFailure;
extern int32_t homotopyActive;
extern int32_t homotopyStepReduced;
extern int32_t homotopyOperatorUsed;
extern int32_t homotopyStartCount;
extern int32_t initializationCount;
extern int32_t maxEventIterations;
extern int32_t eventIterationCount;
extern int32_t eventEvaluationCount;
extern double eventEpsilon;
extern double nonlinearTolerance;
extern double storeTime;
extern double storeTimePrevious;

// 0 in drivers that never start the global homotopy on a failed evaluation.
extern int32_t driverStartsHomotopy;

int eventIterationDriver(int32_t* request, int32_t* levelDone, double* time, double* x,
                         double* reserved5, double* u, double* dp, double* reserved8,
                         double* reserved9, double* xd, double* y, double* w, double* z,
                         double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr);

void eventPrediction(double t, int32_t initial, int32_t event, const double* z, int32_t m,
                     double* xd, int32_t n, double* timeEvents);

// Empty hook kept for generated code that calls it.
int afterEpsilonHook(void);

// Model operators and time events.
void registerTimeEvent(double t);
double sampleIndex(double t, double start, double interval);
int32_t sampleOperator(double t, double start, double interval, int32_t index, int32_t initialFlag,
                       int32_t eventFlag);
int32_t sampleTrigger(double t, double start, double interval, int32_t index, int32_t initialMode,
                      int32_t eventFlag);
double homotopyOperator(double actual, double simplified);
void terminateOperator(const char* text);
void terminateSilent(void);
double initialTimeQuery(void);
int32_t eventActiveQuery(void);
void setStartValues(double* x, double* dp, char** sp, int32_t* QiErr);
void initTimeEventRecord(double* timeEvents, int32_t* simulationInfo);
int resetModelArrays(void);
// Earliest registered time event (kept between event cycles).
extern double earliestTimeEvent;

// Delay lines.
struct DelayBuffer {
    double* times;
    double* values;
    double delayMax;
    int32_t capacity;
    int32_t oldest;
    int32_t search;
    int32_t newest;
};

enum { maxDelayLines = 2000 };

struct TransportOutputs {
    double out0;
    double out1;
};

double delayCreate(double delayMax, double size, double t0, double v0);
void freeAllDelays(void);
// Line for a number handed back by generated code (truncation of n + 0.1);
// NULL when no such line exists.
DelayBuffer* delayLine(double number);
int32_t delayCount(void);  // highest delay number in use, -1 when none
int32_t transportCreate(int32_t size, double x0, int32_t unused, RealArray p, RealArray w);
TransportOutputs transportEvaluate(int32_t line, double in0, double in1, double x,
                                   int32_t positiveVelocity);

#endif
