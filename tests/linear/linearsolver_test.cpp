// solveLinearSystem, singularScalarSystem and safeNorm2.
#include <float.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "linearsolver.h"
#include "recovery.h"

namespace {

// Exercises the linear solver, the singular scalar report and the norm by direct calls, comparing
// solutions, state words and captured message texts. The struct below owns every buffer of one
// system, so a second run on the same object hands the state and factorisation of the first back
// to the solver. A capture has to start before the call whose texts are read. Calls expected to
// end in a fatal model error go through plain callbacks under unwinds, since the jump must not
// skip destructors. errorStatus is shared between the tests and has to be back at 0 when one ends.
struct Solve {
    int32_t system = 1;
    int32_t mode = 3;
    int32_t n = 0;
    std::vector<double> a;  // column-major, leading dimension n
    std::vector<double> b;
    double time = 0.0;
    int32_t eventFlag = 0;
    int32_t reportLevel = 0;
    std::vector<double> work;
    // Holds the column pivots in entries 0 to n-1 (1-based), the rank at entry n and one flag per
    // unknown after it, hence the length 2n + 1.
    std::vector<int32_t> iwork;
    // Zero asks for a new factorisation. A value left by an earlier run makes the solver reuse
    // what work and iwork hold, so the three must stay together.
    int32_t state = 0;
    std::vector<std::string> nameTexts;
    // Points into nameTexts, so a copied Solve would still refer to the strings of its source.
    std::vector<const char*> names;
    // Starts at a value that is neither success (0) nor failure (1), so a call that never sets it
    // is noticed.
    int32_t failure = -1;

    Solve(int32_t order, std::vector<double> matrix, std::vector<double> rhs)
        : n(order),
          a(matrix),
          b(rhs),
          work((size_t)order * order + 6 * (size_t)order),
          iwork(2 * (size_t)order + 1) {
        // All texts are stored before the first pointer is taken: growing the vector moves the
        // strings and would leave earlier pointers dangling.
        for (int32_t i = 1; i <= order; ++i) nameTexts.push_back("x" + std::to_string(i));
        for (const std::string& name : nameTexts) names.push_back(name.c_str());
    }

    // The order doubles as the leading dimension. The solution replaces b, so b has to be filled
    // again before another run, while state, work and iwork carry over. Without names a null
    // pointer is passed and the reports fall back to component numbers.
    void run(bool withNames = true) {
        solveLinearSystem(&system, &mode, a.data(), &n, &n, b.data(), &time, &eventFlag,
                          &reportLevel, work.data(), iwork.data(), &state,
                          withNames ? names.data() : NULL, &failure);
    }
    // Takes a 0-based unknown. With n = 2 the flags of x1 and x2 are iwork[3] and iwork[4]; 1
    // marks an unknown that cannot be uniquely computed.
    int32_t flag(int32_t i) const { return iwork[(size_t)n + 1 + (size_t)i]; }
    // Checked only after a QR factorisation; the LU cases of the table leave it out.
    int32_t storedRank() const { return iwork[(size_t)n]; }
};

// A well-conditioned random system: diagonally dominant, known solution.
struct RandomSystem {
    std::vector<double> a, x, b;
};

// Builds b from a chosen x, so the exact solution is known up to rounding. The same seed repeats
// the same system, and the matrix is drawn before x, so changing the order of the draws changes
// both.
RandomSystem randomSystem(int32_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    RandomSystem s;
    s.a.resize((size_t)n * n);
    s.x.resize(n);
    s.b.assign(n, 0.0);
    for (double& v : s.a) v = value(generator);
    // Lifts the diagonal above the rest of its row: for n = 12 each diagonal entry is at least 11,
    // while the eleven others add up to at most 11 in magnitude. This keeps the 1e-12 comparisons
    // meaningful.
    for (int32_t i = 0; i < n; ++i) s.a[(size_t)i * n + i] += n;
    for (double& v : s.x) v = value(generator) * 10.0;
    // Accumulates A x column by column, matching the column-major storage; b must start at zero.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) s.b[i] += s.a[(size_t)j * n + i] * s.x[j];
    return s;
}

// Solves one system along both paths and compares them with each other and with the known
// solution, so an error common to both paths shows up too.
TEST(SolveLinearSystem, RandomSystemAgreesThroughLUAndQR) {
    const int32_t n = 12;
    RandomSystem s = randomSystem(n, 20240611u);
    Solve lu(n, s.a, s.b);
    lu.mode = linearModeEquilibrate;
    lu.run();
    Solve qr(n, s.a, s.b);
    qr.mode = linearModeSkipLU | linearModeEquilibrate;
    qr.run();
    EXPECT_EQ(lu.failure, 0);
    EXPECT_EQ(qr.failure, 0);
    // The mask drops the scaling bits, which may be set here because equilibration is enabled.
    EXPECT_EQ(lu.state & linearStateKind, linearStateLU);
    EXPECT_EQ(qr.state & linearStateKind, linearStateQR);
    EXPECT_EQ(qr.storedRank(), n);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(lu.b[i], qr.b[i], 1e-12) << i;
        EXPECT_NEAR(lu.b[i], s.x[i], 1e-12) << i;
        EXPECT_EQ(qr.flag(i), 0);
    }
}

