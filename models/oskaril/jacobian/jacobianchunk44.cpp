// Link 44 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk44(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk45(OSKARIL_CHAIN_ARGUMENTS));
}
