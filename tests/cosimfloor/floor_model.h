// The interface side of a floor module: one co-simulation instance of the
// statically linked interface, initialized as the deliverable initializes
// it, whose arrays the bare loop then evaluates with dsblock_ directly.
#ifndef COSIMFLOOR_FLOOR_MODEL_H
#define COSIMFLOOR_FLOOR_MODEL_H

#include <stddef.h>
#include <stdint.h>

struct FloorModel {
    void* instance;
    double* time;
    int32_t* levelDone;
    double* x;
    double* u;
    double* dp;
    double* xd;
    double* y;
    double* w;
    double* z;
    double* modelTimeEvents;
    int32_t* modelSimulationInfo;
    char** sp;
    double* timeEvents;       // the instance's record the step reads
    int32_t* simulationInfo;  // the instance's record the step reads
    const double* nominals;
    size_t nx, ny, ni;
    double relativeTolerance;  // what the interface hands its integrator
    // The interface's event update (requests 3 then 5): 0 or an FMI status.
    int (*eventUpdate)(void* instance, int32_t* terminated);
};

// 0 success; else a message in `message`.
int floorModelOpen(FloorModel* model, double startTime, double tolerance, size_t inputCount,
                   const unsigned int* inputReferences, const double* inputValues, char* message,
                   size_t size);
void floorModelClose(FloorModel* model);

#endif
