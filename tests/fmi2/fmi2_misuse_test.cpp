// A careless host's misuse of every FMI 2.0 deliverable built in this tree,
// loaded as a host loads it, logging off: instance pointers that are no
// longer (or never were) the library's instance, FMU states the instance
// did not make, experiments that cannot be run, results that are no
// numbers, and refusals that once said nothing. Each row: the call, its
// expected status and the messages it logs, byte for byte.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "fmi2_session.h"

namespace {

struct Deliverable {
    const char* name;
    const char* path;
    const char* guid;
    bool firstCandidate;
};

const std::vector<Deliverable> deliverables = {
#ifdef TREVANET_LIBRARY
    {"Trevanet", TREVANET_LIBRARY, "{247fb160-98be-4c9f-b257-5332f273370c}", false},
    {"Quintarel", QUINTAREL_LIBRARY, "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}", false},
    {"Brelmoor", BRELMOOR_LIBRARY, "{c922011c-cc1b-4328-b319-d7432d2a0c37}", false},
#endif
#ifdef OSKARIL_LIBRARY
    {"Oskaril", OSKARIL_LIBRARY, "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}", true},
#endif
};

// "%p" of a pointer, as the library prints it.
std::string pointerText(const void* p) {
    char text[64];
    snprintf(text, sizeof text, "%p", p);
    return text;
}

struct Session : Fmi2Session<Deliverable> {
    fmiComponent instantiate(fmiType type = fmiCoSimulation) { return instantiateAs(type); }
    fmiStatus initialize() {
        fmiStatus s = fmu.setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0);
        if (s == fmiOK) s = fmu.enterInitializationMode(c);
        if (s == fmiOK) s = fmu.exitInitializationMode(c);
        return s;
    }
};

// One call: what it is, the call, its status and its messages.
struct Row {
    std::string what;
    std::function<fmiStatus(Session&)> call;
    fmiStatus status;
    std::vector<Message> messages;
};

void runRows(Session& s, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(s.model->name) + ": " + row.what);
        clearLog();
        EXPECT_EQ(row.call(s), row.status);
        EXPECT_EQ(loggedMessages(), row.messages);
    }
}

class EveryDeliverable : public testing::TestWithParam<size_t> {
protected:
    Session s;
    void SetUp() override { ASSERT_TRUE(s.open(deliverables[GetParam()])); }
    void TearDown() override {
        if (s.c != nullptr) s.freeInstance();
        EXPECT_EQ(testHost()->live, 0);
    }
};

std::string deliverableName(const testing::TestParamInfo<size_t>& info) {
    return deliverables[info.param].name;
}

// --- Instance pointers that are not the library's instance ------------------

// The calls that take an instance, each answered fmiError without a message
// for a pointer that is not the live instance.
std::vector<Row> instanceRefusals(const std::string& label, fmiComponent stale) {
    static double values[4];
    static fmiValueReference vr = 0x01000000u;
    static fmiFMUstate state = nullptr;
    static fmiEventInfo info;
    return {
        {label + " fmiSetDebugLogging",
         [=](Session& s) { return s.fmu.setDebugLogging(stale, fmiTrue, 0, nullptr); },
         fmiError,
         {}},
        {label + " fmiSetupExperiment",
         [=](Session& s) { return s.fmu.setupExperiment(stale, fmiFalse, 0, 0, fmiFalse, 0); },
         fmiError,
         {}},
        {label + " fmiEnterInitializationMode",
         [=](Session& s) { return s.fmu.enterInitializationMode(stale); },
         fmiError,
         {}},
        {label + " fmiExitInitializationMode",
         [=](Session& s) { return s.fmu.exitInitializationMode(stale); },
         fmiError,
         {}},
        {label + " fmiGetReal",
         [=](Session& s) { return s.fmu.getReal(stale, &vr, 1, values); },
         fmiError,
         {}},
        {label + " fmiSetReal",
         [=](Session& s) { return s.fmu.setReal(stale, &vr, 1, values); },
         fmiError,
         {}},
        {label + " fmiGetFMUstate",
         [=](Session& s) { return s.fmu.getFMUstate(stale, &state); },
         fmiError,
         {}},
        {label + " fmiNewDiscreteStates",
         [=](Session& s) { return s.fmu.newDiscreteStates(stale, &info); },
         fmiError,
         {}},
        {label + " fmiDoStep",
         [=](Session& s) { return s.fmu.doStep(stale, 0.0, 1e-3, fmiTrue); },
         fmiError,
         {}},
        {label + " fmiTerminate", [=](Session& s) { return s.fmu.terminate(stale); }, fmiError, {}},
        {label + " fmiReset", [=](Session& s) { return s.fmu.reset(stale); }, fmiError, {}},
        {label + " fmiFreeInstance",
         [=](Session& s) {
             s.fmu.freeInstance(stale);
             return fmiOK;
         },
         fmiOK,
         {}},
    };
}

