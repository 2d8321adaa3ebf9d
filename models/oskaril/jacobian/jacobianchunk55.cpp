// Link 55 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk55(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk56(OSKARIL_CHAIN_ARGUMENTS));
}
