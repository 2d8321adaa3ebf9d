#!/usr/bin/env python3
"""Generates the assembly of the network Jacobian: jacobianassembly.cpp (the
106 final temporaries and the calls of the row stretches, in row order),
jacobianassembly.h and jacobianassembly1..11.cpp (the row stretches, split
into files of bounded size; assembly_files.txt lists them).

Run from models/oskaril/jacobian (--forms FILE also writes every chain form
with its state, for checking against the model). Each entry reads the
chain's temporaries as its row family's rule lays them out: the plain line
rows by their chain sums and direct terms (found by their polynomials in the
line's slots), the entries that the positions tables write out, the load,
slack and worked line rows at the indices the layout gives, the node-balance
and machine sums as the one temporary of equal polynomial. The links are
parsed from their generated files: an entry whose temporaries lie in a link
that still passes through (no store) keeps its closed form until that link
is emitted, as does an entry listed in CHAIN_FORM_FAULTS. The closed forms
compose the torn part's substitutions (line end currents from the shunt
relations and the node balances, the junction voltage, the node and load
currents of the load relations) as linear forms over the iteration
variables; the census checks the written pattern against the fixed pattern
of 10,220 positions. The machine rows' powers and the conditional entries
follow their written-out forms. data/assembly_reads.tsv lists every
temporary the assembly reads.
"""

import glob
import os
import re
import sys

# The generated links and assembly live apart from their generators, the
# tables in data/.
HERE = os.path.dirname(os.path.abspath(__file__))
GENERATED = os.path.join(HERE, '..', '..', 'generated', 'jacobian')
DATA = os.path.join(HERE, 'data')

LD = 354

# ---------------------------------------------------------------------------
# Values: a float is a constant, a str a C++ expression or local name.


def lit(x):
    s = repr(float(x))
    if 'e' not in s and '.' not in s and 'inf' not in s:
        s += '.0'
    if s.startswith('-'):
        s = '(' + s + ')'
    return s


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


# ---------------------------------------------------------------------------
# The network.

AR, AI = -0.4999999999999998, 0.8660254037844387      # a
A2R, A2I = -0.5000000000000003, -0.8660254037844384   # a^2 as the model uses it

BUS_V = {  # voltage slot, columns of the six components
    'VOKUS3': (1495, [196, 194, 223, 188, 195, 222]),
    'FIMRAS3': (1507, [210, 208, 224, 209, 211, 221]),
    'GORPAS3': (1519, [213, 207, 206, 214, 212, 220]),
    'MURVES3': (1531, [65, 63, 61, 64, 66, 62]),
    'N_KELS3': (1543, [104, 119, 113, 96, 97, 95]),
    'ZAVUNS3': (1555, [191, 193, 190, 192, 189, 187]),
    'T_GILS3': (1567, [182, 180, 181, 179, 178, 186]),
    'BEVROS3': (1579, [183, 175, 171, 184, 167, 185]),
    'KUVRAS3': (1591, [272, 270, 271, 269, 268, 267]),
    'WOPMAS3': (1603, [169, 174, 170, 173, 168, 172]),
    'KFN__S3': (1615, [283, 286, 290, 292, 291, 282]),
    'MIRTOKS3': (1627, [307, 318, 306, 319, 305, 317]),
    'DOLVEKS3': (1639, [284, 274, 285, 255, 254, 253]),
    'PELDUS3': (1651, [275, 277, 276, 278, 249, 250]),
    'M_OKUS3': (1663, [321, 315, 314, 320, 311, 316]),
    'DWEKAS3': (1675, [218, 216, 225, 215, 217, 219]),
    'HESPOS3': (1687, [302, 300, 298, 299, 296, 294]),
    'VELTUS3': (1699, [349, 337, 344, 350, 343, 330]),
    'GURTES3': (1711, [111, 120, 112, 121, 110, 101]),
    'NOLKAS3': (1723, [347, 352, 328, 351, 341, 326]),
    'K_NAVU': (1735, [348, 336, 334, 333, 342, 325]),
    'R_VEMS3': (1747, [116, 118, 114, 117, 115, 108]),
    'TIRKOS3': (1759, [346, 338, 345, 339, 340, 329]),
    'OPEN': (1346, [160, 159, 157, 158, 156, 155]),  # open end of WOPMAS3_KUVRAS3_0
}

# Load buses: family, 9/|u|^2 temporary and the family's current data.
#  A: the bus current's components 1, 4, 5, 6 are iteration variables
#  B: the load's p.I components 3..6 and the machine's n.I are variables
#  C: the bus current's imaginary parts and the load's p.I[3].re are
BUS_I_A = {
    'VELTUS3': [322, None, None, 331, 323, 21], 'R_VEMS3': [78, None, None, 109, 75, 79],
    'M_OKUS3': [229, None, None, 313, 310, 312], 'TIRKOS3': [10, None, None, 15, 9, 16],
    'GURTES3': [83, None, None, 100, 87, 86], 'DWEKAS3': [122, None, None, 123, 127, 124],
    'GORPAS3': [200, None, None, 201, 198, 202], 'T_GILS3': [133, None, None, 166, 134, 176],
    'BEVROS3': [163, None, None, 164, 162, 165], 'WOPMAS3': [153, None, None, 154, 161, 152],
    'MIRTOKS3': [231, None, None, 293, 232, 308], 'DOLVEKS3': [245, None, None, 288, 244, 252],
}
BUS_B = {  # load p.I slot and columns (components 3..6), machine n.I slot, columns
    'ZAVUNS3': (1884, [151, 150, 149, 141], 1837, [143, 142, 148, 144, 145, 139]),
    'KUVRAS3': (2044, [264, 266, 262, 263], 1997, [265, 260, 259, 261, 257, 258]),
    'KFN__S3': (2091, [281, 280, 240, 239], 2122, [273, 287, 289, 241, 237, 238]),
    'N_KELS3': (2781, [103, 105, 94, 93], 2734, [90, 89, 98, 91, 92, 84]),
}
BUS_C = {  # imaginary-part columns of the bus current, load real-part slot, p.I[3].re column
    'FIMRAS3': ([137, 205, 204], 2251, 136),
    'HESPOS3': ([301, 303, 295], 2883, 297),
}
INV_M2 = {
    'T_GILS3': 216, 'ZAVUNS3': 306, 'WOPMAS3': 276, 'BEVROS3': 246, 'KUVRAS3': 550,
    'KFN__S3': 519, 'MIRTOKS3': 462, 'DOLVEKS3': 492, 'FIMRAS3': 180, 'GORPAS3': 147,
    'MURVES3': 767, 'GURTES3': 331, 'R_VEMS3': 392, 'TIRKOS3': 33, 'VELTUS3': 64,
    'DWEKAS3': 422, 'M_OKUS3': 94, 'N_KELS3': 365, 'HESPOS3': 127,
}


class Line:
    def __init__(self, name, b, p, n, ncols=None, solved=None, z=None, y=None, const_n=False):
        self.name, self.b, self.p, self.n = name, b, p, n
        self.ncols = ncols          # n.I iteration columns, or None
        self.solved = solved        # 'p' or 'n': the end a node balance gives
        self.z = b + 24 if z is None else z
        self.y = b + 28 if y is None else y
        self.const_n = const_n      # open end: constant n.I


