// The network system's symbolic Jacobian, the whole chain called as the
// network system calls it (torn part, residuals, then link 1), against
// forward-mode dual numbers of the torn part and the residuals: at the
// start point, at the solution and at perturbed iterates, with the lines'
// shunts on and off and the voltage-controlled machines in service or at
// zero power. Every one of the 354 x 354 positions agrees on the scale of
// its row and exactly the 10,220 positions of the pattern are written. Last,
// the switch between the chain and differences: the default initialization
// with the chain needs fewer residual evaluations for the same solution.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../oskarilnetwork/networkcall.h"
#include "jacobianchain.h"
#include "oskarilsystemframe.h"

namespace {

const int N = networkSize;
const size_t entries = (size_t)N * N;
const int patternSize = 10220;
const double rowTolerance = 1e-12;

// Marks the chain's temporaries before a run: a NaN that no computation
// makes, so an entry built on a temporary that no link wrote stays NaN.
const uint64_t unwrittenBits = 0x7ff80000dead0001ULL;

double unwritten() {
    double v;
    memcpy(&v, &unwrittenBits, sizeof v);
    return v;
}

// The lines' shunt switches (first slot of each line's block).
const int lineFlags[37] = {4,   42,  80,  118, 156, 194, 232, 270, 308,  340,  384,  422,  454,
                           492, 530, 568, 606, 644, 682, 720, 758, 796,  834,  872,  910,  948,
                           986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328, 1372};
// First admittance slot (Gs, Bs, Gm, Bm) of each line, in the same order.
const int lineAdmittances[37] = {
      32,   70,  108,  146,  184,  222,  260,  298,  330,  374,  412,  444,  482,
     520,  558,  596,  634,  672,  710,  748,  786,  824,  862,  900,  938,  976,
    1014, 1052, 1090, 1128, 1166, 1204, 1242, 1280, 1318, 1362, 1400};
// Active power of the seven voltage-controlled machines; 0 selects their
// zero-power relations.
const int machinePowers[7] = {1824, 1984, 2109, 2526, 2674, 2721, 2898};

bool voltageColumn(int j) { return strstr(oskarilNetworkNames[j], ".V[") != nullptr; }

struct Setting {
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
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

struct Comparison {
    int written = 0, mismatched = 0;
    double worst = 0.0;  // largest row-scaled difference of the computed entries
    std::string first;   // the first mismatches, for the message
};

struct Oracle {
    NetworkCall m;
    bool failed = false;

    const Setting setting;

    explicit Oracle(const Setting& s) : m(s.unitSelector), setting(s) {
        m.simulationInfo[simFlagWord] |= flagQuiet;
        for (int f : lineFlags) m.w[f] = s.shunts ? 1.0 : 0.0;
    }
    // From the default start the solve fails with every machine at zero
    // power: their settings take the solution with the machines in service.
    void switchMachines() {
        if (!setting.machinesInService)
            for (int p : machinePowers) m.w[p] = 0.0;
    }
    void strengthenShunts() {
        if (!setting.strongShunts) return;
        unsigned r = 12345u;
        auto uniform = [&r]() {
            r = r * 1664525u + 1013904223u;
            return (double)(r >> 8) / 16777216.0;
        };
        for (int y : lineAdmittances)
            for (int k = 0; k < 4; ++k) m.w[y + k] = 0.05 + 0.1 * uniform();
        const double z = fabs(m.w[440]) + fabs(m.w[441]);
        for (int k = 0; k < 4; ++k) m.w[slackRs + k] = z * (0.1 + 0.4 * uniform());
    }

    std::vector<double> iterate() const {
        std::vector<double> x(N);
        for (int j = 0; j < N; ++j) x[j] = m.w[oskarilNetworkSlots[j]];
        return x;
    }
    void setIterate(const std::vector<double>& x) {
        for (int j = 0; j < N; ++j) m.w[oskarilNetworkSlots[j]] = x[j];
    }

    // Torn part, residuals and the chain from link 1 on a matrix whose every
    // element holds the sentinel; a model error ends at the recovery point
    // armed here.
    std::vector<double> chain(bool markTemporaries, int32_t* result) {
        m.residuals();
        if (markTemporaries)
            for (int k = oskarilFirstChunkTemp; k <= 19729; ++k) modelTemps[k] = unwritten();
        std::vector<double> jac(entries, networkSentinel());
        int32_t request = 0, QiErr = 0;
        jmp_buf recovery;
        jmp_buf* previous = errorJump;
        failed = false;
        *result = -12345;
        if (setjmp(recovery)) {
            errorJump = previous;
            errorStatus = 0;
            functionStack = nullptr;
            failed = true;
            return jac;
        }
        errorJump = &recovery;
        *result = oskarilJacobianChunk1(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp,
                                        nullptr, nullptr, m.xd, m.y, m.w, m.z, m.timeEvents,
                                        m.simulationInfo, m.sp, &QiErr, jac.data(), N);
        errorJump = previous;
        return jac;
    }

