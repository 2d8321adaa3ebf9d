// dsblock_ and the event-iteration driver: prepares the shared flags for a
// call, evaluates the model, iterates restart conditions and the global
// homotopy, and unwinds fatal model errors to its recovery point.
#include <string.h>

#include "dsblock5.h"
#include "matrixop.h"
#include "messages.h"

int32_t driverStartsHomotopy = 1;

static int32_t rememberedChangeCounter = 0;
static int32_t pendingInitialization = 0;
static int32_t driverRelationCount = 0;
static int32_t driverStateCount = 0;
static int32_t predictionRelationCount = 0;

int afterEpsilonHook(void) { return 0; }

// Relation arrays hold nrel+1 entries; never walk past what the model owns.
static int32_t relationCount(const ModelData* data) {
    return driverRelationCount < data->nrel ? driverRelationCount : data->nrel;
}

static void clearRelationEvaluated(const ModelData* data) {
    int32_t n = relationCount(data);
    for (int32_t i = 1; i <= n; ++i) data->relationEvaluated[i] = 0;
}

static void prepareInitialization(int32_t* simulationInfo) {
    storeTimePrevious = -1e33;
    storeTime = -1e33;
    initialTime = currentTime;
    pendingInitialization = 1;
    simulationInfo[simFlagWord] = 0;
    maxEventIterations = 25;
    eventEpsilon = 1e-10;
    nonlinearTolerance = 1e-5;
    afterEpsilonHook();
    int32_t nx, nnl, nu, ny, nw, np, nsp, nrel, nrel2, zero1, zero2;
    dimensions2_(&nx, &nnl, &nu, &ny, &nw, &np, &nsp, &nrel, &nrel2, &zero1, &zero2);
    driverStateCount = nx;
    predictionRelationCount = nrel;
    driverRelationCount = nrel2;
    // A new initialization starts from a clean continuation state unless a
    // homotopy is still running.
    if (!homotopyActive) {
        homotopyLambda = 1.0;
        homotopyStep = 0.1;
        homotopyLastFailure = 0.0;
    }
}

// Homotopy decisions after one evaluation; returns 1 when the model must be
// evaluated again.
static int homotopyWantsEvaluation(int32_t* QiErr, int32_t* simulationInfo) {
    if (*QiErr >= 1 && *QiErr <= 4 && initialTime >= currentTime && eventIterationCount <= 1 &&
        homotopyOperatorUsed && !homotopyActive && initializationCount != homotopyStartCount &&
        driverStartsHomotopy) {
        homotopyStartCount = initializationCount;
        if (!(simulationInfo[simFlagWord] & flagQuiet))
            modelMessage("Trying to solve non-linear system using global homotopy-method.");
        homotopyActive = 1;
        *QiErr = qiHomotopyStart;
    }
    if (*QiErr == qiHomotopyStart) {
        if (!homotopyActive || homotopyLambda == 0) return 0;
        homotopyLambda = 0;
        return 2;
    }
    if (*QiErr == qiHomotopyStep) {
        if (!homotopyActive) return 0;
        errorStatus = 0;
        *QiErr = 0;
        if (homotopyLambda >= 1) {
            homotopyActive = 0;
            return 0;
        }
        if (homotopyStep < 0.08 && homotopyLambda > homotopyLastFailure + 6 * homotopyStep)
            homotopyStep *= 2;
        homotopyLambda += homotopyStep;
        if (homotopyLambda > 0.999999999) homotopyLambda = 1.0;
        homotopyStepReduced = 0;
        return 1;
    }
    if (*QiErr != 0 && homotopyActive) {
        if (homotopyLambda <= 0) {
            modelMessage("Error: could not solve simplified initialization for homotopy method.");
            return 0;
        }
        if (homotopyStep <= 1e-4) {
            if (homotopyLastFailure > 0)
                modelMessage(
                    "Error: adaptive homotopy method got stuck after starting. Can set scripting "
                    "flag Advanced.DebugHomotopy=true; simulate again, and open continuation.csv "
                    "to investigate");
            else
                modelMessage(
                    "Error: adaptive homotopy method could not start using actual - check that "
                    "actual and simplified arguments are similar.");
            return 0;
        }
        errorStatus = 0;
        *QiErr = 0;
        homotopyLambda -= homotopyStep;
        homotopyStep = homotopyStep * 0.5;
        homotopyLastFailure = homotopyLambda;
        homotopyLambda += homotopyStep;
        modelMessage("Error: reducing step size for homotopy.");
        homotopyStepReduced = 1;
        return 1;
    }
    return 0;
}

