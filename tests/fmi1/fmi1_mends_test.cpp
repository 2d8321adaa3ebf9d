// Behaviour beyond what the FMI 1.0 standard requires: refusals of
// references outside their arrays, of null components and arrays, the
// logger's format, clean freeing and resetting, saturating reads, guarded
// integrator use and a bounded step.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "cosim.h"
#include "fixturemodel.h"
#include "fmi1Instance.h"
#include "fmi1_host.h"
#include "messages.h"

using Texts = std::vector<std::string>;

class Fmi1Mends : public ::testing::Test {
protected:
    void SetUp() override { resetFmi1Host(); }
    void TearDown() override {
        if (theInstance) fmiFreeSlaveInstance(theInstance);
        EXPECT_EQ(fmi1Host()->live, 0);
    }
    static void setReal(fmiComponent c, fmiValueReference vr, double value) {
        ASSERT_EQ(fmiSetReal(c, &vr, 1, &value), fmiOK);
    }
    static double getReal(fmiComponent c, fmiValueReference vr) {
        double value = NAN;
        EXPECT_EQ(fmiGetReal(c, &vr, 1, &value), fmiOK);
        return value;
    }
};

// An index at or beyond its array: "cannot get"/"cannot set", fmiError,
// nothing read or written.
TEST_F(Fmi1Mends, ReferencesBeyondTheirArraysAreRefused) {
    const fmiValueReference beyond[] = {0x01000004u, 0x02000002u, 0x03000002u, 0x04000001u,
                                        0x05000001u, 0x06000005u, 0x06FFFFFFu, 0x14000001u};
    for (fmiValueReference vr : beyond) {
        resetFmi1Host();
        Fmi1Instance* c = (Fmi1Instance*)newModel(fmiFalse);
        double r = -9;
        fmiInteger n = -9;
        fmiBoolean b = 9;
        EXPECT_EQ(fmiGetReal(c, &vr, 1, &r), fmiError);
        EXPECT_EQ(fmiGetInteger(c, &vr, 1, &n), fmiError);
        EXPECT_EQ(fmiGetBoolean(c, &vr, 1, &b), fmiError);
        // The refusal delivers 0, not the host's previous contents.
        EXPECT_EQ(r, 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(b, 0);
        // The element after each array is the allocation's spare entry.
        double spare[6] = {c->dp[4], c->x[2], c->xd[2], c->y[1], c->u[1], c->w[5]};
        r = 5;
        n = 5;
        b = 1;
        EXPECT_EQ(fmiSetReal(c, &vr, 1, &r), fmiError);
        EXPECT_EQ(fmiSetInteger(c, &vr, 1, &n), fmiError);
        EXPECT_EQ(fmiSetBoolean(c, &vr, 1, &b), fmiError);
        double after[6] = {c->dp[4], c->x[2], c->xd[2], c->y[1], c->u[1], c->w[5]};
        EXPECT_EQ(memcmp(spare, after, sizeof spare), 0);
        char text[6][80];
        snprintf(text[0], 80, "3|fmiGetReal: cannot get r#%u#", vr);
        snprintf(text[1], 80, "3|fmiGetInteger: cannot get i#%u#", vr);
        snprintf(text[2], 80, "3|fmiGetBoolean: cannot get b#%u#", vr);
        snprintf(text[3], 80, "3|fmiSetReal: cannot set #r%u#  ", vr);
        snprintf(text[4], 80, "3|fmiSetInteger: cannot set #i%u#  ", vr);
        snprintf(text[5], 80, "3|fmiSetBoolean: cannot set #b%u#  ", vr);
        EXPECT_EQ(loggedEntries(), Texts({text[0], text[1], text[2], text[3], text[4], text[5]}));
        fmiFreeModelInstance(c);
    }
}

TEST_F(Fmi1Mends, InputAndOutputDerivativesBeyondTheirArrays) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiOK);
    fmiValueReference input = 0x05000001u, output = 0x04000003u;
    fmiInteger order = 1;
    double value = 2.0;
    double spare = c->integratorData->inputDerivatives[1];
    EXPECT_EQ(fmiSetRealInputDerivatives(c, &input, 1, &order, &value), fmiError);
    EXPECT_EQ(c->integratorData->inputDerivatives[1], spare);
    EXPECT_EQ(c->integratorData->extrapolationOn, 0);
    value = -9;
    EXPECT_EQ(fmiGetRealOutputDerivatives(c, &output, 1, &order, &value), fmiError);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiSetRealInputDerivatives: cannot set #r83886081#  ",
                                      "3|fmiGetRealOutputDerivatives: cannot get r#67108867#"}));
}

