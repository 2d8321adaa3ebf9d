// Shared declarations of the Oskaril grid model's files.
#ifndef OSKARIL_H
#define OSKARIL_H

#include <stdint.h>

#include "dsblock5.h"
#include "oskarilslots.h"

// Fixes the model's sizes once for its static arrays, its dimension record and the solver
// counters, and declares the section functions that sectionSequence calls in a fixed order. The
// section functions share one argument list, so they exchange values through the caller's arrays,
// and they report failure through *QiErr rather than a return value.
enum {
    oskarilStates = 0,
    oskarilIterationVariables = 378,
    oskarilInputs = 0,
    oskarilOutputs = 0,
    oskarilAuxiliaries = 2911,
    oskarilParameters = 561,
    // 94 relations give 95 entries in relationState and relationEvaluated, 188 in
    // previousCrossings and 752 in crossingHistory.
    oskarilRelations = 94,
    oskarilTemps = 19740,
    // Sizes the solver counters, which are indexed by system number minus 1, so system 9 uses
    // entry 8.
    oskarilSystems = 9,
    oskarilStartConstants = 591,
    oskarilParameterAssignments = 1317,
    // One count covers both the slot table and the save area, so the two must change together.
    oskarilHomotopySlotCount = 366
};

// The 17 arguments of every section function.
#define OSKARIL_BLOCK_PARAMETERS SECTION_PARAMETERS
#define OSKARIL_BLOCK_ARGUMENTS SECTION_ARGUMENTS
// Names 16 of the 17 arguments; QiErr is left out because the exit copy uses it.
#define OSKARIL_UNUSED_BLOCK_ARGUMENTS                                                           \
    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u, (void)dp,     \
        (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)w, (void)z, (void)timeEvents, \
        (void)simulationInfo, (void)sp

// The model's temporaries (cleared by the runtime's array reset).
extern double modelTemps[oskarilTemps];
// Saved iteration variables of the homotopy store; never cleared.
extern double oskarilHomotopySaveArea[oskarilHomotopySlotCount];
extern const int32_t oskarilHomotopySlots[oskarilHomotopySlotCount];
// startvalues_ copies the whole table, so dp must hold at least 561 doubles.
extern const double oskarilDefaults[oskarilParameters];
extern int32_t QNLmax;

// Start constants evaluated by equations_ itself, then the section functions.
void oskarilStartConstantsHead(double* w);
void oskarilBlock1(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock2(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock3(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock4(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock5(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock6(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock7(OSKARIL_BLOCK_PARAMETERS);
// Sections 8 to 26 of the sequence (see sectionSequence).
void oskarilNonlinearSystem1(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem2(OSKARIL_BLOCK_PARAMETERS);
void oskarilBusQuantitiesTac(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem3(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem4(OSKARIL_BLOCK_PARAMETERS);
// Runs as section 13, after nonlinear system 4: the numbers in the names do not give the calling
// order.
void oskarilBlock8(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock9(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock10(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock11(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock12(OSKARIL_BLOCK_PARAMETERS);
void oskarilBlock13(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem5(OSKARIL_BLOCK_PARAMETERS);
void oskarilBusQuantities1(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem6(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem7(OSKARIL_BLOCK_PARAMETERS);
void oskarilBusQuantities2(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem8(OSKARIL_BLOCK_PARAMETERS);
void oskarilNonlinearSystem9(OSKARIL_BLOCK_PARAMETERS);
void oskarilInitializationTail(OSKARIL_BLOCK_PARAMETERS);
void sectionSequence(OSKARIL_BLOCK_PARAMETERS);

// Previous-value hook (empty: the model keeps no pre values).
void preValueUpdate(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp,
                    int32_t sectionCode, int32_t initial, int32_t event, int32_t inlineStep);
double square(double x);

extern "C" {
// Shifts atan2(u1, u2) by whole turns towards y0: an angle of -3 with y0 = 3 gives one turn, so
// about 3.283.
double atan3(double u1, double u2, double y0);
// Rounds the quotient towards zero: -7 / 2 gives -3.
double truncatedDivision(double a, double b);
}

#endif
