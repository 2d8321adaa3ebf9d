// Link 21 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk21(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk22(OSKARIL_CHAIN_ARGUMENTS));
}
