// The result writer of an instance: signal tables, the ring of result
// points and their way into the result file.
#include "fmi2ResultWriter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dsblock5.h"

// Records simulation results and writes them as a trajectory file. The model's start-value
// function supplies the signals: it is run to count them, to register them, to fill the parameter
// rows and to fill the row of each written point, and resultCollection tells it through mode,
// tables and value pointers which of these is due. Points first wait in a ring of copied arrays,
// which grows in steps and is flushed when it can grow no further, when the caller rules out a
// return in time, or at the end. As resultCollection is one global, a command and its pass must
// not be interleaved with another writer's.
ResultCollection resultCollection;

static char defaultResultPath[] = "results.mat";
static const char resultPrefix[] = "Result generation:";

// --- The command machine ------------------------------------------------------

static int commandFailed(const char* text) {
    fprintf(stderr, "%s\n", text);
    return 1;
}

// Wipes row, value and table pointers so that nothing keeps referring to arrays that may be reused
// or freed. mode survives because the running command has just set it.
static void clearContext(void) {
    int32_t mode = resultCollection.mode;
    memset(&resultCollection, 0, sizeof resultCollection);
    resultCollection.mode = mode;
}

// The positions form the category numbering shared with counts in countSignals and with
// categoryIndices: 1 for dp, 2 for x, 3 for xd, 4 for y, 5 for u and 6 for w. Changing one order
// without the others would mix up the arrays.
static void referValues(double* dp, double* x, double* xd, double* y, double* u, double* w) {
    resultCollection.values[0] = NULL;
    resultCollection.values[1] = dp;
    resultCollection.values[2] = x;
    resultCollection.values[3] = xd;
    resultCollection.values[4] = y;
    resultCollection.values[5] = u;
    resultCollection.values[6] = w;
}

static int countSignals(ResultWriter* writer) {
    // Overwrites any earlier path, so the instance's own path has to be assigned after
    // resultCount, as setUpResultWriter does.
    writer->filePath = defaultResultPath;
    writer->fileOpen = 0;
    writer->tablesBuilt = 0;
    resultCollection.data1Signals = 0;
    resultCollection.otherSignals = 0;
    resultCollection.data2Signals = 0;
    int32_t nx = 0, nnl = 0, nu = 0, ny = 0, nw = 0, np = 0, nrel = 0, r1 = 0, r2 = 0;
    dimensions_(&nx, &nnl, &nu, &ny, &nw, &np, &nrel, &r1, &r2);
    const int32_t counts[7] = {0, np, nx, nx, ny, nu, nw};
    writer->categoryIndices[0] = NULL;
    for (int k = 1; k < 7; k++) {
        free(writer->categoryIndices[k]);
        // One spare element keeps the request above zero: calloc of nothing may return null, which
        // would be taken for lack of memory. A negative count is treated as zero.
        writer->categoryIndices[k] =
            (int32_t*)calloc((size_t)(counts[k] > 0 ? counts[k] : 0) + 1, sizeof(int32_t));
        if (writer->categoryIndices[k] == NULL) return commandFailed("Out of memory");
    }
    resultCollection.categoryIndices = writer->categoryIndices;
    return 0;
}