TEST(SolveLinearSystem, StoredFactorisationIsReusedWithoutReadingTheMatrix) {
    const int32_t n = 12;
    const int32_t modes[] = {linearModeEquilibrate, linearModeSkipLU | linearModeEquilibrate};
    for (int32_t mode : modes) {
        RandomSystem s = randomSystem(n, 7u + (unsigned)mode);
        Solve solve(n, s.a, s.b);
        solve.mode = mode;
        solve.run();
        // Kept to show that the second run leaves kind and scaling bits as they were; the scaling
        // bits still belong to the stored factors.
        int32_t state = solve.state;
        ASSERT_NE(state & linearStateKind, 0);
        // Second right-hand side, matrix overwritten: a refactorisation
        // would read the poison.
        RandomSystem t = randomSystem(n, 99u);
        // The new right-hand side uses the first matrix, because that is the one whose factors are
        // stored. From the second random system only x is taken.
        std::vector<double> b2(n, 0.0);
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) b2[i] += s.a[(size_t)j * n + i] * t.x[j];
        solve.b = b2;
        for (double& v : solve.a) v = NAN;
        startCapture();
        solve.run();
        EXPECT_EQ(solve.failure, 0);
        EXPECT_EQ(solve.state, state);
        // A residual computed from the overwritten matrix would be NaN and leave a message, so
        // silence also shows that the matrix was not read.
        EXPECT_TRUE(capturedTexts().empty());
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(solve.b[i], t.x[i], 1e-12) << mode << " " << i;
    }
}

// One row of the solver table: the inputs, then what the call must leave behind. The initialisers
// are positional, so a new field has to be added to every row in the same place.
struct TableCase {
    const char* label;
    int32_t mode;
    int32_t n;
    std::vector<double> a;  // column-major
    std::vector<double> b;
    int32_t eventFlag;
    int32_t reportLevel;
    bool names;
    // Expected content of b after the call, also for rejected systems. NAN and INFINITY are
    // allowed and are compared separately.
    std::vector<double> solution;
    int32_t failure;
    int32_t state;  // kind and scaling bits
    int32_t rank;   // stored rank of a QR factorisation, -1 when not checked
    // One entry per unknown; -1 skips the check where the choice of the flagged unknown is not
    // fixed by the case.
    std::vector<int32_t> flags;
    // The complete list in order of output; an empty list demands silence.
    std::vector<std::string> messages;
};

// Found by GoogleTest through the namespace of TableCase, so it must stay in that namespace.
// Failures then show the label instead of the raw bytes of the object.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

// Close to the largest double, about 1.797e308, so dividing by 0.5 gives 3.4e308 and overflows to
// infinity.
const double huge = 1.7e308;

