// Test systems for the nonlinear solver and a harness that drives them
// through the reverse-communication protocol.
#ifndef NONLINEAR_TEST_SYSTEMS_H
#define NONLINEAR_TEST_SYSTEMS_H

#include <stdint.h>

#include <string>
#include <vector>

struct TestSystem {
    const char* name;
    int32_t n;
    void (*residuals)(const double* x, double* f);
    void (*jacobian)(const double* x, double* fjac);  // column-major, i + n*j
    std::vector<double> start;
    std::vector<double> solution;
    std::vector<double> nominals;  // empty: none passed
};

// Solver memory and arguments of one system, as generated code keeps them.
struct SystemMemory {
    explicit SystemMemory(int32_t n);
    int32_t n;
    std::vector<double> x, f, fjac, work;
    std::vector<int32_t> iwork;
    int32_t status = -11;
    int32_t info = 10;
    int32_t QiErr = 0;
    int32_t evalCounts[2] = {0, 0};
    int32_t jacobianCounts[2] = {0, 0};
};

struct SolveOptions {
    int32_t mode = 1;
    int32_t flags = 0;
    int32_t newtonOnly = 0;
    int32_t start = -11;
    double tolerance = 1e-5;
    double strictTolerance = 5e-11;
    const char* const* names = nullptr;
    int32_t useNominals = 1;
};

struct SolveResult {
    int32_t info;
    int32_t QiErr;
    int32_t calls;  // solver calls
    int32_t evalCount;
    int32_t jacobianCount;
    std::vector<double> x;
    std::vector<double> f;
    std::vector<int32_t> statuses;  // status word after every call
};

// Solves `system` from its start values with the caller's loop of generated
// code (evaluate, call, repeat until status 0 or failure).
SolveResult solveSystem(const TestSystem& system, const SolveOptions& options);

// The systems: x^2 - 2, Rosenbrock, Powell's badly scaled and singular
// functions, a diode circuit and a two-bus power flow.
const std::vector<TestSystem>& testSystems();

#endif
