// Time in the dense kernels that dominate the nonlinear solver (the QR
// factorization and forming Q), measured by wrapping them at link time: a
// benchmark program includes this once and links with
//   "LINKER:--wrap=_Z15qrPivotDiagnoseiiPdiiPiiS_S_S_PKPKcPKdi" "LINKER:--wrap=_Z5formQiiPdiS_"
// then reads and clears kernelSeconds and kernelCalls around what it times.
#ifndef SIM_TEST_KERNELTIMERS_H
#define SIM_TEST_KERNELTIMERS_H

#include <stdint.h>
#include <time.h>

static double wallSeconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

#define REAL_QR __real__Z15qrPivotDiagnoseiiPdiiPiiS_S_S_PKPKcPKdi
#define WRAPPED_QR __wrap__Z15qrPivotDiagnoseiiPdiiPiiS_S_S_PKPKcPKdi
#define REAL_FORMQ __real__Z5formQiiPdiS_
#define WRAPPED_FORMQ __wrap__Z5formQiiPdiS_

static double kernelSeconds = 0.0;
static long kernelCalls = 0;

extern "C" void REAL_QR(int32_t, int32_t, double*, int32_t, int32_t, int32_t*, int32_t, double*,
                        double*, double*, const char* const*, const double*, int32_t);
extern "C" void REAL_FORMQ(int32_t, int32_t, double*, int32_t, double*);

extern "C" void WRAPPED_QR(int32_t m, int32_t n, double* a, int32_t lda, int32_t pivot,
                           int32_t* ipvt, int32_t lipvt, double* rdiag, double* acnorm, double* wa,
                           const char* const* names, const double* x, int32_t flags) {
    double start = wallSeconds();
    REAL_QR(m, n, a, lda, pivot, ipvt, lipvt, rdiag, acnorm, wa, names, x, flags);
    kernelSeconds += wallSeconds() - start;
    kernelCalls += 1;
}

extern "C" void WRAPPED_FORMQ(int32_t m, int32_t n, double* q, int32_t ldq, double* wa) {
    double start = wallSeconds();
    REAL_FORMQ(m, n, q, ldq, wa);
    kernelSeconds += wallSeconds() - start;
    kernelCalls += 1;
}

#endif
