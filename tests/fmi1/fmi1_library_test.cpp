// The fixture's FMI 1.0 library as a host loads it: its exports, a run
// through the prefixed functions compared with the fixture's FMI 2.0
// library in co-simulation and with an independent integration of the
// physics.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exports.h"
#include "fixturemodel.h"
#include "fmicallbacks.h"
#include "fmi1Types.h"

static const char fixtureGUID[] = "{6b1d2e94-3c57-4a08-b2f1-9e4c7a05d318}";

// Names without the model prefix, which the export test adds. Model exchange and co-simulation
// functions stand together because one library exports both sets.
static const char* const fmi1Names[] = {"fmiGetVersion",
                                        "fmiSetDebugLogging",
                                        "fmiGetReal",
                                        "fmiGetInteger",
                                        "fmiGetBoolean",
                                        "fmiGetString",
                                        "fmiSetReal",
                                        "fmiSetInteger",
                                        "fmiSetBoolean",
                                        "fmiSetString",
                                        "fmiGetModelTypesPlatform",
                                        "fmiInstantiateModel",
                                        "fmiFreeModelInstance",
                                        "fmiSetTime",
                                        "fmiSetContinuousStates",
                                        "fmiInitialize",
                                        "fmiEventUpdate",
                                        "fmiCompletedIntegratorStep",
                                        "fmiTerminate",
                                        "fmiGetDerivatives",
                                        "fmiGetEventIndicators",
                                        "fmiGetContinuousStates",
                                        "fmiGetNominalContinuousStates",
                                        "fmiGetStateValueReferences",
                                        "fmiGetTypesPlatform",
                                        "fmiInstantiateSlave",
                                        "fmiFreeSlaveInstance",
                                        "fmiInitializeSlave",
                                        "fmiTerminateSlave",
                                        "fmiResetSlave",
                                        "fmiSetRealInputDerivatives",
                                        "fmiGetRealOutputDerivatives",
                                        "fmiDoStep",
                                        "fmiCancelStep",
                                        "fmiGetStatus",
                                        "fmiGetRealStatus",
                                        "fmiGetIntegerStatus",
                                        "fmiGetBooleanStatus",
                                        "fmiGetStringStatus"};

TEST(Fmi1Library, ExportsExactlyThePrefixedFunctionsAndTheTimerHook) {
    std::vector<std::string> expected;
    for (const char* name : fmi1Names) expected.push_back(std::string("FixtureModel1_") + name);
    expected.push_back("setTimerCounterCB");
    // The 39 names of the table plus the timer hook; a name added to or dropped from the table
    // must change this number too.
    ASSERT_EQ(expected.size(), 40u);
    std::vector<std::string> defined = definedDynamicSymbols(FIXTURE1_LIBRARY);
    // Symbol table order carries no meaning, so both lists are sorted first. Comparing them whole
    // then reports a missing export as well as an unexpected one.
    std::sort(expected.begin(), expected.end());
    std::sort(defined.begin(), defined.end());
    EXPECT_EQ(defined, expected);
}

// Shared by the loggers of both runs, so it has to be zeroed before a comparison and read after
// the second run.
static int loggedErrors = 0;
static void quietLogger(fmiComponent, fmiString, fmiStatus status, fmiString, fmiString, ...) {
    // Warnings and discarded calls rank below fmiError and are not counted.
    if (status >= fmiError) loggedErrors += 1;
}

static void* library(const char* path) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps the symbols of the two fixture libraries, loaded into the same process, from being
    // used to resolve each other's references.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle;
}

