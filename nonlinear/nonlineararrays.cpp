// Real array operations of generated nonlinear systems: a new array in the
// work buffers, element-wise subtraction, array times scalar, and a
// strided scatter. Size mismatches are fatal model errors.
#include "arrayops.h"
#include "messages.h"
#include "nonlinear.h"

RealArray RealArrayNew(Integer ndims, const Integer* sizes) {
    RealArray result;
    result.ndims = ndims;
    result.dims = allocateSizes(ndims);
    for (Integer i = 0; i < ndims; ++i) result.dims[i] = sizes[i];
    result.data = allocateReals(arrayElementCount(ndims, result.dims));
    return result;
}

RealArray RealSubtract(RealArray res, RealArray a, RealArray b) {
    runtimeAssert(RealMatchingSizes(a, b), "RealMatchingSizes(a,b)",
                  "Subtract of arrays require arguments of matching size");
    runtimeAssert(RealMatchingSizes(res, a), "RealMatchingSizes(res,a)",
                  "Subtract of arrays require result of matching size");
    Integer count = arrayElementCount(a.ndims, a.dims);
    for (Integer i = 0; i < count; ++i) res.data[i] = a.data[i] - b.data[i];
    return res;
}

RealArray RealTimesScalar(RealArray res, RealArray a, Real s) {
    runtimeAssert(RealMatchingSizes(res, a), "RealMatchingSizes(res,a)",
                  "Array times scalar require result of matching size");
    Integer count = arrayElementCount(a.ndims, a.dims);
    for (Integer i = 0; i < count; ++i) res.data[i] = s * a.data[i];
    return res;
}

RealArray RealTimesScalarNew(RealArray a, Real s) {
    RealArray result = RealArrayNew(a.ndims, a.dims);
    return RealTimesScalar(result, a, s);
}

// Element k (1-based) of v goes to row p_k of column k of the column-major
// storage d with leading dimension `stride`.
void RealScatterStrided(Real* d, Integer stride, Integer unused, const Integer* p, const Real* v,
                        Integer count) {
    (void)unused;
    for (Integer k = 1; k <= count; ++k) {
        d[(p[k - 1] - 1) + (k - 1) * stride] = v[k - 1];
    }
}
