#!/usr/bin/env python3
"""Writes jacobianchunk37.cpp .. jacobianchunk44.cpp, links 37 to 44 of the
network Jacobian chain (modelTemps[9874] to [11873]).

Statements are data: transcribed ones are kept in the
model's own notation and parsed here; the rest are derived and placed by a
small scheduler around the fixed ones (each item goes where it is first
needed, the inputs of a fixed statement are drawn forward when its index
comes near):

- line runs (links 37, 38): the series-branch equation of each line, the
  derivative through the p-end current Y (Vp + Vn) - In and the direct term
  Z Y Vp;
- rows 156 and 157 of line VOKUS3_ZAVUNS3_0 (links 38, 39): its n-end
  current is the torn balance at ZAVUNS3, so a voltage component of a bus
  sees -Z Y_L of every line L whose balance it passes, plus the load terms
  of the loads whose solved current components (I[2].re with weight
  6.0000000000000036, I[1].im with 3.0) reach the row;
- the ZAVUND load block (link 39) with its checked powers and divisions and
  the model's operand texts.

Links whose statements are not generated yet stay pass-through links. Also
writes the position table of the temporaries (data/chunks_37_44.tsv):
meaning, and for the last temporary of an entry the entry's form.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import cpp, expr, paths  # noqa: E402

# The generated links live apart from their generators, the tables in data/.
GENERATED, DATA = paths.JACOBIAN_GENERATED, paths.JACOBIAN_DATA

FIRST, LAST = 37, 44
# Links 45 to 49 have generators of their own (generate_chunks_45.py,
# generate_chunks_46_47.py, generate_chunks_48_49.py).
LAST_OWN = 44


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


# ---------------------------------------------------------------- expressions
# Nodes: ('t', k) ('w', s) ('c', text) ('neg', e) ('sw', s, e) (op, a, b),
# read and printed by the shared library (its trees are mapped to these).
PARSER = expr.Parser(fold_negative=True)
STYLE = cpp.Style(negation="bare", negative_literal="bare", switch="operand")
ZERO = ("num", "0.0")


def fromTree(node):
    kind = node[0]
    if kind == "num":
        return ("c", node[1])
    if kind in ("t", "w"):
        return node
    if kind == "neg":
        return ("neg", fromTree(node[1]))
    if kind in ("+", "-", "*"):
        return (kind, fromTree(node[1]), fromTree(node[2]))
    switched = expr.switched(node)
    if switched is not None and switched[0][0] == "w":
        return ("sw", switched[0][1], fromTree(switched[1]))
    raise ValueError("unexpected %r" % (node,))


def toTree(e):
    kind = e[0]
    if kind == "c":
        return ("num", e[1])
    if kind == "sw":
        return ("cond", ("w", e[1]), ZERO, ZERO, toTree(e[2]))
    if kind == "neg":
        return ("neg", toTree(e[1]))
    if kind in ("+", "-", "*"):
        return (kind, toTree(e[1]), toTree(e[2]))
    return e


def parse(text):
    return fromTree(PARSER.parse(text))


def emit(e, top=True):
    return cpp.expression(toTree(e), STYLE, top)


def reads(e, kind):
    if e[0] == 'check':
        yield from reads(e[2], kind)
        yield from reads(e[4], kind)
        if e[6] is not None:
            yield from reads(e[6], kind)
        return
    if e[0] == kind:
        yield e[1]
    if e[0] in ('neg',):
        yield from reads(e[1], kind)
    elif e[0] == 'sw':
        if kind == 'w':
            yield e[1]
        yield from reads(e[2], kind)
    elif e[0] in ('+', '-', '*'):
        yield from reads(e[1], kind)
        yield from reads(e[2], kind)


# ---------------------------------------------------------------- line runs
SERIES = ('Rs', 'Xs', 'Rm', 'Xm')
SHUNT = ('Gs', 'Bs', 'Gm', 'Bm')


class Line:
    def __init__(self, name, b, rows0, inCols, pCols, nCols, opposite=()):
        self.name, self.b, self.row0 = name, b, rows0
        self.inCols, self.pCols, self.nCols = inCols, pCols, nCols
        self.opposite = set(opposite)
        self.slot = {n: b + 24 + i for i, n in enumerate(SERIES + SHUNT)}

    def wexpr(self, text):
        """A six-product text over slot names, switched by the line's flag."""
        for n, s in self.slot.items():
            text = re.sub(r"\b%s\b" % n, "w[%d]" % s, text)
        return ('sw', self.b, parse(text))


# D classes: the direct term of +Z Y Vp, held with the sign that cancels P.
D_FORMS = {
    'nReMd_a': "Xs*Bs - Rs*Gs + Xm*Bm - Rm*Gm + Xm*Bm - Rm*Gm",
    'ImMd': "Rs*Bs + Xs*Gs + Rm*Bm + Xm*Gm + Rm*Bm + Xm*Gm",
    'nReMd_3': "((Xm*Bm - Rm*Gm)*2.0 + Xs*Bs) - Rs*Gs",
    'nImMd': "-(Rs*Bs + Xs*Gs + Rm*Bm + Xm*Gm + Rm*Bm + Xm*Gm)",
    'nReMd_b': "Xm*Bm - Rm*Gm + Xm*Bm - Rm*Gm + Xs*Bs - Rs*Gs",
    'nReMd_c': "Xm*Bm - Rm*Gm + Xs*Bs - Rs*Gs + Xm*Bm - Rm*Gm",
    'ImMo_12': "Rs*Bm + Xs*Gm + Rm*Bm + Xm*Gm + Rm*Bs + Xm*Gs",
    'ImMo_3': "Rm*Bs + Xm*Gs + Rm*Bm + Xm*Gm + Rs*Bm + Xs*Gm",
    'nImMo_12': "-(Rs*Bm + Xs*Gm + Rm*Bs + Xm*Gs + Rm*Bm + Xm*Gm)",
    'nImMo_3': "-(Rm*Bm + Xm*Gm + Rm*Bs + Xm*Gs + Rs*Bm + Xs*Gm)",
    'nReMo_1': "Xs*Bm - Rs*Gm + Xm*Bs - Rm*Gs + Xm*Bm - Rm*Gm",
    'nReMo_2': "Xm*Bs - Rm*Gs + Xs*Bm - Rs*Gm + Xm*Bm - Rm*Gm",
    'nReMo_3': "Xm*Bm - Rm*Gm + Xm*Bs - Rm*Gs + Xs*Bm - Rs*Gm",
}
D_MEANING = {
    'nReMd_a': "-Re M[k][k]", 'ImMd': "Im M[k][k]", 'nReMd_3': "-Re M[k][k]",
    'nImMd': "-Im M[k][k]", 'nReMd_b': "-Re M[k][k]", 'nReMd_c': "-Re M[k][k]",
    'ImMo_12': "Im M[k][m]", 'ImMo_3': "Im M[k][m]", 'nImMo_12': "-Im M[k][m]",
    'nImMo_3': "-Im M[k][m]", 'nReMo_1': "-Re M[k][m]", 'nReMo_2': "-Re M[k][m]",
    'nReMo_3': "-Re M[k][m]",
}


def dClass(k, part, m, p):
    if m == k:
        if part == 0 and p == 0:
            return 'nReMd_a' if k < 2 else 'nReMd_3'
        if part == 0 and p == 1:
            return 'ImMd' if k < 2 else None
        if part == 1 and p == 0:
            return 'nImMd' if k < 2 else None
        return 'nReMd_b' if k < 2 else 'nReMd_c'
    if p == part:
        return 'nReMo_%d' % (k + 1)
    if part == 0:
        return 'ImMo_12' if k < 2 else 'ImMo_3'
    return 'nImMo_12' if k < 2 else 'nImMo_3'


def pTerms(line, row, m, p):
    """Signed products (sign, series name, switched name) of the derivative
    of a row through the p-end current with respect to voltage component
    (m, p); the value P of the entry rule (imaginary rows held positive)."""
    k, part = divmod(row - line.row0, 2)
    opp = row in line.opposite and m == k
    terms = []
    for mm in [k] + [x for x in range(3) if x != k]:
        zr = 'Rs' if mm == k else 'Rm'
        zi = 'Xs' if mm == k else 'Xm'
        g = 'Gs' if mm == m else 'Gm'
        bb = 'Bs' if mm == m else 'Bm'
        if part == 0 and p == 0:
            t = [(-1, zr, g), (1, zi, bb)]
        elif part == 0 and p == 1:
            t = [(-1, zr, '-' + bb), (1, zi, g)]
        elif not opp and p == 0:
            t = [(1, zr, bb), (1, zi, g)]
        elif not opp:
            t = [(1, zr, g), (1, zi, '-' + bb)]
        elif p == 0:
            t = [(1, zr, '-' + bb), (-1, zi, g)]
        else:
            t = [(-1, zr, g), (1, zi, bb)]
        terms += t
    return terms


def positiveFirst(terms):
    for i, t in enumerate(terms):
        if t[0] > 0:
            return [t] + terms[:i] + terms[i + 1:]
    raise ValueError("no positive term")


def pValue(line, row, m, p):
    k, part = divmod(row - line.row0, 2)
    opp = row in line.opposite and m == k
    rel = "M[%d][%d]" % (k + 1, m + 1)
    base = {(0, 0): "-Re ", (0, 1): "Im ", (1, 0): "Im ", (1, 1): "Re "}[(part, p)] + rel
    if opp:
        base = ("-" + base) if not base.startswith('-') else base[1:]
    return base


def lineRun(line, first, size, pins, shares=(), dupTarget=None):
    """Schedules a line run of `size` statements from index `first`.
    pins: index -> (key, expression text or None). Returns the statements
    [(index, tree, key)] and the entry map."""
    rows = [line.row0 + i for i in range(6)]
    # Walk the entries row by row, columns ascending.
    demands = []          # keys in order of need
    entries = {}          # (row, col) -> description
    seenP = {}
    candidates = []
    for row in rows:
        k, part = divmod(row - line.row0, 2)
        cols = []
        for idx in range(6):
            m, p = divmod(idx, 2)
            cols.append((line.inCols[idx], 'I', m, p))
            cols.append((line.pCols[idx], 'P', m, p))
            cols.append((line.nCols[idx], 'N', m, p))
        for col, kind, m, p in sorted(cols):
            if kind == 'I':
                if p == 1 and part == 0:
                    key = ('neg', 'Xs' if m == k else 'Xm')
                    demands.append(key)
                    entries[(row, col)] = ('neg', key)
                else:
                    entries[(row, col)] = ('direct', None)
                continue
            base = ('P', row, m, p)
            if base not in seenP:
                seenP[base] = kind
                key = base + ('1',)
            else:
                candidates.append((row, col, base))
                key = ('dupof', base, row, col)
            demands.append(key)
            d = None
            if kind == 'P':
                d = dClass(k, part, m, p)
                if d is not None:
                    demands.append(('D', d))
            entries[(row, col)] = (kind, key, d, m, p)
    return rows, demands, entries, candidates


def buildLineRun(line, first, size, pins, shares, extraStatements, emitCount=None,
                 sumsOnlyBefore=None):
    rows, demands, entries, candidates = lineRun(line, first, size, pins)
    # Decide which second occurrences get a sum of their own.
    base = set()
    for key in demands:
        if key[0] != 'dupof':
            base.add(key)
    nNeg = len({k for k in base if k[0] == 'neg'})
    nD = len({k for k in base if k[0] == 'D'})
    nP = len({k for k in base if k[0] == 'P'})
    fixed = 6 + 24 + nNeg + nD + nP + extraStatements
    dups = size - fixed
    chosen = set()
    for row, col, b in candidates:
        if len(chosen) >= dups:
            break
        if (row, col) in shares:
            continue
        chosen.add((row, col))
    if len(chosen) != dups:
        raise ValueError("%s: cannot place %d extra sums" % (line.name, dups))
    # Resolve keys and dependencies.
    order = []
    seen = set()

    def sumTerms(key):
        _, row, m, p, variant = key
        terms = positiveFirst(pTerms(line, row, m, p))
        if variant != '1':
            terms = positiveFirst(list(reversed(terms)))
        return terms

    def need(key):
        if key in seen:
            return
        if key[0] == 'P':
            for _, z, s in sumTerms(key):
                need(('prod', z, s))
        elif key[0] == 'prod':
            need(('sw', key[2]))
        seen.add(key)
        order.append(key)

    resolved = {}
    for key in demands:
        if key[0] == 'dupof':
            _, b, row, col = key
            if (row, col) in chosen:
                k2 = b + ('2:%d' % col,)
            else:
                k2 = b + ('1',)
            resolved[(row, col)] = k2
            need(k2)
        else:
            need(key)
    for (row, col), e in entries.items():
        if e[0] in ('P', 'N'):
            if e[1][0] == 'P':
                resolved[(row, col)] = e[1]
    # Pins: index -> key (or ('text', ...)).
    pinnedKeys = {v[0]: i for i, v in pins.items() if v[0] is not None}
    queue = [k for k in order if k not in pinnedKeys]
    placed = {}
    statements = []
    deps = {}
    for key in order:
        if key[0] == 'P':
            deps[key] = [('prod', z, s) for _, z, s in sumTerms(key)]
        elif key[0] == 'prod':
            deps[key] = [('sw', key[2])]
        else:
            deps[key] = []
    last = first + size
    for idx in range(first, last):
        if idx in pins:
            key, text = pins[idx]
            if key is not None:
                for d in deps.get(key, []):
                    if d not in placed:
                        raise ValueError("%s: pin t[%d] %s needs %s first" % (line.name, idx, key, d))
            placed[key] = idx
            statements.append((idx, key, text))
            continue
        pick = None
        for j, key in enumerate(queue):
            # Up to the link boundary only sums fill the open places, so the
            # next link reads just the products and values pinned here.
            if sumsOnlyBefore is not None and idx < sumsOnlyBefore and key[0] not in ('P', 'D'):
                continue
            if all(d in placed for d in deps[key]):
                pick = j
                break
        if pick is None:
            raise ValueError("%s: nothing ready at t[%d]" % (line.name, idx))
        key = queue.pop(pick)
        placed[key] = idx
        statements.append((idx, key, None))
    if queue:
        raise ValueError("%s: %d items left over" % (line.name, len(queue)))
    out = []
    for idx, key, text in statements:
        if text is not None:
            tree = parse(text)
        elif key[0] == 'neg':
            tree = ('*', ('c', '-1.0'), ('w', line.slot[key[1]]))
        elif key[0] == 'sw':
            n = key[1]
            tree = ('sw', line.b, ('neg', ('w', line.slot[n[1:]])) if n.startswith('-') else ('w', line.slot[n]))
        elif key[0] == 'prod':
            tree = ('*', ('w', line.slot[key[1]]), ('t', placed[('sw', key[2])]))
        elif key[0] == 'D':
            tree = line.wexpr(D_FORMS[key[1]])
        elif key[0] == 'P':
            tree = None
            for sign, z, s in sumTerms(key):
                term = ('t', placed[('prod', z, s)])
                tree = term if tree is None else (('+' if sign > 0 else '-'), tree, term)
        else:
            raise ValueError(key)
        out.append((idx, tree, key))
    # Meanings and the entries each temporary serves.
    serves = {}
    for (row, col), e in sorted(entries.items()):
        if e[0] == 'neg':
            serves.setdefault(placed[e[1]], []).append("(%d, %d) = T" % (row, col))
        elif e[0] in ('P', 'N'):
            pk = resolved[(row, col)]
            pIdx = placed[pk]
            k, part = divmod(row - line.row0, 2)
            realForm = part == 0 or (row in line.opposite and e[3] == k)
            own = e[3] == k and e[4] == part
            if e[0] == 'N':
                if realForm:
                    form = "T - 1.0" if own else "T"
                else:
                    form = "-1.0 - T" if own else "-T"
                serves.setdefault(pIdx, []).append("(%d, %d) = %s" % (row, col, form))
            else:
                d = e[2]
                if d is None:
                    dt = "written-out direct term"
                else:
                    dt = "T[%d]" % placed[('D', d)]
                if realForm:
                    form = ("1.0 + T - %s" if own else "T - %s") % dt
                else:
                    form = ("1.0 - (%s + T)" if own else "-(%s + T)") % dt
                serves.setdefault(pIdx, []).append("(%d, %d) = %s" % (row, col, form))
                if d is not None:
                    serves.setdefault(placed[('D', d)], []).append("(%d, %d)" % (row, col))
    meanings = {}
    for idx, tree, key in out:
        if key is None:
            what = "extra product term of the line run"
        elif key[0] == 'partial':
            what = "partial sum %s" % key[1]
        elif key[0] == 'neg':
            what = "-%s" % key[1]
        elif key[0] == 'sw':
            what = "switched %s" % key[1]
        elif key[0] == 'prod':
            what = "%s * switched %s" % (key[1], key[2])
        elif key[0] == 'D':
            what = "direct term D = switched %s" % D_MEANING[key[1]]
        elif key[0] == 'P':
            _, row, m, p, variant = key
            k = (row - line.row0) // 2
            what = "P of row %d, component V[%d].%s: %s" % (
                row, m + 1, 're' if p == 0 else 'im', pValue(line, row, m, p))
            if variant != '1':
                what += " (own sum for column %s)" % variant[2:]
        else:
            what = str(key)
        used = serves.get(idx, [])
        if used:
            what += "; entries " + ", ".join(used)
        meanings[idx] = "%s: %s" % (line.name, what)
    if emitCount is not None:
        out = out[:emitCount]
    return out, meanings


# ---------------------------------------------------------------- chunk 37
def chunk37():
    stmts = []
    meanings = {}
    # Run 37A: the last load terms of row 137 (line KUVRAS3_KFN__S3_2).
    run37a = [
        (9874, "t[462] * t[9297] * 0.1111111111111111 * t[9868] * t[9340] + t[9871] + 6.0000000000000036 * t[9820] * t[9347]",
         "row 137, column 307: load head through MIRTOKD"),
        (9875, "t[9874] - t[9355] - t[9360] + t[9738] - t[9510] - t[9165] - t[9498]",
         "row 137, column 307: entry (137, 307) = T - T[9159] - T[9496] - T[9516] - T[9475] - T[9163]"),
        (9876, "-1.0 * t[9312]", "row 137: -Rs * switched Gm of MIRTOKS3_M_OKUS3_0"),
        (9877, "t[9876] - t[9530]", "row 137: middle term for columns 318, 319; entries (137, 315), (137, 320)"),
        (9878, "-1.0 * t[9349]", "row 137: -Rs * switched Gs of MIRTOKS3_M_OKUS3_0"),
        (9879, "t[9878] - t[9526]", "row 137: middle term for column 317; entry (137, 316)"),
        (9880, "t[462] * t[9297] * 0.5 * t[9868] * t[9365] + t[9879] + 6.0000000000000036 * t[9820] * t[9373]",
         "row 137, column 317: load head through MIRTOKD"),
        (9881, "t[9880] - t[9311] - t[9311] + t[9741] - t[9524] - t[9174] - t[9462]",
         "row 137, column 317: enters entry (137, 317)"),
        (9882, "t[462] * t[9297] * 0.1111111111111111 * t[9868] * t[9379] + t[9877] + 6.0000000000000036 * t[9820] * t[9386]",
         "row 137, column 318: load head through MIRTOKD"),
        (9883, "t[9882] - t[9311] - t[9283] + t[9744] - t[9528] - t[9174] - t[9466]",
         "row 137, column 318: enters entry (137, 318)"),
        (9884, "t[462] * t[9297] * 0.5 * t[9868] * t[9392] + t[9877] + 6.0000000000000036 * t[9820] * t[9400]",
         "row 137, column 319: load head through MIRTOKD"),
        (9885, "t[9884] - t[9283] - t[9311] + t[9747] - t[9524] - t[9224] - t[9462]",
         "row 137, column 319: enters entry (137, 319)"),
    ]
    for idx, text, what in run37a:
        stmts.append((idx, parse(text), None))
        meanings[idx] = "network_QBX.KUVRAS3_KFN__S3_2: " + what

    # Run 37B: line K_NAVU_NOLAKS3_0, rows 138 to 143.
    l37b = Line("network_QBX.K_NAVU_NOLAKS3_0", 910, 138,
                inCols=(327, 335, 12, 0, 6, 18),
                pCols=(347, 352, 328, 351, 341, 326),
                nCols=(348, 336, 334, 333, 342, 325))
    pins37b = {
        9886: (('neg', 'Xm'), "-1.0 * w[937]"),
        9887: (('sw', 'Gm'), "(w[910] == 0.0 ? 0.0 : w[940])"),
        9888: (('prod', 'Xm', 'Gm'), "w[937] * t[9887]"),
        9889: (('sw', '-Bs'), "(w[910] == 0.0 ? 0.0 : -w[939])"),
        9890: (('prod', 'Rm', '-Bs'), None),
        9891: (('sw', '-Bm'), None),
        9892: (('prod', 'Rm', '-Bm'), None),
        9893: (('sw', 'Gs'), None),
        9894: (('prod', 'Xm', 'Gs'), None),
        9895: (('prod', 'Rs', '-Bm'), None),
        9896: (('prod', 'Xs', 'Gm'), None),
        9897: (('P', 138, 2, 1, '1'), "t[9888] - t[9890] - t[9892] + t[9894] - t[9895] + t[9896]"),
        9898: (('D', 'ImMo_12'), "(w[910] == 0.0 ? 0.0 : w[934] * w[941] + w[935] * w[940] + w[936] * w[941] + w[937] * w[940] + w[936] * w[939] + w[937] * w[938])"),
        9899: (('sw', 'Bs'), None),
        9904: (('sw', 'Bm'), None),
        9912: (('prod', 'Rs', '-Bs'), None),
        9913: (('prod', 'Xs', 'Gs'), None),
        9914: (('P', 138, 0, 1, '1'), "t[9888] - t[9892] - t[9892] + t[9888] - t[9912] + t[9913]"),
    }
    # Fill texts of pins that carry only a meaning.
    out, mean = buildLineRun(l37b, 9886, 102, fillPins(l37b, pins37b), shares={(138, 326)},
                             extraStatements=0)
    stmts += out
    meanings.update(mean)

    # Run 37C: line ZAVUNS3_FIMRAS3_0, rows 144 to 149 (row 147 holds its
    # own-phase sums with the opposite sign).
    l37c = Line("network_QBX.ZAVUNS3_FIMRAS3_0", 948, 144,
                inCols=(25, 40, 29, 125, 128, 27),
                pCols=(191, 193, 190, 192, 189, 187),
                nCols=(210, 208, 224, 209, 211, 221), opposite=(147,))
    pins37c = {
        9988: (('neg', 'Xm'), "-1.0 * w[975]"),
        9989: (('neg', 'Xs'), "-1.0 * w[973]"),
        9990: (('sw', 'Gs'), "(w[948] == 0.0 ? 0.0 : w[976])"),
        9992: (('sw', '-Bm'), None),
        9994: (('sw', '-Bs'), None),
        9997: (('sw', 'Gm'), None),
        10003: (('sw', 'Bs'), None),
        10008: (('sw', 'Bm'), None),
        10059: ((None, 10059), "t[10009] - 2.0 * t[10010]"),
        10062: ((None, 10062), "2.0 * t[9999]"),
        10069: ((None, 10069), "-2.0 * t[9998]"),
        10072: ((None, 10072), "-2.0 * t[10034] - t[10010]"),
    }
    out, mean = buildLineRun(l37c, 9988, 105, fillPins(l37c, pins37c), shares=set(),
                             extraStatements=4)
    stmts += out
    meanings.update(mean)

    # Run 37D: line K_NAVU_VELTUS3_1, rows 150 to 155; its first 31
    # statements here, the rest in link 38.
    l37d = Line("network_QBX.K_NAVU_VELTUS3_1", 986, 150,
                inCols=(22, 2, 13, 332, 324, 17),
                pCols=(348, 336, 334, 333, 342, 325),
                nCols=(349, 337, 344, 350, 343, 330))
    pins37d = {
        10093: (('neg', 'Xs'), "-1.0 * w[1011]"),
        10094: (('neg', 'Xm'), "-1.0 * w[1013]"),
        10095: (('sw', 'Gm'), "(w[986] == 0.0 ? 0.0 : w[1016])"),
        10096: (('prod', 'Xs', 'Gm'), None),
        10097: (('sw', '-Bm'), None),
        10098: (('prod', 'Rm', '-Bm'), None),
        10100: (('sw', 'Gs'), None),
        10101: (('prod', 'Rs', '-Bm'), None),
        10102: (('sw', '-Bs'), None),
        10103: (('prod', 'Rm', '-Bs'), None),
        10104: (('prod', 'Xm', 'Gs'), None),
        10105: (('prod', 'Xm', 'Gm'), None),
        10111: (('sw', 'Bm'), None),
        10112: (('prod', 'Xs', 'Bm'), None),
        10113: (('prod', 'Rm', 'Gm'), None),
        10115: (('prod', 'Rs', 'Gm'), None),
        10116: (('prod', 'Xs', 'Gs'), None),
        10117: (('prod', 'Xm', 'Bm'), None),
        10118: (('sw', 'Bs'), None),
        10119: (('prod', 'Xm', 'Bs'), None),
        10122: (('prod', 'Rm', 'Bm'), None),
        # Xs * Gs - Rm * (-Bm), the head of row 150's own-phase sum that
        # link 38 completes.
        10123: (('partial', 'Xs * switched Gs - Rm * switched -Bm'), "t[10116] - t[10098]"),
        10124: (('prod', 'Rs', '-Bs'), "w[1010] * t[10102]"),
        10125: (('P', 150, 0, 1, '1'), "t[10123] + t[10105] - t[10098] - t[10124] + t[10105]"),
    }
    out, mean = buildLineRun(l37d, 10093, 117, fillPins(l37d, pins37d), shares=set(),
                             extraStatements=1, sumsOnlyBefore=10124)
    run38a = [s for s in out if s[0] > 10123]
    out = [s for s in out if s[0] <= 10123]
    # Link 38 reads of this run only what it is given of link 37.
    given = set([10096, 10097, 10098] + list(range(10100, 10106)) + [10111, 10112, 10113] +
                list(range(10115, 10120)) + [10122, 10123])
    read = set()
    for idx, tree, _ in run38a:
        read |= {r for r in reads(tree, 't') if 10093 <= r <= 10123}
    if read != given:
        raise ValueError("run 38A reads %s of link 37, expected %s" % (sorted(read), sorted(given)))
    stmts += out
    meanings.update({k: v for k, v in mean.items() if k <= 10123})
    RUN38A[:] = run38a
    MEANINGS38A.update({k: v for k, v in mean.items() if k > 10123})
    return stmts, meanings


# Run 38A, the rest of line K_NAVU_VELTUS3_1, scheduled together with 37D.
RUN38A = []
MEANINGS38A = {}


def fillPins(line, pins):
    """Pins given only by meaning get their text from the derivation."""
    out = {}
    for idx, (key, text) in pins.items():
        if key is not None and key[0] is None:
            out[idx] = (None, text)
        else:
            out[idx] = (key, text)
    return out


# ---------------------------------------------------------------- chunk 38
# Run 38B: row 156 (phase 1 re) of line VOKUS3_ZAVUNS3_0. Its n-end current
# is the torn part's balance at ZAVUNS3, so through the chain of balances
# (T_GILS3, BEVROS3, WOPMAS3) the row sees, per voltage component of a bus,
# -Z Y_L of every line L whose balance it passes, and through the bus
# currents of the loads BEVROD, WOPMAD and T_GILD their load terms: the
# solved components I[2].re (weight 6.0000000000000036, entering row 156
# with Rm + 0.8660254037844386 Xs) and I[1].im (weight 3.0, with -Xs).
Z38 = {'Rs': 1048, 'Xs': 1049, 'Rm': 1050, 'Xm': 1051}
# Switched shunt values of the lines on the way (earlier links).
SHUNTS38 = {
    568: {'Gs': 4991, 'Bs': 4987, 'Gm': 4989, 'Bm': 4994, '-Bm': 5000, '-Bs': 5006},
    758: {'Gm': 8216, 'Gs': 8218, 'Bs': 8221, 'Bm': 8224, '-Bm': 8246, '-Bs': 8251},
    606: {'Bs': 5119, 'Bm': 5156, 'Gm': 5160, 'Gs': 5167, '-Bm': 5333, '-Bs': 5336},
    1290: {'Bs': 5117, 'Bm': 5154, 'Gm': 5158, 'Gs': 5165, '-Bm': 5278, '-Bs': 5282},
    1328: {'Gs': 5088, 'Gm': 5090, '-Bm': 5092, '-Bs': 5096, 'Bs': 5099, 'Bm': 5101},
}
LINE_NAMES38 = {568: "ZAVUNS3_T_GILS3_1", 758: "ZAVUNS3_T_GILS3_2", 606: "T_GILS3_BEVROS3_1",
                1290: "WOPMAS3_BEVROS3_0", 1328: "WOPMAS3_KUVRAS3_0"}
# Loads: Y (1/|V1|^2 of the bus), s, u, v, columns (phase, 0 re / 1 im, K, G, H).
LOADS38 = {
    'BEVROD': (246, 5134, 5128, 5129, [606, 1290], {
        167: (3, 0, 5132, 5146, 5152), 171: (2, 0, 5242, 5252, 5258),
        175: (1, 1, 5319, 5326, 5330), 183: (1, 0, 5358, 5365, 5368),
        184: (2, 1, 5371, 5379, 5383)}),
    'WOPMAD': (276, 5184, 5178, 5179, [1290, 1328], {
        168: (3, 0, 5182, 5196, 5202), 169: (1, 0, 5206, 5213, 5217),
        170: (2, 0, 5222, 5232, 5238), 172: (3, 1, 5263, 5271, 5275),
        173: (2, 1, 5286, 5294, 5298), 174: (1, 1, 5301, 5308, 5312)}),
    'T_GILD': (216, 8199, 8192, 8193, [568, 758, 606], {
        178: (3, 0, 8196, 8209, 8214), 179: (2, 1, 8227, 8236, 8241),
        180: (1, 1, 8256, 8263, 8266), 181: (2, 0, 8271, 8278, 8281),
        182: (1, 0, 8284, 8291, 8294)}),
}
# Voltages of line WOPMAS3_KUVRAS3_0's n end: column -> (phase, re/im).
OWN38 = {155: (3, 1), 156: (3, 0), 157: (2, 0), 158: (2, 1), 159: (1, 1), 160: (1, 0)}


def lineTerms38(line, m, p):
    """Signed products (sign, series, shunt) of row 156's part of -Z Y_L for
    voltage component (m, p), the head term (l = m) first, then the other
    reactance terms, then the resistance terms."""
    def pair(l):
        own = 's' if l == m else 'm'
        x = 'Xs' if l == 1 else 'Xm'
        r = 'Rs' if l == 1 else 'Rm'
        if p == 0:
            return (1, x, 'B' + own), (-1, r, 'G' + own)
        return (1, x, 'G' + own), (-1, r, '-B' + own)
    xs = [pair(l)[0] for l in (1, 2, 3)]
    rs = [pair(l)[1] for l in (1, 2, 3)]
    head = xs[m - 1]
    rest = [t for i, t in enumerate(xs) if i != m - 1] + rs
    return [(s, z, line, v) for s, z, v in [head] + rest]


def loadFactorText(u, v):
    return "0.3333333333333333 * t[%d] * w[1049] - 0.6666666666666671 * t[%d] * t[10215]" % (u, v)


