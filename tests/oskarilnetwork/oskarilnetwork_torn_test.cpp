// The network system's torn part and residuals: which slots one evaluation
// writes, that it keeps no state, and each physical relation against a
// computation written from the circuit (load powers, the junction, the
// lines' pi model), with the difference Jacobian against dual numbers.
#include <math.h>
#include <setjmp.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "jacobianchain.h"
#include "networkcall.h"

namespace {

// A balanced three-phase set of line-to-line voltage U, phase 1 at angle theta.
void balanced(double U, double theta, Complex v[3]) {
    // The line-to-line voltage becomes a phase magnitude through sqrt(3): U = 63000 gives 36373.07
    // per phase. Phase 2 is a squared times phase 1 and phase 3 is a times phase 1, so the
    // negative and zero sequences vanish and positiveSequence returns phase 1, up to rounding.
    const Complex a = rotation();
    v[0] = std::polar(U / sqrt(3.0), theta);
    v[1] = a * a * v[0];
    v[2] = a * v[0];
}

// Start values with every iteration variable moved by up to 2 % of itself
// (values near 0 by up to 2 % of the current scale), a generic point.
void randomIterate(NetworkCall& m, std::mt19937& rng, double currentScale = 1000.0) {
    // Begins again from the start values, so repeated calls do not drift away. The generator is
    // passed by reference and moves on, so successive calls give different points.
    m.startValues();
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int j = 0; j < networkSize; ++j) {
        const int slot = oskarilNetworkSlots[j];
        // The larger of the value and currentScale sets the step. With the default 1000 a current
        // of 0 moves by up to 20 and a voltage of 36373 by up to 727; per-unit callers pass 0.5,
        // since 1000 would dwarf values near 1.
        const double scale = fabs(m.w[slot]) > currentScale ? fabs(m.w[slot]) : currentScale;
        m.w[slot] += 0.02 * scale * u(rng);
    }
}

TEST(OskarilNetworkTorn, WritesExactlyItsTemporariesAndSlots) {
    NetworkCall m;
    m.startValues();
    // A set drops repeated slots, so the 433 checked next counts distinct slots.
    std::set<int> torn(oskarilNetworkTornSlots, oskarilNetworkTornSlots + networkTornStoreCount);
    ASSERT_EQ(torn.size(), 433u);
    // The torn part computes its slots from the iteration variables, so the two groups must not
    // overlap: a shared slot would overwrite the solver's iterate during an evaluation.
    for (int j = 0; j < networkSize; ++j)
        EXPECT_EQ(torn.count(oskarilNetworkSlots[j]), 0u) << "iteration variable " << j;
    // A torn slot that is skipped, or read before it is assigned, now shows up as a NaN in the
    // isfinite checks below.
    for (int s : torn) m.w[s] = networkSentinel();
    std::vector<uint64_t> before(oskarilAuxiliaries);
    // Bit patterns are compared instead of doubles, because many slots hold the sentinel NaN and a
    // NaN is unequal even to itself.
    for (int i = 0; i < oskarilAuxiliaries; ++i) before[i] = bitsOf(m.w[i]);
    for (double& t : modelTemps) t = networkSentinel();
    // This runs the torn part and then the residual equations, so the write checks cover both.
    const std::vector<double> f = m.residuals();
    int written = 0;
    for (int i = 0; i < oskarilAuxiliaries; ++i) {
        if (torn.count(i)) {
            EXPECT_TRUE(isfinite(m.w[i])) << "w[" << i << "]";
            written++;
        } else {
            // Neither the torn part nor the residuals may write here, and that includes the
            // iteration variables themselves.
            EXPECT_EQ(bitsOf(m.w[i]), before[i]) << "w[" << i << "] written";
        }
    }
    EXPECT_EQ(written, 433);
    int temps = 0;
    for (int i = 0; i < oskarilTemps; ++i) {
        // The range 12 to 873 has 862 entries; without 22 that leaves the 861 counted below. Entry
        // 22 has to keep its sentinel like the temporaries outside the range.
        const bool own = i >= 12 && i <= 873 && i != 22;
        if (own) {
            EXPECT_TRUE(isfinite(modelTemps[i])) << "modelTemps[" << i << "]";
            temps++;
        } else {
            EXPECT_EQ(bitsOf(modelTemps[i]), networkSentinelBits) << "modelTemps[" << i << "]";
        }
    }
    EXPECT_EQ(temps, 861);
    for (int i = 0; i < networkSize; ++i) EXPECT_TRUE(isfinite(f[i])) << "residual " << i;
}

