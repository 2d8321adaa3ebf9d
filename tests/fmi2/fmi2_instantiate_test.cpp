// Instantiation, freeing and the logging rule of the FMI 2.0 interface.
#include <gtest/gtest.h>

#include <string>

#include "fmi2Instance.h"
#include "fmihost_fixture.h"
#include "messages.h"

namespace {

// The type is a plain int so that a test can pass a value outside the enumeration. The other
// defaults give a valid model exchange instance with debug logging off.
fmiComponent instantiate(const char* name, int type = fmiModelExchange,
                         const char* guid = brelmoorGUID, fmiBoolean loggingOn = fmiFalse) {
    return fmiInstantiate(name, (fmiType)type, guid, "", &testHost()->functions, fmiFalse,
                          loggingOn);
}

class Instantiation : public ::testing::Test {
protected:
    void SetUp() override { resetTestHost(); }
};

// Runs one good instantiation to learn how many allocations it makes, then repeats it with the
// first, second and each further one failing. Whatever was already allocated has to be given back
// each time.
TEST_F(Instantiation, FailingAllocationAtEveryStepReleasesEverything) {
    fmiComponent c = instantiate("wall");
    ASSERT_NE(c, nullptr);
    // Read before freeing, as the upper bound of the loop below.
    const long needed = testHost()->allocations;
    fmiFreeInstance(c);
    ASSERT_EQ(testHost()->live, 0);
    // Guards the loop: if the counter stayed low, the test would pass while trying next to
    // nothing.
    ASSERT_GE(needed, 13);

    for (long k = 1; k <= needed; k++) {
        // The host starts afresh each round, so failAt counts from this round's first allocation.
        resetTestHost();
        testHost()->failAt = k;
        EXPECT_EQ(instantiate("wall"), nullptr) << "k = " << k;
        // A pointer left here would make the next round fail as a second instance, hiding the case
        // under test.
        EXPECT_EQ(theInstance, nullptr);
        EXPECT_EQ(testHost()->live, 0) << "k = " << k;
        // Failure of the very first allocation is silent. From the second on, exactly one fatal
        // message comes, under the name the host gave.
        if (k == 1) {
            EXPECT_TRUE(testHost()->messages.empty());
        } else {
            ASSERT_EQ(testHost()->messages.size(), 1u) << "k = " << k;
            EXPECT_EQ(testHost()->messages[0].text, "Instantiation failed");
            EXPECT_EQ(testHost()->messages[0].status, fmiFatal);
            EXPECT_EQ(testHost()->messages[0].instanceName, "wall");
        }
    }
    // After all those failures a normal instantiation must still work, so nothing may linger in
    // static data.
    resetTestHost();
    c = instantiate("wall");
    EXPECT_NE(c, nullptr);
    fmiFreeInstance(c);
    EXPECT_EQ(testHost()->live, 0);
}

// A missing GUID is handled like a wrong one and appears in the message as <NULL>.
TEST_F(Instantiation, WrongOrMissingGuidIsRefused) {
    const std::string upper = "{C922011C-CC1B-4328-B319-D7432D2A0C37}";
    struct Case {
        const char* guid;
        std::string shown;
    } cases[] = {{upper.c_str(), upper}, {"{}", "{}"}, {nullptr, "<NULL>"}};
    for (const Case& test : cases) {
        resetTestHost();
        EXPECT_EQ(instantiate("wall", fmiModelExchange, test.guid), nullptr);
        // The cause comes first as an error, then the general fatal message. An allocation
        // failure, by contrast, gives the general one alone.
        ASSERT_EQ(testHost()->messages.size(), 2u);
        EXPECT_EQ(testHost()->messages[0].text,
                  "Invalid GUID: " + test.shown + ", expected " + brelmoorGUID);
        EXPECT_EQ(testHost()->messages[0].status, fmiError);
        EXPECT_EQ(testHost()->messages[1].text, "Instantiation failed");
        EXPECT_EQ(testHost()->messages[1].status, fmiFatal);
        EXPECT_EQ(testHost()->live, 0);
    }
}

// The process holds one instance at a time, tracked by theInstance. A refused second one must
// leave the first untouched, and freeing the first makes room for another, even of the other type.
TEST_F(Instantiation, SecondInstanceIsRefusedThroughTheFirstAndFreeingAllowsANewOne) {
    fmiComponent first = instantiate("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instantiate("second", fmiCoSimulation), nullptr);
    ASSERT_EQ(testHost()->messages.size(), 1u);
    EXPECT_EQ(testHost()->messages[0].text,
              "fmiInstantiateModel: multiple instances within same process not supported");
    EXPECT_EQ(testHost()->messages[0].status, fmiFatal);
    // The message carries the refused instance's name, not that of the one already living.
    EXPECT_EQ(testHost()->messages[0].instanceName, "second");
    EXPECT_EQ(theInstance, first);
    EXPECT_EQ(((FmuInstance*)first)->instanceState, stateInstantiated);

    fmiFreeInstance(first);
    EXPECT_EQ(theInstance, nullptr);
    EXPECT_EQ(testHost()->live, 0);
    fmiComponent again = instantiate("again", fmiCoSimulation);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(((FmuInstance*)again)->fmuType, fmiCoSimulation);
    // Starts at 0 so that the 1.0 read back must come from the model.
    fmiReal value = 0;
    const fmiValueReference p = 0x01000000u;
    EXPECT_EQ(fmiEnterInitializationMode(again), fmiOK);
    EXPECT_EQ(fmiGetReal(again, &p, 1, &value), fmiOK);
    EXPECT_EQ(value, 1.0);
    fmiFreeInstance(again);
    EXPECT_EQ(testHost()->live, 0);
}

// Leaves out one requirement at a time; each round must give null and leave no memory behind.
TEST_F(Instantiation, MissingCallbacksOrNamesGiveNullWithoutCrash) {
    enum { noSet, noLogger, noAllocate, noFree, noName };
    for (int missing : {noSet, noLogger, noAllocate, noFree, noName}) {
        resetTestHost();
        // A copy, so that clearing one callback leaves the host's own table whole.
        fmiCallbackFunctions functions = testHost()->functions;
        if (missing == noLogger) functions.logger = nullptr;
        if (missing == noAllocate) functions.allocateMemory = nullptr;
        if (missing == noFree) functions.freeMemory = nullptr;
        fmiComponent c =
            fmiInstantiate(missing == noName ? nullptr : "wall", fmiModelExchange, brelmoorGUID, "",
                           missing == noSet ? nullptr : &functions, fmiFalse, fmiFalse);
        EXPECT_EQ(c, nullptr) << missing;
        EXPECT_EQ(testHost()->live, 0);
        // Without a callback set or a logger there is nowhere to report to, so no message may turn
        // up. In the other rounds messages are left unchecked.
        if (missing == noLogger || missing == noSet) {
            EXPECT_TRUE(testHost()->messages.empty());
        }
    }
}

// No instance is made: the host's logger tells why.
TEST_F(Instantiation, UnknownTypeGivesNullWithItsValue) {
    EXPECT_EQ(instantiate("wall", 2), nullptr);
    ASSERT_EQ(testHost()->messages.size(), 1u);
    EXPECT_EQ(testHost()->messages[0].status, fmiError);
    EXPECT_EQ(testHost()->messages[0].instanceName, "wall");
    EXPECT_EQ(testHost()->messages[0].text, "fmiInstantiate: fmuType = 2 unknown");
    // The type is checked before any memory is requested, so nothing has to be undone.
    EXPECT_EQ(testHost()->allocations, 0);
}

// Uses a name of 2000 characters, of which 1024 are kept, and looks at the values an instance
// holds before initialization.
TEST_F(Instantiation, LongNameIsCutAndFreshInstanceIsEmpty) {
    std::string name(2000, 'n');
    // Logging is on because the completion text has status OK and would otherwise be dropped.
    FmuInstance* instance =
        (FmuInstance*)instantiate(name.c_str(), fmiModelExchange, brelmoorGUID, fmiTrue);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(std::string(instance->instanceName), std::string(1024, 'n'));
    ASSERT_FALSE(testHost()->messages.empty());
    EXPECT_EQ(testHost()->messages.back().text, "fmiInstantiateModel completed");
    // Messages carry the cut name as well, not the host's full string.
    EXPECT_EQ(testHost()->messages.back().instanceName, std::string(1024, 'n'));
    EXPECT_EQ(instance->instanceState, stateInstantiated);
    EXPECT_EQ(instance->levelDone, 0);
    EXPECT_EQ(instance->time, 0.0);
    EXPECT_EQ(instance->nx, 0u);
    EXPECT_EQ(instance->ni, 0u);
    // Parameter defaults are in place right after instantiation, before initialization is entered.
    EXPECT_EQ(instance->dp[0], 1.0);
    fmiFreeInstance(instance);
    // Freeing null must do nothing.
    fmiFreeInstance(nullptr);
}

// The callback costs a warning, not the instance.
TEST_F(Instantiation, SlaveWarnsAboutStepFinished) {
    // A lambda without captures converts to the plain function pointer the callback table needs.
    testHost()->functions.stepFinished = [](fmiComponentEnvironment, fmiStatus) {};
    fmiComponent c = instantiate("wall", fmiCoSimulation);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"fmiInstantiateSlave: Callback function stepFinished != "
                                       "NULL but asynchronous fmiDoStep is not supported"});
    // The instance keeps no pointer to the callback, so it cannot call it later.
    EXPECT_EQ(((FmuInstance*)c)->stepFinished, nullptr);
    fmiFreeInstance(c);
}

