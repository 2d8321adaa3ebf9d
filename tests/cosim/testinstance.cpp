/*
 * Runs dsblock_ as a small co-simulation instance and records what happens. instantiate allocates
 * the arrays, loads the start values and fills a CosimModel view whose pointers and callbacks lead
 * back into the same instance. enterInitialization and then exitInitialization take instanceState
 * from 0 through 1 to 5, after which doStep hands the view to the core; termination or a model
 * error leads to 6. levelDone tells how far the model is evaluated at the present time, so the
 * getters call it again just when needed. The log and the counters are globals shared by all
 * instances.
 */
#include "testinstance.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "dsblock5.h"
#include "messages.h"

std::vector<LogEntry> logEntries;
double modelSeconds = 0.0;
long allocationBalance = 0;
long allocationCount = 0;
long failAllocationAt = 0;
long failedDerivatives = 0;
static size_t heldFrom = 0;
static int holding = 0;

static void* countingAllocate(size_t count, size_t size) {
    // The count rises before the comparison, so the first allocation has number 1 and a
    // failAllocationAt of 0 matches none. Allocations after the failing one succeed again.
    if (++allocationCount == failAllocationAt) return NULL;
    // Zero sizes become 1, so NULL means failure and not an empty request. instantiate relies on
    // the zeroed memory for its flags and for instanceState 0.
    void* p = calloc(count ? count : 1, size ? size : 1);
    if (p) ++allocationBalance;
    return p;
}

static void countingRelease(void* p) {
    // Releasing NULL leaves the balance unchanged.
    if (p) --allocationBalance;
    free(p);
}

static void logText(int status, const char* text) { logEntries.push_back(LogEntry{status, text}); }

