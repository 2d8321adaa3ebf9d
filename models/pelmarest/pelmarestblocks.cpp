// The equation blocks of the Pelmarest model: the two linear systems, the
// initial machine and regulator quantities, the relations and load step,
// the derivatives and the level-3 quantities.
#include <math.h>
#include <stddef.h>

#include "crossing.h"
#include "dsmodel.h"
#include "linearsolver.h"
#include "nonlinear.h"
#include "pelmarest.h"
#include "pelmarestsupport.h"

// Work areas of the linear systems: n^2 + 6n doubles, 2n + 1 integers.
struct LinearSystem3 {
    // For n = 3 this is 9 + 18 = 27 doubles, and iwork has 7 integers.
    double work[3 * 3 + 6 * 3];
    int32_t iwork[2 * 3 + 1];
    // Never set in this file for the 3x3 system, whose matrix is constant; block 3 sets its own
    // system's state to 0 whenever it rebuilds the matrix.
    int32_t state;
    int32_t failure;
};
struct LinearSystem2 {
    double work[2 * 2 + 6 * 2];
    int32_t iwork[2 * 2 + 1];
    // Needs storage of its own because its entries depend on the angle x[1], unlike the constant
    // matrix1.
    double matrix[4];
    int32_t state;
    int32_t failure;
};
LinearSystem3 pelmarestLinear1;
LinearSystem2 pelmarestLinear2;

// Stored by columns for the unknowns V3i, V3r, V2r. Row 0 says that -(V3r + V2r) equals dp[56],
// row 1 that V3r equals V2r, and row 2 ties V3i to the real parts. For dp[56] = 1 the solution is
// about (0.866, -0.5, -0.5).
static const double matrix1[9] = {
    -2.220446049250313e-16, 0.0,  3.000000000000001,  -1.0000000000000002, 1.732050807568876,
    3.4641016151377544,     -1.0, -1.732050807568878, 1.732050807568878};
static const char* const linear1Names[3] = {
    "transfo_24_400.p.V[3, 1].im", "transfo_24_400.p.V[3, 1].re", "transfo_24_400.p.V[2, 1].re"};
// The order is that of the matrix columns and of the results, which go to w[173] and w[174].
static const char* const linear2Names[2] = {"Generator_ex3.iq", "Generator_ex3.id"};
static const int32_t solverMode = linearModeSkipLU | linearModeEquilibrate;

static const char atan3CallText[] =
    "Modelica.Math.atan3(Generator_ex3.Vpos.im+Generator_ex3.ra*Generator_ex3.Ipos.im+"
    "Generator_ex3.xq*Generator_ex3.Ipos.re, Generator_ex3.Vpos.re+Generator_ex3.ra*"
    "Generator_ex3.Ipos.re-Generator_ex3.xq*Generator_ex3.Ipos.im, 0)";

// Runs after the nested calls have returned, so an error raised deeper in the chain reaches QiErr
// at every level. A zero errorStatus leaves QiErr alone, which preserves a failure code stored
// there before.
static void blockEnd(int32_t* QiErr) {
    if (errorStatus != 0) *QiErr = errorStatus;
}

// The machine's internal voltage E = pos(V) + (ra + j xq) pos(I) at M.
static void internalVoltage(const double* w, double* re, double* im) {
    // Example: V = 1, I = 1, ra = 0 and xq = 0.5 give E = 1 + 0.5i.
    const double ra = w[166], xq = w[168];
    double vr = positiveRe(w, 95), vi = positiveIm(w, 95);
    double ir = positiveRe(w, 101), ii = positiveIm(w, 101);
    *re = vr + ra * ir - xq * ii;
    *im = vi + ra * ii + xq * ir;
}

// Takes the angle of the internal voltage, about 0.464 rad for E = 1 + 0.5i. Block 2 stores it as
// the state x[1], and initialMachine computes it again for w[182]. The function name pushed for
// messages must be popped before returning.
static double rotorAngle(const double* w) {
    double re, im;
    internalVoltage(w, &re, &im);
    PUSH_FUNCTION_NAME(entry, atan3CallText);
    double angle = atan3(im, re, 0);
    POP_FUNCTION_NAME(entry);
    return angle;
}

