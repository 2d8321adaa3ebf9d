// A host whose callbacks call Pelmarest's FMI 1.0 library again while a
// call of the same instance is running, in both kinds, logging on: the
// logger (through the instance it is handed), allocateMemory or freeMemory
// frees the instance, frees it twice, calls it again or instantiates
// again. Each row: the running call, the callback and what it does. The
// running call must answer and log exactly what it does without the
// callback's doing (measured on an instance of its own first); a free is
// carried out when it returns, every other call is refused with fmiError
// and no message. The sanitizers see any use of the freed record.
#include <gtest/gtest.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fmi1Types.h"
#include "loggedmessage.h"
#include "pelmarestfmi1.h"

namespace {

const char guid[] = "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}";

enum Kind { modelExchange, coSimulation };
enum Callback { logger, allocateMemory, freeMemory };
enum Action { none, freeIt, freeTwice, callAgain, instantiateAgain };

struct Hook {
    Kind kind = modelExchange;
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

void log(fmiComponent, fmiString, fmiStatus, fmiString, fmiString, ...);
void* allocate(size_t count, size_t size);
void release(void* block);
void stepFinished(fmiComponent, fmiStatus) {}

fmiComponent instantiate(Kind kind) {
    Pelmarest& p = pelmarest();
    if (kind == modelExchange)
        return p.instantiateModel("reentrant", guid, {log, allocate, release}, fmiTrue);
    return p.instantiateSlave("reentrant", guid, "", "application/x-fmu-sharedlibrary", 0.0,
                              fmiFalse, fmiFalse, {log, allocate, release, nullptr}, fmiTrue);
}

// A slave whose instantiation warns three times, through the new instance.
fmiComponent instantiateWarned() {
    return pelmarest().instantiateSlave("reentrant", guid, "", "application/x-fmu-sharedlibrary",
                                        1.0, fmiFalse, fmiTrue,
                                        {log, allocate, release, stepFinished}, fmiTrue);
}

typedef fmiStatus (*InputDerivatives)(fmiComponent, const fmiValueReference*, size_t,
                                      const fmiInteger*, const fmiReal*);

// Refused at its second entry, after the first was checked in the
// memory it allocated.
fmiStatus refusedInputDerivatives(fmiComponent c) {
    static InputDerivatives set =
        pelmarestSymbol<InputDerivatives>(pelmarest().h, "fmiSetRealInputDerivatives");
    const fmiValueReference vr[] = {0x01000000u, 0x01000000u};
    const fmiInteger order[] = {1, 2};
    const fmiReal value[] = {0.0, 0.0};
    return set(c, vr, 2, order, value);
}

void freeInstance(Kind kind, fmiComponent c) {
    if (kind == modelExchange)
        pelmarest().freeModel(c);
    else
        pelmarest().freeSlave(c);
}

// `c`: the instance the callback knows (the logger is handed it).
void fire(Callback callback, fmiComponent c) {
    if (!hook.armed || hook.callback != callback) return;
    hook.armed = false;
    hook.fired = true;
    Pelmarest& p = pelmarest();
    fmiReal value = 0.0;
    fmiValueReference vr = 0x02000000u;
    switch (hook.action) {
        case none: break;
        case freeTwice: freeInstance(hook.kind, c); [[fallthrough]];
        case freeIt:
            freeInstance(hook.kind, c);
            hook.answers.push_back(p.getReal(c, &vr, 1, &value));
            break;
        case callAgain:
            hook.answers.push_back(p.getReal(c, &vr, 1, &value));
            hook.answers.push_back(p.setDebugLogging(c, fmiFalse));
            if (hook.kind == modelExchange) {
                hook.answers.push_back(p.setTime(c, 0.5));
                hook.answers.push_back(p.terminate(c));
            } else {
                hook.answers.push_back(p.doStep(c, 0.0, 1e-3, fmiTrue));
                hook.answers.push_back(p.terminateSlave(c));
            }
            break;
        case instantiateAgain: hook.instantiated = instantiate(hook.kind); break;
    }
}

void log(fmiComponent c, fmiString, fmiStatus status, fmiString, fmiString message, ...) {
    va_list args;
    va_start(args, message);
    logged.push_back({(int)status, formattedText(message, args)});
    va_end(args);
    fire(logger, c);
}

void* allocate(size_t count, size_t size) {
    void* block = calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block != nullptr) liveBlocks += 1;
    fire(allocateMemory, hook.c);
    return block;
}

void release(void* block) {
    if (block == nullptr) return;
    liveBlocks -= 1;
    free(block);
    fire(freeMemory, hook.c);
}

fmiStatus initialized(Kind kind, fmiComponent c) {
    Pelmarest& p = pelmarest();
    if (kind == coSimulation) return p.initializeSlave(c, 0.0, fmiTrue, 20.0);
    fmiEventInfo info;
    p.setTime(c, 0.0);
    return p.initialize(c, fmiFalse, 0.0, &info);
}
fmiStatus nothing(Kind, fmiComponent) { return fmiOK; }

// A running call: its kind, the instance made ready, the call; `frees`:
// the call frees the instance itself; `make`: the call is this instantiation.
struct Running {
    const char* name;
    Kind kind;
    std::function<fmiStatus(Kind, fmiComponent)> prepare;
    std::function<fmiStatus(fmiComponent)> call;
    bool frees;
    fmiComponent (*make)();
};

const std::vector<Running> runningCalls = {
    {"fmiInitialize", modelExchange, nothing,
     [](fmiComponent c) {
         fmiEventInfo info;
         return pelmarest().initialize(c, fmiFalse, 0.0, &info);
     },
     false, nullptr},
    {"fmiSetTime", modelExchange, initialized,
     [](fmiComponent c) { return pelmarest().setTime(c, 0.25); }, false, nullptr},
    {"fmiTerminate", modelExchange, initialized,
     [](fmiComponent c) { return pelmarest().terminate(c); }, false, nullptr},
    {"fmiFreeModelInstance", modelExchange, initialized,
     [](fmiComponent c) {
         pelmarest().freeModel(c);
         return fmiOK;
     },
     true, nullptr},
    {"fmiInstantiateModel (a second)", modelExchange, initialized,
     [](fmiComponent) { return instantiate(modelExchange) == nullptr ? fmiOK : fmiFatal; }, false,
     nullptr},
    {"fmiInitializeSlave", coSimulation, nothing,
     [](fmiComponent c) { return pelmarest().initializeSlave(c, 0.0, fmiTrue, 20.0); }, false,
     nullptr},
    {"fmiDoStep", coSimulation, initialized,
     [](fmiComponent c) { return pelmarest().doStep(c, 0.0, 1e-3, fmiTrue); }, false, nullptr},
    {"fmiTerminateSlave", coSimulation, initialized,
     [](fmiComponent c) { return pelmarest().terminateSlave(c); }, false, nullptr},
    {"fmiFreeSlaveInstance", coSimulation, initialized,
     [](fmiComponent c) {
         pelmarest().freeSlave(c);
         return fmiOK;
     },
     true, nullptr},
    {"fmiInstantiateSlave (a second)", coSimulation, initialized,
     [](fmiComponent) { return instantiate(coSimulation) == nullptr ? fmiOK : fmiFatal; }, false,
     nullptr},
    // Calls that log and go on.
    {"fmiInitialize (refused)", modelExchange, initialized,
     [](fmiComponent c) {
         fmiEventInfo info;
         return pelmarest().initialize(c, fmiFalse, 0.0, &info);
     },
     false, nullptr},
    {"fmiSetRealInputDerivatives (refused)", coSimulation, initialized, refusedInputDerivatives,
     false, nullptr},
    {"fmiDoStep (refused)", coSimulation, initialized,
     [](fmiComponent c) { return pelmarest().doStep(c, 1.0, 1e-3, fmiTrue); }, false, nullptr},
    // A get that evaluates the model on a parameter that is no number and
    // reports the result that is none.
    {"fmiGetReal (evaluating)", modelExchange,
     [](Kind kind, fmiComponent c) {
         const fmiValueReference limiterInput = 16777293u;
         const double value = NAN;
         fmiStatus s = initialized(kind, c);
         if (s == fmiOK) s = pelmarest().setReal(c, &limiterInput, 1, &value);
         return s == fmiOK ? pelmarest().setTime(c, 0.25) : s;
     },
     [](fmiComponent c) {
         const fmiValueReference derivative = 587202564u;
         double value = 0.0;
         return pelmarest().getReal(c, &derivative, 1, &value);
     },
     false, nullptr},
    {"fmiGetReal (refused)", modelExchange, initialized,
     [](fmiComponent c) {
         fmiValueReference vr = 0x02000000u;
         return pelmarest().getReal(c, &vr, 1, nullptr);
     },
     false, nullptr},
    // The new slave's warnings reach the logger with the new instance.
    {"fmiInstantiateSlave", coSimulation, nothing, nullptr, false, instantiateWarned},
};

struct Outcome {
    fmiStatus status;
    std::vector<Message> messages;
    fmiComponent made;
};

// The running call on an instance of its own, the hook armed just before.
Outcome run(const Running& r, Callback callback, Action action) {
    hook.kind = r.kind;
    hook.c = nullptr;
    fmiComponent c = nullptr;
    if (r.make == nullptr) {
        c = instantiate(r.kind);
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(r.prepare(r.kind, c), fmiOK);
    }
    hook.c = c;
    hook.callback = callback;
    hook.action = action;
    hook.answers.clear();
    hook.instantiated = nullptr;
    hook.fired = false;
    logged.clear();
    hook.armed = true;
    fmiStatus status = fmiOK;
    fmiComponent made = nullptr;
    if (r.make != nullptr)
        made = r.make();
    else
        status = r.call(c);
    hook.armed = false;
    return {status, logged, made};
}

// The statistics' wall-clock seconds differ from run to run.
std::vector<Message> withoutSeconds(std::vector<Message> messages) {
    static const std::regex seconds("[0-9]+\\.[0-9]+ s\\b");
    for (Message& m : messages) m.text = std::regex_replace(m.text, seconds, "<t> s");
    return messages;
}

TEST(Fmi1Reentry, CallbacksThatCallTheInstanceAgainTouchNoFreedRecord) {
    const char* names[] = {"logger", "allocateMemory", "freeMemory"};
    const char* actions[] = {"", "frees", "frees twice", "calls again", "instantiates"};
    for (const Running& r : runningCalls) {
        SCOPED_TRACE(r.name);
        Outcome plain = run(r, logger, none);
        if (r.make != nullptr) {
            ASSERT_NE(plain.made, nullptr);
            freeInstance(r.kind, plain.made);
        } else if (!r.frees) {
            freeInstance(r.kind, hook.c);
        }
        ASSERT_EQ(liveBlocks, 0);
        for (Callback callback : {logger, allocateMemory, freeMemory})
            for (Action action : {freeIt, freeTwice, callAgain, instantiateAgain}) {
                SCOPED_TRACE(std::string(names[callback]) + " " + actions[action]);
                Outcome reentered = run(r, callback, action);
                bool fired = hook.fired;
                // Not every running call logs, allocates or frees.
                if (callback == logger) {
                    EXPECT_EQ(fired, !plain.messages.empty());
                }
                bool freed = (action == freeIt || action == freeTwice) && fired;
                // The running call answers and logs as it does alone (a
                // free logs nothing here).
                EXPECT_EQ(reentered.status, plain.status);
                EXPECT_EQ(withoutSeconds(reentered.messages), withoutSeconds(plain.messages));
                EXPECT_EQ(hook.instantiated, nullptr);
                if (freed) {
                    // Gone once the call returned; a stale pointer since.
                    EXPECT_EQ(hook.answers, std::vector<fmiStatus>{fmiError});
                } else if (action == callAgain && fired) {
                    EXPECT_EQ(hook.answers, std::vector<fmiStatus>(4, fmiError));
                }
                if (r.make != nullptr) {
                    // A slave freed while it was being made is not handed out.
                    bool freedNew = freed && callback == logger;
                    EXPECT_EQ(reentered.made == nullptr, freedNew);
                    if (reentered.made != nullptr) freeInstance(r.kind, reentered.made);
                } else if (!r.frees && !freed) {
                    freeInstance(r.kind, hook.c);
                }
                ASSERT_EQ(liveBlocks, 0);
            }
    }
    // The library still makes a new instance, which runs.
    fmiComponent next = instantiate(coSimulation);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(initialized(coSimulation, next), fmiOK);
    EXPECT_EQ(pelmarest().doStep(next, 0.0, 1e-3, fmiTrue), fmiOK);
    freeInstance(coSimulation, next);
    EXPECT_EQ(liveBlocks, 0);
}

}  // namespace
