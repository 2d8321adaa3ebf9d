// One pass of the equation templates over dual numbers per iteration
// variable, seeded with 1 in that variable: column j of the Jacobian.
#include "networkdual.h"

#include "dualnumber.h"
#include "oskarilnetwork.h"
#include "oskarilnetworkequations.h"

std::vector<double> networkDualJacobian(const double* w, const double* dp) {
    std::vector<Dual> wd(oskarilAuxiliaries + 1);
    std::vector<Dual> mt(networkTornLastTemp + 1);
    std::vector<Dual> f(networkSize);
    std::vector<double> jac((size_t)networkSize * networkSize);
    for (int j = 0; j < networkSize; ++j) {
        for (int i = 0; i <= oskarilAuxiliaries; ++i) wd[i] = Dual(w[i]);
        wd[oskarilNetworkSlots[j]].d = 1.0;
        oskarilTornAssignments1<Dual>(wd.data(), mt.data());
        oskarilTornAssignments2<Dual>(wd.data(), mt.data());
        oskarilTornAssignments3<Dual>(wd.data(), mt.data());
        oskarilTornAssignments4<Dual>(wd.data(), mt.data());
        oskarilNetworkResidualEquations<Dual>(wd.data(), mt.data(), dp, f.data());
        for (int i = 0; i < networkSize; ++i) jac[(size_t)i + (size_t)networkSize * j] = f[i].d;
    }
    return jac;
}
