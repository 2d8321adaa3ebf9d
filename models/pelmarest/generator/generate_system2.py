#!/usr/bin/env python3
"""Generates pelmarestsystem2.cpp: the torn part, the residuals and the
symbolic Jacobian of Pelmarest's nonlinear system 2.

The torn part's 200 assignments are data, as written
(data/system2_torn.txt: row, store, formula); a formula that names a
quantity of a family (the neutral closure, the series drops, the shunt
currents, ...) gets it from the family's rule here, and a row ending in
", check k" gets the checks of its division or power (texts in
data/system2_checks.txt, each literal they show one the row reads; a
per-unit quotient's texts are made from its definition). Each rule writes one statement, from which both
the C code and the differentiable reading come (a parameter switch weighs
its branches, a checked quotient is a quotient, a per-unit quotient is its
factor times the sum). sympy differentiates the readings forward through
the torn quantities for the Jacobian; literals stay symbols there so that
every product keeps its written operands. The stored pattern and the
constant entries are data too (data/system2_pattern.txt,
data/system2_constants.txt). A data line the generator cannot use stops it
with a message naming the file and the line.

Usage: python3 generate_system2.py > ../generated/pelmarestsystem2.cpp
"""
import os
import re
import sys

import sympy as sp

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'generator'))
from modelgen import banner, data, expr, perunit, symbolic  # noqa: E402

data.stops_in_one_line()

DATA = os.path.join(HERE, 'data')


DataError = data.DataError


def dataLines(name):
    return data.lines(os.path.join(DATA, name))


class Row:
    def __init__(self, where, row, store, formula, check):
        self.where, self.row, self.store, self.formula, self.check = where, row, store, formula, check


def readRows():
    """The assignments of the torn part in their order, numbered 1, 2, ...:
    "row: store = formula" or "row: store = formula, check k"."""
    rows = []
    for where, line in dataLines('system2_torn.txt'):
        m = re.match(r'(\d+): (\S+) = (.*?)(?:, check (\d+))?$', line)
        if not m:
            raise DataError(where, f'not "row: store = formula": {line!r}')
        if int(m.group(1)) != len(rows) + 1:
            raise DataError(where, f'row {m.group(1)} where row {len(rows) + 1} belongs')
        check = int(m.group(4)) if m.group(4) else None
        rows.append(Row(where, int(m.group(1)), m.group(2), m.group(3), check))
    return rows


# check number -> the place of its texts.
CHECK_PLACES = {}


def readChecks():
    """check number -> (numerator text, denominator text)."""
    checks = {}
    for where, line in dataLines('system2_checks.txt'):
        m = re.match(r'(\d+): (.*) \| (.*)$', line)
        if not m or int(m.group(1)) in checks:
            raise DataError(where, 'not "k: numerator | denominator" of a new k')
        checks[int(m.group(1))] = (m.group(2), m.group(3))
        CHECK_PLACES[int(m.group(1))] = where
    return checks


# A literal of a formula or a message text: not a digit of a name (w95,
# U1B, transfo_24_400) or of an index ([1, 1]).
LITERAL = re.compile(r'(?<![\w.\[^])(\d+(?:\.\d*)?(?:e[-+]?\d+)?)(?![\w.\]])')


def shownLiterals(text):
    """The literals a check's text shows, but for exponents after ^ (the
    rows write a square as a product) and one the 400-character cut ends
    in."""
    text = re.sub(r'\[\d+, \d+\]', '', text)
    text = re.sub(r'[\d.]*\.\.\.$', '', text)
    return LITERAL.findall(text)


def readLiterals(row, rows):
    """The literals of the row's formula and of the temporaries' rows it
    reads, through every stage."""
    out, stack, seen = [], [row], set()
    while stack:
        r = stack.pop()
        if r.store in seen:
            continue
        seen.add(r.store)
        out += LITERAL.findall(r.formula)
        stack += [rows[t] for t in re.findall(r'\bT\d+\b', r.formula) if t in rows]
    return out


