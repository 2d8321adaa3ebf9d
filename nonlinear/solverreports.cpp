// The failure report and the success summary of a solve. The failure
// report's headlines go to the legacy text channel at level 1, its value
// lists to the message channel; the summary is all at level 0.
#include <math.h>
#include <string.h>

#include "hybridsolve.h"
#include "messages.h"
#include "nonlinear.h"

// Turns the end state of a nonlinear solve into text: a detailed report after a failure, a short
// summary after a success. Both take the largest absolute residual from largestResidual, then
// print the accumulated counts of the system and its variables. The small line helpers add the
// text length and pass a number by address, as the print calls expect. Nothing is kept between
// calls, and the arguments are only read.
static void textLine(const char* text) { printText(1, text, (int)strlen(text)); }
static void realLine(const char* text, double value) {
    printTextReal(1, text, &value, (int)strlen(text));
}
static void integerLine(const char* text, long value) {
    printTextInt(1, text, &value, (int)strlen(text));
}

static double largestResidual(int32_t n, const double* f) {
    double r = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        double a = fabs(f[i]);
        // The test a != a holds only for NaN. Once r is NaN, a > r is false for every later value,
        // so the NaN survives: residuals 1, NaN, 5 give NaN, not 5.
        if (a > r || a != a) r = a;
    }
    return r;
}

void solverStatisticsPrint(const double* time, const int32_t* systemNumber, const int32_t* info,
                           const int32_t* n, const int32_t* mode, const double* tolerance,
                           const double* x, const double* f, const int32_t* evalCounts,
                           const int32_t* jacobianCounts, const int32_t* systemCount,
                           const char* const* names) {
    textLine("ERROR: Failed to solve non-linear system using Newton solver.");
    textLine(
        "To get more information: Turn on Simulation/Setup/Debug/Nonlinear solver diagnostics/Details");
    realLine("Solution to systems of equations not found at time =", *time);
    integerLine("   Nonlinear system of equations number = ", *systemNumber);
    double r = largestResidual(*n, f);
    // False for NaN too, since comparisons with NaN fail. One residual that is NaN, infinite or at
    // least solverLargest is therefore enough to have the whole point reported as not evaluated.
    int32_t evaluated = r < solverLargest;
    if (!evaluated)
        textLine("   Failed to evaluate any residual. Try to give better start-values.");
    else
        realLine("   Infinity-norm of residue = ", r);
    switch (*info) {
        case 0: textLine("   Improper input parameters (wrong initialization)"); break;
        case 2:
            textLine("   Number of calls to nonlinear solver VexNL has reached or exceeded");
            // Repeats the formula for maxfev in solveNonlinearSystem, and the two must change
            // together. For n = 3 it prints 800 in mode 2 and 400 in the other modes.
            integerLine("   the maximum allowed number of function calls= ",
                        (long)(*n + 1) * (*mode == 2 ? 200 : 100));
            break;
        case 3:
            realLine("   The tolerance of ", *tolerance);
            textLine("   is too small. No further improvement");
            textLine("   in the approximate solution is possible.");
            break;
        case 4: textLine("   Iteration is not making good progress."); break;
        // Any code without a text of its own, 1 included, is printed as a number.
        default:
            integerLine("   Argument INFO = ", *info);
            textLine("   of solver VexNL is wrong.");
            break;
    }
    // System numbers start at 1 and the count arrays at 0. A number outside 1 to systemCount would
    // index past the arrays, so the counts are left out and the rest of the report still appears.
    if (*systemNumber >= 1 && *systemCount >= *systemNumber) {
        int32_t k = *systemNumber - 1;
        if (evalCounts[k] > 0) {
            integerLine(jacobianCounts[k] > 0 ? "   Accumulated number of residue       calc.:"
                                              : "   Accumulated number of residue calculations:",
                        evalCounts[k]);
        }
        if (jacobianCounts[k] > 0) {
            integerLine("   Accumulated number of symbolic Jacobian calc.:", jacobianCounts[k]);
        }
    }
    textLine("   Last values of solution vector:");
    namedVectorPrint(*n, x, names);
    // The variables are printed in any case, but residuals only when they passed the test above.
    if (evaluated) {
        textLine("   Last values of residual vector:");
        namedVectorPrint(*n, f, NULL);
        textLine(" ");
    }
}

// Uses the message channel, whereas integerLine writes to the text channel at level 1.
static void countLine(const char* text, long value) {
    messageTextInt(text, &value, (int)strlen(text));
}

// solveNonlinearSystem calls this only for a converged solve with the log flag set, so the
// residuals are printed without the test that the failure report makes.
void solverSuccessSummary(int32_t systemNumber, int32_t n, const double* x, const double* f,
                          const int32_t* evalCounts, const int32_t* jacobianCounts,
                          int32_t systemCount, const char* const* names) {
    static const char normText[] = "  Solution: Infinity-norm of residue = ";
    double r = largestResidual(n, f);
    messageTextReal(normText, &r, (int32_t)strlen(normText));
    if (systemNumber >= 1 && systemCount >= systemNumber) {
        int32_t k = systemNumber - 1;
        if (evalCounts[k] > 0) {
            countLine(jacobianCounts[k] > 0 ? "            Acc. number of residue     calc.:"
                                            : "            Acc. number of residue calculations:",
                      evalCounts[k]);
        }
        if (jacobianCounts[k] > 0) {
            countLine("            Acc. number of symbolic Jacobian calc.:", jacobianCounts[k]);
        }
    }
    namedVectorPrint(n, x, names);
    // The 9 is the length of the text and must follow any change to it.
    printText(0, "Residual:", 9);
    namedVectorPrint(n, f, NULL);
}
