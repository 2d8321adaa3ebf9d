// The dual-number oracle of the network Jacobian chain (jacobianoracle.h).
#include "jacobianoracle.h"

#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <algorithm>

#include "chainlink.h"
#include "jacobianchain.h"
#include "oskarilsystemframe.h"

namespace {

const int N = oracleSize;
const size_t entries = (size_t)N * N;
const int lastTemporary = 19729;

// Marks the chain's temporaries before a run: a NaN that no computation
// makes, so an entry built on a temporary that no link wrote stays NaN.
const uint64_t unwrittenBits = 0x7ff80000dead0001ULL;

// The bits are copied with memcpy because the payload is what tells this NaN from others, and a
// conversion of the number would lose it.
double unwritten() {
    double v;
    memcpy(&v, &unwrittenBits, sizeof v);
    return v;
}

// First admittance slot (Gs, Bs, Gm, Bm) of each line, in the order of
// oracleLineFlags.
const int lineAdmittances[oracleLineCount] = {
    32,   70,   108,  146,  184,  222,  260,  298,  330,  374,  412, 444, 482,
    520,  558,  596,  634,  672,  710,  748,  786,  824,  862,  900, 938, 976,
    1014, 1052, 1090, 1128, 1166, 1204, 1242, 1280, 1318, 1362, 1400};
// Active power of the seven voltage-controlled machines; 0 selects their
// zero-power relations.
const int machinePowers[7] = {1824, 1984, 2109, 2526, 2674, 2721, 2898};

}  // namespace

// Index k here, bit k of linesOff and index k of lineAdmittances mean the same line, so the tables
// must keep one order. The distance between the two slots varies (4 to 32, but 308 to 330), so
// neither table can be derived from the other.
const int oracleLineFlags[oracleLineCount] = {
    4,   42,   80,   118,  156,  194,  232,  270,  308,  340,  384, 422, 454,
    492, 530,  568,  606,  644,  682,  720,  758,  796,  834,  872, 910, 948,
    986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328, 1372};

const char* const oraclePointNames[5] = {"start", "solution", "perturbed 1", "perturbed 2",
                                         "perturbed 3"};

// The result also serves as an index 0 or 1 into the `largest` arrays, which keep voltages apart
// from the other unknowns.
bool oracleVoltageColumn(int j) { return strstr(oskarilNetworkNames[j], ".V[") != nullptr; }

// The payload of a mark is not compared, since arithmetic need not preserve it: a NaN other than
// the matrix sentinel counts.
bool oracleMarked(double v) { return isnan(v) && bitsOf(v) != networkSentinelBits; }

JacobianOracle::JacobianOracle(const OracleSetting& s) : m(s.unitSelector), setting(s) {
    m.simulationInfo[simFlagWord] |= flagQuiet;
    for (int k = 0; k < oracleLineCount; ++k) {
        // With shunts true and linesOff = 9 (bits 0 and 3), slots 4 and 118 become 0.0 and the
        // other lines stay at 1.0.
        const bool off = !s.shunts || ((s.linesOff >> k) & 1u);
        m.w[oracleLineFlags[k]] = off ? 0.0 : 1.0;
    }
}

void JacobianOracle::switchMachines() {
    if (!setting.machinesInService)
        for (int p : machinePowers) m.w[p] = 0.0;
}

void JacobianOracle::strengthenShunts() {
    if (!setting.strongShunts) return;
    unsigned r = 12345u;
    // The fixed seed repeats the same sequence on each call; the upper 24 bits over 2^24 give a
    // value from 0 up to but excluding 1.
    auto uniform = [&r]() {
        r = r * 1664525u + 1013904223u;
        return (double)(r >> 8) / 16777216.0;
    };
    for (int y : lineAdmittances)
        for (int k = 0; k < 4; ++k) m.w[y + k] = 0.05 + 0.1 * uniform();
    // The four source slots land between 0.1 z and 0.5 z, so z = 2 gives 0.2 to 1.0.
    const double z = fabs(m.w[440]) + fabs(m.w[441]);
    for (int k = 0; k < 4; ++k) m.w[slackRs + k] = z * (0.1 + 0.4 * uniform());
}

std::vector<double> JacobianOracle::iterate() const {
    std::vector<double> x(N);
    for (int j = 0; j < N; ++j) x[j] = m.w[oskarilNetworkSlots[j]];
    return x;
}

// Only the unknowns change here; chain() must run afterwards to bring the residuals and
// temporaries to this point.
void JacobianOracle::setIterate(const std::vector<double>& x) {
    for (int j = 0; j < N; ++j) m.w[oskarilNetworkSlots[j]] = x[j];
}