def checkTexts(rows, checks):
    """Every literal a check's text shows is one its row's formula reads (by
    value, the sign as the text folds it), so that an edited row cannot
    leave its message showing the old value."""
    by_store = {r.store: r for r in rows}
    for row in rows:
        if row.check not in checks:
            continue
        read = {abs(float(x)) for x in readLiterals(row, by_store)}
        for text in checks[row.check]:
            for shown in shownLiterals(text):
                if abs(float(shown)) not in read:
                    raise DataError(row.where, f'the text of check {row.check} ({CHECK_PLACES[row.check]}) '
                                    f'shows {shown}, which the formula does not read')


def columns(where, text):
    out = []
    for part in text.split(','):
        part = part.strip()
        m = re.match(r'(\d+)(?:-(\d+))?$', part)
        if not m:
            raise DataError(where, f'no column or range: {part!r}')
        out += list(range(int(m.group(1)), int(m.group(2) or m.group(1)) + 1))
    return out


def readPattern():
    """The stored positions (residual, column)."""
    pattern = set()
    for where, line in dataLines('system2_pattern.txt'):
        m = re.match(r'(\d+): (.*)$', line)
        if not m:
            raise DataError(where, 'not "row: columns"')
        pattern |= {(int(m.group(1)), c) for c in columns(where, m.group(2))}
    return pattern


def readConstants():
    """(residual, column) -> (value as written, where)."""
    constants = {}
    for where, line in dataLines('system2_constants.txt'):
        m = re.match(r'(\d+), (\d+): (\S+)$', line)
        if not m:
            raise DataError(where, 'not "row, column: value"')
        constants[(int(m.group(1)), int(m.group(2)))] = (m.group(3), where)
    return constants


ROWS = readRows()
CHECKS = readChecks()
checkTexts(ROWS, CHECKS)

ITERATION = [76, 70, 68, 161, 165, 163, 21, 19, 20, 164, 162, 160, 69, 67, 75, 63, 64, 62,
             61, 14, 18, 15, 17, 13, 12, 16, 105, 106, 103, 173, 99, 104, 100, 97, 174]
N = len(ITERATION)
THIRD = '0.3333333333333333'


def clip(text):
    return text if len(text) <= 400 else text[:397] + '...'


def cstring(text):
    return '"' + clip(text) + '"'


# ---------------------------------------------------------------------------
# Factors of the Jacobian that do not depend on the iterate, each formed once
# with its checks in the first link of the chain.

# Per-unit quotients: (switch, SB parameter, base-voltage parameter, scale,
# physical factor, device, base-voltage name, first slot of the current sum
# and its connector). With the switch non-zero the current sum S enters as
# (S*(scale*SB))/(U*U), checked, else as physical*S; the derivative reads
# factor*S. A formula names the sum in per unit as KL.re, KA.im, ...
PER_UNIT = {
    'KN1': (perunit.PerUnit(29, 21, 19, '10000.0', '10000000.0', 'transfo_24_400', 'U1B'),
            101, 'transfo_24_400.p.I'),
    'KL': (perunit.PerUnit(18, 12, 11, '1.0', '100000.0', 'pQ_Load', 'UB'), 65, 'pQ_Load.p.I'),
    'KA': (perunit.PerUnit(29, 21, 20, '10000.0', '10000000.0', 'transfo_24_400', 'U2B'),
           107, 'transfo_24_400.n.I'),
    'K2P': (perunit.PerUnit(53, 45, 43, '10000.0', '10000000.0', 'transfo_400_158', 'U1B'),
            160, 'transfo_400_158.p.I'),
    'KL2': (perunit.PerUnit(53, 45, 44, '-10000.0', '-10000000.0', 'transfo_400_158', 'U2B'),
            65, 'pQ_Load.p.I'),
}
# The checked power b^e of the torn part reads in the derivative as
# e*b^(e-1); (b, e-1) -> the factor holding b^(e-1).
POWER_FACTORS = {('T1089', '-0.5'): 'QM05'}
# The checked reciprocal 1/T reads in the derivative as -1/(T*T); T -> the
# factor holding 1/(T*T).
RECIPROCAL_SQUARE_FACTORS = {'T1101': 'RQ2'}
# factor -> the text its check reports, from the row the factor serves.
FACTOR_CHECKS = {}
SWITCHES = (10, 30, 42, 54)


