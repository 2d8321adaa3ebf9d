// Variable access by value reference on the Brelmoor wall: refusal rules,
// change detection, lazy evaluation and the conversions.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "fmihost_fixture.h"

namespace {

// Checks which variables a host may set or get in which state, what the refusals answer and log,
// and when outputs are computed again. wallIn() brings a new instance to the wanted state and
// empties the log; a test then calls the interface and compares status, log and values with fields
// of the instance record itself, such as levelDone, eventUpdatePending, dp and u. The expected
// outputs follow from 0.3 * p * (T2 - T1), with p 1 at the start. The host is shared, so each test
// frees its instance before it asks for another.
const fmiValueReference P = 0x01000000u, T1 = 0x05000000u, T2 = 0x05000001u;
// Q and QNeg differ only in sign: 20 and 25 at the inputs give 1.5 and -1.5.
const fmiValueReference Q = 0x14000000u, QNeg = 0x14000001u;
// With those inputs DT reads 5.0, QB -1.5 and G 0.3. G depends on the parameter alone and becomes
// 0.6 when p is 2.
const fmiValueReference DT = 0x16000000u, QB = 0x16000001u, G = 0x16000002u;
// The references from here to noString name nothing the wall has. They differ in how they miss:
// the leading hex digits change, or, for farInput, only the index, 2 where the inputs are 0 and 1.
const fmiValueReference noState = 0x02000000u, noDerivative = 0x03000000u;
const fmiValueReference category7 = 0x07000000u, category0 = 0x00000000u;
const fmiValueReference levelFour = 0x44000000u, farInput = 0x05000002u;
const fmiValueReference noString = 0x08000000u;

// Walks the instance through the modes up to `state`. The conditions are cumulative, so a later
// state runs every earlier transition too; this needs the state constants to grow in the order of
// the calls.
FmuInstance* wallIn(int state) {
    resetTestHost();
    // The cast from the component handle gives the tests the record's fields, which a host cannot
    // see.
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "wall", fmiModelExchange, brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    fmiEventInfo info;
    if (state >= stateInitializationMode) fmiEnterInitializationMode(instance);
    if (state >= stateEventMode) fmiExitInitializationMode(instance);
    if (state >= stateEventIterationDone) fmiNewDiscreteStates(instance, &info);
    if (state >= stateContinuousTime) fmiEnterContinuousTimeMode(instance);
    // A transition that was refused shows up here and not as a puzzling failure in the test that
    // asked for the state.
    EXPECT_EQ(instance->instanceState, state);
    // What the transitions logged is dropped, so loggedProblems() afterwards holds only what the
    // test's own calls caused.
    clearLog();
    return instance;
}

// The form in which log messages name a variable: the kind's letter and the reference in decimal.
// Kind "r" with 0x07000000 gives "#r117440512#".
std::string escaped(const char* kind, fmiValueReference vr) {
    return "#" + std::string(kind) + std::to_string(vr) + "#";
}

// Tries one fmiSetReal for each pair of reference and state. Q may be set only in state 0 and DT
// only in states 0 and 1, while the parameter and the input may be set in all four; references
// that name nothing are errors everywhere.
TEST(ValueReferences, SetRefusalsByCategoryAndState) {
    struct Case {
        fmiValueReference vr;
        int states[4];  // answers in states 0, 1, 2, 5: 0 OK, 1 "may not change", 3 "cannot set"
    } cases[] = {
        {P, {0, 0, 0, 0}},         {T1, {0, 0, 0, 0}},        {Q, {0, 1, 1, 1}},
        {DT, {0, 0, 1, 1}},        {noState, {3, 3, 3, 3}},   {noDerivative, {3, 3, 3, 3}},
        {category7, {3, 3, 3, 3}}, {category0, {3, 3, 3, 3}}, {levelFour, {3, 3, 3, 3}},
        {farInput, {3, 3, 3, 3}},
    };
    // The column order of Case::states; index k below links the two arrays, so a new state needs
    // an entry in both.
    const int states[4] = {0, 1, 2, 5};
    for (const Case& test : cases) {
        for (int k = 0; k < 4; k++) {
            // A new instance for each pair, because a "cannot set" answer terminates the one it
            // was given.
            FmuInstance* instance = wallIn(states[k]);
            SCOPED_TRACE("vr " + std::to_string(test.vr) + " state " + std::to_string(states[k]));
            int32_t levelBefore = instance->levelDone;
            // Has to differ from the stored value, or the set would be no change and the checks
            // for level 0 and a pending update would fail: p holds 1.0 and T1 0.0.
            fmiReal value = 7.0;
            fmiStatus status = fmiSetReal(instance, &test.vr, 1, &value);
            switch (test.states[k]) {
                case 0:
                    EXPECT_EQ(status, fmiOK);
                    EXPECT_TRUE(loggedProblems().empty());
                    // An accepted change drops all computed results: level 0 means that the next
                    // read of an output evaluates again.
                    EXPECT_EQ(instance->levelDone, 0);
                    EXPECT_EQ(instance->eventUpdatePending, 1);
                    break;
                case 1:
                    // Right reference, wrong moment: only a warning. The instance stays in its
                    // state and what was computed stays valid.
                    EXPECT_EQ(status, fmiWarning);
                    EXPECT_EQ(loggedProblems(),
                              std::vector<std::string>{"fmiSetReal: may not change " +
                                                       escaped("r", test.vr) + " at this stage"});
                    EXPECT_EQ(instance->instanceState, states[k]);
                    EXPECT_EQ(instance->levelDone, levelBefore);
                    break;
                default:
                    // A reference that can never be set is an error, and it ends the instance. The
                    // expected text closes with two spaces, which belong to the message.
                    EXPECT_EQ(status, fmiError);
                    EXPECT_EQ(loggedProblems(),
                              std::vector<std::string>{"fmiSetReal: cannot set " +
                                                       escaped("r", test.vr) + "  "});
                    EXPECT_EQ(instance->instanceState, stateTerminated);
            }
            fmiFreeInstance(instance);
        }
    }
}

// Sends the same references through all three numeric getters, so a real variable can also be read
// as integer or boolean. State 0 is before initialization, where valid references give a warning;
// state 2 allows reading.
TEST(ValueReferences, GetRefusalsAndTheirTextsForEachKind) {
    struct Case {
        fmiValueReference vr;
        bool valid;
    } cases[] = {{P, true},        {T2, true},         {Q, true},          {G, true},
                 {noState, false}, {category7, false}, {levelFour, false}, {farInput, false}};
    const char* names[3] = {"fmiGetReal", "fmiGetInteger", "fmiGetBoolean"};
    const char* kinds[3] = {"r", "i", "b"};
    for (const Case& test : cases) {
        for (int kind = 0; kind < 3; kind++) {
            for (int state : {0, 2}) {
                FmuInstance* instance = wallIn(state);
                SCOPED_TRACE(std::string(names[kind]) + " vr " + std::to_string(test.vr));
                // Start values of -1 make a delivered 0 distinguishable from an element that was
                // left alone.
                fmiReal real = -1;
                fmiInteger integer = -1;
                // Integer and boolean share one variable, as both getters are checked against the
                // same expected number.
                fmiStatus status = kind == 0   ? fmiGetReal(instance, &test.vr, 1, &real)
                                   : kind == 1 ? fmiGetInteger(instance, &test.vr, 1, &integer)
                                               : fmiGetBoolean(instance, &test.vr, 1, &integer);
                std::string name = names[kind];
                if (state == 0 && test.valid) {
                    // Refused, but the stored value is delivered.
                    EXPECT_EQ(status, fmiWarning);
                    EXPECT_EQ(
                        loggedProblems(),
                        std::vector<std::string>{
                            name + ": Not allowed before call of fmiEnterInitializationMode"});
                    EXPECT_EQ(instance->instanceState, stateInstantiated);
                    // Nothing has been evaluated in state 0, so the outputs and T2 still read 0;
                    // only the parameter has a value of its own.
                    double stored = test.vr == P ? instance->dp[0] : 0.0;
                    if (kind == 0) {
                        EXPECT_EQ(real, stored);
                    } else {
                        EXPECT_EQ(integer, (fmiInteger)stored);
                    }
                } else if (test.valid) {
                    EXPECT_EQ(status, fmiOK);
                    EXPECT_TRUE(loggedProblems().empty());
                } else {
                    EXPECT_EQ(status, fmiError);
                    EXPECT_EQ(loggedProblems(),
                              std::vector<std::string>{name + ": cannot get " +
                                                       escaped(kinds[kind], test.vr)});
                    // References are checked before the state, in every state.
                    EXPECT_EQ(instance->instanceState, stateTerminated);
                    // The element of an invalid reference is overwritten with 0 rather than left
                    // at -1.
                    if (kind == 0) {
                        EXPECT_EQ(real, 0);
                    } else {
                        EXPECT_EQ(integer, 0);
                    }
                }
                fmiFreeInstance(instance);
            }
        }
    }
}

// Puts an invalid reference between two valid ones and checks all three elements. The integer
// getter goes through the same steps, with the values truncated.
TEST(ValueReferences, GetDeliversTheValuesBeforeAnInvalidReference) {
    struct Case {
        int kind;  // 0 fmiGetReal, 1 fmiGetInteger
        fmiValueReference invalid;
        std::string message;
    } cases[] = {{0, category7, "fmiGetReal: cannot get #r117440512#"},
                 {1, farInput, "fmiGetInteger: cannot get #i83886082#"}};
    for (const Case& test : cases) {
        FmuInstance* instance = wallIn(stateContinuousTime);
        // 20 and 25 make Q 1.5, which tells an evaluated output from the stored 0 and, read as
        // integer, gives 1.
        const fmiValueReference inputs[2] = {T1, T2};
        const fmiReal temperatures[2] = {20.0, 25.0};
        ASSERT_EQ(fmiSetReal(instance, inputs, 2, temperatures), fmiOK);
        clearLog();
        // The model is evaluated first, then the values are delivered in order.
        const fmiValueReference refs[3] = {Q, test.invalid, P};
        fmiReal reals[3] = {-1, -1, -1};
        fmiInteger integers[3] = {-1, -1, -1};
        fmiStatus status = test.kind == 0 ? fmiGetReal(instance, refs, 3, reals)
                                          : fmiGetInteger(instance, refs, 3, integers);
        EXPECT_EQ(status, fmiError);
        EXPECT_EQ(loggedProblems(), std::vector<std::string>{test.message});
        // The error terminates the instance, yet its record can still be read below until it is
        // freed.
        EXPECT_EQ(instance->instanceState, stateTerminated);
        // The elements not delivered hold defined values: 0 for the invalid
        // reference, the stored value for the valid one behind it.
        if (test.kind == 0) {
            EXPECT_DOUBLE_EQ(reals[0], 1.5);
            EXPECT_EQ(reals[1], 0);
            EXPECT_EQ(reals[2], instance->dp[0]);
        } else {
            EXPECT_EQ(integers[0], 1);
            EXPECT_EQ(integers[1], 0);
            EXPECT_EQ(integers[2], (fmiInteger)instance->dp[0]);
        }
        fmiFreeInstance(instance);
    }
}

// Both string calls must refuse the reference, and the get must still leave a usable pointer
// behind.
TEST(ValueReferences, StringsOfAModelWithoutStringParametersAreRefused) {
    FmuInstance* instance = wallIn(stateEventMode);
    // Starts as null, so the later check proves that the refused get wrote the pointer.
    fmiString text = nullptr;
    EXPECT_EQ(fmiGetString(instance, &noString, 1, &text), fmiError);
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{"fmiGetString: cannot get #s134217728#"});
    ASSERT_NE(text, nullptr);  // the library's empty text
    EXPECT_STREQ(text, "");
    fmiFreeInstance(instance);
    // A second instance keeps the set's answer and log apart from those of the refused get.
    instance = wallIn(stateEventMode);
    // A real text, so that the refusal can only be about the reference and not about a null value.
    text = "x";
    EXPECT_EQ(fmiSetString(instance, &noString, 1, &text), fmiError);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"fmiSetString: cannot set #s134217728#  "});
    fmiFreeInstance(instance);
}

