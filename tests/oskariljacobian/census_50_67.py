#!/usr/bin/env python3
"""Census of links 50 to 67 of the network Jacobian chain.

Parses the generated chunk sources and checks, link by link, the shape of
the chain (250 stores in rising order, reads only of earlier temporaries,
the call of the right successor) and what each link reads: its w slots,
dp entries, torn-part temporaries, earlier temporaries, guards, and a few
statements byte for byte. Links that are still pass-through are checked
only for the successor call.

Usage: census_50_67.py <folder of the chunk sources>
"""
import os
import re
import sys

FIRST, LAST = 50, 67


def span(*parts):
    out = set()
    for p in parts:
        if isinstance(p, tuple):
            out |= set(range(p[0], p[1] + 1))
        else:
            out.add(p)
    return out


# Per link: w slots, dp entries, torn-part temporaries read, earlier
# temporaries read (exact set where known, else counts per band),
# number of guards and the values they test, spot statements.
EXPECTED = {
    56: dict(
        w=span(1372, (1396, 1403), 1789, 1790), dp=set(),
        torn=span(462),
        earlier=span(876, 878, 881, 884, 898, 901, 8192, 8193, 8196, 8227, 8256, 8271, 8284, 8311,
                     9129, 9158, 9160, 9162, 9186, 9188, 9291, 9292, 9295, 9297, 9309, 9317, 9322,
                     9332, 9338, 9340, 9347, 9352, 9365, 9373, 9377, 9379, 9386, 9390, 9392, 9400,
                     9404, (14620, 14622)),
        guards=13, tested={"w[1372]"},
        spots={
            14628: "w[1372] == 0.0 ? 0.0 : ((((((w[1396] * w[1403]) + (w[1397] * w[1402])) + (w[1398] * w[1403])) + (w[1399] * w[1402])) + (w[1398] * w[1401])) + (w[1399] * w[1400]))",
            14652: "T[14650] - T[14651]",
            14654: "(((((T[462] * T[9297]) * 0.5) * T[14653]) * T[9295]) + T[14652]) + ((6.0000000000000036 * T[14620]) * T[9309])",
            14658: "(((((T[14654] - T[14655]) - T[14656]) - ((3.0 * w[1397]) * T[9317])) + T[14657]) - T[14630]) + T[14639]",
            14664: "(((((T[462] * T[9297]) * 0.1111111111111111) * T[14663]) + T[14660]) + ((6.0000000000000036 * T[14620]) * T[9347])) - T[14655]",
            14668: "(((((T[14664] - T[14665]) - (3.0 * T[14666])) + T[14667]) - T[14630]) + T[14629]) - T[14630]",
            14750: "3.0 * T[14749]",
            14806: "w[1372] == 0.0 ? 0.0 : (((((w[1399] * w[1403]) - (w[1398] * w[1402])) * 2.0) + (w[1397] * w[1401])) - (w[1396] * w[1400]))",
            14856: "(0.8660254037844386 * w[1790]) + T[14855]",
            14862: "((0.3333333333333333 * T[8192]) * w[1790]) - ((0.6666666666666671 * T[8193]) * T[14856])",
            14865: "T[14862] * T[8256]",
            14869: "((-0.8660254037844386) * w[1789]) - T[14859]",
            14870: "(((-0.3333333333333333) * T[8192]) * w[1789]) - ((0.6666666666666671 * T[8193]) * T[14869])",
            14873: "(0.1111111111111111 * T[14870]) * T[8256]",
        }),
    57: dict(
        w=span(1791, 1792, (1861, 1864), (1908, 1911), (1949, 1952), 2011, 2012, (2019, 2022), 2035),
        dp=set(),
        torn=span(529, 532, 533, (538, 541), 543, 544, 546, 549, 550, 553, 655, 689),
        earlier=span(5128, 5129, 5132, 5178, 5179, 5182, 5206, 5222, 5242, 5263, 5286, 5301, 5319, 5358,
                     5371, 5387, 8192, 8193, 8196, 8227, 8256, 8271, 8284, 8311, 10389, 10390, 10393,
                     10437, 10469, 10491, 10510, 10528, 14870),
        guards=4, tested={"T[655]", "T[689]"},
        calls=[(15026, "checkedPower"), (15028, "checkedPower"), (15033, "checkedPower"),
               (15037, "checkedDivision"), (15046, "checkedDivision")],
        spots={
            14879: "(0.5 * T[14878]) * T[8196]",
            14880: "T[14878] * T[8227]",
            14893: "T[655] == 0.0 ? 0.0 : (-1000000.0)",
            15035: "(0.16666666666666666 * T[15032]) * T[15034]",
            15110: "(0.037037037037037035 * T[15032]) * T[15109]",
        }),
    58: dict(
        w=span(2023, 2024, (2068, 2071), (2146, 2149), (2187, 2190), (2228, 2231), (2327, 2330),
               2358, 2359, 2366, 2367, 2382),
        dp=set(),
        torn=span(567, 570, 571, 712, (759, 764), 766),
        earlier=span(2961, 2963, 2966, 2969, 3062, 3064, 3067, 3071, 7658, 7659, 7662, 7696, 7720, 7740,
                     7770, 7782, 9138, 9139, 9142, 9176, 9206, 9226, 9249, 9266, 9291, 9292, 9295, 9322,
                     9340, 9365, 9379, 9392, 11518, 11519, 11522, 11572, 11606, 11607, 11610, 11633,
                     11666, 11689, 11714, 11734, 11750, 11818, 11834, 11855, 15030, 15031, 15034,
                     15055, 15068, 15085, 15096, 15109, 15120),
        guards=2, tested={"T[712]"},
        calls=[(15344, "checkedDivision"), (15345, "checkedPower"), (15346, "checkedPower"),
               (15352, "checkedPower"), (15370, "checkedDivision")],
        spots={
            15185: "T[712] == 0.0 ? 0.0 : (-1000000.0)",
            15364: "((T[15361] + T[15362]) - T[15363]) + (0.28867513459481287 * T[3071])",
            15368: "T[15367] * T[15347]",
        }),
    59: dict(
        w=span((2366, 2371)), dp=set(),
        torn=span(567, 570, (760, 764)),
        earlier=span(2961, 2963, 2966, 2969, 2975, 2979, 3062, 3064, 3067, 3071, 3076, 3079,
                     (15345, 15347), 15349, 15350, 15352, 15354, 15355, (15357, 15360), 15362, 15363,
                     (15365, 15367), 15372, 15373),
        guards=0, tested=set(),
        spots={
            15453: "((T[15450] - T[15451]) - T[15452]) + (0.16666666666666657 * T[3071])",
            15509: "(((T[15505] + T[15506]) - T[15507]) - T[15508]) + (T[15497] * T[3071])",
            15599: "(((((T[15593] + T[15594]) - T[15595]) - T[15596]) - T[15597]) + T[15598]) + T[15598]",
            15616: "((T[15601] + T[15597]) + T[15614]) + T[15615]",
            15623: "T[15621] + T[15622]",
        }),
    60: dict(
        w=span((1735, 1740), 2371, (2409, 2412), (2450, 2453), (2491, 2494), (2557, 2560), (2598, 2601)),
        dp=set(),
        torn=span(815),
        earlier=span((1536, 1537), 1540, 1575, 1577, 1582, 1608, 1624, 1646, 1666, 1687, 1707, 1729,
                     1750, 1765, 1783, 2678, 2680, 2686, 2720, 2743, 2759, 2776, 2792, 2979, 3079,
                     5805, 5829, 5831, 5869, 5892, 5909, 5973, 5990, (6048, 6049), 6052, 6077, 6098,
                     6119, 6133, 6151, 10095, 10097, 10100, 10102, 10111, 10118, (15581, 15582),
                     (15588, 15589), (15595, 15597), 15601, (15614, 15617), 15619, (15621, 15623)),
        guards=8, tested={"T[815]"},
        spots={
            15639: "(0.8660254037844384 * w[2410]) - T[15638]",
            15646: "((0.3333333333333333 * T[5829]) * w[2410]) - ((0.6666666666666671 * T[5831]) * T[15640])",
            15647: "(0.5 * T[15646]) * T[5805]",
            15651: "T[15646] * T[5973]",
            15653: "((-0.8660254037844386) * w[2409]) - T[15645]",
            15662: "((0.6666666666666671 * T[5831]) * T[15661]) - ((0.3333333333333333 * T[5829]) * w[2412])",
            15681: "(0.8660254037844386 * w[2451]) + T[15680]",
            15757: "T[815] == 0.0 ? 0.0 : 1000000.0",
            15767: "T[815] == 0.0 ? (-w[1736]) : 0.0",
            15790: "T[815] == 0.0 ? (-w[1740]) : 1000000.0",
            15774: "((T[15767] * T[10100]) + (T[15768] * T[10102])) + T[15760]",
        }),
    61: dict(
        w=span((440, 443), (1723, 1728), (2639, 2642), (2692, 2695)),
        dp={526},
        torn=span(331, 392, 849),
        earlier=span(975, 979, 981, 983, 987, 1074, 1076, 1078, 1081, 1083, 1086, 1088, 1090, 1092,
                     1094, 1097, 1100, 1111, 1113, 1115, 1117, 1120, 1123, (1401, 1402), 1405, 1439,
                     1460, 1479, 1499, 1514, 2665, 2667, 2669, 2671, 2678, 2680, 2686, 2688, 2701,
                     5805, (5819, 5820), 5822, 5824, 5829, 5831, 5835, 5841, 5843, 5869, 5877, 5879,
                     5881, 5887, 5892, 5898, 5904, 5909, 5919, 5926, 9887, 9889, 9891, 9893, 9899,
                     9904),
        guards=12, tested={"T[849]", "dp[526]"},
        spots={
            15878: "((0.3333333333333333 * T[1401]) * w[2640]) - ((0.6666666666666671 * T[1402]) * T[15876])",
            15888: "(0.1111111111111111 * T[15878]) * T[1514]",
            15907: "T[15906] * T[1405]",
            15948: "T[849] == 0.0 ? (-w[1728]) : 1000000.0",
            15953: "dp[526] == 0.0 ? 0.0 : w[2695]",
            15957: "dp[526] == 0.0 ? 0.0 : (-w[2694])",
            15969: "dp[526] == 0.0 ? 0.0 : (-w[2692])",
            16037: "((((w[441] * T[15977]) - (w[440] * T[15995])) - T[16014]) + T[16032]) - T[16036]",
            16079: "((T[16073] - T[16074]) - T[16075]) + ((((T[331] * T[5835]) * 0.5) * T[16078]) * T[5805])",
            16123: "T[15953] * T[987]",
        }),
    62: dict(
        w=set(), dp=set(),
        torn=span(216, 246, 276, 306, 331, 392),
        bands={(874, 6873): 96, (6874, 13123): 45, (15953, 16123): 24},
        exact_band={(13624, 14373): span(13829, 13831, 13834, 13836, 13842, 13845)},
        guards=0, tested=set(),
        spots={
            16124: "(-1.0) * T[16123]",
            16135: "(((((T[16128] - T[16129]) - T[16130]) - T[16131]) - T[16132]) - T[16133]) - T[16134]",
            16177: "(T[16070] - T[16069]) + T[15953]",
            16202: "(((((T[246] * T[5134]) * 0.5) * T[16201]) * T[5132]) + T[16200]) + ((6.0000000000000036 * T[16059]) * T[5146])",
            16352: "(((((T[306] * T[10396]) * (-0.16666666666666666)) * T[16350]) - ((3.0 * T[15969]) * T[10408])) - T[16351]) - T[16287]",
            16373: "T[15969] * T[10420]",
        }),
    63: dict(
        w=set(), dp=set(),
        torn=span(147, 180, 306, 422),
        bands={(874, 6873): 26, (6874, 13123): 82, (15953, 16123): 18, (16124, 16373): 66},
        exact_band={(13624, 14373): span(13725, 13727, 13729, 13732, 13743, 13748)},
        guards=0, tested=set(),
        spots={
            16374: "T[15953] * T[11482]",
            16387: "(((((T[16385] + T[16366]) + T[16305]) + T[16386]) + T[16370]) + T[16307]) + T[16308]",
            16525: "(((((T[180] * T[11613]) * 0.1111111111111111) * T[16524]) - ((3.464101615137755 * T[16174]) * T[11621])) - ((3.0 * T[15969]) * T[11624])) - T[16510]",
            16611: "(((((T[16608] - T[16096]) - T[16104]) + ((T[422] * T[6055]) * T[16610])) + ((6.0000000000000036 * T[16059]) * T[6065])) + ((3.0 * T[15955]) * T[6070])) - T[16084]",
            16622: "(T[16620] - T[16621]) - T[16571]",
            16623: "T[15953] * T[1230]",
        }),
    64: dict(
        w={442, 2693, 2695}, dp={526},
        torn=span(33, 64, 94, 127, 147, 180, 422),
        ranges=[((1074, 1796), (874, 1873)), ((6055, 6161), (5874, 6373)),
                ((11525, 11867), (11374, 11873)), ((15953, 16623), (15874, 16623))],
        guards=2, tested={"dp[526]"},
        spots={
            16632: "(((((T[16630] - T[16134]) - T[16139]) + ((T[422] * T[6055]) * T[16631])) + ((6.0000000000000036 * T[16059]) * T[6107])) + ((3.0 * T[15955]) * T[6112])) - T[16114]",
            16681: "T[15958] - T[16680]",
            16749: "(((((T[16747] - T[16748]) - (T[16013] * T[1561])) - (T[16031] * T[1563])) + (T[16035] * T[1565])) - (T[16040] * T[1566])) - T[15980]",
            16817: "dp[526] == 0.0 ? 0.0 : (-w[2695])",
            16829: "dp[526] == 0.0 ? 0.0 : (-w[2693])",
            16862: "w[442] * T[16861]",
        }),
    65: dict(
        w=span((440, 443)), dp=set(),
        torn=span(216, 246, 276, 331, 392),
        # every earlier read falls in one of these links' ranges, first and
        # last read as given
        ranges=[((975, 1100), (874, 1123)), ((2665, 2798), (2624, 2873)),
                ((4987, 5336), (4874, 5373)), ((5805, 6003), (5624, 6123)),
                ((8192, 8266), (8124, 8373)), ((13829, 13845), (13624, 13873)),
                ((15957, 16483), (15874, 16623)), ((16680, 16873), (16624, 16873))],
        guards=0, tested=set(),
        spots={
            16890: "(T[16885] + T[16889]) + T[15969]",
            16906: "T[16817] - T[16483]",
            16937: "(((T[392] * T[2688]) * 0.5) * T[16936]) * T[2686]",
            17037: "(((((T[17030] + T[17031]) - T[17032]) - T[17033]) - T[17034]) - T[17035]) - T[17036]",
            17123: "(((((T[17120] - T[16325]) - T[17079]) - T[17081]) - T[17121]) - T[17122]) - T[17079]",
        }),
    66: dict(
        w=set(), dp=set(),
        torn=span(147, 180, 216, 246, 306),
        bands={(874, 6873): 27, (6874, 13123): 102, (13124, 15952): 9, (15953, 16123): 3,
               (16124, 16623): 51, (16624, 17123): 55},
        ranges=[((1216, 6025), (874, 6873)), ((8199, 11762), (6874, 13123)),
                ((13725, 13845), (13124, 15952)), ((15957, 16113), (15953, 16123)),
                ((16134, 16587), (16124, 16623)), ((16626, 17123), (16624, 17123))],
        guards=0, tested=set(),
        spots={
            17124: "(((((T[17123] - T[17111]) - T[17112]) - T[17113]) - T[16274]) - T[16273]) - T[16273]",
            17126: "T[16829] * T[13845]",
            17149: "((-1.0) * T[16211]) - T[16212]",
            17167: "T[16817] * T[10420]",
            17240: "T[16467] + T[17111]",
            17244: "(((((T[17243] + T[16278]) + T[16481]) + T[16431]) + T[16334]) + T[17126]) + T[16430]",
            17372: "(T[17370] - T[17371]) - T[17319]",
        }),
    67: dict(
        w=span((440, 443)), dp=set(),
        torn=span(33, 64, 94, 127, 147, 180, 422),
        bands={(874, 6873): 132, (6874, 13123): 11, (13124, 15952): 0, (15953, 16123): 55,
               (16124, 16623): 39, (16624, 17123): 81, (17124, 17373): 82},
        ranges=[((1214, 6161), (874, 6873)), ((11525, 11867), (6874, 13123)),
                ((15953, 16115), (15953, 16123)), ((16126, 16621), (16124, 16623)),
                ((16625, 17119), (16624, 17123)), ((17159, 17373), (17124, 17373))],
        guards=0, tested=set(),
        spots={
            17446: "T[16818] - (0.4999999999999997 * T[16829])",
            17508: "(((((T[17506] - T[17507]) - (T[16861] * T[1561])) - (T[16879] * T[1563])) + (T[16883] * T[1565])) - (T[16888] * T[1566])) - T[15968]",
            17581: "T[17580] - T[16028]",
            17609: "(T[17604] + T[17608]) + T[15953]",
            17623: "T[17592] * w[440]",
        }),
}

