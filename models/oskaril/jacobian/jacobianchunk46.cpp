// Link 46 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk46(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk47(OSKARIL_CHAIN_ARGUMENTS));
}
