// Array operations on the descriptors of matrixop.h.
#include "arrayops.h"

#include <string.h>

#include "messages.h"

// Provides 1-based, row-major element addressing, shape queries, fills, views and field gathers
// over descriptors made of ndims, dims and data. Descriptors travel by value but their pointers
// are shared, so fills and assignments reach the caller's elements. Functions that build a new
// array settle its dims first, derive the element count from them and only then allocate data.
// Gathers find a field by its byte offset within each record; an array field is reached through a
// descriptor stored in the record, and its elements are copied out.
Integer ArrayIndexOffset(Integer n, const Integer* dims, va_list indices) {
    Integer offset = 0;
    for (Integer k = 0; k < n; ++k) {
        // Indices are read as int, so callers must pass exactly one int per dimension; a wider
        // argument or a missing one is undefined behaviour.
        Integer j = (Integer)va_arg(indices, int);
        Integer dim = dims[k];
        runtimeAssert((j >= 1) && (j <= dim), "(j>=1)&&(j<=dim)", "Index out of bounds");
        // Horner step over the dimensions: for dims {2,3} and indices (2,1) the offset goes 0*2+1
        // = 1, then 1*3+0 = 3.
        offset = offset * dim + (j - 1);
    }
    return offset;
}

Real* RealElementAddress(RealArray a, ...) {
    va_list indices;
    va_start(indices, a);
    Integer offset = ArrayIndexOffset(a.ndims, a.dims, indices);
    va_end(indices);
    return a.data + offset;
}

// Shared by the three ArraySize overloads. The check keeps i = 0 from reading in front of dims and
// i > ndims from reading past it.
static Integer dimensionSize(Integer ndims, const Integer* dims, Integer i) {
    runtimeAssert((i >= 1) && (i <= ndims), "(i>=1)&&(i<=a.ndims)",
                  "Size must be between 1 and ndims of array");
    return dims[i - 1];
}

Integer ArraySize(RealArray a, Integer i) { return dimensionSize(a.ndims, a.dims, i); }
Integer ArraySize(IntegerArray a, Integer i) { return dimensionSize(a.ndims, a.dims, i); }
Integer ArraySize(StringArray a, Integer i) { return dimensionSize(a.ndims, a.dims, i); }

Integer ArraySizeOf(const RealArray* a, Integer i) {
    RealArray copy = *a;
    return ArraySize(copy, i);
}

Integer ArraySizeOf(const IntegerArray* a, Integer i) {
    IntegerArray copy = *a;
    return ArraySize(copy, i);
}

Integer ArraySizeOf(const StringArray* a, Integer i) {
    StringArray copy = *a;
    return ArraySize(copy, i);
}

// Builds a one-dimensional result whose length is the number of dimensions, so a 2 by 3 array
// gives length 2 with elements {2, 3}, and ndims <= 0 gives an empty vector.
static IntegerArray sizesOf(Integer ndims, const Integer* dims) {
    IntegerArray result;
    result.ndims = 1;
    result.dims = allocateSizes(1);
    Integer count = ndims > 0 ? ndims : 0;
    result.dims[0] = count;
    result.data = allocateIntegers(count);
    for (Integer k = 0; k < count; ++k) result.data[k] = dims[k];
    return result;
}

IntegerArray ArraySizes(RealArray a) { return sizesOf(a.ndims, a.dims); }
IntegerArray ArraySizes(IntegerArray a) { return sizesOf(a.ndims, a.dims); }
IntegerArray ArraySizes(StringArray a) { return sizesOf(a.ndims, a.dims); }

IntegerArray RecordArraySizes(RealArray a) {
    IntegerArray result = ArraySizes(a);
    // Only the reported length shrinks: dims {4,2,6} read back as {4,2}, with the 6 still stored
    // behind the end. The length belongs to the fresh result, so a keeps its own dimensions.
    result.dims[0] -= 1;
    return result;
}

Integer NumberOfElements(RealArray a) { return arrayElementCount(a.ndims, a.dims); }
Integer NumberOfElements(IntegerArray a) { return arrayElementCount(a.ndims, a.dims); }
Integer NumberOfElements(StringArray a) { return arrayElementCount(a.ndims, a.dims); }

Integer RealMatchingSizes(RealArray a, RealArray b) {
    // Comparing ndims first keeps the loop from reading past the end of the shorter dims vector.
    if (a.ndims != b.ndims) return 0;
    for (Integer k = 0; k < a.ndims; ++k) {
        if (a.dims[k] != b.dims[k]) return 0;
    }
    return 1;
}

