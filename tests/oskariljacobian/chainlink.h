// Runs one link of the network Jacobian chain (or the assembly, which takes
// the same arguments), and every link behind it, on a prepared model call. A
// model error further down (later links may see made-up data) ends at the
// recovery point here instead of ending the test.
#ifndef OSKARIL_TEST_CHAINLINK_H
#define OSKARIL_TEST_CHAINLINK_H

#include <setjmp.h>
#include <stdint.h>

#include "../oskaril/oskarilcall.h"
#include "jacobianchain.h"

typedef int32_t (*ChainLink)(OSKARIL_CHAIN_PARAMETERS);

// Calls link on m's arrays with request and the Jacobian jac of leading
// dimension ldjac. False where a model error stopped the call (the runtime's
// error state is then cleared); otherwise *result, where given, holds what
// the link returned.
inline bool callChainLink(ChainLink link, OskarilCall& m, int32_t request, double* jac,
                          int32_t ldjac, int32_t* result = nullptr) {
    int32_t QiErr = 0;
    jmp_buf recovery;
    jmp_buf* previous = errorJump;
    if (setjmp(recovery)) {
        errorJump = previous;
        errorStatus = 0;
        functionStack = nullptr;
        return false;
    }
    errorJump = &recovery;
    const int32_t r =
        link(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd, m.y,
             m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr, jac, ldjac);
    errorJump = previous;
    if (result != nullptr) *result = r;
    return true;
}

#endif