TEST_P(EveryDeliverable, AFreedInstanceIsNoInstance) {
    ASSERT_NE(s.instantiate(), nullptr);
    ASSERT_EQ(s.initialize(), fmiOK);
    fmiComponent freed = s.c;
    s.freeInstance();
    runRows(s, instanceRefusals("freed:", freed));
    EXPECT_EQ(testHost()->live, 0);
    // The library still makes a new instance, which runs.
    ASSERT_NE(s.instantiate(), nullptr);
    EXPECT_EQ(s.initialize(), fmiOK);
    EXPECT_EQ(s.fmu.doStep(s.c, 0.0, 1e-3, fmiTrue), fmiOK);
}

TEST_P(EveryDeliverable, APointerThatIsNoInstanceIsRefusedAndTheInstanceRunsOn) {
    ASSERT_NE(s.instantiate(), nullptr);
    ASSERT_EQ(s.initialize(), fmiOK);
    // Host memory that is no instance: nothing in it is read or written.
    static unsigned char garbage[4096];
    memset(garbage, 0xA5, sizeof garbage);
    runRows(s, instanceRefusals("garbage:", garbage));
    for (unsigned char byte : garbage) ASSERT_EQ(byte, 0xA5);
    EXPECT_EQ(s.fmu.doStep(s.c, 0.0, 1e-3, fmiTrue), fmiOK);
}

// --- FMU states the instance did not make ------------------------------------

TEST_P(EveryDeliverable, StatesNotMadeByTheInstanceAreRefused) {
    ASSERT_NE(s.instantiate(), nullptr);
    ASSERT_EQ(s.initialize(), fmiOK);
    fmiFMUstate kept = nullptr, freed = nullptr;
    // (The first form takes no states of a model integrated inline.)
    if (s.fmu.getFMUstate(s.c, &kept) != fmiOK) GTEST_SKIP() << "no FMU states";
    ASSERT_EQ(s.fmu.getFMUstate(s.c, &freed), fmiOK);
    fmiFMUstate freedCopy = freed;
    ASSERT_EQ(s.fmu.freeFMUstate(s.c, &freed), fmiOK);
    static unsigned char garbage[4096];
    memset(garbage, 0xA5, sizeof garbage);
    struct Foreign {
        const char* what;
        void* state;
    } foreign[] = {{"a freed state", freedCopy}, {"garbage", garbage}, {"the instance", s.c}};
    std::vector<Row> rows;
    for (const Foreign& f : foreign) {
        void* p = f.state;
        std::string tail = " " + pointerText(p) + " was not made by this instance";
        std::string label = std::string(f.what) + ": ";
        rows.push_back({label + "fmiSetFMUstate",
                        [p](Session& s) { return s.fmu.setFMUstate(s.c, p); },
                        fmiError,
                        {{fmiError, "fmiSetFMUstate: FMUstate" + tail}}});
        rows.push_back({label + "fmiFreeFMUstate",
                        [p](Session& s) {
                            fmiFMUstate state = p;
                            fmiStatus status = s.fmu.freeFMUstate(s.c, &state);
                            EXPECT_EQ(state, p);
                            return status;
                        },
                        fmiError,
                        {{fmiError, "fmiFreeFMUstate: FMUstate" + tail}}});
        rows.push_back({label + "fmiGetFMUstate into it",
                        [p](Session& s) {
                            fmiFMUstate state = p;
                            return s.fmu.getFMUstate(s.c, &state);
                        },
                        fmiError,
                        {{fmiError, "fmiGetFMUstate: FMUstate" + tail}}});
        rows.push_back({label + "fmiSerializedFMUstateSize",
                        [p](Session& s) {
                            size_t size = 0;
                            return s.fmu.serializedFMUstateSize(s.c, p, &size);
                        },
                        fmiError,
                        {{fmiError, "fmiSerializedFMUstateSize: FMUstate" + tail}}});
        rows.push_back({label + "fmiSerializeFMUstate",
                        [p](Session& s) {
                            fmiByte bytes[8];
                            return s.fmu.serializeFMUstate(s.c, p, bytes, sizeof bytes);
                        },
                        fmiError,
                        {{fmiError, "fmiSerializeFMUstate: FMUstate" + tail}}});
    }
    // A state it made still serializes as before: not supported.
    rows.push_back({"its own state: fmiSerializedFMUstateSize",
                    [kept](Session& s) {
                        size_t size = 0;
                        return s.fmu.serializedFMUstateSize(s.c, kept, &size);
                    },
                    s.model->firstCandidate ? fmiDiscard : fmiWarning,
                    {{fmiWarning, "fmiSerializedFMUstateSize: not supported"}}});
    runRows(s, rows);
    for (unsigned char byte : garbage) ASSERT_EQ(byte, 0xA5);
    // The instance and its own state are untouched: restored, it steps.
    EXPECT_EQ(s.fmu.setFMUstate(s.c, kept), fmiOK);
    EXPECT_EQ(s.fmu.doStep(s.c, 0.0, 1e-3, fmiTrue), fmiOK);
    EXPECT_EQ(s.fmu.freeFMUstate(s.c, &kept), fmiOK);
}

