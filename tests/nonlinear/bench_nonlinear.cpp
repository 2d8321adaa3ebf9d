// Cost of one Newton iteration of the solver on a dense 354 by 354 system,
// against one LU factorization (LAPACK dgetrf) of the same size.
//
// FreshJacobian: the call that receives a Jacobian (row scaling, pivoting
// QR, Q^T f, R, Q, dogleg step). BroydenStep: the call that receives a
// trial point (ratio, rank-one update of Q and R, next dogleg step).
#include <math.h>
#include <string.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "nonlinear.h"

extern "C" void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv,
                        int* info);

namespace {

const int32_t size = 354;

struct DenseSystem {
    std::vector<double> a, b;
    DenseSystem() : a((size_t)size * size), b(size) {
        for (int32_t j = 0; j < size; ++j) {
            for (int32_t i = 0; i < size; ++i) {
                a[i + (size_t)size * j] = (i == j ? 4.0 * size : 0.0) + sin(0.37 * i + 1.3 * j);
            }
            b[j] = 1000.0 * cos(0.1 * j);
        }
    }
    // f = A x + 50 x^3 - b, J = A + 150 diag(x^2).
    void residuals(const double* x, double* f) const {
        for (int32_t i = 0; i < size; ++i) f[i] = 50.0 * x[i] * x[i] * x[i] - b[i];
        for (int32_t j = 0; j < size; ++j)
            for (int32_t i = 0; i < size; ++i) f[i] += a[i + (size_t)size * j] * x[j];
    }
    void jacobian(const double* x, double* J) const {
        memcpy(J, a.data(), sizeof(double) * a.size());
        for (int32_t i = 0; i < size; ++i) J[i + (size_t)size * i] += 150.0 * x[i] * x[i];
    }
};

struct Solver {
    std::vector<double> x, f, fjac, work;
    std::vector<int32_t> iwork;
    int32_t status = -1, info = 0, QiErr = 0;
    int32_t evalCounts[1] = {0}, jacobianCounts[1] = {0};
    Solver()
        : x(size, 0.0),
          f(size),
          fjac((size_t)size * size),
          work(nonlinearWorkLength(size), 0.0),
          iwork(nonlinearIntegerWorkLength(size), 0) {}
    void call() {
        solveNonlinearSystem(&status, 1, size, x.data(), f.data(), fjac.data(), 1e-5, 5e-11, &info,
                             work.data(), (int32_t)work.size(), iwork.data(), 0x400, 0, 1, 0.0,
                             evalCounts, jacobianCounts, 1, nullptr, nullptr, &QiErr);
    }
};

const DenseSystem& system354() {
    static DenseSystem s;
    return s;
}

// The solver asking for its first Jacobian.
Solver awaitingJacobian() {
    Solver s;
    s.call();  // status 1
    system354().residuals(s.x.data(), s.f.data());
    s.call();  // status 2
    return s;
}

void FreshJacobian(benchmark::State& state) {
    const Solver start = awaitingJacobian();
    std::vector<double> jacobian((size_t)size * size);
    system354().jacobian(start.x.data(), jacobian.data());
    for (auto _ : state) {
        state.PauseTiming();
        Solver s = start;
        s.fjac = jacobian;
        state.ResumeTiming();
        s.call();
        benchmark::DoNotOptimize(s.x.data());
        if (s.status != 4) state.SkipWithError("no trial step");
    }
}

void BroydenStep(benchmark::State& state) {
    Solver start = awaitingJacobian();
    system354().jacobian(start.x.data(), start.fjac.data());
    start.call();  // status 4: a trial point
    system354().residuals(start.x.data(), start.f.data());
    for (auto _ : state) {
        state.PauseTiming();
        Solver s = start;
        state.ResumeTiming();
        s.call();
        benchmark::DoNotOptimize(s.x.data());
        // A successful step with the update, then the next trial point.
        if (s.status != 4 || s.iwork[14] != 0 || s.iwork[3] != 2) state.SkipWithError("no update");
    }
}

void LuFactorization(benchmark::State& state) {
    std::vector<double> jacobian((size_t)size * size);
    system354().jacobian(std::vector<double>(size, 0.0).data(), jacobian.data());
    std::vector<int> pivots(size);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> a = jacobian;
        state.ResumeTiming();
        int info = 0;
        dgetrf_(&size, &size, a.data(), &size, pivots.data(), &info);
        benchmark::DoNotOptimize(a.data());
    }
}

}  // namespace

BENCHMARK(FreshJacobian)->Unit(benchmark::kMillisecond);
BENCHMARK(BroydenStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LuFactorization)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
