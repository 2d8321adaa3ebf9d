// Initialization chunks 1 to 6 at their edges: the guards and the opening
// of the initialization section, the entry test and exit copy, the
// parameter section's last four assignments (the quantity group of
// hESPOS3.HESPSC_SM) and the model errors of zero divisors with their texts
// and the slots written before them.
#include <math.h>

#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "initcall.h"

namespace {

// Drives the initialization chunks into their special cases and reads the outcome from three
// places: the slots that differ from the base, the global flags, and the message texts collected
// after startCapture. A test calls startConstants before it sets flags, because that call fills
// the base and itself changes errorStatus, sectionActive and parametersChanged. Zero divisors
// leave a chunk by a jump, so those tests go through runWithRecovery. The flags outlive a test,
// which is why errorStatus and the homotopy state are put back after use. Joined texts serve as
// failure output.
std::string capturedDump() {
    std::string all;
    for (const std::string& t : capturedTexts()) all += "[" + t + "]";
    return all;
}

// Matches a whole text, not a part of one; other messages may have been captured besides it.
bool captured(const std::string& text) {
    for (const std::string& t : capturedTexts())
        if (t == text) return true;
    return false;
}

// Compares bits, so a NaN result counts as written, but a write that repeats the base's bits does
// not show.
bool isWritten(const InitCall& m, int slot) { return bitsOf(m.w[slot]) != m.base[slot]; }

// The first three fields are inputs, the last two the expected outcome; a levelDone of 7 means
// that nothing reset it.
struct GuardCase {
    int32_t initial, state, skip;
    int32_t levelDone;  // after the first chunk, from 7
    bool opens;
};

// GoogleTest finds this by argument lookup and prints the case with it instead of its raw bytes.
void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << "initialCall " << c.initial << ", eventState " << c.state << ", skip " << c.skip;
}

class OskarilInitGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(OskarilInitGuard, OpensOnInitialCallAndEntryTenOnly) {
    const GuardCase& c = GetParam();
    InitCall m;
    m.startConstants();
    initialCall = c.initial;
    eventState = c.state;
    // With no parameter change pending, a section that ends up open was opened by the
    // initialization test alone.
    parametersChanged = 0;
    homotopyActive = 0;
    errorStatus = 0;
    discreteChanged = 0;
    m.simulationInfo[simSkipInitialization] = c.skip;
    // Starting from 0 also keeps the four machine slots out of the count, so an open section gives
    // 1,317 and not 1,321.
    sectionActive = 0;
    m.levelDone = 7;
    ASSERT_EQ(m.run(oskarilBlock8), 0);
    EXPECT_EQ(m.levelDone, c.levelDone);
    EXPECT_EQ(sectionActive, c.opens ? 1 : 0);
    // Goes to 1 on initialCall 1 even where skip keeps the section closed, as for {1, 0, 1}.
    EXPECT_EQ(discreteChanged, c.initial == 1 ? 1 : 0);
    for (int k = 1; k < 6; ++k) ASSERT_EQ(m.run(initializationChunks[k]), 0);
    // The later chunks are called in both outcomes; with the section closed they return 0 and
    // write nothing.
    EXPECT_EQ(m.written().size(), c.opens ? 1317u : 0u);
    EXPECT_EQ(sectionActive, c.opens ? 1 : 0);
}