TEST_F(Fmi1Mends, InputDerivativesBeforeARefusedOneStayStored) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    // nvr may not exceed the one input, so the refused entry is the only one.
    fmiValueReference vr = vrInput;
    fmiInteger order = 1;
    double value = 3.0;
    ASSERT_EQ(fmiSetRealInputDerivatives(c, &vr, 1, &order, &value), fmiOK);
    EXPECT_EQ(c->integratorData->inputDerivatives[0], 3.0);
}

// Every function that takes a component answers a null one with fmiError.
TEST_F(Fmi1Mends, NullComponentIsAnError) {
    fmiValueReference vr = vrDamping;
    double r = 0;
    fmiInteger n = 0;
    fmiBoolean b = 0;
    fmiString s = "";
    fmiStatus status;
    fmiEventInfo info;
    std::vector<std::function<fmiStatus()>> calls = {
        [&] { return fmiSetDebugLogging(NULL, fmiTrue); },
        [&] { return fmiGetReal(NULL, &vr, 1, &r); },
        [&] { return fmiGetInteger(NULL, &vr, 1, &n); },
        [&] { return fmiGetBoolean(NULL, &vr, 1, &b); },
        [&] { return fmiGetString(NULL, &vr, 1, &s); },
        [&] { return fmiSetReal(NULL, &vr, 1, &r); },
        [&] { return fmiSetInteger(NULL, &vr, 1, &n); },
        [&] { return fmiSetBoolean(NULL, &vr, 1, &b); },
        [&] { return fmiSetString(NULL, &vr, 1, &s); },
        [&] { return fmiSetTime(NULL, 1.0); },
        [&] { return fmiSetContinuousStates(NULL, &r, 1); },
        [&] { return fmiCompletedIntegratorStep(NULL, &b); },
        [&] { return fmiInitialize(NULL, fmiFalse, 0.0, &info); },
        [&] { return fmiGetDerivatives(NULL, &r, 1); },
        [&] { return fmiGetEventIndicators(NULL, &r, 1); },
        [&] { return fmiEventUpdate(NULL, fmiFalse, &info); },
        [&] { return fmiGetContinuousStates(NULL, &r, 1); },
        [&] { return fmiGetNominalContinuousStates(NULL, &r, 1); },
        [&] { return fmiGetStateValueReferences(NULL, &vr, 1); },
        [&] { return fmiTerminate(NULL); },
        [&] { return fmiInitializeSlave(NULL, 0.0, fmiFalse, 0.0); },
        [&] { return fmiTerminateSlave(NULL); },
        [&] { return fmiResetSlave(NULL); },
        [&] { return fmiSetRealInputDerivatives(NULL, &vr, 1, &n, &r); },
        [&] { return fmiGetRealOutputDerivatives(NULL, &vr, 1, &n, &r); },
        [&] { return fmiCancelStep(NULL); },
        [&] { return fmiDoStep(NULL, 0.0, 0.1, fmiTrue); },
        [&] { return fmiGetStatus(NULL, fmiDoStepStatus, &status); },
        [&] { return fmiGetRealStatus(NULL, fmiLastSuccessfulTime, &r); },
        [&] { return fmiGetIntegerStatus(NULL, fmiDoStepStatus, &n); },
        [&] { return fmiGetBooleanStatus(NULL, fmiDoStepStatus, &b); },
        [&] { return fmiGetStringStatus(NULL, fmiDoStepStatus, &s); },
    };
    EXPECT_EQ(calls.size(), 39u - 7u);  // all but the queries, the instantiations and frees
    for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k](), fmiError) << k;
    fmiFreeModelInstance(NULL);
    fmiFreeSlaveInstance(NULL);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1Mends, NullGuidIsRefusedLikeAWrongOne) {
    EXPECT_EQ(fmiInstantiateModel("fixture", NULL, modelCallbacks(), fmiFalse), nullptr);
    EXPECT_EQ(loggedEntries(),
              Texts({"3|Invalid GUID: <NULL>, expected {6b1d2e94-3c57-4a08-b2f1-9e4c7a05d318}"}));
    EXPECT_EQ(fmi1Host()->live, 0);
    fmiCallbackFunctions none = modelCallbacks();
    none.allocateMemory = NULL;
    EXPECT_EQ(fmiInstantiateModel("fixture", fixtureGUID, none, fmiFalse), nullptr);
}

