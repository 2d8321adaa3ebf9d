// A host whose callbacks call the library again while a call of the same
// instance is running, against every FMI 2.0 deliverable built in this
// tree, loaded as a host loads it, logging on: the logger, allocateMemory
// or freeMemory frees the instance, frees it twice, calls it again or
// instantiates again. Each row: the running call, the callback and what it
// does. The running call must answer and log exactly what it does without
// the callback's doing (measured on an instance of its own first); a free
// is carried out when it returns, every other call is refused with fmiError
// and no message. The sanitizers see any use of the freed record.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "fmi2_library.h"
#include "loggedmessage.h"

namespace {

struct Deliverable {
    const char* name;
    const char* path;
    const char* guid;
};

const std::vector<Deliverable> deliverables = {
#ifdef TREVANET_LIBRARY
    {"Trevanet", TREVANET_LIBRARY, "{247fb160-98be-4c9f-b257-5332f273370c}"},
    {"Quintarel", QUINTAREL_LIBRARY, "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}"},
    {"Brelmoor", BRELMOOR_LIBRARY, "{c922011c-cc1b-4328-b319-d7432d2a0c37}"},
#endif
#ifdef OSKARIL_LIBRARY
    {"Oskaril", OSKARIL_LIBRARY, "{5d0b7e3a-91c4-4f2e-b8a6-3c17e9f04d52}"},
#endif
};

enum Callback { logger, allocateMemory, freeMemory };
enum Action { none, freeIt, freeTwice, callAgain, instantiateAgain };

// What the armed callback does, once, and what its calls answered.
struct Hook {
    Fmi2Library* fmu = nullptr;
    const Deliverable* model = nullptr;
    fmiComponent c = nullptr;
    Callback callback = logger;
    Action action = none;
    bool armed = false;
    bool fired = false;
    std::vector<fmiStatus> answers;
    fmiComponent instantiated = nullptr;
};
Hook hook;
std::vector<Message> logged;
long liveBlocks = 0;
fmiCallbackFunctions callbacks;

fmiComponent instantiate(fmiType type) {
    return hook.fmu->instantiate("reentrant", type, hook.model->guid, "", &callbacks, fmiFalse,
                                 fmiTrue);
}

void fire(Callback callback) {
    if (!hook.armed || hook.callback != callback) return;
    hook.armed = false;
    hook.fired = true;
    Fmi2Library& fmu = *hook.fmu;
    double value = 0.0;
    fmiValueReference vr = 0;
    switch (hook.action) {
        case none: break;
        case freeTwice: fmu.freeInstance(hook.c); [[fallthrough]];
        case freeIt:
            fmu.freeInstance(hook.c);
            // The freed pointer is a stale pointer from here on.
            hook.answers.push_back(fmu.getReal(hook.c, &vr, 1, &value));
            break;
        case callAgain:
            hook.answers.push_back(fmu.getReal(hook.c, &vr, 1, &value));
            hook.answers.push_back(fmu.doStep(hook.c, 0.0, 1e-3, fmiTrue));
            hook.answers.push_back(fmu.setDebugLogging(hook.c, fmiFalse, 0, nullptr));
            hook.answers.push_back(fmu.terminate(hook.c));
            break;
        case instantiateAgain: hook.instantiated = instantiate(fmiCoSimulation); break;
    }
}

void log(fmiComponentEnvironment, fmiString, fmiStatus status, fmiString, fmiString message, ...) {
    va_list args;
    va_start(args, message);
    logged.push_back({(int)status, formattedText(message, args)});
    va_end(args);
    fire(logger);
}

void* allocate(size_t count, size_t size) {
    void* block = calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block != nullptr) liveBlocks += 1;
    fire(allocateMemory);
    return block;
}

void release(void* block) {
    if (block == nullptr) return;
    liveBlocks -= 1;
    free(block);
    fire(freeMemory);
}

// A running call: the instance it needs, made ready, and the call.
struct Running {
    const char* name;
    fmiType type;
    std::function<fmiStatus(Fmi2Library&, fmiComponent)> prepare;
    std::function<fmiStatus(Fmi2Library&, fmiComponent)> call;
};