// Expected values follow by hand. The all-ones matrix with b = (1, 2) has the least-squares
// solution (0.75, 0.75); each row then gives 1.5, leaving the residuals -0.5 and 0.5 of the
// messages. The zero-row case reduces to x1 + 2 x2 = 3, whose shortest solution is 3 (1, 2) / 5 =
// (0.6, 1.2). With diag(1, 1e-12) and b = (1, 1), rank 1 would leave a residual of 1 in row 2,
// while rank 2 solves it with x2 = 1e12.
std::vector<TableCase> tableCases() {
    return {
        {"regular system through QR",
         3,
         2,
         {4, 1, 2, 3},
         {8, 7},
         1,
         80,
         true,
         {1, 2},
         0,
         2,
         2,
         {0, 0},
         {}},
        {"regular system through LU",
         2,
         2,
         {4, 1, 2, 3},
         {8, 7},
         1,
         80,
         true,
         {1, 2},
         0,
         1,
         -1,
         {0, 0},
         {}},
        {"row scaling is recorded",
         2,
         2,
         {1e6, 0, 0, 1},
         {1e6, 1},
         0,
         0,
         true,
         {1, 1},
         0,
         linearStateLU | linearStateRowScaled,
         -1,
         {0, 0},
         {}},
        {"column scaling is recorded",
         3,
         2,
         {1, 1, 1e-6, -1e-6},
         {2, 0},
         0,
         0,
         true,
         {1, 1e6},
         0,
         linearStateQR | linearStateColumnScaled,
         2,
         {0, 0},
         {}},
        {"rank-deficient consistent system, reported",
         3,
         2,
         {1, 1, 1, 1},
         {2, 2},
         1,
         80,
         true,
         {1, 1},
         0,
         2,
         1,
         {0, 1},
         {"... System of equations is singular at Time = 0.25",
          "...    Linear system of equations number = 7",
          "... Variables which cannot be uniquely computed:", "x2 = 1",
          "... Simulation continues with minimum norm solution."}},
        {"rank-deficient consistent system outside events is silent",
         3,
         2,
         {1, 1, 1, 1},
         {2, 2},
         0,
         80,
         true,
         {1, 1},
         0,
         2,
         1,
         {0, 1},
         {}},
        {"rank-deficient consistent system below report level is silent",
         3,
         2,
         {1, 1, 1, 1},
         {2, 2},
         1,
         79,
         true,
         {1, 1},
         0,
         2,
         1,
         {0, 1},
         {}},
        {"rank-deficient 3 by 3, minimum norm",
         3,
         3,
         {1, 4, 7, 2, 5, 8, 3, 6, 9},
         {6, 15, 24},
         1,
         80,
         false,
         {1, 1, 1},
         0,
         2,
         2,
         {-1, -1, -1},
         {"... System of equations is singular at Time = 0.25",
          "...    Linear system of equations number = 7",
          "...    Variables X(i) which cannot be uniquely computed:", "... 2",
          "... Simulation continues with minimum norm solution."}},
        {"inconsistent singular system is rejected",
         3,
         2,
         {1, 1, 1, 1},
         {1, 2},
         0,
         0,
         true,
         {0.75, 0.75},
         1,
         2,
         1,
         {0, 1},
         {"Residual component 1 of system 7 is -5.000000e-01",
          "Residual component 2 of system 7 is 5.000000e-01",
          "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0.25",
          "...    Linear system of equations number = 7",
          "... Variables which cannot be uniquely computed:", "x2 = 0.75",
          "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"}},
        {"retry at the larger rank solves it",
         1,
         2,
         {1, 0, 0, 1e-12},
         {1, 1},
         1,
         80,
         true,
         {1, 1e12},
         0,
         2,
         2,
         {0, 0},
         {}},
        {"retry at the larger rank still inconsistent keeps the retry's factorisation",
         1,
         3,
         {1, 0, 0, 0, 1e-12, 0, 0, 0, 0},
         {1, 1, 1},
         0,
         0,
         true,
         {1, 1e12, 0},
         1,
         2,
         2,
         {0, 0, 1},
         {"Residual component 3 of system 7 is 1.000000e+00",
          "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0.25",
          "...    Linear system of equations number = 7",
          "... Variables which cannot be uniquely computed:", "x3 = 0",
          "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"}},
        {"zero matrix with zero right-hand side",
         3,
         2,
         {0, 0, 0, 0},
         {0, 0},
         1,
         80,
         true,
         {0, 0},
         0,
         2,
         0,
         {1, 1},
         {"... System of equations is singular at Time = 0.25",
          "...    Linear system of equations number = 7",
          "... Variables which cannot be uniquely computed:", "x1 = 0", "x2 = 0",
          "... Simulation continues with minimum norm solution."}},
        {"zero matrix with non-zero right-hand side is rejected",
         3,
         2,
         {0, 0, 0, 0},
         {1, 0},
         0,
         0,
         true,
         {0, 0},
         1,
         2,
         0,
         {1, 1},
         {"Residual component 1 of system 7 is 1.000000e+00",
          "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0.25",
          "...    Linear system of equations number = 7",
          "... Variables which cannot be uniquely computed:", "x1 = 0", "x2 = 0",
          "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"}},
        {"zero row goes to QR unscaled despite LU mode",
         2,
         2,
         {1, 0, 2, 0},
         {3, 0},
         0,
         0,
         true,
         {0.6, 1.2},
         0,
         2,
         1,
         {-1, -1},
         {}},
        {"non-finite right-hand side is reported and solved",
         3,
         2,
         {1, 0, 0, 1},
         {NAN, 1},
         0,
         0,
         true,
         {NAN, 1},
         1,
         2,
         2,
         {0, 0},
         {"Rhs component 1 of system 7 is nan", "In system 7 x1 = nan",
          "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0.25",
          "...    Linear system of equations number = 7",
          "... Variables which cannot be uniquely computed:",
          "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"}},
        {"overflowing solution without names",
         0,
         2,
         {0.5, 0, 0, 1},
         {huge, 1},
         0,
         0,
         false,
         {INFINITY, 1},
         1,
         1,
         -1,
         {0, 0},
         {"Solution component 1 of system 7 is inf",
          "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0.25",
          "...    Linear system of equations number = 7",
          "...    Variables X(i) which cannot be uniquely computed:",
          "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"}},
    };
}

