// Variable access by value reference (index in bits 0-23, category in bits
// 24-27, required request level in bits 28-31).
//
// Integer and Boolean values are stored as doubles; reading one back
// truncates toward zero and saturates (NaN reads as 0). A reference whose
// index lies beyond its array is refused like one of an unknown category.
#include "fmi1Cosim.h"
#include "fmi1Instance.h"
#include "fmiCommon.h"

enum {
    parameterVariable = 1,
    stateVariable = 2,
    derivativeVariable = 3,
    outputVariable = 4,
    inputVariable = 5,
    auxiliaryVariable = 6
};

// The stored value a reference names; NULL when it names none.
static double* referencedValue(Fmi1Instance* instance, fmiValueReference vr) {
    double* array = NULL;
    size_t length = 0;
    switch (referenceCategory(vr)) {
    case parameterVariable: array = instance->dp, length = instance->np; break;
    case stateVariable: array = instance->x, length = instance->nx; break;
    case derivativeVariable: array = instance->xd, length = instance->nx; break;
    case outputVariable: array = instance->y, length = instance->ny; break;
    case inputVariable: array = instance->u, length = instance->nu; break;
    case auxiliaryVariable: array = instance->w, length = instance->nw; break;
    default: return NULL;
    }
    if (referenceIndex(vr) >= length) return NULL;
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

// Delivers entries from..nvr-1: the stored value, or 0 for a reference
// that names none.
static void deliver(Fmi1Instance* instance, const fmiValueReference vr[], size_t from,
                    size_t nvr, double* reals, int32_t* integers, fmiBoolean* booleans) {
    for (size_t i = from; i < nvr; i++) {
        const double* stored = referencedValue(instance, vr[i]);
        double value = stored != NULL ? *stored : 0.0;
        if (reals != NULL)
            reals[i] = value;
        else if (integers != NULL)
            integers[i] = saturatingInteger(value);
        else
            booleans[i] = booleanByte(value);
    }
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
        // Values delivered before it stay delivered.
        if (referencedValue(instance, vr[i]) == NULL) {
            instanceMessage(instance, fmiError, "%s: cannot get %c#%u#", kind->getName,
                            kind->escape, vr[i]);
            deliver(instance, vr, i, nvr, reals, integers, booleans);
            return fmiError;
        }
        deliver(instance, vr, i, i + 1, reals, integers, booleans);
    }
    return fmiOK;
}

fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                     fmiReal value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiGetReal");
    CHECK_ARRAY(value, nvr, "fmiGetReal");
    return getNumeric(instance, &realAccess, vr, nvr, value, NULL, NULL);
}

fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiInteger value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiGetInteger");
    CHECK_ARRAY(value, nvr, "fmiGetInteger");
    return getNumeric(instance, &integerAccess, vr, nvr, NULL, value, NULL);
}

fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        fmiBoolean value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiGetBoolean");
    CHECK_ARRAY(value, nvr, "fmiGetBoolean");
    return getNumeric(instance, &booleanAccess, vr, nvr, NULL, NULL, value);
}

fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       fmiString value[]) {
    CHECK_INSTANCE(c);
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
        if (category == inputVariable && instance->isCoSimulation)
            cosimRecordInputChange(instance, referenceIndex(vr[i]));
    }
    instance->levelDone = 0;
    instance->inputsChanged = 1;
    return fmiOK;
}

fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                     const fmiReal value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiSetReal");
    CHECK_ARRAY(value, nvr, "fmiSetReal");
    return setNumeric(instance, &realAccess, vr, nvr, value, NULL, NULL);
}

fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiInteger value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiSetInteger");
    CHECK_ARRAY(value, nvr, "fmiSetInteger");
    return setNumeric(instance, &integerAccess, vr, nvr, NULL, value, NULL);
}

fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                        const fmiBoolean value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiSetBoolean");
    CHECK_ARRAY(value, nvr, "fmiSetBoolean");
    return setNumeric(instance, &booleanAccess, vr, nvr, NULL, NULL, value);
}

fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                       const fmiString value[]) {
    CHECK_INSTANCE(c);
    CHECK_ARRAY(vr, nvr, "fmiSetString");
    CHECK_ARRAY(value, nvr, "fmiSetString");
    // An empty call changes nothing: fmiOK, as for the other sets.
    if (nvr == 0) return fmiOK;
    instanceMessage(instance, fmiDiscard, "fmiSetString: not supported");
    return fmiDiscard;
}
