// One FMI 2.0 instance as the host sees it: the loaded calls, the callbacks
// handed to the FMU, and value access by variable.
#ifndef FMUHOST_FMI2_INSTANCE_H
#define FMUHOST_FMI2_INSTANCE_H

#include <string>
#include <vector>

#include "fmi2_functions.h"
#include "model_description.h"

namespace fmuhost {

// Handed to the FMU as its component environment.
struct LoggerState {
    bool logging = false;
};

const char* statusName(fmiStatus status);

class Fmi2Instance {
public:
    Fmi2Instance(const Fmi2Functions& functions, bool logging);
    Fmi2Instance(const Fmi2Instance&) = delete;
    Fmi2Instance& operator=(const Fmi2Instance&) = delete;
    // Frees the instance unless the FMU reported fmiFatal.
    ~Fmi2Instance();

    bool instantiate(const std::string& name, fmiType type, const std::string& guid,
                     const std::string& resourceLocation, std::string& error);

    // True for fmiOK and fmiWarning; otherwise error names the call and status.
    bool check(fmiStatus status, const char* call, std::string& error);

    // Converts the text to the variable's type and sets it.
    bool setFromText(const Variable& variable, const std::string& text, std::string& error);
    // Sets a number; Integer and Boolean variables get it rounded.
    bool setNumber(const Variable& variable, double value, std::string& error);

    fmiComponent component() const { return component_; }
    const Fmi2Functions& calls() const { return functions_; }

private:
    const Fmi2Functions& functions_;
    LoggerState logger_;
    fmiCallbackFunctions callbacks_;
    fmiComponent component_ = nullptr;
    bool fatal_ = false;
};

// Reads a fixed list of Real, Integer and Boolean variables in one call per type.
class ValueReader {
public:
    bool prepare(const std::vector<const Variable*>& variables, std::string& error);
    bool read(Fmi2Instance& instance, std::vector<double>& values, std::string& error) const;

private:
    std::vector<fmiValueReference> realRefs_, integerRefs_, booleanRefs_;
    std::vector<std::size_t> realSlots_, integerSlots_, booleanSlots_;
    std::size_t count_ = 0;
};

}  // namespace fmuhost

#endif
