"""Links 6 to 8 of the network Jacobian chain, for generate_chunks_01_18.py:
rows 18 to 20 of line R_VEMS3_DWEKAS3_1, the end of row 17, rows 14 to 17's
junction sums and TIRKOS3 cores."""
import random

from links_01_04_12_18 import (BLOCKS, FIRST, LOAD_RANGES, Load, SIZE, evaluate, parse, reads, store,
                               store_transcribed, temps, to_text)
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)

# ---------------------------------------------------------------------------
# Link 8, T[2662] to T[2873]: rows 18 to 20 of line R_VEMS3_DWEKAS3_1 (RD)
# and the factors of load R_VEMD at bus R_VEMS3. Where only a factor's
# value is given, its two scaled products and their difference or product
# take the three places of the group. T[2624] to T[2661] (row 17's
# TIRKOS3 columns 339, 340, 345, 346 and VELTUS3 columns 343, 344, 349, 350)
# follow below.
R_VEMD = Load('R_VEMS3', 'R_VEMD', (375, 378, 379, 380, 381, 382, 383, 385, 386, 388, 391, 392, 402),
              (2440, 2441, 2448, 2449, 2464))
LOAD_RANGES.append((2662, 2873, R_VEMD))

CHUNK_8_RD = BLOCKS['CHUNK_8_RD']
store_transcribed(CHUNK_8_RD, 'link 8, rows 18 to 20: ')


# ---------------------------------------------------------------------------
# Link 8, T[2624] to T[2661]: the end of row 17 (phase 3, imaginary part) of
# line VELTUS3_DWEKAS3_1, the TIRKOS3 voltage columns 339, 340, 345, 346 and
# the VELTUS3 voltage columns 343, 344, 349, 350. They read row 17's
# junction sums S1..S6 (-Im M[3,1], -Re M[3,1], -Re M[3,2], -Im M[3,2],
# -Re M[3,3], -Im M[3,3], M = Z_VD times the switched junction shunt sum),
# its pair x, y, its load levers and row 15's 3 x Rm x H products, all of
# links 6 and 7. Row 15's products of columns 343 and 344 stand where row
# 14's layout puts them: T[2353] = w[106] x H and T[2354] = 3.0 x T[2353]
# (column 343, like T[2174] and T[2175]), T[2360] = w[106] x H and
# T[2361] = 3.0 x T[2360] (column 344, like T[2377] and T[2378]).
ROW17_S = {'S1': 2532, 'S2': 2536, 'S3': 2540, 'S4': 2544, 'S5': 2548, 'S6': 2553}
ROW17_X, ROW17_Y, ROW17_T_LEVER = 2555, 2561, 2603
ROW17_V_Y, ROW17_V_LEVER = 2571, 2608
ROW15_THREE_XH = {343: 2354, 344: 2361, 349: 2378, 350: 2383}
# Line shunt slots: flag, Gs, Bs, Gm, Bm.
SHUNT_LINES = {'VD': (80, 108, 109, 110, 111), 'VR': (42, 70, 71, 72, 73), 'VM': (270, 298, 299, 300, 301),
               'VJ': (340, 374, 375, 376, 377), 'TV': (422, 444, 445, 446, 447)}
VD_Z = (104, 105, 106, 107)   # Rs, Xs, Rm, Xm
# bus voltage column -> (phase 0..2, imaginary)
V_COMPONENT = {339: (1, True), 340: (2, False), 343: (2, False), 344: (1, False), 345: (1, False), 346: (0, False),
               349: (0, False), 350: (1, True)}


def _reading(slots, usable=lambda k: False):
    """The first statement of links 1 to 6 that reads every one of the slots,
    itself or through a statement it reads, and that the rule cannot use
    (None if there is none)."""
    def slots_of(k):
        own = set(reads(temps[k], 'w'))
        return own.union(*(reads(temps[j], 'w') for j in reads(temps[k], 'T') if j in temps))
    return next((k for k in sorted(temps) if k < 2374 and set(slots) <= slots_of(k) and not usable(k)), None)


class Found(dict):
    """A table of what the statements hold: a key none holds stops the run at
    the first statement that reads its slots but that the rule cannot use
    (an edited statement that no longer holds what the rule needs)."""

    def __init__(self, what, usable=lambda k: False):
        super().__init__()
        self.what, self.usable = what, usable

    def __missing__(self, key):
        k = _reading(key, self.usable)
        what = self.what % key
        if k is not None:
            what += "; T[%d] reads them" % k
        else:
            # an edited slot: the first product that still reads the switched
            # slot but not both
            k = _reading(key[1:], lambda j: temps[j][0] != '*')
            if k is not None:
                what += "; T[%d] reads w[%d]" % (k, key[-1])
        raise datafiles.stop(k, what) if k is not None else ValueError(what)


SINGLE = "no single product of w[%d] and a switched w[%d]"


def single_or_sum(k):
    """Whether T[k] is no product, or one the junction rule reads (a product
    it cannot read is where a single product it needs was lost)."""
    return temps[k][0] != '*' or vd_junction_atoms(k) is not None


def switched_values():
    """(flag, slot) -> [(index, sign)] of the stored switched shunt values."""
    found = Found("no statement is the shunt value switched by w[%d] of w[%d]")
    for k in sorted(temps):
        e = temps[k]
        if e[0] != 'guard' or k >= 2374:
            continue
        inner, sign = e[2], 1
        if inner[0] == 'neg':
            inner, sign = inner[1], -1
        if inner[0] == 'w':
            found.setdefault((e[1], inner[1]), []).append((k, sign))
    return found


def stored_products():
    """(z slot, switched value index) -> index of the stored product."""
    found = {}
    for k in sorted(temps):
        e = temps[k]
        if k < 2374 and e[0] == '*':
            a, b = e[1], e[2]
            if a[0] == 'T' and b[0] == 'w':
                a, b = b, a
            if a[0] == 'w' and b[0] == 'T':
                found.setdefault((a[1], b[1]), k)
    return found


def row17_shunt_terms(line, col):
    """Signed products (sign, z slot, shunt slot) of -Im of phase 3 of
    Z_VD Y_line e for the unit e of column col."""
    flag, gs, bs, gm, bm = SHUNT_LINES[line]
    m, imag_col = V_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 2 else (VD_Z[2], VD_Z[3])
        gy, by = (gs, bs) if l == m else (gm, bm)
        if imag_col:
            terms += [(-1, rz, gy), (1, xz, by)]
        else:
            terms += [(-1, rz, by), (-1, xz, gy)]
    return flag, terms


def product_text(flag, sign, z, slot, values, products):
    """A signed product as (sign, text), a stored product where one exists."""
    for k, s in values[(flag, slot)]:
        if (z, k) in products:
            return sign * s, 'T[%d]' % products[(z, k)]
    k, s = values[(flag, slot)][0]
    return sign * s, 'w[%d] × T[%d]' % (z, k)


