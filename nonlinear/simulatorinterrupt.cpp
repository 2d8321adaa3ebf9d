// Interrupt bookkeeping, the console prompt and the fatal-signal report.
//
// The interrupt handler only counts in a sig_atomic_t and notes the raw
// millisecond clock of each interrupt (clock_gettime is async-signal-safe);
// the solver hook (or a simulator's own loop through
// processPendingInterrupts) does the bookkeeping on the clock of
// elapsedSeconds, with the time each interrupt arrived. A fatal-signal handler
// writes a text prepared when it was installed and the status files with
// async-signal-safe calls, then leaves through _exit.
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "builtins.h"
#include "dsblock5.h"
#include "messages.h"
#include "nonlinear.h"
#include "simulatorservices.h"

// Carries an interrupt from the signal handler to a console prompt or to the end of the process.
// onInterrupt records a clock reading and raises a counter; processPendingInterrupts, called from
// normal code, turns each pending reading into an arrival time and updates the count and the
// double-press flag. solverInterruptHook then opens interactivePrompt, whose answer tells the
// solver to go on (0) or stop (1). Fatal endings take two routes: fatalSignalHandler inside a
// signal, with a text that must have been prepared beforehand, and onFatalSignal from normal code,
// with a full report.
int32_t interruptCount = 0;
int32_t interruptSeen = 0;
int32_t doublePress = 0;
double lastInterruptTime = 0.0;
FILE* promptInput = NULL;

// The handler writes the first counter and normal code the second, so neither side overwrites the
// other's update. Their difference is the number of pending interrupts.
static volatile sig_atomic_t raisedInterrupts = 0;
static volatile sig_atomic_t consumedInterrupts = 0;

// Interrupts counted (bookkept or still pending) beyond which the handler
// ends the process by itself.
enum { interruptLimit = 4 };

// Raw clock readings of the pending interrupts, by their number modulo the
// ring size: no more than interruptLimit + 1 are ever pending.
enum { interruptRing = 8 };
static volatile int32_t interruptTicks[interruptRing];

enum { preparedSignals = 32 };
// One text per signal number, filled in before the handler is installed because formatting is not
// allowed inside a signal handler. An entry never filled is empty and prints nothing.
static char fatalTexts[preparedSignals][messageBufferSize];

static void fatalSignalHandler(int signalNumber) {
    if (signalNumber > 0 && signalNumber < preparedSignals) {
        const char* text = fatalTexts[signalNumber];
        size_t length = strlen(text);
        // write may accept only part of the text, so the loop continues from where it stopped and
        // gives up on an error or on no progress.
        while (length > 0) {
            ssize_t written = write(STDERR_FILENO, text, length);
            if (written <= 0) break;
            text += written;
            length -= (size_t)written;
        }
    }
    const int32_t failure = 0;
    writeStatusFiles(&failure);
    // _exit skips exit handlers and stdio flushing, which are not async-signal-safe. The exit code
    // is the same 2 as in onFatalSignal.
    _exit(2);
}

void onInterrupt(int signalNumber) {
    (void)signalNumber;
    // The reading is stored before the counter is raised, so an interrupt that counts as pending
    // already has its time in the ring. With five interrupts and none processed, the sum below is
    // 5 > 4 and the process ends here, even if the solver never reaches its hook.
    interruptTicks[raisedInterrupts % interruptRing] = readMillisecondSource();
    raisedInterrupts = raisedInterrupts + 1;
    // The count since the last prompt: those bookkept plus those pending.
    if (interruptCount + (raisedInterrupts - consumedInterrupts) > interruptLimit)
        fatalSignalHandler(SIGINT);
}

void installInterruptHandler(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    // Restarts system calls that the signal interrupts, so that a read or write under way does not
    // fail because of CTRL-C.
    action.sa_flags = SA_RESTART;
    // Must come before sigaction: the new handler may go straight to fatalSignalHandler, which
    // reads this text.
    formatFatalSignalText(SIGINT, fatalTexts[SIGINT], sizeof fatalTexts[SIGINT]);
    sigaction(SIGINT, &action, NULL);
}

