#include "fmi2_instance.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fmuhost {

const char* statusName(int status)
{
    switch (status) {
    case 0: return "ok";
    case 1: return "warning";
    case 2: return "discard";
    case 3: return "error";
    case 4: return "fatal";
    case 5: return "pending";
    default: return "unknown status";
    }
}

namespace {

int messageWriteErrno = 0;

}  // namespace

int messageWriteFailure()
{
    return messageWriteErrno;
}

void printFmuMessage(bool logging, int status, const char* instanceName, const char* format,
                     va_list arguments)
{
    // Without debug logging only what went wrong is shown.
    if (status == 0 && !logging) {
        return;
    }
    char text[8192];
    text[0] = '\0';
    if (format != nullptr) {
        std::vsnprintf(text, sizeof text, format, arguments);
    }
    if (std::fprintf(stderr, "[%s] %s: %s\n", statusName(status),
                     instanceName != nullptr ? instanceName : "?", text)
            < 0
        && messageWriteErrno == 0) {
        messageWriteErrno = errno != 0 ? errno : EIO;
    }
}

namespace {

void hostLogger(fmiComponentEnvironment environment, fmiString instanceName, fmiStatus status,
                fmiString category, fmiString message, ...)
{
    (void)category;
    const LoggerState* state = static_cast<const LoggerState*>(environment);
    va_list arguments;
    va_start(arguments, message);
    printFmuMessage(state != nullptr && state->logging, status, instanceName, message,
                    arguments);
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

Fmi2Instance::Fmi2Instance(const Fmi2Functions& functions, bool logging)
    : functions_(functions)
{
    logger_.logging = logging;
    callbacks_.logger = hostLogger;
    callbacks_.allocateMemory = hostAllocate;
    callbacks_.freeMemory = hostFree;
    callbacks_.stepFinished = nullptr;
    callbacks_.componentEnvironment = &logger_;
}

Fmi2Instance::~Fmi2Instance()
{
    if (component_ != nullptr && !fatal_) {
        functions_.freeInstance(component_);
    }
}

bool Fmi2Instance::instantiate(const std::string& name, fmiType type, const std::string& guid,
                               const std::string& resourceLocation, std::string& error)
{
    component_ = functions_.instantiate(name.c_str(), type, guid.c_str(),
                                        resourceLocation.c_str(), &callbacks_, fmiFalse,
                                        logger_.logging ? fmiTrue : fmiFalse);
    if (component_ == nullptr) {
        error = "fmiInstantiate failed";
        return false;
    }
    if (logger_.logging) {
        return check(functions_.setDebugLogging(component_, fmiTrue, 0, nullptr),
                     "fmiSetDebugLogging", error);
    }
    return true;
}

bool Fmi2Instance::check(fmiStatus status, const char* call, std::string& error)
{
    if (status == fmiOK || status == fmiWarning) {
        return true;
    }
    if (status == fmiFatal) {
        // After fmiFatal the FMU may not be called again, not even to free it.
        fatal_ = true;
    }
    error = std::string(call) + " answered " + statusName(status);
    return false;
}

bool Fmi2Instance::getReal(const ValueReferences& refs, std::vector<double>& values,
                           std::string& error)
{
    values.assign(refs.size(), 0.0);
    return check(functions_.getReal(component_, refs.data(), refs.size(), values.data()),
                 "fmiGetReal", error);
}

bool Fmi2Instance::getInteger(const ValueReferences& refs, std::vector<int>& values,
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

bool Fmi2Instance::getBoolean(const ValueReferences& refs, std::vector<bool>& values,
                              std::string& error)
{
    booleans_.assign(refs.size(), fmiFalse);
    if (!check(functions_.getBoolean(component_, refs.data(), refs.size(), booleans_.data()),
               "fmiGetBoolean", error)) {
        return false;
    }
    values.clear();
    for (fmiBoolean b : booleans_) {
        values.push_back(b != fmiFalse);
    }
    return true;
}

bool Fmi2Instance::setReal(std::uint32_t vr, double value, std::string& error)
{
    const fmiValueReference ref = vr;
    return check(functions_.setReal(component_, &ref, 1, &value), "fmiSetReal", error);
}

bool Fmi2Instance::setInteger(std::uint32_t vr, int value, std::string& error)
{
    const fmiValueReference ref = vr;
    const fmiInteger v = value;
    return check(functions_.setInteger(component_, &ref, 1, &v), "fmiSetInteger", error);
}

bool Fmi2Instance::setBoolean(std::uint32_t vr, bool value, std::string& error)
{
    const fmiValueReference ref = vr;
    const fmiBoolean v = value ? fmiTrue : fmiFalse;
    return check(functions_.setBoolean(component_, &ref, 1, &v), "fmiSetBoolean", error);
}

bool Fmi2Instance::setString(std::uint32_t vr, const std::string& value, std::string& error)
{
    const fmiValueReference ref = vr;
    const fmiString v = value.c_str();
    return check(functions_.setString(component_, &ref, 1, &v), "fmiSetString", error);
}

}  // namespace fmuhost
