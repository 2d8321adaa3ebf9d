// Link 74 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk74(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk75(OSKARIL_CHAIN_ARGUMENTS));
}
