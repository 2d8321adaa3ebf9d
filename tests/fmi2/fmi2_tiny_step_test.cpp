// Tiny communication steps through every FMI 2.0 co-simulation library,
// loaded as a host loads it, one library and one sequence per process: each
// call returns within its time limit with fmiOK, the instance's time is the
// host's, and states and outputs stay what they were across steps of at
// most 1e-200. The replay is the fuzzed sequence whose step never ended.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fmihost_fixture.h"
#include "tinysteps.h"

namespace {

// One row per library under test. The parameterized test picks a row by index, and the length of
// `watched` sizes the buffers it reads into, so a row may list a different number of references
// than its neighbours.
struct Library {
    const char* name;
    const char* path;
    const char* guid;
    bool firstReleaseCandidate;  // instantiates and leaves initialization by the slave's names
    std::vector<fmiValueReference> watched;  // states, else outputs
};

// Order matters: the replay test at the end opens libraries[1] and sets value references meant for
// Quintarel, so new rows belong at the end. A row's name also starts the generated test name, so
// it has to be unique and made of letters, digits or underscores.
const Library libraries[] = {
    {"Trevanet",
     TREVANET_LIBRARY,
     "{247fb160-98be-4c9f-b257-5332f273370c}",
     false,
     {0x02000000u, 0x02000001u, 0x02000002u, 0x02000003u, 0x02000004u, 0x14000000u}},
    {"Quintarel",
     QUINTAREL_LIBRARY,
     "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}",
     false,
     {0x02000000u, 0x02000001u, 0x02000002u, 0x14000000u}},
    {"Brelmoor",
     BRELMOOR_LIBRARY,
     "{c922011c-cc1b-4328-b319-d7432d2a0c37}",
     false,
     {0x14000000u, 0x14000001u}},
    {"Oskaril",
     OSKARIL_LIBRARY,
     "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}",
     true,
     {0x16000000u, 0x16000001u}},
};

// The two instantiate signatures differ in the fmiType argument, which the slave form lacks.
// Calling a library through the wrong one would shift the guid and what follows it by one place,
// so open() chooses by `firstReleaseCandidate`.
typedef fmiComponent (*Instantiate)(fmiString, fmiType, fmiString, fmiString,
                                    const fmiCallbackFunctions*, fmiBoolean, fmiBoolean);
typedef fmiComponent (*InstantiateSlave)(fmiString, fmiString, fmiString,
                                         const fmiCallbackFunctions*, fmiBoolean, fmiBoolean);

// The few functions a stepping host needs.
struct Slave {
    // Both this and `c` start null so that the destructor can run after an open() that stopped
    // half way.
    void* handle = nullptr;
    fmiComponent c = nullptr;
    // decltype takes just the signature from the FMI header; nothing is linked by it. The
    // addresses come from dlsym on the library opened here, which lets one test program drive
    // several libraries that export the same names.
    decltype(&fmiSetupExperiment) setupExperiment = nullptr;
    decltype(&fmiEnterInitializationMode) enterInitializationMode = nullptr;
    decltype(&fmiExitInitializationMode) exitInitializationMode = nullptr;
    decltype(&fmiSetReal) setReal = nullptr;
    decltype(&fmiGetReal) getReal = nullptr;
    decltype(&fmiDoStep) doStep = nullptr;
    decltype(&fmiGetRealStatus) getRealStatus = nullptr;
    decltype(&fmiFreeInstance) freeInstance = nullptr;
    decltype(&fmiReset) reset = nullptr;

