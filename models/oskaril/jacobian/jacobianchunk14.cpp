// Link 14 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk14(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk15(OSKARIL_CHAIN_ARGUMENTS));
}
