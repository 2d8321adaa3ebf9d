// Driving a deliverable through its exports; see deliverable.h.
#include "deliverable.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The exports' C types, declared here: the FMI 2.0 and FMI 1.0 headers
// cannot both be included, and booleans differ in width between them.
typedef void (*Logger)(void*, const char*, int, const char*, const char*, ...);
typedef void* (*Allocate)(size_t, size_t);
typedef void (*Release)(void*);
typedef void (*StepFinished)(void*, int);

struct Fmi2Callbacks {
    Logger logger;
    Allocate allocateMemory;
    Release freeMemory;
    StepFinished stepFinished;
    void* environment;
};

// FMI 1.0 has no environment pointer and takes this struct by value, so start() can build it on
// the stack.
struct Fmi1Callbacks {
    Logger logger;
    Allocate allocateMemory;
    Release freeMemory;
    StepFinished stepFinished;
};

// Set only while finish() is turning logging on and terminating; it decides whether hostLogger
// stores a message or filters it by status.
bool collecting = false;
}  // namespace
extern long hostAllocationCount;
namespace {

// Formats into a fixed buffer, so text past 4095 characters is cut. Outside collection only status
// 3 (error in FMI) and above reaches stderr.
void hostLogger(void*, const char*, int status, const char*, const char* message, ...) {
    char text[4096];
    va_list args;
    va_start(args, message);
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    if (collecting) {
        collectedLog() += text;
        collectedLog() += '\n';
    } else if (status >= 3) {
        fprintf(stderr, "deliverable: %s\n", text);
    }
}

// Uses calloc because FMI expects zeroed memory from this callback. The matching release is plain
// free, handed over beside it in both callback structs.
void* hostAllocate(size_t count, size_t size) {
    hostAllocationCount += 1;
    return calloc(count, size);
}

}  // namespace

long hostAllocationCount = 0;

// The string is built on first use and handed out by mutable reference; hostLogger appends to it
// and finish() clears it first.
std::string& collectedLog() {
    static std::string text;
    return text;
}

// Only the pointers of the deliverable's own FMI version are bound; the others stay null. Booleans
// are int32_t in the 2.0 signatures and char in the 1.0 ones, while getReal and setReal have the
// same shape in both. callbacks2 lives here because instantiate2 receives its address, which has
// to stay valid as long as the instance.
struct DeliverableRun::Api {
    // FMI 2.0
    void* (*instantiate2)(const char*, int, const char*, const char*, const Fmi2Callbacks*, int32_t,
                          int32_t);
    int (*setup2)(void*, int32_t, double, double, int32_t, double);
    int (*enter2)(void*);
    int (*exit2)(void*);
    int (*doStep2)(void*, double, double, int32_t);
    int (*debug2)(void*, int32_t, size_t, const char* const*);
    int (*terminate2)(void*);
    void (*free2)(void*);
    // FMI 1.0
    void* (*instantiate1)(const char*, const char*, const char*, const char*, double, char, char,
                          Fmi1Callbacks, char);
    int (*initialize1)(void*, double, char, double);
    int (*doStep1)(void*, double, double, char);
    int (*debug1)(void*, char);
    int (*terminate1)(void*);
    void (*free1)(void*);
    // both
    int (*getReal)(void*, const uint32_t*, size_t, double*);
    int (*setReal)(void*, const uint32_t*, size_t, const double*);
    Fmi2Callbacks callbacks2;
};

// Looks up prefix + name, for example "Pelmarest_" + "fmiDoStep" gives "Pelmarest_fmiDoStep". Only
// the first missing export is recorded, so later failures don't overwrite it.
template <typename F>
static bool bind(void* library, const std::string& prefix, const char* name, F* target,
                 std::string* error) {
    std::string full = prefix + name;
    *target = (F)dlsym(library, full.c_str());
    if (*target == nullptr && error->empty()) *error = "missing export " + full;
    return *target != nullptr;
}

