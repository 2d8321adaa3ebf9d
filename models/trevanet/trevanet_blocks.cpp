// Trevanet's equation blocks: the network system (linear systems 1 and 2),
// the coupled inductances ZCC and Xn (linear systems 3 and 4), the network
// equations, outputs, source voltages and capacitor derivatives.
#include <math.h>
#include <string.h>

#include "dsmodel.h"
#include "linearsolver.h"
#include "trevanet.h"

// Solves the network for its branch currents and turns these into voltages, outputs and state
// derivatives. Blocks 1 to 3 do so for initialization; block 3 then opens level 1, where breaker
// commands and fault resistances are set before blocks 4 to 6 solve the network again. Block 6
// opens level 2 for the capacitor derivatives, the sources and the two inductance systems, and
// block 9 closes the evaluation. A guard's result stays in sectionActive for the following blocks,
// so a block often runs under a guard set earlier. The value store supplies start values for all
// systems but the first.
static const char* const system1Names[12] = {
    "ground3_6.plus.i[1, 1]", "ground3_4.plus.i[1, 1]", "ground3_4.plus.i[2, 1]",
    "ground3_6.plus.i[2, 1]", "disjF.i[2, 1]",          "ground3_4.plus.i[3, 1]",
    "ground3_6.plus.i[3, 1]", "disjF.i[3, 1]",          "ground3_3.plus.i[3, 1]",
    "ground3_3.plus.i[2, 1]", "ground3_3.plus.i[1, 1]", "disjF.i[1, 1]"};
// w indices in the order of system1Names. The first phase is 33 for ground3_3, 39 for ground3_4,
// 51 for ground3_6 and 107 for disjF, with phases 2 and 3 next to it: 108 is disjF.i[2, 1].
static const int32_t system1Unknowns[12] = {51, 39, 40, 52, 108, 41, 53, 109, 35, 34, 33, 107};

static const char* const system2Names[12] = {
    "ground3_4.plus.i[1, 1]", "ground3_4.plus.i[3, 1]", "ground3_6.plus.i[3, 1]",
    "disjF.i[3, 1]",          "ground3_4.plus.i[2, 1]", "ground3_6.plus.i[2, 1]",
    "disjF.i[2, 1]",          "ground3_3.plus.i[2, 1]", "ground3_3.plus.i[3, 1]",
    "ground3_3.plus.i[1, 1]", "disjF.i[1, 1]",          "ground3_6.plus.i[1, 1]"};
// This order is also that of slots 0 to 11 in trevanetValueStore, from which system 2 starts;
// change both together.
static const int32_t system2Unknowns[12] = {39, 41, 53, 109, 40, 52, 108, 34, 35, 33, 107, 51};

static const char* const system3Names[3] = {"ZCC.der(i[2, 1])", "ZCC.der(i[1, 1])",
                                            "ZCC.der(i[3, 1])"};
static const int32_t system3Unknowns[3] = {4, 3, 5};  // xd indices
static const char* const system4Names[3] = {"Xn.der(i[3, 1])", "Xn.der(i[1, 1])",
                                            "Xn.der(i[2, 1])"};
static const int32_t system4Unknowns[3] = {2, 0, 1};  // xd indices

static const int32_t solverMode = linearModeSkipLU | linearModeEquilibrate;

static int32_t blockMayRun(const SectionArguments* c) {
    // Termination is a regular status, so the blocks keep running with it; any other nonzero
    // status skips them.
    return *c->QiErr == 0 || *c->QiErr == qiTerminated;
}

static void blockEnd(const SectionArguments* c) {
    // Copying the error after a block is what makes blockMayRun stop the next one.
    if (errorStatus != 0) *c->QiErr = errorStatus;
}

// Column of an unknown (an index into w or xd) in a system's unknown order.
static int32_t columnOf(const int32_t* unknowns, int32_t n, int32_t index) {
    for (int32_t k = 0; k < n; ++k)
        if (unknowns[k] == index) return k;
    // Callers use the result directly as a matrix column, so they must pass only indices from the
    // list. For example, 109 is column 3 in system 2.
    return -1;
}

// Rebuild test: a cleared state makes the block enter its matrix again.
static void rebuildTest(TrevanetLinearSystem* s, const int32_t* simulationInfo,
                        int32_t followsEvents) {
    // The counter compared here is the one solveSystem recorded at its last solve.
    if (initialCall || simulationInfo[simChangeCounter] != s->changeCounter) s->state = 0;
    // Set for systems 1 and 2, whose matrices contain breaker states and fault resistances.
    // Systems 3 and 4 contain only parameter-dependent inductances and pass 0.
    if (followsEvents && (eventActive || eventEvaluationCount != s->eventCount)) {
        s->state = 0;
        s->eventCount = eventEvaluationCount;
    }
}

