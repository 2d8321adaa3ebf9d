// Link 67 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk67(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk68(OSKARIL_CHAIN_ARGUMENTS));
}
