// A positive-sequence load flow written from the circuit: bus admittance
// matrix of pi-model branches, constant-power loads, voltage-controlled
// (PV) buses and one slack bus, solved by Newton's method in polar form.
// Units are the caller's: one phase of a balanced three-phase network
// (phase-to-neutral voltages, powers per phase) or per unit.
#ifndef LOADFLOW_H
#define LOADFLOW_H

#include <complex>
#include <string>
#include <vector>

namespace loadflow {

using Complex = std::complex<double>;

enum class BusKind { PQ, PV, Slack };

struct Bus {
    std::string name;
    BusKind kind = BusKind::PQ;
    double loadP = 0.0;  // consumed
    double loadQ = 0.0;
    double generationP = 0.0;  // PV buses
    double magnitude = 0.0;    // set point of PV and slack buses
    double angle = 0.0;        // slack bus, radians
};

// A pi-model branch: series impedance between its ends and a shunt
// admittance at each end.
struct Branch {
    std::string name;
    int from = 0;
    int to = 0;
    Complex impedance;
    Complex shuntFrom;
    Complex shuntTo;
};

struct Network {
    std::vector<Bus> buses;
    std::vector<Branch> branches;

    int add(const Bus& bus);
    int find(const std::string& name) const;  // -1 when absent
    void connect(const std::string& name, int from, int to, Complex impedance, Complex shuntFrom,
                 Complex shuntTo);
};

struct Solution {
    bool converged = false;
    int iterations = 0;     // Newton steps taken
    double mismatch = 0.0;  // largest power mismatch at the end
    std::vector<Complex> voltage;
    std::vector<Complex> injection;  // V conj(I) into the network at each bus
};

struct Options {
    int maxIterations = 30;
    double tolerance = 1e-9;  // largest power mismatch accepted
    // Start magnitude of the PQ buses; 0 starts them at the slack's. (A bus
    // without load also solves its equations at zero voltage: start high.)
    double flatMagnitude = 0.0;
};

std::vector<std::vector<Complex>> admittanceMatrix(const Network& network);
Solution solve(const Network& network, const Options& options = Options());

// Power entering a branch at its from end and at its to end; their sum is
// the branch's loss.
Complex flowFrom(const Branch& branch, const std::vector<Complex>& voltage);
Complex flowTo(const Branch& branch, const std::vector<Complex>& voltage);
Complex losses(const Network& network, const std::vector<Complex>& voltage);

// Generation at a bus: what it injects plus what its load consumes.
Complex generation(const Network& network, const Solution& solution, int bus);

}  // namespace loadflow

#endif