// The flags of one call: time, initial call, parameter change and event
// activity, from the request and the change counter.
static void beginCall(int32_t request, int32_t* levelDone, double time, int32_t* simulationInfo) {
    currentTime = time;
    initialCall = request == requestInitialize;
    if (initialCall) {
        rememberedChangeCounter = 0;
        simulationInfo[simChangeCounter] += 1;
    }
    parametersChanged = simulationInfo[simChangeCounter] != rememberedChangeCounter;
    if (parametersChanged) *levelDone = 0;
    rememberedChangeCounter = simulationInfo[simChangeCounter];
    eventActive = initialCall || request == 5 || request == 7 || parametersChanged;
    simulationInfo[simEventActive] = eventActive;
    if (initialCall) initializationCount += 1;
    errorStatus = 0;
    if (initialCall) prepareInitialization(simulationInfo);
    if (eventActive && !inlineIntegration) simulationInfo[simStepEvent] = 0;
}

// An initialization starts with every crossing pair at 1 and every pre
// value at 0.
static void clearForInitialization(const ModelData* data, double* z) {
    int32_t n = relationCount(data);
    for (int32_t j = 1; j <= n; ++j) {
        data->previousCrossings[2 * j - 2] = data->previousCrossings[2 * j - 1] = 1.0;
        z[2 * j - 2] = z[2 * j - 1] = 1.0;
    }
    for (int32_t k = 0; k < data->npre; ++k) data->preValues[k] = 0;
    if (data->preValuesSecond)
        for (int32_t k = 0; k < data->npre; ++k) data->preValuesSecond[k] = 0;
}

// With inline integration, an event iteration asked for before the next
// time event and without a step event is a crossing check of the step.
static void crossingCheckInstead(int32_t* request, const double* timeEvents,
                                 const int32_t* simulationInfo) {
    if (inlineIntegration && *request == requestEventIterate &&
        timeEvents[tevNextEvent] > currentTime && simulationInfo[simStepEvent] == 0) {
        eventActive = 0;
        *request = requestCrossings;
        eventIterationCount = 1;
    }
}

static void prepareEventPass(const ModelData* data, int32_t request, double* timeEvents) {
    if (eventActive) timeEvents[tevNextEvent] = clearedNextEvent;
    if (request == requestCrossings || eventActive) clearRelationEvaluated(data);
    if (eventActive) eventhook_();
}

static void prepareEvaluation(const ModelData* data) {
    homotopyStepReduced = 0;
    if (eventActive) eventEvaluationCount += 1;
    if (eventIterationCount % 11 == 10) clearRelationEvaluated(data);
    eventIterationCount += 1;
    discreteChanged = 0;
}

// One evaluation of the model, repeated as long as the global homotopy
// asks for another.
static void evaluateModel(SECTION_PARAMETERS) {
    int again;
    do {
        equations_(SECTION_ARGUMENTS);
        again = homotopyWantsEvaluation(QiErr, simulationInfo);
        if (again) {
            homotopystore_(SECTION_ARRAY_ARGUMENTS);
            if (again == 2) {
                errorStatus = 0;
                *QiErr = 0;
            }
        }
    } while (again);
}

// An inline step whose crossing check finds a relation crossed becomes an
// event iteration; true when it does.
static int crossedDuringStep(const ModelData* data, int32_t* request, const double* z) {
    if (!(inlineIntegration && *request == requestCrossings && eventIterationCount == 2)) return 0;
    for (int32_t n = 0; n < 2 * relationCount(data); ++n)
        if (data->previousCrossings[n] * z[n] < 0) discreteChanged = 1;
    if (!discreteChanged) return 0;
    *request = requestEventIterate;
    eventActive = 1;
    eventIterationCount = 0;
    return 1;
}

// What an evaluation leads to.
enum EvaluationOutcome {
    evaluateAgain,      // restart conditions changed: the next event iteration
    eventPassAgain,     // an inline step crossed a relation: an event pass from its start
    evaluationFinished  // converged, failed, or the event iteration handed back
};

// Restart conditions changed: the next iteration, unless the caller runs
// the event iteration itself, a model error ends the call, or
// maxEventIterations are used up.
static EvaluationOutcome restartConditionsChanged(int32_t* levelDone, int32_t* simulationInfo,
                                                  int32_t* QiErr) {
    if (eventIterationCount > maxEventIterations) {
        modelMessage("");
        modelMessageReal("ERROR: Finding consistent restart conditions failed at time: ",
                         currentTime);
        modelMessage("");
        *QiErr = 1;
        errorStatus = 1;
        return evaluationFinished;
    }
    if (errorStatus != 0) return evaluationFinished;
    if (simulationInfo[simFlagWord] & flagEventLogging) {
        modelMessage("Iterating to find consistent restart conditions.");
    } else if (eventIterationCount == maxEventIterations &&
               !(simulationInfo[simFlagWord] & flagQuiet)) {
        modelMessage("");
        modelMessage("On the final iteration for restart conditions we get:");
        simulationInfo[simFlagWord] |= flagEventLogging;
    }
    initialCall = 0;
    parametersChanged = 0;
    eventActive = 1;
    *levelDone = 0;
    if (eventState == eventStateLeavingInitialization) {
        eventState = eventStateNone;
        return evaluateAgain;
    }
    if (eventState == eventStateNone) return evaluateAgain;
    eventState = eventStateIterating;
    return evaluationFinished;
}

