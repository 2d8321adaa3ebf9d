#!/usr/bin/python3
"""Entry forms of the rows of line FIMRAS3_VOKUS3_0 (line group 28, rows
168-173), whose FIMRAS3-end current comes from the node balances of a whole
region of buses.

Each entry is built from the rows' rule over the chain's temporaries of the
group's range T[11270..13722], the line's impedance slots w[1124..1127]
(R_s, X_s, R_m, X_m), the self slots w[440..443] of line TIRKOS3_VIRP_S3_1
and literal constants:
- line currents (nine near-end lines, sign -1, and line VIRP_S3_NOLAKS3_1,
  sign +1): one element of the impedance block, the slot itself where it is
  positive, else the chain temporary that holds -1 times the slot;
- four-component bus currents (VELTUS3, M_OKUS3, R_VEMS3, GURTES3, DWEKAS3,
  GORPAS3): the one chain temporary of the row that holds the impedance row
  times D(x); the chain holds I[3, 1].im twice, and the buses take them as
  rows 169 and 170 do (VELTUS3, M_OKUS3, GORPAS3 the first);
- TIRKOS3 bus currents: row 169's form through the junction, carried over to
  the other rows by matching the chain's statements, and the row's own slot;
- three-component bus currents (FIMRAS3, HESPOS3): the row's c, held in a
  chain temporary per bus (FIMRAS3, HESPOS3), times the folded constants, plus
  the chain's products of the folded constants with l1r and the row's own
  slot; in the phase 3 rows, where c is a multiple of l1r, the products are
  multiplied out (or the chain's one temporary of the value is read);
- voltage columns: the chain's sum for the entry (a temporary of the row's
  own range that nothing reads yet), plus the products of an impedance slot
  with a flagged shunt element that the entry adds to it (for TIRKOS3 and
  NOLKAS3 those of the three junction lines; a far-end entry without a sum
  of its own reads the sum of two products that an earlier row's entry of
  the same value needed, where there is one), the R_VEMS3 and GURTES3 load
  pieces of row 168 (3 l1i times a load derivative, 6.0000000000000036 c2
  times one) and the constant 1 or -1 of the voltage differences; the
  sending-end entries add the flag-conditional sum of the line's own Z Y
  element with the sign that cancels their products (written out in entries
  (172, 222) and (173, 195)). Which products an entry adds is found by least
  squares over a dump in which every shunt element is of order 0.1 (in the
  model's data they are about 1e-14 and vanish below any check), with the
  coefficients snapped to +-1 and +-2 (a term written twice).
The entries formed are those of rows 168-173 that the assembly still computes
in closed form and those the table already holds, so a rerun after the
assembly was regenerated rebuilds the whole table.
Every form is checked against the dual-number Jacobian of both dumps (worst
row-scaled error <= 1e-12 in the first, <= 1e-13 in the second) before it is
written.

Run from models/oskaril/jacobian, with a python3 that has numpy:
    python3 find_forms_group28.py DUMPDIR SEARCHDIR [positions/forms_group28.tsv]
DUMPDIR and SEARCHDIR hold case*.bin files as the dump tool writes them (w,
modelTemps, the chain's matrix and the dual-number matrix of each case);
SEARCHDIR is a dump whose perturbed cases (100 or more, shunts on) set every
line's admittance slots to random values of order 0.1.
"""
import glob
import os
import re
import sys

import numpy as np

from entryformdump import DATA, Dump, check, evaluate

N = 354
TOL = 1e-12
BAND = (11270, 13722)
ROWS = range(168, 174)
# Where each row's own temporaries start in the band (the chain computes them
# in the order of the rows that first need them).
ROW_START = {168: 11270, 169: 12026, 170: 12461, 171: 12819, 172: 13184, 173: 13455, 174: 13723}
R_S, X_S, R_M, X_M = 1124, 1125, 1126, 1127


def chain_texts(folder='.'):
    out = {}
    for path in sorted(glob.glob(os.path.join(folder, 'jacobianchunk[0-9][0-9].cpp'))):
        for line in open(path):
            m = re.match(r'\s*T\[(\d+)\] = (.*);\s*$', line)
            if m:
                out[int(m.group(1))] = m.group(2)
    return out