// Adds a ready instance with debug logging off. Its SetUp replaces the base version, so it has to
// reset the host itself.
class Logging : public Instantiation {
protected:
    void SetUp() override {
        resetTestHost();
        instance = (FmuInstance*)instantiate("wall");
        ASSERT_NE(instance, nullptr);
        // Drops whatever instantiation logged, so the tests can compare whole lists of messages.
        clearLog();
    }
    // Also runs when SetUp failed; the pointer is then null, which fmiFreeInstance accepts.
    void TearDown() override { fmiFreeInstance(instance); }
    FmuInstance* instance = nullptr;
};

// The switch affects OK messages only: warnings and errors pass either way.
TEST_F(Logging, DebugLoggingOffDropsOkButPassesWarnings) {
    instanceMessage(instance, fmiOK, "%s completed", "x");
    instanceMessage(instance, fmiWarning, "w");
    instanceMessage(instance, fmiError, "e");
    EXPECT_EQ(loggedTexts(), (std::vector<std::string>{"w", "e"}));
    EXPECT_EQ(testHost()->messages[0].category, "");
    // Zero categories with a null list is accepted and turns logging on.
    EXPECT_EQ(fmiSetDebugLogging(instance, fmiTrue, 0, nullptr), fmiOK);
    instanceMessage(instance, fmiOK, "ok");
    EXPECT_EQ(loggedTexts().back(), "ok");
}