static void instanceLogV(void* instance, int status, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

static void instanceLogV(void* instance, int status, const char* format, va_list args) {
    (void)instance;
    char text[4095];
    // Longer messages are cut to 4094 characters and the terminator.
    vsnprintf(text, sizeof text, format, args);
    logText(status, text);
}

static void instanceLog(TestInstance* inst, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

static void instanceLog(TestInstance* inst, int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    instanceLogV(inst, status, format, args);
    va_end(args);
}

static void runtimeSink(const char* text, int status, int immediate) {
    (void)immediate;
    logText(status, text);
}

static double secondsNow(void) {
    timespec now;
    // The monotonic clock does not jump when the system time is set, so differences stay
    // meaningful.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

int32_t testCallDsblock(void* instance, int32_t request, const char* name, int32_t* converged) {
    TestInstance* inst = (TestInstance*)instance;
    // A value the caller has already put in eventState is kept, such as 2 or 4 during
    // initialization; otherwise calls in states up to 3 run with 5.
    if (inst->instanceState <= 3 && eventState == 0) eventState = 5;
    int32_t QiErr = 0;
    double start = secondsNow();
    dsblock_(&request, &inst->levelDone, &inst->time, inst->x, NULL, inst->u, inst->dp, NULL, NULL,
             inst->xd, inst->y, inst->w, inst->z, inst->timeEvents, inst->simulationInfo, NULL,
             &QiErr);
    modelSeconds += secondsNow() - start;
    // Convergence has to be read before the next statement clears eventState.
    if (converged) *converged = eventState == 0 ? 1 : 0;
    eventState = 0;
    // Callers that pass no name get no message here and log the failure themselves where they want
    // one.
    if (QiErr != 0 && name) instanceLog(inst, 3, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
    return QiErr;
}

static int terminateBody(TestInstance* inst) {
    // Models with inline integration skip the statistics, as enterInitialization sets up no
    // integrator for them.
    if (inst->simulationInfo[simInlineIntegration] == 0) integratorStatistics(&inst->view);
    resetModelArrays();
    inst->instanceState = 6;
    return 0;
}

int testEnterErrorState(void* instance) {
    TestInstance* inst = (TestInstance*)instance;
    // State 0 comes before the integrator setup, so just the state changes. In state 6 nothing is
    // done again, which keeps the statistics from being logged twice. The result is 3 in each
    // case.
    if (inst->instanceState == 0)
        inst->instanceState = 6;
    else if (inst->instanceState != 6)
        terminateBody(inst);
    return 3;
}

static int testEventUpdate(void* instance, int32_t* terminated) {
    TestInstance* inst = (TestInstance*)instance;
    *terminated = 0;
    // Request 3 runs first, with the eventState the caller set, and request 5 follows. Clearing
    // levelDone in between makes the second call evaluate from the first level.
    for (int32_t request = 3; request <= 5; request += 2) {
        if (request == 5) {
            eventState = 0;
            inst->levelDone = 0;
        }
        int32_t QiErr = testCallDsblock(inst, request, NULL, NULL);
        // Termination by the model is not an error: the result stays 0, the caller learns of it
        // through *terminated, and a remaining request is skipped.
        if (QiErr == qiTerminated) {
            instanceLog(inst, 0, "event updating: simulation terminated by model");
            *terminated = 1;
            return 0;
        }
        if (QiErr != 0) {
            instanceLog(inst, 3, "event updating: dsblock_ failed, QiErr = %d", QiErr);
            return testEnterErrorState(inst);
        }
    }
    return 0;
}

static int testGetDerivatives(void* instance, double* values, size_t n) {
    TestInstance* inst = (TestInstance*)instance;
    if (inst->instanceState == 0) return 1;
    // The derivatives belong to level 2, so a model already evaluated that far is not called
    // again.
    if (inst->levelDone < 2) {
        int32_t QiErr = testCallDsblock(inst, 2, "fmiGetDerivatives", NULL);
        if (QiErr != 0) {
            ++failedDerivatives;
            // QiErr 1 becomes 2 and leaves the instance usable, while any other failure puts it in
            // the error state. Both count in failedDerivatives.
            return QiErr == 1 ? 2 : testEnterErrorState(inst);
        }
    }
    for (size_t i = 0; i < n && i < inst->nx; ++i) values[i] = inst->xd[i];
    return 0;
}

static int testGetEventIndicators(void* instance, double* values, size_t n) {
    TestInstance* inst = (TestInstance*)instance;
    if (inst->instanceState <= 1) return 1;
    if (inst->levelDone < 4) {
        int32_t QiErr = testCallDsblock(inst, 4, "fmiGetEventIndicators", NULL);
        if (QiErr != 0) return QiErr == 1 ? 2 : testEnterErrorState(inst);
    }
    for (size_t i = 0; i < n && i < inst->ni; ++i) values[i] = inst->z[i];
    return 0;
}

static int testSetTime(void* instance, double t) {
    TestInstance* inst = (TestInstance*)instance;
    if (inst->instanceState != 0 && inst->instanceState != 5) return 1;
    inst->time = t;
    // Results of the old time are no longer valid, so the next getter has to call the model.
    inst->levelDone = 0;
    return 0;
}

// The log is a list: held messages are the ones past the mark.
static void testHoldMessages(void* instance, int mode) {
    (void)instance;
    if (mode == 1) {
        heldFrom = logEntries.size();
        holding = 1;
        return;
    }
    // Mode 2 drops the messages past the mark, and other modes keep them. The size check matters
    // when the log was cleared during the hold, since resize would then add empty entries.
    if (holding && mode == 2 && logEntries.size() > heldFrom) logEntries.resize(heldFrom);
    holding = 0;
}

static double* allocateArray(size_t n) { return (double*)countingAllocate(n + 1, sizeof(double)); }

TestInstance* instantiate(void) {
    logEntries.clear();
    failedDerivatives = 0;
    setMessageSink(runtimeSink);
    TestInstance* inst = (TestInstance*)countingAllocate(1, sizeof(TestInstance));
    int32_t nx, nnl, nu, ny, nw, np, nsp, nrel, nrel2, zero1, zero2;
    dimensions2_(&nx, &nnl, &nu, &ny, &nw, &np, &nsp, &nrel, &nrel2, &zero1, &zero2);
    inst->nx = (size_t)nx;
    inst->nu = (size_t)nu;
    inst->ny = (size_t)ny;
    inst->nw = (size_t)nw;
    inst->np = (size_t)np;
    // Each relation has a pair of indicators, as z[0] and z[1] in the oscillator.
    inst->ni = 2 * (size_t)nrel2;
    inst->x = allocateArray(inst->nx);
    inst->xd = allocateArray(inst->nx);
    inst->u = allocateArray(inst->nu);
    inst->y = allocateArray(inst->ny);
    inst->w = allocateArray(inst->nw);
    inst->z = allocateArray(inst->ni);
    inst->dp = allocateArray(inst->np);
    inst->nominals = allocateArray(inst->nx);
    inst->timeEvents = (double*)countingAllocate(timeEventRecordSize, sizeof(double));
    inst->simulationInfo = (int32_t*)countingAllocate(simulationInfoSize, sizeof(int32_t));
    setSimulationRecords(inst->timeEvents, inst->simulationInfo);
    for (size_t i = 0; i < inst->nx; ++i) inst->nominals[i] = 1.0;
    int32_t QiErr = 0;
    setStartValues(inst->x, inst->dp, NULL, &QiErr);

    // The view points into the instance, so the instance must stay at its address. x is passed as
    // the address of its pointer, whereas u, y and the others are copied pointers that would go
    // stale if those arrays were replaced.
    CosimModel* m = &inst->view;
    m->instance = inst;
    m->time = &inst->time;
    m->levelDone = &inst->levelDone;
    m->instanceState = &inst->instanceState;
    m->terminatedByModel = &inst->terminatedByModel;
    m->eventUpdatePending = &inst->eventUpdatePending;
    m->stopTimeDefined = &inst->stopTimeDefined;
    m->stopTime = &inst->stopTime;
    m->resultGenerationOn = &inst->resultGenerationOn;
    m->nx = &inst->nx;
    m->x = &inst->x;
    m->nominals = inst->nominals;
    m->nu = inst->nu;
    m->u = inst->u;
    m->ny = inst->ny;
    m->y = inst->y;
    m->ni = inst->ni;
    m->timeEvents = inst->timeEvents;
    m->simulationInfo = inst->simulationInfo;
    m->integrator = &inst->integrator;
    m->columnGroupTable = columnGroupTable;
    m->columnGroupRows = columnGroupRows;
    m->callDsblock = testCallDsblock;
    m->eventUpdate = testEventUpdate;
    m->enterErrorState = testEnterErrorState;
    m->getDerivatives = testGetDerivatives;
    m->getEventIndicators = testGetEventIndicators;
    m->setTime = testSetTime;
    m->log = instanceLogV;
    m->allocateMemory = countingAllocate;
    m->freeMemory = countingRelease;
    m->holdMessages = testHoldMessages;
    return inst;
}

int enterInitialization(TestInstance* inst, double startTime, double tolerance) {
    testSetTime(inst, startTime);
    initTimeEventRecord(inst->timeEvents, inst->simulationInfo);
    // This must follow testSetTime, which sets levelDone to 0.
    inst->levelDone = -1;
    eventState = 2;
    int32_t QiErr = testCallDsblock(inst, 0, NULL, NULL);
    if (QiErr != 0) {
        instanceLog(inst, 3, "fmiInitialize: dsblock_ failed, QiErr = %d", QiErr);
        return testEnterErrorState(inst);
    }
    inst->eventUpdatePending = 0;
    // A failed setup returns 4 before state 1 is entered, so exitInitialization then refuses with
    // 1.
    if (inst->simulationInfo[simInlineIntegration] == 0 &&
        setUpIntegrator(&inst->view, tolerance) != 0)
        return 4;
    inst->instanceState = 1;
    return 0;
}

int exitInitialization(TestInstance* inst) {
    if (inst->instanceState != 1) return 1;
    eventState = 4;
    int32_t QiErr = testCallDsblock(inst, 0, NULL, NULL);
    if (QiErr != 0) return testEnterErrorState(inst);
    eventState = 0;
    inst->instanceState = 5;
    return 0;
}

TestInstance* initializedInstance(double startTime, double tolerance,
                                  void (*configure)(TestInstance*)) {
    TestInstance* inst = instantiate();
    // Changes made here come after the start values and before the first model call, so the
    // initialization already sees them.
    if (configure) configure(inst);
    // A failed initialization still returns the instance; the caller can tell from instanceState
    // and must free it as usual.
    if (enterInitialization(inst, startTime, tolerance) != 0) return inst;
    exitInitialization(inst);
    return inst;
}

int doStep(TestInstance* inst, double h) { return instanceDoStep(&inst->view, inst->time, h, 1); }

int terminate(TestInstance* inst) {
    if (inst->instanceState == 6) return 1;
    return terminateBody(inst);
}

void freeInstance(TestInstance* inst) {
    if (!inst) return;
    // Freeing without terminate still releases the integrator.
    freeIntegratorData(&inst->view);
    // The arrays go after the integrator data, whose release works through the view, and the
    // instance goes last because it holds the view and these pointers.
    double* arrays[] = {inst->x, inst->xd, inst->u,        inst->y,         inst->w,
                        inst->z, inst->dp, inst->nominals, inst->timeEvents};
    for (double* a : arrays) countingRelease(a);
    countingRelease(inst->simulationInfo);
    setSimulationRecords(NULL, NULL);
    countingRelease(inst);
}

int statisticsBlocks(void) {
    int n = 0;
    // Searching backwards from position 0 can match just at the start, so a text that mentions the
    // heading later is not counted.
    for (const LogEntry& e : logEntries)
        if (e.text.rfind("Sundials CVode Statistics\n", 0) == 0) ++n;
    return n;
}

std::vector<std::string> textsWithStatus(int status) {
    std::vector<std::string> texts;
    for (const LogEntry& e : logEntries)
        if (e.status == status) texts.push_back(e.text);
    return texts;
}
