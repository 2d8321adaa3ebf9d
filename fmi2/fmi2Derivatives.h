// Items shared with generated code that computes its own Jacobians during
// a request-2 evaluation (no model of ours does; then finite differences).
#ifndef FMI2DERIVATIVES_H
#define FMI2DERIVATIVES_H

#include <stdint.h>

struct ModelJacobianSet {
    double* stateMatrix;        // derivatives by states, nx x nx
    double* inputMatrix;        // derivatives by inputs, nx x nu
    double* outputMatrix;       // outputs by states, ny x nx
    double* feedthroughMatrix;  // outputs by inputs, ny x nu
    int32_t nx;
    int32_t ny;
};

// Set by a model that fills ModelJacobians while it computes derivatives.
extern int32_t modelJacobianSupplied;
// Published for one evaluation only, null otherwise; column-major.
extern ModelJacobianSet ModelJacobians;

#endif
