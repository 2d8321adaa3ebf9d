// Initialization chunks 1 to 6 (sections 13 to 18).
// Not generated yet: each section only performs its exit copy.
#include "dsmodel.h"
#include "oskaril.h"

// Passes a pending model error on to the caller for six consecutive sections, leaving the model's
// arrays as they were.
void oskarilBlock8(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    // Copied only when non-zero, so a zero errorStatus cannot erase a code already in *QiErr.
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBlock9(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBlock10(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBlock11(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBlock12(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    if (errorStatus != 0) *QiErr = errorStatus;
}

void oskarilBlock13(OSKARIL_BLOCK_PARAMETERS) {
    OSKARIL_UNUSED_BLOCK_ARGUMENTS;
    // The same copy ends section 18, just before the network system, which solves only while
    // *QiErr is 0.
    if (errorStatus != 0) *QiErr = errorStatus;
}
