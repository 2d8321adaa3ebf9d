// Link 56 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk56(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk57(OSKARIL_CHAIN_ARGUMENTS));
}