def chunk38():
    """Run 38A (scheduled with run 37D) and run 38B."""
    if not RUN38A:
        chunk37()
    stmts = list(RUN38A)
    meanings = dict(MEANINGS38A)
    first = 10210
    fixed = [
        (10210, "-1.0 * w[1051]", "-Xm"), (10211, "-1.0 * w[1050]", "-Rm"),
        (10212, "-1.0 * w[1048]", "-Rs"), (10213, "-1.0 * w[1049]", "-Xs"),
        (10214, "0.8660254037844386 * w[1049]", "0.8660254037844386 Xs"),
        (10215, "t[10214] + w[1050]", "Rm + 0.8660254037844386 Xs, the weight of a solved I[2].re"),
        (10216, "2.000000000000001 * t[10215] + w[1048]", "rotation combination"),
        (10217, "0.8660254037844383 * w[1049]", "rotation combination"),
        (10218, "-1.000000000000001 * t[10215] - t[10217] + w[1050]", "rotation combination"),
        (10219, "0.8660254037844383 * w[1048]", "rotation combination"),
        (10220, "0.5000000000000003 * w[1049]", "rotation combination"),
        (10221, "0.8660254037844386 * w[1048]", "rotation combination"),
        (10222, "w[1051] - t[10221]", "Xm - 0.8660254037844386 Rs"),
        (10223, "0.4999999999999997 * w[1049]", "rotation combination"),
        (10224, "1.7320508075688776 * t[10215] - w[1051] - t[10220]", "rotation combination"),
        (10225, "-1.7320508075688783 * t[10215] - t[10223] - w[1051]", "rotation combination"),
    ]
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    for idx, text, what in fixed:
        stmts.append((idx, parse(text), None))
        meanings[idx] = "%s: row 156 to 161 current columns: %s" % (name, what)

    # Items: key -> (text, deps, meaning); need order by columns.
    items, order = {}, []

    def need(key, text, deps, what):
        if key not in items:
            items[key] = (text, deps, what)
            order.append(key)

    def keyOf(term):
        return ('prod', term[1], term[2], term[3])

    def product(term):
        _, z, line, v = term
        key = keyOf(term)
        need(key, None, [], "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))
        return key

    entries = {}      # column -> (final key, [(sign, key)] left for the assembly)
    heads = {}
    # Columns in the order the chain takes them.
    columns = [(c, None) for c in sorted(OWN38)]
    byCol = {}
    for load, (Y, s, u, v, lines, cols) in LOADS38.items():
        for c, spec in cols.items():
            byCol[c] = (load, spec)
    columns += [(c, byCol[c][0]) for c in sorted(byCol)]
    seenLoad = set()
    for c, load in columns:
        if load is None:
            m, p = OWN38[c]
            t6 = lineTerms38(1328, m, p)
            # head, then reactance and resistance term of each other phase,
            # the head phase's resistance term last
            pick = {1: (0, 1, 4, 2, 5, 3), 2: (0, 1, 3, 2, 5, 4), 3: (0, 1, 3, 2, 4, 5)}[m]
            terms = [t6[i] for i in pick]
            keys = [(t[0], keyOf(t)) for t in terms]
            if c == min(OWN38):
                # the first column's entry starts from a partial sum
                for t in terms[:3]:
                    product(t)
                key = ('own', c)
                need(key, ('chain', keys[0][1], keys[1:3]), [k for _, k in keys[:3]],
                     "")
                for t in terms[3:]:
                    product(t)
                entries[c] = (key, keys[3:])
            else:
                for t in terms:
                    product(t)
                entries[c] = (keys[0][1], keys[1:])
            continue
        Y, s, u, v, lines, cols = LOADS38[load]
        m, p, K, G, H = cols[c]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        if load not in seenLoad:
            seenLoad.add(load)
            need(('lfac', load), loadFactorText(u, v), [], "%s load factor 0.3333333333333333 u Xs - 0.6666666666666671 v (Rm + 0.8660254037844386 Xs)" % load)
        lineParts = [lineTerms38(L, m, p) for L in lines]
        hk = ('head', load, m == 1, p)
        headTerms = [lp[0] for lp in lineParts]
        for t in headTerms:
            product(t)
        facText = "t[@lfac] * t[%d]" % K
        facWhat = "T_GILD column %d factor (load factor times K)" % c
        if load == 'T_GILD' and c == 182:
            # column 182's factor before the V[1].re head, so that the head
            # sits where row 160's column-178 sum reads it
            need(('fac', c), facText, [('lfac', load)], facWhat)
        need(hk, None, [product(t) for t in headTerms],
             "head of the %s columns V[%s].%s: %s * switched %s of %s" % (
                 load, "1" if m == 1 else "2], V[3", "re" if p == 0 else "im",
                 "Xs" if m == 1 else "Xm", "Bs" if p == 0 else "Gs",
                 " + ".join(LINE_NAMES38[L] for L in lines)))
        if load == 'T_GILD':
            need(('fac', c), facText, [('lfac', load)], facWhat)
            psText = ("t[%d] * t[%d] * %s * t[@fac] + t[@head] + 6.0000000000000036 * t[10215] * t[%d]"
                      " - 3.0 * w[1049] * t[%d]" % (Y, s, c1, G, H))
            need(('ps', c), psText, [('fac', c), hk], "")
            rest = []
        else:
            psText = ("t[%d] * t[%d] * %s * t[@lfac] * t[%d] + t[@head] + 6.0000000000000036 * t[10215] * t[%d]"
                      % (Y, s, c1, K, G))
            need(('ps', c), psText, [('lfac', load), hk], "")
            need(('hp', c), "3.0 * w[1049] * t[%d]" % H, [], "3.0 Xs H of %s column %d" % (load, c))
            rest = [(-1, ('hp', c), None)]
        for lp in lineParts:
            rest += [(t[0], keyOf(t), t) for t in lp[1:]]
        # Chains of seven terms while more than seven remain; each chain's
        # products just before it, the assembly's rest after.
        cur = ('ps', c)
        n = 0
        while len(rest) > 6:
            part, rest = rest[:6], rest[6:]
            for _, k, t in part:
                if t is not None:
                    product(t)
            n += 1
            key = ('chain', c, n)
            need(key, ('chain', cur, [(sg, k) for sg, k, _ in part]), [cur] + [k for _, k, _ in part],
                 "")
            cur = key
        for _, k, t in rest:
            if t is not None:
                product(t)
        entries[c] = (cur, [(sg, k) for sg, k, _ in rest])
    return stmts, meanings, items, order, entries


def schedule38(items, order, entries):
    """Places run 38B's items on t[10226] .. t[10373], the fixed ones on
    their indices, the others in order of need, a pinned item's inputs
    drawn forward when its index comes near."""
    pins = {
        10249: ('head', 'T_GILD', False, 0),
        10250: ('head', 'BEVROD', False, 0),
        10251: ('lfac', 'BEVROD'),
        10252: ('ps', 167),
        10253: ('hp', 167),
        10259: ('chain', 167, 1),
        10266: ('lfac', 'WOPMAD'),
        10303: ('head', 'BEVROD', False, 1),
        10310: ('lfac', 'T_GILD'),
        10311: ('fac', 178),
        10312: ('ps', 178),
        10372: ('ps', 184),
        10373: ('hp', 184),
    }
    # The five products of row 156's column 167 chain, as the chain adds them.
    chain167 = items[('chain', 167, 1)][0][2]
    for i, (_, k) in enumerate(chain167[1:]):
        pins[10254 + i] = k
    pinned = set(pins.values())
    placed = {}

    def ready(key):
        return all(d in placed for d in items[key][1])

    def missing(key, acc):
        for d in items[key][1]:
            if d not in placed and d not in pinned and d not in acc:
                missing(d, acc)
                acc.append(d)
        return acc

    for idx in range(10226, 10374):
        if idx in pins:
            key = pins[idx]
            if not ready(key):
                raise ValueError("t[%d] %s needs %s first" % (idx, key, [d for d in items[key][1] if d not in placed]))
            placed[key] = idx
            continue
        pick = None
        nextPin = min([q for q in pins if q > idx], default=None)
        if nextPin is not None:
            lack = missing(pins[nextPin], [])
            free = sum(1 for q in range(idx, nextPin) if q not in pins)
            if len(lack) >= free:
                for d in lack:
                    if ready(d):
                        pick = d
                        break
        if pick is None:
            for key in order:
                if key not in placed and key not in pinned and ready(key):
                    pick = key
                    break
        if pick is None:
            raise ValueError("run 38B: nothing ready at t[%d]" % idx)
        placed[pick] = idx
    left = [k for k in order if k not in placed]
    return placed, left


def text38(key, items, placed):
    text, deps, _ = items[key]
    kind = key[0]
    if kind == 'prod':
        return "w[%d] * t[%d]" % (Z38[key[1]], SHUNTS38[key[2]][key[3]])
    if kind == 'head':
        return " + ".join("t[%d]" % placed[d] for d in deps)
    if kind in ('chain', 'own'):
        _, cur, part = text
        out = "t[%d]" % placed[cur]
        for sg, k in part:
            out += (" + " if sg > 0 else " - ") + "t[%d]" % placed[k]
        return out
    load = None
    for name in LOADS38:
        if ('lfac', name) in placed and ('lfac', name) in deps:
            load = name
    out = text
    if load is not None:
        out = out.replace("@lfac", "%d" % placed[('lfac', load)])
    for d in deps:
        if d[0] == 'head':
            out = out.replace("@head", "%d" % placed[d])
        if d[0] == 'fac':
            out = out.replace("@fac", "%d" % placed[d])
    return out


def finishChunk38():
    stmts, meanings, items, order, entries = chunk38()
    placed, left = schedule38(items, order, entries)
    if left != [('chain', 184, 1)]:
        raise ValueError("run 38B leaves %s" % left)
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    serves = {}
    for c, (final, rest) in sorted(entries.items()):
        if final is None or final not in placed:
            continue
        form = "T" + "".join((" + " if sg > 0 else " - ") + "T[%d]" % placed[k] for sg, k in rest)
        serves.setdefault(placed[final], []).append("(156, %d) = %s" % (c, form))
    for key, idx in placed.items():
        stmts.append((idx, parse(text38(key, items, placed)), None))
        kind = key[0]
        if kind == 'prod':
            what = items[key][2]
        elif kind == 'lfac':
            what = items[key][2]
        elif kind == 'fac':
            what = items[key][2]
        elif kind == 'hp':
            what = items[key][2]
        elif kind == 'head':
            what = items[key][2]
        elif kind == 'ps':
            what = "row 156 column %d: load term Y s c1 (factor K) + head + 6.0000000000000036 (Rm + 0.8660254037844386 Xs) G" % key[1]
            if key[1] in LOADS38['T_GILD'][5]:
                what += " - 3.0 Xs H"
            if key[1] == 184:
                what += " (the next link adds the line terms)"
        elif kind == 'chain':
            what = "row 156 column %d: sum %d of the load and line terms" % (key[1], key[2])
        elif kind == 'own':
            what = "row 156 column %d: partial sum of the line terms" % key[1]
        else:
            what = str(key)
        if idx in serves:
            what += "; entries " + ", ".join(serves[idx])
        meanings[idx] = "%s: %s" % (name, what)
    stmts.sort(key=lambda s: s[0])
    return stmts, meanings


# ---------------------------------------------------------------- chunk 39
# The ZAVUNS3 load block and row 156's ZAVUNS3, VOKUS3 and FIMRAS3 columns,
# then the start of row 157 (phase 1 im). Statements are written with named
# places, t[@name], resolved when the names are placed.
def zavunsTexts():
    """The model's operand texts of the ZAVUNS3 block (stored cut)."""
    b = "network_QBX.ZAVUNS3.V"
    x = ("%s[1, 1].re+(-0.4999999999999998)*%s[2, 1].re-0.8660254037844387*%s[2, 1].im"
         "+0.8660254037844384*%s[3, 1].im-0.5000000000000003*%s[3, 1].re" % (b, b, b, b, b))
    y = ("%s[1, 1].im+0.8660254037844387*%s[2, 1].re-0.4999999999999998*%s[2, 1].im"
         "-0.8660254037844384*%s[3, 1].re-0.5000000000000003*%s[3, 1].im" % (b, b, b, b, b))
    sq = "(0.3333333333333333*(" + x + "))^2+(0.3333333333333333*(" + y + "))^2"

    def cut(t):
        return t if len(t) <= 400 else t[:397] + "..."
    load = "zAVUNS3.ZAVUND.pQ_Load_base"
    return {
        'A': cut("(" + sq + ")^0.5/" + load + ".Vo"),
        'B': cut(sq),
        'beta': load + ".beta-1.0",
        'alpha': load + ".alpha-1.0",
        'vo2': load + ".Vo^2",
        'num': cut("0.012345679012345678*((" + load + ".Po_eff*((" + sq + ")^0.5/" + load +
                   ".Vo)^" + load + ".alpha)"),
        'd2': cut("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))^2"),
    }


SW948 = {'Gs': 9990, '-Bm': 9992, '-Bs': 9994, 'Gm': 9997, 'Bs': 10003, 'Bm': 10008}
OWN1024 = {'-Bs': (10412, "-w[1053]"), '-Bm': (10420, "-w[1055]"), 'Gm': (10422, "w[1054]"),
           'Gs': (10425, "w[1052]"), 'Bm': (10458, "w[1055]"), 'Bs': (10461, "w[1053]")}
SLOT1024 = {'Gs': 1052, 'Bs': 1053, 'Gm': 1054, 'Bm': 1055}


def lineTerms157(line, m, p):
    """Row 157's part of -Z Y_L for voltage component (m, p): for a real
    part R (-B) - X G, the head term (l = m) first; for an imaginary part the
    terms of row 156's real part."""
    if p == 1:
        return lineTerms38(line, m, 0)

    def pair(l):
        own = 's' if l == m else 'm'
        x = 'Xs' if l == 1 else 'Xm'
        r = 'Rs' if l == 1 else 'Rm'
        return (1, r, '-B' + own), (-1, x, 'G' + own)
    rs = [pair(l)[0] for l in (1, 2, 3)]
    xs = [pair(l)[1] for l in (1, 2, 3)]
    head = rs[m - 1]
    rest = [t for i, t in enumerate(rs) if i != m - 1] + xs
    return [(s, z, line, v) for s, z, v in [head] + rest]


class Named:
    """Statements by name, with t[@name] references; deps from the text."""
    REF = re.compile(r"t\[@([^\]]+)\]")

    def __init__(self, known):
        self.known = dict(known)     # name -> index, placed earlier
        self.items = {}
        self.order = []
        self.meaning = {}

    def add(self, name, text, what="", check=None):
        if name in self.items or name in self.known:
            return name
        deps = [d for d in self.REF.findall(text) if d not in self.known]
        if check is not None:
            for part in (check[0], check[2]):
                deps += [d for d in self.REF.findall(part) if d not in self.known]
        self.items[name] = (text, deps, check)
        self.order.append(name)
        self.meaning[name] = what
        return name

    def resolve(self, text, placed):
        def sub(m):
            n = m.group(1)
            return "t[%d]" % (self.known[n] if n in self.known else placed[n])
        return self.REF.sub(sub, text)


def scheduleNamed(nm, first, last, pins):
    pinned = set(pins.values())
    placed = {}

    def ready(n):
        return all(d in placed for d in nm.items[n][1])

    def missing(n, acc):
        for d in nm.items[n][1]:
            if d not in placed and d not in pinned and d not in acc:
                missing(d, acc)
                acc.append(d)
        return acc

    for idx in range(first, last + 1):
        if idx in pins:
            n = pins[idx]
            if not ready(n):
                raise ValueError("t[%d] %s needs %s" % (idx, n, [d for d in nm.items[n][1] if d not in placed]))
            placed[n] = idx
            continue
        pick = None
        # The inputs of the coming pinned statements, as soon as they would
        # not fit any later.
        lack = []
        for q in sorted(p for p in pins if p > idx):
            lack = missing(pins[q], lack)
            free = sum(1 for r in range(idx, q) if r not in pins)
            if len(lack) >= free:
                for d in lack:
                    if ready(d):
                        pick = d
                        break
                break
            if q > idx + 60:
                break
        if pick is None:
            for n in nm.order:
                if n not in placed and n not in pinned and ready(n):
                    pick = n
                    break
        if pick is None:
            raise ValueError("nothing ready at t[%d]" % idx)
        placed[pick] = idx
    return placed, [n for n in nm.order if n not in placed]


def build38():
    stmts, meanings, items, order, entries = chunk38()
    placed, left = schedule38(items, order, entries)
    return items, placed, entries


def chunk39():
    items38, placed38, entries38 = build38()
    known = {}
    for key, idx in placed38.items():
        if key[0] == 'prod':
            known["p:%s:%d:%s" % (key[1], key[2], key[3])] = idx
        elif key[0] == 'head':
            known["head38:%s:%s:%d" % (key[1], key[2], key[3])] = idx
    nm = Named(known)
    texts = zavunsTexts()
    pins = {}

    def pin(idx, name):
        pins[idx] = name
        return name

    def prodName(term):
        _, z, line, v = term
        if line == 948:
            return nm.add("p:%s:948:%s" % (z, v), "w[%d] * t[%d]" % (Z38[z], SW948[v]),
                          "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add("p:%s:1024:%s" % (z, v), "w[%d] * t[@sw1024:%s]" % (Z38[z], v),
                          "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return "p:%s:%d:%s" % (z, line, v)

    for v, (idx, text) in OWN1024.items():
        pin(idx, nm.add("sw1024:%s" % v, "(w[1024] == 0.0 ? 0.0 : %s)" % text,
                        "switched %s of VOKUS3_ZAVUNS3_0" % v))

    entries = {}

    def chains(start, terms, tag, keep=6):
        """Seven-term sums from `start` while more than `keep` terms remain;
        returns the last name and the terms left for the assembly."""
        cur, n = start, 0
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            for sg, t in part:
                if isinstance(t, tuple):
                    prodName(t)
            n += 1
            text = "t[@%s]" % cur + "".join(
                (" + " if sg > 0 else " - ") + "t[@%s]" % (prodName(t) if isinstance(t, tuple) else t)
                for sg, t in part)
            cur = nm.add("%s:sum%d" % (tag, n), text, "%s: sum %d" % (tag, n))
        for sg, t in terms:
            if isinstance(t, tuple):
                prodName(t)
        return cur, [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]

    def close(key, tag):
        """One more sum that completes an entry held as (last, rest)."""
        last, rest = entries[key]
        text = "t[@%s]" % last
        for sg, n in rest:
            if n == "1.0":
                text += " + 1.0" if sg > 0 else " - 1.0"
            elif abs(sg) == 3:
                text += " - 3.0 * t[@%s]" % n if sg < 0 else " + 3.0 * t[@%s]" % n
            else:
                text += (" + " if sg > 0 else " - ") + "t[@%s]" % n
        entries[key] = (nm.add(tag, text, tag.replace(":", " ") + ": the whole entry"), [])

    # Row 156, the rest of BEVROS3 columns 184, 185 and T_GILS3's 186.
    c184 = items38[('chain', 184, 1)][0]
    k184 = "t[%d]" % placed38[c184[1]] + "".join(
        (" + " if sg > 0 else " - ") + "t[%d]" % placed38[k] for sg, k in c184[2])
    pin(10374, nm.add("r156:184:sum1", k184, "row 156 column 184: sum 1 of the load and line terms"))
    entries[(156, 184)] = ("r156:184:sum1", [(sg, "p:%s:%d:%s" % k[1:]) for sg, k in entries38[184][1]])
    pin(10375, nm.add("head185", "t[@p:Xm:606:Gs] + t[@p:Xm:1290:Gs]",
                      "head of the BEVROD column V[3].im: Xm * switched Gs of T_GILS3_BEVROS3_1 + WOPMAS3_BEVROS3_0"))
    pin(10376, nm.add("r156:185:ps", "t[246] * t[5134] * 0.5 * t[10251] * t[5387] + t[@head185] + 6.0000000000000036 * t[10215] * t[5395]",
                      "row 156 column 185: load term"))
    pin(10377, nm.add("r156:185:hp", "3.0 * w[1049] * t[5399]", "3.0 Xs H of BEVROD column 185"))
    terms = [(-1, "r156:185:hp")] + [(t[0], t) for L in (606, 1290) for t in lineTerms38(L, 3, 1)[1:]]
    entries[(156, 185)] = chains("r156:185:ps", terms, "row 156 column 185")
    pin(10379, nm.add("r156:186:fac", "t[10310] * t[8311]", "T_GILD column 186 factor"))
    nm.add("r156:186:ps", "t[216] * t[8199] * 0.5 * t[@r156:186:fac] + t[@head38:T_GILD:False:1] + "
           "6.0000000000000036 * t[10215] * t[8318] - 3.0 * w[1049] * t[8321]", "row 156 column 186: load term")
    terms = [(t[0], t) for L in (568, 758, 606) for t in lineTerms38(L, 3, 1)[1:]]
    entries[(156, 186)] = chains("r156:186:ps", terms, "row 156 column 186")

    # The ZAVUNS3 load block (first column 187 with the checks).
    pin(10383, nm.add("Bq", "", "Bq = pow(V/Vo, beta - 1.0) beta",
                      check=("t[294]", texts['A'], "w[1852] - 1.0", texts['beta'], "pow", "w[1852]")))
    pin(10384, nm.add("QeBqVo", "w[1860] * t[@Bq] * w[1875]", "Qe Bq Vo"))
    pin(10385, nm.add("dQ", "t[299] * t[@QeBqVo]", "dQ"))
    pin(10386, nm.add("Ap", "", "Ap = pow(V/Vo, alpha - 1.0) alpha",
                      check=("t[294]", texts['A'], "w[1851] - 1.0", texts['alpha'], "pow", "w[1851]")))
    pin(10387, nm.add("PoApVo", "w[1859] * t[@Ap] * w[1875]", "Po_eff Ap Vo"))
    pin(10388, nm.add("dP", "t[296] * t[@PoApVo]", "dP"))
    pin(10389, nm.add("E1", "t[289] * t[@dQ] - t[292] * t[@dP]", "E1"))
    pin(10390, nm.add("E2", "t[289] * t[@dP] + t[292] * t[@dQ]", "E2"))
    pin(10391, nm.add("L", "t[@E1] * w[1049] + t[@E2] * w[1048]", "row 156 combination L = E1 Xs + E2 Rs"))
    pin(10392, nm.add("H", "", "H = pow(S, -0.5)", check=("t[293]", texts['B'], "-0.5", "-0.5", "pow", None)))
    gc = {187: "(0.19245008972987515 * t[289] - 0.11111111111111117 * t[292]) * t[@H]",
          189: "(-0.11111111111111117 * t[289] - 0.19245008972987515 * t[292]) * t[@H]",
          190: "(0.19245008972987523 * t[292] - 0.11111111111111105 * t[289]) * t[@H]",
          191: "t[@H] * t[289]",
          192: "(-0.19245008972987523 * t[289] - 0.11111111111111105 * t[292]) * t[@H]",
          193: "t[@H] * t[292]"}
    dc = {187: "1.7320508075688767 * t[289] - 1.0000000000000007 * t[292]",
          189: "-1.0000000000000007 * t[289] - 1.7320508075688767 * t[292]",
          190: "1.7320508075688774 * t[292] - 0.9999999999999996 * t[289]",
          192: "-1.7320508075688774 * t[289] - 0.9999999999999996 * t[292]"}
    pq = {'p1': "0.8660254037844384 * t[297]", 'q1': "0.5000000000000003 * t[300]",
          'p2': "0.5000000000000003 * t[297]", 'q2': "0.8660254037844384 * t[300]",
          'p3': "0.4999999999999998 * t[297]", 'q3': "0.8660254037844387 * t[300]",
          'p4': "0.8660254037844387 * t[297]", 'q4': "0.4999999999999998 * t[300]"}
    pqAt = {'p1': 10399, 'q1': 10402, 'p2': 10428, 'q2': 10430, 'p3': 10473, 'q3': 10476,
            'p4': 10486, 'q4': 10487}

    def pqn(n):
        return pin(pqAt[n], nm.add(n, pq[n], "%s of the ZAVUNS3 block" % n))
    gAt = {187: 10393, 189: 10437, 190: 10469, 191: 10491, 192: 10510, 193: 10528}
    lgAt = {187: 10394, 189: 10438, 190: 10470, 191: 10492, 192: 10511, 193: 10529}
    dIreAt = {187: 10408, 189: 10446, 190: 10480, 191: 10497, 192: 10519, 193: 10535}
    dJAt = {187: 10431, 189: 10465, 190: 10489, 191: 10506, 192: 10526, 193: 10544}
    xdAt = {187: 10432, 189: 10466, 190: 10490, 191: 10507, 192: 10527, 193: 10545}
    comp = {187: (3, 1), 189: (3, 0), 190: (2, 0), 191: (1, 0), 192: (2, 1), 193: (1, 1)}
    u = "t[295]"
    for c in (187, 189, 190, 191, 192, 193):
        g = pin(gAt[c], nm.add("G%d" % c, gc[c], "Gc of column %d" % c))
        if c == 191:
            lg = nm.add("LG191", "0.037037037037037035 * t[@L] * t[@G191]", "row 156 L Gc of column 191")
        else:
            lg = nm.add("LG%d" % c, "t[@L] * t[@G%d]" % c, "row 156 L Gc of column %d" % c)
        pin(lgAt[c], lg)
        if c == 187:
            pin(10395, nm.add("Vo2", "w[1875] * w[1875]", "Vo Vo"))
            pin(10396, nm.add("W", "", "W = 1.0 / (Vo Vo)",
                              check=("1.0", "1.0", "t[@Vo2]", texts['vo2'], "div", None)))
        pc = nm.add("Pc%d" % c, "t[296] * w[1859] * t[@Ap] * t[@G%d]" % c, "Pc of column %d" % c)
        if c in (187, 189, 190, 192):
            pr = nm.add("PR%d" % c, "t[289] * t[@Pc%d]" % c, "R Pc of column %d" % c)
        if c == 187:
            pin(10397, pc), pin(10398, pr), pqn('p1')
        if c == 190:
            pqn('p3')
        if c == 191:
            nm.add("RP191", "0.1111111111111111 * t[289] * t[@Pc191]", "0.1111111111111111 R Pc of column 191")
        qc = nm.add("Qc%d" % c, "t[299] * w[1860] * t[@Bq] * t[@G%d]" % c, "Qc of column %d" % c)
        qm = nm.add("QM%d" % c, "t[292] * t[@Qc%d]" % c, "M Qc of column %d" % c)
        if c == 187:
            pin(10400, qc), pin(10401, qm), pqn('q1')
        if c == 190:
            pqn('q3')
        dn = {187: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR187] + t[@p1] + %s * 0.5 * t[@QM187] - t[@q1])",
              189: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR189] - t[@p2] + %s * 0.5 * t[@QM189] - t[@q2])",
              190: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR190] - t[@p3] + %s * 0.5 * t[@QM190] + t[@q3])",
              192: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR192] - t[@p4] + %s * 0.5 * t[@QM192] - t[@q4])",
              193: "t[306] * 0.1111111111111111 * (%s * 0.1111111111111111 * t[289] * t[@Pc193] + %s * 0.1111111111111111 * t[@QM193] + t[300])"}
        if c == 189:
            pqn('p2'), pqn('q2')
        if c == 192:
            pqn('p4'), pqn('q4')
        if c == 191:
            dire = nm.add("dIre191", "t[306] * 0.1111111111111111 * (%s * t[@RP191] + t[297] + %s * 0.1111111111111111 * t[@QM191]) - t[@Z] * 0.024691358024691357 * t[302] * t[289]" % (u, u),
                          "dIre of column 191")
        else:
            d = nm.add("dN%d" % c, dn[c] % (u, u), "dN9 of column %d" % c)
            pin({187: 10403, 189: 10443, 190: 10477, 192: 10516, 193: 10533}[c], d)
            if c != 193:
                dcn = nm.add("D%d" % c, dc[c], "Dc of column %d" % c)
            if c == 187:
                pin(10404, dcn)
                pin(10405, nm.add("D2sq", "t[305] * t[305]", "D2 D2"))
                pin(10406, nm.add("quot187", "", "0.012345679012345678 N Dc / (D2 D2)",
                                  check=("0.012345679012345678 * t[302] * t[@D187]", texts['num'], "t[@D2sq]", texts['d2'], "div", None)))
                pin(10407, nm.add("Z", "", "Z = 1.0 / (D2 D2)",
                                  check=("1.0", "1.0", "t[@D2sq]", texts['d2'], "div", None)))
                q = "quot187"
            elif c == 193:
                q = nm.add("quot193", "t[@Z] * 0.024691358024691357 * t[302] * t[292]", "quotient of column 193")
            else:
                q = nm.add("quot%d" % c, "t[@Z] * 0.012345679012345678 * t[302] * t[@D%d]" % c, "quotient of column %d" % c)
            if c != 187:
                pin({189: 10445, 190: 10479, 192: 10518, 193: 10534}[c], q)
            dire = nm.add("dIre%d" % c, "t[@dN%d] - t[@%s]" % (c, q), "dIre of column %d" % c)
        pin(dIreAt[c], dire)
        # Row 156's entry for this column.
        m, p = comp[c]
        if c == 191:
            head = "t[306] * t[@W] * t[@LG191]"
        elif c == 193:
            head = "t[306] * t[@W] * 0.037037037037037035 * t[@LG193]"
        else:
            head = "t[306] * t[@W] * 0.16666666666666666 * t[@LG%d]" % c
        lines = [lineTerms38(L, m, p) for L in (948, 568, 758, 1024)]
        # Rs term of the first line, the own-phase resistance term of the second
        r948, r568 = lines[0][3], lines[1][5]
        if c == 189:
            # the Rs Gm product of the first line stands after the head
            # (link 41 negates it), the head takes two terms of the second
            r948 = lines[1][4]
        s1 = nm.add("r156:%d:sum0" % c, "%s - 3.0 * w[1048] * t[@dIre%d] - t[@%s] - t[@%s]" % (
            head, c, prodName(r948), prodName(r568)), "row 156 column %d: load head and first line terms" % c)
        rest = [(t[0], t) for lp in lines for t in lp if t is not r948 and t is not r568]
        if c in (187, 189):
            # the first line's last product goes after the first sum, which
            # link 41 negates where it stands
            late = lines[0][5]
            rest.remove((late[0], late))
            rest.insert(6, (late[0], late))
        last, left = chains(s1, rest, "row 156 column %d" % c, keep=5 if c == 191 else 6 - 1)
        # K terms and dJ.
        if c in (191, 193):
            km = nm.add("kM%d" % c, "%s * 0.1111111111111111 * t[292] * t[@Pc%d]" % (u, c), "u 0.1111111111111111 M Pc of column %d" % c)
            kr = nm.add("kR%d" % c, ("%s * 0.1111111111111111 * t[289] * t[@Qc%d]" if c == 191 else
                                     "%s * (0.1111111111111111 * t[289] * t[@Qc%d])") % (u, c), "u 0.1111111111111111 R Qc of column %d" % c)
        else:
            km = nm.add("kM%d" % c, "%s * 0.5 * t[292] * t[@Pc%d]" % (u, c), "u 0.5 M Pc of column %d" % c)
            kr = nm.add("kR%d" % c, "%s * 0.5 * t[289] * t[@Qc%d]" % (u, c), "u 0.5 R Qc of column %d" % c)
        if c == 187:
            pin(10427, km), pqn('p2'), pin(10429, kr), pqn('q2')
        if c == 190:
            pqn('p4'), pqn('q4')
        dj = {187: "(t[@kM187] - t[@p2] - (t[@kR187] + t[@q2]))",
              189: "(t[@kM189] - t[@p1] + t[@q1] - t[@kR189])",
              190: "(t[@kM190] + t[@p4] + t[@q4] - t[@kR190])",
              191: "(t[@kM191] - (t[@kR191] + t[300]))",
              192: "(t[@kM192] - t[@p3] + t[@q3] - t[@kR192])",
              193: "(t[@kM193] + t[297] - t[@kR193])"}[c]
        if c in (191, 193):
            tail = "t[@Z] * -0.024691358024691357 * t[442] * t[%d]" % (289 if c == 191 else 292)
        else:
            tail = "t[@Z] * -0.012345679012345678 * t[442] * t[@D%d]" % c
        pin(dJAt[c], nm.add("dJ%d" % c, "t[306] * -0.1111111111111111 * %s - %s" % (dj, tail), "dJ of column %d" % c))
        if c == 191:
            xd = nm.add("xd191", "3.0 * w[1049] * t[@dJ191]", "3.0 Xs dJ of column 191")
            left = left + [(-1, "xd191")]
        else:
            xd = nm.add("xd%d" % c, "w[1049] * t[@dJ%d]" % c, "Xs dJ of column %d" % c)
            left = left + [(-3, xd)]
        pin(xdAt[c], xd)
        if c == 191:
            left = left + [(-1, "1.0")]
        entries[(156, c)] = (last, left)
        if c != 191:
            close((156, c), "r156:%d:entry" % c)

    # Row 156, VOKUS3 columns: the line's own shunt term both ways (through
    # its p-end current and directly), and 1.0 for the own phase.
    dforms = {}
    for c, (m, p) in {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}.items():
        terms = lineTerms38(1024, m, p)
        # the direct term as one switched sum over the slots, phase by phase
        parts = []
        for l in (1, 2, 3):
            own = 's' if l == m else 'm'
            z = 'Rs' if l == 1 else 'Rm'
            x = 'Xs' if l == 1 else 'Xm'
            if p == 0:
                parts.append("w[%d] * w[%d] - w[%d] * w[%d]" % (Z38[x], SLOT1024['B' + own], Z38[z], SLOT1024['G' + own]))
            else:
                parts.append("w[%d] * w[%d] + w[%d] * w[%d]" % (Z38[z], SLOT1024['B' + own], Z38[x], SLOT1024['G' + own]))
        text = "(w[1024] == 0.0 ? 0.0 : %s)" % " + ".join(parts)
        d = nm.add("D156:%d" % c, text, "row 156 column %d: the line's own shunt term, direct" % c)
        pin({188: 10436, 194: 10549, 195: 10551, 196: 10553, 222: 10558, 223: 10559}[c], d)
        prods = [(t[0], t) for t in terms]
        for _, t in prods:
            prodName(t)
        entries[(156, c)] = (prodName(prods[0][1]), [(sg, prodName(t)) for sg, t in prods[1:]])
        close((156, c), "r156:%d:P" % c)
        entries[(156, c)] = (entries[(156, c)][0], [(-1, d)] + ([(1, "1.0")] if c == 196 else []))
    # FIMRAS3 columns: -Z Y of line ZAVUNS3_FIMRAS3_0 only.
    for c, (m, p) in {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}.items():
        terms = lineTerms38(948, m, p)
        for t in terms:
            prodName(t)
        # The first product and five more terms in the assembly.
        entries[(156, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])

    # Row 157: the current-column weights.
    fixed157 = [(10560, "2.000000000000001 * t[10222] + w[1049]"),
                (10561, "t[10219] - 1.000000000000001 * t[10222] + w[1051]"),
                (10562, "0.5000000000000003 * w[1048]"),
                (10563, "0.4999999999999997 * w[1048]"),
                (10564, "1.7320508075688776 * t[10222] + w[1050] + t[10562]"),
                (10565, "t[10563] - 1.7320508075688783 * t[10222] + w[1050]"),
                (10566, "-1.0 * t[10238]")]
    for idx, text in fixed157:
        pin(idx, nm.add("r157:w%d" % idx, text, "row 157 to 161 current columns: rotation combination"))
    nm.meaning["r157:w10566"] = "-(Rm * switched Gs of WOPMAS3_KUVRAS3_0), the head of row 157's V[2].im and V[3].im columns of that line's n end"

    # Row 157, the n-end voltages of line WOPMAS3_KUVRAS3_0 (only -Z Y of
    # that line): the imaginary-part columns start from the negated product.
    for c, (m, p) in sorted(OWN38.items()):
        terms = lineTerms157(1328, m, p)
        if p == 1 and m != 1:
            neg = [t for t in terms if t[1] == 'Rm' and t[3] == 'Gs']
            rest = [t for t in terms if t is not neg[0]]
            entries[(157, c)] = ("r157:w10566", [(t[0], prodName(t)) for t in rest])
        else:
            entries[(157, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])
        # Column 155 is summed here; the other five end in the assembly.
        if c == 155:
            close((157, c), "r157:%d:entry" % c)

    # Row 157, the BEVROD and WOPMAD columns 167 to 175.
    lf = {'BEVROD': pin(10581, nm.add("lfac157:BEVROD", "-0.3333333333333333 * t[5128] * w[1048] - 0.6666666666666671 * t[5129] * t[10222]",
                                      "BEVROD load factor of row 157: -0.3333333333333333 u Rs - 0.6666666666666671 v (Xm - 0.8660254037844386 Rs)")),
          'WOPMAD': pin(10590, nm.add("lfac157:WOPMAD", "-0.3333333333333333 * t[5178] * w[1048] - 0.6666666666666671 * t[5179] * t[10222]",
                                      "WOPMAD load factor of row 157: -0.3333333333333333 u Rs - 0.6666666666666671 v (Xm - 0.8660254037844386 Rs)"))}
    cols157 = []
    for load in ('BEVROD', 'WOPMAD'):
        for c, spec in LOADS38[load][5].items():
            if c <= 175:
                cols157.append((c, load, spec))
    for c, load, (m, p, K, G, H) in sorted(cols157):
        Y, s, uu, vv, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        parts = [lineTerms157(L, m, p) for L in lines]
        hn = nm.add("head157:%s:%s:%d" % (load, m == 1, p),
                    " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts),
                    "row 157 head of the %s columns V[%s].%s" % (load, "1" if m == 1 else "2], V[3", "re" if p == 0 else "im"))
        if c == 175:
            pin(10621, hn)
        ps = nm.add("r157:%d:ps" % c, "t[%d] * t[%d] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[10222] * t[%d]" % (
            Y, s, c1, lf[load], K, hn, G), "row 157 column %d: load term Y s c1 (factor K) + head + 6.0000000000000036 (Xm - 0.8660254037844386 Rs) G" % c)
        hp = nm.add("r157:%d:hp" % c, "3.0 * w[1048] * t[%d]" % H, "3.0 Rs H of %s column %d" % (load, c))
        if c == 175:
            pin(10622, ps), pin(10623, hp)
            entries[(157, c)] = None
            continue
        rest = [(1, hp)] + [(t[0], t) for lp in parts for t in lp[1:]]
        entries[(157, c)] = chains(ps, rest, "row 157 column %d" % c)
        if c not in (167, 168):
            close((157, c), "r157:%d:entry" % c)
    written39(nm, pin, entries)
    return nm, pins, entries, fixed157, texts


