// Numbered error texts of the stand-alone simulator, their reporters and
// the block dispatcher.
#include <stdio.h>
#include <string.h>

#include "builtins.h"
#include "dsblock5.h"
#include "messages.h"
#include "simulatorservices.h"

// Turns numeric error codes into texts and sends them to the log channel. A report enters through
// reportSimulatorError, which unpacks the code from bytes, or directly through dserru_, which
// picks the table entry. formatSimulatorError then fills the entry's directives from separate
// lists of integers, reals and texts, and servicesPrint adds the header for the level. selectBlock
// accepts block 1 alone, resets it through resetBlock, and reports other numbers along the same
// path. Formatting keeps no state between calls, while the reset depends on simulatorEnvironment.
#define NO_TEXT(n) "No error text available (wrong error number " #n ").\n"
// The %s takes the first text the caller passes, so entries built on this prefix need the DSblock
// name at the head of the text list.
#define BLOCKB "Error in DSblock %s, when calling subroutine blockB\nwith iopt=2: "
#define AUX(name) "Error in DSblock auxiliary subroutine " name ":\n"

// The position is the meaning: entry k belongs to code 1000 + k, so the NO_TEXT lines hold places
// and must not be removed. Entry 0 serves codes outside the table. The directives must stay within
// %d, %e and %s, because formatSimulatorError fills in no others and accepts no width or
// precision. An entry dropped by mistake would still compile and leave a null pointer at the end.
const char* const simulatorErrorTable[simulatorErrorEntries] = {
    "No error text available (wrong error number %d).\n",
    BLOCKB "Argument INFO(1) (= %d) has to be\nin the range 0 <= INFO(1) <= 3.\n",
    BLOCKB "Argument INFO(2) (= %d) has to be\n0 or 1.\n",
    BLOCKB "Argument SIG(%d) (= %d) has to be\nnon-negative.\n",
    BLOCKB "Argument DIM(%d) (= %d) has to be\nnon-negative.\n",
    BLOCKB "The arguments DIM(1) (= %d), DIM(12) (= %d),\nDIM(13) (= %d) and DIM(14) (= %d) "
           "are not compatible.\n",
    BLOCKB "The arguments DIM(1) (= %d), DIM(12) (= %d),\nDIM(13) (= %d), DIM(14) (= %d) and "
           "DIM(15) (= %d)\nare not compatible.\n",
    BLOCKB "The arguments DIM(1) (= %d), DIM(12) (= %d) and\nDIM(13) (= %d) are not "
           "compatible.\n",
    BLOCKB "Argument INFO(3) (= %d) has to be\n0 or 1.\n",
    BLOCKB "Vector SUBNAM is too short\n(dimension = %d, required = %d).\n",
    "Error should never occur:\nBlock identifier IDBLO (= %d) is not in the range\n"
    "1 <= IDBLO <= %d.\n",
    "DSblock %s is not defined.\n",
    NO_TEXT(12),
    NO_TEXT(13),
    NO_TEXT(14),
    AUX("BLO3DD") "Argument TYPE (= %d) is out of range.\n",
    AUX("BLO3DD") "Argument DVAL (= %e) has to be positive.\n",
    AUX("BLO3DE") "BLO3DE may only be called in subroutine blockB.\n",
    AUX("BLO3DE") "The length of the x-scaling vector (= %d) is wrong\n(required length = %d).\n",
    AUX("BLO3DE") "Argument TYPE (= %d) has to be 1.\n",
    NO_TEXT(20),
    AUX("BLO3DI") "Argument TYPE (= %d) is out of range.\n",
    AUX("BLO3DI") "Argument IVAL (= %d) has to be > 0.\n",
    AUX("BLO3DI") "Argument IVAL (= %d) has to be >= 0.\n",
    AUX("BLO3DI") "Argument IVAL (= %d) has to be 0 or 1.\n",
    AUX("BLO3DI") "Argument IVAL (= %d) has to be in the range 1 <= IVAL <= 3.\n",
    AUX("BLO3DI") "Argument IVAL (= %d) has to be 2 or 3.\n",
    AUX("BLO3DI") "Argument IVAL (= %d) has to be >= 0.\n",
    NO_TEXT(28),
    NO_TEXT(29),
    NO_TEXT(30),
    AUX("BLO3UX") "Argument GU (= %d) is out of range.\n",
    AUX("BLO3UX") "Argument GXD (= %d) is out of range.\n",
    AUX("BLO3UX") "Argument KXD (= %d) is out of range.\n",
    AUX("BLO3SID") "Argument TYPE (= %d) is out of range.\n",
    AUX("BLO3SII") "Argument TYPE (= %d) is out of range.\n",
    AUX("BLO3MD") "BLO3MD is called at the wrong place.\n",
    AUX("BLO3MI") "BLO3MI is called at the wrong place.\n",
    AUX("BLO3Rx") "Argument NDIM (= %d) is out of range.\n",
    AUX("BLO3Rx") "Argument DIM(%d) (= %d) has to be non-negative.\n",
    AUX("BLO3Rx") "Too many parameters defined\n(maximum number of parameters: %d).\n",
    AUX("BLO3Rx") "Too many parameter elements defined\n"
                  "(maximum number of parameter elements: %d).\n",
    "Error in DSblock %s:\nNot enough parameters defined\n(defined: %d, required: %d).\n",
    "Error in DSblock %s:\nNot enough parameter elements defined\n"
    "(defined: %d, required: %d).\n",
    NO_TEXT(44),
    AUX("BLO3Tx") "Argument NDIM (= %d) is out of range.\n",
    AUX("BLO3Tx") "Argument DIM(%d) (= %d) has to be non-negative.\n",
    AUX("BLO3Tx") "Too many signals defined\n(maximum number of signals: %d).\n",
    AUX("BLO3Sx") "The signal category (= %d) is full\n(maximum number of signals: %d).\n",
    NO_TEXT(49),
    NO_TEXT(50),
    "Error in DSblock %s:\nNot enough signals defined\n(defined: %d, required: %d).\n",
    "Error in DSblock %s:\nNot enough signal elements defined\n(defined: %d, required: %d).\n",
    AUX("BLOLUB") "No more logical unit numbers available\n(maximum number of unit numbers: %d).\n",
};

