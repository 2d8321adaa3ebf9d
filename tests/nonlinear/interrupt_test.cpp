// The console's stop request through the solver's interrupt hook: the solve
// ends with its scan of the residual and the failure result, also when the
// request comes before the solver has taken any step.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "nonlinear.h"
#include "systems.h"

namespace {

// 2 x1 + x2 = 3, x1 + 3 x2 = 4: solved by (1, 1).
void linearResiduals(const double* x, double* f) {
    f[0] = 2.0 * x[0] + x[1] - 3.0;
    f[1] = x[0] + 3.0 * x[1] - 4.0;
}
void linearJacobian(const double*, double* J) {
    J[0] = 2.0;
    J[1] = 1.0;
    J[2] = 1.0;
    J[3] = 3.0;
}

// x^2 - 2 = 0.
void squareResiduals(const double* x, double* f) { f[0] = x[0] * x[0] - 2.0; }
void squareJacobian(const double* x, double* J) { J[0] = 2.0 * x[0]; }

// A residual that is infinite at the start point.
void poleResiduals(const double* x, double* f) {
    f[0] = 1.0 / x[0];
    f[1] = x[1] - 1.0;
}
void poleJacobian(const double* x, double* J) {
    J[0] = -1.0 / (x[0] * x[0]);
    J[3] = 1.0;
}

// Asks to stop at the first call only, as the console prompt does after
// its "s" command; records what every call passed.
int32_t hookCalls = 0;
std::vector<int32_t> hookEvaluations;
int32_t stopAtFirstCall(int32_t evaluations, int32_t, const double*, const char* const*) {
    hookEvaluations.push_back(evaluations);
    return hookCalls++ == 0 ? 1 : 0;
}

std::string g(double v) {
    char text[64];
    snprintf(text, sizeof text, "%.16g", v);
    return text;
}

// The scan block as the user sees it when every point of the scan is the
// start point: no base row, then the points 0 .. 20 with their alternating
// sign of the zero step.
std::vector<std::string> expectedScan(const std::vector<double>& f, double norm) {
    std::string zeros = "Search direction{";
    for (size_t i = 0; i < f.size(); ++i) zeros += i ? ", 0" : " 0";
    zeros += " }";
    std::vector<std::string> lines = {
        "Line search: DX-norm scaled-residua-norm residual (unscaled)",
        zeros,
        "To investigate the properties of the function, you can plot the ",
        "function in the search direction by pasting the following ",
        "commands in the Varnok command window:",
        "  Amat={<...>};",
        "  plotArray(Amat[:,1],Amat[:,2],-1);",
        "If the graph has discontinuities, local minima above zero,",
        " and/or knees this explains the problem.",
        "",
        "Amat={",
    };
    for (int point = 0; point <= 20; ++point) {
        std::string row = std::string("{ ") + (point % 2 ? "-0" : "0") + ", " + g(norm);
        for (double v : f) row += ", " + g(v);
        row += point < 20 ? "}," : "}};";
        lines.push_back(row);
    }
    lines.push_back("plotArray(Amat[:,1],Amat[:,2],-1);");
    lines.push_back("");
    return lines;
}

// A stop request at the very first call of a solve, before any search
// direction exists, ends after 21 scan points at the start point with the
// failure result, whether the residual norm is positive, zero or not finite,
// for both start codes and with or without the diagnostics bit.
TEST(InterruptHook, StopAtTheFirstCallEndsWithTheScan) {
    const double inf = INFINITY;
    const double largest = 1.7976931348623157e308;
    struct Case {
        TestSystem system;
        std::vector<double> residuals;  // at the start point
        double norm;                    // their norm, written out
    };
    const std::vector<Case> cases = {
        {{"linear", 2, linearResiduals, linearJacobian, {0.0, 0.0}, {}, {}}, {-3.0, -4.0}, 5.0},
        {{"square", 1, squareResiduals, squareJacobian, {1.0}, {}, {}}, {-1.0}, 1.0},
        {{"solved", 2, linearResiduals, linearJacobian, {1.0, 1.0}, {}, {}}, {0.0, 0.0}, 0.0},
        {{"pole", 2, poleResiduals, poleJacobian, {0.0, 3.0}, {}, {}}, {inf, 2.0}, largest},
    };
    for (const Case& c : cases) {
        for (int32_t start : {-11, -1}) {
            for (int32_t flags : {0, 0x100}) {
                SCOPED_TRACE(std::string(c.system.name) + " start " + std::to_string(start) +
                             " flags " + std::to_string(flags));
                hookCalls = 0;
                hookEvaluations.clear();
                solverInterruptQuery = stopAtFirstCall;
                startCapture();
                SolveOptions options;
                options.start = start;
                options.flags = flags;
                SolveResult r = solveSystem(c.system, options);
                solverInterruptQuery = nullptr;

                ASSERT_EQ(r.calls, 22);
                EXPECT_EQ(r.info, 4);
                EXPECT_EQ(r.QiErr, 1);
                std::vector<int32_t> statuses(21, 5);
                statuses.push_back(0);
                EXPECT_EQ(r.statuses, statuses);
                // Every call asks the hook; the scan counts its points from -1.
                ASSERT_EQ(hookEvaluations.size(), 22u);
                EXPECT_EQ(hookEvaluations[0], 0);
                for (int32_t k = 1; k < 22; ++k) EXPECT_EQ(hookEvaluations[k], k - 2);
                EXPECT_EQ(r.x, c.system.start);
                EXPECT_EQ(r.f, c.residuals);

                std::vector<std::string> texts = capturedTexts();
                size_t first = 0;
                while (first < texts.size() && texts[first].rfind("Line search:", 0) != 0) ++first;
                ASSERT_LT(first, texts.size());
                const std::vector<std::string> expected = expectedScan(c.residuals, c.norm);
                ASSERT_GE(texts.size() - first, expected.size());
                EXPECT_EQ(std::vector<std::string>(texts.begin() + first,
                                                   texts.begin() + first + expected.size()),
                          expected);
                EXPECT_EQ(std::count(texts.begin(), texts.end(), "Amat={"), 1);
            }
        }
    }
}

// A stop request once the solver has a step scans along it: the step grows
// by -1.1 from 0.001 of it, at least 21 points, as it always did.
TEST(InterruptHook, StopWithAStepScansAlongIt) {
    // The first call of the hook answers 0, the second stops.
    hookCalls = -1;
    hookEvaluations.clear();
    solverInterruptQuery = [](int32_t evaluations, int32_t, const double*, const char* const*) {
        hookEvaluations.push_back(evaluations);
        return ++hookCalls == 1 ? 1 : 0;
    };
    startCapture();
    const TestSystem linear = {"linear", 2, linearResiduals, linearJacobian, {0.0, 0.0}, {}, {}};
    SolveResult r = solveSystem(linear, SolveOptions());
    solverInterruptQuery = nullptr;
    EXPECT_EQ(r.info, 4);
    EXPECT_EQ(r.QiErr, 1);
    std::vector<std::string> texts = capturedTexts();
    size_t k = 0;
    while (k < texts.size() && texts[k] != "Amat={") ++k;
    ASSERT_LT(k, texts.size());
    ASSERT_GE(k, 9u);
    EXPECT_EQ(texts[k - 9], "Search direction{ 0.001, 0.001 }");
    size_t rows = 0;
    for (++k; k < texts.size() && texts[k].rfind("{ ", 0) == 0; ++k) ++rows;
    EXPECT_GE(rows, 21u);
    EXPECT_LT(rows, 3000u);
    ASSERT_LT(k, texts.size());
    EXPECT_NE(texts[k - 1].find("}};"), std::string::npos);
    EXPECT_EQ(texts[k], "plotArray(Amat[:,1],Amat[:,2],-1);");
    EXPECT_EQ(hookEvaluations.size(), (size_t)r.calls);
}

}  // namespace
