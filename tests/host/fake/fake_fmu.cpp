// A small FMU for the host's tests: dx/dt = u - k x with output y = 2 x,
// an event indicator x - 0.5, a time event at tEvent that counts in
// "events", and a failure once the time reaches failTime (when positive).
// In model exchange also: the times of the first state event (tState) and
// of the time event (tTimeEvent), a jump of x by "jump" at the time event,
// a step event asked for once at stepEventTime and the end of the run at
// endTime, and a derivative that is not a number from nanTime on (each when
// positive). The String "label" reads as set, with " (low)" while x < 0.5.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "fmi2/fmi2Types.h"

// Keeps one instance of a small model in caller-supplied memory and lets the caller drive it in
// two ways. In co-simulation fmiDoStep advances x itself; in model exchange the caller integrates
// and hands in time and x. The real, integer and boolean access calls share valueOf and store,
// which work in double, so they differ only in the cast. Events are decided in
// fmiNewDiscreteStates from the stored time and x, so both must be current before it is called.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char* const fakeGuid = "{3c1f7a52-9d2e-4b8a-a1f0-6e5d4c3b2a19}";

// These numbers are what the caller passes in. vrLabel is served only by the string calls; valueOf
// and store reject it.
enum : fmiValueReference {
    vrK = 1,
    vrU = 2,
    vrX = 3,
    vrDx = 4,
    vrY = 5,
    vrEvents = 6,
    vrLow = 7,
    vrTEvent = 8,
    vrFailTime = 9,
    vrLabel = 10,
    vrTState = 11,
    vrJump = 12,
    vrStepEventTime = 13,
    vrEndTime = 14,
    vrTTimeEvent = 15,
    vrNanTime = 16
};

// Times that start at -1.0 are switched off or not yet recorded. failTime, stepEventTime, endTime
// and nanTime are tested with > 0.0, so zero leaves them off too. tState and tTimeEvent are
// results, filled in by fmiNewDiscreteStates.
struct Fake {
    fmiCallbackFunctions callbacks;
    std::string name;
    bool logging = false;
    fmiType type = fmiModelExchange;
    double time = 0.0;
    double k = 1.0, u = 0.0, x = 1.0, tEvent = 0.75, failTime = -1.0;
    double tState = -1.0, jump = 0.0, stepEventTime = -1.0, endTime = -1.0, tTimeEvent = -1.0;
    double nanTime = -1.0;
    int events = 0;
    // Set once and not cleared, so moving tEvent after the event has fired does not arm it again.
    bool timeEventDone = false;
    bool stepEventDone = false;
    std::string label = "fake";
    // Owns the characters that fmiGetString hands out, so those pointers outlive the call but hold
    // only until the next fmiGetString or the release of the instance.
    std::string shownLabel;
};

// At most one instance exists at a time: fmiInstantiate refuses while this is set, and
// fmiFreeInstance clears it.
Fake* live = nullptr;

// Errors reach the logger even with logging off; only fmiOK messages depend on the flag. Value
// references are passed as double too, so one format serves every message.
void say(Fake* fake, fmiStatus status, const char* text, double value) {
    if (status == fmiOK && !fake->logging) {
        return;
    }
    fake->callbacks.logger(fake->callbacks.componentEnvironment, fake->name.c_str(), status, "",
                           "%s (%g)", text, value);
}

// Reports the failure as well as testing for it. fmiDoStep asks before it advances, so with
// failTime 2 a step from 1.9 to 2.1 succeeds and the next one fails.
bool failing(Fake* fake) {
    if (fake->failTime > 0.0 && fake->time >= fake->failTime) {
        say(fake, fmiError, "fake failure at t", fake->time);
        return true;
    }
    return false;
}

// The known flag is needed because 0.0 is also a valid value.
double valueOf(const Fake* f, fmiValueReference vr, bool& known) {
    known = true;
    switch (vr) {
        case vrK: return f->k;
        case vrU: return f->u;
        case vrX: return f->x;
        // Computed on each read, so it follows a change of u, k or x at once. The defaults give 0
        // - 1 * 1 = -1.
        case vrDx: return f->u - f->k * f->x;
        case vrY: return 2.0 * f->x;
        case vrEvents: return f->events;
        case vrLow: return f->x < 0.5 ? 1.0 : 0.0;
        case vrTEvent: return f->tEvent;
        case vrFailTime: return f->failTime;
        case vrTState: return f->tState;
        case vrJump: return f->jump;
        case vrStepEventTime: return f->stepEventTime;
        case vrEndTime: return f->endTime;
        case vrTTimeEvent: return f->tTimeEvent;
        case vrNanTime: return f->nanTime;
        default: known = false; return 0.0;
    }
}

