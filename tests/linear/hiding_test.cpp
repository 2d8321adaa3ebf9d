// LAPACK and BLAS linked into a shared library stay inside it: it exports
// none of their symbols, its QR uses the solver's norm, and the host
// process keeps the reference dnrm2 of its own BLAS.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports.h"

extern "C" {
int32_t probeLeadingPivot(void);
double probeSolve(void);
// The host's BLAS (linked dynamically into this test).
double dnrm2_(const int32_t* n, const double* x, const int32_t* incx);
}

namespace {

TEST(LapackHiding, LibraryExportsOnlyItsOwnInterface) {
    std::vector<std::string> names = definedDynamicSymbols(PROBE_LIBRARY);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        EXPECT_EQ(name.rfind("probe", 0), 0u) << name;
    }
}

TEST(LapackHiding, QRInsideTheLibraryUsesTheSafeNorm) {
    EXPECT_EQ(probeLeadingPivot(), 2);
    EXPECT_NEAR(probeSolve(), 21.0, 1e-13);
}

TEST(LapackHiding, HostProcessKeepsItsOwnNorm) {
    const double x[2] = {1.0, NAN};
    const int32_t n = 2, incx = 1;
    // The reference routine spreads NaN; the library's norm would give the
    // largest double.
    EXPECT_TRUE(isnan(dnrm2_(&n, x, &incx)));
    EXPECT_EQ(probeLeadingPivot(), 2);
    EXPECT_TRUE(isnan(dnrm2_(&n, x, &incx)));
}

}  // namespace