// b := b - A x0, solve A dx = b, and x0 + dx into the unknowns; a rejected
// solution leaves them unchanged and fails the evaluation.
static int32_t solveSystem(const SectionArguments* c, TrevanetLinearSystem* s, int32_t number,
                           int32_t n, const char* const* names, double* solution) {
    // Turns rhs into the residual, so the solver returns a correction: for the scalar case 2 x =
    // 10 with start 4, rhs becomes 2, the correction 1 and the solution 5. The matrix is read here
    // also on calls that did not refill it, so it must still hold A itself.
    blasDgemv('N', n, n, -1.0, s->matrix, n, s->start, 1, 1.0, s->rhs, 1);
    solveLinearSystem(&number, &solverMode, s->matrix, &n, &n, s->rhs, &currentTime, &eventActive,
                      &c->simulationInfo[simFlagWord], s->work, s->iwork, &s->state, names,
                      &s->failure);
    s->changeCounter = c->simulationInfo[simChangeCounter];
    if (s->failure != 0) {
        *c->QiErr = s->failure;
        return 0;
    }
    for (int32_t k = 0; k < n; ++k) solution[k] = s->start[k];
    blasDaxpy(n, 1.0, s->rhs, 1, solution, 1);
    return 1;
}

// The network system, linear system 1 (from a zero start, initialization)
// or 2 (from the stored solution, level 1).
static void networkSystem(const SectionArguments* c, int32_t number) {
    TrevanetLinearSystem* s = &trevanetSystems[number - 1];
    const int32_t* unknowns = number == 1 ? system1Unknowns : system2Unknowns;
    const char* const* names = number == 1 ? system1Names : system2Names;
    // Each system needs its own factors, because either matrix may be kept while the other is
    // refilled.
    double* temps = trevanetModelTemps + (number == 1 ? 0 : 21);
    const double* x = c->x;
    const double* dp = c->dp;
    double* w = c->w;
    const int32_t n = 12;
    rebuildTest(s, c->simulationInfo, 1);
    if (s->state == 0) {
        // Breaker factors and products, kept with the matrix.
        double cF = w[110] == 0 ? 1 : 0;
        // A command of 0 gives cF = 1, a closed breaker whose row sets the voltage across it to
        // zero. A command of 1 gives oF = 1, an open breaker whose row sets its current to zero.
        double oF = 1 - cF;
        double cS = w[166] == 0 ? 1 : 0;
        double oS = 1 - cS;
        for (int32_t j = 0; j < 3; ++j) {
            temps[j] = cF * dp[24 + j];
            temps[3 + j] = cF * dp[27 + j];
            // With dp[24] = 0.00333 this is -0.00333 when closed and 1 when open; as the other two
            // coefficients and the right side are then 0, the open row reads disjF current = 0.
            temps[6 + j] = oF - cF * dp[24 + j];
            temps[9 + j] = oS - cS * dp[20 + j];
            temps[12 + j] = cS * dp[27 + j];
        }
        // The right side reads these copies rather than w[110] and w[166], so it matches the
        // breaker state the matrix was built with.
        temps[15] = cF;
        temps[16] = cS;
        temps[17] = oF;
        memset(s->matrix, 0, sizeof s->matrix);
        double* A = s->matrix;
// Columns are stored one after another and looked up in the system's own order, so one assembly
// serves both systems. In system 2, row 3 of unknown 109 is A[3 * 12 + 3] = A[39].
#define ENTRY(row, index) A[(size_t)columnOf(unknowns, n, index) * (size_t)n + (size_t)(row)]
        for (int32_t j = 0; j < 3; ++j) {
            // The two other phases, in cyclic order: j = 1 gives m = 2 and o = 0.
            int32_t m = (j + 1) % 3, o = (j + 2) % 3;
            // Breaker disjF.
            ENTRY(j, 51 + j) = temps[j];
            ENTRY(j, 33 + j) = temps[3 + j];
            ENTRY(j, 107 + j) = temps[6 + j];
            // Fault resistance.
            ENTRY(3 + j, 51 + j) = w[92 + j] + dp[24 + j];
            ENTRY(3 + j, 107 + j) = -dp[24 + j];
            // Neutral resistance.
            ENTRY(6 + j, 39 + j) = -w[23];
            ENTRY(6 + j, 107 + j) = -w[23];
            ENTRY(6 + j, 33 + j) = -(w[23] + dp[27 + j]);
            ENTRY(6 + j, 39 + m) = -w[22];
            ENTRY(6 + j, 107 + m) = -w[22];
            ENTRY(6 + j, 33 + m) = -w[22];
            ENTRY(6 + j, 39 + o) = -w[22];
            ENTRY(6 + j, 107 + o) = -w[22];
            ENTRY(6 + j, 33 + o) = -w[22];
            // Breaker disjS.
            ENTRY(9 + j, 39 + j) = temps[9 + j];
            ENTRY(9 + j, 33 + j) = temps[12 + j];
        }
#undef ENTRY
    }
    double cF = temps[15];
    double cS = temps[16];
    for (int32_t j = 0; j < 3; ++j) {
        int32_t m = (j + 1) % 3, o = (j + 2) % 3;
        s->rhs[j] = -cF * (x[12 + j] - x[6 + j]);
        s->rhs[3 + j] = x[6 + j];
        s->rhs[6 + j] =
            x[12 + j] - w[23] * (x[3 + j] - x[j]) - w[22] * ((x[3 + m] - x[m]) + (x[3 + o] - x[o]));
        s->rhs[9 + j] = -cS * (x[12 + j] - x[9 + j]);
    }
    // Store slot k belongs to unknown k of system 2 only; system 1 has another order and starts
    // from zero.
    for (int32_t k = 0; k < n; ++k) s->start[k] = number == 1 ? 0.0 : trevanetValueStore[k];
    double solution[12];
    // The result goes to a local array first, so a failed solve leaves the currents in w as they
    // were.
    if (!solveSystem(c, s, number, n, names, solution)) return;
    for (int32_t k = 0; k < n; ++k) w[unknowns[k]] = solution[k];
}