def closed_entries(dest, folder='.'):
    """(row, column) of the entries of rows 168-173 that the assembly still
    computes in closed form (their value reads a local vN), and those that
    the table being rebuilt already forms."""
    out = set()
    for path in sorted(glob.glob(os.path.join(folder, 'jacobianassembly[0-9]*.cpp'))):
        for line in open(path):
            m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\] = (.*);', line)
            if m and int(m.group(1)) in ROWS and re.search(r'\bv\d+\b', m.group(3)):
                out.add((int(m.group(1)), int(m.group(2))))
    if os.path.exists(dest):
        for line in open(dest):
            if line.strip() and not line.startswith('#'):
                i, j = line.split('\t')[:2]
                out.add((int(i), int(j)))
    return sorted(out)


# ---------------------------------------------------------------------------
# Columns of the rows, by family.

V = {'VOKUS3': (196, 194, 223, 188, 195, 222), 'FIMRAS3': (210, 208, 224, 209, 211, 221),
     'DWEKAS3': (218, 216, 225, 215, 217, 219), 'VELTUS3': (349, 337, 344, 350, 343, 330),
     'M_OKUS3': (321, 315, 314, 320, 311, 316), 'HESPOS3': (302, 300, 298, 299, 296, 294),
     'R_VEMS3': (116, 118, 114, 117, 115, 108), 'GURTES3': (111, 120, 112, 121, 110, 101),
     'GORPAS3': (213, 207, 206, 214, 212, 220), 'TIRKOS3': (346, 338, 345, 339, 340, 329),
     'NOLKAS3': (347, 352, 328, 351, 341, 326)}
NEAR = {'VOKUS3_FIMRAS3_1': (26, 41, 30, 126, 129, 28), 'ZAVUNS3_FIMRAS3_0': (25, 40, 29, 125, 128, 27),
        'MURVES3_DWEKAS3_1': (53, 56, 47, 60, 44, 50), 'MURVES3_DWEKAS3_2': (54, 57, 48, 67, 45, 51),
        'VELTUS3_PELDUS3_1': (23, 3, 14, 1, 7, 8), 'K_NAVU_VELTUS3_1': (22, 2, 13, 332, 324, 17),
        'MIRTOKS3_M_OKUS3_0': (228, 226, 227, 304, 230, 309), 'N_KELS3_R_VEMS3_1': (77, 71, 69, 106, 74, 72),
        'N_KELS3_GURTES3_1': (82, 102, 99, 81, 88, 85)}
FAR = {'VIRP_S3_NOLAKS3_1': (20, 353, 11, 4, 5, 19)}
NODE4 = {'VELTUS3': (322, 331, 323, 21), 'M_OKUS3': (229, 313, 310, 312), 'R_VEMS3': (78, 109, 75, 79),
         'GURTES3': (83, 100, 87, 86), 'DWEKAS3': (122, 123, 127, 124), 'GORPAS3': (200, 201, 198, 202),
         'TIRKOS3': (10, 15, 9, 16)}
NODE4_X = ('I1re', 'I2im', 'I3re', 'I3im')
NODE3 = {'FIMRAS3': (137, 205, 204, 136), 'HESPOS3': (301, 303, 295, 297)}
NODE3_X = ('I1im', 'I2im', 'I3im', 'L3re')
FAMILY = {}
for _b, _cs in V.items():
    for _q, _c in enumerate(_cs):
        FAMILY[_c] = ('V', _b, _q)
for _kind, _tab in (('near', NEAR), ('far', FAR)):
    for _b, _cs in _tab.items():
        for _q, _c in enumerate(_cs):
            FAMILY[_c] = (_kind, _b, _q)
for _b, _cs in NODE4.items():
    for _x, _c in zip(NODE4_X, _cs):
        FAMILY[_c] = ('node4', _b, _x)
for _b, _cs in NODE3.items():
    for _x, _c in zip(NODE3_X, _cs):
        FAMILY[_c] = ('node3', _b, _x)
assert len(FAMILY) == 162

# The chain temporaries that hold -1 times an impedance slot, and the
# products of the folded constants with a slot.
NEG = {R_S: 11371, X_S: 12025, R_M: 11271, X_M: 11270}
HALF = {R_S: 11481, X_S: 11369, R_M: 12580, X_M: 12509}     # 0.5000000000000003 * slot
C86 = {R_S: 11513, X_S: 11366, R_M: 12586, X_M: 12506}      # 0.8660254037844386 * slot
C83 = {R_S: 11512, X_S: 11372, R_M: 12585, X_M: 12511}      # 0.8660254037844383 * slot