// Bits of one evaluation in a fixed order: residuals, temporaries, torn slots. Two snapshots are
// equal only if all of them agree exactly, signed zeros and NaN payloads included.
struct Snapshot {
    std::vector<uint64_t> bits;
};

Snapshot evaluationBits(NetworkCall& m) {
    Snapshot s;
    // This call has to come first, since it runs the torn part that fills the temporaries and
    // slots read after it.
    const std::vector<double> f = m.residuals();
    for (double v : f) s.bits.push_back(bitsOf(v));
    for (int i = 12; i <= 873; ++i) s.bits.push_back(bitsOf(modelTemps[i]));
    for (int k = 0; k < networkTornStoreCount; ++k)
        s.bits.push_back(bitsOf(m.w[oskarilNetworkTornSlots[k]]));
    return s;
}

TEST(OskarilNetworkTorn, KeepsNoStateBetweenEvaluations) {
    std::mt19937 rng(5);
    NetworkCall m;
    randomIterate(m, rng);
    std::vector<double> x1(networkSize), x2(networkSize);
    for (int j = 0; j < networkSize; ++j) x1[j] = m.w[oskarilNetworkSlots[j]];
    // Gives a second point, because the generator has moved on although the start values are
    // restored.
    randomIterate(m, rng);
    for (int j = 0; j < networkSize; ++j) x2[j] = m.w[oskarilNetworkSlots[j]];
    // Replaces just the iteration variables. Torn slots and temporaries keep what the previous
    // evaluation left, which is what lets a stale read show up as a difference.
    auto load = [&](const std::vector<double>& x) {
        for (int j = 0; j < networkSize; ++j) m.w[oskarilNetworkSlots[j]] = x[j];
    };
    load(x1);
    const Snapshot first = evaluationBits(m);
    load(x2);
    const Snapshot other = evaluationBits(m);
    // Back to the first point with the leftovers of the second still in memory: a value used
    // before it is recomputed would change these bits.
    load(x1);
    const Snapshot again = evaluationBits(m);
    EXPECT_TRUE(first.bits == again.bits);
    // Guards the comparison above, which would also hold if the evaluation ignored its input.
    EXPECT_FALSE(first.bits == other.bits);
}

// The loads with their bus block, record base and current form.
enum Form { busForm, loadForm, mixedForm };
// A bus block is six voltage slots followed by six current slots, real and imaginary part per
// phase: bus 1759 has voltages at 1759 to 1764 and currents at 1765 to 1770. In the record,
// offsets 6 and 7 are the frequency exponents of P and Q, 12 and 13 the powers, 28 the voltage
// magnitude, and the load's own currents start at 37.
struct Load {
    const char* name;
    int bus, record;
    Form form;
};
const Load loads[] = {
    {"tIRKOS3.TIRKOD", 1759, 2477, busForm},   {"vELTUS3.VELTUD", 1699, 2543, busForm},
    {"m_OKUS3.M_OKUD", 1663, 2625, busForm},   {"hESPOS3.HESPOD", 1687, 2846, mixedForm},
    {"gORPAS3.GORPAD", 1519, 2313, busForm},   {"fIMRAS3.FIMRASD", 1507, 2214, mixedForm},
    {"t_GILS3.T_GILD", 1567, 1775, busForm},   {"bEVROS3.BEVROD", 1579, 1935, busForm},
    {"wOPMAS3.WOPMAD", 1603, 1894, busForm},   {"zAVUNS3.ZAVUND", 1555, 1847, loadForm},
    {"gURTES3.GURTED", 1711, 2395, busForm},   {"n_KELS3.N_KELD", 1543, 2744, loadForm},
    {"r_VEMS3.R_VEMD", 1747, 2436, busForm},   {"dWEKAS3.DWEKAD", 1675, 2584, busForm},
    {"mIRTOKS3.MIRTOKD", 1627, 2132, busForm}, {"dOLVEKS3.DOLVEKD", 1639, 2173, busForm},
    {"kFN__S3.KFN__D", 1615, 2054, loadForm},  {"kUVRAS3.KUVRAD", 1591, 2007, loadForm},
};

