// Oskaril through the first release-candidate interface: the co-simulation
// instantiation export, its refusals, and the parameter section computed at
// initialization.
#include <gtest/gtest.h>

#include <string>

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "fmihost_fixture.h"

namespace {

// Drives the slave instantiation export from creation to release and checks the results, the
// logged messages and what stays allocated. Each test first resets the shared test host, whose
// message list, allocation counters and failure point would otherwise carry over from the test
// before. An instance has to be freed before the next one is made, because a second one in the
// same process is refused.
const char oskarilGUID[] = "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}";

fmiComponent slave(const char* name, const char* guid = oskarilGUID) {
    return fmiInstantiateSlave(name, guid, "", &testHost()->functions, fmiFalse, fmiFalse);
}

TEST(OskarilInterface, InstantiateSlaveMakesACoSimulationInstanceThatComputesItsParameters) {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)slave("grid");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->fmuType, fmiCoSimulation);
    EXPECT_EQ(instance->nw, 2911u);
    EXPECT_EQ(instance->np, 561u);
    EXPECT_EQ(instance->ni, 188u);
    EXPECT_EQ(fmiSetupExperiment(instance, fmiFalse, 0, 0, fmiFalse, 0), fmiOK);
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiExitSlaveInitializationMode(instance), fmiOK);
    // The first two references read what the model tests know as w[0] and w[1], the third reads
    // parameter 1 with its default of 100. The two frequencies differ only in their last digits,
    // so the exact comparisons below also catch a swap.
    const fmiValueReference refs[3] = {0x06000000u, 0x06000001u, 0x01000001u};
    fmiReal values[3] = {0, 0, 0};
    EXPECT_EQ(fmiGetReal(instance, refs, 3, values), fmiOK);
    EXPECT_EQ(values[0], 314.1592653589793);
    EXPECT_EQ(values[1], 314.15926535897944);
    EXPECT_EQ(values[2], 100.0);
    EXPECT_EQ(fmiDoStep(instance, 0.0, 0.1, fmiTrue), fmiOK);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(OskarilInterface, WrongGuidIsRefused) {
    resetTestHost();
    EXPECT_EQ(slave("grid", "{}"), nullptr);
    // The specific reason comes first as an error, then the general failure as fatal.
    ASSERT_EQ(testHost()->messages.size(), 2u);
    EXPECT_EQ(testHost()->messages[0].text,
              std::string("Invalid GUID: {}, expected ") + oskarilGUID);
    EXPECT_EQ(testHost()->messages[0].status, fmiError);
    EXPECT_EQ(testHost()->messages[1].text, "Instantiation failed");
    EXPECT_EQ(testHost()->messages[1].status, fmiFatal);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(OskarilInterface, SecondInstanceIsRefused) {
    resetTestHost();
    fmiComponent first = slave("first");
    ASSERT_NE(first, nullptr);
    // Drops whatever the first instantiation logged, so the count of one below belongs to the
    // refusal alone.
    clearLog();
    EXPECT_EQ(slave("second"), nullptr);
    ASSERT_EQ(testHost()->messages.size(), 1u);
    EXPECT_EQ(testHost()->messages[0].text,
              "fmiInstantiateModel: multiple instances within same process not supported");
    EXPECT_EQ(testHost()->messages[0].status, fmiFatal);
    EXPECT_EQ(testHost()->messages[0].instanceName, "second");
    // The refused attempt must leave the global pointer on the instance that is still alive.
    EXPECT_EQ(theInstance, first);
    fmiFreeInstance(first);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(OskarilInterface, FailingAllocatorGivesNullAndReleasesEverything) {
    resetTestHost();
    fmiComponent c = slave("grid");
    ASSERT_NE(c, nullptr);
    // Read before freeing: a successful run's count is the upper bound of the loop, which lets
    // each of these allocations fail once.
    const long needed = testHost()->allocations;
    fmiFreeInstance(c);
    for (long k = 1; k <= needed; k++) {
        resetTestHost();
        testHost()->failAt = k;
        EXPECT_EQ(slave("grid"), nullptr) << "k = " << k;
        EXPECT_EQ(theInstance, nullptr);
        EXPECT_EQ(testHost()->live, 0) << "k = " << k;
        if (k > 1) {
            ASSERT_EQ(testHost()->messages.size(), 1u) << "k = " << k;
            EXPECT_EQ(testHost()->messages[0].text, "Instantiation failed");
            EXPECT_EQ(testHost()->messages[0].status, fmiFatal);
        }
    }
}

TEST(OskarilInterface, StepFinishedCallbackIsWarnedAbout) {
    resetTestHost();
    // Works on a copy so that the host's shared callback table keeps its own entries for later
    // tests.
    fmiCallbackFunctions functions = testHost()->functions;
    functions.stepFinished = [](fmiComponentEnvironment, fmiStatus) {};
    fmiComponent c = fmiInstantiateSlave("grid", oskarilGUID, "", &functions, fmiFalse, fmiTrue);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"fmiInstantiateSlave: Callback function stepFinished != "
                                       "NULL but asynchronous fmiDoStep is not supported"});
    fmiFreeInstance(c);
}

}  // namespace
