// Link 13 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk13(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk14(OSKARIL_CHAIN_ARGUMENTS));
}
