// equations_ of the Oskaril grid model and its section sequence.
#include "dsmodel.h"
#include "oskaril.h"

// Runs one evaluation of the model: equations_ sets sectionActive, evaluates the start constants
// if the guard lets it, then hands the same arguments to the 26 sections in order. Later sections
// may read what earlier ones left in the shared arrays, so the order must stay.
void sectionSequence(OSKARIL_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        oskarilBlock1(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock2(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock3(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock4(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock5(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock6(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock7(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem1(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem2(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBusQuantitiesTac(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem3(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem4(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock8(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock9(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock10(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock11(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock12(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBlock13(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem5(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBusQuantities1(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem6(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem7(OSKARIL_BLOCK_ARGUMENTS);
        oskarilBusQuantities2(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem8(OSKARIL_BLOCK_ARGUMENTS);
        oskarilNonlinearSystem9(OSKARIL_BLOCK_ARGUMENTS);
        oskarilInitializationTail(OSKARIL_BLOCK_ARGUMENTS);
    }
    // Stands outside the test, so a pending error is copied even when the sections were skipped.
    if (errorStatus != 0) *QiErr = errorStatus;
}

extern "C" int equations_(OSKARIL_BLOCK_PARAMETERS) {
    // The request itself is not examined: initialization reaches the guard
    // through initialCall.
    sectionActive = 1;
    // The guard's result replaces the 1 set above; with 0, oskarilSolveSystem does only its exit
    // copy.
    if ((sectionActive = guardStart())) {
        *levelDone = 0;
        oskarilStartConstantsHead(w);
    }
    // Called whatever the guard returned; the sections themselves test sectionActive.
    sectionSequence(OSKARIL_BLOCK_ARGUMENTS);
    if (errorStatus != 0) *QiErr = errorStatus;
    // The result is 0 even after a failure, so callers must read *QiErr.
    return 0;
}
