#!/usr/bin/env python3
"""Generates the assembly of the network Jacobian: jacobianassembly.cpp (the
106 final temporaries and the calls of the row stretches, in row order),
jacobianassembly.h and jacobianassembly1..11.cpp (the row stretches, split
into files of bounded size; generated/tables/assembly_files.txt lists them).

Run from this folder (--forms FILE also writes every chain form with its
state, for checking against the model). assembly_chain.py reads the chain
back, assembly_forms.py gives each entry's chain form and
assembly_network.py the network's layout. Each entry reads the
chain's temporaries as its row family's rule lays them out: the plain line
rows by their chain sums and direct terms (found by their polynomials in the
line's slots), the entries that the positions tables write out, the load,
slack and worked line rows at the indices the layout gives, the node-balance
and machine sums as the one temporary of equal polynomial. The links are
taken from chainlinks as data: an entry whose temporaries lie in a link
that still passes through (no store) keeps its closed form until that link
is emitted, as does an entry listed in CHAIN_FORM_FAULTS. The closed forms
compose the torn part's substitutions (line end currents from the shunt
relations and the node balances, the junction voltage, the node and load
currents of the load relations) as linear forms over the iteration
variables; the census checks the written pattern against the fixed pattern
of 10,220 positions. The machine rows' powers and the conditional entries
follow their written-out forms. generated/tables/assembly_reads.tsv lists every
temporary the assembly reads.
"""

import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import oskarilfiles  # noqa: E402
oskarilfiles.stops_in_one_line()

from assembly_chain import DATA, FINAL_SUMS, FIRST_CHUNK_TEMP, GENERATED, LAST_CHUNK_TEMP, link_of
from assembly_forms import EntryChoice
from assembly_network import (A2I, A2R, AI, AR, BUS_B, BUS_C, BUS_I_A, BUS_V, BY_B, INV_M2, LINES, NODE_ENDS,
                              TV, lit, shunt_q)

LD = 354

# ---------------------------------------------------------------------------
# Values: a float is a constant, a str a C++ expression or local name.


def txt(v):
    return lit(v) if isinstance(v, float) else v


class Func:
    """One generated function: locals in creation order, then the stores."""

    def __init__(self, name):
        self.name = name
        self.lines = []
        self.count = 0
        self.memo = {}
        self.negmap = {}

    def local(self, expr):
        key = ('expr', expr)
        if key in self.memo:
            return self.memo[key]
        self.count += 1
        name = 'v%d' % self.count
        self.lines.append('    const double %s = %s;' % (name, expr))
        self.memo[key] = name
        return name

    def add(self, a, b):
        if isinstance(a, float) and isinstance(b, float):
            return a + b
        if isinstance(a, float) and a == 0.0:
            return b
        if isinstance(b, float) and b == 0.0:
            return a
        return self.local('%s + %s' % (txt(a), txt(b)))

    def sub(self, a, b):
        if isinstance(a, float) and isinstance(b, float):
            return a - b
        if isinstance(b, float) and b == 0.0:
            return a
        if isinstance(a, float) and a == 0.0:
            return self.neg(b)
        return self.local('%s - %s' % (txt(a), txt(b)))

    def neg(self, a):
        if isinstance(a, float):
            return -a
        if a in self.negmap:
            return self.negmap[a]
        return self.local('-%s' % a)

    def mul(self, a, b):
        if isinstance(a, float) and isinstance(b, float):
            return a * b
        if isinstance(a, float):
            a, b = b, a
        if isinstance(b, float):
            if b == 0.0:
                return 0.0
            if b == 1.0:
                return a
            if b == -1.0:
                return self.neg(a)
        return self.local('%s * %s' % (txt(a), txt(b)))

    def total(self, terms):
        acc = 0.0
        for t in terms:
            acc = self.add(acc, t)
        return acc


# Linear forms: dict column -> value; a quantity is a list of six forms.

def lf_add(f, a, b):
    out = dict(a)
    for k, v in b.items():
        out[k] = f.add(out[k], v) if k in out else v
    return {k: v for k, v in out.items() if not (isinstance(v, float) and v == 0.0)}


def lf_scale(f, a, s):
    out = {}
    for k, v in a.items():
        r = f.mul(v, s)
        if not (isinstance(r, float) and r == 0.0):
            out[k] = r
    return out


def vadd(f, x, y):
    return [lf_add(f, x[i], y[i]) for i in range(6)]


def vsub(f, x, y):
    return [lf_add(f, x[i], lf_scale(f, y[i], -1.0)) for i in range(6)]


def vneg(f, x):
    return [lf_scale(f, x[i], -1.0) for i in range(6)]


ZERO6 = [dict() for _ in range(6)]


def lincomb(f, terms):
    """Sum of coefficient * form over (coefficient, form) pairs, per column."""
    cols = {}
    for c, form in terms:
        if isinstance(c, float) and c == 0.0:
            continue
        for k, v in form.items():
            cols.setdefault(k, []).append(f.mul(c, v))
    out = {}
    for k in sorted(cols):
        r = f.total(cols[k])
        if not (isinstance(r, float) and r == 0.0):
            out[k] = r
    return out


