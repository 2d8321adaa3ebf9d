// The two ways of running an FMI 2.0 FMU.
#ifndef FMUHOST_DRIVERS_H
#define FMUHOST_DRIVERS_H

#include <string>

#include "fmi2_functions.h"
#include "fmi1_instance.h"
#include "fmi2_instance.h"
#include "simulation.h"

namespace fmuhost {

// Fixed-step explicit Euler over the output grid, with steps cut at time
// events and event handling where an event indicator changed sign during
// a step (located at the step's end) or the FMU asked for it.
bool runModelExchange(const Fmi2Functions& functions, Simulation& simulation, std::string& error);

// One fmiDoStep per output interval. Inputs are set at each communication
// point (before its outputs are read) and hold over the step that follows.
bool runCoSimulation(const Fmi2Functions& functions, Simulation& simulation, std::string& error);

// The same two drivers for FMI 1.0 FMUs.
bool runFmi1ModelExchange(const fmi1::Functions& functions, Simulation& simulation,
                          std::string& error);
bool runFmi1CoSimulation(const fmi1::Functions& functions, Simulation& simulation,
                         std::string& error);

}  // namespace fmuhost

#endif
