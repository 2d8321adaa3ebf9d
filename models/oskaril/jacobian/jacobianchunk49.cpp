// Link 49 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk49(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk50(OSKARIL_CHAIN_ARGUMENTS));
}
