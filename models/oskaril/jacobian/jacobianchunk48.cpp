// Link 48 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk48(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk49(OSKARIL_CHAIN_ARGUMENTS));
}