def retext(nm, name, old, new):
    """Replaces terms of a sum by others of the same value."""
    text, deps, check = nm.items[name]
    if old not in text:
        raise ValueError("%s: %r not in %r" % (name, old, text))
    text = text.replace(old, new, 1)
    nm.items[name] = (text, [d for d in nm.REF.findall(text) if d not in nm.known], check)


_FILE_TREES = {}


def fileTrees(links):
    """Statement trees of generated links, read from their files."""
    out = {}
    for c in links:
        if c not in _FILE_TREES:
            with open(os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)) as f:
                src = f.read()
            _FILE_TREES[c] = {int(k): parse(e.replace("T[", "t["))
                              for k, e in re.findall(r"^    T\[(\d+)\] = (.*);$", src, re.M)}
        out.update(_FILE_TREES[c])
    return out


def addLin(a, b, f=1):
    out = dict(a)
    for k, v in b.items():
        out[k] = out.get(k, 0) + f * v
        if out[k] == 0:
            del out[k]
    return out


class Lin:
    """Values of statements as signed sums of atoms: products of a series
    value with a switched shunt value (sign-free, so Xm (-Bm) is -(Xm Bm)
    wherever it is formed) and the other non-sum statements."""

    def __init__(self, nm, trees, expandFrom=None):
        self.nm, self.trees = nm, trees
        self.fake, self.fakeName, self.cache = {}, {}, {}
        # sums of this index on are taken apart like the link's own
        self.expandFrom = expandFrom

    def index(self, name):
        if name in self.nm.known:
            return self.nm.known[name]
        if name not in self.fake:
            f = 10 ** 7 + len(self.fake)
            self.fake[name], self.fakeName[f] = f, name
        return self.fake[name]

    def parseText(self, text):
        return parse(self.nm.REF.sub(lambda m: "t[%d]" % self.index(m.group(1)), text))

    def tree(self, k):
        if k in self.fakeName:
            text, _, check = self.nm.items[self.fakeName[k]]
            return None if check is not None else self.parseText(text)
        return self.trees.get(k)

    def atom(self, k):
        tr = self.tree(k)
        if tr is not None and tr[0] == '*' and tr[1][0] == 'w' and tr[2][0] == 't':
            v = self.tree(tr[2][1])
            if v is not None and v[0] == 'sw':
                e, sg = v[2], 1
                if e[0] == 'neg':
                    e, sg = e[1], -1
                if e[0] == 'w':
                    return ('p', tr[1][1], v[1], e[1]), sg
        return ('t', self.fakeName.get(k, k)), 1

    def ofIndex(self, k):
        if k not in self.cache:
            tr = self.tree(k)
            if tr is not None and (tr[0] in ('+', '-', 'neg') or self.scaled(tr)):
                self.cache[k] = self.of(tr)
                # an earlier link's sum of other terms than temporaries
                # stands for itself
                if k not in self.fakeName and (self.expandFrom is None or k < self.expandFrom) and any(
                        a[0] == 'x' or (a[0] == 't' and isinstance(a[1], int)) for a in self.cache[k]):
                    self.cache[k] = {('t', k): 1}
            else:
                key, sg = self.atom(k)
                self.cache[k] = {key: sg}
        return self.cache[k]

    @staticmethod
    def scaled(e):
        return e[0] == '*' and e[1][0] == 'c' and float(e[1][1]) in (-1.0, 2.0, -2.0, 3.0) and e[2][0] == 't'

    def of(self, e):
        if e[0] == 't':
            return self.ofIndex(e[1])
        if e[0] in ('+', '-'):
            return addLin(self.of(e[1]), self.of(e[2]), 1 if e[0] == '+' else -1)
        if e[0] == 'neg':
            return addLin({}, self.of(e[1]), -1)
        if self.scaled(e):
            return addLin({}, self.of(e[2]), float(e[1][1]))
        return {('x', emit(e)): 1}

    def ofName(self, name):
        return self.ofIndex(self.index(name))

    def ofText(self, text):
        return self.of(self.parseText(text))

    def ref(self, key):
        """A temporary holding the atom (name, or index of an earlier link),
        with the sign it holds it with."""
        if key[0] in ('t', 's'):
            return key[1], 1
        if not hasattr(self, "refs"):
            self.refs = {}
            sources = [(n, self.ofName(n)) for n in self.nm.order]
            sources += [(k, self.ofIndex(k)) for k in sorted(self.trees)]
            sources += [(n, self.ofName(n)) for n in self.nm.known]
            for r, a in sources:
                if len(a) == 1 and abs(list(a.values())[0]) == 1:
                    self.refs[list(a)[0]] = (r, list(a.values())[0])
        if key not in self.refs:
            raise ValueError("no temporary holds %r" % (key,))
        return self.refs[key]


def entryLin(lin, last, rest):
    target = lin.ofName(last) if not isinstance(last, int) else lin.ofIndex(last)
    for sg, n in rest:
        target = addLin(target, {('c', 1.0): 1} if n == "1.0" else lin.ofIndex(n) if isinstance(n, int)
                        else lin.ofName(n), sg)
    return target


def lacking(lin, target, cur, subs=()):
    """The signed terms that the entry `target` lacks after the partial sum
    `cur`, with the two-term sums `subs` standing for their terms."""
    left = addLin(target, lin.ofName(cur), -1) if cur is not None else dict(target)
    used = []
    for sname in subs:
        e = lin.ofIndex(sname) if isinstance(sname, int) else lin.ofName(sname)
        for f in (1, -1):
            if all(left.get(k, 0) * f * v > 0 and abs(left.get(k, 0)) >= abs(v) for k, v in e.items()):
                left = addLin(left, e, -f)
                used.append((f, sname))
                break
    out = []
    one = left.pop(('c', 1.0), 0)
    for k, v in sorted(left.items(), key=lambda kv: str(kv[0])):
        if k[0] == 'x':
            raise ValueError("a product %s is left outside the statements" % k[1])
        r, sg = lin.ref(k)
        for _ in range(int(round(abs(v)))):
            out.append((1 if v * sg > 0 else -1, r))
    out = used + out
    out.sort(key=lambda t: -t[0])
    return out + ([(1 if one > 0 else -1, "1.0")] if one else [])


def collectHeld(nm, pins, entries):
    """collect() from the pinned statements and every statement an entry
    holds (its chain value and the named further terms)."""
    roots = set(pins.values())
    for held in entries.values():
        if held is not None:
            roots.add(held[0])
            roots |= {n for _, n in held[1] if isinstance(n, str)}
    collect(nm, roots)


def collect(nm, roots):
    """Drops the statements that nothing reads any more."""
    keep, todo = set(), [r for r in roots if r in nm.items]
    while todo:
        n = todo.pop()
        if n in keep:
            continue
        keep.add(n)
        text, deps, check = nm.items[n]
        refs = list(nm.REF.findall(text))
        if check is not None:
            refs += nm.REF.findall(check[0]) + nm.REF.findall(check[2])
        todo += [d for d in refs if d in nm.items]
    for n in [n for n in nm.order if n not in keep]:
        del nm.items[n]
        nm.meaning.pop(n, None)
    nm.order = [n for n in nm.order if n in keep]


def written39(nm, pin, entries):
    """The link's written-out statements whose operands are free positions:
    the products and sums they read go where the statements read them."""
    def prod(name, text, what):
        return nm.add(name, text, what)
    # Rs (-Bm) and Rm (-Bs) of the line itself, and their sum, which row
    # 156's column 187 subtracts.
    pin(10421, "p:Rs:1024:-Bm")
    pin(10413, "p:Rm:1024:-Bs")
    pair = pin(10435, nm.add("pair:1024:RsBm+RmBs", "t[@p:Rs:1024:-Bm] + t[@p:Rm:1024:-Bs]",
                             "Rs * switched -Bm + Rm * switched -Bs of VOKUS3_ZAVUNS3_0"))
    retext(nm, "r156:187:entry", " - t[@p:Rs:1024:-Bm]", " - t[@%s]" % pair)
    retext(nm, "r156:187:entry", " - t[@p:Rm:1024:-Bs]", "")
    # Xm (-Bm) of line WOPMAS3_KUVRAS3_0 stands for -(Xm Bm) in row 157.
    pin(10567, prod("p:Xm:1328:-Bm", "w[1051] * t[5092]", "Xm * switched -Bm of WOPMAS3_KUVRAS3_0"))
    retext(nm, "r157:155:entry", " + t[@p:Xm:1328:Bm]", " - t[@p:Xm:1328:-Bm]")
    # Rm Bs of lines WOPMAS3_KUVRAS3_0, WOPMAS3_BEVROS3_0, T_GILS3_BEVROS3_1
    # with the negations that the load heads take.
    pin(10570, prod("p:Rm:1328:Bs", "w[1050] * t[5099]", "Rm * switched Bs of WOPMAS3_KUVRAS3_0"))
    pin(10571, prod("neg:Rm:1328:Bs", "-1.0 * t[@p:Rm:1328:Bs]", "-(Rm * switched Bs of WOPMAS3_KUVRAS3_0)"))
    pin(10578, prod("p:Rm:1290:Bs", "w[1050] * t[5117]", "Rm * switched Bs of WOPMAS3_BEVROS3_0"))
    pin(10579, prod("p:Rm:606:Bs", "w[1050] * t[5119]", "Rm * switched Bs of T_GILS3_BEVROS3_1"))
    for name, text in (("head157:WOPMAD:False:0", "t[@p:Rm:1290:-Bs] + t[@neg:Rm:1328:Bs]"),
                       ("head157:BEVROD:False:0", "-1.0 * t[@p:Rm:1290:Bs] - t[@p:Rm:606:Bs]")):
        _, _, check = nm.items[name]
        nm.items[name] = (text, [d for d in nm.REF.findall(text) if d not in nm.known], check)
    pin(10580, "head157:BEVROD:False:0")
    # Xm Bm and Rm Gm of the line itself again, which link 41's t[10882]
    # and t[10881] read (row 157's columns 167 and 168 end in the assembly).
    pin(10508, nm.add("p:Xm:1024:Bm#508", "w[1051] * t[@sw1024:Bm]", "Xm * switched Bm of VOKUS3_ZAVUNS3_0 (again)"))
    pin(10509, nm.add("p:Rm:1024:Gm#509", "w[1050] * t[@sw1024:Gm]", "Rm * switched Gm of VOKUS3_ZAVUNS3_0 (again)"))
    # Another table's entry forms read row 156's column-194 sum here.
    pin(10557, "r156:194:P")
    # Link 41 negates the products after the first sums of row 156's
    # ZAVUND columns 187 and 189 and the one after column 189's head.
    pin(10417, "row 156 column 187:sum1")
    pin(10418, "p:Rm:948:-Bs")
    pin(10448, "r156:189:sum0")
    pin(10449, "p:Rs:948:Gm")
    pin(10454, "row 156 column 189:sum1")
    pin(10455, "p:Rm:948:Gs")
    # What link 41's written-out negations read here: Rm (-Bm) of line
    # ZAVUNS3_FIMRAS3_0 (a term that row 158's V[1].im column subtracts)
    # and Xm Gs of it (one that row 159's V[3].re column subtracts).
    pin(10411, "p:Rm:948:-Bm")
    pin(10416, "p:Xm:948:Gs")
    # What link 40's written-out statements read here.
    pin(10457, "p:Rs:1024:Gs")
    pin(10423, "p:Xm:1024:Gm")
    pin(10426, "p:Xm:1024:Gs")
    pin(10540, "p:Xs:948:Gs")
    pin(10585, prod("p:Rm:606:Bm", "w[1050] * t[5156]", "Rm * switched Bm of T_GILS3_BEVROS3_1"))
    pin(10597, prod("p:Rm:1290:Bm", "w[1050] * t[5154]", "Rm * switched Bm of WOPMAS3_BEVROS3_0"))
    pin(10602, prod("head157:BEVROD:True:0", "t[@p:Rs:606:-Bs] + t[@p:Rs:1290:-Bs]",
                    "row 157 head of the BEVROD columns V[1].re"))
    pin(10609, prod("p:Xm:1290:-Bm", "w[1051] * t[5278]", "Xm * switched -Bm of WOPMAS3_BEVROS3_0"))
    pin(10620, prod("p:Xm:1290:-Bm#39", "w[1051] * t[5278]", "Xm * switched -Bm of WOPMAS3_BEVROS3_0 (again)"))


def finishChunk39():
    nm, pins, entries, fixed157, texts = chunk39()
    placed, left = scheduleNamed(nm, 10374, 10623, pins)
    if left:
        raise ValueError("link 39 leaves %s" % left)
    idx = dict(nm.known)
    idx.update(placed)
    stmts, meanings = [], {}
    for name, k in placed.items():
        text, deps, check = nm.items[name]
        if check is not None:
            e0, t0, e1, t1, kind, mul = check
            tree = ('check', kind, parse(nm.resolve(e0, idx)), t0, parse(nm.resolve(e1, idx)), t1,
                    parse(mul) if mul else None)
        else:
            tree = parse(nm.resolve(text, idx))
        stmts.append((k, tree, None))
        meanings[k] = nm.meaning[name]
    serves = {}
    for (row, c), held in sorted(entries.items()):
        if held is None:
            continue
        last, rest = held
        form = "T"
        for sg, n in rest:
            if n == "1.0":
                form += " + 1.0" if sg > 0 else " - 1.0"
            elif abs(sg) == 3:
                form += " - 3.0 * T[%d]" % idx[n]
            else:
                form += (" + " if sg > 0 else " - ") + "T[%d]" % idx[n]
        serves.setdefault(idx[last], []).append("(%d, %d) = %s" % (row, c, form))
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    for k in list(meanings):
        what = meanings[k]
        if k in serves:
            what += "; entries " + ", ".join(serves[k])
        meanings[k] = "%s: %s" % (name, what)
    # Entries whose whole value is an earlier link's temporary.
    for k, forms in serves.items():
        if k < 10374:
            EXTRA_ENTRIES.setdefault(k, []).extend(forms)
    stmts.sort(key=lambda s: s[0])
    return stmts, {k: v for k, v in meanings.items() if k > 0}


def checkLinks39And40(lastLink=42):
    """Every entry of rows 156 to 161 that links 37 to 42 complete (the
    last temporary and the terms the assembly adds, as the position table
    gives them) against central differences of the model's residual
    through the whole torn part, at random points with the shunt switches
    on and off; links 1 to 40 evaluated from their generated files."""
    import random
    with open(os.path.join(GENERATED, "..", "oskarilnetworkequations.h")) as f:
        src = f.read()
    torn, res = src[:src.index("// Residuals 0")], src[src.index("// Residuals 0"):]

    def conv(e):
        e = re.sub(r'"(?:[^"\\]|\\.)*"', "0", e)
        if e.startswith("networkIsZero("):
            e = "(" + e + ")"
        return re.sub(r"\bT\(", "(", cToPython(e))
    code = compile("\n".join("%s = %s" % (l, conv(r)) for l, r in
                             re.findall(r"^    ((?:w|mt)\[\d+\]) = (.*);$", torn, re.M)), "torn", "exec")
    rows = {int(i): compile(conv(r), "f" + i, "eval") for i, r in re.findall(r"^    f\[(\d+)\] = (.*);$", res, re.M)
            if 156 <= int(i) <= 161}
    env0 = dict(networkDivide=lambda a, _s, b, _t: a / b, networkPower=lambda _s, a, _t, b: a ** b,
                networkSquare=lambda x: x * x, networkSumOfSquares=lambda u, v: u * u + v * v)

    def torn_(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 20000
        exec(code, env)
        return env

    def cppToPython(e):
        e = re.sub(r'"(?:[^"\\]|\\.)*"', "0", e)
        e = re.sub(r"\((w\[\d+\]) == 0\.0 \? 0\.0 : ", r"(0.0 if \1 == 0.0 else ", e)
        e = re.sub(r"checkedPower\(0, (\w+), 0, (\w+)\)", r"(\1 ** \2)", e)
        return re.sub(r"checkedDivision\((\w+), 0, (\w+), 0\)", r"(\1 / \2)", e)
    links = []
    end = chunkRange(lastLink)[1] + 1
    for c in range(1, lastLink + 1):
        with open(os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)) as f:
            body = []
            for line in f.read().splitlines():
                m = re.match(r"\s*(T\[\d+\]|const double \w+) = (.*);$", line)
                if m:
                    body.append("%s = %s" % (m.group(1).replace("const double ", ""), cppToPython(m.group(2))))
        links.append(compile("\n".join(body), "link%d" % c, "exec"))
    with open(os.path.join(GENERATED, "..", "oskarilnetworkdata.cpp")) as f:
        data = f.read()
    body = data[data.index("oskarilNetworkSlots[networkSize] = {"):]
    slots = [int(x) for x in re.findall(r"\d+", body[body.index("{") + 1:body.index("};")])]
    ents = {}
    with open(os.path.join(DATA, "chunks_37_44.tsv")) as f:
        for line in f.read().splitlines()[1:]:
            idx, _, what = line.split("\t")
            for m in re.finditer(r"\((\d+), (\d+)\) = (T(?: [-+] (?:T\[\d+\]|1\.0))*)(?=,|;|$)", what):
                terms = [int(k) for k in re.findall(r"T\[(\d+)\]", m.group(3))]
                if 156 <= int(m.group(1)) <= 161 and int(idx) < end and all(k < end for k in terms):
                    ents[(int(m.group(1)), int(m.group(2)))] = (int(idx), m.group(3))
    if len(ents) < 140:
        raise ValueError("links 39 to 42: only %d entries of rows 156 to 161 in the table" % len(ents))
    h = 1e-6
    for seed, off in ((3, False), (5, False), (7, True)):
        rnd = random.Random(seed)
        w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
        if off:
            for b in (568, 606, 758, 948, 1024, 1290, 1328):
                w0[b] = 0.0
        env = torn_(w0)
        w, T = env["w"], [0.0] * 19740
        T[:874] = env["mt"][:874]
        for link in links:
            exec(link, {"T": T, "w": w})
        for (r, col), (last, form) in sorted(ents.items()):
            val = T[last]
            for sg, term in re.findall(r" ([-+]) (T\[\d+\]|1\.0)", form):
                v = 1.0 if term == "1.0" else T[int(term[2:-1])]
                val += v if sg == "+" else -v
            hi, lo = list(w0), list(w0)
            hi[slots[col]] += h
            lo[slots[col]] -= h
            fd = (eval(rows[r], torn_(hi)) - eval(rows[r], torn_(lo))) / (2 * h)
            if abs(val - fd) > 1e-6 * max(1.0, abs(fd)):
                raise ValueError("links 39 to 42: entry (%d, %d) = %s is %r, the model's row gives %r%s"
                                 % (r, col, form.replace("T", "T[%d]" % last, 1), val, fd,
                                    " (shunt switches off)" if off else ""))
    return len(ents)


# ---------------------------------------------------------------- chunk 40
# Rows 157 (the rest) and 158 of line VOKUS3_ZAVUNS3_0 by the same rules,
# for a row of phase k: Z's row k has the self values at l = k.
def rowTerms(line, k, im, m, p):
    """Signed products of the row's part of -Z Y_L for the voltage
    component (m, p): the own-phase term that leads every sum of its class
    first, then the other positive terms, then the negative ones."""
    pos, neg = [], []
    for l in (1, 2, 3):
        own = 's' if l == m else 'm'
        zr = 'Rs' if l == k else 'Rm'
        zx = 'Xs' if l == k else 'Xm'
        if not im and p == 0:
            a, b = (1, zx, 'B' + own), (-1, zr, 'G' + own)
        elif not im:
            a, b = (1, zx, 'G' + own), (-1, zr, '-B' + own)
        elif p == 0:
            a, b = (1, zr, '-B' + own), (-1, zx, 'G' + own)
        else:
            a, b = (1, zx, 'B' + own), (-1, zr, 'G' + own)
        pos.append(a)
        neg.append(b)
    head = pos[m - 1]
    rest = [t for i, t in enumerate(pos) if i != m - 1] + neg
    return [(s, z, line, v) for s, z, v in [head] + rest]


# The load columns of rows 159 and 161 subtract their line terms: after the
# column's 3.0 Rm H term, the terms that the sums take away come first.
LOAD_COLUMNS = set(range(167, 176)) | set(range(178, 187))
# Row 160's load columns whose load term begins with its two head products.
ROW160_PLAIN_HEADS = (167, 168, 172, 185)


def subtractFirst(row, c, terms, known=None):
    if row not in (159, 161) or c not in LOAD_COLUMNS:
        return list(terms)
    hp = {"r159:%d:hp" % c}
    if known and "r159:%d:hp" % c in known:
        hp.add(known["r159:%d:hp" % c])
    lead = [t for t in terms if t[1] in hp]
    rest = [t for t in terms if t[1] not in hp]
    return lead + [t for t in rest if t[0] < 0] + [t for t in rest if t[0] > 0]


def build39():
    nm, pins, entries, fixed157, texts = chunk39()
    placed, left = scheduleNamed(nm, 10374, 10623, pins)
    idx = dict(nm.known)
    idx.update(placed)
    return nm, idx, entries


CLOSE40 = {'fim157': False, 'own158': False, 'vok158': False}
# Entries of link 40 whose last terms (up to six) the assembly adds, so
# that the link's statements fill its 250 stores.
OPEN40 = {(158, 167), (158, 168), (158, 169), (158, 170), (158, 171), (157, 189), (157, 190), (157, 192),
          (157, 193), (157, 181), (157, 182)}
# Row 157's VOKUS3 columns whose shunt products are summed in the chain.
VOK157_SUMMED = (195, 196)


