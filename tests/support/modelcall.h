// One model evaluation context of the given array sizes, driven through
// dsblock_ as an FMI interface drives it: zeroed arrays, the runtime's
// simulation records registered and the model's start values loaded.
#ifndef MODELCALL_H
#define MODELCALL_H

#include <string.h>

#include "dsblock5.h"
#include "messages.h"

template <int NX, int NU, int NY, int NW, int NP, int NZ>
struct ModelCall {
    int32_t levelDone = 0;
    double time = 0;
    double x[NX], xd[NX], u[NU], y[NY], w[NW], dp[NP], z[NZ];
    double timeEvents[4];
    int32_t simulationInfo[11];
    char* sp[1] = {nullptr};

    ModelCall() {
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
};

#endif
