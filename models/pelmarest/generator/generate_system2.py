#!/usr/bin/env python3
"""Generates pelmarestsystem2.cpp: the torn part, the residuals and the
symbolic Jacobian of Pelmarest's nonlinear system 2.

The torn part's 200 assignments are data, as written (data/system2_torn.txt:
row, store, formula); the few rows that follow a family (switch, initial() or checked
forms) are expanded by the helpers. sympy differentiates the same
assignments forward through the torn quantities for the Jacobian; literals
stay symbols there so that every product keeps its written operands.

Usage: python3 generate_system2.py > ../generated/pelmarestsystem2.cpp
"""
import os
import re
import sys

import sympy as sp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'generator'))
from modelgen import banner, expr, symbolic  # noqa: E402


def readRows(path):
    """(row, store, formula) of every assignment of the torn part, one
    "row: store = formula" a line ('#' lines are notes)."""
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            m = re.match(r'(\d+): (\S+) = (.*)$', line.rstrip('\n'))
            rows.append((int(m.group(1)), m.group(2), m.group(3)))
    return rows


ROWS = readRows(os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "system2_torn.txt"))

CHECK_TEXTS = {
    1: ('10000.0*(transfo_24_400.SB*(transfo_24_400.p.I[1, 1].re+transfo_24_400.p.I[2, 1].re+transfo_24_400.p.I[3, 1].re))',
        'transfo_24_400.U1B^2'),
    2: ('10000.0*(transfo_24_400.SB*(transfo_24_400.p.I[1, 1].im+transfo_24_400.p.I[2, 1].im+transfo_24_400.p.I[3, 1].im))',
        'transfo_24_400.U1B^2'),
    3: ('0.3333333333333333*((transfo_24_400.p.I[1, 1].re+(-0.4999999999999998)*transfo_24_400.p.I[2, 1].re-0.8660254037844387*transfo_24_400.p.I[2, 1].im+0.8660254037844384*transfo_24_400.p.I[3, 1].im-0.5000000000000003*transfo_24_400.p.I[3, 1].re)*transfo_24_400.m.re-(transfo_24_400.p.I[1, 1].im+0.8660254037844387*transfo_24_400.p.I[2, 1].re-0.4999999999999998*transfo_24_400.p.I[2, 1].im+(-0.500000000...',
        'transfo_24_400.m.re*transfo_24_400.m.re+transfo_24_400.m.im*transfo_24_400.m.im'),
    4: ('1.0',
        'transfo_24_400.m.re*transfo_24_400.m.re+transfo_24_400.m.im*transfo_24_400.m.im'),
    5: ('0.3333333333333333*((transfo_400_158.p.I[1, 1].re+(-0.4999999999999998)*transfo_400_158.p.I[2, 1].re-0.8660254037844387*transfo_400_158.p.I[2, 1].im+0.8660254037844384*transfo_400_158.p.I[3, 1].im-0.5000000000000003*transfo_400_158.p.I[3, 1].re)*transfo_400_158.m.re-(transfo_400_158.p.I[1, 1].im+0.8660254037844387*transfo_400_158.p.I[2, 1].re-0.4999999999999998*transfo_400_158.p.I[2, 1].im+(-0....',
        'transfo_400_158.m.re*transfo_400_158.m.re+transfo_400_158.m.im*transfo_400_158.m.im'),
    6: ('1.0',
        'transfo_400_158.m.re*transfo_400_158.m.re+transfo_400_158.m.im*transfo_400_158.m.im'),
    7: ('(0.3333333333333333*(pQ_Load.p.V[1, 1].re+(-0.4999999999999998)*pQ_Load.p.V[2, 1].re-0.8660254037844387*pQ_Load.p.V[2, 1].im+0.8660254037844384*pQ_Load.p.V[3, 1].im-0.5000000000000003*pQ_Load.p.V[3, 1].re))^2+(0.3333333333333333*(pQ_Load.p.V[1, 1].im+0.8660254037844387*pQ_Load.p.V[2, 1].re-0.4999999999999998*pQ_Load.p.V[2, 1].im+(-0.5000000000000003)*pQ_Load.p.V[3, 1].im-0.8660254037844384*pQ_L...',
        '0.5'),
    8: ('1.0',
        'pQ_Load.Vo'),
    9: ('1.0',
        '0.1111111111111111*((pQ_Load.p.V[1, 1].re+(-0.4999999999999998)*pQ_Load.p.V[2, 1].re-0.8660254037844387*pQ_Load.p.V[2, 1].im+0.8660254037844384*pQ_Load.p.V[3, 1].im-0.5000000000000003*pQ_Load.p.V[3, 1].re)*(pQ_Load.p.V[1, 1].re+(-0.4999999999999998)*pQ_Load.p.V[2, 1].re-0.8660254037844387*pQ_Load.p.V[2, 1].im+0.8660254037844384*pQ_Load.p.V[3, 1].im-0.5000000000000003*pQ_Load.p.V[3, 1].re)+(pQ_L...'),
}

