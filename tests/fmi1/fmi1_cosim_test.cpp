// FMI 1.0 co-simulation on the fixture model: instantiation, the slave's
// life cycle, the step with its edge cases, input and output derivatives
// and the refused asynchronous functions.
#include <gtest/gtest.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "cosim.h"
#include "fixturemodel.h"
#include "fmi1Instance.h"
#include "fmi1_host.h"

using Texts = std::vector<std::string>;

// Declared apart from the definition because GCC does not accept the attribute on a definition.
// With it the compiler checks the arguments against the format.
static std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
static std::string formatted(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer: a text of 512 characters or more would be cut and still terminated,
    // and the comparison with the log would then fail.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Gives each test a freshly reset host and frees the slave that the test leaves behind. Tests that
// need several slaves in a row free each one themselves and reset the host before the next.
class Fmi1Cosim : public ::testing::Test {
protected:
    void SetUp() override { resetFmi1Host(); }
    void TearDown() override {
        // Also runs after a failed ASSERT has ended the test early, so the live count below is
        // checked on a freed slave in that case too.
        if (theInstance) fmiFreeSlaveInstance(theInstance);
        EXPECT_EQ(fmi1Host()->live, 0);
    }
    // Returns a slave initialized at time 0 with an empty log, so a test sees only the messages of
    // its own calls. The stop time counts only when stopDefined is set.
    Fmi1Instance* running(fmiBoolean loggingOn, fmiBoolean stopDefined = fmiFalse,
                          double tStop = 0.0) {
        Fmi1Instance* c = (Fmi1Instance*)newSlave(loggingOn);
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(fmiInitializeSlave(c, 0.0, stopDefined, tStop), fmiOK);
        clearLog();
        return c;
    }
    static void setReal(fmiComponent c, fmiValueReference vr, double value) {
        // A failing ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_EQ(fmiSetReal(c, &vr, 1, &value), fmiOK);
    }
    static double getReal(fmiComponent c, fmiValueReference vr) {
        // NAN compares unequal to everything, so a read that stores nothing cannot match an
        // expected value by chance.
        double value = NAN;
        EXPECT_EQ(fmiGetReal(c, &vr, 1, &value), fmiOK);
        return value;
    }
};

TEST_F(Fmi1Cosim, InstantiationWarningsOnlyWithLoggingOn) {
    // The first two rows differ only in the logging flag, which decides whether the warnings
    // appear. A timeout of 2.5 draws a warning, one of -1.0 does not. Each logged entry is the
    // status number, a bar and the text, so 1 stands for fmiWarning and 3 for fmiError.
    struct Case {
        bool stepFinished;
        double timeout;
        fmiBoolean interactive;
        fmiBoolean logging;
        Texts texts;
    } cases[] = {
        {true,
         0.0,
         1,
         fmiTrue,
         {"1|fmiInstantiateSlave: Callback function stepFinished != NULL but asynchronous "
          "fmiDoStep is not supported",
          "1|fmiInstantiateSlave: interactive not supported"}},
        {true, 0.0, 1, fmiFalse, {}},
        {false, 2.5, 0, fmiTrue, {"1|fmiInstantiateSlave: timeout != 0 is not supported"}},
        {false, -1.0, 0, fmiTrue, {}},
    };
    for (const Case& k : cases) {
        resetFmi1Host();
        fmiCoSimulationCallbackFunctions functions = slaveCallbacks();
        if (k.stepFinished) functions.stepFinished = [](fmiComponent, fmiStatus) {};
        Fmi1Instance* c =
            (Fmi1Instance*)fmiInstantiateSlave("slave", fixtureGUID, NULL, NULL, k.timeout, fmiTrue,
                                               k.interactive, functions, k.logging);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->state, fmi1Instantiated);
        // Becomes 1 only with fmiInitializeSlave, as InitializeSlaveSetsUpTheRun checks.
        EXPECT_EQ(c->isCoSimulation, 0);
        EXPECT_EQ(loggedEntries(), k.texts);
        fmiFreeSlaveInstance(c);
    }
    resetFmi1Host();
    // The GUID error is logged although the logging flag is 0. No instance comes back, so there is
    // nothing to free.
    EXPECT_EQ(fmiInstantiateSlave("slave", "{x}", NULL, NULL, 0, 0, 0, slaveCallbacks(), 0),
              nullptr);
    EXPECT_EQ(loggedEntries(),
              Texts({"3|Invalid GUID: {x}, expected {6b1d2e94-3c57-4a08-b2f1-9e4c7a05d318}"}));
}

