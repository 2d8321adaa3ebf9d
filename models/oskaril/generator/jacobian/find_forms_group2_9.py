#!/usr/bin/python3
"""Finds the entry forms of line groups 2, 3, 7, 8 and 9 (rows 12-23 and 42-59 of the network Jacobian) over
the chain temporaries of each group's band, and writes them as positions/forms_group2_9.tsv.

Run from models/oskaril/jacobian with numpy:
    python3 find_forms_group2_9.py SEARCH_DUMP CHECK_DUMP > positions/forms_group2_9.tsv
Each dump is a folder of caseN.bin files, one per evaluation point, each holding w (2,911 doubles), modelTemps
(19,740), the chain's matrix and the dual-number matrix of the model (354 x 354 each, column-major). The search
dump must hold shunt admittances of the order of each line's inverse impedance and iterates spread by some ten
percent, with cases whose shunt flags are 0 among them, so that the shunt products and the load terms of every
entry can be told apart; the check dump may be any set of ordinary iterates. Every form is checked against the
dual-number entry of both dumps (row-scaled error at most 1e-12).

The entries are formed as the rows' rules lay them out:
- line-current columns: the impedance element, a positive one read from w, a negative one from the band's
  temporary that holds -1 times the slot;
- bus-current columns of R_VEMS3 and HESPOS3: the c2 and c combinations of the row's impedance coefficients
  with the band temporary holding c2 or c (constants multiplied out where both coefficients are one slot),
  single band temporaries for VELTUS3 and M_OKUS3 in group 2, and for TIRKOS3 the band's sum with its products
  of the junction weights and of the self impedance of TIRKOS3_VIRP_S3_1;
- voltage columns: the band temporaries that the entry is the first to need (the chain computes them in the
  order of the entries), split into the load part (fitted on the cases without shunts) and the shunt products
  (fitted on the others), 3 l1r times the shared load derivative in the phase 1 rows, -1 for the own component;
- sending-end columns: the shunt products of the receiving-end column of the same component minus the band's
  flag-conditional sum of the line's own Z Y element (written out in the entry in the crossed phase 3 entries),
  1 for the own component.
- rows whose line current runs through the junction VIRP_S3 (TIRKOS3 columns of rows 13-17 and 57-59, voltage
  columns of rows 13-17): the chain's own layout there, i.e. the holder combinations of the TIRKOS3 current columns,
  the terms that each voltage column's chain temporary names in positions/chunks_01_18.tsv, and the row's junction
  value plus the line's shunt products in rows 58 and 59 (junction_forms).
Entries already read from the chain elsewhere are left alone; an entry for which no form passes its check is
left out (it keeps its closed form).
"""
import os
import itertools
import re
import sys
from itertools import combinations

import numpy as np

from entryformdump import DATA, Dump, check, evaluate, lit, pursuit, snap

import generate_assembly as ga

N = 354
TABLE = os.path.join(DATA, 'forms_group2_9.tsv')




class ff:
    """Small helpers: literal text, coefficient snapping, evaluation left to right as C++ does."""

    lit = staticmethod(lit)
    snap = staticmethod(snap)
    evaluate = staticmethod(evaluate)
    check = staticmethod(check)


def own_rows(i):
    return 12 <= i <= 23 or 42 <= i <= 59


chain = ga.Chain('.')
D = Dump(sys.argv[1])
D2 = Dump(sys.argv[2]) if len(sys.argv) > 2 else D


def check2(i, j, text):
    return max(ff.check(D, i, j, text), ff.check(D2, i, j, text))


# the entries to form: those of the rows that keep a closed form, and those this table gave a form before
entry_text = {}
for f in sorted(os.listdir('.')):
    if re.match(r'jacobianassembly\d+\.cpp$', f):
        for line in open(f):
            m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\] = (.*);', line)
            if m:
                entry_text[(int(m.group(1)), int(m.group(2)))] = m.group(3)
mine = set()
if os.path.exists(TABLE):
    for line in open(TABLE):
        if line.strip() and not line.startswith('#'):
            i, j = line.split('\t')[:2]
            mine.add((int(i), int(j)))
closed = sorted((i, j) for (i, j), t in entry_text.items()
                if own_rows(i) and (re.search(r'\bv\d+\b', t) or (i, j) in mine))
readers = {}
for (i, j), t in entry_text.items():
    if (i, j) in mine:
        continue
    for k in re.findall(r'T\[(\d+)\]', t):
        readers.setdefault(int(k), set()).add(i)
BANDS = {2: (1072, 2661), 3: (2662, 2958), 7: (3278, 3584), 8: (3585, 3720), 9: (3721, 4289)}
SHARED = [1293, 1318, 1340, 1356, 1371, 1387]
ZSL = {2: 104, 3: 142, 7: 294, 8: 326, 9: 370}
YSL = {2: 108, 3: 146, 7: 298, 8: 330, 9: 374}
FLAG = {2: 80, 3: 118, 7: 270, 8: 308, 9: 340}
def group(i):
    return i // 6
def same(a, b, tol=0.0):
    return np.all(np.abs(a - b) <= tol * np.maximum(1.0, np.abs(b)))
def cols6(s):
    return [int(x) for x in s.split()]
V = {'DWEKAS3': cols6('218 216 225 215 217 219'), 'VELTUS3': cols6('349 337 344 350 343 330'),
     'R_VEMS3': cols6('116 118 114 117 115 108'), 'M_OKUS3': cols6('321 315 314 320 311 316'),
     'HESPOS3': cols6('302 300 298 299 296 294'), 'NOLKAS3': cols6('347 352 328 351 341 326'),
     'TIRKOS3': cols6('346 338 345 339 340 329')}
NI = {'L9': cols6('23 3 14 1 7 8'), 'L10': cols6('22 2 13 332 324 17'), 'L7': cols6('20 353 11 4 5 19'),
      'L6': cols6('76 70 68 107 73 80'), 'L11': cols6('228 226 227 304 230 309'), 'L12': cols6('77 71 69 106 74 72')}
# four current columns in order I1re, I2im, I3re, I3im (HESPOS3: I1im, I2im, I3im, load I3re)
IB = {'TIRKOS3': [10, 15, 9, 16], 'VELTUS3': [322, 331, 323, 21], 'M_OKUS3': [229, 313, 310, 312],
      'HESPOS3': [301, 303, 295, 297], 'R_VEMS3': [78, 109, 75, 79]}
