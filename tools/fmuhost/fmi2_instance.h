// One FMI 2.0 instance as the host sees it: the loaded calls, the callbacks
// handed to the FMU, and typed value access.
#ifndef FMUHOST_FMI2_INSTANCE_H
#define FMUHOST_FMI2_INSTANCE_H

#include <string>

#include "fmi2_functions.h"
#include "instance_access.h"

namespace fmuhost {

// Handed to the FMU as its component environment.
struct LoggerState {
    bool logging = false;
};

class Fmi2Instance : public InstanceAccess<Fmi2Functions, fmiComponent, fmiStatus, fmiInteger,
                                           fmiBoolean, fmiString> {
public:
    Fmi2Instance(const Fmi2Functions& functions, bool logging);
    Fmi2Instance(const Fmi2Instance&) = delete;
    Fmi2Instance& operator=(const Fmi2Instance&) = delete;
    // Frees the instance unless the FMU reported fmiFatal.
    ~Fmi2Instance() override;

    bool instantiate(const std::string& name, fmiType type, const std::string& guid,
                     const std::string& resourceLocation, std::string& error);

private:
    LoggerState logger_;
    fmiCallbackFunctions callbacks_;
};

}  // namespace fmuhost

#endif