TEST_F(Fmi1Cosim, InitializeSlaveSetsUpTheRun) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiTrue);
    // Raised by hand, so that the 0 expected below shows that initialization clears it.
    c->inputsChanged = 1;
    EXPECT_EQ(fmiInitializeSlave(c, 0.25, fmiTrue, 2.0), fmiOK);
    EXPECT_EQ(c->state, fmi1Initialized);
    EXPECT_EQ(c->isCoSimulation, 1);
    EXPECT_EQ(c->time, 0.25);
    EXPECT_EQ(c->tStop, 2.0);
    EXPECT_EQ(c->stopTimeDefined, 1);
    EXPECT_EQ(c->inputsChanged, 0);
    EXPECT_NE(c->integratorData, nullptr);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1Cosim, InitializeSlaveReturnsTheFailureOfInitialize) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    // An error time of -1.0 lies before the start time 0, so the model already fails while it is
    // being initialized.
    setReal(c, vrErrorTime, -1.0);
    EXPECT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiError);
    // A failed initialization leaves the slave as it was before the call: still instantiated and
    // without an integrator.
    EXPECT_EQ(c->state, fmi1Instantiated);
    EXPECT_EQ(c->integratorData, nullptr);
    // Must be an ASSERT, because the next check indexes the vector.
    ASSERT_EQ(loggedTexts().size(), 2u);
    EXPECT_EQ(loggedTexts()[0],
              "The following error was detected at time: 0\nfixture: model error requested\n"
              "fmiInitialize: dsblock_ failed, QiErr = 1");
}

TEST_F(Fmi1Cosim, StepSizeZeroRunsOneEventIteration) {
    Fmi1Instance* c = running(fmiTrue);
    // Moves the switch of the gain to the current time. The read that follows still gives 1.0:
    // setting the value does not switch the gain, only the event iteration inside the step does,
    // and then it becomes 2.0.
    setReal(c, vrGainTime, 0.0);
    EXPECT_EQ(getReal(c, vrGain), 1.0);
    // newStep is fmiFalse and still accepted, because the size is 0; with a size of 0.1
    // NewStepFalseIsRefused expects an error.
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.0, fmiFalse), fmiOK);
    EXPECT_EQ(c->time, 0.0);
    EXPECT_EQ(c->w[wGain], 2.0);
    // The count stays 0 because the integrator is not asked to advance.
    EXPECT_EQ(c->integratorData->externalSteps, 0);
}

TEST_F(Fmi1Cosim, CommunicationPointCheck) {
    Fmi1Instance* c = running(fmiTrue);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.25, fmiTrue), fmiOK);
    // Off by about 1e-17 relative: absorbed, the step ends at point + size.
    double point = nextafter(0.25, 1.0);
    // Guards the premise: if both values were equal, the next step would test nothing.
    ASSERT_NE(point, 0.25);
    EXPECT_EQ(fmiDoStep(c, point, 0.25, fmiTrue), fmiOK);
    EXPECT_EQ(c->time, point + 0.25);
    double t = c->time;
    clearLog();
    // A gap of 1e-6 is too large to absorb. The step is discarded, not an error, and the time
    // stays where the last step ended.
    EXPECT_EQ(fmiDoStep(c, t + 1e-6, 0.25, fmiTrue), fmiDiscard);
    EXPECT_EQ(c->time, t);
    EXPECT_EQ(loggedEntries(),
              Texts({formatted("2|fmiDoStep: currentCommunicationPoint = %.16f, expected %.16f",
                               t + 1e-6, t)}));
}

TEST_F(Fmi1Cosim, NewStepFalseIsRefused) {
    Fmi1Instance* c = running(fmiFalse);
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.1, fmiFalse), fmiError);
    EXPECT_EQ(c->time, 0.0);
    // The entry is expected with logging off: errors pass the logging switch.
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiDoStep: newStep = fmiFalse not supported"}));
}

