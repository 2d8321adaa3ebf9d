// Utility functions over a temporary directory: directory names, lines of
// a file, environment variables, scanners and String-variable slots, with
// the texts of their model errors.
#include <gtest/gtest.h>

#include <errno.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "dsblock5.h"
#include "messages.h"
#include "utilities.h"

namespace {

// mkdtemp writes the generated name over the X characters, so the pattern must be a writable array
// and not a string literal.
std::string temporaryDirectory() {
    char pattern[] = "/tmp/utilitiesXXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    return made ? made : "";
}

// A failing ASSERT returns from the function around it and so needs a void one; temporaryDirectory
// returns a string and uses EXPECT for that reason. The calling test itself goes on.
void writeFile(const std::string& path, const std::string& content) {
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(content.c_str(), file);
    fclose(file);
}

// Runs f with a recovery point armed; the text of the model error it
// raised, or "(none)".
std::string raisedError(const std::function<void()>& f) {
    jmp_buf here;
    // The previous recovery point is put back on both ways out, or errorJump would keep pointing
    // into this function's finished frame.
    jmp_buf* saved = errorJump;
    // Clears the text of an earlier error, which could otherwise be returned as if f had raised
    // it.
    clearHeldModelError();
    errorJump = &here;
    // setjmp returns 0 when it arms the point; a model error jumps back here with another value
    // and goes on below the block. The jump runs no destructors, so f must not have objects that
    // need them alive when it raises an error.
    if (setjmp(here) == 0) {
        f();
        errorJump = saved;
        return "(none)";
    }
    errorJump = saved;
    // The error has been dealt with, so the status is cleared for the checks that follow.
    errorStatus = 0;
    return heldModelError() ? heldModelError() : "";
}

TEST(ReadLine, LinesEndOfFileAndTheOneFileCache) {
    std::string dir = temporaryDirectory();
    std::string path = dir + "/lines.txt";
    // Marked at both ends, so that a long line which loses its beginning or its end on the way
    // would be noticed.
    std::string longLine(250, 'x');
    longLine[0] = 'L';
    longLine[249] = 'R';
    writeFile(path, "first\n\n" + longLine + "\nlast");
    struct Case {
        Integer line;
        std::string text;
        Integer endOfFile;
        int32_t opens;  // files opened after the read
    } cases[] = {
        {1, "first", 0, 1}, {2, "", 0, 1},     {3, longLine, 0, 1}, {2, "", 0, 2},
        {4, "last", 0, 2},  {5, "", 1, 2},     {1, "first", 0, 3},  {1, "first", 0, 4},
        {6, "", 1, 4},      {4, "last", 0, 5},
    };
    lineFileOpenCount = 0;
    for (const Case& c : cases) {
        ReadLineResult r = readLine(path.c_str(), c.line);
        EXPECT_EQ(std::string(r.line), c.text) << "line " << c.line;
        EXPECT_EQ(r.endOfFile, c.endOfFile) << "line " << c.line;
        EXPECT_EQ(lineFileOpenCount, c.opens) << "line " << c.line;
    }
    // A file that ends with a line end has no further line.
    std::string second = dir + "/second.txt";
    writeFile(second, "only\n");
    EXPECT_EQ(std::string(readLine(second.c_str(), 1).line), "only");
    EXPECT_EQ(readLine(second.c_str(), 2).endOfFile, 1);
    std::string empty = dir + "/empty.txt";
    writeFile(empty, "");
    EXPECT_EQ(readLine(empty.c_str(), 1).endOfFile, 1);
}

TEST(ReadLine, MissingFileIsAModelError) {
    std::string path = temporaryDirectory() + "/missing.txt";
    EXPECT_EQ(
        raisedError([&] { readLine(path.c_str(), 1); }),
        "Not possible to open file \"" + path + "\" for reading:\nNo such file or directory\n");
}

// A read that fails is not the end of the file: a directory (and an I/O
// error alike) raises the read error with the system's reason, both on the
// line itself and while skipping the lines before it.
TEST(ReadLine, FailedReadsAreModelErrorsNotEndOfFile) {
    std::string dir = temporaryDirectory();
    for (Integer line : {1, 3}) {
        EXPECT_EQ(raisedError([&] { readLine(dir.c_str(), line); }),
                  "Error when reading line " + std::to_string(line) + " from file\n\"" + dir +
                      "\":\nIs a directory")
            << "line " << line;
    }
    // The failed file is closed, not cached: a normal file reads on.
    std::string path = dir + "/after.txt";
    writeFile(path, "a\nb\n");
    // Counting from zero shows that the new file needs one open of its own after the failures.
    lineFileOpenCount = 0;
    EXPECT_EQ(std::string(readLine(path.c_str(), 2).line), "b");
    EXPECT_EQ(lineFileOpenCount, 1);
}

// A NULL file name is a model error whether or not a file is cached.
TEST(ReadLine, NullFileNameIsAModelErrorWithAFileCached) {
    std::string path = temporaryDirectory() + "/cached.txt";
    writeFile(path, "one\ntwo\n");
    ASSERT_EQ(std::string(readLine(path.c_str(), 1).line), "one");
    const std::string expected = "Not possible to open file \"(null)\" for reading:\nBad address\n";
    EXPECT_EQ(raisedError([] { readLine(nullptr, 2); }), expected);
    EXPECT_EQ(raisedError([] { readLine(nullptr, 1); }), expected);
    // The cached file is still there for its own path.
    lineFileOpenCount = 0;
    // No new open: the failed calls have kept the cached file and its position.
    EXPECT_EQ(std::string(readLine(path.c_str(), 2).line), "two");
    EXPECT_EQ(lineFileOpenCount, 0);
}

TEST(ReadDirectory, NamesAndTheirModelErrors) {
    std::string dir = temporaryDirectory();
    for (const char* name : {"alpha.txt", "beta", "gamma.mat"}) writeFile(dir + "/" + name, "x");
    std::string failure = "Not possible to get file names of \"" + dir + "\":\n";
    StringArray names;
    // The caller states the number of names beforehand, and 3 is exactly what the directory holds.
    EXPECT_EQ(raisedError([&] { names = readDirectory(dir.c_str(), 3); }), "(none)");
    ASSERT_EQ(names.ndims, 1);
    ASSERT_EQ(names.dims[0], 3);
    std::vector<std::string> found(names.data, names.data + 3);
    // The order of directory entries is up to the file system, so the names are sorted before they
    // are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"alpha.txt", "beta", "gamma.mat"}));
    // With three files present, asking for 2 finds too many and asking for 4 too few. Both texts
    // begin with the common prefix, while a directory that cannot be opened gives its own text
    // with the number 1 in front.
    struct Case {
        std::string directory;
        Integer nNames;
        std::string error;
    } cases[] = {
        {dir, 2, failure + "More files in this directory as reported by nFiles (= 2)"},
        {dir, 4, failure + "Less files (= 3) found as defined by argument nNames (= 4)"},
        {dir + "/none", 1,
         "1: Not possible to get file names of \"" + dir + "/none\":\nNo such file or directory"},
        {dir + "/beta", 1,
         "1: Not possible to get file names of \"" + dir + "/beta\":\nNot a directory"},
        {"", 1, "1: Not possible to get file names of \"\":\nNot a directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raisedError([&] { readDirectory(c.directory.c_str(), c.nNames); }), c.error)
            << c.directory << " " << c.nNames;
    // An empty directory with no names asked for.
    std::string emptyDir = dir + "/sub";
    // Made after the cases above, since a fourth entry in dir would spoil their counts.
    ASSERT_EQ(mkdir(emptyDir.c_str(), 0700), 0);
    EXPECT_EQ(raisedError([&] { readDirectory(emptyDir.c_str(), 0); }), "(none)");
}

TEST(DirectoryStream, EveryEntryOnceRewindTellSeekAndErrorCodes) {
    std::string dir = temporaryDirectory();
    writeFile(dir + "/one", "1");
    writeFile(dir + "/two", "2");
    DirectoryStream* stream = openDirectoryStream(dir.c_str());
    ASSERT_NE(stream, nullptr);
    // Positions count entries from 0, and -1 stands for the end.
    EXPECT_EQ(tellDirectoryStream(stream), 0);
    std::vector<std::string> first;
    while (DirectoryEntry* e = readDirectoryStream(stream)) {
        EXPECT_EQ(e->nameLength, strlen(e->name));
        first.push_back(e->name);
    }
    // NULL means the end as well as an error; errno 0 tells that this was the end.
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(tellDirectoryStream(stream), -1);
    // Reading on at the end stays at the end.
    EXPECT_EQ(readDirectoryStream(stream), nullptr);
    std::sort(first.begin(), first.end());
    // The stream also delivers the entries . and .., which readDirectory does not count among its
    // names.
    EXPECT_EQ(first, (std::vector<std::string>{".", "..", "one", "two"}));
    rewindDirectoryStream(stream);
    std::vector<std::string> again;
    while (DirectoryEntry* e = readDirectoryStream(stream)) again.push_back(e->name);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, first);
    // Two of the four entries lie before position 2, so two are left to read, whichever they are.
    seekDirectoryStream(stream, 2);
    EXPECT_EQ(tellDirectoryStream(stream), 2);
    int left = 0;
    while (readDirectoryStream(stream)) ++left;
    EXPECT_EQ(left, 2);
    // Below -1 is refused with EINVAL, -1 itself is accepted as the end, and 99, past the last
    // entry, becomes the end as well.
    seekDirectoryStream(stream, -2);
    EXPECT_EQ(errno, EINVAL);
    seekDirectoryStream(stream, -1);
    EXPECT_EQ(tellDirectoryStream(stream), -1);
    seekDirectoryStream(stream, 99);
    EXPECT_EQ(tellDirectoryStream(stream), -1);
    EXPECT_EQ(closeDirectoryStream(stream), 0);

    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {nullptr, EFAULT}, {"", ENOTDIR}, {"/nonexistent-dir-xyz", ENOENT}, {"/dev/null", ENOTDIR}};
    // Each failed open returns NULL and leaves its reason in errno; /dev/null exists but is not a
    // directory.
    for (const Case& c : cases) {
        EXPECT_EQ(openDirectoryStream(c.name), nullptr);
        EXPECT_EQ(errno, c.error) << (c.name ? c.name : "NULL");
    }
    // On a NULL stream each function answers with its own failure value, NULL or -1, and sets
    // EFAULT.
    EXPECT_EQ(readDirectoryStream(nullptr), nullptr);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(closeDirectoryStream(nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(tellDirectoryStream(nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    // A stream whose entry no longer points into its own record.
    stream = openDirectoryStream(dir.c_str());
    char elsewhere[4] = "x";
    // The entry's name normally points into the stream's own record. Once it is redirected,
    // reading must refuse with EINVAL, yet the stream can still be closed.
    stream->entry.name = elsewhere;
    EXPECT_EQ(readDirectoryStream(stream), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(closeDirectoryStream(stream), 0);
}

TEST(Getenv, PresentAbsentAndSlashes) {
    ASSERT_EQ(setenv("UTILITIES_TEST_PATH", "C:\\models\\lib", 1), 0);
    // Removed explicitly, since the variable might be set in the environment the test is started
    // from.
    unsetenv("UTILITIES_TEST_MISSING");
    struct Case {
        const char* name;
        Integer convert;
        std::string content;
        Integer exist;
    } cases[] = {
        {"UTILITIES_TEST_PATH", 0, "C:\\models\\lib", 1},
        {"UTILITIES_TEST_PATH", 1, "C:/models/lib", 1},
        {"UTILITIES_TEST_PATH", 2, "C:\\models\\lib", 1},
        {"UTILITIES_TEST_MISSING", 1, "", 0},
    };
    // Convert 1 turns backslashes into slashes, while 0 and 2 leave the content alone. A missing
    // variable gives an empty content and exist 0.
    for (const Case& c : cases) {
        GetenvResult r = ModelicaInternal_getenv(c.name, c.convert);
        EXPECT_EQ(std::string(r.content), c.content) << c.name << " " << c.convert;
        EXPECT_EQ(r.exist, c.exist) << c.name;
        // The call must have taken its own entry off the function stack again before it returns.
        EXPECT_EQ(functionStack, nullptr);
    }
    // The variable itself is left as it was.
    EXPECT_STREQ(getenv("UTILITIES_TEST_PATH"), "C:\\models\\lib");
}

// A NULL name is a model error, raised with the function on the stack; with
// no recovery point armed the call answers an empty, absent variable.
TEST(Getenv, NullNameIsAModelError) {
    EXPECT_EQ(raisedError([] { ModelicaInternal_getenv(nullptr, 0); }),
              "Not possible to get an environment variable:\nThe name is a null pointer.\n");
    // The error leaves the function by a jump and not by its normal return, so this shows that its
    // stack entry is removed on that way too.
    EXPECT_EQ(functionStack, nullptr);
    // Outside raisedError no jump takes place: the call returns, and the failure shows in
    // errorStatus, which is cleared below for later tests.
    GetenvResult r = ModelicaInternal_getenv(nullptr, 1);
    EXPECT_EQ(std::string(r.content), "");
    EXPECT_EQ(r.exist, 0);
    EXPECT_EQ(errorStatus, 1);
    errorStatus = 0;
    EXPECT_EQ(functionStack, nullptr);
}

TEST(Scanners, NumbersStringsAndIdentifiersWithTheirPositions) {
    // Indices start at 1, and next is the position after the token, or the start itself when
    // nothing is accepted. In the first case two blanks are skipped, 42 fills positions 3 and 4,
    // and next is 5. Digits followed by a point or an exponent are not an integer, a sign is
    // refused when isUnsigned is set, and 99999999999 does not fit. A start of 0, or one past the
    // end, comes back unchanged.
    struct IntegerCase {
        const char* text;
        Integer start, isUnsigned, next, value;
    } integers[] = {
        {"  42abc", 1, 0, 5, 42}, {"4.2", 1, 0, 1, 0}, {"-7", 1, 1, 1, 0},
        {"-7", 1, 0, 3, -7},      {"+7", 1, 0, 3, 7},  {"x 12", 2, 1, 5, 12},
        {"12e3", 1, 0, 1, 0},     {"12E", 1, 0, 1, 0}, {"abc", 1, 0, 1, 0},
        {"   ", 1, 0, 1, 0},      {"", 1, 0, 1, 0},    {"99999999999", 1, 0, 1, 0},
        {"5", 0, 0, 0, 0},        {"5", 3, 0, 3, 0},   {"1 2", 2, 0, 4, 2},
    };
    for (const IntegerCase& c : integers) {
        ScanIntegerResult r = scanInteger(c.text, c.start, c.isUnsigned);
        EXPECT_EQ(r.nextIndex, c.next) << "'" << c.text << "' from " << c.start;
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "' from " << c.start;
    }
    // A digit on one side of the point is enough, so 1. and .5 are numbers and a lone point is
    // not. An exponent mark needs digits after it: 1e is refused as a whole and not read as 1.
    struct RealCase {
        const char* text;
        Integer start, isUnsigned, next;
        double value;
    } reals[] = {
        {"x=3.5e-2", 3, 0, 9, 0.035}, {"1.", 1, 0, 3, 1.0},      {".5", 1, 0, 3, 0.5},
        {"-2e+3", 1, 0, 6, -2000.0},  {"-2e+3", 1, 1, 1, 0.0},   {"1e", 1, 0, 1, 0.0},
        {"1e+", 1, 0, 1, 0.0},        {".", 1, 0, 1, 0.0},       {"-", 1, 0, 1, 0.0},
        {"  7 8", 1, 1, 4, 7.0},      {"2.5E1x", 1, 0, 6, 25.0}, {"inf", 1, 0, 1, 0.0},
    };
    for (const RealCase& c : reals) {
        ScanRealResult r = scanReal(c.text, c.start, c.isUnsigned);
        EXPECT_EQ(r.nextIndex, c.next) << "'" << c.text << "' from " << c.start;
        // An exact comparison, so 0.035 must come out as the very double the compiler makes of the
        // literal.
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "' from " << c.start;
    }
    struct TextCase {
        // Selects scanStringLiteral when true and scanIdentifier when false.
        bool literal;
        const char* text;
        Integer start, next;
        std::string result;
    } texts[] = {
        {true, "\"a\\\"b\" rest", 1, 7, "a\\\"b"},
        {true, "  \"plain\"", 1, 10, "plain"},
        {true, "\"\"", 1, 1, ""},
        {true, "\"open", 1, 1, ""},
        {true, "x\"y\"", 1, 1, ""},
        {true, "x \"y\"", 2, 6, "y"},
        {false, "  alpha_2+b", 1, 10, "alpha_2"},
        {false, "a+b", 3, 4, "b"},
        {false, "_a", 1, 1, ""},
        {false, "9a", 1, 1, ""},
        {false, "", 1, 1, ""},
    };
    // An escaped quote does not end a literal, and its backslash stays in the result: in the first
    // case the closing quote is at position 6, so next is 7. An empty literal returns the start
    // index, just like an unclosed one. Identifiers begin with a letter, so _a and 9a are refused.
    for (const TextCase& c : texts) {
        ScanTextResult r =
            c.literal ? scanStringLiteral(c.text, c.start) : scanIdentifier(c.text, c.start);
        EXPECT_EQ(r.nextIndex, c.next) << "'" << c.text << "' from " << c.start;
        EXPECT_EQ(std::string(r.text), c.result) << "'" << c.text << "' from " << c.start;
    }
    // Returns an index, here of the x at position 5, whereas countDigits returns a number of
    // digits, here the three from position 2 on.
    EXPECT_EQ(skipWhiteSpace(" \t\n x", 1), 5);
    EXPECT_EQ(countDigits("a123b", 2), 3);
}

TEST(StringVariables, SlotsTruncationAndIndexMessages) {
    startCapture();
    EXPECT_STREQ(getStringVariable(0), "");
    setStringVariable("short", 0);
    EXPECT_STREQ(getStringVariable(0), "short");
    EXPECT_TRUE(capturedTexts().empty());
    std::string longText(600, 'q');
    // Of the 600 characters 499 are kept, and the message arrives as two texts, the heading and
    // the kept part.
    setStringVariable(longText.c_str(), 0);
    std::string kept(499, 'q');
    EXPECT_EQ(std::string(getStringVariable(0)), kept);
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{"Truncated string variable to", kept}));
    startCapture();
    // Slot 0 is the one valid index here. Writes to 1 and -1 are reported and dropped: slot 0
    // keeps its text, and reading slot 1 gives an empty string.
    setStringVariable("x", 1);
    setStringVariable("x", -1);
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{"Internal error in String handling.",
                                                         "Internal error in String handling."}));
    EXPECT_STREQ(getStringVariable(1), "");
    EXPECT_STREQ(getStringVariable(0), kept.c_str());
    // The array refers to dims and does not copy it, so changing dims[0] below changes pair as
    // well.
    Integer dims[1] = {2};
    String two[2] = {"a", "b"};
    StringArray pair = {1, dims, two};
    startCapture();
    // Two elements starting at slot 0 would run past the last slot. The second call has one
    // element but a negative index; both are reported with the same text.
    setStringArrayVariable(pair, 0);
    dims[0] = 1;
    setStringArrayVariable(pair, -1);
    EXPECT_EQ(capturedTexts(),
              (std::vector<std::string>{"Internal error in String array handling.",
                                        "Internal error in String array handling."}));
    // One element at slot 0 fits, and it replaces the long text kept there.
    setStringArrayVariable(pair, 0);
    EXPECT_STREQ(getStringVariable(0), "a");
}

}  // namespace
