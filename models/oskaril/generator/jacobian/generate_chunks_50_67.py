#!/usr/bin/env python3
"""Writes links 50 to 67 of the network Jacobian chain (modelTemps[13124]
to [17623]) as straight-line C++.

Run from this folder. Each link is built as a table index -> statement,
the statements written in the model's own notation (· for products,
− for minus, (if 0.0 == x then a else b) for guards); they are parsed and
emitted fully parenthesised so that the left-to-right evaluation order of
every sum and product is fixed in the C++ source.

A link whose statements are not all tabulated here, or one that ends an
entry not checked whole against the model, fails the run. The statement tables are data
(data/links_50_67.txt); chain_50_67.py holds the notation and the table a
link is built in, rows_171_173.py and pathsums_171_173.py the rows of
links 50 to 52.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import oskarilfiles  # noqa: E402
import datafiles  # noqa: E402
oskarilfiles.stops_in_one_line()
from modelgen import cpp, data  # noqa: E402

from chain_50_67 import (BLOCKS, CHUNK_SIZE, DATA, FIRST_CHUNK, GENERATED, LAST_CHUNK, SIX_SIXTHS, Chunkset,
                         Parser, chunkRange, dataPlace, emit, notation, refs, strip)
from rows_171_173 import checkTirkos, rows171to173, virpSums
from pathsums_171_173 import (BLOCKED, PATH_GROUPS, ROW_NOTES, checkEntries, checkPathGroups,
                              checkRegionRule, chunkOf, fillPathGroups, loadEntries, tirkosEntries)


# ------------------------------------------------------------ link 60, 61

def loadRule(cs, z, p1, p2, dcs, idx):
    """Negative- and zero-sequence relations of a load at a bus with
    node-current tearing: rotation pieces, sensitivities, coefficients and
    their products with the bus's magnitude factors D_c."""
    z2re, z2im, zore, zoim = ["w[%d]" % s for s in z]
    T = lambda name: "T[%d]" % idx[name]
    cs.put(idx["k1"], "0.5000000000000003·" + z2re)
    if "k2a" in idx:
        cs.put(idx["k2a"], "0.8660254037844384·" + z2im)
        cs.put(idx["k2"], T("k2a") + " − " + T("k1"))
    else:
        cs.put(idx["k2"], "0.8660254037844384·" + z2im + " − " + T("k1"))
    cs.put(idx["k3"], "0.4999999999999998·" + z2im)
    cs.put(idx["k4"], "0.8660254037844387·" + z2re)
    cs.put(idx["k5"], "0.5000000000000003·" + z2im)
    cs.put(idx["k6"], "0.8660254037844387·" + z2im)
    cs.put(idx["k7"], "0.8660254037844384·" + z2re + " + " + T("k5"))
    cs.put(idx["S0"], "0.8660254037844386·" + z2im + " + " + T("k2"))
    cs.put(idx["S1"], "(−0.8660254037844386)·" + z2re + " − " + T("k7"))
    cs.put(idx["S2"], "0.8660254037844386·" + zoim + " + " + zore)
    cs.put(idx["S3"], zoim + " − 0.8660254037844386·" + zore)
    P1, P2 = "T[%d]" % p1, "T[%d]" % p2
    cs.put(idx["K0"], "0.3333333333333333·%s·%s − 0.6666666666666671·%s·%s" % (P1, z2im, P2, T("S0")))
    cs.put(idx["K1"], "(−0.3333333333333333)·%s·%s − 0.6666666666666671·%s·%s" % (P1, z2re, P2, T("S1")))
    cs.put(idx["K2"], "0.6666666666666671·%s·%s − 0.3333333333333333·%s·%s" % (P2, T("S2"), P1, zoim))
    cs.put(idx["K3"], "(−0.3333333333333333)·%s·%s − 0.6666666666666671·%s·%s" % (P1, zore, P2, T("S3")))
    # dcs: list of (component, D_c index) in product order
    omit = {0: {"V11im"}, 1: {"V11re"}, 2: {"V11im", "V21im", "V31im"}, 3: {"V11re", "V21re", "V31re"}}
    for row in range(4):
        K = T("K%d" % row)
        for (comp, d), k in zip(dcs, idx["P%d" % row]):
            h = "0.1111111111111111" if comp.startswith("V11") else "0.5"
            if comp in omit[row]:
                cs.put(k, "%s·T[%d]" % (K, d))
            else:
                cs.put(k, "%s·%s·T[%d]" % (h, K, d))


def machineRule(cs, text, q, v, copies):
    """Terminal relations of a voltage-controlled machine: the rows are
    given with the names oc, ov, p[k].re/im and the line's copies."""
    qT = "T[%d]" % q
    subst = {
        "oc": "(if 0.0 == %s then 0.0 else 1000000.0)" % qT,
        "ov": "(if 0.0 == %s then 0.0 else 1.0)" % qT,
        "p[1].re": "(if 0.0 == %s then −w[%d] else 0.0)" % (qT, v),
        "p[1].im": "(if 0.0 == %s then −w[%d] else 0.0)" % (qT, v + 1),
        "p[2].re": "(if 0.0 == %s then −w[%d] else 0.0)" % (qT, v + 2),
        "p[2].im": "(if 0.0 == %s then −w[%d] else 0.0)" % (qT, v + 3),
        "p[3].re": "(if 0.0 == %s then −w[%d] else 0.0)" % (qT, v + 4),
        "p[3].im": "(if 0.0 == %s then −w[%d] else 1000000.0)" % (qT, v + 5),
    }
    for name, k in copies.items():
        subst[name] = "T[%d]" % k
    names = sorted(subst, key=len, reverse=True)
    pattern = re.compile("|".join(re.escape(n) for n in names) + r"(?![\w\[])")
    for part in text.split(";"):
        part = part.strip()
        if not part:
            continue
        lhs, rhs = part.split("=", 1)
        rhs = pattern.sub(lambda m: subst[m.group(0)], rhs.strip())
        cs.put(int(re.match(r"\s*T\[(\d+)\]", lhs).group(1)), rhs)


def substituted(text, names):
    pattern = re.compile("|".join(re.escape(n) for n in sorted(names, key=len, reverse=True))
                         + r"(?![\w\[])")
    return pattern.sub(lambda m: names[m.group(0)], text)


LOADS_60 = [
    # name, Z2.re..Zo.im slots, P1, P2, D_c in product order, indices
    ("GURTED", (2409, 2410, 2411, 2412), 5829, 5831,
     [("V31im", 5805), ("V31re", 5869), ("V11re", 5892), ("V21re", 5909), ("V11im", 5973), ("V21im", 5990)],
     dict(k1=15638, k2=15639, S0=15640, k3=15641, k4=15642, k5=15643, k6=15644, k7=15645,
          S1=15653, S2=15661, S3=15669, K0=15646, K1=15654, K2=15662, K3=15670,
          P0=range(15647, 15653), P1=range(15655, 15661), P2=range(15663, 15669), P3=range(15671, 15677))),
    ("R_VEMD", (2450, 2451, 2452, 2453), 2678, 2680,
     [("V31im", 2686), ("V21re", 2720), ("V31re", 2743), ("V11re", 2759), ("V21im", 2776), ("V11im", 2792)],
     dict(k1=15679, k2a=15678, k2=15680, S0=15681, k3=15682, k4=15683, k5=15684, k6=15677, k7=15687,
          S1=15693, S2=15701, S3=15709, K0=15685, K1=15694, K2=15702, K3=15710,
          P0=[15686, 15688, 15689, 15690, 15691, 15692], P1=range(15695, 15701),
          P2=range(15703, 15709), P3=range(15711, 15717))),
    ("TIRKOD", (2491, 2492, 2493, 2494), 1536, 1537,
     [("V31im", 1540), ("V11im", 1624), ("V21im", 1646), ("V31re", 1666), ("V21re", 1729), ("V11re", 1750)],
     dict(k1=15719, k2a=15718, k2=15720, S0=15721, k3=15724, k4=15725, k5=15722, k6=15717, k7=15723,
          S1=15733, S2=15741, S3=15749, K0=15726, K1=15734, K2=15742, K3=15750,
          P0=range(15727, 15733), P1=range(15735, 15741), P2=range(15743, 15749), P3=range(15751, 15757))),
    ("VELTUD", (2557, 2558, 2559, 2560), 1575, 1577,
     [("V31im", 1582), ("V11im", 1608), ("V31re", 1687), ("V21re", 1707), ("V11re", 1765), ("V21im", 1783)],
     dict(k1=15798, k2a=15797, k2=15799, S0=15800, k3=15795, k4=15796, k5=15801, k6=15802, k7=15805,
          S1=15811, S2=15819, S3=15827, K0=15803, K1=15812, K2=15820, K3=15828,
          P0=[15804, 15806, 15807, 15808, 15809, 15810], P1=range(15813, 15819),
          P2=range(15821, 15827), P3=range(15829, 15835))),
    ("DWEKAD", (2598, 2599, 2600, 2601), 6048, 6049,
     [("V21im", 6052), ("V11im", 6077), ("V31re", 6098), ("V11re", 6119), ("V31im", 6133), ("V21re", 6151)],
     dict(k1=15835, k2=15836, S0=15837, k3=15840, k4=15841, k5=15838, k6=15842, k7=15839,
          S1=15850, S2=15858, S3=15866, K0=15843, K1=15851, K2=15859, K3=15867,
          P0=range(15844, 15850), P1=range(15852, 15858), P2=range(15860, 15866), P3=range(15868, 15874))),
]


