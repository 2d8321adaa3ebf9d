// Variable access by value reference: the index in bits 0-23, the category
// in bits 24-27 and the required request level in bits 28-31.
//
// Integer and Boolean values are stored as doubles. Reading one back
// truncates toward zero and saturates: NaN reads as 0, values beyond the
// 32-bit range read as INT32_MAX or INT32_MIN.
//
// A set checks every reference before it writes any, so a refused set
// leaves the instance's values as they were. A get evaluates first and then
// delivers in order up to the first reference that names nothing; only a
// level above 3 is refused before the model is called with it. Before
// initialization a get checks every reference and evaluates nothing.
// A reference whose index lies beyond its array, or whose level is above 3,
// is refused like a reference of an invalid category.
//
// A get that is refused or fails still leaves defined values in every
// element it did not deliver, so that a careless host reads no garbage:
// the stored value where the reference names one, else 0; for strings the
// library's empty text.
#include <string.h>

#include "dsblock5.h"
#include "fmi2CallRules.h"
#include "fmi2Cosim.h"
#include "messages.h"
#include "fmi2Instance.h"
#include "fmi2ModelCall.h"
#include "fmiCheckedResults.h"

enum { highestLevel = requestEventStart };

#ifdef SIM_FMI2_RC1
enum { invalidReferenceStatus = fmiWarning, compareOnSet = 0, checkGetState = 0 };
#else
enum { invalidReferenceStatus = fmiError, compareOnSet = 1, checkGetState = 1 };
#endif

// The stored value of a real-valued reference; NULL when it names nothing.
// Inline: every get of every output passes here.
static inline __attribute__((always_inline)) double* referencedValue(FmuInstance* instance,
                                                                     fmiValueReference vr) {
    size_t length = 0;
    double* array = categoryArray(instance, referenceCategory(vr), &length);
    if (array == NULL || referenceIndex(vr) >= length || referenceLevel(vr) > highestLevel)
        return NULL;
    return &array[referenceIndex(vr)];
}

#ifndef SIM_FMI2_RC1
static char* referencedSlot(FmuInstance* instance, fmiValueReference vr) {
    if (referenceCategory(vr) != stringParameterVariable || instance->sp == NULL ||
        referenceIndex(vr) >= instance->nsp || referenceLevel(vr) > highestLevel)
        return NULL;
    return instance->sp[referenceIndex(vr)];
}

static size_t firstInvalidSlot(FmuInstance* instance, const fmiValueReference vr[], size_t nvr) {
    for (size_t i = 0; i < nvr; i++)
        if (referencedSlot(instance, vr[i]) == NULL) return i;
    return nvr;
}
#endif

// What a refused string get delivers: the library's own empty text.
static const char noText[] = "";

// Reported whatever the logging setting: the first form answers a warning,
// which its threshold would drop, and the host must learn which reference.
static fmiStatus invalidReference(FmuInstance* instance, const char* name, const char* action,
                                  char escape, fmiValueReference vr, const char* tail) {
    instanceReport(instance, invalidReferenceStatus, "%s: cannot %s #%c%u#%s", name, action, escape,
                   vr, tail);
    if ((int)invalidReferenceStatus == (int)fmiError) return enterErrorState(instance);
    return fmiWarning;
}

static fmiStatus refuseGet(FmuInstance* instance, const char* name) {
    instanceMessage(instance, fmiWarning, "%s: Not allowed before call of %s", name,
                    "fmiEnterInitializationMode");
    return fmiWarning;
}

// Steps shared by every get: state check, evaluation up to the highest
// level of the references. Answers fmiOK when the values may be read.
// A get's failed evaluation: reported, and answered.
static __attribute__((noinline)) fmiStatus getEvaluationFailed(FmuInstance* instance,
                                                               const char* name, int32_t QiErr,
                                                               int discardOnError) {
    if (QiErr == 1 && discardOnError) {
        logHeldModelError(instance, fmiDiscard);
        instanceMessage(instance, fmiDiscard, "%s: dsblock_ failed, QiErr = %d", name, QiErr);
        return fmiDiscard;
    }
    reportModelCallFailure(instance, name, QiErr);
    return enterErrorState(instance);
}

