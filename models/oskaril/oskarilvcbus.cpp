// The voltage-controlled bus systems 1 to 4 and 6 to 9.
// Not generated yet: each section only performs its exit copy.
#include "dsmodel.h"
#include "oskaril.h"

void oskarilNonlinearSystem1(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem2(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem3(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem4(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem6(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem7(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem8(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilNonlinearSystem9(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}
