// What an instance of either FMI version does alike: typed value access
// through its call table, whose calls have the same names and shapes in both
// versions, and the check of each call's status. Version names the
// version's types and the status codes OK, Warning and Fatal.
#ifndef FMUHOST_INSTANCE_ACCESS_H
#define FMUHOST_INSTANCE_ACCESS_H

#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "variable_access.h"

namespace fmuhost {

// "ok", "warning", ... for the FMI status codes, shared by both versions.
const char* statusName(int status);

// Prints one FMU message as "[status] instance: message" on stderr; fmiOK
// messages only with debug logging on.
void printFmuMessage(bool logging, int status, const char* instanceName, const char* format,
                     va_list arguments);

template <typename Version>
class InstanceAccess : public VariableAccess {
public:
    using Functions = typename Version::Functions;
    using Component = typename Version::Component;
    using Status = typename Version::Status;
    using ValueReference = typename Version::ValueReference;
    using Integer = typename Version::Integer;
    using Boolean = typename Version::Boolean;
    using String = typename Version::String;

    // The host's value references are the version's own type.
    static_assert(std::is_same<ValueReference, ValueReferences::value_type>::value,
                  "value references differ in type");

    // True for OK and Warning; otherwise error names the call and status.
    bool check(Status status, const char* call, std::string& error)
    {
        if (status == Version::OK || status == Version::Warning) {
            return true;
        }
        if (status == Version::Fatal) {
            // After a fatal status the FMU may not be called again, not even to free it.
            fatal_ = true;
        }
        error = std::string(call) + " answered " + statusName(status);
        return false;
    }

    bool getReal(const ValueReferences& refs, std::vector<double>& values,
                 std::string& error) override
    {
        values.assign(refs.size(), 0.0);
        return check(functions_.getReal(component_, refs.data(), refs.size(), values.data()),
                     "fmiGetReal", error);
    }

    bool getInteger(const ValueReferences& refs, std::vector<int>& values,
                    std::string& error) override
    {
        integers_.assign(refs.size(), 0);
        if (!check(functions_.getInteger(component_, refs.data(), refs.size(), integers_.data()),
                   "fmiGetInteger", error)) {
            return false;
        }
        values.assign(integers_.begin(), integers_.end());
        return true;
    }

    bool getBoolean(const ValueReferences& refs, std::vector<bool>& values,
                    std::string& error) override
    {
        booleans_.assign(refs.size(), 0);
        if (!check(functions_.getBoolean(component_, refs.data(), refs.size(), booleans_.data()),
                   "fmiGetBoolean", error)) {
            return false;
        }
        values.clear();
        for (Boolean b : booleans_) {
            values.push_back(b != 0);
        }
        return true;
    }

    bool setReal(std::uint32_t vr, double value, std::string& error) override
    {
        const ValueReference ref = vr;
        return check(functions_.setReal(component_, &ref, 1, &value), "fmiSetReal", error);
    }

    bool setInteger(std::uint32_t vr, int value, std::string& error) override
    {
        const ValueReference ref = vr;
        const Integer v = value;
        return check(functions_.setInteger(component_, &ref, 1, &v), "fmiSetInteger", error);
    }

    bool setBoolean(std::uint32_t vr, bool value, std::string& error) override
    {
        const ValueReference ref = vr;
        const Boolean v = value ? 1 : 0;
        return check(functions_.setBoolean(component_, &ref, 1, &v), "fmiSetBoolean", error);
    }

    bool setString(std::uint32_t vr, const std::string& value, std::string& error) override
    {
        const ValueReference ref = vr;
        const String v = value.c_str();
        return check(functions_.setString(component_, &ref, 1, &v), "fmiSetString", error);
    }

    Component component() const { return component_; }
    const Functions& calls() const { return functions_; }

protected:
    explicit InstanceAccess(const Functions& functions) : functions_(functions) {}

    const Functions& functions_;
    Component component_ = nullptr;
    bool fatal_ = false;

private:
    // Kept between reads, so that reading a row allocates nothing.
    std::vector<Integer> integers_;
    std::vector<Boolean> booleans_;
};

}  // namespace fmuhost

#endif
