// Pelmarest's library as standard FMI 1.0 hosts drive it, through the
// prefixed functions: the compliance checker's sequence in both kinds, and a
// table of call sequences that once went wrong, each with the statuses it
// must answer and the texts it must log. Host memory is counted; every
// sequence ends with all of it returned.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "countedmemory.h"
#include "fmi1Types.h"
#include "loggedmessage.h"
#include "pelmarestfmi1.h"
#include "tinysteps.h"

namespace {

// FMI 1.0 has a library compare this with the guid of its own model at instantiation, so it must
// change together with the model description. Both kinds are instantiated with the same one.
const char guid[] = "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}";

// The transcript of a sequence: "<call> <status>" for every call and
// "log <status>|<text>" for every logged message, in order.
std::vector<std::string> transcript;

// The message is a printf-style format, so it is expanded with its arguments here, while the
// va_list is still valid. Instance name and category are dropped, and the status goes in as its
// number: an error becomes "log 3|text".
void logger(fmiComponent, fmiString, fmiStatus status, fmiString, fmiString message, ...) {
    va_list args;
    va_start(args, message);
    transcript.push_back("log " + std::to_string((int)status) + "|" + formattedText(message, args));
    va_end(args);
}

// Every value reference of the model description, in its order.
std::vector<fmiValueReference> allReferences() {
    // If the file cannot be opened the text stays empty and so does the list; the checker test's
    // count of references catches that.
    std::ifstream file(PELMAREST_DESCRIPTION);
    std::stringstream text;
    text << file.rdbuf();
    const std::string description = text.str();
    const std::string key = "valueReference=\"";
    std::vector<fmiValueReference> refs;
    // Each hit is parsed from just behind the opening quote, and strtoul stops at the closing one:
    // valueReference="33554432" gives 33554432, which is 0x02000000.
    for (size_t at = description.find(key); at != std::string::npos;
         at = description.find(key, at + 1))
        refs.push_back(
            (fmiValueReference)strtoul(description.c_str() + at + key.size(), nullptr, 10));
    return refs;
}

enum Kind { modelExchange, coSimulation };
// The five states have consecutive references from here, so firstState + 4 is the last. The order
// matches the state vector of model exchange: index 1 there and firstState + 1 are the same state.
const fmiValueReference firstState = 0x02000000u;
// In decimal this is 587202560, the number in the expected "#r587202560#" messages; changing it
// means changing those texts too.
const fmiValueReference firstDerivative = 0x23000000u;

// The co-simulation callbacks carry a fourth member, stepFinished, left null because the steps
// here are expected to finish inside fmiDoStep. Allocation goes through the counting functions,
// which is what lets the tests demand liveBlocks == 0 after freeing.
fmiComponent instantiate(Kind kind, fmiBoolean loggingOn) {
    Pelmarest& p = pelmarest();
    if (kind == modelExchange)
        return p.instantiateModel("pelmarest", guid, {logger, countedAllocate, countedFree},
                                  loggingOn);
    return p.instantiateSlave("pelmarest", guid, "", "application/x-fmu-sharedlibrary", 0.0,
                              fmiFalse, fmiFalse, {logger, countedAllocate, countedFree, nullptr},
                              loggingOn);
}

// The kind must be the one the instance was created with, since each interface frees its instances
// with its own function.
void freeInstance(Kind kind, fmiComponent c) {
    if (kind == modelExchange)
        pelmarest().freeModel(c);
    else
        pelmarest().freeSlave(c);
}

// Records a call's status in the transcript.
fmiStatus call(const char* name, fmiStatus status) {
    // The library call is an argument, so it has already run when this line executes. What it
    // logged therefore stands in front of its own entry: first "log 3|fmiSetTime: ...", then
    // "fmiSetTime 3".
    transcript.push_back(std::string(name) + " " + std::to_string((int)status));
    return status;
}

// The four sets and the four gets with no references and null arrays.
void emptyCalls(fmiComponent c) {
    // The order of these eight calls is repeated in emptyAnswers in the table test; the two must
    // be changed together.
    Pelmarest& p = pelmarest();
    call("fmiSetReal", p.setReal(c, nullptr, 0, nullptr));
    call("fmiSetInteger", p.setInteger(c, nullptr, 0, nullptr));
    call("fmiSetBoolean", p.setBoolean(c, nullptr, 0, nullptr));
    call("fmiSetString", p.setString(c, nullptr, 0, nullptr));
    call("fmiGetReal", p.getReal(c, nullptr, 0, nullptr));
    call("fmiGetInteger", p.getInteger(c, nullptr, 0, nullptr));
    call("fmiGetBoolean", p.getBoolean(c, nullptr, 0, nullptr));
    call("fmiGetString", p.getString(c, nullptr, 0, nullptr));
}

// Leaves one transcript entry for co-simulation and two for model exchange, which expected
// transcripts have to allow for. The slave gets the stop time 20 here, well past the 2 seconds the
// checker sequence simulates.
fmiStatus initialize(Kind kind, fmiComponent c) {
    Pelmarest& p = pelmarest();
    if (kind == coSimulation)
        return call("fmiInitializeSlave", p.initializeSlave(c, 0.0, fmiTrue, 20.0));
    fmiEventInfo info;
    // Model exchange has no start time argument in fmiInitialize, so the time has to be set before
    // it.
    call("fmiSetTime", p.setTime(c, 0.0));
    return call("fmiInitialize", p.initialize(c, fmiFalse, 0.0, &info));
}

// A state vector with state 1 (the rotor angle) at NaN: the network's
// nonlinear system fails on it.
std::vector<double> poisonedStates(fmiComponent c) {
    // The instance must be initialized already, for the other four values are its real current
    // states. The query is not recorded, so expected transcripts don't list it.
    std::vector<double> x(5);
    EXPECT_EQ(pelmarest().getContinuousStates(c, x.data(), 5), fmiOK);
    x[1] = NAN;
    return x;
}

// The same state that poisonedStates spoils through the vector. Co-simulation has no call for
// setting the state vector, so those cases write NaN to this reference with fmiSetReal.
const fmiValueReference rotorAngle = firstState + 1;
// Reading this one makes the library evaluate the model, which is how the cases provoke a failure
// without asking for derivatives or a step.
const fmiValueReference anAuxiliary = 0x26000000u;

// The transcript with every run of model texts in front of a message
// shortened to "[model texts]": their wholeness is a test of its own.
std::vector<std::string> shortened(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        // Only the last line of a log entry is kept, behind the six characters of "log 3|". So
        // "log 3|a\nb\nfmiDoStep: failed" becomes "log 3|[model texts]fmiDoStep: failed", while an
        // entry without a line break passes unchanged.
        size_t lastLine = e.rfind('\n');
        if (e.compare(0, 4, "log ") == 0 && lastLine != std::string::npos)
            out.push_back(e.substr(0, 6) + "[model texts]" + e.substr(lastLine + 1));
        else
            out.push_back(e);
    }
    return out;
}

}  // namespace