// Finds the initial phase voltages from a constant linear system, then goes on into
// nonlinearSystem1. The blocks are nested rather than called in turn, so a return without the
// inner call ends the evaluation there.
void pelmarestBlock1(PELMAREST_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        if (sectionActive) {
            double b[3] = {dp[56], 0, 0};
            double u0[3] = {0.5000000000000001, -0.2886751345948128, -0.2886751345948132};
            int32_t number = 1, n = 3;
            // Turns b into the residual b - A * u0, so the solver delivers a correction to the
            // guess, which blasDaxpy adds afterwards. The guess is itself the solution for dp[56]
            // = 0.577, where the correction is practically zero.
            blasDgemv('N', 3, 3, -1.0, matrix1, 3, u0, 1, 1.0, b, 1);
            solveLinearSystem(&number, &solverMode, matrix1, &n, &n, b, &currentTime, &eventActive,
                              &simulationInfo[simFlagWord], pelmarestLinear1.work,
                              pelmarestLinear1.iwork, &pelmarestLinear1.state, linear1Names,
                              &pelmarestLinear1.failure);
            if (pelmarestLinear1.failure != 0) {
                *QiErr = pelmarestLinear1.failure;
                // The early return skips nonlinearSystem1, which would otherwise start from
                // voltages that were not updated. A non-zero errorStatus still replaces the
                // solver's code.
                blockEnd(QiErr);
                return;
            }
            blasDaxpy(3, 1.0, b, 1, u0, 1);
            w[100] = u0[0];
            w[99] = u0[1];
            w[97] = u0[2];
            // The remaining parts follow by substitution and in this order: w[98] needs w[95], and
            // w[96] needs w[98]. With dp[56] = 1 they become w[95] = 1, w[98] = -0.866 and w[96] =
            // 0, a balanced set of phases.
            w[95] = -(w[97] + w[99]);
            w[98] = (w[95] - 0.5000000000000003 * w[97] -
                     (0.8660254037844387 * w[100] + 0.4999999999999998 * w[99])) *
                    (-1.154700538379252);
            w[96] = -(0.8660254037844387 * w[97] - 0.4999999999999998 * w[98] +
                      (-0.5000000000000003) * w[100] - 0.8660254037844384 * w[99]);
        }
        nonlinearSystem1(PELMAREST_BLOCK_ARGUMENTS);
    }
    blockEnd(QiErr);
}

void pelmarestBlock2(PELMAREST_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        // The angle has to be in place before block 3, whose matrix is built from its sine and
        // cosine.
        if (sectionActive) x[1] = rotorAngle(w);
        pelmarestBlock3(PELMAREST_BLOCK_ARGUMENTS);
    }
    blockEnd(QiErr);
}

// Rotates the positive-sequence current into the machine's axes by solving a 2x2 system for iq and
// id, then continues with block 4.
void pelmarestBlock3(PELMAREST_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        if (sectionActive) {
            double* T = modelTemps;
            LinearSystem2* s = &pelmarestLinear2;
            T[1021] = -3 * cos(x[1]);
            T[1022] = sin(x[1]);
            // By columns the matrix is -3 times a rotation by x[1]. Its determinant is 9 (cos^2 +
            // sin^2) = 9, so it cannot become singular at any angle. With x[1] = pi/2 and a
            // current of 1 + 0i the result is iq = 0 and id = -1.
            s->matrix[0] = T[1021];
            s->matrix[1] = -3 * T[1022];
            s->matrix[2] = 3 * T[1022];
            s->matrix[3] = T[1021];
            // The matrix has just been rewritten for the present angle, so the solver's state
            // starts again from 0.
            s->state = 0;
            double b[2] = {-3 * positiveRe(w, 101), -3 * positiveIm(w, 101)};
            double u0[2] = {0, 0};
            int32_t number = 2, n = 2;
            // With a zero guess this leaves b unchanged and the solution is the correction itself.
            blasDgemv('N', 2, 2, -1.0, s->matrix, 2, u0, 1, 1.0, b, 1);
            solveLinearSystem(&number, &solverMode, s->matrix, &n, &n, b, &currentTime,
                              &eventActive, &simulationInfo[simFlagWord], s->work, s->iwork,
                              &s->state, linear2Names, &s->failure);
            if (s->failure != 0) {
                *QiErr = s->failure;
                blockEnd(QiErr);
                return;
            }
            blasDaxpy(2, 1.0, b, 1, u0, 1);
            w[173] = u0[0];
            w[174] = u0[1];
        }
        pelmarestBlock4(PELMAREST_BLOCK_ARGUMENTS);
    }
    blockEnd(QiErr);
}

