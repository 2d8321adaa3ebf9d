// Trevanet through the FMI 2.0 interface: derived parameters, the fault at
// its time event, failures with their texts, repeatable runs, and the
// faulted network's steady state against a phasor solution of the circuit.
#include <math.h>

#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmi2Functions.h"
#include "fmihost_fixture.h"

namespace {

const char trevanetGUID[] = "{247fb160-98be-4c9f-b257-5332f273370c}";

// A value reference holds the kind of variable in its high bits and the index in its low bits:
// auxiliary(91) is 0x1600005b, and breakerF is index 0 of its kind.
fmiValueReference parameter(unsigned index) { return 0x01000000u | index; }
fmiValueReference auxiliary(unsigned index) { return 0x16000000u | index; }
fmiValueReference output(unsigned index) { return 0x14000000u | index; }
const fmiValueReference breakerF = 0x05000000u;

fmiComponent instantiate(fmiBoolean logging = fmiFalse) {
    return fmiInstantiate("net", fmiCoSimulation, trevanetGUID, "", &testHost()->functions,
                          fmiFalse, logging);
}

// Stops at the first call that does not return fmiOK and hands that status on, which the failure
// test compares with fmiError. The tolerance is passed as defined, the stop time as not defined.
fmiStatus initialize(fmiComponent c, double tolerance = 1e-7) {
    fmiStatus status = fmiSetupExperiment(c, fmiTrue, tolerance, 0.0, fmiFalse, 0.0);
    if (status != fmiOK) return status;
    status = fmiEnterInitializationMode(c);
    if (status != fmiOK) return status;
    return fmiExitInitializationMode(c);
}

double getReal(fmiComponent c, fmiValueReference vr) {
    // NaN compares unequal to everything, so a read that fails cannot pass for an expected value.
    fmiReal value = NAN;
    EXPECT_EQ(fmiGetReal(c, &vr, 1, &value), fmiOK);
    return value;
}

// Steps with 1 ms communication steps to `end`, collecting the four outputs
// after every step.
std::vector<std::vector<double>> run(fmiComponent c, double start, double end, double step) {
    std::vector<std::vector<double>> rows;
    const fmiValueReference outputs[4] = {output(0), output(1), output(2), output(3)};
    // Rounded rather than cut off, because the quotient can fall just below a whole number: 0.301
    // - 0.299 over 0.001 must give 2 steps.
    long steps = lround((end - start) / step);
    for (long k = 0; k < steps; ++k) {
        // Computed from k and not summed up, so rounding errors do not build up over a long run.
        double t = start + k * step;
        EXPECT_EQ(fmiDoStep(c, t, step, fmiTrue), fmiOK) << t;
        std::vector<double> row(5);
        // Column 0 is the time at the end of the step and columns 1 to 4 are outputs 0 to 3, so
        // column n belongs to output(n - 1). The calls of rms below count on this shift.
        row[0] = t + step;
        fmiGetReal(c, outputs, 4, row.data() + 1);
        rows.push_back(row);
    }
    return rows;
}

TEST(TrevanetFmi, DerivedParameters) {
    resetTestHost();
    fmiComponent c = instantiate();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(initialize(c), fmiOK);
    const double pi = 3.141592653589793;
    // The expected values are worked out from the nominal data. A capacitance is current / (omega
    // * 3 * voltage): 80 / (314.159 * 34641) is about 7.35e-6.
    struct {
        unsigned index;
        double value;
    } cases[] = {
        {6, 3 * 11547.0 / 300},               // "Xn.Xo"
        {21, 3 * 11547.0 / 20},               // zero-sequence neutral resistance
        {74, 11547 * 1.4142135623730951},     // source amplitude
        {118, 80 / (100 * pi * 11547 * 3)},   // "Cf.Cph"
        {134, 80 / (100 * pi * 11547 * 3)},   // "Cs.Cph"
        {147, 140 / (100 * pi * 11547 * 3)},  // "Scs.Cph"
    };
    for (const auto& e : cases) {
        double value = getReal(c, auxiliary(e.index));
        EXPECT_NEAR(value, e.value, 1e-12 * fabs(e.value)) << e.index;
    }
    // A plain number beside the formula: 3 * 11547 / 300 = 115.47.
    EXPECT_NEAR(getReal(c, auxiliary(6)), 115.47, 1e-12);
    EXPECT_TRUE(loggedProblems().empty());
    fmiTerminate(c);
    fmiFreeInstance(c);
}

TEST(TrevanetFmi, FaultBecomesActiveAtTheTimeEvent) {
    resetTestHost();
    fmiComponent c = instantiate();
    ASSERT_EQ(initialize(c), fmiOK);
    // 299 steps stop one step short of the fault, so the resistances must still have their value
    // from before it.
    run(c, 0.0, 0.299, 0.001);
    EXPECT_EQ(getReal(c, auxiliary(91)), 100000.0);
    EXPECT_EQ(getReal(c, auxiliary(92)), 100000.0);
    // Two steps, from 0.299 to 0.300 and on to 0.301, carry the run across the event. Phase 1
    // drops to 10 while the other two phases stay at 100000.
    run(c, 0.299, 0.301, 0.001);
    EXPECT_EQ(getReal(c, auxiliary(91)), 10.0);  // "RF.R"
    EXPECT_EQ(getReal(c, auxiliary(92)), 10.0);  // "RF.Rphase1"
    EXPECT_EQ(getReal(c, auxiliary(93)), 100000.0);
    EXPECT_EQ(getReal(c, auxiliary(94)), 100000.0);
    EXPECT_TRUE(loggedProblems().empty());
    fmiFreeInstance(c);
}

TEST(TrevanetFmi, BreakerCommandOpensItsBreakerForGood) {
    resetTestHost();
    fmiComponent c = instantiate();
    ASSERT_EQ(initialize(c), fmiOK);
    run(c, 0.0, 0.05, 0.001);
    // A current must flow first, or the zero currents checked after opening would prove nothing.
    EXPECT_GT(fabs(getReal(c, output(0))) + fabs(getReal(c, auxiliary(107))), 0.0);
    fmiReal open = 1.0, closed = 0.0;
    ASSERT_EQ(fmiSetReal(c, &breakerF, 1, &open), fmiOK);
    run(c, 0.05, 0.32, 0.001);  // through the fault's event
    EXPECT_EQ(getReal(c, auxiliary(110)), 1.0);
    // The command is taken back, yet auxiliary 110 must stay 1: the breaker latches open and does
    // not follow its input.
    ASSERT_EQ(fmiSetReal(c, &breakerF, 1, &closed), fmiOK);
    run(c, 0.32, 0.35, 0.001);
    EXPECT_EQ(getReal(c, auxiliary(110)), 1.0);
    for (unsigned k = 107; k <= 109; ++k) EXPECT_NEAR(getReal(c, auxiliary(k)), 0.0, 1e-20) << k;
    EXPECT_NEAR(getReal(c, output(0)), 0.0, 1e-20);
    fmiFreeInstance(c);
}

// The parameter is an index for parameter(), and the message must equal a whole logged text, line
// ends included.
struct FailureCase {
    unsigned parameter;
    std::string message;
};

TEST(TrevanetFmi, FailuresGiveTheirMessageAndAnErrorStatus) {
    const std::string scalar = "Error: Scalar system is always singular for ";
    // The first five cases fail in a division while parameters are derived, and the text shows
    // both operands with their values, such as 3 * 11547 = 34641. The last three zero a
    // capacitance, which leaves a scalar equation without a usable coefficient; they name elements
    // 1, 2 and 3 in turn.
    const FailureCase cases[] = {
        {15, "\nModel error - division by zero: (3*par1.Vn) / (par1.Irln) = (34641) / (0)\n"},
        {14, "\nModel error - division by zero: (3*par1.Vn) / (par1.Irn) = (34641) / (0)\n"},
        {1,
         "\nModel error - division by zero: (Xn.Xd) / (6.283185307179586*Xn.freq) = "
         "(100000) / (0)\n"},
        {3,
         "\nModel error - division by zero: (ZCC.Xo) / (6.283185307179586*ZCC.freq) = "
         "(100000) / (0)\n"},
        {6,
         "\nModel error - division by zero: (par1.Ircf) / (314.1592653589793*(par1.Vn*3)) = "
         "(80) / (0)\n"},
        {17, scalar + "der(Cs.v[1, 1]) = ( -ground3_4.plus.i[1, 1])/( -Cs.Cph) = -0/-0"},
        {16, scalar + "der(Cf.v[2, 1]) = ( -ground3_5.plus.i[2, 1])/( -Cf.Cph) = -0/-0"},
        {18, scalar + "der(Scs.v[3, 1]) = ( -ground3_3.plus.i[3, 1])/( -Scs.Cph) = -0/-0"},
    };
    for (const FailureCase& e : cases) {
        resetTestHost();
        // Logging is switched on here, unlike in the other tests, because this one looks for the
        // logged texts.
        fmiComponent c = instantiate(fmiTrue);
        ASSERT_NE(c, nullptr);
        fmiValueReference vr = parameter(e.parameter);
        fmiReal zero = 0.0;
        // The zero must be set before initialize, which is where the derived values are computed
        // and the failure is expected.
        ASSERT_EQ(fmiSetReal(c, &vr, 1, &zero), fmiOK);
        EXPECT_EQ(initialize(c), fmiError) << e.parameter;
        std::vector<std::string> texts = loggedTexts();
        // The message may stand among other logged lines, so the texts are searched and not
        // compared as a list.
        bool found = false;
        for (const std::string& text : texts) found = found || text == e.message;
        EXPECT_TRUE(found) << e.parameter;
        EXPECT_FALSE(loggedProblems().empty()) << e.parameter;
        fmiFreeInstance(c);
    }
}

// Ending at 0.35 s takes the fault event into the run, so the comparisons of two runs cover the
// event handling too.
std::vector<std::vector<double>> runTo035(fmiComponent c) {
    EXPECT_EQ(initialize(c), fmiOK);
    return run(c, 0.0, 0.35, 0.001);
}

TEST(TrevanetFmi, NewInstanceAfterFreeRepeatsTheRun) {
    resetTestHost();
    fmiComponent c = instantiate();
    std::vector<std::vector<double>> first = runTo035(c);
    fmiTerminate(c);
    fmiFreeInstance(c);
    // The test host is not reset between the two runs, so the check for logged problems at the end
    // covers both.
    c = instantiate();
    ASSERT_NE(c, nullptr);
    std::vector<std::vector<double>> second = runTo035(c);
    // An exact comparison of doubles: a trace of the first instance left in the library that
    // changed even the last bit of an output would show.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(loggedProblems().empty());
    fmiFreeInstance(c);
}

// The model's initialization takes the start vectors of its linear systems
// from the derivatives and auxiliaries, so reset must clear them.
TEST(TrevanetFmi, ResetRepeatsTheRun) {
    resetTestHost();
    fmiComponent c = instantiate();
    std::vector<std::vector<double>> first = runTo035(c);
    // Reset takes the instance back to its state after instantiation, so it has to be initialized
    // again; runTo035 does that first.
    ASSERT_EQ(fmiReset(c), fmiOK);
    std::vector<std::vector<double>> second = runTo035(c);
    EXPECT_EQ(first, second);
    fmiFreeInstance(c);
}

// Steady state of the faulted network from the circuit: a grounded
// three-phase source feeds through the coupled series impedance a busbar
// that carries the neutral-point inductance and resistance to ground, the
// three capacitor banks (series resistance and capacitance to ground) and,
// behind breaker disjF, the fault resistances to ground.
typedef std::complex<double> Complex;
typedef std::vector<std::vector<Complex>> Matrix;

// Coupled three-phase element from its direct and zero-sequence values.
Matrix coupled(Complex direct, Complex zero) {
    // Inverts the relations direct = self - mutual and zero = self + 2 * mutual. With direct 2j
    // and zero 100000 + 100000j, self is about 33333.33 + 33334.67j and mutual 33333.33 +
    // 33332.67j, whose difference is 2j again.
    Complex self = (zero + 2.0 * direct) / 3.0, mutual = (zero - direct) / 3.0;
    Matrix m(3, std::vector<Complex>(3, mutual));
    for (int i = 0; i < 3; ++i) m[i][i] = self;
    return m;
}

// Gauss-Jordan elimination: the steps that turn a into the identity turn r from the identity into
// the inverse. The argument is a copy, so the caller's matrix is not touched.
Matrix inverse(Matrix a) {
    const int n = 3;
    Matrix r(n, std::vector<Complex>(n, 0.0));
    for (int i = 0; i < n; ++i) r[i][i] = 1.0;
    for (int k = 0; k < n; ++k) {
        // The row with the largest remaining entry in column k becomes the pivot row, which keeps
        // rounding errors small and avoids a zero pivot when another row has an entry to offer.
        // Both matrices swap the same rows.
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (std::abs(a[i][k]) > std::abs(a[p][k])) p = i;
        std::swap(a[k], a[p]);
        std::swap(r[k], r[p]);
        // Copied first, because the loop overwrites a[k][k] with 1 at j == k and later columns
        // still need the old pivot.
        Complex d = a[k][k];
        for (int j = 0; j < n; ++j) {
            a[k][j] /= d;
            r[k][j] /= d;
        }
        for (int i = 0; i < n; ++i) {
            // The pivot row would otherwise be subtracted from itself and become zero.
            if (i == k) continue;
            // Copied for the same reason as the pivot: a[i][k] becomes zero during the loop.
            Complex f = a[i][k];
            for (int j = 0; j < n; ++j) {
                a[i][j] -= f * a[k][j];
                r[i][j] -= f * r[k][j];
            }
        }
    }
    return r;
}

// The fields match columns 2, 1 and 3 of the rows from run, in this order.
struct SteadyState {
    double neutralVoltage;  // RMS of the sum of the busbar voltages
    double feederF;         // RMS of the sum of the disjF currents
    double feederS;         // RMS of the sum of the Cs currents
};

// Collects the branches at the busbar in one admittance matrix, solves for the busbar voltages and
// derives the branch currents from them. Phasors are peak values until the return statement turns
// them into RMS values.
SteadyState faultedSteadyState() {
    const double pi = 3.141592653589793, omega = 2 * pi * 50, vn = 11547.0;
    const Complex j(0.0, 1.0);
    const double rSeries = 0.003333333333333;
    Matrix zSeries = coupled(0.0 + 2.0 * j, 100000.0 + 100000.0 * j);
    // The inductance and the resistance lie in parallel, so each matrix is inverted and the
    // admittances are added below. Their zero-sequence values are 115.47 and 1732.05.
    Matrix zNeutralL = coupled(100000.0 * j, 3 * vn / 300 * j);
    Matrix zNeutralR = coupled(100000.0, 3 * vn / 20);
    Matrix yNeutralL = inverse(zNeutralL), yNeutralR = inverse(zNeutralR);
    // Admittance of one phase of a bank. The current given is three times the phase current at
    // nominal voltage, so 80 means a reactance of 3 * 11547 / 80, about 433 ohms, in series with
    // rSeries.
    auto bank = [&](double current) {
        double c = current / (3 * omega * vn);
        return 1.0 / (rSeries + 1.0 / (j * omega * c));
    };
    Complex yCf = bank(80), yCs = bank(80), yScs = bank(140);
    // The fault is in phase 1; the other phases keep the high resistance they had before it.
    const double rFault[3] = {10.0, 100000.0, 100000.0};
    Matrix yBus(3, std::vector<Complex>(3, 0.0));
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) yBus[a][b] = yNeutralL[a][b] + yNeutralR[a][b];
    Complex yF[3];
    for (int a = 0; a < 3; ++a) {
        // The Cf bank and the fault both lie behind disjF, so their sum is kept apart to give that
        // breaker's current later. It counts towards the busbar as well.
        yF[a] = yCf + 1.0 / rFault[a];
        yBus[a][a] += yScs + yCs + yF[a];
    }
    // Vbus = (I + Zseries Ybus)^-1 Vsource.
    Matrix m(3, std::vector<Complex>(3, 0.0));
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            // From Vsource - Vbus = Zseries * Ybus * Vbus, the matrix to invert is the identity
            // plus this product.
            m[a][b] = a == b ? 1.0 : 0.0;
            for (int k = 0; k < 3; ++k) m[a][b] += zSeries[a][k] * yBus[k][b];
        }
    Matrix mi = inverse(m);
    const double angle[3] = {0.0, -120.0, 120.0};
    Complex source[3], bus[3];
    // The nominal voltage is an RMS value, hence the factor sqrt(2) for the peak.
    for (int a = 0; a < 3; ++a) source[a] = std::polar(sqrt(2.0) * vn, angle[a] * pi / 180);
    for (int a = 0; a < 3; ++a) {
        bus[a] = 0.0;
        for (int b = 0; b < 3; ++b) bus[a] += mi[a][b] * source[b];
    }
    // The sum over the phases is zero in a balanced network, so these quantities show what the
    // fault unbalances.
    Complex sumV = 0.0, sumF = 0.0, sumS = 0.0;
    for (int a = 0; a < 3; ++a) {
        sumV += bus[a];
        sumF += yF[a] * bus[a];
        sumS += yCs * bus[a];
    }
    return {std::abs(sumV) / sqrt(2.0), std::abs(sumF) / sqrt(2.0), std::abs(sumS) / sqrt(2.0)};
}

