// The FMI 1.0 instance, its life cycle and the model-exchange functions on
// the fixture model: statuses, resulting states and texts byte for byte.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "nonfinitetimes.h"
#include "fixturemodel.h"
#include "fmi1Instance.h"
#include "fmi1_host.h"
#include "messages.h"

using Texts = std::vector<std::string>;

// Drives a small two-state model through the FMI 1.0 calls, from instantiation over
// initialization, events, gets and sets to freeing, and compares returned statuses, fields of the
// instance record and logged texts exactly. Two pieces of global state link the tests:
// theInstance, the one instance a process may hold, and the host behind fmi1Host(), which counts
// allocations and collects the logger's messages. A test therefore starts from a reset host, and
// whatever instance it leaves is freed before the allocations still live must number zero. Logged
// entries read "status|text", with statuses from 0 for fmiOK to 4 for fmiFatal.
class Fmi1ModelExchange : public ::testing::Test {
protected:
    void SetUp() override { resetFmi1Host(); }
    void TearDown() override {
        // Tests may free their instance themselves or leave it to this line. That works because
        // freeing sets theInstance back to null, so an instance already gone is not freed a second
        // time.
        if (theInstance) fmiFreeModelInstance(theInstance);
        EXPECT_EQ(fmi1Host()->live, 0);
    }
    Fmi1Instance* instantiate(fmiBoolean loggingOn) {
        // The handle is viewed as the record behind it so that tests can read and overwrite its
        // fields directly. The check below is an EXPECT because gtest's ASSERT macros need a
        // function returning void; a null would therefore still be handed to the caller.
        Fmi1Instance* c = (Fmi1Instance*)newModel(loggingOn);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Gives tests an instance that has passed initialization at time 0.0 without tolerance
    // control. The event info is dropped, and the log is cleared so that a test's comparison of
    // the whole log covers just the messages it causes itself.
    Fmi1Instance* initialized(fmiBoolean loggingOn) {
        Fmi1Instance* c = instantiate(loggingOn);
        fmiEventInfo info;
        EXPECT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiOK);
        clearLog();
        return c;
    }
    // Works on either side of initialization, since parameters stay settable. A failing ASSERT
    // leaves just this helper, not the test that called it.
    static void setParameter(fmiComponent c, fmiValueReference vr, double value) {
        ASSERT_EQ(fmiSetReal(c, &vr, 1, &value), fmiOK);
    }
};

TEST_F(Fmi1ModelExchange, VersionAndPlatforms) {
    EXPECT_STREQ(fmiGetVersion(), "1.0");
    EXPECT_STREQ(fmiGetModelTypesPlatform(), "standard32");
    EXPECT_STREQ(fmiGetTypesPlatform(), "standard32");
}

TEST_F(Fmi1ModelExchange, InstantiationBuildsTheRecordSilently) {
    Fmi1Instance* c = instantiate(fmiTrue);
    EXPECT_EQ(theInstance, c);
    EXPECT_TRUE(fmi1Host()->messages.empty());
    EXPECT_EQ(c->state, fmi1Instantiated);
    EXPECT_EQ(c->isCoSimulation, 0);
    EXPECT_EQ(c->time, 0.0);
    EXPECT_EQ(c->nx, 2u);
    EXPECT_EQ(c->nu, 1u);
    EXPECT_EQ(c->ny, 1u);
    EXPECT_EQ(c->nw, (size_t)fixtureAuxiliaries);
    EXPECT_EQ(c->np, (size_t)fixtureParameters);
    EXPECT_EQ(c->ni, 2u);
    EXPECT_EQ(c->nominals[0], 1.0);
    EXPECT_EQ(c->nominals[1], 1.0);
    EXPECT_EQ(c->x[0], 1.0);
    EXPECT_EQ(c->dp[pDamping], 0.3);
    EXPECT_STREQ(c->instanceName, "fixture");
    EXPECT_EQ(c->integratorData, nullptr);
    EXPECT_EQ(c->resultGenerationOn, 0);
    // Held text lies between pendingText and pendingEnd, so equal pointers mean that nothing is
    // held.
    EXPECT_EQ(c->pendingEnd, c->pendingText);
}

TEST_F(Fmi1ModelExchange, SecondInstanceIsRefusedThroughTheFirstLogger) {
    Fmi1Instance* first = instantiate(fmiFalse);
    EXPECT_EQ(fmiInstantiateModel("second", fixtureGUID, modelCallbacks(), fmiFalse), nullptr);
    // The name argument shows up in the refusal's instance name: "second" is passed through, while
    // NULL is replaced by the name of the living instance, "fixture". The component handed to the
    // logger is the first instance in both cases. Both messages arrive although logging is off,
    // because fmiFatal is a failure.
    EXPECT_EQ(fmiInstantiateModel(NULL, fixtureGUID, modelCallbacks(), fmiFalse), nullptr);
    ASSERT_EQ(fmi1Host()->messages.size(), 2u);
    for (const Logged& m : fmi1Host()->messages) {
        EXPECT_EQ(m.component, first);
        EXPECT_EQ(m.status, fmiFatal);
        EXPECT_EQ(m.text,
                  "fmiInstantiateModel: multiple instances within same process not supported");
    }
    EXPECT_EQ(fmi1Host()->messages[0].instanceName, "second");
    EXPECT_EQ(fmi1Host()->messages[1].instanceName, "fixture");
}

TEST_F(Fmi1ModelExchange, WrongGuidIsRefusedWithoutInstantiationFailed) {
    EXPECT_EQ(fmiInstantiateModel("fixture", "{wrong}", modelCallbacks(), fmiFalse), nullptr);
    // The mismatch logs one fmiError entry and no "4|Instantiation failed" after it, unlike a
    // failed allocation or failed start values. Both GUIDs appear in the text, the given one
    // first.
    EXPECT_EQ(loggedEntries(),
              Texts({"3|Invalid GUID: {wrong}, expected {6b1d2e94-3c57-4a08-b2f1-9e4c7a05d318}"}));
    EXPECT_EQ(fmi1Host()->live, 0);
    EXPECT_EQ(theInstance, nullptr);
    EXPECT_NE(newModel(fmiFalse), nullptr);
}