// Coupled inductance with self value L and mutual value M: linear system 3
// (ZCC, currents x[3..5]) or 4 (Xn, currents x[0..2]).
static void inductanceSystem(const SectionArguments* c, int32_t number) {
    TrevanetLinearSystem* s = &trevanetSystems[number - 1];
    const int32_t* unknowns = number == 3 ? system3Unknowns : system4Unknowns;
    const char* const* names = number == 3 ? system3Names : system4Names;
    double* temps = trevanetModelTemps + (number == 3 ? 48 : 50);
    const double* x = c->x;
    double* w = c->w;
    double* xd = c->xd;
    const int32_t n = 3;
    const int32_t first = number == 3 ? 3 : 0;  // xd index of phase 1
    rebuildTest(s, c->simulationInfo, 0);
    if (s->state == 0) {
        temps[0] = number == 3 ? -w[69] : -w[8];
        temps[1] = number == 3 ? -w[67] : -w[7];
        memset(s->matrix, 0, sizeof s->matrix);
        for (int32_t j = 0; j < 3; ++j) {
            for (int32_t k = 0; k < 3; ++k) {
                int32_t column = columnOf(unknowns, n, first + k);
                // Row j is phase j, but columns follow the unknown order, so self values need not
                // lie on the diagonal: in system 3, phase 1 (xd[3]) is column 1.
                s->matrix[(size_t)column * n + (size_t)j] = k == j ? temps[0] : temps[1];
            }
        }
    }
    for (int32_t j = 0; j < 3; ++j) {
        int32_t m = (j + 1) % 3, o = (j + 2) % 3;
        if (number == 3) {
            // With the negated matrix this says inductance times current derivative equals the
            // voltage w[54 + j] minus the resistive drop. System 4 has no resistive part and takes
            // the phase voltage w[j] alone.
            s->rhs[j] = w[70] * x[3 + j] + w[68] * (x[3 + m] + x[3 + o]) - w[54 + j];
        } else {
            s->rhs[j] = -w[j];
        }
    }
    // Slots 17-19 and 20-22 are written by trevanetPreValueUpdate in the unknown order of systems
    // 3 and 4.
    for (int32_t k = 0; k < n; ++k) s->start[k] = trevanetValueStore[(number == 3 ? 17 : 20) + k];
    double solution[3];
    if (!solveSystem(c, s, number, n, names, solution)) return;
    for (int32_t k = 0; k < n; ++k) xd[unknowns[k]] = solution[k];
}

