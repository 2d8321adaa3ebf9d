// Formatting, scanning and character classes in the "C" locale, so that
// numbers use "." whatever locale the host process has chosen.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdlib.h>

#include "builtins.h"

static locale_t cLocale = (locale_t)0;
static int32_t cLocaleMissing = 1;

// Created on first use and kept for the life of the process.
static locale_t theCLocale(void) {
    if (cLocaleMissing) {
        cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
        cLocaleMissing = 0;
    }
    return cLocale;
}

int vsprintfC(char* target, size_t size, const char* format, va_list args) {
    if (target == NULL || size == 0) return 0;
    locale_t c = theCLocale();
    locale_t previous = c ? uselocale(c) : (locale_t)0;
    int n = vsnprintf(target, size, format, args);
    if (c) uselocale(previous);
    if (n < 0) {
        target[0] = '\0';
        return -1;
    }
    // Report what was stored, not what would have been.
    if ((size_t)n >= size) n = (int)(size - 1);
    return n;
}

int sprintfC(char* target, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsprintfC(target, size, format, args);
    va_end(args);
    return n;
}

int fprintfC(FILE* file, const char* format, ...) {
    locale_t c = theCLocale();
    locale_t previous = c ? uselocale(c) : (locale_t)0;
    va_list args;
    va_start(args, format);
    int n = vfprintf(file, format, args);
    va_end(args);
    if (c) uselocale(previous);
    return n;
}

// Leading white space as the " " of a scan format skips it; returns NULL
// when nothing but white space is left.
static const char* skipSpace(const char* text) {
    while (*text != '\0' && isspaceC((unsigned char)*text)) text++;
    return *text == '\0' ? NULL : text;
}

int scanIntegerC(const char* text, int32_t* value) {
    if (text == NULL) return -1;
    const char* start = skipSpace(text);
    if (start == NULL) return -1;
    char* end = NULL;
    errno = 0;
    long n = theCLocale() ? strtol_l(start, &end, 10, theCLocale()) : strtol(start, &end, 10);
    if (end == start) return 0;
    // Out of range is a failed scan rather than a wrapped number.
    if (errno == ERANGE || n > INT32_MAX || n < INT32_MIN) return 0;
    *value = (int32_t)n;
    return 1;
}

int scanRealC(const char* text, double* value) {
    if (text == NULL) return -1;
    const char* start = skipSpace(text);
    if (start == NULL) return -1;
    char* end = NULL;
    errno = 0;
    double x = theCLocale() ? strtod_l(start, &end, theCLocale()) : strtod(start, &end);
    if (end == start) return 0;
    // Overflow fails; an underflow keeps the tiny (or zero) result.
    if (errno == ERANGE && isinf(x)) return 0;
    *value = x;
    return 1;
}

int isalphaC(int c) {
    locale_t l = theCLocale();
    return l ? isalpha_l(c, l) : isalpha(c);
}

int isdigitC(int c) {
    locale_t l = theCLocale();
    return l ? isdigit_l(c, l) : isdigit(c);
}

int isspaceC(int c) {
    locale_t l = theCLocale();
    return l ? isspace_l(c, l) : isspace(c);
}

int toupperC(int c) {
    locale_t l = theCLocale();
    return l ? toupper_l(c, l) : toupper(c);
}
