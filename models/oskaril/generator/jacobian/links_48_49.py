"""Links 48 and 49 of the network Jacobian chain, the statements of rows 170
and 171: the region rule, the earlier links' statements they read, the
written-out statements (data/links_48_49.txt) and the layouts that place
the rest, as generate_chunks_48_49.py writes them and checks_48_49.py
checks them."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import blocks, data, paths  # noqa: E402

# The generated links live apart from their generators, the tables in data/.
GENERATED = paths.JACOBIAN_GENERATED
DATA = paths.JACOBIAN_DATA


# The links 37 to 44 generator, for its reader, printer and evaluator.
import generate_chunks_37_44 as base  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402


parse, emit, reads, evalTree = base.parse, base.emit, base.reads, base.evalTree

# The statements that stand as written, by link (data/links_48_49.txt).
WRITTEN = blocks.read_blocks(datafiles.checked(paths.jacobian_data("links_48_49.txt")))


def statementTable(name):
    """index -> statement text of a block of "T[k] = text" lines."""
    table = {}
    for where, line in WRITTEN[name].lines():
        m = re.match(r"T\[(\d+)\] = (.*)$", line)
        if not m:
            raise data.DataError(where, 'not "T[k] = statement": %r' % line)
        datafiles.readable(where, m.group(2), parse)
        table[int(m.group(1))] = m.group(2)
    return table


FIRST, LAST = 48, 49


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


SERIES = {1124: "Rs", 1125: "Xs", 1126: "Rm", 1127: "Xm"}
# Lines whose balances reach FIMRAS3: switch slot -> (name, first shunt
# slot); the shunt values Gs, Bs, Gm, Bm stand in four consecutive slots.
LINES = {644: ("FIMRAS3_DWEKAS3_1", 672), 1214: ("GORPAS3_FIMRAS3_0", 1242),
         1252: ("GORPAS3_FIMRAS3_1", 1280), 80: ("VELTUS3_DWEKAS3_1", 108),
         118: ("R_VEMS3_DWEKAS3_1", 146), 796: ("DWEKAS3_GURTES3_1", 824),
         492: ("DWEKAS3_GORPAS3_1", 520), 42: ("VELTUS3_R_VEMS3_1", 70),
         270: ("VELTUS3_M_OKUS3_1", 298), 308: ("HESPOS3_M_OKUS3_1", 330),
         340: ("VELTUS3_VIRP_S3_1", 374), 422: ("TIRKOS3_VIRP_S3_1", 444),
         384: ("VIRP_S3_NOLAKS3_1", 412), 1100: ("FIMRAS3_VOKUS3_0", 1128)}
KINDS = ("Gs", "Bs", "Gm", "Bm")
# The switched shunt admittances at each region bus (K_B), the own line
# with them at FIMRAS3 (its current at the FIMRAS3 end carries Y V_FIMRAS3).
K_LINES = {
    "FIMRAS3": (1100, 644, 1214, 1252),
    "DWEKAS3": (644, 80, 118, 796, 492),
    "VELTUS3": (80, 42, 270, 340),
    "M_OKUS3": (270, 308),
    "HESPOS3": (308,),
    "R_VEMS3": (118, 42),
    "GURTES3": (796,),
    "GORPAS3": (492, 1214, 1252),
}
# Voltage columns by bus, in the order V[1].re, V[1].im, V[2].re, V[2].im,
# V[3].re, V[3].im.
VCOLS = {
    "R_VEMS3": (116, 118, 114, 117, 115, 108),
    "GURTES3": (111, 120, 112, 121, 110, 101),
    "VOKUS3": (196, 194, 223, 188, 195, 222),
    "FIMRAS3": (210, 208, 224, 209, 211, 221),
    "GORPAS3": (213, 207, 206, 214, 212, 220),
    "DWEKAS3": (218, 216, 225, 215, 217, 219),
    "HESPOS3": (302, 300, 298, 299, 296, 294),
    "M_OKUS3": (321, 315, 314, 320, 311, 316),
    "NOLKAS3": (347, 352, 328, 351, 341, 326),
    "TIRKOS3": (346, 338, 345, 339, 340, 329),
    "VELTUS3": (349, 337, 344, 350, 343, 330),
}
COLBUS = {c: (bus, n) for bus, cols in VCOLS.items() for n, c in enumerate(cols)}

# (K, G, H) of each load column (the load's direction value, and the two
# current derivatives the torn part scales by 6.0000000000000036 or
# -3.464101615137755 and by 3.0), and the load's M, N, A, B.
LOADS = {
    "GORPAS3": ((147, 11525, 11518, 11519), {206: (11522, 11537, 11542), 207: (11572, 11579, 11582),
                212: (11714, 11725, 11730), 213: (11734, 11741, 11744),
                214: (11750, 11759, 11762), 220: (11818, 11827, 11830)}),
    "DWEKAS3": ((422, 6055, 6048, 6049), {215: (6052, 6065, 6070), 216: (6077, 6084, 6087),
                217: (6098, 6107, 6112), 218: (6119, 6126, 6129), 219: (6133, 6140, 6143),
                225: (6151, 6158, 6161)}),
    "FIMRAS3": ((180, 11613, 11606, 11607), {208: (11610, 11621, 11624), 209: (11633, 11644, 11649),
                210: (11666, 11672, 11676), 211: (11689, 11700, 11705),
                221: (11834, 11843, 11846), 224: (11855, 11864, 11867)}),
    "HESPOS3": ((127, 1267, 1259, 1262), {294: (1265, 1279, 1293), 296: (1300, 1308, 1318),
                298: (1322, 1332, 1340), 299: (1342, 1350, 1356), 300: (1359, 1366, 1371),
                302: (1375, 1382, 1387)}),
    "M_OKUS3": ((94, 1407, 1401, 1402), {311: (1405, 1419, 1425), 314: (1439, 1449, 1455),
                315: (1460, 1467, 1471), 316: (1479, 1487, 1491), 320: (1499, 1507, 1511),
                321: (1514, 1521, 1525)}),
    "TIRKOS3": ((33, 1543, 1536, 1537), {329: (1540, 1555, 1560), 338: (1624, 1631, 1634),
                339: (1646, 1657, 1662), 340: (1666, 1675, 1678), 345: (1729, 1738, 1741),
                346: (1750, 1757, 1760)}),
    "VELTUS3": ((64, 1584, 1575, 1577), {330: (1582, 1597, 1603), 337: (1608, 1615, 1619),
                343: (1687, 1696, 1700), 344: (1707, 1718, 1724), 349: (1765, 1772, 1776),
                350: (1783, 1792, 1796)}),
    "GURTES3": ((331, 5835, 5829, 5831), {101: (5805, 5819, 5841), 110: (5869, 5877, 5887),
                111: (5892, 5898, 5904), 112: (5909, 5919, 5926), 120: (5973, 5979, 5985),
                121: (5990, 5998, 6003)}),
    "R_VEMS3": ((392, 2688, 2678, 2680), {108: (2686, 2701, 2707), 114: (2720, 2731, 2737),
                115: (2743, 2752, 2756), 116: (2759, 2766, 2770), 117: (2776, 2785, 2789),
                118: (2792, 2798, 2802)}),
}


def c1(col):
    """0.1111111111111111 for the phase-1 columns, 0.5 for the others."""
    return "0.1111111111111111" if COLBUS[col][1] < 2 else "0.5"



# ---------------------------------------------------------------- region rule
def regionProducts(row, col):
    """The series x shunt products of entry (row, col) for a voltage column
    of a region bus B: the real form of -Z K_B in the row's phase 2 part.
    Returns {(series slot, shunt slot): coefficient}."""
    bus, n = COLBUS[col]
    q, im = n // 2, n % 2
    p = (row - 168) // 2
    rowIm = (row - 168) % 2
    out = {}

    def add(key, c):
        out[key] = out.get(key, 0) + c
        if out[key] == 0:
            del out[key]
    for b in K_LINES[bus]:
        for k in range(3):
            r, x = (1124, 1125) if p == k else (1126, 1127)
            y = LINES[b][1]
            g, bb = (y, y + 1) if k == q else (y + 2, y + 3)
            # -(R + jX)(G + jB) = -(RG - XB) - j(XG + RB)
            re_ = [((r, g), -1), ((x, bb), 1)]
            imv = [((x, g), -1), ((r, bb), -1)]
            if rowIm == 0:
                terms = re_ if im == 0 else [(key, -c) for key, c in imv]
            else:
                terms = imv if im == 0 else re_
            for key, c in terms:
                add(key, c)
    return out


# ---------------------------------------------------------------- earlier links
def earlierStatements():
    """Every plain statement of links 1 to 47 (index -> text in the
    notation)."""
    return {k: rhs.replace("T[", "t[") for k, rhs in chainlinks.plain_temporaries(range(1, 48)).items()}


SW = re.compile(r"^\(w\[(\d+)\] == 0\.0 \? 0\.0 : \(?(-?)\(?w\[(\d+)\]\)?\)?\)$")
PROD = re.compile(r"^w\[(112[4-7])\] \* t\[(\d+)\]$|^t\[(\d+)\] \* w\[(112[4-7])\]$")


class Products:
    """Expansion of temporaries into series x shunt products."""

    def __init__(self, src):
        self.src = src
        self.memo = {}

    def shunt(self, k):
        m = SW.match(self.src.get(k, ""))
        if not m:
            return None
        return int(m.group(3)), (-1 if m.group(2) else 1)

    def single(self, k):
        """(series slot, shunt slot, sign) when t[k] is one product."""
        m = PROD.match(self.src.get(k, ""))
        if not m:
            return None
        z, s = (int(m.group(1)), int(m.group(2))) if m.group(1) else (int(m.group(4)), int(m.group(3)))
        sh = self.shunt(s)
        if sh is None:
            return None
        return z, sh[0], sh[1]

    def expand(self, k):
        if k in self.memo:
            return self.memo[k]
        one = self.single(k)
        if one:
            out = {(one[0], one[1]): one[2]}
        else:
            text = self.src.get(k)
            if text is None or not re.fullmatch(r"-?\s*t\[\d+\](\s*[-+]\s*t\[\d+\])*", text):
                raise KeyError("t[%d] is no product sum: %s" % (k, text))
            out = {}
            for sg, i in re.findall(r"([-+]?)\s*t\[(\d+)\]", text):
                for key, c in self.expand(int(i)).items():
                    out[key] = out.get(key, 0) + (-c if sg == "-" else c)
            out = {key: c for key, c in out.items() if c}
        self.memo[k] = out
        return out

    def holders(self):
        """(series, shunt) -> [(index, sign)] of the single products."""
        out = {}
        for k in sorted(self.src):
            one = self.single(k)
            if one:
                out.setdefault((one[0], one[1]), []).append((k, one[2]))
        return out


def productName(key):
    z, s = key
    for name, y in LINES.values():
        if y <= s <= y + 3:
            return "%s %s of %s" % (SERIES[z], KINDS[s - y], name)
    return "%s w[%d]" % (SERIES[z], s)


# ---------------------------------------------------------------- link 48
def terms(text):
    """[(sign, index)] of the bare terms of a signed sum (a Negation head
    counts as -); products inside the sum are skipped."""
    out = []
    parts = re.split(r" ([-+]) ", text)
    signs = ["+"] + parts[1::2]
    for sg, part in zip(signs, parts[0::2]):
        m = re.fullmatch(r"(-1\.0 \* )?t\[(\d+)\]", part.strip())
        if m:
            out.append((-1 if (sg == "-") != bool(m.group(1)) else 1, int(m.group(2))))
    return out


def sumText(head, items):
    """A Signed sum: head (a temporary or None) and the signed terms."""
    parts = []
    for n, (sg, i) in enumerate(items):
        if n == 0 and head is None:
            parts.append(("-1.0 * t[%d]" if sg < 0 else "t[%d]") % i)
        else:
            parts.append(("- t[%d]" if sg < 0 else "+ t[%d]") % i)
    text = " ".join(parts)
    return text if head is None else "t[%d] %s" % (head, text)


# Written out as they stand (row 170's columns 211, 212, 215 and the
# telling statements of the others, HESPOS3, TIRKOS3, VELTUS3 column 330,
# the TIRKOS3 path sums of row 171 and the line-constant terms).
LINK48_FIXED = statementTable("LINK48_FIXED")

# The six path sums of row 171: (terms in order, partial-sum temporaries
# with the number of terms summed so far). S5 and S6 go on from the
# partial sums of S2 and S1 after three terms.
PATH_SUMS = [
    ([12068, 12069, 12070, 12063, 12065, 12066, 11290, 11306, 11307, 11310, 11312, 11313, 12028, 12026,
      12029, 11289, 11291, 11308], [(12819, 1), (12820, 3), (12821, 5), (12822, 11), (12823, 17), (12824, 18)]),
    ([11331, 11332, 11338, 11334, 11335, 11336, 12041, 12055, 12057, 12053, 12054, 12060, 11280, 11283,
      11285, 12044, 12046, 12058], [(12825, 1), (12826, 3), (12827, 5), (12828, 11), (12829, 17), (12830, 18)]),
    ([11281, 11282, 11287, 11283, 11280, 11285, 12041, 12044, 12041, 12042, 12043, 12048, 11280, 11283,
      11285, 12044, 12046, 12046], [(12831, 1), (12832, 4), (12833, 10), (12834, 16), (12835, 18)]),
    ([12031, 12032, 12034, 12026, 12028, 12029, 11290, 11289, 11290, 11293, 11294, 11296, 12028, 12026,
      12029, 11289, 11291, 11291], [(12837, 1), (12838, 3), (12839, 9), (12840, 15), (12841, 18)]),
    ([11331, 11332, 11338, 11283, 11280, 11285, 12057, 12044, 12041, 12053, 12054, 12060, 11335, 11334,
      11336, 12055, 12058, 12046], [(12826, 3), (12843, 8), (12844, 14), (12845, 18)]),
    ([12068, 12069, 12070, 12026, 12028, 12029, 11307, 11289, 11290, 11310, 11312, 11313, 12065, 12063,
      12066, 11306, 11308, 11291], [(12820, 3), (12848, 7), (12849, 13), (12850, 18)]),
]


def pathSums():
    out = {}
    for seq, parts in PATH_SUMS:
        done, head = 0, None
        for idx, upto in parts:
            if head is None and done == 0 and upto == 1:
                out[idx] = "-1.0 * t[%d]" % seq[0]
            elif idx in out:
                pass      # a shared partial sum of another path sum
            else:
                out[idx] = "t[%d] " % head + " ".join("- t[%d]" % k for k in seq[done:upto])
            head, done = idx, upto
    return out


def hespos170():
    """HESPOS3 in row 170: per column the load statement with its chain
    term and the 3.0 x Rm x H product (family Q)."""
    out = {}
    chain = {294: 11879, 296: 11890, 298: 11905, 299: 11901, 300: 11898, 302: 11896}
    idx = 12709
    for col in (294, 296, 298, 299, 300, 302):
        k, gg, h = LOADS["HESPOS3"][1][col]
        out[idx] = ("t[127] * t[1267] * %s * t[12708] * t[%d] + t[%d] - 3.464101615137755 * t[12706] * t[%d]"
                    % (c1(col), k, chain[col], gg))
        out[idx + 1] = "3.0 * w[1126] * t[%d]" % h
        idx += 2
    return out


def expandTerms(P, items):
    out = {}
    for sg, k in items:
        for key, c in P.expand(k).items():
            out[key] = out.get(key, 0) + sg * c
    return {k: v for k, v in out.items() if v}


def remainder(want, got, where, cancel=None):
    """What the entry still needs after the terms got. A transcribed term
    that the region rule does not hold (cancel given) is taken back by a
    term of the opposite sign; cancel collects those products."""
    rest = {}
    for key in set(want) | set(got):
        d = want.get(key, 0) - got.get(key, 0)
        if d and (want.get(key, 0) == 0 or d * want[key] < 0):
            if cancel is None:
                raise ValueError("%s: %s has coefficient %d, the region rule %d"
                                 % (where, productName(key), got.get(key, 0), want.get(key, 0)))
            cancel.append((key, d))
        if d:
            rest[key] = d
    return rest


class Filler:
    """Chooses the temporaries of the chain terms: one holder per product
    (a temporary already read by the link first, then the lowest index)."""

    def __init__(self, P):
        self.P = P
        self.hold = P.holders()
        self.used = set()
        self.allowed = lambda i: True
        self.named = set()     # temporaries the layout says the link reads

    def pick(self, key):
        cands = [c for c in self.hold.get(key, ()) if self.allowed(c[0])]
        if not cands:
            return None
        cands = sorted(cands, key=lambda c: (c[0] not in self.named, c[0] not in self.used, c[0]))
        return cands[0]

    def items(self, rest, prefer=()):
        """Signed chain terms for the products of rest (with multiplicity),
        those in prefer first, negative ones first within each; products
        without a holder are returned apart."""
        have, lack = [], []
        keys = sorted(rest, key=lambda k: (k not in prefer, rest[k] > 0, k))
        for key in keys:
            c = rest[key]
            for _ in range(abs(c)):
                h = self.pick(key)
                if h is None:
                    lack.append((1 if c > 0 else -1, key))
                else:
                    have.append(((1 if c > 0 else -1) * h[1], h[0], key))
        return have, lack


def sizes(total, caps, mins):
    """Split total over the statements: at most caps, at least mins."""
    if total < sum(mins):
        raise ValueError("too few chain terms (%d) for the layout" % total)
    out = list(mins)
    left = total - sum(mins)
    while left:
        room = [i for i in range(len(out)) if out[i] < caps[i]]
        if not room:
            raise ValueError("too many chain terms (%d) for the layout" % total)
        i = min(room, key=lambda i: (out[i] - mins[i], i))
        out[i] += 1
        left -= 1
    return out


# Products that a transcribed term adds to an entry although the region
# rule does not hold them, and that the column's sums take back.
CANCELLED = {}


def _statement(i, stmts):
    if i not in stmts:
        raise datafiles.missing(i, "t[%d] has no statement" % i)
    return stmts[i]


def expandChain(i, stmts):
    """A partial sum of this link as signed earlier temporaries."""
    out = []
    for sg, j in terms(_statement(i, stmts)):
        if j >= 12624:
            out += [(sg * s2, k) for s2, k in expandChain(j, stmts)]
        else:
            out.append((sg, j))
    return out


def chainOf(last, stmts):
    """Every chain term (an earlier link's temporary) that a piece adds,
    through the link's own partial sums and load statements."""
    out = []
    for sg, j in terms(_statement(last, stmts)):
        if j >= 12624:
            out += [(sg * s2, k) for s2, k in chainOf(j, stmts)]
        else:
            out.append((sg, j))
    return out


def assemblyTerms(F, rest):
    out = []
    for key, c in sorted(rest.items()):
        h = F.pick(key)
        for _ in range(abs(c)):
            sg = 1 if c > 0 else -1
            out.append((sg * h[1], "t[%d]" % h[0]) if h else (sg, productName(key)))
    return out


# ---------------------------------------------------------------- layouts
# A column group is a list of statement templates. Fields: {K} {G} {H}
# (the column's triple), {c1}, {i-n} (the statement n places before),
# and chain slots: {c:n} exactly n chain terms, {s:n} at most n (at least
# one), {start:n} a sum's first terms (at least two, a negative one first,
# as a Negation); {cp:n} and {startp:n} the same with a positive term
# first. FIXED takes the transcribed statement.
FIXED = "FIXED"
SUM6 = "t[{i-1}]{s:6}"


def groupsRow170():
    gor = ["t[12588] * t[{K}]", "3.0 * w[1127] * t[{H}]",
           "t[147] * t[11525] * {c1} * t[{i-2}] + 6.0000000000000036 * t[12507] * t[{G}] - t[{i-1}]{c:1}",
           SUM6, SUM6]
    dwe = ["{startp:7}", SUM6, SUM6, SUM6, SUM6, "{c1} * t[12646] * t[{K}]", "3.0 * w[1127] * t[{H}]",
           "t[{i-3}]{c:2} + t[422] * t[6055] * t[{i-2}] + 6.0000000000000036 * t[12507] * t[{G}] - t[{i-1}]{c:1}"]
    dweShort = [FIXED, SUM6, SUM6] + dwe[5:]
    fim = [FIXED, FIXED, FIXED, SUM6, SUM6, SUM6]
    return [
        (170, 213, 12630, gor, None), (170, 214, 12635, gor, None),
        (170, 216, 12650, dwe, None), (170, 217, 12658, dwe, (225, 2)), (170, 218, 12666, dwe, None),
        (170, 219, 12674, dweShort, None), (170, 220, 12680, gor, None),
        (170, 221, 12685, fim, None), (170, 224, 12693, fim, None), (170, 225, 12699, dweShort, None),
    ]


def groupsRow170Far():
    """M_OKUS3 and VELTUS3 in row 170 (the products of lines
    VELTUS3_M_OKUS3_1 and HESPOS3_M_OKUS3_1 are link 45's)."""
    load = "t[94] * t[1407] * {c1} * t[12723] * t[{K}]"
    mok = {
        # the layout writes column 314's head out: both chain terms fixed
        314: ["t[11904] + t[11944] + " + load + " + 6.0000000000000036 * t[12507] * t[{G}]"],
        315: [load + " + t[12730] + 6.0000000000000036 * t[12507] * t[{G}]"],
        316: [load + " + t[12730] + 6.0000000000000036 * t[12507] * t[{G}]"],
        320: ["{cp:2} + " + load + " + 6.0000000000000036 * t[12507] * t[{G}]"],
        321: [load + " + t[12721] + 6.0000000000000036 * t[12507] * t[{G}]"],
    }
    out = []
    first = {314: 12727, 315: 12731, 316: 12734, 320: 12737, 321: 12740}
    for col, head in mok.items():
        out.append((170, col, first[col], head + ["3.0 * w[1127] * t[{H}]", "t[{i-2}] - t[{i-1}]{c:5}"], None))
    vload = "t[64] * t[1584] * {c1} * t[12751] * t[{K}]"
    vtail = ["6.0000000000000036 * t[12507] * t[{G}]", "w[1127] * t[{H}]", "3.0 * t[{i-1}]",
             "t[{i-4}] + t[{i-3}] - t[{i-1}]{c:4}", SUM6, SUM6]
    vel = {337: (12759, [vload + " + t[12748]"]), 343: (12781, [vload + " + t[12780]"]),
           344: (12788, ["t[11944] + t[11279] + t[11449] + " + vload]), 349: (12805, [vload + " + t[12780]"]),
           350: (12812, ["{cp:3} + " + vload])}
    for col, (first_, head) in vel.items():
        out.append((170, col, first_, head + vtail, None))
    return out


def groupsRow171():
    gor = ["t[12950] * t[{K}]", "3.0 * w[1126] * t[{H}]",
           "t[147] * t[11525] * {c1} * t[{i-2}] + 6.0000000000000036 * t[12868] * t[{G}] + t[{i-1}]{c:1}",
           SUM6, SUM6]
    fim = ["t[12962] * t[{K}]", "3.0 * w[1127] * t[{H}]",
           "t[180] * t[11613] * {c1} * t[{i-2}] - 3.464101615137755 * t[12944] * t[{G}] - t[{i-1}]{c:1}",
           SUM6, SUM6, SUM6]
    dwe = ["{start:7}", SUM6, SUM6, SUM6, SUM6, "{c1} * t[13008] * t[{K}]", "3.0 * w[1126] * t[{H}]",
           "t[{i-3}]{c:2} + t[422] * t[6055] * t[{i-2}] + 6.0000000000000036 * t[12868] * t[{G}] + t[{i-1}]{c:1}"]
    out = [
        (171, 206, 12949, [FIXED] * 6 + [SUM6], None),
        (171, 207, 12956, gor, None),
        (171, 208, 12961, [FIXED] * 5 + [SUM6] * 3, None),
        (171, 209, 12969, [FIXED] * 3 + [SUM6] * 3, None),
        (171, 210, 12975, fim, None), (171, 211, 12981, fim, None),
        (171, 212, 12987, gor, None), (171, 213, 12992, gor, None), (171, 214, 12997, gor, None),
        (171, 215, 13002, [FIXED] + [SUM6] * 4 + [FIXED] * 5, (219, 1)),
        (171, 216, 13012, dwe, None), (171, 217, 13020, dwe, (225, 2)), (171, 218, 13028, dwe, None),
        (171, 219, 13036, ["t[13003]{s:6}", SUM6, SUM6] + dwe[5:], None), (171, 220, 13042, gor, None), (171, 221, 13047, fim, None),
        (171, 224, 13055, fim, None), (171, 225, 13061, ["t[13021]{s:6}", SUM6, SUM6] + dwe[5:], None),
    ]
    gload = "t[331] * t[5835] * {c1} * t[12880] * t[{K}]"
    gtail = ["6.0000000000000036 * t[12868] * t[{G}]", "w[1126] * t[{H}]", "3.0 * t[{i-1}]"]
    out += [(171, 110, 12896, ["t[12895]{c:2} + " + gload] + gtail, None),
            (171, 111, 12901, ["t[12900]{c:2} + " + gload] + gtail, None),
            (171, 112, 12905, ["t[12895]{c:2} + " + gload] + gtail, None),
            (171, 120, 12936, ["t[12935]{c:2} + " + gload] + gtail, None),
            (171, 121, 12940, ["t[12877]{c:2} + " + gload] + gtail, None)]
    rtail = ["t[392] * t[2688] * {c1} * t[12891] * t[{K}]", "t[12868] * t[{G}]", "3.0 * w[1126] * t[{H}]"]
    out += [(171, 114, 12910, [SUM6] + rtail, None),
            (171, 115, 12915, ["t[12914]{s:6}", SUM6] + rtail, None),
            (171, 116, 12920, ["t[12914]{s:6}", SUM6] + rtail, None),
            (171, 117, 12925, ["{start:7}", SUM6] + rtail, None),
            (171, 118, 12930, ["t[12885]{s:6}", SUM6] + rtail, None)]
    hload = " + t[127] * t[1267] * {c1} * t[13070] * t[{K}] - 3.464101615137755 * t[13068] * t[{G}]"
    hh = "3.0 * w[1127] * t[{H}]"
    out += [(171, 296, 13074, ["t[13073]{c:1}" + hload, hh], None),
            (171, 298, 13077, ["t[13076]{c:1}" + hload, hh], None),
            (171, 299, 13080, ["t[13079]{c:1}" + hload, hh], None),
            (171, 300, 13082, ["t[13067]{c:1}" + hload, hh], None),
            (171, 302, 13084, ["t[13073]{c:1}" + hload, hh], None)]
    mload = "t[94] * t[1407] * {c1} * t[13088] * t[{K}]"
    mtail = ["3.0 * w[1126] * t[{H}]", "t[{i-2}] + t[{i-1}]{c:5}"]
    out += [(171, 314, 13092, ["t[13076]{c:1} + " + mload + " + 6.0000000000000036 * t[12868] * t[{G}]"] + mtail, None),
            (171, 315, 13096, [mload + " + t[13095] + 6.0000000000000036 * t[12868] * t[{G}]"] + mtail, None),
            (171, 316, 13099, [mload + " + t[13095] + 6.0000000000000036 * t[12868] * t[{G}]"] + mtail, None),
            (171, 320, 13102, ["t[13079]{c:1} + " + mload + " + 6.0000000000000036 * t[12868] * t[{G}]"] + mtail, None),
            (171, 321, 13105, [mload + " + t[13086] + 6.0000000000000036 * t[12868] * t[{G}]"] + mtail, None)]
    return out


SLOT = re.compile(r"\{(c|cp|s|start|startp):(\d+)\}")
# Entries that hold the own component of V_FIMRAS3 in V_VOKUS3 - V_FIMRAS3:
# the assembly subtracts the constant 1.0 there.
OWN_COMPONENT = {(170, 224), (171, 209)}


def fillGroup(row, col, first, temps, reuse, stmts, P, F):
    """Statements of one column group: the templates with their chain
    terms chosen so that the column's products (transcribed terms, the
    link's own partial sums and the chosen terms) stay within the region
    rule. reuse = (column, n): the first n sums are taken up by that later
    column's head, so they hold only products both columns need. Returns
    (statements, last piece, assembly terms)."""
    bus = COLBUS[col][0]
    k, gg, h = LOADS[bus][1][col] if bus in LOADS else (0, 0, 0)
    texts = {}
    for n, tpl in enumerate(temps):
        i = first + n
        if tpl == FIXED:
            texts[i] = stmts[i]
            continue
        t = tpl.replace("{K}", str(k)).replace("{G}", str(gg)).replace("{H}", str(h)).replace("{c1}", c1(col))
        t = re.sub(r"\{i-(\d+)\}", lambda m: str(i - int(m.group(1))), t)
        texts[i] = t
    last = first + len(temps) - 1
    # products already fixed: the chain terms of the transcribed parts
    known = dict(stmts)
    known.update({i: t for i, t in texts.items() if not SLOT.search(t)})
    flat = []
    for i, t in texts.items():
        if SLOT.search(t):
            flat += [(sg, j) for sg, j in terms(SLOT.sub("", t)) if not first <= j <= last]
        elif temps[i - first] == FIXED or True:
            flat += [(sg, j) for sg, j in terms(t) if not first <= j <= last]
    full = []
    for sg, j in flat:
        if j >= 12624 and j in known and j < first:
            full += [(sg * s2, m) for s2, m in chainOf(j, known)]
        elif j < 12624:
            full.append((sg, j))
        elif j >= 12624 and j not in known:
            raise KeyError("t[%d] is not placed yet" % j)
    want = regionProducts(row, col)
    cancel = []
    rest = remainder(want, expandTerms(P, full), "row %d, column %d" % (row, col), cancel)
    CANCELLED[(row, col)] = cancel
    slots = []
    for i in sorted(texts):
        for m in SLOT.finditer(texts[i]):
            kind, n = m.group(1), int(m.group(2))
            slots.append((i, kind, n))
    budget = {}
    if reuse is not None:
        # The later column reads the first sums whole (with the transcribed
        # statements before them): they hold only products it needs too,
        # each no more often than it needs it.
        shared = dict(regionProducts(row, reuse[0]))
        before = []
        for i in sorted(texts):
            if i < slots[0][0] and temps[i - first] == FIXED:
                before += [(sg, j) for sg, j in terms(texts[i]) if not first <= j <= last]
        for key, c in expandTerms(P, before).items():
            shared[key] = shared.get(key, 0) - c
        for key, c in rest.items():
            sh = shared.get(key, 0)
            if sh and (sh > 0) == (c > 0):
                budget[key] = min(abs(c), abs(sh))
    have, lack = F.items(rest, set(budget))
    if budget:
        first_, later = [], []
        left = dict(budget)
        for it in have:
            if left.get(it[2], 0) > 0:
                left[it[2]] -= 1
                first_.append(it + (True,))
            else:
                later.append(it + (False,))
        have = first_ + later
    else:
        have = [it + (False,) for it in have]
    caps = [n for _, _, n in slots]
    mins = [n if kind in ("c", "cp") else (2 if kind in ("start", "startp") else 1) for _, kind, n in slots]
    if reuse is not None:
        common = sum(budget.values())
        left = common
        for q in range(reuse[1]):
            caps[q] = max(mins[q], min(caps[q], left - sum(mins[q + 1:reuse[1]])))
            left -= caps[q]
        if sum(mins[:reuse[1]]) > common:
            raise ValueError("row %d, column %d: too few products for column %d's head" % (row, col, reuse[0]))
    total = min(len(have), sum(caps))
    parts = sizes(total, caps, mins)
    if reuse is not None:
        # fill the shared sums first, up to what the later column can take
        while sum(parts[:reuse[1]]) < sum(caps[:reuse[1]]) and any(
                parts[q] > mins[q] for q in range(reuse[1], len(parts))):
            q = max(range(reuse[1], len(parts)), key=lambda q: parts[q] - mins[q])
            parts[q] -= 1
            r = min(range(reuse[1]), key=lambda r: parts[r] - caps[r])
            parts[r] += 1
    take, spare = have[:total], have[total:]
    for it in take:
        F.used.add(it[1])
    pool = list(take)
    chosen = []
    for slotNo, ((i, kind, n), cnt) in enumerate(zip(slots, parts)):
        if reuse is not None and slotNo < reuse[1]:
            src_ = [it for it in pool if it[3]]
            if len(src_) < cnt:
                raise ValueError("row %d, column %d: too few products for column %d's head" % (row, col, reuse[0]))
            if kind in ("cp", "startp", "start"):
                lead = [it for it in src_ if (it[0] > 0) == (kind != "start")][:1]
                items = lead + [it for it in src_ if it not in lead][:cnt - len(lead)]
            else:
                items = src_[:cnt]
        elif kind in ("cp", "startp", "start"):
            # a positive term leads ({start}: a negative one, as a Negation),
            # taken as early in the pool as possible
            pos_ = [it for it in pool if (it[0] > 0) == (kind != "start")][:cnt]
            lead = pos_[:1]
            rest_ = [it for it in pool if it not in lead][:cnt - len(lead)]
            items = lead + rest_
        else:
            items = pool[:cnt]
        for it in items:
            pool.remove(it)
        chosen.append(items)
    for (i, kind, n), items in zip(slots, chosen):
        items = [(it[0], it[1]) for it in items]
        if kind in ("start", "startp", "cp"):
            rep = sumText(None, items)
        else:
            rep = "".join((" - t[%d]" if sg < 0 else " + t[%d]") % j for sg, j in items)
        texts[i] = SLOT.sub(lambda m, r=rep: r, texts[i], count=1)
    assembly = [(it[0], "t[%d]" % it[1]) for it in spare] + [(sg, productName(key)) for sg, key in lack]
    if len(assembly) > 6:
        raise ValueError("row %d, column %d: %d products left to the assembly: %s"
                         % (row, col, len(assembly), ", ".join(t for _, t in assembly)))
    if lack:
        raise ValueError("row %d, column %d: no earlier temporary holds %s yet"
                         % (row, col, ", ".join(productName(key) for _, key in lack)))
    if (row, col) in OWN_COMPONENT:
        assembly.append((-1, "1.0"))
    return texts, last, assembly


# ---------------------------------------------------------------- link 49
LINK49_FIXED = statementTable("LINK49_FIXED")


WRITTEN_ENTRIES = [(170, 212, 12629), (170, 215, 12649), (170, 294, 12710), (170, 296, 12712),
                   (170, 298, 12714), (170, 299, 12716), (170, 300, 12718), (170, 302, 12720),
                   (170, 311, 12726), (170, 330, 12758), (171, 101, 12884), (171, 108, 12894),
                   (171, 294, 13072), (171, 311, 13091), (171, 330, 13123)]


def linkReads(first):
    """Which earlier temporaries a chain term of the link may be: link 48
    reads links 42 to 45 up to t[12070]; link 49 of link 42 only the four
    products t[11285], t[11332], t[11336], t[11338], links 43 to 46, and of
    link 47 four products."""
    if first < 12874:
        return lambda i: 11274 <= i <= 12070
    return lambda i: (i in (11285, 11332, 11336, 11338) or 11379 <= i <= 11621 or 11624 <= i < 12374
                      or i in (12375, 12379, 12380, 12387))


# Products of link 47 that link 49 reads by the layout's reads table.
NAMED_READS = {49: {12375, 12379, 12380, 12387}}


def buildLinks(report=False):
    """Both links' statements known so far, the entries' pieces and the
    assembly's terms, and the open groups."""
    src = earlierStatements()
    P = Products(src)
    F = Filler(P)
    stmts = dict(LINK48_FIXED)
    stmts.update(pathSums())
    stmts.update(hespos170())
    stmts.update(LINK49_FIXED)
    for text in stmts.values():
        for _, i in terms(text):
            F.used.add(i)
    entries, open_ = {}, {}
    # The columns the layout writes out in full: what their pieces leave to
    # the assembly.
    for row, col, last in WRITTEN_ENTRIES:
        F.allowed = linkReads(last)
        try:
            chain = []
            for sg, i in entryPieces(row, col, last):
                chain += [((1 if sg > 0 else -1) * s2, j) for s2, j in chainOf(i, stmts)]
            rest = remainder(regionProducts(row, col), expandTerms(P, chain),
                             "row %d, column %d" % (row, col), [])
            entries[(row, col)] = (last, assemblyTerms(F, rest))
        except (KeyError, ValueError) as e:
            open_[(row, col)] = str(e)
    groups = groupsRow170() + groupsRow170Far() + groupsRow171()
    for row, col, first, temps, reuse in groups:
        F.allowed = linkReads(first)
        F.named = NAMED_READS.get(48 if first < 12874 else 49, set())
        try:
            texts, last, asm = fillGroup(row, col, first, temps, reuse, stmts, P, F)
        except (KeyError, ValueError) as e:
            open_[(row, col)] = str(e)
            continue
        stmts.update(texts)
        entries[(row, col)] = (last, asm)
    if report:
        for key, why in sorted(open_.items()):
            print("row %d, column %d open: %s" % (key[0], key[1], why))
        for c in (48, 49):
            first, last = chunkRange(c)
            print("link %d: %d of 250 statements known" % (c, sum(1 for i in range(first, last + 1) if i in stmts)))
    return stmts, entries, open_


def entryPieces(row, col, last):
    """The signed pieces of entry (row, col) that the links hold, its last
    piece last: the assembly adds them and its own terms."""
    if (row, col) == (171, 108):     # its load factor stands between chain and load
        return [(1.0, 12887), (1.0, 12892), (6.0000000000000036, 12893), (1.0, 12894)]
    bus = COLBUS[col][0]
    if bus == "HESPOS3":
        return [(1.0, last - 1), (-1.0, last)]
    if bus == "GURTES3":
        return [(1.0, last - 3), (1.0, last - 2), (1.0, last)]
    if bus == "R_VEMS3":
        return [(1.0, last - 3), (1.0, last - 2), (6.0000000000000036, last - 1), (1.0, last)]
    return [(1.0, last)]
