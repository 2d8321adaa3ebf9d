// reflectColumnsWide: reflectColumns in four-lane AVX registers, for
// processors that have them (wideKernels). Same inputs, outputs and order
// of operations as reflectColumns, so the same bits.
//
// Each lane does the scalar operations of one column: the products of four
// rows of a column come from one multiplication (they are independent),
// and a 4 by 4 transposition in registers turns four columns' products into
// rows of four columns, which are added to the four sums one row after the
// other. The updates c[r] -= t * v[r] run along the rows, four at a time.
#include <stddef.h>

#include "hybridsolve.h"

#if SIM_WIDE_KERNELS
#include <immintrin.h>

#define WIDE __attribute__((target("avx")))

// The lanes of the first `rows` (1 to 3) of four rows.
WIDE static inline __m256i rowMask(int32_t rows) {
    static const int64_t lanes[7] = {-1, -1, -1, 0, 0, 0, 0};
    return _mm256_loadu_si256((const __m256i*)(lanes + 3 - rows));
}

// The sums of 4*G columns c[0..4G-1] (sum over r < len of v[r] * c[k][r],
// in the order of r) into sums[0..4G-1].
template <int G>
WIDE static void sumColumnsWide(int32_t len, const double* v, double* const* c, double* sums) {
    const double* col[4 * G];
    for (int k = 0; k < 4 * G; ++k) col[k] = c[k];
    __m256d sum[G];
    for (int g = 0; g < G; ++g) sum[g] = _mm256_setzero_pd();
    int32_t r = 0;
    for (; r + 3 < len; r += 4) {
        const __m256d vr = _mm256_loadu_pd(v + r);
        for (int g = 0; g < G; ++g) {
            const double* const* cg = col + 4 * g;
            const __m256d p0 = _mm256_mul_pd(vr, _mm256_loadu_pd(cg[0] + r));
            const __m256d p1 = _mm256_mul_pd(vr, _mm256_loadu_pd(cg[1] + r));
            const __m256d p2 = _mm256_mul_pd(vr, _mm256_loadu_pd(cg[2] + r));
            const __m256d p3 = _mm256_mul_pd(vr, _mm256_loadu_pd(cg[3] + r));
            // Rows r and r+2, then r+1 and r+3, of columns 0 1 and 2 3.
            const __m256d even01 = _mm256_unpacklo_pd(p0, p1), odd01 = _mm256_unpackhi_pd(p0, p1);
            const __m256d even23 = _mm256_unpacklo_pd(p2, p3), odd23 = _mm256_unpackhi_pd(p2, p3);
            sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(even01, even23, 0x20));
            sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(odd01, odd23, 0x20));
            sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(even01, even23, 0x31));
            sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(odd01, odd23, 0x31));
        }
    }
    // The last one to three rows: masked loads read nothing past them, and
    // only their rows are added.
    const int32_t left = len - r;
    if (left > 0) {
        const __m256i mask = rowMask(left);
        const __m256d vr = _mm256_maskload_pd(v + r, mask);
        for (int g = 0; g < G; ++g) {
            const double* const* cg = col + 4 * g;
            const __m256d p0 = _mm256_mul_pd(vr, _mm256_maskload_pd(cg[0] + r, mask));
            const __m256d p1 = _mm256_mul_pd(vr, _mm256_maskload_pd(cg[1] + r, mask));
            const __m256d p2 = _mm256_mul_pd(vr, _mm256_maskload_pd(cg[2] + r, mask));
            const __m256d p3 = _mm256_mul_pd(vr, _mm256_maskload_pd(cg[3] + r, mask));
            const __m256d even01 = _mm256_unpacklo_pd(p0, p1), odd01 = _mm256_unpackhi_pd(p0, p1);
            const __m256d even23 = _mm256_unpacklo_pd(p2, p3), odd23 = _mm256_unpackhi_pd(p2, p3);
            sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(even01, even23, 0x20));
            if (left > 1)
                sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(odd01, odd23, 0x20));
            if (left > 2)
                sum[g] = _mm256_add_pd(sum[g], _mm256_permute2f128_pd(even01, even23, 0x31));
        }
    }
    for (int g = 0; g < G; ++g) _mm256_storeu_pd(sums + 4 * g, sum[g]);
}

// c[k][r] -= t[k] * v[r] for r < len and the K columns c[0..K-1].
template <int K>
WIDE static void updateColumnsWide(int32_t len, const double* v, const double* t,
                                   double* const* c) {
    double* col[K];
    __m256d tk[K];
    for (int k = 0; k < K; ++k) {
        col[k] = c[k];
        tk[k] = _mm256_set1_pd(t[k]);
    }
    int32_t r = 0;
    for (; r + 3 < len; r += 4) {
        const __m256d vr = _mm256_loadu_pd(v + r);
        for (int k = 0; k < K; ++k) {
            const __m256d x = _mm256_loadu_pd(col[k] + r);
            _mm256_storeu_pd(col[k] + r, _mm256_sub_pd(x, _mm256_mul_pd(tk[k], vr)));
        }
    }
    if (r < len) {
        const __m256i mask = rowMask(len - r);
        const __m256d vr = _mm256_maskload_pd(v + r, mask);
        for (int k = 0; k < K; ++k) {
            const __m256d x = _mm256_maskload_pd(col[k] + r, mask);
            _mm256_maskstore_pd(col[k] + r, mask, _mm256_sub_pd(x, _mm256_mul_pd(tk[k], vr)));
        }
    }
}

WIDE void reflectColumnsWide(int32_t len, const double* v, double divisor, double* first,
                             size_t stride, int32_t count) {
    int32_t j = 0;
#if defined(__x86_64__)
    // Eight columns at a time where sixteen registers hold their products.
    for (; j + 7 < count; j += 8) {
        double* c[8];
        for (int k = 0; k < 8; ++k) c[k] = first + stride * (size_t)(j + k);
        double t[8];
        sumColumnsWide<2>(len, v, c, t);
        for (int k = 0; k < 8; ++k) t[k] /= divisor;
        updateColumnsWide<8>(len, v, t, c);
    }
#endif
    // Four at a time; fewer left over repeat their last column in the sums.
    for (; j < count; j += 4) {
        const int32_t left = count - j < 4 ? count - j : 4;
        double* c[4];
        for (int32_t k = 0; k < 4; ++k)
            c[k] = first + stride * (size_t)(j + (k < left ? k : left - 1));
        double t[4];
        sumColumnsWide<1>(len, v, c, t);
        for (int k = 0; k < 4; ++k) t[k] /= divisor;
        switch (left) {
            case 1: updateColumnsWide<1>(len, v, t, c); break;
            case 2: updateColumnsWide<2>(len, v, t, c); break;
            case 3: updateColumnsWide<3>(len, v, t, c); break;
            default: updateColumnsWide<4>(len, v, t, c); break;
        }
    }
}
#endif
