// A minimal co-simulation instance of the tests' own: the instance fields
// and interface bodies the co-simulation core needs, built on dsblock_ the
// way an FMI layer does, with a capturing logger and a counting allocator.
#ifndef TESTINSTANCE_H
#define TESTINSTANCE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "cosim.h"

struct LogEntry {
    int status;
    std::string text;
};

struct TestInstance {
    double time;
    int32_t levelDone;
    int32_t instanceState;
    int32_t terminatedByModel;
    int32_t eventUpdatePending;
    int32_t stopTimeDefined;
    double stopTime;
    int32_t resultGenerationOn;
    size_t nx, nu, ny, nw, np, ni;
    double* x;
    double* xd;
    double* u;
    double* y;
    double* w;
    double* z;
    double* dp;
    double* nominals;
    double* timeEvents;
    int32_t* simulationInfo;
    IntegratorData* integrator;
    CosimModel view;
};

// Everything the instance logged (runtime messages included), in order.
extern std::vector<LogEntry> logEntries;
// Seconds spent inside dsblock_ since the last reset.
extern double modelSeconds;
// Host blocks allocated and not yet released.
extern long allocationBalance;
// Allocations so far; the allocation with number failAllocationAt fails.
extern long allocationCount;
extern long failAllocationAt;
// Failed derivative evaluations since the last instantiation.
extern long failedDerivatives;

TestInstance* instantiate(void);
// Instantiation up to the start values, so tests can change parameters.
int enterInitialization(TestInstance* inst, double startTime, double tolerance);
int exitInitialization(TestInstance* inst);
// Initializes at startTime and enters stepping.
TestInstance* initializedInstance(double startTime = 0.0, double tolerance = 1e-8,
                                  void (*configure)(TestInstance*) = NULL);
// fmiDoStep from the current time.
int doStep(TestInstance* inst, double h);
int terminate(TestInstance* inst);
void freeInstance(TestInstance* inst);

// The instance's bodies, also used by tests that drive the core directly.
int32_t testCallDsblock(void* instance, int32_t request, const char* name, int32_t* converged);
int testEnterErrorState(void* instance);

// Number of logged statistics blocks.
int statisticsBlocks(void);
// Texts logged at the given status.
std::vector<std::string> textsWithStatus(int status);

#endif
