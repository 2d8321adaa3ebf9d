// FMI 1.0: its types and calls (every call prefixed with the model
// identifier), and one instance for model exchange or co-simulation.
#ifndef FMUHOST_FMI1_INSTANCE_H
#define FMUHOST_FMI1_INSTANCE_H

#include <cstddef>
#include <string>

#include "instance_access.h"

namespace fmuhost {

class SharedLibrary;

namespace fmi1 {

// An opaque handle made by one of the instantiate calls below; the host only stores it and passes
// it back to the same library.
typedef void* Component;
typedef unsigned int ValueReference;
typedef double Real;
typedef int Integer;
// Arrays of Boolean passed to getBoolean and setBoolean are therefore packed bytes; an array of
// int flags would be read wrongly.
typedef char Boolean;  // one byte in this version
typedef const char* String;
// The status travels as an enum, which has the size of an int.
typedef int Status;
enum { OK = 0, Warning = 1, Discard = 2, Error = 3, Fatal = 4 };

// The message is a printf format and the arguments that fill it follow as varargs, so it must be
// expanded before the call returns.
typedef void (*Logger)(Component, String instanceName, Status, String category, String message,
                       ...);

// Handed to instantiateModel by value. The order and types of the fields are part of the binary
// interface with the FMU and must stay as they are.
struct ModelCallbacks {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
};

// Also passed by value, to instantiateSlave. The extra stepFinished makes it larger than
// ModelCallbacks, so one cannot stand in for the other.
struct SlaveCallbacks {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
    void (*stepFinished)(Component, Status);
};

// Filled by the FMU in initialize and eventUpdate, so the layout has to match its own. The five
// one-byte flags take offsets 0 to 4 and padding puts nextEventTime at offset 8.
struct EventInfo {
    Boolean iterationConverged;
    Boolean stateValueReferencesChanged;
    Boolean stateValuesChanged;
    Boolean terminateSimulation;
    Boolean upcomingTimeEvent;
    // Holds a usable time only when upcomingTimeEvent is set.
    Real nextEventTime;
};

// One table serves both interface types. loadFunctions is told by modelExchange which group to
// require, so a caller should keep to the common calls and the group it asked for.
struct Functions {
    Status (*setDebugLogging)(Component, Boolean);
    Status (*getReal)(Component, const ValueReference[], size_t, Real[]);
    Status (*getInteger)(Component, const ValueReference[], size_t, Integer[]);
    Status (*getBoolean)(Component, const ValueReference[], size_t, Boolean[]);
    Status (*getString)(Component, const ValueReference[], size_t, String[]);
    Status (*setReal)(Component, const ValueReference[], size_t, const Real[]);
    Status (*setInteger)(Component, const ValueReference[], size_t, const Integer[]);
    Status (*setBoolean)(Component, const ValueReference[], size_t, const Boolean[]);
    Status (*setString)(Component, const ValueReference[], size_t, const String[]);

    // Model exchange.
    Component (*instantiateModel)(String, String, ModelCallbacks, Boolean);
    void (*freeModelInstance)(Component);
    Status (*setTime)(Component, Real);
    Status (*setContinuousStates)(Component, const Real[], size_t);
    Status (*completedIntegratorStep)(Component, Boolean*);
    Status (*initialize)(Component, Boolean, Real, EventInfo*);
    Status (*getDerivatives)(Component, Real[], size_t);
    Status (*getEventIndicators)(Component, Real[], size_t);
    Status (*eventUpdate)(Component, Boolean, EventInfo*);
    Status (*getContinuousStates)(Component, Real[], size_t);
    Status (*getNominalContinuousStates)(Component, Real[], size_t);  // optional
    Status (*terminate)(Component);

    // Co-simulation.
    Component (*instantiateSlave)(String, String, String, String, Real, Boolean, Boolean,
                                  SlaveCallbacks, Boolean);
    // The arguments after the component are the start time, whether a stop time is defined, and
    // that stop time.
    Status (*initializeSlave)(Component, Real, Boolean, Real);
    Status (*terminateSlave)(Component);
    void (*freeSlaveInstance)(Component);
    // Takes the current communication point and the step size, not the end of the step: going from
    // 1.0 to 1.5 passes 1.0 and 0.5.
    Status (*doStep)(Component, Real, Real, Boolean);
};

// The library's prefix must be set to "<modelIdentifier>_" first.
bool loadFunctions(const SharedLibrary& library, bool modelExchange, Functions& functions,
                   std::string& error);

}  // namespace fmi1

// Supplies the FMI 1.0 types to the shared InstanceAccess template. Copying is deleted because a
// second object would free the same component again.
class Fmi1Instance : public InstanceAccess<fmi1::Functions, fmi1::Component, fmi1::Status,
                                           fmi1::Integer, fmi1::Boolean, fmi1::String> {
public:
    Fmi1Instance(const fmi1::Functions& functions, bool logging);
    Fmi1Instance(const Fmi1Instance&) = delete;
    Fmi1Instance& operator=(const Fmi1Instance&) = delete;
    // Frees the instance unless the FMU reported fmiFatal.
    ~Fmi1Instance() override;

    bool instantiateModel(const std::string& name, const std::string& guid, std::string& error);
    bool instantiateSlave(const std::string& name, const std::string& guid,
                          const std::string& location, std::string& error);

private:
    // The two kinds of instance have different free calls in Functions, freeModelInstance and
    // freeSlaveInstance.
    bool slave_ = false;
    bool logging_ = false;
};

}  // namespace fmuhost

#endif
