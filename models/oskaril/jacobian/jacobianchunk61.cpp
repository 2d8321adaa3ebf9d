// Link 61 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk61(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk62(OSKARIL_CHAIN_ARGUMENTS));
}