def phase_apply(f, m, x):
    """Phase matrix m = (self.re, self.im, mutual.re, mutual.im) on x."""
    sre, sim, mre, mim = m
    out = []
    for p in range(3):
        re_terms, im_terms = [], []
        for q in range(3):
            cre, cim = (sre, sim) if p == q else (mre, mim)
            re_terms += [(cre, x[2 * q]), (f.neg(cim), x[2 * q + 1])]
            im_terms += [(cim, x[2 * q]), (cre, x[2 * q + 1])]
        out += [lincomb(f, re_terms), lincomb(f, im_terms)]
    return out


def cmul_form(f, c, xr, xi):
    """(c.re + j c.im) * (xr + j xi) for constant complex c and forms."""
    cr, ci = c
    return (lincomb(f, [(cr, xr), (-ci, xi)]), lincomb(f, [(cr, xi), (ci, xr)]))


def var_form(cols):
    return [({c: 1.0} if c is not None else {}) for c in cols]


class Net:
    """Linear forms of the network's quantities within one function."""

    def __init__(self, f):
        self.f = f
        self.memo = {}

    def gated_y(self, line):
        f = self.f
        return tuple(f.local('(w[%d] == 0.0 ? 0.0 : w[%d])' % (line.b, line.y + k)) for k in range(4))

    def z(self, line):
        return tuple('w[%d]' % (line.z + k) for k in range(4))

    def V(self, node):
        key = ('V', node)
        if key not in self.memo:
            if node == 'VIRP':
                vt = self.V('TIRKOS3')
                it = self.I('TIRKOS3')
                inner = vsub(self.f, it, phase_apply(self.f, self.gated_y(TV), vt))
                self.memo[key] = vsub(self.f, vt, phase_apply(self.f, self.z(TV), inner))
            else:
                self.memo[key] = var_form(BUS_V[node][1])
        return self.memo[key]

    def end_current(self, line, end):
        key = ('end', line.b, end)
        if key in self.memo:
            return self.memo[key]
        f = self.f
        if end == 'n' and line.ncols is not None:
            r = var_form(line.ncols)
        elif end == 'n' and line.const_n:
            r = ZERO6
        elif line.solved == end:
            node = line.p if end == 'p' else line.n
            r = self.I(node) if node != 'VIRP' else ZERO6
            for other, oend in NODE_ENDS[node]:
                if other is line and oend == end:
                    continue
                r = vsub(f, r, self.end_current(other, oend))
        else:
            other = 'n' if end == 'p' else 'p'
            shunt = phase_apply(f, self.gated_y(line), vadd(f, self.V(line.p), self.V(line.n)))
            r = vsub(f, shunt, self.end_current(line, other))
        self.memo[key] = r
        return r

    # Load relation: derivatives of the positive-sequence load current J1
    # (constant powers) with respect to the six voltage components.
    def dJ1(self, bus):
        key = ('dJ1', bus)
        if key in self.memo:
            return self.memo[key]
        f = self.f
        vs = BUS_V[bus][0]
        v = ['w[%d]' % (vs + k) for k in range(6)]
        ur = f.local('%s - 0.4999999999999998 * %s - 0.8660254037844387 * %s + 0.8660254037844384 * %s - '
                     '0.5000000000000003 * %s' % (v[0], v[2], v[3], v[5], v[4]))
        ui = f.local('%s + 0.8660254037844387 * %s - 0.4999999999999998 * %s - 0.5000000000000003 * %s - '
                     '0.8660254037844384 * %s' % (v[1], v[2], v[3], v[5], v[4]))
        if bus == 'MURVES3':
            s9 = f.local('T[767] * 0.1111111111111111')
            jr = f.local('T[765] * %s' % s9)
            ji = f.local('T[770] * %s' % s9)
        else:
            if bus in BUS_I_A:
                base = vs + 6
                L = [f.local('-w[%d]' % (base + k)) for k in range(6)]
            elif bus in BUS_B:
                base = BUS_B[bus][0]
                L = ['w[%d]' % (base + k) for k in range(6)]
            else:
                icols, lre, _ = BUS_C[bus]
                base = vs + 6
                L = ['w[%d]' % lre, f.local('-w[%d]' % (base + 1)), 'w[%d]' % (lre + 1),
                     f.local('-w[%d]' % (base + 3)), 'w[%d]' % (lre + 2), f.local('-w[%d]' % (base + 5))]
            # J1 = (L1 + a L2 + a^2 L3) / 3
            jr = f.local('(%s + -0.4999999999999998 * %s - 0.8660254037844387 * %s + -0.5000000000000003 * %s '
                         '+ 0.8660254037844384 * %s) * 0.3333333333333333' % (L[0], L[2], L[3], L[4], L[5]))
            ji = f.local('(%s + -0.4999999999999998 * %s + 0.8660254037844387 * %s + -0.5000000000000003 * %s '
                         '- 0.8660254037844384 * %s) * 0.3333333333333333' % (L[1], L[3], L[2], L[5], L[4]))
        s = f.local('T[%d] * 0.1111111111111111' % INV_M2[bus])
        kr = f.local('-(%s * %s - %s * %s) * %s' % (jr, ur, ji, ui, s))
        ki = f.local('-(%s * %s + %s * %s) * %s' % (jr, ui, ji, ur, s))
        conj_du = [(1.0, 0.0), (0.0, -1.0), (AR, -AI), (-AI, -AR), (A2R, -A2I), (-A2I, -A2R)]
        dphi, dpsi = [], []
        for cr, ci in conj_du:
            dphi.append(f.total([f.mul(kr, cr), f.mul(ki, -ci)]))
            dpsi.append(f.total([f.mul(kr, ci), f.mul(ki, cr)]))
        self.memo[key] = (dphi, dpsi)
        return dphi, dpsi

    def vform(self, bus, coeffs):
        """Linear form sum over the bus's voltage components of coeffs[k]."""
        cols = BUS_V[bus][1]
        return {cols[k]: coeffs[k] for k in range(6) if not (isinstance(coeffs[k], float) and coeffs[k] == 0.0)}

    def load_current(self, bus):
        """The load current L (positive into the load) as six forms."""
        key = ('L', bus)
        if key in self.memo:
            return self.memo[key]
        f = self.f
        if bus in BUS_I_A:
            r = vneg(f, self.I(bus))
        elif bus in BUS_B:
            _, lcols, _, _ = BUS_B[bus]
            dphi, dpsi = self.dJ1(bus)
            # L1 = 3 J1 - a L2 - a^2 L3
            c1 = {lcols[0]: 0.4999999999999997, lcols[1]: 0.8660254037844386,
                  lcols[2]: 0.5000000000000003, lcols[3]: -0.8660254037844383}
            c2 = {lcols[0]: -0.8660254037844386, lcols[1]: 0.4999999999999997,
                  lcols[2]: 0.8660254037844383, lcols[3]: 0.5000000000000003}
            l1r = lf_add(f, c1, self.vform(bus, [f.mul(3.0, d) for d in dphi]))
            l1i = lf_add(f, c2, self.vform(bus, [f.mul(3.0, d) for d in dpsi]))
            r = [l1r, l1i] + var_form([lcols[0], lcols[1], lcols[2], lcols[3]])
        elif bus in BUS_C:
            icols, _, l3col = BUS_C[bus]
            dphi, dpsi = self.dJ1(bus)
            # imaginary parts are minus the bus current's; L2.re from the
            # imaginary part of the relation, then L1.re from the real part
            l1i, l2i, l3i = {icols[0]: -1.0}, {icols[1]: -1.0}, {icols[2]: -1.0}
            l3r = {l3col: 1.0}
            l2r = lincomb(f, [(-1.0 / AI, l1i), (-AR / AI, l2i), (-A2I / AI, l3r), (-A2R / AI, l3i)])
            l2r = lf_add(f, l2r, self.vform(bus, [f.mul(3.0 / AI, d) for d in dpsi]))
            l1r = lincomb(f, [(-AR, l2r), (AI, l2i), (-A2R, l3r), (A2I, l3i)])
            l1r = lf_add(f, l1r, self.vform(bus, [f.mul(3.0, d) for d in dphi]))
            r = [l1r, l1i, l2r, l2i, l3r, l3i]
        else:
            # a bus of no class above (MURVES3): the n.I of the lines whose p
            # end it is, less their shunt currents
            r = ZERO6
            for line in (l for l in LINES if l.p == bus):
                shunt = phase_apply(f, self.gated_y(line), vadd(f, self.V(line.p), self.V(line.n)))
                r = vadd(f, r, vsub(f, var_form(line.ncols), shunt))
        self.memo[key] = r
        return r

    def I(self, node):
        """The node current (what the bus's components feed into the node)."""
        key = ('I', node)
        if key in self.memo:
            return self.memo[key]
        f = self.f
        if node in BUS_I_A:
            cols = BUS_I_A[node]
            dphi, dpsi = self.dJ1(node)
            d2 = [f.mul(6.0000000000000036, d) for d in dphi]
            d1 = [f.total([f.mul(-0.8660254037844386, d2[k]), f.mul(-3.0, dpsi[k])]) for k in range(6)]
            c0, c3, c4, c5 = cols[0], cols[3], cols[4], cols[5]
            i1im = {c0: -1.7320508075688779, c3: 2.0000000000000004, c4: 1.7320508075688779, c5: -0.9999999999999999}
            i2re = {c0: 2.000000000000001, c3: -1.7320508075688783, c4: -1.000000000000001, c5: 1.7320508075688776}
            r = [{c0: 1.0}, lf_add(f, i1im, self.vform(node, d1)), lf_add(f, i2re, self.vform(node, d2)),
                 {c3: 1.0}, {c4: 1.0}, {c5: 1.0}]
        elif node in BUS_B:
            _, _, _, mcols = BUS_B[node]
            r = vneg(f, vadd(f, self.load_current(node), var_form(mcols)))
        elif node in BUS_C:
            icols, _, _ = BUS_C[node]
            L = self.load_current(node)
            r = [lf_scale(f, L[0], -1.0), {icols[0]: 1.0}, lf_scale(f, L[2], -1.0), {icols[1]: 1.0},
                 lf_scale(f, L[4], -1.0), {icols[2]: 1.0}]
        else:
            raise KeyError(node)
        self.memo[key] = r
        return r


