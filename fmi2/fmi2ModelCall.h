// The common model call, inline for the calls made at every step (the
// step's evaluations, the integrator's queries, the gets of outputs); its
// failure report apart.
#pragma once

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "messages.h"

// dsblock_ on the instance's arrays; QiErr. A failed evaluation leaves no
// level that a later read may rely on.
static inline __attribute__((always_inline)) int32_t evaluateModel(FmuInstance* instance,
                                                                   int32_t request,
                                                                   int32_t* converged) {
    if (instance->instanceState <= stateEventModeNewDiscrete && eventState == eventStateNone)
        eventState = eventStatePlainEvaluation;
    int32_t QiErr = 0;
    // Only this evaluation's model error may be reported for it.
    clearHeldModelError();
    dsblock_(&request, &instance->levelDone, &instance->time, instance->x, NULL, instance->u,
             instance->dp, NULL, NULL, instance->xd, instance->y, instance->w, instance->z,
             instance->modelTimeEvents, instance->modelSimulationInfo, instance->sp, &QiErr);
    if (converged != NULL) *converged = eventState == eventStateNone ? 1 : 0;
    eventState = eventStateNone;
    if (QiErr != 0 && QiErr != qiTerminated) instance->levelDone = 0;
    return QiErr;
}

// The report of a failed evaluation that callDsblock names.
void reportModelCallFailure(FmuInstance* instance, const char* name, int32_t QiErr);

// callDsblock, inline.
static inline __attribute__((always_inline)) int32_t modelCall(FmuInstance* instance,
                                                               int32_t request, const char* name,
                                                               int32_t* converged) {
    int32_t QiErr = evaluateModel(instance, request, converged);
    if (QiErr != 0 && name != NULL) reportModelCallFailure(instance, name, QiErr);
    return QiErr;
}
