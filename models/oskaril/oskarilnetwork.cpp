// The network system (section 19).
// Not generated yet: each section only performs its exit copy.
#include "dsmodel.h"
#include "oskaril.h"

void oskarilNonlinearSystem5(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}