// Inline: a host's every get passes here, and mostly finds nothing to do
// or one evaluation.
static inline __attribute__((always_inline)) fmiStatus prepareGetAtLevel(FmuInstance* instance,
                                                                         const char* name,
                                                                         int32_t level,
                                                                         int discardOnError) {
    if (checkGetState && instance->instanceState == stateInstantiated)
        return refuseGet(instance, name);
    if (instance->levelDone < level || instance->instanceState == stateInitializationMode) {
        int32_t QiErr = evaluateModel(instance, level, NULL);
        if (QiErr != 0) return getEvaluationFailed(instance, name, QiErr, discardOnError);
    }
    return fmiOK;
}

#ifndef SIM_FMI2_RC1
static fmiStatus prepareGet(FmuInstance* instance, const char* name, const fmiValueReference vr[],
                            size_t nvr, int discardOnError) {
    return prepareGetAtLevel(instance, name, highestReferenceLevel(vr, nvr), discardOnError);
}

// The first reference whose level is no request of the model, or nvr.
static size_t firstInvalidLevel(const fmiValueReference vr[], size_t nvr) {
    for (size_t i = 0; i < nvr; i++)
        if (referenceLevel(vr[i]) > highestLevel) return i;
    return nvr;
}
#endif

// firstInvalidLevel and, when there is none, the highest level in one pass
// (a host reads its outputs at every communication point).
static size_t firstInvalidLevelAndHighest(const fmiValueReference vr[], size_t nvr,
                                          int32_t* highest) {
    int32_t level = 0;
    for (size_t i = 0; i < nvr; i++) {
        int32_t l = referenceLevel(vr[i]);
        if (l > highestLevel) return i;
        if (l > level) level = l;
    }
    *highest = level;
    return nvr;
}

// Defined values for the elements from `first` on that a get did not
// deliver: the stored value where the reference names one, else 0.
static void fillUndelivered(FmuInstance* instance, const fmiValueReference vr[], size_t nvr,
                            size_t first, double* reals, int32_t* integers) {
    for (size_t i = first; i < nvr; i++) {
        const double* stored = referencedValue(instance, vr[i]);
        double value = stored != NULL ? *stored : 0.0;
        if (reals != NULL)
            reals[i] = value;
        else
            integers[i] = saturatingInteger(value);
    }
}

// The first reference that names no real-valued variable, or nvr.
static size_t firstInvalidReference(FmuInstance* instance, const fmiValueReference vr[],
                                    size_t nvr) {
    for (size_t i = 0; i < nvr; i++)
        if (referencedValue(instance, vr[i]) == NULL) return i;
    return nvr;
}

// The references of the last real get that delivered every value.
static DecodedReferences decodedGet;

void markNonFiniteSet(FmuInstance* instance) {
    instance->nonFiniteSet = 1;
    // The host's gets are checked from now on: none of them is decoded.
    decodedGet.instance = NULL;
}

// The instance's fields that hold a category's array and its length (the
// same fields as categoryArray reads).
struct CategoryFields {
    double* const* array;
    const size_t* length;
};

static int categoryFields(FmuInstance* instance, uint32_t category, CategoryFields* fields) {
    switch (category) {
        case parameterVariable: *fields = {&instance->dp, &instance->np}; return 1;
        case stateVariable: *fields = {&instance->x, &instance->nx}; return 1;
        case derivativeVariable: *fields = {&instance->xd, &instance->nx}; return 1;
        case outputVariable: *fields = {&instance->y, &instance->ny}; return 1;
        case inputVariable: *fields = {&instance->u, &instance->nu}; return 1;
        case auxiliaryVariable: *fields = {&instance->w, &instance->nw}; return 1;
        default: return 0;
    }
}

// For each category of the decoding: where the instance holds its array and
// length, and what they were. (Fields of the decoded instance, read only
// while it is the instance of the get.)
static struct {
    CategoryFields fields;
    const double* array;
    size_t length;
} decodedFields[decodedCategoryLimit];
static size_t decodedFieldCount = 0;

// The decoding still holds: the same references and, for every category
// they name, the same array.
static inline __attribute__((always_inline)) int decodingCurrent(FmuInstance* instance,
                                                                 const fmiValueReference vr[],
                                                                 size_t nvr) {
    if (!decodedReferencesMatch(&decodedGet, instance, vr, nvr)) return 0;
    for (size_t k = 0; k < decodedFieldCount; k++)
        if (*decodedFields[k].fields.array != decodedFields[k].array ||
            *decodedFields[k].fields.length != decodedFields[k].length)
            return 0;
    return 1;
}

