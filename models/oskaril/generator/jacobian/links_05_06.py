"""Links 5 and 6 of the network Jacobian chain, for generate_chunks_01_18.py:
the members the row layout leaves to this generator (row 13 from T[1891],
rows 14 and 15's DWEKAS3 and HESPOS3 columns), and the checks of links 10
and 11 against differences of the model's residuals."""
import itertools
import random

from links_01_04_12_18 import (A_PRODUCTS, A_SHUNT, BLOCKS, COMPONENTS, DG_SLOTS, DG_SUMS, FIRST, HESPOD,
                               KU_SLOTS, KU_SUMS, M_OKUD, NK_SLOTS, NK_SUMS, REF_CLOSED, REF_SLOTS, REF_SUMS,
                               SIZE, TIRKOD, VELTUD, VR_SLOTS, VR_SUM, ZA_SLOTS, ZA_SUMS, evaluate, parse,
                               positions, rename_slots, store, temps, to_text)
from links_06_08 import (JUNCTION_SHUNTS, ROW16_TIRKOS, ROW17_REST, ROW17_S, ROW17_TIRKOS, ROW17_T_LEVER,
                         ROW17_V_LEVER, ROW17_V_Y, ROW17_X, ROW17_Y, SHUNT_LINES, T_COMPONENT, VD_Z,
                         V_COMPONENT, product_text, signed_sum, stored_products, switched_values,
                         tirkos_columns)
from links_07_checks import M_COMPONENT, M_LINES, ROW17_M, V_BUS, V_FGH
from assembly_network import own_unit
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)

# ---------------------------------------------------------------------------
# Links 5 and 6: the members the row layout leaves to us (row 13 from T[1891],
# row 14's DWEKAS3 and HESPOS3 columns, row 15's DWEKAS3, HESPOS3 and column
# 343). Later links read some of them (link 7's rows 15 to 17), which fixes
# what those hold:
# - DWEKAS3 (the line's own shunt): row 13 forms the products of Z_VD with
#   its switched admittance that the line's Z Y still lacks,
#   T[1893] = Xm (-Bm) (row 15's T[2263] and row 17 read it), T[1894] the
#   products of Re (Z Y)[1, 2] but Rm Gs (row 17's 216 adds T[1232]), T[1895]
#   = Xs (-Bs) and T[1904] those of Im (Z Y)[1, 1] but one Xm Gm (row 17's
#   217 adds T[1215]). The other group is the closed form, row 12's switched
#   terms for the imaginary columns and T[1897], T[1902], T[1906] for the real.
# - HESPOS3: the shunt terms of HESPOS3_M_OKUS3_1 go in pairs of one row
#   component of -Z_VD Y_HM e (T[1909] = -Re Zs Ym, T[1912] = -Re Zm Ym,
#   T[1917] = -Im Zm Ym, T[1921] = -Im Zs Ym, T[1923] = -Re Zm Ys ...), and
#   T[1916] = Rm Bm, T[1920] = Rm Bs are the products row 17 reads.
# - M_OKUS3: T[1930], T[1937] = Rs Bm and Rm Bm, T[1946] = Xm (-Bm) and
#   T[1948] = Xs (-Bs) of line VELTUS3_M_OKUS3_1, which row 15's VELTUS3
#   columns 349 and 350 subtract.
# The assembly adds what a column's temporaries leave out (each statement's
# meaning in the positions table names those terms).

Q_LINES = dict(SHUNT_LINES)
Q_LINES['HM'] = M_LINES['HM']
Q_ROW = {13: (0, True), 14: (1, False), 15: (1, True)}   # row -> (phase 0..2, imaginary part)
Q_REST = {}      # (row, column) -> (expression text of the entry, or of what the chain holds of it)
Q_GIVEN = []     # (index, text, meaning)


def q_atoms(row, m, imag_col, lines):
    """Signed atoms (sign, flag, z slot, shunt slot) of the row's part of
    -Z_VD Y_line e over the lines, e the unit of component (m, imag_col)."""
    p, imag_row = Q_ROW[row]
    out = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == p else (VD_Z[2], VD_Z[3])
        for line in lines:
            flag, gs, bs, gm, bm = Q_LINES[line]
            gy, by = (gs, bs) if l == m else (gm, bm)
            if not imag_row:
                out += [(1, flag, rz, by), (1, flag, xz, gy)] if imag_col else \
                    [(-1, flag, rz, gy), (1, flag, xz, by)]
            else:
                out += [(-1, flag, rz, gy), (1, flag, xz, by)] if imag_col else \
                    [(-1, flag, rz, by), (-1, flag, xz, gy)]
    return out


def q_signed(atoms, prefer=None):
    """Each atom as (sign, 'T[k]') of a stored product (the preferred ones
    first), or as an inline product where none is stored."""
    values, products = switched_values(), stored_products()
    out = []
    for s, flag, z, slot in atoms:
        hit = None
        for k, v in values[(flag, slot)]:
            if prefer and (z, k) in prefer:
                hit = (s * v, 'T[%d]' % prefer[(z, k)])
                break
        out.append(hit or product_text(flag, s, z, slot, values, products))
    return out


def q_put(k, text, meaning=None):
    store(k, text, meaning)
    Q_GIVEN.append((k, text, meaning))
    return k


def q_link(k):
    return (k - FIRST) // SIZE + 1


def q_runs(first, n, head, terms, rest_extra=(), what=''):
    """Temporaries first .. first + n - 1 after the head statements: partial
    sums of the signed terms, each adding at most six and only products
    stored before it; what no run takes is left to the assembly."""
    k = first
    for text, meaning in head:
        q_put(k, text, meaning)
        k += 1
    left = list(terms)
    prev = None
    while k < first + n:
        if prev is None:
            raise ValueError("%s: no head" % what)
        take = []
        for t in list(left):
            idx = int(t[1][2:-1]) if t[1].startswith('T[') and ' ' not in t[1] else None
            if idx is not None and idx < k and len(take) < prev[1]:
                take.append(t)
                left.remove(t)
        text = signed_sum(prev[0], take)
        last = k == first + n - 1
        q_put(k, text, 'link %d, %s: partial sum' % (q_link(k), what) if not last else None)
        prev = ('T[%d]' % k, 6)
        k += 1
    return prev[0] if prev else None, left + list(rest_extra)


def q_record(row, col, last, rest, what):
    Q_REST[(row, col)] = signed_sum(last, rest)
    positions.append((int(last[2:-1]), 'link %d, %s: the entry less the assembly\'s terms %s'
                      % (q_link(int(last[2:-1])), what, signed_sum('', rest).strip() or 'none')))


ROW13_DWEKAS = BLOCKS['ROW13_DWEKAS']
# row -> column -> (the entry as the assembly forms it, the own component)
DWEKAS_ENTRIES = {
    13: {215: ('T[1247] + T[1894] + T[1232]', 0.0), 216: ('1.0 + T[1243] + T[1896]', 1.0),
         217: ('-(T[1897] + T[1899] + T[1223] + T[1215] + T[1900] + T[1901])', 0.0),
         218: ('-(T[1902] + T[1904] + T[1215])', 0.0),
         219: ('T[1239] + T[1905] + T[1234] + T[1891] + T[1235] + T[1893]', 0.0),
         225: ('-(T[1906] + T[1907])', 0.0)},
}

ROW13_HESPOS = BLOCKS['ROW13_HESPOS']
# row -> column -> the entry
HESPOS_ENTRIES = {
    13: {294: 'T[1915]', 296: 'T[1918] − T[1919] − T[1920] − T[1284] + T[1294] − T[1251]',
         298: 'T[1922] + T[1917] − T[1920] − T[1284]', 299: 'T[1924] + T[1909] + T[1912]',
         300: 'T[1926] + T[1912] + T[1912]', 302: 'T[1928] + T[1917] + T[1917]'},
}
# column -> (c, F, G, H) of load HESPOD
H_FGH = {294: (0.5, 1265, 1279, 1293), 296: (0.5, 1300, 1308, 1318), 298: (0.5, 1322, 1332, 1340),
         299: (0.5, 1342, 1350, 1356), 300: (0.1111111111111111, 1359, 1366, 1371),
         302: (0.1111111111111111, 1375, 1382, 1387)}
H_COMPONENT = {294: (2, True), 296: (2, False), 298: (1, False), 299: (1, True), 300: (0, True), 302: (0, False)}
# the HESPOS3 pair sums by meaning (those a later HESPOS3 group may open with)
H_PAIRS = (1909, 1912, 1917, 1921, 1923, 1925, 1927)


def q_row13_fixed():
    for data in (ROW13_DWEKAS, ROW13_HESPOS):
        for line in data.strip().splitlines():
            k, text, meaning = line.split('\t')
            q_put(int(k), text, 'link 5, ' + meaning)


q_row13_fixed()


