// Link 18 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk18(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk19(OSKARIL_CHAIN_ARGUMENTS));
}
