// The CVODE headers compiled against and the CVODE archive linked agree on
// the sizes of sunindextype and sunrealtype: the library fills its records,
// the headers' accessors read them back. A 32-bit tree takes both from an
// unpacked i386 package, whose configuration header differs from amd64's.
#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include <nvector/nvector_serial.h>
#include <sundials/sundials_config.h>
#include <sundials/sundials_context.h>
#include <sundials/sundials_version.h>
#include <sunmatrix/sunmatrix_dense.h>

#if defined(SUNDIALS_INT64_T)
static_assert(sizeof(sunindextype) == 8, "64-bit indices configured");
#elif defined(SUNDIALS_INT32_T)
static_assert(sizeof(sunindextype) == 4, "32-bit indices configured");
#endif
#if defined(SUNDIALS_DOUBLE_PRECISION)
static_assert(sizeof(sunrealtype) == sizeof(double), "double precision configured");
#endif

namespace {

class CvodeSizes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SUNContext_Create(nullptr, &context), 0); }
    void TearDown() override { SUNContext_Free(&context); }
    SUNContext context = nullptr;
};

TEST_F(CvodeSizes, LibraryVersionIsTheHeaders) {
    char version[32] = {0};
    ASSERT_EQ(SUNDIALSGetVersion(version, sizeof version), 0);
    EXPECT_STREQ(version, SUNDIALS_VERSION);
}

TEST_F(CvodeSizes, IndexTypeOfTheLibraryIsTheHeaders) {
    // The library lays out the record; the header's accessors read it.
    SUNMatrix a = SUNDenseMatrix(3, 5, context);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SM_ROWS_D(a), 3);
    EXPECT_EQ(SM_COLUMNS_D(a), 5);
    EXPECT_EQ(SM_LDATA_D(a), 15);
    EXPECT_EQ(SUNDenseMatrix_LData(a), 15);
    EXPECT_EQ(SUNDenseMatrix_Columns(a), 5);
    SM_ELEMENT_D(a, 2, 4) = 7.0;
    EXPECT_EQ(SUNDenseMatrix_Column(a, 4)[2], 7.0);
    SUNMatDestroy(a);

    N_Vector v = N_VNew_Serial(7, context);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(NV_LENGTH_S(v), 7);
    EXPECT_EQ(N_VGetLength(v), 7);
    N_VDestroy(v);
}

TEST_F(CvodeSizes, RealTypeOfTheLibraryIsTheHeaders) {
    N_Vector v = N_VNew_Serial(4, context);
    ASSERT_NE(v, nullptr);
    N_VConst(0.1, v);
    const sunrealtype* data = NV_DATA_S(v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data[i], 0.1) << i;
    NV_DATA_S(v)[3] = 1e300;
    EXPECT_EQ(N_VMaxNorm(v), 1e300);
    N_VDestroy(v);
}

}  // namespace
