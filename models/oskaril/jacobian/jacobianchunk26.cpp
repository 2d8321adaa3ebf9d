// Link 26 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk26(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk27(OSKARIL_CHAIN_ARGUMENTS));
}
