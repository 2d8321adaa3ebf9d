// Elapsed-time measurement on a millisecond clock that the host may replace.
#include <time.h>

#include "builtins.h"

static TimerCounterFunction hostTimer = NULL;
static double timerStart = 0.0;
static uint32_t timerStarted = 0;
static int32_t lastTick = 0;
static double tickOffset = 0.0;

// The process clock in milliseconds as a wrapping 32-bit count.
static int32_t monotonicMilliseconds(void) {
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return -1;
    uint64_t ms = (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
    uint32_t count = (uint32_t)ms;
    int32_t value;
    // Two's-complement reading of the low 32 bits, without relying on a
    // narrowing conversion.
    if (count > (uint32_t)INT32_MAX)
        value = (int32_t)(count - 2147483648u) - INT32_MAX - 1;
    else
        value = (int32_t)count;
    return value;
}

static MillisecondSource millisecondSource = monotonicMilliseconds;

void setMillisecondSource(MillisecondSource source) {
    millisecondSource = source ? source : monotonicMilliseconds;
}

int32_t readMillisecondSource(void) { return millisecondSource(); }

extern "C" BUILTIN_EXPORT void setTimerCounterCB(TimerCounterFunction function) {
    hostTimer = function;
}

double tickMilliseconds(void) {
    int32_t c = millisecondSource();
    if (c < lastTick) {
        if (c == -1) return 0.0;
        tickOffset += 4294967296.0;
    }
    lastTick = c;
    return (double)c + tickOffset;
}

double elapsedTime(double* t0, uint32_t flag) {
    if (hostTimer != NULL) return hostTimer(t0, flag);
    if (flag != 0) {
        // Without a start there is nothing to measure from.
        if (t0 == NULL) return 0.0;
        return 0.001 * (tickMilliseconds() - *t0);
    }
    double now = tickMilliseconds();
    if (t0 != NULL) *t0 = now;
    return now;
}

double processTimer(void) {
    double result = elapsedTime(&timerStart, timerStarted);
    timerStarted = 1;
    return result;
}