SEND = {2: 'DWEKAS3', 3: 'DWEKAS3', 7: 'VELTUS3', 8: 'M_OKUS3', 9: 'VELTUS3'}
GCOLS = {2: dict(V=['DWEKAS3', 'VELTUS3', 'R_VEMS3', 'M_OKUS3', 'HESPOS3', 'NOLKAS3', 'TIRKOS3'],
                 NI={'L6': +1, 'L11': -1, 'L7': +1, 'L9': -1, 'L10': -1}, I=['VELTUS3', 'M_OKUS3', 'HESPOS3', 'TIRKOS3']),
         3: dict(V=['DWEKAS3', 'R_VEMS3'], NI={'L6': -1, 'L12': -1}, I=['R_VEMS3']),
         7: dict(V=['VELTUS3', 'M_OKUS3', 'HESPOS3'], NI={'L11': -1}, I=['M_OKUS3', 'HESPOS3']),
         8: dict(V=['M_OKUS3', 'HESPOS3'], NI={}, I=['HESPOS3']),
         9: dict(V=['VELTUS3', 'NOLKAS3', 'TIRKOS3'], NI={'L7': +1}, I=['TIRKOS3'])}
def kind(i, j):
    g = group(i)
    G = GCOLS[g]
    for b in G['V']:
        if j in V[b]:
            return ('Vsend' if b == SEND[g] else 'V', b, V[b].index(j))
    for l, s in G['NI'].items():
        if j in NI[l]:
            return ('NI', l, NI[l].index(j))
    for b in G['I']:
        if j in IB[b]:
            return ('I', b, IB[b].index(j))
    return None
NEG = {}
for g, (lo, hi) in BANDS.items():
    for s in range(ZSL[g], ZSL[g] + 4):
        for k in range(lo, hi + 1):
            if chain.text.get(k, '').replace(' ', '') == '-1.0*w[%d]' % s:
                NEG[(g, s)] = k
                break
def ni_form(i, j):
    g = group(i)
    out = []
    for s in range(ZSL[g], ZSL[g] + 4):
        if ff.check(D, i, j, 'w[%d]' % s) <= 1e-15:
            out.append('w[%d]' % s)
        if ff.check(D, i, j, '-w[%d]' % s) <= 1e-15:
            out.append('T[%d]' % NEG[(g, s)] if (g, s) in NEG else None)
    return out
def block_elem(g, i, comp, sign):
    """slot and sign of element of sign*Z_L at row i, column component comp (0..5)."""
    p, c = divmod(i - 6 * g, 2)
    q, d = divmod(comp, 2)
    z = ZSL[g] + (0 if p == q else 2)
    if c == d:
        return z, sign
    return z + 1, (-sign if (c, d) == (0, 1) else sign)
def ni_rule(i, j):
    g = group(i)
    _, l, comp = kind(i, j)
    s, sg = block_elem(g, i, comp, GCOLS[g]['NI'][l])
    return 'w[%d]' % s if sg > 0 else 'T[%d]' % NEG[(g, s)]
def zy_elem(g, i, comp, zsl=None, ysl=None, flag=None):
    """value over cases of the real-block element of F*(Z Y) at row i, column component comp."""
    zsl = ZSL[g] if zsl is None else zsl
    ysl = YSL[g] if ysl is None else ysl
    flag = FLAG[g] if flag is None else flag
    w = D.w
    Zs = w[zsl] + 1j * w[zsl + 1]; Zm = w[zsl + 2] + 1j * w[zsl + 3]
    Ys = w[ysl] + 1j * w[ysl + 1]; Ym = w[ysl + 2] + 1j * w[ysl + 3]
    p, c = divmod(i - 6 * g, 2)
    q, d = divmod(comp, 2)
    if p == q:
        M = Zs * Ys + 2 * Zm * Ym
    else:
        M = Zs * Ym + Zm * Ys + Zm * Ym
    M = np.where(w[flag] == 0.0, 0.0, M)
    if c == d:
        return M.real
    return -M.imag if (c, d) == (0, 1) else M.imag
def is_cond(k, flag):
    t = chain.text.get(k, '')
    return t.startswith('(w[%d] == 0.0 ? 0.0 :' % flag)
def find_equal(vec, cands, tol=1e-13):
    out = []
    for k in cands:
        v = D.T[k]
        if np.all(np.abs(v - vec) <= tol * np.maximum(np.abs(vec), 1e-30)) :
            out.append((k, 1))
        elif np.all(np.abs(v + vec) <= tol * np.maximum(np.abs(vec), 1e-30)):
            out.append((k, -1))
    return out
chain_readers = {}
for k, t in chain.text.items():
    for r in re.findall(r'T\[(\d+)\]', t):
        chain_readers.setdefault(int(r), set()).add(k)
def nobody(k):
    return k not in readers and k not in chain_readers
C2K = [2.000000000000001, 1.7320508075688783, 0.4999999999999997, 1.000000000000001, 0.8660254037844383,
       1.7320508075688776, 0.5000000000000003]
CK = [1.1547005383792515, 0.5773502691896255, 0.8660254037844386, 0.5773502691896262, 0.9999999999999997,
      0.5000000000000003, 1.4999999999999993, 0.8660254037844392, 0.8660254037844382, 1.732050807568877]
def cands(g, extra=()):
    lo, hi = BANDS[g]
    ks = list(range(lo, hi + 1)) + list(extra)
    if g in (7, 8):
        ks += SHARED
    nb = [k for k in ks if nobody(k)]
    rest = [k for k in ks if not nobody(k)]
    return nb + rest

def omp(y, cols, keys, maxterms=10, consts=(1.0,), rowscale=None):
    A = np.array(cols) / rowscale[None, :]
    keep = [n for n in range(len(keys)) if np.isfinite(A[n]).all() and np.abs(A[n]).max() < 1e4]
    A = A[keep]
    keys = [keys[n] for n in keep]
    chosen, coef = pursuit(A, y / rowscale, maxterms, 1e-14)
    terms = []
    for c, idx in zip(coef, chosen):
        if abs(c) < 1e-9:
            continue
        s = ff.snap(c, consts)
        if s is None:
            return None
        terms.append((s,) + keys[idx])
    return terms
def order_terms(terms):
    order = {'T': 0, 'wT': 1, 'w': 2, 'c': 3}
    return sorted(terms, key=lambda t: (order[t[1]], t[0] < 0))
def vsearch(i, j, y=None, mul=None, allow_const=True, consts=(1.0, 3.0, 6.0000000000000036), exclude=(), maxterms=10):
    g = group(i)
    ks = [k for k in cands(g) if k not in exclude]
    cols, keys = [], []
    for k in ks:
        cols.append(D.T[k]); keys.append(('T', k, None))
    if mul:
        slots, temps = mul
        for s in slots:
            for k in temps:
                cols.append(D.w[s] * D.T[k]); keys.append(('wT', s, k))
    if allow_const:
        cols.append(np.ones(D.ncases)); keys.append(('c', None, None))
    if y is None:
        y = D.target(i, j)
    return omp(y, cols, keys, maxterms=maxterms, consts=consts, rowscale=D.rowscale[i])

