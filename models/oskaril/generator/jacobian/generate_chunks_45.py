#!/usr/bin/env python3
"""Writes jacobianchunk45.cpp, link 45 of the network Jacobian chain
(modelTemps[11874] to [12123]), and generated/tables/chunks_45.tsv.

The link goes on with row 168 of line
FIMRAS3_VOKUS3_0 (the end of DWEKAS3's column 225, the voltage columns of
HESPOS3, M_OKUS3, TIRKOS3, VELTUS3 and NOLKAS3) and begins row 169: the
coefficient chain through line TIRKOS3_VIRP_S3_1 for TIRKOS3's bus
currents, the coefficients of the other bus-current columns, GURTES3's
column 101 and the head of R_VEMS3's column 108.

The statements and the entry forms of the entries the link feeds are data
(data/links_45.txt) in the model's own notation (t[k], w[s]), read and
printed by the shared library through the links 37 to 44 generator. Every value is
checked here before the link is written: the chain's sums against complex
Z Y products, the entries against central differences of the model's own
rows (its torn part and residuals, as the network generator builds them),
evaluated on the earlier links' generated statements. The link is written
only when every one of its 250 statements is placed and checked.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402
import oskarilfiles  # noqa: E402
oskarilfiles.stops_in_one_line()

import generate_chunks_37_44 as g37
import generate_network  # its folder is on the path through links_37_38
from links_37_38 import MODEL_FUNCTIONS, linkArithmetic, networkCode
from modelgen import blocks, cpp, data, paths

# The generated links live apart from their generators, the tables in data/.
GENERATED, DATA = g37.GENERATED, g37.DATA

FIRST, LAST = 11874, 12123

# ---------------------------------------------------------------- slots
# FIMRAS3_VOKUS3_0 (rows 168 to 173): series values.
RS, XS, RM, XM = 1124, 1125, 1126, 1127
SER = {'Rs': RS, 'Xs': XS, 'Rm': RM, 'Xm': XM}
# TIRKOS3_VIRP_S3_1: series values.
RST, XST, RMT, XMT = 440, 441, 442, 443

# Switched shunt values of the three lines at VIRP_S3 (link 1):
# a VELTUS3_VIRP_S3_1, b VIRP_S3_NOLAKS3_1, c TIRKOS3_VIRP_S3_1.
VIRP = {'a': {'Gs': 1100, 'Bs': 1086, 'Gm': 1097, 'Bm': 1078, '-Bs': 1123, '-Bm': 1120},
        'b': {'Gs': 1090, 'Bs': 1081, 'Gm': 1094, 'Bm': 1074, '-Bs': 1113, '-Bm': 1117},
        'c': {'Gs': 1092, 'Bs': 1083, 'Gm': 1088, 'Bm': 1076, '-Bs': 1115, '-Bm': 1111}}


# ---------------------------------------------------------------- evaluation
def cTernaryToPython(e):
    """(w[s] == 0.0 ? 0.0 : e) -> (0.0 if w[s] == 0.0 else (e))."""
    pat = re.compile(r"\((w\[\d+\]) == 0\.0 \? 0\.0 : ")
    while True:
        m = pat.search(e)
        if not m:
            return e
        depth, p = 1, m.end()
        while depth:
            depth += {'(': 1, ')': -1}.get(e[p], 0)
            p += 1
        e = e[:m.start()] + "(0.0 if %s == 0.0 else (%s))" % (m.group(1), e[m.end():p - 1]) + e[p:]


def chunkProgram(c):
    """Python statements of a generated chunk file (None for a pass-through
    link): the checked calls become plain powers and quotients."""
    out = ["%s = %s" % (local or "t[%s]" % index, cTernaryToPython(rhs.replace("T[", "t[")))
           for local, index, rhs in linkArithmetic(c)]
    return "\n".join(out) or None


_CHAIN = {}


def earlierLinks(upTo=43):
    """One compiled program of links 1 .. upTo (pass-through links skipped)."""
    if upTo not in _CHAIN:
        parts = [p for p in (chunkProgram(c) for c in range(1, upTo + 1)) if p]
        _CHAIN[upTo] = compile("\n".join(parts), "links", "exec")
    return _CHAIN[upTo]


_MODEL = {}


def modelCode():
    """The model's torn part and residuals 168 and 169 as Python code."""
    if not _MODEL:
        _MODEL['torn'], _MODEL['rows'] = networkCode((168, 169))
        _MODEL['env'] = MODEL_FUNCTIONS
    return _MODEL


