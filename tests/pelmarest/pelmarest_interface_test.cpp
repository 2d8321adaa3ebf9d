// Pelmarest's model interface and Modelica functions: sizes, start values,
// identity, the homotopy and previous-value stores, atan3 and the smooth
// step family.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include "dsblock5.h"
#include "messages.h"
#include "nonlinear.h"
#include "pelmarest.h"
#include "simulatorservices.h"

#include <string>
#include <vector>

namespace {

const double pi = 3.141592653589793;

TEST(PelmarestInterface, Dimensions) {
    int32_t d[11];
    // The three functions report overlapping sizes in different layouts, so d is overwritten by
    // each call and compared with that call's own table before the next one runs.
    dimensions_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]);
    // The entries 5, 199 and 78 are the lengths the later tests give their x, w and dp arrays. If
    // the model changes size, those arrays have to change together with these tables.
    const int32_t expected1[9] = {5, 74, 0, 0, 199, 78, 3, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d[i], expected1[i]) << i;
    dimensions2_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]);
    const int32_t expected2[11] = {5, 74, 0, 0, 199, 78, 0, 3, 3, 0, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(d[i], expected2[i]) << i;
    dimensions3_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9]);
    const int32_t expected3[10] = {3, 0, 0, 0, 0, 3497, 0, 2, 0, 36};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d[i], expected3[i]) << i;
    EXPECT_EQ(QNLmax, 2);
}

TEST(PelmarestInterface, IdentityAndStateReferences) {
    // A fatal check, because the loop below indexes 38 characters and would run past the end of a
    // shorter string.
    ASSERT_EQ(strlen(modelGUID), 38u);
    for (size_t i = 0; i < 38; ++i) {
        char c = modelGUID[i];
        // The accepted layout is a brace, groups of 8, 4, 4, 4 and 12 lower-case hex digits joined
        // by dashes, and a brace. The first group fills 1 to 8, which puts the first dash at 9,
        // and the last group ends at 36.
        if (i == 0)
            EXPECT_EQ(c, '{');
        else if (i == 37)
            EXPECT_EQ(c, '}');
        else if (i == 9 || i == 14 || i == 19 || i == 24)
            EXPECT_EQ(c, '-');
        else
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << i;
    }
    // The references are consecutive from a fixed base, so the last state, k = 4, must have
    // 0x02000004.
    for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(stateValueReferences[k], 0x02000000u + k);
    EXPECT_EQ(columnGroupTable[0], 0);
    EXPECT_EQ(columnGroupRows[0], 0);
}

// The list lives outside the test because the callback lambda captures nothing and can only reach
// it as a namespace variable.
std::vector<std::string> legacyTexts;

TEST(PelmarestInterface, RuntimeVariantOfTheModel) {
    // The runtime's defaults until the model is bound, its variant after.
    EXPECT_EQ(solverDeepContinuation, 1);
    EXPECT_EQ(driverStartsHomotopy, 1);
    EXPECT_EQ(vectorPrinterLineEnd, 1);
    EXPECT_EQ(profileNameRightAligned, 0);
    // This call is what switches the variant: all four flags read above must read the opposite
    // value after it, so the first group of checks has to stay ahead of it.
    ASSERT_NE(modelData_(), nullptr);
    EXPECT_EQ(solverDeepContinuation, 0);
    EXPECT_EQ(driverStartsHomotopy, 0);
    EXPECT_EQ(vectorPrinterLineEnd, 0);
    EXPECT_EQ(profileNameRightAligned, 1);
    // Vector lines on the legacy text channel carry no line end.
    runtimeEnvironment.messageCallback = [](int, const char* text) { legacyTexts.push_back(text); };
    // Six values are one more than fits on a line. The first text must hold five and end in a
    // comma, the second the sixth with a two-space indent.
    const double values[6] = {1, 2, 3, 4, 5, 6};
    const int32_t count = 6;
    vectorPrinter(3, "v", values, &count, 1);
    // Cleared before the assertions, since a failed ASSERT_EQ leaves the test at once and would
    // otherwise leave the callback installed for later tests.
    runtimeEnvironment.messageCallback = nullptr;
    ASSERT_EQ(legacyTexts.size(), 2u);
    EXPECT_EQ(legacyTexts[0], "v{ 1, 2, 3, 4, 5,");
    EXPECT_EQ(legacyTexts[1], "  6 }");
}

