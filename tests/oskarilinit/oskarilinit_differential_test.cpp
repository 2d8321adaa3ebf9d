// The initialization section's explicit part against the parameter
// section: over randomized parameters, in both unit systems, it writes
// exactly the parameter section's 1,317 slots with bit-identical values, in
// chunks of 246 (after the parameter section's last four), 250, 250, 250,
// 250 and 71 assignments.
#include <math.h>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "initcall.h"

namespace {

// Runs the two sections that fill the same auxiliary slots and demands identical bits from both. A
// test sets dp and then calls startConstants, which has to come first because it fills the base
// that later counts compare against. parameterSection and initializationSection each restore that
// base, set the global flags, run six chunks in order and return a Census; expectSame compares the
// two. The last test checks the slots that a chunk adds against lists built by chunkTables.
const int parameterChunkSizes[6] = {159, 250, 250, 250, 250, 158};
// Both rows add up to 1,317: 159 + 4 * 250 + 158 and 246 + 4 * 250 + 71.
const int initializationChunkSizes[6] = {246, 250, 250, 250, 250, 71};

// dp entries that divide: base voltages (lines, loads, machines, slack
// source) and the inertias, whose sum divides wref. Kept away from zero
// here; the zero divisors have their own tests.
bool isDivisor(int i) {
    // Entries 3 to 335 are 37 lines of nine, each with its base voltage first: 3, 12, up to 327.
    if (i >= 3 && i < 336) return (i - 3) % 9 == 0;  // line UB
    const int loads[] = {336, 350, 359, 368, 382, 391, 405, 414, 423, 437,
                         446, 455, 464, 473, 487, 496, 505, 533, 547};
    for (int d : loads)
        if (i == d) return true;
    const int machines[] = {345, 377, 400, 432, 482, 514, 528, 542, 556, 519};
    // An inertia lies four entries after its machine's base voltage, 349 for 345, but eight after
    // the slack source's: 519 + 4 + 4 = 527.
    for (int u : machines)
        if (i == u || i == u + 4 + (u == 519 ? 4 : 0)) return true;
    return false;
}

// Randomized parameters: defaults scaled by odd factors, signs flipped,
// exact zeros and NaN where they divide nothing, either unit system.
void randomize(InitCall& m, std::mt19937& rng) {
    std::uniform_real_distribution<double> factor(0.3, 3.0);
    std::uniform_int_distribution<int> pick(0, 99);
    const double selectors[] = {0.0, -0.0, 1.0, -1.0, 2.5, 1e-300, nan("")};
    m.dp[0] = selectors[pick(rng) % 7];
    // The negated equality puts NaN with the per-unit selectors, while -0.0 equals 0.0 and means
    // physical units.
    const bool perUnit = !(m.dp[0] == 0.0);
    m.dp[1] = 100.0 * factor(rng);
    if (!perUnit && pick(rng) < 20) m.dp[1] = 0.0;  // nothing divides by SB then
    for (int i = 2; i < oskarilParameters; ++i) {
        // A zero default would stay zero under scaling, so 1.0 takes its place.
        const double base = oskarilDefaults[i] == 0.0 ? 1.0 : oskarilDefaults[i];
        double v = base * factor(rng);
        // One draw decides what happens to the entry. Where nothing is divided by it, 0 to 14
        // flips the sign, 15 to 19 gives 0.0, 20 to 22 gives -0.0, 23 and 24 give NaN, 25 and 26
        // give the unscaled default, and the other 73 values keep the scaled one. A divisor has
        // just the sign flip, for 0 to 9.
        const int p = pick(rng);
        if (isDivisor(i)) {
            if (p < 10) v = -v;
        } else if (p < 15) {
            v = -v;
        } else if (p < 20) {
            v = 0.0;
        } else if (p < 23) {
            v = -0.0;
        } else if (p < 25) {
            v = nan("");
        } else if (p < 27) {
            v = oskarilDefaults[i];
        }
        m.dp[i] = v;
    }
}

// bits[k] belongs to slots[k], and slots ascends because written() scans upwards. Bits are kept
// instead of doubles so that equal NaNs match and -0.0 differs from 0.0.
struct Census {
    std::vector<int> slots;
    std::vector<uint64_t> bits;
};

Census parameterSection(InitCall& m) {
    m.restoreBase();
    m.initializationFlags();
    // initializationFlags leaves sectionActive alone, so the section is opened by hand.
    sectionActive = 1;
    size_t before = 0;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m.run(parameterChunks[k]), 0);
        // written() counts from the base, so a chunk's size is the growth of that count: 159 after
        // the first chunk, 409 after the second. A slot changed by an earlier chunk does not count
        // again.
        const size_t now = m.written().size();
        EXPECT_EQ(now - before, (size_t)parameterChunkSizes[k]) << "parameter chunk " << k + 1;
        before = now;
    }
    Census c;
    c.slots = m.written();
    for (int s : c.slots) c.bits.push_back(bitsOf(m.w[s]));
    return c;
}

