// Link 5 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk5(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk6(OSKARIL_CHAIN_ARGUMENTS));
}