struct StartValue {
    int index;
    double value;
};

TEST(PelmarestInterface, StartValuesTable) {
    double x[5], dp[78];
    // The value -7 occurs in neither expected table, so a cell that still holds it was not
    // written.
    for (double& v : x) v = -7;
    for (double& v : dp) v = -7;
    int32_t QiErr = 5;
    // A null pointer means that group is skipped: here only the states are given, below only the
    // parameters. QiErr starts at 5 to show that the function leaves it alone.
    startvalues_(x, nullptr, nullptr, &QiErr);
    const double states[5] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(x[i], states[i]) << i;
    for (int i = 0; i < 78; ++i) EXPECT_EQ(dp[i], -7) << "parameters untouched " << i;
    EXPECT_EQ(QiErr, 5);
    // The first call has overwritten x, so the marker must be set again before checking that the
    // second call does not touch the states.
    for (double& v : x) v = -7;
    startvalues_(nullptr, dp, nullptr, &QiErr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(x[i], -7) << "states untouched " << i;
    EXPECT_EQ(QiErr, 5);
    const StartValue table[] = {{0, 400},    {1, 100},    {2, 1},
                                {3, 3.328},  {4, 36.56},  {5, 1e-05},
                                {6, 3.328},  {7, 36.56},  {8, 1e-05},
                                {9, 1},      {10, 0},     {11, 150},
                                {12, 100},   {13, 600},   {14, 200},
                                {15, 50},    {16, 25},    {17, 10000},
                                {18, 1},     {19, 24},    {20, 400},
                                {21, 100},   {22, 1300},  {23, 24},
                                {24, 400},   {25, 10},    {26, 0.24},
                                {27, 0},     {28, 0},     {29, 1},
                                {30, 0},     {31, 0},     {32, 400},
                                {33, 100},   {34, 1},     {35, 3.328},
                                {36, 36.56}, {37, 1e-05}, {38, 3.328},
                                {39, 36.56}, {40, 1e-05}, {41, 1},
                                {42, 0},     {43, 400},   {44, 150},
                                {45, 100},   {46, 1000},  {47, 400},
                                {48, 150},   {49, 18},    {50, 0.21},
                                {51, 0},     {52, 0},     {53, 1},
                                {54, 0},     {55, 0},     {56, 0.589378399797743},
                                {57, 7.695}, {58, 100},   {59, 1150},
                                {60, 72.45}, {61, 0},     {62, 3},
                                {63, 1},     {64, 10},    {65, 1},
                                {66, 0},     {67, 1},     {68, 1},
                                {69, 1},     {70, 1},     {71, 25},
                                {72, 0},     {73, 1},     {74, 1.1},
                                {75, 0},     {76, 0},     {77, 0}};
    // One row per parameter; without this count a row dropped from the table would go unnoticed,
    // since the loop only visits the rows present.
    ASSERT_EQ(sizeof table / sizeof table[0], 78u);
    for (const StartValue& s : table) EXPECT_EQ(dp[s.index], s.value) << s.index;
    startvalues_(nullptr, nullptr, nullptr, &QiErr);
    EXPECT_EQ(QiErr, 5);
}

TEST(PelmarestInterface, HomotopyStoreSavesAndRestoresSystemOneVariables) {
    double w[199];
    // Each cell gets a value of its own, so a value restored into the wrong slot is detected, and
    // none of them equals the -1 used as marker later.
    for (int i = 0; i < 199; ++i) w[i] = i + 0.5;
    // The flag selects the direction of homotopystore_: with 0 it saves the variables out of w,
    // with 1 it writes the saved ones back.
    homotopyStepReduced = 0;
    homotopystore_(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   w, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 199; ++i) w[i] = -1;
    homotopyStepReduced = 1;
    homotopystore_(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   w, nullptr, nullptr, nullptr, nullptr);
    // The flag is a global, so it is put back to 0 for whatever runs next.
    homotopyStepReduced = 0;
    int restored = 0;
    for (int k = 0; k < 39; ++k) {
        int slot = system1Slots[k];
        EXPECT_EQ(w[slot], slot + 0.5) << slot;
        restored += w[slot] != -1;
    }
    EXPECT_EQ(restored, 39);
    // Subtracts every cell of w that no longer holds the marker. The result is 0 only if exactly
    // as many cells changed as there are slots; a write outside the list gives a negative number,
    // and a slot listed twice a positive one.
    for (int i = 0; i < 199; ++i) restored -= w[i] != -1;
    EXPECT_EQ(restored, 0) << "only the 39 slots move";
}

TEST(PelmarestInterface, PreValueStoreKeepsPreviousSetOnlyWhenTimeAdvances) {
    double w[199], xd[5] = {0, 0, 42, 0, 0};
    int32_t info[11] = {0};
    for (int i = 0; i < 199; ++i) w[i] = i;
    // The three times are globals and are set here explicitly, so the first call sees time move
    // from 0 to 1 whatever ran before.
    storeTime = 0;
    storeTimePrevious = 0;
    currentTime = 1;
    // Inline flag: previous := current when time has advanced.
    preValueUpdate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, xd, nullptr, w,
                   nullptr, nullptr, info, nullptr, 1, 0, 0, 1);
    EXPECT_EQ(storeTime, 1);
    // Since w[i] is i, a stored value names the slot it came from: entry 0 was read from w[76].
    // Entry 35 follows the 35 slots of w and comes from xd[2].
    EXPECT_EQ(pelmarestValueStore[0], 76);
    EXPECT_EQ(pelmarestValueStore[29], 173);
    EXPECT_EQ(pelmarestValueStore[34], 174);
    EXPECT_EQ(pelmarestValueStore[35], 42);
    for (int k = 0; k < 35; ++k) EXPECT_EQ(pelmarestValueStore[k], w[system2Slots[k]]) << k;
    for (int i = 0; i < 199; ++i) w[i] = 1000 + i;
    preValueUpdate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, xd, nullptr, w,
                   nullptr, nullptr, info, nullptr, 1, 0, 0, 1);
    // The previous set still holds what the first call moved into it; the second call at time 1
    // only replaces the current set.
    EXPECT_EQ(pelmarestPreviousValueStore[0], 0) << "same time: no move to the previous set";
    EXPECT_EQ(pelmarestValueStore[0], 1076);
    currentTime = 2;
    preValueUpdate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, xd, nullptr, w,
                   nullptr, nullptr, info, nullptr, 1, 0, 0, 1);
    // Time went from 1 to 2, so the values stored at time 1, beginning with 1076, moved to the
    // previous set before the current one was refilled.
    EXPECT_EQ(pelmarestPreviousValueStore[0], 1076);
    EXPECT_EQ(storeTimePrevious, 1);
    // Code 0 outside an initialization and without the inline flag: nothing.
    for (int i = 0; i < 199; ++i) w[i] = -1;
    // Time advances here on purpose: that storeTime stays at 2 is then due to the call's arguments
    // and not to an unchanged time.
    currentTime = 3;
    preValueUpdate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, xd, nullptr, w,
                   nullptr, nullptr, info, nullptr, 0, 0, 1, 0);
    EXPECT_EQ(pelmarestValueStore[0], 1076);
    EXPECT_EQ(storeTime, 2);
}

