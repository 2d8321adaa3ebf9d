// Link 27 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk27(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk28(OSKARIL_CHAIN_ARGUMENTS));
}
