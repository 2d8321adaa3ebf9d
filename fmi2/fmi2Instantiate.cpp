// Instantiation and freeing of the one instance, and the plain queries.
#include <string.h>

#include "dsblock5.h"
#include "fmi2CallRules.h"
#include "fmi2Cosim.h"
#include "fmi2Instance.h"
#include "fmi2ResultWriter.h"
#include "messages.h"

FmuInstance* theInstance = NULL;
FMI_HOST_CALLBACK_STATE(FmuInstance)

static const char* const modelInstantiateName = "fmiInstantiateModel";

const char* fmiGetTypesPlatform(void) { return "default"; }

const char* fmiGetVersion(void) { return "2.0"; }

fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn, size_t nCategories,
                             const fmiString categories[]) {
    (void)nCategories;
    (void)categories;
    CHECK_CALL(c, callSetDebugLogging);
    instance->loggingOn = loggingOn;
    return fmiOK;
}

// The failure exit of instantiation: report, release what was built, null.
static FmuInstance* instantiationFailed(FmuInstance* instance, const char* hostName) {
    instanceLog(instance, hostName != NULL ? hostName : "", fmiFatal, "", "Instantiation failed");
    fmiFreeModelInstance(instance);
    return NULL;
}

static double* allocateVariables(FmuInstance* instance, size_t count) {
    return (double*)instance->allocateMemory(count + 1, sizeof(double));
}

// The calls that make no instance and free nothing: a second instance,
// missing callbacks, no name. 1 when refused.
static int instantiationRefused(fmiString instanceName, const fmiCallbackFunctions* functions) {
    if (hostCallbackDepth != 0) return 1;
    if (theInstance != NULL) {
        FmuInstance* existing = theInstance;
        instanceLog(existing, instanceName != NULL ? instanceName : existing->instanceName,
                    fmiFatal, "", "%s: multiple instances within same process not supported",
                    modelInstantiateName);
        return 1;
    }
    // Without the three callbacks nothing can be built or reported safely.
    if (functions == NULL || functions->logger == NULL || functions->allocateMemory == NULL ||
        functions->freeMemory == NULL)
        return 1;
    if (instanceName == NULL) {
        HostCallback callback;
        functions->logger(functions->componentEnvironment, "", fmiFatal, "", "%s",
                          "Instantiation failed");
        return 1;
    }
    return 0;
}

// The record with the host's callbacks and every pointer null, so that a
// failure can release exactly what exists; NULL without memory.
static FmuInstance* emptyInstance(const fmiCallbackFunctions* functions) {
    hostAllocateMemory = functions->allocateMemory;
    hostFreeMemory = functions->freeMemory;
    FmuInstance* instance = (FmuInstance*)allocateThroughHost(1, sizeof(FmuInstance));
    if (instance == NULL) return NULL;
    memset(instance, 0, sizeof *instance);
    instance->pendingEnd = instance->pendingText;
    instance->logger = functions->logger;
    instance->allocateMemory = allocateThroughHost;
    instance->freeMemory = freeThroughHost;
    instance->componentEnvironment = functions->componentEnvironment;
    return instance;
}

// 0 when the host's GUID is the model's; otherwise reported.
static int checkGuid(FmuInstance* instance, fmiString instanceName, fmiString fmuGUID) {
    if (fmuGUID != NULL && strcmp(fmuGUID, modelGUID) == 0) return 0;
    instanceLog(instance, instanceName, fmiError, "", "Invalid GUID: %s, expected %s",
                fmuGUID != NULL ? fmuGUID : "<NULL>", modelGUID);
    return 1;
}

// The two records the instance shares with the model, registered with the
// runtime. 0, or 1 without memory.
static int allocateSharedRecords(FmuInstance* instance) {
    instance->timeEvents = (double*)instance->allocateMemory(timeEventRecordSize, sizeof(double));
    if (instance->timeEvents == NULL) return 1;
    instance->simulationInfo =
        (int32_t*)instance->allocateMemory(simulationInfoSize, sizeof(int32_t));
    if (instance->simulationInfo == NULL) return 1;
    instance->modelTimeEvents = instance->timeEvents;
    instance->modelSimulationInfo = instance->simulationInfo;
    setSimulationRecords(instance->timeEvents, instance->simulationInfo);
    return 0;
}

// The model's sizes of each category.
static void readDimensions(FmuInstance* instance) {
    int32_t counts[11] = {0};
#ifdef SIM_FMI2_RC1
    dimensions_(&counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                &counts[7], &counts[8]);
    int32_t nrel = counts[6];
    counts[6] = 0;  // no string parameters in this form
#else
    dimensions2_(&counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                 &counts[7], &counts[8], &counts[9], &counts[10]);
    int32_t nrel = counts[8];
#endif
    instance->nx = (size_t)counts[0];
    instance->nu = (size_t)counts[2];
    instance->ny = (size_t)counts[3];
    instance->nw = (size_t)counts[4];
    instance->np = (size_t)counts[5];
    instance->nsp = (size_t)counts[6];
    instance->ni = 2 * (size_t)nrel;
}