// The five guards reset levelDone when the start test holds (initialCall
// 1, eventState below 3 or 5); the opening resets it when it opens, which
// does not look at eventState.
const GuardCase guardCases[] = {
    {0, 0, 0, 7, false},  {0, 5, 0, 7, false}, {2, 0, 0, 7, false}, {1, 0, 1, 0, false},
    {1, 5, 1, 0, false},  {1, 3, 1, 7, false}, {1, 4, 1, 7, false}, {1, 0, 0, 0, true},
    {1, 2, 0, 0, true},   {1, 5, 0, 0, true},  {1, 3, 0, 0, true},  {1, 4, 0, 0, true},
    {1, 0, -1, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Table, OskarilInitGuard, ::testing::ValuesIn(guardCases));

TEST(OskarilInitEdge, HomotopyStateDoesNotCloseTheSection) {
    for (double lambda : {nan(""), 0.5, 0.0}) {
        InitCall m;
        m.startConstants();
        m.initializationFlags(0);
        // Has to follow initializationFlags, which sets homotopyActive to 0.
        homotopyActive = 1;
        homotopyLambda = lambda;
        m.levelDone = 7;
        for (Section s : initializationChunks) ASSERT_EQ(m.run(s), 0);
        EXPECT_EQ(m.levelDone, 0);
        EXPECT_EQ(m.written().size(), 1317u) << lambda;
    }
    // initializationFlags does not touch homotopyLambda, so later tests would inherit the last
    // value.
    homotopyActive = 0;
    homotopyLambda = 1.0;
}

// A status on entry: nothing written, no flag touched, errorStatus copied.
TEST(OskarilInitEdge, EntryTestAndExitCopy) {
    // A nonzero errorStatus replaces the status on exit, as -997 replaces 1; with errorStatus 0
    // the status passed in comes back.
    struct Case {
        int32_t status, error, expected;
    } cases[] = {{1, 0, 1}, {1, -997, -997}, {-999, 0, -999}};
    for (const Case& c : cases) {
        for (int k = 0; k < 6; ++k) {
            InitCall m;
            m.startConstants();
            m.initializationFlags(0);
            // Open section, start flags and a defined bus voltage: without the entry test the
            // chunk would have work to do, so an untouched state proves that it returned early.
            sectionActive = 1;
            m.levelDone = 7;
            m.w[2800] = 1;
            m.base[2800] = bitsOf(1.0);
            // Set after initializationFlags, which clears it.
            errorStatus = c.error;
            EXPECT_EQ(m.run(initializationChunks[k], c.status), c.expected) << k;
            EXPECT_EQ(m.written().size(), 0u) << k;
            EXPECT_EQ(m.levelDone, 7) << k;
            EXPECT_EQ(sectionActive, 1) << k;
            EXPECT_EQ(discreteChanged, 0) << k;
        }
    }
    // A zero status runs the chunk and still takes errorStatus at the end.
    InitCall m;
    m.startConstants();
    m.initializationFlags(0);
    // The entry test looks at the status argument, not at errorStatus, so the chunk still writes
    // its full 246 slots.
    errorStatus = -996;
    EXPECT_EQ(m.run(oskarilBlock8), -996);
    EXPECT_EQ(m.written().size(), 246u);
    errorStatus = 0;
}

// The parameter section's last four assignments, made while sectionActive
// still holds parametersChanged.
TEST(OskarilInitEdge, MachineGroupOfTheLastVoltageControlledBus) {
    const double pi = 3.141592653589793;
    struct Case {
        double re, im, unitSelector;
        double magnitude, angle, radians, p, q;
    } cases[] = {
        {0, 1, 0, 1, 90, pi / 2, -0.0, -3e-106},
        {1, 0, 1, 1, 0, 0, -1e-100, -0.0},
        {-1, 0.0, 1, 1, -180, -pi, 1e-100, -0.0},
        {-1, -0.0, 0, 1, 180, pi, 3e-106, 0.0},
        {3, -4, 1, 5, 57.29577951308232 * atan2(-4.0, 3.0), atan2(-4.0, 3.0), -3e-100, 4e-100},
    };
    // The expected powers are -k * re and -k * im, with k = 1e-100 in per unit and 3e-106 in
    // physical units: 3 and -4 give -3e-100 and 4e-100.
    for (const Case& c : cases) {
        InitCall m;
        m.dp[0] = c.unitSelector;
        m.startConstants();
        initialCall = 0;  // a parameter change outside initialization
        parametersChanged = 1;
        eventState = 5;
        errorStatus = 0;
        sectionActive = 1;
        m.w[2800] = c.re;
        m.w[2801] = c.im;
        // The inputs go into the base too, so that the count below sees just the four results.
        m.base[2800] = bitsOf(c.re);
        m.base[2801] = bitsOf(c.im);
        // A marker that none of the expected angles equals, so the check on modelTemps[11] shows
        // that the chunk stored the radians there.
        modelTemps[11] = 99;
        functionStack = nullptr;
        m.levelDone = 3;
        ASSERT_EQ(m.run(oskarilBlock8), 0);
        EXPECT_EQ(m.w[2813], c.magnitude);
        // On the negative real axis the sign of a zero im decides: 0.0 is expected to give -180
        // and -0.0 to give 180.
        EXPECT_EQ(m.w[2814], c.angle) << c.re << " " << c.im;
        EXPECT_EQ(modelTemps[11], c.radians);
        // Compared as bits because 0.0 == -0.0 would hide a wrong sign.
        EXPECT_EQ(bitsOf(m.w[2815]), bitsOf(c.p)) << c.re << " " << c.im;
        EXPECT_EQ(bitsOf(m.w[2816]), bitsOf(c.q)) << c.re << " " << c.im;
        EXPECT_EQ(functionStack, nullptr);
        EXPECT_EQ(m.written().size(), 4u);
        // The four assignments run first on the old flag; then, with initialCall 0, the section
        // does not open and the flag drops to 0.
        EXPECT_EQ(sectionActive, 0) << "closed outside initialization";
        EXPECT_EQ(m.levelDone, 3);
    }
    // Closed parameter section: the group is left alone.
    InitCall m;
    m.startConstants();
    initialCall = 0;
    parametersChanged = 0;
    sectionActive = 0;
    modelTemps[11] = 99;
    ASSERT_EQ(m.run(oskarilBlock8), 0);
    EXPECT_EQ(m.written().size(), 0u);
    EXPECT_EQ(modelTemps[11], 99);
}

TEST(OskarilInitEdge, GoldenLineOneInBothUnitSystems) {
    InitCall m;
    m.startConstants();
    m.initializationFlags(0);
    ASSERT_EQ(m.run(oskarilBlock8), 0);
    EXPECT_EQ(m.w[0], 314.1592653589793);
    EXPECT_EQ(m.w[5], 0.19845);
    EXPECT_EQ(m.w[6], 1.5876);
    EXPECT_EQ(m.w[7], 0.19845);
    EXPECT_EQ(m.w[8], 1.5876);
    EXPECT_EQ(m.w[9], 1e-100);
    EXPECT_EQ(m.w[11], 1e-100);
    // The grouping repeats the order of the multiplications, since an exact comparison depends on
    // their rounding. The looser check after it confirms the size by hand.
    EXPECT_EQ(m.w[10], (1.5707963267948966E-007 * 2.24557e-05) * 1.0);
    EXPECT_NEAR(m.w[10], 3.5273e-12, 1e-16);
    EXPECT_EQ(m.w[12], m.w[10]);
    EXPECT_EQ(m.w[15], 63000.0);
    EXPECT_FALSE(isWritten(m, 4)) << "the line copies come in chunk 4";
    // 1026 is the last slot of chunk 1.
    EXPECT_TRUE(isWritten(m, 1026));
    EXPECT_FALSE(isWritten(m, 1027)) << "ro of line 28 opens chunk 2";
    m.dp[0] = 1;
    m.restoreBase();
    ASSERT_EQ(m.run(oskarilBlock8), 0);
    EXPECT_EQ(m.w[0], 1.0);
    // Per unit multiplies by SB and divides by the squared base voltage: 0.19845 * 100 / 63^2 =
    // 19.845 / 3969 = 0.005.
    EXPECT_EQ(m.w[5], 0.005);
    EXPECT_EQ(m.w[6], 0.04);
    EXPECT_EQ(m.w[9], 3.969e-99);
    EXPECT_EQ(m.w[10], ((((63.0 * 63.0) * 1.5707963267948966E-007) * 2.24557e-05) * 1.0) / 100.0);
    EXPECT_NEAR(m.w[10], 1.4e-10, 1e-12);
    EXPECT_EQ(m.w[15], 63000.0);
    // A divisor that is NaN is divided by, without a message.
    m.dp[3] = nan("");
    // dp[3] is the base voltage of line one. NaN is not equal to zero, so the division goes ahead
    // and gives NaN.
    m.restoreBase();
    startCapture();
    ASSERT_EQ(m.run(oskarilBlock8), 0);
    EXPECT_TRUE(isnan(m.w[5]));
    EXPECT_EQ(capturedTexts().size(), 0u) << capturedDump();
}

// One zero-divisor case. lastWritten and failing are neighbours in order of assignment, not in
// slot number, as with 1776 and 1783.
struct Failure {
    const char* what;
    double unitSelector;
    int index[10];  // dp entries set to the value, -1 ends
    double value;
    const char* text;
    int lastWritten;  // the slot written just before the failing one
    int failing;      // the slot of the failing division, not written
    int chunk;        // 1 .. 6: the chunk the failure stops in
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.what; }

class OskarilInitFailure : public ::testing::TestWithParam<Failure> {};

// First slot of each chunk, in the order of the section.
const int firstOfChunk[6] = {0, 1027, 2077, 2564, 1163, 186};

TEST_P(OskarilInitFailure, ReportsTheDivisionAndStops) {
    const Failure& f = GetParam();
    InitCall m;
    m.dp[0] = f.unitSelector;
    // The bound of 10 is tested first because the inertia cases fill the whole array and have no
    // -1.
    for (int k = 0; k < 10 && f.index[k] >= 0; ++k) m.dp[f.index[k]] = f.value;
    m.startConstants();
    m.initializationFlags(0);
    sectionActive = 0;
    startCapture();
    // The error jumps out of the running chunk, so the rest of it and the later chunks do not run.
    EXPECT_TRUE(runWithRecovery(m));
    EXPECT_EQ(errorStatus, 1);
    // Cleared before the remaining checks, as the flag is global and would reach the next test.
    errorStatus = 0;
    EXPECT_TRUE(captured(f.text)) << capturedDump();
    EXPECT_TRUE(isWritten(m, f.lastWritten));
    EXPECT_FALSE(isWritten(m, f.failing));
    // f.chunk counts from 1 and k from 0, so the chunk that stops still has its first slot
    // written: for 4, the first four entries are written and 1163 and 186 are not.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(isWritten(m, firstOfChunk[k]), k < f.chunk) << "chunk " << k + 1;
    EXPECT_FALSE(isWritten(m, 2708)) << "the section's last slot";
}

const Failure failures[] = {
    {"LineBaseVoltagePerUnit",
     1,
     {3, -1},
     0.0,
     "\nModel error - division by zero: (network_QBX.MIRTOKS3_M_OKUS3_0.R*network_QBX.MIRTOKS3_M_"
     "OKUS3_0.l*SB) / (network_QBX.MIRTOKS3_M_OKUS3_0.UB^2) = (19.845) / (0)\n",
     0,
     5,
     1},
    {"LineBaseVoltageNegativeZero",
     2.5,
     {3, -1},
     -0.0,
     "\nModel error - division by zero: (network_QBX.MIRTOKS3_M_OKUS3_0.R*network_QBX.MIRTOKS3_M_"
     "OKUS3_0.l*SB) / (network_QBX.MIRTOKS3_M_OKUS3_0.UB^2) = (19.845) / (0)\n",
     0,
     5,
     1},
    {"BasePowerPerUnit",
     nan(""),
     {1, -1},
     0.0,
     "\nModel error - division by zero: (1E-100*network_QBX.MIRTOKS3_M_OKUS3_0.UB^2) / (SB) = "
     "(3.969e-97) / (0)\n",
     8,
     9,
     1},
    {"LineOfChunkTwo",
     1,
     {246, -1},
     0.0,
     "\nModel error - division by zero: (network_QBX.VOKUS3_ZAVUNS3_0.R*network_QBX.VOKUS3_ZAVUNS3_"
     "0.l*SB) / (network_QBX.VOKUS3_ZAVUNS3_0.UB^2) = (23.814) / (0)\n",
     997,
     1025,
     1},
    {"LoadBaseVoltage",
     0,
     {336, -1},
     0.0,
     "\nModel error - division by zero: (t_GILS3.T_GILD.pQ_Load_base.UB^2*t_GILS3.T_GILD.pQ_Load_"
     "base.UB^2*t_GILS3.T_GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.P/t_GILS3.T_GILD.pQ_"
     "Load_base.Q/t_GILS3.T_GILD.pQ_Load_base.Q) / (t_GILS3.T_GILD.pQ_Load_base.UB^2*t_GILS3.T_"
     "GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.P/t_GILS3.T_GILD.pQ_Load_base.P+t_GILS3."
     "T_GILD.pQ_Load_base.UB^2*t_GILS3.T_GILD.pQ_Load_base.UB^2/t_GILS3.T_GILD.pQ_Load_base.Q/t_"
     "GILS3.T_GILD.pQ_Load_base.Q) = (0) / (0)\n",
     1776,
     1783,
     2},
    {"LoadWithoutPowerPhysical",
     0,
     {336, 337, -1},
     0.0,
     "\nModel error - division by zero: (t_GILS3.T_GILD.pQ_Load_base.Po) / (1.7320508075688776*t_"
     "GILS3.T_GILD.pQ_Load_base.UN) = (0) / (0)\n",
     1796,
     1797,
     2},
    {"LoadWithoutPowerPerUnit",
     1,
     {336, 337, -1},
     0.0,
     "\nModel error - division by zero: (t_GILS3.T_GILD.pQ_Load_base.Z2.re*SB) / (t_GILS3.T_GILD."
     "pQ_Load_base.UB^2) = (1e+15) / (0)\n",
     1786,
     1789,
     2},
    {"MachineOfChunkTwo",
     1,
     {345, -1},
     0.0,
     "\nModel error - division by zero: (zAVUNS3.VURDELI_SM.pV_bus.U) / (zAVUNS3.VURDELI_SM.pV_bus."
     "UB*1.7320508075688772) = (63) / (0)\n",
     1816,
     1817,
     2},
    {"MachineOfChunkThree",
     1,
     {432, -1},
     0.0,
     "\nModel error - division by zero: (fIMRAS3.TAC_SM.pV_bus.U) / (fIMRAS3.TAC_SM.pV_bus."
     "UB*1.7320508075688772) = (63) / (0)\n",
     2258,
     2259,
     3},
    {"LoadOfChunkFourPerUnit",
     1,
     {496, -1},
     0.0,
     "\nModel error - division by zero: (dWEKAS3.DWEKAD.pQ_Load_base.UB^2*dWEKAS3.DWEKAD.pQ_Load_"
     "base.UB^2*dWEKAS3.DWEKAD.pQ_Load_base.UB^2/dWEKAS3.DWEKAD.pQ_Load_base.P/dWEKAS3.DWEKAD.pQ_"
     "Load_base.Q/dWEKAS3.DWEKAD.pQ_Load_base.Q) / (dWEKAS3.DWEKAD.pQ_Load_base.UB^2*dWEKAS3."
     "DWEKAD.pQ_Load_base.UB^2/dWEKAS3.DWEKAD.pQ_Load_base.P/dWEKAS3.DWEKAD.pQ_Load_base.P+dWEKAS3."
     "DWEKAD.pQ_Load_base.UB^2*dWEKAS3.DWEKAD.pQ_Load_base.UB^2/dWEKAS3.DWEKAD.pQ_Load_base.Q/"
     "dWEKAS3.DWEKAD.pQ_Load_base.Q) = (0) / (0)\n",
     2585,
     2592,
     4},
    {"MachineOfChunkFour",
     1,
     {514, -1},
     0.0,
     "\nModel error - division by zero: (nOLKAS3.NOLAKSC_SM.pV_bus.U) / (nOLKAS3.NOLAKSC_SM.pV_"
     "bus.UB*1.7320508075688772) = (63) / (0)\n",
     2666,
     2667,
     4},
    {"SlackBaseVoltagePerUnit",
     1,
     {519, -1},
     0.0,
     "\nModel error - division by zero: (vOKUS3.VOKUC_SM.R*SB) / (vOKUS3.VOKUC_SM.UB^2) = (0) / "
     "(0)\n",
     2687,
     2688,
     4},
    {"InertiaSumPhysical",
     0,
     {349, 381, 404, 436, 486, 518, 527, 532, 546, 560},
     0.0,
     "\nModel error - division by zero: (wrsys.wr.Hwsum) / (wrsys.wr.Hsum) = (-3.14159e+11) / "
     "(-0)\n",
     3,
     1,
     4},
    {"InertiaSumPerUnit",
     1,
     {349, 381, 404, 436, 486, 518, 527, 532, 546, 560},
     0.0,
     "\nModel error - division by zero: (wrsys.wr.Hwsum) / (wrsys.wr.Hsum) = (-1e+09) / (-0)\n",
     3,
     1,
     4},
};

INSTANTIATE_TEST_SUITE_P(Table, OskarilInitFailure, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                             // Becomes part of the test name, so what has to be unique and made of
                             // letters, digits or underscores.
                             return std::string(info.param.what);
                         });

