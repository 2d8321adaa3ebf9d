// Trevanet network model: the arrays the model owns and the pieces of its
// equations_ shared between its files.
#ifndef TREVANET_H
#define TREVANET_H

#include <stdint.h>

#include "dsmodel.h"

enum {
    trevanetStates = 15,
    trevanetInputs = 2,
    trevanetOutputs = 4,
    trevanetAuxiliaries = 189,
    trevanetParameters = 30,
    trevanetRelations = 3,
    trevanetTemps = 52,
    trevanetRemembered = 2,
    trevanetWhen = 1,
    trevanetPre = 6,
    trevanetStore = 27,
    trevanetLargestSystem = 12
};

// One linear system of the model: its matrix, the solver's work areas and
// the counters of its rebuild test.
struct TrevanetLinearSystem {
    double matrix[trevanetLargestSystem * trevanetLargestSystem];
    double rhs[trevanetLargestSystem];
    double start[trevanetLargestSystem];
    double work[trevanetLargestSystem * trevanetLargestSystem + 6 * trevanetLargestSystem];
    int32_t iwork[2 * trevanetLargestSystem + 1];
    int32_t state;          // the solver's factorisation state
    int32_t changeCounter;  // SimulationInfo change counter at the last solve
    int32_t eventCount;     // eventEvaluationCount last seen (systems 1 and 2)
    int32_t failure;
};

extern double trevanetPreValues[trevanetPre];
extern double trevanetValueStore[trevanetStore];
extern double trevanetPreviousValueStore[trevanetStore];
extern double trevanetRememberedValues[10000 + trevanetRemembered];
extern int32_t trevanetWhenStates[trevanetWhen + 1];
extern double trevanetModelTemps[trevanetTemps];
extern TrevanetLinearSystem trevanetSystems[4];

// The blocks take the arguments of equations_ as one record (SectionArguments).
// preValueUpdate of the model: section code 0, 1 or 2.
void trevanetPreValueUpdate(const SectionArguments* call, int32_t sectionCode, int32_t initial,
                            int32_t event, int32_t inlineStep);
// Parameter-dependent auxiliaries (also partly repeated at initialization).
void trevanetParameterSection(const double* dp, double* w);
void trevanetNeutralResistance(const double* dp, double* w);
void trevanetStartConstants(double* w);
void trevanetInitializationSection(const SectionArguments* call);
// Fault resistances by the fault schedule.
void trevanetFaultSchedule(const SectionArguments* call);
// The nine equation blocks in their fixed order.
void trevanetSectionSequence(const SectionArguments* call);

#endif