static int buildTables(ResultWriter* writer) {
    Trajectory* t = &writer->trajectory;
    if (atrajInit(t, 2, 0) != 0) return commandFailed("Out of memory");
    int32_t n1 = resultCollection.data1Signals, n2 = resultCollection.data2Signals;
    // One more for Time. With 4 data_1 signals, 2 others and 10 data_2 signals there are 17 table
    // rows, data_1 is 2 by 5 and data_2 is 1 by 11, as both matrices start with a time column.
    int32_t count = n1 + resultCollection.otherSignals + n2 + 1;
    writer->signalCount = count;
    writer->signalNames = (const char**)calloc((size_t)count, sizeof(char*));
    writer->signalDescriptions = (const char**)calloc((size_t)count, sizeof(char*));
    writer->signalInfo = (int32_t*)calloc((size_t)count * 4, sizeof(int32_t));
    writer->parameterRows = (float*)calloc(2 * ((size_t)n1 + 1), sizeof(float));
    writer->dataRow = (float*)calloc((size_t)n2 + 1, sizeof(float));
    setMatrixRecord(t->nameMatrix.name, count, 0, charMatrix, (void*)writer->signalNames,
                    &t->nameMatrix);
    setMatrixRecord(t->descriptionMatrix.name, count, 0, charMatrix,
                    (void*)writer->signalDescriptions, &t->descriptionMatrix);
    setMatrixRecord(t->dataInfoMatrix.name, count, 4, integerMatrix, writer->signalInfo,
                    &t->dataInfoMatrix);
    setMatrixRecord(t->data[0].name, 2, n1 + 1, realMatrix, writer->parameterRows, &t->data[0]);
    setMatrixRecord(t->data[1].name, 1, n2 + 1, realMatrix, writer->dataRow, &t->data[1]);
    // Set before the allocations are tested, so that resultClose also releases tables of which
    // only some were obtained.
    writer->tablesBuilt = 1;
    if (writer->signalNames == NULL || writer->signalDescriptions == NULL ||
        writer->signalInfo == NULL || writer->parameterRows == NULL || writer->dataRow == NULL)
        return commandFailed("Out of memory");
    return 0;
}

static void registerTime(ResultWriter* writer) {
    resultCollection.signalNames = writer->signalNames;
    resultCollection.signalDescriptions = writer->signalDescriptions;
    resultCollection.signalInfo = writer->signalInfo;
    resultCollection.categoryIndices = writer->categoryIndices;
    resultCollection.expectedSignals = writer->signalCount;
    int32_t rows = writer->signalCount;
    writer->signalNames[0] = "Time";
    writer->signalDescriptions[0] = "Time in seconds";
    const int32_t info[4] = {0, 1, 0, -1};
    // The table is stored column after column, so the entries of one signal lie signalCount apart:
    // for 17 signals, Time fills elements 0, 17, 34 and 51.
    for (int c = 0; c < 4; c++) writer->signalInfo[c * rows] = info[c];
    resultCollection.nextSignal = 1;
}

static int openResultFile(ResultWriter* writer, double value) {
    // Element 1 is the second row of the time column, as data_1 is stored column after column;
    // element 0 was filled by resultStartData1.
    writer->parameterRows[1] = (float)value;
    clearContext();
    if (writer->filePath == NULL) return commandFailed("Result file path is NULL");
    if (atrajPutOpen(writer->filePath, &writer->trajectory, 1, matrixBinary, &writer->file) != 0) {
        char text[resultPathSize + 32];
        snprintf(text, sizeof text, "Failed to open result %s", writer->filePath);
        return commandFailed(text);
    }
    writer->fileOpen = 1;
    return 0;
}

// Lets go of the tables; their texts belong to the writer or the model.
static void releaseTables(ResultWriter* writer) {
    Trajectory* t = &writer->trajectory;
    free(writer->signalNames);
    free(writer->signalDescriptions);
    free(writer->signalInfo);
    t->nameMatrix.data = NULL;
    t->descriptionMatrix.data = NULL;
    t->dataInfoMatrix.data = NULL;
    if (t->data != NULL)
        for (int32_t k = 0; k < t->nData; k++) {
            free(t->data[k].data);  // null when the file was closed
            t->data[k].data = NULL;
        }
    atrajFree(t);
    writer->signalNames = NULL;
    writer->signalDescriptions = NULL;
    writer->signalInfo = NULL;
    // parameterRows and dataRow are the data of the two trajectory matrices, already released
    // through them, so only the pointers are cleared here.
    writer->parameterRows = NULL;
    writer->dataRow = NULL;
    writer->tablesBuilt = 0;
}