// The variable arrays (and the string slots' table): 0, or 1 without memory.
static int allocateArrays(FmuInstance* instance) {
    instance->x = allocateVariables(instance, instance->nx);
    instance->xd = allocateVariables(instance, instance->nx);
    instance->dp = allocateVariables(instance, instance->np);
    instance->u = allocateVariables(instance, instance->nu);
    instance->y = allocateVariables(instance, instance->ny);
    instance->w = allocateVariables(instance, instance->nw);
    instance->z = allocateVariables(instance, instance->ni);
    instance->nominals = allocateVariables(instance, instance->nx);
#ifndef SIM_FMI2_RC1
    instance->sp = (char**)instance->allocateMemory(instance->nsp + 1, sizeof(char*));
    if (instance->sp == NULL) return 1;
#endif
    return instance->x == NULL || instance->xd == NULL || instance->dp == NULL ||
           instance->u == NULL || instance->y == NULL || instance->w == NULL ||
           instance->z == NULL || instance->nominals == NULL;
}

// The model put pointers to its default texts into sp; each gets a slot.
// 0, or 1 without memory (slots not yet made still point into the model's
// texts: they are cleared).
static int makeStringSlots(FmuInstance* instance) {
    for (size_t i = 0; i < instance->nsp; i++) {
        const char* text = instance->sp[i];
        char* slot = (char*)instance->allocateMemory(stringSlotSize, 1);
        if (slot == NULL) {
            for (size_t k = i; k < instance->nsp; k++) instance->sp[k] = NULL;
            return 1;
        }
        if (text != NULL) strncpy(slot, text, stringSlotSize - 1);
        instance->sp[i] = slot;
    }
    return 0;
}

// Start values and string slots; 0, or 1 (reported) when the model's
// declaration fails or memory runs out.
static int setUpStartValues(FmuInstance* instance, fmiString instanceName) {
    int32_t QiErr = 0;
    clearHeldModelError();
    setStartValues(instance->x, instance->dp, instance->sp, &QiErr);
    if (makeStringSlots(instance) != 0) return 1;
    if (QiErr == 0) return 0;
    logHeldModelError(instance, fmiError);
    instanceLog(instance, instanceName, fmiError, "", "%s: declare_ failed, QiErr = %d",
                modelInstantiateName, QiErr);
    return 1;
}

FmuInstance* fmiInstantiateModel(fmiString instanceName, fmiString fmuGUID,
                                 fmiString fmuResourceLocation,
                                 const fmiCallbackFunctions* functions, fmiBoolean visible,
                                 fmiBoolean loggingOn) {
    (void)fmuResourceLocation;
    (void)visible;
    setMessageSink(instanceMessageSink);
    if (instantiationRefused(instanceName, functions)) return NULL;
    FmuInstance* instance = emptyInstance(functions);
    if (instance == NULL) return NULL;
    instance->instanceName = copyHostString(instance->allocateMemory, instanceName);
    if (instance->instanceName == NULL) return instantiationFailed(instance, instanceName);
    instance->loggingOn = loggingOn;
    if (checkGuid(instance, instanceName, fmuGUID) != 0 || allocateSharedRecords(instance) != 0)
        return instantiationFailed(instance, instanceName);
    readDimensions(instance);
    if (allocateArrays(instance) != 0) return instantiationFailed(instance, instanceName);
    for (size_t i = 0; i < instance->nx; i++) instance->nominals[i] = 1.0;
    instance->instanceState = stateInstantiated;
    if (setUpStartValues(instance, instanceName) != 0)
        return instantiationFailed(instance, instanceName);
    // (No experiment yet: start 0, neither stop nor tolerance defined, as
    // the empty record has them.)
    theInstance = instance;
    instanceMessage(instance, fmiOK, "%s completed", modelInstantiateName);
    return instance;
}

// The co-simulation instantiation; the first release-candidate form exports
// it as fmiInstantiateSlave, under its own name.
static FmuInstance* instantiateSlaveBody(fmiString instanceName, fmiString fmuGUID,
                                         fmiString fmuResourceLocation,
                                         const fmiCallbackFunctions* functions, fmiBoolean visible,
                                         fmiBoolean loggingOn) {
    FmuInstance* instance = fmiInstantiateModel(instanceName, fmuGUID, fmuResourceLocation,
                                                functions, visible, loggingOn);
    if (instance == NULL) return NULL;
    // Marked here, so that a host using this entry directly gets co-simulation.
    instance->fmuType = fmiCoSimulation;
    if (functions->stepFinished != NULL)
        instanceMessage(instance, fmiWarning,
                        "fmiInstantiateSlave: Callback function stepFinished != NULL but "
                        "asynchronous fmiDoStep is not supported");
    instanceMessage(instance, fmiOK, "%s", "fmiInstantiateSlave");
    return instance;
}

