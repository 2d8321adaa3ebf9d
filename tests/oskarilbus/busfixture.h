// The voltage-controlled bus systems called one at a time on a prepared
// machine state, with the solver wrapped (linked with
// --wrap=solveNonlinearSystem): every call is recorded, and a script may
// answer it in the solver's place; without a script the real solver runs.
// Include in exactly one file of a test executable.
#ifndef OSKARILBUS_BUSFIXTURE_H
#define OSKARILBUS_BUSFIXTURE_H

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "nonlinear.h"
#include "oskarilcall.h"

// Calls single bus systems on machine inputs a test sets by hand, and lets it watch or replace the
// solver underneath. The fixture writes the inputs into w and calls a system; its solver call
// arrives in the wrapper, which records the arguments, offers them to the script and otherwise
// passes them on to the real solver. The records, the script and the homotopy flags are global, so
// they are reset around each test.
#define REAL_SOLVER __real__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_
// The linker matches symbols by their mangled names, so both macros spell out the parameter types.
// Changing a parameter type of the solver changes the symbol, and both have to follow.
#define WRAPPED_SOLVER __wrap__Z20solveNonlinearSystemPiiiPdS0_S0_ddS_S0_iS_iiidS_S_iPKPKcPKdS_

// The systems as the model describes them: number, machine block base
// (slot of Pset), form, the w slots of x[0..2], their names, modelTemps.
enum BusForm { formA, formB, formC };
// The order of slots and names is the order of the unknowns in x, which differs between forms:
// systems 2 and 7 solve for the same three slots, but 2 starts with 2267 and 7 with 2268.
struct BusSystemCase {
    int32_t number;
    int32_t base;
    BusForm form;
    int32_t slots[3];
    const char* names[3];
    // Form A has three entries; forms B and C have two, and -1 fills the third place.
    int32_t temps[3];
};

const int32_t tacBase = 2254, hespBase = 2787;

// Systems 1 to 4 and 6 to 9 cover the same two machines with separate temporaries. Number 5 has no
// row, so an index into this table is not a system number.
const BusSystemCase busCases[8] = {
    {1,
     tacBase,
     formA,
     {2272, 2271, 2269},
     {"fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].im", "fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].re",
      "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].re"},
     {0, 1, 2}},
    {2,
     tacBase,
     formB,
     {2267, 2270, 2268},
     {"fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].re", "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].im",
      "fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im"},
     {3, 4, -1}},
    {3,
     hespBase,
     formA,
     {2805, 2804, 2802},
     {"hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].im", "hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].re",
      "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].re"},
     {6, 7, 8}},
    {4,
     hespBase,
     formB,
     {2800, 2803, 2801},
     {"hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].re", "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].im",
      "hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].im"},
     {9, 10, -1}},
    {6,
     tacBase,
     formA,
     {2272, 2271, 2269},
     {"fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].im", "fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].re",
      "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].re"},
     {19730, 19731, 19732}},
    {7,
     tacBase,
     formC,
     {2268, 2267, 2270},
     {"fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im", "fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].re",
      "fIMRAS3.TAC_SM.pV_bus.p.V[2, 1].im"},
     {19733, 19734, -1}},
    {8,
     hespBase,
     formA,
     {2805, 2804, 2802},
     {"hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].im", "hESPOS3.HESPSC_SM.pV_bus.p.V[3, 1].re",
      "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].re"},
     {19735, 19736, 19737}},
    {9,
     hespBase,
     formC,
     {2801, 2800, 2803},
     {"hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].im", "hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1].re",
      "hESPOS3.HESPSC_SM.pV_bus.p.V[2, 1].im"},
     {19738, 19739, -1}},
};

// Slots of a machine block counted from its Pset slot.
struct BusMachineSlots {
    // For base 2254 the voltages run from 2254 + 13 = 2267 to 2254 + 18 = 2272, the slots the
    // table lists for that machine.
    int32_t vph1, vph2, vph3, uv, po, v1r, v1i, v2r, v2i, v3r, v3i;
    explicit BusMachineSlots(int32_t b)
        : vph1(b + 5),
          vph2(b + 7),
          vph3(b + 9),
          uv(b + 11),
          po(b + 12),
          v1r(b + 13),
          v1i(b + 14),
          v2r(b + 15),
          v2i(b + 16),
          v3r(b + 17),
          v3i(b + 18) {}
};

struct SolverCall {
    int32_t system;
    int32_t status;
    int32_t mode;
    int32_t n;
    double tolerance;
    double strictTolerance;
    int32_t workLength;
    int32_t flags;
    int32_t newtonOnly;
    int32_t systemCount;
    // Copies taken on entry, since the solver or a script may overwrite the originals.
    std::vector<double> x, f, fjac;
    std::vector<std::string> names;
    std::vector<double> nominals;
    // Number of messages captured before this call, which separates those logged earlier from
    // those of the solver.
    size_t messagesBefore;
    bool workClear;  // both work areas all zero
};

inline std::vector<SolverCall>& solverCalls() {
    // A static inside an inline function exists once and is built on first use; the reference lets
    // the wrapper append and the fixture clear.
    static std::vector<SolverCall> calls;
    return calls;
}
// Returns 1 when it answered the call itself; 0 hands it to the solver.
inline std::function<int(const SolverCall&, int32_t* status, double* x, int32_t* QiErr)>&
solverScript() {
    static std::function<int(const SolverCall&, int32_t*, double*, int32_t*)> script;
    return script;
}

