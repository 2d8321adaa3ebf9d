#!/usr/bin/python3
"""Entry forms of the network Jacobian's load, machine, slack-source and node-balance rows (rows 216 to 353)
that the assembly generator would otherwise leave in closed form, and of the slack rows' load-bus columns in
rows 318 to 321 whose chain form reads one piece of the column only (right only while the source impedance is
0, as at its start values).

Each form is built from the row family's rule over the chain temporaries of the row group, the w slots of the
load or line data and the rule's literal constants, and is kept only where it equals the dual-number Jacobian
of the model at every case of a dump (row-scaled error at most 1e-12), evaluated left to right as C++ does.

Re-run (numpy needed; the dump is written by a small driver that runs the chain and the model's dual-number
Jacobian at 40 iterates and settings, one file per case: w, modelTemps, chain matrix, dual matrix):
    python3 find_forms_rows216_353.py DUMP_DIR... [ASSEMBLY_DIR] > positions/forms_rows216_353.tsv
Forms are found on the last dump and checked on every dump. The slack rows need a dump whose slack source has
a non-zero impedance (its start values are 0, which makes all its entries but the diagonal vanish), and their
voltage columns dumps whose line admittances and source impedance are of order 1 with random signs as well (the
data's admittances make every product of the two vanish below rounding): the products that a column's chain
sums leave out are fitted over those dumps together. The table was written with
    python3 find_forms_rows216_353.py D2 D8 D7 D6 D5 D3 > positions/forms_rows216_353.tsv
D2: the five settings; D6: admittances 0.05..0.15 and a source impedance; D8, D7: admittances and source
impedance of either sign, some shunt flags 0 (128 and 48 cases); D5: admittances of order 0.1; D3 (found on):
a source impedance with the data's admittances. ASSEMBLY_DIR
(default: this script's folder) is where the generated jacobianassembly*.cpp files and the chunk files are
read: only entries that the generated assembly still holds in closed form are looked at.
"""
import os
import re
import sys

import numpy as np

from entryformdump import DATA, GENERATED, Dump, check, closed_form_entries, evaluate

N = 354
TOL = 1e-12


def stored_entries(asm_dir):
    """(i, j) -> the C text that the generated assembly stores."""
    out = {}
    for f in sorted(os.listdir(asm_dir)):
        if not re.match(r'jacobianassembly\d+\.cpp$', f):
            continue
        for line in open(os.path.join(asm_dir, f)):
            m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\] = (.*);', line)
            if m:
                out[(int(m.group(1)), int(m.group(2)))] = m.group(3)
    return out


# ---------------------------------------------------------------------------
# Load rows: current columns whose value is a combination of the load's
# impedance slots alone (families B and C, rows +2 and +3 of C, family D).

LOADS_B = [  # first row, current columns p.I[2].re, p.I[2].im, p.I[3].re, p.I[3].im, Z2 slot
    (226, (151, 150, 149, 141), 1861), (244, (264, 266, 262, 263), 2021),
    (248, (281, 280, 240, 239), 2068), (328, (103, 105, 94, 93), 2758),
]
LOADS_C = [  # first row, current columns I[1].im, I[2].im, I[3].im, p.I[3].re, Z2 slot
    (266, (137, 205, 204, 136), 2228), (332, (301, 303, 295, 297), 2860),
]


def family_b_currents(z):
    zr, zi, orr, oi = 'w[%d]' % z, 'w[%d]' % (z + 1), 'w[%d]' % (z + 2), 'w[%d]' % (z + 3)
    return [
        ('-0.8660254037844386 * {zi} + 0.5000000000000003 * {zr} - 0.8660254037844384 * {zi} - 0.4999999999999997 * {zr}',
         '-0.8660254037844384 * {zr} - 0.5000000000000003 * {zi} + 0.4999999999999997 * {zi} - 0.8660254037844386 * {zr}',
         '0.4999999999999998 * {zr} + 0.8660254037844387 * {zi} + 0.8660254037844383 * {zi} - 0.5000000000000003 * {zr}',
         '0.8660254037844387 * {zr} - 0.4999999999999998 * {zi} + 0.5000000000000003 * {zi} + 0.8660254037844383 * {zr}'),
        ('0.8660254037844384 * {zr} + 0.5000000000000003 * {zi} + 0.8660254037844386 * {zr} - 0.4999999999999997 * {zi}',
         '-0.4999999999999997 * {zr} + 0.5000000000000003 * {zr} - 0.8660254037844384 * {zi} - 0.8660254037844386 * {zi}',
         '0.4999999999999998 * {zi} - 0.8660254037844387 * {zr} - 0.8660254037844383 * {zr} - 0.5000000000000003 * {zi}',
         '0.4999999999999998 * {zr} + 0.8660254037844387 * {zi} + 0.8660254037844383 * {zi} - 0.5000000000000003 * {zr}'),
        ('-0.8660254037844386 * {oi} - 0.4999999999999997 * {orr} - {orr}',
         '{oi} + 0.4999999999999997 * {oi} - 0.8660254037844386 * {orr}',
         '0.8660254037844383 * {oi} - 0.5000000000000003 * {orr} - {orr}',
         '{oi} + 0.5000000000000003 * {oi} + 0.8660254037844383 * {orr}'),
        ('0.8660254037844386 * {orr} - 0.4999999999999997 * {oi} - {oi}',
         '-0.4999999999999997 * {orr} - 0.8660254037844386 * {oi} - {orr}',
         '-0.8660254037844383 * {orr} - 0.5000000000000003 * {oi} - {oi}',
         '0.8660254037844383 * {oi} - 0.5000000000000003 * {orr} - {orr}'),
    ], dict(zr=zr, zi=zi, orr=orr, oi=oi)


def family_c_zero_sequence_currents(z):
    orr, oi = 'w[%d]' % (z + 2), 'w[%d]' % (z + 3)
    return [
        ('-1.732050807568877 * {orr} - {oi}', '1.7320508075688767 * {orr} - {oi}',
         '8.881784197001252e-16 * {orr} - {oi}', '-2.9999999999999996 * {orr}'),
        ('{orr} - 1.732050807568877 * {oi}', '1.7320508075688767 * {oi} + {orr}',
         '8.881784197001252e-16 * {oi} + {orr}', '-2.9999999999999996 * {oi}'),
    ], dict(orr=orr, oi=oi)


MURVES3_LINES = ((53, 56, 47, 60, 44, 50), (54, 57, 48, 67, 45, 51))  # n.I columns of the two lines
MURVES3_Z = 2368


def family_d_currents():
    z = MURVES3_Z
    s = dict(zr='w[%d]' % z, zi='w[%d]' % (z + 1), orr='w[%d]' % (z + 2), oi='w[%d]' % (z + 3))
    rows = {
        276: ('-{zr}', '{zi}', '-(0.8660254037844384 * {zi} - 0.5000000000000003 * {zr})',
              '-(0.8660254037844384 * {zr} + 0.5000000000000003 * {zi})',
              '-(-0.4999999999999998 * {zr} - 0.8660254037844387 * {zi})',
              '-(0.4999999999999998 * {zi} - 0.8660254037844387 * {zr})'),
        277: ('-{zi}', '-{zr}', '0.8660254037844384 * {zr} + 0.5000000000000003 * {zi}',
              '-(0.8660254037844384 * {zi} - 0.5000000000000003 * {zr})',
              '-(0.8660254037844387 * {zr} - 0.4999999999999998 * {zi})',
              '0.4999999999999998 * {zr} + 0.8660254037844387 * {zi}'),
        278: ('-{orr}', '{oi}', '-{orr}', '{oi}', '-{orr}', '{oi}'),
        279: ('-{oi}', '-{orr}', '-{oi}', '-{orr}', '-{oi}', '-{orr}'),
    }
    forms = {}
    for i, texts in rows.items():
        for cols in MURVES3_LINES:
            for j, t in zip(cols, texts):
                forms[(i, j)] = t.format(**s)
    return forms


