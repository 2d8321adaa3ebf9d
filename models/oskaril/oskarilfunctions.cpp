// Generated Modelica functions of the Oskaril model.
#include <math.h>

#include "messages.h"
#include "oskaril.h"

extern "C" {

double truncatedDivision(double a, double b) {
    double q = a / b;
    // An unordered quotient takes ceil, as a negative one does.
    if (q >= 0) return floor(q);
    return ceil(q);
}

double atan3(double u1, double u2, double y0) {
    PUSH_FUNCTION_NAME(entry, "Modelica.Math.atan3");
    const double pi = 3.141592653589793;
    double w = atan2(u1, u2);
    double s = w < y0 ? 1.0 : -1.0;
    double q = truncatedDivision(fabs(w - y0) + pi, 2.0 * pi);
    double y = w + (q * (2.0 * pi)) * s;
    POP_FUNCTION_NAME(entry);
    return y;
}

}  // extern "C"
