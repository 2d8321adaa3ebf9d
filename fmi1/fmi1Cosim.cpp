// The interface's view for the co-simulation core, and every call into it.
#include <string.h>

#include "cosim.h"
#include "cosimroots.h"
#include "dsblock5.h"
#include "fmi1Cosim.h"

// The core's view and the instance state as the core counts states.
struct Fmi1View {
    CosimModel model;
    int32_t coreState;
};

static int32_t viewCallDsblock(void* instance, int32_t request, const char* name,
                               int32_t* converged) {
    int32_t QiErr = callDsblock((Fmi1Instance*)instance, request, name);
    // The driver iterates an event to its end within one call.
    if (converged != NULL) *converged = 1;
    return QiErr;
}

static int viewEventUpdate(void* instance, int32_t* terminated) {
    fmiEventInfo info;
    memset(&info, 0, sizeof info);
    fmiStatus status = instanceEventUpdate((Fmi1Instance*)instance, &info);
    *terminated = info.terminateSimulation ? 1 : 0;
    return status;
}

// This interface has no error state: a failure is answered and the
// instance stays as it is.
static int viewErrorState(void* instance) {
    (void)instance;
    return fmiError;
}

static int viewGetDerivatives(void* instance, double* values, size_t n) {
    return instanceGetDerivatives((Fmi1Instance*)instance, values, n);
}

static int viewGetEventIndicators(void* instance, double* values, size_t n) {
    return instanceGetEventIndicators((Fmi1Instance*)instance, values, n);
}

static int derivatives(Fmi1Instance* instance, double* values, size_t n) {
    return instanceGetDerivatives(instance, values, n);
}

static int eventIndicators(Fmi1Instance* instance, double* values, size_t n) {
    return instanceGetEventIndicators(instance, values, n);
}

static int viewSetTime(void* instance, double t) {
    return instanceSetTime((Fmi1Instance*)instance, t);
}

static void viewLog(void* instance, int status, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
static void viewLog(void* instance, int status, const char* format, va_list args) {
    // The core reports each completed step as "fmiDoStep"; this interface
    // logs nothing on success.
    if (status == fmiOK && strcmp(format, "%s") == 0) {
        va_list copy;
        va_copy(copy, args);
        const char* text = va_arg(copy, const char*);
        va_end(copy);
        if (text != NULL && strcmp(text, "fmiDoStep") == 0) return;
    }
    instanceMessageV((Fmi1Instance*)instance, status, format, args);
}

// The core's numbering: 5 runs (continuous time), 6 terminated.
static int32_t coreState(const Fmi1Instance* instance) {
    return instance->state == fmi1Initialized ? 5 : instance->state == fmi1Terminated ? 6 : 0;
}

static void fillView(Fmi1Instance* instance, Fmi1View* view) {
    memset(view, 0, sizeof *view);
    view->coreState = coreState(instance);
    CosimModel* model = &view->model;
    model->instance = instance;
    model->time = &instance->time;
    model->levelDone = &instance->levelDone;
    model->instanceState = &view->coreState;
    model->terminatedByModel = &instance->terminatedByModel;
    model->eventUpdatePending = &instance->inputsChanged;
    model->stopTimeDefined = &instance->stopTimeDefined;
    model->stopTime = &instance->tStop;
    model->resultGenerationOn = NULL;  // resultGenerationOn is never set
    model->loggingOn = &instance->loggingOn;
    model->nx = &instance->nx;
    model->x = &instance->x;
    model->nominals = instance->nominals;
    model->nu = instance->nu;
    model->u = instance->u;
    model->ny = instance->ny;
    model->y = instance->y;
    model->ni = instance->ni;
    model->timeEvents = instance->timeEvents;
    model->simulationInfo = instance->simulationInfo;
    model->integrator = &instance->integratorData;
    model->columnGroupTable = columnGroupTable;
    model->columnGroupRows = columnGroupRows;
    // The older step answers: a refused communication point and a failed
    // evaluation with QiErr 1 are fmiDiscard.
    model->firstReleaseCandidate = 1;
    model->callDsblock = viewCallDsblock;
    model->eventUpdate = viewEventUpdate;
    model->enterErrorState = viewErrorState;
    model->getDerivatives = viewGetDerivatives;
    model->getEventIndicators = viewGetEventIndicators;
    // The integrator's root function in one frame (it runs at every step).
    model->rootFunction = rootsInOneFrame<swappedRootQuery<Fmi1Instance, eventIndicators>>;
    // And its right-hand side, which every internal step calls several times.
    model->rhsFunction = rhsInOneFrame<swappedDerivativeQuery<Fmi1Instance, derivatives>>;
    model->setTime = viewSetTime;
    model->log = viewLog;
    model->allocateMemory = instance->allocateMemory;
    model->freeMemory = instance->freeMemory;
}

int cosimSetUp(Fmi1Instance* instance) {
    Fmi1View view;
    fillView(instance, &view);
    // A non-positive tolerance selects the glue's default 1e-5.
    // A set-up integrator's first output sample is the initial one.
    return setUpIntegrator(&view.model, -1.0) != 0 ? 1 : 0;
}

void cosimStatistics(Fmi1Instance* instance) {
    if (instance->integratorData == NULL) return;
    Fmi1View view;
    fillView(instance, &view);
    integratorStatistics(&view.model);
}

// The step's view, built once for the instance it serves: what fillView
// copies by value (the arrays, their counts and the memory functions) is
// set at instantiation and kept until the instance is freed, and freeing
// forgets the view (a later instance may come back at the same address with
// other arrays). The state it holds is not read: the step's entry checks
// are fmiDoStep's.
static Fmi1View stepView;

void cosimReleaseIntegrator(Fmi1Instance* instance) {
    if (stepView.model.instance == instance) stepView.model.instance = NULL;
    if (instance->integratorData == NULL) return;
    Fmi1View view;
    fillView(instance, &view);
    freeIntegratorData(&view.model);
}

void cosimRecordInputChange(Fmi1Instance* instance, size_t index) {
    if (instance->integratorData == NULL) return;
    Fmi1View view;
    fillView(instance, &view);
    recordInputChange(&view.model, index);
}

int cosimStoreInputDerivatives(Fmi1Instance* instance, const size_t* inputs,
                               const double* derivatives, size_t n) {
    if (instance->integratorData == NULL) return 1;
    Fmi1View view;
    fillView(instance, &view);
    return storeInputDerivatives(&view.model, inputs, derivatives, n);
}

fmiStatus cosimDoStep(Fmi1Instance* instance, double currentCommunicationPoint,
                      double communicationStepSize) {
    // fmiDoStep has made the checks that need the state.
    if (stepView.model.instance != instance) fillView(instance, &stepView);
    return (fmiStatus)instanceDoStepChecked(&stepView.model, currentCommunicationPoint,
                                            communicationStepSize, 0);
}
