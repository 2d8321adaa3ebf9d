// A deliverable loaded into a process that has a CVODE of its own: the
// library runs on its built-in copy, and the process's functions of the same
// names stay the process's. The functions below are exported from this
// executable and return markers; a library that bound to them would fail
// at its first integrator call.
#include <dlfcn.h>
#include <stdint.h>

#include <gtest/gtest.h>

#include "fmi2Functions.h"
#include "fmihost_fixture.h"

#define PROCESS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int processCvodeCalls = 0;
int contextMarker, memoryMarker, vectorMarker;
}  // namespace

PROCESS_EXPORT int SUNContext_Create(void*, void** context) {
    ++processCvodeCalls;
    *context = &contextMarker;
    return -7001;
}
PROCESS_EXPORT void* CVodeCreate(int, void*) {
    ++processCvodeCalls;
    return &memoryMarker;
}
PROCESS_EXPORT int CVode(void*, double, void*, double*, int) {
    ++processCvodeCalls;
    return -7002;
}
PROCESS_EXPORT void* N_VNew_Serial(int64_t, void*) {
    ++processCvodeCalls;
    return &vectorMarker;
}

namespace {

template <typename F>
F symbol(void* library, const char* name) {
    return (F)dlsym(library, name);
}

TEST(CvodeHiding, DeliverableRunsBesideTheProcesssOwnCvode) {
    void* library = dlopen(TREVANET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"CVode", "CVodeCreate", "N_VNew_Serial", "SUNContext_Create"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    auto instantiate = symbol<decltype(&fmiInstantiate)>(library, "fmiInstantiate");
    auto setup = symbol<decltype(&fmiSetupExperiment)>(library, "fmiSetupExperiment");
    auto enter =
        symbol<decltype(&fmiEnterInitializationMode)>(library, "fmiEnterInitializationMode");
    auto exitInit =
        symbol<decltype(&fmiExitInitializationMode)>(library, "fmiExitInitializationMode");
    auto doStep = symbol<decltype(&fmiDoStep)>(library, "fmiDoStep");
    auto getReal = symbol<decltype(&fmiGetReal)>(library, "fmiGetReal");
    auto terminate = symbol<decltype(&fmiTerminate)>(library, "fmiTerminate");
    auto freeInstance = symbol<decltype(&fmiFreeInstance)>(library, "fmiFreeInstance");
    ASSERT_NE(doStep, nullptr);

    resetTestHost();
    fmiComponent c = instantiate("net", fmiCoSimulation, "{247fb160-98be-4c9f-b257-5332f273370c}",
                                 "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(setup(c, fmiTrue, 1e-7, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(enter(c), fmiOK);
    ASSERT_EQ(exitInit(c), fmiOK);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(doStep(c, 0.001 * k, 0.001, fmiTrue), fmiOK) << k;
    const fmiValueReference faultResistance = 0x1600005bu;  // "RF.R"
    fmiReal value = 0;
    EXPECT_EQ(getReal(c, &faultResistance, 1, &value), fmiOK);
    EXPECT_EQ(terminate(c), fmiOK);
    freeInstance(c);
    EXPECT_EQ(processCvodeCalls, 0);
    EXPECT_TRUE(loggedProblems().empty());

    // The process's own functions are still the ones its names resolve to.
    auto ownCvode = (int (*)(void*, double, void*, double*, int))dlsym(RTLD_DEFAULT, "CVode");
    ASSERT_EQ(ownCvode, &CVode);
    EXPECT_EQ(ownCvode(nullptr, 0.0, nullptr, nullptr, 1), -7002);
    void* context = nullptr;
    EXPECT_EQ(SUNContext_Create(nullptr, &context), -7001);
    EXPECT_EQ(context, &contextMarker);
    EXPECT_EQ(CVodeCreate(2, context), &memoryMarker);
    EXPECT_EQ(N_VNew_Serial(3, context), &vectorMarker);
    dlclose(library);
}

}  // namespace
