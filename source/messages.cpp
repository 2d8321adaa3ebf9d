// Message core and the message family built on it, and the fatal-error
// report that unwinds to the driver's recovery point.
#include "messages.h"

#include <stdio.h>
#include <string.h>

#include "dsblock5.h"
#include "matrixop.h"

// Turns text, numbers, vectors and matrices into bounded strings in local buffers and passes them
// through logMessageCore to the one installed sink. Errors run through reportDetection, which
// holds the text, prints the time and function stack unless the run is quiet, sets errorStatus and
// jumps through errorJump if it is armed. Code after an error call therefore runs only when no
// jump is armed. Without a sink the output is dropped, but the error state is still set.
FunctionNameEntry* functionStack = NULL;
// When set, it must point to a buffer filled by setjmp in a function that has not yet returned,
// since longjmp into a finished frame is undefined.
jmp_buf* errorJump = NULL;

static MessageSink messageSink = NULL;

void setMessageSink(MessageSink sink) { messageSink = sink; }
MessageSink currentMessageSink(void) { return messageSink; }

// Formatted text has at most 3999 characters and the core area takes 4095, so up to 96 doubled '#'
// fit without cutting the end.
enum { coreAreaSize = 4096, formatAreaSize = 4000 };

void logMessageCore(const char* text, int immediate, int level) {
    char area[coreAreaSize];
    int written = 0;
    // '#' is the escape character of the FMI message syntax: double it.
    for (const char* c = text ? text : ""; *c && written < coreAreaSize - 1; ++c) {
        area[written++] = *c;
        // "a#b" becomes "a##b". The bound is tested again because the first store used a slot;
        // index 4095 stays free for the terminator.
        if (*c == '#' && written < coreAreaSize - 1) area[written++] = '#';
    }
    area[written] = '\0';
    // Level 0 gives 0 and level 1 gives 1; every other level, negative ones included, gives 3.
    int status = level == 0 ? 0 : level == 1 ? 1 : 3;
    // The area lives on this stack frame, so a sink that keeps the text must copy it.
    if (messageSink) messageSink(area, status, immediate);
}

void modelMessage(const char* text) { logMessageCore(text, 1, 0); }

void modelMessagePending(const char* text) { logMessageCore(text, 0, 0); }

// The level is dropped here, so warning and error lines built on this function reach the sink with
// status 0.
void modelMessageLevel(int level, const char* text) {
    (void)level;
    modelMessage(text);
}

void modelMessageRealLevel(int level, const char* text, double x) {
    // 160 characters of text, a space, at most 23 for the number and the terminator make 185
    // bytes, so the number is not cut.
    char buffer[208];
    snprintf(buffer, sizeof buffer, "%.160s %.16G", text, x);
    modelMessageLevel(level, buffer);
}

void modelMessageReal(const char* text, double x) { modelMessageRealLevel(0, text, x); }

int modelMessageRealZero(const char* text, double x) {
    modelMessageReal(text, x);
    return 0;
}

void modelMessageInteger(const char* text, uint32_t n) {
    char buffer[208];
    // A 32-bit long would turn counts above 2^31 negative; long long keeps
    // the unsigned value in every build.
    snprintf(buffer, sizeof buffer, "%.160s %lli", text, (long long)n);
    modelMessage(buffer);
}

double variableValueMessage(const char* name, double value, double time) {
    char buffer[1056];
    snprintf(buffer, sizeof buffer, "  Variable %.400s = %g at time %g", name, value, time);
    modelMessage(buffer);
    return 1.0;
}

