/*
 * Keeps one static host record that the library writes to through callbacks and the tests read
 * back. The logger appends formatted messages, the allocator counts blocks and can fail a chosen
 * one, and the query functions filter the log. resetTestHost has to run before an instance is
 * created, since it installs the callbacks.
 */
#include "fmihost_fixture.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

const char brelmoorGUID[] = "{c922011c-cc1b-4328-b319-d7432d2a0c37}";

static HostCallbacks host;

static void captureLogger(fmiComponentEnvironment environment, fmiString instanceName,
                          fmiStatus status, fmiString category, fmiString message, ...) {
    // This is the `&host` that resetTestHost stored as componentEnvironment.
    HostCallbacks* target = (HostCallbacks*)environment;
    char text[8192];
    va_list args;
    va_start(args, message);
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    target->messages.push_back(LoggedMessage{instanceName ? instanceName : "(null)", (int)status,
                                             category ? category : "(null)", text});
}

static void* countingAllocate(size_t count, size_t size) {
    host.allocations += 1;
    // The count is raised first, so failAt 1 fails the very first allocation. A failed one is
    // counted but never live.
    if (host.failAt != 0 && host.allocations == host.failAt) return NULL;
    // FMI expects zeroed memory, hence calloc. Zero sizes become 1, so NULL always means failure.
    void* block = calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block != NULL) host.live += 1;
    return block;
}

static void countingFree(void* block) {
    // Freeing null must not lower the live count.
    if (block == NULL) return;
    host.live -= 1;
    free(block);
}

HostCallbacks* testHost() { return &host; }

void resetTestHost() {
    host.functions.logger = captureLogger;
    host.functions.allocateMemory = countingAllocate;
    host.functions.freeMemory = countingFree;
    host.functions.stepFinished = NULL;
    host.functions.componentEnvironment = &host;
    host.messages.clear();
    host.allocations = 0;
    host.live = 0;
    host.failAt = 0;
}

std::vector<std::string> loggedTexts() {
    std::vector<std::string> texts;
    for (const LoggedMessage& m : host.messages) texts.push_back(m.text);
    return texts;
}

std::vector<std::string> loggedProblems() {
    std::vector<std::string> texts;
    for (const LoggedMessage& m : host.messages)
        if (m.status != fmiOK) texts.push_back(m.text);
    return texts;
}

void clearLog() { host.messages.clear(); }