fmiStatus setUp(Fmi2Library& fmu, fmiComponent c) {
    return fmu.setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0);
}
fmiStatus initialized(Fmi2Library& fmu, fmiComponent c) {
    fmiStatus s = setUp(fmu, c);
    if (s == fmiOK) s = fmu.enterInitializationMode(c);
    if (s == fmiOK) s = fmu.exitInitializationMode(c);
    return s;
}
fmiStatus nothing(Fmi2Library&, fmiComponent) { return fmiOK; }

fmiFMUstate heldState = nullptr;

const std::vector<Running> runningCalls = {
    {"fmiEnterInitializationMode", fmiCoSimulation, setUp,
     [](Fmi2Library& fmu, fmiComponent c) { return fmu.enterInitializationMode(c); }},
    {"fmiDoStep", fmiCoSimulation, initialized,
     [](Fmi2Library& fmu, fmiComponent c) { return fmu.doStep(c, 0.0, 1e-3, fmiTrue); }},
    {"fmiSetTime", fmiModelExchange, nothing,
     [](Fmi2Library& fmu, fmiComponent c) { return fmu.setTime(c, 0.0); }},
    {"fmiTerminate", fmiCoSimulation, initialized,
     [](Fmi2Library& fmu, fmiComponent c) { return fmu.terminate(c); }},
    {"fmiGetFMUstate", fmiCoSimulation, initialized,
     [](Fmi2Library& fmu, fmiComponent c) { return fmu.getFMUstate(c, &heldState); }},
    {"fmiFreeInstance", fmiCoSimulation, initialized,
     [](Fmi2Library& fmu, fmiComponent c) {
         fmu.freeInstance(c);
         return fmiOK;
     }},
    // A get that evaluates the model (as every get in initialization mode
    // does), then logs each value it delivers.
    {"fmiGetReal", fmiModelExchange,
     [](Fmi2Library& fmu, fmiComponent c) {
         fmiStatus s = setUp(fmu, c);
         return s == fmiOK ? fmu.enterInitializationMode(c) : s;
     },
     [](Fmi2Library& fmu, fmiComponent c) {
         // Oskaril's results are locals; the others have an output.
         fmiValueReference vr = strcmp(hook.model->name, "Oskaril") == 0 ? 369098752u : 335544320u;
         double value = 0.0;
         return fmu.getReal(c, &vr, 1, &value);
     }},
    // The instantiation itself (its callbacks cannot know the instance yet).
    {"fmiInstantiate", fmiCoSimulation, nullptr, nullptr},
    // The refused second instance logs through the live one.
    {"fmiInstantiate (a second)", fmiCoSimulation, initialized,
     [](Fmi2Library&, fmiComponent) {
         return instantiate(fmiCoSimulation) == nullptr ? fmiOK : fmiFatal;
     }},
};

// Each deliverable with each running call, one process each.
class EveryRunningCall : public testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    Fmi2Library fmu;
    void SetUp() override {
        const char* error = nullptr;
        const Deliverable& d = deliverables[std::get<0>(GetParam())];
        ASSERT_EQ(loadFmi2Library(d.path, &fmu, &error), 0) << error;
        hook = Hook();
        hook.fmu = &fmu;
        hook.model = &d;
        callbacks = {log, allocate, release, nullptr, nullptr};
    }
};

std::string testName(const testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
    std::string name = std::string(deliverables[std::get<0>(info.param)].name) + "_" +
                       runningCalls[std::get<1>(info.param)].name;
    for (char& ch : name)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return name;
}

// The statistics' wall-clock seconds differ from run to run.
std::vector<Message> withoutSeconds(std::vector<Message> messages) {
    static const std::regex seconds("[0-9]+\\.[0-9]+ s\\b");
    for (Message& m : messages) m.text = std::regex_replace(m.text, seconds, "<t> s");
    return messages;
}