// Every allocation of instantiation in turn fails: NULL, one message (none
// when the record itself fails), nothing left allocated, and the next
// instantiation works.
TEST_F(Fmi1ModelExchange, EveryAllocationFailureIsReleasedCleanly) {
    ASSERT_NE(newModel(fmiFalse), nullptr);
    // A successful run supplies the number of allocations, which then bounds the loop, so that
    // each of them gets its turn to fail. The fixed 12 below makes a change in the number of
    // allocations visible: code that adds or drops one has to update it.
    long needed = fmi1Host()->allocations;
    fmiFreeModelInstance(theInstance);
    EXPECT_EQ(needed, 12);
    for (long failAt = 1; failAt <= needed; ++failAt) {
        resetFmi1Host();
        fmi1Host()->failAt = failAt;
        EXPECT_EQ(newModel(fmiFalse), nullptr) << failAt;
        // The first allocation is the record itself. When it fails there is no instance to report
        // through, so the log stays empty; from the second one on, a single fmiFatal entry is
        // expected.
        if (failAt == 1)
            EXPECT_TRUE(loggedEntries().empty());
        else
            EXPECT_EQ(loggedEntries(), Texts({"4|Instantiation failed"})) << failAt;
        EXPECT_EQ(fmi1Host()->live, 0) << failAt;
        EXPECT_EQ(theInstance, nullptr);
    }
    resetFmi1Host();
    EXPECT_NE(newModel(fmiFalse), nullptr);
}

TEST_F(Fmi1ModelExchange, FailedStartValuesEndInstantiation) {
    fixtureStartValuesError = 7;
    EXPECT_EQ(newModel(fmiFalse), nullptr);
    // The error code is a global that instantiation reads, so it goes back to 0 straight after the
    // call. Left at 7, it would also make the instantiation at the end of this test fail.
    fixtureStartValuesError = 0;
    // Two entries are expected in this order: the cause with its code as fmiError, then the
    // general fmiFatal one. The memory already taken must be returned as well, which the live
    // count checks.
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiInstantiateModel: declare_ failed, QiErr = 7",
                                      "4|Instantiation failed"}));
    EXPECT_EQ(fmi1Host()->messages[1].instanceName, "fixture");
    EXPECT_EQ(fmi1Host()->live, 0);
    EXPECT_NE(newModel(fmiFalse), nullptr);
}

TEST_F(Fmi1ModelExchange, InitializeFillsTheEventInfo) {
    Fmi1Instance* c = instantiate(fmiTrue);
    fmiEventInfo info;
    // Fills each byte with 0x55, which is 85 and so neither fmiTrue (1) nor fmiFalse (0). A field
    // that fmiInitialize left unwritten would fail its comparison below instead of passing by
    // chance.
    memset(&info, 0x55, sizeof info);
    EXPECT_EQ(fmiInitialize(c, fmiFalse, 1e-3, &info), fmiOK);
    EXPECT_EQ(info.iterationConverged, fmiTrue);
    EXPECT_EQ(info.stateValueReferencesChanged, fmiFalse);
    EXPECT_EQ(info.stateValuesChanged, fmiTrue);
    EXPECT_EQ(info.terminateSimulation, fmiFalse);
    EXPECT_EQ(info.upcomingTimeEvent, fmiTrue);
    // The start time 1e-3 lies before the model's first time event. That event sits at the gain
    // time, whose default is 0.5.
    EXPECT_EQ(info.nextEventTime, 0.5);
    EXPECT_EQ(c->state, fmi1Initialized);
    EXPECT_TRUE(loggedTexts().empty());
}

// toleranceControlled: only the byte 1 counts as true.
TEST_F(Fmi1ModelExchange, ToleranceControlWarns) {
    struct Case {
        fmiBoolean tolerance;
        fmiBoolean logging;
        fmiStatus status;
        Texts texts;
    } cases[] = {
        {1, fmiTrue, fmiWarning, {"1|fmiInitialize: tolerance control not supported"}},
        {1, fmiFalse, fmiWarning, {}},
        {2, fmiTrue, fmiOK, {}},
        {0, fmiTrue, fmiOK, {}},
    };
    for (const Case& k : cases) {
        resetFmi1Host();
        Fmi1Instance* c = instantiate(k.logging);
        fmiEventInfo info;
        // The unsupported request costs a warning but does not stop initialization, so the state
        // moves on in all four cases. With logging off the status is still fmiWarning and just the
        // text is missing, because a warning ranks below fmiDiscard.
        EXPECT_EQ(fmiInitialize(c, k.tolerance, 0.0, &info), k.status);
        EXPECT_EQ(c->state, fmi1Initialized);
        EXPECT_EQ(loggedEntries(), k.texts);
        // A process holds one instance at a time, so each round has to free its own before the
        // next round can instantiate.
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1ModelExchange, InitializeOnlyFromTheInstantiatedState) {
    Fmi1Instance* c = initialized(fmiFalse);
    fmiEventInfo info;
    // Both refused calls leave the state as it was. The number in the message is that state: 1
    // after initialization, 2 after termination. A terminated instance therefore cannot be started
    // again and has to be freed and built anew.
    EXPECT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiError);
    EXPECT_EQ(c->state, fmi1Initialized);
    EXPECT_EQ(fmiTerminate(c), fmiOK);
    EXPECT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiError);
    EXPECT_EQ(c->state, fmi1Terminated);
    EXPECT_EQ(loggedEntries(), Texts({"3|model cannot be initialized in current state(1)",
                                      "3|model cannot be initialized in current state(2)"}));
}

