// One Pelmarest evaluation context driven through dsblock_, as an FMI
// interface drives it.
#ifndef PELMARESTCALL_H
#define PELMARESTCALL_H

#include <string.h>

#include "dsblock5.h"
#include "messages.h"

struct PelmarestCall {
    int32_t levelDone = 0;
    double time = 0;
    double x[5], xd[5], u[1], y[1], w[199], dp[78], z[6];
    double timeEvents[4];
    int32_t simulationInfo[11];
    char* sp[1] = {nullptr};

    PelmarestCall() {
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

    int32_t call(int32_t request) {
        int32_t QiErr = 0;
        dsblock_(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w, z,
                 timeEvents, simulationInfo, sp, &QiErr);
        eventState = 0;
        return QiErr;
    }
};

#endif
