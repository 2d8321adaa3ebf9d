#!/usr/bin/python3
"""Entry forms of the line rows whose n-end current comes from a bus balance
(or, for the open-ended line, is a constant): rows 156-161 (VOKUS3_ZAVUNS3_0),
186-191 (GORPAS3_FIMRAS3_0), 198-203 (WOPMAS3_BEVROS3_0), 204-209
(WOPMAS3_KUVRAS3_0) and 210-215 (KFN__S3_MIRTOKS3_0).

Each entry is built from the rows' own rule over the chain's temporaries of
the group's range, the line's impedance slots in w and literal constants:
- line end currents: the impedance slot itself, or the chain temporary that
  holds its negation;
- bus current components 1, 4, 5 and 6 (on which the computed components 2
  and 3 depend): the chain temporary holding the whole entry where the chain
  has one (rows 156-161), else the impedance slots, the chain's
  A = z3 - 0.8660254037844386 z2 of the row and the chain's scaled elements
  (written out as constant times slot where the chain holds none);
- the load current components 3 to 6 of ZAVUND (rows 156-161):
  -(z_m + c1 z_1 + c2 z_2) over the slots and the chain's scaled elements,
  c1 and 1 summed into one factor where z_m and z_1 are one element;
- voltage columns the chain's tables do not label (row 186's DWEKAS3 columns
  219 and 225, row 199's n.V columns): the signed sum of the six products of
  an impedance element with a flagged shunt element of the one line whose
  shunt carries that voltage;
- the p-end cross entries of the phase-3 rows: the chain's product sum
  through p.I (the one its tables label, else the first sum of the group's
  range equal to the line's own shunt term in every case) and the
  written-out flag term.
Every form is checked against the dual-number Jacobian of a dump (40 cases,
worst row-scaled error <= 1e-12) before it is written.

Run from models/oskaril/jacobian, with a python3 that has numpy:
    python3 find_forms_group31_35.py DUMPDIR [positions/forms_group31_35.tsv]
DUMPDIR holds case*.bin files as the dump tool writes them (w, modelTemps,
the chain's matrix and the dual-number matrix of each case).
"""
import glob
import os
import re
import sys

import numpy as np

from entryformdump import DATA, Dump, check

N = 354
TOL = 1e-12


def chain_defs(folder):
    defs = {}
    for f in sorted(glob.glob(os.path.join(folder, 'jacobianchunk*.cpp'))):
        for line in open(f):
            m = re.match(r'\s*T\[(\d+)\] = (.*);\s*$', line)
            if m:
                defs[int(m.group(1))] = m.group(2)
    return defs


def flagged(defs):
    """k -> (sign, slot) for chain temporaries (F == 0 ? 0 : (+-w[slot]))."""
    out = {}
    for k, t in defs.items():
        m = re.fullmatch(r'\(w\[(\d+)\] == 0\.0 \? 0\.0 : \((-?)\(?w\[(\d+)\]\)?\)\)', t)
        if m:
            out[k] = (-1 if m.group(2) else 1, int(m.group(3)))
    return out


def products(defs, lo, hi, fl):
    """(zslot, sign, yslot) -> k for band temporaries w[zslot] * T[f], T[f] = sign * F * w[yslot]."""
    out = {}
    for k in range(lo, hi + 1):
        m = re.fullmatch(r'w\[(\d+)\] \* T\[(\d+)\]', defs.get(k, ''))
        if m and int(m.group(2)) in fl:
            s, y = fl[int(m.group(2))]
            out.setdefault((int(m.group(1)), s, y), k)
    return out


def scaled(defs, lo, hi):
    """(constant text, slot) -> k for band temporaries c * w[slot]."""
    out = {}
    for k in range(lo, hi + 1):
        m = re.fullmatch(r'(\d\.\d+) \* w\[(\d+)\]', defs.get(k, ''))
        if m:
            out.setdefault((m.group(1), int(m.group(2))), k)
    return out


def negated(defs, lo, hi):
    """slot -> k for band temporaries (-1.0) * w[slot]."""
    out = {}
    for k in range(lo, hi + 1):
        m = re.fullmatch(r'\(?-1\.0\)? \* w\[(\d+)\]', defs.get(k, ''))
        if m:
            out.setdefault(int(m.group(1)), k)
    return out


def cross_labels(folder):
    """(i, j) -> (temporary, kind) of the p-end cross entries the positions tables label
    'T - g(+Im C33)' (kind '-') or '-(T - g(...))' / '-(T + (-g(...)))' (kind '+')."""
    out = {}
    for path in sorted(glob.glob(os.path.join(DATA, 'chunks_*.tsv'))):
        for line in open(path):
            f = line.rstrip('\n').split('\t')
            if len(f) < 2 or not f[0].isdigit():
                continue
            for m in re.finditer(r'entry \((\d+), (\d+)\) = ([^;]*g\(\+Im C33\)[^;]*)', f[1]):
                body = m.group(3).strip()
                kind = '-' if body == 'T - g(+Im C33)' else '+'
                out[(int(m.group(1)), int(m.group(2)))] = (int(f[0]), kind)
    return out


