// The network Jacobian chain against forward-mode dual numbers of the torn
// part and the residuals, shared by the test programs of this folder and
// compiled once: a model call with chosen shunt switches, machine modes and
// units, the chain run from link 1 on a matrix of sentinels, and the
// row-scaled comparison of every position with the dual-number Jacobian.
#ifndef OSKARIL_TEST_JACOBIANORACLE_H
#define OSKARIL_TEST_JACOBIANORACLE_H

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "../oskarilnetwork/networkcall.h"

const int oracleSize = networkSize;
const int oraclePatternSize = 10220;
// Largest row-scaled difference an entry may show.
const double oracleRowTolerance = 1e-12;
// The lines' shunt switches (first slot of each line's block).
const int oracleLineCount = 37;
extern const int oracleLineFlags[oracleLineCount];

struct OracleSetting {
    const char* name;
    double unitSelector;
    bool shunts;
    bool machinesInService;
    // The data's admittances are so small that their terms vanish below the
    // tolerance, and the slack source has no impedance; this setting puts
    // every admittance element at order 0.1 and gives the source an
    // impedance of the lines' order (after the solve), so that each shunt and
    // source term shows.
    bool strongShunts;
    // Lines (bit k: line k of oracleLineFlags) whose shunts are off while
    // the others follow `shunts`: a mix that no all-on or all-off run shows.
    uint64_t linesOff;
};

// The setting's name in test messages.
inline void PrintTo(const OracleSetting& s, std::ostream* os) { *os << s.name; }

struct OracleComparison {
    int written = 0, mismatched = 0;
    double worst = 0.0;  // largest row-scaled difference of the computed entries
    std::string first;   // the first mismatches, for the message
};

struct JacobianOracle {
    NetworkCall m;
    bool failed = false;
    int32_t solveStatus = 0;  // of the solve oracleIterates makes
    const OracleSetting setting;

    explicit JacobianOracle(const OracleSetting& s);
    // From the default start the solve fails with every machine at zero
    // power: their settings take the solution with the machines in service.
    void switchMachines();
    void strengthenShunts();

    std::vector<double> iterate() const;
    void setIterate(const std::vector<double>& x);

    // Torn part, residuals and the chain from link 1 on a matrix whose every
    // element holds the sentinel; a model error ends at the recovery point
    // armed here. markTemporaries first sets every chain temporary to a NaN
    // no computation makes.
    std::vector<double> chain(bool markTemporaries, int32_t* result);
    // The links whose temporaries no run writes, with the number of
    // entries that need them: each link's range marked alone.
    std::string waitingLinks();
    // Unwritten positions count as the zero fill of the network system.
    OracleComparison compare(const std::vector<double>& jac);
};

// The start point, the solution and three iterates around it; the solve
// runs with the setting's switches, then the machines and shunts change.
std::vector<std::vector<double>> oracleIterates(JacobianOracle& o);
extern const char* const oraclePointNames[5];

bool oracleVoltageColumn(int j);
// True when a marked temporary reached the value.
bool oracleMarked(double v);

#endif
