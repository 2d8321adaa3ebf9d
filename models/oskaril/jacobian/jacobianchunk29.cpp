// Link 29 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk29(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk30(OSKARIL_CHAIN_ARGUMENTS));
}
