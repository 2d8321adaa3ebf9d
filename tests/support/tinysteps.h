// Communication steps far below the scale of the times, for every
// co-simulation library: tiny and subnormal step sizes, steps to subnormal
// times, steps below the resolution of the current time and steps after an
// event iteration. A host may ask for any of them; each must return in
// bounded time with a sound status.
#ifndef SIM_TEST_TINYSTEPS_H
#define SIM_TEST_TINYSTEPS_H

#include <math.h>

struct TinyStep {
    double size;   // the step size, or
    int quarters;  // when not 0: this many quarters of the resolution at the current time
};

struct TinyStepCase {
    const char* name;
    TinyStep steps[5];
    int count;
};

static const TinyStepCase tinyStepCases[] = {
    {"OneStepOf1em300", {{1e-300, 0}, {1e-300, 0}}, 2},
    {"SmallestSubnormalSteps",
     {{4.9406564584124654e-324, 0}, {4.9406564584124654e-324, 0}, {1e-300, 0}},
     3},
    {"StepsAtSubnormalTimes",
     {{4.4021859738002102e-312, 0}, {1e-300, 0}, {4.9406564584124654e-324, 0}, {1e-3, 0}},
     4},
    {"StepsBelowTheResolutionOfTheTime", {{0.01, 0}, {0.0, 1}, {0.0, 4}, {0.0, 12}, {1e-3, 0}}, 5},
    {"TinyStepsAfterEventIterations",
     {{0.0, 0}, {1e-300, 0}, {0.0, 0}, {4.9406564584124654e-324, 0}, {1e-3, 0}},
     5},
};

// The size of a step taken at time t.
static inline double tinyStepSize(const TinyStep& step, double t) {
    if (step.quarters == 0) return step.size;
    double resolution = nextafter(fabs(t), INFINITY) - fabs(t);
    return resolution * 0.25 * step.quarters;
}

// Whether values after a step still equal those before it: a step of at
// most 1e-200 cannot move a state or output by anything representable at
// the values' own scale.
static inline bool unchangedByTinyStep(double before, double after) {
    return fabs(after - before) <= 1e-12 * (fabs(before) + 1e-12);
}

#endif
