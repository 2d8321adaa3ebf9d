// Printers of named values and vectors used by the solver's reports:
// "name = value" lines and wrapped vector lines "name{ v1, v2, ... }".
#include <stdio.h>
#include <string.h>

#include "builtins.h"
#include "messages.h"
#include "nonlinear.h"

// messageTextReal: text and value through printTextReal at level 0.
void messageTextReal(const char* text, const double* value, int32_t length) {
    printTextReal(0, text, value, length);
}

// namedVectorPrint: one "name = value" line per value (names cut at 140
// characters plus "..."), or one vector line without a name.
void namedVectorPrint(int32_t n, const double* values, const char* const* names) {
    if (!names) {
        messageTextVector("", values, n, 0);
        return;
    }
    char line[160];
    for (int32_t i = 0; i < n; ++i) {
        const char* name = names[i] ? names[i] : "";
        if (strlen(name) > 140)
            snprintf(line, sizeof line, "%.140s... = ", name);
        else
            snprintf(line, sizeof line, "%s = ", name);
        messageTextReal(line, &values[i], (int32_t)strlen(line));
    }
}

int32_t vectorPrinterLineEnd = 1;

static void outputLine(int32_t level, const char* line) {
    if (level == 0) {
        modelMessage(line);
    } else {
        logOutput(level, line);
        if (vectorPrinterLineEnd) logOutput(level, "\n");
    }
}

// vectorPrinter: the name (at most 198 characters and at most `length`,
// trailing blanks cut), "{", the values with " %G" separated by ",", five
// to a line (continuation lines begin with " "), values dropped once a line
// reaches 180 characters, and " }" as far as it fits in 200 characters.
void vectorPrinter(int32_t level, const char* name, const double* values, const int32_t* count,
                   int32_t length) {
    enum { lineSize = 200 };
    char line[lineSize + 1];
    size_t used = 0;
    size_t limit = length < 0 ? 0 : (size_t)length;
    if (limit > 198) limit = 198;
    while (used < limit && name[used] != '\0') {
        line[used] = name[used];
        ++used;
    }
    while (used > 0 && line[used - 1] == ' ') --used;
    line[used++] = '{';
    line[used] = '\0';
    int32_t onLine = 0;
    for (int32_t k = 0; k < *count; ++k) {
        if (k > 0 && used < lineSize) {
            line[used++] = ',';
            line[used] = '\0';
        }
        if (onLine == 5) {
            outputLine(level, line);
            line[0] = ' ';
            line[1] = '\0';
            used = 1;
            onLine = 0;
        }
        // Tested after the line break, so a full line only drops values
        // when it cannot be continued on the next one.
        if (used >= 180) break;
        // In the "C" locale: a decimal point whatever locale the host chose.
        int written = sprintfC(line + used, lineSize + 1 - used, " %G", values[k]);
        if (written > 0) used += (size_t)written;
        if (used > lineSize) used = lineSize;
        ++onLine;
    }
    snprintf(line + used, lineSize + 1 - used, " }");
    outputLine(level, line);
}

void messageTextVector(const char* name, const double* values, int32_t count, int32_t length) {
    vectorPrinter(0, name, values, &count, length);
}
