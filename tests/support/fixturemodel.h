// Indices of the fixture model's variables (a damped oscillator with a
// switching force, an input with a gain that changes at a time event).
#ifndef FIXTUREMODEL_H
#define FIXTUREMODEL_H

#include <stdint.h>

enum FixtureParameter {
    pDamping = 0,        // d
    pGainTime = 1,       // time event: the input gain goes from 1 to 2
    pTerminateTime = 2,  // terminate() at this time (1e100: never)
    pErrorTime = 3,      // model error in evaluations after this time (1e100: never)
    fixtureParameters = 4
};

enum FixtureAuxiliary {
    wGain = 0,          // input gain, 1 then 2
    wAbove = 1,         // relation x0 > 0
    wCrossings = 2,     // number of relation switches
    wLastCrossing = 3,  // time of the last relation switch (-1: none)
    wGainSwitch = 4,    // time at which the gain changed (-1: not yet)
    fixtureAuxiliaries = 5
};

enum { fixtureDiscretes = 3 };

// Value references (index, category << 24, level << 28).
enum : uint32_t {
    vrDamping = 0x01000000u,
    vrGainTime = 0x01000001u,
    vrTerminateTime = 0x01000002u,
    vrErrorTime = 0x01000003u,
    vrPosition = 0x02000000u,
    vrVelocity = 0x02000001u,
    vrPositionDerivative = 0x23000000u,
    vrVelocityDerivative = 0x23000001u,
    vrOutput = 0x14000000u,
    vrInput = 0x05000000u,
    vrGain = 0x16000000u,
    vrAbove = 0x16000001u,
    vrCrossings = 0x16000002u,
    vrLastCrossing = 0x16000003u,
    vrGainSwitch = 0x16000004u
};

// Test hook: startvalues_ answers this QiErr (0: success).
extern "C" int32_t fixtureStartValuesError;

#endif