def link60(cs):
    cs.group = "rows 278, 279: zero-sequence sums of load MURVED"
    cs.statements(BLOCKS["MURVED_ROWS"])
    for name, z, p1, p2, dcs, idx in LOADS_60:
        cs.group = "rows of load %s: sequence-relation sensitivities, coefficients, magnitude products" % name
        loadRule(cs, z, p1, p2, dcs, idx)
    cs.group = "rows of machine K_NAVU_SM: switched terminal relations"
    machineRule(cs, BLOCKS["K_NAVU_MACHINE"], 815, 1735,
                dict(Gs=10100, Gm=10095, Bs=10118, Bm=10111, nBs=10102, nBm=10097))


# Guarded source impedance entries of the slack source.
SOURCE = {"gXm": "T[15953]", "gXs": "T[15955]", "gnRm": "T[15957]", "gnRs": "T[15969]"}

# Shunt copies of the lines at the junction VIRP_S3 and near GURTES3 and
# R_VEMS3, as L<n>.<copy>.
LINE_COPIES_61 = {
    "L1": dict(Gs=1090, Gm=1094, Bs=1081, Bm=1074, nBs=1113, nBm=1117),
    "L2": dict(Gs=1092, Gm=1088, Bs=1083, Bm=1076, nBs=1115, nBm=1111),
    "L3": dict(Gs=1100, Gm=1097, Bs=1086, Bm=1078, nBs=1123, nBm=1120),
    "L4": dict(Gs=981, Gm=975, Bs=987, nBs=983, nBm=979),
    "L5": dict(Gs=2665, Gm=2669, nBs=2671, nBm=2667),
    "L6": dict(Gs=5822, Gm=5824, Bs=5879, Bm=5881, nBs=5843, nBm=5820),
}


def link61(cs):
    cs.group = "rows of load M_OKUD: sequence-relation sensitivities, coefficients, magnitude products"
    loadRule(cs, (2639, 2640, 2641, 2642), 1401, 1402,
             [("V31re", 1405), ("V21re", 1439), ("V11im", 1460), ("V31im", 1479), ("V21im", 1499), ("V11re", 1514)],
             dict(k1=15874, k2=15875, S0=15876, k6=15877, k3=15880, k4=15881, k5=15882, k7=15883,
                  S1=15889, S2=15897, S3=15905, K0=15878, K1=15890, K2=15898, K3=15906,
                  P0=[15879, 15884, 15885, 15886, 15887, 15888], P1=range(15891, 15897),
                  P2=range(15899, 15905), P3=range(15907, 15913)))
    cs.group = "rows of machine NOLAKSC_SM: switched terminal relations"
    machineRule(cs, BLOCKS["NOLAKSC_MACHINE"], 849, 1723,
                dict(Gs=9893, Gm=9887, Bs=9899, Bm=9904, nBs=9889, nBm=9891))
    names = dict(SOURCE)
    for line, copies in LINE_COPIES_61.items():
        for copy, k in copies.items():
            names["%s.%s" % (line, copy)] = "T[%d]" % k
    cs.group = "row 316: source coefficients, junction sums, sensitivities, iteration variables 1 to 113"
    cs.statements(substituted(BLOCKS["SLACK_ROWS_61"], names))


# ------------------------------------------------------------ link 62, 63
# Row 316 (slack source, phase 1 real part), iteration variables 114 to 217.
# Products: index, source entry, guarded shunt copy.


# Load factors of the node-current buses: Tinv, TVo, P1, P2.
LOAD_BUS_316 = {
    "R_VEMS3": (392, 2688), "GURTES3": (331, 5835), "BEVROS3": (246, 5134),
    "WOPMAS3": (276, 5184), "T_GILS3": (216, 8199), "GORPAS3": (147, 11525),
    "DWEKAS3": (422, 6055), "ZAVUNS3": (306, 10396), "FIMRAS3": (180, 11613),
}
# Coefficient K of each bus in this row.
K_316 = {"R_VEMS3": 16100, "GURTES3": 16078, "BEVROS3": 16201, "WOPMAS3": 16216,
         "T_GILS3": 16260, "GORPAS3": 16484, "DWEKAS3": 16609, "ZAVUNS3": 16349,
         "FIMRAS3": 16523}
# Coefficients formed by the rule (−1/3)·P1·gXs − (2/3)·P2·S, not written out.
K_RULE_316 = {"WOPMAS3": (5178, 5179), "T_GILS3": (8192, 8193), "GORPAS3": (11518, 11519)}