// Follows a change of the inputs and then of the parameter through to the outputs. With p 1, Q is
// 0.3 * (25 - 20) = 1.5; with p 2 it is 3.0.
TEST(ValueReferences, WallOutputsFollowInputsAndParameter) {
    FmuInstance* instance = wallIn(stateContinuousTime);
    const fmiValueReference inputs[2] = {T1, T2};
    const fmiReal temperatures[2] = {20.0, 25.0};
    EXPECT_EQ(fmiSetReal(instance, inputs, 2, temperatures), fmiOK);
    const fmiValueReference all[5] = {Q, QNeg, DT, QB, G};
    fmiReal values[5];
    EXPECT_EQ(fmiGetReal(instance, all, 5, values), fmiOK);
    EXPECT_DOUBLE_EQ(values[0], 1.5);
    EXPECT_DOUBLE_EQ(values[1], -1.5);
    EXPECT_DOUBLE_EQ(values[2], 5.0);
    EXPECT_DOUBLE_EQ(values[3], -1.5);
    EXPECT_DOUBLE_EQ(values[4], 0.3);

    const fmiReal two = 2.0;
    // Read before the set, because the test asks for exactly one step more, whatever the count
    // was.
    int32_t counter = instance->simulationInfo[simChangeCounter];
    EXPECT_EQ(fmiSetReal(instance, &P, 1, &two), fmiOK);
    EXPECT_EQ(instance->simulationInfo[simChangeCounter], counter + 1);
    // Reading G first makes this call the one that evaluates with the new parameter; the flows are
    // read after it.
    EXPECT_EQ(fmiGetReal(instance, &G, 1, &values[4]), fmiOK);
    EXPECT_DOUBLE_EQ(values[4], 0.6);
    EXPECT_EQ(fmiGetReal(instance, all, 2, values), fmiOK);
    EXPECT_DOUBLE_EQ(values[0], 3.0);
    EXPECT_DOUBLE_EQ(values[1], -3.0);
    fmiFreeInstance(instance);
}

