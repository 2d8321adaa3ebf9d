// Trevanet through the FMI 2.0 exports with a parameter that makes its
// network singular once the fault closes: the step that meets it fails in
// bounded time and shows the model's failure once.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmi2Functions.h"

namespace {

// Steps one instance up to the moment its network turns singular and checks how the failing step
// is reported. The instance calls back into logger, which appends formatted texts to the shared
// messages list; the test then searches that list by status and text. The list outlives a test
// run, so it must be cleared before anything is counted. The same run is made with logging off and
// on.
struct Message {
    int status;
    std::string text;
};

std::vector<Message> messages;

// Texts are stored fully formatted because count compares them whole; vsnprintf cuts anything
// beyond 4095 characters.
void logger(fmiComponentEnvironment, fmiString, fmiStatus status, fmiString, fmiString format,
            ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messages.push_back(Message{(int)status, text});
}

// calloc may return NULL for a zero size, which a caller could take for exhausted memory, so zeros
// become 1.
void* allocate(size_t count, size_t size) { return calloc(count ? count : 1, size ? size : 1); }

fmiCallbackFunctions callbacks = {logger, allocate, free, NULL, NULL};

const char trevanetGUID[] = "{247fb160-98be-4c9f-b257-5332f273370c}";

int count(int status, const std::string& text) {
    int n = 0;
    for (const Message& m : messages)
        if (m.status == status && m.text == text) ++n;
    return n;
}

// The monotonic clock keeps a change of the system time from distorting the measured duration.
double seconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

class TrevanetSingular : public ::testing::TestWithParam<fmiBoolean> {};

// par1.Ircs = -Cs.R: linear system 2 becomes singular at the fault (0.3 s).
TEST_P(TrevanetSingular, StepFailsOnceWithOneReport) {
    messages.clear();
    fmiComponent c =
        fmiInstantiate("net", fmiCoSimulation, trevanetGUID, "", &callbacks, fmiFalse, GetParam());
    ASSERT_NE(c, nullptr);
    const fmiValueReference ircs = 0x01000000u | 17;
    const fmiReal value = -0.003333333333333;
    ASSERT_EQ(fmiSetReal(c, &ircs, 1, &value), fmiOK);
    ASSERT_EQ(fmiSetupExperiment(c, fmiTrue, 1e-7, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(fmiEnterInitializationMode(c), fmiOK);
    ASSERT_EQ(fmiExitInitializationMode(c), fmiOK);
    // Four steps of 0.075 s end at 0.3 s, so the fault instant is reached but the next step has to
    // go past it.
    for (int k = 0; k < 4; ++k) ASSERT_EQ(fmiDoStep(c, 0.075 * k, 0.075, fmiTrue), fmiOK) << k;
    // Drops whatever set-up and the good steps logged, so the counts below belong to the failing
    // step.
    messages.clear();
    double start = seconds();
    EXPECT_EQ(fmiDoStep(c, 0.3, 0.075, fmiTrue), fmiError);
    EXPECT_LT(seconds() - start, 10.0);
    // Before: 412 failed evaluations, each with its texts.
    EXPECT_EQ(count(fmiError, "fmiGetDerivatives: dsblock_ failed, QiErr = 1"), 1);
    EXPECT_EQ(count(fmiError, "SUNDIALS_ERROR: CVode() failed with flag = CV_RHSFUNC_FAIL"), 1);
    EXPECT_EQ(count(fmiError, "fmiDoStep: integration_step failed"), 1);
    int singular = 0;
    // A substring search, since the model's message holds more than this phrase and its time may
    // print further digits after 0.3.
    for (const Message& m : messages)
        if (m.text.find("LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = 0.3") !=
            std::string::npos)
            ++singular;
    // The parameter is the loggingOn argument of fmiInstantiate: the model's own text is expected
    // with logging on, the three error texts above in both runs.
    EXPECT_EQ(singular, GetParam() ? 1 : 0);
    fmiFreeInstance(c);
}

INSTANTIATE_TEST_SUITE_P(Logging, TrevanetSingular, ::testing::Values(fmiFalse, fmiTrue));

}  // namespace
