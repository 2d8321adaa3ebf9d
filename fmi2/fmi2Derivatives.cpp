// Directional derivatives, and the input and output derivatives of
// co-simulation.
#include "fmi2CallRules.h"
#include "fmi2Derivatives.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "dsblock5.h"
#include "fmi2Cosim.h"
#include "fmi2Instance.h"
#include "fmiCheckedResults.h"

// Turns seeds on known variables into derivatives of unknown ones, and exchanges input and output
// derivatives with the co-simulation integrator. fmiGetDirectionalDerivative zeroes the result and
// lets one of two paths add to it: matrices filled by the model when modelJacobianSupplied is set,
// otherwise central differences. The difference path varies the live instance, so it runs between
// a snapshot and its restore. The two co-simulation calls share one set of refusals, then check
// every element before they store or estimate anything. Work vectors and matrices stay on the
// instance between calls and are replaced only when too small.
int32_t modelJacobianSupplied = 0;
ModelJacobianSet ModelJacobians = {NULL, NULL, NULL, NULL, 0, 0};

#ifdef SIM_FMI2_RC1
// In this form misuse is answered with a warning, and the special handling of the instantiated
// state below is switched off, because every test of it starts with !firstCandidate.
enum { firstCandidate = 1, misuseStatus = fmiWarning };
#else
// Here misuse is an error, so misuse() also moves the instance into its error state.
enum { firstCandidate = 0, misuseStatus = fmiError };
#endif

static const char* const directionalName = "fmiGetDirectionalDerivative";

// Makes `*array` hold at least `count` doubles; 1 when that fails.
static int growVector(FmuInstance* instance, double** array, size_t count, int grow) {
    // The caller decides whether to grow, since one capacity may cover several arrays; without
    // growth the old array is kept and the call counts as a success.
    if (!grow) return 0;
    // The old block goes first and its contents are not carried over, so these arrays can only
    // hold scratch data that is refilled on each use.
    if (*array != NULL) instance->freeMemory(*array);
    *array = (double*)instance->allocateMemory(count, sizeof(double));
    // After a failure the pointer is NULL rather than dangling, so a later call can try again
    // without freeing the block twice.
    return *array == NULL;
}

// The stored value that a real-valued reference names; NULL when it names
// nothing (the rule of the value-reference reads).
static double* referencedReal(FmuInstance* instance, fmiValueReference vr) {
    size_t length = 0;
    double* array = NULL;
    // The category selects both the array and the length that bounds the index; states and state
    // derivatives share nx.
    switch (referenceCategory(vr)) {
        case parameterVariable:
            length = instance->np;
            array = instance->dp;
            break;
        case stateVariable:
            length = instance->nx;
            array = instance->x;
            break;
        case derivativeVariable:
            length = instance->nx;
            array = instance->xd;
            break;
        case outputVariable:
            length = instance->ny;
            array = instance->y;
            break;
        case inputVariable:
            length = instance->nu;
            array = instance->u;
            break;
        case auxiliaryVariable:
            length = instance->nw;
            array = instance->w;
            break;
        default: return NULL;
    }
    // All three tests come before the address is formed. With nx = 3, state index 2 is accepted
    // and index 3 is refused; a reference whose bits from 28 upward exceed requestEventStart is
    // refused whatever its index.
    if (array == NULL || referenceIndex(vr) >= length || (vr >> 28) > requestEventStart)
        return NULL;
    return &array[referenceIndex(vr)];
}

// What the difference evaluations may change: the values written and the
// values computed, with the level they were computed for. Restored on every
// way out, so that the next ordinary evaluation sees the instance as found.
struct EvaluationSnapshot {
    // One allocation holds the seven arrays back to back, in the order snapshotArrays lists them.
    double* block;
    int32_t levelDone;
    int32_t eventUpdatePending;
};

// Both takeSnapshot and restoreSnapshot get their order and lengths here, so the two walks through
// the block agree. An array added to the instance that an evaluation can change must be added here
// too, or it will keep its varied value.
static void snapshotArrays(FmuInstance* instance, double** arrays, size_t* counts) {
    double* source[7] = {instance->x, instance->u, instance->dp, instance->xd,
                         instance->y, instance->w, instance->z};
    size_t sizes[7] = {instance->nx, instance->nu, instance->np, instance->nx,
                       instance->ny, instance->nw, instance->ni};
    for (int k = 0; k < 7; k++) {
        arrays[k] = source[k];
        // An absent array counts as empty, whatever its nominal size, so neither copy touches a
        // NULL pointer.
        counts[k] = source[k] != NULL ? sizes[k] : 0;
    }
}

