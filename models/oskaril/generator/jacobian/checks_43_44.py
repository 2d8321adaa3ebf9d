"""The checks of links 43 and 44 of the network Jacobian chain against the
model's own rows (its torn part and residuals), for generate_chunks_37_44.py."""
import re

import chainlinks  # its folder is on the path through links_37_38
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)
from links_37_38 import cToPython, parse
from links_42_43 import evalTree, link43Fixed, loadDerivative, loadFixture
from links_44 import (DIRECT1100, DWEKAS3_LINES, DWEKAS3_PRODUCTS, DWEKAS3_SLOTS, DWEKAS_ENTRY, GORPAS_ENTRY,
                      LINK44_COL215, LINK44_COL217_219, LINK44_ENTRY, LINK44_LOADS, LINK44_SUMS, LINK44_VOKUS,
                      LINK45_COL225, PROD1100, ROW168_C, SERIES_NAMES, SHORT1100, VOK_COLS, earlierLinks,
                      link43Gorpas, link43Mirror, link43Shunts, link44Fixed, modelW, tornRow168, vokusEntry)


def entry_reads(last, rest):
    """The temporaries an entry reads: its last statement, then its terms
    (a temporary or a text)."""
    return [last] + sum(([i] if isinstance(i, int) else datafiles.temporaries(i) for _, i in rest), [])


def checkLink44Full():
    """Every load column of links 43 and 44 in full (the load terms with
    their checked powers and divisions on the torn part's own
    temporaries, the line products, the assembly's terms) against central
    differences of the model's row at a random point."""
    import random
    row = tornRow168()
    rnd = random.Random(3)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b in (644, 1100, 1214, 1252, 492):
        w0[b] = 1.0
    w, T = tornRow168(True)(w0)
    T[4786], T[4788], T[4795], T[4793], T[4800], T[4804] = w[523], w[522], w[520], w[521], -w[521], -w[523]
    T[6005], T[6007], T[6010], T[6012], T[6021], T[6025] = w[674], -w[673], w[672], -w[675], w[675], w[673]
    T[11367] = 0.8660254037844386 * w[1125] + w[1126]
    st = dict(link43Fixed())
    for i, v in link43Gorpas().items():
        st.setdefault(i, (v[0], None))
    sh, _ = link43Shunts()
    for i, v in sh.items():
        st.setdefault(i, (v if isinstance(v, str) else v[0], None))
    for part in (link44Fixed(), LINK44_SUMS, LINK44_COL215, LINK44_COL217_219):
        for i, text in part.items():
            st[i] = (text, None)
    for i in sorted(st):
        if i < 11480:
            continue
        text, chk = st[i]
        if chk is None:
            T[i] = evalTree(parse(text), w, T)
            continue
        a, b = evalTree(parse(chk[0]), w, T), evalTree(parse(chk[2]), w, T)
        r = a ** b if chk[4] == "pow" else a / b
        T[i] = r if chk[5] is None else r * evalTree(parse(chk[5]), w, T)
    h = 1e-6
    entries = dict(GORPAS_ENTRY)
    entries.update(LINK44_ENTRY)
    slots = {206: 1521, 207: 1520, 208: 1508, 209: 1510, 210: 1507, 211: 1511, 212: 1523,
             213: 1519, 214: 1522, 220: 1524, 221: 1512, 224: 1509}
    for col, slot in sorted(slots.items()):
        hi, lo = list(w0), list(w0)
        hi[slot] += h
        lo[slot] -= h
        fd = -(row(hi) - row(lo)) / (2 * h)
        last, rest = entries[col]
        val = T[last] + sum(sg * (T[i] if isinstance(i, int) else evalTree(parse(i), w, T)) for sg, i in rest)
        if abs(val - fd) > 1e-8 * max(1.0, abs(fd)) * 100:
            raise datafiles.entry_stop("link 44: row 168, column %d is %r, central difference of the model's row %r"
                                       % (col, val, fd), entry_reads(last, rest))