// Works like parameterSection, except that the section has to open itself: the flag starts at 0
// and must read 1 after each chunk.
Census initializationSection(InitCall& m) {
    m.restoreBase();
    m.initializationFlags();
    sectionActive = 0;  // the parameter section's last four stay out
    size_t before = 0;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m.run(initializationChunks[k]), 0);
        EXPECT_EQ(sectionActive, 1);
        const size_t now = m.written().size();
        EXPECT_EQ(now - before, (size_t)initializationChunkSizes[k])
            << "initialization chunk " << k + 1;
        before = now;
    }
    Census c;
    c.slots = m.written();
    for (int s : c.slots) c.bits.push_back(bitsOf(m.w[s]));
    return c;
}

// A failed ASSERT returns from here, so the loop indexes i.bits only when both lists name the same
// 1,317 slots. The caller still goes on.
void expectSame(const Census& p, const Census& i, const char* what) {
    ASSERT_EQ(p.slots.size(), 1317u) << what;
    ASSERT_EQ(i.slots, p.slots) << what;
    for (size_t k = 0; k < p.slots.size(); ++k)
        EXPECT_EQ(i.bits[k], p.bits[k]) << what << " slot " << p.slots[k];
}

TEST(OskarilInitialization, DefaultsInBothUnitSystems) {
    for (double selector : {0.0, 1.0, nan("")}) {
        InitCall m;
        m.dp[0] = selector;
        m.startConstants();
        ASSERT_EQ(m.written().size(), 0u);
        int constants = 0;
        for (int i = 0; i < oskarilAuxiliaries; ++i) constants += bitsOf(m.w[i]) != sentinelBits;
        ASSERT_EQ(constants, 591);
        const Census p = parameterSection(m);
        const Census i = initializationSection(m);
        expectSame(p, i, "defaults");
        EXPECT_EQ(m.w[0], selector == 0.0 ? 314.1592653589793 : 1.0);
    }
}

// The trials share one generator with a constant seed, so each gets new parameters and a run can
// be repeated with the same standard library.
TEST(OskarilInitialization, RandomizedParametersGiveTheParameterSectionsBits) {
    std::mt19937 rng(20261217);
    for (int trial = 0; trial < 40; ++trial) {
        InitCall m;
        randomize(m, rng);
        m.startConstants();
        const Census p = parameterSection(m);
        const Census i = initializationSection(m);
        char what[64];
        snprintf(what, sizeof what, "trial %d, dp[0] = %g", trial, m.dp[0]);
        expectSame(p, i, what);
        // One failing trial can already report over a thousand slots, so the first one ends the
        // loop.
        if (HasFailure()) break;
    }
    errorStatus = 0;
}