# Load statements by column: bus, h_c (or c), D_c, E_c, F_c, indices of the
# statements (in the order of the bus's rule), linked temporaries.
LOAD_COLUMNS_316 = [
    ("R_VEMS3", "0.5", 2743, 2752, None, (16143, 16144), ()),
    ("R_VEMS3", "0.1111111111111111", 2759, 2766, None, (16150, 16151), ()),
    ("R_VEMS3", "0.5", 2776, 2785, None, (16156, 16157), ()),
    ("R_VEMS3", "0.1111111111111111", 2792, 2798, None, (16163, 16164), ()),
    ("GURTES3", None, None, 5979, 5985, (16168, 16169), ()),
    ("GURTES3", None, None, 5998, 6003, (16172, 16173), ()),
    ("WOPMAS3", "0.5", 5182, 5196, 5202, (16217, 16218), (16215,)),
    ("WOPMAS3", "0.1111111111111111", 5206, 5213, 5217, (16221, 16222), (16220,)),
    ("WOPMAS3", "0.5", 5222, 5232, 5238, (16226, 16227), (16220,)),
    ("BEVROS3", "0.5", 5242, 5252, 5258, (16230, 16231), (16229,)),
    ("WOPMAS3", "0.5", 5263, 5271, 5275, (16235, 16236), (16234,)),
    ("WOPMAS3", "0.5", 5286, 5294, 5298, (16244, 16245), (16243,)),
    ("WOPMAS3", "0.1111111111111111", 5301, 5308, 5312, (16247, 16248), (16243,)),
    ("BEVROS3", "0.1111111111111111", 5319, 5326, 5330, (16254, 16255), (16253,)),
    ("T_GILS3", "0.5", 8196, 8209, 8214, (16261,), (16199,)),
    ("T_GILS3", "0.5", 8227, 8236, 8241, (16283,), (16252,)),
    ("T_GILS3", "0.1111111111111111", 8256, 8263, 8266, (16309,), (16252,)),
    ("T_GILS3", "0.5", 8271, 8278, 8281, (16319,), (16214,)),
    ("T_GILS3", "0.1111111111111111", 8284, 8291, 8294, (16323,), (16214,)),
    ("BEVROS3", "0.1111111111111111", 5358, 5365, 5368, (16335, 16336), (16229,)),
    ("BEVROS3", "0.5", 5371, 5379, 5383, (16338, 16339), (16253,)),
    ("BEVROS3", "0.5", 5387, 5395, 5399, (16342, 16343), (16341,)),
    ("T_GILS3", "0.5", 8311, 8318, 8321, (16345,), (16300,)),
    ("ZAVUNS3", "(−0.16666666666666666)", 10437, 10446, None, (16390, 16392), (16391, 16262)),
    ("ZAVUNS3", "(−0.16666666666666666)", 10469, 10480, None, (16414, 16415), (16391, 16262)),
    ("ZAVUNS3", "(−0.037037037037037035)", 10491, 10497, None, (16420, 16422), (16421, 16326)),
    ("ZAVUNS3", "(−0.16666666666666666)", 10510, 10519, None, (16432, 16433), (16351, 16287)),
    ("ZAVUNS3", "(−0.037037037037037035)", 10528, 10535, None, (16438, 16440), (16439, 16310)),
    ("GORPAS3", "0.5", 11522, 11537, 11542, (16485, 16487), (16486,)),
    ("GORPAS3", "0.1111111111111111", 11572, 11579, 11582, (16507, 16509), (16508,)),
    ("FIMRAS3", "0.5", 11633, 11644, 11649, (16535, 16537), (16536,)),
    ("FIMRAS3", "0.1111111111111111", 11666, 11672, 11676, (16554, 16556), (16555,)),
    ("FIMRAS3", "0.5", 11689, 11700, 11705, (16569, 16570), (16488,)),
    ("GORPAS3", "0.5", 11714, 11725, 11730, (16580, 16581), (16486,)),
    ("GORPAS3", "0.1111111111111111", 11734, 11741, 11744, (16584, 16586), (16585,)),
    ("GORPAS3", "0.5", 11750, 11759, 11762, (16590, 16592), (16591,)),
    ("DWEKAS3", "0.1111111111111111", 6077, None, None, (16618,), ()),
]


def loadStatements316(cs):
    S, gXs, gnRs = "T[16059]", "T[15955]", "T[15969]"
    for bus, (p1, p2) in K_RULE_316.items():
        cs.put(K_316[bus], "(−0.3333333333333333)·T[%d]·%s − 0.6666666666666671·T[%d]·%s"
               % (p1, gXs, p2, S))
    for bus, h, d, e, f, idx, linked in LOAD_COLUMNS_316:
        tinv, tvo = LOAD_BUS_316[bus]
        K = "T[%d]" % K_316[bus]
        load = "T[%d]·T[%d]" % (tinv, tvo)
        if bus == "R_VEMS3":
            cs.put(idx[0], "%s·%s·%s·T[%d]" % (load, h, K, d))
            cs.put(idx[1], "%s·T[%d]" % (S, e))
        elif bus == "GURTES3":
            cs.put(idx[0], "%s·%s·T[%d]" % (SIX_SIXTHS, S, e))
            cs.put(idx[1], "%s·T[%d]" % (gXs, f))
        elif bus in ("BEVROS3", "WOPMAS3"):
            cs.put(idx[0], "%s·%s·%s·T[%d] + T[%d] + %s·%s·T[%d]"
                   % (load, h, K, d, linked[0], SIX_SIXTHS, S, e))
            cs.put(idx[1], "3.0·%s·T[%d]" % (gXs, f))
        elif bus == "T_GILS3":
            cs.put(idx[0], "%s·%s·T[%d] − T[%d] + %s·%s·%s·T[%d] + 3.0·%s·T[%d]"
                   % (SIX_SIXTHS, S, e, linked[0], load, h, K, d, gXs, f))
        elif bus == "ZAVUNS3":
            cs.put(idx[0], "%s·T[%d]" % (K, d))
            cs.put(idx[1], "%s·%s·T[%d] − 3.0·%s·T[%d] − T[%d] − T[%d]"
                   % (load, h, idx[0], gnRs, e, linked[0], linked[1]))
        elif bus == "GORPAS3":
            cs.put(idx[0], "%s·T[%d]" % (K, d))
            cs.put(idx[1], "%s·%s·T[%d] + %s·%s·T[%d] + 3.0·%s·T[%d] − T[%d]"
                   % (load, h, idx[0], SIX_SIXTHS, S, e, gXs, f, linked[0]))
        elif bus == "FIMRAS3":
            cs.put(idx[0], "%s·T[%d]" % (K, d))
            cs.put(idx[1], "%s·%s·T[%d] − 3.464101615137755·T[16174]·T[%d] − 3.0·%s·T[%d] − T[%d]"
                   % (load, h, idx[0], e, gnRs, f, linked[0]))
        elif bus == "DWEKAS3":
            cs.put(idx[0], "%s·%s·T[%d]" % (h, K, d))
        else:
            raise AssertionError(bus)


def link62and63(cs):
    cs.group = "row 316, iteration variables 114 to 217"
    for line in BLOCKS["PRODUCTS_316"].strip().split("\n"):
        for item in line.split(","):
            k, prod = item.split()
            entry, copy = prod.split("·")
            cs.put(int(k), "%s·T[%s]" % (SOURCE[entry], copy), line)
    cs.compact(BLOCKS["NEGATIONS_316"])
    cs.compact(BLOCKS["LINKS_316"])
    cs.statements(BLOCKS["TELLING_316"])
    loadStatements316(cs)


def row316End(cs):
    cs.group = "row 316, iteration variables 217 to 350"
    cs.statements(BLOCKS["TELLING_316_END"])
    cs.statements(BLOCKS["RULES_316_END"])

# ------------------------------------------------------------ row 317
# Row 317 is row 316 with the source coefficients exchanged: the row-316
# temporaries T[15953]..T[16312] are rewritten in order; a rewritten form
# that an earlier temporary already holds is that temporary, every other
# one is the next new temporary from T[16817] on.

ROW316_FIRST, ROW316_LAST = 15953, 16816
ROW317_FIRST = 16817


def images317(name):
    """k -> text of a table of row-316 temporaries' images ("k = image")."""
    table = {}
    for line in BLOCKS[name].strip().split("\n"):
        k, _, image = line.partition(" = ")
        if int(k) in table:
            raise data.DataError(dataPlace(line), "the image of T[%s] is given again" % k)
        table[int(k)] = image
    return table


# The images the rewriting does not give (data/links_50_67.txt): fixed
# counterparts, guards written anew, and one that stands inline.
FIXED_317 = {k: int(re.match(r"T\[(\d+)\]$", image).group(1)) for k, image in images317("COUNTERPARTS_317").items()}
GUARDS_317 = images317("GUARDS_317")
INLINE_317 = images317("INLINE_317")


def rewritten(node, counterpart):
    kind = node[0]
    if kind == "ref":
        m = re.match(r"T\[(\d+)\]$", node[1])
        if m and ROW316_FIRST <= int(m.group(1)) <= ROW316_LAST:
            image = counterpart[int(m.group(1))]
            return image if isinstance(image, tuple) else ("ref", "T[%d]" % image)
        return node
    if kind == "num":
        return node
    return (kind,) + tuple(rewritten(c, counterpart) if isinstance(c, tuple) else c for c in node[1:])


# The two VOKUS3 columns whose unit term moves between the rows (it stands
# at iteration variable 196 in row 316 and at 194 in row 317): their sums
# keep their terms and order, but the cuts, counted from the end, move by
# one. Per column: its row-316 temporaries, its links, the terms that the
# assembly adds in row 316 and in how many terms row 317's entry ends.
RECUT_317 = {
    16450: dict(group=range(16450, 16458), links=(16451, 16452, 16453, 16455),
                tail=(16447, 16448, 16449, 16456, 16457), tail317=4),
    16474: dict(group=range(16474, 16483), links=(16474, 16476, 16477, 16478, 16480),
                tail=None, tail317=5),
}


