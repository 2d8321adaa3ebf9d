// The common model call and the error transition.
#include "dsblock5.h"
#include "fmi2Instance.h"
#include "messages.h"

int32_t callDsblock(FmuInstance* instance, int32_t request, const char* name,
                    int32_t* converged) {
    if (instance->instanceState <= stateEventModeNewDiscrete && eventState == 0)
        eventState = 5;  // plain evaluation
    int32_t QiErr = 0;
    // Only this evaluation's model error may be reported for it.
    clearHeldModelError();
    dsblock_(&request, &instance->levelDone, &instance->time, instance->x, NULL,
             instance->u, instance->dp, NULL, NULL, instance->xd, instance->y, instance->w,
             instance->z, instance->modelTimeEvents, instance->modelSimulationInfo,
             instance->sp, &QiErr);
    if (converged != NULL) *converged = eventState == 0 ? 1 : 0;
    eventState = 0;
    // A failed evaluation computed nothing that a later read may rely on.
    if (QiErr != 0 && QiErr != qiTerminated) instance->levelDone = 0;
    if (QiErr != 0 && name != NULL) {
        logHeldModelError(instance, fmiError);
        instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
    }
    return QiErr;
}

fmiStatus enterErrorState(FmuInstance* instance) {
    int32_t state = instance->instanceState;
    if (state == stateInstantiated) {
        instance->instanceState = stateTerminated;
    } else if (state != stateTerminated) {
        if (instance->fmuType == fmiCoSimulation)
            fmiTerminateSlave(instance);
        else
            fmiTerminateModel(instance);
    }
    return fmiError;
}
