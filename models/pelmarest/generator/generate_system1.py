#!/usr/bin/env python3
"""Generates pelmarestsystem1.cpp: the torn part, the residuals and the
symbolic Jacobian of Pelmarest's nonlinear system 1.

The torn part and the residuals are written once here, as assignments in
a small expression notation (w28, dp10, T5, named constants, whose
literals are data: data/system1_constants.txt); the C code
keeps them as written, and sympy differentiates the same expressions
forward through the torn quantities for the Jacobian.

Usage: python3 generate_system1.py > ../generated/pelmarestsystem1.cpp
"""
import os
import re
import sys

import sympy as sp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'generator'))
from modelgen import banner, data, expr, perunit, symbolic  # noqa: E402

data.stops_in_one_line()


class Constants(dict):
    """name -> literal; a name no line gives stops the run at the table's
    last line, where a line giving it would go."""

    def __missing__(self, name):
        raise data.DataError(self.last, 'no line gives the constant %s' % name)


def readConstants(path):
    """name -> literal of every "NAME = literal" line of the data file, the
    literal as the model writes it (a negative one in parentheses)."""
    constants = Constants()
    constants.last = data.place(path, 1)
    for where, line in data.lines(path):
        constants.last = where
        m = re.match(r'([A-Z][A-Z0-9]*) = (\(-[\d.e+-]+\)|[\d.e+-]+)$', line)
        if not m or m.group(1) in constants:
            raise data.DataError(where, 'not "NAME = literal" of a new name')
        constants[m.group(1)] = m.group(2)
    return constants


CONSTANTS = readConstants(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data',
                                       'system1_constants.txt'))

# Iteration variables of system 1: w slots in the order of x.
ITERATION = [76, 75, 127, 129, 128, 63, 69, 70, 161, 164, 111, 109, 102,
             105, 106, 104, 103, 112, 132, 20, 165, 67, 66, 64, 62, 162,
             160, 163, 130, 27, 26, 110, 101, 15, 14, 24, 25, 13, 61]
N = len(ITERATION)

# Switches and factors that do not depend on the iterate.
FACTORS = ['S1', 'S2', 'T1S', 'T2S', 'K2P', 'K1N', 'K1P', 'KL', 'KN2']

# The per-unit quotients of the zero-sequence laws (see modelgen.perunit),
# each formed by the Jacobian link given.
PER_UNIT = {
    'K2P': perunit.PerUnit(53, 45, 43, '10000.0', '10000000.0', 'transfo_400_158', 'U1B'),
    'K1N': perunit.PerUnit(29, 21, 20, '10000.0', '10000000.0', 'transfo_24_400', 'U2B'),
    'KL': perunit.PerUnit(18, 12, 11, '1.0', '100000.0', 'pQ_Load', 'UB'),
    'K1P': perunit.PerUnit(29, 21, 19, '10000.0', '10000000.0', 'transfo_24_400', 'U1B'),
    'KN2': perunit.PerUnit(53, 45, 44, '-10000.0', '-10000000.0', 'transfo_400_158', 'U2B'),
}
PER_UNIT_LINK = {'K2P': 0, 'K1N': 0, 'KL': 1, 'K1P': 1, 'KN2': 3}


def clip(text):
    return text if len(text) <= 400 else text[:397] + '...'


def cstring(text):
    return '"' + clip(text) + '"'


# ---------------------------------------------------------------------------
# Expression helpers (strings in the notation).

def PRe(s):
    return f'(w{s}+AR*w{s+2}-AI*w{s+3}+BR*w{s+4}-BI*w{s+5})'


def PIm(s):
    return f'(w{s+1}+AR*w{s+3}+AI*w{s+2}+BR*w{s+5}+BI*w{s+4})'


def NRe(s):
    return f'(w{s}+BR*w{s+2}-BI*w{s+3}+AR*w{s+4}-AI*w{s+5})'


def NIm(s):
    return f'(w{s+1}+BR*w{s+3}+BI*w{s+2}+AR*w{s+5}+AI*w{s+4})'


def Z0Re(s):
    return f'(w{s}+w{s+2}+w{s+4})'


def Z0Im(s):
    return f'(w{s+1}+w{s+3}+w{s+5})'


def cmul(a, b):
    (ar, ai), (br, bi) = a, b
    return (f'({ar}*{br}-{ai}*{bi})', f'({ar}*{bi}+{ai}*{br})')


def conj(a):
    return (a[0], f'(-{a[1]})')