static int takeSnapshot(FmuInstance* instance, EvaluationSnapshot* snapshot) {
    double* arrays[7];
    // Starting at 1 keeps the request above zero even for an instance without variables; a NULL
    // result then means a real failure.
    size_t counts[7], total = 1;
    snapshotArrays(instance, arrays, counts);
    for (int k = 0; k < 7; k++) total += counts[k];
    snapshot->block = (double*)instance->allocateMemory(total, sizeof(double));
    if (snapshot->block == NULL) return 1;
    double* next = snapshot->block;
    for (int k = 0; k < 7; k++) {
        if (counts[k] > 0) memcpy(next, arrays[k], counts[k] * sizeof(double));
        next += counts[k];
    }
    // The level must travel with the values: computed arrays are only meaningful together with the
    // level they were evaluated for.
    snapshot->levelDone = instance->levelDone;
    snapshot->eventUpdatePending = instance->eventUpdatePending;
    return 0;
}

// Needs a snapshot that was taken successfully, and array sizes unchanged since then. It also
// frees the block, so each snapshot can be restored once.
static void restoreSnapshot(FmuInstance* instance, EvaluationSnapshot* snapshot) {
    double* arrays[7];
    size_t counts[7];
    snapshotArrays(instance, arrays, counts);
    const double* next = snapshot->block;
    for (int k = 0; k < 7; k++) {
        if (counts[k] > 0) memcpy(arrays[k], next, counts[k] * sizeof(double));
        next += counts[k];
    }
    instance->levelDone = snapshot->levelDone;
    instance->eventUpdatePending = snapshot->eventUpdatePending;
    instance->freeMemory(snapshot->block);
    snapshot->block = NULL;
}

// 1 with the first reference of the list that names no real variable in `*bad`.
static int firstUnnamed(FmuInstance* instance, const fmiValueReference refs[], size_t n,
                        fmiValueReference* bad) {
    // The scan stops at the first bad entry, so the reported reference is the earliest one in the
    // caller's order.
    for (size_t i = 0; i < n; i++) {
        if (referencedReal(instance, refs[i]) == NULL) {
            *bad = refs[i];
            return 1;
        }
    }
    return 0;
}

// Step of the central difference for known `vr` at value c: relative to the
// larger of |c| and the known's scale (a state's nominal, 1 otherwise), so
// that the model's rounding is not divided by a step far below the value.
static double differenceStep(FmuInstance* instance, fmiValueReference vr, double c) {
    double scale = 1.0;
    if (referenceCategory(vr) == stateVariable && referenceIndex(vr) < instance->nx &&
        instance->nominals != NULL) {
        // A nominal that is zero, infinite or NaN fails the next test and leaves the scale at 1; a
        // negative one counts by its magnitude.
        double nominal = fabs(instance->nominals[referenceIndex(vr)]);
        if (nominal > 0 && nominal < HUGE_VAL) scale = nominal;
    }
    if (fabs(c) > scale) scale = fabs(c);
    // The cube root of the machine epsilon, about 6.06e-6, balances the truncation error of a
    // central difference, which grows with h squared, against rounding, which grows as h shrinks.
    // With c = 0 and scale 1 the step is 6.06e-6; a state at 2 with nominal 1e5 gets about 0.61.
    return cbrt(DBL_EPSILON) * scale;
}