std::vector<double> JacobianOracle::chain(bool markTemporaries, int32_t* result) {
    m.residuals();
    if (markTemporaries)
        for (int k = oskarilFirstChunkTemp; k <= lastTemporary; ++k) modelTemps[k] = unwritten();
    std::vector<double> jac(entries, networkSentinel());
    *result = -12345;
    // Link 1 leads into the links behind it, so one call runs the chain. After a model error the
    // matrix may be only partly written.
    failed = !callChainLink(oskarilJacobianChunk1, m, 0, jac.data(), N, result);
    return jac;
}

std::string JacobianOracle::waitingLinks() {
    std::string list;
    for (int link = 1; link <= oskarilChunkCount; ++link) {
        const int first = oskarilFirstChunkTemp + oskarilChunkSize * (link - 1);
        // Everything outside the examined range gets a finite value, so that a marked entry points
        // to this link alone.
        for (int k = oskarilFirstChunkTemp; k <= lastTemporary; ++k) modelTemps[k] = 1.0;
        m.residuals();
        for (int k = first; k < first + oskarilChunkSize; ++k) modelTemps[k] = unwritten();
        int32_t result;
        // Passing false keeps the marks just set; true would mark every link's range again.
        const std::vector<double> jac = chain(false, &result);
        int waiting = 0;
        for (double v : jac) waiting += oracleMarked(v);
        if (waiting > 0)
            list +=
                "  link " + std::to_string(link) + ": " + std::to_string(waiting) + " entries\n";
    }
    return list;
}

// The model must still be at the iterate that produced jac, because the dual Jacobian is taken at
// the current slots.
OracleComparison JacobianOracle::compare(const std::vector<double>& jac) {
    const std::vector<double> x = iterate();
    const std::vector<double> exact = m.dualJacobian();
    double largest[2] = {0.0, 0.0};
    for (int j = 0; j < N; ++j)
        largest[oracleVoltageColumn(j)] = std::max(largest[oracleVoltageColumn(j)], fabs(x[j]));
    OracleComparison c;
    // The scale is the row's sum of absolute entries times their columns' largest unknown. Entries
    // 2 (voltages up to 100) and 30 (others up to 10) give 200 + 300 = 500, so an error of 1e-9 in
    // the first counts as 2e-10 and fails.
    for (int i = 0; i < N; ++i) {
        double scale = 0.0;
        for (int j = 0; j < N; ++j)
            scale += fabs(exact[i + (size_t)N * j]) * largest[oracleVoltageColumn(j)];
        for (int j = 0; j < N; ++j) {
            const size_t e = i + (size_t)N * j;
            const bool written = bitsOf(jac[e]) != networkSentinelBits;
            c.written += written;
            const double value = written ? jac[e] : 0.0;
            const double off = fabs(value - exact[e]) * largest[oracleVoltageColumn(j)] / scale;
            // A NaN fails this test and so counts as a mismatch, be it from the chain's value or
            // from a row whose scale is zero.
            if (off <= oracleRowTolerance) {
                c.worst = std::max(c.worst, off);
                continue;
            }
            if (c.mismatched++ < 12)
                c.first += "\n  (" + std::to_string(i) + ", " + std::to_string(j) + ") " +
                           oskarilNetworkNames[j] + ": chain " + std::to_string(value) + ", dual " +
                           std::to_string(exact[e]) + (written ? "" : " (not written)");
        }
    }
    return c;
}

std::vector<std::vector<double>> oracleIterates(JacobianOracle& o) {
    std::vector<std::vector<double>> points;
    o.m.startValues();
    points.push_back(o.iterate());
    o.m.startValues();
    o.solveStatus = o.m.solve();
    // Machines and shunts change only after the solve, and the model keeps them, so later chain
    // runs use the changed data at every point, the start point included.
    o.switchMachines();
    o.strengthenShunts();
    points.push_back(o.iterate());
    const std::vector<double> x = points.back();
    double largest[2] = {0.0, 0.0};
    for (int j = 0; j < N; ++j)
        largest[oracleVoltageColumn(j)] = std::max(largest[oracleVoltageColumn(j)], fabs(x[j]));
    for (unsigned seed : {1u, 2u, 3u}) {
        std::vector<double> p(x);
        unsigned r = seed * 2654435761u;
        for (int j = 0; j < N; ++j) {
            r = r * 1664525u + 1013904223u;
            const double u = (double)(r >> 8) / 16777216.0 * 2.0 - 1.0;  // -1 .. 1
            // The share of the largest value moves unknowns that are zero, too: with a largest
            // value of 1000, x = 0 shifts by up to 0.3 and x = 200 by up to 6.3.
            p[j] += 0.03 * u * (fabs(x[j]) + 0.01 * largest[oracleVoltageColumn(j)]);
        }
        points.push_back(p);
    }
    return points;
}
