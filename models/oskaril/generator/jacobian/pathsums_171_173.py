"""The path sums of rows 171 to 173 (links 50 to 52 of the network Jacobian
chain): the sums of the products along each path through line
TIRKOS3_VIRP_S3_1 and the junction, grouped as the rows read them, built
and checked on the rows of rows_171_173.py."""
import re

import datafiles  # noqa: E402 (its folder is on the path through the links' imports)
from chain_50_67 import CHUNK_SIZE, FIRST_CHUNK, FIRST_TEMP, SIX_SIXTHS, Parser, emit
from rows_171_173 import (DWEK, FIMR, GORP, MOKU_172, SERIES_1100, SERIES_NAME, SINGLE, SWITCHED,
                          TIRKOS3_COLUMNS, TIRKOS_BLOCKS, VELT_172, VIRP_LINES, _cConditional,
                          earlierLinksCode, earlierStatements, evalNode, generatedStatements, holderTerm,
                          modelRows, networkSlots, productHolders, regionProducts)


# ------------------------------------------------------------ rows 171 to 173: path sums
# Lines at each bus of the torn path (switch slot, Gs slot).
BUS_LINES = {
    "FIMRAS3": ((1100, 1128), (644, 672), (1214, 1242), (1252, 1280)),
    "DWEKAS3": ((644, 672), (80, 108), (118, 146), (796, 824), (492, 520)),
    "VELTUS3": ((80, 108), (42, 70), (270, 298), (340, 374)),
    "M_OKUS3": ((270, 298), (308, 330)),
    "HESPOS3": ((308, 330),),
    "GORPAS3": ((492, 520), (1214, 1242), (1252, 1280)),
}
# Voltage columns by bus: component -> (column, phase, imaginary part).
BUS_COLUMNS = {
    "FIMRAS3": (210, 208, 224, 209, 211, 221), "DWEKAS3": (218, 216, 225, 215, 217, 219),
    "VELTUS3": (349, 337, 344, 350, 343, 330), "M_OKUS3": (321, 315, 314, 320, 311, 316),
    "HESPOS3": (302, 300, 298, 299, 296, 294), "GORPAS3": (213, 207, 206, 214, 212, 220),
}


def columnComponent(bus, col):
    n = BUS_COLUMNS[bus].index(col)
    return n // 2, n % 2


class Expansion:
    """Temporaries of the earlier links as series x shunt products."""

    def __init__(self):
        self.src = dict(earlierStatements())
        self.memo = {}
        self.copies = {}
        for k, text in self.src.items():
            m = SWITCHED.match(text)
            if m:
                self.copies[k] = (int(m.group(3)), -1 if m.group(2) else 1)

    def of(self, k):
        """{(series, shunt): coefficient} of T[k], or None where T[k] is no
        signed sum of such products (or not known yet)."""
        if k in self.memo:
            return self.memo[k]
        self.memo[k] = None
        text = self.src.get(k)
        if text is not None:
            try:
                tree = Parser(re.sub(r"(^|\(|[-+*] )-(\d+\.\d+) \*", r"\1(-\2) *", text)).parse()
            except ValueError:
                return None
            self.memo[k] = self.node(tree)
        return self.memo[k]

    def node(self, n):
        kind = n[0]
        if kind == "ref":
            m = re.match(r"T\[(\d+)\]", n[1])
            return self.of(int(m.group(1))) if m else None
        if kind == "neg":
            e = self.node(n[1])
            return None if e is None else {key: -c for key, c in e.items()}
        if kind != "bin":
            return None
        op, a, b = n[1], n[2], n[3]
        if op == "*":
            for x, y in ((a, b), (b, a)):
                if x[0] == "ref" and re.match(r"w\[112[4-7]\]$", x[1]) and y[0] == "ref" \
                        and y[1].startswith("T["):
                    t = int(y[1][2:-1])
                    if t in self.copies:
                        s, sg = self.copies[t]
                        return {(int(x[1][2:-1]), s): sg}
                    return None
                if x[0] == "num" and float(x[1]) in (1.0, -1.0, 2.0, -2.0):
                    e = self.node(y)
                    return None if e is None else {key: c * int(float(x[1])) for key, c in e.items()}
            return None
        ea, eb = self.node(a), self.node(b)
        if ea is None or eb is None:
            return None
        out = dict(ea)
        for key, c in eb.items():
            out[key] = out.get(key, 0) + (c if op == "+" else -c)
            if out[key] == 0:
                del out[key]
        return out