// In one initialization evaluation: the parameter section, then the
// initialization section over poisoned slots. The first chunk makes the
// parameter section's last four assignments and 246 of its own.
TEST(OskarilInitialization, AfterTheParameterSectionInOneEvaluation) {
    std::mt19937 rng(7);
    InitCall m;
    randomize(m, rng);
    m.dp[0] = 1.0;
    m.startConstants();
    const Census p = parameterSection(m);
    // The fourth voltage-controlled bus system leaves the machine's bus
    // voltage; then the parameter section's slots are poisoned again.
    for (int s : p.slots) m.w[s] = sentinel();
    // 3 and -4 give the magnitude 5 checked at the end. The base gets the same bits, so the two
    // inputs do not count as written.
    m.w[2800] = 3.0;
    m.w[2801] = -4.0;
    m.base[2800] = bitsOf(3.0);
    m.base[2801] = bitsOf(-4.0);
    // Still 1 from the parameter section; with 0 the first chunk would skip the four extra
    // assignments.
    ASSERT_EQ(sectionActive, 1);
    ASSERT_EQ(m.run(oskarilBlock8), 0);
    std::vector<int> first = m.written();
    EXPECT_EQ(first.size(), 250u);
    for (int s : {2813, 2814, 2815, 2816}) EXPECT_NE(bitsOf(m.w[s]), m.base[s]) << s;
    for (int k = 1; k < 6; ++k) ASSERT_EQ(m.run(initializationChunks[k]), 0);
    std::vector<int> all = m.written();
    ASSERT_EQ(all.size(), 1317u + 4u);
    // The four extra slots, 2813 to 2816, are dropped from this census because the six parameter
    // chunks do not write them and p lacks them.
    Census i;
    for (int s : all)
        if (s < 2813 || s > 2816) {
            i.slots.push_back(s);
            i.bits.push_back(bitsOf(m.w[s]));
        }
    expectSame(p, i, "one evaluation");
    EXPECT_EQ(m.w[2813], 5.0);
}

}  // namespace

