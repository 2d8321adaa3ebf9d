// Link 34 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk34(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk35(OSKARIL_CHAIN_ARGUMENTS));
}