double rms(const std::vector<std::vector<double>>& rows, int column, double from) {
    double sum = 0.0;
    int count = 0;
    for (const std::vector<double>& row : rows) {
        // The start of the window is left out, and the small margin absorbs rounding in the times.
        // From 0.9 to 1.0 s this keeps the 100 rows from 0.901 on, 20 for each 50 Hz period; an
        // extra row would break the whole periods.
        if (row[0] <= from + 1e-9) continue;
        sum += row[column] * row[column];
        ++count;
    }
    // At least one row must lie after from, since count is the divisor.
    return sqrt(sum / count);
}

TEST(TrevanetFmi, FaultedNetworkSettlesOntoItsPhasorSolution) {
    SteadyState expected = faultedSteadyState();
    resetTestHost();
    fmiComponent c = instantiate();
    ASSERT_EQ(initialize(c, 1e-7), fmiOK);
    // The run goes on to 1.0 s so that the averaging window opens 0.6 s after the fault, when the
    // transient has died down.
    std::vector<std::vector<double>> rows = run(c, 0.0, 1.0, 0.001);
    // Five whole periods, 0.9 to 1.0 s.
    double neutral = rms(rows, 2, 0.9), feederF = rms(rows, 1, 0.9), feederS = rms(rows, 3, 0.9);
    EXPECT_NEAR(neutral / expected.neutralVoltage, 1.0, 0.01)
        << neutral << " " << expected.neutralVoltage;
    EXPECT_NEAR(feederF / expected.feederF, 1.0, 0.01) << feederF << " " << expected.feederF;
    EXPECT_NEAR(feederS / expected.feederS, 1.0, 0.01) << feederS << " " << expected.feederS;
    // Output 3 repeats output 1, so the two RMS values agree exactly.
    EXPECT_EQ(rms(rows, 4, 0.9), neutral);
    EXPECT_TRUE(loggedProblems().empty());
    fmiFreeInstance(c);
}

}  // namespace
