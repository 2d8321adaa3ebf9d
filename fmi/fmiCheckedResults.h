// The checks of results that are no numbers (fmiCommon.h), alike in both
// interfaces but for the instance record and the answer to an error. The
// file that includes this defines before it its types and, on its record,
// errorAnswer(instance) (FMI 2.0 enters its error state, FMI 1.0 answers
// fmiError) and evaluateDerivatives(instance, name) (the model evaluated as
// far as the derivatives, failures reported under `name`; its QiErr).
//
// The first two checks (checkFiniteResults, checkedStepResults) take no
// status: they look at the instance's own results after an initialization
// or a step. Each other check takes the status of the call that delivered
// the values and answers it, or errorAnswer with the first value that is
// no number reported: a failed call's values are not looked at.
#ifndef FMICHECKEDRESULTS_H
#define FMICHECKEDRESULTS_H

#include "dsblock5.h"
#include "fmiCommon.h"

// After an initialization or a step: fmiOK, or errorAnswer with the first
// state, derivative or output that is not finite, reported under `name`.
template <typename Instance>
static fmiStatus checkFiniteResults(Instance* instance, const char* name) {
    if (!reportNonFiniteResult(instance, name, fmiError)) return fmiOK;
    return errorAnswer(instance);
}

// A step's results after the mark, evaluated as far as the derivatives if
// the host has not.
template <typename Instance>
static __attribute__((noinline)) fmiStatus checkedStepResults(Instance* instance,
                                                              const char* name) {
    if (instance->levelDone < requestDerivatives) {
        int32_t QiErr = evaluateDerivatives(instance, name);
        if (QiErr == 1) return fmiDiscard;
        if (QiErr != 0) return errorAnswer(instance);
    }
    return checkFiniteResults(instance, name);
}

// A co-simulation step's results after the mark.
template <typename Instance>
static __attribute__((noinline, cold)) fmiStatus checkedDoStep(Instance* instance,
                                                               fmiStatus status) {
    if (status != fmiOK && status != fmiWarning) return status;
    return checkFiniteResults(instance, "fmiDoStep") != fmiOK ? fmiError : status;
}

// The n values (at most count) a call hands back: element i is element i
// of `category` (reportNonFiniteArray), or, for category 0, element i of
// the host's array `arrayName`.
template <typename Instance>
static __attribute__((noinline)) fmiStatus checkedValues(Instance* instance, const char* name,
                                                         fmiStatus status, const double* values,
                                                         size_t n, size_t count, uint32_t category,
                                                         const char* arrayName) {
    if (status != fmiOK && status != fmiWarning) return status;
    if (n > count) n = count;
    if (!reportNonFiniteArray(instance, name, fmiError, values, n, category, arrayName))
        return status;
    return errorAnswer(instance);
}

template <typename Instance>
static fmiStatus checkedDerivatives(Instance* instance, fmiStatus status, const double* derivatives,
                                    size_t nx) {
    return checkedValues(instance, "fmiGetDerivatives", status, derivatives, nx, instance->nx,
                         derivativeVariable, "derivatives");
}

template <typename Instance>
static fmiStatus checkedEventIndicators(Instance* instance, fmiStatus status,
                                        const double* indicators, size_t ni) {
    return checkedValues(instance, "fmiGetEventIndicators", status, indicators, ni, instance->ni, 0,
                         "eventIndicators");
}

template <typename Instance>
static fmiStatus checkedStates(Instance* instance, fmiStatus status, const double* x, size_t nx) {
    return checkedValues(instance, "fmiGetContinuousStates", status, x, nx, instance->nx,
                         stateVariable, "x");
}

// Directional derivatives and derivatives of outputs: no variables of their
// own, named by the host's arrays.
template <typename Instance>
static fmiStatus checkedDirectionalDerivative(Instance* instance, fmiStatus status,
                                              const double* dvUnknown, size_t nUnknown) {
    return checkedValues(instance, "fmiGetDirectionalDerivative", status, dvUnknown, nUnknown,
                         nUnknown, 0, "dvUnknown");
}

template <typename Instance>
static fmiStatus checkedOutputDerivatives(Instance* instance, fmiStatus status, const double* value,
                                          size_t nvr) {
    return checkedValues(instance, "fmiGetRealOutputDerivatives", status, value, nvr, nvr, 0,
                         "value");
}

// A real get: the first result among the values (firstNonFiniteResultValue).
template <typename Instance>
static __attribute__((noinline)) fmiStatus checkedGetReal(Instance* instance, fmiStatus status,
                                                          const uint32_t* vr, size_t nvr,
                                                          const double* value) {
    if (status != fmiOK && status != fmiWarning) return status;
    if (!reportNonFiniteGet(instance, realAccess.getName, fmiError, vr, value, nvr)) return status;
    return errorAnswer(instance);
}

#endif
