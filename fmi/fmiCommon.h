// What the FMI 2.0 and FMI 1.0 interfaces share: value-reference
// decoding, the saturating integer read, the held ("pending") text in front
// of the next logged message, and the copy of the host's instance name.
// Nothing here knows either interface's types or instance record.
#ifndef FMICOMMON_H
#define FMICOMMON_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

// A value reference: index in bits 0-23, category in bits 24-27, required
// request level in bits 28-31.
static inline uint32_t referenceIndex(uint32_t vr) { return vr & 0xFFFFFFu; }
static inline uint32_t referenceCategory(uint32_t vr) { return (vr >> 24) & 0xFu; }
static inline int32_t referenceLevel(uint32_t vr) { return (int32_t)(vr >> 28); }
// Categories of a value reference (bits 24-27).
enum VariableCategory {
    parameterVariable = 1,
    stateVariable = 2,
    derivativeVariable = 3,
    outputVariable = 4,
    inputVariable = 5,
    auxiliaryVariable = 6,
    stringParameterVariable = 8
};

// The integrator's right-hand side over either record, in one frame
// (rhsInOneFrame, cosimroots.h): the record's time and states are the
// integrator's for the query of n values, then its own again.
template <typename Instance, int (*query)(Instance*, double*, size_t)>
static inline __attribute__((always_inline)) int swappedDerivativeQuery(void* record, double t,
                                                                        double* x, double* values,
                                                                        size_t n) {
    Instance* instance = (Instance*)record;
    double keptTime = instance->time;
    double* keptX = instance->x;
    instance->x = x;
    instance->time = t;
    instance->levelDone = 0;
    int r = query(instance, values, n);
    instance->x = keptX;
    instance->time = keptTime;
    return r;
}

// The co-simulation integrator's root function over either record, in one
// frame: the same swap for the query of its ni event indicators.
// (Inline where a root function names it directly: one frame a step.)
template <typename Instance, int (*query)(Instance*, double*, size_t)>
static inline __attribute__((always_inline)) int swappedRootQuery(void* record, double t, double* x,
                                                                  double* values) {
    return swappedDerivativeQuery<Instance, query>(record, t, x, values, ((Instance*)record)->ni);
}

// The array that a real-valued category names in an instance record of
// either interface (both records name their arrays and sizes alike), with
// its length; NULL when the category names none.
template <typename Instance>
static inline double* categoryArray(Instance* instance, uint32_t category, size_t* length) {
    switch (category) {
        case parameterVariable: *length = instance->np; return instance->dp;
        case stateVariable: *length = instance->nx; return instance->x;
        case derivativeVariable: *length = instance->nx; return instance->xd;
        case outputVariable: *length = instance->ny; return instance->y;
        case inputVariable: *length = instance->nu; return instance->u;
        case auxiliaryVariable: *length = instance->nw; return instance->w;
        default: *length = 0; return NULL;
    }
}

// Largest required level over a list of references (0 for none). Inline:
// every get passes here.
static inline int32_t highestReferenceLevel(const uint32_t* vr, size_t nvr) {
    int32_t level = 0;
    for (size_t i = 0; i < nvr; i++)
        if (referenceLevel(vr[i]) > level) level = referenceLevel(vr[i]);
    return level;
}

// The references of the last real get, decoded: a host reads the same
// references at every communication point, and a get that finds them here
// skips their decoding. A decoding depends on the references and on the
// arrays (start and length) of the categories they name, and nothing else:
// the interface stores it after a get that found every reference valid,
// with those arrays, and uses it only while all of them are unchanged.
enum { decodedReferenceLimit = 16, decodedCategoryLimit = 16 };
struct DecodedReferences {
    const void* instance;  // NULL: nothing decoded
    size_t count;
    int32_t level;        // highest required level
    uint32_t categories;  // bit c: category c is named
    const double* arrays[decodedCategoryLimit];
    size_t lengths[decodedCategoryLimit];
    uint32_t vr[decodedReferenceLimit];
    const double* values[decodedReferenceLimit];
    // values[0] when the values lie one after another in one array (a
    // host's outputs in order), else NULL: read as one block.
    const double* run;
};

