// The exports of an FMI 1.0 deliverable: each is the model identifier, an
// underscore and the FMI name, and forwards its arguments unchanged. The
// build compiles this file once per deliverable with FMI1_MODEL_IDENTIFIER.
#include "fmi1Instance.h"

#ifndef FMI1_MODEL_IDENTIFIER
#error "FMI1_MODEL_IDENTIFIER must name the deliverable's model identifier"
#endif

// Operands of ## are pasted as written, without macro expansion, so used directly with
// FMI1_MODEL_IDENTIFIER this would produce the literal symbol FMI1_MODEL_IDENTIFIER_fmiGetReal.
#define FMI1_PASTE_NAMES(identifier, name) identifier##_##name
// The extra level expands the identifier before pasting: with FMI1_MODEL_IDENTIFIER defined as
// Pump, fmiGetReal becomes Pump_fmiGetReal.
#define FMI1_PREFIXED(identifier, name) FMI1_PASTE_NAMES(identifier, name)
// Covers only the start of a definition; each use adds its parameter list, trailing return type
// and body. The leading auto is why the type follows the arrow. C linkage keeps the pasted name
// unmangled for lookup by symbol name, and default visibility keeps it exported even when the
// build hides symbols by default.
#define FMI1_EXPORT(name)                                                                       \
    extern "C" __attribute__((visibility("default"))) auto FMI1_PREFIXED(FMI1_MODEL_IDENTIFIER, \
                                                                         name)

typedef const char* fmi1Text;

// The call in the body is outside the macro's argument, so it keeps its plain name and reaches the
// function declared in fmi1Instance.h, not this export itself. The same holds for the forwards
// below.
FMI1_EXPORT(fmiGetVersion)(void)->fmi1Text { return fmiGetVersion(); }
// Switching logging off drops only fmiOK and fmiWarning messages; fmiDiscard and above still reach
// the host's logger.
FMI1_EXPORT(fmiSetDebugLogging)(fmiComponent c, fmiBoolean loggingOn)->fmiStatus {
    return fmiSetDebugLogging(c, loggingOn);
}
// The array parameters are plain pointers here, so nvr is the only length that reaches the getter.
FMI1_EXPORT(fmiGetReal)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[])->fmiStatus {
    return fmiGetReal(c, vr, nvr, value);
}
FMI1_EXPORT(fmiGetInteger)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiInteger value[])->fmiStatus {
    return fmiGetInteger(c, vr, nvr, value);
}
FMI1_EXPORT(fmiGetBoolean)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiBoolean value[])->fmiStatus {
    return fmiGetBoolean(c, vr, nvr, value);
}
// Only string pointers pass through; no characters are copied at this level.
FMI1_EXPORT(fmiGetString)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiString value[])->fmiStatus {
    return fmiGetString(c, vr, nvr, value);
}
FMI1_EXPORT(fmiSetReal)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiReal value[])->fmiStatus {
    return fmiSetReal(c, vr, nvr, value);
}
FMI1_EXPORT(fmiSetInteger)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiInteger value[])->fmiStatus {
    return fmiSetInteger(c, vr, nvr, value);
}
FMI1_EXPORT(fmiSetBoolean)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiBoolean value[])->fmiStatus {
    return fmiSetBoolean(c, vr, nvr, value);
}
FMI1_EXPORT(fmiSetString)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiString value[])->fmiStatus {
    return fmiSetString(c, vr, nvr, value);
}

// Model exchange.
FMI1_EXPORT(fmiGetModelTypesPlatform)(void)->fmi1Text { return fmiGetModelTypesPlatform(); }
// The result is NULL while another instance is live, when a callback or the name is missing, when
// the GUID differs from the model's, or when allocation or the start values fail.
FMI1_EXPORT(fmiInstantiateModel)
(fmiString instanceName, fmiString GUID, fmiCallbackFunctions functions, fmiBoolean loggingOn)
    ->fmiComponent {
    return fmiInstantiateModel(instanceName, GUID, functions, loggingOn);
}
// NULL is ignored. Freeing the live instance also clears theInstance, which lets a later
// instantiation succeed.
FMI1_EXPORT(fmiFreeModelInstance)(fmiComponent c)->void { fmiFreeModelInstance(c); }
FMI1_EXPORT(fmiSetTime)(fmiComponent c, fmiReal time)->fmiStatus { return fmiSetTime(c, time); }
FMI1_EXPORT(fmiSetContinuousStates)(fmiComponent c, const fmiReal x[], size_t nx)->fmiStatus {
    return fmiSetContinuousStates(c, x, nx);
}
FMI1_EXPORT(fmiCompletedIntegratorStep)(fmiComponent c, fmiBoolean* callEventUpdate)->fmiStatus {
    return fmiCompletedIntegratorStep(c, callEventUpdate);
}
// The tolerance value goes no further than fmiInitialize: the shared instanceInitialize takes the
// toleranceControlled flag but no tolerance.
FMI1_EXPORT(fmiInitialize)
(fmiComponent c, fmiBoolean toleranceControlled, fmiReal relativeTolerance, fmiEventInfo* eventInfo)
    ->fmiStatus {
    return fmiInitialize(c, toleranceControlled, relativeTolerance, eventInfo);
}
FMI1_EXPORT(fmiGetDerivatives)(fmiComponent c, fmiReal derivatives[], size_t nx)->fmiStatus {
    return fmiGetDerivatives(c, derivatives, nx);
}
// The record's ni is twice the count that dimensions_ reports: a count of 3 gives 6 indicators.
FMI1_EXPORT(fmiGetEventIndicators)
(fmiComponent c, fmiReal eventIndicators[], size_t ni)->fmiStatus {
    return fmiGetEventIndicators(c, eventIndicators, ni);
}
FMI1_EXPORT(fmiEventUpdate)
(fmiComponent c, fmiBoolean intermediateResults, fmiEventInfo* eventInfo)->fmiStatus {
    return fmiEventUpdate(c, intermediateResults, eventInfo);
}
FMI1_EXPORT(fmiGetContinuousStates)(fmiComponent c, fmiReal states[], size_t nx)->fmiStatus {
    return fmiGetContinuousStates(c, states, nx);
}
FMI1_EXPORT(fmiGetNominalContinuousStates)
(fmiComponent c, fmiReal x_nominal[], size_t nx)->fmiStatus {
    return fmiGetNominalContinuousStates(c, x_nominal, nx);
}
FMI1_EXPORT(fmiGetStateValueReferences)
(fmiComponent c, fmiValueReference vrx[], size_t nx)->fmiStatus {
    return fmiGetStateValueReferences(c, vrx, nx);
}
// Terminating does not release the instance; its memory stays allocated until
// fmiFreeModelInstance.
FMI1_EXPORT(fmiTerminate)(fmiComponent c)->fmiStatus { return fmiTerminate(c); }

