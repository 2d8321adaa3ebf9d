// Links 37 to 44 of the network Jacobian chain, called directly with
// prepared w and modelTemps: the line switches, the exact load-head
// arithmetic and the model errors of the links. That every store runs and
// repeats bit for bit is links_test's table; the values of whole entries
// are compared with dual numbers by oracle_test.
#include <gtest/gtest.h>
#include <math.h>
#include <complex>
#include <setjmp.h>
#include <string.h>

#include <string>
#include <vector>

#include "../oskaril/oskarilcall.h"
#include "capture.h"
#include "linkrun.h"
#include "jacobianchain.h"

namespace {

const int first37 = 9874, last37 = 10123, first38 = 10124, last38 = 10373, first39 = 10374,
          last39 = 10623, first40 = 10624, last40 = 10873, first41 = 10874, last41 = 11123,
          first42 = 11124, last42 = 11373;

// Switched shunt values of the three lines, read again by later links.
struct Switched {
    int index, flag, slot;
    bool negated;
};
const Switched switched37[] = {
    {9887, 910, 940, false},   {9889, 910, 939, true},    {9891, 910, 941, true},
    {9893, 910, 938, false},   {9899, 910, 939, false},   {9904, 910, 941, false},
    {9990, 948, 976, false},   {9992, 948, 979, true},    {9994, 948, 977, true},
    {9997, 948, 978, false},   {10003, 948, 977, false},  {10008, 948, 979, false},
    {10095, 986, 1016, false}, {10097, 986, 1017, true},  {10100, 986, 1014, false},
    {10102, 986, 1015, true},  {10111, 986, 1017, false}, {10118, 986, 1015, false},
};

// Link 37 and the rest of the chain behind it on the slots filled below; a
// model error further down (the later links see made-up data) ends at the
// recovery point of the run.
struct Chain : LinkRun {
    void run37() { run(37); }

