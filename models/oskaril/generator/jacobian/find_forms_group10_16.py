#!/usr/bin/python3
"""Finds the chain forms of the network Jacobian entries of rows 60-65, 90-95 and
96-101 (line groups 10, 15 and 16) and writes positions/forms_group10_16.tsv.

Each entry's value is matched, at every case of two dumps, by a short signed sum of
the chain temporaries of its row's band, the line slots in w and the literal
constants of the rows, evaluated left to right as C++ does (worst row-scaled error
at most 1e-12); an entry found no such form keeps its closed form (it is left out).
Where values coincide, the rules of the row families choose: impedance slots and
their negation temporaries for the line-current columns, the temporaries of the
row's own stretch of the chain, read-by-nobody temporaries before read ones, the
following product for a sum's further terms.

Re-run (numpy needed; the voltage columns of rows 96-101 take hours) from models/oskaril/jacobian:
    python3 find_forms_group10_16.py DUMP_A DUMP_B > positions/forms_group10_16.tsv
DUMP_A and DUMP_B are folders of caseN.bin files, each case holding w (2,911
doubles), modelTemps (19,740), the chain's matrix and the dual-number matrix
(354 x 354 each, column-major), taken at the start point, the solution and
perturbed iterates of the five settings (default, shunts off, machines at zero
power, both, per-unit). In DUMP_B every line's admittance slots carry a
perturbation of the size of 1/|Zs| times 0.01: the model's own admittances are
1e-100, with which the shunt terms are too small to tell apart.
"""
import os
import re
import sys
import collections
import numpy as np

from entryformdump import DATA, Dump, check, evaluate, lit, pursuit, snap

N = 354


def render_terms(terms):
    """terms: list of (coef, kind, a, b): kind 'T' (T[a]), 'w' (w[a]), 'wT' (w[a] * T[b]), 'c' (the constant 1)."""
    out = ''
    for n, (c, kind, a, b) in enumerate(terms):
        neg = c < 0
        m = abs(c)
        if kind == 'T':
            body = 'T[%d]' % a
        elif kind == 'w':
            body = 'w[%d]' % a
        elif kind == 'wT':
            body = 'w[%d] * T[%d]' % (a, b)
        else:
            body = None
        if body is None:
            piece = lit(m)
        elif m == 1.0:
            piece = body
        else:
            piece = lit(m) + ' * ' + body
        if n == 0:
            out = ('-' if neg else '') + piece
        else:
            out += (' - ' if neg else ' + ') + piece
    return out


DEFAULT_CONSTS = [1.0, 2.0, 3.0, 6.0000000000000036]


def find(D, i, j, temps, slots=(), mulslots=(), consts=DEFAULT_CONSTS, maxterms=8, const_term=True, tol=1e-12,
         first=None):
    """Orthogonal matching pursuit over the candidates, then coefficient snapping and an exact check."""
    y = D.target(i, j) / D.rowscale[i]
    cols, keys = [], []
    temps = sorted(set(temps))
    for k in temps:
        cols.append(D.T[k]); keys.append(('T', k, None))
    for s in slots:
        cols.append(D.w[s]); keys.append(('w', s, None))
    for s in mulslots:
        for k in temps:
            cols.append(D.w[s] * D.T[k]); keys.append(('wT', s, k))
    if const_term:
        cols.append(np.ones(D.ncases)); keys.append(('c', None, None))
    A = np.array(cols) / D.rowscale[i][None, :]   # [cand, case]
    chosen, coef = pursuit(A, y, maxterms, 1e-13, [keys.index(f) for f in first or ()])
    terms = []
    for c, idx in zip(coef, chosen):
        if abs(c) < 1e-9:
            continue
        s = snap(c, consts)
        if s is None:
            return None
        kind, a, b = keys[idx]
        terms.append((s, kind, a, b))
    if not terms:
        return None
    # constants last, T terms first (chain sum leads)
    order = {'T': 0, 'wT': 1, 'w': 2, 'c': 3}
    terms.sort(key=lambda t: (order[t[1]], t[0] < 0))
    text = render_terms(terms)
    if check(D, i, j, text) > tol:
        return None
    return text