def sumTerms(cs, links):
    """The signed terms of a chain of partial sums, in order."""
    out = []
    for n, k in enumerate(links):
        toks = re.findall(r"[-+−]|T\[\d+\]", cs.stmt[k])
        sign = "+"
        first = True
        for t in toks:
            if t in "+-−":
                sign = "-" if t in "-−" else "+"
                continue
            if n > 0 and first:
                first = False
                sign = "+"
                continue  # the previous link
            first = False
            out.append((sign, int(t[2:-1])))
            sign = "+"
    return out


def row317(cs):
    forms = {}
    for k in sorted(cs.stmt):
        if k >= ROW316_FIRST:
            forms.setdefault(emit(Parser(cs.stmt[k]).parse()), k)
    counterpart = dict(FIXED_317)
    state = dict(fresh=ROW317_FIRST, reused=0, recut=0, inline=0)

    def place(tree):
        form = emit(tree)
        old = forms.get(form)
        if old is not None and old < state["fresh"]:
            state["reused"] += 1
            return old
        k = state["fresh"]
        cs.group = "row 317: rewriting of T[%d]" % state["source"]
        cs.put(k, notation(tree))
        forms.setdefault(form, k)
        state["fresh"] += 1
        return k

    def image(k):
        if k in counterpart:
            return counterpart[k]
        state["source"] = k
        counterpart[k] = place(rewritten(Parser(cs.stmt[k]).parse(), counterpart))
        return counterpart[k]

    k = ROW316_FIRST
    while k <= ROW316_LAST and k in cs.stmt:
        state["source"] = k
        if k in FIXED_317:
            state["reused"] += 1
        elif k in GUARDS_317:
            counterpart[k] = place(Parser(GUARDS_317[k]).parse())
        elif k in INLINE_317:
            counterpart[k] = Parser(INLINE_317[k]).parse()
            state["inline"] += 1
        elif k in RECUT_317:
            shape = RECUT_317[k]
            terms = sumTerms(cs, shape["links"])
            total = len(terms) + (len(shape["tail"]) if shape["tail"] else shape["tail317"] - 1)
            inLinks = total - shape["tail317"]
            if shape["tail"]:
                terms = terms + [("+", t) for t in shape["tail"]]
            cuts, end = [], inLinks
            while end > 7:
                cuts.insert(0, end - 6)
                end -= 6
            bounds = [0] + cuts + [inLinks]
            group = set(shape["group"])
            previous = None
            for a, b in zip(bounds, bounds[1:]):
                for _, t in terms[a:b]:
                    if t in group and t not in shape["links"]:
                        image(t)
                text = [] if previous is None else ["T[%d]" % previous]
                for n, (sign, t) in enumerate(terms[a:b]):
                    ref = "T[%d]" % image(t)
                    if not text:
                        text.append(ref if sign == "+" else "(−1.0)·" + ref)
                    else:
                        text.append(("+ " if sign == "+" else "− ") + ref)
                state["source"] = shape["links"][min(len(shape["links"]) - 1, bounds.index(a))]
                previous = place(Parser(" ".join(text)).parse())
                state["recut"] += 1
            for t in shape["group"]:
                if t not in shape["links"]:
                    state["source"] = t
                    image(t)
            k = max(shape["group"]) + 1
            continue
        else:
            image(k)
        k += 1
    return state["fresh"], state["reused"], state["recut"], k


# Expression texts of the load models' checked operations, as the torn
# part spells them (cut to 400 characters).
TEXTS_57_58 = {
    'KUVRAD_U':
        '((0.3333333333333333*(network_QBX.KUVRAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KUVRAS3.V[2, 1].re-0.8660254037844387*network_QBX.KUVRAS3.V[2, 1].im+0.8660254037844384*network_QBX.KUVRAS3.V[3, 1].im-0.5000000000000003*network_QBX.KUVRAS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.KUVRAS3.V[1, 1].im+0.8660254037844387*network_QBX.KUVRAS3.V[2, 1].re-0.4999999999999998*network_QBX.KUVR...',
    'KUVRAD_SQUARE':
        '(0.3333333333333333*(network_QBX.KUVRAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KUVRAS3.V[2, 1].re-0.8660254037844387*network_QBX.KUVRAS3.V[2, 1].im+0.8660254037844384*network_QBX.KUVRAS3.V[3, 1].im-0.5000000000000003*network_QBX.KUVRAS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.KUVRAS3.V[1, 1].im+0.8660254037844387*network_QBX.KUVRAS3.V[2, 1].re-0.4999999999999998*network_QBX.KUVRA...',
    'KUVRAD_MAGNITUDE':
        '(0.1111111111111111*((network_QBX.KUVRAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KUVRAS3.V[2, 1].re-0.8660254037844387*network_QBX.KUVRAS3.V[2, 1].im+0.8660254037844384*network_QBX.KUVRAS3.V[3, 1].im-0.5000000000000003*network_QBX.KUVRAS3.V[3, 1].re)*(network_QBX.KUVRAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KUVRAS3.V[2, 1].re-0.8660254037844387*network_QBX.KUVRAS3.V[2, 1].im+0.866...',
    'MURVED_U':
        '((0.3333333333333333*(network_QBX.MURVES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MURVES3.V[2, 1].re-0.8660254037844387*network_QBX.MURVES3.V[2, 1].im+0.8660254037844384*network_QBX.MURVES3.V[3, 1].im-0.5000000000000003*network_QBX.MURVES3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.MURVES3.V[1, 1].im+0.8660254037844387*network_QBX.MURVES3.V[2, 1].re-0.4999999999999998*network_QBX.MURV...',
    'MURVED_SQUARE':
        '(0.3333333333333333*(network_QBX.MURVES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MURVES3.V[2, 1].re-0.8660254037844387*network_QBX.MURVES3.V[2, 1].im+0.8660254037844384*network_QBX.MURVES3.V[3, 1].im-0.5000000000000003*network_QBX.MURVES3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.MURVES3.V[1, 1].im+0.8660254037844387*network_QBX.MURVES3.V[2, 1].re-0.4999999999999998*network_QBX.MURVE...',
    'MURVED_MAGNITUDE':
        '(0.1111111111111111*((network_QBX.MURVES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MURVES3.V[2, 1].re-0.8660254037844387*network_QBX.MURVES3.V[2, 1].im+0.8660254037844384*network_QBX.MURVES3.V[3, 1].im-0.5000000000000003*network_QBX.MURVES3.V[3, 1].re)*(network_QBX.MURVES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MURVES3.V[2, 1].re-0.8660254037844387*network_QBX.MURVES3.V[2, 1].im+0.866...',
}

# ------------------------------------------------------------ link 56
# Block D: negative-sequence relation of load T_GILD at T_GILS3 (rows 216,
# 217): the node-current coefficients from Z2, the row factors and the
# coupling products h_c K_r D_c (the assembly applies Tinv TVo).

# Block K: voltage drop of line KFN__S3_MIRTOKS3_0 (rows 210 to 215). V_P is
# KFN__S3.V, V_N MIRTOKS3.V with the torn node current of MIRTOKD, and
# I_N takes line MIRTOKS3_M_OKUS3_0 (Q) along through the balance at
# MIRTOKS3. Products of line K's series quantities with the copies of
# lines K and Q, own-term sums, the MIRTOKD load terms (heads) and the
# line-current sums that continue them.
LINE_K = {"f": 1372, "Rs": 1396, "Xs": 1397, "Rm": 1398, "Xm": 1399,
          "Gs": 1400, "Bs": 1401, "Gm": 1402, "Bm": 1403}
COPIES_K = {"Gs": 9162, "Bs": 9186, "Gm": 9158, "Bm": 9188, "nBs": 9160, "nBm": 9129}
COPIES_Q = {"Gs": 878, "Bs": 876, "Gm": 881, "Bm": 884, "nBs": 901, "nBm": 898}


