// Which form of the dense kernels runs: the four-lane (AVX) form where the
// processor and the system support it, else the two-lane SSE2 form. No form
// fuses a multiplication into an addition or changes an order of sums, so
// the choice changes the speed and never a result.
#include "hybridsolve.h"

// Set by tests that run both forms on the same inputs.
static int32_t narrowKernelsOnly = 0;

int32_t processorHasWideKernels(void) {
#if SIM_WIDE_KERNELS
    // Checks the system's saving of the wide registers too.
    static const int32_t has = (__builtin_cpu_init(), __builtin_cpu_supports("avx") ? 1 : 0);
    return has;
#else
    return 0;
#endif
}

int32_t wideKernels(void) { return !narrowKernelsOnly && processorHasWideKernels(); }

void useNarrowKernelsOnly(int32_t narrow) { narrowKernelsOnly = narrow; }
