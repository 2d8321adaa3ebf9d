// The network system on its own: an Oskaril context whose start constants
// and parameter section have run (the initialization section writes the
// same slots with the same formulas), the start values of the iteration
// variables, the torn part and the residuals for double and for dual
// numbers (networkdual.cpp), and the solve through the system's section
// function.
#ifndef NETWORKCALL_H
#define NETWORKCALL_H

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "networkdual.h"
#include "oskarilcall.h"
#include "oskarilnetwork.h"

typedef std::complex<double> Complex;

// A quiet NaN with a payload that no computation produces.
const uint64_t networkSentinelBits = 0x7ffc0000feedf00dULL;

inline uint64_t bitsOf(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

inline double networkSentinel() {
    double v;
    memcpy(&v, &networkSentinelBits, sizeof v);
    return v;
}

struct NetworkCall : OskarilCall {
    // Start constants and parameter section (unless the whole model is to
    // run through the driver); every other slot holds the sentinel.
    // unitSelector is dp entry 0 (0 physical, else per unit).
    explicit NetworkCall(double unitSelector = 0.0, bool parameterSection = true) {
        dp[0] = unitSelector;
        for (double& v : w) v = networkSentinel();
        if (!parameterSection) return;
        simulationInfo[simSkipInitialization] = 1;
        equations(1, 0, 0);
        equations(0, 0, 1);
        simulationInfo[simSkipInitialization] = 0;
        errorStatus = 0;
    }

    // Start values of the iteration variables, as after a new
    // initialization request.
    void startValues() { oskarilNetworkStartValues(w, 1, 1); }

    // The torn part through its entry, with the block arguments.
    void torn() {
        int32_t request = 0, status = 0;
        oskarilTornPart(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w,
                        z, timeEvents, simulationInfo, sp, &status, nullptr, networkSize);
    }

    // Torn part and residuals.
    std::vector<double> residuals() {
        torn();
        std::vector<double> f(networkSize);
        oskarilNetworkResiduals(w, dp, f.data());
        return f;
    }

    // The exact Jacobian (column-major) at the iterate in w, by dual numbers.
    std::vector<double> dualJacobian() const { return networkDualJacobian(w, dp); }

    // One call of the network system's section function as the section
    // sequencer makes it within an initialization request; newRequest
    // counts a new initialization request first, as the driver does.
    int32_t solve(bool newRequest = true, int32_t QiErr = 0) {
        if (newRequest) initializationCount += 1;
        sectionActive = 1;
        nonlinearTolerance = 1e-5;
        eventEpsilon = 1e-10;
        errorStatus = 0;
        int32_t request = 0;
        oskarilNonlinearSystem5(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr,
                                xd, y, w, z, timeEvents, simulationInfo, sp, &QiErr);
        return QiErr;
    }

    Complex at(int slot) const { return Complex(w[slot], w[slot + 1]); }
    void set(int slot, Complex v) {
        w[slot] = v.real();
        w[slot + 1] = v.imag();
    }
    // Three phases from slot base (phase k at base + 2(k - 1)).
    void set3(int base, const Complex v[3]) {
        for (int k = 0; k < 3; ++k) set(base + 2 * k, v[k]);
    }
};

inline bool isVoltage(int j) {
    return std::string(oskarilNetworkNames[j]).find(".V[") != std::string::npos;
}

// The largest magnitude of the voltages (kind 1) and of the currents (kind 0).
inline void typicalMagnitudes(const NetworkCall& m, double largest[2]) {
    largest[0] = largest[1] = 0.0;
    for (int j = 0; j < networkSize; ++j)
        largest[isVoltage(j)] = std::max(largest[isVoltage(j)], fabs(m.w[oskarilNetworkSlots[j]]));
}

// Largest residual over its row's scale: the sum over the variables of
// |df_i/dx_j| times the largest magnitude of the variable's kind.
inline double rowScaledResidual(NetworkCall& m) {
    const std::vector<double> jac = m.dualJacobian();
    double largest[2];
    typicalMagnitudes(m, largest);
    const std::vector<double> f = m.residuals();
    double worst = 0.0;
    for (int i = 0; i < networkSize; ++i) {
        double scale = 0.0;
        for (int j = 0; j < networkSize; ++j)
            scale += fabs(jac[i + (size_t)networkSize * j]) * largest[isVoltage(j)];
        worst = std::max(worst, fabs(f[i]) / scale);
    }
    return worst;
}

// The rotation operator a = exp(j 2 pi / 3), computed here, not copied.
inline Complex rotation() { return std::polar(1.0, 2.0 * M_PI / 3.0); }

// Positive, negative and zero sequence of a three-phase quantity.
inline Complex positiveSequence(const Complex v[3]) {
    const Complex a = rotation();
    return (v[0] + a * v[1] + a * a * v[2]) / 3.0;
}
inline Complex negativeSequence(const Complex v[3]) {
    const Complex a = rotation();
    return (v[0] + a * a * v[1] + a * v[2]) / 3.0;
}
inline Complex zeroSequence(const Complex v[3]) { return (v[0] + v[1] + v[2]) / 3.0; }

#endif
