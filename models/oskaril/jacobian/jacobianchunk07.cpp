// Link 7 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk7(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk8(OSKARIL_CHAIN_ARGUMENTS));
}