def signed_sum(first, terms):
    text = first
    for sign, t in terms:
        text += (' + ' if sign > 0 else ' − ') + t
    return text


ROW17_REST = {}   # column -> signed terms the assembly adds to the last temporary
# load VELTUD at each VELTUS3 voltage column: its constant c and the
# temporaries F, G and H
V_FGH = {330: (0.5, 1582, 1597, 1603), 337: (0.1111111111111111, 1608, 1615, 1619), 343: (0.5, 1687, 1696, 1700),
         344: (0.5, 1707, 1718, 1724), 349: (0.1111111111111111, 1765, 1772, 1776),
         350: (0.5, 1783, 1792, 1796)}

# load TIRKOD at each TIRKOS3 voltage column but 329: its constant c and the
# temporaries F, G and H
TIRKOD_FGH = {338: (0.1111111111111111, 1624, 1631, 1634), 339: (0.5, 1646, 1657, 1662),
              340: (0.5, 1666, 1675, 1678), 345: (0.5, 1729, 1738, 1741),
              346: (0.1111111111111111, 1750, 1757, 1760)}


def row_17_tail():
    values, products = switched_values(), stored_products()
    S = ROW17_S
    # TIRKOS3 columns: the load term, then S times the switched components of
    # 1 + Z_TV Y_TV as in row 12 (its junction weights replaced by S1..S6),
    # then one product of Z_VD Y_TV; the assembly adds the other five.
    layout = {
        339: ('− S2 × T[1639]', [('p', 'S1 × T[1640]')],
              '{t2} − {p0} + S3 × T[1635] − S4 × T[1637] − S5 × T[1641] − S6 × T[1643]'),
        340: ('− S2 × T[1679]', [('p', 'S1 × T[1561]')],
              '{t2} − {p0} − S3 × T[1679] − S4 × T[1561] − S5 × T[1682] + S6 × T[1565]'),
        345: ('− S2 × T[1742]', [('p', 'S1 × T[1639]'), ('q5', 'S5 × T[1746]'), ('q6', 'S6 × T[1641]')],
              '{t2} − {p0} − S3 × T[1745] + S4 × T[1635] − {p1} − {p2}'),
        346: ('− S2 × T[1745]', [('p', 'S1 × T[1635]')],
              '{t2} + {p0} − S3 × T[1742] − S4 × T[1639] − {q5} − {q6}'),
    }
    # The tail's TIRKOS3 columns are those of the layout above, its VELTUS3
    # columns those whose 3 x Rm x H row 15 stored; all in column order.
    tirkos = {col: TIRKOD_FGH[col] for col in layout}
    k = 2624
    shared = {}
    for col in sorted(set(layout) | set(ROW15_THREE_XH)):
        if col in tirkos:
            c, f, g, h = tirkos[col]
            first, prods, last = layout[col]
            for name, idx in S.items():
                first = first.replace(name, 'T[%d]' % idx)
            store(k, 'T[%d] × T[%d]' % (ROW17_T_LEVER, f), 'row 17, column %d: load lever times F' % col)
            t1 = k
            k += 1
            store(k, 'T[33] × T[1543] × %r × T[%d] + 6.0000000000000036 × T[%d] × T[%d] + 3.0 × T[%d] × T[%d] %s'
                  % (c, t1, ROW17_Y, g, ROW17_X, h, first), 'row 17, column %d: load term and first junction term' % col)
            names = {'t2': 'T[%d]' % k}
            k += 1
            for i, (role, text) in enumerate(prods):
                for name, idx in S.items():
                    text = text.replace(name, 'T[%d]' % idx)
                store(k, text, 'row 17, column %d: junction sum times switched (1 + Z Y) of TIRKOS3_VIRP_S3_1' % col)
                names['p%d' % i] = 'T[%d]' % k
                if role.startswith('q'):
                    shared[role] = 'T[%d]' % k
                k += 1
            names.update(shared)
            last = last.format(**names)
            for name, idx in S.items():
                last = last.replace(name, 'T[%d]' % idx)
            flag, terms = row17_shunt_terms('TV', col)
            signed = [product_text(flag, *t, values, products) for t in terms]
            pick = next(i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t)
            store(k, signed_sum(last, [signed[pick]]),
                  'row 17, column %d: the entry less the assembly\'s terms %s' % (
                      col, signed_sum('', signed[:pick] + signed[pick + 1:]).strip()))
            ROW17_REST[col] = (k, signed[:pick] + signed[pick + 1:])
            k += 1
        else:
            c, f, g, h = V_FGH[col]
            signed = []
            for line in ('VD', 'VR', 'VM', 'VJ'):
                flag, terms = row17_shunt_terms(line, col)
                signed += [product_text(flag, *t, values, products) for t in terms]
            signed.sort(key=lambda st: ' ' in st[1])   # stored products first
            store(k, signed_sum('T[64] × T[1584] × %r × T[%d] × T[%d]' % (c, ROW17_V_LEVER, f), signed[:1]),
                  'row 17, column %d: load term and a shunt product' % col)
            store(k + 1, '6.0000000000000036 × T[%d] × T[%d]' % (ROW17_V_Y, g), 'row 17, column %d: 6 y G' % col)
            store(k + 2, signed_sum('T[%d] + T[%d] + T[%d]' % (k, k + 1, ROW15_THREE_XH[col]), signed[1:5]),
                  'row 17, column %d: with row 15\'s 3 x Rm x H and shunt products' % col)
            store(k + 3, signed_sum('T[%d]' % (k + 2), signed[5:11]), 'row 17, column %d: shunt products' % col)
            store(k + 4, signed_sum('T[%d]' % (k + 3), signed[11:17]),
                  'row 17, column %d: the entry less the assembly\'s terms %s' % (
                      col, signed_sum('', signed[17:]).strip()))
            ROW17_REST[col] = (k + 4, signed[17:])
            k += 5
    if k != 2662:
        raise ValueError("row 17's tail ends at T[%d]" % k)


row_17_tail()


LINK_7_GIVEN = BLOCKS['LINK_7_GIVEN']


def link_7_given():
    for line in LINK_7_GIVEN.strip().splitlines():
        fields = line.split('\t')
        store(int(fields[0]), fields[1], len(fields) > 2 and 'link 7, ' + fields[2])


link_7_given()


# Row 16's junction sums S2 to S6 (S1 above as the layout fixes it): the
# phase-3 entries of M = Z_VD times the switched shunt sum of the three lines
# at VIRP_S3, from the products of links 1 and 2. Each sum opens with the
# stored sum of Xm times one kind of mutual element over the three lines,
# then takes the single products, l = 1..3 and the lines in flag order; a
# product whose element occurs twice (the self entries) is taken twice.
# S2 and S3 run in four steps of 3, 5, 5 and 3 terms like S1, S4 to S6 in
# three of 6, 5 and 5.
ROW16_JUNCTION = {'S2': (0, 'im', 1, (2391, 2392, 2393, 2394)), 'S3': (1, 'im', 1, (2395, 2396, 2397, 2398)),
                  'S4': (1, 're', -1, (2400, 2401, 2402)), 'S5': (2, 'im', 1, (2404, 2405, 2406)),
                  'S6': (2, 're', -1, (2409, 2410, 2411))}