def phase(s, k):
    """Phase k (1..3) of the set at w[s]: (re, im)."""
    return (f'w{s + 2 * (k - 1)}', f'w{s + 2 * (k - 1) + 1}')


def matrixRow(self_, mutual, s, k, extra=None):
    """Row k of the 3 x 3 matrix (self on the diagonal) times the set at
    w[s] (or the phase-wise sum of the sets s and extra)."""
    def ph(j):
        if extra is None:
            return phase(s, j)
        a, b = phase(s, j), phase(extra, j)
        return (f'({a[0]}+{b[0]})', f'({a[1]}+{b[1]})')
    others = [j for j in (1, 2, 3) if j != k]
    o = (f'({ph(others[0])[0]}+{ph(others[1])[0]})', f'({ph(others[0])[1]}+{ph(others[1])[1]})')
    d = cmul(self_, ph(k))
    m = cmul(mutual, o)
    return (f'({d[0]}+{m[0]})', f'({d[1]}+{m[1]})')


# Names of the connectors in the expression texts.
def phaseName(connector, k, part):
    return f'{connector}[{k}, 1].{part}'


def signed(sign, name):
    """The text of sign times constant name as the model's messages print
    it: the sign and a negative literal's own sign folded into one."""
    literal = CONSTANTS[name]
    negative = literal.startswith('(-')
    digits = literal[2:-1] if negative else literal
    return ('-' if (sign == '-') != negative else '+') + digits


# The sequence sums of the messages, made from the rotation constants as
# the model prints them: a and b as written, their imaginary parts with the
# sign folded (the positive sequence 1, a, b; the negative one 1, b, a).
def sequenceRe(c, first, second):
    F, S = first[0], second[0]
    return (f'{phaseName(c, 1, "re")}+{CONSTANTS[F + "R"]}*{phaseName(c, 2, "re")}'
            f'{signed("-", F + "I")}*{phaseName(c, 2, "im")}+{CONSTANTS[S + "R"]}*'
            f'{phaseName(c, 3, "re")}{signed("-", S + "I")}*{phaseName(c, 3, "im")}')


def sequenceIm(c, first, second):
    F, S = first[0], second[0]
    return (f'{phaseName(c, 1, "im")}+{CONSTANTS[F + "R"]}*{phaseName(c, 2, "im")}'
            f'{signed("+", F + "I")}*{phaseName(c, 2, "re")}+{CONSTANTS[S + "R"]}*'
            f'{phaseName(c, 3, "im")}{signed("+", S + "I")}*{phaseName(c, 3, "re")}')


def textPRe(c):
    return sequenceRe(c, 'A', 'B')


def textPIm(c):
    return sequenceIm(c, 'A', 'B')


def textNRe(c):
    return sequenceRe(c, 'B', 'A')


def textNIm(c):
    return sequenceIm(c, 'B', 'A')


def textSum(c, part):
    return '+'.join(phaseName(c, k, part) for k in (1, 2, 3))


M1TEXT = 'transfo_24_400.m.re*transfo_24_400.m.re+transfo_24_400.m.im*transfo_24_400.m.im'
M2TEXT = 'transfo_400_158.m.re*transfo_400_158.m.re+transfo_400_158.m.im*transfo_400_158.m.im'
QTEXT = (f'{CONSTANTS["NINTH"]}*(({textPRe("pQ_Load.p.V")})^2+({textPIm("pQ_Load.p.V")})^2)')

# ---------------------------------------------------------------------------
# The torn part: entries of (target, expression, C text or None, guards,
# derivative overrides).


class Entry:
    def __init__(self, target, expr, c=None, guards=(), partials=None):
        self.target = target
        self.expr = expr
        self.c = c
        self.guards = list(guards)
        self.partials = partials or {}


torn = []
nextTemp = [5]


def temp(expr, c=None, guards=(), partials=None):
    name = f'T{nextTemp[0]}'
    nextTemp[0] += 1
    torn.append(Entry(name, expr, c, guards, partials))
    return name


def let(target, expr, c=None, guards=(), partials=None):
    torn.append(Entry(target, expr, c, guards, partials))
    return target


# The derivatives of the checked power and the checked reciprocals read
# factors of the chain, formed with their checks in link 1 in this order:
# d(b^e)/db = e*F with F = b^(e-1) ('power'), d(1/b)/db = -F*F with F = 1/b
# ('reciprocal') or -F with F = 1/(b*b) ('reciprocal square').
DERIVATIVE_FACTORS = {'RQ': 'reciprocal', 'IVO2': 'reciprocal square', 'QM05': 'power'}
FACTOR_USES = {}  # name -> (base, text of the check, exponent)