PATTERN_TEXT = {
    0: '0-34',
    1: '0-34',
    2: '0-34',
    3: '0-34',
    4: '1-13, 15-34',
    5: '1-13, 15-34',
    6: '19, 21, 23, 24, 26-34',
    7: '19, 21, 23, 24, 26-34',
    8: '4-10, 19-34',
    9: '4-10, 19-34',
    10: '4-10, 19-34',
    11: '4-10, 19-34',
    12: '3-11, 19-34',
    13: '3-11, 19-34',
    14: '3-11, 19-34',
    15: '3-11, 19-34',
    16: '3-11, 19-34',
    17: '3-11, 19-34',
    18: '3-11, 15-34',
    19: '3-11, 15-34',
    20: '3-11, 15-34',
    21: '3-11, 15-34',
    22: '1-13, 15-34',
    23: '1-13, 15-34',
    24: '6-11, 19-34',
    25: '3-8, 19-34',
    26: '1-13, 15-34',
    27: '1-13, 15-34',
    28: '26-34',
    29: '26-34',
    30: '26-34',
    31: '26-29, 31, 34',
    32: '26-29, 31, 34',
    33: '3-10, 19-34',
    34: '4-11, 19-34',
}

CONSTANT_ENTRIES = [
    (6, 19, '-1.942890293094024e-16'),
    (6, 21, '0.5773502691896256'),
    (6, 23, '-0.5773502691896256'),
    (6, 24, '1.942890293094024e-16'),
    (7, 19, '-0.5773502691896256'),
    (7, 21, '-1.942890293094024e-16'),
    (7, 23, '1.942890293094024e-16'),
    (7, 24, '0.5773502691896256'),
    (8, 4, '0.5773502691896256'),
    (8, 5, '-0.5773502691896256'),
    (8, 9, '-1.942890293094024e-16'),
    (8, 10, '1.942890293094024e-16'),
    (9, 4, '-1.942890293094024e-16'),
    (9, 5, '1.942890293094024e-16'),
    (9, 9, '-0.5773502691896256'),
    (9, 10, '0.5773502691896256'),
    (20, 15, '-1.942890293094024e-16'),
    (20, 16, '0.5773502691896256'),
    (20, 17, '-0.5773502691896256'),
    (20, 18, '1.942890293094024e-16'),
    (21, 15, '-0.5773502691896256'),
    (21, 16, '-1.942890293094024e-16'),
    (21, 17, '1.942890293094024e-16'),
    (21, 18, '0.5773502691896256'),
    (22, 1, '0.5773502691896256'),
    (22, 2, '-0.5773502691896256'),
    (22, 12, '-1.942890293094024e-16'),
    (22, 13, '1.942890293094024e-16'),
    (23, 1, '-1.942890293094024e-16'),
    (23, 2, '1.942890293094024e-16'),
    (23, 12, '-0.5773502691896256'),
    (23, 13, '0.5773502691896256'),
    (28, 30, '0.5773502691896258'),
    (28, 32, '-0.9999999999999998'),
    (28, 33, '1.1547005383792512'),
    (29, 30, '-3.0'),
    (29, 32, '-6.661338147750939e-16'),
    (29, 33, '-2.9999999999999996'),
    (30, 30, '3.4641016151377557'),
    (30, 32, '-3.0'),
    (30, 33, '1.7320508075688776'),
    (33, 3, '1.0'),
    (33, 4, '-0.5000000000000003'),
    (33, 5, '-0.4999999999999997'),
    (33, 9, '-0.8660254037844383'),
    (33, 10, '0.8660254037844386'),
    (34, 4, '0.8660254037844383'),
    (34, 5, '-0.8660254037844386'),
    (34, 9, '-0.5000000000000003'),
    (34, 10, '-0.4999999999999997'),
    (34, 11, '1.0'),
]

ITERATION = [76, 70, 68, 161, 165, 163, 21, 19, 20, 164, 162, 160, 69, 67, 75, 63, 64, 62,
             61, 14, 18, 15, 17, 13, 12, 16, 105, 106, 103, 173, 99, 104, 100, 97, 174]
N = len(ITERATION)
THIRD = '0.3333333333333333'


def clip(text):
    return text if len(text) <= 400 else text[:397] + '...'


def cstring(text):
    return '"' + clip(text) + '"'


# Text of the squared magnitude of the load voltage as the Jacobian divides
# by its square: the stored division text in parentheses, cut again.
TEXT_A = CHECK_TEXTS[7][0]
TEXT_B = clip('(' + CHECK_TEXTS[9][1][:396] + '.' * 10)
assert len(TEXT_B) == 400 and TEXT_B.startswith(
    '(0.1111111111111111*((pQ_Load.p.V[1, 1].re+(-0.4999999999999998)*pQ_Load.p.V[2, 1].re')