def pathTerms(text, limit):
    """The signed earlier temporaries (below limit) standing as terms at the
    top level of a statement, with their factors 1, -1, 2 or -2."""
    out = []

    def walk(n, sign):
        if n[0] == "bin" and n[1] in "+-":
            walk(n[2], sign)
            walk(n[3], sign if n[1] == "+" else -sign)
        elif n[0] == "ref" and n[1].startswith("T[") and int(n[1][2:-1]) < limit:
            out.append((sign, int(n[1][2:-1])))
        elif n[0] == "bin" and n[1] == "*" and n[2][0] == "num" and n[3][0] == "ref" \
                and n[3][1].startswith("T[") and int(n[3][1][2:-1]) < limit \
                and float(n[2][1]) in (-1.0, 2.0, -2.0):
            out.append((sign * int(float(n[2][1])), int(n[3][1][2:-1])))
        elif n[0] == "neg":
            walk(n[1], -sign)
    walk(Parser(text).parse(), 1)
    return out


def termText(coef, k, front):
    if front:
        return {1: "T[%d]", -1: "(−1.0)·T[%d]", 2: "2.0·T[%d]", -2: "(−2.0)·T[%d]"}[coef] % k
    return {1: " + T[%d]", -1: " − T[%d]", 2: " + 2.0·T[%d]", -2: " − 2.0·T[%d]"}[coef] % k


def fillTerms(rest, ex, holders, capacity, before=None):
    """Signed terms for the product multiset rest: single products, and
    where they would not fit the capacity, earlier partial sums that lie
    wholly in rest (the largest first) in place of their products."""
    rest = dict(rest)
    out = []
    need = sum(abs(c) for c in rest.values()) - capacity
    if need > 0:
        cands = []
        for k, text in ex.src.items():
            if k in ex.copies or SINGLE.match(text) or (before is not None and k >= before):
                continue
            e = ex.of(k)
            if e and len(e) >= 2:
                cands.append((sum(abs(c) for c in e.values()), k, e))
        cands.sort(key=lambda c: (-c[0], c[1]))
        for size, k, e in cands:
            if need <= 0:
                break
            if size - 1 > need and any(s - 1 == need for s, _, _ in cands):
                continue
            for sg in (1, -1):
                if all(rest.get(key, 0) * sg * c > 0 and abs(rest[key]) >= abs(c) for key, c in e.items()):
                    out.append((sg, k))
                    need -= size - 1
                    for key, c in e.items():
                        rest[key] -= sg * c
                        if rest[key] == 0:
                            del rest[key]
                    break
    for key in sorted(rest):
        c = rest[key]
        if abs(c) == 2 and need > 0:
            # a product that stands twice, written 2.0 x T where the layout
            # has no room for both
            sg, k = holderTerm(holders, key, 1 if c > 0 else -1)
            out.append((2 * sg, k))
            need -= 1
            continue
        for _ in range(abs(c)):
            out.append(holderTerm(holders, key, 1 if c > 0 else -1))
    return out


# HESPOS3's third torn current component: the assembly subtracts 3.0 W F_c
# (W = Rm in row 172, Xm in row 173), F_c by component.
HESPOS3_F = {"V31im": 1293, "V31re": 1318, "V21re": 1340, "V21im": 1356, "V11im": 1371, "V11re": 1387}


def _g(row, bus, comp, fixed, open_, heads=None, unit=False, last=None):
    q, im = {"V11re": (0, 0), "V11im": (0, 1), "V21re": (1, 0), "V21im": (1, 1), "V31re": (2, 0),
             "V31im": (2, 1)}[comp]
    f = (-1, 1126 if row == 172 else 1127, HESPOS3_F[comp]) if bus == "HESPOS3" else None
    return dict(row=row, bus=bus, q=q, im=im, col=BUS_COLUMNS[bus][2 * q + im], fixed=fixed, f=f,
                open=open_, heads=heads, unit=unit, name="row %d, %s %s" % (row, bus, comp),
                last=last if last is not None else (open_[-1][0] if open_ else fixed[0]))


def slotCap(kind):
    return kind[3] if isinstance(kind, tuple) else {"front": 7, "cont": 6, "head3": 4}[kind]


def _links(first, n):
    return [(first + i, "cont") for i in range(n)]