def load_forms():
    forms = {}
    for first, cols, z in LOADS_B:
        rows, s = family_b_currents(z)
        for k, texts in enumerate(rows):
            for j, t in zip(cols, texts):
                forms[(first + k, j)] = t.format(**s)
    for first, cols, z in LOADS_C:
        rows, s = family_c_zero_sequence_currents(z)
        for k, texts in enumerate(rows):
            for j, t in zip(cols, texts):
                forms[(first + 2 + k, j)] = t.format(**s)
    forms.update(family_d_currents())
    return forms


# ---------------------------------------------------------------------------
# The chain as generated: each temporary's statement, and who reads it.

class Chain:
    def __init__(self, folder):
        self.text = {}
        for f in sorted(os.listdir(folder)):
            if not re.match(r'jacobianchunk\d\d\.cpp$', f):
                continue
            for line in open(os.path.join(folder, f)):
                m = re.match(r'\s*T\[(\d+)\] = (.*);\s*$', line)
                if m:
                    self.text[int(m.group(1))] = m.group(2)
        self.readers = {}
        for k, t in self.text.items():
            for r in set(map(int, re.findall(r'T\[(\d+)\]', t))):
                self.readers.setdefault(r, set()).add(k)

    def find_text(self, text, lo, hi):
        return [k for k in range(lo, hi + 1) if self.text.get(k) == text]


# ---------------------------------------------------------------------------
# Machines whose currents are substituted (rows 292-297, 310-315, 336-341):
# the current columns of line X in rows +3..+5 are the negated on-mode
# coefficients, which the chain holds as (F == 0 ? -V : 0) for the rows of
# line Y; the own-bus voltage column that has the direct part (F == 0 ? 0 : 1)
# in rows +3 and +4 adds the chain's mode value to the chain's sum.

M2 = [  # first row, F, bus voltage slot, bus V columns, X's other end V columns, X n.I columns, mode value 1,
    # range of the sums
    (292, 'T[815]', 1735, (348, 336, 334, 333, 342, 325), (349, 337, 344, 350, 343, 330), (22, 2, 13, 332, 324, 17),
     15764, (15757, 15794)),
    (310, 'T[849]', 1723, (347, 352, 328, 351, 341, 326), (348, 336, 334, 333, 342, 325), (327, 335, 12, 0, 6, 18),
     15921, (15913, 15952)),
    (336, 'T[873]', 1651, (275, 277, 276, 278, 249, 250), (349, 337, 344, 350, 343, 330), (23, 3, 14, 1, 7, 8),
     19563, (19555, 19594)),
]


def machine_forms(D, chain, stored, want):
    """The sum of an own-bus voltage column equals that of the same component at X's other end (the
    substituted current depends on the sum of the two end voltages): the entry reads the temporary that the
    other end's entry of the row reads."""
    forms, notes = {}, []
    for first, F, vs, vc, oc, xc, one, (lo, hi) in M2:
        for k in (3, 4, 5):
            i = first + k
            p = k - 2
            for m in (2 * (p - 1), 2 * (p - 1) + 1):
                other = '1000000.0' if (k == 5 and m == 5) else '0.0'
                cand = chain.find_text('%s == 0.0 ? (-w[%d]) : %s' % (F, vs + m, other), lo, hi)
                if (i, xc[m]) in want and cand:
                    forms[(i, xc[m])] = '-T[%d]' % cand[0]
            if k in (3, 4):
                j = vc[3] if k == 3 else vc[4]
                if (i, j) not in want:
                    continue
                m = re.match(r'T\[(\d+)\]$', stored.get((i, oc[vc.index(j)]), ''))
                if m and lo <= int(m.group(1)) <= hi:
                    forms[(i, j)] = 'T[%d] + T[%d]' % (one, int(m.group(1)))
                else:
                    notes.append('(%d, %d): the other end\'s entry reads no single sum' % (i, j))
    return forms, notes


# ---------------------------------------------------------------------------
# Node-balance rows 342-353: voltage columns. A column of a bus with a load
# adds minus the derivative of the load's torn phase-1 current (N_KELS3,
# KUVRAS3, KFN__S3: -3 dRe + the Vo term in the real row, 3 dImN + the Vo term
# in the imaginary row; KFN__S3 holds 3 dImN and its Vo terms scaled in the
# final temporaries), or plus that of the torn node-current components of
# MIRTOKS3 and DOLVEKS3 (I[1, 1].im: 3 dImN - 5.196152422706635 dRe + the Vo
# term; I[2, 1].re: 6.0000000000000036 dRe - the Vo term); then the shunt sum
# of the bus's lines, each element (F == 0 ? 0 : y) a chain temporary.

BAL_BUS_V = {'N_KELS3': (104, 119, 113, 96, 97, 95), 'GURTES3': (111, 120, 112, 121, 110, 101),
             'R_VEMS3': (116, 118, 114, 117, 115, 108), 'KUVRAS3': (272, 270, 271, 269, 268, 267),
             'KFN__S3': (283, 286, 290, 292, 291, 282), 'MIRTOKS3': (307, 318, 306, 319, 305, 317),
             'DOLVEKS3': (284, 274, 285, 255, 254, 253), 'M_OKUS3': (321, 315, 314, 320, 311, 316),
             'PELDUS3': (275, 277, 276, 278, 249, 250)}
BAL_LINES = {  # flag slot: first admittance slot, the line's band of chain temporaries
    834: (862, (8924, 9027)), 454: (482, (4684, 4783)), 530: (558, (4884, 4984)), 872: (900, (9079, 9096)),
    1372: (1400, (9099, 9190)), 682: (710, (7633, 7716)), 4: (32, (874, 972)), 720: (748, (7633, 7716))}
BAL_RES_N = {'N_KELS3': [834, 454], 'GURTES3': [834], 'R_VEMS3': [454]}
BAL_RES_K = {'KUVRAS3': [530, 872], 'KFN__S3': [530, 872, 1372, 682], 'MIRTOKS3': [1372, 4],
             'DOLVEKS3': [682, 720], 'M_OKUS3': [4], 'PELDUS3': [720]}
BAL_LOAD = {  # bus: 9/|u|^2, 1/Vo^2, dRe, dImN (V1.re .. V3.im)
    'N_KELS3': (365, 19405, (19464, 19490, 19479, 19439, 19452, 19422), (19460, 19487, 19474, 19432, 19447, 19415)),
    'KUVRAS3': (550, 15037, (15119, 15095, 15108, 15084, 15067, 15054), (15115, 15092, 15103, 15077, 15062, 15047)),
    'KFN__S3': (519, 9144, (9194, 9220, 9246, 9280, 9263, 9171), (9183, 9213, 9236, 9274, 9257, 9156)),
    'MIRTOKS3': (462, 9297, (9347, 9386, 9332, 9400, 9309, 9373), (9352, 9390, 9338, 9404, 9317, 9377)),
    'DOLVEKS3': (492, 7665, (7776, 7747, 7791, 7731, 7705, 7677), (7779, 7751, 7795, 7737, 7710, 7685)),
}
# Vo terms per voltage component V1.re .. V3.im
BAL_VO = {
    (342, 'N_KELS3'): ((19602, 19607, 19605, 19597, 19599, 19596), None),
    (343, 'N_KELS3'): ((19617, 19622, 19620, 19611, 19614, 19610), None),
    (348, 'KUVRAS3'): ((19637, 19635, 19636, 19634, 19633, 19632), None),
    (349, 'KUVRAS3'): ((19670, 19668, 19669, 19667, 19666, 19665), None),
    (348, 'KFN__S3'): ((19644, 19647, 19649, 19651, 19650, 19642), None),
    (349, 'KFN__S3'): ((19675, 19679, 19681, 19685, 19683, 19673), (19676, 19680, 19682, 19686, 19684, 19674)),
    (349, 'MIRTOKS3'): ((19690, 19693, 19689, 19694, 19688, 19692), None),
    (350, 'MIRTOKS3'): ((19714, 19716, 19713, 19717, 19712, 19715), None),
    (349, 'DOLVEKS3'): ((19677, 19671, 19678, 19664, 19663, 19662), None),
    (350, 'DOLVEKS3'): ((19707, 19703, 19708, 19698, 19697, 19696), None),
}
# the constant of the Vo products of row 343 (the chain's product lacks it)
BAL_VO_343 = (0.037037037037037035, 0.037037037037037035, 0.16666666666666666, 0.16666666666666666, 0.16666666666666666,
              0.16666666666666666)


