// What the tests of links 50 to 75 share: a model call of its own that runs
// a link and the chain behind it, deterministic values of either sign for
// the slots and temporaries, and the comparison on the scale of the value.
#ifndef OSKARIL_TEST_CHUNKS50TO67_H
#define OSKARIL_TEST_CHUNKS50TO67_H

#include <gtest/gtest.h>
#include <math.h>
#include <setjmp.h>
#include <stdint.h>

#include <vector>

#include "jacobianchain.h"
#include "linkrun.h"

namespace chunks50to67 {

struct ChainCall {
    int32_t request = 1, levelDone = 0, simulationInfo[11] = {0}, QiErr = 0;
    double time = 0.0, x[1] = {0}, u[1] = {0}, xd[1] = {0}, y[1] = {0}, z[1] = {0};
    double timeEvents[4] = {0};
    char* sp[1] = {nullptr};
    std::vector<double> w, dp, jac;
    ChainCall()
        : w(oskarilAuxiliaries + 1, 0.0), dp(oskarilParameters + 1, 0.0), jac(354 * 354, 0.0) {
        simulationInfo[1] = 0x400;  // later links may meet zeros: keep them quiet
        setSimulationRecords(timeEvents, simulationInfo);
    }
    bool unwound = false;
    // Runs link c and the chain behind it; a model error comes back to the
    // recovery point armed here, sets unwound and is reported as -1.
    int32_t guarded(int c) {
        jmp_buf recovery;
        jmp_buf* previous = errorJump;
        if (setjmp(recovery)) {
            errorJump = previous;
            errorStatus = 0;
            functionStack = nullptr;
            unwound = true;
            return -1;
        }
        errorJump = &recovery;
        const int32_t result = chunk(c);
        errorJump = previous;
        return result;
    }
    // Runs link c and the chain behind it, unguarded.
    int32_t chunk(int c) {
        return chainLink(c)(&request, &levelDone, &time, x, nullptr, u, dp.data(), nullptr, nullptr,
                            xd, y, w.data(), z, timeEvents, simulationInfo, sp, &QiErr, jac.data(),
                            354);
    }
};

// Deterministic values of either sign, away from zero.
struct Values {
    uint32_t state;
    explicit Values(uint32_t seed) : state(seed) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        double v = 0.5 + (state >> 8) / double(1u << 24);
        return (state & 1u) ? -v : v;
    }
};

inline void fillTemps(int lo, int hi, Values& v) {
    for (int k = lo; k <= hi; ++k) modelTemps[k] = v.next();
}

inline void near(double want, double got, const char* what, int k) {
    EXPECT_NEAR(want, got, 1e-12 * (1.0 + fabs(want))) << what << " T[" << k << "]";
}

}  // namespace chunks50to67

#endif
