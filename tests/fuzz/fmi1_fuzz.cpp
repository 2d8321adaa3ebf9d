// Random FMI 1.0 call sequences against one built FMI 1.0 library, both
// kinds (model exchange and co-simulation, exported from the same library).
// Each seed makes one sequence (instantiations of either kind, functions of
// both kinds on it, value references valid and invalid, NaN, infinities
// and huge values, null arrays with counts) and runs it in its own child
// process with a time limit. A seed fails when its child dies from a
// signal (crash, or the alarm of a hang) or exits non-zero: a sanitizer
// report, a get that left an undefined value, host memory still held after
// freeing, or a leak (the sanitizer's leak check, every few seeds).
//
//   fmi1_fuzz <library> <model> <first seed> <count> [--timeout s] [--huge-steps percent]
//             [--leak-check-every n] [--no-fork] [--trace]
//
// <model> is pelmarest. A failing seed is printed with the command line that
// replays it alone and traces its calls.
#include <dlfcn.h>
#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "fmi1Types.h"

#include "fuzzharness.h"

namespace {

// What the fuzzer has to know of a model to aim its calls: the prefix of its exported functions,
// its guid, and the sizes from which plausible references and array lengths are drawn.
struct Model {
    const char* name;
    const char* identifier;
    const char* guid;
    // Variables per category 0..15 (0 where the category names nothing).
    uint32_t counts[16];
    size_t nx, ni, nu, ny;
};

// Categories left out of the list are zero. Here category 1 has 78 variables, so its indices run
// from 0 to 77, and category 6 has 199.
const Model models[] = {
    {"pelmarest",
     "Pelmarest",
     "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}",
     {0, 78, 5, 5, 0, 0, 199},
     5,
     6,
     0,
     0},
};

// Set once in main before the seeds run, and read by stepSize. It is part of what determines a
// sequence: replaying a seed needs the same percentage.
unsigned hugeStepPercent = 0;

// The logger formats every message, as a host does, so that a broken
// message reaches the sanitizer.
void logger(fmiComponent, fmiString instanceName, fmiStatus status, fmiString category,
            fmiString message, ...) {
    // Longer messages are cut to 8191 characters and the terminator. The formatting is done
    // whether or not calls are traced; just the printing depends on it.
    char text[8192];
    va_list args;
    va_start(args, message);
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    if (tracing)
        fprintf(stderr, "    log [%d] %s %s: %.300s\n", (int)status,
                instanceName ? instanceName : "(null)", category ? category : "(null)", text);
}

// Does nothing; it gives instantiate a non-null callback to hand over now and then.
void stepFinished(fmiComponent, fmiStatus) {}

// --- The library ---------------------------------------------------------------

typedef fmiStatus (*Plain)(fmiComponent);
// The shape shared by the four array queries, which lets call() pick one of them by number and
// make the call in one place.
typedef fmiStatus (*Reals)(fmiComponent, fmiReal*, size_t);

// The functions of both kinds sit in one table because one library exports them all. dlsym checks
// no types, so a signature here has to match the FMI 1.0 one exactly.
struct Library {
    fmiStatus (*setDebugLogging)(fmiComponent, fmiBoolean);
    fmiStatus (*getReal)(fmiComponent, const fmiValueReference*, size_t, fmiReal*);
    fmiStatus (*getInteger)(fmiComponent, const fmiValueReference*, size_t, fmiInteger*);
    fmiStatus (*getBoolean)(fmiComponent, const fmiValueReference*, size_t, fmiBoolean*);
    fmiStatus (*getString)(fmiComponent, const fmiValueReference*, size_t, fmiString*);
    fmiStatus (*setReal)(fmiComponent, const fmiValueReference*, size_t, const fmiReal*);
    fmiStatus (*setInteger)(fmiComponent, const fmiValueReference*, size_t, const fmiInteger*);
    fmiStatus (*setBoolean)(fmiComponent, const fmiValueReference*, size_t, const fmiBoolean*);
    fmiStatus (*setString)(fmiComponent, const fmiValueReference*, size_t, const fmiString*);
    fmiComponent (*instantiateModel)(fmiString, fmiString, fmiCallbackFunctions, fmiBoolean);
    void (*freeModelInstance)(fmiComponent);
    fmiStatus (*setTime)(fmiComponent, fmiReal);
    fmiStatus (*setContinuousStates)(fmiComponent, const fmiReal*, size_t);
    fmiStatus (*initialize)(fmiComponent, fmiBoolean, fmiReal, fmiEventInfo*);
    fmiStatus (*eventUpdate)(fmiComponent, fmiBoolean, fmiEventInfo*);
    fmiStatus (*completedIntegratorStep)(fmiComponent, fmiBoolean*);
    Plain terminate;
    Reals getDerivatives, getEventIndicators, getContinuousStates, getNominalContinuousStates;
    fmiStatus (*getStateValueReferences)(fmiComponent, fmiValueReference*, size_t);
    fmiComponent (*instantiateSlave)(fmiString, fmiString, fmiString, fmiString, fmiReal,
                                     fmiBoolean, fmiBoolean, fmiCoSimulationCallbackFunctions,
                                     fmiBoolean);
    void (*freeSlaveInstance)(fmiComponent);
    fmiStatus (*initializeSlave)(fmiComponent, fmiReal, fmiBoolean, fmiReal);
    Plain terminateSlave, resetSlave, cancelStep;
    fmiStatus (*setRealInputDerivatives)(fmiComponent, const fmiValueReference*, size_t,
                                         const fmiInteger*, const fmiReal*);
    fmiStatus (*getRealOutputDerivatives)(fmiComponent, const fmiValueReference*, size_t,
                                          const fmiInteger*, fmiReal*);
    fmiStatus (*doStep)(fmiComponent, fmiReal, fmiReal, fmiBoolean);
    fmiStatus (*getStatus)(fmiComponent, fmiStatusKind, fmiStatus*);
    fmiStatus (*getRealStatus)(fmiComponent, fmiStatusKind, fmiReal*);
    fmiStatus (*getIntegerStatus)(fmiComponent, fmiStatusKind, fmiInteger*);
    fmiStatus (*getBooleanStatus)(fmiComponent, fmiStatusKind, fmiBoolean*);
    fmiStatus (*getStringStatus)(fmiComponent, fmiStatusKind, fmiString*);
};

// FMI 1.0 puts the model identifier before the function name, so for Pelmarest the symbol looked
// up is Pelmarest_fmiDoStep. F is deduced from the field passed in, which makes the cast fit the
// field's own signature.
template <typename F>
bool bind(void* handle, const char* identifier, const char* name, F* f) {
    std::string symbol = std::string(identifier) + "_" + name;
    *f = (F)dlsym(handle, symbol.c_str());
    if (*f == nullptr) fprintf(stderr, "missing %s\n", symbol.c_str());
    return *f != nullptr;
}

// Stops at the first missing function, after bind has named it, and leaves the later pointers
// unset; the table may be used only when this returns true. The handle stays open because the
// pointers lead into the loaded code.
bool loadLibrary(const char* path, const char* identifier, Library* l) {
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return false;
    }
    const char* id = identifier;
    return bind(h, id, "fmiSetDebugLogging", &l->setDebugLogging) &&
           bind(h, id, "fmiGetReal", &l->getReal) && bind(h, id, "fmiGetInteger", &l->getInteger) &&
           bind(h, id, "fmiGetBoolean", &l->getBoolean) &&
           bind(h, id, "fmiGetString", &l->getString) && bind(h, id, "fmiSetReal", &l->setReal) &&
           bind(h, id, "fmiSetInteger", &l->setInteger) &&
           bind(h, id, "fmiSetBoolean", &l->setBoolean) &&
           bind(h, id, "fmiSetString", &l->setString) &&
           bind(h, id, "fmiInstantiateModel", &l->instantiateModel) &&
           bind(h, id, "fmiFreeModelInstance", &l->freeModelInstance) &&
           bind(h, id, "fmiSetTime", &l->setTime) &&
           bind(h, id, "fmiSetContinuousStates", &l->setContinuousStates) &&
           bind(h, id, "fmiInitialize", &l->initialize) &&
           bind(h, id, "fmiEventUpdate", &l->eventUpdate) &&
           bind(h, id, "fmiCompletedIntegratorStep", &l->completedIntegratorStep) &&
           bind(h, id, "fmiTerminate", &l->terminate) &&
           bind(h, id, "fmiGetDerivatives", &l->getDerivatives) &&
           bind(h, id, "fmiGetEventIndicators", &l->getEventIndicators) &&
           bind(h, id, "fmiGetContinuousStates", &l->getContinuousStates) &&
           bind(h, id, "fmiGetNominalContinuousStates", &l->getNominalContinuousStates) &&
           bind(h, id, "fmiGetStateValueReferences", &l->getStateValueReferences) &&
           bind(h, id, "fmiInstantiateSlave", &l->instantiateSlave) &&
           bind(h, id, "fmiFreeSlaveInstance", &l->freeSlaveInstance) &&
           bind(h, id, "fmiInitializeSlave", &l->initializeSlave) &&
           bind(h, id, "fmiTerminateSlave", &l->terminateSlave) &&
           bind(h, id, "fmiResetSlave", &l->resetSlave) &&
           bind(h, id, "fmiCancelStep", &l->cancelStep) &&
           bind(h, id, "fmiSetRealInputDerivatives", &l->setRealInputDerivatives) &&
           bind(h, id, "fmiGetRealOutputDerivatives", &l->getRealOutputDerivatives) &&
           bind(h, id, "fmiDoStep", &l->doStep) && bind(h, id, "fmiGetStatus", &l->getStatus) &&
           bind(h, id, "fmiGetRealStatus", &l->getRealStatus) &&
           bind(h, id, "fmiGetIntegerStatus", &l->getIntegerStatus) &&
           bind(h, id, "fmiGetBooleanStatus", &l->getBooleanStatus) &&
           bind(h, id, "fmiGetStringStatus", &l->getStringStatus);
}