STORE = re.compile(r"^    T\[(\d+)\] = (.*);$")
OPERAND = re.compile(r"^    const double [a-z]\d+ = (.*);$")
CALL = re.compile(r"(checkedPower|checkedDivision)\(")


def check(folder, c, errors):
    def fail(msg):
        errors.append("link %d: %s" % (c, msg))

    path = os.path.join(folder, "jacobianchunk%02d.cpp" % c)
    src = open(path).read()
    succ = "oskarilJacobianChunk%d" % (c + 1) if c < 75 else "oskarilJacobianAssembly"
    if "return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % succ not in src:
        fail("does not hand on to %s" % succ)
    if "int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS)" % c not in src:
        fail("wrong function name")
    if c not in EXPECTED:
        return False
    exp = EXPECTED[c]
    lo = 874 + 250 * (c - 1)
    stores = []
    body = {}
    operands = []
    for line in src.split("\n"):
        m = STORE.match(line)
        if m:
            k = int(m.group(1))
            stores.append(k)
            # the operands of a checked call are read by its store
            body[k] = " ".join(operands + [m.group(2)])
            operands = []
        m = OPERAND.match(line)
        if m:
            operands.append(m.group(1))
    if stores != list(range(lo, lo + 250)):
        fail("stores are not T[%d]..T[%d] once each in rising order" % (lo, lo + 249))
    ws, dps, reads = set(), set(), set()
    guards, tested = 0, set()
    for k, rhs in body.items():
        for t in re.findall(r"T\[(\d+)\]", rhs):
            if int(t) >= k:
                fail("T[%d] reads T[%s]" % (k, t))
            reads.add(int(t))
        ws |= {int(x) for x in re.findall(r"w\[(\d+)\]", rhs)}
        dps |= {int(x) for x in re.findall(r"dp\[(\d+)\]", rhs)}
        for g in re.findall(r"((?:T|w|dp)\[\d+\]) == 0\.0 \?", rhs):
            guards += 1
            tested.add(g)
    calls = [(k, c) for k in sorted(body) for c in CALL.findall(body[k])]
    if calls != exp.get("calls", []) or "divisionByZero" in src:
        fail("checked operations %s" % calls)
    if ws != exp["w"]:
        fail("w slots read differ: extra %s, missing %s" % (sorted(ws - exp["w"]), sorted(exp["w"] - ws)))
    if dps != exp["dp"]:
        fail("dp entries read: %s" % sorted(dps))
    before = {t for t in reads if t < lo}
    torn = {t for t in before if t < 874}
    if torn != exp["torn"]:
        fail("torn-part temporaries read: %s" % sorted(torn))
    if "earlier" in exp:
        got = before - torn
        if got != exp["earlier"]:
            fail("earlier temporaries differ: extra %s, missing %s"
                 % (sorted(got - exp["earlier"]), sorted(exp["earlier"] - got)))
    for (a, b), n in exp.get("bands", {}).items():
        got = len([t for t in before if a <= t <= b])
        if got != n:
            fail("%d temporaries of T[%d]..T[%d] read, not %d" % (got, a, b, n))
    for (a, b), want in exp.get("exact_band", {}).items():
        got = {t for t in before if a <= t <= b}
        if got != want:
            fail("temporaries of T[%d]..T[%d] read: %s" % (a, b, sorted(got)))
    if "ranges" in exp:
        rest = before - torn
        for (first, last), (a, b) in exp["ranges"]:
            got = sorted(t for t in rest if a <= t <= b)
            if not got or got[0] != first or got[-1] != last:
                fail("reads of T[%d]..T[%d] run from %s to %s" % (a, b, got[:1], got[-1:]))
        stray = [t for t in rest if not any(a <= t <= b for _, (a, b) in exp["ranges"])]
        if stray:
            fail("reads outside the expected links: %s" % stray)
    if guards != exp["guards"] or tested != exp["tested"]:
        fail("%d guards testing %s" % (guards, sorted(tested)))
    for k, text in exp["spots"].items():
        if body.get(k) != text:
            fail("T[%d] = %s" % (k, body.get(k)))
    return True


