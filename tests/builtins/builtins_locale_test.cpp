// The "C"-locale built-ins inside a host process whose locale writes a
// decimal comma.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "builtins.h"
#include "capture.h"
#include "crossing.h"

namespace {

// Switches the process to the first decimal-comma locale that exists.
bool enterCommaLocale() {
    static const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",
                                             "fr_FR.UTF-8", "fr_FR.utf8",  "nl_NL.UTF-8",
                                             "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"};
    for (const char* name : candidates) {
        if (setlocale(LC_ALL, name) != NULL && strcmp(localeconv()->decimal_point, ",") == 0) {
            return true;
        }
    }
    setlocale(LC_ALL, "C");
    return false;
}

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!enterCommaLocale()) {
            GTEST_SKIP() << "no locale with a decimal comma exists on this "
                            "machine (none generated into LOCPATH either)";
        }
        // The host's own formatting really uses the comma.
        char host[32];
        snprintf(host, sizeof host, "%g", 1.5);
        ASSERT_STREQ(host, "1,5");
    }
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(CommaLocale, FormattingWritesDecimalPoint) {
    char text[64];
    EXPECT_EQ(sprintfC(text, sizeof text, "%g %.3f %e", 1.5, -2.25, 1e-3), 23);
    EXPECT_STREQ(text, "1.5 -2.250 1.000000e-03");

    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fprintfC(file, "%g;%g", 0.125, 3e20), 11);
    rewind(file);
    char back[32] = {0};
    ASSERT_NE(fgets(back, sizeof back, file), nullptr);
    fclose(file);
    EXPECT_STREQ(back, "0.125;3e+20");
}

TEST_F(CommaLocale, ScanningReadsDecimalPoint) {
    double x = 0;
    EXPECT_EQ(scanRealC("  2.75", &x), 1);
    EXPECT_EQ(x, 2.75);
    // A comma ends the number as it would in the "C" locale.
    EXPECT_EQ(scanRealC("2,75", &x), 1);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(scanRealC("-1.5e3", &x), 1);
    EXPECT_EQ(x, -1500.0);
    int32_t n = 0;
    EXPECT_EQ(scanIntegerC(" -42", &n), 1);
    EXPECT_EQ(n, -42);
}

TEST_F(CommaLocale, CharacterClassesOfCLocale) {
    // 0xE4 is a letter in Latin-1 locales but not in "C".
    EXPECT_EQ(isalphaC(0xE4), 0);
    EXPECT_NE(isalphaC('a'), 0);
    EXPECT_NE(isdigitC('7'), 0);
    EXPECT_EQ(isdigitC('x'), 0);
    EXPECT_NE(isspaceC('\t'), 0);
    EXPECT_EQ(toupperC('n'), 'N');
}

TEST_F(CommaLocale, RelationMessageWritesDecimalPoint) {
    startCapture();
    int32_t truth = 0, changed = 0;
    double epsilon = 0, base = 0;
    crossingWithEpsilon("a > b", "(a)-(b)", &truth, &epsilon, &base, 1e-10, 0.5, 0, 2, &changed, 0,
                        0, 0, 1e-4, 0);
    ASSERT_EQ(capturedTexts().size(), 1u);
    EXPECT_EQ(capturedTexts()[0], "Expression a > b became true ( (a)-(b) = 0.5 )");
}

}  // namespace
