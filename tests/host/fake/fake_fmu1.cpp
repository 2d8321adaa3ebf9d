// The host's test model again (dx/dt = u - k x, y = 2 x, indicator x - 0.5,
// time event at tEvent) behind the FMI 1.0 calls with the prefix
// "HostFakeOne_", for model exchange and co-simulation. Model exchange also
// keeps the times of the first state event (tState) and of the time event
// (tTimeEvent), and x jumps by "jump" at the time event. The String "label"
// reads as set, with " (low)" while x < 0.5.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

// Serves one model instance through both interfaces, declaring the needed types itself. The two
// instantiate calls meet in instantiate and the two free calls in release. Numeric reads go
// through value, which falls back on slot for stored variables; writes use slot alone. In model
// exchange the caller sets time and x, and fillInfo turns them into events; fmiDoStep advances x
// itself without calling fillInfo, so stepping records no events.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

typedef void* Component;
typedef unsigned int Ref;
// One byte wide, so boolean arrays and the flags in EventInfo must be laid out as char, not int.
typedef char Bool;
typedef int Status;
typedef void (*Logger)(Component, const char*, Status, const char*, const char*, ...);
// Passed by value across the library boundary, so the order and types of the members must match
// what the caller compiled.
struct Callbacks {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
};
// Needs its own type because it has one member more and is also passed by value.
struct SlaveCallbacks {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
    void (*stepFinished)(Component, Status);
};
// Supplied by the caller and filled in by fillInfo; its layout is part of the binary interface.
struct EventInfo {
    Bool iterationConverged, stateValueReferencesChanged, stateValuesChanged, terminateSimulation,
        upcomingTimeEvent;
    double nextEventTime;
};

const char* const fakeGuid = "{7d2e9b14-5a3c-4f61-8e07-b9c8d7e6f5a4}";

// tState and tTimeEvent stay at -1.0 until their event is recorded. shownLabel holds the text
// returned by the last string read, which keeps that pointer usable after the call.
struct Fake {
    Callbacks callbacks;
    std::string name;
    double time = 0.0, k = 1.0, u = 0.0, x = 1.0, tEvent = 0.75;
    double tState = -1.0, jump = 0.0, tTimeEvent = -1.0;
    int events = 0;
    bool timeEventDone = false;
    std::string label = "fake one", shownLabel;
};

// Missing from slot and value on purpose of type: the label is a string, so numeric calls reject
// this number.
const Ref vrLabel = 12;

// Shared by both interfaces, so a live model instance also blocks a slave, and the reverse.
Fake* live = nullptr;

// Doubles as the list of settable variables: a null result makes setValues refuse the reference.
double* slot(Fake* f, Ref vr) {
    switch (vr) {
        case 1: return &f->k;
        case 2: return &f->u;
        case 3: return &f->x;
        case 8: return &f->tEvent;
        case 10: return &f->jump;
        default: return nullptr;
    }
}

// Computed and read-only variables are handled here; anything else is looked up in slot. An
// unknown reference is logged and leaves v untouched.
bool value(Fake* f, Ref vr, double& v) {
    switch (vr) {
        case 4: v = f->u - f->k * f->x; return true;
        case 5: v = 2.0 * f->x; return true;
        case 6: v = f->events; return true;
        case 7: v = f->x < 0.5 ? 1.0 : 0.0; return true;
        case 9: v = f->tState; return true;
        case 11: v = f->tTimeEvent; return true;
        default: {
            double* s = slot(f, vr);
            if (s == nullptr) {
                f->callbacks.logger(f, f->name.c_str(), 3, "", "cannot get %u", vr);
                return false;
            }
            v = *s;
            return true;
        }
    }
}

// Returns 3 at the first unknown reference, with the entries before it already written.
template <typename T>
Status getValues(Component c, const Ref vr[], size_t n, T out[]) {
    for (size_t i = 0; i < n; ++i) {
        double v = 0.0;
        if (!value(static_cast<Fake*>(c), vr[i], v)) {
            return 3;
        }
        out[i] = static_cast<T>(v);
    }
    return 0;
}

