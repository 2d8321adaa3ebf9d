// A careless host against the built deliverables: call sequences with the
// expected status and the exact texts of every call (logging off, so only
// what a host always sees arrives), each call bounded in time; runs after a
// failed instance and after a reset compared with a first run.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fmi2_session.h"

namespace {

// What the runs need to know of a library. The buffers of runModelExchange are sized from nx and
// ni, and the same numbers are passed as the lengths of its calls, so they must match the model
// behind path.
struct Deliverable {
    const char* name;
    const char* path;
    const char* guid;
    // Number of continuous states and number of event indicators.
    size_t nx, ni;
    std::vector<fmiValueReference> outputs;
};

const Deliverable trevanet = {"Trevanet",
                              TREVANET_LIBRARY,
                              "{247fb160-98be-4c9f-b257-5332f273370c}",
                              15,
                              6,
                              {0x14000000u, 0x14000001u, 0x14000002u, 0x14000003u}};
const Deliverable quintarel = {"Quintarel",
                               QUINTAREL_LIBRARY,
                               "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}",
                               3,
                               30,
                               {0x14000000u, 0x14000001u, 0x14000002u, 0x14000003u}};
const Deliverable brelmoor = {"Brelmoor", BRELMOOR_LIBRARY,          brelmoorGUID, 0,
                              0,          {0x14000000u, 0x14000001u}};

// The helpers put an index below the category byte: parameter(5) is 0x01000005, which setCall
// prints in decimal as 16777221.
fmiValueReference parameter(uint32_t i) { return 0x01000000u + i; }
fmiValueReference state(uint32_t i) { return 0x02000000u + i; }
fmiValueReference input(uint32_t i) { return 0x05000000u + i; }

// A NaN here makes the model fail when it is next evaluated, with the text sqrtOfNaN; the set
// itself still answers fmiOK. That gives the tests a failure they can place before, during or
// after initialization.
const fmiValueReference quintarelWindow = parameter(5);
const double quintarelWindowDefault = 0.02;
// Irln is the divisor in divisionByIrln, so 0 makes the model fail. The fault time is moved so
// that its time event falls inside a very short run.
const fmiValueReference trevanetIrln = parameter(15), trevanetFaultTime = parameter(8);

// The model texts are compared whole, with their leading and trailing newlines and the numbers the
// model prints for its operands.
const std::string sqrtOfNaN =
    "\nModel error - sqrt (abs((zEK.multiplicateur1.Y1-delay(zEK.multiplicateur1.Y1, "
    "zEK.multiplicateur1.window))/zEK.multiplicateur1.window)) = sqrt (nan)\n";
const std::string divisionByIrln =
    "\nModel error - division by zero: (3*par1.Vn) / (par1.Irln) = (34641) / (0)\n";
const std::string initializeHint =
    "Unless otherwise indicated by error messages, possible errors are (non-exhaustive):\n"
    "The model references external data that is not present on the target machine, at least "
    "not with the same location.\n";

// One loaded deliverable and its current instance.
struct Session : Fmi2Session<Deliverable> {
    // Turns the returned pointer into a status, so that instantiation can stand in a sequence like
    // every other call.
    fmiStatus instantiate(fmiType type) {
        return instantiateAs(type) != nullptr ? fmiOK : fmiFatal;
    }
    fmiStatus setReal(fmiValueReference vr, double value) { return fmu.setReal(c, &vr, 1, &value); }
};

// One call of a sequence: what it does, its answer and the messages it logs.
struct Call {
    std::string what;
    std::function<fmiStatus(Session&)> call;
    // The expected answer.
    fmiStatus status;
    // The complete expected log in order; an empty list demands silence.
    std::vector<Message> messages;
};

// Runs the calls in order on one session. A mismatch is reported under the call's name and the
// sequence goes on, so later failures may only follow from the first one reported.
void runSequence(Session& s, const std::vector<Call>& calls) {
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        // Cleared before each call, so the messages compared below belong to this call alone.
        clearLog();
        auto start = std::chrono::steady_clock::now();
        // Only the call lies between the two clock readings; comparing the log doesn't count
        // towards its time.
        fmiStatus status = call.call(s);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(status, call.status);
        EXPECT_EQ(loggedMessages(), call.messages);
        EXPECT_LT(seconds, 5.0);
    }
}