// --- Experiments that cannot be run ------------------------------------------

struct Experiment {
    fmiBoolean toleranceDefined;
    double tolerance, start;
    fmiBoolean stopDefined;
    double stop;
    fmiStatus status;
    std::string message;  // empty: none
};

const Experiment experiments[] = {
    {fmiTrue, NAN, 0, fmiFalse, 0, fmiError,
     "fmiSetupExperiment: tolerance = nan, must be finite and not negative"},
    {fmiTrue, INFINITY, 0, fmiFalse, 0, fmiError,
     "fmiSetupExperiment: tolerance = inf, must be finite and not negative"},
    {fmiTrue, -1e-4, 0, fmiFalse, 0, fmiError,
     "fmiSetupExperiment: tolerance = -0.0001, must be finite and not negative"},
    {fmiFalse, 0, NAN, fmiFalse, 0, fmiError,
     "fmiSetupExperiment: startTime = nan, must be finite"},
    {fmiFalse, 0, INFINITY, fmiFalse, 0, fmiError,
     "fmiSetupExperiment: startTime = inf, must be finite"},
    {fmiFalse, 0, -INFINITY, fmiTrue, 1, fmiError,
     "fmiSetupExperiment: startTime = -inf, must be finite"},
    {fmiFalse, 0, 0, fmiTrue, NAN, fmiError,
     "fmiSetupExperiment: stopTime = nan, must be a number"},
    {fmiFalse, 0, 1, fmiTrue, 0.5, fmiError,
     "fmiSetupExperiment: stopTime = 0.5 is before startTime = 1"},
    {fmiFalse, 0, 0, fmiTrue, -INFINITY, fmiError,
     "fmiSetupExperiment: stopTime = -inf is before startTime = 0"},
    // What is not defined is ignored.
    {fmiFalse, NAN, 0, fmiFalse, NAN, fmiOK, ""},
    {fmiFalse, -1, 0, fmiFalse, -1, fmiOK, ""},
    // Valid experiments, as before.
    {fmiTrue, 1e-6, 0, fmiTrue, 1, fmiOK, ""},
    {fmiFalse, 0, 0, fmiTrue, INFINITY, fmiOK, ""},
    {fmiFalse, 0, 0, fmiTrue, 0, fmiOK, ""},
};

TEST_P(EveryDeliverable, ExperimentsThatCannotBeRunAreRefusedAndChangeNothing) {
    ASSERT_NE(s.instantiate(), nullptr);
    std::vector<Row> rows;
    for (const Experiment& e : experiments) {
        std::vector<Message> messages;
        if (!e.message.empty()) messages.push_back({e.status, e.message});
        char what[160];
        snprintf(what, sizeof what, "fmiSetupExperiment(%d, %g, %g, %d, %g)", e.toleranceDefined,
                 e.tolerance, e.start, e.stopDefined, e.stop);
        rows.push_back({what,
                        [e](Session& s) {
                            return s.fmu.setupExperiment(s.c, e.toleranceDefined, e.tolerance,
                                                         e.start, e.stopDefined, e.stop);
                        },
                        e.status, messages});
        // A refusal keeps the last experiment: it starts at 0.25.
        rows.push_back(
            {"fmiSetupExperiment from 0.25",
             [](Session& s) { return s.fmu.setupExperiment(s.c, fmiFalse, 0, 0.25, fmiFalse, 0); },
             fmiOK,
             {}});
    }
    rows.push_back({"a refused experiment, then the run",
                    [](Session& s) {
                        EXPECT_EQ(s.fmu.setupExperiment(s.c, fmiFalse, 0, NAN, fmiFalse, 0),
                                  fmiError);
                        EXPECT_EQ(s.fmu.enterInitializationMode(s.c), fmiOK);
                        EXPECT_EQ(s.fmu.exitInitializationMode(s.c), fmiOK);
                        fmiStatus status = s.fmu.doStep(s.c, 0.25, 1e-3, fmiTrue);
                        fmiReal t = 0;
                        EXPECT_EQ(s.fmu.getRealStatus(s.c, fmiLastSuccessfulTime, &t), fmiOK);
                        EXPECT_EQ(t, 0.25 + 1e-3);
                        return status;
                    },
                    fmiOK,
                    {{fmiError, "fmiSetupExperiment: startTime = nan, must be finite"}}});
    runRows(s, rows);
}

