// One Oskaril evaluation context: arrays of the model's sizes, driven
// through dsblock_ or equations_ directly.
#ifndef OSKARILCALL_H
#define OSKARILCALL_H

#include <math.h>
#include <string.h>

#include "dsblock5.h"
#include "messages.h"
#include "oskaril.h"

struct OskarilCall {
    int32_t levelDone = 0;
    double time = 0;
    double x[1], xd[1], u[1], y[1], w[oskarilAuxiliaries + 1], dp[oskarilParameters + 1];
    double z[2 * oskarilRelations + 1];
    double timeEvents[4];
    int32_t simulationInfo[11];
    char* sp[1] = {nullptr};

    OskarilCall() {
        memset(x, 0, sizeof x);
        memset(xd, 0, sizeof xd);
        memset(u, 0, sizeof u);
        memset(y, 0, sizeof y);
        memset(w, 0, sizeof w);
        memset(dp, 0, sizeof dp);
        memset(z, 0, sizeof z);
        memset(timeEvents, 0, sizeof timeEvents);
        memset(simulationInfo, 0, sizeof simulationInfo);
        setSimulationRecords(timeEvents, simulationInfo);
        setStartValues(x, dp, sp, nullptr);
        initTimeEventRecord(timeEvents, simulationInfo);
    }

    // Through the runtime's driver, as the interface calls it.
    int32_t call(int32_t request) {
        int32_t QiErr = 0;
        dsblock_(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w, z,
                 timeEvents, simulationInfo, sp, &QiErr);
        eventState = 0;
        return QiErr;
    }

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
