// The model-exchange run after initialization, for both FMI versions:
// steps over the output grid, time events hit exactly, state events and
// step events handled, rows written at every output point.
#ifndef FMUHOST_INTEGRATION_LOOP_H
#define FMUHOST_INTEGRATION_LOOP_H

#include <string>

#include "continuous_model.h"
#include "simulation.h"

namespace fmuhost {

// Relative tolerance of CVODE when neither the command line nor the model
// gives one; the co-simulation integrator's own default.
const double defaultRelativeTolerance = 1e-5;

// Starts in continuous time after the initial event iteration (events holds
// its outcome) with the start row not yet written; on return the model
// ended the run (events.terminated) or reached the stop time.
bool integrateModel(ContinuousModel& model, Simulation& simulation, EventOutcome& events,
                    std::string& error);

}  // namespace fmuhost

#endif
