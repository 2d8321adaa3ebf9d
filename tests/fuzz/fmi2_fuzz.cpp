// Random FMI 2.0 call sequences against one built deliverable. Each seed
// makes one sequence (instance kinds, states, value references valid and
// invalid, NaN, infinities and huge values, null arrays with counts, FMU
// states) and runs it in its own child process with a time limit. A seed
// fails when its child dies from a signal (crash, or the alarm of a hang) or
// exits non-zero: a sanitizer report, a get that left an undefined value,
// host memory still held after freeing, or a leak (the sanitizer's leak
// check, every few seeds).
//
//   fmi2_fuzz <library> <model> <first seed> <count> [--timeout s] [--huge-steps percent]
//             [--leak-check-every n] [--no-fork] [--trace]
//
// <model> is trevanet, quintarel or brelmoor. A failing seed is printed with
// the command line that replays it alone and traces its calls.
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
#include <vector>

#include "fmi2_library.h"

#include "fuzzharness.h"

namespace {

// One row per model. A row lists only its first nine category counts, and aggregate initialization
// zeroes the rest, so that counts[] can be indexed with any 4-bit category.
struct Model {
    const char* name;
    const char* guid;
    // Variables per category 0..15 (0 where the category names nothing).
    uint32_t counts[16];
    // Array lengths and reference bounds for the calls below. nx, nu and ny repeat counts[2],
    // counts[5] and counts[4], so a changed count needs both places edited. ni has no category of
    // its own.
    size_t nx, ni, nu, ny;
};

// Counts as the models declare them (parameters, states, derivatives,
// outputs, inputs, auxiliaries, string parameters).
const Model models[] = {
    {"trevanet",
     "{247fb160-98be-4c9f-b257-5332f273370c}",
     {0, 30, 15, 15, 4, 2, 150, 0, 0},
     15,
     6,
     2,
     4},
    {"quintarel",
     "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}",
     {0, 11, 3, 3, 4, 2, 29, 0, 0},
     3,
     30,
     2,
     4},
    {"brelmoor", "{c922011c-cc1b-4328-b319-d7432d2a0c37}", {0, 1, 0, 0, 2, 2, 3, 0, 0}, 0, 0, 2, 2},
};

// Percentage of steps beyond a second (up to 1e300, the "no time event"
// value and beyond): each integrates until the integrator's work limit.
unsigned hugeStepPercent = 10;
long messageCount = 0;

// The logger formats every message, as a host does, so that a broken
// message reaches the sanitizer.
void logger(fmiComponentEnvironment, fmiString instanceName, fmiStatus status, fmiString category,
            fmiString message, ...) {
    char text[8192];
    va_list args;
    va_start(args, message);
    // A message longer than the buffer is cut, but vsnprintf still walks the whole format to
    // compute its return value, so the later arguments are read too.
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    messageCount += 1;
    // Formatting above happens whether or not tracing is on; only the output depends on it.
    if (tracing)
        fprintf(stderr, "    log [%d] %s %s: %.300s\n", (int)status,
                instanceName ? instanceName : "(null)", category ? category : "(null)", text);
}

// Does nothing: what varies between instances is whether a callback is present at all.
void stepFinished(fmiComponentEnvironment, fmiStatus) {}

// --- Arguments ----------------------------------------------------------------

fmiValueReference randomReference(Random& r, const Model& m, bool valid) {
    uint32_t category, index, level = 0;
    if (valid || r.chance(75)) {
        static const uint32_t named[] = {1, 2, 3, 4, 5, 6, 8};
        // An empty category is redrawn about four times in five. The remaining fifth ends the
        // loop, so references into an empty category still occur now and then.
        do category = named[r.below(7)];
        while (m.counts[category] == 0 && r.chance(80));
        // Without valid, a category of 15 gives index 0 to 14 in 85 percent of the draws, and
        // otherwise 15, the first one past the end, or 0xFFFFFF, the largest the index field
        // holds. The bound of 1 for an empty category keeps below() from getting zero.
        uint32_t n = m.counts[category];
        if (valid)
            index = r.below(n > 0 ? n : 1);
        else
            index = n > 0 && r.chance(85) ? r.below(n) : (r.chance(50) ? n : 0xFFFFFFu);
        // Valid references stay within levels 0 to 3; the others can also get 4.
        if (r.chance(30)) level = r.below(valid ? 4 : 5);
    } else {
        // No regard to the model here: the category and level may be any 4-bit value.
        category = r.below(16);
        index = r.chance(50) ? r.below(40) : 0xFFFFFFu;
        level = r.below(16);
    }
    // Level in the top four bits, category in the next four, index in the low 24. Level 1,
    // category 4, index 2 gives 0x14000002.
    return (level << 28) | (category << 24) | index;
}

// Argument arrays shared by the calls of one step; n is the count passed along with them. Entries
// of texts may point into longText, so a copy of this struct would still point into the original's
// string.
struct Arguments {
    fmiValueReference refs[arraySize];
    double reals[arraySize];
    int32_t integers[arraySize];
    fmiString texts[arraySize];
    std::string longText;
    size_t n;
};

void fillArguments(Random& r, const Model& m, Arguments& a) {
    // One call in ten has a count of zero. Of the others, four in five have 1 to 4 elements and
    // the rest 1 to arraySize.
    a.n = r.chance(10) ? 0 : 1 + r.below(r.chance(80) ? 4 : arraySize);
    if (a.longText.empty()) a.longText.assign(700, 'q');
    // Half the calls name only variables the model has, so that they act.
    bool valid = r.chance(50);
    for (size_t i = 0; i < arraySize; ++i) {
        // The arrays are filled to arraySize and not just to n, because some calls take their
        // counts from elsewhere: the directional derivative reads references from element 8 on,
        // whatever n is.
        a.refs[i] = randomReference(r, m, valid);
        a.reals[i] = randomReal(r);
        a.integers[i] = randomInteger(r);
        uint32_t t = r.below(10);
        // Seven texts in ten contain a percent directive. If the library pasted such a text into a
        // logger format, vsnprintf would look for an argument that was not passed.
        a.texts[i] = t == 0 ? nullptr : t == 1 ? a.longText.c_str() : t == 2 ? "" : "text %s #1#";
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

bool poisoned(const double* values, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint64_t bits;
        // The pattern is a NaN, which compares unequal even to itself, so the test has to be made
        // on the bits.
        memcpy(&bits, &values[i], sizeof bits);
        if (bits == poison) return true;
    }
    return false;
}

void poisonReals(double* values) {
    // Copied as bytes, because a floating-point load and store may turn a signalling NaN into a
    // quiet one on some hardware, and poisoned() would then miss it.
    for (size_t i = 0; i < arraySize; ++i) memcpy(&values[i], &poison, sizeof poison);
}

// --- One sequence ---------------------------------------------------------------

struct Run {
    // Held by reference, so the library table and the model must outlive the run.
    const Fmi2Library& fmu;
    const Model& m;
    // The source of the choices made in a sequence. What a seed does depends on the order and
    // number of draws, so adding, removing or moving one changes the sequence behind existing
    // seeds. A replay also needs the same huge-step percentage.
    Random r;
    // A member rather than a local of instantiate(), so that the struct whose address the library
    // receives lives as long as the run.
    fmiCallbackFunctions callbacks;
    fmiComponent c = nullptr;
    // Handles taken with fmiGetFMUstate and not yet freed. No null is put in, and the handles
    // belong to the current instance, so they must not be used after it is freed.
    std::vector<fmiFMUstate> states;
    double time = 0.0;  // where the host thinks the instance is
    int failures = 0;

    Run(const Fmi2Library& f, const Model& model, uint64_t seed) : fmu(f), m(model), r{seed} {
        // The counting allocator pair is what makes host memory still held at the end of a
        // sequence visible.
        callbacks = {logger, countedAllocate, countedFree, nullptr, nullptr};
    }

    // Counts and carries on, so one sequence can report several failures; the total goes into the
    // result of run().
    void fail(const char* what) {
        fprintf(stderr, "    defined-value check failed: %s\n", what);
        failures += 1;
    }

    // Tries one instantiation with now and then a wrong argument and returns what the library
    // gives, which may be null. Type, GUID, name and callbacks are all in order in about 0.975 x
    // 0.95 x 0.95 x 0.97 = 85 percent of the attempts.
    fmiComponent instantiate() {
        fmiType type = r.chance(50) ? fmiModelExchange : fmiCoSimulation;
        // Draws 0 to 3, of which only 0 and 1 are FMI types.
        if (r.chance(5)) type = (fmiType)r.below(4);
        callbacks.stepFinished = r.chance(10) ? stepFinished : nullptr;
        const char* guid = r.chance(5) ? "{00000000-0000-0000-0000-000000000000}" : m.guid;
        const char* name = r.chance(5) ? nullptr : "fuzz";
        const fmiCallbackFunctions* functions = r.chance(3) ? nullptr : &callbacks;
        fmiBoolean logging = r.chance(25);
        trace("  fmiInstantiate(type %d, logging %d)\n", (int)type, (int)logging);
        time = 0.0;
        return fmu.instantiate(name, type, guid, "", functions, fmiFalse, logging);
    }

    void freeInstance() {
        trace("  fmiFreeInstance\n");
        fmu.freeInstance(c);
        // Cleared together with the states below, so that target() cannot hand a freed pointer to
        // a later call.
        c = nullptr;
        states.clear();  // freeing releases the states the instance handed out
    }

    // The component for a random call, null in about 3 percent. advance() and the clean-up in
    // run() use c directly, since they need the real instance.
    fmiComponent target() { return r.chance(3) ? nullptr : c; }

    // Makes one random step. The returned status is traced and used to keep the host's time, but
    // is not judged: a refusal is a legitimate answer. Only undefined values from the four
    // variable getters are counted as failures here.
    void call() {
        Arguments a;
        fillArguments(r, m, a);
        fmiComponent t = target();
        fmiStatus s = fmiOK;
        // arraySize must be at least the largest nx or ni in the model table, 30 at present,
        // because an array query with the right count writes that many elements.
        double out[arraySize];
        int32_t outIntegers[arraySize];
        fmiString outTexts[arraySize];
        // The bound must match the case labels 0 to 45. A call with several labels is drawn more
        // often: fmiDoStep has four of the 46.
        uint32_t which = r.below(46);
        switch (which) {
            case 0:
                trace("  fmiSetDebugLogging\n");
                s = fmu.setDebugLogging(t, r.chance(50), 0, nullptr);
                break;
            case 1: {
                double start = r.chance(80) ? 0.0 : randomReal(r);
                double stop = r.chance(50) ? 1.0 : randomReal(r);
                fmiBoolean stopDefined = r.chance(30);
                trace("  fmiSetupExperiment(start %g, stop %d %g)\n", start, stopDefined, stop);
                s = fmu.setupExperiment(t, r.chance(50), r.chance(70) ? 1e-6 : randomReal(r), start,
                                        stopDefined, stop);
                // The host's clock follows only an accepted, finite start, since later times and
                // step points are built on it.
                if (s == fmiOK && isfinite(start)) time = start;
                break;
            }
            case 2:
            case 3:
                trace("  fmiEnterInitializationMode\n");
                s = fmu.enterInitializationMode(t);
                break;
            case 4:
            case 5:
                trace("  fmiExitInitializationMode\n");
                s = fmu.exitInitializationMode(t);
                break;
            case 6:
                trace("  fmiTerminate\n");
                s = fmu.terminate(t);
                break;
            case 7:
                trace("  fmiReset\n");
                s = fmu.reset(t);
                break;
            case 8:
            case 9:
            case 10:
            case 11: {
                int kind = which - 8;
                const char* names[4] = {"fmiGetReal", "fmiGetInteger", "fmiGetBoolean",
                                        "fmiGetString"};
                trace("  %s(n %zu, first vr %u)\n", names[kind], a.n, a.refs[0]);
                poisonReals(out);
                // The integer counterpart of the poison pattern, -2147483641; the boolean get
                // shares this array and the check on it.
                for (size_t i = 0; i < arraySize; ++i) outIntegers[i] = INT32_MIN + 7;
                for (size_t i = 0; i < arraySize; ++i) outTexts[i] = nullptr;
                const fmiValueReference* refs = maybeNull(r, a.refs);
                // Kept as a flag instead of using maybeNull(), because the check after the call
                // must know whether the outputs were passed.
                bool nullValues = r.chance(8);
                if (kind == 0) s = fmu.getReal(t, refs, a.n, nullValues ? nullptr : out);
                if (kind == 1) s = fmu.getInteger(t, refs, a.n, nullValues ? nullptr : outIntegers);
                if (kind == 2) s = fmu.getBoolean(t, refs, a.n, nullValues ? nullptr : outIntegers);
                if (kind == 3) s = fmu.getString(t, refs, a.n, nullValues ? nullptr : outTexts);
                // Every answer of a call that reached the instance leaves defined
                // values (references and arrays present).
                if (t != nullptr && refs != nullptr && !nullValues) {
                    if (kind == 0 && poisoned(out, a.n))
                        fail("fmiGetReal left an element unwritten");
                    if (kind == 1 || kind == 2)
                        for (size_t i = 0; i < a.n; ++i)
                            if (outIntegers[i] == INT32_MIN + 7) {
                                fail("integer get left an element unwritten");
                                break;
                            }
                    if (kind == 3)
                        for (size_t i = 0; i < a.n; ++i) {
                            if (outTexts[i] == nullptr) {
                                fail("fmiGetString left an element null");
                                break;
                            }
                            // Reading to the terminator lets the sanitizer see a dangling or
                            // unterminated string. The volatile result keeps the compiler from
                            // dropping the read.
                            volatile size_t length = strlen(outTexts[i]);
                            (void)length;
                        }
                }
                break;
            }
            case 12:
            case 13:
            case 14:
            case 15: {
                int kind = which - 12;
                trace("  set kind %d (n %zu, first vr %u, value %g)\n", kind, a.n, a.refs[0],
                      a.reals[0]);
                const fmiValueReference* refs = maybeNull(r, a.refs);
                if (kind == 0) s = fmu.setReal(t, refs, a.n, maybeNull(r, a.reals));
                if (kind == 1) s = fmu.setInteger(t, refs, a.n, maybeNull(r, a.integers));
                if (kind == 2) s = fmu.setBoolean(t, refs, a.n, maybeNull(r, a.integers));
                if (kind == 3) s = fmu.setString(t, refs, a.n, maybeNull(r, a.texts));
                break;
            }
            case 16:
            case 17: {
                // Take a new state, or overwrite a held one.
                fmiFMUstate state = nullptr;
                // A slot equal to size() stands for a new state; a smaller one is the held state
                // to overwrite.
                size_t slot = states.size();
                if (!states.empty() && r.chance(40)) {
                    slot = r.below((uint32_t)states.size());
                    state = states[slot];
                }
                trace("  fmiGetFMUstate(%s)\n", state ? "held" : "new");
                if (r.chance(5)) {
                    s = fmu.getFMUstate(t, nullptr);
                    break;
                }
                s = fmu.getFMUstate(t, &state);
                // Without a component no state can have been taken or released, so the list stays
                // as it is.
                if (t == nullptr) break;
                // A new handle is kept only if it is not null, and a held one that came back null
                // is dropped, so the list stays free of nulls.
                if (slot == states.size()) {
                    if (state != nullptr) states.push_back(state);
                } else if (state == nullptr) {
                    states.erase(states.begin() + (long)slot);
                }
                break;
            }
            case 18:
            case 19: {
                fmiFMUstate state = states.empty() || r.chance(10)
                                        ? nullptr
                                        : states[r.below((uint32_t)states.size())];
                trace("  fmiSetFMUstate(%s)\n", state ? "held" : "null");
                s = fmu.setFMUstate(t, state);
                break;
            }
            case 20: {
                // No null component is tried here: the entry is erased below whatever the call
                // returns, and an unreleased state would then be lost from the list.
                if (t == nullptr) break;
                if (states.empty() || r.chance(20)) {
                    fmiFMUstate none = nullptr;
                    trace("  fmiFreeFMUstate(null)\n");
                    // Both forms of nothing to free: no pointer at all, and a pointer to a null
                    // handle.
                    s = fmu.freeFMUstate(t, r.chance(50) ? nullptr : &none);
                    break;
                }
                size_t slot = r.below((uint32_t)states.size());
                trace("  fmiFreeFMUstate(held)\n");
                s = fmu.freeFMUstate(t, &states[slot]);
                // The handle is spent after the call, so it must leave the list before another
                // step can draw it.
                states.erase(states.begin() + (long)slot);
                break;
            }
            case 21: {
                size_t size = 0;
                fmiByte bytes[16];
                fmiFMUstate state = nullptr;
                trace("  serialization\n");
                // The size and serialize calls get a null state, and only the status of the last
                // of the three calls is traced.
                fmu.serializedFMUstateSize(t, nullptr, &size);
                fmu.serializeFMUstate(t, nullptr, bytes, sizeof bytes);
                s = fmu.deSerializeFMUstate(t, bytes, sizeof bytes, &state);
                break;
            }
            case 22:
            case 23: {
                // Both counts are 0 to 4. The unknowns start at refs[0] and the knowns at refs[8],
                // so the two lists never overlap.
                size_t nz = r.below(5), nv = r.below(5);
                // Half the calls pair derivatives (category 3) with states (category 2). The other
                // half keep the references that fillArguments() drew.
                if (r.chance(50)) {
                    // Derivatives by states, or outputs by inputs.
                    for (size_t i = 0; i < nz; ++i)
                        a.refs[i] = (3u << 24) | r.below(m.nx > 0 ? (uint32_t)m.nx : 1);
                    for (size_t j = 0; j < nv; ++j)
                        a.refs[8 + j] = (2u << 24) | r.below(m.nx > 0 ? (uint32_t)m.nx : 1);
                }
                trace("  fmiGetDirectionalDerivative(nz %zu, nv %zu)\n", nz, nv);
                s = fmu.getDirectionalDerivative(t, maybeNull(r, a.refs), nz,
                                                 maybeNull(r, a.refs + 8), nv,
                                                 maybeNull(r, a.reals), maybeNull(r, out));
                break;
            }
            case 24:
            case 25:
                trace("  fmiEnterEventMode\n");
                s = fmu.enterEventMode(t);
                break;
            case 26:
            case 27: {
                fmiEventInfo info;
                trace("  fmiNewDiscreteStates\n");
                s = fmu.newDiscreteStates(t, maybeNull(r, &info));
                break;
            }
            case 28:
                trace("  fmiEnterContinuousTimeMode\n");
                s = fmu.enterContinuousTimeMode(t);
                break;
            case 29: {
                fmiBoolean enter = 0, terminate = 0;
                trace("  fmiCompletedIntegratorStep\n");
                s = fmu.completedIntegratorStep(t, r.chance(50), maybeNull(r, &enter),
                                                maybeNull(r, &terminate));
                break;
            }
            case 30: {
                // Usually 1 to 10 ms ahead of the host's clock: from 0.5 the next time lies
                // between 0.501 and 0.51.
                double next = r.chance(70) ? time + 1e-3 * (1 + r.below(10)) : randomReal(r);
                trace("  fmiSetTime(%g)\n", next);
                s = fmu.setTime(t, next);
                if (s == fmiOK) time = next;
                break;
            }
            case 31: {
                size_t n = randomCount(r, m.nx);
                trace("  fmiSetContinuousStates(%zu)\n", n);
                s = fmu.setContinuousStates(t, maybeNull(r, a.reals), n);
                break;
            }
            case 32:
            case 33:
            case 34:
            case 35: {
                // Only the event indicators (33) are sized by ni; derivatives, states and nominals
                // have nx elements.
                size_t right = which == 33 ? m.ni : m.nx;
                size_t n = randomCount(r, right);
                // This local hides the member function target(); the component was already drawn
                // into t.
                double* target = maybeNull(r, out);
                trace("  array query %u (%zu)\n", which, n);
                if (which == 32) s = fmu.getDerivatives(t, target, n);
                if (which == 33) s = fmu.getEventIndicators(t, target, n);
                if (which == 34) s = fmu.getContinuousStates(t, target, n);
                if (which == 35) s = fmu.getNominalsOfContinuousStates(t, target, n);
                break;
            }
            case 36: {
                int32_t orders[arraySize];
                // Order 1 in most elements, otherwise a value from -1 to 3.
                for (size_t i = 0; i < arraySize; ++i)
                    orders[i] = r.chance(70) ? 1 : (int32_t)r.below(5) - 1;
                // Aims at inputs (category 5). The bound nu + 1 includes the first index past the
                // end: with two inputs, 0 and 1 exist and 2 does not.
                if (r.chance(60))
                    for (size_t i = 0; i < a.n; ++i)
                        a.refs[i] = (5u << 24) | r.below((uint32_t)m.nu + 1);
                trace("  fmiSetRealInputDerivatives(%zu)\n", a.n);
                s = fmu.setRealInputDerivatives(t, maybeNull(r, a.refs), a.n, maybeNull(r, orders),
                                                maybeNull(r, a.reals));
                break;
            }
            case 37: {
                int32_t orders[arraySize];
                for (size_t i = 0; i < arraySize; ++i)
                    orders[i] = r.chance(70) ? 1 : (int32_t)r.below(5) - 1;
                // Aims at level 1 of the outputs (category 4), references from 0x14000000 on,
                // again with one index past the end.
                if (r.chance(60))
                    for (size_t i = 0; i < a.n; ++i)
                        a.refs[i] = (1u << 28) | (4u << 24) | r.below((uint32_t)m.ny + 1);
                trace("  fmiGetRealOutputDerivatives(%zu)\n", a.n);
                s = fmu.getRealOutputDerivatives(t, maybeNull(r, a.refs), a.n, maybeNull(r, orders),
                                                 maybeNull(r, out));
                break;
            }
            case 38:
            case 39:
            case 40:
            case 41: {
                // Mostly the point the host has reached; otherwise a communication point that need
                // not match the instance.
                double point = r.chance(85) ? time : randomReal(r);
                double h;
                // One draw picks the kind of step. With the default of 10 percent huge steps, 0 to
                // 9 is huge, 10 to 75 ordinary, 76 to 79 tiny, 80 to 87 zero and 88 to 99 random.
                // A larger percentage takes its share from the following bands in that order.
                uint32_t k = r.below(100);
                if (k < hugeStepPercent) {
                    // Powers from 1 to 1e308, which is still finite in a double.
                    h = pow(10.0, (double)r.below(309));
                } else if (k < 76) {
                    // From 0.1 ms to 20 ms.
                    h = 1e-4 * (1 + r.below(200));
                } else if (k < 80) {
                    h = tinyStep(r, time);
                } else if (k < 88) {
                    h = 0.0;
                } else {
                    // Finite values beyond one second are cut to half a second with their sign
                    // kept, so -40 becomes -0.5. This keeps slow steps under the control of
                    // hugeStepPercent, while NaN and the infinities pass through unchanged.
                    h = randomReal(r);
                    // A long finite step is a huge one.
                    if (fabs(h) > 1.0 && isfinite(h)) h = h > 0 ? 0.5 : -0.5;
                }
                trace("  fmiDoStep(%.17g, %g)\n", point, h);
                s = fmu.doStep(t, point, h, r.chance(50));
                // Counted from the point passed, not from the old clock: an accepted step of 0.002
                // from 0.5 puts the host at 0.502. Other steps leave the clock alone.
                if (s == fmiOK && isfinite(h) && h >= 0) time = point + h;
                break;
            }
            case 42:
                trace("  fmiCancelStep\n");
                s = fmu.cancelStep(t);
                break;
            case 43: {
                fmiStatus value;
                // FMI 2.0 has four status kinds, 0 to 3, so the draw also gives one that does not
                // exist. The delivered values are not looked at.
                s = fmu.getStatus(t, (fmiStatusKind)r.below(5), maybeNull(r, &value));
                fmiInteger integer;
                fmu.getIntegerStatus(t, (fmiStatusKind)r.below(5), maybeNull(r, &integer));
                fmiString text;
                fmu.getStringStatus(t, (fmiStatusKind)r.below(5), maybeNull(r, &text));
                trace("  status queries\n");
                break;
            }
            case 44: {
                double value;
                s = fmu.getRealStatus(t, (fmiStatusKind)r.below(5), maybeNull(r, &value));
                trace("  fmiGetRealStatus\n");
                break;
            }
            case 45: {
                fmiBoolean value;
                s = fmu.getBooleanStatus(t, (fmiStatusKind)r.below(5), maybeNull(r, &value));
                trace("  fmiGetBooleanStatus\n");
                break;
            }
        }
        trace("    -> %d\n", (int)s);
    }

    // A host path through the states, so that random calls start from
    // every state, not only from the instantiated one.
    void advance() {
        // Each depth adds to the one before: 0 makes no call, 1 sets up the experiment, 2 enters
        // initialization, 3 leaves it, 4 goes on to continuous-time mode. The last part belongs to
        // model exchange; on a co-simulation instance it is one more call out of place.
        uint32_t depth = r.below(5);
        trace("  advance %u\n", depth);
        if (depth >= 1) fmu.setupExperiment(c, fmiFalse, 0, 0, fmiFalse, 0);
        if (depth >= 2) fmu.enterInitializationMode(c);
        if (depth >= 3) fmu.exitInitializationMode(c);
        if (depth >= 4) {
            fmiEventInfo info;
            // Set beforehand so that the event iteration starts. It ends when no further update is
            // asked for, on a status worse than a warning, or after five rounds, so an iteration
            // that never settles cannot hang the run.
            info.newDiscreteStatesNeeded = fmiTrue;
            for (int k = 0; k < 5 && info.newDiscreteStatesNeeded; ++k)
                if (fmu.newDiscreteStates(c, &info) > fmiWarning) break;
            fmu.enterContinuousTimeMode(c);
        }
        // Matches the start time of 0 given above, also when a reset came before.
        time = 0.0;
    }

    // Runs the whole sequence for one seed: obtain an instance, perhaps advance it, make up to 40
    // random steps, then release everything. Returns 1 if a correct instantiation gives null,
    // otherwise the result of sequenceResult().
    int run() {
        // A few careless instantiations first; most of them fail.
        for (int k = 0; k < 3 && c == nullptr; ++k) c = instantiate();
        if (c == nullptr) {
            // A careless attempt may have left the callback set. From here the arguments are
            // correct, so a null component is a real failure.
            callbacks.stepFinished = nullptr;
            c = fmu.instantiate("fuzz", r.chance(50) ? fmiModelExchange : fmiCoSimulation, m.guid,
                                "", &callbacks, fmiFalse, r.chance(25));
        }
        if (c == nullptr) {
            fprintf(stderr, "    instantiation failed\n");
            return 1;
        }
        // A second instance in the process is refused.
        if (r.chance(5)) fmu.instantiate("second", fmiModelExchange, m.guid, "", &callbacks, 0, 0);
        if (r.chance(70)) advance();
        uint32_t calls = 1 + r.below(40);
        for (uint32_t k = 0; k < calls; ++k) {
            // A reset does not empty the list of states, so those taken before it can still be set
            // or freed afterwards.
            if (r.chance(5)) {
                // A host that starts over after whatever happened.
                trace("  fmiReset\n");
                fmu.reset(c);
                advance();
                continue;
            }
            if (r.chance(3)) {
                // The old instance has to go first, because a second one in the process is
                // refused.
                freeInstance();
                callbacks.stepFinished = nullptr;
                c = fmu.instantiate("again", r.chance(50) ? fmiModelExchange : fmiCoSimulation,
                                    m.guid, "", &callbacks, fmiFalse, r.chance(25));
                if (c == nullptr) {
                    fprintf(stderr, "    instantiation after free failed\n");
                    return 1;
                }
                if (r.chance(60)) advance();
                continue;
            }
            call();
        }
        // Comes in whatever state the steps left, so it is often out of order.
        if (r.chance(50)) fmu.terminate(c);
        // Frees about half of the held states one by one and leaves the others to freeInstance(),
        // so both ways of releasing them are used.
        for (size_t k = 0; k < states.size(); ++k)
            if (r.chance(50)) fmu.freeFMUstate(c, &states[k]);
        // Must precede the result, because host memory still held after freeing counts as a
        // failure.
        freeInstance();
        return sequenceResult(failures);
    }
};

}  // namespace

// Exits with 2 when the options, the model name or the library are unusable; otherwise the exit
// code is that of runSeeds().
int main(int argc, char** argv) {
    FuzzOptions options;
    // The default goes in before parsing and the outcome is copied back before the first seed
    // runs, since call() reads the global.
    options.hugeStepPercent = hugeStepPercent;
    if (!readFuzzOptions(argc, argv, &options)) return 2;
    const Model* model = findModel(models, options.model);
    if (model == nullptr) return 2;
    hugeStepPercent = options.hugeStepPercent;

    Fmi2Library fmu;
    const char* error = nullptr;
    if (loadFmi2Library(options.library, &fmu, &error) != 0) {
        fprintf(stderr, "cannot load %s: %s\n", options.library, error);
        return 2;
    }

    // Each seed gets a fresh Run, so no instance, state handle or clock carries over; only the
    // loaded library and the model row are shared.
    return runSeeds(options, [&](uint64_t seed) {
        Run run(fmu, *model, seed);
        return run.run();
    });
}