# The column groups of rows 171 to 173 whose path sums are filled here:
# the fixed statements (their path terms count) and the open statements,
# "front" a new sum (up to seven terms), "cont" the previous statement and
# up to six terms, "head3" L + M + N3 and up to four terms (row 171, VELTUS3).
PATH_GROUPS = [
    _g(171, "VELTUS3", "V31re", [13145, 13146], [(13150, "head3")] + _links(13151, 2), (13146, 13147, 13149)),
    _g(171, "VELTUS3", "V21re", [13153], [(13157, "head3")] + _links(13158, 2), (13153, 13154, 13156)),
    _g(171, "VELTUS3", "V11re", [13145, 13170], [(13174, "head3")] + _links(13175, 2), (13170, 13171, 13173)),
    _g(171, "VELTUS3", "V21im", [13177], [(13181, "head3")] + _links(13182, 2), (13177, 13178, 13180)),
    _g(172, "GORPAS3", "V11im", [13288], _links(13289, 2)),
    _g(172, "GORPAS3", "V31re", [13313], _links(13314, 2)),
    _g(172, "GORPAS3", "V11re", [13317], _links(13318, 2)),
    _g(172, "GORPAS3", "V21im", [13321], _links(13322, 2)),
    _g(172, "GORPAS3", "V31im", [13351], _links(13352, 2)),
    _g(172, "FIMRAS3", "V21im", [13298], _links(13299, 3)),
    _g(172, "FIMRAS3", "V11re", [13303], _links(13304, 3)),
    _g(172, "FIMRAS3", "V31re", [13308], _links(13309, 3), unit=True),
    _g(172, "FIMRAS3", "V31im", [13355], _links(13356, 3)),
    _g(172, "FIMRAS3", "V21re", [13362], _links(13363, 3)),
    _g(172, "DWEKAS3", "V11im", [13334], [(13330, "front")] + _links(13331, 2), last=13334),
    _g(172, "DWEKAS3", "V31re", [13339], [(13335, "front")] + _links(13336, 2), last=13339),
    _g(172, "DWEKAS3", "V11re", [13344], [(13340, "front")] + _links(13341, 2), last=13344),
    _g(172, "DWEKAS3", "V31im", [13349], [(13345, "front")] + _links(13346, 2), last=13349),
    _g(172, "DWEKAS3", "V21re", [13370], [(13366, "front")] + _links(13367, 2), last=13370),
    _g(172, "VELTUS3", "V31im", [13401, 13403], _links(13404, 2)),
    _g(172, "VELTUS3", "V31re", [13425, 13427], _links(13428, 2)),
    _g(172, "VELTUS3", "V21re", [13430, 13432], _links(13433, 2)),
    _g(172, "VELTUS3", "V11re", [13445, 13447], _links(13448, 2)),
    _g(172, "VELTUS3", "V21im", [13450, 13452], _links(13453, 2)),
    _g(173, "GORPAS3", "V21re", [13555], _links(13556, 2)),
    _g(173, "GORPAS3", "V11im", [13559], _links(13560, 2)),
    _g(173, "GORPAS3", "V31re", [13584], _links(13585, 2)),
    _g(173, "GORPAS3", "V11re", [13588], _links(13589, 2)),
    _g(173, "GORPAS3", "V21im", [13592], _links(13593, 2)),
    _g(173, "GORPAS3", "V31im", [13622, 13624], [(13623, ("tmpl", "T[13622]", "", 6))], last=13624),
    _g(173, "FIMRAS3", "V11im", [13564], _links(13565, 3)),
    _g(173, "FIMRAS3", "V21im", [13569], _links(13570, 3)),
    _g(173, "FIMRAS3", "V11re", [13574], _links(13575, 3)),
    _g(173, "FIMRAS3", "V31re", [13579], _links(13580, 3)),
    _g(173, "FIMRAS3", "V31im", [13626], _links(13627, 3), unit=True),
    _g(173, "FIMRAS3", "V21re", [],
       [(13633, ("tmpl", "T[180]·T[11613]·0.5·T[13632] + 5.196152422706631·w[1127]·T[11864] − T[13056]", "", 1))]
       + _links(13634, 3)),
    _g(173, "DWEKAS3", "V21im", [13600], [(13595, "front")] + _links(13596, 2), last=13600),
    _g(173, "DWEKAS3", "V11im", [13605], [(13601, "front")] + _links(13602, 2), last=13605),
    _g(173, "DWEKAS3", "V31re", [13610], [(13606, "front")] + _links(13607, 2), last=13610),
    _g(173, "DWEKAS3", "V11re", [13615], [(13611, "front")] + _links(13612, 2), last=13615),
    _g(173, "DWEKAS3", "V31im", [13620], [(13616, "front")] + _links(13617, 2), last=13620),
    _g(173, "DWEKAS3", "V21re", [13641], [(13637, "front")] + _links(13638, 2), last=13641),
    _g(172, "HESPOS3", "V31im", [13372], []),
    _g(172, "HESPOS3", "V31re", [13373], []),
    _g(172, "HESPOS3", "V21re", [13375, 13374], []),
    _g(172, "HESPOS3", "V21im", [13377, 13376], []),
    _g(172, "HESPOS3", "V11im", [13378, 13376], []),
    _g(172, "HESPOS3", "V11re", [13379, 13374], []),
    _g(173, "HESPOS3", "V31im", [13643], []),
    _g(173, "HESPOS3", "V31re", [], [(13644, ("tmpl", "T[127]·T[1267]·0.5·T[13642]·T[1300]",
                                               " + 5.196152422706631·w[1127]·T[1308]", 2))]),
    _g(173, "HESPOS3", "V21re", [], [(13645, ("tmpl", "", " + T[127]·T[1267]·0.5·T[13642]·T[1322]"
                                               " + 5.196152422706631·w[1127]·T[1332]", 2))]),
    _g(173, "HESPOS3", "V21im", [], [(13646, ("tmpl", "", " + T[127]·T[1267]·0.5·T[13642]·T[1342]"
                                               " + 5.196152422706631·w[1127]·T[1350]", 2))]),
    _g(173, "HESPOS3", "V11im", [13647], []),
    _g(173, "HESPOS3", "V11re", [], [(13648, ("tmpl", "", " + T[127]·T[1267]·0.1111111111111111·T[13642]·T[1375]"
                                               " + 5.196152422706631·w[1127]·T[1382]", 2))]),
] + [
    _g(173, "M_OKUS3", comp, [],
       [(a, ("tmpl", "T[94]·T[1407]·%s·T[13649]·T[%d]" % (h, d), " + 6.0000000000000036·T[13498]·T[%d]" % e, 1)),
        (a + 1, ("tmpl", "T[%d] + T[%d]" % (a, f), "", 5))])
    for comp, a, h, d, e, f in (("V21re", 13652, "0.5", 1439, 1449, 13093),
                                ("V11im", 13654, "0.1111111111111111", 1460, 1467, 13097),
                                ("V31im", 13656, "0.5", 1479, 1487, 13100),
                                ("V21im", 13658, "0.5", 1499, 1507, 13103),
                                ("V11re", 13660, "0.1111111111111111", 1514, 1521, 13106))
] + [_g(173, "M_OKUS3", "V31re", [13650, 13651], [], last=13651)] + [
    _g(173, "VELTUS3", comp, [],
       [(l, ("tmpl", "T[64]·T[1584]·%s·T[13668]·T[%d]" % (h, d), "", 1)),
        (l + 2, ("tmpl", "T[%d] + T[%d] + T[%d]" % (l, l + 1, n3), "", 4))] + _links(l + 3, 2))
    for comp, l, h, d, n3 in (("V11im", 13674, "0.1111111111111111", 1608, 13127),
                              ("V31re", 13693, "0.5", 1687, 13149),
                              ("V21re", 13698, "0.5", 1707, 13156),
                              ("V11re", 13713, "0.1111111111111111", 1765, 13173),
                              ("V21im", 13718, "0.5", 1783, 13180))
] + [_g(173, "VELTUS3", "V31im", [13669, 13671, 13672, 13673], [], last=13673)]