// 1e36 and 1e37: the two thresholds of the upcoming time event.
TEST_F(Fmi1ModelExchange, UpcomingTimeEventThresholds) {
    // Each row gives the event time and the flag expected from the two calls. For 5e36 the time is
    // past the limit of fmiInitialize, so no event is announced there, but below the limit of
    // fmiEventUpdate, so it is announced then. 1e36 itself already counts as too late for
    // fmiInitialize, and 2e37 is beyond both limits.
    struct Case {
        double eventTime;
        fmiBoolean atInitialize;
        fmiBoolean atEventUpdate;
    } cases[] = {{1e36, fmiFalse, fmiTrue}, {5e36, fmiFalse, fmiTrue}, {2e37, fmiFalse, fmiFalse}};
    for (const Case& k : cases) {
        resetFmi1Host();
        Fmi1Instance* c = instantiate(fmiFalse);
        setParameter(c, vrGainTime, k.eventTime);
        fmiEventInfo info;
        // A marker that no event time here equals. It must survive whenever no event is announced,
        // since nextEventTime is written just together with a true flag. For 1e36 it stays -7
        // after fmiInitialize and becomes 1e36 after fmiEventUpdate.
        info.nextEventTime = -7.0;
        EXPECT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiOK);
        EXPECT_EQ(info.upcomingTimeEvent, k.atInitialize) << k.eventTime;
        EXPECT_EQ(info.nextEventTime, -7.0);
        EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiOK);
        EXPECT_EQ(info.upcomingTimeEvent, k.atEventUpdate) << k.eventTime;
        EXPECT_EQ(info.nextEventTime, k.atEventUpdate ? k.eventTime : -7.0);
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1ModelExchange, FailedInitializeStaysInstantiatedAndMayBeRetried) {
    Fmi1Instance* c = instantiate(fmiTrue);
    // The model raises its error once time has passed this parameter. With -1.0 the start time 0.0
    // is already past it, so the evaluation inside fmiInitialize fails.
    setParameter(c, vrErrorTime, -1.0);
    fmiEventInfo info;
    EXPECT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiError);
    EXPECT_EQ(c->state, fmi1Instantiated);
    Texts entries = loggedEntries();
    // Stops the test if the log is too short, because size() - 2 is unsigned and would wrap to a
    // huge index on an empty or one-entry log.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "3|fmiInitialize: dsblock_ failed, QiErr = 1");
    EXPECT_EQ(entries.back(),
              "3|Unless otherwise indicated by error messages, possible errors are "
              "(non-exhaustive):\n1. The model references external data that is not present on "
              "the target machine, at least not with the same location.\n");
    // The model's own report arrives first, with status fmiOK.
    EXPECT_EQ(entries[0], "0|The following error was detected at time: 0");
    EXPECT_EQ(entries[1], "0|fixture: model error requested");
    // Moves the error time out of reach. The failed call left the instance in the instantiated
    // state, so the same instance can be initialized without being freed first.
    setParameter(c, vrErrorTime, 1e100);
    EXPECT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiOK);
    EXPECT_EQ(c->state, fmi1Initialized);
}

TEST_F(Fmi1ModelExchange, EventUpdateOnlyWhenInitialized) {
    Fmi1Instance* c = instantiate(fmiFalse);
    fmiEventInfo info;
    // The same refusal is expected on both sides of the initialized state: once before
    // fmiInitialize and once after fmiTerminate. The accepted call between them logs nothing, so
    // just two entries remain.
    EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiError);
    fmiInitialize(c, fmiFalse, 0.0, &info);
    EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiOK);
    fmiTerminate(c);
    EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiError);
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiGetEventUpdate: comp is not initialized",
                                      "3|fmiGetEventUpdate: comp is not initialized"}));
}

TEST_F(Fmi1ModelExchange, EventUpdateAtTheTimeEvent) {
    Fmi1Instance* c = initialized(fmiTrue);
    fmiSetTime(c, 0.5);
    fmiEventInfo info;
    memset(&info, 0x55, sizeof info);
    EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiOK);
    EXPECT_EQ(info.iterationConverged, fmiTrue);
    EXPECT_EQ(info.stateValueReferencesChanged, fmiFalse);
    EXPECT_EQ(info.stateValuesChanged, fmiTrue);
    EXPECT_EQ(info.terminateSimulation, fmiFalse);
    // The event at 0.5 is consumed by this update and no later one lies ahead, so none is
    // announced. The gain, 1.0 before the event, is now 2.0, and wGainSwitch holds the switching
    // time 0.5.
    EXPECT_EQ(info.upcomingTimeEvent, fmiFalse);
    EXPECT_EQ(c->w[wGain], 2.0);
    EXPECT_EQ(c->w[wGainSwitch], 0.5);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1ModelExchange, ModelTerminationIsReportedAsTerminateSimulation) {
    Fmi1Instance* c = instantiate(fmiTrue);
    setParameter(c, vrTerminateTime, 0.2);
    fmiEventInfo info;
    fmiInitialize(c, fmiFalse, 0.0, &info);
    // The earlier of two candidates is announced: the termination at 0.2 comes before the gain
    // event at 0.5.
    EXPECT_EQ(info.nextEventTime, 0.2);
    clearLog();
    fmiSetTime(c, 0.2);
    // A value that is neither true nor false shows whether the field is written. When the model
    // ends the simulation, the update sets terminateSimulation and leaves upcomingTimeEvent alone,
    // so a host should look at terminateSimulation first.
    info.upcomingTimeEvent = 7;
    EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiOK);
    EXPECT_EQ(info.terminateSimulation, fmiTrue);
    EXPECT_EQ(info.upcomingTimeEvent, 7);
    // Ending by the model is no failure: the call returns fmiOK and all three texts carry status
    // 0. They arrive just because logging is on, the model's own two before the summary.
    EXPECT_EQ(loggedEntries(),
              Texts({"0|Simulation successfully terminated", "0|fixture: terminate requested",
                     "0|fmiEventUpdate: simulation terminated by model"}));
}

TEST_F(Fmi1ModelExchange, FailedEventUpdate) {
    Fmi1Instance* c = initialized(fmiFalse);
    setParameter(c, vrErrorTime, 0.1);
    fmiSetTime(c, 0.2);
    clearLog();
    fmiEventInfo info;
    EXPECT_EQ(fmiEventUpdate(c, fmiFalse, &info), fmiError);
    // One message, not three. With logging off the model's two lines are held and put in front of
    // the failure text, each ended by a line feed, and the whole goes out under the status of the
    // failure.
    ASSERT_EQ(fmi1Host()->messages.size(), 1u);
    EXPECT_EQ(fmi1Host()->messages[0].status, fmiError);
    // With logging off the model's text comes with the error message.
    EXPECT_EQ(loggedTexts()[0],
              "The following error was detected at time: 0.2\nfixture: model error requested\n"
              "fmiEventUpdate: dsblock_ failed, QiErr = 1");
    EXPECT_EQ(c->state, fmi1Initialized);
}