Call instantiateCall(fmiType type) {
    // The type is captured by value because the Call is run after this function has returned.
    return {"fmiInstantiate", [type](Session& s) { return s.instantiate(type); }, fmiOK, {}};
}
Call setupCall() {
    return {"fmiSetupExperiment",
            [](Session& s) { return s.fmu.setupExperiment(s.c, fmiFalse, 0, 0, fmiFalse, 0); },
            fmiOK,
            {}};
}
// The defaults mean success without a message; a sequence that expects the entry to fail passes
// both the status and the texts.
Call enterCall(fmiStatus status = fmiOK, std::vector<Message> messages = {}) {
    return {"fmiEnterInitializationMode",
            [](Session& s) { return s.fmu.enterInitializationMode(s.c); }, status, messages};
}
Call exitCall(fmiStatus status = fmiOK, std::vector<Message> messages = {}) {
    return {"fmiExitInitializationMode",
            [](Session& s) { return s.fmu.exitInitializationMode(s.c); }, status, messages};
}
// Expects fmiOK for NaN and 0 as well: a set only stores the value, and a bad one shows up at a
// later call that evaluates the model.
Call setCall(fmiValueReference vr, double value) {
    return {"fmiSetReal " + std::to_string(vr) + " = " + std::to_string(value),
            [vr, value](Session& s) { return s.setReal(vr, value); },
            fmiOK,
            {}};
}
// Success is expected after a failed call too; several sequences use it to bring a failed instance
// back to the instantiated state.
Call resetCall() {
    return {"fmiReset", [](Session& s) { return s.fmu.reset(s.c); }, fmiOK, {}};
}
Call freeCall() {
    return {"fmiFreeInstance",
            [](Session& s) {
                // Freeing has no status of its own, so the fmiOK below is fixed; what the sequence
                // really checks is that the call logs nothing and stays within the time limit.
                s.freeInstance();
                return fmiOK;
            },
            fmiOK,
            {}};
}

// --- Runs to compare ---------------------------------------------------------

void setQuintarelInputs(Session& s) {
    // Both runs that are compared must start from the same inputs, so this is called again for
    // each new instance and after each reset.
    const fmiValueReference refs[2] = {input(0), input(1)};
    const double values[2] = {2.3, -5000.0};
    EXPECT_EQ(s.fmu.setReal(s.c, refs, 2, values), fmiOK);
}

// Co-simulation from the instantiated state: outputs after every 1 ms step.
std::vector<double> runCoSimulation(Session& s, double end) {
    // One row of n outputs per step, laid end to end: 0.3 s gives 300 steps, with four outputs
    // 1200 values.
    std::vector<double> rows;
    setQuintarelInputs(s);
    EXPECT_EQ(s.fmu.setupExperiment(s.c, fmiFalse, 0, 0, fmiFalse, 0), fmiOK);
    EXPECT_EQ(s.fmu.enterInitializationMode(s.c), fmiOK);
    EXPECT_EQ(s.fmu.exitInitializationMode(s.c), fmiOK);
    const size_t n = s.model->outputs.size();
    // Rounded, because a quotient just below a whole number would lose the last step if it were
    // cut off.
    long steps = lround(end / 1e-3);
    for (long k = 0; k < steps; ++k) {
        // The start time is computed from k instead of being summed up, so rounding errors don't
        // build up over the run.
        EXPECT_EQ(s.fmu.doStep(s.c, k * 1e-3, 1e-3, fmiTrue), fmiOK) << k;
        std::vector<double> y(n);
        EXPECT_EQ(s.fmu.getReal(s.c, s.model->outputs.data(), n, y.data()), fmiOK);
        rows.insert(rows.end(), y.begin(), y.end());
    }
    return rows;
}

void eventIteration(Session& s, fmiEventInfo* info) {
    // Makes the loop run at least once and gives the field a value, since the caller passes an
    // info that isn't filled yet.
    info->newDiscreteStatesNeeded = fmiTrue;
    // The limit of 100 turns a model that keeps asking for another iteration into a failed check
    // below instead of an endless loop.
    for (int k = 0; k < 100 && info->newDiscreteStatesNeeded; ++k)
        EXPECT_EQ(s.fmu.newDiscreteStates(s.c, info), fmiOK);
    EXPECT_FALSE(info->newDiscreteStatesNeeded);
}

