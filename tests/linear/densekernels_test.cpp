// The solver's kernels against the reference LAPACK and BLAS they replace,
// bit for bit (NaN bits included), on a table of matrices: random ones of
// many sizes, rank-deficient and exactly singular ones, zero rows and
// columns, tiny, huge and badly scaled ones, and non-finite entries. Each
// case runs the whole chain the solver takes: equilibration, pivoted QR,
// rank estimation, trapezoidal reduction at several ranks, Q' b, the
// triangular solve, the trapezoidal reflectors and the residual product.
// The reference QR takes its norms from the solver's dnrm2, as inside a
// deliverable.
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "densekernels.h"
#include "referencelapack.h"

namespace {

typedef std::vector<double> Vector;

// Where two NaNs meet in one operation, SSE keeps the first operand's, and
// which operand is first is the compiler's choice: the optimised trees
// choose as the reference build does (checked here), the sanitizer tree's
// instrumented code does not, so there any NaN matches any NaN.
#if defined(__SANITIZE_ADDRESS__)
const bool exactNaNs = false;
#else
const bool exactNaNs = true;
#endif

// Bitwise equality, so that NaN payloads and the sign of zero count.
::testing::AssertionResult sameBits(const Vector& expected, const Vector& actual) {
    if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!exactNaNs && isnan(expected[i]) && isnan(actual[i])) continue;
        if (memcmp(&expected[i], &actual[i], sizeof(double)) != 0) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": reference " << expected[i] << " (" << std::hexfloat
                   << expected[i] << "), kernel " << actual[i] << " (" << actual[i]
                   << std::defaultfloat << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The same, except that any NaN matches any NaN: for the condition
// estimates, which the solver only compares.
::testing::AssertionResult sameValues(const Vector& expected, const Vector& actual) {
    Vector e = expected, a = actual;
    for (size_t i = 0; i < e.size() && i < a.size(); ++i) {
        if (isnan(e[i]) && isnan(a[i])) e[i] = a[i] = NAN;
    }
    return sameBits(e, a);
}

struct MatrixCase {
    std::string name;
    int32_t n;
    Vector a;  // column-major, leading dimension n
};

// Entries uniform in [-1, 1] times the row and column factors.
Vector randomMatrix(int32_t n, unsigned seed, const std::function<double(int32_t)>& rowFactor,
                    const std::function<double(int32_t)>& columnFactor) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Vector a((size_t)n * n);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
            a[(size_t)j * n + i] = value(generator) * rowFactor(i) * columnFactor(j);
    return a;
}

double unit(int32_t) { return 1.0; }

// Rank k: the product of random n x k and k x n factors.
Vector lowRank(int32_t n, int32_t k, unsigned seed) {
    Vector left = randomMatrix(n, seed, unit, unit), right = randomMatrix(n, seed + 1, unit, unit);
    Vector a((size_t)n * n, 0.0);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t l = 0; l < k; ++l)
            for (int32_t i = 0; i < n; ++i)
                a[(size_t)j * n + i] += left[(size_t)l * n + i] * right[(size_t)j * n + l];
    return a;
}

