#include "fmu_library.h"

#include <dlfcn.h>

#include "fmi2_functions.h"

namespace fmuhost {

SharedLibrary::~SharedLibrary()
{
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

bool SharedLibrary::open(const std::string& path, std::string& error)
{
    // RTLD_LOCAL: the FMU's runtime symbols must not bind to anything else.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const std::string& name) const
{
    if (handle_ == nullptr) {
        return nullptr;
    }
    return dlsym(handle_, (prefix_ + name).c_str());
}

std::string libraryPath(const std::string& fmuRoot, const std::string& identifier)
{
    // The library must match this process: a 32-bit host loads linux32 builds.
    const char* platform = sizeof(void*) == 8 ? "linux64" : "linux32";
    return fmuRoot + "/binaries/" + platform + "/" + identifier + ".so";
}

namespace {

// Casts the symbol to the pointer's type; an absent required symbol is an error.
template <typename T>
bool resolve(const SharedLibrary& library, const char* name, bool required, T& target,
             std::string& error)
{
    void* address = library.symbol(name);
    // The object-to-function pointer conversion is what dlsym is made for.
    target = reinterpret_cast<T>(address);
    if (address == nullptr && required) {
        error = "the FMU's library does not export " + library.prefix() + name;
        return false;
    }
    return true;
}

}  // namespace

bool loadFmi2Functions(const SharedLibrary& library, bool modelExchange,
                       Fmi2Functions& f, std::string& error)
{
    const bool me = modelExchange;
    const bool cs = !modelExchange;
    return resolve(library, "fmiGetVersion", false, f.getVersion, error)
        && resolve(library, "fmiSetDebugLogging", true, f.setDebugLogging, error)
        && resolve(library, "fmiInstantiate", true, f.instantiate, error)
        && resolve(library, "fmiFreeInstance", true, f.freeInstance, error)
        && resolve(library, "fmiSetupExperiment", true, f.setupExperiment, error)
        && resolve(library, "fmiEnterInitializationMode", true, f.enterInitializationMode, error)
        && resolve(library, "fmiExitInitializationMode", true, f.exitInitializationMode, error)
        && resolve(library, "fmiTerminate", true, f.terminate, error)
        && resolve(library, "fmiGetReal", true, f.getReal, error)
        && resolve(library, "fmiGetInteger", true, f.getInteger, error)
        && resolve(library, "fmiGetBoolean", true, f.getBoolean, error)
        && resolve(library, "fmiSetReal", true, f.setReal, error)
        && resolve(library, "fmiSetInteger", true, f.setInteger, error)
        && resolve(library, "fmiSetBoolean", true, f.setBoolean, error)
        && resolve(library, "fmiSetString", true, f.setString, error)
        && resolve(library, "fmiEnterEventMode", me, f.enterEventMode, error)
        && resolve(library, "fmiNewDiscreteStates", me, f.newDiscreteStates, error)
        && resolve(library, "fmiEnterContinuousTimeMode", me, f.enterContinuousTimeMode, error)
        && resolve(library, "fmiCompletedIntegratorStep", me, f.completedIntegratorStep, error)
        && resolve(library, "fmiSetTime", me, f.setTime, error)
        && resolve(library, "fmiSetContinuousStates", me, f.setContinuousStates, error)
        && resolve(library, "fmiGetDerivatives", me, f.getDerivatives, error)
        && resolve(library, "fmiGetEventIndicators", me, f.getEventIndicators, error)
        && resolve(library, "fmiGetContinuousStates", me, f.getContinuousStates, error)
        && resolve(library, "fmiDoStep", cs, f.doStep, error)
        && resolve(library, "fmiGetRealStatus", false, f.getRealStatus, error)
        && resolve(library, "fmiGetBooleanStatus", false, f.getBooleanStatus, error);
}

}  // namespace fmuhost
