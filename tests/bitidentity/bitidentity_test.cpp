// Bit-identity of every deliverable: a fixed, short co-simulation through
// the library's exports (loaded with dlopen, as a host loads it), every Real
// variable of its model description read after initialization and after
// every step, hashed bit for bit together with the integrator's counts from
// its statistics at terminate and the text of every other message it logged.
// The hashes stored below were taken from the code before any speed work,
// Trevanet's since its co-simulation's difference Jacobian takes increments
// scaled by the states' nominals, and Oskaril's since the deliverables carry
// their own elementary functions (mathlib/); a change that alters a single
// rounding, a solver count or a message text changes the hash. A 32-bit
// tree whose LAPACK, BLAS and CVODE compute in SSE2 gives the 64-bit hashes.
// Debian's i386 archives of them compute in x87 extended precision: with
// those, Trevanet, Quintarel and Pelmarest had hashes of their own
// (Brelmoor and Oskaril agree), still accepted; they are the code's before
// the deliverables' own elementary functions, and Trevanet's before that.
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

#include <gtest/gtest.h>

#include "../support/fmicallbacks.h"
#include "../support/realreferences.h"

namespace {

// FNV-1a over bytes: cheap, and every bit of every value counts.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    void bytes(const void* data, size_t n) {
        const unsigned char* p = (const unsigned char*)data;
        for (size_t i = 0; i < n; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    void real(double v) { bytes(&v, sizeof v); }
    void integer(int64_t v) { bytes(&v, sizeof v); }
    void text(const std::string& s) {
        bytes(s.data(), s.size());
        integer((int64_t)s.size());
    }
};

// Messages of the run, in order; the statistics are held apart (their
// timings differ from run to run).
std::vector<std::string> messages;
std::string statistics;

void collect(void*, const char*, int status, const char* category, const char* message, ...) {
    char text[8192];
    va_list args;
    va_start(args, message);
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    std::string line = std::to_string(status) + "|" + (category ? category : "") + "|" + text;
    if (strstr(text, "Sundials CVode Statistics") != nullptr ||
        strncmp(text, "Rejected count", 14) == 0)
        statistics += text;
    else
        messages.push_back(line);
}

// The count after label in the statistics, -1 when missing.
int64_t countAfter(const std::string& text, const char* label) {
    size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    at = text.find(':', at);
    long value = -1;
    if (at == std::string::npos || sscanf(text.c_str() + at + 1, "%ld", &value) != 1) return -1;
    return value;
}

enum class Form { fmi2, fmi2rc1, fmi1 };

struct Step {
    int count;
    double size;
};

struct Case {
    const char* name;
    Form form;
    const char* library;
    const char* description;
    const char* guid;
    double tolerance;  // 0: none defined
    std::vector<uint32_t> inputs;
    std::vector<double> inputValues;
    std::vector<Step> steps;
    uint64_t expected;     // 64-bit, and 32-bit with SSE2 numerics
    uint64_t expectedX87;  // 32-bit with x87 LAPACK, BLAS and CVODE
};

template <typename F>
void bindExport(void* library, const std::string& name, F* target) {
    *target = (F)dlsym(library, name.c_str());
    ASSERT_NE(*target, nullptr) << "missing export " << name;
}

// Runs the case and returns its hash in *hash.
void runCase(const Case& c, uint64_t* hash) {
    messages.clear();
    statistics.clear();
    std::vector<uint32_t> refs = realReferences(c.description);
    ASSERT_FALSE(refs.empty());
    std::vector<double> values(refs.size());
    void* library = dlopen(c.library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Hash h;
    int (*getReal)(void*, const uint32_t*, size_t, double*) = nullptr;
    int (*setReal)(void*, const uint32_t*, size_t, const double*) = nullptr;
    int (*doStep)(void*, double, double, int) = nullptr;
    const std::string prefix = c.form == Form::fmi1 ? std::string(c.name) + "_" : "";
    bindExport(library, prefix + "fmiGetReal", &getReal);
    bindExport(library, prefix + "fmiSetReal", &setReal);
    void* component = nullptr;
    Callbacks2 callbacks2{collect, calloc, free, nullptr, nullptr};
    Callbacks1 callbacks1{collect, calloc, free, nullptr};
    if (c.form == Form::fmi1) {
        void* (*instantiate)(const char*, const char*, const char*, const char*, double, char, char,
                             Callbacks1, char) = nullptr;
        int (*initialize)(void*, double, char, double) = nullptr;
        bindExport(library, prefix + "fmiInstantiateSlave", &instantiate);
        bindExport(library, prefix + "fmiInitializeSlave", &initialize);
        component = instantiate(c.name, c.guid, "", "", 0.0, 0, 0, callbacks1, 0);
        ASSERT_NE(component, nullptr);
        if (!c.inputs.empty()) {
            ASSERT_EQ(setReal(component, c.inputs.data(), c.inputs.size(), c.inputValues.data()),
                      0);
        }
        ASSERT_EQ(initialize(component, 0.0, 0, 0.0), 0);
    } else {
        int (*setup)(void*, int32_t, double, double, int32_t, double) = nullptr;
        int (*enter)(void*) = nullptr;
        int (*exitInit)(void*) = nullptr;
        bindExport(library, "fmiSetupExperiment", &setup);
        bindExport(library, "fmiEnterInitializationMode", &enter);
        if (c.form == Form::fmi2rc1) {
            void* (*instantiate)(const char*, const char*, const char*, const Callbacks2*, int32_t,
                                 int32_t) = nullptr;
            bindExport(library, "fmiInstantiateSlave", &instantiate);
            bindExport(library, "fmiExitSlaveInitializationMode", &exitInit);
            component = instantiate(c.name, c.guid, "", &callbacks2, 0, 0);
        } else {
            void* (*instantiate)(const char*, int, const char*, const char*, const Callbacks2*,
                                 int32_t, int32_t) = nullptr;
            bindExport(library, "fmiInstantiate", &instantiate);
            bindExport(library, "fmiExitInitializationMode", &exitInit);
            component = instantiate(c.name, 1, c.guid, "", &callbacks2, 0, 0);
        }
        ASSERT_NE(component, nullptr);
        if (!c.inputs.empty()) {
            ASSERT_EQ(setReal(component, c.inputs.data(), c.inputs.size(), c.inputValues.data()),
                      0);
        }
        ASSERT_EQ(setup(component, c.tolerance > 0.0, c.tolerance, 0.0, 0, 0.0), 0);
        ASSERT_EQ(enter(component), 0);
        ASSERT_EQ(exitInit(component), 0);
    }
    bindExport(library, prefix + "fmiDoStep", &doStep);
    auto readAll = [&]() {
        ASSERT_EQ(getReal(component, refs.data(), refs.size(), values.data()), 0);
        for (double v : values) h.real(v);
    };
    readAll();
    double t = 0.0;
    for (const Step& s : c.steps) {
        for (int k = 0; k < s.count; ++k) {
            ASSERT_EQ(doStep(component, t, s.size, 1), 0) << "at t = " << t;
            t += s.size;
            readAll();
        }
    }
    if (c.form == Form::fmi1) {
        int (*debug)(void*, char) = nullptr;
        int (*terminate)(void*) = nullptr;
        void (*release)(void*) = nullptr;
        bindExport(library, prefix + "fmiSetDebugLogging", &debug);
        bindExport(library, prefix + "fmiTerminateSlave", &terminate);
        bindExport(library, prefix + "fmiFreeSlaveInstance", &release);
        debug(component, 1);
        EXPECT_EQ(terminate(component), 0);
        release(component);
    } else {
        int (*debug)(void*, int32_t, size_t, const char* const*) = nullptr;
        int (*terminate)(void*) = nullptr;
        void (*release)(void*) = nullptr;
        bindExport(library, "fmiSetDebugLogging", &debug);
        bindExport(library, "fmiTerminate", &terminate);
        bindExport(library, "fmiFreeInstance", &release);
        debug(component, 1, 0, nullptr);
        EXPECT_EQ(terminate(component), 0);
        release(component);
    }
    dlclose(library);
    // The integrator's counts (the statistics' timings vary).
    const char* labels[] = {"Number of external steps",
                            "Number of internal steps",
                            "Number of non-linear iterations",
                            "Number of non-linear convergence failures",
                            "Number of f function evaluations",
                            "Number of g function evaluations",
                            "Number of Jacobian-evaluations (direct)",
                            "Number of Jac function evaluations"};
    ASSERT_FALSE(statistics.empty()) << "no integrator statistics at terminate";
    for (const char* label : labels) {
        int64_t n = countAfter(statistics, label);
        EXPECT_GE(n, 0) << label;
        h.integer(n);
    }
    for (const std::string& m : messages) h.text(m);
    *hash = h.value;
}

std::vector<Case> cases() {
    // Step sequences mix long communication steps (several internal steps
    // each) with short ones (one internal step covers several points), and
    // run through each model's events (Trevanet's restart at a step's end,
    // where CVODE's first step must be forced). A tree that builds only
    // some deliverables runs those.
    std::vector<Case> all;
#ifdef TREVANET_LIBRARY
    all.push_back({"Trevanet",
                   Form::fmi2,
                   TREVANET_LIBRARY,
                   TREVANET_DESCRIPTION,
                   "{247fb160-98be-4c9f-b257-5332f273370c}",
                   1e-7,
                   {},
                   {},
                   {{40, 1e-2}, {200, 1e-4}, {100, 1e-5}},
                   0x30d15c21aa503a85ull,
                   0x8a8fdae3d28aa501ull});
#endif
#ifdef QUINTAREL_LIBRARY
    all.push_back({"Quintarel",
                   Form::fmi2,
                   QUINTAREL_LIBRARY,
                   QUINTAREL_DESCRIPTION,
                   "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}",
                   1e-6,
                   {83886080u, 83886081u},
                   {100.0, 50.0},
                   {{200, 1e-2}, {100, 1e-3}},
                   0xde6e410456cbf671ull,
                   0xb4ae4ca7dbc903a6ull});
#endif
#ifdef BRELMOOR_LIBRARY
    all.push_back({"Brelmoor",
                   Form::fmi2,
                   BRELMOOR_LIBRARY,
                   BRELMOOR_DESCRIPTION,
                   "{c922011c-cc1b-4328-b319-d7432d2a0c37}",
                   1e-6,
                   {83886080u, 83886081u},
                   {20.0, 35.0},
                   {{20, 1e-2}},
                   0xf1dcec4d3ca102feull,
                   0xf1dcec4d3ca102feull});
#endif
#ifdef PELMAREST_LIBRARY
    all.push_back({"Pelmarest",
                   Form::fmi1,
                   PELMAREST_LIBRARY,
                   PELMAREST_DESCRIPTION,
                   "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}",
                   0.0,
                   {},
                   {},
                   {{20, 1e-2}, {20, 1e-3}},
                   0xcdf8c85a2a47581eull,
                   0x6854c3a1bbc90bc6ull});
#endif
#ifdef OSKARIL_LIBRARY
    all.push_back({"Oskaril",
                   Form::fmi2rc1,
                   OSKARIL_LIBRARY,
                   OSKARIL_DESCRIPTION,
                   "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}",
                   0.0,
                   {},
                   {},
                   {{3, 1e-2}},
                   0x9a77c1fba6d95094ull,
                   0x9a77c1fba6d95094ull});
#endif
    return all;
}

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BitIdentity : public ::testing::TestWithParam<Case> {};

TEST_P(BitIdentity, OutputsCountsAndMessagesKeepTheirHash) {
    const Case& c = GetParam();
    uint64_t hash = 0;
    runCase(c, &hash);
    if (HasFatalFailure()) return;
    char text[32];
    snprintf(text, sizeof text, "0x%016llxull", (unsigned long long)hash);
    if (sizeof(void*) == 4 && hash == c.expectedX87) return;
    EXPECT_EQ(hash, c.expected) << c.name << " hash " << text;
}

INSTANTIATE_TEST_SUITE_P(Deliverables, BitIdentity, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