// A host repeats a get: the repeat reads the values its references name
// whatever their order (one after another in one array, reversed, with a
// gap, repeated, over two arrays), also after the host reorders its array
// in place.
TEST(ValueReferences, RepeatedGetsFollowTheOrderOfTheReferences) {
    // One instance serves all the orders below, so each get follows one with a different list of
    // references.
    FmuInstance* instance = wallIn(stateContinuousTime);
    const fmiValueReference inputs[2] = {T1, T2};
    const fmiReal temperatures[2] = {20.0, 25.0};
    ASSERT_EQ(fmiSetReal(instance, inputs, 2, temperatures), fmiOK);
    const double q = 1.5, qNeg = -1.5, dt = 5.0, qb = -1.5, g = 0.3;
    struct Case {
        std::vector<fmiValueReference> refs;
        std::vector<double> expected;
    } cases[] = {
        {{DT, QB, G}, {dt, qb, g}},
        {{G, QB, DT}, {g, qb, dt}},
        {{DT, G}, {dt, g}},
        {{QB, QB}, {qb, qb}},
        {{QB, G}, {qb, g}},
        {{Q, QNeg, DT, QB, G}, {q, qNeg, dt, qb, g}},
        {{G, DT, QB, Q, QNeg}, {g, dt, qb, q, qNeg}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.refs));
        // 9.0 is none of the expected values, so an element that is not written is noticed.
        std::vector<fmiReal> values(test.refs.size(), 9.0);
        // The second pass hands over the same arrays with nothing changed in between, which is the
        // repeated get meant here.
        for (int repeat = 0; repeat < 2; repeat++) {
            ASSERT_EQ(fmiGetReal(instance, test.refs.data(), test.refs.size(), values.data()),
                      fmiOK);
            for (size_t i = 0; i < values.size(); i++)
                EXPECT_DOUBLE_EQ(values[i], test.expected[i]);
        }
    }
    // The same array, at the same address and of the same length, is used for both gets. Only its
    // contents change, so recognizing a repeat by address and count would return -1.5, 0.3 where
    // 0.3, -1.5 is due.
    fmiValueReference refs[3] = {DT, QB, G};
    fmiReal values[3];
    ASSERT_EQ(fmiGetReal(instance, refs, 3, values), fmiOK);
    refs[1] = G;
    refs[2] = QB;
    ASSERT_EQ(fmiGetReal(instance, refs, 3, values), fmiOK);
    EXPECT_DOUBLE_EQ(values[0], dt);
    EXPECT_DOUBLE_EQ(values[1], g);
    EXPECT_DOUBLE_EQ(values[2], qb);
    fmiFreeInstance(instance);
}

