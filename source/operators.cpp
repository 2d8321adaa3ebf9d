// Runtime operators of generated code (time events, samples, homotopy(),
// terminate()) and the services the interfaces use around a model's life.
#include <math.h>
#include <string.h>

#include "dsblock5.h"
#include "messages.h"

// Finds sample instants, keeps the next time event and supports homotopy, termination and reset of
// a model. Both sample functions turn time into a sample count, step that count past the instants
// already due and pass the following instant to registerTimeEvent. They share the model's count
// arrays and the time-event record, whose time scale widens the tolerances used here.
double earliestTimeEvent = 0.0;

// Keeps the latest time that lies within rounding of the earliest one, so that nearly equal events
// are handled together. With scale 0, registering 2 and then 2 + 9e-16 moves the next event to the
// later value; 3 is then ignored, while 1 replaces it.
void registerTimeEvent(double t) {
    double* record = currentTimeEvents();
    if (!record) return;
    double tol = 1.3322676295501878e-15 * (fabs(t) + record[tevTimeScale]);
    // A pending time of 1e30 or more means none is registered, so the earliest time left from
    // before must not take part.
    if (record[tevNextEvent] >= 1e30) earliestTimeEvent = record[tevNextEvent];
    if (t >= record[tevNextEvent] + tol) return;
    if (t < earliestTimeEvent) {
        earliestTimeEvent = t;
        if (record[tevNextEvent] > t + tol) record[tevNextEvent] = t;
    } else if (t <= earliestTimeEvent + tol && t > record[tevNextEvent]) {
        record[tevNextEvent] = t;
    }
}

// Number of the first sample at or after t: start 1, interval 0.5 and t 2.2 give ceil(2.4) = 3,
// the sample at 2.5.
double sampleIndex(double t, double start, double interval) { return ceil((t - start) / interval); }

// The sample arrays belong to the model; an index outside them is refused.
static ModelData* sampleData(int32_t index) {
    ModelData* data = modelData_();
    if (index < 0 || index >= data->nsample) {
        modelErrorFormat("Sample operator %d does not exist.\n", (int)index);
        return NULL;
    }
    return data;
}

static void initialiseSampleCount(ModelData* data, double t, double start, double interval,
                                  int32_t index, int32_t initial) {
    double* record = currentTimeEvents();
    if (record && fabs(start) > record[tevTimeScale]) record[tevTimeScale] = fabs(start);
    // Counting from the later of t and start keeps the count from going negative before the first
    // sample.
    double k = sampleIndex(t > start ? t : start, start, interval);
    // Outside initialisation the count may only move forward, so samples already passed are not
    // repeated.
    if (initial || k > data->sampleCounts[index]) data->sampleCounts[index] = k;
}

static double sampleTolerance(double t) {
    double* record = currentTimeEvents();
    return 5e-14 * (fabs(t) + (record ? record[tevTimeScale] : 0.0));
}

int32_t sampleOperator(double t, double start, double interval, int32_t index, int32_t initialFlag,
                       int32_t eventFlag) {
    // Its instant loop would never end on a non-positive interval.
    if (!(interval > 0)) {
        modelError("Sample did not have positive sample interval");
        return 0;
    }
    ModelData* data = sampleData(index);
    if (!data) return 0;
    if (initialFlag || (eventFlag && data->sampleInitialised[index] == 0))
        initialiseSampleCount(data, t, start, interval, index, initialFlag);
    if (!eventFlag) return 0;
    int32_t result = 0;
    double next = start + data->sampleCounts[index] * interval;
    // The tolerance absorbs rounding: with start 0, interval 0.1 and count 3, next is
    // 0.30000000000000004 and is still due at t = 0.3. Several overdue instants are skipped in one
    // call and give a single 1.
    while (next <= t + sampleTolerance(t)) {
        data->sampleCounts[index] += 1;
        next = start + data->sampleCounts[index] * interval;
        result = 1;
    }
    data->workingSampleCounts[index] = data->sampleCounts[index];
    data->sampleFlags[index] = 1;
    registerTimeEvent(next);
    return result;
}

int32_t sampleTrigger(double t, double start, double interval, int32_t index, int32_t initialMode,
                      int32_t eventFlag) {
    if (interval <= 0) {
        modelError("Sample did not have positive sample interval");
        return 0;
    }
    ModelData* data = sampleData(index);
    if (!data) return 0;
    if (initialMode != 0 || (eventFlag && data->sampleCounts[index] == 0)) {
        // Mode 2 leaves before any count, flag or time event is touched.
        if (initialMode == 2) return 0;
        initialiseSampleCount(data, t, start, interval, index, initialMode);
    }
    if (!eventFlag) return 0;
    int32_t result = 0;
    // Only the working count advances here, unlike in sampleOperator, so a repeated call at the
    // same t gives the same result while sampleCounts is unchanged.
    data->workingSampleCounts[index] = data->sampleCounts[index];
    double next = start + data->workingSampleCounts[index] * interval;
    while (next <= t + sampleTolerance(t)) {
        data->workingSampleCounts[index] += 1;
        next = start + data->workingSampleCounts[index] * interval;
        result = 1;
    }
    data->sampleFlags[index] = 1;
    registerTimeEvent(next);
    return result;
}

double homotopyOperator(double actual, double simplified) {
    homotopyOperatorUsed = 1;
    // Lambda 0 gives simplified and 1 gives actual; 0.25 with actual 8 and simplified 4 gives 3 +
    // 2 = 5.
    return simplified * (1 - homotopyLambda) + actual * homotopyLambda;
}

void terminateOperator(const char* text) {
    // A further call while the status still says terminated must not print the messages again.
    if (errorStatus == qiTerminated) return;
    modelMessage("Simulation successfully terminated");
    modelMessage(text);
    errorStatus = qiTerminated;
}

void terminateSilent(void) { errorStatus = qiTerminateVariant; }

double initialTimeQuery(void) { return initialTime; }

int32_t eventActiveQuery(void) { return eventActive; }

void setStartValues(double* x, double* dp, char** sp, int32_t* QiErr) {
    startvalues_(x, dp, sp, QiErr);
}

void initTimeEventRecord(double* timeEvents, int32_t* simulationInfo) {
    simulationInfo[simInlineIntegration] = 0;
    timeEvents[tevReserved] = 0;
    timeEvents[tevStepFactor] = 1.0;
    timeEvents[tevTimeScale] = 0;
}

int resetModelArrays(void) {
    ModelData* data = modelData_();
    for (int32_t i = 0; i < data->narrays; ++i)
        memset(data->arrays[i].data, 0, data->arrays[i].bytes);
    storeTime = -1e33;
    storeTimePrevious = -1e33;
    for (int32_t i = data->nexternals - 1; i >= 0; --i) {
        // The entry is copied and cleared before its destructor runs, so a later reset cannot
        // destroy the same object twice. The table is walked from its end, so later entries go
        // first.
        ExternalObjectEntry entry = data->externals[i];
        data->externals[i].object = NULL;
        data->externals[i].destructor = NULL;
        if (entry.object && entry.destructor) entry.destructor(entry.object);
    }
    freeAllDelays();
    return 0;
}
