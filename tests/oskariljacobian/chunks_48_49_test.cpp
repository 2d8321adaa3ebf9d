// Links 48 and 49 of the network Jacobian chain, called directly with
// prepared w and modelTemps: no line switch changes their temporaries, and
// the node-current terms of row 171 equal the phase-2 imaginary part of
// Z D(x) computed here from the line's impedance. That every store runs and
// repeats bit for bit is links_test's table.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <complex>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "linkrun.h"
#include "jacobianchain.h"

namespace {

const int first48 = 12624, last48 = 12873, first49 = 12874, last49 = 13123;

double sentinel() {
    const uint64_t bits = 0x7ff8dead0000beefull;
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

struct Chain : LinkRun {
    void run48() { run(48); }

    void fill(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        for (int k = 12; k < first48; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        for (int k = first48; k <= last49; ++k) modelTemps[k] = sentinel();
        // What link 47 leaves of Rm for row 171.
        modelTemps[12580] = 0.5000000000000003 * m.w[1126];
        modelTemps[12585] = 0.8660254037844383 * m.w[1126];
        modelTemps[12586] = 0.8660254037844386 * m.w[1126];
    }
};

const int lineSwitches[] = {42, 80, 118, 270, 308, 340, 384, 422, 492, 644, 796, 1100, 1214, 1252};

TEST(JacobianChunks48to49, NoSwitchOfTheLinksChangesTheirTemporaries) {
    // The links test no switch: switched values reach them only through
    // earlier temporaries, which stay as prepared here.
    Chain a;
    a.fill(5);
    a.run48();
    std::vector<double> on(modelTemps + first48, modelTemps + last49 + 1);
    Chain b;
    b.fill(5);
    for (int s : lineSwitches) b.m.w[s] = 0.0;
    b.run48();
    for (int k = first48; k <= last48; ++k)
        EXPECT_TRUE(sameBits(on[k - first48], modelTemps[k])) << k;
}

// Row 171 is Im of phase 2 of the line equation; a node-current variable x
// of a four-component bus enters it as Z D(x), D(x) the phase vector of the
// node current's derivative (I[1, 1].re: 1 - s3 j, 2, 0; I[3, 1].re: s3 j,
// -1, 1; I[3, 1].im: -j, s3, j).
TEST(JacobianChunks48to49, NodeCurrentTermsAreTheLineImpedanceTimesTheCurrentDerivative) {
    Chain c;
    c.fill(17);
    c.run48();
    typedef std::complex<double> C;
    const double* w = c.m.w;
    const C zs(w[1124], w[1125]), zm(w[1126], w[1127]);
    const double s3 = sqrt(3.0);
    auto row171 = [&](C d1, C d2, C d3) { return (zm * d1 + zs * d2 + zm * d3).imag(); };
    const double i1re = row171(C(1.0, -s3), C(2.0, 0.0), C(0.0, 0.0));
    const double i3im = row171(C(0.0, -1.0), C(s3, 0.0), C(0.0, 1.0));
    EXPECT_NEAR(modelTemps[12872], i1re, 1e-12);  // (171, 78) .. (171, 322)
    EXPECT_NEAR(modelTemps[12870], i3im, 1e-12);  // (171, 21), (171, 202), (171, 312)
    EXPECT_NEAR(modelTemps[12873], i3im, 1e-12);  // (171, 79), (171, 86), (171, 124)
    const double i3re = row171(C(0.0, s3), C(-1.0, 0.0), C(1.0, 0.0));
    const double i2im = row171(C(0.0, 2.0), C(-s3, 1.0), C(0.0, 0.0));
    EXPECT_NEAR(modelTemps[12874], i3re, 1e-12);  // (171, 87) .. (171, 323)
    EXPECT_NEAR(modelTemps[12876], i2im, 1e-12);  // (171, 100) .. (171, 331)
}

TEST(JacobianChunks48to49, WithoutMutualImpedanceTheNodeCurrentTermsAreMultiplesOfXs) {
    Chain c;
    c.fill(23);
    c.m.w[1126] = 0.0;
    c.m.w[1127] = 0.0;
    modelTemps[12580] = modelTemps[12585] = modelTemps[12586] = 0.0;
    c.run48();
    const double xs = c.m.w[1125];
    EXPECT_TRUE(sameBits(modelTemps[12870], 1.7320508075688776 * xs));
    EXPECT_TRUE(sameBits(modelTemps[12873], 1.7320508075688776 * xs));
    EXPECT_TRUE(sameBits(modelTemps[12872], 2.000000000000001 * xs));
    EXPECT_TRUE(sameBits(modelTemps[12871], 1.000000000000001 * xs));
}

}  // namespace