def bal_elements(D, i, j):
    """The bus, the component and, per line, the needed shunt element's value (as a vector over the cases)."""
    res = BAL_RES_N if i < 348 else BAL_RES_K
    r0 = 342 if i < 348 else 348
    p, part = (i - r0) // 2, (i - r0) % 2
    for bus, cols in BAL_BUS_V.items():
        if j in cols and bus in res:
            x = cols.index(j)
            q, cim = x // 2, x % 2
            out = []
            for f in res[bus]:
                y = BAL_LINES[f][0]
                g = np.where(D.w[f] == 0.0, 0.0, D.w[y + (0 if p == q else 2)])
                b = np.where(D.w[f] == 0.0, 0.0, D.w[y + (1 if p == q else 3)])
                out.append((f, (-g if cim == 0 else b) if part == 0 else (-b if cim == 0 else -g)))
            return bus, x, out
    return None, None, None


def same_value(D, k, v, sign=1.0):
    s = np.abs(v).max()
    return s > 0 and np.max(np.abs(D.T[k] - sign * v)) / s < 1e-13


def flagged(chain, k, f):
    return re.match(r'\(?w\[%d\] == 0\.0 \? 0\.0 : ' % f, chain.text.get(k, '')) is not None


def bal_line_term(D, chain, f, v, signs=(-1.0, 1.0)):
    """(sign, k): the line's flagged element T[k] holding -v (sign -1) or v (sign +1)."""
    lo, hi = BAL_LINES[f][1]
    for sign in signs:
        for k in range(lo, hi + 1):
            if flagged(chain, k, f) and same_value(D, k, v, sign):
                return sign, k
    return None


def signed_terms(terms, first):
    out = ''
    for n, (sign, k) in enumerate(terms):
        if n == 0 and first:
            out = ('-' if sign < 0 else '') + 'T[%d]' % k
        else:
            out += (' - ' if sign < 0 else ' + ') + 'T[%d]' % k
    return out


def balance_forms(D, chain, stored, want):
    forms, notes = {}, []
    reads = {}  # by the entries outside this table
    for (i, j), t in stored.items():
        if (i, j) not in want:
            for k in map(int, re.findall(r'T\[(\d+)\]', t)):
                reads.setdefault(k, set()).add((i, j))
    for (i, j) in sorted(e for e in want if e[0] >= 342):
        bus, x, lines = bal_elements(D, i, j)
        if bus is None:
            continue
        total = sum(v for _, v in lines)
        finals = [k for k in range(19595, 19730) if same_value(D, k, total) and not (19624 <= k <= 19627)]
        load = None
        key = (i, bus)
        if key in BAL_VO:
            inv, vo, dre, dim = BAL_LOAD[bus]
            terms, scaled = BAL_VO[key]
            if bus == 'N_KELS3' and i == 342:
                load = '(-3.0) * T[%d] - T[%d] * T[%d] * T[%d]' % (dre[x], inv, vo, terms[x])
            elif bus == 'N_KELS3':
                c = BAL_VO_343[x]
                load = '3.0 * T[%d] - T[%d] * T[%d] * %s * T[%d]' % (dim[x], inv, vo, repr(c), terms[x])
            elif bus == 'KUVRAS3' and i == 348:
                load = '(-3.0) * T[%d] - T[%d] * T[%d] * T[%d]' % (dre[x], inv, vo, terms[x])
            elif bus == 'KUVRAS3':
                load = '3.0 * T[%d] + T[%d] * T[%d] * T[%d]' % (dim[x], inv, vo, terms[x])
            elif bus == 'KFN__S3' and i == 348:
                load = '(-3.0) * T[%d] - T[%d]' % (dre[x], terms[x])
            elif bus == 'KFN__S3':
                load = 'T[%d] + T[%d]' % (scaled[x], terms[x])
            elif i == 349:
                load = '3.0 * T[%d] - 5.196152422706635 * T[%d] + T[%d] * T[%d]' % (dim[x], dre[x], inv, terms[x])
            else:
                load = '6.0000000000000036 * T[%d] - T[%d] * T[%d] * T[%d]' % (dre[x], inv, vo, terms[x])
        shunt = None
        unread = [k for k in finals if k not in reads]
        if load is None and finals:
            shunt = 'T[%d]' % (unread or finals)[0]
        elif load is not None and i >= 348 and unread:
            shunt = ' + T[%d]' % unread[0]
        elif bus == 'N_KELS3' and load is not None:
            # the R_VEMS3 line's element from the last link, less the GURTES3 line's flagged element
            f454 = [k for k in range(19595, 19624) if same_value(D, k, lines[1][1])]
            t834 = bal_line_term(D, chain, 834, lines[0][1])
            if f454 and t834 and t834[0] < 0:
                shunt = signed_terms([(1.0, f454[0]), t834], False)
        elif load is not None:
            # the lines' flagged elements, each with the sign that gives the needed value
            parts = [bal_line_term(D, chain, f, v) for f, v in lines]
            if all(parts):
                shunt = signed_terms(parts, False)
        else:
            # a shunt-only column with no temporary of the whole sum: the lines' elements from the last
            # link or the final temporaries
            parts = []
            for f, v in lines:
                k = [k for k in range(19595, 19730) if same_value(D, k, v)]
                t = bal_line_term(D, chain, f, v, (1.0,))
                parts.append((1.0, k[0]) if k else t)
            if all(parts):
                shunt = signed_terms(parts, True)
        if shunt is None:
            notes.append('(%d, %d): no shunt form' % (i, j))
            continue
        forms[(i, j)] = shunt if load is None else load + shunt
    return forms, notes


# ---------------------------------------------------------------------------
# Slack-source rows 316-321. The chain holds the whole value of most voltage
# columns in one temporary that nothing else reads (the row's own component
# of VOKUS3's voltage adds its 1). TIRKOS3's node-current columns take the
# shapes of row 316 over the row's own junction block: the torn-current
# weights and the products of the junction-voltage weights with the line's
# impedance slots w[440..443], and the gated impedance value of the direct
# part last.

SLACK_BANDS = {316: (15953, 16816), 317: (15957, 17575), 318: (15953, 18102), 319: (15957, 18624),
               320: (15953, 19005), 321: (15957, 19386)}
SLACK_OWN = {316: (15953, 16816), 317: (16817, 17575), 318: (17576, 18102), 319: (18103, 18624),
             320: (18625, 19005), 321: (19006, 19386)}  # each row's own temporaries
SLACK_DIAGONAL = (196, 194, 223, 188, 195, 222)
SLACK_TIRKOS3_LAST = {  # column -> last term of rows 316 .. 321
    10: (15969, 16829, 15957, 16817, 15957, 16817), 15: (15953, 15957, 15955, 15969, 15953, 15957),
    9: (15957, 16817, 15957, 16817, 15969, 16829), 16: (15953, 15957, 15953, 15957, 15955, 15969)}


def unread_in(chain, stored_reads, lo, hi):
    return [k for k in range(lo, hi + 1) if not chain.readers.get(k) and k not in stored_reads]


def slack_single_forms(D, chain, stored_reads, want):
    forms = {}
    for (i, j) in sorted(e for e in want if 316 <= e[0] <= 321):
        if j in SLACK_TIRKOS3_LAST:
            continue
        lo, hi = SLACK_OWN[i]
        y = D.target(i, j) - (1.0 if j == SLACK_DIAGONAL[i - 316] else 0.0)
        s = np.abs(y).max()
        if s == 0:
            continue
        for k in unread_in(chain, stored_reads, lo, hi):
            if np.max(np.abs(D.T[k] - y)) / s < 1e-9:
                forms[(i, j)] = ('1.0 + T[%d]' if j == SLACK_DIAGONAL[i - 316] else 'T[%d]') % k
                break
    return forms