// After an event pass: evaluated relations keep their state, the others
// are reset and their crossing pairs moved off zero.
static void settleRelations(const ModelData* data, double* z) {
    int32_t n = relationCount(data);
    for (int32_t i = 1; i <= n; ++i) {
        if (data->relationEvaluated[i]) {
            data->relationState[i] &= 3;
        } else {
            if ((data->relationState[i] & 2) || z[2 * i - 1] == 0)
                z[2 * i - 2] = z[2 * i - 1] = 0.1;
            data->relationState[i] &= 1;
        }
    }
    if (inlineIntegration) memcpy(data->previousCrossings, z, sizeof(double) * 2 * (size_t)n);
}

// The restart conditions are consistent: the event iteration ends, the
// next events are predicted and the request's level is done.
static void restartConditionsConsistent(const ModelData* data, int32_t request, int32_t* levelDone,
                                        double* xd, double* z, double* timeEvents,
                                        int32_t* simulationInfo) {
    eventState = eventStateNone;
    initialCall = pendingInitialization;
    pendingInitialization = 0;
    if (((initialCall && driverRelationCount > 0) || discreteChanged || eventIterationCount > 1) &&
        (simulationInfo[simFlagWord] & flagEventLogging))
        modelMessageReal("      during event at Time : ", currentTime);
    if (simulationInfo[simIntegrationMethod] != 0)
        eventPrediction(currentTime, initialCall, eventActive, z, predictionRelationCount, xd,
                        simulationInfo[simIntegrationMethod] == 1 ? driverStateCount : 0,
                        timeEvents);
    if (eventActive) settleRelations(data, z);
    *levelDone = request;
}

// One evaluation and what it leads to.
static EvaluationOutcome evaluation(const ModelData* data, SECTION_PARAMETERS) {
    evaluateModel(SECTION_ARGUMENTS);
    if (crossedDuringStep(data, request, z)) return eventPassAgain;
    if ((initialCall && driverRelationCount > 0) || discreteChanged)
        return restartConditionsChanged(levelDone, simulationInfo, QiErr);
    restartConditionsConsistent(data, *request, levelDone, xd, z, timeEvents, simulationInfo);
    return evaluationFinished;
}

// One call: its flags, then event passes of evaluations until the restart
// conditions are consistent, the caller takes over the iteration, or it
// fails. A plain evaluation skips the first preparation.
static void driverBody(SECTION_PARAMETERS) {
    ModelData* data = modelData_();
    beginCall(*request, levelDone, *time, simulationInfo);
    if (initialCall) clearForInitialization(data, z);
    if (eventState < eventStateIterating) eventIterationCount = 0;
    crossingCheckInstead(request, timeEvents, simulationInfo);
    int prepare = eventState != eventStatePlainEvaluation;
    EvaluationOutcome outcome;
    do {
        if (prepare) prepareEventPass(data, *request, timeEvents);
        do {
            if (prepare) prepareEvaluation(data);
            prepare = 1;
            outcome = evaluation(data, SECTION_ARGUMENTS);
        } while (outcome == evaluateAgain);
    } while (outcome == eventPassAgain);
    if (errorStatus != 0 && *QiErr == 0) *QiErr = errorStatus;
}

int eventIterationDriver(int32_t* request, int32_t* levelDone, double* time, double* x,
                         double* reserved5, double* u, double* dp, double* reserved8,
                         double* reserved9, double* xd, double* y, double* w, double* z,
                         double* timeEvents, int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    jmp_buf recovery;
    jmp_buf* previous = errorJump;
    BufferMark entryMark = currentMark;
    char* entryString = stringmark;
    if (setjmp(recovery)) {
        // The abandoned frames' names and temporaries must not outlive them.
        errorJump = previous;
        functionStack = NULL;
        restoreMark(entryMark);
        stringmark = entryString;
        *QiErr = 1;
        return 0;
    }
    errorJump = &recovery;
    driverBody(SECTION_ARGUMENTS);
    errorJump = previous;
    return 0;
}

int dsblock_(int32_t* request, int32_t* levelDone, double* time, double* x, double* reserved5,
             double* u, double* dp, double* reserved8, double* reserved9, double* xd, double* y,
             double* w, double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
             int32_t* QiErr) {
    return eventIterationDriver(SECTION_ARGUMENTS);
}
