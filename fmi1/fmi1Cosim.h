// The interface's side of the co-simulation core: every call into cosim/
// goes through these functions, which build the core's view of the instance.
#ifndef FMI1COSIM_H
#define FMI1COSIM_H

#include "fmi1Instance.h"

// Integrator set-up with the default tolerance: 0, or 1 (record released).
int cosimSetUp(Fmi1Instance* instance);
// Logs the statistics and releases the integrator record.
void cosimStatistics(Fmi1Instance* instance);
// Releases the integrator record without statistics (freeing).
void cosimReleaseIntegrator(Fmi1Instance* instance);
// A set changed input `index` of a slave.
void cosimRecordInputChange(Fmi1Instance* instance, size_t index);
// Input derivatives for the next step: 0, or 1 without integrator record.
int cosimStoreInputDerivatives(Fmi1Instance* instance, const size_t* inputs,
                               const double* derivatives, size_t n);
// The core's step, after this interface's own checks.
fmiStatus cosimDoStep(Fmi1Instance* instance, double currentCommunicationPoint,
                      double communicationStepSize);

#endif