// The current flowing into the load, phase by phase.
void loadCurrent(const NetworkCall& m, const Load& l, Complex i[3]) {
    // The bus current counts in the opposite direction to the load current, hence the minus signs.
    // In the mixed form the real parts lie in consecutive record slots, so the step is k, while
    // the imaginary parts sit in every second bus slot: for HESPOS3 phase 2 these are w[2884] and
    // w[1696].
    for (int k = 0; k < 3; ++k) {
        if (l.form == busForm)
            i[k] = -m.at(l.bus + 6 + 2 * k);
        else if (l.form == loadForm)
            i[k] = m.at(l.record + 37 + 2 * k);
        else
            i[k] = Complex(m.w[l.record + 37 + k], -m.w[l.bus + 7 + 2 * k]);
    }
}

// For a random balanced voltage, a random power and random values of the
// current components that stay iteration variables, the two components
// that the torn part solves make the load draw that power.
TEST(OskarilNetworkTorn, LoadCurrentsDrawTheLoadPower) {
    for (double unitSelector : {0.0, 1.0}) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        NetworkCall m(unitSelector);
        // Both scales follow the unit system, so the random currents stay in proportion: 2e7 /
        // 63000 is about 317 in physical units, 0.2 / 1 in per unit.
        const double voltage = unitSelector == 0.0 ? 63000.0 : 1.0;
        const double power = unitSelector == 0.0 ? 2e7 : 0.2;
        for (int trial = 0; trial < 20; ++trial) {
            m.startValues();
            // A ratio of exactly 1 would give 1 for whatever exponent and hide an error in the
            // frequency terms.
            m.w[1] = m.w[0] * (1.0 + 0.05 * u(rng));  // wref/wo away from 1
            for (const Load& l : loads) {
                Complex v[3];
                balanced(voltage * (1.0 + 0.1 * u(rng)), M_PI * u(rng), v);
                m.set3(l.bus, v);
                // All current slots get random values, including those the torn part solves. It
                // overwrites these and must balance the power around the random values that
                // remain.
                for (int c = 0; c < 6; ++c) {
                    m.w[l.bus + 6 + c] = power / voltage * u(rng);
                    m.w[l.record + 37 + c] = power / voltage * u(rng);
                }
                m.w[l.record + 12] = power * u(rng);  // Po_eff
                m.w[l.record + 13] = power * u(rng);  // Qo_eff
            }
            // One evaluation serves all the loads, which were all prepared above.
            m.torn();
            const double ratio = m.w[1] / m.w[0];
            for (const Load& l : loads) {
                Complex v[3], i[3];
                for (int k = 0; k < 3; ++k) v[k] = m.at(l.bus + 2 * k);
                loadCurrent(m, l, i);
                // The voltages are balanced, so negative and zero sequence currents carry no total
                // power, and three times the positive-sequence product is the whole of it. The
                // random currents do contain the other sequences, so taking phase 1 alone would
                // not do.
                const Complex s = 3.0 * positiveSequence(v) * std::conj(positiveSequence(i));
                // P and Q each have their own exponent on the frequency ratio.
                const Complex expected(m.w[l.record + 12] * pow(ratio, m.w[l.record + 6]),
                                       m.w[l.record + 13] * pow(ratio, m.w[l.record + 7]));
                EXPECT_LE(std::abs(s - expected), 1e-13 * std::abs(expected))
                    << l.name << " trial " << trial << " unit selector " << unitSelector;
                // Vo is the positive-sequence magnitude of the iterate.
                EXPECT_NEAR(m.w[l.record + 28], std::abs(positiveSequence(v)),
                            1e-15 * m.w[l.record + 28])
                    << l.name;
            }
        }
    }
}

// The load at MURVES3 keeps its positive-sequence equation as residuals
// 274 and 275: -I+ - (P - jQ)/(3 conj V+) of the bus current.
TEST(OskarilNetworkTorn, MurvesLoadResidualIsItsPowerEquation) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    NetworkCall m;
    const int bus = 1531, record = 2354;
    for (int trial = 0; trial < 20; ++trial) {
        randomIterate(m, rng);
        Complex v[3];
        balanced(63000.0 * (1.0 + 0.1 * u(rng)), M_PI * u(rng), v);
        // The balanced set replaces the randomly moved voltages of this bus. It has to follow
        // randomIterate, which would overwrite it.
        m.set3(bus, v);
        m.w[record + 12] = 2e7 * u(rng);
        m.w[record + 13] = 2e7 * u(rng);
        const std::vector<double> f = m.residuals();
        Complex i[3];
        // Here the bus current is taken unchanged; its sign is turned in the expected value
        // instead.
        for (int k = 0; k < 3; ++k) i[k] = m.at(bus + 6 + 2 * k);
        const double ratio = m.w[1] / m.w[0];
        const Complex s(m.w[record + 12] * pow(ratio, m.w[record + 6]),
                        m.w[record + 13] * pow(ratio, m.w[record + 7]));
        // With s = P + jQ, the conjugate supplies the P - jQ of the power equation. Residual 274
        // is compared with the real part and 275 with the imaginary part.
        const Complex expected =
            -positiveSequence(i) - std::conj(s) / (3.0 * std::conj(positiveSequence(v)));
        // This adds the magnitudes of the two terms, so the tolerance stays meaningful when they
        // nearly cancel. For a balanced set the magnitude of v[0] is that of the positive
        // sequence.
        const double scale = std::abs(positiveSequence(i)) + std::abs(s) / std::abs(v[0]) / 3.0;
        EXPECT_LE(std::abs(Complex(f[274], f[275]) - expected), 1e-13 * scale) << trial;
    }
}