int resultWriterCommand(int32_t command, ResultWriter* writer, double time, double value,
                        double* dp, double* x, double* xd, double* y, double* u, double* w) {
    if (writer == NULL) {
        resultCollection.mode = resultIdle;
        return 0;
    }
    // mode outlasts the return: the start-value call that follows resultCount, resultRegister,
    // resultStartData1 or resultStartRow works under it.
    resultCollection.mode = command;
    switch (command) {
        case resultCount: return countSignals(writer);
        case resultBuild: return buildTables(writer);
        case resultRegister: registerTime(writer); return 0;
        case resultCheck:
            // The counting and registering passes must meet the same signals; a difference would
            // leave the tables out of step with their size.
            if (resultCollection.nextSignal != resultCollection.expectedSignals)
                return commandFailed("Internal error");
            return 0;
        case resultStartData1:
        case resultStartRow: {
            float* row = command == resultStartData1 ? writer->parameterRows : writer->dataRow;
            resultCollection.currentRow = row;
            row[0] = (float)time;
            referValues(dp, x, xd, y, u, w);
            return 0;
        }
        case resultOpen: return openResultFile(writer, value);
        case resultAppend:
            clearContext();
            if (!writer->fileOpen) return 1;
            return amatPutRrow(&writer->file, writer->dataRow) != 0;
        case resultClose:
            if (writer->fileOpen) {
                // The file is closed first because atrajPutClose still uses the trajectory that
                // releaseTables takes apart.
                atrajPutClose(&writer->file, &writer->trajectory, 1);
                writer->fileOpen = 0;
            }
            if (writer->tablesBuilt) releaseTables(writer);
            for (int k = 1; k < 7; k++) {
                free(writer->categoryIndices[k]);
                writer->categoryIndices[k] = NULL;
            }
            resultCollection.mode = resultIdle;
            return 0;
        default: return 0;
    }
}

// --- Passes of the start-value function ---------------------------------------

// The passes hand the model copies, so that a model that assigns its start
// values to the arrays it is given leaves the instance's values alone.
static void startValuePass(FmuInstance* instance) {
    double* x = (double*)calloc(instance->nx + 1, sizeof(double));
    double* dp = (double*)calloc(instance->np + 1, sizeof(double));
    // If a copy is missing the pass is skipped; during registration nextSignal then stays at 1 and
    // resultCheck fails unless Time is the only signal.
    if (x != NULL && dp != NULL) {
        if (instance->nx > 0) memcpy(x, instance->x, instance->nx * sizeof(double));
        if (instance->np > 0) memcpy(dp, instance->dp, instance->np * sizeof(double));
        setStartValues(x, dp, NULL, NULL);
    }
    free(x);
    free(dp);
}

// The first command resets the counters, the start-value pass fills them, and only then can
// resultBuild size the tables from them.
static int resultWriterPrepare(ResultWriter* writer) {
    if (resultWriterCommand(resultCount, writer, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL))
        return 1;
    setStartValues(NULL, NULL, NULL, NULL);
    return resultWriterCommand(resultBuild, writer, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL);
}

// Runs two passes: the first enters the signals in the tables, and the second, after
// resultStartData1, fills the parameter row. The file is opened last because atrajPutOpen is
// handed the completed trajectory.
static int resultWriterOpen(FmuInstance* instance, ResultWriter* writer, double t0, double t1) {
    if (resultWriterCommand(resultRegister, writer, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL))
        return 1;
    startValuePass(instance);
    if (resultWriterCommand(resultCheck, writer, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL))
        return 1;
    resultWriterCommand(resultStartData1, writer, t0, 0, instance->dp, instance->x, instance->xd,
                        instance->y, instance->u, instance->w);
    startValuePass(instance);
    return resultWriterCommand(resultOpen, writer, 0, t1, NULL, NULL, NULL, NULL, NULL, NULL);
}

static void closeResultWriter(ResultWriter* writer) {
    resultWriterCommand(resultClose, writer, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL);
}

// --- The ring -------------------------------------------------------------------

static ResultWriter* writerOf(FmuInstance* instance) {
    return (ResultWriter*)instance->resultWriter;
}

// Tolerates half-filled records: null arrays are skipped and released ones are set to null, so a
// repeated call does nothing.
static void releasePointArrays(FmuInstance* instance, ResultPoint* point) {
    double** arrays[6] = {&point->dp, &point->x, &point->xd, &point->y, &point->u, &point->w};
    for (int k = 0; k < 6; k++) {
        if (*arrays[k] != NULL) instance->freeMemory(*arrays[k]);
        *arrays[k] = NULL;
    }
}

