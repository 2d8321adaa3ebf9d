// FMU states: copies of the instance's variables, records and the runtime's
// model data, taken and restored by hosts that step back in time.
#include <string.h>

#include "dsblock5.h"
#include "fmi2CallRules.h"
#include "fmi2Cosim.h"
#include "fmi2Instance.h"
#include "fmi2RuntimeCopy.h"

#ifdef SIM_FMI2_RC1
// Saves and restores an instance through copies that are themselves FmuInstance records, chained
// from the instance through nextStateCopy. The host's handle is the address of such a record, and
// heldState must find it in the chain before it is read, refilled or freed. A take finishes its
// allocations before it copies the instance's values; a restore puts the values back, rebuilds the
// runtime data and then makes the integrator agree with the restored state. Serialization is
// refused. With firstCandidate at 1, inline integration is turned away by the take, restore and
// free calls, and the restore runs no event update.
enum { firstCandidate = 1, serializationStatus = fmiDiscard };
#else
// firstCandidate is tested in ordinary if statements, so the branches of both forms must compile
// in either build.
enum { firstCandidate = 0, serializationStatus = fmiWarning };
#endif

static void releaseBlock(FmuInstance* instance, void* block) {
    if (block != NULL) instance->freeMemory(block);
}

// Adds at the head, so the list runs from the newest copy to the oldest.
static void linkState(FmuInstance* instance, FmuInstance* copy) {
    copy->nextStateCopy = instance->nextStateCopy;
    instance->nextStateCopy = copy;
}

static void unlinkState(FmuInstance* instance, FmuInstance* copy) {
    // link holds the address of the pointer that leads to the current record, so removing the head
    // needs no special case. The record itself is not released here.
    for (FmuInstance** link = &instance->nextStateCopy; *link != NULL;
         link = &(*link)->nextStateCopy) {
        if (*link == copy) {
            *link = copy->nextStateCopy;
            return;
        }
    }
}

// Is this a state the instance made and still holds? Compared by address
// along the instance's list: a pointer that is none of them (freed, of
// another library, no state at all) is never read.
static int heldState(const FmuInstance* instance, const void* state) {
    for (const FmuInstance* copy = instance->nextStateCopy; copy != NULL;
         copy = copy->nextStateCopy)
        if (copy == state) return 1;
    return 0;
}

// The refusal of a state the instance does not hold; the instance and the
// state stay as they were.
static fmiStatus foreignState(FmuInstance* instance, const char* name, const void* state) {
    // Only reports and returns; unlike a NULL state in fmiSetFMUstate, this does not put the
    // instance into the error state.
    instanceMessage(instance, fmiError, "%s: FMUstate %p was not made by this instance", name,
                    state);
    return fmiError;
}

// Releases everything a copy holds and the copy itself, newest first.
static void releaseState(FmuInstance* instance, FmuInstance* copy) {
    // Works on a partly allocated copy too, because releaseBlock skips NULL and a new copy starts
    // out zeroed.
    releaseBlock(instance, copy->runtimeDataCopy);
    releaseBlock(instance, copy->simulationInfo);
    releaseBlock(instance, copy->timeEvents);
    if (copy->sp != NULL) {
        // i stays one above the slot index because size_t cannot go below zero: with nsp = 3 the
        // slots 2, 1, 0 are released, and with 0 none.
        for (size_t i = copy->nsp; i > 0; i--) releaseBlock(instance, copy->sp[i - 1]);
    }
    releaseBlock(instance, copy->sp);
    releaseBlock(instance, copy->nominals);
    releaseBlock(instance, copy->z);
    releaseBlock(instance, copy->w);
    releaseBlock(instance, copy->y);
    releaseBlock(instance, copy->u);
    releaseBlock(instance, copy->dp);
    releaseBlock(instance, copy->xd);
    releaseBlock(instance, copy->x);
    instance->freeMemory(copy);
}

void releaseAllStateCopies(FmuInstance* instance) {
    while (instance->nextStateCopy != NULL) {
        FmuInstance* copy = instance->nextStateCopy;
        // The head moves on before the release, since releaseState frees the record that holds the
        // link.
        instance->nextStateCopy = copy->nextStateCopy;
        releaseState(instance, copy);
    }
}

static double* allocateCopyArray(FmuInstance* instance, size_t count) {
    // The extra element keeps the request above zero when count is 0, so that a NULL result can be
    // read as a failed allocation.
    return (double*)instance->allocateMemory(count + 1, sizeof(double));
}