    // gtest's ASSERT macros need a function that returns void, so the pointer comes back through
    // the reference `f`, whose type also gives the cast its target.
    template <class F>
    void bind(F& f, const char* name) {
        f = (F)dlsym(handle, name);
        ASSERT_NE(f, nullptr) << name;
    }
    void open(const Library& library) {
        // Must come before instantiation: it fills in the callback table whose address the library
        // is given below. The table is static, so it outlives the instance.
        resetTestHost();
        // RTLD_NOW resolves the library's symbols here, so an unresolved one shows as a failed
        // load and not in the middle of a timed step. RTLD_LOCAL keeps its exports out of the
        // lookup of libraries loaded later.
        handle = dlopen(library.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        bind(setupExperiment, "fmiSetupExperiment");
        bind(enterInitializationMode, "fmiEnterInitializationMode");
        // Just the exported name differs between the two kinds here; the signature is the same, so
        // one pointer serves both.
        bind(exitInitializationMode, library.firstReleaseCandidate
                                         ? "fmiExitSlaveInitializationMode"
                                         : "fmiExitInitializationMode");
        bind(setReal, "fmiSetReal");
        bind(getReal, "fmiGetReal");
        bind(doStep, "fmiDoStep");
        bind(getRealStatus, "fmiGetRealStatus");
        bind(freeInstance, "fmiFreeInstance");
        bind(reset, "fmiReset");
        if (library.firstReleaseCandidate) {
            InstantiateSlave instantiate = nullptr;
            bind(instantiate, "fmiInstantiateSlave");
            c = instantiate("tiny", library.guid, "", &testHost()->functions, fmiFalse, fmiFalse);
        } else {
            Instantiate instantiate = nullptr;
            bind(instantiate, "fmiInstantiate");
            c = instantiate("tiny", fmiCoSimulation, library.guid, "", &testHost()->functions,
                            fmiFalse, fmiFalse);
        }
        ASSERT_NE(c, nullptr);
    }
    // FMI 2.0 fixes this order: set up, enter, exit. The experiment starts at 0 with neither a
    // tolerance nor a stop time defined, so no stop time limits the steps that follow. Each status
    // is checked with EXPECT, so a failure is recorded and the run goes on.
    void initialize() {
        EXPECT_EQ(setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0), fmiOK);
        EXPECT_EQ(enterInitializationMode(c), fmiOK);
        EXPECT_EQ(exitInitializationMode(c), fmiOK);
    }
    // Runs also when an ASSERT leaves the test early. The instance goes first, because
    // freeInstance is code inside the library that dlclose may unmap.
    ~Slave() {
        if (c != nullptr) freeInstance(c);
        if (handle != nullptr) dlclose(handle);
    }
};

// One step, timed: its status, and its seconds in `seconds`.
fmiStatus timedStep(Slave& s, double point, double h, double* seconds) {
    // steady_clock cannot be set back or forward, so the difference is true elapsed time. The time
    // is taken after doStep returns; the call is measured, not interrupted.
    auto start = std::chrono::steady_clock::now();
    // fmiTrue promises that the host will not return to a state before `point`.
    fmiStatus status = s.doStep(s.c, point, h, fmiTrue);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
}

// The tuple holds an index into `libraries` and an index into `tinyStepCases`.
struct TinyStepRun : testing::TestWithParam<std::tuple<int, int>> {};

// Walks one sequence in one library. After a step it asks the instance for its time and reads the
// watched values again, comparing them with those of the step before.
TEST_P(TinyStepRun, EveryStepReturnsInTimeWithItsEndAndUnchangedValues) {
    const Library& library = libraries[std::get<0>(GetParam())];
    const TinyStepCase& sequence = tinyStepCases[std::get<1>(GetParam())];
    Slave s;
    ASSERT_NO_FATAL_FAILURE(s.open(library));
    s.initialize();
    const size_t n = library.watched.size();
    std::vector<double> before(n), after(n);
    ASSERT_EQ(s.getReal(s.c, library.watched.data(), n, before.data()), fmiOK);
    double point = 0.0;
    for (int k = 0; k < sequence.count; ++k) {
        // The size is worked out from the current point, so `point` has to be advanced before the
        // next pass.
        double h = tinyStepSize(sequence.steps[k], point);
        SCOPED_TRACE("step " + std::to_string(k) + " of " + std::to_string(h) + " at " +
                     std::to_string(point));
        double seconds = 0.0;
        EXPECT_EQ(timedStep(s, point, h, &seconds), fmiOK) << loggedProblems().size();
        EXPECT_LT(seconds, 5.0);
        // Plain double addition, and the library's time must equal it exactly. From 0 a step of
        // 1e-200 ends at 1e-200; from 0.001 the same step leaves the sum at 0.001, and the step
        // must still succeed.
        point += h;
        // No step here ends at a negative time, so a query that returns fmiOK without writing its
        // result fails the comparison.
        double now = -1.0;
        EXPECT_EQ(s.getRealStatus(s.c, fmiLastSuccessfulTime, &now), fmiOK);
        EXPECT_EQ(now, point);
        ASSERT_EQ(s.getReal(s.c, library.watched.data(), n, after.data()), fmiOK);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_TRUE(std::isfinite(after[i])) << i;
            // Larger steps in a sequence may move the values, so for those just finiteness is
            // required.
            if (h <= 1e-200) {
                EXPECT_TRUE(unchangedByTinyStep(before[i], after[i]))
                    << i << ": " << before[i] << " -> " << after[i];
            }
        }
        // The next step is compared with this one's result, so legitimate movement in a larger
        // step does not count against a tiny step after it.
        before = after;
    }
    EXPECT_EQ(loggedProblems(), std::vector<std::string>{});
}

