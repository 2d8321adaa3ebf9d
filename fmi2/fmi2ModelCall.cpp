// The common model call and the error transition.
#include "fmi2ModelCall.h"

// Reports failed model evaluations, gives the inline model call an ordinary callable form, and
// ends an instance after an error it cannot go on from.
void reportModelCallFailure(FmuInstance* instance, const char* name, int32_t QiErr) {
    logHeldModelError(instance, fmiError);
    instanceMessage(instance, fmiError, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
}

int32_t callDsblock(FmuInstance* instance, int32_t request, const char* name, int32_t* converged) {
    return modelCall(instance, request, name, converged);
}

// Returns fmiError whatever the state was, so callers can return its result directly.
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