def chunk40():
    nm39, idx39, entries39 = build39()
    nm = Named(idx39)
    pins = {}

    def pin(i, name):
        pins[i] = name
        return name

    def prodName(term):
        _, z, line, v = term
        name = "p:%s:%d:%s" % (z, line, v)
        if name in nm.known or name in nm.items:
            return name
        if line == 948:
            return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SW948[v]), "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add(name, "w[%d] * t[@sw1024:%s]" % (Z38[z], v), "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SHUNTS38[line][v]), "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))

    entries = {}

    def sumText(start, part):
        text = "t[@%s]" % start if not start.startswith("=") else start[1:]
        for sg, n in part:
            if n == "1.0":
                text += " + 1.0" if sg > 0 else " - 1.0"
            elif isinstance(n, int):
                text += (" + " if sg > 0 else " - ") + "t[%d]" % n
            else:
                text += (" + " if sg > 0 else " - ") + "t[@%s]" % n
        return text

    def chainsTo(start, terms, tag, keep):
        cur, n = start, 0
        terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            n += 1
            cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
        return cur, terms

    def close(key, tag, start, terms):
        last, rest = chainsTo(start, terms, tag, 6)
        if rest and key in OPEN40:
            entries[key] = (last, rest)
            return
        if rest:
            last = nm.add("%s:entry" % tag, sumText(last, rest), "%s: the whole entry" % tag.replace(":", " "))
        entries[key] = (last, [])

    Zs = {'Rs': 1048, 'Xs': 1049, 'Rm': 1050, 'Xm': 1051}

    def zk1(k):
        return ('Rs', 'Xs') if k == 1 else ('Rm', 'Xm')

    # Row 157, column 175: its chain; the 606 line's Xm Bm term as Xm (-Bm).
    pin(10624, prodName((1, 'Xm', 606, '-Bm')))
    terms = [(1, "r157:175:hp")]
    for L in (606, 1290):
        for t in rowTerms(L, 1, True, 1, 1)[1:]:
            if L == 606 and t[1] == 'Xm' and t[3] == 'Bm':
                t = (-1, 'Xm', 606, '-Bm')
            terms.append((t[0], t))
    close((157, 175), "r157:175", "r157:175:ps", terms)

    # Row 157: T_GILD, BEVROD 183 to 185, ZAVUND, VOKUS3 and FIMRAS3 columns.
    pin(10627, nm.add("lfac157:T_GILD", "-0.3333333333333333 * t[8192] * w[1048] - 0.6666666666666671 * t[8193] * t[10222]",
                      "T_GILD load factor of row 157"))
    loadCols = []
    for load in ('BEVROD', 'T_GILD'):
        for c, spec in LOADS38[load][5].items():
            if c >= 176:
                loadCols.append((c, load, spec))
    loadCols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    headOf = {}
    for (c, load, (m, p, K, G, H)) in sorted(loadCols):
        Y, s, u, v, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        parts = [rowTerms(L, 1, True, m, p) for L in lines]
        hk = "head157:%s:%s:%d" % (load, m == 1, p)
        nm.add(hk, " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts),
               "row 157 head of the %s columns V[%s].%s" % (load, "1" if m == 1 else "2], V[3", "re" if p == 0 else "im"))
        if load == 'T_GILD':
            ps = nm.add("r157:%d:ps" % c, "t[216] * t[8199] * %s * t[@lfac157:T_GILD] * t[%d] + t[@%s] + 6.0000000000000036 * t[10222] * t[%d] + 3.0 * w[1048] * t[%d]" % (c1, K, hk, G, H),
                        "row 157 column %d: load term Y s c1 (factor K) + head + 6.0000000000000036 (Xm - 0.8660254037844386 Rs) G + 3.0 Rs H" % c)
            terms = []
        else:
            ps = nm.add("r157:%d:ps" % c, "t[246] * t[5134] * %s * t[10581] * t[%d] + t[@%s] + 6.0000000000000036 * t[10222] * t[%d]" % (c1, K, hk, G),
                        "row 157 column %d: load term" % c)
            hp = nm.add("r157:%d:hp" % c, "3.0 * w[1048] * t[%d]" % H, "3.0 Rs H of BEVROD column %d" % c)
            terms = [(1, hp)]
            if c == 183:
                pin(10662, ps), pin(10663, hp)
        terms += [(t[0], t) for lp in parts for t in lp[1:]]
        close((157, c), "r157:%d" % c, ps, terms)

    pin(10675, nm.add("L157Z", "t[10389] * w[1048] - t[10390] * w[1049]", "row 157 combination of ZAVUND: E1 Rs - E2 Xs"))
    zcols = {187: (3, 1, 10393, 10408, 10431), 189: (3, 0, 10437, 10446, 10465), 190: (2, 0, 10469, 10480, 10489),
             191: (1, 0, 10491, 10497, 10506), 192: (2, 1, 10510, 10519, 10526), 193: (1, 1, 10528, 10535, 10544)}

    def zavundRow(row, k, im, Lname):
        zr, zx = zk1(k)
        for c, (m, p, g, dire, dj) in sorted(zcols.items()):
            if c == 193:
                lg = nm.add("LG%d:%d" % (row, c), "%s0.037037037037037035 * t[@%s] * t[%d]" % ("-" if im else "", Lname, g),
                            "row %d L Gc of ZAVUND column %d" % (row, c))
                head = "t[306] * t[10396] * t[@%s]" % lg
            else:
                lg = nm.add("LG%d:%d" % (row, c), "t[@%s] * t[%d]" % (Lname, g), "row %d L Gc of ZAVUND column %d" % (row, c))
                cc = "0.037037037037037035" if c == 191 else "0.16666666666666666"
                head = "t[306] * t[10396] * %s%s * t[@%s]" % ("-" if im else "", cc, lg)
            if row == 157 and c == 187:
                pin(10676, lg)
            parts = [rowTerms(L, k, im, m, p) for L in (948, 568, 758, 1024)]
            first = [parts[0][3], parts[1][5]]
            if not im:
                load = "%s - 3.0 * w[%d] * t[%d]" % (head, Zs[zr], dire)
                jd = (-3, "w[%d] * t[%d]" % (Zs[zx], dj))
            else:
                load = "%s - 3.0 * w[%d] * t[%d]" % (head, Zs[zx], dire)
                jd = (3, "w[%d] * t[%d]" % (Zs[zr], dj))
            s1 = nm.add("r%d:%d:sum0" % (row, c), load + "".join(" - t[@%s]" % prodName(t) for t in first),
                        "row %d column %d: load head and first line terms" % (row, c))
            if im or c == 190:
                x3 = nm.add("x3%d:%d" % (row, c), "3.0 * " + jd[1], "3.0 %s dJ of ZAVUND column %d" % (zx if not im else zr, c))
            else:
                xd = nm.add("xd%d:%d" % (row, c), jd[1], "%s dJ of ZAVUND column %d" % (zx, c))
                x3 = nm.add("x3%d:%d" % (row, c), "3.0 * t[@%s]" % xd, "three times it")
            rest = [(t[0], t) for lp in parts for t in lp if all(t is not f for f in first)]
            rest.append((1 if jd[0] > 0 else -1, x3))
            own = (m == k and p == (1 if im else 0))
            if own:
                rest.append((-1, "1.0"))
            close((row, c), "r%d:%d" % (row, c), s1, rest)
    zavundRow(157, 1, True, "L157Z")

    # VOKUS3 columns of row 157: the real-part columns with the line's own
    # shunt term both ways; the imaginary-part ones are row 156's real ones.
    vok = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
    dAt = {195: 10730, 196: 10733, 223: 10738}
    for c, (m, p) in sorted(vok.items()):
        if p == 1:
            twin = {188: 223, 194: 196, 222: 195}[c]
            last, rest = entries39[(156, twin)]
            entries[(157, c)] = (last, rest[:-1] + ([(1, "1.0")] if c == 194 else []) if twin == 196 else rest)
            if c == 194:
                entries[(157, c)] = (last, [r for r in rest if r[1] != "1.0"] + [(1, "1.0")])
            continue
        terms = rowTerms(1024, 1, True, m, p)
        parts = []
        for l in (1, 2, 3):
            own = 's' if l == m else 'm'
            zr = 'Rs' if l == 1 else 'Rm'
            zx = 'Xs' if l == 1 else 'Xm'
            parts.append("w[%d] * w[%d] + w[%d] * w[%d]" % (Zs[zr], SLOT1024['B' + own], Zs[zx], SLOT1024['G' + own]))
        d = pin(dAt[c], nm.add("D157:%d" % c, "(w[1024] == 0.0 ? 0.0 : -(%s))" % " + ".join(parts),
                                "row 157 column %d: the line's own shunt term, direct" % c))
        if c in VOK157_SUMMED:
            P, _ = chainsTo(prodName(terms[0]), [(t[0], t) for t in terms[1:]], "r157:%d:P" % c, 0)
            entries[(157, c)] = (P, [(-1, d)])
        else:
            entries[(157, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + [(-1, d)])
    for c, (m, p) in {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}.items():
        terms = rowTerms(948, 1, True, m, p)
        if CLOSE40['fim157']:
            close((157, c), "r157:%d" % c, prodName(terms[0]), [(t[0], t) for t in terms[1:]])
        else:
            entries[(157, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])

    # Row 158: the current-column weights, written out.
    fixed = [(10739, "0.8660254037844386 * w[1051]"), (10740, "t[10739] + w[1048]"),
             (10741, "2.000000000000001 * t[10740] + w[1050]"), (10742, "0.8660254037844383 * w[1051]"),
             (10743, "-1.000000000000001 * t[10740] - t[10742] + w[1050]"), (10744, "0.8660254037844383 * w[1050]"),
             (10745, "0.5000000000000003 * w[1051]"), (10746, "0.8660254037844386 * w[1050]"),
             (10747, "w[1049] - t[10746]"), (10748, "0.4999999999999997 * w[1051]"),
             (10749, "1.7320508075688776 * t[10740] - w[1051] - t[10745]"),
             (10750, "-1.7320508075688783 * t[10740] - t[10748] - w[1049]")]
    for i, text in fixed:
        pin(i, nm.add("w158:%d" % i, text, "rows 158 to 161 current columns: rotation combination"))
    # Row 158, the n-end voltages of line WOPMAS3_KUVRAS3_0.
    for c, (m, p) in sorted(OWN38.items()):
        terms = rowTerms(1328, 2, False, m, p)
        if CLOSE40['own158']:
            close((158, c), "r158:%d" % c, prodName(terms[0]), [(t[0], t) for t in terms[1:]])
        else:
            entries[(158, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])
    # Row 158, the load columns: the heads of row 156's classes serve.
    facs = {'BEVROD': (10753, 10754, 5128, 5129), 'WOPMAD': (10758, 10759, 5178, 5179),
            'T_GILD': (10784, 10785, 8192, 8193)}
    for load, (i1, i2, u, v) in facs.items():
        pin(i1, nm.add("lfa158:%s" % load, "0.3333333333333333 * t[%d] * w[1051]" % u, "%s: 0.3333333333333333 u Xm" % load))
        pin(i2, nm.add("lfac158:%s" % load, "t[@lfa158:%s] - 0.6666666666666671 * t[%d] * t[10740]" % (load, v),
                       "%s load factor of row 158" % load))
    cols = []
    for load in ('BEVROD', 'WOPMAD', 'T_GILD'):
        for c, spec in LOADS38[load][5].items():
            cols.append((c, load, spec))
    cols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    for (c, load, (m, p, K, G, H)) in sorted(cols):
        Y, s, u, v, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        hk = "head38:%s:%s:%d" % (load, m == 2, p)
        parts = [rowTerms(L, 2, False, m, p) for L in lines]
        if load == 'T_GILD':
            fac = nm.add("fac158:%d" % c, "t[@lfac158:T_GILD] * t[%d]" % K, "T_GILD column %d factor of row 158" % c)
            hp = nm.add("r158:%d:hp" % c, "3.0 * w[1051] * t[%d]" % H, "3.0 Xm H of T_GILD column %d" % c)
            ps = nm.add("r158:%d:ps" % c, "t[216] * t[8199] * %s * t[@%s] + t[@%s] + 6.0000000000000036 * t[10740] * t[%d] - t[@%s]" % (c1, fac, hk, G, hp),
                        "row 158 column %d: load term" % c)
            if c == 178:
                pin(10786, fac), pin(10787, hp), pin(10788, ps)
            terms = []
        else:
            ps = nm.add("r158:%d:ps" % c, "t[%d] * t[%d] * %s * t[@lfac158:%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[10740] * t[%d]" % (Y, s, c1, load, K, hk, G),
                        "row 158 column %d: load term" % c)
            hp = nm.add("r158:%d:hp" % c, "3.0 * w[1051] * t[%d]" % H, "3.0 Xm H of %s column %d" % (load, c))
            terms = [(-1, hp)]
        terms += [(t[0], t) for lp in parts for t in lp[1:]]
        close((158, c), "r158:%d" % c, ps, terms)
    pin(10825, nm.add("L158Z", "t[10389] * w[1051] + t[10390] * w[1050]", "row 158 combination of ZAVUND: E1 Xm + E2 Rm"))
    zavundRow(158, 2, False, "L158Z")
    # Row 158's VOKUS3 imaginary-part columns: the direct terms of row 156
    # hold the same elements (the diagonal for V[2], an off-diagonal one else).
    for c, (m, p) in {188: (2, 1), 194: (1, 1), 222: (3, 1)}.items():
        terms = rowTerms(1024, 2, False, m, p)
        d = {188: "D156:194", 194: "D156:188", 222: "D156:222"}[c]
        if CLOSE40['vok158']:
            close((158, c), "r158:%d" % c, prodName(terms[0]), [(t[0], t) for t in terms[1:]])
            entries[(158, c)] = (entries[(158, c)][0], [(-1, d)])
        else:
            entries[(158, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + [(-1, d)])

    # The written-out statements: each entry goes on from them with what
    # it still lacks (products of link 38 that a written statement
    # subtracts where this row has none are added back there).
    trees = fileTrees((17, 18, 19, 30, 37, 38))
    for name, k in idx39.items():
        if k >= 10374 and name in nm39.items and nm39.items[name][2] is None:
            trees[k] = parse(nm39.resolve(nm39.items[name][0], idx39))
    lin = Lin(nm, trees)

    def product(name, text, what):
        if name in nm.known or (name in nm.items and nm.items[name][0] != text):
            name += "#40"
        return nm.add(name, text, what)
    for i, name in ((10707, "LG157:191"), (10721, "LG157:193"), (10832, "xd158:187"), (10833, "x3158:187"),
                    (10841, "xd158:189"), (10842, "x3158:189"), (10848, "x3158:190"),
                    (10855, "xd158:191"), (10856, "x3158:191"), (10863, "xd158:192"), (10864, "x3158:192"),
                    (10871, "xd158:193"), (10872, "x3158:193"),
                    (10827, "r158:187:sum0"), (10836, "r158:189:sum0"), (10843, "r158:190:sum0"),
                    (10850, "r158:191:sum0"), (10858, "r158:192:sum0"), (10866, "r158:193:sum0"),
                    (10648, "r157:180:ps"), (10656, "r157:182:ps"), (10798, "r158:180:ps"),
                    (10808, "r158:182:ps"), (10781, "r158:175:ps"), (10811, "r158:183:ps"),
                    (10763, "r158:169:ps"), (10778, "r158:174:ps")):
        if name not in nm.items:
            raise ValueError("link 40: no %s for t[%d]" % (name, i))
        pin(i, name)
    targets = {key: entryLin(lin, *held) for key, held in entries.items() if held is not None}
    rw = {}
    pXm1290 = "p:Xm:1290:-Bm"
    w630 = [(10630, product("p:Rm:758:Bs", "w[1050] * t[8221]", "Rm * switched Bs of ZAVUNS3_T_GILS3_2")),
            (10631, product("p:Rm:568:Bs", "w[1050] * t[4987]", "Rm * switched Bs of ZAVUNS3_T_GILS3_1")),
            (10632, product("p:Rm:568:Bm", "w[1050] * t[4994]", "Rm * switched Bm of ZAVUNS3_T_GILS3_1")),
            (10633, product("p:Rs:568:Bm", "w[1048] * t[4994]", "Rs * switched Bm of ZAVUNS3_T_GILS3_1"))]
    for i, n in w630:
        pin(i, n)
    p657 = pin(10657, product("p:Rm:1290:Bm", "w[1050] * t[5154]", "Rm * switched Bm of WOPMAS3_BEVROS3_0"))
    p677 = pin(10677, product("p:Xs:948:-Bm", "w[1049] * t[9992]", "Xs * switched -Bm of ZAVUNS3_FIMRAS3_0"))
    p640 = pin(10640, product("p:Xs:758:-Bm", "w[1049] * t[8246]", "Xs * switched -Bm of ZAVUNS3_T_GILS3_2"))
    p684 = pin(10684, product("p:Rm:1024:Gm", "w[1050] * t[@sw1024:Gm]", "Rm * switched Gm of VOKUS3_ZAVUNS3_0"))
    # Rm Gm and Rs Gm of line ZAVUNS3_FIMRAS3_0 again, where link 41's
    # written-out negations read them.
    pin(10679, product("p:Rm:948:Gm", "w[1050] * t[9997]", "Rm * switched Gm of ZAVUNS3_FIMRAS3_0 (again)"))
    pin(10683, product("p:Rs:948:Gm", "w[1048] * t[9997]", "Rs * switched Gm of ZAVUNS3_FIMRAS3_0 (again)"))
    # Rm Gm and Rm Gs of line ZAVUNS3_FIMRAS3_0 once more, the terms that
    # row 159's written column-187 sums of link 41 subtract.
    pin(10643, nm.add("p:Rm:948:Gm#643", "w[1050] * t[9997]", "Rm * switched Gm of ZAVUNS3_FIMRAS3_0 (again)"))
    pin(10644, nm.add("p:Rm:948:Gs#644", "w[1050] * t[9990]", "Rm * switched Gs of ZAVUNS3_FIMRAS3_0 (again)"))
    # Xm Bs and Xs Bm of the line itself, which link 41's t[11012] adds.
    pin(10680, product("p:Xm:1024:Bs", "w[1051] * t[@sw1024:Bs]", "Xm * switched Bs of VOKUS3_ZAVUNS3_0 (again)"))
    pin(10687, product("p:Xs:1024:Bm", "w[1049] * t[@sw1024:Bm]", "Xs * switched Bm of VOKUS3_ZAVUNS3_0 (again)"))
    rw[(157, 175)] = [("r157:175:w1", 10625, "t[@r157:175:ps] + t[@r157:175:hp] - t[10275] - t[10362] - t[@%s] - t[@p:Xm:606:-Bm] - t[@%s#39]" % (pXm1290, pXm1290))]
    rw[(157, 178)] = [("r157:178:ps", 10628, "6.0000000000000036 * t[10222] * t[8209] - t[@p:Rm:606:Bs] + t[216] * t[8199] * 0.5 * t[@lfac157:T_GILD] * t[8196] + 3.0 * w[1048] * t[8214]"),
                      ("r157:178:w1", 10629, "t[@r157:178:ps] - t[@p:Rm:606:Bm] - t[10302] - t[10329] - t[10346] - t[10340] - t[10344]"),
                      ("r157:178:w2", 10634, "t[@r157:178:w1] - t[10345] - t[10339]" + "".join(" - t[@%s]" % n for _, n in w630))]
    rw[(157, 183)] = [("r157:183:w1", 10664, "t[@r157:183:ps] + t[@r157:183:hp] - t[@p:Rm:1290:Bm] - t[@%s] - t[10292] - t[10302] - t[10299]" % p657)]
    rw[(157, 187)] = [("r157:187:sum0", 10678, "t[306] * t[10396] * -0.16666666666666666 * t[@LG157:187] - 3.0 * w[1049] * t[10408] - t[@%s] - t[@%s]" % (p677, p640))]
    rw[(157, 191)] = [("r157:191:sum0", 10708, "t[306] * t[10396] * -0.037037037037037035 * t[@LG157:191] - 3.0 * w[1049] * t[10497] - t[@p:Xs:948:Gs] - t[10354]")]
    rw[(157, 194)] = [("r157:194:w", 10729, "-2.0 * t[@%s] - t[@p:Rs:1024:Gs]" % p684)]
    for key, written in rw.items():
        cur = None
        for name, i, text in written:
            if name in nm.items:
                nm.items[name] = (text, [d for d in nm.REF.findall(text) if d not in nm.known], None)
            else:
                nm.add(name, text, "row %d column %d: written-out partial sum" % key)
            pin(i, name)
            cur = name
        lin.cache.clear()
        # an earlier sum that a written statement takes away goes back whole
        subs = sorted({int(k) for _, _, text in written for k in re.findall(r"t\[(\d+)\]", text)
                       if len(lin.ofIndex(int(k))) > 1})
        left = lacking(lin, targets[key], cur, subs)
        entries[key] = chainsTo(cur, left, "r%d:%d:w" % key, 6)
    # Row 157's VOKUS3 V[1], V[3].re columns: the line's G products as the
    # written-out sums.
    pin(10731, nm.add("r157:195:G", "t[@p:Xm:1024:Gs] + t[@p:Xm:1024:Gm]", "Xm * switched Gs + Xm * switched Gm of VOKUS3_ZAVUNS3_0"))
    pin(10732, nm.add("r157:196:G", "-2.0 * t[@p:Xm:1024:Gm]", "-2.0 Xm * switched Gm of VOKUS3_ZAVUNS3_0"))
    for c, sub in ((195, "r157:195:G"), (196, "r157:196:G")):
        lin.cache.clear()
        left = lacking(lin, targets[(157, c)], None, subs=(sub,))
        first = [t for t in left if t[0] > 0 and t[1] != "1.0"][0]
        left.remove(first)
        entries[(157, c)] = chainsTo(first[1], left, "r157:%d:w" % c, 6)
    # Row 158, the n-end voltages of line WOPMAS3_KUVRAS3_0: two columns go
    # on from the written-out three-term sums of link 38's products.
    s751 = nm.add("r158:w10751", "t[10226] + t[10232] - t[10230]", "three-term sum of link 38's products")
    s752 = nm.add("r158:w10752", "t[10233] + t[10239] - t[10237]", "three-term sum of link 38's products")
    pin(10751, s751), pin(10752, s752)
    lin.cache.clear()
    cost = sorted((len(lacking(lin, targets[(158, c)], sn)), c, sn) for sn in (s751, s752) for c in (155, 156, 159, 160))
    done = set()
    for _, c, sn in cost:
        if c in done or sn in done:
            continue
        done |= {c, sn}
        left = lacking(lin, targets[(158, c)], sn)
        entries[(158, c)] = chainsTo(sn, left, "r158:%d:w" % c, 6)
    collectHeld(nm, pins, entries)
    return nm, pins, entries


def finishNamed(nm, pins, entries, first, last):
    """Places a named link, returns its statements, its meanings and the
    entry forms that end in a temporary of an earlier link."""
    placed, left = scheduleNamed(nm, first, last, pins)
    if left:
        raise ValueError("link leaves %s" % left)
    idx = dict(nm.known)
    idx.update(placed)
    stmts, meanings = [], {}
    for name, k in placed.items():
        text, deps, check = nm.items[name]
        stmts.append((k, parse(nm.resolve(text, idx)), None))
        meanings[k] = nm.meaning[name]
    serves = {}
    for (row, c), held in sorted(entries.items()):
        if held is None:
            continue
        lastName, rest = held
        form = "T"
        for sg, n in rest:
            if n == "1.0":
                form += " + 1.0" if sg > 0 else " - 1.0"
            else:
                form += (" + " if sg > 0 else " - ") + "T[%d]" % (n if isinstance(n, int) else idx[n])
        serves.setdefault(idx[lastName], []).append("(%d, %d) = %s" % (row, c, form))
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    for k in list(meanings):
        what = meanings[k]
        if k in serves:
            what += "; entries " + ", ".join(serves[k])
        meanings[k] = "%s: %s" % (name, what)
    extra = {k: v for k, v in serves.items() if k < first}
    stmts.sort(key=lambda s: s[0])
    return stmts, meanings, extra


def finishChunk40():
    nm, pins, entries = chunk40()
    stmts, meanings, extra = finishNamed(nm, pins, entries, 10624, 10873)
    for k, v in extra.items():
        EXTRA_ENTRIES.setdefault(k, []).extend(v)
    return stmts, meanings


# Entry forms of a later link that end in an earlier link's temporary.
EXTRA_ENTRIES = {}


# ---------------------------------------------------------------- chunk 41
def build40():
    nm40, pins40, entries40 = chunk40()
    placed, left = scheduleNamed(nm40, 10624, 10873, pins40)
    idx = dict(nm40.known)
    idx.update(placed)
    return nm40, idx, entries40


# Direct terms already formed, by (row kind, component kind): the value of
# an element of Z Y depends only on whether it is a diagonal one.
def chunk41():
    nm40, idx40, entries40 = build40()
    nm = Named(idx40)
    pins = {}
    entries = {}

    def pin(i, name):
        pins[i] = name
        return name

    def prodName(term):
        _, z, line, v = term
        name = "p:%s:%d:%s" % (z, line, v)
        if name in nm.known or name in nm.items:
            return name
        if line == 948:
            return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SW948[v]), "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add(name, "w[%d] * t[@sw1024:%s]" % (Z38[z], v), "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SHUNTS38[line][v]), "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))

    def sumText(start, part):
        text = "t[@%s]" % start
        for sg, n in part:
            text += (" + 1.0" if sg > 0 else " - 1.0") if n == "1.0" else (" + " if sg > 0 else " - ") + "t[@%s]" % n
        return text

    def chainsTo(start, terms, tag, keep):
        cur, n = start, 0
        terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            n += 1
            cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
        return cur, terms

    def finish(key, tag, start, terms, closeIt, sizes=None):
        if sizes is not None:
            # sums of the given sizes, the rest (at most six) to the assembly
            cur = start
            terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
            for n, size in enumerate(sizes, 1):
                part, terms = terms[:size], terms[size:]
                cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
            if len(terms) > 6:
                raise ValueError("%s: %d terms left after the sums" % (tag, len(terms)))
            entries[key] = (cur, terms)
            return
        if closeIt:
            last, rest = chainsTo(start, terms, tag, 6)
            if rest:
                last = nm.add("%s:entry" % tag, sumText(last, rest), "%s: the whole entry" % tag.replace(":", " "))
            entries[key] = (last, [])
        else:
            last, rest = chainsTo(start, terms, tag, 6)
            entries[key] = (last, rest)

    Zs = Z38
    KNOB = KNOBS41

    # Existing direct terms: (im row, im comp, diagonal) -> name
    D = {(False, False, True): "D156:196", (False, False, False): "D156:195",
         (False, True, True): "D156:194", (False, True, False): "D156:188",
         (True, False, True): "D157:196", (True, False, False): "D157:195"}
    D[(True, True, True)] = D[(False, False, True)]
    D[(True, True, False)] = D[(False, False, False)]
    vok = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
    fim = {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}

    def vokusCols(row, cols, closeP):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c in cols:
            m, p = vok[c]
            d = D[(im, p == 1, m == k)]
            if row == 160 and c == 195:
                d = pin(11095, nm.add("D160:195", "(w[1024] == 0.0 ? 0.0 : ((w[1051] * w[1055] - w[1050] * w[1054]) * 2.0 + w[1049] * w[1053]) - w[1048] * w[1052])",
                                      "row 160 column 195: the line's own shunt term, direct"))
            if row == 160 and c in (196, 223):
                d = pin(11096, nm.add("D160:off", "(w[1024] == 0.0 ? 0.0 : w[1051] * w[1053] - w[1050] * w[1052] + w[1051] * w[1055] - w[1050] * w[1054] + w[1049] * w[1055] - w[1048] * w[1054])",
                                      "row 160 columns 196, 223: the line's own shunt term, direct"))
            if row == 160 and c in (188, 194):
                d = pin(11078, nm.add("D160:im", "(w[1024] == 0.0 ? 0.0 : w[1050] * w[1055] + w[1051] * w[1054] + w[1050] * w[1053] + w[1051] * w[1052] + w[1048] * w[1055] + w[1049] * w[1054])",
                                      "row 160 columns 188, 194: the line's own shunt term, direct"))
            terms = rowTerms(1024, k, im, m, p)
            extra = [(-1, d)] + ([(1, "1.0")] if (m == k and p == (1 if im else 0)) else [])
            if closeP is True or (closeP and c in closeP):
                P, _ = chainsTo(prodName(terms[0]), [(t[0], t) for t in terms[1:]], "r%d:%d:P" % (row, c), 0)
                entries[(row, c)] = (P, extra)
            else:
                entries[(row, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + extra)

    def fimrasCols(row, cols, closeIt):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c in cols:
            m, p = fim[c]
            terms = rowTerms(948, k, im, m, p)
            finish((row, c), "r%d:%d" % (row, c), prodName(terms[0]), [(t[0], t) for t in terms[1:]],
                   closeIt is True or bool(closeIt and c in closeIt))

    # Row 158's tail: VOKUS3 real-part columns and the FIMRAS3 columns.
    vokusCols(158, (195, 196, 223), KNOB['vokP158'])
    fimrasCols(158, sorted(fim), KNOB['fim158'])

    # Row 159 (phase 2 im): current columns, written out.
    for i, text in [(10883, "2.000000000000001 * t[10747] + w[1051]"),
                    (10884, "t[10744] - 1.000000000000001 * t[10747] + w[1051]"),
                    (10885, "0.5000000000000003 * w[1050]"),
                    (10886, "-0.8660254037844386 * w[1051]"),
                    (10887, "0.4999999999999997 * w[1050]"),
                    (10888, "1.7320508075688776 * t[10747] + w[1050] + t[10885]"),
                    (10889, "t[10887] - 1.7320508075688783 * t[10747] + w[1048]")]:
        pin(i, nm.add("w159:%d" % i, text, "row 159 and 161 current columns: rotation combination"))
    heads = {}

    def head(row, load, lines, m, p, k, im):
        key = (im, load, m == k, p)
        if not im and ("head38:%s:%s:%d" % (load, m == k, p)) in nm.known:
            return "head38:%s:%s:%d" % (load, m == k, p)
        name157 = "head157:%s:%s:%d" % (load, m == k, p)
        if im and (name157 in nm.known or name157 in nm.items):
            return name157
        parts = [rowTerms(L, k, im, m, p) for L in lines]
        name = name157 if im else "head158:%s:%s:%d" % (load, m == k, p)
        return nm.add(name, " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts),
                      "row %d head of the %s columns" % (row, load))

    cAname = {159: "w158:10747", 160: "cA160", 161: "cA161"}

    def loadRow(row, cols, factor, hpOf, closeIt):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for (c, load, (m, p, K, G, H)) in cols:
            Y, s, u, v, lines, _ = LOADS38[load]
            c1 = "0.1111111111111111" if m == 1 else "0.5"
            hn = head(row, load, lines, m, p, k, im)
            parts = [rowTerms(L, k, im, m, p) for L in lines]
            hp, hsign = hpOf(c, load, H)
            if load == 'T_GILD' and row == 159:
                # row 159 folds the factor into the load term
                ps = nm.add("r%d:%d:ps" % (row, c), "t[216] * t[8199] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@%s] * t[%d]%s t[@%s]" % (
                    c1, factor[load], K, hn, cAname[row], G, " +" if hsign > 0 else " -", hp), "row %d column %d: load term" % (row, c))
                terms = []
            elif load == 'T_GILD':
                fac = nm.add("fac%d:%d" % (row, c), "t[@%s] * t[%d]" % (factor[load], K), "T_GILD column %d factor of row %d" % (c, row))
                ps = nm.add("r%d:%d:ps" % (row, c), "t[216] * t[8199] * %s * t[@%s] + t[@%s] + 6.0000000000000036 * t[@%s] * t[%d]%s t[@%s]" % (
                    c1, fac, hn, cAname[row], G, " +" if hsign > 0 else " -", hp), "row %d column %d: load term" % (row, c))
                terms = []
            elif row == 160 and c in ROW160_PLAIN_HEADS:
                # the two head products first, as plain temporaries
                ps = nm.add("r%d:%d:ps" % (row, c), "%s + t[%d] * t[%d] * %s * t[@%s] * t[%d] + 6.0000000000000036 * t[@%s] * t[%d]" % (
                    " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts), Y, s, c1, factor[load], K, cAname[row], G),
                    "row %d column %d: load term" % (row, c))
                terms = [(hsign, hp)]
            else:
                ps = nm.add("r%d:%d:ps" % (row, c), "t[%d] * t[%d] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@%s] * t[%d]" % (
                    Y, s, c1, factor[load], K, hn, cAname[row], G), "row %d column %d: load term" % (row, c))
                terms = [(hsign, hp)]
            terms += [(t[0], t) for lp in parts for t in lp[1:]]
            finish((row, c), "r%d:%d" % (row, c), ps, subtractFirst(row, c, terms), closeIt)

    allCols = []
    for load in ('BEVROD', 'WOPMAD', 'T_GILD'):
        for c, spec in LOADS38[load][5].items():
            allCols.append((c, load, spec))
    allCols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    allCols.sort()
    # Row 159: factors, load columns.
    f159 = {}
    for load, (i1, i2, u, v) in {'BEVROD': (10890, 10891, 5128, 5129), 'WOPMAD': (10895, 10896, 5178, 5179),
                                 'T_GILD': (10921, 10922, 8192, 8193)}.items():
        pin(i1, nm.add("q0:%s" % load, "-0.3333333333333333 * t[%d] * w[1050]" % u, "%s: -0.3333333333333333 u Rm" % load))
        f159[load] = pin(i2, nm.add("lfac159:%s" % load, "t[@q0:%s] - 0.6666666666666671 * t[%d] * t[10747]" % (load, v), "%s load factor of row 159" % load))
    T159 = {}

    def hp159(c, load, H):
        T159[c] = nm.add("r159:%d:hp" % c, "3.0 * w[1050] * t[%d]" % H, "3.0 Rm H of %s column %d" % (load, c))
        return T159[c], 1
    loadRow(159, allCols, f159, hp159, KNOB['load159'])
    # Row 159: ZAVUND columns.
    pin(10956, nm.add("L159Z", "t[10389] * w[1050] - t[10390] * w[1051]", "row 159 combination of ZAVUND: E1 Rm - E2 Xm"))
    zcols = {187: (3, 1, 10393, 10408, 10431), 189: (3, 0, 10437, 10446, 10465), 190: (2, 0, 10469, 10480, 10489),
             191: (1, 0, 10491, 10497, 10506), 192: (2, 1, 10510, 10519, 10526), 193: (1, 1, 10528, 10535, 10544)}

    def zavund(row, lgOf, loadText, jdOf, closeIt, sizesOf=None):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c, (m, p, g, dire, dj) in sorted(zcols.items()):
            lg = lgOf(c, g)
            parts = [rowTerms(L, k, im, m, p) for L in (948, 568, 758, 1024)]
            first = [parts[0][3], parts[1][5]]
            if sizesOf is not None and sizesOf(c)[0] is None:
                # the load head takes what the sums and the assembly's six
                # further terms leave
                flat = [t for lp in parts for t in lp]
                own = 1 if m == k and p == (1 if im else 0) else 0
                first = flat[:len(flat) + 1 + own - sum(sizesOf(c)[1:]) - 6]
            s1 = nm.add("r%d:%d:sum0" % (row, c), loadText(c, lg, dire) + "".join(
                (" + " if t[0] > 0 else " - ") + "t[@%s]" % prodName(t) for t in first),
                        "row %d column %d: load head and first line terms" % (row, c))
            rest = [(t[0], t) for lp in parts for t in lp if all(t is not f for f in first)]
            if row == 159:
                # its sums subtract: the line terms taken away first
                rest = [t for t in rest if t[0] < 0] + [t for t in rest if t[0] > 0]
            rest.append(jdOf(c, dj))
            if m == k and p == (1 if im else 0):
                rest.append((-1, "1.0"))
            finish((row, c), "r%d:%d" % (row, c), s1, rest, closeIt,
                   sizesOf(c)[1:] if sizesOf is not None else None)

    def lg159(c, g):
        if c == 192:
            return nm.add("LG159:192", "-0.16666666666666666 * t[@L159Z] * t[%d]" % g, "row 159 L Gc of ZAVUND column 192")
        return nm.add("LG159:%d" % c, "t[@L159Z] * t[%d]" % g, "row 159 L Gc of ZAVUND column %d" % c)

    def load159(c, lg, dire):
        if c == 192:
            return "t[306] * t[10396] * t[@%s] - 3.0 * w[1051] * t[%d]" % (lg, dire)
        cc = "-0.037037037037037035" if c in (191, 193) else "-0.16666666666666666"
        return "t[306] * t[10396] * %s * t[@%s] - 3.0 * w[1051] * t[%d]" % (cc, lg, dire)
    X159 = {}

    def jd159(c, dj):
        if c == 192:
            X159[c] = nm.add("x3159:192", "3.0 * w[1050] * t[%d]" % dj, "3.0 Rm dJ of ZAVUND column 192")
        else:
            u_ = nm.add("xd159:%d" % c, "w[1050] * t[%d]" % dj, "Rm dJ of ZAVUND column %d" % c)
            X159[c] = nm.add("x3159:%d" % c, "3.0 * t[@%s]" % u_, "three times it")
        return (1, X159[c])
    # Row 159's ZAVUND columns: the load head with two line terms, then
    # sums of one, five, six and six terms (column 192: three of six).
    zavund(159, lg159, load159, jd159, KNOB['z159'], lambda c: (2, 6, 6, 6) if c == 192 else (2, 1, 5, 6, 6))
    vokusCols(159, sorted(vok), KNOB['vokP159'])
    fimrasCols(159, sorted(fim), KNOB['fim159'])

    # Row 160 (phase 3 re).
    pin(11014, nm.add("cA160", "t[10739] + w[1050]", "Rm + 0.8660254037844386 Xm"))
    for i, text in [(11015, "2.000000000000001 * t[@cA160] + w[1050]"),
                    (11016, "-1.000000000000001 * t[@cA160] - t[10742] + w[1048]"),
                    (11018, "1.7320508075688776 * t[@cA160] - w[1049] - t[10745]"),
                    (11019, "-1.7320508075688783 * t[@cA160] - t[10748] - w[1051]")]:
        pin(i, nm.add("w160:%d" % i, text, "row 160 current columns: rotation combination"))
    pin(11017, nm.add("cA161", "w[1051] - t[10746]", "Xm - 0.8660254037844386 Rm; entry (160, 150)"))
    f160 = {'BEVROD': pin(11020, nm.add("lfac160:BEVROD", "t[10753] - 0.6666666666666671 * t[5129] * t[@cA160]", "BEVROD load factor of row 160")),
            'WOPMAD': pin(11023, nm.add("lfac160:WOPMAD", "t[10758] - 0.6666666666666671 * t[5179] * t[@cA160]", "WOPMAD load factor of row 160")),
            'T_GILD': pin(11044, nm.add("lfac160:T_GILD", "t[10784] - 0.6666666666666671 * t[8193] * t[@cA160]", "T_GILD load factor of row 160"))}

    def hp160(c, load, H):
        return "r158:%d:hp" % c, -1
    loadRow(160, allCols, f160, hp160, KNOB['load160'])

    def lg160(c, g):
        return "LG158:%d" % c

    def load160(c, lg, dire):
        cc = "0.037037037037037035" if c == 191 else "0.16666666666666666"
        if c == 193:
            return "t[306] * t[10396] * t[@%s] - 3.0 * w[1050] * t[%d]" % (lg, dire)
        return "t[306] * t[10396] * %s * t[@%s] - 3.0 * w[1050] * t[%d]" % (cc, lg, dire)

    def jd160(c, dj):
        return (-1, "x3158:%d" % c)
    # Row 160's: three statements a column, the first with the load head.
    zavund(160, lg160, load160, jd160, KNOB['z160'], lambda c: (None, 6, 6))
    vokusCols(160, sorted(vok), KNOB['vokP160'])
    fimrasCols(160, sorted(fim), KNOB['fim160'])

    # Row 161 (phase 3 im): current columns, the n-end voltages of line
    # WOPMAS3_KUVRAS3_0, and the load columns 167 to 173.
    for i, text in [(11097, "2.000000000000001 * t[@cA161] + w[1051]"),
                    (11098, "t[10744] - 1.000000000000001 * t[@cA161] + w[1049]"),
                    (11099, "1.7320508075688776 * t[@cA161] + w[1048] + t[10885]"),
                    (11100, "t[10887] - 1.7320508075688783 * t[@cA161] + w[1050]")]:
        pin(i, nm.add("w161:%d" % i, text, "row 161 current columns: rotation combination"))
    for row in (159, 160, 161):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c, (m, p) in sorted(OWN38.items()):
            terms = rowTerms(1328, k, im, m, p)
            finish((row, c), "r%d:%d" % (row, c), prodName(terms[0]), [(t[0], t) for t in terms[1:]], KNOB['own'])
    f161 = {'BEVROD': (nm.add("lfac161:BEVROD", "t[@q0:BEVROD] - 0.6666666666666671 * t[5129] * t[@cA161]", "BEVROD load factor of row 161")),
            'WOPMAD': (nm.add("lfac161:WOPMAD", "t[@q0:WOPMAD] - 0.6666666666666671 * t[5179] * t[@cA161]", "WOPMAD load factor of row 161"))}

    def hp161(c, load, H):
        return T159[c], 1
    loadRow(161, [x for x in allCols if x[0] <= 173], f161, hp161, KNOB['load161'])
    writtenNegations(nm, entries, WRITTEN41)
    # Statements of the link in their written form: each entry goes on from
    # them with what it still lacks, in sums of the given sizes and at most
    # six further terms; where the entry does not fit, the form above stays.
    lin = Lin(nm, fileTrees((17, 18, 19, 30, 37, 38, 39, 40)))
    rewrites = []
    for c, (K, G, e) in T_GILD159.items():
        c1 = "0.1111111111111111" if LOADS38['T_GILD'][5].get(c, (3,))[0] == 1 else "0.5"
        text = "6.0000000000000036 * t[10747] * t[%d] - t[%d] + t[216] * t[8199] * %s * t[@lfac159:T_GILD] * t[%d] + t[@r159:%d:hp]" % (
            G, e, c1, K, c)
        rewrites.append(((159, c), "r159:%d:ps" % c, text, (6, 6), None))
    for n, (i, text) in SHARED160.items():
        pin(i, nm.add(n, text, "row 160: shared sum of two line products"))
    for c, n in SHARED160_READERS.items():
        factor, cA = loadTerms(160, c)
        text = "%s + t[@%s] + %s" % (factor, n, cA)
        rewrites += [((160, c), "r160:%d:ps" % c, text, (size,), None) for size in (6, 7)]
    pin(11104, nm.add("neg:10237", "-1.0 * t[10237]", "-1.0 times t[10237]"))
    for c in (158, 159):
        rewrites.append(((161, c), "neg:10237", None, (), None))
    for i, text in WRITTEN41_FREE.items():
        pin(i, nm.add("w41:%d" % i, text, "written-out sum"))
    text = ("-1.0 * t[10597] - t[10657] + t[246] * t[5134] * 0.5 * t[@lfac161:BEVROD] * t[5132] + "
            "6.0000000000000036 * t[@cA161] * t[5146]")
    rewrites += [((161, 167), "r161:167:ps", text, (size,), None) for size in (6, 7)]
    for c, i in SHARED161_READERS.items():
        factor, cA = loadTerms(161, c)
        text = "t[@w41:%d] + %s + %s" % (i, factor, cA)
        rewrites += [((161, c), "r161:%d:ps" % c, text, (size,), None) for size in (6, 7)]
    # Row 158's columns 224 and 223: t[10881] and t[10882] as written, the
    # first read by the second only; column 224 takes its terms from link 39.
    rewrites.append(((158, 224), "p:Xs:948:Bs", None, (), None))
    rewrites.append(((158, 223), ("r158:224:entry", "r158:223:P:sum1"), (
        "t[10457] + t[10509]", "t[10508] - t[@r158:224:entry]"), (), None))
    rewrites.append(((159, 187), ("r159:187:sum0", "r159:187:sum1"), (
        "t[306] * t[10396] * -0.16666666666666666 * t[@LG159:187] - 3.0 * w[1051] * t[10408] - t[10683] - t[10643]",
        "t[@r159:187:sum0] - t[10644]"), (5, 6, 6), ("x3159:187",)))
    done = rewriteEntries(nm, entries, lin, rewrites)
    for i, name in LINK41_PLACES.items():
        pin(i, name)
    if (159, 187) in done:
        for j in range(3):
            pin(10960 + j, "r159:187:w%d" % (j + 1))
    for c, i in T_GILD159_PLACES.items():
        tail = ("w1", "w2") if (159, c) in done else ("sum1", "sum2")
        for j, n in enumerate(("ps",) + tail, 1):
            pin(i + j, "r159:%d:%s" % (c, n))
    for row, readers in ((160, list(SHARED160_READERS)), (161, list(SHARED161_READERS) + [167])):
        for c in readers:
            if (row, c) in done:
                i = [k for k, n in pins.items() if n == "r%d:%d:ps" % (row, c)][0]
                pin(i + 1, "r%d:%d:w1" % (row, c))
    collectHeld(nm, pins, entries)
    return nm, pins, entries


T_GILD159_PLACES = {178: 10923, 179: 10927, 180: 10931, 181: 10935, 182: 10939, 186: 10952}


def loadTerms(row, c):
    """A BEVROD or WOPMAD column's load factor product of `row` and its
    6.0000000000000036 cA G term."""
    load = 'BEVROD' if c in LOADS38['BEVROD'][5] else 'WOPMAD'
    Y, s, _, _, _, cols = LOADS38[load]
    m, p, K, G, H = cols[c]
    c1 = "0.1111111111111111" if m == 1 else "0.5"
    return ("t[%d] * t[%d] * %s * t[@lfac%d:%s] * t[%d]" % (Y, s, c1, row, load, K),
            "6.0000000000000036 * t[@cA%d] * t[%d]" % (row, G))


# Row 159's T_GILD columns: K, G and the head temporary of the written form.
T_GILD159 = {178: (8196, 8209, 10579), 179: (8227, 8236, 10257), 180: (8256, 8263, 10257),
             181: (8271, 8278, 10588), 182: (8284, 8291, 10588), 186: (8311, 8318, 10262)}
# Written-out statements of places that the link's own layout leaves
# free; t[11111], t[11116] and t[11121] are shared sums of row 161's load
# columns (those whose entries they fit read them).
WRITTEN41_FREE = {10965: "t[10684] + t[10728]", 11094: "t[10459] - t[@r158:224:entry]", 11101: "-1.0 * t[10247]",
                  11102: "-1.0 * t[10577]", 11103: "-1.0 * t[10572]", 11111: "t[@w41:11103] - t[10584]",
                  11116: "-1.0 * t[10584] - t[10585]", 11121: "t[@neg:10237] - t[10258]"}
SHARED161_READERS = {169: 11111, 170: 11111, 171: 11116, 173: 11121}
# Row 160's shared sums and the load columns that read them.
SHARED160 = {"sh160:11026": (11026, "t[10234] + t[10254]"), "sh160:11031": (11031, "t[10254] + t[10255]"),
             "sh160:11036": (11036, "t[10227] + t[10287]"), "sh160:11041": (11041, "t[10287] + t[10329]")}
SHARED160_READERS = {169: "sh160:11026", 170: "sh160:11026", 171: "sh160:11031", 173: "sh160:11036",
                     174: "sh160:11036", 175: "sh160:11041", 183: "sh160:11031", 184: "sh160:11041"}


def subtractedSums(lin, target, cur, first):
    """Earlier links' sums of two or more products whose every term the
    entry still lacks with the opposite sign, largest first."""
    left = addLin(target, lin.ofName(cur), -1)
    out = []
    for k in sorted(lin.trees):
        if not 10124 <= k < first or lin.trees[k][0] not in ('+', '-'):
            continue
        a = lin.ofIndex(k)
        if len(a) < 2 or any(x[0] != 'p' or abs(v) != 1 for x, v in a.items()):
            continue
        if all(left.get(x, 0) * v < 0 and abs(left.get(x, 0)) >= 1 for x, v in a.items()):
            out.append((-len(a), k))
    return tuple(k for _, k in sorted(out))


def rewriteEntries(nm, entries, lin, rewrites, first=10874):
    """rewrites: (entry, statement name, its text or None if it stands as
    it is, sizes of the sums after it, statements that stand for their
    terms as one); the sums read no temporary of the link (from `first`
    on) by index."""
    preferProducts(nm, lin)
    targets, done = {}, set()
    for key, _, _, _, _ in rewrites:
        if key not in targets:
            lin.cache.clear()
            targets[key] = entryLin(lin, *entries[key])
    for key, name, text, sizes, subs in rewrites:
        if key in done:
            continue
        tag = "r%d:%d" % key
        names = name if isinstance(name, tuple) else (name,)
        texts = text if isinstance(text, tuple) else (text,)
        name = names[-1]
        olds = [nm.items.get(n) for n in names]
        for n, t in zip(names, texts):
            if t is not None:
                nm.items[n] = (t, [d for d in nm.REF.findall(t) if d not in nm.known], None)
        lin.cache.clear()
        left = lacking(lin, targets[key], name, subs or ())
        # the statements that stand for their terms come last (the link
        # forms them after the sums)
        named = [n for n in (subs or ()) if not isinstance(n, int)]
        left = [t for t in left if t[1] not in named] + [t for t in left if t[1] in named]
        if (key[0] == 161 and ZAVUND161_FROM.get(key[1]) == name) or (key[0] == 159 and name == "r159:%d:sum1" % key[1]):
            left = [t for t in left if t[0] < 0 and t[1] not in named] + [t for t in left if t[0] > 0 or t[1] in named]
        left = subtractFirst(key[0], key[1], left, nm.known)
        if len(left) > sum(sizes) + 6 or any(isinstance(n, int) and n >= first for _, n in left):
            for n, o in zip(names, olds):
                if o is not None:
                    nm.items[n] = o
            continue
        cur = name
        for i, size in enumerate(sizes, 1):
            part, left = left[:size], left[size:]
            sname = "%s:w%d" % (tag, i)
            body = "t[@%s]" % cur
            for sg, n in part:
                ref = "1.0" if n == "1.0" else ("t[%d]" % n if isinstance(n, int) else "t[@%s]" % n)
                body += (" + " if sg > 0 else " - ") + ref
            nm.items.pop(sname, None)
            if sname in nm.order:
                nm.order.remove(sname)
            cur = nm.add(sname, body, "%s: sum %d" % (tag.replace(":", " "), i))
        entries[key] = (cur, left)
        done.add(key)
    return done


# Link 41's written-out negations of link 39's products: the statement
# (its place's name), the product it negates and the entries it serves;
# each entry goes on from it with what it still lacks (the entries that
# may do so go on from it where that is at most six terms).
WRITTEN41 = [("r158:208:entry", 10411, ((158, 208), (160, 208)), ()),
             ("r158:210:entry", 10449, ((158, 210),), ((160, 210),)),
             ("r158:211:entry", 10455, ((158, 211),), ((160, 211), (160, 224))),
             ("r158:221:entry", 10418, ((158, 221),), ((160, 209), (160, 221))),
             ("r159:208:entry", 10679, ((159, 208),), ()),
             ("r159:221:entry", 10683, ((159, 221),), ()),
             ("r159:222:P:sum1", (10680, 10687), ((159, 222),), ()),
             ("r159:210:entry", 10414, ((159, 210),), ()),
             ("r159:211:entry", 10416, ((159, 211),), ())]
# Row 161's entries go on from them where they differ from row 159's by at
# most six terms ((161, 211) differs by more and keeps its own form).
WRITTEN42 = [("r159:208:entry", 10679, (), ((161, 208),)),
             ("r159:222:P:sum1", (10680, 10687), (), ((161, 188),)),
             ("r159:221:entry", 10683, (), ((161, 209), (161, 221))),
             ("r159:210:entry", 10414, (), ((161, 210),)),
             ("r159:211:entry", 10416, (), ((161, 211), (161, 224)))]


def preferProducts(nm, lin, negations=()):
    """The entries name the products themselves, not their negations."""
    trees = lin.trees
    negations = set(negations) | {nm.known[n] for n in negations if n in nm.known}
    try:
        lin.ref(('none',))
    except ValueError:
        pass
    for key, (r, _) in list(lin.refs.items()):
        j = nm.known.get(r, r)
        t = trees.get(j) if isinstance(j, int) else lin.tree(lin.index(r))
        if r in negations or (t is not None and Lin.scaled(t)):
            for j in sorted(trees):
                a = lin.ofIndex(j)
                if not Lin.scaled(trees[j]) and len(a) == 1 and key in a and abs(a[key]) == 1:
                    lin.refs[key] = (j, a[key])


def writtenNegations(nm, entries, written, links=(17, 18, 19, 30, 37, 38, 39, 40)):
    trees = fileTrees(links)
    lin = Lin(nm, trees)
    targets = {key: entryLin(lin, *entries[key]) for _, _, need, may in written for key in need + may}
    preferProducts(nm, lin, {n for n, _, _, _ in written})
    for name, k, need, may in written:
        if name in nm.items:
            if isinstance(k, tuple):
                nm.items[name] = ("t[%d] + t[%d]" % k, [], None)
                nm.meaning[name] = "t[%d] + t[%d]" % k
            else:
                nm.items[name] = ("-1.0 * t[%d]" % k, [], None)
                nm.meaning[name] = "-1.0 times t[%d]" % k
        lin.cache.clear()
        for key in need + may:
            left = lacking(lin, targets[key], name)
            if len(left) <= 6:
                entries[key] = (name, left)
            elif key in need:
                raise ValueError("entry %s: -t[%d] leaves %d terms" % (key, k, len(left)))


# Where link 41's statements stand: row 158's VOKUS3 and FIMRAS3 sums
# first; per load column of row 159 its load term P, 3.0 Rm H (read again by
# row 161) and the sum S of both with five line terms; the ZAVUND M, N, U
# and V values of row 159; its VOKUS3 and FIMRAS3 sums; the load terms of
# row 160 and the prologues of row 161, each column's statements together
# in ascending columns.
LINK41_PLACES = {10874: "r158:195:P:sum1", 10875: "r158:196:P:sum1", 10876: "r158:208:entry",
                 10877: "r158:210:entry", 10878: "r158:211:entry", 10879: "r158:221:entry",
                 10880: "r158:209:entry", 10881: "r158:224:entry", 10882: "r158:223:P:sum1",
                 10966: "r159:188:P:sum1", 11005: "r159:194:P:sum1", 11006: "r159:195:P:sum1",
                 11007: "r159:196:P:sum1", 11008: "r159:208:entry", 11009: "r159:210:entry",
                 11010: "r159:211:entry", 11011: "r159:221:entry", 11012: "r159:222:P:sum1",
                 11013: "r159:223:P:sum1"}
for _c, _i in {167: 10892, 168: 10897, 169: 10900, 170: 10903, 171: 10906, 172: 10909, 173: 10912,
               174: 10915, 175: 10918, 183: 10943, 184: 10946, 185: 10949}.items():
    LINK41_PLACES[_i] = "r159:%d:ps" % _c
    LINK41_PLACES[_i + 1] = "r159:%d:hp" % _c
    LINK41_PLACES[_i + 2] = "r159:%d:sum1" % _c
for _c, _i in T_GILD159_PLACES.items():
    LINK41_PLACES[_i] = "r159:%d:hp" % _c
for _c, _i in {187: 10957, 189: 10967, 190: 10975, 191: 10983, 193: 10997}.items():
    LINK41_PLACES[_i] = "LG159:%d" % _c
    LINK41_PLACES[_i + 1] = "r159:%d:sum0" % _c
    for _n in range(1, 5):
        LINK41_PLACES[_i + 1 + _n] = "r159:%d:sum%d" % (_c, _n)
    LINK41_PLACES[_i + 6] = "xd159:%d" % _c
    LINK41_PLACES[_i + 7] = "x3159:%d" % _c
for _n in range(1, 4):
    LINK41_PLACES[10992 + _n] = "r159:192:sum%d" % _n
for _c, _i in {187: 11075, 189: 11079, 190: 11082, 191: 11085, 192: 11088, 193: 11091}.items():
    LINK41_PLACES[_i] = "r160:%d:sum0" % _c
    LINK41_PLACES[_i + 1] = "r160:%d:sum1" % _c
    LINK41_PLACES[_i + 2] = "r160:%d:sum2" % _c
LINK41_PLACES.update({10991: "LG159:192", 10992: "r159:192:sum0", 10996: "x3159:192"})
for _c, _i in {178: 11045, 179: 11049, 180: 11053, 181: 11057, 182: 11061, 186: 11071}.items():
    LINK41_PLACES[_i] = "fac160:%d" % _c
    LINK41_PLACES[_i + 1] = "r160:%d:ps" % _c
    LINK41_PLACES[_i + 2] = "r160:%d:sum1" % _c
    LINK41_PLACES[_i + 3] = "r160:%d:sum2" % _c
for _c, _i in {167: 11021, 168: 11024, 169: 11027, 170: 11029, 171: 11032, 172: 11034, 173: 11037,
               174: 11039, 175: 11042, 183: 11065, 184: 11067, 185: 11069}.items():
    LINK41_PLACES[_i] = "r160:%d:ps" % _c
    LINK41_PLACES[_i + 1] = "r160:%d:sum1" % _c
LINK41_PLACES.update({11105: "lfac161:BEVROD", 11108: "lfac161:WOPMAD"})
for _c, _i in {167: 11106, 168: 11109, 169: 11112, 170: 11114, 171: 11117, 172: 11119, 173: 11122}.items():
    LINK41_PLACES[_i] = "r161:%d:ps" % _c
    LINK41_PLACES[_i + 1] = "r161:%d:sum1" % _c


# Which groups of link 41 complete their entries in the chain (the others
# leave up to six terms to the assembly); chosen so the link holds 250.
KNOBS41 = {'vokP158': True, 'fim158': True, 'load159': False, 'z159': True, 'vokP159': True,
           'fim159': (208, 210, 211, 221), 'load160': False, 'z160': False, 'vokP160': False, 'fim160': False,
           'own': False, 'load161': False}


def finishChunk41():
    nm, pins, entries = chunk41()
    stmts, meanings, extra = finishNamed(nm, pins, entries, 10874, 11123)
    for k, v in extra.items():
        EXTRA_ENTRIES.setdefault(k, []).extend(v)
    return stmts, meanings


# ---------------------------------------------------------------- chunk 42
# Line VOKUS3_ZAVUNS3_1 (rows 162 to 167): six-product sums, shared partial
# sums, the written-out sums and the entries' forms, as the model has them.
RUN_D_SIX = [(11190, 'w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092]'), (11209, 'w[1086] * w[1091] + w[1087] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092]'), (11210, 'w[1087] * w[1093] - w[1086] * w[1092] + w[1089] * w[1093] - w[1088] * w[1092] + w[1089] * w[1091] - w[1088] * w[1090]'), (11211, 'w[1087] * w[1091] - w[1086] * w[1090] + w[1089] * w[1093] - w[1088] * w[1092] + w[1089] * w[1093] - w[1088] * w[1092]'), (11212, 'w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090]'), (11213, 'w[1087] * w[1093] - w[1086] * w[1092] + w[1089] * w[1091] - w[1088] * w[1090] + w[1089] * w[1093] - w[1088] * w[1092]'), (11232, '-(w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090])'), (11233, '-(w[1086] * w[1091] + w[1087] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092])'), (11234, '-(w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092])'), (11251, 'w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090] + w[1086] * w[1093] + w[1087] * w[1092]'), (11258, '((w[1089] * w[1093] - w[1088] * w[1092]) * 2.0 + w[1087] * w[1091]) - w[1086] * w[1090]'), (11259, 'w[1089] * w[1091] - w[1088] * w[1090] + w[1089] * w[1093] - w[1088] * w[1092] + w[1087] * w[1093] - w[1086] * w[1092]'), (11269, '-(w[1088] * w[1091] + w[1089] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092] + w[1086] * w[1093] + w[1087] * w[1092])')]
RUN_D_PARTIALS = [(11180, 't[11177] - t[11179]'), (11188, 't[11184] - t[11182]'), (11194, 't[11192] - t[11193]'), (11201, 't[11197] - t[11195]'), (11215, 't[11214] + t[11193]'), (11219, 't[11216] + t[11195]'), (11222, 't[11177] + t[11221]'), (11226, 't[11184] + t[11223]'), (11242, 't[11219] + t[11230]'), (11249, 't[11185] - t[11186]'), (11252, 't[11203] - t[11204]'), (11254, 't[11198] - t[11199]'), (11260, 't[11230] + t[11204]'), (11262, 't[11217] + t[11199]'), (11265, 't[11185] + t[11224]')]
RUN_D_TELLING = [(11187, 't[11180] - t[11182] + t[11184] + t[11185] - t[11186]'), (11189, 't[11188] - t[11179] + t[11177] + t[11185] - t[11186]'), (11205, 't[11201] - t[11195] + t[11197] + t[11203] - t[11204]'), (11248, 't[11206] - t[11207] - t[11182] + t[11184] + t[11184] - t[11182]'), (11264, 't[11206] + t[11228] + t[11184] + t[11223] + t[11223] + t[11184]')]
RUN_D_ENTRIES = {(162, 187): 't[11187]', (162, 189): 't[11200]', (162, 190): 't[11202]', (162, 191): 't[11205] - 1.0', (162, 192): 't[11189]', (162, 193): 't[11208]', (163, 187): '-t[11218]', (163, 189): '-t[11225]', (163, 190): '-t[11227]', (163, 191): '-t[11229]', (163, 192): '-t[11220]', (163, 193): '-1.0 - t[11231]', (164, 187): 't[11235]', (164, 189): 't[11237]', (164, 190): 't[11238] - 1.0', (164, 191): 't[11239]', (164, 192): 't[11236]', (164, 193): 't[11240]', (165, 187): '-t[11241]', (165, 189): '-t[11244]', (165, 190): '-t[11245]', (165, 191): '-t[11246]', (165, 192): '-1.0 - t[11243]', (165, 193): '-t[11247]', (166, 187): 't[11248]', (166, 189): 't[11253] - 1.0', (166, 190): 't[11255]', (166, 191): 't[11256]', (166, 192): 't[11250]', (166, 193): 't[11257]', (167, 187): '-1.0 - t[11261]', (167, 189): '-t[11264]', (167, 190): '-t[11266]', (167, 191): '-t[11267]', (167, 192): '-t[11263]', (167, 193): '-t[11268]', (162, 188): 't[11189] - t[11190]', (162, 194): 't[11208] - t[11209]', (162, 195): 't[11200] - t[11210]', (162, 196): '1.0 + t[11205] - t[11211]', (162, 222): 't[11187] - t[11212]', (162, 223): 't[11202] - t[11213]', (163, 188): '-(t[11213] + t[11220])', (163, 194): '1.0 - (t[11211] + t[11231])', (163, 195): '-(t[11232] + t[11225])', (163, 196): '-(t[11233] + t[11229])', (163, 222): '-(t[11210] + t[11218])', (163, 223): '-(t[11234] + t[11227])', (164, 188): 't[11236] - t[11209]', (164, 194): 't[11240] - t[11190]', (164, 195): 't[11237] - t[11210]', (164, 196): 't[11239] - t[11213]', (164, 222): 't[11235] - t[11212]', (164, 223): '1.0 + t[11238] - t[11211]', (165, 188): '1.0 - (t[11211] + t[11243])', (165, 194): '-(t[11213] + t[11247])', (165, 195): '-(t[11232] + t[11244])', (165, 196): '-(t[11234] + t[11246])', (165, 222): '-(t[11210] + t[11241])', (165, 223): '-(t[11233] + t[11245])', (166, 188): 't[11250] - t[11251]', (166, 194): 't[11257] - t[11251]', (166, 195): '1.0 + t[11253] - t[11258]', (166, 196): 't[11256] - t[11259]', (166, 222): 't[11248] - (switched sum of the assembly)', (166, 223): 't[11255] - t[11259]', (167, 188): '-(t[11259] + t[11263])', (167, 194): '-(t[11259] + t[11268])', (167, 195): '-(switched sum of the assembly + t[11264])', (167, 196): '-(t[11269] + t[11267])', (167, 222): '1.0 - (t[11258] + t[11261])', (167, 223): '-(t[11269] + t[11266])'}
RUN_E_PRODUCTS = [('Bm', 'Xm', '11274', '11272', '11273'), ('Bs', 'Xs', '11279', '11276', '11277'), ('Gm', 'Rm', '11285', '11283', '11280'), ('Gs', 'Rs', '11287', '11281', '11282'), ('Gm', 'Xm', '11291', '11289', '11290'), ('Gs', 'Xs', '11296', '11293', '11294'), ('(-Bm)', 'Rm', '11302', '11300', '11297'), ('(-Bs)', 'Rs', '11304', '11298', '11299'), ('Gs', 'Xm', '11308', '11306', '11307'), ('Gm', 'Xs', '11313', '11310', '11312'), ('(-Bm)', 'Rs', '11321', '11314', '11315'), ('(-Bs)', 'Rm', '11319', '11316', '11318'), ('Bs', 'Xm', '11326', '11324', '11325'), ('Bm', 'Xs', '11330', '11328', '11329'), ('Gm', 'Rs', '11338', '11331', '11332'), ('Gs', 'Rm', '11336', '11334', '11335')]
# Line FIMRAS3_VOKUS3_0 (rows 168 to 173): the written-out statements.
RUN_E_STATEMENTS = [
    (11270, '-1.0 * w[1127]'),
    (11271, '-1.0 * w[1126]'),
    (11275, 't[11272] + t[11273] + t[11274]'),
    (11278, 't[11275] + t[11276] + t[11277]'),
    (11284, 't[11278] + t[11279] - t[11280] - t[11281] - t[11282] - t[11283] - t[11280]'),
    (11286, 't[11284] - t[11285] + t[11273] + t[11272] + t[11274] - t[11283] - t[11285]'),
    (11288, 't[11286] - t[11287]'),
    (11292, 't[11289] + t[11290] + t[11291]'),
    (11295, 't[11292] + t[11293] + t[11294]'),
    (11301, 't[11295] + t[11296] - t[11297] - t[11298] - t[11299] - t[11300] - t[11297]'),
    (11303, 't[11301] - t[11302] + t[11290] + t[11289] + t[11291] - t[11300] - t[11302]'),
    (11305, 't[11303] - t[11304]'),
    (11309, 't[11306] + t[11307] + t[11308]'),
    (11311, 't[11309] + t[11310]'),
    (11317, 't[11311] + t[11312] + t[11313] - t[11297] - t[11314] - t[11315] - t[11316]'),
    (11320, 't[11317] - t[11318] - t[11319] + t[11290] + t[11289] + t[11291] - t[11300]'),
    (11322, 't[11320] - t[11302] - t[11321]'),
    (11323, 'w[442] * t[11322]'),
    (11327, 't[11324] + t[11325] + t[11326]'),
    (11333, 't[11327] + t[11328] + t[11329] + t[11330] - t[11280] - t[11331] - t[11332]'),
    (11337, 't[11333] - t[11334] - t[11335] - t[11336] + t[11273] + t[11272] + t[11274]'),
    (11339, 't[11337] - t[11283] - t[11285] - t[11338]'),
    (11340, 'w[443] * t[11339]'),
    (11341, 't[11292] + t[11310] + t[11312] + t[11313] - t[11318] - t[11314]'),
    (11342, 't[11341] - t[11315] - t[11300] - t[11297] - t[11302] + t[11307] + t[11306]'),
    (11343, 't[11342] + t[11308] - t[11316] - t[11319] - t[11321]'),
    (11344, 'w[442] * t[11343]'),
    (11345, 'w[441] * t[11288] - w[440] * t[11305] - t[11323] + t[11340] - t[11344]'),
    (11346, 't[11275] + t[11328] + t[11329] + t[11330] - t[11335]'),
    (11347, 't[11346] - t[11331] - t[11332] - t[11283] - t[11280] - t[11285] + t[11325]'),
    (11348, 't[11347] + t[11324] + t[11326] - t[11334] - t[11336] - t[11338]'),
    (11349, 'w[443] * t[11348]'),
    (11350, 't[11345] + t[11349] - w[1125]'),
    (11351, 'w[443] * t[11305]'),
    (11352, 'w[442] * t[11288]'),
    (11353, 'w[443] * t[11343]'),
    (11354, '-0.8660254037844386 * t[11350] - t[11351] - t[11352] - w[441] * t[11322] - w[440] * t[11339] - t[11353]'),
    (11355, 'w[442] * t[11348]'),
    (11356, 't[11354] - t[11355] + w[1126]'),
    (11357, '0.8660254037844383 * t[11350] - 1.000000000000001 * t[11356] - t[11351] - t[11352]'),
    (11358, 't[11322] * w[443]'),
    (11359, 't[11339] * w[442]'),
    (11360, '2.000000000000001 * t[11356] - t[11305] * w[441] - t[11288] * w[440]'),
    (11361, 't[11305] * w[442]'),
    (11362, 't[11288] * w[443]'),
    (11363, '0.4999999999999997 * t[11350] - 1.7320508075688783 * t[11356] - t[11361] + t[11362]'),
    (11364, 't[11322] * w[440]'),
    (11365, '1.7320508075688776 * t[11356] + 0.5000000000000003 * t[11350] - t[11361] + t[11362]'),
    (11366, '0.8660254037844386 * w[1125]'),
    (11367, 't[11366] + w[1126]'),
    (11368, '1.7320508075688776 * t[11367]'),
    (11369, '0.5000000000000003 * w[1125]'),
    (11370, 't[11368] - t[11369] - w[1127]'),
    (11371, '-1.0 * w[1124]'),
    (11372, '0.8660254037844383 * w[1125]'),
    (11373, '2.000000000000001 * t[11367] + w[1124]'),
]

# The switched admittances of the three VIRP_S3 lines (link 1), by line.
VIRP_SHUNTS = {'a': {'Gs': 1100, 'Bs': 1086, 'Gm': 1097, 'Bm': 1078, '-Bs': 1123, '-Bm': 1120},
               'b': {'Gs': 1090, 'Bs': 1081, 'Gm': 1094, 'Bm': 1074, '-Bs': 1113, '-Bm': 1117},
               'c': {'Gs': 1092, 'Bs': 1083, 'Gm': 1088, 'Bm': 1076, '-Bs': 1115, '-Bm': 1111}}
Z1124 = {'Rs': 1124, 'Xs': 1125, 'Rm': 1126, 'Xm': 1127}
# Line VOKUS3_ZAVUNS3_1: where its values stand.
Z1086 = {'Rs': 1086, 'Xs': 1087, 'Rm': 1088, 'Xm': 1089}
SW1062 = {'Gs': (11176, "w[1090]"), '-Bs': (11178, "-w[1091]"), '-Bm': (11181, "-w[1093]"),
          'Gm': (11183, "w[1092]"), 'Bs': (11191, "w[1091]"), 'Bm': (11196, "w[1093]")}
PROD1062 = {('Rs', 'Gs'): 11204, ('Rs', '-Bs'): 11207, ('Rs', '-Bm'): 11186, ('Rs', 'Gm'): 11199,
            ('Rs', 'Bs'): 11228, ('Rs', 'Bm'): 11224,
            ('Xs', 'Gs'): 11206, ('Xs', '-Bs'): 11230, ('Xs', '-Bm'): 11217, ('Xs', 'Gm'): 11185,
            ('Xs', 'Bs'): 11203, ('Xs', 'Bm'): 11198,
            ('Rm', 'Gs'): 11193, ('Rm', '-Bs'): 11179, ('Rm', '-Bm'): 11182, ('Rm', 'Gm'): 11195,
            ('Rm', 'Bs'): 11221, ('Rm', 'Bm'): 11223,
            ('Xm', 'Gs'): 11177, ('Xm', '-Bs'): 11214, ('Xm', '-Bm'): 11216, ('Xm', 'Gm'): 11184,
            ('Xm', 'Bs'): 11192, ('Xm', 'Bm'): 11197}
VZ1_P = (196, 194, 223, 188, 195, 222)
VZ1_N = (191, 193, 190, 192, 189, 187)


def runD42():
    """Statements of line VOKUS3_ZAVUNS3_1 by index, with meanings."""
    out, what = {}, {}
    name = "network_QBX.VOKUS3_ZAVUNS3_1"
    out[11174], what[11174] = "-1.0 * w[1087]", "-Xs"
    out[11175], what[11175] = "-1.0 * w[1089]", "-Xm"
    for v, (i, text) in SW1062.items():
        out[i], what[i] = "(w[1062] == 0.0 ? 0.0 : %s)" % text, "switched %s" % v
    for (z, v), i in PROD1062.items():
        out[i], what[i] = "w[%d] * t[%d]" % (Z1086[z], SW1062[v][0]), "%s * switched %s" % (z, v)
    for i, e in RUN_D_SIX:
        out[i], what[i] = "(w[1062] == 0.0 ? 0.0 : %s)" % e, "direct term (switched six-product sum)"
    for i, e in RUN_D_PARTIALS:
        out[i], what[i] = e, "shared partial sum"
    tell = dict(RUN_D_TELLING)
    # The 36 sums of the n-end (ZAVUNS3) entries, one per row and column.
    for (row, col), cell in sorted(RUN_D_ENTRIES.items()):
        if col not in VZ1_N:
            continue
        i = int(re.search(r"t\[(\d+)\]", cell).group(1))
        k, im = (row - 162) // 2 + 1, (row - 162) % 2 == 1
        idx = VZ1_N.index(col)
        m, p = idx // 2 + 1, idx % 2
        if i in tell:
            out[i] = tell[i]
        else:
            if not im:
                terms = rowTerms(None, k, False, m, p)
            elif p == 0:
                terms = rowTerms(None, k, False, m, 1)
            else:
                t6 = rowTerms(None, k, False, m, 0)
                terms = [(-s, z, l, v) for s, z, l, v in t6]
                terms = [t for t in terms if t[0] > 0] + [t for t in terms if t[0] < 0]
            text = ""
            for s, z, _, v in terms:
                ref = "t[%d]" % PROD1062[(z, v)]
                text += ref if not text else (" + " if s > 0 else " - ") + ref
            out[i] = text
        what[i] = "sum of row %d, voltage V[%d].%s" % (row, m, "re" if p == 0 else "im")
    # entry forms at their sums
    forms = {}
    for (row, col), cell in sorted(RUN_D_ENTRIES.items()):
        refs = [int(x) for x in re.findall(r"t\[(\d+)\]", cell)]
        sums = [r for r in refs if r not in dict(RUN_D_SIX) and r not in dict(RUN_D_PARTIALS)]
        psum = sums[0]
        form = cell.replace("t[%d]" % psum, "@").replace("t[", "T[").replace("@", "T")
        form = form.replace("(switched sum of the assembly)", "written-out direct term").replace(
            "switched sum of the assembly", "written-out direct term")
        if "written-out direct term" in form:
            form = "written-out direct term"
        forms.setdefault(psum, []).append("(%d, %d) = %s" % (row, col, form))
    forms.setdefault(11174, []).extend(["(162, 39) = T", "(164, 138) = T", "(166, 140) = T"])
    forms.setdefault(11175, []).extend(["(162, 138) = T", "(162, 140) = T", "(164, 39) = T",
                                        "(164, 140) = T", "(166, 39) = T", "(166, 138) = T"])
    for i in what:
        what[i] = "%s: %s" % (name, what[i])
        if i in forms:
            what[i] += "; entries " + ", ".join(forms[i])
    return out, what


def runE42():
    out, what = {}, {}
    for kind, z, ia, ib, ic in RUN_E_PRODUCTS:
        v = kind.replace("(", "").replace(")", "")
        for line, i in (('a', ia), ('b', ib), ('c', ic)):
            out[int(i)] = "t[%d] * w[%d]" % (VIRP_SHUNTS[line][v], Z1124[z])
            what[int(i)] = "network_QBX.FIMRAS3_VOKUS3_0: switched %s of VIRP_S3 line %s * %s'" % (v, line, z)
    for i, text in RUN_E_STATEMENTS:
        out[i] = text
        what[i] = "network_QBX.FIMRAS3_VOKUS3_0: rows 168 to 173"
    return out, what


def build41():
    nm41, pins41, entries41 = chunk41()
    placed, left = scheduleNamed(nm41, 10874, 11123, pins41)
    idx = dict(nm41.known)
    idx.update(placed)
    return nm41, idx, entries41


# Row 161's VOKUS3 columns whose shunt products are summed in the chain.
VOK161_SUMMED = ()


def flipped(term, nm):
    sg, z, line, v = term
    if sg < 0 or 'B' not in v:
        return term
    other = v[1:] if v.startswith('-') else '-' + v
    if "p:%s:%d:%s" % (z, line, other) in nm.known:
        return (-sg, z, line, other)
    return term


def chunk42A():
    """Row 161 (phase 3 im), the rest: load, ZAVUND and VOKUS3 columns."""
    nm41, idx41, entries41 = build41()
    nm = Named(idx41)
    pins, entries = {}, {}

    def pin(i, name):
        pins[i] = name
        return name

    def prodName(term):
        _, z, line, v = term
        name = "p:%s:%d:%s" % (z, line, v)
        if name in nm.known or name in nm.items:
            return name
        if line == 948:
            return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SW948[v]), "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add(name, "w[%d] * t[@sw1024:%s]" % (Z38[z], v), "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SHUNTS38[line][v]), "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))

    def sumText(start, part):
        text = "t[@%s]" % start
        for sg, n in part:
            text += (" + 1.0" if sg > 0 else " - 1.0") if n == "1.0" else (" + " if sg > 0 else " - ") + "t[@%s]" % n
        return text

    def chainsTo(start, terms, tag, keep):
        cur, n = start, 0
        terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            n += 1
            cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
        return cur, terms

    k, im = 3, True
    pin(11129, nm.add("lfac161:T_GILD", "t[@q0:T_GILD] - 0.6666666666666671 * t[8193] * t[@cA161]", "T_GILD load factor of row 161"))
    cols = [(174, 'WOPMAD', LOADS38['WOPMAD'][5][174])]
    for c, spec in LOADS38['BEVROD'][5].items():
        if c >= 175:
            cols.append((c, 'BEVROD', spec))
    for c, spec in LOADS38['T_GILD'][5].items():
        cols.append((c, 'T_GILD', spec))
    cols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    lf = {'BEVROD': "lfac161:BEVROD", 'WOPMAD': "lfac161:WOPMAD", 'T_GILD': "lfac161:T_GILD"}
    # negations -1.0 * t[k] that earlier links hold: k -> their index
    negations = {}
    for i, tr in sorted(fileTrees((39, 40, 41)).items()):
        if tr[0] == '*' and tr[1] == ('c', '-1.0') and tr[2][0] == 't':
            negations.setdefault(tr[2][1], i)
    for (c, load, (m, p, K, G, H)) in sorted(cols):
        Y, s, u, v, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        hn = "head157:%s:%s:%d" % (load, m == k, p)
        parts = [rowTerms(L, k, im, m, p) for L in lines]
        hp = "r159:%d:hp" % c
        heads = [lp[0] for lp in parts]
        # a head product held with the opposite sign, else one negated
        lead = ([(h, "t[@%s]" % prodName(flipped(h, nm))) for h in heads if flipped(h, nm) != h] +
                [(h, "t[%d]" % negations[nm.known[prodName(h)]]) for h in heads
                 if prodName(h) in nm.known and nm.known[prodName(h)] in negations])[:1]
        if load == 'T_GILD' and lead:
            head, taken = lead[0]
            # the load term takes away one head product, held with the
            # opposite sign (or negated) by an earlier link; the sums take
            # the others
            ps = nm.add("r161:%d:ps" % c, "6.0000000000000036 * t[@cA161] * t[%d] - %s + t[216] * t[8199] * %s * t[@%s] * t[%d] + t[@%s]" % (
                G, taken, c1, lf[load], K, hp), "row 161 column %d: load term" % c)
            terms = [(h[0], h) for h in heads if h is not head]
        elif load == 'T_GILD':
            ps = nm.add("r161:%d:ps" % c, "t[216] * t[8199] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@cA161] * t[%d] + t[@%s]" % (
                c1, lf[load], K, hn, G, hp), "row 161 column %d: load term" % c)
            terms = []
        else:
            ps = nm.add("r161:%d:ps" % c, "t[%d] * t[%d] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@cA161] * t[%d]" % (
                Y, s, c1, lf[load], K, hn, G), "row 161 column %d: load term" % c)
            terms = [(1, hp)]
        line = [t for lp in parts for t in lp[1:]]
        if load == 'T_GILD':
            # a susceptance term whose opposite product an earlier link
            # holds is subtracted as that product
            line = [flipped(t, nm) for t in line]
        terms += [(t[0], t) for t in line]
        entries[(161, c)] = chainsTo(ps, subtractFirst(161, c, terms), "r161:%d" % c, 6)
    zc = {187: (3, 1, 10408, 10431), 189: (3, 0, 10446, 10465), 190: (2, 0, 10480, 10489),
          191: (1, 0, 10497, 10506), 192: (2, 1, 10519, 10526), 193: (1, 1, 10535, 10544)}
    # The off-diagonal columns (phases 1 and 2) share one sum of their line
    # terms: for phase 3 the two elements are equal.
    shared = {}
    for pair in ((190, 191), (192, 193)):
        m, p = zc[pair[0]][0], zc[pair[0]][1]
        flat = [t for L in (948, 568, 758, 1024) for t in rowTerms(L, k, im, m, p)]
        last, _ = chainsTo(prodName(flat[0]), [(t[0], t) for t in flat[1:]], "r161:off%d" % p, 0)
        nm.meaning[last] = "row 161: the line terms of the ZAVUNS3 columns V[1], V[2].%s" % ("re" if p == 0 else "im")
        for c in pair:
            shared[c] = last
    for c, (m, p, dire, dj) in sorted(zc.items()):
        if c in shared:
            cc = "-0.037037037037037035" if c in (191, 193) else "-0.16666666666666666"
            lg = "t[@LG159:192]" if c == 192 else "%s * t[@LG159:%d]" % (cc, c)
            s1 = nm.add("r161:%d:entry" % c, "t[306] * t[10396] * %s - 3.0 * w[1051] * t[%d] + t[@%s] + t[@x3159:%d]" % (
                lg, dire, shared[c], c), "row 161 column %d: the whole entry" % c)
            entries[(161, c)] = (s1, [])
            continue
        if c == 192:
            head = "t[306] * t[10396] * t[@LG159:192]"
        else:
            cc = "-0.037037037037037035" if c in (191, 193) else "-0.16666666666666666"
            head = "t[306] * t[10396] * %s * t[@LG159:%d]" % (cc, c)
        parts = [rowTerms(L, k, im, m, p) for L in (948, 568, 758, 1024)]
        flat = [t for lp in parts for t in lp]
        first, rest = flat[:5], flat[5:]
        s1 = nm.add("r161:%d:sum0" % c, "%s - 3.0 * w[1051] * t[%d]" % (head, dire) + "".join(
            (" + " if t[0] > 0 else " - ") + "t[@%s]" % prodName(t) for t in first),
            "row 161 column %d: load head and first line terms" % c)
        rest = [(t[0], t) for t in rest] + [(1, "x3159:%d" % c)]
        if m == k and p == 1:
            rest.append((-1, "1.0"))
        entries[(161, c)] = chainsTo(s1, rest, "r161:%d" % c, 6)
    d161 = pin(11172, nm.add("D161:off", "(w[1024] == 0.0 ? 0.0 : -(w[1050] * w[1053] + w[1051] * w[1052] + w[1050] * w[1055] + w[1051] * w[1054] + w[1048] * w[1055] + w[1049] * w[1054]))",
                              "row 161 columns 196, 223: the line's own shunt term, direct"))
    vok = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
    Dmap = {195: "D157:196", 196: d161, 223: d161, 188: "D156:195", 194: "D156:195", 222: "D156:196"}
    for c, (m, p) in sorted(vok.items()):
        terms = rowTerms(1024, k, im, m, p)
        extra = [(-1, Dmap[c])] + ([(1, "1.0")] if (m == k and p == 1) else [])
        if c in VOK161_SUMMED:
            P, _ = chainsTo(prodName(terms[0]), [(t[0], t) for t in terms[1:]], "r161:%d:P" % c, 0)
            entries[(161, c)] = (P, extra)
        else:
            entries[(161, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + extra)
    for c, (m, p) in {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}.items():
        terms = rowTerms(948, k, im, m, p)
        entries[(161, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])
    writtenNegations(nm, entries, WRITTEN42, (17, 18, 19, 30, 37, 38, 39, 40, 41))
    # The load columns that read a lead sum, and the ZAVUND columns in three
    # sums each from row 159's value of the same column (the load head and
    # its first line terms are the same), as written.
    lin = Lin(nm, fileTrees((17, 18, 19, 30, 37, 38, 39, 40, 41)), expandFrom=10874)
    rewrites = []
    pin(11126, nm.add("lead161", "-1.0 * t[10258] - t[10260]", "row 161: lead sum of columns 175 and 184"))
    pin(11173, nm.add("w42:11173", "t[@w41:10965] + t[10457]", "written-out sum"))
    for c in (175, 184):
        m, p, K, G, H = LOADS38['BEVROD'][5][c]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        text = "t[246] * t[5134] * %s * t[@lfac161:BEVROD] * t[%d] + t[@lead161] + 6.0000000000000036 * t[@cA161] * t[%d]" % (
            c1, K, G)
        rewrites.append(((161, c), "r161:%d:ps" % c, text, (6,), None))
    text = ("t[276] * t[5184] * 0.1111111111111111 * t[@lfac161:WOPMAD] * t[5301] + t[@w41:11121] + "
            "6.0000000000000036 * t[@cA161] * t[5308]")
    rewrites += [((161, 174), "r161:174:ps", text, (6,), None), ((161, 174), "r161:174:ps", text, (7,), None)]
    for c, start in ZAVUND161_FROM.items():
        # the written sums: from row 159's value, six terms (187) or five,
        # then six and six; earlier links' partial sums that the column
        # subtracts as a whole stand for their terms where the single
        # terms would not fit
        n0 = 6 if c == 187 else 5
        rewrites.append(((161, c), start, None, (n0, 6, 6),
                         ("x3159:%d" % c,) + subtractedSums(lin, entryLin(lin, *entries[(161, c)]), start, 11124)))
        # else the first sum takes the rest
        for n in range(n0, 9):
            for st in (start, "r159:%d:sum0" % c):
                rewrites.append(((161, c), st, None, (n, 6, 6), ("x3159:%d" % c,)))
    done = rewriteEntries(nm, entries, lin, rewrites, 11124)
    for i, name in LINK42_PLACES.items():
        pin(i, name)
    for c in (174, 175, 184):
        if (161, c) in done:
            i = [k for k, n in pins.items() if n == "r161:%d:ps" % c][0]
            pin(i + 1, "r161:%d:w1" % c)
    for c, i in ZAVUND161_PLACES.items():
        if (161, c) not in done:
            raise ValueError("row 161 column %d does not fit three sums" % c)
        for j in range(3):
            pin(i + j, "r161:%d:w%d" % (c, j + 1))
    collectHeld(nm, pins, entries)
    return nm, pins, entries


# Row 161's ZAVUND columns: row 159's value they go on from, and their places.
ZAVUND161_FROM = {187: "r159:187:sum1", 189: "r159:189:sum1", 190: "r159:190:sum1", 191: "r159:191:sum1",
                  192: "r159:192:sum0", 193: "r159:193:sum1"}
ZAVUND161_PLACES = {187: 11154, 189: 11157, 190: 11160, 191: 11163, 192: 11166, 193: 11169}


# Row 161's load columns in link 42: the load term and the sums of each
# column together, in ascending columns after the T_GILD prologue.
LINK42_PLACES = {}
for _c, _i in {174: 11124, 175: 11127, 178: 11130, 179: 11133, 180: 11136, 181: 11139, 182: 11142,
               183: 11145, 184: 11147, 185: 11149, 186: 11151}.items():
    LINK42_PLACES[_i] = "r161:%d:ps" % _c
    LINK42_PLACES[_i + 1] = "r161:%d:sum1" % _c
    if _c in (178, 179, 180, 181, 182, 186):
        LINK42_PLACES[_i + 2] = "r161:%d:sum2" % _c


def finishChunk42():
    nm, pins, entries = chunk42A()
    if len(nm.items) != 50:
        raise ValueError("row 161's rest holds %d statements, not 50" % len(nm.items))
    stmts, meanings, extra = finishNamed(nm, pins, entries, 11124, 11173)
    for k, v in extra.items():
        EXTRA_ENTRIES.setdefault(k, []).extend(v)
    d, wd = runD42()
    e, we = runE42()
    for i, text in sorted(list(d.items()) + list(e.items())):
        stmts.append((i, parse(text), None))
    meanings.update(wd)
    meanings.update(we)
    stmts.sort(key=lambda s: s[0])
    return stmts, meanings


# ---------------------------------------------------------------- link 43
# The GORPAS3 and FIMRAS3 load blocks of link 43 and the written-out values
# of row 168 (line FIMRAS3_VOKUS3_0) around them; the derived row-168 groups
# (the GURTES3 and R_VEMS3 load columns, the rest of the line's shunt
# products and the sums of columns 206 and 207) are placed around these,
# which are fixed by index and checked here against central differences of
# the load relations.
def loadTexts(bus, load, kQuotient=False):
    """The model's operand texts of a load block (stored cut)."""
    b = "network_QBX.%s.V" % bus
    x = ("%s[1, 1].re+(-0.4999999999999998)*%s[2, 1].re-0.8660254037844387*%s[2, 1].im"
         "+0.8660254037844384*%s[3, 1].im-0.5000000000000003*%s[3, 1].re" % (b, b, b, b, b))
    y = ("%s[1, 1].im+0.8660254037844387*%s[2, 1].re-0.4999999999999998*%s[2, 1].im"
         "-0.8660254037844384*%s[3, 1].re-0.5000000000000003*%s[3, 1].im" % (b, b, b, b, b))
    sq = "(0.3333333333333333*(" + x + "))^2+(0.3333333333333333*(" + y + "))^2"

    def cut(t):
        return t if len(t) <= 400 else t[:397] + "..."
    base = load + ".pQ_Load_base"
    lead = "(-0.024691358024691357)*((" if kQuotient else "0.012345679012345678*(("
    return {
        'A': cut("(" + sq + ")^0.5/" + base + ".Vo"),
        'B': cut(sq),
        'beta': base + ".beta-1.0",
        'alpha': base + ".alpha-1.0",
        'vo2': base + ".Vo^2",
        'num': cut(lead + base + ".Po_eff*((" + sq + ")^0.5/" + base + ".Vo)^" + base + ".alpha)"),
        'd2': cut("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))^2"),
    }


def link43Fixed():
    """index -> (text, check) of the statements link 43 holds as written."""
    g = loadTexts("GORPAS3", "gORPAS3.GORPAD")
    f = loadTexts("FIMRAS3", "fIMRAS3.FIMRASD", kQuotient=True)
    s = {}

    def put(i, text, check=None):
        s[i] = (text, check)
    # Row 168: impedance combinations of the current columns.
    put(11374, "t[11368] - w[1127] - t[11369]")
    put(11375, "-1.000000000000001 * t[11367] - t[11372] + w[1126]")
    put(11376, "0.4999999999999997 * w[1125]")
    put(11377, "t[11270] - 1.7320508075688783 * t[11367] - t[11376]")
    put(11480, "-0.4999999999999997 * w[1124] - w[1126]")
    put(11481, "0.5000000000000003 * w[1124]")
    put(11493, "(w[1100] == 0.0 ? 0.0 : w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1129]"
               " + w[1127] * w[1128] + w[1126] * w[1131] + w[1127] * w[1130])")
    put(11512, "0.8660254037844383 * w[1124]")
    put(11513, "0.8660254037844386 * w[1124]")
    # Table G: the GORPAS3 block, columns 206 and 207.
    put(11514, "", ("t[135]", g['A'], "w[2318] - 1.0", g['beta'], "pow", "w[2318]"))
    put(11515, "t[140] * w[2326] * t[11514] * w[2341]")
    put(11516, "", ("t[135]", g['A'], "w[2317] - 1.0", g['alpha'], "pow", "w[2317]"))
    put(11517, "t[137] * w[2325] * t[11516] * w[2341]")
    put(11518, "t[130] * t[11515] - t[133] * t[11517]")
    put(11519, "t[130] * t[11517] + t[133] * t[11515]")
    put(11520, "0.3333333333333333 * t[11518] * w[1125] - 0.6666666666666671 * t[11519] * t[11367]")
    put(11521, "", ("t[134]", g['B'], "-0.5", "-0.5", "pow", None))
    put(11522, "(0.19245008972987523 * t[133] - 0.11111111111111105 * t[130]) * t[11521]")
    put(11523, "t[11520] * t[11522]")
    put(11524, "w[2341] * w[2341]")
    put(11525, "", ("1.0", "1.0", "t[11524]", g['vo2'], "div", None))
    put(11526, "t[137] * w[2325] * t[11516] * t[11522]")
    put(11527, "t[130] * t[11526]")
    put(11528, "0.4999999999999998 * t[138]")
    put(11529, "t[140] * w[2326] * t[11514] * t[11522]")
    put(11530, "t[133] * t[11529]")
    put(11531, "0.8660254037844387 * t[141]")
    put(11532, "t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11527] - t[11528] + t[136] * 0.5 * t[11530] + t[11531])")
    put(11533, "1.7320508075688774 * t[133] - 0.9999999999999996 * t[130]")
    put(11534, "t[146] * t[146]")
    put(11535, "", ("0.012345679012345678 * t[143] * t[11533]", g['num'], "t[11534]", g['d2'], "div", None))
    put(11536, "", ("1.0", "1.0", "t[11534]", g['d2'], "div", None))
    put(11537, "t[11532] - t[11535]")
    put(11538, "0.8660254037844387 * t[138]")
    put(11539, "0.4999999999999998 * t[141]")
    put(11540, "(t[136] * 0.5 * t[133] * t[11526] + t[11538] + t[11539] - t[136] * 0.5 * t[130] * t[11529])"
               " * -0.1111111111111111")
    put(11541, "-0.012345679012345678 * t[157] * t[11533]")
    put(11542, "t[147] * t[11540] - t[11536] * t[11541]")
    put(11543, "w[1125] * t[4786]")
    put(11544, "t[147] * t[11525] * 0.5 * t[11523] + 6.0000000000000036 * t[11367] * t[11537]"
               " - 3.0 * w[1125] * t[11542] + t[11543]")
    put(11572, "t[11521] * t[133]")
    put(11573, "t[11520] * t[11572]")
    put(11574, "t[137] * w[2325] * t[11516] * t[11572]")
    put(11575, "t[140] * w[2326] * t[11514] * t[11572]")
    put(11576, "t[133] * t[11575]")
    put(11577, "t[147] * 0.1111111111111111 * (t[136] * 0.1111111111111111 * t[130] * t[11574]"
               " + t[136] * 0.1111111111111111 * t[11576] + t[141])")
    put(11578, "t[11536] * 0.024691358024691357 * t[143] * t[133]")
    put(11579, "t[11577] - t[11578]")
    put(11580, "(t[136] * 0.1111111111111111 * t[133] * t[11574] + t[138] - t[136] * 0.1111111111111111"
               " * t[130] * t[11575]) * -0.1111111111111111")
    put(11581, "-0.024691358024691357 * t[157] * t[133]")
    put(11582, "t[147] * t[11580] - t[11536] * t[11581]")
    # Xs times the switched Gs of line DWEKAS3_GORPAS3_1: V[1, 1].im enters
    # the line's phase-1 imaginary current with Gs (t[4793] would be Bs).
    put(11583, "w[1125] * t[4795]")
    put(11584, "t[147] * t[11525] * 0.1111111111111111 * t[11573] + 6.0000000000000036 * t[11367] * t[11579]"
               " - 3.0 * w[1125] * t[11582] + t[11583]")
    # Table F: the FIMRAS3 block, the start of column 208 (its dIre is
    # completed by link 44 from t[11622] and t[11623]).
    put(11602, "", ("t[168]", f['A'], "w[2219] - 1.0", f['beta'], "pow", "w[2219]"))
    put(11603, "t[173] * w[2227] * t[11602] * w[2242]")
    put(11604, "", ("t[168]", f['A'], "w[2218] - 1.0", f['alpha'], "pow", "w[2218]"))
    put(11605, "t[170] * w[2226] * t[11604] * w[2242]")
    put(11606, "t[160] * t[11603] - t[163] * t[11605]")
    put(11607, "t[160] * t[11605] + t[163] * t[11603]")
    put(11608, "0.3849001794597505 * t[11606] * t[11480] + 0.3333333333333333 * t[11607] * w[1124]")
    put(11609, "", ("t[164]", f['B'], "-0.5", "-0.5", "pow", None))
    put(11610, "t[11609] * t[163]")
    put(11611, "t[11608] * t[11610]")
    put(11612, "w[2242] * w[2242]")
    put(11613, "", ("1.0", "1.0", "t[11612]", f['vo2'], "div", None))
    put(11614, "t[170] * w[2226] * t[11604] * t[11610]")
    put(11615, "t[163] * t[11614]")
    put(11616, "t[173] * w[2227] * t[11602] * t[11610]")
    put(11617, "t[180] * -0.1111111111111111 * (t[169] * 0.1111111111111111 * t[11615] + t[171]"
               " - t[169] * 0.1111111111111111 * t[160] * t[11616])")
    put(11618, "t[179] * t[179]")
    put(11619, "", ("-0.024691358024691357 * t[176] * t[163]", f['num'], "t[11618]", f['d2'], "div", None))
    put(11620, "", ("1.0", "1.0", "t[11618]", f['d2'], "div", None))
    put(11621, "t[11617] - t[11619]")
    put(11622, "(t[169] * 0.1111111111111111 * t[160] * t[11614] + t[169] * 0.1111111111111111 * t[163]"
               " * t[11616] + t[174]) * 0.1111111111111111")
    put(11623, "0.024691358024691357 * t[183] * t[163]")
    return s


def evalTree(e, w, T):
    kind = e[0]
    if kind == 't':
        return T[e[1]]
    if kind == 'w':
        return w[e[1]]
    if kind == 'c':
        return float(e[1])
    if kind == 'neg':
        return -evalTree(e[1], w, T)
    if kind == 'sw':
        return 0.0 if w[e[1]] == 0.0 else evalTree(e[2], w, T)
    a, b = evalTree(e[1], w, T), evalTree(e[2], w, T)
    return a + b if kind == '+' else a - b if kind == '-' else a * b


def runLink43Fixed(w, T):
    for idx, (text, check) in sorted(link43Fixed().items()):
        if check is None:
            T[idx] = evalTree(parse(text), w, T)
            continue
        a = evalTree(parse(check[0]), w, T)
        b = evalTree(parse(check[2]), w, T)
        r = a ** b if check[4] == 'pow' else a / b
        T[idx] = r if check[5] is None else r * evalTree(parse(check[5]), w, T)


A1 = complex(-0.4999999999999998, 0.8660254037844387)
A2 = complex(-0.5000000000000003, -0.8660254037844384)


def loadState(v, vo, alpha, beta, po, qe, fg, fd):
    """The torn part's load values for phase voltages v (V1, V2, V3) with
    the Vo slot held at vo: R, M, S, V/Vo, 1/Vo, P, Q, N, K, D2, Y, Ire, Jim."""
    x = v[0] + A1 * v[1] + A2 * v[2]
    r, m = x.real, x.imag
    s = (0.3333333333333333 * r) ** 2 + (0.3333333333333333 * m) ** 2
    vv = s ** 0.5 / vo
    p = vv ** alpha * po * fg
    q = vv ** beta * qe * fd
    n, k = p * r + q * m, p * m - q * r
    d2 = (r * r + m * m) * 0.1111111111111111
    return dict(R=r, M=m, S=s, VV=vv, U=1.0 / vo, P=p, Q=q, N=n, K=k, D2=d2, Y=1.0 / d2,
                Ire=0.1111111111111111 * n / d2, Jim=-0.1111111111111111 * k / d2)


def loadFixture():
    """Torn-part load values at GORPAS3 and FIMRAS3 for random phase
    voltages, with link 43's written-out statements run on them."""
    import random
    rnd = random.Random(43)
    w = [0.0] * 3000
    T = [0.0] * 12000
    for s in range(1124, 1132):
        w[s] = rnd.uniform(0.1, 0.9)
    w[1100] = 1.0
    for s in (11270, 11367, 11368, 11369, 11372, 4786, 4793):
        T[s] = rnd.uniform(-1.0, 1.0)
    loads = {}
    # bus: (R, M, S, V/Vo, 1/Vo, Fg, P, Fd, Q, N, K, D2, Y), alpha, beta, Po, Qe, Vo, columns
    spec = {'GORPAS3': ((130, 133, 134, 135, 136, 137, 138, 140, 141, 143, 157, 146, 147),
                        (2317, 2318, 2325, 2326, 2341), {206: (1, 0), 207: (0, 1)}),
            'FIMRAS3': ((160, 163, 164, 168, 169, 170, 171, 173, 174, 183, 176, 179, 180),
                        (2218, 2219, 2226, 2227, 2242), {208: (0, 1)})}
    for bus, (ti, wi, cols) in spec.items():
        v = [complex(rnd.uniform(0.8, 1.2), rnd.uniform(-0.2, 0.2)) * p
             for p in (1.0, A2, A1)]
        alpha, beta = rnd.uniform(0.5, 2.0), rnd.uniform(0.5, 2.0)
        po, qe = rnd.uniform(0.2, 1.0), rnd.uniform(0.1, 0.5)
        fg, fd = rnd.uniform(0.9, 1.1), rnd.uniform(0.9, 1.1)
        x = v[0] + A1 * v[1] + A2 * v[2]
        vo = abs(x) / 3.0 * rnd.uniform(0.95, 1.05)
        st = loadState(v, vo, alpha, beta, po, qe, fg, fd)
        for idx, key in zip(ti, ('R', 'M', 'S', 'VV', 'U', None, 'P', None, 'Q', 'N', 'K', 'D2', 'Y')):
            T[idx] = st[key] if key else 0.0
        T[ti[5]], T[ti[7]] = fg, fd
        T[ti[11]] = (st['R'] * st['R'] + st['M'] * st['M']) * 0.1111111111111111
        for s, val in zip(wi, (alpha, beta, po, qe, vo)):
            w[s] = val
        loads[bus] = (v, vo, alpha, beta, po, qe, fg, fd, cols)
    runLink43Fixed(w, T)
    return w, T, loads


def loadDerivative(load, ph, im, h=1e-6):
    """Central differences of the load's Ire and Jim in one phase component."""
    v, vo, alpha, beta, po, qe, fg, fd, _ = load

    def at(sign):
        vv = list(v)
        vv[ph] += sign * h * (1j if im else 1.0)
        return loadState(vv, vo, alpha, beta, po, qe, fg, fd)
    hi, lo = at(1.0), at(-1.0)
    return (hi['Ire'] - lo['Ire']) / (2 * h), (hi['Jim'] - lo['Jim']) / (2 * h)


def checkLink43Blocks():
    """The blocks' per-column derivatives against central differences of
    the load relations (Vo held, as the torn part's slot is)."""
    w, T, loads = loadFixture()
    y = {'GORPAS3': T[147], 'FIMRAS3': T[180]}
    z = {'GORPAS3': T[11536], 'FIMRAS3': T[11620]}
    got = {('GORPAS3', 206): (T[11537], T[11542]), ('GORPAS3', 207): (T[11579], T[11582]),
           ('FIMRAS3', 208): (y['FIMRAS3'] * T[11622] - z['FIMRAS3'] * T[11623], T[11621])}
    # Columns by (phase 0-based, re 0 / im 1).
    where = {206: (1, 0), 207: (0, 1), 208: (0, 1)}
    for (bus, col), (dire, dj) in got.items():
        v, vo, alpha, beta, po, qe, fg, fd, _ = loads[bus]
        ph, im = where[col]
        h = 1e-6

        def at(sign):
            vv = list(v)
            vv[ph] += sign * h * (1j if im else 1.0)
            return loadState(vv, vo, alpha, beta, po, qe, fg, fd)
        hi, lo = at(1.0), at(-1.0)
        for name, val, key in (("dIre", dire, 'Ire'), ("dJ", dj, 'Jim')):
            fd_ = (hi[key] - lo[key]) / (2 * h)
            if abs(val - fd_) > 1e-6 * max(1.0, abs(fd_)):
                raise ValueError("link 43: %s of %s column %d is %r, central difference %r"
                                 % (name, bus, col, val, fd_))
    g = loadTexts("GORPAS3", "gORPAS3.GORPAD")
    f = loadTexts("FIMRAS3", "fIMRAS3.FIMRASD", kQuotient=True)
    for text in (g['B'], f['num']):
        if len(text) != 400:
            raise ValueError("link 43: operand text not cut to 400 characters")


# ---------------------------------------------------------------- link 44
# Row 168's FIMRASD and GORPAD load columns (link 44): the statements that
# are fixed as written (direction value, power-derivative factors, the
# derivatives dIm and dRe of the load's positive-sequence current and the
# row statement), with the sums of the GORPAS3 and FIMRAS3 columns. The
# DWEKAS3 columns 215 to 219 (t[11769] to t[11817]) and 225 (t[11872],
# t[11873]) follow further down: their sums also take link 43's mirror
# products with the switched values of lines R_VEMS3_DWEKAS3_1 and
# DWEKAS3_GURTES3_1, and DWEKAS3_PRODUCTS gives, checked against the
# model's row, the series x shunt products each of them must add up to.
# dIm and dRe are checked here against central differences of the load
# relations, the columns against the model's row.
LINK44_LOADS = {
    # column: (bus, phase 0-based, re 0 / im 1, dIm, dRe)
    208: ('FIMRAS3', 0, 1, 11621, 11624),
    209: ('FIMRAS3', 1, 1, 11644, 11649),
    210: ('FIMRAS3', 0, 0, 11672, 11676),
    211: ('FIMRAS3', 2, 0, 11700, 11705),
    212: ('GORPAS3', 2, 0, 11730, 11725),
    213: ('GORPAS3', 0, 0, 11744, 11741),
    214: ('GORPAS3', 1, 1, 11762, 11759),
    220: ('GORPAS3', 2, 1, 11830, 11827),
    221: ('FIMRAS3', 2, 1, 11843, 11846),
    224: ('FIMRAS3', 1, 0, 11864, 11867),
}


def link44Fixed():
    """index -> text of link 44's written-out load-column statements."""
    s = {}
    # Column 208: the end of the column link 43 began.
    s[11624] = "t[180] * t[11622] - t[11620] * t[11623]"
    s[11625] = ("t[180] * t[11613] * 0.1111111111111111 * t[11611] - 3.464101615137755 * t[11480] * t[11621]"
                " - 3.0 * w[1124] * t[11624] - t[11586]")
    # Column 209, FIMRAS3 V[2, 1].im.
    s[11633] = "(-0.19245008972987523 * t[160] - 0.11111111111111105 * t[163]) * t[11609]"
    s[11634] = "t[11608] * t[11633]"
    s[11635] = "t[170] * w[2226] * t[11604] * t[11633]"
    s[11636] = "t[163] * t[11635]"
    s[11637] = "0.4999999999999998 * t[171]"
    s[11638] = "0.8660254037844387 * t[174]"
    s[11639] = "t[173] * w[2227] * t[11602] * t[11633]"
    s[11640] = "t[160] * t[11639]"
    s[11641] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11636] - t[11637] + t[11638]"
                " - t[169] * 0.5 * t[11640])")
    s[11642] = "-1.7320508075688774 * t[160] - 0.9999999999999996 * t[163]"
    s[11643] = "t[11620] * -0.012345679012345678 * t[176] * t[11642]"
    s[11644] = "t[11641] - t[11643]"
    s[11645] = "0.8660254037844387 * t[171]"
    s[11646] = "0.4999999999999998 * t[174]"
    s[11647] = ("(t[169] * 0.5 * t[160] * t[11635] - t[11645] + t[169] * 0.5 * t[163] * t[11639] - t[11646])"
                " * 0.1111111111111111")
    s[11648] = "0.012345679012345678 * t[183] * t[11642]"
    s[11649] = "t[180] * t[11647] - t[11620] * t[11648]"
    s[11650] = "w[1124] * t[11595]"
    s[11651] = ("t[180] * t[11613] * 0.5 * t[11634] - 3.464101615137755 * t[11480] * t[11644]"
                " - 3.0 * w[1124] * t[11649] - t[11650]")
    s[11652] = "w[1124] * t[11597]"
    s[11653] = "w[1124] * t[6012]"
    s[11654] = "w[1127] * t[11567]"
    s[11655] = "t[11651] - t[11652] - t[11653] + t[11590] + t[11592] + t[11627] + t[11654]"
    s[11661] = "w[1125] * t[11545]"
    s[11662] = "w[1125] * t[11548]"
    s[11663] = "t[11660] - t[11596] - t[11598] - t[11485] + t[11661] + t[11662] + t[11488]"
    # Column 210, FIMRAS3 V[1, 1].re, after two products shared with
    # columns 209 and 221.
    s[11664] = "w[1126] * t[11585]"
    s[11665] = "w[1126] * t[11588]"
    s[11666] = "t[11609] * t[160]"
    s[11667] = "0.1111111111111111 * t[11608] * t[11666]"
    s[11668] = "t[170] * w[2226] * t[11604] * t[11666]"
    s[11669] = "t[163] * t[11668]"
    s[11670] = "t[173] * w[2227] * t[11602] * t[11666]"
    s[11671] = "0.1111111111111111 * t[160] * t[11670]"
    s[11672] = ("t[180] * -0.1111111111111111 * (t[169] * 0.1111111111111111 * t[11669]"
                " - (t[169] * t[11671] + t[174])) - t[11620] * -0.024691358024691357 * t[176] * t[160]")
    s[11673] = "t[160] * t[11668]"
    s[11674] = ("t[180] * 0.1111111111111111 * (t[169] * 0.1111111111111111 * t[11673] + t[171]"
                " + t[169] * 0.1111111111111111 * t[163] * t[11670])")
    s[11675] = "t[11620] * 0.024691358024691357 * t[183] * t[160]"
    s[11676] = "t[11674] - t[11675]"
    s[11677] = "w[1124] * t[11567]"
    s[11678] = "w[1124] * t[11570]"
    s[11679] = ("t[180] * t[11613] * t[11667] - 3.464101615137755 * t[11480] * t[11672]"
                " - 3.0 * w[1124] * t[11676] - t[11677] - t[11678]")
    s[11680] = "w[1124] * t[6010]"
    s[11681] = "w[1127] * t[6021]"
    s[11682] = "t[11679] - t[11680] + t[11551] + t[11554] + t[11681] + t[11551] + t[11554]"
    s[11683] = "w[1125] * t[6025]"
    s[11684] = "w[1126] * t[6005]"
    s[11686] = "w[1125] * t[11558]"
    s[11687] = "w[1125] * t[11560]"
    # Column 212, GORPAS3 V[3, 1].re.
    s[11714] = "(-0.11111111111111117 * t[130] - 0.19245008972987515 * t[133]) * t[11521]"
    s[11715] = "t[11520] * t[11714]"
    s[11716] = "t[137] * w[2325] * t[11516] * t[11714]"
    s[11717] = "t[130] * t[11716]"
    s[11718] = "0.5000000000000003 * t[138]"
    s[11719] = "t[140] * w[2326] * t[11514] * t[11714]"
    s[11720] = "t[133] * t[11719]"
    s[11721] = "0.8660254037844384 * t[141]"
    s[11722] = ("t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11717] - t[11718] + t[136] * 0.5 * t[11720]"
                " - t[11721])")
    s[11723] = "-1.0000000000000007 * t[130] - 1.7320508075688767 * t[133]"
    s[11724] = "t[11536] * 0.012345679012345678 * t[143] * t[11723]"
    s[11725] = "t[11722] - t[11724]"
    s[11726] = "0.8660254037844384 * t[138]"
    s[11727] = "0.5000000000000003 * t[141]"
    s[11728] = ("(t[136] * 0.5 * t[133] * t[11716] - t[11726] + t[11727] - t[136] * 0.5 * t[130] * t[11719])"
                " * -0.1111111111111111")
    s[11729] = "-0.012345679012345678 * t[157] * t[11723]"
    s[11730] = "t[147] * t[11728] - t[11536] * t[11729]"
    s[11731] = ("t[147] * t[11525] * 0.5 * t[11715] + 6.0000000000000036 * t[11367] * t[11725]"
                " - 3.0 * w[1125] * t[11730] + t[11543]")
    s[11732] = "t[11731] - t[11546] - t[11547] - t[11549] + t[11559] + t[11557] + t[11561]"
    s[11733] = "t[11732] - t[11569] + t[11552] + t[11551] + t[11554] - t[11568] - t[11571]"
    s.update(link44RuleColumns())
    # Products with the switched shunt values of line DWEKAS3_GORPAS3_1
    # between the GORPAD columns. Link 16 holds that line's Gs at t[4795]
    # and Bs at t[4793]; column 213 (V[1, 1].re) takes Xs Bs and Rs Gs,
    # column 214 Xm Gs, so those three read the value they need.
    s[11745] = "w[1125] * t[4793]"
    s[11747] = "w[1124] * t[4795]"
    s[11763] = "w[1125] * t[4788]"
    s[11765] = "w[1124] * t[4804]"
    s[11767] = "w[1127] * t[4795]"
    # The DWEKAD columns' written-out statements (column 215).
    s[11770] = "t[11763] - t[11765] - t[11378] - t[11397]"
    s[11772] = "t[11770] - t[11771] - t[11653]"
    s[11781] = "0.3333333333333333 * t[6048] * w[1125] - 0.6666666666666671 * t[6049] * t[11367]"
    s[11782] = "0.5 * t[11781] * t[6052]"
    s[11783] = ("t[11780] - t[11401] + t[11409] + t[422] * t[6055] * t[11782] + 6.0000000000000036 * t[11367]"
                " * t[6065] - 3.0 * w[1125] * t[6070] + t[11389]")
    # The VOKUS3 columns 222 and 223: the line's own switched Z Y products.
    s[11851] = "t[11489] - t[11491]"
    s[11852] = ("(w[1100] == 0.0 ? 0.0 : w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1131]"
                " + w[1127] * w[1130] + w[1126] * w[1129] + w[1127] * w[1128])")
    s[11853] = "t[11504] - t[11505]"
    s[11854] = ("(w[1100] == 0.0 ? 0.0 : w[1125] * w[1131] - w[1124] * w[1130] + w[1127] * w[1129]"
                " - w[1126] * w[1128] + w[1127] * w[1131] - w[1126] * w[1130])")
    # Column 225: its first two sums; link 45 goes on.
    s[11872] = "t[11794] + t[11552] + t[11412] + t[11436] + t[11800]"
    s[11873] = "t[11872] + t[11681] - t[11556] - t[11798] - t[11797] + t[11557] + t[11411]"
    return s