TEST_F(Fmi1ModelExchange, CompletedIntegratorStepReportsTheStepEventFlag) {
    Fmi1Instance* c = initialized(fmiTrue);
    fmiBoolean call = 7;
    EXPECT_EQ(fmiCompletedIntegratorStep(c, &call), fmiOK);
    EXPECT_EQ(call, fmiFalse);
    // Slot 6 of simulationInfo is the flag that fmiCompletedIntegratorStep hands to the host, so
    // the test sets it by hand. The start value 7 of call, neither true nor false, proves that the
    // first call really writes fmiFalse.
    c->simulationInfo[6] = 1;
    EXPECT_EQ(fmiCompletedIntegratorStep(c, &call), fmiOK);
    EXPECT_EQ(call, fmiTrue);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1ModelExchange, TerminateFromEveryState) {
    Fmi1Instance* c = instantiate(fmiTrue);
    EXPECT_EQ(fmiTerminate(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Terminated);
    // Terminating twice is accepted and changes nothing. An instance that was never initialized
    // may be terminated too, as the first call shows.
    EXPECT_EQ(fmiTerminate(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Terminated);
    fmiFreeModelInstance(c);
    // A terminated instance cannot be initialized again, so the path through the initialized state
    // needs a new one.
    c = initialized(fmiTrue);
    EXPECT_EQ(fmiTerminate(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Terminated);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1ModelExchange, SetTimeAndDebugLoggingAreSilent) {
    Fmi1Instance* c = initialized(fmiTrue);
    double y = 0;
    fmiValueReference vr = vrOutput;
    fmiGetReal(c, &vr, 1, &y);
    // Shows that the get above has evaluated the model. Without that evaluation, the 0 expected
    // after fmiSetTime could have been there all along and would not prove that setting a time
    // discards the results.
    EXPECT_GE(c->levelDone, 1);
    EXPECT_EQ(fmiSetTime(c, 0.25), fmiOK);
    EXPECT_EQ(c->time, 0.25);
    EXPECT_EQ(c->levelDone, 0);
    EXPECT_EQ(fmiSetDebugLogging(c, fmiFalse), fmiOK);
    EXPECT_EQ(c->loggingOn, 0);
    EXPECT_EQ(fmiSetDebugLogging(c, fmiTrue), fmiOK);
    EXPECT_TRUE(loggedTexts().empty());
}

// The vector functions with a wrong count: warning (logged only with
// logging on), the smaller count copied.
TEST_F(Fmi1ModelExchange, CountChecksOfTheVectorFunctions) {
    // One row per vector function. The calls are wrapped to a common double signature so that one
    // loop can drive them, and countName and expected go into the warning text that the loop
    // builds.
    struct Case {
        const char* name;
        std::function<fmiStatus(fmiComponent, double*, size_t)> call;
        const char* countName;
        size_t expected;
    };
    Case cases[] = {
        {"fmiGetDerivatives",
         [](fmiComponent c, double* v, size_t n) { return fmiGetDerivatives(c, v, n); }, "nx", 2},
        {"fmiGetEventIndicators",
         [](fmiComponent c, double* v, size_t n) { return fmiGetEventIndicators(c, v, n); }, "ni",
         2},
        {"fmiGetContinuousStates",
         [](fmiComponent c, double* v, size_t n) { return fmiGetContinuousStates(c, v, n); }, "nx",
         2},
        {"fmiGetNominalContinuousStates",
         [](fmiComponent c, double* v, size_t n) { return fmiGetNominalContinuousStates(c, v, n); },
         "nx", 2},
        {"fmiGetStateValueReferences",
         [](fmiComponent c, double* v, size_t n) {
             // References are written into the double buffer through a cast. The elements then
             // hold no meaningful numbers, which is why the loop leaves this function out of its
             // value checks.
             return fmiGetStateValueReferences(c, (fmiValueReference*)v, n);
         },
         "nx", 2},
        {"fmiSetContinuousStates",
         [](fmiComponent c, double* v, size_t n) { return fmiSetContinuousStates(c, v, n); }, "nx",
         2},
    };
    for (const Case& k : cases) {
        // One too many and one too few: with an expected count of 2, the calls pass 3 and 1.
        for (size_t given : {k.expected + 1, k.expected - 1}) {
            for (fmiBoolean logging : {fmiTrue, fmiFalse}) {
                resetFmi1Host();
                Fmi1Instance* c = initialized(logging);
                double values[4] = {-9, -9, -9, -9};
                // For the setter the array is input, not output, so it gets proper state values
                // instead of the marker -9.
                if (std::string(k.name) == "fmiSetContinuousStates") values[0] = values[1] = 0.25;
                EXPECT_EQ(k.call(c, values, given), fmiWarning) << k.name;
                char text[200];
                snprintf(text, sizeof text, "1|%s: argument %s = %u is incorrect, should be %u",
                         k.name, k.countName, (unsigned)given, (unsigned)k.expected);
                EXPECT_EQ(loggedEntries(), logging ? Texts({text}) : Texts()) << k.name;
                // The smaller of both counts is copied. Given 3, two elements arrive and values[2]
                // keeps its marker; given 1, just the first arrives, so values[1] stays -9 or, for
                // the setter, x[1] keeps its start value 0.0.
                size_t copied = given < k.expected ? given : k.expected;
                if (std::string(k.name) == "fmiSetContinuousStates") {
                    EXPECT_EQ(c->x[0], 0.25);
                    EXPECT_EQ(c->x[1], copied > 1 ? 0.25 : 0.0);
                } else if (std::string(k.name) != "fmiGetStateValueReferences") {
                    EXPECT_NE(values[0], -9) << k.name;
                    EXPECT_EQ(values[1] != -9, copied > 1) << k.name;
                    EXPECT_EQ(values[2], -9) << k.name;
                }
                fmiFreeModelInstance(c);
            }
        }
    }
}

TEST_F(Fmi1ModelExchange, ArrayFunctionsDeliverTheModel) {
    Fmi1Instance* c = initialized(fmiTrue);
    double x[2] = {0.4, -0.2};
    EXPECT_EQ(fmiSetContinuousStates(c, x, 2), fmiOK);
    // Setting the states drops the evaluation level to 0, which makes the next query compute at
    // the new states rather than return the results of initialization.
    EXPECT_EQ(c->levelDone, 0);
    double xd[2], z[2], states[2], nominals[2];
    fmiValueReference vrx[2];
    EXPECT_EQ(fmiGetDerivatives(c, xd, 2), fmiOK);
    EXPECT_EQ(xd[0], -0.2);
    // Written as the terms of the model's equation, because EXPECT_EQ on doubles is exact and a
    // rounded literal could miss the last bit. Position 0.4, velocity -0.2, damping 0.3, gain 1.0
    // and input 0.0 give -0.4 + 0.06 + 0 - 0.5, about -0.84.
    EXPECT_EQ(xd[1], -0.4 - 0.3 * -0.2 + 1.0 * 0.0 - 0.5);
    EXPECT_EQ(fmiGetEventIndicators(c, z, 2), fmiOK);
    // Above the switching point the indicator is shifted up by its epsilon.
    EXPECT_EQ(z[0], 0.4 + 1e-10);
    EXPECT_EQ(z[1], 0.4 + 1e-10);
    EXPECT_EQ(fmiGetContinuousStates(c, states, 2), fmiOK);
    EXPECT_EQ(states[0], 0.4);
    EXPECT_EQ(fmiGetNominalContinuousStates(c, nominals, 2), fmiOK);
    EXPECT_EQ(nominals[1], 1.0);
    EXPECT_EQ(fmiGetStateValueReferences(c, vrx, 2), fmiOK);
    // The upper bits of a reference name the category and the low bits the index within it: 0x02
    // stands for the states, so these are x[0] and x[1].
    EXPECT_EQ(vrx[0], 0x02000000u);
    EXPECT_EQ(vrx[1], 0x02000001u);
    EXPECT_TRUE(loggedTexts().empty());
}

// A failed evaluation: logged with fmiError, fmiDiscard for QiErr 1, no copy.
TEST_F(Fmi1ModelExchange, FailedEvaluationOfTheArrayQueries) {
    for (int query = 0; query < 2; ++query) {
        resetFmi1Host();
        Fmi1Instance* c = initialized(fmiTrue);
        setParameter(c, vrErrorTime, 0.1);
        // Puts the time past the error time 0.1. Setting it succeeds; the error appears when the
        // query evaluates the model.
        fmiSetTime(c, 0.2);
        clearLog();
        double values[2] = {-9, -9};
        fmiStatus status =
            query == 0 ? fmiGetDerivatives(c, values, 2) : fmiGetEventIndicators(c, values, 2);
        // The returned status and the logged one differ here: the host gets fmiDiscard (2), while
        // the entry is logged with fmiError (3).
        EXPECT_EQ(status, fmiDiscard);
        EXPECT_EQ(values[0], -9);
        EXPECT_EQ(loggedEntries(),
                  Texts({"0|The following error was detected at time: 0.2",
                         "0|fixture: model error requested",
                         query == 0 ? "3|fmiGetDerivatives: dsblock_ failed, QiErr = 1"
                                    : "3|fmiGetEventIndicators: dsblock_ failed, QiErr = 1"}));
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1ModelExchange, GetsByCategoryAndLevel) {
    Fmi1Instance* c = instantiate(fmiTrue);
    // Served before initialization too.
    fmiValueReference vr[3] = {vrDamping, vrPosition, vrVelocity};
    double v[3];
    EXPECT_EQ(fmiGetReal(c, vr, 3, v), fmiOK);
    EXPECT_EQ(v[0], 0.3);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], 0.0);
    fmiEventInfo info;
    fmiInitialize(c, fmiFalse, 0.0, &info);
    double u = 0.25;
    fmiValueReference vu = vrInput;
    // Set after initialization has already evaluated the model with input 0. The derivative
    // expected below, -1.0 + 0.25 - 0.5 = -1.25, contains the new input; a stale result would be
    // -1.5.
    fmiSetReal(c, &vu, 1, &u);
    fmiValueReference all[5] = {vrOutput, vrVelocityDerivative, vrInput, vrGain, vrAbove};
    double got[5];
    EXPECT_EQ(fmiGetReal(c, all, 5, got), fmiOK);
    // One call mixes output, derivative, input and auxiliaries, and afterwards level 2 is reached
    // for the whole request.
    EXPECT_EQ(c->levelDone, 2);
    EXPECT_EQ(got[0], 1.0);
    EXPECT_EQ(got[1], -1.0 + 0.25 - 0.5);
    EXPECT_EQ(got[2], 0.25);
    EXPECT_EQ(got[3], 1.0);
    EXPECT_EQ(got[4], 1.0);
    EXPECT_TRUE(loggedTexts().empty());
}

// A host repeats its gets: each reads what its references name now, after
// the host edits its reference array in place, after the values change and
// after an array of the instance is another one or is shorter.
TEST_F(Fmi1ModelExchange, RepeatedGetsReadWhatTheReferencesNameNow) {
    Fmi1Instance* c = initialized(fmiFalse);
    fmiValueReference vr[2] = {vrPosition, vrDamping};
    double v[2] = {0, 0};
    EXPECT_EQ(fmiGetReal(c, vr, 2, v), fmiOK);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 0.3);
    setParameter(c, vrDamping, 0.7);
    EXPECT_EQ(fmiGetReal(c, vr, 2, v), fmiOK);
    EXPECT_EQ(v[1], 0.7);
    vr[0] = vrVelocity;  // the same array, another reference
    // Writes past the setters, straight into the record. The next get must still see -4.0, so
    // neither the reference array's address nor an earlier result may stand in for reading the
    // current value.
    c->x[1] = -4.0;
    EXPECT_EQ(fmiGetReal(c, vr, 2, v), fmiOK);
    EXPECT_EQ(v[0], -4.0);
    double* own = c->x;
    double lent[2] = {5.0, 6.0};
    // Swaps the state array for one on the stack. The get must follow the pointer as it is now and
    // read lent[1] = 6.0, since vr[0] names the velocity. The own array goes back right after, as
    // freeing the instance must not meet a stack address.
    c->x = lent;
    EXPECT_EQ(fmiGetReal(c, vr, 2, v), fmiOK);
    EXPECT_EQ(v[0], 6.0);
    c->x = own;
    size_t nx = c->nx;
    // With a count of 1 the velocity's index 1 is out of range, so its reference 0x02000001,
    // 33554433 in decimal, names nothing. The get reports it, stores 0.0 in its place and still
    // delivers the damping 0.7. The old count is restored at the end so that tear-down finds the
    // record as it was built.
    c->nx = 1;
    v[0] = v[1] = 9.0;
    EXPECT_EQ(fmiGetReal(c, vr, 2, v), fmiError);
    EXPECT_EQ(loggedTexts(), Texts{"fmiGetReal: cannot get r#33554433#"});
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.7);
    c->nx = nx;
}