// Model exchange from the instantiated state with explicit Euler steps of h,
// events handled at the end of the step in which they are seen: states,
// indicators and outputs after every step.
std::vector<double> runModelExchange(Session& s, double end, double h) {
    // The caller sets inputs and parameters first; unlike runCoSimulation, this function sets
    // none. A row holds the time, nx states, ni indicators and the outputs, which is 1 + 3 + 30 +
    // 4 = 38 values for Quintarel and 1 + 15 + 6 + 4 = 26 for Trevanet.
    const Deliverable& m = *s.model;
    std::vector<double> rows;
    EXPECT_EQ(s.fmu.setupExperiment(s.c, fmiFalse, 0, 0, fmiFalse, 0), fmiOK);
    EXPECT_EQ(s.fmu.enterInitializationMode(s.c), fmiOK);
    EXPECT_EQ(s.fmu.exitInitializationMode(s.c), fmiOK);
    // Kept for the whole run: each event iteration refills it, and the loop reads the next event
    // time from it.
    fmiEventInfo info;
    // Leaving initialization mode puts a model-exchange instance in event mode, so the events at
    // the start have to be settled before continuous time can be entered.
    eventIteration(s, &info);
    EXPECT_EQ(s.fmu.enterContinuousTimeMode(s.c), fmiOK);
    std::vector<double> x(m.nx), dx(m.nx), z(m.ni), before(m.ni), y(m.outputs.size());
    EXPECT_EQ(s.fmu.getContinuousStates(s.c, x.data(), m.nx), fmiOK);
    // The signs at the start, against which the first step is compared.
    EXPECT_EQ(s.fmu.getEventIndicators(s.c, before.data(), m.ni), fmiOK);
    double t = 0.0;
    long steps = lround(end / h);
    for (long k = 0; k < steps; ++k) {
        // Must come before the new time and states are set: explicit Euler uses the slope at the
        // start of the step.
        EXPECT_EQ(s.fmu.getDerivatives(s.c, dx.data(), m.nx), fmiOK);
        for (size_t i = 0; i < m.nx; ++i) x[i] += h * dx[i];
        t = (k + 1) * h;
        // The event time is read only if the model has declared one; otherwise the field carries
        // no meaning.
        bool timeEvent = info.nextEventTimeDefined && t >= info.nextEventTime;
        // The step ends at the event instead of beyond it. With h = 1e-3 and an event at 0.0105,
        // the step to 0.011 is cut to 0.0105; the next one ends at 0.012 again, because t is
        // computed from k.
        if (timeEvent) t = info.nextEventTime;
        EXPECT_EQ(s.fmu.setTime(s.c, t), fmiOK);
        EXPECT_EQ(s.fmu.setContinuousStates(s.c, x.data(), m.nx), fmiOK);
        EXPECT_EQ(s.fmu.getEventIndicators(s.c, z.data(), m.ni), fmiOK);
        bool stateEvent = false;
        // A zero counts as not positive: going from 0.5 to 0 is an event, going from -0.5 to 0 is
        // not.
        for (size_t i = 0; i < m.ni; ++i) stateEvent |= (before[i] > 0) != (z[i] > 0);
        fmiBoolean enterEventMode = fmiFalse, terminate = fmiFalse;
        // Called once the time and states of the step are set; the model can ask for event mode
        // here even if no indicator changed sign.
        EXPECT_EQ(s.fmu.completedIntegratorStep(s.c, fmiTrue, &enterEventMode, &terminate), fmiOK);
        if (timeEvent || stateEvent || enterEventMode) {
            EXPECT_EQ(s.fmu.enterEventMode(s.c), fmiOK);
            eventIteration(s, &info);
            EXPECT_EQ(s.fmu.enterContinuousTimeMode(s.c), fmiOK);
            // The event may have changed the states, so the next Euler step has to start from the
            // model's values and not from the ones computed above.
            EXPECT_EQ(s.fmu.getContinuousStates(s.c, x.data(), m.nx), fmiOK);
            // Read again after the event, so that the next step is compared with the indicators as
            // the event left them and doesn't see the same crossing twice.
            EXPECT_EQ(s.fmu.getEventIndicators(s.c, z.data(), m.ni), fmiOK);
        }
        before = z;
        // Read after any event has been handled, so a row shows the outputs as they are when the
        // step is finished.
        EXPECT_EQ(s.fmu.getReal(s.c, m.outputs.data(), y.size(), y.data()), fmiOK);
        rows.push_back(t);
        rows.insert(rows.end(), x.begin(), x.end());
        rows.insert(rows.end(), z.begin(), z.end());
        rows.insert(rows.end(), y.begin(), y.end());
    }
    return rows;
}