def ownTermText(kind, k, l, line=LINE_K, doubled=False):
    """A signed element of Z*Y written out from the w slots, guarded by the
    line's flag (the forms of the own-term sums); a doubled diagonal -Re
    writes its two equal mutual products once, times 2.0."""
    w = lambda n: "w[%d]" % line[n]
    if doubled:
        body = "(%s*%s - %s*%s)*2.0 + %s*%s - %s*%s" % (w("Xm"), w("Bm"), w("Rm"), w("Gm"),
                                                          w("Xs"), w("Bs"), w("Rs"), w("Gs"))
    else:
        parts = []
        for m in (1, 2, 3):
            R, X = ("Rs", "Xs") if k == m else ("Rm", "Xm")
            G, B = ("Gs", "Bs") if m == l else ("Gm", "Bm")
            if kind == "-Re":
                parts.append("%s*%s - %s*%s" % (w(X), w(B), w(R), w(G)))
            else:
                parts.append("%s*%s + %s*%s" % (w(R), w(B), w(X), w(G)))
        body = " + ".join(parts)
        if kind == "-Im":
            body = "-(" + body + ")"
    return "(if 0.0 == w[%d] then 0.0 else %s)" % (line["f"], body)


def blockKStatements():
    out = []
    for row in BLOCKS["PRODUCTS_K"].strip().split("\n"):
        z, own, q = [c.strip() for c in row.split("|")]
        for copies, idx in ((COPIES_K, own), (COPIES_Q, q)):
            for g, k in zip(("Gs", "Bs", "Gm", "Bm", "nBs", "nBm"), idx.split()):
                out.append((int(k), "w[%d]*T[%d]" % (LINE_K[z], copies[g])))
    out += ownTerms(BLOCKS["OWN_TERMS_K"], LINE_K)
    for text in (BLOCKS["ROW_210"], BLOCKS["ROW_211"], BLOCKS["ROW_212"], BLOCKS["ROW_213"], BLOCKS["ROW_214"], BLOCKS["ROW_215"]):
        for line in text.strip().split("\n"):
            lhs, rhs = line.split("=", 1)
            out.append((int(lhs.strip()[2:-1]), rhs.strip()))
    return out


# First temporary of each residual's run.
BLOCK_K_ROWS = ((210, 14619), (211, 14685), (212, 14732), (213, 14765), (214, 14798), (215, 14826))


def link56(cs):
    cs.group = "row 210: head of the run of line KFN__S3_MIRTOKS3_0"
    cs.statements(BLOCKS["ROW_210_HEAD"])
    for k, text in blockKStatements():
        residual = max(r for r, lo in BLOCK_K_ROWS if k >= lo)
        cs.group = "row %d: voltage drop of line KFN__S3_MIRTOKS3_0" % residual
        cs.put(k, text)
    cs.group = "row 216: negative-sequence relation of load T_GILD, Z2 coefficients and coupling products"
    cs.statements(BLOCKS["LOAD_T_GILD_216"])
    cs.group = "row 217: negative-sequence relation of load T_GILD, Z2 coefficients and coupling products"
    cs.statements(BLOCKS["LOAD_T_GILD_217"])


# ------------------------------------------------------------ link 52


def link52(cs):
    rows2 = ((174, 13723), (175, 13763), (176, 13784), (177, 13797), (178, 13810), (179, 13820))
    for line in BLOCKS["ROWS_2"].strip().split("\n"):
        k = int(line.split("=")[0].strip()[2:-1])
        cs.group = "row %d: voltage drop of line VOKUS3_FIMRAS3_1" % max(r for r, lo in rows2 if k >= lo)
        cs.statements(line)


# ------------------------------------------------------------ links 53, 54
# Block 3: rows 180 to 185 of line VOKUS3_T_GILS3_0 (its own n.I at the second
# end; its guarded copies are formed here), from link 52 into link 53.
# Block 4: rows 186 to 191 of line GORPAS3_FIMRAS3_0 (V_P FIMRAS3.V, V_N
# GORPAS3.V with GORPAD's torn node current; I_N takes the first-end current
# of line DWEKAS3_GORPAS3_1 = D and the n.I of GORPAS3_FIMRAS3_1 along).
# Block 5: rows 192 to 197 of line GORPAS3_FIMRAS3_1 (its own n.I at the
# second end): one chain value per residual and V_N component.
# Block 6: row 198 and the start of row 199 of line WOPMAS3_BEVROS3_0.

LINE_3 = {"f": 1176, "Rs": 1200, "Xs": 1201, "Rm": 1202, "Xm": 1203,
          "Gs": 1204, "Bs": 1205, "Gm": 1206, "Bm": 1207}
COPIES_3 = {"Gs": 13831, "Bs": 13829, "Gm": 13834, "Bm": 13836, "nBs": 13845, "nBm": 13842}

LINE_4 = {"f": 1214, "Rs": 1238, "Xs": 1239, "Rm": 1240, "Xm": 1241,
          "Gs": 1242, "Bs": 1243, "Gm": 1244, "Bm": 1245}
COPIES_4 = {"Gs": 11570, "Bs": 11560, "Gm": 11548, "Bm": 11553, "nBs": 11588, "nBm": 11597}
COPIES_D = {"Gs": 4795, "Bs": 4793, "Gm": 4788, "Bm": 4786, "nBs": 4800, "nBm": 4804}


LINE_5 = {"f": 1252, "Rs": 1276, "Xs": 1277, "Rm": 1278, "Xm": 1279,
          "Gs": 1280, "Bs": 1281, "Gm": 1282, "Bm": 1283}
COPIES_5 = {"Gs": 11567, "Bs": 11558, "Gm": 11545, "Bm": 11550, "nBs": 11585, "nBm": 11595}


def links53and54(cs):
    rows3 = ((180, 13827), (181, 13867), (182, 13888), (183, 13894), (184, 13900), (185, 13912))
    for k, text in productStatements(BLOCKS["PRODUCTS_3"], LINE_3, COPIES_3) + ownTerms(BLOCKS["OWN_TERMS_3"], LINE_3):
        cs.group = "row %d: voltage drop of line VOKUS3_T_GILS3_0" % max(r for r, lo in rows3 if k >= lo)
        cs.put(k, text)
    for line in BLOCKS["ROWS_3"].strip().split("\n"):
        k = int(line.split("=")[0].strip()[2:-1])
        cs.group = "row %d: voltage drop of line VOKUS3_T_GILS3_0, chain values" % max(
            r for r, lo in rows3 if k >= lo)
        cs.statements(line)
    rows4 = ((186, 13922), (187, 13992), (188, 14043), (189, 14084), (190, 14129), (191, 14158))
    for k, text in productStatements(BLOCKS["PRODUCTS_4"], LINE_4, COPIES_4, COPIES_D) + ownTerms(BLOCKS["OWN_TERMS_4"], LINE_4):
        cs.group = "row %d: voltage drop of line GORPAS3_FIMRAS3_0" % max(r for r, lo in rows4 if k >= lo)
        cs.put(k, text)
    for line in (BLOCKS["ROW_186"].strip() + "\n" + BLOCKS["ROWS_4"].strip()).split("\n"):
        k = int(line.split("=")[0].strip()[2:-1])
        cs.group = "row %d: voltage drop of line GORPAS3_FIMRAS3_0" % max(r for r, lo in rows4 if k >= lo)
        cs.statements(line)
    rows5 = ((192, 14185), (193, 14218), (194, 14239), (195, 14249), (196, 14258), (197, 14270))
    for k, text in productStatements(BLOCKS["PRODUCTS_5"], LINE_5, COPIES_5) + ownTerms(BLOCKS["OWN_TERMS_5"], LINE_5):
        cs.group = "row %d: voltage drop of line GORPAS3_FIMRAS3_1" % max(r for r, lo in rows5 if k >= lo)
        cs.put(k, text)
    for line in BLOCKS["ROWS_5"].strip().split("\n"):
        k = int(line.split("=")[0].strip()[2:-1])
        cs.group = "row %d: voltage drop of line GORPAS3_FIMRAS3_1, chain values" % max(
            r for r, lo in rows5 if k >= lo)
        cs.statements(line)
    cs.group = "row 198: voltage drop of line WOPMAS3_BEVROS3_0"
    cs.statements(BLOCKS["ROW_198"])


