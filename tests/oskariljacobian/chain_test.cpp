// The network Jacobian chain as one call from link 1, at real iterates of
// the network system: the result mapping of the links, and what a model
// error in a link leaves behind (the temporaries written before it hold the
// new values, all later ones those of the previous run, and the matrix the
// zero fill, since the assembly never ran).
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <string>
#include <vector>

#include "../oskarilnetwork/networkcall.h"
#include "capture.h"
#include "chainlink.h"
#include "jacobianchain.h"

namespace {

const int N = networkSize;
const size_t entries = (size_t)N * N;
const int firstTemp = oskarilFirstChunkTemp, lastTemp = 19729;
const int firstAssemblyTemp = firstTemp + oskarilChunkCount * oskarilChunkSize;

int linkOf(int k) { return k >= firstAssemblyTemp ? 76 : (k - firstTemp) / oskarilChunkSize + 1; }

struct Chain {
    NetworkCall m;
    std::vector<double> jac = std::vector<double>(entries, 0.0);
    bool failed = false;
    int32_t result = -12345;

    // Torn part and residuals at the iterate in w, the zero fill, then the
    // chain from link 1; a model error ends at the recovery point armed here.
    void run() {
        m.residuals();
        std::fill(jac.begin(), jac.end(), 0.0);
        result = -12345;
        failed = !callChainLink(oskarilJacobianChunk1, m, 0, jac.data(), N, &result);
    }

    std::vector<uint64_t> temporaries() const {
        std::vector<uint64_t> t;
        for (int k = firstTemp; k <= lastTemp; ++k) t.push_back(bitsOf(modelTemps[k]));
        return t;
    }
    void setTemporaries(const std::vector<uint64_t>& t) {
        for (int k = firstTemp; k <= lastTemp; ++k) memcpy(&modelTemps[k], &t[k - firstTemp], 8);
    }

    // Scales the six voltage components of a bus's iteration variables.
    void scaleBus(const char* bus, double factor) {
        const std::string prefix = std::string("network_QBX.") + bus + ".V[";
        int found = 0;
        for (int j = 0; j < N; ++j)
            if (std::string(oskarilNetworkNames[j]).compare(0, prefix.size(), prefix) == 0) {
                m.w[oskarilNetworkSlots[j]] *= factor;
                found++;
            }
        EXPECT_EQ(found, 6) << bus;
    }
};

typedef int32_t (*Link)(OSKARIL_CHAIN_PARAMETERS);

TEST(OskarilJacobianChain, LinksPassOnlyOneAndTwoUp) {
    const struct {
        int32_t successor, result;
    } table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}, {-2, 0}, {INT32_MIN, 0}};
    for (const auto& row : table)
        EXPECT_EQ(chainResult(row.successor), row.result) << row.successor;
}

// The chain returns 0 from whichever link it is entered, the assembly too.
TEST(OskarilJacobianChain, WholeChainAndItsTailReturnZero) {
    Chain c;
    c.m.simulationInfo[simFlagWord] |= flagQuiet;
    ASSERT_EQ(c.m.solve(), 0);
    c.run();
    ASSERT_FALSE(c.failed);
    EXPECT_EQ(c.result, 0);
    int32_t request = 0, QiErr = 0;
    const Link tail[] = {oskarilJacobianChunk60, oskarilJacobianChunk74, oskarilJacobianChunk75,
                         oskarilJacobianAssembly};
    for (Link link : tail) {
        EXPECT_EQ(link(&request, &c.m.levelDone, &c.m.time, c.m.x, nullptr, c.m.u, c.m.dp, nullptr,
                       nullptr, c.m.xd, c.m.y, c.m.w, c.m.z, c.m.timeEvents, c.m.simulationInfo,
                       c.m.sp, &QiErr, c.jac.data(), N),
                  0);
    }
    EXPECT_EQ(QiErr, 0);
}