def slack_tirkos3_forms(chain, want):
    forms, notes = {}, []
    num = r'T\[(\d+)\]'

    def last_match(pattern, lo, hi):
        ks = [k for k in range(lo, hi + 1) if re.match(pattern, chain.text.get(k, ''))]
        return ks[-1] if ks else None

    def product(k, slot, lo, hi):
        for t in ('T[%d] * w[%d]' % (k, slot), 'w[%d] * T[%d]' % (slot, k)):
            ks = [m for m in range(lo, hi + 1) if chain.text.get(m) == t]
            if ks:
                return ks[-1]
        return None

    for i in range(316, 322):
        lo, hi = SLACK_BANDS[i]
        c10 = last_match(r'^\(\(2\.000000000000001 \* %s\) - \(%s \* w\[441\]\)\) - \(%s \* w\[440\]\)$'
                         % (num, num, num), lo, hi)
        if c10 is None:
            notes.append('row %d: no junction block' % i)
            continue
        L, w1im, w1re = map(int, re.match(r'^\(\(2\.000000000000001 \* %s\) - \(%s \* w\[441\]\)\) - \(%s \* w\[440\]\)$'
                                          % (num, num, num), chain.text[c10]).groups())
        m = re.match(r'^\(%s - %s\) \+ %s$' % (num, num, num), chain.text[L])
        M, p442w3re = int(m.group(1)), int(m.group(2))
        m = re.match(r'^\(\(\(\(\(\(-0\.8660254037844386\) \* %s\) - %s\) - %s\) - \(w\[441\] \* %s\)\) - '
                     r'\(w\[440\] \* %s\)\) - %s$' % ((num,) * 6), chain.text[M])
        K, _, _, w2im, w2re, p443w3im = map(int, m.groups())
        w3im = int(re.match(r'^w\[443\] \* %s$' % num, chain.text[p443w3im]).group(1))
        w3re = int(re.match(r'^w\[442\] \* %s$' % num, chain.text[p442w3re]).group(1))
        c9 = last_match(r'^\(\(\(0\.8660254037844383 \* T\[%d\]\) - \(1\.000000000000001 \* T\[%d\]\)\) - ' % (K, L), lo, hi)
        c15 = last_match(r'^\(\(\(0\.4999999999999997 \* T\[%d\]\) - \(1\.7320508075688783 \* T\[%d\]\)\) - ' % (K, L), lo, hi)
        c16 = last_match(r'^\(\(\(1\.7320508075688776 \* T\[%d\]\) \+ \(0\.5000000000000003 \* T\[%d\]\)\) - ' % (L, K), lo, hi)
        P = lambda k, s: product(k, s, lo, hi)
        last = {j: SLACK_TIRKOS3_LAST[j][i - 316] for j in SLACK_TIRKOS3_LAST}
        parts = {
            10: [(1, c10), (-1, P(w2im, 443)), (-1, P(w2re, 442)), (-1, p443w3im), (-1, p442w3re)],
            15: [(1, c15), (-1, P(w2im, 440)), (1, ('w441', w2re)), (-1, P(w3im, 442)), (1, P(w3re, 443))],
            9: [(1, c9), (-1, P(w2im, 443)), (-1, P(w2re, 442)), (-1, ('w441', w3im)), (-1, ('w440', w3re))],
            16: [(1, c16), (-1, P(w2im, 442)), (1, P(w2re, 443)), (-1, ('w440', w3im)), (1, ('w441', w3re))],
        }
        for j, terms in parts.items():
            if (i, j) not in want:
                continue
            if any(t is None for _, t in terms):
                notes.append('(%d, %d): a junction product is not in the chain' % (i, j))
                continue
            text = ''
            for n, (sg, t) in enumerate(terms):
                body = 'T[%d]' % t if isinstance(t, int) else 'T[%d] * w[%s]' % (t[1], t[0][1:])
                text += body if n == 0 else (' + ' if sg > 0 else ' - ') + body
            forms[(i, j)] = text + ' + T[%d]' % last[j]
    return forms, notes


# Voltage columns that only a line's shunt admittance reaches (NOLKAS3 through
# VIRP_S3_NOLAKS3_1, the open end of WOPMAS3_KUVRAS3_0, VOKUS3 through its five
# lines): g Z applied to column q of the line's admittance, each product of a
# gated impedance value and a flagged admittance element one chain temporary.

SLACK_GATED = {  # temporary: (impedance element, sign)
    15953: ('Xm', 1), 15954: ('Xm', -1), 15955: ('Xs', 1), 15956: ('Xs', -1), 15957: ('Rm', -1),
    15958: ('Rm', 1), 15969: ('Rs', -1), 16063: ('Rs', 1), 16817: ('Xm', -1), 16818: ('Xm', 1),
    16829: ('Xs', -1), 16909: ('Xs', 1)}
SLACK_SHUNT_COLUMNS = {  # bus: V columns (V1.re .. V3.im), lines (flag, first admittance slot)
    'NOLKAS3': ((347, 352, 328, 351, 341, 326), [(384, 412)]),
    'OPEN': ((160, 159, 157, 158, 156, 155), [(1328, 1362)]),
    'VOKUS3': ((196, 194, 223, 188, 195, 222), [(1024, 1052), (1062, 1090), (1100, 1128), (1138, 1166),
                                                (1176, 1204)]),
}
ADM = ('Gs', 'Bs', 'Gm', 'Bm')


def slack_products(chain, lo, hi, lines):
    """(impedance, admittance element, flag) -> [(temporary, sign)] of the chain's products in lo..hi."""
    flagged_of = {}
    for k, t in chain.text.items():
        for f, ybase in lines:
            m = re.match(r'^\(?w\[%d\] == 0\.0 \? 0\.0 : \((-\()?w\[(\d+)\]\)?\)\)?$' % f, t)
            if m and 0 <= int(m.group(2)) - ybase < 4:
                flagged_of[k] = (f, ADM[int(m.group(2)) - ybase], -1 if m.group(1) else 1)
    out = {}
    for k in range(lo, hi + 1):
        m = re.match(r'^T\[(\d+)\] \* T\[(\d+)\]$', chain.text.get(k, ''))
        if not m:
            continue
        a, b = int(m.group(1)), int(m.group(2))
        if b in SLACK_GATED:
            a, b = b, a
        if a in SLACK_GATED and b in flagged_of:
            z, sz = SLACK_GATED[a]
            f, y, sy = flagged_of[b]
            out.setdefault((z, y, f), []).append((k, sz * sy))
    return out


def slack_shunt_terms(i, x, lines):
    """[(coefficient, impedance element, admittance element, flag)] of entry (row i, column component x)."""
    p, part = (i - 316) // 2, (i - 316) % 2
    q, cim = x // 2, x % 2
    terms = {}
    for f, _ in lines:
        for m in range(3):
            s = 's' if m == q else 'm'
            # a_m = (Re, Im) of the current phase m: real column (G, B), imaginary column (-B, G)
            are = [(1, 'G' + s)] if not cim else [(-1, 'B' + s)]
            aim = [(1, 'B' + s)] if not cim else [(1, 'G' + s)]
            R, X = ('Rs', 'Xs') if m == p else ('Rm', 'Xm')
            if part == 0:
                pieces = [(c, R, y) for c, y in are] + [(-c, X, y) for c, y in aim]
            else:
                pieces = [(c, R, y) for c, y in aim] + [(c, X, y) for c, y in are]
            for c, z, y in pieces:
                terms[(z, y, f)] = terms.get((z, y, f), 0) + c
    return [(c, z, y, f) for (z, y, f), c in sorted(terms.items()) if c]


def slack_shunt_forms(chain, want):
    forms, notes = {}, []
    for bus, (cols, lines) in SLACK_SHUNT_COLUMNS.items():
        for i in range(316, 322):
            lo, hi = SLACK_BANDS[i]
            own_lo = SLACK_OWN[i][0]
            prods = slack_products(chain, lo, hi, lines)
            for x, j in enumerate(cols):
                if (i, j) not in want:
                    continue
                picked = []
                for c, z, y, f in slack_shunt_terms(i, x, lines):
                    cand = prods.get((z, y, f), [])
                    if not cand:
                        picked = None
                        break
                    # the row's own products first, then the latest one
                    k, s = sorted(cand, key=lambda e: (e[0] >= own_lo, e[0]))[-1]
                    picked.append((c * s, k))
                if picked is None:
                    notes.append('(%d, %d): a shunt product is not in the chain' % (i, j))
                    continue
                if len(lines) > 1:
                    continue  # VOKUS3: the chain sums its lines' products in other temporaries
                text = slack_signed(chain, picked, lo, hi)
                forms[(i, j)] = ('1.0 + ' + text) if j == SLACK_DIAGONAL[i - 316] else text
    return forms, notes