# ------------------------------------------------------------ rows 210 to 215
# How the assembly combines link 56's temporaries (and those of link 55 that
# open row 210) into the entries of the voltage drop of line KFN__S3_MIRTOKS3_0
# with respect to the voltages of KFN__S3 (V_P), MIRTOKS3 (V_N) and M_OKUS3;
# IMC33 is the own term Im C_33 that the assembly writes inline.
ENTRIES_210_215 = """
210 282 T[14623] - T[14624] + T[14625] + T[14626] - T[14627] - T[14628]
210 283 1.0 + T[14631] + T[14632] + T[14632] - T[14633] - T[14634]
210 286 T[14636] - T[14637] - T[14638]
210 290 T[14641] + T[14642] - T[14643] - T[14644]
210 291 T[14645] - T[14646]
210 292 T[14647] - T[14648]
210 305 T[14658] + T[14659] - T[14643] + T[14632] - T[14640] + T[14642]
210 306 T[14662] + T[14650] - T[14643] + T[14642] - T[14630] + T[14632]
210 307 T[14668] + T[14659] - T[14633] + T[14632] + T[14632] - 1.0
210 317 T[14680]
210 318 T[14682]
210 319 T[14684] - T[14624] + T[14625] + T[14626] - T[14627]
210 311 T[14652] - T[14655] - T[14656] + T[14657] + T[14659]
210 314 T[14660] - T[14656] + T[14657] - T[14651] + T[14650]
210 321 T[14660] - T[14655] - T[14665] + T[14667] + T[14659]
210 315 T[14671] - T[14672] + T[14673]
210 316 T[14676] - T[14677] + T[14678]
210 320 T[14676] - T[14677] + T[14678]
211 282 -(T[14687] + T[14688] + T[14689] + T[14646])
211 283 -(T[14692] + T[14693] + T[14693] + T[14690])
211 286 1.0 - (T[14694] + T[14695] + T[14634])
211 290 -(T[14698] + T[14699] + T[14696])
211 291 -(T[14701] + T[14700])
211 292 -(T[14702] + T[14644])
211 305 T[14708] - T[14709]
211 306 T[14712] - T[14698] - T[14699]
211 307 T[14715] - T[14692] - T[14693] - T[14693]
211 311 T[14704] - T[14707] - T[14678] - T[14709] - T[14669]
211 314 T[14710] - T[14707] - T[14678] - T[14703] - T[14674]
211 321 T[14710] - T[14714] - T[14673] - T[14709] - T[14669]
211 315 T[14718] - T[14719]
211 316 T[14722] - T[14723]
211 320 T[14722] - T[14723]
211 317 T[14725]
211 318 T[14729] - 1.0
211 319 T[14731]
212 282 T[14735] - T[14648]
212 283 T[14736] - T[14644]
212 286 T[14737] - T[14648]
212 290 1.0 + T[14738] - T[14634]
212 291 T[14739] - T[14644]
212 292 T[14740] - T[14638]
212 305 T[14746]
212 306 T[14751] - 1.0
212 307 T[14754]
212 317 T[14758]
212 318 T[14761]
212 319 T[14764]
212 311 T[14652] - T[14655] + T[14659] - T[14656] + T[14657]
212 314 T[14660] + T[14660] - T[14665] + T[14667]
212 321 T[14652] + T[14660] - T[14656] + T[14657]
212 315 T[14676] - T[14677] + T[14678]
212 316 T[14676] - T[14677] + T[14678]
212 320 T[14671] - T[14672] + T[14673]
213 282 -(T[14768] + T[14644])
213 283 -(T[14769] + T[14696])
213 286 -(T[14770] + T[14644])
213 290 -(T[14771] + T[14690])
213 291 -(T[14772] + T[14700])
213 292 1.0 - (T[14773] + T[14634])
213 305 T[14779]
213 306 T[14782]
213 307 T[14785]
213 317 T[14789]
213 318 T[14792]
213 319 T[14797] - 1.0
213 311 T[14704] + T[14710] - T[14707] - T[14678]
213 314 T[14710] + T[14710] - T[14714] - T[14673]
213 321 T[14704] + T[14710] - T[14707] - T[14678]
213 316 T[14722] - T[14723]
213 320 T[14718] - T[14719]
213 315 T[14722] - T[14723]
214 282 T[14799] - IMC33
214 283 T[14800] - T[14801]
214 286 T[14802] - T[14803]
214 290 T[14804] - T[14801]
214 291 1.0 + T[14805] - T[14806]
214 292 T[14807] - T[14803]
214 305 T[14812] - 1.0
214 306 T[14815]
214 307 T[14817]
214 315 T[14818]
214 316 T[14819]
214 317 T[14821]
214 318 T[14823]
214 319 T[14825]
214 311 T[14808] + T[14660] + T[14660]
214 314 T[14813] - T[14656] + T[14657]
214 321 T[14813] - T[14656] + T[14657]
214 320 T[14818]
215 282 1.0 - (T[14827] + T[14806])
215 283 -(T[14829] + T[14828])
215 286 -(T[14830] + T[14801])
215 290 -(T[14831] + T[14828])
215 291 -(T[14832] + (-IMC33))
215 292 -(T[14833] + T[14801])
215 305 T[14837]
215 306 T[14840]
215 307 T[14842]
215 315 T[14844]
215 316 T[14846]
215 317 T[14849] - 1.0
215 318 T[14851]
215 319 T[14853]
215 311 T[14834] - T[14714] - T[14673]
215 314 T[14838] - T[14707] - T[14678]
215 321 T[14838] - T[14707] - T[14678]
215 320 T[14844]
"""

