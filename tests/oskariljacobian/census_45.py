#!/usr/bin/env python3
"""Census of link 45 of the network Jacobian chain: while it is not
generated it must be the plain pass-through link; once generated it must
store modelTemps[11874] .. [12123] once each in rising order, read only the
series values of lines FIMRAS3_VOKUS3_0 and TIRKOS3_VIRP_S3_1, and of the
earlier temporaries as many per producer as its layout names, hold no
switch test, no division, no checked power and no call but the next link,
keep its written-out statements and constants, and its position table
must name each temporary once. Row 169's chain sums are evaluated on
random line data against complex Z Y products, its bus-current
coefficients against the derivative of the line drop by a node current.

Usage: census_45.py <models/oskaril/generated/jacobian folder>; exit 0 = pass.
"""
import os
import random
import re
import sys

FIRST, LAST = 11874, 12123

PASS_THROUGH = """// Link 45 of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk45(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk46(OSKARIL_CHAIN_ARGUMENTS));
}
"""

# Earlier temporaries read, by producer (0 = torn part).
READS = {0: 6, 1: 14, 2: 19, 3: 48, 4: 38, 8: 1, 20: 8, 21: 1, 22: 3, 42: 48, 43: 26, 44: 8}
TORN = {33, 64, 94, 127, 331, 422}
LINK44 = {11771, 11781, 11785, 11793, 11795, 11801, 11806, 11873}
W = {440, 441, 442, 443, 1124, 1125, 1126, 1127}
CONSTANTS = {"6.0000000000000036": 20, "3.0": 19, "3.464101615137755": 6, "0.3849001794597505": 1,
             "0.6666666666666671": 4, "0.3333333333333333": 3, "-0.3333333333333333": 2,
             "0.4999999999999997": 2, "-1.0": 7, "1.000000000000001": 2, "2.000000000000001": 2,
             "1.7320508075688783": 2, "1.7320508075688776": 2, "-0.8660254037844386": 1,
             "0.8660254037844383": 1, "0.5000000000000003": 1, "0.5": 18, "0.1111111111111111": 8}