// Droop signal, set-point sum and the transfer function's input.
static void regulatorInput(const double* x, const double* dp, double* w) {
    // Reads x[0] and x[4], so both must be current before the call. With dp[70] = 1, x[0] = 0.99
    // and dp[71] = 25 the droop signal w[195] is 0.25.
    w[196] = dp[70] - x[0];
    w[195] = dp[71] * w[196];
    w[184] = dp[67] * w[195] + dp[68] * dp[72] + dp[69] * x[4];
}

// Chooses the states so that the machine starts at rest, by solving the equations of derivatives
// backwards. The order matters: x[2] enters the torque, the torque sets x[4], and x[4] enters the
// regulator input from which x[3] follows.
static void initialMachine(double* x, const double* dp, double* w) {
    double* T = modelTemps;
    double er, ei;
    internalVoltage(w, &er, &ei);
    const double xd = w[167], xq = w[168], xdp = w[169], iq = w[173], id = w[174];
    double d = er - (xd - xq) * id;
    w[180] = checkedPower(
        "(Generator_ex3.E.re-(Generator_ex3.xd-Generator_ex3.xq)*Generator_ex3.id)^2+"
        "Generator_ex3.E.im^2",
        d * d + ei * ei, "0.5", 0.5);
    w[177] = w[180];
    // Makes the numerator of xd[2] in derivatives vanish: w[177] - x[2] + (xd - xdp) * id is then
    // 0.
    x[2] = (xd - xdp) * id + w[177];
    // The same torque expression as w[172] in derivatives, so input and electrical torque balance
    // at the start apart from the 1e-22.
    w[179] = 1e-22 + checkedQuotient((xdp - xq) * id * iq + x[2] * iq,
                                     "Generator_ex3.Eqp*Generator_ex3.iq+(Generator_ex3.xdp-"
                                     "Generator_ex3.xq)*Generator_ex3.id*Generator_ex3.iq",
                                     x[0], "Generator_ex3.w");
    w[183] = w[179];
    w[182] = rotorAngle(w);
    x[4] = w[183];
    w[178] = w[183];
    regulatorInput(x, dp, w);
    T[1023] = checkedQuotient(1.0, "1.0", w[193], "regulation_vitesse.transferFunction.a_end");
    // Solves c * x[3] = r, which is the output equation for w[178] in derivatives rearranged for
    // the state. With w[192] = 0, w[191] = 1, w[193] = 2 and w[178] = 0.8, c is -0.5, r is -0.8
    // and x[3] is 1.6; the output is then 1.6 / 2 = 0.8 again.
    double c = -T[1023] * (w[191] - w[192] * dp[65]);
    double r = w[192] * w[184] - w[178];
    x[3] = 0;
    if (c != 0)
        x[3] = r / c;
    else
        singularScalarSystem(
            "regulation_vitesse.transferFunction.x_scaled[1]",
            "regulation_vitesse.transferFunction.d*regulation_vitesse.transferFunction.u-"
            "Generator_ex3.input_Cm",
            " -(regulation_vitesse.transferFunction.bb[2]-regulation_vitesse.transferFunction.d*"
            "regulation_vitesse.transferFunction.a[2])/regulation_vitesse.transferFunction.a_end",
            r, c, 3);
}

