// Pelmarest's FMI 1.0 library loaded as a host loads it: dlopen of the
// built deliverable (PELMAREST_LIBRARY) and its prefixed functions. Each
// missing function is a test failure that names it.
#ifndef PELMARESTFMI1_H
#define PELMARESTFMI1_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "fmi1Types.h"

// Looks up one function under the library's prefix, so "fmiDoStep" is searched as
// "Pelmarest_fmiDoStep". EXPECT_NE does not stop the run: a missing function gives a null pointer
// and the lookups after it go on, so one load reports all missing names. The caller picks F, and
// nothing checks it against the library's real signature.
template <typename F>
F pelmarestSymbol(void* handle, const char* name) {
    F f = (F)dlsym(handle, (std::string("Pelmarest_") + name).c_str());
    EXPECT_NE(f, nullptr) << name;
    return f;
}

// Table of function pointers filled by the default member initializers, with no constructor of its
// own. Members initialize in declaration order, so the handle has to stay declared ahead of the
// pointers that are looked up through it.
struct Pelmarest {
    // The getters and setters take an array of value references, its length and a value array of
    // the same length; only the setters take the values as const.
    typedef fmiStatus (*GetReals)(fmiComponent, const fmiValueReference*, size_t, fmiReal*);
    typedef fmiStatus (*GetIntegers)(fmiComponent, const fmiValueReference*, size_t, fmiInteger*);
    typedef fmiStatus (*GetBooleans)(fmiComponent, const fmiValueReference*, size_t, fmiBoolean*);
    typedef fmiStatus (*GetStrings)(fmiComponent, const fmiValueReference*, size_t, fmiString*);
    typedef fmiStatus (*SetReals)(fmiComponent, const fmiValueReference*, size_t, const fmiReal*);
    typedef fmiStatus (*SetIntegers)(fmiComponent, const fmiValueReference*, size_t,
                                     const fmiInteger*);
    typedef fmiStatus (*SetBooleans)(fmiComponent, const fmiValueReference*, size_t,
                                     const fmiBoolean*);
    typedef fmiStatus (*SetStrings)(fmiComponent, const fmiValueReference*, size_t,
                                    const fmiString*);
    // Vector functions fill the caller's array and ConstVector functions read it; the size_t is
    // the array's length.
    typedef fmiStatus (*Vector)(fmiComponent, fmiReal*, size_t);
    typedef fmiStatus (*ConstVector)(fmiComponent, const fmiReal*, size_t);
    typedef fmiStatus (*References)(fmiComponent, fmiValueReference*, size_t);
    typedef fmiStatus (*Plain)(fmiComponent);
    typedef void (*Free)(fmiComponent);
    // Reads h, so it may be used only in initializers that come after h.
    template <typename F>
    F symbol(const char* name) {
        return pelmarestSymbol<F>(h, name);
    }

    // RTLD_NOW binds the library's undefined functions during the load, so an unresolved one fails
    // here and not at a later call. RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded afterwards.
    void* h = dlopen(PELMAREST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // Naming the member inside its own initializer is fine here: decltype takes only its type and
    // never reads the value. The cast thus follows the declaration when a signature is edited.
    fmiComponent (*instantiateModel)(fmiString, fmiString, fmiCallbackFunctions, fmiBoolean) =
        symbol<decltype(instantiateModel)>("fmiInstantiateModel");
    fmiComponent (*instantiateSlave)(fmiString, fmiString, fmiString, fmiString, fmiReal,
                                     fmiBoolean, fmiBoolean, fmiCoSimulationCallbackFunctions,
                                     fmiBoolean) =
        symbol<decltype(instantiateSlave)>("fmiInstantiateSlave");
    Free freeModel = symbol<Free>("fmiFreeModelInstance");
    Free freeSlave = symbol<Free>("fmiFreeSlaveInstance");
    fmiStatus (*setDebugLogging)(fmiComponent, fmiBoolean) =
        symbol<decltype(setDebugLogging)>("fmiSetDebugLogging");
    GetReals getReal = symbol<GetReals>("fmiGetReal");
    GetIntegers getInteger = symbol<GetIntegers>("fmiGetInteger");
    GetBooleans getBoolean = symbol<GetBooleans>("fmiGetBoolean");
    GetStrings getString = symbol<GetStrings>("fmiGetString");
    SetReals setReal = symbol<SetReals>("fmiSetReal");
    SetIntegers setInteger = symbol<SetIntegers>("fmiSetInteger");
    SetBooleans setBoolean = symbol<SetBooleans>("fmiSetBoolean");
    SetStrings setString = symbol<SetStrings>("fmiSetString");
    fmiStatus (*setTime)(fmiComponent, fmiReal) = symbol<decltype(setTime)>("fmiSetTime");
    ConstVector setContinuousStates = symbol<ConstVector>("fmiSetContinuousStates");
    fmiStatus (*initialize)(fmiComponent, fmiBoolean, fmiReal,
                            fmiEventInfo*) = symbol<decltype(initialize)>("fmiInitialize");
    fmiStatus (*eventUpdate)(fmiComponent, fmiBoolean,
                             fmiEventInfo*) = symbol<decltype(eventUpdate)>("fmiEventUpdate");
    fmiStatus (*completedIntegratorStep)(fmiComponent, fmiBoolean*) =
        symbol<decltype(completedIntegratorStep)>("fmiCompletedIntegratorStep");
    Vector getDerivatives = symbol<Vector>("fmiGetDerivatives");
    Vector getEventIndicators = symbol<Vector>("fmiGetEventIndicators");
    Vector getContinuousStates = symbol<Vector>("fmiGetContinuousStates");
    Vector getNominalContinuousStates = symbol<Vector>("fmiGetNominalContinuousStates");
    References getStateValueReferences = symbol<References>("fmiGetStateValueReferences");
    Plain terminate = symbol<Plain>("fmiTerminate");
    fmiStatus (*initializeSlave)(fmiComponent, fmiReal, fmiBoolean,
                                 fmiReal) = symbol<decltype(initializeSlave)>("fmiInitializeSlave");
    Plain terminateSlave = symbol<Plain>("fmiTerminateSlave");
    Plain resetSlave = symbol<Plain>("fmiResetSlave");
    fmiStatus (*doStep)(fmiComponent, fmiReal, fmiReal,
                        fmiBoolean) = symbol<decltype(doStep)>("fmiDoStep");
    fmiStatus (*getRealStatus)(fmiComponent, fmiStatusKind,
                               fmiReal*) = symbol<decltype(getRealStatus)>("fmiGetRealStatus");
};

// The library, loaded once for the whole program (never unloaded).
inline Pelmarest& pelmarest() {
    // Built on the first call, so a missing function is reported in the test that makes that call
    // and not again in later ones. The function is inline, so all source files of a program share
    // this one object.
    static Pelmarest library;
    return library;
}

#endif
