// Work-buffer arenas: exact capacities, failure messages and marks.
#include <gtest/gtest.h>

#include "capture.h"
#include "dsblock5.h"
#include "matrixop.h"
#include "messages.h"

namespace {

// Checks the temporary-storage arenas: typed buffers for reals, integers, sizes and string
// pointers, and a separate area for characters. Allocation moves a current mark forward, saveMark
// and restoreMark bring the typed marks back, and resetTemporaries empties the arenas. The marks
// are global, so each test begins with a reset. This text is compared in full once; the table of
// buffers compares the first line of each message.
const char* realsMessage =
    "Out of memory for reals\nIt could due to too large matrices, infinite recursion, or "
    "uninitialized variables.\nYou can increase the size of 'Realbuffer' in "
    "varnok/source/matrixop.";

TEST(WorkBuffers, TypedBuffersNeverHandOutTheirLastElement) {
    struct Case {
        // Lambdas without captures convert to this pointer type, so one loop can drive four
        // allocators with different result types.
        void* (*allocate)(Integer);
        Integer capacity;
        const char* condition;
        const char* firstLine;
    };
    Case cases[] = {
        {[](Integer n) { return (void*)allocateReals(n); }, realBufferCapacity,
         "currentMark.place.Realbuffer<EndRealbuffer", "Out of memory for reals"},
        {[](Integer n) { return (void*)allocateIntegers(n); }, integerBufferCapacity,
         "currentMark.place.Integerbuffer<EndIntegerbuffer", "Out of memory for integers"},
        {[](Integer n) { return (void*)allocateSizes(n); }, sizeBufferCapacity,
         "currentMark.place.Sizebuffer<EndSizebuffer", "Out of memory for array dimensions"},
        {[](Integer n) { return (void*)allocateStringPointers(n); }, stringBufferCapacity,
         "currentMark.place.Stringbuffer<EndStringbuffer", "Out of memory for strings"},
    };
    for (const Case& c : cases) {
        resetTemporaries();
        startCapture();
        void* first = c.allocate(0);
        EXPECT_EQ(c.allocate(0), first);  // zero elements do not move
        // The largest request that fits: the mark has to stay below the end pointer, so a request
        // for the full capacity fails after the reset.
        EXPECT_NE(c.allocate(c.capacity - 1), nullptr);
        resetTemporaries();
        errorStatus = 0;
        EXPECT_EQ(c.allocate(c.capacity), nullptr);
        EXPECT_EQ(errorStatus, 1);
        ASSERT_EQ(capturedTexts().size(), 3u) << c.condition;
        EXPECT_EQ(capturedTexts()[0], c.condition);
        EXPECT_EQ(capturedTexts()[2].substr(0, strlen(c.firstLine)), c.firstLine);
        // Every further request fails until a reset.
        EXPECT_EQ(c.allocate(0), nullptr);
        // After an overflow a negative count must not move the mark back into range and revive the
        // buffer.
        EXPECT_EQ(c.allocate(-1), nullptr);
        resetTemporaries();
        EXPECT_EQ(c.allocate(1), first);
        // Negative counts are refused like an overflow.
        resetTemporaries();
        EXPECT_EQ(c.allocate(-5), nullptr);
    }
    resetTemporaries();
    startCapture();
    allocateReals(realBufferCapacity);
    EXPECT_EQ(capturedTexts()[2], realsMessage);
}

TEST(WorkBuffers, NestedMarksRestoreExactPositions) {
    resetTemporaries();
    Real* a = allocateReals(5);
    BufferMark outer = saveMark();
    Real* b = allocateReals(7);
    Integer* i = allocateIntegers(3);
    BufferMark inner = saveMark();
    // A mark holds two positions: where it was taken, and the place marked by the save before it.
    // The inner one therefore remembers the outer position.
    EXPECT_EQ(inner.markedPlace.Realbuffer, outer.place.Realbuffer);
    allocateReals(11);
    allocateSizes(2);
    restoreMark(inner);
    EXPECT_EQ(currentMark.place.Realbuffer, b + 7);
    EXPECT_EQ(currentMark.place.Integerbuffer, i + 3);
    // No sizes were allocated before the inner mark, so its restore goes back to the start of that
    // buffer.
    EXPECT_EQ(currentMark.place.Sizebuffer, Sizebuffer);
    restoreMark(outer);
    EXPECT_EQ(currentMark.place.Realbuffer, a + 5);
    EXPECT_EQ(currentMark.place.Integerbuffer, Integerbuffer);
}

TEST(WorkBuffers, StringsSurviveMarkRestoresAndFailWhenFull) {
    resetTemporaries();
    startCapture();
    BufferMark mark = saveMark();
    char* s = allocateString(0);
    EXPECT_STREQ(s, "");
    // The empty string above took one character for its terminator. Restoring a mark does not give
    // it back, unlike the typed buffers.
    char* before = stringmark;
    restoreMark(mark);
    EXPECT_EQ(stringmark, before);
    EXPECT_NE(allocateString(simpleStringCapacity - 3), nullptr);  // 1 + 99,998 used
    // One character is left, but the mark must stay below the end, so even an empty string fails.
    // This variant returns null without a message; allocateString below reports the same failure.
    EXPECT_EQ(allocateStringOrNull(0), nullptr);
    EXPECT_EQ(stringmark, Endsimplestring - 1);
    EXPECT_TRUE(capturedTexts().empty());
    errorStatus = 0;
    EXPECT_EQ(allocateString(0), nullptr);
    EXPECT_EQ(capturedTexts()[0], "stringmark+len+1<Endsimplestring");
    EXPECT_EQ(capturedTexts()[2], "Room to allocate string");
    // The failed request leaves the mark where it was.
    EXPECT_EQ(stringmark, Endsimplestring - 1);
    resetTemporaries();
    EXPECT_NE(allocateStringRaw(10), nullptr);
}

}  // namespace