# ---------------------------------------------------------------------------
# Assignments: target, C form, differentiable form (None: partials only),
# guards before the store, explicit partial derivatives.


class Entry:
    def __init__(self, target, c, d, guards=(), partials=None):
        self.target, self.c, self.d = target, c, d
        self.guards = list(guards)
        self.partials = partials or {}


def sw(p):
    """Switch as a 0/1 factor of the differentiable form."""
    return f'SW{p}'


def ifsw(p, a, b):
    """(C form, differentiable form) of dp[p] != 0.0 ? a : b."""
    return (f'(dp{p} != 0.0 ? {a[0]} : {b[0]})', f'({sw(p)}*({a[1]})+(1-{sw(p)})*({b[1]}))')


def same(e):
    return (e, e)


def cmulRe(c, q):
    return f'{c[0]}*{q[0]} - {c[1]}*{q[1]}'


def cmulIm(c, q):
    return f'{c[0]}*{q[1]} + {c[1]}*{q[0]}'


VA = [('w10', 'w11'), ('w12', 'w13'), ('w14', 'w15')]
VB = [('w22', 'w23'), ('w24', 'w25'), ('w26', 'w27')]
LINES = {
    1: dict(Zs=('w34', 'w35'), Zm=('w36', 'w37'), Ys=('w38', 'w39'), Ym=('w40', 'w41'),
            switch=10, I=[('w16', 'w17'), ('w18', 'w19'), ('w20', 'w21')]),
    2: dict(Zs=('w133', 'w134'), Zm=('w135', 'w136'), Ys=('w137', 'w138'), Ym=('w139', 'w140'),
            switch=42, I=[('w121', 'w122'), ('w123', 'w124'), ('w125', 'w126')]),
}


def admittanceTimes(line, k, l):
    return line['Ys'] if k == l else line['Ym']


def lineDrop(n, k, part):
    line = LINES[n]
    Zt = lambda k, l: line['Zs'] if k == l else line['Zm']
    terms = []
    for l in (1, 2, 3):
        I = line['I'][l - 1]
        yv = []
        for part2 in (0, 1):
            s = ' + '.join(
                '(' + (cmulRe if part2 == 0 else cmulIm)(admittanceTimes(line, l, m), VA[m - 1]) + ')'
                for m in (1, 2, 3))
            yv.append(f'({I[part2]} - ({s}))')
        Jc = (f'(dp{line["switch"]} != 0.0 ? {yv[0]} : {I[0]})',
              f'(dp{line["switch"]} != 0.0 ? {yv[1]} : {I[1]})')
        Jd = (f'({sw(line["switch"])}*{yv[0]}+(1-{sw(line["switch"])})*{I[0]})',
              f'({sw(line["switch"])}*{yv[1]}+(1-{sw(line["switch"])})*{I[1]})')
        z = Zt(k, l)
        f = cmulRe if part == 're' else cmulIm
        terms.append((f(z, Jc), f(z, Jd)))
    return ('(' + ' + '.join(t[0] for t in terms) + ')', '(' + ' + '.join(t[1] for t in terms) + ')')


def shunt(n, k, part):
    line = LINES[n]
    f = cmulRe if part == 're' else cmulIm
    s = ' + '.join(
        f(admittanceTimes(line, k, l), (f'({VA[l - 1][0]} + {VB[l - 1][0]})',
                                        f'({VA[l - 1][1]} + {VB[l - 1][1]})'))
        for l in (1, 2, 3))
    return ifsw(line['switch'], same('(' + s + ')'), same('0.0'))


def transferD(inst, part):
    if inst == 1:
        mu, Y, Z, s, Q, R, P, PV = (('w89', 'w90'), ('w93', 'w94'), ('w91', 'w92'), 30,
                                     ('T1039', 'T1044'), 'T1040', ('T1037', 'T1043'),
                                     ('T1041', 'T1042'))
    else:
        mu, Y, Z, s, Q, R, P, PV = (('w154', 'w155'), ('w158', 'w159'), ('w156', 'w157'), 54,
                                     ('T1061', 'T1066'), 'T1062', ('T1059', 'T1065'),
                                     ('T1063', 'T1064'))
    K = (f'({Y[0]}*{mu[0]} - {Y[1]}*{mu[1]})', f'({Y[0]}*{mu[1]} + {Y[1]}*{mu[0]})')
    E = (f'({K[0]}*{PV[0]} - {K[1]}*{PV[1]})*{THIRD}', f'({K[0]}*{PV[1]} + {K[1]}*{PV[0]})*{THIRD}')
    if part == 're':
        a = f'({Q[0]} - {E[0]})*{Z[0]} - ({Q[1]} - {E[1]})*{Z[1]}'
        b = f'{R}*{THIRD}*({Z[0]}*{P[0]} - {Z[1]}*{P[1]})'
    else:
        a = f'({Q[1]} - {E[1]})*{Z[0]} + ({Q[0]} - {E[0]})*{Z[1]}'
        b = f'{R}*{THIRD}*({Z[0]}*{P[1]} + {Z[1]}*{P[0]})'
    return ifsw(s, same('(' + a + ')'), same('(' + b + ')'))