operand = perunit.operand


def sumOf(s, part):
    o = 0 if part == 're' else 1
    return f'(w{s + o} + w{s + 2 + o} + w{s + 4 + o})'


def sumText(c, part):
    return '+'.join(f'{c}[{k}, 1].{part}' for k in (1, 2, 3))


def perUnit(name, part):
    """(C form, differentiable form) of the factor's current sum in per
    unit."""
    k, first, connector = PER_UNIT[name]
    sumExpr, sumText_ = sumOf(first, part), sumText(connector, part)
    if k.scale == '1.0':
        num, numText = f'dp{k.sb}*{sumExpr}', f'{k.device}.SB*({sumText_})'
    else:
        num = f'{sumExpr}*({operand(k.scale)}*dp{k.sb})'
        numText = f'{operand(k.scale)}*({k.device}.SB*({sumText_}))'
    c = (f'(dp{k.switch} != 0.0 ? checkedQuotient({num}, {cstring(numText)}, dp{k.ub}*dp{k.ub}, '
         f'"{k.base_text()}") : {operand(k.physical)}*{sumExpr})')
    return c, f'{name}*{sumExpr}'


# ---------------------------------------------------------------------------
# Assignments: target, C form, differentiable form (None: partials only),
# guards before the store, partial derivatives that a rule gives.


class Entry:
    def __init__(self, where, target, c, d, guards=(), partials=None):
        self.where, self.target, self.c, self.d = where, target, c, d
        self.guards = list(guards)
        self.partials = partials or {}


def sw(p):
    """Switch as a 0/1 factor of the differentiable form."""
    return f'SW{p}'


def ifsw(p, a, b):
    """(C form, differentiable form) of dp[p] != 0.0 ? a : b: the switch
    weighs the branches."""
    return (f'(dp{p} != 0.0 ? {a[0]} : {b[0]})', f'({sw(p)}*({a[1]})+(1-{sw(p)})*({b[1]}))')


INIT = 'pelmarestGuardInitialization(simulationInfo)'


def initial(a, b):
    """(C form, differentiable form) of initial() ? a : b: the second branch
    adds its difference from the first times NI (1 once initialization is
    over), so that what both branches share is differentiated once."""
    return (f'({INIT} ? {a[0]} : {b[0]})', f'({a[1]} + NI*(({b[1]}) - ({a[1]})))')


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
    """The series drop of line n, phase k."""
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
    """The shunt current of line n, phase k (0.0 with the switch off)."""
    line = LINES[n]
    f = cmulRe if part == 're' else cmulIm
    s = ' + '.join(
        f(admittanceTimes(line, k, l), (f'({VA[l - 1][0]} + {VB[l - 1][0]})',
                                        f'({VA[l - 1][1]} + {VB[l - 1][1]})'))
        for l in (1, 2, 3))
    return ifsw(line['switch'], same('(' + s + ')'), same('0.0'))


