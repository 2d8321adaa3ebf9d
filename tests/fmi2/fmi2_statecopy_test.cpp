// FMU states and derivatives on the Brelmoor wall.
#include <gtest/gtest.h>

#include <string>

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "fmihost_fixture.h"

namespace {

// Drives one wall instance through the FMI 2.0 calls that save, restore and free a state and that
// read or set derivatives, and compares the results with the wall's law Q = 0.3 p (T2 - T1). Two
// helpers build a ready instance, one for co-simulation and one for model exchange, and a third
// does a step and returns the heat flow. The tests also look straight into the instance's fields
// for time, inputs, mode and integrator. The test host is shared and reset by the code that
// creates an instance, so a test uses one instance at a time and frees it before the next is made.
const fmiValueReference P = 0x01000000u, T1 = 0x05000000u, T2 = 0x05000001u;
const fmiValueReference Q = 0x14000000u, QNeg = 0x14000001u;

// Returns a co-simulation instance at time 0, past initialization, with T1 = 20 and T2 = 25, so Q
// starts at 0.3 * 5 = 1.5. The log is cleared last, so that a test sees just the messages of its
// own calls. The caller frees the instance.
FmuInstance* stepping() {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "wall", fmiCoSimulation, brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    fmiSetupExperiment(instance, fmiFalse, 0.0, 0.0, fmiFalse, 0.0);
    fmiEnterInitializationMode(instance);
    fmiExitInitializationMode(instance);
    const fmiValueReference inputs[2] = {T1, T2};
    const fmiReal temperatures[2] = {20.0, 25.0};
    fmiSetReal(instance, inputs, 2, temperatures);
    clearLog();
    return instance;
}

// The step size is taken from the instance's own time, so after a rollback the same call with the
// same end repeats the same step. T2 is set before the step and holds its value over it; T1 keeps
// the 20 given at the start.
double outputAfterStepTo(FmuInstance* instance, double end, double t2) {
    fmiSetReal(instance, &T2, 1, &t2);
    EXPECT_EQ(fmiDoStep(instance, instance->time, end - instance->time, fmiFalse), fmiOK);
    fmiReal q = 0;
    EXPECT_EQ(fmiGetReal(instance, &Q, 1, &q), fmiOK);
    return q;
}

TEST(FmuState, RollBackReproducesTheFirstPass) {
    FmuInstance* instance = stepping();
    outputAfterStepTo(instance, 1.0, 26.0);
    // A null pointer asks for a new state to be allocated; a pointer to an earlier state has that
    // one overwritten, as further down.
    fmiFMUstate state = nullptr;
    ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
    double first = outputAfterStepTo(instance, 2.0, 30.0);
    // The instance now stands at time 2 with T2 = 30; restoring must bring back both the time and
    // the input that were saved at time 1.
    ASSERT_EQ(fmiSetFMUstate(instance, state), fmiOK);
    EXPECT_EQ(instance->time, 1.0);
    EXPECT_EQ(instance->u[1], 26.0);
    double second = outputAfterStepTo(instance, 2.0, 30.0);
    EXPECT_NEAR(second, first, 1e-9);
    EXPECT_DOUBLE_EQ(second, 0.3 * 10.0);

    // Overwriting a state in place allocates nothing.
    long before = testHost()->allocations;
    // A copy of the pointer is passed, so that a state moved to a new address would show as a
    // difference from the original.
    fmiFMUstate same = state;
    ASSERT_EQ(fmiGetFMUstate(instance, &same), fmiOK);
    EXPECT_EQ(same, state);
    EXPECT_EQ(testHost()->allocations, before);
    EXPECT_EQ(fmiFreeFMUstate(instance, &state), fmiOK);
    EXPECT_EQ(state, nullptr);
    // The first call set the pointer to null, so this second one frees nothing; it must still
    // return fmiOK and log no problem.
    EXPECT_EQ(fmiFreeFMUstate(instance, &state), fmiOK);
    EXPECT_TRUE(loggedProblems().empty());
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(FmuState, RestoringAfterTerminateOrResetGivesAUsableInstance) {
    // The first pass restores straight after fmiTerminate, the second after a following fmiReset.
    // Either way the integrator is gone by then, so the restore has to build a new one and not
    // just copy values into it.
    for (int reset = 0; reset < 2; reset++) {
        FmuInstance* instance = stepping();
        outputAfterStepTo(instance, 1.0, 26.0);
        fmiFMUstate state = nullptr;
        ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
        double first = outputAfterStepTo(instance, 2.0, 27.0);
        EXPECT_EQ(fmiTerminate(instance), fmiOK);
        EXPECT_EQ(instance->integratorData, nullptr);
        if (reset) {
            EXPECT_EQ(fmiReset(instance), fmiOK);
        }
        ASSERT_EQ(fmiSetFMUstate(instance, state), fmiOK);
        EXPECT_EQ(instance->instanceState, stateContinuousTime);
        EXPECT_NE(instance->integratorData, nullptr);
        // The restored instance is back at time 1, so this repeats the step that gave 0.3 * 7 =
        // 2.1 before termination.
        EXPECT_NEAR(outputAfterStepTo(instance, 2.0, 27.0), first, 1e-9);
        EXPECT_EQ(fmiTerminate(instance), fmiOK);
        fmiFreeInstance(instance);  // the state is still held: freed with it
        EXPECT_EQ(testHost()->live, 0);
    }
}

TEST(FmuState, RestoringAStateOfInstantiationReleasesTheIntegrator) {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "wall", fmiCoSimulation, brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    fmiFMUstate state = nullptr;
    // Taken before initialization, the state holds no integrator. Restoring it over an initialized
    // instance must therefore free the present one, or the live count at the end would not reach
    // zero.
    ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
    fmiEnterInitializationMode(instance);
    fmiExitInitializationMode(instance);
    ASSERT_NE(instance->integratorData, nullptr);
    ASSERT_EQ(fmiSetFMUstate(instance, state), fmiOK);
    EXPECT_EQ(instance->instanceState, stateInstantiated);
    EXPECT_EQ(instance->integratorData, nullptr);
    // The whole path from initialization to a step is run again, since a mode set back without the
    // data behind it would fail only here.
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiExitInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiDoStep(instance, instance->time, 0.5, fmiFalse), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(FmuState, FailingAllocationWhileTakingAState) {
    FmuInstance* probe = stepping();
    long start = testHost()->allocations;
    fmiFMUstate state = nullptr;
    ASSERT_EQ(fmiGetFMUstate(probe, &state), fmiOK);
    // The number of allocations one successful save takes, measured on a probe instance so that
    // the loop below can fail each of them in turn.
    const long needed = testHost()->allocations - start;
    fmiFreeInstance(probe);
    // Keeps the loop from passing with little or nothing tested, should a save come to allocate
    // less than expected.
    ASSERT_GE(needed, 12);
    for (long k = 1; k <= needed; k++) {
        // Each failure leaves the instance terminated, so every k needs a new one.
        FmuInstance* instance = stepping();
        long live = testHost()->live;
        // Makes the k-th allocation from here fail: with 40 allocations counted so far and k = 3,
        // the 43rd. It has to be set after the instance is built, whose own allocations would
        // otherwise use it up.
        testHost()->failAt = testHost()->allocations + k;
        fmiFMUstate failed = nullptr;
        EXPECT_EQ(fmiGetFMUstate(instance, &failed), fmiError) << k;
        // A failed save must not hand out a half-built state; what it had already allocated is
        // released, as the two checks of the live count show.
        EXPECT_EQ(failed, nullptr);
        EXPECT_EQ(loggedProblems(), std::vector<std::string>{"memory allocation failed"});
        EXPECT_EQ(instance->instanceState, stateTerminated);
        EXPECT_LE(testHost()->live, live);  // the integrator went with the error state
        fmiFreeInstance(instance);
        EXPECT_EQ(testHost()->live, 0) << k;
    }
}

TEST(FmuState, RefusalsAndWarnings) {
    FmuInstance* instance = stepping();
    // A value the call would hardly produce by itself, to show that an unsupported size query
    // leaves the caller's variable alone.
    size_t size = 7;
    EXPECT_EQ(fmiSerializedFMUstateSize(instance, nullptr, &size), fmiWarning);
    EXPECT_EQ(fmiSerializeFMUstate(instance, nullptr, nullptr, 0), fmiWarning);
    fmiFMUstate state = nullptr;
    EXPECT_EQ(fmiDeSerializeFMUstate(instance, nullptr, 0, &state), fmiWarning);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(loggedProblems(),
              (std::vector<std::string>{"fmiSerializedFMUstateSize: not supported",
                                        "fmiSerializeFMUstate: not supported",
                                        "fmiDeSerializeFMUstate: not supported"}));
    clearLog();
    outputAfterStepTo(instance, 1.0, 25.0);
    ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
    // The time is set back by hand to 0.5, before the saved 1.0, to bring about the warning. It is
    // only logged: the call returns fmiOK and the time becomes 1.0.
    instance->time = 0.5;
    EXPECT_EQ(fmiSetFMUstate(instance, state), fmiOK);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"fmiSetFMUstate: Time in FMU state later than current. "
                                       "The behaviour for this is not well tested."});
    EXPECT_EQ(instance->time, 1.0);
    clearLog();
    // Unlike freeing null, restoring null is an error and terminates the instance. The state saved
    // above is still held here and goes with the instance.
    EXPECT_EQ(fmiSetFMUstate(instance, nullptr), fmiError);
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{"fmiSetFMUstate: FMUstate == NULL"});
    EXPECT_EQ(instance->instanceState, stateTerminated);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

// The model exchange counterpart of the co-simulation helper, with the same temperatures. Event
// iteration has to be finished by fmiNewDiscreteStates before continuous-time mode can be entered.
FmuInstance* exchanging() {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "wall", fmiModelExchange, brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    fmiEventInfo info;
    fmiEnterInitializationMode(instance);
    fmiExitInitializationMode(instance);
    fmiNewDiscreteStates(instance, &info);
    fmiEnterContinuousTimeMode(instance);
    const fmiValueReference inputs[2] = {T1, T2};
    const fmiReal temperatures[2] = {20.0, 25.0};
    fmiSetReal(instance, inputs, 2, temperatures);
    clearLog();
    return instance;
}

TEST(Derivatives, DirectionalDerivativeWithMoreKnownsThanUnknowns) {
    FmuInstance* instance = exchanging();
    // Q = 0.3 p (T2 - T1)
    const fmiValueReference unknowns[2] = {Q, QNeg};
    const fmiValueReference knowns[3] = {T1, T2, P};
    // With p = 1 and T2 - T1 = 5 the seeds give 0.3 * (2 - 1) + 1.5 * 0.5 = 1.05 for Q, and -1.05
    // for QNeg.
    const fmiReal seed[3] = {1.0, 2.0, 0.5};
    fmiReal result[2] = {9, 9};
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, unknowns, 2, knowns, 3, seed, result), fmiOK);
    EXPECT_NEAR(result[0], -0.3 + 0.6 + 0.5 * 1.5, 1e-5);
    EXPECT_NEAR(result[1], -(-0.3 + 0.6 + 0.5 * 1.5), 1e-5);
    EXPECT_EQ(instance->u[0], 20.0);  // every varied value is written back
    EXPECT_EQ(instance->dp[0], 1.0);

    const fmiReal one = 1.0;
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, unknowns, 1, knowns + 1, 1, &one, result),
              fmiOK);
    EXPECT_NEAR(result[0], 0.3, 1e-5);
    // With no unknowns there is nothing to write, so a null result is accepted. With no knowns,
    // next, the result must be overwritten with 0; it still holds 0.3 from the call above.
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, nullptr, 0, knowns, 3, seed, nullptr), fmiOK);
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, unknowns, 2, nullptr, 0, nullptr, result),
              fmiOK);
    EXPECT_EQ(result[0], 0.0);
    EXPECT_TRUE(loggedProblems().empty());

    // Index 7 lies past the wall's two temperatures. The message names fmiGetReal because that is
    // where the reference is refused, and 83886087 is the same reference in decimal.
    const fmiValueReference beyond = 0x05000007u;
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, unknowns, 2, &beyond, 1, &one, result),
              fmiError);
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{"fmiGetReal: cannot get #r83886087#"});
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(Derivatives, InputAndOutputDerivativeRefusals) {
    FmuInstance* instance = exchanging();
    fmiInteger order = 1;
    fmiReal value = 1.0;
    EXPECT_EQ(fmiSetRealInputDerivatives(instance, &T1, 1, &order, &value), fmiWarning);
    EXPECT_EQ(fmiGetRealOutputDerivatives(instance, &Q, 1, &order, &value), fmiWarning);
    EXPECT_EQ(loggedProblems(),
              (std::vector<std::string>{
                  "fmiSetRealInputDerivatives: no co-simulation integrator, ignoring call",
                  "fmiGetRealOutputDerivatives: no co-simulation integrator, ignoring call"}));
    fmiFreeInstance(instance);

    instance = stepping();
    // The repeated T2 counts too: the number of references, 3, is compared with the number of
    // inputs, 2.
    const fmiValueReference three[3] = {T1, T2, T2};
    const fmiInteger orders[3] = {1, 1, 1};
    const fmiReal values[3] = {0, 0, 0};
    EXPECT_EQ(fmiSetRealInputDerivatives(instance, three, 3, orders, values), fmiWarning);
    EXPECT_EQ(loggedProblems().back(),
              "fmiSetRealInputDerivatives: invalid nvr = 3 (number of inputs = 2)");
    // An order above 1 is answered with 0 for an output and for an input alike; whether the
    // variable is an output matters only at order 1, below.
    order = 2;
    EXPECT_EQ(fmiGetRealOutputDerivatives(instance, &Q, 1, &order, &value), fmiOK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(fmiGetRealOutputDerivatives(instance, &T1, 1, &order, &value), fmiOK);
    order = 1;
    EXPECT_EQ(fmiGetRealOutputDerivatives(instance, &T1, 1, &order, &value), fmiError);
    EXPECT_EQ(loggedProblems().back(), "fmiGetRealOutputDerivatives: variable is not output");
    fmiFreeInstance(instance);

    instance = stepping();
    order = 2;
    EXPECT_EQ(fmiSetRealInputDerivatives(instance, &T1, 1, &order, &value), fmiError);
    EXPECT_EQ(loggedProblems().back(),
              "fmiSetRealInputDerivatives: derivative order 2 is not supported");
    EXPECT_EQ(instance->instanceState, stateTerminated);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(Derivatives, InputDerivativesExtrapolateForOneStep) {
    FmuInstance* instance = stepping();
    fmiInteger order = 1;
    fmiReal slope = 1.0;
    // T2 rises by 1 per unit of time from 25, so it is 26 at the end of the first step and Q = 0.3
    // * 6 = 1.8.
    ASSERT_EQ(fmiSetRealInputDerivatives(instance, &T2, 1, &order, &slope), fmiOK);
    ASSERT_EQ(fmiDoStep(instance, 0.0, 1.0, fmiFalse), fmiOK);
    fmiReal q = 0;
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &q), fmiOK);
    EXPECT_NEAR(q, 0.3 * 6.0, 1e-12);
    // The slope is not given again, so T2 stays at 26. Had it gone on rising to 27, Q would be
    // 2.1.
    ASSERT_EQ(fmiDoStep(instance, 1.0, 1.0, fmiFalse), fmiOK);
    ASSERT_EQ(fmiGetReal(instance, &Q, 1, &q), fmiOK);
    EXPECT_NEAR(q, 0.3 * 6.0, 1e-12);  // extrapolation ended with the first step
    fmiReal estimate = 9;
    // Q is 1.8 at both ends of the last step, so its estimated slope is 0; the 9 put in beforehand
    // shows that the value is written.
    ASSERT_EQ(fmiGetRealOutputDerivatives(instance, &Q, 1, &order, &estimate), fmiOK);
    EXPECT_NEAR(estimate, 0.0, 1e-12);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

}  // namespace
