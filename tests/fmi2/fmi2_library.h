// An FMI 2.0 deliverable loaded as a host loads it: every exported function
// bound by name from the shared library.
#ifndef FMI2_LIBRARY_H
#define FMI2_LIBRARY_H

#include "fmi2Functions.h"

// Table of function pointers through which the tests call one loaded library. Each pointer takes
// its type from the declaration in fmi2Functions.h, so a changed signature shows up when a caller
// is compiled. decltype does not evaluate its operand, so naming the functions here does not
// require linking against them.
struct Fmi2Library {
    // The pointers below lead into the loaded library and must not be called once it is unloaded.
    void* handle;
    decltype(&fmiGetTypesPlatform) getTypesPlatform;
    decltype(&fmiGetVersion) getVersion;
    decltype(&fmiSetDebugLogging) setDebugLogging;
    decltype(&fmiInstantiate) instantiate;
    // Returns no status, so a refused pointer can show only in the log and in the host's count of
    // live allocations.
    decltype(&fmiFreeInstance) freeInstance;
    decltype(&fmiSetupExperiment) setupExperiment;
    decltype(&fmiEnterInitializationMode) enterInitializationMode;
    decltype(&fmiExitInitializationMode) exitInitializationMode;
    decltype(&fmiTerminate) terminate;
    decltype(&fmiReset) reset;
    decltype(&fmiGetReal) getReal;
    decltype(&fmiGetInteger) getInteger;
    decltype(&fmiGetBoolean) getBoolean;
    decltype(&fmiGetString) getString;
    decltype(&fmiSetReal) setReal;
    decltype(&fmiSetInteger) setInteger;
    decltype(&fmiSetBoolean) setBoolean;
    decltype(&fmiSetString) setString;
    // The state argument is read as well as written: null asks for a new state, while a pointer
    // the instance did not make is refused with fmiError.
    decltype(&fmiGetFMUstate) getFMUstate;
    decltype(&fmiSetFMUstate) setFMUstate;
    decltype(&fmiFreeFMUstate) freeFMUstate;
    decltype(&fmiSerializedFMUstateSize) serializedFMUstateSize;
    decltype(&fmiSerializeFMUstate) serializeFMUstate;
    decltype(&fmiDeSerializeFMUstate) deSerializeFMUstate;
    decltype(&fmiGetDirectionalDerivative) getDirectionalDerivative;
    decltype(&fmiEnterEventMode) enterEventMode;
    // Called repeatedly until newDiscreteStatesNeeded is false, and only then
    // enterContinuousTimeMode.
    decltype(&fmiNewDiscreteStates) newDiscreteStates;
    decltype(&fmiEnterContinuousTimeMode) enterContinuousTimeMode;
    decltype(&fmiCompletedIntegratorStep) completedIntegratorStep;
    decltype(&fmiSetTime) setTime;
    decltype(&fmiSetContinuousStates) setContinuousStates;
    decltype(&fmiGetDerivatives) getDerivatives;
    decltype(&fmiGetEventIndicators) getEventIndicators;
    decltype(&fmiGetContinuousStates) getContinuousStates;
    decltype(&fmiGetNominalsOfContinuousStates) getNominalsOfContinuousStates;
    decltype(&fmiSetRealInputDerivatives) setRealInputDerivatives;
    decltype(&fmiGetRealOutputDerivatives) getRealOutputDerivatives;
    // Takes the current time and the step size: from 0.25 with 1e-3, fmiLastSuccessfulTime then
    // reads 0.25 + 1e-3 through getRealStatus.
    decltype(&fmiDoStep) doStep;
    decltype(&fmiCancelStep) cancelStep;
    decltype(&fmiGetStatus) getStatus;
    decltype(&fmiGetRealStatus) getRealStatus;
    decltype(&fmiGetIntegerStatus) getIntegerStatus;
    decltype(&fmiGetBooleanStatus) getBooleanStatus;
    decltype(&fmiGetStringStatus) getStringStatus;
};

// Loads the library and binds all 44 functions. 0 on success; otherwise
// `error` names the library or the missing function.
int loadFmi2Library(const char* path, Fmi2Library* library, const char** error);

#endif