// The next 64 records get their arrays. Only called with a full ring that
// starts at record 0; on success the next point goes to the first new one.
static int extendResultBuffer(FmuInstance* instance) {
    ResultWriter* writer = writerOf(instance);
    int32_t first = writer->capacity;
    const size_t counts[6] = {instance->np, instance->nx, instance->nx,
                              instance->ny, instance->nu, instance->nw};
    for (int32_t r = first; r < first + resultRingStep; r++) {
        ResultPoint* point = writer->points[r];
        double** arrays[6] = {&point->dp, &point->x, &point->xd, &point->y, &point->u, &point->w};
        for (int k = 0; k < 6; k++) {
            *arrays[k] = (double*)instance->allocateMemory(counts[k] + 1, sizeof(double));
            if (*arrays[k] == NULL) {
                // Takes back the records of this step including the incomplete one. capacity is
                // unchanged, so the ring goes on with its old size.
                for (int32_t q = first; q <= r; q++)
                    releasePointArrays(instance, writer->points[q]);
                return 0;
            }
        }
    }
    writer->capacity = first + resultRingStep;
    // In a full ring tail has wrapped to the oldest record. With capacity 64 it moves from 0 to 64
    // and capacity becomes 128, so the order is kept.
    writer->tail = first;
    return 1;
}

static void copyArray(double* target, const double* source, size_t n) {
    if (n > 0) memcpy(target, source, n * sizeof(double));
}

// Needs a free record at tail; storeResultPoint makes room beforehand. The values are copied
// because the instance's arrays change before the point is written.
static void copyResultPoint(FmuInstance* instance, double t) {
    ResultWriter* writer = writerOf(instance);
    ResultPoint* point = writer->points[writer->tail];
    point->time = t;
    copyArray(point->dp, instance->dp, instance->np);
    copyArray(point->x, instance->x, instance->nx);
    copyArray(point->xd, instance->xd, instance->nx);
    copyArray(point->y, instance->y, instance->ny);
    copyArray(point->u, instance->u, instance->nu);
    copyArray(point->w, instance->w, instance->nw);
    writer->lastStoredTime = t;
    writer->tail = (writer->tail + 1) % writer->capacity;
    writer->buffered += 1;
}

static void writeResultPoint(ResultWriter* writer, ResultPoint* point) {
    resultWriterCommand(resultStartRow, writer, point->time, 0, point->dp, point->x, point->xd,
                        point->y, point->u, point->w);
    // clearContext after the previous row, or after opening the file, removed the indices, so they
    // are set again for each row.
    resultCollection.categoryIndices = writer->categoryIndices;
    setStartValues(point->x, point->dp, NULL, NULL);
    resultWriterCommand(resultAppend, writer, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL);
    clearContext();
    resultCollection.mode = resultIdle;
}

// Leaves head and buffered alone; the callers adjust them. lastFlushedTime moves with each point
// and marks the time up to which the file is final.
static void writeOldest(ResultWriter* writer, int32_t count) {
    for (int32_t k = 0; k < count; k++) {
        ResultPoint* point = writer->points[(writer->head + k) % writer->capacity];
        writeResultPoint(writer, point);
        writer->lastFlushedTime = point->time;
    }
}

void flushResultPoints(FmuInstance* instance) {
    ResultWriter* writer = writerOf(instance);
    if (writer == NULL || writer->buffered == 0) return;
    writeOldest(writer, writer->buffered);
    // An empty ring restarts at record 0, which extendResultBuffer relies on.
    writer->head = 0;
    writer->tail = 0;
    writer->buffered = 0;
}

static void flushOldestResultPoints(ResultWriter* writer) {
    int32_t count = writer->buffered < resultRingStep ? writer->buffered : resultRingStep;
    writeOldest(writer, count);
    // tail stays: in a full ring it equals the old head, which is exactly where the freed records
    // begin.
    writer->buffered -= count;
    writer->head = (writer->head + count) % writer->capacity;
}