void modelMessagePendingFormat(const char* format, ...) {
    char buffer[formatAreaSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    modelMessagePending(buffer);
}

void messageVFormat(const char* format, va_list args) {
    char buffer[formatAreaSize];
    vsnprintf(buffer, sizeof buffer, format, args);
    // The finished text goes in as an argument, not as the format, so a '%' in it is not
    // interpreted a second time.
    modelMessagePendingFormat("%s", buffer);
}

// Appends to a fixed area, cutting at its end; returns the new length.
static size_t appendBounded(char* area, size_t size, size_t length, const char* text) {
    if (length >= size) return length;
    int n = snprintf(area + length, size - length, "%s", text);
    if (n < 0) return length;
    // snprintf returns the length it wanted, not what it stored. With size 300, length 290 and 20
    // new characters the sum is 310; 9 were stored and 299 is returned, so later appends add
    // nothing.
    length += (size_t)n;
    return length < size ? length : size - 1;
}

void modelMessageVector(const char* name, const double* values, int32_t n) {
    char area[2000];
    size_t length = appendBounded(area, sizeof area, 0, name);
    length = appendBounded(area, sizeof area, length, " = {");
    for (int32_t i = 0; i < n; ++i) {
        char number[40];
        snprintf(number, sizeof number, i ? ", %G" : "%G", values[i]);
        length = appendBounded(area, sizeof area, length, number);
    }
    appendBounded(area, sizeof area, length, "}");
    modelMessage(area);
}

void modelMessageMatrixElement(const char* name, int32_t i, int32_t j, double x) {
    char buffer[256];
    snprintf(buffer, sizeof buffer, "  %.160s[%li, %li] = %G", name, (long)i, (long)j, x);
    modelMessage(buffer);
}

void modelMessageMatrix(const char* name, const double* values, int32_t rows, int32_t columns,
                        int32_t leadingDimension) {
    char line[300];
    size_t length = appendBounded(line, sizeof line, 0, name);
    length = appendBounded(line, sizeof line, length, " = ");
    appendBounded(line, sizeof line, length, "{");
    modelMessage(line);
    modelMessage("");
    for (int32_t i = 1; i <= rows; ++i) {
        length = appendBounded(line, sizeof line, 0, "{");
        for (int32_t j = 1; j <= columns; ++j) {
            // A long row is split over several messages. An element adds at most 15 characters, so
            // a line started at 200 or less ends near 218 with its brace and comma, well inside
            // 300.
            if (length > 200) {
                modelMessage(line);
                length = 0;
                line[0] = '\0';
            }
            char number[40];
            // Column-major with 1-based i and j: for leading dimension 3, element [2, 3] is
            // values[1 + 3 * 2], index 7.
            double x = values[(i - 1) + (size_t)leadingDimension * (size_t)(j - 1)];
            snprintf(number, sizeof number, j > 1 ? ", %G" : "%G", x);
            length = appendBounded(line, sizeof line, length, number);
        }
        length = appendBounded(line, sizeof line, length, "}");
        if (i < rows) appendBounded(line, sizeof line, length, ", ");
        modelMessage(line);
    }
    modelMessage("");
    modelMessage("};");
}

// Static storage starts zeroed, so an empty first character means nothing is held, and an error
// with null or empty text also reads back as NULL.
char heldModelErrorText[formatAreaSize];

const char* heldModelError(void) {
    return heldModelErrorText[0] != '\0' ? heldModelErrorText : NULL;
}

void reportDetection(const char* text, int level) {
    // Copied before the quiet test, so a suppressed error can still be fetched, and before the
    // jump, which ends the frame that may own the text.
    if (level != 1) snprintf(heldModelErrorText, sizeof heldModelErrorText, "%s", text ? text : "");
    int32_t* info = currentSimulationInfo();
    int quiet = info && (info[simFlagWord] & flagQuiet);
    if (!quiet) {
        modelMessageRealLevel(level,
                              level == 1 ? "The following was detected at time:"
                                         : "The following error was detected at time:",
                              currentTime);
        modelMessageLevel(level, text);
        if (functionStack) {
            modelMessageLevel(level, "The stack of functions is:");
            // Printing consumes the list, innermost entry first, and leaves functionStack NULL; a
            // quiet run leaves it untouched.
            while (functionStack) {
                FunctionNameEntry* entry = functionStack;
                functionStack = entry->next;
                modelMessageLevel(level, entry->name);
            }
        }
    }
    if (level == 1) return;
    // Must be set before the jump, because control does not come back here.
    errorStatus = 1;
    // With no recovery point armed (a call outside dsblock_) the error is
    // reported and the caller sees errorStatus 1.
    if (errorJump) longjmp(*errorJump, 1);
}

void modelError(const char* text) { reportDetection(text, 2); }

void modelErrorFormat(const char* format, ...) {
    char buffer[formatAreaSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    modelError(buffer);
}

void modelErrorVFormat(const char* format, va_list args) {
    char buffer[formatAreaSize];
    vsnprintf(buffer, sizeof buffer, format, args);
    modelErrorFormat("%s", buffer);
}

void runtimeAssert(int condition, const char* conditionText, const char* message) {
    if (condition) return;
    modelMessageLevel(2, conditionText);
    modelError(message);
}

// Only level 1 lets the caller continue; any other level, 0 included, takes the error path.
void runtimeAssertLevel(int condition, const char* conditionText, const char* message, int level) {
    if (condition) return;
    if (level == 1) {
        modelMessageLevel(1, conditionText);
        reportDetection(message, 1);
        return;
    }
    runtimeAssert(condition, conditionText, message);
}

// Tests nothing itself: the caller has already found the denominator unusable, and each call
// raises a model error.
void divisionByZero(const char* numeratorText, double numerator, const char* denominatorText,
                    double denominator) {
    char buffer[1056];
    snprintf(buffer, sizeof buffer,
             "\nModel error - division by zero: (%.400s) / (%.400s) = (%g) / (%g)\n", numeratorText,
             denominatorText, numerator, denominator);
    modelError(buffer);
}

void resetTemporaries(void) {
    resetMarks();
    // Only the head pointer is dropped; the entries are not freed.
    functionStack = NULL;
}

// The target needs 401 bytes. A text of 400 characters is copied whole; one of 401 becomes its
// first 397 plus "...", and the count of 4 includes the terminator.
void clipExpressionText(char* target, const char* text) {
    size_t length = strlen(text);
    if (length > 400) {
        memcpy(target, text, 397);
        memcpy(target + 397, "...", 4);
    } else {
        memcpy(target, text, length + 1);
    }
}
