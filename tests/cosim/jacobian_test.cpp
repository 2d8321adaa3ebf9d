// The integrator's difference Jacobian on a linear system x' = A x whose
// right-hand side the test evaluates itself: column by column, by column
// groups, with failing evaluations; and the dummy state of a model without
// states.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cosim.h"

namespace {

const double A[4][4] = {
    {-1.0, 2.0, 0.0, 0.0}, {-3.0, -0.5, 0.0, 0.0}, {0.0, 0.0, -2.0, 0.7}, {0.0, 0.0, 1.5, -4.0}};

// Columns 1 and 3 together, then 2 and 4: rows 1-2 depend on the first of
// each group, rows 3-4 on the second.
const int32_t groupTable[] = {2, 2, 1, 3, 2, 2, 4};
const int32_t groupRows[] = {1, 1, 3, 3, 2, 2, 4, 4};
// One group of three columns on which no row depends.
const int32_t zeroTable[] = {1, 3, 1, 2, 3};
const int32_t zeroRows[] = {0, 0, 0, 0};

struct Linear {
    double time;
    int32_t levelDone, state, terminated;
    int32_t stopTimeDefined;
    double stopTime;
    size_t nx;
    double x[5], nominals[5], u[1], y[1];
    double timeEvents[4];
    int32_t simulationInfo[11];
    IntegratorData* integrator;
    CosimModel view;
    int calls;             // right-hand-side evaluations
    int failFrom, failTo;  // evaluations with these numbers fail
    double offset;         // added to each derivative and taken off again: rounding noise
    std::vector<std::vector<double>> seen;  // states of every evaluation
    std::vector<std::string> texts;
    long balance;
};

Linear fx;

int32_t modelCall(void*, int32_t, const char*, int32_t*) { return 0; }
int eventUpdate(void*, int32_t* terminated) {
    *terminated = 0;
    return 0;
}
int errorState(void*) {
    fx.state = 6;
    integratorStatistics(&fx.view);
    return 3;
}
int derivatives(void*, double* values, size_t n) {
    ++fx.calls;
    const double* x = *fx.view.x;
    fx.seen.push_back(std::vector<double>(x, x + fx.nx));
    if (fx.calls >= fx.failFrom && fx.calls <= fx.failTo) return 2;
    for (size_t k = 0; k < n; ++k) {
        values[k] = 0.0;
        if (fx.nx == 4)
            for (size_t j = 0; j < 4; ++j) values[k] += A[k][j] * x[j];
        values[k] = (values[k] + fx.offset) - fx.offset;
    }
    return 0;
}
int indicators(void*, double*, size_t) { return 0; }
int setTime(void*, double t) {
    fx.time = t;
    fx.levelDone = 0;
    return 0;
}
void logV(void*, int, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
void logV(void*, int, const char* format, va_list args) {
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    fx.texts.push_back(text);
}
void* allocate(size_t count, size_t size) {
    ++fx.balance;
    return calloc(count, size);
}
void release(void* p) {
    if (p) --fx.balance;
    free(p);
}

void setUpLinear(size_t nx, const int32_t* table, const int32_t* rows) {
    fx.nx = nx;
    fx.state = 5;
    fx.timeEvents[2] = 1e100;
    fx.failFrom = fx.failTo = -1;
    fx.offset = 0.0;
    const double start[4] = {1.0, -2.0, 0.5, 3.0};
    for (size_t i = 0; i < 4; ++i) {
        fx.x[i] = start[i];
        fx.nominals[i] = 1.0;
    }
    CosimModel& m = fx.view;
    m.instance = &fx;
    m.time = &fx.time;
    m.levelDone = &fx.levelDone;
    m.instanceState = &fx.state;
    m.terminatedByModel = &fx.terminated;
    m.stopTimeDefined = &fx.stopTimeDefined;
    m.stopTime = &fx.stopTime;
    m.nx = &fx.nx;
    static double* xPointer = fx.x;
    m.x = &xPointer;
    m.nominals = fx.nominals;
    m.u = fx.u;
    m.y = fx.y;
    m.timeEvents = fx.timeEvents;
    m.simulationInfo = fx.simulationInfo;
    m.integrator = &fx.integrator;
    m.columnGroupTable = table;
    m.columnGroupRows = rows;
    m.callDsblock = modelCall;
    m.eventUpdate = eventUpdate;
    m.enterErrorState = errorState;
    m.getDerivatives = derivatives;
    m.getEventIndicators = indicators;
    m.setTime = setTime;
    m.log = logV;
    m.allocateMemory = allocate;
    m.freeMemory = release;
    ASSERT_EQ(setUpIntegrator(&m, 1e-6), 0);
}

// After one short step (error weights and step size exist), at the given states.
int jacobianAt(const double* states, double* J) {
    if (instanceDoStep(&fx.view, fx.time, 0.01, 0) != 0) return -1;
    for (size_t i = 0; i < fx.nx; ++i) fx.x[i] = states[i];
    fx.calls = 0;
    fx.seen.clear();
    return integratorDifferenceJacobian(&fx.view, J);
}

struct JacobianCase {
    const char* name;
    const int32_t* table;
    const int32_t* rows;
    int evaluations;  // including the unperturbed one
    bool zero;
    const char* grouping;
};

void PrintTo(const JacobianCase& c, std::ostream* os) { *os << c.name; }

class DifferenceJacobian : public ::testing::TestWithParam<JacobianCase> {};

TEST_P(DifferenceJacobian, EqualsTheMatrix) {
    const JacobianCase& c = GetParam();
    setUpLinear(4, c.table, c.rows);
    double J[16];
    const double states[4] = {1.0, -2.0, 0.5, 3.0};
    ASSERT_EQ(jacobianAt(states, J), 0);
    EXPECT_EQ(fx.calls, c.evaluations);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(J[j * 4 + k], c.zero ? 0.0 : A[k][j], 1e-6) << k << "," << j;
    EXPECT_EQ(fx.simulationInfo[3], 0);
    integratorStatistics(&fx.view);
    ASSERT_FALSE(fx.texts.empty());
    EXPECT_NE(fx.texts[fx.texts.size() - 2].find(std::string("Grouping used                "
                                                             "            : ") +
                                                 c.grouping),
              std::string::npos);
    EXPECT_EQ(fx.balance, 0);
}

const int32_t noGroups[] = {0};

INSTANTIATE_TEST_SUITE_P(
    Cases, DifferenceJacobian,
    ::testing::Values(JacobianCase{"Columns", NULL, NULL, 5, false, "no"},
                      JacobianCase{"AllZeroTable", noGroups, noGroups, 5, false, "no"},
                      JacobianCase{"Groups", groupTable, groupRows, 3, false, "yes"},
                      JacobianCase{"ZeroRowTable", zeroTable, zeroRows, 2, true, "yes"}),
    [](const ::testing::TestParamInfo<JacobianCase>& info) { return info.param.name; });

TEST(DifferenceJacobianColumns, NegativeComponentsArePerturbedDownwards) {
    setUpLinear(4, NULL, NULL);
    double J[16];
    const double states[4] = {1.0, -2.0, 0.0, 3.0};
    ASSERT_EQ(jacobianAt(states, J), 0);
    ASSERT_EQ(fx.seen.size(), 5u);
    const int expectedSign[4] = {1, -1, 1, 1};
    for (size_t j = 0; j < 4; ++j) {
        double applied = fx.seen[j + 1][j] - states[j];
        EXPECT_EQ(applied > 0 ? 1 : -1, expectedSign[j]) << j;
        for (size_t k = 0; k < 4; ++k) {
            if (k != j) {
                EXPECT_EQ(fx.seen[j + 1][k], states[k]);
            }
        }
    }
    integratorStatistics(&fx.view);
}

// Each column's increment is sqrt(2^-52) times the larger of |x_j| and the
// nominal, downwards for a negative state; and with derivatives that carry
// the rounding of a term of 1000 (as a network's currents do), the matrix
// still holds at states at and near zero, where increments scaled by the
// error weights drowned in that rounding.
TEST(DifferenceJacobianColumns, IncrementsFollowTheStatesAndTheirNominals) {
    struct Case {
        const char* name;
        double states[4];
        double nominals[4];
    };
    const Case cases[] = {
        {"at rest", {0.0, 0.0, 0.0, 0.0}, {1.0, 1.0, 1.0, 1.0}},
        {"near rest", {1e-10, -3e-12, 2e-9, -1e-14}, {1.0, 1.0, 1.0, 1.0}},
        {"large", {1e3, -2.5e4, 0.5, 3.0}, {1.0, 1.0, 1.0, 1.0}},
        {"nominals", {0.0, -2.0, 0.5, 300.0}, {10.0, 1.0, 100.0, 100.0}},
    };
    const double root = 1.4901161193847656e-08;  // sqrt(2^-52)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpLinear(4, NULL, NULL);
        for (size_t i = 0; i < 4; ++i) fx.nominals[i] = c.nominals[i];
        fx.offset = 1000.0;
        double J[16];
        ASSERT_EQ(jacobianAt(c.states, J), 0);
        ASSERT_EQ(fx.seen.size(), 5u);
        for (size_t j = 0; j < 4; ++j) {
            double expected = root * fmax(fabs(c.states[j]), c.nominals[j]);
            if (c.states[j] < 0.0) expected = -expected;
            double applied = fx.seen[j + 1][j] - c.states[j];
            EXPECT_NEAR(applied, expected, fabs(expected) * 1e-6) << j;
        }
        // Rounding of 1000 (1.1e-13) over increments of 1.5e-8 and more.
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(J[j * 4 + k], A[k][j], 2e-5) << k << "," << j;
        integratorStatistics(&fx.view);
        EXPECT_EQ(fx.balance, 0);
    }
}

TEST(DifferenceJacobianColumns, FailingEvaluationsAreRetriedWithAlternatingIncrements) {
    setUpLinear(4, NULL, NULL);
    double J[16];
    const double states[4] = {1.0, -2.0, 0.5, 3.0};
    if (instanceDoStep(&fx.view, fx.time, 0.01, 0) != 0) FAIL();
    for (size_t i = 0; i < 4; ++i) fx.x[i] = states[i];
    fx.calls = 0;
    fx.seen.clear();
    fx.failFrom = 2;  // the first column's first four tries fail
    fx.failTo = 5;
    ASSERT_EQ(integratorDifferenceJacobian(&fx.view, J), 0);
    EXPECT_EQ(fx.calls, 1 + 5 + 3);
    double first = fx.seen[1][0] - states[0];
    for (int tryIndex = 1; tryIndex < 5; ++tryIndex) {
        double inc = fx.seen[1 + tryIndex][0] - states[0];
        EXPECT_NEAR(inc, first / pow(-5.0, tryIndex), fabs(first) * 1e-6) << tryIndex;
    }
    // The fourth retry's increment is 625 times smaller: rounding grows.
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(J[j * 4 + k], A[k][j], j == 0 ? 1e-4 : 1e-6);
    // Five failures in one column fail the Jacobian.
    fx.calls = 0;
    fx.failFrom = 2;
    fx.failTo = 6;
    EXPECT_EQ(integratorDifferenceJacobian(&fx.view, J), 1);
    EXPECT_EQ(fx.calls, 6);
    EXPECT_EQ(fx.x[0], states[0]);
    integratorStatistics(&fx.view);
    EXPECT_EQ(fx.balance, 0);
}

TEST(DummyState, ModelWithoutStatesIntegratesOneZeroState) {
    setUpLinear(0, NULL, NULL);
    EXPECT_EQ(fx.nx, 1u);
    EXPECT_EQ(fx.x[0], 0.0);
    EXPECT_EQ(fx.nominals[0], 1.0);
    ASSERT_EQ(instanceDoStep(&fx.view, 0.0, 1.0, 0), 0);
    EXPECT_EQ(fx.time, 1.0);
    EXPECT_EQ(fx.x[0], 0.0);
    integratorStatistics(&fx.view);
    EXPECT_EQ(fx.balance, 0);
}

}  // namespace