// Carries no state of its own; each case builds a new Solve, so no factorisation passes from one
// case to the next.
class SolveTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(SolveTable, Case) {
    const TableCase& c = GetParam();
    Solve solve(c.n, c.a, c.b);
    // The number 7 and the time 0.25 are written into the expected messages of the table and must
    // change together with them.
    solve.system = 7;
    solve.mode = c.mode;
    solve.time = 0.25;
    solve.eventFlag = c.eventFlag;
    solve.reportLevel = c.reportLevel;
    // Reference for the last check, that the solver leaves the caller's matrix alone. That check
    // compares with ==, so a matrix containing NaN would fail it even when untouched.
    std::vector<double> original = c.a;
    startCapture();
    solve.run(c.names);
    EXPECT_EQ(capturedTexts(), c.messages);
    EXPECT_EQ(solve.failure, c.failure);
    EXPECT_EQ(solve.state, c.state);
    if (c.rank >= 0) {
        EXPECT_EQ(solve.storedRank(), c.rank);
    }
    for (int32_t i = 0; i < c.n; ++i) {
        double expected = c.solution[i];
        // NaN and infinity need their own branches: the difference taken by EXPECT_NEAR would be
        // NaN for either, and the check would fail on a correct result.
        if (isnan(expected)) {
            EXPECT_TRUE(isnan(solve.b[i])) << i;
        } else if (isinf(expected)) {
            EXPECT_EQ(solve.b[i], expected) << i;
        } else {
            // Relative for large values and absolute below 1: an expected 1e12 may be off by 1, an
            // expected 0.6 by 1e-12.
            EXPECT_NEAR(solve.b[i], expected, 1e-12 * fmax(1.0, fabs(expected))) << i;
        }
        if (c.flags[i] >= 0) {
            EXPECT_EQ(solve.flag(i), c.flags[i]) << i;
        }
    }
    EXPECT_EQ(solve.a, original);
}

// Test names may hold only letters, digits and underscores, so other characters of the label are
// replaced: "row scaling is recorded" becomes row_scaling_is_recorded. Labels must therefore
// differ in more than punctuation, as names have to be unique. The cast keeps isalnum defined for
// negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, SolveTable, ::testing::ValuesIn(tableCases()),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c; ++c)
                                 name += isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });

