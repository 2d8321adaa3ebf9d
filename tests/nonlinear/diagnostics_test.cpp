// Printers, the small-pivot report, the difference-Jacobian comparison and
// the failure report texts.
#include <math.h>

#include <gtest/gtest.h>

#include "capture.h"
#include "hybridsolve.h"
#include "legacy.h"
#include "nonlinear.h"

// The name is handed over with its trailing blanks and a length of 4, yet the expected lines begin
// with "x{", so the blanks are trimmed. Seven values split into five and two, the continuation
// line is indented by two blanks, and an empty vector still yields its braces.
TEST(Printers, VectorLinesWrapAfterFiveValues) {
    struct Case {
        std::vector<double> values;
        std::vector<std::string> lines;
    };
    std::vector<Case> cases = {
        {{1.0, 2.5}, {"x{ 1, 2.5 }"}},
        {{1, 2, 3, 4, 5, 6, 7}, {"x{ 1, 2, 3, 4, 5,", "  6, 7 }"}},
        {{}, {"x{ }"}},
        {{1e-7, -3.25e12}, {"x{ 1E-07, -3.25E+12 }"}},
    };
    for (const Case& c : cases) {
        startCapture();
        messageTextVector("x   ", c.values.data(), (int32_t)c.values.size(), 4);
        EXPECT_EQ(capturedTexts(), c.lines);
    }
}

// With a long name the first line can reach 180 characters: a line that
// is full after five values goes on in the next line; otherwise the comma
// stays and the values after it are dropped.
TEST(Printers, LongNameLinesAreCutAfterTheComma) {
    struct Case {
        size_t nameLength;
        int32_t count;
        std::vector<std::string> lines;
    };
    // Each value takes 13 characters with its leading blank, 14 with the comma. A 115-character
    // name plus "{" and four values reaches 172, below 180, so a fifth value still fits in and the
    // other two move to the next line. With 170 characters the first value already ends at 184, so
    // the second one is dropped and only its comma shows.
    const std::string v = " -1.23457E+06";
    std::vector<Case> cases = {
        {115,
         7,
         {std::string(115, 'n') + "{" + v + "," + v + "," + v + "," + v + "," + v + ",",
          " " + v + "," + v + " }"}},
        {170, 2, {std::string(170, 'n') + "{" + v + ", }"}},
    };
    for (const Case& c : cases) {
        std::string name(c.nameLength, 'n');
        std::vector<double> values(c.count, -1234567.0);
        startCapture();
        messageTextVector(name.c_str(), values.data(), c.count, (int32_t)name.size());
        EXPECT_EQ(capturedTexts(), c.lines) << c.nameLength;
    }
}

// A name longer than 140 characters is cut there and marked with "...", so the 150-character name
// loses its last ten. Without names the values come as one braced list instead of a line each.
TEST(Printers, NamedValuesOneLineEach) {
    startCapture();
    std::string longName(150, 'n');
    const char* names[] = {"a.b", longName.c_str()};
    double values[] = {1.5, -2.0};
    namedVectorPrint(2, values, names);
    EXPECT_EQ(capturedTexts(),
              (std::vector<std::string>{"a.b = 1.5", std::string(140, 'n') + "... = -2"}));
    // Capturing starts afresh here, so the next expectation sees only the list printed without
    // names.
    startCapture();
    namedVectorPrint(2, values, nullptr);
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{"{ 1.5, -2 }"}));
}

// Columns 1 and 2 are independent; column 3 is their sum, so its pivot is
// small only after eliminating the others.
TEST(PivotReport, SmallPivotAfterElimination) {
    for (bool named : {true, false}) {
        startCapture();
        // The matrix is stored by columns: (1,0,0), (0,1,0) and (1,1,0). Their norms are 1, 1 and
        // the square root of 2, so pivoting takes column 3 first and the vanishing pivot falls on
        // whichever of columns 1 and 2 is left last.
        double a[9] = {1, 0, 0, 0, 1, 0, 1, 1, 0};
        int32_t ipvt[3];
        double rdiag[3], acnorm[3], wa[3];
        double x[3] = {0.5, 0.25, 2.0};
        const char* names[] = {"p", "q", "r"};
        qrPivotDiagnose(3, 3, a, 3, 1, ipvt, 3, rdiag, acnorm, wa, named ? names : nullptr, x,
                        0x100);
        EXPECT_EQ(ipvt[0], 3);
        char line[200];
        // The expected line is built from the results: ipvt[2] is the 1-based number of the column
        // eliminated last, and rdiag[2] may hold a rounding residue instead of an exact zero. A
        // missing name table shows as "?".
        snprintf(line, sizeof line, "Variable %d(%s)=%g has small pivot %g and is hard to solve.",
                 ipvt[2], named ? names[ipvt[2] - 1] : "?", x[ipvt[2] - 1], fabs(rdiag[2]));
        std::vector<std::string> expected = {
            "The non-linear system is difficult to solve, this could either be\n"
            "due to a dependency between equations, or due to bad start-values.",
            "Note: None of the columns are small on their own - the problem only occurred after "
            "eliminating other dependencies between variables.",
            line};
        EXPECT_EQ(capturedTexts(), expected);
    }
}

