// The homotopy store of a model's iteration variables.
#include "dsmodel.h"

void storeHomotopySlots(double* w, const int32_t* slots, double* saveArea, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        if (homotopyStepReduced)
            w[slots[k]] = saveArea[k];
        else
            saveArea[k] = w[slots[k]];
    }
}
