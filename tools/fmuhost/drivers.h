// The two ways of running an FMI 2.0 FMU.
#ifndef FMUHOST_DRIVERS_H
#define FMUHOST_DRIVERS_H

#include <string>

#include "fmi2_functions.h"
#include "fmi1_instance.h"
#include "fmi2_instance.h"
#include "simulation.h"

namespace fmuhost {

// CVODE over the output grid, or fixed-step explicit Euler (state events
// then located at the step's end); steps end at output points and time
// events, events are handled where an indicator changed sign or the FMU
// asked for one.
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
