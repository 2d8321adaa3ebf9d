// The simulator environment, status files and the release of a run's
// resources.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "messages.h"
#include "simulatorservices.h"

// Keeps the run-wide environment and message buffer, releases what a run holds, and leaves small
// files that tell whether the run finished or failed. writeStatusFiles picks names and texts.
// writeStatusFile then builds a temporary name with copyInto and numberInto, fills that file
// through writeAll and renames it into place. This path works in stack buffers, without heap or
// stdio, so that a signal handler can use it.
SimulatorEnvironment simulatorEnvironment = {};

char messageBuffer[messageBufferSize] = "No message.";

const char* simulatorModelName(void) { return runtimeEnvironment.modelName; }

SimulatorEnvironment* currentEnvironment(void) { return &simulatorEnvironment; }

void markStatisticsStarted(void) { simulatorEnvironment.statisticsStarted = 1; }

void signalHook(void) {}

void closeErrorLog(int32_t mode) {
    if (runtimeEnvironment.errorFile) fclose(runtimeEnvironment.errorFile);
    runtimeEnvironment.errorFile = NULL;
    if (mode != 2) fflush(NULL);
}

void releaseRunResources(void) {
    // The loop variable is a reference, so NULL is stored in the array itself and a repeated call
    // frees nothing twice.
    for (void*& buffer : simulatorEnvironment.runBuffers) {
        free(buffer);
        buffer = NULL;
    }
    if (simulatorEnvironment.resultFile) {
        if (!simulatorEnvironment.closeResultFile ||
            simulatorEnvironment.closeResultFile(simulatorEnvironment.resultFile) != 0)
            servicesPrint(2, messageBuffer);
        simulatorEnvironment.resultFile = NULL;
        simulatorEnvironment.resultPoints = 0;
    }
}

// Only async-signal-safe calls from here on: a fatal-signal handler writes
// the status files too.

static size_t copyInto(char* target, size_t at, size_t size, const char* text) {
    while (*text && at + 1 < size) target[at++] = *text++;
    // Needs at < size on entry, because the terminator is written even when no character fits. The
    // returned index is that of the terminator, so calls can be chained.
    target[at] = '\0';
    return at;
}

static size_t numberInto(char* target, size_t at, size_t size, unsigned long value) {
    char digits[24];
    int n = 0;
    // The loop body runs once even for 0, which gives "0". Digits arrive lowest first: 407 is
    // stored as 7, 0, 4 and copied out backwards.
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value && n < (int)sizeof digits);
    while (n > 0 && at + 1 < size) target[at++] = digits[--n];
    target[at] = '\0';
    return at;
}

static int writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        // write may take only part of the text: if 4 of 9 bytes go out, the next round sends the
        // other 5.
        text += written;
        length -= (size_t)written;
    }
    return 1;
}

enum { statusFileAttempts = 100, statusNameCapacity = 512 };

int32_t writeStatusFile(const char* fileName, const char* text) {
    int savedErrno = errno;
    size_t nameLength = strlen(fileName);
    int32_t done = 0;
    // The temporary name adds the process id and the attempt; a name that
    // would not fit is refused.
    if (nameLength + 40 < statusNameCapacity) {
        for (int attempt = 0; attempt < statusFileAttempts && !done; ++attempt) {
            char temporary[statusNameCapacity];
            size_t at = copyInto(temporary, 0, sizeof temporary, fileName);
            at = copyInto(temporary, at, sizeof temporary, "tmp");
            at = numberInto(temporary, at, sizeof temporary, (unsigned long)getpid());
            at = copyInto(temporary, at, sizeof temporary, "-");
            numberInto(temporary, at, sizeof temporary, (unsigned long)attempt);
            // O_EXCL refuses a name that already exists, and the next attempt then tries another
            // number.
            int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) continue;
            int ok = writeAll(fd, text, strlen(text)) && writeAll(fd, "\n", 1);
            // close comes first in the expression so that the descriptor is released even after a
            // failed write.
            ok = close(fd) == 0 && ok;
            // rename replaces the target in one step, so a reader never finds a half-written
            // status file.
            if (ok && rename(temporary, fileName) == 0)
                done = 1;
            else
                unlink(temporary);
        }
    }
    errno = savedErrno;
    return done;
}

void writeStatusFiles(const int32_t* success) {
    if (*success == 1) {
        writeStatusFile("success.", "Finished\n");
        writeStatusFile("status.", "Finished\n");
    } else {
        writeStatusFile("failure.", "Failed\n");
        writeStatusFile("status.", "Failed\n");
    }
}
