// applyQTransposed: b := Q' b for the Q = H(1) ... H(n) that pivotedQR
// left in a and tau (dorm2r, side 'L', trans 'T', one column).
//
// Inputs: n > 0, a (n x n, leading dimension n), tau, b (n). Output: b.
// Each reflector is applied as applyReflectorLeft applies it to one
// column, with the same expressions; the diagonal of a is set to 1 while
// its reflector is applied and then restored, as the reference does.
#include "densekernels.h"

void applyQTransposed(int32_t n, double* a, const double* tau, double* b) {
    for (int32_t i = 0; i < n; ++i) {
        if (tau[i] == 0.0) continue;
        double* v = a + (size_t)i * (size_t)n + (size_t)i;
        double* c = b + i;
        double aii = *v;
        *v = 1.0;
        // Trailing zeros of v and an all-zero c (within v's rows) take no
        // part.
        int32_t lastv = n - i;
        while (lastv > 0 && v[lastv - 1] == 0.0) --lastv;
        int any = lastv > 0 && (c[0] != 0.0 || c[lastv - 1] != 0.0);
        for (int32_t k = 0; !any && k < lastv; ++k) any = c[k] != 0.0;
        if (any) {
            double temp = 0.0;
            for (int32_t k = 0; k < lastv; ++k) temp = temp + c[k] * v[k];
            double product = 0.0 + temp;
            if (product != 0.0) {
                const double factor = -tau[i];
                double scaled = factor * product;
                for (int32_t k = 0; k < lastv; ++k) c[k] = c[k] + v[k] * scaled;
            }
        }
        *v = aii;
    }
}
