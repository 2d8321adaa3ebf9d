// Dense linear equation solver for the linear systems of generated code,
// the report of an unsolvable scalar equation, and the overflow- and
// NaN-safe Euclidean norm that the QR factorisation uses.
#ifndef LINEARSOLVER_H
#define LINEARSOLVER_H

#include <stdint.h>

// Bits of the mode argument.
enum { linearModeSkipLU = 1, linearModeEquilibrate = 2 };

// Bits of the factorisation state word.
enum {
    linearStateKind = 3,  // 1 LU stored, 2 QR stored, 0 nothing
    linearStateLU = 1,
    linearStateQR = 2,
    linearStateRowScaled = 0x100,
    linearStateColumnScaled = 0x200
};

// Reciprocal condition below which LU is not used, relative column size
// below which a column leaves the rank, and absolute residual above which
// a minimum-norm solution is rejected: 1e7 * 2^-52.
extern const double linearTolerance;

// Solves A x = b in place in b.
//   mode:  linearModeSkipLU and/or linearModeEquilibrate (generated code: 3)
//   A:     n x n, column-major with leading dimension lda; never modified
//   eventFlag, reportLevel: the minimum-norm report is printed only when
//          eventFlag == 1 and reportLevel >= 80
//   work:  n*n + 6n Reals, iwork: 2n + 1 integers; both keep the stored
//          factorisation between calls
//   state: 0 when the matrix may have changed, else what the last call left
//   names: n variable names for diagnostics, or NULL
//   failure: 0 on return when b holds an accepted solution, 1 when rejected
// Allocates nothing. An invalid order or leading dimension is a model error.
void solveLinearSystem(const int32_t* systemNumber, const int32_t* mode, const double* A,
                       const int32_t* lda, const int32_t* n, double* b, const double* time,
                       const int32_t* eventFlag, const int32_t* reportLevel, double* work,
                       int32_t* iwork, int32_t* state, const char* const* names, int32_t* failure);

// Reports a scalar equation a x = b with a = 0. Flag bit 1: "always
// singular" rather than "inconsistent"; bit 2: fatal (does not return).
void singularScalarSystem(const char* name, const char* numeratorText, const char* denominatorText,
                          double numerator, double denominator, int32_t flags);

// Euclidean norm of x[0], x[incx], ..., x[(n-1) incx]; the largest double
// when any element is not finite.
double safeNorm2(int32_t n, const double* x, int32_t incx);

// BLAS operations for generated code: y := alpha op(A) x + beta y with
// trans 'N' or 'T', and y := alpha x + y.
void blasDgemv(char trans, int32_t m, int32_t n, double alpha, const double* a, int32_t lda,
               const double* x, int32_t incx, double beta, double* y, int32_t incy);
void blasDaxpy(int32_t n, double alpha, const double* x, int32_t incx, double* y, int32_t incy);

#endif
