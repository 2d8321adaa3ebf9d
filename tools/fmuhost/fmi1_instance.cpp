/*
 * Binds the FMI 1.0 C functions of a loaded library and owns the one component made from them.
 * loadFunctions fills the function table for one of the two kinds of FMU; an Fmi1Instance built on
 * that table then makes a model or a slave, and its destructor frees it by the matching call. The
 * host's logger and memory functions go to the FMU as callbacks. The logger reads a file-wide flag
 * that the constructor sets.
 */
#include "fmi1_instance.h"

#include <cstdarg>
#include <cstdlib>

#include "fmu_library.h"

namespace fmuhost {

namespace fmi1 {

// The bool in each call says whether the symbol is required. With modelExchange true, fmiSetTime
// must be there and fmiDoStep may be missing; for co-simulation it is the other way round.
// fmiGetNominalContinuousStates is optional for both. The chain stops at the first failure, whose
// message is left in error.
bool loadFunctions(const SharedLibrary& library, bool modelExchange, Functions& f,
                   std::string& error) {
    const bool me = modelExchange;
    const bool cs = !modelExchange;
    return resolveSymbol(library, "fmiSetDebugLogging", true, f.setDebugLogging, error) &&
           resolveSymbol(library, "fmiGetReal", true, f.getReal, error) &&
           resolveSymbol(library, "fmiGetInteger", true, f.getInteger, error) &&
           resolveSymbol(library, "fmiGetBoolean", true, f.getBoolean, error) &&
           resolveSymbol(library, "fmiGetString", true, f.getString, error) &&
           resolveSymbol(library, "fmiSetReal", true, f.setReal, error) &&
           resolveSymbol(library, "fmiSetInteger", true, f.setInteger, error) &&
           resolveSymbol(library, "fmiSetBoolean", true, f.setBoolean, error) &&
           resolveSymbol(library, "fmiSetString", true, f.setString, error) &&
           resolveSymbol(library, "fmiInstantiateModel", me, f.instantiateModel, error) &&
           resolveSymbol(library, "fmiFreeModelInstance", me, f.freeModelInstance, error) &&
           resolveSymbol(library, "fmiSetTime", me, f.setTime, error) &&
           resolveSymbol(library, "fmiSetContinuousStates", me, f.setContinuousStates, error) &&
           resolveSymbol(library, "fmiCompletedIntegratorStep", me, f.completedIntegratorStep,
                         error) &&
           resolveSymbol(library, "fmiInitialize", me, f.initialize, error) &&
           resolveSymbol(library, "fmiGetDerivatives", me, f.getDerivatives, error) &&
           resolveSymbol(library, "fmiGetEventIndicators", me, f.getEventIndicators, error) &&
           resolveSymbol(library, "fmiEventUpdate", me, f.eventUpdate, error) &&
           resolveSymbol(library, "fmiGetContinuousStates", me, f.getContinuousStates, error) &&
           resolveSymbol(library, "fmiGetNominalContinuousStates", false,
                         f.getNominalContinuousStates, error) &&
           resolveSymbol(library, "fmiTerminate", me, f.terminate, error) &&
           resolveSymbol(library, "fmiInstantiateSlave", cs, f.instantiateSlave, error) &&
           resolveSymbol(library, "fmiInitializeSlave", cs, f.initializeSlave, error) &&
           resolveSymbol(library, "fmiTerminateSlave", cs, f.terminateSlave, error) &&
           resolveSymbol(library, "fmiFreeSlaveInstance", cs, f.freeSlaveInstance, error) &&
           resolveSymbol(library, "fmiDoStep", cs, f.doStep, error);
}

}  // namespace fmi1

namespace {

// This version's logger has no environment pointer; a process holds one
// instance, so one flag serves.
bool fmi1Logging = false;

// The variable arguments belong to the printf-style message and are passed on as a va_list, which
// must be ended before the return.
void hostLogger(fmi1::Component, fmi1::String instanceName, fmi1::Status status,
                fmi1::String category, fmi1::String message, ...) {
    (void)category;
    va_list arguments;
    va_start(arguments, message);
    printFmuMessage(fmi1Logging, status, instanceName, message, arguments);
    va_end(arguments);
}

// FMI expects zeroed memory from this callback, hence calloc and not malloc. Blocks from here go
// back through hostFree, so both sides use the host's heap.
void* hostAllocate(size_t count, size_t size) { return std::calloc(count, size); }

void hostFree(void* block) { std::free(block); }

}  // namespace

Fmi1Instance::Fmi1Instance(const fmi1::Functions& functions, bool logging)
    : InstanceAccess(functions), logging_(logging) {
    // Set before any instantiation, since the FMU may already call the logger from inside that
    // call.
    fmi1Logging = logging;
}

// Nothing is freed when instantiation gave no component, nor after a fatal status, when FMI
// forbids further calls on it.
Fmi1Instance::~Fmi1Instance() {
    if (component_ == nullptr || fatal_) {
        return;
    }
    if (slave_) {
        functions_.freeSlaveInstance(component_);
    } else {
        functions_.freeModelInstance(component_);
    }
}

bool Fmi1Instance::instantiateModel(const std::string& name, const std::string& guid,
                                    std::string& error) {
    const fmi1::ModelCallbacks callbacks = {hostLogger, hostAllocate, hostFree};
    component_ =
        functions_.instantiateModel(name.c_str(), guid.c_str(), callbacks, logging_ ? 1 : 0);
    if (component_ == nullptr) {
        error = "fmiInstantiateModel failed";
        callFailed_ = true;
        return false;
    }
    // The logging choice was already given at instantiation; when it is on it is also set by this
    // call. If that fails, component_ stays set and the destructor still frees it.
    return !logging_ ||
           check(functions_.setDebugLogging(component_, 1), "fmiSetDebugLogging", error);
}

bool Fmi1Instance::instantiateSlave(const std::string& name, const std::string& guid,
                                    const std::string& location, std::string& error) {
    // The null entry is stepFinished: without it the slave has to finish each fmiDoStep before
    // returning, as the drivers expect.
    const fmi1::SlaveCallbacks callbacks = {hostLogger, hostAllocate, hostFree, nullptr};
    // The slave is asked to run in this process from the shared library, neither visible nor
    // interactive.
    component_ = functions_.instantiateSlave(name.c_str(), guid.c_str(), location.c_str(),
                                             "application/x-fmu-sharedlibrary", 0.0, 0, 0,
                                             callbacks, logging_ ? 1 : 0);
    if (component_ == nullptr) {
        error = "fmiInstantiateSlave failed";
        callFailed_ = true;
        return false;
    }
    // Set only once a slave exists; the destructor picks the freeing function by it.
    slave_ = true;
    return !logging_ ||
           check(functions_.setDebugLogging(component_, 1), "fmiSetDebugLogging", error);
}

}  // namespace fmuhost
