// Link 3 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk3(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk4(OSKARIL_CHAIN_ARGUMENTS));
}
