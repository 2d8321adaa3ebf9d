#!/usr/bin/env python3
"""Writes jacobianchunk45.cpp, link 45 of the network Jacobian chain
(modelTemps[11874] to [12123]), and generated/tables/chunks_45.tsv.

The link goes on with row 168 of line
FIMRAS3_VOKUS3_0 (the end of DWEKAS3's column 225, the voltage columns of
HESPOS3, M_OKUS3, TIRKOS3, VELTUS3 and NOLKAS3) and begins row 169: the
coefficient chain through line TIRKOS3_VIRP_S3_1 for TIRKOS3's bus
currents, the coefficients of the other bus-current columns, GURTES3's
column 101 and the head of R_VEMS3's column 108.

Statements are data in the model's own notation (t[k], w[s]), read and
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
import oskarilfiles  # noqa: E402

import generate_chunks_37_44 as g37
import generate_network  # its folder is on the path through links_37_38
from links_37_38 import MODEL_FUNCTIONS, STRING, linkArithmetic, networkCode
from modelgen import cpp, paths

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

# Link 42's products of a VIRP_S3 shunt value with a series value of
# FIMRAS3_VOKUS3_0: (shunt kind, series) -> {line: index}.
P42 = {}
for kind, z, ia, ib, ic in g37.RUN_E_PRODUCTS:
    P42[(kind.strip('()'), z)] = {'a': int(ia), 'b': int(ib), 'c': int(ic)}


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
# index -> (text, meaning); filled by the runs below.
STMTS = {}


def put(i, text, what):
    if i in STMTS:
        raise ValueError("link 45: t[%d] placed twice" % i)
    if not FIRST <= i <= LAST:
        raise ValueError("link 45: t[%d] is outside the link" % i)
    STMTS[i] = (text, what)


def sumText(head, terms):
    """head followed by signed terms [(sign, index)]."""
    text = head
    for s, i in terms:
        text += (" + " if s > 0 else " - ") + "t[%d]" % i
    return text


# ---------------------------------------------------------------- run 5
# Row 169 through line TIRKOS3_VIRP_S3_1, the counterpart of link 42's
# chain for row 168: with Dg = Zs Ys + 2 Zm Ym and Od = Zs Ym + Zm Ys + Zm Ym
# (Z of FIMRAS3_VOKUS3_0, Y the sum of the three VIRP_S3 lines' switched
# shunts), S1 = -Im Dg, S2 = -Re Dg, S3 = S5 = -Re Od, S4 = S6 = -Im Od,
# each summed from products of a series value with a shunt value. The
# products with a susceptance are this link's (R with +B, X with -B, shunt
# value first as link 42 writes them); link 42 holds those with a
# conductance. Within a kind the lines come b, c, a (b = VIRP_S3_NOLAKS3_1,
# whose products reach NOLKAS3's columns; a = VELTUS3_VIRP_S3_1, whose
# products the VELTUS3 columns of rows 171 and 173 read).
P45 = {
    ('Bm', 'Rm'): {'b': 12026, 'c': 12028, 'a': 12029},
    ('Bs', 'Rs'): {'b': 12031, 'c': 12032, 'a': 12034},
    ('-Bm', 'Xm'): {'b': 12041, 'c': 12044, 'a': 12046},
    ('-Bs', 'Xs'): {'b': 12042, 'c': 12043, 'a': 12048},
    ('-Bm', 'Xs'): {'b': 12053, 'c': 12054, 'a': 12060},
    ('-Bs', 'Xm'): {'b': 12055, 'c': 12057, 'a': 12058},
    ('Bm', 'Rs'): {'b': 12063, 'c': 12065, 'a': 12066},
    ('Bs', 'Rm'): {'b': 12068, 'c': 12069, 'a': 12070},
}
LINES = ('b', 'c', 'a')


def P(kind, z, line):
    if (kind, z) in P45:
        return P45[(kind, z)][line]
    return P42[(kind, z)][line]


def tri(kind, z):
    return [P(kind, z, l) for l in LINES]


def neg(idx):
    return [(-1, i) for i in idx]


def run5():
    lineName = {'a': "VELTUS3_VIRP_S3_1", 'b': "VIRP_S3_NOLAKS3_1", 'c': "TIRKOS3_VIRP_S3_1"}
    for (kind, z), where in P45.items():
        for line, i in where.items():
            put(i, "t[%d] * w[%d]" % (VIRP[line][kind], SER[z]),
                "row 169 chain: switched %s of %s * %s of FIMRAS3_VOKUS3_0" % (kind, lineName[line], z))
    put(12025, "-1.0 * w[1125]", "-Xs of FIMRAS3_VOKUS3_0; entries of row 169's line-current columns and (168, 353)")
    # S1 = -Im Dg = -(Rs Bs + Xs Gs + 2 Rm Bm + 2 Xm Gm).
    rmbm, rsbs = tri('Bm', 'Rm'), tri('Bs', 'Rs')
    xsgs, xmgm = tri('Gs', 'Xs'), tri('Gm', 'Xm')
    put(12027, "-1.0 * t[12026]", "row 169 chain: S1, 1 term")
    put(12030, "t[12027] - t[12028] - t[12029]", "row 169 chain: S1, 3 terms")
    put(12033, sumText("t[12030]", neg(rsbs[:2] + xsgs + xmgm[:1])), "row 169 chain: S1, 9 terms")
    put(12035, sumText("t[12033]", neg(rsbs[2:] + xmgm[1:] + xmgm)), "row 169 chain: S1, 15 terms")
    put(12036, sumText("t[12035]", neg(rmbm[:2])), "row 169 chain: S1, 17 terms")
    put(12037, sumText("t[12036]", neg(rmbm[2:])), "row 169 chain: S1 = -Im Dg")
    # S2 = -Re Dg = -(Rs Gs + 2 Rm Gm + Xs (-Bs) + 2 Xm (-Bm)).
    rmgm, rsgs = tri('Gm', 'Rm'), tri('Gs', 'Rs')
    xmbm, xsbs = tri('-Bm', 'Xm'), tri('-Bs', 'Xs')
    put(12038, "-1.0 * t[%d]" % rmgm[0], "row 169 chain: S2, 1 term")
    put(12039, sumText("t[12038]", neg(rmgm[1:] + rsgs + rmgm[:1])), "row 169 chain: S2, 7 terms")
    put(12040, sumText("t[12039]", neg(rmgm[1:])), "row 169 chain: S2, 9 terms")
    put(12045, sumText("t[12040]", neg([xmbm[0], xsbs[0], xsbs[1], xmbm[1], xmbm[0], xmbm[1]])),
        "row 169 chain: S2, 15 terms")
    put(12047, sumText("t[12045]", neg([xmbm[2], xmbm[2]])), "row 169 chain: S2, 17 terms")
    put(12049, sumText("t[12047]", neg([xsbs[2]])), "row 169 chain: S2 = -Re Dg")
    # S3 = -Re Od = -(Rs Gm + Rm Gs + Rm Gm + Xs (-Bm) + Xm (-Bs) + Xm (-Bm)).
    rsgm, rmgs = tri('Gm', 'Rs'), tri('Gs', 'Rm')
    xsbm, xmbs = tri('-Bm', 'Xs'), tri('-Bs', 'Xm')
    put(12050, "-1.0 * t[%d]" % rsgm[0], "row 169 chain: S3, 1 term")
    put(12051, sumText("t[12050]", neg(rsgm[1:] + rmgs + rmgm[:1])), "row 169 chain: S3, 7 terms")
    put(12052, sumText("t[12051]", neg(rmgm[1:])), "row 169 chain: S3, 9 terms")
    put(12056, sumText("t[12052]", neg([xsbm[0], xsbm[1], xmbs[0]])), "row 169 chain: S3, 12 terms")
    put(12059, sumText("t[12056]", neg([xmbs[1], xmbs[2]] + xmbm)), "row 169 chain: S3, 17 terms")
    put(12061, sumText("t[12059]", neg([xsbm[2]])), "row 169 chain: S3 = -Re Od")
    put(12062, "w[442] * t[12061]", "row 169 chain: Rm of TIRKOS3_VIRP_S3_1 * S3")
    # S4 = -Im Od = -(Rs Bm + Xs Gm + Rm Bs + Xm Gs + Rm Bm + Xm Gm).
    rsbm, rmbs = tri('Bm', 'Rs'), tri('Bs', 'Rm')
    xsgm, xmgs = tri('Gm', 'Xs'), tri('Gs', 'Xm')
    put(12064, "-1.0 * t[%d]" % rsbm[0], "row 169 chain: S4, 1 term")
    put(12067, sumText("t[12064]", neg(rsbm[1:] + xsgm + xmgs[:1])), "row 169 chain: S4, 7 terms")
    put(12071, sumText("t[12067]", neg(rmbs + xmgs[1:] + xmgm[:1])), "row 169 chain: S4, 13 terms")
    put(12072, sumText("t[12071]", neg(xmgm[1:] + rmbm[:1])), "row 169 chain: S4, 16 terms")
    put(12073, sumText("t[12072]", neg(rmbm[1:])), "row 169 chain: S4 = -Im Od")
    put(12074, "w[443] * t[12073]", "row 169 chain: Xm of TIRKOS3_VIRP_S3_1 * S4")
    # S5 and S6: the same terms as S3 and S4 in another order, from their
    # partial sums.
    put(12075, sumText("t[12052]", neg(xmbm + [xsbm[2], xsbm[0], xsbm[1]])), "row 169 chain: S5, 15 terms")
    put(12076, sumText("t[12075]", neg(xmbs[:2])), "row 169 chain: S5, 17 terms")
    put(12077, sumText("t[12076]", neg(xmbs[2:])), "row 169 chain: S5 = -Re Od")
    put(12078, "w[442] * t[12077]", "row 169 chain: Rm of TIRKOS3_VIRP_S3_1 * S5")
    put(12079, "w[441] * t[12037] - w[440] * t[12049] - t[12062] + t[12074] - t[12078]", "row 169 chain")
    put(12080, sumText("t[12067]", neg(xmgs[1:] + xmgm + rmbm[:1])), "row 169 chain: S6, 13 terms")
    put(12081, sumText("t[12080]", neg(rmbm[1:] + rmbs[:2])), "row 169 chain: S6, 17 terms")
    put(12082, sumText("t[12081]", neg(rmbs[2:])), "row 169 chain: S6 = -Im Od")
    fixed = [
        (12083, "w[443] * t[12082]", "Xm' * S6"),
        (12084, "t[12079] + t[12083] + w[1124]", "basis value x = Re(ZsT Dg + 2 ZmT Od) + Rs"),
        (12085, "w[443] * t[12049]", "Xm' * S2"),
        (12086, "w[442] * t[12037]", "Rm' * S1"),
        (12087, "w[443] * t[12077]", "Xm' * S5"),
        (12088, "-0.8660254037844386 * t[12084] - t[12085] - t[12086] - w[441] * t[12061] - w[440] * t[12073]"
                " - t[12087]", "partial of the basis value y"),
        (12089, "w[442] * t[12082]", "Rm' * S6"),
        (12090, "t[12088] - t[12089] + w[1127]", "basis value y"),
        (12091, "0.8660254037844383 * t[12084] - 1.000000000000001 * t[12090] - t[12085] - t[12086]",
         "column 9 (TIRKOS3 I[3, 1].re)"),
        (12092, "t[12061] * w[443]", "S3 * Xm', a term of (169, 9) and (169, 10)"),
        (12093, "t[12073] * w[442]", "S4 * Rm', a term of (169, 9) and (169, 10)"),
        (12094, "2.000000000000001 * t[12090] - t[12049] * w[441] - t[12037] * w[440]",
         "column 10 (TIRKOS3 I[1, 1].re)"),
        (12095, "t[12049] * w[442]", "S2 * Rm'"),
        (12096, "t[12037] * w[443]", "S1 * Xm'"),
        (12097, "0.4999999999999997 * t[12084] - 1.7320508075688783 * t[12090] - t[12095] + t[12096]",
         "column 15 (TIRKOS3 I[2, 1].im)"),
        (12098, "t[12061] * w[440]", "S3 * Rs', a term of (169, 15)"),
        (12099, "1.7320508075688776 * t[12090] + 0.5000000000000003 * t[12084] - t[12095] + t[12096]",
         "column 16 (TIRKOS3 I[3, 1].im)"),
    ]
    for i, text, what in fixed:
        put(i, text, "row 169 chain through TIRKOS3_VIRP_S3_1: " + what)


def evalLink(w, t, upto=LAST):
    """Runs this link's placed statements (ascending) on w, t."""
    for i in sorted(STMTS):
        if i <= upto:
            t[i] = g37.evalTree(g37.parse(STMTS[i][0]), w, t)