def _vkey(v):
    m = np.max(np.abs(v))
    if not np.isfinite(m) or m == 0.0:
        return None
    nz = np.flatnonzero(np.abs(v) > 1e-3 * m)
    s = 1.0 if v[nz[0]] > 0 else -1.0
    return tuple(np.round(s * v / m, 11))

def fit(y, rowscale, forced, pool, consts, maxextra=6, tol=1e-13):
    """forced: list of (key, col); pool: list of (key, col). Returns list of (coef, key) or None."""
    fk = [k for k, _ in forced]
    A_f = [c / rowscale for _, c in forced]
    pk = [k for k, _ in pool]
    A_p = np.array([c / rowscale for _, c in pool]) if pool else np.zeros((0, len(y)))
    if len(A_p):
        keep = np.isfinite(A_p).all(axis=1) & (np.abs(A_p).max(axis=1) < 1e4)
        # one candidate per value up to sign (the first listed), none equal to a forced term
        seen = set()
        for v in A_f:
            seen.add(_vkey(v))
        for n in range(len(pk)):
            if not keep[n]:
                continue
            kk = _vkey(A_p[n])
            if kk is None or kk in seen:
                keep[n] = False
            else:
                seen.add(kk)
        A_p = A_p[keep]; pk = [k for k, m in zip(pk, keep) if m]
    norms = np.sqrt((A_p * A_p).sum(axis=1)) if len(A_p) else np.zeros(0)
    okn = norms > 1e-200
    An = np.where(okn[:, None], A_p / np.where(okn, norms, 1.0)[:, None], 0.0) if len(A_p) else A_p
    yy = y / rowscale
    chosen = []
    for it in range(maxextra + 1):
        M = np.array(A_f + [A_p[c] for c in chosen]) if (A_f or chosen) else np.zeros((0, len(y)))
        if len(M):
            coef, *_ = np.linalg.lstsq(M.T, yy, rcond=None)
            r = yy - M.T @ coef
        else:
            coef, r = np.zeros(0), yy.copy()
        if np.max(np.abs(r)) < tol:
            break
        if it == maxextra or not len(A_p):
            return None
        corr = np.abs(An @ r)
        for c in chosen:
            corr[c] = -1
        chosen.append(int(np.argmax(corr)))
    # drop pool terms that the exact fit does not need
    changed = True
    while changed and chosen:
        changed = False
        order = sorted(range(len(chosen)), key=lambda n: abs(coef[len(fk) + n]))
        for n in order:
            trial = chosen[:n] + chosen[n + 1:]
            M = np.array(A_f + [A_p[c] for c in trial]) if (A_f or trial) else np.zeros((0, len(y)))
            if len(M):
                c2, *_ = np.linalg.lstsq(M.T, yy, rcond=None)
                r2 = yy - M.T @ c2
            else:
                c2, r2 = np.zeros(0), yy
            if np.max(np.abs(r2)) < tol:
                chosen, coef, changed = trial, c2, True
                break
    keys = fk + [pk[c] for c in chosen]
    out = []
    for n, (c, k) in enumerate(zip(coef, keys)):
        if abs(c) < 1e-9:
            if n < len(fk):
                return None
            continue
        s = ff.snap(c, consts)
        if s is None:
            return None
        out.append((s, k))
    return out

def render3(terms, g, const_first=False):
    """chain sums, load terms and other non-product terms first (index order), then the shunt products."""
    def idx(t):
        k = t[1]
        return k[1] if k[0] == 'T' else (k[2] if k[0] == 'wT' else 0)
    def late(t):
        k = t[1]
        return k[0] == 'T' and is_product(k[1]) and is_gated(k[1], g)
    body = []
    for t in terms:
        if t[1][0] == 'c':
            continue
        if t[1][0] == 'T' and abs(t[0]) == 2.0:
            body += [(t[0] / 2.0, t[1]), (t[0] / 2.0, t[1])]
        else:
            body.append(t)
    body = (sorted([t for t in body if not late(t) and t[1][0] != 'wT'], key=idx)
            + sorted([t for t in body if t[1][0] == 'wT'], key=idx) + sorted([t for t in body if late(t)], key=idx))
    cs = [t for t in terms if t[1][0] == 'c']
    seq = (cs + body) if const_first else (body + cs)
    out = ''
    for n, (c, k) in enumerate(seq):
        neg = c < 0; m = abs(c)
        if k[0] == 'T':
            b = 'T[%d]' % k[1]
        elif k[0] == 'wT':
            b = 'w[%d] * T[%d]' % (k[1], k[2])
        elif k[0] == 'w':
            b = 'w[%d]' % k[1]
        else:
            b = None
        piece = ff.lit(m) if b is None else (b if m == 1.0 else ff.lit(m) + ' * ' + b)
        out = (('-' if neg else '') + piece) if n == 0 else out + (' - ' if neg else ' + ') + piece
    return out

def render2(terms, const_first=False):
    """terms: (coef, key) with key ('T', k) / ('wT', s, k) / ('w', s) / ('c',)."""
    def idx(t):
        k = t[1]
        return {'T': k[1] if k[0] == 'T' else 0, 'wT': k[-1] if k[0] == 'wT' else 0}.get(k[0], 10**9)
    body = sorted([t for t in terms if t[1][0] != 'c'], key=idx)
    cs = [t for t in terms if t[1][0] == 'c']
    seq = (cs + body) if const_first else (body + cs)
    out = ''
    for n, (c, k) in enumerate(seq):
        neg = c < 0; m = abs(c)
        if k[0] == 'T':
            b = 'T[%d]' % k[1]
        elif k[0] == 'wT':
            b = 'w[%d] * T[%d]' % (k[1], k[2])
        elif k[0] == 'w':
            b = 'w[%d]' % k[1]
        else:
            b = None
        if b is None:
            piece = ff.lit(m)
        elif m == 1.0:
            piece = b
        else:
            piece = ff.lit(m) + ' * ' + b
        out = (('-' if neg else '') + piece) if n == 0 else out + (' - ' if neg else ' + ') + piece
    return out

def col_of(key):
    if key[0] == 'T':
        return D.T[key[1]]
    if key[0] == 'wT':
        return D.w[key[1]] * D.T[key[2]]
    if key[0] == 'w':
        return D.w[key[1]]
    return np.ones(D.ncases)