# The seven-term sums of the GORPAS3 columns 213, 214 and 220 (212's are
# written out), from link 43's and this link's products of the series
# values with the switched shunt values of the three lines at GORPAS3.
LINK44_SUMS = {
    11748: "t[11746] - t[11747] - t[11556] - t[11563] - t[11562] + t[11552] + t[11554]",
    11749: "t[11748] + t[11551] - t[11678] - t[11677] + t[11687] + t[11686] - t[11556]",
    11766: "t[11764] - t[11765] - t[11650] - t[11652] + t[11661] + t[11662] - t[11594]",
    11768: "t[11766] + t[11767] + t[11654] + t[11591] + t[11590] + t[11592] - t[11596]",
    11832: "t[11831] - t[11765] - t[11650] - t[11652] + t[11661] + t[11662] - t[11594]",
    11833: "t[11832] + t[11767] + t[11654] + t[11591] + t[11590] + t[11592] - t[11596]",
    # FIMRAS3 columns: products of the series values with the switched
    # shunt values of line FIMRAS3_DWEKAS3_1 (link 21: t[6005] Gm, t[6007]
    # -Bs, t[6010] Gs, t[6012] -Bm, t[6021] Bm, t[6025] Bs) and the sums.
    11626: "w[1124] * t[6007]",
    11627: "w[1127] * t[6005]",
    11628: "t[11625] - t[11589] - t[11626] + t[11590] + t[11592] + t[11627] + t[11590]",
    11629: "w[1125] * t[6010]",
    11630: "w[1126] * t[6012]",
    11631: "t[11628] - t[11630] - t[11630] + t[11592] + t[11627] + t[11629] - t[11596]",
    11632: "t[11631] - t[11596] - t[11598] - t[11598] + t[11600] + t[11601] + t[11495]",
    11656: "w[1125] * t[6005]",
    11657: "w[1127] * t[6010]",
    11658: "w[1127] * t[11570]",
    11659: "w[1126] * t[6007]",
    11660: "t[11655] + t[11656] + t[11657] + t[11483] + t[11658] - t[11659] - t[11630]",
    11685: "t[11682] + t[11683] - t[11684] - t[11684] + t[11681] - t[11562] - t[11562]",
    11688: "t[11685] - t[11563] - t[11563] + t[11686] + t[11687] + t[11508] - t[11505]",
    11707: "w[1124] * t[6005]",
    11708: "w[1127] * t[6025]",
    11709: "t[11706] - t[11549] - t[11707] - t[11684] - t[11563] - t[11562] + t[11708]",
    11710: "w[1125] * t[6021]",
    11711: "w[1126] * t[6010]",
    11712: "t[11709] + t[11681] + t[11554] + t[11551] + t[11710] + t[11566] - t[11711]",
    11713: "t[11712] + t[11565] - t[11571] - t[11568] + t[11561] + t[11559] - t[11506]",
    11848: "t[11847] - t[11653] - t[11652] - t[11630] - t[11598] - t[11596] + t[11627]",
    11849: "t[11848] + t[11592] + t[11590] - t[11659] - t[11665] - t[11664] + t[11657]",
    11850: "t[11849] + t[11658] + t[11654] + t[11656] + t[11662] + t[11661] + t[11483]",
    11869: "t[11868] - t[11549] - t[11707] - t[11684] - t[11563] - t[11562] + t[11708]",
    11870: "t[11869] + t[11681] + t[11554] + t[11551] + t[11710] + t[11566] - t[11711]",
    11871: "t[11870] + t[11565] - t[11571] - t[11568] + t[11561] + t[11559] - t[11506]",
}
# What the assembly adds to a column's last sum (Rm Bs of line
# DWEKAS3_GORPAS3_1 as minus t[11769], Rm (-Bs)).
LINK44_ENTRY = {
    212: (11733, [(-1, 11562), (-1, 11563), (1, 11565), (1, 11566), (-1, 11556)]),
    213: (11749, [(-1, 11563), (-1, 11562), (1, 11552), (1, 11554), (1, 11551)]),
    214: (11768, [(-1, 11665), (-1, 11664), (-1, 11769), (1, 11658), (-1, 11598)]),
    220: (11833, [(-1, 11665), (-1, 11664), (-1, 11769), (1, 11658), (-1, 11598)]),
    208: (11632, [(-1, 11485), (-1, 11485), (-1, 11494), (1, 11489), (1, 11489)]),
    209: (11663, [(-1, 11486), (-1, 11664), (-1, 11665), (-1, 11491), (1, 11489)]),
    210: (11688, [(-1, 11505), (-1, 11510), (1, 11499), (1, 11499)]),
    211: (11713, [(-1, 11505), (-1, 11500), (1, 11504), (1, 11499), (1, 11502)]),
    221: (11850, [(-1, 11485), (-1, 11491), (-1, 11486), (1, 11489), (1, 11488)]),
    224: (11871, [(-1, 11505), (-1, 11500), (1, 11504), (1, 11499), (1, 11502)]),
}