TEST_F(Logging, HeldTextPrefixesTheNextMessageAndIsDiscardedWhenTooLong) {
    // Through the runtime's message core: pending warnings are held.
    logMessageCore("held ", 0, 1);
    // Text given while logging is off is not held, so it must not show up in front of the next
    // message.
    logMessageCore("dropped while logging is off ", 0, 0);
    instanceMessage(instance, fmiWarning, "now");
    EXPECT_EQ(loggedTexts(), std::vector<std::string>{"held now"});

    clearLog();
    // 200 and 54 characters fill the held text to exactly 254. One more would pass the limit, and
    // then everything held is thrown away, not just the new piece.
    std::string part(200, 'a');
    instanceLogPending(instance, "wall", fmiWarning, "", "%s", part.c_str());
    instanceLogPending(instance, "wall", fmiWarning, "", "%s", std::string(54, 'b').c_str());
    EXPECT_EQ(instance->pendingEnd - instance->pendingText, 254);
    instanceLogPending(instance, "wall", fmiWarning, "", "%s", "c");  // would pass 254
    // An end equal to the start means that nothing is held, so the next message goes out without a
    // prefix.
    EXPECT_EQ(instance->pendingEnd, instance->pendingText);
    instanceMessage(instance, fmiWarning, "plain");
    EXPECT_EQ(loggedTexts(), std::vector<std::string>{"plain"});
}

