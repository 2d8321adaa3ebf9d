// Link 60 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk60(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk61(OSKARIL_CHAIN_ARGUMENTS));
}
