// One Trevanet evaluation context driven through dsblock_, as the FMI
// interface drives it.
#ifndef TREVANET_NETWORK_H
#define TREVANET_NETWORK_H

#include "modelcall.h"

struct Network : ModelCall<16, 3, 5, 190, 31, 7> {
    // An event update at the current time: first half, then new discrete
    // states.
    int32_t event() {
        levelDone = 0;
        int32_t status = call(requestEventStart);
        if (status != 0) return status;
        return call(requestEventIterate);
    }
};

#endif
