// Every link of the network Jacobian chain, one table over all 75 links on
// made-up data: each writes every temporary of its own range and nothing
// below it, whatever the lines' shunt switches hold (on, off as 0.0 or
// -0.0, NaN), and two evaluations of the same data give the same bits.
// The values themselves are checked against dual numbers (oracle_test)
// and against the circuit computations of the chunks_* tests.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "jacobianoracle.h"
#include "linkrun.h"

namespace {

const int firstChecked = 12;

// The first differing temporary below the link, or 0.
int changedBelow(const std::vector<double>& before, int link) {
    for (int k = firstChecked; k < firstTemporaryOf(link); ++k)
        if (!sameBits(before[k - firstChecked], modelTemps[k])) return k;
    return 0;
}

TEST(OskarilJacobianLinks, EveryLinkWritesItsWholeRangeAndNothingBelowWhateverTheSwitches) {
    const double switchValues[] = {1.0, 0.0, -0.0, nan("")};
    for (double value : switchValues) {
        for (int link = 1; link <= oskarilChunkCount; ++link) {
            SCOPED_TRACE("link " + std::to_string(link) + ", switches " + std::to_string(value));
            LinkRun r;
            r.fill(link, 3u + link);
            for (int flag : oracleLineFlags) r.m.w[flag] = value;
            const std::vector<double> before(modelTemps + firstChecked,
                                             modelTemps + firstTemporaryOf(link));
            r.run(link);
            int unwritten = 0, firstUnwritten = 0;
            for (int k = firstTemporaryOf(link); k <= lastTemporaryOf(link); ++k)
                if (sameBits(modelTemps[k], linkSentinel()) && unwritten++ == 0) firstUnwritten = k;
            EXPECT_EQ(unwritten, 0) << "first unwritten: T[" << firstUnwritten << "]";
            const int changed = changedBelow(before, link);
            EXPECT_EQ(changed, 0) << "T[" << changed << "] changed";
        }
    }
}

TEST(OskarilJacobianLinks, TwoEvaluationsGiveBitIdenticalTemporaries) {
    for (int link = 1; link <= oskarilChunkCount; ++link) {
        SCOPED_TRACE("link " + std::to_string(link));
        LinkRun r;
        r.fill(link, 11u * link);
        r.run(link);
        const std::vector<double> once(modelTemps + firstTemporaryOf(link),
                                       modelTemps + lastTemporaryOf(link) + 1);
        r.fill(link, 11u * link);
        r.run(link);
        int differing = 0, firstDiffering = 0;
        for (int k = firstTemporaryOf(link); k <= lastTemporaryOf(link); ++k)
            if (!sameBits(modelTemps[k], once[k - firstTemporaryOf(link)]) && differing++ == 0)
                firstDiffering = k;
        EXPECT_EQ(differing, 0) << "first differing: T[" << firstDiffering << "]";
    }
}

}  // namespace
