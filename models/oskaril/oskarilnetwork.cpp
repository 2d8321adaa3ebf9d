// The network system (nonlinear system 5): 354 bus voltages and currents,
// solved on the grid model's system frame with a tightened plain solve and
// continuation retries. Every evaluation runs the torn part, then the
// residuals; a Jacobian request is served by the symbolic Jacobian chain or,
// while that is switched off, by column differences of the same two steps.
#include <math.h>
#include <string.h>

#include "jacobianchain.h"
#include "oskarilnetwork.h"
#include "oskarilsystemframe.h"

// The one switch between the symbolic Jacobian chain and differences.
int32_t oskarilNetworkSymbolicJacobian = 1;

namespace {

OskarilSystemStorage<networkSize> networkStorage;
// Residuals at a perturbed iterate, one difference column at a time.
double differenceResiduals[networkSize];

void networkStart(const SectionArguments* a, int32_t writeExpressions, int32_t resetConstants) {
    oskarilNetworkStartValues(a->w, writeExpressions, resetConstants);
}

void tornPartAndResiduals(const SectionArguments* a, double* f) {
    oskarilTornPart(SECTION_RECORD_ARGUMENTS(a), networkStorage.jacobian, networkSize);
    oskarilNetworkResiduals(a->w, a->dp, f);
}

// Forward differences, column j from a step in iteration variable j of
// the square root of the machine epsilon times the larger of the variable
// and the largest iterate. Currents enter the equations linearly, so their
// steps may be as large as the voltages' without truncation error, and a
// residual of 1e5 V then still moves well above its rounding.
void differenceJacobian(const SectionArguments* a, const double* f, double* fjac) {
    double* w = a->w;
    double largest = 0.0;
    for (int32_t j = 0; j < networkSize; ++j) {
        const double v = fabs(w[oskarilNetworkSlots[j]]);
        if (v > largest) largest = v;
    }
    const double root = 1.4901161193847656e-08;  // square root of the machine epsilon
    const double floor = largest > 0.0 ? largest : 1.0;
    for (int32_t j = 0; j < networkSize; ++j) {
        const int32_t slot = oskarilNetworkSlots[j];
        const double x = w[slot];
        const double scale = fabs(x) > floor ? fabs(x) : floor;
        const double moved = x + root * scale;
        const double h = moved - x;
        w[slot] = moved;
        tornPartAndResiduals(a, differenceResiduals);
        w[slot] = x;
        double* column = fjac + (size_t)networkSize * (size_t)j;
        for (int32_t i = 0; i < networkSize; ++i) column[i] = (differenceResiduals[i] - f[i]) / h;
    }
    // The torn quantities of the iterate itself, as the chain would leave them.
    oskarilTornPart(SECTION_RECORD_ARGUMENTS(a), networkStorage.jacobian, networkSize);
}

void networkEvaluate(const SectionArguments* a, double* f, double* fjac, int32_t jacobian) {
    tornPartAndResiduals(a, f);
    if (!jacobian) return;
    if (oskarilNetworkSymbolicJacobian)
        oskarilJacobianChunk1(SECTION_RECORD_ARGUMENTS(a), fjac, networkSize);
    else
        differenceJacobian(a, f, fjac);
}

}  // namespace

void oskarilNetworkDifferenceJacobian(double* w, double* dp, const double* f, double* fjac) {
    SectionArguments a;
    memset(&a, 0, sizeof a);
    a.w = w;
    a.dp = dp;
    differenceJacobian(&a, f, fjac);
}

void oskarilNonlinearSystem5(OSKARIL_BLOCK_PARAMETERS) {
    const OskarilSystem system = {5,
                                  networkSize,
                                  oskarilNetworkSlots,
                                  oskarilNetworkNames,
                                  oskarilNetworkNominals,
                                  1,
                                  0,
                                  networkStart,
                                  networkEvaluate,
                                  oskarilSystemMemory(&networkStorage)};
    oskarilSolveSystem(&system, OSKARIL_BLOCK_ARGUMENTS);
}
