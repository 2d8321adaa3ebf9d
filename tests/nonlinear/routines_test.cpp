// The small numerical routines: norm, factorization with Q, rank-one update
// with its rotations, and the dogleg step.
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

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

// The reflection kernel against the plain loops it stands for, bit for bit,
// in the SSE2 form and (where the processor has it) the wide form: lengths
// around the four-row blocks and the 512-row limit of the SSE2 broadcast,
// counts around the groups of two, four and eight columns, columns with
// gaps between them (which stay untouched), and a last column that ends the
// allocation (no read or write past it).
namespace {
// Values of many magnitudes and both signs, some zeros, from a fixed seed.
std::vector<double> scrambled(size_t count, uint32_t seed) {
    std::vector<double> out(count);
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double x = ldexp((double)(seed >> 8) / 16777216.0 - 0.5, (int)(seed % 23) - 11);
        out[i] = seed % 17 == 0 ? 0.0 : x;
    }
    return out;
}
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}
// The kernel's definition, column after column.
void plainReflection(int32_t len, const double* v, double divisor, double* first, size_t stride,
                     int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        double* c = first + stride * (size_t)j;
        double sum = 0.0;
        for (int32_t r = 0; r < len; ++r) sum += v[r] * c[r];
        double t = sum / divisor;
        for (int32_t r = 0; r < len; ++r) c[r] -= t * v[r];
    }
}
struct KernelForm {
    const char* name;
    int32_t narrowOnly;
};
std::vector<KernelForm> kernelForms() {
    std::vector<KernelForm> forms = {{"SSE2", 1}};
    if (processorHasWideKernels()) forms.push_back({"wide", 0});
    return forms;
}
}  // namespace

TEST(ReflectColumns, EveryFormEqualsThePlainLoopsBitForBit) {
    const int32_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 35, 354, 513};
    const int32_t counts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17};
    for (const KernelForm& form : kernelForms()) {
        useNarrowKernelsOnly(form.narrowOnly);
        for (int32_t len : lengths) {
            for (int32_t count : counts) {
                for (size_t gap : {(size_t)0, (size_t)3}) {
                    const size_t stride = (size_t)len + gap;
                    // The last column ends the allocation; the gaps must keep their values.
                    const size_t size = stride * (size_t)(count - 1) + (size_t)len;
                    std::vector<double> v = scrambled((size_t)len, 7u + (uint32_t)len);
                    if (len > 0) v[0] += 1.0;
                    const double divisor = len > 0 ? v[0] : 1.0;
                    std::vector<double> expected =
                        scrambled(size, 11u * (uint32_t)count + (uint32_t)len);
                    std::vector<double> got(expected);
                    plainReflection(len, v.data(), divisor, expected.data(), stride, count);
                    reflectColumns(len, v.data(), divisor, got.data(), stride, count);
                    EXPECT_TRUE(sameBits(got, expected))
                        << form.name << " len " << len << " count " << count << " gap " << gap;
                }
            }
        }
    }
    useNarrowKernelsOnly(0);
}

// The factorization with Q through either form gives the same bits.
TEST(Factorization, BothKernelFormsGiveTheSameBits) {
    const int32_t size = 37;
    std::vector<std::vector<double>> results;
    for (const KernelForm& form : kernelForms()) {
        useNarrowKernelsOnly(form.narrowOnly);
        std::vector<double> a = scrambled((size_t)size * size, 5u);
        for (int32_t i = 0; i < size; ++i) a[(size_t)i * (size + 1)] += 4.0;
        std::vector<int32_t> perm(size);
        std::vector<double> rdiag(size), acnorm(size), wa(size);
        qrPivotDiagnose(size, size, a.data(), size, 1, perm.data(), size, rdiag.data(),
                        acnorm.data(), wa.data(), nullptr, nullptr, 0);
        a.insert(a.end(), rdiag.begin(), rdiag.end());
        std::vector<double> q(a.begin(), a.begin() + (size_t)size * size);
        formQ(size, size, q.data(), size, wa.data());
        a.insert(a.end(), q.begin(), q.end());
        results.push_back(a);
    }
    useNarrowKernelsOnly(0);
    for (size_t k = 1; k < results.size(); ++k) {
        EXPECT_TRUE(sameBits(results[k], results[0]));
    }
}

