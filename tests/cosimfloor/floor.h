// What the benchmark hands a floor module and gets back. A floor module
// (floor_<Name>.so) holds one model, the runtime and the interface linked
// statically, and integrates the model with a bare CVODE loop; it exports
// cosimFloorRun alone.
#ifndef COSIMFLOOR_FLOOR_H
#define COSIMFLOOR_FLOOR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Solver work of one run, counted the way the co-simulation's statistics at
// terminate count it: steps, Jacobians, root-function evaluations and
// nonlinear iterations summed over every segment between re-initialisations;
// right-hand sides as every evaluation of the model's derivatives, those of
// the difference Jacobian included.
struct FloorCounts {
    long nst;
    long nfe;
    long nge;
    long nje;
    long nni;
};

struct FloorRun {
    double startTime;
    double stepSize;      // communication step
    long steps;           // communication points after the start
    double tolerance;     // relative; the FMI 1.0 interface has none and uses its default
    int startEvaluation;  // 1: derivatives at each step's start, as the step evaluates them
    // Real inputs set before initialization (value references and values).
    size_t inputCount;
    const unsigned int* inputReferences;
    const double* inputValues;
};

struct FloorResult {
    struct FloorCounts counts;
    double cpuSeconds;  // the communication loop alone
    double endTime;
    double outputSum;       // sum of every output read after every step
    double lastOutputs[8];  // the first outputs after the last step
    size_t outputCount;     // outputs read per step (states when the model has none)
    long events;            // event updates (state, time and step events)
    long stepEvents;        // communication steps after which a step event was pending
    int status;             // 0 success
    char message[256];
};

typedef int (*CosimFloorRunFunction)(const struct FloorRun* run, struct FloorResult* result);

#ifdef __cplusplus
}
#endif

#endif
