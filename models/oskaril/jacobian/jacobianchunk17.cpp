// Link 17 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk17(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk18(OSKARIL_CHAIN_ARGUMENTS));
}
