// Link 15 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk15(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk16(OSKARIL_CHAIN_ARGUMENTS));
}
