// The Oskaril grid as a positive-sequence network: its topology and
// components written out here, their values taken from a parameter vector
// of the model's layout (physical units: kV, MW, Mvar, Ohm and nF per km).
// The network is one phase: phase-to-neutral volts, watts per phase.
#ifndef OSKARILGRID_H
#define OSKARILGRID_H

#include <string>
#include <vector>

#include "loadflow.h"

struct OskarilGrid {
    struct Load {
        std::string name;
        int bus;
        double P, Q;  // three-phase, W and var
    };
    struct Machine {
        std::string name;
        int bus;
        double P;  // three-phase set point, W
        bool inService;
    };
    loadflow::Network network;
    std::vector<Load> loads;
    std::vector<Machine> machines;
    int sourceBus = -1;  // where the slack source's power is delivered (VOKUS3)
};

OskarilGrid buildOskarilGrid(const double* dp);

#endif