JUNCTION_SHUNTS = {340: (374, 375, 376, 377), 384: (412, 413, 414, 415), 422: (444, 445, 446, 447)}


def vd_junction_atoms(k):
    """{(z slot, shunt slot): coefficient} of T[k] when it is a product or a
    plain sum of products of VD's series slots with switched junction shunt
    elements, else None."""
    e = temps[k]

    def lin(e):
        if e[0] == 'T':
            return lin(temps[e[1]]) if e[1] in temps else None
        if e[0] in ('+', '-'):
            a, b = lin(e[1]), lin(e[2])
            if a is None or b is None:
                return None
            r = dict(a)
            for key, v in b.items():
                r[key] = r.get(key, 0) + (v if e[0] == '+' else -v)
            return r
        if e[0] == '*':
            a, b = e[1], e[2]
            if a[0] == 'T' and b[0] == 'w':
                a, b = b, a
            if a[0] == 'w' and a[1] in VD_Z and b[0] == 'T':
                ge = temps.get(b[1])
                if ge and ge[0] == 'guard' and ge[1] in JUNCTION_SHUNTS:
                    inner, s = ge[2], 1
                    if inner[0] == 'neg':
                        inner, s = inner[1], -1
                    if inner[0] == 'w' and inner[1] in JUNCTION_SHUNTS[ge[1]]:
                        return {(a[1], inner[1]): s}
        return None
    found = lin(e)
    return None if found is None else {key: v for key, v in found.items() if v}


def row16_target(c, part, sign):
    """Ordered signed atoms of sign x part of M[3, c + 1]."""
    terms = []
    for l in range(3):
        rz, xz = (104, 105) if l == 2 else (106, 107)
        for flag in sorted(JUNCTION_SHUNTS):
            gs, bs, gm, bm = JUNCTION_SHUNTS[flag]
            g, b = (gs, bs) if l == c else (gm, bm)
            pairs = [(rz, g, 1), (xz, b, -1)] if part == 're' else [(rz, b, 1), (xz, g, 1)]
            terms += [((z, y), s * sign) for z, y, s in pairs]
    return terms


def junction_sums(table, last_source, row):
    singles, sums = Found(SINGLE, single_or_sum), {}
    for k in sorted(temps):
        if FIRST <= k < last_source:
            atoms = vd_junction_atoms(k)
            if atoms and len(atoms) == 1:
                # the later of two products of the same elements is taken
                (key, v), = atoms.items()
                singles.setdefault(key, []).insert(0, (k, v))
            elif atoms and len(atoms) == 3 and all(v == 1 for v in atoms.values()):
                sums[k] = atoms
    for name, (c, part, sign, steps) in sorted(table.items()):
        target = row16_target(c, part, sign)
        lead = None
        for k, atoms in sorted(sums.items()):
            for lead_sign in (1, -1):
                if lead is None and all(key[0] == 107 and (key, lead_sign) in target for key in atoms):
                    lead = k, lead_sign
        if lead is None:
            raise datafiles.missing(steps[0], "row %d %s: no stored Xm sum" % (row, name))
        rest = list(target)
        for key in sums[lead[0]]:
            rest.remove((key, lead[1]))
        terms = []
        for key, s in rest:
            k, v = singles[key][0]
            terms.append(('+ ' if s * v > 0 else '− ') + 'T[%d]' % k)
        # a sum opens with the Xm sum when it adds, else with the first
        # single product that adds, and the Xm sum follows it
        if lead[1] > 0:
            terms.insert(0, 'T[%d]' % lead[0])
        else:
            first = next((i for i, t in enumerate(terms) if t.startswith('+')), None)
            if first is None:
                # none adds: the first product that has an earlier copy of
                # the opposite sign opens with that copy
                first = next(i for i, (key, s) in enumerate(rest) if any(s * v > 0 for k, v in singles[key]))
                key, s = rest[first]
                terms[first] = '+ T[%d]' % next(k for k, v in singles[key] if s * v > 0)
            terms = [terms[first][2:], '− T[%d]' % lead[0]] + terms[:first] + terms[first + 1:]
        cuts = (3, 5, 5, 3) if len(steps) == 4 else (6, 5, 5)
        if sum(cuts) != len(terms):
            raise datafiles.entry_stop("row 16 %s has %d terms" % (name, len(terms)), " ".join(terms))
        at = 0
        for i, (k, n) in enumerate(zip(steps, cuts)):
            text = ' '.join(terms[at:at + n])
            if i:
                text = 'T[%d] %s' % (steps[i - 1], text)
            at += n
            store(k, text, 'link 7, row %d: %s, terms %d to %d' % (row, name, at - n + 1, at) if k != steps[-1] else None)


junction_sums(ROW16_JUNCTION, 1374, 16)
# Row 17's (-Im M[3,1], -Re M[3,1], -Re M[3,2], -Im M[3,2], -Re M[3,3],
# -Im M[3,3]) take the products of link 4 where both links have one.
ROW17_JUNCTION = {'S1': (0, 'im', -1, (2529, 2530, 2531, 2532)), 'S2': (0, 're', -1, (2533, 2534, 2535, 2536)),
                  'S3': (1, 're', -1, (2537, 2538, 2539, 2540)), 'S4': (1, 'im', -1, (2542, 2543, 2544)),
                  'S5': (2, 're', -1, (2546, 2547, 2548)), 'S6': (2, 'im', -1, (2551, 2552, 2553))}
junction_sums(ROW17_JUNCTION, 1874, 17)
# row 17's pair and TIRKOS3 current pieces, as row 16's with the same
# products in the same places (x = Re K[3,1], y = Im K[3,2] - 0.866 x)
store_transcribed(BLOCKS['ROW17_PAIR'])