// Central differences through the value-reference reads and writes. Every
// evaluation runs as during the integrator's Jacobian, so that the model
// keeps its stored values (start vectors of its solvers) as it found them.
static fmiStatus centralDifferences(FmuInstance* instance, const fmiValueReference zRef[],
                                    size_t nz, const fmiValueReference vRef[], size_t nv,
                                    const double dv[], double dz[]) {
    // All base values are read before anything is varied, so each known is later moved from, and
    // put back to, its original value.
    fmiStatus status = instanceGetReal(instance, vRef, nv, instance->vRefValues);
    if (status != fmiOK) return status;
    // These values are overwritten in the loop; the read makes an unknown that cannot be fetched
    // end the call before any known has been changed.
    status = instanceGetReal(instance, zRef, nz, instance->zRefValues);
    if (status != fmiOK) return status;
    for (size_t j = 0; j < nv; j++) {
        if (dv[j] == 0.0) continue;  // a NaN seed is used
        double c = instance->vRefValues[j];
        double h = differenceStep(instance, vRef[j], c);
        double up = c + h, down = c - h;
        // zRefValues is reused for the lower sample, so two result vectors are enough.
        double* above = instance->zRefVariedValues;
        double* below = instance->zRefValues;
        // Each step runs only if the one before succeeded. A failure returns with the known still
        // varied, which is why the caller restores its snapshot whatever the status.
        status = instanceSetReal(instance, &vRef[j], 1, &up);
        if (status == fmiOK) status = instanceGetReal(instance, zRef, nz, above);
        if (status == fmiOK) status = instanceSetReal(instance, &vRef[j], 1, &down);
        if (status == fmiOK) status = instanceGetReal(instance, zRef, nz, below);
        if (status != fmiOK) return status;
        // The distance between the two points as actually stored is used instead of 2h, because c
        // + h and c - h are rounded.
        double span = up - down;
        // Contributions add up over the knowns. For z = 3v and a seed of 2, above - below is 3 *
        // span, so 6 is added.
        for (size_t i = 0; i < nz; i++) dz[i] += (above[i] - below[i]) * dv[j] / span;
        // The known goes back before the next one is varied, so each difference isn't mixed with
        // the previous variation.
        status = instanceSetReal(instance, &vRef[j], 1, &c);
        if (status != fmiOK) return status;
    }
    return fmiOK;
}

static fmiStatus finiteDifferences(FmuInstance* instance, const fmiValueReference zRef[], size_t nz,
                                   const fmiValueReference vRef[], size_t nv, const double dv[],
                                   double dz[]) {
    // zRefCapacity covers both zRefValues and zRefVariedValues, so the two are always grown
    // together.
    int growV = instance->vRefCapacity < nv;
    int growZ = instance->zRefCapacity < nz;
    // A capacity is zero while its arrays are being replaced. If one allocation fails it stays
    // zero, and the next call with a non-empty list allocates again instead of trusting a missing
    // array.
    if (growV) instance->vRefCapacity = 0;
    if (growZ) instance->zRefCapacity = 0;
    int failed = growVector(instance, &instance->vRefValues, nv, growV);
    failed |= growVector(instance, &instance->zRefValues, nz, growZ);
    failed |= growVector(instance, &instance->zRefVariedValues, nz, growZ);
    if (!failed) {
        if (growV) instance->vRefCapacity = nv;
        if (growZ) instance->zRefCapacity = nz;
    }
    EvaluationSnapshot snapshot = {NULL, 0, 0};
    // The snapshot is skipped when a vector is missing. On this exit no block is held and the
    // instance values are untouched, so there is nothing to restore.
    if (failed || takeSnapshot(instance, &snapshot)) {
        instanceMessage(instance, fmiError, "%s: memory allocation failed", directionalName);
        return enterErrorState(instance);
    }
    int32_t* jacobianEvaluation = &instance->simulationInfo[simJacobianEvaluation];
    // The flag is saved rather than cleared afterwards, so a call made while it was already set
    // leaves it set.
    int32_t outerJacobianEvaluation = *jacobianEvaluation;
    *jacobianEvaluation = 1;
    fmiStatus status = centralDifferences(instance, zRef, nz, vRef, nv, dv, dz);
    *jacobianEvaluation = outerJacobianEvaluation;
    // Runs for success and failure alike, before the status is handed back.
    restoreSnapshot(instance, &snapshot);
    return status;
}

