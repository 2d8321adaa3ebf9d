"""The checks of links 46 and 47 against the model (generate_chunks_46_47.py
runs them before it writes the links): the layout, path sums, switched
statements, constants and load factors, the node constants and every
entry against the model's own rows 169 and 170 run in Python."""
import random
import re

import chainlinks  # its folder is on the path through links_37_38
import generate_network
from links_37_38 import MODEL_FUNCTIONS, networkCode
from links_46_47 import (BM, BS, ENTRIES, FIRST, FIXED, GM, GS, LAST, LATER, NODE_CONSTANTS,
                         PLACED, P_SUMS, P_TERMS, RM, RS, RUNS, SWITCH, TABLES, XM, XS, base, cToPython,
                         chunkRange, emit, entryTable, evalTree, parse, reads, wholeEntries)
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)
from modelgen import data  # noqa: E402


# ------------------------------------------------------------------- checks
def checkLayout():
    """Every fixed or placed statement inside its link, in one run, reading
    nothing at or above its own index and nothing of a later link."""
    lo, hi = chunkRange(FIRST)[0], chunkRange(LAST)[1]
    covered = set()
    for first, last, _, _ in RUNS:
        run = set(range(first, last + 1))
        if run & covered:
            raise ValueError("runs overlap at %d" % first)
        covered |= run
    if covered != set(range(lo, hi + 1)):
        raise ValueError("runs do not cover t[%d] to t[%d]" % (lo, hi))
    for idx, (text, _) in list(FIXED.items()) + list(PLACED.items()):
        if not lo <= idx <= hi:
            raise ValueError("t[%d] lies outside links 46 and 47" % idx)
        tree = parse(text)
        for r in reads(tree, 't'):
            if r >= idx:
                raise ValueError("t[%d] reads t[%d]" % (idx, r))
        if emit(parse(emit(tree).replace("T[", "t["))) != emit(tree):
            raise ValueError("t[%d] does not read back" % idx)
    for idx, (text, _) in FIXED.items():
        for r in reads(parse(text), 't'):
            if lo <= r < idx and r not in FIXED and r not in PLACED and r not in OPEN_READ_OK:
                OPEN_READS.setdefault(idx, []).append(r)


OPEN_READ_OK = set()
OPEN_READS = {}


def checkPathSums():
    """Each of P1 to P6 holds exactly the terms the layout lists, in that
    order, as a chain of partial sums of at most seven terms each (P5 and P6
    go on from the first statements of P2 and P1)."""
    term = re.compile(r"\s*([+-]?)\s*t\[(\d+)\]")
    texts = {idx: text for _, parts in P_SUMS.values() for idx, text in parts}

    def flat(i):
        out, pos, text = [], 0, texts[i]
        while pos < len(text):
            m = term.match(text, pos)
            k = int(m.group(2))
            if pos == 0 and k in texts:
                out += flat(k)
            else:
                out.append((-1 if m.group(1) == "-" else 1, k))
            pos = m.end()
        return out
    for name, (last, parts) in P_SUMS.items():
        got = " ".join("%s%d" % ("+" if s > 0 else "-", k) for s, k in flat(last))
        if got != P_TERMS[name]:
            raise ValueError("TIRKOS3 path sum %s holds %s, the layout %s" % (name, got, P_TERMS[name]))
        for _, text in parts:
            if len(re.findall(r"t\[\d+\]", text)) > 7:
                raise ValueError("%s: more than seven terms in %s" % (name, text))


def runFixed(w, T, only=None):
    for idx in sorted(FIXED):
        if only is None or idx in only:
            T[idx] = evalTree(parse(FIXED[idx][0]), w, T)


def checkSwitched():
    """t[12194], t[12199] and t[12326] against -Im of complex Zs Ym + Zm Ym
    + Zm Ys and its relatives; +0.0 with the switch at 0.0 or -0.0 even when
    the line values are NaN, the expression with a NaN switch."""
    rnd = random.Random(46)
    for trial in range(20):
        w = [rnd.uniform(-1.0, 1.0) for _ in range(1200)]
        for sw in (1.0, 0.0, -0.0, float("nan"), 2.5):
            w[SWITCH] = sw
            if trial == 0 and sw == 0.0:
                for s in range(RS, BM + 1):
                    w[s] = float("nan")
            zs, zm = complex(w[RS], w[XS]), complex(w[RM], w[XM])
            ys, ym = complex(w[GS], w[BS]), complex(w[GM], w[BM])
            want = {12194: -(zs * ym + zm * ym + zm * ys).imag,
                    12199: -(zs * ys + zm * ym + zm * ym).imag,
                    12326: -(zs * ym + zm * ys + zm * ym).imag}
            for idx, val in want.items():
                got = evalTree(parse(FIXED[idx][0]), w, [0.0])
                if sw == 0.0:
                    if got != 0.0 or str(got) != "0.0":
                        raise ValueError("t[%d] is %r with the switch at %r" % (idx, got, sw))
                elif abs(got - val) > 1e-12:
                    raise ValueError("t[%d] is %r, complex Z Y gives %r" % (idx, got, val))


