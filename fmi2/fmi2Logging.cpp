// Messages of the interface and of the runtime through the host's logger.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "fmi2CallRules.h"
#include "fmi2Instance.h"
#include "fmiMessageForms.h"
#include "messages.h"

// Formats printf-style messages and hands them to the logger the instance carries. Text can first
// be collected in the instance's pending buffer, which sends nothing by itself; the next delivered
// message puts that text in front of its own and empties the buffer. One path asks messageShown
// first, while instanceReport goes straight to delivery. The remaining helpers word recurring
// errors, two of them returning fmiError for the caller to pass on.
static void instanceLogV(FmuInstance* instance, const char* instanceName, int status,
                         const char* category, const char* format, va_list args)
    __attribute__((format(printf, 5, 0)));

// The message to the logger, shown or not.
static void deliverLogV(FmuInstance* instance, const char* instanceName, int status,
                        const char* category, const char* format, va_list args)
    __attribute__((format(printf, 5, 0)));

static void instanceLogV(FmuInstance* instance, const char* instanceName, int status,
                         const char* category, const char* format, va_list args) {
    // A message stopped here leaves the held text in place, so it still comes out in front of the
    // next one delivered.
    if (!messageShown(instance, status)) return;
    deliverLogV(instance, instanceName, status, category, format, args);
}

static void deliverLogV(FmuInstance* instance, const char* instanceName, int status,
                        const char* category, const char* format, va_list args) {
    // One fixed buffer: the held text, then the message cut to fit.
    char text[commonLogTextSize];
    formatWithHeldText(text, instance->pendingText,
                       (size_t)(instance->pendingEnd - instance->pendingText), format, args);
    {
        HostCallback callback;
        // The finished text travels as an argument of "%s", so a percent sign in it is not read as
        // a conversion.
        instance->logger(instance->componentEnvironment, instanceName, (fmiStatus)status, category,
                         "%s", text);
    }
    instance->pendingEnd = instance->pendingText;
}

FMI_MESSAGE_FORMS(FmuInstance)

void instanceReport(FmuInstance* instance, int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    deliverLogV(instance, instance->instanceName, status, "", format, args);
    va_end(args);
}

void instanceLogPending(FmuInstance* instance, const char* instanceName, int status,
                        const char* category, const char* format, ...) {
    (void)instanceName;
    (void)category;
    // With logging off, text below the threshold is dropped for good rather than held.
    if (instance->loggingOn == 0 && status < pendingThresholdOff) return;
    va_list args;
    va_start(args, format);
    instance->pendingEnd =
        appendHeldText(instance->pendingText, pendingTextSize, instance->pendingEnd, format, args);
    va_end(args);
}

void instanceMessageSink(const char* text, int status, int immediate) {
    FmuInstance* instance = theInstance;
    // Without a current instance there is no logger to reach, and the text is dropped.
    if (instance == NULL) return;
    if (immediate)
        instanceLog(instance, instance->instanceName, status, "", "%s", text);
    else
        instanceLogPending(instance, instance->instanceName, status, "", "%s", text);
}

fmiStatus nullArgument(FmuInstance* instance, const char* function, const char* argument) {
    instanceMessage(instance, fmiError, "%s: %s is NULL", function, argument);
    return fmiError;
}

void logHeldModelError(FmuInstance* instance, int status) {
    const char* held = heldModelError();
    if (held == NULL) return;
    // '#' doubled, as the runtime's own messages carry it.
    char text[commonLogTextSize];
    size_t n = 0;
    // Stops one byte early to leave room for the terminator; "a#b" becomes "a##b".
    for (const char* c = held; *c != '\0' && n < sizeof text - 1; ++c) {
        text[n++] = *c;
        if (*c == '#' && n < sizeof text - 1) text[n++] = '#';
    }
    text[n] = '\0';
    // The copy is complete by now, so the message below no longer depends on held.
    clearHeldModelError();
    instanceMessage(instance, status, "%s", text);
}

fmiStatus wrongInstanceKind(FmuInstance* instance, const char* function) {
    // Names the opposite kind: a co-simulation instance is told "only allowed for fmuType
    // fmiModelExchange".
    instanceMessage(instance, fmiError, "%s: only allowed for fmuType %s", function,
                    instance->fmuType == fmiCoSimulation ? "fmiModelExchange" : "fmiCoSimulation");
    return fmiError;
}
