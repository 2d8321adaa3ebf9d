// Link 66 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk66(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk67(OSKARIL_CHAIN_ARGUMENTS));
}