// Values of the initialization section itself, after its six chunks: the
// effective powers of loads without power, the machine flags (a NaN
// set-point counts as set), the frequency reference and the slack source.
TEST(OskarilInitEdge, EffectivePowersFlagsAndFrequencyReference) {
    struct Case {
        double unitSelector;
        double poEff, wref, vsrc1re;
    } cases[] = {
        {0.0, 0.0, 314.15926535897944, (0.5773502691896258 * 63.0) * 1000.0},
        {1.0, 1e-11 / 100.0, 1.0, 63.0 / (63.0 * 1.7320508075688772)},
        {nan(""), 1e-11 / 100.0, 1.0, 63.0 / (63.0 * 1.7320508075688772)},
    };
    for (const Case& c : cases) {
        InitCall m;
        m.dp[0] = c.unitSelector;
        m.dp[337] = 0.0;   // t_GILS3.T_GILD P
        m.dp[384] = -0.0;  // kUVRAS3.KUVRAD Q
        m.startConstants();
        // Written after startConstants, which would overwrite it, and copied to the base so that
        // it does not count as a result.
        m.w[1812] = nan("");  // zAVUNS3.VURDELI_SM Pset
        m.base[1812] = bitsOf(m.w[1812]);
        m.initializationFlags(0);
        sectionActive = 0;
        startCapture();
        ASSERT_FALSE(runWithRecovery(m)) << capturedDump();
        // A zero power is replaced by 1e-11 / 100 in per unit but stays 0.0 in physical units; the
        // other power of the same load passes through unchanged.
        EXPECT_EQ(bitsOf(m.w[1774 + 13]), bitsOf(c.poEff)) << c.unitSelector;
        EXPECT_EQ(m.w[1774 + 14], m.w[1774 + 12]) << "Qo_eff = Qo";
        // The mirrored case: here Q is zero, and -0.0 is treated like 0.0.
        EXPECT_EQ(bitsOf(m.w[2006 + 14]), bitsOf(c.poEff)) << c.unitSelector;
        EXPECT_EQ(m.w[2006 + 13], m.w[2006 + 11]);
        EXPECT_EQ(m.w[1813], 1.0);
        EXPECT_EQ(m.w[1836], 1.0);
        EXPECT_EQ(m.w[2255], 0.0);  // fIMRAS3.TAC_SM, Pset 0
        EXPECT_EQ(m.w[2290], 0.0);
        // The physical value differs from w[0] in the last digits because it is a quotient of two
        // sums with its own rounding.
        EXPECT_EQ(m.w[1], c.wref);
        EXPECT_EQ(m.w[2703], c.vsrc1re);
        EXPECT_EQ(bitsOf(m.w[2704]), bitsOf(0.0)) << "teta 0";
        for (int s = 2688; s <= 2695; ++s)
            EXPECT_EQ(m.w[s], 0.0) << "default slack source impedances, slot " << s;
    }
}