def constantsAt(rs, xs, rm, xm):
    w = [0.0] * 1200
    w[RS], w[XS], w[RM], w[XM] = rs, xs, rm, xm
    T = [0.0] * 12700
    T[12025] = -1.0 * xs
    runFixed(w, T, only=set(range(12506, 12517)) | set(range(12579, 12587)))
    return T


def checkConstants():
    """The node-current constants at the edge values the layout gives: with
    Rs = 1 and the rest 0, and with Xm = 1 and the rest 0."""
    T = constantsAt(1.0, 0.0, 0.0, 0.0)
    want = {12507: 1.0, 12510: 1.7320508075688776, 12512: 2.000000000000001, 12514: -1.000000000000001,
            12516: -1.7320508075688783, 12579: -1.0}
    for idx, val in want.items():
        if T[idx] != val:
            raise ValueError("t[%d] is %r with Rs = 1, not %r" % (idx, T[idx], val))
    T = constantsAt(0.0, 0.0, 0.0, 1.0)
    if T[12510] != -1.1102230246251565e-16:
        raise ValueError("t[12510] is %r with Xm = 1" % T[12510])
    if T[12510] != 1.7320508075688776 * 0.8660254037844386 - 0.5000000000000003 - 1.0:
        raise ValueError("t[12510] does not keep the constants' last bits")


# ------------------------------------------------- the model's rows 169, 170
def modelRows():
    """Rows 169 and 170 of the model through the whole torn part (the
    model's own equations) as a function of w, and the w slot of each
    network column."""
    code, rows = networkCode((169, 170, 171))
    env0 = MODEL_FUNCTIONS

    def f(w, r):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 3000
        exec(code, env)
        if r is None:
            return env["w"], env["mt"]
        return eval(rows[r], env)
    slots = generate_network.network_slots()
    if len(slots) != 354:
        raise ValueError("network slots: %d, not 354" % len(slots))
    return f, slots


_CHAIN = {}


def chainStatements():
    """The statements of links 1 to 45: index -> parsed tree, or for a
    checked power or division (kind, base or numerator, exponent or
    divisor, factor)."""
    if not _CHAIN:
        _CHAIN.update(chainlinks.trees(range(1, 46), parse))
    return _CHAIN


def chainState(w0, f=None):
    """w and the temporaries of one evaluation: the torn part (the model's
    own equations), then the generated links in order, then the written-out
    statements of links 46 and 47 whose inputs are there. Temporaries of
    links not generated yet hold NaN, except the few of link 45 that the
    layout gives by formula."""
    if f is None:
        f = modelRows()[0]
    w, mt = f(w0, None)
    T = [float("nan")] * 19740
    T[:874] = mt[:874]
    chain = chainStatements()
    for idx in sorted(chain):
        st = chain[idx]
        if isinstance(st, tuple) and st[0] in ("pow", "div"):
            a, b = evalTree(st[1], w, T), evalTree(st[2], w, T)
            r = a ** b if st[0] == "pow" else a / b
            T[idx] = r if st[3] is None else r * evalTree(st[3], w, T)
        else:
            T[idx] = evalTree(st, w, T)
    # Link 45's values given by formula: row 169's y, -Xs, GURTED's row-169
    # load factor.
    if 12100 not in chain:
        T[12100] = w[XM] - 0.8660254037844386 * w[RS]
        T[12025] = -1.0 * w[XS]
        T[12113] = -0.3333333333333333 * T[5829] * w[RS] - 0.6666666666666671 * T[5831] * T[12100]
    for idx in sorted(set(FIXED) | set(PLACED)):
        text = (FIXED.get(idx) or PLACED.get(idx))[0]
        T[idx] = datafiles.value(idx, evalTree, parse(text), w, T)
    for idx in sorted(LATER):
        T[idx] = datafiles.value(idx, evalTree, parse(LATER[idx]), w, T)
    return w, T