def unknownTerms(ks):
    """Why written-out terms are no path terms: not placed yet, or placed by
    their link's generator as something other than series x shunt
    products (a statement of an earlier row that the column cannot take)."""
    gen = generatedStatements()
    waits = sorted(set(k for k in ks if k not in gen))
    other = sorted(set(k for k in ks if k in gen))
    parts = []
    if waits:
        parts.append("waits for T[%s] of the links being written" % "], T[".join(map(str, waits)))
    if other:
        parts.append("reads %s, generated as no sum of series x shunt products (%s)"
                     % (", ".join("T[%d]" % k for k in other), "; ".join("T[%d] = %s" % (k, gen[k]) for k in other)))
    return ", ".join(parts)


def loadTermTemporaries():
    """The earlier temporaries that a head reads as its F term (3.0 x z x F_c
    of the bus's load), which are no path terms."""
    out = set()
    for table, pos in ((GORP, (1, 3)), (FIMR, (1, 3)), (DWEK, (10, 12)), (VELT_172, (5,)), (MOKU_172, (5,))):
        for row in table:
            for p in pos:
                if row[p]:
                    out.add(int(re.search(r"T\[(\d+)\]", row[p]).group(1)))
    return out | {12620, 13048, 13056, 13090, 13093, 13097, 13100, 13103, 13106, 13120}


