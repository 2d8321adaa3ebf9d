// The FMI 2.0 calls the host makes, as function pointers resolved from the
// FMU's shared library.
#ifndef FMUHOST_FMI2_FUNCTIONS_H
#define FMUHOST_FMI2_FUNCTIONS_H

#include <string>

#include "fmi2/fmi2Types.h"

namespace fmuhost {

class SharedLibrary;

struct Fmi2Functions {
    const char* (*getVersion)();
    fmiStatus (*setDebugLogging)(fmiComponent, fmiBoolean, size_t, const fmiString[]);
    fmiComponent (*instantiate)(fmiString, fmiType, fmiString, fmiString,
                                const fmiCallbackFunctions*, fmiBoolean, fmiBoolean);
    void (*freeInstance)(fmiComponent);
    fmiStatus (*setupExperiment)(fmiComponent, fmiBoolean, fmiReal, fmiReal, fmiBoolean, fmiReal);
    fmiStatus (*enterInitializationMode)(fmiComponent);
    fmiStatus (*exitInitializationMode)(fmiComponent);
    fmiStatus (*terminate)(fmiComponent);
    fmiStatus (*getReal)(fmiComponent, const fmiValueReference[], size_t, fmiReal[]);
    fmiStatus (*getInteger)(fmiComponent, const fmiValueReference[], size_t, fmiInteger[]);
    fmiStatus (*getBoolean)(fmiComponent, const fmiValueReference[], size_t, fmiBoolean[]);
    fmiStatus (*getString)(fmiComponent, const fmiValueReference[], size_t, fmiString[]);
    fmiStatus (*setReal)(fmiComponent, const fmiValueReference[], size_t, const fmiReal[]);
    fmiStatus (*setInteger)(fmiComponent, const fmiValueReference[], size_t, const fmiInteger[]);
    fmiStatus (*setBoolean)(fmiComponent, const fmiValueReference[], size_t, const fmiBoolean[]);
    fmiStatus (*setString)(fmiComponent, const fmiValueReference[], size_t, const fmiString[]);

    // Model exchange; null when the library lacks them.
    fmiStatus (*enterEventMode)(fmiComponent);
    fmiStatus (*newDiscreteStates)(fmiComponent, fmiEventInfo*);
    fmiStatus (*enterContinuousTimeMode)(fmiComponent);
    fmiStatus (*completedIntegratorStep)(fmiComponent, fmiBoolean, fmiBoolean*, fmiBoolean*);
    fmiStatus (*setTime)(fmiComponent, fmiReal);
    fmiStatus (*setContinuousStates)(fmiComponent, const fmiReal[], size_t);
    fmiStatus (*getDerivatives)(fmiComponent, fmiReal[], size_t);
    fmiStatus (*getEventIndicators)(fmiComponent, fmiReal[], size_t);
    fmiStatus (*getContinuousStates)(fmiComponent, fmiReal[], size_t);
    // Optional even in model exchange: nominals are 1 without it.
    fmiStatus (*getNominalsOfContinuousStates)(fmiComponent, fmiReal[], size_t);

    // Co-simulation; null when the library lacks them.
    fmiStatus (*doStep)(fmiComponent, fmiReal, fmiReal, fmiBoolean);
    fmiStatus (*getRealStatus)(fmiComponent, fmiStatusKind, fmiReal*);
    fmiStatus (*getBooleanStatus)(fmiComponent, fmiStatusKind, fmiBoolean*);
};

// Resolves the calls of the chosen interface type; the others may stay null.
bool loadFmi2Functions(const SharedLibrary& library, bool modelExchange, Fmi2Functions& functions,
                       std::string& error);

}  // namespace fmuhost

#endif
