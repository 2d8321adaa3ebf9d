// Shared declarations of the Quintarel plant model's own files.
#ifndef QUINTAREL_H
#define QUINTAREL_H

#include <stdint.h>

enum {
    quintarelRelations = 15,
    quintarelPreValues = 6,
    quintarelTemps = 10,
    quintarelDelays = 8,
    quintarelEdges = 4,
    quintarelRemembered = 10000 + 11
};

// Model-sized arrays of the model (cleared by resetModelArrays).
extern double delayHandles[quintarelDelays];
extern double rememberedValues[quintarelRemembered];
extern double preValues[quintarelPreValues];
extern int32_t whenArmedPre[quintarelEdges];
extern int32_t whenArmed[quintarelEdges];
extern double modelTemps[quintarelTemps];
extern double crossingValue[quintarelRelations + 1];
extern double crossingScale[quintarelRelations + 1];
extern double crossingEpsilon[quintarelRelations + 1];
extern double crossingBaseEpsilon[quintarelRelations + 1];
extern int32_t relationEvaluated[quintarelRelations + 1];
extern int32_t relationState[quintarelRelations + 1];

// Relation k (0-based) with its left and right operand; lessThan 1 for a
// less relation. Writes both event indicators; returns the truth value.
int32_t relation(int32_t k, double lhs, double rhs, int32_t lessThan, const int32_t* simulationInfo,
                 double* z);

// delay(value, |delayTime|) through the line of the given handle slot.
double delayed(int32_t handle, double value, double delayTime);

// Edge-triggered condition of slot k; runs its action by setting
// *startTime to currentTime when the condition becomes true in an event.
void edgeCondition(int32_t k, int32_t condition, double* startTime);

#endif
