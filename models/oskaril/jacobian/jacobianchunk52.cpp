// Link 52 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk52(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk53(OSKARIL_CHAIN_ARGUMENTS));
}
