// Cost of Oskaril's initialization through the first release-candidate
// interface: the load flow that entering initialization solves and the
// second solve at its exit, with the nonlinear solver's calls and Jacobian
// evaluations of the network system and of the eight machine-bus systems,
// and the time in the QR factorization and forming of Q (wrapped at link
// time); beside it the independent load flow of the same grid.
// Instructions:
//   valgrind --tool=callgrind --collect-atstart=no
//            --toggle-collect=fmiEnterInitializationMode
//            --toggle-collect=fmiExitSlaveInitializationMode
//            bench_oskaril --benchmark_filter=BM_Init --benchmark_min_time=0
#include <time.h>

#include <benchmark/benchmark.h>

#include "../support/kerneltimers.h"
#include "fmi2Functions.h"
#include "fmihost_fixture.h"
#include "oskarilgrid.h"
#include "oskarilsystemframe.h"

namespace {

const char oskarilGUID[] = "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}";
const int networkSystem = 4;  // index of system 5 in the counters

}  // namespace

namespace {

void BM_Initialization(benchmark::State& state) {
    double enter = 0.0, exit = 0.0, kernels = 0.0;
    long kernelCallsRun = 0;
    double calls = 0, jacobians = 0, smallCalls = 0, smallJacobians = 0;
    for (auto _ : state) {
        resetTestHost();
        fmiComponent c = fmiInstantiateSlave("bench", oskarilGUID, "", &testHost()->functions,
                                             fmiFalse, fmiFalse);
        if (c == nullptr || fmiSetupExperiment(c, fmiFalse, 0, 0, fmiFalse, 0) != fmiOK) {
            state.SkipWithError("instantiation");
            break;
        }
        kernelSeconds = 0.0;
        kernelCalls = 0;
        double start = wallSeconds();
        if (fmiEnterInitializationMode(c) != fmiOK) state.SkipWithError("initialization");
        enter += wallSeconds() - start;
        calls += oskarilSolverCallCounts[networkSystem];
        jacobians += oskarilSolverJacobianCounts[networkSystem];
        for (int k = 0; k < oskarilSystems; ++k) {
            if (k == networkSystem) continue;
            smallCalls += oskarilSolverCallCounts[k];
            smallJacobians += oskarilSolverJacobianCounts[k];
        }
        start = wallSeconds();
        if (fmiExitSlaveInitializationMode(c) != fmiOK) state.SkipWithError("exit");
        exit += wallSeconds() - start;
        kernels += kernelSeconds;
        kernelCallsRun += kernelCalls;
        fmiTerminate(c);
        fmiFreeInstance(c);
    }
    const double n = (double)state.iterations();
    state.counters["enter_ms"] = 1e3 * enter / n;
    state.counters["exit_ms"] = 1e3 * exit / n;
    state.counters["qr_formq_ms"] = 1e3 * kernels / n;
    state.counters["qr_formq_calls"] = (double)kernelCallsRun / n;
    state.counters["network_solver_calls"] = calls / n;
    state.counters["network_jacobians"] = jacobians / n;
    state.counters["machine_bus_solver_calls"] = smallCalls / n;
    state.counters["machine_bus_jacobians"] = smallJacobians / n;
}

void BM_IndependentLoadFlow(benchmark::State& state) {
    const OskarilGrid grid = buildOskarilGrid(oskarilDefaults);
    int iterations = 0;
    for (auto _ : state) {
        const loadflow::Solution s =
            loadflow::solve(grid.network, loadflow::Options{30, 1e-3, 0.0});
        if (!s.converged) state.SkipWithError("load flow");
        iterations = s.iterations;
        benchmark::DoNotOptimize(s.voltage.data());
    }
    state.counters["newton_steps"] = iterations;
}

}  // namespace

BENCHMARK(BM_Initialization)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndependentLoadFlow)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
