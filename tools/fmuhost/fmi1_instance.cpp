#include "fmi1_instance.h"

#include <cstdarg>
#include <cstdlib>
#include <type_traits>

#include "fmi2_instance.h"
#include "fmu_library.h"

namespace fmuhost {

namespace fmi1 {

bool loadFunctions(const SharedLibrary& library, bool modelExchange, Functions& f,
                   std::string& error)
{
    const bool me = modelExchange;
    const bool cs = !modelExchange;
    return resolveSymbol(library, "fmiSetDebugLogging", true, f.setDebugLogging, error)
        && resolveSymbol(library, "fmiGetReal", true, f.getReal, error)
        && resolveSymbol(library, "fmiGetInteger", true, f.getInteger, error)
        && resolveSymbol(library, "fmiGetBoolean", true, f.getBoolean, error)
        && resolveSymbol(library, "fmiSetReal", true, f.setReal, error)
        && resolveSymbol(library, "fmiSetInteger", true, f.setInteger, error)
        && resolveSymbol(library, "fmiSetBoolean", true, f.setBoolean, error)
        && resolveSymbol(library, "fmiSetString", true, f.setString, error)
        && resolveSymbol(library, "fmiInstantiateModel", me, f.instantiateModel, error)
        && resolveSymbol(library, "fmiFreeModelInstance", me, f.freeModelInstance, error)
        && resolveSymbol(library, "fmiSetTime", me, f.setTime, error)
        && resolveSymbol(library, "fmiSetContinuousStates", me, f.setContinuousStates, error)
        && resolveSymbol(library, "fmiCompletedIntegratorStep", me, f.completedIntegratorStep, error)
        && resolveSymbol(library, "fmiInitialize", me, f.initialize, error)
        && resolveSymbol(library, "fmiGetDerivatives", me, f.getDerivatives, error)
        && resolveSymbol(library, "fmiGetEventIndicators", me, f.getEventIndicators, error)
        && resolveSymbol(library, "fmiEventUpdate", me, f.eventUpdate, error)
        && resolveSymbol(library, "fmiGetContinuousStates", me, f.getContinuousStates, error)
        && resolveSymbol(library, "fmiGetNominalContinuousStates", false,
                         f.getNominalContinuousStates, error)
        && resolveSymbol(library, "fmiTerminate", me, f.terminate, error)
        && resolveSymbol(library, "fmiInstantiateSlave", cs, f.instantiateSlave, error)
        && resolveSymbol(library, "fmiInitializeSlave", cs, f.initializeSlave, error)
        && resolveSymbol(library, "fmiTerminateSlave", cs, f.terminateSlave, error)
        && resolveSymbol(library, "fmiFreeSlaveInstance", cs, f.freeSlaveInstance, error)
        && resolveSymbol(library, "fmiDoStep", cs, f.doStep, error);
}

}  // namespace fmi1

namespace {

// This version's logger has no environment pointer; a process holds one
// instance, so one flag serves.
bool fmi1Logging = false;

void hostLogger(fmi1::Component, fmi1::String instanceName, fmi1::Status status,
                fmi1::String category, fmi1::String message, ...)
{
    (void)category;
    va_list arguments;
    va_start(arguments, message);
    printFmuMessage(fmi1Logging, status, instanceName, message, arguments);
    va_end(arguments);
}

void* hostAllocate(size_t count, size_t size)
{
    return std::calloc(count, size);
}

void hostFree(void* block)
{
    std::free(block);
}

}  // namespace

Fmi1Instance::Fmi1Instance(const fmi1::Functions& functions, bool logging)
    : functions_(functions), logging_(logging)
{
    fmi1Logging = logging;
}

Fmi1Instance::~Fmi1Instance()
{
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
                                    std::string& error)
{
    const fmi1::ModelCallbacks callbacks = {hostLogger, hostAllocate, hostFree};
    component_ = functions_.instantiateModel(name.c_str(), guid.c_str(), callbacks,
                                             logging_ ? 1 : 0);
    if (component_ == nullptr) {
        error = "fmiInstantiateModel failed";
        return false;
    }
    return !logging_ || check(functions_.setDebugLogging(component_, 1), "fmiSetDebugLogging",
                              error);
}

bool Fmi1Instance::instantiateSlave(const std::string& name, const std::string& guid,
                                    const std::string& location, std::string& error)
{
    const fmi1::SlaveCallbacks callbacks = {hostLogger, hostAllocate, hostFree, nullptr};
    component_ = functions_.instantiateSlave(name.c_str(), guid.c_str(), location.c_str(),
                                             "application/x-fmu-sharedlibrary", 0.0, 0, 0,
                                             callbacks, logging_ ? 1 : 0);
    if (component_ == nullptr) {
        error = "fmiInstantiateSlave failed";
        return false;
    }
    slave_ = true;
    return !logging_ || check(functions_.setDebugLogging(component_, 1), "fmiSetDebugLogging",
                              error);
}

bool Fmi1Instance::check(fmi1::Status status, const char* call, std::string& error)
{
    if (status == fmi1::OK || status == fmi1::Warning) {
        return true;
    }
    if (status == fmi1::Fatal) {
        fatal_ = true;
    }
    error = std::string(call) + " answered " + statusName(status);
    return false;
}

// The host's value references are this version's own type.
static_assert(std::is_same<fmi1::ValueReference, ValueReferences::value_type>::value,
              "value references differ in type");

bool Fmi1Instance::getReal(const ValueReferences& refs, std::vector<double>& values,
                           std::string& error)
{
    values.assign(refs.size(), 0.0);
    return check(functions_.getReal(component_, refs.data(), refs.size(), values.data()),
                 "fmiGetReal", error);
}

bool Fmi1Instance::getInteger(const ValueReferences& refs, std::vector<int>& values,
                              std::string& error)
{
    integers_.assign(refs.size(), 0);
    if (!check(functions_.getInteger(component_, refs.data(), refs.size(), integers_.data()),
               "fmiGetInteger", error)) {
        return false;
    }
    values.assign(integers_.begin(), integers_.end());
    return true;
}

bool Fmi1Instance::getBoolean(const ValueReferences& refs, std::vector<bool>& values,
                              std::string& error)
{
    booleans_.assign(refs.size(), 0);
    if (!check(functions_.getBoolean(component_, refs.data(), refs.size(), booleans_.data()),
               "fmiGetBoolean", error)) {
        return false;
    }
    values.clear();
    for (fmi1::Boolean b : booleans_) {
        values.push_back(b != 0);
    }
    return true;
}

bool Fmi1Instance::setReal(std::uint32_t vr, double value, std::string& error)
{
    const fmi1::ValueReference ref = vr;
    return check(functions_.setReal(component_, &ref, 1, &value), "fmiSetReal", error);
}

bool Fmi1Instance::setInteger(std::uint32_t vr, int value, std::string& error)
{
    const fmi1::ValueReference ref = vr;
    const fmi1::Integer v = value;
    return check(functions_.setInteger(component_, &ref, 1, &v), "fmiSetInteger", error);
}

bool Fmi1Instance::setBoolean(std::uint32_t vr, bool value, std::string& error)
{
    const fmi1::ValueReference ref = vr;
    const fmi1::Boolean v = value ? 1 : 0;
    return check(functions_.setBoolean(component_, &ref, 1, &v), "fmiSetBoolean", error);
}

bool Fmi1Instance::setString(std::uint32_t vr, const std::string& value, std::string& error)
{
    const fmi1::ValueReference ref = vr;
    const fmi1::String v = value.c_str();
    return check(functions_.setString(component_, &ref, 1, &v), "fmiSetString", error);
}

}  // namespace fmuhost
