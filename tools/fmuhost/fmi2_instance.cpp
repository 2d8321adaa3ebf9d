#include "fmi2_instance.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "options.h"

namespace fmuhost {

const char* statusName(fmiStatus status)
{
    switch (status) {
    case fmiOK: return "ok";
    case fmiWarning: return "warning";
    case fmiDiscard: return "discard";
    case fmiError: return "error";
    case fmiFatal: return "fatal";
    case fmiPending: return "pending";
    }
    return "unknown status";
}

namespace {

void hostLogger(fmiComponentEnvironment environment, fmiString instanceName, fmiStatus status,
                fmiString category, fmiString message, ...)
{
    (void)category;
    const LoggerState* state = static_cast<const LoggerState*>(environment);
    // Without debug logging only what went wrong is shown.
    if (status == fmiOK && (state == nullptr || !state->logging)) {
        return;
    }
    char text[8192];
    text[0] = '\0';
    if (message != nullptr) {
        va_list arguments;
        va_start(arguments, message);
        std::vsnprintf(text, sizeof text, message, arguments);
        va_end(arguments);
    }
    std::fprintf(stderr, "[%s] %s: %s\n", statusName(status),
                 instanceName != nullptr ? instanceName : "?", text);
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

bool Fmi2Instance::setFromText(const Variable& variable, const std::string& text,
                               std::string& error)
{
    const fmiValueReference vr = variable.valueReference;
    const std::string bad = "invalid " + std::string(typeName(variable.type)) + " value '" + text
        + "' for " + variable.name;
    switch (variable.type) {
    case VariableType::Real: {
        double value = 0.0;
        if (!parseDouble(text, value)) {
            error = bad;
            return false;
        }
        return check(functions_.setReal(component_, &vr, 1, &value), "fmiSetReal", error);
    }
    case VariableType::Integer: {
        int value = 0;
        if (!parseInt32(text, value)) {
            error = bad;
            return false;
        }
        const fmiInteger v = value;
        return check(functions_.setInteger(component_, &vr, 1, &v), "fmiSetInteger", error);
    }
    case VariableType::Boolean: {
        fmiBoolean value = fmiFalse;
        if (text == "true" || text == "1") {
            value = fmiTrue;
        } else if (text != "false" && text != "0") {
            error = bad;
            return false;
        }
        return check(functions_.setBoolean(component_, &vr, 1, &value), "fmiSetBoolean", error);
    }
    case VariableType::String: {
        const fmiString value = text.c_str();
        return check(functions_.setString(component_, &vr, 1, &value), "fmiSetString", error);
    }
    }
    return false;
}

bool Fmi2Instance::setNumber(const Variable& variable, double value, std::string& error)
{
    const fmiValueReference vr = variable.valueReference;
    switch (variable.type) {
    case VariableType::Real:
        return check(functions_.setReal(component_, &vr, 1, &value), "fmiSetReal", error);
    case VariableType::Integer: {
        const double rounded = std::nearbyint(value);
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
            error = "value " + std::to_string(value) + " does not fit Integer " + variable.name;
            return false;
        }
        const fmiInteger v = static_cast<fmiInteger>(rounded);
        return check(functions_.setInteger(component_, &vr, 1, &v), "fmiSetInteger", error);
    }
    case VariableType::Boolean: {
        const fmiBoolean v = value != 0.0 ? fmiTrue : fmiFalse;
        return check(functions_.setBoolean(component_, &vr, 1, &v), "fmiSetBoolean", error);
    }
    case VariableType::String:
        break;
    }
    error = "String variable " + variable.name + " cannot take a number";
    return false;
}

bool ValueReader::prepare(const std::vector<const Variable*>& variables, std::string& error)
{
    count_ = variables.size();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const Variable& v = *variables[i];
        switch (v.type) {
        case VariableType::Real:
            realRefs_.push_back(v.valueReference);
            realSlots_.push_back(i);
            break;
        case VariableType::Integer:
            integerRefs_.push_back(v.valueReference);
            integerSlots_.push_back(i);
            break;
        case VariableType::Boolean:
            booleanRefs_.push_back(v.valueReference);
            booleanSlots_.push_back(i);
            break;
        case VariableType::String:
            error = "String variable " + v.name + " cannot be a result column";
            return false;
        }
    }
    return true;
}

bool ValueReader::read(Fmi2Instance& instance, std::vector<double>& values,
                       std::string& error) const
{
    values.assign(count_, 0.0);
    const Fmi2Functions& f = instance.calls();
    if (!realRefs_.empty()) {
        std::vector<fmiReal> got(realRefs_.size());
        if (!instance.check(f.getReal(instance.component(), realRefs_.data(), realRefs_.size(),
                                      got.data()),
                            "fmiGetReal", error)) {
            return false;
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            values[realSlots_[i]] = got[i];
        }
    }
    if (!integerRefs_.empty()) {
        std::vector<fmiInteger> got(integerRefs_.size());
        if (!instance.check(f.getInteger(instance.component(), integerRefs_.data(),
                                         integerRefs_.size(), got.data()),
                            "fmiGetInteger", error)) {
            return false;
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            values[integerSlots_[i]] = got[i];
        }
    }
    if (!booleanRefs_.empty()) {
        std::vector<fmiBoolean> got(booleanRefs_.size());
        if (!instance.check(f.getBoolean(instance.component(), booleanRefs_.data(),
                                         booleanRefs_.size(), got.data()),
                            "fmiGetBoolean", error)) {
            return false;
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            values[booleanSlots_[i]] = got[i] != fmiFalse ? 1.0 : 0.0;
        }
    }
    return true;
}

}  // namespace fmuhost
