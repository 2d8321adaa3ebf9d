// Link 45 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk45(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk46(OSKARIL_CHAIN_ARGUMENTS));
}
