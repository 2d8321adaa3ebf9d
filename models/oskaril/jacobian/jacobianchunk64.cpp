// Link 64 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk64(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk65(OSKARIL_CHAIN_ARGUMENTS));
}