// The references are those decoded for this instance (its arrays are
// checked by the caller).
static inline int decodedReferencesMatch(const DecodedReferences* d, const void* instance,
                                         const uint32_t* vr, size_t nvr) {
    if (d->instance != instance || d->count != nvr) return 0;
    // Two references a comparison (a host's output gets come at every step).
    size_t i = 0;
    for (; i + 2 <= nvr; i += 2) {
        uint64_t held, given;
        memcpy(&held, &d->vr[i], sizeof held);
        memcpy(&given, &vr[i], sizeof given);
        if (held != given) return 0;
    }
    // (The odd last one by its index: no count carried out of the loop.)
    return (nvr & 1) == 0 || d->vr[nvr - 1] == vr[nvr - 1];
}

// The values of a decoding in order, two a pass (see above).
static inline void readDecodedValues(const DecodedReferences* d, double* values, size_t n) {
    size_t i = 0;
    if (d->run != NULL) {
        const double* run = d->run;
        for (; i + 2 <= n; i += 2) memcpy(values + i, run + i, 2 * sizeof(double));
        if (n & 1) values[n - 1] = run[n - 1];
        return;
    }
    for (; i + 2 <= n; i += 2) {
        values[i] = *d->values[i];
        values[i + 1] = *d->values[i + 1];
    }
    if (i < n) values[i] = *d->values[i];
}

// Records reference i of a decoding under way: its value and the array it
// lies in.
static inline void decodeReference(DecodedReferences* d, size_t i, uint32_t vr, const double* value,
                                   const double* array, size_t length) {
    uint32_t c = referenceCategory(vr);
    d->vr[i] = vr;
    d->values[i] = value;
    d->categories |= 1u << c;
    d->arrays[c] = array;
    d->lengths[c] = length;
    if (referenceLevel(vr) > d->level) d->level = referenceLevel(vr);
}

// Results that are no numbers. An initialization or a step after which a
// state, a derivative or an output is NaN or infinite answers fmiError with
// the first such variable, instead of handing the host values that look
// computed; so does every call that hands back such a result (the queries
// of model exchange: derivatives, event indicators and states; real gets
// of states, derivatives and outputs; directional and output derivatives)
// or completes an integrator step on one. Initialization always looks. The
// other calls look once the host has set a value that is no number (the
// interfaces mark it at every way a host sets a value, and a restored FMU
// state brings the mark back): they run at every communication point or
// integrator step, where a pass over the arrays is more than some models'
// step budget allows, and from finite values a step that computes a state
// or derivative that is no number fails in the integrator's own tests.
// Parameters and inputs hand back what the host set, and locals and
// calculated parameters what the model made of it: a bound set to +inf
// makes some of them infinite by right. States count as results whoever
// wrote them last (the host's integrator in model exchange), as
// co-simulation's step already counts them.
// The first state, derivative or output (in that order) that is not
// finite: its value reference and value; 0 when all are finite.
int firstNonFiniteResult(const double* x, const double* xd, size_t nx, const double* y, size_t ny,
                         uint32_t* vr, double* value);

// The first of n values that is not finite, or n.
size_t firstNonFiniteValue(const double* values, size_t n);

// The first of n values a get delivered that is not finite and is a result
// (its reference names a state, a derivative or an output), or n.
size_t firstNonFiniteResultValue(const uint32_t* vr, const double* values, size_t n);

// The one report of a result that is no number, under `name`, with the
// interface's `status` (its fmiError): the variable, its value and the time.
template <typename Instance>
static inline void reportNonFiniteValue(Instance* instance, const char* name, int status,
                                        const char* variable, double value) {
    instanceMessage(instance, status, "%s: %s = %g at time %g, must be finite", name, variable,
                    value, instance->time);
}

