/*
 * Creates and frees one FMI 2.0 component and supplies the callbacks the FMU uses for messages and
 * memory. The constructor fills the callback table, instantiate hands its address to the FMU, and
 * the destructor frees what instantiate made. Log messages come back through hostLogger, which
 * finds the logging switch through the environment pointer.
 */
#include "fmi2_instance.h"

#include <cstdarg>
#include <cstdlib>

namespace fmuhost {

namespace {

void hostLogger(fmiComponentEnvironment environment, fmiString instanceName, fmiStatus status,
                fmiString category, fmiString message, ...) {
    (void)category;
    // This is the address of logger_ set in the constructor; a null one counts as logging off.
    const LoggerState* state = static_cast<const LoggerState*>(environment);
    va_list arguments;
    va_start(arguments, message);
    printFmuMessage(state != nullptr && state->logging, status, instanceName, message, arguments);
    va_end(arguments);
}

// calloc, because FMUs may rely on the memory being zeroed.
void* hostAllocate(size_t count, size_t size) { return std::calloc(count, size); }

void hostFree(void* block) { std::free(block); }

}  // namespace

Fmi2Instance::Fmi2Instance(const Fmi2Functions& functions, bool logging)
    : InstanceAccess(functions) {
    logger_.logging = logging;
    callbacks_.logger = hostLogger;
    callbacks_.allocateMemory = hostAllocate;
    callbacks_.freeMemory = hostFree;
    // No completion callback is offered, so a step has to finish within doStep.
    callbacks_.stepFinished = nullptr;
    // Points into this object, which must therefore stay at its address while the component lives;
    // the deleted copy operations help keep that so.
    callbacks_.componentEnvironment = &logger_;
}

Fmi2Instance::~Fmi2Instance() {
    // After a fatal status no further call may be made on the component, not even the one that
    // frees it.
    if (component_ != nullptr && !fatal_) {
        functions_.freeInstance(component_);
    }
}

bool Fmi2Instance::instantiate(const std::string& name, fmiType type, const std::string& guid,
                               const std::string& resourceLocation, std::string& error) {
    // The FMU gets the address of callbacks_, not a copy, so the table must outlive the component.
    component_ =
        functions_.instantiate(name.c_str(), type, guid.c_str(), resourceLocation.c_str(),
                               &callbacks_, fmiFalse, logger_.logging ? fmiTrue : fmiFalse);
    if (component_ == nullptr) {
        error = "fmiInstantiate failed";
        callFailed_ = true;
        return false;
    }
    if (logger_.logging) {
        // Zero categories with a null list asks for all of them. If this fails, component_ is
        // already set and the destructor still deals with it.
        return check(functions_.setDebugLogging(component_, fmiTrue, 0, nullptr),
                     "fmiSetDebugLogging", error);
    }
    return true;
}

}  // namespace fmuhost
