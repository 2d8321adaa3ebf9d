// applyTrapezoidReflector: (c1; c2) := P (c1; c2) for one of
// reduceTrapezoid's reflectors P = I - tau (1; v) (1; v)' (dlatzm, side
// 'L', one column).
//
// Inputs: m >= 1, v (m - 1 elements at stride incv > 0), tau, *c1, c2
// (m - 1 elements, unit stride). Outputs: *c1, c2.
#include "densekernels.h"

// y + da x evaluated as the reference daxpy's instructions do, x * da
// first and then y added to it: when two NaNs meet, SSE keeps the first
// operand's sign and payload, and the compiler's own operand order differs
// here.
static inline double axpyElement(double y, double da, double x) {
#if defined(__SSE2_MATH__)
    __asm__("mulsd %1, %0\n\taddsd %2, %0" : "+&x"(x) : "xm"(da), "xm"(y));
    return x;
#else
    return y + da * x;
#endif
}

void applyTrapezoidReflector(int32_t m, const double* v, int32_t incv, double tau, double* c1,
                             double* c2) {
    if (m == 0 || tau == 0.0) return;
    // w := c1 + c2' v (dcopy, dgemv 'T' with alpha and beta 1).
    double w = *c1;
    if (m - 1 > 0) {
        double temp = 0.0;
        for (int32_t i = 0; i < m - 1; ++i) temp = temp + c2[i] * v[(size_t)i * (size_t)incv];
        w = w + temp;
    }
    // c1 -= tau w; c2 -= tau v w (daxpy, dger).
    const double factor = -tau;
    *c1 = axpyElement(*c1, factor, w);
    if (m - 1 > 0 && w != 0.0) {
        double temp = factor * w;
        for (int32_t i = 0; i < m - 1; ++i) c2[i] = c2[i] + v[(size_t)i * (size_t)incv] * temp;
    }
}
