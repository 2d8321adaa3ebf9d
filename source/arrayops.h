// Operations on array descriptors for generated code: checked element
// addressing, dimension queries, assignment and fills, string arrays,
// sub-array views, a column builder and field gathers out of record arrays.
//
// A failed check is a fatal model error (runtimeAssert); it does not return.
// New results live in the work buffers until the caller restores its mark
// or resetTemporaries runs.
#ifndef ARRAYOPS_H
#define ARRAYOPS_H

#include <stdarg.h>

#include "matrixop.h"

// Row-major offset of the n indices in `indices` (each checked against its
// dimension).
Integer ArrayIndexOffset(Integer n, const Integer* dims, va_list indices);
// Address of element (j1, ..., jndims); one 32-bit index per dimension.
Real* RealElementAddress(RealArray a, ...);

// Size of dimension i (1-based). The pointer forms copy the descriptor and
// forward.
Integer ArraySize(RealArray a, Integer i);
Integer ArraySize(IntegerArray a, Integer i);
Integer ArraySize(StringArray a, Integer i);
Integer ArraySizeOf(const RealArray* a, Integer i);
Integer ArraySizeOf(const IntegerArray* a, Integer i);
Integer ArraySizeOf(const StringArray* a, Integer i);

// Vector of all dimension sizes (dims in Sizebuffer, elements in
// Integerbuffer).
IntegerArray ArraySizes(RealArray a);
IntegerArray ArraySizes(IntegerArray a);
IntegerArray ArraySizes(StringArray a);
// Sizes of an array of records without its record-storage dimension.
IntegerArray RecordArraySizes(RealArray a);

// Product of the dimensions, 1 when ndims <= 0.
Integer NumberOfElements(RealArray a);
Integer NumberOfElements(IntegerArray a);
Integer NumberOfElements(StringArray a);

// Same ndims and every dimension equal.
Integer RealMatchingSizes(RealArray a, RealArray b);
void RealAssign(RealArray a, RealArray b);
RealArray RealFill(RealArray a, Real value);
StringArray StringFill(StringArray a, String value);
// ndims, then ndims 32-bit sizes; elements are left uninitialised.
StringArray StringArrayNew(Integer ndims, ...);

// View of the sub-array left when the first k indices are fixed; block is
// the 0-based row-major offset of those indices. Nothing is copied or
// checked; the pointer form copies the descriptor and forwards.
RealArray ArraySlice(RealArray a, Integer k, Integer block);
RealArray ArraySliceOf(const RealArray* a, Integer k, Integer block);

// Increments *column, then writes that column (1-based) of the row-major
// matrix m with `columns` columns: rows 1..n get v[i-1] for i <= len and
// 0.0 after that.
void RealAppendColumn(Real* m, Integer columns, Integer n, Integer* column, const Real* v,
                      Integer len);

// Gathers the field at byte offset `offset` of every record of a (k+1
// dimensions, the last one the record size in 8-byte words).
RealArray RealFieldGather(RealArray a, Integer offset);
IntegerArray IntegerFieldGather(RealArray a, Integer offset);
StringArray StringFieldGather(RealArray a, Integer offset);
RealArray RealArrayFieldGather(RealArray a, Integer offset);
IntegerArray IntegerArrayFieldGather(RealArray a, Integer offset);
StringArray StringArrayFieldGather(RealArray a, Integer offset);

#endif