# ---------------------------------------------------------------------------
# Row families. Each returns {row: [(column, code)]}, code being the value
# (or a statement block for the powered entries).

def store(i, j):
    return 'jac[%d + %d * %d]' % (i, LD, j)


def rows_from_forms(f, first, forms):
    rows = {}
    for k, form in enumerate(forms):
        rows[first + k] = [(j, txt(form[j])) for j in sorted(form)]
    return rows


def line_group(f, g):
    line = LINES[g]
    net = Net(f)
    vp, vn = net.V(line.p), net.V(line.n)
    main = vsub(f, vsub(f, vp, vn), phase_apply(f, net.z(line), net.end_current(line, 'p')))
    direct = phase_apply(f, net.z(line), phase_apply(f, net.gated_y(line), vp))
    rows = {}
    pcols = BUS_V[line.p][1] if line.p in BUS_V else None
    for k in range(6):
        i = 6 * g + k
        special = None
        if pcols is not None and k == 4:
            special = pcols[5]
        if pcols is not None and k == 5:
            special = pcols[4]
        cols = sorted(set(main[k]) | set(direct[k]))
        entries = []
        for j in cols:
            if j == special:
                m = main[k].get(j, 0.0)
                if k == 4:
                    code = '%s - %s' % (txt(m), shunt_q(line, 'minus'))
                else:
                    code = '-(%s + %s)' % (shunt_q(line, 'plus'), txt(f.neg(m)))
                entries.append((j, code))
            else:
                v = f.add(main[k].get(j, 0.0), direct[k].get(j, 0.0))
                entries.append((j, txt(v)))
        rows[i] = entries
    return rows


