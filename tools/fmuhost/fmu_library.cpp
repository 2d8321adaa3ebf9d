/*
 * Opens an FMU's shared library and fills the table of FMI 2.0 calls from it. open must succeed
 * before symbols can be found; loadFmi2Functions then looks up each name through resolveSymbol,
 * which goes through SharedLibrary::symbol and its prefix. The resolved pointers lead into the
 * loaded library and are valid only while the SharedLibrary object lives. The path helpers give
 * the place of the library below the FMU's folder.
 */
#include "fmu_library.h"

#include <dlfcn.h>

#include "fmi2_functions.h"
#include "model_description.h"

namespace fmuhost {

SharedLibrary::~SharedLibrary() {
    // The handle is null when open was not called or failed.
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

bool SharedLibrary::open(const std::string& path, std::string& error) {
    // RTLD_LOCAL: the FMU's runtime symbols must not bind to anything else.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes a function the library needs but cannot find fail here, with a message, and
    // not in the middle of a run.
    if (handle_ == nullptr) {
        // Fetched once into a variable, since dlerror clears its message when read and would
        // return null the second time.
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    return true;
}

// Before a successful open each name counts as absent. With the prefix M_ the name fmiGetReal is
// looked up as M_fmiGetReal; with no prefix set it is looked up as it stands.
void* SharedLibrary::symbol(const std::string& name) const {
    if (handle_ == nullptr) {
        return nullptr;
    }
    return dlsym(handle_, (prefix_ + name).c_str());
}

const char* platformFolder() {
    // The library must match this process: a 32-bit host loads linux32 builds.
    return sizeof(void*) == 8 ? "linux64" : "linux32";
}

// For the root /tmp/x and the identifier M, a 64-bit host gets /tmp/x/binaries/linux64/M.so.
std::string libraryPath(const std::string& fmuRoot, const std::string& identifier) {
    return fmuRoot + "/binaries/" + platformFolder() + "/" + identifier + ".so";
}

// Stops at the first required name that is absent and leaves the later pointers as the caller set
// them, so on failure the table is only partly filled. An absent optional name sets its pointer to
// null and the chain goes on.
bool loadFmi2Functions(const SharedLibrary& library, bool modelExchange, Fmi2Functions& f,
                       std::string& error) {
    // The description of the final FMI 2.0 form reads like the
    // release-candidate ones; its calls are named fmi2*, theirs fmi*.
    if (library.symbol("fmiInstantiate") == nullptr &&
        library.symbol("fmi2Instantiate") != nullptr) {
        // Reached only when the older name is absent as well: a library exporting both is loaded
        // through its fmi* calls. Testing this first gives a clearer message than a missing
        // fmiSetDebugLogging would.
        error = std::string(
                    "the FMU has the final FMI 2.0 form (its library exports "
                    "fmi2Instantiate), a form fmuhost does not run; ") +
                runnableForms;
        return false;
    }
    // These two serve as the required flag of their group. The other group is still looked up, so
    // its pointers are set when the library happens to export them and are null otherwise.
    const bool me = modelExchange;
    const bool cs = !modelExchange;
    // The version call is optional; the caller must test the pointer before using it.
    return resolveSymbol(library, "fmiGetVersion", false, f.getVersion, error) &&
           resolveSymbol(library, "fmiSetDebugLogging", true, f.setDebugLogging, error) &&
           resolveSymbol(library, "fmiInstantiate", true, f.instantiate, error) &&
           resolveSymbol(library, "fmiFreeInstance", true, f.freeInstance, error) &&
           resolveSymbol(library, "fmiSetupExperiment", true, f.setupExperiment, error) &&
           resolveSymbol(library, "fmiEnterInitializationMode", true, f.enterInitializationMode,
                         error) &&
           resolveSymbol(library, "fmiExitInitializationMode", true, f.exitInitializationMode,
                         error) &&
           resolveSymbol(library, "fmiTerminate", true, f.terminate, error) &&
           resolveSymbol(library, "fmiGetReal", true, f.getReal, error) &&
           resolveSymbol(library, "fmiGetInteger", true, f.getInteger, error) &&
           resolveSymbol(library, "fmiGetBoolean", true, f.getBoolean, error) &&
           resolveSymbol(library, "fmiGetString", true, f.getString, error) &&
           resolveSymbol(library, "fmiSetReal", true, f.setReal, error) &&
           resolveSymbol(library, "fmiSetInteger", true, f.setInteger, error) &&
           resolveSymbol(library, "fmiSetBoolean", true, f.setBoolean, error) &&
           resolveSymbol(library, "fmiSetString", true, f.setString, error) &&
           resolveSymbol(library, "fmiEnterEventMode", me, f.enterEventMode, error) &&
           resolveSymbol(library, "fmiNewDiscreteStates", me, f.newDiscreteStates, error) &&
           resolveSymbol(library, "fmiEnterContinuousTimeMode", me, f.enterContinuousTimeMode,
                         error) &&
           resolveSymbol(library, "fmiCompletedIntegratorStep", me, f.completedIntegratorStep,
                         error) &&
           resolveSymbol(library, "fmiSetTime", me, f.setTime, error) &&
           resolveSymbol(library, "fmiSetContinuousStates", me, f.setContinuousStates, error) &&
           resolveSymbol(library, "fmiGetDerivatives", me, f.getDerivatives, error) &&
           resolveSymbol(library, "fmiGetEventIndicators", me, f.getEventIndicators, error) &&
           resolveSymbol(library, "fmiGetContinuousStates", me, f.getContinuousStates, error) &&
           resolveSymbol(library, "fmiGetNominalsOfContinuousStates", false,
                         f.getNominalsOfContinuousStates, error) &&
           resolveSymbol(library, "fmiDoStep", cs, f.doStep, error) &&
           resolveSymbol(library, "fmiGetRealStatus", false, f.getRealStatus, error) &&
           resolveSymbol(library, "fmiGetBooleanStatus", false, f.getBooleanStatus, error);
}

}  // namespace fmuhost