def q_atom_set(text):
    """{T index: coefficient} of a plain signed sum of temporaries."""
    out = {}

    def walk(e, s):
        if e[0] in '+-' and len(e) == 3:
            walk(e[1], s)
            walk(e[2], s if e[0] == '+' else -s)
        elif e[0] == '*' and e[1] == ('num', '-1.0'):
            walk(e[2], -s)
        elif e[0] == 'T':
            out[e[1]] = out.get(e[1], 0) + s
        else:
            raise ValueError("not a plain sum: %r" % (e,))
    walk(parse(text) if isinstance(text, str) else text, 1)
    return {k: v for k, v in out.items() if v}


def q_fresh_pair(signed):
    """The first two added shunt products whose sum no temporary holds yet."""
    have = {to_text(e) for e in temps.values()}
    plus = [t for t in signed if t[0] > 0]
    for i in range(len(plus)):
        for j in range(i + 1, len(plus)):
            if to_text(parse('%s + %s' % (plus[i][1], plus[j][1]))) not in have:
                return [plus[i], plus[j]]
    raise datafiles.entry_stop("no new pair of shunt products", " ".join(t for _, t in plus))


def q_hespos_pairs(row, lever, x, y, first, sizes, fixed=()):
    """HESPOS3 groups of rows 14 and 15: a group of three opens with a new
    sum of two of its shunt products, a group of two with a stored pair sum
    of row 13 that its terms contain (else a stored product); then the load
    term with it and 3 y H."""
    p, imag_row = Q_ROW[row]
    k = first
    for col in sorted(sizes):
        n = sizes[col]
        c, f, g, h = H_FGH[col]
        m, imag_col = H_COMPONENT[col]
        signed = q_signed(q_atoms(row, m, imag_col, ('HM',)))
        have = {}
        for s, t in signed:
            if not t.startswith('T[') or ' ' in t:
                # a product the rule needs is no longer stored
                raise datafiles.entry_stop("row %d, column %d: no stored product %s" % (row, col, t), t)
            have[int(t[2:-1])] = have.get(int(t[2:-1]), 0) + s
        what = 'row %d, column %d' % (row, col)
        lead = None
        if n == 3:
            two = q_fresh_pair(signed)
            q_put(k, signed_sum(('' if two[0][0] > 0 else '-1.0 × ') + two[0][1], two[1:]),
                  'link %d, %s: sum of two shunt products' % (q_link(k), what))
            lead, used = (1, 'T[%d]' % k), two
            k += 1
        else:
            for pk in H_PAIRS:
                try:
                    atoms = q_atom_set(temps[pk])
                except ValueError as e:
                    raise datafiles.stop(pk, "T[%d] is %s" % (pk, e)) from None
                for sign in (1, -1):
                    if lead is None and all(have.get(a, 0) * sign * v > 0 and abs(have[a]) >= 1
                                            for a, v in atoms.items()):
                        lead = (sign, 'T[%d]' % pk)
                        used = [(sign * v, 'T[%d]' % a) for a, v in atoms.items()]
            if lead is None:
                t = next(t for t in signed if t[0] > 0)
                lead, used = t, [t]
        rest = list(signed)
        for t in used:
            rest.remove(t)
        q_put(k, '((((T[127] × T[1267]) × %r) × T[%d]) × T[%d]) %s %s − (3.464101615137755 × T[%d]) × T[%d]'
              % (c, lever, f, '+' if lead[0] > 0 else '−', lead[1], x, g),
              'link %d, %s: load term and shunt products; the entry less the assembly\'s terms %s'
              % (q_link(k), what, signed_sum('', [(-1, 'T[%d]' % (k + 1))] + rest).strip()))
        q_put(k + 1, '(3.0 × %s) × T[%d]' % (y, h), 'link %d, %s: 3 y H' % (q_link(k + 1), what))
        HESPOS_ENTRIES.setdefault(row, {})[col] = signed_sum('T[%d] − T[%d]' % (k, k + 1), rest)
        k += 2


# --- Row 13's M_OKUS3 voltage columns (load M_OKUD; x = Rs, y = T[1877]):
# the load term with the first shunt product, 3 x H, then runs of the
# stored products of -Z_VD (Y_VM + Y_HM) e. Column 311 holds the lever.
ROW13_M = {311: (1930, 8), 314: (1939, 4), 315: (1943, 6), 316: (1949, 5), 320: (1954, 4), 321: (1958, 4)}
ROW13_M_FGH = {col: ROW17_M[col][1:5] for col in ROW17_M}
# new products of VELTUS3_M_OKUS3_1 -> index (they come before the stored ones)
ROW13_M_NEW = {1930: (104, 1392, 'Rs Bm'), 1937: (106, 1392, 'Rm Bm'), 1946: (107, 1474, 'Xm (-Bm)'),
               1948: (105, 1477, 'Xs (-Bs)')}


def q_row13_mokus():
    prefer = {}
    for col, (k, n) in sorted(ROW13_M.items()):
        c, f, g, h = ROW13_M_FGH[col]
        m, imag_col = M_COMPONENT[col]
        what = 'row 13, column %d' % col
        head = []
        at = k
        news = [j for j in sorted(ROW13_M_NEW) if k <= j < k + n]
        for j in news:
            z, gk, name = ROW13_M_NEW[j]
            prefer[(z, gk)] = j
        signed = q_signed(q_atoms(13, m, imag_col, ('HM', 'VM')), prefer)
        if col == min(ROW13_M):  # the load's lever is formed in its first column
            q_put(k, 'w[%d] × T[%d]' % ROW13_M_NEW[k][:2], 'link 5, %s of VELTUS3_M_OKUS3_1' % ROW13_M_NEW[k][2])
            q_put(k + 1, '(-0.3333333333333333 × T[1401]) × w[104]', 'link 5, row 13: M_OKUD lever, P part')
            q_put(k + 2, 'T[%d] − (0.6666666666666671 × T[1402]) × T[1877]' % (k + 1), 'link 5, row 13: M_OKUD lever')
            at = k + 3
        # the first product the load term takes: stored before the group
        lead = next(t for t in signed if int(t[1][2:-1]) < k)
        signed.remove(lead)
        load = ('((((T[94] × T[1407]) × %r) × T[1932]) × T[%d]) %s %s + (6.0000000000000036 × T[1877]) × T[%d]'
                % (c, f, '+' if lead[0] > 0 else '−', lead[1], g))
        q_put(at, load, 'link 5, %s: load term and first shunt product' % what)
        q_put(at + 1, '(3.0 × w[104]) × T[%d]' % h, 'link 5, %s: 3 x H of load M_OKUD' % what)
        first_sum = 'T[%d] + T[%d]' % (at, at + 1)
        k2 = at + 2
        # the new products inside the runs
        inner = [j for j in news if j >= k2]
        runs_end = k + n
        last, rest = None, list(signed)
        prev = first_sum
        limit = 4
        j = k2
        while j < runs_end:
            if j in inner:
                q_put(j, 'w[%d] × T[%d]' % ROW13_M_NEW[j][:2], 'link 5, %s of VELTUS3_M_OKUS3_1' % ROW13_M_NEW[j][2])
                j += 1
                continue
            take = []
            for t in list(rest):
                if not t[1].startswith('T[') or ' ' in t[1]:
                    # a product the junction rule needs is no longer stored
                    raise datafiles.entry_stop("%s: no stored product %s" % (what, t[1]), t[1])
                if int(t[1][2:-1]) < j and len(take) < limit:
                    take.append(t)
                    rest.remove(t)
            q_put(j, signed_sum(prev, take), None)
            last, prev, limit = 'T[%d]' % j, 'T[%d]' % j, 6
            j += 1
        q_record(13, col, last, rest, what)


q_row13_mokus()


# --- Row 13's TIRKOS3 voltage columns: row 14's form through row 13's core
# (junction sums of link 4, pair T[1861], T[1867]) and lever T[1962].
ROW13_S = {'S1': 1814, 'S2': 1826, 'S3': 1838, 'S4': 1850, 'S5': 1854, 'S6': 1859}
ROW13_X, ROW13_Y, ROW13_T_LEVER = 1861, 1867, 1962


def row13_t_shunt_terms(line, col):
    """Signed products (sign, z slot, shunt slot) of Im of phase 1 of
    -Z_VD Y_line e for the unit e of TIRKOS3 column col."""
    m, imag_col = T_COMPONENT[col]
    return SHUNT_LINES[line][0], [a[:1] + a[2:] for a in q_atoms(13, m, imag_col, (line,))]


ROW13_TIRKOS = {col: (first,) + (ROW17_TIRKOS[329] if col == 329 else ROW16_TIRKOS[col])[1:]
                for col, first in ((329, 1963), (338, 1982), (339, 1988), (340, 1992), (345, 2010), (346, 2016))}
ROW13_T_REST = {}


# --- Row 13's VELTUS3 voltage columns (load VELTUD, lever T[1970] of x = Rs
# and y = T[1877]), interleaved with the TIRKOS3 columns: rows 14's form of
# column 343, column 330 opening with a sum of three shunt products and the
# lever.
ROW13_V = {330: (1967, 10), 337: (1977, 5), 343: (1996, 7), 344: (2003, 7), 349: (2020, 6), 350: (2026, 7)}