// Computed values and recorded results (vrDx, vrY, vrEvents, vrLow, vrTState, vrTTimeEvent) fall
// to the default and cannot be set.
bool store(Fake* f, fmiValueReference vr, double value) {
    switch (vr) {
        case vrK: f->k = value; return true;
        case vrU: f->u = value; return true;
        case vrX: f->x = value; return true;
        case vrTEvent: f->tEvent = value; return true;
        case vrFailTime: f->failTime = value; return true;
        case vrJump: f->jump = value; return true;
        case vrStepEventTime: f->stepEventTime = value; return true;
        case vrEndTime: f->endTime = value; return true;
        case vrNanTime: f->nanTime = value; return true;
        default: return false;
    }
}

// Stops at the first unknown reference; entries before it have already been written.
template <typename T>
fmiStatus getValues(fmiComponent c, const fmiValueReference vr[], size_t n, T value[]) {
    Fake* f = static_cast<Fake*>(c);
    for (size_t i = 0; i < n; ++i) {
        bool known = false;
        const double v = valueOf(f, vr[i], known);
        if (!known) {
            say(f, fmiError, "cannot get", vr[i]);
            return fmiError;
        }
        // For integers the cast drops the fraction: an x of 1.9 reads as 1.
        value[i] = static_cast<T>(v);
    }
    return fmiOK;
}

// Not all or nothing: values ahead of a rejected reference stay stored.
template <typename T>
fmiStatus setValues(fmiComponent c, const fmiValueReference vr[], size_t n, const T value[]) {
    Fake* f = static_cast<Fake*>(c);
    for (size_t i = 0; i < n; ++i) {
        if (!store(f, vr[i], static_cast<double>(value[i]))) {
            say(f, fmiError, "cannot set", vr[i]);
            return fmiError;
        }
    }
    return fmiOK;
}

}  // namespace

FAKE_EXPORT const char* fmiGetVersion() { return "2.0"; }

FAKE_EXPORT fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean on, size_t, const fmiString[]) {
    static_cast<Fake*>(c)->logging = on != fmiFalse;
    return fmiOK;
}

FAKE_EXPORT fmiComponent fmiInstantiate(fmiString name, fmiType type, fmiString guid, fmiString,
                                        const fmiCallbackFunctions* functions, fmiBoolean,
                                        fmiBoolean loggingOn) {
    if (live != nullptr || functions == nullptr || guid == nullptr ||
        std::strcmp(guid, fakeGuid) != 0) {
        return nullptr;
    }
    void* memory = functions->allocateMemory(1, sizeof(Fake));
    if (memory == nullptr) {
        return nullptr;
    }
    // The callback returns raw memory, so the object is constructed in place; its strings need
    // their constructors run before they are assigned.
    Fake* f = new (memory) Fake;
    // Copied, so the instance does not depend on the caller keeping its struct.
    f->callbacks = *functions;
    f->name = name != nullptr ? name : "";
    f->logging = loggingOn != fmiFalse;
    f->type = type;
    live = f;
    // Comes after the callbacks, name and logging flag are filled in, because say reads all three.
    say(f, fmiOK, "instantiated; k is", f->k);
    return f;
}

FAKE_EXPORT void fmiFreeInstance(fmiComponent c) {
    Fake* f = static_cast<Fake*>(c);
    if (f == nullptr) {
        return;
    }
    // Fetched before the destructor runs, since the pointer is stored inside the object being
    // destroyed.
    fmiCallbackFreeMemory release = f->callbacks.freeMemory;
    f->~Fake();
    release(f);
    live = nullptr;
}