// Updates relation k and its two crossing values in z. The relation itself is re-evaluated only
// while eventActive is set; between events relationState keeps its value and only z moves on. The
// crossing arrays count from 0, but relationState and relationEvaluated from 1.
static void relationStep(int32_t k, const char* relationText, const char* crossingText,
                         double scaleOf, double value, int32_t lessThan,
                         const int32_t* simulationInfo, double* z) {
    // The scale is never below 1, so tolerances do not shrink near zero: a value of 0.3 gives
    // scale 1, and 500 gives 500 with a last tolerance of 0.05.
    crossingScale[k] = fabs(scaleOf) > 1 ? fabs(scaleOf) : 1;
    crossingValue[k] = value;
    if (eventActive)
        crossingWithEpsilon(relationText, crossingText, &relationState[k + 1], &crossingEpsilon[k],
                            &crossingBaseEpsilon[k], eventEpsilon * crossingScale[k],
                            crossingValue[k], initialCall, simulationInfo[simFlagWord],
                            &discreteChanged, lessThan, 0, relationEvaluated[k + 1],
                            1e-4 * crossingScale[k], eventIterationCount > 5);
    z[2 * k] = crossingValue[k] - crossingEpsilon[k];
    z[2 * k + 1] = z[2 * k];
    // Set only after the call above, which needs to see whether the relation had been evaluated
    // before.
    relationEvaluated[k + 1] = 1;
}

// Levels 1 and 2: relations, the limited integrator and the load step.
static void levelSections(int32_t* request, int32_t* levelDone, double* x, double* dp, double* xd,
                          double* w, double* z, const int32_t* simulationInfo) {
    // Level 1 has no equations here and is only marked as done. When level 2 is not due, the
    // function returns with sectionActive at 0.
    if ((sectionActive = guardLevel(1, *request, *levelDone))) *levelDone = 1;
    if (!(sectionActive = guardLevel(2, *request, *levelDone))) return;
    *levelDone = 2;
    const double yv = x[4], u = dp[77];
    relationStep(0, "regulation_vitesse.limIntegrator.y < regulation_vitesse.limIntegrator.outMin",
                 "(regulation_vitesse.limIntegrator.y)-(regulation_vitesse.limIntegrator.outMin)",
                 yv, yv - dp[75], 1, simulationInfo, z);
    int32_t below = relationState[1] != 0;
    int32_t above = 0;
    // The upper limit is not tested when the lower one already stops the integrator. Relation 1
    // and its crossing values z[2] and z[3] then keep their earlier contents.
    if (!(below && u < 0)) {
        relationStep(
            1, "regulation_vitesse.limIntegrator.y > regulation_vitesse.limIntegrator.outMax",
            "(regulation_vitesse.limIntegrator.y)-(regulation_vitesse.limIntegrator.outMax)", yv,
            yv - dp[74], 0, simulationInfo, z);
        above = relationState[2] != 0;
    }
    // The integrator stops only when the input pushes further past a limit. Below outMin, u = -1
    // gives 0, while u = 1 gives dp[73], so the state can move back into its range.
    xd[4] = ((below && u < 0) || (above && u > 0)) ? 0 : dp[73] * u;
    relationStep(2, "time > pQ_Load.var_time_deltaPQ", "(time)-(pQ_Load.var_time_deltaPQ)",
                 currentTime, currentTime - dp[17], 0, simulationInfo, z);
    w[71] = relationState[3] != 0 ? 1 : 0;
    // The initialization test must not close the level section around it.
    if (pelmarestGuardInitialization(simulationInfo)) {
        // During initialization the load step is held at zero whatever the time relation says, so
        // the start is computed without it.
        w[72] = 0;
        w[73] = 0;
    } else if (dp[18] == 0.0) {
        // The factor 1000000 applies only in this mode: dp[15] = 2 gives 2000000 once the step is
        // on. The other mode divides by dp[12] instead, so 20 with a base of 100 gives 0.2.
        w[72] = dp[15] * 1000000 * w[71];
        w[73] = dp[16] * 1000000 * w[71];
    } else {
        w[72] = checkedQuotient(dp[15] * w[71], "pQ_Load.var_deltaP*pQ_Load.time_deltaPQ", dp[12],
                                "pQ_Load.SB");
        w[73] = checkedQuotient(dp[16] * w[71], "pQ_Load.var_deltaQ*pQ_Load.time_deltaPQ", dp[12],
                                "pQ_Load.SB");
    }
}

static int32_t inlineFlag(const int32_t* simulationInfo, const int32_t* request) {
    return inlineIntegration && simulationInfo[simStoreControl] != 0 &&
           *request == requestCrossings;
}