// --- Results that are no numbers ---------------------------------------------

// A parameter that is no number, set before initialization or during the
// run, reaches a state, a derivative or an output: the initialization or
// the step that computed it answers fmiError naming the first such variable.
struct NonFinite {
    const char* library;
    fmiType type;
    bool duringRun;  // set after initialization, before the step
    fmiValueReference parameter;
    double value;
    std::string message;
};

const NonFinite nonFiniteResults[] = {
    {"Brelmoor", fmiCoSimulation, false, 0x01000000u, NAN,
     "fmiExitSlaveInitializationMode: #r67108864# = nan at time 0, must be finite"},
    {"Brelmoor", fmiModelExchange, false, 0x01000000u, NAN,
     "fmiExitModelInitializationMode: #r67108864# = nan at time 0, must be finite"},
    {"Brelmoor", fmiCoSimulation, true, 0x01000000u, NAN,
     "fmiDoStep: #r67108864# = nan at time 0.001, must be finite"},
    {"Quintarel", fmiCoSimulation, false, 0x0100000Au, -INFINITY,
     "fmiExitSlaveInitializationMode: #r67108867# = -inf at time 0, must be finite"},
    {"Quintarel", fmiModelExchange, false, 0x0100000Au, INFINITY,
     "fmiExitModelInitializationMode: #r67108867# = inf at time 0, must be finite"},
    {"Trevanet", fmiCoSimulation, false, 0x01000000u, NAN,
     "fmiExitSlaveInitializationMode: #r50331648# = nan at time 0, must be finite"},
    {"Trevanet", fmiModelExchange, false, 0x01000003u, NAN,
     "fmiExitModelInitializationMode: #r50331651# = nan at time 0, must be finite"},
};

TEST(Misuse, ResultsThatAreNoNumbersAnswerAnError) {
    int rows = 0;
    for (const NonFinite& r : nonFiniteResults) {
        const Deliverable* d = nullptr;
        for (const Deliverable& candidate : deliverables)
            if (strcmp(candidate.name, r.library) == 0) d = &candidate;
        if (d == nullptr) continue;  // not built in this tree
        SCOPED_TRACE(r.message);
        rows += 1;
        Session s;
        ASSERT_TRUE(s.open(*d));
        ASSERT_NE(s.instantiate(r.type), nullptr);
        fmiValueReference vr = r.parameter;
        if (!r.duringRun) {
            ASSERT_EQ(s.fmu.setReal(s.c, &vr, 1, &r.value), fmiOK);
        }
        ASSERT_EQ(s.fmu.setupExperiment(s.c, fmiFalse, 0, 0, fmiFalse, 0), fmiOK);
        ASSERT_EQ(s.fmu.enterInitializationMode(s.c), fmiOK);
        clearLog();
        fmiStatus status = s.fmu.exitInitializationMode(s.c);
        if (r.duringRun) {
            ASSERT_EQ(status, fmiOK);
            // A host may set any value (a bound may be infinite): accepted.
            ASSERT_EQ(s.fmu.setReal(s.c, &vr, 1, &r.value), fmiOK);
            status = s.fmu.doStep(s.c, 0.0, 1e-3, fmiTrue);
        }
        EXPECT_EQ(status, fmiError);
        EXPECT_EQ(loggedMessages(), (std::vector<Message>{{fmiError, r.message}}));
        // The instance is in the error state: it resets and frees.
        EXPECT_EQ(s.fmu.reset(s.c), fmiOK);
        s.freeInstance();
        EXPECT_EQ(testHost()->live, 0);
    }
    if (rows == 0) GTEST_SKIP() << "none of the libraries is built in this tree";
}

// After initialization the host sets a value that is no number (a set is
// accepted: a bound may be infinite). A call that then hands back a value
// computed from it, or completes a step on one, answers fmiError naming the
// first such value, and the instance is in the error state; a get of what
// the host set hands it back. States count as results, whoever set them.
enum class HostSets { real, realAfterStep, states, inputDerivative, restoredState };
enum class HostCall {
    derivatives,
    eventIndicators,
    states,
    getReal,
    completedStep,
    doStep,
    directionalDerivative,  // of `get` by the reference set
    outputDerivative        // of `get`
};

