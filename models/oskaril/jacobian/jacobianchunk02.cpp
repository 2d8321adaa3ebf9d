// Link 2 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk2(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk3(OSKARIL_CHAIN_ARGUMENTS));
}
