// Link 50 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk50(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk51(OSKARIL_CHAIN_ARGUMENTS));
}