TEST(OskarilNetworkTorn, JunctionCurrentsSumToZero) {
    std::mt19937 rng(8);
    NetworkCall m;
    for (int trial = 0; trial < 10; ++trial) {
        randomIterate(m, rng);
        // The sum has to hold straight after the torn part, without any solve.
        m.torn();
        for (int c = 0; c < 6; ++c) {
            // Entering the junction: n side of VELTUS3_VIRP_S3_1, p side of
            // VIRP_S3_NOLAKS3_1, n side of TIRKOS3_VIRP_S3_1.
            const double a = m.w[364 + c], b = m.w[396 + c], d = m.w[434 + c];
            // The bound is about two units of double rounding relative to the largest of the three
            // currents, so it leaves room for the roundings of the sum but not for a wrong
            // coefficient.
            const double largest = std::max(fabs(a), std::max(fabs(b), fabs(d)));
            EXPECT_LE(fabs(a + b + d), 4e-16 * largest) << "component " << c;
        }
    }
}

// The lines' blocks: base, voltage bases of both ends, current slots of
// both ends (-1: the open end), offset of Ys and Ym in the block.
struct Line {
    const char* name;
    // Slot b itself holds the shunt flag. In the usual block the end currents are at b + 12 and b
    // + 18 and Ys at b + 28, with Ym two slots later: b = 4 gives 16, 22 and 32. The offset is 22
    // where one end current lives in a bus block instead, and 34 where the block also holds the
    // voltage of its n side.
    int b, vp, vn, ip, in, y;
};
// The junction has no bus block. Its voltage lies inside the block of VELTUS3_VIRP_S3_1 (340 + 18)
// and is shared by the three lines that meet there.
const int junctionVoltage = 358;
const Line lines[] = {
    {"MIRTOKS3_M_OKUS3_0", 4, 1627, 1663, 16, 22, 28},
    {"VELTUS3_R_VEMS3_1", 42, 1699, 1747, 54, 60, 28},
    {"VELTUS3_DWEKAS3_1", 80, 1675, 1699, 92, 98, 28},
    {"R_VEMS3_DWEKAS3_1", 118, 1675, 1747, 130, 136, 28},
    {"MURVES3_DWEKAS3_1", 156, 1531, 1675, 168, 174, 28},
    {"MURVES3_DWEKAS3_2", 194, 1531, 1675, 206, 212, 28},
    {"VELTUS3_PELDUS3_1", 232, 1651, 1699, 244, 250, 28},
    {"VELTUS3_M_OKUS3_1", 270, 1699, 1663, 282, 288, 28},
    {"HESPOS3_M_OKUS3_1", 308, 1663, 1687, 320, 1693, 22},
    {"VELTUS3_VIRP_S3_1", 340, 1699, junctionVoltage, 352, 364, 34},
    {"VIRP_S3_NOLAKS3_1", 384, junctionVoltage, 1723, 396, 402, 28},
    {"TIRKOS3_VIRP_S3_1", 422, 1759, junctionVoltage, 1765, 434, 22},
    {"N_KELS3_R_VEMS3_1", 454, 1543, 1747, 466, 472, 28},
    {"DWEKAS3_GORPAS3_1", 492, 1519, 1675, 504, 510, 28},
    {"KUVRAS3_KFN__S3_1", 530, 1591, 1615, 542, 548, 28},
    {"ZAVUNS3_T_GILS3_1", 568, 1555, 1567, 580, 586, 28},
    {"T_GILS3_BEVROS3_1", 606, 1567, 1579, 618, 624, 28},
    {"FIMRAS3_DWEKAS3_1", 644, 1507, 1675, 656, 662, 28},
    {"KFN__S3_DOLVEKS3_1", 682, 1615, 1639, 694, 700, 28},
    {"PELDUS3_DOLVEKS3_1", 720, 1639, 1651, 732, 738, 28},
    {"ZAVUNS3_T_GILS3_2", 758, 1555, 1567, 770, 776, 28},
    {"DWEKAS3_GURTES3_1", 796, 1675, 1711, 808, 814, 28},
    {"N_KELS3_GURTES3_1", 834, 1543, 1711, 846, 852, 28},
    {"KUVRAS3_KFN__S3_2", 872, 1591, 1615, 884, 890, 28},
    {"K_NAVU_NOLAKS3_0", 910, 1723, 1735, 922, 928, 28},
    {"ZAVUNS3_FIMRAS3_0", 948, 1555, 1507, 960, 966, 28},
    {"K_NAVU_VELTUS3_1", 986, 1735, 1699, 998, 1004, 28},
    {"VOKUS3_ZAVUNS3_0", 1024, 1495, 1555, 1036, 1042, 28},
    {"VOKUS3_ZAVUNS3_1", 1062, 1495, 1555, 1074, 1080, 28},
    {"FIMRAS3_VOKUS3_0", 1100, 1495, 1507, 1112, 1118, 28},
    {"VOKUS3_FIMRAS3_1", 1138, 1495, 1507, 1150, 1156, 28},
    {"VOKUS3_T_GILS3_0", 1176, 1495, 1567, 1188, 1194, 28},
    {"GORPAS3_FIMRAS3_0", 1214, 1507, 1519, 1226, 1232, 28},
    {"GORPAS3_FIMRAS3_1", 1252, 1507, 1519, 1264, 1270, 28},
    {"WOPMAS3_BEVROS3_0", 1290, 1579, 1603, 1302, 1308, 28},
    {"WOPMAS3_KUVRAS3_0", 1328, 1603, 1346, 1340, -1, 34},
    {"KFN__S3_MIRTOKS3_0", 1372, 1615, 1627, 1384, 1390, 28},
};

