// Shared pieces of the two FMI interfaces.
#include "fmiCommon.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

// Finds the first value that is not finite, formats log text behind held text, and copies or
// releases host memory, for code that the templates and the interfaces share. The functions keep
// no state: buffers, lengths and the host's memory functions come in as arguments. The searches
// answer an index or a reference, which the report templates of the header turn into a message.
// Both formatting functions pass what they print through unsignNaNs.
const FmiAccessKind realAccess = {"fmiGetReal", "fmiSetReal", 'r'};
const FmiAccessKind integerAccess = {"fmiGetInteger", "fmiSetInteger", 'i'};
const FmiAccessKind booleanAccess = {"fmiGetBoolean", "fmiSetBoolean", 'b'};

const char* const asynchronousStepText =
    "not supported since asynchronous execution of fmiDoStep is not supported";

// The entries are not cleared, so a second call with the same list would free its blocks twice.
void releaseHostBlocks(void (*freeMemory)(void*), void* const blocks[], size_t count) {
    for (size_t i = 0; i < count; i++)
        if (blocks[i] != NULL) freeMemory(blocks[i]);
}

// (The category of each array as a value reference names it.)
int firstNonFiniteResult(const double* x, const double* xd, size_t nx, const double* y, size_t ny,
                         uint32_t* vr, double* value) {
    const struct {
        const double* values;
        size_t n;
        uint32_t category;
    } arrays[3] = {{x, nx, stateVariable}, {xd, nx, derivativeVariable}, {y, ny, outputVariable}};
    for (const auto& a : arrays)
        for (size_t i = 0; i < a.n; i++)
            if (!isfinite(a.values[i])) {
                *vr = (a.category << 24) | (uint32_t)i;
                *value = a.values[i];
                return 1;
            }
    return 0;
}

size_t firstNonFiniteValue(const double* values, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (!isfinite(values[i])) return i;
    return n;
}

size_t firstNonFiniteResultValue(const uint32_t* vr, const double* values, size_t n) {
    for (size_t i = 0; i < n; i++) {
        uint32_t category = referenceCategory(vr[i]);
        // An infinite parameter (0x01000000) is passed over, while an infinite output (0x04000000)
        // is found.
        int result = category == stateVariable || category == derivativeVariable ||
                     category == outputVariable;
        if (result && !isfinite(values[i])) return i;
    }
    return n;
}

int32_t saturatingInteger(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return (int32_t)value;
}

// The cast matters: isalnum is undefined for a negative char.
static int partOfWord(char c) { return isalnum((unsigned char)c) || c == '_' || c == '.'; }

// A NaN prints as "nan" or "-nan" by its sign bit, which depends on how it
// was made (and on the word size): every printed NaN reads "nan". The
// length of the text that remains.
static size_t unsignNaNs(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; in++) {
        // "-nan" becomes "nan", but "x-nan" and "-nano" stay. The match of three letters makes
        // in[4] at worst the terminator, and in[-1] is still the source character, since out never
        // overtakes in.
        int printedNaN = in[0] == '-' && strncmp(in + 1, "nan", 3) == 0 &&
                         (in == text || !partOfWord(in[-1])) && !partOfWord(in[4]);
        if (!printedNaN) *out++ = *in;
    }
    *out = '\0';
    return (size_t)(out - text);
}

void formatWithHeldText(char* text, const char* held, size_t heldLength, const char* format,
                        va_list args) {
    // Leaves at least the terminator's byte for vsnprintf.
    if (heldLength > commonLogTextSize - 1) heldLength = commonLogTextSize - 1;
    memcpy(text, held, heldLength);
    text[heldLength] = '\0';
    int n = vsnprintf(text + heldLength, commonLogTextSize - heldLength, format, args);
    if (n < 0) text[heldLength] = '\0';
    unsignNaNs(text + heldLength);
}

char* appendHeldText(char* buffer, size_t size, char* end, const char* format, va_list args) {
    size_t held = (size_t)(end - buffer);
    long room = (long)(size - 1) - (long)held;
    if (room > 0) {
        int n = vsnprintf(end, (size_t)room + 1, format, args);
        // With size 10 and 4 held, room is 5: up to 4 more characters are accepted, 8 in all. The
        // count is taken before minus signs are dropped.
        if (n > 0 && n < room) return end + unsignNaNs(end);
    }
    // No room, nothing to hold or a text too long: the held text goes.
    buffer[0] = '\0';
    return buffer;
}

char* copyHostString(void* (*allocateMemory)(size_t count, size_t size), const char* text) {
    // The literal is copied too, so the result is always a block from allocateMemory.
    if (text == NULL) text = "<NULL>";
    size_t length = strlen(text);
    if (length > commonCopiedNameLimit) length = commonCopiedNameLimit;
    char* copy = (char*)allocateMemory(length + 1, 1);
    if (copy == NULL) return NULL;
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}