def checkLink44Fimras():
    """Columns 208 to 211, 221 and 224: the coefficient of every product
    of a series value of line FIMRAS3_VOKUS3_0 with a shunt admittance of
    a line at FIMRAS3 in the link's last sum plus the assembly's terms
    equals the mixed difference of the derivative of the model's row
    (the load terms, which hold no shunt admittance, drop out)."""
    import random
    row = tornRow168()
    lines = {644: "FIMRAS3_DWEKAS3_1", 1100: "FIMRAS3_VOKUS3_0", 1214: "GORPAS3_FIMRAS3_0",
             1252: "GORPAS3_FIMRAS3_1", 492: "DWEKAS3_GORPAS3_1"}
    rnd = random.Random(208)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b in lines:
        w0[b] = 1.0
    stmts = {i: text for i, (text, check) in link43Fixed().items() if check is None}
    stmts.update({i: v[0] for i, v in link43Gorpas().items()})
    sh, _ = link43Shunts()
    stmts.update({i: (v if isinstance(v, str) else v[0]) for i, v in sh.items()})
    stmts.update(link44Fixed())
    stmts.update(LINK44_SUMS)
    stmts.update(LINK44_COL215)
    order = sorted(i for i in stmts if i >= 11378)
    parsed = {i: parse(stmts[i]) for i in order}

    def chunkValue(w, last, rest):
        T = [0.0] * 13000
        T[4786], T[4788], T[4795], T[4793], T[4800], T[4804] = w[523], w[522], w[520], w[521], -w[521], -w[523]
        T[6005], T[6007], T[6010], T[6012], T[6021], T[6025] = w[674], -w[673], w[672], -w[675], w[675], w[673]
        for i in order:
            T[i] = evalTree(parsed[i], w, T)
        return T[last] + sum(sg * (T[i] if isinstance(i, int) else evalTree(parse(i), w, T)) for sg, i in rest)

    def dRow(w, slot, h=1e-5):
        hi, lo = list(w), list(w)
        hi[slot] += h
        lo[slot] -= h
        return -(row(hi) - row(lo)) / (2 * h)
    for col, slot in ((208, 1508), (209, 1510), (210, 1507), (211, 1511), (221, 1512), (224, 1509)):
        last, rest = LINK44_ENTRY[col]
        for b, name in lines.items():
            for k in range(4):
                for z in (1124, 1125, 1126, 1127):
                    mixed = []
                    for dz, dy in ((1, 1), (1, 0), (0, 1), (0, 0)):
                        w = list(w0)
                        w[z] += dz
                        w[b + 28 + k] += dy
                        mixed.append(dRow(w, slot))
                    want = mixed[0] - mixed[1] - mixed[2] + mixed[3]
                    w = [0.0] * 3000
                    for bb in lines:
                        w[bb] = 1.0
                    w[z] = w[b + 28 + k] = 1.0
                    got = chunkValue(w, last, rest)
                    if abs(got - want) > 1e-4:
                        raise datafiles.entry_stop("link 44: row 168, column %d: %s x shunt slot %d of %s is %r, model %r"
                                                   % (col, SERIES_NAMES[z], b + 28 + k, name, got, want), entry_reads(last, rest))


def checkLink44DwekasProducts():
    """The coefficient table above against the mixed differences of the
    derivative of the model's row (series value x shunt slot b + 28 + k,
    k = Gs, Bs, Gm, Bm), over the lines at DWEKAS3 and the lines at
    FIMRAS3 and GORPAS3 that must not enter."""
    import random
    row = tornRow168()
    lines = dict(DWEKAS3_LINES)
    lines.update({156: "MURVES3_DWEKAS3_1", 194: "MURVES3_DWEKAS3_2", 1100: "FIMRAS3_VOKUS3_0",
                  1214: "GORPAS3_FIMRAS3_0", 1252: "GORPAS3_FIMRAS3_1"})
    rnd = random.Random(215)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b in lines:
        w0[b] = 1.0
    series = {v: k for k, v in SERIES_NAMES.items()}
    kinds = ("Gs", "Bs", "Gm", "Bm")

    def dRow(w, slot, h=1e-5):
        hi, lo = list(w), list(w)
        hi[slot] += h
        lo[slot] -= h
        return -(row(hi) - row(lo)) / (2 * h)
    for col, slot in sorted(DWEKAS3_SLOTS.items()):
        want = {}
        for term in DWEKAS3_PRODUCTS[col].split(", "):
            c, z, y = term.split()
            want[(series[z], kinds.index(y))] = int(c)
        for b, name in sorted(lines.items()):
            for k in range(4):
                for z in (1124, 1125, 1126, 1127):
                    m = []
                    for dz, dy in ((1, 1), (1, 0), (0, 1), (0, 0)):
                        w = list(w0)
                        w[z] += dz
                        w[b + 28 + k] += dy
                        m.append(dRow(w, slot))
                    got = m[0] - m[1] - m[2] + m[3]
                    exp = want.get((z, k), 0) if b in DWEKAS3_LINES else 0
                    if abs(got - exp) > 1e-4:
                        raise ValueError("link 44: row 168, column %d: %s x %s of %s is %r in the model, table %d"
                                         % (col, SERIES_NAMES[z], kinds[k], name, got, exp))