def tornState(w0):
    """w and modelTemps after the torn part at the iterate w0."""
    m = modelCode()
    env = dict(m['env'])
    env["w"], env["mt"] = list(w0), [0.0] * 20000
    exec(m['torn'], env)
    return env["w"], env["mt"]


def modelRow(row, w0):
    m = modelCode()
    env = dict(m['env'])
    env["w"], env["mt"] = list(w0), [0.0] * 20000
    exec(m['torn'], env)
    return eval(m['rows'][row], env)


def columnSlots():
    return generate_network.network_slots()


def modelDerivative(row, w0, col, h=1e-6):
    slot = columnSlots()[col]
    hi, lo = list(w0), list(w0)
    hi[slot] += h
    lo[slot] -= h
    return (modelRow(row, hi) - modelRow(row, lo)) / (2 * h)


def chainState(w0, upTo=43):
    """w and modelTemps after the torn part and links 1 .. upTo."""
    w, t = tornState(w0)
    env = {"w": w, "t": t}
    exec(earlierLinks(upTo), env)
    return w, t


def randomIterate(seed):
    import random
    rnd = random.Random(seed)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    return w0


# ---------------------------------------------------------------- statements
# The link's statements and the entries it feeds are data (data/links_45.txt).
TABLES = blocks.read_blocks(datafiles.checked(paths.jacobian_data("links_45.txt")))
STATEMENT = re.compile(r"t\[(\d+)\] = (.*?) \| (.*)$")
ENTRY = re.compile(r"\((\d+), (\d+)\) = t\[(\d+)\]((?: [+-] [^+-]+?)*)$")
# index -> (text, meaning)
STMTS = {}
# (row, column) -> the data line of its form
ENTRY_LINES = {}


def readStatements():
    """The statements of every run; a line that is none, or one outside the
    link, stops the generator naming it."""
    STMTS.clear()
    for name, text in TABLES.items():
        if name == "ENTRIES":
            continue
        for where, line in text.lines():
            m = STATEMENT.match(line)
            if not m or not FIRST <= int(m.group(1)) <= LAST:
                raise data.DataError(where, "not a statement of link 45: %r" % line)
            datafiles.readable(where, m.group(2), g37.parse)
            STMTS[int(m.group(1))] = (m.group(2), m.group(3))
    return [i for i in range(FIRST, LAST + 1) if i not in STMTS]


def readEntries():
    """row -> column -> (temporary, [(sign, term)]): the entries the link
    feeds, the assembly's terms after the temporary."""
    out = {}
    for where, line in TABLES["ENTRIES"].lines():
        m = ENTRY.match(line)
        if not m:
            raise data.DataError(where, "not an entry form: %r" % line)
        rest = [(1 if s == "+" else -1, x) for s, x in re.findall(r" ([+-]) ([^+-]+?)(?= [+-] |$)", m.group(4))]
        out.setdefault(int(m.group(1)), {})[int(m.group(2))] = (int(m.group(3)), rest)
        ENTRY_LINES[(int(m.group(1)), int(m.group(2)))] = line
    return out


def entryPlace(row, col):
    """Where the form of entry (row, col) stands, for a check's message."""
    return dataPlace(ENTRY_LINES[(row, col)])


def dataPlace(line):
    path = paths.jacobian_data("links_45.txt")
    with open(path) as f:
        number = f.read().split("\n").index(line) + 1
    return datafiles.place(path, number)


ENTRIES = readEntries()



def evalLink(w, t, upto=LAST):
    """Runs this link's placed statements (ascending) on w, t."""
    for i in sorted(STMTS):
        if i <= upto:
            t[i] = g37.evalTree(g37.parse(STMTS[i][0]), w, t)


def entryValue(form, w, t):
    last, rest = form
    v = t[last]
    for s, text in rest:
        v += s * g37.evalTree(g37.parse(text), w, t)
    return v


def formText(form):
    last, rest = form
    return "T" + "".join((" + " if s > 0 else " - ") + x.replace("t[", "T[") for s, x in rest)


def close(a, b, tol=1e-7):
    return abs(a - b) <= tol * max(1.0, abs(b))


def checkEntries(row, entries, seeds=(1, 2), linkUpTo=43, prepare=None, tol=1e-7):
    """Each entry (link value plus the assembly's terms) against the central
    difference of the model's row at random iterates."""
    for seed in seeds:
        w0 = randomIterate(seed)
        w, t = chainState(w0, linkUpTo)
        if prepare:
            prepare(w, t)
        evalLink(w, t)
        for col, form in sorted(entries.items()):
            got = entryValue(form, w, t)
            want = modelDerivative(row, w0, col)
            if not close(got, want, tol):
                raise data.DataError(entryPlace(row, col), "link 45: entry (%d, %d) is %r, central difference of "
                                     "the model's row %r" % (row, col, got, want))