TEST_F(Logging, TextsReachTheHostUnchangedAndCut) {
    // The text goes in as an argument, not as the format, so its percent signs and its reference
    // mark arrive as written.
    instanceMessage(instance, fmiWarning, "%s", "100% #r16777216# %s");
    EXPECT_EQ(loggedTexts().back(), "100% #r16777216# %s");
    std::string huge(5000, 'x');
    instanceMessage(instance, fmiWarning, "%s", huge.c_str());
    // Longer texts are cut without an error: 4094 of the 5000 characters arrive.
    EXPECT_EQ(loggedTexts().back().size(), 4094u);
    // The message core doubles '#', the FMI escape.
    logMessageCore("a#b", 1, 1);
    EXPECT_EQ(loggedTexts().back(), "a##b");
}

// Needs no host, as every call has to return before touching an instance. The other arguments are
// mostly valid, so the error comes from the null handle.
TEST(NullHandles, EveryFunctionAnswersErrorForANullInstance) {
    fmiValueReference vr = 0;
    fmiReal r = 0;
    fmiInteger i = 0;
    fmiBoolean b = 0;
    fmiString s = nullptr;
    fmiStatus st = fmiOK;
    fmiFMUstate state = nullptr;
    size_t size = 0;
    fmiEventInfo info;
    fmiComponent n = nullptr;
    // Entries of a braced list are evaluated in order, so the index in a failure text counts the
    // calls from 0.
    fmiStatus results[] = {fmiSetDebugLogging(n, 1, 0, nullptr),
                           fmiSetupExperiment(n, 0, 0, 0, 0, 0),
                           fmiEnterInitializationMode(n),
                           fmiExitInitializationMode(n),
                           fmiTerminate(n),
                           fmiReset(n),
                           fmiGetReal(n, &vr, 1, &r),
                           fmiGetInteger(n, &vr, 1, &i),
                           fmiGetBoolean(n, &vr, 1, &b),
                           fmiGetString(n, &vr, 1, &s),
                           fmiSetReal(n, &vr, 1, &r),
                           fmiSetInteger(n, &vr, 1, &i),
                           fmiSetBoolean(n, &vr, 1, &b),
                           fmiSetString(n, &vr, 1, &s),
                           fmiGetFMUstate(n, &state),
                           fmiSetFMUstate(n, state),
                           fmiFreeFMUstate(n, &state),
                           fmiSerializedFMUstateSize(n, state, &size),
                           fmiSerializeFMUstate(n, state, nullptr, 0),
                           fmiDeSerializeFMUstate(n, nullptr, 0, &state),
                           fmiGetDirectionalDerivative(n, &vr, 1, &vr, 1, &r, &r),
                           fmiEnterEventMode(n),
                           fmiNewDiscreteStates(n, &info),
                           fmiEnterContinuousTimeMode(n),
                           fmiCompletedIntegratorStep(n, 0, &b, &b),
                           fmiSetTime(n, 0),
                           fmiSetContinuousStates(n, &r, 1),
                           fmiGetDerivatives(n, &r, 1),
                           fmiGetEventIndicators(n, &r, 1),
                           fmiGetContinuousStates(n, &r, 1),
                           fmiGetNominalsOfContinuousStates(n, &r, 1),
                           fmiSetRealInputDerivatives(n, &vr, 1, &i, &r),
                           fmiGetRealOutputDerivatives(n, &vr, 1, &i, &r),
                           fmiDoStep(n, 0, 0, 0),
                           fmiCancelStep(n),
                           fmiGetStatus(n, fmiDoStepStatus, &st),
                           fmiGetRealStatus(n, fmiLastSuccessfulTime, &r),
                           fmiGetIntegerStatus(n, fmiDoStepStatus, &i),
                           fmiGetBooleanStatus(n, fmiTerminated, &b),
                           fmiGetStringStatus(n, fmiDoStepStatus, &s)};
    for (size_t k = 0; k < sizeof results / sizeof results[0]; k++)
        EXPECT_EQ(results[k], fmiError) << "call " << k;
    // Returns no status, so all it has to do is come back.
    fmiFreeInstance(n);
    // Version and platform take no instance and answer at any time.
    EXPECT_STREQ(fmiGetVersion(), "2.0");
    EXPECT_STREQ(fmiGetTypesPlatform(), "default");
}

}  // namespace