// Checks the choice among infinitely many solutions, which a small residual alone would not show.
TEST(SolveLinearSystem, MinimumNormSolutionIsOrthogonalToTheNullSpace) {
    // Rank 2; null space (1, -2, 1). b = A (1, 0, 0) has the minimum-norm
    // solution (1, 0, 0) minus its null-space part.
    Solve solve(3, {1, 4, 7, 2, 5, 8, 3, 6, 9}, {1, 4, 7});
    solve.run();
    EXPECT_EQ(solve.failure, 0);
    // The projection of (1, 0, 0) on (1, -2, 1) is 1/6 of that vector, as its squared length is 6.
    // Subtracting it gives (5/6, 2/6, -1/6).
    const double shift = 1.0 / 6.0;
    EXPECT_NEAR(solve.b[0], 1.0 - shift, 1e-12);
    EXPECT_NEAR(solve.b[1], 2.0 * shift, 1e-12);
    EXPECT_NEAR(solve.b[2], -shift, 1e-12);
    // Rank 2 of 3 leaves one unknown flagged; the sum avoids depending on which one the pivoting
    // picks.
    int32_t flagged = solve.flag(0) + solve.flag(1) + solve.flag(2);
    EXPECT_EQ(flagged, 1);
}

// Covers the difference between a new factorisation, which may be retried at a larger rank, and a
// stored one, whose rank is final.
TEST(SolveLinearSystem, StoredRankDeficientFactorisationIsNotRetried) {
    // First call: rank 1 at the tolerance, 2 at machine precision, the
    // minimum-norm solution is consistent and kept.
    Solve solve(3, {1, 0, 0, 0, 1e-12, 0, 0, 0, 0}, {1, 0, 0});
    solve.mode = linearModeSkipLU;
    solve.run();
    ASSERT_EQ(solve.failure, 0);
    // Compared without the mask: with equilibration off, no scaling bit may be set either.
    ASSERT_EQ(solve.state, linearStateQR);
    ASSERT_EQ(solve.storedRank(), 1);
    // Second call with the stored factorisation and an inconsistent
    // right-hand side at rank 1: rejected at the stored rank.
    solve.b = {1, 1, 0};
    startCapture();
    solve.run();
    EXPECT_EQ(solve.failure, 1);
    EXPECT_EQ(solve.state, linearStateQR);
    EXPECT_EQ(solve.storedRank(), 1);
    std::vector<std::string> texts = capturedTexts();
    ASSERT_FALSE(texts.empty());
    // At rank 1 the solution is (1, 0, 0), so row 2 leaves 1 - 0 = 1. A retry at rank 2 would have
    // solved that row with x2 = 1e12.
    EXPECT_EQ(texts[0], "Residual component 2 of system 1 is 1.000000e+00");
}

// Names of 150 characters must appear as their first 140 followed by three dots, both in the
// report of a non-finite solution and in the list of unknowns that are not unique.
TEST(SolveLinearSystem, LongNameIsCutInTheReports) {
    std::string name(150, 'v');
    Solve solve(2, {0.5, 0, 0, 1}, {huge, 1});
    solve.mode = 0;
    solve.nameTexts[0] = name;
    // Assigning the longer text may move the string's buffer, so the pointer has to be taken
    // again.
    solve.names[0] = solve.nameTexts[0].c_str();
    startCapture();
    solve.run();
    std::vector<std::string> texts = capturedTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "In system 1 " + name.substr(0, 140) + "... = inf");

    Solve singular(2, {1, 1, 1, 1}, {2, 2});
    singular.eventFlag = 1;
    singular.reportLevel = 80;
    singular.nameTexts[1] = name;
    singular.names[1] = singular.nameTexts[1].c_str();
    startCapture();
    singular.run();
    texts = capturedTexts();
    // The size is asserted first because the name is in the fourth of the five lines of this
    // report.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], name.substr(0, 140) + "... = 1");
}

struct InvalidSize {
    int32_t n;
    int32_t lda;
    const char* message;
};

// Has the signature unwinds expects. It uses plain arrays instead of a Solve, because the jump out
// of the solver would skip the destructors of its vectors. The buffers fit order 2: 2 * 2 + 6 * 2
// = 16 and 2 * 2 + 1 = 5.
void solveInvalid(void* argument) {
    const InvalidSize* c = (const InvalidSize*)argument;
    static double a[4], b[2], work[16];
    static int32_t iwork[5];
    int32_t system = 4, mode = 3, eventFlag = 0, level = 0, state = 0, failure = 0;
    double time = 0.0;
    solveLinearSystem(&system, &mode, a, &c->lda, &c->n, b, &time, &eventFlag, &level, work, iwork,
                      &state, NULL, &failure);
}