# Line blocks of the network: switch slot -> first shunt slot (Gs; then Bs,
# Gm, Bm). Two blocks keep their values elsewhere.
LINE_SWITCHES = (4, 42, 80, 118, 156, 194, 232, 270, 308, 340, 384, 422, 454, 492, 530, 568, 606, 644, 682,
                 720, 758, 796, 834, 872, 910, 948, 986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328)
SHUNT_BASE = {b: b + 28 for b in LINE_SWITCHES}
SHUNT_BASE.update({308: 330, 340: 374, 422: 444, 1328: 1362})
KINDS = ("Gs", "Bs", "Gm", "Bm")
SERIES_NAMES = {RS: "Rs", XS: "Xs", RM: "Rm", XM: "Xm"}


def productTable(row, col, f=None, slots=None, seed=169, strict=True):
    """The coefficient of every product of a series value of line
    FIMRAS3_VOKUS3_0 with a shunt admittance of a line in the entry
    (row, col): the mixed difference in the two values of the derivative of
    the model's row (exact for the bilinear line terms; the load terms hold
    no shunt admittance and drop out). Returns {(series slot, switch slot,
    kind): coefficient}."""
    if f is None:
        f, slots = modelRows()
    rnd = random.Random(seed)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b in LINE_SWITCHES:
        w0[b] = 1.0
    h = 1e-5

    def d(w):
        hi, lo = list(w), list(w)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        return (f(hi, row) - f(lo, row)) / (2 * h)
    base = d(w0)
    out = {}
    for z in (RS, XS, RM, XM):
        wz = list(w0)
        wz[z] += 1.0
        dz = d(wz)
        for b in LINE_SWITCHES:
            for k in range(4):
                y = SHUNT_BASE[b] + k
                wy = list(w0)
                wy[y] += 1.0
                wzy = list(wz)
                wzy[y] += 1.0
                m = d(wzy) - dz - d(wy) + base
                c = round(m)
                if abs(m - c) > 1e-4 and not strict:
                    c = "nonlinear"
                elif abs(m - c) > 1e-4:
                    raise ValueError("(%d, %d): %s x %s of line %d has coefficient %r" % (row, col, SERIES_NAMES[z],
                                                                                      KINDS[k], b, m))
                if c:
                    out[(z, b, KINDS[k])] = c
    return out


SWITCHED_VALUE = re.compile(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : (-?)w\[(\d+)\]\)$")
_LINE = {}


def shuntOf(b, slot):
    base = SHUNT_BASE.get(b)
    if base is None or not base <= slot < base + 4:
        raise ValueError("w[%d] is no shunt value of line %d" % (slot, b))
    return KINDS[slot - base]


def lineTerms(idx, texts=None):
    """A temporary's series x shunt products: {(series slot, switch slot,
    kind): coefficient}, expanding signed sums, products of a series value
    of line FIMRAS3_VOKUS3_0 with a switched shunt value, negations and
    scaled terms; terms that hold no such product (load terms, constants)
    give nothing. texts: extra statements (index -> text) over the chain's."""
    key = (idx, id(texts))
    if key in _LINE:
        return _LINE[key]
    if texts and idx in texts:
        tree = parse(texts[idx])
    elif idx in FIXED or idx in PLACED:
        tree = parse((FIXED.get(idx) or PLACED.get(idx))[0])
    elif idx in LATER:
        tree = parse(LATER[idx])
    else:
        tree = chainStatements().get(idx)
        if tree is None or (isinstance(tree, tuple) and tree[0] in ("pow", "div")):
            _LINE[key] = {}
            return {}
    out = _expandLine(tree, texts)
    _LINE[key] = out
    return out


def _switchedShunt(e):
    """(switch, kind, sign) of a switched shunt value tree, else None."""
    if e[0] == 'sw' and e[2][0] == 'w':
        return e[1], shuntOf(e[1], e[2][1]), 1
    if e[0] == 'sw' and e[2][0] == 'neg' and e[2][1][0] == 'w':
        return e[1], shuntOf(e[1], e[2][1][1]), -1
    return None


def _statementTree(k, texts):
    if texts and k in texts:
        return parse(texts[k])
    if k in FIXED or k in PLACED:
        return parse((FIXED.get(k) or PLACED.get(k))[0])
    return chainStatements().get(k)