def zrow(i):
    """The row's coefficients of a phase vector through ZL: for q = 1..3 the
    pair (l_q.re, l_q.im), each (sign, slot)."""
    p, k = divmod(i - 168, 2)
    out = []
    for q in range(3):
        R, X = (R_S, X_S) if p == q else (R_M, X_M)
        out.append(((1, R), (-1, X)) if k == 0 else ((1, X), (1, R)))
    return out


def slot_term(s, slot, first=False):
    if first:
        return 'w[%d]' % slot if s > 0 else 'T[%d]' % NEG[slot]
    return (' + w[%d]' % slot) if s > 0 else (' - w[%d]' % slot)


def line_current_form(i, kind, q6):
    """One element of -ZL (near end) or +ZL (line VIRP_S3_NOLAKS3_1)."""
    s = -1 if kind == 'near' else 1
    q, c = divmod(q6, 2)
    (s_re, re_slot), (s_im, im_slot) = zrow(i)[q]
    sign, slot = ((s * s_re, re_slot) if c == 0 else (s * s_im, im_slot))
    return slot_term(sign, slot, first=True)


# Four-component bus currents: value polynomials of the rule (c2 = l2r -
# 0.8660254037844386 l1i) matched against the chain's statements.
def node4_values(i):
    (_, l1r), (s1i, l1i) = zrow(i)[0]
    (_, l2r), (s2i, l2i) = zrow(i)[1]
    (_, l3r), (s3i, l3i) = zrow(i)[2]
    c2 = {l2r: 1.0}
    c2[l1i] = c2.get(l1i, 0.0) - 0.8660254037844386 * s1i

    def comb(*parts):
        out = {}
        for coef, poly in parts:
            for k, v in poly.items():
                out[k] = out.get(k, 0.0) + coef * v
        return out
    return {'I1re': comb((1.0, {l1r: 1.0}), (2.000000000000001, c2)),
            'I2im': comb((1.0, {l2i: s2i}), (-1.7320508075688783, c2), (0.4999999999999997 * s1i, {l1i: 1.0})),
            'I3re': comb((1.0, {l3r: 1.0}), (-1.000000000000001, c2), (0.8660254037844383 * s1i, {l1i: 1.0})),
            'I3im': comb((1.0, {l3i: s3i}), (1.7320508075688776, c2), (0.5000000000000003 * s1i, {l1i: 1.0}))}


LINEAR = re.compile(r'^[-+*().\d\s]*(?:(?:w\[112[4-7]\]|T\[\d+\])[-+*().\d\s]*)*$')


def linear_value(k, CT, memo):
    """The value of a chain temporary that is linear in the impedance slots,
    as {slot: coefficient}, or None."""
    if k in memo:
        return memo[k]
    memo[k] = None
    text = CT.get(k)
    if text is None or not LINEAR.match(text) or '?' in text:
        return None
    env = {}
    for r in set(map(int, re.findall(r'T\[(\d+)\]', text))):
        v = linear_value(r, CT, memo)
        if v is None:
            return None
        env[r] = v
    # evaluate on unit vectors of the four slots
    out = {}
    for slot in (R_S, X_S, R_M, X_M):
        wv = {s: (1.0 if s == slot else 0.0) for s in (R_S, X_S, R_M, X_M)}
        tv = {r: sum(c * wv[s] for s, c in env[r].items()) for r in env}
        val = eval(re.sub(r'T\[(\d+)\]', lambda m: repr(tv[int(m.group(1))]),
                          re.sub(r'w\[(\d+)\]', lambda m: repr(wv[int(m.group(1))]), text)))
        if val != 0.0:
            out[slot] = val
    memo[k] = out
    return out


def same_linear(a, b):
    return all(abs(a.get(s, 0.0) - b.get(s, 0.0)) <= 1e-12 * max(1.0, abs(a.get(s, 0.0))) for s in set(a) | set(b))


def node4_temporaries(CT):
    """Per row and x, the chain temporaries of the row that hold the value
    (ascending)."""
    memo = {}
    out = {}
    for i in ROWS:
        vals = node4_values(i)
        for x, want in vals.items():
            out[(i, x)] = [k for k in range(ROW_START[i], ROW_START[i + 1])
                           if linear_value(k, CT, memo) is not None and same_linear(linear_value(k, CT, memo), want)]
    return out