# What the assembly adds to the chain's values of TIRKOS3's bus-current
# columns of row 169 (found against the model's row: the weights of S3
# (= S5) and S4 (= S6) with TIRKOS3_VIRP_S3_1's series values and one line
# constant of FIMRAS3_VOKUS3_0).
RUN5_ENTRIES = {
    9: (12091, [(-1, "t[12092]"), (-1, "t[12093]"), (-1, "t[12077] * w[441]"), (-1, "t[12082] * w[440]"),
                (1, "w[1127]")]),
    10: (12094, [(-1, "t[12092]"), (-1, "t[12093]"), (-1, "t[12087]"), (-1, "t[12089]"), (1, "w[1125]")]),
    15: (12097, [(-1, "t[12098]"), (1, "t[12073] * w[441]"), (-1, "t[12078]"), (1, "t[12083]"), (1, "w[1126]")]),
    16: (12099, [(-1, "t[12062]"), (1, "t[12074]"), (-1, "t[12077] * w[440]"), (1, "t[12082] * w[441]"),
                 (1, "w[1126]")]),
}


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
                raise ValueError("link 45: entry (%d, %d) is %r, central difference of the model's row %r"
                                 % (row, col, got, want))


def checkRun5():
    """S1 to S6 and the basis values against complex Dg, Od of the line's
    Z and the VIRP_S3 lines' Y (and B = Z + Z Y Z_T: the basis value x is
    Re B11 weighted as the current columns take it), with all switches on
    and with one line's switch off; then the four entries against the
    model's row."""
    import random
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
                raise ValueError("link 45: t[%d] = %r, complex Z Y gives %r" % (k, t[k], v))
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
            got = entryValue(RUN5_ENTRIES[col], w, t)
            if not close(got, v, 1e-12):
                raise ValueError("link 45: entry (169, %d) is %r, Im (Z + Z Y Z_T) D gives %r" % (col, got, v))
    checkEntries(169, RUN5_ENTRIES, linkUpTo=43)


