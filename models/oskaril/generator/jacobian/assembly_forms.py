"""The chain forms of the network Jacobian's entries: for each row family
the temporaries its entries read, the entry-form tables (data/forms_*.tsv)
and the choice of each entry between its chain form and its closed form."""
import glob
import os
import re

from assembly_chain import (DATA, Chain, Unreadable, link_of, parse_expr, poly_add,
                            poly_neg, poly_same)
from assembly_network import BUS_V, LINES, lit, shunt_q
import datafiles  # its folder is on the path through assembly_chain


def single_sum_bands(path=os.path.join(DATA, 'single_sums.txt')):
    """[(first row, last row, temporaries searched in order, flag term kept
    out)] of data/single_sums.txt; a line that is none stops the run there."""
    bands = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith('#'):
                continue
            cells = [c.strip() for c in line.split('|')]
            if len(cells) != 4 or not (cells[0].isdigit() and cells[1].isdigit()) or cells[3] not in ('', 'flag'):
                raise datafiles.data.DataError(datafiles.place(path, number),
                                               'not "first row | last row | temporaries | flag": %r'
                                               % line.rstrip('\n'))
            ks = []
            for word in cells[2].split():
                lo, _, hi = word.partition('-')
                ks.extend(range(int(lo), int(hi or lo) + 1))
            bands.append((int(cells[0]), int(cells[1]), ks, cells[3] == 'flag'))
    return bands


SINGLE_SUMS = single_sum_bands()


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
                cand = [x for x in rng if chain.expr[x][0] != 'cond' and x not in used_sums and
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
            cand = [y for y in rng if chain.expr[y][0] == 'cond' and poly_same(chain.poly[y], t)]
            named = [y for y in cand if re.search(r'\b(closed form D|direct sum) of row %d, %s\b' % (
                r, COMPONENT_NAMES[comp]), chain.meaning.get(y, ''))]
            fresh = [y for y in cand if y not in used_direct]
            if not cand and waiting:
                out[(i, j)] = waiting
                continue
            if not cand and not real_form:
                # An imaginary row whose direct term the chain holds only with
                # the sign of P (the real row's D of equal value): P - D cancels.
                same = [y for y in rng if chain.expr[y][0] == 'cond' and poly_same(chain.poly[y], chain.poly[x])]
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
        if e is None or e[0] != '*' or e[2][0] != 't':
            continue
        left = e[1]
        if left[0] == '*' and left[1][0] == 'num' and left[2][0] == 't':
            left = left[2]
        if left[0] == 't' and lo <= left[1] <= hi:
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
    tables = sorted(glob.glob(os.path.join(folder, 'forms_*.tsv')))
    datafiles.check_given_once(tables, datafiles.ENTRY)
    for path in tables:
        for where, line in datafiles.data.lines(path):
            fields = line.split('\t')
            if len(fields) < 3 or not fields[2].strip():
                raise datafiles.data.DataError(where, "%d fields, not row, column and form" % len(fields))
            if not (fields[0].isdigit() and fields[1].isdigit()):
                raise datafiles.data.DataError(where, "row %r, column %r: not a row and a column number"
                                               % (fields[0], fields[1]))
            key = (int(fields[0]), int(fields[1]))
            assert key not in forms, (path, key)  # check_given_once stopped at a second giving
            forms[key] = fields[2]
    return forms


class EntryChoice:
    """Which entries read the chain; the rest keep their closed form."""

    def __init__(self):
        self.chain = Chain()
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
        adds that term to the sum); data/single_sums.txt says where it looks."""
        band = next((b for b in SINGLE_SUMS if b[0] <= i <= b[1]), None)
        if band is None:
            return None
        _, _, ranges, flag = band
        prefix, rest = '', closed_code
        m = re.match(r'(\(T\[\d+\] == 0\.0 \? [^()]* : [^()]*\)) \+ (.*)$', closed_code)
        if m and flag:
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