// The compliance checker's sequence: the four sets with no references and
// null arrays right after instantiation and again after initialization,
// steps with every get (the empty ones too), terminate, free. Every call
// answers fmiOK and nothing is logged above fmiOK.
TEST(Fmi1Pelmarest, CheckerSequenceAnswersOkInBothKinds) {
    Pelmarest& p = pelmarest();
    const std::vector<fmiValueReference> refs = allReferences();
    // Guards the rest of the test: with an empty list the gets below would shrink to empty calls
    // and prove nothing.
    ASSERT_EQ(refs.size(), 158u);
    for (Kind kind : {modelExchange, coSimulation}) {
        transcript.clear();
        fmiComponent c = instantiate(kind, fmiTrue);
        ASSERT_NE(c, nullptr);
        emptyCalls(c);
        initialize(kind, c);
        emptyCalls(c);
        // Each array has room for all references, because the integer and boolean gets below are
        // also asked for the whole list, whatever the type of each variable, and must still answer
        // fmiOK.
        std::vector<double> values(refs.size());
        std::vector<fmiInteger> integers(refs.size());
        std::vector<fmiBoolean> booleans(refs.size());
        const double h = 0.1;
        for (int step = 0; step < 20; ++step) {
            // Computed from the step number, not summed up, so rounding does not pile up over the
            // 20 steps.
            double t = step * h;
            if (kind == coSimulation) {
                call("fmiDoStep", p.doStep(c, t, h, fmiTrue));
            } else {
                // Forward Euler, as the checker integrates.
                double x[5], xd[5], z[6];
                fmiBoolean callEventUpdate = fmiFalse;
                // States and derivatives are both read at time t, before the time moves on;
                // setting the time first would mix derivatives of t + h into the step from t.
                call("fmiGetContinuousStates", p.getContinuousStates(c, x, 5));
                call("fmiGetDerivatives", p.getDerivatives(c, xd, 5));
                for (int k = 0; k < 5; ++k) x[k] += h * xd[k];
                call("fmiSetTime", p.setTime(c, t + h));
                call("fmiSetContinuousStates", p.setContinuousStates(c, x, 5));
                // Asking for the indicators makes the library work at the new time and states.
                // Neither they nor callEventUpdate are acted on, as the run stays in the steady
                // state.
                call("fmiGetEventIndicators", p.getEventIndicators(c, z, 6));
                call("fmiCompletedIntegratorStep", p.completedIntegratorStep(c, &callEventUpdate));
            }
            call("fmiGetReal", p.getReal(c, refs.data(), refs.size(), values.data()));
            call("fmiGetInteger", p.getInteger(c, refs.data(), refs.size(), integers.data()));
            call("fmiGetBoolean", p.getBoolean(c, refs.data(), refs.size(), booleans.data()));
            emptyCalls(c);
        }
        if (kind == coSimulation)
            call("fmiTerminateSlave", p.terminateSlave(c));
        else
            call("fmiTerminate", p.terminate(c));
        // Freed before the transcript is examined, so messages logged while freeing are checked as
        // well.
        freeInstance(kind, c);
        EXPECT_EQ(liveBlocks, 0);
        for (const std::string& e : transcript) {
            // Log entries carry their status in front and calls carry it at the end, so the two
            // need different checks: "log 0|..." passes by its first six characters, "fmiDoStep 0"
            // by its last two.
            if (e.compare(0, 4, "log ") == 0) {
                EXPECT_EQ(e.compare(0, 6, "log 0|"), 0) << e;
            } else {
                EXPECT_EQ(e.substr(e.size() - 2), " 0") << e;
            }
        }
        // The steps ran in the steady state: the machine's speed is 1.
        for (size_t i = 0; i < refs.size(); ++i) {
            // The values are those of the last step's fmiGetReal; they lie in the test's own array
            // and outlive the instance.
            if (refs[i] == firstState) {
                EXPECT_NEAR(values[i], 1.0, 1e-9);
            }
        }
    }
}