# ---------------------------------------------------------------- runs 6 to 8
def run6to8():
    f6 = [
        (12100, "w[1127] - t[11513]", "basis value Xm - 0.8660254037844386 Rs of the bus-current columns"),
        (12101, "1.7320508075688776 * t[12100]", "bus-current coefficient"),
        (12102, "t[12101] + t[11481] + w[1126]", "entries (169, 21), (169, 202), (169, 312)"),
        (12103, "1.000000000000001 * t[12100]", "a term of (169, 75)"),
        (12104, "2.000000000000001 * t[12100] + w[1125]",
         "entries (169, 78), (169, 83), (169, 122), (169, 200), (169, 229), (169, 322)"),
        (12105, "w[1126] + t[12101] + t[11481]", "entries (169, 79), (169, 86), (169, 124)"),
        (12106, "t[11512] - t[12103] + w[1127]",
         "entries (169, 87), (169, 127), (169, 198), (169, 310), (169, 323)"),
        (12107, "1.7320508075688783 * t[12100]", "a term of (169, 201)"),
        (12108, "w[1126] - t[12107] + t[11880]",
         "entries (169, 100), (169, 109), (169, 123), (169, 313), (169, 331)"),
    ]
    for i, text, what in f6:
        put(i, text, "row 169, bus-current columns: " + what)
    f7 = [
        (12109, "w[1125] * t[5820]", "Xs * switched -Bm of DWEKAS3_GURTES3_1"),
        (12110, "-1.0 * t[12109]", "negated"),
        (12111, "-0.3333333333333333 * t[5829] * w[1124]", "GURTED prologue, u term"),
        (12112, "0.6666666666666671 * t[5831] * t[12100]", "GURTED prologue, v term"),
        (12113, "t[12111] - t[12112]", "GURTED prologue"),
        (12114, "t[12110] - t[11416] - t[11417] + t[331] * t[5835] * 0.5 * t[12113] * t[5805]",
         "load head of (169, 101)"),
        (12115, "6.0000000000000036 * t[12100] * t[5819]", "load current term of (169, 101)"),
        (12116, "w[1124] * t[5841]", "Rs times the load's second current derivative; (169, 101) takes 3.0 times it"),
        (12117, "w[1127] * t[5843]", "Xm * switched Gm of DWEKAS3_GURTES3_1"),
        (12118, "w[1127] * t[5820]", "Xm * switched -Bm of DWEKAS3_GURTES3_1"),
    ]
    for i, text, what in f7:
        put(i, text, "row 169, GURTES3 column 101: " + what)
    f8 = [
        (12119, "-1.0 * t[11433]", "negated"),
        (12120, "w[1127] * t[979]", "Xm * switched -Bs of VELTUS3_R_VEMS3_1"),
        (12121, "t[12119] - t[11435] - t[12120] - t[11430]", "first sum"),
        (12122, "w[1127] * t[983]", "Xm * switched -Bm of VELTUS3_R_VEMS3_1"),
        (12123, "w[1125] * t[2667]", "Xs * switched -Bm of R_VEMS3_DWEKAS3_1"),
    ]
    for i, text, what in f8:
        put(i, text, "row 169, R_VEMS3 column 108 (link 46 goes on): " + what)