// F appears only as the return type, so each call must name it. The cast from dlsym is unchecked:
// the function pointer types written out in the runs have to match the library's real signatures.
template <typename F>
static F symbol(void* handle, const char* name) {
    F f = (F)dlsym(handle, name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

// What each run records after every communication step.
struct Trace {
    std::vector<double> outputs;
    std::vector<double> crossingTimes;  // lastCrossing whenever crossings grew
    // Stays -1 if nothing is recorded, which cannot be mistaken for a switching time.
    double gainSwitch = -1;
};

// 800 steps of 0.01 cover the time from 0 to 8. All three runs use these constants, so that entry
// k of their outputs belongs to the same time.
static const double stepSize = 0.01;
static const int stepCount = 800;
static const double inputValue = 0.2;

// Takes the values in the order of traced. The caller keeps the last seen crossing count, starting
// at 0, and a step in which it grew adds one entry, however much it grew.
static void record(Trace* trace, const double values[4], double* crossings) {
    trace->outputs.push_back(values[0]);
    if (values[1] > *crossings) {
        trace->crossingTimes.push_back(values[2]);
        *crossings = values[1];
    }
    trace->gainSwitch = values[3];
}

// The order is what record relies on: output at index 0, crossing count at 1, time of the last
// crossing at 2, gain switch at 3.
static const fmiValueReference traced[4] = {vrOutput, vrCrossings, vrLastCrossing, vrGainSwitch};

static Trace runFmi1(void* handle) {
    typedef fmiComponent (*Instantiate)(fmiString, fmiString, fmiString, fmiString, fmiReal,
                                        fmiBoolean, fmiBoolean, fmiCoSimulationCallbackFunctions,
                                        fmiBoolean);
    typedef fmiStatus (*Initialize)(fmiComponent, fmiReal, fmiBoolean, fmiReal);
    // One signature serves both setReal and getReal, which differ only in the direction the values
    // travel.
    typedef fmiStatus (*Access)(fmiComponent, const fmiValueReference*, size_t, fmiReal*);
    typedef fmiStatus (*Step)(fmiComponent, fmiReal, fmiReal, fmiBoolean);
    typedef fmiStatus (*Plain)(fmiComponent);
    typedef void (*Free)(fmiComponent);
    auto instantiate = symbol<Instantiate>(handle, "FixtureModel1_fmiInstantiateSlave");
    auto initialize = symbol<Initialize>(handle, "FixtureModel1_fmiInitializeSlave");
    auto setReal = symbol<Access>(handle, "FixtureModel1_fmiSetReal");
    auto getReal = symbol<Access>(handle, "FixtureModel1_fmiGetReal");
    auto doStep = symbol<Step>(handle, "FixtureModel1_fmiDoStep");
    auto terminate = symbol<Plain>(handle, "FixtureModel1_fmiTerminateSlave");
    auto freeSlave = symbol<Free>(handle, "FixtureModel1_fmiFreeSlaveInstance");
    fmiCoSimulationCallbackFunctions functions = {quietLogger, calloc, free, NULL};
    fmiComponent c = instantiate("fixture1", fixtureGUID, "", "", 0, 0, 0, functions, 0);
    EXPECT_NE(c, nullptr);
    Trace trace;
    double u = inputValue;
    fmiValueReference vu = vrInput;
    // The input is set before initialization, so it already holds at time 0; runFmi2 does the same
    // before entering its initialization mode.
    EXPECT_EQ(setReal(c, &vu, 1, &u), fmiOK);
    EXPECT_EQ(initialize(c, 0.0, fmiTrue, stepCount * stepSize), fmiOK);
    double crossings = 0;
    for (int k = 0; k < stepCount; ++k) {
        // The start time is multiplied out rather than summed, which avoids accumulated rounding
        // and gives runFmi2 exactly the same doubles. The exact comparison of the two traces
        // depends on that.
        EXPECT_EQ(doStep(c, k * stepSize, stepSize, fmiTrue), fmiOK);
        double values[4];
        EXPECT_EQ(getReal(c, traced, 4, values), fmiOK);
        record(&trace, values, &crossings);
    }
    EXPECT_EQ(terminate(c), fmiOK);
    freeSlave(c);
    return trace;
}

// The FMI 2.0 calling interface as the fixture's other library has it.
namespace fmi2 {
typedef int32_t Boolean;
typedef ::Callbacks2 Callbacks;
static void logger(void*, const char*, int status, const char*, const char*, ...) {
    // Status 3 is the error level in FMI 2.0, the same threshold as fmiError in quietLogger.
    if (status >= 3) loggedErrors += 1;
}
}  // namespace fmi2

// Mirrors runFmi1 with the FMI 2.0 call order: set up the experiment, set the input, enter and
// leave initialization mode, then step. The functions are looked up without a model prefix.
static Trace runFmi2(void* handle) {
    typedef void* (*Instantiate)(const char*, int, const char*, const char*, const fmi2::Callbacks*,
                                 fmi2::Boolean, fmi2::Boolean);
    typedef int (*Setup)(void*, fmi2::Boolean, double, double, fmi2::Boolean, double);
    typedef int (*Access)(void*, const uint32_t*, size_t, double*);
    typedef int (*Step)(void*, double, double, fmi2::Boolean);
    typedef int (*Plain)(void*);
    typedef void (*Free)(void*);
    auto instantiate = symbol<Instantiate>(handle, "fmiInstantiate");
    auto setup = symbol<Setup>(handle, "fmiSetupExperiment");
    auto enter = symbol<Plain>(handle, "fmiEnterInitializationMode");
    auto exit = symbol<Plain>(handle, "fmiExitInitializationMode");
    auto setReal = symbol<Access>(handle, "fmiSetReal");
    auto getReal = symbol<Access>(handle, "fmiGetReal");
    auto doStep = symbol<Step>(handle, "fmiDoStep");
    auto terminate = symbol<Plain>(handle, "fmiTerminate");
    auto freeInstance = symbol<Free>(handle, "fmiFreeInstance");
    fmi2::Callbacks functions = {fmi2::logger, calloc, free, NULL, NULL};
    void* c = instantiate("fixture2", 1, fixtureGUID, "", &functions, 0, 0);
    EXPECT_NE(c, nullptr);
    Trace trace;
    double u = inputValue;
    uint32_t vu = vrInput;
    // No tolerance is passed, so the library keeps its own default; the start time is 0 and the
    // stop time, marked as defined, is 8.
    EXPECT_EQ(setup(c, 0, 0.0, 0.0, 1, stepCount * stepSize), 0);
    EXPECT_EQ(setReal(c, &vu, 1, &u), 0);
    EXPECT_EQ(enter(c), 0);
    EXPECT_EQ(exit(c), 0);
    double crossings = 0;
    for (int k = 0; k < stepCount; ++k) {
        EXPECT_EQ(doStep(c, k * stepSize, stepSize, 1), 0);
        double values[4];
        EXPECT_EQ(getReal(c, traced, 4, values), 0);
        record(&trace, values, &crossings);
    }
    EXPECT_EQ(terminate(c), 0);
    freeInstance(c);
    return trace;
}

// The fixture's physics integrated here on its own: classical Runge-Kutta
// with a small fixed step, the gain switched at its time, each sign change
// of x0 located by bisection on the step.
struct Physics {
    double x0, x1, gain;
    // The side of zero on which x0 is taken to lie. It changes only once a crossing has been
    // located, not while a step is being tried.
    bool above;
};

// The jump term follows p.above rather than the sign of the x0 passed in, so the right-hand side
// stays smooth within a step even if a trial point passes zero. With the starting values x0 = 1,
// x1 = 0 and gain 1, d1 is -1 - 0 + 0.2 - 0.5 = -1.3.
static void derivative(const Physics& p, double x0, double x1, double* d0, double* d1) {
    *d0 = x1;
    *d1 = -x0 - 0.3 * x1 + p.gain * inputValue + (p.above ? -0.5 : 0.5);
}

// Advances x0 and x1 in place by h. Only the gain and the side are read from p, so callers can try
// steps of different lengths from copies without disturbing the stored state.
static void rk4(const Physics& p, double h, double* x0, double* x1) {
    double a0, a1, b0, b1, c0, c1, e0, e1;
    derivative(p, *x0, *x1, &a0, &a1);
    derivative(p, *x0 + h / 2 * a0, *x1 + h / 2 * a1, &b0, &b1);
    derivative(p, *x0 + h / 2 * b0, *x1 + h / 2 * b1, &c0, &c1);
    derivative(p, *x0 + h * c0, *x1 + h * c1, &e0, &e1);
    *x0 += h / 6 * (a0 + 2 * b0 + 2 * c0 + e0);
    *x1 += h / 6 * (a1 + 2 * b1 + 2 * c1 + e1);
}

static Trace independentRun() {
    Trace trace;
    Physics p = {1.0, 0.0, 1.0, true};
    const double h = 1e-4;
    // Gives 100 substeps. Rounding is needed because neither constant is exact in binary and a
    // quotient just under 100 would truncate to 99.
    const int perStep = (int)lround(stepSize / h);
    double t = 0;
    for (int k = 0; k < stepCount; ++k) {
        for (int j = 0; j < perStep; ++j) {
            double x0 = p.x0, x1 = p.x1;
            rk4(p, h, &x0, &x1);
            // A value of exactly zero counts as not above. The step just tried is kept if the side
            // is unchanged and otherwise replaced below.
            if ((x0 > 0) != p.above) {
                // At lo the state is still on the old side, at hi it has changed. Every try
                // restarts from the beginning of the substep, and 60 halvings of 1e-4 shrink the
                // bracket to the limit of double precision.
                double lo = 0, hi = h;
                for (int n = 0; n < 60; ++n) {
                    double mid = (lo + hi) / 2, m0 = p.x0, m1 = p.x1;
                    rk4(p, mid, &m0, &m1);
                    ((m0 > 0) == p.above ? lo : hi) = mid;
                }
                double c0 = p.x0, c1 = p.x1;
                // Goes to hi and not lo, so that the state is already on the new side when the
                // flag flips.
                rk4(p, hi, &c0, &c1);
                trace.crossingTimes.push_back(t + hi);
                p.above = !p.above;
                // The rest of the substep runs with the flipped jump term, which brings the state
                // back onto the fixed time grid.
                rk4(p, h - hi, &c0, &c1);
                x0 = c0, x1 = c1;
            }
            p.x0 = x0, p.x1 = x1;
            // Computed from the integer counters so that rounding does not pile up: k = 49 and j =
            // 99 give 5000 * 1e-4 = 0.5.
            t = (k * perStep + j + 1) * h;
            // The half-step margin picks out the one substep ending at 0.5 without relying on
            // exact equality. The state up to that time is already stored, so the doubled gain
            // acts from the next substep on.
            if (fabs(t - 0.5) < h / 2) p.gain = 2.0, trace.gainSwitch = 0.5;
        }
        // Taken after the 100 substeps, so entry k belongs to time (k + 1) * 0.01, as in the
        // traces of the libraries.
        trace.outputs.push_back(p.x0);
    }
    return trace;
}

// Two comparisons of different strictness: the libraries must match each other exactly, while the
// independent run only has to lie within 1e-3, since it uses another integration method.
TEST(Fmi1Library, CoSimulationAgreesWithTheFmi2LibraryAndThePhysics) {
    void* one = library(FIXTURE1_LIBRARY);
    void* two = library(FIXTURE2_LIBRARY);
    ASSERT_TRUE(one && two);
    loggedErrors = 0;
    Trace a = runFmi1(one);
    Trace b = runFmi2(two);
    EXPECT_EQ(loggedErrors, 0);
    ASSERT_EQ(a.outputs.size(), (size_t)stepCount);
    ASSERT_EQ(b.outputs.size(), (size_t)stepCount);
    // Same core, tolerance and steps: the same results, bit for bit.
    EXPECT_EQ(a.outputs, b.outputs);
    EXPECT_EQ(a.crossingTimes, b.crossingTimes);
    EXPECT_EQ(a.gainSwitch, 0.5);
    EXPECT_EQ(b.gainSwitch, 0.5);

    // The integrator runs at its default relative tolerance 1e-5.
    Trace exact = independentRun();
    // Makes sure that the comparison of crossing times has something to compare; the equal sizes
    // required next keep the indexing below in range.
    ASSERT_GE(exact.crossingTimes.size(), 2u);
    ASSERT_EQ(a.crossingTimes.size(), exact.crossingTimes.size());
    for (size_t k = 0; k < exact.crossingTimes.size(); ++k)
        EXPECT_NEAR(a.crossingTimes[k], exact.crossingTimes[k], 1e-3) << k;
    // Keeps only the largest deviation over all steps, so a bad run gives one failure instead of
    // hundreds.
    double worst = 0;
    for (int k = 0; k < stepCount; ++k)
        worst = std::max(worst, fabs(a.outputs[k] - exact.outputs[k]));
    EXPECT_LT(worst, 1e-3);
    printf("crossings %zu, first at %.9f (independent %.9f), largest output deviation %.3g\n",
           a.crossingTimes.size(), a.crossingTimes[0], exact.crossingTimes[0], worst);
}

TEST(Fmi1Library, QueriesThroughThePrefixedNames) {
    void* one = library(FIXTURE1_LIBRARY);
    ASSERT_NE(one, nullptr);
    // These queries need no instance, so they are called straight from the library.
    typedef const char* (*Query)(void);
    EXPECT_STREQ(symbol<Query>(one, "FixtureModel1_fmiGetVersion")(), "1.0");
    EXPECT_STREQ(symbol<Query>(one, "FixtureModel1_fmiGetTypesPlatform")(), "standard32");
    EXPECT_STREQ(symbol<Query>(one, "FixtureModel1_fmiGetModelTypesPlatform")(), "standard32");
}

TEST(Fmi1Library, FmusCarryTheLibraryAndTheirDescriptions) {
    for (const char* kind : {"me", "cs"}) {
        std::string fmu = std::string(FIXTURE1_LIBRARY);
        // The FMUs are expected in the library's own directory: everything from the last slash on
        // is replaced by the FMU's file name.
        fmu = fmu.substr(0, fmu.rfind('/')) + "/FixtureModel1_" + kind + ".fmu";
        // The option -Z1 prints bare entry names, one per line, which is why the searches below
        // include the newline: it ties the match to the end of a name.
        std::string command = "unzip -Z1 " + fmu;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string listing;
        char line[256];
        while (fgets(line, sizeof line, pipe)) listing += line;
        pclose(pipe);
        EXPECT_NE(listing.find("modelDescription.xml\n"), std::string::npos) << kind;
        // The library of this tree's word size.
        EXPECT_NE(listing.find("binaries/" FMU_PLATFORM "/FixtureModel1.so\n"), std::string::npos)
            << kind;
        // With -p the entry's content goes to the pipe and nothing is unpacked to disk.
        command = "unzip -p " + fmu + " modelDescription.xml";
        pipe = popen(command.c_str(), "r");
        std::string description;
        while (fgets(line, sizeof line, pipe)) description += line;
        pclose(pipe);
        EXPECT_NE(description.find("fmiVersion=\"1.0\""), std::string::npos);
        EXPECT_NE(description.find("modelIdentifier=\"FixtureModel1\""), std::string::npos);
        // Compares two truth values, so the element must be present for cs and must be absent for
        // me.
        EXPECT_EQ(description.find("<CoSimulation_StandAlone>") != std::string::npos,
                  std::string(kind) == "cs");
    }
}
