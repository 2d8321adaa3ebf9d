// Delay lines: ring buffers of (abscissa, value) points on the process heap,
// kept in the environment record's table of 2000 entries.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "dsblock5.h"
#include "messages.h"

// Hands out delay lines by number and finds them again. The environment's delayCount is the index
// of the last line, so creation increments it first and lookup rejects anything above it. Freeing
// sets it to -1, which makes the next line entry 0.
DelayBuffer delayTable[maxDelayLines];

double delayCreate(double delayMax, double size, double t0, double v0) {
    if (runtimeEnvironment.delayCount >= maxDelayLines - 1) {
        modelErrorFormat(
            "The maximum number of delays (= %d) is reached.\nNo more delay memory is "
            "available\n",
            (int)maxDelayLines);
        return -1.0;
    }
    // A line needs room for its two starting points, and its byte count
    // must fit a size_t also in a 32-bit build.
    double slots = size + 0.1;
    // The negated comparison also rejects NaN, and the range test must precede the cast to
    // int32_t.
    if (!(slots >= 2.0) || slots >= 2147483648.0 ||
        (size_t)(int32_t)slots > SIZE_MAX / (2 * sizeof(double))) {
        modelErrorFormat("The size of a delay buffer (= %g) must be between 2 and %d points.\n",
                         size, (int)INT32_MAX);
        return -1.0;
    }
    int32_t number = ++runtimeEnvironment.delayCount;
    DelayBuffer* line = &delayTable[number];
    line->capacity = (int32_t)slots;
    line->delayMax = delayMax;
    // One block holds both arrays, times first, so freeing times releases the values too.
    line->times = (double*)malloc((size_t)line->capacity * 2 * sizeof(double));
    line->values = NULL;
    if (!line->times) {
        modelErrorFormat(
            "Failed to allocate memory for delay.\n You might decrease the number of delays\n  "
            "or the 'double Buffersize=%d;' in varnok/source/dsblock5\n",
            (int)line->capacity);
        return (double)number;
    }
    line->values = line->times + line->capacity;
    // Two points of equal value let reads before t0 interpolate to v0: with t0 0 and delayMax 2
    // the first lies at -1000002.
    line->times[0] = t0 - fabs(delayMax) - 1000000;
    line->values[0] = v0;
    line->times[1] = t0;
    line->values[1] = v0;
    line->oldest = 0;
    line->search = 1;
    line->newest = 1;
    return (double)number;
}

void freeAllDelays(void) {
    for (int32_t i = 0; i <= runtimeEnvironment.delayCount; ++i) {
        free(delayTable[i].times);
        delayTable[i].times = NULL;
        delayTable[i].values = NULL;
    }
    runtimeEnvironment.delayCount = -1;
}

DelayBuffer* delayLine(double number) {
    double shifted = number + 0.1;
    // The -1 of a failed creation becomes -0.9 and yields NULL, as does NaN.
    if (!(shifted >= 0.0) || shifted >= (double)maxDelayLines) return NULL;
    int32_t index = (int32_t)shifted;
    if (index > runtimeEnvironment.delayCount) return NULL;
    return &delayTable[index];
}

// Gives the last index, not a total: -1 after freeing, 0 once one line follows.
int32_t delayCount(void) { return runtimeEnvironment.delayCount; }