struct NonFiniteCall {
    const char* library;
    fmiType type;
    HostSets how;
    fmiValueReference set;  // the reference set (HostSets::states: the state's index)
    double value;
    HostCall call;
    fmiValueReference get;  // HostCall::getReal, directionalDerivative, outputDerivative
    fmiStatus status;
    std::vector<Message> messages;
};

const fmiType ME = fmiModelExchange, CS = fmiCoSimulation;
// clang-format off
const NonFiniteCall nonFiniteCalls[] = {
    // Brelmoor: input T1 reaches both outputs; it has no states.
    {"Brelmoor", ME, HostSets::real, 83886080u, NAN, HostCall::completedStep, 0, fmiError,
     {{fmiError, "fmiCompletedIntegratorStep: #r67108864# = nan at time 0.001, must be finite"}}},
    {"Brelmoor", ME, HostSets::real, 83886080u, NAN, HostCall::getReal, 335544320u, fmiError,
     {{fmiError, "fmiGetReal: #r335544320# = nan at time 0.001, must be finite"}}},
    {"Brelmoor", ME, HostSets::real, 83886080u, NAN, HostCall::getReal, 83886080u, fmiOK, {}},
    {"Brelmoor", CS, HostSets::real, 83886080u, INFINITY, HostCall::getReal, 335544321u, fmiError,
     {{fmiError, "fmiGetReal: #r335544321# = inf at time 0, must be finite"}}},
    {"Brelmoor", CS, HostSets::inputDerivative, 83886080u, NAN, HostCall::doStep, 0, fmiError,
     {{fmiError, "fmiDoStep: #r67108864# = nan at time 0.001, must be finite"}}},
    // Quintarel: inputs u1, u2 reach the derivatives, parameter outputLevelOff
    // the output y4, multiplicateur1.Sw the event indicators.
    {"Quintarel", ME, HostSets::real, 83886080u, NAN, HostCall::derivatives, 0, fmiError,
     {{fmiError, "fmiGetDerivatives: #r50331649# = nan at time 0.001, must be finite"}}},
    {"Quintarel", ME, HostSets::real, 83886081u, NAN, HostCall::completedStep, 0, fmiError,
     {{fmiError, "fmiCompletedIntegratorStep: #r50331648# = nan at time 0.001, must be finite"}}},
    {"Quintarel", ME, HostSets::real, 16777226u, NAN, HostCall::getReal, 335544323u, fmiError,
     {{fmiError, "fmiGetReal: #r335544323# = nan at time 0.001, must be finite"}}},
    {"Quintarel", ME, HostSets::real, 16777218u, NAN, HostCall::eventIndicators, 0, fmiError,
     {{fmiError,
       "fmiGetEventIndicators: eventIndicators[0] = nan at time 0.001, must be finite"}}},
    {"Quintarel", ME, HostSets::restoredState, 16777226u, NAN, HostCall::getReal, 335544323u,
     fmiError, {{fmiError, "fmiGetReal: #r335544323# = nan at time 0.001, must be finite"}}},
    {"Quintarel", CS, HostSets::restoredState, 16777226u, NAN, HostCall::doStep, 0, fmiError,
     {{fmiError, "fmiDoStep: #r67108867# = nan at time 0.001, must be finite"}}},
    // The derivative of der(zEK.multiplicateur1.Y3) by u1, in both kinds.
    {"Quintarel", ME, HostSets::real, 83886080u, NAN, HostCall::directionalDerivative, 587202561u,
     fmiError,
     {{fmiError, "fmiGetDirectionalDerivative: dvUnknown[0] = nan at time 0.001, must be finite"}}},
    {"Quintarel", CS, HostSets::realAfterStep, 83886080u, NAN, HostCall::directionalDerivative,
     587202561u, fmiError,
     {{fmiError, "fmiGetDirectionalDerivative: dvUnknown[0] = nan at time 0.001, must be finite"}}},
    // Brelmoor's input T1 reaches the output's estimated derivative.
    {"Brelmoor", CS, HostSets::realAfterStep, 83886080u, NAN, HostCall::outputDerivative,
     335544320u, fmiError,
     {{fmiError, "fmiGetRealOutputDerivatives: value[0] = nan at time 0.001, must be finite"}}},
    // Trevanet: a state the host sets is handed back as a result; the model
    // itself refuses to evaluate on it.
    {"Trevanet", ME, HostSets::states, 3, -INFINITY, HostCall::states, 0, fmiError,
     {{fmiError, "fmiGetContinuousStates: #r33554435# = -inf at time 0, must be finite"}}},
    {"Trevanet", ME, HostSets::states, 3, NAN, HostCall::getReal, 33554435u, fmiError,
     {{fmiError, "fmiGetReal: #r33554435# = nan at time 0.001, must be finite"}}},
    {"Trevanet", ME, HostSets::states, 3, NAN, HostCall::derivatives, 0, fmiDiscard,
     {{fmiError, "fmiGetDerivatives: dsblock_ failed, QiErr = 1"}}},
    // Finite results after a value that is no number: handed back as before.
    {"Trevanet", CS, HostSets::inputDerivative, 83886080u, NAN, HostCall::doStep, 0, fmiOK, {}},
    {"Trevanet", ME, HostSets::real, 83886081u, NAN, HostCall::states, 0, fmiOK, {}},
    // Oskaril, the first form: no parameter reaches a result after
    // initialization (one row: its initialization is slow in the 32-bit tree).
    {"Oskaril", ME, HostSets::real, 16777217u, NAN, HostCall::completedStep, 0, fmiOK, {}},
};
// clang-format on

