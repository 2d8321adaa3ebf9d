// The bus-quantity forms of the Oskaril grid model: a quantity group
// (magnitude, phase-1 angle in degrees, P, Q) of a voltage-controlled
// machine, a load bus or a machine bus, and the positive-sequence impedance
// of a load. A three-phase quantity is six slots: phase 1 re, im, phase 2
// re, im, phase 3 re, im. Every sum runs left to right as written; the
// rotation a and a^2 keep their own rounded constants.
#ifndef OSKARILBUSFORMS_H
#define OSKARILBUSFORMS_H

#include "messages.h"
#include "nonlinear.h"
#include "oskaril.h"
#include "oskarilsupport.h"

// The model's function-name entry that the atan3 call sites fill.
extern FunctionNameEntry oskarilCallName;

// The rotation constants as the model rounds them: 1/2 and sqrt(3)/2 of the
// product with phase 2 and of the product with phase 3, and the 1/3 of the
// symmetrical components. generate_busquantities.py reads them from here for
// the expression texts the checks show.
constexpr double phase2Half = 0.4999999999999998;
constexpr double phase2Root = 0.8660254037844387;
constexpr double phase3Half = 0.5000000000000003;
constexpr double phase3Root = 0.8660254037844384;
constexpr double sequenceThird = 0.3333333333333333;

// Real and imaginary part of V1 + a*V2 + a^2*V3.
static inline double rotatedSumRe(const double* v) {
    return v[0] + (-phase2Half * v[2]) - phase2Root * v[3] + phase3Root * v[5] - phase3Half * v[4];
}
static inline double rotatedSumIm(const double* v) {
    return v[1] + phase2Root * v[2] - phase2Half * v[3] + (-phase3Half * v[5]) - phase3Root * v[4];
}

// The same sum over the negated node currents n of a bus.
static inline double negatedNodeSumRe(const double* n) {
    return phase2Half * n[2] + phase2Root * n[3] - n[0] + phase3Half * n[4] - phase3Root * n[5];
}
static inline double negatedNodeSumIm(const double* n) {
    return -n[1] - phase2Root * n[2] + phase2Half * n[3] + phase3Root * n[4] + phase3Half * n[5];
}

// The same sum over currents whose real parts are the load's pin currents
// l (three slots, phases 1 to 3) and whose imaginary parts are the negated
// imaginary parts of the bus's node currents n.
static inline double mixedSumRe(const double* l, const double* n) {
    return l[0] + phase2Root * n[3] - phase2Half * l[1] + (-phase3Root * n[5]) - phase3Half * l[2];
}
static inline double mixedSumIm(const double* l, const double* n) {
    return -n[1] + phase2Root * l[1] + phase2Half * n[3] - phase3Root * l[2] + phase3Half * n[5];
}

// Angle of the phase-1 voltage v in degrees; the call text names the call
// in a model error's function-name stack.
static inline double phaseAngle(const double* v, const char* callText) {
    oskarilCallName.name = callText;
    functionStack = &oskarilCallName;
    double radians = atan3(v[1], v[0], 0.0);
    functionStack = nullptr;
    return 57.29577951308232 * radians;
}

static inline double phaseMagnitude(const double* v, const char* text) {
    return checkedPower(text, v[0] * v[0] + v[1] * v[1], "0.5", 0.5);
}

// Voltage-controlled machine: its pin voltage v; the phase current is
// fixed at -1e-100 + j0.
static inline void controlledMachineGroup(double* w, const double* dp, int o, const double* v,
                                          const char* magnitudeText, const char* angleText) {
    w[o] = phaseMagnitude(v, magnitudeText);
    w[o + 1] = phaseAngle(v, angleText);
    w[o + 2] = (dp[0] == 0.0 ? -3e-106 : -1e-100) * v[0];
    w[o + 3] = (dp[0] == 0.0 ? -3e-106 : -1e-100) * v[1];
}

// Load bus: magnitude of the positive-sequence voltage, phase-1 angle and
// the load's power, from its phase-1 current read in one of three ways.
static inline void loadBusVoltage(double* w, int o, const double* v, const char* magnitudeText,
                                  const char* angleText) {
    w[o] = checkedPower(magnitudeText,
                        (sequenceThird * rotatedSumRe(v)) * (sequenceThird * rotatedSumRe(v)) +
                            (sequenceThird * rotatedSumIm(v)) * (sequenceThird * rotatedSumIm(v)),
                        "0.5", 0.5);
    w[o + 1] = phaseAngle(v, angleText);
}