def q_row13_veltus(col):
    k, n = ROW13_V[col]
    c, f, g, h = V_FGH[col]
    m, imag_col = V_BUS[col]
    what = 'row 13, column %d' % col
    signed = q_signed(q_atoms(13, m, imag_col, ('VD', 'VR', 'VM', 'VJ')))
    plus = [t for t in signed if t[0] > 0 and int(t[1][2:-1]) < k]
    at = k
    if col == min(ROW13_V):  # the first column opens with three shunt products and the lever
        q_put(k, '%s + %s + %s' % tuple(t[1] for t in plus[:3]), 'link 5, %s: sum of three shunt products' % what)
        for t in plus[:3]:
            signed.remove(t)
        q_put(k + 1, '(-0.3333333333333333 × T[1575]) × w[104]', 'link 5, row 13: VELTUD lever, P part')
        q_put(k + 2, '(0.6666666666666671 × T[1577]) × T[1877]', 'link 5, row 13: VELTUD lever, Q part')
        q_put(k + 3, 'T[%d] − T[%d]' % (k + 1, k + 2), 'link 5, row 13: VELTUD lever')
        lead = 'T[%d]' % k
        at = k + 4
    else:
        lead = plus[0][1]
        signed.remove(plus[0])
    q_put(at, '(((T[64] × T[1584]) × %r) × T[1970]) × T[%d] + %s' % (c, f, lead),
          'link 5, %s: load term and first shunt products' % what)
    q_put(at + 1, '(6.0000000000000036 × T[1877]) × T[%d]' % g, 'link 5, %s: 6 y G' % what)
    q_put(at + 2, 'w[104] × T[%d]' % h, 'link 5, %s: x H of load VELTUD' % what)
    q_put(at + 3, '3.0 × T[%d]' % (at + 2), 'link 5, %s: 3 x H' % what)
    prev, limit, rest = 'T[%d] + T[%d] + T[%d]' % (at, at + 1, at + 3), 4, list(signed)
    last = None
    for j in range(at + 4, k + n):
        take = []
        for t in list(rest):
            if int(t[1][2:-1]) < j and len(take) < limit:
                take.append(t)
                rest.remove(t)
        q_put(j, signed_sum(prev, take), None)
        last, prev, limit = 'T[%d]' % j, 'T[%d]' % j, 6
    if own_unit(13, col):
        rest.append((own_unit(13, col), '1.0'))
    q_record(13, col, last, rest, what)


def q_row13_voltage_columns():
    q_put(1962, '(-0.3333333333333333 × T[1536]) × T[1861] − (0.6666666666666671 × T[1537]) × T[1867]',
          'link 5, row 13: TIRKOD load lever')
    # The voltage columns in column order: each run of TIRKOS3 columns that
    # no VELTUS3 column breaks is placed as one group (its columns share
    # their coupling products), each VELTUS3 column on its own.
    for is_tirkos, run in itertools.groupby(sorted(set(ROW13_TIRKOS) | set(ROW13_V)),
                                            key=lambda col: col in ROW13_TIRKOS):
        run = list(run)
        if is_tirkos:
            tirkos_columns(13, {col: ROW13_TIRKOS[col] for col in run}, ROW13_S, ROW13_X, ROW13_Y,
                           ROW13_T_LEVER, row13_t_shunt_terms, ROW13_T_REST)
        else:
            for col in run:
                q_row13_veltus(col)


q_row13_voltage_columns()


ROW14_DWEKAS = BLOCKS['ROW14_DWEKAS']
DWEKAS_ENTRIES[14] = {
    215: ('T[1229] − T[2082] − T[1228] − T[1903] − T[1900] − T[1215]', 0.0),
    216: ('T[1225] − T[2083] − T[1224] − T[1901] − T[1900] − T[1215]', 0.0),
    217: ('T[1239] + T[2084] + T[1232] + T[1892] + T[1235] + T[1893]', 0.0),
    218: ('T[1247] + T[2085] + T[1232] + T[1892] + T[1234] + T[1891]', 0.0),
    219: ('T[1245] − T[2086] − T[1223] − T[1901] − T[1224] − T[1898]', 0.0),
    225: ('1.0 + T[1243] + T[2087] + T[1235] + T[1893] + T[1235] + T[1893]', 1.0),
}


def q_row14():
    for line in ROW14_DWEKAS.strip().splitlines():
        k, text, meaning = line.split('\t')
        q_put(int(k), text, 'link 5, ' + meaning)
    q_hespos_pairs(14, 2092, 2090, 'w[106]', 2096, {296: 2})
    q_hespos_pairs(14, 2092, 2090, 'w[106]', 2099, {298: 2, 299: 2, 300: 2, 302: 2})
    HESPOS_ENTRIES[14][294] = 'T[2093] − T[2094] − T[1282] − T[1294] − T[1286] + T[1284]'


q_row14()