static double pointTime(ResultWriter* writer, int32_t index) { return writer->points[index]->time; }

void storeResultPoint(FmuInstance* instance, int32_t force) {
    ResultWriter* writer = writerOf(instance);
    if (writer == NULL) return;
    double t = instance->time;
    // Points in the file cannot be taken back, so an earlier time is dropped even when forced; an
    // equal time is accepted only when forced, as for the values after an event.
    if (writer->lastFlushedTime > t || (t == writer->lastFlushedTime && !force)) {
        // One warning for each flushed stretch: it comes again only after lastFlushedTime has
        // moved on.
        if (writer->lastFlushedTime > writer->lastWarnedTime) {
            instanceMessage(instance, fmiWarning,
                            "%s: duplicate sample point at t = %.4f (and others at t < %f) "
                            "neglected.",
                            resultPrefix, t, writer->lastFlushedTime);
            writer->lastWarnedTime = writer->lastFlushedTime;
        }
        return;
    }
    if (writer->lastStoredTime > t) {
        // Back in time (a restored FMU state): the points after t go.
        int32_t capacity = writer->capacity;
        int first = 1;
        while (writer->buffered > 0) {
            int32_t newest = (writer->tail - 1 + capacity) % capacity;
            // For stored times 1, 2, 3 and t = 2, point 3 goes and the loop stops at 2.
            // lastStoredTime becomes 2, so an unforced call then returns at the spacing test and
            // keeps the existing point.
            if (!first && pointTime(writer, newest) <= t) break;
            first = 0;
            writer->tail = newest;
            writer->buffered -= 1;
        }
        writer->lastStoredTime =
            writer->buffered > 0 ? pointTime(writer, (writer->tail - 1 + capacity) % capacity) : -1;
        if (writer->buffered == 0) writer->head = writer->tail = 0;
    }
    // Unforced points must lie at least a thousandth of a second apart: after 0.010 a point at
    // 0.0105 gives 0.5 and is skipped, one at 0.012 gives 2 and is stored.
    if ((t - writer->lastStoredTime) * 1000 < 1 && !force) return;
    if (writer->buffered == writer->capacity) {
        if (writer->capacity == resultRingSize) {
            if (!writer->bufferFullWarned && instance->fmuType == fmiCoSimulation) {
                instanceMessage(instance, fmiWarning,
                                "%s: buffer full at t = %.4f, forcing file output for interval "
                                "t = %.4f ... %.4f. To avoid this for FMI 2, set "
                                "SetFMUStatePriorToCurrentPoint = fmiTrue in fmiDoStep. Will "
                                "not warn about this again.",
                                resultPrefix, t, pointTime(writer, writer->head),
                                pointTime(writer, (writer->head + 63) % resultRingSize));
                writer->bufferFullWarned = 1;
            }
            flushOldestResultPoints(writer);
        } else if (writer->extensionFailed) {
            // Growth is not tried again after a failure: partial flushing may have moved head, and
            // extendResultBuffer needs the oldest point at record 0.
            flushOldestResultPoints(writer);
        } else if (!extendResultBuffer(instance)) {
            writer->extensionFailed = 1;
            instanceMessage(instance, fmiWarning,
                            "%s: buffer extension failed at t = %.4f, forcing file output for "
                            "interval t = %.4f ... %.4f",
                            resultPrefix, t, pointTime(writer, 0),
                            pointTime(writer, writer->capacity - 1));
            flushOldestResultPoints(writer);
        }
    }
    copyResultPoint(instance, t);
}

// --- Set-up and finish ------------------------------------------------------------

static void releaseWriter(FmuInstance* instance) {
    // Copes with a writer whose set-up stopped part of the way: flags and null checks skip what
    // was not obtained.
    ResultWriter* writer = writerOf(instance);
    closeResultWriter(writer);
    // The default path is a static array and must not reach freeMemory.
    if (writer->filePath != NULL && writer->filePath != defaultResultPath)
        instance->freeMemory(writer->filePath);
    writer->filePath = NULL;
    if (writer->points != NULL) {
        for (int32_t r = 0; r < resultRingSize; r++) {
            ResultPoint* point = writer->points[r];
            if (point == NULL) continue;
            if (r < writer->capacity) releasePointArrays(instance, point);
            instance->freeMemory(point);
        }
        instance->freeMemory(writer->points);
    }
    instance->freeMemory(writer);
    instance->resultWriter = NULL;
}

