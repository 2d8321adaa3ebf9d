// Link 45 of the network Jacobian chain, called directly with prepared w and
// modelTemps: zero constants of line FIMRAS3_VOKUS3_0 give HESPOD's current
// factor as -0.0 and make every product with them vanish. Its entries of
// rows 168 and 169 (the chain through line TIRKOS3_VIRP_S3_1, the shunt
// parts of the HESPOS3, M_OKUS3, TIRKOS3 and VELTUS3 voltage columns) are
// compared with dual numbers by oracle_test, with strong shunts on every
// line and with every third line's shunts off (among them
// VELTUS3_VIRP_S3_1's); that every store runs and repeats bit for bit is
// links_test's table.
#include <gtest/gtest.h>
#include <math.h>

#include "linkrun.h"

namespace {

double T(int k) { return modelTemps[k]; }

// Line constants of FIMRAS3_VOKUS3_0 all zero: HESPOD's current factor is
// -0.0 (-1.0 * 0.0 less 0.0) and every product with them vanishes.
TEST(JacobianChunk45, ZeroLineConstantsGiveMinusZeroCurrentFactor) {
    LinkRun r;
    r.fill(45, 23);
    double* w = r.m.w;
    for (int s = 1124; s <= 1127; ++s) w[s] = 0.0;
    modelTemps[11271] = -1.0 * w[1126];
    r.run(45);
    EXPECT_TRUE(sameBits(T(11881), -0.0));
    EXPECT_TRUE(sameBits(T(12025), -0.0));
    for (int k : {11877, 11878, 11908, 11946, 12026, 12034, 12109, 12123})
        EXPECT_EQ(T(k), 0.0) << k;
}

}  // namespace
