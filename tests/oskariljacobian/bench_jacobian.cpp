// Cost of the network system's Jacobian: one evaluation of the symbolic
// chain (zero fill and link 1 to the assembly, after the torn part and the
// residuals have run), one LU factorization of the same 354 x 354 matrix
// (LAPACK dgetrf), one difference Jacobian (354 evaluations of the torn
// part and the residuals), and the model's whole default initialization
// through the driver with either Jacobian, with the solver's counts.
#include <string.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "../oskarilnetwork/networkcall.h"
#include "jacobianchain.h"
#include "oskarilsystemframe.h"

extern "C" void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv,
                        int* info);

namespace {

const int N = networkSize;
const size_t entries = (size_t)N * N;

// The network system solved at the default data, its torn part and
// residuals evaluated at the solution.
struct Solved {
    NetworkCall m;
    std::vector<double> f;
    Solved() {
        m.simulationInfo[simFlagWord] |= flagQuiet;
        m.solve();
        f = m.residuals();
    }
    // The chain's matrix at the solution (its torn part and residuals have run).
    void chain(double* jac) {
        int32_t request = 0, QiErr = 0;
        oskarilJacobianChunk1(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                              nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp,
                              &QiErr, jac, N);
    }
};

Solved& solved() {
    static Solved s;
    return s;
}

void BM_ChainJacobian(benchmark::State& state) {
    Solved& s = solved();
    std::vector<double> jac(entries);
    for (auto _ : state) {
        memset(jac.data(), 0, sizeof(double) * entries);
        s.chain(jac.data());
        benchmark::DoNotOptimize(jac.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChainJacobian)->Unit(benchmark::kMicrosecond);

// The chain's matrix at the solution, copied in before every factorization.
void BM_LuFactorization(benchmark::State& state) {
    Solved& s = solved();
    std::vector<double> exact(entries, 0.0);
    s.chain(exact.data());
    std::vector<double> a(entries);
    std::vector<int> pivots(N);
    int info = 0;
    for (auto _ : state) {
        memcpy(a.data(), exact.data(), sizeof(double) * entries);
        dgetrf_(&N, &N, a.data(), &N, pivots.data(), &info);
        benchmark::DoNotOptimize(a.data());
    }
    if (info != 0) state.SkipWithError("singular");
}
BENCHMARK(BM_LuFactorization)->Unit(benchmark::kMicrosecond);

void BM_DifferenceJacobian(benchmark::State& state) {
    Solved& s = solved();
    std::vector<double> jac(entries);
    for (auto _ : state) {
        oskarilNetworkDifferenceJacobian(s.m.w, s.m.dp, s.f.data(), jac.data());
        benchmark::DoNotOptimize(jac.data());
    }
}
BENCHMARK(BM_DifferenceJacobian)->Unit(benchmark::kMicrosecond);

// Argument: 1 with the chain, 0 with differences. Every request counts a
// new initialization, so each iteration solves from the start values.
void BM_Initialization(benchmark::State& state) {
    oskarilNetworkSymbolicJacobian = (int32_t)state.range(0);
    OskarilCall m;
    m.simulationInfo[simFlagWord] |= flagQuiet;
    double calls = 0, jacobians = 0;
    for (auto _ : state) {
        if (m.call(requestInitialize) != 0) state.SkipWithError("initialization");
        calls += oskarilSolverCallCounts[4];
        jacobians += oskarilSolverJacobianCounts[4];
    }
    const double n = (double)state.iterations();
    state.counters["network_solver_calls"] = calls / n;
    state.counters["network_jacobians"] = jacobians / n;
    // Each difference Jacobian evaluates the torn part and the residuals once per column.
    state.counters["residual_evaluations"] =
        (calls + (state.range(0) ? 0.0 : (double)N * jacobians)) / n;
    oskarilNetworkSymbolicJacobian = 0;
}
BENCHMARK(BM_Initialization)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