SPOTS = {
    11874: "(((((T[11873] + T[11437]) + T[11795]) + T[11801]) - T[11417]) - T[11416]) - T[11438]",
    11875: "(0.5 * T[11781]) * T[6151]",
    11876: "(((((T[11874] - T[11442]) + T[11443]) + ((T[422] * T[6055]) * T[11875])) + ((6.0000000000000036 * T[11367]) * T[6158])) - ((3.0 * w[1125]) * T[6161])) + T[11418]",
    11877: "w[1127] * T[1249]",
    11878: "w[1125] * T[1249]",
    11879: "T[11877] + T[11878]",
    11880: "0.4999999999999997 * w[1124]",
    11881: "T[11271] - T[11880]",
    11882: "((0.3849001794597505 * T[1259]) * T[11881]) + ((0.3333333333333333 * T[1262]) * w[1124])",
    11883: "(((((T[127] * T[1267]) * 0.5) * T[11882]) * T[1265]) + T[11879]) - ((3.464101615137755 * T[11881]) * T[1279])",
    11884: "w[1126] * T[1281]",
    11885: "w[1127] * T[1283]",
    11886: "w[1126] * T[1285]",
    11887: "w[1124] * T[1281]",
    11907: "w[1124] * T[1283]",
    11908: "w[1127] * T[1392]",
    11909: "T[11888] + T[11908]",
    11910: "((0.3333333333333333 * T[1401]) * w[1125]) - ((0.6666666666666671 * T[1402]) * T[11367])",
    11911: "(((((T[94] * T[1407]) * 0.5) * T[11910]) * T[1405]) + T[11909]) + ((6.0000000000000036 * T[11367]) * T[1419])",
    11912: "(3.0 * w[1125]) * T[1425]",
    11915: "(((((T[11911] - T[11912]) + T[11889]) + T[11913]) - T[11892]) - T[11914]) + T[11893]",
    11917: "w[1126] * T[1433]",
    11946: "w[1124] * T[1433]",
    11947: "T[11289] + T[11310]",
    11948: "T[11324] + T[11328]",
    11949: "((-0.3333333333333333 * T[1536]) * T[11350]) - ((0.6666666666666671 * T[1537]) * T[11356])",
    11950: "T[11949] * T[1540]",
    11951: "(((((T[33] * T[1543]) * 0.5) * T[11950]) + ((6.0000000000000036 * T[11356]) * T[1555])) + ((3.0 * T[11350]) * T[1560])) - (T[11305] * T[1561])",
    11952: "T[11288] * T[1563]",
    11953: "(((((T[11951] - T[11952]) - (T[11322] * T[1561])) - (T[11339] * T[1563])) + (T[11343] * T[1565])) - (T[11348] * T[1566])) + T[11290]",
    11954: "(T[11923] + T[11291]) + T[11390]",
    11955: "(0.3333333333333333 * T[1575]) * w[1125]",
    11956: "(0.6666666666666671 * T[1577]) * T[11367]",
    11957: "T[11955] - T[11956]",
    11958: "((((T[64] * T[1584]) * 0.5) * T[11957]) * T[1582]) + T[11954]",
    11959: "(6.0000000000000036 * T[11367]) * T[1597]",
    11960: "w[1125] * T[1603]",
    11961: "(((((T[11958] + T[11959]) - (3.0 * T[11960])) + T[11933]) + T[11313]) + T[11391]) - T[11928]",
    11984: "T[11272] + T[11328]",
    12009: "T[11272] + T[11276]",
    12023: "T[11306] + T[11310]",
    12024: "T[11289] + T[11293]",
    12025: "-1.0 * w[1125]",
    12026: "T[1074] * w[1126]",
    12027: "-1.0 * T[12026]",
    12030: "(T[12027] - T[12028]) - T[12029]",
    12038: "-1.0 * T[11283]",
    12062: "w[442] * T[12061]",
    12074: "w[443] * T[12073]",
    12078: "w[442] * T[12077]",
    12079: "((((w[441] * T[12037]) - (w[440] * T[12049])) - T[12062]) + T[12074]) - T[12078]",
    12083: "w[443] * T[12082]",
    12084: "(T[12079] + T[12083]) + w[1124]",
    12085: "w[443] * T[12049]",
    12086: "w[442] * T[12037]",
    12087: "w[443] * T[12077]",
    12088: "(((((-0.8660254037844386 * T[12084]) - T[12085]) - T[12086]) - (w[441] * T[12061])) - (w[440] * T[12073])) - T[12087]",
    12089: "w[442] * T[12082]",
    12090: "(T[12088] - T[12089]) + w[1127]",
    12091: "(((0.8660254037844383 * T[12084]) - (1.000000000000001 * T[12090])) - T[12085]) - T[12086]",
    12092: "T[12061] * w[443]",
    12093: "T[12073] * w[442]",
    12094: "((2.000000000000001 * T[12090]) - (T[12049] * w[441])) - (T[12037] * w[440])",
    12095: "T[12049] * w[442]",
    12096: "T[12037] * w[443]",
    12097: "(((0.4999999999999997 * T[12084]) - (1.7320508075688783 * T[12090])) - T[12095]) + T[12096]",
    12098: "T[12061] * w[440]",
    12099: "(((1.7320508075688776 * T[12090]) + (0.5000000000000003 * T[12084])) - T[12095]) + T[12096]",
    12100: "w[1127] - T[11513]",
    12101: "1.7320508075688776 * T[12100]",
    12102: "(T[12101] + T[11481]) + w[1126]",
    12103: "1.000000000000001 * T[12100]",
    12104: "(2.000000000000001 * T[12100]) + w[1125]",
    12105: "(w[1126] + T[12101]) + T[11481]",
    12106: "(T[11512] - T[12103]) + w[1127]",
    12107: "1.7320508075688783 * T[12100]",
    12108: "(w[1126] - T[12107]) + T[11880]",
    12109: "w[1125] * T[5820]",
    12110: "-1.0 * T[12109]",
    12111: "(-0.3333333333333333 * T[5829]) * w[1124]",
    12112: "(0.6666666666666671 * T[5831]) * T[12100]",
    12113: "T[12111] - T[12112]",
    12114: "((T[12110] - T[11416]) - T[11417]) + ((((T[331] * T[5835]) * 0.5) * T[12113]) * T[5805])",
    12115: "(6.0000000000000036 * T[12100]) * T[5819]",
    12116: "w[1124] * T[5841]",
    12117: "w[1127] * T[5843]",
    12118: "w[1127] * T[5820]",
    12119: "-1.0 * T[11433]",
    12120: "w[1127] * T[979]",
    12121: "((T[12119] - T[11435]) - T[12120]) - T[11430]",
    12122: "w[1127] * T[983]",
    12123: "w[1125] * T[2667]",
}

