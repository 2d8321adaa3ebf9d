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

// The relative tolerance when the host gives none (0 or less); the
// absolute tolerance of each state is this times its nominal value.
static const double defaultRelativeTolerance = 1e-5;

// CVODE's own defaults, set explicitly so that no change of a default in
// another SUNDIALS release changes the results: the safety factor on the
// Newton iteration's convergence test, and the iterations it may take
// before a step counts as a convergence failure.
static const double nonlinearConvergenceCoefficient = 0.1;
enum { maxNonlinearIterations = 3 };

// Internal steps one CVode call may take before it fails with "too much
// work" (CVODE's default is 500): a long communication step of a stiff or
// event-rich model may take many more.
enum { maxInternalSteps = 100000 };

// Error-test failures of one step before CVODE gives up (its default is 7):
// each failure shrinks the step further, by a factor of at least 10 after
// the third, so a step at a kink of the solution has more room to shrink
// past it before the call fails.
enum { maxErrorTestFailures = 15 };

// The difference Jacobian's increment of a column: the root of the unit
// roundoff times the larger of |y_j| and the state's nominal.
static const double incrementScale = 1.4901161193847656e-08;  // sqrt(2^-52)

// A column whose perturbed evaluation fails (its increment leaves the
// model's domain, a square root of a negative value) is tried again with
// the increment divided by this, smaller and on the other side of y_j, up to
// this many attempts in all.
enum { columnAttempts = 5 };
static const double columnRetryDivisor = -5.0;

#endif
