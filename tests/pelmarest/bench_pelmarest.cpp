// Cost of Pelmarest's initialization and of one simulated second in
// co-simulation (0.01 s communication steps, steady state), with the share
// spent in the nonlinear solver and in its QR factorization and forming of
// Q, measured by wrapping those functions at link time. Instructions:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*fmiDoStep*'
//            bench_pelmarest --benchmark_filter=BM_OneSim --benchmark_min_time=0
#include <stdlib.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include "../support/kerneltimers.h"
#include "fmi1Instance.h"

// Takes an FMI co-simulation slave through its whole life once per benchmark iteration and turns
// the accumulated wall times into counters. The linker redirects calls of the solver to
// WRAPPED_SOLVER, which times REAL_SOLVER and adds to static totals; kernelSeconds and kernelCalls
// are totals of the same sort for the QR part. run clears the time totals just before the measured
// stretch and reads them just after it, so that the shares refer to the same stretch. The totals
// have no locking, which suits a single thread only.
#define REAL_SOLVER __real__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_
#define WRAPPED_SOLVER __wrap__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_

static double solverSeconds = 0.0;
static long solverCalls = 0;

// C linkage keeps the already mangled name as written. The linker then compares no parameter
// types, so this list has to match the solver's signature by hand.
extern "C" void REAL_SOLVER(int32_t*, int32_t, int32_t, double*, double*, double*, double, double,
                            int32_t*, double*, int32_t, int32_t*, int32_t, int32_t, int32_t, double,
                            int32_t*, int32_t*, int32_t, const char* const*, const double*,
                            int32_t*);

extern "C" void WRAPPED_SOLVER(int32_t* status, int32_t mode, int32_t n, double* x, double* f,
                               double* fjac, double tolerance, double strictTolerance,
                               int32_t* info, double* work, int32_t workLength, int32_t* iwork,
                               int32_t flags, int32_t newtonOnly, int32_t systemNumber, double time,
                               int32_t* evalCounts, int32_t* jacobianCounts, int32_t systemCount,
                               const char* const* names, const double* nominals, int32_t* QiErr) {
    double start = wallSeconds();
    REAL_SOLVER(status, mode, n, x, f, fjac, tolerance, strictTolerance, info, work, workLength,
                iwork, flags, newtonOnly, systemNumber, time, evalCounts, jacobianCounts,
                systemCount, names, nominals, QiErr);
    solverSeconds += wallSeconds() - start;
    solverCalls += 1;
}

static const char pelmarestGUID[] = "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}";
// Logger that drops every message, which keeps output out of the timing.
static void quiet(fmiComponent, fmiString, fmiStatus, fmiString, fmiString, ...) {}

static void run(benchmark::State& state, int steps) {
    double total = 0.0, measured = 0.0, kernels = 0.0;
    long kernelCallsRun = 0;
    solverSeconds = 0.0;
    solverCalls = 0;
    for (auto _ : state) {
        fmiCoSimulationCallbackFunctions functions = {quiet, calloc, free, NULL};
        fmiComponent c = fmiInstantiateSlave("bench", pelmarestGUID, "", "", 0, fmiFalse, fmiFalse,
                                             functions, fmiFalse);
        // Starts after the instantiation, which therefore stays out of the counters.
        double start = wallSeconds();
        solverSeconds = 0.0;
        kernelSeconds = 0.0;
        kernelCalls = 0;
        if (fmiInitializeSlave(c, 0.0, fmiTrue, 10.0) != fmiOK) state.SkipWithError("init");
        // When steps are measured, the clock and the totals start again here so that
        // initialization is left out; with 0 steps initialization is the measured part.
        if (steps > 0) {
            start = wallSeconds();
            solverSeconds = 0.0;
            kernelSeconds = 0.0;
            kernelCalls = 0;
        }
        // The time comes from the index, not from a running sum, so rounding does not build up:
        // with 100 steps the last one starts at 0.99.
        for (int k = 0; k < steps; ++k)
            if (fmiDoStep(c, 0.01 * k, 0.01, fmiTrue) != fmiOK) {
                state.SkipWithError("step failed");
                // Leaves only the step loop, so the instance is still terminated and freed.
                break;
            }
        // Read before termination. The benchmark's own time column covers the whole loop body and
        // is therefore larger than the ms counter.
        total += wallSeconds() - start;
        measured += solverSeconds;
        kernels += kernelSeconds;
        kernelCallsRun += kernelCalls;
        fmiTerminateSlave(c);
        fmiFreeSlaveInstance(c);
    }
    double n = (double)state.iterations();
    // Mean per iteration: 0.5 s over 10 iterations gives 50 ms.
    state.counters["ms"] = 1e3 * total / n;
    state.counters["solver_ms"] = 1e3 * measured / n;
    state.counters["solver_share"] = total > 0 ? measured / total : 0.0;
    state.counters["qr_formq_ms"] = 1e3 * kernels / n;
    state.counters["qr_formq_share"] = total > 0 ? kernels / total : 0.0;
    state.counters["qr_formq_calls"] = (double)kernelCallsRun / n;
}

static void BM_Initialization(benchmark::State& state) { run(state, 0); }
static void BM_OneSimulatedSecond(benchmark::State& state) { run(state, 100); }
BENCHMARK(BM_Initialization)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneSimulatedSecond)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