// The libraries' numbers of states and event indicators.
struct Sizes {
    const char* library;
    size_t nx, ni;
};
const Sizes sizes[] = {
    {"Brelmoor", 0, 0}, {"Quintarel", 3, 30}, {"Trevanet", 15, 6}, {"Oskaril", 0, 188}};

const Sizes& sizesOf(const char* library) {
    for (const Sizes& z : sizes)
        if (strcmp(z.library, library) == 0) return z;
    return sizes[0];
}

// Model exchange from initialization to continuous time at 0.
fmiStatus enterContinuousTime(Session& s) {
    fmiEventInfo info;
    memset(&info, 0, sizeof info);
    fmiStatus status = fmiOK;
    for (int k = 0; k < 10 && status == fmiOK; k++) {
        status = s.fmu.newDiscreteStates(s.c, &info);
        if (!info.newDiscreteStatesNeeded) break;
    }
    if (status == fmiOK) status = s.fmu.enterContinuousTimeMode(s.c);
    return status;
}

fmiStatus setNonFinite(Session& s, const NonFiniteCall& r) {
    switch (r.how) {
        case HostSets::real: return s.fmu.setReal(s.c, &r.set, 1, &r.value);
        case HostSets::realAfterStep: {
            fmiStatus status = s.fmu.doStep(s.c, 0.0, 1e-3, fmiTrue);
            if (status == fmiOK) status = s.fmu.setReal(s.c, &r.set, 1, &r.value);
            return status;
        }
        case HostSets::states: {
            std::vector<double> x(64, 0.0);
            size_t nx = sizesOf(r.library).nx;
            fmiStatus status = s.fmu.getContinuousStates(s.c, x.data(), nx);
            x[r.set] = r.value;
            if (status == fmiOK) status = s.fmu.setContinuousStates(s.c, x.data(), nx);
            return status;
        }
        case HostSets::inputDerivative: {
            fmiInteger order = 1;
            return s.fmu.setRealInputDerivatives(s.c, &r.set, 1, &order, &r.value);
        }
        case HostSets::restoredState: {
            // The state taken after the set carries the mark; the reset
            // clears it, the restore brings it back.
            fmiFMUstate state = nullptr;
            fmiStatus status = s.fmu.setReal(s.c, &r.set, 1, &r.value);
            if (status == fmiOK) status = s.fmu.getFMUstate(s.c, &state);
            if (status == fmiOK) status = s.fmu.reset(s.c);
            if (status == fmiOK) status = s.fmu.setFMUstate(s.c, state);
            if (state != nullptr) s.fmu.freeFMUstate(s.c, &state);
            return status;
        }
    }
    return fmiFatal;
}

fmiStatus callAfterSet(Session& s, const NonFiniteCall& r) {
    double values[256];
    fmiBoolean enterEventMode = fmiFalse, terminate = fmiFalse;
    switch (r.call) {
        case HostCall::derivatives: return s.fmu.getDerivatives(s.c, values, sizesOf(r.library).nx);
        case HostCall::eventIndicators:
            return s.fmu.getEventIndicators(s.c, values, sizesOf(r.library).ni);
        case HostCall::states: return s.fmu.getContinuousStates(s.c, values, sizesOf(r.library).nx);
        case HostCall::getReal: {
            fmiStatus status = s.fmu.getReal(s.c, &r.get, 1, values);
            // The value is handed back either way: the host's own as it set it.
            if (r.get == r.set) {
                EXPECT_TRUE(isnan(values[0]));
            }
            return status;
        }
        case HostCall::completedStep:
            return s.fmu.completedIntegratorStep(s.c, fmiTrue, &enterEventMode, &terminate);
        case HostCall::doStep: return s.fmu.doStep(s.c, 0.0, 1e-3, fmiTrue);
        case HostCall::directionalDerivative: {
            const double seed = 1.0;
            return s.fmu.getDirectionalDerivative(s.c, &r.get, 1, &r.set, 1, &seed, values);
        }
        case HostCall::outputDerivative: {
            const fmiInteger order = 1;
            return s.fmu.getRealOutputDerivatives(s.c, &r.get, 1, &order, values);
        }
    }
    return fmiFatal;
}