void installFatalSignalHandler(int signalNumber) {
    // Keeps the number inside fatalTexts; a number outside 1 to 31 is ignored without a report.
    if (signalNumber <= 0 || signalNumber >= preparedSignals) return;
    formatFatalSignalText(signalNumber, fatalTexts[signalNumber], sizeof fatalTexts[signalNumber]);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = fatalSignalHandler;
    // Blocks other signals while the report is written. SA_RESETHAND restores the default action
    // on entry, so a repeated signal does not start the handler again.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signalNumber, &action, NULL);
}

// The time an interrupt arrived, on the clock of elapsedSeconds: now, less
// the milliseconds since its raw reading (a wrapping 32-bit count).
static double arrivalSeconds(int32_t tick) {
    int32_t nowTick = readMillisecondSource();
    double now = tickMilliseconds();
    // A reading of -1 from either call counts as no usable time, and the interrupt is then dated
    // now.
    if (tick == -1 || nowTick == -1) return (now - statisticsMark) / 1000.0;
    // Unsigned subtraction survives the wrap of the counter: from 2147483600 to -2147483600 it
    // gives 96 ms. With now = 5000, age = 250 and a mark of 1000 the result is 3.75 s.
    uint32_t age = (uint32_t)nowTick - (uint32_t)tick;
    return (now - (double)age - statisticsMark) / 1000.0;
}

// Handles one pending interrupt per turn, oldest first, and rereads the raised counter each time,
// so interrupts that arrive meanwhile are included.
void processPendingInterrupts(void) {
    while (consumedInterrupts != raisedInterrupts) {
        double t = arrivalSeconds(interruptTicks[consumedInterrupts % interruptRing]);
        // An interrupt arriving between these two stores sees one too few
        // and leaves the ending to the check below.
        consumedInterrupts = consumedInterrupts + 1;
        // Keeps the compiler from moving the plain interruptCount update across the store to the
        // consumed counter, since the handler reads both.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        interruptCount += 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        // The first interrupt has no predecessor to compare with and only sets the flag. Later
        // ones count as a double press when less than 2 seconds apart: after 10.0, 11.5 does and
        // 12.0 does not.
        if (interruptSeen)
            doublePress = t < lastInterruptTime + 2.0 ? 1 : 0;
        else
            interruptSeen = 1;
        lastInterruptTime = t;
        if (interruptCount > interruptLimit) onFatalSignal(SIGINT);
    }
}

// Writes a complete text or the fallback, never a cut one. The fallback is used when there is no
// model name, when snprintf fails, or when the result does not fit. Signals 4, 8 and 11 get extra
// advice on finding the failing statement, which names the model a second time.
void formatFatalSignalText(int signalNumber, char* target, size_t size) {
    static const char fallback[] = "\nvexrun terminated since a signal was raised.\n";
    const char* model = simulatorModelName();
    const char* reason = ".\n";
    switch (signalNumber) {
        case 2: reason = " (= SIGINT; <CTRL> C).\n"; break;
        case 4: reason = " (= SIGILL; illegal machine code).\n"; break;
        case 8: reason = "\n(= SIGFPE; floating point exception, e.g. division by zero).\n"; break;
        case 11: reason = " (= SIGSEGV; illegal storage access).\n"; break;
        case 15: reason = " (= SIGTERM; kill <process-ID>).\n"; break;
        default: break;
    }
    int length = -1;
    if (model) {
        if (signalNumber == 4 || signalNumber == 8 || signalNumber == 11)
            length =
                snprintf(target, size,
                         "\n%s terminated since signal %d raised%s"
                         "If you want to figure out the statement which raised this exception,\n"
                         "set integrator parameter \"fexcep=0\" in the vexrun input file\n"
                         "(default name = \"dsin.txt\"). When vexrun is run again, it crashes\n"
                         "and you can inquire a traceback (e.g. on Unix by command \"dbx %s\").\n",
                         model, signalNumber, reason, model);
        else
            length = snprintf(target, size, "\n%s terminated since signal %d raised%s", model,
                              signalNumber, reason);
    }
    if (length < 0 || (size_t)length >= size) snprintf(target, size, "%s", fallback);
}