TEST_F(Fmi1Cosim, StopTimeClipsOrRefuses) {
    Fmi1Instance* c = running(fmiTrue, fmiTrue, 1.0);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.75, fmiTrue), fmiOK);
    clearLog();
    // Chosen so that the sum still exceeds 1.0 after rounding: 0.75 + h is the next double above
    // 1.0, an excess of about 2.2e-16. A much smaller addition would be rounded away, and the
    // ASSERT_GT below would stop the test.
    double h = 0.25 + 2e-16;
    double excess = 0.75 + h - 1.0;
    ASSERT_GT(excess, 0.0);
    EXPECT_EQ(fmiDoStep(c, 0.75, h, fmiTrue), fmiOK);
    // Exactly the stop time, not the slightly larger sum: the excess was cut from the step.
    EXPECT_EQ(c->time, 1.0);
    Texts entries = loggedEntries();
    // Only the first entry is fixed, so others may follow it with logging on.
    ASSERT_GE(entries.size(), 1u);
    EXPECT_EQ(entries[0], formatted("0|t = %f: Reducing communicationStepSize %.16e s to avoid "
                                    "passing tStop.\n",
                                    0.75, excess));
    // The second half needs a new slave with logging off that stands at 0.75 again.
    fmiFreeSlaveInstance(c);
    resetFmi1Host();
    c = running(fmiFalse, fmiTrue, 1.0);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.75, fmiTrue), fmiOK);
    clearLog();
    // Here the step would end at 1.10, and 0.1 beyond the stop time is refused instead of clipped.
    EXPECT_EQ(fmiDoStep(c, 0.75, 0.35, fmiTrue), fmiError);
    EXPECT_EQ(c->time, 0.75);
    EXPECT_EQ(loggedEntries(),
              Texts({formatted("3|fmiDoStep: trying to compute past tStop = %f, to %.16f,  at t "
                               "= %f",
                               1.0, 0.75 + 0.35, 0.75)}));
}

// Step sizes the step cannot take, after this interface's own checks
// passed: refused with the shared step's text, the time unchanged; with a
// stop time, an infinite step is this interface's refusal past tStop.
TEST_F(Fmi1Cosim, UnusableStepSizesAreRefused) {
    struct Case {
        double size;
        fmiBoolean stopDefined;
        const char* text;
    };
    // The same size can end in different refusals. Infinity without a stop time reaches the shared
    // check, with one it counts as past tStop. NAN gets the shared text in both cases, so it must
    // not be taken for a time past the stop.
    const Case cases[] = {
        {-0.1, fmiFalse,
         "3|fmiDoStep: communicationStepSize = -0.1, must be finite and not negative"},
        {NAN, fmiFalse,
         "3|fmiDoStep: communicationStepSize = nan, must be finite and not negative"},
        {INFINITY, fmiFalse,
         "3|fmiDoStep: communicationStepSize = inf, must be finite and not negative"},
        {NAN, fmiTrue, "3|fmiDoStep: communicationStepSize = nan, must be finite and not negative"},
        {INFINITY, fmiTrue,
         "3|fmiDoStep: trying to compute past tStop = 1.000000, to inf,  at t = 0.250000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The stop time 1.0 is passed in every row but has effect only where stopDefined is set.
        Fmi1Instance* c = running(fmiFalse, k.stopDefined, 1.0);
        ASSERT_EQ(fmiDoStep(c, 0.0, 0.25, fmiTrue), fmiOK);
        clearLog();
        EXPECT_EQ(fmiDoStep(c, 0.25, k.size, fmiTrue), fmiError);
        EXPECT_EQ(c->time, 0.25);
        EXPECT_EQ(loggedEntries(), Texts({k.text}));
        // The instance steps on as before.
        EXPECT_EQ(fmiDoStep(c, 0.25, 0.25, fmiTrue), fmiOK);
        EXPECT_EQ(c->time, 0.5);
        fmiFreeSlaveInstance(c);
        resetFmi1Host();
    }
}

TEST_F(Fmi1Cosim, TimeEventInsideTheStepSplitsIt) {
    Fmi1Instance* c = running(fmiFalse);
    EXPECT_EQ(fmiDoStep(c, 0.0, 1.0, fmiTrue), fmiOK);
    EXPECT_EQ(c->time, 1.0);
    // The gain switches at 0.5, in the middle of the step from 0 to 1, and the slave records that
    // time. Reading 2.0 afterwards shows that the event was handled within the step.
    EXPECT_EQ(getReal(c, vrGainSwitch), 0.5);
    EXPECT_EQ(getReal(c, vrGain), 2.0);
    // At least one integration up to the event at 0.5 and one from there to 1.0. The exact number
    // is left open.
    EXPECT_GE(c->integratorData->externalSteps, 2);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1Cosim, ModelTerminationBlocksFurtherSteps) {
    // Built without running(), because the terminate time is set before initialization.
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiTrue);
    setReal(c, vrTerminateTime, 0.7);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    clearLog();
    EXPECT_EQ(fmiDoStep(c, 0.0, 1.0, fmiTrue), fmiDiscard);
    // The time stays at the event, 0.7, and not at the requested 1.0, so a host can see how far
    // the step came.
    EXPECT_EQ(c->time, 0.7);
    Texts entries = loggedEntries();
    // Calling back() on an empty vector is undefined, hence the ASSERT. Only the last entry is
    // checked, since others may come before it with logging on.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "2|fmiDoStep: simulation terminated by model");
    clearLog();
    // The communication point 0.7 is the slave's own time, so the refusal comes from the
    // termination and not from the point check.
    EXPECT_EQ(fmiDoStep(c, 0.7, 0.1, fmiTrue), fmiError);
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiDoStep: model terminated in previous step"}));
    // A new initialization clears it.
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    // Puts the termination far beyond the run, so that the same step from 0 to 1 now completes.
    setReal(c, vrTerminateTime, 1e100);
    EXPECT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    EXPECT_EQ(fmiDoStep(c, 0.0, 1.0, fmiTrue), fmiOK);
}