TEST(Misuse, ResultsOfAValueThatIsNoNumberAnswerAnErrorInEveryCallThatHandsThemBack) {
    int rows = 0;
    for (const NonFiniteCall& r : nonFiniteCalls) {
        const Deliverable* d = nullptr;
        for (const Deliverable& candidate : deliverables)
            if (strcmp(candidate.name, r.library) == 0) d = &candidate;
        if (d == nullptr) continue;  // not built in this tree
        SCOPED_TRACE(std::string(r.library) + " row " + std::to_string(&r - nonFiniteCalls));
        rows += 1;
        Session s;
        ASSERT_TRUE(s.open(*d));
        ASSERT_NE(s.instantiate(r.type), nullptr);
        ASSERT_EQ(s.initialize(), fmiOK);
        if (r.type == ME) {
            ASSERT_EQ(enterContinuousTime(s), fmiOK);
        }
        ASSERT_EQ(setNonFinite(s, r), fmiOK) << testing::PrintToString(loggedMessages());
        if (r.type == ME && r.call != HostCall::states) {
            ASSERT_EQ(s.fmu.setTime(s.c, 1e-3), fmiOK);
        }
        clearLog();
        EXPECT_EQ(callAfterSet(s, r), r.status);
        EXPECT_EQ(loggedMessages(), r.messages);
        if (r.status == fmiError) {
            // In the error state: the run does not go on, a reset makes the
            // instance new.
            fmiStatus next =
                r.type == ME ? s.fmu.setTime(s.c, 2e-3) : s.fmu.doStep(s.c, 1e-3, 1e-3, fmiTrue);
            EXPECT_NE(next, fmiOK);
            EXPECT_EQ(s.fmu.reset(s.c), fmiOK);
        }
        s.freeInstance();
        EXPECT_EQ(testHost()->live, 0);
    }
    if (rows == 0) GTEST_SKIP() << "none of the libraries is built in this tree";
}

// A bound set to +inf before initialization makes a calculated parameter or
// a local infinite by right, while every result stays finite: a get of it
// hands it back with fmiOK and no message, and the run goes on.
struct InfiniteByRight {
    const char* library;
    fmiType type;
    fmiValueReference bound;
    fmiValueReference local;
};

// Trevanet: par1.Ircf makes Cf.Cph infinite.
const InfiniteByRight infiniteByRight[] = {
    {"Trevanet", CS, 16777232u, 369098870u},
    {"Trevanet", ME, 16777232u, 369098870u},
};

// Steps of 1e-3 s from t, every output read after each: all fmiOK and
// finite. Model exchange steps by explicit Euler.
void runOnWithFiniteOutputs(Session& s, fmiType type, double t, int steps) {
    const fmiValueReference outputs[] = {335544320u, 335544321u, 335544322u, 335544323u};
    double x[64], xd[64], y[4];
    size_t nx = sizesOf(s.model->name).nx;
    for (int k = 0; k < steps; k++, t += 1e-3) {
        SCOPED_TRACE("step " + std::to_string(k));
        if (type == CS) {
            ASSERT_EQ(s.fmu.doStep(s.c, t, 1e-3, fmiTrue), fmiOK);
        } else {
            fmiBoolean enterEventMode = fmiFalse, terminate = fmiFalse;
            ASSERT_EQ(s.fmu.getContinuousStates(s.c, x, nx), fmiOK);
            ASSERT_EQ(s.fmu.getDerivatives(s.c, xd, nx), fmiOK);
            for (size_t i = 0; i < nx; i++) x[i] += 1e-3 * xd[i];
            ASSERT_EQ(s.fmu.setTime(s.c, t + 1e-3), fmiOK);
            ASSERT_EQ(s.fmu.setContinuousStates(s.c, x, nx), fmiOK);
            ASSERT_EQ(s.fmu.completedIntegratorStep(s.c, fmiTrue, &enterEventMode, &terminate),
                      fmiOK);
        }
        ASSERT_EQ(s.fmu.getReal(s.c, outputs, 4, y), fmiOK);
        for (double v : y) ASSERT_TRUE(isfinite(v)) << v;
    }
}

