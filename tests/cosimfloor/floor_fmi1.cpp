// Floor module side of the FMI 1.0 interface.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dsblock5.h"
#include "fmi1Instance.h"
#include "floor_model.h"
#include "integratorsettings.h"

// Opens one co-simulation instance through the public FMI 1.0 calls, then hands out pointers into
// it as a FloorModel, so that the loop can evaluate the model on the instance's own arrays.
// floorModelOpen has to succeed before the pointers or eventUpdate are used, and floorModelClose
// ends their use. The arrays belong to the instance and go with it.
static void quietLogger(fmiComponent, fmiString, fmiStatus status, fmiString, fmiString message,
                        ...) {
    if (status >= fmiError) fprintf(stderr, "floor: model message: %s\n", message);
}

static void* hostAllocate(size_t count, size_t size) { return calloc(count, size); }

// The FMI status is returned as it is, so fmiWarning also counts as non-zero and stops the loop in
// floor.cpp, as a termination request does.
static int eventUpdate(void* instance, int32_t* terminated) {
    fmiEventInfo info;
    memset(&info, 0, sizeof info);
    fmiStatus status = instanceEventUpdate((Fmi1Instance*)instance, &info);
    *terminated = info.terminateSimulation ? 1 : 0;
    return status;
}

int floorModelOpen(FloorModel* model, double startTime, double tolerance, size_t inputCount,
                   const unsigned int* inputReferences, const double* inputValues, char* message,
                   size_t size) {
    (void)tolerance;
    fmiCoSimulationCallbackFunctions functions = {quietLogger, hostAllocate, free, NULL};
    fmiComponent c = fmiInstantiateSlave("floor", modelGUID, "", "", 0.0, fmiFalse, fmiFalse,
                                         functions, fmiFalse);
    if (c == NULL) {
        snprintf(message, size, "fmiInstantiateSlave failed");
        return 1;
    }
    // Inputs go in before initialization, so that the start values are computed from them. With a
    // count of 0 the two arrays are not read.
    if (inputCount > 0 && fmiSetReal(c, inputReferences, inputCount, inputValues) != fmiOK) {
        snprintf(message, size, "setting the inputs failed");
        return 1;
    }
    // No stop time is defined, so the final 0.0 carries no meaning.
    if (fmiInitializeSlave(c, startTime, fmiFalse, 0.0) != fmiOK) {
        snprintf(message, size, "fmiInitializeSlave failed");
        fmiFreeSlaveInstance(c);
        return 1;
    }
    Fmi1Instance* instance = (Fmi1Instance*)c;
    model->instance = instance;
    model->time = &instance->time;
    model->levelDone = &instance->levelDone;
    model->x = instance->x;
    model->u = instance->u;
    model->dp = instance->dp;
    model->xd = instance->xd;
    model->y = instance->y;
    model->w = instance->w;
    model->z = instance->z;
    model->modelTimeEvents = instance->modelTimeEvents;
    model->modelSimulationInfo = instance->modelSimulationInfo;
    model->sp = NULL;
    model->timeEvents = instance->timeEvents;
    model->simulationInfo = instance->simulationInfo;
    model->nominals = instance->nominals;
    model->nx = instance->nx;
    model->ny = instance->ny;
    model->ni = instance->ni;
    // The interface has no tolerance argument: its integrator takes the
    // glue's default.
    model->relativeTolerance = defaultRelativeTolerance;
    model->eventUpdate = eventUpdate;
    return 0;
}

void floorModelClose(FloorModel* model) {
    // A zeroed model that was never opened, or one already closed, has nothing to free.
    if (model->instance == NULL) return;
    fmiFreeSlaveInstance(model->instance);
    model->instance = NULL;
}
