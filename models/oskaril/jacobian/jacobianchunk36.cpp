// Link 36 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk36(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk37(OSKARIL_CHAIN_ARGUMENTS));
}
