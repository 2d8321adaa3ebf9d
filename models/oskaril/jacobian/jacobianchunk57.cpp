// Link 57 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk57(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk58(OSKARIL_CHAIN_ARGUMENTS));
}
