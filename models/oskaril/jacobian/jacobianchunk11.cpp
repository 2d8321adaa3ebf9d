// Link 11 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk11(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk12(OSKARIL_CHAIN_ARGUMENTS));
}