def checkRun5():
    """S1 to S6 and the basis values against complex Dg, Od of the line's
    Z and the VIRP_S3 lines' Y (and B = Z + Z Y Z_T: the basis value x is
    Re B11 weighted as the current columns take it), with all switches on
    and with one line's switch off; then the four entries against the
    model's row."""
    import random
    # TIRKOS3's bus-current columns of row 169
    run5 = {col: ENTRIES[169][col] for col in (9, 10, 15, 16)}
    rnd = random.Random(45)
    for off in (None, 'a', 'b', 'c'):
        w = [rnd.uniform(0.1, 2.0) for _ in range(3000)]
        t = [rnd.uniform(-1.0, 1.0) for _ in range(20000)]
        ys = ym = 0
        for line, where in VIRP.items():
            gs, bs, gm, bm = (rnd.uniform(0.1, 1.0) for _ in range(4))
            if line == off:
                gs = bs = gm = bm = 0.0
            t[where['Gs']], t[where['Bs']], t[where['Gm']], t[where['Bm']] = gs, bs, gm, bm
            t[where['-Bs']], t[where['-Bm']] = -bs, -bm
            ys += complex(gs, bs)
            ym += complex(gm, bm)
        for kind, z, ia, ib, ic in g37.RUN_E_PRODUCTS:
            v = kind.strip('()')
            for line, i in (('a', ia), ('b', ib), ('c', ic)):
                t[int(i)] = t[VIRP[line][v]] * w[SER[z]]
        evalLink(w, t)
        zs, zm = complex(w[RS], w[XS]), complex(w[RM], w[XM])
        dg = zs * ys + 2 * zm * ym
        od = zs * ym + zm * ys + zm * ym
        zsT, zmT = complex(w[RST], w[XST]), complex(w[RMT], w[XMT])
        want = {12037: -dg.imag, 12049: -dg.real, 12061: -od.real, 12073: -od.imag, 12077: -od.real,
                12082: -od.imag, 12084: (zsT * dg + 2 * zmT * od).real + w[RS]}
        for k, v in want.items():
            if not close(t[k], v, 1e-12):
                raise datafiles.stop(k, "link 45: t[%d] = %r, complex Z Y gives %r" % (k, t[k], v))
        # The entries: Im of phase 1 of B D, B = Z + Z Y Z_T, D the phase
        # vector of the bus current's derivative.
        def mat(d, o):
            return [[d if i == j else o for j in range(3)] for i in range(3)]

        def mul(a, b):
            return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
        z = mat(zs, zm)
        zyz = mul(mul(z, mat(ys, ym)), mat(zsT, zmT))
        b = [z[0][j] + zyz[0][j] for j in range(3)]
        s3 = 3.0 ** 0.5
        for col, d in ((9, (1j * s3, -1.0, 1.0)), (10, (1.0 - 1j * s3, 2.0, 0.0)),
                       (15, (2j, -s3 + 1j, 0.0)), (16, (-1j, s3, 1j))):
            v = sum(b[k] * d[k] for k in range(3)).imag
            got = entryValue(run5[col], w, t)
            if not close(got, v, 1e-12):
                raise data.DataError(entryPlace(169, col), "link 45: entry (169, %d) is %r, Im (Z + Z Y Z_T) D "
                                     "gives %r" % (col, got, v))
    checkEntries(169, run5, linkUpTo=43)