FIRST_I3IM = ('VELTUS3', 'M_OKUS3', 'GORPAS3')


def node4_form(i, bus, x, temps):
    hits = temps[(i, x)]
    if x == 'I3im':
        assert len(hits) == 2, (i, x, hits)
        return 'T[%d]' % hits[0 if bus in FIRST_I3IM else 1]
    assert len(hits) == 1, (i, x, hits)
    return 'T[%d]' % hits[0]


# TIRKOS3 bus currents: row 169's forms (the junction terms through w[440]
# and w[441]) carried over by matching statements.
TIRKOS3_TEMPLATE = {
    9: 'T[12091] - T[12092] - T[12093] - T[12077] * w[441] - T[12082] * w[440]',
    10: 'T[12094] - T[12092] - T[12093] - T[12087] - T[12089]',
    15: 'T[12097] - T[12098] + T[12073] * w[441] - T[12078] + T[12083]',
    16: 'T[12099] - T[12062] + T[12074] - T[12077] * w[440] + T[12082] * w[441]'}
TIRKOS3_HEADS = (12091, 12094)
TOK = re.compile(r'T\[(\d+)\]')
ZTOK = re.compile(r'w\[(112[4-7])\]')


def shape(t):
    return re.sub(r'[+-] w\[Z\]', '~ w[Z]', ZTOK.sub('w[Z]', TOK.sub('T[]', t)))


def match_statements(a, b, m, CT):
    """Map template temporary a onto b, and their operands where the two
    statements have the same shape (impedance slots and their signs aside)."""
    if a in m or a < BAND[0] or b < BAND[0]:
        return
    m[a] = b
    if shape(CT[a]) != shape(CT[b]):
        return
    for x, y in zip(map(int, TOK.findall(CT[a])), map(int, TOK.findall(CT[b]))):
        match_statements(x, y, m, CT)


def image(k, m, rng, CT, seen=None):
    if k in m:
        return m[k]
    if k < BAND[0]:
        return k
    seen = seen if seen is not None else set()
    if k in seen:
        return None
    seen.add(k)
    for r in map(int, TOK.findall(CT[k])):
        if r >= BAND[0] and r not in m:
            image(r, m, rng, CT, seen)
    want = ZTOK.sub('w[Z]', TOK.sub(lambda mo: 'T[%d]' % m.get(int(mo.group(1)), int(mo.group(1))), CT[k]))
    hits = [x for x in rng if x in CT and ZTOK.sub('w[Z]', CT[x]) == want]
    if len(hits) == 1:
        m[k] = hits[0]
        return hits[0]
    return None


def tirkos3_heads(i, CT):
    """The row's two statements of the template heads' shapes."""
    rng = range(ROW_START[i], ROW_START[i + 1])
    heads = []
    for h in TIRKOS3_HEADS:
        hits = [k for k in rng if shape(CT[k]) == shape(CT[h])]
        assert len(hits) == 1, (i, h, hits)
        heads.append(hits[0])
    return heads


def tirkos3_forms(D, i, CT):
    m = {}
    rng = range(ROW_START[i], ROW_START[i + 1])
    for h, k in zip(TIRKOS3_HEADS, tirkos3_heads(i, CT)):
        match_statements(h, k, m, CT)
    out = {}
    for j, tmpl in TIRKOS3_TEMPLATE.items():
        body = TOK.sub(lambda mo: 'T[%d]' % image(int(mo.group(1)), m, rng, CT), tmpl)
        # the row's own impedance slot closes the entry
        tries = sorted((check(D, i, j, '%s %s w[%d]' % (body, s, z)), '%s %s w[%d]' % (body, s, z))
                       for s in '+-' for z in (R_S, X_S, R_M, X_M))
        assert tries[1][0] > 1e-6, (i, j, tries[:2])
        out[j] = tries[0][1]
    return out


# Three-component bus currents (FIMRAS3, HESPOS3): c = -l2r - 0.4999999999999997 l1r,
# held per bus in a chain temporary of the row (rows 168 to 171).
C_FIMRAS3 = {168: 11480, 169: 12187, 170: 12579, 171: 12944}
C_HESPOS3 = {168: 11881, 169: 12339, 170: 12706, 171: 13068}