def slack_signed(chain, picked, lo, hi):
    """A sum with repeated terms for coefficients of 2, led by a positive term: a product with a positive
    coefficient, else the chain's negation of a product that enters with -1 or -2, else the coefficient."""
    terms = []
    for c, k in sorted(picked, key=lambda e: (-e[0], e[1])):
        terms += [(1 if c > 0 else -1, k)] * abs(c)
    if terms[0][0] < 0:
        for n, (sg, k) in enumerate(terms):
            neg = [m for m in range(lo, hi + 1) if chain.text.get(m) == '(-1.0) * T[%d]' % k]
            if neg:
                terms = [(1, neg[-1])] + terms[:n] + terms[n + 1:]
                break
    text = ''
    for n, (sg, k) in enumerate(terms):
        if n == 0:
            text = ('-' if sg < 0 else '') + 'T[%d]' % k
        else:
            text += (' + ' if sg > 0 else ' - ') + 'T[%d]' % k
    return text


# Voltage columns of the slack region's buses with a load that the chain does
# not sum whole (GURTES3, R_VEMS3, HESPOS3): the chain's statement of the
# column's lines and reference-voltage term, its sensitivity products with the
# load's dRe and dImN (the constants 3 and 6.0000000000000036 of the torn
# node-current components in the entry), the product of a gated impedance value
# with HESPOS3's or R_VEMS3's dImN written in the entry, and last the products
# of gated impedance values with the load's remaining derivative terms. Those
# last products are of the order of rounding (they carry the voltage ratio's
# cancelling parts), so they are found by value within a few percent among the
# products with that load's terms and kept only if the whole entry checks.

SLACK_LOAD_BUS = {  # bus: V columns, dRe, dImN (V1.re .. V3.im), range of the load's chain terms
    'GURTES3': ((111, 120, 112, 121, 110, 101), (5898, 5979, 5919, 5998, 5877, 5819),
                (5904, 5985, 5926, 6003, 5887, 5841), (5777, 6010)),
    'R_VEMS3': ((116, 118, 114, 117, 115, 108), (2766, 2798, 2731, 2785, 2752, 2701),
                (2770, 2802, 2737, 2789, 2756, 2707), (2660, 2810)),
    'HESPOS3': ((302, 300, 298, 299, 296, 294), (1387, 1371, 1340, 1356, 1318, 1293),
                (1382, 1366, 1332, 1350, 1308, 1279), (1250, 1400)),
}


def small_products(D, chain, r, s, lo, hi, nmax):
    """[(sign, k)]: products of a gated impedance value with a chain term whose sum, each with coefficient
    +-1 or +-2 (found within 3 percent), is r."""
    if np.abs(r).max() <= 1e-15 * s:
        return []
    keys = []
    for k in range(lo, hi + 1):
        m = re.match(r'^T\[(\d+)\] \* T\[(\d+)\]$', chain.text.get(k, ''))
        if m and (int(m.group(1)) in SLACK_GATED or int(m.group(2)) in SLACK_GATED):
            keys.append(k)
    X = np.array([D.T[k] for k in keys])
    sc = np.abs(r).max()
    Xs, yy = X / sc, r / sc
    norms = np.sqrt((Xs * Xs).sum(1))
    Xn = np.where(norms[:, None] > 0, Xs / np.where(norms > 0, norms, 1)[:, None], 0)
    chosen, res = [], yy.copy()
    for _ in range(nmax):
        cr = np.abs(Xn @ res)
        cr[chosen] = -1
        chosen.append(int(np.argmax(cr)))
        c, *_ = np.linalg.lstsq(Xs[chosen].T, yy, rcond=None)
        res = yy - Xs[chosen].T @ c
        snapped = [round(cc) for cc in c]
        if all(v in (-2, -1, 1, 2) and abs(cc - v) < 0.03 for cc, v in zip(c, snapped)) and np.max(np.abs(res)) < 0.03:
            out = []
            for v, n in zip(snapped, chosen):
                out += [(1 if v > 0 else -1, keys[n])] * abs(v)
            return sorted(out, key=lambda e: -e[0])
    return None


def slack_load_forms(D, chain, stored_reads, want):
    forms, notes = {}, []
    num = r'T\[(\d+)\]'
    for i in (316, 317, 320, 321):
        lo, hi = SLACK_BANDS[i]
        own_lo, own_hi = SLACK_OWN[i]
        unread = [k for k in unread_in(chain, stored_reads, own_lo, own_hi)]
        for bus, (cols, dre, dim, load_range) in SLACK_LOAD_BUS.items():
            for x, j in enumerate(cols):
                if (i, j) not in want:
                    continue
                y = D.target(i, j)
                s = np.abs(y).max()
                head = None
                if bus == 'GURTES3' and i in (316, 317):
                    b = [k for k in unread if re.match(r'^\(6\.0000000000000036 \* %s\) \* T\[%d\]$' % (num, dre[x]),
                                                      chain.text[k])]
                    c = [k for k in unread if re.match(r'^%s \* T\[%d\]$' % (num, dim[x]), chain.text[k])]
                    a = [k for k in unread if b and k < b[0]]
                    if b and c and a:
                        head = 'T[%d] + T[%d] + 3.0 * T[%d]' % (a[-1], b[0], c[0])
                elif bus == 'R_VEMS3' and i in (316, 317):
                    c = [k for k in unread if re.match(r'^%s \* T\[%d\]$' % (num, dre[x]), chain.text[k])]
                    ab = [k for k in unread if c and k < c[0]][-2:]
                    if c and len(ab) == 2:
                        g = 15955 if i == 316 else 15969
                        head = 'T[%d] + T[%d] + 6.0000000000000036 * T[%d] + 3.0 * T[%d] * T[%d]' % (
                            ab[0], ab[1], c[0], g, dim[x])
                elif bus == 'HESPOS3':
                    g = {316: ' - 3.0 * T[15969] * T[%d]', 317: ' - 3.0 * T[16829] * T[%d]'}.get(i, '')
                    extra = (g % dre[x]) if g else ''
                    base = y - (evaluate(D, extra[3:]) * (1 if extra.startswith(' + ') else -1) if extra else 0.0)
                    # the chain's statement that holds the rest of the value, with a second one in rows 320, 321
                    for k in unread:
                        if np.max(np.abs(D.T[k] - base)) < 1e-9 * s:
                            head = 'T[%d]%s' % (k, extra)
                            break
                        if i in (320, 321):
                            r2 = D.T[k] - base
                            hit = [m for m in range(lo, hi + 1) if np.max(np.abs(D.T[m] - r2)) < 1e-9 * s]
                            if hit:
                                head = 'T[%d] - T[%d]%s' % (k, hit[0], extra)
                                break
                if head is None:
                    notes.append('(%d, %d): no chain statement of the column found' % (i, j))
                    continue
                r = y - evaluate(D, head)
                small = small_products(D, chain, r, s, lo, hi, 5)
                if small is None:
                    notes.append('(%d, %d): the remaining products not found (%s)' % (i, j, head))
                    continue
                forms[(i, j)] = head + ''.join((' + ' if sg > 0 else ' - ') + 'T[%d]' % k for sg, k in small)
    return forms, notes


