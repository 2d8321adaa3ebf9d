// The times that fmiSetTime refuses in both interface versions, with the
// text of each refusal (logged with fmiError).
#ifndef SIM_TEST_NONFINITETIMES_H
#define SIM_TEST_NONFINITETIMES_H

#include <math.h>

struct NonFiniteTime {
    double time;
    const char* text;
};

static const NonFiniteTime nonFiniteTimes[] = {
    {NAN, "fmiSetTime: time = nan, must be finite"},
    {INFINITY, "fmiSetTime: time = inf, must be finite"},
    {-INFINITY, "fmiSetTime: time = -inf, must be finite"},
};

#endif