# The two transfers: ratio, magnetising admittance, series impedance,
# switch, Q, R, P and the primary voltage sum of each.
TRANSFERS = {
    1: (('w89', 'w90'), ('w93', 'w94'), ('w91', 'w92'), 30, ('T1039', 'T1044'), 'T1040',
        ('T1037', 'T1043'), ('T1041', 'T1042')),
    2: (('w154', 'w155'), ('w158', 'w159'), ('w156', 'w157'), 54, ('T1061', 'T1066'), 'T1062',
        ('T1059', 'T1065'), ('T1063', 'T1064')),
}
# Their negative sequence: ratio, admittance, impedance, switch, Q-, the
# primary voltage sums, R, and the two sums of the switched-off form.
NEGATIVE = {
    1: (('w89', 'w90'), ('w93', 'w94'), ('w91', 'w92'), 30, 'T1149', 'T1151', 'T1137', 'T1141',
        'T1040', 'T1148', 'T1150'),
    2: (('w154', 'w155'), ('w158', 'w159'), ('w156', 'w157'), 54, 'T1173', 'T1175', 'T1167',
        'T1168', 'T1062', 'T1172', 'T1174'),
}


def transferD(inst, part):
    """The series drop D of a transfer."""
    mu, Y, Z, s, Q, R, P, PV = TRANSFERS[inst]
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
    """The negative-sequence drop H of a transfer, and its magnetising
    current G- (re, im)."""
    m, Y, Z, s, Qre, Qim, Vre, Vim, R, A, B = NEGATIVE[inst]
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


def perUnitTexts(family, part):
    """(numerator, denominator) texts of the check of a per-unit quotient,
    made from its definition: scale*(device.SB*(the connector's current
    sum)) over the base voltage squared."""
    k, _, connector = PER_UNIT[family]
    sb = f'{k.device}.SB*({"+".join(f"{connector}[{p}, 1].{part}" for p in (1, 2, 3))})'
    return (sb if k.scale == '1.0' else f'{operand(k.scale)}*({sb})'), k.base_text()


def neutral(part):
    """The neutral closure N: the current sum of transfo_24_400.p times
    10000000 in physical units, per unit through the factor KN1, the
    division checked with the texts of its definition."""
    k, first, connector = PER_UNIT['KN1']
    texts = perUnitTexts('KN1', part)
    s = sumOf(first, part)
    c = (f'(dp{k.switch} != 0.0 ? checkedQuotient({s}*({operand(k.scale)}*dp{k.sb}), {cstring(texts[0])}, '
         f'dp{k.ub}*dp{k.ub}, {cstring(texts[1])}) : {s}*{operand(k.physical)})')
    return c, f'KN1*{s}'


def machineVoltage():
    """U: one third of the real positive-sequence voltage sum less the
    target, dp[56] while initial() holds, the machine's voltage after."""
    base = f'(w95 - 0.4999999999999998*w97 + T1028)*{THIRD}'
    return initial(same(f'{base} - dp56'), same(f'{base} - T1026*w175 + T1027*w176'))


# The magnetising currents: switch, admittance, Re and Im of ratio times
# primary voltage sum.
MAGNETISING = {1: (30, ('w93', 'w94'), 'T1048', 'T1053'), 2: (54, ('w158', 'w159'), 'T1070', 'T1075')}


def magnetising(inst, part):
    """G: the magnetising current of a transfer (0.0 with its switch off)."""
    s, Y, a, b = MAGNETISING[inst]
    if part == 're':
        return ifsw(s, same(f'({Y[0]}*{a} - {Y[1]}*{b})*{THIRD}'), same('0.0'))
    return ifsw(s, same(f'({Y[0]}*{b} + {Y[1]}*{a})*{THIRD}'), same('0.0'))


def negativeMagnetising(inst, part):
    """G-: the negative-sequence magnetising current of a transfer (0.0 with
    its switch off)."""
    G = negativeDrop(inst)[1]
    return ifsw(NEGATIVE[inst][3], same(G[0 if part == 're' else 1]), same('0.0'))


# A family's quantity in a formula: name, instance, _phase, .part.
FAMILIES = sorted(PER_UNIT, key=len, reverse=True) + ['N', 'U', 'Gn', 'G', 'H', 'D', 'drop', 'shunt']
QUANTITY = re.compile(r'(?<![\w.])(' + '|'.join(FAMILIES) + r')(\d?)(?:_(\d))?(?:\.(re|im))?(?![\w.])')