def fillPathGroups(cs, report):
    """Fills the open statements of each group from the region rule, where
    every path term its fixed statements hold is known; returns the
    assembly's terms of each filled entry."""
    ex = Expansion()
    holders = productHolders()
    fTerms = loadTermTemporaries()
    entries = {}
    for gr in PATH_GROUPS:
        want = regionProducts(gr["row"], gr["q"], gr["im"], BUS_LINES[gr["bus"]])
        got = {}
        unknown = []
        for k in gr["fixed"]:
            for sg, t in pathTerms(cs.stmt[k], FIRST_TEMP + CHUNK_SIZE * (FIRST_CHUNK - 1)):
                if t in fTerms:
                    continue
                e = ex.of(t)
                if e is None:
                    unknown.append(t)
                    continue
                for key, c in e.items():
                    got[key] = got.get(key, 0) + sg * c
        if unknown:
            report.append("%s: %s" % (gr["name"], unknownTerms(unknown)))
            BLOCKED.add(chunkOf(gr["last"]))
            continue
        rest = {}
        clash = []
        for key in set(want) | set(got):
            d = want.get(key, 0) - got.get(key, 0)
            if d and (want.get(key, 0) == 0 or d * want[key] < 0):
                clash.append("%s * w[%d] %d times (the region rule %d)"
                             % (SERIES_NAME[key[0]], key[1], got.get(key, 0), want.get(key, 0)))
            if d:
                rest[key] = d
        if clash:
            # a written-out term that holds a product the column has not (a
            # producer placed for another column): the column's sums take the
            # product back
            report.append("%s: its written-out terms hold %s, taken back in its sums"
                          % (gr["name"], ", ".join(sorted(clash))))
        fTerm = []
        if gr["f"]:
            fk = fTermHolder(gr["f"][1], gr["f"][2])
            if fk is None:
                report.append("%s: waits for the term 3.0 x %s x T[%d] of the links being written"
                              % (gr["name"], SERIES_NAME[gr["f"][1]], gr["f"][2]))
                BLOCKED.add(chunkOf(gr["last"]))
                continue
            fTerm = [(gr["f"][0], fk)]
        if not gr["open"]:
            entries[(gr["row"], gr["col"])] = (gr["last"], fTerm + [holderTerm(holders, key, 1 if c > 0 else -1)
                                                                    for key in sorted(rest)
                                                                    for c in [rest[key]] * abs(rest[key])])
            if len(entries[(gr["row"], gr["col"])][1]) > 5 or clash:
                report.append("%s: %d terms left to the assembly%s" % (gr["name"], len(entries[(gr["row"], gr["col"])][1]),
                              " (its written-out terms hold %s)" % ", ".join(sorted(clash)) if clash else ""))
                del entries[(gr["row"], gr["col"])]
                BLOCKED.add(chunkOf(gr["last"]))
            continue
        capacity = sum(slotCap(kind) for _, kind in gr["open"]) + (4 if gr["unit"] else 5) - len(fTerm)
        try:
            # partial sums of this share's own earlier statements count too
            for k, text in cs.stmt.items():
                if k not in ex.src and text != "CHECKED":
                    ex.src[k] = text
            terms = fillTerms(rest, ex, holders, capacity, min(i for i, _ in gr["open"]))
        except KeyError as e:
            report.append("%s: %s" % (gr["name"], e.args[0]))
            continue
        forms = set(emit(Parser(t).parse()) for t in cs.stmt.values() if t != "CHECKED")
        for turn in range(len(terms)):
            stmts, asm = placeTerms(gr, terms[turn:] + terms[:turn])
            if stmts is None or not any(emit(Parser(s.split("=", 1)[1]).parse()) in forms for s in stmts):
                break
        if stmts is None:
            report.append("%s: %s" % (gr["name"], asm))
            continue
        for text in stmts:
            cs.statements(text)
        entries[(gr["row"], gr["col"])] = (gr["last"], fTerm + asm)
    return entries


def placeTerms(gr, terms):
    """Cuts the terms into the open statements, counted from the end: the
    assembly's five (four and the constant where the entry has a unit
    term), six for each continuing link, the front link the rest."""
    slots = gr["open"]
    n = len(terms)
    sizes = [slotCap(kind) for _, kind in slots]
    asm = (4 if gr["unit"] else 5) - (1 if gr["f"] else 0)
    sizes[0] = n - asm - sum(sizes[1:])
    while sizes[0] < 1 and asm > 0:
        asm -= 1
        sizes[0] += 1
    if not 1 <= sizes[0] <= slotCap(slots[0][1]):
        return None, "%d terms do not fit the layout" % n
    out = []
    pos = 0
    prev = None
    for (idx, kind), size in zip(slots, sizes):
        part = terms[pos:pos + size]
        pos += size
        suffix = ""
        if kind == "front" or (isinstance(kind, tuple) and kind[1] == ""):
            text = termText(part[0][0], part[0][1], True) + "".join(termText(c, k, False) for c, k in part[1:])
            suffix = kind[2] if isinstance(kind, tuple) else ""
        else:
            if kind == "head3":
                head = "T[%d] + T[%d] + T[%d]" % gr["heads"]
            elif isinstance(kind, tuple):
                head, suffix = kind[1], kind[2]
            else:
                head = "T[%d]" % (gr["fixed"][-1] if prev is None else prev)
            text = head + "".join(termText(c, k, False) for c, k in part)
        out.append("T[%d] = %s%s" % (idx, text, suffix))
        prev = idx
    return out, terms[pos:]


