/*
 * Finds the bus voltages at which each bus's power balance holds, by Newton steps on voltage
 * angles and magnitudes. The caller builds a Network, whose branches refer to buses by index, and
 * solve turns it into an admittance matrix, then repeats currents, mismatches, Jacobian and a
 * dense linear solve until the worst mismatch is within tolerance. The resulting Solution feeds
 * the branch flows, losses and generation, which expect voltages in the network's own bus order.
 */
#include "loadflow.h"

#include <math.h>

#include <utility>

namespace loadflow {

// The returned index is what branches and Solution vectors use, so the order of buses must not
// change afterwards.
int Network::add(const Bus& bus) {
    buses.push_back(bus);
    return (int)buses.size() - 1;
}

// Where names repeat, the earliest bus added wins.
int Network::find(const std::string& name) const {
    for (size_t i = 0; i < buses.size(); ++i)
        if (buses[i].name == name) return (int)i;
    return -1;
}

void Network::connect(const std::string& name, int from, int to, Complex impedance,
                      Complex shuntFrom, Complex shuntTo) {
    branches.push_back(Branch{name, from, to, impedance, shuntFrom, shuntTo});
}

std::vector<std::vector<Complex>> admittanceMatrix(const Network& network) {
    const size_t n = network.buses.size();
    std::vector<std::vector<Complex>> Y(n, std::vector<Complex>(n));
    for (const Branch& b : network.branches) {
        // The impedance must be nonzero.
        const Complex y = 1.0 / b.impedance;
        // Sums, so parallel branches between the same buses add up. A reactance of 0.5 has y =
        // -j2: it puts -j2 on both diagonals and +j2 off them.
        Y[b.from][b.from] += y + b.shuntFrom;
        Y[b.to][b.to] += y + b.shuntTo;
        Y[b.from][b.to] -= y;
        Y[b.to][b.from] -= y;
    }
    return Y;
}

namespace {

// Gaussian elimination with partial pivoting; A is overwritten.
bool solveDense(std::vector<std::vector<double>>& A, std::vector<double>& b) {
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (fabs(A[r][c]) > fabs(A[pivot][c])) pivot = r;
        if (A[pivot][c] == 0.0) return false;
        std::swap(A[c], A[pivot]);
        std::swap(b[c], b[pivot]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = A[r][c] / A[c][c];
            if (f == 0.0) continue;
            // Starting at k = c also clears the eliminated column; f was taken beforehand, so
            // overwriting A[r][c] is harmless.
            for (size_t k = c; k < n; ++k) A[r][k] -= f * A[c][k];
            b[r] -= f * b[c];
        }
    }
    // Back substitution from the last row; b[k] beyond c already holds solved unknowns, so b ends
    // up as the solution.
    for (size_t c = n; c-- > 0;) {
        double s = b[c];
        for (size_t k = c + 1; k < n; ++k) s -= A[c][k] * b[k];
        b[c] = s / A[c][c];
    }
    return true;
}

std::vector<Complex> currents(const std::vector<std::vector<Complex>>& Y,
                              const std::vector<Complex>& V) {
    std::vector<Complex> I(V.size());
    for (size_t i = 0; i < V.size(); ++i)
        for (size_t k = 0; k < V.size(); ++k) I[i] += Y[i][k] * V[k];
    return I;
}

}  // namespace

