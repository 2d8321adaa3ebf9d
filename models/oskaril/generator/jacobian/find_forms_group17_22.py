#!/usr/bin/python3
"""Finds the entry forms of line groups 17, 19, 20 and 22 (rows 102-107, 114-125, 132-137) of the network
Jacobian over the chain's temporaries and writes positions/forms_group17_22.tsv.

Each entry is built from its column's role: line and machine current columns one impedance element each (the
slot, or the band temporary holding -1 times it); bus currents with two computed components the row's H
temporary times the load relation's constant, the G term and the element; the load current at KFN__S3 minus
the element and its two folded products; sending-bus voltages the own component's 1 plus the chain's product
sum P minus the flag-conditioned sum D of the same value (the eight phase-3 entries write D out); the other
voltage columns the own component's -1 plus a signed sum of band temporaries: the load heads, fitted on a dump
where the admittances are the model's (their products vanish there), then the Z x flagged-Y products, fitted
on a dump whose admittances are large. Every form is checked exactly (left to right in float64, as C++
evaluates it) against the model's dual-number Jacobian; only forms within 1e-12 of the row scale at every case
of every dump are written.

Run with a python3 that has numpy, from models/oskaril/jacobian:
    find_forms_group17_22.py . positions/forms_group17_22.tsv LARGE_Y_DUMP MODEL_DUMP [CHECK_DUMP ...]
(further dumps are only checked against). The entries it forms are those of these rows still in closed form
and those the table already gives.
A dump directory holds caseN.bin files, each w (2,911 doubles), modelTemps (19,740), the chain's matrix and
the dual-number matrix (354 x 354 each, column-major), from the start point, the solution and perturbed
iterates of each setting (shunts on and off, machines at zero power, per unit, mixed line flags); LARGE_Y_DUMP
sets every line admittance element to a random value of order 0.03 in the perturbed iterates. The closed-form
entries are read from the jacobianassembly*.cpp files, the temporaries' meanings from positions/.
"""
import os
import re
import sys
import numpy as np

from entryformdump import DATA, Dump, check, closed_form_entries

N = 354
TOL = 1e-12


def meanings(asm_dir):
    out = {}
    for p in sorted(os.listdir(DATA)):
        if p.startswith('chunks_'):
            for line in open(os.path.join(DATA, p)):
                f = line.rstrip('\n').split('\t')
                if f[0].isdigit() and len(f) > 2:
                    out[int(f[0])] = f[2]
    return out


def lit(x):
    s = repr(float(x))
    if 'e' not in s and '.' not in s:
        s += '.0'
    return s


