// A careless host's misuse of Pelmarest's FMI 1.0 library in both kinds,
// through the prefixed functions, logging off: instance pointers that are
// no longer (or never were) the library's instance, a missing instance
// name, runs that cannot be run and results that are no numbers. Each row:
// the call, its expected status and the messages it logs, byte for byte.
// Host memory is counted; every test ends with all of it returned.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "countedmemory.h"
#include "fmi1Types.h"
#include "loggedmessage.h"
#include "pelmarestfmi1.h"

namespace {

const char guid[] = "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}";

std::vector<Message> messages;

void logger(fmiComponent, fmiString, fmiStatus status, fmiString, fmiString message, ...) {
    va_list args;
    va_start(args, message);
    messages.push_back({(int)status, formattedText(message, args)});
    va_end(args);
}

enum Kind { modelExchange, coSimulation };

fmiComponent instantiate(Kind kind, const char* name = "careless") {
    Pelmarest& p = pelmarest();
    if (kind == modelExchange)
        return p.instantiateModel(name, guid, {logger, countedAllocate, countedFree}, fmiFalse);
    return p.instantiateSlave(name, guid, "", "application/x-fmu-sharedlibrary", 0.0, fmiFalse,
                              fmiFalse, {logger, countedAllocate, countedFree, nullptr}, fmiFalse);
}

void freeInstance(Kind kind, fmiComponent c) {
    if (kind == modelExchange)
        pelmarest().freeModel(c);
    else
        pelmarest().freeSlave(c);
}

fmiStatus initialize(Kind kind, fmiComponent c) {
    Pelmarest& p = pelmarest();
    if (kind == coSimulation) return p.initializeSlave(c, 0.0, fmiTrue, 20.0);
    fmiEventInfo info;
    p.setTime(c, 0.0);
    return p.initialize(c, fmiFalse, 0.0, &info);
}

struct Row {
    std::string what;
    std::function<fmiStatus()> call;
    fmiStatus status;
    std::vector<Message> messages;
};

void runRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.clear();
        EXPECT_EQ(row.call(), row.status);
        EXPECT_EQ(messages, row.messages);
    }
}

// Every call of both kinds on a pointer that is not the live instance:
// fmiError without a message, nothing read or written.
std::vector<Row> instanceRefusals(const std::string& label, fmiComponent stale) {
    static double values[8];
    static fmiValueReference vr = 0x01000000u;
    Pelmarest& p = pelmarest();
    return {
        {label + " fmiSetDebugLogging",
         [=, &p] { return p.setDebugLogging(stale, fmiTrue); },
         fmiError,
         {}},
        {label + " fmiGetReal", [=, &p] { return p.getReal(stale, &vr, 1, values); }, fmiError, {}},
        {label + " fmiSetReal", [=, &p] { return p.setReal(stale, &vr, 1, values); }, fmiError, {}},
        {label + " fmiSetTime", [=, &p] { return p.setTime(stale, 1.0); }, fmiError, {}},
        {label + " fmiInitialize",
         [=, &p] {
             fmiEventInfo info;
             return p.initialize(stale, fmiFalse, 0.0, &info);
         },
         fmiError,
         {}},
        {label + " fmiGetDerivatives",
         [=, &p] { return p.getDerivatives(stale, values, 5); },
         fmiError,
         {}},
        {label + " fmiTerminate", [=, &p] { return p.terminate(stale); }, fmiError, {}},
        {label + " fmiInitializeSlave",
         [=, &p] { return p.initializeSlave(stale, 0, fmiFalse, 0); },
         fmiError,
         {}},
        {label + " fmiDoStep",
         [=, &p] { return p.doStep(stale, 0.0, 1e-3, fmiTrue); },
         fmiError,
         {}},
        {label + " fmiGetRealStatus",
         [=, &p] { return p.getRealStatus(stale, fmiLastSuccessfulTime, values); },
         fmiError,
         {}},
        {label + " fmiTerminateSlave", [=, &p] { return p.terminateSlave(stale); }, fmiError, {}},
        {label + " fmiResetSlave", [=, &p] { return p.resetSlave(stale); }, fmiError, {}},
        {label + " fmiFreeModelInstance",
         [=, &p] {
             p.freeModel(stale);
             return fmiOK;
         },
         fmiOK,
         {}},
        {label + " fmiFreeSlaveInstance",
         [=, &p] {
             p.freeSlave(stale);
             return fmiOK;
         },
         fmiOK,
         {}},
    };
}

struct BothKinds : testing::TestWithParam<Kind> {
    void SetUp() override {
        messages.clear();
        liveBlocks = 0;
    }
    void TearDown() override { EXPECT_EQ(liveBlocks, 0); }
};

