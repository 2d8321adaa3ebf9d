// The instance state machine: every state-checked function in every state.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>

#include "nonfinitetimes.h"
#include "fmi2Instance.h"
#include "fmihost_fixture.h"

namespace {

// Checks what each call does in each state of an instance: the status returned, the state
// afterwards and the message logged. Two tables, one for model exchange and one for co-simulation,
// list the expected outcome by starting state, and a common loop brings a new instance into that
// state, makes the call and compares. The remaining tests follow single rules that a table can't
// show, such as which time, tolerance or output argument survives a refused call. States are used
// as plain numbers from 0 to 6, which are also the column numbers of the tables and appear in some
// of the messages.
const fmiValueReference parameterP = 0x01000000u;

// Brings a new instance into `state` along the host's path (state 3, which
// Brelmoor's converging event iteration never reports, is set directly).
FmuInstance* instanceIn(int type, int state) {
    // Each call starts the shared test host afresh, so the previous instance must have been freed
    // before this.
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "wall", (fmiType)type, brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    if (instance == nullptr) return nullptr;
    fmiEventInfo info;
    // Tested first because the terminated state has the highest number and would pass all the >=
    // comparisons below. It is reached straight from instantiation, without initialization.
    if (state == stateTerminated) {
        fmiTerminate(instance);
    } else if (state >= stateInitializationMode) {
        // The comparisons add up: each later state takes the calls of the earlier ones and one
        // more. For state 4 in model exchange these are enter, exit and fmiNewDiscreteStates; for
        // state 5 fmiEnterContinuousTimeMode follows.
        fmiEnterInitializationMode(instance);
        if (state >= stateEventMode) fmiExitInitializationMode(instance);
        // In co-simulation, leaving initialization leads straight to state 5, so no further call
        // is needed. States 2 to 4 can't be reached there, and asking for one fails the check
        // below.
        if (type == fmiModelExchange) {
            if (state == stateEventModeNewDiscrete) instance->instanceState = state;
            if (state >= stateEventIterationDone) fmiNewDiscreteStates(instance, &info);
            if (state >= stateContinuousTime) fmiEnterContinuousTimeMode(instance);
        }
    }
    // This check does not stop the test: on a mismatch the instance is still returned, and the
    // caller still has to free it.
    EXPECT_EQ(instance->instanceState, state);
    clearLog();
    return instance;
}

// What one call should do in one starting state. -1 can serve as a mark in both numbers because no
// status and no state is negative.
struct Outcome {
    int status;           // -1: this state is not part of the table
    int newState;         // -1: unchanged
    std::string message;  // the one message that is not fmiOK, "" for none
};

// One function with its expected outcome for each starting state, where the position in the array
// is the state's number. Give all seven: an outcome left out would be filled with zeros, which
// reads as "fmiOK and now in state 0", not as "skip".
struct Row {
    const char* function;
    std::function<fmiStatus(FmuInstance*)> call;
    Outcome outcomes[7];
};

// Every pair of function and state gets its own instance, so no row depends on what an earlier one
// did.
void checkRows(int type, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        for (int state = 0; state < 7; state++) {
            const Outcome& expected = row.outcomes[state];
            if (expected.status < 0) continue;
            FmuInstance* instance = instanceIn(type, state);
            // Ends this helper and with it the rest of the table, but not the test that called it.
            ASSERT_NE(instance, nullptr);
            SCOPED_TRACE(std::string(row.function) + " in state " + std::to_string(state));
            EXPECT_EQ(row.call(instance), expected.status);
            // An expected -1 is replaced by the starting state, so a call that should change
            // nothing is checked for that too.
            EXPECT_EQ(instance->instanceState, expected.newState < 0 ? state : expected.newState);
            // The whole list is compared below, so a second message fails the row just as a wrong
            // text does.
            std::vector<std::string> problems = loggedProblems();
            if (expected.message.empty())
                EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
            else
                EXPECT_EQ(problems, std::vector<std::string>{expected.message});
            fmiFreeInstance(instance);
            EXPECT_EQ(testHost()->live, 0);
        }
    }
}

// These shorthands keep the tables readable: success in the same state, success with a move to
// another state, and a warning that leaves the state alone.
const Outcome ok = {fmiOK, -1, ""};
Outcome okTo(int state) { return {fmiOK, state, ""}; }
Outcome warn(const std::string& text) { return {fmiWarning, -1, text}; }
// The message contains the state the instance was in, so the text differs by column: state 4 gives
// "model cannot be initialized in current state(4)".
Outcome notInit(int state) {
    return warn("model cannot be initialized in current state(" + std::to_string(state) + ")");
}