TEST(PelmarestInterface, ResetClearsTheModelStores) {
    pelmarestValueStore[3] = 5;
    pelmarestPreviousValueStore[3] = 5;
    homotopySaveArea[3] = 5;
    modelTemps[100] = 5;
    resetModelArrays();
    EXPECT_EQ(pelmarestValueStore[3], 0);
    EXPECT_EQ(pelmarestPreviousValueStore[3], 0);
    EXPECT_EQ(homotopySaveArea[3], 0);
    EXPECT_EQ(modelTemps[100], 0);
    // A time this far in the past makes the next stored time count as an advance.
    EXPECT_EQ(storeTime, -1e33);
    EXPECT_EQ(storeTimePrevious, -1e33);
}

struct Atan3Case {
    double u1, u2, y0, expected;
};

TEST(PelmarestFunctions, Atan3Table) {
    // The result is the angle of (u1, u2) plus the multiple of 2 pi that brings it closest to y0.
    // For (1, 1, 13.0) that is pi/4 + 4 pi = 13.35. For (0, -1, 0) both pi and -pi are equally
    // near, and -pi is expected.
    const Atan3Case cases[] = {
        {0, 1, 0, 0},    {0, 1, 6.0, 2 * pi}, {1, 0, -4.0, pi / 2 - 2 * pi},
        {0, -1, 0, -pi}, {1, 1, 0, pi / 4},   {1, 1, 13.0, pi / 4 + 4 * pi},
    };
    // Stands in for a calling function, so the loop can check that atan3 leaves the stack as it
    // found it on return.
    FunctionNameEntry outer = {"outer", nullptr};
    functionStack = &outer;
    for (const Atan3Case& c : cases) {
        EXPECT_NEAR(atan3(c.u1, c.u2, c.y0), c.expected, 1e-15)
            << c.u1 << " " << c.u2 << " " << c.y0;
        EXPECT_EQ(functionStack, &outer);
    }
    // The entry is a local variable, so the global must not keep pointing to it after the test.
    // The two calls that follow also cover an empty stack.
    functionStack = nullptr;
    EXPECT_EQ(atan3(0, 1, 6.0), 2.0 * pi);
    EXPECT_EQ(atan3(0, -1, 0), -pi);
}