# ---------------------------------------------------------------------------
# The groups: band, own line's flag and impedance slot, and each quantity's role and columns (None: computed).
GROUPS = {
    17: dict(row=102, band=(7631, 8005), f=682, z=706, cols=[
        ('send', +1, [283, 286, 290, 292, 291, 282]),
        ('recv', +1, [284, 274, 285, 255, 254, 253]),
        ('cur', +1, [243, 251, 248, 279, 247, 246]),
        ('bus', +1, [245, None, None, 288, 244, 252]),
        ('volt', +1, [275, 277, 276, 278, 249, 250])]),
    19: dict(row=114, band=(8097, 8717), f=758, z=782, cols=[
        ('send', +1, [191, 193, 190, 192, 189, 187]),
        ('recv', +1, [182, 180, 181, 179, 178, 186]),
        ('cur', -1, [132, 33, 35, 37, 130, 31]),
        ('cur', -1, [131, 32, 34, 36, 135, 177]),
        ('bus', +1, [133, None, None, 166, 134, 176]),
        ('volt', +1, [183, 175, 171, 184, 167, 185]),
        ('bus', +1, [163, None, None, 164, 162, 165]),
        ('volt', +1, [169, 174, 170, 173, 168, 172]),
        ('bus', +1, [153, None, None, 154, 161, 152]),
        ('volt', +1, [160, 159, 157, 158, 156, 155])]),
    20: dict(row=120, band=(8718, 8923), f=796, z=820, cols=[
        ('send', +1, [218, 216, 225, 215, 217, 219]),
        ('recv', +1, [111, 120, 112, 121, 110, 101]),
        ('cur', -1, [82, 102, 99, 81, 88, 85]),
        ('bus', +1, [83, None, None, 100, 87, 86])]),
    22: dict(row=132, band=(9028, 9885), f=872, z=896, cols=[
        ('send', +1, [272, 270, 271, 269, 268, 267]),
        ('recv', +1, [283, 286, 290, 292, 291, 282]),
        ('cur', -1, [256, 234, 233, 242, 235, 236]),
        ('cur', -1, [273, 287, 289, 241, 237, 238]),
        ('load', -1, [None, None, 281, 280, 240, 239]),
        ('volt', +1, [284, 274, 285, 255, 254, 253]),
        ('bus', +1, [245, None, None, 288, 244, 252]),
        ('volt', +1, [275, 277, 276, 278, 249, 250]),
        ('cur', +1, [243, 251, 248, 279, 247, 246]),
        ('volt', +1, [307, 318, 306, 319, 305, 317]),
        ('bus', +1, [231, None, None, 293, 232, 308]),
        ('volt', +1, [321, 315, 314, 320, 311, 316]),
        ('cur', +1, [228, 226, 227, 304, 230, 309])]),
}

# The conditional entries: phase-3 rows, sending-bus phase-3 column of the other part, with their chain sums.
CONDITIONAL = {
    (106, 282): 'T[7964] - T[7757] + T[7754] + T[7694] - T[7679]',
    (107, 291): 'T[8004] + T[7754] + T[7844] + T[7829] + T[7694]',
    (118, 187): 'T[8270] - T[8335] - T[8248] + T[8250] + T[8250]',
    (119, 189): 'T[8446] + T[8427] + T[8250] + T[8409] + T[8409]',
    (124, 219): 'T[8882] - T[8754] - T[8733] + T[8724]',
    (125, 217): 'T[8908] + T[8759] + T[8724] + T[8783]',
    (136, 267): 'T[9764] - T[9085] + T[9087] + T[9087] - T[9085]',
    (137, 268): 'T[9835] + T[9087] + T[9444] + T[9444] + T[9087]',
}

# Entries whose whole form the layout gives.
GIVEN = {
    (102, 244): '-1.000000000000001 * T[7631] - 0.8660254037844383 * w[707] + w[708]',
    (102, 245): '2.000000000000001 * T[7631] + w[706]',
    (114, 133): 'T[8100]',
    (120, 111): 'T[8747] - T[8748] - T[8743] - T[8743] + T[8749] - 1.0',
}

BUS_D = {0: 2.000000000000001, 3: -1.7320508075688783, 4: -1.000000000000001, 5: 1.7320508075688776}
BUS_E = {0: 0.0, 3: 0.4999999999999997, 4: 0.8660254037844383, 5: 0.5000000000000003}
LOAD_U = {2: 0.4999999999999997, 3: 0.8660254037844386, 4: 0.5000000000000003, 5: -0.8660254037844383}
LOAD_V = {2: -0.8660254037844386, 3: 0.4999999999999997, 4: 0.8660254037844383, 5: 0.5000000000000003}
S3 = 0.8660254037844386
LINE_FLAGS = [4, 42, 80, 118, 156, 194, 232, 270, 308, 340, 384, 422, 454, 492, 530, 568, 606, 644, 682, 720, 758,
              796, 834, 872, 910, 948, 986, 1024, 1062, 1100, 1138, 1176, 1214, 1252, 1290, 1328, 1372]