# ------------------------------------------------------------ link 55
# Block A: rows 199 to 203 of line WOPMAS3_BEVROS3_0 (V_P BEVROS3.V, V_N
# WOPMAS3.V with WOPMAD's torn node current, I_N through the first-end current
# of line WOPMAS3_KUVRAS3_0 = B); it goes on from link 54's residual 198.
# Block B: rows 204 to 209 of line B, whose second end carries no current:
# one chain value (a signed element of Z Y) per residual and n.V component.

LINE_A = {"f": 1290, "Rs": 1314, "Xs": 1315, "Rm": 1316, "Xm": 1317,
          "Gs": 1318, "Bs": 1319, "Gm": 1320, "Bm": 1321}
COPIES_A = {"Gs": 5165, "Bs": 5117, "Gm": 5158, "Bm": 5154, "nBs": 5282, "nBm": 5278}

LINE_B = {"f": 1328, "Rs": 1358, "Xs": 1359, "Rm": 1360, "Xm": 1361,
          "Gs": 1362, "Bs": 1363, "Gm": 1364, "Bm": 1365}
COPIES_B = {"Gs": 5088, "Bs": 5099, "Gm": 5090, "Bm": 5101, "nBs": 5096, "nBm": 5092}


def productStatements(table, line, copiesOwn, copiesOther=None):
    out = []
    for row in table.strip().split("\n"):
        cells = [c.strip() for c in row.split("|")]
        z = cells[0]
        sets = [(copiesOwn, cells[1])] + ([(copiesOther, cells[2])] if copiesOther else [])
        for copies, idx in sets:
            for g, k in zip(("Gs", "Bs", "Gm", "Bm", "nBs", "nBm"), idx.split()):
                out.append((int(k), "w[%d]*T[%d]" % (line[z], copies[g])))
    return out


def ownTerms(table, line):
    """The statements of an own-term table: each row "k kind a b", with
    "doubled" after it where the data says the element is written so."""
    out = []
    for row in table.strip().split("\n"):
        cells = row.split()
        k, kind, a, b = cells[:4]
        marks = cells[4:]
        doubled = marks == ["doubled"]
        if (marks and not doubled) or (doubled and (kind != "-Re" or a != b)):
            raise data.DataError(dataPlace(row), "only a diagonal -Re is written doubled, and nothing else "
                                 "follows b: %r" % row)
        out.append((int(k), ownTermText(kind, int(a), int(b), line, doubled)))
    return out


def link55(cs):
    rows = ((199, 14360), (200, 14418), (201, 14452), (202, 14484), (203, 14504))
    cs.group = "row 198: link 54's pieces of line WOPMAS3_BEVROS3_0 read by block A"
    cs.statements(BLOCKS["LINK54_A"])
    for k, text in productStatements(BLOCKS["PRODUCTS_A"], LINE_A, COPIES_A, COPIES_B) + ownTerms(BLOCKS["OWN_TERMS_A"], LINE_A):
        residual = max([r for r, lo in rows if k >= lo] or [198])
        cs.group = "row %d: voltage drop of line WOPMAS3_BEVROS3_0" % residual
        cs.put(k, text)
    for line in BLOCKS["ROWS_A"].strip().split("\n"):
        k = int(line.split("=")[0].strip()[2:-1])
        cs.group = "row %d: voltage drop of line WOPMAS3_BEVROS3_0" % max(r for r, lo in rows if k >= lo)
        cs.statements(line)
    rowsB = ((204, 14526), (205, 14561), (206, 14585), (207, 14594), (208, 14603), (209, 14612))
    for k, text in productStatements(BLOCKS["PRODUCTS_B"], LINE_B, COPIES_B) + ownTerms(BLOCKS["OWN_TERMS_B"], LINE_B):
        cs.group = "row %d: voltage drop of line WOPMAS3_KUVRAS3_0" % max(r for r, lo in rowsB if k >= lo)
        cs.put(k, text)
    for line in BLOCKS["ROWS_B"].strip().split("\n"):
        k = int(line.split("=")[0].strip()[2:-1])
        cs.group = "row %d: voltage drop of line WOPMAS3_KUVRAS3_0, chain values" % max(
            r for r, lo in rowsB if k >= lo)
        cs.statements(line)


# ------------------------------------------------------------ links 57, 58
# Rows 217 to 273 (negative- and zero-sequence relations of the loads, the
# switched machine relations, the load model of KUVRAD) and the opening of
# MURVED's load model (rows 274, 275).

# Voltage factors D_c of each load, in the load's component order.
LOAD_D = {
    "T_GILD": (8196, 8227, 8256, 8271, 8284, 8311),
    "ZAVUND": (10393, 10437, 10469, 10491, 10510, 10528),
    "WOPMAD": (5182, 5206, 5222, 5263, 5286, 5301),
    "BEVROD": (5132, 5242, 5319, 5358, 5371, 5387),
    "KUVRAD": (15034, 15055, 15068, 15085, 15096, 15109),
    "KFN__D": (9142, 9176, 9206, 9226, 9249, 9266),
    "MIRTOKD": (9295, 9322, 9340, 9365, 9379, 9392),
    "DOLVEKD": (7662, 7696, 7720, 7740, 7770, 7782),
    "FIMRASD": (11610, 11633, 11666, 11689, 11834, 11855),
    "GORPAD": (11522, 11572, 11714, 11734, 11750, 11818),
}


# Domain-tested powers and zero-tested divisions: kind, texts, operands
# (as statements), and the factor the power is multiplied with.
CHECKED_57_58 = {
    15026: ("power", "KUVRAD_U", "T[538]", "kUVRAS3.KUVRAD.pQ_Load_base.beta-1.0", "w[2012] - 1.0", "w[2012]"),
    15028: ("power", "KUVRAD_U", "T[538]", "kUVRAS3.KUVRAD.pQ_Load_base.alpha-1.0", "w[2011] - 1.0", "w[2011]"),
    15033: ("power", "KUVRAD_SQUARE", "T[533]", "-0.5", "(-0.5)", None),
    15037: ("division", "1.0", "1.0", "kUVRAS3.KUVRAD.pQ_Load_base.Vo^2", "T[15036]"),
    15046: ("division", "1.0", "1.0", "KUVRAD_MAGNITUDE", "T[15045]"),
    15344: ("division", "1.0", "1.0", "MURVED_MAGNITUDE", "T[15343]"),
    15345: ("power", "MURVED_U", "T[759]", "mURVES3.MURVED.pQ_Load_base.alpha-1.0", "w[2358] - 1.0", "w[2358]"),
    15346: ("power", "MURVED_SQUARE", "T[571]", "-0.5", "(-0.5)", None),
    15352: ("power", "MURVED_U", "T[759]", "mURVES3.MURVED.pQ_Load_base.beta-1.0", "w[2359] - 1.0", "w[2359]"),
    15370: ("division", "1.0", "1.0", "mURVES3.MURVED.pQ_Load_base.Vo^2", "T[15369]"),
}


def indexList(text):
    out = []
    for part in text.split(","):
        part = part.strip()
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def links57and58(cs):
    cs.group = "rows 217 to 273: coefficients of the sequence pairs and machine relations"
    cs.statements(BLOCKS["COEFFICIENTS_57_58"])
    cs.group = "rows 244 to 247, 348, 349: load model of KUVRAD"
    cs.statements(BLOCKS["KUVRAD_MODEL"])
    for k, shape in CHECKED_57_58.items():
        cs.checked[k] = shape
        cs.put(k, "CHECKED")
    cs.group = "rows 274, 275: load model of MURVED"
    cs.statements(BLOCKS["MURVED_OPENING"])
    for line in BLOCKS["COUPLING"].strip().split("\n"):
        cells = [c.strip() for c in line.split("|")]
        residual, load, k, text, products, factors = cells[:6]
        cs.group = "row %s: coupling coefficient of load %s and its products" % (residual, load)
        if text:
            cs.put(int(k), text, line)
        ds = LOAD_D[load]
        if len(cells) > 6:
            ds = ds[-int(cells[6]):]
        for p, f, d in zip(indexList(products), [x.strip() for x in factors.split(",")], ds):
            cs.put(p, ("T[%s]·T[%d]" % (k, d)) if f == "-" else ("%s·T[%s]·T[%d]" % (f, k, d)), line)