// Decodes the references of a get that found them all valid.
static void storeDecoding(FmuInstance* instance, const fmiValueReference vr[], size_t nvr) {
    if (instance->nonFiniteSet) return;
    if (!decodeValidReferences(&decodedGet, instance, vr, nvr)) return;
    // A category without fields names nothing: such a get is not decoded.
    decodedFieldCount = 0;
    for (uint32_t m = decodedGet.categories; m != 0; m &= m - 1) {
        uint32_t c = (uint32_t)__builtin_ctz(m);
        CategoryFields fields;
        if (!categoryFields(instance, c, &fields)) return;
        decodedFields[decodedFieldCount].fields = fields;
        decodedFields[decodedFieldCount].array = decodedGet.arrays[c];
        decodedFields[decodedFieldCount].length = decodedGet.lengths[c];
        decodedFieldCount += 1;
    }
    decodedGet.instance = instance;
}

// Gets of the numeric kinds; exactly one of the two outputs is given.
static fmiStatus getNumeric(FmuInstance* instance, const FmiAccessKind* kind,
                            const fmiValueReference vr[], size_t nvr, double* reals,
                            int32_t* integers) {
    const char* name = kind->getName;
    // Invalid references are refused in every state, before anything else.
    int32_t level = 0;
    size_t bad = checkGetState && instance->instanceState == stateInstantiated
                     ? firstInvalidReference(instance, vr, nvr)
                     : firstInvalidLevelAndHighest(vr, nvr, &level);
    if (bad < nvr) {
        fillUndelivered(instance, vr, nvr, 0, reals, integers);
        return invalidReference(instance, name, "get", kind->escape, vr[bad], "");
    }
    // (Refused before initialization, where the level is not needed.)
    fmiStatus status = prepareGetAtLevel(instance, name, level, reals != NULL);
    if (status != fmiOK) {
        fillUndelivered(instance, vr, nvr, 0, reals, integers);
        return status;
    }
    if (reals != NULL && !messageShown(instance, fmiOK)) {
        // A host reads outputs at every communication point: with nothing
        // to log, the values alone (nothing in this loop calls out).
        for (size_t i = 0; i < nvr; i++) {
            const double* stored = referencedValue(instance, vr[i]);
            if (stored == NULL) {
                fillUndelivered(instance, vr, nvr, i, reals, integers);
                return invalidReference(instance, name, "get", kind->escape, vr[i], "");
            }
            reals[i] = *stored;
        }
        storeDecoding(instance, vr, nvr);
        return fmiOK;
    }
    for (size_t i = 0; i < nvr; i++) {
        const double* stored = referencedValue(instance, vr[i]);
        // Values delivered before an invalid reference stay delivered.
        if (stored == NULL) {
            fillUndelivered(instance, vr, nvr, i, reals, integers);
            return invalidReference(instance, name, "get", kind->escape, vr[i], "");
        }
        double value = *stored;
        // No call for messages that would be dropped.
        int logged = messageShown(instance, fmiOK);
        if (reals != NULL) {
            reals[i] = value;
            if (logged)
                instanceMessage(instance, fmiOK, "%s: #%c%u# = %g", name, kind->escape, vr[i],
                                value);
        } else {
            integers[i] = saturatingInteger(value);
            if (logged)
                instanceMessage(instance, fmiOK, "%s: #%c%u# = %g", name, kind->escape, vr[i],
                                (double)integers[i]);
        }
    }
    return fmiOK;
}

// A get that is not the decoded one, apart: its frame is not the common
// case's. A checked one (the host's) after a value that is no number was
// set has the values it delivered checked (fmiCheckedResults.h); no such
// get is decoded (markNonFiniteSet, storeDecoding), so the common case does
// not test the mark.
static __attribute__((noinline)) fmiStatus undecodedGetReal(FmuInstance* instance,
                                                            const fmiValueReference vr[],
                                                            size_t nvr, double value[],
                                                            bool checked) {
    fmiStatus status = getNumeric(instance, &realAccess, vr, nvr, value, NULL);
    if (checked && instance->nonFiniteSet) return checkedGetReal(instance, status, vr, nvr, value);
    return status;
}