static void networkEquations(const SectionArguments* c, double* temps) {
    const double* x = c->x;
    const double* dp = c->dp;
    double* w = c->w;
    for (int32_t j = 0; j < 3; ++j) {
        w[45 + j] = w[107 + j] - w[51 + j];
        temps[j] = w[45 + j];
        w[112 + j] = dp[24 + j] * w[45 + j];
        w[128 + j] = dp[20 + j] * w[39 + j];
        w[141 + j] = dp[27 + j] * w[33 + j];
        // Voltage across breaker disjF: the Scs side, state plus series drop, minus the Cf side.
        // The next line does the same for disjS against the Cs side, so the drops above must be
        // computed first.
        w[104 + j] = w[141 + j] - (x[6 + j] + w[112 + j]) + x[12 + j];
        w[163 + j] = -(w[128 + j] - (w[104 + j] + x[6 + j] + w[112 + j]) + x[9 + j]);
        w[79 + j] = w[92 + j] * w[51 + j];
        w[12 + j] = -(w[33 + j] + x[j] - x[3 + j] + w[107 + j] + w[39 + j]);
    }
    // Needs w[12..14] of all three phases, hence after the loop.
    w[0] = w[23] * w[12] + w[22] * (w[13] + w[14]);
    w[1] = w[22] * w[12] + w[23] * w[13] + w[22] * w[14];
    w[2] = w[22] * (w[12] + w[13]) + w[23] * w[14];
}

static void outputs(const SectionArguments* c) {
    const double* w = c->w;
    double* y = c->y;
    // Sums over the three phases, which cancel as long as the phases are balanced.
    y[0] = w[107] + w[108] + w[109];
    y[1] = w[0] + w[1] + w[2];
    y[2] = w[39] + w[40] + w[41];
    y[3] = y[1];
}

// A capacitor voltage derivative current / capacitance, starting from its
// stored value; a zero capacitance is a singular scalar equation.
static void capacitorDerivative(double* xd, int32_t index, int32_t store, double current,
                                double capacitance, const char* name, const char* currentText,
                                const char* capacitanceText) {
    xd[index] = trevanetValueStore[store];
    if (capacitance != 0) {
        xd[index] = current / capacitance;
    } else {
        // Current and capacitance are passed negated because their texts carry the minus sign as
        // well.
        singularScalarSystem(name, currentText, capacitanceText, -current, -capacitance, 3);
    }
}

static void sourceVoltages(const SectionArguments* c) {
    const double* dp = c->dp;
    double* w = c->w;
    double* temps = trevanetModelTemps;
    double angle = 6.283185307179586 * dp[5] * currentTime;
    // Phase 3 leads by 120 degrees and phase 2 lags by 120; the factor converts degrees to
    // radians. At time 0 with dp[4] = 0 the sine is 0.866, which gives w[59] of about 14142.
    temps[42] = sin(angle + 0.017453292519943295 * (dp[4] + 120));
    w[59] = w[74] * temps[42];
    // Source minus network phase voltage, the voltage over ZCC. It needs w[0..2] from block 5 and
    // must be ready before system 3 is solved in block 7.
    w[56] = w[59] - w[2];
    temps[43] = sin(angle + 0.017453292519943295 * (dp[4] - 120));
    w[58] = w[74] * temps[43];
    w[55] = w[58] - w[1];
    temps[44] = sin(angle + 0.017453292519943295 * dp[4]);
    w[57] = w[74] * temps[44];
    w[54] = w[57] - w[0];
}

static void latchesAndFault(const SectionArguments* c) {
    double* w = c->w;
    const double* u = c->u;
    w[111] = trevanetPreValues[4];
    w[167] = trevanetPreValues[5];
    // Loaded before the schedule runs, which overwrites only the entries it decides on.
    for (int32_t k = 0; k < 4; ++k) w[91 + k] = trevanetPreValues[k];
    trevanetFaultSchedule(c);
    // The previous command is part of the condition, so a breaker once opened stays open after its
    // input returns to 0.
    w[110] = (u[0] != 0 || w[111] != 0) ? 1 : 0;
    w[166] = (u[1] != 0 || w[167] != 0) ? 1 : 0;
}

static void block1(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    // sectionActive still holds the result of the initialization guard set in equations_.
    if (sectionActive) networkSystem(c, 1);
    blockEnd(c);
}

static void block2(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    if (sectionActive) networkEquations(c, trevanetModelTemps + 18);
    blockEnd(c);
}