// gtest accepts only unique names of letters, digits and underscores, so the two names are joined
// without a separator.
std::string runName(const testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(libraries[std::get<0>(info.param)].name) +
           tinyStepCases[std::get<1>(info.param)].name;
}

// Range excludes its upper end, so the indices run from 0 to the last row. Both limits come from
// the table sizes, and a row added to either table is tested without a change here.
INSTANTIATE_TEST_SUITE_P(
    Libraries, TinyStepRun,
    testing::Combine(testing::Range(0, (int)(sizeof libraries / sizeof libraries[0])),
                     testing::Range(0, (int)(sizeof tinyStepCases / sizeof tinyStepCases[0]))),
    runName);

// The fuzzed sequence (episode 10963) without its refused calls: values
// kept through two resets, parameters at 1e-300 and -1e300 set in
// initialization, then a step of 1e-300 from 0 that meets a state event.
TEST(TinyStepReplay, QuintarelFuzzedStepOf1em300Returns) {
    Slave s;
    ASSERT_NO_FATAL_FAILURE(s.open(libraries[1]));
    struct Set {
        fmiValueReference vr;
        double value;
    };
    // Sets one value per call and in the order given, so a refused value is reported with its own
    // reference. References may repeat: 16777216 is set twice in a row below, and the later value
    // replaces the earlier. In the table's hexadecimal notation 16777216 is 0x01000000 and
    // 83886080 is 0x05000000.
    auto set = [&](std::vector<Set> values) {
        for (const Set& v : values) EXPECT_EQ(s.setReal(s.c, &v.vr, 1, &v.value), fmiOK) << v.vr;
    };
    EXPECT_EQ(s.setupExperiment(s.c, fmiTrue, 1e-8, 0.0, fmiTrue, 4.3516001674677005), fmiOK);
    set({{16777217, 1.0000000000000001e+300}});
    EXPECT_EQ(s.reset(s.c), fmiOK);
    set({{16777217, 1e-300},
         {16777224, -5.1818117162221577},
         {16777225, 1e-300},
         {16777226, 2.2310378963751702}});
    set({{16777218, 1.4030993993572771},
         {16777220, 3.7200740957012535},
         {16777222, 2.7860959681598167},
         {16777218, -2.680200129986579},
         {16777216, 7.1377600524097566},
         {16777216, 8.3867751631024277},
         {16777221, 4.7690300227986189},
         {83886080, 2.7704093610530975}});
    EXPECT_EQ(s.setupExperiment(s.c, fmiTrue, 0.01, 0.0, fmiTrue, 3.8306117770613692), fmiOK);
    EXPECT_EQ(s.enterInitializationMode(s.c), fmiOK);
    EXPECT_EQ(s.exitInitializationMode(s.c), fmiOK);
    // The second reset follows a completed initialization, so setup, enter and exit have to be
    // gone through again before the step.
    EXPECT_EQ(s.reset(s.c), fmiOK);
    set({{16777226, -4.9061360872196484}});
    set({{16777226, -3.0885210769175364}, {16777226, 4.385183345580403}});
    EXPECT_EQ(s.setupExperiment(s.c, fmiFalse, 0.01, 0.0, fmiTrue, 5.1650919346308077), fmiOK);
    set({{16777218, 1.1970673034209049},
         {16777217, 4.608880899775551},
         {16777224, -0.068656192987027964}});
    EXPECT_EQ(s.enterInitializationMode(s.c), fmiOK);
    set({{16777222, 1e-300}, {16777226, -1.0000000000000001e+300}});
    set({{83886081, 8.199511299531828},
         {16777216, 1e-300},
         {16777216, 2.2328792715454249},
         {16777219, -0.0},
         {16777220, 6.4780961564834918}});
    EXPECT_EQ(s.exitInitializationMode(s.c), fmiOK);
    double seconds = 0.0;
    // The experiment starts at 0, so the end is 0 + 1e-300, which a double holds without rounding;
    // the time check below can therefore be exact.
    EXPECT_EQ(timedStep(s, 0.0, 1e-300, &seconds), fmiOK);
    EXPECT_LT(seconds, 5.0);
    double now = -1.0;
    EXPECT_EQ(s.getRealStatus(s.c, fmiLastSuccessfulTime, &now), fmiOK);
    EXPECT_EQ(now, 1e-300);
    // An ordinary step from the tiny end point shows that the instance still advances afterwards.
    EXPECT_EQ(timedStep(s, 1e-300, 1e-3, &seconds), fmiOK);
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
