// What the test models in the shape of generated code share: the
// model-sized arrays of a model with one relation and `Discretes` discrete
// variables, the record that names them, and the pre value update that
// every such model repeats.
#ifndef ONERELATIONMODEL_H
#define ONERELATIONMODEL_H

#include "dsmodel.h"

template <int32_t Discretes>
struct OneRelationModel {
    struct Arrays {
        int32_t relationState[2];
        int32_t relationEvaluated[2];
        double previousCrossings[2];
        double crossingHistory[8];
        double preValues[Discretes];
        double preValuesSecond[Discretes];
        double rememberedValues[10000];
    };
    static Arrays arrays;
    // All of them in one block: reset and state copies take it whole.
    static const ModelArrayEntry entries[1];
    static ModelData data;
};

template <int32_t D>
typename OneRelationModel<D>::Arrays OneRelationModel<D>::arrays;

template <int32_t D>
const ModelArrayEntry OneRelationModel<D>::entries[1] = {{&arrays, sizeof arrays}};

template <int32_t D>
ModelData OneRelationModel<D>::data = {1,
                                       arrays.relationState,
                                       arrays.relationEvaluated,
                                       arrays.previousCrossings,
                                       arrays.crossingHistory,
                                       D,
                                       arrays.preValues,
                                       arrays.preValuesSecond,
                                       0,
                                       NULL,
                                       NULL,
                                       0,
                                       NULL,
                                       NULL,
                                       NULL,
                                       NULL,
                                       entries,
                                       1,
                                       NULL,
                                       0};

// Pre value update of one discrete variable: cleared at the start of an
// initialization (event state unset or first call), else brought to the
// variable's value, which marks a discrete change (logged with event
// logging under `name`).
static inline void updatePreValue(double* pre, double value, const int32_t* simulationInfo,
                                  int32_t initial, const char* name) {
    if (initial && (eventState == eventStateNone || eventState == eventStateFirstCall)) {
        *pre = 0;
        discreteChanged = 1;
    } else if (*pre != value) {
        discreteChanged = 1;
        if (simulationInfo[simFlagWord] & flagEventLogging)
            variableValueMessage(name, value, currentTime);
        *pre = value;
    }
}

#endif
