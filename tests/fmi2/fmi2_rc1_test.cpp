// The first release-candidate form of the interface, on the wall model.
#include <gtest/gtest.h>

#include <string>

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "fmihost_fixture.h"
#include "messages.h"

namespace {

// The top byte of a reference is its category and the lower three bytes an index, so category7 is
// category 7, index 0. In decimal it is 7 * 16777216 = 117440512, the number the refusal messages
// below must show.
const fmiValueReference P = 0x01000000u, Q = 0x14000000u, category7 = 0x07000000u;

// Resets the host before instantiating and clears the log after it, so a test sees only what its
// own calls log. The handle is cast to the library's own record, which lets tests read and set its
// fields directly; the caller must free it.
FmuInstance* wall(int type = fmiModelExchange) {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "wall", (fmiType)type, brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    clearLog();
    return instance;
}

TEST(FirstCandidate, LoggingOffPassesOnlyDiscardAndAbove) {
    FmuInstance* instance = wall();
    instanceMessage(instance, fmiOK, "ok");
    instanceMessage(instance, fmiWarning, "warning");
    instanceMessage(instance, fmiDiscard, "discard");
    // Neither call logs at once. With logging off the text given with 1 is dropped, while the one
    // given with 2 waits and is put in front of the next message: "held error " + "error".
    logMessageCore("held warning ", 0, 1);
    logMessageCore("held error ", 0, 2);
    instanceMessage(instance, fmiError, "error");
    EXPECT_EQ(loggedTexts(), (std::vector<std::string>{"discard", "held error error"}));
    fmiFreeInstance(instance);
}

TEST(FirstCandidate, InvalidReferencesWarnWithoutTheErrorState) {
    FmuInstance* instance = wall();
    // Logging has to be on here, since fmiWarning would otherwise be filtered out and there would
    // be no text to compare.
    fmiSetDebugLogging(instance, fmiTrue, 0, nullptr);
    fmiReal value = 0;
    EXPECT_EQ(fmiGetReal(instance, &category7, 1, &value), fmiWarning);
    EXPECT_EQ(fmiSetReal(instance, &category7, 1, &value), fmiWarning);
    EXPECT_EQ(loggedProblems(),
              (std::vector<std::string>{"fmiGetReal: cannot get #r117440512#",
                                        "fmiSetReal: cannot set #r117440512#  "}));
    EXPECT_EQ(instance->instanceState, stateInstantiated);
    fmiString text = nullptr;
    EXPECT_EQ(fmiGetString(instance, &P, 1, &text), fmiDiscard);
    EXPECT_EQ(fmiSetString(instance, &P, 1, &text), fmiDiscard);
    EXPECT_EQ(loggedProblems().back(), "fmiSetString: not supported");
    fmiFreeInstance(instance);
}

TEST(FirstCandidate, NoStateChecksAndSetsWithoutComparison) {
    FmuInstance* instance = wall();
    fmiReal value = 0;
    EXPECT_EQ(fmiGetReal(instance, &Q, 1, &value), fmiOK);  // allowed before initialization
    EXPECT_EQ(fmiGetDerivatives(instance, &value, 0), fmiOK);
    // Set by hand so that the set below visibly clears it; line by line the test checks the
    // bookkeeping, not the value.
    instance->levelDone = 1;
    const fmiReal same = 1.0;
    int32_t counter = instance->simulationInfo[simChangeCounter];
    EXPECT_EQ(fmiSetReal(instance, &P, 1, &same), fmiOK);
    EXPECT_EQ(instance->levelDone, 0);
    EXPECT_EQ(instance->eventUpdatePending, 1);
    EXPECT_EQ(instance->simulationInfo[simChangeCounter], counter + 1);
    instance->levelDone = 1;
    instance->eventUpdatePending = 0;
    // Even a set of no references clears levelDone and raises eventUpdatePending, so neither
    // depends on a value having changed.
    EXPECT_EQ(fmiSetReal(instance, nullptr, 0, nullptr), fmiOK);
    EXPECT_EQ(instance->levelDone, 0);
    EXPECT_EQ(instance->eventUpdatePending, 1);

    EXPECT_EQ(fmiSetupExperiment(instance, fmiTrue, 1e-6, 0, fmiFalse, 0), fmiOK);
    EXPECT_EQ(instance->toleranceDefined, 1);
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{});  // warning below the threshold
    EXPECT_EQ(fmiReset(instance), fmiWarning);                // not for model exchange
    EXPECT_EQ(instance->instanceState, stateInitializationMode);
    size_t size = 0;
    EXPECT_EQ(fmiSerializedFMUstateSize(instance, nullptr, &size), fmiDiscard);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

TEST(FirstCandidate, InstantiateSlaveGivesACoSimulationInstance) {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiateSlave(
        "wall", brelmoorGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->fmuType, fmiCoSimulation);
    // Accepted although no fmiSetupExperiment came before it.
    EXPECT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiExitSlaveInitializationMode(instance), fmiOK);
    EXPECT_EQ(instance->instanceState, stateContinuousTime);
    EXPECT_EQ(fmiDoStep(instance, 0.0, 0.5, fmiFalse), fmiOK);
    fmiFMUstate state = nullptr;
    // The state is taken at 0.5, between the two steps, so after the restore the step from 0.5 is
    // repeated, although the instance had reached 1.0 and was terminated.
    EXPECT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
    EXPECT_EQ(fmiDoStep(instance, 0.5, 0.5, fmiFalse), fmiOK);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    EXPECT_EQ(fmiSetFMUstate(instance, state), fmiOK);  // re-initialises the integrator too
    EXPECT_NE(instance->integratorData, nullptr);
    EXPECT_EQ(fmiDoStep(instance, 0.5, 0.5, fmiFalse), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

}  // namespace
