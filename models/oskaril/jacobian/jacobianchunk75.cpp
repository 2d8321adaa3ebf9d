// Link 75 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk75(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianAssembly(OSKARIL_CHAIN_ARGUMENTS));
}
