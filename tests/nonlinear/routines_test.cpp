// The small numerical routines: norm, factorization with Q, rank-one update
// with its rotations, and the dogleg step.
#include <math.h>

#include <gtest/gtest.h>

#include "hybridsolve.h"

TEST(ScaledNorm, Table) {
    struct Case {
        std::vector<double> v;
        double expected;
    };
    for (const Case& c : std::vector<Case>{{{}, 0.0},
                                           {{-3.0}, 3.0},
                                           {{3.0, 4.0}, 5.0},
                                           {{0.0, 0.0, 0.0}, 0.0},
                                           {{1e300, 1e300}, sqrt(2.0) * 1e300},
                                           {{3e-300, -4e-300}, 5e-300},
                                           {{1.0, INFINITY}, DBL_MAX},
                                           {{NAN}, DBL_MAX}}) {
        EXPECT_NEAR(scaledNorm((int32_t)c.v.size(), c.v.data()), c.expected, 1e-15 * c.expected);
    }
}

namespace {
const int n = 4;
// A fixed well-conditioned matrix, column-major.
std::vector<double> matrix() {
    std::vector<double> a(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a[i + n * j] = (i == j ? 5.0 : 0.0) + sin(1.0 + i + 3.0 * j);
    return a;
}
// Q and the packed R of A P.
void factorize(std::vector<double>& q, std::vector<double>& r, std::vector<int32_t>& perm) {
    q = matrix();
    perm.assign(n, 0);
    double rdiag[n], acnorm[n], wa[n];
    qrPivotDiagnose(n, n, q.data(), n, 1, perm.data(), n, rdiag, acnorm, wa, nullptr, nullptr, 0);
    r.assign(n * (n + 1) / 2, 0.0);
    int l = 0;
    for (int i = 0; i < n; ++i) {
        r[l++] = rdiag[i];
        for (int j = i + 1; j < n; ++j) r[l++] = q[i + n * j];
    }
    formQ(n, n, q.data(), n, wa);
}
double packed(const std::vector<double>& r, int i, int j) {
    if (j < i) return 0.0;
    return r[i * n - i * (i - 1) / 2 + (j - i)];
}
}  // namespace

TEST(Factorization, QTimesREqualsThePermutedMatrix) {
    std::vector<double> q, r;
    std::vector<int32_t> perm;
    factorize(q, r, perm);
    std::vector<double> a = matrix();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double qr = 0.0, qq = 0.0;
            for (int k = 0; k < n; ++k) {
                qr += q[i + n * k] * packed(r, k, j);
                qq += q[k + n * i] * q[k + n * j];
            }
            EXPECT_NEAR(qr, a[i + n * (perm[j] - 1)], 1e-12);
            EXPECT_NEAR(qq, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
}

// The Broyden change A + y z^T: the updated factors with the rotations
// applied to Q reproduce it, the permutation read on z.
TEST(RankOneUpdate, UpdatedFactorsReproduceTheChangedMatrix) {
    std::vector<double> q, r;
    std::vector<int32_t> perm;
    factorize(q, r, perm);
    double y[n] = {0.3, -0.2, 0.5, 0.1}, z[n] = {1.0, 0.5, -0.25, 2.0};
    double v[n], w[n];
    for (int j = 0; j < n; ++j) {
        v[j] = 0.0;
        for (int i = 0; i < n; ++i) v[j] += q[i + n * j] * y[i];  // Q^T y
    }
    int32_t sing = -1;
    rankOneUpdate(n, n, r.data(), (int32_t)r.size(), z, v, w, &sing, perm.data());
    EXPECT_EQ(sing, 0);
    givensApply(n, n, q.data(), n, v, w);
    std::vector<double> a = matrix();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double qr = 0.0;
            for (int k = 0; k < n; ++k) qr += q[i + n * k] * packed(r, k, j);
            int col = perm[j] - 1;
            EXPECT_NEAR(qr, a[i + n * col] + y[i] * z[col], 1e-12);
        }
    }
}

TEST(Dogleg, GaussNewtonInsideTheRegionAndTheBoundOutside) {
    std::vector<double> q, r;
    std::vector<int32_t> perm;
    factorize(q, r, perm);
    double diag[n] = {1, 1, 1, 1};
    double b[n] = {1.0, -2.0, 0.5, 3.0};
    double qtb[n];
    for (int j = 0; j < n; ++j) {
        qtb[j] = 0.0;
        for (int i = 0; i < n; ++i) qtb[j] += q[i + n * j] * b[i];
    }
    double x[n], wa1[n], wa2[n];
    // Large region: A x = b.
    doglegStep(n, r.data(), (int32_t)r.size(), diag, qtb, 1e6, x, wa1, wa2, perm.data(), 0);
    std::vector<double> a = matrix();
    for (int i = 0; i < n; ++i) {
        double ax = 0.0;
        for (int j = 0; j < n; ++j) ax += a[i + n * j] * x[j];
        EXPECT_NEAR(ax, b[i], 1e-12);
    }
    double newton[n];
    for (int j = 0; j < n; ++j) newton[j] = x[j];
    // Small region: the step ends on its boundary.
    doglegStep(n, r.data(), (int32_t)r.size(), diag, qtb, 0.01, x, wa1, wa2, perm.data(), 0);
    EXPECT_NEAR(scaledNorm(n, x), 0.01, 1e-14);
    // newtonOnly ignores the region.
    doglegStep(n, r.data(), (int32_t)r.size(), diag, qtb, 0.01, x, wa1, wa2, perm.data(), 1);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], newton[j], 1e-14);
}
