// Link 43 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk43(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk44(OSKARIL_CHAIN_ARGUMENTS));
}