TEST(PivotReport, SilentWithoutTheDiagnosticsBit) {
    startCapture();
    double a[4] = {1, 0, 2, 0};  // the second column is twice the first
    int32_t ipvt[2];
    double rdiag[2], acnorm[2], wa[2];
    qrPivotDiagnose(2, 2, a, 2, 1, ipvt, 2, rdiag, acnorm, wa, nullptr, nullptr, 0);
    EXPECT_TRUE(capturedTexts().empty());
    // Both columns have entries in the first row only, so eliminating the larger one leaves
    // exactly zero. The dependency is thus present, and the silence comes from the last argument
    // being 0 instead of 0x100.
    EXPECT_EQ(rdiag[1], 0.0);
}

// Operand and variable names up to 400 characters appear whole; longer
// ones are cut at 400.
TEST(PivotReport, LongNamesAreBounded) {
    for (size_t length : {400u, 600u}) {
        startCapture();
        std::string name(length, 'v');
        const char* names[] = {name.c_str(), name.c_str()};
        double a[4] = {1, 0, 2, 0};
        int32_t ipvt[2];
        double rdiag[2], acnorm[2], wa[2];
        double x[2] = {1, 1};
        // Column 2 has norm 2 against 1 and is taken first, so the report names variable 1 with
        // pivot 0. Its line is the third message, after the two general texts.
        qrPivotDiagnose(2, 2, a, 2, 1, ipvt, 2, rdiag, acnorm, wa, names, x, 0x100);
        ASSERT_EQ(capturedTexts().size(), 3u);
        EXPECT_EQ(capturedTexts()[2], "Variable 1(" + std::string(400, 'v') +
                                          ")=1 has small pivot 0 and is hard to solve.");
    }
}

namespace {
// The exact Jacobian is diagonal, 2 x[0] and 3, which gives 4 and 3 at the point (2, 1) used
// below.
void residuals(const double* x, double* f) {
    f[0] = x[0] * x[0];
    f[1] = 3.0 * x[1];
}
}  // namespace

// A wrong analytic element is named by the forward difference check; the
// result is the difference Jacobian.
TEST(JacobianCheck, ReportsAnalyticElementsThatDisagree) {
    startCapture();
    int32_t n = 2;
    double x[2] = {2.0, 1.0};
    double f[2];
    residuals(x, f);
    double fjac[4] = {4.0, 0.0, 0.0, 5.0};  // d f2/d x2 should be 3
    double fbase[2], scratch[2], saved[3];
    int32_t savedInt[2];
    const char* names[] = {"u", "w"};
    int32_t iflag = 0;
    int32_t columns = 0;
    // The check does not evaluate residuals itself: it returns with iflag 1 and a shifted x, and
    // expects f there on the next call. The work arrays are declared outside the loop because they
    // are handed back on each call. Forward differences need one evaluation per column, hence two.
    do {
        jacobianCheck(&iflag, n, x, f, fjac, n, 1, 1, nullptr, fbase, scratch, saved, savedInt, 0,
                      1, names, 1);
        if (iflag == 1) {
            residuals(x, f);
            ++columns;
        }
    } while (iflag == 1);
    EXPECT_EQ(columns, 2);
    // The shifted x and the overwritten f must be back at the base point afterwards, since a
    // solver would go on from them.
    EXPECT_EQ(x[0], 2.0);
    EXPECT_EQ(x[1], 1.0);
    EXPECT_EQ(f[0], 4.0);
    // For a square the forward difference is 2x + h, so it only comes near 4.
    EXPECT_NEAR(fjac[0], 4.0, 1e-6);
    EXPECT_NEAR(fjac[3], 3.0, 1e-6);
    ASSERT_EQ(capturedTexts().size(), 1u);
    char line[200];
    snprintf(line, sizeof line, "Jacobian element(2 w,2)= is 5 [analytic] or %g [sum=5]", fjac[3]);
    EXPECT_EQ(capturedTexts()[0], line);
}