TEST_F(Fmi1Cosim, TerminateSlaveTwice) {
    Fmi1Instance* c = running(fmiTrue);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiOK);
    clearLog();
    EXPECT_EQ(fmiTerminateSlave(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Terminated);
    EXPECT_EQ(c->integratorData, nullptr);
    Texts texts = loggedTexts();
    ASSERT_FALSE(texts.empty());
    // rfind with position 0 matches only at the start of the text, so this tests the heading and
    // leaves the statistics after it open.
    EXPECT_EQ(texts[0].rfind("Sundials CVode Statistics\n", 0), 0u);
    clearLog();
    // The second call answers with a warning status but logs no text, although logging is on.
    EXPECT_EQ(fmiTerminateSlave(c), fmiWarning);
    EXPECT_TRUE(loggedTexts().empty());
    EXPECT_EQ(fmiDoStep(c, 0.1, 0.1, fmiTrue), fmiError);
    EXPECT_EQ(loggedEntries(), Texts({"3|fmiDoStep: model terminated in previous step"}));
}

TEST_F(Fmi1Cosim, StatisticsAreDroppedWithLoggingOff) {
    Fmi1Instance* c = running(fmiFalse);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiOK);
    EXPECT_EQ(fmiTerminateSlave(c), fmiOK);
    // The counterpart of TerminateSlaveTwice: the same run and terminate, but the statistics do
    // not reach the host.
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1Cosim, ResetSlaveFromEveryState) {
    Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
    // Resets in turn a slave that was only instantiated, one that has stepped and one that was
    // terminated. Each initialization between them also shows that the reset slave can be used
    // again.
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Instantiated);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.2, fmiTrue), fmiOK);
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Instantiated);
    EXPECT_EQ(c->integratorData, nullptr);
    ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiTerminateSlave(c), fmiOK);
    EXPECT_EQ(fmiResetSlave(c), fmiOK);
    EXPECT_EQ(c->state, fmi1Instantiated);
    EXPECT_TRUE(loggedTexts().empty());
}

// Before the first step the previous output sample is the initial one, also
// for a start time above 0: no estimate from an invented sample at 0.
TEST_F(Fmi1Cosim, OutputDerivativeBeforeAnyStepWarnsAndGivesZero) {
    // Start 0.4 is the run that tells the two apart: against a sample of 0 at time 0 the interval
    // would be 0.4 and the estimate the output divided by 0.4, not 0.
    for (double start : {0.0, 0.4}) {
        resetFmi1Host();
        Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiTrue);
        ASSERT_EQ(fmiInitializeSlave(c, start, fmiFalse, 0.0), fmiOK);
        ASSERT_NE(getReal(c, vrOutput), 0.0) << "an output that a zero sample would show";
        clearLog();
        fmiValueReference vr = vrOutput;
        fmiInteger order = 1;
        double value = -9;
        // The call that warns answers with the warning.
        EXPECT_EQ(fmiGetRealOutputDerivatives(c, &vr, 1, &order, &value), fmiWarning);
        EXPECT_EQ(value, 0.0) << start;
        EXPECT_EQ(loggedEntries(),
                  Texts({"1|fmiGetRealOutputDerivatives: time interval for estimate is "
                         "0.000000, returning 0"}))
            << start;
        fmiFreeSlaveInstance(c);
    }
}

