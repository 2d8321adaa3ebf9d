// Variable access by value reference (index in bits 0-23, category in bits
// 24-27, required request level in bits 28-31).
//
// Integer and Boolean values are stored as doubles; reading one back
// truncates toward zero and saturates (NaN reads as 0). A reference whose
// index lies beyond its array is refused like one of an unknown category.
#include "fmi1Cosim.h"
#include "fmi1CallRules.h"
#include "fmi1Instance.h"
#include "fmiCheckedResults.h"
#include "fmiCommon.h"

// The stored value a reference names; NULL when it names none. Inline:
// every get of every value passes here.
static inline __attribute__((always_inline)) double* referencedValue(Fmi1Instance* instance,
                                                                     fmiValueReference vr) {
    size_t length = 0;
    double* array = categoryArray(instance, referenceCategory(vr), &length);
    if (array == NULL || referenceIndex(vr) >= length) return NULL;
    return &array[referenceIndex(vr)];
}

// A Boolean byte: the integer read, saturated to the byte's range so that a
// non-zero value stays non-zero.
static fmiBoolean booleanByte(double value) {
    int32_t n = saturatingInteger(value);
    if (n > 127) n = 127;
    if (n < -128) n = -128;
    return (fmiBoolean)n;
}

// Entry i of whichever of the three outputs is given.
static inline void deliverValue(size_t i, double value, double* reals, int32_t* integers,
                                fmiBoolean* booleans) {
    if (reals != NULL)
        reals[i] = value;
    else if (integers != NULL)
        integers[i] = saturatingInteger(value);
    else
        booleans[i] = booleanByte(value);
}

// Delivers entries from..nvr-1: the stored value, or 0 for a reference
// that names none.
static void deliver(Fmi1Instance* instance, const fmiValueReference vr[], size_t from, size_t nvr,
                    double* reals, int32_t* integers, fmiBoolean* booleans) {
    for (size_t i = from; i < nvr; i++) {
        const double* stored = referencedValue(instance, vr[i]);
        deliverValue(i, stored != NULL ? *stored : 0.0, reals, integers, booleans);
    }
}

// A get's reference i names nothing: refused, the rest delivered as defined
// values.
static fmiStatus refuseReference(Fmi1Instance* instance, const FmiAccessKind* kind,
                                 const fmiValueReference vr[], size_t i, size_t nvr, double* reals,
                                 int32_t* integers, fmiBoolean* booleans) {
    instanceMessage(instance, fmiError, "%s: cannot get %c#%u#", kind->getName, kind->escape,
                    vr[i]);
    deliver(instance, vr, i, nvr, reals, integers, booleans);
    return fmiError;
}

// The references of the last real get that delivered every value.
static DecodedReferences decodedGet;

// The decoding still holds: the same references and, for every category
// they name, the same array.
static int decodingCurrent(Fmi1Instance* instance, const fmiValueReference vr[], size_t nvr) {
    if (!decodedReferencesMatch(&decodedGet, instance, vr, nvr)) return 0;
    for (uint32_t m = decodedGet.categories; m != 0; m &= m - 1) {
        uint32_t c = (uint32_t)__builtin_ctz(m);
        size_t length = 0;
        const double* array = categoryArray(instance, c, &length);
        if (array != decodedGet.arrays[c] || length != decodedGet.lengths[c]) return 0;
    }
    return 1;
}

// Decodes the references of a get that found them all valid.
static void storeDecoding(Fmi1Instance* instance, const fmiValueReference vr[], size_t nvr) {
    // (Marked, every get checks what it delivers: none is decoded.)
    if (instance->nonFiniteSet) return;
    if (decodeValidReferences(&decodedGet, instance, vr, nvr)) decodedGet.instance = instance;
}

void markNonFiniteSet(Fmi1Instance* instance) {
    instance->nonFiniteSet = 1;
    // The decoded get delivers unchecked: from now on every get is undecoded.
    decodedGet.instance = NULL;
}

// Gets; exactly one of the three outputs is given. A refused get still
// leaves defined values: the stored ones, 0 where a reference names none.
static fmiStatus getNumeric(Fmi1Instance* instance, const FmiAccessKind* kind,
                            const fmiValueReference vr[], size_t nvr, double* reals,
                            int32_t* integers, fmiBoolean* booleans) {
    int32_t level = highestReferenceLevel(vr, nvr);
    if (instance->levelDone < level) {
        int32_t QiErr = callDsblock(instance, level, NULL);
        if (QiErr != 0) {
            fmiStatus status = QiErr == 1 && reals != NULL ? fmiDiscard : fmiError;
            instanceMessage(instance, status, "%s: dsblock_ failed, QiErr = %d", kind->getName,
                            QiErr);
            deliver(instance, vr, 0, nvr, reals, integers, booleans);
            return status;
        }
    }
    for (size_t i = 0; i < nvr; i++) {
        // Each reference decoded once; values delivered before a refused
        // one stay delivered.
        const double* stored = referencedValue(instance, vr[i]);
        if (stored == NULL)
            return refuseReference(instance, kind, vr, i, nvr, reals, integers, booleans);
        deliverValue(i, *stored, reals, integers, booleans);
    }
    if (reals != NULL) storeDecoding(instance, vr, nvr);
    return fmiOK;
}

fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[]) {
    CHECK_CALL(c, callGetReal);
    CHECK_ARRAY(vr, nvr, "fmiGetReal");
    CHECK_ARRAY(value, nvr, "fmiGetReal");
    // A host reads the same references after every step: with the model
    // evaluated as far as they need, the values alone. (A marked instance
    // has no decoding, markNonFiniteSet.)
    if (decodingCurrent(instance, vr, nvr) && instance->levelDone >= decodedGet.level) {
        readDecodedValues(&decodedGet, value, nvr);
        return fmiOK;
    }
    fmiStatus status = getNumeric(instance, &realAccess, vr, nvr, value, NULL, NULL);
    if (instance->nonFiniteSet) return checkedGetReal(instance, status, vr, nvr, value);
    return status;
}

fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiInteger value[]) {
    CHECK_CALL(c, callGetInteger);
    CHECK_ARRAY(vr, nvr, "fmiGetInteger");
    CHECK_ARRAY(value, nvr, "fmiGetInteger");
    return getNumeric(instance, &integerAccess, vr, nvr, NULL, value, NULL);
}

fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiBoolean value[]) {
    CHECK_CALL(c, callGetBoolean);
    CHECK_ARRAY(vr, nvr, "fmiGetBoolean");
    CHECK_ARRAY(value, nvr, "fmiGetBoolean");
    return getNumeric(instance, &booleanAccess, vr, nvr, NULL, NULL, value);
}

fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       fmiString value[]) {
    CHECK_CALL(c, callGetString);
    CHECK_ARRAY(vr, nvr, "fmiGetString");
    CHECK_ARRAY(value, nvr, "fmiGetString");
    // The model has no string variables: an empty call asks for nothing and
    // is answered fmiOK, as standard hosts require of it.
    if (nvr == 0) return fmiOK;
    // The refusal still leaves the host something defined to read.
    for (size_t i = 0; i < nvr; i++) value[i] = "";
    instanceMessage(instance, fmiDiscard, "fmiGetString: not supported");
    return fmiDiscard;
}

// May a reference of this category be written in the current state?
static int writableNow(const Fmi1Instance* instance, uint32_t category) {
    switch (category) {
        case derivativeVariable:
        case outputVariable:
        case auxiliaryVariable: return instance->state == fmi1Instantiated;
        default: return 1;
    }
}

// Sets; exactly one of the three inputs is given.
static fmiStatus setNumeric(Fmi1Instance* instance, const FmiAccessKind* kind,
                            const fmiValueReference vr[], size_t nvr, const double* reals,
                            const int32_t* integers, const fmiBoolean* booleans) {
    const char* name = kind->setName;
    for (size_t i = 0; i < nvr; i++) {
        double* stored = referencedValue(instance, vr[i]);
        // References before a refused one stay stored.
        if (stored == NULL) {
            instanceMessage(instance, fmiError, "%s: cannot set #%c%u#  ", name, kind->escape,
                            vr[i]);
            return fmiError;
        }
        uint32_t category = referenceCategory(vr[i]);
        if (!writableNow(instance, category)) {
            instanceMessage(instance, fmiError, "%s: may not change #%c%u# after initialization",
                            name, kind->escape, vr[i]);
            return fmiError;
        }
        *stored = reals != NULL      ? reals[i]
                  : integers != NULL ? (double)integers[i]
                                     : (double)(signed char)booleans[i];
        if (notFinite(*stored)) markNonFiniteSet(instance);
        if (category == inputVariable && instance->isCoSimulation)
            cosimRecordInputChange(instance, referenceIndex(vr[i]));
    }
    instance->levelDone = 0;
    instance->inputsChanged = 1;
    return fmiOK;
}

fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                     const fmiReal value[]) {
    CHECK_CALL(c, callSetReal);
    CHECK_ARRAY(vr, nvr, "fmiSetReal");
    CHECK_ARRAY(value, nvr, "fmiSetReal");
    return setNumeric(instance, &realAccess, vr, nvr, value, NULL, NULL);
}

fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiInteger value[]) {
    CHECK_CALL(c, callSetInteger);
    CHECK_ARRAY(vr, nvr, "fmiSetInteger");
    CHECK_ARRAY(value, nvr, "fmiSetInteger");
    return setNumeric(instance, &integerAccess, vr, nvr, NULL, value, NULL);
}

fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiBoolean value[]) {
    CHECK_CALL(c, callSetBoolean);
    CHECK_ARRAY(vr, nvr, "fmiSetBoolean");
    CHECK_ARRAY(value, nvr, "fmiSetBoolean");
    return setNumeric(instance, &booleanAccess, vr, nvr, NULL, NULL, value);
}

fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       const fmiString value[]) {
    CHECK_CALL(c, callSetString);
    CHECK_ARRAY(vr, nvr, "fmiSetString");
    CHECK_ARRAY(value, nvr, "fmiSetString");
    // An empty call changes nothing: fmiOK, as for the other sets.
    if (nvr == 0) return fmiOK;
    instanceMessage(instance, fmiDiscard, "fmiSetString: not supported");
    return fmiDiscard;
}
