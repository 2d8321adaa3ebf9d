// The interface over a model with a state, a relation, a string parameter
// and a delay line: failures of the model, terminate(), strings and FMU
// states that hold the runtime's model data.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "fmi2_fakemodel.h"
#include "fmihost_fixture.h"

namespace {

// Has to match the model's modelGUID character for character, or fmiInstantiate answers null.
const char guid[] = "{5f0c1a2b-3d4e-4f60-8a9b-0c1d2e3f4a5b}";
// Each reference names element 0 of one array of the instance: K the parameter dp[0], X the state
// x[0], U the input, Y and W the two outputs, S the string slot sp[0].
const fmiValueReference K = 0x01000000u, X = 0x02000000u, U = 0x05000000u;
const fmiValueReference Y = 0x14000000u, W = 0x16000000u, S = 0x08000000u;

// Brings a new instance up to the wanted state by the calls a host would make. Hooks are not reset
// here: a test sets defaultText before the call and puts failRequest and terminateRequest back to
// -1 itself. Passing 0 leaves the instance just instantiated.
FmuInstance* fakeIn(int type, int state) {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "fake", (fmiType)type, guid, "", &testHost()->functions, fmiFalse, fmiFalse);
    if (instance == nullptr) return nullptr;
    fmiEventInfo info;
    // The comparisons rely on the states being numbered in the order they are reached, so each
    // later state also runs the calls before it. With stateContinuousTime in model exchange all
    // four calls run; co-simulation stops after leaving initialization.
    if (state >= stateInitializationMode) fmiEnterInitializationMode(instance);
    if (state >= stateEventMode) fmiExitInitializationMode(instance);
    if (type == fmiModelExchange) {
        if (state >= stateEventIterationDone) fmiNewDiscreteStates(instance, &info);
        if (state >= stateContinuousTime) fmiEnterContinuousTimeMode(instance);
    }
    // Messages of the way here are dropped, so a test sees only what its own calls log.
    clearLog();
    return instance;
}

TEST(FakeModel, StringParameterSlots) {
    // Longer than the 500 characters a slot delivers, so the default has to be cut as well as the
    // values set later.
    std::string longDefault(600, 'd');
    fakeHooks.defaultText = longDefault.c_str();
    FmuInstance* instance = fakeIn(fmiModelExchange, stateEventMode);
    ASSERT_NE(instance, nullptr);
    fmiString text = nullptr;
    EXPECT_EQ(fmiGetString(instance, &S, 1, &text), fmiWarning);
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{"fmiGetString: not supported"});
    // The host gets the slot's own address, not a copy, so text follows every later write to the
    // slot.
    EXPECT_EQ(text, instance->sp[0]);
    EXPECT_EQ(std::string(text), std::string(500, 'd'));

    // Each accepted set is expected to raise this counter by one, so the two sets below must end
    // at counter + 2.
    int32_t counter = instance->simulationInfo[simChangeCounter];
    std::string longText(700, 'e');
    fmiString value = longText.c_str();
    EXPECT_EQ(fmiSetString(instance, &S, 1, &value), fmiOK);
    EXPECT_EQ(std::string(instance->sp[0]), std::string(500, 'e'));
    // Source and destination overlap here. The slot holds 500 characters and the source starts 100
    // into it, so 400 remain, and the copy must not destroy its source while writing.
    value = text + 100;  // the host hands back (part of) the slot itself
    EXPECT_EQ(fmiSetString(instance, &S, 1, &value), fmiOK);
    EXPECT_EQ(std::string(instance->sp[0]), std::string(400, 'e'));
    EXPECT_EQ(instance->simulationInfo[simChangeCounter], counter + 2);

    // Reset asks the model for its defaults again, so the new text must appear in the slot. It
    // also takes the hook off longDefault, which ends with this test.
    fakeHooks.defaultText = "alpha";
    EXPECT_EQ(fmiReset(instance), fmiOK);
    EXPECT_STREQ(instance->sp[0], "alpha");
    EXPECT_EQ(instance->x[0], 1.0);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