def quantity(row, m):
    """(C form, differentiable form) of the family quantity m names."""
    family, inst, phase, part = m.group(1), m.group(2), m.group(3), m.group(4)
    inst = int(inst) if inst else None
    phase = int(phase) if phase else None
    shapes = {  # family: (instances, phases, parts)
        'N': ((None,), (None,), ('re', 'im')), 'U': ((None,), (None,), (None,)),
        'G': ((1, 2), (None,), ('re', 'im')), 'Gn': ((1, 2), (None,), ('re', 'im')),
        'H': ((1, 2), (None,), ('re', 'im')),
        'D': ((1, 2), (None,), ('re', 'im')), 'drop': ((1, 2), (1, 2, 3), ('re', 'im')),
        'shunt': ((1, 2), (1, 2, 3), ('re', 'im')),
    }
    instances, phases, parts = shapes.get(family, ((None,), (None,), ('re', 'im')))
    if inst not in instances or phase not in phases or part not in parts:
        raise DataError(row.where, f'no quantity {m.group(0)!r} in the family {family}')
    if family == 'N':
        return neutral(part)
    if family == 'U':
        return machineVoltage()
    if family in PER_UNIT:
        return perUnit(family, part)
    if family == 'G':
        return magnetising(inst, part)
    if family == 'Gn':
        return negativeMagnetising(inst, part)
    if family == 'H':
        return negativeDrop(inst, part)[0]
    if family == 'D':
        return transferD(inst, part)
    if family == 'drop':
        return lineDrop(inst, phase, part)
    return shunt(inst, phase, part)


def literalDouble(text):
    return text if '.' in text or 'e' in text else text + '.0'


# The rows that store a reciprocal: M -> R for "R = 1/M"; a quotient by M
# reads in the derivative as the product with R.
RECIPROCALS = {}
for row in ROWS:
    m = re.match(r'1/(\w+)$', row.formula)
    if m:
        RECIPROCALS[m.group(1)] = row.store


def checked(row, c, d):
    """(C form, differentiable form, guards, partials) of a row with a
    check: its power is the checked power, its division has a guard with
    the check's texts."""
    texts = CHECKS.get(row.check)
    if texts is None:
        raise DataError(row.where, f'no check {row.check} in system2_checks.txt')
    power = re.match(r'checkedPower\((\w+), ([\d.]+)\)$', row.formula)
    if power:
        base, exponent = power.groups()
        less = repr(float(exponent) - 1.0)
        factor = POWER_FACTORS.get((base, less))
        if factor is None:
            raise DataError(row.where, f'no factor holds {base}^{less} for the derivative')
        c = f'checkedPower({cstring(texts[0])}, {base}, "{exponent}", {exponent})'
        FACTOR_CHECKS[factor] = texts[0]
        return c, None, [], {base: f'{exponent}*{factor}'}
    if family_of(row.formula):
        return c, d, [], {}
    if row.formula.count('/') != 1:
        raise DataError(row.where, 'a check needs one division or one checked power')
    num, den = row.formula.split('/')
    if not re.match(r'\w+$', den):
        raise DataError(row.where, f'the checked divisor {den!r} is not one quantity')
    guards = [(texts[0], literalDouble(num) if re.match(r'\d+$', num) else num, texts[1], den)]
    if RECIPROCALS.get(den) == row.store:
        # The reciprocal itself: -R*R, held by a factor (None: no factor,
        # which only a divisor without derivatives may lack).
        factor = RECIPROCAL_SQUARE_FACTORS.get(den)
        if factor:
            FACTOR_CHECKS[factor] = clip('(' + texts[1] + ')^2')
        return c, None, guards, {den: f'-{factor}' if factor else None}
    return c, d, guards, {}