// A set counts as a change only if the new value differs from the stored one. levelDone,
// eventUpdatePending and the change counter show whether it did.
TEST(ValueReferences, OnlyChangedValuesInvalidateTheComputedLevel) {
    FmuInstance* instance = wallIn(stateContinuousTime);
    fmiReal value;
    // Computes the output first; without a level of at least 1, "the level is unchanged" would
    // prove nothing.
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    ASSERT_GE(instance->levelDone, 1);
    int32_t level = instance->levelDone;
    int32_t counter = instance->simulationInfo[simChangeCounter];

    const fmiReal one = 1.0;  // p's own value
    EXPECT_EQ(fmiSetReal(instance, &P, 1, &one), fmiOK);
    const fmiInteger zero = 0;  // T1 is 0.0
    // The integer 0 is compared with the stored real 0.0, so the conversion alone does not make it
    // a change.
    EXPECT_EQ(fmiSetInteger(instance, &T1, 1, &zero), fmiOK);
    EXPECT_EQ(instance->levelDone, level);
    EXPECT_EQ(instance->eventUpdatePending, 0);
    EXPECT_EQ(instance->simulationInfo[simChangeCounter], counter);

    // (From here the library's own get evaluates: the host's answers fmiError
    // for the output that is no number, fmi2_misuse_test.)
    const fmiReal nan = NAN;
    EXPECT_EQ(fmiSetReal(instance, &T1, 1, &nan), fmiOK);
    EXPECT_EQ(instance->levelDone, 0);
    EXPECT_EQ(instance->eventUpdatePending, 1);
    ASSERT_EQ(instanceGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_TRUE(isnan(value));
    EXPECT_EQ(fmiSetReal(instance, &T1, 1, &nan), fmiOK);  // NaN onto NaN is a change
    EXPECT_EQ(instance->levelDone, 0);

    // A refused set writes nothing, not even its accepted elements.
    ASSERT_EQ(instanceGetReal(instance, &Q, 1, &value), fmiOK);
    level = instance->levelDone;
    // Cleared by hand, since the sets above left it at 1 and a wrongly marked change would go
    // unseen.
    instance->eventUpdatePending = 0;
    // P and T2 could be set in this state and Q in the middle cannot. P stands before it, so an
    // element-by-element set would already have written 5.0 when it reached Q.
    const fmiValueReference mixed[3] = {P, Q, T2};
    const fmiReal values[3] = {5.0, 1.0, 9.0};
    EXPECT_EQ(fmiSetReal(instance, mixed, 3, values), fmiWarning);
    EXPECT_EQ(instance->dp[0], 1.0);
    EXPECT_EQ(instance->u[1], 0.0);
    EXPECT_EQ(instance->levelDone, level);
    EXPECT_EQ(instance->eventUpdatePending, 0);
    fmiFreeInstance(instance);
}

// Writes u[1] directly, past the change detection, so a read shows whether the model was
// evaluated: Q moves only if it was.
TEST(ValueReferences, ReadsEvaluateOnlyWhatIsMissingExceptInInitialization) {
    FmuInstance* instance = wallIn(stateInitializationMode);
    const fmiReal temperatures[2] = {20.0, 25.0};
    const fmiValueReference inputs[2] = {T1, T2};
    fmiSetReal(instance, inputs, 2, temperatures);
    fmiReal value;
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_DOUBLE_EQ(value, 1.5);
    instance->u[1] = 30.0;  // behind the interface's back
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_DOUBLE_EQ(value, 3.0);  // initialization mode evaluates every read

    fmiEventInfo info;
    // From here on the instance is in continuous-time mode, where a read relies on the level
    // already computed.
    fmiExitInitializationMode(instance);
    fmiNewDiscreteStates(instance, &info);
    fmiEnterContinuousTimeMode(instance);
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_DOUBLE_EQ(value, 3.0);
    // An evaluation would now give 0.3 * (35 - 20) = 4.5, so the 3.0 read next is the earlier
    // result.
    instance->u[1] = 35.0;
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_DOUBLE_EQ(value, 3.0);  // level 1 is computed: no second evaluation
    const fmiReal t2 = 35.0;
    fmiSetReal(instance, &T2, 1, &t2);  // the stored 35 is no change
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_DOUBLE_EQ(value, 3.0);
    fmiSetTime(instance, 1.0);  // a new time invalidates
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);
    EXPECT_DOUBLE_EQ(value, 4.5);
    fmiFreeInstance(instance);
}