// Fails one evaluation per query kind and checks status, message, resulting state and delivered
// value. Only the integer get ends the simulation; the queries for real values discard and leave
// the instance in continuous time mode, so a host can try again.
TEST(FakeModel, FailingEvaluationsDiscardOrEnterTheErrorState) {
    struct Case {
        int kind;  // 0 fmiGetReal, 1 fmiGetInteger, 2 fmiGetDerivatives, 3 fmiGetEventIndicators
        fmiStatus status;
        std::string message;
        int state;
    } cases[] = {
        {0, fmiDiscard, "fmiGetReal: dsblock_ failed, QiErr = 1", stateContinuousTime},
        {1, fmiError, "fmiGetInteger: dsblock_ failed, QiErr = 1", stateTerminated},
        {2, fmiDiscard, "fmiGetDerivatives: dsblock_ failed, QiErr = 1", stateContinuousTime},
        {3, fmiDiscard, "fmiGetEventIndicators: dsblock_ failed, QiErr = 1", stateContinuousTime},
    };
    for (const Case& test : cases) {
        FmuInstance* instance = fakeIn(fmiModelExchange, stateContinuousTime);
        // The hook fires only if the query really evaluates the model, so time moves first and
        // leaves the stored values behind.
        fmiSetTime(instance, 0.5);
        // The hook compares with the request the runtime passes to equations_, so it has to be the
        // one this query issues; both value gets ask for outputs.
        fakeHooks.failRequest = test.kind == 2   ? requestDerivatives
                                : test.kind == 3 ? requestCrossings
                                                 : requestOutputs;
        fmiReal real = -1;
        fmiInteger integer = -1;
        fmiStatus status = test.kind == 0   ? fmiGetReal(instance, &Y, 1, &real)
                           : test.kind == 1 ? fmiGetInteger(instance, &Y, 1, &integer)
                           : test.kind == 2 ? fmiGetDerivatives(instance, &real, 1)
                                            : fmiGetEventIndicators(instance, &real, 1);
        // Disarmed before the checks, so that neither freeing nor the next case meets a failing
        // model.
        fakeHooks.failRequest = -1;
        EXPECT_EQ(status, test.status) << test.message;
        ASSERT_FALSE(loggedProblems().empty());
        EXPECT_EQ(loggedProblems().back(), test.message);
        EXPECT_EQ(instance->instanceState, test.state);
        // A failed get delivers the stored value; the array queries copy nothing.
        EXPECT_EQ(real, test.kind == 0 ? instance->y[0] : -1);
        // The stored real is converted towards zero, as the cast here does.
        EXPECT_EQ(integer, test.kind == 1 ? (fmiInteger)instance->y[0] : -1);
        fmiFreeInstance(instance);
        EXPECT_EQ(testHost()->live, 0);
    }
}