TEST(JacobianCheck, CentralDifferencesUseTheRelativeStep) {
    int32_t n = 1;
    double x[1] = {3.0};
    double f[1] = {9.0};
    double fjac[1] = {0.0};
    double fbase[1], scratch[1], saved[3];
    int32_t savedInt[2];
    int32_t iflag = 0;
    std::vector<double> points;
    do {
        jacobianCheck(&iflag, n, x, f, fjac, n, 0, 0, nullptr, fbase, scratch, saved, savedInt, 1,
                      0, nullptr, 0);
        if (iflag == 1) {
            points.push_back(x[0]);
            f[0] = x[0] * x[0];
        }
    } while (iflag == 1);
    // Central differences take two evaluations per column, first above and then below. The step is
    // 1e-6 times x, here 3e-6. For a square the error terms cancel, which allows a tighter
    // tolerance than in the forward test.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], 3.0 + 3e-6);
    EXPECT_EQ(points[1], 3.0 - 3e-6);
    EXPECT_NEAR(fjac[0], 6.0, 1e-8);
    EXPECT_EQ(f[0], 9.0);
}

namespace {
// Runs the report with fixed surroundings and returns the legacy texts. The vectors go to the
// other capture, which the caller reads afterwards through capturedTexts(). System number 1
// selects the first counter, 12.
std::vector<std::string> report(int32_t info, int32_t n, int32_t mode, std::vector<double> f) {
    startCapture();
    startLegacyCapture();
    double time = 1.5, tolerance = 1e-5;
    int32_t systemNumber = 1, systemCount = 2;
    int32_t evalCounts[2] = {12, 0}, jacobianCounts[2] = {0, 0};
    std::vector<double> x(n, 0.5);
    solverStatisticsPrint(&time, &systemNumber, &info, &n, &mode, &tolerance, x.data(), f.data(),
                          evalCounts, jacobianCounts, &systemCount, nullptr);
    return legacyTexts();
}
}  // namespace

TEST(FailureReport, TextsByResultCode) {
    struct Case {
        int32_t info, n, mode;
        std::vector<std::string> middle;
    };
    // For n = 3 the call limit is 400 in mode 1 and 800 in mode 2, that is 100 and 200 times n +
    // 1. Code 7 stands for one without a text of its own and is reported as a wrong argument.
    std::vector<Case> cases = {
        {2,
         3,
         1,
         {"   Number of calls to nonlinear solver VexNL has reached or exceeded",
          "   the maximum allowed number of function calls= 400"}},
        {2,
         3,
         2,
         {"   Number of calls to nonlinear solver VexNL has reached or exceeded",
          "   the maximum allowed number of function calls= 800"}},
        {3,
         1,
         1,
         {"   The tolerance of 1E-05", "   is too small. No further improvement",
          "   in the approximate solution is possible."}},
        {4, 1, 1, {"   Iteration is not making good progress."}},
        {7, 1, 1, {"   Argument INFO = 7", "   of solver VexNL is wrong."}},
    };
    for (const Case& c : cases) {
        std::vector<double> f(c.n, -0.25);
        std::vector<std::string> texts = report(c.info, c.n, c.mode, f);
        // Head and tail are common to these codes; only the middle depends on info. The norm is
        // the largest magnitude, so residuals of -0.25 print as 0.25.
        std::vector<std::string> expected = {
            "ERROR: Failed to solve non-linear system using Newton solver.",
            "To get more information: Turn on Simulation/Setup/Debug/Nonlinear solver diagnostics/Details",
            "Solution to systems of equations not found at time = 1.5",
            "   Nonlinear system of equations number = 1", "   Infinity-norm of residue = 0.25"};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.push_back("   Accumulated number of residue calculations: 12");
        expected.push_back("   Last values of solution vector:");
        expected.push_back("   Last values of residual vector:");
        expected.push_back(" ");
        EXPECT_EQ(texts, expected) << c.info;
        std::string xs = c.n == 3 ? "{ 0.5, 0.5, 0.5 }" : "{ 0.5 }";
        std::string fs = c.n == 3 ? "{ -0.25, -0.25, -0.25 }" : "{ -0.25 }";
        EXPECT_EQ(capturedTexts(), (std::vector<std::string>{xs, fs}));
    }
}

// A residual equal to the largest double marks it as not evaluated, and one such element is enough
// even though the other is 1.0. The failure text then replaces the norm line, and the report ends
// after the solution heading, with neither residual heading nor closing blank line.
TEST(FailureReport, UnevaluatedResidualsAreNotListed) {
    std::vector<std::string> texts = report(4, 2, 1, {1.0, 1.7976931348623157e308});
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[4], "   Failed to evaluate any residual. Try to give better start-values.");
    EXPECT_EQ(texts[7], "   Last values of solution vector:");
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{"{ 0.5, 0.5 }"}));
}
