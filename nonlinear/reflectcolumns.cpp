// reflectColumns: applies one Householder reflection to a run of columns,
// the inner kernel of the QR factorization and of forming Q.
//
// Inputs: len, v (len doubles, the reflection's vector), divisor (the
// value that divides each column's sum, v[0] for both callers), count
// columns of len doubles, the first at `first` and each next one `stride`
// doubles further on. For each column c, in this order of operations:
//   sum = 0; sum += v[r] * c[r] for r = 0, 1, ..., len-1;
//   t = sum / divisor; c[r] -= t * v[r] for every r.
// Output: the columns overwritten. No workspace, no return value.
//
// Every column's sum runs over r in order, so each rounds as that loop
// written out; what is gained comes from doing several independent columns
// at once: eight sums share each load of v[r] and run in the two lanes of
// SSE2 registers, and the updates, independent for every r, go two rows at
// a time for four columns together. Each lane does the scalar operations of its column, so the
// results are those of the plain loops to the last bit.
#include <stddef.h>

#include "hybridsolve.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
// c[r] -= t[k] * v[r] for r < len and the four columns c[k], two rows at a
// time (the column addresses held apart from the array they came in).
static void updateFourColumns(int32_t len, const double* v, const double* t, double* const* c) {
    double* __restrict c0 = c[0];
    double* __restrict c1 = c[1];
    double* __restrict c2 = c[2];
    double* __restrict c3 = c[3];
    const __m128d t0 = _mm_set1_pd(t[0]), t1 = _mm_set1_pd(t[1]);
    const __m128d t2 = _mm_set1_pd(t[2]), t3 = _mm_set1_pd(t[3]);
    int32_t r = 0;
    for (; r + 1 < len; r += 2) {
        const __m128d vr = _mm_loadu_pd(v + r);
        _mm_storeu_pd(c0 + r, _mm_sub_pd(_mm_loadu_pd(c0 + r), _mm_mul_pd(t0, vr)));
        _mm_storeu_pd(c1 + r, _mm_sub_pd(_mm_loadu_pd(c1 + r), _mm_mul_pd(t1, vr)));
        _mm_storeu_pd(c2 + r, _mm_sub_pd(_mm_loadu_pd(c2 + r), _mm_mul_pd(t2, vr)));
        _mm_storeu_pd(c3 + r, _mm_sub_pd(_mm_loadu_pd(c3 + r), _mm_mul_pd(t3, vr)));
    }
    for (; r < len; ++r) {
        c0[r] -= t[0] * v[r];
        c1[r] -= t[1] * v[r];
        c2[r] -= t[2] * v[r];
        c3[r] -= t[3] * v[r];
    }
}

// The same for two columns.
static void updateTwoColumns(int32_t len, const double* v, const double* t, double* const* c) {
    double* __restrict c0 = c[0];
    double* __restrict c1 = c[1];
    const __m128d t0 = _mm_set1_pd(t[0]), t1 = _mm_set1_pd(t[1]);
    int32_t r = 0;
    for (; r + 1 < len; r += 2) {
        const __m128d vr = _mm_loadu_pd(v + r);
        _mm_storeu_pd(c0 + r, _mm_sub_pd(_mm_loadu_pd(c0 + r), _mm_mul_pd(t0, vr)));
        _mm_storeu_pd(c1 + r, _mm_sub_pd(_mm_loadu_pd(c1 + r), _mm_mul_pd(t1, vr)));
    }
    for (; r < len; ++r) {
        c0[r] -= t[0] * v[r];
        c1[r] -= t[1] * v[r];
    }
}

// The sums of 2*P columns in P register pairs; v[r] comes from vv (v[r] in
// both halves of vv[2r], vv[2r+1]) when vv is not null.
template <int P>
static void sumColumns(int32_t len, const double* v, const double* vv, double* const* c,
                       double* sums) {
    __m128d sum[P];
    for (int p = 0; p < P; ++p) sum[p] = _mm_setzero_pd();
    for (int32_t r = 0; r < len; ++r) {
        const __m128d vr = vv ? _mm_load_pd(vv + 2 * (size_t)r) : _mm_set1_pd(v[r]);
        for (int p = 0; p < P; ++p) {
            __m128d x = _mm_loadh_pd(_mm_load_sd(c[2 * p] + r), c[2 * p + 1] + r);
            sum[p] = _mm_add_pd(sum[p], _mm_mul_pd(vr, x));
        }
    }
    for (int p = 0; p < P; ++p) _mm_storeu_pd(sums + 2 * p, sum[p]);
}
#endif

static double columnSum(int32_t len, const double* v, const double* c) {
    double sum = 0.0;
    for (int32_t r = 0; r < len; ++r) sum += v[r] * c[r];
    return sum;
}

void reflectColumns(int32_t len, const double* v, double divisor, double* first, size_t stride,
                    int32_t count) {
#if SIM_WIDE_KERNELS
    if (wideKernels()) {
        reflectColumnsWide(len, v, divisor, first, stride, count);
        return;
    }
#endif
    int32_t j = 0;
#if defined(__SSE2__)
    // v[r] twice over, for one load per row; longer vectors load it each time.
    enum { broadcastRows = 512, group = 8 };
    alignas(16) double vv[2 * broadcastRows];
    const double* pairs = nullptr;
    if (len <= broadcastRows && count >= group) {
        for (int32_t r = 0; r < len; ++r) vv[2 * r] = vv[2 * r + 1] = v[r];
        pairs = vv;
    }
    // Eight columns at a time, their sums in four register pairs.
    for (; j + group - 1 < count; j += group) {
        double* c[group];
        for (int k = 0; k < group; ++k) c[k] = first + stride * (size_t)(j + k);
        double t[group];
        sumColumns<group / 2>(len, v, pairs, c, t);
        for (int k = 0; k < group; ++k) t[k] /= divisor;
        updateFourColumns(len, v, t, c);
        updateFourColumns(len, v, t + 4, c + 4);
    }
    // Then pairs of columns.
    for (; j + 1 < count; j += 2) {
        double* c[2] = {first + stride * (size_t)j, first + stride * (size_t)(j + 1)};
        double t[2];
        sumColumns<1>(len, v, nullptr, c, t);
        t[0] /= divisor;
        t[1] /= divisor;
        updateTwoColumns(len, v, t, c);
    }
#endif
    for (; j < count; ++j) {
        double* c = first + stride * (size_t)j;
        double t = columnSum(len, v, c) / divisor;
        for (int32_t r = 0; r < len; ++r) c[r] -= t * v[r];
    }
}
