// Fixed arenas used like stacks: a request advances a fill position, marks
// give whole regions back.
#include <stddef.h>

#include "matrixop.h"
#include "messages.h"

// Hands out memory from fixed arrays by moving a fill position forward, with no way to free a
// single block. The four element arenas share currentMark, which saveMark and restoreMark save and
// put back in nested, last-in first-out order. Characters come from a separate area with its own
// position, stringmark, which only resetMarks takes back. A request that does not fit yields NULL,
// after an assertion except in allocateStringOrNull.
Real Realbuffer[realBufferCapacity];
Integer Integerbuffer[integerBufferCapacity];
Integer Sizebuffer[sizeBufferCapacity];
String Stringbuffer[stringBufferCapacity];
Real* const EndRealbuffer = Realbuffer + realBufferCapacity;
Integer* const EndIntegerbuffer = Integerbuffer + integerBufferCapacity;
Integer* const EndSizebuffer = Sizebuffer + sizeBufferCapacity;
String* const EndStringbuffer = Stringbuffer + stringBufferCapacity;

static char simplestring[simpleStringCapacity];
char* stringmark = simplestring;
char* const Endsimplestring = simplestring + simpleStringCapacity;

static const BufferMark startMark = {{Realbuffer, Integerbuffer, Sizebuffer, Stringbuffer},
                                     {Realbuffer, Integerbuffer, Sizebuffer, Stringbuffer}};

// place holds the current fill positions, markedPlace those at the latest saveMark.
BufferMark currentMark = startMark;

// Advances *position by n elements when that stays strictly below end. A
// refused request (negative n, or overflow) leaves the position past the end,
// so every further request fails until a restore; positions are compared as
// element counts so that no pointer is formed outside the arena.
template <typename T>
static T* takeElements(T*& position, T* start, T* end, Integer n, const char* conditionText,
                       const char* message) {
    T* result = position;
    ptrdiff_t used = position - start;
    ptrdiff_t capacity = end - start;
    // With capacity 10 and 7 used, n = 2 passes and n = 3 is refused, so the last element is not
    // handed out.
    if (n < 0 || used > capacity || (ptrdiff_t)n >= capacity - used) {
        // With the position at end, used equals capacity and even n = 0 is refused. It is set
        // before the assertion in case that does not return.
        position = end;
        runtimeAssert(0, conditionText, message);
        return NULL;
    }
    position = result + n;
    return result;
}

Real* allocateReals(Integer n) {
    return takeElements(currentMark.place.Realbuffer, Realbuffer, EndRealbuffer, n,
                        "currentMark.place.Realbuffer<EndRealbuffer",
                        "Out of memory for reals\nIt could due to too large matrices, infinite "
                        "recursion, or uninitialized variables.\nYou can increase the size of "
                        "'Realbuffer' in varnok/source/matrixop.");
}

Integer* allocateIntegers(Integer n) {
    return takeElements(currentMark.place.Integerbuffer, Integerbuffer, EndIntegerbuffer, n,
                        "currentMark.place.Integerbuffer<EndIntegerbuffer",
                        "Out of memory for integers\nIt could due to too large matrices, infinite "
                        "recursion, or uninitialized variables.\nYou can increase the size of "
                        "'Integerbuffer' in varnok/source/matrixop.");
}

Integer* allocateSizes(Integer n) {
    return takeElements(currentMark.place.Sizebuffer, Sizebuffer, EndSizebuffer, n,
                        "currentMark.place.Sizebuffer<EndSizebuffer",
                        "Out of memory for array dimensions\nIt could due to too many matrices, "
                        "infinite recursion, or uninitialized variables.\nYou can increase the "
                        "size of 'Sizebuffer' in varnok/source/matrixop.");
}

String* allocateStringPointers(Integer n) {
    return takeElements(currentMark.place.Stringbuffer, Stringbuffer, EndStringbuffer, n,
                        "currentMark.place.Stringbuffer<EndStringbuffer",
                        "Out of memory for strings\nIt could due to too large matrices, infinite "
                        "recursion, or uninitialized variables.\nYou can increase the size of "
                        "'Stringbuffer' in varnok/source/matrixop.");
}

// The returned copy still holds the outer markedPlace, so restoring it brings back the enclosing
// mark as well as the positions.
BufferMark saveMark(void) {
    BufferMark saved = currentMark;
    currentMark.markedPlace = currentMark.place;
    return saved;
}

// Blocks allocated since the matching saveMark may be overwritten by later requests, so pointers
// to them must no longer be used.
void restoreMark(BufferMark mark) { currentMark = mark; }

void resetMarks(void) {
    currentMark = startMark;
    stringmark = simplestring;
}

static int stringFits(Integer len) {
    // One byte is for the terminator: with 10 bytes left, len 8 fits and len 9 does not. The wider
    // type keeps len + 1 from overflowing.
    return len >= 0 && (ptrdiff_t)len + 1 < Endsimplestring - stringmark;
}

// A refusal leaves stringmark unchanged, so a shorter text can still succeed afterwards. The bytes
// are not initialized.
char* allocateStringRaw(Integer len) {
    if (!stringFits(len)) {
        runtimeAssert(0, "stringmark+len+1<Endsimplestring", "Room to allocate string");
        return NULL;
    }
    char* result = stringmark;
    stringmark += len + 1;
    return result;
}

char* allocateString(Integer len) {
    char* result = allocateStringRaw(len);
    if (result) result[0] = '\0';
    return result;
}

// Testing first lets the caller report the shortage itself, without the assertion in
// allocateStringRaw.
char* allocateStringOrNull(Integer len) {
    if (!stringFits(len)) return NULL;
    return allocateString(len);
}

// Dimensions 2, 3 and 4 give 24, a zero dimension gives 0, and ndims 0 gives 1.
Integer arrayElementCount(Integer ndims, const Integer* dims) {
    Integer count = 1;
    for (Integer i = 0; i < ndims; ++i) count *= dims[i];
    return count;
}