LINES = [
    Line('MIRTOKS3_M_OKUS3_0', 4, 'MIRTOKS3', 'M_OKUS3', [228, 226, 227, 304, 230, 309]),
    Line('VELTUS3_R_VEMS3_1', 42, 'VELTUS3', 'R_VEMS3', [76, 70, 68, 107, 73, 80]),
    Line('VELTUS3_DWEKAS3_1', 80, 'DWEKAS3', 'VELTUS3', solved='n'),
    Line('R_VEMS3_DWEKAS3_1', 118, 'DWEKAS3', 'R_VEMS3', solved='n'),
    Line('MURVES3_DWEKAS3_1', 156, 'MURVES3', 'DWEKAS3', [53, 56, 47, 60, 44, 50]),
    Line('MURVES3_DWEKAS3_2', 194, 'MURVES3', 'DWEKAS3', [54, 57, 48, 67, 45, 51]),
    Line('VELTUS3_PELDUS3_1', 232, 'PELDUS3', 'VELTUS3', [23, 3, 14, 1, 7, 8]),
    Line('VELTUS3_M_OKUS3_1', 270, 'VELTUS3', 'M_OKUS3', solved='n'),
    Line('HESPOS3_M_OKUS3_1', 308, 'M_OKUS3', 'HESPOS3', solved='n', z=326, y=330),
    Line('VELTUS3_VIRP_S3_1', 340, 'VELTUS3', 'VIRP', solved='n', z=370, y=374),
    Line('VIRP_S3_NOLAKS3_1', 384, 'VIRP', 'NOLKAS3', [20, 353, 11, 4, 5, 19]),
    Line('N_KELS3_R_VEMS3_1', 454, 'N_KELS3', 'R_VEMS3', [77, 71, 69, 106, 74, 72]),
    Line('DWEKAS3_GORPAS3_1', 492, 'GORPAS3', 'DWEKAS3', [52, 55, 46, 59, 43, 49]),
    Line('KUVRAS3_KFN__S3_1', 530, 'KUVRAS3', 'KFN__S3', [256, 234, 233, 242, 235, 236]),
    Line('ZAVUNS3_T_GILS3_1', 568, 'ZAVUNS3', 'T_GILS3', [132, 33, 35, 37, 130, 31]),
    Line('T_GILS3_BEVROS3_1', 606, 'T_GILS3', 'BEVROS3', solved='n'),
    Line('FIMRAS3_DWEKAS3_1', 644, 'FIMRAS3', 'DWEKAS3', solved='n'),
    Line('KFN__S3_DOLVEKS3_1', 682, 'KFN__S3', 'DOLVEKS3', solved='n'),
    Line('PELDUS3_DOLVEKS3_1', 720, 'DOLVEKS3', 'PELDUS3', [243, 251, 248, 279, 247, 246]),
    Line('ZAVUNS3_T_GILS3_2', 758, 'ZAVUNS3', 'T_GILS3', solved='n'),
    Line('DWEKAS3_GURTES3_1', 796, 'DWEKAS3', 'GURTES3', solved='n'),
    Line('N_KELS3_GURTES3_1', 834, 'N_KELS3', 'GURTES3', [82, 102, 99, 81, 88, 85]),
    Line('KUVRAS3_KFN__S3_2', 872, 'KUVRAS3', 'KFN__S3', solved='n'),
    Line('K_NAVU_NOLAKS3_0', 910, 'NOLKAS3', 'K_NAVU', [327, 335, 12, 0, 6, 18]),
    Line('ZAVUNS3_FIMRAS3_0', 948, 'ZAVUNS3', 'FIMRAS3', [25, 40, 29, 125, 128, 27]),
    Line('K_NAVU_VELTUS3_1', 986, 'K_NAVU', 'VELTUS3', [22, 2, 13, 332, 324, 17]),
    Line('VOKUS3_ZAVUNS3_0', 1024, 'VOKUS3', 'ZAVUNS3', solved='n'),
    Line('VOKUS3_ZAVUNS3_1', 1062, 'VOKUS3', 'ZAVUNS3', [38, 39, 147, 138, 146, 140]),
    Line('FIMRAS3_VOKUS3_0', 1100, 'VOKUS3', 'FIMRAS3', solved='n'),
    Line('VOKUS3_FIMRAS3_1', 1138, 'VOKUS3', 'FIMRAS3', [26, 41, 30, 126, 129, 28]),
    Line('VOKUS3_T_GILS3_0', 1176, 'VOKUS3', 'T_GILS3', [131, 32, 34, 36, 135, 177]),
    Line('GORPAS3_FIMRAS3_0', 1214, 'FIMRAS3', 'GORPAS3', solved='n'),
    Line('GORPAS3_FIMRAS3_1', 1252, 'FIMRAS3', 'GORPAS3', [199, 24, 197, 58, 42, 203]),
    Line('WOPMAS3_BEVROS3_0', 1290, 'BEVROS3', 'WOPMAS3', solved='n'),
    Line('WOPMAS3_KUVRAS3_0', 1328, 'WOPMAS3', 'OPEN', z=1358, y=1362, const_n=True),
    Line('KFN__S3_MIRTOKS3_0', 1372, 'KFN__S3', 'MIRTOKS3', solved='n'),
]
# The line with no residual of its own: it gives the junction voltage.
TV = Line('TIRKOS3_VIRP_S3_1', 422, 'TIRKOS3', 'VIRP', solved='p', z=440, y=444)
ALL_LINES = LINES + [TV]
BY_B = {l.b: l for l in ALL_LINES}

NODE_ENDS = {}
for _l in ALL_LINES:
    NODE_ENDS.setdefault(_l.p, []).append((_l, 'p'))
    NODE_ENDS.setdefault(_l.n, []).append((_l, 'n'))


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
        else:  # MURVES3: the two lines' n.I less their shunt currents
            r = ZERO6
            for b in (156, 194):
                line = BY_B[b]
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


def shunt_q(line, sign_form):
    z, y = line.z, line.y
    if sign_form == 'minus':
        return ('(w[%d] == 0.0 ? 0.0 : (w[%d] * w[%d] + w[%d] * w[%d]) * 2.0 + w[%d] * w[%d] + w[%d] * w[%d])'
                % (line.b, z + 2, y + 3, z + 3, y + 2, z, y + 1, z + 1, y))
    return ('(w[%d] == 0.0 ? 0.0 : (w[%d] * w[%d] + w[%d] * w[%d]) * (-2.0) - (w[%d] * w[%d] + w[%d] * w[%d]))'
            % (line.b, z + 2, y + 3, z + 3, y + 2, z, y + 1, z + 1, y))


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