// y = M x for the symmetric three-phase matrix with self s and mutual t.
void threePhase(Complex s, Complex t, const Complex x[3], Complex y[3]) {
    // y must not be the same array as x, because y[k] is cleared before x[k] is read.
    for (int k = 0; k < 3; ++k) {
        y[k] = 0.0;
        for (int q = 0; q < 3; ++q) y[k] += (q == k ? s : t) * x[q];
    }
}

// The two end currents add up to the shunt current of the pi model,
// Y (V_p + V_n), at every line.
TEST(OskarilNetworkTorn, LineEndCurrentsFollowThePiModel) {
    std::mt19937 rng(13);
    NetworkCall m;
    for (int trial = 0; trial < 5; ++trial) {
        randomIterate(m, rng);
        m.torn();
        for (const Line& l : lines) {
            Complex vsum[3], shunt[3], ip[3], in[3];
            for (int k = 0; k < 3; ++k) {
                vsum[k] = m.at(l.vp + 2 * k) + m.at(l.vn + 2 * k);
                ip[k] = m.at(l.ip + 2 * k);
                in[k] = l.in < 0 ? Complex(1e-100, 0.0) : m.at(l.in + 2 * k);
            }
            // The relation below includes the shunt current, so it is valid for a line whose shunt
            // is switched on.
            ASSERT_EQ(m.w[l.b], 1.0) << l.name << ": shunt flag";
            threePhase(m.at(l.b + l.y), m.at(l.b + l.y + 2), vsum, shunt);
            for (int k = 0; k < 3; ++k) {
                const double scale = std::abs(in[k]) + std::abs(shunt[k]) + 1e-300;
                // With series current J the ends carry J + Y V_p and -J + Y V_n. J cancels in the
                // sum, so this test does not depend on the series impedance;
                // LineResidualsVanishOnAPiModelState covers that.
                EXPECT_LE(std::abs(ip[k] + in[k] - shunt[k]), 1e-13 * scale)
                    << l.name << " phase " << k + 1;
            }
        }
    }
}

// x solving M x = y for the symmetric three-phase matrix (self s, mutual t),
// through its sequence values s + 2t and s - t.
void solveThreePhase(Complex s, Complex t, const Complex y[3], Complex x[3]) {
    // The matrix multiplies the mean of the phases by s + 2t and the deviations from it by s - t,
    // so each part is divided separately; neither factor may be zero. For s = 3, t = 1 and y =
    // (10, 0, 0) the result is (4, -1, -1), and indeed 3 * 4 - 1 - 1 = 10.
    const Complex sum = y[0] + y[1] + y[2];
    const Complex zero = sum / (s + 2.0 * t) / 3.0;
    for (int k = 0; k < 3; ++k) x[k] = (y[k] - sum / 3.0) / (s - t) + zero;
}