stm, readers, asmr = {}, collections.defaultdict(set), collections.defaultdict(set)


def load_chain(folder):
    """Statements of the chain's temporaries and who reads them (links and chain-reading entries)."""
    for f in sorted(os.listdir(folder)):
        if re.match(r'jacobianchunk\d+\.cpp$', f):
            for line in open(os.path.join(folder, f)):
                m = re.match(r'\s*T\[(\d+)\] = (.*);$', line)
                if m:
                    stm[int(m.group(1))] = m.group(2)
    for k, s in stm.items():
        for r in re.findall(r'T\[(\d+)\]', s):
            readers[int(r)].add(k)
    for f in os.listdir(folder):
        if re.match(r'jacobianassembly\d*\.cpp$', f):
            for line in open(os.path.join(folder, f)):
                m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\] = (.*);', line)
                if m and not re.search(r'\bv\d+\b', m.group(3)) and not OWN_ROW(int(m.group(1))):
                    for r in re.findall(r'T\[(\d+)\]', m.group(3)):
                        asmr[int(r)].add((int(m.group(1)), int(m.group(2))))


def OWN_ROW(i): return 60 <= i <= 65 or 90 <= i <= 101


def unread(k): return k in stm and not readers[k] and not asmr[k]
def band(rs): return [k for a, b in rs for k in range(a, b + 1) if k in stm]
def chk(i, j, text): return max(check(D3, i, j, text), check(D2, i, j, text))

def nonzero(k, i):
    v = D3.T[k] / D3.rowscale[i]
    return np.max(np.abs(v)) > 1e-11

def vals(D, texts, i):
    return np.array([np.broadcast_to(evaluate(D, c), (D.ncases,)) for c in texts]) / D.rowscale[i][None, :]

def pair_search(i, j, cands, coefs=(1.0, -1.0), maxn=2):
    """Exact-value search over 1- and 2-term signed sums of the candidate texts (d3 first, then both dumps)."""
    y = D3.target(i, j) / D3.rowscale[i]
    V = vals(D3, cands, i)
    terms = [(c, n) for c in coefs for n in range(len(cands))]
    TV = np.array([c * V[n] for c, n in terms])
    hits = []
    e1 = np.max(np.abs(TV - y), axis=1)
    for t in np.where(e1 < 1e-10)[0]:
        hits.append([terms[t]])
    if maxn >= 2 and not hits:
        R = y[None, :] - TV
        # nearest neighbours by a random projection, then exact test
        pr = np.random.RandomState(0).randn(TV.shape[1])
        pT = TV @ pr; pR = R @ pr
        order = np.argsort(pT); sT = pT[order]
        for a in range(len(terms)):
            lo = np.searchsorted(sT, pR[a] - 1e-9); hi = np.searchsorted(sT, pR[a] + 1e-9)
            for b in order[lo:hi]:
                if b > a and terms[a][1] != terms[b][1] and np.max(np.abs(TV[a] + TV[b] - y)) < 1e-10:
                    hits.append([terms[a], terms[b]])
    return [[(c, cands[n]) for c, n in h] for h in hits]

def render(sel):
    out = ''
    for q, (s, body) in enumerate(sel):
        m = abs(s)
        piece = body if m == 1.0 else '%s * %s' % (lit(m), body)
        if q == 0:
            out = ('-' if s < 0 else '') + piece
        else:
            out += (' - ' if s < 0 else ' + ') + piece
    return out

def order_terms(sel):
    """chain sum first (temps), then products, slots, constants last; positive first."""
    def key(t):
        s, b = t
        kind = 0 if b.startswith('T[') else (1 if '*' in b else (3 if b[0].isdigit() else 2))
        return (kind, s < 0)
    return sorted(sel, key=key)


