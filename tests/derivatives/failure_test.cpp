// A directional derivative whose difference evaluation fails: the varied
// state, the computed values and their level are as the call found them,
// and the integrator's Jacobian flag is down again.
#include <gtest/gtest.h>

#include "dsblock5.h"
#include "fmi2Instance.h"
#include "fmi2_fakemodel.h"
#include "fmihost_fixture.h"

namespace {

const char guid[] = "{5f0c1a2b-3d4e-4f60-8a9b-0c1d2e3f4a5b}";
const fmiValueReference X = 0x02000000u, Y = 0x14000000u, DX = 0x23000000u;

TEST(DirectionalDerivativeFailure, LeavesTheInstanceAsFound) {
    resetTestHost();
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "fake", fmiModelExchange, guid, "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(instance, nullptr);
    fmiEventInfo info;
    ASSERT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    ASSERT_EQ(fmiExitInitializationMode(instance), fmiOK);
    ASSERT_EQ(fmiNewDiscreteStates(instance, &info), fmiOK);
    ASSERT_EQ(fmiEnterContinuousTimeMode(instance), fmiOK);
    const fmiReal x = 0.25;
    ASSERT_EQ(fmiSetContinuousStates(instance, &x, 1), fmiOK);
    fmiReal before = 0;
    ASSERT_EQ(fmiGetDerivatives(instance, &before, 1), fmiOK);
    int32_t level = instance->levelDone;
    clearLog();

    fakeHooks.failRequest = requestDerivatives;  // the first varied point fails
    const fmiValueReference unknowns[2] = {DX, Y};
    const fmiReal seed = 1.0;
    fmiReal result[2] = {9, 9};
    EXPECT_EQ(fmiGetDirectionalDerivative(instance, unknowns, 2, &X, 1, &seed, result), fmiDiscard);
    fakeHooks.failRequest = -1;
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{"fmiGetReal: dsblock_ failed, QiErr = 1"});
    EXPECT_EQ(result[0], 0.0);
    EXPECT_EQ(result[1], 0.0);
    EXPECT_EQ(instance->x[0], 0.25);
    EXPECT_EQ(instance->levelDone, level);
    EXPECT_EQ(instance->simulationInfo[simJacobianEvaluation], 0);
    int32_t evaluations = fakeHooks.evaluations;
    fmiReal after = 0;
    EXPECT_EQ(fmiGetDerivatives(instance, &after, 1), fmiOK);
    EXPECT_EQ(after, before);
    EXPECT_EQ(fakeHooks.evaluations, evaluations);  // the stored values are the found ones
    fmiFreeInstance(instance);
    EXPECT_EQ(testHost()->live, 0);
}

}  // namespace