// The normal path shows in the okTo entries: 0 to 1 on entering initialization, 1 to 2 on leaving
// it, 2 to 4 by event iteration, 4 to 5 into continuous time and 5 back to 2 for an event.
// fmiSetTime also moves 4 to 5, but leaves states 0 and 5 as they are. fmiTerminate and fmiReset
// work from everywhere, even when repeated.
TEST(StateMachine, ModelExchangeTable) {
    const std::string exitText =
        "fmiExitModelInitializationMode: may only called in initialization mode";
    const Outcome discrete = warn("fmiNewDiscreteStates: may only be called in event mode");
    const Outcome continuous =
        warn("fmiEnterContinuousTimeMode: may only be called when exited event mode");
    const Outcome event = warn("fmiEnterEventMode: may only be called in continuous time mode");
    const Outcome time = warn("fmiSetTime: not allowed in this state");
    const Outcome derivatives = warn(
        "fmiGetDerivatives: fmiEnterInitializationMode must be called before calling fmiGetDerivatives");
    const Outcome states = warn(
        "fmiGetContinuousStates: fmiEnterInitializationMode must be called before calling fmiGetContinuousStates");
    const Outcome indicators = warn(
        "fmiGetEventIndicators: fmiExitInitializationMode must be called before calling fmiGetEventIndicators");
    const Outcome getReal =
        warn("fmiGetReal: Not allowed before call of fmiEnterInitializationMode");
    const Outcome early =
        warn("fmiDoStep: Initialization must be finished before calling fmiDoStep");
    // An error that leaves the state unchanged, unlike a failed allocation during a save, which
    // terminates the instance. In state 6 fmiDoStep reports the termination instead, so that is
    // tested before the integrator is looked for.
    const Outcome noIntegrator = {
        fmiError, -1, "fmiDoStep: no integrator, instance is not initialized for co-simulation"};
    // The calls in the table write to these variables through references, so they must live until
    // the rows have been run.
    fmiEventInfo info;
    fmiReal value;
    fmiBoolean a, b;
    // The array functions are called with a count of 0, which fits a model without continuous
    // states or event indicators. Another count would bring its own warning and hide the one about
    // the state.
    std::vector<Row> rows = {
        {"fmiEnterInitializationMode",
         [](FmuInstance* i) { return fmiEnterInitializationMode(i); },
         {okTo(1), notInit(1), notInit(2), notInit(3), notInit(4), notInit(5), notInit(6)}},
        {"fmiExitInitializationMode",
         [](FmuInstance* i) { return fmiExitInitializationMode(i); },
         {warn(exitText), okTo(2), warn(exitText), warn(exitText), warn(exitText), warn(exitText),
          warn(exitText)}},
        {"fmiNewDiscreteStates",
         [&](FmuInstance* i) { return fmiNewDiscreteStates(i, &info); },
         {discrete, discrete, okTo(4), okTo(4), okTo(4), discrete, discrete}},
        {"fmiEnterContinuousTimeMode",
         [](FmuInstance* i) { return fmiEnterContinuousTimeMode(i); },
         {continuous, continuous, continuous, continuous, okTo(5), continuous, continuous}},
        {"fmiEnterEventMode",
         [](FmuInstance* i) { return fmiEnterEventMode(i); },
         {event, event, event, event, event, okTo(2), event}},
        {"fmiSetTime",
         [](FmuInstance* i) { return fmiSetTime(i, 0.5); },
         {ok, time, time, time, okTo(5), ok, time}},
        {"fmiGetDerivatives",
         [&](FmuInstance* i) { return fmiGetDerivatives(i, &value, 0); },
         {derivatives, ok, ok, ok, ok, ok, ok}},
        {"fmiGetContinuousStates",
         [&](FmuInstance* i) { return fmiGetContinuousStates(i, &value, 0); },
         {states, ok, ok, ok, ok, ok, ok}},
        {"fmiGetEventIndicators",
         [&](FmuInstance* i) { return fmiGetEventIndicators(i, &value, 0); },
         {indicators, indicators, ok, ok, ok, ok, ok}},
        {"fmiGetNominalsOfContinuousStates",
         [&](FmuInstance* i) { return fmiGetNominalsOfContinuousStates(i, &value, 0); },
         {ok, ok, ok, ok, ok, ok, ok}},
        {"fmiGetReal",
         [&](FmuInstance* i) { return fmiGetReal(i, &parameterP, 1, &value); },
         {getReal, ok, ok, ok, ok, ok, ok}},
        {"fmiCompletedIntegratorStep",
         [&](FmuInstance* i) { return fmiCompletedIntegratorStep(i, fmiTrue, &a, &b); },
         {ok, ok, ok, ok, ok, ok, ok}},
        {"fmiSetupExperiment",
         [](FmuInstance* i) { return fmiSetupExperiment(i, 0, 0, 0, 1, 2); },
         {ok, ok, ok, ok, ok, ok, ok}},
        {"fmiTerminate",
         [](FmuInstance* i) { return fmiTerminate(i); },
         {okTo(6), okTo(6), okTo(6), okTo(6), okTo(6), okTo(6), okTo(6)}},
        {"fmiDoStep",
         [](FmuInstance* i) { return fmiDoStep(i, i->time, 0.1, fmiTrue); },
         {early,
          early,
          noIntegrator,
          noIntegrator,
          noIntegrator,
          noIntegrator,
          {fmiError, -1, "fmiDoStep: model terminated in previous step"}}},
        {"fmiReset",
         [](FmuInstance* i) { return fmiReset(i); },
         {ok, okTo(0), okTo(0), okTo(0), okTo(0), okTo(0), okTo(0)}},
    };
    checkRows(fmiModelExchange, rows);
}