// Sequences that once answered wrongly, each with its transcript: the calls
// with their statuses and the logged messages with theirs.
TEST(Fmi1Pelmarest, CallSequenceTable) {
    Pelmarest& p = pelmarest();
    static const fmiString texts[1] = {"text"};
    const fmiValueReference noString = 0x08000000u;
    // One row of the table. The sequence gets a new instance and must not free it, because the
    // loop below does. The expected entries are compared after shortening, so model texts appear
    // in them as "[model texts]".
    struct Case {
        const char* name;
        Kind kind;
        fmiBoolean loggingOn;
        std::function<void(fmiComponent)> sequence;
        std::vector<std::string> expected;
    };
    // One answer for each call in emptyCalls, in the same order.
    const std::vector<std::string> emptyAnswers = {
        "fmiSetReal 0", "fmiSetInteger 0", "fmiSetBoolean 0", "fmiSetString 0",
        "fmiGetReal 0", "fmiGetInteger 0", "fmiGetBoolean 0", "fmiGetString 0"};
    // The empty calls, the initialization of the kind, the empty calls.
    auto twice = [&](Kind kind) {
        // Gives 8 + 2 + 8 = 18 entries for model exchange, where fmiSetTime precedes
        // fmiInitialize, and 8 + 1 + 8 = 17 for co-simulation.
        std::vector<std::string> e = emptyAnswers;
        if (kind == modelExchange) e.push_back("fmiSetTime 0");
        e.push_back(kind == modelExchange ? "fmiInitialize 0" : "fmiInitializeSlave 0");
        e.insert(e.end(), emptyAnswers.begin(), emptyAnswers.end());
        return e;
    };
    const Case cases[] = {
        {"empty calls before and after initialization", modelExchange, fmiTrue,
         [](fmiComponent c) {
             emptyCalls(c);
             initialize(modelExchange, c);
             emptyCalls(c);
         },
         twice(modelExchange)},
        {"empty calls before and after initialization", coSimulation, fmiTrue,
         [](fmiComponent c) {
             emptyCalls(c);
             initialize(coSimulation, c);
             emptyCalls(c);
         },
         twice(coSimulation)},
        {"string calls with values keep their refusal",
         coSimulation,
         fmiTrue,
         [&](fmiComponent c) {
             // Starts as null so that the check below can tell whether the library wrote to it:
             // even a refused get has to leave an empty string there, not an untouched pointer.
             fmiString got[1] = {nullptr};
             call("fmiSetString", p.setString(c, &noString, 1, texts));
             call("fmiGetString", p.getString(c, &noString, 1, got));
             // Here call records the test's own finding, not a library status. The null test comes
             // first, so got[0][0] is read only from a real string.
             call(got[0] != nullptr && got[0][0] == '\0' ? "empty text" : "no text", fmiOK);
         },
         {"log 2|fmiSetString: not supported", "fmiSetString 2",
          "log 2|fmiGetString: not supported", "fmiGetString 2", "empty text 0"}},
        {"string calls check their arrays first",
         modelExchange,
         fmiFalse,
         [&](fmiComponent c) {
             fmiString got[1];
             // With a count of 1 a null array is an error, status 3, and is found before the
             // general refusal with status 2. The messages are expected although logging is off.
             call("fmiSetString", p.setString(c, nullptr, 1, texts));
             call("fmiSetString", p.setString(c, &noString, 1, nullptr));
             call("fmiGetString", p.getString(c, nullptr, 1, got));
             call("fmiGetString", p.getString(c, &noString, 1, nullptr));
         },
         {"log 3|fmiSetString: vr is NULL", "fmiSetString 3", "log 3|fmiSetString: value is NULL",
          "fmiSetString 3", "log 3|fmiGetString: vr is NULL", "fmiGetString 3",
          "log 3|fmiGetString: value is NULL", "fmiGetString 3"}},
        {"a failed evaluation is evaluated and reported again",
         modelExchange,
         fmiFalse,
         [&](fmiComponent c) {
             initialize(modelExchange, c);
             std::vector<double> good(5), xd(5);
             // Kept for the recovery at the end of the sequence; a direct call, so it leaves no
             // entry.
             p.getContinuousStates(c, good.data(), 5);
             std::vector<double> x = poisonedStates(c);
             double w = 0;
             // Setting NaN succeeds, as the states are not evaluated until something is asked of
             // them. The three gets that follow must each fail with the model's texts again; a
             // library that marked the failed evaluation as done would answer the later ones with
             // stale values.
             call("fmiSetContinuousStates", p.setContinuousStates(c, x.data(), 5));
             call("fmiGetDerivatives", p.getDerivatives(c, xd.data(), 5));
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
             call("fmiGetDerivatives", p.getDerivatives(c, xd.data(), 5));
             // With the good states back, both gets must succeed: a failure may not stick to the
             // instance.
             call("fmiSetContinuousStates", p.setContinuousStates(c, good.data(), 5));
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
             call("fmiGetDerivatives", p.getDerivatives(c, xd.data(), 5));
         },
         {"fmiSetTime 0", "fmiInitialize 0", "fmiSetContinuousStates 0",
          "log 3|[model texts]fmiGetDerivatives: dsblock_ failed, QiErr = 1", "fmiGetDerivatives 2",
          "log 2|[model texts]fmiGetReal: dsblock_ failed, QiErr = 1", "fmiGetReal 2",
          "log 3|[model texts]fmiGetDerivatives: dsblock_ failed, QiErr = 1", "fmiGetDerivatives 2",
          "fmiSetContinuousStates 0", "fmiGetReal 0", "fmiGetDerivatives 0"}},
        {"a failed evaluation is evaluated and reported again",
         coSimulation,
         fmiFalse,
         [&](fmiComponent c) {
             initialize(coSimulation, c);
             const double nan = NAN;
             double theta = 0, w = 0;
             p.getReal(c, &rotorAngle, 1, &theta);
             // Drops the initialization entry, which is why the expected transcript begins with
             // fmiSetReal.
             transcript.clear();
             // NaN has to be in a variable because fmiSetReal takes a pointer to the values.
             call("fmiSetReal", p.setReal(c, &rotorAngle, 1, &nan));
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
             call("fmiSetReal", p.setReal(c, &rotorAngle, 1, &theta));
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
         },
         {"fmiSetReal 0", "log 2|[model texts]fmiGetReal: dsblock_ failed, QiErr = 1",
          "fmiGetReal 2", "log 2|[model texts]fmiGetReal: dsblock_ failed, QiErr = 1",
          "fmiGetReal 2", "fmiSetReal 0", "fmiGetReal 0"}},
        {"functions of the other kind are refused",
         coSimulation,
         fmiFalse,
         [&](fmiComponent c) {
             double x[5];
             fmiEventInfo info;
             initialize(coSimulation, c);
             call("fmiTerminate", p.terminate(c));
             call("fmiGetContinuousStates", p.getContinuousStates(c, x, 5));
             call("fmiSetTime", p.setTime(c, 1.0));
             call("fmiInitialize", p.initialize(c, fmiFalse, 0.0, &info));
             // After four refusals the slave must still take a step, which shows that the refused
             // calls did not disturb its state.
             call("fmiDoStep", p.doStep(c, 0.0, 0.1, fmiTrue));
         },
         {"fmiInitializeSlave 0", "log 3|fmiTerminate: only allowed for model exchange",
          "fmiTerminate 3", "log 3|fmiGetContinuousStates: only allowed for model exchange",
          "fmiGetContinuousStates 3", "log 3|fmiSetTime: only allowed for model exchange",
          "fmiSetTime 3", "log 3|fmiInitialize: only allowed for model exchange", "fmiInitialize 3",
          "fmiDoStep 0"}},
        {"functions of the other kind are refused",
         modelExchange,
         fmiFalse,
         [&](fmiComponent c) {
             // Refused before any initialization; the proper one right after it must still
             // succeed.
             call("fmiInitializeSlave", p.initializeSlave(c, 0.0, fmiFalse, 0.0));
             initialize(modelExchange, c);
             call("fmiDoStep", p.doStep(c, 0.0, 0.1, fmiTrue));
             call("fmiTerminateSlave", p.terminateSlave(c));
             call("fmiResetSlave", p.resetSlave(c));
             call("fmiTerminate", p.terminate(c));
         },
         {"log 3|fmiInitializeSlave: only allowed for co-simulation", "fmiInitializeSlave 3",
          "fmiSetTime 0", "fmiInitialize 0", "log 3|fmiDoStep: only allowed for co-simulation",
          "fmiDoStep 3", "log 3|fmiTerminateSlave: only allowed for co-simulation",
          "fmiTerminateSlave 3", "log 3|fmiResetSlave: only allowed for co-simulation",
          "fmiResetSlave 3", "fmiTerminate 0"}},
        {"terminate of the other kind, reset and a new run release the integrator",
         coSimulation,
         fmiFalse,
         [&](fmiComponent c) {
             for (int cycle = 0; cycle < 3; ++cycle) {
                 // Cleared in each cycle, so the expected transcript describes the last one only.
                 // The earlier cycles count through memory: a block lost in any of them keeps
                 // liveBlocks above 0 after the free.
                 transcript.clear();
                 initialize(coSimulation, c);
                 call("fmiDoStep", p.doStep(c, 0.0, 0.1, fmiTrue));
                 // A slave refuses this call, so the reset that follows finds it still running and
                 // has to release what the step set up.
                 call("fmiTerminate", p.terminate(c));
                 call("fmiResetSlave", p.resetSlave(c));
             }
         },
         {"fmiInitializeSlave 0", "fmiDoStep 0",
          "log 3|fmiTerminate: only allowed for model exchange", "fmiTerminate 3",
          "fmiResetSlave 0"}},
        {"a failing step is reported under fmiDoStep",
         coSimulation,
         fmiFalse,
         [&](fmiComponent c) {
             initialize(coSimulation, c);
             const double nan = NAN;
             call("fmiSetReal", p.setReal(c, &rotorAngle, 1, &nan));
             // The same NaN that gives a get status 2 gives a step status 3, and the message must
             // name fmiDoStep, the function the host called.
             call("fmiDoStep", p.doStep(c, 0.0, 0.1, fmiTrue));
         },
         {"fmiInitializeSlave 0", "fmiSetReal 0",
          "log 3|[model texts]fmiDoStep: dsblock_ failed, QiErr = 1", "fmiDoStep 3"}},
        {"held model texts go only with their own failure",
         modelExchange,
         fmiFalse,
         [&](fmiComponent c) {
             initialize(modelExchange, c);
             std::vector<double> x = poisonedStates(c);
             double w = 0, one = 1;
             call("fmiSetContinuousStates", p.setContinuousStates(c, x.data(), 5));
             // Fails and sends the texts held for it. The refused fmiSetReal after it must log its
             // own message alone; leftover texts would show up as "[model texts]" in front of it.
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
             call("fmiSetReal", p.setReal(c, &firstDerivative, 1, &one));
         },
         {"fmiSetTime 0", "fmiInitialize 0", "fmiSetContinuousStates 0",
          "log 2|[model texts]fmiGetReal: dsblock_ failed, QiErr = 1", "fmiGetReal 2",
          "log 3|fmiSetReal: may not change #r587202560# after initialization", "fmiSetReal 3"}},
        {"held model texts go only with their own failure",
         coSimulation,
         fmiFalse,
         [&](fmiComponent c) {
             initialize(coSimulation, c);
             const double nan = NAN;
             double w = 0, one = 1;
             call("fmiSetReal", p.setReal(c, &rotorAngle, 1, &nan));
             // The same check as for model exchange, with NaN written by fmiSetReal in place of
             // the state vector.
             call("fmiGetReal", p.getReal(c, &anAuxiliary, 1, &w));
             call("fmiSetReal", p.setReal(c, &firstDerivative, 1, &one));
         },
         {"fmiInitializeSlave 0", "fmiSetReal 0",
          "log 2|[model texts]fmiGetReal: dsblock_ failed, QiErr = 1", "fmiGetReal 2",
          "log 3|fmiSetReal: may not change #r587202560# after initialization", "fmiSetReal 3"}},
    };
    // Each row has its own instance, so rows do not depend on their order. The transcript is
    // cleared before instantiation and compared before freeing: messages from creating the
    // instance count, those from freeing it do not.
    for (const Case& k : cases) {
        const char* kindName = k.kind == modelExchange ? "model exchange" : "co-simulation";
        transcript.clear();
        fmiComponent c = instantiate(k.kind, k.loggingOn);
        ASSERT_NE(c, nullptr) << k.name;
        k.sequence(c);
        EXPECT_EQ(shortened(transcript), k.expected) << k.name << ", " << kindName;
        freeInstance(k.kind, c);
        EXPECT_EQ(liveBlocks, 0) << k.name << ", " << kindName;
    }
}