def derivativeFactor(name, base, text, exponent=None):
    """The partial derivative of a checked power or reciprocal of base
    through the factor name."""
    FACTOR_USES[name] = (base, text, exponent)
    kind = DERIVATIVE_FACTORS[name]
    if kind == 'power':
        return {base: f'{exponent}*{name}'}
    return {base: f'-{name}*{name}' if kind == 'reciprocal' else f'-{name}'}


def derivativeFactorLines():
    for name, kind in DERIVATIVE_FACTORS.items():
        base, text, exponent = FACTOR_USES[name]
        b = toC(base)
        if kind == 'power':
            less = repr(exponent - 1.0)
            emit(f'    factors.{name} = checkedPower({cstring(text)}, {b}, "{less}", {less});')
            continue
        square = b if kind == 'reciprocal' else f'{b} * {b}'
        shown = text if kind == 'reciprocal' else text + '^2'
        emit(f'    if ({square} == 0.0) divisionByZero("1.0", 1.0, {cstring(shown)}, {square});')
        emit(f'    factors.{name} = 1.0 / {square if kind == "reciprocal" else "(" + square + ")"};')


# 1-3: balance at B.
let('w28', '-(w127+w160)')
let('w30', '-(w129+w162)')
let('w29', '-(w128+w161)')
def zeroSequence(target, factor, connector, part, s0, other):
    """target = the current sum of the connector from w[s0] in per unit
    (factor) less the two other phase voltages: checked in the torn part,
    factor * sum in the derivative."""
    k = PER_UNIT[factor]
    sumExpr = f'(w{s0}+w{s0 + 2}+w{s0 + 4})'
    text = f'{perunit.operand(k.scale)}*({k.device}.SB*({textSum(connector, part)}))'
    c = (f'(dp[{k.switch}] != 0.0 ? checkedQuotient({k.scale}*(dp[{k.sb}]*{sumExpr}), '
         f'{cstring(text)}, dp[{k.ub}]*dp[{k.ub}], '
         f'"{k.base_text()}") : {k.physical}*{sumExpr})-{other[0]}-{other[1]}')
    let(target, f'{factor}*{sumExpr}-{other[0]}-{other[1]}', c=c)


# 4, 5: zero sequence at B.
for target, part, s0, other in (('w23', 'im', 161, ('w25', 'w27')), ('w22', 're', 160, ('w24', 'w26'))):
    zeroSequence(target, 'K2P', 'transfo_400_158.p.I', part, s0, other)

# 6: positive-sequence current law of transfo_400_158, imaginary part.
PI2re = temp(PRe(160))
PI2im = temp(PIm(160))
m2 = ('w154', 'w155')
m2sq = temp('(w154*w154+w155*w155)')
m2PI2 = cmul(m2, (PI2re, PI2im))
m2PI2im = temp(f'{m2PI2[1]}/{m2sq}', guards=[(
    'transfo_400_158.m.re*(' + textPIm('transfo_400_158.p.I') + ')+transfo_400_158.m.im*(' +
    textPRe('transfo_400_158.p.I') + ')', m2PI2[1], M2TEXT, m2sq)])
rm2 = temp(f'1.0/{m2sq}', guards=[('1.0', '1.0', M2TEXT, m2sq)])
m2PI2re = temp(f'{m2PI2[0]}*{rm2}')
PVBre = temp(PRe(22).replace('w22', 'w22'))  # needs w22, w23 (torn 4, 5)
PVBim = temp(PIm(22))
m2PVB = cmul(m2, (PVBre, PVBim))
Yt2 = ('w158', 'w159')
mag2 = cmul(Yt2, m2PVB)
Gre = temp(f'({m2PI2re}-T2S*{mag2[0]})')
Gim = temp(f'({m2PI2im}-T2S*{mag2[1]})')
let('w68', f'F6*(THIRD*((w66+AI*w67+BR*w70+BI*w69)-{Gim}))')

# 7, 8: negative-sequence current law of transfo_24_400.
NI1re = temp(NRe(101))
NI1im = temp(NIm(101))
m1 = ('w89', 'w90')
m1sq = temp('(w89*w89+w90*w90)')
cm1NI1 = cmul(conj(m1), (NI1re, NI1im))
cm1NI1re = temp(f'{cm1NI1[0]}/{m1sq}', guards=[(
    'transfo_24_400.m.re*(' + textNRe('transfo_24_400.p.I') + ')+transfo_24_400.m.im*(' +
    textNIm('transfo_24_400.p.I') + ')', cm1NI1[0], M1TEXT, m1sq)])
