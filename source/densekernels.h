// The dense solver's paths through reference LAPACK and BLAS (3.11), as
// plain loops for its own cases: column-major storage, one right-hand
// side, arguments known to be valid. Each performs the floating-point
// operations of the routine it replaces in the same order, comparisons and
// MAX/MIN included as the reference build evaluates them, so results match
// that build bit for bit; each file states which routine and which case.
// Norms come from safeNorm2, the dnrm2 that the solver links into LAPACK.
#ifndef DENSEKERNELS_H
#define DENSEKERNELS_H

#include <stddef.h>
#include <stdint.h>

// Row and column scale factors of an m x n matrix (dgeequ). Returns 0, or
// i > 0 when row i (i <= m) or column i - m is exactly zero.
int32_t equilibrationScales(int32_t m, int32_t n, const double* a, int32_t lda, double* r,
                            double* c, double* rowcnd, double* colcnd, double* amax);

// Applies the scale factors when they help (dlaqge); returns 'N', 'R',
// 'C' or 'B' for what it applied.
char applyEquilibration(int32_t m, int32_t n, double* a, int32_t lda, const double* r,
                        const double* c, double rowcnd, double colcnd, double amax);

// Elementary reflector H with H (alpha; x) = (beta; 0) (dlarfg); alpha
// becomes beta, x the reflector's tail, *tau its factor.
void generateReflector(int32_t n, double* alpha, double* x, int32_t incx, double* tau);

// C := H C for the m x n matrix C and H = I - tau v v', v of length m,
// unit stride (dlarf, side 'L'). Workspace: n doubles.
void applyReflectorLeft(int32_t m, int32_t n, const double* v, double tau, double* c, int32_t ldc,
                        double* work);

// QR factorisation with column pivoting of the n x n matrix a (leading
// dimension n) with every column free (dgeqpf with jpvt zero on entry).
// Workspace: 3n doubles.
void pivotedQR(int32_t n, double* a, int32_t* jpvt, double* tau, double* work);

// Reduces the leading m x n upper trapezoid of a to upper triangular form
// by orthogonal transformations from the right (dtzrqf), 0 < m <= n.
void reduceTrapezoid(int32_t m, int32_t n, double* a, int32_t lda, double* tau);

// b := Q' b for the Q of pivotedQR's n reflectors (dorm2r 'L', 'T',
// one column). The diagonal of a is borrowed and restored.
void applyQTransposed(int32_t n, double* a, const double* tau, double* b);

// b := inv(U) b for the leading r x r non-unit upper triangle U of a
// (dtrsm 'L', 'U', 'N', 'N' with alpha 1 and one column).
void solveUpperTriangular(int32_t r, const double* a, int32_t lda, double* b);

// (c1; c2) := P (c1; c2) with P = I - tau (1; v) (1; v)', v of length
// m - 1 with stride incv, c2 with unit stride (dlatzm 'L', one column).
void applyTrapezoidReflector(int32_t m, const double* v, int32_t incv, double tau, double* c1,
                             double* c2);

// y := alpha op(A) x + beta y (dgemv) for trans 'N', 'n', 'T', 't', 'C' or
// 'c', m, n >= 0, lda >= max(1, m), incx and incy non-zero.
void matrixVector(char trans, int32_t m, int32_t n, double alpha, const double* a, int32_t lda,
                  const double* x, int32_t incx, double beta, double* y, int32_t incy);

// One step of incremental condition estimation (dlaic1): job 1 for the
// largest singular value, 2 for the smallest.
void conditionStep(int32_t job, int32_t j, const double* x, double sest, const double* w,
                   double gamma, double* sestpr, double* s, double* c);

#endif
