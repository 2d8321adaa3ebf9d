// Exported functions of the FMI 2.0 interface (C linkage, default
// visibility; everything else in a deliverable stays hidden).
#ifndef FMI2FUNCTIONS_H
#define FMI2FUNCTIONS_H

#include "fmi2Types.h"

#ifdef __cplusplus
// Declares the C entry points through which a simulation host creates an instance, initializes it,
// exchanges values, and advances it either by its own solver (model exchange) or by whole steps
// (co-simulation). The instance travels through the calls as an opaque fmiComponent, and most
// calls report an fmiStatus. The macro gives C++ builds unmangled names, which a host needs to
// find the functions by name in the loaded library, and keeps them visible when the build hides
// symbols by default.
#define FMI2_EXPORT extern "C" __attribute__((visibility("default")))
#else
// C has no linkage specification and doesn't mangle names, so only the visibility has to be
// stated.
#define FMI2_EXPORT extern __attribute__((visibility("default")))
#endif

// This and the version query take no instance, so a host can check compatibility before it creates
// one.
FMI2_EXPORT const char* fmiGetTypesPlatform(void);
FMI2_EXPORT const char* fmiGetVersion(void);
FMI2_EXPORT fmiStatus fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn, size_t nCategories,
                                         const fmiString categories[]);

// Returns the handle for the other calls, or NULL on failure, so the host must test it before
// going on.
FMI2_EXPORT fmiComponent fmiInstantiate(fmiString instanceName, fmiType fmuType, fmiString fmuGUID,
                                        fmiString fmuResourceLocation,
                                        const fmiCallbackFunctions* functions, fmiBoolean visible,
                                        fmiBoolean loggingOn);
FMI2_EXPORT void fmiFreeInstance(fmiComponent c);

// Each optional number is paired with a flag: tolerance and stopTime count only when their flag is
// true.
FMI2_EXPORT fmiStatus fmiSetupExperiment(fmiComponent c, fmiBoolean toleranceDefined,
                                         fmiReal tolerance, fmiReal startTime,
                                         fmiBoolean stopTimeDefined, fmiReal stopTime);
// Entering and leaving initialization come as a pair, after fmiInstantiate and before any
// stepping.
FMI2_EXPORT fmiStatus fmiEnterInitializationMode(fmiComponent c);
FMI2_EXPORT fmiStatus fmiExitInitializationMode(fmiComponent c);
FMI2_EXPORT fmiStatus fmiTerminate(fmiComponent c);
FMI2_EXPORT fmiStatus fmiReset(fmiComponent c);

// The getters and setters take parallel arrays: value[i] belongs to vr[i], and both hold nvr
// entries.
FMI2_EXPORT fmiStatus fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                 fmiReal value[]);
FMI2_EXPORT fmiStatus fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                    fmiInteger value[]);
FMI2_EXPORT fmiStatus fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                    fmiBoolean value[]);
// The returned pointers refer to strings owned by the instance; a host that needs them later must
// copy them.
FMI2_EXPORT fmiStatus fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                   fmiString value[]);
FMI2_EXPORT fmiStatus fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                 const fmiReal value[]);
FMI2_EXPORT fmiStatus fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                    const fmiInteger value[]);
FMI2_EXPORT fmiStatus fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                    const fmiBoolean value[]);
FMI2_EXPORT fmiStatus fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                   const fmiString value[]);

// The handle passes in by address because the call may create the state; it is given back through
// fmiFreeFMUstate.
FMI2_EXPORT fmiStatus fmiGetFMUstate(fmiComponent c, fmiFMUstate* FMUstate);
FMI2_EXPORT fmiStatus fmiSetFMUstate(fmiComponent c, fmiFMUstate FMUstate);
FMI2_EXPORT fmiStatus fmiFreeFMUstate(fmiComponent c, fmiFMUstate* FMUstate);
// Asked first, so that the host can allocate the byte array that fmiSerializeFMUstate fills.
FMI2_EXPORT fmiStatus fmiSerializedFMUstateSize(fmiComponent c, fmiFMUstate FMUstate, size_t* size);
FMI2_EXPORT fmiStatus fmiSerializeFMUstate(fmiComponent c, fmiFMUstate FMUstate,
                                           fmiByte serializedState[], size_t size);
FMI2_EXPORT fmiStatus fmiDeSerializeFMUstate(fmiComponent c, const fmiByte serializedState[],
                                             size_t size, fmiFMUstate* FMUstate);