def _expandLine(e, texts):
    kind = e[0]
    if kind in ('+', '-'):
        a, b = _expandLine(e[1], texts), _expandLine(e[2], texts)
        out = dict(a)
        for k, v in b.items():
            out[k] = out.get(k, 0) + (v if kind == '+' else -v)
        return {k: v for k, v in out.items() if v}
    if kind == 'neg':
        return {k: -v for k, v in _expandLine(e[1], texts).items()}
    if kind == 't':
        return lineTerms(e[1], texts)
    if kind == '*':
        a, b = e[1], e[2]
        # series value x switched shunt value (a temporary or the term itself)
        for z, s in ((a, b), (b, a)):
            if z[0] == 'w' and z[1] in SERIES_NAMES:
                st = s
                if s[0] == 't':
                    st = _statementTree(s[1], texts)
                    if st is None or isinstance(st, tuple) and st[0] in ("pow", "div"):
                        return {}
                sh = _switchedShunt(st)
                if sh:
                    return {(z[1], sh[0], sh[1]): sh[2]}
                return {}
        # constant x something
        for c, s in ((a, b), (b, a)):
            if c[0] == 'c':
                v = float(c[1])
                inner = _expandLine(s, texts)
                if inner and v != round(v):
                    raise ValueError("non-integer scale %s of line products" % c[1])
                return {k: int(round(v)) * x for k, x in inner.items()}
        return {}
    if kind == 'sw':
        # a switched six-product sum over the line's own slots
        return _sixProducts(e[1], e[2])
    return {}


def _sixProducts(b, e):
    kind = e[0]
    if kind in ('+', '-'):
        a, c = _sixProducts(b, e[1]), _sixProducts(b, e[2])
        out = dict(a)
        for k, v in c.items():
            out[k] = out.get(k, 0) + (v if kind == '+' else -v)
        return {k: v for k, v in out.items() if v}
    if kind == 'neg':
        return {k: -v for k, v in _sixProducts(b, e[1]).items()}
    if kind == '*' and e[1][0] == 'w' and e[2][0] == 'w' and e[1][1] in SERIES_NAMES:
        return {(e[1][1], b, shuntOf(b, e[2][1])): 1}
    if kind == '*' and e[2][0] == 'c':
        v = float(e[2][1])
        return {k: int(round(v)) * x for k, x in _sixProducts(b, e[1]).items()}
    return {}


def describe(terms):
    return ", ".join(("%+d %s %s(%d)" if isinstance(v, int) else "%s %s %s(%d)") % (v, SERIES_NAMES[z], k, b)
                     for (z, b, k), v in sorted(terms.items()))


def checkNodeConstantsAgainstModel():
    """Row 170's node-current entries that the constants give whole,
    against central differences of the model's row 170 (the node currents
    enter linearly, so the difference is exact up to rounding), with the
    shunt switches on and off."""
    f, slots = modelRows()
    rnd = random.Random(170)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    h = 1e-4
    for sw in (1.0, 0.0):
        w = list(w0)
        w[SWITCH] = sw
        T = [0.0] * 12700
        T[12025] = -1.0 * w[XS]
        runFixed(w, T, only=set(range(12506, 12517)))
        for idx, _, _ in NODE_CONSTANTS:
            for row, col in wholeEntries(idx):
                hi, lo = list(w), list(w)
                hi[slots[col]] += h
                lo[slots[col]] -= h
                fd = (f(hi, row) - f(lo, row)) / (2 * h)
                if abs(fd - T[idx]) > 1e-8 * max(1.0, abs(fd)):
                    raise ValueError("entry (%d, %d): t[%d] = %r, the model's row %r" % (row, col, idx, T[idx], fd))