def tornRow168(withTemps=False):
    """Row 168 of the model through the whole torn part (the model's own
    equations), as a function of w; with withTemps, a function giving the
    torn part's w and temporaries instead."""
    with open(os.path.join(GENERATED, "..", "oskarilnetworkequations.h")) as f:
        src = f.read()
    torn = src[:src.index("// Residuals 0")]

    def conv(e):
        e = re.sub(r'"(?:[^"\\]|\\.)*"', "0", e)
        if e.startswith("networkIsZero("):
            e = "(" + e + ")"
        return re.sub(r"\bT\(", "(", cToPython(e))
    stmts = re.findall(r"^    ((?:w|mt)\[\d+\]) = (.*);$", torn, re.M)
    code = compile("\n".join("%s = %s" % (lhs, conv(rhs)) for lhs, rhs in stmts), "torn", "exec")
    last = compile(conv(re.search(r"^    mt\[625\] = (.*);$", torn, re.M).group(1)), "mt625", "eval")
    env0 = dict(networkDivide=lambda a, _s, b, _t: a / b, networkPower=lambda _s, a, _t, b: a ** b,
                networkSquare=lambda x: x * x, networkSumOfSquares=lambda u, v: u * u + v * v)

    def row(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 3000
        exec(code, env)
        return eval(last, env)

    def temps(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 13000
        exec(code, env)
        return env["w"], env["mt"]
    return temps if withTemps else row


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
            raise ValueError("link 44: row 168, column %d is %r, central difference of the model's row %r"
                             % (col, val, fd))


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
                        raise ValueError("link 44: row 168, column %d: %s x shunt slot %d of %s is %r, model %r"
                                         % (col, SERIES_NAMES[z], b + 28 + k, name, got, want))


# Row 168's DWEKAS3 columns 215 to 219 and 225 (slots of DWEKAS3's V):
# every product of a series value of line FIMRAS3_VOKUS3_0 with a shunt
# admittance of the five lines at DWEKAS3 and its coefficient in the entry
# (the link's sums, link 43's mirror values and the assembly's terms
# together). The same pattern holds for each of the five lines; MURVES3's
# two lines and the GORPAS3_FIMRAS3 lines do not enter. These are what the
# columns' sums still have to add up to.
DWEKAS3_SLOTS = {215: 1678, 216: 1676, 217: 1679, 218: 1675, 219: 1680, 225: 1677}
DWEKAS3_LINES = {80: "VELTUS3_DWEKAS3_1", 118: "R_VEMS3_DWEKAS3_1", 492: "DWEKAS3_GORPAS3_1",
                 644: "FIMRAS3_DWEKAS3_1", 796: "DWEKAS3_GURTES3_1"}
DWEKAS3_PRODUCTS = {
    215: "+1 Xm Gs, +1 Rm Bs, +1 Xs Gm, +1 Xm Gm, +1 Rs Bm, +1 Rm Bm",
    216: "+1 Xs Gs, +1 Rs Bs, +2 Xm Gm, +2 Rm Bm",
    217: "-1 Rm Gs, +1 Xm Bs, -1 Rs Gm, -1 Rm Gm, +1 Xs Bm, +1 Xm Bm",
    218: "-1 Rs Gs, +1 Xs Bs, -2 Rm Gm, +2 Xm Bm",
    219: "+1 Xm Gs, +1 Rm Bs, +1 Xs Gm, +1 Xm Gm, +1 Rs Bm, +1 Rm Bm",
    225: "-1 Rm Gs, +1 Xm Bs, -1 Rs Gm, -1 Rm Gm, +1 Xs Bm, +1 Xm Bm",
}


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


# Column 215 (DWEKAS3 V[2, 1].im) between its written-out statements: the
# six products with line VELTUS3_DWEKAS3_1's switched shunt values where the
# later links read them (t[11771], t[11773], t[11775], t[11776], t[11778],
# t[11779]), line DWEKAS3_GORPAS3_1's Rm (-Bs) and three seven-term sums,
# one per kind of product.
LINK44_COL215 = {
    11769: "w[1126] * t[4800]",
    11771: "w[1124] * t[1216]",
    11773: "w[1127] * t[1214]",
    11774: "t[11772] + t[11773] - t[11769] + t[11591] + t[11380] + t[11400] + t[11627]",
    11775: "w[1126] * t[1216]",
    11776: "w[1126] * t[1220]",
    11777: "t[11774] - t[11775] - t[11776] - t[11594] - t[11388] - t[11408] - t[11630]",
    11778: "w[1127] * t[1222]",
    11779: "w[1125] * t[1214]",
    11780: "t[11777] + t[11778] + t[11779] + t[11767] + t[11379] + t[11399] + t[11657]",
    # Column 216 (V[1, 1].im): VELTUS3_DWEKAS3_1's Rs (-Bs) and Xs Gs where
    # the later links read them, four sums, then the DWEKAD row statement
    # with h = 0.1111111111111111 and (t[6077], t[6084], t[6087]).
    11784: "t[11773] + t[11400] + t[11591] + t[11627] + t[11380] + t[11583] + t[11629]",
    11785: "w[1124] * t[1220]",
    11786: "t[11784] - t[11785] - t[11466] - t[11587] - t[11626] - t[11472] + t[11773]",
    11787: "t[11786] - t[11775] - t[11408] - t[11594] - t[11630] - t[11388] + t[11400]",
    11788: "w[1125] * t[1222]",
    11789: "t[11787] + t[11788] + t[11471] + t[11476] - t[11775] - t[11408] - t[11594]",
    11790: "0.1111111111111111 * t[11781] * t[6077]",
    11791: ("t[11789] - t[11630] + t[11591] + t[422] * t[6055] * t[11790] + 6.0000000000000036 * t[11367]"
            " * t[6084] - 3.0 * w[1125] * t[6087] + t[11380]"),
}
# The entry (168, 215): t[11783] (its line terms t[11780], t[11401],
# t[11409], t[11389]) and what the assembly adds.
LINK44_COL215_ENTRY = [(1, 11780), (-1, 11401), (1, 11409), (1, 11389), (-1, 11387), (-1, 11659), (1, 11656)]
# Likewise (168, 216): t[11791]'s line terms and the assembly's two.
LINK44_COL216_ENTRY = [(1, 11789), (-1, 11630), (1, 11591), (1, 11380), (1, 11627), (-1, 11388)]

# Columns 217 (V[3, 1].re), 218 (V[1, 1].re) and 219 (V[3, 1].im). Column
# 217 takes the products of VELTUS3_DWEKAS3_1's switched shunt values that
# columns 217, 218 and 225 need and no earlier temporary holds, each just
# before its first sum: the Rs Gm products of the five lines first (the sum
# t[11794] opens column 225 too, whose products are column 217's), then
# Xm Bs, Rm Gm and Rm Gs, Xm Bm and Xs Bm. Column 218 adds Rs Gs and Xs Bs
# of that line; column 219 has column 215's products and goes on from its
# second sum. The row statements take one Rm and one Xs product of line
# R_VEMS3_DWEKAS3_1 and one Xs product of DWEKAS3_GURTES3_1, as column
# 215's does.
LINK44_COL217_219 = {
    11792: "t[11543] - t[11547] - t[11410] - t[11434]",
    11793: "w[1124] * t[1214]",
    11794: "t[11792] - t[11793] - t[11707]",
    11795: "w[1127] * t[1230]",
    11796: "t[11794] + t[11795] + t[11557] + t[11708] + t[11437] + t[11411]",
    11797: "w[1126] * t[1214]",
    11798: "w[1126] * t[1222]",
    11799: "t[11796] - t[11797] - t[11798] - t[11556] - t[11569] - t[11684] - t[11711]",
    11800: "w[1127] * t[1236]",
    11801: "w[1125] * t[1236]",
    11802: "t[11799] + t[11800] + t[11801] + t[11552] + t[11681] + t[11436] + t[11412]",
    11803: "0.5 * t[11781] * t[6098]",
    11804: ("t[11802] - t[11438] + t[11443] + t[422] * t[6055] * t[11803] + 6.0000000000000036 * t[11367]"
            " * t[6107] - 3.0 * w[1125] * t[6112] + t[11418]"),
    11805: "t[11800] + t[11436] + t[11552] + t[11681] + t[11412] + t[11745] + t[11683]",
    11806: "w[1124] * t[1222]",
    11807: "t[11805] - t[11806] - t[11747] - t[11680] - t[11452] - t[11419] + t[11800]",
    11808: "t[11807] - t[11797] - t[11438] - t[11556] - t[11684] - t[11417] + t[11436]",
    11809: "w[1125] * t[1230]",
    11810: "t[11808] + t[11809] + t[11457] + t[11423] + t[11681] - t[11797] - t[11438]",
    11811: "0.1111111111111111 * t[11781] * t[6119]",
    11812: ("t[11810] - t[11684] + t[11552] + t[422] * t[6055] * t[11811] + 6.0000000000000036 * t[11367]"
            " * t[6126] - 3.0 * w[1125] * t[6129] + t[11412]"),
    11813: "t[11772] + t[11767] + t[11379] + t[11399] + t[11778] + t[11657]",
    11814: "t[11813] + t[11773] + t[11591] + t[11627] + t[11400] + t[11380] - t[11775]",
    11815: "t[11814] - t[11594] - t[11630] - t[11408] - t[11388] - t[11776] - t[11769]",
    11816: "0.5 * t[11781] * t[6133]",
    11817: ("t[11815] - t[11401] + t[11409] + t[422] * t[6055] * t[11816] + 6.0000000000000036 * t[11367]"
            " * t[6140] - 3.0 * w[1125] * t[6143] + t[11389]"),
}
# Per DWEKAS3 column: its last statement of this link and the terms that
# make up the line part of the entry (168, column): the row statement's
# four line terms (for 225 link 45's sum and its row statement's three),
# then what the assembly adds.
DWEKAS_ENTRY = {
    215: (11783, LINK44_COL215_ENTRY),
    216: (11791, LINK44_COL216_ENTRY),
    217: (11804, [(1, 11802), (-1, 11438), (1, 11443), (1, 11418),
                  (1, 11710), (-1, 11442), (-1, 11417), (-1, 11416)]),
    218: (11812, [(1, 11810), (-1, 11684), (1, 11552), (1, 11412),
                  (-1, 11556), (-1, 11417)]),
    219: (11817, [(1, 11815), (-1, 11401), (1, 11409), (1, 11389),
                  (-1, 11659), (-1, 11387), (1, 11779), (1, 11656)]),
    225: (None, [(1, 11874), (-1, 11442), (1, 11443), (1, 11418),
                 (-1, 11569), (-1, 11711), (1, 11708), (-1, 11684), (1, 11710)]),
}
# Link 45's written-out continuation of column 225 (for the checks only).
LINK45_COL225 = {
    11874: "t[11873] + t[11437] + t[11795] + t[11801] - t[11417] - t[11416] - t[11438]",
    11875: "0.5 * t[11781] * t[6151]",
    11876: ("t[11874] - t[11442] + t[11443] + t[422] * t[6055] * t[11875] + 6.0000000000000036 * t[11367]"
            " * t[6158] - 3.0 * w[1125] * t[6161] + t[11418]"),
}


def earlierLinks(last):
    """The statements of links 1 to last read back from their sources:
    index -> tree, or (kind, operand, operand, factor) for a checked power
    or division."""
    block = re.compile(r"    \{\n        const double a1 = (.*);\n        const double b2 = (.*);\n"
                       r"        const double [pqr]3 = (checkedPower|checkedDivision)\(.*\);\n"
                       r"        t\[(\d+)\] = [pqr]3(?: \* (.*))?;\n    \}")
    out = {}
    for c in range(1, last + 1):
        with open(os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)) as f:
            text = f.read().replace("T[", "t[")
        for m in block.finditer(text):
            kind = "pow" if m.group(3) == "checkedPower" else "div"
            out[int(m.group(4))] = (kind, parse(m.group(1)), parse(m.group(2)),
                                    parse(m.group(5)) if m.group(5) else None)
        for m in re.finditer(r"^    t\[(\d+)\] = (.*);$", text, re.M):
            out[int(m.group(1))] = parse(m.group(2))
    return out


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
            raise ValueError("link 44: row 168, column %d is %r, central difference of the model's row %r"
                             % (col, val, fd))


def checkLink44Col215():
    """The DWEKAS3 columns' sums (215 to 219, and 225 with link 45's
    written-out continuation) expanded down to products of a series value
    with a switched shunt value, against the product table checked above."""
    src = {}
    for c in range(1, 44):
        with open(os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)) as f:
            for m in re.finditer(r"^    T\[(\d+)\] = (.*);$", f.read(), re.M):
                src[int(m.group(1))] = m.group(2).replace("T[", "t[")
    src.update(link44Fixed())
    src.update(LINK44_SUMS)
    src.update(LINK44_COL215)
    src.update(LINK44_COL217_219)
    src.update(LINK45_COL225)
    series = {"w[%d]" % k: v for k, v in SERIES_NAMES.items()}
    kinds = ("Gs", "Bs", "Gm", "Bm")
    sw = re.compile(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : \((-?)\(?w\[(\d+)\]\)?\)\)")
    term = re.compile(r"\s*([+-]?)\s*t\[(\d+)\]")

    def product(text):
        m = re.fullmatch(r"(w\[112[4-7]\]) \* t\[(\d+)\]", text)
        if not m:
            return None
        n = sw.fullmatch(src[int(m.group(2))])
        b, k = int(n.group(1)), int(n.group(3)) - int(n.group(1)) - 28
        if b not in DWEKAS3_LINES or not 0 <= k < 4:
            raise ValueError("link 44: %s is no product with a line at DWEKAS3" % text)
        return {(series[m.group(1)], DWEKAS3_LINES[b], kinds[k]): -1 if n.group(2) else 1}

    def expand(i):
        if isinstance(i, str):
            return product(i)
        text = src[i]
        p = product(text)
        if p is not None:
            return p
        pos, out = 0, {}
        while pos < len(text):
            m = term.match(text, pos)
            if not m:
                raise ValueError("link 44: t[%d] = %s is no signed sum" % (i, text))
            for key, c in expand(int(m.group(2))).items():
                out[key] = out.get(key, 0) + (-c if m.group(1) == "-" else c)
            pos = m.end()
        return out
    for col, (last, entry) in sorted(DWEKAS_ENTRY.items()):
        if last is not None:
            head = "t[%d] - t[%d] + t[%d] + " % (entry[0][1], entry[1][1], entry[2][1])
            if not (src[last].startswith(head) and src[last].endswith(" + t[%d]" % entry[3][1])):
                raise ValueError("link 44: t[%d] does not hold the line terms of (168, %d)" % (last, col))
        got = {}
        for sg, i in entry:
            for key, c in expand(i).items():
                got[key] = got.get(key, 0) + sg * c
        want = {}
        for line in DWEKAS3_LINES.values():
            for t in DWEKAS3_PRODUCTS[col].split(", "):
                c, z, y = t.split()
                want[(z, line, y)] = int(c)
        got = {k: v for k, v in got.items() if v}
        if got != want:
            raise ValueError("link 44: column %d sums %r, model %r" % (col, sorted(set(got.items()) - set(want.items())),
                                                                        sorted(set(want.items()) - set(got.items()))))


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
            T[i] = evalTree(parse(stmts[i]), w, T)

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
            raise ValueError("link 44: row 168, column %d is %r without load terms, central difference %r"
                             % (col, val, fd))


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
                    raise ValueError("link 44: t[%d] is %r with the switch at %r" % (idx, got, sw))
            elif abs(got - want) > 1e-12:
                raise ValueError("link 44: t[%d] is %r, complex Z Y gives %r" % (idx, got, want))