void finishResultWriter(FmuInstance* instance) {
    ResultWriter* writer = writerOf(instance);
    if (writer == NULL) return;
    if (writer->fileOpen) {
        if (instance->time > writer->lastStoredTime) {
            // The last point may lie within the spacing limit: 1.0 after 0.9995 would be skipped.
            // With -1 the distance becomes 2 seconds, so the final values are recorded.
            writer->lastStoredTime = -1;
            storeResultPoint(instance, 0);
        }
        flushResultPoints(instance);
    }
    releaseWriter(instance);
}

// The file is named after the instance; separators become '_', so the file
// always lies in the working folder. 0, or 1 when the name does not fit.
static int resultFileName(const char* instanceName, char* path) {
    const char* base = instanceName != NULL && instanceName[0] != '\0' ? instanceName : "dres";
    int n = snprintf(path, resultPathSize, "%s.mat", base);
    if (n < 0 || n >= resultPathSize) return 1;
    for (char* c = path; *c != '\0'; c++)
        if (*c == '/') *c = '_';
    return 0;
}

static int createWriter(FmuInstance* instance) {
    ResultWriter* writer = (ResultWriter*)instance->allocateMemory(1, sizeof(ResultWriter));
    if (writer == NULL) return 1;
    memset(writer, 0, sizeof *writer);
    // Linked before the remaining allocations, so that after a failure releaseWriter finds the
    // partly built writer through the instance.
    instance->resultWriter = writer;
    writer->points = (ResultPoint**)instance->allocateMemory(resultRingSize, sizeof(ResultPoint*));
    if (writer->points == NULL) return 1;
    memset(writer->points, 0, resultRingSize * sizeof(ResultPoint*));
    writer->capacity = 0;
    for (int32_t r = 0; r < resultRingSize; r++) {
        writer->points[r] = (ResultPoint*)instance->allocateMemory(1, sizeof(ResultPoint));
        if (writer->points[r] == NULL) return 1;
        memset(writer->points[r], 0, sizeof(ResultPoint));
    }
    return extendResultBuffer(instance) ? 0 : 1;
}

void setUpResultWriter(FmuInstance* instance) {
    instanceMessage(instance, fmiOK, "Setting up result generation");
    if (instance->resultWriter != NULL) finishResultWriter(instance);
    int failed = createWriter(instance);
    ResultWriter* writer = writerOf(instance);
    if (!failed) {
        writer->head = writer->tail = writer->buffered = writer->bufferFullWarned = 0;
        resultCollection.mode = resultIdle;
        setStartValues(NULL, NULL, NULL, NULL);
        failed = resultWriterPrepare(writer);
    }
    if (!failed) {
        char path[resultPathSize];
        failed = resultFileName(instance->instanceName, path);
        if (!failed) {
            size_t n = strlen(path) + 1;
            char* copy = (char*)instance->allocateMemory(n, 1);
            failed = copy == NULL;
            if (copy != NULL) {
                memcpy(copy, path, n);
                writer->filePath = copy;
            }
        }
    }
    if (!failed) failed = resultWriterOpen(instance, writer, instance->time, 1e-9);
    // A failed set-up does not fail the simulation: what exists is released and resultGenerationOn
    // is cleared, so the instance runs on without recording.
    if (failed) {
        instanceMessage(instance, fmiWarning, "Failed to setup result generation, skipping it");
        resultCollection.mode = resultIdle;
        if (instance->resultWriter != NULL) releaseWriter(instance);
        instance->resultGenerationOn = 0;
        return;
    }
    // -1 lies below the usual start times, so a first point at t = 0 passes the flush and spacing
    // tests without force.
    writer->lastWarnedTime = -1;
    writer->lastFlushedTime = -1;
    writer->lastStoredTime = -1;
    storeResultPoint(instance, 0);
}