RUN6_ENTRIES = {c: (12102, []) for c in (21, 202, 312)}
RUN6_ENTRIES.update({c: (12104, []) for c in (78, 83, 122, 200, 229, 322)})
RUN6_ENTRIES.update({c: (12105, []) for c in (79, 86, 124)})
RUN6_ENTRIES.update({c: (12106, []) for c in (87, 127, 198, 310, 323)})
RUN6_ENTRIES.update({c: (12108, []) for c in (100, 109, 123, 313, 331)})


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


# ---------------------------------------------------------------- runs 2, 3
# Row 168's voltage columns of HESPOS3 and M_OKUS3. A voltage of HESPOS3
# reaches the row through the shunt of line HESPOS3_M_OKUS3_1 (HM) and the
# load HESPOD; one of M_OKUS3 through the shunts of HM and VELTUS3_M_OKUS3_1
# (VM) and the load M_OKUD. Against the model's row every column is minus
# the phase-1 row of Re(Z Y e), with four patterns of products (series
# value first, shunt values as the earlier links switch them):
#   Aim (V[k].im, k != 1): Xm Gs, Xs Gm, Xm Gm, -Rm (-Bs), -Rs (-Bm), -Rm (-Bm)
#   Are (V[k].re, k != 1): -Rm Gs, -Rs Gm, -Rm Gm, Xm Bs, Xs Bm, Xm Bm
#   Dim (V[1].im): Xs Gs, 2 Xm Gm, -Rs (-Bs), -2 Rm (-Bm)
#   Dre (V[1].re): -Rs Gs, -2 Rm Gm, Xs Bs, 2 Xm Bm
# plus the load term. Each column's two-term chain sum goes into its row
# statement, the products formed after a column's last statement are the
# terms the assembly adds to it (with 3.0 Rs H for HESPOD), and the two
# lines' products of one kind pair up as the later rows read them.
HM = {'Gm': 1249, '-Bm': 1281, 'Gs': 1283, '-Bs': 1285, 'Bm': 1296, 'Bs': 1311}
VM = {'Bm': 1392, 'Gm': 1428, 'Bs': 1431, 'Gs': 1433, '-Bm': 1474, '-Bs': 1477}
HM_PROD = {11877: ('Xm', 'Gm'), 11878: ('Xs', 'Gm'), 11884: ('Rm', '-Bm'), 11885: ('Xm', 'Gs'),
           11886: ('Rm', '-Bs'), 11887: ('Rs', '-Bm'), 11888: ('Xm', 'Bm'), 11889: ('Xs', 'Bm'),
           11892: ('Rm', 'Gm'), 11893: ('Xm', 'Bs'), 11894: ('Rm', 'Gs'), 11895: ('Rs', 'Gm'),
           11900: ('Xs', 'Gs'), 11903: ('Rs', '-Bs'), 11904: ('Xs', 'Bs'), 11907: ('Rs', 'Gs')}
VM_PROD = {11908: ('Xm', 'Bm'), 11913: ('Xs', 'Bm'), 11914: ('Rm', 'Gm'), 11916: ('Xm', 'Bs'),
           11917: ('Rm', 'Gs'), 11918: ('Rs', 'Gm'), 11923: ('Xm', 'Gm'), 11927: ('Xs', 'Gs'),
           11928: ('Rm', '-Bm'), 11930: ('Rs', '-Bs'), 11933: ('Xs', 'Gm'), 11935: ('Xm', 'Gs'),
           11936: ('Rm', '-Bs'), 11937: ('Rs', '-Bm'), 11944: ('Xs', 'Bs'), 11946: ('Rs', 'Gs')}
# HESPOD: column -> (row statement, chain sum, d, f, g (the assembly's
# 3.0 Rs g), h).
HESPOD = {294: (11883, 11879, 1265, 1279, 1293, "0.5"), 296: (11891, 11890, 1300, 1308, 1318, "0.5"),
          298: (11897, 11896, 1322, 1332, 1340, "0.5"), 299: (11899, 11898, 1342, 1350, 1356, "0.5"),
          300: (11902, 11901, 1359, 1366, 1371, "0.1111111111111111"),
          302: (11906, 11905, 1375, 1382, 1387, "0.1111111111111111")}
HESPOD_SUMS = {11879: (11877, 11878), 11890: (11888, 11889), 11896: (11888, 11893), 11898: (11877, 11885),
               11901: (11877, 11900), 11905: (11888, 11904), 11909: (11888, 11908)}
HESPOD_REST = {294: [(1, 11885), (-1, 11884), (-1, 11886), (-1, 11887)],
               296: [(-1, 11892), (1, 11893), (-1, 11894), (-1, 11895)],
               298: [(1, 11889), (-1, 11892), (-1, 11894), (-1, 11895)],
               299: [(1, 11878), (-1, 11884), (-1, 11886), (-1, 11887)],
               300: [(1, 11877), (-1, 11884), (-1, 11884), (-1, 11903)],
               302: [(-1, 11907), (-1, 11892), (-1, 11892), (1, 11888)]}
