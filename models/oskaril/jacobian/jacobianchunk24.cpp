// Link 24 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk24(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk25(OSKARIL_CHAIN_ARGUMENTS));
}
