// One link of the network Jacobian chain on made-up data (linkrun.h).
#include "linkrun.h"

#include <setjmp.h>
#include <string.h>

namespace {

#define LINK(c) oskarilJacobianChunk##c
// Link n sits at index n - 1. An array longer than this list would end in null pointers, so the
// list must grow with oskarilChunkCount.
const ChainLink links[oskarilChunkCount] = {
    LINK(1),  LINK(2),  LINK(3),  LINK(4),  LINK(5),  LINK(6),  LINK(7),  LINK(8),  LINK(9),
    LINK(10), LINK(11), LINK(12), LINK(13), LINK(14), LINK(15), LINK(16), LINK(17), LINK(18),
    LINK(19), LINK(20), LINK(21), LINK(22), LINK(23), LINK(24), LINK(25), LINK(26), LINK(27),
    LINK(28), LINK(29), LINK(30), LINK(31), LINK(32), LINK(33), LINK(34), LINK(35), LINK(36),
    LINK(37), LINK(38), LINK(39), LINK(40), LINK(41), LINK(42), LINK(43), LINK(44), LINK(45),
    LINK(46), LINK(47), LINK(48), LINK(49), LINK(50), LINK(51), LINK(52), LINK(53), LINK(54),
    LINK(55), LINK(56), LINK(57), LINK(58), LINK(59), LINK(60), LINK(61), LINK(62), LINK(63),
    LINK(64), LINK(65), LINK(66), LINK(67), LINK(68), LINK(69), LINK(70), LINK(71), LINK(72),
    LINK(73), LINK(74), LINK(75)};
#undef LINK

const uint64_t sentinelBits = 0x7ff8dead0000beefull;

}  // namespace

// The number is not checked: 0 or anything above oskarilChunkCount reads outside the table.
ChainLink chainLink(int link) { return links[link - 1]; }
int firstTemporaryOf(int link) { return oskarilFirstChunkTemp + oskarilChunkSize * (link - 1); }
int lastTemporaryOf(int link) { return firstTemporaryOf(link) + oskarilChunkSize - 1; }

double linkSentinel() {
    double v;
    memcpy(&v, &sentinelBits, sizeof v);
    return v;
}

// Comparing bytes lets a NaN equal itself, which == would deny, and tells 0.0 from -0.0.
bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

LinkRun::LinkRun() { m.simulationInfo[simFlagWord] |= flagQuiet; }

void LinkRun::fill(int link, unsigned seed) {
    // The values run from 0.25 to 1.246; slot 1 with seed 4 gives 7923 % 997 = 944, hence 1.194.
    for (int s = 0; s < oskarilAuxiliaries; ++s) m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
    const int first = firstTemporaryOf(link);
    for (int k = 12; k < first; ++k) modelTemps[k] = 0.3 + 0.0007 * ((k * 31u + seed) % 1409);
    // These assignments must follow the pattern loops, which would overwrite them. Slot 1875 holds
    // the square root of the 0.7 set here.
    modelTemps[293] = 0.7;
    modelTemps[294] = 1.0;
    modelTemps[305] = 0.63;
    m.w[1875] = 0.8366600265340756;
    // Temporaries above this range are left as they were.
    for (int k = first; k <= lastTemporaryOf(link); ++k) modelTemps[k] = linkSentinel();
}

// The matrix is not cleared between runs, so entries of an earlier run can remain.
void LinkRun::run(int link) { failed = !callChainLink(chainLink(link), m, 1, jac.data(), 354); }
