// Runtime model data and delay lines in one block of host memory:
// header, model arrays, delay-line records, delay-line points.
#include "fmi2RuntimeCopy.h"

#include <stdlib.h>
#include <string.h>

#include "dsblock5.h"
#include "messages.h"

// Packs the model's arrays, the delay-line records and the points of the lines into one block, and
// unpacks that block into the runtime again. Taking and restoring compute the same offsets with
// the same rounding, so a change of the layout has to be made in both. The capacity is kept apart
// from the current content, so a block can be refilled as long as it is large enough. The times
// pointer inside a stored record still refers to the runtime's own memory; the restore only tests
// it for NULL and then replaces it.
struct RuntimeDataCopy {
    size_t capacity;    // bytes of the whole block
    size_t modelBytes;  // bytes of the model arrays
    int32_t lineCount;  // delay lines 0 .. lineCount-1
    double storeTime;
    double storeTimePrevious;
};

// Keeps the section that follows aligned for doubles and pointers. With an alignment of 8, 20
// becomes 27 / 8 * 8 = 24, while 24 stays 24.
static size_t roundUp(size_t n) {
    const size_t alignment = sizeof(double) > sizeof(void*) ? sizeof(double) : sizeof(void*);
    return (n + alignment - 1) / alignment * alignment;
}

static size_t modelArrayBytes(const ModelData* data) {
    size_t bytes = 0;
    for (int32_t i = 0; i < data->narrays; i++) bytes += data->arrays[i].bytes;
    return bytes;
}

// Times and values of a line lie back to back in one allocation, hence the factor 2: a capacity of
// 100 gives 1600 bytes with 8-byte doubles.
static size_t linePointBytes(const DelayBuffer* line) {
    return line->times != NULL ? (size_t)line->capacity * 2 * sizeof(double) : 0;
}

void* takeRuntimeData(FmuInstance* instance, void* existing) {
    const ModelData* data = modelData_();
    DelayBuffer* table = runtimeEnvironment.delayTable;
    // delayCount is the highest index in use, so -1 stands for no lines and gives a lineCount of
    // 0.
    int32_t lineCount = runtimeEnvironment.delayCount + 1;
    size_t modelBytes = modelArrayBytes(data);
    size_t size = roundUp(sizeof(RuntimeDataCopy)) + roundUp(modelBytes) +
                  roundUp((size_t)lineCount * sizeof(DelayBuffer));
    for (int32_t k = 0; k < lineCount; k++) size += linePointBytes(&table[k]);

    RuntimeDataCopy* copy = (RuntimeDataCopy*)existing;
    if (copy == NULL || copy->capacity < size) {
        copy = (RuntimeDataCopy*)instance->allocateMemory(size, 1);
        if (copy == NULL) return NULL;
        copy->capacity = size;
    }
    copy->modelBytes = modelBytes;
    copy->lineCount = lineCount;
    copy->storeTime = storeTime;
    copy->storeTimePrevious = storeTimePrevious;
    char* place = (char*)copy + roundUp(sizeof(RuntimeDataCopy));
    for (int32_t i = 0; i < data->narrays; i++) {
        memcpy(place, data->arrays[i].data, data->arrays[i].bytes);
        place += data->arrays[i].bytes;
    }
    place = (char*)copy + roundUp(sizeof(RuntimeDataCopy)) + roundUp(modelBytes);
    DelayBuffer* lines = (DelayBuffer*)place;
    char* points = place + roundUp((size_t)lineCount * sizeof(DelayBuffer));
    for (int32_t k = 0; k < lineCount; k++) {
        lines[k] = table[k];
        size_t bytes = linePointBytes(&table[k]);
        if (bytes > 0) memcpy(points, table[k].times, bytes);
        points += bytes;
    }
    return copy;
}

int restoreRuntimeData(const void* block) {
    const RuntimeDataCopy* copy = (const RuntimeDataCopy*)block;
    const ModelData* data = modelData_();
    const char* place = (const char*)copy + roundUp(sizeof(RuntimeDataCopy));
    // The model's descriptor is fixed at build time, so the layout matches.
    for (int32_t i = 0; i < data->narrays; i++) {
        memcpy(data->arrays[i].data, place, data->arrays[i].bytes);
        place += data->arrays[i].bytes;
    }
    storeTime = copy->storeTime;
    storeTimePrevious = copy->storeTimePrevious;

    // The present lines must go before their table entries are overwritten, or their heap blocks
    // would be lost.
    freeAllDelays();
    DelayBuffer* table = runtimeEnvironment.delayTable;
    place = (const char*)copy + roundUp(sizeof(RuntimeDataCopy)) + roundUp(copy->modelBytes);
    const DelayBuffer* lines = (const DelayBuffer*)place;
    const char* points = place + roundUp((size_t)copy->lineCount * sizeof(DelayBuffer));
    for (int32_t k = 0; k < copy->lineCount; k++) {
        DelayBuffer line = lines[k];
        size_t bytes = linePointBytes(&line);
        if (bytes > 0) {
            // The delay module owns its points on the process heap.
            line.times = (double*)malloc(bytes);
            if (line.times == NULL) {
                // Entries 0 to k-1 are complete and entry k is not yet written. A failure at k = 2
                // therefore sets 1, the last complete line, before the release.
                runtimeEnvironment.delayCount = k - 1;
                freeAllDelays();
                return 1;
            }
            memcpy(line.times, points, bytes);
            line.values = line.times + line.capacity;
            points += bytes;
        } else {
            line.times = NULL;
            line.values = NULL;
        }
        table[k] = line;
        runtimeEnvironment.delayCount = k;
    }
    return 0;
}