def score(h, center, readset):
    nt = len(h)
    nonunit = sum(1 for s, b in h if abs(s) != 1.0)
    nslot = sum(1 for s, b in h if b.startswith('w['))
    idx = [int(x) for s, b in h for x in re.findall(r'T\[(\d+)\]', b)]
    nread = sum(1 for k in idx if not unread(k))
    dist = np.mean([abs(k - center) for k in idx]) if idx and center else 0
    # later terms: nearest following index of the lead temporary
    adj = sum((k - idx[0]) if k > idx[0] else 100000 + (idx[0] - k) for k in idx[1:]) if idx else 0
    return (nt, nonunit, nslot, nread, adj, dist)

def solve(i, j, band_all, slots, consts, center=None, extra=(), omp_mul=(), allread=False):
    unr = ['T[%d]' % k for k in band_all if unread(k) and nonzero(k, i)]
    cands = unr + ['w[%d]' % s for s in slots] + list(extra) + ['1.0']
    if allread:
        cands = cands + ['T[%d]' % k for k in band_all if not unread(k) and nonzero(k, i)]
    hits = pair_search(i, j, cands, coefs=(1.0, -1.0) + tuple(x for c in consts for x in (c, -c)))
    good = []
    for h in hits:
        t = render(order_terms(h))
        if chk(i, j, t) <= 1e-12:
            good.append((score(h, center, None), t))
    if good:
        good.sort()
        return good[0][1], 'pair'
    for pool in (unr, ['T[%d]' % k for k in band_all if nonzero(k, i)]):
        ks = [int(p[2:-1]) for p in pool]
        if center:
            ks = sorted(ks, key=lambda k: abs(k - center))[:400]
        f = find(D3, i, j, ks, slots=slots, mulslots=omp_mul, consts=[1.0] + list(consts), maxterms=8)
        if f and chk(i, j, f) <= 1e-12:
            return f, 'omp'
    return None, None

GAMMA_PAT = {'1re': ['2.000000000000001 *'], '2im': ['0.4999999999999997', '1.7320508075688783'],
             '3re': ['0.8660254037844383', '1.000000000000001'], '3im': ['1.7320508075688776', '0.5000000000000003']}

def gamma_leads(band_all, comp):
    return [k for k in band_all if all(p in stm[k] for p in GAMMA_PAT[comp])]

def solve_lead(i, j, lead, cands, maxn=2):
    """entry = lead + up to maxn further signed candidate terms."""
    y0 = D3.target(i, j)
    best = []
    if chk(i, j, lead) <= 1e-12:
        return lead
    # search the rest as a pair problem on the residual
    class R: pass
    V = vals(D3, cands, i)
    y = (y0 - np.broadcast_to(evaluate(D3, lead), (D3.ncases,))) / D3.rowscale[i]
    n = len(cands)
    terms = [(1.0, q) for q in range(n)] + [(-1.0, q) for q in range(n)]
    TV = np.array([c * V[q] for c, q in terms])
    for t in np.where(np.max(np.abs(TV - y), axis=1) < 1e-10)[0]:
        best.append([terms[t]])
    if not best and maxn >= 2:
        for a in range(len(terms)):
            e = np.max(np.abs(TV[a] + TV - y), axis=1)
            for b in np.where(e < 1e-10)[0]:
                if b > a and terms[a][1] != terms[b][1]:
                    best.append([terms[a], terms[b]])
    out = []
    for h in best:
        sel = order_terms([(c, cands[q]) for c, q in h])
        t = render([(1.0, lead)] + sel)
        if chk(i, j, t) <= 1e-12:
            idx = [int(x) for c, q in h for x in re.findall(r'T\[(\d+)\]', cands[q])]
            ld = int(lead[2:-1])
            out.append(((len(h), sum(1 for c, q in h if cands[q].startswith('w')), sum(abs(k - ld) for k in idx)), t))
    out.sort()
    return out[0][1] if out else None

