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
- voltage columns: see voltage_forms.
Every form is checked against the dual-number Jacobian of a dump (40 cases,
worst row-scaled error <= 1e-12) before it is written.

Run from models/oskaril/jacobian, with a python3 that has numpy:
    python3 find_forms_group28.py DUMPDIR [positions/forms_group28.tsv]
DUMPDIR holds case*.bin files as the dump tool writes them (w, modelTemps,
the chain's matrix and the dual-number matrix of each case).
"""
import glob
import os
import re
import sys

import numpy as np

N = 354
NW = 2911
NT = 19740
TOL = 1e-12
BAND = (11270, 13722)
ROWS = range(168, 174)
# Where each row's own temporaries start in the band (the chain computes them
# in the order of the rows that first need them).
ROW_START = {168: 11270, 169: 12026, 170: 12461, 171: 12819, 172: 13184, 173: 13455, 174: 13723}
R_S, X_S, R_M, X_M = 1124, 1125, 1126, 1127


class Dump:
    def __init__(self, d):
        files = sorted((f for f in os.listdir(d) if f.startswith('case')), key=lambda f: int(f[4:-4]))
        W, T, J = [], [], []
        for f in files:
            a = np.fromfile(os.path.join(d, f), dtype=np.float64)
            o = 0
            W.append(a[o:o + NW]); o += NW
            T.append(a[o:o + NT]); o += NT
            o += N * N
            J.append(a[o:o + N * N]); o += N * N
        self.w = np.array(W).T.copy()
        self.T = np.array(T).T.copy()
        self.dual = np.array(J).T.copy()
        self.ncases = len(files)
        M = self.dual.reshape(N, N, self.ncases, order='F')
        self.rowscale = np.maximum(np.abs(M).max(axis=1), 1e-300)

    def target(self, i, j):
        return self.dual[i + N * j]


def pyexpr(text):
    """C text to numpy: (c == 0.0 ? a : b) becomes a where()."""
    while '?' in text:
        m = re.search(r'\(([^()?:]*) == 0\.0 \? ', text)
        s = m.start()
        depth = 0
        for k in range(s, len(text)):
            depth += {'(': 1, ')': -1}.get(text[k], 0)
            if depth == 0:
                break
        inner = text[m.end():k]
        depth, split = 0, None
        for n, ch in enumerate(inner):
            depth += {'(': 1, ')': -1}.get(ch, 0)
            if ch == ':' and depth == 0:
                split = n
                break
        a, b = inner[:split].strip(), inner[split + 1:].strip()
        text = text[:s] + 'np.where((%s) == 0.0, %s, %s)' % (m.group(1), a, b) + text[k + 1:]
    return text


def evaluate(D, text):
    v = eval(pyexpr(text), {'T': D.T, 'w': D.w, 'np': np, '__builtins__': {}})
    return np.full(D.ncases, float(v)) if np.isscalar(v) else v


def error(D, i, j, text):
    return float(np.max(np.abs(evaluate(D, text) - D.target(i, j)) / D.rowscale[i]))


def chain_texts(folder='.'):
    out = {}
    for path in sorted(glob.glob(os.path.join(folder, 'jacobianchunk[0-9][0-9].cpp'))):
        for line in open(path):
            m = re.match(r'\s*T\[(\d+)\] = (.*);\s*$', line)
            if m:
                out[int(m.group(1))] = m.group(2)
    return out


def closed_entries(folder='.'):
    """(row, column) of the entries of rows 168-173 that the assembly still
    computes in closed form (their value reads a local vN)."""
    out = []
    for path in sorted(glob.glob(os.path.join(folder, 'jacobianassembly[0-9]*.cpp'))):
        for line in open(path):
            m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\] = (.*);', line)
            if m and int(m.group(1)) in ROWS and re.search(r'\bv\d+\b', m.group(3)):
                out.append((int(m.group(1)), int(m.group(2))))
    return out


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
    k = (i - 168) % 2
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
        tries = sorted((error(D, i, j, '%s %s w[%d]' % (body, s, z)), '%s %s w[%d]' % (body, s, z))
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


def main():
    dump = sys.argv[1]
    dest = sys.argv[2] if len(sys.argv) > 2 else 'positions/forms_group28.tsv'
    D = Dump(dump)
    CT = chain_texts()
    closed = closed_entries()
    temps4 = node4_temporaries(CT)
    tirk = {i: tirkos3_forms(D, i, CT) for i in ROWS}
    forms, left = {}, {}
    for i, j in sorted(closed):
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
            text = None
        if text is None:
            left[(i, j)] = 'voltage column without a form'
            continue
        e = error(D, i, j, text)
        if e > TOL:
            left[(i, j)] = 'check %.1e' % e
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