// A null array with a non-zero count: fmiError with the argument's name,
// nothing changed; with a zero count it is no error.
TEST_F(Fmi1Mends, NullArraysWithACount) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    fmiValueReference vr = vrInput;
    double r = 0;
    fmiInteger order = 1;
    fmiString s;
    struct Case {
        std::function<fmiStatus()> call;
        const char* text;
        bool modelExchange = false;  // asked of a model-exchange instance
    } cases[] = {
        {[&] { return fmiGetReal(c, NULL, 1, &r); }, "3|fmiGetReal: vr is NULL"},
        {[&] { return fmiGetReal(c, &vr, 1, NULL); }, "3|fmiGetReal: value is NULL"},
        {[&] { return fmiGetInteger(c, &vr, 1, NULL); }, "3|fmiGetInteger: value is NULL"},
        {[&] { return fmiGetBoolean(c, &vr, 1, NULL); }, "3|fmiGetBoolean: value is NULL"},
        {[&] { return fmiGetString(c, &vr, 1, NULL); }, "3|fmiGetString: value is NULL"},
        {[&] { return fmiSetReal(c, &vr, 1, NULL); }, "3|fmiSetReal: value is NULL"},
        {[&] { return fmiSetInteger(c, NULL, 1, &order); }, "3|fmiSetInteger: vr is NULL"},
        {[&] { return fmiSetBoolean(c, &vr, 1, NULL); }, "3|fmiSetBoolean: value is NULL"},
        {[&] { return fmiSetContinuousStates(c, NULL, 2); }, "3|fmiSetContinuousStates: x is NULL",
         true},
        {[&] { return fmiGetDerivatives(c, NULL, 2); }, "3|fmiGetDerivatives: derivatives is NULL",
         true},
        {[&] { return fmiGetEventIndicators(c, NULL, 2); },
         "3|fmiGetEventIndicators: eventIndicators is NULL", true},
        {[&] { return fmiGetContinuousStates(c, NULL, 2); },
         "3|fmiGetContinuousStates: states is NULL", true},
        {[&] { return fmiGetNominalContinuousStates(c, NULL, 2); },
         "3|fmiGetNominalContinuousStates: x_nominal is NULL", true},
        {[&] { return fmiGetStateValueReferences(c, NULL, 2); },
         "3|fmiGetStateValueReferences: vrx is NULL", true},
        {[&] { return fmiSetRealInputDerivatives(c, &vr, 1, NULL, &r); },
         "3|fmiSetRealInputDerivatives: order is NULL"},
        {[&] { return fmiGetRealOutputDerivatives(c, &vr, 1, &order, NULL); },
         "3|fmiGetRealOutputDerivatives: value is NULL"},
        {[&] { return fmiCompletedIntegratorStep(c, NULL); },
         "3|fmiCompletedIntegratorStep: callEventUpdate is NULL", true},
        {[&] { return fmiEventUpdate(c, fmiFalse, NULL); }, "3|fmiEventUpdate: eventInfo is NULL",
         true},
        {[&] { return fmiGetRealStatus(c, fmiLastSuccessfulTime, NULL); },
         "3|fmiGetRealStatus: value is NULL"},
    };
    for (const Case& k : cases) {
        if (k.modelExchange && c->kind != fmi1ModelExchange) {
            fmiFreeSlaveInstance(c);
            c = (Fmi1Instance*)newModel(fmiFalse);
            fmiEventInfo info;
            ASSERT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiOK);
        } else if (!k.modelExchange && c->kind != fmi1CoSimulation) {
            fmiFreeModelInstance(c);
            c = (Fmi1Instance*)newSlave(fmiFalse);
            ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
        }
        clearLog();
        c->levelDone = 2;
        EXPECT_EQ(k.call(), fmiError) << k.text;
        EXPECT_EQ(loggedEntries(), Texts({k.text}));
        EXPECT_EQ(c->levelDone, 2) << k.text;
    }
    clearLog();
    EXPECT_EQ(fmiGetReal(c, NULL, 0, NULL), fmiOK);
    EXPECT_EQ(fmiSetReal(c, NULL, 0, NULL), fmiOK);
    EXPECT_EQ(fmiGetString(c, NULL, 0, &s), fmiOK);
    EXPECT_TRUE(loggedTexts().empty());
}

