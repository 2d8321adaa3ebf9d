// Runs one link of the network Jacobian chain, and every link behind it, on
// a prepared model call. A model error further down (later links may see
// made-up data) ends at the recovery point here instead of ending the test.
#ifndef OSKARIL_TEST_CHAINLINK_H
#define OSKARIL_TEST_CHAINLINK_H

#include <setjmp.h>
#include <stdint.h>

#include "../oskaril/oskarilcall.h"
#include "jacobianchain.h"

typedef int32_t (*ChainLink)(OSKARIL_CHAIN_PARAMETERS);

inline void runChainLink(ChainLink link, OskarilCall& m, double* jac) {
    int32_t request = 1, QiErr = 0;
    jmp_buf recovery;
    jmp_buf* previous = errorJump;
    if (setjmp(recovery)) {
        errorJump = previous;
        errorStatus = 0;
        functionStack = nullptr;
        return;
    }
    errorJump = &recovery;
    link(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd, m.y,
         m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr, jac, 354);
    errorJump = previous;
}

#endif