// Bit for bit, so that NaN compares equal to itself.
void expectSameRun(const std::vector<double>& first, const std::vector<double>& again) {
    // Stops here if the lengths differ, since the loop indexes both runs by the length of the
    // first.
    ASSERT_EQ(first.size(), again.size());
    // Counts the differences instead of checking value by value, so runs that drift apart give one
    // line and not thousands.
    size_t differences = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differences += memcmp(&first[i], &again[i], sizeof(double)) != 0;
    EXPECT_EQ(differences, 0u) << "of " << first.size() << " values";
}

// --- Item: functions of the other instance kind -----------------------------

TEST(CarelessHost, EventModeOnACoSimulationInstanceIsRefusedAndTheStepAdvances) {
    Session s;
    // Without a loaded library the function pointers can't be called, so the test ends here.
    ASSERT_TRUE(s.open(quintarel));
    runSequence(s, {instantiateCall(fmiCoSimulation),
                    setupCall(),
                    enterCall(),
                    exitCall(),
                    {"fmiEnterEventMode",
                     [](Session& s) { return s.fmu.enterEventMode(s.c); },
                     fmiError,
                     {{fmiError, "fmiEnterEventMode: only allowed for fmuType fmiModelExchange"}}},
                    {"fmiDoStep(0, 0.09)",
                     [](Session& s) { return s.fmu.doStep(s.c, 0.0, 0.09, fmiTrue); },
                     fmiOK,
                     {}},
                    {"fmiGetRealStatus",
                     [](Session& s) {
                         // Starts at a time that can't be the answer, so a call that leaves it
                         // untouched is noticed. The value 0.09 shows that the refused
                         // fmiEnterEventMode didn't keep the step from advancing.
                         fmiReal t = -1;
                         fmiStatus status = s.fmu.getRealStatus(s.c, fmiLastSuccessfulTime, &t);
                         EXPECT_EQ(t, 0.09);
                         return status;
                     },
                     fmiOK,
                     {}},
                    freeCall()});
}

