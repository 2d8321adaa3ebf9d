// Link 40 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk40(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk41(OSKARIL_CHAIN_ARGUMENTS));
}