LOADS = [  # first row, bus, Z2 slot
    (216, 'T_GILS3', 1789), (226, 'ZAVUNS3', 1861), (230, 'WOPMAS3', 1908), (234, 'BEVROS3', 1949),
    (244, 'KUVRAS3', 2021), (248, 'KFN__S3', 2068), (258, 'MIRTOKS3', 2146), (262, 'DOLVEKS3', 2187),
    (266, 'FIMRAS3', 2228), (270, 'GORPAS3', 2327), (274, 'MURVES3', 2368), (280, 'GURTES3', 2409),
    (284, 'R_VEMS3', 2450), (288, 'TIRKOS3', 2491), (298, 'VELTUS3', 2557), (302, 'DWEKAS3', 2598),
    (306, 'M_OKUS3', 2639), (328, 'N_KELS3', 2758), (332, 'HESPOS3', 2860),
]


def load_rows(f, first, bus, z):
    net = Net(f)
    V = net.V(bus)
    L = net.load_current(bus)
    forms = []
    if bus == 'MURVES3':
        dphi, dpsi = net.dJ1(bus)
        # Re(Lp)/3 - Re(J1), Im(Lp)/3 - Im(J1)
        lpr = lincomb(f, [(1.0, L[0]), (AR, L[2]), (-AI, L[3]), (A2R, L[4]), (-A2I, L[5])])
        lpi = lincomb(f, [(1.0, L[1]), (AR, L[3]), (AI, L[2]), (A2R, L[5]), (A2I, L[4])])
        forms.append(lf_add(f, lf_scale(f, lpr, 0.3333333333333333), net.vform(bus, [f.neg(d) for d in dphi])))
        forms.append(lf_add(f, lf_scale(f, lpi, 0.3333333333333333), net.vform(bus, [f.neg(d) for d in dpsi])))
    z2 = ('w[%d]' % z, 'w[%d]' % (z + 1))
    zo = ('w[%d]' % (z + 2), 'w[%d]' % (z + 3))
    # negative sequence: X1 + a^2 X2 + a X3; zero sequence: X1 + X2 + X3
    def seq(X, neg):
        if neg:
            a2r, a2i = cmul_form(f, (A2R, A2I), X[2], X[3])
            a1r, a1i = cmul_form(f, (AR, AI), X[4], X[5])
            return lincomb(f, [(1.0, X[0]), (1.0, a2r), (1.0, a1r)]), lincomb(f, [(1.0, X[1]), (1.0, a2i), (1.0, a1i)])
        return (lincomb(f, [(1.0, X[0]), (1.0, X[2]), (1.0, X[4])]),
                lincomb(f, [(1.0, X[1]), (1.0, X[3]), (1.0, X[5])]))
    for neg, zz in ((True, z2), (False, zo)):
        vr, vi = seq(V, neg)
        lr, li = seq(L, neg)
        zr, zi = zz
        # V - Z L
        forms.append(lf_add(f, vr, lincomb(f, [(f.neg(zr), lr), (zi, li)])))
        forms.append(lf_add(f, vi, lincomb(f, [(f.neg(zr), li), (f.neg(zi), lr)])))
    return rows_from_forms(f, first, forms)