TEST_F(Fmi1Cosim, OutputDerivativeAfterAStep) {
    Fmi1Instance* c = running(fmiFalse);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiOK);
    // The step keeps the output from its beginning as the previous sample, here 1.0 at time 0. The
    // estimate is the difference quotient from there to the current output.
    double previous = c->integratorData->previousOutputs[0];
    double previousTime = c->integratorData->previousOutputsTime;
    EXPECT_EQ(previous, 1.0);
    EXPECT_EQ(previousTime, 0.0);
    fmiValueReference vr[2] = {vrOutput, vrOutput};
    fmiInteger order[2] = {1, 2};
    double value[2] = {-9, -9};
    // The count is 1, so the second entries are not part of the call; the fixture has one output
    // and a count of 2 would be refused.
    EXPECT_EQ(fmiGetRealOutputDerivatives(c, vr, 2 - 1, order, value), fmiOK);
    // Can be compared exactly, because the interval 0.1 - 0.0 is the same double as 0.1.
    EXPECT_EQ(value[0], (getReal(c, vrOutput) - 1.0) / 0.1);
    EXPECT_TRUE(loggedTexts().empty());
}

TEST_F(Fmi1Cosim, OutputDerivativeRefusals) {
    struct Case {
        fmiValueReference vr;
        fmiInteger order;
        size_t nvr;
        fmiStatus status;
        const char* text;
    } cases[] = {
        {vrOutput, 1, 2, fmiError,
         "3|fmiGetRealOutputDerivatives: invalid nvr = 2 (number of outputs = 1)"},
        {vrOutput, 0, 1, fmiError,
         "3|fmiGetRealOutputDerivatives: derivative order 0 is not allowed"},
        {vrOutput, -3, 1, fmiError,
         "3|fmiGetRealOutputDerivatives: derivative order 0 is not allowed"},
        {vrInput, 1, 1, fmiError, "3|fmiGetRealOutputDerivatives: variable is not output"},
        {vrInput, 2, 1, fmiOK, NULL},
    };
    for (const Case& k : cases) {
        resetFmi1Host();
        Fmi1Instance* c = running(fmiFalse);
        // Two entries, so that the row with nvr = 2 passes arrays that really have that length.
        fmiValueReference vr[2] = {k.vr, k.vr};
        fmiInteger order[2] = {k.order, k.order};
        double value[2] = {-9, -9};
        EXPECT_EQ(fmiGetRealOutputDerivatives(c, vr, k.nvr, order, value), k.status);
        EXPECT_EQ(loggedEntries(), k.text ? Texts({k.text}) : Texts());
        // Only the accepted row has a defined result to check.
        if (k.status == fmiOK) {
            EXPECT_EQ(value[0], 0.0);
        }
        fmiFreeSlaveInstance(c);
    }
}

TEST_F(Fmi1Cosim, InputDerivativeRefusals) {
    struct Case {
        fmiValueReference vr;
        fmiInteger order;
        size_t nvr;
        const char* text;
    } cases[] = {
        {vrInput, 1, 2, "3|fmiSetRealInputDerivatives: invalid nvr = 2 (number of inputs = 1)"},
        {vrInput, 2, 1, "3|fmiSetRealInputDerivatives: derivative order 2 is not supported"},
        {vrOutput, 1, 1, "3|fmiSetRealInputDerivatives: variable is not input"},
    };
    for (const Case& k : cases) {
        resetFmi1Host();
        Fmi1Instance* c = running(fmiFalse);
        fmiValueReference vr[2] = {k.vr, k.vr};
        fmiInteger order[2] = {k.order, k.order};
        double value[2] = {1, 1};
        EXPECT_EQ(fmiSetRealInputDerivatives(c, vr, k.nvr, order, value), fmiError);
        EXPECT_EQ(loggedEntries(), Texts({k.text}));
        // A refused call must not switch extrapolation on, or the next step would move the input
        // with a slope that was never accepted.
        EXPECT_EQ(c->integratorData->extrapolationOn, 0);
        fmiFreeSlaveInstance(c);
    }
}