// A terminate() during the event iteration is no error: the call succeeds and the request travels
// in the event information. The instance remembers it until it is initialized anew.
TEST(FakeModel, TerminateInTheEventIterationAndAgainAfterReset) {
    FmuInstance* instance = fakeIn(fmiModelExchange, stateEventMode);
    fakeHooks.terminateRequest = requestEventIterate;
    fmiEventInfo info;
    EXPECT_EQ(fmiNewDiscreteStates(instance, &info), fmiOK);
    // With the hook off, the termination seen further down can come only from what the instance
    // remembered.
    fakeHooks.terminateRequest = -1;
    EXPECT_EQ(info.terminateSimulation, fmiTrue);
    EXPECT_EQ(info.newDiscreteStatesNeeded, fmiFalse);
    // Reported as changed although equations_ never writes x.
    EXPECT_EQ(info.valuesOfContinuousStatesChanged, fmiTrue);
    EXPECT_EQ(instance->instanceState, stateEventIterationDone);
    // Model exchange learns it from the event information and the step
    // completion; the status query is co-simulation's.
    fmiBoolean terminated = 0;
    // The refused query still writes its result, so the host does not read an old value.
    EXPECT_EQ(fmiGetBooleanStatus(instance, fmiTerminated, &terminated), fmiError);
    EXPECT_EQ(terminated, fmiFalse);
    fmiBoolean enterEvent = 1;
    EXPECT_EQ(fmiCompletedIntegratorStep(instance, fmiTrue, &enterEvent, &terminated), fmiOK);
    EXPECT_EQ(terminated, fmiTrue);

    // The order matters: terminate, reset, then a new initialization. A flag surviving from the
    // first run would stop the second one at once.
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    EXPECT_EQ(fmiReset(instance), fmiOK);
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(instance->terminatedByModel, 0);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

// Walks through the continuous-time calls with numbers that can be checked by hand from the
// model's equations.
TEST(FakeModel, ModelExchangeWithAState) {
    FmuInstance* instance = fakeIn(fmiModelExchange, stateEventIterationDone);
    EXPECT_EQ(fmiSetTime(instance, 0.1), fmiWarning);
    EXPECT_EQ(loggedProblems().back(),
              "fmiSetTime: only allowed for discrete models when not in continuous time mode");
    ASSERT_EQ(fmiEnterContinuousTimeMode(instance), fmiOK);
    fmiReal x[2] = {0, 0};
    // A wrong count draws a warning, yet the one existing state is delivered and the surplus
    // element keeps its 0.
    EXPECT_EQ(fmiGetContinuousStates(instance, x, 2), fmiWarning);
    EXPECT_EQ(loggedProblems().back(),
              "fmiGetContinuousStates: argument nx = 2 is incorrect, should be 1");
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 0.0);
    const fmiReal newState = 0.25;
    EXPECT_EQ(fmiSetContinuousStates(instance, &newState, 1), fmiOK);
    fmiReal derivative = 0, indicators[2] = {0, 0}, nominal = 0;
    EXPECT_EQ(fmiGetDerivatives(instance, &derivative, 1), fmiOK);
    // With k = 0.5 and x = 0.25, x' = -0.5 * 0.25 = -0.125. The first indicator is x - 0.5 =
    // -0.25.
    EXPECT_DOUBLE_EQ(derivative, -0.125);
    EXPECT_EQ(fmiGetEventIndicators(instance, indicators, 2), fmiOK);
    EXPECT_DOUBLE_EQ(indicators[0], -0.25);
    EXPECT_EQ(fmiGetNominalsOfContinuousStates(instance, &nominal, 1), fmiOK);
    EXPECT_EQ(nominal, 1.0);
    // dx'/dx = -k and dy/dx = 1, by finite differences, state first.
    const fmiValueReference unknowns[2] = {0x23000000u, Y};
    // A seed of 1 makes the results the plain partial derivatives: -k = -0.5 for the state
    // derivative and 1 for y.
    const fmiReal seed = 1.0;
    fmiReal result[2];
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, unknowns, 2, &X, 1, &seed, result), fmiOK);
    EXPECT_NEAR(result[0], -0.5, 1e-5);
    EXPECT_NEAR(result[1], 1.0, 1e-5);
    // Finite differences move the state, so it must be back at its value afterwards.
    EXPECT_EQ(instance->x[0], 0.25);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

// A host repeats its gets: each one reads what its references name now,
// after the host edits its reference array in place, after the stored
// values change, and after an array of the instance is another one or is
// shorter (the integrator lends the state array, a model may have fewer).
TEST(FakeModel, RepeatedGetsReadWhatTheReferencesNameNow) {
    FmuInstance* instance = fakeIn(fmiModelExchange, stateContinuousTime);
    ASSERT_NE(instance, nullptr);
    fmiValueReference refs[2] = {X, K};
    fmiReal values[2] = {0, 0};
    const fmiReal state = 0.5, gain = 4.0;
    ASSERT_EQ(fmiSetContinuousStates(instance, &state, 1), fmiOK);
    ASSERT_EQ(fmiSetReal(instance, &K, 1, &gain), fmiOK);
    EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiOK);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 4.0);

    // The references are unchanged and only the stored state differs, so a remembered value would
    // show up as 0.5.
    const fmiReal moved = 0.75;
    ASSERT_EQ(fmiSetContinuousStates(instance, &moved, 1), fmiOK);
    EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiOK);
    EXPECT_EQ(values[0], 0.75);

    refs[1] = U;  // the same array, another reference
    const fmiReal input = -2.0;
    ASSERT_EQ(fmiSetReal(instance, &U, 1, &input), fmiOK);
    EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiOK);
    EXPECT_EQ(values[1], -2.0);

    // The pointer is swapped without any call telling the interface. The get must follow
    // instance->x as it is now, giving 8.0 from the lent array and 0.75 after the swap back. The
    // own pointer returns before freeing, since lent lives on this test's stack.
    double* own = instance->x;
    double lent[1] = {8.0};
    instance->x = lent;
    EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiOK);
    EXPECT_EQ(values[0], 8.0);
    instance->x = own;
    EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiOK);
    EXPECT_EQ(values[0], 0.75);

    size_t nu = instance->nu;
    // With no inputs left, the reference U names nothing, although it was valid in the get before.
    // The message shows it in decimal: 0x05000000 is 83886080.
    instance->nu = 0;
    values[0] = values[1] = 9.0;
    clearLog();
    EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiError);
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{"fmiGetReal: cannot get #r83886080#"});
    // One bad reference does not stop the others: x is delivered and the bad entry becomes 0. The
    // 9.0 put in before proves that both were written.
    EXPECT_EQ(values[0], 0.75);
    EXPECT_EQ(values[1], 0.0);
    instance->nu = nu;
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

