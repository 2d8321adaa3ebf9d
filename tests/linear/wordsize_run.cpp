// One fixed co-simulation of a deliverable through its library's exports
// (loaded with dlopen, as a host loads it): every Real variable of its model
// description after initialization and after every communication step,
// printed exactly ("%a"), one line per variable and point:
//   <point> <value reference> <hexadecimal value>
// The same program built in the 64-bit and the 32-bit tree gives the two
// runs that compare_runs.py sets side by side.
//
// usage: wordsize_run pelmarest|oskaril LIBRARY MODEL_DESCRIPTION
#include <dlfcn.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/realreferences.h"

namespace {

typedef void (*Logger)(void*, const char*, int, const char*, const char*, ...);
struct Callbacks2 {  // FMI 2.0 RC1 co-simulation callbacks
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
    void (*stepFinished)(void*, int);
    void* environment;
};
struct Callbacks1 {  // FMI 1.0 co-simulation callbacks
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
    void (*stepFinished)(void*, int);
};

// Messages go to standard error: they are not part of the comparison.
void logMessage(void*, const char*, int status, const char*, const char* format, ...) {
    if (status < 2) return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

void* bind(void* library, const std::string& name) {
    void* symbol = dlsym(library, name.c_str());
    if (!symbol) {
        fprintf(stderr, "missing export %s\n", name.c_str());
        exit(2);
    }
    return symbol;
}

void fail(const char* what) {
    fprintf(stderr, "%s failed\n", what);
    exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: wordsize_run pelmarest|oskaril LIBRARY MODEL_DESCRIPTION\n");
        return 2;
    }
    const bool pelmarest = strcmp(argv[1], "pelmarest") == 0;
    if (!pelmarest && strcmp(argv[1], "oskaril") != 0) return 2;
    std::vector<uint32_t> refs = realReferences(argv[3]);
    if (refs.empty()) fail("reading the model description");
    void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    const std::string prefix = pelmarest ? "Pelmarest_" : "";
    typedef int (*GetReal)(void*, const uint32_t*, size_t, double*);
    typedef int (*DoStep)(void*, double, double, int);
    GetReal getReal = (GetReal)bind(library, prefix + "fmiGetReal");
    DoStep doStep = (DoStep)bind(library, prefix + "fmiDoStep");
    void* component = nullptr;
    // Pelmarest: FMI 1.0 with its long and short communication steps;
    // Oskaril: FMI 2.0 RC1, a few steps of its load flow.
    Callbacks1 callbacks1{logMessage, calloc, free, nullptr};
    Callbacks2 callbacks2{logMessage, calloc, free, nullptr, nullptr};
    if (pelmarest) {
        typedef void* (*Instantiate)(const char*, const char*, const char*, const char*, double,
                                     char, char, Callbacks1, char);
        typedef int (*Initialize)(void*, double, char, double);
        Instantiate instantiate = (Instantiate)bind(library, prefix + "fmiInstantiateSlave");
        Initialize initialize = (Initialize)bind(library, prefix + "fmiInitializeSlave");
        component = instantiate("Pelmarest", "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}", "", "", 0.0,
                                0, 0, callbacks1, 0);
        if (!component || initialize(component, 0.0, 0, 0.0) != 0) fail("initialization");
    } else {
        typedef void* (*Instantiate)(const char*, const char*, const char*, const Callbacks2*,
                                     int32_t, int32_t);
        typedef int (*Setup)(void*, int32_t, double, double, int32_t, double);
        typedef int (*Simple)(void*);
        Instantiate instantiate = (Instantiate)bind(library, "fmiInstantiateSlave");
        Setup setup = (Setup)bind(library, "fmiSetupExperiment");
        Simple enter = (Simple)bind(library, "fmiEnterInitializationMode");
        Simple exitInit = (Simple)bind(library, "fmiExitSlaveInitializationMode");
        component =
            instantiate("Oskaril", "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}", "", &callbacks2, 0, 0);
        if (!component || setup(component, 0, 0.0, 0.0, 0, 0.0) != 0 || enter(component) != 0 ||
            exitInit(component) != 0)
            fail("initialization");
    }
    struct Steps {
        int count;
        double size;
    };
    const std::vector<Steps> steps =
        pelmarest ? std::vector<Steps>{{30, 1e-2}, {20, 1e-3}} : std::vector<Steps>{{3, 1e-2}};
    std::vector<double> values(refs.size());
    int point = 0;
    auto print = [&]() {
        if (getReal(component, refs.data(), refs.size(), values.data()) != 0) fail("fmiGetReal");
        for (size_t k = 0; k < refs.size(); ++k)
            printf("%d %u %a\n", point, (unsigned)refs[k], values[k]);
        ++point;
    };
    print();
    double t = 0.0;
    for (const Steps& s : steps)
        for (int k = 0; k < s.count; ++k) {
            if (doStep(component, t, s.size, 1) != 0) fail("fmiDoStep");
            t += s.size;
            print();
        }
    typedef int (*Simple)(void*);
    typedef void (*Release)(void*);
    Simple terminate =
        (Simple)bind(library, prefix + (pelmarest ? "fmiTerminateSlave" : "fmiTerminate"));
    Release release =
        (Release)bind(library, prefix + (pelmarest ? "fmiFreeSlaveInstance" : "fmiFreeInstance"));
    terminate(component);
    release(component);
    dlclose(library);
    return 0;
}