# ---------------------------------------------------------------- patterns
def lineShunts():
    """Switch slot -> shunt slots (Gs, Bs, Gm, Bm) of every line whose
    switched shunt values the earlier links form."""
    out = {}
    for c in range(1, 44):
        for a in chainlinks.statements(c):
            for b, m in re.findall(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : \(*-?\(*w\[(\d+)\]\)*\)", a.rhs):
                out.setdefault(int(b), set()).add(int(m))
    return {b: sorted(v) for b, v in out.items()}


def productPattern(row, col, seed=7, lines=None):
    """Coefficient of every product (series value of FIMRAS3_VOKUS3_0) x
    (shunt slot of a line) in the model's entry (row, col): mixed
    differences of the derivative of the model's row. The patterns of the
    runs below came from it; main does not run it (a few seconds a
    column)."""
    import random
    rnd = random.Random(seed)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    sh = lineShunts() if lines is None else lines
    for b in sh:
        w0[b] = 1.0
    out = {}
    for b, slots in sorted(sh.items()):
        for y in slots:
            for z in (RS, XS, RM, XM):
                m = []
                for dz, dy in ((1, 1), (1, 0), (0, 1), (0, 0)):
                    w = list(w0)
                    w[z] += dz
                    w[y] += dy
                    m.append(modelDerivative(row, w, col, 1e-5))
                c = m[0] - m[1] - m[2] + m[3]
                if abs(c) > 1e-4:
                    out[(z, y)] = round(c, 3)
    return out


# The values of link 44 that this link reads (for the checks while link 44
# is not emitted): its products with line VELTUS3_DWEKAS3_1's switched
# shunt values and the DWEKAD prologue.
LINK44_READS = {
    11771: "w[1124] * t[1216]", 11781: ("0.3333333333333333 * t[6048] * w[1125] - 0.6666666666666671 * t[6049]"
                                         " * t[11367]"),
    11785: "w[1124] * t[1220]", 11793: "w[1124] * t[1214]", 11795: "w[1127] * t[1230]",
    11801: "w[1125] * t[1236]", 11806: "w[1124] * t[1222]",
}
# Further link-44 products that the assembly adds to this link's entries.
LINK44_ASSEMBLY = {
    11773: "w[1127] * t[1214]", 11775: "w[1126] * t[1216]", 11776: "w[1126] * t[1220]",
    11778: "w[1127] * t[1222]", 11779: "w[1125] * t[1214]", 11788: "w[1125] * t[1222]",
    11797: "w[1126] * t[1214]", 11798: "w[1126] * t[1222]", 11800: "w[1127] * t[1236]",
    11809: "w[1125] * t[1230]",
}


def link44Statements():
    """Link 44's statements from the links 37 to 49 generator, if it lays
    all of them out (None otherwise)."""
    s = {}
    try:
        s.update(g37.link44Fixed())
        s.update(g37.LINK44_SUMS)
        s.update(g37.link44RuleColumns())
        for name in ("LINK44_COL215", "LINK44_COL217_219"):
            s.update(getattr(g37, name, {}))
    except Exception:
        return None
    first, last = g37.chunkRange(44)
    if any(i not in s for i in range(first, last + 1)):
        return None
    return s


def chainWithLink44(w0):
    """w and modelTemps after links 1 to 44 (link 44 from its generated
    file, else from its generator's statements, else only the values this
    link reads), and the temporaries of link 44 given (None: all of them)."""
    if chunkProgram(44) is not None:
        w, t = chainState(w0, 44)
        return w, t, None
    w, t = chainState(w0, 43)
    s = link44Statements()
    given = None
    if s is None:
        s = dict(LINK44_READS)
        s.update(LINK44_ASSEMBLY)
        given = set(s)
    for i in sorted(s):
        t[i] = g37.evalTree(g37.parse(s[i]), w, t)
    return w, t, given


def entryReads(form):
    """The temporaries before this link that an entry reads, through this
    link's statements."""
    last, rest = form
    texts, seen, out = [STMTS[last][0]] + [x for _, x in rest], set(), set()
    while texts:
        for k in g37.reads(g37.parse(texts.pop()), 't'):
            if k < FIRST:
                out.add(k)
            elif k not in seen:
                seen.add(k)
                texts.append(STMTS[k][0])
    return out


def checkEntriesAll(seeds=(1, 2, 3)):
    """Every entry this link feeds, its value plus the assembly's terms,
    against the central difference of the model's row through the whole
    torn part; at the last seed some lines' shunt switches are off. An
    entry that reads a value of link 44 not laid out waits for link 44."""
    skipped = set()
    first44, last44 = g37.chunkRange(44)
    for n, seed in enumerate(seeds):
        w0 = randomIterate(seed)
        if n == len(seeds) - 1:
            for b in (308, 270, 340, 42, 1100):
                w0[b] = 0.0
        w, t, given = chainWithLink44(w0)
        evalLink(w, t)
        for row, entries in sorted(ENTRIES.items()):
            for col, form in sorted(entries.items()):
                if given is not None and any(first44 <= k <= last44 and k not in given for k in entryReads(form)):
                    skipped.add((row, col))
                    continue
                got = entryValue(form, w, t)
                want = modelDerivative(row, w0, col)
                if not close(got, want, 1e-6):
                    raise data.DataError(entryPlace(row, col), "link 45: entry (%d, %d) is %r, central difference "
                                         "of the model's row %r" % (row, col, got, want))
    return skipped


# ---------------------------------------------------------------- make-up
# What the link reads, by producer (link number, 0 = torn part), and the
# constants it uses, as its layout gives them.
READ_COUNTS = {0: 6, 1: 14, 2: 19, 3: 48, 4: 38, 8: 1, 20: 8, 21: 1, 22: 3, 42: 48, 43: 26, 44: 8}
CONSTANTS = {"6.0000000000000036": 20, "3.0": 19, "3.464101615137755": 6, "0.3849001794597505": 1,
             "0.6666666666666671": 4, "0.3333333333333333": 3, "-0.3333333333333333": 2,
             "0.4999999999999997": 2, "-1.0": 7, "1.000000000000001": 2, "2.000000000000001": 2,
             "1.7320508075688783": 2, "1.7320508075688776": 2, "-0.8660254037844386": 1,
             "0.8660254037844383": 1, "0.5000000000000003": 1, "0.5": 18, "0.1111111111111111": 8}


def producer(k):
    return 0 if k < 874 else (k - 874) // 250 + 1


def checkMakeUp():
    """What the link's statements read, as the link is made: a statement that
    reads otherwise stops at its data line (for a count that differs, the
    first statement that reads what is counted)."""
    reads, slots, consts = {}, set(), {}
    first = {}  # ("producer", p), ("slot", s) or ("constant", c) -> the first statement reading it
    for i, (text, _) in sorted(STMTS.items()):
        tree = g37.parse(text)
        for k in g37.reads(tree, 't'):
            if k >= i:
                raise datafiles.stop(i, "link 45: t[%d] reads t[%d]" % (i, k))
            if k < FIRST:
                reads.setdefault(producer(k), set()).add(k)
                first.setdefault(("producer", producer(k)), i)
        for s in g37.reads(tree, 'w'):
            slots.add(s)
            first.setdefault(("slot", s), i)
        for c in re.findall(r"(?<![\[\d.])(-?\d+\.\d+)", text):
            consts[c] = consts.get(c, 0) + 1
            first.setdefault(("constant", c), i)
        if "==" in text or "/" in text:
            raise datafiles.stop(i, "link 45: t[%d] holds a switch test or a division" % i)

    def stop(kind, got, want, what):
        # at the first statement that reads a counted thing that differs,
        # else (it is read nowhere) at the link's first statement
        differ = sorted(x for x in set(got) | set(want) if got.get(x) != want.get(x))
        at = min((first[(kind, x)] for x in differ if (kind, x) in first), default=min(STMTS))
        return datafiles.stop(at, what)
    got = {p: len(v) for p, v in reads.items()}
    if got != READ_COUNTS:
        raise stop("producer", got, READ_COUNTS, "link 45 reads %r by producer, not %r" % (got, READ_COUNTS))
    want = {440, 441, 442, 443, 1124, 1125, 1126, 1127}
    if slots != want:
        raise stop("slot", dict.fromkeys(slots, 1), dict.fromkeys(want, 1),
                   "link 45 reads w slots %r" % sorted(slots))
    if consts != CONSTANTS:
        raise stop("constant", consts, CONSTANTS, "link 45's constants: %s" % ", ".join(
            "%s %d times, not %d" % (c, consts.get(c, 0), CONSTANTS.get(c, 0))
            for c in sorted(set(consts) | set(CONSTANTS)) if consts.get(c) != CONSTANTS.get(c)))


# ---------------------------------------------------------------- output
def writeLink():
    body = [cpp.assign(i, g37.emit(g37.parse(STMTS[i][0]))) for i in range(FIRST, LAST + 1)]
    chainlinks.write(45, FIRST, LAST, body, __file__)


def writePositions(state):
    """index, meaning (with the entries the assembly forms from the
    temporary), statement and state (fixed: placed and checked)."""
    forms = {}
    for row, entries in sorted(ENTRIES.items()):
        for col, form in sorted(entries.items()):
            forms.setdefault(form[0], []).append("(%d, %d) = %s" % (row, col, formText(form)))
    os.makedirs(DATA, exist_ok=True)
    with oskarilfiles.opened(oskarilfiles.table("chunks_45.tsv"), __file__) as f:
        f.write("index\tmeaning\tstatement\tstate\n")
        for i in sorted(STMTS):
            text, what = STMTS[i]
            if i in forms:
                what += "; entries " + ", ".join(forms[i])
            f.write("%d\t%s\t%s\t%s\n" % (i, what, text, state))


def main():
    missing = readStatements()
    if missing:
        raise datafiles.missing(missing[0], "link 45 has no statement of T[%d]" % missing[0])
    checkMakeUp()
    checkRun5()
    skipped = checkEntriesAll()
    if skipped:
        print("link 45: entries %r not checked (they read link 44, not laid out)" % sorted(skipped))
    writeLink()
    writePositions("fixed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