def power_block(i, j, F, bus, phase, vre, part_slot, other):
    text = 'network_QBX.%s.V[%d, 1].re^2+network_QBX.%s.V[%d, 1].im^2' % (bus, phase, bus, phase)
    return ('{\n        double e;\n        if (%s == 0.0) {\n'
            '            const double re2 = square(w[%d]);\n'
            '            const double im2 = square(w[%d]);\n'
            '            const double base = im2 + re2;\n'
            '            const double exponent = -0.5;\n'
            '            e = -checkedPower("%s", base, "-0.5", exponent) * w[%d]%s;\n'
            '        } else {\n            e = %s;\n        }\n        %s = e;\n    }'
            % (F, vre, vre + 1, text, part_slot, ('' if other is None else ' + ' + other[0]),
               ('' if other is None else other[1]), store(i, j)))


M1 = [  # first row, bus, F, V slot, current slot, V cols, current cols, (0:-1e6), (0:1)
    (220, 'ZAVUNS3', 'T[655]', 1555, 1837, [191, 193, 190, 192, 189, 187], [143, 142, 148, 144, 145, 139], 'T[14893]', 'T[14894]'),
    (238, 'KUVRAS3', 'T[689]', 1591, 1997, [272, 270, 271, 269, 268, 267], [265, 260, 259, 261, 257, 258], 'T[15016]', 'T[15017]'),
    (252, 'KFN__S3', 'T[712]', 1615, 2122, [283, 286, 290, 292, 291, 282], [273, 287, 289, 241, 237, 238], 'T[15185]', 'T[15186]'),
    (322, 'N_KELS3', 'T[850]', 1543, 2734, [104, 119, 113, 96, 97, 95], [90, 89, 98, 91, 92, 84], 'T[19387]', 'T[19388]'),
]


def m1_rows(f, first, bus, F, vs, cs, vc, cc, ta, tb):
    V = lambda m: 'w[%d]' % (vs + m)
    C = lambda m: 'w[%d]' % (cs + m)
    cond = lambda a, b: '(%s == 0.0 ? %s : %s)' % (F, a, b)
    rows = {}
    def P(i, j, p, m, alt):
        blk = power_block(i, j, F, bus, p, vs + 2 * (p - 1), vs + m, None)
        return (j, 'BLOCK:' + blk.replace('e = ;', 'e = %s;' % alt))
    r = first
    rows[r] = [(cc[0], ta), P(r, vc[0], 1, 0, '1.0'), P(r, vc[1], 1, 1, '0.0')]
    r += 1
    rows[r] = [(cc[1], ta), (vc[1], tb), P(r, vc[2], 2, 2, '0.0'), P(r, vc[3], 2, 3, '0.0')]
    r += 1
    rows[r] = [(cc[2], ta), (vc[2], tb), P(r, vc[4], 3, 4, '0.0'), P(r, vc[5], 3, 5, '0.0')]
    r += 1
    rows[r] = [(cc[0], cond(V(0), '0.0')), (cc[1], cond(V(1), '0.0')), (cc[3], ta),
               (vc[0], cond(C(0), '0.0')), (vc[1], cond(C(1), '0.0')), (vc[3], tb)]
    r += 1
    rows[r] = [(cc[2], cond(V(2), '0.0')), (cc[3], cond(V(3), '0.0')), (cc[4], ta),
               (vc[2], cond(C(2), '0.0')), (vc[3], cond(C(3), '0.0')), (vc[4], tb)]
    r += 1
    rows[r] = [(cc[4], cond(V(4), '0.0')), (cc[5], cond(V(5), '-1000000.0')),
               (vc[4], cond(C(4), '0.0')), (vc[5], cond(C(5), '1.0'))]
    for k in rows:
        rows[k].sort(key=lambda e: e[0])
    return rows


M2 = [  # first row, bus, F, current slot, X line b, Y line b, (0:1e6), (0:1)
    (292, 'K_NAVU', 'T[815]', 1741, 986, 910, 'T[15757]', 'T[15764]'),
    (310, 'NOLKAS3', 'T[849]', 1729, 910, 384, 'T[15913]', 'T[15921]'),
    (336, 'PELDUS3', 'T[873]', 1657, 232, 720, 'T[19555]', 'T[19563]'),
]