// Runs in normal code, not in a signal handler, because it prints, resets the block and leaves
// through exit. The status returned by selectBlock is not examined, so a bad block number does not
// hold up the ending.
void onFatalSignal(int signalNumber) {
    servicesPrint(0, "\n");
    signalHook();
    int32_t status = 0;
    selectBlock(&simulatorEnvironment.blockNumber, NULL, &status);
    if (simulatorEnvironment.releaseOnSignal) releaseRunResources();
    if (simulatorEnvironment.statisticsOnSignal) {
        // Status 2 closes the statistics as an early stop, which also adds the pending counters to
        // the totals.
        const int32_t stopped = 2;
        runStatisticsPrint(&stopped);
    }
    formatFatalSignalText(signalNumber, messageBuffer, sizeof messageBuffer);
    servicesPrint(0, messageBuffer);
    closeErrorLog(2);
    const int32_t failure = 0;
    writeStatusFiles(&failure);
    exit(2);
}

static int32_t* flagWords(void) {
    // Stands in when there is no simulation info, so callers can index the result without a null
    // test. Being static, it keeps switches set earlier.
    static int32_t unused[simulationInfoSize] = {0};
    int32_t* info = currentSimulationInfo();
    return info ? info : unused;
}

// Skips the rest of the word and the separators, then decides by one character: for "event true"
// it reaches the t and sets the mask. An r leaves the word alone and returns 1, so that the caller
// does the reset. Anything else, including an empty value, only prints the current state.
int32_t parseLogSetting(const char* text, int32_t mask, int32_t* word, const char* description) {
    const char* c = text;
    while (isalphaC((unsigned char)*c)) ++c;
    while (*c == ' ' || *c == '\t' || *c == '=') ++c;
    if (*c == '0' || *c == 'f') {
        *word &= ~mask;
    } else if (*c == '1' || *c == 't') {
        *word |= mask;
    } else if (*c == 'r') {
        char line[200];
        snprintf(line, sizeof line, "%s was reset\n", description);
        servicesPrint(0, line);
        return 1;
    }
    char line[200];
    snprintf(line, sizeof line, "%s = %s", description, (*word & mask) ? " true\n" : "false\n");
    servicesPrint(0, line);
    return 0;
}

struct LogSwitch {
    char letter;
    int32_t entry;  // of SimulationInfo
    int32_t mask;
    const char* description;
};

// Matched by the first letter alone, so each letter may appear once here and must agree with the
// help texts.
static const LogSwitch logSwitches[] = {
    {'d', 1, 0x100, "Write debug information for nonlinear"},
    {'e', 1, 0x2, "Write event status"},
    {'i', 1, 0x80, "Write non linear iterations"},
    {'r', 1, 0x40, "Write results of solving nonlinear systems"},
    {'s', 2, 0x1, "Allow inconsistent singular systems"},
    {'n', 1, 0x8000, "Write dominating component in norm"},
};