def negativeDrop(inst, part='re'):
    if inst == 1:
        m, Y, Z, s, Qre, Qim, Vre, Vim, R, A, B = (('w89', 'w90'), ('w93', 'w94'), ('w91', 'w92'), 30,
                                                  'T1149', 'T1151', 'T1137', 'T1141', 'T1040',
                                                  'T1148', 'T1150')
    else:
        m, Y, Z, s, Qre, Qim, Vre, Vim, R, A, B = (('w154', 'w155'), ('w158', 'w159'), ('w156', 'w157'),
                                                  54, 'T1173', 'T1175', 'T1167', 'T1168', 'T1062',
                                                  'T1172', 'T1174')
    yr = f'({Y[0]}*{m[0]} + {Y[1]}*{m[1]})'
    yi = f'({Y[1]}*{m[0]} - {Y[0]}*{m[1]})'
    Gre = f'({yr}*{Vre} - {yi}*{Vim})*{THIRD}'
    Gim = f'({yr}*{Vim} + {yi}*{Vre})*{THIRD}'
    if part == 're':
        a = f'({Qre} - {Gre})*{Z[0]} - ({Qim} - {Gim})*{Z[1]}'
        b = f'{R}*{THIRD}*({Z[0]}*{A} + {Z[1]}*{B})'
    else:
        a = f'({Qim} - {Gim})*{Z[0]} + ({Qre} - {Gre})*{Z[1]}'
        b = f'({Qim}*{Z[0]} + {Qre}*{Z[1]})'
    return ifsw(s, same('(' + a + ')'), same('(' + b + ')')), (Gre, Gim)


def neutral(target_sum, other):
    text = CHECK_TEXTS[1 if target_sum == '(w101 + w103 + w105)' else 2]
    c = (f'(dp29 != 0.0 ? checkedQuotient({target_sum}*(10000.0*dp21), {cstring(text[0])}, '
         f'dp19*dp19, {cstring(text[1])}) : {target_sum}*10000000.0) - {other}')
    return c, f'KN1*{target_sum} - {other}'


INIT = 'pelmarestGuardInitialization(simulationInfo)'
torn = []
for row, store, formula in ROWS:
    guards, partials = [], {}
    c = d = formula
    if row in (4, 5):
        c = ('cos' if row == 4 else 'sin') + '(x1)'
        d = None
    elif row == 7:
        c, d = neutral('(w101 + w103 + w105)', '(w97 + w99)')
    elif row == 18:
        c, d = neutral('(w102 + w104 + w106)', '(w98 + w100)')
    elif row == 10:
        base = f'(w95 - 0.4999999999999998*w97 + T1028)*{THIRD}'
        c = f'3.464101615137755*({INIT} ? {base} - dp56 : {base} - T1026*w175 + T1027*w176)'
        d = f'3.464101615137755*({base} - NI*T1026*w175 + NI*T1027*w176)'
    elif row in (23, 53):
        t = CHECK_TEXTS[3 if row == 23 else 5]
        P, M, R = ('T1037', 'T1038', 'T1040') if row == 23 else ('T1059', 'T1060', 'T1062')
        guards = [(t[0], f'{THIRD}*{P}', t[1], M)]
        d = f'{THIRD}*{P}*{R}'
    elif row in (24, 54):
        t = CHECK_TEXTS[4 if row == 24 else 6]
        guards = [(t[0], '1.0', t[1], 'T1038' if row == 24 else 'T1060')]
        d = None
    elif row in (29, 59):
        c, d = transferD(1 if row == 29 else 2, 're')
    elif row in (41, 71):
        De = transferD(1 if row == 41 else 2, 'im')
        c, d = (formula.replace('D.im', De[0]), formula.replace('D.im', De[1]))
    elif row in (42, 183):
        c, d = lineDrop(1 if row == 42 else 2, 1, 're')
    elif row in (44, 45, 46, 47, 48):
        m = re.match(r'(w\d+) - drop_(\d)\.(re|im)', formula)
        e = lineDrop(1, int(m.group(2)), m.group(3))
        c, d = f'{m.group(1)} - {e[0]}', f'{m.group(1)} - {e[1]}'
    elif row == 84:
        c = f'checkedPower({cstring(CHECK_TEXTS[7][0])}, T1089, "0.5", 0.5)'
        d = None
        partials = {'T1089': '0.5*QM05'}
    elif row == 85:
        guards = [('1.0', '1.0', 'pQ_Load.Vo', 'w74')]
        d = None
    elif row == 96:
        guards = [('1.0', '1.0', CHECK_TEXTS[9][1], 'T1101')]
        d = None
        partials = {'T1101': '-RQ2'}
    elif 'shunt_' in formula:
        m = re.match(r'shunt_(\d)\.(re|im) - (w\d+)', formula)
        n = 1 if store in ('w33', 'w31', 'w32', 'w28', 'w29', 'w30') else 2
        e = shunt(n, int(m.group(1)), m.group(2))
        c, d = f'{e[0]} - {m.group(3)}', f'{e[1]} - {m.group(3)}'
    elif row in (131, 135):
        if row == 131:
            g = ifsw(30, same(f'(w93*T1053 + w94*T1048)*{THIRD}'), same('0.0'))
            c, d = formula.replace('G.im', g[0]), formula.replace('G.im', g[1])
        else:
            g = ifsw(30, same(f'(w93*T1048 - w94*T1053)*{THIRD}'), same('0.0'))
            c, d = formula.replace('G.re', g[0]), formula.replace('G.re', g[1])
    elif row in (172, 196):
        (c, d), _ = negativeDrop(1 if row == 172 else 2)
    bare = re.sub(r'"[^"]*"', '', c)
    assert not re.search(r'drop_|\b[DGHNU]\b|\.re|\.im|shunt', bare), (row, c)
    torn.append(Entry(store, c, d, guards, partials))
