// Built-ins of generated code: animation codes, memory accessors, String of
// enumerations, smooth transitions, the resource folder and bounded
// formatting and scanning.
#include <gtest/gtest.h>
#include <errno.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "builtins.h"
#include "capture.h"
#include "dsblock5.h"
#include "messages.h"

namespace {

// Texts of a model error raised with no recovery point armed.
std::vector<std::string> errorTexts(const std::string& text) {
    // The first text is the header raised ahead of the error itself, its time being 0 here.
    // Callers compare the whole vector, so a missing, extra or reordered message fails as well.
    return {"The following error was detected at time: 0", text};
}

// Names are matched with their case, so "Box" is unknown. A name outside the table gives 200 plus
// its leading integer, where no digits count as 0: "12abc" gives 212 and "-3" gives 197.
TEST(AnimationShapeCode, Table) {
    struct Case {
        const char* name;
        double code;
    };
    const Case cases[] = {
        {"box", 101},
        {"sphere", 102},
        {"cylinder", 103},
        {"cone", 104},
        {"pipe", 105},
        {"beam", 106},
        {"wirebox", 107},
        {"gearwheel", 108},
        {"vector", 109},
        {"pipecylinder", 110},
        {"spring", 111},
        {"tire", 112},
        {"tyre", 112},
        {"Box", 200},
        {"7", 207},
        {"12abc", 212},
        {"", 200},
        {"-3", 197},
        // Beyond 32 bits is no number at all rather than a wrapped one.
        {"99999999999999999999", 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(animationShapeCode(c.name), c.code) << c.name;
    }
}

TEST(AnimationMaterial, PacksLimitedComponents) {
    // The first three components take two decimal digits each and the last takes one, so this sum
    // is 9949009. The steps lie halfway between hundredths, or tenths for the last: 0.0149 gives 0
    // and 0.0151 gives 1, which is why 0.5 becomes 49 and 1 becomes 99.
    EXPECT_EQ(animationMaterial(1, 0.5, 0, 1), 99 * 100000.0 + 49 * 1000.0 + 0 * 10.0 + 9);
    EXPECT_EQ(animationMaterial(0.0149, 0.0149, 0.0149, 0.0), 0.0);
    EXPECT_EQ(animationMaterial(0.0151, 0.0251, 0.0351, 0.16),
              1 * 100000.0 + 2 * 1000.0 + 3 * 10.0 + 1);
    // Values outside 0 to 1 are limited first. 1e300 would not fit an integer if it were converted
    // before the limit.
    EXPECT_EQ(animationMaterial(-5, 7, 1e300, 3), 0 * 100000.0 + 99 * 1000.0 + 99 * 10.0 + 9);
    // Not-a-number counts as 0 in each component, since plain comparisons with it are false and
    // could let it through a limit.
    EXPECT_EQ(animationMaterial(NAN, NAN, NAN, NAN), 0.0);
}

// Indices are one-based, so index 1 is m[0]. The two functions order their arguments differently:
// getMemory takes the size before the index, putMemory the index before the size. putMemory stores
// only when its first argument is nonzero and returns 0 either way.
TEST(Memory, VectorAccess) {
    double m[2] = {3.5, 0};
    EXPECT_EQ(getMemory(m, 2, 1), 3.5);
    EXPECT_EQ(putMemory(0, m, 1, 2, 8.0), 0.0);
    EXPECT_EQ(m[0], 3.5);
    EXPECT_EQ(putMemory(1, m, 1, 2, 8.0), 0.0);
    EXPECT_EQ(m[0], 8.0);
}

TEST(Memory, ScalarIsRefused) {
    double m[1] = {1.0};
    struct Case {
        bool put;
        const char* text;
    };
    const Case cases[] = {
        {false, "Memory argument to getMemory must be a vector."},
        {true, "Memory argument to putMemory must be a vector."},
    };
    for (const Case& c : cases) {
        startCapture();
        // The status is global and stays set after an error, so without this reset the second case
        // would pass on the first one's failure.
        errorStatus = 0;
        if (c.put)
            putMemory(1, m, 1, 1, 5.0);
        else
            getMemory(m, 1, 1);
        EXPECT_EQ(errorStatus, 1);
        EXPECT_EQ(capturedTexts(), errorTexts(c.text));
        // A refused put must not have stored its 5.0.
        EXPECT_EQ(m[0], 1.0);
    }
}

// The index is one-based and the width is a minimum: "Standby" is not cut to 2. Blanks go after
// the text when left is set and before it otherwise. With left set, a width of -9 acts as 9 and
// adds two blanks to the seven letters.
TEST(EnumerationString, FormatsLiteral) {
    String literals[] = {"Off", "On", "Standby"};
    Integer dims[1] = {3};
    StringArray names = {1, dims, literals};
    struct Case {
        int32_t e, left, width;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 0, "Off"},     {2, 1, 5, "On   "},      {2, 0, 5, "   On"},
        {3, 0, 2, "Standby"}, {3, 1, -9, "Standby  "},
    };
    for (const Case& c : cases) {
        resetTemporaries();
        EXPECT_STREQ(enumerationString(c.e, c.left, c.width, names), c.text);
    }
}

// A width of 300 makes one letter and 299 blanks, which would show a result cut to a short fixed
// buffer.
TEST(EnumerationString, LongResultIsWhole) {
    String literals[] = {"x"};
    Integer dims[1] = {1};
    StringArray names = {1, dims, literals};
    resetTemporaries();
    const char* text = enumerationString(1, 1, 300, names);
    ASSERT_EQ(strlen(text), 300u);
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(std::string(text + 1), std::string(299, ' '));
}

TEST(EnumerationString, IndexOutsideNamesIsModelError) {
    String literals[] = {"Off", "On"};
    Integer dims[1] = {2};
    StringArray names = {1, dims, literals};
    // The values just below and just above the valid range 1..2, and a negative one.
    const int32_t indices[] = {0, 3, -1};
    for (int32_t e : indices) {
        startCapture();
        errorStatus = 0;
        // With no recovery point armed the call returns, and it must still give a usable empty
        // string rather than a null pointer.
        EXPECT_STREQ(enumerationString(e, 0, 0, names), "");
        EXPECT_EQ(errorStatus, 1);
        char text[80];
        snprintf(text, sizeof text, "Enumeration value %d is outside its literals 1..2.", e);
        EXPECT_EQ(capturedTexts(), errorTexts(text));
    }
}

TEST(SmoothWeight, Values) {
    EXPECT_EQ(smoothWeight(0, 1), 0.5);
    EXPECT_EQ(smoothWeight(-1, 1), 0.0);
    EXPECT_EQ(smoothWeight(2, 1), 1.0);
    // The edge of the band belongs to the constant part. There the formula would need the tangent
    // of a right angle, so the result must be exactly 1.
    EXPECT_EQ(smoothWeight(1, 1), 1.0);
    const double xs[] = {-0.7, -0.2, 0.3, 0.9};
    for (double x : xs) {
        // A negative width mirrors the transition, so w(-0.7, -2) is w(0.7, 2), bit for bit.
        EXPECT_EQ(smoothWeight(x, -2.0), smoothWeight(-x, 2.0)) << x;
        double expected = (1 + tanh(tan(M_PI / 2 * x / 2.0))) / 2;
        EXPECT_NEAR(smoothWeight(x, 2.0), expected, 1e-15) << x;
    }
}

TEST(SmoothWeight, DerivativeMatchesDifferenceQuotient) {
    // w(x(t), dx(t)) with x = 0.3 + 0.4 t, dx = 1.2 - 0.1 t, at t = 0.
    const double h = 1e-6;
    // A central difference that moves x and dx together, so it covers both partial derivatives.
    // With h = 1e-6 its rounding error is around 1e-10, well inside the tolerance of 1e-8.
    double slope =
        (smoothWeight(0.3 + 0.4 * h, 1.2 - 0.1 * h) - smoothWeight(0.3 - 0.4 * h, 1.2 + 0.1 * h)) /
        (2 * h);
    // The arguments are x, dx and then their time derivatives, here 0.4 and -0.1.
    EXPECT_NEAR(smoothWeightDerivative(0.3, 1.2, 0.4, -0.1), slope, 1e-8);
    // Outside the band the weight is constant, so the derivative is exactly 0. The next check sits
    // on the edge itself, x / dx = -1.
    EXPECT_EQ(smoothWeightDerivative(1.5, 1.2, 0.4, -0.1), 0.0);
    EXPECT_EQ(smoothWeightDerivative(-1.2, 1.2, 0.4, -0.1), 0.0);
}

// The arguments are pos, neg, x, dx and then the derivatives of these four in the same order.
TEST(SmoothBlendDerivative, WeightlessDerivativesIgnored) {
    // w = 0: exactly neg', also with a pos' that is not finite.
    EXPECT_EQ(smoothBlendDerivative(5, 2, -3, 1, INFINITY, 0.25, 1, 0), 0.25);
    // Zero times NaN is NaN, so a side with weight 0 has to be left out of the sum, not multiplied
    // by its weight.
    EXPECT_EQ(smoothBlendDerivative(5, 2, -3, 1, NAN, 0.25, 1, 0), 0.25);
    // w = 1: exactly pos'.
    EXPECT_EQ(smoothBlendDerivative(5, 2, 3, 1, 0.75, NAN, 1, 0), 0.75);
    // Inside: w pos' + (1 - w) neg' + w' (pos - neg).
    double w = smoothWeight(0.2, 1);
    double wd = smoothWeightDerivative(0.2, 1, 0.5, 0);
    // The last term is wd * 3 because pos - neg is 5 - 2.
    EXPECT_NEAR(smoothBlendDerivative(5, 2, 0.2, 1, 1, 3, 0.5, 0), w * 1 + (1 - w) * 3 + wd * 3,
                1e-14);
}

// The file name, the platform folder and the binaries folder are cut off, then "resources" is
// added with the separator the path itself uses. A third separator at the very start still counts,
// so "/binaries/linux64/q.so" gives "/resources/".
TEST(ResourceFolder, FromLibraryPath) {
    struct Case {
        const char* path;
        const char* folder;  // NULL: none
    };
    const Case cases[] = {
        {"R\\binaries\\win64\\L.dll", "R\\resources\\"},
        {"C:\\fmu\\binaries\\win64\\Quintarel.dll", "C:\\fmu\\resources\\"},
        {"/tmp/unz/binaries/linux64/quintarel.so", "/tmp/unz/resources/"},
        {"/binaries/linux64/q.so", "/resources/"},
        // Too few separators for the three cuts: no folder.
        {"binaries/linux64/q.so", NULL},
        {"linux64/q.so", NULL},
        {"q.so", NULL},
        {"", NULL},
    };
    for (const Case& c : cases) {
        char target[1000];
        int32_t found = resourceFolderOfLibrary(c.path, target, sizeof target);
        if (c.folder == NULL) {
            EXPECT_EQ(found, 0) << c.path;
        } else {
            ASSERT_EQ(found, 1) << c.path;
            EXPECT_STREQ(target, c.folder) << c.path;
        }
    }
}

TEST(ResourceFolder, ResultThatDoesNotFitIsRefused) {
    const char* path = "/abc/binaries/linux64/q.so";
    char target[16];
    // "/abc/resources/" needs 16 bytes with its terminator.
    EXPECT_EQ(resourceFolderOfLibrary(path, target, 16), 1);
    EXPECT_STREQ(target, "/abc/resources/");
    char small[15];
    memset(small, 'z', sizeof small);
    EXPECT_EQ(resourceFolderOfLibrary(path, small, sizeof small), 0);
    // The size is checked before anything is written, so a refused call leaves the start of the
    // buffer as it was.
    EXPECT_EQ(small[0], 'z');
}

// The code lies in the test program, which the loader knows under the name
// it was started with: three folders up, or none when the name has too few
// separators.
std::string ownResourceFolder() {
    std::string program = program_invocation_name;
    std::string expected = "VexrunResources/";
    size_t cut = program.rfind('/');
    if (cut != std::string::npos && cut > 0) cut = program.rfind('/', cut - 1);
    if (cut != std::string::npos && cut > 0) cut = program.rfind('/', cut - 1);
    // The separator at the cut is kept: "/a/b/c/prog" is cut before prog, c and b, leaving "/a/"
    // and giving "/a/resources/".
    if (cut != std::string::npos) expected = program.substr(0, cut + 1) + "resources/";
    return expected;
}

// Needs a process in which no folder was assigned and no search made, because the folder is kept
// between calls.
TEST(ResourceFolder, OwnLibraryThenAssignedCopy) {
    EXPECT_EQ(resourceFolder(), ownResourceFolder()) << program_invocation_name;
    char text[] = "/data/res/";
    setResourceFolder(text);
    // Changing the caller's buffer after the call shows that the folder was copied.
    text[1] = 'X';
    EXPECT_STREQ(resourceFolder(), "/data/res/");
    // The search was already made by the first call above and is not repeated, so forgetting the
    // assigned folder leads to the default name.
    setResourceFolder(NULL);
    EXPECT_STREQ(resourceFolder(), "VexrunResources/");
}

// This too needs a process without an earlier search. After one, the last call would return the
// default name instead of searching.
TEST(ResourceFolder, AssignedBeforeFirstCallSkipsSearch) {
    setResourceFolder("/given/");
    EXPECT_STREQ(resourceFolder(), "/given/");
    // No search was made yet, so forgetting the folder lets the next call
    // search once.
    setResourceFolder(NULL);
    EXPECT_EQ(resourceFolder(), ownResourceFolder()) << program_invocation_name;
}

TEST(FormattingC, NeverWritesPastBuffer) {
    char text[8];
    memset(text, 'z', sizeof text);
    // The result counts the characters written, 5 in a buffer of 6, where snprintf would return
    // the full length 10. The byte after the given size must keep its 'z'.
    EXPECT_EQ(sprintfC(text, 6, "%s", "abcdefghij"), 5);
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(text[6], 'z');
    EXPECT_EQ(sprintfC(text, sizeof text, "%d", 42), 2);
    EXPECT_STREQ(text, "42");
}

// The scans return 1 for a value, 0 for text that is no number or is out of range, and -1 when
// there is nothing but blanks. An integer scan stops at the first character that does not fit, so
// "3.25" gives 3 and "1e999" gives 1.
TEST(ScanningC, Table) {
    struct Case {
        const char* text;
        int integerResult;
        int32_t integer;
        int realResult;
        double real;
    };
    const Case cases[] = {
        {"17", 1, 17, 1, 17.0},
        {"  \t-8 rest", 1, -8, 1, -8.0},
        {"2147483647", 1, 2147483647, 1, 2147483647.0},
        {"-2147483648", 1, INT32_MIN, 1, -2147483648.0},
        // Out of range fails instead of wrapping.
        {"2147483648", 0, 0, 1, 2147483648.0},
        {"-99999999999999999999999", 0, 0, 1, -1e23},
        {"1e999", 1, 1, 0, 0.0},
        {"-1e999", 1, -1, 0, 0.0},
        {"3.25", 1, 3, 1, 3.25},
        {"abc", 0, 0, 0, 0.0},
        {"", -1, 0, -1, 0.0},
        {"   ", -1, 0, -1, 0.0},
    };
    for (const Case& c : cases) {
        // Rows with a failed scan expect this starting 0, so a wrapped or infinite value stored
        // despite the failure is noticed.
        int32_t n = 0;
        double x = 0.0;
        EXPECT_EQ(scanIntegerC(c.text, &n), c.integerResult) << c.text;
        EXPECT_EQ(n, c.integer) << c.text;
        EXPECT_EQ(scanRealC(c.text, &x), c.realResult) << c.text;
        EXPECT_EQ(x, c.real) << c.text;
    }
    // Underflow is accepted where overflow is not: 1e-400 scans as 0. Starting from 1.0 shows that
    // the 0 was really stored.
    double tiny = 1.0;
    EXPECT_EQ(scanRealC("1e-400", &tiny), 1);
    EXPECT_EQ(tiny, 0.0);
}

}  // namespace
