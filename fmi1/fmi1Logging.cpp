// Messages of the interface and of the runtime through the host's logger,
// and the model call, which keeps the runtime's texts of each evaluation.
#include <stdarg.h>
#include <string.h>

#include "dsblock5.h"
#include "fmi1CallRules.h"
#include "fmi1Instance.h"
#include "fmiCommon.h"
#include "fmiMessageForms.h"

enum { qiTerminatedByModel = -999 };

// Every failure (fmiDiscard and above) reaches the host whatever the
// logging setting; with logging off fmiOK and fmiWarning texts are dropped.
static int passes(const Fmi1Instance* instance, int status) {
    return instance->loggingOn || status >= fmiDiscard;
}

// With logging off the runtime's texts of a model call are kept aside. When
// the call fails they are held for the failure's message: sent in front of
// it when it passes the logging rule, dropped with it otherwise, and dropped
// at the entry of the next function in any case. A successful call drops
// them, as the logging rule drops its texts.
enum { modelTextSize = 3072 };
static const char cutMarker[] = "[further model messages cut]\n";
static char modelText[modelTextSize];
size_t modelTextLength = 0;
static int modelTextCut = 0;
static int keepingModelTexts = 0;
static int modelTextHeld = 0;

void dropModelTextNow(void) {
    modelTextLength = 0;
    modelText[0] = '\0';
    modelTextCut = 0;
    modelTextHeld = 0;
}

// Inline in the model call, which every evaluation passes.
static inline __attribute__((always_inline)) void beginTexts(const Fmi1Instance* instance) {
    dropHeldModelText();
    keepingModelTexts = !instance->loggingOn;
}

static inline __attribute__((always_inline)) void endTexts(int32_t QiErr) {
    keepingModelTexts = 0;
    int failed = QiErr != 0 && QiErr != qiTerminatedByModel;
    if (failed && modelTextLength > 0)
        modelTextHeld = 1;
    else
        dropHeldModelText();
}

void beginModelCall(Fmi1Instance* instance) { beginTexts(instance); }

void endModelCall(Fmi1Instance* instance, int32_t QiErr) {
    (void)instance;
    endTexts(QiErr);
}

// Here, beside the texts it keeps: the calls of the texts inline.
int32_t callDsblock(Fmi1Instance* instance, int32_t request, const char* name) {
    // Unlike the FMI 2.0 interface this one leaves eventState alone.
    int32_t QiErr = 0;
    beginTexts(instance);
    dsblock_(&request, &instance->levelDone, &instance->time, instance->x, NULL, instance->u,
             instance->dp, NULL, NULL, instance->xd, instance->y, instance->w, instance->z,
             instance->modelTimeEvents, instance->modelSimulationInfo, NULL, &QiErr);
    endTexts(QiErr);
    // A failed evaluation computed nothing that a later read may rely on:
    // the next get or query evaluates again and reports the failure again.
    if (QiErr != 0 && QiErr != qiTerminated) instance->levelDone = 0;
    if (QiErr != 0 && name != NULL) reportModelCallFailure(instance, name, QiErr);
    return QiErr;
}

// Appends one runtime text, ended by a line end. Texts are kept whole: when
// one does not fit, the held text ends at the previous line end with the
// marker, and later texts of the call are dropped.
static void keepModelText(const char* text) {
    if (modelTextCut) return;
    size_t length = strlen(text);
    int addLineEnd = length == 0 || text[length - 1] != '\n';
    size_t needed = length + (addLineEnd ? 1 : 0);
    if (modelTextLength + needed + sizeof cutMarker > modelTextSize) {
        memcpy(modelText + modelTextLength, cutMarker, sizeof cutMarker);
        modelTextLength += sizeof cutMarker - 1;
        modelTextCut = 1;
        return;
    }
    memcpy(modelText + modelTextLength, text, length);
    modelTextLength += length;
    if (addLineEnd) modelText[modelTextLength++] = '\n';
    modelText[modelTextLength] = '\0';
}

static void instanceLogV(Fmi1Instance* instance, const char* instanceName, int status,
                         const char* category, const char* format, va_list args)
    __attribute__((format(printf, 5, 0)));

static void instanceLogV(Fmi1Instance* instance, const char* instanceName, int status,
                         const char* category, const char* format, va_list args) {
    // The held model text belongs to the failure whose message this is.
    int withModelText = modelTextHeld;
    modelTextHeld = 0;
    // A dropped message leaves the pending text held.
    if (!passes(instance, status)) {
        if (withModelText) dropHeldModelText();
        return;
    }
    // The model's texts first, then the pending text, then the message.
    char held[modelTextSize + fmi1PendingTextSize];
    size_t heldLength = 0;
    if (withModelText) {
        memcpy(held, modelText, modelTextLength);
        heldLength = modelTextLength;
        dropHeldModelText();
    }
    size_t pending = (size_t)(instance->pendingEnd - instance->pendingText);
    memcpy(held + heldLength, instance->pendingText, pending);
    heldLength += pending;
    char text[commonLogTextSize];
    formatWithHeldText(text, held, heldLength, format, args);
    instance->pendingEnd = instance->pendingText;
    instance->pendingText[0] = '\0';
    // The text is never the format: a '%' in a model text or name must not
    // reach the host's formatting.
    HostCallback callback;
    instance->logger(instance, instanceName, (fmiStatus)status, category, "%s", text);
}

FMI_MESSAGE_FORMS(Fmi1Instance)

void instanceLogPending(Fmi1Instance* instance, const char* instanceName, int status,
                        const char* category, const char* format, ...) {
    (void)instanceName;
    (void)category;
    if (!passes(instance, status)) return;
    va_list args;
    va_start(args, format);
    instance->pendingEnd = appendHeldText(instance->pendingText, fmi1PendingTextSize,
                                          instance->pendingEnd, format, args);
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

fmiStatus wrongInstanceKind(Fmi1Instance* instance, const char* function) {
    instanceMessage(instance, fmiError, "%s: only allowed for %s", function,
                    instance->kind == fmi1CoSimulation ? "model exchange" : "co-simulation");
    return fmiError;
}