// Lines whose n-side current is an iteration variable: first residual, block
// base, voltage bases of both ends, n-side current.
struct ResidualLine {
    const char* name;
    // The line owns six consecutive residuals starting at this index, and its current takes six
    // slots from in, which here is b + 18 throughout.
    int residual, b, vp, vn, in;
};
const ResidualLine residualLines[] = {
    {"VELTUS3_R_VEMS3_1", 6, 42, 1699, 1747, 60},
    {"MURVES3_DWEKAS3_1", 24, 156, 1531, 1675, 174},
    {"MURVES3_DWEKAS3_2", 30, 194, 1531, 1675, 212},
    {"N_KELS3_R_VEMS3_1", 66, 454, 1543, 1747, 472},
    {"KUVRAS3_KFN__S3_1", 78, 530, 1591, 1615, 548},
    {"PELDUS3_DOLVEKS3_1", 108, 720, 1639, 1651, 738},
    {"ZAVUNS3_FIMRAS3_0", 144, 948, 1555, 1507, 966},
    {"VOKUS3_T_GILS3_0", 180, 1176, 1495, 1567, 1194},
};

// A line state made from the pi model (series impedance Z between the ends,
// shunt admittance Y at each end) zeroes the line's six residuals, for a
// shunt flag of 1, 0 (no shunt), 0.7 and NaN (both switch the shunt on).
TEST(OskarilNetworkTorn, LineResidualsVanishOnAPiModelState) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double flags[] = {1.0, 0.0, 0.7, nan("")};
    for (double flag : flags) {
        NetworkCall m;
        for (const ResidualLine& l : residualLines) {
            // A fresh iterate for each line, so voltages imposed for the previous line do not
            // carry over. The state built below must be written after this call.
            randomIterate(m, rng);
            m.w[l.b] = flag;
            // Only an exact zero switches the shunt off. NaN == 0 is false, so NaN counts as on,
            // just like 0.7.
            const bool shunt = !(flag == 0.0);
            Complex vp[3], vn[3], drop[3], j[3], yvp[3], vsum[3], ysum[3];
            balanced(63000.0 * (1.0 + 0.1 * u(rng)), M_PI * u(rng), vp);
            for (int k = 0; k < 3; ++k) {
                // The offsets break the balance, so zero and negative sequence parts are present
                // and both the self and the mutual elements matter.
                vp[k] += Complex(300.0 * u(rng), 300.0 * u(rng));
                drop[k] = Complex(800.0 * u(rng), 800.0 * u(rng));
                // The drop is chosen first and the n side derived from it, so the series current
                // solved from the drop belongs to these two voltages by construction.
                vn[k] = vp[k] - drop[k];
                vsum[k] = vp[k] + vn[k];
            }
            // Series self and mutual impedance are at offsets 24 and 26, the shunt pair at 28 and
            // 30, two slots per complex number.
            const Complex zs = m.at(l.b + 24), zm = m.at(l.b + 26);
            const Complex ys = shunt ? m.at(l.b + 28) : 0.0, ym = shunt ? m.at(l.b + 30) : 0.0;
            solveThreePhase(zs, zm, drop, j);
            threePhase(ys, ym, vp, yvp);
            threePhase(ys, ym, vsum, ysum);
            m.set3(l.vp, vp);
            m.set3(l.vn, vn);
            // The p side carries j + Y V_p, so the n side gets the rest of the total shunt
            // current, which is Y V_n - j. The p-side current is not set here, because the torn
            // part computes it from the n side.
            for (int k = 0; k < 3; ++k) m.set(l.in + 2 * k, ysum[k] - (j[k] + yvp[k]));
            const std::vector<double> f = m.residuals();
            for (int c = 0; c < 6; ++c)
                EXPECT_LE(fabs(f[l.residual + c]), 1e-9 * std::abs(vp[0]))
                    << l.name << " component " << c << " flag " << flag;
        }
    }
}

