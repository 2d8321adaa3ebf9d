// Link 59 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk59(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk60(OSKARIL_CHAIN_ARGUMENTS));
}