def node3_form(i, bus, x):
    (_, l1r), (s1i, l1i) = zrow(i)[0]
    (_, l2r), (s2i, l2i) = zrow(i)[1]
    (_, l3r), (s3i, l3i) = zrow(i)[2]
    if i <= 171:
        c = 'T[%d]' % (C_FIMRAS3 if bus == 'FIMRAS3' else C_HESPOS3)[i]
        return {'I1im': '1.1547005383792515 * %s%s' % (c, slot_term(s1i, l1i)),
                'I2im': '(-0.5773502691896255) * %s + T[%d]%s' % (c, C86[l1r], slot_term(s2i, l2i)),
                'I3im': '(-0.5773502691896262) * %s - T[%d]%s' % (c, C83[l1r], slot_term(s3i, l3i)),
                'L3re': '0.9999999999999997 * %s - T[%d]%s' % (c, HALF[l1r], slot_term(-1, l3r))}[x]
    # phase 3 rows: l1r and l2r are the same slot, c = -1.4999999999999996 l1r
    assert l1r == l2r
    return {'I1im': '(-1.732050807568877) * w[%d]%s' % (l1r, slot_term(s1i, l1i)) if i == 172 else 'T[13547]',
            'I2im': '1.732050807568877 * w[%d]%s' % (l1r, slot_term(s2i, l2i)),
            'I3im': slot_term(s3i, l3i, first=True),
            'L3re': '(-1.9999999999999996) * w[%d]%s' % (l1r, slot_term(-1, l3r))}[x]


# ---------------------------------------------------------------------------
# Voltage columns.

COEFS = (1.0, 2.0)
SEARCH_TOL = 5e-14
LOADS = (1293, 1318, 1340, 1356, 1371, 1387, 2707, 2737, 2756, 2770, 2789, 2802)
# R_VEMS3 load derivatives by voltage component column (phase 1 real part's load term)
R_VEMS3_LOAD = {116: 2770, 118: 2802, 114: 2737, 117: 2789, 115: 2756, 108: 2707}
FLAGGED_TEXT = re.compile(r'^\(w\[\d+\] == 0\.0 \? 0\.0 : [-()w\[\]\d]+\)$')
PRODUCT_TEXT = re.compile(r'^\(?(T|w)\[(\d+)\] \* (T|w)\[(\d+)\]\)?$')
OWN_CONDITION = 'w[1100] == 0.0'
INLINE_FLAG_TERMS = {
    (172, 222): ('-', '(w[1100] == 0.0 ? 0.0 : (w[1126] * w[1131] + w[1127] * w[1130]) * 2.0 + w[1124] * w[1129] + '
                      'w[1125] * w[1128])'),
    (173, 195): ('neg', '(w[1100] == 0.0 ? 0.0 : (w[1126] * w[1131] + w[1127] * w[1130]) * (-2.0) - (w[1124] * w[1129] + '
                        'w[1125] * w[1128]))'),
}


def snap(c):
    for k in COEFS:
        for sgn in (1.0, -1.0):
            if abs(c - sgn * k) < 1e-7 * k:
                return sgn * k
    return None


class Space:
    """Candidate terms over the search dump, exact duplicates (up to sign)
    kept once, the lowest index first."""

    def __init__(self, S, temps, loads=False, const=True):
        self.keys, cols, seen = [], [], set()

        def add(key, v):
            if not np.any(v) or v.tobytes() in seen or (-v).tobytes() in seen:
                return
            seen.add(v.tobytes())
            self.keys.append(key)
            cols.append(v)
        for k in sorted(set(temps)):
            add(('T', k), S.T[k])
        if loads:
            for z in (R_S, X_S, R_M, X_M):
                for L in LOADS:
                    add(('wT', z, L), S.w[z] * S.T[L])
        if const:
            add(('c',), np.ones(S.ncases))
        self.A0 = np.array(cols)