def m2_rows(f, first, bus, F, cs, xb, yb, tm, tb):
    net = Net(f)
    X, Y = BY_B[xb], BY_B[yb]
    assert X.p == bus and Y.n == bus
    cur = vadd(f, net.end_current(X, 'p'), var_form(Y.ncols))
    vs, vc = BUS_V[bus]
    rows = {}
    for k in range(6):
        i = first + k
        coef = {}
        if k < 3:
            coef[k] = tm
        else:
            p = k - 2
            pr, pi = 2 * (p - 1), 2 * (p - 1) + 1
            coef[pr] = f.local('(%s == 0.0 ? -w[%d] : 0.0)' % (F, vs + pr))
            if k == 5:
                coef[pi] = f.local('(%s == 0.0 ? -w[%d] : 1000000.0)' % (F, vs + pi))
            else:
                coef[pi] = f.local('(%s == 0.0 ? -w[%d] : 0.0)' % (F, vs + pi))
                coef[k] = tm
        form = lincomb(f, [(coef[m], cur[m]) for m in sorted(coef)])
        # direct parts on the machine's own bus
        direct = {}
        if k == 0:
            direct[vc[0]] = ('P', 1, 0, '1.0')
            direct[vc[1]] = ('P', 1, 1, '0.0')
        elif k == 1:
            direct[vc[1]] = ('M',)
            direct[vc[2]] = ('P', 2, 2, '0.0')
            direct[vc[3]] = ('P', 2, 3, '0.0')
        elif k == 2:
            direct[vc[2]] = ('M',)
            direct[vc[4]] = ('P', 3, 4, '0.0')
            direct[vc[5]] = ('P', 3, 5, '0.0')
        else:
            p = k - 2
            pr, pi = 2 * (p - 1), 2 * (p - 1) + 1
            direct[vc[pr]] = ('C', '(%s == 0.0 ? -w[%d] : 0.0)' % (F, cs + pr))
            if k == 5:
                direct[vc[pi]] = ('C', '(%s == 0.0 ? -w[%d] : 1.0)' % (F, cs + pi))
            else:
                direct[vc[pi]] = ('C', '(%s == 0.0 ? -w[%d] : 0.0)' % (F, cs + pi))
                direct[vc[3] if k == 3 else vc[4]] = ('M',)
        entries = []
        for j in sorted(set(form) | set(direct)):
            s = form.get(j, 0.0)
            d = direct.get(j)
            if d is None:
                entries.append((j, txt(s)))
            elif d[0] == 'M':
                entries.append((j, txt(f.add(tb, s))))
            elif d[0] == 'C':
                entries.append((j, '%s + %s' % (d[1], txt(s))))
            else:
                _, p, m, alt = d
                blk = power_block(i, j, F, bus, p, vs + 2 * (p - 1), vs + m, ('%s' % txt(s), '%s + %s' % (alt, txt(s))))
                entries.append((j, 'BLOCK:' + blk))
        rows[i] = entries
    return rows


def slack_rows(f):
    net = Net(f)
    gz = ('T[16063]', 'T[16909]', 'T[15958]', 'T[15953]')  # g*Rs, g*Xs, g*Rm, g*Xm
    f.negmap.update({'T[16063]': 'T[15969]', 'T[16909]': 'T[16829]', 'T[15958]': 'T[15957]',
                     'T[15953]': 'T[15954]'})
    src = ZERO6
    for l, e in NODE_ENDS['VOKUS3']:
        src = vadd(f, src, net.end_current(l, e))
    forms = vadd(f, net.V('VOKUS3'), phase_apply(f, gz, src))
    return rows_from_forms(f, 316, forms)


def balance_rows(f):
    net = Net(f)
    rn = vsub(f, vsub(f, net.I('N_KELS3'), net.end_current(BY_B[834], 'p')), net.end_current(BY_B[454], 'p'))
    rk = vsub(f, vsub(f, net.I('KUVRAS3'), net.end_current(BY_B[872], 'p')), net.end_current(BY_B[530], 'p'))
    rows = rows_from_forms(f, 342, rn)
    rows.update(rows_from_forms(f, 348, rk))
    return rows


# ---------------------------------------------------------------------------
# The final temporaries (the node-balance rows' last shared sums).


def paren(expr):
    """Left-to-right association made explicit for a flat chain of * and +/-."""
    toks = expr.split(' ')
    out = toks[0]
    k = 1
    while k < len(toks):
        out = '(%s %s %s)' % (out, toks[k], toks[k + 1]) if k + 2 < len(toks) else '%s %s %s' % (out, toks[k], toks[k + 1])
        k += 2
    return out


def step1_lines():
    lines = []
    for k, e in FINAL_SUMS:
        lines.append('    T[%d] = %s;' % (k, e if '(' in e else paren(e)))
    return lines


# ---------------------------------------------------------------------------

ROWS_PER_FAMILY = {}  # filled for the census


def sections():
    """(function name, row-family builder) in row order."""
    s = []
    for g in range(36):
        s.append(('oskarilJacobianLineRows%02d' % g, 6 * g, lambda f, g=g: line_group(f, g)))
    for first, bus, z in LOADS:
        s.append(('oskarilJacobianLoadRows%d' % first, first, lambda f, a=(first, bus, z): load_rows(f, *a)))
    for m in M1:
        s.append(('oskarilJacobianMachineRows%d' % m[0], m[0], lambda f, m=m: m1_rows(f, *m)))
    for m in M2:
        s.append(('oskarilJacobianMachineRows%d' % m[0], m[0], lambda f, m=m: m2_rows(f, *m)))
    s.append(('oskarilJacobianSlackRows', 316, slack_rows))
    s.append(('oskarilJacobianBalanceRows', 342, balance_rows))
    s.sort(key=lambda e: e[1])
    return s


