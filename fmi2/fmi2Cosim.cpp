// The interface's view for the co-simulation core, and every call into it.
#include <string.h>

#include "cosim.h"
#include "dsblock5.h"
#include "fmi2Cosim.h"

static int32_t viewCallDsblock(void* instance, int32_t request, const char* name,
                               int32_t* converged) {
    return callDsblock((FmuInstance*)instance, request, name, converged);
}

static int viewEventUpdate(void* instance, int32_t* terminated) {
    return instanceEventUpdate((FmuInstance*)instance, terminated);
}

static int viewErrorState(void* instance) { return enterErrorState((FmuInstance*)instance); }

static int viewGetDerivatives(void* instance, double* values, size_t n) {
    return instanceGetDerivatives((FmuInstance*)instance, values, n);
}

static int viewGetEventIndicators(void* instance, double* values, size_t n) {
    return instanceGetEventIndicators((FmuInstance*)instance, values, n);
}

static int viewSetTime(void* instance, double t) {
    return instanceSetTime((FmuInstance*)instance, t);
}

static void viewLog(void* instance, int status, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
static void viewLog(void* instance, int status, const char* format, va_list args) {
    instanceMessageV((FmuInstance*)instance, status, format, args);
}

static void fillView(FmuInstance* instance, CosimModel* view) {
    memset(view, 0, sizeof *view);
    view->instance = instance;
    view->time = &instance->time;
    view->levelDone = &instance->levelDone;
    view->instanceState = &instance->instanceState;
    view->terminatedByModel = &instance->terminatedByModel;
    view->eventUpdatePending = &instance->eventUpdatePending;
    view->stopTimeDefined = &instance->stopTimeDefined;
    view->stopTime = &instance->stopTime;
    view->resultGenerationOn = NULL;  // no deliverable writes result files
    view->nx = &instance->nx;
    view->x = &instance->x;
    view->nominals = instance->nominals;
    view->nu = instance->nu;
    view->u = instance->u;
    view->ny = instance->ny;
    view->y = instance->y;
    view->ni = instance->ni;
    view->timeEvents = instance->timeEvents;
    view->simulationInfo = instance->simulationInfo;
    view->integrator = &instance->integratorData;
    view->columnGroupTable = columnGroupTable;
    view->columnGroupRows = columnGroupRows;
#ifdef SIM_FMI2_RC1
    view->firstReleaseCandidate = 1;
#endif
    view->callDsblock = viewCallDsblock;
    view->eventUpdate = viewEventUpdate;
    view->enterErrorState = viewErrorState;
    view->getDerivatives = viewGetDerivatives;
    view->getEventIndicators = viewGetEventIndicators;
    view->setTime = viewSetTime;
    view->log = viewLog;
    view->allocateMemory = instance->allocateMemory;
    view->freeMemory = instance->freeMemory;
}

int cosimSetUp(FmuInstance* instance, double relativeTolerance) {
    CosimModel view;
    fillView(instance, &view);
    return setUpIntegrator(&view, relativeTolerance);
}

void cosimStatistics(FmuInstance* instance) {
    if (instance->integratorData == NULL) return;
    CosimModel view;
    fillView(instance, &view);
    integratorStatistics(&view);
}

void cosimReleaseIntegrator(FmuInstance* instance) {
    if (instance->integratorData == NULL) return;
    CosimModel view;
    fillView(instance, &view);
    freeIntegratorData(&view);
}

int cosimRestore(FmuInstance* instance) {
    CosimModel view;
    fillView(instance, &view);
    return restoreIntegrator(&view, instance->tolerance);
}

void cosimRecordInputChange(FmuInstance* instance, size_t index) {
    if (instance->integratorData == NULL) return;
    CosimModel view;
    fillView(instance, &view);
    recordInputChange(&view, index);
}

int cosimStoreInputDerivatives(FmuInstance* instance, const size_t* inputs,
                               const double* derivatives, size_t n) {
    if (instance->integratorData == NULL) return 1;
    CosimModel view;
    fillView(instance, &view);
    return storeInputDerivatives(&view, inputs, derivatives, n);
}

int cosimPreviousOutputs(FmuInstance* instance, const double** outputs, double* time) {
    IntegratorData* data = instance->integratorData;
    if (data == NULL || data->previousOutputs == NULL) return 1;
    *outputs = data->previousOutputs;
    *time = data->previousOutputsTime;
    return 0;
}

fmiStatus fmiDoStep(fmiComponent c, fmiReal currentCommunicationPoint,
                    fmiReal communicationStepSize, fmiBoolean noSetFMUStatePriorToCurrentPoint) {
    CHECK_INSTANCE(c);
    CosimModel view;
    fillView(instance, &view);
    return (fmiStatus)instanceDoStep(&view, currentCommunicationPoint, communicationStepSize,
                                     noSetFMUStatePriorToCurrentPoint);
}
