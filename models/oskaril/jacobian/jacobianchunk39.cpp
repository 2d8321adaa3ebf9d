// Link 39 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk39(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk40(OSKARIL_CHAIN_ARGUMENTS));
}
