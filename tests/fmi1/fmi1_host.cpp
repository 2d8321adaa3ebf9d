/*
 * Supplies the callbacks that an FMI 1.0 instance is given and records what the instance does with
 * them. The logger, the allocator and the release function work on one static record, which tests
 * reach through fmi1Host, so messages and counts from different instances run together until
 * resetFmi1Host or clearLog. The two factories at the end create instances wired to these
 * callbacks.
 */
#include "fmi1_host.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "fmi1Instance.h"

const char fixtureGUID[] = "{6b1d2e94-3c57-4a08-b2f1-9e4c7a05d318}";

static Fmi1TestHost host;

Fmi1TestHost* fmi1Host() { return &host; }

void resetFmi1Host() {
    host.messages.clear();
    // live counts over the whole process, so that a leak shows at the end.
    host.allocations = 0;
    host.failAt = 0;
}

static void hostLogger(fmiComponent c, fmiString instanceName, fmiStatus status, fmiString category,
                       fmiString message, ...) {
    char text[8192];
    va_list args;
    va_start(args, message);
    // Formatted here because the arguments end with the call; text beyond 8191 characters is cut,
    // while the unformatted message is stored whole beside it.
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    host.messages.push_back(Logged{c, instanceName ? instanceName : "(null)", (int)status,
                                   category ? category : "(null)", message, text});
}

static void* hostAllocate(size_t count, size_t size) {
    // Counted before the failure check, so a refused request uses up its number too: with failAt
    // 3, requests 1 and 2 succeed, 3 returns NULL and 4 succeeds again.
    host.allocations += 1;
    if (host.failAt != 0 && host.allocations == host.failAt) return NULL;
    void* block = calloc(count, size);
    if (block) host.live += 1;
    return block;
}

static void hostFree(void* block) {
    // Releasing NULL is legal and must not lower the count.
    if (block) host.live -= 1;
    free(block);
}

static void hostStepFinished(fmiComponent, fmiStatus) {}

fmiCallbackFunctions modelCallbacks() {
    fmiCallbackFunctions f = {hostLogger, hostAllocate, hostFree};
    return f;
}

fmiCoSimulationCallbackFunctions slaveCallbacks() {
    fmiCoSimulationCallbackFunctions f = {hostLogger, hostAllocate, hostFree, NULL};
    (void)hostStepFinished;
    return f;
}

std::vector<std::string> loggedTexts() {
    std::vector<std::string> texts;
    for (const Logged& m : host.messages) texts.push_back(m.text);
    return texts;
}

std::vector<std::string> loggedEntries() {
    std::vector<std::string> entries;
    for (const Logged& m : host.messages)
        entries.push_back(std::to_string(m.status) + "|" + m.text);
    return entries;
}

void clearLog() { host.messages.clear(); }

fmiComponent newModel(fmiBoolean loggingOn) {
    return fmiInstantiateModel("fixture", fixtureGUID, modelCallbacks(), loggingOn);
}

fmiComponent newSlave(fmiBoolean loggingOn) {
    return fmiInstantiateSlave("fixture", fixtureGUID, "file:///tmp",
                               "application/x-fmu-sharedlibrary", 0.0, fmiFalse, fmiFalse,
                               slaveCallbacks(), loggingOn);
}
