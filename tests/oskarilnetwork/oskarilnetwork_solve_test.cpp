// The network system's solve on the system frame: the default start
// converges without continuation in both unit systems to a balanced state
// that holds every machine's voltage and power set points, the per-unit
// solution is the physical one scaled, a new request solves bit for bit
// alike, and a failed plain solve is retried by the continuation once.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "networkcall.h"

namespace {

const char homotopyText[] = "Trying to solve non-linear system using global homotopy-method.";

int countCaptured(const std::string& text) {
    int n = 0;
    for (const std::string& t : capturedTexts()) n += t == text;
    return n;
}

std::string capturedDump() {
    std::string all;
    for (const std::string& t : capturedTexts()) all += "[" + t + "]";
    return all;
}

const int busBases[23] = {1495, 1507, 1519, 1531, 1543, 1555, 1567, 1579, 1591, 1603, 1615, 1627,
                          1639, 1651, 1663, 1675, 1687, 1699, 1711, 1723, 1735, 1747, 1759};
// The slots of the voltages (1000 times the base kV) the start values use.
const int voltageSets[19] = {53,  167, 243,  319,  351,  395,  433,  541,  693, 731,
                             845, 959, 997, 1187, 1225, 1301, 1339, 1383, 2687};

// Voltage-controlled machines: bus, current slots, own current (else the
// bus current), active-power slot, first set-point slot.
struct Machine {
    const char* name;
    int bus, current;
    bool own;
    int power, setPoint;
};
const Machine machines[] = {
    {"zAVUNS3.VURDELI_SM", 1555, 1837, true, 1824, 1817},
    {"kUVRAS3.KUVRASC_SM", 1591, 1997, true, 1984, 1977},
    {"kFN__S3.KFNSC_SM", 1615, 2122, true, 2109, 2102},
    {"k_NAVUS3.K_NAVU_SM", 1735, 1741, false, 2526, 2519},
    {"nOLKAS3.NOLAKSC_SM", 1723, 1729, false, 2674, 2667},
    {"n_KELS3.N_KELSC_SM", 1543, 2734, true, 2721, 2714},
    {"pELDUS3.PELDSC_SM", 1651, 1657, false, 2898, 2891},
};

std::vector<double> iterate(const NetworkCall& m) {
    std::vector<double> x(networkSize);
    for (int j = 0; j < networkSize; ++j) x[j] = m.w[oskarilNetworkSlots[j]];
    return x;
}

bool isVoltage(int j) { return std::string(oskarilNetworkNames[j]).find(".V[") != std::string::npos; }

// The largest magnitude of the voltages (kind 1) and of the currents (kind 0).
void typicalMagnitudes(const NetworkCall& m, double largest[2]) {
    largest[0] = largest[1] = 0.0;
    for (int j = 0; j < networkSize; ++j)
        largest[isVoltage(j)] = std::max(largest[isVoltage(j)], fabs(m.w[oskarilNetworkSlots[j]]));
}

// Largest residual over its row's scale: the sum over the variables of
// |df_i/dx_j| times the largest magnitude of the variable's kind.
double rowScaledResidual(NetworkCall& m) {
    const std::vector<double> jac = m.dualJacobian();
    double largest[2];
    typicalMagnitudes(m, largest);
    const std::vector<double> f = m.residuals();
    double worst = 0.0;
    for (int i = 0; i < networkSize; ++i) {
        double scale = 0.0;
        for (int j = 0; j < networkSize; ++j)
            scale += fabs(jac[i + (size_t)networkSize * j]) * largest[isVoltage(j)];
        worst = std::max(worst, fabs(f[i]) / scale);
    }
    return worst;
}

class OskarilNetworkUnits : public ::testing::TestWithParam<double> {};

TEST_P(OskarilNetworkUnits, DefaultStartConvergesToTheBalancedSetPointState) {
    const double unitSelector = GetParam();
    NetworkCall m(unitSelector);
    startCapture();
    ASSERT_EQ(m.solve(), 0) << capturedDump();
    EXPECT_EQ(countCaptured(homotopyText), 0) << capturedDump();
    EXPECT_EQ(errorStatus, 0);
    EXPECT_LE(rowScaledResidual(m), 1e-10);
    // Volts per model unit of voltage.
    const double volts = unitSelector == 0.0 ? 1.0 : 63000.0;
    double largest[2];
    typicalMagnitudes(m, largest);
    int inService = 0;
    for (const Machine& g : machines) {
        if (m.w[g.power] == 0.0) continue;
        inService++;
        for (int k = 0; k < 3; ++k) {
            const Complex v = m.at(g.bus + 2 * k), i = m.at(g.current + 2 * k);
            const double set = m.w[g.setPoint + 2 * k];
            EXPECT_NEAR(std::abs(v), set, 1e-9 * set) << g.name << " phase " << k + 1;
            // The machine feeds P into the grid: its own current flows into
            // it with -P/3 per phase, the bus current out of the lines with P/3.
            const double phasePower = (v * std::conj(i)).real();
            const double expected = (g.own ? -1.0 : 1.0) * m.w[g.power] / 3.0;
            // To the solver's accuracy on the scale of the grid's currents.
            const double tolerance = 1e-9 * fabs(expected) + 1e-10 * set * largest[0];
            EXPECT_NEAR(phasePower, expected, tolerance) << g.name << " phase " << k + 1;
        }
    }
    EXPECT_EQ(inService, 7);
    for (int b : busBases) {
        Complex v[3];
        for (int k = 0; k < 3; ++k) v[k] = m.at(b + 2 * k);
        EXPECT_LE(std::abs(negativeSequence(v)) * volts, 1e-6) << "bus at w[" << b << "]";
        EXPECT_LE(std::abs(zeroSequence(v)) * volts, 1e-6) << "bus at w[" << b << "]";
        EXPECT_GT(std::abs(positiveSequence(v)) * volts, 0.8 * 63000.0 / sqrt(3.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Units, OskarilNetworkUnits, ::testing::Values(0.0, 1.0));

// Voltages scale by the base voltage (1000 times 63 kV at every bus) and
// currents by the base power over it.
TEST(OskarilNetworkSolve, PerUnitSolutionIsThePhysicalOneScaled) {
    NetworkCall physical(0.0);
    for (int s : voltageSets) ASSERT_EQ(physical.w[s], 63000.0) << "w[" << s << "]";
    ASSERT_EQ(physical.solve(), 0);
    NetworkCall perUnit(1.0);
    ASSERT_EQ(perUnit.solve(), 0);
    const double voltage = 63000.0, current = 1e6 * perUnit.dp[1] / voltage;
    double largest[2];
    typicalMagnitudes(physical, largest);
    const std::vector<double> xp = iterate(physical), xu = iterate(perUnit);
    for (int j = 0; j < networkSize; ++j) {
        const bool v = isVoltage(j);
        EXPECT_NEAR(xu[j] * (v ? voltage : current), xp[j], 1e-9 * largest[v])
            << oskarilNetworkNames[j];
    }
}

// At the exit of initialization the driver counts a new request: the
// memory is cleared, every variable starts again from its start value, and
// the solve repeats bit for bit. A call within the same request starts from
// the solution and stays there.
TEST(OskarilNetworkSolve, NewRequestSolvesBitForBitAlike) {
    NetworkCall m;
    ASSERT_EQ(m.solve(), 0);
    std::vector<double> firstValues(m.w, m.w + oskarilAuxiliaries);
    ASSERT_EQ(m.solve(), 0);
    for (int i = 0; i < oskarilAuxiliaries; ++i)
        ASSERT_EQ(bitsOf(m.w[i]), bitsOf(firstValues[i])) << "w[" << i << "]";
    ASSERT_EQ(m.solve(false), 0);
    EXPECT_LE(rowScaledResidual(m), 1e-10);
    for (int j = 0; j < networkSize; ++j) {
        const int s = oskarilNetworkSlots[j];
        EXPECT_NEAR(m.w[s], firstValues[s], 1e-9 * 63000.0) << oskarilNetworkNames[j];
    }
}

// Stops a solve at its first call after two evaluations, when the solver
// has a search direction for the scan of its failure report.
int stopsLeft = 0;
int32_t stopOnce(int32_t evaluations, int32_t, const double*, const char* const*) {
    if (stopsLeft > 0 && evaluations >= 2) {
        stopsLeft--;
        return 1;
    }
    return 0;
}

// A plain solve stopped early fails; the continuation
// says so once (unless quiet) and reaches the plain solution.
TEST(OskarilNetworkSolve, FailedPlainSolveIsRetriedByTheContinuation) {
    NetworkCall reference;
    ASSERT_EQ(reference.solve(), 0);
    for (int quiet : {0, 1}) {
        NetworkCall m;
        if (quiet) m.simulationInfo[simFlagWord] |= flagQuiet;
        stopsLeft = 1;
        solverInterruptQuery = stopOnce;
        startCapture();
        const int32_t status = m.solve();
        solverInterruptQuery = nullptr;
        EXPECT_EQ(status, 0) << capturedDump();
        EXPECT_EQ(stopsLeft, 0);
        EXPECT_EQ(countCaptured(homotopyText), quiet ? 0 : 1) << capturedDump();
        for (int j = 0; j < networkSize; ++j) {
            const int s = oskarilNetworkSlots[j];
            EXPECT_NEAR(m.w[s], reference.w[s], 1e-9 * 63000.0) << oskarilNetworkNames[j];
        }
    }
}

}  // namespace
