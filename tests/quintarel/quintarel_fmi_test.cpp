// Quintarel through its FMI library: switching times of the four outputs
// in co-simulation, computed from the parameters; indicators and
// derivatives in model exchange; a changed timer parameter; a reset run.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fmi2Types.h"
#include "loggedmessage.h"

namespace {

const char guid[] = "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}";

// Value references: category in bits 24-27, required level in bits 28-31.
fmiValueReference parameterRef(uint32_t i) { return (1u << 24) + i; }
fmiValueReference inputRef(uint32_t i) { return (5u << 24) + i; }
fmiValueReference outputRef(uint32_t i) { return (1u << 28) + (4u << 24) + i; }

struct Library {
    void* handle;
    fmiComponent (*instantiate)(fmiString, fmiType, fmiString, fmiString,
                                const fmiCallbackFunctions*, fmiBoolean, fmiBoolean);
    void (*freeInstance)(fmiComponent);
    fmiStatus (*setupExperiment)(fmiComponent, fmiBoolean, fmiReal, fmiReal, fmiBoolean, fmiReal);
    fmiStatus (*enterInitializationMode)(fmiComponent);
    fmiStatus (*exitInitializationMode)(fmiComponent);
    fmiStatus (*terminate)(fmiComponent);
    fmiStatus (*reset)(fmiComponent);
    fmiStatus (*getReal)(fmiComponent, const fmiValueReference[], size_t, fmiReal[]);
    fmiStatus (*setReal)(fmiComponent, const fmiValueReference[], size_t, const fmiReal[]);
    fmiStatus (*doStep)(fmiComponent, fmiReal, fmiReal, fmiBoolean);
    fmiStatus (*getEventIndicators)(fmiComponent, fmiReal[], size_t);
    fmiStatus (*getDerivatives)(fmiComponent, fmiReal[], size_t);
    void (*setTimerCounterCB)(double (*)(double*, uint32_t));
};

template <typename F>
void bind(void* handle, F& target, const char* name) {
    target = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(target, nullptr) << name;
}

std::vector<std::string> problems;

void logger(fmiComponentEnvironment, fmiString, fmiStatus status, fmiString, fmiString message,
            ...) {
    if (status == fmiOK) return;
    va_list args;
    va_start(args, message);
    problems.push_back(formattedText(message, args));
    va_end(args);
}

void* allocate(size_t count, size_t size) { return calloc(count, size); }

const fmiCallbackFunctions callbacks = {logger, allocate, free, NULL, NULL};

// Constant inputs of the runs: u1 = 2.3 and u2 = -5000.
const double u1 = 2.3, u2 = -5000.0;
const double stepSize = 1e-3;

struct Times {
    double voltage, dpn, tmiiFall, timerAction;
};

// From the equations: VFreff = |u2| sqrt(t / window) until one window has
// passed, so Vr_sup_seuil turns true at window (Sv / |u2|)^2 and starts
// TMII through the voltage branch (y3). PFr = u1 u2 t / window falls below
// -Sw at window Sw / |u1 u2| (ratio about 1): DPN, whose TMDN output ends
// the voltage branch; TMII then holds for TMII.Tm, after which y1 turns on
// and y3 off. timer_action turns true Tempo after DPN, and with TMII off
// y2 and y4 follow it.
Times switchingTimes(double tmiiHold, double tempo) {
    const double window = 0.02, Sw = 8000.0, Sv = 2309.4;
    Times t;
    t.voltage = window * (Sv / fabs(u2)) * (Sv / fabs(u2));
    t.dpn = window * Sw / fabs(u1 * u2);
    t.tmiiFall = t.dpn + tmiiHold;
    t.timerAction = t.dpn + tempo;
    return t;
}

class QuintarelFmu : public ::testing::Test {
protected:
    Library lib;