// Steps of 0.1 from the current time to `end`, outputs y and w after each.
std::vector<double> stepTo(FmuInstance* instance, double end) {
    std::vector<double> outputs;
    const fmiValueReference refs[2] = {Y, W};
    // The margin absorbs rounding: ten additions of 0.1 give slightly less than 1.0, which would
    // otherwise cost an eleventh step.
    while (instance->time < end - 1e-9) {
        double t = instance->time;
        // The input depends on time alone, so a second pass over the same interval gets the same
        // inputs.
        const fmiReal input = sin(t);
        EXPECT_EQ(fmiSetReal(instance, &U, 1, &input), fmiOK);
        EXPECT_EQ(fmiDoStep(instance, t, 0.1, fmiFalse), fmiOK);
        fmiReal values[2];
        EXPECT_EQ(fmiGetReal(instance, refs, 2, values), fmiOK);
        // Values lie as y, w, y, w, so the last element is w at the end time.
        outputs.push_back(values[0]);
        outputs.push_back(values[1]);
    }
    return outputs;
}

// Saves at t = 1, runs to 2, restores and runs again. The second round terminates in between, so
// the restore has to rebuild the delay line and not just overwrite it.
TEST(FakeModel, StateWithADelayLineRepeatsTheFirstPassAlsoAfterTerminate) {
    for (int terminate = 0; terminate < 2; terminate++) {
        // State 0 stops before initialization, because the experiment must be set up first.
        FmuInstance* instance = fakeIn(fmiCoSimulation, 0);
        fmiSetupExperiment(instance, fmiTrue, 1e-8, 0.0, fmiFalse, 0.0);
        fmiEnterInitializationMode(instance);
        fmiExitInitializationMode(instance);
        // Ten steps run well past the delay of 0.25, so the saved line holds real history.
        stepTo(instance, 1.0);
        fmiFMUstate state = nullptr;
        ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
        std::vector<double> first = stepTo(instance, 2.0);
        if (terminate) {
            ASSERT_EQ(fmiTerminate(instance), fmiOK);
            // Terminating gives up the delay lines; the saved state must carry enough to bring
            // them back.
            EXPECT_EQ(delayCount(), -1);
        }
        ASSERT_EQ(fmiSetFMUstate(instance, state), fmiOK);
        EXPECT_NEAR(instance->time, 1.0, 1e-12);
        std::vector<double> second = stepTo(instance, 2.0);
        ASSERT_EQ(second.size(), first.size());
        for (size_t k = 0; k < first.size(); k++) EXPECT_NEAR(second[k], first[k], 1e-9) << k;
        // The state decays as exp(-0.5 t), and at t = 2 the delayed value is x(1.75), about 0.417.
        EXPECT_NEAR(first.back(), exp(-0.5 * 1.75), 1e-5);  // w = x(t - 0.25)
        EXPECT_TRUE(loggedProblems().empty());
        fmiTerminate(instance);
        fmiFreeInstance(instance);
        // The saved state is not freed by the test, so this also expects fmiFreeInstance to
        // release it.
        EXPECT_EQ(testHost()->live, 0);
    }
}

}  // namespace
