// The matrix file writer: text layout, binary layout, row-wise writing and
// its refusals, compared byte for byte.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fmi2MatrixFile.h"

namespace {

// Each test writes into a folder of its own.
class MatrixFile_ : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X characters, so the pattern has to be a
        // writable array. The bare file names in the tests land in this folder only because it
        // becomes the working directory of the process.
        char pattern[] = "/tmp/matrixfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        // The process leaves the folder before deleting it, so that the next test does not start
        // in a directory that is gone.
        ASSERT_EQ(chdir("/"), 0);
        std::string command = "rm -rf " + folder;
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string folder;
};

// Reads in binary mode, so NUL bytes and line ends arrive unchanged. The text "<missing>"
// separates a file that cannot be opened from an empty one, which gives "".
std::string contents(const char* path) {
    std::string text;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return "<missing>";
    int c;
    while ((c = fgetc(f)) != EOF) text.push_back((char)c);
    fclose(f);
    return text;
}

// Puts the least significant byte first by shifting, whatever the byte order of the machine: 51
// becomes 33 00 00 00 in hexadecimal, and -1 becomes four bytes ff.
std::string int32Bytes(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (int32_t v : values)
        for (int k = 0; k < 4; k++) bytes.push_back((char)(((uint32_t)v >> (8 * k)) & 0xff));
    return bytes;
}

// Takes the bit pattern through memcpy instead of converting the value, so 0.5f enters int32Bytes
// as 0x3f000000 and comes out as 00 00 00 3f.
std::string floatBytes(std::initializer_list<float> values) {
    std::string bytes;
    for (float v : values) {
        uint32_t u;
        memcpy(&u, &v, 4);
        bytes += int32Bytes({(int32_t)u});
    }
    return bytes;
}

// Five 32-bit integers, then the name with its closing NUL, which the fifth integer counts:
// "data_2" gives 20 + 7 = 27 bytes. In the type, the tens digit selects the number format (1
// single, 2 int32, 5 unsigned bytes) and a units digit of 1 marks text.
std::string header(int32_t type, int32_t mrows, int32_t ncols, const char* name) {
    std::string bytes = int32Bytes({type, mrows, ncols, 0, (int32_t)strlen(name) + 1});
    bytes += name;
    bytes.push_back('\0');
    return bytes;
}

// The trajectory of the result writer with the one signal "Time".
struct TimeTrajectory {
    Trajectory t;
    const char* names[1] = {"Time"};
    const char* descriptions[1] = {"Time in seconds"};
    // The row for "Time": 0 makes it the abscissa of the data matrices, 1 takes it from column
    // one, 0 interpolates linearly and -1 leaves it undefined outside the time range.
    int32_t info[4] = {0, 1, 0, -1};
    // Data of data_1 and data_2 belong to the trajectory: closing frees them.
    float* data1 = (float*)calloc(2, sizeof(float));
    float* row = (float*)calloc(1, sizeof(float));
    TimeTrajectory() {
        data1[1] = 1e-9f;
        // atrajInit has to come first, because the calls after it take the matrix names from t.
        // ASSERT cannot be used in a constructor, so a failure is only recorded.
        EXPECT_EQ(atrajInit(&t, 2, 0), 0);
        setMatrixRecord(t.nameMatrix.name, 1, 0, charMatrix, (void*)names, &t.nameMatrix);
        setMatrixRecord(t.descriptionMatrix.name, 1, 0, charMatrix, (void*)descriptions,
                        &t.descriptionMatrix);
        setMatrixRecord(t.dataInfoMatrix.name, 1, 4, integerMatrix, info, &t.dataInfoMatrix);
        setMatrixRecord(t.data[0].name, 2, 1, realMatrix, data1, &t.data[0]);
        setMatrixRecord(t.data[1].name, 1, 1, realMatrix, row, &t.data[1]);
    }
    ~TimeTrajectory() {
        // names, descriptions and info are members of this object, not heap blocks, so their
        // pointers are taken out of the records before atrajFree handles t.
        t.nameMatrix.data = t.descriptionMatrix.data = t.dataInfoMatrix.data = nullptr;
        atrajFree(&t);
    }
};