static fmiStatus modelJacobians(FmuInstance* instance, const fmiValueReference zRef[], size_t nz,
                                const fmiValueReference vRef[], size_t nv, const double dv[],
                                double dz[]) {
    int32_t nx = 0, nnl = 0, nu = 0, ny = 0, nw = 0, np = 0, nrel = 0, zero1 = 0, zero2 = 0;
    // The sizes come from the model itself, through pointers, and they set both the allocation and
    // the column strides used below.
    dimensions_(&nx, &nnl, &nu, &ny, &nw, &np, &nrel, &zero1, &zero2);
    int32_t sizes[4] = {nx * nx, nx * nu, ny * nx, ny * nu};
    double** matrices[4] = {&instance->jacobianA, &instance->jacobianB, &instance->jacobianC,
                            &instance->jacobianD};
    int failed = 0;
    for (int k = 0; k < 4; k++) {
        // The NULL test matters for empty matrices: with nu = 0 the needed size is 0, which a
        // capacity of 0 already satisfies.
        if (instance->jacobianCapacity[k] < sizes[k] || *matrices[k] == NULL) {
            instance->jacobianCapacity[k] = 0;
            // One extra element keeps the request above zero, so an empty matrix still gets a real
            // pointer and isn't mistaken for a failed allocation.
            failed |= growVector(instance, matrices[k], (size_t)sizes[k] + 1, 1);
        }
    }
    if (failed) {
        instanceMessage(instance, fmiError, "%s: memory allocation failed", directionalName);
        return enterErrorState(instance);
    }
    for (int k = 0; k < 4; k++) instance->jacobianCapacity[k] = sizes[k];

    // The pointers must be in place before callDsblock, because the model fills the matrices
    // during that evaluation.
    ModelJacobians.stateMatrix = instance->jacobianA;
    ModelJacobians.inputMatrix = instance->jacobianB;
    ModelJacobians.outputMatrix = instance->jacobianC;
    ModelJacobians.feedthroughMatrix = instance->jacobianD;
    ModelJacobians.nx = nx;
    ModelJacobians.ny = ny;
    int32_t QiErr = callDsblock(instance, requestDerivatives, directionalName, NULL);
    // Cleared before the result is tested, so a failed evaluation doesn't leave pointers to this
    // instance's matrices behind.
    memset(&ModelJacobians, 0, sizeof ModelJacobians);
    if (QiErr != 0) return enterErrorState(instance);

    for (size_t j = 0; j < nv; j++) {
        if (dv[j] == 0.0) continue;
        uint32_t vIndex = referenceIndex(vRef[j]);
        uint32_t vCategory = referenceCategory(vRef[j]);
        const double* derivativeMatrix;
        const double* outputMatrix;
        // The kind of known picks a pair of matrices, one for derivative unknowns and one for
        // output unknowns; vIndex is then the column in both.
        if (vCategory == stateVariable && vIndex < (uint32_t)nx) {
            derivativeMatrix = instance->jacobianA;
            outputMatrix = instance->jacobianC;
        } else if (vCategory == inputVariable && vIndex < (uint32_t)nu) {
            derivativeMatrix = instance->jacobianB;
            outputMatrix = instance->jacobianD;
        } else {
            instanceMessage(instance, fmiError, "%s: v_ref[%d] refers neither to state nor input",
                            directionalName, (int)j);
            return enterErrorState(instance);
        }
        for (size_t i = 0; i < nz; i++) {
            uint32_t zIndex = referenceIndex(zRef[i]);
            uint32_t zCategory = referenceCategory(zRef[i]);
            if (zCategory == derivativeVariable && zIndex < (uint32_t)nx) {
                // Column-major access: with nx = 3, derivative 1 by state 2 is element 1 + 3 * 2 =
                // 7.
                dz[i] += derivativeMatrix[zIndex + (size_t)nx * vIndex] * dv[j];
            } else if (zCategory == outputVariable && zIndex < (uint32_t)ny) {
                // The stride is ny here, the number of rows of the output matrices: with ny = 2,
                // output 1 by column 2 is element 5.
                dz[i] += outputMatrix[zIndex + (size_t)ny * vIndex] * dv[j];
            } else {
                instanceMessage(instance, fmiError,
                                "%s: z_ref[%d] refers neither to state derivative nor output",
                                directionalName, (int)i);
                return enterErrorState(instance);
            }
        }
    }
    return fmiOK;
}