// The difference Jacobian that serves the solver until the symbolic chain
// is switched on, against the exact one of dual numbers; the torn part is
// left at the iterate itself.
TEST(OskarilNetworkTorn, DifferenceJacobianMatchesDualNumbers) {
    std::mt19937 rng(23);
    for (double unitSelector : {0.0, 1.0}) {
        NetworkCall m(unitSelector);
        randomIterate(m, rng, unitSelector == 0.0 ? 1000.0 : 0.5);
        // The dual numbers work on copies of w and the temporaries, so the model's own memory is
        // untouched by this.
        const std::vector<double> exact = m.dualJacobian();
        const Snapshot atIterate = evaluationBits(m);
        // The difference routine takes the residuals at the iterate as input, and the comparison
        // below expects the same bits still in f afterwards.
        std::vector<double> f = m.residuals();
        std::vector<double> jac((size_t)networkSize * networkSize, 0.0);
        oskarilNetworkDifferenceJacobian(m.w, m.dp, f.data(), jac.data());
        Snapshot after;
        // Built by hand in the order of evaluationBits. Calling that function would run the torn
        // part again and hide a perturbed value left behind by the differences.
        for (double v : f) after.bits.push_back(bitsOf(v));
        for (int i = 12; i <= 873; ++i) after.bits.push_back(bitsOf(modelTemps[i]));
        for (int k = 0; k < networkTornStoreCount; ++k)
            after.bits.push_back(bitsOf(m.w[oskarilNetworkTornSlots[k]]));
        EXPECT_TRUE(after.bits == atIterate.bits);
        for (int i = 0; i < networkSize; ++i) {
            double rowLargest = 0.0;
            for (int j = 0; j < networkSize; ++j)
                rowLargest = std::max(rowLargest, fabs(exact[i + (size_t)networkSize * j]));
            // A row of zeros would mean a residual that depends on no variable, and would reduce
            // the tolerance below to zero.
            ASSERT_GT(rowLargest, 0.0) << "residual " << i;
            for (int j = 0; j < networkSize; ++j) {
                // Entries are stored by columns: residual 2 and variable 3 are at 2 + 354 * 3 =
                // 1064.
                const size_t e = i + (size_t)networkSize * j;
                // The error is measured against the largest entry of the row, since small entries
                // are lost in the rounding of the differences of the whole residual.
                EXPECT_NEAR(jac[e], exact[e], 1e-7 * rowLargest)
                    << "residual " << i << " variable " << j;
            }
        }
    }
}

// The symbolic Jacobian chain, once it serves the solver, against the
// exact Jacobian of dual numbers at a generic point.
TEST(OskarilNetworkTorn, SymbolicJacobianMatchesDualNumbers) {
    if (!oskarilNetworkSymbolicJacobian)
        GTEST_SKIP() << "Jacobian requests are served by differences";
    std::mt19937 rng(29);
    for (double unitSelector : {0.0, 1.0}) {
        NetworkCall m(unitSelector);
        randomIterate(m, rng, unitSelector == 0.0 ? 1000.0 : 0.5);
        const std::vector<double> exact = m.dualJacobian();
        // The dual pass leaves the model's temporaries and torn slots alone, so they have to be
        // brought to this iterate before the chain is called.
        m.torn();
        // Starts at zero, so an entry that the chain does not write is compared as a zero
        // derivative.
        std::vector<double> jac((size_t)networkSize * networkSize, 0.0);
        int32_t request = 0, status = 0;
        oskarilJacobianChunk1(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr,
                              nullptr, m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp,
                              &status, jac.data(), networkSize);
        for (int i = 0; i < networkSize; ++i) {
            double rowLargest = 0.0;
            for (int j = 0; j < networkSize; ++j)
                rowLargest = std::max(rowLargest, fabs(exact[i + (size_t)networkSize * j]));
            for (int j = 0; j < networkSize; ++j) {
                const size_t e = i + (size_t)networkSize * j;
                // The bound is far tighter than the 1e-7 for differences, because symbolic
                // derivatives have rounding errors but no truncation error.
                ASSERT_NEAR(jac[e], exact[e], 1e-12 * rowLargest)
                    << "residual " << i << " variable " << j;
            }
        }
    }
}

}  // namespace