def band_nobody(g):
    lo, hi = BANDS[g]
    return [k for k in range(lo, hi + 1) if nobody(k)]

def temps_used(text):
    return [int(k) for k in re.findall(r'T\[(\d+)\]', text)]

CONST_V = (1.0, 3.0, 6.0000000000000036)

def v_entry(i, j, nb_free, pool_keys, mul, Lmax=10, maxextra=6, const_first=False):
    """Largest block of the next free nobody temps that, with a few pool terms, gives the entry."""
    y = D.target(i, j)
    rs = D.rowscale[i]
    pool = [(k, col_of(k)) for k in pool_keys]
    for L in range(min(Lmax, len(nb_free)), -1, -1):
        block = [('T', k) for k in nb_free[:L]]
        terms = fit(y, rs, [(k, col_of(k)) for k in block], pool, CONST_V, maxextra=maxextra)
        if terms is None:
            continue
        # a wT or w term needs coefficient 3 or 1; a T term 1 or 6.0000000000000036; const 1
        okc = True
        for c, k in terms:
            if k[0] == 'c' and abs(c) != 1.0: okc = False
            if k[0] == 'T' and abs(c) not in (1.0, 6.0000000000000036): okc = False
            if k[0] == 'wT' and abs(c) != 3.0: okc = False
        if not okc:
            continue
        txt = render3(terms, g, const_first=const_first)
        if check2(i, j, txt) <= 1e-12:
            return txt, L
    return None, 0

OFF = {g: np.where(D.w[FLAG[g]] == 0.0)[0] for g in FLAG}
ON = {g: np.where(D.w[FLAG[g]] != 0.0)[0] for g in FLAG}
def gated(k, g):
    v = D.T[k]
    return bool(np.all(v[OFF[g]] == 0.0)) and bool(np.any(v[ON[g]] != 0.0))

def fit_sub(y, rowscale, cases, forced, pool, consts, maxextra=8, tol=1e-12):
    sub = lambda v: v[cases]
    return fit(sub(y), sub(rowscale), [(k, sub(c)) for k, c in forced], [(k, sub(c)) for k, c in pool], consts,
               maxextra=maxextra, tol=tol)

H3 = {108: 2707, 114: 2737, 115: 2756, 116: 2770, 117: 2789, 118: 2802}
HSH = {294: 1293, 296: 1318, 298: 1340, 299: 1356, 300: 1371, 302: 1387}
def h_cands(g, i, j):
    zs = range(ZSL[g], ZSL[g] + 4)
    out = []
    if g == 3 and j in H3:
        out = [('wT', s, H3[j]) for s in zs]
    if g in (2, 7, 8) and j in HSH:
        out = [('wT', s, HSH[j]) for s in zs]
    return out

GATED = {}
def is_gated(k, g):
    if (k, g) not in GATED:
        GATED[(k, g)] = gated(k, g)
    return GATED[(k, g)]

def snap_ok(terms, tconsts=(1.0, 6.0000000000000036, 3.0)):
    for c, k in terms:
        if k[0] == 'c' and abs(c) != 1.0: return False
        if k[0] == 'T' and abs(c) not in tconsts: return False
        if k[0] == 'wT' and abs(c) != 3.0: return False
        if k[0] == 'w' and abs(c) != 1.0: return False
    return True

PROD = re.compile(r'^\(?(w\[\d+\]|T\[\d+\]) \* (w\[\d+\]|T\[\d+\])\)?$')
def is_product(k):
    return bool(PROD.match(chain.text.get(k, '').strip()))
def is_sendcond(k):
    t = chain.text.get(k, '')
    return t.startswith('(w[') and '== 0.0 ? 0.0 :' in t and len(re.findall(r'w\[\d+\] \* w\[\d+\]', t)) >= 4

BUS_FLAGS2 = {'VELTUS3': (80, 42, 270, 340), 'R_VEMS3': (42,), 'M_OKUS3': (270, 308), 'HESPOS3': (308,),
              'NOLKAS3': (384,), 'TIRKOS3': (340, 384, 422)}
def guard_flag(k):
    m = re.match(r'^\(?(?:T\[(\d+)\] \* w\[\d+\]|w\[\d+\] \* T\[(\d+)\])\)?$', chain.text.get(k, ''))
    if not m:
        return None
    a = int(m.group(1) or m.group(2))
    t = chain.text.get(a, '')
    f = re.match(r'^\(w\[(\d+)\] == 0\.0 \? 0\.0 :', t)
    return int(f.group(1)) if f else None

def v_entry2(i, j, free, reuse, Lmax=12, const_first=False, extra_cands=(), rowsums=()):
    g = group(i)
    free = [k for k in free if not is_sendcond(k)]
    if g == 2:
        bus = kind(i, j)[1]
        fl = BUS_FLAGS2.get(bus)
        if fl is not None:
            reuse = [k for k in reuse if not (is_product(k) and guard_flag(k) is not None and guard_flag(k) not in fl)]
    y = D.target(i, j); rs = D.rowscale[i]
    off, on = OFF[g], ON[g]
    hc = h_cands(g, i, j) + list(extra_cands)
    reuse_g = [('T', k) for k in reuse if is_gated(k, g) and is_product(k)]
    reuse_g += [('T', k) for k in rowsums if is_gated(k, g) and ('T', k) not in reuse_g]
    for off0, L in [(o, L) for o in range(0, 3) for L in range(min(Lmax, len(free) - o), 0 if o else -1, -1)]:
        block = free[off0:off0 + L]
        FN = [('T', k) for k in block if not is_gated(k, g)]
        FG = [('T', k) for k in block if is_gated(k, g)]
        # load part on the cases without shunts
        k3 = [('T', k) for k in reuse if re.match(r'^\(3\.0 \* w\[\d+\]\) \* T\[\d+\]$', chain.text.get(k, ''))]
        pool = [(k, col_of(k)) for k in k3 + hc + [('c',)]]
        tl = fit_small(y, rs, off, [(k, col_of(k)) for k in FN], pool, CONST_V, maxsub=2, okf=snap_ok)
        if tl is None:
            continue
        if any(abs(c) < 1e-9 for c, k in tl if k in FN):
            continue
        rest = y - sum(c * col_of(k) for c, k in tl) if tl else y.copy()
        pool = [(k, col_of(k)) for k in reuse_g]
        ts = fit_sub(rest, rs, on, [(k, col_of(k)) for k in FG], pool, (1.0, 2.0), maxextra=8, tol=1e-13)
        if ts is None or not snap_ok(ts, (1.0, 2.0)):
            continue
        if any(abs(c) == 2.0 and k in FG for c, k in ts):
            continue
        terms = tl + ts
        if not terms:
            continue
        txt = render3(terms, g, const_first=const_first)
        if check2(i, j, txt) <= 1e-12:
            return txt, L
    return None, 0

