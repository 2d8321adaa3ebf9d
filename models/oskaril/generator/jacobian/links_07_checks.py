"""Link 7's voltage pairs and columns of the network Jacobian chain, for
generate_chunks_01_18.py, and the checks of the derived values against the
real form of Z*Y at random slot values (the generator refuses to write a
group that fails)."""
import random

from links_01_04_12_18 import FIRST, SIZE, evaluate, parse, store, temps
from links_06_08 import SHUNT_LINES, V_FGH, VD_Z, product_text, signed_sum, stored_products, switched_values
from assembly_network import own_unit
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)


def rest_reads(rest):
    """The temporaries the terms an entry leaves to the assembly read."""
    return sum((datafiles.temporaries(t) for _, t in rest), [])


# ---------------------------------------------------------------------------
# Checks of the derived values against the real form of Z*Y, at random
# slot values (the generator refuses to write a group that fails).

# ---------------------------------------------------------------------------
# Row 16's M_OKUS3 voltage pairs of link 7 (columns 314, 315, 316, 320, 321)
# in column 311's form: the load term (lever T[2453] times F, 6 y G) with the
# first shunt product, then minus 3 Xm H, which row 16 shares with row 14
# (both have x = -Xm), and five more shunt products; the assembly adds the
# other six. Row 14's 3 Xm H products stand in link 5 as column 311's does
# (T[2114]): second of a three-temporary group, third of column 315's four.
# The shunt products are those of Re of phase 3 of
# -Z_VD (Y_VELTUS3_M_OKUS3_1 + Y_HESPOS3_M_OKUS3_1) e, lines alternating.
M_LINES = {'HM': (308, 330, 331, 332, 333), 'VM': SHUNT_LINES['VM']}
M_COMPONENT = {311: (2, False), 314: (1, False), 315: (0, True), 316: (2, True), 320: (1, True), 321: (0, False)}
# column -> (first index, c, F, G, H, row 14's 3 Xm H)
ROW16_M = {314: (2457, 0.5, 1439, 1449, 1455, 2119), 315: (2459, 0.1111111111111111, 1460, 1467, 1471, 2123),
           316: (2461, 0.5, 1479, 1487, 1491, 2126), 320: (2463, 0.5, 1499, 1507, 1511, 2129),
           321: (2465, 0.1111111111111111, 1514, 1521, 1525, 2132)}
ROW16_M_REST = {}   # column -> signed terms the assembly adds to the pair's second temporary


def row16_m_shunt_terms(col):
    """Signed products (sign, flag, z slot, shunt slot) of Re of phase 3 of
    -Z_VD (Y_VM + Y_HM) e for the unit e of M_OKUS3 column col."""
    m, imag_col = M_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 2 else (VD_Z[2], VD_Z[3])
        for line in ('HM', 'VM'):
            flag, gs, bs, gm, bm = M_LINES[line]
            gy, by = (gs, bs) if l == m else (gm, bm)
            if imag_col:
                terms += [(1, flag, rz, by), (1, flag, xz, gy)]
            else:
                terms += [(-1, flag, rz, gy), (1, flag, xz, by)]
    return terms


def row16_m_pairs():
    values, products = switched_values(), stored_products()
    for col in sorted(ROW16_M):
        k, c, f, g, h, h14 = ROW16_M[col]
        store(h14, '3.0 × w[107] × T[%d]' % h, 'link 5, row 14, column %d: 3 Xm H of load M_OKUD' % col)
        signed = [product_text(flag, s, z, slot, values, products)
                  for s, flag, z, slot in row16_m_shunt_terms(col)]
        stored = [i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t]
        lead = next(i for i in stored if signed[i][0] > 0)
        run = [i for i in stored if i != lead][:5]
        rest = [signed[i] for i in range(len(signed)) if i != lead and i not in run]
        store(k, 'T[94] × T[1407] × %r × T[2453] × T[%d] + %s + 6.0000000000000036 × T[2429] × T[%d]'
              % (c, f, signed[lead][1], g), 'link 7, row 16, column %d: load term and first shunt product' % col)
        store(k + 1, signed_sum('T[%d] − T[%d]' % (k, h14), [signed[i] for i in run]),
              'link 7, row 16, column %d: the entry less the assembly\'s terms %s' % (col, signed_sum('', rest).strip()))
        ROW16_M_REST[col] = rest