def checkLink44DwekasFull():
    """Row 168's DWEKAS3 columns in full (the DWEKAD load terms on the
    pieces of links 21 and 22, the line products, the assembly's terms;
    column 225 with link 45's written-out statements) against central
    differences of the model's row, the torn part and links 1 to 43
    evaluated on the same point."""
    import random
    row = tornRow168()
    rnd = random.Random(217)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b in list(DWEKAS3_LINES) + [156, 194, 1100, 1214, 1252]:
        w0[b] = 1.0
    w, T = tornRow168(True)(w0)
    T = list(T) + [0.0] * (20000 - len(T))
    for i, st in sorted(earlierLinks(43).items()):
        if isinstance(st, tuple) and st[0] in ("pow", "div"):
            a, b = evalTree(st[1], w, T), evalTree(st[2], w, T)
            r = a ** b if st[0] == "pow" else a / b
            T[i] = r if st[3] is None else r * evalTree(st[3], w, T)
        else:
            T[i] = evalTree(st, w, T)
    stmts = {}
    for part in (link44Fixed(), LINK44_SUMS, LINK44_COL215, LINK44_COL217_219, LINK45_COL225):
        stmts.update(part)
    for i in sorted(stmts):
        T[i] = evalTree(parse(stmts[i]), w, T)
    h = 1e-6
    for col, (last, entry) in sorted(DWEKAS_ENTRY.items()):
        hi, lo = list(w0), list(w0)
        hi[DWEKAS3_SLOTS[col]] += h
        lo[DWEKAS3_SLOTS[col]] -= h
        fd = -(row(hi) - row(lo)) / (2 * h)
        val = T[last if last is not None else 11876]
        val += sum(sg * (T[i] if isinstance(i, int) else evalTree(parse(i), w, T)) for sg, i in entry[4:])
        if abs(val - fd) > 1e-6 * max(1.0, abs(fd)):
            raise datafiles.entry_stop("link 44: row 168, column %d is %r, central difference of the model's row %r"
                                       % (col, val, fd), entry_reads(last if last is not None else 11876, entry[4:]))


