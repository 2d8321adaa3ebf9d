/*
 * Opens an FMU's shared library at run time and fills a table with pointers to its FMI 2.0
 * functions, so a test can drive it the way a host does. The library is opened first, then each
 * function is looked up by name. The result is 0 on success and 1 on failure, when the error text
 * gives the loader's message or the name of a function not found.
 */
#include "fmi2_library.h"

#include <dlfcn.h>

// F is deduced from the table member, so the cast always yields the type that member declares.
template <typename F>
static int bindFunction(void* handle, F* target, const char* name, const char** error) {
    *target = reinterpret_cast<F>(dlsym(handle, name));
    // A name not found leaves the member null and is reported through error, which then points at
    // a string literal and stays valid.
    if (*target == nullptr) {
        *error = name;
        return 1;
    }
    return 0;
}

int loadFmi2Library(const char* path, Fmi2Library* library, const char** error) {
    *library = Fmi2Library();
    // RTLD_NOW resolves undefined functions here, so a broken library fails now and not in the
    // middle of a simulation. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    library->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) {
        *error = dlerror();
        return 1;
    }
    void* h = library->handle;
    int failed = 0;
// The |= does not stop at the first failure: the remaining names are still looked up, and error
// ends up with the last one missing.
#define BIND(member, name) failed |= bindFunction(h, &library->member, name, error)
    BIND(getTypesPlatform, "fmiGetTypesPlatform");
    BIND(getVersion, "fmiGetVersion");
    BIND(setDebugLogging, "fmiSetDebugLogging");
    BIND(instantiate, "fmiInstantiate");
    BIND(freeInstance, "fmiFreeInstance");
    BIND(setupExperiment, "fmiSetupExperiment");
    BIND(enterInitializationMode, "fmiEnterInitializationMode");
    BIND(exitInitializationMode, "fmiExitInitializationMode");
    BIND(terminate, "fmiTerminate");
    BIND(reset, "fmiReset");
    BIND(getReal, "fmiGetReal");
    BIND(getInteger, "fmiGetInteger");
    BIND(getBoolean, "fmiGetBoolean");
    BIND(getString, "fmiGetString");
    BIND(setReal, "fmiSetReal");
    BIND(setInteger, "fmiSetInteger");
    BIND(setBoolean, "fmiSetBoolean");
    BIND(setString, "fmiSetString");
    BIND(getFMUstate, "fmiGetFMUstate");
    BIND(setFMUstate, "fmiSetFMUstate");
    BIND(freeFMUstate, "fmiFreeFMUstate");
    BIND(serializedFMUstateSize, "fmiSerializedFMUstateSize");
    BIND(serializeFMUstate, "fmiSerializeFMUstate");
    BIND(deSerializeFMUstate, "fmiDeSerializeFMUstate");
    BIND(getDirectionalDerivative, "fmiGetDirectionalDerivative");
    BIND(enterEventMode, "fmiEnterEventMode");
    BIND(newDiscreteStates, "fmiNewDiscreteStates");
    BIND(enterContinuousTimeMode, "fmiEnterContinuousTimeMode");
    BIND(completedIntegratorStep, "fmiCompletedIntegratorStep");
    BIND(setTime, "fmiSetTime");
    BIND(setContinuousStates, "fmiSetContinuousStates");
    BIND(getDerivatives, "fmiGetDerivatives");
    BIND(getEventIndicators, "fmiGetEventIndicators");
    BIND(getContinuousStates, "fmiGetContinuousStates");
    BIND(getNominalsOfContinuousStates, "fmiGetNominalsOfContinuousStates");
    BIND(setRealInputDerivatives, "fmiSetRealInputDerivatives");
    BIND(getRealOutputDerivatives, "fmiGetRealOutputDerivatives");
    BIND(doStep, "fmiDoStep");
    BIND(cancelStep, "fmiCancelStep");
    BIND(getStatus, "fmiGetStatus");
    BIND(getRealStatus, "fmiGetRealStatus");
    BIND(getIntegerStatus, "fmiGetIntegerStatus");
    BIND(getBooleanStatus, "fmiGetBooleanStatus");
    BIND(getStringStatus, "fmiGetStringStatus");
#undef BIND
    return failed;
}