def checkRegionRule(cases):
    """The region rule against the model: for each (row, column, bus), the
    coefficient of every product of a series value of line FIMRAS3_VOKUS3_0
    with a shunt value of a line at the buses of the torn path, as the
    mixed difference of the derivative of the model's row (every such
    product 0.0 but the one tested), equals regionProducts."""
    import random
    if not cases:
        return
    rows = sorted(set(r for r, _, _ in cases))
    value, _ = modelRows(rows)
    slots = networkSlots()
    lines = sorted(set(l for ls in BUS_LINES.values() for l in ls) | set(VIRP_LINES))
    rnd = random.Random(171)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for sw, y in lines:
        w0[sw] = 1.0
        for s in range(y, y + 4):
            w0[s] = 0.0
    for z in SERIES_1100:
        w0[z] = 0.0

    def d(w, col, h=1e-5):
        hi, lo = list(w), list(w)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        a, b = value(hi), value(lo)
        return {r: (a[r] - b[r]) / (2 * h) for r in rows}
    cols = sorted(set(c for _, c, _ in cases))
    for z in SERIES_1100:
        wz = list(w0)
        wz[z] = 1.0
        ref = {col: d(wz, col) for col in cols}
        for sw, y in lines:
            for s in range(y, y + 4):
                ws = list(wz)
                ws[s] = 1.0
                for col in cols:
                    got = d(ws, col)
                    for row, c2, bus in cases:
                        if c2 != col:
                            continue
                        q, im = columnComponent(bus, col)
                        want = regionProducts(row, q, im, BUS_LINES[bus]).get((z, s), 0)
                        mixed = got[row] - ref[col][row]
                        if abs(mixed - want) > 1e-4:
                            raise ValueError("row %d, column %d: %s * w[%d] has coefficient %r in the "
                                             "model, the region rule %d" % (row, col, SERIES_NAME[z], s, mixed, want))


def checkPathGroups(cs, entries):
    """Each filled entry's path terms (its fixed and filled statements and
    the assembly's terms), expanded to series x shunt products, against the
    region rule."""
    ex = Expansion()
    fTerms = loadTermTemporaries()
    first = FIRST_TEMP + CHUNK_SIZE * (FIRST_CHUNK - 1)
    for gr in PATH_GROUPS:
        key = (gr["row"], gr["col"])
        if key not in entries:
            continue
        got = {}
        for k in gr["fixed"] + [i for i, _ in gr["open"]]:
            for sg, t in pathTerms(cs.stmt[k], first):
                if t in fTerms:
                    continue
                for p, c in ex.of(t).items():
                    got[p] = got.get(p, 0) + sg * c
        for n, (sg, t) in enumerate(entries[key][1]):
            if gr["f"] and n == 0:
                continue    # HESPOS3's F term
            for p, c in ex.of(t).items():
                got[p] = got.get(p, 0) + sg * c
        got = {p: c for p, c in got.items() if c}
        if got != regionProducts(gr["row"], gr["q"], gr["im"], BUS_LINES[gr["bus"]]):
            raise datafiles.entry_stop("%s: the path terms do not add up to the region rule" % gr["name"],
                                       gr["fixed"] + [i for i, _ in gr["open"]], key)


def tirkosEntries():
    """Rows 172 and 173, TIRKOS3 voltage columns: (row, column) -> (the
    block's result, the five products of line TIRKOS3_VIRP_S3_1 the
    assembly adds)."""
    holders = productHolders()
    held = {k: (z, y, sg) for (z, y), hs in holders.items() for k, sg in hs}
    out = {}
    for row in (171, 172, 173):
        for comp, idx, last in TIRKOS_BLOCKS[row]:
            col, q, im = TIRKOS3_COLUMNS[comp]
            rest = dict(regionProducts(row, q, im, VIRP_LINES[2:]))
            sign, k = (-1 if last.startswith("−") else 1), int(last.split("[")[1][:-1])
            z, y, sg = held[k]
            rest[(z, y)] -= sign * sg
            terms = [holderTerm(holders, key, 1 if c > 0 else -1) for key in sorted(rest)
                     for c in [rest[key]] * abs(rest[key])]
            out[(row, col)] = (idx[-1], terms)
    return out


ROW_NOTES = {}
# Links with an entry of rows 171 to 173 that cannot be formed yet.
BLOCKED = set()


def chunkOf(k):
    return (k - FIRST_TEMP) // CHUNK_SIZE + 1


