// Link 9 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk9(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk10(OSKARIL_CHAIN_ARGUMENTS));
}