rm1 = temp(f'1.0/{m1sq}', guards=[('1.0', '1.0', M1TEXT, m1sq)])
cm1NI1im = temp(f'{cm1NI1[1]}*{rm1}')
NVMre = temp(NRe(95))
NVMim = temp(NIm(95))
cm1NVM = cmul(conj(m1), (NVMre, NVMim))
cm1NVMre = temp(cm1NVM[0])
cm1NVMim = temp(cm1NVM[1])
Yt1 = ('w93', 'w94')
mag1n = cmul(Yt1, (cm1NVMre, cm1NVMim))
Hre = temp(f'(-{cm1NI1re}+T1S*{mag1n[0]})')
Him = temp(f'(-{cm1NI1im}+T1S*{mag1n[1]})')
let('w107', f'3.0*(THIRD*({Hre}-(BR*w109-BI*w110+AR*w111-AI*w112)))')
let('w108', f'3.0*(THIRD*({Him}-(BR*w110+BI*w109+AR*w112+AI*w111)))')

# 9: zero sequence at A, imaginary part.
zeroSequence('w11', 'K1N', 'transfo_24_400.n.I', 'im', 108, ('w13', 'w15'))
# 10: negative-sequence voltage law of transfo_24_400, imaginary part.
Zt1 = ('w91', 'w92')
Q1 = (f'({cm1NI1re}-T1S*{mag1n[0]})', f'({cm1NI1im}-T1S*{mag1n[1]})')
ZQ1 = cmul(Zt1, Q1)
RHS1re = temp(f'({cm1NVMre}-{ZQ1[0]})')
RHS1im = temp(f'({cm1NVMim}-{ZQ1[1]})')
let('w12', f'F3464*(THIRD*((w11+BR*w13+AR*w15+AI*w14)-{RHS1im}))')
# 11: zero sequence at A, real part.
zeroSequence('w10', 'K1N', 'transfo_24_400.n.I', 're', 107, ('w12', 'w14'))

Y1 = (('w38', 'w39'), ('w40', 'w41'))
Y2 = (('w137', 'w138'), ('w139', 'w140'))


def shunt(Y, k, part):
    row = matrixRow(Y[0], Y[1], 10, k, extra=22)
    return row[0] if part == 're' else row[1]


# 12-27: shunt balances of the lines and the remaining balances at B.
let('w32', f'S1*{shunt(Y1, 3, "re")}-w20')
let('w131', '-(w32+w164)')
let('w125', f'S2*{shunt(Y2, 3, "re")}-w131')
let('w123', f'S2*{shunt(Y2, 2, "re")}-w129')
let('w126', f'S2*{shunt(Y2, 3, "im")}-w132')
let('w33', '-(w132+w165)')
let('w21', f'S1*{shunt(Y1, 3, "im")}-w33')
let('w65', f'-3.0*(THIRD*((AR*w67-AI*w68+BR*w69-BI*w70)-{Gre}))')
let('w31', '-(w130+w163)')
let('w124', f'S2*{shunt(Y2, 2, "im")}-w130')
let('w18', f'S1*{shunt(Y1, 2, "re")}-w30')
let('w17', f'S1*{shunt(Y1, 1, "im")}-w29')
let('w19', f'S1*{shunt(Y1, 2, "im")}-w31')
let('w16', f'S1*{shunt(Y1, 1, "re")}-w28')
let('w121', f'S2*{shunt(Y2, 1, "re")}-w127')
let('w122', f'S2*{shunt(Y2, 1, "im")}-w128')

# 28, 29: the load's impedance law.
Z1 = ('w75', 'w76')
PILre = temp(PRe(65))
PILim = temp(PIm(65))
NILre = temp(NRe(65))
NILim = temp(NIm(65))
ZNIL = cmul(Z1, (NILre, NILim))
let('w60', f'{ZNIL[1]}-(BR*w62+BI*w61+AR*w64+AI*w63)')
ZPIL = cmul(Z1, (PILre, PILim))
let('w59', f'{ZPIL[0]}-(AR*w61-AI*w62+BR*w63-BI*w64)')

