// Oskaril's initialization tail: its end-of-evaluation protocol (closing of
// an initial evaluation, end of a running homotopy, the three request
// levels, release of the temporaries) and the model error of a load that
// draws no positive-sequence current, with its texts byte for byte.
#include <math.h>
#include <setjmp.h>

#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "quantitiescall.h"

namespace {

// Calls oskarilInitializationTail on a hand-prepared context and checks what it leaves in the
// slots w and in global flags such as eventState, errorStatus and functionStack. A table of flag
// values runs with the equations closed, so that only the closing protocol acts; two further tests
// cover a status on entry and a full initial evaluation. The rest builds the expected error texts
// from a load's names and kind, zeroes that load's currents and runs the tail under a setjmp
// recovery point. The flags outlive each QuantitiesCall, so a test sets those it depends on first,
// and slots are compared by bits because the sentinel is a NaN.
struct ProtocolCase {
    const char* what;
    int32_t request, levelDone, initial, state, active;
    int32_t homotopy;
    double lambda;
    int32_t error;
    // After the call.
    int32_t levelDoneAfter, stateAfter, homotopyAfter;
    double lambdaAfter;
    int32_t status, discrete;
    bool released;
};

// GoogleTest prints a parameter through this overload, which it finds by argument-dependent
// lookup, so it has to stay in the namespace of ProtocolCase; without it the raw bytes of the
// struct would be shown.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.what; }

class OskarilTailProtocol : public ::testing::TestWithParam<ProtocolCase> {};

// A recognizable entry for functionStack: null after the call means that the tail released the
// stack, this address that it kept it.
FunctionNameEntry marker = {"marker", nullptr};

TEST_P(OskarilTailProtocol, Flags) {
    const ProtocolCase& c = GetParam();
    QuantitiesCall m;
    m.fillSentinel();
    std::vector<uint64_t> before = m.snapshot();
    m.request = c.request;
    m.levelDone = c.levelDone;
    initialCall = c.initial;
    eventState = c.state;
    eventActive = c.active;
    homotopyActive = c.homotopy;
    homotopyLambda = c.lambda;
    errorStatus = c.error;
    discreteChanged = 0;
    sectionActive = 0;  // the initialization section is closed: no equations
    functionStack = &marker;
    EXPECT_EQ(m.run(oskarilInitializationTail), c.status);
    EXPECT_EQ(m.levelDone, c.levelDoneAfter);
    // Opened again in every row, even where a homotopy goes on or the levels are skipped.
    EXPECT_EQ(sectionActive, 1);
    EXPECT_EQ(initialCall, c.initial);
    EXPECT_EQ(eventState, c.stateAfter);
    EXPECT_EQ(discreteChanged, c.discrete);
    EXPECT_EQ(homotopyActive, c.homotopyAfter);
    EXPECT_EQ(bitsOf(homotopyLambda), bitsOf(c.lambdaAfter));
    EXPECT_EQ(functionStack, c.released ? nullptr : &marker);
    EXPECT_EQ(m.changed(before).size(), 0u);
    // These globals outlive the test; left as they are, the marker or a running homotopy would
    // reach the next test that does not set them.
    functionStack = nullptr;
    homotopyActive = 0;
    homotopyLambda = 1.0;
}

// Stands before the table because dynamic initialization within a file runs in the order of
// definition, and a row copies this value.
const double notANumber = nan("");

// After errorStatus come the expected levelDone, eventState, homotopyActive, homotopyLambda,
// returned status, discreteChanged and release. On an initial call with eventState 0 the old
// levelDone of 5 is dropped, so request 0 ends at 0, or at 3 when eventActive is set. Outside an
// initial call levelDone ends at the larger of itself and the request (request 1 with level 2 done
// stays at 2), except that request 4 or eventActive gives 3. On an initial call a homotopy at
// lambda 0.3 returns -996, unless an earlier error such as -997 is there to be kept.
const ProtocolCase protocolCases[] = {
    // request, levelDone, initialCall, eventState, eventActive, homotopy, lambda, errorStatus
    {"InitialCallOpensEveryLevel", 0, 5, 1, 0, 1, 0, 1.0, 0, 3, 0, 0, 1.0, 0, 1, true},
    {"InitialCallWithoutEventActive", 0, 5, 1, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 1, true},
    {"RequestOneAfterAChange", 1, 0, 0, 0, 0, 0, 1.0, 0, 1, 0, 0, 1.0, 0, 0, true},
    {"RequestTwoAfterLevelOne", 2, 1, 0, 0, 0, 0, 1.0, 0, 2, 0, 0, 1.0, 0, 0, true},
    {"RequestThreeFromNothing", 3, 0, 0, 0, 0, 0, 1.0, 0, 3, 0, 0, 1.0, 0, 0, true},
    {"RequestThreeAlreadyDone", 3, 3, 0, 0, 0, 0, 1.0, 0, 3, 0, 0, 1.0, 0, 0, true},
    {"RequestOneAlreadyDone", 1, 2, 0, 0, 0, 0, 1.0, 0, 2, 0, 0, 1.0, 0, 0, true},
    {"CrossingsOpenEveryLevel", 4, 7, 0, 0, 0, 0, 1.0, 0, 3, 0, 0, 1.0, 0, 0, true},
    {"EventActiveOpensEveryLevel", 1, 7, 0, 0, 1, 0, 1.0, 0, 3, 0, 0, 1.0, 0, 0, true},
    {"EventIterationClosesTheGuard", 0, 5, 1, 3, 0, 0, 1.0, 0, 5, 3, 0, 1.0, 0, 1, true},
    {"InitializationExitClosesTheGuard", 2, 5, 1, 4, 0, 0, 1.0, 0, 5, 4, 0, 1.0, 0, 1, true},
    {"FirstEventPassSkipsTheLevels", 0, 5, 1, 2, 1, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 1, false},
    {"PlainEvaluationSkipsTheLevels", 1, 5, 1, 5, 1, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 1, false},
    {"NegativeEventStateSkipsTheLevels", 1, 5, 1, -1, 1, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 1, false},
    {"EventStateOutsideInitialization", 1, 0, 0, 2, 0, 0, 1.0, 0, 1, 2, 0, 1.0, 0, 0, true},
    {"HomotopyGoesOn", 0, 5, 1, 0, 1, 1, 0.3, 0, 0, 0, 1, 0.3, -996, 1, false},
    {"HomotopyKeepsAnEarlierError", 0, 5, 1, 0, 1, 1, 0.3, -997, 0, 0, 1, 0.3, -997, 1, false},
    {"HomotopyEndsAtOne", 0, 5, 1, 0, 1, 1, 1.0, 0, 3, 0, 0, 1.0, 0, 1, true},
    {"HomotopyEndsAboveOne", 0, 5, 1, 0, 1, 1, 1.5, 0, 3, 0, 0, 1.0, 0, 1, true},
    {"HomotopyEndsOnNaN", 0, 5, 1, 0, 1, 1, notANumber, 0, 3, 0, 0, 1.0, 0, 1, true},
    {"HomotopyUntouchedOutsideInitialization", 1, 0, 0, 0, 0, 1, 0.3, 0, 1, 0, 1, 0.3, 0, 0, true},
    {"ErrorStatusCopied", 1, 0, 0, 0, 0, 0, 1.0, -998, 1, 0, 0, 1.0, -998, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Table, OskarilTailProtocol, ::testing::ValuesIn(protocolCases),
                         [](const ::testing::TestParamInfo<ProtocolCase>& info) {
                             // GoogleTest accepts only unique names made of letters, digits and
                             // underscores here, so the text of a new row has to keep to that.
                             return std::string(info.param.what);
                         });

// A status on entry: no slot, no flag, no level; errorStatus still copied.
TEST(OskarilTail, EntryTest) {
    for (int32_t error : {0, -997}) {
        QuantitiesCall m;
        m.fillSentinel();
        std::vector<uint64_t> before = m.snapshot();
        m.request = 4;
        m.levelDone = 0;
        // Values that would show a protocol run: in the table an initial call with eventState 2
        // resets it to 0 and raises discreteChanged to 1.
        initialCall = 1;
        eventState = 2;
        eventActive = 1;
        errorStatus = error;
        discreteChanged = 0;
        // Open on purpose, so that untouched slots prove the entry test and not merely a closed
        // section.
        sectionActive = 1;
        functionStack = &marker;
        // A nonzero errorStatus replaces the status given on entry, so -997 wins over 1, while 0
        // leaves the 1 in place.
        EXPECT_EQ(m.run(oskarilInitializationTail, 1), error ? error : 1);
        EXPECT_EQ(m.levelDone, 0);
        EXPECT_EQ(initialCall, 1);
        EXPECT_EQ(eventState, 2);
        EXPECT_EQ(discreteChanged, 0);
        EXPECT_EQ(sectionActive, 1);
        EXPECT_EQ(functionStack, &marker);
        EXPECT_EQ(m.changed(before).size(), 0u);
        functionStack = nullptr;
    }
}

// The initial evaluation in one call: the equations, then the closing.
TEST(OskarilTail, InitialEvaluationRunsTheEquationsAndOpensTheLevels) {
    QuantitiesCall m;
    m.prepareBalanced(0.0);
    std::vector<uint64_t> before = m.snapshot();
    m.request = 0;
    m.levelDone = 0;
    initialCall = 1;
    eventState = 0;
    eventActive = 1;
    homotopyActive = 0;
    errorStatus = 0;
    sectionActive = 1;
    ASSERT_EQ(m.run(oskarilInitializationTail), 0);
    EXPECT_EQ(m.levelDone, 3);
    EXPECT_EQ(discreteChanged, 1);
    // 104 slots are 3 quantity groups of 4, 19 impedances of 2 and 9 voltage copies of 6: 12 + 38
    // + 54. The snapshot holds the sentinel there, so each slot written counts as changed.
    EXPECT_EQ(m.changed(before).size(), 104u);
}

// Expression texts of a load's impedance, from the names of its
// quantities: the stored texts are cut at 397 characters and "...".
std::string clip(const std::string& t) { return t.size() > 400 ? t.substr(0, 397) + "..." : t; }

// Phases count from 1 and the column is fixed: phase 2 of X with part re gives X[2, 1].re.
std::string at(const std::string& n, int k, const char* part) {
    return n + "[" + std::to_string(k) + ", 1]." + part;
}

// Three times the real part of the positive-sequence phasor: phase 2 is turned by +120 degrees,
// giving -0.5 re - 0.866 im, and phase 3 by -120 degrees, giving -0.5 re + 0.866 im. The odd last
// digits are part of the text and must stay, since it is compared byte for byte.
std::string realText(const std::string& n) {
    return at(n, 1, "re") + "+(-0.4999999999999998)*" + at(n, 2, "re") + "-0.8660254037844387*" +
           at(n, 2, "im") + "+0.8660254037844384*" + at(n, 3, "im") + "-0.5000000000000003*" +
           at(n, 3, "re");
}

// The same sum for the load current. A node current is the negated load current, so the node form
// flips every sign and starts with a term that has become positive; the order of the terms matters
// as much as their signs.
std::string currentFactor(const Load& l) {
    std::string node = std::string("network_QBX.") + l.busName + ".I";
    std::string pin = std::string(l.name) + ".p.I";
    if (l.kind == pinKind) return realText(pin);
    if (l.kind == nodeKind)
        return "0.4999999999999998*" + at(node, 2, "re") + "+0.8660254037844387*" +
               at(node, 2, "im") + "-" + at(node, 1, "re") + "+0.5000000000000003*" +
               at(node, 3, "re") + "-0.8660254037844384*" + at(node, 3, "im");
    // The mixed kind has only real parts at the pin, so the imaginary parts come from the node
    // with their signs flipped: +0.866 for phase 2 where the pin form has -0.866.
    return at(pin, 1, "re") + "+0.8660254037844387*" + at(node, 2, "im") + "-0.4999999999999998*" +
           at(pin, 2, "re") + "+(-0.8660254037844384)*" + at(node, 3, "im") +
           "-0.5000000000000003*" + at(pin, 3, "re");
}

std::string resistanceText(const Load& l) {
    return clip("(" + realText(std::string("network_QBX.") + l.busName + ".V") + ")*(" +
                currentFactor(l) + ")");
}

// For a pin load with a 14-character name the factor has 218 characters, so the product has 2 *
// 218 + 5 = 441 and is cut to 397 plus the dots.
std::string denominatorText(const Load& l) {
    return clip("(" + currentFactor(l) + ")*(" + currentFactor(l) + ")");
}

// An unknown name yields the first load, not a failure of its own; the text comparison then has to
// show the mistake.
const Load& loadNamed(const char* name) {
    for (const Load& l : loads)
        if (std::string(l.name) == name) return l;
    return loads[0];
}

// The builder gives the texts that the model's documentation quotes.
TEST(OskarilTail, ImpedanceTextsOfTheThreeKinds) {
    EXPECT_EQ(resistanceText(loadNamed("mIRTOKS3.MIRTOKD")),
              "(network_QBX.MIRTOKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MIRTOKS3.V[2, "
              "1].re-0.8660254037844387*network_QBX.MIRTOKS3.V[2, 1].im+0.8660254037844384*"
              "network_QBX.MIRTOKS3.V[3, 1].im-0.5000000000000003*network_QBX.MIRTOKS3.V[3, 1]."
              "re)*(0.4999999999999998*network_QBX.MIRTOKS3.I[2, 1].re+0.8660254037844387*"
              "network_QBX.MIRTOKS3.I[2, 1].im-network_QBX.MIRTOKS3.I[1, 1].re+"
              "0.5000000000000003*ne...");
    EXPECT_EQ(denominatorText(loadNamed("zAVUNS3.ZAVUND")),
              "(zAVUNS3.ZAVUND.p.I[1, 1].re+(-0.4999999999999998)*zAVUNS3.ZAVUND.p.I[2, 1].re-"
              "0.8660254037844387*zAVUNS3.ZAVUND.p.I[2, 1].im+0.8660254037844384*zAVUNS3.ZAVUND."
              "p.I[3, 1].im-0.5000000000000003*zAVUNS3.ZAVUND.p.I[3, 1].re)*(zAVUNS3.ZAVUND.p.I["
              "1, 1].re+(-0.4999999999999998)*zAVUNS3.ZAVUND.p.I[2, 1].re-0.8660254037844387*"
              "zAVUNS3.ZAVUND.p.I[2, 1].im+0.8660254037844384*zAVUNS3.ZAVUND.p.I[3, 1].im-0.5...");
    EXPECT_EQ(denominatorText(loadNamed("hESPOS3.HESPOD")),
              "(hESPOS3.HESPOD.p.I[1, 1].re+0.8660254037844387*network_QBX.HESPOS3.I[2, 1].im-"
              "0.4999999999999998*hESPOS3.HESPOD.p.I[2, 1].re+(-0.8660254037844384)*network_QBX."
              "HESPOS3.I[3, 1].im-0.5000000000000003*hESPOS3.HESPOD.p.I[3, 1].re)*(hESPOS3."
              "HESPOD.p.I[1, 1].re+0.8660254037844387*network_QBX.HESPOS3.I[2, 1].im-"
              "0.4999999999999998*hESPOS3.HESPOD.p.I[2, 1].re+(-0.8660254037844384)*network_QBX."
              "HESPOS3.I[...");
}

// Runs the tail with a recovery point armed, as the driver does; true when
// a model error left it.
bool runWithRecovery(QuantitiesCall& m, int32_t& status) {
    jmp_buf recovery;
    // Set before setjmp and not changed afterwards, so its value is still defined when the jump
    // comes back.
    jmp_buf* previous = errorJump;
    // Second return, from the model error. The jump skips the tail's own release and its return
    // value, so functionStack is cleared and the status set by hand.
    if (setjmp(recovery)) {
        errorJump = previous;
        functionStack = nullptr;
        status = 1;
        return true;
    }
    errorJump = &recovery;
    status = m.run(oskarilInitializationTail);
    // The buffer lives in this frame, so errorJump must not keep pointing to it after the return;
    // the error branch restores it as well.
    errorJump = previous;
    return false;
}

// The tail's steps in order, by their first written slot.
const int stepSlots[31] = {2813, 2875, 2900, 1808, 1830, 1880, 1927, 1968, 1990, 2040, 2087,
                           2115, 2165, 2206, 2247, 2284, 2346, 2387, 2428, 2469, 2510, 2532,
                           2576, 2617, 2658, 2680, 2727, 2777, 2817, 2879, 2904};

// The parameter is an index into loads.
class OskarilTailZeroCurrent : public ::testing::TestWithParam<int> {};

// A load whose three phase currents are zero fails in its resistance: the
// earlier steps are written, the later ones and the protocol are not.
TEST_P(OskarilTailZeroCurrent, FailsInTheResistanceWithItsTexts) {
    const Load& l = loads[GetParam()];
    QuantitiesCall m;
    // Every other load draws a current; the bus voltages lie within 20
    // degrees of the real axis, so that the numerator is +0.
    m.prepareBalanced(0.0);
    // Zeroes exactly the slots from which the load's current is read. For load 8, of the mixed
    // kind, these are node slots 1513 to 1518 and pin slots 2251 to 2253; the pin has only three
    // real parts there, hence k < 3.
    for (int k = 0; k < 6; ++k) {
        if (l.kind == pinKind) m.w[l.pin + k] = 0.0;
        if (l.kind != pinKind) m.w[l.bus + 6 + k] = 0.0;
        if (l.kind == mixedKind && k < 3) m.w[l.pin + k] = 0.0;
    }
    // Taken after the zeroing, so that the zeros do not count as slots written by the tail.
    std::vector<uint64_t> before = m.snapshot();
    m.request = 1;
    m.levelDone = 0;
    initialCall = 0;
    eventState = 0;
    eventActive = 0;
    errorStatus = 0;
    sectionActive = 1;
    startCapture();
    int32_t status = 0;
    ASSERT_TRUE(runWithRecovery(m, status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errorStatus, 1);
    // Cleared at once so that the error does not carry over into a later test.
    errorStatus = 0;
    std::string expected = "\nModel error - division by zero: (" + resistanceText(l) + ") / (" +
                           denominatorText(l) + ") = (0) / (0)\n";
    int found = 0;
    for (const std::string& t : capturedTexts()) {
        if (t.find("division by zero") != std::string::npos) {
            ++found;
            EXPECT_EQ(t, expected);
        }
    }
    EXPECT_EQ(found, 1);
    // With request 1 the protocol would have raised this to 1.
    EXPECT_EQ(m.levelDone, 0) << "the protocol did not run";
    bool failed = false;
    // The failing impedance splits the list. For load 8 it is slot 2247, the 15th entry: the 14
    // before it must be written and the 16 after it must not. For load 18 only the step at 2904 is
    // left behind the failure.
    for (int s : stepSlots) {
        bool written = bitsOf(m.w[s]) != before[s];
        if (s == l.impedance) {
            failed = true;
            EXPECT_FALSE(written) << "the failing resistance";
            EXPECT_EQ(bitsOf(m.w[s + 1]), before[s + 1]) << "its reactance";
        } else {
            EXPECT_EQ(written, !failed) << s;
        }
    }
    // Guards the loop itself: if the load's impedance were absent from stepSlots, the failing step
    // would never have been checked.
    EXPECT_TRUE(failed);
}

// A node, a pin, a mixed load, and the last load of the tail.
INSTANTIATE_TEST_SUITE_P(Loads, OskarilTailZeroCurrent, ::testing::Values(0, 1, 8, 17, 18));

}  // namespace
