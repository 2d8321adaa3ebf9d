// The three forms of the voltage-controlled bus systems: start values,
// residuals written from the bus equations, Jacobians against central
// differences in both branches (zero and non-zero power), the solver's
// arguments, failed evaluations, and the real solver at the default data.
#include <math.h>
#include <setjmp.h>

#include "busfixture.h"
#include "oskarilvcbus.h"

namespace {

// A bus state away from every special point: V1 .. V3 by slot.
void busState(OskarilCall& m, int32_t base) {
    const BusMachineSlots s(base);
    m.w[s.v1r] = 21000.5;
    m.w[s.v1i] = -3000.25;
    m.w[s.v2r] = -12000.75;
    m.w[s.v2i] = -30000.5;
    m.w[s.v3r] = -9000.125;
    m.w[s.v3i] = 29000.375;
}

// The residuals of a system at the state in w, from the machine's bus
// equations: a phase magnitude held to its set-point, the power equations
// (or, at zero power, the voltages pinned just below zero).
std::vector<double> expectedResiduals(const OskarilCall& m, const BusSystemCase& c) {
    const BusMachineSlots s(c.base);
    const double* w = m.w;
    const bool zeroPower = w[s.po] == 0;
    if (c.form == formA) {
        if (zeroPower) return {w[s.v2r] + 1e-94, w[s.v3r] + 1e-94, w[s.v3i]};
        return {fabs(w[s.vph3]) - hypot(w[s.v3r], w[s.v3i]), w[s.po] / 3.0 - 1e-100 * w[s.v2r],
                w[s.po] / 3.0 - 1e-100 * w[s.v3r]};
    }
    if (zeroPower) return {w[s.v1r] + 1e-94, w[s.v1i], w[s.v2i]};
    return {fabs(w[s.vph1]) - hypot(w[s.v1r], w[s.v1i]),
            fabs(w[s.vph2]) - hypot(w[s.v2r], w[s.v2i]), w[s.po] / 3.0 - 1e-100 * w[s.v1r]};
}

struct FormCase {
    int index;       // into busCases
    bool zeroPower;  // Po = 0 (t = 1) or a tiny power that keeps t = 0
};

class Forms : public BusFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(Forms, ResidualsAndJacobianAgainstCentralDifferences) {
    const BusSystemCase& c = busCases[GetParam().index];
    const double po = GetParam().zeroPower ? 0.0 : 3e-90;
    machine(c.base, 36373.1, 63000.0, po);
    busState(m, c.base);
    // The evaluation point, in the system's order, and its neighbours.
    double p[3];
    for (int j = 0; j < 3; ++j) p[j] = m.w[c.slots[j]];
    const std::vector<double> expected = expectedResiduals(m, c);
    const double h = 10.0;
    std::vector<std::vector<double>> points;
    points.push_back({p[0], p[1], p[2]});
    for (int j = 0; j < 3; ++j)
        for (double sign : {1.0, -1.0}) {
            std::vector<double> q(p, p + 3);
            q[j] += sign * h;
            points.push_back(q);
        }
    size_t next = 0;
    solverScript() = [&](const SolverCall&, int32_t* status, double* x, int32_t*) {
        if (next < points.size()) {
            for (int j = 0; j < 3; ++j) x[j] = points[next][j];
            *status = next == 0 ? nlWantJacobian : 1;
            ++next;
        } else {
            for (int j = 0; j < 3; ++j) x[j] = p[j];
            *status = 0;
        }
        return 1;
    };
    ASSERT_EQ(callSystem(c.number), 0);
    const std::vector<SolverCall>& calls = solverCalls();
    ASSERT_EQ(calls.size(), points.size() + 1);
    const SolverCall& atPoint = calls[1];
    ASSERT_EQ(atPoint.status, nlWantJacobian);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(atPoint.f[i], expected[i], 1e-9 + 1e-12 * fabs(expected[i])) << i;
    for (int i = 0; i < 3; ++i) {
        double rowScale = 0;
        for (int j = 0; j < 3; ++j) rowScale = fmax(rowScale, fabs(atPoint.fjac[i + 3 * j]));
        for (int j = 0; j < 3; ++j) {
            const double difference = (calls[2 + 2 * j].f[i] - calls[3 + 2 * j].f[i]) / (2 * h);
            EXPECT_NEAR(atPoint.fjac[i + 3 * j], difference, 1e-6 * rowScale + 1e-300)
                << "J(" << i << "," << j << ")";
        }
    }
    if (GetParam().zeroPower) {
        // Linear residuals: a single 1.0 in each row and column.
        for (int i = 0; i < 3; ++i) {
            int ones = 0, zeros = 0;
            for (int j = 0; j < 3; ++j) {
                ones += atPoint.fjac[i + 3 * j] == 1.0;
                zeros += atPoint.fjac[i + 3 * j] == 0.0;
            }
            EXPECT_EQ(ones, 1) << i;
            EXPECT_EQ(zeros, 2) << i;
        }
    }
    // The zero-power indicator of the final evaluation and the Jacobian's
    // derived values stay in the system's own temporaries.
    const double t = GetParam().zeroPower ? 1.0 : 0.0;
    EXPECT_EQ(modelTemps[c.temps[0]], t);
    EXPECT_EQ(modelTemps[c.temps[1]], t != 0 ? 1.0 : 0.0);
    if (c.form == formA) {
        EXPECT_EQ(modelTemps[c.temps[2]], t != 0 ? 0.0 : -1e-100);
    }
    // The solve ended with one more evaluation at the reported solution.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.w[c.slots[j]], p[j]);
}

std::vector<FormCase> formCases() {
    std::vector<FormCase> r;
    for (int k = 0; k < 8; ++k) {
        r.push_back({k, true});
        r.push_back({k, false});
    }
    return r;
}

INSTANTIATE_TEST_SUITE_P(AllSystems, Forms, ::testing::ValuesIn(formCases()),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                             return "System" + std::to_string(busCases[info.param.index].number) +
                                    (info.param.zeroPower ? "ZeroPower" : "Power");
                         });