// The same calls can answer differently here: leaving initialization leads to state 5 and not 2,
// its refusal has another text, and terminating twice gives a warning where model exchange says
// nothing.
TEST(StateMachine, CoSimulationTable) {
    // Marks states 2 to 4, the event modes, which a co-simulation instance does not pass through.
    // The loop skips them before it creates an instance.
    const Outcome none = {-1, -1, ""};
    const std::string exitText =
        "fmiExitSlaveInitializationMode: may only called in initialization mode";
    const Outcome early =
        warn("fmiDoStep: Initialization must be finished before calling fmiDoStep");
    // fmiDoStep gets the instance's own time as the start of the step, so that in state 5 nothing
    // but the state decides the outcome.
    std::vector<Row> rows = {
        {"fmiEnterInitializationMode",
         [](FmuInstance* i) { return fmiEnterInitializationMode(i); },
         {okTo(1), notInit(1), none, none, none, notInit(5), notInit(6)}},
        {"fmiExitInitializationMode",
         [](FmuInstance* i) { return fmiExitInitializationMode(i); },
         {warn(exitText), okTo(5), none, none, none, warn(exitText), warn(exitText)}},
        {"fmiDoStep",
         [](FmuInstance* i) { return fmiDoStep(i, i->time, 0.25, fmiTrue); },
         {early,
          early,
          none,
          none,
          none,
          ok,
          {fmiError, -1, "fmiDoStep: model terminated in previous step"}}},
        {"fmiTerminate",
         [](FmuInstance* i) { return fmiTerminate(i); },
         {okTo(6), okTo(6), none, none, none, okTo(6),
          warn("fmiTerminateSlave: already terminated, ignoring call")}},
        {"fmiReset",
         [](FmuInstance* i) { return fmiReset(i); },
         {ok, okTo(0), none, none, none, okTo(0), okTo(0)}},
    };
    checkRows(fmiCoSimulation, rows);
}

TEST(StateMachine, ToleranceOfModelExchangeIsRefusedWithAWarning) {
    FmuInstance* instance = instanceIn(fmiModelExchange, 0);
    // The warning is only logged: the call returns fmiOK, and the 1e-6 is dropped, leaving both
    // tolerance fields at zero.
    EXPECT_EQ(fmiSetupExperiment(instance, fmiTrue, 1e-6, 0.0, fmiFalse, 0.0), fmiOK);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"fmiSetupExperiment: tolerance control not supported for "
                                       "fmuType fmiModelExchange, setting toleranceDefined to "
                                       "fmiFalse"});
    EXPECT_EQ(instance->toleranceDefined, 0);
    EXPECT_EQ(instance->tolerance, 0.0);
    fmiFreeInstance(instance);

    // The same arguments in co-simulation are stored as given and log nothing.
    instance = instanceIn(fmiCoSimulation, 0);
    EXPECT_EQ(fmiSetupExperiment(instance, fmiTrue, 1e-6, 0.0, fmiFalse, 0.0), fmiOK);
    EXPECT_TRUE(loggedProblems().empty());
    EXPECT_EQ(instance->toleranceDefined, 1);
    EXPECT_EQ(instance->tolerance, 1e-6);
    fmiFreeInstance(instance);
}

