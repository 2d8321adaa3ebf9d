// Link 69 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk69(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk70(OSKARIL_CHAIN_ARGUMENTS));
}