# 30: Vo and the load powers.
PVLre = temp(PRe(59))
PVLim = temp(PIm(59))
q = temp(f'NINTH*({PVLre}*{PVLre}+{PVLim}*{PVLim})')
let('w74', None, c=f'checkedPower({cstring(QTEXT)}, {q}, "0.5", 0.5)',
    partials=derivativeFactor('QM05', q, QTEXT, 0.5))
iVo = temp('1.0/w74', guards=[('1.0', '1.0', 'pQ_Load.Vo', 'w74')],
           partials=derivativeFactor('IVO2', 'w74', 'pQ_Load.Vo'))
VV = temp(f'((w74*{iVo})*(w74*{iVo}))')
Pol = temp(f'w50*{VV}')
Qol = temp(f'w51*{VV}')
rq = temp(f'1.0/{q}', guards=[('1.0', '1.0', QTEXT, q)], partials=derivativeFactor('RQ', q, QTEXT))

# Further sums that only the residuals read.
PVMre = temp(PRe(95))
PVMim = temp(PIm(95))
m1PVM = cmul(m1, (PVMre, PVMim))
m1PVMre = temp(m1PVM[0])
m1PVMim = temp(m1PVM[1])
PI1re = temp(PRe(101))
PI1im = temp(PIm(101))
m1PI1 = cmul(m1, (PI1re, PI1im))
m1PI1re = temp(f'{m1PI1[0]}*{rm1}')
m1PI1im = temp(f'{m1PI1[1]}*{rm1}')
PVAre = temp(PRe(10))
PVAim = temp(PIm(10))
NVAre = temp(NRe(10))
PTnre = temp(PRe(107))
PTnim = temp(PIm(107))
NVBre = temp(NRe(22))
NVBim = temp(NIm(22))
NVLre = temp(NRe(59))
NVLim = temp(NIm(59))
NI2re = temp(NRe(160))
NI2im = temp(NIm(160))
cm2NI2 = cmul(conj(m2), (NI2re, NI2im))
cm2NI2re = temp(f'{cm2NI2[0]}*{rm2}')
cm2NI2im = temp(f'{cm2NI2[1]}*{rm2}')
dV = []
for k in (1, 2, 3):
    a, b = phase(10, k), phase(22, k)
    dV.append((temp(f'({a[0]}-{b[0]})'), temp(f'({a[1]}-{b[1]})')))

assert nextTemp[0] <= 135, nextTemp[0]

# ---------------------------------------------------------------------------
# Residuals.

res = [None] * N


def lineDrop(Zs, Zm, Y, Sw, ip, k):
    """(Zline * I_ser)[k] with I_ser = I_ip - Sw * Yline * V_A."""
    def ser(j):
        i = phase(ip, j)
        yv = matrixRow(Y[0], Y[1], 10, j)
        return (f'({i[0]}-{Sw}*{yv[0]})', f'({i[1]}-{Sw}*{yv[1]})')
    others = [j for j in (1, 2, 3) if j != k]
    o = (f'({ser(others[0])[0]}+{ser(others[1])[0]})', f'({ser(others[0])[1]}+{ser(others[1])[1]})')
    d = cmul(Zs, ser(k))
    m = cmul(Zm, o)
    return (f'({d[0]}+{m[0]})', f'({d[1]}+{m[1]})')


for base, Zs, Zm, Y, Sw, ip in ((0, ('w34', 'w35'), ('w36', 'w37'), Y1, 'S1', 16),
                                (19, ('w133', 'w134'), ('w135', 'w136'), Y2, 'S2', 121)):
    for k in (1, 2, 3):
        drop = lineDrop(Zs, Zm, Y, Sw, ip, k)
        res[base + 2 * (k - 1)] = f'{dV[k - 1][0]}-{drop[0]}'
        res[base + 2 * (k - 1) + 1] = f'{dV[k - 1][1]}-{drop[1]}'