namespace {

// The slots of each initialization chunk, built from the instance tables:
// lines by the slot I of R1, loads by the slot B of UB, machines by the slot
// b of Pset.
const int lineR1[37] = {5,   43,   81,   119,  157,  195,  233,  271,  309,  341,  385, 423, 455,
                        493, 531,  569,  607,  645,  683,  721,  759,  797,  835,  873, 911, 949,
                        987, 1025, 1063, 1101, 1139, 1177, 1215, 1253, 1291, 1329, 1373};
// Offsets in order of assignment, not ascending: 9 follows 2. The order matters where a load is
// split between two chunks.
const int loadOffsets[25] = {0,  1,  2,  9,  3,  10, 4,  5,  6,  7,  8,  11, 12,
                             15, 16, 17, 18, 22, 23, 24, 25, 26, 27, 28, 36};

// from and to are positions in offsets, with to excluded. A whole line at I = 5 gives 5 to 12 and
// then 15.
void addLine(std::vector<int>& s, int I, int from = 0, int to = 9) {
    const int offsets[9] = {0, 1, 2, 3, 4, 5, 6, 7, 10};
    for (int k = from; k < to; ++k) s.push_back(I + offsets[k]);
}
// Positions again, not slots: the load at 2053 is cut at position 19, so one chunk ends with 2053
// + 23 = 2076 and the next starts with 2053 + 24 = 2077.
void addLoad(std::vector<int>& s, int B, int from = 0, int to = 25) {
    for (int k = from; k < to; ++k) s.push_back(B + loadOffsets[k]);
}
// Eight offsets are common to both layouts. The ninth slot is 2254 + 25 = 2279 in the long one,
// but 1812 + 13 = 1825 in the other.
void addMachine(std::vector<int>& s, int b, bool longLayout) {
    for (int o : {2, 3, 4, 5, 7, 9, 11, 12}) s.push_back(b + o);
    s.push_back(b + (longLayout ? 25 : 13));
}
// "a-b" ranges of the slot lists, ascending.
void addRange(std::vector<int>& s, int a, int b) {
    for (int k = a; k <= b; ++k) s.push_back(k);
}

std::vector<std::vector<int>> chunkTables() {
    std::vector<std::vector<int>> c(6);
    c[0].push_back(0);
    for (int k = 0; k < 27; ++k) addLine(c[0], lineR1[k]);
    addLine(c[0], 1025, 0, 2);

    addLine(c[1], 1025, 2);
    for (int k = 28; k < 37; ++k) addLine(c[1], lineR1[k]);
    addLoad(c[1], 1774);
    addMachine(c[1], 1812, false);
    for (int B : {1846, 1893, 1934}) addLoad(c[1], B);
    addMachine(c[1], 1972, false);
    addLoad(c[1], 2006);
    addLoad(c[1], 2053, 0, 19);

    addLoad(c[2], 2053, 19);
    addMachine(c[2], 2097, false);
    for (int B : {2131, 2172, 2213}) addLoad(c[2], B);
    addMachine(c[2], 2254, true);
    for (int B : {2312, 2353, 2394, 2435, 2476}) addLoad(c[2], B);
    addMachine(c[2], 2514, false);
    addLoad(c[2], 2542, 0, 17);

    addLoad(c[3], 2542, 17);
    addLoad(c[3], 2583);
    addLoad(c[3], 2624);
    addMachine(c[3], 2662, false);
    for (int s : {2687, 2688, 2689, 2690, 2691, 2702}) c[3].push_back(s);
    addMachine(c[3], 2709, false);
    addLoad(c[3], 2743);
    addMachine(c[3], 2787, true);
    addLoad(c[3], 2845);
    addMachine(c[3], 2886, false);
    // The slot before each line's I, held back to this chunk: 4, 42, up to 1372.
    for (int I : lineR1) c[3].push_back(I - 1);
    // A load gives B + 37 (1774 gives 1811), a machine b + 1 and b + 24 (1812 gives 1813 and
    // 1836), or b + 1 and b + 36 in the long layout (2254 gives 2255 and 2290). That makes 19 + 2
    // * 9 = 37 slots.
    for (int s : {1811, 1813, 1836, 1883, 1930, 1971, 1973, 1996, 2043, 2090, 2098, 2121, 2168,
                  2209, 2250, 2255, 2290, 2349, 2390, 2431, 2472, 2513, 2515, 2538, 2579, 2620,
                  2661, 2663, 2686, 2710, 2733, 2780, 2788, 2823, 2882, 2887, 2910})
        c[3].push_back(s);
    // Slot 1 follows 2 and 3 because it is a quotient whose divisor is slot 3.
    for (int s : {2, 3, 1, 2707, 2693, 2695, 2705, 2692, 2694, 2703}) c[3].push_back(s);
    for (int s : {1124, 1126}) c[3].push_back(s);
    addRange(c[3], 1128, 1131);
    for (int s : {1125, 1127, 2226, 2227, 1276, 1162}) c[3].push_back(s);
    addRange(c[3], 1166, 1169);

    // Chunk 5 and 6 as pairs of range ends (a single slot is a, a).
    const int five[][2] = {
        {1163, 1165}, {1048, 1048}, {1050, 1050}, {1052, 1055}, {1049, 1049}, {1051, 1051},
        {1086, 1086}, {1088, 1088}, {1200, 1200}, {1204, 1207}, {1201, 1201}, {782, 782},
        {784, 784},   {786, 789},   {783, 783},   {785, 785},   {630, 630},   {632, 632},
        {634, 637},   {631, 631},   {633, 633},   {1787, 1788}, {972, 972},   {974, 974},
        {976, 979},   {973, 973},   {975, 975},   {1278, 1278}, {1280, 1283}, {1277, 1277},
        {1279, 1279}, {516, 516},   {518, 518},   {520, 523},   {1238, 1238}, {1240, 1240},
        {1242, 1245}, {1239, 1239}, {1241, 1241}, {668, 668},   {672, 675},   {669, 670},
        {820, 820},   {822, 822},   {824, 827},   {821, 821},   {823, 823},   {858, 858},
        {860, 860},   {862, 865},   {859, 859},   {294, 294},   {296, 296},   {298, 301},
        {295, 295},   {297, 297},   {1396, 1396}, {2066, 2067}, {706, 706},   {710, 713},
        {707, 708},   {896, 896},   {898, 898},   {900, 903},   {897, 897},   {899, 899},
        {554, 554},   {556, 556},   {558, 561},   {555, 555},   {557, 557},   {2019, 2020},
        {1398, 1398}, {1400, 1403}, {1397, 1397}, {1399, 1399}, {709, 709},   {28, 28},
        {32, 35},     {29, 29},     {326, 326},   {330, 333},   {327, 329},   {2858, 2859},
        {30, 31},     {256, 256},   {258, 258},   {748, 751},   {260, 263},   {257, 257},
        {259, 259},   {104, 104},   {106, 106},   {108, 111},   {105, 105},   {107, 107},
        {408, 408},   {410, 410},   {1010, 1010}, {370, 370},   {372, 372},   {440, 440},
        {442, 442},   {374, 377},   {371, 371},   {412, 415},   {409, 409},   {444, 447},
        {441, 441},   {443, 443},   {2489, 2490}, {373, 373},   {411, 411},   {934, 934},
        {938, 941},   {935, 937},   {1012, 1012}, {1014, 1017}, {1011, 1011}, {1013, 1013},
        {66, 66},     {68, 68},     {70, 73},     {67, 67},     {69, 69},     {142, 142},
        {144, 144},   {2596, 2597}, {146, 149},   {143, 143},   {145, 145},   {478, 478},
        {480, 480},   {482, 485},   {479, 479},   {481, 481},   {861, 861},   {218, 218},
        {220, 220},   {222, 223},   {180, 180},   {224, 225},   {219, 219},   {182, 182},
        {184, 185}};
    for (const auto& r : five) addRange(c[4], r[0], r[1]);
    const int six[][2] = {
        {186, 187},   {181, 181},   {183, 183},   {221, 221},   {2366, 2367}, {2448, 2449},
        {744, 744},   {746, 746},   {745, 745},   {747, 747},   {2185, 2186}, {2144, 2145},
        {2637, 2638}, {2555, 2556}, {2756, 2757}, {671, 671},   {2407, 2408}, {517, 517},
        {519, 519},   {2325, 2326}, {1090, 1093}, {1087, 1087}, {1089, 1089}, {592, 592},
        {594, 594},   {596, 599},   {593, 593},   {595, 595},   {1859, 1860}, {1314, 1314},
        {1318, 1321}, {1315, 1317}, {1362, 1362}, {1364, 1364}, {1358, 1358}, {1363, 1363},
        {1360, 1360}, {1365, 1365}, {1359, 1359}, {1361, 1361}, {1906, 1907}, {1202, 1203},
        {1947, 1948}, {2704, 2704}, {2706, 2706}, {2708, 2708}};
    // A run may cross the boundary: 184 and 185 close chunk 5, and 186 and 187 open chunk 6.
    for (const auto& r : six) addRange(c[5], r[0], r[1]);
    return c;
}

// Each chunk writes exactly the slots its tables give it, and the chunk
// that fails at a slot is the one that holds it.
TEST(OskarilInitialization, EachChunkWritesTheSlotsOfItsTables) {
    const std::vector<std::vector<int>> tables = chunkTables();
    for (double selector : {0.0, 1.0}) {
        InitCall m;
        m.dp[0] = selector;
        m.startConstants();
        m.initializationFlags();
        sectionActive = 0;
        std::vector<int> before;
        for (int k = 0; k < 6; ++k) {
            // Checked first, so that a miscounted list shows up as a table error and not as a
            // chunk error.
            ASSERT_EQ(tables[k].size(), (size_t)initializationChunkSizes[k]) << "table " << k + 1;
            ASSERT_EQ(m.run(initializationChunks[k]), 0);
            std::vector<int> now = m.written();
            std::vector<int> added;
            for (int s : now)
                if (!std::binary_search(before.begin(), before.end(), s)) added.push_back(s);
            // The tables follow the assignments while added ascends, so the comparison covers
            // which slots a chunk writes, not their order.
            std::vector<int> expected = tables[k];
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(added, expected) << "chunk " << k + 1 << ", dp[0] = " << selector;
            before = now;
        }
    }
}

}  // namespace
