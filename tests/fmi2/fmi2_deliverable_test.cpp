// The Brelmoor deliverable as a host sees it: its export list and a model
// exchange run through the loaded library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdio.h>

#include <set>
#include <string>

#include "exports.h"
#include "fmihost_fixture.h"

namespace {

// Tests the built library file rather than code linked into the test. The first test reads its
// dynamic symbols and compares them with the full interface; the second loads it, fetches
// functions by name and runs one instance from instantiation through continuous time to its
// release. The functions passed at instantiation come from the test host, whose log and `live`
// count are judged at the end.
TEST(Deliverable, ExportsExactlyTheInterface) {
    // Has to change together with the interface: a name missing from the library and an extra one
    // it exports both fail the comparison.
    const std::set<std::string> expected = {"fmiGetTypesPlatform",
                                            "fmiGetVersion",
                                            "fmiSetDebugLogging",
                                            "fmiInstantiate",
                                            "fmiFreeInstance",
                                            "fmiSetupExperiment",
                                            "fmiEnterInitializationMode",
                                            "fmiExitInitializationMode",
                                            "fmiTerminate",
                                            "fmiReset",
                                            "fmiGetReal",
                                            "fmiGetInteger",
                                            "fmiGetBoolean",
                                            "fmiGetString",
                                            "fmiSetReal",
                                            "fmiSetInteger",
                                            "fmiSetBoolean",
                                            "fmiSetString",
                                            "fmiGetFMUstate",
                                            "fmiSetFMUstate",
                                            "fmiFreeFMUstate",
                                            "fmiSerializedFMUstateSize",
                                            "fmiSerializeFMUstate",
                                            "fmiDeSerializeFMUstate",
                                            "fmiGetDirectionalDerivative",
                                            "fmiEnterEventMode",
                                            "fmiNewDiscreteStates",
                                            "fmiEnterContinuousTimeMode",
                                            "fmiCompletedIntegratorStep",
                                            "fmiSetTime",
                                            "fmiSetContinuousStates",
                                            "fmiGetDerivatives",
                                            "fmiGetEventIndicators",
                                            "fmiGetContinuousStates",
                                            "fmiGetNominalsOfContinuousStates",
                                            "fmiSetRealInputDerivatives",
                                            "fmiGetRealOutputDerivatives",
                                            "fmiDoStep",
                                            "fmiCancelStep",
                                            "fmiGetStatus",
                                            "fmiGetRealStatus",
                                            "fmiGetIntegerStatus",
                                            "fmiGetBooleanStatus",
                                            "fmiGetStringStatus",
                                            "setTimerCounterCB"};
    // A set swallows a name entered twice, so the count guards the list itself against a slip
    // before the library is measured by it.
    ASSERT_EQ(expected.size(), 45u);
    std::vector<std::string> names = definedDynamicSymbols(BRELMOOR_LIBRARY);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // The comparison above goes through a set, which hides a symbol that is listed twice; the
    // plain count does not.
    EXPECT_EQ(names.size(), expected.size());
}

// F cannot be deduced from the arguments, so each caller spells out the pointer type. dlsym
// returns null for a name that is not exported, so the names used have to be in the list above.
template <typename F>
F symbol(void* library, const char* name) {
    return (F)dlsym(library, name);
}

// Plays a host's sequence through the fetched pointers only: instantiate, initialize, settle the
// discrete states, step through time, terminate, free.
TEST(Deliverable, ModelExchangeThroughTheLoadedLibrary) {
    // RTLD_NOW resolves everything the library needs while loading, so a missing symbol fails here
    // with dlerror's text and not in the middle of the run. RTLD_LOCAL keeps its symbols out of
    // the lookup for other libraries.
    void* library = dlopen(BRELMOOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // decltype takes the type from the header's declaration without calling the function, so the
    // pointer's signature follows the header.
    auto instantiate = symbol<decltype(&fmiInstantiate)>(library, "fmiInstantiate");
    auto enter =
        symbol<decltype(&fmiEnterInitializationMode)>(library, "fmiEnterInitializationMode");
    auto exitInit =
        symbol<decltype(&fmiExitInitializationMode)>(library, "fmiExitInitializationMode");
    auto discrete = symbol<decltype(&fmiNewDiscreteStates)>(library, "fmiNewDiscreteStates");
    auto continuous =
        symbol<decltype(&fmiEnterContinuousTimeMode)>(library, "fmiEnterContinuousTimeMode");
    auto setReal = symbol<decltype(&fmiSetReal)>(library, "fmiSetReal");
    auto getReal = symbol<decltype(&fmiGetReal)>(library, "fmiGetReal");
    auto setTime = symbol<decltype(&fmiSetTime)>(library, "fmiSetTime");
    auto terminate = symbol<decltype(&fmiTerminate)>(library, "fmiTerminate");
    auto freeInstance = symbol<decltype(&fmiFreeInstance)>(library, "fmiFreeInstance");

    resetTestHost();
    fmiComponent c = instantiate("wall", fmiModelExchange, brelmoorGUID, "", &testHost()->functions,
                                 fmiFalse, fmiFalse);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(enter(c), fmiOK);
    EXPECT_EQ(exitInit(c), fmiOK);
    fmiEventInfo info;
    EXPECT_EQ(discrete(c, &info), fmiOK);
    // No further round of discrete states is asked for, which is why one call is enough before
    // continuous time is entered.
    EXPECT_EQ(info.newDiscreteStatesNeeded, fmiFalse);
    EXPECT_EQ(continuous(c), fmiOK);
    // The two inputs and the two flows of opposite sign, at indices 0 and 1 of their kinds.
    const fmiValueReference inputs[2] = {0x05000000u, 0x05000001u};
    const fmiValueReference outputs[2] = {0x14000000u, 0x14000001u};
    // Eleven points from t = 0 to t = 1. Time is set first, then the inputs, and the outputs are
    // read last, so each read has to reflect both.
    for (int k = 0; k <= 10; k++) {
        double t = 0.1 * k;
        // Only the second temperature moves. The difference is 5 + t, so the first flow goes from
        // 1.5 at t = 0 to 1.8 at t = 1.
        const fmiReal temperatures[2] = {20.0, 25.0 + t};
        EXPECT_EQ(setTime(c, t), fmiOK);
        EXPECT_EQ(setReal(c, inputs, 2, temperatures), fmiOK);
        fmiReal flows[2];
        EXPECT_EQ(getReal(c, outputs, 2, flows), fmiOK);
        // A small tolerance, because 0.1 * k and the sums built on it are rounded in binary.
        EXPECT_NEAR(flows[0], 0.3 * (5.0 + t), 1e-12);
        EXPECT_NEAR(flows[1], -0.3 * (5.0 + t), 1e-12);
    }
    EXPECT_EQ(terminate(c), fmiOK);
    freeInstance(c);
    // Read after the instance is freed: whatever is still counted now would have been left behind
    // by the library.
    EXPECT_EQ(testHost()->live, 0);
    EXPECT_TRUE(loggedProblems().empty());
    // Comes last, because the fetched pointers lead into the library's code and are invalid once
    // it is unloaded.
    dlclose(library);
}

}  // namespace