# ------------------------------------------------------------ link 59
# MURVED's load model (residuals 274, 275: rest of the components) and its
# negative- and zero-sequence relations (276 to 279).

MURVED_LINES = ({"Gs": 2969, "Bs": 2966, "Gm": 2963, "Bm": 2961, "nBs": 2975, "nBm": 2979},
                {"Gs": 3067, "Bs": 3071, "Gm": 3064, "Bm": 3062, "nBs": 3076, "nBm": 3079})
MURVED_COMPONENTS = ("V21re", "V31im", "V11im", "V21im", "V11re", "V31re")

# The node-current terms of each residual: coefficient of each current
# component, a constant or a temporary, with its sign.
MURVED_TERMS = {
    274: [("I11re", "-", "0.3333333333333333"), ("I21re", "+", "0.16666666666666657"),
          ("I21im", "+", "0.28867513459481287"), ("I31re", "+", "0.16666666666666677"),
          ("I31im", "-", "0.28867513459481275")],
    275: [("I11im", "-", "0.3333333333333333"), ("I21im", "+", "0.16666666666666657"),
          ("I21re", "-", "0.28867513459481287"), ("I31im", "+", "0.16666666666666677"),
          ("I31re", "+", "0.28867513459481275")],
    276: [("I11re", "+", "w[2368]"), ("I11im", "-", "w[2369]"), ("I21re", "+", "T[15490]"),
          ("I21im", "+", "T[15497]"), ("I31re", "+", "T[15488]"), ("I31im", "+", "T[15494]")],
    277: [("I11re", "+", "w[2369]"), ("I11im", "+", "w[2368]"), ("I21re", "-", "T[15497]"),
          ("I21im", "+", "T[15490]"), ("I31re", "+", "T[15545]"), ("I31im", "-", "T[15547]")],
    278: [("I11re", "+", "w[2370]"), ("I21re", "+", "w[2370]"), ("I31re", "+", "w[2370]"),
          ("I11im", "-", "w[2371]"), ("I21im", "-", "w[2371]"), ("I31im", "-", "w[2371]")],
    279: [("I11re", "+", "w[2371]"), ("I21re", "+", "w[2371]"), ("I31re", "+", "w[2371]"),
          ("I11im", "+", "w[2370]"), ("I21im", "+", "w[2370]"), ("I31im", "+", "w[2370]")],
}


def murvedTerms(residual, component):
    """Signed products (coefficient, copy) of the derivative of the
    residual's node-current terms with respect to a MURVES3 voltage
    component, through both lines' shunt currents."""
    l, part = int(component[1]), component[3:]
    out = []
    for current, sign, coef in MURVED_TERMS[residual]:
        k, cpart = int(current[1]), current[3:]
        own = "s" if k == l else "m"
        if cpart == part:
            copy, s = "G" + own, sign
        elif cpart == "im":          # d I.im / d V.re
            copy, s = "B" + own, sign
        else:                        # d I.re / d V.im
            copy, s = "nB" + own, sign
        for line in MURVED_LINES:
            out.append((s, coef, line[copy]))
    return out


# The packed sums: residual, component, first and last temporary of the run.
MURVED_RUNS = [
    (274, "V31im", 15381, 15389), (274, "V11im", 15397, 15400), (274, "V11re", 15424, 15431),
    (274, "V31re", 15443, 15445),
    (275, "V31im", 15458, 15461), (275, "V11im", 15465, 15467), (275, "V21im", 15471, 15472),
    (275, "V11re", 15476, 15480), (275, "V31re", 15484, 15485),
    (276, "V31im", 15510, 15521), (276, "V11im", 15522, 15528), (276, "V21im", 15529, 15532),
    (276, "V11re", 15533, 15540), (276, "V31re", 15541, 15544),
    (277, "V21re", 15549, 15555), (277, "V31im", 15556, 15563), (277, "V11im", 15564, 15569),
    (277, "V21im", 15570, 15571), (277, "V11re", 15572, 15575), (277, "V31re", 15576, 15579),
]


# Partial sums of an earlier run that a later one holds as one term: the
# I[3, 1] terms of residual 274 for V[2, 1].re and V[1, 1].re are the same.
MURVED_SHARED = {
    (274, "V11re"): (15358, [("+", "0.16666666666666677", 2963), ("+", "0.16666666666666677", 3064),
                             ("-", "0.28867513459481275", 3062), ("-", "0.28867513459481275", 2961)]),
}


def linkText(chunk, previous, placed, held):
    parts = [] if previous is None else ["T[%d]" % previous]
    for sign, coef, copy, old in chunk:
        ref = old if old is not None else placed.get((coef, copy))
        if ref is None and (coef, copy) in held:
            ref = 0  # held in this run, before this link
        term = ("T[%d]" % ref) if ref is not None else "%s·T[%d]" % (coef, copy)
        if not parts:
            if sign == "+":
                parts.append(term)
            elif ref is not None or coef.startswith(("T", "w")):
                parts.append("(-1.0)·" + term)
            else:
                parts.append("(-%s)·T[%d]" % (coef, copy))
        else:
            parts.append(("+ " if sign == "+" else "- ") + term)
    return " ".join(parts)


