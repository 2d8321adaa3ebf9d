// Relations with an adaptive event epsilon, and the domain-error report of
// generated code.
#ifndef CROSSING_H
#define CROSSING_H

#include <stdint.h>

// Turns one relation into a stored truth value with a signed hysteresis
// epsilon that widens when an event iteration does not settle.
void crossingWithEpsilon(const char* relationText, const char* crossingText, int32_t* truthSlot,
                         double* epsilonSlot, double* baseSlot, double baseEpsilon, double crossing,
                         int32_t initialPass, int32_t flagWord, int32_t* changedFlag,
                         int32_t lessThan, int32_t negate, int32_t useHysteresis, double maxEpsilon,
                         int32_t allowWidening);

// A mathematical function called outside its domain: fatal model error.
void modelDomainError(const char* argumentText, double value, const char* functionName);

#endif