// The copies and flags deferred to chunk 4 are made before the frequency
// reference: a failing wref leaves them written and no admittance.
TEST(OskarilInitEdge, DeferredRunPrecedesTheFrequencyReference) {
    InitCall m;
    m.dp[0] = 0;
    for (int i : {349, 381, 404, 436, 486, 518, 527, 532, 546, 560}) m.dp[i] = 0.0;
    // A value chosen here, so that finding it in the line copies shows that they were made from
    // dp[2].
    m.dp[2] = 0.25;
    m.startConstants();
    m.initializationFlags(0);
    startCapture();
    ASSERT_TRUE(runWithRecovery(m));
    errorStatus = 0;
    // The slots before R1 of the first, second and last line: 5 - 1, 43 - 1 and 1373 - 1.
    for (int s : {4, 42, 1372}) EXPECT_EQ(m.w[s], 0.25) << s;
    EXPECT_EQ(m.w[1811], 1.0);  // t_GILS3.T_GILD copy of its start constant
    EXPECT_EQ(m.w[1813], 1.0);  // zAVUNS3.VURDELI_SM, Pset 68.4
    EXPECT_EQ(m.w[2255], 0.0);  // fIMRAS3.TAC_SM, Pset 0
    EXPECT_EQ(m.w[2290], 0.0);  // its copy, long layout
    EXPECT_EQ(m.w[2910], 1.0);  // pELDUS3.PELDSC_SM copy
    EXPECT_EQ(m.w[3], -0.0);
    // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs its own check.
    EXPECT_TRUE(signbit(m.w[3]));
    // Slot 1 is the failing quotient itself; the others come later in the order of assignment,
    // 2704 as late as chunk 6.
    for (int s : {1, 2707, 1124, 2226, 2704}) EXPECT_FALSE(isWritten(m, s)) << s;
}

}  // namespace