TEST(CarelessHost, EachFunctionRefusesTheOtherInstanceKind) {
    // Shared buffer of the rows below, large enough for the 30 indicators asked for. The lambdas
    // capture these locals by reference, which holds because the sequences run before the test
    // returns.
    double values[64] = {0};
    fmiEventInfo info;
    fmiBoolean flags[2];
    fmiStatus statusValue;
    fmiInteger integer;
    fmiBoolean boolean;
    fmiString text;
    struct Row {
        const char* name;
        std::function<fmiStatus(Session&)> call;
    };
    // The sizes passed, 3 states and 30 indicators, are Quintarel's own, so the instance kind is
    // the only reason left for a refusal.
    const std::vector<Row> modelExchangeOnly = {
        {"fmiEnterEventMode", [&](Session& s) { return s.fmu.enterEventMode(s.c); }},
        {"fmiNewDiscreteStates", [&](Session& s) { return s.fmu.newDiscreteStates(s.c, &info); }},
        {"fmiEnterContinuousTimeMode",
         [&](Session& s) { return s.fmu.enterContinuousTimeMode(s.c); }},
        {"fmiCompletedIntegratorStep",
         [&](Session& s) {
             return s.fmu.completedIntegratorStep(s.c, fmiTrue, &flags[0], &flags[1]);
         }},
        {"fmiSetTime", [&](Session& s) { return s.fmu.setTime(s.c, 0.5); }},
        {"fmiSetContinuousStates",
         [&](Session& s) { return s.fmu.setContinuousStates(s.c, values, 3); }},
        {"fmiGetDerivatives", [&](Session& s) { return s.fmu.getDerivatives(s.c, values, 3); }},
        {"fmiGetEventIndicators",
         [&](Session& s) { return s.fmu.getEventIndicators(s.c, values, 30); }},
        {"fmiGetContinuousStates",
         [&](Session& s) { return s.fmu.getContinuousStates(s.c, values, 3); }},
        {"fmiGetNominalsOfContinuousStates",
         [&](Session& s) { return s.fmu.getNominalsOfContinuousStates(s.c, values, 3); }},
    };
    const std::vector<Row> coSimulationOnly = {
        {"fmiCancelStep", [&](Session& s) { return s.fmu.cancelStep(s.c); }},
        {"fmiGetStatus",
         [&](Session& s) { return s.fmu.getStatus(s.c, fmiDoStepStatus, &statusValue); }},
        {"fmiGetRealStatus",
         [&](Session& s) { return s.fmu.getRealStatus(s.c, fmiLastSuccessfulTime, values); }},
        {"fmiGetIntegerStatus",
         [&](Session& s) { return s.fmu.getIntegerStatus(s.c, fmiDoStepStatus, &integer); }},
        {"fmiGetBooleanStatus",
         [&](Session& s) { return s.fmu.getBooleanStatus(s.c, fmiTerminated, &boolean); }},
        {"fmiGetStringStatus",
         [&](Session& s) { return s.fmu.getStringStatus(s.c, fmiDoStepStatus, &text); }},
    };
    Session s;
    ASSERT_TRUE(s.open(quintarel));
    // First a co-simulation instance gets the model-exchange functions, then the other way round.
    // Each pass ends with a free, so the session holds one instance at a time.
    for (int kind = 0; kind < 2; ++kind) {
        fmiType type = kind == 0 ? fmiCoSimulation : fmiModelExchange;
        const std::vector<Row>& rows = kind == 0 ? modelExchangeOnly : coSimulationOnly;
        std::string needed = kind == 0 ? "fmiModelExchange" : "fmiCoSimulation";
        std::vector<Call> calls = {instantiateCall(type), setupCall(), enterCall(), exitCall()};
        // Each message is put together from the row's name, for example "fmiSetTime: only allowed
        // for fmuType fmiModelExchange"; the names in the tables must therefore be the ones the
        // library prints.
        for (const Row& row : rows)
            calls.push_back(
                {row.name,
                 row.call,
                 fmiError,
                 {{fmiError, std::string(row.name) + ": only allowed for fmuType " + needed}}});
        // The refusals leave the instance as it was.
        calls.push_back(
            {"fmiTerminate", [](Session& s) { return s.fmu.terminate(s.c); }, fmiOK, {}});
        calls.push_back(freeCall());
        runSequence(s, calls);
    }
}

// --- Item: a failed initialization leaves the process clean ----------------

TEST(CarelessHost, FailedInitializationThenFreeOrResetRunsLikeAFirstInstance) {
    Session s;
    ASSERT_TRUE(s.open(quintarel));
    ASSERT_EQ(s.instantiate(fmiCoSimulation), fmiOK);
    // The reference run, made before anything has failed in this test.
    std::vector<double> first = runCoSimulation(s, 0.3);
    EXPECT_EQ(s.fmu.terminate(s.c), fmiOK);
    s.freeInstance();

    // The order matters: first the model's own text, then the function that failed, then the
    // general hint.
    const std::vector<Message> failedEntry = {
        {fmiError, sqrtOfNaN},
        {fmiError, "fmiInitialize: dsblock_ failed, QiErr = 1"},
        {fmiError, initializeHint}};
    // The sequence ends with a new instance that is left alive, because runCoSimulation expects an
    // instantiated one and doesn't make it itself.
    runSequence(s,
                {instantiateCall(fmiCoSimulation), setCall(quintarelWindow, NAN), setupCall(),
                 enterCall(fmiError, failedEntry), freeCall(), instantiateCall(fmiCoSimulation)});
    expectSameRun(first, runCoSimulation(s, 0.3));
    s.freeInstance();

    // The same failure, but the instance is reset and kept. The window is written back by hand, so
    // the comparison doesn't rest on what fmiReset does with a changed parameter.
    runSequence(s, {instantiateCall(fmiCoSimulation), setCall(quintarelWindow, NAN), setupCall(),
                    enterCall(fmiError, failedEntry), resetCall(),
                    setCall(quintarelWindow, quintarelWindowDefault)});
    expectSameRun(first, runCoSimulation(s, 0.3));
    s.freeInstance();
    // Checked after three instances, two of which had a failed initialization: their memory must
    // have been given back too.
    EXPECT_EQ(testHost()->live, 0);
}

