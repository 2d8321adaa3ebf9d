// A forward-mode dual number (value and one directional derivative) with
// the four operations the network system's equation templates call, so
// that the torn part and the residuals can be instantiated for it: one pass
// with a unit seed in iteration variable j gives column j of the exact
// Jacobian. The checks (zero division, power domain, zero tests) act on the
// value part exactly as the model's double versions do.
#ifndef DUALNUMBER_H
#define DUALNUMBER_H

#include <math.h>

#include "messages.h"
#include "nonlinear.h"

struct Dual {
    double v;
    double d;
    Dual() : v(0.0), d(0.0) {}
    Dual(double value) : v(value), d(0.0) {}  // NOLINT: constants of the templates
    Dual(double value, double derivative) : v(value), d(derivative) {}
};

inline Dual operator+(Dual a, Dual b) { return Dual(a.v + b.v, a.d + b.d); }
inline Dual operator-(Dual a, Dual b) { return Dual(a.v - b.v, a.d - b.d); }
inline Dual operator-(Dual a) { return Dual(-a.v, -a.d); }
inline Dual operator*(Dual a, Dual b) { return Dual(a.v * b.v, a.d * b.v + a.v * b.d); }
inline Dual operator/(Dual a, Dual b) {
    return Dual(a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v));
}
inline Dual operator+(Dual a, double b) { return a + Dual(b); }
inline Dual operator+(double a, Dual b) { return Dual(a) + b; }
inline Dual operator-(Dual a, double b) { return a - Dual(b); }
inline Dual operator-(double a, Dual b) { return Dual(a) - b; }
inline Dual operator*(Dual a, double b) { return Dual(a.v * b, a.d * b); }
inline Dual operator*(double a, Dual b) { return Dual(a * b.v, a * b.d); }
inline Dual operator/(Dual a, double b) { return Dual(a.v / b, a.d / b); }

inline Dual networkPower(const char* baseText, Dual base, const char* exponentText, Dual exponent) {
    const double value = checkedPower(baseText, base.v, exponentText, exponent.v);
    double d = 0.0;
    if (base.d != 0.0) d += exponent.v * pow(base.v, exponent.v - 1.0) * base.d;
    if (exponent.d != 0.0) d += value * log(base.v) * exponent.d;
    return Dual(value, d);
}

inline Dual networkDivide(Dual numerator, const char* numeratorText, Dual denominator,
                          const char* denominatorText) {
    if (denominator.v == 0.0)
        divisionByZero(numeratorText, numerator.v, denominatorText, denominator.v);
    return numerator / denominator;
}

inline bool networkIsZero(Dual x) { return x.v == 0.0; }
inline Dual networkSquare(Dual x) { return x * x; }

#endif