// Allocates the arrays, slots and records of an empty copy; 1 on failure
// (what was allocated stays in the copy for releaseState).
static int allocateStateArrays(FmuInstance* instance, FmuInstance* copy) {
    copy->nx = instance->nx;
    copy->nu = instance->nu;
    copy->ny = instance->ny;
    copy->nw = instance->nw;
    copy->np = instance->np;
    copy->ni = instance->ni;
    copy->nsp = 0;  // raised as the slots are made
    if ((copy->x = allocateCopyArray(instance, instance->nx)) == NULL) return 1;
    if ((copy->xd = allocateCopyArray(instance, instance->nx)) == NULL) return 1;
    if ((copy->dp = allocateCopyArray(instance, instance->np)) == NULL) return 1;
    if ((copy->u = allocateCopyArray(instance, instance->nu)) == NULL) return 1;
    if ((copy->y = allocateCopyArray(instance, instance->ny)) == NULL) return 1;
    if ((copy->w = allocateCopyArray(instance, instance->nw)) == NULL) return 1;
    if ((copy->z = allocateCopyArray(instance, instance->ni)) == NULL) return 1;
    if ((copy->nominals = allocateCopyArray(instance, instance->nx)) == NULL) return 1;
    // Without string slots in the instance, sp stays NULL and nsp stays 0, and the loops over the
    // slots do nothing.
    if (instance->sp != NULL) {
        copy->sp = (char**)instance->allocateMemory(instance->nsp + 1, sizeof(char*));
        if (copy->sp == NULL) return 1;
        for (size_t i = 0; i < instance->nsp; i++) {
            copy->sp[i] = (char*)instance->allocateMemory(stringSlotSize, 1);
            if (copy->sp[i] == NULL) return 1;
            // Raised only after the slot exists. If the allocation fails at i = 3, nsp is 3 and
            // releaseState frees just the slots 0 to 2.
            copy->nsp = i + 1;
        }
    }
    copy->timeEvents = (double*)instance->allocateMemory(timeEventRecordSize, sizeof(double));
    if (copy->timeEvents == NULL) return 1;
    copy->simulationInfo = (int32_t*)instance->allocateMemory(simulationInfoSize, sizeof(int32_t));
    if (copy->simulationInfo == NULL) return 1;
    return 0;
}

static void copyValues(double* target, const double* source, size_t count) {
    // memcpy requires valid pointers even for zero bytes, so an empty array is skipped.
    if (count > 0) memcpy(target, source, count * sizeof(double));
}

// Bounds the restore by both records, so that neither the source nor the target array is overrun.
static size_t smaller(size_t a, size_t b) { return a < b ? a : b; }

// The handle is both input and output: NULL asks for a new copy, a held copy is refilled in place
// under the same address, and any other value is refused.
fmiStatus fmiGetFMUstate(fmiComponent c, fmiFMUstate* FMUstate) {
    static const char* const name = "fmiGetFMUstate";
    // The check also supplies the variable instance, so it has to stand before the first use of
    // it.
    CHECK_CALL(c, callGetFMUstate);
    CHECK_POINTER(FMUstate, name);
    // The take answers fmiDiscard in this case, while restoring and freeing answer fmiWarning.
    if (firstCandidate && instance->simulationInfo[simInlineIntegration] != 0) {
        instanceMessage(instance, fmiWarning,
                        "fmiGetFMUstate is not suported with inline integration");
        return fmiDiscard;
    }
    if (*FMUstate != NULL && !heldState(instance, *FMUstate))
        return foreignState(instance, name, *FMUstate);
    instanceMessage(instance, fmiOK, "fmiGetFMUstate");
    FmuInstance* copy = (FmuInstance*)*FMUstate;
    int created = 0;
    if (copy == NULL) {
        copy = (FmuInstance*)instance->allocateMemory(1, sizeof(FmuInstance));
        if (copy == NULL) {
            instanceMessage(instance, fmiError, "memory allocation failed");
            return enterErrorState(instance);
        }
        // The zeros matter: stateCopyFilled at 0 requests the arrays, a NULL runtimeDataCopy makes
        // takeRuntimeData allocate, and NULL pointers let releaseState handle an early failure.
        memset(copy, 0, sizeof *copy);
        created = 1;
    }
    int failed = 0;
    // A filled copy keeps its arrays, so refilling it allocates at most a larger runtime block.
    if (copy->stateCopyFilled == 0) failed = allocateStateArrays(instance, copy);
    // The runtime's data may have grown (a new delay line) since the last take.
    void* runtimeData = NULL;
    if (!failed) {
        runtimeData = takeRuntimeData(instance, copy->runtimeDataCopy);
        failed = runtimeData == NULL;
    }
    if (failed) {
        instanceMessage(instance, fmiError, "memory allocation failed");
        // A copy filled earlier survives a failure here: takeRuntimeData returns NULL before it
        // writes to the old block, so the former content, the list entry and the host's handle all
        // stay valid. A new copy is not linked yet and is simply released.
        if (created || copy->stateCopyFilled == 0) {
            if (!created) unlinkState(instance, copy);
            releaseState(instance, copy);
            *FMUstate = NULL;
        }
        return enterErrorState(instance);
    }
    // A different address means that the old block was missing or too small. It is released only
    // now, when its replacement is complete.
    if (runtimeData != copy->runtimeDataCopy) {
        releaseBlock(instance, copy->runtimeDataCopy);
        copy->runtimeDataCopy = runtimeData;
    }

    // No step from here on can fail, so a refilled copy never mixes old and new values.
    copyValues(copy->x, instance->x, copy->nx);
    copyValues(copy->xd, instance->xd, copy->nx);
    copyValues(copy->dp, instance->dp, copy->np);
    copyValues(copy->u, instance->u, copy->nu);
    copyValues(copy->y, instance->y, copy->ny);
    copyValues(copy->w, instance->w, copy->nw);
    copyValues(copy->z, instance->z, copy->ni);
    copyValues(copy->nominals, instance->nominals, copy->nx);
    // Copies whole slots of fixed size, whatever the length of the string in them.
    for (size_t i = 0; i < copy->nsp; i++) memcpy(copy->sp[i], instance->sp[i], stringSlotSize);
    copy->time = instance->time;
    copy->levelDone = instance->levelDone;
    copy->instanceState = instance->instanceState;
    copy->terminatedByModel = instance->terminatedByModel;
    copy->nonFiniteSet = instance->nonFiniteSet;
    memcpy(copy->timeEvents, instance->timeEvents, timeEventRecordSize * sizeof(double));
    memcpy(copy->simulationInfo, instance->simulationInfo, simulationInfoSize * sizeof(int32_t));
    if (copy->stateCopyFilled == 0) {
        copy->stateCopyFilled = 1;
        // A refilled copy is already in the list. Linking it again could make it point to itself,
        // and walks along the list would not end.
        if (created) linkState(instance, copy);
    }
    *FMUstate = copy;
    instanceMessage(instance, fmiOK, "%s", name);
    return fmiOK;
}

