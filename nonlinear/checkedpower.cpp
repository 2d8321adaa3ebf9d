// checkedPower: a^b for generated code, with the operand texts of the
// model expression so that a power outside its domain stops the
// evaluation with a message naming it.
//
// Domain errors: a = 0 with b not greater than 0, and a < 0 with b not
// integral (a NaN exponent counts as both). They are fatal model errors
// raised through modelError, which unwinds to the current recovery point.
// Only with no recovery point armed do they return (errorStatus is then 1,
// and checkedPower hands back pow's own result).
#include <math.h>
#include <stdio.h>

#include "messages.h"
#include "nonlinear.h"

void powerDomainError(const char* baseText, double a, const char* exponentText, double b) {
    // Two operand texts of at most 400 characters and two values.
    char text[1056];
    snprintf(text, sizeof text, "\nModel error - power: (%.400s) ** (%.400s) = (%g) ** (%g)\n",
             baseText, exponentText, a, b);
    modelError(text);
}

double checkedPower(const char* baseText, double a, const char* exponentText, double b) {
    if ((a == 0.0 && !(b > 0.0)) || (a < 0.0 && !(b == floor(b)))) {
        powerDomainError(baseText, a, exponentText, b);
    }
    // A base that is not a number is left to pow.
    return pow(a, b);
}