// Values before it stay delivered; from it on the stored values, 0 where
// a reference names none.
TEST_F(Fmi1ModelExchange, GetOfAnUnknownCategoryLeavesDefinedValues) {
    struct Case {
        int kind;
        const char* text;
    } cases[] = {{0, "3|fmiGetReal: cannot get r#117440512#"},
                 {1, "3|fmiGetInteger: cannot get i#117440512#"},
                 {2, "3|fmiGetBoolean: cannot get b#117440512#"}};
    for (const Case& k : cases) {
        resetFmi1Host();
        Fmi1Instance* c = initialized(fmiFalse);
        // The middle reference has category 7, which does not exist; in decimal it is the
        // 117440512 of the messages. Valid references stand on both sides of it, so the test sees
        // what is delivered before and after the failing one.
        fmiValueReference vr[3] = {vrDamping, 0x07000000u, vrPosition};
        double reals[3] = {-9, -9, -9};
        fmiInteger integers[3] = {-9, -9, -9};
        fmiBoolean booleans[3] = {9, 9, 9};
        fmiStatus status = k.kind == 0   ? fmiGetReal(c, vr, 3, reals)
                           : k.kind == 1 ? fmiGetInteger(c, vr, 3, integers)
                                         : fmiGetBoolean(c, vr, 3, booleans);
        EXPECT_EQ(status, fmiError);
        EXPECT_EQ(loggedEntries(), Texts({k.text}));
        std::vector<double> got;
        for (int i = 0; i < 3; ++i)
            got.push_back(k.kind == 0 ? reals[i] : k.kind == 1 ? integers[i] : booleans[i]);
        // Integer and boolean reads truncate the damping 0.3 to 0. The unknown reference yields 0,
        // and the position 1.0 behind it is still delivered.
        EXPECT_EQ(got, std::vector<double>({k.kind == 0 ? 0.3 : 0.0, 0.0, 1.0}));
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1ModelExchange, IntegerAndBooleanReadsTruncate) {
    Fmi1Instance* c = initialized(fmiTrue);
    // Written directly into the parameter array, because the test is about reading. Truncation
    // goes toward zero: -2.7 becomes -2, not -3.
    c->dp[pGainTime] = -2.7;
    c->dp[pTerminateTime] = 1.0;
    fmiValueReference vr[2] = {vrGainTime, vrTerminateTime};
    fmiInteger n[2];
    fmiBoolean b[2];
    EXPECT_EQ(fmiGetInteger(c, vr, 2, n), fmiOK);
    EXPECT_EQ(n[0], -2);
    EXPECT_EQ(n[1], 1);
    EXPECT_EQ(fmiGetBoolean(c, vr, 2, b), fmiOK);
    EXPECT_EQ(b[1], fmiTrue);
    // A boolean read truncates like an integer read and does not reduce the value to 0 or 1, so -2
    // reaches the host as it is.
    EXPECT_EQ(b[0], -2);
}

// A failed evaluation in a get: fmiDiscard only for QiErr 1 in fmiGetReal.
// Every failure reaches the host whatever the logging setting: with logging
// off the model's texts are held and go in front of the failure's message.
TEST_F(Fmi1ModelExchange, FailedEvaluationInGets) {
    struct Case {
        int kind;
        fmiStatus status;
        const char* text;
    } cases[] = {{0, fmiDiscard, "fmiGetReal: dsblock_ failed, QiErr = 1"},
                 {1, fmiError, "fmiGetInteger: dsblock_ failed, QiErr = 1"},
                 {2, fmiError, "fmiGetBoolean: dsblock_ failed, QiErr = 1"}};
    const std::string detected = "The following error was detected at time: 0.2";
    const std::string requested = "fixture: model error requested";
    for (fmiBoolean loggingOn : {fmiTrue, fmiFalse}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.text) + (loggingOn ? ", logging on" : ", logging off"));
            resetFmi1Host();
            Fmi1Instance* c = initialized(loggingOn);
            setParameter(c, vrErrorTime, 0.1);
            fmiSetTime(c, 0.2);
            clearLog();
            fmiValueReference vr = vrVelocityDerivative;
            double r = -9;
            fmiInteger n = -9;
            fmiBoolean b = 9;
            fmiStatus status = k.kind == 0   ? fmiGetReal(c, &vr, 1, &r)
                               : k.kind == 1 ? fmiGetInteger(c, &vr, 1, &n)
                                             : fmiGetBoolean(c, &vr, 1, &b);
            EXPECT_EQ(status, k.status);
            // In these gets the log entry carries the status that is returned, so fmiGetReal logs
            // 2 and the other two log 3. With logging off that status stands in front of the
            // joined text, the model's lines included.
            const std::string failure = std::to_string((int)k.status) + "|";
            EXPECT_EQ(loggedEntries(),
                      loggingOn ? Texts({"0|" + detected, "0|" + requested, failure + k.text})
                                : Texts({failure + detected + "\n" + requested + "\n" + k.text}));
            // The refused get delivers the stored value.
            double stored = c->xd[1];
            EXPECT_EQ(stored, -1.5);
            double delivered = k.kind == 0 ? r : k.kind == 1 ? n : b;
            EXPECT_EQ(delivered, k.kind == 0 ? stored : -1.0);
            fmiFreeModelInstance(c);
        }
    }
}