TEST(Misuse, ALocalThatIsInfiniteByRightIsHandedBackAndTheRunGoesOn) {
    int rows = 0;
    for (const InfiniteByRight& r : infiniteByRight) {
        const Deliverable* d = nullptr;
        for (const Deliverable& candidate : deliverables)
            if (strcmp(candidate.name, r.library) == 0) d = &candidate;
        if (d == nullptr) continue;  // not built in this tree
        SCOPED_TRACE(std::string(r.library) + " row " + std::to_string(&r - infiniteByRight));
        rows += 1;
        Session s;
        ASSERT_TRUE(s.open(*d));
        ASSERT_NE(s.instantiate(r.type), nullptr);
        const double bound = INFINITY;
        ASSERT_EQ(s.fmu.setReal(s.c, &r.bound, 1, &bound), fmiOK);
        ASSERT_EQ(s.initialize(), fmiOK);
        if (r.type == ME) {
            ASSERT_EQ(enterContinuousTime(s), fmiOK);
        }
        runOnWithFiniteOutputs(s, r.type, 0.0, 10);
        clearLog();
        double value = 0.0;
        EXPECT_EQ(s.fmu.getReal(s.c, &r.local, 1, &value), fmiOK);
        EXPECT_TRUE(isinf(value)) << value;
        EXPECT_EQ(loggedMessages(), std::vector<Message>{});
        runOnWithFiniteOutputs(s, r.type, 0.01, 50);
        s.freeInstance();
        EXPECT_EQ(testHost()->live, 0);
    }
    if (rows == 0) GTEST_SKIP() << "none of the libraries is built in this tree";
}

// --- Refusals that once said nothing -----------------------------------------

TEST_P(EveryDeliverable, AnUnknownInstanceKindIsReportedThroughTheHostsLogger) {
    clearLog();
    fmiComponent c = s.fmu.instantiate("careless", (fmiType)7, s.model->guid, "",
                                       &testHost()->functions, fmiFalse, fmiFalse);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(loggedMessages(),
              (std::vector<Message>{{fmiError, "fmiInstantiate: fmuType = 7 unknown"}}));
    ASSERT_EQ(testHost()->messages.size(), 1u);
    EXPECT_EQ(testHost()->messages[0].instanceName, "careless");
    // Without callbacks nothing is called.
    EXPECT_EQ(
        s.fmu.instantiate("careless", (fmiType)-1, s.model->guid, "", nullptr, fmiFalse, fmiFalse),
        nullptr);
}

TEST_P(EveryDeliverable, RefusedReferencesAndSerializationAreReportedWithLoggingOff) {
    ASSERT_NE(s.instantiate(), nullptr);
    ASSERT_EQ(s.initialize(), fmiOK);
    const fmiValueReference nothing = 0x07000000u;  // category 7 names nothing
    // The first form answers a warning and keeps the instance; the second
    // an error that ends it, so the serialization row comes first.
    fmiStatus serialization = s.model->firstCandidate ? fmiDiscard : fmiWarning;
    fmiStatus reference = s.model->firstCandidate ? fmiWarning : fmiError;
    runRows(s, {{"fmiSerializedFMUstateSize of no state",
                 [](Session& s) {
                     size_t size = 0;
                     return s.fmu.serializedFMUstateSize(s.c, nullptr, &size);
                 },
                 serialization,
                 {{fmiWarning, "fmiSerializedFMUstateSize: not supported"}}},
                {"fmiDeSerializeFMUstate",
                 [](Session& s) {
                     fmiFMUstate state = nullptr;
                     fmiByte bytes[8] = {0};
                     return s.fmu.deSerializeFMUstate(s.c, bytes, sizeof bytes, &state);
                 },
                 serialization,
                 {{fmiWarning, "fmiDeSerializeFMUstate: not supported"}}},
                {"fmiGetReal of a reference that names nothing",
                 [nothing](Session& s) {
                     fmiReal value = -1;
                     fmiStatus status = s.fmu.getReal(s.c, &nothing, 1, &value);
                     EXPECT_EQ(value, 0.0);
                     return status;
                 },
                 reference,
                 {{reference, "fmiGetReal: cannot get #r117440512#"}}}});
}

INSTANTIATE_TEST_SUITE_P(Misuse, EveryDeliverable, testing::Range<size_t>(0, deliverables.size()),
                         deliverableName);

}  // namespace