void RealAssign(RealArray a, RealArray b) {
    // The loop below uses the count of a for both arrays, so equal shapes are what keeps the reads
    // from b in range.
    runtimeAssert(RealMatchingSizes(a, b), "RealMatchingSizes(a,b)",
                  "Array dimensions did not match");
    Integer n = NumberOfElements(a);
    for (Integer k = 0; k < n; ++k) a.data[k] = b.data[k];
}

RealArray RealFill(RealArray a, Real value) {
    Integer n = NumberOfElements(a);
    for (Integer k = 0; k < n; ++k) a.data[k] = value;
    return a;
}

StringArray StringFill(StringArray a, String value) {
    Integer n = NumberOfElements(a);
    // Stores the same pointer in each element without duplicating the text, so the text has to
    // stay valid as long as the array uses it.
    for (Integer k = 0; k < n; ++k) a.data[k] = value;
    return a;
}

StringArray StringArrayNew(Integer ndims, ...) {
    StringArray result;
    result.ndims = ndims;
    result.dims = allocateSizes(ndims > 0 ? ndims : 0);
    va_list sizes;
    va_start(sizes, ndims);
    for (Integer k = 0; k < ndims; ++k) result.dims[k] = (Integer)va_arg(sizes, int);
    va_end(sizes);
    // The count is the product of the sizes just read, so dims must be complete before this
    // allocation.
    result.data = allocateStringPointers(NumberOfElements(result));
    return result;
}

RealArray ArraySlice(RealArray a, Integer k, Integer block) {
    RealArray result;
    result.ndims = a.ndims - k;
    // The view points into the dims and data of a, so writes through it change a, and it is valid
    // only as long as they are.
    result.dims = a.dims + k;
    // For dims {2,3,4}, k = 1 and block = 1, the remaining {3,4} hold 12 elements and the view
    // starts at element 12.
    result.data = a.data + (size_t)block * (size_t)arrayElementCount(result.ndims, result.dims);
    return result;
}

RealArray ArraySliceOf(const RealArray* a, Integer k, Integer block) {
    RealArray copy = *a;
    return ArraySlice(copy, k, block);
}

// The column number is advanced before use, so a caller building a matrix starts from 0. The new
// number must not exceed columns, or the writes spill into the following row.
void RealAppendColumn(Real* m, Integer columns, Integer n, Integer* column, const Real* v,
                      Integer len) {
    *column += 1;
    Integer c = *column;
    for (Integer i = 1; i <= n; ++i) {
        // With columns = 3, n = 2 and c = 1 this writes m[0] and m[3]; rows beyond len are padded
        // with zero, so v is not read past its end.
        m[(size_t)(i - 1) * (size_t)columns + (size_t)(c - 1)] = i <= len ? v[i - 1] : 0.0;
    }
}

// Record layout of an array of records: the leading dimensions count the
// records, the last one is the record size in 8-byte words.
static Integer recordDimensionCount(RealArray a) { return a.ndims - 1; }

// Leaves out the last dimension, so {4,2,6} holds 8 records, and an array with one dimension
// counts as a single record.
static Integer recordCount(RealArray a) {
    return arrayElementCount(recordDimensionCount(a), a.dims);
}

// Record is a 0-based flat index and offset is in bytes: with 3 words per record, record 2 at
// offset 8 lies 2*3*8+8 = 56 bytes into the data.
static const char* recordField(RealArray a, Integer record, Integer offset) {
    size_t words = (size_t)a.dims[a.ndims - 1];
    return (const char*)a.data + (size_t)record * words * 8u + (size_t)offset;
}

// Dimension vector of a gather result: the record dimensions of a followed
// by `fieldDims`.
static Integer* gatherDims(RealArray a, Integer fieldNdims, const Integer* fieldDims) {
    Integer leading = recordDimensionCount(a) > 0 ? recordDimensionCount(a) : 0;
    Integer trailing = fieldNdims > 0 ? fieldNdims : 0;
    Integer* dims = allocateSizes(leading + trailing);
    // Record dimensions come first, so records {5} with a field of shape {2,3} give {5,2,3}, the
    // row-major order in which the gathers write.
    for (Integer k = 0; k < leading; ++k) dims[k] = a.dims[k];
    for (Integer k = 0; k < trailing; ++k) dims[leading + k] = fieldDims[k];
    return dims;
}

