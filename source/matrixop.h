// Work buffers used like stacks, and the array descriptors that generated
// code and the runtime pass between each other.
#ifndef MATRIXOP_H
#define MATRIXOP_H

#include <stdint.h>

// Gives the model code and the runtime a common vocabulary for work memory: one typed buffer per
// element kind with an end pointer, allocators per kind, and marks that record and restore
// positions. An array descriptor is only a rank with pointers to extents and elements, so copying
// one shares both with the original.
typedef double Real;
typedef int32_t Integer;
typedef const char* String;

enum {
    realBufferCapacity = 7000000,
    integerBufferCapacity = 50000,
    sizeBufferCapacity = 50000,
    stringBufferCapacity = 10000,
    simpleStringCapacity = 100000
};

struct BufferPlace {
    Real* Realbuffer;
    Integer* Integerbuffer;
    Integer* Sizebuffer;
    String* Stringbuffer;
};

// Each place has one pointer per typed buffer. The character position, stringmark, is a separate
// variable with no field here.
struct BufferMark {
    BufferPlace place;
    BufferPlace markedPlace;
};

struct RealArray {
    Integer ndims;
    Integer* dims;
    Real* data;
};

struct IntegerArray {
    Integer ndims;
    Integer* dims;
    Integer* data;
};

struct StringArray {
    Integer ndims;
    Integer* dims;
    String* data;
};

// Declared without bounds, so sizeof cannot be applied to them here; limits come from the End
// pointers or the capacities above.
extern Real Realbuffer[];
extern Integer Integerbuffer[];
extern Integer Sizebuffer[];
extern String Stringbuffer[];
extern Real* const EndRealbuffer;
extern Integer* const EndIntegerbuffer;
extern Integer* const EndSizebuffer;
extern String* const EndStringbuffer;
extern char* stringmark;
extern char* const Endsimplestring;
extern BufferMark currentMark;

Real* allocateReals(Integer n);
Integer* allocateIntegers(Integer n);
Integer* allocateSizes(Integer n);
String* allocateStringPointers(Integer n);

BufferMark saveMark(void);
void restoreMark(BufferMark mark);
void resetMarks(void);

char* allocateString(Integer len);
char* allocateStringOrNull(Integer len);
char* allocateStringRaw(Integer len);

// Number of elements of a descriptor (1 for ndims <= 0).
Integer arrayElementCount(Integer ndims, const Integer* dims);

#endif
