// Link 28 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk28(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk29(OSKARIL_CHAIN_ARGUMENTS));
}