TEST(StateMachine, StartTimeIsStoredAndARefusedEntryKeepsTheTime) {
    FmuInstance* instance = instanceIn(fmiCoSimulation, 0);
    // The start time is only stored at first; entering initialization copies it to the current
    // time.
    EXPECT_EQ(fmiSetupExperiment(instance, fmiFalse, 0.0, 2.5, fmiTrue, 10.0), fmiOK);
    EXPECT_EQ(instance->startTime, 2.5);
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(instance->time, 2.5);
    EXPECT_EQ(fmiExitInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiDoStep(instance, 2.5, 0.5, fmiTrue), fmiOK);
    // 2.5 + 0.5 is exact in binary, so plain equality can be used.
    EXPECT_EQ(instance->time, 3.0);
    clearLog();
    // Entry is refused after the step. If the start time were copied before the state is checked,
    // the time would fall back from 3.0 to 2.5.
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiWarning);
    EXPECT_EQ(instance->time, 3.0);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"model cannot be initialized in current state(5)"});
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

// A time that is no number is refused in every state that takes a time;
// the instance keeps its time, its state and its derivatives.
TEST(StateMachine, NonFiniteTimeIsRefusedAndTheTimeKept) {
    // In these two states an accepted fmiSetTime leaves the state as it is, so the preparing call
    // below does not disturb the comparison. From state 4 it would move the instance to 5.
    for (int state : {(int)stateInstantiated, (int)stateContinuousTime}) {
        for (const NonFiniteTime& k : nonFiniteTimes) {
            SCOPED_TRACE(std::string(k.text) + " in state " + std::to_string(state));
            FmuInstance* instance = instanceIn(fmiModelExchange, state);
            ASSERT_NE(instance, nullptr);
            // A time other than the initial one, so that a time reset by the refused call would
            // not pass for a time that was kept.
            ASSERT_EQ(fmiSetTime(instance, 0.25), fmiOK);
            clearLog();
            // The refusal is an error, yet the instance is not terminated. The text that comes
            // with each time is the exact message expected.
            EXPECT_EQ(fmiSetTime(instance, k.time), fmiError);
            EXPECT_EQ(loggedProblems(), std::vector<std::string>{k.text});
            EXPECT_EQ(instance->time, 0.25);
            EXPECT_EQ(instance->instanceState, state);
            fmiFreeInstance(instance);
            EXPECT_EQ(testHost()->live, 0);
        }
    }
}