// The three element types differ only in the element and its allocator, so
// one gather serves each.
static void allocateData(RealArray* a, Integer n) { a->data = allocateReals(n); }
static void allocateData(IntegerArray* a, Integer n) { a->data = allocateIntegers(n); }
static void allocateData(StringArray* a, Integer n) { a->data = allocateStringPointers(n); }

// One scalar field of every record, copied by size (a field need not be
// aligned in its record).
template <typename Array>
static Array fieldGather(RealArray a, Integer offset) {
    Array result;
    result.ndims = recordDimensionCount(a);
    result.dims = gatherDims(a, 0, NULL);
    Integer n = NumberOfElements(result);
    allocateData(&result, n);
    // The flat index i serves both sides, because the result has the record dimensions of a in the
    // same order.
    for (Integer i = 0; i < n; ++i)
        memcpy(&result.data[i], recordField(a, i, offset), sizeof result.data[0]);
    return result;
}

RealArray RealFieldGather(RealArray a, Integer offset) { return fieldGather<RealArray>(a, offset); }

IntegerArray IntegerFieldGather(RealArray a, Integer offset) {
    return fieldGather<IntegerArray>(a, offset);
}

StringArray StringFieldGather(RealArray a, Integer offset) {
    return fieldGather<StringArray>(a, offset);
}

// The three descriptor kinds share one layout (ndims, dims, data); the
// field descriptor is read as that layout, its elements copied by size.
struct FieldDescriptor {
    Integer ndims;
    Integer* dims;
    void* data;
};

// Copies only the descriptor; its dims and data still point at the field's own storage.
static FieldDescriptor readField(RealArray a, Integer record, Integer offset) {
    FieldDescriptor field;
    memcpy(&field, recordField(a, record, offset), sizeof(field));
    return field;
}

// Shape of an array-field gather. An array without records has no field to
// read: its result keeps the record dimensions only.
static Integer arrayGatherShape(RealArray a, Integer offset, Integer** dims,
                                Integer* fieldElements) {
    Integer records = recordCount(a);
    if (records <= 0) {
        *dims = gatherDims(a, 0, NULL);
        *fieldElements = 0;
        return recordDimensionCount(a);
    }
    // The first record alone decides the field shape for the whole result, so the other records
    // must hold fields of the same shape.
    FieldDescriptor first = readField(a, 0, offset);
    *dims = gatherDims(a, first.ndims, first.dims);
    *fieldElements = arrayElementCount(first.ndims, first.dims);
    // A negative field ndims counts as 0 here as in gatherDims, which keeps ndims in step with the
    // length of dims.
    return recordDimensionCount(a) + (first.ndims > 0 ? first.ndims : 0);
}

static void gatherArrayFields(RealArray a, Integer offset, void* target, Integer fieldElements,
                              size_t elementSize) {
    // Leaves before any descriptor is read, which also covers an array without records, where
    // arrayGatherShape reports 0 elements.
    if (fieldElements <= 0) return;
    Integer records = recordCount(a);
    for (Integer k = 0; k < records; ++k) {
        FieldDescriptor field = readField(a, k, offset);
        // Each record owns a block of equal size: with 3 elements of 8 bytes, record 2 starts at
        // byte 48. The field must hold at least fieldElements elements, since its own dims are not
        // compared here.
        memcpy((char*)target + (size_t)k * (size_t)fieldElements * elementSize, field.data,
               (size_t)fieldElements * elementSize);
    }
}

// An array field of every record, the records' fields one after another.
template <typename Array>
static Array arrayFieldGather(RealArray a, Integer offset) {
    Array result;
    Integer m = 0;
    // Sets ndims, dims and m together. It has to run before the allocation, which takes its count
    // from those dims.
    result.ndims = arrayGatherShape(a, offset, &result.dims, &m);
    allocateData(&result, NumberOfElements(result));
    gatherArrayFields(a, offset, result.data, m, sizeof result.data[0]);
    return result;
}

RealArray RealArrayFieldGather(RealArray a, Integer offset) {
    return arrayFieldGather<RealArray>(a, offset);
}

IntegerArray IntegerArrayFieldGather(RealArray a, Integer offset) {
    return arrayFieldGather<IntegerArray>(a, offset);
}

StringArray StringArrayFieldGather(RealArray a, Integer offset) {
    return arrayFieldGather<StringArray>(a, offset);
}
