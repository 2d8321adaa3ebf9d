// Stand-in for nonlinear system 2's torn part, residuals and Jacobian
// until the machine network equations are generated: residuals 0 and a
// unit Jacobian, so the frame solves at its start values.
#include "pelmarest.h"

int32_t tornPart2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {
    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u, (void)dp;
    (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)w, (void)z, (void)timeEvents;
    (void)simulationInfo, (void)sp, (void)QiErr, (void)fjac, (void)n;
    return 0;
}

void residuals2(const double* x, const double* dp, const double* w, double* f) {
    (void)x, (void)dp, (void)w;
    for (int32_t i = 0; i < pelmarestSystem2Size; ++i) f[i] = 0;
}

int32_t jacobianChunk2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {
    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u, (void)dp;
    (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)w, (void)z, (void)timeEvents;
    (void)simulationInfo, (void)sp, (void)QiErr;
    for (int32_t i = 0; i < n; ++i) fjac[i + n * i] = 1;
    return 0;
}