# M_OKUD: column -> (P, T, S, chain sum, d, f, g, h, S's five products,
# the assembly's five).
MOKUD = {
    311: (11911, 11912, 11915, 11909, 1405, 1419, 1425, "0.5",
          [(1, 11889), (1, 11913), (-1, 11892), (-1, 11914), (1, 11893)],
          [(-1, 11894), (-1, 11895), (1, 11916), (-1, 11917), (-1, 11918)]),
    314: (11920, 11921, 11922, 11919, 1439, 1449, 1455, "0.5",
          [(1, 11888), (1, 11908), (-1, 11894), (-1, 11917), (1, 11889)],
          [(-1, 11895), (-1, 11892), (1, 11913), (-1, 11914), (-1, 11918)]),
    315: (11925, 11926, 11929, 11924, 1460, 1467, 1471, "0.1111111111111111",
          [(1, 11877), (1, 11923), (-1, 11884), (-1, 11928), (1, 11927)],
          [(1, 11900), (-1, 11903), (-1, 11930), (-1, 11884), (-1, 11928)]),
    316: (11931, 11932, 11934, 11924, 1479, 1487, 1491, "0.5",
          [(1, 11933), (1, 11885), (-1, 11884), (-1, 11928), (1, 11878)],
          [(1, 11935), (-1, 11886), (-1, 11936), (-1, 11887), (-1, 11937)]),
    320: (11939, 11940, 11941, 11938, 1499, 1507, 1511, "0.5",
          [(1, 11877), (1, 11923), (-1, 11886), (-1, 11936), (1, 11878)],
          [(1, 11933), (-1, 11887), (-1, 11937), (-1, 11884), (-1, 11928)]),
    321: (11942, 11943, 11945, 11909, 1514, 1521, 1525, "0.1111111111111111",
          [(1, 11944), (1, 11904), (-1, 11892), (-1, 11914), (1, 11888)],
          [(1, 11908), (-1, 11892), (-1, 11914), (-1, 11907), (-1, 11946)]),
}
MOKUD_SUMS = {11919: (11893, 11916), 11924: (11877, 11923), 11938: (11885, 11935)}


def run2and3():
    for i, (z, v) in HM_PROD.items():
        put(i, "w[%d] * t[%d]" % (SER[z], HM[v]), "%s * switched %s of HESPOS3_M_OKUS3_1" % (z, v))
    for i, (z, v) in VM_PROD.items():
        put(i, "w[%d] * t[%d]" % (SER[z], VM[v]), "%s * switched %s of VELTUS3_M_OKUS3_1" % (z, v))
    for i, (a, b) in list(HESPOD_SUMS.items()) + list(MOKUD_SUMS.items()):
        put(i, "t[%d] + t[%d]" % (a, b), "chain sum of the shunt products of HESPOS3 or M_OKUS3")
    put(11880, "0.4999999999999997 * w[1124]", "0.4999999999999997 Rs")
    put(11881, "t[11271] - t[11880]", "HESPOD's current factor -0.4999999999999997 Rs - Rm")
    put(11882, "0.3849001794597505 * t[1259] * t[11881] + 0.3333333333333333 * t[1262] * w[1124]",
        "HESPOD prologue")
    for col, (i, e, d, f, g, h) in sorted(HESPOD.items()):
        put(i, "t[127] * t[1267] * %s * t[11882] * t[%d] + t[%d] - 3.464101615137755 * t[11881] * t[%d]"
            % (h, d, e, f), "row 168, HESPOS3 column %d: HESPOD row statement" % col)
    put(11910, "0.3333333333333333 * t[1401] * w[1125] - 0.6666666666666671 * t[1402] * t[11367]",
        "M_OKUD prologue")
    for col, (p, tt, s, e, d, f, g, h, terms, _) in sorted(MOKUD.items()):
        put(p, "t[94] * t[1407] * %s * t[11910] * t[%d] + t[%d] + 6.0000000000000036 * t[11367] * t[%d]"
            % (h, d, e, f), "row 168, M_OKUS3 column %d: M_OKUD row statement" % col)
        put(tt, "3.0 * w[1125] * t[%d]" % g, "row 168, M_OKUS3 column %d: 3.0 Xs times the load's g" % col)
        put(s, sumText("t[%d] - t[%d]" % (p, tt), terms), "row 168, M_OKUS3 column %d: part of the entry" % col)


def entries2and3():
    out = {}
    for col, (i, e, d, f, g, h) in HESPOD.items():
        out[col] = (i, [(-1, "3.0 * w[1124] * t[%d]" % g)] + [(s, "t[%d]" % k) for s, k in HESPOD_REST[col]])
    for col, v in MOKUD.items():
        out[col] = (v[2], [(s, "t[%d]" % k) for s, k in v[9]])
    return out