# The chain's sums of the rows of the machines with substituted currents,
# with line X's flagged admittance values.
M2_SUMS = [
    (292, 15757, 15794, (10100, 10102, 10118, 10095, 10097, 10111)),
    (310, 15913, 15952, (9893, 9889, 9899, 9887, 9891, 9904)),
    (336, 19555, 19594, (3168, 3180, 3163, 3165, 3177, 3171)),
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
# Reading the chain. The entries read the chain's temporaries where the
# links that hold them are emitted: the links are parsed from their
# generated files (a pass-through link has no store), the meaning of a
# chosen position from the generators' positions tables. An entry whose
# temporaries lie in a link still passing through, or read one that does,
# keeps its closed form until that link is emitted.

FIRST_CHUNK_TEMP, CHUNK_SIZE, LAST_CHUNK_TEMP = 874, 250, 19623
CHAIN_STORE = re.compile(r'^\s*T\[(\d+)\] = (.*);\s*$')
CHAIN_TOKEN = re.compile(r'\s*(?:(\d+\.\d*(?:e[-+]?\d+)?|\d+(?:e[-+]?\d+)?)|([wT])\[(\d+)\]|(==|[-+*()?:])|v(\d+)\b)')


class Unreadable(Exception):
    pass


def link_of(k):
    return (k - FIRST_CHUNK_TEMP) // CHUNK_SIZE + 1


class ExprParser:
    """C expressions over w[k], T[k], literals, + - *, unary minus and
    (c == r ? a : b); anything else is unreadable."""

    def __init__(self, text):
        self.toks, pos, text = [], 0, text.strip()
        while pos < len(text):
            m = CHAIN_TOKEN.match(text, pos)
            if not m or m.end() == pos:
                raise Unreadable(text[pos:pos + 20])
            if m.group(1):
                self.toks.append(('num', float(m.group(1))))
            elif m.group(2):
                self.toks.append((m.group(2), int(m.group(3))))
            elif m.group(5):
                self.toks.append(('v', int(m.group(5))))
            else:
                self.toks.append(('op', m.group(4)))
            pos = m.end()
        self.i = 0

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else ('end', None)

    def take(self, op=None):
        tok = self.peek()
        if op is not None and tok != ('op', op):
            raise Unreadable('expected %s' % op)
        self.i += 1
        return tok

    def parse(self):
        e = self.cond()
        if self.i != len(self.toks):
            raise Unreadable('trailing text')
        return e

    def cond(self):
        e = self.sum()
        if self.peek() == ('op', '=='):
            self.take()
            r = self.sum()
            self.take('?')
            a = self.cond()
            self.take(':')
            return ('?', e, r, a, self.cond())
        return e

    def sum(self):
        e = self.prod()
        while self.peek() in (('op', '+'), ('op', '-')):
            e = (self.take()[1], e, self.prod())
        return e

    def prod(self):
        e = self.unary()
        while self.peek() == ('op', '*'):
            self.take()
            e = ('*', e, self.unary())
        return e

    def unary(self):
        if self.peek() == ('op', '-'):
            self.take()
            return ('neg', self.unary())
        tok = self.take()
        if tok[0] == 'num':
            return tok
        if tok[0] in ('w', 'T', 'v'):
            return tok
        if tok == ('op', '('):
            e = self.cond()
            self.take(')')
            return e
        raise Unreadable('operand %r' % (tok,))


def parse_expr(text):
    return ExprParser(text).parse()


def expr_reads(e, kind='T'):
    if e[0] == kind:
        return [e[1]]
    if e[0] in ('num', 'w', 'T'):
        return []
    out = []
    for sub in e[1:]:
        out += expr_reads(sub, kind)
    return out


# Polynomials in the w slots: {(flags, monomial): coefficient}, flags the
# set of shunt flags whose test (F == 0 ? 0 : ...) gates the term.
POLY_LIMIT = 400


def poly_add(a, b, s=1.0):
    out = dict(a)
    for k, v in b.items():
        out[k] = out.get(k, 0.0) + s * v
    return {k: v for k, v in out.items() if v != 0.0}


def poly_mul(a, b):
    out = {}
    for (ga, ma), va in a.items():
        for (gb, mb), vb in b.items():
            g = ga | gb
            if any(isinstance(x, tuple) and x[0] == 'z' and ('nz', x[1]) in g for x in g):
                continue  # a mode temporary both zero and nonzero
            k = (g, tuple(sorted(ma + mb)))
            out[k] = out.get(k, 0.0) + va * vb
    if len(out) > POLY_LIMIT:
        raise Unreadable('polynomial too large')
    return {k: v for k, v in out.items() if v != 0.0}


def poly_neg(a):
    return {k: -v for k, v in a.items()}


def poly_same(a, b, tol=1e-12):
    if a is None or b is None:
        return False
    for k in set(a) | set(b):
        x, y = a.get(k, 0.0), b.get(k, 0.0)
        if abs(x - y) > tol * max(1.0, abs(x), abs(y)):
            return False
    return True


class Chain:
    def __init__(self, folder=GENERATED, data=DATA):
        self.text, self.expr, self.stubs = {}, {}, []
        for path in sorted(glob.glob(os.path.join(folder, 'jacobianchunk[0-9][0-9].cpp'))):
            link = int(re.search(r'(\d+)\.cpp$', path).group(1))
            stores, block = 0, []
            for line in open(path):
                m = CHAIN_STORE.match(line)
                if m:
                    stores += 1
                    k, text = int(m.group(1)), m.group(2)
                    self.text[k] = ' '.join(block + [text])
                    try:
                        self.expr[k] = None if block else parse_expr(text)
                    except Unreadable:
                        self.expr[k] = None
                    block = []
                elif line.strip().startswith('const double'):
                    block.append(line.strip())  # operands of a guarded call
            if stores == 0:
                self.stubs.append(link)
        # A temporary is waiting when no emitted link writes it or it reads
        # one that is waiting (temporaries only read lower indices).
        self.waiting = {}
        for k in sorted(self.text):
            self.waiting[k] = any(self.is_waiting(r) for r in map(int, re.findall(r'T\[(\d+)\]', self.text[k])))
        self.poly = {}
        for k in sorted(self.text):
            try:
                self.poly[k] = None if self.expr[k] is None else self.expand(self.expr[k])
            except Unreadable:
                self.poly[k] = None
        for k, text in STEP1:
            try:
                self.poly[k] = self.expand(parse_expr(text))
            except Unreadable:
                self.poly[k] = None
        self.meaning = {}
        for path in sorted(glob.glob(os.path.join(data, 'chunks_*.tsv'))):
            column = -1
            for line in open(path):
                parts = line.rstrip('\n').split('\t')
                if parts[0] == 'index' and 'meaning' in parts:
                    column = parts.index('meaning')
                elif parts[0].isdigit() and len(parts) > max(column, 0):
                    self.meaning[int(parts[0])] = parts[column]

    def is_waiting(self, k):
        if k < FIRST_CHUNK_TEMP or k > LAST_CHUNK_TEMP:
            return False
        return self.waiting.get(k, True)

    def expand(self, e, local=None):
        kind = e[0]
        if kind == 'v':
            if local is None:
                raise Unreadable('local')
            return local(e[1])
        if kind == 'num':
            return {(frozenset(), ()): e[1]} if e[1] != 0.0 else {}
        if kind == 'w':
            return {(frozenset(), (e[1],)): 1.0}
        if kind == 'T':
            p = self.poly.get(e[1])
            if p is None:
                raise Unreadable('T[%d]' % e[1])
            return p
        if kind == 'neg':
            return poly_neg(self.expand(e[1], local))
        if kind in '+-':
            return poly_add(self.expand(e[1], local), self.expand(e[2], local), 1.0 if kind == '+' else -1.0)
        if kind == '*':
            return poly_mul(self.expand(e[1], local), self.expand(e[2], local))
        _, c, r, a, b = e
        if c[0] == 'w' and r == ('num', 0.0) and a == ('num', 0.0):
            return {(g | {c[1]}, m): v for (g, m), v in self.expand(b, local).items()}
        if c[0] == 'T' and c[1] < FIRST_CHUNK_TEMP and r == ('num', 0.0):
            # a machine's mode temporary: either branch under its own gate
            zero = {(frozenset([('z', c[1])]), ()): 1.0}
            nonzero = {(frozenset([('nz', c[1])]), ()): 1.0}
            return poly_add(poly_mul(zero, self.expand(a, local)), poly_mul(nonzero, self.expand(b, local)))
        raise Unreadable('condition')

    def label_forms(self):
        """(row, column) -> (temporary, C text) of the entries that the
        positions tables write out ('T' standing for the row's own index)."""
        forms = {}
        for k in sorted(self.meaning):
            for seg in re.split(r';\s*', self.meaning[k]):
                seg = seg.strip()
                found = []
                m = re.match(r'.*?\bentry \((\d+), (\d+)\) = (.*)$', seg)
                if m and 'direct sum of entry' not in seg:
                    found.append(m.groups())
                else:
                    m = re.match(r'.*?\bentries (.*)$', seg)
                    if m:
                        found = re.findall(r'\((\d+), (\d+)\) = (.*?)(?=, \(\d+, \d+\) = |$)', m.group(1))
                for i, j, form in found:
                    text = form.replace('\u00d7', '*').replace(' x ', ' * ')
                    text = re.sub(r'\bt\[', 'T[', text)
                    text = re.sub(r'\b(T|this)\b(?!\[)', 'T[%d]' % k, text)
                    try:
                        e = parse_expr(text)
                    except Unreadable:
                        continue
                    forms.setdefault((int(i), int(j)), (k, text, e))
        return forms


# The plain line groups (every quantity an iteration variable or the p-end
# current) and the chain temporaries they read.
PLAIN_RANGES = {
    0: (874, 972), 1: (973, 1071), 4: (2959, 3059), 5: (3060, 3160), 6: (3161, 3277), 11: (4684, 4783),
    12: (4784, 4883), 13: (4884, 4984), 14: (4985, 5083), 18: (8006, 8096), 21: (8924, 9027),
    23: (9886, 9987), 24: (9988, 10092), 25: (10093, 10209), 27: (11174, 11269), 29: (13723, 13826),
    30: (13827, 13921), 32: (14185, 14280),
}
COMPONENT_NAMES = ('1re', '1im', '2re', '2im', '3re', '3im')


def flagged_m(line, k, m):
    """Re and Im of M[k][m] = F (Z Y)[k][m] as polynomials."""
    g = frozenset([line.b])
    re_p, im_p = {}, {}
    for l in range(3):
        zr, zi = (line.z, line.z + 1) if k == l else (line.z + 2, line.z + 3)
        yr, yi = (line.y, line.y + 1) if l == m else (line.y + 2, line.y + 3)
        re_p = poly_add(re_p, {(g, tuple(sorted((zr, yr)))): 1.0, (g, tuple(sorted((zi, yi)))): -1.0})
        im_p = poly_add(im_p, {(g, tuple(sorted((zr, yi)))): 1.0, (g, tuple(sorted((zi, yr)))): 1.0})
    return re_p, im_p


def real_block(q, c, d):
    """Entry (c, d) of the 2 x 2 real form of the complex q = (re, im)."""
    re_p, im_p = q
    return {(0, 0): re_p, (0, 1): poly_neg(im_p), (1, 0): im_p, (1, 1): re_p}[(c, d)]


def plain_group_forms(chain, g, notes):
    """(row, column) -> C text of the plain group's entries that read the
    chain: the impedance slot or the negated reactance, P and P - 1 (-P and
    (-1) - P) for the n-end voltages, P - D and 1 + P - D (-(D + P) and
    1 - (D + P)) for the p-end voltages, and the two written-out flag
    terms. P is the chain sum of the row and voltage component (both ends'
    columns read it), held with either sign; sums and direct terms of the
    same polynomial are taken in order of first use, where the positions
    tables name no row."""
    line = LINES[g]
    lo, hi = PLAIN_RANGES[g]
    rng = [k for k in range(lo, hi + 1) if chain.poly.get(k) is not None]
    late = sorted(set(link_of(k) for k in range(lo, hi + 1)) & set(chain.stubs))
    waiting = 'WAIT:' + ','.join(str(l) for l in late) if late else None
    pcols, ncols = BUS_V[line.p][1], BUS_V[line.n][1]
    cols = {}
    for comp in range(6):
        cols[line.ncols[comp]] = ('I', comp)
        cols[pcols[comp]] = ('P', comp)
        cols[ncols[comp]] = ('N', comp)
    used_sums, used_direct, out = set(), set(), {}
    for r in range(6):
        i = 6 * g + r
        k, c = r // 2, r % 2
        sum_of = {}
        for j in sorted(cols):
            kind, comp = cols[j]
            m, d = comp // 2, comp % 2
            own = k == m and c == d
            if kind == 'I':
                z = line.z if k == m else line.z + 2
                if c == d:
                    out[(i, j)] = 'w[%d]' % z
                elif c == 1:
                    out[(i, j)] = 'w[%d]' % (z + 1)
                else:
                    want = {(frozenset(), (z + 1,)): -1.0}
                    cand = [x for x in rng if poly_same(chain.poly[x], want)]
                    if cand:
                        out[(i, j)] = 'T[%d]' % cand[0]
                    elif waiting:
                        out[(i, j)] = waiting
                    else:
                        notes.append((i, j, None, 'no chain temporary (-1) * w[%d]' % (z + 1)))
                continue
            t = poly_neg(real_block(flagged_m(line, k, m), c, d))
            if comp not in sum_of:
                cand = [x for x in rng if chain.expr[x][0] != '?' and x not in used_sums and
                        (poly_same(chain.poly[x], t) or poly_same(chain.poly[x], poly_neg(t)))]
                named = [x for x in cand if re.search(r'\bsum [PS] of row %d, %s\b' % (r, COMPONENT_NAMES[comp]),
                                                      chain.meaning.get(x, ''))]
                if not cand and waiting:
                    sum_of[comp] = 'WAIT'
                elif not cand:
                    sum_of[comp] = None
                    notes.append((i, j, None, 'no chain sum of row %d, %s' % (r, COMPONENT_NAMES[comp])))
                else:
                    x = (named or cand)[0]
                    used_sums.add(x)
                    sum_of[comp] = (x, poly_same(chain.poly[x], t))
            if sum_of[comp] is None:
                continue
            if sum_of[comp] == 'WAIT':
                out[(i, j)] = waiting
                continue
            x, real_form = sum_of[comp]
            if kind == 'N':
                if real_form:
                    out[(i, j)] = 'T[%d] - 1.0' % x if own else 'T[%d]' % x
                else:
                    out[(i, j)] = '(-1.0) - T[%d]' % x if own else '-T[%d]' % x
                continue
            if r == 4 and comp == 5:
                if real_form:
                    out[(i, j)] = 'T[%d] - %s' % (x, shunt_q(line, 'minus'))
                else:
                    notes.append((i, j, x, 'chain sum T[%d] held with the sign of an imaginary row' % x))
                continue
            if r == 5 and comp == 4:
                if real_form:
                    out[(i, j)] = 'T[%d] - %s' % (x, shunt_q(line, 'plus'))
                else:
                    out[(i, j)] = '-(%s + T[%d])' % (shunt_q(line, 'plus'), x)
                continue
            cand = [y for y in rng if chain.expr[y][0] == '?' and poly_same(chain.poly[y], t)]
            named = [y for y in cand if re.search(r'\b(closed form D|direct sum) of row %d, %s\b' % (
                r, COMPONENT_NAMES[comp]), chain.meaning.get(y, ''))]
            fresh = [y for y in cand if y not in used_direct]
            if not cand and waiting:
                out[(i, j)] = waiting
                continue
            if not cand and not real_form:
                # An imaginary row whose direct term the chain holds only with
                # the sign of P (the real row's D of equal value): P - D cancels.
                same = [y for y in rng if chain.expr[y][0] == '?' and poly_same(chain.poly[y], chain.poly[x])]
                if same:
                    y = same[0]
                    out[(i, j)] = '1.0 + T[%d] - T[%d]' % (x, y) if own else 'T[%d] - T[%d]' % (x, y)
                    continue
            if not cand:
                notes.append((i, j, x, 'no direct term D of the sign that cancels P = T[%d]' % x))
                continue
            y = (named or fresh or cand)[0]
            used_direct.add(y)
            if real_form:
                out[(i, j)] = '1.0 + T[%d] - T[%d]' % (x, y) if own else 'T[%d] - T[%d]' % (x, y)
            else:
                out[(i, j)] = '1.0 - (T[%d] + T[%d])' % (y, x) if own else '-(T[%d] + T[%d])' % (y, x)
    return out


# The load rows (families A to C): the chain's per-load derivative terms at
# the indices the load table gives, the rows' sensitivities and Vo-term
# products found in each load's row group by their polynomial and shape.
LOAD_TABLE = [
    # first row, family, V columns (V1.re .. V3.im), current columns, Z2 slot, invM2, invVo2,
    # dRe, dImN (V1.re .. V3.im), row group
    (216, 'A', (182, 180, 181, 179, 178, 186), (133, 166, 134, 176), 1789, 216, 8199,
     (8291, 8263, 8278, 8236, 8209, 8318), (8294, 8266, 8281, 8241, 8214, 8321), (14854, 14892)),
    (226, 'B', (191, 193, 190, 192, 189, 187), (151, 150, 149, 141), 1861, 306, 10396,
     (10497, 10535, 10480, 10519, 10446, 10408), (10506, 10544, 10489, 10526, 10465, 10431), (14895, 14935)),
    (230, 'A', (169, 174, 170, 173, 168, 172), (153, 154, 161, 152), 1908, 276, 5184,
     (5213, 5308, 5232, 5294, 5196, 5271), (5217, 5312, 5238, 5298, 5202, 5275), (14936, 14975)),
    (234, 'A', (183, 175, 171, 184, 167, 185), (163, 164, 162, 165), 1949, 246, 5134,
     (5365, 5326, 5252, 5379, 5146, 5395), (5368, 5330, 5258, 5383, 5152, 5399), (14976, 15015)),
    (244, 'B', (272, 270, 271, 269, 268, 267), (264, 266, 262, 263), 2021, 550, 15037,
     (15119, 15095, 15108, 15084, 15067, 15054), (15115, 15092, 15103, 15077, 15062, 15047), (15019, 15144)),
    (248, 'B', (283, 286, 290, 292, 291, 282), (281, 280, 240, 239), 2068, 519, 9144,
     (9194, 9220, 9246, 9280, 9263, 9171), (9183, 9213, 9236, 9274, 9257, 9156), (15145, 15184)),
    (258, 'A', (307, 318, 306, 319, 305, 317), (231, 293, 232, 308), 2146, 462, 9297,
     (9347, 9386, 9332, 9400, 9309, 9373), (9352, 9390, 9338, 9404, 9317, 9377), (15187, 15225)),
    (262, 'A', (284, 274, 285, 255, 254, 253), (245, 288, 244, 252), 2187, 492, 7665,
     (7776, 7747, 7791, 7731, 7705, 7677), (7779, 7751, 7795, 7737, 7710, 7685), (15226, 15265)),
    (266, 'C', (210, 208, 224, 209, 211, 221), (137, 205, 204, 136), 2228, 180, 11613,
     (11676, 11624, 11867, 11649, 11705, 11846), (11672, 11621, 11864, 11644, 11700, 11843), (15266, 15301)),
    (270, 'A', (213, 207, 206, 214, 212, 220), (200, 201, 198, 202), 2327, 147, 11525,
     (11741, 11579, 11537, 11759, 11725, 11827), (11744, 11582, 11542, 11762, 11730, 11830), (15302, 15341)),
    (280, 'A', (111, 120, 112, 121, 110, 101), (83, 100, 87, 86), 2409, 331, 5835,
     (5898, 5979, 5919, 5998, 5877, 5819), (5904, 5985, 5926, 6003, 5887, 5841), (15638, 15676)),
    (284, 'A', (116, 118, 114, 117, 115, 108), (78, 109, 75, 79), 2450, 392, 2688,
     (2766, 2798, 2731, 2785, 2752, 2701), (2770, 2802, 2737, 2789, 2756, 2707), (15677, 15716)),
    (288, 'A', (346, 338, 345, 339, 340, 329), (10, 15, 9, 16), 2491, 33, 1543,
     (1757, 1631, 1738, 1657, 1675, 1555), (1760, 1634, 1741, 1662, 1678, 1560), (15717, 15756)),
    (298, 'A', (349, 337, 344, 350, 343, 330), (322, 331, 323, 21), 2557, 64, 1584,
     (1772, 1615, 1718, 1792, 1696, 1597), (1776, 1619, 1724, 1796, 1700, 1603), (15795, 15834)),
    (302, 'A', (218, 216, 225, 215, 217, 219), (122, 123, 127, 124), 2598, 422, 6055,
     (6126, 6084, 6158, 6065, 6107, 6140), (6129, 6087, 6161, 6070, 6112, 6143), (15835, 15873)),
    (306, 'A', (321, 315, 314, 320, 311, 316), (229, 313, 310, 312), 2639, 94, 1407,
     (1521, 1467, 1449, 1507, 1419, 1487), (1525, 1471, 1455, 1511, 1425, 1491), (15874, 15912)),
    (328, 'B', (104, 119, 113, 96, 97, 95), (103, 105, 94, 93), 2758, 365, 19405,
     (19464, 19490, 19479, 19439, 19452, 19422), (19460, 19487, 19474, 19432, 19447, 19415), (19389, 19515)),
    (332, 'C', (302, 300, 298, 299, 296, 294), (301, 303, 295, 297), 2860, 127, 1267,
     (1387, 1371, 1340, 1356, 1318, 1293), (1382, 1366, 1332, 1350, 1308, 1279), (19516, 19554)),
]

# Direct parts of the voltage columns by row offset (V1.re .. V3.im).
LOAD_DIRECT = [
    (1.0, 0.0, -0.5000000000000003, 0.8660254037844384, -0.4999999999999998, -0.8660254037844387),
    (0.0, 1.0, -0.8660254037844384, -0.5000000000000003, 0.8660254037844387, -0.4999999999999998),
    (1.0, 0.0, 1.0, 0.0, 1.0, 0.0),
    (0.0, 1.0, 0.0, 1.0, 0.0, 1.0),
]


def vo_factor(family, k, x):
    """The constant of the Vo term of row offset k, voltage component x
    (0..5 = V1.re .. V3.im)."""
    small = 0.037037037037037035 if family == 'B' else 0.1111111111111111
    half = 0.16666666666666666 if family == 'B' else 0.5
    if (k in (0, 2) and x == 1) or (k in (1, 3) and x == 0):
        return small
    if (k == 2 and x in (3, 5)) or (k == 3 and x in (2, 4)):
        return half
    return 1.0


def sens_texts(family, z):
    """The rows' sensitivities as the network equations write them (w slots)."""
    zr, zi, orr, oi = 'w[%d]' % z, 'w[%d]' % (z + 1), 'w[%d]' % (z + 2), 'w[%d]' % (z + 3)
    if family == 'A':
        return ['0.8660254037844386 * %s + (0.8660254037844384 * %s - 0.5000000000000003 * %s)' % (zi, zi, zr),
                '-0.8660254037844386 * %s - (0.8660254037844384 * %s + 0.5000000000000003 * %s)' % (zr, zr, zi),
                '0.8660254037844386 * %s + %s' % (oi, orr),
                '%s - 0.8660254037844386 * %s' % (oi, orr)]
    if family == 'C':
        return ['0.5000000000000003 * %s - 0.8660254037844384 * %s - 0.4999999999999997 * %s' % (zr, zi, zr),
                '(0.8660254037844384 * %s + 0.5000000000000003 * %s) - 0.4999999999999997 * %s' % (zr, zi, zi)]
    return []


def signed(coef, text):
    """' + c * text' or ' - |c| * text' for a constant coefficient."""
    if coef == 1.0:
        return ' + %s' % text
    if coef == -1.0:
        return ' - %s' % text
    return (' + %s * %s' % (lit(coef), text)) if coef > 0 else (' - %s * %s' % (lit(-coef), text))


def load_group_forms(chain, load, notes):
    first, family, vcols, icols, z, inv_m2, inv_vo2, d_re, d_imn, (lo, hi) = load
    forms = {}
    late = sorted(set(link_of(k) for k in range(lo, hi + 1)) & set(chain.stubs))
    if late:
        return {(first + k, j): 'WAIT:' + ','.join(map(str, late)) for k in range(4) for j in vcols + icols}
    # sensitivities by their polynomial
    sens = []
    for text in sens_texts(family, z):
        want = chain.expand(parse_expr(text))
        cand = [k for k in range(lo, hi + 1) if chain.poly.get(k) is not None and poly_same(chain.poly[k], want)]
        sens.append(cand[0] if cand else None)
    # Vo-term factors: the temporaries that six products of the group scale
    products = {}
    for k in range(lo, hi + 1):
        e = chain.expr.get(k)
        if e is None or e[0] != '*' or e[2][0] != 'T':
            continue
        left = e[1]
        if left[0] == '*' and left[1][0] == 'num' and left[2][0] == 'T':
            left = left[2]
        if left[0] == 'T' and lo <= left[1] <= hi:
            products.setdefault(left[1], []).append(k)
    factors = sorted(f for f, ps in products.items() if len(ps) == 6)
    if len(factors) != 4:
        notes.append((first, vcols[0], None, 'load at row %d: %d Vo-term factors in T[%d..%d]' % (
            first, len(factors), lo, hi)))
        return forms
    order = sorted(range(6), key=lambda x: vcols[x])  # components in column order
    zr, zi, orr, oi = 'w[%d]' % z, 'w[%d]' % (z + 1), 'w[%d]' % (z + 2), 'w[%d]' % (z + 3)
    for k in range(4):
        i = first + k
        hvo = dict(zip(order, sorted(products[factors[k]])))
        for x in range(6):
            c = vo_factor(family, k, x)
            vo = 'T[%d] * T[%d]%s * T[%d]' % (inv_m2, inv_vo2, '' if c == 1.0 else ' * ' + lit(c), hvo[x])
            text = vo if not (family == 'A' and k == 2) else '-(%s)' % vo
            d = LOAD_DIRECT[k][x]
            if d != 0.0:
                text += signed(d, '1.0').replace(' * 1.0', '') if abs(d) != 1.0 else (' + 1.0' if d > 0 else ' - 1.0')
            if family == 'A':
                if sens[k] is None:
                    notes.append((i, vcols[x], None, 'no sensitivity temporary of row %d' % i))
                    continue
                zk = ('-' + zi, zr, '-' + oi, orr)[k]
                text += ' + 6.0000000000000036 * T[%d] * T[%d]' % (sens[k], d_re[x])
                text += (' - 3.0 * %s * T[%d]' % (zk[1:], d_imn[x])) if zk.startswith('-') else \
                    (' + 3.0 * %s * T[%d]' % (zk, d_imn[x]))
            elif family == 'B':
                zpair = ((zr, zi, -1, -1), (zi, zr, -1, 1), (orr, oi, -1, -1), (oi, orr, -1, 1))[k]
                text += signed(3.0 * zpair[2], '%s * T[%d]' % (zpair[0], d_re[x]))
                text += signed(3.0 * zpair[3], '%s * T[%d]' % (zpair[1], d_imn[x]))
            else:
                if k < 2:
                    if sens[k] is None:
                        notes.append((i, vcols[x], None, 'no sensitivity temporary of row %d' % i))
                        continue
                    text += ' - 3.464101615137755 * T[%d] * T[%d]' % (sens[k], d_imn[x])
                    text += ' - 3.0 * %s * T[%d]' % ((zr, zi)[k], d_re[x])
                else:
                    zz = (orr, oi)[k - 2]
                    text += ' + 5.196152422706631 * %s * T[%d] - 3.0 * %s * T[%d]' % (zz, d_imn[x], zz, d_re[x])
            forms[(i, vcols[x])] = text
        # current columns that read the row's sensitivity
        if family == 'A' and sens[k] is not None:
            s = 'T[%d]' % sens[k]
            rows = [
                ('2.000000000000001 * %s + %s' % (s, zr),
                 '-1.7320508075688783 * %s + (0.8660254037844384 * %s + 0.5000000000000003 * %s) - 0.4999999999999997 * %s' % (s, zr, zi, zi),
                 '-0.4999999999999998 * %s - 0.8660254037844387 * %s - 1.000000000000001 * %s - 0.8660254037844383 * %s' % (zr, zi, s, zi),
                 '0.4999999999999998 * %s - 0.8660254037844387 * %s + 1.7320508075688776 * %s - 0.5000000000000003 * %s' % (zi, zr, s, zi)),
                ('2.000000000000001 * %s + %s' % (s, zi),
                 '0.4999999999999997 * %s + (0.8660254037844384 * %s - 0.5000000000000003 * %s) - 1.7320508075688783 * %s' % (zr, zi, zr, s),
                 '0.8660254037844387 * %s - 0.4999999999999998 * %s + 0.8660254037844383 * %s - 1.000000000000001 * %s' % (zr, zi, zr, s),
                 '1.7320508075688776 * %s + 0.5000000000000003 * %s - (0.4999999999999998 * %s + 0.8660254037844387 * %s)' % (s, zr, zr, zi)),
                ('2.000000000000001 * %s + %s' % (s, orr),
                 '-1.7320508075688783 * %s - 0.4999999999999997 * %s - %s' % (s, oi, oi),
                 '-1.000000000000001 * %s + %s - 0.8660254037844383 * %s' % (s, orr, oi),
                 '1.7320508075688776 * %s - 0.5000000000000003 * %s - %s' % (s, oi, oi)),
                ('2.000000000000001 * %s + %s' % (s, oi),
                 '0.4999999999999997 * %s + %s - 1.7320508075688783 * %s' % (orr, orr, s),
                 '0.8660254037844383 * %s + %s - 1.000000000000001 * %s' % (orr, oi, s),
                 '1.7320508075688776 * %s + %s + 0.5000000000000003 * %s' % (s, orr, orr)),
            ][k]
            for j, text in zip(icols, rows):
                forms[(i, j)] = text
        if family == 'C' and k < 2 and sens[k] is not None:
            s = 'T[%d]' % sens[k]
            rows = [
                ('1.1547005383792515 * %s - %s' % (s, zi),
                 '0.8660254037844386 * %s + (0.8660254037844384 * %s + 0.5000000000000003 * %s) - 0.5773502691896255 * %s' % (zr, zr, zi, s),
                 '-0.5773502691896262 * %s + (0.4999999999999998 * %s - 0.8660254037844387 * %s) - 0.8660254037844383 * %s' % (s, zi, zr, zr),
                 '0.9999999999999997 * %s + (0.4999999999999998 * %s + 0.8660254037844387 * %s) - 0.5000000000000003 * %s' % (s, zr, zi, zr)),
                ('1.1547005383792515 * %s + %s' % (s, zr),
                 '(0.8660254037844384 * %s - 0.5000000000000003 * %s) + 0.8660254037844386 * %s - 0.5773502691896255 * %s' % (zi, zr, zi, s),
                 '-0.5773502691896262 * %s - 0.8660254037844383 * %s - (0.4999999999999998 * %s + 0.8660254037844387 * %s)' % (s, zi, zr, zi),
                 '0.9999999999999997 * %s + (0.4999999999999998 * %s - 0.8660254037844387 * %s) - 0.5000000000000003 * %s' % (s, zi, zr, zi)),
            ][k]
            for j, text in zip(icols, rows):
                forms[(i, j)] = text
    return forms


# The worked rows of the substituted line groups whose every entry the
# layout fixes: row 18 (R_VEMS3_DWEKAS3_1) and row 48 (HESPOS3_M_OKUS3_1).
WORKED_ROWS = {
    18: {76: 'T[2664]', 77: 'T[2664]', 70: 'w[143]', 71: 'w[143]', 68: 'T[2662]', 69: 'T[2662]', 73: 'T[2662]',
         74: 'T[2662]', 107: 'w[145]', 106: 'w[145]', 80: 'w[145]', 72: 'w[145]',
         78: '2.000000000000001 * T[2663] + w[142]',
         109: 'T[2710] - 1.7320508075688783 * T[2663] - 0.4999999999999997 * w[143]',
         75: 'w[144] - 1.000000000000001 * T[2663] - 0.8660254037844383 * w[143]',
         79: '1.7320508075688776 * T[2663] - w[145] - 0.5000000000000003 * w[143]',
         116: 'T[2760] + T[2767] - 3.0 * T[2771] - T[2716] + T[2772] - 1.0',
         118: 'T[2791] + T[2793] + 6.0000000000000036 * T[2799] - 3.0 * w[143] * T[2802] - T[2708] + T[2803]',
         114: 'T[2717] + T[2721] + 6.0000000000000036 * T[2732] - 3.0 * w[143] * T[2737] - T[2738] + T[2739]',
         117: 'T[2773] + T[2777] + 6.0000000000000036 * T[2786] - 3.0 * w[143] * T[2789] - T[2672] + T[2709]',
         115: 'T[2740] + T[2744] + 6.0000000000000036 * T[2753] - 3.0 * w[143] * T[2756] - T[2716] + T[2739]',
         108: 'T[2673] + T[2689] + 6.0000000000000036 * T[2702] - 3.0 * w[143] * T[2707] - T[2708] + T[2709]',
         218: '1.0 + T[2758] - T[2716] + T[2772] - T[2807]', 216: 'T[2791] - T[2708] + T[2803] - T[2805]',
         225: 'T[2717] - T[2738] + T[2739] - T[2809]', 215: 'T[2773] - T[2672] + T[2709] - T[2804]',
         217: 'T[2740] - T[2716] + T[2739] - T[2806]', 219: 'T[2673] - T[2708] + T[2709] - T[2808]'},
    48: {294: 'T[3590] - T[3591] + T[3592] - T[3593] - 3.0 * w[326] * T[1293] - T[3594]',
         295: '-0.5773502691896262 * T[3588] - w[329] - 0.8660254037844383 * w[326]',
         296: 'T[3598] - T[3599] + T[3600] - T[3601] - 3.0 * w[326] * T[1318] - T[3602]',
         297: '0.9999999999999997 * T[3588] - w[328] - 0.5000000000000003 * w[326]',
         298: 'T[3604] - T[3601] + T[3595] - T[3599] - 3.0 * w[326] * T[1340] - T[3602]',
         299: 'T[3606] - T[3593] + T[3585] - T[3591] - 3.0 * w[326] * T[1356] - T[3594]',
         300: 'T[3609] - T[3591] + T[3585] - T[3591] - 3.0 * w[326] * T[1371] - T[3610]',
         301: '1.1547005383792515 * T[3588] - w[327]',
         302: 'T[3614] + T[3595] - T[3599] - 3.0 * w[326] * T[1387] - T[3615] - 1.0',
         303: 'T[3616] - 0.5773502691896255 * T[3588] + 0.8660254037844386 * w[326]',
         311: 'T[3597] - T[3599] + T[3600] - T[3601] - T[3602] - T[3617]',
         314: 'T[3603] - T[3601] + T[3595] - T[3599] - T[3602] - T[3618]',
         315: 'T[3608] - T[3591] + T[3585] - T[3591] - T[3610] - T[3619]',
         316: 'T[3587] - T[3591] + T[3592] - T[3593] - T[3594] - T[3620]',
         320: 'T[3605] - T[3593] + T[3585] - T[3591] - T[3594] - T[3621]',
         321: '1.0 + T[3622] + T[3595] - T[3599] - T[3615] - T[3623]'},
}


# The rows of load mURVES3.MURVED (274 to 279) at the chain's indices.
MURVES3_V = (65, 63, 61, 64, 66, 62)
MURVES3_DWEKAS3_V = (218, 216, 225, 215, 217, 219)
MURVES3_S = (567, 570, 15342, 15402, 15433, 15371)
MURVES3_DW = {274: ((15421, '+', 15423), (15393, '+', 15396), (15351, '+', 15356), (15407, '+', 15411),
                    (15438, '+', 15442), (15376, '+', 15380)),
              275: ((15474, '-', 15475), (15463, '-', 15464), (15447, '+', 15448), (15469, '+', 15470),
                    (15482, '+', 15483), (15456, '-', 15457))}
MURVES3_SH = {274: (15431, 15400, 15364, 15416, 15445, 15389), 275: (15480, 15467, 15453, 15472, 15485, 15461),
              276: (15540, 15528, 15509, 15532, 15544, 15521), 277: (15575, 15569, 15555, 15571, 15579, 15563),
              278: (15609, 15605, 15592, 15607, 15612, 15602), 279: (15635, 15631, 15620, 15633, 15637, 15627)}
MURVES3_HVO = {274: (15432, 15401, 15368, 15417, 15446, 15390), 275: (15481, 15468, 15455, 15473, 15486, 15462)}


def murves3_forms():
    forms = {}
    for i, sh in MURVES3_SH.items():
        for x in range(6):
            forms[(i, MURVES3_DWEKAS3_V[x])] = 'T[%d]' % sh[x]
            if i >= 276:
                d = LOAD_DIRECT[i - 276][x]
                forms[(i, MURVES3_V[x])] = 'T[%d]' % sh[x] if d == 0.0 else '%s + T[%d]' % (lit(d), sh[x])
                continue
            c1 = 0.024691358024691357 if x < 2 else 0.012345679012345678
            c2 = 0.012345679012345678 if x < 2 else 0.05555555555555555
            a, op, b = MURVES3_DW[i][x]
            dw = '(T[%d] %s T[%d])' % (a, op, b)
            if i == 274:
                forms[(i, MURVES3_V[x])] = ('T[15344] * %s * T[765] * T[%d] - T[767] * 0.1111111111111111 * %s + T[%d]'
                                            ' + T[767] * T[15370] * %s * T[%d]' % (
                                                lit(c1), MURVES3_S[x], dw, sh[x], lit(c2), MURVES3_HVO[i][x]))
            else:
                forms[(i, MURVES3_V[x])] = ('-T[767] * 0.1111111111111111 * %s + T[15344] * %s * T[770] * T[%d]'
                                            ' + T[%d] - T[767] * T[15370] * %s * T[%d]' % (
                                                dw, lit(c1), MURVES3_S[x], sh[x], lit(c2), MURVES3_HVO[i][x]))
    return forms


# The slack source's rows 316 to 321: the entries that read one chain
# temporary per row (or the few terms written out for the load and
# three-component node currents), as the chain lays them out.
SLACK_UNIT_LINES = {  # columns of the n.I components; sign
    '+': [(143, 142, 148, 144, 145, 139), (22, 2, 13, 332, 324, 17), (228, 226, 227, 304, 230, 309),
          (53, 56, 47, 60, 44, 50), (54, 57, 48, 67, 45, 51), (82, 102, 99, 81, 88, 85),
          (77, 71, 69, 106, 74, 72), (23, 3, 14, 1, 7, 8)],
    '-': [(20, 353, 11, 4, 5, 19)],
}
SLACK_UNIT = {  # (sign, component) -> temporaries of rows 316 .. 321
    ('+', 0): (16063, 16909, 15958, 16818, 15958, 16818), ('+', 1): (15956, 16063, 15954, 15958, 15954, 15958),
    ('+', 2): (15958, 16818, 16063, 16909, 15958, 16818), ('+', 3): (15954, 15958, 15956, 16063, 15954, 15958),
    ('+', 4): (15958, 16818, 15958, 16818, 16063, 16909), ('+', 5): (15954, 15958, 15954, 15958, 15956, 16063),
    ('-', 0): (15969, 16829, 15957, 16817, 15957, 16817), ('-', 1): (15955, 15969, 15953, 15957, 15953, 15957),
    ('-', 2): (15957, 16817, 15969, 16829, 15957, 16817), ('-', 3): (15953, 15957, 15955, 15969, 15953, 15957),
    ('-', 4): (15957, 16817, 15957, 16817, 15969, 16829), ('-', 5): (15953, 15957, 15953, 15957, 15955, 15969),
}
SLACK_NODE_I = {  # columns I[1, 1].re, I[2, 1].im, I[3, 1].re, I[3, 1].im of the four-component nodes
    'R_VEMS3': (78, 109, 75, 79), 'GURTES3': (83, 100, 87, 86), 'DWEKAS3': (122, 123, 127, 124),
    'T_GILS3': (133, 166, 134, 176), 'WOPMAS3': (153, 154, 161, 152), 'BEVROS3': (163, 164, 162, 165),
    'GORPAS3': (200, 201, 198, 202), 'M_OKUS3': (229, 313, 310, 312), 'VELTUS3': (322, 331, 323, 21),
}
SLACK_NODE = [  # component, nodes, temporaries of rows 316 .. 321
    (0, 'R_VEMS3 GURTES3 DWEKAS3 T_GILS3 WOPMAS3 BEVROS3 GORPAS3 M_OKUS3 VELTUS3', (16066, 16911, 17632, 18156, 18671, 19052)),
    (1, 'VELTUS3 R_VEMS3 GURTES3 DWEKAS3 M_OKUS3', (16071, 16915, 17637, 18160, 18675, 19056)),
    (1, 'T_GILS3 WOPMAS3 BEVROS3 GORPAS3', (16177, 17009, 17709, 18232, 18717, 19098)),
    (2, 'GURTES3 DWEKAS3 T_GILS3 WOPMAS3 BEVROS3 GORPAS3 M_OKUS3 VELTUS3', (16068, 16913, 17634, 18158, 18673, 19054)),
    (3, 'R_VEMS3 GURTES3 DWEKAS3 WOPMAS3 BEVROS3 T_GILS3', (16067, 16912, 17633, 18157, 18672, 19053)),
    (3, 'VELTUS3 GORPAS3 M_OKUS3', (16062, 16908, 17629, 18154, 18669, 19050)),
]
SLACK_WRITTEN = {  # column -> entries of rows 316 .. 321 as written out
    75: ('T[15957] - T[16064] + T[16065]', 'T[16817] - T[16910] + T[16176]', 'T[15957] - T[17630] + T[17631]',
         'T[16817] - T[18155] + T[17707]', 'T[15969] - T[18670] + T[17631]', 'T[16829] - T[19051] + T[17707]'),
    137: ('1.1547005383792515 * T[16174] + T[15955]', '1.1547005383792515 * T[17006] + T[15969]',
          '1.1547005383792515 * T[17705] + T[15953]', '1.1547005383792515 * T[18228] + T[15957]', 'T[18716]', 'T[19097]'),
    205: ('T[16483] - 0.5773502691896255 * T[16174] + T[15953]', 'T[17271] - 0.5773502691896255 * T[17006] + T[15957]',
          'T[17847] - 0.5773502691896255 * T[17705] + T[15955]', 'T[18371] - 0.5773502691896255 * T[18228] + T[15969]',
          '1.7320508075688767 * T[15957] + T[15953]', '1.7320508075688767 * T[16817] + T[15957]'),
    204: ('(-0.5773502691896262) * T[16174] - T[16176] + T[15953]', '(-0.5773502691896262) * T[17006] - T[17008] + T[15957]',
          '(-0.5773502691896262) * T[17705] - T[17707] + T[15953]', '(-0.5773502691896262) * T[18228] - T[18230] + T[15957]',
          '8.881784197001252e-16 * T[15957] + T[15955]', '8.881784197001252e-16 * T[16817] + T[15969]'),
    136: ('0.9999999999999997 * T[16174] - T[16175] - T[15957]', '0.9999999999999997 * T[17006] - T[17007] - T[16817]',
          '0.9999999999999997 * T[17705] - T[17706] - T[15957]', '0.9999999999999997 * T[18228] - T[18229] - T[16817]',
          '(-1.9999999999999996) * T[15957] - T[15969]', '(-1.9999999999999996) * T[16817] - T[16829]'),
    301: ('1.1547005383792515 * T[16681] + T[15955]', '1.1547005383792515 * T[17446] + T[15969]',
          '1.1547005383792515 * T[17987] + T[15953]', '1.1547005383792515 * T[18509] + T[15957]', 'T[18716]', 'T[19097]'),
    303: ('T[15953] - 0.5773502691896255 * T[16681] + T[16483]', 'T[15957] - 0.5773502691896255 * T[17446] + T[17271]',
          'T[15955] - 0.5773502691896255 * T[17987] + T[17847]', 'T[15969] - 0.5773502691896255 * T[18509] + T[18371]',
          '0.8660254037844382 * T[15957] + T[15953] + T[17847]', '0.8660254037844382 * T[16817] + T[15957] + T[18371]'),
    295: ('T[15953] - 0.5773502691896262 * T[16681] - T[16176]', 'T[15957] - 0.5773502691896262 * T[17446] - T[17008]',
          'T[15953] - 0.5773502691896262 * T[17987] - T[17707]', 'T[15957] - 0.5773502691896262 * T[18509] - T[18230]',
          '0.8660254037844392 * T[15957] + T[15955] - T[17707]', '0.8660254037844392 * T[16817] + T[15969] - T[18230]'),
    297: ('0.9999999999999997 * T[16681] - T[15957] - T[16175]', '0.9999999999999997 * T[17446] - T[16817] - T[17007]',
          '0.9999999999999997 * T[17987] - T[15957] - T[17706]', '0.9999999999999997 * T[18509] - T[16817] - T[18229]',
          '(-1.4999999999999993) * T[15957] - T[15969] - T[17706]', '(-1.4999999999999993) * T[16817] - T[16829] - T[18229]'),
    151: ('T[16174] + T[16058]', 'T[17006] + T[16483]', 'T[17705] + T[17625]', 'T[18228] + T[17847]',
          'T[17625] - 1.4999999999999998 * T[15957]', 'T[17847] - 1.4999999999999998 * T[16817]'),
    150: ('(-0.8660254037844386) * T[15969] - T[15953] - T[16070]', '(-0.8660254037844386) * T[16829] - T[15957] - T[16680]',
          'T[17708] - T[15955] - T[17636]', 'T[18231] - T[15969] - T[17986]', 'T[17708] - T[15953] - T[17636]',
          'T[18231] - T[15957] - T[17986]'),
    149: ('(-0.5000000000000003) * T[15969] - T[15957] - T[16065]', '(-0.5000000000000003) * T[16829] - T[16817] - T[16176]',
          '(-1.5000000000000004) * T[15957] - T[17631]', '(-1.5000000000000004) * T[16817] - T[17707]',
          '(-0.5000000000000003) * T[15957] - T[15969] - T[17631]', '(-0.5000000000000003) * T[16817] - T[16829] - T[17707]'),
    141: ('T[16176] - T[15953] - T[16061]', 'T[17008] - T[15957] - T[16175]', 'T[17707] - T[15953] - T[17628]',
          'T[18230] - T[15957] - T[17706]', 'T[17707] - T[15955] - T[17628]', 'T[18230] - T[15969] - T[17706]'),
}
SLACK_ROW316_TIRKOS3 = {
    10: 'T[16052] - T[16050] - T[16051] - T[16045] - T[16047] + T[15969]',
    15: 'T[16055] - T[16056] + T[16031] * w[441] - T[16036] + T[16041] + T[15953]',
    9: 'T[16049] - T[16050] - T[16051] - T[16035] * w[441] - T[16040] * w[440] + T[15957]',
    16: 'T[16057] - T[16014] + T[16032] - T[16035] * w[440] + T[16040] * w[441] + T[15953]',
}


SLACK_DIAGONAL = (196, 194, 223, 188, 195, 222)


def slack_column_values(chain):
    """Rows 318 to 321: the temporaries that the positions tables give to a
    row's bus column end with the column's whole value (the row's own
    component of VOKUS3's voltage adds its 1)."""
    last = {}
    for k, what in chain.meaning.items():
        m = re.match(r'row (31[89]|32[01]), \w+, column (\d+): ', what)
        if m:
            key = (int(m.group(1)), int(m.group(2)))
            last[key] = max(last.get(key, 0), k)
    return {(i, j): ('1.0 + T[%d]' % k if j == SLACK_DIAGONAL[i - 316] else 'T[%d]' % k)
            for (i, j), k in last.items()}


def slack_forms():
    forms = {}
    for r in range(6):
        i = 316 + r
        for sign, lines in SLACK_UNIT_LINES.items():
            for cols in lines:
                for comp, j in enumerate(cols):
                    forms[(i, j)] = 'T[%d]' % SLACK_UNIT[(sign, comp)][r]
        for comp, nodes, temps in SLACK_NODE:
            for node in nodes.split():
                forms[(i, SLACK_NODE_I[node][comp])] = 'T[%d]' % temps[r]
        for j, texts in SLACK_WRITTEN.items():
            forms[(i, j)] = texts[r]
    for j, text in SLACK_ROW316_TIRKOS3.items():
        forms[(316, j)] = text
    return forms


# Chain forms that disagree with the model's derivative (dual numbers of the
# residuals through the torn part, at several iterates and settings): the
# entry keeps its closed form. (row, column): (temporary, its link, finding).
CHAIN_FORM_FAULTS = {
}

CONDITION_TEST = re.compile(r'((?:w|T)\[\d+\]) == 0\.0')


def chain_forms(chain, notes):
    """(row, column) -> C text of every entry formed from the chain: the
    plain groups by their rule, the others as the positions tables write
    them."""
    forms = {}
    for g in sorted(PLAIN_RANGES):
        forms.update(plain_group_forms(chain, g, notes))
    for load in LOAD_TABLE:
        forms.update(load_group_forms(chain, load, notes))
    for i, entries in WORKED_ROWS.items():
        forms.update({(i, j): text for j, text in entries.items()})
    forms.update(murves3_forms())
    forms.update(slack_column_values(chain))
    forms.update(slack_forms())
    for (i, j), (k, text, e) in sorted(chain.label_forms().items()):
        rule = forms.get((i, j))
        if rule is not None and not rule.startswith('WAIT:') and \
                sorted(CONDITION_TEST.findall(rule)) != sorted(CONDITION_TEST.findall(text)):
            continue  # the written-out flag term stays in the entry
        forms[(i, j)] = text
    forms.update(entry_form_tables())
    return forms


def entry_form_tables(folder=DATA):
    """The entry forms found for row families whose layout the link tables do
    not describe entry by entry: data/forms_*.tsv, one entry per line
    (row, column, C text over w, T and constants), '#' lines comments;
    data/entryforms.md says how they were made and how they are checked."""
    forms = {}
    for path in sorted(glob.glob(os.path.join(folder, 'forms_*.tsv'))):
        for line in open(path):
            if not line.strip() or line.startswith('#'):
                continue
            i, j, text = line.rstrip('\n').split('\t')[:3]
            key = (int(i), int(j))
            assert key not in forms, (path, key)
            forms[key] = text
    return forms


class EntryChoice:
    """Which entries read the chain; the rest keep their closed form."""

    def __init__(self, folder=GENERATED):
        self.chain = Chain(folder)
        self.notes = []
        self.forms = chain_forms(self.chain, self.notes)
        self.used, self.closed, self.waiting = {}, {}, {}

    def begin(self, func):
        self.locals = {}
        for line in func.lines:
            m = re.match(r'    const double v(\d+) = (.*);$', line)
            self.locals[int(m.group(1))] = m.group(2)
        self.local_polys = {}

    def local_poly(self, n):
        if n not in self.local_polys:
            self.local_polys[n] = None
            self.local_polys[n] = self.chain.expand(parse_expr(self.locals[n]), self.local_poly)
        if self.local_polys[n] is None:
            raise Unreadable('local v%d' % n)
        return self.local_polys[n]

    def closed_poly(self, code):
        try:
            return self.chain.expand(parse_expr(code), self.local_poly)
        except Unreadable:
            return None

    def single_temporary(self, i, closed_code):
        """The one chain or final temporary that holds the entry's sum: of
        flagged admittance elements in the node-balance rows, of the mode
        values and flagged admittance products in the rows of the machines
        whose currents are substituted (an entry that tests its mode itself
        adds that term to the sum)."""
        if i in (345, 346):
            # the N_KELS3 sums these two rows share are the first final temporaries
            ranges = list(range(19624, 19628)) + list(range(19595, 19624)) + list(range(19628, 19730))
        elif i >= 342:
            ranges = list(range(19595, 19624)) + list(range(19624, 19730))
        else:
            ranges = next((list(range(lo, hi + 1)) + list(extra) for first, lo, hi, extra in M2_SUMS
                           if first <= i < first + 6), None)
            if ranges is None:
                return None
        prefix, rest = '', closed_code
        m = re.match(r'(\(T\[\d+\] == 0\.0 \? [^()]* : [^()]*\)) \+ (.*)$', closed_code)
        if m and i < 342:
            prefix, rest = m.group(1) + ' + ', m.group(2)
        want = self.closed_poly(rest)
        if not want or all(not g for g, _ in want):
            return None
        for k in ranges:
            if poly_same(self.chain.poly.get(k), want):
                return '%sT[%d]' % (prefix, k)
        return None

    def choose(self, i, j, closed_code):
        form = self.forms.get((i, j))
        if form is None and not closed_code.startswith('BLOCK:'):
            form = self.single_temporary(i, closed_code)
        if form is None or closed_code.startswith('BLOCK:'):
            self.closed[(i, j)] = 'no chain form'
            return closed_code
        if form.startswith('WAIT:'):
            self.waiting[(i, j)] = [int(l) for l in form[5:].split(',')]
            return closed_code
        reads = [int(k) for k in re.findall(r'T\[(\d+)\]', form)]
        late = sorted(k for k in reads if self.chain.is_waiting(k))
        if late:
            self.waiting[(i, j)] = sorted(set(link_of(k) for k in late))
            return closed_code
        if (i, j) in CHAIN_FORM_FAULTS:
            self.closed[(i, j)] = 'fault'
            return closed_code
        if sorted(CONDITION_TEST.findall(form)) != sorted(CONDITION_TEST.findall(closed_code)):
            self.closed[(i, j)] = 'condition differs'
            return closed_code
        self.used[(i, j)] = form
        return form


# ---------------------------------------------------------------------------
# The final temporaries (the node-balance rows' last shared sums).

STEP1 = [
    (19624, 'T[19603] - T[4694]'), (19625, 'T[19604] - T[4686]'), (19626, 'T[19618] - T[4708]'),
    (19627, 'T[19600] - T[4691]'), (19628, '-1.0 * T[7633]'), (19629, '-1.0 * T[7644]'),
    (19630, 'T[19629] - T[7678]'), (19631, 'T[19628] - T[7687]'),
    (19632, '-0.16666666666666666 * T[15031] * T[15034]'), (19633, '-0.16666666666666666 * T[15031] * T[15055]'),
    (19634, '-0.16666666666666666 * T[15031] * T[15068]'), (19635, '-0.037037037037037035 * T[15031] * T[15085]'),
    (19636, '-0.16666666666666666 * T[15031] * T[15096]'), (19637, '-0.037037037037037035 * T[15031] * T[15109]'),
    (19638, '-1.0 * T[7648]'), (19639, 'T[19638] - T[7689]'), (19640, '-1.0 * T[7638]'),
    (19641, '-1.0 * T[4891]'),
    (19642, 'T[519] * T[9144] * -0.16666666666666666 * T[9139] * T[9142]'),
    (19643, '-1.0 * T[4886]'),
    (19644, 'T[519] * T[9144] * -0.037037037037037035 * T[9139] * T[9176]'),
    (19645, 'T[19640] - T[7692]'), (19646, '-1.0 * T[4888]'),
    (19647, 'T[519] * T[9144] * -0.037037037037037035 * T[9139] * T[9206]'),
    (19648, '-1.0 * T[4893]'),
    (19649, 'T[519] * T[9144] * -0.16666666666666666 * T[9139] * T[9226]'),
    (19650, 'T[519] * T[9144] * -0.16666666666666666 * T[9139] * T[9249]'),
    (19651, 'T[519] * T[9144] * -0.16666666666666666 * T[9139] * T[9266]'),
    (19652, '-1.0 * T[881]'), (19653, 'T[19652] - T[9158]'), (19654, '-1.0 * T[878]'),
    (19655, 'T[19654] - T[9162]'), (19656, '-1.0 * T[901]'), (19657, '-1.0 * T[898]'),
    (19658, 'T[19657] - T[9129]'), (19659, 'T[19656] - T[9160]'), (19660, '-1.0 * T[7635]'),
    (19661, '(0.5773502691896261 * T[7659]) - (0.3333333333333333 * T[7658])'),
    (19662, 'T[7665] * 0.5 * T[19661] * T[7662]'), (19663, 'T[7665] * 0.5 * T[19661] * T[7696]'),
    (19664, 'T[7665] * 0.5 * T[19661] * T[7720]'),
    (19665, '-0.16666666666666666 * T[15030] * T[15034]'), (19666, '-0.16666666666666666 * T[15030] * T[15055]'),
    (19667, '-0.16666666666666666 * T[15030] * T[15068]'), (19668, '-0.037037037037037035 * T[15030] * T[15085]'),
    (19669, '-0.16666666666666666 * T[15030] * T[15096]'), (19670, '-0.037037037037037035 * T[15030] * T[15109]'),
    (19671, 'T[7665] * 0.1111111111111111 * T[19661] * T[7740]'), (19672, '-1.0 * T[7640]'),
    (19673, 'T[519] * T[9144] * -0.16666666666666666 * T[9138] * T[9142]'),
    (19674, '3.0 * T[9156]'),
    (19675, 'T[519] * T[9144] * -0.037037037037037035 * T[9138] * T[9176]'),
    (19676, '3.0 * T[9183]'),
    (19677, 'T[7665] * 0.1111111111111111 * T[19661] * T[7770]'), (19678, 'T[7665] * 0.5 * T[19661] * T[7782]'),
    (19679, 'T[519] * T[9144] * -0.037037037037037035 * T[9138] * T[9206]'),
    (19680, '3.0 * T[9213]'),
    (19681, 'T[519] * T[9144] * -0.16666666666666666 * T[9138] * T[9226]'),
    (19682, '3.0 * T[9236]'),
    (19683, 'T[519] * T[9144] * -0.16666666666666666 * T[9138] * T[9249]'),
    (19684, '3.0 * T[9257]'),
    (19685, 'T[519] * T[9144] * -0.16666666666666666 * T[9138] * T[9266]'),
    (19686, '3.0 * T[9274]'),
    (19687, '(0.5773502691896261 * T[9292]) - (0.3333333333333333 * T[9291])'),
    (19688, 'T[9297] * 0.5 * T[19687] * T[9295]'), (19689, 'T[9297] * 0.5 * T[19687] * T[9322]'),
    (19690, 'T[9297] * 0.1111111111111111 * T[19687] * T[9340]'), (19691, '-1.0 * T[884]'),
    (19692, 'T[9297] * 0.5 * T[19687] * T[9365]'), (19693, 'T[9297] * 0.1111111111111111 * T[19687] * T[9379]'),
    (19694, 'T[9297] * 0.5 * T[19687] * T[9392]'), (19695, '-1.0 * T[876]'),
    (19696, '0.33333333333333354 * T[7659] * T[7662]'), (19697, '0.33333333333333354 * T[7659] * T[7696]'),
    (19698, '0.33333333333333354 * T[7659] * T[7720]'),
    (19699, '-1.0 * T[9084] - T[4891]'), (19700, '-1.0 * T[9086] - T[4893]'),
    (19701, '-1.0 * T[9081] - T[4888]'), (19702, '-1.0 * T[9079] - T[4886]'),
    (19703, '0.07407407407407411 * T[7659] * T[7740]'),
    (19704, '-1.0 * T[7678] - T[9129] - T[9084] - T[4891]'), (19705, '-1.0 * T[7687] - T[9158]'),
    (19706, 'T[19705] - T[9086] - T[4893]'),
    (19707, '0.07407407407407411 * T[7659] * T[7770]'), (19708, '0.33333333333333354 * T[7659] * T[7782]'),
    (19709, '-1.0 * T[7692] - T[9162]'), (19710, 'T[19709] - T[9079] - T[4886]'),
    (19711, '-1.0 * T[7689] - T[9160] - T[9081] - T[4888]'),
    (19712, '0.33333333333333354 * T[9292] * T[9295]'), (19713, '0.33333333333333354 * T[9292] * T[9322]'),
    (19714, '0.07407407407407411 * T[9292] * T[9340]'), (19715, '0.33333333333333354 * T[9292] * T[9365]'),
    (19716, '0.07407407407407411 * T[9292] * T[9379]'), (19717, '0.33333333333333354 * T[9292] * T[9392]'),
    (19718, 'T[19660] - T[7712]'), (19719, 'T[19648] - T[9086]'), (19720, '-1.0 * T[4904] - T[9096]'),
    (19721, 'T[19705] - T[4893] - T[9086]'), (19722, '-1.0 * T[7712] - T[9188]'),
    (19723, 'T[19722] - T[4904] - T[9096]'), (19724, 'T[19672] - T[7716]'),
    (19725, '-1.0 * T[7716] - T[9186]'), (19726, 'T[19691] - T[9188]'), (19727, 'T[19695] - T[9186]'),
    (19728, '-1.0 * T[9096] - T[4904]'), (19729, 'T[19722] - T[9096] - T[4904]'),
]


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
    for k, e in STEP1:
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


def write_reads(choice, funcs):
    """data/assembly_reads.tsv: every temporary below the assembly's own
    range that the generated code reads, with its meaning and its rows."""
    old = {}
    for line in open(os.path.join(DATA, 'assembly_reads.tsv')).read().splitlines()[1:]:
        parts = line.split('\t')
        if parts[0].isdigit():
            old[int(parts[0])] = parts[1]
    readers = {}
    for name, text in funcs:
        rows = [int(i) for i in re.findall(r'jac\[(\d+) \+', '\n'.join(text))]
        for line in text:
            m = re.search(r'jac\[(\d+) \+', line)
            where = [int(m.group(1))] if m else rows
            for k in re.findall(r'T\[(\d+)\]', line):
                readers.setdefault(int(k), set()).update(where)
    for k, e in STEP1:
        for r in re.findall(r'T\[(\d+)\]', e):
            readers.setdefault(int(r), set()).add('final temporaries')
    lines = ['index\tmeaning\treaders']
    for k in sorted(readers):
        if k >= 19624:
            continue
        meaning = old.get(k) or choice.chain.meaning.get(k) or 'link %d: %s' % (
            link_of(k), re.sub(r'\s+', ' ', choice.chain.text.get(k, ''))[:160])
        rows = sorted(r for r in readers[k] if isinstance(r, int))
        who = ['rows ' + ', '.join(str(r) for r in rows)] if rows else []
        if 'final temporaries' in readers[k]:
            who.append('final temporaries')
        lines.append('%d\t%s\t%s' % (k, meaning.replace('\t', ' '), '; '.join(who)))
    lines.append('# Every temporary that the assembly reads; an entry whose chain temporaries wait')
    lines.append('# for a link still passing through keeps its closed form and is not listed here.')
    with open(os.path.join(DATA, 'assembly_reads.tsv'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    choice = EntryChoice(GENERATED)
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
    with open(os.path.join(GENERATED, 'jacobianassembly.h'), 'w') as out:
        out.write('\n'.join(hdr))
    for n, group in enumerate(files, 1):
        lines = ['// Generated by generate_assembly.py: row stretches of the network Jacobian',
                 '// assembly (each entry stored once, rows ascending, columns ascending).',
                 '#include "jacobianassembly.h"', '#include "jacobianchain.h"', '']
        for name, text in group:
            lines += text
        with open(os.path.join(GENERATED, 'jacobianassembly%d.cpp' % n), 'w') as out:
            out.write('\n'.join(lines))
    main_lines = ['// Generated by generate_assembly.py: the last link of the network Jacobian',
                  '// chain. First the 106 final temporaries modelTemps[19624] to [19729],',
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
    with open(os.path.join(GENERATED, 'jacobianassembly.cpp'), 'w') as out:
        out.write('\n'.join(main_lines))
    # A stretch file left from a split into more files would be compiled too.
    for stale in glob.glob(os.path.join(GENERATED, 'jacobianassembly*.cpp')):
        m = re.match(r'jacobianassembly(\d+)\.cpp$', os.path.basename(stale))
        if m and int(m.group(1)) > len(files):
            os.remove(stale)
    with open(os.path.join(DATA, 'assembly_files.txt'), 'w') as out:
        out.write('\n'.join(['jacobianassembly.cpp'] + ['jacobianassembly%d.cpp' % n for n in range(1, len(files) + 1)]) + '\n')


if __name__ == '__main__':
    main()
