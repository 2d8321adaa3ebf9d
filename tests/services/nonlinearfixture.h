// Fixture model with one nonlinear system (x' = -z, z^3 + z = x).
#ifndef NONLINEARFIXTURE_H
#define NONLINEARFIXTURE_H

#include <stdint.h>

// Value references of the state and the output.
enum : uint32_t { vrFixtureState = 0x02000000u, vrFixtureOutput = 0x14000000u };

// Number of solves of the system so far.
extern "C" int32_t nonlinearFixtureSolves;

#endif
