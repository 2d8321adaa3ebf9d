// Process-global flags shared by the event-iteration driver and generated
// code; their values at load are those a fresh process must start with.
#include "dsblock5.h"

int32_t initialCall = 0;
int32_t eventActive = 0;
int32_t parametersChanged = 0;
int32_t discreteChanged = 0;
int32_t sectionActive = 0;
int32_t errorStatus = 0;
int32_t eventState = 0;
int32_t inlineIntegration = 0;
double currentTime = 0.0;
double initialTime = 0.0;
double homotopyLambda = 1.0;
double homotopyStep = 0.1;
double homotopyLastFailure = 0.0;
int32_t homotopyActive = 0;
int32_t homotopyStepReduced = 0;
int32_t homotopyOperatorUsed = 0;
int32_t homotopyStartCount = -1;
int32_t initializationCount = 0;
int32_t maxEventIterations = 0;
int32_t eventIterationCount = 0;
int32_t eventEvaluationCount = 0;
double eventEpsilon = 0.0;
double nonlinearTolerance = 0.0;
double storeTime = 0.0;
double storeTimePrevious = 0.0;