TEST(CarelessHost, FailedModelExchangeInitializationThenFreeRunsLikeAFirstInstance) {
    Session s;
    ASSERT_TRUE(s.open(quintarel));
    ASSERT_EQ(s.instantiate(fmiModelExchange), fmiOK);
    // Needed here because runModelExchange, unlike runCoSimulation, leaves the inputs to its
    // caller.
    setQuintarelInputs(s);
    std::vector<double> first = runModelExchange(s, 0.7, 1e-3);
    s.freeInstance();
    // Here too the last call leaves a new instance for the second run, which covers 700 steps of 1
    // ms.
    runSequence(s, {instantiateCall(fmiModelExchange), setCall(quintarelWindow, NAN), setupCall(),
                    enterCall(fmiError, {{fmiError, sqrtOfNaN},
                                         {fmiError, "fmiInitialize: dsblock_ failed, QiErr = 1"},
                                         {fmiError, initializeHint}}),
                    freeCall(), instantiateCall(fmiModelExchange)});
    setQuintarelInputs(s);
    expectSameRun(first, runModelExchange(s, 0.7, 1e-3));
    s.freeInstance();
}

// --- Item: gets before initialization ---------------------------------------

TEST(CarelessHost, GetsBeforeInitializationCheckReferencesAndDeliverStoredValues) {
    Session s;
    ASSERT_TRUE(s.open(quintarel));
    // The common end of the three warnings; fmiWarning means that the values are delivered all the
    // same.
    const std::string notYet = ": Not allowed before call of fmiEnterInitializationMode";
    std::vector<Call> calls = {
        instantiateCall(fmiModelExchange),
        {"fmiGetReal of a parameter, a state and an input",
         [](Session& s) {
             const fmiValueReference refs[3] = {quintarelWindow, state(0), input(1)};
             fmiReal values[3] = {-1, -1, -1};
             // Sets the input to something other than zero first, so the get below shows a stored
             // value and not just a cleared one.
             EXPECT_EQ(s.setReal(input(1), -5000.0), fmiOK);
             fmiStatus status = s.fmu.getReal(s.c, refs, 3, values);
             EXPECT_EQ(values[0], quintarelWindowDefault);
             EXPECT_EQ(values[1], 0.0);
             EXPECT_EQ(values[2], -5000.0);
             return status;
         },
         fmiWarning,
         {{fmiWarning, "fmiGetReal" + notYet}}},
        {"fmiGetInteger",
         [](Session& s) {
             // The variable is a real one, set to -5000.0 above; read through the integer function
             // it arrives converted, as -5000.
             fmiInteger value = -1;
             fmiValueReference vr = input(1);
             fmiStatus status = s.fmu.getInteger(s.c, &vr, 1, &value);
             EXPECT_EQ(value, -5000);
             return status;
         },
         fmiWarning,
         {{fmiWarning, "fmiGetInteger" + notYet}}},
        {"fmiGetBoolean",
         [](Session& s) {
             // The starting value -1 is neither true nor false, so a get that writes nothing would
             // be noticed.
             fmiBoolean value = -1;
             fmiValueReference vr = state(2);
             fmiStatus status = s.fmu.getBoolean(s.c, &vr, 1, &value);
             EXPECT_EQ(value, 0);
             return status;
         },
         fmiWarning,
         {{fmiWarning, "fmiGetBoolean" + notYet}}},
    };
    // Every category with the largest index names nothing: refused as in
    // the other states (the instance fails), with defined values.
    for (uint32_t category = 0; category < 16; ++category) {
        // For category 3 this gives 0x03FFFFFF, in decimal 67108863, and the expected text is
        // "fmiGetString: cannot get #s67108863#".
        fmiValueReference vr = (category << 24) | 0xFFFFFFu;
        const char* names[4] = {"fmiGetReal", "fmiGetInteger", "fmiGetBoolean", "fmiGetString"};
        const char escapes[4] = {'r', 'i', 'b', 's'};
        // The getters take turns over the 16 categories, so each of the four is tried with four of
        // them; the kind also picks the letter in the message.
        int kind = category % 4;
        calls.push_back({std::string(names[kind]) + " of category " + std::to_string(category),
                         [vr, kind](Session& s) {
                             // A valid reference goes before the invalid one, to show that the
                             // failed call still delivers the first value and fills the second
                             // with zero. The string call gets only the invalid reference.
                             const fmiValueReference refs[2] = {quintarelWindow, vr};
                             fmiReal reals[2] = {-1, -1};
                             fmiInteger integers[2] = {-1, -1};
                             fmiString texts[2] = {nullptr, nullptr};
                             fmiStatus status =
                                 kind == 0   ? s.fmu.getReal(s.c, refs, 2, reals)
                                 : kind == 1 ? s.fmu.getInteger(s.c, refs, 2, integers)
                                 : kind == 2 ? s.fmu.getBoolean(s.c, refs, 2, integers)
                                             : s.fmu.getString(s.c, refs + 1, 1, texts);
                             if (kind == 0) {
                                 EXPECT_EQ(reals[0], quintarelWindowDefault);
                                 EXPECT_EQ(reals[1], 0.0);
                             } else if (kind < 3) {
                                 EXPECT_EQ(integers[0], 0);  // 0.02 read as an integer
                                 EXPECT_EQ(integers[1], 0);
                             } else {
                                 // A null pointer is replaced by "(null)", so it fails the
                                 // comparison: the refused string has to be an empty text, not
                                 // null.
                                 EXPECT_STREQ(texts[0] != nullptr ? texts[0] : "(null)", "");
                             }
                             return status;
                         },
                         fmiError,
                         {{fmiError, std::string(names[kind]) + ": cannot get #" + escapes[kind] +
                                         std::to_string(vr) + "#"}}});
        // The refusal above has put the instance in its error state; without a reset the next
        // category would be refused for that reason instead of for its reference.
        calls.push_back(resetCall());
    }
    calls.push_back(freeCall());
    runSequence(s, calls);
}

