// Shared declarations of the Pelmarest generator validation model's files.
#ifndef PELMAREST_H
#define PELMAREST_H

#include <stdint.h>

#include "dsblock5.h"

enum {
    pelmarestStates = 5,
    pelmarestIterationVariables = 74,
    pelmarestAuxiliaries = 199,
    pelmarestParameters = 78,
    pelmarestRelations = 3,
    pelmarestTemps = 3497,
    pelmarestSystems = 2,
    pelmarestStore = 36,
    pelmarestSystem1Size = 39,
    pelmarestSystem2Size = 35,
    pelmarestHomotopySlots = 39
};

// The 17 arguments of every block of the chain.
#define PELMAREST_BLOCK_PARAMETERS SECTION_PARAMETERS
#define PELMAREST_BLOCK_ARGUMENTS SECTION_ARGUMENTS

// Model-sized arrays (listed for resetModelArrays).
extern double modelTemps[pelmarestTemps];
extern double pelmarestValueStore[pelmarestStore];
extern double pelmarestPreviousValueStore[pelmarestStore];
extern double homotopySaveArea[pelmarestHomotopySlots];
extern int32_t relationState[pelmarestRelations + 1];
extern int32_t relationEvaluated[pelmarestRelations + 1];
extern double crossingValue[pelmarestRelations];
extern double crossingScale[pelmarestRelations];
extern double crossingEpsilon[pelmarestRelations];
extern double crossingBaseEpsilon[pelmarestRelations];

// Process-global number of nonlinear systems of the model.
extern int32_t QNLmax;

// Previous-value store: code 0, 1 or 2 from the equations.
void preValueUpdate(double* time, double* x, double* reserved5, double* u, double* dp,
                    double* reserved8, double* reserved9, double* xd, double* y, double* w,
                    double* z, double* timeEvents, int32_t* simulationInfo, char** sp, int32_t code,
                    int32_t initial, int32_t event, int32_t inlineStep);

// Value references of the five states (category 2, indices 0 to 4).
extern "C" const uint32_t stateValueReferences[pelmarestStates];

// Modelica functions of the model.
extern "C" {
double atan3(double u1, double u2, double y0);
double truncatedDivision(double a, double b);
double smoothStep(double x, double dx);
double smoothStepDer(double x, double dx, double der_x, double der_dx);
double smoothTransitionDer(double a, double b, double x, double dx, double der_a, double der_b,
                           double der_x, double der_dx);
}

// The block chain.
void pelmarestBlock1(PELMAREST_BLOCK_PARAMETERS);
void pelmarestBlock2(PELMAREST_BLOCK_PARAMETERS);
void pelmarestBlock3(PELMAREST_BLOCK_PARAMETERS);
void pelmarestBlock4(PELMAREST_BLOCK_PARAMETERS);
void pelmarestBlock5(PELMAREST_BLOCK_PARAMETERS);
void nonlinearSystem1(PELMAREST_BLOCK_PARAMETERS);
void nonlinearSystem2(PELMAREST_BLOCK_PARAMETERS);

// Torn parts, residuals and Jacobian chains of the two systems.
int32_t tornPart1(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);
void residuals1(const double* dp, const double* w, double* f);
int32_t jacobianChunk1(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);
int32_t tornPart2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);
void residuals2(const double* x, const double* dp, const double* w, double* f);
int32_t jacobianChunk2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);

// Slots of system 1's iteration variables in w, in the order of its x.
extern const int32_t system1Slots[pelmarestSystem1Size];
extern const char* const system1Names[pelmarestSystem1Size];
extern const int32_t system2Slots[pelmarestSystem2Size];
extern const char* const system2Names[pelmarestSystem2Size];

#endif