class Group:
    def __init__(self, D, g, spec, mean, read, low=None):
        self.D, self.g, self.spec, self.mean = D, g, spec, mean
        self.low = low
        lo, hi = spec['band']
        band = list(range(lo, hi + 1))
        # unread temporaries first: where values coincide, the sum the assembly should read wins
        self.band = [k for k in band if k not in read] + [k for k in band if k in read]
        self.z = spec['z']
        V = D.T[self.band]
        self.V = V
        # atoms: a Z element of the line times one flag-conditioned admittance element (of any line), and the
        # chain's plain sums of such products; heads: the load terms and column sums built on them
        prods = []
        for f in LINE_FLAGS:
            y0 = f + 34 if f == 1328 else f + 28
            for n in range(4):
                yv = np.where(D.w[f] == 0.0, 0.0, D.w[y0 + n])
                for zz in range(4):
                    prods.append(D.w[self.z + zz] * yv)
        P = np.array(prods)
        self.atom = set()
        for n, k in enumerate(self.band):
            v = V[n]
            if not np.any(v != 0.0):
                continue
            d = np.minimum(np.abs(P - v[None, :]), np.abs(P + v[None, :])).max(axis=1)
            if d.min() <= 1e-15 * max(np.abs(v).max(), 1e-300):
                self.atom.add(k)
        for k in sorted(self.band):
            m = mean.get(k, '')
            refs = [int(x) for x in re.findall(r'\[(\d+)\]', m)]
            if refs and re.match(r'^(\(-1\) \* |-1 ?\* ?)?\[\d+\]( [-+] \[\d+\])*$', m) and all(
                    r in self.atom for r in refs):
                self.atom.add(k)
        self.sw = set(k for k in self.band if 'sw(' in mean.get(k, ''))
        self.head = set(k for k in self.band if k not in self.atom and k not in self.sw)

    # impedance element slots
    def zs(self, k, q):
        """(R slot, X slot) of Z_kq."""
        return (self.z, self.z + 1) if k == q else (self.z + 2, self.z + 3)

    def block(self, k, p, q, cp):
        """B(u) for a current of phase q, part cp, in the row of phase k, part p: (sign, slot)."""
        r, x = self.zs(k, q)
        if p == 0:
            return (1, r) if cp == 0 else (-1, x)
        return (1, x) if cp == 0 else (1, r)

    def temp_equal(self, v, exact=True):
        """A band temporary whose value is v at every case (bitwise where exact), unread ones first."""
        if exact:
            hit = np.all(self.V == v[None, :], axis=1)
        else:
            sc = np.maximum(np.abs(v).max(), 1e-300)
            hit = np.all(np.abs(self.V - v[None, :]) <= 1e-15 * sc, axis=1)
        idx = np.nonzero(hit)[0]
        if len(idx) == 0:
            return None
        return self.band[idx[0]]

    def neg_slot(self, slot):
        """The band temporary holding -1 times an impedance slot (the Part's negative elements)."""
        return self.temp_equal(-1.0 * self.D.w[slot])

    def scaled(self, c, sign, slot):
        """Term c * sign * w[slot] as (sign, text): a band temporary holding |c| w[slot] where the chain has one."""
        s = sign * (1 if c > 0 else -1)
        m = abs(c)
        if m == 1.0:
            return (s, 'w[%d]' % slot)
        t = self.temp_equal(m * self.D.w[slot])
        if t is not None:
            return (s, 'T[%d]' % t)
        return (s, '%s * w[%d]' % (lit(m), slot))


def join(terms):
    """[(sign, text)] -> 'a + b - c'."""
    out = ''
    for n, (s, t) in enumerate(terms):
        if n == 0:
            out = t if s > 0 else '-' + t
        else:
            out += (' + ' if s > 0 else ' - ') + t
    return out