# ---------------------------------------------------------------- run 4
# TIRKOS3's voltages reach row 168 through line TIRKOS3_VIRP_S3_1 (c):
# directly through its shunt at TIRKOS3 and, through the VIRP_S3 voltage,
# through the three VIRP_S3 lines' shunts with the coupling 1 + Z_T Y_c
# (links 3 and 4). With M = Z Y_virp (link 42's pairs S1, S2 of its
# diagonal element, S3, S4 and S5, S6 of the off-diagonal ones) a column
# of phase p takes minus Re (or Im) of (M C)_1p: the pairs times the
# elements of C's column p. Rows 168 and 170 share C, so the coupling
# temporaries of each column are those of row 170's statements; one
# product of line c's own shunt stands in the sum (the imaginary columns
# its Xm Gm, the real ones its Xs Bm, the phase-1 real column its Xs Bs),
# the assembly adds the other five. TIRKOD's current terms weigh with link 42's basis values.
S168 = {'S1': 11288, 'S2': 11305, 'S3': 11322, 'S4': 11339, 'S5': 11343, 'S6': 11348}
TIRKOD = {
    # column: (h, d, f, g, indices, direct term)
    329: ("0.5", 1540, 1555, 1560, (11950, 11951, 11952, 11953), 11290),
    338: ("0.1111111111111111", 1624, 1631, 1634, (11970, 11971, 11972, 11973, 11974, 11975), 11290),
    339: ("0.5", 1646, 1657, 1662, (11976, 11977, 11978, 11979), 11290),
    340: ("0.5", 1666, 1675, 1678, (11980, 11981, 11982, 11983), 11329),
    345: ("0.5", 1729, 1738, 1741, (11999, 12000, 12001, 12002, 12003, 12004), 11329),
    346: ("0.1111111111111111", 1750, 1757, 1760, (12005, 12006, 12007, 12008), 11277),
}
# The S-times-coupling terms of each column: (sign, S, coupling) in the
# order of the statements: the one in P, the stand-alone S1 product, then
# the sum's (shared products of 338/339 and 345/346 stand alone in the
# first column of each pair).
TIRKOD_TERMS = {
    329: [(-1, 'S2', 1561), (-1, 'S1', 1563), (-1, 'S3', 1561), (-1, 'S4', 1563), (1, 'S5', 1565), (-1, 'S6', 1566)],
    338: [(1, 'S2', 1635), (-1, 'S1', 1637), (-1, 'S3', 1639), (-1, 'S4', 1640), (-1, 'S5', 1641), (-1, 'S6', 1643)],
    339: [(-1, 'S2', 1639), (-1, 'S1', 1640), (1, 'S3', 1635), (-1, 'S4', 1637), (-1, 'S5', 1641), (-1, 'S6', 1643)],
    340: [(-1, 'S2', 1679), (-1, 'S1', 1561), (-1, 'S3', 1679), (-1, 'S4', 1561), (-1, 'S5', 1682), (1, 'S6', 1565)],
    345: [(-1, 'S2', 1742), (-1, 'S1', 1639), (-1, 'S3', 1745), (1, 'S4', 1635), (-1, 'S5', 1746), (-1, 'S6', 1641)],
    346: [(-1, 'S2', 1745), (1, 'S1', 1635), (-1, 'S3', 1742), (-1, 'S4', 1639), (-1, 'S5', 1746), (-1, 'S6', 1641)],
}
# Products of series values with line c's switched shunt values (link 42)
# that the assembly adds to the TIRKOS3 entries.
TIRKOD_REST = {
    329: [(1, 11307), (1, 11312), (-1, 11318), (-1, 11315), (-1, 11297)],
    338: [(1, 11294), (-1, 11297), (-1, 11299), (-1, 11297), (1, 11290)],
    339: [(1, 11307), (1, 11312), (-1, 11318), (-1, 11315), (-1, 11297)],
    340: [(-1, 11335), (1, 11325), (-1, 11332), (-1, 11280), (1, 11273)],
    345: [(-1, 11335), (1, 11325), (-1, 11332), (-1, 11280), (1, 11273)],
    346: [(-1, 11282), (-1, 11280), (-1, 11280), (1, 11273), (1, 11273)],
}


def run4tirkod():
    put(11949, "-0.3333333333333333 * t[1536] * t[11350] - 0.6666666666666671 * t[1537] * t[11356]",
        "TIRKOD prologue")
    shared = {}
    for col in sorted(TIRKOD):
        h, d, f, g, idx, direct = TIRKOD[col]
        terms = TIRKOD_TERMS[col]
        m, p = idx[0], idx[1]
        what = "row 168, TIRKOS3 column %d" % col
        put(m, "t[11949] * t[%d]" % d, what + ": TIRKOD prologue times d")
        s2 = terms[0]
        put(p, "t[33] * t[1543] * %s * t[%d] + 6.0000000000000036 * t[11356] * t[%d] + 3.0 * t[11350] * t[%d]"
            " %s t[%d] * t[%d]" % (h, m, f, g, "+" if s2[0] > 0 else "-", S168[s2[1]], s2[2]),
            what + ": TIRKOD row statement")
        own = list(idx[2:-1])
        text = "t[%d]" % p
        for k, (sg, s, cpl) in enumerate(terms[1:]):
            key = (s, cpl)
            if k == 0 or (key in shared) or (own and s in ("S5", "S6")):
                if key not in shared:
                    i = own.pop(0)
                    put(i, "t[%d] * t[%d]" % (S168[s], cpl), what + ": %s times a coupling of TIRKOS3_VIRP_S3_1" % s)
                    shared[key] = i
                text += (" + " if sg > 0 else " - ") + "t[%d]" % shared[key]
            else:
                text += (" + " if sg > 0 else " - ") + "t[%d] * t[%d]" % (S168[s], cpl)
        if own:
            raise ValueError("link 45: column %d leaves %r unplaced" % (col, own))
        put(idx[-1], text + " + t[%d]" % direct, what + ": part of the entry")


# VELTUD columns: triples of one kind over the lines VM, VELTUS3_VIRP_S3_1
# (a) and VELTUS3_R_VEMS3_1 (links 43, 42 and this link); line
# VELTUS3_DWEKAS3_1's products are link 44's.
TRI = {'XmGm': (11923, 11291, 11390), 'XsGm': (11933, 11313, 11391), 'XmGs': (11935, 11308, 11394),
       'Rm-Bs': (11936, 11319, 11396), 'Rs-Bm': (11937, 11321, 11398), 'Rm-Bm': (11928, 11302, 11393),
       'XsGs': (11927, 11296, 11463), 'Rs-Bs': (11930, 11304, 11467), 'XmBm': (11908, 11274, 11431),
       'XmBs': (11916, 11326, 11427), 'XsBm': (11913, 11330, 11428), 'XsBs': (11944, 11279, 11449),
       'RmGm': (11914, 11285, 11433), 'RmGs': (11917, 11336, 11430), 'RsGm': (11918, 11338, 11435),
       'RsGs': (11946, 11287, 11453)}