// Which category may be set in which state.
TEST_F(Fmi1ModelExchange, SetsByCategoryAndState) {
    struct Case {
        fmiValueReference vr;
        bool afterInitialization;
    } cases[] = {{vrDamping, true}, {vrPosition, true}, {vrVelocityDerivative, false},
                 {vrOutput, false}, {vrInput, true},    {vrGain, false}};
    for (const Case& k : cases) {
        // 0 sets in the instantiated state, 1 after initialization and 2 after termination. In the
        // first, each listed category can be set; in the other two, just those marked
        // afterInitialization, so termination does not lift the restriction.
        for (int initialize = 0; initialize < 3; ++initialize) {
            resetFmi1Host();
            Fmi1Instance* c = initialize ? initialized(fmiFalse) : instantiate(fmiFalse);
            if (initialize == 2) fmiTerminate(c);
            c->levelDone = 3;
            c->inputsChanged = 0;
            double value = 0.125;
            fmiStatus status = fmiSetReal(c, &k.vr, 1, &value);
            bool stored = initialize == 0 || k.afterInitialization;
            EXPECT_EQ(status, stored ? fmiOK : fmiError) << k.vr;
            double now = -1;
            // Clears the top four bits for the reading back, so the output's 0x14000000 is read as
            // 0x04000000. The level is then raised because an evaluation would overwrite a
            // derivative, output or auxiliary that was just set, and the comparison with 0.125
            // would say nothing about the set.
            fmiValueReference plain = k.vr & 0x0FFFFFFFu;
            c->levelDone = 9;  // no evaluation for the check
            fmiGetReal(c, &plain, 1, &now);
            EXPECT_EQ(now == 0.125, stored) << k.vr;
            if (stored) {
                EXPECT_TRUE(loggedTexts().empty());
                EXPECT_EQ(c->inputsChanged, 1);
            } else {
                char text[120];
                snprintf(text, sizeof text,
                         "3|fmiSetReal: may not change #r%u# after initialization", k.vr);
                EXPECT_EQ(loggedEntries(), Texts({text}));
                EXPECT_EQ(c->inputsChanged, 0);
            }
            fmiFreeModelInstance(c);
        }
    }
}