// The factorization against its definition (the pivot searched before each
// step, the plain reflection loops), bit for bit in every kernel form:
// square, tall and wide shapes, without pivoting, and columns that make the
// rare branches run: equal columns (ties in the search, then a norm that
// cancels and is summed again) and zero columns (a step without a
// reflection, followed by further steps).
namespace {
struct Factored {
    std::vector<double> a, rdiag, acnorm;
    std::vector<int32_t> ipvt;
};
Factored definedFactorization(int32_t m, int32_t n, std::vector<double> a, int32_t pivot) {
    Factored f;
    f.rdiag.assign((size_t)n, 0.0);
    f.acnorm.assign((size_t)n, 0.0);
    f.ipvt.assign((size_t)n, 0);
    std::vector<double> wa((size_t)n);
    auto at = [&](int32_t i, int32_t j) -> double& { return a[(size_t)i + (size_t)m * (size_t)j]; };
    for (int32_t j = 0; j < n; ++j) {
        f.acnorm[j] = scaledNorm(m, &at(0, j));
        f.rdiag[j] = wa[j] = f.acnorm[j];
        if (pivot) f.ipvt[j] = j + 1;
    }
    for (int32_t i = 0; i < (m < n ? m : n); ++i) {
        if (pivot) {
            int32_t k = i;
            for (int32_t j = i; j < n; ++j)
                if (f.rdiag[j] > f.rdiag[k]) k = j;
            if (k != i) {
                for (int32_t r = 0; r < m; ++r) std::swap(at(r, i), at(r, k));
                f.rdiag[k] = f.rdiag[i];
                wa[k] = wa[i];
                std::swap(f.ipvt[i], f.ipvt[k]);
            }
        }
        double s = scaledNorm(m - i, &at(i, i));
        if (s != 0.0) {
            if (at(i, i) < 0.0) s = -s;
            for (int32_t r = i; r < m; ++r) at(r, i) /= s;
            at(i, i) += 1.0;
            if (i + 1 < n)
                plainReflection(m - i, &at(i, i), at(i, i), &at(i, i + 1), (size_t)m, n - i - 1);
            for (int32_t j = i + 1; j < n; ++j) {
                if (!pivot || f.rdiag[j] == 0.0) continue;
                double q = at(i, j) / f.rdiag[j];
                f.rdiag[j] *= sqrt(fmax(0.0, 1.0 - q * q));
                double ratio = f.rdiag[j] / wa[j];
                if (0.05 * (ratio * ratio) <= DBL_EPSILON) {
                    f.rdiag[j] = scaledNorm(m - i - 1, &at(i + 1, j));
                    wa[j] = f.rdiag[j];
                }
            }
        }
        f.rdiag[i] = -s;
    }
    f.a = a;
    return f;
}
}  // namespace