TEST(StateMachine, InitializationAfterResetClearsTerminatedByModel) {
    FmuInstance* instance = instanceIn(fmiCoSimulation, stateContinuousTime);
    // Set by hand to stand for a model that asked to end the simulation; the next step then fails
    // and terminates the instance.
    instance->terminatedByModel = 1;
    EXPECT_EQ(fmiDoStep(instance, instance->time, 0.1, fmiTrue), fmiError);
    EXPECT_EQ(instance->instanceState, stateTerminated);
    EXPECT_EQ(fmiReset(instance), fmiOK);
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    // The flag is read only after reset and entry have both run, so the test does not tell which
    // of them cleared it. Left set, it would make the last fmiDoStep fail like the first.
    EXPECT_EQ(instance->terminatedByModel, 0);
    EXPECT_EQ(fmiExitInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiDoStep(instance, instance->time, 0.1, fmiTrue), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(StateMachine, EventInformationOfAModelWithoutStatesOrTimeEvents) {
    FmuInstance* instance = instanceIn(fmiModelExchange, stateEventMode);
    fmiEventInfo info;
    // Since no next event time is defined, this field must be left untouched, and -7 would show a
    // write.
    info.nextEventTime = -7.0;
    EXPECT_EQ(fmiNewDiscreteStates(instance, &info), fmiOK);
    EXPECT_EQ(info.newDiscreteStatesNeeded, fmiFalse);
    EXPECT_EQ(info.terminateSimulation, fmiFalse);
    EXPECT_EQ(info.valuesOfContinuousStatesChanged, fmiFalse);
    EXPECT_EQ(info.nextEventTimeDefined, fmiFalse);
    EXPECT_EQ(info.nextEventTime, -7.0);
    fmiReal values[2] = {0, 0};
    // The model has no event indicators, so a count of 1 is refused with a warning, although the
    // state allows the call.
    EXPECT_EQ(fmiGetEventIndicators(instance, values, 1), fmiWarning);
    EXPECT_EQ(loggedProblems().back(),
              "fmiGetEventIndicators: argument ni = 1 is incorrect, should be 0");
    // The status queries belong to co-simulation.
    fmiReal t = 0;
    fmiBoolean terminated = 1;
    // Refused because of the instance's type, with an error that still leaves it in state 4, where
    // fmiNewDiscreteStates had put it.
    EXPECT_EQ(fmiGetRealStatus(instance, fmiLastSuccessfulTime, &t), fmiError);
    EXPECT_EQ(loggedProblems().back(),
              "fmiGetRealStatus: only allowed for fmuType fmiCoSimulation");
    EXPECT_EQ(instance->instanceState, stateEventIterationDone);
    fmiFreeInstance(instance);

    instance = instanceIn(fmiCoSimulation, stateContinuousTime);
    EXPECT_EQ(fmiGetRealStatus(instance, fmiLastSuccessfulTime, &t), fmiOK);
    EXPECT_EQ(fmiGetBooleanStatus(instance, fmiTerminated, &terminated), fmiOK);
    EXPECT_EQ(terminated, fmiFalse);
    fmiInteger n = 0;
    // An unanswerable kind gives fmiDiscard, not an error. The number in the message is the value
    // of the kind, 0 for fmiDoStepStatus.
    EXPECT_EQ(fmiGetIntegerStatus(instance, fmiDoStepStatus, &n), fmiDiscard);
    EXPECT_EQ(loggedProblems().back(), "fmiGetIntegerStatus: fmiStatusKind 0 unknown");
    fmiFreeInstance(instance);
}

// The status queries' refusals, text for text (the same code answers them in
// FMI 1.0); fmiTerminated and fmiLastSuccessfulTime are answered.
TEST(StatusQueries, KindsWithoutValueAreRefusedWithTheirTexts) {
    FmuInstance* instance = instanceIn(fmiCoSimulation, stateContinuousTime);
    fmiStatus status;
    // Starts at a value that can't be the current time, as b starts at true, so that the checks
    // after the loop show that both were written.
    fmiReal t = -1;
    fmiInteger n;
    fmiBoolean b = fmiTrue;
    fmiString s;
    const std::string async =
        "not supported since asynchronous execution of fmiDoStep is "
        "not supported";
    // The rows run in order on one instance. The two answered queries come first and fill t and b;
    // later rows pass the same variables to refused queries, which must not spoil them.
    const struct {
        std::function<fmiStatus()> call;
        fmiStatus status;
        std::string message;  // "" for none
    } rows[] = {
        {[&] { return fmiGetRealStatus(instance, fmiLastSuccessfulTime, &t); }, fmiOK, ""},
        {[&] { return fmiGetBooleanStatus(instance, fmiTerminated, &b); }, fmiOK, ""},
        {[&] { return fmiGetRealStatus(instance, fmiDoStepStatus, &t); }, fmiDiscard,
         "fmiGetRealStatus: fmiStatusKind 0 unknown"},
        {[&] { return fmiGetIntegerStatus(instance, fmiPendingStatus, &n); }, fmiDiscard,
         "fmiGetIntegerStatus: fmiStatusKind 1 unknown"},
        {[&] { return fmiGetBooleanStatus(instance, fmiLastSuccessfulTime, &b); }, fmiDiscard,
         "fmiGetBooleanStatus: fmiStatusKind 2 unknown"},
        {[&] { return fmiGetStatus(instance, fmiDoStepStatus, &status); }, fmiDiscard,
         "fmiGetStatus: " + async},
        {[&] { return fmiGetStringStatus(instance, fmiTerminated, &s); }, fmiDiscard,
         "fmiGetStringStatus: " + async},
        {[&] { return fmiCancelStep(instance); }, fmiDiscard,
         "fmiCancelStep: asynchronous execution of fmiDoStep is not supported"},
        {[&] { return fmiGetRealStatus(instance, fmiLastSuccessfulTime, nullptr); }, fmiError,
         "fmiGetRealStatus: value is NULL"},
    };
    for (const auto& row : rows) {
        // Without this, the messages of earlier rows would still be in the list compared below.
        clearLog();
        SCOPED_TRACE(row.message);
        EXPECT_EQ(row.call(), row.status);
        std::vector<std::string> problems = loggedProblems();
        EXPECT_EQ(problems, row.message.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{row.message});
    }
    // Holds only if the first row wrote the time and the refused queries after it left the value
    // alone; the same goes for b.
    EXPECT_EQ(t, instance->time);
    EXPECT_EQ(b, fmiFalse);
    // None of the refusals, not even the error for the null pointer, may move the instance out of
    // its state.
    EXPECT_EQ(instance->instanceState, stateContinuousTime);
    fmiFreeInstance(instance);
}

}  // namespace