// Stops at the first reference without a slot, keeping the values stored before it. Unlike a
// failed read, this is not logged.
template <typename T>
Status setValues(Component c, const Ref vr[], size_t n, const T in[]) {
    for (size_t i = 0; i < n; ++i) {
        double* s = slot(static_cast<Fake*>(c), vr[i]);
        if (s == nullptr) {
            return 3;
        }
        *s = static_cast<double>(in[i]);
    }
    return 0;
}

// Runs at initialization as well as at each event update, so a time event already due at the start
// is handled there, without being counted in events.
void fillInfo(Fake* f, EventInfo* info) {
    // Keeps the first time only, and looks at x before the jump: with x = 0.8 and a jump of -0.5,
    // the fall to 0.3 is recorded by the next call.
    if (f->tState < 0.0 && f->x - 0.5 <= 0.0) {
        f->tState = f->time;
    }
    bool jumped = false;
    if (!f->timeEventDone && f->time >= f->tEvent) {
        f->timeEventDone = true;
        f->tTimeEvent = f->time;
        f->x += f->jump;
        // A zero jump still counts as a time event, but does not tell the caller that x changed.
        jumped = f->jump != 0.0;
    }
    info->iterationConverged = 1;
    info->stateValueReferencesChanged = 0;
    info->stateValuesChanged = jumped ? 1 : 0;
    info->terminateSimulation = 0;
    // Once the event has fired this is 0, and the nextEventTime written below no longer applies.
    info->upcomingTimeEvent = f->timeEventDone ? 0 : 1;
    info->nextEventTime = f->tEvent;
}

Component instantiate(const char* name, const char* guid, Callbacks callbacks) {
    if (live != nullptr || guid == nullptr || std::strcmp(guid, fakeGuid) != 0) {
        return nullptr;
    }
    void* memory = callbacks.allocateMemory(1, sizeof(Fake));
    if (memory == nullptr) {
        return nullptr;
    }
    // Constructed in place because the callback supplies only raw memory and the strings need
    // constructing.
    Fake* f = new (memory) Fake;
    f->callbacks = callbacks;
    f->name = name;
    live = f;
    return f;
}

void release(Component c) {
    Fake* f = static_cast<Fake*>(c);
    // Saved first, because the destructor ends the life of the object that holds it.
    void (*freeMemory)(void*) = f->callbacks.freeMemory;
    f->~Fake();
    freeMemory(f);
    live = nullptr;
}

}  // namespace