def checkLink44Col215():
    """The DWEKAS3 columns' sums (215 to 219, and 225 with link 45's
    written-out continuation) expanded down to products of a series value
    with a switched shunt value, against the product table checked above."""
    src = {k: rhs.replace("T[", "t[") for k, rhs in chainlinks.plain_temporaries(range(1, 44)).items()}
    src.update(link44Fixed())
    src.update(LINK44_SUMS)
    src.update(LINK44_COL215)
    src.update(LINK44_COL217_219)
    src.update(LINK45_COL225)
    series = {"w[%d]" % k: v for k, v in SERIES_NAMES.items()}
    kinds = ("Gs", "Bs", "Gm", "Bm")
    sw = re.compile(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : \((-?)\(?w\[(\d+)\]\)?\)\)")
    term = re.compile(r"\s*([+-]?)\s*t\[(\d+)\]")

    def product(text, path=()):
        m = re.fullmatch(r"(w\[112[4-7]\]) \* t\[(\d+)\]", text)
        if not m:
            return None
        n = sw.fullmatch(src.get(int(m.group(2)), ""))
        if n is None:
            raise Unexpandable("%s is no product with a switched shunt value" % text, path)
        b, k = int(n.group(1)), int(n.group(3)) - int(n.group(1)) - 28
        if b not in DWEKAS3_LINES or not 0 <= k < 4:
            raise Unexpandable("%s is no product with a line at DWEKAS3" % text, path)
        return {(series[m.group(1)], DWEKAS3_LINES[b], kinds[k]): -1 if n.group(2) else 1}

    def expand(i, path=()):
        if isinstance(i, str):
            return product(i, path)
        path += (i,)
        text = src[i]
        p = product(text, path)
        if p is not None:
            return p
        pos, out = 0, {}
        while pos < len(text):
            m = term.match(text, pos)
            if not m:
                raise Unexpandable("t[%d] = %s is no signed sum" % (i, text), path)
            if int(m.group(2)) not in src:
                raise Unexpandable("t[%d] reads t[%s], no sum or product of the links" % (i, m.group(2)), path)
            for key, c in expand(int(m.group(2)), path).items():
                out[key] = out.get(key, 0) + (-c if m.group(1) == "-" else c)
            pos = m.end()
        return out
    for col, (last, entry) in sorted(DWEKAS_ENTRY.items()):
        if last is not None:
            head = "t[%d] - t[%d] + t[%d] + " % (entry[0][1], entry[1][1], entry[2][1])
            if not (src[last].startswith(head) and src[last].endswith(" + t[%d]" % entry[3][1])):
                raise datafiles.entry_stop("link 44: t[%d] does not hold the line terms of (168, %d)" % (last, col),
                                           [last])
        got = {}
        for sg, i in entry:
            try:
                held = expand(i)
            except Unexpandable as e:
                # the statement the expansion went through last that a data
                # line gives read something else than the products
                raise datafiles.entry_stop("link 44: column %d: %s" % (col, e), e.path[::-1]) from None
            for key, c in held.items():
                got[key] = got.get(key, 0) + sg * c
        want = {}
        for line in DWEKAS3_LINES.values():
            for t in DWEKAS3_PRODUCTS[col].split(", "):
                c, z, y = t.split()
                want[(z, line, y)] = int(c)
        got = {k: v for k, v in got.items() if v}
        if got != want:
            raise datafiles.entry_stop("link 44: column %d sums %r, model %r"
                                       % (col, sorted(set(got.items()) - set(want.items())),
                                          sorted(set(want.items()) - set(got.items()))),
                                       ([last] if last is not None else [])
                                       + [x[1] for x in entry if isinstance(x[1], int)])


class Unexpandable(ValueError):
    """A statement of an entry that is no sum of the products it checks;
    path is the statements the expansion went through to it."""

    def __init__(self, what, path):
        super().__init__(what)
        self.path = list(path)


def checkLink44Gorpas():
    """Columns 212, 213, 214 and 220 of row 168 without the load terms
    (the load inputs held at zero), against central differences of the
    model's row through the three lines at GORPAS3."""
    import random
    order = (list(range(504, 510)) + list(range(1232, 1238)) + list(range(1226, 1232))
             + list(range(1264, 1270)) + list(range(1118, 1124)) + list(range(1112, 1118)))
    texts, m625 = modelW(order)
    code = [(k, compile(cToPython(texts[k]), "w%d" % k, "eval")) for k in order]
    cm = compile(cToPython(m625), "mt625", "eval")
    rnd = random.Random(212)
    w = [rnd.uniform(-1.0, 1.0) for _ in range(3000)]
    for sw in (1100, 1214, 1252, 492):
        w[sw] = 1.0
    T = [0.0] * 13000
    T[4786], T[4788], T[4795], T[4793], T[4800], T[4804] = w[523], w[522], w[520], w[521], -w[521], -w[523]
    stmts = {i: text for i, (text, check) in link43Fixed().items() if check is None}
    stmts.update({i: v[0] for i, v in link43Gorpas().items()})
    stmts.update(link44Fixed())
    stmts.update(LINK44_SUMS)
    stmts.update(LINK44_COL215)
    for i in sorted(stmts):
        if i >= 11378:
            T[i] = datafiles.value(i, evalTree, parse(stmts[i]), w, T)

    def row(v):
        v = list(v)
        for k, c in code:
            v[k] = eval(c, {"w": v})
        return eval(cm, {"w": v})
    h = 1e-6
    for col, slot in ((212, 1523), (213, 1519), (214, 1522), (220, 1524)):
        hi, lo = list(w), list(w)
        hi[slot] += h
        lo[slot] -= h
        fd = -(row(hi) - row(lo)) / (2 * h)
        last, rest = LINK44_ENTRY[col]
        val = T[last] + sum(sg * (T[i] if isinstance(i, int) else evalTree(parse(i), w, T)) for sg, i in rest)
        if abs(val - fd) > 1e-7 * max(1.0, abs(fd)):
            raise datafiles.entry_stop("link 44: row 168, column %d is %r without load terms, central difference %r"
                                       % (col, val, fd), entry_reads(last, rest))


