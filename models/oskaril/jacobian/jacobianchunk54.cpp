// Link 54 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk54(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk55(OSKARIL_CHAIN_ARGUMENTS));
}