void servicesPrint(int32_t level, const char* text) {
    const char* model = runtimeEnvironment.modelName ? runtimeEnvironment.modelName : "";
    char header[300];
    if (level == 1 || level == 2) {
        // The name is cut at 200 characters so that the longest header fits the 300 bytes with its
        // line ends.
        snprintf(header, sizeof header,
                 level == 1 ? "\n... Warning message from %.200s\n"
                            : "\n... Error message from %.200s\n",
                 model);
        logOutput(level, header);
    }
    logOutput(level, text);
    if (level == 1 || level == 2) logOutput(level, "\n");
}

// Appends at most the room left; the result stays terminated.
static void append(char* target, size_t size, size_t* used, const char* text, size_t length) {
    // One byte is kept for the terminator: with size 2000 at most 1999 characters are stored, and
    // further text is dropped silently.
    if (*used + 1 >= size) return;
    size_t room = size - 1 - *used;
    if (length > room) length = room;
    memcpy(target + *used, text, length);
    *used += length;
    target[*used] = '\0';
}

// Walks the format by hand instead of passing it to printf, since the arguments come as three
// arrays with their own counters. Each directive takes the next value of its own kind, so the
// order between kinds does not matter: "%s %d %s" uses texts 0 and 1 and integer 0. The result is
// cut at 1999 characters.
void formatSimulatorError(int32_t level, const char* routine, const char* format,
                          const double* reals, int32_t realCount, const int32_t* integers,
                          int32_t integerCount, const char* text, int32_t textCount,
                          int32_t textLength) {
    (void)routine;
    char result[2000];
    size_t used = 0;
    result[0] = '\0';
    int32_t nextReal = 0, nextInteger = 0, nextText = 0;
    const char* nextZeroText = text;
    for (const char* c = format; *c; ++c) {
        // A lone % at the end of the format is copied as an ordinary character; the test also
        // keeps the step over two characters below from passing the terminator.
        if (*c != '%' || c[1] == '\0') {
            append(result, sizeof result, &used, c, 1);
            continue;
        }
        char number[64];
        char kind = c[1];
        if (kind == 'd' && integers && nextInteger < integerCount) {
            int n = snprintf(number, sizeof number, "%ld", (long)integers[nextInteger++]);
            append(result, sizeof result, &used, number, (size_t)n);
        } else if (kind == 'e' && reals && nextReal < realCount) {
            // In the "C" locale, as the statistics lines.
            int n = sprintfC(number, sizeof number, "%e", reals[nextReal++]);
            append(result, sizeof result, &used, number, (size_t)n);
        } else if (kind == 's' && text && nextText < textCount) {
            // Fixed-length pieces lie at multiples of textLength and may lack a terminator, so the
            // scan is bounded by the length. With textLength 4 and "ab  cd  " the two pieces print
            // as "ab" and "cd".
            if (textLength > 0) {
                const char* piece = text + (size_t)nextText * (size_t)textLength;
                size_t length = 0;
                while ((int32_t)length < textLength && piece[length]) ++length;
                // Padding is trimmed from the end only; leading blanks stay part of the text.
                while (length > 0 && (piece[length - 1] == ' ' || piece[length - 1] == '\t' ||
                                      piece[length - 1] == '\n' || piece[length - 1] == '\r'))
                    --length;
                append(result, sizeof result, &used, piece, length);
            } else {
                // Here the texts follow one another, each with its own terminator, so the next one
                // starts length + 1 bytes further on. textCount must not exceed the texts really
                // present, or the walk leaves the buffer.
                size_t length = strlen(nextZeroText);
                append(result, sizeof result, &used, nextZeroText, length);
                nextZeroText += length + 1;
            }
            ++nextText;
        } else {
            // Copies both characters when the kind is unknown or its list is used up. This also
            // means "%%" comes out as two percent signs.
            append(result, sizeof result, &used, c, 2);
        }
        // Skips the kind letter; the loop's own increment skips the %.
        ++c;
    }
    servicesPrint(level, result);
}

