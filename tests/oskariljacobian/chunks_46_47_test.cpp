// Links 46 and 47 of the network Jacobian chain, run on prepared w and
// modelTemps after the links 43 to 45 that feed them: the line switch of
// FIMRAS3_VOKUS3_0, the exact load-factor arithmetic and the VOKUS3 entries
// of row 169, whose series x shunt products cancel. That every store runs
// and repeats bit for bit is links_test's table.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <complex>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "capture.h"
#include "linkrun.h"
#include "jacobianchain.h"

namespace {

struct Chain : LinkRun {
    void run46() { run(46); }

    // The slots and the temporaries below link 43 at the positive pattern
    // of LinkRun, on which links 43 to 45 run through, then those links:
    // link 43 gives the switched shunt values of line FIMRAS3_VOKUS3_0 and
    // their products with the line's series values.
    void fillSlots(unsigned seed) {
        fill(43, seed);
        run(43);
        EXPECT_FALSE(failed);
    }
};

// -Im of Zs Ym + Zm Ym + Zm Ys and its two relatives, from the line's block.
struct Couplings {
    double first, second, third;
};

Couplings couplings(const double* w) {
    const std::complex<double> zs(w[1124], w[1125]), zm(w[1126], w[1127]);
    const std::complex<double> ys(w[1128], w[1129]), ym(w[1130], w[1131]);
    return {-(zs * ym + zm * ym + zm * ys).imag(), -(zs * ys + zm * ym + zm * ym).imag(),
            -(zs * ym + zm * ys + zm * ym).imag()};
}

TEST(JacobianChunks46to47, SwitchedOffLineGivesPositiveZeroCouplingsWhateverItsValues) {
    for (double off : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(3);
        c.m.w[1100] = off;
        for (int s = 1124; s < 1132; ++s) c.m.w[s] = (s % 2) ? nan("") : INFINITY;
        c.run46();
        for (int k : {12194, 12199, 12326}) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
    }
}

TEST(JacobianChunks46to47, CouplingsFollowComplexZTimesYWithTheSwitchOnOrNaN) {
    for (double on : {1.0, nan(""), -2.0}) {
        Chain c;
        c.fillSlots(5);
        c.m.w[1100] = on;
        c.run46();
        const Couplings want = couplings(c.m.w);
        EXPECT_NEAR(modelTemps[12194], want.first, 1e-14);
        EXPECT_NEAR(modelTemps[12199], want.second, 1e-14);
        EXPECT_NEAR(modelTemps[12326], want.third, 1e-14);
    }
}

// Row 169's VOKUS3 columns: the current of the line takes Y V_K in and the
// residual takes it out again, so each entry as the assembly forms it is
// the constant of V_K - V_F alone (1 for V[1, 1].im) up to rounding.
TEST(JacobianChunks46to47, VokusEntriesOfRow169CancelToTheirConstant) {
    for (double sw : {1.0, 0.0}) {
        Chain c;
        c.fill(43, 7);
        c.m.w[1100] = sw;
        // link 43 with the switch: its products and the switched sums that
        // the assembly adds (row 168's columns), then the links behind it
        c.run(43);
        const double* T = modelTemps;
        struct Entry {
            int column;
            double value, constant;
        };
        const Entry entries[] = {
            {188, T[12189] + T[11507] + T[11506] + T[12191] + T[11505] + T[12190], 0.0},
            {194, T[12192] + T[11511] + T[12193] + T[11505] + T[12188] + 1.0, 1.0},
            {195, T[12196] + T[12194] + T[12197] + T[11488] + T[12198] + T[11489], 0.0},
            {196, T[12200] + T[12199] + T[12201] + T[11495] + T[12195] + T[11489], 0.0},
            {222, T[12325] + T[11507] + T[11506] + T[12191] + T[11500] + T[12188], 0.0},
            {223, T[12327] + T[12326] + T[12197] + T[11488] + T[12195] + T[11483], 0.0},
        };
        for (const Entry& e : entries) EXPECT_NEAR(e.value, e.constant, 1e-14) << e.column;
    }
}

// R_VEMD's row-169 load factor and column 108's load statement, left to
// right with the constants as the model writes them, and FIMRAS3's current
// coefficient -0.4999999999999997 Xs - Xm.
TEST(JacobianChunks46to47, LoadFactorsKeepTheirOrderAndConstants) {
    Chain c;
    c.fillSlots(1);  // values on which the rounded constant shows (below)
    c.run46();
    const double* T = modelTemps;
    const double* w = c.m.w;
    const double y = T[12100];
    double u = T[2678] * w[1124];
    double v = T[2680] * y;
    const double factor = -0.3333333333333333 * u - 0.6666666666666671 * v;
    EXPECT_TRUE(sameBits(T[12129], factor));
    double load = T[392] * T[2688];
    load = load * 0.5;
    load = load * factor;
    load = load * T[2686];
    EXPECT_TRUE(sameBits(T[12130], load));
    double s = -0.4999999999999997 * w[1125];
    s = s - w[1127];
    EXPECT_TRUE(sameBits(T[12187], s));
    // The rounded constant would show in the last bits.
    const double rounded = -0.3333333333333333 * u - (2.0 / 3.0) * v;
    EXPECT_FALSE(sameBits(T[12129], rounded));
}

// Row 170's node-current constants with one series value at 1 and the rest
// at 0: the constants as written keep their last digits (a simplified
// formula would give 2, -1 and 1.7320508075688772), and with Xm = 1 the
// I[3, 1].im entries take -1.1102230246251565e-16, not 0.
TEST(JacobianChunks46to47, NodeCurrentConstantsKeepTheirLastDigits) {
    struct Case {
        int slot;
        int index;
        double value;
    };
    const Case cases[] = {
        {1124, 12507, 1.0},
        {1124, 12510, 1.7320508075688776},
        {1124, 12512, 2.000000000000001},
        {1124, 12514, -1.000000000000001},
        {1124, 12516, -1.7320508075688783},
        {1124, 12579, -1.0},
        {1127, 12510, -1.1102230246251565e-16},
        {1127, 12513, -1.1102230246251565e-16},
    };
    for (const Case& k : cases) {
        Chain c;
        c.fillSlots(15);
        for (int s = 1124; s <= 1127; ++s) c.m.w[s] = 0.0;
        c.m.w[k.slot] = 1.0;
        c.run(45);  // link 45's -Xs, where t[12516] starts, with these values
        EXPECT_TRUE(sameBits(modelTemps[k.index], k.value))
            << k.index << " with w[" << k.slot << "] = 1: " << modelTemps[k.index];
    }
}

}  // namespace