def solve_leads(i, j, region, extra_temps, slots, consts, mulslots=(), maxtry=60, maxterms=8, want=3):
    """OMP with a forced lead: every unread temporary of the row's region in turn."""
    y = D3.target(i, j) / D3.rowscale[i]
    pool = [k for k in region if nonzero(k, i)] + [k for k in extra_temps if nonzero(k, i)]
    pool = sorted(set(pool))
    leads = [k for k in region if unread(k) and nonzero(k, i)]
    # rank leads by closeness of value to the target
    leads.sort(key=lambda k: np.max(np.abs(D3.T[k] / D3.rowscale[i] - y)))
    out = []
    for ld in leads[:maxtry]:
        try:
            f = find(D3, i, j, pool, slots=slots, mulslots=mulslots, consts=[1.0] + list(consts), maxterms=maxterms,
                        first=[('T', ld, None)])
        except ValueError:
            continue
        if f and 'T[%d]' % ld in f and chk(i, j, f) <= 1e-12:
            terms = re.findall(r'T\[(\d+)\]', f)
            nun = sum(1 for k in terms if not unread(int(k)))
            out.append(((f.count(' + ') + f.count(' - '), nun), f))
            if len(out) >= want:
                break
    out.sort()
    return out[0][1] if out else None

def mitm(i, j, lead, cands, maxterms=5, coefs=(1.0, -1.0), limit=4, yover=None):
    """lead (text or None) + a signed sum of up to maxterms candidate texts, found meet-in-the-middle."""
    y = D3.target(i, j).copy() if yover is None else yover.copy()
    if lead:
        y = y - np.broadcast_to(evaluate(D3, lead), (D3.ncases,))
    y = y / D3.rowscale[i]
    V = vals(D3, cands, i)
    n = len(cands)
    rs = np.random.RandomState(1)
    P = rs.randn(D3.ncases, 2)
    terms = [(c, q) for c in coefs for q in range(n)]
    TV = np.array([c * V[q] for c, q in terms])
    tp = TV @ P
    yp = y @ P
    # pair table
    A, B = np.triu_indices(len(terms), 1)
    keep = np.array([terms[a][1] != terms[b][1] for a, b in zip(A, B)]) if len(A) else np.zeros(0, bool)
    A, B = A[keep], B[keep]
    pp = tp[A] + tp[B]
    order = np.argsort(pp[:, 0]); sp = pp[order, 0]
    tol = 1e-9
    found = []
    def verify(sel):
        idx = [q for c, q in sel]
        if len(set(idx)) < len(idx):
            return
        v = sum(c * V[q] for c, q in sel)
        if np.max(np.abs(v - y)) < 1e-11:
            body = order_terms([(c, cands[q]) for c, q in sel])
            t = render(([(1.0, lead)] if lead else []) + body)
            if yover is not None or chk(i, j, t) <= 1e-12:
                found.append(t)
    def lookup(target):
        lo = np.searchsorted(sp, target[0] - tol); hi = np.searchsorted(sp, target[0] + tol)
        for o in order[lo:hi]:
            if abs(pp[o, 1] - target[1]) < tol:
                yield A[o], B[o]
    # 1
    for t in np.where(np.max(np.abs(tp - yp), axis=1) < tol)[0]:
        verify([terms[t]])
    if found or maxterms < 2: return found
    for a, b in lookup(yp):
        verify([terms[a], terms[b]])
    if found or maxterms < 3: return found
    for s in range(len(terms)):
        for a, b in lookup(yp - tp[s]):
            if s != a and s != b: verify([terms[s], terms[a], terms[b]])
        if len(found) >= limit: return found
    if found or maxterms < 4: return found
    for o in range(len(A)):
        for a, b in lookup(yp - pp[o]):
            verify([terms[A[o]], terms[B[o]], terms[a], terms[b]])
        if len(found) >= limit: return found
    if found or maxterms < 5: return found
    for s in range(len(terms)):
        rest = yp - tp[s]
        # all pairs o, then lookup rest - pp[o]
        tg = rest[None, :] - pp
        los = np.searchsorted(sp, tg[:, 0] - tol); his = np.searchsorted(sp, tg[:, 0] + tol)
        for o in np.where(his > los)[0]:
            for oo in order[los[o]:his[o]]:
                if abs(pp[oo, 1] - tg[o, 1]) < tol:
                    verify([terms[s], terms[A[o]], terms[B[o]], terms[A[oo]], terms[B[oo]]])
        if len(found) >= limit: return found
    return found