# Line data: b (flag slot), z (R_s slot), the chain range of the rows, the column tables
# (quantity, columns of components 1..6, family, sign of the quantity in I_s or the line
# whose shunt carries the voltage).
GROUPS = {
    26: dict(rows=range(156, 162), b=1024, z=1048, band=(10210, 11173), qs=[
        ([196, 194, 223, 188, 195, 222], 'e', None),
        ([191, 193, 190, 192, 189, 187], 'd', None),
        ([182, 180, 181, 179, 178, 186], 'd', None),
        ([183, 175, 171, 184, 167, 185], 'd', None),
        ([169, 174, 170, 173, 168, 172], 'd', None),
        ([160, 159, 157, 158, 156, 155], 'd', None),
        ([210, 208, 224, 209, 211, 221], 'd', None),
        ([25, 40, 29, 125, 128, 27], 'a', -1),
        ([131, 32, 34, 36, 135, 177], 'a', +1),
        ([38, 39, 147, 138, 146, 140], 'a', +1),
        ([143, 142, 148, 144, 145, 139], 'a', +1),
        ([None, None, 151, 150, 149, 141], 'c', None),
        ([133, None, None, 166, 134, 176], 'b', None),
        ([163, None, None, 164, 162, 165], 'b', None),
        ([153, None, None, 154, 161, 152], 'b', None)],
        A=[10215, 10222, 10740, 10747, 11014, 11017]),
    31: dict(rows=range(186, 192), b=1214, z=1238, band=(13922, 14184), qs=[
        ([210, 208, 224, 209, 211, 221], 'e', None),
        ([213, 207, 206, 214, 212, 220], 'd', None),
        ([218, 216, 225, 215, 217, 219], 'd', 492),
        ([199, 24, 197, 58, 42, 203], 'a', +1),
        ([52, 55, 46, 59, 43, 49], 'a', -1),
        ([200, None, None, 201, 198, 202], 'b', None)],
        A=[13925, 13992, 14044, 14086, 14129, 14158]),
    33: dict(rows=range(198, 204), b=1290, z=1314, band=(14281, 14525), qs=[
        ([183, 175, 171, 184, 167, 185], 'e', None),
        ([169, 174, 170, 173, 168, 172], 'd', None),
        ([160, 159, 157, 158, 156, 155], 'd', 1328),
        ([153, None, None, 154, 161, 152], 'b', None)],
        A=[14281, 14360, 14419, 14453, 14484, 14504]),
    34: dict(rows=range(204, 210), b=1328, z=1358, band=(14533, 14618), qs=[
        ([169, 174, 170, 173, 168, 172], 'e', None),
        ([160, 159, 157, 158, 156, 155], 'd', 1328)],
        A=None),
    35: dict(rows=range(210, 216), b=1372, z=1396, band=(14619, 14853), qs=[
        ([283, 286, 290, 292, 291, 282], 'e', None),
        ([307, 318, 306, 319, 305, 317], 'd', None),
        ([321, 315, 314, 320, 311, 316], 'd', 4),
        ([228, 226, 227, 304, 230, 309], 'a', -1),
        ([231, None, None, 293, 232, 308], 'b', None)],
        A=[14620, 14685, 14733, 14766, 14798, 14826]),
}

# Groups whose chain holds the whole bus-current entries.
WHOLE_B = {26}

# Voltage entries whose product sums the chain's tables do not label: formed here.
OWN_VOLTAGE_ENTRIES = {(186, 219), (186, 225)} | {(199, j) for j in range(155, 161)}

# Line records of the shunts: b -> slot of G_s (G_s, B_s, G_m, B_m follow).
SHUNT = {492: 520, 1328: 1362, 4: 32}


def zrow(k, z):
    """Row k (1..6) of the real form of the impedance: six (sign, slot)."""
    pr, im = (k - 1) // 2, (k - 1) % 2
    Rs, Xs, Rm, Xm = z, z + 1, z + 2, z + 3
    out = []
    for m in range(6):
        own = m // 2 == pr
        R, X = (Rs, Xs) if own else (Rm, Xm)
        if im == 0:
            out.append((1, R) if m % 2 == 0 else (-1, X))
        else:
            out.append((1, X) if m % 2 == 0 else (1, R))
    return out