// --- Arguments ----------------------------------------------------------------

fmiValueReference randomReference(Random& r, const Model& m, bool valid) {
    // Builds a reference from a 4-bit level, a 4-bit category and a 24-bit index: level 1,
    // category 2 and index 4 give 0x12000004. With `valid` the draw aims at existing variables;
    // without it, it mixes near misses with arbitrary bits.
    uint32_t category, index, level = 0;
    if (valid || r.chance(75)) {
        static const uint32_t named[] = {1, 2, 3, 4, 5, 6, 8};
        // Draws again while the model has nothing in the category. The 90 percent chance ends the
        // loop even for a model with none of these categories, and lets an empty category through
        // at times.
        do category = named[r.below(7)];
        while (m.counts[category] == 0 && r.chance(90));
        uint32_t n = m.counts[category];
        // An empty category gives index 0 here, as below needs a range of at least 1.
        if (valid)
            index = r.below(n > 0 ? n : 1);
        else
            index = n > 0 && r.chance(85) ? r.below(n) : (r.chance(50) ? n : 0xFFFFFFu);
        if (r.chance(30)) level = r.below(valid ? 4 : 6);
    } else {
        // Both fields range over 0 to 15 and the index stays within 24 bits, so the parts never
        // overlap when they are joined below.
        category = r.below(16);
        index = r.chance(50) ? r.below(40) : 0xFFFFFFu;
        level = r.below(16);
    }
    return (level << 28) | (category << 24) | index;
}