def family_of(formula):
    return QUANTITY.search(re.sub(r'"[^"]*"', '', formula))


def closing(text, start):
    """The index of the parenthesis that closes the one at start."""
    depth = 0
    for k in range(start, len(text)):
        depth += {'(': 1, ')': -1}.get(text[k], 0)
        if depth == 0:
            return k
    return None


def statement(row, text):
    """(C form, differentiable form) of a formula: initial(a, b) and the
    family quantities written out, a quotient by a stored reciprocal's
    divisor read through the reciprocal."""
    pairs = []

    def hold(pair):
        pairs.append(pair)
        return '\0%d\0' % (len(pairs) - 1)
    while 'initial(' in text:
        start = text.index('initial(') + len('initial')
        end = closing(text, start)
        inner = text[start + 1:end] if end else ''
        depth, comma = 0, None
        for k, ch in enumerate(inner):
            depth += {'(': 1, ')': -1}.get(ch, 0)
            if ch == ',' and depth == 0:
                comma = k
        if end is None or comma is None:
            raise DataError(row.where, 'not initial(a, b)')
        a, b = statement(row, inner[:comma].strip()), statement(row, inner[comma + 1:].strip())
        text = text[:start - len('initial')] + hold(initial(a, b)) + text[end + 1:]
    template = QUANTITY.sub(lambda m: hold(quantity(row, m)), text)
    c = re.sub(r'\0(\d+)\0', lambda m: pairs[int(m.group(1))][0], template)
    d = re.sub(r'\0(\d+)\0', lambda m: pairs[int(m.group(1))][1], template)
    for M, R in RECIPROCALS.items():
        if R != getattr(row, 'store', None):
            d = re.sub(r'/' + M + r'\b', '*' + R, d)
    return c, d


def unwritten(row, c):
    """Stops at a quantity that no family wrote out."""
    bare = re.sub(r'"[^"]*"', '', c)
    if re.search(r'\.re|\.im|drop|shunt|initial', bare):
        raise DataError(row.where, f'a quantity no family writes: {row.formula!r}')


torn = []
for row in ROWS:
    c, d = statement(row, row.formula)
    guards, partials = [], {}
    if row.check is not None:
        c, d, guards, partials = checked(row, c, d)
    unwritten(row, c)
    torn.append(Entry(row.where, row.store, c, d, guards, partials))

# ---------------------------------------------------------------------------
# Residuals (C form, differentiable form), f[0] to f[34] in their order.


class Residual:
    def __init__(self, where, formula):
        self.where, self.formula, self.check = where, formula, None


res = []
RESIDUAL_PLACES = []  # the place of each residual's line
for where, line in dataLines('system2_residuals.txt'):
    m = re.match(r'(\d+): (.*)$', line)
    if not m or int(m.group(1)) != len(res):
        raise DataError(where, f'not "{len(res)}: formula"')
    residual = Residual(where, m.group(2))
    RESIDUAL_PLACES.append(where)
    res.append(statement(residual, residual.formula))
    unwritten(residual, res[-1][0])
if len(res) != N:
    raise DataError(where, f'{len(res)} residuals for {N} iteration variables')

# ---------------------------------------------------------------------------
# The pattern and its constant entries.

PATTERN = readPattern()
CONSTANTS = readConstants()
for (r, c), (value, where) in CONSTANTS.items():
    if (r, c) not in PATTERN:
        raise DataError(where, f'({r}, {c}) is not a stored position')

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


statementTexts = ([e.d for e in torn if e.d is not None] + [p for e in torn for p in e.partials.values() if p is not None]
                  + [r[1] for r in res])
literals = literalNames(text for s in statementTexts for text in expr.literals(tree(s)))


def literalSymbol(text):
    return S(literals[text])


def parse(text):
    """The sympy expression of a statement (the library's parser; names
    are symbols, every literal the symbol L<k> of its text)."""
    return symbolic.to_sympy(tree(text), S, literalSymbol)


