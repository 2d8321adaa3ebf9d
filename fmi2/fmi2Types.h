// Types of the FMI 2.0 calling interface as our libraries and our host use
// them (second release-candidate form: names start with "fmi").
#ifndef FMI2TYPES_H
#define FMI2TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Plain C vocabulary shared by a simulation host and a model library, with C linkage so both sides
// agree on the binary interface. The component, environment and state handles are all untyped
// pointers, so the compiler cannot catch one passed for another. The host hands over its callbacks
// in one structure, and statuses and event information come back through the other types.
typedef void* fmiComponent;
typedef void* fmiComponentEnvironment;
typedef void* fmiFMUstate;
typedef uint32_t fmiValueReference;
typedef double fmiReal;
typedef int32_t fmiInteger;
typedef int32_t fmiBoolean;
typedef const char* fmiString;
typedef char fmiByte;

enum { fmiFalse = 0, fmiTrue = 1 };

// The numeric values are part of the binary interface, and the first five rise with severity.
// fmiPending stands outside that scale: it reports a step still running, although it compares
// greater than fmiFatal.
typedef enum {
    fmiOK = 0,
    fmiWarning = 1,
    fmiDiscard = 2,
    fmiError = 3,
    fmiFatal = 4,
    fmiPending = 5
} fmiStatus;

typedef enum { fmiModelExchange = 0, fmiCoSimulation = 1 } fmiType;

typedef enum {
    fmiDoStepStatus = 0,
    fmiPendingStatus = 1,
    fmiLastSuccessfulTime = 2,
    fmiTerminated = 3
} fmiStatusKind;

typedef void (*fmiCallbackLogger)(fmiComponentEnvironment, fmiString instanceName, fmiStatus,
                                  fmiString category, fmiString message, ...);
typedef void* (*fmiCallbackAllocateMemory)(size_t count, size_t size);
typedef void (*fmiCallbackFreeMemory)(void*);
typedef void (*fmiStepFinished)(fmiComponentEnvironment, fmiStatus);

typedef struct {
    fmiCallbackLogger logger;
    fmiCallbackAllocateMemory allocateMemory;
    fmiCallbackFreeMemory freeMemory;
    fmiStepFinished stepFinished;
    fmiComponentEnvironment componentEnvironment;
} fmiCallbackFunctions;

// nextEventTime carries meaning only while nextEventTimeDefined is true.
typedef struct {
    fmiBoolean newDiscreteStatesNeeded;
    fmiBoolean terminateSimulation;
    fmiBoolean nominalsOfContinuousStatesChanged;
    fmiBoolean valuesOfContinuousStatesChanged;
    fmiBoolean nextEventTimeDefined;
    fmiReal nextEventTime;
} fmiEventInfo;

#ifdef __cplusplus
}
#endif

#endif