// An empty call of either derivative function answers fmiOK without a
// message wherever the function may be called (a running slave), and is
// refused where it may not (no integrator: before initialization, after
// terminate).
TEST_F(Fmi1Cosim, EmptyDerivativeCallsAnswerOkWhereAllowed) {
    enum Stage { instantiated, initialized, stepped, terminated };
    struct Case {
        Stage stage;
        bool set;
        fmiStatus status;
        const char* text;
    } cases[] = {
        {initialized, true, fmiOK, NULL},
        {initialized, false, fmiOK, NULL},
        {stepped, true, fmiOK, NULL},
        {stepped, false, fmiOK, NULL},
        {instantiated, true, fmiError,
         "3|fmiSetRealInputDerivatives: no integrator, slave is not initialized"},
        {instantiated, false, fmiError,
         "3|fmiGetRealOutputDerivatives: no integrator, slave is not initialized"},
        {terminated, true, fmiError,
         "3|fmiSetRealInputDerivatives: no integrator, slave is not initialized"},
        {terminated, false, fmiError,
         "3|fmiGetRealOutputDerivatives: no integrator, slave is not initialized"},
    };
    // Run with logging on and off, since neither the silence of fmiOK nor the error text may
    // depend on the switch.
    for (fmiBoolean loggingOn : {fmiTrue, fmiFalse}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string((int)k.stage) + (k.set ? " set" : " get") +
                         (loggingOn ? ", logging on" : ", logging off"));
            resetFmi1Host();
            Fmi1Instance* c = (Fmi1Instance*)newSlave(loggingOn);
            // The stages build on each other: a stepped and a terminated slave are both
            // initialized first.
            if (k.stage != instantiated) {
                ASSERT_EQ(fmiInitializeSlave(c, 0.0, fmiFalse, 0.0), fmiOK);
            }
            if (k.stage == stepped) {
                ASSERT_EQ(fmiDoStep(c, 0.0, 0.1, fmiTrue), fmiOK);
            }
            if (k.stage == terminated) {
                ASSERT_EQ(fmiTerminateSlave(c), fmiOK);
            }
            clearLog();
            fmiValueReference vr[1] = {k.set ? vrInput : vrOutput};
            fmiInteger order[1] = {1};
            double value[1] = {-9};
            // The arrays are valid and only the count is 0, so the result depends on the stage
            // alone. The -9 must survive, because an empty call has no entry to write.
            fmiStatus status = k.set ? fmiSetRealInputDerivatives(c, vr, 0, order, value)
                                     : fmiGetRealOutputDerivatives(c, vr, 0, order, value);
            EXPECT_EQ(status, k.status);
            EXPECT_EQ(loggedEntries(), k.text ? Texts({k.text}) : Texts());
            EXPECT_EQ(value[0], -9);
            // There is no integrator in the instantiated and terminated stages, so the flag can be
            // read only in the other two.
            if (c->integratorData != NULL) {
                EXPECT_EQ(c->integratorData->extrapolationOn, 0);
            }
            fmiFreeSlaveInstance(c);
        }
    }
}

// du = 1 from u = 0.25 at t = 0.25: u follows u0 + (t - t0) du for one step.
TEST_F(Fmi1Cosim, InputDerivativesExtrapolateForOneStep) {
    Fmi1Instance* c = running(fmiFalse);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.25, fmiTrue), fmiOK);
    // Set before the derivative, so that 0.25 is the value from which the extrapolation starts.
    setReal(c, vrInput, 0.25);
    fmiValueReference vr = vrInput;
    fmiInteger order = 1;
    double du = 1.0;
    EXPECT_EQ(fmiSetRealInputDerivatives(c, &vr, 1, &order, &du), fmiOK);
    EXPECT_EQ(c->integratorData->extrapolationOn, 1);
    EXPECT_EQ(c->integratorData->inputSampleTime, 0.25);
    EXPECT_EQ(fmiDoStep(c, 0.25, 0.5, fmiTrue), fmiOK);
    // At the end of the step from 0.25 to 0.75 the input is 0.25 + 0.5 * 1.0 = 0.75.
    EXPECT_EQ(c->u[0], 0.25 + 0.5);
    EXPECT_EQ(c->integratorData->extrapolationOn, 0);
    EXPECT_EQ(fmiDoStep(c, 0.75, 0.25, fmiTrue), fmiOK);
    // The slope was used up by the step before. The input holds 0.75; with the slope still active
    // it would have reached 1.0.
    EXPECT_EQ(c->u[0], 0.75);
}

