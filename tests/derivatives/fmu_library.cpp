/*
 * Opens a shared library at run time and fills a table of typed function pointers from the symbols
 * it exports. Each lookup goes through one template helper that takes the pointer type from the
 * field it fills, so the compiler cannot notice a name string that belongs to another field.
 */
#include "fmu_library.h"

#include <dlfcn.h>
#include <stdio.h>

template <typename F>
static bool bind(void* handle, F* target, const char* name) {
    *target = reinterpret_cast<F>(dlsym(handle, name));
    if (*target == nullptr) fprintf(stderr, "missing symbol %s\n", name);
    return *target != nullptr;
}

bool loadFmuLibrary(const char* path, FmuLibrary* library) {
    // RTLD_NOW makes an unresolved dependency fail here, not at a later call. RTLD_LOCAL keeps the
    // library's symbols out of the lookup of libraries loaded afterwards.
    library->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) {
        fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    void* h = library->handle;
    bool ok = bind(h, &library->instantiate, "fmiInstantiate");
    // Joined with &= and not &&, which would stop at the first failure: one run reports every
    // missing symbol.
    ok &= bind(h, &library->freeInstance, "fmiFreeInstance");
    ok &= bind(h, &library->setupExperiment, "fmiSetupExperiment");
    ok &= bind(h, &library->enterInitializationMode, "fmiEnterInitializationMode");
    ok &= bind(h, &library->exitInitializationMode, "fmiExitInitializationMode");
    ok &= bind(h, &library->newDiscreteStates, "fmiNewDiscreteStates");
    ok &= bind(h, &library->enterContinuousTimeMode, "fmiEnterContinuousTimeMode");
    ok &= bind(h, &library->setTime, "fmiSetTime");
    ok &= bind(h, &library->setContinuousStates, "fmiSetContinuousStates");
    ok &= bind(h, &library->getContinuousStates, "fmiGetContinuousStates");
    ok &= bind(h, &library->getDerivatives, "fmiGetDerivatives");
    ok &= bind(h, &library->getEventIndicators, "fmiGetEventIndicators");
    ok &= bind(h, &library->getReal, "fmiGetReal");
    ok &= bind(h, &library->setReal, "fmiSetReal");
    ok &= bind(h, &library->getDirectionalDerivative, "fmiGetDirectionalDerivative");
    ok &= bind(h, &library->setRealInputDerivatives, "fmiSetRealInputDerivatives");
    ok &= bind(h, &library->getRealOutputDerivatives, "fmiGetRealOutputDerivatives");
    ok &= bind(h, &library->doStep, "fmiDoStep");
    return ok;
}
