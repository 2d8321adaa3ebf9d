// Oskaril's frame and parameter section: start constants, guards, queries,
// defaults, atan3, the homotopy store, golden values of both unit systems
// and the model errors with their texts.
#include <math.h>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "oskarilcall.h"

namespace {

// Evaluates the model directly and compares slots of w, return codes and captured texts with fixed
// expected values. Many tests fill w with NaN first, so a slot that is no longer NaN was written;
// this shows which sections ran and where a model error stopped the evaluation. Each evaluation
// context owns its arrays, but flags such as errorStatus and homotopyStepReduced are globals that
// a test has to set before a call and put back afterwards. Texts are looked up among the captured
// ones, so capturing has to start before the call that reports them.
bool captured(const std::string& text) {
    for (const std::string& t : capturedTexts())
        if (t == text) return true;
    return false;
}

// Shown when an expected text is missing; the brackets make the line breaks at the ends of each
// text visible.
std::string capturedDump() {
    std::string all;
    for (const std::string& t : capturedTexts()) all += "[" + t + "]";
    return all;
}

TEST(OskarilModel, StartConstantCensus) {
    OskarilCall m;
    m.fillNaN();
    m.simulationInfo[simSkipInitialization] = 1;  // the initialization section stays closed
    // A value other than 0, so that the reset by the opened section shows.
    m.levelDone = 7;
    EXPECT_EQ(m.equations(1, 0, 0), 0);
    EXPECT_EQ(m.levelDone, 0);
    // The sum of the seven classes counted below: 56 + 56 + 91 + 12 + 21 + 348 + 7 = 591.
    EXPECT_EQ(m.writtenCount(), 591);
    int a = 0, b = 0, ones = 0, tiny = 0, negativeTiny = 0, zeros = 0, other = 0;
    for (int i = 0; i < oskarilAuxiliaries; ++i) {
        double v = m.w[i];
        // Skips slots the call did not write. NaN serves as the mark because zero is itself the
        // most frequent start constant.
        if (isnan(v)) continue;
        if (v == -0.4999999999999998)
            a++;
        else if (v == 0.8660254037844387)
            b++;
        else if (v == 1.0)
            ones++;
        else if (v == 1E-100)
            tiny++;
        else if (v == -1E-100)
            negativeTiny++;
        else if (v == 0.0 && !signbit(v))
            zeros++;
        else
            other++;
    }
    EXPECT_EQ(a, 56);
    EXPECT_EQ(b, 56);
    EXPECT_EQ(ones, 91);
    EXPECT_EQ(tiny, 12);
    EXPECT_EQ(negativeTiny, 21);
    EXPECT_EQ(zeros, 348);
    EXPECT_EQ(other, 7);  // the non-zero machine settings
    EXPECT_EQ(m.w[13], -0.4999999999999998);
    EXPECT_EQ(m.w[14], 0.8660254037844387);
    EXPECT_EQ(m.w[1812], 68.4);
    EXPECT_EQ(m.w[2097], 0.001);
    EXPECT_EQ(m.w[1352], 1E-100);
    EXPECT_EQ(m.w[1442], -1E-100);
    EXPECT_EQ(m.w[36], 0.0);
    EXPECT_EQ(m.w[1771], 1.0);
    EXPECT_TRUE(isnan(m.w[0])) << "the parameter section stayed closed";
}

TEST(OskarilModel, StartConstantGuard) {
    struct Case {
        // The constants are written on an initial call, except in states 3 and 4; without the
        // initial flag they stay closed in both states tried.
        int32_t initial, state, opens;
    } cases[] = {{1, 0, 1}, {1, 2, 1}, {1, 5, 1}, {1, 3, 0}, {1, 4, 0}, {0, 0, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        OskarilCall m;
        m.fillNaN();
        m.simulationInfo[simSkipInitialization] = 1;  // the initialization section stays closed
        m.levelDone = 7;
        EXPECT_EQ(m.equations(c.initial, c.state, 0), 0);
        EXPECT_EQ(m.writtenCount(), c.opens ? 591 : 0) << c.initial << " " << c.state;
        EXPECT_EQ(m.levelDone, c.opens ? 0 : 7) << c.initial << " " << c.state;
        // The helper clears this flag before the call, and it comes back equal to the initial
        // flag, not to the guard: for {1, 3, 0} nothing is written and it is still 1.
        EXPECT_EQ(discreteChanged, c.initial) << c.initial << " " << c.state;
    }
}

TEST(OskarilModel, SectionCensusAndDisjointSlots) {
    OskarilCall m;
    m.fillNaN();
    m.simulationInfo[simSkipInitialization] = 1;  // the initialization section stays closed
    ++initializationCount;                        // as the driver counts an initialization request
    ASSERT_EQ(m.equations(1, 0, 0), 0);
    // A snapshot from before the parameter section runs, needed to tell the constants' slots from
    // those filled by the second call.
    std::vector<double> constants(m.w, m.w + oskarilAuxiliaries);
    // Not an initial call, so the start constants stay closed and only changed parameters are
    // signalled.
    ASSERT_EQ(m.equations(0, 0, 1), 0);
    // The start constants, the parameter section, and for each of the two
    // voltage-controlled machine buses its six phase-voltage parts and its
    // four-slot quantity group.
    EXPECT_EQ(m.writtenCount(), 591 + 1317 + 2 * (6 + 4));
    for (int i = 0; i < oskarilAuxiliaries; ++i) {
        // A start constant changed by the second call would mean that two sections share a slot.
        if (!isnan(constants[i])) {
            EXPECT_EQ(m.w[i], constants[i]) << i;
        }
        if (!isnan(m.w[i])) {
            EXPECT_TRUE(isfinite(m.w[i])) << i;
        }
    }
    // Closed again: nothing changes.
    std::vector<double> before(m.w, m.w + oskarilAuxiliaries);
    // A changed parameter alone must have no effect: the call below passes changed = 0, so the
    // section that reads it stays closed.
    m.dp[1] = 50;
    ASSERT_EQ(m.equations(0, 0, 0), 0);
    for (int i = 0; i < oskarilAuxiliaries; ++i)
        if (!isnan(before[i])) {
            EXPECT_EQ(m.w[i], before[i]) << i;
        }
}

TEST(OskarilModel, ParameterSectionWithoutStartConstantsInTheSameCall) {
    // sectionActive 0 when the second block starts: its 91 start constants
    // are skipped, its parameter equations run.
    OskarilCall m;
    m.fillNaN();
    // The machines' power set-points are start constants too: left NaN, the
    // first bus system fails after the parameter equations.
    EXPECT_EQ(m.equations(0, 0, 1), 1);
    EXPECT_TRUE(isnan(m.w[1410]));
    EXPECT_EQ(m.w[0], 314.1592653589793);
    EXPECT_EQ(m.w[5], 0.19845);
}

TEST(OskarilModel, SequenceSkipsOnEntryStatus) {
    OskarilCall m;
    m.fillNaN();
    struct Case {
        // QiErr enters as 1. With a status of 0 that incoming error is returned as it was; a
        // status of -997 replaces it.
        int32_t status, expected;
    } cases[] = {{0, 1}, {-997, -997}};
    for (const Case& c : cases) {
        int32_t request = 0, QiErr = 1;
        initialCall = 1;
        eventState = 0;
        // Both flags are set as for sections that should run, so that an empty w can be put down
        // to the error on entry and not to a closed guard.
        parametersChanged = 1;
        sectionActive = 1;
        errorStatus = c.status;
        sectionSequence(&request, &m.levelDone, &m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr,
                        m.xd, m.y, m.w, m.z, m.timeEvents, m.simulationInfo, m.sp, &QiErr);
        EXPECT_EQ(QiErr, c.expected);
        EXPECT_EQ(m.writtenCount(), 0);
    }
    // The status is global and would otherwise still be -997 for whatever runs next.
    errorStatus = 0;
}

TEST(OskarilModel, DimensionQueries) {
    int32_t d[9], d2[11], d3[10];
    dimensions_(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8]);
    dimensions2_(&d2[0], &d2[1], &d2[2], &d2[3], &d2[4], &d2[5], &d2[6], &d2[7], &d2[8], &d2[9],
                 &d2[10]);
    dimensions3_(&d3[0], &d3[1], &d3[2], &d3[3], &d3[4], &d3[5], &d3[6], &d3[7], &d3[8], &d3[9]);
    // 2911 and 561 are also the nw and np the interface test finds in an instance. The extra
    // parentheses around the expected vector keep its commas from splitting the macro's arguments.
    EXPECT_EQ(std::vector<int32_t>(d, d + 9),
              (std::vector<int32_t>{0, 378, 0, 0, 2911, 561, 94, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>(d2, d2 + 11),
              (std::vector<int32_t>{0, 378, 0, 0, 2911, 561, 0, 94, 94, 0, 0}));
    // 19740 is one more than the highest temporary index in the bus fixture's table, 19739, and 9
    // matches its systems numbered 1 to 9.
    EXPECT_EQ(std::vector<int32_t>(d3, d3 + 10),
              (std::vector<int32_t>{94, 0, 0, 0, 0, 19740, 0, 9, 0, 0}));
    EXPECT_EQ(square(-3.0), 9.0);
    EXPECT_TRUE(isnan(square(nan(""))));
}

TEST(OskarilModel, Atan3AndTruncatedDivision) {
    const double pi = 3.141592653589793;
    // The angle is shifted by full turns towards y0: for (0, 1) with y0 = 7 the candidates 0 and
    // 6.28 lie 7 and 0.72 away, so 6.28 is returned. For (0, -1) both -pi and pi are equally far
    // from y0 = 0, and the sign of the zero decides: 0 gives -pi, -0.0 gives pi.
    struct Case {
        double u1, u2, y0, expected;
    } cases[] = {{1, 1, 0, 0.7853981633974483},
                 {1, -1, 0, 2.356194490192345},
                 {0, -1, 0, -pi},
                 {-0.0, -1, 0, pi},
                 {0, 1, 7, 6.283185307179586},
                 {0, 1, 0, 0.0}};
    // Stands for a calling function; atan3 must leave it on top again when it returns.
    FunctionNameEntry outer = {"outer", nullptr};
    functionStack = &outer;
    for (const Case& c : cases) {
        EXPECT_EQ(atan3(c.u1, c.u2, c.y0), c.expected) << c.u1 << " " << c.u2 << " " << c.y0;
        EXPECT_EQ(functionStack, &outer);
    }
    // The entry is a local variable, so the global pointer must not outlive this test.
    functionStack = nullptr;
    EXPECT_EQ(truncatedDivision(7, 2), 3);
    // -3.5 is cut towards zero; rounding down would give -4.
    EXPECT_EQ(truncatedDivision(-7, 2), -3);
    EXPECT_EQ(truncatedDivision(0, 5), 0);
    EXPECT_FALSE(signbit(truncatedDivision(0, 5)));
}

TEST(OskarilModel, ParameterDefaults) {
    // One slot more than the 561 parameters, as a guard against writing past the end.
    double dp[562];
    for (double& v : dp) v = -1;
    double x[1] = {5};
    int32_t status = 3;
    char* sp[1] = {(char*)"s"};
    // With a null parameter array the call must leave the states, the status and the strings as
    // they are.
    startvalues_(x, nullptr, sp, &status);
    EXPECT_EQ(x[0], 5);
    EXPECT_EQ(status, 3);
    startvalues_(x, dp, sp, &status);
    EXPECT_EQ(x[0], 5);
    EXPECT_EQ(status, 3);
    EXPECT_STREQ(sp[0], "s");
    EXPECT_EQ(dp[561], -1) << "nothing past the last parameter";
    struct Spot {
        int index;
        double value;
    } spots[] = {{0, 0},
                 {1, 100},
                 {2, 1},
                 {3, 63},
                 {5, 0.19845},
                 {11, 92.8},
                 {266, 0.39690000000000003},
                 {267, 1.1906999999999999},
                 {269, 0.003969},
                 {270, 0.011907},
                 {271, 3.20796e-08},
                 {338, 6.3999999999999995},
                 {343, 10000000},
                 {347, 51.02},
                 {348, -56},
                 {349, 1e8},
                 {416, -3.1999999999999993},
                 {448, 4.700000000000001},
                 {498, 0.40000000000000213},
                 {519, 63},
                 {521, 0},
                 {526, 1},
                 {527, 1e8},
                 {549, -0.2999999999999994},
                 {559, -4.35},
                 {560, 1e8}};
    // Compared exactly, so computed defaults such as 6.3999999999999995 must keep their rounding.
    for (const Spot& s : spots) EXPECT_EQ(dp[s.index], s.value) << s.index;
}

TEST(OskarilModel, HomotopyRestoreBeforeAnySaveWritesZeros) {
    OskarilCall m;
    m.fillNaN();
    // 1 selects restoring and 0 saving. The case needs a store that nothing has been saved into
    // yet.
    homotopyStepReduced = 1;
    homotopystore_(&m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd, m.y, m.w, m.z,
                   m.timeEvents, m.simulationInfo, m.sp);
    homotopyStepReduced = 0;
    // The same 366 slots the next test finds by saving and restoring.
    EXPECT_EQ(m.writtenCount(), 366);
    for (int i = 0; i < oskarilAuxiliaries; ++i)
        if (!isnan(m.w[i])) {
            EXPECT_EQ(m.w[i], 0.0) << i;
        }
}

TEST(OskarilModel, HomotopyStoreSavesAndRestoresItsSlotsOnly) {
    OskarilCall m;
    auto store = [&](int32_t direction) {
        homotopyStepReduced = direction;
        homotopystore_(&m.time, m.x, nullptr, m.u, m.dp, nullptr, nullptr, m.xd, m.y, m.w, m.z,
                       m.timeEvents, m.simulationInfo, m.sp);
        // Reset after each use, since the flag is global and a later evaluation would otherwise
        // see a restore.
        homotopyStepReduced = 0;
    };
    // Three fills that differ in each slot show where a final value came from. For slot 10 they
    // are -11, 10 and 10.5: from the first save, from the second, or never restored.
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = -1.0 - i;
    store(0);
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = i;
    store(0);  // the second save overwrites the first
    for (int i = 0; i < oskarilAuxiliaries; ++i) m.w[i] = 0.5 + i;
    store(1);
    // Restoring again must give the same values, so a restore may not use up the store.
    store(1);
    std::set<int> saved;
    for (int i = 0; i < oskarilAuxiliaries; ++i) {
        if (m.w[i] == i) {
            saved.insert(i);
        } else {
            EXPECT_EQ(m.w[i], 0.5 + i) << i;
        }
    }
    EXPECT_EQ(saved.size(), 366u);
    // The network system's 354 and the two machine buses' twelve.
    for (int s : {22, 27, 1346, 1351, 1495, 1500, 1514, 1525, 1528, 1837, 1886, 2253, 2885, 2267,
                  2272, 2800, 2805})
        EXPECT_EQ(saved.count(s), 1u) << s;
    // Mostly neighbours of saved slots, which pin down the edges: 1526 and 1527 lie between the
    // saved 1525 and 1528, and 28 follows the saved 27.
    for (int s : {1526, 1527, 1513, 1884, 1885, 2249, 28, 1352, 1501, 0})
        EXPECT_EQ(saved.count(s), 0u) << s;
}

TEST(OskarilModel, GoldenValuesPhysicalUnits) {
    OskarilCall m;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double* w = m.w;
    EXPECT_EQ(w[0], 314.1592653589793);
    EXPECT_EQ(w[1], 314.15926535897944) << "each ten-term sum rounds after every addition";
    EXPECT_EQ(w[4], 1);
    EXPECT_EQ(w[5], 0.19845);
    EXPECT_EQ(w[6], 1.5876);
    EXPECT_EQ(w[9], 1E-100);
    // Written as a product so that the expected value carries the same rounding as the model's own
    // multiplication.
    EXPECT_EQ(w[10], 1.5707963267948966E-007 * 2.24557E-05);
    EXPECT_EQ(w[15], 63000);
    // Load t_GILS3.T_GILD (B = 1774) with its defaults.
    const double P = 22.8, Q = 6.3999999999999995;
    // The parallel resistance U^2 * P / (P^2 + Q^2), here 3969 * 22.8 / 560.8, about 161.4. The
    // model divides U^6 / P / Q / Q by U^4 / P / P + U^4 / Q / Q, which is equal on paper but
    // rounds differently, hence the tolerance.
    EXPECT_NEAR(w[1777], 63.0 * 63.0 * P / (P * P + Q * Q), 1e-12);
    EXPECT_EQ(w[1777], w[1783]);
    EXPECT_EQ(w[1785], 22.8 * 1000000.0);
    EXPECT_EQ(w[1796], 63000);
    // Three-phase power over the square root of 3 times the voltage: 22.8e6 / 109119, about 208.9.
    EXPECT_EQ(w[1797], w[1785] / (63000.0 * 1.7320508075688776));
    EXPECT_EQ(w[1810], 1.0);
    EXPECT_EQ(w[1811], 1.0);
    // Load tIRKOS3.TIRKOD (B = 2476): UB 63, P 10, Q 4.
    EXPECT_EQ(w[2485], 342.155172413793) << "not 342.1551724137931: the order of the divisions";
    EXPECT_EQ(w[2486], 136.8620689655172);
    EXPECT_EQ(w[2479], w[2485]);
    EXPECT_EQ(w[2487], 10000000.0);
    EXPECT_EQ(w[2488], 4000000.0);
    EXPECT_EQ(w[2489], w[2487]) << "Po_eff copies a non-zero Po";
    EXPECT_EQ(w[2493], 1e7);  // Zo_m.re = Zo.re
    // Real and imaginary parts for three phases. Phase 1 is P and -Q over 63000 times the square
    // root of 3: 1e7 / 109119 = 91.64 and -4e6 / 109119 = -36.66. The other two are the same
    // current turned by a third of a circle either way.
    const double istart[6] = {91.642900, -36.657160, -77.567482, -61.036499, -14.075418, 97.693659};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(w[2499 + k], istart[k], 1e-6) << k;
    // The near-twin constants of the phase-2 and phase-3 operators stay apart.
    const double Po = w[2487], Qo = w[2488], k = w[2498] * 1.7320508075688776;
    EXPECT_EQ(w[2501], (Po * (-0.5000000000000004) - Qo * 0.8660254037844384) / k);
    EXPECT_EQ(w[2502], (Qo * 0.5000000000000004 - Po * 0.8660254037844384) / k);
    EXPECT_EQ(w[2503], (Qo * 0.8660254037844387 - Po * 0.4999999999999998) / k);
    EXPECT_EQ(w[2504], (Qo * 0.4999999999999998 + Po * 0.8660254037844387) / k);
    // Machine zAVUNS3.VURDELI_SM (b = 1812).
    for (int s : {1817, 1819, 1821}) EXPECT_EQ(w[s], 36373.06695894643);
    EXPECT_EQ(w[1813], 1.0);
    EXPECT_EQ(w[1823], 63000);
    EXPECT_EQ(w[1824], 68.4 * 1000000.0);
    EXPECT_EQ(w[1825], 100000000.0 * 314.1592653589793);
    EXPECT_EQ(w[1836], 1.0);
    // fIMRAS3.TAC_SM: setting 0, long layout.
    EXPECT_EQ(w[2255], 0.0);
    EXPECT_EQ(w[2266], 0.0);
    EXPECT_EQ(w[2279], 100000000.0 * 314.1592653589793);
    EXPECT_EQ(w[2290], 0.0);
    // Slack source with zero impedances: no failing division by wo.
    for (int s = 2688; s <= 2695; ++s) EXPECT_EQ(w[s], 0.0) << s;
    EXPECT_EQ(w[2687], 63000);
    EXPECT_EQ(w[2703], 36373.06695894643);
    // A line: self and mutual values at wref.
    const double X1 = w[6], xo = w[8], wref = w[1], wo = w[0];
    // The self value is a third of xo + 2 * X1, and subtracting X1 leaves the mutual value, (xo -
    // X1) / 3. Both are scaled by wref / wo, so the grouping here has to follow the model for an
    // exact match.
    EXPECT_EQ(w[29], ((xo * wref) + ((2.0 * X1) * wref)) * 0.3333333333333333 / wo);
    EXPECT_EQ(w[31], w[29] - ((X1 * wref) / wo));
    EXPECT_EQ(w[28], ((2.0 * w[5]) + w[7]) * 0.3333333333333333);
    EXPECT_EQ(w[32], 1E-100);
    EXPECT_EQ(w[34], 0.0);
}

TEST(OskarilModel, GoldenValuesPerUnit) {
    OskarilCall m;
    // Parameter 0 selects the unit system: 0 gives physical units, 1 gives per unit.
    m.dp[0] = 1;
    ASSERT_EQ(m.call(requestInitialize), 0);
    const double* w = m.w;
    EXPECT_EQ(w[0], 1.0);
    // In per unit the weighted sum and the plain sum are equal, so their quotient, the reference
    // frequency in w[1], is exactly 1.
    EXPECT_EQ(w[2], -1e9);
    EXPECT_EQ(w[3], -1e9);
    EXPECT_EQ(w[1], 1.0);
    // 0.19845 * 1 * 100 = 19.845 over 63^2 = 3969, which is 0.005.
    EXPECT_EQ(w[5], ((0.19845 * 1) * 100) / (63.0 * 63.0));
    EXPECT_EQ(w[9], (63.0 * 63.0) * 1E-100 / 100);
    EXPECT_EQ(w[15], 63000);
    EXPECT_EQ(w[2487], 0.1);
    EXPECT_EQ(w[2488], 0.04);
    EXPECT_EQ(w[2498], 1.0);
    EXPECT_EQ(w[2512], 1000.0);
    // The 342.155 of the physical case over the base impedance 63^2 / 100 = 39.69; 136.862 over
    // the same base gives the 3.448 below.
    EXPECT_NEAR(w[2491], 8.6206897, 1e-7);
    EXPECT_NEAR(w[2492], 3.4482759, 1e-7);
    EXPECT_NEAR(w[2499], 0.057735027, 1e-9);
    EXPECT_NEAR(w[2500], -0.023094011, 1e-9);
    for (int s : {1817, 1819, 1821}) EXPECT_EQ(w[s], 0.5773502691896258);
    EXPECT_EQ(w[1823], 63000) << "pV_bus.UV in volts in both unit systems";
    EXPECT_EQ(w[1824], 68.4 / 100);
    // The index counts back from the slot after the power: 2899 - 13 is the start of the machine's
    // block and 12 its power entry, giving 2898.
    EXPECT_EQ(w[2899 - 13 + 12], 18.72 / 100);
    // This root-3 literal ends in 772, while the load currents use one ending in 776. They are
    // different doubles, and exchanging them can change the last digits of an exact comparison.
    EXPECT_EQ(w[2703], 63 / (63 * 1.7320508075688772));
    EXPECT_EQ(w[2704], 0.0);
    // A balanced set of phase voltages of length 0.57735: phase 1 has no imaginary part, phases 2
    // and 3 have the real part -0.57735 / 2 and the imaginary parts -0.5 and 0.5.
    EXPECT_NEAR(w[2705], -0.28868, 1e-5);
    EXPECT_NEAR(w[2706], -0.5, 1e-12);
    EXPECT_NEAR(w[2708], 0.5, 1e-12);
    EXPECT_NEAR(w[2707], -0.28868, 1e-5);
}

TEST(OskarilModel, EffectivePowersOfAZeroPower) {
    for (double unitSelector : {0.0, 1.0}) {
        OskarilCall m;
        m.dp[0] = unitSelector;
        m.dp[474] = 0;  // tIRKOS3.TIRKOD P
        ASSERT_EQ(m.call(requestInitialize), 0);
        // A power of zero cannot serve as a divisor, so both impedances take a fixed large value,
        // although Q is still 4.
        EXPECT_EQ(m.w[2485], 10000000000000.0);
        EXPECT_EQ(m.w[2486], 10000000000000.0);
        EXPECT_EQ(m.w[2489], unitSelector == 0 ? 0.0 : 9.999999999999999e-14);
        EXPECT_EQ(m.w[2490], m.w[2488]);
    }
}

TEST(OskarilModel, InertiaDoesNotEnterTheFrequencyReference) {
    OskarilCall base, changed;
    // Doubles one of ten equal inertias of 1e8: the sum goes from -1e9 to -1.1e9 while the
    // weighted sum in w[2] stays, so wref drops to 10/11 of wo.
    changed.dp[349] = 2e8;
    ASSERT_EQ(base.call(requestInitialize), 0);
    ASSERT_EQ(changed.call(requestInitialize), 0);
    EXPECT_EQ(changed.w[1825], base.w[1825]);
    EXPECT_EQ(changed.w[2], base.w[2]);
    EXPECT_EQ(changed.w[3], -1.1e9);
    EXPECT_NEAR(changed.w[1], base.w[0] * 10 / 11, 1e-12);
    EXPECT_EQ(changed.w[28], base.w[28]) << "Rs does not scale";
    // Reactances are proportional to wref, so both ratios are 10/11; the small tolerance covers
    // the rounding of the two divisions.
    EXPECT_NEAR(changed.w[29] / base.w[29], changed.w[1] / base.w[1], 1e-15);
}

struct Failure {
    const char* what;
    int index;  // dp entry changed
    double value;
    double unitSelector;
    const char* text;
    int lastWritten;  // w slot written just before the failing one
    int failing;      // w slot not written
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.what; }

class OskarilFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(OskarilFailure, ReportsTheDivisionAndStops) {
    const Failure& f = GetParam();
    OskarilCall m;
    m.fillNaN();
    // The unit selector goes in first, as it decides whether the faulty parameter is a divisor at
    // all.
    m.dp[0] = f.unitSelector;
    m.dp[f.index] = f.value;
    startCapture();
    EXPECT_EQ(m.call(requestInitialize), 1);
    EXPECT_TRUE(captured(f.text)) << capturedDump();
    // These two slots enclose the stop: the assignment before the failing one was made, the
    // failing one was not. They follow the order of evaluation, not of the slots, as in the load
    // rows, where 1783 comes after 1776.
    EXPECT_FALSE(isnan(m.w[f.lastWritten]));
    EXPECT_TRUE(isnan(m.w[f.failing]));
    EXPECT_TRUE(isnan(m.w[2708])) << "nothing after the failure";
}

// The operands in the texts follow from the defaults and the one changed parameter. A line voltage
// of 0 gives 0.19845 * 1 * 100 = 19.845 over 0, and a base power of 0 gives 1E-100 * 3969 =
// 3.969e-97 over 0. A load voltage of 0 fails in both unit systems with the same text, hence its
// two rows.
const Failure failures[] = {
    {"LineBaseVoltagePerUnit", 3, 0.0, 1,
     "\nModel error - division by zero: (network_QBX.MIRTOKS3_M_OKUS3_0.R*network_QBX.MIRTOKS3_M_"
     "OKUS3_0.l*SB) / (network_QBX.MIRTOKS3_M_OKUS3_0.UB^2) = (19.845) / (0)\n",
     4, 5},
    {"BasePowerPerUnit", 1, 0.0, 1,
     "\nModel error - division by zero: (1E-100*network_QBX.MIRTOKS3_M_OKUS3_0.UB^2) / (SB) = "
     "(3.969e-97) / (0)\n",
     8, 9},
    {"LoadBaseVoltage", 336, 0.0, 0,
     "\nModel error - division by zero: (t_GILS3.T_GILD.pQ_Load_base.UB^2*t_GILS3.T_GILD.pQ_Load_"
     "base.UB^2*t_GILS3.T_GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.P/t_GILS3.T_GILD.pQ_"
     "Load_base.Q/t_GILS3.T_GILD.pQ_Load_base.Q) / (t_GILS3.T_GILD.pQ_Load_base.UB^2*t_GILS3.T_"
     "GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.P/t_GILS3.T_GILD.pQ_Load_base.P+t_GILS3."
     "T_GILD.pQ_Load_base.UB^2*t_GILS3.T_GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.Q/t_"
     "GILS3.T_GILD.pQ_Load_base.Q) = (0) / (0)\n",
     1776, 1783},
    {"LoadBaseVoltagePerUnit", 336, 0.0, 1,
     "\nModel error - division by zero: (t_GILS3.T_GILD.pQ_Load_base.UB^2*t_GILS3.T_GILD.pQ_Load_"
     "base.UB^2*t_GILS3.T_GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.P/t_GILS3.T_GILD.pQ_"
     "Load_base.Q/t_GILS3.T_GILD.pQ_Load_base.Q) / (t_GILS3.T_GILD.pQ_Load_base.UB^2*t_GILS3.T_"
     "GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.P/t_GILS3.T_GILD.pQ_Load_base.P+t_GILS3."
     "T_GILD.pQ_Load_base.UB^2*t_GILS3.T_GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.Q/t_"
     "GILS3.T_GILD.pQ_Load_base.Q) = (0) / (0)\n",
     1776, 1783},
    {"MachineBaseVoltagePerUnit", 345, 0.0, 1,
     "\nModel error - division by zero: (zAVUNS3.VURDELI_SM.pV_bus.U) / (zAVUNS3.VURDELI_SM.pV_bus."
     "UB*1.7320508075688772) = (63) / (0)\n",
     1816, 1817},
};

INSTANTIATE_TEST_SUITE_P(Table, OskarilFailure, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                             // This becomes part of the test's name, so the names in the table
                             // must be unique and consist of letters, digits and underscores.
                             return std::string(info.param.what);
                         });

// All H = 0: wref fails in both unit systems.
TEST(OskarilModel, ZeroInertiaSumFailsAtWref) {
    for (double unitSelector : {0.0, 1.0}) {
        OskarilCall m;
        m.fillNaN();
        m.dp[0] = unitSelector;
        // The inertias of the ten machines; with one of them left non-zero the sum would be a
        // valid divisor.
        for (int i : {349, 381, 404, 436, 486, 518, 527, 532, 546, 560}) m.dp[i] = 0;
        startCapture();
        EXPECT_EQ(m.call(requestInitialize), 1);
        char expected[200];
        // The weighted sum does not depend on the inertias, so it keeps its usual value, printed
        // with six digits. The divisor is a negative zero and is printed with its sign.
        snprintf(expected, sizeof expected,
                 "\nModel error - division by zero: (wrsys.wr.Hwsum) / (wrsys.wr.Hsum) = (%s) / "
                 "(-0)\n",
                 unitSelector == 0 ? "-3.14159e+11" : "-1e+09");
        EXPECT_TRUE(captured(expected)) << capturedDump();
        // The sum itself is still stored; the quotient that needs it is not.
        EXPECT_FALSE(isnan(m.w[3]));
        EXPECT_TRUE(isnan(m.w[1]));
    }
}

}  // namespace
