// Array operations on descriptors: bounds, sizes, copies, fills, views,
// the column builder and the field gathers.
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arrayops.h"
#include "capture.h"
#include "recovery.h"

namespace {

// The texts one failed check reports, in order. Comparing the whole list also shows that nothing
// else was reported.
std::vector<std::string> failureTexts(const char* condition, const char* message) {
    return {condition, "The following error was detected at time: 0", message};
}

// unwinds takes a function and one untyped pointer, so the arguments and the result of a call
// travel together in a struct like this.
struct AddressCall {
    RealArray a;
    Integer i, j;
    Real* result;
};

// The result counts only when unwinds returned 0; after a failure the tests look at the captured
// texts instead.
void addressOf(void* argument) {
    AddressCall* c = (AddressCall*)argument;
    c->result = RealElementAddress(c->a, c->i, c->j);
}

// Indices start at 1 and rows are contiguous: (2, 3) in a 2 x 3 array is (2-1)*3 + (3-1) = 5. The
// failing cases step just past each end of each index, and a bad i is reported with the same text
// as a bad j. Their offset is not used.
TEST(ArrayOperations, ElementAddressChecksEveryIndex) {
    Integer dims[2] = {2, 3};
    Real data[6] = {0, 1, 2, 3, 4, 5};
    RealArray a = {2, dims, data};
    struct {
        Integer i, j;
        int fails;
        int offset;
    } cases[] = {{1, 1, 0, 0}, {2, 3, 0, 5}, {1, 3, 0, 2}, {2, 1, 0, 3},
                 {0, 1, 1, 0}, {3, 1, 1, 0}, {1, 0, 1, 0}, {1, 4, 1, 0}};
    for (const auto& c : cases) {
        AddressCall call = {a, c.i, c.j, NULL};
        // Starts afresh for each case, so the texts compared below belong to this call alone.
        startCapture();
        EXPECT_EQ(unwinds(addressOf, &call), c.fails) << c.i << "," << c.j;
        if (c.fails) {
            EXPECT_EQ(capturedTexts(), failureTexts("(j>=1)&&(j<=dim)", "Index out of bounds"));
        } else {
            EXPECT_EQ(call.result, data + c.offset);
        }
    }
}

struct SizeCall {
    RealArray a;
    Integer i;
    Integer result;
};

void sizeOf(void* argument) {
    SizeCall* c = (SizeCall*)argument;
    c->result = ArraySizeOf(&c->a, c->i);
}

TEST(ArrayOperations, SizeOfADimension) {
    Integer dims[3] = {4, 5, 6};
    // Asking for sizes needs only the dimensions, so there is no data.
    RealArray a = {3, dims, NULL};
    struct {
        Integer i;
        int fails;
        Integer size;
    } cases[] = {{1, 0, 4}, {3, 0, 6}, {0, 1, 0}, {4, 1, 0}};
    for (const auto& c : cases) {
        // -1 is no size in the table, so a result that was not stored would show.
        SizeCall call = {a, c.i, -1};
        startCapture();
        EXPECT_EQ(unwinds(sizeOf, &call), c.fails) << c.i;
        if (c.fails) {
            EXPECT_EQ(capturedTexts(), failureTexts("(i>=1)&&(i<=a.ndims)",
                                                    "Size must be between 1 and ndims of array"));
        } else {
            EXPECT_EQ(call.result, c.size);
            // The variant taking the array by value has to agree with the one taking a pointer.
            EXPECT_EQ(ArraySize(a, c.i), c.size);
        }
    }
}

struct AssignCall {
    RealArray a, b;
};

void assign(void* argument) {
    AssignCall* c = (AssignCall*)argument;
    RealAssign(c->a, c->b);
}

// 2 x 3 and 3 x 2 both hold six elements, so a check that compared only the element counts would
// let the mismatch through.
TEST(ArrayOperations, AssignNeedsEqualShapes) {
    Integer d23[2] = {2, 3}, d32[2] = {3, 2};
    Real target[6] = {0}, source[6] = {1, 2, 3, 4, 5, 6};
    AssignCall mismatch = {{2, d23, target}, {2, d32, source}};
    startCapture();
    EXPECT_EQ(unwinds(assign, &mismatch), 1);
    EXPECT_EQ(capturedTexts(),
              failureTexts("RealMatchingSizes(a,b)", "Array dimensions did not match"));
    // The source starts with 1, so a 0 here shows that the shapes are checked before the first
    // element is copied.
    EXPECT_EQ(target[0], 0.0);

    AssignCall match = {{2, d23, target}, {2, d23, source}};
    EXPECT_EQ(unwinds(assign, &match), 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(target[k], source[k]);

    // An array without dimensions holds one element: the first is copied and the -1 behind it has
    // to stay.
    Real scalarTarget[2] = {0, -1}, scalarSource[2] = {9, 9};
    AssignCall scalars = {{0, NULL, scalarTarget}, {0, NULL, scalarSource}};
    EXPECT_EQ(unwinds(assign, &scalars), 0);
    EXPECT_EQ(scalarTarget[0], 9.0);
    EXPECT_EQ(scalarTarget[1], -1.0);
}

// The count is the product of the dimensions: 1 for none at all, and 2 * 0 = 0 for the empty
// array, whose fill must leave data untouched.
TEST(ArrayOperations, ElementCountsAndFills) {
    Integer dims[2] = {2, 0};
    Real data[3] = {5, 5, 5};
    RealArray scalar = {0, NULL, data};
    RealArray empty = {2, dims, data};
    EXPECT_EQ(NumberOfElements(scalar), 1);
    EXPECT_EQ(NumberOfElements(empty), 0);
    RealFill(empty, 1.0);
    EXPECT_EQ(data[0], 5.0);
    RealArray filled = RealFill(scalar, 2.0);
    // The fill hands back a descriptor of the same storage, not of a copy.
    EXPECT_EQ(filled.data, data);
    EXPECT_EQ(data[0], 2.0);
    EXPECT_EQ(data[1], 5.0);

    Integer d3[1] = {3};
    String texts[3] = {NULL, NULL, NULL};
    StringArray strings = {1, d3, texts};
    const char* same = "same";
    StringFill(strings, same);
    // This compares pointers: a fill stores the given pointer in each element and does not
    // duplicate the characters.
    for (String s : texts) EXPECT_EQ(s, same);
}

TEST(ArrayOperations, SizesOfArraysAndRecordArrays) {
    resetTemporaries();
    Integer dims[3] = {4, 3, 7};
    RealArray records = {3, dims, NULL};
    IntegerArray all = ArraySizes(records);
    ASSERT_EQ(all.ndims, 1);
    ASSERT_EQ(all.dims[0], 3);
    EXPECT_EQ(std::vector<Integer>(all.data, all.data + 3), (std::vector<Integer>{4, 3, 7}));
    // In an array of records the last dimension is the length of one record in words, so {4, 3, 7}
    // counts as 4 x 3 records and the 7 is dropped.
    IntegerArray recordSizes = RecordArraySizes(records);
    ASSERT_EQ(recordSizes.dims[0], 2);
    EXPECT_EQ(std::vector<Integer>(recordSizes.data, recordSizes.data + 2),
              (std::vector<Integer>{4, 3}));
    resetTemporaries();
}

// The first argument is the number of dimensions, followed by that many sizes. The scalar takes
// one slot and the 2 x 3 matrix six, so the buffer's position moves by 1 and then to 7.
TEST(ArrayOperations, StringArrayNewTakesRoomForTheProductOfItsSizes) {
    resetTemporaries();
    // The position from which the next string array takes its elements; it is read after the
    // reset, as the expectations below are relative to it.
    String* before = currentMark.place.Stringbuffer;
    StringArray scalar = StringArrayNew(0);
    EXPECT_EQ(scalar.ndims, 0);
    EXPECT_EQ(currentMark.place.Stringbuffer, before + 1);
    StringArray matrix = StringArrayNew(2, 2, 3);
    EXPECT_EQ(matrix.dims[0], 2);
    EXPECT_EQ(matrix.dims[1], 3);
    EXPECT_EQ(matrix.data, before + 1);
    EXPECT_EQ(currentMark.place.Stringbuffer, before + 7);
    resetTemporaries();
}

TEST(ArrayOperations, SliceIsAViewOfTheRemainingDimensions) {
    Integer dims[3] = {2, 3, 4};
    Real data[24];
    for (int k = 0; k < 24; ++k) data[k] = k;
    RealArray a = {3, dims, data};
    // Fixing (2, 3) gives block (2-1)*3 + (3-1) = 5.
    RealArray row = ArraySlice(a, 2, 5);
    EXPECT_EQ(row.ndims, 1);
    EXPECT_EQ(row.dims, dims + 2);
    EXPECT_EQ(row.data, data + 20);
    // With one dimension fixed a block is 3 * 4 = 12 elements, so block 1 starts at 12.
    RealArray plane = ArraySliceOf(&a, 1, 1);
    EXPECT_EQ(plane.ndims, 2);
    EXPECT_EQ(plane.data, data + 12);
}

TEST(ArrayOperations, AppendColumnPadsWithZeros) {
    Real m[3 * 2];
    // With -1 everywhere beforehand, the zeros expected later must have been written by the
    // padding.
    for (Real& v : m) v = -1;
    Integer column = 0;
    const Real first[3] = {1, 2, 3};
    const Real second[1] = {7};
    // The matrix has 2 columns and 3 rows, stored row by row, so column c of row r lies at r*2 +
    // c. The call advances column itself, which is why the next one appends behind it.
    RealAppendColumn(m, 2, 3, &column, first, 3);
    EXPECT_EQ(column, 1);
    RealAppendColumn(m, 2, 3, &column, second, 1);
    EXPECT_EQ(column, 2);
    const Real expected[6] = {1, 7, 2, 0, 3, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m[k], expected[k]) << k;
}

// A record of the shape generated code passes: scalar fields and one array
// field, padded to whole 8-byte words.
struct Record {
    Real value;
    Integer count;
    String label;
    // The record holds only the descriptor; the elements lie elsewhere, and a gather has to follow
    // its data pointer.
    RealArray samples;
    IntegerArray codes;
    StringArray tags;
};

// Rounds up to whole words: 97 to 104 bytes all give 13.
const Integer recordWords = (Integer)((sizeof(Record) + 7) / 8);

TEST(ArrayOperations, FieldGathersOutOfRecords) {
    resetTemporaries();
    Integer sampleDims[1] = {2};
    Real samples[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    Integer codes[3][2] = {{10, 11}, {12, 13}, {14, 15}};
    String tags[3][2] = {{"a", "b"}, {"c", "d"}, {"e", "f"}};
    const char* labels[3] = {"first", "second", "third"};
    // An array of Real gives the records 8-byte units and alignment. Sixteen words per record is
    // the room reserved, and the assertion below must hold before anything is copied in.
    Real storage[3 * 16];
    ASSERT_LE(recordWords, 16);
    for (int k = 0; k < 3; ++k) {
        Record r;
        memset(&r, 0, sizeof r);
        r.value = 0.5 * k;
        r.count = 100 + k;
        r.label = labels[k];
        r.samples = {1, sampleDims, samples[k]};
        r.codes = {1, sampleDims, codes[k]};
        r.tags = {1, sampleDims, tags[k]};
        // Records lie recordWords words apart, not 16, since that is the stride the last dimension
        // announces to the gathers.
        memcpy((char*)storage + (size_t)k * recordWords * 8, &r, sizeof r);
    }
    Integer dims[3] = {1, 3, recordWords};
    RealArray a = {3, dims, storage};

    // The field is named by its byte offset. The result keeps the dimensions of the record array
    // without the word count: {1, 3, recordWords} becomes {1, 3}.
    RealArray values = RealFieldGather(a, (Integer)offsetof(Record, value));
    ASSERT_EQ(values.ndims, 2);
    EXPECT_EQ(values.dims[0], 1);
    EXPECT_EQ(values.dims[1], 3);
    EXPECT_EQ(std::vector<Real>(values.data, values.data + 3), (std::vector<Real>{0, 0.5, 1}));

    IntegerArray counts = IntegerFieldGather(a, (Integer)offsetof(Record, count));
    EXPECT_EQ(std::vector<Integer>(counts.data, counts.data + 3),
              (std::vector<Integer>{100, 101, 102}));

    StringArray names = StringFieldGather(a, (Integer)offsetof(Record, label));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(names.data[k], labels[k]);

    // An array field adds its own dimensions behind those of the records, giving {1, 3, 2}, with
    // the elements of one record next to each other.
    RealArray all = RealArrayFieldGather(a, (Integer)offsetof(Record, samples));
    ASSERT_EQ(all.ndims, 3);
    EXPECT_EQ(all.dims[2], 2);
    EXPECT_EQ(std::vector<Real>(all.data, all.data + 6), (std::vector<Real>{1, 2, 3, 4, 5, 6}));

    IntegerArray allCodes = IntegerArrayFieldGather(a, (Integer)offsetof(Record, codes));
    EXPECT_EQ(std::vector<Integer>(allCodes.data, allCodes.data + 6),
              (std::vector<Integer>{10, 11, 12, 13, 14, 15}));

    StringArray allTags = StringArrayFieldGather(a, (Integer)offsetof(Record, tags));
    ASSERT_EQ(allTags.ndims, 3);
    // Element 5 is 2*2 + 1: the second tag of the third record.
    EXPECT_STREQ(allTags.data[5], "f");

    // No records: nothing is read, the result has no elements.
    Integer none[2] = {0, recordWords};
    RealArray emptyRecords = {2, none, NULL};
    RealArray nothing = RealArrayFieldGather(emptyRecords, (Integer)offsetof(Record, samples));
    EXPECT_EQ(NumberOfElements(nothing), 0);
    resetTemporaries();
}

}  // namespace