def tr(kind, sign=1):
    return [(sign, i) for i in TRI[kind]]


VELTUD = {
    # column: (h, d, f, g, e (index, triple kind or None if shared),
    #          P0, F, G, S, sum1, sum2, S's terms, sum1's, sum2's, assembly's)
    330: ("0.5", 1582, 1597, 1603, (11954, 'XmGm'), 11958, 11959, 11960, 11961, 11962, 11963,
          tr('XsGm') + [(-1, 11928)], [(-1, 11937), (-1, 11321), (-1, 11398), (1, 11308), (1, 11935), (1, 11394)],
          [(-1, 11319), (-1, 11936), (-1, 11396), (-1, 11302), (-1, 11393), (-1, 11771)],
          [(1, 11778), (1, 11779), (1, 11773), (-1, 11776), (-1, 11775)]),
    337: ("0.1111111111111111", 1608, 1615, 1619, (11954, None), 11964, 11965, 11966, 11967, 11968, 11969,
          tr('XsGs') + [(-1, 11928)], tr('Rs-Bs', -1) + tr('XmGm'),
          [(-1, 11302), (-1, 11393), (-1, 11928), (-1, 11302), (-1, 11393), (-1, 11785)],
          [(1, 11788), (1, 11773), (1, 11773), (-1, 11775), (-1, 11775)]),
    343: ("0.5", 1687, 1696, 1700, (11985, 'XmBm'), 11986, 11987, 11988, 11989, 11990, 11991,
          tr('XmBs') + [(-1, 11914)], tr('RmGs', -1) + tr('RsGm', -1),
          [(-1, 11285), (-1, 11433)] + tr('XsBm') + [(-1, 11793)],
          [(1, 11795), (1, 11801), (-1, 11797), (-1, 11798), (1, 11800)]),
    344: ("0.5", 1707, 1718, 1724, (11992, 'XsBm'), 11993, 11994, 11995, 11996, 11997, 11998,
          tr('XmBm') + [(-1, 11917)], [(-1, 11336), (-1, 11430), (-1, 11914), (-1, 11285), (-1, 11433), (1, 11801)],
          tr('RsGm', -1) + tr('XmBs'),
          [(-1, 11793), (1, 11795), (-1, 11797), (-1, 11798), (1, 11800)]),
    349: ("0.1111111111111111", 1765, 1772, 1776, (11985, None), 12010, 12011, 12012, 12013, 12014, 12015,
          tr('XsBs') + [(-1, 11914)], tr('RsGs', -1) + tr('XmBm'),
          [(-1, 11285), (-1, 11433), (-1, 11914), (-1, 11285), (-1, 11433), (-1, 11806)],
          [(1, 11809), (-1, 11797), (-1, 11797), (1, 11800), (1, 11800)]),
    350: ("0.5", 1783, 1792, 1796, (12016, 'XmGs'), 12017, 12018, 12019, 12020, 12021, 12022,
          tr('XmGm') + [(-1, 11936)], tr('XsGm') + [(-1, 11319), (-1, 11396), (-1, 11937)],
          [(-1, 11321), (-1, 11398), (-1, 11928), (-1, 11302), (-1, 11393), (-1, 11771)],
          [(1, 11778), (1, 11779), (1, 11773), (-1, 11776), (-1, 11775)]),
}
NOLKAS = {  # column: (index, text, the assembly's terms)
    326: (11947, "t[11289] + t[11310]", [(1, 11306), (-1, 11316), (-1, 11314), (-1, 11300)]),
    328: (11948, "t[11324] + t[11328]", [(1, 11272), (-1, 11334), (-1, 11331), (-1, 11283)]),
    341: (11984, "t[11272] + t[11328]", [(1, 11324), (-1, 11334), (-1, 11331), (-1, 11283)]),
    347: (12009, "t[11272] + t[11276]", [(1, 11272), (-1, 11281), (-1, 11283), (-1, 11283)]),
    351: (12023, "t[11306] + t[11310]", [(1, 11289), (-1, 11316), (-1, 11314), (-1, 11300)]),
    352: (12024, "t[11289] + t[11293]", [(1, 11289), (-1, 11298), (-1, 11300), (-1, 11300)]),
}


def run4veltud():
    put(11955, "0.3333333333333333 * t[1575] * w[1125]", "VELTUD prologue, u term")
    put(11956, "0.6666666666666671 * t[1577] * t[11367]", "VELTUD prologue, v term")
    put(11957, "t[11955] - t[11956]", "VELTUD prologue")
    for col in sorted(VELTUD):
        (h, d, f, g, (e, kind), p0, ff, gg, s, s1, s2, ts, t1, t2, _) = VELTUD[col]
        what = "row 168, VELTUS3 column %d" % col
        if kind:
            a, b, c = TRI[kind]
            put(e, "t[%d] + t[%d] + t[%d]" % (a, b, c), what + ": chain sum, %s of the lines at VELTUS3" % kind)
        put(p0, "t[64] * t[1584] * %s * t[11957] * t[%d] + t[%d]" % (h, d, e), what + ": VELTUD row statement")
        put(ff, "6.0000000000000036 * t[11367] * t[%d]" % f, what + ": VELTUD current term")
        put(gg, "w[1125] * t[%d]" % g, what + ": Xs times the load's g")
        put(s, sumText("t[%d] + t[%d] - 3.0 * t[%d]" % (p0, ff, gg), ts), what + ": sum")
        put(s1, sumText("t[%d]" % s, t1), what + ": sum")
        put(s2, sumText("t[%d]" % s1, t2), what + ": part of the entry")
    for col, (i, text, _) in NOLKAS.items():
        put(i, text, "row 168 and 170, NOLKAS3 column %d: products of line VIRP_S3_NOLAKS3_1's shunt" % col)


