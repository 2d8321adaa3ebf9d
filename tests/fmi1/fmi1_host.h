// Host side of the FMI 1.0 interface tests: a capturing logger and a
// counting, fault-injecting allocator, handed to the interface by value.
#ifndef FMI1_HOST_H
#define FMI1_HOST_H

#include <string>
#include <vector>

#include "fmi1Types.h"

struct Logged {
    fmiComponent component;
    std::string instanceName;
    int status;
    std::string category;
    std::string format;
    std::string text;
};

struct Fmi1TestHost {
    std::vector<Logged> messages;
    long allocations;  // made so far
    long live;         // not yet released
    long failAt;       // the allocation with this number (from 1) fails; 0 never
};

Fmi1TestHost* fmi1Host();
void resetFmi1Host();
fmiCallbackFunctions modelCallbacks();
fmiCoSimulationCallbackFunctions slaveCallbacks();
// Texts logged since the last reset, in order.
std::vector<std::string> loggedTexts();
// "<status>|<text>" of every message since the last reset.
std::vector<std::string> loggedEntries();
void clearLog();

extern const char fixtureGUID[];

// A model-exchange instance, initialized (or not), logging on or off.
fmiComponent newModel(fmiBoolean loggingOn);
fmiComponent newSlave(fmiBoolean loggingOn);

#endif