def checkLink44Switched():
    """t[11852] and t[11854] against the phase-1 row of complex Z Ym':
    for VOKUS3 V[3, 1].im the real part of j (Zs Ym + Zm Ys + Zm Ym) is
    -t[11852], for V[2, 1].re its real part is -t[11854]."""
    import random
    rnd = random.Random(44)
    w = [rnd.uniform(-1.0, 1.0) for _ in range(3000)]
    fixed = link44Fixed()
    for sw in (1.0, 0.0, -0.0, float("nan")):
        w[1100] = sw
        rs, xs, rm, xm, gs, bs, gm, bm = w[1124:1132]
        zs, zm, ys, ym = complex(rs, xs), complex(rm, xm), complex(gs, bs), complex(gm, bm)
        c = zs * ym + zm * ys + zm * ym
        for idx, want in ((11852, -(1j * c).real), (11854, -c.real)):
            got = evalTree(parse(fixed[idx]), w, [0.0])
            if sw == 0.0:
                if got != 0.0 or str(got) != "0.0":
                    raise datafiles.entry_stop("link 44: t[%d] is %r with the switch at %r" % (idx, got, sw), [idx])
            elif abs(got - want) > 1e-12:
                raise datafiles.entry_stop("link 44: t[%d] is %r, complex Z Y gives %r" % (idx, got, want), [idx])


def checkLink44Loads():
    """dIm and dRe of link 44's written-out load columns against central
    differences of the load currents."""
    w, T, loads = loadFixture()
    T += [0.0] * 1000
    for i, text in sorted(link44Fixed().items()):
        T[i] = evalTree(parse(text), w, T)
    for col, (bus, ph, im, dIm, dRe) in sorted(LINK44_LOADS.items()):
        fdRe, fdIm = loadDerivative(loads[bus], ph, im)
        for name, val, fd_ in (("dRe", T[dRe], fdRe), ("dIm", T[dIm], fdIm)):
            if abs(val - fd_) > 1e-6 * max(1.0, abs(fd_)):
                raise datafiles.entry_stop("link 44: %s of %s column %d is %r, central difference %r"
                                           % (name, bus, col, val, fd_), [dRe, dIm])


def checkLink43Mirror():
    out, reads = link43Mirror()
    # The row's written-out statements.
    want = {11381: "((((6.0000000000000036 * t[11367]) * t[5819]) - t[11378]) + t[11379]) + t[11380]",
            11382: "t[5829] * w[1125]", 11383: "t[5831] * t[11367]",
            11385: "(((t[331] * t[5835]) * 0.5) * t[11384]) * t[5805]",
            11406: "(((t[392] * t[2688]) * 0.5) * t[11405]) * t[2686]"}
    for k, text in want.items():
        if out[k] != text:
            raise datafiles.entry_stop("link 43: t[%d] = %s, not %s" % (k, out[k], text), [k])
    count = {}
    for r in reads:
        c = 0 if r < 874 else (r - 874) // 250 + 1
        count[c] = count.get(c, 0) + 1
    if (count.get(1), count.get(8), count.get(20), count.get(21)) != (6, 21, 11, 16):
        raise datafiles.entry_stop("link 43: row 168's load columns read %r" % count, reads)