def entries4():
    out = {}
    for col, v in TIRKOD.items():
        out[col] = (v[4][-1], [(s, "t[%d]" % k) for s, k in TIRKOD_REST[col]])
    for col, v in VELTUD.items():
        out[col] = (v[10], [(s, "t[%d]" % k) for s, k in v[14]])
    for col, (i, _, rest) in NOLKAS.items():
        out[col] = (i, [(s, "t[%d]" % k) for s, k in rest])
    return out


# ---------------------------------------------------------------- run 1
def run1():
    put(11874, "t[11873] + t[11437] + t[11795] + t[11801] - t[11417] - t[11416] - t[11438]",
        "row 168, DWEKAS3 column 225: sum")
    put(11875, "0.5 * t[11781] * t[6151]", "row 168, DWEKAS3 column 225: 0.5 times the DWEKAD prologue times d")
    put(11876, "t[11874] - t[11442] + t[11443] + t[422] * t[6055] * t[11875] + 6.0000000000000036 * t[11367]"
        " * t[6158] - 3.0 * w[1125] * t[6161] + t[11418]", "row 168, DWEKAS3 column 225: DWEKAD row statement")


def buildAll():
    STMTS.clear()
    run1()
    run2and3()
    run4tirkod()
    run4veltud()
    run5()
    run6to8()
    missing = [i for i in range(FIRST, LAST + 1) if i not in STMTS]
    return missing


# ---------------------------------------------------------------- entries
def entries168():
    out = dict(entries2and3())
    out.update(entries4())
    # DWEKAS3 V[2, 1].re: the assembly's terms as link 44 lays them out.
    out[225] = (11876, [(-1, "t[11569]"), (-1, "t[11711]"), (1, "t[11708]"), (-1, "t[11684]"), (1, "t[11710]")])
    # VIRP_S3_NOLAKS3_1.n.I[1, 1].im: -Xs itself.
    out[353] = (12025, [])
    return out


def entries169():
    out = dict(RUN5_ENTRIES)
    out.update(RUN6_ENTRIES)
    out[101] = (12114, [(1, "t[12115]"), (1, "3.0 * t[12116]"), (-1, "t[12117]"), (-1, "t[12118]"),
                        (-1, "t[11410]")])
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
    link reads); the flag tells whether t[11873] is link 44's own."""
    if chunkProgram(44) is not None:
        w, t = chainState(w0, 44)
        return w, t, True
    w, t = chainState(w0, 43)
    s = link44Statements()
    full = s is not None
    if not full:
        s = dict(LINK44_READS)
        s.update(LINK44_ASSEMBLY)
    for i in sorted(s):
        t[i] = g37.evalTree(g37.parse(s[i]), w, t)
    return w, t, full


def checkEntriesAll(seeds=(1, 2, 3)):
    """Every entry this link feeds, its value plus the assembly's terms,
    against the central difference of the model's row through the whole
    torn part; at the last seed some lines' shunt switches are off."""
    skipped = set()
    for n, seed in enumerate(seeds):
        w0 = randomIterate(seed)
        if n == len(seeds) - 1:
            for b in (308, 270, 340, 42, 1100):
                w0[b] = 0.0
        w, t, full = chainWithLink44(w0)
        for k in LINK44_ASSEMBLY:
            if not full:
                t[k] = g37.evalTree(g37.parse(LINK44_ASSEMBLY[k]), w, t)
        evalLink(w, t)
        for row, entries in ((168, entries168()), (169, entries169())):
            for col, form in sorted(entries.items()):
                if row == 168 and col == 225 and not full:
                    skipped.add((row, col))
                    continue
                got = entryValue(form, w, t)
                want = modelDerivative(row, w0, col)
                if not close(got, want, 1e-6):
                    raise ValueError("link 45: entry (%d, %d) is %r, central difference of the model's row %r"
                                     % (row, col, got, want))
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
    reads, slots, consts = {}, set(), {}
    for i, (text, _) in STMTS.items():
        tree = g37.parse(text)
        for k in g37.reads(tree, 't'):
            if k >= i:
                raise ValueError("link 45: t[%d] reads t[%d]" % (i, k))
            if k < FIRST:
                reads.setdefault(producer(k), set()).add(k)
        slots.update(g37.reads(tree, 'w'))
        for c in re.findall(r"(?<![\[\d.])(-?\d+\.\d+)", text):
            consts[c] = consts.get(c, 0) + 1
        if "==" in text or "/" in text:
            raise ValueError("link 45: t[%d] holds a switch test or a division" % i)
    got = {p: len(v) for p, v in reads.items()}
    if got != READ_COUNTS:
        raise ValueError("link 45 reads %r by producer, not %r" % (got, READ_COUNTS))
    if slots != {440, 441, 442, 443, 1124, 1125, 1126, 1127}:
        raise ValueError("link 45 reads w slots %r" % sorted(slots))
    if consts != CONSTANTS:
        raise ValueError("link 45's constants %r" % consts)


# ---------------------------------------------------------------- output
def writeLink():
    body = [cpp.assign(i, g37.emit(g37.parse(STMTS[i][0]))) for i in range(FIRST, LAST + 1)]
    chainlinks.write(45, FIRST, LAST, body, __file__)


def writePositions(state):
    """index, meaning (with the entries the assembly forms from the
    temporary), statement and state (fixed: placed and checked)."""
    forms = {}
    for row, entries in ((168, entries168()), (169, entries169())):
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
    missing = buildAll()
    if missing:
        raise SystemExit("link 45: %d temporaries still open: %s" % (len(missing), sorted(missing)[:20]))
    checkMakeUp()
    checkRun5()
    skipped = checkEntriesAll()
    if skipped:
        # Column 225 needs the whole of link 44; its three statements are
        # written out, the check waits for link 44.
        print("link 45: entries %r not checked (link 44 not laid out)" % sorted(skipped))
    writeLink()
    writePositions("fixed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