TEST_F(Fmi1Cosim, StatusQueries) {
    Fmi1Instance* c = running(fmiTrue);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.375, fmiTrue), fmiOK);
    clearLog();
    double t = -1;
    // The one query here that is answered with a value: the time at which the last step ended.
    EXPECT_EQ(fmiGetRealStatus(c, fmiLastSuccessfulTime, &t), fmiOK);
    EXPECT_EQ(t, 0.375);
    EXPECT_TRUE(loggedTexts().empty());
    // Left without values on purpose of the checks below: each of these queries is refused, and
    // only its status and its message are looked at.
    fmiStatus status;
    fmiInteger n;
    fmiBoolean b;
    fmiString s;
    EXPECT_EQ(fmiGetRealStatus(c, fmiDoStepStatus, &t), fmiDiscard);
    EXPECT_EQ(fmiGetIntegerStatus(c, fmiPendingStatus, &n), fmiDiscard);
    EXPECT_EQ(fmiGetBooleanStatus(c, fmiLastSuccessfulTime, &b), fmiDiscard);
    EXPECT_EQ(fmiGetBooleanStatus(c, fmiDoStepStatus, &b), fmiDiscard);
    EXPECT_EQ(fmiGetStatus(c, fmiDoStepStatus, &status), fmiDiscard);
    EXPECT_EQ(fmiGetStringStatus(c, fmiPendingStatus, &s), fmiDiscard);
    EXPECT_EQ(fmiCancelStep(c), fmiDiscard);
    EXPECT_EQ(loggedEntries(),
              Texts({"2|fmiGetRealStatus: fmiStatusKind 0 unknown",
                     "2|fmiGetIntegerStatus: fmiStatusKind 1 unknown",
                     "2|fmiGetBooleanStatus: fmiStatusKind 2 unknown",
                     "2|fmiGetBooleanStatus: fmiStatusKind 0 unknown",
                     "2|fmiGetStatus: not supported since asynchronous execution of fmiDoStep is "
                     "not supported",
                     "2|fmiGetStringStatus: not supported since asynchronous execution of "
                     "fmiDoStep is not supported",
                     "2|fmiCancelStep: asynchronous execution of fmiDoStep is not supported"}));
    clearLog();
    // A refusal reaches the host with logging off as well.
    fmiSetDebugLogging(c, fmiFalse);
    EXPECT_EQ(fmiCancelStep(c), fmiDiscard);
    EXPECT_EQ(loggedEntries(),
              Texts({"2|fmiCancelStep: asynchronous execution of fmiDoStep is not supported"}));
}

TEST_F(Fmi1Cosim, ASetInputStartsTheNextStepWithAnEventIteration) {
    Fmi1Instance* c = running(fmiFalse);
    ASSERT_EQ(fmiDoStep(c, 0.0, 0.25, fmiTrue), fmiOK);
    // The new switch time 0.1 already lies behind the current time 0.25. The call only marks the
    // inputs as changed, and the gain keeps its old value 1.0 until the next step.
    setReal(c, vrGainTime, 0.1);
    EXPECT_EQ(c->inputsChanged, 1);
    EXPECT_EQ(c->w[wGain], 1.0);
    ASSERT_EQ(fmiDoStep(c, 0.25, 0.25, fmiTrue), fmiOK);
    EXPECT_EQ(c->inputsChanged, 0);
    // The switch is recorded at 0.25, the start of the step, and not at 0.1 or 0.5. This shows
    // that the event iteration ran before the integration.
    EXPECT_EQ(c->w[wGainSwitch], 0.25);
}

TEST_F(Fmi1Cosim, ASuccessfulStepLogsNothing) {
    // Logging is on, so the empty log is not the effect of the switch.
    Fmi1Instance* c = running(fmiTrue);
    EXPECT_EQ(fmiDoStep(c, 0.0, 0.25, fmiTrue), fmiOK);
    EXPECT_EQ(fmiDoStep(c, 0.25, 0.5, fmiTrue), fmiOK);
    EXPECT_TRUE(loggedTexts().empty());
}