const char dataInfoCommentText[] =
    "\n# Matrix with 4 columns defining the data of the signals:\n#\n"
    "# dataInfo(i,1)=    j: name i data is stored in matrix \"data_j\".\n"
    "#                      (1,1)=0, means that name(1) is used as abscissa\n"
    "#                      for ALL data matrices!\n#\n"
    "# dataInfo(i,2)=    k: name i data is stored in column abs(k) of matrix\n"
    "#                      data_j with sign(k) used as sign.\n#\n"
    "# dataInfo(i,3)=    0: Linear interpolation of the column data\n"
    "#              = 1..4: Piecewise convex hermite spline interpolation\n"
    "#                      of the column data. Curve is differentiable upto\n"
    "#                      order 1..4. The spline is defined by a polygon.\n"
    "#                      It touches the polygon in the middle of every segment\n"
    "#                      and at the beginning and final point. Between such\n"
    "#                      points the spline is convex. The polygon is also the\n"
    "#                      convex envelope of the spline.\n#\n"
    "# dataInfo(i,4)=   -1: name i is not defined outside of the defined time range\n"
    "#              =    0: Keep first/last value outside of time range\n"
    "#              =    1: Linear interpolation through first/last two points outside\n"
    "#                      of time range.\n#";

TEST_F(MatrixFile_, TextTrajectoryHasItsLayout) {
    TimeTrajectory traj;
    traj.data1[0] = 2.5f;
    MatrixFile file;
    ASSERT_EQ(atrajPutOpen("result.txt", &traj.t, 1, matrixText, &file), 0);
    const float rows[3] = {0.0f, 0.25f, 1e6f};
    for (float r : rows) ASSERT_EQ(amatPutRrow(&file, &r), 0);
    ASSERT_EQ(atrajPutClose(&file, &traj.t, 1), 0);
    // The row count of data_2 grows while rows are written, so its header line is updated in
    // place, and the 30 blanks after it leave room for longer counts. The Aclass width of 11 is
    // the length of "Atrajectory".
    std::string expected = std::string("#1\n") +
                           "char Aclass(3,11)\nAtrajectory\n1.1\n \n\n"
                           "char name(1,4)\nTime\n\n"
                           "char description(1,15)\nTime in seconds\n\n" +
                           dataInfoCommentText +
                           "\nint dataInfo(1,4)\n  0  1  0 -1   # Time\n\n"
                           "float data_1(2,1)\n  2.5000000E+00\n  9.9999997E-10\n\n"
                           "float data_2(3,1)" +
                           std::string(30, ' ') + "\n" +
                           "  0.0000000E+00\n  2.5000000E-01\n  1.0000000E+06\n\n";
    EXPECT_EQ(contents("result.txt"), expected);
}

TEST_F(MatrixFile_, BinaryTrajectoryHasItsBytes) {
    TimeTrajectory traj;
    traj.data1[0] = 0.5f;
    MatrixFile file;
    ASSERT_EQ(atrajPutOpen("result.mat", &traj.t, 1, matrixBinary, &file), 0);
    const float rows[2] = {0.5f, 0.75f};
    for (float r : rows) ASSERT_EQ(amatPutRrow(&file, &r), 0);
    ASSERT_EQ(atrajPutClose(&file, &traj.t, 1), 0);
    // "Aclass" column after column over its four rows.
    const char* aclass[4] = {"Atrajectory", "1.1", " ", "binTrans"};
    std::string aclassData;
    for (int k = 0; k < 11; k++)
        for (const char* row : aclass) {
            // The four strings interleave, one byte of each per column. A short string gets a NUL
            // at its end and blanks after it: for k = 3 the bytes are 'a', NUL, blank and 'T'.
            int n = (int)strlen(row);
            aclassData.push_back(k < n ? row[k] : (k == n ? '\0' : ' '));
        }
    // The matrices after Aclass are stored transposed: data_1 with 2 rows and 1 column has a
    // header of 1 by 2. Aclass itself stays 4 by 11, and its last row names the layout.
    std::string expected = header(51, 4, 11, "Aclass") + aclassData + header(51, 4, 1, "name") +
                           "Time" + header(51, 15, 1, "description") + "Time in seconds" +
                           header(20, 4, 1, "dataInfo") + int32Bytes({0, 1, 0, -1}) +
                           header(10, 1, 2, "data_1") + floatBytes({0.5f, 1e-9f}) +
                           header(10, 1, 2, "data_2") + floatBytes({0.5f, 0.75f});
    EXPECT_EQ(contents("result.mat"), expected);
}