def checkLink43Shunts():
    """Row 168's VOKUS3 columns against central differences of the model's
    own row: the path through I' and the direct term separately."""
    import random
    exprs, mt625 = modelW(range(1112, 1118))

    rnd = random.Random(1100)
    out, Y = link43Shunts()
    base = [0.0] * 2000
    for s in list(range(1118, 1132)) + list(range(1495, 1501)) + list(range(1507, 1513)):
        base[s] = rnd.uniform(-1.0, 1.0)
    base[1100] = 1.0

    def cexpr(e):
        # the model's C text to Python: (networkIsZero(x) ? a : b) -> (a if x == 0 else b)
        e = e.replace("T(0.0)", "0.0")
        while "networkIsZero" in e:
            i = e.index("(networkIsZero(")
            j = e.index(")", i + 15)
            cond = e[i + 15:j]
            q = e.index("?", j)
            depth, p = 0, q + 1
            while True:
                ch = e[p]
                if ch == '(':
                    depth += 1
                elif ch == ')':
                    depth -= 1
                elif ch == ':' and depth == 0:
                    break
                p += 1
            a = e[q + 1:p]
            depth, r = 0, p + 1
            while True:
                ch = e[r]
                if ch == '(':
                    depth += 1
                elif ch == ')':
                    if depth == 0:
                        break
                    depth -= 1
                r += 1
            b = e[p + 1:r]
            e = e[:i] + "((%s) if %s == 0.0 else (%s))" % (a, cond, b) + e[r + 1:]
        return e
    pyI = {k: cexpr(v) for k, v in exprs.items()}
    pyM = cexpr(mt625)

    def mt(w, wI):
        v = list(w)
        for k in range(1112, 1118):
            v[k] = eval(pyI[k], {"w": wI})
        return eval(pyM, {"w": v})
    T = [0.0] * 12000
    for i in sorted(out):
        T[i] = evalTree(parse(out[i][0]), base, T)
    T[11493] = evalTree(parse(link43Fixed()[11493][0]), base, T)
    h = 1e-6
    for col, n in VOK_COLS.items():
        if col not in SHORT1100:
            continue
        hi, lo = list(base), list(base)
        hi[1495 + n] += h
        lo[1495 + n] -= h
        viaI = -(mt(base, hi) - mt(base, lo)) / (2 * h)
        direct = -(mt(hi, base) - mt(lo, base)) / (2 * h)
        terms = [(-cs, PROD1100[(z, Y[k][n])]) for k, (z, cs) in enumerate(ROW168_C)]
        minusP = sum(s * T[i] for s, i in terms)
        if abs(minusP - viaI) > 1e-7 or abs(-T[DIRECT1100[col]] - direct) > 1e-7:
            raise datafiles.entry_stop("link 43: row 168, column %d: %r %r against %r %r"
                                       % (col, minusP, -T[DIRECT1100[col]], viaI, direct), [i for _, i in terms] + [DIRECT1100[col]])
        short = T[SHORT1100[col]]
        if abs(short - (terms[3][0] * T[terms[3][1]] + terms[4][0] * T[terms[4][1]])) > 0:
            raise datafiles.entry_stop("link 43: short sum of column %d" % col,
                                       [SHORT1100[col], terms[3][1], terms[4][1]])
    # the written-out sums of the later links read these places as meant
    for col, (a, b) in ((222, (11489, 11491)), (223, (11504, 11505))):
        n = VOK_COLS[col]
        terms = [(-cs, PROD1100[(z, Y[k][n])]) for k, (z, cs) in enumerate(ROW168_C)]
        if (terms[3], terms[4]) != ((1, a), (-1, b)):
            raise datafiles.entry_stop("link 43: column %d's short sum reads %r" % (col, (terms[3], terms[4])), [a, b])
    if out[11493][0] != link43Fixed()[11493][0]:
        raise datafiles.entry_stop("link 43: the direct term of column 188 is not t[11493] as written", [11493])


