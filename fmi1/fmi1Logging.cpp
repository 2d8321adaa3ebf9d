// Messages of the interface and of the runtime through the host's logger.
#include <stdarg.h>
#include <string.h>

#include "fmi1Instance.h"
#include "fmiCommon.h"

enum { qiTerminatedByModel = -999 };

static int passes(const Fmi1Instance* instance, int status) {
    return instance->loggingOn || status == fmiError || status == fmiFatal;
}

static void instanceLogV(Fmi1Instance* instance, const char* instanceName, int status,
                         const char* category, const char* format, va_list args)
    __attribute__((format(printf, 5, 0)));

static void instanceLogV(Fmi1Instance* instance, const char* instanceName, int status,
                         const char* category, const char* format, va_list args) {
    // A dropped message leaves the held text held.
    if (!passes(instance, status)) return;
    char text[commonLogTextSize];
    formatWithHeldText(text, instance->pendingText,
                       (size_t)(instance->pendingEnd - instance->pendingText), format, args);
    instance->pendingEnd = instance->pendingText;
    instance->pendingText[0] = '\0';
    // The text is never the format: a '%' in a model text or name must not
    // reach the host's formatting.
    instance->logger(instance, instanceName, (fmiStatus)status, category, "%s", text);
}

void instanceLog(Fmi1Instance* instance, const char* instanceName, int status,
                 const char* category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    instanceLogV(instance, instanceName, status, category, format, args);
    va_end(args);
}

void instanceMessage(Fmi1Instance* instance, int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    instanceLogV(instance, instance->instanceName, status, "", format, args);
    va_end(args);
}

void instanceMessageV(Fmi1Instance* instance, int status, const char* format, va_list args) {
    instanceLogV(instance, instance->instanceName, status, "", format, args);
}

void instanceLogPending(Fmi1Instance* instance, const char* instanceName, int status,
                        const char* category, const char* format, ...) {
    (void)instanceName;
    (void)category;
    if (!passes(instance, status)) return;
    va_list args;
    va_start(args, format);
    instance->pendingEnd =
        appendHeldText(instance->pendingText, fmi1PendingTextSize, instance->pendingEnd, format,
                       args);
    va_end(args);
}

// The runtime's message core doubles '#' for the FMI 2.0 message syntax;
// this interface hands the texts on unchanged.
static void undoubleEscapes(char* text) {
    char* out = text;
    for (const char* in = text; *in; ++in) {
        *out++ = *in;
        if (in[0] == '#' && in[1] == '#') ++in;
    }
    *out = '\0';
}

// With logging off the runtime's texts of a model call are kept aside: when
// the call fails they are held for the failure's error message, which
// passes the logging rule; otherwise they are dropped, as the rule drops them.
enum { modelTextSize = 1024 };
static char modelText[modelTextSize];
static size_t modelTextLength = 0;
static int keepingModelTexts = 0;

void beginModelCall(Fmi1Instance* instance) {
    keepingModelTexts = !instance->loggingOn;
    modelTextLength = 0;
    modelText[0] = '\0';
}

void endModelCall(Fmi1Instance* instance, int32_t QiErr) {
    int failed = QiErr != 0 && QiErr != qiTerminatedByModel;
    keepingModelTexts = 0;
    if (!failed || modelTextLength == 0) return;
    // The held text keeps what fits, from the start: the report of the
    // detection comes first.
    size_t held = (size_t)(instance->pendingEnd - instance->pendingText);
    size_t room = fmi1PendingTextSize - 2 - held;
    size_t n = modelTextLength < room ? modelTextLength : room;
    memcpy(instance->pendingEnd, modelText, n);
    instance->pendingEnd += n;
    *instance->pendingEnd = '\0';
}

static void keepModelText(const char* text) {
    size_t length = strlen(text);
    if (modelTextLength + length + 1 >= modelTextSize) return;
    memcpy(modelText + modelTextLength, text, length);
    modelTextLength += length;
    modelText[modelTextLength++] = '\n';
    modelText[modelTextLength] = '\0';
}

void fmi1MessageCore(const char* text, int status, int immediate) {
    (void)status;  // every runtime text goes out with fmiOK
    Fmi1Instance* instance = theInstance;
    if (instance == NULL) return;
    enum { coreTextSize = 4096 };
    char own[coreTextSize];
    size_t length = strnlen(text, coreTextSize - 1);
    memcpy(own, text, length);
    own[length] = '\0';
    undoubleEscapes(own);
    if (keepingModelTexts && immediate) {
        keepModelText(own);
        return;
    }
    if (immediate)
        instanceLog(instance, instance->instanceName, fmiOK, "", "%s", own);
    else
        instanceLogPending(instance, instance->instanceName, fmiOK, "", "%s", own);
}

fmiStatus nullArgument(Fmi1Instance* instance, const char* function, const char* argument) {
    instanceMessage(instance, fmiError, "%s: %s is NULL", function, argument);
    return fmiError;
}