// Co-simulation.
FMI1_EXPORT(fmiGetTypesPlatform)(void)->fmi1Text { return fmiGetTypesPlatform(); }
// Four adjacent strings and several flags share types, so the compiler would not notice two of
// them swapped; keep the order identical in the parameter list and the call.
FMI1_EXPORT(fmiInstantiateSlave)
(fmiString instanceName, fmiString fmuGUID, fmiString fmuLocation, fmiString mimeType,
 fmiReal timeout, fmiBoolean visible, fmiBoolean interactive,
 fmiCoSimulationCallbackFunctions functions, fmiBoolean loggingOn)
    ->fmiComponent {
    return fmiInstantiateSlave(instanceName, fmuGUID, fmuLocation, mimeType, timeout, visible,
                               interactive, functions, loggingOn);
}
FMI1_EXPORT(fmiInitializeSlave)
(fmiComponent c, fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop)->fmiStatus {
    return fmiInitializeSlave(c, tStart, StopTimeDefined, tStop);
}
FMI1_EXPORT(fmiTerminateSlave)(fmiComponent c)->fmiStatus { return fmiTerminateSlave(c); }
FMI1_EXPORT(fmiResetSlave)(fmiComponent c)->fmiStatus { return fmiResetSlave(c); }
// A slave may be freed without being terminated first: the release also gives back an integrator
// record it still holds.
FMI1_EXPORT(fmiFreeSlaveInstance)(fmiComponent c)->void { fmiFreeSlaveInstance(c); }
// One nvr covers three parallel arrays: value[1] is the derivative of order order[1] for the input
// vr[1].
FMI1_EXPORT(fmiSetRealInputDerivatives)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiInteger order[],
 const fmiReal value[])
    ->fmiStatus {
    return fmiSetRealInputDerivatives(c, vr, nvr, order, value);
}
FMI1_EXPORT(fmiGetRealOutputDerivatives)
(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiInteger order[],
 fmiReal value[])
    ->fmiStatus {
    return fmiGetRealOutputDerivatives(c, vr, nvr, order, value);
}
FMI1_EXPORT(fmiCancelStep)(fmiComponent c)->fmiStatus { return fmiCancelStep(c); }
// Point and step size are both fmiReal, so a swap would compile: point 1.0 with size 0.5 asks for
// a step to 1.5. newStep ends at fmiDoStep, as cosimDoStep has no parameter for it.
FMI1_EXPORT(fmiDoStep)
(fmiComponent c, fmiReal currentCommunicationPoint, fmiReal communicationStepSize,
 fmiBoolean newStep)
    ->fmiStatus {
    return fmiDoStep(c, currentCommunicationPoint, communicationStepSize, newStep);
}
// Two statuses are involved: the return value tells how the query itself went, while the status
// asked for is delivered through value.
FMI1_EXPORT(fmiGetStatus)(fmiComponent c, const fmiStatusKind s, fmiStatus* value)->fmiStatus {
    return fmiGetStatus(c, s, value);
}
FMI1_EXPORT(fmiGetRealStatus)(fmiComponent c, const fmiStatusKind s, fmiReal* value)->fmiStatus {
    return fmiGetRealStatus(c, s, value);
}
FMI1_EXPORT(fmiGetIntegerStatus)
(fmiComponent c, const fmiStatusKind s, fmiInteger* value)->fmiStatus {
    return fmiGetIntegerStatus(c, s, value);
}
FMI1_EXPORT(fmiGetBooleanStatus)
(fmiComponent c, const fmiStatusKind s, fmiBoolean* value)->fmiStatus {
    return fmiGetBooleanStatus(c, s, value);
}
// As with fmiGetString, value receives a pointer and the text is not copied here.
FMI1_EXPORT(fmiGetStringStatus)
(fmiComponent c, const fmiStatusKind s, fmiString* value)->fmiStatus {
    return fmiGetStringStatus(c, s, value);
}