def omp_exact(y, X, keys, maxterms, scale, skip=None, tol=1e-9):
    """[(coefficient, key)] with coefficients +-1 whose sum is y within tol (relative to scale), or None."""
    nz = np.abs(y) > 0
    if not nz.any():
        return None
    Xs, yy = X[:, nz] / scale, y[nz] / scale
    norms = np.sqrt((Xs * Xs).sum(1))
    Xn = np.where(norms[:, None] > 0, Xs / np.where(norms > 0, norms, 1)[:, None], 0)
    chosen, r = [], yy.copy()
    for it in range(maxterms + 1):
        if chosen:
            c, *_ = np.linalg.lstsq(Xs[chosen].T, yy, rcond=None)
            r = yy - Xs[chosen].T @ c
            if np.max(np.abs(r)) < tol:
                if all(abs(abs(cc) - 1) < 1e-7 for cc in c):
                    return [(1 if cc > 0 else -1, keys[n]) for cc, n in zip(c, chosen)]
                return None
        if it == maxterms:
            return None
        cr = np.abs(Xn @ r)
        cr[chosen] = -1
        if skip is not None:
            cr[skip] = -1
        chosen.append(int(np.argmax(cr)))


def slack_vokus3_forms(D, chain, stored_reads, want):
    """VOKUS3's voltage columns of rows 316 and 317: minus the chain's sum of its lines' products (an unread
    statement) and five further products."""
    forms, notes = {}, []
    cols = SLACK_SHUNT_COLUMNS['VOKUS3'][0]
    for i in (316, 317):  # rows 318 to 321 negate their own sweep's sum (completed below)
        lo, hi = SLACK_BANDS[i]
        keys = list(range(lo, hi + 1))
        X = np.array([D.T[k] for k in keys])
        anchors = unread_in(chain, stored_reads, lo, hi)
        for j in cols:
            if (i, j) not in want:
                continue
            diag = j == SLACK_DIAGONAL[i - 316]
            y = D.target(i, j) - (1.0 if diag else 0.0)
            s = np.abs(y).max()
            found = None
            for a in anchors:
                r = y + D.T[a]
                got = omp_exact(r, X, keys, 5, s, skip=a - lo)
                if got and all(sg < 0 for sg, _ in got):
                    found = [a] + [k for _, k in got]
                    break
            if found is None:
                notes.append('(%d, %d): no sum of the lines\' products found' % (i, j))
                continue
            body = ' - '.join('T[%d]' % k for k in found)
            forms[(i, j)] = ('1.0 - ' + body) if diag else ('-T[%d] - ' % found[0] + ' - '.join(
                'T[%d]' % k for k in found[1:]))
    return forms, notes


# Rows 318 to 321: the chain labels each piece of a load-bus column (positions
# tables); the entry adds the pieces that nothing else reads with the Part's
# signs and constants, then the small products as above.

def chain_meanings(folder):
    meaning = {}
    pos = DATA
    for f in sorted(os.listdir(pos)):
        if not f.startswith('chunks_'):
            continue
        column = -1
        for line in open(os.path.join(pos, f)):
            parts = line.rstrip('\n').split('\t')
            if parts[0] == 'index' and 'meaning' in parts:
                column = parts.index('meaning')
            elif parts[0].isdigit() and len(parts) > max(column, 0):
                meaning[int(parts[0])] = parts[column]
    return meaning


def slack_labelled_forms(D, chain, meaning, stored_reads, want):
    forms, notes = {}, []
    pieces = {}
    for k, m in meaning.items():
        g = re.match(r'row (31[89]|32[01]), (GURTES3|R_VEMS3|HESPOS3), column (\d+): (.*)$', m)
        if g and not chain.readers.get(k) and k not in stored_reads:
            pieces.setdefault((int(g.group(1)), int(g.group(3))), []).append((k, g.group(2), g.group(4)))
    for (i, j), ps in sorted(pieces.items()):
        if (i, j) not in want:
            continue
        lo, hi = SLACK_BANDS[i]
        text = ''
        for k, bus, what in ps:
            if bus == 'R_VEMS3' and what.startswith('dA') and '6.0000000000000036' not in chain.text[k]:
                term = '6.0000000000000036 * T[%d]' % k
            else:
                term = 'T[%d]' % k
            sign = -1 if (bus == 'HESPOS3' and what == 'dA term') else 1
            text += (('-' if sign < 0 else '') + term) if not text else ((' - ' if sign < 0 else ' + ') + term)
        y = D.target(i, j)
        r = y - evaluate(D, text)
        if np.abs(r).max() > 1e-9 * np.abs(y).max() and not any(w.startswith('dB') for _, _, w in ps):
            # rows 320 and 321 share the dB term of the column with rows 318 and 319
            for k, m in meaning.items():
                g = re.match(r'row (318|319), \w+, column %d: dB term$' % j, m)
                if g and np.max(np.abs(r - D.T[k])) <= 1e-9 * np.abs(y).max():
                    text += ' + T[%d]' % k
                    r = y - evaluate(D, text)
                    break
        small = small_products(D, chain, r, np.abs(y).max(), lo, hi, 5)
        if small is None:
            # the products left are below what the dump resolves: the pieces alone, far nearer the
            # derivative than the one piece the chain form reads
            notes.append('(%d, %d): the column\'s pieces only, its products of the order of rounding left out' % (i, j))
            small = []
        forms[(i, j)] = text + ''.join((' + ' if sg > 0 else ' - ') + 'T[%d]' % k for sg, k in small)
    return forms, notes


# Slack rows: the products of a voltage column that the chain's sums do not
# hold. Each line whose shunt current enters the source current contributes
# the products of a gated impedance value with its flagged admittance elements
# to the voltage columns of its ends; the assembly subtracts from the column's
# last sum those that the sums leave out (for VOKUS3 it adds them to the sum
# and negates the total). They are found as the integer combination of the
# chain's products of the column's lines that makes up the difference to the
# dual-number entry, which needs dumps whose admittances and source impedance
# are of order 1 (with the data's own values every such product vanishes below
# rounding).

SLACK_REGION_LINES = {  # flag slot: (first admittance slot, end, end) of the lines whose shunt current is summed
    1024: (1052, 'VOKUS3', 'ZAVUNS3'), 1100: (1128, 'VOKUS3', 'FIMRAS3'), 758: (786, 'ZAVUNS3', 'T_GILS3'),
    1214: (1242, 'FIMRAS3', 'GORPAS3'), 644: (672, 'FIMRAS3', 'DWEKAS3'), 606: (634, 'T_GILS3', 'BEVROS3'),
    1290: (1318, 'BEVROS3', 'WOPMAS3'), 118: (146, 'DWEKAS3', 'R_VEMS3'), 796: (824, 'DWEKAS3', 'GURTES3'),
    80: (108, 'DWEKAS3', 'VELTUS3'), 270: (298, 'VELTUS3', 'M_OKUS3'), 308: (330, 'M_OKUS3', 'HESPOS3'),
    340: (374, 'VELTUS3', 'VIRP'), 422: (444, 'TIRKOS3', 'VIRP'), 1062: (1090, 'VOKUS3', 'ZAVUNS3'),
    1138: (1166, 'VOKUS3', 'FIMRAS3'), 1176: (1204, 'VOKUS3', 'T_GILS3'), 568: (596, 'ZAVUNS3', 'T_GILS3'),
    948: (976, 'ZAVUNS3', 'FIMRAS3'), 1252: (1280, 'FIMRAS3', 'GORPAS3'), 492: (520, 'GORPAS3', 'DWEKAS3'),
    42: (70, 'VELTUS3', 'R_VEMS3'), 384: (412, 'VIRP', 'NOLKAS3'), 1328: (1362, 'WOPMAS3', 'OPEN'),
}
SLACK_VOLTAGE_COLUMNS = {  # bus: columns V[1, 1].re .. V[3, 1].im
    'VOKUS3': (196, 194, 223, 188, 195, 222), 'ZAVUNS3': (191, 193, 190, 192, 189, 187),
    'FIMRAS3': (210, 208, 224, 209, 211, 221), 'T_GILS3': (182, 180, 181, 179, 178, 186),
    'BEVROS3': (183, 175, 171, 184, 167, 185), 'WOPMAS3': (169, 174, 170, 173, 168, 172),
    'GORPAS3': (213, 207, 206, 214, 212, 220), 'DWEKAS3': (218, 216, 225, 215, 217, 219),
    'R_VEMS3': (116, 118, 114, 117, 115, 108), 'GURTES3': (111, 120, 112, 121, 110, 101),
    'VELTUS3': (349, 337, 344, 350, 343, 330), 'M_OKUS3': (321, 315, 314, 320, 311, 316),
    'HESPOS3': (302, 300, 298, 299, 296, 294), 'TIRKOS3': (346, 338, 345, 339, 340, 329),
    'NOLKAS3': (347, 352, 328, 351, 341, 326), 'OPEN': (160, 159, 157, 158, 156, 155),
}
SLACK_PARITY_BANDS = {0: ((15953, 16816), (17576, 18102), (18625, 19005)),
                      1: ((16817, 17575), (18103, 18624), (19006, 19386))}


