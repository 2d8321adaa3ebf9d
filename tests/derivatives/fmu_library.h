// One deliverable loaded as a host loads it: the library opened with
// dlopen and the interface functions that the derivative tests call.
#ifndef FMU_LIBRARY_H
#define FMU_LIBRARY_H

#include "fmi2Functions.h"

struct FmuLibrary {
    void* handle;
    decltype(&fmiInstantiate) instantiate;
    decltype(&fmiFreeInstance) freeInstance;
    decltype(&fmiSetupExperiment) setupExperiment;
    decltype(&fmiEnterInitializationMode) enterInitializationMode;
    decltype(&fmiExitInitializationMode) exitInitializationMode;
    decltype(&fmiNewDiscreteStates) newDiscreteStates;
    decltype(&fmiEnterContinuousTimeMode) enterContinuousTimeMode;
    decltype(&fmiSetTime) setTime;
    decltype(&fmiSetContinuousStates) setContinuousStates;
    decltype(&fmiGetContinuousStates) getContinuousStates;
    decltype(&fmiGetDerivatives) getDerivatives;
    decltype(&fmiGetEventIndicators) getEventIndicators;
    decltype(&fmiGetReal) getReal;
    decltype(&fmiSetReal) setReal;
    decltype(&fmiGetDirectionalDerivative) getDirectionalDerivative;
    decltype(&fmiSetRealInputDerivatives) setRealInputDerivatives;
    decltype(&fmiGetRealOutputDerivatives) getRealOutputDerivatives;
    decltype(&fmiDoStep) doStep;
};

// Opens the library and binds every function; false (with a message on
// standard error) when anything is missing.
bool loadFmuLibrary(const char* path, FmuLibrary* library);

#endif