// The logger always gets the format "%s": a '%' in a name or a model text
// reaches the host as it is.
static std::string lastFormat;
TEST_F(Fmi1Mends, LoggerFormatIsAlwaysPercentS) {
    Fmi1Instance* c =
        (Fmi1Instance*)fmiInstantiateModel("odd %s%n name", fixtureGUID, modelCallbacks(), fmiTrue);
    ASSERT_NE(c, nullptr);
    modelMessage("100% %n%s done");
    fmiValueReference vr = 0x07000000u;
    double r;
    fmiGetReal(c, &vr, 1, &r);
    fmiEventInfo info;
    fmiEventUpdate(c, fmiFalse, &info);
    ASSERT_EQ(fmi1Host()->messages.size(), 3u);
    for (const Logged& m : fmi1Host()->messages) {
        EXPECT_EQ(m.format, "%s");
        EXPECT_EQ(m.instanceName, "odd %s%n name");
        EXPECT_EQ(m.category, "");
    }
    EXPECT_EQ(fmi1Host()->messages[0].text, "100% %n%s done");
}

// One co-simulation run of the fixture: outputs, event times and counts
// after every step.
static std::vector<double> slaveRun(Fmi1Instance* c) {
    std::vector<double> trace;
    double u = 0.2;
    fmiValueReference vu = vrInput;
    EXPECT_EQ(fmiSetReal(c, &vu, 1, &u), fmiOK);
    EXPECT_EQ(fmiInitializeSlave(c, 0.0, fmiTrue, 2.0), fmiOK);
    fmiValueReference read[4] = {vrOutput, vrCrossings, vrLastCrossing, vrGainSwitch};
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(fmiDoStep(c, k * 0.05, 0.05, fmiTrue), fmiOK);
        double values[4];
        EXPECT_EQ(fmiGetReal(c, read, 4, values), fmiOK);
        trace.insert(trace.end(), values, values + 4);
    }
    return trace;
}

// Freeing an initialized slave without terminate releases its integrator;
// a new instance then runs exactly as the first, also after a failed
// initialization and after a terminated run.
TEST_F(Fmi1Mends, FreeWithoutTerminateLeavesAFreshRuntime) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    std::vector<double> first = slaveRun(c);
    EXPECT_EQ(first[first.size() - 3] > 0, true);  // the relation switched
    EXPECT_EQ(first.back(), 0.5);
    fmiFreeSlaveInstance(c);
    EXPECT_EQ(fmi1Host()->live, 0);

    c = (Fmi1Instance*)newSlave(fmiFalse);
    EXPECT_EQ(slaveRun(c), first);
    fmiTerminateSlave(c);
    fmiFreeSlaveInstance(c);

    c = (Fmi1Instance*)newSlave(fmiFalse);
    setReal(c, vrDamping, NAN);
    setReal(c, vrErrorTime, -1.0);
    EXPECT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiError);
    fmiFreeSlaveInstance(c);
    EXPECT_EQ(fmi1Host()->live, 0);

    c = (Fmi1Instance*)newSlave(fmiFalse);
    EXPECT_EQ(slaveRun(c), first);
}