TEST(CarelessHost, FailedGetDeliversTheStoredValuesAndTheModelText) {
    Session s;
    ASSERT_TRUE(s.open(quintarel));
    // Filled by the successful read and compared in a later call, so it lives outside the sequence
    // and is captured by reference.
    std::vector<double> stored(4);
    runSequence(
        s,
        {instantiateCall(fmiModelExchange),
         {"inputs",
          [](Session& s) {
              setQuintarelInputs(s);
              return fmiOK;
          },
          fmiOK,
          {}},
         setupCall(),
         enterCall(),
         exitCall(),
         {"outputs",
          [&](Session& s) {
              return s.fmu.getReal(s.c, quintarel.outputs.data(), 4, stored.data());
          },
          fmiOK,
          {}},
         setCall(quintarelWindow, NAN),
         {"fmiGetReal after the model failed",
          [&](Session& s) {
              // Filled with -1 first, so the comparison holds only if the failed get really writes
              // the outputs of the last successful evaluation.
              std::vector<double> values(4, -1.0);
              fmiStatus status = s.fmu.getReal(s.c, quintarel.outputs.data(), 4, values.data());
              EXPECT_EQ(values, stored);
              return status;
          },
          fmiDiscard,
          {{fmiDiscard, sqrtOfNaN}, {fmiDiscard, "fmiGetReal: dsblock_ failed, QiErr = 1"}}},
         {"fmiGetDerivatives",
          [](Session& s) {
              // One entry for each of Quintarel's three states. The calls that follow the failed
              // get still reach the model, since fmiDiscard, unlike fmiError, doesn't end the use
              // of the instance.
              double xd[3];
              return s.fmu.getDerivatives(s.c, xd, 3);
          },
          fmiDiscard,
          {{fmiError, "fmiGetDerivatives: dsblock_ failed, QiErr = 1"}, {fmiDiscard, sqrtOfNaN}}},
         {"fmiNewDiscreteStates",
          [](Session& s) {
              // Left unfilled and not read afterwards, because the call is expected to fail.
              fmiEventInfo info;
              return s.fmu.newDiscreteStates(s.c, &info);
          },
          fmiError,
          {{fmiError, sqrtOfNaN}, {fmiError, "fmiNewDiscreteStates: dsblock_ failed, QiErr = 1"}}},
         freeCall()});
}

