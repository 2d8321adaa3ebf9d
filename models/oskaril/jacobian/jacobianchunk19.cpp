// Link 19 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk19(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk20(OSKARIL_CHAIN_ARGUMENTS));
}