def omp(D, i, y, G, maxterms=16, exclude=(), restarts=0):
    """omp_once, and where that fails, again with each of the best-correlated temporaries as the first term."""
    t = omp_once(D, i, y, G, maxterms, exclude)
    if t is not None or not restarts:
        return t
    sc = D.rowscale[i]
    A = G.V / sc[None, :]
    norms = np.sqrt((A * A).sum(axis=1))
    An = A / np.maximum(norms, 1e-300)[:, None]
    corr = np.abs(An @ (y / sc))
    for n in np.argsort(-corr)[:restarts]:
        if G.band[n] in exclude:
            continue
        t = omp_once(D, i, y, G, maxterms, exclude, first=int(n))
        if t is not None:
            return t
    return None


def omp_once(D, i, y, G, maxterms=16, exclude=(), first=None, subset=None, stop=1e-13):
    """Greedy sparse fit of y (row-scaled) by band temporaries with coefficients +-1, +-2, +-3: [(coef, k)]."""
    sc = D.rowscale[i]
    if subset is None:
        subset = [n for n, k in enumerate(G.band) if k not in exclude]
    if first is not None and first not in subset:
        subset = [first] + list(subset)
    A = G.V[subset] / sc[None, :]
    norms = np.sqrt((A * A).sum(axis=1))
    ok = norms > 1e-200
    An = np.where(ok[:, None], A / np.where(ok, norms, 1.0)[:, None], 0.0)
    yy = y / sc
    chosen = []
    r = yy.copy()
    if np.max(np.abs(r)) < 1e-13:
        return []
    for step in range(maxterms):
        corr = np.abs(An @ r)
        corr[chosen] = -1
        corr[~ok] = -1
        chosen.append(subset.index(first) if (step == 0 and first is not None) else int(np.argmax(corr)))
        cn, *_ = np.linalg.lstsq(An[chosen].T, yy, rcond=None)
        r = yy - An[chosen].T @ cn
        if np.max(np.abs(r)) < stop:
            break
    else:
        return None
    coef = cn / norms[chosen]
    out = []
    for c, idx in zip(coef, chosen):
        if abs(c) < 1e-9:
            continue
        cr = round(c)
        if cr == 0 or abs(c - cr) > 1e-6 or abs(cr) > 3:
            return None
        out.append((int(cr), G.band[subset[idx]]))
    return out


def volt_fit(D, i, y, G, heads=80):
    """Signed sum for a voltage column: atoms alone, else one head (load term or column sum) plus atoms."""
    atoms = [n for n, k in enumerate(G.band) if k in G.atom]
    t = omp_once(D, i, y, G, subset=atoms)
    if t is not None:
        return t
    if G.low is not None:
        t = heads_then_atoms(D, i, y, G, atoms)
        if t is not None:
            return t
    sc = D.rowscale[i]
    A = G.V / sc[None, :]
    norms = np.sqrt((A * A).sum(axis=1))
    An = A / np.maximum(norms, 1e-300)[:, None]
    corr = np.abs(An @ (y / sc))
    order = [n for n in np.argsort(-corr) if G.band[n] in G.head][:heads]
    for n in order:
        h = G.band[n]
        for s in (1, -1):
            t = omp_once(D, i, y - s * D.T[h], G, subset=atoms)
            if t is not None:
                return [(s, h)] + t
    for n in order[:8]:
        h = G.band[n]
        for s in (1, -1):
            r = y - s * D.T[h]
            corr2 = np.abs(An @ (r / sc))
            for n2 in [m for m in np.argsort(-corr2) if G.band[m] in G.head and m != n][:8]:
                h2 = G.band[n2]
                for s2 in (1, -1):
                    t = omp_once(D, i, r - s2 * D.T[h2], G, subset=atoms)
                    if t is not None:
                        return [(s, h), (s2, h2)] + t
    return None