// Does the restored state need an integrator record?
static int stateNeedsIntegrator(const FmuInstance* instance) {
    // The range test relies on the order of the state constants; both ends count as stepping
    // states. It reads the instance's current fields, so during a restore it is meaningful only
    // after instanceState and simulationInfo have been copied back.
    return instance->fmuType == fmiCoSimulation &&
           instance->simulationInfo[simInlineIntegration] == 0 &&
           instance->instanceState >= stateInitializationMode &&
           instance->instanceState <= stateContinuousTime;
}

// The copy is only read, so the host can restore the same state repeatedly. A failure after the
// values have been copied leaves them replaced; there is no return to what the instance held
// before the call.
fmiStatus fmiSetFMUstate(fmiComponent c, fmiFMUstate FMUstate) {
    static const char* const name = "fmiSetFMUstate";
    CHECK_CALL(c, callSetFMUstate);
    if (firstCandidate && instance->simulationInfo[simInlineIntegration] != 0) {
        instanceMessage(instance, fmiWarning,
                        "fmiSetFMUstate is not suported with inline integration");
        return fmiWarning;
    }
    FmuInstance* copy = (FmuInstance*)FMUstate;
    if (copy == NULL) {
        instanceMessage(instance, fmiError, "fmiSetFMUstate: FMUstate == NULL");
        return enterErrorState(instance);
    }
    if (!heldState(instance, copy)) return foreignState(instance, name, copy);
    copyValues(instance->x, copy->x, smaller(copy->nx, instance->nx));
    copyValues(instance->xd, copy->xd, smaller(copy->nx, instance->nx));
    copyValues(instance->dp, copy->dp, smaller(copy->np, instance->np));
    copyValues(instance->u, copy->u, smaller(copy->nu, instance->nu));
    copyValues(instance->y, copy->y, smaller(copy->ny, instance->ny));
    copyValues(instance->w, copy->w, smaller(copy->nw, instance->nw));
    copyValues(instance->z, copy->z, smaller(copy->ni, instance->ni));
    copyValues(instance->nominals, copy->nominals, smaller(copy->nx, instance->nx));
    for (size_t i = 0; i < smaller(copy->nsp, instance->nsp); i++)
        memcpy(instance->sp[i], copy->sp[i], stringSlotSize);
    // Must come before the time is overwritten. A copy taken at 2.0 and restored at 1.5 gives the
    // warning; stepping back from 2.0 to 1.5 does not.
    if (!firstCandidate && copy->time > instance->time)
        instanceMessage(instance, fmiWarning,
                        "fmiSetFMUstate: Time in FMU state later than current. The behaviour "
                        "for this is not well tested.");
    instance->time = copy->time;
    instance->levelDone = copy->levelDone;
    instance->instanceState = copy->instanceState;
    instance->terminatedByModel = copy->terminatedByModel;
    if (copy->nonFiniteSet) markNonFiniteSet(instance);
    memcpy(instance->timeEvents, copy->timeEvents, timeEventRecordSize * sizeof(double));
    memcpy(instance->simulationInfo, copy->simulationInfo, simulationInfoSize * sizeof(int32_t));
    if (restoreRuntimeData(copy->runtimeDataCopy) != 0) {
        instanceMessage(instance, fmiError, "memory allocation failed");
        return enterErrorState(instance);
    }

    // The integrator must match the restored state: none outside the
    // stepping states, one at the restored time and states inside them.
    if (!stateNeedsIntegrator(instance)) {
        cosimReleaseIntegrator(instance);
    }
    // Runs on the restored values, with the model arrays and delay lines already back in the
    // runtime.
    if (!firstCandidate) {
        int32_t terminated = 0;
        fmiStatus status = instanceEventUpdate(instance, &terminated);
        if (status != fmiOK) {
            instanceMessage(instance, status, "%s: failed with event iteration", name);
            return status;
        }
        if (terminated) {
            instanceMessage(instance, fmiOK, "%s: simulation terminated by model", name);
            // Termination is a successful restore, but the call ends here and sets up no
            // integrator.
            instance->terminatedByModel = 1;
            return fmiOK;
        }
    }
    // Comes last so that the integrator is set up from the values the event update leaves behind.
    if (stateNeedsIntegrator(instance) && cosimRestore(instance) != 0)
        return enterErrorState(instance);
    instanceMessage(instance, fmiOK, "%s", name);
    return fmiOK;
}