def emit_function(name, build, choice):
    f = Func(name)
    rows = build(f)
    choice.begin(f)
    rows = {i: [(j, choice.choose(i, j, code)) for j, code in rows[i]] for i in rows}
    stores = []
    for i in sorted(rows):
        for j, code in rows[i]:
            if code.startswith('BLOCK:'):
                stores.append('    ' + code[len('BLOCK:'):])
            else:
                stores.append('    %s = %s;' % (store(i, j), code))
    # Only the locals that the closed forms still read.
    needed = set(re.findall(r'\bv\d+\b', '\n'.join(stores)))
    body = []
    for line in reversed(f.lines):
        m = re.match(r'    const double (v\d+) = (.*);$', line)
        if m.group(1) in needed:
            needed.update(re.findall(r'\bv\d+\b', m.group(2)))
            body.append(line)
    body = list(reversed(body)) + stores
    head = ['void %s(const double* w, double* jac) {' % name]
    if not any(re.search(r'\bw\[', l) for l in body):
        # every stretch takes w; this one reads none of its slots
        head.append('    (void)w;')
    if any('T[' in l for l in body):
        # the array itself, not a pointer to it: no null test per read in
        # sanitizer builds, which keeps the objects quick to compile
        head.append('    const double (&T)[oskarilTemps] = modelTemps;')
    return [(name, head + body + ['}', ''])], rows


FAMILIES = [  # rows, name, for the summary
    (range(0, 216), 'line rows'), (range(216, 316), 'load and machine rows'), (range(316, 322), 'slack rows'),
    (range(322, 342), 'load and machine rows'), (range(342, 354), 'node-balance rows'),
]

# The row stretches of each file, by first function: the split keeps every
# object quick to compile (sanitizer builds on two cores).
FILE_STARTS = ['oskarilJacobianLineRows00', 'oskarilJacobianLineRows07', 'oskarilJacobianLineRows13',
               'oskarilJacobianLineRows16', 'oskarilJacobianLineRows19', 'oskarilJacobianLineRows24',
               'oskarilJacobianLineRows28', 'oskarilJacobianLineRows29', 'oskarilJacobianMachineRows292',
               'oskarilJacobianSlackRows', 'oskarilJacobianMachineRows322']


def summary(choice, allrows):
    total = sum(len(v) for v in allrows.values())
    used = len(choice.used)
    reads = set()
    for form in choice.used.values():
        reads.update(int(k) for k in re.findall(r'T\[(\d+)\]', form))
    chain_reads = sorted(k for k in reads if FIRST_CHUNK_TEMP <= k <= LAST_CHUNK_TEMP)
    print('entries: %d; reading the chain: %d; closed form: %d (%d waiting for links %s, %d listed as faults)'
          % (total, used, total - used, len(choice.waiting),
             ', '.join(str(l) for l in sorted(set(l for v in choice.waiting.values() for l in v))) or 'none',
             sum(1 for v in choice.closed.values() if v == 'fault')))
    print('chain temporaries read by the entries: %d' % len(chain_reads))
    by_family = {}
    for rows, name in FAMILIES:
        n = sum(len(allrows[i]) for i in rows)
        u = sum(1 for (i, j) in choice.used if i in rows)
        a, b = by_family.get(name, (0, 0))
        by_family[name] = (a + u, b + n)
    for name, (u, n) in by_family.items():
        print('  %s: %d of %d read the chain' % (name, u, n))
    for i, j, k, what in choice.notes:
        print('  note (%d, %d): %s' % (i, j, what))
    return chain_reads


def torn_meanings():
    """index -> meaning of the torn part's temporaries (data/torn_meanings.tsv)."""
    meanings = {}
    with open(os.path.join(DATA, 'torn_meanings.tsv')) as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if parts[0].isdigit():
                meanings[int(parts[0])] = parts[1]
    return meanings