FAKE_EXPORT const char* HostFakeOne_fmiGetVersion() { return "1.0"; }
FAKE_EXPORT Status HostFakeOne_fmiSetDebugLogging(Component, Bool) { return 0; }
FAKE_EXPORT Status HostFakeOne_fmiGetReal(Component c, const Ref vr[], size_t n, double v[]) {
    return getValues(c, vr, n, v);
}
FAKE_EXPORT Status HostFakeOne_fmiGetInteger(Component c, const Ref vr[], size_t n, int v[]) {
    return getValues(c, vr, n, v);
}
FAKE_EXPORT Status HostFakeOne_fmiGetBoolean(Component c, const Ref vr[], size_t n, Bool v[]) {
    return getValues(c, vr, n, v);
}
FAKE_EXPORT Status HostFakeOne_fmiSetReal(Component c, const Ref vr[], size_t n, const double v[]) {
    return setValues(c, vr, n, v);
}
FAKE_EXPORT Status HostFakeOne_fmiSetInteger(Component c, const Ref vr[], size_t n, const int v[]) {
    return setValues(c, vr, n, v);
}
FAKE_EXPORT Status HostFakeOne_fmiSetBoolean(Component c, const Ref vr[], size_t n,
                                             const Bool v[]) {
    return setValues(c, vr, n, v);
}
FAKE_EXPORT Status HostFakeOne_fmiGetString(Component c, const Ref vr[], size_t n,
                                            const char* v[]) {
    Fake* f = static_cast<Fake*>(c);
    // One buffer serves the whole call; the next string read replaces its text, so callers must
    // copy what they want to keep.
    f->shownLabel = f->x < 0.5 ? f->label + " (low)" : f->label;
    for (size_t i = 0; i < n; ++i) {
        if (vr[i] != vrLabel) {
            return 3;
        }
        v[i] = f->shownLabel.c_str();
    }
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiSetString(Component c, const Ref vr[], size_t n,
                                            const char* const v[]) {
    for (size_t i = 0; i < n; ++i) {
        if (vr[i] != vrLabel) {
            return 3;
        }
        static_cast<Fake*>(c)->label = v[i];
    }
    return 0;
}

FAKE_EXPORT Component HostFakeOne_fmiInstantiateModel(const char* name, const char* guid,
                                                      Callbacks callbacks, Bool) {
    return instantiate(name, guid, callbacks);
}
FAKE_EXPORT void HostFakeOne_fmiFreeModelInstance(Component c) { release(c); }
FAKE_EXPORT Status HostFakeOne_fmiSetTime(Component c, double t) {
    static_cast<Fake*>(c)->time = t;
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiSetContinuousStates(Component c, const double x[], size_t n) {
    if (n != 1) {
        return 3;
    }
    static_cast<Fake*>(c)->x = x[0];
    return 0;
}
// Never requests an event update, so events here come only from tEvent and the indicator.
FAKE_EXPORT Status HostFakeOne_fmiCompletedIntegratorStep(Component, Bool* callEventUpdate) {
    *callEventUpdate = 0;
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiInitialize(Component c, Bool, double, EventInfo* info) {
    // The time is the one stored by fmiSetTime, or 0.0 if none was set, so it has to be set before
    // this call.
    fillInfo(static_cast<Fake*>(c), info);
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiGetDerivatives(Component c, double dx[], size_t n) {
    Fake* f = static_cast<Fake*>(c);
    if (n != 1) {
        return 3;
    }
    dx[0] = f->u - f->k * f->x;
    return 0;
}
// Positive while x is above 0.5 and negative below; the caller finds the state event from the
// change of sign.
FAKE_EXPORT Status HostFakeOne_fmiGetEventIndicators(Component c, double z[], size_t n) {
    if (n != 1) {
        return 3;
    }
    z[0] = static_cast<Fake*>(c)->x - 0.5;
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiEventUpdate(Component c, Bool, EventInfo* info) {
    Fake* f = static_cast<Fake*>(c);
    // Every call counts, including repeated ones at the same time.
    ++f->events;
    fillInfo(f, info);
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiGetContinuousStates(Component c, double x[], size_t n) {
    if (n != 1) {
        return 3;
    }
    x[0] = static_cast<Fake*>(c)->x;
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiTerminate(Component) { return 0; }

FAKE_EXPORT Component HostFakeOne_fmiInstantiateSlave(const char* name, const char* guid,
                                                      const char* location, const char*, double,
                                                      Bool, Bool, SlaveCallbacks callbacks, Bool) {
    if (location == nullptr || std::strncmp(location, "file://", 7) != 0) {
        return nullptr;
    }
    // stepFinished is dropped, as fmiDoStep finishes its work before it returns.
    return instantiate(name, guid,
                       {callbacks.logger, callbacks.allocateMemory, callbacks.freeMemory});
}
FAKE_EXPORT Status HostFakeOne_fmiInitializeSlave(Component c, double start, Bool, double) {
    static_cast<Fake*>(c)->time = start;
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiDoStep(Component c, double t, double h, Bool) {
    Fake* f = static_cast<Fake*>(c);
    // Refuses a step that does not start at the stored time, within a tolerance that scales with
    // t; the added 1.0 keeps it above zero at t = 0.
    if (std::fabs(t - f->time) > 1e-12 * (std::fabs(t) + 1.0)) {
        return 3;
    }
    const double rest = f->u / f->k;
    // Exact solution for constant u, so the step size brings no integration error. With u = 0, k =
    // 1 and x = 1, a step of 0.1 gives about 0.905, the same as two steps of 0.05.
    f->x = rest + (f->x - rest) * std::exp(-f->k * h);
    f->time = t + h;
    return 0;
}
FAKE_EXPORT Status HostFakeOne_fmiTerminateSlave(Component) { return 0; }
FAKE_EXPORT void HostFakeOne_fmiFreeSlaveInstance(Component c) { release(c); }
