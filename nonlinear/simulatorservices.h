// Console services of the stand-alone simulator: numbered error texts, the
// interrupt prompt, fatal-signal reports with status files, and the run
// and component statistics.
//
// Inside an FMI deliverable everything here stays dormant: nothing installs
// a signal handler, the simulator environment stays all zero, the solver
// hook answers 0 while no interrupt was counted, so standard input is never
// read, no file is written and the process is never ended.
//
// Signal handlers only count the signal in a sig_atomic_t (fatal ones write
// a prepared text and the status files with async-signal-safe calls and
// _exit); the bookkeeping runs later on the solver's thread.
#ifndef SIMULATORSERVICES_H
#define SIMULATORSERVICES_H

#include <signal.h>
#include <stdint.h>
#include <stdio.h>

// Per-block profiling of a stand-alone run (times in seconds).
struct BlockProfile {
    const char* name;
    int32_t calls;
    double total;
    double minimum;
    double maximum;
};

// The fields a stand-alone simulator fills in; all zero in FMI use.
struct SimulatorEnvironment {
    int32_t consoleInteractive;  // the prompt is enabled
    int32_t blockNumber;         // block reset at a fatal signal
    int32_t blockMode;           // < 2: resetModelArrays, else blockReset
    void (*blockReset)(void);
    int32_t releaseOnSignal;
    int32_t statisticsOnSignal;
    int32_t runStatus;  // 1 finished, 2 stopped early
    int32_t statisticsStarted;
    void* runBuffers[2];                     // released by releaseRunResources
    void* resultFile;                        // open result file, or NULL
    int32_t (*closeResultFile)(void* file);  // 0 on success
    long resultPoints;
    long gridIntervals;
    long steps;
    long residualEvaluations;
    long crossingEvaluations;
    long jacobianEvaluations;
    long modelTimeEvents;
    long inputTimeEvents;
    long stateEvents;
    long stepEvents;
    long pendingSteps;
    long pendingCrossingEvaluations;
    long pendingJacobianEvaluations;
    double minimumStep;
    double maximumStep;
    long maximumOrder;
    double startTime;
    double currentTime;
    const char* methodName;
    const char* methodDescription;
    const char* nodeName;
    int32_t gridMode;
    int32_t sharedMode;
    long memoryKey;
    double cpuTime;
    int32_t stateCount;
    int32_t crossingCount;
    int32_t timeEventWarningOff;  // non-zero: no warning about time events
    int32_t componentCount;
    int32_t (*componentCounts)[3];  // limited step, dominated, exceeded 10 %
    const char* const* componentNames;
    int32_t blockCount;
    BlockProfile* blocks;
};

extern SimulatorEnvironment simulatorEnvironment;

// Interrupt state of the process.
extern int32_t interruptCount;
extern int32_t interruptSeen;
extern int32_t doublePress;
extern double lastInterruptTime;
extern double statisticsMark;
enum { messageBufferSize = 1200 };
extern char messageBuffer[messageBufferSize];

// 1: profiling rows print the block name right-aligned (the Pelmarest
// runtime); 0 (default): left-aligned.
extern int32_t profileNameRightAligned;

// Input of the prompt; NULL reads standard input.
extern FILE* promptInput;

// Output on the legacy text channel: levels 1 and 2 get the warning or
// error header before and a line end after.
void servicesPrint(int32_t level, const char* text);

// Error table and its reporters. Only the numbers and texts the caller
// passes are consumed; a directive without its argument is printed as it
// stands. With textLength > 0 the text holds textCount pieces of that
// length, else textCount zero-terminated texts one after the other.
enum { simulatorErrorEntries = 54 };
extern const char* const simulatorErrorTable[simulatorErrorEntries];
void dserru_(const int32_t* level, const int32_t* code, const double* reals,
             const int32_t* realCount, const int32_t* integers, const int32_t* integerCount,
             const char* text, const int32_t* textCount, int32_t textLength);
void formatSimulatorError(int32_t level, const char* routine, const char* format,
                          const double* reals, int32_t realCount, const int32_t* integers,
                          int32_t integerCount, const char* text, int32_t textCount,
                          int32_t textLength);
// The error code is read from at most *typeLength (and at most four) bytes
// of the type text; message and routine name are not printed.
void reportSimulatorError(const char* type, const char* message, const int32_t* level,
                          const int32_t* integers, const int32_t* ignored, const double* reals,
                          const char* text, const int32_t* typeLength, const int32_t* integerCount,
                          const int32_t* realCount, const int32_t* textCount, const int32_t* unused,
                          int32_t messageLength, int32_t textLength, int32_t routineLength);
void selectBlock(const int32_t* blockNumber, void* context, int32_t* status);
void resetBlock(void);

void closeErrorLog(int32_t mode);
const char* simulatorModelName(void);
SimulatorEnvironment* currentEnvironment(void);
void markStatisticsStarted(void);
void releaseRunResources(void);
void signalHook(void);

// Interrupts and the prompt.
void onInterrupt(int signalNumber);
void processPendingInterrupts(void);
int32_t parseLogSetting(const char* text, int32_t mask, int32_t* word, const char* description);
int32_t interactivePrompt(int32_t evaluations, int32_t n, const double* x,
                          const char* const* names);
int32_t solverInterruptHook(int32_t evaluations, int32_t n, const double* x,
                            const char* const* names);
void installInterruptHandler(void);
void installFatalSignalHandler(int signalNumber);

// Fatal-signal report from the normal path: never returns (exit code 2).
void onFatalSignal(int signalNumber);
// The text of a fatal signal into target (size bytes).
void formatFatalSignalText(int signalNumber, char* target, size_t size);

// Status files, written to a temporary name and renamed into place; only
// async-signal-safe calls. 1 on success, 0 when no attempt succeeded.
int32_t writeStatusFile(const char* fileName, const char* text);
void writeStatusFiles(const int32_t* success);

// Statistics.
double elapsedSeconds(int32_t flag);
void runStatisticsPrint(const int32_t* runStatus);
void resetComponentStatistics(void);
void componentStatisticsPrint(void);
const char* componentName(int32_t component);

#endif