assert len(torn) == 200

# ---------------------------------------------------------------------------
# Residuals (C form, differentiable form).


def sumOf(s, part):
    o = 0 if part == 're' else 1
    return f'(w{s + o} + w{s + 2 + o} + w{s + 4 + o})'


def zeroFactorC(p, sb, ub, scale, physical, numText, denText, sumExpr):
    num = f'{sumExpr}*({scale}*dp{sb})' if scale != '1.0' else f'dp{sb}*{sumExpr}'
    return (f'(dp{p} != 0.0 ? checkedQuotient({num}, {cstring(numText)}, dp{ub}*dp{ub}, '
            f'"{denText}") : {physical}*{sumExpr})')


def loadSumText(part):
    return '+'.join(f'pQ_Load.p.I[{k}, 1].{part}' for k in (1, 2, 3))


def sumText(c, part):
    return '+'.join(f'{c}[{k}, 1].{part}' for k in (1, 2, 3))


res = [None] * N
res[0] = same('T1085 - (w75*T1116 - w76*T1117)')
res[1] = same('T1087 - (w75*T1117 + w76*T1116)')
res[2] = same('T1120 - (w75*T1126 - w76*T1131)')
res[3] = same('T1132 - (w75*T1131 + w76*T1126)')
for i, part in ((4, 're'), (5, 'im')):
    z = 'T1133' if part == 're' else 'T1134'
    res[i] = (f'{z} - ' + zeroFactorC(18, 12, 11, '1.0', '100000.0', 'pQ_Load.SB*(' + loadSumText(part) + ')',
                                      'pQ_Load.UB^2', sumOf(65, part)),
              f'{z} - KL*{sumOf(65, part)}')
(h1re, h1reD), G1 = negativeDrop(1, 're')
(h1im, h1imD), _ = negativeDrop(1, 'im')
res[6] = (f'{THIRD}*T1142 - {THIRD}*(w10 + T1143 + T1144 - T1145) - T1152',) * 2
res[7] = (f'{THIRD}*T1153 - {THIRD}*(w11 + T1154 + T1155 - T1156) - {h1im}',
          f'{THIRD}*T1153 - {THIRD}*(w11 + T1154 + T1155 - T1156) - {h1imD}')
g1 = [ifsw(30, same(G1[k]), same('0.0')) for k in (0, 1)]
res[8] = (f'{THIRD}*(w107 + T1157 + T1158 - T1159) + T1149 - {g1[0][0]}',
          f'{THIRD}*(w107 + T1157 + T1158 - T1159) + T1149 - {g1[0][1]}')
res[9] = (f'{THIRD}*(w108 + T1160 + T1161 - T1162) + T1151 - {g1[1][0]}',
          f'{THIRD}*(w108 + T1160 + T1161 - T1162) + T1151 - {g1[1][1]}')
for i, part in ((10, 're'), (11, 'im')):
    o = 0 if part == 're' else 1
    v = f'(w{10 + o} + w{12 + o} + w{14 + o})'
    res[i] = (f'{v} - ' + zeroFactorC(29, 21, 20, '10000.0', '10000000.0',
                                      '10000.0*(transfo_24_400.SB*(' + sumText('transfo_24_400.n.I', part) + '))',
                                      'transfo_24_400.U2B^2', sumOf(107, part)),
              f'{v} - KA*{sumOf(107, part)}')
