// The crossing function with adaptive event epsilon and the domain-error
// report, against values worked out by hand from the relation rules.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>

#include <string>
#include <vector>

#include "capture.h"
#include "crossing.h"
#include "dsblock5.h"
#include "messages.h"

namespace {

// The base sets the scale of the distances in the table: 100 base is 1e-8 and a millionth of it is
// 1e-16.
const double base = 1e-10;
// Upper limit for a widened epsilon. It also serves as a distance: a crossing value beyond it is
// not widened.
const double maxEps = 1e-4;
// Both texts go only into the messages; the truth comes from the crossing value.
const char* const relation = "a > b";
const char* const crossingText = "(a)-(b)";

// The rows below fill these fields by position, so a field moved or added here shifts the values
// in each row.
struct Case {
    const char* what;
    // inputs
    int32_t truthIn;
    // The epsilon left by the previous evaluation. With hysteresis it is the threshold the
    // crossing value is compared with; without it the bare value is compared with zero.
    double epsilonIn;
    double crossing;
    // In flagWord the rows use 2 to log changes outside initialization, and 6 to log them during
    // initialization too; 2 alone is silent there.
    int32_t initialPass, flagWord, lessThan, useHysteresis, allowWidening;
    // outputs
    int32_t truth;
    // baseSlot receives the base with the sign of the new epsilon, whatever the magnitude of that
    // epsilon is.
    double epsilon, baseSlot;
    int32_t changed;
    std::vector<std::string> messages;
};

// The sign of epsilon moves the threshold away from a new flip: negative for a true greater
// relation, positive for a false one, and mirrored for less. So a true a > b with epsilon -1e-10
// stays true at -0.5e-10 under hysteresis. For an unchanged relation outside initialization, the
// magnitude is the base within one base of zero, a millionth of it beyond both 100 base and the
// maximum, and otherwise kept: at 1e-6 the old -7.0 remains.
TEST(CrossingWithEpsilon, Table) {
    const Case cases[] = {
        {"zero, greater: false, epsilon +base", 0, 0, 0.0, 0, 0, 0, 0, 0, 0, base, base, 0, {}},
        {"zero, less: false, epsilon -base", 0, 0, 0.0, 0, 0, 1, 0, 0, 0, -base, -base, 0, {}},
        {"greater turns true far from zero: millionth of the signed base",
         0,
         0,
         0.5,
         0,
         2,
         0,
         0,
         0,
         1,
         -base * 1e-6,
         -base,
         1,
         {"Expression a > b became true ( (a)-(b) = 0.5 )"}},
        {"less turns true near zero: signed base",
         0,
         0,
         -3e-9,
         0,
         2,
         1,
         0,
         0,
         1,
         base,
         base,
         1,
         {"Expression a > b became true ( (a)-(b) = -3e-09 )"}},
        {"greater turns false",
         1,
         -base,
         -0.25,
         0,
         2,
         0,
         0,
         0,
         0,
         base * 1e-6,
         base,
         1,
         {"Expression a > b became false ( (a)-(b) = -0.25 )"}},
        {"change in initialization: no flag, no message",
         0,
         0,
         0.5,
         1,
         0,
         0,
         0,
         0,
         1,
         -base * 1e-6,
         -base,
         0,
         {}},
        {"initialization with event logging only: silent",
         0,
         0,
         0.5,
         1,
         2,
         0,
         0,
         0,
         1,
         -base * 1e-6,
         -base,
         0,
         {}},
        {"initialization with relation messages allowed",
         0,
         0,
         0.5,
         1,
         6,
         0,
         0,
         0,
         1,
         -base * 1e-6,
         -base,
         0,
         {"Expression a > b became true ( (a)-(b) = 0.5 )"}},
        {"initialization, hysteresis, unchanged: silent but updated",
         1,
         -5e-9,
         0.5,
         1,
         6,
         0,
         1,
         0,
         1,
         -5e-9,
         -base,
         0,
         {}},
        {"initialization, unchanged near zero: signed base",
         1,
         -0.3,
         2e-9,
         1,
         0,
         0,
         0,
         0,
         1,
         -base,
         -base,
         0,
         {}},
        {"hysteresis holds inside the band",
         1,
         -base,
         -0.5e-10,
         0,
         2,
         0,
         1,
         0,
         1,
         -base,
         -base,
         0,
         {}},
        {"hysteresis holds for less", 1, base, 0.5e-10, 0, 2, 1, 1, 0, 1, base, base, 0, {}},
        {"unchanged within base of zero: signed base",
         1,
         -7.0,
         5e-11,
         0,
         2,
         0,
         0,
         0,
         1,
         -base,
         -base,
         0,
         {}},
        {"unchanged, not beyond 100 base: kept",
         1,
         -7.0,
         1e-9,
         0,
         2,
         0,
         0,
         0,
         1,
         -7.0,
         -base,
         0,
         {}},
        {"unchanged, not beyond max: kept", 1, -7.0, 1e-6, 0, 2, 0, 0, 0, 1, -7.0, -base, 0, {}},
        {"unchanged beyond both: millionth",
         1,
         -7.0,
         1e-3,
         0,
         2,
         0,
         0,
         0,
         1,
         -base * 1e-6,
         -base,
         0,
         {}},
        {"flip with hysteresis, widening not allowed: at least base",
         0,
         2e-11,
         3e-5,
         0,
         0,
         0,
         1,
         0,
         1,
         -base,
         -base,
         1,
         {}},
        {"flip with hysteresis keeps a larger magnitude",
         0,
         3e-7,
         3e-5,
         0,
         0,
         0,
         1,
         0,
         1,
         -3e-7,
         -base,
         1,
         {}},
        {"flip beyond max: no widening", 0, 3e-7, 2e-4, 0, 0, 0, 1, 1, 1, -3e-7, -base, 1, {}},
        {"not-a-number is false", 1, -base, NAN, 0, 0, 0, 0, 0, 0, base * 1e-6, base, 1, {}},
        {"not-a-number is false for less",
         1,
         base,
         NAN,
         0,
         0,
         1,
         0,
         0,
         0,
         -base * 1e-6,
         -base,
         1,
         {}},
    };
    for (const Case& c : cases) {
        startCapture();
        int32_t truth = c.truthIn, changed = 0;
        // The 99 matches no expected slot, so a call that failed to write the base would show in
        // each row.
        double epsilon = c.epsilonIn, baseSlot = 99.0;
        // The arguments do not follow the order of the struct: changed comes before lessThan, and
        // the 0 after lessThan is the negation, tested separately below.
        crossingWithEpsilon(relation, crossingText, &truth, &epsilon, &baseSlot, base, c.crossing,
                            c.initialPass, c.flagWord, &changed, c.lessThan, 0, c.useHysteresis,
                            maxEps, c.allowWidening);
        EXPECT_EQ(truth, c.truth) << c.what;
        EXPECT_DOUBLE_EQ(epsilon, c.epsilon) << c.what;
        EXPECT_EQ(baseSlot, c.baseSlot) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        // Rows with an empty list also check that nothing was logged.
        EXPECT_EQ(capturedTexts(), c.messages) << c.what;
    }
}

TEST(CrossingWithEpsilon, NegateInvertsTruth) {
    int32_t truth = 1, changed = 0;
    double epsilon = 0, baseSlot = 0;
    // The bare relation 0.5 > 0 is true and the negation stores 0. As truth started at 1, this
    // counts as a change.
    crossingWithEpsilon(relation, crossingText, &truth, &epsilon, &baseSlot, base, 0.5, 0, 0,
                        &changed, 0, 1, 0, maxEps, 0);
    EXPECT_EQ(truth, 0);
    EXPECT_EQ(changed, 1);
    // The sign follows the relation before negation: a true greater gives -base, although the
    // stored truth is 0.
    EXPECT_EQ(baseSlot, -base);
}

// A greater relation whose crossing value alternates around zero, flipping
// at every evaluation of one long event iteration: the first evaluation
// compares the bare value, the later ones use hysteresis, and widening is
// allowed from the sixth evaluation on.
TEST(CrossingWithEpsilon, WideningSequenceAndCap) {
    // Scaling base, maximum and crossing value together shows that the limits follow the arguments
    // and are not fixed numbers.
    const double scales[] = {1.0, 50.0};
    for (double scale : scales) {
        // The crossing value is half the maximum, so a flip may still widen epsilon, yet it ends
        // up inside the band once epsilon has reached the maximum.
        const double b = base * scale, m = maxEps * scale, c = 5e-5 * scale;
        // Expected epsilon and truth after evaluations 1..12.
        const double epsilons[] = {-b * 1e-6, b,        -b,         b,          -b, 10 * b,
                                   -100 * b,  1000 * b, -10000 * b, 100000 * b, -m, -m};
        // With scale 1, evaluation 10 leaves epsilon at 1e-5. Evaluation 11 sees 5e-5 above it,
        // turns true and widens to -1e-4. Evaluation 12 then sees -5e-5, still above -1e-4, so the
        // relation stays true and the flipping ends.
        const int32_t truths[] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
        // Truth and epsilon carry over from one evaluation to the next, so they are set once per
        // scale, while changed starts afresh each time.
        int32_t truth = 0;
        double epsilon = 0, baseSlot = 0;
        for (int32_t count = 1; count <= 12; count++) {
            int32_t changed = 0;
            double crossing = count % 2 == 1 ? c : -c;
            crossingWithEpsilon(relation, crossingText, &truth, &epsilon, &baseSlot, b, crossing, 0,
                                0, &changed, 0, 0, count > 1, m, count > 5);
            EXPECT_EQ(truth, truths[count - 1]) << count;
            // A relative tolerance, because the repeated factor of ten may round and the values
            // span many decades.
            EXPECT_NEAR(epsilon, epsilons[count - 1], 1e-12 * fabs(epsilons[count - 1]))
                << "scale " << scale << " evaluation " << count;
            // The maximum is a hard limit, checked without tolerance.
            EXPECT_LE(fabs(epsilon), m);
        }
    }
}

// The flip widens 1e-7 tenfold, and the sign turns negative because the greater relation became
// true. The warning prints the magnitude only and comes before the message about the relation.
TEST(CrossingWithEpsilon, WideningWarningWithEventLogging) {
    startCapture();
    int32_t truth = 0, changed = 0;
    double epsilon = 1e-7, baseSlot = 0;
    crossingWithEpsilon(relation, crossingText, &truth, &epsilon, &baseSlot, base, 3e-5, 0, 2,
                        &changed, 0, 0, 1, maxEps, 1);
    EXPECT_NEAR(epsilon, -1e-6, 1e-18);
    const std::vector<std::string> expected = {
        "Warning: Event epsilon of a > b increased to 1e-06.\n",
        "Expression a > b became true ( (a)-(b) = 3e-05 )"};
    EXPECT_EQ(capturedTexts(), expected);
}

// Arms the recovery point around one domain error; no object with a
// destructor lives in this frame.
int domainErrorJumps(const char* text, double value) {
    // The buffer lives in this frame, so errorJump must be cleared on both ways out; left set, it
    // would point into a frame that is gone.
    jmp_buf jump;
    errorJump = &jump;
    if (setjmp(jump) == 0) {
        modelDomainError(text, value, "sqrt");
        // Reached only if the error report returned normally, so a result of 1 proves that it
        // jumped.
        errorJump = NULL;
        return 0;
    }
    errorJump = NULL;
    return 1;
}

TEST(ModelDomainError, TextAndFatalEnd) {
    startCapture();
    errorStatus = 0;
    EXPECT_EQ(domainErrorJumps("x", -1.0), 1);
    // The jump alone is not enough: the status must be set too, for callers that look at it
    // afterwards.
    EXPECT_EQ(errorStatus, 1);
    const std::vector<std::string> expected = {"The following error was detected at time: 0",
                                               "\nModel error - sqrt (x) = sqrt (-1)\n"};
    EXPECT_EQ(capturedTexts(), expected);
}

// Only the argument's text is cut, to 400 of its 600 characters. The rest of the message, with the
// value after it, must survive.
TEST(ModelDomainError, LongArgumentTextIsCut) {
    startCapture();
    std::string longText(600, 'q');
    EXPECT_EQ(domainErrorJumps(longText.c_str(), NAN), 1);
    // Stops the test here if a message is missing, since the next line reads the second one.
    ASSERT_EQ(capturedTexts().size(), 2u);
    EXPECT_EQ(capturedTexts()[1],
              "\nModel error - sqrt (" + std::string(400, 'q') + ") = sqrt (nan)\n");
}

}  // namespace