def fit_small(y, rowscale, cases, forced, pool, consts, maxsub=3, tol=1e-13, okf=None):
    yy = y[cases] / rowscale[cases]
    A_f = [c[cases] / rowscale[cases] for _, c in forced]
    fk = [k for k, _ in forced]
    A_p = [c[cases] / rowscale[cases] for _, c in pool]
    pk = [k for k, _ in pool]
    for size in range(0, min(maxsub, len(pool)) + 1):
        for sub in combinations(range(len(pool)), size):
            rows = A_f + [A_p[n] for n in sub]
            keys = fk + [pk[n] for n in sub]
            if rows:
                M = np.array(rows)
                coef, *_ = np.linalg.lstsq(M.T, yy, rcond=None)
                r = yy - M.T @ coef
            else:
                coef, r = np.zeros(0), yy
            if np.max(np.abs(r)) >= tol:
                continue
            out = []
            bad = False
            for c, k in zip(coef, keys):
                s = ff.snap(c, consts)
                if s is None:
                    bad = True; break
                out.append((s, k))
            if bad:
                continue
            if okf is not None and not okf(out):
                continue
            return out
    return None

KTEMP = {}
def ktemp(g, K, s):
    """band temp whose text is K * w[s]"""
    lo, hi = BANDS[g]
    if not KTEMP:
        for k in range(874, 19624):
            t = chain.text.get(k, '').replace('(', '').replace(')', '').strip()
            m = re.match(r'^(-?\d+\.\d+(?:e-?\d+)?) \* w\[(\d+)\]$', t)
            if m:
                KTEMP.setdefault((float(m.group(1)), int(m.group(2))), []).append(k)
    return [k for k in KTEMP.get((K, s), []) if lo <= k <= hi]

def value_temps(g, vec, free_first, tol=1e-14):
    lo, hi = BANDS[g]
    out = []
    sc = np.maximum(np.abs(vec), 1e-300)
    for k in free_first + [k for k in range(lo, hi + 1) if k not in free_first]:
        v = D.T[k]
        if np.all(np.abs(v - vec) <= tol * np.max(sc)):
            out.append(k)
    return out

def term_text(K, slot, sign, g, lead, free):
    """one term K*sign*w[slot]: returns (sign, body)."""
    s = sign
    if K == 1.0:
        if sign < 0 and lead and (g, slot) in NEG:
            return 1, 'T[%d]' % NEG[(g, slot)]
        return s, 'w[%d]' % slot
    kt = ktemp(g, K, slot)
    if kt:
        kt = sorted(kt, key=lambda k: (k not in free, k))
        return s, 'T[%d]' % kt[0]
    return s, '%s * w[%d]' % (ff.lit(K), slot)

def join(terms):
    out = ''
    for n, (s, b) in enumerate(terms):
        if n == 0:
            out = ('-' if s < 0 else '') + b
        else:
            out += (' - ' if s < 0 else ' + ') + b
    return out

def lcoef(g, i):
    return [block_elem(g, i, m, +1) for m in range(6)]

def lval(l):
    s, sg = l
    return sg * D.w[s]

def build(g, seq, free):
    """seq: list of (K, what) with what ('l', (slot, sign)) or ('t', k). Part order; returns text."""
    terms = []
    for n, (K, what) in enumerate(seq):
        if what[0] == 'l':
            slot, sg = what[1]
            s = 1 if K * sg > 0 else -1
            s2, body = term_text(abs(K), slot, s, g, n == 0, free)
            terms.append((s2, body))
        else:
            s = 1 if K > 0 else -1
            body = 'T[%d]' % what[1] if abs(K) == 1.0 else '%s * T[%d]' % (ff.lit(abs(K)), what[1])
            terms.append((s, body))
    # a leading slot negation without a negated temporary: the temporary term leads
    if terms[0][0] < 0 and terms[0][1].startswith('w[') and len(terms) > 1:
        terms = terms[1:2] + terms[:1] + terms[2:]
    return join(terms)

def i_c2(i, j, bus, free):
    g = group(i)
    n = IB[bus].index(j)
    l = lcoef(g, i)
    c2v = lval(l[2]) - 0.8660254037844386 * lval(l[1])
    ks = value_temps(g, c2v, free)
    if not ks:
        return None
    c2 = ('t', ks[0])
    L = lambda m: ('l', l[m])
    seq = {0: [(1.0, L(0)), (2.000000000000001, c2)],
           1: [(1.0, L(3)), (-1.7320508075688783, c2), (0.4999999999999997, L(1))],
           2: [(1.0, L(4)), (-1.000000000000001, c2), (0.8660254037844383, L(1))],
           3: [(1.0, L(5)), (1.7320508075688776, c2), (0.5000000000000003, L(1))]}[n]
    return build(g, seq, free)

def i_c(i, j, free, coef_g=None):
    g = group(i)
    n = IB['HESPOS3'].index(j)
    l = lcoef(g if coef_g is None else coef_g, i)
    L = lambda m: ('l', l[m])
    if l[0] == l[2]:
        seq = {0: [(1.0, L(1)), (-1.732050807568877, L(0))],
               1: [(1.0, L(3)), (0.8660254037844382, L(0)), (0.8660254037844386, L(0))],
               2: [(1.0, L(5)), (0.8660254037844392, L(0)), (-0.8660254037844383, L(0))],
               3: [(-1.0, L(4)), (-1.4999999999999993, L(0)), (-0.5000000000000003, L(0))]}[n]
    else:
        cv = -lval(l[2]) - 0.4999999999999997 * lval(l[0])
        ks = value_temps(g, cv, free)
        if not ks:
            return None
        c = ('t', ks[0])
        seq = {0: [(1.0, L(1)), (1.1547005383792515, c)],
               1: [(1.0, L(3)), (-0.5773502691896255, c), (0.8660254037844386, L(0))],
               2: [(1.0, L(5)), (-0.5773502691896262, c), (-0.8660254037844383, L(0))],
               3: [(-1.0, L(4)), (0.9999999999999997, c), (-0.5000000000000003, L(0))]}[n]
    return build(g, seq, free)

def q_text(g):
    F, z, y = FLAG[g], ZSL[g], YSL[g]
    return ('(w[%d] == 0.0 ? 0.0 : (w[%d] * w[%d] + w[%d] * w[%d]) * 2.0 + w[%d] * w[%d] + w[%d] * w[%d])'
            % (F, z + 2, y + 3, z + 3, y + 2, z, y + 1, z + 1, y))