def checkEntries(cs, entries, units, provisional=False):
    """Every entry whose temporaries can all be evaluated now (the links it
    reads are generated, its own statements tabulated): the
    last piece, the assembly's terms and the constant against central
    differences of the model's row through the whole torn part, every
    switch on. Returns the entries checked."""
    import random
    first = FIRST_TEMP + CHUNK_SIZE * (FIRST_CHUNK - 1)
    src = earlierStatements() if provisional else generatedStatements()
    memo = {}

    gen = generatedStatements()

    def ready(k):
        # a temporary whose value this evaluation knows: through every
        # statement it reads, down to the torn part
        if k < FIRST_TEMP:
            return True
        if k < first and k not in src and k not in gen:
            return False
        if k < first:
            if k not in memo:
                memo[k] = False
                memo[k] = all(ready(int(t)) for t in re.findall(r"T\[(\d+)\]", gen.get(k) or src[k]))
            return memo[k]
        if k not in memo:
            memo[k] = False
            memo[k] = k in cs.stmt and all(ready(int(t)) for t in re.findall(r"T\[(\d+)\]", cs.stmt[k]))
        return memo[k]
    todo = {key: v for key, v in entries.items() if ready(v[0]) and all(ready(k) for _, k in v[1])}
    if not todo:
        return []
    rows = sorted(set(r for r, _ in todo))
    value, torn = modelRows(rows)
    slots = networkSlots()
    links = earlierLinksCode(FIRST_CHUNK - 1)
    rnd = random.Random(1731)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    env = torn(w0)
    w, T = env["w"], env["T"]
    exec(links, {"T": T, "w": w})
    if provisional:
        # the other generators' statements of links not generated yet, as
        # their position tables give them; generated links that read them
        # are run again (three rounds settle the links 45 to 49 between them)
        for _ in range(3):
            for k in sorted(src):
                if k not in gen and k >= FIRST_TEMP:
                    T[k] = eval(_cConditional(src[k]), {"T": T, "w": w})
            exec(links, {"T": T, "w": w})
    for k in sorted(cs.stmt):
        if ready(k):
            T[k] = evalNode(Parser(cs.stmt[k]).parse(), w, T)
    for (row, col), (last, asm) in sorted(todo.items()):
        h = 1e-6
        hi, lo = list(w0), list(w0)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        fd = (value(hi)[row] - value(lo)[row]) / (2 * h)
        got = T[last] + sum(float(sg) * T[k] for sg, k in asm) - (1.0 if (row, col) in units else 0.0)
        if abs(got - fd) > 1e-6 * max(1.0, abs(fd)):
            raise datafiles.entry_stop("entry (%d, %d): %r, central difference of the model's row %r"
                                       % (row, col, got, fd), [last] + [k for _, k in asm], (row, col))
    return sorted(todo)


# GURTES3 and R_VEMS3 in rows 172 and 173: the entries the assembly forms
# from the written-out statements, the F term of the earlier links
# (3.0 x z x F_c, subtracted in row 172 with z = Xm, added in row 173 with
# z = Rm) and the rest of the column's products. Per component: F_c and the
# statements of each row (the piece, the others the assembly adds, with R_VEMS3's
# S_r E_c taken 6.0000000000000036 times).
BUS_LINES["GURTES3"] = ((796, 824),)
BUS_LINES["R_VEMS3"] = ((118, 146), (42, 70))
BUS_COLUMNS["GURTES3"] = (111, 120, 112, 121, 110, 101)
BUS_COLUMNS["R_VEMS3"] = (116, 118, 114, 117, 115, 108)
WRITTEN_LOAD_ENTRIES = [
    # bus, component, F_c, row 172 (piece, [(coefficient, index)]), row 173 (the same)
    ("GURTES3", "V31im", 5841, (13233, [(1, 13236)]), (13509, [(1, 13510)])),
    ("GURTES3", "V31re", 5887, (13243, [(1, 13244)]), (13517, [(1, 13518)])),
    ("GURTES3", "V11re", 5904, (13245, [(1, 13246)]), (13519, [(1, 13520)])),
    ("GURTES3", "V21re", 5926, (13247, [(1, 13248)]), (13521, [(1, 13522)])),
    ("GURTES3", "V11im", 5985, (13271, [(1, 13272)]), (13543, [(1, 13544)])),
    ("GURTES3", "V21im", 6003, (13273, [(1, 13274)]), (13545, [(1, 13546)])),
    ("R_VEMS3", "V31im", 2707, (13238, [(1, 13241), (SIX_SIXTHS, 13242)]), (13512, [(1, 13515), (SIX_SIXTHS, 13516)])),
    ("R_VEMS3", "V21re", 2737, (13251, [(1, 13252), (SIX_SIXTHS, 13253)]), (13524, [(1, 13525), (SIX_SIXTHS, 13526)])),
    ("R_VEMS3", "V31re", 2756, (13255, [(1, 13256), (SIX_SIXTHS, 13257)]), (13528, [(1, 13529), (SIX_SIXTHS, 13530)])),
    ("R_VEMS3", "V11re", 2770, (13259, [(1, 13260), (SIX_SIXTHS, 13261)]), (13532, [(1, 13533), (SIX_SIXTHS, 13534)])),
    ("R_VEMS3", "V21im", 2789, (13264, [(1, 13265), (SIX_SIXTHS, 13266)]), (13536, [(1, 13537), (SIX_SIXTHS, 13538)])),
    ("R_VEMS3", "V11im", 2802, (13268, [(1, 13269), (SIX_SIXTHS, 13270)]), (13540, [(1, 13541), (SIX_SIXTHS, 13542)])),
]
COMPONENTS = {"V11re": (0, 0), "V11im": (0, 1), "V21re": (1, 0), "V21im": (1, 1), "V31re": (2, 0), "V31im": (2, 1)}