class Arguments : public BusFixture, public ::testing::WithParamInterface<int> {};

TEST_P(Arguments, StartValuesAndSolverArguments) {
    const BusSystemCase& c = busCases[GetParam()];
    const BusMachineSlots s(c.base);
    const double uv = 63000.0;
    machine(c.base, 36373.1, uv, 0.0);
    busState(m, c.base);
    m.simulationInfo[simFlagWord] = 0x20;
    solverScript() = [](const SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    ASSERT_EQ(callSystem(c.number), 0);
    ASSERT_EQ(solverCalls().size(), 1u);
    const SolverCall& first = solverCalls()[0];
    EXPECT_EQ(first.status, nlStartWithJacobian);
    EXPECT_EQ(first.system, c.number);
    EXPECT_EQ(first.mode, 1);
    EXPECT_EQ(first.n, 3);
    EXPECT_EQ(first.workLength, 47);
    EXPECT_EQ(first.flags, 0x20);
    EXPECT_EQ(first.newtonOnly, 0);
    EXPECT_EQ(first.systemCount, 9);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(first.names[j], c.names[j]) << j;
        EXPECT_EQ(first.nominals[j], 1.0) << j;
    }
    // Systems 6 to 9 tighten the plain solve to the second tolerance.
    EXPECT_EQ(first.tolerance, c.number >= 6 ? 5e-11 : 1e-5);
    EXPECT_EQ(first.strictTolerance, 5e-11);
    // The start values by form; V[1, 1].im is reset at the first call of
    // an initialization.
    std::vector<double> start;
    if (c.form == formA)
        start = {0.5000000000000001 * uv, -0.2886751345948128 * uv, -0.2886751345948132 * uv};
    else if (c.form == formB)
        start = {uv / 1.7320508075688772, -0.4999999999999999 * uv, 0.0};
    else
        start = {0.0, uv / 1.7320508075688772, -0.4999999999999999 * uv};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(first.x[j], start[j]) << j;
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.w[c.slots[j]], start[j]) << j;
    // A second call in the same initialization keeps V[1, 1].im.
    if (c.form != formA) {
        m.w[s.v1i] = 123.5;
        ASSERT_EQ(callSystem(c.number), 0);
        const int k = c.form == formB ? 2 : 0;
        EXPECT_EQ(solverCalls().back().x[k], 123.5);
        EXPECT_EQ(m.w[s.v1i], 123.5);
    }
}