failures = []


def fail(msg):
    failures.append(msg)


def producer(k):
    return 0 if k < 874 else (k - 874) // 250 + 1


def readLink(folder):
    with open(os.path.join(folder, "jacobianchunk45.cpp")) as f:
        return f.read()


def checkMakeUp(src):
    stores = [(int(i), e) for i, e in re.findall(r"^    T\[(\d+)\] = (.*);$", src, re.M)]
    if [i for i, _ in stores] != list(range(FIRST, LAST + 1)):
        fail("stores are not T[%d] .. T[%d] once each in rising order" % (FIRST, LAST))
    byIndex = dict(stores)
    body = src[src.index("{"):]
    calls = set(re.findall(r"\b(\w+)\(", body)) - {"chainResult", "oskarilJacobianChunk46", "OSKARIL_CHAIN_ARGUMENTS"}
    if calls:
        fail("calls %s" % sorted(calls))
    for bad in ("==", "/", "?"):
        if any(bad in e for e in byIndex.values()):
            fail("a statement holds %r" % bad)
    reads = {}
    for i, e in stores:
        for k in map(int, re.findall(r"T\[(\d+)\]", e)):
            if k >= i:
                fail("T[%d] reads T[%d]" % (i, k))
            elif k < FIRST:
                reads.setdefault(producer(k), set()).add(k)
    got = {p: len(v) for p, v in reads.items()}
    if got != READS:
        fail("earlier temporaries read by producer: %r, layout %r" % (got, READS))
    if reads.get(0) != TORN:
        fail("torn-part values read: %r" % sorted(reads.get(0, ())))
    if reads.get(44) != LINK44:
        fail("link-44 values read: %r" % sorted(reads.get(44, ())))
    slots = {int(s) for e in byIndex.values() for s in re.findall(r"w\[(\d+)\]", e)}
    if slots != W:
        fail("w slots read: %r" % sorted(slots))
    consts = {}
    for e in byIndex.values():
        for c in re.findall(r"(?<![\[\d.])(-?\d+\.\d+)", e):
            consts[c] = consts.get(c, 0) + 1
    if consts != CONSTANTS:
        fail("constants %r, layout %r" % (consts, CONSTANTS))
    for k, text in SPOTS.items():
        if byIndex.get(k) != text:
            fail("T[%d] = %s, not %s" % (k, byIndex.get(k), text))
    return byIndex


def checkPositions(folder):
    with open(os.path.join(folder, "..", "..", "generator", "jacobian", "data", "chunks_45.tsv")) as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if rows[0][:2] != ["index", "meaning"]:
        fail("position table header %r" % rows[0])
    idx = [int(r[0]) for r in rows[1:]]
    if idx != list(range(FIRST, LAST + 1)):
        fail("position table does not name T[%d] .. T[%d] once each" % (FIRST, LAST))


def evaluate(byIndex, w, T):
    for i in sorted(byIndex):
        T[i] = eval(byIndex[i], {"T": T, "w": w})


