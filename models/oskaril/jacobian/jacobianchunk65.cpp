// Link 65 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk65(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk66(OSKARIL_CHAIN_ARGUMENTS));
}
