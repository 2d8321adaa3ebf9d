// Link 62 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk62(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk63(OSKARIL_CHAIN_ARGUMENTS));
}