// A NULL pointer or NULL handle is accepted and does nothing. Since the handle is cleared at the
// end, a second call through the same variable succeeds as well.
fmiStatus fmiFreeFMUstate(fmiComponent c, fmiFMUstate* FMUstate) {
    static const char* const name = "fmiFreeFMUstate";
    CHECK_CALL(c, callFreeFMUstate);
    if (firstCandidate && instance->simulationInfo[simInlineIntegration] != 0) {
        instanceMessage(instance, fmiWarning,
                        "fmiFreeFMUstate is not suported with inline integration");
        return fmiWarning;
    }
    if (FMUstate == NULL || *FMUstate == NULL) return fmiOK;
    if (!heldState(instance, *FMUstate)) return foreignState(instance, name, *FMUstate);
    FmuInstance* copy = (FmuInstance*)*FMUstate;
    // Unlinking reads the copy's own link, so it has to precede the release.
    unlinkState(instance, copy);
    releaseState(instance, copy);
    *FMUstate = NULL;
    instanceMessage(instance, fmiOK, "%s", name);
    return fmiOK;
}

// Serialization is not supported; the first form's answer is below its
// logging threshold, so its text is reported whatever the setting. A state
// given that the instance does not hold is refused first.
static fmiStatus serializationRefused(FmuInstance* instance, const char* name, const void* state) {
    // NULL passes this test and gets the ordinary "not supported" answer.
    if (state != NULL && !heldState(instance, state)) return foreignState(instance, name, state);
    instanceReport(instance, fmiWarning, "%s: not supported", name);
    // The cast is needed because the constant belongs to an unnamed enumeration, which C++ does
    // not convert to fmiStatus by itself.
    return (fmiStatus)serializationStatus;
}

// size is never written, so the host's variable keeps its former value.
fmiStatus fmiSerializedFMUstateSize(fmiComponent c, fmiFMUstate FMUstate, size_t* size) {
    (void)size;
    CHECK_CALL(c, callSerializedFMUstateSize);
    return serializationRefused(instance, "fmiSerializedFMUstateSize", FMUstate);
}

fmiStatus fmiSerializeFMUstate(fmiComponent c, fmiFMUstate FMUstate, fmiByte serializedState[],
                               size_t size) {
    (void)serializedState;
    (void)size;
    CHECK_CALL(c, callSerializeFMUstate);
    return serializationRefused(instance, "fmiSerializeFMUstate", FMUstate);
}

fmiStatus fmiDeSerializeFMUstate(fmiComponent c, const fmiByte serializedState[], size_t size,
                                 fmiFMUstate* FMUstate) {
    (void)serializedState;
    (void)size;
    (void)FMUstate;
    CHECK_CALL(c, callDeSerializeFMUstate);
    // There is no existing state to check, so NULL is passed; the host's handle stays unchanged.
    return serializationRefused(instance, "fmiDeSerializeFMUstate", NULL);
}