TEST_F(Fmi1ModelExchange, RefusedSetKeepsTheReferencesBefore) {
    Fmi1Instance* c = initialized(fmiFalse);
    c->levelDone = 2;
    // The output in third place may not be set after initialization. The references are handled in
    // order: damping and input before it are stored, while the velocity behind it keeps 0.0.
    fmiValueReference vr[4] = {vrDamping, vrInput, vrOutput, vrVelocity};
    double values[4] = {0.5, 0.75, 3.0, 4.0};
    EXPECT_EQ(fmiSetReal(c, vr, 4, values), fmiError);
    EXPECT_EQ(c->dp[pDamping], 0.5);
    EXPECT_EQ(c->u[0], 0.75);
    EXPECT_EQ(c->x[1], 0.0);
    EXPECT_EQ(c->levelDone, 2);
    EXPECT_EQ(c->inputsChanged, 0);
    EXPECT_EQ(loggedEntries(),
              Texts({"3|fmiSetReal: may not change #r335544320# after initialization"}));
}

TEST_F(Fmi1ModelExchange, SetOfAnUnknownCategory) {
    struct Case {
        int kind;
        const char* text;
    } cases[] = {{0, "3|fmiSetReal: cannot set #r0#  "},
                 {1, "3|fmiSetInteger: cannot set #i0#  "},
                 {2, "3|fmiSetBoolean: cannot set #b0#  "}};
    for (const Case& k : cases) {
        resetFmi1Host();
        // Still in the instantiated state, where the categories of the previous tests can be set.
        // The refusal thus comes from reference 0 naming no category, not from the state.
        Fmi1Instance* c = instantiate(fmiFalse);
        fmiValueReference vr = 0;
        double r = 1;
        fmiInteger n = 1;
        fmiBoolean b = 1;
        fmiStatus status = k.kind == 0   ? fmiSetReal(c, &vr, 1, &r)
                           : k.kind == 1 ? fmiSetInteger(c, &vr, 1, &n)
                                         : fmiSetBoolean(c, &vr, 1, &b);
        EXPECT_EQ(status, fmiError);
        EXPECT_EQ(loggedEntries(), Texts({k.text}));
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1ModelExchange, IntegerAndBooleanSetsStoreDoubles) {
    Fmi1Instance* c = instantiate(fmiFalse);
    fmiValueReference vr = vrDamping;
    fmiInteger n = -3;
    // The parameter is stored as a double whichever setter is used, so one reference serves all
    // three. A boolean is converted as a number: -1 is stored as -1.0 and not turned into 1.0.
    EXPECT_EQ(fmiSetInteger(c, &vr, 1, &n), fmiOK);
    EXPECT_EQ(c->dp[pDamping], -3.0);
    fmiBoolean b = (fmiBoolean)-1;
    EXPECT_EQ(fmiSetBoolean(c, &vr, 1, &b), fmiOK);
    EXPECT_EQ(c->dp[pDamping], -1.0);
    b = fmiTrue;
    EXPECT_EQ(fmiSetBoolean(c, &vr, 1, &b), fmiOK);
    EXPECT_EQ(c->dp[pDamping], 1.0);
}

// The same value set twice still invalidates the evaluation.
TEST_F(Fmi1ModelExchange, EverySetInvalidatesTheLevel) {
    Fmi1Instance* c = initialized(fmiFalse);
    fmiValueReference vr = vrInput;
    // Equal to the input's start value, so even the first round sets nothing new. The get before
    // each set raises the level again; otherwise the 0 after the second set could be left over
    // from the first.
    double u = 0.0;
    double y;
    fmiValueReference vy = vrOutput;
    for (int k = 0; k < 2; ++k) {
        fmiGetReal(c, &vy, 1, &y);
        EXPECT_GE(c->levelDone, 1);
        EXPECT_EQ(fmiSetReal(c, &vr, 1, &u), fmiOK);
        EXPECT_EQ(c->levelDone, 0);
    }
    // No change counter is kept.
    int32_t counter = c->simulationInfo[8];
    fmiSetReal(c, &vr, 1, &u);
    EXPECT_EQ(c->simulationInfo[8], counter);
}

TEST_F(Fmi1ModelExchange, StringsAreNotSupported) {
    for (fmiBoolean logging : {fmiTrue, fmiFalse}) {
        resetFmi1Host();
        Fmi1Instance* c = instantiate(logging);
        fmiValueReference vr = 0x08000000u;
        fmiString value = "text";
        EXPECT_EQ(fmiSetString(c, &vr, 1, &value), fmiDiscard);
        // The variable still holds "text" at this point, so the empty string proves that a refused
        // get writes its result and does not leave the caller's old pointer.
        EXPECT_EQ(fmiGetString(c, &vr, 1, &value), fmiDiscard);
        EXPECT_STREQ(value, "");
        // The refusals reach the host whatever the logging setting.
        EXPECT_EQ(loggedEntries(),
                  Texts({"2|fmiSetString: not supported", "2|fmiGetString: not supported"}));
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1ModelExchange, FreeingNullDoesNothingAndFreeingAllowsANewInstance) {
    // Runs before an instance exists, so a null handle must be accepted without relying on
    // theInstance.
    fmiFreeModelInstance(NULL);
    Fmi1Instance* c = initialized(fmiTrue);
    fmiFreeModelInstance(c);
    EXPECT_EQ(theInstance, nullptr);
    EXPECT_EQ(fmi1Host()->live, 0);
    EXPECT_TRUE(loggedTexts().empty());
    EXPECT_NE(newModel(fmiFalse), nullptr);
}

// With logging on, a runtime message reaches the host unchanged with
// fmiOK, its '#' single; a held text comes before the next message.
TEST_F(Fmi1ModelExchange, RuntimeMessagesPassUnchanged) {
    Fmi1Instance* c = instantiate(fmiTrue);
    modelMessage("a #1# text");
    // Text held this way has no entry of its own; it is put directly in front of the next message,
    // which gives the single entry "held then this".
    modelMessagePending("held ");
    modelMessage("then this");
    EXPECT_EQ(loggedEntries(), Texts({"0|a #1# text", "0|held then this"}));
    // From here on runtime messages, which have status fmiOK, are dropped. The pending variant
    // must not keep its text either, or it would turn up in front of a later failure, hence the
    // check that the buffer is empty.
    fmiSetDebugLogging(c, fmiFalse);
    clearLog();
    modelMessage("dropped");
    modelMessagePending("dropped too");
    EXPECT_TRUE(loggedTexts().empty());
    EXPECT_EQ(c->pendingEnd, c->pendingText);
}

TEST_F(Fmi1ModelExchange, LoggingRule) {
    Fmi1Instance* c = instantiate(fmiFalse);
    for (int status = fmiOK; status <= fmiFatal; ++status)
        instanceMessage(c, status, "status %d", status);
    // With logging off every failure passes, from fmiDiscard on.
    EXPECT_EQ(loggedEntries(), Texts({"2|status 2", "3|status 3", "4|status 4"}));
    clearLog();
    // Held texts: with logging off only from fmiDiscard on; a dropped message
    // leaves the held text held.
    instanceLogPending(c, c->instanceName, fmiWarning, "", "warning ");
    instanceLogPending(c, c->instanceName, fmiError, "", "error ");
    instanceMessage(c, fmiWarning, "dropped");
    instanceMessage(c, fmiError, "message");
    EXPECT_EQ(loggedEntries(), Texts({"3|error message"}));
    // At most 254 characters are held; an append that does not fit empties it.
    std::string long253(253, 'a');
    instanceLogPending(c, c->instanceName, fmiError, "", "%s", long253.c_str());
    instanceLogPending(c, c->instanceName, fmiError, "", "b");
    EXPECT_EQ((size_t)(c->pendingEnd - c->pendingText), 254u);
    // 253 characters plus "b" make 254, which still fits. "c" would be the 255th, so the whole
    // buffer is emptied and "c" is lost too; the message "after" then arrives without a prefix.
    instanceLogPending(c, c->instanceName, fmiError, "", "c");
    EXPECT_EQ(c->pendingEnd, c->pendingText);
    clearLog();
    instanceMessage(c, fmiError, "after");
    EXPECT_EQ(loggedEntries(), Texts({"3|after"}));
}

// A time that is no number is refused; the instance keeps its time and
// evaluates on at it.
TEST_F(Fmi1ModelExchange, NonFiniteTimeIsRefused) {
    for (fmiBoolean loggingOn : {fmiTrue, fmiFalse}) {
        for (const NonFiniteTime& k : nonFiniteTimes) {
            SCOPED_TRACE(k.text);
            resetFmi1Host();
            Fmi1Instance* c = initialized(loggingOn);
            // Sets a known finite time first, so that the check after the refusal can tell a kept
            // time from an overwritten one.
            ASSERT_EQ(fmiSetTime(c, 0.25), fmiOK);
            clearLog();
            EXPECT_EQ(fmiSetTime(c, k.time), fmiError);
            EXPECT_EQ(loggedEntries(), Texts({std::string("3|") + k.text}));
            EXPECT_EQ(c->time, 0.25);
            // Starts from NaN so that finite results show that the query has written both
            // derivatives. A success status alone would not show that.
            double xd[2] = {NAN, NAN};
            EXPECT_EQ(fmiGetDerivatives(c, xd, 2), fmiOK);
            EXPECT_TRUE(std::isfinite(xd[0]) && std::isfinite(xd[1]));
            fmiFreeModelInstance(c);
        }
    }
}