row16_m_pairs()


def check_row16_m_pairs():
    """Each pair's second temporary plus the assembly's terms against Re of
    phase 3 of -Z_VD (Y_VM + Y_HM) e plus the load term, with the shunt
    switches on, at 0.0 and at -0.0 (then the load term bit for bit)."""
    rnd = random.Random(47)
    for flags in ((None, None), (0.0, 0.0), (-0.0, 0.0), (0.0, float('nan'))):
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        for slot, flag in zip((270, 308), flags):
            if flag is not None:
                w[slot] = flag
        T = [rnd.uniform(0.3, 1.7) for _ in range(2460)] + [float('nan')] * 17280
        for k in sorted(temps):
            if 874 <= k < 2374 and k not in (2453, 2429):
                try:
                    T[k] = evaluate(temps[k], w, T)
                except Exception:
                    T[k] = float('nan')

        def line_y(line):
            flag, gs, bs, gm, bm = M_LINES[line]
            if w[flag] == 0.0:
                return [[0j] * 3 for _ in range(3)]
            return [[complex(w[gs], w[bs]) if i == j else complex(w[gm], w[bm]) for j in range(3)] for i in range(3)]
        y = [[a + b for a, b in zip(ra, rb)] for ra, rb in zip(line_y('HM'), line_y('VM'))]
        z3 = [complex(w[106], w[107]), complex(w[106], w[107]), complex(w[104], w[105])]
        for col in sorted(ROW16_M):
            k, c, f, g, h, h14 = ROW16_M[col]
            m, imag_col = M_COMPONENT[col]
            e = 1j if imag_col else 1.0
            shunt = -sum(z3[l] * y[l][m] * e for l in range(3)).real
            load = T[94] * T[1407] * c * T[2453] * T[f] + 6.0000000000000036 * T[2429] * T[g] \
                + 3.0 * (-w[107]) * T[h]
            for j in (h14, k, k + 1):
                T[j] = evaluate(temps[j], w, T)
            got = T[k + 1]
            for s, t in ROW16_M_REST[col]:
                got += s * evaluate(parse(t), w, T)
            want = shunt + load
            if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
                raise datafiles.entry_stop("row 16, M_OKUS3 column %d is %r, not %r" % (col, got, want),
                                           [k + 1] + rest_reads(ROW16_M_REST[col]) + [94, 1407, 2453, f, 2429, g, h])
            if flags[0] is not None and flags[0] == 0.0 and flags[1] == 0.0:
                ref = T[94] * T[1407] * c * T[2453] * T[f] + 0.0 + 6.0000000000000036 * T[2429] * T[g] \
                    - 3.0 * w[107] * T[h]
                if T[k + 1] != ref:
                    raise datafiles.entry_stop("row 16, M_OKUS3 column %d with the switches off is %r" % (col, T[k + 1]),
                                               [k + 1, k, h14])


# Row 17's M_OKUS3 voltage pairs of link 7 (columns 311 to 321) in row 16's
# form with the imaginary part of phase 3, lever T[2589] and y = T[2571];
# x = Rm as in row 15, whose 3 Rm H products it shares. Row 15's stand in
# link 6 where row 14's do (T[2294] for column 311 as T[2114]).
# column -> (first index, c, F, G, H, row 15's 3 Rm H)
ROW17_M = {311: (2590, 0.5, 1405, 1419, 1425, 2294), 314: (2593, 0.5, 1439, 1449, 1455, 2298),
           315: (2595, 0.1111111111111111, 1460, 1467, 1471, 2302), 316: (2597, 0.5, 1479, 1487, 1491, 2305),
           320: (2599, 0.5, 1499, 1507, 1511, 2308), 321: (2601, 0.1111111111111111, 1514, 1521, 1525, 2311)}
ROW17_M_REST = {}


