// Link 41 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk41(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk42(OSKARIL_CHAIN_ARGUMENTS));
}