def mono_order(k, g):
    """sequence of (Z kind, Y kind) per complex product in a send-cond text."""
    t = chain.text[k]
    pairs = re.findall(r'w\[(\d+)\] \* w\[(\d+)\]', t)
    z, y = ZSL[g], YSL[g]
    seq = []
    for a, b in pairs:
        a, b = int(a), int(b)
        if z <= b < z + 4:
            a, b = b, a
        seq.append(('s' if a - z < 2 else 'm', 's' if b - y < 2 else 'm'))
    return [seq[n] for n in range(0, len(seq), 2)]

def expect_order(g, i, comp):
    p = (i - 6 * g) // 2
    q = comp // 2
    return [('s' if p == l else 'm', 's' if l == q else 'm') for l in range(3)]

def inner_gated(ks, g):
    out = set()
    for k in ks:
        for r in re.findall(r'T\[(\d+)\]', chain.text.get(k, '')):
            r = int(r)
            if is_gated(r, g):
                out.add(r)
    return out

def vsend_entry(i, j, free, reuse, rowsums, Lmax=10, bound=None, wide=False):
    g = group(i)
    comp = V[SEND[g]].index(j)
    own = (comp == i - 6 * g)
    rr = i - 6 * g
    crossed = (rr == 4 and comp == 5) or (rr == 5 and comp == 4)
    lo, hi = BANDS[g]
    if crossed:
        qv = evaluate(D, q_text(g))
        starget = qv if rr == 4 else -qv
        tail = (' - ' if rr == 4 else ' + ') + q_text(g)
        tsend = None
    else:
        want = -zy_elem(g, i, comp)
        cs = [k for k in range(lo, hi + 1) if is_sendcond(k) and
              np.all(np.abs(D.T[k] - want) <= 1e-13 * np.max(np.abs(want)))]
        eo = expect_order(g, i, comp)
        horizon = set(free[:12])
        cs = [k for k in cs if k in horizon or k not in free]
        if not cs:
            return None, 'no send temp'
        cs.sort(key=lambda k: (mono_order(k, g) != eo, k not in free, k))
        tsend = cs[0]
        starget = D.T[tsend]
        tail = ' - T[%d]' % tsend
    rs = D.rowscale[i]
    free2 = [k for k in free if not is_sendcond(k)]
    rows = set(rowsums) | inner_gated(rowsums, g)
    pool_keys = [('T', k) for k in reuse if is_gated(k, g) and is_product(k)
                 and guard_flag(k) in (None, FLAG[g])]
    pool_keys += [('T', k) for k in sorted(rows) if is_gated(k, g) and not is_sendcond(k) and ('T', k) not in pool_keys]
    pool = [(k, col_of(k)) for k in pool_keys]
    if bound is not None:
        free2 = [k for k in free2 if k < bound]
    elif rowsums:
        Lmax = 0
    for L in range(min(Lmax, len(free2)), -1, -1):
        block = free2[:L]
        if not all(is_gated(k, g) for k in block):
            continue
        ts = fit_sub(starget, rs, ON[g], [(('T', k), D.T[k]) for k in block], pool, (1.0, 2.0), maxextra=6, tol=1e-13)
        if ts is None or not ts or not snap_ok(ts, (1.0, 2.0)):
            continue
        if own:
            ts = ts + [(1.0, ('c',))]
        txt = render3(ts, g, const_first=True) + tail
        if check2(i, j, txt) <= 1e-12:
            return txt, (tsend, L)
    if not wide:
        lo, hi = BANDS[g]
        allg = [k for k in range(lo, hi + 1) if is_gated(k, g) and not is_sendcond(k) and (k not in free or k in free2[:Lmax])]
        return vsend_entry(i, j, free, reuse, sorted(set(rowsums) | set(allg)), Lmax, bound, wide=True)
    return None, 'no fit'

RECV = {2: 'VELTUS3', 3: 'R_VEMS3', 7: 'M_OKUS3', 8: 'HESPOS3', 9: None}

def run_group2(g, rows=None, verbose=True, tir=None):
    res, why, left, starts = run_group(g, rows, False, tir)
    rws = sorted(starts)
    first = {}
    prev = 0
    for r in rws:
        ks = sorted(k for k in starts[r] if k > prev)
        if ks:
            first[r] = ks[0]
            prev = ks[0]
    bounds = {}
    for n, r in enumerate(rws):
        nxt = [first[q] for q in rws[n + 1:] if q in first]
        bounds[r] = min(nxt) if nxt else BANDS[g][1] + 1
    return run_group(g, rows, verbose, tir, bounds, first)[:3]

def run_group(g, rows=None, verbose=True, tir=None, bounds=None, firsts=None):
    lo, hi = BANDS[g]
    nb = band_nobody(g)
    consumed = set()
    ents = sorted(e for e in closed if group(e[0]) == g and (rows is None or e[0] in rows))
    nonnob = [k for k in range(lo, hi + 1) if not nobody(k)] + (SHARED if g in (7, 8) else [])
    res, why = {}, {}
    rowused = {}
    formed_row = {}
    starts = {}
    for (i, j) in ents:
        kd = kind(i, j)
        free = [k for k in nb if k not in consumed]
        if firsts is not None and i in firsts:
            free = [k for k in free if k >= firsts[i]]
        txt, info = None, None
        if kd[0] == 'NI':
            txt = ni_rule(i, j)
        elif kd[0] == 'I':
            if kd[1] == 'R_VEMS3':
                txt = i_c2(i, j, kd[1], free)
            elif kd[1] == 'HESPOS3':
                txt = i_c(i, j, free)
            elif kd[1] in ('VELTUS3', 'M_OKUS3'):
                ks = value_temps(g, D.target(i, j), free, tol=1e-13)
                txt = 'T[%d]' % ks[0] if ks else None
            elif tir is not None:
                txt, info = tir(i, j, free, nonnob + sorted(consumed))
        elif kd[0] == 'Vsend':
            rq = RECV[g]
            rs = ()
            if rq is not None and (i, V[rq][kd[2]]) in formed_row:
                rs = temps_used(formed_row[(i, V[rq][kd[2]])])
            txt, info = vsend_entry(i, j, free, nonnob + sorted(consumed), rs,
                                    bound=None if bounds is None else bounds.get(i))
        else:
            fr = free if bounds is None else [k for k in free if k < bounds.get(i, 10**9)]
            txt, info = v_entry2(i, j, fr, nonnob + sorted(consumed), rowsums=sorted(rowused.get(i, ())))
        if txt is not None and check2(i, j, txt) > 1e-12:
            info, txt = 'check failed: ' + txt, None
        if verbose:
            print(i, j, kd, info, txt, flush=True)
        if txt:
            new = [k for k in temps_used(txt) if nobody(k) and k not in consumed]
            if new:
                starts.setdefault(i, []).extend(new)
            consumed.update(k for k in temps_used(txt) if nobody(k))
            rowused.setdefault(i, set()).update(temps_used(txt))
            formed_row[(i, j)] = txt
            res[(i, j)] = txt
        else:
            why[(i, j)] = (kd, info)
            if verbose: print('   free', free[:8])
    left = [k for k in nb if k not in consumed]
    return res, why, left, starts