def q_dwekas_check():
    """The DWEKAS3 entries of rows 13 to 15 come out as the own component
    up to rounding with the line's switch on, and exactly with it at 0.0 or
    -0.0; their sums of products and closed forms are those of complex
    Z_VD Y_VD, and a NaN switch takes the products."""
    for flag in (None, 0.0, -0.0, float('nan')):
        rnd = random.Random(71)
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        if flag is not None:
            w[80] = flag
        T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
        for k in sorted(temps):
            if k < 2374:
                T[k] = evaluate(temps[k], w, T)
        z = [[complex(w[104], w[105]) if i == j else complex(w[106], w[107]) for j in range(3)] for i in range(3)]
        y = [[complex(w[108], w[109]) if i == j else complex(w[110], w[111]) for j in range(3)] for i in range(3)]
        zy = [[sum(z[i][l] * y[l][j] for l in range(3)) for j in range(3)] for i in range(3)]
        on = flag is None or flag != 0.0
        for k, want in ((1894, zy[0][1].real - w[106] * w[108]), (1896, zy[0][0].real),
                        (1904, zy[0][0].imag - w[107] * w[110]), (1905, w[106] * w[108] - w[107] * w[109]),
                        (1907, zy[0][1].imag)):
            if on and flag == flag and abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
                raise datafiles.entry_stop("T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
            if not on and T[k] != 0.0:
                raise datafiles.entry_stop("T[%d] with the switch at %r is %r" % (k, flag, T[k]), datafiles.statement(k))
        for row, entries in sorted(DWEKAS_ENTRIES.items()):
            for col, (text, own) in sorted(entries.items()):
                got = evaluate(parse(text), w, T)
                if flag == flag and (got != own if not on else abs(got - own) > 1e-12):
                    raise datafiles.entry_stop("row %d, DWEKAS3 column %d is %r, not %r" % (row, col, got, own), text)
                if flag != flag and got != got:
                    raise datafiles.entry_stop("row %d, DWEKAS3 column %d with a NaN switch" % (row, col), text)


def q_shunt_want(row, col, lines, w):
    """The row's part of -Z_VD (the lines' switched shunt sum) e, complex."""
    p, imag_row = Q_ROW[row]
    m, imag_col = {**H_COMPONENT, **M_COMPONENT, **V_BUS, **T_COMPONENT}[col]
    e = 1j if imag_col else 1.0
    total = 0j
    for line in lines:
        flag, gs, bs, gm, bm = Q_LINES[line]
        if w[flag] == 0.0:
            continue
        for l in range(3):
            zz = complex(w[104], w[105]) if l == p else complex(w[106], w[107])
            yy = complex(w[gs], w[bs]) if l == m else complex(w[gm], w[bm])
            total -= zz * yy * e
    return total.imag if imag_row else total.real


def q_voltage_check():
    """Every HESPOS3, M_OKUS3, VELTUS3 and TIRKOS3 voltage column written
    here, with the terms the assembly adds, against the row's part of the
    complex shunt terms of the lines met on the way (and -1 for the own
    component) plus the load term of the row's lever, with every switch on,
    at 0.0, at -0.0 (the TIRKOS3 columns then the load term bit for bit) and
    at NaN (which takes the shunt terms)."""
    for off in (None, 0.0, -0.0, float('nan')):
        rnd = random.Random(73)
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        if off is not None:
            for line in Q_LINES:
                w[Q_LINES[line][0]] = off
            w[384] = off
        T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
        for k in sorted(temps):
            if k < 2374:
                try:
                    T[k] = evaluate(temps[k], w, T)
                except Exception:
                    T[k] = float('nan')
        cases = []
        levers = {13: (1911, 1910, w[105], 1932, 1970, w[104], 1877), 14: (2092, 2090, w[106], 2112, 2142, -w[107], 2079),
                  15: (2273, 2271, w[107], 2292, 2321, w[106], 2257)}
        for row, entries in sorted(HESPOS_ENTRIES.items()):
            lam, xh, yh = levers[row][:3]
            for col, text in sorted(entries.items()):
                c, f, g, h = H_FGH[col]
                load = T[127] * T[1267] * c * T[lam] * T[f] - 3.464101615137755 * T[xh] * T[g] - 3.0 * yh * T[h]
                cases.append((row, col, text, ('HM',), load))
        lam, x, y = 1932, w[104], 1877
        for col in ROW13_M:
            c, f, g, h = ROW13_M_FGH[col]
            load = T[94] * T[1407] * c * T[lam] * T[f] + 6.0000000000000036 * T[y] * T[g] + 3.0 * x * T[h]
            cases.append((13, col, Q_REST[(13, col)], ('HM', 'VM'), load))
        for col in ROW13_V:
            c, f, g, h = V_FGH[col]
            load = T[64] * T[1584] * c * T[1970] * T[f] + 6.0000000000000036 * T[1877] * T[g] + 3.0 * x * T[h]
            cases.append((13, col, Q_REST[(13, col)], ('VD', 'VR', 'VM', 'VJ'), load))
        for (row, col), text in sorted(Q_REST.items()):
            if row == 15:
                c, f, g, h = V_FGH[col]
                load = (T[64] * T[1584] * c * T[2321] * T[f] + 6.0000000000000036 * T[2257] * T[g]
                        + 3.0 * w[106] * T[h])
                cases.append((15, col, text, ('VD', 'VR', 'VM', 'VJ'), load))
        for row, col, text, lines, load in cases:
            got = evaluate(parse(text), w, T)
            own = -1.0 if (row, col) in ((13, 337), (14, 344), (15, 350)) else 0.0
            want = q_shunt_want(row, col, lines, w) + load + own
            if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
                raise datafiles.entry_stop("row %d, column %d is %r, not %r (switches %r)" % (row, col, got, want, off), text)
        # TIRKOS3: -Z_VD (Y_J (1 + Z_T Y_T) + Y_T) e plus the load term
        def lm(a, b):
            return [[a if i == j else b for j in range(3)] for i in range(3)]

        def sw(flag, gs, bs, gm, bm):
            on = 0.0 if w[flag] == 0.0 else 1.0
            return lm(on * complex(w[gs], w[bs]), on * complex(w[gm], w[bm]))

        def mul(a, b):
            return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

        def add(*ms):
            return [[sum(m[i][j] for m in ms) for j in range(3)] for i in range(3)]
        z_vd = lm(complex(w[104], w[105]), complex(w[106], w[107]))
        z_tv = lm(complex(w[440], w[441]), complex(w[442], w[443]))
        y_tv = sw(*SHUNT_LINES['TV'])
        y_j = add(sw(*SHUNT_LINES['VJ']), y_tv, sw(384, 412, 413, 414, 415))
        d = mul(z_vd, add(mul(y_j, add(lm(1.0, 0.0), mul(z_tv, y_tv))), y_tv))
        for col, (last, rest) in sorted(ROW13_T_REST.items()):
            k, c, f, g, h = ROW13_TIRKOS[col][:5]
            phase, imag = T_COMPONENT[col]
            load = (T[33] * T[1543] * c * (T[ROW13_T_LEVER] * T[f]) + 6.0000000000000036 * T[ROW13_Y] * T[g]
                    + 3.0 * T[ROW13_X] * T[h])
            got = T[last] + sum(s * evaluate(parse(t), w, T) for s, t in rest)
            want = (-d[0][phase] * (1j if imag else 1.0)).imag + load
            if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
                raise datafiles.entry_stop("row 13, TIRKOS3 column %d is %r, not %r" % (col, got, want),
                                           [last] + sum((datafiles.temporaries(t) for _, t in rest), [])
                                           + [33, 1543, ROW13_T_LEVER, f, ROW13_Y, g, ROW13_X, h])
            if off is not None and off == 0.0 and got != load:
                raise datafiles.entry_stop("row 13, TIRKOS3 column %d with the switches off is %r, not %r" % (col, got, load),
                                           [last] + sum((datafiles.temporaries(t) for _, t in rest), []))
        for name, k in ROW13_S.items():
            want = {'S1': -mul(z_vd, y_j)[0][0].imag, 'S2': -mul(z_vd, y_j)[0][0].real,
                    'S3': -mul(z_vd, y_j)[0][1].real, 'S4': -mul(z_vd, y_j)[0][1].imag,
                    'S5': -mul(z_vd, y_j)[0][2].real, 'S6': -mul(z_vd, y_j)[0][2].imag}[name]
            if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
                raise datafiles.entry_stop("row 13, junction sum %s (T[%d]) is %r, not %r" % (name, k, T[k], want),
                                           datafiles.statement(k))




# --- Load terms against central differences: the bus currents of the four
# loads (the torn components of TIRKOD, VELTUD and M_OKUD from the other
# four and the bus voltage; HESPOS3's real parts 1e-100 minus HESPOD's pin
# current, whose phases 1 and 2 are torn) differentiated by central
# differences in each bus voltage component, with each reference slot
# holding its bus's magnitude as the torn part stores it; each row's load
# term must be the row's part of Z_VD dI (of B dI for TIRKOS3, B =
# Z_VD (1 + Y_J Z_T)).
Q_LOADS = {'T': (TIRKOD, (346, 338, 345, 339, 340, 329)), 'V': (VELTUD, (349, 337, 344, 350, 343, 330)),
           'M': (M_OKUD, (321, 315, 314, 320, 311, 316)), 'H': (HESPOD, (302, 300, 298, 299, 296, 294))}


def q_load_fixture(seed):
    rnd = random.Random(seed)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(19740)]
    rot = complex(-0.4999999999999998, 0.8660254037844387)
    freq = {key: (rnd.uniform(0.8, 1.2), rnd.uniform(0.8, 1.2)) for key in Q_LOADS}
    volts = {key: [rnd.uniform(-1.0, 1.0) for _ in range(6)] for key in Q_LOADS}
    given = {key: [rnd.uniform(-1.0, 1.0) for _ in range(4)] for key in Q_LOADS}

    def state(key, v):
        load = Q_LOADS[key][0]
        al, be, po, qo = (w[load.slots[n]] for n in ('alpha', 'beta', 'Po', 'Qo'))
        pos = complex(v[0], v[1]) + rot * complex(v[2], v[3]) + rot * rot * complex(v[4], v[5])
        a, b = pos.real, pos.imag
        m9 = (a * a + b * b) * 0.1111111111111111
        mag = m9 ** 0.5
        wg, wd = freq[key]
        p, q = (mag / mag) ** al * po * wg, (mag / mag) ** be * qo * wd
        return a, b, m9, mag, p, q, p * a + q * b, p * b - q * a

    def current(key, v):
        a, b, m9, mag, p, q, s1, s2 = state(key, v)
        if key == 'H':
            n1, n2, l3 = given[key][:3]
            n3 = given[key][3]
            l2 = (s2 / (3 * m9) + n1 - 0.4999999999999998 * n2 + 0.8660254037844384 * l3
                  - 0.5000000000000003 * n3) / 0.8660254037844387
            l1 = (s1 / (3 * m9) - 0.8660254037844387 * n2 + 0.4999999999999998 * l2 + 0.8660254037844384 * n3
                  + 0.5000000000000003 * l3)
            return [complex(1e-100 - l1, n1), complex(1e-100 - l2, n2), complex(1e-100 - l3, n3)]
        i1re, i2im, i3re, i3im = given[key]
        i2re = 6.0000000000000036 * (((1 / m9) * 0.1111111111111111) * s1 - (
            0.8660254037844387 * i2im - i1re + 0.5000000000000003 * i3re - 0.8660254037844384 * i3im)
            * 0.3333333333333333)
        i1im = 3.0 * ((0.4999999999999998 * i2im - 0.8660254037844387 * i2re + 0.5000000000000003 * i3im
                       + 0.8660254037844384 * i3re) * 0.3333333333333333 + ((1 / m9) * -0.1111111111111111) * s2)
        return [complex(i1re, i1im), complex(i2re, i2im), complex(i3re, i3im)]

    for key, (load, cols) in Q_LOADS.items():
        a, b, m9, mag, p, q, s1, s2 = state(key, volts[key])
        w[load.slots['Vo']] = mag
        for name, value in zip(('A', 'B', 'V2', 'U', 'iVo', 'Wg', 'P', 'Wd', 'Q', 'S1', 'M9', 'iM9', 'S2'),
                               (a, b, m9, 1.0, 1.0 / mag, freq[key][0], p, freq[key][1], q, s1, m9, 1.0 / m9, s2)):
            T[int(load.symbols[name][2:-1])] = value
    for k in sorted(temps):
        T[k] = evaluate(temps[k], w, T)
    h = 1e-6
    di = {}
    for key, (load, cols) in Q_LOADS.items():
        for i, col in enumerate(cols):
            up, down = list(volts[key]), list(volts[key])
            up[i] += h
            down[i] -= h
            di[col] = [(u - d) / (2 * h) for u, d in zip(current(key, up), current(key, down))]
    return w, T, di