res[6] = f'THIRD*{PILre}-NINTH*({Pol}*{PVLre}+{Qol}*{PVLim})*{rq}'
res[7] = f'THIRD*{PILim}-NINTH*({Pol}*{PVLim}-{Qol}*{PVLre})*{rq}'
res[8] = f'{PVLim}-{ZPIL[1]}'
res[9] = f'{NVLre}-{ZNIL[0]}'
res[10] = f'{Z0Re(59)}-KL*{Z0Re(65)}'
res[11] = f'{Z0Im(59)}-KL*{Z0Im(65)}'
mag1p = cmul(Yt1, (m1PVMre, m1PVMim))
Q1p = (f'({m1PI1re}-T1S*{mag1p[0]})', f'({m1PI1im}-T1S*{mag1p[1]})')
ZQ1p = cmul(Zt1, Q1p)
res[12] = f'THIRD*({m1PVMre}-{ZQ1p[0]}-{PVAre})'
res[13] = f'THIRD*({m1PVMim}-{ZQ1p[1]}-{PVAim})'
res[14] = f'THIRD*({PTnre}+{m1PI1re}-T1S*{mag1p[0]})'
res[15] = f'THIRD*({PTnim}+{m1PI1im}-T1S*{mag1p[1]})'
res[16] = f'THIRD*({RHS1re}-{NVAre})'
res[17] = f'{Z0Re(95)}-K1P*{Z0Re(101)}'
res[18] = f'{Z0Im(95)}-K1P*{Z0Im(101)}'
m2PVBs = (temp(m2PVB[0]), temp(m2PVB[1]))
mag2p = cmul(Yt2, m2PVBs)
Zt2 = ('w156', 'w157')
ZQ2p = cmul(Zt2, (f'({m2PI2re}-T2S*{mag2p[0]})', f'({m2PI2im}-T2S*{mag2p[1]})'))
res[25] = f'THIRD*({m2PVBs[0]}-{ZQ2p[0]}-{PVLre})'
res[26] = f'THIRD*({m2PVBs[1]}-{ZQ2p[1]}-{PVLim})'
cm2NVB = cmul(conj(m2), (NVBre, NVBim))
mag2n = cmul(Yt2, cm2NVB)
Q2n = (f'({cm2NI2re}-T2S*{mag2n[0]})', f'({cm2NI2im}-T2S*{mag2n[1]})')
ZQ2n = cmul(Zt2, Q2n)
res[27] = f'THIRD*({cm2NVB[0]}-{ZQ2n[0]}-{NVLre})'
res[28] = f'THIRD*({cm2NVB[1]}-{ZQ2n[1]}-{NVLim})'
res[29] = f'THIRD*(-{NILre}+{cm2NI2re}-T2S*{mag2n[0]})'
res[30] = f'THIRD*(-{NILim}+{cm2NI2im}-T2S*{mag2n[1]})'
res[31] = f'{Z0Re(59)}-KN2*{Z0Re(65)}'
res[32] = f'{Z0Im(59)}-KN2*{Z0Im(65)}'
for k in (1, 2, 3):
    a, b, c = phase(16, k), phase(121, k), phase(107, k)
    res[33 + 2 * (k - 1)] = f'{a[1]}+{b[1]}+{c[1]}'
    res[34 + 2 * (k - 1)] = f'{a[0]}+{b[0]}+{c[0]}'
assert nextTemp[0] <= 135, nextTemp[0]
assert all(r is not None for r in res)

# ---------------------------------------------------------------------------
# The stored pattern.

PATTERN_ROWS = [
    (list(range(0, 6)) + list(range(19, 25)), [2, 3, 4] + list(range(8, 21)) + list(range(25, 38))),
    (list(range(6, 12)) + [26, 27, 31, 32],
     [0, 1] + list(range(5, 10)) + list(range(20, 28)) + [29, 30, 35, 36, 38]),
    ([12, 13, 16], list(range(10, 18)) + list(range(31, 35)) + [37]),
    ([14], list(range(10, 18)) + [31]),
    ([15], [10, 11] + list(range(13, 18)) + [31, 32]),
    ([17], [13, 16, 32]),
    ([18], [12, 14, 15]),
    ([25, 28], [0, 1] + list(range(6, 10)) + [20, 21, 22, 25, 26, 27, 29, 30, 35, 36]),
    ([29, 30], list(range(6, 10)) + [20, 21, 22, 25, 26, 27, 29, 30, 35, 36]),
    (list(range(33, 39)), list(range(8, 18)) + [20, 25, 26, 27] + list(range(29, 38))),
]
PATTERN = set()
for rows, cols in PATTERN_ROWS:
    for r in rows:
        for c in cols:
            PATTERN.add((r, c))
assert len(PATTERN) == 809, len(PATTERN)

# ---------------------------------------------------------------------------
# C text of the notation.


def toC(expr, jacobian=False):
    s = expr
    s = re.sub(r'\bw(\d+)\b', r'w[\1]', s)
    s = re.sub(r'\bdp(\d+)\b', r'dp[\1]', s)
    s = re.sub(r'\bT(\d+)\b', r'T[\1]', s)
    s = re.sub(r'\bJ(\d+)\b', r'J[\1]', s)
    for k, v in CONSTANTS.items():
        s = re.sub(r'\b' + k + r'\b', v, s)
    for k in FACTORS + ['QM05', 'IVO2', 'RQ']:
        s = re.sub(r'\b' + k + r'\b', 'factors.' + k if jacobian else k, s)
    return s


