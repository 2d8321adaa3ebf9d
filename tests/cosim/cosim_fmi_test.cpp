// Call sequences through the FMI 2.0 exports with the oscillator test model
// that used to hang a step or flood the host: each returns in bounded time
// with its status and text.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmi2Functions.h"
#include "oscillator.h"

namespace {

struct Message {
    int status;
    std::string text;
};

std::vector<Message> messages;

void logger(fmiComponentEnvironment, fmiString, fmiStatus status, fmiString, fmiString format,
            ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messages.push_back(Message{(int)status, text});
}

void* allocate(size_t count, size_t size) { return calloc(count ? count : 1, size ? size : 1); }

fmiCallbackFunctions callbacks = {logger, allocate, free, NULL, NULL};

const char oscillatorGUID[] = "{4f0c2a61-9b7e-4d35-a1c8-3e5d7b9f0a12}";

fmiValueReference parameter(unsigned index) { return 0x01000000u | index; }

int count(int status, const std::string& text) {
    int n = 0;
    for (const Message& m : messages)
        if (m.status == status && m.text == text) ++n;
    return n;
}

int countContaining(const std::string& part) {
    int n = 0;
    for (const Message& m : messages)
        if (m.text.find(part) != std::string::npos) ++n;
    return n;
}

struct Setting {
    unsigned index;
    double value;
};

struct Sequence {
    const char* name;
    std::vector<Setting> settings;
    int stepsBefore;  // steps of 0.1 from 0 that succeed
    double point;     // communication point of the last step (NaN allowed)
    double stepSize;
    int status;        // of the last step
    const char* text;  // logged by it, byte for byte
    int textStatus;
    std::vector<std::string> errors;  // every fmiError text of the last step, in order
    double laterPoint;                // a following fmiDoStep(laterPoint, 0.1)
    int laterStatus;                  // answers this
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class CosimSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(CosimSequence, EndsWithItsStatusAndText) {
    const Sequence& s = GetParam();
    messages.clear();
    fmiComponent c =
        fmiInstantiate("osc", fmiCoSimulation, oscillatorGUID, "", &callbacks, fmiFalse, fmiTrue);
    ASSERT_NE(c, nullptr);
    for (const Setting& setting : s.settings) {
        fmiValueReference vr = parameter(setting.index);
        ASSERT_EQ(fmiSetReal(c, &vr, 1, &setting.value), fmiOK);
    }
    ASSERT_EQ(fmiSetupExperiment(c, fmiTrue, 1e-6, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiEnterInitializationMode(c), fmiOK);
    ASSERT_EQ(fmiExitInitializationMode(c), fmiOK);
    for (int k = 0; k < s.stepsBefore; ++k) ASSERT_EQ(fmiDoStep(c, 0.1 * k, 0.1, fmiTrue), fmiOK);
    messages.clear();
    EXPECT_EQ(fmiDoStep(c, s.point, s.stepSize, fmiTrue), s.status);
    EXPECT_EQ(count(s.textStatus, s.text), 1) << s.text;
    std::vector<std::string> errors;
    for (const Message& m : messages)
        if (m.status == fmiError) errors.push_back(m.text);
    EXPECT_EQ(errors, s.errors);
    // A failed evaluation's text once, whatever CVODE retried.
    EXPECT_LE(count(fmiError, "fmiGetDerivatives: dsblock_ failed, QiErr = 1"), 1);
    EXPECT_LE(countContaining("oscillator: model error requested"), 1);
    messages.clear();
    EXPECT_EQ(fmiDoStep(c, s.laterPoint, 0.1, fmiTrue), s.laterStatus);
    if (s.laterStatus == fmiError) {
        EXPECT_EQ(count(fmiError, "fmiDoStep: model terminated in previous step"), 1);
    }
    fmiFreeInstance(c);
}

const double inf = INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Cases, CosimSequence,
    ::testing::Values(
        // At rest (x = F, forcing from the start) CVODE's steps grow without
        // bound; the step passes 1e100, the value for "no time event".
        Sequence{"StepBeyondTheNoEventValue",
                 {{pEventTime, -1.0}, {pForce, 1.0}, {pErrorTime, inf}, {pTerminateTime, inf}},
                 0,
                 0.0,
                 1e300,
                 fmiOK,
                 "fmiDoStep",
                 fmiOK,
                 {},
                 1e300,
                 fmiOK},
        Sequence{"NaNCommunicationPoint",
                 {},
                 2,
                 NAN,
                 0.1,
                 fmiError,
                 "fmiDoStep: currentCommunicationPoint = nan, must be finite",
                 fmiError,
                 {"fmiDoStep: currentCommunicationPoint = nan, must be finite"},
                 0.2,
                 fmiOK},
        Sequence{"InfiniteCommunicationPoint",
                 {},
                 2,
                 inf,
                 0.1,
                 fmiError,
                 "fmiDoStep: currentCommunicationPoint = inf, expected 0.2000000000000000",
                 fmiError,
                 {"fmiDoStep: currentCommunicationPoint = inf, expected 0.2000000000000000"},
                 0.2,
                 fmiOK},
        Sequence{"TimeEventThatStaysDue",
                 {{pEventTime, 0.25}, {pRepeatedEventTime, 0.25}},
                 2,
                 0.2,
                 0.1,
                 fmiError,
                 "fmiDoStep: more than 100 event updates at t = 0.2500000000000000, time does "
                 "not advance",
                 fmiError,
                 {"fmiDoStep: more than 100 event updates at t = 0.2500000000000000, time does "
                  "not advance"},
                 0.25,
                 fmiError},
        // Evaluations fail beyond t = 0.25: CVODE closes in on it with steps
        // below the resolution of t, which used to go on for its step limit
        // (1.7 s and 83,061 failed evaluations, each with its messages).
        Sequence{"ModelErrorInTheRightHandSide",
                 {{pErrorTime, 0.25}},
                 2,
                 0.2,
                 0.1,
                 fmiError,
                 "fmiDoStep: integration_step failed",
                 fmiError,
                 {"fmiGetDerivatives: dsblock_ failed, QiErr = 1",
                  "SUNDIALS_ERROR: CVode() failed with flag = CV_RHSFUNC_FAIL",
                  "fmiDoStep: integration_step failed"},
                 0.2,
                 fmiError}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.name; });

// A host enters event mode on a co-simulation instance: the event mode is
// refused, or the step's time update is, and the step ends either way.
TEST(CosimSequence, EventModeThenStepEnds) {
    messages.clear();
    fmiComponent c =
        fmiInstantiate("osc", fmiCoSimulation, oscillatorGUID, "", &callbacks, fmiFalse, fmiFalse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(fmiSetupExperiment(c, fmiTrue, 1e-6, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiEnterInitializationMode(c), fmiOK);
    ASSERT_EQ(fmiExitInitializationMode(c), fmiOK);
    fmiStatus eventMode = fmiEnterEventMode(c);
    messages.clear();
    fmiStatus step = fmiDoStep(c, 0.0, 0.09, fmiTrue);
    if (eventMode == fmiOK) {
        EXPECT_EQ(step, fmiError);
        EXPECT_EQ(count(fmiError,
                        "fmiDoStep: setting the time to 0.0900000000000000 refused, "
                        "status 1"),
                  1);
    } else {
        EXPECT_EQ(step, fmiOK);
    }
    fmiFreeInstance(c);
}

}  // namespace