// The life cycle as a table: every state-dependent function from each of
// the three states, with its status and the state it leaves. The
// model-exchange functions refuse a slave in every state.
TEST_F(Fmi1Cosim, StateTable) {
    struct Row {
        const char* name;
        std::function<fmiStatus(fmiComponent)> call;
        // Both arrays are indexed by the state before the call: 0 instantiated, 1 initialized, 2
        // terminated. The entries of after use the same numbers.
        fmiStatus status[3];
        int32_t after[3];
    };
    // Some of the lambdas below capture these by reference, so they must live as long as the
    // table.
    const fmiValueReference output = vrOutput, input = vrInput;
    Row rows[] = {
        {"fmiInitialize",
         [](fmiComponent c) {
             fmiEventInfo info;
             return fmiInitialize(c, fmiFalse, 0.0, &info);
         },
         {fmiError, fmiError, fmiError},
         {0, 1, 2}},
        {"fmiInitializeSlave",
         [](fmiComponent c) { return fmiInitializeSlave(c, 0.0, fmiFalse, 0.0); },
         {fmiOK, fmiError, fmiError},
         {1, 1, 2}},
        {"fmiEventUpdate",
         [](fmiComponent c) {
             fmiEventInfo info;
             return fmiEventUpdate(c, fmiFalse, &info);
         },
         {fmiError, fmiError, fmiError},
         {0, 1, 2}},
        {"fmiTerminate",
         [](fmiComponent c) { return fmiTerminate(c); },
         {fmiError, fmiError, fmiError},
         {0, 1, 2}},
        {"fmiTerminateSlave",
         [](fmiComponent c) { return fmiTerminateSlave(c); },
         {fmiError, fmiOK, fmiWarning},
         {0, 2, 2}},
        {"fmiResetSlave",
         [](fmiComponent c) { return fmiResetSlave(c); },
         {fmiOK, fmiOK, fmiOK},
         {0, 0, 0}},
        {"fmiDoStep",
         [](fmiComponent c) { return fmiDoStep(c, 0.0, 0.1, fmiTrue); },
         {fmiError, fmiOK, fmiError},
         {0, 1, 2}},
        {"fmiSetReal output",
         [&](fmiComponent c) {
             double v = 1.0;
             return fmiSetReal(c, &output, 1, &v);
         },
         {fmiOK, fmiError, fmiError},
         {0, 1, 2}},
        {"fmiSetReal input",
         [&](fmiComponent c) {
             double v = 1.0;
             return fmiSetReal(c, &input, 1, &v);
         },
         {fmiOK, fmiOK, fmiOK},
         {0, 1, 2}},
        {"fmiGetReal",
         [&](fmiComponent c) {
             double v;
             return fmiGetReal(c, &output, 1, &v);
         },
         {fmiOK, fmiOK, fmiOK},
         {0, 1, 2}},
        {"fmiSetTime",
         [](fmiComponent c) { return fmiSetTime(c, 0.0); },
         {fmiError, fmiError, fmiError},
         {0, 1, 2}},
        {"fmiGetDerivatives",
         [](fmiComponent c) {
             double v[2];
             return fmiGetDerivatives(c, v, 2);
         },
         {fmiError, fmiError, fmiError},
         {0, 1, 2}},
        {"fmiCompletedIntegratorStep",
         [](fmiComponent c) {
             fmiBoolean b;
             return fmiCompletedIntegratorStep(c, &b);
         },
         {fmiError, fmiError, fmiError},
         {0, 1, 2}},
    };
    for (const Row& row : rows) {
        for (int state = 0; state < 3; ++state) {
            // Each cell gets its own slave, because a call may change the state and would spoil
            // the next cell.
            resetFmi1Host();
            Fmi1Instance* c = (Fmi1Instance*)newSlave(fmiFalse);
            ASSERT_NE(c, nullptr);
            fmiStatus prepared = fmiOK;
            // The state is reached through the interface and not by writing the field, so the
            // integrator and the other data fit it. State 2 goes through state 1.
            if (state >= 1) prepared = fmiInitializeSlave(c, 0.0, fmiFalse, 0.0);
            if (state == 2 && prepared == fmiOK) prepared = fmiTerminateSlave(c);
            ASSERT_EQ(prepared, fmiOK);
            EXPECT_EQ(row.call(c), row.status[state]) << row.name << " in state " << state;
            // Checked after refusals as well: a call that answers fmiError must leave the state
            // alone.
            EXPECT_EQ(c->state, row.after[state]) << row.name << " in state " << state;
            fmiFreeSlaveInstance(c);
        }
    }
}
