/*
 * Drives the solver through its request loop and supplies the equation systems it is tried on.
 * solveSystem evaluates the residuals and, when the status asks for it, the Jacobian at the
 * current x, then calls the solver again until the status is 0, an error is flagged or the call
 * limit is reached. One SystemMemory carries the state between the calls. Jacobians are stored by
 * columns, J[i + n * j] = dF(i)/dx(j). testSystems joins each pair of functions to a start and a
 * solution, which for the diode and the power network is computed by an independent method.
 */
#include "systems.h"

#include <math.h>

#include <complex>

#include "nonlinear.h"

// The cast widens the product fjac needs before it is formed; in 32 bits it would overflow from
// size 46341 on.
SystemMemory::SystemMemory(int32_t size)
    : n(size),
      x(size, 0.0),
      f(size, 0.0),
      fjac((size_t)size * size, 0.0),
      work(nonlinearWorkLength(size), 0.0),
      iwork(nonlinearIntegerWorkLength(size), 0) {}

SolveResult solveSystem(const TestSystem& system, const SolveOptions& options) {
    int32_t n = system.n;
    SystemMemory m(n);
    m.x = system.start;
    m.status = options.start;
    SolveResult result{};
    const double* nominals =
        options.useNominals && !system.nominals.empty() ? system.nominals.data() : nullptr;
    // The limit ends a run whose status never reaches 0.
    for (int32_t call = 0; call < 100000; ++call) {
        system.residuals(m.x.data(), m.f.data());
        if (m.status == 2 || (m.status >= -19 && m.status <= -11)) {
            // A Jacobian function may write its nonzero entries alone, as powellSingularJacobian
            // does with 8 of 16, so whatever the matrix held before must be cleared.
            for (double& v : m.fjac) v = 0.0;
            system.jacobian(m.x.data(), m.fjac.data());
        }
        // Tested after the evaluation, so on a normal end the returned f belongs to the final x.
        if (m.status == 0) break;
        solveNonlinearSystem(&m.status, options.mode, n, m.x.data(), m.f.data(), m.fjac.data(),
                             options.tolerance, options.strictTolerance, &m.info, m.work.data(),
                             (int32_t)m.work.size(), m.iwork.data(), options.flags,
                             options.newtonOnly, 1, 0.0, m.evalCounts, m.jacobianCounts, 2,
                             options.names, nominals, &m.QiErr);
        result.calls += 1;
        result.statuses.push_back(m.status);
        if (m.QiErr != 0) break;
    }
    result.info = m.info;
    result.QiErr = m.QiErr;
    result.evalCount = m.evalCounts[0];
    result.jacobianCount = m.jacobianCounts[0];
    result.x = m.x;
    result.f = m.f;
    return result;
}

// x^2 - 2 = 0.
static void squareResiduals(const double* x, double* f) { f[0] = x[0] * x[0] - 2.0; }
static void squareJacobian(const double* x, double* J) { J[0] = 2.0 * x[0]; }

// Rosenbrock: 10 (x2 - x1^2) = 0, 1 - x1 = 0.
static void rosenbrockResiduals(const double* x, double* f) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
}
// J[1] is dF2/dx1 and J[2] is dF1/dx2. At the start (-1.2, 1) the columns are (24, -1) and (10,
// 0).
static void rosenbrockJacobian(const double* x, double* J) {
    J[0] = -20.0 * x[0];
    J[1] = -1.0;
    J[2] = 10.0;
    J[3] = 0.0;
}

// Powell's badly scaled function.
static void badlyScaledResiduals(const double* x, double* f) {
    f[0] = 1e4 * x[0] * x[1] - 1.0;
    f[1] = exp(-x[0]) + exp(-x[1]) - 1.0001;
}
// At the root, x1 is about 1.1e-5 and x2 about 9.1, so J[0] is about 9.1e4 while J[2] is about
// 0.11.
static void badlyScaledJacobian(const double* x, double* J) {
    J[0] = 1e4 * x[1];
    J[1] = -exp(-x[0]);
    J[2] = 1e4 * x[0];
    J[3] = -exp(-x[1]);
}

// Powell's singular function (its Jacobian is singular at the root 0).
static void powellSingularResiduals(const double* x, double* f) {
    f[0] = x[0] + 10.0 * x[1];
    f[1] = sqrt(5.0) * (x[2] - x[3]);
    f[2] = (x[1] - 2.0 * x[2]) * (x[1] - 2.0 * x[2]);
    f[3] = sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
}
// At the root a and b are both 0, so the last two rows vanish and the rank drops from 4 to 2.
static void powellSingularJacobian(const double* x, double* J) {
    int n = 4;
    double a = x[1] - 2.0 * x[2];
    double b = x[0] - x[3];
    J[0 + n * 0] = 1.0;
    J[0 + n * 1] = 10.0;
    J[1 + n * 2] = sqrt(5.0);
    J[1 + n * 3] = -sqrt(5.0);
    J[2 + n * 1] = 2.0 * a;
    J[2 + n * 2] = -4.0 * a;
    J[3 + n * 0] = 2.0 * sqrt(10.0) * b;
    J[3 + n * 3] = -2.0 * sqrt(10.0) * b;
}