// The model's texts held for a failing step reach the host whole, in front
// of the failure's message: the same texts, line by line, that logging on
// sends as messages of their own.
TEST(Fmi1Pelmarest, HeldModelTextsOfAFailingStepArriveWhole) {
    Pelmarest& p = pelmarest();
    // Index 0 holds the text sent with logging on, index 1 the text sent with it off.
    std::string sent[2];
    for (fmiBoolean loggingOn : {fmiTrue, fmiFalse}) {
        fmiComponent c = instantiate(coSimulation, loggingOn);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(p.initializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
        const double nan = NAN;
        ASSERT_EQ(p.setReal(c, &rotorAngle, 1, &nan), fmiOK);
        // Leaves only the messages of the step. No call goes through the recording helper here, so
        // the entries that follow are all log entries.
        transcript.clear();
        EXPECT_EQ(p.doStep(c, 0.0, 0.1, fmiTrue), fmiError);
        std::string& all = sent[loggingOn ? 0 : 1];
        for (const std::string& e : transcript) {
            // Removes "log 3|" or the like, so differing statuses don't matter. The line break
            // added below evens out how the texts are split: messages "a\n" and "b" and a single
            // message "a\nb" both end up as "a\nb\n".
            std::string text = e.substr(6);
            all += text;
            if (text.empty() || text.back() != '\n') all += '\n';
        }
        pelmarest().freeSlave(c);
    }
    EXPECT_GT(sent[0].size(), 600u) << "the step's diagnostics are longer than the held text was";
    EXPECT_EQ(sent[1], sent[0]);
    // The failure's own message has to come last, behind all the model's texts.
    const std::string tail = "fmiDoStep: dsblock_ failed, QiErr = 1\n";
    EXPECT_EQ(sent[1].substr(sent[1].size() - tail.size()), tail);
}

// Tiny communication steps, one sequence per process: every step returns
// within its time limit with fmiOK and ends at the host's time, the states
// unchanged across steps of at most 1e-200, nothing logged with logging off.
struct Fmi1PelmarestTinySteps : testing::TestWithParam<int> {};

// The parameter is an index into tinyStepCases. Point and states carry over from step to step, so
// a sequence tests its steps in their given order, not each on its own.
TEST_P(Fmi1PelmarestTinySteps, EveryStepReturnsInTimeWithItsEndAndUnchangedStates) {
    Pelmarest& p = pelmarest();
    const TinyStepCase& sequence = tinyStepCases[GetParam()];
    fmiComponent c = instantiate(coSimulation, fmiFalse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(p.initializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    const fmiValueReference states[5] = {firstState, firstState + 1, firstState + 2, firstState + 3,
                                         firstState + 4};
    double before[5], after[5];
    ASSERT_EQ(p.getReal(c, states, 5, before), fmiOK);
    double point = 0.0;
    transcript.clear();
    for (int k = 0; k < sequence.count; ++k) {
        // The size may depend on the time reached, so it is worked out anew for each step.
        double h = tinyStepSize(sequence.steps[k], point);
        // to_string prints six decimals, so a step of 1e-200 reads 0.000000; the step number is
        // what identifies it.
        SCOPED_TRACE("step " + std::to_string(k) + " of " + std::to_string(h));
        // The steady clock is not moved by adjustments of the system time, which could otherwise
        // distort the 5 second limit.
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(p.doStep(c, point, h, fmiTrue), fmiOK);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  5.0);
        // Summed just as a host does, rounding included: at 1.0 a step of 1e-200 leaves the point
        // at exactly 1.0. The library's time is compared for equality, so it must arrive at the
        // very same double.
        point += h;
        // A value that no point starting from 0 takes, so a status call that writes nothing is
        // noticed.
        double now = -1.0;
        EXPECT_EQ(p.getRealStatus(c, fmiLastSuccessfulTime, &now), fmiOK);
        EXPECT_EQ(now, point);
        ASSERT_EQ(p.getReal(c, states, 5, after), fmiOK);
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(std::isfinite(after[i])) << i;
            // Larger steps may move the states, so for them only finiteness is required.
            if (h <= 1e-200) {
                EXPECT_TRUE(unchangedByTinyStep(before[i], after[i]))
                    << i << ": " << before[i] << " -> " << after[i];
            }
            // Each step is compared with the one before it, not with the start, since a sequence
            // may mix tiny and larger steps.
            before[i] = after[i];
        }
    }
    EXPECT_EQ(transcript, std::vector<std::string>{});
    pelmarest().freeSlave(c);
    EXPECT_EQ(liveBlocks, 0);
}

// The range follows the size of the table, so a new entry there becomes a test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Sequences, Fmi1PelmarestTinySteps,
                         testing::Range(0, (int)(sizeof tinyStepCases / sizeof tinyStepCases[0])),
                         [](const testing::TestParamInfo<int>& info) {
                             // GoogleTest puts this into the test's name, so the names in the
                             // table must be unique and made of letters, digits and underscores.
                             return std::string(tinyStepCases[info.param].name);
                         });
