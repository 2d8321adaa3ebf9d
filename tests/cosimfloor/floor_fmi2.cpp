// Floor module side of the FMI 2.0 interface.
#include <stdio.h>
#include <stdlib.h>

#include "dsblock5.h"
#include "fmi2Functions.h"
#include "fmi2Instance.h"
#include "floor_model.h"
#include "integratorsettings.h"

// Brings one FMI 2.0 co-simulation instance through instantiation, inputs, experiment set-up and
// initialization, in that order, and then fills a FloorModel with pointers into it. The loop works
// on those arrays directly, and goes back to the interface through eventUpdate and
// floorModelClose. The pointers are valid only until the close.
static void quietLogger(fmiComponentEnvironment, fmiString, fmiStatus status, fmiString,
                        fmiString message, ...) {
    if (status >= fmiError) fprintf(stderr, "floor: model message: %s\n", message);
}

static void* hostAllocate(size_t count, size_t size) { return calloc(count, size); }

// Passed to fmiInstantiate by address, so it has static storage and outlives every instance made
// with it.
static const fmiCallbackFunctions callbacks = {quietLogger, hostAllocate, free, NULL, NULL};

static int eventUpdate(void* instance, int32_t* terminated) {
    return instanceEventUpdate((FmuInstance*)instance, terminated);
}

int floorModelOpen(FloorModel* model, double startTime, double tolerance, size_t inputCount,
                   const unsigned int* inputReferences, const double* inputValues, char* message,
                   size_t size) {
    fmiComponent c =
        fmiInstantiate("floor", fmiCoSimulation, modelGUID, "", &callbacks, fmiFalse, fmiFalse);
    if (c == NULL) {
        snprintf(message, size, "fmiInstantiate failed");
        return 1;
    }
    if (inputCount > 0 && fmiSetReal(c, inputReferences, inputCount, inputValues) != fmiOK) {
        snprintf(message, size, "setting the inputs failed");
        return 1;
    }
    // The first call that does not answer fmiOK ends the chain. The instance is freed here because
    // model->instance is not set yet, so floorModelClose could not find it.
    if (fmiSetupExperiment(c, fmiTrue, tolerance, startTime, fmiFalse, 0.0) != fmiOK ||
        fmiEnterInitializationMode(c) != fmiOK || fmiExitInitializationMode(c) != fmiOK) {
        snprintf(message, size, "initialization failed");
        fmiFreeInstance(c);
        return 1;
    }
    FmuInstance* instance = (FmuInstance*)c;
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
    model->sp = instance->sp;
    model->timeEvents = instance->timeEvents;
    model->simulationInfo = instance->simulationInfo;
    model->nominals = instance->nominals;
    model->nx = instance->nx;
    model->ny = instance->ny;
    model->ni = instance->ni;
    // A tolerance of 1e-7 is taken as given; 0 or a negative one gives the default.
    // fmiSetupExperiment above receives the caller's value unchanged.
    model->relativeTolerance = tolerance > 0.0 ? tolerance : defaultRelativeTolerance;
    model->eventUpdate = eventUpdate;
    return 0;
}

void floorModelClose(FloorModel* model) {
    if (model->instance == NULL) return;
    fmiFreeInstance(model->instance);
    model->instance = NULL;
}