// The order must not be negative and the leading dimension must be at least 1 and at least the
// order. The last case shows that the lower limit of 1 holds even for an empty system.
TEST(SolveLinearSystem, InvalidOrderOrLeadingDimensionIsAModelError) {
    const InvalidSize cases[] = {
        {-1, 1, "Linear system of equations number 4 has order -1 and leading dimension 1"},
        {2, 1, "Linear system of equations number 4 has order 2 and leading dimension 1"},
        {0, 0, "Linear system of equations number 4 has order 0 and leading dimension 0"},
    };
    for (const InvalidSize& c : cases) {
        startCapture();
        EXPECT_EQ(unwinds(solveInvalid, (void*)&c), 1);
        std::vector<std::string> expected = {"The following error was detected at time: 0",
                                             c.message};
        EXPECT_EQ(capturedTexts(), expected);
    }
}

// With no recovery point armed there is nowhere to jump to, so the call has to return normally and
// report through failure and errorStatus. The buffers fit order 1 only, though n is 2, so the
// sizes must be rejected before any of them is used.
TEST(SolveLinearSystem, InvalidSizeWithoutRecoveryPointReturnsFailure) {
    double a[1] = {1}, b[1] = {1}, work[7];
    int32_t iwork[3];
    int32_t system = 1, mode = 3, n = 2, lda = 1, eventFlag = 0, level = 0, state = 0;
    int32_t failure = 0;
    double time = 0.0;
    solveLinearSystem(&system, &mode, a, &lda, &n, b, &time, &eventFlag, &level, work, iwork,
                      &state, NULL, &failure);
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(errorStatus, 1);
    // No unwinding took place, so unwinds has not cleared the status for the tests that follow.
    errorStatus = 0;
}

// Order 0 with a valid leading dimension succeeds without touching the null matrix and workspaces
// or b. Starting failure at 7 proves that the 0 was written by the call.
TEST(SolveLinearSystem, EmptySystemIsSolved) {
    double b[1] = {5};
    int32_t system = 1, mode = 3, n = 0, lda = 1, eventFlag = 0, level = 0, state = 0;
    int32_t failure = 7;
    double time = 0.0;
    solveLinearSystem(&system, &mode, NULL, &lda, &n, b, &time, &eventFlag, &level, NULL, NULL,
                      &state, NULL, &failure);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(b[0], 5.0);
}

}  // namespace

// LAPACK's own argument check, reached directly: it must unwind as a model
// error instead of ending the process.
extern "C" void dgetrf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda,
                        int32_t* ipiv, int32_t* info);