std::vector<MatrixCase> matrixCases() {
    std::vector<MatrixCase> cases;
    unsigned seed = 7001;
    for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 9, 12, 16, 20, 21, 25, 33, 47, 60}) {
        cases.push_back({"random" + std::to_string(n), n, randomMatrix(n, seed++, unit, unit)});
    }
    // Rows and columns many orders apart: every kind of equilibration.
    auto spread = [](int32_t i) { return pow(10.0, (double)(i % 7) * 40.0 - 120.0); };
    cases.push_back({"badRows", 9, randomMatrix(9, seed++, spread, unit)});
    cases.push_back({"badColumns", 9, randomMatrix(9, seed++, unit, spread)});
    cases.push_back({"badBoth", 11, randomMatrix(11, seed++, spread, spread)});
    auto tiny = [](int32_t) { return 1e-300; };
    auto huge = [](int32_t) { return 1e300; };
    auto subnormal = [](int32_t) { return 1e-310; };
    cases.push_back({"tiny", 6, randomMatrix(6, seed++, tiny, unit)});
    cases.push_back({"subnormal", 5, randomMatrix(5, seed++, subnormal, unit)});
    cases.push_back({"huge", 6, randomMatrix(6, seed++, huge, unit)});
    cases.push_back({"hugeAndTiny", 6,
                     randomMatrix(
                         6, seed++, [](int32_t i) { return i % 2 ? 1e300 : 1e-300; }, unit)});
    for (int32_t k : {1, 3, 5}) {
        cases.push_back({"rank" + std::to_string(k) + "of6", 6, lowRank(6, k, seed++)});
    }
    cases.push_back({"rank7of20", 20, lowRank(20, 7, seed++)});
    cases.push_back({"rank19of20", 20, lowRank(20, 19, seed++)});
    {
        Vector a = randomMatrix(6, seed++, unit, unit);
        for (int32_t i = 0; i < 6; ++i) a[4 * 6 + i] = a[1 * 6 + i];
        cases.push_back({"duplicateColumn", 6, a});
        Vector b = randomMatrix(6, seed++, unit, unit);
        for (int32_t i = 0; i < 6; ++i) b[3 * 6 + i] = 0.0;
        cases.push_back({"zeroColumn", 6, b});
        Vector c = randomMatrix(6, seed++, unit, unit);
        for (int32_t j = 0; j < 6; ++j) c[j * 6 + 2] = 0.0;
        cases.push_back({"zeroRow", 6, c});
        Vector d = randomMatrix(6, seed++, unit, unit);
        for (int32_t j = 0; j < 6; ++j) d[j * 6 + 5] = 2.0 * d[j * 6 + 1] - d[j * 6 + 3];
        cases.push_back({"dependentRows", 6, d});
    }
    // The structure of a network's equations: exact small integers, a
    // zero pattern, exactly singular.
    cases.push_back({"incidence", 4, {1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, -1, -1, 0, 0, 1}});
    cases.push_back({"zero", 3, Vector(9, 0.0)});
    cases.push_back({"identity1", 1, {1.0}});
    cases.push_back({"negativeZero", 2, {-0.0, 0.0, 1.0, -0.0}});
    const double inf = INFINITY, nan = NAN;
    const double negativeNaN = copysign(NAN, -1.0);
    auto withEntries = [&](int32_t n, std::vector<std::pair<int32_t, double>> entries) {
        Vector a = randomMatrix(n, seed++, unit, unit);
        for (auto& entry : entries) a[(size_t)entry.first] = entry.second;
        return a;
    };
    cases.push_back({"nanEntry", 5, withEntries(5, {{7, nan}})});
    cases.push_back({"negativeNanEntry", 5, withEntries(5, {{12, negativeNaN}})});
    cases.push_back({"infEntry", 5, withEntries(5, {{3, inf}})});
    cases.push_back({"minusInfEntry", 5, withEntries(5, {{20, -inf}})});
    cases.push_back({"nanAndInf", 6, withEntries(6, {{0, nan}, {14, inf}, {30, -inf}})});
    cases.push_back({"nanColumn", 4, withEntries(4, {{4, nan}, {5, nan}, {6, nan}, {7, nan}})});
    cases.push_back({"nanDiagonal", 3, withEntries(3, {{0, nan}, {4, nan}, {8, negativeNaN}})});
    cases.push_back({"infEverywhere", 3, Vector(9, inf)});
    return cases;
}

// A right-hand side with a few exact zeros (the triangular solve skips
// them) and, for non-finite matrices, whatever the matrix gives.
Vector rightHandSide(int32_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    Vector b(n);
    for (int32_t i = 0; i < n; ++i) b[i] = i % 4 == 2 ? 0.0 : value(generator);
    return b;
}

class DenseKernels : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(DenseKernels, MatchReferenceBitForBit) {
    const MatrixCase& m = GetParam();
    const int32_t n = m.n;