def q_load_terms_check():
    """Every load term of rows 13 to 15 whose lever is written, against the
    row's part of Z_VD dI (B dI for TIRKOS3) by central differences."""
    for seed in (79, 83):
        w, T, di = q_load_fixture(seed)

        def lm(a, b):
            return [[a if i == j else b for j in range(3)] for i in range(3)]

        def mul(a, b):
            return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]
        z = lm(complex(w[104], w[105]), complex(w[106], w[107]))
        y_j = [[0j] * 3 for _ in range(3)]
        for flag, (gs, bs, gm, bm) in JUNCTION_SHUNTS.items():
            if w[flag] != 0.0:
                y_j = [[y_j[i][j] + (complex(w[gs], w[bs]) if i == j else complex(w[gm], w[bm])) for j in range(3)]
                       for i in range(3)]
        z_t = lm(complex(w[440], w[441]), complex(w[442], w[443]))
        b_mat = [[z[i][j] + mul(mul(z, y_j), z_t)[i][j] for j in range(3)] for i in range(3)]
        levers = {13: {'M': (1932, w[104], 1877), 'V': (1970, w[104], 1877), 'T': (1962, 1861, 1867),
                       'H': (1911, 1910, w[105])},
                  14: {'M': (2112, -w[107], 2079), 'V': (2142, -w[107], 2079), 'T': (2134, 2062, 2068),
                       'H': (2092, 2090, w[106])},
                  15: {'M': (2292, w[106], 2257), 'V': (2321, w[106], 2257), 'T': (2313, 2241, 2247),
                       'H': (2273, 2271, w[107])}}
        fgh = {'M': {col: ROW13_M_FGH[col] for col in ROW13_M_FGH}, 'V': V_FGH, 'H': H_FGH,
               'T': {col: ROW16_TIRKOS[col][1:5] if col != 329 else ROW17_TIRKOS[329][1:5] for col in T_COMPONENT}}
        count = 0
        for row, table in sorted(levers.items()):
            p, imag = Q_ROW[row]
            for key, (lever, x, y) in sorted(table.items()):
                if lever not in temps:
                    continue
                for col in Q_LOADS[key][1]:
                    c, f, g, hh = fgh[key][col]
                    if key == 'H':
                        got = T[127] * T[1267] * c * T[lever] * T[f] - 3.464101615137755 * T[x] * T[g] - 3.0 * y * T[hh]
                    else:
                        r, s = {'M': (94, 1407), 'V': (64, 1584), 'T': (33, 1543)}[key]
                        xv = T[x] if key == 'T' else x
                        got = T[r] * T[s] * c * T[lever] * T[f] + 6.0000000000000036 * T[y] * T[g] + 3.0 * xv * T[hh]
                    mat = b_mat if key == 'T' else z
                    d = sum(mat[p][l] * di[col][l] for l in range(3))
                    want = d.imag if imag else d.real
                    if abs(got - want) > 1e-6 * max(1.0, abs(want)):
                        raise datafiles.entry_stop("row %d, load term of column %d is %r, not %r" % (row, col, got, want),
                                                   [lever, f, g, hh] + ([127, 1267, x] if key == "H" else [r, s, y])
                                                   + ([x] if key == "T" else []))
                    count += 1
        if count < 60:
            raise ValueError("only %d load terms checked" % count)


ROW15_DWEKAS = BLOCKS['ROW15_DWEKAS']
DWEKAS_ENTRIES[15] = {
    215: ('1.0 + T[1243] + T[2263] + T[1235] + T[1240] + T[1895]', 1.0),
    216: ('T[1247] + T[2264] + T[1234] + T[1235] + T[1893]', 0.0),
    217: ('T[1897] + T[2265] + T[1215] + T[1223] + T[1224]', 0.0),
    218: ('T[1906] + T[2266] + T[1215] + T[1901] + T[1223]', 0.0),
    219: ('T[1239] + T[2267] + T[1235] + T[1234] + T[1232]', 0.0),
    225: ('T[1902] + T[2268] + T[1228] + T[1215] + T[1215]', 0.0),
}
ROW15_V343_SUM = ('T[1221]', 'T[1217]', 'T[1219]')


def q_row15():
    for line in ROW15_DWEKAS.strip().splitlines():
        k, text, meaning = line.split('\t')
        q_put(int(k), text, 'link 6, ' + meaning)
    # column 294: a sum of two shunt products, the lever (T[2271] written
    # out), the load term with the sum and 3 y H
    signed = q_signed(q_atoms(15, 2, True, ('HM',)))
    two = q_fresh_pair(signed)
    q_put(2270, '%s + %s' % (two[0][1], two[1][1]), 'link 6, row 15, column 294: sum of two shunt products')
    q_put(2272, '(0.3333333333333333 × T[1262]) × w[107]', 'link 6, row 15: HESPOD lever, Q part')
    q_put(2273, '(0.3849001794597505 × T[1259]) × T[2271] + T[2272]', 'link 6, row 15: HESPOD load lever')
    rest = list(signed)
    for t in two:
        rest.remove(t)
    q_put(2274, '((((T[127] × T[1267]) × 0.5) × T[2273]) × T[1265]) + T[2270] − (3.464101615137755 × T[2271]) × T[1279]',
          'link 6, row 15, column 294: load term and shunt products; the entry less the assembly\'s terms %s'
          % signed_sum('', [(-1, 'T[2275]')] + rest).strip())
    q_put(2275, '(3.0 × w[107]) × T[1293]', 'link 6, row 15, column 294: 3 y H')
    HESPOS_ENTRIES.setdefault(15, {})[294] = signed_sum('T[2274] − T[2275]', rest)
    q_hespos_pairs(15, 2273, 2271, 'w[107]', 2276, {296: 3, 298: 3, 299: 3, 300: 2, 302: 2})
    # column 343
    c, f, g, h = V_FGH[343]
    signed = q_signed(q_atoms(15, 2, False, ('VD', 'VR', 'VM', 'VJ')))
    for t in ROW15_V343_SUM:
        signed.remove((1, t))
    q_put(2350, ' + '.join(ROW15_V343_SUM), 'link 6, row 15, columns 343 and 349: sum of three shunt products')
    q_put(2351, '(((T[64] × T[1584]) × %r) × T[2321]) × T[%d] + T[2350]' % (c, f),
          'link 6, row 15, column 343: load term and the shunt sum')
    q_put(2352, '(6.0000000000000036 × T[2257]) × T[%d]' % g, 'link 6, row 15, column 343: 6 y G')
    prev, limit, rest = 'T[2351] + T[2352] + T[2354]', 4, list(signed)
    for j in (2355, 2356, 2357):
        take = []
        for t in list(rest):
            if int(t[1][2:-1]) < j and len(take) < limit:
                take.append(t)
                rest.remove(t)
        q_put(j, signed_sum(prev, take), None)
        prev, limit = 'T[%d]' % j, 6
    Q_REST[(15, 343)] = signed_sum('T[2357]', rest)
    positions.append((2357, 'link 6, row 15, column 343: the entry less the assembly\'s terms %s'
                      % signed_sum('', rest).strip()))


q_row15()


def q_link_7_readers_check():
    """Link 7's statements that read links 5 and 6 (row 15's VELTUS3
    columns 349 and 350, row 17's HESPOS3 and DWEKAS3 columns) expand, through
    the sums of links 5 to 7, into atoms of their column's shunt products
    only, each no more often than the column has it."""
    def atom_of(k):
        e = temps[k]
        if e[0] == '*':
            a, b = e[1], e[2]
            if a[0] == 'T' and b[0] == 'w':
                a, b = b, a
            if a[0] == 'w' and a[1] in VD_Z and b[0] == 'T' and temps.get(b[1], ('x',))[0] == 'guard':
                ge = temps[b[1]]
                inner, s = ge[2], 1
                if inner[0] == 'neg':
                    inner, s = inner[1], -1
                if inner[0] == 'w':
                    return (a[1], ge[1], inner[1]), s
        return None

    def expand(e, s, out, stop):
        if e[0] in '+-' and len(e) == 3:
            expand(e[1], s, out, stop)
            expand(e[2], s if e[0] == '+' else -s, out, stop)
        elif e[0] == '*' and e[1][0] == 'num' and e[2][0] == 'T':
            expand(e[2], s * float(e[1][1]), out, stop)
        elif e[0] == 'T' and atom_of(e[1]):
            key, sign = atom_of(e[1])
            # opposite signs are kept apart, so a product added and taken away shows
            out[(key, s * sign > 0)] = out.get((key, s * sign > 0), 0) + s * sign
        elif e[0] == 'T' and e[1] >= stop and e[1] in temps:
            expand(temps[e[1]], s, out, stop)
        elif e[0] == 'T' and 1874 <= e[1] < 2374 and e[1] in temps:
            expand(temps[e[1]], s, out, stop)
    cases = [(15, 349, 2381, ('VD', 'VR', 'VM', 'VJ')), (15, 350, 2386, ('VD', 'VR', 'VM', 'VJ'))]
    for col, k in zip((294, 296, 298, 299, 300, 302), range(2582, 2588)):
        cases.append((17, col, k, ('HM',)))
    for col, k in ((215, 2573), (216, 2574), (217, 2575), (218, 2577), (219, 2578), (225, 2579)):
        cases.append((17, col, k, ('VD',)))
    Q_ROW.setdefault(17, (2, True))
    for row, col, k, lines in cases:
        got = {}
        expand(temps[k], 1, got, 2374)
        m, imag_col = {**H_COMPONENT, **V_BUS, 215: (1, True), 216: (0, True), 217: (2, False), 218: (0, False),
                       219: (2, True), 225: (1, False)}[col]
        want = {}
        flip = -1 if col in (215, 216, 217, 218, 219, 225) else 1   # the line's own + Z (s Y e) group
        for s, flag, z, slot in q_atoms(row, m, imag_col, lines):
            want[(z, flag, slot)] = want.get((z, flag, slot), 0) + flip * s
        for (key, _), v in got.items():
            if key not in want or v * want[key] < 0 or abs(v) > abs(want[key]):
                raise datafiles.entry_stop("row %d, column %d (T[%d]) takes %r x %r, the column %r"
                                           % (row, col, k, v, key, want.get(key)), datafiles.statement(k))
        if not got:
            raise datafiles.entry_stop("row %d, column %d (T[%d]) takes no shunt product" % (row, col, k),
                                       datafiles.statement(k))