// The decoded get's failed evaluation: reported and answered as
// prepareGetAtLevel's, with defined values delivered.
static __attribute__((noinline)) fmiStatus decodedGetFailed(FmuInstance* instance,
                                                            const fmiValueReference vr[],
                                                            size_t nvr, double value[],
                                                            int32_t QiErr) {
    fmiStatus status = getEvaluationFailed(instance, realAccess.getName, QiErr, 1);
    fillUndelivered(instance, vr, nvr, 0, value, NULL);
    return status;
}

// The real get: the host's is checked, the directional derivative's own
// gets are not.
static inline __attribute__((always_inline)) fmiStatus getReal(FmuInstance* instance,
                                                               const fmiValueReference vr[],
                                                               size_t nvr, double value[],
                                                               bool checked) {
    if (messageShown(instance, fmiOK) ||
        (checkGetState && instance->instanceState == stateInstantiated) ||
        !decodingCurrent(instance, vr, nvr))
        return undecodedGetReal(instance, vr, nvr, value, checked);
    // The references of the last get, all valid: evaluated as far as they
    // need, then read where they were found (prepareGetAtLevel past its
    // state check, which the test above made).
    if (instance->levelDone < decodedGet.level ||
        instance->instanceState == stateInitializationMode) {
        int32_t QiErr = evaluateModel(instance, decodedGet.level, NULL);
        if (QiErr != 0) return decodedGetFailed(instance, vr, nvr, value, QiErr);
    }
    readDecodedValues(&decodedGet, value, nvr);
    return fmiOK;
}

fmiStatus instanceGetReal(FmuInstance* instance, const fmiValueReference vr[], size_t nvr,
                          double value[]) {
    return getReal(instance, vr, nvr, value, false);
}

fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[]) {
    CHECK_CALL(c, callGetReal);
    CHECK_ARRAY(vr, nvr, "fmiGetReal");
    CHECK_ARRAY(value, nvr, "fmiGetReal");
    return getReal(instance, vr, nvr, value, true);
}

fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiInteger value[]) {
    CHECK_CALL(c, callGetInteger);
    CHECK_ARRAY(vr, nvr, "fmiGetInteger");
    CHECK_ARRAY(value, nvr, "fmiGetInteger");
    int32_t dummy = 0;
    return getNumeric(instance, &integerAccess, vr, nvr, NULL, value != NULL ? value : &dummy);
}

fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiBoolean value[]) {
    CHECK_CALL(c, callGetBoolean);
    CHECK_ARRAY(vr, nvr, "fmiGetBoolean");
    CHECK_ARRAY(value, nvr, "fmiGetBoolean");
    int32_t dummy = 0;
    return getNumeric(instance, &booleanAccess, vr, nvr, NULL, value != NULL ? value : &dummy);
}

fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       fmiString value[]) {
    static const char* const name = "fmiGetString";
    CHECK_CALL(c, callGetString);
    CHECK_ARRAY(vr, nvr, name);
    CHECK_ARRAY(value, nvr, name);
#ifdef SIM_FMI2_RC1
    for (size_t i = 0; i < nvr; i++) value[i] = noText;
    instanceMessage(instance, fmiWarning, "fmiGetString: not supported");
    return fmiDiscard;
#else
    // Invalid references are refused in every state, before anything else.
    size_t bad = instance->instanceState == stateInstantiated ? firstInvalidSlot(instance, vr, nvr)
                                                              : firstInvalidLevel(vr, nvr);
    if (bad < nvr) {
        for (size_t k = 0; k < nvr; k++) value[k] = noText;
        return invalidReference(instance, name, "get", 's', vr[bad], "");
    }
    fmiStatus status = prepareGet(instance, name, vr, nvr, 0);
    if (status != fmiOK) {
        for (size_t k = 0; k < nvr; k++) value[k] = noText;
        return status;
    }
    for (size_t i = 0; i < nvr; i++) {
        char* slot = referencedSlot(instance, vr[i]);
        if (slot == NULL) {
            for (size_t k = i; k < nvr; k++) value[k] = noText;
            return invalidReference(instance, name, "get", 's', vr[i], "");
        }
        value[i] = slot;
        instanceMessage(instance, fmiOK, "%s: #s%u# = %s", name, vr[i], value[i]);
    }
    instanceMessage(instance, fmiWarning, "fmiGetString: not supported");
    return fmiWarning;
#endif
}

// May a reference of this category be written in the current state?
static int writableNow(FmuInstance* instance, uint32_t category) {
    switch (category) {
        case derivativeVariable:
        case outputVariable: return instance->instanceState == stateInstantiated;
        case auxiliaryVariable: return instance->instanceState <= stateInitializationMode;
        default: return 1;
    }
}