// Each row becomes a column of the transposed matrix, so three rows of two values read 2 by 3, and
// a further row is an append plus a new count. The matrix is not ended with amatPutRend, yet
// amatClose must succeed.
TEST_F(MatrixFile_, InterruptedRowWiseMatrixCountsItsRows) {
    MatrixFile file;
    ASSERT_EQ(amatPutOpen("rows.mat", matrixBinary, binTrans, NULL, NULL, NULL, &file), 0);
    ASSERT_EQ(amatPutRinit(&file, "data_2", 2, realMatrix), 0);
    const float row[2] = {1.0f, 2.0f};
    for (int k = 0; k < 3; k++) ASSERT_EQ(amatPutRrow(&file, row), 0);
    // Read while the file is still open: the header already says 3 rows.
    EXPECT_EQ(contents("rows.mat"), header(10, 2, 3, "data_2") + floatBytes({1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(amatClose(&file), 0);
}

TEST_F(MatrixFile_, MissingFileRecordAnswersFour) {
    EXPECT_EQ(amatClose(NULL), amatMissingRecord);
    EXPECT_STREQ(amatErrorMessage, "Unexpected null-pointer");
    // The message buffer is shared by the writer's functions. It is overwritten here, as the next
    // check could otherwise pass on the text left by amatClose.
    strcpy(amatErrorMessage, "No message.");
    EXPECT_EQ(amatPutOpen("x.mat", matrixBinary, binTrans, "Atrajectory", "1.1", NULL, NULL),
              amatMissingRecord);
    EXPECT_STREQ(amatErrorMessage, "Unexpected null-pointer");
    EXPECT_EQ(contents("x.mat"), "<missing>");
}

// Ending a row-wise matrix when none was begun is refused and leaves the
// file as it is (the header position is not that of any matrix of it).
TEST_F(MatrixFile_, RowEndWithoutRowWiseMatrixChangesNothing) {
    for (int32_t format : {matrixBinary, matrixText}) {
        SCOPED_TRACE(format);
        const char* path = format == matrixBinary ? "class.mat" : "class.txt";
        MatrixFile file;
        ASSERT_EQ(amatPutOpen(path, format, binTrans, "Atrajectory", "1.1", NULL, &file), 0);
        // contents reads through a stream of its own and sees only what file.stream has handed to
        // the system, hence the flush.
        ASSERT_EQ(fflush(file.stream), 0);
        std::string before = contents(path);
        EXPECT_EQ(amatPutRend(&file), amatMissingRecord);
        EXPECT_STREQ(amatErrorMessage, "Unexpected null-pointer");
        // A finished row-wise matrix cannot be ended twice either.
        ASSERT_EQ(amatPutRinit(&file, "data_2", 1, realMatrix), 0);
        const float value = 1.0f;
        ASSERT_EQ(amatPutRrow(&file, &value), 0);
        ASSERT_EQ(amatPutRend(&file), 0);
        ASSERT_EQ(fflush(file.stream), 0);
        std::string ended = contents(path);
        // The earlier bytes must be a prefix of the new ones: neither the refused ending nor the
        // real one may write a row count over the Aclass matrix.
        EXPECT_EQ(ended.substr(0, before.size()), before);
        EXPECT_EQ(amatPutRend(&file), amatMissingRecord);
        EXPECT_EQ(amatClose(&file), 0);
        EXPECT_EQ(contents(path), ended);
    }
}

// A row that does not fit under the file-size limit is named by its own
// number and taken out again: the file holds the rows written in full with
// their true count, and ending the matrix reports the failure.
TEST_F(MatrixFile_, FailedRowLeavesTheRowsBeforeItReadable) {
    // By default SIGXFSZ ends the process when a write passes the limit. Once ignored, the write
    // fails with EFBIG instead, whose text "File too large" appears in the messages.
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (int32_t format : {matrixBinary, matrixText}) {
        SCOPED_TRACE(format);
        const char* path = format == matrixBinary ? "rows.mat" : "rows.txt";
        MatrixFile file;
        ASSERT_EQ(amatPutOpen(path, format, binTrans, NULL, NULL, NULL, &file), 0);
        ASSERT_EQ(amatPutRinit(&file, "data_2", 2, realMatrix), 0);
        const float row[2] = {1.0f, 2.0f};
        for (int k = 0; k < 3; k++) ASSERT_EQ(amatPutRrow(&file, row), 0);
        std::string written = contents(path);
        if (format == matrixBinary)
            EXPECT_EQ(written, header(10, 2, 3, "data_2") + floatBytes({1, 2, 1, 2, 1, 2}));
        else
            EXPECT_EQ(written.substr(0, 21), "#1\nfloat data_2(3,2) ");
        // Room for a part of the fourth row only.
        struct rlimit limit = saved;
        // In the binary format 27 header bytes and 3 * 8 data bytes make 51, so the limit is 56:
        // the fourth row needs 8 bytes and only 5 fit. Only the soft limit changes, so the process
        // may raise it again.
        limit.rlim_cur = (rlim_t)written.size() + 5;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_EQ(amatPutRrow(&file, row), 1);
        EXPECT_EQ(
            std::string(amatErrorMessage),
            std::string("Error when writing row 4 of matrix \"data_2\" row-wise\nto file \"") +
                path + "\": File too large\n");
        EXPECT_EQ(contents(path), written);
        // The broken row is already taken out, but its failure must be remembered: amatPutRend
        // reports it with a message about the matrix, not the row.
        EXPECT_EQ(amatPutRend(&file), 1);
        EXPECT_EQ(std::string(amatErrorMessage),
                  std::string("Error when writing matrix \"data_2\" row-wise to file \"") + path +
                      "\":\nFile too large\n");
        EXPECT_EQ(amatClose(&file), 0);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(contents(path), format == matrixBinary ? written : written + "\n");
    }
    signal(SIGXFSZ, previousHandler);
}

// The header position of a row-wise matrix is a 64-bit offset in every
// build: a matrix that begins just below 2 GiB (a sparse file) still gets
// its row count written into its header.
TEST_F(MatrixFile_, RowWiseMatrixBeyondTwoGiB) {
    MatrixFile file;
    ASSERT_EQ(amatPutOpen("large.mat", matrixBinary, binTrans, NULL, NULL, NULL, &file), 0);
    // This is 2147483632. The 22 header bytes begin 16 bytes below 2^31 and the rows lie beyond
    // it, so updating the count means seeking back and forth across the limit of a signed 32-bit
    // offset.
    const off_t start = ((off_t)1 << 31) - 16;
    ASSERT_EQ(fseeko(file.stream, start, SEEK_SET), 0);
    ASSERT_EQ(amatPutRinit(&file, "d", 2, realMatrix), 0);
    const float row[2] = {1.5f, -2.0f};
    for (int k = 0; k < 3; k++) ASSERT_EQ(amatPutRrow(&file, row), 0) << amatErrorMessage;
    ASSERT_EQ(amatPutRend(&file), 0) << amatErrorMessage;
    ASSERT_EQ(amatClose(&file), 0);
    std::string expected = header(10, 2, 3, "d") + floatBytes({1.5f, -2, 1.5f, -2, 1.5f, -2});
    FILE* f = fopen("large.mat", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseeko(f, start, SEEK_SET), 0);
    // One byte more than expected is requested, so fread returns expected.size() only if the file
    // ends right after the third row. The spare byte is cut off before the comparison.
    std::string tail(expected.size() + 1, '\0');
    EXPECT_EQ(fread(&tail[0], 1, tail.size(), f), expected.size());
    fclose(f);
    tail.resize(expected.size());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(unlink("large.mat"), 0);
}

TEST_F(MatrixFile_, CharMatrixInBothOrientations) {
    const char* rows[2] = {"ab", "c"};
    MatrixRecord m;
    // A column count of 0 lets the width follow from the longest string: "ab" gives the 2 in the
    // headers below.
    setMatrixRecord((char*)"txt", 2, 0, charMatrix, (void*)rows, &m);
    MatrixFile file;
    ASSERT_EQ(amatPutOpen("normal.mat", matrixBinary, binNormal, NULL, NULL, NULL, &file), 0);
    ASSERT_EQ(amatPut(&file, &m), 0);
    amatClose(&file);
    // Stored by columns, the strings give a, c, b and a NUL that fills the short one; the
    // transposed file below fills it with a blank. The length 4 is passed because the literal
    // alone would end at that NUL.
    EXPECT_EQ(contents("normal.mat"), header(51, 2, 2, "txt") + std::string("acb\0", 4));
    ASSERT_EQ(amatPutOpen("trans.mat", matrixBinary, binTrans, NULL, NULL, NULL, &file), 0);
    ASSERT_EQ(amatPut(&file, &m), 0);
    amatClose(&file);
    EXPECT_EQ(contents("trans.mat"), header(51, 2, 2, "txt") + "abc ");
    ASSERT_EQ(amatPutOpen("text.txt", matrixText, binNormal, NULL, NULL, NULL, &file), 0);
    ASSERT_EQ(amatPut(&file, &m), 0);
    amatClose(&file);
    EXPECT_EQ(contents("text.txt"), "#1\nchar txt(2,2)\nab\nc\n\n");
}

// One matrix of at most eight elements and the text expected after the "#1" line. The test
// converts the values to the given type.
struct TextCase {
    const char* what;
    int32_t type;
    int32_t nrow, ncol;
    double values[8];  // column after column
    const char* expected;
};

TEST_F(MatrixFile_, TextNumbersTable) {
    // Integers take three places each, seven to a line. A double in exponent form takes 24
    // characters with its leading blanks, so the third brings the line to 72, past 70, and the
    // fourth starts a new one. The whole float 100000 is padded to the 15 characters of the
    // exponent form beside it.
    const TextCase cases[] = {
        {"small integers", integerMatrix, 1, 4, {0, 1, 0, -1}, "int m(1,4)\n  0  1  0 -1\n\n"},
        {"eight integers wrap after seven",
         integerMatrix,
         1,
         8,
         {1, 2, 3, 4, 5, 6, 7, 10},
         "int m(1,8)\n  1  2  3  4  5  6  7\n     10\n\n"},
        {"integral floats and others",
         realMatrix,
         2,
         1,
         {100000, 0.5},
         "float m(2,1)\n  100000       \n  5.0000000E-01\n\n"},
        {"a float beyond the limit is clamped",
         realMatrix,
         1,
         1,
         {1e39},
         "float m(1,1)\n  3.4028235E+38\n\n"},
        {"small integer double column",
         doubleMatrix,
         2,
         1,
         {12, -3},
         "double m(2,1)\n  12\n  -3\n\n"},
        {"eight digits switch to the exponent",
         doubleMatrix,
         2,
         1,
         {12345678, 3},
         "double m(2,1)\n  1.2345678000000000E+07\n       3                \n\n"},
        {"a wide line breaks after 70 counted",
         doubleMatrix,
         1,
         4,
         {0.5, 0.25, 0.125, 2.5},
         "double m(1,4)\n  5.0000000000000000E-01  2.5000000000000000E-01  "
         "1.2500000000000000E-01\n  2.5000000000000000E+00\n\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t ints[8];
        float floats[8];
        for (int k = 0; k < 8; k++) {
            ints[k] = (int32_t)c.values[k];
            floats[k] = (float)c.values[k];
        }
        // The record must get the array whose element type it declares, or the writer would read
        // the bytes as another type.
        void* data = c.type == integerMatrix ? (void*)ints
                     : c.type == realMatrix  ? (void*)floats
                                             : (void*)c.values;
        MatrixRecord m;
        setMatrixRecord((char*)"m", c.nrow, c.ncol, c.type, data, &m);
        MatrixFile file;
        ASSERT_EQ(amatPutOpen("m.txt", matrixText, binNormal, NULL, NULL, NULL, &file), 0);
        ASSERT_EQ(amatPut(&file, &m), 0);
        amatClose(&file);
        EXPECT_EQ(contents("m.txt"), std::string("#1\n") + c.expected);
    }
}

TEST_F(MatrixFile_, RefusalsAndTheirTexts) {
    MatrixFile file;
    ASSERT_EQ(amatPutOpen("normal.mat", matrixBinary, binNormal, NULL, NULL, NULL, &file), 0);
    // Appending a row works only where rows lie one after another, as in the binTrans layout; in
    // binNormal its values would have to be spread over the columns.
    EXPECT_EQ(amatPutRinit(&file, "data_2", 1, realMatrix), 1);
    EXPECT_STREQ(amatErrorMessage,
                 "In order to write matrix \"data_2\" row-wise to file \"normal.mat\",\nthe file "
                 "has to be opened with \"bstruct = binTrans\" and not\nwith \"bstruct = "
                 "binNormal\" (function amatPutOpen).\n");
    // Layout and type are both wrong now, and the message names the type, so the type is checked
    // first.
    EXPECT_EQ(amatPutRinit(&file, "data_2", 1, integerMatrix), 1);
    EXPECT_STREQ(amatErrorMessage,
                 "Wrong argument \"type\" (= 1) in function amatPutRinit,\nwhen initializing "
                 "writing of matrix \"data_2\" to file \"normal.mat\".\n(type = realMatrix or "
                 "doubleMatrix required).\n");
    MatrixRecord m;
    // The data pointer is NULL, so the type has to be refused before an element is read.
    setMatrixRecord((char*)"v", 2, 3, voidMatrix, NULL, &m);
    EXPECT_EQ(amatPut(&file, &m), 1);
    EXPECT_STREQ(amatErrorMessage,
                 "Error when writing matrix \"v(2,3)\" to file \"normal.mat\":\nThe datatype of "
                 "the matrix is not specified (matrix.type = voidMatrix).\n");
    m.type = 9;
    EXPECT_EQ(amatPut(&file, &m), 1);
    EXPECT_STREQ(amatErrorMessage,
                 "Error should never occur when writing matrix \"v(2,3)\" to\nfile "
                 "\"normal.mat\" (matrix.type = 9)\n");
    amatClose(&file);
    EXPECT_EQ(contents("normal.mat"), "");  // nothing was written

    EXPECT_EQ(amatPutOpen("missing/x.mat", matrixBinary, binTrans, NULL, NULL, NULL, &file), 1);
    EXPECT_STREQ(amatErrorMessage,
                 "Error opening file \"missing/x.mat\": No such file or directory\n");
    Trajectory t;
    EXPECT_EQ(atrajInit(&t, -1, 0), 1);
    EXPECT_STREQ(amatErrorMessage, "Input argument nData=-1 of function atrajInit must be >= 0.\n");
    ASSERT_EQ(atrajInit(&t, 1, 1), 0);
    EXPECT_STREQ(t.data[0].name, "data_1");
    EXPECT_EQ(t.data[0].type, doubleMatrix);
    EXPECT_EQ(t.version, 201);
    // Only a trajectory without data matrices may be resized. After the refusal t still holds what
    // atrajInit set up, and atrajFree releases it.
    EXPECT_EQ(atrajResize(&t, 1, 0), 1);
    EXPECT_STREQ(amatErrorMessage, "traj->nData (=1) of function atrajResize must be zero.\n");
    atrajFree(&t);
}

// A symbolic link in the place of the file is not followed.
TEST_F(MatrixFile_, SymbolicLinkIsNotFollowed) {
    FILE* target = fopen("target", "w");
    ASSERT_NE(target, nullptr);
    fputs("keep", target);
    fclose(target);
    ASSERT_EQ(symlink("target", "link.mat"), 0);
    MatrixFile file;
    EXPECT_EQ(amatPutOpen("link.mat", matrixBinary, binTrans, "Atrajectory", "1.1", NULL, &file),
              1);
    // rfind with position 0 can match only at the beginning, so this tests the prefix and leaves
    // the system's reason open.
    EXPECT_EQ(std::string(amatErrorMessage).rfind("Error opening file \"link.mat\": ", 0), 0u);
    EXPECT_EQ(contents("target"), "keep");
}

}  // namespace