# A statement whose notation has no sympy form (a slot written w[k], as the
# chain's notation has it) stops at its line.
for where, texts in ([(e.where, [e.d] + list(e.partials.values())) for e in torn]
                     + [(at, [r[1]]) for at, r in zip(RESIDUAL_PLACES, res)]):
    for text in texts:
        if text is not None:
            try:
                parse(text)
            except data.NotationError as error:
                raise DataError(where, str(error)) from None


terms = []
deriv = {}
for j, slot in enumerate(ITERATION):
    deriv[f'w{slot}'] = {j: sp.Integer(1)}


def derivatives(expr, partials, where=None):
    acc = {}
    pairs = []
    if expr is not None:
        e = parse(expr)
        for u in e.free_symbols:
            if u.name in deriv and u.name not in partials:
                pairs.append((u.name, sp.diff(e, u)))
    for u, pexpr in partials.items():
        if u in deriv and pexpr is None:
            raise DataError(where, f'{u} depends on the iterate, and no factor holds its derivative')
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


literalOf = {name: text for text, name in literals.items()}
termValues = {}  # J index -> value of a term that reads literals only


def constantValue(e):
    """The value (30 digits) of a derivative that reads literals and
    constant terms only, or None."""
    values = {}
    for s in e.free_symbols:
        if s.name in literalOf:
            values[s] = sp.Float(literalOf[s.name], 30)
        elif s.name.startswith('J') and int(s.name[1:]) in termValues:
            values[s] = termValues[int(s.name[1:])]
        else:
            return None
    return sp.Float(e.subs(values), 30)


def constantEntry(e, value, where):
    """A constant entry as written, where it is its derivative's value up to
    the roundings of folding it in double precision."""
    derived = constantValue(e)
    if derived is None:
        raise DataError(where, f'the derivative there is not constant: {printC(e)}')
    if abs(derived - sp.Float(value, 30)) > 1e-15 * max(1.0, abs(float(value))):
        raise DataError(where, f'the derivative there is {float(derived)!r}, not {value}')
    return value


for entry in torn:
    acc = derivatives(entry.d, entry.partials, entry.where)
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
        value = constantValue(e)
        if value is not None:
            termValues[idx] = value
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
        e = acc.get(j, sp.Integer(0))
        if (i, j) in CONSTANTS:
            stores.append((i, j, constantEntry(e, *CONSTANTS[(i, j)])))
            continue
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
FACTORS = ([sw(p) for p in SWITCHES] + ['NI'] + list(PER_UNIT) + list(POWER_FACTORS.values())
           + list(RECIPROCAL_SQUARE_FACTORS.values()))
emit(f'    double {", ".join(FACTORS)};')
emit('} factors;')
emit(f'static double J[{max(len(terms), 1)}];')
emit('')
emit('static double switchOf(double p) { return p != 0.0 ? 1.0 : 0.0; }')
emit('')


def factorC(s):
    return re.sub(r'\b(' + '|'.join(FACTORS) + r')\b', r'factors.\1', s)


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
        for p in SWITCHES:
            emit(f'    factors.{sw(p)} = switchOf(dp[{p}]);')
        for (base, exponent), factor in POWER_FACTORS.items():
            emit(f'    factors.{factor} = checkedPower({cstring(FACTOR_CHECKS[factor])}, {toC(base)}, '
                 f'"{exponent}", {exponent});')
        for base, factor in RECIPROCAL_SQUARE_FACTORS.items():
            square = f'{toC(base)} * {toC(base)}'
            emit(f'    if ({square} == 0.0) divisionByZero("1.0", 1.0, {cstring(FACTOR_CHECKS[factor])}, {square});')
            emit(f'    factors.{factor} = 1.0 / ({square});')
        for factor, (k, _, _) in PER_UNIT.items():
            out.extend(k.factor_lines(factor))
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
