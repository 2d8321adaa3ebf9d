// The sample a long randomized or sweep test takes: the full one, unless
// the test runs with SIM_TEST_SAMPLE=small. CMake sets that on the tests of
// the sanitizer tree and of the 32-bit tree (which may run emulated), where
// such a test checks memory and arithmetic on a smaller sample; the plain
// tree runs the full sample.
#pragma once

#include <stdlib.h>
#include <string.h>

inline bool smallTestSample() {
    const char* sample = getenv("SIM_TEST_SAMPLE");
    return sample != nullptr && strcmp(sample, "small") == 0;
}
