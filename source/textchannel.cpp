// The runtime's environment record and the older text channel (log file,
// error file, message callback). No deliverable sets its targets, so level-0
// printer texts reach the host through modelMessage and the rest is dropped.
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "dsblock5.h"
#include "messages.h"

// Holds the runtime's single environment record and carries texts to their outlets. The print
// functions trim a counted text into a local buffer, append a number if there is one, and send
// level 0 to modelMessage and other levels to logOutput. The logText functions add a line end and,
// for levels 1 and 2, a header before calling logOutput, which serves the callback and the file
// chosen by level.
extern DelayBuffer delayTable[maxDelayLines];

RuntimeEnvironment runtimeEnvironment = {NULL,       NULL, "?????", "?????", 0,
                                         delayTable, -1,   NULL,    NULL,    NULL};

// Only the pointers are kept, so both arrays must outlive their use through the getters, which
// return NULL until this has been called.
void setSimulationRecords(double* timeEvents, int32_t* simulationInfo) {
    runtimeEnvironment.timeEvents = timeEvents;
    runtimeEnvironment.simulationInfo = simulationInfo;
}

int32_t* currentSimulationInfo(void) { return runtimeEnvironment.simulationInfo; }

double* currentTimeEvents(void) { return runtimeEnvironment.timeEvents; }

void environmentMessage(const char* text) {
    if (runtimeEnvironment.messageCallback)
        runtimeEnvironment.messageCallback(0, text);
    else
        logText(text, (int)strlen(text));
}

void logOutput(int level, const char* text) {
    if (runtimeEnvironment.messageCallback) runtimeEnvironment.messageCallback(level, text);
    FILE* file =
        (level == 1 || level == 2) ? runtimeEnvironment.errorFile : runtimeEnvironment.logFile;
    // Without a file nothing reaches the console either, since the console only echoes what a file
    // receives.
    if (!file) return;
    if (runtimeEnvironment.linePrefix) {
        fprintf(file, "%s | ", runtimeEnvironment.modelName);
        for (const char* c = text; *c; ++c) {
            fputc(*c, file);
            // A newline that ends the text gets no prefix after it: "a\nb\n" yields two prefixed
            // lines and no dangling third prefix.
            if (*c == '\n' && c[1] != '\0') fprintf(file, "%s | ", runtimeEnvironment.modelName);
        }
        return;
    }
    fputs(text, file);
    FILE* console = level == 0 ? stdout : stderr;
    // The comparison keeps a text from appearing twice when the file is the console stream itself.
    if (file != console) fputs(text, console);
}

void logTextLevel(int* level, const char* text, int count) {
    char copy[1000];
    int n = 0;
    // The count is tested before the character, so text needs no terminator within count. The
    // limit of 998 leaves room for the newline and terminator in the 1000 bytes.
    while (n < count && n < 998 && text[n]) {
        copy[n] = text[n];
        ++n;
    }
    copy[n++] = '\n';
    copy[n] = '\0';
    char header[300];
    if (*level == 1) {
        snprintf(header, sizeof header, "\n... Warning message from %.200s\n",
                 runtimeEnvironment.modelName);
        logOutput(*level, header);
    } else if (*level == 2) {
        snprintf(header, sizeof header, "\n... Error message from %.200s\n",
                 runtimeEnvironment.modelName);
        logOutput(*level, header);
    }
    logOutput(*level, copy);
    if (*level != 0) logOutput(*level, "\n");
}

void logText(const char* text, int count) {
    int level = 0;
    logTextLevel(&level, text, count);
}

// Copies at most min(count, limit) characters, stopping at the terminator,
// and removes trailing blanks while keeping the first character.
static void copyTrimmed(char* target, const char* text, int count, int limit) {
    // The target must hold limit + 1 characters, the last for the terminator.
    int n = 0;
    while (n < count && n < limit && text[n]) {
        target[n] = text[n];
        ++n;
    }
    while (n > 1 && target[n - 1] == ' ') --n;
    target[n] = '\0';
}

static void sendPrinted(int level, const char* text) {
    if (level == 0) {
        modelMessage(text);
        return;
    }
    logOutput(level, text);
    logOutput(level, "\n");
}

void printText(int level, const char* text, int count) {
    char copy[200];
    copyTrimmed(copy, text, count, 198);
    sendPrinted(level, copy);
}

// " %G" in the "C" locale: the solver's messages show a decimal point
// whatever locale the host process has chosen.
static void appendRealC(char* target, size_t size, double x) {
    // The locale is created once and kept for later calls. If creation fails, the number is
    // printed in the locale then in force.
    static locale_t cLocale = (locale_t)0;
    if (cLocale == (locale_t)0) cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t previous = cLocale != (locale_t)0 ? uselocale(cLocale) : (locale_t)0;
    snprintf(target, size, " %G", x);
    // uselocale changes the calling thread only, and its earlier locale must be put back before
    // returning to the host.
    if (previous != (locale_t)0) uselocale(previous);
}

void printTextReal(int level, const char* text, const double* x, int count) {
    char copy[220];
    // The limit of 178 leaves 42 bytes for the number and terminator. The text "H =  " with 0.5
    // becomes "H = 0.5", because the trailing blanks are removed before the number brings its own.
    copyTrimmed(copy, text, count, 178);
    size_t length = strlen(copy);
    appendRealC(copy + length, sizeof copy - length, *x);
    sendPrinted(level, copy);
}

void printTextInt(int level, const char* text, const long* n, int count) {
    char copy[220];
    // After 183 characters 37 bytes remain, enough for a blank, the 20 characters of the longest
    // 64-bit value and the terminator.
    copyTrimmed(copy, text, count, 183);
    size_t length = strlen(copy);
    snprintf(copy + length, sizeof copy - length, " %ld", *n);
    sendPrinted(level, copy);
}

void messageTextInt(const char* text, const long* n, int count) { printTextInt(0, text, n, count); }