// Sets of the numeric kinds; exactly one of the two inputs is given.
static fmiStatus setNumeric(FmuInstance* instance, const FmiAccessKind* kind,
                            const fmiValueReference vr[], size_t nvr, const double* reals,
                            const int32_t* integers) {
    const char* name = kind->setName;
    if (compareOnSet && nvr == 0) return fmiOK;
    for (size_t i = 0; i < nvr; i++) {
        if (referencedValue(instance, vr[i]) == NULL)
            return invalidReference(instance, name, "set", kind->escape, vr[i], "  ");
        if (!writableNow(instance, referenceCategory(vr[i]))) {
            instanceMessage(instance, fmiWarning, "%s: may not change #%c%u# at this stage", name,
                            kind->escape, vr[i]);
            return fmiWarning;
        }
    }
    int changed = 0;
    for (size_t i = 0; i < nvr; i++) {
        double value = reals != NULL ? reals[i] : (double)integers[i];
        double* stored = referencedValue(instance, vr[i]);
        if (notFinite(value)) markNonFiniteSet(instance);
        // NaN differs from everything, itself included.
        if (!compareOnSet || !(*stored == value)) {
            *stored = value;
            changed = 1;
            uint32_t category = referenceCategory(vr[i]);
            if (category == parameterVariable) instance->simulationInfo[simChangeCounter] += 1;
            if (category == inputVariable && instance->fmuType == fmiCoSimulation)
                cosimRecordInputChange(instance, referenceIndex(vr[i]));
        }
        if (messageShown(instance, fmiOK))
            instanceMessage(instance, fmiOK, "%s: #%c%u# = %g", name, kind->escape, vr[i], value);
    }
    if (changed || !compareOnSet) {
        instance->levelDone = 0;
        instance->eventUpdatePending = 1;
    }
    return fmiOK;
}

fmiStatus instanceSetReal(FmuInstance* instance, const fmiValueReference vr[], size_t nvr,
                          const double value[]) {
    return setNumeric(instance, &realAccess, vr, nvr, value, NULL);
}

fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                     const fmiReal value[]) {
    CHECK_CALL(c, callSetReal);
    CHECK_ARRAY(vr, nvr, "fmiSetReal");
    CHECK_ARRAY(value, nvr, "fmiSetReal");
    return instanceSetReal(instance, vr, nvr, value);
}

fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiInteger value[]) {
    CHECK_CALL(c, callSetInteger);
    CHECK_ARRAY(vr, nvr, "fmiSetInteger");
    CHECK_ARRAY(value, nvr, "fmiSetInteger");
    static const int32_t none = 0;
    return setNumeric(instance, &integerAccess, vr, nvr, NULL, value != NULL ? value : &none);
}

fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiBoolean value[]) {
    CHECK_CALL(c, callSetBoolean);
    CHECK_ARRAY(vr, nvr, "fmiSetBoolean");
    CHECK_ARRAY(value, nvr, "fmiSetBoolean");
    static const int32_t none = 0;
    return setNumeric(instance, &booleanAccess, vr, nvr, NULL, value != NULL ? value : &none);
}

fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       const fmiString value[]) {
    static const char* const name = "fmiSetString";
    CHECK_CALL(c, callSetString);
    CHECK_ARRAY(vr, nvr, name);
    CHECK_ARRAY(value, nvr, name);
#ifdef SIM_FMI2_RC1
    instanceMessage(instance, fmiWarning, "fmiSetString: not supported");
    return fmiDiscard;
#else
    for (size_t i = 0; i < nvr; i++) {
        if (referencedSlot(instance, vr[i]) == NULL)
            return invalidReference(instance, name, "set", 's', vr[i], "  ");
        if (value[i] == NULL) return nullArgument(instance, name, "value[i]");
    }
    for (size_t i = 0; i < nvr; i++) {
        char* slot = referencedSlot(instance, vr[i]);
        // The host may hand back a slot it got from fmiGetString.
        size_t length = strnlen(value[i], stringSlotSize - 1);
        memmove(slot, value[i], length);
        memset(slot + length, 0, stringSlotSize - length);
        instance->simulationInfo[simChangeCounter] += 1;
        instanceMessage(instance, fmiOK, "%s: #s%u# = %s", name, vr[i], value[i]);
    }
    return fmiOK;
#endif
}