def guardC(g):
    numText, num, denText, den = g
    return (f'    if ({toC(den)} == 0.0) divisionByZero({cstring(numText)}, {toC(num)}, '
            f'{cstring(denText)}, {toC(den)});')


# ---------------------------------------------------------------------------
# Forward differentiation.

symbols = {}


def S(name):
    if name not in symbols:
        symbols[name] = sp.Symbol(name)
    return symbols[name]


def parse(text):
    """The sympy expression of a statement (the library's parser; names
    are symbols, literals their written values)."""
    return symbolic.to_sympy(expr.parse(text, fold_negative=False), S, symbolic.literal)


terms = []  # (index, C expression)
deriv = {}  # quantity -> {column: sympy expression}
for j, slot in enumerate(ITERATION):
    deriv[f'w{slot}'] = {j: sp.Integer(1)}


def derivatives(expr, partials):
    """Column -> derivative expression of expr (a notation string or None
    with explicit partials)."""
    acc = {}
    pairs = []
    if expr is not None:
        e = parse(expr)
        for u in e.free_symbols:
            if u.name in deriv and u.name not in partials:
                pairs.append((u.name, sp.diff(e, u)))
    for u, pexpr in partials.items():
        pairs.append((u, parse(pexpr)))
    for u, pu in pairs:
        for j, du in deriv[u].items():
            acc[j] = acc.get(j, sp.Integer(0)) + pu * du
    return acc


def printC(e):
    text = sp.ccode(e)
    return toC(text, jacobian=True)


for entry in torn:
    acc = derivatives(entry.expr, entry.partials)
    d = {}
    for j in sorted(acc):
        e = acc[j]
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
    acc = derivatives(r, {})
    for j, e in acc.items():
        if e != 0:
            found.add((i, j))
    for j in range(N):
        if (i, j) in PATTERN:
            e = acc.get(j, sp.Integer(0))
            stores.append((i, j, printC(e) if not e.is_Number else repr(float(e))))

missing = PATTERN - found
extra = found - PATTERN
# Pattern positions whose derivative cancels exactly in this formulation
# (the constants of a and a^2 leave only a rounding remainder there).
if missing:
    print(f'note: {len(missing)} pattern positions are exactly 0: {sorted(missing)}',
          file=sys.stderr)
if len(extra) != 16:
    print(f'warning: {len(extra)} structural entries outside the pattern: {sorted(extra)}',
          file=sys.stderr)

# ---------------------------------------------------------------------------
# Output.

out = []
emit = out.append
emit(banner.banner('models/pelmarest/generator/generate_system1.py').rstrip('\n'))
emit('// The torn part, the residuals and the symbolic Jacobian of nonlinear system')
emit('// 1 of the Pelmarest model.')
emit('#include <math.h>')
emit('')
emit('#include "dsmodel.h"')
emit('#include "nonlinear.h"')
emit('#include "pelmarest.h"')
emit('#include "pelmarestsupport.h"')
emit('')
emit('// Switch values: 1 when the parameter is non-zero.')
emit('static double switchOf(double p) { return p != 0.0 ? 1.0 : 0.0; }')
emit('')
emit('int32_t tornPart1(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {')
emit('    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u;')
emit('    (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents;')
emit('    (void)simulationInfo, (void)sp, (void)QiErr, (void)fjac, (void)n;')
emit('    double* T = modelTemps;')
emit('    const double S1 = switchOf(dp[10]), S2 = switchOf(dp[42]);')
emit('    const double T1S = switchOf(dp[30]), T2S = switchOf(dp[54]);')
emit('    (void)S1, (void)S2, (void)T1S, (void)T2S;')
for entry in torn:
    for g in entry.guards:
        emit(guardC(g))
    c = toC(entry.c) if entry.c is not None else toC(entry.expr)
    emit(f'    {toC(entry.target)} = {c};')