Solution solve(const Network& network, const Options& options) {
    const size_t n = network.buses.size();
    const std::vector<std::vector<Complex>> Y = admittanceMatrix(network);
    std::vector<double> Va(n, 0.0), Vm(n, 0.0);
    std::vector<int> angles, magnitudes;  // unknowns: angles of PV and PQ, magnitudes of PQ
    double startAngle = 0.0, startMagnitude = options.flatMagnitude;
    for (size_t i = 0; i < n; ++i)
        if (network.buses[i].kind == BusKind::Slack) {
            startAngle = network.buses[i].angle;
            if (options.flatMagnitude == 0.0) startMagnitude = network.buses[i].magnitude;
        }
    for (size_t i = 0; i < n; ++i) {
        const Bus& bus = network.buses[i];
        if (bus.kind == BusKind::Slack) {
            Va[i] = bus.angle;
            Vm[i] = bus.magnitude;
            continue;
        }
        Va[i] = startAngle;
        angles.push_back((int)i);
        if (bus.kind == BusKind::PV) {
            // A PV bus stays out of the magnitudes list, so no step moves its set point; its
            // reactive power follows from the solution.
            Vm[i] = bus.magnitude;
        } else {
            Vm[i] = startMagnitude;
            magnitudes.push_back((int)i);
        }
    }

    Solution solution;
    std::vector<Complex> V(n);
    const size_t na = angles.size(), m = na + magnitudes.size();
    for (int iteration = 0;; ++iteration) {
        for (size_t i = 0; i < n; ++i) V[i] = std::polar(Vm[i], Va[i]);
        const std::vector<Complex> I = currents(Y, V);
        std::vector<Complex> S(n);
        for (size_t i = 0; i < n; ++i) S[i] = V[i] * std::conj(I[i]);

        std::vector<double> F(m);
        double worst = 0.0;
        for (size_t r = 0; r < m; ++r) {
            const bool active = r < na;
            const Bus& bus = network.buses[active ? angles[r] : magnitudes[r - na]];
            const Complex s = S[active ? angles[r] : magnitudes[r - na]];
            // Computed less specified injection. A 0.6 load at a flat, shunt-free start injects
            // nothing, so its row is 0 - (0 - 0.6) = 0.6.
            F[r] = active ? s.real() - (bus.generationP - bus.loadP) : s.imag() + bus.loadQ;
            worst = fmax(worst, fabs(F[r]));
        }
        // Stored before either exit test, so a solve that fails still returns its last state and
        // mismatch.
        solution.iterations = iteration;
        solution.mismatch = worst;
        solution.voltage = V;
        solution.injection = S;
        if (worst <= options.tolerance) {
            solution.converged = true;
            break;
        }
        // Checked after the mismatch, so a limit of 30 allows 30 steps and 31 evaluations.
        if (iteration == options.maxIterations) break;

        // dS/dVa and dS/dVm of S = diag(V) conj(Y V).
        auto dSdVa = [&](int i, int k) {
            Complex t = -Y[i][k] * V[k];
            if (i == k) t += I[i];
            return Complex(0.0, 1.0) * V[i] * std::conj(t);
        };
        // Dividing by Vm[k] leaves the unit phasor, so the magnitude must not be zero.
        auto dSdVm = [&](int i, int k) {
            Complex t = V[i] * std::conj(Y[i][k] * V[k] / Vm[k]);
            if (i == k) t += std::conj(I[i]) * V[i] / Vm[i];
            return t;
        };
        // Rows and columns share one order, angles first and then magnitudes, which keeps J
        // square.
        std::vector<std::vector<double>> J(m, std::vector<double>(m));
        for (size_t r = 0; r < m; ++r) {
            const bool active = r < na;
            const int i = active ? angles[r] : magnitudes[r - na];
            for (size_t c = 0; c < m; ++c) {
                const Complex d = c < na ? dSdVa(i, angles[c]) : dSdVm(i, magnitudes[c - na]);
                J[r][c] = active ? d.real() : d.imag();
            }
        }
        // Newton solves J dx = -F; solveDense leaves dx in F, and a singular J ends the loop
        // unconverged.
        for (double& f : F) f = -f;
        if (!solveDense(J, F)) break;
        for (size_t c = 0; c < na; ++c) Va[angles[c]] += F[c];
        for (size_t c = na; c < m; ++c) Vm[magnitudes[c - na]] += F[c];
    }
    return solution;
}

// With ends 1 and 0.9 - j0.3 across j0.5, the current is 0.6 - j0.2 and the flow 0.6 + j0.2;
// flowTo gives -0.6, leaving j0.2 as loss.
Complex flowFrom(const Branch& branch, const std::vector<Complex>& voltage) {
    const Complex Vf = voltage[branch.from], Vt = voltage[branch.to];
    const Complex I = (Vf - Vt) / branch.impedance + branch.shuntFrom * Vf;
    return Vf * std::conj(I);
}

Complex flowTo(const Branch& branch, const std::vector<Complex>& voltage) {
    const Complex Vf = voltage[branch.from], Vt = voltage[branch.to];
    const Complex I = (Vt - Vf) / branch.impedance + branch.shuntTo * Vt;
    return Vt * std::conj(I);
}

// The imaginary part nets series reactive loss against the shunts' charging, so it can be
// negative.
Complex losses(const Network& network, const std::vector<Complex>& voltage) {
    Complex sum;
    for (const Branch& b : network.branches) sum += flowFrom(b, voltage) + flowTo(b, voltage);
    return sum;
}

Complex generation(const Network& network, const Solution& solution, int bus) {
    const Bus& b = network.buses[bus];
    return solution.injection[bus] + Complex(b.loadP, b.loadQ);
}

}  // namespace loadflow
