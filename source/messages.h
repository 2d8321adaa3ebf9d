// Messages of generated code and the runtime, fatal model errors and the
// function-name stack printed with them.
#ifndef MESSAGES_H
#define MESSAGES_H

#include <setjmp.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

struct FunctionNameEntry {
    const char* name;
    FunctionNameEntry* next;
};

extern FunctionNameEntry* functionStack;

// Generated functions push their name on entry and pop it on exit.
#define PUSH_FUNCTION_NAME(entry, text) \
    FunctionNameEntry entry;            \
    entry.name = (text);                \
    entry.next = functionStack;         \
    functionStack = &entry
#define POP_FUNCTION_NAME(entry) (functionStack = (entry).next)

// Recovery point of fatal model errors. NULL while nothing is armed: an
// error raised then is reported and returns to its caller with errorStatus 1.
extern jmp_buf* errorJump;

// Receiver of every text of the message core: status 0 OK, 1 Warning,
// 3 Error; immediate 0 means "hold the text as a prefix of the next message".
typedef void (*MessageSink)(const char* text, int status, int immediate);
void setMessageSink(MessageSink sink);
MessageSink currentMessageSink(void);

struct DelayBuffer;

struct RuntimeEnvironment {
    FILE* logFile;
    FILE* errorFile;
    const char* secondName;
    const char* modelName;
    int32_t linePrefix;
    DelayBuffer* delayTable;  // maxDelayLines entries
    int32_t delayCount;       // highest delay number in use, -1 when none
    double* timeEvents;
    int32_t* simulationInfo;
    void (*messageCallback)(int level, const char* text);
};

extern RuntimeEnvironment runtimeEnvironment;

void logMessageCore(const char* text, int immediate, int level);
void modelMessage(const char* text);
void modelMessagePending(const char* text);
void modelMessageLevel(int level, const char* text);
void modelMessageRealLevel(int level, const char* text, double x);
void modelMessageReal(const char* text, double x);
int modelMessageRealZero(const char* text, double x);
void modelMessageInteger(const char* text, uint32_t n);
double variableValueMessage(const char* name, double value, double time);
void messageVFormat(const char* format, va_list args);
void modelMessagePendingFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

void modelMessageVector(const char* name, const double* values, int32_t n);
void modelMessageMatrixElement(const char* name, int32_t i, int32_t j, double x);
void modelMessageMatrix(const char* name, const double* values, int32_t rows, int32_t columns,
                        int32_t leadingDimension);

// Returns only for level 1 (and when no recovery point is armed).
void reportDetection(const char* text, int level);
// The text of the last error that reportDetection raised (level other than
// 1), held so that an interface can report it with the status of the call
// that failed; NULL when none is held. The interface clears it before each
// model evaluation.
const char* heldModelError(void);
// Inline: the interface clears it before every model evaluation.
extern char heldModelErrorText[];
static inline void clearHeldModelError(void) { heldModelErrorText[0] = '\0'; }
void modelError(const char* text);
void modelErrorFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
void modelErrorVFormat(const char* format, va_list args);
void runtimeAssert(int condition, const char* conditionText, const char* message);
void runtimeAssertLevel(int condition, const char* conditionText, const char* message, int level);
void divisionByZero(const char* numeratorText, double numerator, const char* denominatorText,
                    double denominator);

void resetTemporaries(void);

void setSimulationRecords(double* timeEvents, int32_t* simulationInfo);
int32_t* currentSimulationInfo(void);
double* currentTimeEvents(void);
void environmentMessage(const char* text);

// Older text channel (log file, error file, message callback).
void logOutput(int level, const char* text);
void logTextLevel(int* level, const char* text, int count);
void logText(const char* text, int count);
void printText(int level, const char* text, int count);
void printTextReal(int level, const char* text, const double* x, int count);
void printTextInt(int level, const char* text, const long* n, int count);
void messageTextInt(const char* text, const long* n, int count);

// Stores an operand text for a message: texts over 400 characters become
// their first 397 characters followed by "...".
void clipExpressionText(char* target, const char* text);

#endif