def row17_m_shunt_terms(col):
    """Signed products (sign, flag, z slot, shunt slot) of Im of phase 3 of
    -Z_VD (Y_VM + Y_HM) e for the unit e of M_OKUS3 column col."""
    m, imag_col = M_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 2 else (VD_Z[2], VD_Z[3])
        for line in ('HM', 'VM'):
            flag, gs, bs, gm, bm = M_LINES[line]
            gy, by = (gs, bs) if l == m else (gm, bm)
            if imag_col:
                terms += [(-1, flag, rz, gy), (1, flag, xz, by)]
            else:
                terms += [(-1, flag, rz, by), (-1, flag, xz, gy)]
    return terms


def m_pairs(row, table, lever, y, x_text, x_sign, shunt_terms, rest_out, h_link):
    values, products = switched_values(), stored_products()
    for col in sorted(table):
        k, c, f, g, h, hx = table[col]
        store(hx, '3.0 × %s × T[%d]' % (x_text, h), 'link %d, row %d, column %d: 3 %s H of load M_OKUD'
              % (h_link, row - 2, col, 'Xm' if x_text == 'w[107]' else 'Rm'))
        signed = [product_text(flag, s, z, slot, values, products) for s, flag, z, slot in shunt_terms(col)]
        stored = [i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t]
        lead = next(i for i in stored if signed[i][0] > 0)
        run = [i for i in stored if i != lead][:5]
        rest = [signed[i] for i in range(len(signed)) if i != lead and i not in run]
        store(k, 'T[94] × T[1407] × %r × T[%d] × T[%d] + %s + 6.0000000000000036 × T[%d] × T[%d]'
              % (c, lever, f, signed[lead][1], y, g),
              'link 7, row %d, column %d: load term and first shunt product' % (row, col))
        store(k + 1, signed_sum('T[%d] %s T[%d]' % (k, '+' if x_sign > 0 else '−', hx), [signed[i] for i in run]),
              'link 7, row %d, column %d: the entry less the assembly\'s terms %s'
              % (row, col, signed_sum('', rest).strip()))
        rest_out[col] = rest


m_pairs(17, ROW17_M, 2589, 2571, 'w[106]', 1, row17_m_shunt_terms, ROW17_M_REST, 6)


def check_row17_m_pairs():
    """As check_row16_m_pairs, with Im of phase 3 and x = Rm."""
    rnd = random.Random(53)
    for flags in ((None, None), (0.0, 0.0), (-0.0, 0.0), (0.0, float('nan'))):
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        for slot, flag in zip((270, 308), flags):
            if flag is not None:
                w[slot] = flag
        T = [rnd.uniform(0.3, 1.7) for _ in range(2610)] + [float('nan')] * 17130
        for k in sorted(temps):
            if 874 <= k < 2374:
                try:
                    T[k] = evaluate(temps[k], w, T)
                except Exception:
                    T[k] = float('nan')

        def line_y(line):
            flag, gs, bs, gm, bm = M_LINES[line]
            if w[flag] == 0.0:
                return [[0j] * 3 for _ in range(3)]
            return [[complex(w[gs], w[bs]) if i == j else complex(w[gm], w[bm]) for j in range(3)] for i in range(3)]
        y = [[a + b for a, b in zip(ra, rb)] for ra, rb in zip(line_y('HM'), line_y('VM'))]
        z3 = [complex(w[106], w[107]), complex(w[106], w[107]), complex(w[104], w[105])]
        for col in sorted(ROW17_M):
            k, c, f, g, h, hx = ROW17_M[col]
            m, imag_col = M_COMPONENT[col]
            e = 1j if imag_col else 1.0
            shunt = -sum(z3[l] * y[l][m] * e for l in range(3)).imag
            load = T[94] * T[1407] * c * T[2589] * T[f] + 6.0000000000000036 * T[2571] * T[g] + 3.0 * w[106] * T[h]
            for j in (hx, k, k + 1):
                T[j] = evaluate(temps[j], w, T)
            got = T[k + 1]
            for s, t in ROW17_M_REST[col]:
                got += s * evaluate(parse(t), w, T)
            want = shunt + load
            if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
                raise datafiles.entry_stop("row 17, M_OKUS3 column %d is %r, not %r" % (col, got, want),
                                           [k + 1] + rest_reads(ROW17_M_REST[col]) + [94, 1407, 2589, f, 2571, g, h])
            if flags[0] is not None and flags[0] == 0.0 and flags[1] == 0.0:
                ref = T[94] * T[1407] * c * T[2589] * T[f] + 0.0 + 6.0000000000000036 * T[2571] * T[g] \
                    + 3.0 * w[106] * T[h]
                if T[k + 1] != ref:
                    raise datafiles.entry_stop("row 17, M_OKUS3 column %d with the switches off is %r" % (col, T[k + 1]),
                                               [k + 1, k, hx])


