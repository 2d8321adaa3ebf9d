// Compiled Modelica functions of the Pelmarest model: atan3 with its
// integer quotient, and the smooth step family (the runtime's smooth
// transition built-ins, one implementation for both).
#include <math.h>

#include "builtins.h"
#include "messages.h"
#include "pelmarest.h"

extern "C" {

double truncatedDivision(double a, double b) {
    double q = a / b;
    return q >= 0 ? floor(q) : ceil(q);
}

double atan3(double u1, double u2, double y0) {
    PUSH_FUNCTION_NAME(entry, "Modelica.Math.atan3");
    const double pi = 3.141592653589793;
    const double twoPi = 2.0 * pi;
    double w = atan2(u1, u2);
    double s = w < y0 ? 1.0 : -1.0;
    double result = w + s * twoPi * truncatedDivision(fabs(w - y0) + pi, twoPi);
    POP_FUNCTION_NAME(entry);
    return result;
}

double smoothStep(double x, double dx) { return smoothWeight(x, dx); }

double smoothStepDer(double x, double dx, double der_x, double der_dx) {
    return smoothWeightDerivative(x, dx, der_x, der_dx);
}

double smoothTransitionDer(double a, double b, double x, double dx, double der_a, double der_b,
                           double der_x, double der_dx) {
    return smoothBlendDerivative(a, b, x, dx, der_a, der_b, der_x, der_dx);
}

}  // extern "C"