// Separates the start from ordinary evaluations. At the start the levels are opened anew and the
// previous values are stored; both paths then run levelSections and nonlinearSystem2, except while
// a homotopy is still under way.
void pelmarestBlock4(PELMAREST_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        if (sectionActive) initialMachine(x, dp, w);
        if ((sectionActive = pelmarestGuardStart())) {
            *levelDone = 0;
            // The flag is 0 just for the store update, which receives it as an argument, and is 1
            // again before the relations use it.
            initialCall = 0;
            preValueUpdate(time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z, timeEvents,
                           simulationInfo, sp, 2, initialCall, eventActive,
                           inlineFlag(simulationInfo, request));
            initialCall = 1;
            if (!homotopyActive) {
                levelSections(request, levelDone, x, dp, xd, w, z, simulationInfo);
                nonlinearSystem2(PELMAREST_BLOCK_ARGUMENTS);
            } else if (homotopyLambda >= 1) {
                // The homotopy has reached its end, so it is switched off before the remaining
                // equations are evaluated.
                homotopyActive = 0;
                homotopyLambda = 1;
                levelSections(request, levelDone, x, dp, xd, w, z, simulationInfo);
                nonlinearSystem2(PELMAREST_BLOCK_ARGUMENTS);
            } else if (errorStatus == 0) {
                // With lambda below 1 the rest of the chain is skipped, and the status that
                // reaches QiErr through blockEnd asks for another step. An error already present
                // is not overwritten.
                errorStatus = qiHomotopyStep;
            }
        } else {
            levelSections(request, levelDone, x, dp, xd, w, z, simulationInfo);
            nonlinearSystem2(PELMAREST_BLOCK_ARGUMENTS);
        }
    }
    blockEnd(QiErr);
}

static void derivatives(double* x, const double* dp, double* xd, double* w) {
    // This stored value stays only when dp[57] is 0 and the equation cannot be solved for the
    // derivative; otherwise the next branch replaces it.
    xd[2] = pelmarestValueStore[35];
    if (dp[57] != 0.0) {
        xd[2] = (w[177] - x[2] + (w[167] - w[169]) * w[174]) / dp[57];
    } else {
        singularScalarSystem(
            "der(Generator_ex3.Eqp)",
            "Generator_ex3.input_Efd-Generator_ex3.Eqp+Generator_ex3.id*(Generator_ex3.xd-"
            "Generator_ex3.xdp)",
            "Generator_ex3.Td0p", w[177] - x[2] + (w[167] - w[169]) * w[174], dp[57], 3);
    }
    // Repeated here because x[0] and x[4] change during the simulation; w[184] is needed by the
    // two transfer function equations that follow.
    regulatorInput(x, dp, w);
    xd[3] = checkedQuotient(w[193] * w[184] - dp[65] * x[3],
                            "regulation_vitesse.transferFunction.a_end*regulation_vitesse."
                            "transferFunction.u-regulation_vitesse.transferFunction.a[2]*"
                            "regulation_vitesse.transferFunction.x_scaled[1]",
                            dp[64], "regulation_vitesse.transferFunction.a[1]");
    w[178] = w[192] * w[184] +
             checkedQuotient((w[191] - w[192] * dp[65]) * x[3],
                             "(regulation_vitesse.transferFunction.bb[2]-regulation_vitesse."
                             "transferFunction.d*regulation_vitesse.transferFunction.a[2])*"
                             "regulation_vitesse.transferFunction.x_scaled[1]",
                             w[193], "regulation_vitesse.transferFunction.a_end");
    w[172] = checkedQuotient((w[169] - w[168]) * w[174] * w[173] + x[2] * w[173],
                             "Generator_ex3.Eqp*Generator_ex3.iq+(Generator_ex3.xdp-"
                             "Generator_ex3.xq)*Generator_ex3.id*Generator_ex3.iq",
                             x[0], "Generator_ex3.w");
    // With a single machine the weighted mean w[0] comes back to x[0], so the speed differences
    // below are zero apart from rounding.
    w[1] = -dp[60] * x[0];
    w[0] = -checkedQuotient(w[1], "wrsys.wr.Hwsum", dp[60], "Generator_ex3.H");
    const char* torqueText =
        "Generator_ex3.input_Cm*Generator_ex3.SN-Generator_ex3.Ce*Generator_ex3.SN-"
        "Generator_ex3.D*(Generator_ex3.w-wref)*Generator_ex3.SN";
    // Needs w[178], w[172] and w[0] from the lines above. Torques of 0.9 and 0.8 with dp[59] = 100
    // give 10; dividing by 2 * 5 and then by dp[58] = 100 makes xd[0] = 0.01.
    double torque = w[178] * dp[59] - w[172] * dp[59] - (x[0] - w[0]) * dp[61] * dp[59];
    xd[0] = checkedQuotient(
        checkedQuotient(torque, torqueText, 2 * dp[60], "2*Generator_ex3.H"),
        "(Generator_ex3.input_Cm*Generator_ex3.SN-Generator_ex3.Ce*Generator_ex3.SN-"
        "Generator_ex3.D*(Generator_ex3.w-wref)*Generator_ex3.SN)/(2*Generator_ex3.H)",
        dp[58], "Generator_ex3.SB");
    // The factor is 2 * pi * 50, which turns a per-unit speed difference at 50 Hz into rad/s.
    xd[1] = (x[0] - w[0]) * 314.1592653589793;
}