// One set of arguments for one call. The arrays have their full length whatever `n` says; `n` is
// the count told to the library by the calls that take references.
struct Arguments {
    fmiValueReference refs[arraySize];
    double reals[arraySize];
    int32_t integers[arraySize];
    fmiBoolean booleans[arraySize];
    fmiString texts[arraySize];
    size_t n;
};

void fillArguments(Random& r, const Model& m, Arguments& a) {
    // Zero elements in 15 percent of calls, otherwise mostly 1 to 4 and sometimes up to arraySize,
    // so `n` never exceeds the arrays.
    a.n = r.chance(15) ? 0 : 1 + r.below(r.chance(80) ? 4 : arraySize);
    // Drawn once for the whole array. If it were drawn per element, a long array would nearly
    // always hold a bad reference, and calls with good references throughout would be rare.
    bool valid = r.chance(50);
    // Fills beyond `n` as well, because fmiSetContinuousStates passes `reals` with a count of its
    // own.
    for (size_t i = 0; i < arraySize; ++i) {
        a.refs[i] = randomReference(r, m, valid);
        a.reals[i] = randomReal(r);
        a.integers[i] = randomInteger(r);
        // Gives 0, 1 or 2; the last is neither fmiTrue nor fmiFalse.
        a.booleans[i] = (fmiBoolean)r.below(3);
        uint32_t t = r.below(10);
        // The text holds a %s, so a library that handed the value to the logger as its format
        // would make the logger read an argument that is not there.
        a.texts[i] = t == 0 ? nullptr : t == 1 ? "" : "text %s #1#";
    }
}