def head_combos(L, i, y2, heads, tol=1e-11, keep=12, mults=(1,)):
    """Signed sets of up to three heads (each taken once, or three times where the chain holds the load's
    X-term without its factor 3) whose sum matches y2 where the admittance products vanish."""
    sc = L.D.rowscale[i]
    H = np.concatenate([m * L.V[heads] for m in mults]) / sc[None, :]
    mult = [m for m in mults for _ in heads]
    heads = list(heads) * len(mults)
    yy = y2 / sc
    found = []
    if np.max(np.abs(yy)) < tol:
        found.append((0.0, ()))
    for s1 in (1, -1):
        R = yy[None, :] - s1 * H
        m = np.abs(R).max(axis=1)
        for a in np.nonzero(m < tol)[0]:
            found.append((m[a], ((s1, a),)))
    for a in range(len(heads)):
        for s1 in (1, -1):
            r1 = yy - s1 * H[a]
            for s2 in (1, -1):
                m = np.abs(r1[None, :] - s2 * H).max(axis=1)
                m[:a + 1] = np.inf
                for b in np.nonzero(m < tol)[0]:
                    found.append((m[b], ((s1, a), (s2, b))))
    if len(found) < keep:
        # three heads: meet in the middle on a random projection, then the exact test
        u = np.random.RandomState(7).standard_normal(H.shape[1])
        ph = H @ u
        win = tol * np.abs(u).sum()
        n = len(heads)
        bi, ci = np.triu_indices(n, 1)
        for s2, s3 in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
            ps = s2 * ph[bi] + s3 * ph[ci]
            order = np.argsort(ps)
            pss = ps[order]
            for a in range(n):
                for s1 in (1, -1):
                    q = (yy - s1 * H[a]) @ u
                    lo = np.searchsorted(pss, q - win)
                    hi = np.searchsorted(pss, q + win)
                    for idx in order[lo:hi][:50]:
                        b, c = int(bi[idx]), int(ci[idx])
                        if a in (b, c):
                            continue
                        m = np.abs(yy - s1 * H[a] - s2 * H[b] - s3 * H[c]).max()
                        if m < tol:
                            found.append((m, ((s1, a), (s2, b), (s3, c))))
            if len(found) >= keep:
                break
    found.sort(key=lambda f: (len(f[1]), f[0]))
    out, seen = [], set()
    for _, combo in found:
        key = tuple(sorted((s, heads[n]) for s, n in combo))
        if key not in seen:
            seen.add(key)
            out.append([(s * mult[n], L.band[heads[n]]) for s, n in combo])
    return out[:keep * 4]


def heads_then_atoms(D, i, y, G, atoms):
    """The heads fitted where the admittances are small (their products vanish there), then the atoms."""
    L = G.low
    y2 = L.D.target(i, L.j) - L.delta
    heads = [n for n, k in enumerate(L.band) if k in G.head]
    for mults in ((1,), (1, 3)):
        for t in head_combos(L, i, y2, heads, mults=mults):
            r = y - sum((c * D.T[k] for c, k in t), np.zeros(D.ncases))
            a = omp_once(D, i, r, G, subset=atoms)
            if a is not None:
                return sorted(t, key=lambda ck: ck[1]) + a
    return None


def sum_text(terms):
    out = []
    for c, k in terms:
        if abs(c) == 3:
            out.append((1 if c > 0 else -1, '3.0 * T[%d]' % k))
        else:
            out += [(1 if c > 0 else -1, 'T[%d]' % k)] * abs(c)
    return out


