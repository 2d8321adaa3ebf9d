// Checked division of the generated sections: a zero divisor (either sign)
// is reported as a model error in place of the division; NaN is divided by.
#ifndef OSKARILSUPPORT_H
#define OSKARILSUPPORT_H

#include "dsblock5.h"
#include "messages.h"

static inline double checkedDivision(double numerator, const char* numeratorText,
                                     double denominator, const char* denominatorText) {
    if (denominator == 0.0) divisionByZero(numeratorText, numerator, denominatorText, denominator);
    return numerator / denominator;
}

#endif
