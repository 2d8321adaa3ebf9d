// Cost of one communication step (h = 0.1) of the oscillator test model,
// split into the time inside the model evaluations (dsblock_) and the rest
// (step logic, CVODE, glue).
#include <time.h>

#include <benchmark/benchmark.h>

#include "testinstance.h"

static double wallSeconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

static void communicationStep(benchmark::State& state, double tolerance, bool stepRoot) {
    TestInstance* inst = initializedInstance(0.0, tolerance);
    if (!stepRoot) CVodeStepRootInit(inst->integrator->cvodeMemory, NULL);
    modelSeconds = 0.0;
    double total = 0.0;
    int32_t fBefore = inst->integrator->fCalls;
    for (auto _ : state) {
        double start = wallSeconds();
        if (doStep(inst, 0.1) != 0) {
            state.SkipWithError("step failed");
            break;
        }
        total += wallSeconds() - start;
    }
    double n = (double)state.iterations();
    state.counters["model_us"] = 1e6 * modelSeconds / n;
    state.counters["rest_us"] = 1e6 * (total - modelSeconds) / n;
    state.counters["model_share"] = total > 0 ? modelSeconds / total : 0.0;
    state.counters["rhs_per_step"] = (inst->integrator->fCalls - fBefore) / n;
    terminate(inst);
    freeInstance(inst);
}

static void BM_CommunicationStep(benchmark::State& state) { communicationStep(state, 1e-6, true); }
BENCHMARK(BM_CommunicationStep);

static void BM_CommunicationStepDefaultTolerance(benchmark::State& state) {
    communicationStep(state, 0.0, true);
}
BENCHMARK(BM_CommunicationStepDefaultTolerance);

// The same without the step root: what the one-step-per-call driving costs.
static void BM_CommunicationStepPlainCVode(benchmark::State& state) {
    communicationStep(state, 1e-6, false);
}
BENCHMARK(BM_CommunicationStepPlainCVode);

BENCHMARK_MAIN();
