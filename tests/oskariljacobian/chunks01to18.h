// What the tests of links 1 to 18 share: the voltage-exponent loads of the
// buses the links read (their torn-part temporaries and w slots), the load
// relations to differentiate, and a model call that runs a link and the
// chain behind it on prepared data.
#ifndef OSKARIL_TEST_CHUNKS01TO18_H
#define OSKARIL_TEST_CHUNKS01TO18_H

#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <complex>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "linkrun.h"
#include "loadmodel.h"
#include "jacobianchain.h"

namespace chunks01to18 {

typedef std::complex<double> Complex;

inline const Load mOkud = {77, 80, 81, 82,  83,   84,   85,   87,   88,
                           90, 93, 94, 104, 2629, 2630, 2637, 2638, 2653};
inline const Load tirkod = {14, 17, 18, 19, 20,   23,   24,   26,   27,
                            29, 32, 33, 43, 2481, 2482, 2489, 2490, 2505};
inline const Load veltud = {47, 50, 51, 52, 53,   54,   55,   57,   58,
                            60, 63, 64, 74, 2547, 2548, 2555, 2556, 2571};
inline const Load hespod = {107, 110, 111, 115, 116,  117,  118,  120,  121,
                            190, 126, 127, 123, 2850, 2851, 2858, 2859, 2874};

// Link c and the rest of the chain behind it (run(c)) on the slots filled
// below; a model error ends at the recovery point of the run.
struct Chain : LinkRun {
    void fillSlots(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        for (int k = 12; k < 874; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        for (int k = 874; k < 1374; ++k) modelTemps[k] = 0.3 + 0.0005 * ((k * 17u + seed) % 911);
        // the loads as the torn part leaves them (U = 1), so their powers pass
        const double xm[6] = {1.02, -0.11, -0.58, -0.83, -0.47, 0.91};
        const double xt[6] = {0.97, 0.05, -0.45, -0.88, -0.52, 0.86};
        const double xv[6] = {1.01, -0.07, -0.55, -0.85, -0.49, 0.89};
        setLoad(mOkud, xm, 1.01, 0.98);
        setLoad(tirkod, xt, 0.99, 1.03);
        setLoad(veltud, xv, 1.02, 0.97);
        const double xh[6] = {0.99, -0.09, -0.51, -0.86, -0.48, 0.87};
        setLoad(hespod, xh, 1.01, 0.99);
    }

    // The torn-part values of a load at bus voltage x (reference voltage = V).
    LoadModel setLoad(const Load& l, const double* x, double Wg, double Wd) {
        return setLoadValues(modelTemps, m.w, l, x, Wg, Wd);
    }
};

// G1 and G2 of every load column of residual 12 (component k of the bus
// voltage, 0 = 1.re ... 5 = 3.im).
struct LoadColumn {
    const Load* load;
    int component, g1, g2;
};
inline const LoadColumn loadColumns[] = {
    {&mOkud, 4, 1419, 1425},  {&mOkud, 2, 1449, 1455},  {&mOkud, 1, 1467, 1471},
    {&mOkud, 5, 1487, 1491},  {&mOkud, 3, 1507, 1511},  {&mOkud, 0, 1521, 1525},
    {&tirkod, 5, 1555, 1560}, {&tirkod, 1, 1631, 1634}, {&tirkod, 3, 1657, 1662},
    {&tirkod, 4, 1675, 1678}, {&tirkod, 2, 1738, 1741}, {&tirkod, 0, 1757, 1760},
    {&veltud, 5, 1597, 1603}, {&veltud, 1, 1615, 1619}, {&veltud, 4, 1696, 1700},
    {&veltud, 2, 1718, 1724}, {&veltud, 0, 1772, 1776}, {&veltud, 3, 1792, 1796},
};

// HESPOD (columns 294, 296, 298, 299, 300, 302), the I[2].re share first.
inline const LoadColumn hespodColumns[] = {
    {&hespod, 5, 1293, 1279}, {&hespod, 4, 1318, 1308}, {&hespod, 2, 1340, 1332},
    {&hespod, 3, 1356, 1350}, {&hespod, 1, 1371, 1366}, {&hespod, 0, 1387, 1382},
};

}  // namespace chunks01to18

#endif