def slack_line_products(chain):
    """temporary -> flag slot of its line, for the chain's products of a gated impedance value with a flagged
    admittance element."""
    flagged = {}
    for k, t in chain.text.items():
        m = re.match(r'^\(?w\[(\d+)\] == 0\.0 \? 0\.0 : \(?-?\(?w\[(\d+)\]\)?\)?\)?$', t)
        if m and int(m.group(1)) in SLACK_REGION_LINES and \
                0 <= int(m.group(2)) - SLACK_REGION_LINES[int(m.group(1))][0] < 4:
            flagged[k] = int(m.group(1))
    out = {}
    for k, t in chain.text.items():
        m = re.match(r'^T\[(\d+)\] \* T\[(\d+)\]$', t)
        if m:
            a, b = int(m.group(1)), int(m.group(2))
            if b in SLACK_GATED:
                a, b = b, a
            if a in SLACK_GATED and b in flagged:
                out[k] = flagged[b]
    return out


def slack_further_fit(dumps, i, j, base, cand):
    """[(coefficient, [(sign, temporary), ...])]: the integer combination of the candidate products (grouped
    by equal value up to sign) that is the dual-number entry minus the base, or None."""
    ys, X = [], []
    for d in dumps:
        ys.append((d.target(i, j) - evaluate(d, base)) / d.rowscale[i])
        X.append(np.array([d.T[k] for k in cand]) / d.rowscale[i][None, :])
    y, X = np.concatenate(ys), np.concatenate(X, axis=1)
    groups = {}
    for n, k in enumerate(cand):
        v = X[n]
        nz = np.nonzero(v)[0]
        if len(nz):
            sg = 1 if v[nz[0]] > 0 else -1
            groups.setdefault((sg * v + 0.0).tobytes(), []).append((sg, n))
    reps = list(groups.values())
    if not reps:
        return None
    A = np.array([X[g[0][1]] * g[0][0] for g in reps])
    c = np.round(np.linalg.lstsq(A.T, y, rcond=None)[0])
    if np.max(np.abs(y - A.T @ c)) > TOL:
        return None
    return [(int(cc), [(sg, cand[n]) for sg, n in g]) for cc, g in zip(c, reps) if cc]


def slack_links_taken_as_products(chain, prods, base, lo):
    """[(sign, temporary)]: the partial sums of rows 316 and 317 that the sums behind base (statements of
    the row's own sweep, from lo on) take as single operands where a network product stands."""
    out, seen = [], set()

    def walk(k, sign):
        if k in seen:
            return
        seen.add(k)
        t = chain.text.get(k, '')
        for sg, term in top_level_terms(t):
            m = re.fullmatch(r'T\[(\d+)\]', term.strip('() '))
            if not m:
                continue
            r = int(m.group(1))
            if r >= lo:
                walk(r, sign * sg)
            elif 15959 <= r <= 17575 and r not in prods and re.match(r'^\(*T\[\d+\] [-+] ', chain.text.get(r, '')):
                out.append((sign * sg, r))

    for k in map(int, re.findall(r'T\[(\d+)\]', base)):
        if k >= lo:
            walk(k, 1)
    return out


def top_level_terms(t):
    """[(sign, operand text)] of a sum written with full parentheses, left to right."""
    t = t.strip()
    while t.startswith('(') and t.endswith(')') and paren_match(t) == len(t) - 1:
        t = t[1:-1].strip()
    out, depth, cur, sign, n = [], 0, '', 1, 0
    while n < len(t):
        ch = t[n]
        depth += ch == '('
        depth -= ch == ')'
        if depth == 0 and ch in '+-' and t[n - 1:n] == ' ' and t[n + 1:n + 2] == ' ':
            out.append((sign, cur))
            sign, cur = (1 if ch == '+' else -1), ''
            n += 2
            continue
        cur += ch
        n += 1
    out.append((sign, cur))
    if len(out) > 1 and len(top_level_terms_inner(out[0][1])) > 1:
        return top_level_terms(out[0][1]) + out[1:]
    return out


def top_level_terms_inner(t):
    t = t.strip()
    if t.startswith('(') and paren_match(t) == len(t) - 1:
        return top_level_terms(t)
    return [(1, t)]


def paren_match(t):
    depth = 0
    for n, ch in enumerate(t):
        depth += ch == '('
        depth -= ch == ')'
        if depth == 0:
            return n
    return -1


def slack_further_forms(dumps, chain, bases):
    """Completes the slack rows' voltage-column entries whose base form leaves out products."""
    forms, notes = {}, []
    prods = slack_line_products(chain)
    bus_lines = {}
    for f, (y, p, n) in SLACK_REGION_LINES.items():
        for e in (p, n):
            bus_lines.setdefault(e, set()).add(f)
    column_bus = {j: b for b, cols in SLACK_VOLTAGE_COLUMNS.items() for j in cols}
    for (i, j), base in sorted(bases.items()):
        bus = column_bus.get(j)
        if bus is None:
            continue
        diag = j == SLACK_DIAGONAL[i - 316]
        inner = None
        if bus == 'VOKUS3' and i >= 318:
            m = re.match(r'^(?:1\.0 \+ )?T\[(\d+)\]$', base)
            if m:  # the chain's sum of the lines' products, to be negated
                inner = 'T[%s]' % m.group(1)
            else:
                m = re.match(r'^(?:1\.0 - |-)\((.*)\)$', base)
                if not m:
                    notes.append('(%d, %d): VOKUS3 entry of an unknown shape: %s' % (i, j, base))
                    continue
                inner = m.group(1)
            base = ('1.0 - (%s)' if diag else '-(%s)') % inner
        cand = [k for k in sorted(prods) if 15959 <= k <= SLACK_BANDS[i][1] and prods[k] in bus_lines[bus]]
        fit = slack_further_fit(dumps, i, j, base, cand)
        if fit is not None and inner is None and sum(abs(c) for c, _ in fit) > 5:
            # a listing of the sweep takes a partial sum of row 316 or 317 for a product: the entry adds the
            # sum back and subtracts the products that are left
            for sg, link in slack_links_taken_as_products(chain, prods, base, SLACK_OWN[i][0]):
                again = base + (' + T[%d]' if sg < 0 else ' - T[%d]') % link
                fit2 = slack_further_fit(dumps, i, j, again, cand)
                if fit2 is not None and sum(abs(c) for c, _ in fit2) < sum(abs(c) for c, _ in fit):
                    base, fit = again, fit2
                    notes.append('(%d, %d): T[%d], a partial sum, stands for a product in the sweep' % (i, j, link))
        if fit is None:
            notes.append('(%d, %d): no combination of the lines\' products found' % (i, j))
            continue
        bands = SLACK_PARITY_BANDS[(i - 316) % 2]
        terms = []
        for c, group in fit:
            # subtracted where a temporary of that sign exists, one of the row's own parity first
            opts = sorted(((c * sg, k) for sg, k in group),
                          key=lambda e: (e[0] > 0, not any(lo <= e[1] <= hi for lo, hi in bands), e[1]))
            e, k = opts[0]
            terms += [(1 if e > 0 else -1, k)] * abs(e)
        terms.sort(key=lambda t: t[1])
        if not terms:
            forms[(i, j)] = base
            continue
        if inner is not None:
            if any(sg > 0 for sg, _ in terms):
                notes.append('(%d, %d): a VOKUS3 product enters with the wrong sign' % (i, j))
                continue
            inner += ''.join(' + T[%d]' % k for _, k in terms)
            forms[(i, j)] = ('1.0 - (%s)' if diag else '-(%s)') % inner
            continue
        text = ''.join((' + ' if sg > 0 else ' - ') + 'T[%d]' % k for sg, k in terms)
        m = re.match(r'^(T\[\d+\])( - 3\.0 \* T\[\d+\] \* T\[\d+\].*)$', base)
        q = re.match(r'^(T\[\d+\])( - T\[\d+\])(.*)$', base)
        if bus == 'HESPOS3' and i in (316, 317) and m:
            # the load's path term stands after the column's products
            forms[(i, j)] = m.group(1) + text + m.group(2)
        elif bus == 'HESPOS3' and i in (318, 319) and q:
            # three products, the load's dA term q2, the rest of the products
            head = ''.join((' + ' if sg > 0 else ' - ') + 'T[%d]' % k for sg, k in terms[:3])
            tail = ''.join((' + ' if sg > 0 else ' - ') + 'T[%d]' % k for sg, k in terms[3:])
            forms[(i, j)] = q.group(1) + head + q.group(2) + q.group(3) + tail
        else:
            forms[(i, j)] = base + text
    return forms, notes