# VELTUS3 voltage columns of rows 16 and 17 in link 7, in column 330's form
# (T[2475] to T[2479]): the load term (lever times F) with the first shunt
# product, 6 y G, then runs of six: minus 3 Xm H of row 14 (row 16) or plus
# 3 Rm H of row 15 (row 17), and the stored shunt products of the row's
# component of -Z_VD (s Y_VD + Y_VR + Y_VM + Y_VJ) e; the assembly adds the
# rest and -1 for the row's own component. Rows 14 and 15 form x H and 3 x H
# of a VELTUS3 column where column 343 does (T[2174], T[2175]): after the
# load term and 6 y G, before the runs.
V_BUS = {330: (2, True), 337: (0, True), 343: (2, False), 344: (1, False), 349: (0, False), 350: (1, True)}
# row 14's (x H, 3 x H) per column, and row 15's; 343's and 349's stand already
ROW14_V_XH = {330: 2145, 337: 2152, 343: 2174, 344: 2181, 349: 2196, 350: 2203}
ROW15_V_XH = {330: 2324, 337: 2331}
# row -> {column: (first index, number of temporaries)}
V_ROWS = {16: {337: (2480, 5), 343: (2499, 4), 344: (2503, 5), 349: (2518, 5), 350: (2523, 5)},
          17: {330: (2609, 4), 337: (2613, 5)}}
V_REST = {}   # (row, column) -> signed terms the assembly adds