def packRun(cs, forms, residual, component, lo, hi, taken=()):
    """The derivative as one chain of partial sums filling T[lo]..T[hi]:
    products already held are read, new ones are held (before the link
    that first needs them) as far as the run has room, the rest inline."""
    terms = murvedTerms(residual, component)
    size = hi - lo + 1
    refs = []
    shared = MURVED_SHARED.get((residual, component))
    if shared:
        k, members = shared
        rest = list(terms)
        for m in members:
            rest.remove(m)
        terms = rest
        refs.append(("+", None, None, k))
    for sign, coef, copy in terms:
        form = emit(Parser("%s·T[%d]" % (coef, copy)).parse())
        refs.append((sign, coef, copy, forms.get(form)))
    terms = refs
    new = []
    for sign, coef, copy, held in refs:
        if held is None and (coef, copy) not in new:
            new.append((coef, copy))
    t = len(terms)
    links = 1 if t <= 7 else 1 + -(-(t - 7) // 6)
    hold = size - links
    if hold > len(new):
        links += hold - len(new)
        hold = len(new)
    if hold < 0:
        raise ValueError("run %d %s does not fit T[%d]..T[%d]" % (residual, component, lo, hi))
    held = set(new[:hold])
    # link sizes, cut from the end, the first link taking what remains
    sizes = [6] * (links - 1)
    first = t - sum(sizes)
    while first < 2 and sizes:
        for i in range(len(sizes)):
            if first >= 2:
                break
            if sizes[i] > 1:
                sizes[i] -= 1
                first += 1
    while first > 7:
        raise ValueError("run %d %s: first link too long" % (residual, component))
    bounds = [first] + sizes
    k = lo
    placed = {}
    previous = None
    pos = 0
    for n in bounds:
        chunk = refs[pos:pos + n]
        pos += n
        if previous is None:
            # a first link may not repeat a sum another run holds: its
            # terms then start at another place
            for turn in range(n):
                order = chunk[turn:] + chunk[:turn]
                if emit(Parser(linkText(order, None, placed, held)).parse()) not in taken:
                    chunk = order
                    break
        for sign, coef, copy, old in chunk:
            if old is None and (coef, copy) in held and (coef, copy) not in placed:
                text = "%s·T[%d]" % (coef, copy)
                cs.put(k, text)
                forms[emit(Parser(text).parse())] = k
                placed[(coef, copy)] = k
                k += 1
        text = linkText(chunk, previous, placed, held)
        cs.put(k, text)
        forms.setdefault(emit(Parser(text).parse()), k)
        previous = k
        k += 1
    if k != hi + 1:
        raise ValueError("run %d %s fills T[%d]..T[%d], not ..T[%d]" % (residual, component, lo, k - 1, hi))


def link59(cs):
    cs.group = "rows 274 to 279: load model and sequence relations of MURVED"
    cs.statements(BLOCKS["MURVED_FIXED"])
    forms = {}
    for k in sorted(cs.stmt):
        if 15124 <= k <= 15623 and cs.stmt[k] != "CHECKED":
            forms.setdefault(emit(Parser(cs.stmt[k]).parse()), k)
    for residual, component, lo, hi in MURVED_RUNS:
        # products held by earlier runs only
        visible = {f: k for f, k in forms.items() if k < lo}
        packRun(cs, visible, residual, component, lo, hi, set(forms))
        for k in range(lo, hi + 1):
            forms.setdefault(emit(Parser(cs.stmt[k]).parse()), k)


# ------------------------------------------------------------ entries


def entryNotes():
    notes = {}
    for line in BLOCKS["LINE_ENTRIES"].strip().split("\n"):
        r, col, text = line.split(None, 2)
        text = text.replace("IMC33", "g(+Im C33)").replace("*", " * ")
        last = max(int(t) for t in re.findall(r"T\[(\d+)\]", text))
        here = re.sub(r"T\[%d\]" % last, "T", text)
        notes.setdefault(last, []).append("entry (%s, %s) = %s" % (r, col, here))
    return notes


# ------------------------------------------------------------ output

def checkedBody(k, shape):
    """A domain-tested power or zero-tested division: operands into locals,
    then the checked call with the expression texts."""
    def text(t):
        return '"%s"' % TEXTS_57_58.get(t, t)

    def operand(e):
        return strip(emit(Parser(e).parse()))

    if shape[0] == "power":
        _, baseText, base, expText, expo, factor = shape
        call = "checkedPower(%s, b%d, %s, e%d)" % (text(baseText), k, text(expText), k)
        return [cpp.assign_local("b%d" % k, operand(base)),
                cpp.assign_local("e%d" % k, operand(expo)),
                cpp.assign(k, call if factor is None else call + " * " + operand(factor))]
    _, numText, num, denText, den = shape
    return [cpp.assign_local("n%d" % k, operand(num)),
            cpp.assign_local("d%d" % k, operand(den)),
            cpp.assign(k, "checkedDivision(n%d, %s, d%d, %s)" % (k, text(numText), k, text(denText)))]


def writeChunk(c, cs):
    lo, hi = chunkRange(c)
    missing = [k for k in range(lo, hi + 1) if k not in cs.stmt]
    if missing:
        raise ValueError("link %d lacks T[%d] and %d more" % (c, missing[0], len(missing) - 1))
    body = []
    for k in range(lo, hi + 1):
        if k in cs.checked:
            body.extend(checkedBody(k, cs.checked[k]))
            continue
        tree = Parser(cs.stmt[k]).parse()
        for r in refs(tree, []):
            if r.startswith("T[") and int(r[2:-1]) >= k:
                raise ValueError("T[%d] reads %s" % (k, r))
        body.append(cpp.assign(k, strip(emit(tree))))
    chainlinks.write(c, lo, hi, body, __file__)
    return "jacobianchunk%02d.cpp" % c


BUILDERS = {}


def writePositions(cs, done):
    """Every temporary of the written links with what it is: its group and
    its expression (the readers in later links find them here)."""
    rows = ["index\tmeaning"]
    notes = entryNotes()
    for path in sorted(done):
        c = int(path[len("jacobianchunk"):-len(".cpp")])
        lo, hi = chunkRange(c)
        for k in range(lo, hi + 1):
            if k in cs.checked:
                shape = cs.checked[k]
                what = ("power of %s to %s" % (shape[2], shape[4])) if shape[0] == "power" else \
                    ("%s / %s, zero-tested" % (shape[2], shape[4]))
                rows.append("%d\t%s: %s" % (k, cs.meaning[k], what))
                continue
            row = "%d\t%s: %s" % (k, cs.meaning[k], strip(emit(Parser(cs.stmt[k]).parse())))
            if k in notes:
                row += "; " + "; ".join(notes[k])
            if k in ROW_NOTES:
                row += "; " + "; ".join(ROW_NOTES[k])
            rows.append(row)
    with oskarilfiles.opened(oskarilfiles.table("chunks_50_67.tsv"), __file__) as f:
        f.write("\n".join(rows) + "\n")


def main():
    os.chdir(GENERATED)
    cs = Chunkset()
    rows171to173(cs)
    virpSums(cs)
    checkTirkos(cs)
    report = []
    entries = fillPathGroups(cs, report)
    checkPathGroups(cs, entries)
    checkRegionRule(sorted(set((g_["row"], g_["col"], g_["bus"]) for g_ in PATH_GROUPS)))
    entries.update(tirkosEntries())
    entries.update(loadEntries(cs, report))
    units = set((g_["row"], g_["col"]) for g_ in PATH_GROUPS if g_["unit"])
    done = checkEntries(cs, entries, units)
    ahead = checkEntries(cs, entries, units, provisional=True)
    print("rows 171 to 173: %d entries agree with the model on the statements other generators have placed"
          % len(ahead))
    print("rows 171 to 173: %d entries checked whole against the model, %d wait for the links they read"
          % (len(done), len(entries) - len(done)))
    # A link of rows 171 to 173 is written only when every entry it ends
    # is checked whole; the assembly's terms go to the position table.
    unchecked = set(chunkOf(last) for key, (last, _) in entries.items() if key not in done) | BLOCKED
    for (row, col), (last, asm) in sorted(entries.items()):
        text = "".join(((" - T[%d]" if sg < 0 else " + T[%d]") % k) if sg in (1, -1) else
                       " + %s * T[%d]" % (sg, k) for sg, k in asm)
        if (row, col) in units:
            text += " - 1.0"
        ROW_NOTES.setdefault(last, []).append("entry (%d, %d) = T%s" % (row, col, text))
    for line in report:
        print(line)
    link52(cs)
    links53and54(cs)
    link55(cs)
    link56(cs)
    links57and58(cs)
    link59(cs)
    link60(cs)
    link61(cs)
    link62and63(cs)
    row316End(cs)
    fresh, reused, recut, stop = row317(cs)
    cs.group = "row 318: junction sums and TIRKOS3 node-current sensitivities"
    cs.statements(BLOCKS["JUNCTION_318"])
    print("row 317: next new", fresh, "reused", reused, "re-cut links", recut, "rewritten up to", stop - 1)
    for build in BUILDERS.values():
        build(cs)
    for k in cs.stmt:
        if not (chunkRange(FIRST_CHUNK)[0] <= k <= chunkRange(LAST_CHUNK)[1]):
            raise ValueError("T[%d] outside this share of the chain" % k)
    seen = {}
    for k in sorted(cs.stmt):
        if cs.stmt[k] != "CHECKED":
            try:
                form = emit(Parser(cs.stmt[k]).parse())
            except data.NotationError as e:
                raise datafiles.stop(k, str(e)) from None
            if form in seen:
                print("T[%d] repeats T[%d]: %s" % (k, seen[form], form))
            seen.setdefault(form, k)
    done = []
    for c in range(FIRST_CHUNK, LAST_CHUNK + 1):
        lo, hi = chunkRange(c)
        have = sum(k in cs.stmt for k in range(lo, hi + 1))
        if have < CHUNK_SIZE:
            gap = min(k for k in range(lo, hi + 1) if k not in cs.stmt)
            raise datafiles.missing(gap, "link %d has no statement of T[%d]" % (c, gap))
        if c in unchecked:
            raise ValueError("link %d: not every entry it ends is checked against the model" % c)
        done.append(writeChunk(c, cs))
    print("wrote " + ", ".join(done))
    writePositions(cs, done)


if __name__ == "__main__":
    sys.exit(main())

