// Link 58 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk58(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk59(OSKARIL_CHAIN_ARGUMENTS));
}
