// Link 8 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk8(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk9(OSKARIL_CHAIN_ARGUMENTS));
}
