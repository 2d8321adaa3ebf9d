// Texts of the message family, compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "messages.h"

namespace {

// Drives the runtime's message functions and compares what the capture recorded: the texts in
// order and, for some messages, the status and the immediate flag. A test calls startCapture,
// makes its calls and then reads capturedTexts or capturedMessages. A second startCapture within a
// test begins an empty record, so indices count from the latest one. Many texts are compared as
// whole strings, so a change in spacing, digits or cut length shows here.
TEST(Messages, HashesAreDoubledAndTheCoreCutsAt4095Characters) {
    startCapture();
    modelMessage("a#b#c");
    std::string many(5000, '#');
    modelMessage(many.c_str());
    // Doubling the last '#' makes 4,096 characters, one over the limit, so the cut falls inside
    // the pair and a single '#' remains.
    std::string odd = std::string(4094, 'x') + "#";
    modelMessage(odd.c_str());
    ASSERT_EQ(capturedMessages().size(), 3u);
    EXPECT_EQ(capturedTexts()[0], "a##b##c");
    EXPECT_EQ(capturedTexts()[1], std::string(4095, '#'));
    EXPECT_EQ(capturedTexts()[2], std::string(4094, 'x') + "#");
    EXPECT_EQ(capturedMessages()[0].immediate, 1);
}

TEST(Messages, LevelsMapToStatusesAndPendingTextsAreMarked) {
    startCapture();
    logMessageCore("w", 1, 1);
    // The third argument is the level: 1 gives status 1 but 2 gives status 3, so the two scales
    // differ.
    logMessageCore("e", 1, 2);
    modelMessagePending("p");
    ASSERT_EQ(capturedMessages().size(), 3u);
    EXPECT_EQ(capturedMessages()[0].status, 1);
    EXPECT_EQ(capturedMessages()[1].status, 3);
    EXPECT_EQ(capturedMessages()[2].status, 0);
    EXPECT_EQ(capturedMessages()[2].immediate, 0);
}

TEST(Messages, NumberAndVariableTexts) {
    startCapture();
    modelMessageReal("value", 1.0 / 3.0);
    EXPECT_EQ(modelMessageRealZero("zero", 2.5), 0);
    // Too large for a signed 32-bit integer (maximum 2,147,483,647), so the expected text shows
    // that the value is printed as unsigned.
    modelMessageInteger("count", 4000000000u);
    EXPECT_EQ(variableValueMessage("a.b", 3, 0.5), 1.0);
    modelMessageMatrixElement("M", 2, 3, 1.25);
    modelMessageVector("v", (const double[]){1, 2.5, -3}, 3);
    modelMessagePendingFormat("%d-%s", 7, "x");
    std::vector<std::string> expected = {"value 0.3333333333333333",
                                         "zero 2.5",
                                         "count 4000000000",
                                         "  Variable a.b = 3 at time 0.5",
                                         "  M[2, 3] = 1.25",
                                         "v = {1, 2.5, -3}",
                                         "7-x"};
    EXPECT_EQ(capturedTexts(), expected);
}

TEST(Messages, MatrixRowsAreSplitAt200CharactersAndVectorsStayInTheirArea) {
    startCapture();
    double values[60];
    for (int i = 0; i < 60; ++i) values[i] = 1.0 / 3.0;
    modelMessageMatrix("A", values, 1, 60, 1);
    std::vector<std::string> texts = capturedTexts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "A = {");
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[texts.size() - 2], "");
    EXPECT_EQ(texts.back(), "};");
    std::string joined;
    // The first two and the last two texts frame the matrix. A value takes 18 characters and its
    // separator two, so a piece that passes 200 by one value stays within 220.
    for (size_t i = 2; i + 2 < texts.size(); ++i) {
        EXPECT_LE(texts[i].size(), 220u);
        joined += texts[i];
    }
    EXPECT_EQ(joined.front(), '{');
    EXPECT_EQ(joined.back(), '}');
    EXPECT_GT(texts.size(), 6u);  // one row became several messages

    // Two rows in column-major storage, the first followed by ", ".
    startCapture();
    double m[4] = {1, 2, 3, 4};
    modelMessageMatrix("B", m, 2, 2, 2);
    EXPECT_EQ(capturedTexts(),
              (std::vector<std::string>{"B = {", "", "{1, 3}, ", "{2, 4}", "", "};"}));

    startCapture();
    double longVector[1000];
    // A value takes 14 characters and its separator two, so 1,000 of them need about 16,000, far
    // beyond the 1,999 that are kept.
    for (double& v : longVector) v = -1.234567e-100;
    modelMessageVector("v", longVector, 1000);
    EXPECT_EQ(capturedTexts()[0].size(), 1999u);
}

TEST(Messages, PrintersTrimAndCut) {
    startCapture();
    printText(0, "abc   ", 6);
    // A text of nothing but blanks keeps one blank instead of becoming empty.
    printText(0, "   ", 3);
    double x = 2.5;
    printTextReal(0, "x =", &x, 3);
    long n = 42;
    printTextInt(0, "n =   ", &n, 6);
    std::string longText(300, 'a');
    printText(0, longText.c_str(), 300);
    printText(1, "dropped", 7);  // no error file or callback is set
    std::vector<std::string> expected = {"abc", " ", "x = 2.5", "n = 42", std::string(198, 'a')};
    EXPECT_EQ(capturedTexts(), expected);
}

TEST(Messages, DivisionByZeroTextCutsLongOperands) {
    startCapture();
    std::string longOperand(500, 'q');
    divisionByZero(longOperand.c_str(), 1, "d", 0);  // no recovery point: returns
    ASSERT_EQ(capturedTexts().size(), 2u);
    EXPECT_EQ(capturedTexts()[1], "\nModel error - division by zero: (" + std::string(400, 'q') +
                                      ") / (d) = (1) / (0)\n");
    char clipped[401];
    // Here the dots count towards the 400 characters (397 + 3), and clipped has one more for the
    // terminator. divisionByZero above keeps 400 characters of the operand and adds no dots.
    clipExpressionText(clipped, longOperand.c_str());
    EXPECT_EQ(std::string(clipped), std::string(397, 'q') + "...");
}

TEST(Messages, AssertionsAndWarnings) {
    startCapture();
    runtimeAssertLevel(0, "x>0", "x must be positive", 1);
    // A condition that holds adds no text: the three expected ones come from the failed assertion
    // before it.
    runtimeAssert(1, "never", "shown");
    std::vector<std::string> expected = {"x>0", "The following was detected at time: 0",
                                         "x must be positive"};
    EXPECT_EQ(capturedTexts(), expected);
}

}  // namespace
