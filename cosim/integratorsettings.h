// The co-simulation integrator's settings, each with its reason; the floor
// benchmark's bare CVODE loop (tests/cosimfloor) sets CVODE up from the same
// values. The results depend on every one of them.
#ifndef COSIM_INTEGRATORSETTINGS_H
#define COSIM_INTEGRATORSETTINGS_H

#include <float.h>

// The farthest from time 0 a communication step may end. CVODE's first step
// goes at most a tenth of the way to its tout and the next may be 10^4 times
// as long, so its trial times reach about a thousand step lengths past the
// start; past this bound they overflow, and CVODE, its time and step size
// infinite, never finishes its step. Models with states mostly fail at such
// times; models without them (one dummy state) would integrate on.
static const double largestStepEnd = DBL_MAX / 4096.0;

#endif