static void levelThree(double* x, const double* dp, double* w) {
    double* T = modelTemps;
    if (dp[18] == 0.0) {
        // The factor sqrt(3) turns a phase magnitude into a line-to-line one: 230.94 gives 400.
        // The other branch works with the positive-sequence voltage and scales it by dp[11].
        w[77] = checkedPower("pQ_Load.p.V[1, 1].re^2+pQ_Load.p.V[1, 1].im^2",
                             w[59] * w[59] + w[60] * w[60], "0.5", 0.5) *
                1.7320508075688772;
    } else {
        double re = positiveRe(w, 59), im = positiveIm(w, 59);
        w[77] = checkedPower("pQ_Load.Vpos.re^2+pQ_Load.Vpos.im^2", re * re + im * im, "0.5", 0.5) *
                1.7320508075688772 * dp[11];
    }
    {
        PUSH_FUNCTION_NAME(entry,
                           "Modelica.Math.atan3(pQ_Load.p.V[1, 1].im, pQ_Load.p.V[1, 1].re, 0)");
        T[3496] = atan3(w[60], w[59], 0);
        POP_FUNCTION_NAME(entry);
    }
    // Converts radians to degrees, 0.5236 to 30, and so must follow the atan3 call.
    w[78] = 57.29577951308232 * T[3496];
    // Real and imaginary part of V times the conjugate of I. V = 1 and I = 0.8 - 0.6i give 0.8 and
    // 0.6.
    w[79] = w[59] * w[65] + w[60] * w[66];
    w[80] = w[60] * w[65] - w[59] * w[66];
    w[181] = checkedRoot(w[175] * w[175] + w[176] * w[176],
                         "Generator_ex3.vd*Generator_ex3.vd+Generator_ex3.vq*Generator_ex3.vq");
    w[186] = checkedQuotient(x[3], "regulation_vitesse.transferFunction.x_scaled[1]", w[193],
                             "regulation_vitesse.transferFunction.a_end");
}

// Closes the evaluation: derivatives first, then level 3 if requested, then the previous-value
// store. After an error none of this runs, so the store is not updated from a failed evaluation.
void pelmarestBlock5(PELMAREST_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        if (sectionActive) derivatives(x, dp, xd, w);
        if ((sectionActive = guardLevel(3, *request, *levelDone))) {
            *levelDone = 3;
            levelThree(x, dp, w);
        }
        // The level test may have left the flag at 0; it is put back to 1 whether or not level 3
        // ran.
        sectionActive = 1;
        preValueUpdate(time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z, timeEvents,
                       simulationInfo, sp, 1, initialCall, eventActive,
                       inlineFlag(simulationInfo, request));
        // Comes last, when the equations above no longer need their temporaries.
        resetTemporaries();
    }
    blockEnd(QiErr);
}