def write_reads(choice, funcs):
    """The table assembly_reads.tsv: every temporary below the assembly's
    own range that the generated code reads, with its meaning and its rows."""
    torn = torn_meanings()
    readers = {}
    for name, text in funcs:
        rows = [int(i) for i in re.findall(r'jac\[(\d+) \+', '\n'.join(text))]
        for line in text:
            m = re.search(r'jac\[(\d+) \+', line)
            where = [int(m.group(1))] if m else rows
            for k in re.findall(r'T\[(\d+)\]', line):
                readers.setdefault(int(k), set()).update(where)
    for k, e in FINAL_SUMS:
        for r in re.findall(r'T\[(\d+)\]', e):
            readers.setdefault(int(r), set()).add('final temporaries')
    lines = ['index\tmeaning\treaders']
    finals = set(k for k, _ in FINAL_SUMS)
    for k in sorted(readers):
        if k in finals:
            continue
        meaning = torn.get(k) or choice.chain.meaning.get(k) or 'link %d: %s' % (
            link_of(k), re.sub(r'\s+', ' ', choice.chain.text.get(k, ''))[:160])
        rows = sorted(r for r in readers[k] if isinstance(r, int))
        who = ['rows ' + ', '.join(str(r) for r in rows)] if rows else []
        if 'final temporaries' in readers[k]:
            who.append('final temporaries')
        lines.append('%d\t%s\t%s' % (k, meaning.replace('\t', ' '), '; '.join(who)))
    lines.append('# Every temporary that the assembly reads; an entry whose chain temporaries wait')
    lines.append('# for a link still passing through keeps its closed form and is not listed here.')
    with oskarilfiles.opened(oskarilfiles.table("assembly_reads.tsv"), __file__) as out:
        out.write('\n'.join(lines) + '\n')


def main():
    choice = EntryChoice()
    secs = sections()
    funcs = []
    allrows = {}
    for name, first, build in secs:
        row_funcs, rows = emit_function(name, build, choice)
        funcs += row_funcs
        for i in rows:
            assert i not in allrows, i
            allrows[i] = rows[i]
    assert sorted(allrows) == list(range(LD)), 'rows missing'
    summary(choice, allrows)
    write_reads(choice, funcs)
    if len(sys.argv) > 2 and sys.argv[1] == '--forms':
        # every chain form, also those kept back, for checking against the model
        with open(sys.argv[2], 'w') as out:
            for (i, j), form in sorted({**choice.forms, **choice.used}.items()):
                out.write('%d\t%d\t%s\t%s\n' % (i, j, form, 'waiting' if (i, j) in choice.waiting else
                                                  choice.closed.get((i, j), 'used')))

    files, cur = [], []
    for name, text in funcs:
        if cur and name in FILE_STARTS:
            files.append(cur)
            cur = []
        cur.append((name, text))
    if cur:
        files.append(cur)
    assert len(files) == len(FILE_STARTS)

    hdr = ['// Generated by generate_assembly.py: the row stretches of the network',
           '// Jacobian assembly, called in row order by oskarilJacobianAssembly.',
           '#ifndef JACOBIANASSEMBLY_H', '#define JACOBIANASSEMBLY_H', '']
    for name, _ in funcs:
        hdr.append('void %s(const double* w, double* jac);' % name)
    hdr += ['', '#endif', '']
    with oskarilfiles.opened(os.path.join(GENERATED, 'jacobianassembly.h'), __file__) as out:
        out.write('\n'.join(hdr))
    for n, group in enumerate(files, 1):
        lines = ['// Generated by generate_assembly.py: row stretches of the network Jacobian',
                 '// assembly (each entry stored once, rows ascending, columns ascending).',
                 '#include "jacobianassembly.h"', '#include "jacobianchain.h"', '']
        for name, text in group:
            lines += text
        with oskarilfiles.opened(os.path.join(GENERATED, 'jacobianassembly%d.cpp' % n), __file__) as out:
            out.write('\n'.join(lines))
    main_lines = ['// Generated by generate_assembly.py: the last link of the network Jacobian',
                  '// chain. First the %d final temporaries modelTemps[%d] to [%d],' % (
                      len(FINAL_SUMS), FINAL_SUMS[0][0], FINAL_SUMS[-1][0]),
                  '// then the 10,220 entries of the dense 354 x 354 matrix, row by row.',
                  '#include "jacobianassembly.h"', '#include "jacobianchain.h"', '',
                  'int32_t oskarilJacobianAssembly(OSKARIL_CHAIN_PARAMETERS) {',
                  '    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u,',
                  '        (void)dp, (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)z,',
                  '        (void)timeEvents, (void)simulationInfo, (void)sp, (void)QiErr, (void)ldjac;',
                  '    double* const T = modelTemps;']
    main_lines += step1_lines()
    for name, _ in funcs:
        main_lines.append('    %s(w, jac);' % name)
    main_lines += ['    return 0;', '}', '']
    with oskarilfiles.opened(os.path.join(GENERATED, 'jacobianassembly.cpp'), __file__) as out:
        out.write('\n'.join(main_lines))
    # A stretch file left from a split into more files would be compiled too.
    for stale in glob.glob(os.path.join(GENERATED, 'jacobianassembly*.cpp')):
        m = re.match(r'jacobianassembly(\d+)\.cpp$', os.path.basename(stale))
        if m and int(m.group(1)) > len(files):
            os.remove(stale)
    with oskarilfiles.opened(oskarilfiles.table("assembly_files.txt"), __file__) as out:
        out.write('\n'.join(['jacobianassembly.cpp'] + ['jacobianassembly%d.cpp' % n for n in range(1, len(files) + 1)]) + '\n')


if __name__ == '__main__':
    main()