TEST_P(BothKinds, AFreedInstanceIsNoInstance) {
    Kind kind = GetParam();
    fmiComponent c = instantiate(kind);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(initialize(kind, c), fmiOK);
    freeInstance(kind, c);
    runRows(instanceRefusals("freed:", c));
    EXPECT_EQ(liveBlocks, 0);
    // The library still makes a new instance, which runs.
    c = instantiate(kind);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(initialize(kind, c), fmiOK);
    freeInstance(kind, c);
}

TEST_P(BothKinds, APointerThatIsNoInstanceIsRefusedAndTheInstanceRunsOn) {
    Kind kind = GetParam();
    fmiComponent c = instantiate(kind);
    ASSERT_NE(c, nullptr);
    static unsigned char garbage[4096];
    memset(garbage, 0xA5, sizeof garbage);
    runRows(instanceRefusals("garbage:", garbage));
    for (unsigned char byte : garbage) ASSERT_EQ(byte, 0xA5);
    EXPECT_EQ(initialize(kind, c), fmiOK);
    if (kind == coSimulation) {
        EXPECT_EQ(pelmarest().doStep(c, 0.0, 1e-3, fmiTrue), fmiOK);
    }
    freeInstance(kind, c);
}

TEST_P(BothKinds, AMissingInstanceNameIsRefusedAsInstantiationFailure) {
    fmiComponent c = instantiate(GetParam(), nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(messages, (std::vector<Message>{{fmiFatal, "Instantiation failed"}}));
    if (c != nullptr) freeInstance(GetParam(), c);
}

// A parameter that is no number and reaches a result: initialization
// answers fmiError naming it, instead of fmiOK; a NaN that arithmetic made
// reads "nan" as every other (in both word sizes).
struct NonFiniteStart {
    Kind kind;
    fmiValueReference parameter;
    std::string message;
};

// regulation_vitesse.limIntegrator.u and regulation_vitesse.transferFunction.a[2].
const NonFiniteStart nonFiniteStarts[] = {
    {modelExchange, 0x01000039u, "fmiInitialize: #r50331650# = nan at time 0, must be finite"},
    {coSimulation, 0x01000039u, "fmiInitializeSlave: #r50331650# = nan at time 0, must be finite"},
    {coSimulation, 16777281u, "fmiInitializeSlave: #r33554435# = nan at time 0, must be finite"},
};

TEST(Fmi1Misuse, AnInitializationWithResultsThatAreNoNumbersAnswersAnError) {
    for (const NonFiniteStart& r : nonFiniteStarts) {
        SCOPED_TRACE(r.message);
        fmiComponent c = instantiate(r.kind);
        ASSERT_NE(c, nullptr);
        const double value = NAN;
        ASSERT_EQ(pelmarest().setReal(c, &r.parameter, 1, &value), fmiOK);
        messages.clear();
        EXPECT_EQ(initialize(r.kind, c), fmiError);
        EXPECT_EQ(messages, (std::vector<Message>{{fmiError, r.message}}));
        freeInstance(r.kind, c);
    }
}

// A bound set to +inf before initialization makes a local infinite by
// right while the states stay finite: a get of it hands it back with fmiOK
// and no message, and the run goes on (Pelmarest has no outputs).
struct InfiniteByRight {
    Kind kind;
    fmiValueReference bound;
    fmiValueReference local;
};

// pQ_Load.UB makes pQ_Load.V infinite.
const InfiniteByRight infiniteByRight[] = {
    {modelExchange, 16777227u, 905969741u},
    {coSimulation, 16777227u, 905969741u},
};

// Steps of 1e-3 s from t (model exchange by explicit Euler), all fmiOK,
// the states finite after each.
void runOnWithFiniteStates(Kind kind, fmiComponent c, double t, int steps) {
    Pelmarest& p = pelmarest();
    const fmiValueReference states[5] = {33554432u, 33554433u, 33554434u, 33554435u, 33554436u};
    double x[5], xd[5];
    for (int k = 0; k < steps; k++, t += 1e-3) {
        SCOPED_TRACE("step " + std::to_string(k));
        if (kind == coSimulation) {
            ASSERT_EQ(p.doStep(c, t, 1e-3, fmiTrue), fmiOK);
        } else {
            fmiBoolean callEventUpdate = fmiFalse;
            ASSERT_EQ(p.getContinuousStates(c, x, 5), fmiOK);
            ASSERT_EQ(p.getDerivatives(c, xd, 5), fmiOK);
            for (int i = 0; i < 5; i++) x[i] += 1e-3 * xd[i];
            ASSERT_EQ(p.setTime(c, t + 1e-3), fmiOK);
            ASSERT_EQ(p.setContinuousStates(c, x, 5), fmiOK);
            ASSERT_EQ(p.completedIntegratorStep(c, &callEventUpdate), fmiOK);
        }
        ASSERT_EQ(p.getReal(c, states, 5, x), fmiOK);
        for (double v : x) ASSERT_TRUE(isfinite(v)) << v;
    }
}

TEST(Fmi1Misuse, ALocalThatIsInfiniteByRightIsHandedBackAndTheRunGoesOn) {
    for (const InfiniteByRight& r : infiniteByRight) {
        SCOPED_TRACE("row " + std::to_string(&r - infiniteByRight));
        liveBlocks = 0;
        fmiComponent c = instantiate(r.kind);
        ASSERT_NE(c, nullptr);
        const double bound = INFINITY;
        ASSERT_EQ(pelmarest().setReal(c, &r.bound, 1, &bound), fmiOK);
        ASSERT_EQ(initialize(r.kind, c), fmiOK);
        runOnWithFiniteStates(r.kind, c, 0.0, 10);
        messages.clear();
        double value = 0.0;
        EXPECT_EQ(pelmarest().getReal(c, &r.local, 1, &value), fmiOK);
        EXPECT_TRUE(isinf(value)) << value;
        EXPECT_EQ(messages, std::vector<Message>{});
        runOnWithFiniteStates(r.kind, c, 0.01, 50);
        freeInstance(r.kind, c);
        EXPECT_EQ(liveBlocks, 0);
    }
}

// After initialization the host sets a value that is no number (a set is
// accepted). A call that then hands back a value computed from it, or
// completes a step on one, answers fmiError naming the first such value; a
// get of what the host set hands it back. States count as results, whoever
// set them.
enum class HostSets { real, states };
enum class HostCall { derivatives, eventIndicators, states, getReal, completedStep, doStep };

struct NonFiniteCall {
    Kind kind;
    HostSets how;
    fmiValueReference set;  // the reference set (HostSets::states: the state's index)
    double value;
    HostCall call;
    fmiValueReference get;  // HostCall::getReal
    fmiStatus status;
    std::string message;  // empty: none
};

// regulation_vitesse.limIntegrator.u, a parameter that reaches the states'
// derivatives (Pelmarest has 5 states and 6 event indicators).
const fmiValueReference limiterInput = 16777293u;
const NonFiniteCall nonFiniteCalls[] = {
    {modelExchange, HostSets::real, limiterInput, NAN, HostCall::derivatives, 0, fmiError,
     "fmiGetDerivatives: #r50331652# = nan at time 0.001, must be finite"},
    {modelExchange, HostSets::real, limiterInput, NAN, HostCall::getReal, 587202564u, fmiError,
     "fmiGetReal: #r587202564# = nan at time 0.001, must be finite"},
    {modelExchange, HostSets::real, limiterInput, NAN, HostCall::completedStep, 0, fmiError,
     "fmiCompletedIntegratorStep: #r50331652# = nan at time 0.001, must be finite"},
    // pQ_Load.var_time_deltaPQ, the time of the load step, reaches an event
    // indicator alone.
    {modelExchange, HostSets::real, 16777233u, NAN, HostCall::eventIndicators, 0, fmiError,
     "fmiGetEventIndicators: eventIndicators[4] = nan at time 0.001, must be finite"},
    // What the host set, and results that stay finite: handed back as before.
    {modelExchange, HostSets::real, limiterInput, NAN, HostCall::getReal, limiterInput, fmiOK, ""},
    {modelExchange, HostSets::real, limiterInput, NAN, HostCall::states, 0, fmiOK, ""},
    {modelExchange, HostSets::real, limiterInput, NAN, HostCall::eventIndicators, 0, fmiOK, ""},
    // A state the host sets is handed back as a result.
    {modelExchange, HostSets::states, 1, NAN, HostCall::states, 0, fmiError,
     "fmiGetContinuousStates: #r33554433# = nan at time 0.001, must be finite"},
    {modelExchange, HostSets::states, 1, -INFINITY, HostCall::getReal, 33554433u, fmiError,
     "fmiGetReal: #r33554433# = -inf at time 0.001, must be finite"},
    {coSimulation, HostSets::real, limiterInput, NAN, HostCall::getReal, 587202564u, fmiError,
     "fmiGetReal: #r587202564# = nan at time 0, must be finite"},
};

fmiStatus setNonFinite(fmiComponent c, const NonFiniteCall& r) {
    Pelmarest& p = pelmarest();
    if (r.how == HostSets::real) return p.setReal(c, &r.set, 1, &r.value);
    double x[5] = {0};
    fmiStatus status = p.getContinuousStates(c, x, 5);
    x[r.set] = r.value;
    return status == fmiOK ? p.setContinuousStates(c, x, 5) : status;
}

fmiStatus callAfterSet(fmiComponent c, const NonFiniteCall& r) {
    Pelmarest& p = pelmarest();
    double values[8];
    fmiBoolean callEventUpdate = fmiFalse;
    switch (r.call) {
        case HostCall::derivatives: return p.getDerivatives(c, values, 5);
        case HostCall::eventIndicators: return p.getEventIndicators(c, values, 6);
        case HostCall::states: return p.getContinuousStates(c, values, 5);
        case HostCall::getReal: {
            fmiStatus status = p.getReal(c, &r.get, 1, values);
            // The value is handed back either way: the host's own as it set it.
            if (r.get == r.set) {
                EXPECT_TRUE(isnan(values[0]));
            }
            return status;
        }
        case HostCall::completedStep: return p.completedIntegratorStep(c, &callEventUpdate);
        case HostCall::doStep: return p.doStep(c, 0.0, 1e-3, fmiTrue);
    }
    return fmiFatal;
}

TEST(Fmi1Misuse, ResultsOfAValueThatIsNoNumberAnswerAnErrorInEveryCallThatHandsThemBack) {
    for (const NonFiniteCall& r : nonFiniteCalls) {
        SCOPED_TRACE("row " + std::to_string(&r - nonFiniteCalls));
        liveBlocks = 0;
        fmiComponent c = instantiate(r.kind);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(initialize(r.kind, c), fmiOK);
        ASSERT_EQ(setNonFinite(c, r), fmiOK);
        if (r.kind == modelExchange) {
            ASSERT_EQ(pelmarest().setTime(c, 1e-3), fmiOK);
        }
        messages.clear();
        EXPECT_EQ(callAfterSet(c, r), r.status);
        std::vector<Message> expected;
        if (!r.message.empty()) expected.push_back({r.status, r.message});
        EXPECT_EQ(messages, expected);
        freeInstance(r.kind, c);
        EXPECT_EQ(liveBlocks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Misuse, BothKinds, testing::Values(modelExchange, coSimulation),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param == modelExchange ? "ModelExchange"
                                                                            : "CoSimulation");
                         });

struct SlaveRun {
    double start;
    fmiBoolean stopDefined;
    double stop;
    fmiStatus status;
    std::string message;  // empty: none
};

const SlaveRun runs[] = {
    {NAN, fmiFalse, 0, fmiError, "fmiInitializeSlave: tStart = nan, must be finite"},
    {INFINITY, fmiFalse, 0, fmiError, "fmiInitializeSlave: tStart = inf, must be finite"},
    {-INFINITY, fmiTrue, 1, fmiError, "fmiInitializeSlave: tStart = -inf, must be finite"},
    {0, fmiTrue, NAN, fmiError, "fmiInitializeSlave: tStop = nan, must be a number"},
    {1, fmiTrue, 0.5, fmiError, "fmiInitializeSlave: tStop = 0.5 is before tStart = 1"},
    {0, fmiTrue, -INFINITY, fmiError, "fmiInitializeSlave: tStop = -inf is before tStart = 0"},
};

TEST(Fmi1Misuse, RunsThatCannotBeRunAreRefusedAndTheSlaveStaysInstantiated) {
    liveBlocks = 0;
    fmiComponent c = instantiate(coSimulation);
    ASSERT_NE(c, nullptr);
    Pelmarest& p = pelmarest();
    std::vector<Row> rows;
    for (const SlaveRun& r : runs) {
        std::vector<Message> expected;
        if (!r.message.empty()) expected.push_back({r.status, r.message});
        char what[120];
        snprintf(what, sizeof what, "fmiInitializeSlave(%g, %d, %g)", r.start, r.stopDefined,
                 r.stop);
        rows.push_back({what,
                        [=, &p] { return p.initializeSlave(c, r.start, r.stopDefined, r.stop); },
                        r.status, expected});
    }
    // A stop not defined is ignored: the slave runs from 0.25.
    rows.push_back({"fmiInitializeSlave(0.25, 0, nan)",
                    [=, &p] { return p.initializeSlave(c, 0.25, fmiFalse, NAN); },
                    fmiOK,
                    {}});
    rows.push_back({"fmiDoStep(0.25, 0.001)",
                    [=, &p] {
                        fmiStatus status = p.doStep(c, 0.25, 1e-3, fmiTrue);
                        fmiReal t = 0;
                        EXPECT_EQ(p.getRealStatus(c, fmiLastSuccessfulTime, &t), fmiOK);
                        EXPECT_EQ(t, 0.25 + 1e-3);
                        return status;
                    },
                    fmiOK,
                    {}});
    runRows(rows);
    freeInstance(coSimulation, c);
    EXPECT_EQ(liveBlocks, 0);
}

}  // namespace