def fit(space, y, scale, maxterms=9, screen=120):
    """A short signed sum of the space's terms equal to y: orthogonal matching
    pursuit, else least squares over the terms best correlated with y; the
    coefficients must snap to the allowed constants."""
    A = space.A0 / scale[None, :]
    y = y / scale
    if np.max(np.abs(y)) < SEARCH_TOL:
        return []
    norms = np.sqrt((A * A).sum(axis=1))
    An = A / np.where(norms > 0, norms, 1.0)[:, None]
    tries = []
    chosen, r = [], y
    for _ in range(maxterms):
        corr = np.abs(An @ r)
        corr[chosen] = -1
        chosen.append(int(np.argmax(corr)))
        coef, *_ = np.linalg.lstsq(A[chosen].T, y, rcond=None)
        r = y - A[chosen].T @ coef
        if np.max(np.abs(r)) < SEARCH_TOL:
            break
    tries.append((chosen, coef, r))
    top = list(np.argsort(-np.abs(An @ y))[:min(screen, A.shape[0], A.shape[1] - 1)])
    coef, *_ = np.linalg.lstsq(A[top].T, y, rcond=None)
    tries.append((top, coef, y - A[top].T @ coef))
    for chosen, coef, r in tries:
        if np.max(np.abs(r)) >= SEARCH_TOL:
            continue
        terms = []
        for c, n in zip(coef, chosen):
            if abs(c) < 1e-6:
                continue
            sc = snap(c)
            if sc is None:
                break
            terms.append((sc, space.keys[n]))
        else:
            return terms
    return None


def term_text(c, key):
    if key[0] == 'c':
        body, m = None, abs(c)
    elif key[0] == 'T':
        body = 'T[%d]' % key[1]
    else:
        body = 'w[%d] * T[%d]' % (key[1], key[2])
    m = abs(c)
    if body is None:
        return ('+ ' if c > 0 else '- ') + repr(m)
    if m == 1.0 or m == 2.0:
        piece = body
    else:
        piece = '%r * %s' % (m, body)
    one = ('+ ' if c > 0 else '- ') + piece
    return ' '.join([one] * (2 if m == 2.0 else 1))


def render(head, terms, tail=''):
    """The chain's sum first, then the further terms (positive ones, then
    negative ones, by index), constants last."""
    def order(t):
        c, key = t
        return (key[0] == 'c', key[0] == 'wT', c < 0, key[1:] if len(key) > 1 else ())
    parts = [head] if head else []
    for c, key in sorted(terms, key=order):
        parts.append(term_text(c, key))
    text = ' '.join(parts)
    if not head:
        text = text[2:] if text.startswith('+ ') else '-' + text[2:]
    return text + tail


