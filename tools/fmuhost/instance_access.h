// What an instance of either FMI version does alike: typed value access
// through its call table, whose calls have the same names and shapes in both
// versions (the value references are the host's own type in both), and the
// check of each call's status.
#ifndef FMUHOST_INSTANCE_ACCESS_H
#define FMUHOST_INSTANCE_ACCESS_H

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "variable_access.h"

namespace fmuhost {

// "ok", "warning", ... for the FMI status codes, shared by both versions.
const char* statusName(int status);

// Prints one FMU message as "[status] instance: message" on stderr; fmiOK
// messages only with debug logging on.
void printFmuMessage(bool logging, int status, const char* instanceName, const char* format,
                     va_list arguments);
// The errno of the first message that could not be written (a closed pipe,
// a full disk), 0 while every one was.
int messageWriteFailure();

// The status codes both versions share (statusName names them all).
constexpr int statusOK = 0;
constexpr int statusWarning = 1;
constexpr int statusFatal = 4;

template <typename Functions, typename Component, typename Status, typename Integer,
          typename Boolean, typename String>
class InstanceAccess : public VariableAccess {
public:
    // True for OK and Warning; otherwise error names the call and status.
    bool check(Status status, const char* call, std::string& error) {
        if (status == statusOK || status == statusWarning) {
            return true;
        }
        callFailed_ = true;
        if (status == statusFatal) {
            // After a fatal status the FMU may not be called again, not even to free it.
            fatal_ = true;
        }
        error = std::string(call) + " answered " + statusName(status);
        return false;
    }

    bool getReal(const ValueReferences& refs, std::vector<double>& values,
                 std::string& error) override {
        values.assign(refs.size(), 0.0);
        return check(functions_.getReal(component_, refs.data(), refs.size(), values.data()),
                     "fmiGetReal", error);
    }

    bool getInteger(const ValueReferences& refs, std::vector<int>& values,
                    std::string& error) override {
        return getStored(functions_.getInteger, "fmiGetInteger", refs, integers_, values, error);
    }

    bool getBoolean(const ValueReferences& refs, std::vector<bool>& values,
                    std::string& error) override {
        return getStored(functions_.getBoolean, "fmiGetBoolean", refs, booleans_, values, error);
    }

    // The texts are copied at once: the FMU's may change with its next call.
    // A null one is taken as empty.
    bool getString(const ValueReferences& refs, std::vector<std::string>& values,
                   std::string& error) override {
        strings_.assign(refs.size(), nullptr);
        if (!check(functions_.getString(component_, refs.data(), refs.size(), strings_.data()),
                   "fmiGetString", error)) {
            return false;
        }
        values.resize(refs.size());
        for (std::size_t i = 0; i < refs.size(); ++i) {
            values[i].assign(strings_[i] != nullptr ? strings_[i] : "");
        }
        return true;
    }

    bool setReal(std::uint32_t vr, double value, std::string& error) override {
        const std::uint32_t ref = vr;
        return check(functions_.setReal(component_, &ref, 1, &value), "fmiSetReal", error);
    }

    bool setInteger(std::uint32_t vr, int value, std::string& error) override {
        const std::uint32_t ref = vr;
        const Integer v = value;
        return check(functions_.setInteger(component_, &ref, 1, &v), "fmiSetInteger", error);
    }

    bool setBoolean(std::uint32_t vr, bool value, std::string& error) override {
        const std::uint32_t ref = vr;
        const Boolean v = value ? 1 : 0;
        return check(functions_.setBoolean(component_, &ref, 1, &v), "fmiSetBoolean", error);
    }

    bool setString(std::uint32_t vr, const std::string& value, std::string& error) override {
        const std::uint32_t ref = vr;
        const String v = value.c_str();
        return check(functions_.setString(component_, &ref, 1, &v), "fmiSetString", error);
    }

    Component component() const { return component_; }
    const Functions& calls() const { return functions_; }
    // Whether a call failed (a discarded one among them) or created no instance.
    bool callFailed() const { return callFailed_; }

protected:
    explicit InstanceAccess(const Functions& functions) : functions_(functions) {}

    const Functions& functions_;
    Component component_ = nullptr;
    bool fatal_ = false;
    bool callFailed_ = false;

private:
    // Reads into the version's own type, then converts (a Boolean is true
    // when not 0).
    template <typename Call, typename Stored, typename Value>
    bool getStored(Call get, const char* call, const ValueReferences& refs,
                   std::vector<Stored>& stored, std::vector<Value>& values, std::string& error) {
        stored.assign(refs.size(), 0);
        if (!check(get(component_, refs.data(), refs.size(), stored.data()), call, error)) {
            return false;
        }
        values.assign(stored.begin(), stored.end());
        return true;
    }

    // Kept between reads, so that reading a row allocates nothing.
    std::vector<Integer> integers_;
    std::vector<Boolean> booleans_;
    std::vector<String> strings_;
};

}  // namespace fmuhost

#endif
