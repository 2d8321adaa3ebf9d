// Operations of the network system's generated equations for the number
// type double: checked power, guarded division, flag test and square. A
// test's own number type (a dual number, say) supplies the same four with
// the same checks on its value part.
#ifndef OSKARILNETWORKNUMBERS_H
#define OSKARILNETWORKNUMBERS_H

#include "messages.h"
#include "nonlinear.h"
#include "oskaril.h"
#include "oskarilsupport.h"

inline double networkPower(const char* baseText, double base, const char* exponentText,
                           double exponent) {
    return checkedPower(baseText, base, exponentText, exponent);
}

// The model's guarded division: a zero denominator (either sign) is a
// model error; a NaN is divided by.
inline double networkDivide(double numerator, const char* numeratorText, double denominator,
                            const char* denominatorText) {
    return checkedDivision(numerator, numeratorText, denominator, denominatorText);
}

// Flags and switches: exactly 0 (or -0.0) is zero, anything else (NaN too)
// is not.
inline bool networkIsZero(double x) { return x == 0.0; }

inline double networkSquare(double x) { return square(x); }

// u*u + v*v with each operand formed once.
template <typename T>
inline T networkSumOfSquares(T u, T v) {
    return u * u + v * v;
}

#endif