// Null in about one call in twelve: the argument checks must hold.
template <typename T>
T* maybeNull(Random& r, T* p) {
    return r.chance(8) ? nullptr : p;
}

// A get must leave a defined value in every element: the outputs start as a
// pattern that no delivered value has.
const uint64_t poison = 0x7FF4DEADBEEF0000ull;

// Compares bits, not numbers: the pattern is a NaN, and a NaN equals nothing, itself included.
bool poisoned(const double* values, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint64_t bits;
        memcpy(&bits, &values[i], sizeof bits);
        if (bits == poison) return true;
    }
    return false;
}

// --- One sequence ---------------------------------------------------------------

struct Run {
    // Held by reference: the table and the model belong to main and must outlive the run.
    const Library& fmu;
    const Model& m;
    Random r;
    fmiComponent c = nullptr;
    // The kind that `c` was created as; the terminate and free functions are chosen by it, so it
    // has to change together with `c`.
    bool slave = false;
    double time = 0.0;  // where the host thinks the instance is
    int failures = 0;

    Run(const Library& f, const Model& model, uint64_t seed) : fmu(f), m(model), r{seed} {}

    // Counts and goes on, so one sequence can report several failures; run() turns the count into
    // the result at the end.
    void fail(const char* what) {
        fprintf(stderr, "    defined-value check failed: %s\n", what);
        failures += 1;
    }

    // Either kind, with a wrong guid or a null name in 5 percent of calls each. A null result is
    // therefore an expected answer, which the callers have to handle.
    fmiComponent instantiate(bool asSlave) {
        const char* guid = r.chance(5) ? "{00000000-0000-0000-0000-000000000000}" : m.guid;
        const char* name = r.chance(5) ? nullptr : "fuzz";
        fmiBoolean logging = r.chance(25);
        trace("  instantiate(%s, logging %d)\n", asSlave ? "slave" : "model", (int)logging);
        time = 0.0;
        if (!asSlave)
            return fmu.instantiateModel(name, guid, {logger, countedAllocate, countedFree},
                                        logging);
        // FMI 1.0 takes the callbacks by value, so this local may end with the function.
        fmiCoSimulationCallbackFunctions functions = {logger, countedAllocate, countedFree,
                                                      r.chance(10) ? stepFinished : nullptr};
        // The timeout is 0 or 1, the instance is never visible, and one in ten is asked to be
        // interactive.
        return fmu.instantiateSlave(name, guid, "", "application/x-fmu-sharedlibrary",
                                    r.chance(10) ? 1.0 : 0.0, fmiFalse, r.chance(10), functions,
                                    logging);
    }

    // Either free function, mostly the one of the instance's kind.
    void freeInstance() {
        // In one case of ten the other kind's function gets the instance, so both have to cope
        // with either kind.
        bool asSlave = r.chance(90) ? slave : !slave;
        trace("  %s\n", asSlave ? "fmiFreeSlaveInstance" : "fmiFreeModelInstance");
        if (asSlave)
            fmu.freeSlaveInstance(c);
        else
            fmu.freeModelInstance(c);
        // The instance is given up whichever function was used, so nothing later can touch it or
        // free it twice.
        c = nullptr;
    }

    // Now and then null in place of the instance, so that the functions' own check of it is
    // exercised.
    fmiComponent target() { return r.chance(3) ? nullptr : c; }

    // Apart from the huge steps asked for on the command line, seven draws in ten give an ordinary
    // step between 0.001 and 0.3. The rest are zero, an arbitrary value, or a tiny step chosen for
    // the current time.
    double stepSize() {
        if (r.chance(hugeStepPercent)) return r.chance(50) ? 1e300 : 50.0 + r.below(1000);
        switch (r.below(10)) {
            case 0: return 0.0;
            case 1: return randomReal(r);
            case 2: return tinyStep(r, time);
            default: return 1e-3 * (1 + r.below(300));
        }
    }

