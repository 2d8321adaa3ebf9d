// Helpers shared by the Pelmarest model's equation files.
#ifndef PELMARESTSUPPORT_H
#define PELMARESTSUPPORT_H

#include <stdint.h>

int32_t pelmarestGuardStart(void);
int32_t pelmarestGuardInitialization(const int32_t* simulationInfo);

// a / b, or the division-by-zero model error with both texts when b is 0.
double checkedQuotient(double numerator, const char* numeratorText, double denominator,
                       const char* denominatorText);
// sqrt, or the "sqrt" domain error for a negative argument.
double checkedRoot(double argument, const char* text);

// Start expressions of pQ_Load.Z1 (w[75], w[76]) with their checks.
void loadImpedanceStart(double* w);

// Positive-sequence projection of the three-phase set at w[s] .. w[s+5].
static inline double positiveRe(const double* w, int32_t s) {
    return (w[s] - 0.4999999999999998 * w[s + 2] - 0.8660254037844387 * w[s + 3] +
            0.8660254037844384 * w[s + 5] - 0.5000000000000003 * w[s + 4]) *
           0.3333333333333333;
}
static inline double positiveIm(const double* w, int32_t s) {
    return (w[s + 1] + 0.8660254037844387 * w[s + 2] - 0.4999999999999998 * w[s + 3] -
            0.5000000000000003 * w[s + 5] - 0.8660254037844384 * w[s + 4]) *
           0.3333333333333333;
}

#endif
