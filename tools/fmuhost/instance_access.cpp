/*
 * Turns FMI status codes into words and writes FMU messages to stderr, keeping in one process-wide
 * variable the errno of the first write that failed.
 */
#include "instance_access.h"

#include <cerrno>
#include <cstdio>

namespace fmuhost {

const char* statusName(int status) {
    switch (status) {
        case 0: return "ok";
        case 1: return "warning";
        case 2: return "discard";
        case 3: return "error";
        case 4: return "fatal";
        case 5: return "pending";
        default: return "unknown status";
    }
}

namespace {

int messageWriteErrno = 0;

}  // namespace

int messageWriteFailure() { return messageWriteErrno; }

void printFmuMessage(bool logging, int status, const char* instanceName, const char* format,
                     va_list arguments) {
    // Without debug logging only what went wrong is shown.
    if (status == 0 && !logging) {
        return;
    }
    // A longer message is cut to 8191 characters, and a null format leaves the text empty.
    char text[8192];
    text[0] = '\0';
    if (format != nullptr) {
        std::vsnprintf(text, sizeof text, format, arguments);
    }
    if (std::fprintf(stderr, "[%s] %s: %s\n", statusName(status),
                     instanceName != nullptr ? instanceName : "?", text) < 0 &&
        messageWriteErrno == 0) {
        // Later failures do not overwrite the first, and EIO replaces an errno of 0, which would
        // read as no failure.
        messageWriteErrno = errno != 0 ? errno : EIO;
    }
}

}  // namespace fmuhost
