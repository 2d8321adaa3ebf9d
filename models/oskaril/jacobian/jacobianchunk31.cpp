// Link 31 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk31(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk32(OSKARIL_CHAIN_ARGUMENTS));
}