// p: the load's pin current p.I[1, 1].
static inline void loadBusGroupPin(double* w, const double* dp, int o, const double* v,
                                   const double* p, const char* magnitudeText,
                                   const char* angleText) {
    loadBusVoltage(w, o, v, magnitudeText, angleText);
    w[o + 2] = dp[0] == 0.0 ? (v[0] * p[0] + v[1] * p[1]) * 3.0 : v[0] * p[0] + v[1] * p[1];
    w[o + 3] = dp[0] == 0.0 ? (v[1] * p[0] - v[0] * p[1]) * 3.0 : v[1] * p[0] - v[0] * p[1];
}

// n: the bus's node current I[1, 1], the negated load current.
static inline void loadBusGroupNode(double* w, const double* dp, int o, const double* v,
                                    const double* n, const char* magnitudeText,
                                    const char* angleText) {
    loadBusVoltage(w, o, v, magnitudeText, angleText);
    w[o + 2] = dp[0] == 0.0 ? (v[0] * n[0] + v[1] * n[1]) * (-3.0) : -(v[0] * n[0] + v[1] * n[1]);
    w[o + 3] = dp[0] == 0.0 ? (v[0] * n[1] - v[1] * n[0]) * 3.0 : v[0] * n[1] - v[1] * n[0];
}

// l: the real part of the load's pin current; nIm: the imaginary part of
// the bus's node current.
static inline void loadBusGroupMixed(double* w, const double* dp, int o, const double* v,
                                     const double* l, const double* nIm, const char* magnitudeText,
                                     const char* angleText) {
    loadBusVoltage(w, o, v, magnitudeText, angleText);
    w[o + 2] = dp[0] == 0.0 ? (v[0] * l[0] - v[1] * nIm[0]) * 3.0 : v[0] * l[0] - v[1] * nIm[0];
    w[o + 3] = dp[0] == 0.0 ? (v[1] * l[0] + v[0] * nIm[0]) * 3.0 : v[1] * l[0] + v[0] * nIm[0];
}

// Machine bus, from the machine's pin current j = n.I[1, 1].
static inline void machineBusGroupMachine(double* w, const double* dp, int o, const double* v,
                                          const double* j, const char* magnitudeText,
                                          const char* angleText) {
    w[o] = phaseMagnitude(v, magnitudeText);
    w[o + 1] = phaseAngle(v, angleText);
    w[o + 2] = dp[0] == 0.0 ? (v[0] * j[0] + v[1] * j[1]) * 3e-06 : v[0] * j[0] + v[1] * j[1];
    w[o + 3] = dp[0] == 0.0 ? (v[1] * j[0] - v[0] * j[1]) * 3e-06 : v[1] * j[0] - v[0] * j[1];
}

// Machine bus, from the bus's node current n, the negated machine current.
static inline void machineBusGroupNode(double* w, const double* dp, int o, const double* v,
                                       const double* n, const char* magnitudeText,
                                       const char* angleText) {
    w[o] = phaseMagnitude(v, magnitudeText);
    w[o + 1] = phaseAngle(v, angleText);
    w[o + 2] = dp[0] == 0.0 ? (v[0] * n[0] + v[1] * n[1]) * (-3e-06) : -(v[0] * n[0] + v[1] * n[1]);
    w[o + 3] = dp[0] == 0.0 ? (v[0] * n[1] - v[1] * n[0]) * 3e-06 : v[0] * n[1] - v[1] * n[0];
}

// Positive-sequence impedance R + jX = V+ / I+ of a load (both sums without
// the factor 1/3). A zero current sum fails in the resistance.
static inline void sequenceImpedance(double* w, int o, double reV, double imV, double reI,
                                     double imI, const char* resistanceText,
                                     const char* reactanceText, const char* denominatorText) {
    double d = imI * imI + reI * reI;
    w[o] = checkedDivision(imI * imV + reI * reV, resistanceText, d, denominatorText);
    w[o + 1] = checkedDivision(reI * imV - imI * reV, reactanceText, d, denominatorText);
}

static inline void voltageCopy(double* w, int o, int from) {
    for (int k = 0; k < 6; ++k) w[o + k] = w[from + k];
}

#endif