def fTermHolder(z, f):
    """The earlier temporary that holds 3.0 x z x F_c (as one product or as
    3.0 times a temporary z x F_c), or None."""
    src = earlierStatements()
    inner = set(k for k, t in src.items() if t in ("w[%d] * T[%d]" % (z, f), "T[%d] * w[%d]" % (f, z)))
    for k, t in sorted(src.items()):
        if t in ("(3.0 * w[%d]) * T[%d]" % (z, f), "3.0 * w[%d] * T[%d]" % (z, f)):
            return k
        m = re.match(r"^3\.0 \* T\[(\d+)\]$", t)
        if m and int(m.group(1)) in inner:
            return k
    return None


def loadEntries(cs, report):
    """The GURTES3 and R_VEMS3 entries of rows 172 and 173: (row, column) ->
    (piece, [(coefficient, index)] the assembly adds)."""
    ex = Expansion()
    holders = productHolders()
    first = FIRST_TEMP + CHUNK_SIZE * (FIRST_CHUNK - 1)
    out = {}
    for bus, comp, f, e172, e173 in WRITTEN_LOAD_ENTRIES:
        q, im = COMPONENTS[comp]
        col = BUS_COLUMNS[bus][2 * q + im]
        for row, (piece, more), z, sf in ((172, e172, 1127, -1), (173, e173, 1126, 1)):
            fk = fTermHolder(z, f)
            if fk is None:
                report.append("row %d, %s %s: waits for the F term 3.0 x %s x T[%d]"
                              % (row, bus, comp, SERIES_NAME[z], f))
                BLOCKED.add(chunkOf(piece))
                continue
            got = {}
            unknown = []

            def flat(k, sign):
                # path terms of k, through this share's own partial sums
                out_ = []
                for sg, t in pathTerms(cs.stmt[k], 1 << 30):
                    if t >= first:
                        out_ += flat(t, sign * sg)
                    else:
                        out_.append((sign * sg, t))
                return out_
            for k in [piece] + [k for _, k in more]:
                for sg, t in flat(k, 1):
                    e = ex.of(t)
                    if e is None:
                        unknown.append(t)
                        continue
                    for key, c in e.items():
                        got[key] = got.get(key, 0) + sg * c
            if unknown:
                report.append("row %d, %s %s: %s" % (row, bus, comp, unknownTerms(unknown)))
                BLOCKED.add(chunkOf(piece))
                continue
            want = regionProducts(row, q, im, BUS_LINES[bus])
            rest = {key: want.get(key, 0) - got.get(key, 0) for key in set(want) | set(got)}
            clash = sorted("%s * w[%d]" % (SERIES_NAME[key[0]], key[1]) for key in got
                           if got[key] and want.get(key, 0) * got[key] <= 0)
            if clash:
                report.append("row %d, %s %s: its written-out terms hold %s, which the column has not "
                              "(the producers' placement is to be settled)" % (row, bus, comp, ", ".join(clash)))
                BLOCKED.add(chunkOf(piece))
                continue
            terms = [holderTerm(holders, key, 1 if c > 0 else -1) for key in sorted(rest)
                     for c in [rest[key]] * abs(rest[key])]
            asm = list(more) + [(sf, fk)] + terms
            if len(asm) > 5 + (len(more) > 1):
                raise datafiles.entry_stop("row %d, %s %s: %d terms left to the assembly" % (row, bus, comp, len(asm)),
                                           [piece] + [k for _, k in more], (row, col))
            out[(row, col)] = (piece, asm)
    return out