def link44RuleColumns():
    """Steps 1 to 7 of the load columns given by rule (211, 213, 214, 220,
    221, 224), laid out like the written-out columns: q, M, the factors
    Pq and Qq with their X or Y products, then dIm and dRe (GORPAD: dRe
    first), then the row statement. The step-4 products of P and Q are
    shared: FIMRASD t[11637], t[11638], t[11645], t[11646] (phase 2) and
    t[11693], t[11694], t[11701], t[11702] (phase 3); GORPAD t[11718],
    t[11721], t[11726], t[11727] (phase 3) and link 43's t[11528],
    t[11531], t[11538], t[11539] (phase 2)."""
    s = {}
    # Column 211, FIMRAS3 V[3, 1].re: X weight -0.5000000000000003, Y
    # weight -0.8660254037844384.
    s[11689] = "(-0.11111111111111117 * t[160] - 0.19245008972987515 * t[163]) * t[11609]"
    s[11690] = "t[11608] * t[11689]"
    s[11691] = "t[170] * w[2226] * t[11604] * t[11689]"
    s[11692] = "t[163] * t[11691]"
    s[11693] = "0.8660254037844384 * t[171]"
    s[11694] = "0.5000000000000003 * t[174]"
    s[11695] = "t[173] * w[2227] * t[11602] * t[11689]"
    s[11696] = "t[160] * t[11695]"
    s[11697] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11692] - t[11693] + t[11694]"
                " - t[169] * 0.5 * t[11696])")
    s[11698] = "-1.0000000000000007 * t[160] - 1.7320508075688767 * t[163]"
    s[11699] = "t[11620] * -0.012345679012345678 * t[176] * t[11698]"
    s[11700] = "t[11697] - t[11699]"
    s[11701] = "0.5000000000000003 * t[171]"
    s[11702] = "0.8660254037844384 * t[174]"
    s[11703] = ("(t[169] * 0.5 * t[160] * t[11691] - t[11701] + t[169] * 0.5 * t[163] * t[11695] - t[11702])"
                " * 0.1111111111111111")
    s[11704] = "0.012345679012345678 * t[183] * t[11698]"
    s[11705] = "t[180] * t[11703] - t[11620] * t[11704]"
    s[11706] = ("t[180] * t[11613] * 0.5 * t[11690] - 3.464101615137755 * t[11480] * t[11700]"
                " - 3.0 * w[1124] * t[11705] - t[11546]")
    # Column 213, GORPAS3 V[1, 1].re.
    s[11734] = "t[11521] * t[130]"
    s[11735] = "t[11520] * t[11734]"
    s[11736] = "t[137] * w[2325] * t[11516] * t[11734]"
    s[11737] = "t[130] * t[11736]"
    s[11738] = "t[140] * w[2326] * t[11514] * t[11734]"
    s[11739] = ("t[147] * 0.1111111111111111 * (t[136] * 0.1111111111111111 * t[11737] + t[138]"
                " + t[136] * 0.1111111111111111 * t[133] * t[11738])")
    s[11740] = "t[11536] * 0.024691358024691357 * t[143] * t[130]"
    s[11741] = "t[11739] - t[11740]"
    s[11742] = ("(t[136] * 0.1111111111111111 * t[133] * t[11736] - (t[136] * 0.1111111111111111 * t[130]"
                " * t[11738] + t[141])) * -0.1111111111111111")
    s[11743] = "-0.024691358024691357 * t[157] * t[130]"
    s[11744] = "t[147] * t[11742] - t[11536] * t[11743]"
    s[11746] = ("t[147] * t[11525] * 0.1111111111111111 * t[11735] + 6.0000000000000036 * t[11367] * t[11741]"
                " - 3.0 * w[1125] * t[11744] + t[11745]")
    # Column 214, GORPAS3 V[2, 1].im: X weight -0.8660254037844387, Y
    # weight -0.4999999999999998.
    s[11750] = "(-0.19245008972987523 * t[130] - 0.11111111111111105 * t[133]) * t[11521]"
    s[11751] = "t[11520] * t[11750]"
    s[11752] = "t[137] * w[2325] * t[11516] * t[11750]"
    s[11753] = "t[130] * t[11752]"
    s[11754] = "t[140] * w[2326] * t[11514] * t[11750]"
    s[11755] = "t[133] * t[11754]"
    s[11756] = ("t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11753] - t[11538] + t[136] * 0.5 * t[11755]"
                " - t[11539])")
    s[11757] = "-1.7320508075688774 * t[130] - 0.9999999999999996 * t[133]"
    s[11758] = "t[11536] * 0.012345679012345678 * t[143] * t[11757]"
    s[11759] = "t[11756] - t[11758]"
    s[11760] = ("(t[136] * 0.5 * t[133] * t[11752] - t[11528] + t[11531] - t[136] * 0.5 * t[130] * t[11754])"
                " * -0.1111111111111111")
    s[11761] = "-0.012345679012345678 * t[157] * t[11757]"
    s[11762] = "t[147] * t[11760] - t[11536] * t[11761]"
    s[11764] = ("t[147] * t[11525] * 0.5 * t[11751] + 6.0000000000000036 * t[11367] * t[11759]"
                " - 3.0 * w[1125] * t[11762] + t[11763]")
    # Column 220, GORPAS3 V[3, 1].im: X weight 0.8660254037844384, Y
    # weight -0.5000000000000003.
    s[11818] = "(0.19245008972987515 * t[130] - 0.11111111111111117 * t[133]) * t[11521]"
    s[11819] = "t[11520] * t[11818]"
    s[11820] = "t[137] * w[2325] * t[11516] * t[11818]"
    s[11821] = "t[130] * t[11820]"
    s[11822] = "t[140] * w[2326] * t[11514] * t[11818]"
    s[11823] = "t[133] * t[11822]"
    s[11824] = ("t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11821] + t[11726] + t[136] * 0.5 * t[11823]"
                " - t[11727])")
    s[11825] = "1.7320508075688767 * t[130] - 1.0000000000000007 * t[133]"
    s[11826] = "t[11536] * 0.012345679012345678 * t[143] * t[11825]"
    s[11827] = "t[11824] - t[11826]"
    s[11828] = ("(t[136] * 0.5 * t[133] * t[11820] - t[11718] - (t[136] * 0.5 * t[130] * t[11822] + t[11721]))"
                " * -0.1111111111111111")
    s[11829] = "-0.012345679012345678 * t[157] * t[11825]"
    s[11830] = "t[147] * t[11828] - t[11536] * t[11829]"
    s[11831] = ("t[147] * t[11525] * 0.5 * t[11819] + 6.0000000000000036 * t[11367] * t[11827]"
                " - 3.0 * w[1125] * t[11830] + t[11763]")
    # Column 221, FIMRAS3 V[3, 1].im.
    s[11834] = "(0.19245008972987515 * t[160] - 0.11111111111111117 * t[163]) * t[11609]"
    s[11835] = "t[11608] * t[11834]"
    s[11836] = "t[170] * w[2226] * t[11604] * t[11834]"
    s[11837] = "t[163] * t[11836]"
    s[11838] = "t[173] * w[2227] * t[11602] * t[11834]"
    s[11839] = "t[160] * t[11838]"
    s[11840] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11837] - t[11701] - (t[169] * 0.5 * t[11839]"
                " + t[11702]))")
    s[11841] = "1.7320508075688767 * t[160] - 1.0000000000000007 * t[163]"
    s[11842] = "t[11620] * -0.012345679012345678 * t[176] * t[11841]"
    s[11843] = "t[11840] - t[11842]"
    s[11844] = ("(t[169] * 0.5 * t[160] * t[11836] + t[11693] + t[169] * 0.5 * t[163] * t[11838] - t[11694])"
                " * 0.1111111111111111")
    s[11845] = "0.012345679012345678 * t[183] * t[11841]"
    s[11846] = "t[180] * t[11844] - t[11620] * t[11845]"
    s[11847] = ("t[180] * t[11613] * 0.5 * t[11835] - 3.464101615137755 * t[11480] * t[11843]"
                " - 3.0 * w[1124] * t[11846] - t[11650]")
    # Column 224, FIMRAS3 V[2, 1].re: X weight -0.4999999999999998, Y
    # weight 0.8660254037844387.
    s[11855] = "(0.19245008972987523 * t[163] - 0.11111111111111105 * t[160]) * t[11609]"
    s[11856] = "t[11608] * t[11855]"
    s[11857] = "t[170] * w[2226] * t[11604] * t[11855]"
    s[11858] = "t[163] * t[11857]"
    s[11859] = "t[173] * w[2227] * t[11602] * t[11855]"
    s[11860] = "t[160] * t[11859]"
    s[11861] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11858] + t[11645] + t[11646]"
                " - t[169] * 0.5 * t[11860])")
    s[11862] = "1.7320508075688774 * t[163] - 0.9999999999999996 * t[160]"
    s[11863] = "t[11620] * -0.012345679012345678 * t[176] * t[11862]"
    s[11864] = "t[11861] - t[11863]"
    s[11865] = ("(t[169] * 0.5 * t[160] * t[11857] - t[11637] + t[169] * 0.5 * t[163] * t[11859] + t[11638])"
                " * 0.1111111111111111")
    s[11866] = "0.012345679012345678 * t[183] * t[11862]"
    s[11867] = "t[180] * t[11865] - t[11620] * t[11866]"
    s[11868] = ("t[180] * t[11613] * 0.5 * t[11856] - 3.464101615137755 * t[11480] * t[11864]"
                " - 3.0 * w[1124] * t[11867] - t[11546]")
    return s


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
                raise ValueError("link 44: %s of %s column %d is %r, central difference %r"
                                 % (name, bus, col, val, fd_))


