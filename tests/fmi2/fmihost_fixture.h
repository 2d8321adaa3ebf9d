// Host side of the interface tests: a capturing logger and a counting,
// fault-injecting allocator, handed to the interface as its callbacks.
#ifndef FMIHOST_FIXTURE_H
#define FMIHOST_FIXTURE_H

#include <string>
#include <vector>

#include "fmi2Functions.h"

struct LoggedMessage {
    std::string instanceName;
    int status;
    std::string category;
    std::string text;
};

struct HostCallbacks {
    fmiCallbackFunctions functions;
    std::vector<LoggedMessage> messages;
    long allocations;  // allocations made so far
    long live;         // allocations not yet released
    long failAt;       // the allocation with this number (from 1) fails; 0 never
};

// The one host of the test process (the interface allows one instance).
HostCallbacks* testHost();
// Clears the log and the counters; failAt 0.
void resetTestHost();
// Texts of the messages logged since the last reset (or clear).
std::vector<std::string> loggedTexts();
// Texts of the messages with status not fmiOK.
std::vector<std::string> loggedProblems();
void clearLog();

extern const char brelmoorGUID[];

#endif