def q_unique_check():
    """No statement written here repeats another temporary's."""
    seen = {}
    for k in sorted(temps):
        seen.setdefault(to_text(temps[k]), []).append(k)
    mine = {k for k, _, _ in Q_GIVEN}
    for text, ks in seen.items():
        if len(ks) > 1 and mine & set(ks):
            raise datafiles.entry_stop("T%r repeat %s" % (ks, text), sorted(ks, key=lambda k: k in mine))


def q_check_link_6():
    q_link_7_readers_check()
    q_unique_check()


def q_check_links_5_6():
    q_dwekas_check()
    q_voltage_check()
    q_load_terms_check()


def check_values():
    rnd = random.Random(5)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [float('nan')] * 19740
    for k in sorted(temps):
        T[k] = datafiles.value(k, evaluate, temps[k], w, T)

    def cmul(a, b):
        return (a[0] * b[0] - a[1] * b[1], a[0] * b[1] + a[1] * b[0])

    def m_entry(slots, k, m):
        zs, zm = (w[slots[1]], w[slots[2]]), (w[slots[3]], w[slots[4]])
        ys, ym = (w[slots[5]], w[slots[6]]), (w[slots[7]], w[slots[8]])
        total = (0.0, 0.0)
        for l in range(3):
            z = zs if l == k else zm
            y = ys if l == m else ym
            p = cmul(z, y)
            total = (total[0] + p[0], total[1] + p[1])
        return total

    def expected_sum(slots, row, comp):
        k, imag_row = row // 2, row % 2
        m, imag_col = int(comp[0]) - 1, comp[1:] == 'im'
        re, im = m_entry(slots, k, m)
        if not imag_row:
            return im if imag_col else -re
        return re if imag_col else im

    for slots, sums in ((REF_SLOTS, REF_SUMS), (VR_SLOTS, None)):
        for row in range(6):
            for comp in COMPONENTS:
                idx = (sums[row][comp] if sums else VR_SUM[(row, comp)])
                want = expected_sum(slots, row, comp)
                if abs(T[idx] - want) > 1e-12:
                    raise datafiles.entry_stop("T[%d] is %r, the row %d %s entry %r" % (idx, T[idx], row, comp, want),
                                               datafiles.statement(idx))
        closed = dict(REF_CLOSED)
        for (row, comp), ref in closed.items():
            v = evaluate(rename_slots(temps[ref], slots), w, T)
            sign = -1.0 if row % 2 else 1.0  # held with the sign that cancels P
            if abs(v - sign * expected_sum(slots, row, comp)) > 1e-12:
                raise datafiles.entry_stop("closed form T[%d] of row %d %s" % (ref, row, comp), datafiles.statement(ref))
    # junction weights of residual 12: W = (w104+jw105, w106+jw107, w106+jw107) . Y_J
    def y(slots4):
        gs, bs, gm, bm = (w[s] for s in slots4)
        return (gs, bs), (gm, bm)
    ysum = [(0.0, 0.0), (0.0, 0.0)]
    for four in ((412, 413, 414, 415), (444, 445, 446, 447), (374, 375, 376, 377)):
        s, m = y(four)
        ysum = [(ysum[0][0] + s[0], ysum[0][1] + s[1]), (ysum[1][0] + m[0], ysum[1][1] + m[1])]
    zs, zm = (w[104], w[105]), (w[106], w[107])
    w1 = [a + b + c for a, b, c in zip(cmul(zs, ysum[0]), cmul(zm, ysum[1]), cmul(zm, ysum[1]))]
    for idx, want in ((1102, -w1[0]),):
        if abs(T[idx] - want) > 1e-12:
            raise datafiles.entry_stop("T[%d] is %r, not %r" % (idx, T[idx], want), datafiles.statement(idx))
    wz = [cmul(zs, ysum[0])[i] + 2 * cmul(zm, ysum[1])[i] for i in range(2)]
    w2 = [cmul(zs, ysum[1])[i] + cmul(zm, ysum[0])[i] + cmul(zm, ysum[1])[i] for i in range(2)]
    for idx, want in ((1125, wz[1]), (1142, w2[1]), (1159, -w2[0]), (1163, w2[1]), (1168, -w2[0])):
        if abs(T[idx] - want) > 1e-12:
            raise datafiles.entry_stop("T[%d] is %r, not %r" % (idx, T[idx], want), datafiles.statement(idx))
    # shunt entries of residual 12 (R_VEMS3 and DWEKAS3 voltages), as the
    # positions table assembles them, against -Re / Im of (Z row 1) Y e
    def entry(text):
        return evaluate(parse(text), w, T)
    for slots4, flag, cases in (
            ((70, 71, 72, 73), 42, (
                ('T[1194] - T[1195] + T[1196] - T[1197] - T[1198]', 2, True),
                ('T[1201] - T[1202] + T[1203] - T[1204] - T[1205]', 1, False),
                ('T[1206] - T[1205] - T[1204] - T[1202] + T[1199]', 2, False),
                ('T[1208] - T[1209] + T[1203] - T[1204] - T[1204]', 0, False),
                ('T[1210] - T[1198] - T[1197] + T[1192] - T[1195]', 1, True),
                ('T[1212] - T[1213] + T[1192] - T[1195] - T[1195]', 0, True))),
            ((108, 109, 110, 111), 80, (
                ('T[1218] - T[1219] - T[1221] + T[1223] + T[1224]', 1, True),
                ('T[1227] - T[1219] + T[1228]', 0, True),
                ('T[1233] - T[1234] - T[1235] + T[1237] + T[1238]', 2, False),
                ('((T[1241] - T[1235]) + T[1242])', 0, False),
                ('T[1244] - T[1219] + T[1215] - T[1221] + T[1224]', 2, True),
                ('T[1246] + T[1231] - T[1232] + T[1237] - T[1235]', 1, False)))):
        gs, bs, gm, bm = (w[x] for x in slots4)
        for text, col, imaginary in cases:
            total = (0.0, 0.0)
            for m in range(3):
                p = cmul(zs if m == 0 else zm, (gs, bs) if m == col else (gm, bm))
                total = (total[0] + p[0], total[1] + p[1])
            want = total[1] if imaginary else -total[0]
            if abs(entry(text) - want) > 1e-12:
                raise datafiles.entry_stop("%s is %r, not %r" % (text, entry(text), want), text)
    for k, col, imaginary in ((1225, 1, True), (1229, 0, True), (1239, 2, False),
                              (1243, 0, False), (1245, 2, True), (1247, 1, False)):
        gs, bs, gm, bm = (w[x] for x in (108, 109, 110, 111))
        total = (0.0, 0.0)
        for m in range(3):
            p = cmul(zs if m == 0 else zm, (gs, bs) if m == col else (gm, bm))
            total = (total[0] + p[0], total[1] + p[1])
        want = total[1] if imaginary else -total[0]
        if abs(T[k] - want) > 1e-12:
            raise datafiles.entry_stop("direct sum T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
    # link 14: the junction sensitivities of rows 58 and 59 against row 4
    # and row 5 of -E - Z_A Y_J, with the link-12/13 products made up here
    T2 = list(T)
    for slot, row in A_PRODUCTS.items():
        for i, idx in enumerate(row):
            flag, y = A_SHUNT['ABU'[i // 6]]
            part = (y, y + 1, y + 2, y + 3, y + 1, y + 3)[i % 6]
            T2[idx] = w[slot] * (-w[part] if i % 6 >= 4 else w[part])
    T2[3725] = T2[3722] + T2[3723] + T2[3724]
    T2[3742] = T2[3739] + T2[3740] + T2[3741]
    T2[3777] = T2[3774] + T2[3775] + T2[3776]
    T2[3759] = T2[3756] + T2[3757] + T2[3758]
    for k in (3729, 3735, 3737, 3738, 3745, 3751, 3753, 3755, 3761, 3767, 3770, 3772, 3783, 3787,
              3789, 3791, 3792, 3793, 3796, 3797, 3798):
        T2[k] = evaluate(temps[k], w, T2)
    T2[3866] = -1.0 * T2[3865]
    T2[3869] = T2[3866] - T2[3867] - T2[3868]
    T2[3872] = T2[3869] - T2[3870] - T2[3871]
    for k in list(range(3874, 3900)) + list(range(3901, 3912)) + list(range(3913, 3919)) + \
            list(range(3921, 3924)) + list(range(3980, 3994)) + list(range(3995, 3999)) + \
            list(range(4000, 4003)) + list(range(4005, 4008)) + list(range(4055, 4071)) + \
            list(range(4072, 4077)) + list(range(4078, 4081)) + list(range(4083, 4086)):
        if k in temps and not (3879 <= k <= 3908 and temps[k][0] == '*'):
            T2[k] = evaluate(temps[k], w, T2)
    for k in range(4134, 4240):
        T2[k] = evaluate(temps[k], w, T2)
    yjs, yjm = (0.0, 0.0), (0.0, 0.0)
    for flag, y in A_SHUNT.values():
        yjs = (yjs[0] + w[y], yjs[1] + w[y + 1])
        yjm = (yjm[0] + w[y + 2], yjm[1] + w[y + 3])
    zas, zam = (w[370], w[371]), (w[372], w[373])
    for row, holders in ((0, (3738, 3755, 3789, 3772, 3798, 3793)), (1, (3876, 3887, 3911, 3899, 3923, 3918)), (2, (3984, 3989, 3998, 3993, 4007, 4002)),
                         (3, (4060, 4066, 4076, 4070, 4085, 4080)),
                         (4, (4137, 4141, 4149, 4145, 4158, 4153)), (5, (4217, 4221, 4229, 4225, 4238, 4233))):
        for q in range(3):
            total = (0.0, 0.0)
            for m in range(3):
                p = cmul(zas if m == row // 2 else zam, yjs if m == q else yjm)
                total = (total[0] + p[0], total[1] + p[1])
            own = 1.0 if q == row // 2 else 0.0
            if row % 2 == 0:
                want = (-total[0] - own, total[1])
            else:
                want = (-total[1], -total[0] - own)
            for k, value in zip((holders[2 * q], holders[2 * q + 1]), want):
                if abs(T2[k] - value) > 1e-12:
                    raise datafiles.entry_stop("row %d holder T[%d] of phase %d is %r, not %r"
                                               % (54 + row, k, q + 1, T2[k], value), datafiles.statement(k))
    # row 90: the V'' entries are -K2 of the row (Z of T_GILS3_BEVROS3_1,
    # switched Y of WOPMAS3_KUVRAS3_0), summed from the stored values
    if all(k in temps for k in range(5084, 5124)):
        z2 = (1328, 630, 631, 632, 633, 1362, 1363, 1364, 1365)
        v2 = {'3im': T[5094] - T[5095] - T[5097] + T[5098], '3re': T[5104] - T[5105] - T[5106] + T[5107],
              '2re': T[5108], '2im': T[5109], '1im': T[5111] - T[5112] + T[5098] + T[5098],
              '1re': T[5114] - T[5115] + T[5107] + T[5107]}
        for comp, got in v2.items():
            want = expected_sum(z2, 0, comp)
            if abs(got - want) > 1e-12:
                raise datafiles.entry_stop("row 90, V'' %s: %r, not %r" % (comp, got, want), (5094, 5095, 5097, 5098, 5104, 5105, 5106, 5107, 5108, 5109, 5111, 5112, 5114, 5115))
    # link 16's plain groups: every chain sum and direct sum against Z*Y
    for slots, group_sums, first, last in ((NK_SLOTS, NK_SUMS, 4686, 4783), (DG_SLOTS, DG_SUMS, 4786, 4883),
                                           (KU_SLOTS, KU_SUMS, 4884, 4984), (ZA_SLOTS, ZA_SUMS, 4985, 5083)):
        if len(group_sums) != 36:
            raise ValueError("a plain group has %d chain sums" % len(group_sums))
        for (row, comp), idx in group_sums.items():
            if abs(T[idx] - expected_sum(slots, row, comp)) > 1e-12:
                raise datafiles.entry_stop("chain sum T[%d] of row %d %s" % (idx, row, comp), datafiles.statement(idx))
        for idx in range(first, last + 1):
            meaning = dict(positions).get(idx, '')
            if 'direct sum of row' in meaning:
                row, comp = meaning.split('direct sum of row ')[1].split(', ')
                row = int(row)
                sign = -1.0 if row % 2 else 1.0
                if abs(T[idx] - sign * expected_sum(slots, row, comp)) > 1e-12:
                    raise datafiles.entry_stop("direct sum T[%d] of row %d %s" % (idx, row, comp),
                                               datafiles.statement(idx))
    # links 14 and 15: the holders of rows 60 to 64 against rows of
    # E - Z_B Y_B + Z_B Y_B (the chain sum and the direct sums apart), with
    # the sign each is stored with, and a against its definition
    zbs, zbm = (w[408], w[409]), (w[410], w[411])
    ybs, ybm = (w[412], w[413]), (w[414], w[415])
    holders = {60: ((4297, 1), (4304, 1), (4320, 1), (4311, 1), (4327, 1), (4323, 1), 4329),
               61: ((4389, -1), (4384, 1), (4395, -1), (4380, -1), (4401, -1), (4397, -1), 4403),
               62: ((4450, 1), (4452, 1), (4458, 1), (4454, 1), (4463, 1), (4460, 1), 4465),
               63: ((4508, -1), (4506, -1), (4514, -1), (4510, 1), (4519, -1), (4516, -1), 4521),
               64: ((4563, 1), (4566, 1), (4572, 1), (4568, 1), (4578, 1), (4574, 1), 4580)}
    for row, hs in holders.items():
        p_, imag_row = (row - 60) // 2, (row - 60) % 2
        n = []
        for q in range(3):
            for imag_col in (0, 1):
                own = 1.0 if (q == p_ and imag_col == imag_row) else 0.0
                idx, sign = hs[2 * q + imag_col]
                # the chain part and the direct part cancel: value = own
                if abs(sign * T[idx] - own) > 1e-12:
                    raise datafiles.entry_stop("row %d holder T[%d] is %r" % (row, idx, T[idx]), datafiles.statement(idx))
                n.append(sign * T[idx])
        a = w[441] * n[0] - w[440] * n[1] + w[443] * n[2] - w[442] * n[3] + w[443] * n[4] - w[442] * n[5]
        if abs(T[hs[6]] - a) > 1e-12:
            raise datafiles.entry_stop("row %d: a (T[%d]) is %r, not %r" % (row, hs[6], T[hs[6]], a),
                                       datafiles.statement(hs[6]))
    # the chain sums alone: with the direct sums (flag tests of the direct
    # part) taken out, the holders are the rows of E - K_B
    flags_b = [k for k in range(4290, 4624) if temps[k][0] == 'guard' and temps[k][1] == 384]
    T3 = list(T)
    for k in flags_b:
        T3[k] = 0.0
    for k in range(4290, 4624):
        if k not in flags_b and k in temps:
            T3[k] = evaluate(temps[k], w, T3) if not (temps[k][0] == '-' and False) else 0
    # T[4574] holds its direct sum inside: take it out by hand
    T3[4574] = evaluate(parse('T[4298] + T[4298] - T[4303] - T[4303] + T[4300] - T[4301]'), w, T3)
    for row, hs in holders.items():
        p_, imag_row = (row - 60) // 2, (row - 60) % 2
        for q in range(3):
            total = (0.0, 0.0)
            for m in range(3):
                pr = cmul(zbs if m == p_ else zbm, ybs if m == q else ybm)
                total = (total[0] + pr[0], total[1] + pr[1])
            for imag_col in (0, 1):
                own = 1.0 if (q == p_ and imag_col == imag_row) else 0.0
                # real form of E - K: (re, re) -Re, (re, im) +Im, (im, re) -Im, (im, im) -Re
                if not imag_row:
                    want = own - total[0] if not imag_col else total[1]
                else:
                    want = -total[1] if not imag_col else own - total[0]
                idx, sign = hs[2 * q + imag_col]
                if abs(sign * T3[idx] - want) > 1e-12:
                    raise datafiles.entry_stop("row %d chain holder T[%d] is %r, not %r" % (row, idx, sign * T3[idx], want),
                                               datafiles.statement(idx))
    # T[1122] lacks Rs x (-Bs) and one Rm x (-Bm) of VELTUS3_VIRP_S3_1
    partial_im = w1[1] - w[104] * w[375] - w[106] * w[377]
    if abs(T[1122] - partial_im) > 1e-12:
        raise datafiles.entry_stop("T[1122] is %r, not %r" % (T[1122], partial_im), datafiles.statement(1122))


def check_link_8():
    """The factors of load R_VEMD (link 8) against central differences of
    the torn load relations, at fixed Vo, on a random bus voltage."""
    if not all(k in temps for k in range(2662, 2874)):
        return
    rnd = random.Random(11)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    w[118] = 1.0
    alpha, beta, po, qo, vo = w[2440], w[2441], w[2448], w[2449], w[2464]
    wg, wd = rnd.uniform(0.8, 1.2), rnd.uniform(0.8, 1.2)
    a_re, a_im = -0.4999999999999998, 0.8660254037844387

    def torn(v):
        # v: V[1].re, V[1].im, V[2].re, V[2].im, V[3].re, V[3].im
        v1, v2, v3 = complex(v[0], v[1]), complex(v[2], v[3]), complex(v[4], v[5])
        a = complex(a_re, a_im)
        pos = v1 + a * v2 + a * a * v3
        A, B = pos.real, pos.imag
        m9 = (A * A + B * B) * 0.1111111111111111
        mag = m9 ** 0.5
        P = (mag / vo) ** alpha * po * wg
        Q = (mag / vo) ** beta * qo * wd
        return A, B, m9, mag, P, Q

    def g_h(v):
        A, B, m9, mag, P, Q = torn(v)
        return (0.1111111111111111 / m9 * (P * A + Q * B), -0.1111111111111111 / m9 * (P * B - Q * A), mag)

    v = [rnd.uniform(-1.0, 1.0) for _ in range(6)]
    A, B, m9, mag, P, Q = torn(v)
    T = [float('nan')] * 19740
    for k, value in ((375, A), (378, B), (379, m9), (380, mag / vo), (381, 1.0 / vo), (382, wg), (383, P),
                     (385, wd), (386, Q), (388, P * A + Q * B), (391, m9), (392, 1.0 / m9), (402, P * B - Q * A)):
        T[k] = value
    for k in range(2662, 2874):
        T[k] = evaluate(temps[k], w, T)
    # column -> (component, F, G, H, weight of F in dV)
    columns = {108: (5, 2686, 2701, 2707, 0.5), 114: (2, 2720, 2731, 2737, 0.5), 115: (4, 2743, 2752, 2756, 0.5),
               116: (0, 2759, 2766, 2770, 0.1111111111111111), 117: (3, 2776, 2785, 2789, 0.5),
               118: (1, 2792, 2798, 2802, 0.1111111111111111)}
    h = 1e-6
    for col, (c, f, g, hh, weight) in columns.items():
        up, down = list(v), list(v)
        up[c] += h
        down[c] -= h
        gu, hu, mu = g_h(up)
        gd, hd, md = g_h(down)
        for name, got, want in (('F', weight * T[f], (mu - md) / (2 * h)), ('G', T[g], (gu - gd) / (2 * h)),
                                ('H', T[hh], (hu - hd) / (2 * h))):
            if abs(got - want) > 1e-6 * max(1.0, abs(want)):
                raise datafiles.entry_stop("R_VEMD column %d: %s is %r, not %r" % (col, name, got, want),
                                           [{"F": f, "G": g, "H": hh}[name]])
    # dP and dQ times Vo: the powers' derivatives with respect to the ratio V/Vo
    dP = po * wg * alpha * (mag / vo) ** (alpha - 1.0) * vo
    dQ = qo * wd * beta * (mag / vo) ** (beta - 1.0) * vo
    for k, want in ((2677, dP), (2675, dQ), (2678, A * dQ - B * dP), (2680, A * dP + B * dQ),
                    (2688, 1.0 / (vo * vo)), (2700, 1.0 / (m9 * m9))):
        if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
    # the flag-guarded elements of Z*Y of line RD, in real form
    zs, zm = complex(w[142], w[143]), complex(w[144], w[145])
    ys, ym = complex(w[146], w[147]), complex(w[148], w[149])

    def zy(p, q):
        return sum((zs if l == p else zm) * (ys if l == q else ym) for l in range(3))
    for k, want in ((2804, zy(0, 1).imag), (2805, zy(0, 0).imag), (2806, -zy(0, 2).real), (2807, -zy(0, 0).real),
                    (2808, zy(0, 2).imag), (2809, -zy(0, 1).real), (2842, -zy(0, 2).imag),
                    (2843, -zy(0, 0).imag), (2844, -zy(0, 1).imag)):
        if abs(T[k] - want) > 1e-12:
            raise datafiles.entry_stop("T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))



def check_row_17_tail():
    """Row 17's TIRKOS3 and VELTUS3 voltage columns of link 8 against the
    complex shunt terms -Im of phase 3 of Z_VD (Y_J (1 + Z_TV Y_TV) + Y_TV) e
    and -Z_VD (Y_VD + Y_VR + Y_VM + Y_VJ) e, with the junction sums, pair and
    levers of links 6 and 7 set to their meaning; the load terms are the
    row's R S c lever F + 6 y G + 3 x H."""
    rnd = random.Random(23)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(874)] + [float('nan')] * 18866
    for k in sorted(temps):
        if k < 1874:
            T[k] = evaluate(temps[k], w, T)

    def line_matrix(s, m):
        return [[s if i == j else m for j in range(3)] for i in range(3)]

    def shunt(line):
        flag, gs, bs, gm, bm = SHUNT_LINES[line]
        return line_matrix(complex(w[gs], w[bs]), complex(w[gm], w[bm]))

    def mul(a, b):
        return [[sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)] for i in range(3)]

    def add(*ms):
        return [[sum(m[i][j] for m in ms) for j in range(3)] for i in range(3)]

    z_vd = line_matrix(complex(w[104], w[105]), complex(w[106], w[107]))
    z_tv = line_matrix(complex(w[440], w[441]), complex(w[442], w[443]))
    y_tv = shunt('TV')
    y_j = add(shunt('VJ'), shunt('TV'), line_matrix(complex(w[412], w[413]), complex(w[414], w[415])))
    m = mul(z_vd, y_j)
    for name, value in (('S1', -m[2][0].imag), ('S2', -m[2][0].real), ('S3', -m[2][1].real), ('S4', -m[2][1].imag),
                        ('S5', -m[2][2].real), ('S6', -m[2][2].imag)):
        T[ROW17_S[name]] = value
    for k in (ROW17_X, ROW17_Y, ROW17_T_LEVER, ROW17_V_LEVER):
        T[k] = rnd.uniform(-1.0, 1.0)
    T[ROW17_V_Y] = w[107] - 0.8660254037844386 * w[106]
    T[2353], T[2360], T[2377] = w[106] * T[1700], w[106] * T[1724], w[106] * T[1776]
    T[2354], T[2361], T[2378], T[2383] = 3.0 * T[2353], 3.0 * T[2360], 3.0 * T[2377], 3.0 * w[106] * T[1796]
    for k in range(2624, 2662):
        T[k] = evaluate(temps[k], w, T)
    one = line_matrix(1.0, 0.0)
    tirkos = {339: (0.5, 1646, 1657, 1662), 340: (0.5, 1666, 1675, 1678), 345: (0.5, 1729, 1738, 1741),
              346: (0.1111111111111111, 1750, 1757, 1760)}
    veltus = {343: (0.5, 1687, 1696, 1700), 344: (0.5, 1707, 1718, 1724), 349: (0.1111111111111111, 1765, 1772, 1776),
              350: (0.5, 1783, 1792, 1796)}
    for col, (last, rest) in sorted(ROW17_REST.items()):
        phase, imag = V_COMPONENT[col]
        e = [0.0, 0.0, 0.0]
        e[phase] = 1j if imag else 1.0
        if col in tirkos:
            c, f, g, h = tirkos[col]
            shunt_sum = add(mul(y_j, add(one, mul(z_tv, y_tv))), y_tv)
            load = (T[33] * T[1543] * c * (T[ROW17_T_LEVER] * T[f]) + 6.0000000000000036 * T[ROW17_Y] * T[g]
                    + 3.0 * T[ROW17_X] * T[h])
        else:
            c, f, g, h = veltus[col]
            shunt_sum = add(shunt('VD'), shunt('VR'), shunt('VM'), shunt('VJ'))
            load = (T[64] * T[1584] * c * T[ROW17_V_LEVER] * T[f] + 6.0000000000000036 * T[ROW17_V_Y] * T[g]
                    + 3.0 * w[106] * T[h])
        d = mul(z_vd, shunt_sum)
        want = -sum(d[2][j] * e[j] for j in range(3)).imag + load
        got = T[last] + sum(s * evaluate(parse(t), w, T) for s, t in rest)
        if abs(got - want) > 1e-12 * max(1.0, abs(want)):
            raise datafiles.entry_stop("row 17, column %d: %r, not %r" % (col, got, want),
                                       [last] + sum((datafiles.temporaries(t) for _, t in rest), []))