// A 5 V source driving a 1 kOhm resistor and a silicon diode: the diode
// voltage v and the loop current i.
static const double diodeSaturation = 1e-12;
static const double thermalVoltage = 0.025852;
static void diodeResiduals(const double* x, double* f) {
    f[0] = x[1] - diodeSaturation * (exp(x[0] / thermalVoltage) - 1.0);
    f[1] = 5.0 - x[0] - 1000.0 * x[1];
}
static void diodeJacobian(const double* x, double* J) {
    J[0] = -diodeSaturation / thermalVoltage * exp(x[0] / thermalVoltage);
    J[1] = -1.0;
    J[2] = 1.0;
    J[3] = -1000.0;
}

// Two buses: the slack bus at 1 + 0j feeds through Z = 0.01 + 0.1j a load
// of 0.5 + 0.2j (per unit); the unknown is the load bus voltage e + jf. The
// power injected at the load bus, V2 conj((V2 - V1)/Z), must equal -S.
static const std::complex<double> lineImpedance(0.01, 0.1);
static const std::complex<double> loadPower(0.5, 0.2);
static void powerFlowResiduals(const double* x, double* f) {
    std::complex<double> v2(x[0], x[1]);
    std::complex<double> current = (v2 - 1.0) / lineImpedance;
    std::complex<double> injected = v2 * std::conj(current);
    f[0] = injected.real() + loadPower.real();
    f[1] = injected.imag() + loadPower.imag();
}
// With the current (V2 - 1) y = ir + j ii, the residuals are F1 = e ir + fi ii + 0.5 and F2 = fi
// ir - e ii + 0.2. The entries follow by the product rule, where the current changes by g + jb
// with e and by -b + jg with fi.
static void powerFlowJacobian(const double* x, double* J) {
    std::complex<double> y = 1.0 / lineImpedance;
    double g = y.real(), b = y.imag(), e = x[0], fi = x[1];
    double ir = g * (e - 1.0) - b * fi;
    double ii = g * fi + b * (e - 1.0);
    J[0] = ir + e * g + fi * b;   // dF1/de
    J[1] = fi * g - ii - e * b;   // dF2/de
    J[2] = -e * b + ii + fi * g;  // dF1/df
    J[3] = ir - fi * b - e * g;   // dF2/df
}

// Load-bus voltage by the fixed point V2 = V1 - Z conj(S / V2).
static std::vector<double> powerFlowReference() {
    std::complex<double> v2(1.0, 0.0);
    // This is the power balance solved for the V2 inside the current. The first pass gives 0.975 -
    // 0.048j, and near the solution each pass cuts the error to less than a tenth, so 200 passes
    // reach rounding level.
    for (int k = 0; k < 200; ++k) v2 = 1.0 - lineImpedance * std::conj(loadPower / v2);
    return {v2.real(), v2.imag()};
}

// Diode voltage by bisection of the loop equation, then the current.
static std::vector<double> diodeReference() {
    // g falls as v rises, from 0.005 at 0 V to a huge negative value at 5 V, so the root stays
    // between lo and hi. The halvings end near 0.574 V, which gives about 4.43e-3 A.
    double lo = 0.0, hi = 5.0;
    for (int k = 0; k < 200; ++k) {
        double v = 0.5 * (lo + hi);
        double g = (5.0 - v) / 1000.0 - diodeSaturation * (exp(v / thermalVoltage) - 1.0);
        if (g > 0)
            lo = v;
        else
            hi = v;
    }
    double v = 0.5 * (lo + hi);
    return {v, (5.0 - v) / 1000.0};
}

const std::vector<TestSystem>& testSystems() {
    // Built on the first call, so the two reference solutions are computed once and the returned
    // reference stays valid.
    static const std::vector<TestSystem> systems = {
        {"square", 1, squareResiduals, squareJacobian, {1.0}, {sqrt(2.0)}, {}},
        {"rosenbrock", 2, rosenbrockResiduals, rosenbrockJacobian, {-1.2, 1.0}, {1.0, 1.0}, {}},
        {"badlyScaled",
         2,
         badlyScaledResiduals,
         badlyScaledJacobian,
         {0.0, 1.0},
         {1.098159329699759e-05, 9.106146739867318},
         {}},
        {"powellSingular",
         4,
         powellSingularResiduals,
         powellSingularJacobian,
         {3.0, -1.0, 0.0, 1.0},
         {0.0, 0.0, 0.0, 0.0},
         {}},
        {"diode", 2, diodeResiduals, diodeJacobian, {0.0, 0.0}, diodeReference(), {1.0, 1e-3}},
        {"powerFlow",
         2,
         powerFlowResiduals,
         powerFlowJacobian,
         {1.0, 0.0},
         powerFlowReference(),
         {}},
    };
    return systems;
}