def checkLink43Gorpas():
    """Columns 206 and 207 of row 168 without the load terms, against
    central differences of the model's row through the three lines."""
    import random
    order = (list(range(504, 510)) + list(range(1232, 1238)) + list(range(1226, 1232))
             + list(range(1264, 1270)) + list(range(1118, 1124)) + list(range(1112, 1118)))
    texts, m625 = modelW(order)
    code = [(k, compile(cToPython(texts[k]), "w%d" % k, "eval")) for k in order]
    cm = compile(cToPython(m625), "mt625", "eval")
    rnd = random.Random(206)
    w = [rnd.uniform(-1.0, 1.0) for _ in range(3000)]
    for s in (1100, 1214, 1252, 492):
        w[s] = 1.0
    T = [0.0] * 12000
    T[4786], T[4788], T[4795], T[4793], T[4800], T[4804] = w[523], w[522], w[520], w[521], -w[521], -w[523]
    fixed = link43Fixed()
    out = link43Gorpas()
    for i in sorted(out):
        if i in (11555, 11593):
            continue
        T[i] = evalTree(parse(out[i][0]), w, T)
    T[11543] = evalTree(parse(fixed[11543][0]), w, T)
    T[11583] = evalTree(parse(fixed[11583][0]), w, T)
    # the load statements without their load terms
    T[11544], T[11584] = T[11543], T[11583]
    for i in (11555, 11564, 11593, 11599):
        T[i] = evalTree(parse(out[i][0]), w, T)

    def row(v):
        v = list(v)
        for k, c in code:
            v[k] = eval(c, {"w": v})
        return eval(cm, {"w": v})
    h = 1e-6
    got = {}
    for col, slot in ((206, 1521), (207, 1520)):
        hi, lo = list(w), list(w)
        hi[slot] += h
        lo[slot] -= h
        fd = -(row(hi) - row(lo)) / (2 * h)
        last, rest = GORPAS_ENTRY[col]
        val = T[last] + sum(s * (T[i] if isinstance(i, int) else evalTree(parse(i), w, T))
                            for s, i in rest)
        if abs(val - fd) > 1e-7 * max(1.0, abs(fd)):
            raise datafiles.entry_stop("link 43: row 168, column %d is %r without load terms, central difference %r"
                                       % (col, val, fd), entry_reads(last, rest))


def checkLink44Vokus():
    """Entries (168, 222) and (168, 223) (the short sums, the other -P
    terms and the switched Z Y terms) and link 43's four VOKUS3 entries
    against central differences of the model's row."""
    import random
    row = tornRow168()
    rnd = random.Random(222)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b in (1100, 1214, 1252, 644, 492):
        w0[b] = 1.0
    w, T = tornRow168(True)(w0)
    T = list(T) + [0.0] * (20000 - len(T))
    sh, _ = link43Shunts()
    stmts = {i: (v if isinstance(v, str) else v[0]) for i, v in sh.items()}
    stmts[11493] = link43Fixed()[11493][0]
    fixed = link44Fixed()
    for i in (11851, 11852, 11853, 11854):
        stmts[i] = fixed[i]
    for i in sorted(stmts):
        T[i] = evalTree(parse(stmts[i]), w, T)
    h = 1e-6
    cases = {col: (short, vokusEntry(col, short, direct)) for col, (short, direct) in LINK44_VOKUS.items()}
    for col, short in SHORT1100.items():
        cases[col] = (short, vokusEntry(col, short, DIRECT1100[col]))
    for col, (short, rest) in sorted(cases.items()):
        slot = 1495 + VOK_COLS[col]
        hi, lo = list(w0), list(w0)
        hi[slot] += h
        lo[slot] -= h
        fd = (row(hi) - row(lo)) / (2 * h)
        # the row is V_VOKUS3 - ... - mt[625]: V[1, 1].re adds 1.0
        want = (1.0 if col == 196 else 0.0) - fd
        val = (1.0 if col == 196 else 0.0) + T[short] + sum(sg * T[i] for sg, i in rest)
        if abs(val - want) > 1e-7 * max(1.0, abs(want)):
            raise datafiles.entry_stop("row 168, column %d is %r, central difference of the model's row %r" % (col, val, want),
                                       [short] + [i for _, i in rest])