TEST_F(Fmi1Mends, ResetSlaveReproducesTheRun) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    std::vector<double> first = slaveRun(c);
    // From the initialized state, from the terminated state, after a
    // failed initialization.
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    EXPECT_EQ(c->time, 0.0);
    EXPECT_EQ(c->x[0], 1.0);
    EXPECT_EQ(slaveRun(c), first);
    EXPECT_EQ(fmiTerminateSlave(c), fmiOK);
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    EXPECT_EQ(slaveRun(c), first);
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    setReal(c, vrErrorTime, -1.0);
    EXPECT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiError);
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    EXPECT_EQ(c->dp[pErrorTime], 1e100);
    EXPECT_EQ(slaveRun(c), first);
}

TEST_F(Fmi1Mends, FailedStartValuesInResetAreReported) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    fixtureStartValuesError = 3;
    EXPECT_EQ(fmiResetSlave(c), fmiError);
    fixtureStartValuesError = 0;
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiResetSlave: declare_ failed, QiErr = 3"}));
}

// Doubles read as Integer or Boolean: truncated, saturated, NaN as 0.
TEST_F(Fmi1Mends, SaturatingIntegerAndBooleanReads) {
    Fmi1Instance* c = (Fmi1Instance*)newModel(fmiFalse);
    struct Case {
        double stored;
        fmiInteger integer;
        fmiBoolean boolean;
    } cases[] = {{NAN, 0, 0},
                 {1e300, INT32_MAX, 127},
                 {-1e300, INT32_MIN, -128},
                 {2147483648.0, INT32_MAX, 127},
                 {-2147483649.0, INT32_MIN, -128},
                 {INFINITY, INT32_MAX, 127},
                 {300.0, 300, 127},
                 {-2.7, -2, -2},
                 {0.5, 0, 0},
                 {1.0, 1, 1}};
    for (const Case& k : cases) {
        c->dp[pDamping] = k.stored;
        fmiValueReference vr = vrDamping;
        fmiInteger n = -9;
        fmiBoolean b = 9;
        EXPECT_EQ(fmiGetInteger(c, &vr, 1, &n), fmiOK);
        EXPECT_EQ(fmiGetBoolean(c, &vr, 1, &b), fmiOK);
        EXPECT_EQ(n, k.integer) << k.stored;
        EXPECT_EQ(b, k.boolean) << k.stored;
    }
}

// Functions that need the integrator answer an error without one.
TEST_F(Fmi1Mends, IntegratorUseIsGuarded) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    fmiValueReference vy = vrOutput, vu = vrInput;
    fmiInteger order = 1;
    double value = 1.0;
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiError);
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.0, fmiTrue), fmiError);
    EXPECT_EQ(fmiTerminateSlave(c), fmiError);
    EXPECT_EQ(c->state, fmi1Instantiated);
    EXPECT_EQ(fmiGetRealOutputDerivatives(c, &vy, 1, &order, &value), fmiError);
    EXPECT_EQ(fmiSetRealInputDerivatives(c, &vu, 1, &order, &value), fmiError);
    EXPECT_EQ(loggedEntries(),
              Texts({"3|fmiDoStep: no integrator, slave is not initialized",
                     "3|fmiDoStep: no integrator, slave is not initialized",
                     "3|fmiTerminateSlave: slave is not initialized",
                     "3|fmiGetRealOutputDerivatives: no integrator, slave is not initialized",
                     "3|fmiSetRealInputDerivatives: no integrator, slave is not initialized"}));
    // A model-exchange instance has none either: it is refused as one.
    fmiFreeSlaveInstance(c);
    resetFmi1Host();
    c = (Fmi1Instance*)newModel(fmiFalse);
    fmiEventInfo info;
    ASSERT_EQ(fmiInitialize(c, fmiFalse, 0.0, &info), fmiOK);
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiError);
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiDoStep: only allowed for co-simulation"}));
}