// reportNonFiniteValue of a variable named by its reference, in the form
// the host's logger expands (#r<vr>#).
template <typename Instance>
static inline void reportNonFiniteReference(Instance* instance, const char* name, int status,
                                            uint32_t vr, double value) {
    char variable[24];
    snprintf(variable, sizeof variable, "#r%u#", vr);
    reportNonFiniteValue(instance, name, status, variable, value);
}

// Reports the first result of either interface's record that is not
// finite (firstNonFiniteResult). 1 when there is one.
template <typename Instance>
static inline int reportNonFiniteResult(Instance* instance, const char* name, int status) {
    uint32_t vr = 0;
    double value = 0.0;
    if (!firstNonFiniteResult(instance->x, instance->xd, instance->nx, instance->y, instance->ny,
                              &vr, &value))
        return 0;
    reportNonFiniteReference(instance, name, status, vr, value);
    return 1;
}

// Reports the first of the n values a query hands back that is not finite:
// element i of an array of `category` (reference category << 24 | i), or,
// for category 0 (event indicators, which have no reference), element i of
// the host's array `arrayName`. 1 when there is one.
template <typename Instance>
static inline int reportNonFiniteArray(Instance* instance, const char* name, int status,
                                       const double* values, size_t n, uint32_t category,
                                       const char* arrayName) {
    size_t i = firstNonFiniteValue(values, n);
    if (i == n) return 0;
    if (category != 0) {
        reportNonFiniteReference(instance, name, status, (category << 24) | (uint32_t)i, values[i]);
    } else {
        char variable[64];
        snprintf(variable, sizeof variable, "%s[%u]", arrayName, (unsigned)i);
        reportNonFiniteValue(instance, name, status, variable, values[i]);
    }
    return 1;
}

// Reports the first value of a real get that firstNonFiniteResultValue finds,
// by the reference the host gave. 1 when there is one.
template <typename Instance>
static inline int reportNonFiniteGet(Instance* instance, const char* name, int status,
                                     const uint32_t* vr, const double* values, size_t n) {
    size_t i = firstNonFiniteResultValue(vr, values, n);
    if (i == n) return 0;
    reportNonFiniteReference(instance, name, status, vr[i], values[i]);
    return 1;
}

// A value a host sets that is no number (NaN or infinite): the instance
// marks itself for the checks of results above.
static inline int notFinite(double value) { return !(value - value == 0.0); }

// Copies n values into target and tells whether some is no number: an
// exponent of all ones carries into the sign bit. Four values a pass, two
// an operation, the last four copied again where n is no multiple of four
// (the states a host sets at every evaluation pass here).
static inline int copyTellingNotFinite(double* target, const double* values, size_t n) {
    typedef uint64_t Pair __attribute__((vector_size(16)));
    const Pair exponent = {0x7FF0000000000000u, 0x7FF0000000000000u};
    const Pair carry = {0x0010000000000000u, 0x0010000000000000u};
    if (n < 4) {
        uint64_t carried = 0;
        for (size_t i = 0; i < n; i++) {
            uint64_t bits;
            memcpy(&bits, values + i, sizeof bits);
            memcpy(target + i, &bits, sizeof bits);
            carried |= (bits & 0x7FF0000000000000u) + 0x0010000000000000u;
        }
        return (int)(carried >> 63);
    }
    Pair first = {0, 0}, second = {0, 0};
    auto block = [&](size_t i) {
        Pair a, b;
        memcpy(&a, values + i, sizeof a);
        memcpy(&b, values + i + 2, sizeof b);
        memcpy(target + i, &a, sizeof a);
        memcpy(target + i + 2, &b, sizeof b);
        first |= (a & exponent) + carry;
        second |= (b & exponent) + carry;
    };
    size_t last = n - 4;
    for (size_t i = 0; i < last; i += 4) block(i);
    block(last);
    first |= second;
    return (int)((first[0] | first[1]) >> 63);
}