def entry_forms(D, G, i, j, role, sign, comp):
    """Candidate texts for entry (i, j), best first."""
    g = G.spec
    k, p = (i - g['row']) // 2, (i - g['row']) % 2
    q, cp = comp // 2, comp % 2
    own = (q == k and cp == p)
    y = D.target(i, j)
    w = D.w
    if (i, j) in GIVEN:
        return [GIVEN[(i, j)]]
    if role == 'cur':
        s, slot = G.block(k, p, q, cp)
        s *= sign
        if s > 0:
            return ['w[%d]' % slot]
        t = G.neg_slot(slot)
        return ['T[%d]' % t] if t is not None else []
    if role == 'bus':
        cands = []
        t = G.temp_equal(y, exact=False)
        if t is not None and check(D, i, j, 'T[%d]' % t) <= TOL:
            cands.append('T[%d]' % t)
        gs, gslot = G.block(k, p, 0, 1)             # G = B(I[1, 1].im)
        hs, hslot = G.block(k, p, 1, 0)             # B(I[2, 1].re)
        hv = hs * w[hslot] - S3 * (gs * w[gslot])   # H
        ht = G.temp_equal(hv, exact=False)
        bs, bslot = G.block(k, p, q, cp)
        terms = []
        if ht is not None:
            dc = BUS_D[comp]
            terms.append((1 if dc > 0 else -1, '%s * T[%d]' % (lit(abs(dc)), ht)))
            if BUS_E[comp]:
                terms.append(G.scaled(BUS_E[comp], gs, gslot))
            terms.append((bs, 'w[%d]' % bslot))
            cands.append(join(terms))
        return cands
    if role == 'load':
        cands = []
        bs, bslot = G.block(k, p, q, cp)
        us, uslot = G.block(k, p, 0, 0)
        vs, vslot = G.block(k, p, 0, 1)
        terms = [(bs, 'w[%d]' % bslot), G.scaled(LOAD_U[comp], us, uslot), G.scaled(LOAD_V[comp], vs, vslot)]
        cands.append('-(%s)' % join(terms))
        return cands
    # voltage columns
    delta = 0.0
    if role == 'send' and own:
        delta = 1.0
    if role == 'recv' and own:
        delta = -1.0
    if (i, j) in CONDITIONAL:
        f = g['f']
        z = g['z']
        R_s, X_s, R_m, X_m = ['w[%d]' % (z + n) for n in range(4)]
        G_s, B_s, G_m, B_m = ['w[%d]' % (z + 4 + n) for n in range(4)]
        S = CONDITIONAL[(i, j)]
        if p == 0:
            return ['%s - (w[%d] == 0.0 ? 0.0 : (%s * %s + %s * %s) * 2.0 + %s * %s + %s * %s)' % (
                S, f, R_m, B_m, X_m, G_m, R_s, B_s, X_s, G_s)]
        return ['-((w[%d] == 0.0 ? 0.0 : (%s * %s + %s * %s) * (-2.0) - (%s * %s + %s * %s)) + %s)' % (
            f, R_m, B_m, X_m, G_m, R_s, B_s, X_s, G_s, S)]
    if role == 'send':
        return send_forms(D, G, i, j, k, p, q, cp, delta)
    cands = []
    if G.low is not None:
        G.low.j, G.low.delta = j, delta
    t = volt_fit(D, i, y - delta, G)
    if t is not None:
        text = join(sum_text(t)) if t else '0.0'
        if delta:
            text = (text + (' + 1.0' if delta > 0 else ' - 1.0')) if t else lit(delta)
        cands.append(text)
    return cands


def zy_block(D, G, k, p, r, cp):
    """The column block of (Z [Y])_kr for a column of phase r, part cp, row part p (flag applied)."""
    z = G.z
    w = D.w
    Rs, Xs, Rm, Xm, Gs, Bs, Gm, Bm = (w[z + n] for n in range(8))
    if k == r:
        re = Rs * Gs - Xs * Bs + 2 * (Rm * Gm - Xm * Bm)
        im = Rs * Bs + Xs * Gs + 2 * (Rm * Bm + Xm * Gm)
    else:
        re = Rs * Gm - Xs * Bm + Rm * Gs - Xm * Bs + Rm * Gm - Xm * Bm
        im = Rs * Bm + Xs * Gm + Rm * Bs + Xm * Gs + Rm * Bm + Xm * Gm
    on = w[G.spec['f']] != 0.0
    re, im = np.where(on, re, 0.0), np.where(on, im, 0.0)
    if p == 0:
        return re if cp == 0 else -im
    return im if cp == 0 else re