namespace {

// Runs the torn part with a recovery point armed; true when a model error
// left it.
bool tornFails(NetworkCall& m) {
    jmp_buf recovery;
    // errorJump is global and is put back on both ways out, because recovery lives on this stack
    // frame and must not be jumped to after the return.
    jmp_buf* previous = errorJump;
    // setjmp returns 0 when called directly and non-zero when a model error jumps back here, so
    // this branch is the failure path.
    if (setjmp(recovery)) {
        errorJump = previous;
        // The jump skips the normal returns of the abandoned calls, so the function stack is reset
        // here instead.
        functionStack = nullptr;
        return true;
    }
    // Armed only once setjmp has filled the buffer.
    errorJump = &recovery;
    m.torn();
    errorJump = previous;
    return false;
}

struct TornFailure {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // model through the argument. Each one spoils a state that already has its start values.
    void (*prepare)(NetworkCall& m);
    const char* text;
};

// GoogleTest finds this overload by argument lookup and shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const TornFailure& f, std::ostream* os) { *os << f.what; }

class OskarilNetworkTornFailure : public ::testing::TestWithParam<TornFailure> {};

TEST_P(OskarilNetworkTornFailure, ReportsTheOperationWithItsTexts) {
    NetworkCall m;
    m.startValues();
    GetParam().prepare(m);
    startCapture();
    EXPECT_TRUE(tornFails(m));
    EXPECT_EQ(errorStatus, 1);
    // The status is global and would otherwise carry over into the next test.
    errorStatus = 0;
    const std::vector<std::string> texts = capturedTexts();
    ASSERT_FALSE(texts.empty());
    // Compares the last captured text as a whole, including its leading and trailing newline.
    EXPECT_EQ(texts.back(), GetParam().text);
}

const TornFailure tornFailures[] = {
    {"ZeroVoltageAtTheFirstLoad",
     [](NetworkCall& m) {
         // Clears the six voltage slots of TIRKOS3. Its positive-sequence magnitude becomes 0 and
         // is then the divisor, with a numerator of 0 as well, which gives the (0) / (0) in the
         // text.
         for (int c = 0; c < 6; ++c) m.w[1759 + c] = 0.0;
     },
     "\nModel error - division by zero: (((0.3333333333333333*(network_QBX.TIRKOS3.V[1, 1].re+(-0."
     "4999999999999998)*network_QBX.TIRKOS3.V[2, 1].re-0.8660254037844387*network_QBX.TIRKOS3.V["
     "2, 1].im+0.8660254037844384*network_QBX.TIRKOS3.V[3, 1].im-0.5000000000000003*network_QBX."
     "TIRKOS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.TIRKOS3.V[1, 1].im+0.866025403784438"
     "7*network_QBX.TIRKOS3.V[2, 1].re-0.4999999999999998*network_QBX.TIRK...) / (tIRKOS3.TIRKOD."
     "pQ_Load_base.Vo) = (0) / (0)\n"},
    {"ZeroFrequencyBase", [](NetworkCall& m) { m.w[0] = 0.0; },
     "\nModel error - division by zero: (wref) / (wo) = (314.159) / (0)\n"},
    {"ZeroFrequencyRatioWithoutExponent",
     [](NetworkCall& m) {
         // With wref at 0 the ratio is 0, and slot 2477 + 6 is the exponent of the TIRKOD load, so
         // the power to be evaluated is 0 ** 0.
         m.w[1] = 0.0;
         m.w[2477 + 6] = 0.0;
     },
     "\nModel error - power: (wref/wo) ** (tIRKOS3.TIRKOD.pQ_Load_base.gamma) = (0) ** (0)\n"},
    {"NegativeFrequencyRatioWithAFraction",
     [](NetworkCall& m) {
         // Makes the ratio exactly -1, whose power with the fraction 0.5 has no real value.
         m.w[1] = -m.w[0];
         m.w[2477 + 6] = 0.5;
     },
     "\nModel error - power: (wref/wo) ** (tIRKOS3.TIRKOD.pQ_Load_base.gamma) = (-1) ** (0.5)\n"},
    {"ZeroVoltageAtTheMurvesLoad",
     [](NetworkCall& m) {
         // Only the voltages of MURVES3 are cleared. TIRKOS3 keeps its start values, so the
         // evaluation gets past that load and the message names this one.
         for (int c = 0; c < 6; ++c) m.w[1531 + c] = 0.0;
     },
     "\nModel error - division by zero: (((0.3333333333333333*(network_QBX.MURVES3.V[1, 1].re+(-0."
     "4999999999999998)*network_QBX.MURVES3.V[2, 1].re-0.8660254037844387*network_QBX.MURVES3.V["
     "2, 1].im+0.8660254037844384*network_QBX.MURVES3.V[3, 1].im-0.5000000000000003*network_QBX."
     "MURVES3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.MURVES3.V[1, 1].im+0.866025403784438"
     "7*network_QBX.MURVES3.V[2, 1].re-0.4999999999999998*network_QBX.MURV...) / (mURVES3.MURVED."
     "pQ_Load_base.Vo) = (0) / (0)\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, OskarilNetworkTornFailure, ::testing::ValuesIn(tornFailures));

}  // namespace