class VoltageSearch:
    def __init__(self, S, CT, used, mine):
        self.S, self.CT = S, CT
        read = set()
        for k, t in CT.items():
            read.update(map(int, TOK.findall(t)))
        for path in sorted(glob.glob('jacobianassembly*.cpp')):
            for line in open(path):
                m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\]', line)
                if not (m and (int(m.group(1)), int(m.group(2))) in mine):  # the table's own reads aside
                    read.update(map(int, TOK.findall(line)))
        self.unread = {k for k in range(BAND[0], BAND[1] + 1) if k not in read and k not in used}
        flagged = {k for k, t in CT.items() if FLAGGED_TEXT.match(t)}
        self.products, self.junction, self.own = [], [], []
        for k in range(BAND[0], BAND[1] + 1):
            m = PRODUCT_TEXT.match(CT[k])
            if not m:
                continue
            f = [(m.group(1), int(m.group(2))), (m.group(3), int(m.group(4)))]
            ws = [n for kind, n in f if kind == 'w']
            ts = [n for kind, n in f if kind == 'T']
            if len(ws) == 1 and R_S <= ws[0] <= X_M and len(ts) == 1 and ts[0] in flagged:
                self.products.append(k)
                if 1074 <= ts[0] <= 1123:
                    self.junction.append(k)
                if OWN_CONDITION in CT[ts[0]]:
                    self.own.append(k)
        self.conditions = [k for k in range(BAND[0], BAND[1] + 1) if OWN_CONDITION in CT[k] and 'w[1124]' in CT[k]]
        junction = set(self.junction)
        self.pairs = [k for k in range(BAND[0], BAND[1] + 1)
                      if re.match(r'^\(?T\[(\d+)\] \+ T\[(\d+)\]\)?$', CT[k])
                      and all(int(x) in junction for x in TOK.findall(CT[k]))]
        self.spaces = {}

    def heads(self, i):
        """The row's sums that nothing reads yet (not the flag-conditional ones)."""
        # a row's last entries may need the first temporaries after the
        # temporaries its other entries read: the ranges overlap a little
        lo, hi = max(BAND[0], ROW_START[i] - 8), min(BAND[1] + 1, ROW_START[i + 1] + 8)
        return [k for k in range(lo, hi) if k in self.unread and np.any(self.S.T[k]) and '==' not in self.CT[k]]

    def head_of(self, text):
        """The entry's own sum: its first temporary, when it is one of the heads."""
        m = TOK.search(text)
        return int(m.group(1)) if m and text.lstrip('-(').startswith('T[') else None

    def space(self, name, temps, loads=False):
        if name not in self.spaces:
            self.spaces[name] = Space(self.S, temps, loads)
        return self.spaces[name]

    def solutions(self, i, y, space, heads):
        """The forms of value y: one of the row's unread sums and further
        terms, or the terms alone; (size, sum, terms), a term of coefficient 2
        counting twice."""
        def size(t):
            return sum(2 if abs(c) == 2.0 else 1 for c, _ in t)
        sols = []
        for h in heads:
            t = fit(space, y - self.S.T[h], self.S.rowscale[i])
            if t is not None and all(key != ('T', h) for _, key in t):
                sols.append((size(t) + 1, h, t))
        t = fit(space, y, self.S.rowscale[i])
        if t is not None:
            sols.append((size(t), None, t))
        return sols

    def candidates(self, i, j):
        """(size, sum, text) of the forms of entry (i, j)."""
        bus, q6 = FAMILY[j][1], FAMILY[j][2]
        if i == 168 and bus in ('R_VEMS3', 'GURTES3'):
            return self.load_pieces_168(i, j, bus)
        if bus == 'VOKUS3':
            return self.sending_end(i, j, q6)
        if bus == 'NOLKAS3':
            # the far-end products: the row's own unread sums, or a sum of
            # two of the products that an earlier row already needed
            space = self.space(('junction', i), self.junction + self.heads(i))
            out = [(n, h, render('T[%d]' % h if h else '', t))
                   for n, h, t in self.solutions(i, self.S.target(i, j), space, self.heads(i))]
            pairs = [k for k in self.pairs if k < ROW_START[i + 1] + 8 and k not in self.heads(i)]
            out += [(n, ('reused', h), render('T[%d]' % h, t))
                    for n, h, t in self.solutions(i, self.S.target(i, j), space, pairs) if h is not None]
            return out
        if bus == 'TIRKOS3':
            space = self.space(('junction', i), self.junction + self.heads(i))
        else:
            space = self.space(('region', i), self.products + self.conditions + self.heads(i))
        return [(n, h, render('T[%d]' % h if h else '', t))
                for n, h, t in self.solutions(i, self.S.target(i, j), space, self.heads(i))]

    def load_pieces_168(self, i, j, bus):
        """Row 168's R_VEMS3 and GURTES3 columns: the chain's sum, its load
        piece and its c2 or l1i product (a group of three temporaries of the
        row), the 3 l1i load term of R_VEMS3 and the products."""
        space = self.space('products', self.products)
        groups = [(h, h + a, h + b) for h in self.heads(i) for a, b in ((4, 5), (5, 6), (1, 2))
                  if h + b < ROW_START[i + 1] and h + a in self.unread and h + b in self.unread]
        out = []
        for h, a, b in groups:
            if bus == 'R_VEMS3':
                bases = ['T[%d] + T[%d] + 6.0000000000000036 * T[%d] %s 3.0 * w[%d] * T[%d]' % (
                    h, a, b, sg, X_S, R_VEMS3_LOAD[j]) for sg in '-+']
            else:
                bases = ['T[%d] + T[%d] %s 3.0 * T[%d]' % (h, a, sg, b) for sg in '-+']
            for base in bases:
                t = fit(space, self.S.target(i, j) - evaluate(self.S, base), self.S.rowscale[i])
                if t is not None:
                    out.append((len(t) + 4, h, render(base, t)))
        return out

    def sending_end(self, i, j, q6):
        """Products of the line's own impedance and flagged admittance (the
        chain's sum and further products) and the flag-conditional sum that
        cancels them, plus 1 for the own component."""
        S = self.S
        p, k = divmod(i - 168, 2)
        q, c = divmod(q6, 2)
        own = 1.0 if (p, k) == (q, c) else 0.0
        tail = ' + 1.0' if own else ''
        space = self.space('own', self.own)
        y0 = S.target(i, j) - own
        heads = self.heads(i)
        inline = INLINE_FLAG_TERMS.get((i, j))
        if inline:
            kind, text = inline
            cond = evaluate(S, text)
            if kind == '-':
                return [(n + 1, h, render('T[%d]' % h if h else '', t, ' - ' + text + tail))
                        for n, h, t in self.solutions(i, y0 + cond, space, heads)]
            return [(n + 1, h, '-(%s + %s)%s' % (text, render('T[%d]' % h if h else '', t), tail))
                    for n, h, t in self.solutions(i, -y0 - cond, space, heads)]
        # the conditional sum: a row's own unread one before the others,
        # the earlier before the later
        conds = sorted(self.conditions, key=lambda k: (not (k in self.unread and ROW_START[i] <= k < ROW_START[i + 1]), k))
        out = []
        for n, ck in enumerate(conds):
            for sg in (1.0, -1.0):
                y = y0 - sg * S.T[ck]
                if np.max(np.abs(y) / S.rowscale[i]) < 1e-6:
                    continue
                for size, h, t in self.solutions(i, y, space, heads):
                    out.append((size + 1 + n / 100.0, h, render('T[%d]' % h if h else '', t + [(sg, ('T', ck))], tail)))
        return out

    def assign(self, entries):
        """One form per entry, each unread sum read by one entry: the shortest
        forms first, a form with an unread sum before one with a sum another
        entry reads already, and that before one without."""
        def rank(h):
            return 0 if isinstance(h, int) else 1 if h is not None else 2
        cands = {e: sorted(self.candidates(*e), key=lambda c: (c[0], rank(c[1]))) for e in entries}
        chosen, taken = {}, set()
        while len(chosen) < len([e for e in entries if cands[e]]):
            best = None
            for e in entries:
                if e in chosen:
                    continue
                for size, h, text in cands[e]:
                    if isinstance(h, int) and h in taken:
                        continue
                    key = (size, rank(h), e)
                    if best is None or key < best[0]:
                        best = (key, e, h, text)
                    break
            if best is None:
                break
            _, e, h, text = best
            chosen[e] = text
            if isinstance(h, int):
                taken.add(h)
        return chosen