    // Makes one random call. The number of case labels a function has is its weight out of 40:
    // fmiDoStep has five, and the numbers 36 to 39 fall to the default, so about one call in ten
    // replaces the instance. Most statuses are dropped, because a refusal is a proper answer to
    // bad arguments; what counts is surviving the call and leaving defined outputs.
    void call() {
        Arguments a;
        fillArguments(r, m, a);
        fmiComponent t = target();
        double out[arraySize];
        fmiInteger outIntegers[arraySize];
        fmiBoolean outBooleans[arraySize];
        fmiString outTexts[arraySize];
        fmiEventInfo info;
        uint32_t which = r.below(40);
        switch (which) {
            case 0:
                trace("  fmiSetDebugLogging\n");
                fmu.setDebugLogging(t, r.chance(50));
                break;
            case 1:
            case 2:
            case 3:
            case 4: {
                int kind = which - 1;
                const char* names[4] = {"fmiGetReal", "fmiGetInteger", "fmiGetBoolean",
                                        "fmiGetString"};
                trace("  %s(n %zu, first vr %u)\n", names[kind], a.n, a.refs[0]);
                // Each output starts as a value that counts as not written: the NaN pattern, an
                // unlikely integer, 77 for a boolean and null for a text. memcpy carries the
                // pattern's bits over without a floating-point operation that might change them.
                for (size_t i = 0; i < arraySize; ++i) {
                    memcpy(&out[i], &poison, sizeof poison);
                    outIntegers[i] = INT32_MIN + 7;
                    outBooleans[i] = 77;
                    outTexts[i] = nullptr;
                }
                // Kept in variables, unlike the nulls of most other calls, because the check below
                // has to know whether one was passed.
                const fmiValueReference* refs = maybeNull(r, a.refs);
                bool nullValues = r.chance(8);
                if (kind == 0) fmu.getReal(t, refs, a.n, nullValues ? nullptr : out);
                if (kind == 1) fmu.getInteger(t, refs, a.n, nullValues ? nullptr : outIntegers);
                if (kind == 2) fmu.getBoolean(t, refs, a.n, nullValues ? nullptr : outBooleans);
                if (kind == 3) fmu.getString(t, refs, a.n, nullValues ? nullptr : outTexts);
                // Every get that reached the instance leaves defined values.
                if (t == nullptr || refs == nullptr || nullValues) break;
                // The status plays no part: a get that refuses a bad reference still has to write
                // its element. Elements from a.n on were not asked for and keep their patterns.
                for (size_t i = 0; i < a.n; ++i) {
                    if ((kind == 0 && poisoned(&out[i], 1)) ||
                        (kind == 1 && outIntegers[i] == INT32_MIN + 7) ||
                        (kind == 2 && outBooleans[i] == 77) ||
                        (kind == 3 && outTexts[i] == nullptr)) {
                        fail(names[kind]);
                        break;
                    }
                    if (kind == 3) {
                        // Reads the text to its terminator, so a pointer to freed or unterminated
                        // memory reaches the sanitizer. volatile keeps the compiler from dropping
                        // the read.
                        volatile size_t length = strlen(outTexts[i]);
                        (void)length;
                    }
                }
                break;
            }
            case 5:
            case 6:
            case 7:
            case 8: {
                int kind = which - 5;
                trace("  set kind %d (n %zu, first vr %u, value %g)\n", kind, a.n, a.refs[0],
                      a.reals[0]);
                const fmiValueReference* refs = maybeNull(r, a.refs);
                if (kind == 0) fmu.setReal(t, refs, a.n, maybeNull(r, a.reals));
                if (kind == 1) fmu.setInteger(t, refs, a.n, maybeNull(r, a.integers));
                if (kind == 2) fmu.setBoolean(t, refs, a.n, maybeNull(r, a.booleans));
                if (kind == 3) fmu.setString(t, refs, a.n, maybeNull(r, a.texts));
                break;
            }
            case 9: {
                // Mostly 1 to 10 milliseconds forward, otherwise any value. The host's time moves
                // only when the library accepts the new one.
                double next = r.chance(70) ? time + 1e-3 * (1 + r.below(10)) : randomReal(r);
                trace("  fmiSetTime(%g)\n", next);
                if (fmu.setTime(t, next) == fmiOK) time = next;
                break;
            }
            case 10: {
                // The count is drawn from the number of states, not taken from a.n. It must not
                // exceed arraySize, the length of `reals`.
                size_t n = randomCount(r, m.nx);
                trace("  fmiSetContinuousStates(%zu)\n", n);
                fmu.setContinuousStates(t, maybeNull(r, a.reals), n);
                break;
            }
            case 11:
            case 12:
                trace("  fmiInitialize\n");
                fmu.initialize(t, (fmiBoolean)r.below(3), 1e-6, maybeNull(r, &info));
                break;
            case 13:
                trace("  fmiEventUpdate\n");
                fmu.eventUpdate(t, r.chance(50), maybeNull(r, &info));
                break;
            case 14: {
                fmiBoolean callEventUpdate = 0;
                trace("  fmiCompletedIntegratorStep\n");
                fmu.completedIntegratorStep(t, maybeNull(r, &callEventUpdate));
                break;
            }
            case 15:
                trace("  fmiTerminate\n");
                fmu.terminate(t);
                break;
            case 16:
            case 17:
            case 18:
            case 19: {
                // Query 17 is the event indicators, 6 of them for pelmarest; the other three have
                // one element per state, 5 here.
                size_t n = randomCount(r, which == 17 ? m.ni : m.nx);
                trace("  array query %u (%zu)\n", which, n);
                Reals query = which == 16   ? fmu.getDerivatives
                              : which == 17 ? fmu.getEventIndicators
                              : which == 18 ? fmu.getContinuousStates
                                            : fmu.getNominalContinuousStates;
                query(t, maybeNull(r, out), n);
                break;
            }
            case 20: {
                size_t n = randomCount(r, m.nx);
                trace("  fmiGetStateValueReferences(%zu)\n", n);
                // The results overwrite the arguments of this call, which no later call sees.
                fmu.getStateValueReferences(t, maybeNull(r, a.refs), n);
                break;
            }
            case 21:
            case 22: {
                // The stop time is passed even when stopDefined is false, and an arbitrary one may
                // lie before the start. The host takes over the start time only if the library
                // agrees to it.
                double start = r.chance(80) ? 0.0 : randomReal(r);
                fmiBoolean stopDefined = r.chance(40);
                double stop = r.chance(70) ? 1.0 : randomReal(r);
                trace("  fmiInitializeSlave(%g, %d, %g)\n", start, (int)stopDefined, stop);
                if (fmu.initializeSlave(t, start, stopDefined, stop) == fmiOK) time = start;
                break;
            }
            case 23:
                trace("  fmiTerminateSlave\n");
                fmu.terminateSlave(t);
                break;
            case 24:
                trace("  fmiResetSlave\n");
                // A slave that was reset is back before its initialization, so the host's clock
                // goes back to 0 too.
                if (fmu.resetSlave(t) == fmiOK) time = 0.0;
                break;
            case 25:
            case 26: {
                // Mostly 1, the first derivative, so that many calls get past the check of the
                // order; the others are arbitrary integers.
                fmiInteger order[arraySize];
                for (size_t i = 0; i < arraySize; ++i)
                    order[i] = r.chance(80) ? 1 : randomInteger(r);
                trace("  %s(n %zu)\n",
                      which == 25 ? "fmiSetRealInputDerivatives" : "fmiGetRealOutputDerivatives",
                      a.n);
                if (which == 25)
                    fmu.setRealInputDerivatives(t, maybeNull(r, a.refs), a.n, maybeNull(r, order),
                                                maybeNull(r, a.reals));
                else
                    fmu.getRealOutputDerivatives(t, maybeNull(r, a.refs), a.n, maybeNull(r, order),
                                                 maybeNull(r, out));
                break;
            }
            case 27:
            case 28:
            case 29:
            case 30:
            case 31: {
                double h = stepSize();
                // One step in ten starts at a point that need not be the instance's time, which
                // the library has to refuse or handle.
                double point = r.chance(90) ? time : randomReal(r);
                fmiBoolean newStep = r.chance(95);
                trace("  fmiDoStep(%g, %g, %d)\n", point, h, (int)newStep);
                fmiStatus s = fmu.doStep(t, point, h, newStep);
                // The new time is asked for, not computed as point + h, since a step may be
                // refused or end early. If the query fails, the host's time stays as it was.
                double now = time;
                if (t != nullptr && fmu.getRealStatus(t, fmiLastSuccessfulTime, &now) == fmiOK)
                    time = now;
                (void)s;
                break;
            }
            case 32:
                trace("  fmiCancelStep\n");
                fmu.cancelStep(t);
                break;
            case 33:
            case 34: {
                // FMI 1.0 names three status kinds, 0 to 2, so 3 is an unknown one. The same kind
                // goes to all five queries, though its value has just one type, so mismatches are
                // covered too. The results are not read.
                fmiStatusKind kind = (fmiStatusKind)r.below(4);
                fmiStatus status;
                fmiReal real;
                fmiInteger integer;
                fmiBoolean boolean;
                fmiString text;
                trace("  status queries (%d)\n", (int)kind);
                fmu.getStatus(t, kind, maybeNull(r, &status));
                fmu.getRealStatus(t, kind, maybeNull(r, &real));
                fmu.getIntegerStatus(t, kind, maybeNull(r, &integer));
                fmu.getBooleanStatus(t, kind, maybeNull(r, &boolean));
                fmu.getStringStatus(t, kind, maybeNull(r, &text));
                break;
            }
            case 35: {
                // A second instance in the process is refused.
                bool asSlave = r.chance(50);
                // `c` is still alive here, since run() makes calls only while it is. An instance
                // that is created all the same counts as a failure and is freed by the function of
                // its own kind, so that it does not also show up as held memory.
                fmiComponent second = instantiate(asSlave);
                if (second != nullptr) {
                    fprintf(stderr, "    a second instance was created\n");
                    failures += 1;
                    if (asSlave)
                        fmu.freeSlaveInstance(second);
                    else
                        fmu.freeModelInstance(second);
                }
                break;
            }
            default:
                // Freeing, and a new instance of either kind.
                freeInstance();
                // Changed only after freeInstance, which chooses its function by the old kind. If
                // the new instance is refused, `c` stays null and run() ends the sequence.
                slave = r.chance(50);
                c = instantiate(slave);
                break;
        }
    }

