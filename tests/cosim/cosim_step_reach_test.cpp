// Steps the integrator cannot take, through every co-simulation library as
// a host loads it, one library and one case per process: a step whose end
// lies beyond the largest time the integrator can reach, and a step whose
// internal steps become too small to advance the time. Each must end at
// once with fmiError and its message; a refused step leaves the instance
// usable. A watchdog ends a step that does not return.
#include <dlfcn.h>
#include <float.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fmicallbacks.h"
#include "loggedmessage.h"

namespace {

enum { statusOK = 0, statusError = 3 };

// The library forms: FMI 2.0, its first release-candidate form (slave
// names), FMI 1.0 (exports prefixed with the model identifier).
enum Form { fmi2, fmi2FirstCandidate, fmi1 };

struct Library {
    const char* name;
    const char* path;  // null where the tree builds no such library
    Form form;
    const char* guid;
};

#ifndef TREVANET_LIBRARY
#define TREVANET_LIBRARY nullptr
#endif
#ifndef QUINTAREL_LIBRARY
#define QUINTAREL_LIBRARY nullptr
#endif
#ifndef BRELMOOR_LIBRARY
#define BRELMOOR_LIBRARY nullptr
#endif
#ifndef OSKARIL_LIBRARY
#define OSKARIL_LIBRARY nullptr
#endif
#ifndef PELMAREST_LIBRARY
#define PELMAREST_LIBRARY nullptr
#endif

const Library trevanet = {"Trevanet", TREVANET_LIBRARY, fmi2,
                          "{247fb160-98be-4c9f-b257-5332f273370c}"};
const Library quintarel = {"Quintarel", QUINTAREL_LIBRARY, fmi2,
                           "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}"};
const Library brelmoor = {"Brelmoor", BRELMOOR_LIBRARY, fmi2,
                          "{c922011c-cc1b-4328-b319-d7432d2a0c37}"};
const Library oskaril = {"Oskaril", OSKARIL_LIBRARY, fmi2FirstCandidate,
                         "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}"};
const Library pelmarest = {"Pelmarest", PELMAREST_LIBRARY, fmi1,
                           "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}"};
const Library* const libraries[] = {&trevanet, &quintarel, &brelmoor, &oskaril, &pelmarest};

// Messages logged with a status other than OK, in order.
std::vector<std::string> problems;

void logger(void*, const char*, int status, const char*, const char* message, ...) {
    if (status == statusOK) return;
    va_list args;
    va_start(args, message);
    problems.push_back(formattedText(message, args));
    va_end(args);
}

// The step that does not return ends the process with a line that says so.
// The watchdog counts the process's processor time, not the clock's: a
// step that crawls spends its time computing, while a loaded machine (or an
// emulated 32-bit run beside a build) only stretches the wall time of a
// step that returns (about 7 s of processor time under emulation, 36 s
// natively for the crawl this catches).
const long watchdogSeconds = 20;
void stepDidNotReturn(int) {
    static const char text[] = "a communication step did not return in time\n";
    ssize_t written = write(2, text, sizeof text - 1);
    (void)written;
    _exit(1);
}

void setWatchdog(long seconds) {
    struct itimerval timer = {};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

// One instance of a library, initialized at 0 (parameters set before), and
// the calls the cases make.
class Slave {
public:
    explicit Slave(const Library& library) : library_(library) {
        problems.clear();
        handle_ = dlopen(library.path, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) ADD_FAILURE() << dlerror();
    }
    ~Slave() {
        if (component_ != nullptr) {
            typedef void (*Free)(void*);
            Free freeInstance =
                (Free)symbol(library_.form == fmi1 ? "fmiFreeSlaveInstance" : "fmiFreeInstance");
            if (freeInstance) freeInstance(component_);
        }
        if (handle_ != nullptr) dlclose(handle_);
    }

    bool instantiate() {
        if (handle_ == nullptr) return false;
        if (library_.form == fmi1) {
            typedef void* (*Instantiate)(const char*, const char*, const char*, const char*, double,
                                         char, char, Callbacks1, char);
            Instantiate instantiate = (Instantiate)symbol("fmiInstantiateSlave");
            Callbacks1 callbacks = {logger, calloc, free, nullptr};
            if (instantiate)
                component_ = instantiate("reach", library_.guid, "", "", 0.0, 0, 0, callbacks, 0);
        } else if (library_.form == fmi2FirstCandidate) {
            typedef void* (*Instantiate)(const char*, const char*, const char*, const Callbacks2*,
                                         int, int);
            Instantiate instantiate = (Instantiate)symbol("fmiInstantiateSlave");
            if (instantiate)
                component_ = instantiate("reach", library_.guid, "", &callbacks2_, 0, 0);
        } else {
            typedef void* (*Instantiate)(const char*, int, const char*, const char*,
                                         const Callbacks2*, int, int);
            Instantiate instantiate = (Instantiate)symbol("fmiInstantiate");
            if (instantiate)
                component_ = instantiate("reach", 1, library_.guid, "", &callbacks2_, 0, 0);
        }
        EXPECT_NE(component_, nullptr);
        return component_ != nullptr;
    }

    int setReal(unsigned int reference, double value) {
        typedef int (*SetReal)(void*, const unsigned int*, size_t, const double*);
        SetReal setReal = (SetReal)symbol("fmiSetReal");
        return setReal ? setReal(component_, &reference, 1, &value) : -1;
    }

    // Initialization at 0, no stop time.
    bool initialize() {
        if (library_.form == fmi1) {
            typedef int (*Initialize)(void*, double, char, double);
            Initialize initialize = (Initialize)symbol("fmiInitializeSlave");
            return initialize && initialize(component_, 0.0, 0, 0.0) == statusOK;
        }
        typedef int (*Setup)(void*, int, double, double, int, double);
        typedef int (*Plain)(void*);
        Setup setup = (Setup)symbol("fmiSetupExperiment");
        Plain enter = (Plain)symbol("fmiEnterInitializationMode");
        Plain exit =
            (Plain)symbol(library_.form == fmi2FirstCandidate ? "fmiExitSlaveInitializationMode"
                                                              : "fmiExitInitializationMode");
        return setup && enter && exit && setup(component_, 0, 0.0, 0.0, 0, 0.0) == statusOK &&
               enter(component_) == statusOK && exit(component_) == statusOK;
    }

    // fmiDoStep from the current point; the point moves on with fmiOK.
    int step(double h) {
        typedef int (*DoStep2)(void*, double, double, int);
        typedef int (*DoStep1)(void*, double, double, char);
        void* f = symbol("fmiDoStep");
        if (f == nullptr) return -1;
        signal(SIGPROF, stepDidNotReturn);
        setWatchdog(watchdogSeconds);
        int status = library_.form == fmi1 ? ((DoStep1)f)(component_, point_, h, 1)
                                           : ((DoStep2)f)(component_, point_, h, 1);
        setWatchdog(0);
        if (status == statusOK) point_ += h;
        return status;
    }

private:
    void* symbol(const char* name) {
        std::string full = library_.form == fmi1 ? std::string(library_.name) + "_" + name : name;
        void* f = dlsym(handle_, full.c_str());
        EXPECT_NE(f, nullptr) << full;
        return f;
    }

    const Library& library_;
    void* handle_ = nullptr;
    void* component_ = nullptr;
    double point_ = 0.0;
    Callbacks2 callbacks2_ = {logger, calloc, free, nullptr, nullptr};
};

// --- Steps whose end lies beyond the integrator's reach --------------------

struct ReachStep {
    double size;
    int status;
    const char* message;  // the one problem it logs; null: none
};

struct ReachCase {
    const char* name;
    std::vector<const Library*> libraries;
    std::vector<ReachStep> steps;
};

const char beyond305[] =
    "fmiDoStep: communicationStepSize = 1e+305 at t = 0 ends beyond 4.3889e+304, the largest "
    "time the integrator can reach";
const char beyond307[] =
    "fmiDoStep: communicationStepSize = 1e+307 at t = 0 ends beyond 4.3889e+304, the largest "
    "time the integrator can reach";
const char beyond308[] =
    "fmiDoStep: communicationStepSize = 1e+308 at t = 0 ends beyond 4.3889e+304, the largest "
    "time the integrator can reach";
const char beyondLargest[] =
    "fmiDoStep: communicationStepSize = 1.79769e+308 at t = 0 ends beyond 4.3889e+304, the "
    "largest time the integrator can reach";

const std::vector<const Library*> everyLibrary = {&trevanet, &quintarel, &brelmoor, &oskaril,
                                                  &pelmarest};
// The models without states, which integrate on at any time.
const std::vector<const Library*> withoutStates = {&brelmoor, &oskaril};

const ReachCase reachCases[] = {
    // Each refused at once; the instance then steps on from 0.
    {"StepOf1e305", everyLibrary, {{1e305, statusError, beyond305}, {0.01, statusOK, nullptr}}},
    {"StepOf1e307", everyLibrary, {{1e307, statusError, beyond307}, {0.01, statusOK, nullptr}}},
    {"StepOf1e308", everyLibrary, {{1e308, statusError, beyond308}, {0.01, statusOK, nullptr}}},
    {"StepOfTheLargestDouble",
     everyLibrary,
     {{DBL_MAX, statusError, beyondLargest}, {0.01, statusOK, nullptr}}},
    // To the bound and no farther: the time counts as well as the size.
    {"StepToTheBoundThenBeyond",
     withoutStates,
     {{DBL_MAX / 4096.0, statusOK, nullptr},
      {1e300, statusError,
       "fmiDoStep: communicationStepSize = 1e+300 at t = 4.38889925503495e+304 ends beyond "
       "4.3889e+304, the largest time the integrator can reach"},
      {0.0, statusOK, nullptr}}},
};

// The cases that apply to each library the tree builds.
struct ReachRunParam {
    const Library* library;
    const ReachCase* sequence;
};

std::vector<ReachRunParam> reachRuns() {
    std::vector<ReachRunParam> runs;
    for (const Library* library : libraries)
        for (const ReachCase& sequence : reachCases)
            for (const Library* l : sequence.libraries)
                if (l == library && library->path != nullptr) runs.push_back({library, &sequence});
    return runs;
}

void PrintTo(const ReachRunParam& run, std::ostream* os) {
    *os << run.library->name << " " << run.sequence->name;
}

struct ReachRun : testing::TestWithParam<ReachRunParam> {};

TEST_P(ReachRun, EndsAtOnceWithItsStatusAndMessage) {
    const Library& library = *GetParam().library;
    Slave s(library);
    ASSERT_TRUE(s.instantiate());
    ASSERT_TRUE(s.initialize()) << testing::PrintToString(problems);
    for (const ReachStep& step : GetParam().sequence->steps) {
        SCOPED_TRACE("step of " + std::to_string(step.size));
        problems.clear();
        EXPECT_EQ(s.step(step.size), step.status);
        std::vector<std::string> expected;
        if (step.message) expected.push_back(step.message);
        EXPECT_EQ(problems, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ReachRun, testing::ValuesIn(reachRuns()),
                         [](const testing::TestParamInfo<ReachRunParam>& info) {
                             return std::string(info.param.library->name) +
                                    info.param.sequence->name;
                         });

// --- Internal steps too small to advance the time -------------------------

// Pelmarest's speed regulation with a droop of the wrong sign and a huge
// gain (the parameters of fuzzed sequence 501650): CVODE's steps shrink to a
// few units in the last place of t, then below, where t + h == t, and went
// on so for its 100,000 steps (15 to 40 s).
const unsigned int setPointGain = 16777288;  // regulation_vitesse.setPoint.k
const unsigned int droopGain = 16777287;     // regulation_vitesse.droop.k
const unsigned int adderGain = 16777283;     // regulation_vitesse.add3.k1

struct CrawlCase {
    const char* name;
    double step;
    const char* message;
};

const CrawlCase crawlCases[] = {
    // The fuzzed step: CVODE warns that t + h == t before its next step.
    {"StepBelowTheResolutionOfTheTime", 0.15565499504245539,
     "fmiDoStep: internal step size 6.72379e-19 at t = 0.01742710819790767 is too small to "
     "advance the time, the integration makes no progress"},
    // A shorter step: the internal steps stay at about ten units in the last
    // place of t, where the time still moves, by roundings.
    {"StepsOfAFewRoundingsOfTheTime", 0.1,
     "fmiDoStep: internal step size 1.76718e-17 at t = 0.01393190833739053 is too small to "
     "advance the time, the integration makes no progress"},
};

void PrintTo(const CrawlCase& c, std::ostream* os) { *os << c.name; }

struct CrawlRun : testing::TestWithParam<CrawlCase> {};

TEST_P(CrawlRun, EndsAtOnceWithFmiErrorAndItsMessage) {
    Slave s(pelmarest);
    ASSERT_TRUE(s.instantiate());
    ASSERT_TRUE(s.initialize()) << testing::PrintToString(problems);
    EXPECT_EQ(s.setReal(setPointGain, 6.1928161139998963), statusOK);
    EXPECT_EQ(s.setReal(droopGain, -2.9171104030294686), statusOK);
    EXPECT_EQ(s.setReal(adderGain, 100000.0), statusOK);
    problems.clear();
    EXPECT_EQ(s.step(GetParam().step), statusError);
    EXPECT_EQ(problems,
              (std::vector<std::string>{GetParam().message, "fmiDoStep: integration_step failed"}));
}

INSTANTIATE_TEST_SUITE_P(Pelmarest, CrawlRun, testing::ValuesIn(crawlCases),
                         [](const testing::TestParamInfo<CrawlCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