    // The links whose temporaries no run writes, with the number of
    // entries that need them: each link's range marked alone.
    std::string waitingLinks() {
        std::string list;
        for (int link = 1; link <= oskarilChunkCount; ++link) {
            const int first = oskarilFirstChunkTemp + oskarilChunkSize * (link - 1);
            for (int k = oskarilFirstChunkTemp; k <= 19729; ++k) modelTemps[k] = 1.0;
            m.residuals();
            for (int k = first; k < first + oskarilChunkSize; ++k) modelTemps[k] = unwritten();
            int32_t result;
            const std::vector<double> jac = chain(false, &result);
            int waiting = 0;
            for (double v : jac) waiting += isnan(v) && bitsOf(v) != networkSentinelBits;
            if (waiting > 0)
                list += "  link " + std::to_string(link) + ": " + std::to_string(waiting) +
                        " entries\n";
        }
        return list;
    }

    // Unwritten positions count as the zero fill of the network system.
    Comparison compare(const std::vector<double>& jac) {
        const std::vector<double> x = iterate();
        const std::vector<double> exact = m.dualJacobian();
        double largest[2] = {0.0, 0.0};
        for (int j = 0; j < N; ++j)
            largest[voltageColumn(j)] = std::max(largest[voltageColumn(j)], fabs(x[j]));
        Comparison c;
        for (int i = 0; i < N; ++i) {
            double scale = 0.0;
            for (int j = 0; j < N; ++j)
                scale += fabs(exact[i + (size_t)N * j]) * largest[voltageColumn(j)];
            for (int j = 0; j < N; ++j) {
                const size_t e = i + (size_t)N * j;
                const bool written = bitsOf(jac[e]) != networkSentinelBits;
                c.written += written;
                const double value = written ? jac[e] : 0.0;
                const double off = fabs(value - exact[e]) * largest[voltageColumn(j)] / scale;
                if (off <= rowTolerance) {
                    c.worst = std::max(c.worst, off);
                    continue;
                }
                if (c.mismatched++ < 12)
                    c.first += "\n  (" + std::to_string(i) + ", " + std::to_string(j) + ") " +
                               oskarilNetworkNames[j] + ": chain " + std::to_string(value) +
                               ", dual " + std::to_string(exact[e]) +
                               (written ? "" : " (not written)");
            }
        }
        return c;
    }
};

// The start point, the solution (machines in service) and three iterates around it.
std::vector<std::vector<double>> iterates(Oracle& o) {
    std::vector<std::vector<double>> points;
    o.m.startValues();
    points.push_back(o.iterate());
    o.m.startValues();
    EXPECT_EQ(o.m.solve(), 0);
    o.switchMachines();
    o.strengthenShunts();
    points.push_back(o.iterate());
    const std::vector<double> x = points.back();
    double largest[2] = {0.0, 0.0};
    for (int j = 0; j < N; ++j)
        largest[voltageColumn(j)] = std::max(largest[voltageColumn(j)], fabs(x[j]));
    for (unsigned seed : {1u, 2u, 3u}) {
        std::vector<double> p(x);
        unsigned r = seed * 2654435761u;
        for (int j = 0; j < N; ++j) {
            r = r * 1664525u + 1013904223u;
            const double u = (double)(r >> 8) / 16777216.0 * 2.0 - 1.0;  // -1 .. 1
            p[j] += 0.03 * u * (fabs(x[j]) + 0.01 * largest[voltageColumn(j)]);
        }
        points.push_back(p);
    }
    return points;
}

const char* const pointNames[] = {"start", "solution", "perturbed 1", "perturbed 2", "perturbed 3"};

class OskarilJacobianOracle : public ::testing::TestWithParam<Setting> {};

// With every chain temporary marked before the run, no entry comes out
// marked: the entries read only temporaries that the run itself wrote (the
// links a failure here names are the ones still missing). The pattern is
// written whatever the values.
TEST_P(OskarilJacobianOracle, EntriesReadOnlyTemporariesOfTheSameRun) {
    Oracle o(GetParam());
    const std::vector<std::vector<double>> points = iterates(o);
    for (size_t p = 0; p < points.size(); ++p) {
        o.setIterate(points[p]);
        int32_t result;
        const std::vector<double> jac = o.chain(true, &result);
        ASSERT_FALSE(o.failed) << pointNames[p];
        EXPECT_EQ(result, 0) << pointNames[p];
        int written = 0, marked = 0;
        for (double v : jac) {
            written += bitsOf(v) != networkSentinelBits;
            marked += isnan(v) && bitsOf(v) != networkSentinelBits;
        }
        EXPECT_EQ(written, patternSize) << pointNames[p];
        ASSERT_EQ(marked, 0) << pointNames[p] << ", links whose temporaries stay unwritten:\n"
                             << o.waitingLinks();
    }
}

class OskarilJacobianOracleEverywhere : public OskarilJacobianOracle {};

TEST_P(OskarilJacobianOracleEverywhere, ChainAgreesWithDualNumbersAtEveryPosition) {
    Oracle o(GetParam());
    const std::vector<std::vector<double>> points = iterates(o);
    for (size_t p = 0; p < points.size(); ++p) {
        o.setIterate(points[p]);
        int32_t result;
        const std::vector<double> jac = o.chain(false, &result);
        ASSERT_FALSE(o.failed) << pointNames[p];
        EXPECT_EQ(result, 0) << pointNames[p];
        const Comparison c = o.compare(jac);
        EXPECT_EQ(c.written, patternSize) << pointNames[p];
        EXPECT_EQ(c.mismatched, 0) << pointNames[p] << c.first;
        printf("%s, %s: largest row-scaled difference %.3g\n", GetParam().name, pointNames[p],
               c.worst);
    }
}

const Setting settings[] = {
    {"Default", 0.0, true, true, false},
    {"ShuntsOff", 0.0, false, true, false},
    {"MachinesAtZeroPower", 0.0, true, false, false},
    {"ShuntsOffMachinesAtZeroPower", 0.0, false, false, false},
    {"PerUnit", 1.0, true, true, false},
    {"StrongShunts", 0.0, true, true, true},
    {"StrongShuntsMachinesAtZeroPower", 0.0, true, false, true},
};

std::string settingName(const ::testing::TestParamInfo<Setting>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Settings, OskarilJacobianOracle, ::testing::ValuesIn(settings),
                         settingName);
INSTANTIATE_TEST_SUITE_P(Settings, OskarilJacobianOracleEverywhere, ::testing::ValuesIn(settings),
                         settingName);

struct Initialization {
    std::vector<double> w, exitW;
    int32_t calls = 0, jacobians = 0;
    int32_t status = 0, exitStatus = 0;
};

// The model's default initialization through the driver, then the
// evaluation at the exit of initialization.
Initialization initialize(int32_t symbolic) {
    oskarilNetworkSymbolicJacobian = symbolic;
    Initialization r;
    OskarilCall m;
    m.simulationInfo[simFlagWord] |= flagQuiet;
    r.status = m.call(requestInitialize);
    r.calls = oskarilSolverCallCounts[4];
    r.jacobians = oskarilSolverJacobianCounts[4];
    r.w.assign(m.w, m.w + oskarilAuxiliaries);
    eventState = 4;
    r.exitStatus = m.call(requestInitialize);
    r.exitW.assign(m.w, m.w + oskarilAuxiliaries);
    return r;
}

TEST(OskarilJacobianSwitch, ChainInitializesWithFewerEvaluationsThanDifferences) {
    const int32_t setting = oskarilNetworkSymbolicJacobian;
    const Initialization differences = initialize(0);
    const Initialization chain = initialize(1);
    const Initialization again = initialize(1);
    oskarilNetworkSymbolicJacobian = setting;
    ASSERT_EQ(differences.status, 0);
    ASSERT_EQ(chain.status, 0);
    ASSERT_EQ(chain.exitStatus, 0);
    // Every difference Jacobian costs one evaluation per iteration variable.
    const int32_t differenceEvaluations = differences.calls + N * differences.jacobians;
    printf("differences: %d solver calls, %d Jacobians, %d evaluations; chain: %d calls, %d "
           "Jacobians\n",
           differences.calls, differences.jacobians, differenceEvaluations, chain.calls,
           chain.jacobians);
    EXPECT_LT(chain.calls, differenceEvaluations);
    EXPECT_GT(chain.jacobians, 0);
    double largest[2] = {0.0, 0.0};
    for (int j = 0; j < N; ++j)
        largest[voltageColumn(j)] = std::max(largest[voltageColumn(j)],
                                             fabs(differences.w[oskarilNetworkSlots[j]]));
    for (int j = 0; j < N; ++j) {
        const int s = oskarilNetworkSlots[j];
        EXPECT_NEAR(chain.w[s], differences.w[s], 1e-9 * largest[voltageColumn(j)])
            << oskarilNetworkNames[j];
    }
    for (int i = 0; i < oskarilAuxiliaries; ++i) {
        ASSERT_EQ(bitsOf(again.w[i]), bitsOf(chain.w[i])) << "w[" << i << "]";
        ASSERT_EQ(bitsOf(chain.exitW[i]), bitsOf(chain.w[i])) << "w[" << i << "] at the exit";
    }
}

}  // namespace