def v_shunt_terms(row, col):
    """Signed products (sign, flag, z slot, shunt slot) of the row's part of
    phase 3 of -Z_VD Y_line e, over the four lines at VELTUS3."""
    m, imag_col = V_BUS[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 2 else (VD_Z[2], VD_Z[3])
        for line in ('VD', 'VR', 'VM', 'VJ'):
            flag, gs, bs, gm, bm = SHUNT_LINES[line]
            gy, by = (gs, bs) if l == m else (gm, bm)
            if row == 16:
                terms += [(1, flag, rz, by), (1, flag, xz, gy)] if imag_col else \
                    [(-1, flag, rz, gy), (1, flag, xz, by)]
            else:
                terms += [(-1, flag, rz, gy), (1, flag, xz, by)] if imag_col else \
                    [(-1, flag, rz, by), (-1, flag, xz, gy)]
    return terms


def v_columns():
    for col, k in sorted(ROW14_V_XH.items()):
        if k not in temps:
            store(k, 'w[107] × T[%d]' % V_FGH[col][3], 'link 6, row 14, column %d: Xm H of load VELTUD' % col)
            store(k + 1, '3.0 × T[%d]' % k, 'link 6, row 14, column %d: 3 Xm H of load VELTUD' % col)
    for col, k in sorted(ROW15_V_XH.items()):
        store(k, 'w[106] × T[%d]' % V_FGH[col][3], 'link 6, row 15, column %d: Rm H of load VELTUD' % col)
        store(k + 1, '3.0 × T[%d]' % k, 'link 6, row 15, column %d: 3 Rm H of load VELTUD' % col)
    values, products = switched_values(), stored_products()
    for row in (16, 17):
        lever, y, xh, sign = (2474, 2429, ROW14_V_XH, '−') if row == 16 else (2608, 2571, ROW15_V_XH, '+')
        for col, (k, n) in sorted(V_ROWS[row].items()):
            c, f, g, h = V_FGH[col]
            signed = [product_text(flag, s, z, slot, values, products) for s, flag, z, slot in v_shunt_terms(row, col)]
            stored = [i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t]
            lead = next(i for i in stored if signed[i][0] > 0)
            order = [i for i in stored if i != lead]
            store(k, 'T[64] × T[1584] × %r × T[%d] × T[%d] + %s' % (c, lever, f, signed[lead][1]),
                  'link 7, row %d, column %d: load term and first shunt product' % (row, col))
            store(k + 1, '6.0000000000000036 × T[%d] × T[%d]' % (y, g))
            used = [lead]
            take = order[:4]
            used += take
            text = signed_sum('T[%d] + T[%d] %s T[%d]' % (k, k + 1, sign, xh[col] + 1), [signed[i] for i in take])
            for j in range(k + 2, k + n):
                if j > k + 2:
                    take = [i for i in order if i not in used][:6]
                    used += take
                    text = signed_sum('T[%d]' % (j - 1), [signed[i] for i in take])
                rest = [signed[i] for i in range(len(signed)) if i not in used]
                if own_unit(row, col):
                    rest.append((own_unit(row, col), '1.0'))
                store(j, text, 'link 7, row %d, column %d: the entry less the assembly\'s terms %s'
                      % (row, col, signed_sum('', rest).strip()) if j == k + n - 1 else None)
            V_REST[(row, col)] = rest


v_columns()


def check_v_columns():
    """Each VELTUS3 column's last temporary plus the assembly's terms against
    the row's part of phase 3 of complex -e - Z_VD (s Y_VD + Y_VR + Y_VM +
    Y_VJ) e plus the load term, with all four switches on and off."""
    rnd = random.Random(59)
    for off in (None, 0.0, -0.0):
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        if off is not None:
            for line in ('VD', 'VR', 'VM', 'VJ'):
                w[SHUNT_LINES[line][0]] = off
        T = [rnd.uniform(0.3, 1.7) for _ in range(2620)] + [float('nan')] * 17120
        for k in sorted(temps):
            if 874 <= k < 2374:
                try:
                    T[k] = evaluate(temps[k], w, T)
                except Exception:
                    T[k] = float('nan')
        y = [[0j] * 3 for _ in range(3)]
        for line in ('VD', 'VR', 'VM', 'VJ'):
            flag, gs, bs, gm, bm = SHUNT_LINES[line]
            if w[flag] != 0.0:
                for i in range(3):
                    for j in range(3):
                        y[i][j] += complex(w[gs], w[bs]) if i == j else complex(w[gm], w[bm])
        z3 = [complex(w[106], w[107]), complex(w[106], w[107]), complex(w[104], w[105])]
        for row in (16, 17):
            lever, yy, x = (2474, 2429, -w[107]) if row == 16 else (2608, 2571, w[106])
            for col, (k, n) in sorted(V_ROWS[row].items()):
                c, f, g, h = V_FGH[col]
                m, imag_col = V_BUS[col]
                e = 1j if imag_col else 1.0
                d = -sum(z3[l] * y[l][m] * e for l in range(3)) - (e if m == 2 else 0.0)
                shunt = d.real if row == 16 else d.imag
                load = T[64] * T[1584] * c * T[lever] * T[f] + 6.0000000000000036 * T[yy] * T[g] + 3.0 * x * T[h]
                for j in range(k, k + n):
                    T[j] = evaluate(temps[j], w, T)
                got = T[k + n - 1]
                for s, t in V_REST[(row, col)]:
                    got += s * evaluate(parse(t), w, T)
                if not abs(got - (shunt + load)) <= 1e-12 * max(1.0, abs(shunt + load)):
                    raise datafiles.entry_stop("row %d, VELTUS3 column %d is %r, not %r" % (row, col, got, shunt + load),
                                               [k + n - 1] + rest_reads(V_REST[(row, col)]) + [64, 1584, lever, f, yy, g, h])


# Rows 14 and 15's M_OKUS3 voltage columns after column 311 (links 5 and 6)
# and row 15's column 311, in the form of row 14's column 311 (T[2110] to
# T[2115]): a group of three is the load term with the first shunt product,
# 3 x H and the entry less the assembly's terms; a group of four opens with
# a sum of two shunt products that the load term adds in its place.
def mokus_shunt_terms(p, imag_row, col):
    """Signed products (sign, flag, z slot, shunt slot) of the row's part of
    phase p + 1 of -Z_VD (Y_VM + Y_HM) e for the unit e of column col."""
    m, imag_col = M_COMPONENT[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == p else (VD_Z[2], VD_Z[3])
        for line in ('HM', 'VM'):
            flag, gs, bs, gm, bm = M_LINES[line]
            gy, by = (gs, bs) if l == m else (gm, bm)
            if not imag_row:
                terms += [(1, flag, rz, by), (1, flag, xz, gy)] if imag_col else \
                    [(-1, flag, rz, gy), (1, flag, xz, by)]
            else:
                terms += [(-1, flag, rz, gy), (1, flag, xz, by)] if imag_col else \
                    [(-1, flag, rz, by), (-1, flag, xz, gy)]
    return terms


# row -> (phase, imaginary, lever, y, sign of 3 x H, 3 x H table, groups:
# column -> (first index, size))
M_ROWS = {14: (1, False, 2112, 2079, -1, ROW16_M, {314: (2118, 3), 315: (2121, 4), 316: (2125, 3),
                                                    320: (2128, 3), 321: (2131, 3)}),
          15: (1, True, 2292, 2257, 1, ROW17_M, {311: (2290, 6), 314: (2297, 3), 315: (2300, 4), 316: (2304, 3),
                                                  320: (2307, 3), 321: (2310, 3)})}
M_REST = {}


def mokus_groups():
    store(2291, '(-0.3333333333333333 × T[1401]) × w[106]', 'link 6, row 15: M_OKUD lever, P part')
    store(2292, 'T[2291] − (0.6666666666666671 × T[1402]) × T[2257]')
    values, products = switched_values(), stored_products()
    for row, (p, imag_row, lever, y, xsign, xtab, groups) in sorted(M_ROWS.items()):
        for col, (k, n) in sorted(groups.items()):
            c, f, g, h, hx = xtab[col][1:]
            link = (k - FIRST) // SIZE + 1
            signed = [product_text(flag, s, z, slot, values, products)
                      for s, flag, z, slot in mokus_shunt_terms(p, imag_row, col)]
            stored = [i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t]
            plus = [i for i in stored if signed[i][0] > 0]
            if n == 3:
                lead, used, load_at = signed[plus[0]][1], [plus[0]], k
            else:
                store(k, '%s + %s' % (signed[plus[0]][1], signed[plus[1]][1]),
                      'link %d, row %d, column %d: sum of two shunt products' % (link, row, col))
                lead, used = 'T[%d]' % k, plus[:2]
                load_at = k + 1 if n == 4 else k + 3
            store(load_at, 'T[94] × T[1407] × %r × T[%d] × T[%d] + %s + 6.0000000000000036 × T[%d] × T[%d]'
                  % (c, lever, f, lead, y, g),
                  'link %d, row %d, column %d: load term and first shunt products' % (link, row, col))
            run = [i for i in stored if i not in used][:5]
            used += run
            rest = [signed[i] for i in range(len(signed)) if i not in used]
            store(hx + 1, signed_sum('T[%d] %s T[%d]' % (load_at, '+' if xsign > 0 else '−', hx),
                                     [signed[i] for i in run]),
                  'link %d, row %d, column %d: the entry less the assembly\'s terms %s'
                  % (link, row, col, signed_sum('', rest).strip()))
            M_REST[(row, col)] = rest


mokus_groups()


def check_mokus_groups():
    """Each group's entry plus the assembly's terms against the row's part of
    -Z_VD (Y_VM + Y_HM) e plus the load term, switches on and off."""
    rnd = random.Random(61)
    for flags in ((None, None), (0.0, 0.0), (-0.0, float('nan'))):
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        for slot, flag in zip((270, 308), flags):
            if flag is not None:
                w[slot] = flag
        T = [rnd.uniform(0.3, 1.7) for _ in range(2374)] + [float('nan')] * 17366
        for k in sorted(temps):
            if 874 <= k < 2374:
                try:
                    T[k] = evaluate(temps[k], w, T)
                except Exception:
                    T[k] = float('nan')

        def line_y(line):
            flag, gs, bs, gm, bm = M_LINES[line]
            if w[flag] == 0.0:
                return [[0j] * 3 for _ in range(3)]
            return [[complex(w[gs], w[bs]) if i == j else complex(w[gm], w[bm]) for j in range(3)] for i in range(3)]
        yy = [[a + b for a, b in zip(ra, rb)] for ra, rb in zip(line_y('HM'), line_y('VM'))]
        for row, (p, imag_row, lever, y, xsign, xtab, groups) in sorted(M_ROWS.items()):
            z = [complex(w[104], w[105]) if l == p else complex(w[106], w[107]) for l in range(3)]
            x = -w[107] if row == 14 else w[106]
            for col in groups:
                c, f, g, h, hx = xtab[col][1:]
                m, imag_col = M_COMPONENT[col]
                e = 1j if imag_col else 1.0
                d = -sum(z[l] * yy[l][m] * e for l in range(3))
                want = (d.imag if imag_row else d.real) + T[94] * T[1407] * c * T[lever] * T[f] \
                    + 6.0000000000000036 * T[y] * T[g] + 3.0 * x * T[h]
                got = T[hx + 1]
                for s, t in M_REST[(row, col)]:
                    got += s * evaluate(parse(t), w, T)
                if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
                    raise datafiles.entry_stop("row %d, M_OKUS3 column %d is %r, not %r" % (row, col, got, want),
                                               [hx + 1] + rest_reads(M_REST[(row, col)]) + [94, 1407, lever, f, y, g, h])


# Rows 14 and 15's VELTUS3 voltage columns of link 6 in the form of row 14's
# column 343 (T[2171] to T[2178]): where the group has room, a sum of three
# shunt products first, then the load term adding it (or the first shunt
# product), 6 y G, x H and 3 x H, and runs of six of the stored products of
# the row's part of -Z_VD (Y_VD + Y_VR + Y_VM + Y_VJ) e; the assembly adds the
# rest and -1 for the row's own component. Column 330 keeps its lever
# (T[2140] to T[2142], T[2319] to T[2321]) between the sum and the load term.
# row -> (phase, imaginary, lever, y, x slot, 3 x H sign, x H table,
# groups: column -> (first index, size, opens with a sum))
V14_15 = {14: (1, False, 2142, 2079, 107, -1, ROW14_V_XH,
               {330: (2139, 11, True), 337: (2150, 7, False), 344: (2179, 5, False), 349: (2194, 7, False),
                350: (2201, 7, False)}),
          15: (1, True, 2321, 2257, 106, 1, {**ROW15_V_XH, 343: 2353, 344: 2360},
               {330: (2318, 11, True), 337: (2329, 7, False), 344: (2358, 7, False)})}
V14_15_REST = {}


def v_phase2_terms(imag_row, col):
    m, imag_col = V_BUS[col]
    terms = []
    for l in range(3):
        rz, xz = (VD_Z[0], VD_Z[1]) if l == 1 else (VD_Z[2], VD_Z[3])
        for line in ('VD', 'VR', 'VM', 'VJ'):
            flag, gs, bs, gm, bm = SHUNT_LINES[line]
            gy, by = (gs, bs) if l == m else (gm, bm)
            if not imag_row:
                terms += [(1, flag, rz, by), (1, flag, xz, gy)] if imag_col else \
                    [(-1, flag, rz, gy), (1, flag, xz, by)]
            else:
                terms += [(-1, flag, rz, gy), (1, flag, xz, by)] if imag_col else \
                    [(-1, flag, rz, by), (-1, flag, xz, gy)]
    return terms


def v_phase2_columns():
    store(2319, '(-0.3333333333333333 × T[1575]) × w[106]', 'link 6, row 15: VELTUD lever, P part')
    store(2320, '(0.6666666666666671 × T[1577]) × T[2257]')
    store(2321, 'T[2319] − T[2320]')
    for col, k in ((343, 2353), (344, 2360)):
        store(k, 'w[106] × T[%d]' % V_FGH[col][3], 'link 6, row 15, column %d: Rm H of load VELTUD' % col)
        store(k + 1, '3.0 × T[%d]' % k, 'link 6, row 15, column %d: 3 Rm H of load VELTUD' % col)
    values, products = switched_values(), stored_products()
    for row, (p, imag_row, lever, y, xs, xsign, xh, groups) in sorted(V14_15.items()):
        for col, (k, n, opens) in sorted(groups.items()):
            c, f, g, h = V_FGH[col]
            signed = [product_text(flag, s, z, slot, values, products) for s, flag, z, slot in v_phase2_terms(imag_row, col)]
            stored = [i for i, (s, t) in enumerate(signed) if t.startswith('T[') and ' ' not in t]
            plus = [i for i in stored if signed[i][0] > 0]
            at = k
            if opens:
                store(at, '%s + %s + %s' % tuple(signed[i][1] for i in plus[:3]),
                      'link 6, row %d, column %d: sum of three shunt products' % (row, col))
                lead, used = 'T[%d]' % at, plus[:3]
                at += 4 if col == 330 else 1
            else:
                lead, used = signed[plus[0]][1], plus[:1]
            store(at, 'T[64] × T[1584] × %r × T[%d] × T[%d] + %s' % (c, lever, f, lead),
                  'link 6, row %d, column %d: load term and first shunt products' % (row, col))
            store(at + 1, '6.0000000000000036 × T[%d] × T[%d]' % (y, g))
            if xh[col] != at + 2:
                raise datafiles.entry_stop("row %d, column %d: x H at T[%d]" % (row, col, xh[col]),
                                           " ".join(t for _, t in signed))
            order = [i for i in stored if i not in used]
            take = order[:4]
            used += take
            text = signed_sum('T[%d] + T[%d] %s T[%d]' % (at, at + 1, '+' if xsign > 0 else '−', xh[col] + 1),
                              [signed[i] for i in take])
            last = k + n - 1
            for j in range(at + 4, last + 1):
                if j > at + 4:
                    take = [i for i in order if i not in used][:6]
                    used += take
                    text = signed_sum('T[%d]' % (j - 1), [signed[i] for i in take])
                rest = [signed[i] for i in range(len(signed)) if i not in used]
                if own_unit(row, col):
                    rest.append((own_unit(row, col), '1.0'))
                store(j, text, 'link 6, row %d, column %d: the entry less the assembly\'s terms %s'
                      % (row, col, signed_sum('', rest).strip()) if j == last else None)
            V14_15_REST[(row, col)] = (last, rest)


v_phase2_columns()


def check_v_phase2_columns():
    rnd = random.Random(67)
    for off in (None, 0.0, -0.0):
        w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
        if off is not None:
            for line in ('VD', 'VR', 'VM', 'VJ'):
                w[SHUNT_LINES[line][0]] = off
        T = [rnd.uniform(0.3, 1.7) for _ in range(2374)] + [float('nan')] * 17366
        for k in sorted(temps):
            if 874 <= k < 2374:
                try:
                    T[k] = evaluate(temps[k], w, T)
                except Exception:
                    T[k] = float('nan')
        yy = [[0j] * 3 for _ in range(3)]
        for line in ('VD', 'VR', 'VM', 'VJ'):
            flag, gs, bs, gm, bm = SHUNT_LINES[line]
            if w[flag] != 0.0:
                for i in range(3):
                    for j in range(3):
                        yy[i][j] += complex(w[gs], w[bs]) if i == j else complex(w[gm], w[bm])
        z = [complex(w[106], w[107]), complex(w[104], w[105]), complex(w[106], w[107])]
        for row, (p, imag_row, lever, y, xs, xsign, xh, groups) in sorted(V14_15.items()):
            x = -w[107] if row == 14 else w[106]
            for col in groups:
                c, f, g, h = V_FGH[col]
                m, imag_col = V_BUS[col]
                e = 1j if imag_col else 1.0
                d = -sum(z[l] * yy[l][m] * e for l in range(3)) - (e if m == 1 else 0.0)
                want = (d.imag if imag_row else d.real) + T[64] * T[1584] * c * T[lever] * T[f] \
                    + 6.0000000000000036 * T[y] * T[g] + 3.0 * x * T[h]
                last, rest = V14_15_REST[(row, col)]
                got = T[last]
                for s, t in rest:
                    got += s * evaluate(parse(t), w, T)
                if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
                    raise datafiles.entry_stop("row %d, VELTUS3 column %d is %r, not %r" % (row, col, got, want),
                                               [last] + rest_reads(rest) + [64, 1584, lever, f, y, g, h])