# Row 16's TIRKOS3 voltage columns 338, 339, 340, 345 and 346 take column
# 329's form (given above): the lever times F, the load term with the first
# junction term S2 x D(1.im), S1 x D(1.re), then S3 x D(2.im), S4 x D(2.re),
# S5 x D(3.im) and S6 x D(3.re), D the switched components of 1 + Z Y of
# TIRKOS3_VIRP_S3_1 for the column, and one product of Z_VD Y_TV; the
# assembly adds that line's other five products. Columns 338 and 345 store
# their S5 and S6 products, which 339 and 346 share.
ROW16_S = {'S1': 2390, 'S2': 2394, 'S3': 2398, 'S4': 2402, 'S5': 2406, 'S6': 2411}
ROW16_X, ROW16_Y, ROW16_T_LEVER = 2413, 2419, 2468
# column -> (first index, c, F, G, H, D(1.im), D(1.re), D(2.im), D(2.re), D(3.im), D(3.re)), a D as (sign, index)
ROW16_TIRKOS = {col: (first,) + TIRKOD_FGH[col] + couplings for col, first, couplings in (
    (338, 2485, ((1, 1635), (-1, 1637), (-1, 1639), (-1, 1640), (-1, 1641), (-1, 1643))),
    (339, 2491, ((-1, 1639), (-1, 1640), (1, 1635), (-1, 1637), (-1, 1641), (-1, 1643))),
    (340, 2495, ((-1, 1679), (-1, 1561), (-1, 1679), (-1, 1561), (-1, 1682), (1, 1565))),
    (345, 2508, ((-1, 1742), (-1, 1639), (-1, 1745), (1, 1635), (-1, 1746), (-1, 1641))),
    (346, 2514, ((-1, 1745), (1, 1635), (-1, 1742), (-1, 1639), (-1, 1746), (-1, 1641))))}
ROW16_REST = {}   # column -> (last index, signed terms the assembly adds)
# bus voltage column -> (phase 0..2, imaginary), TIRKOS3
T_COMPONENT = {329: (2, True), 338: (0, True), 339: (1, True), 340: (2, False), 345: (1, False), 346: (0, False)}


def row16_shunt_terms(line, col):
    """Signed products (sign, z slot, shunt slot) of Re of phase 3 of
    -Z_VD Y_line e for the unit e of column col."""
    flag, gs, bs, gm, bm = SHUNT_LINES[line]
    m, imag_col = T_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 2 else (VD_Z[2], VD_Z[3])
        gy, by = (gs, bs) if l == m else (gm, bm)
        if imag_col:
            terms += [(1, rz, by), (1, xz, gy)]
        else:
            terms += [(-1, rz, gy), (1, xz, by)]
    return flag, terms