void dserru_(const int32_t* level, const int32_t* code, const double* reals,
             const int32_t* realCount, const int32_t* integers, const int32_t* integerCount,
             const char* text, const int32_t* textCount, int32_t textLength) {
    // Codes 1001 to 1053 map to entries 1 to 53, so 1011 selects entry 11, "DSblock %s is not
    // defined."
    int32_t entry = (*code >= 1001 && *code <= 1053) ? *code - 1000 : 0;
    // For a code outside the range the caller's lists are ignored, and the code itself becomes the
    // single integer that entry 0 prints.
    if (entry == 0) {
        formatSimulatorError(*level, "dserru_", simulatorErrorTable[0], NULL, 0, code, 1, NULL, 0,
                             0);
        return;
    }
    // A null count is read as 0, which leaves the directives of that kind unfilled instead of
    // reading the list.
    formatSimulatorError(*level, "dserru_", simulatorErrorTable[entry], reals,
                         realCount ? *realCount : 0, integers, integerCount ? *integerCount : 0,
                         text, textCount ? *textCount : 0, textLength);
}

void reportSimulatorError(const char* type, const char* message, const int32_t* level,
                          const int32_t* integers, const int32_t* ignored, const double* reals,
                          const char* text, const int32_t* typeLength, const int32_t* integerCount,
                          const int32_t* realCount, const int32_t* textCount, const int32_t* unused,
                          int32_t messageLength, int32_t textLength, int32_t routineLength) {
    (void)message, (void)ignored, (void)unused, (void)messageLength, (void)routineLength;
    // The code is the type text's first bytes, little-endian; bytes the
    // caller did not pass count as 0.
    uint32_t code = 0;
    int32_t length = typeLength ? *typeLength : 0;
    // Stops at the given length, at four bytes or at a null type. The bytes 0xF3 0x03 give 0xF3 +
    // 0x03 * 256 = 1011. The cast to unsigned char keeps bytes above 127 from being sign-extended
    // over the higher ones.
    for (int32_t k = 0; k < length && k < 4 && type; ++k)
        code |= (uint32_t)(unsigned char)type[k] << (8 * k);
    int32_t codeValue = (int32_t)code;
    // Levels here are one lower than those of servicesPrint: 0 becomes a warning (1) and 1 becomes
    // an error (2).
    int32_t raised = *level + 1;
    dserru_(&raised, &codeValue, reals, realCount, integers, integerCount, text, textCount,
            textLength);
}

void resetBlock(void) {
    // An environment left all zero takes the first branch. In the other modes a null blockReset
    // means that nothing is reset.
    if (simulatorEnvironment.blockMode < 2)
        resetModelArrays();
    else if (simulatorEnvironment.blockReset)
        simulatorEnvironment.blockReset();
}

void selectBlock(const int32_t* blockNumber, void* context, int32_t* status) {
    (void)context;
    // On success the status is 0 after the reset; on failure it is 999 and no block has been
    // touched.
    if (*blockNumber == 1) {
        resetBlock();
        *status = 0;
        return;
    }
    // The one byte "e" unpacks to code 101, which lies outside the table, so the printed text is
    // entry 0 with that number.
    static const char type[] = "e";
    static const char message[] = "Desired DSblock number doesn't exist.";
    static const char routine[] = "DSBLOCK";
    // Raised by one in reportSimulatorError, this prints under the error header.
    const int32_t level = 1;
    const int32_t integers[2] = {*blockNumber, 1};
    const int32_t integerCount = 2, none = 0, typeLength = 1;
    reportSimulatorError(type, message, &level, integers, &none, NULL, NULL, &typeLength,
                         &integerCount, &none, &none, &none, (int32_t)strlen(message), 0,
                         (int32_t)strlen(routine));
    *status = 999;
}
