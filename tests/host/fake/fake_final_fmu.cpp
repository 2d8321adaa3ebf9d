// A library in the final FMI 2.0 form, whose calls are named fmi2*, behind
// the fake's description: the host must refuse it before calling anything,
// so every call here only fails.
#include <cstddef>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT const char* fmi2GetTypesPlatform() { return "default"; }
FAKE_EXPORT const char* fmi2GetVersion() { return "2.0"; }
FAKE_EXPORT int fmi2SetDebugLogging(void*, int, size_t, const char* const[]) { return 3; }
FAKE_EXPORT void* fmi2Instantiate(const char*, int, const char*, const char*, const void*, int,
                                  int) {
    return nullptr;
}
FAKE_EXPORT void fmi2FreeInstance(void*) {}
FAKE_EXPORT int fmi2SetupExperiment(void*, int, double, double, int, double) { return 3; }
FAKE_EXPORT int fmi2EnterInitializationMode(void*) { return 3; }
FAKE_EXPORT int fmi2ExitInitializationMode(void*) { return 3; }
FAKE_EXPORT int fmi2Terminate(void*) { return 3; }
FAKE_EXPORT int fmi2GetReal(void*, const unsigned[], size_t, double[]) { return 3; }
FAKE_EXPORT int fmi2SetReal(void*, const unsigned[], size_t, const double[]) { return 3; }
FAKE_EXPORT int fmi2DoStep(void*, double, double, int) { return 3; }