def cmat(zs, zm):
    """3x3 complex from self and mutual (arrays over cases) -> [case, 3, 3]"""
    n = zs.shape[0]
    M = np.empty((n, 3, 3), dtype=complex)
    for a in range(3):
        for b in range(3):
            M[:, a, b] = zs if a == b else zm
    return M
def zmat(s):
    w = D.w
    return cmat(w[s] + 1j * w[s + 1], w[s + 2] + 1j * w[s + 3])
def ymat(s, flag):
    w = D.w
    M = cmat(w[s] + 1j * w[s + 1], w[s + 2] + 1j * w[s + 3])
    return np.where((w[flag] == 0.0)[:, None, None], 0.0, M)
def real6(M):
    """[case,3,3] complex -> [case,6,6] real block form"""
    n = M.shape[0]
    R = np.zeros((n, 6, 6))
    R[:, 0::2, 0::2] = M.real
    R[:, 0::2, 1::2] = -M.imag
    R[:, 1::2, 0::2] = M.imag
    R[:, 1::2, 1::2] = M.real
    return R
E3 = np.eye(3)[None, :, :]
def l_tirkos(g, i):
    Z8 = zmat(440); Y8 = ymat(444, 422)
    SJ = ymat(374, 340) + ymat(412, 384) + Y8
    if g == 9:
        Z5 = zmat(370)
        M = np.einsum('nab,nbc->nac', E3 + np.einsum('nab,nbc->nac', Z5, SJ), Z8) + Z5
    else:
        Z1 = zmat(104)
        M = np.einsum('nab,nbc->nac', Z1, E3 + np.einsum('nab,nbc->nac', SJ, Z8))
    R = real6(M)
    return R[:, i - 6 * g, :].T   # [6, case]

def tir_entry(i, j, free, reuse, Lmax=4):
    g = group(i)
    y = D.target(i, j); rs = D.rowscale[i]
    lo, hi = BANDS[g]
    allc = list(range(lo, hi + 1))
    wk = set()
    pk = []
    for k in allc:
        if re.match(r'^\(?(?:w\[44[23]\] \* T\[(\d+)\]|T\[(\d+)\] \* w\[44[23]\])\)?$', chain.text.get(k, '')) \
                and (k not in free or k in free[:Lmax + 4]) and (not free or free[0] - 30 <= k <= free[0] + 8):
            pk.append(k)
        m = re.match(r'^\(?(?:w\[44[23]\] \* T\[(\d+)\]|T\[(\d+)\] \* w\[44[23]\])\)?$', chain.text.get(k, ''))
        if m:
            wk.add(int(m.group(1) or m.group(2)))
    # weights near the block only
    if free:
        wk = [k for k in wk if free[0] - 90 <= k <= free[0]]
    wts = [('wT', s, k) for s in (440, 441) for k in sorted(wk)]
    ws = [('w', s) for s in range(ZSL[g], ZSL[g] + 4)]
    pool = [(k, col_of(k)) for k in [('T', k) for k in pk] + wts + ws]
    free = [k for k in free if not is_sendcond(k)]
    allcases = np.arange(D.ncases)
    for L in range(min(Lmax, len(free)), 0, -1):
        block = [('T', k) for k in free[:L]]
        ts = fit_sub(y, rs, allcases, [(k, col_of(k)) for k in block], pool, (1.0,), maxextra=7, tol=1e-13)
        if ts is not None and not all(abs(c) == 1.0 for c, _ in ts):
            ts = None
        if ts is None and len(pool) <= 32:
            ts = fit_small(y, rs, allcases, [(k, col_of(k)) for k in block], pool, (1.0,), maxsub=4 if L > 1 else 5, tol=1e-13,
                           okf=lambda t: all(abs(c) == 1.0 for c, _ in t))
        if ts is None:
            continue
        txt = render_tir(ts)
        if check2(i, j, txt) <= 1e-12:
            return txt, L
    return None, 'no fit'

def render_tir(terms):
    """block temps first, then temp products, then products with L8's self impedance, then own slots."""
    rank = {'T': 0, 'wT': 2, 'w': 3}
    def key(t):
        k = t[1]
        r = rank[k[0]]
        if k[0] == 'T' and is_product(k[1]):
            r = 1
        return (r, k[-1] if k[0] != 'w' else k[1])
    out = ''
    for n, (c, k) in enumerate(sorted(terms, key=key)):
        b = 'T[%d]' % k[1] if k[0] == 'T' else ('T[%d] * w[%d]' % (k[2], k[1]) if k[0] == 'wT' else 'w[%d]' % k[1])
        out = (('-' if c < 0 else '') + b) if n == 0 else out + (' - ' if c < 0 else ' + ') + b
    return out



# --- Rows whose line current runs through the junction (TIRKOS3 columns of rows 13-17 and 57-59, and the
# voltage columns of rows 13-17 that read row 17's junction sums): these follow the chain's own layout.
def chain_defs():
    defs = {}
    for f in sorted(os.listdir('.')):
        if re.match(r'jacobianchunk\d+\.cpp$', f):
            for m in re.finditer(r'T\[(\d+)\] = (.*);', open(f).read()):
                defs[int(m.group(1))] = m.group(2)
    return defs


def signed_text(terms):
    out = ''
    for s, t in terms:
        out += (t if s > 0 else '-' + t) if not out else (' + ' if s > 0 else ' - ') + t
    return out


