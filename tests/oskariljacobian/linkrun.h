// One link of the network Jacobian chain run on made-up data, shared by the
// test programs of this folder and compiled once: every auxiliary and every
// temporary below the link at a seeded pattern, the link's own range marked,
// then the link and every link behind it (a model error further down, where
// later links see made-up data, ends at the recovery point instead of ending
// the test).
#ifndef OSKARIL_TEST_LINKRUN_H
#define OSKARIL_TEST_LINKRUN_H

#include <stdint.h>

#include <vector>

#include "../oskaril/oskarilcall.h"
#include "chainlink.h"
#include "jacobianchain.h"

// Link 1 .. oskarilChunkCount.
ChainLink chainLink(int link);
int firstTemporaryOf(int link);
int lastTemporaryOf(int link);

// A NaN with a payload that no computation makes.
double linkSentinel();
bool sameBits(double a, double b);

struct LinkRun {
    OskarilCall m;
    std::vector<double> jac = std::vector<double>(354 * 354, 0.0);
    bool failed = false;

    LinkRun();
    // The auxiliaries and the temporaries below the link's range at a
    // positive pattern of seed (so that no checked power or division of any
    // link stops on it), the range itself at the sentinel. ZAVUND's torn-part
    // values are those of a consistent bus (|V+|^2, V/Vo, D2 and the
    // magnitude).
    void fill(int link, unsigned seed);
    // The link and every one behind it; failed tells whether a model error
    // stopped the run.
    void run(int link);
};

#endif
