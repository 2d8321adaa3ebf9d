// Link 1 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk1(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk2(OSKARIL_CHAIN_ARGUMENTS));
}
