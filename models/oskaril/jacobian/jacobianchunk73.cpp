// Link 73 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk73(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk74(OSKARIL_CHAIN_ARGUMENTS));
}