emit('    return 0;')
emit('}')
emit('')
emit('// Zero-sequence factors of the residuals with their checks.')
emit('static double zeroFactor(double perUnit, double scale, double sb, double ub, double sum,')
emit('                         const char* numeratorText, const char* denominatorText,')
emit('                         double physical) {')
emit('    if (perUnit == 0.0) return physical;')
emit('    if (ub * ub == 0.0) divisionByZero(numeratorText, scale * (sb * sum), denominatorText, ub * ub);')
emit('    return scale * sb / (ub * ub);')
emit('}')
emit('')
emit('void residuals1(const double* dp, const double* w, double* f) {')
emit('    const double* T = modelTemps;')
emit('    const double S1 = switchOf(dp[10]), S2 = switchOf(dp[42]);')
emit('    const double T1S = switchOf(dp[30]), T2S = switchOf(dp[54]);')
emit('    (void)S1, (void)S2, (void)T1S, (void)T2S;')
for factor, s0, connector in (('KL', 65, 'pQ_Load.p.I'), ('K1P', 101, 'transfo_24_400.p.I'),
                              ('KN2', 65, 'pQ_Load.p.I')):
    k = PER_UNIT[factor]
    sb = textSum(connector, 're')
    text = f'{k.device}.SB*({sb})' if k.scale == '1.0' else f'{perunit.operand(k.scale)}*({k.device}.SB*({sb}))'
    emit(f'    const double {factor} = zeroFactor(dp[{k.switch}], {k.scale}, dp[{k.sb}], dp[{k.ub}], '
         f'{toC(Z0Re(s0))},')
    emit(f'        {cstring(text)}, "{k.base_text()}", {k.physical});')
for i, r in enumerate(res):
    emit(f'    f[{i}] = {toC(r)};')
emit('}')
emit('')
emit('// Factors of the Jacobian chain, formed with their checks by the links.')
emit('static struct {')
emit('    double S1, S2, T1S, T2S, K2P, K1N, K1P, KL, KN2, QM05, IVO2, RQ;')
emit('} factors;')
emit(f'static double J[{max(len(terms), 1)}];')
emit('')

chunks = [terms[0:len(terms) // 3], terms[len(terms) // 3: 2 * len(terms) // 3],
          terms[2 * len(terms) // 3:]]
starts = [0, len(terms) // 3, 2 * len(terms) // 3]
names = ['jacobianChunk1', 'jacobianLink2', 'jacobianLink3']
emit('static int32_t jacobianLink2(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);')
emit('static int32_t jacobianLink3(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);')
emit('static int32_t jacobianAssembly1(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n);')
emit('')
nextName = ['jacobianLink2', 'jacobianLink3', 'jacobianAssembly1']


def perUnitFactors(link):
    """The per-unit factors that link (3: the assembly) forms."""
    for factor, k in PER_UNIT.items():
        if PER_UNIT_LINK[factor] == link:
            out.extend(k.factor_lines(factor))


for c, (name, chunk, start) in enumerate(zip(names, chunks, starts)):
    emit(('' if c == 0 else 'static ') + f'int32_t {name}(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {{')
    emit('    const double* T = modelTemps;')
    emit('    (void)T, (void)x, (void)u, (void)xd, (void)y, (void)z;')
    if c == 0:
        emit('    factors.S1 = switchOf(dp[10]);')
        emit('    factors.S2 = switchOf(dp[42]);')
        emit('    factors.T1S = switchOf(dp[30]);')
        emit('    factors.T2S = switchOf(dp[54]);')
        perUnitFactors(0)
        derivativeFactorLines()
    if c == 1:
        perUnitFactors(1)
    for k, t in enumerate(chunk):
        emit(f'    J[{start + k}] = {t};')
    emit(f'    int32_t result = {nextName[c]}(PELMAREST_BLOCK_ARGUMENTS, fjac, n);')
    emit('    return result == 1 || result == 2 ? result : 0;')
    emit('}')
    emit('')

emit('static int32_t jacobianAssembly1(PELMAREST_BLOCK_PARAMETERS, double* fjac, int32_t n) {')
emit('    (void)request, (void)levelDone, (void)time, (void)x, (void)reserved5, (void)u;')
emit('    (void)reserved8, (void)reserved9, (void)xd, (void)y, (void)z, (void)timeEvents;')
emit('    (void)simulationInfo, (void)sp, (void)QiErr;')
emit('    const double* T = modelTemps;')
emit('    (void)T;')
perUnitFactors(3)
for i, j, e in stores:
    emit(f'    fjac[{i + N * j}] = {e};')
emit('    (void)n;')
emit('    return 0;')
emit('}')
print('\n'.join(out))
print(f'{len(terms)} terms, {len(stores)} stores, temps up to {nextTemp[0] - 1}', file=sys.stderr)
