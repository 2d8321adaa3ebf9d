// Link 68 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk68(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk69(OSKARIL_CHAIN_ARGUMENTS));
}