static void block3(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    if (sectionActive) outputs(c);
    int32_t inlineStep = inlineStepFlag(c->simulationInfo, *c->request);
    // Initialization tail.
    if (initializationTailOpens(c->levelDone)) {
        trevanetPreValueUpdate(c, 2, initialCall, eventActive, inlineStep);
        if (initializationTailEnds(c->QiErr)) return;
    }
    // Opens level 1 for blocks 4, 5 and the first half of block 6. Commands and fault resistances
    // come first because the matrix of system 2 is built from them.
    if ((sectionActive = guardLevel(1, *c->request, *c->levelDone))) {
        *c->levelDone = 1;
        latchesAndFault(c);
    }
    blockEnd(c);
}

static void block4(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    if (sectionActive) networkSystem(c, 2);
    blockEnd(c);
}

static void block5(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    if (sectionActive) networkEquations(c, trevanetModelTemps + 39);
    blockEnd(c);
}

static void block6(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    double* w = c->w;
    double* xd = c->xd;
    if (sectionActive) {
        for (int32_t j = 0; j < 3; ++j) w[125 + j] = c->x[9 + j] + w[128 + j];
        outputs(c);
        for (int32_t j = 0; j < 3; ++j) {
            w[115 + j] = -w[45 + j];
            w[131 + j] = -w[39 + j];
            w[168 + j] = -w[107 + j];
            w[85 + j] = -w[51 + j];
            w[18 + j] = -w[12 + j];
            w[144 + j] = -w[33 + j];
        }
    }
    // From here to the first half of block 9 the blocks run under level 2.
    if ((sectionActive = guardLevel(2, *c->request, *c->levelDone))) {
        *c->levelDone = 2;
        // The third argument is the store slot, numbered in solving order rather than by xd index,
        // and must match trevanetPreValueUpdate.
        capacitorDerivative(xd, 9, 12, w[39], w[134], "der(Cs.v[1, 1])", " -ground3_4.plus.i[1, 1]",
                            " -Cs.Cph");
        capacitorDerivative(xd, 10, 13, w[40], w[134], "der(Cs.v[2, 1])",
                            " -ground3_4.plus.i[2, 1]", " -Cs.Cph");
        capacitorDerivative(xd, 7, 14, w[46], w[118], "der(Cf.v[2, 1])", " -ground3_5.plus.i[2, 1]",
                            " -Cf.Cph");
        capacitorDerivative(xd, 11, 15, w[41], w[134], "der(Cs.v[3, 1])",
                            " -ground3_4.plus.i[3, 1]", " -Cs.Cph");
        capacitorDerivative(xd, 8, 16, w[47], w[118], "der(Cf.v[3, 1])", " -ground3_5.plus.i[3, 1]",
                            " -Cf.Cph");
        sourceVoltages(c);
    }
    blockEnd(c);
}

static void block7(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    if (sectionActive) inductanceSystem(c, 3);
    blockEnd(c);
}

static void block8(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    if (sectionActive) inductanceSystem(c, 4);
    blockEnd(c);
}

static void block9(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    double* w = c->w;
    double* xd = c->xd;
    if (sectionActive) {
        capacitorDerivative(xd, 14, 23, w[35], w[147], "der(Scs.v[3, 1])",
                            " -ground3_3.plus.i[3, 1]", " -Scs.Cph");
        capacitorDerivative(xd, 13, 24, w[34], w[147], "der(Scs.v[2, 1])",
                            " -ground3_3.plus.i[2, 1]", " -Scs.Cph");
        capacitorDerivative(xd, 12, 25, w[33], w[147], "der(Scs.v[1, 1])",
                            " -ground3_3.plus.i[1, 1]", " -Scs.Cph");
        capacitorDerivative(xd, 6, 26, w[45], w[118], "der(Cf.v[1, 1])", " -ground3_5.plus.i[1, 1]",
                            " -Cf.Cph");
    }
    // Level 3 has no equations of its own and is only marked as done.
    if ((sectionActive = guardLevel(3, *c->request, *c->levelDone))) *c->levelDone = 3;
    // Closing tail.
    sectionActive = 1;
    int32_t inlineStep = inlineStepFlag(c->simulationInfo, *c->request);
    // Runs last so that the store receives the currents and derivatives just computed, as start
    // values for the next evaluation.
    trevanetPreValueUpdate(c, 1, initialCall, eventActive, inlineStep);
    closingTailEnds(c->QiErr);
}

void trevanetSectionSequence(const SectionArguments* c) {
    if (!blockMayRun(c)) return;
    block1(c);
    block2(c);
    block3(c);
    block4(c);
    block5(c);
    block6(c);
    block7(c);
    block8(c);
    block9(c);
    // Block 9 does not call blockEnd, so an error raised in it is passed on here.
    if (errorStatus != 0) *c->QiErr = errorStatus;
}