// Integer and boolean reads cut toward zero, give 0 for NaN and stop at the 32-bit limits. A plain
// C++ cast is undefined for NaN and for values out of range, hence these cases. Booleans are not
// reduced to 0 or 1: -2.7 reads as -2 in both.
TEST(ValueReferences, IntegerAndBooleanReadsTruncateAndSaturate) {
    FmuInstance* instance = wallIn(stateContinuousTime);
    struct Case {
        double stored;
        int32_t read;
    } cases[] = {{-2.7, -2},
                 {0.5, 0},
                 {3.999, 3},
                 {NAN, 0},
                 {1e10, INT32_MAX},
                 {-1e10, INT32_MIN},
                 {INFINITY, INT32_MAX},
                 {2147483647.5, INT32_MAX},
                 {-2147483648.9, INT32_MIN}};
    for (const Case& test : cases) {
        instance->dp[0] = test.stored;  // level 0: read without evaluation
        fmiInteger integer = 99;
        fmiBoolean boolean = 99;
        EXPECT_EQ(fmiGetInteger(instance, &P, 1, &integer), fmiOK);
        EXPECT_EQ(fmiGetBoolean(instance, &P, 1, &boolean), fmiOK);
        EXPECT_EQ(integer, test.read) << test.stored;
        EXPECT_EQ(boolean, test.read) << test.stored;
    }
    fmiFreeInstance(instance);
}

// A null array with a count above 0 is an error that names the argument but, unlike an invalid
// reference, leaves the instance in its state. With count 0 null is accepted, as there is nothing
// to read or write.
TEST(ValueReferences, NullArraysWithCountsAreRefused) {
    FmuInstance* instance = wallIn(stateContinuousTime);
    fmiReal value;
    EXPECT_EQ(fmiGetReal(instance, nullptr, 1, &value), fmiError);
    EXPECT_EQ(fmiSetReal(instance, &P, 1, nullptr), fmiError);
    EXPECT_EQ(fmiGetDerivatives(instance, nullptr, 1), fmiError);
    // All three messages are compared at once, so their order and the absence of any other are
    // checked too.
    EXPECT_EQ(loggedProblems(),
              (std::vector<std::string>{"fmiGetReal: vr is NULL", "fmiSetReal: value is NULL",
                                        "fmiGetDerivatives: derivatives is NULL"}));
    EXPECT_EQ(instance->instanceState, stateContinuousTime);
    EXPECT_EQ(fmiGetReal(instance, nullptr, 0, nullptr), fmiOK);
    EXPECT_EQ(fmiSetReal(instance, nullptr, 0, nullptr), fmiOK);
    fmiFreeInstance(instance);
}

}  // namespace