// Releases the non-null blocks in order.
void releaseHostBlocks(void (*freeMemory)(void*), void* const blocks[], size_t count);

// Decodes the references of a get that found them all valid (reference i
// names element referenceIndex of its category's array) into d, without
// marking d as the instance's: the interface does that once it has all it
// keeps beside. 0, and nothing decoded, when they are more than d holds.
template <typename Instance>
static inline int decodeValidReferences(DecodedReferences* d, Instance* instance,
                                        const uint32_t* vr, size_t nvr) {
    d->instance = NULL;
    if (nvr > decodedReferenceLimit) return 0;
    d->categories = 0;
    d->level = 0;
    for (size_t i = 0; i < nvr; i++) {
        size_t length = 0;
        const double* array = categoryArray(instance, referenceCategory(vr[i]), &length);
        decodeReference(d, i, vr[i], array + referenceIndex(vr[i]), array, length);
    }
    d->run = nvr > 0 ? d->values[0] : NULL;
    for (size_t i = 1; i < nvr; i++)
        if ((uintptr_t)d->values[i] != (uintptr_t)d->values[0] + i * sizeof(double)) d->run = NULL;
    d->count = nvr;
    return 1;
}

// Releases the blocks that both interfaces' records hold alike, each
// allocated through the host: the name, the two records shared with the
// model and the variable arrays.
template <typename Instance>
static inline void releaseRecordBlocks(Instance* instance) {
    void* const blocks[] = {instance->instanceName,
                            instance->timeEvents,
                            instance->simulationInfo,
                            instance->x,
                            instance->xd,
                            instance->dp,
                            instance->u,
                            instance->y,
                            instance->w,
                            instance->z,
                            instance->nominals};
    releaseHostBlocks(instance->freeMemory, blocks, sizeof blocks / sizeof blocks[0]);
}

// A stored double read as an integer: truncated toward zero; NaN reads as 0,
// values beyond the 32-bit range as INT32_MAX or INT32_MIN.
int32_t saturatingInteger(double value);

// Messages are formatted into this many characters, the held text first.
enum { commonLogTextSize = 4095, commonCopiedNameLimit = 1024 };

// Writes the held text (heldLength characters) followed by the formatted
// message into text[commonLogTextSize], cut to fit.
void formatWithHeldText(char* text, const char* held, size_t heldLength, const char* format,
                        va_list args) __attribute__((format(printf, 4, 0)));

// Appends a formatted text to the held text of a buffer of `size` bytes
// (at most size-2 characters held). Returns the new end; an append that
// does not fit, or fails, empties the held text and returns the start.
char* appendHeldText(char* buffer, size_t size, char* end, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Names and escape characters of the three numeric kinds in messages.
struct FmiAccessKind {
    const char* getName;
    const char* setName;
    char escape;
};
extern const FmiAccessKind realAccess;
extern const FmiAccessKind integerAccess;
extern const FmiAccessKind booleanAccess;

// Tail of the refusals of the status queries.
extern const char* const asynchronousStepText;

// Argument checks of the exports, for an interface whose local `instance`
// is its record and whose `refuse`(instance, function, argument name)
// reports the null argument and answers the status.
#define FMI_CHECK_ARRAY(array, count, function, refuse) \
    if ((array) == NULL && (count) != 0) return refuse(instance, function, #array)
#define FMI_CHECK_POINTER(pointer, function, refuse) \
    if ((pointer) == NULL) return refuse(instance, function, #pointer)

// Copy of a host text in host memory: NULL becomes "<NULL>", at most
// commonCopiedNameLimit characters are kept. NULL when allocation fails.
char* copyHostString(void* (*allocateMemory)(size_t count, size_t size), const char* text);

#endif