    // Equilibration.
    Vector r1(n, -1.0), c1(n, -1.0), r2(n, -1.0), c2(n, -1.0);
    double rowcnd1 = -1.0, colcnd1 = -1.0, amax1 = -1.0;
    double rowcnd2 = -1.0, colcnd2 = -1.0, amax2 = -1.0;
    int32_t info1 = 0;
    dgeequ_(&n, &n, m.a.data(), &n, r1.data(), c1.data(), &rowcnd1, &colcnd1, &amax1, &info1);
    int32_t info2 =
        equilibrationScales(n, n, m.a.data(), n, r2.data(), c2.data(), &rowcnd2, &colcnd2, &amax2);
    ASSERT_EQ(info1, info2);
    EXPECT_TRUE(sameBits(r1, r2));
    EXPECT_TRUE(sameBits(c1, c2));
    EXPECT_TRUE(sameBits(Vector{rowcnd1, colcnd1, amax1}, Vector{rowcnd2, colcnd2, amax2}));
    Vector scaled1 = m.a, scaled2 = m.a;
    if (info1 == 0) {
        char equed1 = '?';
        dlaqge_(&n, &n, scaled1.data(), &n, r1.data(), c1.data(), &rowcnd1, &colcnd1, &amax1,
                &equed1, 1);
        char equed2 = applyEquilibration(n, n, scaled2.data(), n, r2.data(), c2.data(), rowcnd2,
                                         colcnd2, amax2);
        EXPECT_EQ(equed1, equed2);
        EXPECT_TRUE(sameBits(scaled1, scaled2));
    }

    // Pivoted QR of the scaled matrix.
    Vector qr1 = scaled1, qr2 = scaled1, tau1(n, -1.0), tau2(n, -1.0);
    Vector work1(3 * (size_t)n, 0.0), work2(3 * (size_t)n, 0.0);
    std::vector<int32_t> pivots1(n, 0), pivots2(n, -7);
    dgeqpf_(&n, &n, qr1.data(), &n, pivots1.data(), tau1.data(), work1.data(), &info1);
    ASSERT_EQ(info1, 0);
    pivotedQR(n, qr2.data(), pivots2.data(), tau2.data(), work2.data());
    EXPECT_EQ(pivots1, pivots2);
    EXPECT_TRUE(sameBits(tau1, tau2));
    ASSERT_TRUE(sameBits(qr1, qr2));

    // Incremental condition estimation along R, both jobs, every column.
    // NaN estimates may differ in sign: they only take part in comparisons.
    for (int32_t job = 1; job <= 2; ++job) {
        Vector x1(n, 0.0), x2(n, 0.0);
        x1[0] = x2[0] = 1.0;
        double sest1 = fabs(qr1[0]), sest2 = sest1;
        for (int32_t j = 1; j < n; ++j) {
            const double* column = &qr1[(size_t)j * n];
            double out1[3] = {-1, -1, -1}, out2[3] = {-1, -1, -1};
            dlaic1_(&job, &j, x1.data(), &sest1, column, &column[j], &out1[0], &out1[1], &out1[2]);
            conditionStep(job, j, x2.data(), sest2, column, column[j], &out2[0], &out2[1],
                          &out2[2]);
            ASSERT_TRUE(sameValues(Vector(out1, out1 + 3), Vector(out2, out2 + 3)))
                << "job " << job << " column " << j;
            for (int32_t k = 0; k < j; ++k) {
                x1[k] *= out1[1];
                x2[k] *= out2[1];
            }
            x1[j] = out1[2];
            x2[j] = out2[2];
            sest1 = out1[0];
            sest2 = out2[0];
        }
    }

