// The reference LAPACK and BLAS routines the solver's kernels replace (the
// Fortran interfaces, with the hidden lengths of the character arguments),
// for the tests and the benchmark that compare with them.
#ifndef REFERENCELAPACK_H
#define REFERENCELAPACK_H

#include <stddef.h>
#include <stdint.h>

extern "C" {
// Declares reference routines for equilibration, pivoted QR, rank estimation and triangular
// solves, so that results can be compared with them. Every argument is passed by address, and
// matrices are column-major with a separate leading dimension.
void dgeequ_(const int32_t* m, const int32_t* n, const double* a, const int32_t* lda, double* r,
             double* c, double* rowcnd, double* colcnd, double* amax, int32_t* info);
// Takes the factors and ratios computed by dgeequ_ and overwrites a; equed tells which scaling was
// really applied.
void dlaqge_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, const double* r,
             const double* c, const double* rowcnd, const double* colcnd, const double* amax,
             char* equed, size_t equedLength);
// jpvt is read as well as written: entries must be zero on entry for columns that may be exchanged
// freely.
void dgeqpf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* jpvt,
             double* tau, double* work, int32_t* info);
void dlaic1_(const int32_t* job, const int32_t* j, const double* x, const double* sest,
             const double* w, const double* gamma, double* sestpr, double* s, double* c);
// Needs m <= n, and is used after a rank decision to fold the trailing columns into the triangle.
void dtzrqf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, double* tau,
             int32_t* info);
void dorm2r_(const char* side, const char* trans, const int32_t* m, const int32_t* n,
             const int32_t* k, const double* a, const int32_t* lda, const double* tau, double* c,
             const int32_t* ldc, double* work, int32_t* info, size_t sideLength,
             size_t transLength);
// The hidden lengths follow all visible arguments by value, one per character argument and in the
// same order; each is 1 for a single letter.
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag,
            const int32_t* m, const int32_t* n, const double* alpha, const double* a,
            const int32_t* lda, double* b, const int32_t* ldb, size_t sideLength, size_t uploLength,
            size_t transaLength, size_t diagLength);
// Applies one reflector of the kind dtzrqf_ produces.
void dlatzm_(const char* side, const int32_t* m, const int32_t* n, const double* v,
             const int32_t* incv, const double* tau, double* c1, double* c2, const int32_t* ldc,
             double* work, size_t sideLength);
void dlarfg_(const int32_t* n, double* alpha, double* x, const int32_t* incx, double* tau);
void dgemv_(const char* trans, const int32_t* m, const int32_t* n, const double* alpha,
            const double* a, const int32_t* lda, const double* x, const int32_t* incx,
            const double* beta, double* y, const int32_t* incy, size_t transLength);
void dcopy_(const int32_t* n, const double* x, const int32_t* incx, double* y, const int32_t* incy);
}

#endif