INSTANTIATE_TEST_SUITE_P(AllSystems, Arguments, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "System" + std::to_string(busCases[info.param].number);
                         });

TEST_F(BusFixture, SkipsWhenTheStatusIsSetOrTheSectionClosed) {
    machine(tacBase, 36373.1, 63000.0, 0.0);
    errorStatus = 0;
    EXPECT_EQ(callSystem(6, 7), 7);
    sectionActive = 0;
    int32_t QiErr = 0;
    errorStatus = 0;
    oskarilNonlinearSystem6(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                            nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp,
                            &QiErr);
    EXPECT_EQ(QiErr, 0);
    EXPECT_TRUE(solverCalls().empty());
    EXPECT_EQ(m.w[2272], 0.0);
}

// UV = 0 with a power: phase 3 starts at 0, whose inverse magnitude the
// first Jacobian cannot form.
TEST_F(BusFixture, FirstEvaluationFailureHandsStatusMinusOne) {
    machine(tacBase, 36373.1, 0.0, 1e6);
    solverScript() = [](const SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    EXPECT_EQ(callSystem(1), 0);
    ASSERT_EQ(solverCalls().size(), 1u);
    EXPECT_EQ(solverCalls()[0].status, nlStartEmpty);
    EXPECT_EQ(errorStatus, 0);
    EXPECT_EQ(countOf("First evaluation failed for non-linear solver.\n"), 1);
    bool reported = false;
    for (const std::string& t : capturedTexts())
        reported =
            reported || t.find(
                            "\nModel error - power: (fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].re^2+"
                            "fIMRAS3.TAC_SM.pV_bus.p.V[3, 1].im^2) ** (-0.5) = (0) ** (-0.5)\n") !=
                            std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(BusFixture, MidIterationFailureAddsOneHundred) {
    machine(hespBase, 36373.1, 63000.0, 1e6);
    int step = 0;
    solverScript() = [&](const SolverCall&, int32_t* status, double* x, int32_t*) {
        if (step++ == 0) {
            // Phase 3 at zero: its Jacobian fails.
            x[0] = 0;
            x[1] = 0;
            *status = nlWantJacobian;
        } else {
            *status = 0;
        }
        return 1;
    };
    EXPECT_EQ(callSystem(8), 0);
    ASSERT_EQ(solverCalls().size(), 2u);
    EXPECT_EQ(solverCalls()[1].status, nlWantJacobian + nlEvaluationFailed);
    EXPECT_EQ(countOf("Non-linear solver will attempt to handle this problem.\n"), 1);
    EXPECT_EQ(countOf(homotopyMessage), 0);
}

// A model error inside the solver is not the system's: it reaches the
// recovery point around the system, and no evaluation follows.
TEST_F(BusFixture, SolverModelErrorReachesTheEnclosingRecoveryPoint) {
    machine(tacBase, 36373.1, 63000.0, 0.0);
    m.simulationInfo[simFlagWord] = flagQuiet;
    solverScript() = [](const SolverCall&, int32_t*, double*, int32_t*) {
        modelError("solver failure");
        return 1;
    };
    jmp_buf outer;
    jmp_buf* const previous = errorJump;
    volatile int reached = 0;
    if (setjmp(outer) == 0) {
        errorJump = &outer;
        callSystem(6);
    } else {
        reached = 1;
    }
    EXPECT_EQ(errorJump, &outer);
    errorJump = previous;
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(solverCalls().size(), 1u);
    EXPECT_EQ(errorStatus, 1);
    errorStatus = 0;
    functionStack = nullptr;
}

TEST_F(BusFixture, QuietFailedEvaluationChangesTheStatusSilently) {
    machine(tacBase, 36373.1, 0.0, 1e6);
    m.simulationInfo[simFlagWord] = flagQuiet;
    solverScript() = [](const SolverCall&, int32_t* status, double*, int32_t*) {
        *status = 0;
        return 1;
    };
    EXPECT_EQ(callSystem(6), 0);
    ASSERT_EQ(solverCalls().size(), 1u);
    EXPECT_EQ(solverCalls()[0].status, nlStartEmpty);
    EXPECT_EQ(countOf("First evaluation failed for non-linear solver.\n"), 0);
}

TEST_F(BusFixture, OverCapacityReturnsWithoutSolving) {
    machine(tacBase, 36373.1, 63000.0, 0.0);
    m.simulationInfo[simFlagWord] = flagQuiet;
    QNLmax = 5;
    EXPECT_EQ(callSystem(6), 0);
    EXPECT_TRUE(solverCalls().empty());
    EXPECT_EQ(countOf("Internal error: The capacity for solving nonlinear systems of equations, "
                      "QNLmax, needs to be increased"),
              1);
    EXPECT_EQ(m.w[2272], 0.5000000000000001 * 63000.0);
}

TEST_F(BusFixture, SolverMemoryClearedOncePerInitialization) {
    // A power that no bus voltage carries keeps the real solver busy.
    machine(tacBase, 36373.1, 63000.0, 1e6);
    m.simulationInfo[simFlagWord] = flagQuiet;
    callSystem(2);
    ASSERT_FALSE(solverCalls().empty());
    EXPECT_TRUE(solverCalls()[0].workClear);
    const OskarilSystemStorage<3>* storage = oskarilBusSystemStorage(2);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->state.lastInitializationCount, initializationCount);
    // The same initialization: the solver finds its work areas as it left them.
    solverCalls().clear();
    callSystem(2);
    ASSERT_FALSE(solverCalls().empty());
    EXPECT_FALSE(solverCalls()[0].workClear);
    ++initializationCount;
    solverCalls().clear();
    callSystem(2);
    ASSERT_FALSE(solverCalls().empty());
    EXPECT_TRUE(solverCalls()[0].workClear);
    EXPECT_EQ(oskarilBusSystemStorage(5), nullptr);
}

// The parameter section's inputs at the default parameters, then the real
// solver on all eight systems: the disconnected machines (Pset = 0) end
// with their phase voltages at the noise level, on the real axis.
class DefaultData : public BusFixture, public ::testing::WithParamInterface<double> {};

TEST_P(DefaultData, AllSystemsConvergeWithTheRealSolver) {
    m.dp[0] = GetParam();
    // The start constants and the parameter section, without the rest of
    // the sequence.
    static void (*const blocks[7])(OSKARIL_BLOCK_PARAMETERS) = {
        oskarilBlock1, oskarilBlock2, oskarilBlock3, oskarilBlock4,
        oskarilBlock5, oskarilBlock6, oskarilBlock7};
    initialCall = 1;
    eventState = 0;
    parametersChanged = 1;
    errorStatus = 0;
    oskarilStartConstantsHead(m.w);
    sectionActive = 1;
    int32_t QiErr = 0;
    for (auto block : blocks)
        block(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd, m.y,
              m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr);
    initialCall = 0;
    ASSERT_EQ(QiErr, 0);
    for (int32_t number : {1, 2, 3, 4, 6, 7, 8, 9}) ASSERT_EQ(callSystem(number), 0) << number;
    EXPECT_EQ(countOf(homotopyMessage), 0);
    int solves = 0;
    for (const SolverCall& c : solverCalls()) solves += c.status == nlStartWithJacobian;
    EXPECT_EQ(solves, 8);
    for (int32_t base : {tacBase, hespBase}) {
        const BusMachineSlots s(base);
        ASSERT_EQ(m.w[s.po], 0.0);
        ASSERT_GT(m.w[s.uv], 0.0);
        const int32_t re[3] = {s.v1r, s.v2r, s.v3r}, im[3] = {s.v1i, s.v2i, s.v3i};
        for (int k = 0; k < 3; ++k) {
            const double magnitude = hypot(m.w[re[k]], m.w[im[k]]);
            const double angle = atan2(m.w[im[k]], m.w[re[k]]) * 57.29577951308232;
            EXPECT_LE(magnitude, 1e-90) << base << " phase " << k + 1;
            EXPECT_TRUE(fabs(angle) == 0.0 || fabs(angle) == 180.0)
                << base << " phase " << k + 1 << ": " << angle;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, DefaultData, ::testing::Values(0.0, 1.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::string(info.param == 0 ? "Physical" : "PerUnit");
                         });

}  // namespace
