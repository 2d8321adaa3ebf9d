// Bus voltage magnitudes, angles and powers (sections 10, 20 and 23).
// Not generated yet: each section only performs its exit copy.
#include "dsmodel.h"
#include "oskaril.h"

void oskarilBusQuantitiesTac(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBusQuantities1(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBusQuantities2(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}
