// readLine with its cache of one open file, and ModelicaInternal_getenv.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "messages.h"
#include "utilities.h"

// Lines up to this length are taken from the first read; longer ones are
// read a second time from the remembered position.
enum { shortLineLength = 200 };

int32_t lineFileOpenCount = 0;

static FILE* cachedFile = NULL;
static char cachedPath[lineFilePathCapacity];
static Integer cachedLine = 0;

void convertToSlash(char* text) {
    for (; *text; ++text)
        if (*text == '\\') *text = '/';
}

FILE* openFileAtLine(String path, Integer* skip) {
    Integer k = *skip;
    FILE* file = NULL;
    if (!path) {
        // The text the platform gives for a missing name, without handing
        // NULL to the cache comparison or to fopen.
        modelErrorFormat("Not possible to open file \"%s\" for reading:\n%s\n", "(null)",
                         strerror(EFAULT));
        return NULL;
    }
    if (cachedFile && k > 0 && k >= cachedLine &&
        strncmp(path, cachedPath, lineFilePathCapacity) == 0) {
        file = cachedFile;
        cachedFile = NULL;
        k -= cachedLine;
    } else {
        file = fopen(path, "r");
        if (!file) {
            modelErrorFormat("Not possible to open file \"%s\" for reading:\n%s\n", path,
                             strerror(errno));
            return NULL;
        }
        ++lineFileOpenCount;
    }
    errno = 0;
    for (Integer line = 0; line < k; ++line) {
        int c;
        while ((c = getc(file)) != EOF && c != '\n') {
        }
        if (c == EOF) break;
    }
    *skip = k;
    return file;
}

void rememberLineFile(FILE* file, String path, Integer lineNumber) {
    if (cachedFile) fclose(cachedFile);
    cachedFile = NULL;
    if (strlen(path) <= lineFilePathLimit) {
        snprintf(cachedPath, sizeof cachedPath, "%s", path);
        cachedFile = file;
        cachedLine = lineNumber;
    } else {
        fclose(file);
    }
}

static void readError(FILE* file, String path, Integer lineNumber) {
    int error = errno;
    fclose(file);
    modelErrorFormat("Error when reading line %i from file\n\"%s\":\n%s", (int)lineNumber, path,
                     strerror(error));
}

void readLineText(String fileName, Integer lineNumber, String* line, Integer* endOfFile) {
    *line = "";
    *endOfFile = 1;
    Integer skip = lineNumber > 1 ? lineNumber - 1 : 0;
    FILE* file = openFileAtLine(fileName, &skip);
    if (!file) return;
    // A failed read (a directory, an I/O error) ends the reads like the end
    // of the file does: only the error indicator tells them apart.
    if (ferror(file)) {
        readError(file, fileName, lineNumber);
        return;
    }
    if (feof(file)) {
        fclose(file);
        return;
    }
    fpos_t start;
    if (fgetpos(file, &start) != 0) {
        readError(file, fileName, lineNumber);
        return;
    }
    char buffer[shortLineLength];
    long count = 0;
    int c;
    errno = 0;
    while ((c = getc(file)) != EOF && c != '\n') {
        if (count < shortLineLength) buffer[count] = (char)c;
        ++count;
    }
    if (c == EOF && ferror(file)) {
        readError(file, fileName, lineNumber);
        return;
    }
    if (count == 0 && c == EOF) {
        fclose(file);
        return;
    }
    errno = 0;
    char* text = count < INT32_MAX ? allocateStringOrNull((Integer)count) : NULL;
    if (!text) {
        readError(file, fileName, lineNumber);
        return;
    }
    if (count <= shortLineLength) {
        memcpy(text, buffer, (size_t)count);
    } else {
        if (fsetpos(file, &start) != 0 || fread(text, 1, (size_t)count, file) != (size_t)count) {
            readError(file, fileName, lineNumber);
            return;
        }
        errno = 0;
        while ((c = getc(file)) != EOF && c != '\n') {
        }
        if (c == EOF && ferror(file)) {
            readError(file, fileName, lineNumber);
            return;
        }
    }
    text[count] = '\0';
    rememberLineFile(file, fileName, lineNumber);
    *line = text;
    *endOfFile = 0;
}

ReadLineResult readLine(String fileName, Integer lineNumber) {
    ReadLineResult result;
    readLineText(fileName, lineNumber, &result.line, &result.endOfFile);
    return result;
}

void getenvText(String name, Integer convertToSlashFlag, String* content, Integer* exist) {
    PUSH_FUNCTION_NAME(entry, "ModelicaInternal_getenv");
    if (!name) {
        // Raised with the entry on the stack, so that the report names the
        // function; without a recovery point the caller gets no content.
        modelError("Not possible to get an environment variable:\nThe name is a null pointer.\n");
        *content = "";
        *exist = 0;
        POP_FUNCTION_NAME(entry);
        return;
    }
    const char* value = getenv(name);
    if (!value) {
        char* empty = allocateString(0);
        *content = empty ? empty : "";
        *exist = 0;
    } else {
        size_t length = strlen(value);
        char* copy = length < INT32_MAX ? allocateString((Integer)length) : NULL;
        if (copy) {
            memcpy(copy, value, length + 1);
            if (convertToSlashFlag == 1) convertToSlash(copy);
            *content = copy;
        } else {
            *content = "";
        }
        *exist = 1;
    }
    POP_FUNCTION_NAME(entry);
}

GetenvResult ModelicaInternal_getenv(String name, Integer convertToSlashFlag) {
    GetenvResult result;
    getenvText(name, convertToSlashFlag, &result.content, &result.exist);
    return result;
}
