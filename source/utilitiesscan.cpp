// Scanners of numbers, string literals and identifiers out of a string,
// with 1-based indices. A failed scan answers nextIndex = startIndex.
#include <string.h>

#include "builtins.h"
#include "utilities.h"

// Longest number text handed to the "C"-locale conversion (characters).
enum { numberTextLimit = 100 };

// Reads one token at a 1-based index of a text and tells where the next scan can go on. Each
// scanner first sets its outputs to the failure answer, then checks the start, skips white space
// and measures the token by moving an index. Numbers are copied into a local buffer for
// conversion, texts into the simple-string area. The outputs change only after the last step has
// succeeded, so an early return at any point leaves a consistent failure.
static inline char at(String string, Integer i) { return string[i - 1]; }

// A start index that points into the string or at its terminator; anything
// else is a failed scan rather than a read outside the text.
static int validStart(String string, Integer startIndex) {
    // For "ab" the indices 1 to 3 pass, 3 being the terminator, and 4 fails.
    return string && startIndex >= 1 && (size_t)startIndex <= strlen(string) + 1;
}

// Needs an index already accepted by validStart; it stops at the terminator at the latest. The
// cast to unsigned char keeps bytes above 127 from reaching the character test as negative values.
Integer skipWhiteSpace(String string, Integer i) {
    while (at(string, i) != '\0' && isspaceC((unsigned char)at(string, i))) ++i;
    return i;
}

// The terminator is not a digit, so the count ends within the text, and it is 0 when i is not at a
// digit.
Integer countDigits(String string, Integer i) {
    Integer count = 0;
    while (isdigitC((unsigned char)at(string, i + count))) ++count;
    return count;
}

// Copies length characters from the 1-based index first, hence the - 1.
static char* copyText(String string, Integer first, Integer length) {
    char* text = allocateString(length);
    if (!text) return NULL;
    memcpy(text, string + first - 1, (size_t)length);
    text[length] = '\0';
    return text;
}

// For "  -42," from index 1, i becomes 3, sign 1 and digits 2; the text "-42" is converted and
// nextIndex is 3 + 1 + 2 = 6, the comma.
void scanIntegerValue(String string, Integer startIndex, Integer isUnsigned, Integer* nextIndex,
                      Integer* value) {
    *nextIndex = startIndex;
    *value = 0;
    if (!validStart(string, startIndex)) return;
    Integer i = skipWhiteSpace(string, startIndex);
    Integer sign = (at(string, i) == '+' || at(string, i) == '-') ? 1 : 0;
    // A sign is refused when isUnsigned is 1, and a value other than 0 or 1 fails the scan.
    if (!(isUnsigned == 0 || (isUnsigned == 1 && sign == 0))) return;
    Integer digits = countDigits(string, i + sign);
    // At most 99 characters pass, which leaves room for the terminator in text.
    if (digits <= 0 || sign + digits >= numberTextLimit) return;
    char after = at(string, i + sign + digits);
    // Digits that run on into a fraction or exponent belong to a real: "12.5" fails here instead
    // of giving 12.
    if (after != '\0' && (after == '.' || after == 'e' || after == 'E')) return;
    char text[numberTextLimit];
    memcpy(text, string + i - 1, (size_t)(sign + digits));
    text[sign + digits] = '\0';
    int32_t number = 0;
    if (scanIntegerC(text, &number) != 1) return;
    *value = number;
    *nextIndex = i + sign + digits;
}

// For "1.5e-3x" from index 1, length grows to 1, 2 and 3 over "1.5", then to 6 over "e-3", and
// nextIndex is 7, the x.
void scanRealValue(String string, Integer startIndex, Integer isUnsigned, Integer* nextIndex,
                   Real* value) {
    *nextIndex = startIndex;
    *value = 0.0;
    if (!validStart(string, startIndex)) return;
    Integer i = skipWhiteSpace(string, startIndex);
    Integer length = 0;
    if (at(string, i) == '+' || at(string, i) == '-') {
        if (isUnsigned == 1) return;
        length = 1;
    }
    length += countDigits(string, i + length);
    if (at(string, i + length) == '.') {
        length += 1;
        length += countDigits(string, i + length);
    }
    if (at(string, i + length) == 'e' || at(string, i + length) == 'E') {
        length += 1;
        if (at(string, i + length) == '+' || at(string, i + length) == '-') length += 1;
        Integer exponentDigits = countDigits(string, i + length);
        // An exponent letter without digits fails the whole scan: "2e" does not give 2.
        if (exponentDigits == 0) return;
        length += exponentDigits;
    }
    if (length < 1 || length >= numberTextLimit) return;
    char text[numberTextLimit];
    memcpy(text, string + i - 1, (size_t)length);
    text[length] = '\0';
    double number = 0.0;
    // The measuring above also lets a lone sign or point through, so the conversion has the last
    // word on whether this is a number.
    if (scanRealC(text, &number) != 1) return;
    *value = number;
    *nextIndex = i + length;
}

void scanStringLiteralText(String string, Integer startIndex, Integer* nextIndex, String* text) {
    *nextIndex = startIndex;
    *text = "";
    if (!validStart(string, startIndex)) return;
    Integer i = skipWhiteSpace(string, startIndex);
    if (at(string, i) != '"') return;
    // A quote right after a backslash does not close the literal. For "ab" in quotes from index 1,
    // j stops at 4, length is 2 and nextIndex is 5. Backslashes are copied as they stand.
    Integer j = i + 1;
    while (at(string, j) != '\0' && !(at(string, j) == '"' && at(string, j - 1) != '\\')) ++j;
    if (at(string, j) == '\0') return;
    Integer length = j - i - 1;
    // An empty literal gives the same answer as a failed scan, with nextIndex left at startIndex.
    if (length == 0) return;
    char* copy = copyText(string, i + 1, length);
    if (!copy) return;
    *text = copy;
    *nextIndex = j + 1;
}

void scanIdentifierText(String string, Integer startIndex, Integer* nextIndex, String* text) {
    *nextIndex = startIndex;
    *text = "";
    if (!validStart(string, startIndex)) return;
    Integer i = skipWhiteSpace(string, startIndex);
    // The first character must be a letter; digits and underscores count only after it, so "x_1 "
    // gives three characters and "_x" fails.
    if (!isalphaC((unsigned char)at(string, i))) return;
    Integer j = i + 1;
    while (isalphaC((unsigned char)at(string, j)) || isdigitC((unsigned char)at(string, j)) ||
           at(string, j) == '_')
        ++j;
    char* copy = copyText(string, i, j - i);
    if (!copy) return;
    *text = copy;
    *nextIndex = j;
}

// The inner routine sets both outputs before it can return, so result is filled on failure too;
// the other wrappers rely on the same.
ScanIntegerResult scanInteger(String string, Integer startIndex, Integer isUnsigned) {
    ScanIntegerResult result;
    scanIntegerValue(string, startIndex, isUnsigned, &result.nextIndex, &result.value);
    return result;
}

ScanRealResult scanReal(String string, Integer startIndex, Integer isUnsigned) {
    ScanRealResult result;
    scanRealValue(string, startIndex, isUnsigned, &result.nextIndex, &result.value);
    return result;
}

ScanTextResult scanStringLiteral(String string, Integer startIndex) {
    ScanTextResult result;
    scanStringLiteralText(string, startIndex, &result.nextIndex, &result.text);
    return result;
}

ScanTextResult scanIdentifier(String string, Integer startIndex) {
    ScanTextResult result;
    scanIdentifierText(string, startIndex, &result.nextIndex, &result.text);
    return result;
}