// Failures are left in error_ rather than thrown, and start() refuses to run while it is set. info
// is kept by reference and must outlive this object.
DeliverableRun::DeliverableRun(const DeliverableInfo& info, const std::string& libraryPath)
    : info_(info) {
    // RTLD_NOW resolves undefined functions here, so an unresolved one fails the load instead of a
    // later step. RTLD_LOCAL keeps these exports from resolving symbols in libraries loaded
    // afterwards.
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* text = dlerror();
        // dlerror may return null, which must not reach std::string.
        error_ = text ? text : "dlopen failed";
        return;
    }
    api_ = new Api();
    memset(api_, 0, sizeof *api_);
    if (info.fmiVersion == 2) {
        bind(library_, "", "fmiInstantiate", &api_->instantiate2, &error_);
        bind(library_, "", "fmiSetupExperiment", &api_->setup2, &error_);
        bind(library_, "", "fmiEnterInitializationMode", &api_->enter2, &error_);
        bind(library_, "", "fmiExitInitializationMode", &api_->exit2, &error_);
        bind(library_, "", "fmiDoStep", &api_->doStep2, &error_);
        bind(library_, "", "fmiSetDebugLogging", &api_->debug2, &error_);
        bind(library_, "", "fmiTerminate", &api_->terminate2, &error_);
        bind(library_, "", "fmiFreeInstance", &api_->free2, &error_);
        bind(library_, "", "fmiGetReal", &api_->getReal, &error_);
        bind(library_, "", "fmiSetReal", &api_->setReal, &error_);
    } else {
        std::string p = std::string(info.name) + "_";
        bind(library_, p, "fmiInstantiateSlave", &api_->instantiate1, &error_);
        bind(library_, p, "fmiInitializeSlave", &api_->initialize1, &error_);
        bind(library_, p, "fmiDoStep", &api_->doStep1, &error_);
        bind(library_, p, "fmiSetDebugLogging", &api_->debug1, &error_);
        bind(library_, p, "fmiTerminateSlave", &api_->terminate1, &error_);
        bind(library_, p, "fmiFreeSlaveInstance", &api_->free1, &error_);
        bind(library_, p, "fmiGetReal", &api_->getReal, &error_);
        bind(library_, p, "fmiSetReal", &api_->setReal, &error_);
    }
    // A library of the same name already loaded from elsewhere would be
    // handed back instead: compare the file the exports come from.
    Dl_info where;
    char wanted[4096], found[4096];
    // realpath resolves symbolic links and relative parts on both sides, so two spellings of one
    // file compare equal. A missing export keeps its own message, as the comparison needs an empty
    // error_.
    if (error_.empty() && dladdr((void*)api_->getReal, &where) != 0 && where.dli_fname &&
        realpath(libraryPath.c_str(), wanted) && realpath(where.dli_fname, found) &&
        strcmp(wanted, found) != 0)
        error_ = std::string("asked for ") + wanted + ", got " + found;
    api_->callbacks2 = Fmi2Callbacks{hostLogger, hostAllocate, free, nullptr, nullptr};
    // Sized once so that step() writes the outputs in place; growing it there would count as a
    // heap allocation in the steady-state test.
    values_.assign(info.outputs.size(), 0.0);
}

// The order matters: freeing the instance runs library code through api_ and may use the callbacks
// stored in it, so api_ goes next and the library is unloaded last. This also releases an instance
// whose start() failed halfway.
DeliverableRun::~DeliverableRun() {
    if (component_ != nullptr) {
        if (info_.fmiVersion == 2)
            api_->free2(component_);
        else
            api_->free1(component_);
    }
    delete api_;
    if (library_ != nullptr) dlclose(library_);
}

// Any nonzero status counts as failure, even an FMI warning (1). Inputs are set after
// instantiation but before initialization, so the initial state is computed with them.
bool DeliverableRun::start(double startTime) {
    if (!error_.empty()) return false;
    time_ = startTime;
    if (info_.fmiVersion == 2) {
        // The 1 selects co-simulation; the final zeros leave the instance invisible and logging
        // off until finish().
        component_ = api_->instantiate2(info_.name, 1, info_.guid, "", &api_->callbacks2, 0, 0);
        // The comma expression stores the message and then returns false.
        if (component_ == nullptr) return error_ = "fmiInstantiate failed", false;
        if (!setInputs()) return false;
        // The 1 marks the tolerance as given and the 0 marks the stop time as not given.
        // Short-circuiting keeps the order setup, enter, exit and stops at the first failure.
        if (api_->setup2(component_, 1, info_.tolerance, startTime, 0, 0.0) != 0 ||
            api_->enter2(component_) != 0 || api_->exit2(component_) != 0)
            return error_ = "initialization failed", false;
    } else {
        Fmi1Callbacks callbacks{hostLogger, hostAllocate, free, nullptr};
        component_ = api_->instantiate1(info_.name, info_.guid, "", "", 0.0, 0, 0, callbacks, 0);
        if (component_ == nullptr) return error_ = "fmiInstantiateSlave failed", false;
        if (!setInputs()) return false;
        if (api_->initialize1(component_, startTime, 0, 0.0) != 0)
            return error_ = "fmiInitializeSlave failed", false;
    }
    return true;
}

// The count comes from inputs alone, so inputValues needs an entry for each reference: Quintarel's
// two references receive 100.0 and 50.0.
bool DeliverableRun::setInputs() {
    if (info_.inputs.empty()) return true;
    if (api_->setReal(component_, info_.inputs.data(), info_.inputs.size(),
                      info_.inputValues.data()) != 0)
        return error_ = "fmiSetReal of the inputs failed", false;
    return true;
}