fmiStatus fmiGetDirectionalDerivative(fmiComponent c, const fmiValueReference vUnknown_ref[],
                                      size_t nUnknown, const fmiValueReference vKnown_ref[],
                                      size_t nKnown, const fmiReal dvKnown[], fmiReal dvUnknown[]) {
    // Has to stay first: it introduces `instance`, which the rest of the function uses.
    CHECK_CALL(c, callGetDirectionalDerivative);
    CHECK_ARRAY(vUnknown_ref, nUnknown, directionalName);
    CHECK_ARRAY(dvUnknown, nUnknown, directionalName);
    CHECK_ARRAY(vKnown_ref, nKnown, directionalName);
    CHECK_ARRAY(dvKnown, nKnown, directionalName);
    instanceMessage(instance, fmiOK, "%s", directionalName);
    instanceMessage(instance, fmiOK, "fmiGetDirectionalDerivative");
    // Both paths only add to the result, so it must start at zero. This also gives the right
    // answer when there are no knowns.
    for (size_t i = 0; i < nUnknown; i++) dvUnknown[i] = 0.0;
    if (nUnknown == 0 || nKnown == 0) return fmiOK;
    // The reads refuse this state without looking at the references; an
    // invalid one is still an error, as in every other state.
    if (!firstCandidate && instance->instanceState == stateInstantiated) {
        fmiValueReference bad = 0;
        // Knowns are searched before unknowns, so with a bad reference in each list the one from
        // the known list is reported.
        if (firstUnnamed(instance, vKnown_ref, nKnown, &bad) ||
            firstUnnamed(instance, vUnknown_ref, nUnknown, &bad)) {
            instanceMessage(instance, fmiError, "fmiGetReal: cannot get #r%u#", bad);
            return enterErrorState(instance);
        }
    }
    fmiStatus status = modelJacobianSupplied
                           ? modelJacobians(instance, vUnknown_ref, nUnknown, vKnown_ref, nKnown,
                                            dvKnown, dvUnknown)
                           : finiteDifferences(instance, vUnknown_ref, nUnknown, vKnown_ref, nKnown,
                                               dvKnown, dvUnknown);
    if (instance->nonFiniteSet)
        return checkedDirectionalDerivative(instance, status, dvUnknown, nUnknown);
    return status;
}

static fmiStatus misuse(FmuInstance* instance) {
    // The casts compare constants of two different enum types as plain integers.
    if ((int)misuseStatus == (int)fmiError) return enterErrorState(instance);
    return fmiWarning;
}

// Refusals shared by the input and output derivatives; fmiOK when the call
// may act. `badKind` ("input" or "output") is set when a reference names no
// variable of the kind the call needs: refused before the state is looked at.
static fmiStatus derivativeCallAllowed(FmuInstance* instance, const char* name, size_t nvr,
                                       size_t count, const char* what, const char* badKind) {
    // The order of the refusals decides the answer: inline integration wins over a bad reference,
    // and the state is looked at before the count.
    if (instance->simulationInfo[simInlineIntegration] != 0) {
        instanceMessage(instance, fmiWarning, "%s is not suported with inline integration", name);
        return fmiWarning;
    }
    if (!firstCandidate && instance->instanceState == stateInstantiated) {
        // Outside the instantiated state badKind is not reported here; the callers find the same
        // reference again in their own element checks.
        if (badKind != NULL) {
            instanceMessage(instance, misuseStatus, "%s: variable is not %s", name, badKind);
            return misuse(instance);
        }
        instanceMessage(instance, fmiWarning,
                        "%s: fmiEnterInitializationMode must be called before calling %s", name,
                        name);
        return fmiWarning;
    }
    // An empty list gets a warning, not fmiOK. The upper limit counts entries, so with 3 inputs a
    // list of 4 is refused even if every reference is valid.
    if (nvr == 0 || nvr > count) {
        instanceMessage(instance, fmiWarning, "%s: invalid nvr = %d (number of %s = %d)", name,
                        (int)nvr, what, (int)count);
        return fmiWarning;
    }
    // Only a co-simulation instance that is stepping has the record.
    if (instance->integratorData == NULL) {
        instanceMessage(instance, fmiWarning, "%s: no co-simulation integrator, ignoring call",
                        name);
        return fmiWarning;
    }
    return fmiOK;
}

static int isInput(FmuInstance* instance, fmiValueReference vr) {
    // The index bound is what lets the callers use referenceIndex directly as an offset into the
    // input or output data.
    return referenceCategory(vr) == inputVariable && referenceIndex(vr) < instance->nu;
}

static int isOutput(FmuInstance* instance, fmiValueReference vr) {
    return referenceCategory(vr) == outputVariable && referenceIndex(vr) < instance->ny;
}