    void fillSlots(unsigned seed) {
        for (int s = 0; s < oskarilAuxiliaries; ++s)
            m.w[s] = 0.25 + 0.001 * ((s * 7919u + seed) % 997);
        for (int k = 12; k < first37; ++k) modelTemps[k] = 0.5 - 0.0007 * ((k * 31u + seed) % 1409);
        // ZAVUND's values as the torn part leaves them: |V+|^2, V/Vo, D2
        modelTemps[293] = 0.7;
        modelTemps[294] = 1.0;
        modelTemps[305] = 0.63;
        m.w[1875] = 0.8366600265340756;
    }
};

TEST(JacobianChunks37to44, SwitchedOffLinesGivePositiveZeroWhateverTheirValues) {
    for (double off : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(3);
        for (int flag : {910, 948, 986}) {
            c.m.w[flag] = off;
            for (int s = flag + 28; s < flag + 32; ++s) c.m.w[s] = (s % 2) ? nan("") : INFINITY;
        }
        c.run37();
        for (const Switched& s : switched37) {
            EXPECT_EQ(modelTemps[s.index], 0.0) << s.index;
            EXPECT_FALSE(signbit(modelTemps[s.index])) << s.index;
        }
        // A switched six-product sum of the line itself.
        EXPECT_TRUE(sameBits(modelTemps[9898], 0.0));
    }
}

TEST(JacobianChunks37to44, NaNOrNegativeSwitchKeepsTheShuntValues) {
    for (double on : {nan(""), -1.0, 2.0}) {
        Chain c;
        c.fillSlots(5);
        for (int flag : {910, 948, 986}) c.m.w[flag] = on;
        c.run37();
        const double* w = c.m.w;
        for (const Switched& s : switched37) {
            double want = s.negated ? -w[s.slot] : w[s.slot];
            EXPECT_TRUE(sameBits(modelTemps[s.index], want)) << s.index;
        }
        double d = w[934] * w[941];
        d = d + w[935] * w[940];
        d = d + w[936] * w[941];
        d = d + w[937] * w[940];
        d = d + w[936] * w[939];
        d = d + w[937] * w[938];
        EXPECT_TRUE(sameBits(modelTemps[9898], d));
    }
}

// Row 156's load terms through the line VOKUS3_ZAVUNS3_0, evaluated left to
// right as the model writes them: BEVROD's column 167 and T_GILD's 178.
TEST(JacobianChunks37to44, Row156LoadTermsKeepTheirOrderAndConstants) {
    Chain c;
    c.fillSlots(17);
    c.run37();
    const double* T = modelTemps;
    const double* w = c.m.w;
    double cA = 0.8660254037844386 * w[1049];
    cA = cA + w[1050];
    EXPECT_TRUE(sameBits(T[10215], cA));
    double a = 0.3333333333333333 * T[5128];
    a = a * w[1049];
    double b = 0.6666666666666671 * T[5129];
    b = b * cA;
    const double factor = a - b;
    EXPECT_TRUE(sameBits(T[10251], factor));
    double head = T[246] * T[5134];
    head = head * 0.5;
    head = head * factor;
    head = head * T[5132];
    head = head + T[10250];
    double g = 6.0000000000000036 * cA;
    g = g * T[5146];
    EXPECT_TRUE(sameBits(T[10252], head + g));
    double h = 3.0 * w[1049];
    h = h * T[5152];
    EXPECT_TRUE(sameBits(T[10253], h));

    double ft = 0.3333333333333333 * T[8192];
    ft = ft * w[1049];
    double fb = 0.6666666666666671 * T[8193];
    fb = fb * cA;
    const double col = (ft - fb) * T[8196];
    EXPECT_TRUE(sameBits(T[10311], col));
    double t = T[216] * T[8199];
    t = t * 0.5;
    t = t * col;
    t = t + T[10249];
    double gt = 6.0000000000000036 * cA;
    gt = gt * T[8209];
    t = t + gt;
    double ht = 3.0 * w[1049];
    ht = ht * T[8214];
    EXPECT_TRUE(sameBits(T[10312], t - ht));
    // The rounded weight would show in the last bits.
    double rounded = 6.0 * cA;
    rounded = rounded * T[8209];
    ASSERT_FALSE(sameBits(gt, rounded));
    EXPECT_FALSE(sameBits(T[10312], (t - gt + rounded) - ht));
}

// The products of row 156 read the switched shunt values of the lines on
// the way, never a switch of their own: with those values zero only the
// load terms are left.
TEST(JacobianChunks37to44, Row156LineProductsFollowTheShuntValuesTheyRead) {
    Chain c;
    c.fillSlots(19);
    const int shunts[] = {4987, 4989, 4991, 4994, 5000, 5006, 5088, 5090, 5092, 5096,
                          5099, 5101, 5117, 5119, 5154, 5156, 5158, 5160, 5165, 5167,
                          5278, 5282, 5333, 5336, 8216, 8218, 8221, 8224, 8246, 8251};
    for (int k : shunts) modelTemps[k] = 0.0;
    c.run37();
    const double* T = modelTemps;
    const double* w = c.m.w;
    // Column 168 of WOPMAD: the whole entry is its load term less 3 Xs H.
    double cA = 0.8660254037844386 * w[1049] + w[1050];
    double factor = 0.3333333333333333 * T[5178] * w[1049] - 0.6666666666666671 * T[5179] * cA;
    double load = T[276] * T[5184] * 0.5 * factor * T[5182] + 6.0000000000000036 * cA * T[5196] -
                  3.0 * w[1049] * T[5202];
    double entry = T[10268];  // the last sum of column 168 (its other terms are zero products)
    EXPECT_NEAR(entry, load, 1e-12 * (1.0 + fabs(load)));
}

TEST(JacobianChunks37to44, LoadHeadUsesItsConstantsToTheLastDigit) {
    Chain c;
    c.fillSlots(13);
    double* T = modelTemps;
    T[462] = 0.9130434782608695;
    T[9297] = 1.0833333333333333;
    T[9868] = -0.37;
    T[9340] = 0.7071067811865476;
    T[9871] = 0.01;
    T[9820] = 0.3;
    T[9347] = 0.7;
    c.run37();
    // Left to right, as the model writes it.
    double head = T[462] * T[9297];
    head = head * 0.1111111111111111;
    head = head * T[9868];
    head = head * T[9340];
    head = head + T[9871];
    double load = 6.0000000000000036 * T[9820];
    load = load * T[9347];
    EXPECT_TRUE(sameBits(T[9874], head + load));
    double rounded = 6.0 * T[9820];
    rounded = rounded * T[9347];
    EXPECT_FALSE(sameBits(T[9874], head + rounded));
}

// The ZAVUND block's operand texts, as the model stores them.
const std::string textB =
    "(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].im+0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].re-0.4999999999999998*network_QBX.ZAVUN...";
const std::string numeratorText =
    "0.012345679012345678*((zAVUNS3.ZAVUND.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].im+0.8660254037844387*network...";
const std::string d2Text =
    "(0.1111111111111111*((network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re)*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.866...";

std::string modelErrorText() {
    for (const std::string& t : capturedTexts())
        if (t.compare(0, 14, "\nModel error -") == 0) return t;
    return "";
}

TEST(JacobianChunks37to44, Link39SwitchedShuntTermsOfTheLine) {
    const int values[][3] = {{10412, 1053, 1}, {10420, 1055, 1}, {10422, 1054, 0},
                             {10425, 1052, 0}, {10458, 1055, 0}, {10461, 1053, 0}};
    for (double flag : {0.0, -0.0, nan(""), -2.0}) {
        Chain c;
        c.fillSlots(29);
        c.m.w[1024] = flag;
        for (int s = 1052; s <= 1055; ++s) c.m.w[s] = (flag == 0.0 && s % 2) ? INFINITY : c.m.w[s];
        c.run37();
        const double* w = c.m.w;
        for (const auto& v : values) {
            double want = flag == 0.0 ? 0.0 : (v[2] ? -w[v[1]] : w[v[1]]);
            EXPECT_TRUE(sameBits(modelTemps[v[0]], want)) << v[0];
        }
        double d = 0.0;
        if (!(flag == 0.0)) {
            d = w[1048] * w[1055];
            d = d + w[1049] * w[1054];
            d = d + w[1050] * w[1053];
            d = d + w[1051] * w[1052];
            d = d + w[1050] * w[1055];
            d = d + w[1051] * w[1054];
        }
        EXPECT_TRUE(sameBits(modelTemps[10436], d));
    }
}

TEST(JacobianChunks37to44, ZeroVoOfZavundReportsTheDivisionAndStops) {
    Chain c;
    c.fillSlots(31);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    c.m.w[1875] = 0.0;
    const double sentinel = -98765.25;
    for (int k = first39; k <= last39; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run37();
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(
        modelErrorText(),
        "\nModel error - division by zero: (1.0) / (zAVUNS3.ZAVUND.pQ_Load_base.Vo^2) = (1) / (0)\n");
    EXPECT_TRUE(sameBits(modelTemps[10395], 0.0));
    for (int k = 10396; k <= last39; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks37to44, ZeroPositiveSequenceVoltageReportsThePowerBeforeAnyDivision) {
    Chain c;
    c.fillSlots(37);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[293] = 0.0;
    c.m.w[1875] = 0.0;
    const double sentinel = -98765.25;
    for (int k = first39; k <= last39; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run37();
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(textB.size(), 400u);
    EXPECT_EQ(modelErrorText(),
              "\nModel error - power: (" + textB + ") ** (-0.5) = (0) ** (-0.5)\n");
    EXPECT_NE(modelTemps[10391], sentinel);
    for (int k = 10392; k <= last39; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks37to44, ZeroD2OfZavundReportsTheNumeratorText) {
    Chain c;
    c.fillSlots(41);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[305] = 0.0;
    startCapture();
    c.run37();
    EXPECT_TRUE(c.failed);
    double a = 0.012345679012345678 * modelTemps[302];
    a = a * modelTemps[10404];
    char value[64];
    snprintf(value, sizeof value, "%g", a);
    EXPECT_EQ(numeratorText.size(), 400u);
    EXPECT_EQ(d2Text.size(), 400u);
    EXPECT_EQ(modelErrorText(), "\nModel error - division by zero: (" + numeratorText + ") / (" +
                                    d2Text + ") = (" + value + ") / (0)\n");
}

// Row 157's own shunt terms of the VOKUS3 columns: +0.0 with the switch
// off, else minus the imaginary part of an element of Z Y, the two
// off-diagonal ones in their own term orders.
TEST(JacobianChunks37to44, Row157ShuntTermsOfTheLine) {
    for (double flag : {0.0, -0.0, 1.0, nan("")}) {
        Chain c;
        c.fillSlots(47);
        c.m.w[1024] = flag;
        c.run37();
        const double* w = c.m.w;
        if (flag == 0.0) {
            for (int k : {10730, 10733, 10738}) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
            continue;
        }
        auto six = [&](int a, int b, int cc, int d, int e, int f, int g, int h, int i, int j, int l,
                       int m) {
            double v = w[a] * w[b];
            v = v + w[cc] * w[d];
            v = v + w[e] * w[f];
            v = v + w[g] * w[h];
            v = v + w[i] * w[j];
            v = v + w[l] * w[m];
            return -v;
        };
        EXPECT_TRUE(sameBits(modelTemps[10730], six(1048, 1055, 1049, 1054, 1050, 1055, 1051, 1054,
                                                    1050, 1053, 1051, 1052)));
        EXPECT_TRUE(sameBits(modelTemps[10733], six(1048, 1053, 1049, 1052, 1050, 1055, 1051, 1054,
                                                    1050, 1055, 1051, 1054)));
        EXPECT_TRUE(sameBits(modelTemps[10738], six(1048, 1055, 1049, 1054, 1050, 1053, 1051, 1052,
                                                    1050, 1055, 1051, 1054)));
        EXPECT_NEAR(modelTemps[10730], modelTemps[10738], 1e-14 * (1.0 + fabs(modelTemps[10730])));
    }
}

// Row 157's VOKUS3 columns take the line's own conductance products in
// the sums the layout writes; with the switch off they are signed zeros.
TEST(JacobianChunks37to44, Row157OwnConductanceSumsOfTheLine) {
    for (double flag : {0.0, 1.0}) {
        Chain c;
        c.fillSlots(53);
        c.m.w[1024] = flag;
        c.run37();
        const double* w = c.m.w;
        const double gs = flag == 0.0 ? 0.0 : w[1052], gm = flag == 0.0 ? 0.0 : w[1054];
        EXPECT_TRUE(sameBits(modelTemps[10731], w[1051] * gs + w[1051] * gm));
        EXPECT_TRUE(sameBits(modelTemps[10732], -2.0 * (w[1051] * gm)));
        EXPECT_TRUE(sameBits(modelTemps[10729], -2.0 * (w[1050] * gm) - w[1048] * gs));
        if (flag == 0.0) {
            EXPECT_TRUE(sameBits(modelTemps[10731], 0.0));
            EXPECT_TRUE(sameBits(modelTemps[10732], -0.0));
            EXPECT_TRUE(sameBits(modelTemps[10729], -0.0));
        }
    }
}

// The T_GILD head of row 157 and the BEVROD head of row 159, from the
// line's slots and the susceptances of chunk 17 as the layout writes them.
TEST(JacobianChunks37to44, LoadHeadsOfRows157And159) {
    Chain c;
    c.fillSlots(59);
    c.run37();
    const double* w = c.m.w;
    const double* T = modelTemps;
    const double xm = w[1051] - 0.8660254037844386 * w[1048];
    EXPECT_TRUE(sameBits(T[10222], xm));
    const double rmBs606 = w[1050] * T[5119], rmBs1290 = w[1050] * T[5117];
    EXPECT_TRUE(sameBits(T[10580], -1.0 * rmBs1290 - rmBs606));
    const double factor =
        -0.3333333333333333 * T[8192] * w[1048] - 0.6666666666666671 * T[8193] * xm;
    EXPECT_TRUE(sameBits(T[10627], factor));
    double head = 6.0000000000000036 * xm * T[8209] - rmBs606;
    head = head + T[216] * T[8199] * 0.5 * factor * T[8196];
    head = head + 3.0 * w[1048] * T[8214];
    EXPECT_TRUE(sameBits(T[10628], head));
    // 6 and 0.5 in place of the exact constants change the last bits
    double rounded = 6.0 * xm * T[8209] - rmBs606;
    rounded = rounded + T[216] * T[8199] * 0.5 * factor * T[8196];
    rounded = rounded + 3.0 * w[1048] * T[8214];
    EXPECT_FALSE(sameBits(T[10628], rounded));
}

TEST(JacobianChunks37to44, Link41SwitchedTermsFollowTheSwitch) {
    for (double flag : {0.0, -0.0, 1.0}) {
        Chain c;
        c.fillSlots(53);
        c.m.w[1024] = flag;
        c.run37();
        const double* w = c.m.w;
        if (flag == 0.0) {
            for (int k : {11078, 11095, 11096}) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        } else {
            double d = (w[1051] * w[1055] - w[1050] * w[1054]) * 2.0;
            d = d + w[1049] * w[1053];
            d = d - w[1048] * w[1052];
            EXPECT_TRUE(sameBits(modelTemps[11095], d));
        }
    }
}

// Zero line constants: the current-column weights of rows 159 and 160 are
// zeros, -0.0 where a negative constant multiplies.
TEST(JacobianChunks37to44, ZeroLineConstantsGiveZeroCurrentWeights) {
    Chain c;
    c.fillSlots(59);
    for (int s = 1048; s <= 1051; ++s) c.m.w[s] = 0.0;
    c.run37();
    for (int k :
         {10883, 10884, 10885, 10887, 10888, 10889, 11014, 11015, 11016, 11017, 11018, 11019})
        EXPECT_EQ(modelTemps[k], 0.0) << k;
    EXPECT_TRUE(sameBits(modelTemps[10886], -0.0));
}

// Link 41's written-out products at their places, recomputed from the
// slots and the earlier links' values in the order they are written.
TEST(JacobianChunks37to44, Link41LoadAndZavundProductsStandAtTheirPlaces) {
    Chain c;
    c.fillSlots(61);
    c.run37();
    const double* w = c.m.w;
    const double* t = modelTemps;
    const int hOf[][2] = {{10893, 5152}, {10898, 5202}, {10901, 5217}, {10904, 5238}, {10907, 5258},
                          {10910, 5275}, {10913, 5298}, {10916, 5312}, {10919, 5330}, {10923, 8214},
                          {10927, 8241}, {10931, 8266}, {10935, 8281}, {10939, 8294}, {10944, 5368},
                          {10947, 5383}, {10950, 5399}, {10952, 8321}};
    for (const auto& kg : hOf) EXPECT_TRUE(sameBits(t[kg[0]], 3.0 * w[1050] * t[kg[1]])) << kg[0];
    const double rm = w[1050], xm = w[1051];
    const double basis = t[10389] * rm - t[10390] * xm;
    EXPECT_TRUE(sameBits(t[10956], basis));
    EXPECT_TRUE(sameBits(t[10957], basis * t[10393]));
    EXPECT_TRUE(sameBits(t[10963], rm * t[10431]));
    EXPECT_TRUE(sameBits(t[10964], 3.0 * (rm * t[10431])));
    EXPECT_TRUE(sameBits(t[10991], -0.16666666666666666 * basis * t[10510]));
    EXPECT_TRUE(sameBits(t[10996], 3.0 * rm * t[10526]));
    const double cA161 = xm - 0.8660254037844386 * rm;
    EXPECT_TRUE(sameBits(
        t[11105], -0.3333333333333333 * t[5128] * rm - 0.6666666666666671 * t[5129] * cA161));
    EXPECT_TRUE(sameBits(
        t[11108], -0.3333333333333333 * t[5178] * rm - 0.6666666666666671 * t[5179] * cA161));
    const int dOf[][2] = {{11045, 8196}, {11049, 8227}, {11053, 8256},
                          {11057, 8271}, {11061, 8284}, {11071, 8311}};
    for (const auto& kd : dOf) EXPECT_TRUE(sameBits(t[kd[0]], t[11044] * t[kd[1]])) << kd[0];
}

// Link 41's negations of links 39 and 40's ZAVUNS3_FIMRAS3_0 products:
// Rm (-Bm), Rs Gm, Rm Gs, Rm (-Bs), Xs Gm, Xm Gs and Rm Gm of the line; with
// its switch off the products are +0.0 and their negations -0.0.
TEST(JacobianChunks37to44, Link41NegatesTheFimras3LineProducts) {
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(67);
        c.m.w[948] = flag;
        c.run37();
        const double* w = c.m.w;
        const double* t = modelTemps;
        // a switched-off line's admittance slots read as +0.0
        auto switched = [flag](double y) { return flag == 0.0 ? 0.0 : y; };
        const double rmMinusBm = w[1050] * switched(-w[979]);
        const double xsGm = w[1049] * switched(w[978]);
        const double xmGs = w[1051] * switched(w[976]);
        EXPECT_TRUE(sameBits(t[10411], rmMinusBm));
        EXPECT_TRUE(sameBits(t[10414], xsGm));
        EXPECT_TRUE(sameBits(t[10416], xmGs));
        EXPECT_TRUE(sameBits(t[10876], -1.0 * rmMinusBm));
        EXPECT_TRUE(sameBits(t[11009], -1.0 * xsGm));
        EXPECT_TRUE(sameBits(t[11010], -1.0 * xmGs));
        const double rsGm = w[1048] * switched(w[978]);
        const double rmGs = w[1050] * switched(w[976]);
        const double rmMinusBs = w[1050] * switched(-w[977]);
        EXPECT_TRUE(sameBits(t[10449], rsGm));
        EXPECT_TRUE(sameBits(t[10455], rmGs));
        EXPECT_TRUE(sameBits(t[10418], rmMinusBs));
        EXPECT_TRUE(sameBits(t[10877], -1.0 * rsGm));
        EXPECT_TRUE(sameBits(t[10878], -1.0 * rmGs));
        EXPECT_TRUE(sameBits(t[10879], -1.0 * rmMinusBs));
        const double rmGm = w[1050] * switched(w[978]);
        EXPECT_TRUE(sameBits(t[10679], rmGm));
        EXPECT_TRUE(sameBits(t[10683], rsGm));
        EXPECT_TRUE(sameBits(t[11008], -1.0 * rmGm));
        EXPECT_TRUE(sameBits(t[11011], -1.0 * rsGm));
        if (flag == 0.0) {
            for (int k : {10876, 10877, 10878, 10879, 11008, 11009, 11010, 11011}) {
                EXPECT_TRUE(sameBits(t[k], -0.0)) << k;
            }
        }
    }
}

// Links 41 and 42's written-out two-term sums and negations, and row 159's
// T_GILD load term of column 178, evaluated as written.
TEST(JacobianChunks37to44, Link41WrittenSumsAndNegationsStandAsWritten) {
    Chain c;
    c.fillSlots(71);
    c.run37();
    const double* w = c.m.w;
    const double* t = modelTemps;
    // index, a, sign, b: t[index] = t[a] + sign * t[b]; a = 0 for -1.0 * t[b]
    const int sums[][4] = {
        {11026, 10234, 1, 10254},  {11031, 10254, 1, 10255},  {11036, 10227, 1, 10287},
        {11041, 10287, 1, 10329},  {10965, 10684, 1, 10728},  {11094, 10459, -1, 10881},
        {11111, 11103, -1, 10584}, {11121, 11104, -1, 10258}, {11101, 0, -1, 10247},
        {11102, 0, -1, 10577},     {11103, 0, -1, 10572},     {11104, 0, -1, 10237},
        {11173, 10965, 1, 10457},  {11012, 10680, 1, 10687},  {10881, 10457, 1, 10509},
        {10882, 10508, -1, 10881}};
    for (const auto& e : sums) {
        const double want =
            e[1] == 0 ? -1.0 * t[e[3]] : (e[2] > 0 ? t[e[1]] + t[e[3]] : t[e[1]] - t[e[3]]);
        EXPECT_TRUE(sameBits(t[e[0]], want)) << e[0];
    }
    EXPECT_TRUE(sameBits(t[11116], -1.0 * t[10584] - t[10585]));
    EXPECT_TRUE(sameBits(t[11126], -1.0 * t[10258] - t[10260]));
    // Xm Bs and Xs Bm of line VOKUS3_ZAVUNS3_0 again in link 40 for t[11012]
    EXPECT_TRUE(sameBits(t[10680], w[1051] * t[10461]));
    EXPECT_TRUE(sameBits(t[10687], w[1049] * t[10458]));
    // Xm Bm and Rm Gm of the line again in link 39 for t[10882] and t[10881]
    EXPECT_TRUE(sameBits(t[10508], w[1051] * t[10458]));
    EXPECT_TRUE(sameBits(t[10509], w[1050] * t[10422]));
    EXPECT_TRUE(sameBits(t[10923], 3.0 * w[1050] * t[8214]));
    const double p = 6.0000000000000036 * t[10747] * t[8209] - t[10579] +
                     t[216] * t[8199] * 0.5 * t[10922] * t[8196] + t[10923];
    EXPECT_TRUE(sameBits(t[10924], p));
    const double n = t[306] * t[10396] * -0.16666666666666666 * t[10957] -
                     3.0 * w[1051] * t[10408] - t[10683] - t[10643];
    EXPECT_TRUE(sameBits(t[10958], n));
    EXPECT_TRUE(sameBits(t[10959], n - t[10644]));
}

TEST(JacobianChunks37to44, Link42LineVokus3Zavuns3SwitchedOffLeavesZeros) {
    for (double flag : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(61);
        c.m.w[1062] = flag;
        for (int s = 1090; s <= 1093; ++s) c.m.w[s] = nan("");
        const double sentinel = -7654321.5;
        for (int k = first42; k <= last42; ++k) modelTemps[k] = sentinel;
        c.run37();
        for (int k = first42; k <= last42; ++k) EXPECT_NE(modelTemps[k], sentinel) << k;
        for (int k : {11176, 11178, 11181, 11183, 11191, 11196, 11190, 11209, 11210, 11211, 11212,
                      11213, 11232, 11233, 11234, 11251, 11258, 11259, 11269})
            EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        EXPECT_TRUE(sameBits(modelTemps[11174], -c.m.w[1087]));
        EXPECT_TRUE(sameBits(modelTemps[11175], -c.m.w[1089]));
    }
}

// With the three VIRP_S3 lines' shunts off, the bus-current basis values of
// row 168 are -Xs' and Rm' + 0.8660254037844386 Xs'.
TEST(JacobianChunks37to44, Link42BasisValuesWithoutVirpShunts) {
    Chain c;
    c.fillSlots(67);
    const int shunts[] = {1074, 1076, 1078, 1081, 1083, 1086, 1088, 1090, 1092,
                          1094, 1097, 1100, 1111, 1113, 1115, 1117, 1120, 1123};
    for (int k : shunts) modelTemps[k] = 0.0;
    c.run37();
    const double* w = c.m.w;
    EXPECT_TRUE(sameBits(modelTemps[11350], -w[1125]));
    double b = 0.8660254037844386 * w[1125];
    b = b + w[1126];
    EXPECT_TRUE(sameBits(modelTemps[11356], b));
    EXPECT_TRUE(sameBits(modelTemps[11367], b));
}

// Link 43: row 168 of line FIMRAS3_VOKUS3_0 with the load blocks of GORPAS3
// and FIMRAS3.
const int first43 = 11374, last43 = 11623;

// The torn part's values of both loads that keep their powers and
// divisions in their domains.
void loadsOf43(Chain& c) {
    modelTemps[134] = 0.64;  // GORPAS3 |V+|^2
    modelTemps[135] = 1.0;   // V/Vo
    modelTemps[146] = 0.58;  // D2
    modelTemps[164] = 0.81;  // FIMRAS3 |V+|^2
    modelTemps[168] = 1.0;
    modelTemps[179] = 0.73;
    c.m.w[2341] = 0.8;
    c.m.w[2242] = 0.9;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

TEST(JacobianChunks37to44, Link43ZeroSAtGorpas3ReportsItsPowerBeforeAnyFimras3Statement) {
    Chain c;
    c.fillSlots(43);
    loadsOf43(c);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[134] = 0.0;
    const double sentinel = -98765.25;
    for (int k = first43; k <= last43; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run37();
    EXPECT_TRUE(c.failed);
    const std::string gorpasB =
        "(0.3333333333333333*(network_QBX.GORPAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.GORPAS3.V[2, 1]"
        ".re-0.8660254037844387*network_QBX.GORPAS3.V[2, 1].im+0.8660254037844384*network_QBX.GORPAS3.V[3, 1]"
        ".im-0.5000000000000003*network_QBX.GORPAS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.GORPAS3.V"
        "[1, 1].im+0.8660254037844387*network_QBX.GORPAS3.V[2, 1].re-0.4999999999999998*network_QBX.GORPA...";
    EXPECT_EQ(modelErrorText(),
              "\nModel error - power: (" + gorpasB + ") ** (-0.5) = (0) ** (-0.5)\n");
    EXPECT_NE(modelTemps[11520], sentinel);
    for (int k = 11521; k <= last43; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks37to44, Link43ZeroD2AtFimras3ReportsTheKQuotient) {
    Chain c;
    c.fillSlots(44);
    loadsOf43(c);
    c.m.simulationInfo[simFlagWord] &= ~flagQuiet;
    modelTemps[179] = 0.0;
    const double sentinel = -98765.25;
    for (int k = first43; k <= last43; ++k) modelTemps[k] = sentinel;
    startCapture();
    c.run37();
    EXPECT_TRUE(c.failed);
    double a = -0.024691358024691357 * modelTemps[176];
    a = a * modelTemps[163];
    char value[64];
    snprintf(value, sizeof value, "%g", a);
    const std::string numerator =
        "(-0.024691358024691357)*((fIMRAS3.FIMRASD.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.FIMRAS3"
        ".V[1, 1].re+(-0.4999999999999998)*network_QBX.FIMRAS3.V[2, 1].re-0.8660254037844387*network_QBX.FIMRAS3."
        "V[2, 1].im+0.8660254037844384*network_QBX.FIMRAS3.V[3, 1].im-0.5000000000000003*network_QBX.FIMRAS3.V[3,"
        " 1].re))^2+(0.3333333333333333*(network_QBX.FIMRAS3.V[1, 1].im+0.8660254037844387*net...";
    const std::string d2 = replaced(d2Text, "ZAVUNS3", "FIMRAS3");
    EXPECT_EQ(numerator.size(), 400u);
    EXPECT_EQ(modelErrorText(), "\nModel error - division by zero: (" + numerator + ") / (" + d2 +
                                    ") = (" + value + ") / (0)\n");
    EXPECT_TRUE(sameBits(modelTemps[11618], 0.0));
    for (int k = first43; k <= 11618; ++k) ASSERT_NE(modelTemps[k], sentinel) << k;
    for (int k = 11619; k <= last43; ++k) ASSERT_EQ(modelTemps[k], sentinel) << k;
}

TEST(JacobianChunks37to44, Link43SwitchedOffLinesGiveZerosAndOnTheVokus3EndCancels) {
    const int switched1100[] = {11482, 11484, 11487, 11490, 11498,
                                11503, 11493, 11497, 11507, 11511};
    const int switchedGorpas[] = {11545, 11548, 11550, 11553, 11558, 11560,
                                  11567, 11570, 11585, 11588, 11595, 11597};
    for (double off : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(45);
        loadsOf43(c);
        c.m.w[1100] = off;
        c.m.w[1214] = off;
        c.m.w[1252] = off;
        for (int s : {1128, 1129, 1130, 1131, 1242, 1243, 1244, 1245, 1280, 1281, 1282, 1283})
            c.m.w[s] = NAN;
        for (int k = first43; k <= last43; ++k) modelTemps[k] = -98765.25;
        c.run37();
        for (int k = first43; k <= last43; ++k) ASSERT_NE(modelTemps[k], -98765.25) << k;
        for (int k : switched1100) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        for (int k : switchedGorpas) EXPECT_TRUE(sameBits(modelTemps[k], 0.0)) << k;
        EXPECT_EQ(modelTemps[11483], 0.0);
        EXPECT_EQ(modelTemps[11600], 0.0);
    }
    // Switched on (a negative switch too): the shunt current of the VOKUS3
    // end enters row 168 twice with opposite signs, through the line's
    // current and directly, so entry (168, 188) is zero to rounding.
    Chain c;
    c.fillSlots(46);
    loadsOf43(c);
    c.m.w[1100] = -1.0;
    modelTemps[last43] = -98765.25;
    c.run37();
    ASSERT_NE(modelTemps[last43], -98765.25);
    const double* t = modelTemps;
    EXPECT_EQ(t[11484], -c.m.w[1131]);
    EXPECT_EQ(t[11503], c.m.w[1129]);
    const double e188 = t[11492] - t[11486] + t[11488] - t[11491] + t[11489] - t[11493];
    EXPECT_NEAR(e188, 0.0, 1e-14);
    // Rs Bm + Xs Gm + Rm Bs + Xm Gs + Rm Bm + Xm Gm: Im of (Zs Ym + Zm Ys + Zm Ym)
    const std::complex<double> zs(c.m.w[1124], c.m.w[1125]), zm(c.m.w[1126], c.m.w[1127]);
    const std::complex<double> ys(c.m.w[1128], c.m.w[1129]), ym(c.m.w[1130], c.m.w[1131]);
    EXPECT_NEAR(t[11493], (zs * ym + zm * ys + zm * ym).imag(), 1e-14);
    EXPECT_NEAR(t[11497], (zs * ys + 2.0 * zm * ym).imag(), 1e-14);
    EXPECT_NEAR(t[11511], -(zs * ys + 2.0 * zm * ym).real(), 1e-14);
    EXPECT_NEAR(t[11507], -(zs * ym + zm * ym + zm * ys).real(), 1e-14);
}

// Link 44: row 168's voltage columns at FIMRAS3, GORPAS3, DWEKAS3 and VOKUS3.
const int first44 = 11624, last44 = 11873;

// The switched shunt values of the lines at DWEKAS3 that links 2 to 21
// leave (index, line block, shunt kind 0 Gs .. 3 Bm, negated).
struct Shunt {
    int index, block, kind;
    bool negated;
};
const Shunt dwekasShunts[] = {
    {1214, 80, 2, false},  {1216, 80, 3, true},   {1220, 80, 1, true},   {1222, 80, 0, false},
    {1230, 80, 1, false},  {1236, 80, 3, false},  {2665, 118, 0, false}, {2667, 118, 3, true},
    {2669, 118, 2, false}, {2671, 118, 1, true},  {2711, 118, 3, false}, {2714, 118, 1, false},
    {4786, 492, 3, false}, {4788, 492, 2, false}, {4793, 492, 1, false}, {4795, 492, 0, false},
    {4800, 492, 1, true},  {4804, 492, 3, true},  {5820, 796, 3, true},  {5822, 796, 0, false},
    {5824, 796, 2, false}, {5843, 796, 1, true},  {5879, 796, 1, false}, {5881, 796, 3, false},
    {6005, 644, 2, false}, {6007, 644, 1, true},  {6010, 644, 0, false}, {6012, 644, 3, true},
    {6021, 644, 3, false}, {6025, 644, 1, false},
};

// One entry of row 168: its last temporary and what the assembly adds.
struct Row168Entry {
    int column, last;
    std::vector<int> plus, minus;
    const char* kind;         // the part of -Z Y_bus it holds: "Im dg", "-Re dg", "Im od", "-Re od"
    std::vector<int> blocks;  // the lines that meet at the column's bus
};

double entryOf(const Row168Entry& e) {
    double v = modelTemps[e.last];
    for (int k : e.plus) v += modelTemps[k];
    for (int k : e.minus) v -= modelTemps[k];
    return v;
}

// With the lines' shunts switched on and then off (everything else the
// same), an entry changes by the lines' part of -Z Y_bus: with dg = Zs Ys
// + 2 Zm Ym and od = Zs Ym + Zm Ys + Zm Ym over the shunts of the lines at
// the column's bus.
TEST(JacobianChunks37to44, Link44LinePartsOfRow168AreMinusZTimesTheBusShunts) {
    const std::vector<int> dwekas = {80, 118, 492, 644, 796}, gorpas = {492, 1214, 1252},
                           fimras = {1214, 1252, 644, 1100};
    const std::vector<Row168Entry> entries = {
        {209, 11663, {11489}, {11486, 11664, 11665, 11491}, "Im od", fimras},
        {210, 11688, {11499, 11499}, {11505, 11510}, "-Re dg", fimras},
        {212, 11733, {11565, 11566}, {11562, 11563, 11556}, "-Re od", gorpas},
        {213, 11749, {11552, 11554, 11551}, {11563, 11562}, "-Re dg", gorpas},
        {215, 11783, {11656}, {11387, 11659}, "Im od", dwekas},
        {216, 11791, {11627}, {11388}, "Im dg", dwekas},
        {217, 11804, {11710}, {11442, 11417, 11416}, "-Re od", dwekas},
        {218, 11812, {}, {11556, 11417}, "-Re dg", dwekas},
        {219, 11817, {11779, 11656}, {11659, 11387}, "Im od", dwekas},
    };
    std::vector<double> on, off;
    for (double flag : {1.0, 0.0}) {
        Chain c;
        c.fillSlots(47);
        loadsOf43(c);
        double* w = c.m.w;
        for (int b : {80, 118, 492, 644, 796, 1100, 1214, 1252}) w[b] = flag;
        for (const Shunt& s : dwekasShunts) {
            const double y = w[s.block + 28 + s.kind];
            modelTemps[s.index] = flag == 0.0 ? 0.0 : (s.negated ? -y : y);
        }
        modelTemps[last44] = -98765.25;
        c.run37();
        ASSERT_NE(modelTemps[last44], -98765.25);
        for (const Row168Entry& e : entries) (flag == 0.0 ? off : on).push_back(entryOf(e));
    }
    Chain c;
    c.fillSlots(47);
    const double* w = c.m.w;
    const std::complex<double> zs(w[1124], w[1125]), zm(w[1126], w[1127]);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::complex<double> ys, ym;
        for (int b : entries[i].blocks) {
            ys += std::complex<double>(w[b + 28], w[b + 29]);
            ym += std::complex<double>(w[b + 30], w[b + 31]);
        }
        const std::complex<double> dg = zs * ys + 2.0 * zm * ym, od = zs * ym + zm * ys + zm * ym;
        const std::string kind = entries[i].kind;
        const double want = kind == "Im dg"    ? dg.imag()
                            : kind == "-Re dg" ? -dg.real()
                            : kind == "Im od"  ? od.imag()
                                               : -od.real();
        EXPECT_NEAR(on[i] - off[i], want, 1e-12 * (1.0 + fabs(want)))
            << "column " << entries[i].column;
    }
}

// The line's own switched Z Y terms of columns 222 and 223: +0.0 with the
// switch at 0.0 or -0.0 whatever the shunt slots hold; the products
// otherwise, a NaN switch included.
TEST(JacobianChunks37to44, Link44SwitchedZYTermsOfTheVokus3Columns) {
    for (double flag : {0.0, -0.0}) {
        Chain c;
        c.fillSlots(48);
        loadsOf43(c);
        c.m.w[1100] = flag;
        for (int s = 1128; s <= 1131; ++s) c.m.w[s] = NAN;
        modelTemps[last44] = -98765.25;
        c.run37();
        ASSERT_NE(modelTemps[last44], -98765.25);
        EXPECT_TRUE(sameBits(modelTemps[11852], 0.0));
        EXPECT_TRUE(sameBits(modelTemps[11854], 0.0));
    }
    for (double flag : {1.0, -2.0, (double)NAN}) {
        Chain c;
        c.fillSlots(49);
        loadsOf43(c);
        c.m.w[1100] = flag;
        modelTemps[last44] = -98765.25;
        c.run37();
        ASSERT_NE(modelTemps[last44], -98765.25);
        const double* w = c.m.w;
        const std::complex<double> zs(w[1124], w[1125]), zm(w[1126], w[1127]);
        const std::complex<double> ys(w[1128], w[1129]), ym(w[1130], w[1131]);
        const std::complex<double> od = zs * ym + zm * ys + zm * ym;
        EXPECT_NEAR(modelTemps[11852], od.imag(), 1e-14);
        EXPECT_NEAR(modelTemps[11854], -od.real(), 1e-14);
        // (168, 222): the shunt current of the VOKUS3 end enters through the
        // line's current and directly, and cancels.
        const double* t = modelTemps;
        const double e222 = t[11851] - t[11486] + t[11488] - t[11485] + t[11483] - t[11852];
        EXPECT_NEAR(e222, 0.0, 1e-14);
    }
}

// A load whose power bases are zero (Po_eff = effective Qo = 0, so P = Q
// = 0 at its bus): its dIm and dRe are zero in every column.
TEST(JacobianChunks37to44, Link44LoadWithoutPowerHasNoCurrentDerivatives) {
    Chain c;
    c.fillSlots(50);
    loadsOf43(c);
    c.m.w[2226] = 0.0;  // FIMRASD
    c.m.w[2227] = 0.0;
    c.m.w[2325] = 0.0;  // GORPAD
    c.m.w[2326] = 0.0;
    for (int k : {138, 141, 143, 157, 171, 174, 176, 183}) modelTemps[k] = 0.0;
    modelTemps[last44] = -98765.25;
    c.run37();
    ASSERT_NE(modelTemps[last44], -98765.25);
    const int derivatives[] = {11621, 11624, 11644, 11649, 11672, 11676, 11700,
                               11705, 11843, 11846, 11864, 11867, 11730, 11725,
                               11744, 11741, 11762, 11759, 11830, 11827};
    for (int k : derivatives) EXPECT_EQ(modelTemps[k], 0.0) << k;
}

}  // namespace
