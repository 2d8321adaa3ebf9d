// Instantiation and freeing of the one instance, and the plain queries.
#include <string.h>

#include "dsblock5.h"
#include "fmi1Cosim.h"
#include "fmi1CallRules.h"
#include "fmi1Instance.h"
#include "fmiCommon.h"
#include "messages.h"

Fmi1Instance* theInstance = NULL;
FMI_HOST_CALLBACK_STATE(Fmi1Instance)

const char* fmiGetVersion(void) { return "1.0"; }

const char* fmiGetModelTypesPlatform(void) { return "standard32"; }

fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn) {
    CHECK_CALL(c, callSetDebugLogging);
    instance->loggingOn = loggingOn;
    return fmiOK;
}

// The failure exit of instantiation: report, release what was built, null.
static Fmi1Instance* instantiationFailed(Fmi1Instance* instance, const char* hostName) {
    instanceLog(instance, hostName != NULL ? hostName : "", fmiFatal, "", "Instantiation failed");
    releaseInstance(instance);
    return NULL;
}

static double* allocateVariables(Fmi1Instance* instance, size_t count) {
    return (double*)instance->allocateMemory(count + 1, sizeof(double));
}

Fmi1Instance* instantiateModelBody(fmiString instanceName, fmiString GUID,
                                   fmiCallbackFunctions functions, fmiBoolean loggingOn) {
    setMessageSink(fmi1MessageCore);
    if (theInstance != NULL) {
        Fmi1Instance* existing = theInstance;
        instanceLog(existing, instanceName != NULL ? instanceName : existing->instanceName,
                    fmiFatal, "",
                    "fmiInstantiateModel: multiple instances within same process not supported");
        return NULL;
    }
    // Without the three callbacks nothing can be built or reported safely.
    if (functions.logger == NULL || functions.allocateMemory == NULL ||
        functions.freeMemory == NULL)
        return NULL;
    if (instanceName == NULL) {
        HostCallback callback;
        functions.logger(NULL, "", fmiFatal, "", "%s", "Instantiation failed");
        return NULL;
    }

    hostAllocateMemory = functions.allocateMemory;
    hostFreeMemory = functions.freeMemory;
    Fmi1Instance* instance = (Fmi1Instance*)allocateThroughHost(1, sizeof(Fmi1Instance));
    if (instance == NULL) return NULL;
    // Every pointer null, so that a failure releases exactly what exists.
    memset(instance, 0, sizeof *instance);
    instance->isCoSimulation = 0;
    instance->time = 0.0;
    instance->pendingEnd = instance->pendingText;
    instance->logger = functions.logger;
    instance->allocateMemory = allocateThroughHost;
    instance->freeMemory = freeThroughHost;

    instance->instanceName = copyHostString(instance->allocateMemory, instanceName);
    if (instance->instanceName == NULL) return instantiationFailed(instance, instanceName);
    instance->loggingOn = loggingOn;

    if (GUID == NULL || strcmp(GUID, modelGUID) != 0) {
        instanceLog(instance, instanceName != NULL ? instanceName : "", fmiError, "",
                    "Invalid GUID: %s, expected %s", GUID != NULL ? GUID : "<NULL>", modelGUID);
        releaseInstance(instance);
        return NULL;
    }

    instance->timeEvents = (double*)instance->allocateMemory(timeEventRecordSize, sizeof(double));
    instance->simulationInfo =
        (int32_t*)instance->allocateMemory(simulationInfoSize, sizeof(int32_t));
    if (instance->timeEvents == NULL || instance->simulationInfo == NULL)
        return instantiationFailed(instance, instanceName);
    instance->modelTimeEvents = instance->timeEvents;
    instance->modelSimulationInfo = instance->simulationInfo;
    setSimulationRecords(instance->timeEvents, instance->simulationInfo);

    int32_t counts[9] = {0};
    dimensions_(&counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                &counts[7], &counts[8]);
    instance->nx = (size_t)counts[0];
    instance->nu = (size_t)counts[2];
    instance->ny = (size_t)counts[3];
    instance->nw = (size_t)counts[4];
    instance->np = (size_t)counts[5];
    instance->ni = 2 * (size_t)counts[6];

    instance->x = allocateVariables(instance, instance->nx);
    instance->xd = allocateVariables(instance, instance->nx);
    instance->dp = allocateVariables(instance, instance->np);
    instance->u = allocateVariables(instance, instance->nu);
    instance->y = allocateVariables(instance, instance->ny);
    instance->w = allocateVariables(instance, instance->nw);
    instance->z = allocateVariables(instance, instance->ni);
    instance->nominals = allocateVariables(instance, instance->nx);
    if (instance->x == NULL || instance->xd == NULL || instance->dp == NULL ||
        instance->u == NULL || instance->y == NULL || instance->w == NULL || instance->z == NULL ||
        instance->nominals == NULL)
        return instantiationFailed(instance, instanceName);

    for (size_t i = 0; i < instance->nx; i++) instance->nominals[i] = 1.0;
    instance->state = fmi1Instantiated;
    instance->resultGenerationOn = 0;
    instance->integratorData = NULL;

    int32_t QiErr = 0;
    setStartValues(instance->x, instance->dp, NULL, &QiErr);
    if (QiErr != 0) {
        instanceLog(instance, instanceName != NULL ? instanceName : "", fmiError, "",
                    "fmiInstantiateModel: declare_ failed, QiErr = %d", QiErr);
        return instantiationFailed(instance, instanceName);
    }
    theInstance = instance;
    return instance;
}

fmiComponent fmiInstantiateModel(fmiString instanceName, fmiString GUID,
                                 fmiCallbackFunctions functions, fmiBoolean loggingOn) {
    INSTANTIATION_CALL(instantiateModelBody(instanceName, GUID, functions, loggingOn));
}

void freeLiveInstance(Fmi1Instance* instance) { releaseInstance(instance); }

// A second free, or an instance not made here, is no instance: nothing to
// free and no logger to tell.
void fmiFreeModelInstance(fmiComponent c) {
    if (c == NULL) return;
    if (c != theInstance) return freeFromCallback(c);
    releaseInstance((Fmi1Instance*)c);
}

void releaseInstance(Fmi1Instance* instance) {
    // The runtime must not keep pointing at released records, also after a
    // failed instantiation that had already registered them.
    int recordsRegistered =
        theInstance == instance ||
        (instance->timeEvents != NULL && currentTimeEvents() == instance->timeEvents);
    // A slave freed without terminating still holds its integrator.
    cosimReleaseIntegrator(instance);
    // Terminate releases nothing here, so the model arrays and delay lines
    // are cleared at every free: the next instance starts as the first did.
    if (theInstance == instance || theInstance == NULL) resetModelArrays();
    fmiCallbackFreeMemory freeMemory = instance->freeMemory;
    releaseRecordBlocks(instance);
    if (recordsRegistered) setSimulationRecords(NULL, NULL);
    if (theInstance == instance) theInstance = NULL;
    // A free its own callbacks asked for is this one.
    if (deferredFree == instance) deferredFree = NULL;
    freeMemory(instance);
}
