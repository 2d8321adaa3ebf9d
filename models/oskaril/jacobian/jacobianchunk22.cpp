// Link 22 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk22(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk23(OSKARIL_CHAIN_ARGUMENTS));
}
