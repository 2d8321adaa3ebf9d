// End of the network Jacobian chain: the assembly of the dense matrix (its
// entries are not generated yet).
#include "jacobianchain.h"

int32_t oskarilJacobianAssembly(OSKARIL_CHAIN_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    (void)QiErr, (void)jac, (void)ldjac;
    return 0;
}