struct Outcome {
    fmiStatus status;
    std::vector<Message> messages;
    bool freedByCall;   // the running call frees the instance itself
    fmiComponent made;  // the instance the running call made
};

// The running call on an instance of its own, the hook armed just before.
Outcome run(const Running& r, Callback callback, Action action) {
    fmiComponent c = nullptr;
    if (r.call != nullptr) {
        c = instantiate(r.type);
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(r.prepare(*hook.fmu, c), fmiOK);
    }
    heldState = nullptr;
    hook.c = c;
    hook.callback = callback;
    hook.action = action;
    hook.answers.clear();
    hook.instantiated = nullptr;
    hook.fired = false;
    logged.clear();
    hook.armed = true;
    fmiComponent made = nullptr;
    fmiStatus status = fmiOK;
    if (r.call != nullptr)
        status = r.call(*hook.fmu, c);
    else
        made = instantiate(r.type);
    hook.armed = false;
    return {status, logged, std::string(r.name) == "fmiFreeInstance", made};
}

TEST_P(EveryRunningCall, CallbacksThatCallTheInstanceAgainTouchNoFreedRecord) {
    const char* names[] = {"logger", "allocateMemory", "freeMemory"};
    const char* actions[] = {"", "frees", "frees twice", "calls again", "instantiates"};
    const Running& r = runningCalls[std::get<1>(GetParam())];
    Outcome plain = run(r, logger, none);
    if (plain.made != nullptr) hook.fmu->freeInstance(plain.made);
    if (!plain.freedByCall) hook.fmu->freeInstance(hook.c);
    ASSERT_EQ(liveBlocks, 0);
    ASSERT_FALSE(plain.messages.empty());
    for (Callback callback : {logger, allocateMemory, freeMemory})
        for (Action action : {freeIt, freeTwice, callAgain, instantiateAgain}) {
            SCOPED_TRACE(std::string(r.name) + ", " + names[callback] + " " + actions[action]);
            Outcome reentered = run(r, callback, action);
            // Every running call logs; not every one allocates or frees.
            bool fired = hook.fired;
            if (callback == logger) {
                EXPECT_TRUE(fired);
            }
            bool freed = (action == freeIt || action == freeTwice) && fired && hook.c != nullptr;
            // The running call answers and logs as it does alone.
            EXPECT_EQ(reentered.status, plain.status);
            std::vector<Message> expected = plain.messages;
            if (freed && !plain.freedByCall) expected.push_back({fmiOK, "fmiFreeModelInstance"});
            EXPECT_EQ(withoutSeconds(reentered.messages), withoutSeconds(expected));
            if (freed) {
                // Gone once the call returned; a stale pointer since.
                EXPECT_EQ(hook.answers, std::vector<fmiStatus>{fmiError});
                EXPECT_EQ(liveBlocks, 0);
            } else if (action == callAgain && fired && hook.c != nullptr) {
                EXPECT_EQ(hook.answers, std::vector<fmiStatus>(4, fmiError));
            }
            EXPECT_EQ(hook.instantiated, nullptr);
            EXPECT_EQ(reentered.made != nullptr, plain.made != nullptr);
            if (reentered.made != nullptr) hook.fmu->freeInstance(reentered.made);
            if (!plain.freedByCall && !freed) hook.fmu->freeInstance(hook.c);
            ASSERT_EQ(liveBlocks, 0);
        }
    // The library still makes a new instance, which runs.
    fmiComponent next = instantiate(fmiCoSimulation);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(initialized(*hook.fmu, next), fmiOK);
    EXPECT_EQ(hook.fmu->doStep(next, 0.0, 1e-3, fmiTrue), fmiOK);
    hook.fmu->freeInstance(next);
    EXPECT_EQ(liveBlocks, 0);
}

INSTANTIATE_TEST_SUITE_P(Reentry, EveryRunningCall,
                         testing::Combine(testing::Range<size_t>(0, deliverables.size()),
                                          testing::Range<size_t>(0, runningCalls.size())),
                         testName);

}  // namespace