COLUMNS_P = {283: (1, 0), 286: (1, 1), 290: (2, 0), 292: (2, 1), 291: (3, 0), 282: (3, 1)}
COLUMNS_N = {307: (1, 0), 318: (1, 1), 306: (2, 0), 319: (2, 1), 305: (3, 0), 317: (3, 1)}
COLUMNS_M = {321: (1, 0), 315: (1, 1), 314: (2, 0), 320: (2, 1), 311: (3, 0), 316: (3, 1)}
# MIRTOKD's factors D_c, E_c, F_c by component (phase, 0 real / 1 imaginary)
MIRTOKD = {(3, 0): (9295, 9309, 9317), (2, 0): (9322, 9332, 9338), (1, 0): (9340, 9347, 9352),
           (3, 1): (9365, 9373, 9377), (1, 1): (9379, 9386, 9390), (2, 1): (9392, 9400, 9404)}
GUARDED = re.compile(r"^(\S+) == 0\.0 \? (.+?) : (.*)$")


def evaluate(rhs, T, w):
    m = GUARDED.match(rhs)
    if m:
        return eval(m.group(2) if eval(m.group(1)) == 0.0 else m.group(3))
    return eval(rhs)


def rows210to215(folder, errors):
    """Runs link 56's stores on made-up inputs and checks every entry of rows
    210 to 215 for the voltages of the three buses against the derivative of
    V_P - V_N - Z (Y_K V_N - I_N), I_N = I(MIRTOKS3) - Y_Q (V_N + V_M) + n.I,
    written with complex matrices, and the torn-current part of MIRTOKD."""
    import cmath
    import random
    src = open(os.path.join(folder, "jacobianchunk56.cpp")).read()
    stores = [(int(m.group(1)), m.group(2)) for m in map(STORE.match, src.split("\n")) if m]
    worst = 0.0
    for fK, fQ, seed in ((1.0, 1.0, 1), (1.0, 1.0, 2), (0.0, 1.0, 3), (1.0, -0.0, 4), (-0.0, 0.0, 5)):
        rnd = random.Random(seed)
        w = {1372: fK, 4: fQ}
        for i in list(range(1396, 1404)) + list(range(28, 36)) + [1789, 1790]:
            w[i] = rnd.uniform(-1.0, 1.0)
        Zs, Zm = complex(w[1396], w[1397]), complex(w[1398], w[1399])
        YK = (complex(w[1400], w[1401]), complex(w[1402], w[1403]))
        YQ = (complex(w[32], w[33]), complex(w[34], w[35]))
        T = {}
        for flag, (ys, ym), copies in ((fK, YK, (9162, 9186, 9158, 9188, 9160, 9129)),
                                       (fQ, YQ, (878, 876, 881, 884, 901, 898))):
            vals = (ys.real, ys.imag, ym.real, ym.imag, -ys.imag, -ym.imag)
            for k, v in zip(copies, vals):
                T[k] = 0.0 if flag == 0.0 else v
        for k in (462, 9297, 9291, 9292, 8192, 8193, 8196, 8227, 8256, 8271, 8284, 8311):
            T[k] = rnd.uniform(-1.0, 1.0)
        for factors in MIRTOKD.values():
            for k in factors:
                T[k] = rnd.uniform(-1.0, 1.0)
        T[14619] = -w[1397]
        T[14620] = 0.8660254037844386 * w[1397] + w[1398]
        T[14621] = w[1397] * T[9158]
        T[14622] = w[1398] * T[9129]
        T[14623] = T[14621] - T[14622]
        for k, rhs in stores:
            T[k] = evaluate(rhs, T, w)

        def Z(k, m):
            return Zs if k == m else Zm

        def C(Y, flag, k, l):
            if flag == 0.0:
                return 0j
            return sum(Z(k, m) * (Y[0] if m == l else Y[1]) for m in (1, 2, 3))

        for line in ENTRIES_210_215.strip().split("\n"):
            r, col, text = line.split(None, 2)
            r, col = int(r), int(col)
            k, part = (r - 210) // 2 + 1, (r - 210) % 2
            take = (lambda z: z.real) if part == 0 else (lambda z: z.imag)
            if col in COLUMNS_P:
                l, p = COLUMNS_P[col]
                want = 1.0 if (l, p) == (k, part) else 0.0
            elif col in COLUMNS_M:
                l, p = COLUMNS_M[col]
                want = take(-C(YQ, fQ, k, l) * (1j if p else 1))
            else:
                l, p = COLUMNS_N[col]
                want = (-1.0 if (l, p) == (k, part) else 0.0) + \
                    take(-(C(YK, fK, k, l) + C(YQ, fQ, k, l)) * (1j if p else 1))
                a = take(Z(k, 1) * 1j)
                sens = take(Z(k, 2)) - 0.8660254037844386 * a
                kr = -0.3333333333333333 * T[9291] * a - 0.6666666666666671 * T[9292] * sens
                d, e, f = MIRTOKD[(l, p)]
                h = 0.1111111111111111 if l == 1 else 0.5
                want += T[462] * T[9297] * h * kr * T[d] + 6.0000000000000036 * sens * T[e] + 3.0 * a * T[f]
            imc33 = C(YK, fK, 3, 3).imag
            got = eval(text.replace("IMC33", repr(imc33)).replace("·", "*").replace("−", "-"))
            worst = max(worst, abs(got - want))
            if abs(got - want) > 1e-12:
                errors.append("link 56: entry (%d, %d) is %r, the line equation gives %r (case %d)"
                              % (r, col, got, want, seed))
        # block D: the negative-sequence relation of T_GILD, Re and Im of
        # W + Z2 M, its sensitivities to the torn I[1, 1].im and I[2, 1].re
        z2 = complex(w[1789], w[1790])
        for r, sens, kr, products in ((216, 14856, 14862, (14863, 14864, 14865, 14866, 14867, 14868)),
                                      (217, 14869, 14870, (14871, 14872, 14873))):
            take = (lambda z: z.real) if r == 216 else (lambda z: z.imag)
            a = take(z2 * 1j)
            b = take(z2 * complex(-0.5000000000000003, -0.8660254037844384))
            want = {sens: b - 0.8660254037844386 * a}
            want[kr] = -0.3333333333333333 * T[8192] * a - 0.6666666666666671 * T[8193] * want[sens]
            ds = (8196, 8227, 8256, 8271, 8284, 8311)[:len(products)]
            hs = (0.5, 0.5, 1.0, 0.5, 0.1111111111111111, 0.5) if r == 216 else (0.5, 0.5, 0.1111111111111111)
            for k, d, h in zip(products, ds, hs):
                want[k] = h * want[kr] * T[d]
            for k, v in want.items():
                worst = max(worst, abs(T[k] - v))
                if abs(T[k] - v) > 1e-12:
                    errors.append("link 56: T[%d] is %r, the relation of T_GILD gives %r" % (k, T[k], v))
    return worst


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    errors = []
    counted = []
    for c in range(FIRST, LAST + 1):
        if check(sys.argv[1], c, errors):
            counted.append(c)
    if 56 in counted:
        rows210to215(sys.argv[1], errors)
    for e in errors:
        print(e)
    print("links with their census: %s" % ", ".join(map(str, counted)))
    print("%d passed, %d failed" % (LAST - FIRST + 1 - len({e.split(':')[0] for e in errors}),
                                    len({e.split(':')[0] for e in errors})))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