def checkLoadFactors():
    """Each row's load factor L against its definition from the load-block
    pair (A, B) and the row's pair (x, y), and row 170's y against
    0.8660254037844386 Xm + Rs, on random values."""
    rnd = random.Random(47)
    w = [rnd.uniform(-1.0, 1.0) for _ in range(1200)]
    T = [rnd.uniform(-1.0, 1.0) for _ in range(12700)]
    T[12100] = w[XM] - 0.8660254037844386 * w[RS]
    T[12025] = -1.0 * w[XS]
    T[11270], T[11376] = -1.0 * w[XM], 0.4999999999999997 * w[XS]
    runFixed(w, T, only=set(range(12124, 12624)) - set(range(12461, 12506)))
    y169, y170 = T[12100], T[12507]
    if y170 != 0.8660254037844386 * w[XM] + w[RS]:
        raise ValueError("row 170's y")
    cases = [  # (L index, A, B, row)
        (12129, 2678, 2680, 169), (12202, 11518, 11519, 169), (12284, 6048, 6049, 169),
        (12360, 1401, 1402, 169), (12397, 1575, 1577, 169),
        (12521, 5829, 5831, 170), (12530, 2678, 2680, 170), (12588, 11518, 11519, 170)]
    for idx, a, b, row in cases:
        if row == 169:
            want = -0.3333333333333333 * T[a] * w[RS] - 0.6666666666666671 * T[b] * y169
        else:
            want = 0.3333333333333333 * T[a] * w[XM] - 0.6666666666666671 * T[b] * y170
        if abs(T[idx] - want) > 1e-14:
            raise ValueError("load factor t[%d] is %r, its definition %r" % (idx, T[idx], want))
    s169 = -0.4999999999999997 * w[XS] - w[XM]
    for idx, s, a, b, x in ((12226, 12187, 11606, 11607, XS), (12340, 12339, 1259, 1262, XS),
                            (12600, 12579, 11606, 11607, RM)):
        if abs(T[s] - (s169 if s != 12579 else -0.4999999999999997 * w[RM] - w[RS])) > 1e-15:
            raise ValueError("t[%d]" % s)
        want = 0.3849001794597505 * T[a] * T[s] + 0.3333333333333333 * T[b] * w[x]
        if abs(T[idx] - want) > 1e-14:
            raise ValueError("load factor t[%d] is %r, its definition %r" % (idx, T[idx], want))


def checkEntries():
    """Every entry whose last term is placed, as the assembly would form
    it: its series x shunt products against the model's product table, and
    its value (load terms included) against central differences of the
    model's row through the whole torn part, at two points."""
    f, slots = modelRows()
    for seed in (1, 2, 3):
        rnd = random.Random(seed)
        w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
        if seed == 3:
            # every line's shunt switched off
            for b in LINE_SWITCHES:
                w0[b] = 0.0
        w, T = chainState(w0, f)
        h = 1e-6
        for (row, col), text in sorted(ENTRIES.items()):
            tree = parse(text)
            for r in reads(tree, 't'):
                if chunkRange(FIRST)[0] <= r and r not in FIXED and r not in PLACED and r not in LATER:
                    raise datafiles.entry_stop("entry (%d, %d) reads t[%d], not placed" % (row, col, r), text, (row, col))
            hi, lo = list(w0), list(w0)
            hi[slots[col]] += h
            lo[slots[col]] -= h
            want = (f(hi, row) - f(lo, row)) / (2 * h)
            got = evalTree(tree, w, T)
            if not abs(got - want) <= 1e-6 * max(1.0, abs(want)):
                raise datafiles.entry_stop("entry (%d, %d) is %r, central difference of the model's row %r"
                                           % (row, col, got, want), text, (row, col))
            if seed == 1:
                # the model's table as kept (checked again with --tables)
                terms = describe(_expandLine(tree, None))
                table = TARGETS.get((row, col))
                if table is None:
                    # a current column: no shunt products to compare
                    table = "nonlinear"
                # TIRKOS3's columns: the coupled line multiplies further
                # values in; checked by value only
                if "nonlinear" not in table and terms != table:
                    # the entry's statements or the table's line
                    raise datafiles.entry_stop("entry (%d, %d): line products %s, the model's %s (the table's line %s)"
                                               % (row, col, terms, table, TARGET_AT.get((row, col))), text, (row, col))


# What each voltage column of rows 169 and 170 in these links must add up
# to in series x shunt products (the link's sums, the earlier links' values
# it reads and the assembly's terms together), from the mixed differences
# of the model's rows ("nonlinear": the TIRKOS3 columns, where the coupled
# line TIRKOS3_VIRP_S3_1 multiplies further values in; those are checked
# by value only). An empty table: the products cancel (the chain may still
# hold products that add up to nothing). Run with --tables to check it
# against the model again (a minute and a half).
TARGET_AT = {}  # (row, column) -> the place of its line
TARGETS = entryTable(TABLES["TARGETS"], TARGET_AT)


def checkTargets():
    f, slots = modelRows()
    for (row, col), want in sorted(TARGETS.items()):
        got = describe(productTable(row, col, f, slots, strict=False))
        if got != want:
            raise data.DataError(TARGET_AT[(row, col)], "(%d, %d): the model's products are %s, the table %s"
                                 % (row, col, got, want))