#ifdef SIM_FMI2_RC1
fmiComponent fmiInstantiateSlave(fmiString instanceName, fmiString fmuGUID,
                                 fmiString fmuResourceLocation,
                                 const fmiCallbackFunctions* functions, fmiBoolean visible,
                                 fmiBoolean loggingOn) {
    INSTANTIATION_CALL(instantiateSlaveBody(instanceName, fmuGUID, fmuResourceLocation, functions,
                                            visible, loggingOn));
}
#endif

static FmuInstance* instantiateBody(fmiString instanceName, fmiType fmuType, fmiString fmuGUID,
                                    fmiString fmuResourceLocation,
                                    const fmiCallbackFunctions* functions, fmiBoolean visible,
                                    fmiBoolean loggingOn) {
    FmuInstance* instance;
    if ((int)fmuType == fmiCoSimulation) {
        instance = instantiateSlaveBody(instanceName, fmuGUID, fmuResourceLocation, functions,
                                        visible, loggingOn);
        if (instance != NULL) instance->fmuType = fmiCoSimulation;
    } else if ((int)fmuType == fmiModelExchange) {
        instance = fmiInstantiateModel(instanceName, fmuGUID, fmuResourceLocation, functions,
                                       visible, loggingOn);
        if (instance != NULL) instance->fmuType = fmiModelExchange;
    } else {
        // No instance to log through: the host's logger, when it gave one.
        if (functions != NULL && functions->logger != NULL) {
            HostCallback callback;
            functions->logger(functions->componentEnvironment,
                              instanceName != NULL ? instanceName : "", fmiError, "",
                              "fmiInstantiate: fmuType = %d unknown", (int)fmuType);
        }
        instance = NULL;
    }
    return instance;
}

fmiComponent fmiInstantiate(fmiString instanceName, fmiType fmuType, fmiString fmuGUID,
                            fmiString fmuResourceLocation, const fmiCallbackFunctions* functions,
                            fmiBoolean visible, fmiBoolean loggingOn) {
    INSTANTIATION_CALL(instantiateBody(instanceName, fmuType, fmuGUID, fmuResourceLocation,
                                       functions, visible, loggingOn));
}

void fmiFreeModelInstance(FmuInstance* instance) {
    if (instance == NULL) return;
    instanceMessage(instance, fmiOK, "fmiFreeModelInstance");
    // The runtime must not keep pointing at released records, also after a
    // failed instantiation that had already registered them.
    int recordsRegistered =
        theInstance == instance ||
        (instance->timeEvents != NULL && currentTimeEvents() == instance->timeEvents);
    // A co-simulation instance freed without terminating still holds these.
    cosimReleaseIntegrator(instance);
    // Likewise the result writer; its points still reach the file.
    finishResultWriter(instance);
    releaseAllStateCopies(instance);
    // So do the runtime's model arrays and delay lines: the next instance in
    // this process must start from them cleared, also after a failure that
    // only marked the instance terminated.
    if (theInstance == instance) resetModelArrays();
    fmiCallbackFreeMemory freeMemory = instance->freeMemory;
    releaseRecordBlocks(instance);
    if (instance->sp != NULL) {
        for (size_t i = instance->nsp; i > 0; i--)
            if (instance->sp[i - 1] != NULL) freeMemory(instance->sp[i - 1]);
    }
    void* const rest[] = {
        instance->sp,         instance->defaultStrings, instance->jacobianA,
        instance->jacobianB,  instance->jacobianC,      instance->jacobianD,
        instance->vRefValues, instance->zRefValues,     instance->zRefVariedValues};
    releaseHostBlocks(freeMemory, rest, sizeof rest / sizeof rest[0]);
    if (recordsRegistered) setSimulationRecords(NULL, NULL);
    if (theInstance == instance) theInstance = NULL;
    // A free its own callbacks asked for is this one.
    if (deferredFree == instance) deferredFree = NULL;
    freeMemory(instance);
}

void freeLiveInstance(FmuInstance* instance) { fmiFreeModelInstance(instance); }

// A second free, or an instance not made here, is no instance: nothing
// to free and no logger to tell.
void fmiFreeInstance(fmiComponent c) {
    if (c == NULL) return;
    if (c != theInstance) return freeFromCallback(c);
    fmiFreeModelInstance((FmuInstance*)c);
}
