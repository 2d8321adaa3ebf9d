"""Links 37 and 38 of the network Jacobian chain, for generate_chunks_37_44.py:
the statement trees and their reading and printing through the shared
library, the scheduler of the line runs and links 37 and 38."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import cpp, expr, paths  # noqa: E402

# The network system the links are checked against, from its generator.
sys.path.insert(0, os.path.join(HERE, ".."))
import chainlinks  # noqa: E402
import generate_network  # noqa: E402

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


STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def linkArithmetic(c):
    """(local name or None, temporary index or None, right-hand side) of
    every assignment of link c, as Python arithmetic: the checked calls
    become plain powers and quotients, their texts 0."""
    out = []
    for a in chainlinks.statements(c):
        rhs = STRING.sub("0", a.rhs)
        rhs = re.sub(r"checkedPower\(0, (\w+), 0, (\w+)\)", r"(\1 ** \2)", rhs)
        rhs = re.sub(r"checkedDivision\((\w+), 0, (\w+), 0\)", r"(\1 / \2)", rhs)
        out.append((a.local, None if a.index is None else str(a.index), rhs))
    return out


# The network equations' functions, as the checks evaluate them.
MODEL_FUNCTIONS = dict(networkDivide=lambda a, _s, b, _t: a / b, networkPower=lambda _s, a, _t, b: a ** b,
                       networkSquare=lambda x: x * x, networkSumOfSquares=lambda u, v: u * u + v * v)


def modelPython(e):
    """A text of the network equations as Python (names mt and w)."""
    e = STRING.sub("0", e)
    if e.startswith("networkIsZero("):
        e = "(" + e + ")"
    return re.sub(r"\bT\(", "(", cToPython(e))


def networkCode(rows=(), pruned=False, reading=()):
    """The network equations run in Python: the torn part as one program
    over w and mt, and the given residual rows as expressions. Pruned, the
    torn part keeps only the assignments that the rows and the texts of
    reading (Python, evaluated after it) read, directly or through other
    assignments: what they read is the same, and a check that runs it many
    thousand times for a few rows runs a third of it."""
    torn, residuals = generate_network.network_equations()
    assignments = [(target, modelPython(text)) for target, text in torn]
    rowTexts = {r: modelPython(residuals[r]) for r in rows}
    if pruned:
        assignments = readAssignments(assignments, list(rowTexts.values()) + list(reading))
    # The torn part runs as a function of w and mt (the lists the caller
    # puts in its namespace, written in place): the checks run it many
    # thousand times, and a function reads its arguments faster than a
    # program its namespace.
    body = "".join("    %s = %s\n" % (target, text) for target, text in assignments) or "    pass\n"
    code = compile("def _torn(w, mt):\n%s_torn(w, mt)\n" % body, "torn", "exec")
    return code, {r: compile(rowTexts[r], "f%d" % r, "eval") for r in rows}


SLOT_READ = re.compile(r"\b(w|mt|T)\[(\d+)\]")


def slotsRead(text):
    """The slots a Python text of the network equations reads (T is mt)."""
    return {("mt" if name == "T" else name, int(i)) for name, i in SLOT_READ.findall(text)}


def readAssignments(assignments, readers):
    """The assignments (target, text), in their order, whose values the
    reader texts read after the last one, directly or through other
    assignments; a slot read before its assignment keeps its given value."""
    needed = set()
    for text in readers:
        needed |= slotsRead(text)
    kept = []
    for target, text in reversed(assignments):
        (slot,) = slotsRead(target)
        if slot in needed:
            needed.discard(slot)
            needed |= slotsRead(text)
            kept.append((target, text))
    return kept[::-1]


def networkTexts():
    """target -> C text of every assignment of the torn part."""
    return dict(generate_network.network_equations()[0])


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


# Entry forms of a later link that end in an earlier link's temporary.
EXTRA_ENTRIES = {}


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
        for c, shape in cols.items():
            byCol[c] = (load, shape)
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