def main():
    dump, search = sys.argv[1], sys.argv[2]
    dest = sys.argv[3] if len(sys.argv) > 3 else os.path.join(DATA, 'forms_group28.tsv')
    D = Dump(dump)
    S = Dump(search)
    CT = chain_texts()
    closed = closed_entries(dest)
    temps4 = node4_temporaries(CT)
    tirk = {i: tirkos3_forms(D, i, CT) for i in ROWS}
    forms, left, vs, voltage = {}, {}, None, {}
    # the columns other than the voltages first: what they read is not a sum
    # left for a voltage entry
    order = sorted(closed, key=lambda e: (FAMILY[e[1]][0] == 'V', e))
    for i, j in order:
        kind, bus, x = FAMILY[j]
        if kind in ('near', 'far'):
            text = line_current_form(i, kind, x)
        elif kind == 'node4' and bus == 'TIRKOS3':
            text = tirk[i][j]
        elif kind == 'node4':
            text = node4_form(i, bus, x, temps4)
        elif kind == 'node3':
            text = node3_form(i, bus, x)
        else:
            if vs is None:
                used = set(int(k) for t in forms.values() for k in TOK.findall(t))
                vs = VoltageSearch(S, CT, used, set(closed))
                voltage.update(vs.assign([e for e in order if FAMILY[e[1]][0] == 'V']))
            text = voltage.get((i, j))
        if text is None:
            left[(i, j)] = 'no form found'
            continue
        e, e2 = check(D, i, j, text), check(S, i, j, text)
        if e > TOL or e2 > 1e-13:
            left[(i, j)] = 'check %.1e / %.1e: %s' % (e, e2, text)
            continue
        forms[(i, j)] = text
    with open(dest, 'w') as out:
        out.write('# Rows 168-173: line FIMRAS3_VOKUS3_0, whose FIMRAS3-end current comes from the node\n')
        out.write('# balances of its region. Written by find_forms_group28.py; each form checked against\n')
        out.write('# the dual-number Jacobian.\n')
        for (i, j), text in sorted(forms.items()):
            out.write('%d\t%d\t%s\n' % (i, j, text))
    print('%d entries formed, %d left closed' % (len(forms), len(left)))
    for (i, j), why in sorted(left.items()):
        print('  left (%d, %d) %s: %s' % (i, j, FAMILY[j][:2], why))


if __name__ == '__main__':
    main()
