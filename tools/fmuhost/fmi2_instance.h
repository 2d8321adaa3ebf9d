// One FMI 2.0 instance as the host sees it: the loaded calls, the callbacks
// handed to the FMU, and typed value access.
#ifndef FMUHOST_FMI2_INSTANCE_H
#define FMUHOST_FMI2_INSTANCE_H

#include <cstdarg>
#include <string>
#include <vector>

#include "fmi2_functions.h"
#include "variable_access.h"

namespace fmuhost {

// Handed to the FMU as its component environment.
struct LoggerState {
    bool logging = false;
};

// "ok", "warning", ... for the FMI status codes, shared by both versions.
const char* statusName(int status);

// Prints one FMU message as "[status] instance: message" on stderr; fmiOK
// messages only with debug logging on.
void printFmuMessage(bool logging, int status, const char* instanceName, const char* format,
                     va_list arguments);
// The errno of the first message that could not be written (a closed pipe,
// a full disk), 0 while every one was.
int messageWriteFailure();

class Fmi2Instance : public VariableAccess {
public:
    Fmi2Instance(const Fmi2Functions& functions, bool logging);
    Fmi2Instance(const Fmi2Instance&) = delete;
    Fmi2Instance& operator=(const Fmi2Instance&) = delete;
    // Frees the instance unless the FMU reported fmiFatal.
    ~Fmi2Instance() override;

    bool instantiate(const std::string& name, fmiType type, const std::string& guid,
                     const std::string& resourceLocation, std::string& error);

    // True for fmiOK and fmiWarning; otherwise error names the call and status.
    bool check(fmiStatus status, const char* call, std::string& error);

    bool getReal(const ValueReferences& refs, std::vector<double>& values,
                 std::string& error) override;
    bool getInteger(const ValueReferences& refs, std::vector<int>& values,
                    std::string& error) override;
    bool getBoolean(const ValueReferences& refs, std::vector<bool>& values,
                    std::string& error) override;
    bool setReal(std::uint32_t vr, double value, std::string& error) override;
    bool setInteger(std::uint32_t vr, int value, std::string& error) override;
    bool setBoolean(std::uint32_t vr, bool value, std::string& error) override;
    bool setString(std::uint32_t vr, const std::string& value, std::string& error) override;

    fmiComponent component() const { return component_; }
    const Fmi2Functions& calls() const { return functions_; }

private:
    const Fmi2Functions& functions_;
    LoggerState logger_;
    fmiCallbackFunctions callbacks_;
    fmiComponent component_ = nullptr;
    bool fatal_ = false;
    // Kept between reads, so that reading a row allocates nothing.
    std::vector<fmiInteger> integers_;
    std::vector<fmiBoolean> booleans_;
};

}  // namespace fmuhost

#endif