def slack_vokus3_sum_forms(dumps, chain, stored_reads, want):
    """VOKUS3's voltage columns that no rule above forms: the negated sum of the column's last chain sum (a
    sum that nothing reads, the columns taking theirs in ascending order) and the further products of the
    lines at VOKUS3."""
    forms, notes = {}, []
    prods = slack_line_products(chain)
    lines = {f for f, (y, p, n) in SLACK_REGION_LINES.items() if 'VOKUS3' in (p, n)}
    for i in range(316, 322):
        lo, hi = SLACK_OWN[i]
        links = [k for k in unread_in(chain, stored_reads, lo, hi)
                 if k not in prods and re.search(r' [-+] ', chain.text.get(k, ''))]
        cand = [k for k in sorted(prods) if 15959 <= k <= SLACK_BANDS[i][1] and prods[k] in lines]
        last = 0
        for j in sorted(SLACK_VOLTAGE_COLUMNS['VOKUS3']):
            if (i, j) not in want:
                continue
            diag = j == SLACK_DIAGONAL[i - 316]
            for k in links:
                if k <= last:
                    continue
                base = ('1.0 - (T[%d])' if diag else '-(T[%d])') % k
                fit = slack_further_fit(dumps, i, j, base, cand)
                if fit is None or sum(abs(c) for c, _ in fit) > 5:
                    continue
                terms = []
                for c, group in fit:
                    e, m = sorted(((c * sg, m) for sg, m in group), key=lambda t: (t[0] > 0, t[1]))[0]
                    terms += [(e, m)] * abs(e)
                if any(e > 0 for e, _ in terms):
                    continue
                inner = 'T[%d]' % k + ''.join(' + T[%d]' % m for _, m in sorted(terms, key=lambda t: t[1]))
                forms[(i, j)] = ('1.0 - (%s)' if diag else '-(%s)') % inner
                last = k
                break
            else:
                notes.append('(%d, %d): no sum of the column\'s own found' % (i, j))
    return forms, notes


# ---------------------------------------------------------------------------

def main():
    args = sys.argv[1:]
    folder = GENERATED
    if args and os.path.exists(os.path.join(args[-1], 'jacobianassembly.cpp')):
        folder = args.pop()
    dumps = [Dump(d) for d in args]
    D = dumps[-1]  # the forms are found on the last dump and checked on all
    chain = Chain(folder)
    stored = stored_entries(folder)
    # the closed-form entries, and those that already take their form from this table
    want = {e for e in closed_form_entries(folder) if e[0] >= 216}
    table = os.path.join(DATA, 'forms_rows216_353.tsv')
    if os.path.exists(table):
        for line in open(table):
            if line.strip() and not line.startswith('#'):
                want.add(tuple(map(int, line.split('\t')[:2])))
    reads = {}  # by the entries outside this table
    for (i, j), t in stored.items():
        if (i, j) not in want:
            for k in map(int, re.findall(r'T\[(\d+)\]', t)):
                reads.setdefault(k, set()).add((i, j))
    groups = [('load rows, current columns', load_forms(), [])]
    groups.append(('machine rows with substituted currents',) + machine_forms(D, chain, stored, want))
    groups.append(('node-balance rows',) + balance_forms(D, chain, stored, want))
    groups.append(('slack rows, columns the chain sums whole', slack_single_forms(D, chain, reads, want), []))
    groups.append(('slack rows, TIRKOS3 node-current columns',) + slack_tirkos3_forms(chain, want))
    groups.append(('slack rows, columns of one line\'s shunt admittance',) + slack_shunt_forms(chain, want))
    groups.append(('slack rows, load-bus columns',) + slack_load_forms(D, chain, reads, want))
    groups.append(('slack rows, VOKUS3 voltage columns',) + slack_vokus3_forms(D, chain, reads, want))
    # entries of rows 318 to 321 whose chain form disagrees with the model's derivative on a dump (a chain
    # piece standing for the whole column): formed from all their pieces instead
    repair = {(i, j) for (i, j), t in stored.items() if 318 <= i <= 321 and (i, j) not in want and
              not re.search(r'\bv\d+\b', t) and max(check(d, i, j, t) for d in dumps) > TOL}
    meaning = chain_meanings(folder)
    reads2 = {}
    for (i, j), t in stored.items():
        if (i, j) not in want and (i, j) not in repair:
            for k in map(int, re.findall(r'T\[(\d+)\]', t)):
                reads2.setdefault(k, set()).add((i, j))
    rep_forms, rep_notes = slack_labelled_forms(D, chain, meaning, reads2, want | repair)
    groups.append(('slack rows 318-321, load-bus columns whose chain form is off', rep_forms, rep_notes))
    want |= set(rep_forms)
    out = ['# Entry forms of rows 216 to 353 (loads, machines, slack source, node balances), one per line:',
           '# row, column, C text. Written by find_forms_rows216_353.py; each checked against the dual-number',
           '# Jacobian at %d cases (row-scaled error at most %g).' % (sum(d.ncases for d in dumps), TOL)]
    done, failed = set(), {}

    def emit(name, forms, notes):
        n = 0
        for (i, j), text in sorted(forms.items()):
            if (i, j) not in want or (i, j) in done:
                continue
            e = max(check(d, i, j, text) for d in dumps)
            if e > TOL:
                if 316 <= i <= 321:
                    failed.setdefault((i, j), text)
                notes.append('(%d, %d): %s is off by %.3g' % (i, j, text, e))
                continue
            out.append('%d\t%d\t%s' % (i, j, text))
            done.add((i, j))
            n += 1
        sys.stderr.write('%s: %d entries\n' % (name, n))
        for note in notes:
            sys.stderr.write('  %s\n' % note)

    for name, forms, notes in groups:
        emit(name, forms, notes)
    # what is left of the slack rows' voltage columns: the forms above, or the generated assembly's chain
    # forms, completed with the products that they leave out
    bases = {}
    for (i, j), t in stored.items():
        if 316 <= i <= 321 and (i, j) not in done and not re.search(r'\bv\d+\b', t):
            bases[(i, j)] = failed.get((i, j), t)
    for (i, j), t in failed.items():
        bases.setdefault((i, j), t)
    bases = {e: t for e, t in bases.items() if e in want or e in failed or
             max(check(d, e[0], e[1], t) for d in dumps) > TOL}
    want |= set(bases)
    emit('slack rows, voltage columns completed with the products the chain leaves out',
         *slack_further_forms(dumps, chain, bases))
    emit('slack rows, VOKUS3 columns from their own chain sum', *slack_vokus3_sum_forms(dumps, chain, reads, want))
    left = sorted(want - done)
    sys.stderr.write('left in closed form: %d\n' % len(left))
    for i in sorted(set(i for i, _ in left)):
        sys.stderr.write('  row %d: %s\n' % (i, ' '.join(str(j) for r, j in left if r == i)))
    print('\n'.join(out[:3] + sorted(out[3:], key=lambda l: tuple(map(int, l.split('\t')[:2])))))


if __name__ == '__main__':
    main()