// A failed integrator set-up: fmiFatal, initialized without an integrator,
// and the step is refused instead of touching a null record.
TEST_F(Fmi1Mends, FailedIntegratorSetUp) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    fmi1Host()->failAt = fmi1Host()->allocations + 1;
    EXPECT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiFatal);
    fmi1Host()->failAt = 0;
    EXPECT_EQ(c->integratorData, nullptr);
    EXPECT_EQ(c->state, fmi1Initialized);
    clearLog();
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiError);
    EXPECT_EQ(fmiTerminateSlave(c), fmiOK);
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiDoStep: no integrator, slave is not initialized"}));
}

// A refused second initialization leaves the running slave alone.
TEST_F(Fmi1Mends, RefusedInitializeSlaveKeepsTheTime) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.3, fmiTrue), fmiOK);
    EXPECT_EQ(fmiInitializeSlave(c, 5.0, fmiTrue, 6.0), fmiError);
    EXPECT_EQ(c->time, 0.3);
    EXPECT_EQ(c->stopTimeDefined, 0);
    EXPECT_EQ(loggedEntries(), Texts({"3|model cannot be initialized in current state(1)"}));
    EXPECT_EQ(fmiDoStep(c, 0.3, 0.1, fmiTrue), fmiOK);
}

TEST_F(Fmi1Mends, NonFiniteCommunicationPointIsRefused) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiTrue);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    clearLog();
    EXPECT_EQ(fmiDoStep(c, NAN, 0.1, fmiTrue), fmiDiscard);
    EXPECT_EQ(c->time, 0.0);
    EXPECT_EQ(loggedEntries(),
              Texts({"2|fmiDoStep: currentCommunicationPoint = nan, expected 0.0000000000000000"}));
}

// A step far beyond every event with no stop time ends, with a failure
// status, instead of taking the "no event" value for an event.
TEST_F(Fmi1Mends, StepBeyondTheNoEventValueEnds) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    setReal(c, vrErrorTime, 1e308);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    fmiStatus status = fmiDoStep(c, 0.0, 1e300, fmiTrue);
    EXPECT_NE(status, fmiOK);
    EXPECT_LE(c->time, 1e100);
}

// The step never moves time backwards: a time event left behind when the
// slave's time moved on past it is not run in the past.
TEST_F(Fmi1Mends, StepNeverMovesTimeBackwards) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.25, fmiTrue), fmiOK);
    ASSERT_EQ(c->timeEvents[2], 0.5);
    // A host can no longer do this through fmiSetTime, which refuses a slave.
    instanceSetTime(c, 0.75);
    EXPECT_EQ(fmiDoStep(c, 0.75, 0.25, fmiTrue), fmiOK);
    EXPECT_EQ(c->time, 1.0);
    // The gain's time event did not run at 0.5, behind the slave's time.
    EXPECT_NE(c->w[wGainSwitch], 0.5);
}

// Model texts held for a failure that do not fit end at a line end with a
// marker, in front of the failure's message; nothing is cut inside a line,
// and a later message carries none of them.
TEST_F(Fmi1Mends, HeldModelTextsBeyondTheirRoomEndAtALineWithAMarker) {
    Fmi1Instance* c = (Fmi1Instance*)newModel(fmiFalse);
    std::string line(99, 'v');
    beginModelCall(c);
    for (int k = 0; k < 40; ++k) fmi1MessageCore((std::to_string(k % 10) + line).c_str(), 0, 1);
    endModelCall(c, 1);
    instanceMessage(c, fmiError, "fmiDoStep: dsblock_ failed, QiErr = %d", 1);
    instanceMessage(c, fmiError, "later");
    Texts texts = loggedTexts();
    ASSERT_EQ(texts.size(), 2u);
    std::string expected;
    for (int k = 0; k < 30; ++k) expected += std::to_string(k % 10) + line + "\n";
    expected += "[further model messages cut]\nfmiDoStep: dsblock_ failed, QiErr = 1";
    EXPECT_EQ(texts[0], expected);
    EXPECT_EQ(texts[1], "later");
}