fmiStatus fmiSetRealInputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                     const fmiInteger order[], const fmiReal value[]) {
    static const char* const name = "fmiSetRealInputDerivatives";
    CHECK_CALL(c, callSetRealInputDerivatives);
    CHECK_ARRAY(vr, nvr, name);
    CHECK_ARRAY(order, nvr, name);
    CHECK_ARRAY(value, nvr, name);
    const char* badReference = NULL;
    for (size_t i = 0; i < nvr && badReference == NULL; i++)
        if (!isInput(instance, vr[i])) badReference = "input";
    fmiStatus status =
        derivativeCallAllowed(instance, name, nvr, instance->nu, "inputs", badReference);
    if (status != fmiOK) return status;
    // Checked as a whole first: a refused call stores nothing.
    for (size_t i = 0; i < nvr; i++) {
        // Only first derivatives are accepted. The order is tested before the kind, so an entry
        // wrong in both ways is reported for its order.
        if (order[i] != 1) {
            instanceMessage(instance, misuseStatus, "%s: derivative order %d is not supported",
                            name, (int)order[i]);
            return misuse(instance);
        }
        if (!isInput(instance, vr[i])) {
            instanceMessage(instance, misuseStatus, "%s: variable is not input", name);
            return misuse(instance);
        }
    }
    for (size_t i = 0; i < nvr; i++) {
        size_t index = referenceIndex(vr[i]);
        // A NaN or infinite value is not refused: the instance is marked and the value is still
        // handed on.
        if (notFinite(value[i])) markNonFiniteSet(instance);
        // The return value can be ignored, since its only failure is a missing integrator record,
        // which derivativeCallAllowed has ruled out.
        cosimStoreInputDerivatives(instance, &index, &value[i], 1);
    }
    instanceMessage(instance, fmiOK, "%s", name);
    return fmiOK;
}

fmiStatus fmiGetRealOutputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                      const fmiInteger order[], fmiReal value[]) {
    static const char* const name = "fmiGetRealOutputDerivatives";
    CHECK_CALL(c, callGetRealOutputDerivatives);
    CHECK_ARRAY(vr, nvr, name);
    CHECK_ARRAY(order, nvr, name);
    CHECK_ARRAY(value, nvr, name);
    // A refused call leaves defined values for the host to read.
    for (size_t i = 0; i < nvr; i++) value[i] = 0.0;
    const char* badReference = NULL;
    for (size_t i = 0; i < nvr && badReference == NULL; i++)
        if (order[i] == 1 && !isOutput(instance, vr[i])) badReference = "output";
    fmiStatus status =
        derivativeCallAllowed(instance, name, nvr, instance->ny, "outputs", badReference);
    if (status != fmiOK) return status;
    for (size_t i = 0; i < nvr; i++) {
        // Negative orders are refused here as well, under the same message as order 0.
        if (order[i] <= 0) {
            instanceMessage(instance, misuseStatus, "%s: derivative order 0 is not allowed", name);
            return misuse(instance);
        }
        // The kind is checked for order 1 only, because higher orders are answered with 0 without
        // looking at the reference.
        if (order[i] == 1 && !isOutput(instance, vr[i])) {
            instanceMessage(instance, misuseStatus, "%s: variable is not output", name);
            return misuse(instance);
        }
    }
    // Brings the outputs up to the current time before they are compared with the earlier sample.
    if (callDsblock(instance, requestOutputs, name, NULL) != 0) return enterErrorState(instance);
    const double* previous = NULL;
    double previousTime = 0.0;
    if (cosimPreviousOutputs(instance, &previous, &previousTime) != 0) {
        // Using the current values and time makes dt zero, so the loop answers first-order
        // requests with 0 and a warning.
        previous = instance->y;  // no earlier sample: no estimate
        previousTime = instance->time;
    }
    double dt = instance->time - previousTime;
    // A value delivered with a warning makes the call's answer a warning.
    fmiStatus result = fmiOK;
    for (size_t i = 0; i < nvr; i++) {
        // Higher orders give 0 without a warning, even when there is no usable interval.
        if (order[i] >= 2) {
            value[i] = 0.0;
        } else if (dt > 0) {
            size_t index = referenceIndex(vr[i]);
            // A backward difference over the last interval: an output of 4.0 at time 1.5 and 5.0
            // at time 2.0 gives 2.0.
            value[i] = (instance->y[index] - previous[index]) / dt;
        } else {
            instanceMessage(instance, fmiWarning,
                            "%s: time interval for estimate is %f, returning 0", name, dt);
            value[i] = 0.0;
            // The loop goes on, so the remaining entries are still filled in.
            result = fmiWarning;
        }
    }
    instanceMessage(instance, fmiOK, "%s", name);
    // The status is passed along so that a warning from the loop is known to the check.
    if (instance->nonFiniteSet) return checkedOutputDerivatives(instance, result, value, nvr);
    return result;
}