// --- Item: failures carry the model's text also with logging off ------------

TEST(CarelessHost, FailedExitOfInitializationReportsTheModelText) {
    // Both instance kinds leave initialization through the same function, but the library's
    // message names the kind: "Model" for model exchange and "Slave" for co-simulation. Hence the
    // name is part of each case.
    struct Case {
        const Deliverable* model;
        fmiType type;
        fmiValueReference vr;
        double value;
        std::string text, exitName;
    } cases[] = {
        {&trevanet, fmiModelExchange, trevanetIrln, 0.0, divisionByIrln,
         "fmiExitModelInitializationMode"},
        {&trevanet, fmiCoSimulation, trevanetIrln, 0.0, divisionByIrln,
         "fmiExitSlaveInitializationMode"},
        {&quintarel, fmiCoSimulation, quintarelWindow, NAN, sqrtOfNaN,
         "fmiExitSlaveInitializationMode"},
    };
    for (const Case& e : cases) {
        SCOPED_TRACE(e.exitName + " of " + e.model->name);
        Session s;
        ASSERT_TRUE(s.open(*e.model));
        // The bad value is set after the entry has succeeded, so the failure falls in the exit;
        // set before the entry, as in the tests above, it would already stop there. The reset and
        // the free that follow must succeed without a message.
        runSequence(s,
                    {instantiateCall(e.type), setupCall(), enterCall(), setCall(e.vr, e.value),
                     exitCall(fmiError, {{fmiError, e.text},
                                         {fmiError, e.exitName + ": dsblock_ failed, QiErr = 1"}}),
                     resetCall(), freeCall()});
    }
}

// --- Item: reset repeats a model-exchange run ---------------------------------

TEST(CarelessHost, ResetRepeatsAModelExchangeRunOfQuintarel) {
    Session s;
    ASSERT_TRUE(s.open(quintarel));
    ASSERT_EQ(s.instantiate(fmiModelExchange), fmiOK);
    setQuintarelInputs(s);
    std::vector<double> first = runModelExchange(s, 0.7, 1e-3);
    ASSERT_EQ(s.fmu.reset(s.c), fmiOK);
    // Set again after the reset, so that both runs start from the same inputs whatever the reset
    // does with them.
    setQuintarelInputs(s);
    std::vector<double> again = runModelExchange(s, 0.7, 1e-3);
    expectSameRun(first, again);
    // Needed besides the comparison, which would accept two runs full of the same NaN.
    for (double v : first) ASSERT_TRUE(isfinite(v));
    // The outputs switch during the run (y1 of the last row is on).
    EXPECT_EQ(first[first.size() - 4], 1.0);
    s.freeInstance();
    // The first problem is read only if the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(loggedProblems().empty()) << loggedProblems().front();
}

// The network is stiff: short explicit steps, with the fault's time event
// moved into the run.
TEST(CarelessHost, ResetRepeatsAModelExchangeRunOfTrevanet) {
    Session s;
    ASSERT_TRUE(s.open(trevanet));
    ASSERT_EQ(s.instantiate(fmiModelExchange), fmiOK);
    // Places the fault near step 200 of the 500 steps of 1e-8 that make up the run, so the
    // comparison also covers the handling of a time event.
    ASSERT_EQ(s.setReal(trevanetFaultTime, 2e-6), fmiOK);
    std::vector<double> first = runModelExchange(s, 5e-6, 1e-8);
    ASSERT_EQ(s.fmu.reset(s.c), fmiOK);
    // The fault time is given again after the reset, so both runs have the same event to handle.
    ASSERT_EQ(s.setReal(trevanetFaultTime, 2e-6), fmiOK);
    std::vector<double> again = runModelExchange(s, 5e-6, 1e-8);
    expectSameRun(first, again);
    // As for Quintarel, equal bits alone would not rule out NaN or infinity, which explicit steps
    // that are too long for a stiff model can produce.
    for (double v : first) ASSERT_TRUE(isfinite(v));
    s.freeInstance();
    EXPECT_TRUE(loggedProblems().empty()) << loggedProblems().front();
}

}  // namespace
