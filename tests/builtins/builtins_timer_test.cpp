// The timer built-ins on a scripted millisecond clock, the host's clock
// replacement and the monotonic clock itself.
#include <gtest/gtest.h>
#include <stdint.h>
#include <time.h>

#include "builtins.h"

namespace {

int32_t scriptedNow = 0;
int clockReads = 0;

int32_t scriptedClock(void) {
    clockReads++;
    return scriptedNow;
}

double hostResult = 0.0;
double* hostT0 = nullptr;
uint32_t hostFlag = 99;

double hostTimer(double* t0, uint32_t flag) {
    hostT0 = t0;
    hostFlag = flag;
    return hostResult;
}

TEST(ProcessTimer, FirstCallStartsThenSecondsElapse) {
    setMillisecondSource(scriptedClock);
    scriptedNow = 123456;
    EXPECT_EQ(processTimer(), 123456.0);
    scriptedNow += 1500;
    EXPECT_DOUBLE_EQ(processTimer(), 1.5);
    scriptedNow += 250;
    EXPECT_DOUBLE_EQ(processTimer(), 1.75);
}

TEST(TickMilliseconds, WrapKeepsGrowingAndUnavailableClockGivesZero) {
    setMillisecondSource(scriptedClock);
    struct Step {
        int32_t raw;
        double result;
    };
    const Step steps[] = {
        {100, 100.0},
        // -1 below the last value: the clock is unavailable.
        {-1, 0.0},
        {150, 150.0},
        {INT32_MAX - 1, 2147483646.0},
        {INT32_MAX, 2147483647.0},
        // The count wraps to negative values: 2^32 is added once.
        {INT32_MIN, 2147483648.0},
        {INT32_MIN + 5, 2147483653.0},
        {-1, 4294967295.0},
        {0, 4294967296.0},
        {INT32_MAX, 6442450943.0},
        {INT32_MIN, 6442450944.0},
    };
    // The offset left by earlier reads in this process (none when the test
    // runs alone) carries through unchanged.
    double base = 0.0;
    for (const Step& s : steps) {
        scriptedNow = s.raw;
        double result = tickMilliseconds();
        if (&s == &steps[0]) base = result - s.result;
        EXPECT_EQ(result, s.result == 0.0 ? 0.0 : s.result + base) << s.raw;
    }
    EXPECT_TRUE(base == 0.0 || base == 4294967296.0) << base;
}

TEST(ElapsedTime, StartPointerAndFlag) {
    setMillisecondSource(scriptedClock);
    scriptedNow = 5000;
    double t0 = 0.0;
    EXPECT_EQ(elapsedTime(&t0, 0), 5000.0);
    EXPECT_EQ(t0, 5000.0);
    scriptedNow = 7250;
    EXPECT_DOUBLE_EQ(elapsedTime(&t0, 1), 2.25);
    // A missing start pointer is never dereferenced.
    EXPECT_EQ(elapsedTime(nullptr, 0), 7250.0);
    EXPECT_EQ(elapsedTime(nullptr, 1), 0.0);
}

TEST(ElapsedTime, HostFunctionReplacesClock) {
    setMillisecondSource(scriptedClock);
    clockReads = 0;
    setTimerCounterCB(hostTimer);
    double t0 = 4.0;
    hostResult = 0.5;
    EXPECT_EQ(elapsedTime(&t0, 1), 0.5);
    EXPECT_EQ(hostT0, &t0);
    EXPECT_EQ(hostFlag, 1u);
    hostResult = 9.0;
    EXPECT_EQ(processTimer(), 9.0);
    EXPECT_EQ(hostFlag, 0u);
    EXPECT_EQ(processTimer(), 9.0);
    EXPECT_EQ(hostFlag, 1u);
    EXPECT_EQ(clockReads, 0);
    EXPECT_EQ(t0, 4.0);
}

TEST(ElapsedTime, MonotonicClockMeasuresSleep) {
    setMillisecondSource(nullptr);
    double t0 = 0.0;
    elapsedTime(&t0, 0);
    struct timespec pause = {0, 60 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    double seconds = elapsedTime(&t0, 1);
    EXPECT_GE(seconds, 0.059);
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