def ycol(x, y0):
    """Column x (component 1..6) of the real form of a shunt admittance: six (sign, slot)."""
    pr, im = (x - 1) // 2, (x - 1) % 2
    out = []
    for m in range(6):
        own = m // 2 == pr
        G, B = (y0, y0 + 1) if own else (y0 + 2, y0 + 3)
        if im == 0:
            out.append((1, G) if m % 2 == 0 else (1, B))
        else:
            out.append((-1, B) if m % 2 == 0 else (1, G))
    return out


class Forms:
    def __init__(self, folder, dump):
        self.dump = dump
        self.defs = chain_defs(folder)
        self.fl = flagged(self.defs)
        self.cross = cross_labels(folder)

    def term(self, g, sign, slot, first):
        """sign * w[slot] as the first term of an entry or a further term."""
        if sign > 0:
            return 'w[%d]' % slot if first else ' + w[%d]' % slot
        neg = negated(self.defs, *GROUPS[g]['band']).get(slot)
        if first:
            return 'T[%d]' % neg if neg is not None else '-w[%d]' % slot
        return ' - w[%d]' % slot

    def family_a(self, g, k, m, sigma):
        s, slot = zrow(k, GROUPS[g]['z'])[m - 1]
        return self.term(g, -sigma * s, slot, True)

    def scaled_term(self, g, c, sign, slot):
        """+ or - c * w[slot], the chain's scaled element where it holds one."""
        k = scaled(self.defs, *GROUPS[g]['band']).get((c, slot))
        body = 'T[%d]' % k if k is not None else '%s * w[%d]' % (c, slot)
        return (' + ' if sign > 0 else ' - ') + body

    def whole_b(self, g, k, comp):
        """The chain temporary that holds the whole bus-current entry (it reads the row's A
        with the component's constant), or None."""
        A = 'T[%d]' % GROUPS[g]['A'][k - 1]
        c = {1: '2.000000000000001 * ', 4: '1.7320508075688783 * ', 5: '1.000000000000001 * ',
             6: '1.7320508075688776 * '}[comp]
        lo, hi = GROUPS[g]['band']
        for t in range(lo, hi + 1):
            if c + A in self.defs.get(t, '') and '==' not in self.defs[t]:
                return 'T[%d]' % t
        return None

    def family_b(self, g, k, comp):
        z = zrow(k, GROUPS[g]['z'])
        A = 'T[%d]' % GROUPS[g]['A'][k - 1]
        if g in WHOLE_B:
            whole = self.whole_b(g, k, comp)
            if whole is not None:
                return whole
        s2, e2 = z[1]
        if comp == 1:
            s1, e1 = z[0]
            return self.term(g, s1, e1, True) + ' + 2.000000000000001 * ' + A
        lead = {4: (' - 1.7320508075688783 * ', '0.4999999999999997'),
                5: (' - 1.000000000000001 * ', '0.8660254037844383'),
                6: (' + 1.7320508075688776 * ', '0.5000000000000003')}[comp]
        s, e = z[comp - 1]
        return self.term(g, s, e, True) + lead[0] + A + self.scaled_term(g, lead[1], s2, e2)

    def family_c(self, g, k, comp):
        """-(z_km + c1 z_k1 + c2 z_k2) for component comp (3..6) of the load current; where
        z_km and z_k1 are one element their factors are summed into one constant."""
        z = zrow(k, GROUPS[g]['z'])
        c1, c2 = {3: (('+', '0.4999999999999997'), ('-', '0.8660254037844386')),
                  4: (('+', '0.8660254037844386'), ('+', '0.4999999999999997')),
                  5: (('+', '0.5000000000000003'), ('+', '0.8660254037844383')),
                  6: (('-', '0.8660254037844383'), ('+', '0.5000000000000003'))}[comp]
        sm, em = z[comp - 1]
        s1, e1 = z[0]
        s2, e2 = z[1]
        if (sm, em) == (s1, e1):
            merged = {'0.5000000000000003': '1.5000000000000004', '0.4999999999999997': '1.4999999999999998'}[c1[1]]
            text = ('%s * w[%d]' if sm > 0 else '-%s * w[%d]') % (merged, em)
        else:
            text = self.term(g, sm, em, True)
            text += self.scaled_term(g, c1[1], s1 if c1[0] == '+' else -s1, e1)
        text += self.scaled_term(g, c2[1], s2 if c2[0] == '+' else -s2, e2)
        return '-(%s)' % text

    def family_d_single(self, g, k, x, line):
        """-sum_m z_km * F * Y(line)[m][x]: six products of the group's band, signed."""
        prods = products(self.defs, *GROUPS[g]['band'], self.fl)
        z = zrow(k, GROUPS[g]['z'])
        y = ycol(x, SHUNT[line])
        text = ''
        for (sz, ez), (sy, ey) in zip(z, y):
            # the product with the element as the admittance column holds it, else its negation
            sp = sy if (ez, sy, ey) in prods else -sy
            kp = prods[(ez, sp, ey)]
            s = -sz * sy * sp
            if not text:
                text = ('T[%d]' if s > 0 else '-T[%d]') % kp
            else:
                text += (' + T[%d]' if s > 0 else ' - T[%d]') % kp
        return text

    def shunt_error(self, g, k):
        """Worst error of T[k] against the line's own shunt term K, relative to K's size: the
        cross entries are 0 up to rounding, so the row-scaled check cannot tell their sums."""
        b, z = GROUPS[g]['b'], GROUPS[g]['z']
        w, T = self.dump.w, self.dump.T
        Rs, Xs, Rm, Xm, Gs, Bs, Gm, Bm = [w[z + n] for n in range(8)]
        K = np.where(w[b] != 0.0, (Rm * Bm + Xm * Gm) * 2.0 + Rs * Bs + Xs * Gs, 0.0)
        return float(np.abs(T[k] - K).max()) / max(float(np.abs(K).max()), 1e-300)

    def shunt_sum(self, g):
        """Where the tables label no sum for a cross entry: the first chain sum of the group's
        range (not a flag test) equal in value to the line's own shunt term K at every case."""
        lo, hi = GROUPS[g]['band']
        for k in range(lo, hi + 1):
            t = self.defs.get(k)
            if t and '==' not in t and '+' in t and self.shunt_error(g, k) <= TOL:
                return k
        raise LookupError('no shunt sum for group %d' % g)

    def cross_entry(self, g, i, j):
        """S - K (row 6g+4) and -(K' + S') (row 6g+5), K written out under the line's flag."""
        b, z = GROUPS[g]['b'], GROUPS[g]['z']
        Rs, Xs, Rm, Xm = z, z + 1, z + 2, z + 3
        Gs, Bs, Gm, Bm = z + 4, z + 5, z + 6, z + 7
        prod = '(w[%d] * w[%d] + w[%d] * w[%d])' % (Rm, Bm, Xm, Gm)
        selfp = 'w[%d] * w[%d] + w[%d] * w[%d]' % (Rs, Bs, Xs, Gs)
        if (i, j) in self.cross:
            k, _ = self.cross[(i, j)]
            if self.shunt_error(g, k) > TOL:
                raise ValueError('T[%d], labelled for (%d, %d), is not the shunt sum' % (k, i, j))
        else:
            k = self.shunt_sum(g)
        if (i - GROUPS[g]['rows'][0]) == 4:
            K = '(w[%d] == 0.0 ? 0.0 : %s * 2.0 + %s)' % (b, prod, selfp)
            return 'T[%d] - %s' % (k, K)
        K1 = '(w[%d] == 0.0 ? 0.0 : %s * (-2.0) - (%s))' % (b, prod, selfp)
        return '-(%s + T[%d])' % (K1, k)

    def group(self, g):
        G = GROUPS[g]
        out = {}
        p0 = G['qs'][0][0]
        for i in G['rows']:
            k = i - G['rows'][0] + 1
            for cols, fam, extra in G['qs']:
                for m, j in enumerate(cols, 1):
                    if j is None:
                        continue
                    if fam == 'a':
                        out[(i, j)] = self.family_a(g, k, m, extra)
                    elif fam == 'b':
                        out[(i, j)] = self.family_b(g, k, m)
                    elif fam == 'c':
                        out[(i, j)] = self.family_c(g, k, m)
                    elif fam == 'd' and (i, j) in OWN_VOLTAGE_ENTRIES:
                        out[(i, j)] = self.family_d_single(g, k, m, extra)
            if k == 5:
                out[(i, p0[5])] = self.cross_entry(g, i, p0[5])
            if k == 6:
                out[(i, p0[4])] = self.cross_entry(g, i, p0[4])
        return out


GROUP_ORDER = (26, 31, 33, 34, 35)


def main():
    dump = sys.argv[1]
    dest = sys.argv[2] if len(sys.argv) > 2 else os.path.join(DATA, 'forms_group31_35.tsv')
    D = Dump(dump)
    F = Forms('.', D)
    lines, bad = [], []
    for g in GROUP_ORDER:
        for (i, j), text in sorted(F.group(g).items()):
            e = check(D, i, j, text)
            if e <= TOL:
                lines.append('%d\t%d\t%s' % (i, j, text))
            else:
                bad.append((i, j, e, text))
    with open(dest, 'w') as f:
        f.write('# Rows 156-161, 186-191 and 198-215: line rows whose n-end current comes from a bus balance.\n')
        f.write('# Written by find_forms_group31_35.py; each form checked against the dual-number Jacobian.\n')
        for l in lines:
            f.write(l + '\n')
    print('%d forms written to %s, %d failed the check' % (len(lines), dest, len(bad)))
    for b in bad:
        print('  (%d, %d) error %.3g: %s' % b)


if __name__ == '__main__':
    main()