def send_forms(D, G, i, j, k, p, q, cp, delta):
    """Sending-bus columns: delta + P - D, P the chain's product sum and D its shunt-form sum of equal value."""
    x = zy_block(D, G, k, p, q, cp)
    sc = D.rowscale[i]
    cands = []
    # D: a flag-conditioned sum temporary of value +-x
    dts = []
    for n, kk in enumerate(G.band):
        m = G.mean.get(kk, '')
        if 'sw(' not in m:
            continue
        for s in (1, -1):
            if np.max(np.abs(s * G.V[n] - x) / sc) <= 1e-13 and np.any(G.V[n] != 0.0):
                dts.append((s, kk))
    for s, dk in dts:
        t = omp(D, i, s * D.T[dk], G, exclude=G.sw | G.head, restarts=40)
        if not t:
            continue
        S = join(sum_text(t))
        one = '1.0 ' if delta else ''
        if s > 0:
            text = ('1.0 + ' if delta else '') + '%s - T[%d]' % (S, dk)
        else:
            text = one + ('- ' if delta else '-') + '(%s)' % join([(1, 'T[%d]' % dk)] + sum_text(t))
        cands.append(text)
    return cands


def main():
    asm, out = sys.argv[1:3]
    D = Dump(sys.argv[3])
    others = [Dump(d) for d in sys.argv[4:]]
    mean = meanings(asm)
    # temporaries other rows read (this table's own reads do not count, so a re-run finds the same forms)
    own = set(range(102, 108)) | set(range(114, 126)) | set(range(132, 138))
    read = set()
    for line in open(os.path.join(DATA, 'assembly_reads.tsv')):
        f = line.rstrip('\n').split('\t')
        if f[0].isdigit():
            rows = set(int(r) for r in re.findall(r'\d+', f[2])) if len(f) > 2 else set()
            if not rows or rows - own:
                read.add(int(f[0]))
    # the entries still in closed form, and those this table already gives (the assembly may read them now)
    closed = set(closed_form_entries(asm))
    mine = os.path.join(DATA, 'forms_group17_22.tsv')
    if os.path.exists(mine):
        for line in open(mine):
            if line.strip() and not line.startswith('#'):
                i, j = line.split('\t')[:2]
                closed.add((int(i), int(j)))
    lines, left = [], []
    stats = {}
    for g, spec in GROUPS.items():
        L = Group(others[0], g, spec, mean, read) if others else None
        G = Group(D, g, spec, mean, read, low=L)
        if L is not None:
            L.head, L.atom, L.sw = G.head, G.atom, G.sw
        r0 = spec['row']
        for i in range(r0, r0 + 6):
            ents = []
            for role, sign, cols in spec['cols']:
                for comp, j in enumerate(cols):
                    if j is not None:
                        ents.append((j, role, sign, comp))
            for j, role, sign, comp in sorted(ents):
                if (i, j) not in closed:
                    continue
                best = None
                for text in entry_forms(D, G, i, j, role, sign, comp):
                    e = max([check(D, i, j, text)] + [check(O, i, j, text) for O in others])
                    if e <= TOL:
                        best = (text, e)
                        break
                print(i, j, role, best, flush=True, file=sys.stderr)
                st = stats.setdefault((g, role), [0, 0])
                if best:
                    st[0] += 1
                    lines.append('%d\t%d\t%s' % (i, j, best[0]))
                else:
                    st[1] += 1
                    left.append((i, j, role))
    with open(out, 'w') as fh:
        fh.write('# Entry forms of line groups 17, 19, 20 and 22 (rows 102-107, 114-125, 132-137):\n')
        fh.write('# row, column, C text over w, the groups\' chain temporaries and literal constants.\n')
        fh.write('# Written by find_forms_group17_22.py.\n')
        for line in lines:
            fh.write(line + '\n')
    for key in sorted(stats):
        print('group %d %-5s formed %4d left %4d' % (key + tuple(stats[key])))
    print('formed', len(lines), 'left', len(left))
    for e in left:
        print('left', *e)


if __name__ == '__main__':
    main()
