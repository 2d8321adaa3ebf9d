// Helpers for generated model code: the section guards and the tails that
// every generated equations_ uses (the shape the driver relies on).
#ifndef DSMODEL_H
#define DSMODEL_H

#include "dsblock5.h"
#include "matrixop.h"
#include "messages.h"

// G0: start constants and the initialization tail.
static inline int32_t guardStart(void) {
    if (initialCall == 1) discreteChanged = 1;
    return initialCall == 1 && (eventState < 3 || eventState == 5);
}

// GI: initialization section.
static inline int32_t guardInitialization(const int32_t* simulationInfo) {
    int32_t open = initialCall == 1 && simulationInfo[simSkipInitialization] == 0;
    if (open) discreteChanged = 1;
    return open;
}

// L1, L2, L3: level guards; the caller sets levelDone to the level when open.
static inline int32_t guardLevel(int32_t level, int32_t request, int32_t levelDone) {
    return (request >= level && levelDone < level) || eventActive || request == requestCrossings;
}

// Inline-step flag passed to preValueUpdate by the tails.
static inline int32_t inlineStepFlag(const int32_t* simulationInfo, int32_t request) {
    return inlineIntegration && simulationInfo[simStoreControl] != 0 && request == requestCrossings;
}

#endif
