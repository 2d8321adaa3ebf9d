// Link 70 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk70(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk71(OSKARIL_CHAIN_ARGUMENTS));
}