TEST(PelmarestFunctions, TruncatedDivisionTable) {
    // The quotient is cut toward zero, not rounded down: -7 / 2 = -3.5 gives -3, where a floor
    // would give -4.
    const double cases[][3] = {{7, 2, 3},   {-7, 2, -3}, {7, -2, -3},
                               {-7, -2, 3}, {6, 3, 2},   {0.5, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(truncatedDivision(c[0], c[1]), c[2]) << c[0];
    EXPECT_TRUE(isinf(truncatedDivision(1, 0)));
    EXPECT_TRUE(isnan(truncatedDivision(0, 0)));
}

TEST(PelmarestFunctions, SmoothStepEdges) {
    EXPECT_EQ(smoothStep(0, 1), 0.5);
    EXPECT_EQ(smoothStep(1, 1), 1);
    EXPECT_EQ(smoothStep(-1, 1), 0);
    EXPECT_EQ(smoothStep(2, 1), 1);
    // A negative width mirrors the step about zero.
    EXPECT_EQ(smoothStep(0.5, -1), smoothStep(-0.5, 1));
    EXPECT_EQ(smoothStepDer(1, 1, 1, 0), 0);
    EXPECT_EQ(smoothStepDer(-1.5, 1, 1, 0), 0);
    EXPECT_EQ(smoothStepDer(3, -2, 1, 0), 0);
    // The slope at the centre is pi / (4 * width), and the third argument scales it: pi / 8 * 3 =
    // 1.178 for width 2.
    EXPECT_NEAR(smoothStepDer(0, 2, 3, 0), (pi / 2) / (2 * 2) * 3, 1e-15);
    // The derivative agrees with a difference of the step inside the band.
    const double h = 1e-6;
    EXPECT_NEAR(smoothStepDer(0.3, 1, 1, 0),
                (smoothStep(0.3 + h, 1) - smoothStep(0.3 - h, 1)) / (2 * h), 1e-8);
    // Transition: only the active side's derivative counts.
    EXPECT_EQ(smoothTransitionDer(2, 5, 2, 1, 7, NAN, 0, 0), 7);
    // NAN multiplied by zero is still NAN, so a result of 9 proves that the inactive side's
    // derivative is left out and not merely weighted with zero.
    EXPECT_EQ(smoothTransitionDer(2, 5, -2, 1, NAN, 9, 0, 0), 9);
    double s = smoothStep(0.2, 1);
    // Inside the band the product rule applies: both derivatives weighted by the step, plus the
    // slope of the step times the difference of the two values.
    EXPECT_NEAR(smoothTransitionDer(2, 5, 0.2, 1, 1, 3, 1, 0),
                s * 1 + (1 - s) * 3 + smoothStepDer(0.2, 1, 1, 0) * (2 - 5), 1e-15);
}

}  // namespace
