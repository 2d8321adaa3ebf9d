// The Trevanet library as a host loads it: its exports are the interface
// alone (LAPACK and BLAS stay inside), a run through the fault works, and
// the host's own BLAS keeps its reference norm beside it.
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmi2Functions.h"
#include "exports.h"
#include "fmihost_fixture.h"

// Declared by hand in the Fortran convention, with arguments passed by pointer; it binds to the
// BLAS linked into the test program, not to the one inside the library under test.
extern "C" double dnrm2_(const int32_t* n, const double* x, const int32_t* incx);

namespace {

TEST(TrevanetDeliverable, ExportsOnlyTheInterface) {
    std::vector<std::string> names = definedDynamicSymbols(TREVANET_LIBRARY);
    // The count catches an export that has gone missing, which the name check below cannot see.
    EXPECT_EQ(names.size(), 45u);
    for (const std::string& name : names)
        EXPECT_TRUE(name.rfind("fmi", 0) == 0 || name == "setTimerCounterCB") << name;
}

// Taking F from decltype of the header's declaration keeps calls through the pointer checked
// against the interface's signatures.
template <typename F>
F symbol(void* library, const char* name) {
    return (F)dlsym(library, name);
}

TEST(TrevanetDeliverable, RunsThroughTheFaultBesideTheHostsBlas) {
    // The reference norm passes a NaN on. Checking this before the load gives the same check at
    // the end its meaning: loading and running the library has not replaced the routine.
    const double x[2] = {1.0, NAN};
    const int32_t n = 2, incx = 1;
    ASSERT_TRUE(isnan(dnrm2_(&n, x, &incx)));
    // RTLD_NOW makes an unresolved function fail here and not in the middle of the run; RTLD_LOCAL
    // keeps the library's symbols from resolving references of libraries loaded later.
    void* library = dlopen(TREVANET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(dlsym(library, "dnrm2_"), nullptr);
    EXPECT_EQ(dlsym(library, "dgeqpf_"), nullptr);
    auto instantiate = symbol<decltype(&fmiInstantiate)>(library, "fmiInstantiate");
    auto setup = symbol<decltype(&fmiSetupExperiment)>(library, "fmiSetupExperiment");
    auto enter =
        symbol<decltype(&fmiEnterInitializationMode)>(library, "fmiEnterInitializationMode");
    auto exitInit =
        symbol<decltype(&fmiExitInitializationMode)>(library, "fmiExitInitializationMode");
    auto doStep = symbol<decltype(&fmiDoStep)>(library, "fmiDoStep");
    auto getReal = symbol<decltype(&fmiGetReal)>(library, "fmiGetReal");
    auto freeInstance = symbol<decltype(&fmiFreeInstance)>(library, "fmiFreeInstance");
    resetTestHost();
    fmiComponent c = instantiate("net", fmiCoSimulation, "{247fb160-98be-4c9f-b257-5332f273370c}",
                                 "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(setup(c, fmiTrue, 1e-7, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(enter(c), fmiOK);
    ASSERT_EQ(exitInit(c), fmiOK);
    // 310 steps of 1 ms end at 0.31 s, just past the fault at 0.3 s.
    for (int k = 0; k < 310; ++k) ASSERT_EQ(doStep(c, 0.001 * k, 0.001, fmiTrue), fmiOK) << k;
    const fmiValueReference faultResistance = 0x1600005bu;  // "RF.R"
    fmiReal value = 0;
    ASSERT_EQ(getReal(c, &faultResistance, 1, &value), fmiOK);
    EXPECT_EQ(value, 10.0);
    // The instance must be freed before dlclose, because freeInstance points into the library.
    freeInstance(c);
    EXPECT_TRUE(isnan(dnrm2_(&n, x, &incx)));
    dlclose(library);
}

}  // namespace