TEST(Factorization, EveryFormEqualsItsDefinitionBitForBit) {
    struct Case {
        const char* name;
        int32_t m, n, pivot;
        // Column j becomes column copies[j] plus nudge times itself (-1: zeros).
        std::vector<int32_t> copies;
        double nudge;
    };
    const std::vector<Case> cases = {
        {"square", 35, 35, 1, {}, 0.0},
        {"tall", 40, 9, 1, {}, 0.0},
        {"wide", 6, 11, 1, {}, 0.0},
        {"no pivoting", 12, 12, 0, {}, 0.0},
        {"equal columns", 20, 20, 1, {0, 1, 2, 0, 4, 2, 6, 7, 0}, 0.0},
        {"nearly equal columns", 20, 20, 1, {0, 1, 2, 0, 4, 2, 6, 7, 0, 1}, 1e-9},
        {"zero columns", 10, 10, 1, {0, 1, -1, 3, 4, -1, 6, 7, 8, -1}, 0.0},
    };
    for (const KernelForm& form : kernelForms()) {
        useNarrowKernelsOnly(form.narrowOnly);
        for (const Case& c : cases) {
            std::vector<double> a = scrambled((size_t)c.m * (size_t)c.n, 13u + (uint32_t)c.n);
            for (size_t j = 0; j < c.copies.size(); ++j) {
                if (c.copies[j] == (int32_t)j) continue;
                for (int32_t r = 0; r < c.m; ++r) {
                    double& x = a[(size_t)r + (size_t)c.m * j];
                    x = c.copies[j] < 0
                            ? 0.0
                            : a[(size_t)r + (size_t)c.m * (size_t)c.copies[j]] + c.nudge * x;
                }
            }
            const Factored expected = definedFactorization(c.m, c.n, a, c.pivot);
            Factored got;
            got.rdiag.assign((size_t)c.n, 0.0);
            got.acnorm.assign((size_t)c.n, 0.0);
            got.ipvt.assign((size_t)c.n, 0);
            std::vector<double> wa((size_t)c.n);
            qrPivotDiagnose(c.m, c.n, a.data(), c.m, c.pivot, got.ipvt.data(), c.n,
                            got.rdiag.data(), got.acnorm.data(), wa.data(), nullptr, nullptr, 0);
            EXPECT_TRUE(sameBits(a, expected.a)) << form.name << " " << c.name;
            EXPECT_TRUE(sameBits(got.rdiag, expected.rdiag)) << form.name << " " << c.name;
            EXPECT_TRUE(sameBits(got.acnorm, expected.acnorm)) << form.name << " " << c.name;
            EXPECT_EQ(got.ipvt, expected.ipvt) << form.name << " " << c.name;
        }
    }
    useNarrowKernelsOnly(0);
}

// Column norms against scaledNorm of each column, bit for bit, in every
// form: lengths around the four-row blocks, counts around the groups of
// four, and columns holding zeros, huge and tiny values, infinities and
// not-a-number at various rows (a non-finite element gives the largest
// double whatever follows it).
TEST(ColumnNorms, EveryFormEqualsScaledNormOfEachColumnBitForBit) {
    const double specials[] = {0.0, -0.0, 1e300, -3e-310, INFINITY, -INFINITY, NAN, 1.0};
    for (const KernelForm& form : kernelForms()) {
        useNarrowKernelsOnly(form.narrowOnly);
        for (int32_t len : {0, 1, 2, 3, 4, 5, 7, 8, 9, 35}) {
            for (int32_t count : {1, 2, 3, 4, 5, 7, 8, 9}) {
                const size_t stride = (size_t)len + 1;
                std::vector<double> a =
                    scrambled(stride * (size_t)count, 3u * (uint32_t)len + (uint32_t)count);
                // Column j gets special value j % 8 at row j % len.
                for (int32_t j = 0; j < count && len > 0; ++j)
                    a[stride * (size_t)j + (size_t)(j % len)] = specials[j % 8];
                std::vector<double> norms((size_t)count + 1, -1.0);
                columnNorms(len, a.data(), stride, count, norms.data());
                for (int32_t j = 0; j < count; ++j) {
                    const double expected = scaledNorm(len, a.data() + stride * (size_t)j);
                    EXPECT_EQ(memcmp(&norms[(size_t)j], &expected, sizeof expected), 0)
                        << form.name << " len " << len << " count " << count << " column " << j
                        << ": " << norms[(size_t)j] << " against " << expected;
                }
                EXPECT_EQ(norms[(size_t)count], -1.0);
            }
        }
    }
    useNarrowKernelsOnly(0);
}
