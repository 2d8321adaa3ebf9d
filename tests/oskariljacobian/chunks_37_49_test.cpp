// Links 37 to 49 of the network Jacobian chain, called directly with
// prepared w and modelTemps: the line switches, the written stores, the
// repeatability and the exact load-head arithmetic. The values of whole
// entries are checked against the series-branch rule by the census script.
#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <vector>

#include "../oskaril/oskarilcall.h"
#include "jacobianchain.h"

namespace {

const int first37 = 9874, last37 = 10123;

// Switched shunt values of the three lines, read again by later links.
struct Switched {
    int index, flag, slot;
    bool negated;
};
const Switched switched37[] = {
    {9887, 910, 940, false},  {9889, 910, 939, true},   {9891, 910, 941, true},
    {9893, 910, 938, false},  {9899, 910, 939, false},  {9904, 910, 941, false},
    {9990, 948, 976, false},  {9992, 948, 979, true},   {9994, 948, 977, true},
    {9997, 948, 978, false},  {10003, 948, 977, false}, {10008, 948, 979, false},
    {10095, 986, 1016, false}, {10097, 986, 1017, true}, {10100, 986, 1014, false},
    {10102, 986, 1015, true}, {10111, 986, 1017, false}, {10118, 986, 1015, false},
};

struct Chain {
    OskarilCall m;
    std::vector<double> jac = std::vector<double>(354 * 354, 0.0);

    Chain() { m.simulationInfo[simFlagWord] |= flagQuiet; }

    // Runs link 37 and the rest of the chain behind it; a model error further
    // down (the later links see made-up data) ends at the recovery point.
    void run37() {
        int32_t request = 1, QiErr = 0;
        jmp_buf recovery;
        jmp_buf* previous = errorJump;
        if (setjmp(recovery)) {
            errorJump = previous;
            errorStatus = 0;
            functionStack = nullptr;
            return;
        }
        errorJump = &recovery;
        oskarilJacobianChunk37(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                               nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo,
                               m.sp, &QiErr, jac.data(), 354);
        errorJump = previous;
    }

    void fillSlots(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        for (int k = 12; k < first37; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
    }
};

bool samebits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST(JacobianChunks37to49, SwitchedOffLinesGivePositiveZeroWhateverTheirValues) {
    for (double off : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(3);
        for (int flag : {910, 948, 986}) {
            c.m.w[flag] = off;
            for (int s = flag + 28; s < flag + 32; ++s) c.m.w[s] = (s % 2) ? nan("") : INFINITY;
        }
        c.run37();
        for (const Switched& s : switched37) {
            EXPECT_EQ(modelTemps[s.index], 0.0) << s.index;
            EXPECT_FALSE(signbit(modelTemps[s.index])) << s.index;
        }
        // A switched six-product sum of the line itself.
        EXPECT_TRUE(samebits(modelTemps[9898], 0.0));
    }
}

TEST(JacobianChunks37to49, NaNOrNegativeSwitchKeepsTheShuntValues) {
    for (double on : {nan(""), -1.0, 2.0}) {
        Chain c;
        c.fillSlots(5);
        for (int flag : {910, 948, 986}) c.m.w[flag] = on;
        c.run37();
        const double* w = c.m.w;
        for (const Switched& s : switched37) {
            double want = s.negated ? -w[s.slot] : w[s.slot];
            EXPECT_TRUE(samebits(modelTemps[s.index], want)) << s.index;
        }
        double d = w[934] * w[941];
        d = d + w[935] * w[940];
        d = d + w[936] * w[941];
        d = d + w[937] * w[940];
        d = d + w[936] * w[939];
        d = d + w[937] * w[938];
        EXPECT_TRUE(samebits(modelTemps[9898], d));
    }
}

TEST(JacobianChunks37to49, EveryTemporaryOfTheLinkIsWrittenAlsoWithAllSwitchesOff) {
    Chain c;
    c.fillSlots(7);
    for (int flag : {910, 948, 986}) c.m.w[flag] = 0.0;
    const double sentinel = -123456.5;
    for (int k = first37; k <= last37; ++k) modelTemps[k] = sentinel;
    c.run37();
    for (int k = first37; k <= last37; ++k) EXPECT_NE(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks37to49, TwoEvaluationsGiveBitIdenticalTemporaries) {
    Chain c;
    c.fillSlots(11);
    c.run37();
    std::vector<double> once(modelTemps + first37, modelTemps + last37 + 1);
    for (int k = first37; k <= last37; ++k) modelTemps[k] = nan("");
    c.fillSlots(11);
    c.run37();
    for (int k = first37; k <= last37; ++k) EXPECT_TRUE(samebits(modelTemps[k], once[k - first37])) << k;
}

TEST(JacobianChunks37to49, LoadHeadUsesItsConstantsToTheLastDigit) {
    Chain c;
    c.fillSlots(13);
    double* T = modelTemps;
    T[462] = 0.9130434782608695;
    T[9297] = 1.0833333333333333;
    T[9868] = -0.37;
    T[9340] = 0.7071067811865476;
    T[9871] = 0.01;
    T[9820] = 0.3;
    T[9347] = 0.7;
    c.run37();
    // Left to right, as the model writes it.
    double head = T[462] * T[9297];
    head = head * 0.1111111111111111;
    head = head * T[9868];
    head = head * T[9340];
    head = head + T[9871];
    double load = 6.0000000000000036 * T[9820];
    load = load * T[9347];
    EXPECT_TRUE(samebits(T[9874], head + load));
    double rounded = 6.0 * T[9820];
    rounded = rounded * T[9347];
    EXPECT_FALSE(samebits(T[9874], head + rounded));
}

}  // namespace