for k in range(6):
    part = 're' if k % 2 == 0 else 'im'
    if k == 0:
        res[12 + k] = same('w10 - w22 - T1163')
    else:
        e = lineDrop(2, k // 2 + 1, part)
        res[12 + k] = (f'w{10 + k} - w{22 + k} - {e[0]}', f'w{10 + k} - w{22 + k} - {e[1]}')
g2re = ifsw(54, same(f'(w158*T1070 - w159*T1075)*{THIRD}'), same('0.0'))
g2im = ifsw(54, same(f'(w158*T1075 + w159*T1070)*{THIRD}'), same('0.0'))
res[18] = (f'T1061 - {THIRD}*T1116 - {g2re[0]}', f'T1061 - {THIRD}*T1116 - {g2re[1]}')
res[19] = (f'T1066 - {THIRD}*T1117 - {g2im[0]}', f'T1066 - {THIRD}*T1117 - {g2im[1]}')
(h2im, h2imD), G2 = negativeDrop(2, 'im')
res[20] = same(f'(T1169 - T1120)*{THIRD} - T1176')
res[21] = (f'(T1177 - T1132)*{THIRD} - {h2im}', f'(T1177 - T1132)*{THIRD} - {h2imD}')
g2n = [ifsw(54, same(G2[k]), same('0.0')) for k in (0, 1)]
res[22] = (f'T1173 - {THIRD}*T1126 - {g2n[0][0]}', f'T1173 - {THIRD}*T1126 - {g2n[0][1]}')
res[23] = (f'T1175 - {THIRD}*T1131 - {g2n[1][0]}', f'T1175 - {THIRD}*T1131 - {g2n[1][1]}')
for i, part in ((24, 're'), (25, 'im')):
    o = 0 if part == 're' else 1
    v = f'(w{22 + o} + w{24 + o} + w{26 + o})'
    res[i] = (f'{v} - ' + zeroFactorC(53, 45, 43, '10000.0', '10000000.0',
                                      '10000.0*(transfo_400_158.SB*(' + sumText('transfo_400_158.p.I', part) + '))',
                                      'transfo_400_158.U1B^2', sumOf(160, part)),
              f'{v} - K2P*{sumOf(160, part)}')
for i, part in ((26, 're'), (27, 'im')):
    z = 'T1133' if part == 're' else 'T1134'
    res[i] = (f'{z} - ' + zeroFactorC(53, 45, 44, '(-10000.0)', '(-10000000.0)',
                                      '(-10000.0)*(transfo_400_158.SB*(' + loadSumText(part) + '))',
                                      'transfo_400_158.U2B^2', sumOf(65, part)),
              f'{z} - KL2*{sumOf(65, part)}')
res[28] = (f'{THIRD}*T1042 - ({INIT} ? 0.0 : T1026*w176 + T1027*w175)',
           f'{THIRD}*T1042 - NI*(T1026*w176 + T1027*w175)')
for i, (v, cur) in ((29, ('T1137', 'T1146')), (30, ('T1141', 'T1147')),
                    (31, ('(w95 + w97 + w99)', '(w101 + w103 + w105)')),
                    (32, ('(w96 + w98 + w100)', '(w102 + w104 + w106)'))):
    res[i] = (f'{v} - ({INIT} ? 0.0 : 17361.11111111111*dp58*{cur})',
              f'{v} - NI*(17361.11111111111*dp58*{cur})')
res[33] = same('w17 + w122 + w108')
res[34] = same('w16 + w121 + w107')
assert all(r is not None for r in res)

# ---------------------------------------------------------------------------
# The pattern and its constant entries.


def columns(text):
    out = []
    for part in text.split(','):
        part = part.strip()
        if '-' in part:
            a, b = part.split('-')
            out += list(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


PATTERN = {(r, c) for r, t in PATTERN_TEXT.items() for c in columns(t)}
assert len(PATTERN) == 853, len(PATTERN)
CONSTANTS = {(r, c): v for r, c, v in CONSTANT_ENTRIES}
assert len(CONSTANTS) == 51 and set(CONSTANTS) <= PATTERN

# ---------------------------------------------------------------------------
# C text.


def toC(expr):
    s = expr
    s = re.sub(r'\bw(\d+)\b', r'w[\1]', s)
    s = re.sub(r'\bdp(\d+)\b', r'dp[\1]', s)
    s = re.sub(r'\bT(\d+)\b', r'T[\1]', s)
    s = re.sub(r'\bx(\d+)\b', r'x[\1]', s)
    s = re.sub(r'\bJ(\d+)\b', r'J[\1]', s)
    return s


def guardC(g):
    numText, num, denText, den = g
    return (f'    if ({toC(den)} == 0.0) divisionByZero({cstring(numText)}, {toC(num)}, '
            f'{cstring(denText)}, {toC(den)});')


# ---------------------------------------------------------------------------
# Forward differentiation; literals are symbols L<k> so that sympy keeps
# the written operands and folds nothing.

symbols = {}


def S(name):
    if name not in symbols:
        symbols[name] = sp.Symbol(name)
    return symbols[name]


def tree(text):
    return expr.parse(text, fold_negative=False)


def literalNames(texts):
    """text -> symbol name of every literal, numbered in the order of the
    values (ties by text), never of first appearance: sympy orders a
    product's factors by their names, so an edited literal moves only the
    products that hold it."""
    ordered = sorted(set(texts), key=lambda text: (float(text), text))
    assert len(ordered) <= 1000
    return {text: 'L%03d' % k for k, text in enumerate(ordered)}


statementTexts = ([e.d for e in torn if e.d is not None] + [p for e in torn for p in e.partials.values()]
                  + [r[1] for r in res])
literals = literalNames(text for s in statementTexts for text in expr.literals(tree(s)))


def literalSymbol(text):
    return S(literals[text])


def parse(text):
    """The sympy expression of a statement (the library's parser; names
    are symbols, every literal the symbol L<k> of its text)."""
    return symbolic.to_sympy(tree(text), S, literalSymbol)


terms = []
deriv = {}
for j, slot in enumerate(ITERATION):
    deriv[f'w{slot}'] = {j: sp.Integer(1)}


def derivatives(expr, partials):
    acc = {}
    pairs = []
    if expr is not None:
        e = parse(expr)
        for u in e.free_symbols:
            if u.name in deriv and u.name not in partials:
                pairs.append((u.name, sp.diff(e, u)))
    for u, pexpr in partials.items():
        if u in deriv:
            pairs.append((u, parse(pexpr)))
    for u, pu in pairs:
        for j, du in deriv[u].items():
            acc[j] = acc.get(j, sp.Integer(0)) + pu * du
    return acc


def literalText(name):
    for text, sym in literals.items():
        if sym == name:
            return text if '.' in text else text + '.0'
    raise KeyError(name)


def printC(e):
    text = sp.ccode(e)
    text = re.sub(r'\bL\d{3}\b', lambda m: literalText(m.group(0)), text)
    return toC(text)


def numericValue(e):
    """Value of a derivative built from literals only, or None."""
    if any(not s.name.startswith('L') for s in e.free_symbols):
        return None
    return float(e.subs({S(sym): sp.Float(text, 30) for text, sym in literals.items()}))


for entry in torn:
    acc = derivatives(entry.d, entry.partials)
    d = {}
    for j in sorted(acc):
        e = sp.expand(acc[j]) if acc[j].free_symbols and all(
            s.name.startswith('L') for s in acc[j].free_symbols) else acc[j]
        if e == 0:
            continue
        if e.is_Number:
            d[j] = e
            continue
        idx = len(terms)
        terms.append(printC(e))
        d[j] = S(f'J{idx}')
    if d:
        deriv[entry.target] = d

stores = []
found = set()
for i, r in enumerate(res):
    acc = derivatives(r[1], {})
    for j, e in acc.items():
        if e != 0:
            found.add((i, j))
    for j in range(N):
        if (i, j) not in PATTERN:
            continue
        if (i, j) in CONSTANTS:
            stores.append((i, j, CONSTANTS[(i, j)]))
            continue
        e = acc.get(j, sp.Integer(0))
        stores.append((i, j, printC(e) if not e.is_Number else repr(float(e))))
extra = found - PATTERN
if extra:
    print(f'note: {len(extra)} derivative terms outside the pattern: {sorted(extra)}',
          file=sys.stderr)
missing = PATTERN - found
if missing:
    print(f'note: {len(missing)} pattern positions without a term: {sorted(missing)}',
          file=sys.stderr)

# ---------------------------------------------------------------------------
# Output.

out = []
emit = out.append
emit(banner.banner('models/pelmarest/generator/generate_system2.py').rstrip('\n'))
emit('// The torn part, the residuals and the symbolic Jacobian of nonlinear system')
emit('// 2 of the Pelmarest model.')
emit('#include <math.h>')
emit('')
emit('#include "dsmodel.h"')
emit('#include "messages.h"')
emit('#include "nonlinear.h"')
emit('#include "pelmarest.h"')
emit('#include "pelmarestsupport.h"')
emit('')
emit('// The residuals take no SimulationInfo; they run right after the torn part')
emit('// of the same evaluation, which leaves it here for their initial() tests.')
emit('static int32_t* evaluationInfo;')
emit('')
emit('int32_t tornPart2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {')
emit('    (void)request, (void)levelDone, (void)time, (void)reserved5, (void)u;')
emit('    (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents;')
emit('    (void)sp, (void)QiErr, (void)fjac, (void)n;')
emit('    double* T = modelTemps;')
emit('    evaluationInfo = simulationInfo;')
for entry in torn:
    for g in entry.guards:
        emit(guardC(g))
    emit(f'    {toC(entry.target)} = {toC(entry.c)};')
emit('    return 0;')
emit('}')
emit('')
emit('void residuals2(const double* x, const double* dp, const double* w, double* f) {')
emit('    (void)x;')
emit('    const double* T = modelTemps;')
emit('    int32_t* simulationInfo = evaluationInfo;')
for i, r in enumerate(res):
    emit(f'    f[{i}] = {toC(r[0])};')
emit('}')
emit('')
emit('// Switches and factors of the chain, formed with their checks first.')
emit('static struct {')
emit('    double SW10, SW30, SW42, SW54, NI, KN1, KL, KA, K2P, KL2, QM05, RQ2;')
emit('} factors;')
emit(f'static double J[{max(len(terms), 1)}];')
emit('')
emit('static double switchOf(double p) { return p != 0.0 ? 1.0 : 0.0; }')
emit('')


def factorC(s):
    for k in ('SW10', 'SW30', 'SW42', 'SW54', 'NI', 'KN1', 'KL2', 'KL', 'KA', 'K2P', 'QM05', 'RQ2'):
        s = re.sub(r'\b' + k + r'\b', 'factors.' + k, s)
    return s


CHUNK = 250
chunks = [terms[i:i + CHUNK] for i in range(0, len(terms), CHUNK)] or [[]]
names = ['jacobianChunk2'] + [f'jacobianLink2_{k + 2}' for k in range(len(chunks) - 1)]
nextNames = names[1:] + ['jacobianAssembly2']
for name in names[1:] + ['jacobianAssembly2']:
    emit(f'static int32_t {name}(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);')
emit('')
for c, (name, chunk) in enumerate(zip(names, chunks)):
    emit(('' if c == 0 else 'static ') + f'int32_t {name}(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {{')
    emit('    const double* T = modelTemps;')
    emit('    (void)T, (void)x, (void)u, (void)xd, (void)y, (void)z;')
    if c == 0:
        emit('    factors.SW10 = switchOf(dp[10]);')
        emit('    factors.SW30 = switchOf(dp[30]);')
        emit('    factors.SW42 = switchOf(dp[42]);')
        emit('    factors.SW54 = switchOf(dp[54]);')
        emit(f'    factors.QM05 = checkedPower({cstring(TEXT_A)}, T[1089], "-0.5", -0.5);')
        emit(f'    if (T[1101] * T[1101] == 0.0) divisionByZero("1.0", 1.0, {cstring(TEXT_B)}, T[1101] * T[1101]);')
        emit('    factors.RQ2 = 1.0 / (T[1101] * T[1101]);')
        for fac, p, sb, ub, scale, physical, num, den in (
                ('KN1', 29, 21, 19, '10000.0', '10000000.0', '10000.0*transfo_24_400.SB', 'transfo_24_400.U1B^2'),
                ('KL', 18, 12, 11, '1.0', '100000.0', 'pQ_Load.SB', 'pQ_Load.UB^2'),
                ('KA', 29, 21, 20, '10000.0', '10000000.0', '10000.0*transfo_24_400.SB', 'transfo_24_400.U2B^2'),
                ('K2P', 53, 45, 43, '10000.0', '10000000.0', '10000.0*transfo_400_158.SB', 'transfo_400_158.U1B^2'),
                ('KL2', 53, 45, 44, '(-10000.0)', '-10000000.0', '(-10000.0)*transfo_400_158.SB', 'transfo_400_158.U2B^2')):
            numC = f'dp[{sb}]' if scale == '1.0' else f'{scale} * dp[{sb}]'
            emit(f'    if (dp[{p}] != 0.0) {{')
            emit(f'        if (dp[{ub}] * dp[{ub}] == 0.0) divisionByZero("{num}", {numC}, "{den}", dp[{ub}] * dp[{ub}]);')
            emit(f'        factors.{fac} = {numC} / (dp[{ub}] * dp[{ub}]);')
            emit('    } else {')
            emit(f'        factors.{fac} = {physical};')
            emit('    }')
        emit('    factors.NI = pelmarestGuardInitialization(simulationInfo) ? 0.0 : 1.0;')
    start = c * CHUNK
    for k, t in enumerate(chunk):
        emit(f'    J[{start + k}] = {factorC(t)};')
    emit(f'    int32_t result = {nextNames[c]}(PELMAREST_BLOCK_ARGUMENTS, fjac, n);')
    emit('    return result == 1 || result == 2 ? result : 0;')
    emit('}')
    emit('')

emit('static int32_t jacobianAssembly2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {')
emit('    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u;')
emit('    (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents;')
emit('    (void)simulationInfo, (void)sp, (void)QiErr, (void)n;')
emit('    const double* T = modelTemps;')
emit('    (void)T;')
for i, j, e in stores:
    emit(f'    fjac[{i + N * j}] = {factorC(e)};')
emit('    return 0;')
emit('}')
print('\n'.join(out))
print(f'{len(terms)} terms, {len(stores)} stores', file=sys.stderr)