// Needs a successful start(). The error text is built only on failure, so a successful step
// allocates nothing on the host side.
bool DeliverableRun::step(double stepSize) {
    int status = info_.fmiVersion == 2 ? api_->doStep2(component_, time_, stepSize, 1)
                                       : api_->doStep1(component_, time_, stepSize, 1);
    if (status != 0) {
        char text[128];
        snprintf(text, sizeof text, "fmiDoStep at t = %.17g answered %d", time_, status);
        error_ = text;
        return false;
    }
    // Advances only after a successful step, so the next one begins where this one ended: five
    // steps of 1e-3 from 0 bring time_ to about 0.005.
    time_ += stepSize;
    if (!info_.outputs.empty() &&
        api_->getReal(component_, info_.outputs.data(), info_.outputs.size(), values_.data()) != 0)
        return error_ = "fmiGetReal failed", false;
    return true;
}

// Needs a started instance. Logging is switched on just before terminate, so the collected text
// stays limited to what these two calls report. The instance itself is released by the destructor.
bool DeliverableRun::finish(FloorCounts* counts) {
    collectedLog().clear();
    collecting = true;
    int status;
    if (info_.fmiVersion == 2) {
        api_->debug2(component_, 1, 0, nullptr);
        status = api_->terminate2(component_);
    } else {
        api_->debug1(component_, 1);
        status = api_->terminate1(component_);
    }
    collecting = false;
    if (status != 0) return error_ = "terminate failed", false;
    if (!parseStatistics(collectedLog(), counts))
        return error_ = "no integrator statistics at terminate", false;
    return true;
}

// Reads the integer after the first colon following the label: "Number of internal steps : 212"
// yields 212. Without a label, colon or number it returns false.
static bool countAfter(const std::string& text, const char* label, long* value) {
    size_t at = text.find(label);
    if (at == std::string::npos) return false;
    at = text.find(':', at);
    if (at == std::string::npos) return false;
    return sscanf(text.c_str() + at + 1, "%ld", value) == 1;
}

bool parseStatistics(const std::string& text, FloorCounts* counts) {
    size_t at = text.find("Sundials CVode Statistics");
    if (at == std::string::npos) return false;
    // Ends the block before "Rejected count" so labels further on can't match. If that marker is
    // absent, npos - at exceeds what remains and substr runs to the end of the text.
    std::string block = text.substr(at, text.find("Rejected count", at) - at);
    // Stops at the first count that can't be read, so on false the earlier fields may already be
    // filled.
    return countAfter(block, "Number of internal steps", &counts->nst) &&
           countAfter(block, "Number of f function evaluations", &counts->nfe) &&
           countAfter(block, "Number of g function evaluations", &counts->nge) &&
           countAfter(block, "Number of Jacobian-evaluations (direct)", &counts->nje) &&
           countAfter(block, "Number of non-linear iterations", &counts->nni);
}

// Consecutive references: (335544320, 4) gives 335544320 to 335544323.
static std::vector<uint32_t> referenceRange(uint32_t first, uint32_t n) {
    std::vector<uint32_t> refs;
    for (uint32_t i = 0; i < n; ++i) refs.push_back(first + i);
    return refs;
}

// Built once on the first call and never changed, so references and pointers to its entries stay
// valid for DeliverableRun to hold. Values follow the field order of DeliverableInfo. Pelmarest's
// tolerance of 0.0 is never passed on, since the FMI 1.0 path takes none.
const std::vector<DeliverableInfo>& deliverablesWithStates() {
    // Brelmoor and Oskaril have no states (their integrators run one dummy
    // state) and are left out. Pelmarest has no outputs: its five states are
    // read instead. Quintarel rests at zero inputs; these drive it over its
    // thresholds (one event within the span).
    static const std::vector<DeliverableInfo> table = {
        {"Trevanet",
         "trevanet",
         2,
         "{247fb160-98be-4c9f-b257-5332f273370c}",
         1e-7,
         referenceRange(335544320u, 4),
         0.4,
         {},
         {}},
        {"Quintarel",
         "quintarel",
         2,
         "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}",
         1e-6,
         referenceRange(335544320u, 4),
         2.0,
         {83886080u, 83886081u},
         {100.0, 50.0}},
        {"Pelmarest",
         "pelmarest",
         1,
         "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}",
         0.0,
         referenceRange(0x02000000u, 5),
         0.05,
         {},
         {}},
    };
    return table;
}

// Matches regardless of case, so "trevanet" finds Trevanet; an unknown name gives null, which
// callers must check.
const DeliverableInfo* findDeliverable(const std::string& name) {
    for (const DeliverableInfo& d : deliverablesWithStates())
        if (strcasecmp(d.name, name.c_str()) == 0) return &d;
    return nullptr;
}
