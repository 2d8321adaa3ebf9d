// One minimum-norm solve at Trevanet's size: a 12 x 12 system of rank 11
// with a consistent right-hand side, as the network's equations give it.
//
// StoredFactorisation: what nearly every call of the co-simulation does
// (the factorisation is kept): Q' b, the triangle, the trapezoid's
// reflectors, the permutation and the residual check. Factorise: the
// same with a new factorisation (equilibration, pivoted QR, rank
// estimation, trapezoidal reduction). ReferenceLapack: the stored
// factorisation's arithmetic through the reference LAPACK and BLAS
// routines the kernels replace (dorm2r, dtrsm, dlatzm, dcopy, dgemv), for
// comparison.
//
//   cmake --build build --target bench_linear
//   build/tests/linear/bench_linear
// Whole co-simulation of Trevanet, in instructions (before: main, after:
// this branch):
//   valgrind --tool=callgrind build/tools/fmuhost build/deliverables/trevanet/Trevanet.fmu
#include <math.h>
#include <stdint.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "linearsolver.h"
#include "referencelapack.h"

namespace {

const int32_t n = 12;

struct System {
    std::vector<double> a, b, work;
    std::vector<int32_t> iwork;
    int32_t state = 0;
    System() : a((size_t)n * n), b(n), work((size_t)n * n + 6 * n), iwork(2 * n + 1) {
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                a[(size_t)j * n + i] = (i == j ? 3.0 : 0.0) + sin(0.7 * i + 1.9 * j);
        // The last column is the sum of the first two: rank 11.
        for (int32_t i = 0; i < n; ++i) a[(size_t)(n - 1) * n + i] = a[i] + a[(size_t)n + i];
        for (int32_t i = 0; i < n; ++i) {
            b[i] = 0.0;
            for (int32_t j = 0; j < n; ++j) b[i] += a[(size_t)j * n + i] * cos(0.3 * j);
        }
    }
    int32_t solve(double* x) {
        const int32_t system = 1, mode = 3, eventFlag = 0, level = 0;
        double time = 0.0;
        int32_t failure = 0;
        solveLinearSystem(&system, &mode, a.data(), &n, &n, x, &time, &eventFlag, &level,
                          work.data(), iwork.data(), &state, NULL, &failure);
        return failure;
    }
};

void StoredFactorisation(benchmark::State& st) {
    System s;
    std::vector<double> x = s.b;
    s.solve(x.data());
    for (auto _ : st) {
        x = s.b;
        benchmark::DoNotOptimize(s.solve(x.data()));
    }
}
BENCHMARK(StoredFactorisation);

void Factorise(benchmark::State& st) {
    System s;
    std::vector<double> x = s.b;
    for (auto _ : st) {
        x = s.b;
        s.state = 0;
        benchmark::DoNotOptimize(s.solve(x.data()));
    }
}
BENCHMARK(Factorise);

// The arithmetic of StoredFactorisation's reflectors, triangle and residual
// through reference LAPACK (the solver's own loops left out).
void ReferenceLapack(benchmark::State& st) {
    System s;
    std::vector<double> x = s.b;
    s.solve(x.data());
    const int32_t rank = s.iwork[n], one = 1, rows = n - rank + 1;
    const double* factors = s.work.data();
    const double* tau = factors + (size_t)n * n;
    const double* tzTau = tau + n;
    std::vector<double> residual(n);
    const double unit = 1.0, minusOne = -1.0;
    double scratch = 0.0;
    int32_t info = 0;
    for (auto _ : st) {
        x = s.b;
        dorm2r_("L", "T", &n, &one, &n, factors, &n, tau, x.data(), &n, &scratch, &info, 1, 1);
        for (int32_t i = rank; i < n; ++i) x[i] = 0.0;
        dtrsm_("L", "U", "N", "N", &rank, &one, &unit, factors, &n, x.data(), &n, 1, 1, 1, 1);
        for (int32_t i = 0; i < rank; ++i)
            dlatzm_("L", &rows, &one, factors + (size_t)rank * n + i, &n, &tzTau[i], &x[i],
                    &x[rank], &n, &scratch, 1);
        dcopy_(&n, s.b.data(), &one, residual.data(), &one);
        dgemv_("N", &n, &n, &minusOne, s.a.data(), &n, x.data(), &one, &unit, residual.data(), &one,
               1);
        benchmark::DoNotOptimize(residual.data());
    }
}
BENCHMARK(ReferenceLapack);

}  // namespace

BENCHMARK_MAIN();
