// Cost of one simulated second of Trevanet (0 to 1 s, through the fault at
// 0.3 s) in co-simulation with 1 ms communication steps, and the share of
// it spent inside the model's evaluations (equations_, linear solves
// included), measured by wrapping equations_ at link time.
#include <time.h>

#include <benchmark/benchmark.h>

#include "dsblock5.h"
#include "fmi2Functions.h"
#include "fmihost_fixture.h"

// CLOCK_MONOTONIC is not set back by changes to the calendar time, so differences of two readings
// are usable; a single reading has no meaning of its own.
static double wallSeconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

// Both totals grow in __wrap_equations_ without a lock, so the model must be evaluated from one
// thread at a time.
static double modelSeconds = 0.0;
static long modelCalls = 0;

// With the linker's wrap option, references to equations_ go to __wrap_equations_ and this name
// reaches the model's own function. Both need C linkage and the same parameter list, since the
// linker matches names alone.
extern "C" int __real_equations_(int32_t*, int32_t*, double*, double*, double*, double*, double*,
                                 double*, double*, double*, double*, double*, double*, double*,
                                 int32_t*, char**, int32_t*);

extern "C" int __wrap_equations_(int32_t* request, int32_t* levelDone, double* time, double* x,
                                 double* r5, double* u, double* dp, double* r8, double* r9,
                                 double* xd, double* y, double* w, double* z, double* timeEvents,
                                 int32_t* simulationInfo, char** sp, int32_t* QiErr) {
    double start = wallSeconds();
    int result = __real_equations_(request, levelDone, time, x, r5, u, dp, r8, r9, xd, y, w, z,
                                   timeEvents, simulationInfo, sp, QiErr);
    modelSeconds += wallSeconds() - start;
    modelCalls += 1;
    return result;
}

static const char trevanetGUID[] = "{247fb160-98be-4c9f-b257-5332f273370c}";

static void BM_OneSimulatedSecond(benchmark::State& state) {
    double total = 0.0;
    // The benchmark library can enter this function several times with different iteration counts,
    // so the totals must start from zero on each entry.
    modelSeconds = 0.0;
    modelCalls = 0;
    for (auto _ : state) {
        // Reset comes before the clock is read, so its cost stays out of total.
        resetTestHost();
        double start = wallSeconds();
        fmiComponent c = fmiInstantiate("net", fmiCoSimulation, trevanetGUID, "",
                                        &testHost()->functions, fmiFalse, fmiFalse);
        fmiSetupExperiment(c, fmiTrue, 1e-7, 0.0, fmiFalse, 0.0);
        fmiEnterInitializationMode(c);
        fmiExitInitializationMode(c);
        for (int k = 0; k < 1000; ++k) {
            // The break leaves just the step loop; the instance is still terminated and freed
            // below.
            if (fmiDoStep(c, 0.001 * k, 0.001, fmiTrue) != fmiOK) {
                state.SkipWithError("step failed");
                break;
            }
        }
        fmiTerminate(c);
        fmiFreeInstance(c);
        total += wallSeconds() - start;
    }
    double n = (double)state.iterations();
    // Seconds become milliseconds per iteration: a total of 2 s over 40 iterations gives 50.
    state.counters["ms_per_simulated_s"] = 1e3 * total / n;
    state.counters["model_ms"] = 1e3 * modelSeconds / n;
    state.counters["model_share"] = total > 0 ? modelSeconds / total : 0.0;
    state.counters["model_calls"] = (double)modelCalls / n;
}
BENCHMARK(BM_OneSimulatedSecond)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