def junction_current(defs, i, p10, slots):
    """Bus-current columns of TIRKOS3 (j 9, 10, 15, 16) of a row whose coefficients come from the junction
    holders: the chain's combination (P10 and its neighbours in the row's layout), minus the products of the
    holders with w[442]/w[443] that the entry is the first to need, the holders times w[440]/w[441], and one
    impedance slot of the row's own line."""
    mul = set(int(x) for x in re.findall(r'w\[44\d\] \* T\[(\d+)\]', defs[p10 - 15]))
    prods = [int(x) for x in re.findall(r'T\[(\d+)\]', defs[p10 - 15]) if int(x) not in mul]
    prods += [int(x) for x in re.findall(r'T\[(\d+)\]', defs[p10 - 10]) if int(x) != p10 - 15]
    hold = [int(re.search(r'T\[(\d+)\]', defs[k]).group(1)) for k in prods]
    hold += [int(x) for x in re.findall(r'T\[(\d+)\] \* w\[44[01]\]', defs[p10])]
    S = [(s, 'w[%d]' % k) for k in slots for s in (1, -1)]
    P = lambda w: [(s, 'T[%d] * w[%d]' % (k, w)) for k in hold for s in (1, -1)]
    T = lambda k: (1, 'T[%d]' % k)
    N = lambda k: (-1, 'T[%d]' % k)
    shapes = {9: [[T(p10 - 3), N(p10 - 2), N(p10 - 1)], P(441), P(440), S],
              10: [[T(p10), N(p10 - 7), N(p10 - 5), N(p10 - 2), N(p10 - 1)], S]}
    got = {}
    for j, parts in shapes.items():
        for combo in itertools.product(*parts[1:]):
            text = signed_text(parts[0] + list(combo))
            if check2(i, j, text) <= 1e-12:
                got[j] = text
                break
    for j, lead, extra in ((15, p10 + 3, [[N(p10 + 4)], P(441), S]), (16, p10 + 5, [P(440), P(441), S])):
        for a, b in itertools.combinations(prods, 2):
            for combo in itertools.product([T(a), N(a)], [T(b), N(b)], *extra):
                text = signed_text([T(lead)] + list(combo))
                if check2(i, j, text) <= 1e-12:
                    got[j] = text
                    break
            if j in got:
                break
    return got


def junction_forms(todo):
    """Forms for the entries in todo (a set of (row, column)) that the rules above leave closed."""
    defs = chain_defs()
    got = {}
    p10s = sorted(k for k, t in defs.items()
                  if re.fullmatch(r'\(\(2\.000000000000001 \* T\[\d+\]\) - \(T\[\d+\] \* w\[441\]\)\) - '
                                  r'\(T\[\d+\] \* w\[440\]\)', t))
    for lo, hi, first in ((1072, 2661, 12), (3721, 4289, 54)):
        for n, p10 in enumerate(k for k in p10s if lo <= k <= hi):
            i = first + n
            if any((i, j) in todo for j in (9, 10, 15, 16)):
                for j, text in junction_current(defs, i, p10, range(ZSL[group(i)], ZSL[group(i)] + 4)).items():
                    if (i, j) in todo:
                        got[(i, j)] = text
    # voltage columns whose chain temporary names the terms the assembly adds
    for line in open(os.path.join(DATA, 'chunks_01_18.tsv')):
        m = re.match(r"(\d+)\t\d+\t.*row (\d+), column (\d+): .*the entry less the assembly's terms (.*)$",
                     line.rstrip('\n'))
        if m and (int(m.group(2)), int(m.group(3))) in todo:
            i, j, rest = int(m.group(2)), int(m.group(3)), m.group(4).strip()
            text = 'T[%s]' % m.group(1) + ('' if rest == 'none' else ' ' + rest.replace('\u2212', '-'))
            if check2(i, j, text) <= 1e-12:
                got[(i, j)] = text
    # rows 58 and 59, TIRKOS3 voltage: the row's junction value ("first part") plus line VELTUS3_VIRP_S3_1's
    # shunt products, as rows 54 to 57 have them
    prods = [3723, 3727, 3730, 3732, 3740, 3744, 3747, 3749, 3757, 3762, 3765, 3768, 3775, 3779, 3782, 3785]
    finals = {58: (4181, 4190, 4194, 4198, 4208, 4212), 59: (4260, 4268, 4272, 4276, 4285, 4289)}
    for i, fs in finals.items():
        for j, f in zip((329, 338, 339, 340, 345, 346), fs):
            if (i, j) not in todo:
                continue
            y = D.target(i, j) - D.T[f]
            A = np.array([D.T[k] for k in prods]).T
            c = np.linalg.lstsq(A / D.rowscale[i][:, None], y / D.rowscale[i], rcond=None)[0]
            if np.all(np.abs(c - np.round(c)) < 1e-7):
                terms = [(1, 'T[%d]' % f)]
                for k, v in zip(prods, np.round(c).astype(int)):
                    terms += [(int(np.sign(v)), 'T[%d]' % k)] * abs(int(v))
                text = signed_text(terms)
                if check2(i, j, text) <= 1e-12:
                    got[(i, j)] = text
    # NOLKAS3 columns of rows 14 and 15 (the six products of -Z f.Y of VIRP_S3_NOLAKS3_1 that row 13 has)
    for i, j in ((14, 341), (14, 347), (15, 326), (15, 352)):
        text = 'T[1075] - T[1095] + T[1144] + T[1148] - T[1151] - T[1154]'
        if (i, j) in todo and check2(i, j, text) <= 1e-12:
            got[(i, j)] = text
    # the last three voltage entries of rows 15 and 16 with no meaning line: the row's chain value and the
    # shunt products and load terms found for them
    for (i, j), text in {(15, 350): 'T[2386] + T[1235] - T[1237] + T[1243] - 1.0',
                         (16, 329): 'T[2472] + T[1104] + T[1108] - T[1112] - T[1112] - T[1116]',
                         (16, 330): 'T[2479] + T[1219] + T[1229]'}.items():
        if (i, j) in todo and check2(i, j, text) <= 1e-12:
            got[(i, j)] = text
    return got


def main():
    rows = []
    for g in (2, 3, 7, 8, 9):
        res, why, left = run_group2(g, verbose=False, tir=tir_entry)
        for (i, j), txt in res.items():
            rows.append((i, j, txt))
        late = junction_forms(set(why))
        for (i, j), txt in sorted(late.items()):
            rows.append((i, j, txt))
        for (i, j), (kd, info) in sorted(why.items()):
            if (i, j) not in late:
                sys.stderr.write('no form: (%d, %d) %s %s\n' % (i, j, kd[0], info))
        if left:
            sys.stderr.write('group %d: band temporaries that no entry reads: %s\n' % (g, left))
    rows.sort()
    print('# Entry forms of line groups 2, 3, 7, 8 and 9 (rows 12-23, 42-59) over the chain temporaries of')
    print('# each group\'s band; written by find_forms_group2_9.py. row, column, C text.')
    for i, j, txt in rows:
        print('%d\t%d\t%s' % (i, j, txt))


if __name__ == '__main__':
    main()