FAKE_EXPORT fmiStatus fmiSetupExperiment(fmiComponent c, fmiBoolean, fmiReal, fmiReal start,
                                         fmiBoolean, fmiReal) {
    static_cast<Fake*>(c)->time = start;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiEnterInitializationMode(fmiComponent) { return fmiOK; }
FAKE_EXPORT fmiStatus fmiExitInitializationMode(fmiComponent) { return fmiOK; }
FAKE_EXPORT fmiStatus fmiTerminate(fmiComponent) { return fmiOK; }

FAKE_EXPORT fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t n,
                                 fmiReal v[]) {
    return getValues(c, vr, n, v);
}
FAKE_EXPORT fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t n,
                                    fmiInteger v[]) {
    return getValues(c, vr, n, v);
}
FAKE_EXPORT fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t n,
                                    fmiBoolean v[]) {
    return getValues(c, vr, n, v);
}
FAKE_EXPORT fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t n,
                                   fmiString v[]) {
    Fake* f = static_cast<Fake*>(c);
    // Built once before the loop, so every entry of one call shares the same buffer.
    f->shownLabel = f->x < 0.5 ? f->label + " (low)" : f->label;
    for (size_t i = 0; i < n; ++i) {
        if (vr[i] != vrLabel) {
            say(f, fmiError, "cannot get string", vr[i]);
            return fmiError;
        }
        v[i] = f->shownLabel.c_str();
    }
    return fmiOK;
}
FAKE_EXPORT fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t n,
                                 const fmiReal v[]) {
    return setValues(c, vr, n, v);
}
FAKE_EXPORT fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t n,
                                    const fmiInteger v[]) {
    return setValues(c, vr, n, v);
}
FAKE_EXPORT fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t n,
                                    const fmiBoolean v[]) {
    return setValues(c, vr, n, v);
}
FAKE_EXPORT fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t n,
                                   const fmiString v[]) {
    Fake* f = static_cast<Fake*>(c);
    for (size_t i = 0; i < n; ++i) {
        if (vr[i] != vrLabel) {
            say(f, fmiError, "cannot set string", vr[i]);
            return fmiError;
        }
        f->label = v[i];
    }
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiEnterEventMode(fmiComponent c) {
    // Counts entries into event mode, whatever the cause; repeated fmiNewDiscreteStates calls
    // within one event do not add to it.
    ++static_cast<Fake*>(c)->events;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiNewDiscreteStates(fmiComponent c, fmiEventInfo* info) {
    Fake* f = static_cast<Fake*>(c);
    // Only the first crossing is kept. With the defaults x = exp(-t) reaches 0.5 at about 0.693,
    // ahead of the time event at 0.75. The test precedes the jump, so a jump that takes x below
    // 0.5 is noticed only on the next call.
    if (f->tState < 0.0 && f->x - 0.5 <= 0.0) {
        f->tState = f->time;
    }
    bool jumped = false;
    if (!f->timeEventDone && f->time >= f->tEvent) {
        f->timeEventDone = true;
        f->tTimeEvent = f->time;
        // Co-simulation still records the time event but leaves x alone.
        if (f->type == fmiModelExchange && f->jump != 0.0) {
            f->x += f->jump;
            jumped = true;
        }
    }
    info->newDiscreteStatesNeeded = fmiFalse;
    info->terminateSimulation = fmiFalse;
    info->nominalsOfContinuousStatesChanged = fmiFalse;
    // Tells the integrating caller that its own copy of x is out of date and must be read again.
    info->valuesOfContinuousStatesChanged = jumped ? fmiTrue : fmiFalse;
    // nextEventTime is filled in either way; this flag says whether it counts.
    info->nextEventTimeDefined = f->timeEventDone ? fmiFalse : fmiTrue;
    info->nextEventTime = f->tEvent;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiEnterContinuousTimeMode(fmiComponent) { return fmiOK; }

FAKE_EXPORT fmiStatus fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean, fmiBoolean* enter,
                                                 fmiBoolean* terminate) {
    Fake* f = static_cast<Fake*>(c);
    const bool stepEvent =
        f->stepEventTime > 0.0 && !f->stepEventDone && f->time >= f->stepEventTime;
    // Latched, so the step event is requested once even though time stays past stepEventTime.
    f->stepEventDone = f->stepEventDone || stepEvent;
    *enter = stepEvent ? fmiTrue : fmiFalse;
    *terminate = f->endTime > 0.0 && f->time >= f->endTime ? fmiTrue : fmiFalse;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiSetTime(fmiComponent c, fmiReal t) {
    static_cast<Fake*>(c)->time = t;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t n) {
    if (n != 1) {
        return fmiError;
    }
    static_cast<Fake*>(c)->x = x[0];
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal x[], size_t n) {
    if (n != 1) {
        return fmiError;
    }
    x[0] = static_cast<Fake*>(c)->x;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal dx[], size_t n) {
    Fake* f = static_cast<Fake*>(c);
    // The size is checked first, so a wrong n returns an error without logging a failure.
    if (n != 1 || failing(f)) {
        return fmiError;
    }
    // Only this call yields the NaN; reading vrDx through fmiGetReal still gives the formula.
    dx[0] = f->nanTime > 0.0 && f->time >= f->nanTime ? std::nan("") : f->u - f->k * f->x;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal z[], size_t n) {
    if (n != 1) {
        return fmiError;
    }
    z[0] = static_cast<Fake*>(c)->x - 0.5;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiDoStep(fmiComponent c, fmiReal t, fmiReal h, fmiBoolean) {
    Fake* f = static_cast<Fake*>(c);
    // The step must start where the last one ended. The tolerance grows with time, about 1e-12 at
    // t = 0 and 1e-9 at t = 1000, so rounding in the caller's clock is accepted.
    if (std::fabs(t - f->time) > 1e-12 * (std::fabs(t) + 1.0) || failing(f)) {
        return fmiError;
    }
    // Exact for an input held over the step.
    const double rest = f->u / f->k;
    // x decays towards the resting value u / k. With u = 2, k = 1, x = 1 and h = 1 this gives 2 -
    // exp(-1), about 1.632.
    f->x = rest + (f->x - rest) * std::exp(-f->k * h);
    // Taken from the caller's t, so small differences accepted above do not add up.
    f->time = t + h;
    return fmiOK;
}

// Answers with the current time whichever status kind is asked for.
FAKE_EXPORT fmiStatus fmiGetRealStatus(fmiComponent c, fmiStatusKind, fmiReal* value) {
    *value = static_cast<Fake*>(c)->time;
    return fmiOK;
}

FAKE_EXPORT fmiStatus fmiGetBooleanStatus(fmiComponent, fmiStatusKind, fmiBoolean* value) {
    *value = fmiFalse;
    return fmiOK;
}