def chk_c(i, j, text):
    out = 0.0
    for D in (D3, D2):
        v = np.broadcast_to(evaluate(D, text), (D.ncases,))
        out = max(out, float(np.max(np.abs(v - D.target(i, j)) / D.rowscale[i])))
    return out


def first_hit(i, j, texts):
    for t in texts:
        if chk(i, j, t) < 1e-12:
            return t
    return None


# ---------------------------------------------------------------------------
# Group 10, rows 60-65, line VIRP_S3_NOLAKS3_1: the junction voltage through
# line TIRKOS3_VIRP_S3_1.

G10_ROWS = {60: (4290, 4373), 61: (4374, 4448), 62: (4449, 4504), 63: (4505, 4560), 64: (4561, 4623),
            65: (4624, 4683)}
G10_RE = {'d': [4292, 4576], 'm': [4315, 4325, 4561]}   # -Re of the self and mutual element of Z_384 [Y_384]
G10_IM = {'d': [4299], 'm': [4306, 4322, 4564]}          # +Im of the same
G10_IN = {20, 353, 11, 4, 5, 19}
G10_NOL = {347: 0, 352: 1, 328: 2, 351: 3, 341: 4, 326: 5}
G10_TI = {10: '1re', 15: '2im', 9: '3re', 16: '3im'}
G10_COLS = [4, 5, 9, 10, 11, 15, 16, 19, 20, 326, 328, 329, 338, 339, 340, 341, 345, 346, 347, 351, 352, 353]
G10_SLOTS = [408, 409, 410, 411, 440, 441]


