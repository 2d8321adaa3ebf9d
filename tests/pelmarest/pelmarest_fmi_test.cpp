// The Pelmarest library as a host loads it, through the prefixed FMI 1.0
// functions: model exchange and co-simulation initialize into a steady
// state, a 100 s co-simulation stays there, and a load step at 1 s leads
// to the operating point computed here from the machine and network laws.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <complex>
#include <vector>
#include <string>

#include "fmi1Types.h"
#include "pelmarestfmi1.h"

namespace {

const char guid[] = "{8c3e51a7-2f94-4b06-9d1e-6a7f0c42b9d3}";

fmiValueReference parameter(uint32_t i) { return (1u << 24) | i; }
fmiValueReference state(uint32_t i) { return (2u << 24) | i; }
fmiValueReference auxiliary(uint32_t i) { return (2u << 28) | (6u << 24) | i; }

// Messages go to the test's output.
void quietLogger(fmiComponent, fmiString, fmiStatus status, fmiString, fmiString message, ...) {
    fprintf(stderr, "[%d] %s\n", (int)status, message);
}

struct Library {
    void* handle = dlopen(PELMAREST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    typedef fmiStatus (*Access)(fmiComponent, const fmiValueReference*, size_t, fmiReal*);
    typedef fmiStatus (*SetAccess)(fmiComponent, const fmiValueReference*, size_t, const fmiReal*);
    Access getReal = pelmarestSymbol<Access>(handle, "fmiGetReal");
    SetAccess setReal = pelmarestSymbol<SetAccess>(handle, "fmiSetReal");
    double get(fmiComponent c, fmiValueReference vr) {
        double v = NAN;
        EXPECT_EQ(getReal(c, &vr, 1, &v), fmiOK);
        return v;
    }
    void set(fmiComponent c, fmiValueReference vr, double v) {
        EXPECT_EQ(setReal(c, &vr, 1, &v), fmiOK);
    }
};

TEST(PelmarestFmi, ModelExchangeInitializesIntoASteadyState) {
    Library l;
    ASSERT_NE(l.handle, nullptr) << dlerror();
    typedef fmiComponent (*Instantiate)(fmiString, fmiString, fmiCallbackFunctions, fmiBoolean);
    typedef fmiStatus (*Initialize)(fmiComponent, fmiBoolean, fmiReal, fmiEventInfo*);
    typedef fmiStatus (*Derivatives)(fmiComponent, fmiReal*, size_t);
    typedef fmiStatus (*Plain)(fmiComponent);
    typedef void (*Free)(fmiComponent);
    fmiCallbackFunctions functions = {quietLogger, calloc, free};
    fmiComponent c =
        pelmarestSymbol<Instantiate>(l.handle, "fmiInstantiateModel")("me", guid, functions, 0);
    ASSERT_NE(c, nullptr);
    fmiEventInfo info;
    ASSERT_EQ(pelmarestSymbol<Initialize>(l.handle, "fmiInitialize")(c, fmiFalse, 0.0, &info),
              fmiOK);
    double xd[5];
    ASSERT_EQ(pelmarestSymbol<Derivatives>(l.handle, "fmiGetDerivatives")(c, xd, 5), fmiOK);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(xd[k], 0, 1e-10) << k;
    // The initialization computed the machine's states.
    EXPECT_EQ(l.get(c, state(0)), 1.0);
    EXPECT_GT(l.get(c, state(1)), 0.1);
    EXPECT_GT(l.get(c, state(2)), 0.1);
    EXPECT_EQ(pelmarestSymbol<Plain>(l.handle, "fmiTerminate")(c), fmiOK);
    pelmarestSymbol<Free>(l.handle, "fmiFreeModelInstance")(c);
}

struct Slave {
    Library l;
    typedef fmiComponent (*Instantiate)(fmiString, fmiString, fmiString, fmiString, fmiReal,
                                        fmiBoolean, fmiBoolean, fmiCoSimulationCallbackFunctions,
                                        fmiBoolean);
    typedef fmiStatus (*Initialize)(fmiComponent, fmiReal, fmiBoolean, fmiReal);
    typedef fmiStatus (*Step)(fmiComponent, fmiReal, fmiReal, fmiBoolean);
    typedef fmiStatus (*Plain)(fmiComponent);
    typedef void (*Free)(fmiComponent);
    fmiComponent c = nullptr;
    double t = 0;
    Slave() {
        fmiCoSimulationCallbackFunctions functions = {quietLogger, calloc, free, NULL};
        c = pelmarestSymbol<Instantiate>(l.handle, "fmiInstantiateSlave")("cs", guid, "", "", 0, 0,
                                                                          0, functions, 0);
    }
    void initialize(double stop) {
        ASSERT_EQ(
            pelmarestSymbol<Initialize>(l.handle, "fmiInitializeSlave")(c, 0.0, fmiTrue, stop),
            fmiOK);
    }
    void step(double h) {
        ASSERT_EQ(pelmarestSymbol<Step>(l.handle, "fmiDoStep")(c, t, h, fmiTrue), fmiOK) << t;
        t += h;
    }
    ~Slave() {
        pelmarestSymbol<Plain>(l.handle, "fmiTerminateSlave")(c);
        pelmarestSymbol<Free>(l.handle, "fmiFreeSlaveInstance")(c);
    }
};

TEST(PelmarestFmi, CoSimulationStaysInItsSteadyStateFor100Seconds) {
    Slave s;
    ASSERT_NE(s.c, nullptr);
    s.initialize(100);
    double start[5];
    for (int k = 0; k < 5; ++k) start[k] = s.l.get(s.c, state(k));
    double drift = 0;
    for (int n = 0; n < 100; ++n) {
        s.step(1.0);
        for (int k = 0; k < 5; ++k) drift = fmax(drift, fabs(s.l.get(s.c, state(k)) - start[k]));
    }
    EXPECT_LE(drift, 1e-8);
    RecordProperty("drift", std::to_string(drift));
}

// After the step the load is the constant impedance 3 Vo^2 / conj(S) with
// the stepped power, the rotor angle stays (the speed reference follows
// the machine), the field voltage is constant and the governor's droop
// sets the torque: with I' = iq + j id and V' = vq + j vd in the rotor
// frame, V' = Z I' for the series chain and the load, and
//   vq = xd id + Efd - ra iq, vd = -(ra id + xq iq),
//   Eqp = Efd + (xd - xdp) id, w Ce = (xdp - xq) id iq + Eqp iq,
//   Ce = Cm0 + 25 (1 - w).
TEST(PelmarestFmi, LoadStepAtOneSecondSettlesAtTheStaticOperatingPoint) {
    Slave s;
    ASSERT_NE(s.c, nullptr);
    s.l.set(s.c, parameter(17), 1.0);
    s.initialize(300);
    typedef std::complex<double> C;
    auto w = [&](uint32_t i) { return s.l.get(s.c, auxiliary(i)); };
    const double Cm0 = w(172), Efd = w(177);
    const C Z1before(w(75), w(76));
    // The ratios are 1 in per unit and the shunts are off: a series chain.
    ASSERT_EQ(w(89), 1.0);
    ASSERT_EQ(w(90), 0.0);
    ASSERT_EQ(w(154), 1.0);
    ASSERT_EQ(w(155), 0.0);
    const C line = C(w(34) - w(36), w(35) - w(37)), line1 = C(w(133) - w(135), w(134) - w(136));
    const C chain = C(w(91), w(92)) + line * line1 / (line + line1) + C(w(156), w(157));
    const double Vo = w(74);
    int switches = 0;
    double last = w(71), switchTime = -1;
    while (s.t < 2.0 - 1e-9) {
        s.step(0.01);
        if (w(71) != last) {
            switches += 1;
            switchTime = s.t;
            last = w(71);
        }
    }
    EXPECT_EQ(switches, 1);
    // The first step whose end lies past the step time (the sum of the
    // steps may pass 1 by a rounding).
    EXPECT_GT(switchTime, 1.0);
    EXPECT_LE(switchTime, 1.01 + 1e-9);
    const C S(w(50) + w(72), w(51) + w(73));
    EXPECT_EQ(w(72), 0.5);  // 50 MW and 25 Mvar on 100 MVA
    EXPECT_EQ(w(73), 0.25);
    const C Z1(w(75), w(76));
    EXPECT_NEAR(std::abs(Z1 - 3.0 * Vo * Vo / conj(S)), 0, 1e-9 * std::abs(Z1));
    EXPECT_NEAR(std::abs(Z1before - 3.0 * Vo * Vo / conj(C(w(50), w(51)))), 0, 1e-9 * std::abs(Z1));
    while (s.t < 250 - 1e-9) s.step(1.0);
    // Rotor-frame solution of the 2 x 2 linear system in (iq, id).
    const double ra = w(166), xd = w(167), xq = w(168), xdp = w(169);
    const C Z = chain + Z1;
    // Real: xd id + Efd - ra iq = Zr iq - Zi id; imaginary: -(ra id + xq iq) = Zr id + Zi iq.
    const double a11 = Z.real() + ra, a12 = -Z.imag() - xd, b1 = Efd;
    const double a21 = Z.imag() + xq, a22 = Z.real() + ra, b2 = 0;
    const double det = a11 * a22 - a12 * a21;
    const double iq = (b1 * a22 - a12 * b2) / det, id = (a11 * b2 - a21 * b1) / det;
    const double Eqp = Efd + (xd - xdp) * id;
    const double Pe = (xdp - xq) * id * iq + Eqp * iq;
    const double speed = ((25 + Cm0) + sqrt((25 + Cm0) * (25 + Cm0) - 100 * Pe)) / 50;
    const double Ce = Pe / speed;
    // Within the integrator's tolerance.
    EXPECT_NEAR(s.l.get(s.c, state(0)), speed, 1e-6);
    EXPECT_NEAR(s.l.get(s.c, state(2)), Eqp, 1e-6);
    EXPECT_NEAR(w(172), Ce, 1e-6);
    EXPECT_NEAR(w(173), iq, 1e-6);
    EXPECT_NEAR(w(174), id, 1e-6);
    RecordProperty("speed", std::to_string(speed));
}

}  // namespace

#ifdef FMUHOST
namespace {

// The packed FMUs through our host: both kinds stay at the initialized
// steady state for 100 s, derivatives included.
std::vector<std::vector<double>> runHost(const char* kind) {
    const std::string output = std::string(RESULT_FOLDER) + "/pelmarest_" + kind + ".csv";
    const std::string command =
        std::string(FMUHOST) +
        " --stop-time 100 --output-interval 10 --output-variables "
        "'Generator_ex3.w,Generator_ex3.theta,Generator_ex3.Eqp,der(Generator_ex3.w),"
        "der(Generator_ex3.theta),der(Generator_ex3.Eqp)' --output-file " +
        output + " " + PELMAREST_FOLDER + "/Pelmarest_" + kind + ".fmu > /dev/null";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    std::vector<std::vector<double>> rows;
    FILE* file = fopen(output.c_str(), "r");
    if (file == NULL) return rows;
    char line[1024];
    bool header = true;
    while (fgets(line, sizeof line, file)) {
        if (header) {
            header = false;
            continue;
        }
        std::vector<double> row;
        char* p = line;
        while (*p) {
            row.push_back(strtod(p, &p));
            if (*p == ',')
                ++p;
            else
                break;
        }
        rows.push_back(row);
    }
    fclose(file);
    return rows;
}

TEST(PelmarestHost, BothKindsStaySteadyFor100Seconds) {
    for (const char* kind : {"me", "cs"}) {
        std::vector<std::vector<double>> rows = runHost(kind);
        ASSERT_EQ(rows.size(), 11u) << kind;
        for (const std::vector<double>& row : rows) {
            ASSERT_EQ(row.size(), 7u);
            for (int k = 1; k <= 3; ++k) EXPECT_NEAR(row[k], rows[0][k], 1e-8) << kind << row[0];
            for (int k = 4; k <= 6; ++k) EXPECT_NEAR(row[k], 0, 1e-10) << kind << row[0];
        }
    }
}

}  // namespace
#endif