// C linkage keeps the compiler from mangling the already mangled name a second time.
extern "C" void REAL_SOLVER(int32_t*, int32_t, int32_t, double*, double*, double*, double, double,
                            int32_t*, double*, int32_t, int32_t*, int32_t, int32_t, int32_t, double,
                            int32_t*, int32_t*, int32_t, const char* const*, const double*,
                            int32_t*);

extern "C" void WRAPPED_SOLVER(int32_t* status, int32_t mode, int32_t n, double* x, double* f,
                               double* fjac, double tolerance, double strictTolerance,
                               int32_t* info, double* work, int32_t workLength, int32_t* iwork,
                               int32_t flags, int32_t newtonOnly, int32_t systemNumber, double time,
                               int32_t* evalCounts, int32_t* jacobianCounts, int32_t systemCount,
                               const char* const* names, const double* nominals, int32_t* QiErr) {
    // Recorded in place: a script may leave through a model error, and no
    // object with a destructor may live in this frame then.
    solverCalls().emplace_back();
    // Valid until the list grows again, so a script must not keep the reference beyond its own
    // call.
    SolverCall& c = solverCalls().back();
    c.system = systemNumber;
    c.status = *status;
    c.mode = mode;
    c.n = n;
    c.tolerance = tolerance;
    c.strictTolerance = strictTolerance;
    c.workLength = workLength;
    c.flags = flags;
    c.newtonOnly = newtonOnly;
    c.systemCount = systemCount;
    c.x.assign(x, x + n);
    c.f.assign(f, f + n);
    // The Jacobian is a full n by n matrix.
    c.fjac.assign(fjac, fjac + n * n);
    for (int32_t i = 0; i < n; ++i) {
        // Names and nominals are read without a test for null, so the systems called here have to
        // pass n of each.
        c.names.push_back(names[i]);
        c.nominals.push_back(nominals[i]);
    }
    c.messagesBefore = capturedMessages().size();
    c.workClear = true;
    // The integer work area is taken to hold n + 20 entries; the length of the other one is passed
    // in.
    for (int32_t i = 0; i < n + 20; ++i) c.workClear = c.workClear && iwork[i] == 0;
    for (int32_t i = 0; i < workLength; ++i) c.workClear = c.workClear && work[i] == 0;
    // The script is tested first because calling an empty std::function throws. It runs after the
    // record is complete and may write status, x and QiErr, which the calling system then sees as
    // the solver's answer.
    if (solverScript() && solverScript()(c, status, x, QiErr)) return;
    REAL_SOLVER(status, mode, n, x, f, fjac, tolerance, strictTolerance, info, work, workLength,
                iwork, flags, newtonOnly, systemNumber, time, evalCounts, jacobianCounts,
                systemCount, names, nominals, QiErr);
}

inline int countOf(const std::string& text) {
    int n = 0;
    // Counts exact matches; a comparison adds 1 or 0.
    for (const std::string& t : capturedTexts()) n += t == text;
    return n;
}

const char homotopyMessage[] = "Trying to solve non-linear system using global homotopy-method.";

struct BusFixture : ::testing::Test {
    OskarilCall m;
    int32_t request = 1;

    void SetUp() override {
        solverScript() = nullptr;
        solverCalls().clear();
        nonlinearTolerance = 1e-5;
        eventEpsilon = 1e-10;
        homotopyActive = 0;
        homotopyLambda = 1.0;
        homotopyOperatorUsed = 0;
        startCapture();
        // A new initialization request, as the driver counts it.
        ++initializationCount;
    }
    void TearDown() override {
        solverScript() = nullptr;
        homotopyActive = 0;
        homotopyLambda = 1.0;
        homotopyOperatorUsed = 0;
        // SetUp does not set this limit, so a test that changes it relies on the reset here.
        QNLmax = oskarilSystems;
    }

    // The inputs of one machine: the three set-points, UV and Po.
    void machine(int32_t base, double vph, double uv, double po) {
        // The base is the machine's Pset slot. With 2254 the three set-points go to 2259, 2261 and
        // 2263, UV to 2265 and Po to 2266.
        const BusMachineSlots s(base);
        m.w[s.vph1] = vph;
        m.w[s.vph2] = vph;
        m.w[s.vph3] = vph;
        m.w[s.uv] = uv;
        m.w[s.po] = po;
    }

    // One call of system `number` as the sequence makes it.
    int32_t callSystem(int32_t number, int32_t QiErr = 0) {
        // Indexed by the system's own number, so entry 0 is a null placeholder and number must lie
        // between 1 and 9.
        static void (*const systems[10])(OSKARIL_BLOCK_PARAMETERS) = {nullptr,
                                                                      oskarilNonlinearSystem1,
                                                                      oskarilNonlinearSystem2,
                                                                      oskarilNonlinearSystem3,
                                                                      oskarilNonlinearSystem4,
                                                                      oskarilNonlinearSystem5,
                                                                      oskarilNonlinearSystem6,
                                                                      oskarilNonlinearSystem7,
                                                                      oskarilNonlinearSystem8,
                                                                      oskarilNonlinearSystem9};
        // Set before each call, because both are global and an earlier failure could have left
        // them changed.
        sectionActive = 1;
        errorStatus = 0;
        // The system gets the address of the local QiErr, so a test can pass an error in and read
        // the outcome from the return value.
        systems[number](&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr,
                        m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr);
        return QiErr;
    }
};

#endif
