// The interface's side of the co-simulation core: every call into cosim/
// goes through these functions, which build the core's view of the instance.
#ifndef FMI2COSIM_H
#define FMI2COSIM_H

#include "fmi2Instance.h"

// setUpIntegrator with the instance's view: 0 or 1.
int cosimSetUp(FmuInstance* instance, double relativeTolerance);
// Logs the statistics and releases the integrator record (terminate).
void cosimStatistics(FmuInstance* instance);
// Releases the integrator record without statistics (freeing).
void cosimReleaseIntegrator(FmuInstance* instance);
// After an FMU-state restore: integrator set up or re-initialised. 0 or 1.
int cosimRestore(FmuInstance* instance);
// A set changed input `index` of a co-simulation instance.
void cosimRecordInputChange(FmuInstance* instance, size_t index);
// Input derivatives for the next step: 0, or 1 without integrator record.
int cosimStoreInputDerivatives(FmuInstance* instance, const size_t* inputs,
                               const double* derivatives, size_t n);
// The outputs fetched before the last integration run and their time;
// 1 without integrator record.
int cosimPreviousOutputs(FmuInstance* instance, const double** outputs, double* time);

#endif
