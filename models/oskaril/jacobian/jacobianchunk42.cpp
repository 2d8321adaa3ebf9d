// Link 42 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk42(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk43(OSKARIL_CHAIN_ARGUMENTS));
}
