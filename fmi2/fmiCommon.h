// Pieces that the FMI 2.0 and FMI 1.0 interfaces share: value-reference
// decoding, the saturating integer read, the held ("pending") text in front
// of the next logged message, and the copy of the host's instance name.
// Nothing here knows either interface's types or instance record.
#ifndef FMICOMMON_H
#define FMICOMMON_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// A value reference: index in bits 0-23, category in bits 24-27, required
// request level in bits 28-31.
static inline uint32_t referenceIndex(uint32_t vr) { return vr & 0xFFFFFFu; }
static inline uint32_t referenceCategory(uint32_t vr) { return (vr >> 24) & 0xFu; }
static inline int32_t referenceLevel(uint32_t vr) { return (int32_t)(vr >> 28); }
// Largest required level over a list of references (0 for none).
int32_t highestReferenceLevel(const uint32_t* vr, size_t nvr);

// A stored double read as an integer: truncated toward zero; NaN reads as 0,
// values beyond the 32-bit range as INT32_MAX or INT32_MIN.
int32_t saturatingInteger(double value);

// Messages are formatted into this many characters, the held text first.
enum { commonLogTextSize = 4095, commonCopiedNameLimit = 1024 };

// Writes the held text (heldLength characters) followed by the formatted
// message into text[commonLogTextSize], cut to fit.
void formatWithHeldText(char* text, const char* held, size_t heldLength, const char* format,
                        va_list args) __attribute__((format(printf, 4, 0)));

// Appends a formatted text to the held text of a buffer of `size` bytes
// (at most size-2 characters held). Returns the new end; an append that
// does not fit, or fails, empties the held text and returns the start.
char* appendHeldText(char* buffer, size_t size, char* end, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Names and escape characters of the three numeric kinds in messages.
struct FmiAccessKind {
    const char* getName;
    const char* setName;
    char escape;
};
extern const FmiAccessKind realAccess;
extern const FmiAccessKind integerAccess;
extern const FmiAccessKind booleanAccess;

// Tail of the refusals of the status queries.
extern const char* const asynchronousStepText;

// Argument checks of the exports, for an interface whose local `instance`
// is its record and whose `refuse`(instance, function, argument name)
// reports the null argument and answers the status.
#define FMI_CHECK_ARRAY(array, count, function, refuse) \
    if ((array) == NULL && (count) != 0) return refuse(instance, function, #array)
#define FMI_CHECK_POINTER(pointer, function, refuse) \
    if ((pointer) == NULL) return refuse(instance, function, #pointer)

// Releases the non-null blocks in order.
void releaseHostBlocks(void (*freeMemory)(void*), void* const blocks[], size_t count);

// Copy of a host text in host memory: NULL becomes "<NULL>", at most
// commonCopiedNameLimit characters are kept. NULL when allocation fails.
char* copyHostString(void* (*allocateMemory)(size_t count, size_t size), const char* text);

#endif
