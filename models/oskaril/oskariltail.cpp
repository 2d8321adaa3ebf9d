// The initialization tail and the end of the evaluation (section 26).
// Not generated yet: each section only performs its exit copy.
#include "dsmodel.h"
#include "oskaril.h"

void oskarilInitializationTail(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}