def tirkos_columns(row, table, S, x_idx, y_idx, lever, shunt_terms, rest_out, picks=None):
    values, products = switched_values(), stored_products()
    shared = {}
    # columns with the same S5 and S6 couplings share those two products:
    # the first of them in column order stores them, the others read them.
    # A column's couplings are the same in every row: row 16's table holds
    # every column that shares them.
    keys = [tuple(v[5:][4:6]) for v in ROW16_TIRKOS.values()]
    for col in sorted(table):
        k, c, f, g, h = table[col][:5]
        d = table[col][5:]
        names = ('S2', 'S1', 'S3', 'S4', 'S5', 'S6')

        def term(i, first=False):
            sign, idx = d[i]
            text = 'T[%d] × T[%d]' % (S[names[i]], idx)
            return text if first else ((' + ' if sign > 0 else ' − ') + text)
        start = k
        store(k, 'T[%d] × T[%d]' % (lever, f), 'link %d, row %d, column %d: load lever times F' % ((k - FIRST) // SIZE + 1, row, col))
        store(k + 1, 'T[33] × T[1543] × %r × T[%d] + 6.0000000000000036 × T[%d] × T[%d] + 3.0 × T[%d] × T[%d]%s'
              % (c, k, y_idx, g, x_idx, h, term(0)),
              'link %d, row %d, column %d: load term and first junction term' % ((k - FIRST) // SIZE + 1, row, col))
        store(k + 2, term(1, True), 'link %d, row %d, column %d: S1 times D(1.re)' % ((k - FIRST) // SIZE + 1, row, col))
        k += 3
        tail = ' %s T[%d]%s%s' % ('+' if d[1][0] > 0 else '−', k - 1, term(2), term(3))
        key = (d[4], d[5])
        stores_shared = key not in shared and keys.count(key) > 1
        if stores_shared:
            store(k, term(4, True), 'link %d, row %d, column %d: S5 times D(3.im), shared' % ((k - FIRST) // SIZE + 1, row, col))
            store(k + 1, term(5, True), 'link %d, row %d, column %d: S6 times D(3.re), shared' % ((k - FIRST) // SIZE + 1, row, col))
            shared[key] = (k, k + 1)
            k += 2
        if key in shared:
            q5, q6 = shared[key]
            tail += ' %s T[%d] %s T[%d]' % ('+' if d[4][0] > 0 else '−', q5, '+' if d[5][0] > 0 else '−', q6)
        else:
            tail += term(4) + term(5)
        flag, terms = shunt_terms('TV', col)
        signed = [product_text(flag, *t, values, products) for t in terms]
        if picks and col in picks:
            # the layout names the product this entry keeps
            z, slot, kept = picks[col]
            pick = next(i for i, t in enumerate(terms) if t[1:] == (z, slot))
            signed[pick] = kept
        else:
            pick = next(i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t)
        rest = signed[:pick] + signed[pick + 1:]
        store(k, signed_sum('T[%d]%s' % (start + 1, tail), [signed[pick]]),
              'link %d, row %d, column %d: the entry less the assembly\'s terms %s' % (
                  (k - FIRST) // SIZE + 1, row, col, signed_sum('', rest).strip()))
        rest_out[col] = (k, rest)
        k += 1
        if k != start + (6 if stores_shared else 4):
            raise ValueError("row %d, column %d ends at T[%d]" % (row, col, k))




def row17_t_shunt_terms(line, col):
    """Signed products (sign, z slot, shunt slot) of Im of phase 3 of
    -Z_VD Y_line e for the unit e of TIRKOS3 column col."""
    flag, gs, bs, gm, bm = SHUNT_LINES[line]
    m, imag_col = T_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 2 else (VD_Z[2], VD_Z[3])
        gy, by = (gs, bs) if l == m else (gm, bm)
        if imag_col:
            terms += [(-1, rz, gy), (1, xz, by)]
        else:
            terms += [(-1, rz, by), (-1, xz, gy)]
    return flag, terms


# Row 17's TIRKOS3 columns of link 7 (339 to 346 stand in link 8)
ROW17_TIRKOS = {
    329: (2604, 0.5, 1540, 1555, 1560, (-1, 1561), (-1, 1563), (-1, 1561), (-1, 1563), (1, 1565), (-1, 1566)),
    338: (2618,) + ROW16_TIRKOS[338][1:],
}
ROW17_T_REST = {}
tirkos_columns(16, ROW16_TIRKOS, ROW16_S, ROW16_X, ROW16_Y, ROW16_T_LEVER, row16_shunt_terms, ROW16_REST)
tirkos_columns(17, ROW17_TIRKOS, ROW17_S, ROW17_X, ROW17_Y, ROW17_T_LEVER, row17_t_shunt_terms, ROW17_T_REST)


def row15_t_shunt_terms(line, col):
    """Signed products (sign, z slot, shunt slot) of Im of phase 2 of
    -Z_VD Y_line e for the unit e of TIRKOS3 column col."""
    flag, gs, bs, gm, bm = SHUNT_LINES[line]
    m, imag_col = T_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 1 else (VD_Z[2], VD_Z[3])
        gy, by = (gs, bs) if l == m else (gm, bm)
        if imag_col:
            terms += [(-1, rz, gy), (1, xz, by)]
        else:
            terms += [(-1, rz, by), (-1, xz, gy)]
    return flag, terms


# Row 15's TIRKOS3 voltage columns (link 6, column 346 ending in T[2374] of
# link 7): its junction sums are the core's (-Im, -Re ZY[2,1], -Re, -Im
# ZY[2,2], -Re, -Im ZY[2,3]), its pair T[2241], T[2247], its lever T[2313].
ROW15_S = {'S1': 2213, 'S2': 2219, 'S3': 2224, 'S4': 2230, 'S5': 2234, 'S6': 2239}
ROW15_X, ROW15_Y, ROW15_T_LEVER = 2241, 2247, 2313
store(2313, '(-0.3333333333333333 × T[1536]) × T[2241] − (0.6666666666666671 × T[1537]) × T[2247]')
ROW15_TIRKOS = {col: (first,) + (ROW17_TIRKOS[329] if col == 329 else ROW16_TIRKOS[col])[1:]
                for col, first in ((329, 2314), (338, 2336), (339, 2342), (340, 2346), (345, 2365), (346, 2371))}
ROW15_T_REST = {}
tirkos_columns(15, ROW15_TIRKOS, ROW15_S, ROW15_X, ROW15_Y, ROW15_T_LEVER, row15_t_shunt_terms, ROW15_T_REST,
               {346: (104, 447, (-1, 'T[1846]'))})


def row14_t_shunt_terms(line, col):
    """Signed products (sign, z slot, shunt slot) of Re of phase 2 of
    -Z_VD Y_line e for the unit e of TIRKOS3 column col."""
    flag, gs, bs, gm, bm = SHUNT_LINES[line]
    m, imag_col = T_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 1 else (VD_Z[2], VD_Z[3])
        gy, by = (gs, bs) if l == m else (gm, bm)
        if imag_col:
            terms += [(1, rz, by), (1, xz, gy)]
        else:
            terms += [(-1, rz, gy), (1, xz, by)]
    return flag, terms


# Row 14's TIRKOS3 voltage columns after column 329 (link 6), real parts of
# phase 2 as row 16's of phase 3, through row 14's core.
ROW14_S = {'S1': 2037, 'S2': 2042, 'S3': 2046, 'S4': 2051, 'S5': 2055, 'S6': 2060}
ROW14_X, ROW14_Y, ROW14_T_LEVER = 2062, 2068, 2134
ROW14_TIRKOS = {col: (first,) + ROW16_TIRKOS[col][1:]
                for col, first in ((338, 2157), (339, 2163), (340, 2167), (345, 2184), (346, 2190))}
ROW14_T_REST = {}
tirkos_columns(14, ROW14_TIRKOS, ROW14_S, ROW14_X, ROW14_Y, ROW14_T_LEVER, row14_t_shunt_terms, ROW14_T_REST)
if to_text(temps[2374]) != to_text(parse('T[2372] + T[2373] − T[2224] × T[1742] − T[2230] × T[1639] − T[2368] − '
                                         'T[2369] − T[1846]')):
    raise datafiles.entry_stop("T[2374] is %s" % to_text(temps[2374]), datafiles.statement(2374))


# ---------------------------------------------------------------------------
# Link 6, row 15's TIRKOS3 core (T[2208] to T[2256]): row 14's construction
# with the imaginary parts of phase 2. Six sums of ZY = Z_VD Y_J (the
# junction lines' switched shunt sum) from the products of links 1 and 2,
# single products only and cut like row 14's first one, then Re B_m and
# Im B_s - 0.866 Re B_m of B = Z_VD + ZY Z_TV and the TIRKOS3 current pieces;
# the four negations that the NOLKAS3 columns need stand before the sums.
def phase_target(p, c, part, sign):
    """Ordered signed atoms (z slot, shunt slot) of sign x part of
    (Z_VD Y_J)[p + 1, c + 1]."""
    terms = []
    for l in range(3):
        rz, xz = (104, 105) if l == p else (106, 107)
        for flag in sorted(JUNCTION_SHUNTS):
            gs, bs, gm, bm = JUNCTION_SHUNTS[flag]
            g, b = (gs, bs) if l == c else (gm, bm)
            pairs = [(rz, g, 1), (xz, b, -1)] if part == 're' else [(rz, b, 1), (xz, g, 1)]
            terms += [((z, y), s * sign) for z, y, s in pairs]
    return terms


# index of the sum -> (column c of ZY[2, c], part, sign, steps, cut)
ROW15_ZY = {2213: (0, 'im', -1, (2209, 2210, 2211, 2212, 2213), (3, 2, 6, 6, 1)),
            2219: (0, 're', -1, (2215, 2216, 2217, 2218, 2219), (3, 2, 6, 6, 1)),
            2224: (1, 're', -1, (2221, 2222, 2223, 2224), (3, 5, 5, 5)),
            2230: (1, 'im', -1, (2227, 2228, 2229, 2230), (3, 5, 5, 5)),
            2234: (2, 're', -1, (2232, 2233, 2234), (6, 6, 6)),
            2239: (2, 'im', -1, (2237, 2238, 2239), (6, 6, 6))}


def row_15_core():
    singles = Found(SINGLE, single_or_sum)
    for k in sorted(temps):
        if FIRST <= k < 1374:
            atoms = vd_junction_atoms(k)
            if atoms and len(atoms) == 1:
                (key, v), = atoms.items()
                singles[key] = (k, v)
    for idx, text in ((2208, '-1.0 × T[1845]'), (2214, '-1.0 × T[1151]'), (2220, '-1.0 × T[1091]'),
                      (2226, '-1.0 × T[1808]')):
        store(idx, text)
    for last, (c, part, sign, steps, cuts) in sorted(ROW15_ZY.items()):
        terms = []
        for key, s in phase_target(1, c, part, sign):
            k, v = singles[key]
            terms.append(('+ ' if s * v > 0 else '− ') + 'T[%d]' % k)
        first = next(i for i, t in enumerate(terms) if t.startswith('+'))
        terms = [terms[first][2:]] + terms[:first] + terms[first + 1:]
        at = 0
        for i, (k, n) in enumerate(zip(steps, cuts)):
            text = ' '.join(terms[at:at + n])
            if i:
                text = 'T[%d] %s' % (steps[i - 1], text)
            at += n
            store(k, text, 'link 6, row 15: sum of Z Y at T[%d], terms %d to %d' % (last, at - n + 1, at)
                  if k != last else None)
        if at != len(terms):
            raise datafiles.entry_stop("row 15: the sum at T[%d] has %d terms" % (last, len(terms)), " ".join(terms))
    store_transcribed(BLOCKS['ROW15_PAIR'])


row_15_core()


def check_row_15_core():
    """Row 15's sums against complex Z_VD Y_J, its pair against
    B = Z_VD + Z_VD Y_J Z_TV, and its TIRKOS3 current entries (with the
    terms the assembly adds) against Im of phase 2 of B u."""
    rnd = random.Random(41)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
    for k in sorted(temps):
        if k < 1874 or 2208 <= k <= 2256:
            T[k] = evaluate(temps[k], w, T)

    def line_matrix(s, m):
        return [[s if i == j else m for j in range(3)] for i in range(3)]

    def mul(a, b):
        return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

    z = line_matrix(complex(w[104], w[105]), complex(w[106], w[107]))
    z_t = line_matrix(complex(w[440], w[441]), complex(w[442], w[443]))
    y_j = [[sum(line_matrix(complex(w[g], w[b]), complex(w[gm], w[bm]))[i][j]
                for g, b, gm, bm in JUNCTION_SHUNTS.values()) for j in range(3)] for i in range(3)]
    zy = mul(z, y_j)
    bb = [[z[i][j] + mul(zy, z_t)[i][j] for j in range(3)] for i in range(3)]
    for k, want in ((2213, -zy[1][0].imag), (2219, -zy[1][0].real), (2224, -zy[1][1].real),
                    (2230, -zy[1][1].imag), (2234, -zy[1][2].real), (2239, -zy[1][2].imag),
                    (2241, bb[1][0].real), (2247, bb[1][1].imag - 0.8660254037844386 * bb[1][0].real)):
        if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("row 15, T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
    v = [-0.8660254037844386j, 1.0, 0.0]
    x, y = T[2241], T[2247]
    reads_15 = {'[3].re': [2248, 2249, 2250, 2234, 2239], '[1].re': [2251, 2249, 2250, 2244, 2246],
                '[2].im': [2254, 2255, 2230, 2234, 2239]}
    for name, u, got in (
            ('[3].re', [0.8660254037844383j - 1.000000000000001 * v[0], -1.000000000000001, 1.0],
             T[2248] - T[2249] - T[2250] - T[2234] * w[441] - T[2239] * w[440] + w[107]),
            ('[1].re', [1.0 + 2.000000000000001 * v[0], 2.000000000000001, 0.0],
             T[2251] - T[2249] - T[2250] - T[2244] - T[2246] + w[107]),
            ('[2].im', [0.4999999999999997j - 1.7320508075688783 * v[0], 1j - 1.7320508075688783, 0.0],
             T[2254] - T[2255] + T[2230] * w[441] - T[2234] * w[442] + T[2239] * w[443] + w[104])):
        want = sum(bb[1][l] * u[l] for l in range(3)).imag
        if abs(got - want) > 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("row 15, TIRKOS3.I%s is %r, not %r" % (name, got, want), reads_15[name])


# Link 5, row 14's TIRKOS3 core (T[2033] to T[2077]), the construction that
# row 15's repeats: the first sum as the layout writes it, the other five cut
# the same way from single products, then -Im B_m and
# Re B_s + 0.866 Im B_m and the current pieces as written.
ROW14_ZY = {2042: (0, 'im', 1, (2038, 2039, 2040, 2041, 2042), (3, 2, 6, 6, 1)),
            2046: (1, 'im', 1, (2043, 2044, 2045, 2046), (3, 5, 5, 5)),
            2051: (1, 're', -1, (2048, 2049, 2050, 2051), (3, 5, 5, 5)),
            2055: (2, 'im', 1, (2053, 2054, 2055), (6, 6, 6)),
            2060: (2, 're', -1, (2058, 2059, 2060), (6, 6, 6))}


def row_14_core():
    singles = Found(SINGLE, single_or_sum)
    for k in sorted(temps):
        if FIRST <= k < 1374:
            atoms = vd_junction_atoms(k)
            if atoms and len(atoms) == 1:
                (key, v), = atoms.items()
                singles[key] = (k, v)
    for idx, text in (
            (2033, '(T[1148] + T[1149]) + T[1150]'), (2034, '(T[2033] + T[1144]) + T[1145]'),
            (2035, 'T[2034] + T[1146] − T[1089] − T[1154] − T[1155] − T[1151] − T[1152]'),
            (2036, 'T[2035] − T[1158] + T[1077] + T[1075] + T[1079] − T[1095] − T[1098]'),
            (2037, 'T[2036] − T[1156]')):
        store(idx, text)
    for last, (c, part, sign, steps, cuts) in sorted(ROW14_ZY.items()):
        terms = []
        for key, s in phase_target(1, c, part, sign):
            k, v = singles[key]
            terms.append(('+ ' if s * v > 0 else '− ') + 'T[%d]' % k)
        first = next(i for i, t in enumerate(terms) if t.startswith('+'))
        terms = [terms[first][2:]] + terms[:first] + terms[first + 1:]
        at = 0
        for i, (k, n) in enumerate(zip(steps, cuts)):
            text = ' '.join(terms[at:at + n])
            if i:
                text = 'T[%d] %s' % (steps[i - 1], text)
            at += n
            store(k, text, 'link 5, row 14: sum of Z Y at T[%d], terms %d to %d' % (last, at - n + 1, at)
                  if k != last else None)
        if at != len(terms):
            raise datafiles.entry_stop("row 14: the sum at T[%d] has %d terms" % (last, len(terms)), " ".join(terms))
    for idx, text in (
            (2047, 'w[442] × T[2046]'), (2052, 'w[443] × T[2051]'), (2056, 'w[442] × T[2055]'),
            (2057, 'w[441] × T[2037] − w[440] × T[2042] − T[2047] + T[2052] − T[2056]'),
            (2061, 'w[443] × T[2060]'), (2062, 'T[2057] + T[2061] − w[107]'),
            (2063, 'w[443] × T[2042]'), (2064, 'w[442] × T[2037]'), (2065, 'w[443] × T[2055]'),
            (2066, '(-0.8660254037844386 × T[2062]) − T[2063] − T[2064] − w[441] × T[2046] − w[440] × T[2051] − T[2065]'),
            (2067, 'w[442] × T[2060]'), (2068, 'T[2066] − T[2067] + w[104]'),
            (2069, '0.8660254037844383 × T[2062] − 1.000000000000001 × T[2068] − T[2063] − T[2064]'),
            (2070, 'T[2046] × w[443]'), (2071, 'T[2051] × w[442]'),
            (2072, '2.000000000000001 × T[2068] − T[2042] × w[441] − T[2037] × w[440]'),
            (2073, 'T[2042] × w[442]'), (2074, 'T[2037] × w[443]'),
            (2075, '0.4999999999999997 × T[2062] − 1.7320508075688783 × T[2068] − T[2073] + T[2074]'),
            (2076, 'T[2046] × w[440]'),
            (2077, '1.7320508075688776 × T[2068] + 0.5000000000000003 × T[2062] − T[2073] + T[2074]')):
        store(idx, text)


row_14_core()


def check_row_14_core():
    """Row 14's sums against complex Z_VD Y_J, its pair against B, and its
    TIRKOS3 current entry of column 9 (with the assembly's terms) against Re
    of phase 2 of B u."""
    rnd = random.Random(43)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
    for k in sorted(temps):
        if k < 1874 or 2033 <= k <= 2077:
            T[k] = evaluate(temps[k], w, T)

    def line_matrix(s, m):
        return [[s if i == j else m for j in range(3)] for i in range(3)]

    def mul(a, b):
        return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

    z = line_matrix(complex(w[104], w[105]), complex(w[106], w[107]))
    z_t = line_matrix(complex(w[440], w[441]), complex(w[442], w[443]))
    y_j = [[sum(line_matrix(complex(w[g], w[b]), complex(w[gm], w[bm]))[i][j]
                for g, b, gm, bm in JUNCTION_SHUNTS.values()) for j in range(3)] for i in range(3)]
    zy = mul(z, y_j)
    bb = [[z[i][j] + mul(zy, z_t)[i][j] for j in range(3)] for i in range(3)]
    for k, want in ((2037, -zy[1][0].real), (2042, zy[1][0].imag), (2046, zy[1][1].imag),
                    (2051, -zy[1][1].real), (2055, zy[1][2].imag), (2060, -zy[1][2].real),
                    (2062, -bb[1][0].imag), (2068, bb[1][1].real + 0.8660254037844386 * bb[1][0].imag)):
        if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("row 14, T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
    v = [-0.8660254037844386j, 1.0, 0.0]
    u = [0.8660254037844383j - 1.000000000000001 * v[0], -1.000000000000001, 1.0]
    got = T[2069] - T[2070] - T[2071] - T[2055] * w[441] - T[2060] * w[440] + w[106]
    want = sum(bb[1][l] * u[l] for l in range(3)).real
    if abs(got - want) > 1e-12 * max(1.0, abs(want)):
        raise datafiles.entry_stop("row 14, TIRKOS3.I[3].re is %r, not %r" % (got, want),
                                   [2069, 2070, 2071, 2055, 2060])


LINKS_5_6_GIVEN = BLOCKS['LINKS_5_6_GIVEN']
for _line in LINKS_5_6_GIVEN.strip().splitlines():
    _k, _text = _line.split('\t')
    store(int(_k), _text)


def check_links_5_6_given():
    """The line's own flag-guarded Z*Y terms of row 13 against complex
    Z_VD Y_VD (0 with the flag at 0.0 and -0.0, the value with NaN), and
    row 14's TIRKOS3.V[3].im entry (with the assembly's terms) against Re of
    phase 2 of -Z_VD (Y_J (1 + Z_TV Y_TV) + Y_TV) e plus its load term."""
    rnd = random.Random(47)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
    for k in sorted(temps):
        if k < 2208:
            T[k] = evaluate(temps[k], w, T)

    def line_matrix(s, m):
        return [[s if i == j else m for j in range(3)] for i in range(3)]

    def mul(a, b):
        return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

    def add(*ms):
        return [[sum(m[i][j] for m in ms) for j in range(3)] for i in range(3)]

    z = line_matrix(complex(w[104], w[105]), complex(w[106], w[107]))
    zy = mul(z, line_matrix(complex(w[108], w[109]), complex(w[110], w[111])))
    for k, want in ((1897, -zy[0][2].imag), (1902, -zy[0][0].imag), (1906, -zy[0][1].imag)):
        if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
        for flag, off in ((0.0, True), (-0.0, True), (float('nan'), False)):
            w2 = list(w)
            w2[80] = flag
            if (evaluate(temps[k], w2, T) == 0.0) != off:
                raise datafiles.entry_stop("T[%d] with the flag at %r" % (k, flag), datafiles.statement(k))
    z_t = line_matrix(complex(w[440], w[441]), complex(w[442], w[443]))
    y_t = line_matrix(complex(w[444], w[445]), complex(w[446], w[447]))
    y_j = add(line_matrix(complex(w[374], w[375]), complex(w[376], w[377])),
              line_matrix(complex(w[412], w[413]), complex(w[414], w[415])), y_t)
    d = mul(z, add(mul(y_j, add(line_matrix(1.0, 0.0), mul(z_t, y_t))), y_t))
    load = (T[33] * T[1543] * 0.5 * T[2135] + 6.0000000000000036 * T[2068] * T[1555] + 3.0 * T[2062] * T[1560])
    # T[2138] holds one product of Z_VD Y_TV (T[1132]); the assembly adds the other five
    got = T[2138]
    shunt = (-mul(z, y_t)[1][2] * 1j).real
    want = (-d[1][2] * 1j).real - shunt + load + w[105] * w[446]
    if abs(got - want) > 1e-12 * max(1.0, abs(want)):
        raise datafiles.entry_stop("row 14, TIRKOS3.V[3].im is %r, not %r" % (got, want),
                                   [2138, 33, 1543, 2135, 2068, 1555, 2062, 1560])


def check_row_16_tirkos():
    """Rows 14's to 17's TIRKOS3 voltage columns of links 6 and 7 (each last temporary plus the
    products the assembly adds) against Re of phase 3 of
    -Z_VD (Y_J (1 + Z_TV Y_TV) + Y_TV) e (phase 2 for rows 14 and 15, Im for
    rows 15 and 17) plus the load
    term, computed through each row's own junction sums, pair and lever; with every shunt
    switch at 0.0 or -0.0 each equals the load term bit for bit."""
    for flags in (None, 0.0, -0.0):
        rnd = random.Random(37)
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        if flags is not None:
            for f in (80, 42, 270, 308, 340, 384, 422, 118, 4, 156):
                w[f] = flags
        T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
        for k in sorted(temps):
            if (k < 1874 or 2033 <= k <= 2077 or 2134 <= k <= 2193 or 2208 <= k <= 2256 or 2313 <= k <= 2374 or 2387 <= k <= 2419 or k == 2468
                    or 2485 <= k <= 2517 or 2529 <= k <= 2570 or 2603 <= k <= 2623):
                if k in temps:
                    T[k] = evaluate(temps[k], w, T)

        def line_matrix(a, b):
            return [[a if i == j else b for j in range(3)] for i in range(3)]

        def sw(flag, gs, bs, gm, bm):
            on = 0.0 if w[flag] == 0.0 else 1.0
            return line_matrix(on * complex(w[gs], w[bs]), on * complex(w[gm], w[bm]))

        def mul(a, b):
            return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

        def add(*ms):
            return [[sum(m[i][j] for m in ms) for j in range(3)] for i in range(3)]

        z_vd = line_matrix(complex(w[104], w[105]), complex(w[106], w[107]))
        z_tv = line_matrix(complex(w[440], w[441]), complex(w[442], w[443]))
        y_tv = sw(*SHUNT_LINES['TV'])
        y_j = add(sw(*SHUNT_LINES['VJ']), y_tv, sw(384, 412, 413, 414, 415))
        one = line_matrix(1.0, 0.0)
        d = mul(z_vd, add(mul(y_j, add(one, mul(z_tv, y_tv))), y_tv))
        for row, col, (last, rest), (first, c, f, g, h), (x, y, lever) in (
                [(16, col, ROW16_REST[col], ROW16_TIRKOS[col][:5], (ROW16_X, ROW16_Y, ROW16_T_LEVER))
                 for col in sorted(ROW16_REST)] +
                [(17, col, ROW17_T_REST[col], ROW17_TIRKOS[col][:5], (ROW17_X, ROW17_Y, ROW17_T_LEVER))
                 for col in sorted(ROW17_T_REST)] +
                [(15, col, ROW15_T_REST[col], ROW15_TIRKOS[col][:5], (ROW15_X, ROW15_Y, ROW15_T_LEVER))
                 for col in sorted(ROW15_T_REST)] +
                [(14, col, ROW14_T_REST[col], ROW14_TIRKOS[col][:5], (ROW14_X, ROW14_Y, ROW14_T_LEVER))
                 for col in sorted(ROW14_T_REST)]):
            phase, imag = T_COMPONENT[col]
            unit = 1j if imag else 1.0
            load = (T[33] * T[1543] * c * (T[lever] * T[f]) + 6.0000000000000036 * T[y] * T[g]
                    + 3.0 * T[x] * T[h])
            got = T[last] + sum(sign * T[int(t[2:-1])] for sign, t in rest)

            def reads_of():
                return [last] + [int(t[2:-1]) for _, t in rest] + [33, 1543, lever, f, y, g, x, h]
            entry = -d[1 if row in (14, 15) else 2][phase] * unit
            want = (entry.real if row in (14, 16) else entry.imag) + load
            if flags is None:
                if abs(got - want) > 1e-12 * max(1.0, abs(want)):
                    raise datafiles.entry_stop("row %d, column %d is %r, not %r" % (row, col, got, want), reads_of())
            elif got != load:
                raise datafiles.entry_stop("row %d, column %d with the switches off is %r, not %r" % (row, col, got, load),
                                           reads_of())


def check_link_7_given():
    """Row 16's S1, its pair x, y and the column-9 entry of the TIRKOS3 node
    current against complex Z_VD (sum of the junction lines' switched shunt
    matrices) and K = M Z_TV + Z_VD; the line's own flag-guarded Z*Y elements of rows 16 and 17
    against complex Z_VD Y_VD, each also with the flag at -0.0 and NaN."""
    rnd = random.Random(31)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
    for k in sorted(temps):
        if k < 1874:
            T[k] = evaluate(temps[k], w, T)

    def line_matrix(s, m):
        return [[s if i == j else m for j in range(3)] for i in range(3)]

    def mul(a, b):
        return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

    def add(*ms):
        return [[sum(m[i][j] for m in ms) for j in range(3)] for i in range(3)]

    def close(got, want, what, reads=None):
        if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("link 7, %s is %r, not %r" % (what, got, want), reads or what)

    z_vd = line_matrix(complex(w[104], w[105]), complex(w[106], w[107]))
    z_tv = line_matrix(complex(w[440], w[441]), complex(w[442], w[443]))
    y_j = add(line_matrix(complex(w[374], w[375]), complex(w[376], w[377])),
              line_matrix(complex(w[412], w[413]), complex(w[414], w[415])),
              line_matrix(complex(w[444], w[445]), complex(w[446], w[447])))
    m = mul(z_vd, y_j)
    for k in range(2387, 2391):
        T[k] = evaluate(temps[k], w, T)
    close(T[2390], -m[2][0].real, 'row 16 S1 (T[2390])')
    for k in range(2391, 2412):
        if k in (2399, 2403, 2407, 2408):
            continue
        T[k] = evaluate(temps[k], w, T)
    for k, value in ((2394, m[2][0].imag), (2398, m[2][1].imag), (2402, -m[2][1].real), (2406, m[2][2].imag),
                     (2411, -m[2][2].real)):
        close(T[k], value, 'row 16 junction sum T[%d]' % k)
    for k in (2399, 2403, 2407, 2408, 2412, 2413, 2414, 2415, 2416, 2417, 2418, 2419, 2420, 2421, 2422):
        T[k] = evaluate(temps[k], w, T)
    kk = add(mul(m, z_tv), z_vd)
    x = -kk[2][0].imag
    close(T[2413], x, 'row 16 x (T[2413])')
    close(T[2419], kk[2][1].real - 0.8660254037844386 * x, 'row 16 y (T[2419])')
    entry = T[2420] - T[2421] - T[2422] - T[2406] * w[441] - T[2411] * w[440] + w[104]
    close(entry, kk[2][2].real + 0.8660254037844383 * x - 1.000000000000001 * T[2419], 'row 16 column 9', [2420, 2421, 2422, 2406, 2411, 2419])
    for k in range(2529, 2571):
        T[k] = evaluate(temps[k], w, T)
    for k, value in ((2532, -m[2][0].imag), (2536, -m[2][0].real), (2540, -m[2][1].real), (2544, -m[2][1].imag),
                     (2548, -m[2][2].real), (2553, -m[2][2].imag)):
        close(T[k], value, 'row 17 junction sum T[%d]' % k)
    x = kk[2][0].real
    close(T[2555], x, 'row 17 x (T[2555])')
    close(T[2561], kk[2][1].imag - 0.8660254037844386 * x, 'row 17 y (T[2561])')
    entry = T[2562] - T[2563] - T[2564] - T[2548] * w[441] - T[2553] * w[440] + w[105]
    close(entry, kk[2][2].imag + 0.8660254037844383 * x - 1.000000000000001 * T[2561], 'row 17 column 9', [2562, 2563, 2564, 2548, 2553, 2561])
    y_vd = line_matrix(complex(w[108], w[109]), complex(w[110], w[111]))
    zy = mul(z_vd, y_vd)
    for k, want in ((2434, zy[2][0].imag), (2437, -zy[2][2].real), (2439, -zy[2][0].real),
                    (2576, -zy[2][0].imag)):
        close(evaluate(temps[k], w, T), want, 'T[%d]' % k)
        for flag, off in ((0.0, True), (-0.0, True), (float('nan'), False)):
            w2 = list(w)
            w2[80] = flag
            got = evaluate(temps[k], w2, T)
            if (got == 0.0) != off:
                raise datafiles.entry_stop("link 7, T[%d] with the flag at %r is %r" % (k, flag, got),
                                           datafiles.statement(k))
