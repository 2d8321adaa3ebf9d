// Link 20 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk20(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk21(OSKARIL_CHAIN_ARGUMENTS));
}
