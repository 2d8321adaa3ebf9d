// Link 72 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk72(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk73(OSKARIL_CHAIN_ARGUMENTS));
}
