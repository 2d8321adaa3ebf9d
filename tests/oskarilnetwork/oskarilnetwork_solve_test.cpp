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
#include "nonlinear.h"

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
const int voltageSets[19] = {53,  167, 243, 319,  351,  395,  433,  541,  693, 731,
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

namespace {

const char firstFailedText[] = "First evaluation failed for non-linear solver.\n";
const char capacityText[] =
    "Internal error: The capacity for solving nonlinear systems of equations, QNLmax, needs to be "
    "increased";

const char attemptText[] = "Non-linear solver will attempt to handle this problem.\n";

bool startsWith(const std::string& s, const std::string& p) {
    return s.compare(0, p.size(), p) == 0;
}
bool endsWith(const std::string& s, const std::string& e) {
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// A start voltage of 0 at TIRKOS3 stops the very first evaluation at the
// load's VREL and the solver sees status -1; the plain solve fails, the
// continuation is tried once and fails as well. Quiet, none of the three
// messages of the system is logged (nor the model error).
TEST(OskarilNetworkSolve, FailedFirstEvaluationIsReportedAndFails) {
    for (int quiet : {0, 1}) {
        NetworkCall m;
        if (quiet) m.simulationInfo[simFlagWord] |= flagQuiet;
        m.w[433] = 0.0;
        startCapture();
        EXPECT_EQ(m.solve(), 1);
        EXPECT_EQ(errorStatus, 0);
        const std::vector<std::string> texts = capturedTexts();
        if (quiet) {
            EXPECT_EQ(countCaptured(firstFailedText), 0);
            EXPECT_EQ(countCaptured(attemptText), 0);
            EXPECT_EQ(countCaptured(homotopyText), 0);
        } else {
            ASSERT_GE(texts.size(), 3u);
            EXPECT_TRUE(startsWith(texts[1],
                                   "\nModel error - division by zero: (((0.3333333333333333*("
                                   "network_QBX.TIRKOS3.V[1, 1].re+"));
            EXPECT_TRUE(endsWith(texts[1], ") / (tIRKOS3.TIRKOD.pQ_Load_base.Vo) = (0) / (0)\n"));
            EXPECT_EQ(texts[2], firstFailedText);
            EXPECT_EQ(countCaptured(firstFailedText), 1);
            EXPECT_GE(countCaptured(attemptText), 1);
            EXPECT_EQ(countCaptured(homotopyText), 1);
        }
    }
}

// A capacity below the system's number: the message (also when quiet) and
// no solve; the iteration variables keep their start values.
TEST(OskarilNetworkSolve, CapacityBelowTheSystemNumberStopsBeforeSolving) {
    NetworkCall reference;
    reference.startValues();
    NetworkCall m;
    m.simulationInfo[simFlagWord] |= flagQuiet;
    const int32_t capacity = QNLmax;
    QNLmax = 4;
    startCapture();
    const int32_t status = m.solve();
    QNLmax = capacity;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(countCaptured(capacityText), 1) << capturedDump();
    for (int j = 0; j < networkSize; ++j) {
        const int s = oskarilNetworkSlots[j];
        EXPECT_EQ(bitsOf(m.w[s]), bitsOf(reference.w[s])) << oskarilNetworkNames[j];
    }
}

// With QiErr set on entry or the section closed nothing is touched; a
// non-zero errorStatus still reaches QiErr.
TEST(OskarilNetworkSolve, EntryTestLeavesEverythingAlone) {
    struct Case {
        int32_t QiErr, active, error, expected;
    } cases[] = {{1, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {-999, 1, 0, -999}};
    for (const Case& c : cases) {
        NetworkCall m;
        std::vector<double> before(m.w, m.w + oskarilAuxiliaries);
        initializationCount += 1;
        sectionActive = c.active;
        errorStatus = c.error;
        int32_t request = 0, QiErr = c.QiErr;
        oskarilNonlinearSystem5(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                                nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp,
                                &QiErr);
        EXPECT_EQ(QiErr, c.expected);
        for (int i = 0; i < oskarilAuxiliaries; ++i)
            ASSERT_EQ(bitsOf(m.w[i]), bitsOf(before[i])) << "w[" << i << "]";
        errorStatus = 0;
    }
}

}  // namespace