    void SetUp() override {
        problems.clear();
        lib.handle = dlopen(QUINTAREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        bind(lib.handle, lib.instantiate, "fmiInstantiate");
        bind(lib.handle, lib.freeInstance, "fmiFreeInstance");
        bind(lib.handle, lib.setupExperiment, "fmiSetupExperiment");
        bind(lib.handle, lib.enterInitializationMode, "fmiEnterInitializationMode");
        bind(lib.handle, lib.exitInitializationMode, "fmiExitInitializationMode");
        bind(lib.handle, lib.terminate, "fmiTerminate");
        bind(lib.handle, lib.reset, "fmiReset");
        bind(lib.handle, lib.getReal, "fmiGetReal");
        bind(lib.handle, lib.setReal, "fmiSetReal");
        bind(lib.handle, lib.doStep, "fmiDoStep");
        bind(lib.handle, lib.getEventIndicators, "fmiGetEventIndicators");
        bind(lib.handle, lib.getDerivatives, "fmiGetDerivatives");
        bind(lib.handle, lib.setTimerCounterCB, "setTimerCounterCB");
    }

    fmiComponent instantiate(fmiType type) {
        return lib.instantiate("quintarel", type, guid, "", &callbacks, fmiFalse, fmiFalse);
    }

    void setInputs(fmiComponent c) {
        const fmiValueReference refs[2] = {inputRef(0), inputRef(1)};
        const double values[2] = {u1, u2};
        ASSERT_EQ(lib.setReal(c, refs, 2, values), fmiOK);
    }

    void setParameter(fmiComponent c, uint32_t index, double value) {
        fmiValueReference ref = parameterRef(index);
        ASSERT_EQ(lib.setReal(c, &ref, 1, &value), fmiOK);
    }

    // Outputs y1..y4 at every communication point start, start + h, ...
    // up to start + duration.
    std::vector<std::vector<double>> run(fmiComponent c, double duration, double start = 0.0) {
        std::vector<std::vector<double>> outputs;
        EXPECT_EQ(lib.setupExperiment(c, fmiFalse, 0.0, start, fmiFalse, 0.0), fmiOK);
        EXPECT_EQ(lib.enterInitializationMode(c), fmiOK);
        EXPECT_EQ(lib.exitInitializationMode(c), fmiOK);
        const fmiValueReference refs[4] = {outputRef(0), outputRef(1), outputRef(2), outputRef(3)};
        int steps = (int)lround(duration / stepSize);
        for (int k = 0; k <= steps; k++) {
            std::vector<double> y(4);
            EXPECT_EQ(lib.getReal(c, refs, 4, y.data()), fmiOK) << "t = " << k * stepSize;
            outputs.push_back(y);
            if (k < steps && lib.doStep(c, start + k * stepSize, stepSize, fmiTrue) != fmiOK) {
                ADD_FAILURE() << "step at " << start + k * stepSize;
                break;
            }
        }
        return outputs;
    }

    // Output `which` is `before` at the last point before the time and
    // `after` at the first point after it.
    void expectSwitch(const std::vector<std::vector<double>>& outputs, int which, double time,
                      double before, double after) {
        int last = (int)floor(time / stepSize);
        ASSERT_LT((size_t)(last + 1), outputs.size());
        EXPECT_EQ(outputs[last][which], before) << "y" << which + 1 << " at " << last * stepSize;
        EXPECT_EQ(outputs[last + 1][which], after)
            << "y" << which + 1 << " at " << (last + 1) * stepSize;
    }

    void expectSwitchingTimes(const std::vector<std::vector<double>>& outputs, const Times& t) {
        EXPECT_EQ(outputs[0], std::vector<double>({0, 0, 0, 0}));
        expectSwitch(outputs, 2, t.voltage, 0, 1);
        expectSwitch(outputs, 0, t.tmiiFall, 0, 1);
        expectSwitch(outputs, 2, t.tmiiFall, 1, 0);
        // y2 needs TMII off as well.
        double y2Time = t.timerAction > t.tmiiFall ? t.timerAction : t.tmiiFall;
        expectSwitch(outputs, 1, y2Time, 0, 1);
        expectSwitch(outputs, 3, y2Time, 0, 1);
        // Between the switching times nothing else moves.
        for (size_t k = 0; k < outputs.size(); k++) {
            double time = k * stepSize;
            double y1 = time > t.tmiiFall ? 1 : 0;
            double y2 = time > t.timerAction && time > t.tmiiFall ? 1 : 0;
            double y3 = time > t.voltage && time < t.tmiiFall ? 1 : 0;
            EXPECT_EQ(outputs[k], std::vector<double>({y1, y2, y3, y2})) << "t = " << time;
        }
    }
};

TEST_F(QuintarelFmu, SwitchingTimesFollowFromParameters) {
    fmiComponent c = instantiate(fmiCoSimulation);
    ASSERT_NE(c, nullptr);
    setInputs(c);
    Times t = switchingTimes(0.55, 0.6);
    std::vector<std::vector<double>> outputs = run(c, 0.7);
    expectSwitchingTimes(outputs, t);
    EXPECT_EQ(lib.terminate(c), fmiOK);
    lib.freeInstance(c);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

TEST_F(QuintarelFmu, ChangedTimerParameterMovesSwitchingTimesAndResetRepeats) {
    fmiComponent c = instantiate(fmiCoSimulation);
    ASSERT_NE(c, nullptr);
    setInputs(c);
    std::vector<std::vector<double>> first = run(c, 0.7);
    expectSwitchingTimes(first, switchingTimes(0.55, 0.6));

    // A shorter TMII hold: y1 on and y3 off earlier; y2 and y4 as before.
    ASSERT_EQ(lib.reset(c), fmiOK);
    setInputs(c);
    setParameter(c, 8, 0.3);
    std::vector<std::vector<double>> shorter = run(c, 0.7);
    expectSwitchingTimes(shorter, switchingTimes(0.3, 0.6));

    // A shorter Tempo than the TMII hold: y2 waits for TMII to end.
    ASSERT_EQ(lib.reset(c), fmiOK);
    setInputs(c);
    setParameter(c, 7, 0.4);
    std::vector<std::vector<double>> earlyTempo = run(c, 0.7);
    expectSwitchingTimes(earlyTempo, switchingTimes(0.55, 0.4));

    // Back to the start values: the reset run reproduces the first.
    ASSERT_EQ(lib.reset(c), fmiOK);
    setInputs(c);
    std::vector<std::vector<double>> again = run(c, 0.7);
    EXPECT_EQ(again, first);
    EXPECT_EQ(lib.terminate(c), fmiOK);
    lib.freeInstance(c);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

// Inputs 10 and -1150 (product -11500, |u2| below Sv) until t = 0.1, then 0:
// DPN sets at window Sw / 11500 and y1 turns on; after the inputs drop, PFr
// = -11500 (1 - (t - 0.1) / window) rises above -Sw at 0.1 + window (1 -
// Sw / 11500), DPN falls, and the TMDN output holds y1 for TMDN.Tm more.
// timer_action never reaches Tempo, TMII never starts.
TEST_F(QuintarelFmu, TmdnHoldsOutputAfterDpnFalls) {
    fmiComponent c = instantiate(fmiCoSimulation);
    ASSERT_NE(c, nullptr);
    const fmiValueReference inputs[2] = {inputRef(0), inputRef(1)};
    const double on[2] = {10.0, -1150.0}, off[2] = {0.0, 0.0};
    ASSERT_EQ(lib.setReal(c, inputs, 2, on), fmiOK);
    ASSERT_EQ(lib.setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(lib.enterInitializationMode(c), fmiOK);
    ASSERT_EQ(lib.exitInitializationMode(c), fmiOK);
    const double window = 0.02, Sw = 8000.0, P = 11500.0, hold = 0.2;
    const double dpnOn = window * Sw / P;
    const double dpnOff = 0.1 + window * (1 - Sw / P);
    const double outputOff = dpnOff + hold;
    const fmiValueReference outputs[4] = {outputRef(0), outputRef(1), outputRef(2), outputRef(3)};
    for (int k = 0; k <= 400; k++) {
        double time = k * stepSize;
        if (k == 100) {
            ASSERT_EQ(lib.setReal(c, inputs, 2, off), fmiOK);
        }
        double y[4];
        ASSERT_EQ(lib.getReal(c, outputs, 4, y), fmiOK);
        double expected = time > dpnOn && time < outputOff ? 1 : 0;
        EXPECT_EQ(y[0], expected) << "t = " << time;
        EXPECT_EQ(y[1], 0.0) << "t = " << time;
        EXPECT_EQ(y[2], 0.0) << "t = " << time;
        EXPECT_EQ(y[3], 0.0) << "t = " << time;
        ASSERT_EQ(lib.doStep(c, time, stepSize, fmiTrue), fmiOK) << "t = " << time;
    }
    EXPECT_EQ(lib.terminate(c), fmiOK);
    lib.freeInstance(c);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

// Model exchange at time 0 with all states 0: the indicators of the
// relations reached in initialization hold crossing value minus signed base
// epsilon 1e-10; the others keep 1.0. Derivatives are u2^2, u1^2, u1 u2.
TEST_F(QuintarelFmu, IndicatorsAndDerivativesAfterInitialization) {
    fmiComponent c = instantiate(fmiModelExchange);
    ASSERT_NE(c, nullptr);
    setInputs(c);
    ASSERT_EQ(lib.setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0), fmiOK);
    ASSERT_EQ(lib.enterInitializationMode(c), fmiOK);
    ASSERT_EQ(lib.exitInitializationMode(c), fmiOK);
    double z[30];
    ASSERT_EQ(lib.getEventIndicators(c, z, 30), fmiOK);
    const double e = 1e-10, Sw = 8000, aSw = 4000;
    const double expected[15] = {
        Sw + e,   1, 2.5 * Sw + e, Sw + e,   1, 1, -aSw - e, -2.5 * aSw - e,
        -aSw - e, 1, -2309.4 - e,  -0.6 - e, 1, 1, 1};
    for (int k = 0; k < 15; k++) {
        EXPECT_DOUBLE_EQ(z[2 * k], expected[k]) << k;
        EXPECT_EQ(z[2 * k + 1], z[2 * k]) << k;
    }
    // The base epsilon really is in the indicators.
    EXPECT_GT(z[0], Sw);
    EXPECT_LT(z[12], -aSw);
    double xd[3];
    ASSERT_EQ(lib.getDerivatives(c, xd, 3), fmiOK);
    EXPECT_EQ(xd[0], u2 * u2);
    EXPECT_EQ(xd[1], u1 * u1);
    EXPECT_EQ(xd[2], u2 * u1);
    EXPECT_EQ(lib.terminate(c), fmiOK);
    lib.freeInstance(c);
}

// An instance freed in the middle of a run leaves no delay history for the
// next instance of the process, here one that starts at time 1 (times are
// relative to the start).
TEST_F(QuintarelFmu, FreedWithoutTerminatingNextInstanceStartsClean) {
    fmiComponent c = instantiate(fmiCoSimulation);
    ASSERT_NE(c, nullptr);
    setInputs(c);
    run(c, 0.05);
    lib.freeInstance(c);
    fmiComponent next = instantiate(fmiCoSimulation);
    ASSERT_NE(next, nullptr);
    setInputs(next);
    expectSwitchingTimes(run(next, 0.7, 1.0), switchingTimes(0.55, 0.6));
    EXPECT_EQ(lib.terminate(next), fmiOK);
    lib.freeInstance(next);
}

TEST_F(QuintarelFmu, TimerCallbackIsExported) {
    EXPECT_NE(lib.setTimerCounterCB, nullptr);
    lib.setTimerCounterCB(NULL);
}

}  // namespace
