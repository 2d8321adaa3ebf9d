// One Oskaril evaluation context: arrays of the model's sizes, driven
// through dsblock_ or equations_ directly.
#ifndef OSKARILCALL_H
#define OSKARILCALL_H

#include <math.h>

#include "modelcall.h"
#include "oskaril.h"

struct OskarilCall
    : ModelCall<1, 1, 1, oskarilAuxiliaries + 1, oskarilParameters + 1, 2 * oskarilRelations + 1> {
    // equations_ alone, with the flags the driver would set.
    int32_t equations(int32_t initial, int32_t state, int32_t changed, int32_t QiErr = 0) {
        int32_t request = initial ? 0 : 1;
        initialCall = initial;
        eventState = state;
        parametersChanged = changed;
        errorStatus = 0;
        discreteChanged = 0;
        equations_(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w, z,
                   timeEvents, simulationInfo, sp, &QiErr);
        return QiErr;
    }

    void fillNaN() {
        for (double& v : w) v = nan("");
    }
    int writtenCount() const {
        int n = 0;
        for (int i = 0; i < oskarilAuxiliaries; ++i) n += !isnan(w[i]);
        return n;
    }
};

#endif