def checkRow169(byIndex):
    """S1 .. S6 of row 169 are -Im Dg, -Re Dg, -Re Od, -Im Od, -Re Od, -Im Od
    of Z (the line's) times the VIRP_S3 lines' Y; the basis value is
    Re(ZsT Dg + 2 ZmT Od) + Rs; the bus-current coefficients are
    Im(Zs d1 + Zm d2 + Zm d3) for the phase vector d of the node current."""
    rng = random.Random(169)
    w = {s: rng.uniform(0.1, 2.0) for s in range(3000)}
    T = {k: rng.uniform(-1.0, 1.0) for k in range(20000)}
    shunts = {'a': {'Gs': 1100, 'Bs': 1086, 'Gm': 1097, 'Bm': 1078, '-Bs': 1123, '-Bm': 1120},
              'b': {'Gs': 1090, 'Bs': 1081, 'Gm': 1094, 'Bm': 1074, '-Bs': 1113, '-Bm': 1117},
              'c': {'Gs': 1092, 'Bs': 1083, 'Gm': 1088, 'Bm': 1076, '-Bs': 1115, '-Bm': 1111}}
    # Link 42's conductance products: (kind, series slot, a, b, c).
    link42 = [('Gm', 1126, 11285, 11283, 11280), ('Gs', 1124, 11287, 11281, 11282),
              ('Gm', 1127, 11291, 11289, 11290), ('Gs', 1125, 11296, 11293, 11294),
              ('Gs', 1127, 11308, 11306, 11307), ('Gm', 1125, 11313, 11310, 11312),
              ('Gm', 1124, 11338, 11331, 11332), ('Gs', 1126, 11336, 11334, 11335)]
    ys = ym = 0
    for line, t in shunts.items():
        g, b, gm, bm = (rng.uniform(0.1, 1.0) for _ in range(4))
        T[t['Gs']], T[t['Bs']], T[t['Gm']], T[t['Bm']], T[t['-Bs']], T[t['-Bm']] = g, b, gm, bm, -b, -bm
        ys += complex(g, b)
        ym += complex(gm, bm)
    for kind, z, ia, ib, ic in link42:
        for line, i in (('a', ia), ('b', ib), ('c', ic)):
            T[i] = T[shunts[line][kind]] * w[z]
    T[11481] = 0.5000000000000003 * w[1124]
    T[11512] = 0.8660254037844383 * w[1124]
    T[11513] = 0.8660254037844386 * w[1124]
    evaluate(byIndex, w, T)
    zs, zm = complex(w[1124], w[1125]), complex(w[1126], w[1127])
    dg = zs * ys + 2 * zm * ym
    od = zs * ym + zm * ys + zm * ym
    zsT, zmT = complex(w[440], w[441]), complex(w[442], w[443])
    s3 = 3.0 ** 0.5

    def node(d1, d2, d3):
        return (zs * d1 + zm * d2 + zm * d3).imag
    want = {12037: -dg.imag, 12049: -dg.real, 12061: -od.real, 12073: -od.imag, 12077: -od.real,
            12082: -od.imag, 12084: (zsT * dg + 2 * zmT * od).real + w[1124],
            12104: node(complex(1.0, -s3), 2.0, 0.0), 12102: node(-1j, s3, 1j), 12105: node(-1j, s3, 1j),
            12106: node(complex(0.0, s3), -1.0, 1.0), 12108: node(2j, complex(-s3, 1.0), 0.0)}
    for k, v in want.items():
        if not abs(T[k] - v) <= 1e-12 * (1.0 + abs(v)):
            fail("row 169: T[%d] = %r, expected %r" % (k, T[k], v))


def main():
    if len(sys.argv) != 2:
        print("usage: census_45.py <jacobian folder>")
        return 2
    folder = sys.argv[1]
    src = readLink(folder)
    if src == PASS_THROUGH:
        print("link 45 passes through")
        return 0
    if "double* const T = modelTemps;" not in src:
        fail("link 45 is neither generated nor the pass-through link")
    else:
        byIndex = checkMakeUp(src)
        checkPositions(folder)
        checkRow169(byIndex)
    for f in failures:
        print("FAIL:", f)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
