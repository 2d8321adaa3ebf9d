// applyQTransposed: b := Q' b for the Q = H(1) ... H(n) that pivotedQR
// left in a and tau (dorm2r, side 'L', trans 'T', one column).
//
// Inputs: n > 0, a (n x n, leading dimension n), tau, b (n). Output: b.
// The diagonal of a is set to 1 while each reflector is applied and then
// restored, as the reference does.
#include "densekernels.h"

void applyQTransposed(int32_t n, double* a, const double* tau, double* b) {
    double scratch = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        double* diagonal = a + (size_t)i * (size_t)n + (size_t)i;
        double aii = *diagonal;
        *diagonal = 1.0;
        applyReflectorLeft(n - i, 1, diagonal, tau[i], b + i, n, &scratch);
        *diagonal = aii;
    }
}