std::string xText(const std::string& bus) {
    const std::string v = "network_QBX." + bus + ".V";
    return v + "[1, 1].re+(-0.4999999999999998)*" + v + "[2, 1].re-0.8660254037844387*" + v +
           "[2, 1].im+0.8660254037844384*" + v + "[3, 1].im-0.5000000000000003*" + v + "[3, 1].re";
}
std::string yText(const std::string& bus) {
    const std::string v = "network_QBX." + bus + ".V";
    return v + "[1, 1].im+0.8660254037844387*" + v + "[2, 1].re-0.4999999999999998*" + v +
           "[2, 1].im-0.8660254037844384*" + v + "[3, 1].re-0.5000000000000003*" + v + "[3, 1].im";
}

// A bus voltage so small that D*D of its load underflows passes the torn
// part and the residuals and stops the chain at the load's 1/(D*D), T[8208]
// in link 30. Run after two different previous runs, the failing run
// leaves the same values below T[8208] and each previous run's values from
// there on (also in the later links and the assembly), and the matrix
// keeps its zero fill.
TEST(OskarilJacobianChain, FailureInALinkKeepsThePreviousRunBehindIt) {
    const int failing = 8208;
    Chain c;
    ASSERT_EQ(c.m.solve(), 0);
    const std::vector<double> solution(c.m.w, c.m.w + oskarilAuxiliaries);
    c.run();
    ASSERT_FALSE(c.failed);
    const std::vector<uint64_t> atSolution = c.temporaries();
    for (int j = 0; j < N; ++j) c.m.w[oskarilNetworkSlots[j]] *= 1.0 + 0.01 * ((j % 7) - 3);
    c.run();
    ASSERT_FALSE(c.failed);
    const std::vector<uint64_t> atPerturbed = c.temporaries();

    const std::vector<uint64_t>* previous[2] = {&atSolution, &atPerturbed};
    std::vector<uint64_t> after[2];
    for (int r = 0; r < 2; ++r) {
        memcpy(c.m.w, solution.data(), sizeof(double) * solution.size());
        c.scaleBus("T_GILS3", 1e-90);
        c.setTemporaries(*previous[r]);
        startCapture();
        c.run();
        ASSERT_TRUE(c.failed);
        after[r] = c.temporaries();
        for (size_t e = 0; e < entries; ++e) ASSERT_EQ(bitsOf(c.jac[e]), 0u) << e;
        const std::string x = xText("T_GILS3"), y = yText("T_GILS3");
        std::string d = "(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))";
        d = d.substr(0, 397) + "...";
        const std::vector<std::string> texts = capturedTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "The following error was detected at time: 0");
        EXPECT_EQ(texts[1], "\nModel error - division by zero: (1.0) / (" + d + ") = (1) / (0)\n");
    }
    EXPECT_EQ(after[0][failing - 1 - firstTemp], 0u);  // D*D, stored just before
    int renewed = 0, kept = 0;
    for (int k = firstTemp; k <= lastTemp; ++k) {
        const size_t i = k - firstTemp;
        if (k < failing) {
            ASSERT_EQ(after[0][i], after[1][i]) << "T[" << k << "]";
            renewed += after[1][i] != atPerturbed[i];
        } else {
            ASSERT_EQ(after[0][i], atSolution[i]) << "T[" << k << "]";
            ASSERT_EQ(after[1][i], atPerturbed[i]) << "T[" << k << "]";
            kept += atSolution[i] != atPerturbed[i];
        }
    }
    EXPECT_GT(renewed, 100);
    EXPECT_GT(kept, 100);
    // Back at the solution the chain runs through again.
    memcpy(c.m.w, solution.data(), sizeof(double) * solution.size());
    c.run();
    EXPECT_FALSE(c.failed);
    EXPECT_EQ(c.result, 0);
}

// Every link writes its whole range.
TEST(OskarilJacobianChain, WholeRunWritesEveryTemporary) {
    Chain c;
    c.m.simulationInfo[simFlagWord] |= flagQuiet;
    ASSERT_EQ(c.m.solve(), 0);
    const double mark = -98765.25;
    for (int k = firstTemp; k <= lastTemp; ++k) modelTemps[k] = mark;
    c.run();
    ASSERT_FALSE(c.failed);
    for (int k = firstTemp; k <= lastTemp; ++k)
        EXPECT_NE(modelTemps[k], mark) << "T[" << k << "] of link " << linkOf(k);
}

}  // namespace