// Accepts short and long forms: both "le 1" and "log event true" leave c at the e. With no
// matching letter the help is printed and nothing changes.
static void logCommand(const char* command) {
    const char* c = command + 1;
    if (*c == 'o') ++c;
    if (*c == 'g') ++c;
    while (*c == ' ' || *c == '\t') ++c;
    for (const LogSwitch& s : logSwitches) {
        if (*c != s.letter) continue;
        int32_t reset = parseLogSetting(c, s.mask, &flagWords()[s.entry], s.description);
        if (reset && s.letter == 'n') resetComponentStatistics();
        return;
    }
    servicesPrint(0,
                  "Logging command: log event(le), log norm(ln), log singular(ls)=log and "
                  "continue for singular systems\n");
    servicesPrint(0,
                  " log iterationsnonlinear(li), log debugnonlinear(ld), log "
                  "resultnonlinear(lr)\n");
    servicesPrint(0, "How to use: log event true, log norm false, and log norm reset\n");
}

int32_t interactivePrompt(int32_t evaluations, int32_t n, const double* x,
                          const char* const* names) {
    processPendingInterrupts();
    // Puts the counting handler back, which an earlier prompt may have replaced by the fatal one.
    // It runs even with no interrupt counted, so a first call arms CTRL-C.
    if (simulatorEnvironment.consoleInteractive) installInterruptHandler();
    if (!(simulatorEnvironment.consoleInteractive && interruptCount > 0)) return 0;
    // More than one interrupt since the last prompt counts as a double press, however far apart
    // they came.
    doublePress = (doublePress || interruptCount > 1) ? 1 : 0;
    interruptCount = 0;
    servicesPrint(0, "\n\n");
    if (evaluations >= 0) {
        char line[100];
        sprintfC(line, sizeof line, "In non-linear solver after %d function evaluations:\n",
                 (int)evaluations);
        servicesPrint(0, line);
        if (n > 0) namedVectorPrint(n, x, names);
    }
    // Status 3 only probes: totals are printed without closing the run.
    const int32_t probe = 3;
    runStatisticsPrint(&probe);
    if (!doublePress) {
        servicesPrint(0, "Press CTRL-C twice to interrupt vexrun.exe\n\n");
        installInterruptHandler();
        return 0;
    }
    // While the prompt is open, a further CTRL-C ends the process at once instead of being
    // counted.
    installFatalSignalHandler(SIGINT);
    FILE* input = promptInput ? promptInput : stdin;
    for (;;) {
        servicesPrint(0, evaluations < 0 ? "Enter command: continue(c), quit(q),\n"
                                         : "Enter command: continue(c), quit(q), stop "
                                           "non-linear with diagnostics(s),\n");
        servicesPrint(0,
                      " log event(le), log norm(ln), log singular(ls)=log & allow singular "
                      "systems\n");
        servicesPrint(0,
                      " log iterationsnonlinear(li), log debugnonlinear(ld), log "
                      "resultnonlinear(lr)\n");
        servicesPrint(0,
                      "Logging command syntax: log event true, log norm false, and log norm "
                      "reset\n");
        char line[101];
        // End of input or a read error ends the run, since otherwise the loop would prompt
        // forever.
        if (!fgets(line, sizeof line, input)) onFatalSignal(SIGINT);
        if (!strchr(line, '\n')) {
            // Past 100 characters the rest of the line is dropped.
            int c;
            while ((c = getc(input)) != EOF && c != '\n') {
            }
        }
        const char* command = line;
        while (*command == ' ' || *command == '\t') ++command;
        // Only the first letter counts, so "c" and "continue" are equal; an unknown or empty line
        // shows the menu again. Outside the solver (negative evaluations) s acts like q.
        switch (*command) {
            case 'q': onFatalSignal(SIGINT); break;
            case 'c': return 0;
            case 's':
                if (evaluations >= 0) return 1;
                onFatalSignal(SIGINT);
                break;
            case 'l': logCommand(command); break;
            default: break;
        }
    }
}

// With no interrupt counted this returns 0 without touching the console, and a non-zero answer
// asks the solver to stop.
int32_t solverInterruptHook(int32_t evaluations, int32_t n, const double* x,
                            const char* const* names) {
    processPendingInterrupts();
    return interruptCount >= 1 ? interactivePrompt(evaluations, n, x, names) : 0;
}