def group10():
    forms = {}
    for i in range(60, 66):
        a, b = G10_ROWS[i]
        own = band([(a, b)]) + band([(1561, 1745)])
        for j in G10_COLS:
            if j in G10_IN:
                f = first_hit(i, j, ['w[408]', 'w[409]', 'w[410]', 'w[411]', 'T[4290]', 'T[4375]'])
            elif j in G10_NOL:
                k, c = i - 60, G10_NOL[j]
                pool = (G10_IM if (k % 2) != (c % 2) else G10_RE)['d' if k // 2 == c // 2 else 'm']
                pool = sorted(pool, key=lambda p: (not (a <= p <= b), p))
                f = first_hit(i, j, [t for p in pool for t in (['T[%d] - 1.0' % p] if k == c else ['T[%d]' % p, '-T[%d]' % p])])
            elif j in G10_TI:
                rown = band([(a, b)])
                leads = gamma_leads(rown, G10_TI[j])
                cands = ['T[%d]' % q for q in rown if nonzero(q, i) and
                         re.match(r'^(w\[\d+\] \* T\[\d+\]|T\[\d+\] \* w\[\d+\])$', stm[q])] + ['w[%d]' % s for s in G10_SLOTS]
                f = None
                for ld in leads:
                    f = solve_lead(i, j, 'T[%d]' % ld, cands)
                    if f:
                        break
            else:
                center = (a + b) / 2
                f, how = solve(i, j, own, G10_SLOTS, (2.0,), center=center)
                if f is None or how == 'omp':
                    f, how = solve(i, j, own, G10_SLOTS, (2.0,), center=center, allread=True)
            forms[(i, j)] = f
    return forms


# ---------------------------------------------------------------------------
# Group 15, rows 90-95, line T_GILS3_BEVROS3_1.

G15_ROWS = {90: (5084, 5404), 91: (5405, 5499), 92: (5500, 5557), 93: (5558, 5611), 94: (5612, 5650),
            95: (5651, 5691)}
G15_SLOTS = [630, 631, 632, 633, 634, 635, 636, 637]
G15_GAM = [153, 154, 161, 152, 163, 164, 162, 165]
G15_NV = [160, 159, 157, 158, 156, 155]
G15_VOLT = [183, 175, 171, 184, 167, 185, 169, 174, 170, 173, 168, 172]
# row 90's sending-end sums as the positions table names them (partial sum, the
# terms it adds, the direct sum)
G15_ROW90 = {178: 'T[5339] - T[5340]', 179: 'T[5344] - T[5345] + T[5346] - T[5347]', 180: 'T[5349] - T[5350]',
             181: 'T[5352] - T[5353]'}
PRODUCT = r'^w\[\d+\] \* T\[\d+\]$'


def rank_single(hits, reg):
    a, b = reg

    def key(t):
        idx = [int(x) for x in re.findall(r'T\[(\d+)\]', t)]
        return (t.count(' + ') + t.count(' - '), not all(a <= k <= b for k in idx), t.startswith('-'), idx)
    return sorted(hits, key=key)


def pair_texts(i, j, cands):
    return [t for t in (render(order_terms(h)) for h in pair_search(i, j, cands)) if chk(i, j, t) <= 1e-12]


def group15():
    forms = {}
    for i in range(90, 96):
        reg = G15_ROWS[i]
        own = band([reg])
        prods = ['T[%d]' % q for q in band([(5085, reg[1])]) if nonzero(q, i) and re.match(PRODUCT, stm[q])]
        for j in G15_GAM + G15_NV + G15_VOLT:
            f = None
            if j in G15_GAM:
                hs = rank_single(pair_texts(i, j, ['T[%d]' % q for q in own if nonzero(q, i)] +
                                            ['w[%d]' % s for s in G15_SLOTS]), reg)
                f = hs[0] if hs else None
            elif j in G15_NV:
                hs = rank_single(pair_texts(i, j, ['T[%d]' % q for q in band([(5085, reg[1])]) if nonzero(q, i)]),
                                 (5085, 5116))
                f = hs[0] if hs else None
            if f is None:
                y = D3.target(i, j) / D3.rowscale[i]
                pool = band([(5085, 5116)]) + own if j in G15_NV else own
                leads = [q for q in pool if unread(q) and nonzero(q, i)]
                leads.sort(key=lambda q: np.max(np.abs(D3.T[q] / D3.rowscale[i] - y)))
                for ld in leads[:(4 if j in G15_VOLT else 8)]:
                    hs = mitm(i, j, 'T[%d]' % ld, prods, maxterms=5, limit=2)
                    if hs:
                        f = hs[0]
                        break
                if f is None and j in G15_VOLT:
                    for ld in leads[4:8]:
                        hs = mitm(i, j, 'T[%d]' % ld, prods, maxterms=5, limit=2)
                        if hs:
                            f = hs[0]
                            break
            forms[(i, j)] = f
    for j, t in G15_ROW90.items():
        if chk(90, j, t) <= 1e-12:
            forms[(90, j)] = t
    # the own component adds the line's Xm Bm product to the named partial sum
    prods = ['T[%d]' % q for q in band([(5085, 5404)]) if nonzero(q, 90) and re.match(PRODUCT, stm[q])]
    lead = '1.0 + T[5355] - T[5356]'
    for t in mitm(90, 182, lead + ' - T[5357]', prods, maxterms=1):
        t2 = lead + t[len(lead + ' - T[5357]'):] + ' - T[5357]'
        if chk(90, 182, t2) <= 1e-12:
            forms[(90, 182)] = t2
            break
    return forms


# ---------------------------------------------------------------------------
# Group 16, rows 96-101, line FIMRAS3_DWEKAS3_1.

G16_BAND = [(1293, 1387), (2707, 2802), (5692, 7630)]
G16_SLOTS = [440, 441, 668, 669, 670, 671, 672, 673, 674, 675]
G16_LINEI = [23, 3, 14, 1, 7, 8, 22, 2, 13, 332, 324, 17, 52, 55, 46, 59, 43, 49, 53, 56, 47, 60, 44, 50,
             54, 57, 48, 67, 45, 51, 77, 71, 69, 106, 74, 72, 82, 102, 99, 81, 88, 85, 228, 226, 227, 304, 230, 309,
             20, 353, 11, 4, 5, 19]
G16_NEG = {668: 'T[5793]', 669: 'T[6314]', 670: 'T[5693]', 671: 'T[5692]'}
G16_BUS = {'1re': [78, 83, 122, 229, 322], '2im': [109, 100, 123, 313, 331], '3re': [75, 87, 127, 310, 323],
           '3im': [79, 86, 124, 312, 21]}
G16_VOLT = {96: (5692, 6273), 97: (6273, 6585), 98: (6585, 6865), 99: (6865, 7141), 100: (7141, 7353),
            101: (7353, 7630)}
G16_VCOLS = [111, 120, 112, 121, 110, 101, 116, 118, 114, 117, 115, 108, 218, 216, 225, 215, 217, 219,
             302, 300, 298, 299, 296, 294, 321, 315, 314, 320, 311, 316, 347, 352, 328, 351, 341, 326,
             346, 338, 345, 339, 340, 329, 349, 337, 344, 350, 343, 330]


def tindex(t):
    return int(re.search(r'T\[(\d+)\]', t).group(1))


def group16(voltages=True):
    forms = {}
    whole = band(G16_BAND)
    for i in range(96, 102):
        for j in G16_LINEI:
            forms[(i, j)] = first_hit(i, j, [x for s in (668, 669, 670, 671) for x in ('w[%d]' % s, G16_NEG[s])])
        cands = ['T[%d]' % k for k in whole if nonzero(k, i)] + ['w[%d]' % s for s in G16_SLOTS]
        single = {j: [render(h) for h in pair_search(i, j, cands, maxn=1)] for cols in G16_BUS.values() for j in cols}
        single = {j: [t for t in hs if chk(i, j, t) <= 1e-12] for j, hs in single.items()}
        # the row's bus-current coefficients stand together, from its phase-1-real entry on
        anchor = tindex([t for t in single[78] if not t.startswith('-')][0])
        for comp, cols in G16_BUS.items():
            for j in cols:
                hs = sorted((t for t in single[j] if abs(tindex(t) - anchor) <= 40),
                            key=lambda t: (t.startswith('-'), abs(tindex(t) - anchor)))
                if not hs or j == 75:
                    continue
                if comp == '3im' and len(hs) > 1:
                    # VELTUS3's and M_OKUS3's phase-3 imaginary entries take the other order of the terms
                    std = [t for t in hs if re.match(r'^\(T\[\d+\] - w\[\d+\]\) - T\[\d+\]$', stm[tindex(t)])]
                    oth = [t for t in hs if t not in std]
                    forms[(i, j)] = ((oth if j in (21, 312) else std) or hs)[0]
                else:
                    forms[(i, j)] = hs[0]
        # R_VEMS3.I[3, 1].re written out: slot, 1.000000000000001 times the coefficient, 0.8660254037844383 times a slot
        m = re.match(r'^\(2\.000000000000001 \* T\[(\d+)\]\) \+ (w\[\d+\]|T\[\d+\])$', stm[anchor])
        f = None
        if m:
            el = ['w[%d]' % s for s in (668, 669, 670, 671)] + ['T[5692]', 'T[5693]', 'T[5793]', 'T[6314]']
            f = first_hit(i, 75, ['%s %s 1.000000000000001 * T[%s] %s 0.8660254037844383 * %s' % (a, s1, m.group(1), s2, b)
                                  for a in el for b in el for s1, s2 in (('-', '-'), ('-', '+'), ('+', '-'), ('+', '+'))])
        forms[(i, 75)] = f
        for j in (301, 303, 295, 297):
            forms[(i, j)] = hespos16(i, j)
        if voltages:
            for j in G16_VCOLS:
                forms[(i, j)] = voltage16(i, j)
    return forms


G16_LEADS = {96: (5692, 6273), 97: (6273, 6585), 98: (6585, 6865), 99: (6865, 7141), 100: (7141, 7353),
             101: (7353, 7630)}
G16_WIDE = {96: (5692, 6300), 97: (6250, 6620), 98: (6560, 6900), 99: (6840, 7170), 100: (7120, 7400),
            101: (7330, 7630)}
# columns whose load terms carry the constants 3 and 6.0000000000000036: not searched here
G16_LOADV = {111, 120, 112, 121, 110, 101, 116, 118, 114, 117, 115, 108, 302, 300, 298, 299, 296, 294}
PRODUCT2 = r'^(w\[\d+\] \* T\[\d+\]|T\[\d+\] \* w\[\d+\])$'


# HESPOS3's four current columns: the coefficient c = -l2r - 0.4999999999999997 l1r of the row (a chain
# temporary), then the row's impedance terms (rows 96 to 99; the phase-3 rows multiply the constants out)
G16_HESPOS3_C = {96: 6167, 97: 6532, 98: 6816, 99: 7100}
G16_L = ['w[668]', 'w[669]', 'w[670]', 'w[671]', 'T[5692]', 'T[5693]', 'T[5793]', 'T[6314]']


def hespos16(i, j):
    if i not in G16_HESPOS3_C:
        return None
    C, L = 'T[%d]' % G16_HESPOS3_C[i], G16_L
    if j == 301:
        tl = ['1.1547005383792515 * %s %s %s' % (C, s, x) for x in L for s in '+-']
    elif j == 303:
        tl = ['%s - 0.5773502691896255 * %s %s 0.8660254037844386 * %s' % (x, C, s, y) for x in L for y in L for s in '+-']
    elif j == 295:
        tl = ['-0.5773502691896262 * %s %s %s %s 0.8660254037844383 * %s' % (C, s1, x, s2, y)
              for x in L for y in L for s1 in '+-' for s2 in '+-']
    else:
        tl = ['0.9999999999999997 * %s %s %s %s 0.5000000000000003 * %s' % (C, s1, x, s2, y)
              for x in L for y in L for s1 in '+-' for s2 in '+-']
    return first_hit(i, j, tl)


def voltage_leads(i, j, reg):
    y = D3.target(i, j) / D3.rowscale[i]
    leads = [q for q in band([reg]) if unread(q) and nonzero(q, i)]
    leads.sort(key=lambda q: np.max(np.abs(D3.T[q] / D3.rowscale[i] - y)))
    return leads


def voltage16(i, j):
    """A voltage entry: a chain sum read by nobody else, then up to five of the chain's further terms: first
    among the temporaries just before it, then among the line products of the whole band."""
    whole = band(G16_BAND)
    for ld in voltage_leads(i, j, G16_LEADS[i])[:3]:
        c = ['T[%d]' % q for q in whole if ld - 80 <= q <= ld + 12 and q != ld and nonzero(q, i)] + ['1.0']
        hs = mitm(i, j, 'T[%d]' % ld, c, maxterms=5, limit=1)
        if hs:
            return hs[0]
    if j in G16_LOADV:
        return None
    for ld in voltage_leads(i, j, G16_WIDE[i])[:2]:
        c = ['T[%d]' % q for q in whole if q <= ld + 12 and q != ld and nonzero(q, i) and
             (re.match(PRODUCT2, stm[q]) or q >= ld - 40)] + ['1.0']
        hs = mitm(i, j, 'T[%d]' % ld, c, maxterms=5, limit=1)
        if hs:
            return hs[0]
    return None


def main():
    global D2, D3
    D2, D3 = Dump(sys.argv[1]), Dump(sys.argv[2])
    load_chain('.')
    forms = {}
    forms.update(group10())
    forms.update(group15())
    forms.update(group16())
    print('# Entry forms of rows 60-65, 90-101 (line groups 10, 15, 16) over the chain temporaries; made by '
          'find_forms_group10_16.py')
    for (i, j) in sorted(forms):
        if forms[(i, j)]:
            print('%d\t%d\t%s' % (i, j, forms[(i, j)]))


if __name__ == '__main__':
    main()
