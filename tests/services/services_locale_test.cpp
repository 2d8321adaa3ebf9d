// The solver's messages inside a host process whose locale writes a
// decimal comma: error texts and the prompt's variables keep the point.
#include <gtest/gtest.h>

#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "capture.h"
#include "dsblock5.h"
#include "messages.h"
#include "nonlinear.h"
#include "simulatorservices.h"

namespace {

std::string channel;
void keepOutput(int, const char* text) { channel += text; }

// Switches the process to the first decimal-comma locale that exists.
bool enterCommaLocale() {
    static const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                             "fr_FR.utf8"};
    for (const char* name : candidates)
        if (setlocale(LC_ALL, name) != NULL && strcmp(localeconv()->decimal_point, ",") == 0)
            return true;
    setlocale(LC_ALL, "C");
    return false;
}

TEST(CommaLocale, SolverMessagesWriteADecimalPoint) {
    if (!enterCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma exists on this machine";
    char host[16];
    snprintf(host, sizeof host, "%g", 1.5);
    ASSERT_STREQ(host, "1,5");
    runtimeEnvironment.modelName = "Plant";
    runtimeEnvironment.messageCallback = keepOutput;
    // An error text with a real.
    const int32_t level = 0, code = 1016, one = 1, none = 0;
    const double dval = 2.5;
    dserru_(&level, &code, &dval, &one, nullptr, &none, nullptr, &none, 0);
    EXPECT_EQ(channel,
              "Error in DSblock auxiliary subroutine BLO3DD:\nArgument DVAL (= 2.500000e+00) has "
              "to be positive.\n");
    // The prompt's variables, named and as a vector.
    startCapture();
    const double x[2] = {1.5, -0.25};
    const char* const names[2] = {"a", "b.c"};
    namedVectorPrint(2, x, names);
    namedVectorPrint(2, x, nullptr);
    EXPECT_EQ(capturedTexts(),
              (std::vector<std::string>{"a = 1.5", "b.c = -0.25", "{ 1.5, -0.25 }"}));
    setlocale(LC_ALL, "C");
}

}  // namespace