    // The solve at every rank from 1 to n: trapezoidal reduction below
    // full rank, Q' b, the triangle, the trapezoid's reflectors.
    const Vector b0 = rightHandSide(n, 91u + (unsigned)n);
    for (int32_t rank = 1; rank <= n; ++rank) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        Vector f1 = qr1, f2 = qr1, z1(n, -1.0), z2(n, -1.0);
        if (rank < n) {
            dtzrqf_(&rank, &n, f1.data(), &n, z1.data(), &info1);
            ASSERT_EQ(info1, 0);
            reduceTrapezoid(rank, n, f2.data(), n, z2.data());
            EXPECT_TRUE(sameBits(z1, z2));
            ASSERT_TRUE(sameBits(f1, f2));
        }
        Vector y1 = b0, y2 = b0;
        double scratch = 0.0;
        const int32_t one = 1;
        const double unit1 = 1.0;
        dorm2r_("L", "T", &n, &one, &n, f1.data(), &n, tau1.data(), y1.data(), &n, &scratch, &info1,
                1, 1);
        applyQTransposed(n, f2.data(), tau1.data(), y2.data());
        ASSERT_TRUE(sameBits(y1, y2));
        ASSERT_TRUE(sameBits(f1, f2));
        for (int32_t i = rank; i < n; ++i) y1[i] = y2[i] = 0.0;
        dtrsm_("L", "U", "N", "N", &rank, &one, &unit1, f1.data(), &n, y1.data(), &n, 1, 1, 1, 1);
        solveUpperTriangular(rank, f2.data(), n, y2.data());
        ASSERT_TRUE(sameBits(y1, y2));
        if (rank < n) {
            int32_t rows = n - rank + 1;
            for (int32_t i = 0; i < rank; ++i) {
                const double* v = &f1[(size_t)rank * n + i];
                dlatzm_("L", &rows, &one, v, &n, &z1[i], &y1[i], &y1[rank], &n, &scratch, 1);
                applyTrapezoidReflector(rows, v, n, z1[i], &y2[i], &y2[rank]);
            }
            ASSERT_TRUE(sameBits(y1, y2));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DenseKernels, ::testing::ValuesIn(matrixCases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             return info.param.name;
                         });

// dgemv in every shape the solver and generated code use and the strides
// they may: both transpositions, alpha and beta special or not, strides 1,
// 2 and negative, empty sizes; the matrix holds a NaN and an infinity.
TEST(MatrixVector, MatchesReferenceBitForBit) {
    std::mt19937 generator(4242);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    const int32_t lda = 9;
    Vector a((size_t)lda * 8);
    for (double& v : a) v = value(generator);
    a[5] = NAN;
    a[30] = INFINITY;
    Vector x(40), y(40);
    for (double& v : x) v = value(generator);
    for (double& v : y) v = value(generator);
    x[7] = 0.0;
    for (char trans : {'N', 't', 'C'})
        for (int32_t m : {0, 1, 4, 9})
            for (int32_t n : {0, 1, 3, 8})
                for (double alpha : {1.0, -1.0, 0.0, 0.37})
                    for (double beta : {1.0, 0.0, -2.5})
                        for (int32_t incx : {1, 2, -3})
                            for (int32_t incy : {1, -2}) {
                                Vector y1 = y, y2 = y;
                                dgemv_(&trans, &m, &n, &alpha, a.data(), &lda, x.data(), &incx,
                                       &beta, y1.data(), &incy, 1);
                                matrixVector(trans, m, n, alpha, a.data(), lda, x.data(), incx,
                                             beta, y2.data(), incy);
                                ASSERT_TRUE(sameBits(y1, y2))
                                    << trans << " " << m << "x" << n << " alpha " << alpha
                                    << " beta " << beta << " incx " << incx << " incy " << incy;
                            }
}

// The reflector of a strided vector, at the scales where the reference
// rescales (tiny) and where it must not overflow (huge).
TEST(GenerateReflector, MatchesReferenceBitForBit) {
    for (double scale : {1.0, 1e-300, 1e-310, 1e300, 0.0})
        for (int32_t n : {1, 2, 5})
            for (int32_t incx : {1, 3}) {
                Vector x1(16);
                for (size_t i = 0; i < x1.size(); ++i) x1[i] = scale * ((double)i - 6.5) / 3.0;
                Vector x2 = x1;
                double alpha1 = scale * -0.75, alpha2 = alpha1, tau1 = -1, tau2 = -1;
                dlarfg_(&n, &alpha1, x1.data(), &incx, &tau1);
                generateReflector(n, &alpha2, x2.data(), incx, &tau2);
                ASSERT_TRUE(sameBits(Vector{alpha1, tau1}, Vector{alpha2, tau2}))
                    << scale << " " << n << " " << incx;
                ASSERT_TRUE(sameBits(x1, x2));
            }
}

}  // namespace
