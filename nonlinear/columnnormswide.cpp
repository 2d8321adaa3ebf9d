// columnNormsWide: scaledNorm of count columns (len doubles each, stride
// doubles apart) in four-lane AVX registers, one lane per column, for
// processors that have them (wideKernels). Every lane takes the branch of
// scaledNorm that its element takes (both are computed, one is kept), so
// each norm has the bits of scaledNorm's.
#include <stddef.h>

#include "hybridsolve.h"

#if SIM_WIDE_KERNELS
#include <immintrin.h>

#define WIDE __attribute__((target("avx")))

namespace {

struct NormLanes {
    __m256d scale, sum, notFinite;
};

// mask ? x : y, lane by lane, in bit operations (a compiler turns a
// blend of a comparison into integer work where the processor has no
// wide integer instructions).
WIDE inline __m256d select(__m256d mask, __m256d x, __m256d y) {
    return _mm256_or_pd(_mm256_and_pd(mask, x), _mm256_andnot_pd(mask, y));
}

// One element of each of the four columns. A zero leaves scale and sum
// as they are: it is never larger than the scale (which is not negative),
// and its square, masked to zero, adds nothing to a sum of at least 1.
WIDE inline void addElement(NormLanes& n, __m256d x) {
    const __m256d a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    n.notFinite =
        _mm256_or_pd(n.notFinite, _mm256_cmp_pd(a, _mm256_set1_pd(solverLargest), _CMP_NLE_UQ));
    const __m256d nonzero = _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_UQ);
    const __m256d larger = _mm256_cmp_pd(n.scale, a, _CMP_LT_OQ);
    const __m256d down = _mm256_div_pd(n.scale, a);
    const __m256d up = _mm256_div_pd(a, n.scale);
    const __m256d rescaled =
        _mm256_add_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_mul_pd(n.sum, down), down));
    const __m256d added = _mm256_add_pd(n.sum, _mm256_and_pd(nonzero, _mm256_mul_pd(up, up)));
    n.sum = select(larger, rescaled, added);
    n.scale = select(larger, a, n.scale);
}

// Rows r..r+3 of four columns turned into four rows of the columns.
WIDE inline void transpose(__m256d& x0, __m256d& x1, __m256d& x2, __m256d& x3) {
    const __m256d even01 = _mm256_unpacklo_pd(x0, x1), odd01 = _mm256_unpackhi_pd(x0, x1);
    const __m256d even23 = _mm256_unpacklo_pd(x2, x3), odd23 = _mm256_unpackhi_pd(x2, x3);
    x0 = _mm256_permute2f128_pd(even01, even23, 0x20);
    x1 = _mm256_permute2f128_pd(odd01, odd23, 0x20);
    x2 = _mm256_permute2f128_pd(even01, even23, 0x31);
    x3 = _mm256_permute2f128_pd(odd01, odd23, 0x31);
}

}  // namespace

WIDE void columnNormsWide(int32_t len, const double* first, size_t stride, int32_t count,
                          double* norms) {
    static const int64_t lanes[7] = {-1, -1, -1, 0, 0, 0, 0};
    for (int32_t j = 0; j < count; j += 4) {
        const int32_t columns = count - j < 4 ? count - j : 4;
        const double* c[4];
        for (int32_t k = 0; k < 4; ++k)
            c[k] = first + stride * (size_t)(j + (k < columns ? k : columns - 1));
        NormLanes n = {_mm256_setzero_pd(), _mm256_set1_pd(1.0), _mm256_setzero_pd()};
        int32_t r = 0;
        for (; r + 3 < len; r += 4) {
            __m256d x0 = _mm256_loadu_pd(c[0] + r), x1 = _mm256_loadu_pd(c[1] + r);
            __m256d x2 = _mm256_loadu_pd(c[2] + r), x3 = _mm256_loadu_pd(c[3] + r);
            transpose(x0, x1, x2, x3);
            addElement(n, x0);
            addElement(n, x1);
            addElement(n, x2);
            addElement(n, x3);
        }
        const int32_t left = len - r;
        if (left > 0) {
            const __m256i mask = _mm256_loadu_si256((const __m256i*)(lanes + 3 - left));
            __m256d x0 = _mm256_maskload_pd(c[0] + r, mask),
                    x1 = _mm256_maskload_pd(c[1] + r, mask);
            __m256d x2 = _mm256_maskload_pd(c[2] + r, mask),
                    x3 = _mm256_maskload_pd(c[3] + r, mask);
            transpose(x0, x1, x2, x3);
            addElement(n, x0);
            if (left > 1) addElement(n, x1);
            if (left > 2) addElement(n, x2);
        }
        const __m256d norm = _mm256_mul_pd(n.scale, _mm256_sqrt_pd(n.sum));
        alignas(32) double out[4];
        _mm256_store_pd(out, select(n.notFinite, _mm256_set1_pd(solverLargest), norm));
        for (int32_t k = 0; k < columns; ++k) norms[j + k] = out[k];
    }
}
#endif