namespace {

// Only the row count is illegal; the order and the leading dimension of 1 are valid, so the report
// has to name parameter 1.
void callLapackWithIllegalArgument(void*) {
    int32_t m = -1, n = 1, lda = 1, info = 0;
    double a[1] = {1};
    int32_t ipiv[1];
    dgetrf_(&m, &n, a, &lda, ipiv, &info);
}

TEST(SolveLinearSystem, LapackArgumentErrorIsAModelError) {
    startCapture();
    EXPECT_EQ(unwinds(callLapackWithIllegalArgument, NULL), 1);
    std::vector<std::string> expected = {
        "The following error was detected at time: 0",
        "Parameter number 1 of LAPACK routine DGETRF had an illegal value"};
    EXPECT_EQ(capturedTexts(), expected);
}

// Expected outcome for one flag value; fatal means that the call unwinds instead of returning.
struct ScalarCase {
    int32_t flags;
    bool fatal;
    std::vector<std::string> messages;
};

struct ScalarCall {
    int32_t flags;
};

// Passes fixed texts and values so that only the flags vary. The values -2.5 and 0.0 appear in the
// messages as -2.5/0.
void callSingularScalar(void* argument) {
    const ScalarCall* c = (const ScalarCall*)argument;
    singularScalarSystem("der(Cs.v[1, 1])", " -ground3_4.plus.i[1, 1]", " -Cs.Cph", -2.5, 0.0,
                         c->flags);
}

// The two low bits act independently: 1 selects the "always singular" wording, 2 makes the error
// fatal and puts the time line first. Flags of 3 therefore give both.
TEST(SingularScalarSystem, KindAndSeverityFollowTheFlags) {
    const char* inconsistent =
        "Error: Singular inconsistent scalar system for der(Cs.v[1, 1]) = "
        "( -ground3_4.plus.i[1, 1])/( -Cs.Cph) = -2.5/0";
    const char* always =
        "Error: Scalar system is always singular for der(Cs.v[1, 1]) = "
        "( -ground3_4.plus.i[1, 1])/( -Cs.Cph) = -2.5/0";
    const ScalarCase cases[] = {
        {0, false, {inconsistent}},
        {1, false, {always}},
        {2, true, {"The following error was detected at time: 0", inconsistent}},
        {3, true, {"The following error was detected at time: 0", always}},
    };
    for (const ScalarCase& c : cases) {
        ScalarCall call = {c.flags};
        startCapture();
        EXPECT_EQ(unwinds(callSingularScalar, &call), c.fatal ? 1 : 0) << c.flags;
        EXPECT_EQ(capturedTexts(), c.messages) << c.flags;
        // unwinds clears the status only when the call jumped, so the cases that return normally
        // need this reset.
        errorStatus = 0;
    }
}

// The limits are 400 characters for the name and 200 for each expression. Unlike the names in the
// solver's reports, the cut texts get no dots.
TEST(SingularScalarSystem, LongTextsAreCut) {
    std::string name(500, 'n'), numerator(300, 'a'), denominator(300, 'd');
    startCapture();
    singularScalarSystem(name.c_str(), numerator.c_str(), denominator.c_str(), 1.0, 0.0, 0);
    std::vector<std::string> expected = {"Error: Singular inconsistent scalar system for " +
                                         name.substr(0, 400) + " = (" + numerator.substr(0, 200) +
                                         ")/(" + denominator.substr(0, 200) + ") = 1/0"};
    EXPECT_EQ(capturedTexts(), expected);
}

// n counts the elements used, not the length of x, and incx is the distance between them.
struct NormCase {
    std::vector<double> x;
    int32_t n;
    int32_t incx;
    double expected;
};

// Non-finite entries give the largest double, and a count or stride of 0 gives 0. With stride 2,
// {3, 99, 0, 99, 4} is read as 3, 0, 4 and yields 5. The entries 1e300 and 1e-300 would overflow
// or vanish when squared, so those rows need a scaled sum.
TEST(SafeNorm2, Table) {
    const NormCase cases[] = {
        {{3, 4}, 2, 1, 5.0},
        {{1, NAN}, 2, 1, DBL_MAX},
        {{INFINITY, 1}, 2, 1, DBL_MAX},
        {{-7}, 1, 1, 7.0},
        {{3, 4}, 0, 1, 0.0},
        {{3, 4}, 2, 0, 0.0},
        {{3, 99, 0, 99, 4}, 3, 2, 5.0},
        {{1e300, 1e300}, 2, 1, 1e300 * sqrt(2.0)},
        {{1e-300, 1e-300}, 2, 1, 1e-300 * sqrt(2.0)},
    };
    for (const NormCase& c : cases) {
        EXPECT_DOUBLE_EQ(safeNorm2(c.n, c.x.data(), c.incx), c.expected);
    }
    // A single element returns its absolute value, so NaN stays NaN. It is kept out of the table
    // because EXPECT_DOUBLE_EQ never accepts NaN.
    double single = NAN;
    EXPECT_TRUE(isnan(safeNorm2(1, &single, 1)));
}

// The second column's norm becomes the largest double and beats the 1 of the first, so column 2 is
// pivoted to the front. Comparisons with NaN are false and would not trigger that exchange.
TEST(SafeNorm2, NonFiniteColumnRanksFirstInTheQRPivoting) {
    // With the norm spreading NaN the pivot order would stay as given.
    Solve solve(2, {1, 0, NAN, 1}, {1, 1});
    solve.mode = linearModeSkipLU;
    solve.run();
    EXPECT_EQ(solve.iwork[0], 2);
}

}  // namespace
