// The exact Jacobian of the network system's torn part and residuals by
// dual numbers, compiled once for all the tests of this folder.
#ifndef NETWORKDUAL_H
#define NETWORKDUAL_H

#include <vector>

// Column-major 354 x 354 at the iterate in w (the model's auxiliaries).
std::vector<double> networkDualJacobian(const double* w, const double* dp);

#endif