# Row 168's GURTES3 and R_VEMS3 columns (t[11378] to t[11479]): row 96 of
# line FIMRAS3_DWEKAS3_1 (links 20 and 21) reaches the two loads through the
# same balances at DWEKAS3, so the row-168 statements are row 96's own ones
# (those on its series values w[668] to w[671] and on t[5789] = Rm +
# 0.8660254037844386 Xs) in the same order, with this line's values.
ROW96_SERIES = {668: 1124, 669: 1125, 670: 1126, 671: 1127}


def link43Mirror():
    """index -> text of t[11378] .. t[11479]; reads of links 1, 8, 20, 21."""
    src = ""
    for c in (20, 21):
        with open(os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)) as f:
            src += f.read()
    stmts = {int(m.group(1)): m.group(2)
             for m in re.finditer(r"^    T\[(\d+)\] = (.*);$", src, re.M)}
    own = re.compile(r"w\[(668|669|670|671)\]|T\[5789\]")
    rows = []
    for k in range(5805, 6005):
        if k not in stmts:
            continue
        refs = [int(x) for x in re.findall(r"T\[(\d+)\]", stmts[k])]
        if own.search(stmts[k]) or any(r in rows for r in refs):
            rows.append(k)
    if len(rows) != 102:
        raise ValueError("row 96 has %d own statements in links 20 and 21, not 102" % len(rows))
    where = {k: 11378 + i for i, k in enumerate(rows)}

    def sub(m):
        if m.group(1) is not None:
            return "w[%d]" % ROW96_SERIES[int(m.group(1))]
        k = int(m.group(2))
        return "t[%d]" % (11367 if k == 5789 else where.get(k, k))
    pat = re.compile(r"w\[(668|669|670|671)\]|T\[(\d+)\]")
    out = {where[k]: pat.sub(sub, stmts[k]) for k in rows}
    reads = sorted({int(x) for t in out.values() for x in re.findall(r"t\[(\d+)\]", t)
                    if int(x) < 11000})
    return out, reads


def checkLink43Mirror():
    out, reads = link43Mirror()
    # The row's written-out statements.
    want = {11381: "((((6.0000000000000036 * t[11367]) * t[5819]) - t[11378]) + t[11379]) + t[11380]",
            11382: "t[5829] * w[1125]", 11383: "t[5831] * t[11367]",
            11385: "(((t[331] * t[5835]) * 0.5) * t[11384]) * t[5805]",
            11406: "(((t[392] * t[2688]) * 0.5) * t[11405]) * t[2686]"}
    for k, text in want.items():
        if out[k] != text:
            raise ValueError("link 43: t[%d] = %s, not %s" % (k, out[k], text))
    count = {}
    for r in reads:
        c = 0 if r < 874 else (r - 874) // 250 + 1
        count[c] = count.get(c, 0) + 1
    if (count.get(1), count.get(8), count.get(20), count.get(21)) != (6, 21, 11, 16):
        raise ValueError("link 43: row 168's load columns read %r" % count)



# Row 168's VOKUS3 columns (t[11482] to t[11511]). The row is V_VOKUS3 -
# V_FIMRAS3 less Z times (I' - Y V_VOKUS3), I' holding the switched shunt
# current of both ends: each VOKUS3 column gets the products of the series
# values with the switched shunt values through I' (the -P terms, term k
# of the row being Rs, -Xs, Rm, -Xm, Rm, -Xm times shunt value k) and the
# direct term as a switched six-product sum. Columns in ascending order,
# each its products first needed, one short sum (terms 3 and 4, as the
# later links' sums of columns 222 and 223 have them) and its direct term.
VOK_COLS = {196: 0, 194: 1, 223: 2, 188: 3, 195: 4, 222: 5}   # column -> w[1495 + n]
SW1100 = {'Gs': (11482, "w[1128]"), '-Bm': (11484, "-w[1131]"), 'Gm': (11487, "w[1130]"),
          '-Bs': (11490, "-w[1129]"), 'Bm': (11498, "w[1131]"), 'Bs': (11503, "w[1129]")}
PROD1100 = {('Xm', 'Gs'): 11483, ('Rm', '-Bm'): 11485, ('Rs', '-Bm'): 11486, ('Xs', 'Gm'): 11488,
            ('Xm', 'Gm'): 11489, ('Rm', '-Bs'): 11491, ('Rs', '-Bs'): 11494, ('Xs', 'Gs'): 11495,
            ('Xm', 'Bm'): 11499, ('Rm', 'Gs'): 11500, ('Xs', 'Bm'): 11502, ('Xm', 'Bs'): 11504,
            ('Rm', 'Gm'): 11505, ('Rs', 'Gm'): 11506, ('Xs', 'Bs'): 11508, ('Rs', 'Gs'): 11510}
SHORT1100 = {188: 11492, 194: 11496, 195: 11501, 196: 11509}
DIRECT1100 = {188: 11493, 194: 11497, 195: 11507, 196: 11511}
ROW168_C = (('Rs', 1), ('Xs', -1), ('Rm', 1), ('Xm', -1), ('Rm', 1), ('Xm', -1))
SHUNT_NAMES = {1128: 'Gs', 1129: 'Bs', 1130: 'Gm', 1131: 'Bm'}


def shuntTable1100():
    """Y[k][n]: the switched shunt value (name with sign) by which VOKUS3
    voltage component n enters component k of I', read from the model."""
    with open(os.path.join(GENERATED, "..", "oskarilnetworkequations.h")) as f:
        src = f.read()
    table = []
    for k in range(6):
        body = re.search(r"^    w\[%d\] = \(networkIsZero\(w\[1100\]\) \? T\(0\.0\) : \((.*)\)\) - w\[\d+\];$"
                         % (1112 + k), src, re.M).group(1)
        row = {}
        for sign, n, s in re.findall(r"(^|[+-]) ?\(w\[(\d+)\] \+ w\[\d+\]\)\*w\[(\d+)\]", body):
            name = SHUNT_NAMES[int(s)]
            row[int(n) - 1495] = ('-' + name) if sign == '-' else name
        table.append(row)
    return table


def link43Shunts():
    """index -> (text, meaning) of t[11482] .. t[11511]."""
    Z = {'Rs': 1124, 'Xs': 1125, 'Rm': 1126, 'Xm': 1127}
    Y = shuntTable1100()
    out = {}
    for v, (i, text) in SW1100.items():
        out[i] = ("(w[1100] == 0.0 ? 0.0 : %s)" % text,
                  "network_QBX.FIMRAS3_VOKUS3_0: switched %s" % v)
    for (z, v), i in PROD1100.items():
        out[i] = ("w[%d] * t[%d]" % (Z[z], SW1100[v][0]),
                  "network_QBX.FIMRAS3_VOKUS3_0: %s * switched %s" % (z, v))
    slot = {'Gs': 1128, 'Bs': 1129, 'Gm': 1130, 'Bm': 1131}
    for col, n in sorted(VOK_COLS.items()):
        terms = []            # the -P terms: (sign, index)
        for k, (z, cs) in enumerate(ROW168_C):
            terms.append((-cs, PROD1100[(z, Y[k][n])]))
        # direct term, minus S, S = sum of c_k times the plain shunt value
        im = n % 2 == 1
        if im:
            prods = ["w[%d] * w[%d]" % (Z[z], slot[Y[k][n].lstrip('-')]) for k, (z, _) in enumerate(ROW168_C)]
            six = " + ".join(prods)
        else:
            six = ""
            for a, b in ((1, 0), (3, 2), (5, 4)):
                pa = "w[%d] * w[%d]" % (Z[ROW168_C[a][0]], slot[Y[a][n]])
                pb = "w[%d] * w[%d]" % (Z[ROW168_C[b][0]], slot[Y[b][n]])
                six += (pa if not six else " + " + pa) + " - " + pb
        def ref(sign, i, first=False):
            return ("" if sign > 0 else "-") + "t[%d]" % i if first else (" + " if sign > 0 else " - ") + "t[%d]" % i
        if col in SHORT1100:
            s, d = SHORT1100[col], DIRECT1100[col]
            out[s] = (ref(*terms[3], first=True) + ref(*terms[4]),
                      "network_QBX.FIMRAS3_VOKUS3_0: short sum of row 168, column %d" % col)
            out[d] = ("(w[1100] == 0.0 ? 0.0 : %s)" % six,
                      "network_QBX.FIMRAS3_VOKUS3_0: direct term of row 168, column %d" % col)
            rest = "".join(ref(*terms[k]) for k in (0, 1, 2, 5)).replace("t[", "T[")
            out[s] = (out[s][0], out[s][1] + "; entries (168, %d) = %sT%s - T[%d]"
                      % (col, "1.0 + " if col == 196 else "", rest, d))
    return out, Y


def checkLink43Shunts():
    """Row 168's VOKUS3 columns against central differences of the model's
    own row: the path through I' and the direct term separately."""
    import random
    with open(os.path.join(GENERATED, "..", "oskarilnetworkequations.h")) as f:
        src = f.read()
    exprs = {}
    for k in list(range(1112, 1118)):
        exprs[k] = re.search(r"^    w\[%d\] = (.*);$" % k, src, re.M).group(1)
    mt625 = re.search(r"^    mt\[625\] = (.*);$", src, re.M).group(1)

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
            raise ValueError("link 43: row 168, column %d: %r %r against %r %r"
                             % (col, minusP, -T[DIRECT1100[col]], viaI, direct))
        short = T[SHORT1100[col]]
        if abs(short - (terms[3][0] * T[terms[3][1]] + terms[4][0] * T[terms[4][1]])) > 0:
            raise ValueError("link 43: short sum of column %d" % col)
    # the written-out sums of the later links read these places as meant
    for col, (a, b) in ((222, (11489, 11491)), (223, (11504, 11505))):
        n = VOK_COLS[col]
        terms = [(-cs, PROD1100[(z, Y[k][n])]) for k, (z, cs) in enumerate(ROW168_C)]
        if (terms[3], terms[4]) != ((1, a), (-1, b)):
            raise ValueError("link 43: column %d's short sum reads %r" % (col, (terms[3], terms[4])))
    if out[11493][0] != link43Fixed()[11493][0]:
        raise ValueError("link 43: the direct term of column 188 is not t[11493] as written")



# Row 168's GORPAS3 columns 206 and 207 through the current balance at
# FIMRAS3: the switched shunts of lines GORPAS3_FIMRAS3_1 (w[1252]) and
# GORPAS3_FIMRAS3_0 (w[1214]) and, through the balance at GORPAS3, those of
# line DWEKAS3_GORPAS3_1 (link 16). Per column the terms k of the row
# (Rs, -Xs, Rm, -Xm, Rm, -Xm times the shunt value of I' component k) are
# added to the load statement in two seven-term sums; the rest is left to
# the assembly.
GORPAS_SW = {
    11545: ("w[1252]", "w[1282]", "GORPAS3_FIMRAS3_1", "Gm"),
    11548: ("w[1214]", "w[1244]", "GORPAS3_FIMRAS3_0", "Gm"),
    11550: ("w[1252]", "w[1283]", "GORPAS3_FIMRAS3_1", "Bm"),
    11553: ("w[1214]", "w[1245]", "GORPAS3_FIMRAS3_0", "Bm"),
    11558: ("w[1252]", "w[1281]", "GORPAS3_FIMRAS3_1", "Bs"),
    11560: ("w[1214]", "w[1243]", "GORPAS3_FIMRAS3_0", "Bs"),
    11567: ("w[1252]", "w[1280]", "GORPAS3_FIMRAS3_1", "Gs"),
    11570: ("w[1214]", "w[1242]", "GORPAS3_FIMRAS3_0", "Gs"),
    11585: ("w[1252]", "-w[1281]", "GORPAS3_FIMRAS3_1", "-Bs"),
    11588: ("w[1214]", "-w[1243]", "GORPAS3_FIMRAS3_0", "-Bs"),
    11595: ("w[1252]", "-w[1283]", "GORPAS3_FIMRAS3_1", "-Bm"),
    11597: ("w[1214]", "-w[1245]", "GORPAS3_FIMRAS3_0", "-Bm"),
}
# product index -> (series slot, shunt value index)
GORPAS_PROD = {
    11546: (1124, 11545), 11547: (1124, 4788), 11549: (1124, 11548), 11551: (1127, 11550),
    11552: (1127, 4786), 11554: (1127, 11553), 11556: (1126, 4788), 11557: (1127, 4793),
    11559: (1127, 11558), 11561: (1127, 11560), 11562: (1126, 11545), 11563: (1126, 11548),
    11565: (1125, 11550), 11566: (1125, 11553), 11568: (1126, 11567), 11569: (1126, 4795),
    11571: (1126, 11570),
    11586: (1124, 11585), 11587: (1124, 4800), 11589: (1124, 11588), 11590: (1127, 11545),
    11591: (1127, 4788), 11592: (1127, 11548), 11594: (1126, 4804), 11596: (1126, 11595),
    11598: (1126, 11597),
}
GORPAS_SUMS = {
    11555: "t[11544] - t[11546] - t[11547] - t[11549] + t[11551] + t[11552] + t[11554]",
    11564: "t[11555] - t[11556] + t[11557] + t[11559] + t[11561] - t[11562] - t[11563]",
    11593: "t[11584] - t[11586] - t[11587] - t[11589] + t[11590] + t[11591] + t[11592]",
    11599: "t[11593] - t[11594] - t[11596] - t[11598] + t[11590] + t[11591] + t[11592]",
}
# What the assembly adds to the last sum of a column.
GORPAS_ENTRY = {
    206: (11564, [(1, 11565), (1, 11566), (-1, 11568), (-1, 11569), (-1, 11571)]),
    207: (11599, [(-1, 11594), (-1, 11596), (-1, 11598), (1, 11600), (1, 11601)]),
}
SERIES_NAMES = {1124: "Rs", 1125: "Xs", 1126: "Rm", 1127: "Xm"}
LINK16_NAMES = {4786: "Bm", 4788: "Gm", 4795: "Gs", 4793: "Bs", 4800: "-Bs", 4804: "-Bm"}


def link43Gorpas():
    out = {}
    for i, (s, v, line, what) in GORPAS_SW.items():
        out[i] = ("(%s == 0.0 ? 0.0 : %s)" % (s, v), "network_QBX.%s: switched %s" % (line, what))
    for i, (z, k) in GORPAS_PROD.items():
        if k in GORPAS_SW:
            name = "%s switched %s" % (GORPAS_SW[k][2], GORPAS_SW[k][3])
        else:
            name = "DWEKAS3_GORPAS3_1 switched %s" % LINK16_NAMES[k]
        out[i] = ("w[%d] * t[%d]" % (z, k), "network_QBX.FIMRAS3_VOKUS3_0: %s * %s" % (SERIES_NAMES[z], name))
    for i, text in GORPAS_SUMS.items():
        out[i] = (text, "network_QBX.FIMRAS3_VOKUS3_0: chain sum of row 168")
    out[11600] = ("w[1125] * t[11567]", "network_QBX.FIMRAS3_VOKUS3_0: Xs * GORPAS3_FIMRAS3_1 switched Gs")
    out[11601] = ("w[1125] * t[11570]", "network_QBX.FIMRAS3_VOKUS3_0: Xs * GORPAS3_FIMRAS3_0 switched Gs")
    for col, (last, rest) in GORPAS_ENTRY.items():
        text = "".join((" + " if s > 0 else " - ") + ("T[%d]" % i if isinstance(i, int) else i)
                       for s, i in rest)
        out[last] = (out[last][0], out[last][1] + ", column %d; entries (168, %d) = T%s" % (col, col, text))
    return out


def modelW(keys):
    with open(os.path.join(GENERATED, "..", "oskarilnetworkequations.h")) as f:
        src = f.read()
    out = {}
    for k in keys:
        out[k] = re.search(r"^    w\[%d\] = (.*);$" % k, src, re.M).group(1)
    return out, re.search(r"^    mt\[625\] = (.*);$", src, re.M).group(1)


def cToPython(e):
    """The model's C text to Python: (networkIsZero(x) ? a : b)."""
    e = e.replace("T(0.0)", "0.0")
    while "networkIsZero" in e:
        i = e.index("(networkIsZero(")
        j = e.index(")", i + 15)
        cond = e[i + 15:j]
        q = e.index("?", j)
        depth, p = 0, q + 1
        while e[p] != ':' or depth:
            depth += {'(': 1, ')': -1}.get(e[p], 0)
            p += 1
        depth, r = 0, p + 1
        while e[r] != ')' or depth:
            depth += {'(': 1, ')': -1}.get(e[r], 0)
            r += 1
        e = e[:i] + "((%s) if %s == 0.0 else (%s))" % (e[q + 1:p], cond, e[p + 1:r]) + e[r + 1:]
    return e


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
            raise ValueError("link 43: row 168, column %d is %r without load terms, central difference %r"
                             % (col, val, fd))



def finishChunk43():
    first, last = chunkRange(43)
    texts = {}
    meanings = {}
    fixed = link43Fixed()
    mirror, _ = link43Mirror()
    shunts, _ = link43Shunts()
    gorpas = link43Gorpas()
    for part in (mirror, shunts, gorpas):
        for i, v in part.items():
            if i in texts and not (i == 11493 and v[0] == fixed[11493][0]):
                raise ValueError("link 43: t[%d] placed twice" % i)
            texts[i] = v if isinstance(v, tuple) else (v, None)
    for i in mirror:
        texts[i] = (mirror[i], "network_QBX.FIMRAS3_VOKUS3_0: row 168, GURTES3 and R_VEMS3 load columns")
    stmts = []
    for k in range(first, last + 1):
        if k in fixed:
            text, check = fixed[k]
            if k in texts and texts[k][0] != text:
                raise ValueError("link 43: t[%d] differs from its written-out statement" % k)
            if check is not None:
                e0, t0, e1, t1, kind, mul = check
                tree = ('check', kind, parse(e0), t0, parse(e1), t1, parse(mul) if mul else None)
            else:
                tree = parse(text)
            meanings[k] = texts[k][1] if k in texts and texts[k][1] else \
                "network_QBX.FIMRAS3_VOKUS3_0: row 168, written-out statement"
        elif k in texts:
            tree = parse(texts[k][0])
            meanings[k] = texts[k][1]
        else:
            raise ValueError("link 43: t[%d] has no statement" % k)
        stmts.append((k, tree, None))
    return stmts, meanings


# Link 44's columns in order (first temporary of each), the VOKUS3
# columns' own switched Z Y terms, and what the columns' entries are made of.
LINK44_COLUMNS = [(11624, 208), (11633, 209), (11664, 210), (11689, 211), (11714, 212), (11734, 213),
                  (11750, 214), (11769, 215), (11784, 216), (11792, 217), (11805, 218), (11813, 219),
                  (11818, 220), (11834, 221), (11851, 222), (11853, 223), (11855, 224), (11872, 225)]
LINK44_VOKUS = {222: (11851, 11852), 223: (11853, 11854)}
LOAD_OF_COLUMN = {}
for _c in (208, 209, 210, 211, 221, 224):
    LOAD_OF_COLUMN[_c] = "fIMRAS3.FIMRASD.pQ_Load_base"
for _c in (212, 213, 214, 220):
    LOAD_OF_COLUMN[_c] = "gORPAS3.GORPAD.pQ_Load_base"
for _c in (215, 216, 217, 218, 219, 225):
    LOAD_OF_COLUMN[_c] = "dWEKAS3.DWEKAD.pQ_Load_base"
COLUMN_UNKNOWN = {208: "FIMRAS3.V[1, 1].im", 209: "FIMRAS3.V[2, 1].im", 210: "FIMRAS3.V[1, 1].re",
                  211: "FIMRAS3.V[3, 1].re", 212: "GORPAS3.V[3, 1].re", 213: "GORPAS3.V[1, 1].re",
                  214: "GORPAS3.V[2, 1].im", 215: "DWEKAS3.V[2, 1].im", 216: "DWEKAS3.V[1, 1].im",
                  217: "DWEKAS3.V[3, 1].re", 218: "DWEKAS3.V[1, 1].re", 219: "DWEKAS3.V[3, 1].im",
                  220: "GORPAS3.V[3, 1].im", 221: "FIMRAS3.V[3, 1].im", 222: "VOKUS3.V[3, 1].im",
                  223: "VOKUS3.V[2, 1].re", 224: "FIMRAS3.V[2, 1].re", 225: "DWEKAS3.V[2, 1].re"}


def vokusEntry(col, short, direct):
    """The entry (168, col) of a VOKUS3 column from its short sum: the
    other four -P terms of the row and the direct term."""
    Y = shuntTable1100()
    n = VOK_COLS[col]
    terms = [(-cs, PROD1100[(z, Y[k][n])]) for k, (z, cs) in enumerate(ROW168_C)]
    return [(s_, i) for s_, i in (terms[k] for k in (0, 1, 2, 5))] + [(-1, direct)]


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
            raise ValueError("row 168, column %d is %r, central difference of the model's row %r" % (col, val, want))


def entryText(col, rest):
    return "entries (168, %d) = T%s" % (col, "".join(
        (" + " if sg > 0 else " - ") + ("T[%d]" % i if isinstance(i, int) else i.replace("t[", "T["))
        for sg, i in rest))


def finishChunk44():
    first, last = chunkRange(44)
    fixed = link44Fixed()
    texts = {}
    for part in (LINK44_SUMS, LINK44_COL215, LINK44_COL217_219):
        for i, text in part.items():
            if i in fixed or i in texts:
                raise ValueError("link 44: t[%d] placed twice" % i)
            texts[i] = text
    texts.update(fixed)
    src = {}
    for c in range(1, 44):
        with open(os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)) as f:
            for m in re.finditer(r"^    T\[(\d+)\] = (.*);$", f.read(), re.M):
                src[int(m.group(1))] = m.group(2)
    lineName = {b: name for b, name in DWEKAS3_LINES.items()}
    lineName.update({1214: "GORPAS3_FIMRAS3_0", 1252: "GORPAS3_FIMRAS3_1", 1100: "FIMRAS3_VOKUS3_0"})
    kinds = ("Gs", "Bs", "Gm", "Bm")
    sw = re.compile(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : \(?(-?)\(?w\[(\d+)\]\)?\)?\)")
    entries = {}
    for col, (lastSum, rest) in LINK44_ENTRY.items():
        # Column 210 is row 168's own component: the voltage difference adds
        # its -1 there, which the torn row checked above does not hold.
        entries[lastSum] = entryText(col, rest) + (" - 1.0" if col == 210 else "")
    for col, (lastSum, rest) in DWEKAS_ENTRY.items():
        if lastSum is not None:
            entries[lastSum] = entryText(col, rest[4:])
    for col, (short, direct) in LINK44_VOKUS.items():
        entries[short] = entryText(col, vokusEntry(col, short, direct))
    dWhat = {}
    for col, (bus, ph, im, dIm, dRe) in LINK44_LOADS.items():
        dWhat[dIm] = "dIm of the load's positive-sequence current by network_QBX.%s (column %d)" % (
            COLUMN_UNKNOWN[col], col)
        dWhat[dRe] = "dRe of the load's positive-sequence current by network_QBX.%s (column %d)" % (
            COLUMN_UNKNOWN[col], col)
    stmts, meanings = [], {}
    for k in range(first, last + 1):
        if k not in texts:
            raise ValueError("link 44: t[%d] has no statement" % k)
        text = texts[k]
        stmts.append((k, parse(text), None))
        col = [c for i, c in LINK44_COLUMNS if i <= k][-1]
        where = "row 168, column %d (network_QBX.%s)" % (col, COLUMN_UNKNOWN[col])
        m = re.fullmatch(r"w\[(112[4-7])\] \* t\[(\d+)\]", text)
        n = sw.fullmatch(src.get(int(m.group(2)), "")) if m else None
        if k in dWhat:
            what = "%s: %s" % (LOAD_OF_COLUMN[col], dWhat[k])
        elif n:
            b, kk = int(n.group(1)), int(n.group(3)) - int(n.group(1)) - 28
            what = "network_QBX.FIMRAS3_VOKUS3_0: %s * %s switched %s%s" % (
                SERIES_NAMES[int(m.group(1))], lineName[b], n.group(2), kinds[kk])
        elif k in (11852, 11854):
            what = "network_QBX.FIMRAS3_VOKUS3_0: direct term of row 168, column %d" % col
        elif k == 11781:
            what = "dWEKAS3.DWEKAD.pQ_Load_base: prologue of row 168 (columns 215 to 219 and 225)"
        elif k in (11872, 11873):
            what = "network_QBX.FIMRAS3_VOKUS3_0: chain sum of %s, continued in link 45" % where
        elif re.fullmatch(r"[-t\[\]\d +]+", text):
            what = "network_QBX.FIMRAS3_VOKUS3_0: chain sum of %s" % where
        elif col in LOAD_OF_COLUMN and (k in fixed or k in LINK44_COL217_219):
            what = "%s: %s" % (LOAD_OF_COLUMN[col], where)
        else:
            what = "network_QBX.FIMRAS3_VOKUS3_0: %s" % where
        if k in entries:
            what += "; " + entries[k]
        meanings[k] = what
    return stmts, meanings


# ---------------------------------------------------------------- output
cString = cpp.c_string


def emitChecked(idx, tree):
    """A checked power or division: operands into locals, then the call
    with the model's operand texts."""
    _, kind, a, aText, b, bText, mul = tree
    out = ["    {",
           "        const double a1 = %s;" % emit(a),
           "        const double b2 = %s;" % emit(b)]
    if kind == 'pow':
        out.append("        const double r3 = checkedPower(%s, a1, %s, b2);" % (cString(aText), cString(bText)))
    else:
        out.append("        const double r3 = checkedDivision(a1, %s, b2, %s);" % (cString(aText), cString(bText)))
    out.append("        T[%d] = %s;" % (idx, "r3" if mul is None else "r3 * " + emit(mul)))
    out.append("    }")
    return out


def writeChunk(c, stmts):
    first, last = chunkRange(c)
    name = os.path.join(GENERATED, "jacobianchunk%02d.cpp" % c)
    successor = "oskarilJacobianChunk%d" % (c + 1) if c < 75 else "oskarilJacobianAssembly"
    lines = []
    if stmts is None:
        lines.append("// Link %d of the network Jacobian chain (its temporaries are not generated" % c)
        lines.append("// yet).")
        lines.append('#include "jacobianchain.h"')
        lines.append("")
        lines.append("int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {" % c)
        lines.append("    return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % successor)
        lines.append("}")
    else:
        idxs = [s[0] for s in stmts]
        if idxs != list(range(first, last + 1)):
            raise ValueError("chunk %d: stores are not %d..%d" % (c, first, last))
        lines.append("// Generated by generate_chunks_37_44.py: link %d of the network Jacobian" % c)
        lines.append("// chain, modelTemps[%d] to [%d]." % (first, last))
        lines.append('#include "jacobianchain.h"')
        lines.append("")
        lines.append("int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {" % c)
        lines.append("    double* const T = modelTemps;")
        for idx, tree, _ in stmts:
            for r in reads(tree, 't'):
                if r >= idx:
                    raise ValueError("t[%d] reads t[%d]" % (idx, r))
            if tree[0] == 'check':
                lines += emitChecked(idx, tree)
            else:
                lines.append("    T[%d] = %s;" % (idx, emit(tree)))
        lines.append("    return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % successor)
        lines.append("}")
    with open(name, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.chdir(GENERATED)
    checkLink43Blocks()
    checkLink43Mirror()
    checkLink43Shunts()
    checkLink43Gorpas()
    checkLink44Loads()
    checkLink44Switched()
    checkLink44Gorpas()
    checkLink44Fimras()
    checkLink44Full()
    checkLink44DwekasProducts()
    checkLink44Col215()
    checkLink44DwekasFull()
    checkLink44Vokus()
    generated = {37: chunk37, 38: finishChunk38, 39: finishChunk39, 40: finishChunk40, 41: finishChunk41,
                 42: finishChunk42, 43: finishChunk43, 44: finishChunk44}
    table = []
    for c in range(FIRST, LAST + 1):
        if c in generated:
            stmts, meanings = generated[c]()
            writeChunk(c, stmts)
            for idx in sorted(meanings):
                table.append((idx, c, meanings[idx]))
        elif c <= LAST_OWN:
            writeChunk(c, None)
    for i, (idx, c, what) in enumerate(table):
        if idx in EXTRA_ENTRIES:
            joiner = ", " if "; entries " in what else "; entries "
            table[i] = (idx, c, what + joiner + ", ".join(EXTRA_ENTRIES[idx]))
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, "chunks_37_44.tsv"), "w") as f:
        f.write("index\tchunk\tmeaning\n")
        for idx, c, what in table:
            f.write("%d\t%d\t%s\n" % (idx, c, what))
    n = checkLinks39And40()
    print("rows 156 to 161: %d entries checked against the model" % n)


if __name__ == "__main__":
    sys.exit(main())