    // Creates an instance, makes the calls and frees what is left, then returns the child's
    // verdict.
    int run() {
        // Each attempt draws its arguments afresh. About one in ten has a bad guid or name (1 -
        // 0.95 * 0.95), so three refusals in a row are rare.
        for (int attempt = 0; attempt < 3 && c == nullptr; ++attempt) {
            slave = r.chance(50);
            c = instantiate(slave);
        }
        // Being refused three times is no failure in itself, but a refused instantiation must have
        // given back the memory it took.
        if (c == nullptr) return liveBlocks != 0 ? 3 : 0;
        // Between 10 and 89 calls, fewer if a replacement instance is refused.
        int calls = 10 + (int)r.below(80);
        for (int k = 0; k < calls && c != nullptr; ++k) call();
        if (c != nullptr) {
            // Half of the sequences free without terminating first, so both ways out are covered.
            if (r.chance(50)) {
                if (slave)
                    fmu.terminateSlave(c);
                else
                    fmu.terminate(c);
            }
            freeInstance();
        }
        return sequenceResult(failures);
    }
};

}  // namespace

// Returns 2 when the options, the model or the library cannot be used, before a seed has run;
// otherwise the result of runSeeds.
int main(int argc, char** argv) {
    FuzzOptions options;
    // The variable supplies the default and takes back the value after parsing, since stepSize
    // reads it and not the options.
    options.hugeStepPercent = hugeStepPercent;
    if (!readFuzzOptions(argc, argv, &options)) return 2;
    const Model* model = findModel(models, options.model);
    if (model == nullptr) return 2;
    hugeStepPercent = options.hugeStepPercent;

    // Loaded once, ahead of the seeds, so child processes inherit the mapped library and need no
    // load of their own.
    Library fmu;
    if (!loadLibrary(options.library, model->identifier, &fmu)) return 2;

    // A sequence depends on its seed alone, given the same library, model and huge step
    // percentage, which is what lets a failing seed be replayed by itself. The captured table and
    // model stay alive in main until runSeeds returns.
    return runSeeds(options, [&](uint64_t seed) {
        Run run(fmu, *model, seed);
        return run.run();
    });
}