// Unknowns first, then the knowns, the seed and the result.
FMI2_EXPORT fmiStatus fmiGetDirectionalDerivative(fmiComponent c,
                                                  const fmiValueReference vUnknown_ref[],
                                                  size_t nUnknown,
                                                  const fmiValueReference vKnown_ref[],
                                                  size_t nKnown, const fmiReal dvKnown[],
                                                  fmiReal dvUnknown[]);

FMI2_EXPORT fmiStatus fmiEnterEventMode(fmiComponent c);
// Event iteration: the host repeats this call while eventInfo asks for another round, and only
// then returns to continuous time.
FMI2_EXPORT fmiStatus fmiNewDiscreteStates(fmiComponent c, fmiEventInfo* eventInfo);
FMI2_EXPORT fmiStatus fmiEnterContinuousTimeMode(fmiComponent c);
// Tells the model that the host's solver accepted a step; the two output flags ask the host to
// enter event mode or to stop.
FMI2_EXPORT fmiStatus fmiCompletedIntegratorStep(fmiComponent c,
                                                 fmiBoolean noSetFMUStatePriorToCurrentPoint,
                                                 fmiBoolean* enterEventMode,
                                                 fmiBoolean* terminateSimulation);
FMI2_EXPORT fmiStatus fmiSetTime(fmiComponent c, fmiReal time);
// The vector calls use the model's own state order instead of value references, so nx must match
// the number of states.
FMI2_EXPORT fmiStatus fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx);
FMI2_EXPORT fmiStatus fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx);
// The host watches these values for sign changes to locate state events.
FMI2_EXPORT fmiStatus fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni);
FMI2_EXPORT fmiStatus fmiGetContinuousStates(fmiComponent c, fmiReal x[], size_t nx);
FMI2_EXPORT fmiStatus fmiGetNominalsOfContinuousStates(fmiComponent c, fmiReal x_nominal[],
                                                       size_t nx);

// Accepts order 1 only and checks the whole list before storing, so a refused call changes no
// input derivative.
FMI2_EXPORT fmiStatus fmiSetRealInputDerivatives(fmiComponent c, const fmiValueReference vr[],
                                                 size_t nvr, const fmiInteger order[],
                                                 const fmiReal value[]);
// Order 1 is estimated from the last two output samples, and higher orders are returned as 0.
// Without a usable interval the value is 0 and the status a warning.
FMI2_EXPORT fmiStatus fmiGetRealOutputDerivatives(fmiComponent c, const fmiValueReference vr[],
                                                  size_t nvr, const fmiInteger order[],
                                                  fmiReal value[]);
// Advances from the given communication point by the step size; the host supplies the point so
// that both sides agree on the time.
FMI2_EXPORT fmiStatus fmiDoStep(fmiComponent c, fmiReal currentCommunicationPoint,
                                fmiReal communicationStepSize,
                                fmiBoolean noSetFMUStatePriorToCurrentPoint);
FMI2_EXPORT fmiStatus fmiCancelStep(fmiComponent c);
// The status queries differ only in the type of the result; the kind argument selects what is
// asked.
FMI2_EXPORT fmiStatus fmiGetStatus(fmiComponent c, const fmiStatusKind s, fmiStatus* value);
FMI2_EXPORT fmiStatus fmiGetRealStatus(fmiComponent c, const fmiStatusKind s, fmiReal* value);
FMI2_EXPORT fmiStatus fmiGetIntegerStatus(fmiComponent c, const fmiStatusKind s, fmiInteger* value);
FMI2_EXPORT fmiStatus fmiGetBooleanStatus(fmiComponent c, const fmiStatusKind s, fmiBoolean* value);
FMI2_EXPORT fmiStatus fmiGetStringStatus(fmiComponent c, const fmiStatusKind s, fmiString* value);

#ifdef SIM_FMI2_RC1
// The first release-candidate form also exports the co-simulation
// instantiation and the co-simulation exit of initialization.
FMI2_EXPORT fmiComponent fmiInstantiateSlave(fmiString instanceName, fmiString fmuGUID,
                                             fmiString fmuResourceLocation,
                                             const fmiCallbackFunctions* functions,
                                             fmiBoolean visible, fmiBoolean loggingOn);
// Exists only in this form, beside fmiExitInitializationMode, for instances made by the
// co-simulation instantiation above.
FMI2_EXPORT fmiStatus fmiExitSlaveInitializationMode(fmiComponent c);
#endif

#endif
