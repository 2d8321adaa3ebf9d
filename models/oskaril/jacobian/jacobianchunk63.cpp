// Link 63 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk63(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk64(OSKARIL_CHAIN_ARGUMENTS));
}
