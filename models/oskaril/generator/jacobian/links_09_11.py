"""Links 9 to 11 of the network Jacobian chain, for generate_chunks_01_18.py:
the end of row 20 and rows 21 to 23 of line R_VEMS3_DWEKAS3_1, rows 42 to
47 of line VELTUS3_M_OKUS3_1 and row 48 of HESPOS3_M_OKUS3_1."""
from links_01_04_12_18 import parse, plain_group, positions, reads, store, temps, to_text
from assembly_network import own_unit
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)


def unit_text(row, col):
    """The line row's own 1 in column col as its entry writes it."""
    return {1: ' + 1.0', -1: ' − 1.0', 0: ''}[own_unit(row, col)]


# ---------------------------------------------------------------------------
# Link 9, T[2874] to T[2958]: the end of row 20 and rows 21 to 23 of line RD
# (R_VEMS3_DWEKAS3_1). An R_VEMS3 voltage column of these rows holds the
# load term S x s(c) x m x F(c), the load-current term a x G(c), the term
# 3 x z' x H(c) (rows 22 and 23 take rows 20 and 21's, whose z' they share)
# and a sum of four of the line's shunt products: the row's component of
# Z times the switched shunt current of the column, without its phase-1
# imaginary and phase-2 real parts (the two torn components of the node
# current, whose change the load terms carry). The DWEKAS3 columns read
# these sums and the direct sums of rows 18 and 19; rows 22 and 23 add the
# phase-3 diagonal and mutual ones they need.

RD_PRODUCTS = {
    ('Rs', 'nBm'): 2668, ('Rs', 'Gm'): 2713, ('Rs', 'Gs'): 2757, ('Rs', 'nBs'): 2790, ('Rs', 'Bm'): 2826,
    ('Rs', 'Bs'): 2833, ('Xs', 'Gm'): 2709, ('Xs', 'Bm'): 2739, ('Xs', 'Bs'): 2772, ('Xs', 'Gs'): 2803,
    ('Xs', 'nBm'): 2816, ('Xs', 'nBs'): 2837, ('Rm', 'nBs'): 2672, ('Rm', 'nBm'): 2708, ('Rm', 'Gm'): 2716,
    ('Rm', 'Gs'): 2738, ('Rm', 'Bm'): 2822, ('Rm', 'Bs'): 2823, ('Xm', 'Gs'): 2666, ('Xm', 'Gm'): 2670,
    ('Xm', 'Bm'): 2712, ('Xm', 'Bs'): 2715, ('Xm', 'nBs'): 2817, ('Xm', 'nBm'): 2820,
}
RD_SLOTS = (118, 142, 143, 144, 145, 146, 147, 148, 149)
# R_VEMS3 voltage columns: component, F, G, H of load R_VEMD
RD_COLUMNS = ((108, '3im', 2686, 2701, 2707), (114, '2re', 2720, 2731, 2737), (115, '3re', 2743, 2752, 2756),
              (116, '1re', 2759, 2766, 2770), (117, '2im', 2776, 2785, 2789), (118, '1im', 2792, 2798, 2802))


def rd_four_terms(row, comp):
    """Signed shunt products (sign, Z name, switched value) of the four-term
    sum of row (18 to 23) and R_VEMS3 voltage component comp: the row's
    component of Z x (Y' e) without the phase-1 imaginary and phase-2 real
    parts of Y' e, negated in the real-part rows."""
    p, imag_row = (row - 18) // 2, (row - 18) % 2
    q, imag_col = int(comp[0]) - 1, comp[1:] == 'im'
    out = []
    for k in range(3):
        z = 's' if k == p else 'm'
        y = 's' if k == q else 'm'
        # Y' e: real and imaginary parts as (sign, G or B)
        u_re, u_im = ((-1, 'B'), (1, 'G')) if imag_col else ((1, 'G'), (1, 'B'))
        parts = []
        if not (k == 1):
            parts.append(('re', u_re))
        if not (k == 0):
            parts.append(('im', u_im))
        for part, (s, g) in parts:
            if imag_row:
                zname, sign = ('R' if part == 'im' else 'X'), s
            else:
                zname, sign = ('R', s) if part == 're' else ('X', -s)
            if not imag_row:
                sign = -sign
            out.append((sign, zname + z, g + y))
    terms = []
    for sign, zname, gname in out:
        if gname[0] == 'B' and sign < 0:
            terms.append((1, zname, 'n' + gname))
        else:
            terms.append((sign, zname, gname))
    while terms[0][0] < 0:
        terms = terms[1:] + terms[:1]
    return terms


def rd_four_sum(row, comp):
    terms = rd_four_terms(row, comp)
    text = 'T[%d]' % RD_PRODUCTS[terms[0][1:]]
    for sign, zname, gname in terms[1:]:
        text += ' %s T[%d]' % ('+' if sign > 0 else '−', RD_PRODUCTS[(zname, gname)])
    return text


def rd_direct(p, q, imag_row, imag_col):
    """(w[118] = 0 ? 0 : -P(r, c)) of line RD in real form, the six products
    in the order of the matrix product."""
    flag, rs, xs, rm, xm, gs, bs, gm, bm = RD_SLOTS
    pairs = []
    for k in range(3):
        r, x = (rs, xs) if k == p else (rm, xm)
        g, b = (gs, bs) if k == q else (gm, bm)
        pairs.append((r, x, g, b))
    if imag_row == imag_col:   # -Re P = X B - R G
        text = ' + '.join('w[%d] × w[%d] − w[%d] × w[%d]' % (x, b, r, g) for r, x, g, b in pairs)
        return '(w[%d] = 0 ? 0 : %s)' % (flag, text)
    text = ' + '.join('w[%d] × w[%d] + w[%d] × w[%d]' % (r, b, x, g) for r, x, g, b in pairs)
    # -(p.re, q.im) = +Im P, -(p.im, q.re) = -Im P
    return '(w[%d] = 0 ? 0 : %s)' % (flag, text if not imag_row else '-(%s)' % text)


RD_FOUR_SUMS = {}
RD_GIVEN_FOUR = {(21, '3im'): 'T[2820] + T[2738] + T[2713] + T[2817]'}


def rd_rows_20_to_23():
    k = [2874]

    def put(text, what):
        store(k[0], text, 'link 9, %s' % what)
        k[0] += 1
        return k[0] - 1

    def four(row, comp, col):
        text = RD_GIVEN_FOUR.get((row, comp)) or rd_four_sum(row, comp)
        RD_FOUR_SUMS[(row, comp)] = put(text, 'row %d: shunt products of column %d' % (row, col))

    def load(row, m, f, col, comp):
        c = '0.1111111111111111' if comp[0] == '1' else '0.5'
        return put('T[392] × T[2688] × %s × T[%d] × T[%d]' % (c, m, f), 'row %d: load term of column %d' % (row, col))

    # row 20, columns 117 (its H term) and 118
    put('3.0 × w[145] × T[2789]', 'row 20: 3 x Xm x H of column 117')
    four(20, '1im', 118)
    load(20, 2853, 2792, 118, '1im')
    put('T[2846] × T[2798]', 'row 20: a x G of column 118')
    put('3.0 × w[145] × T[2802]', 'row 20: 3 x Xm x H of column 118')
    # row 21 (phase 2, imaginary part): x = Rm
    put('0.8660254037844386 × w[144]', 'row 21: 0.8660254037844386 x Rm')
    put('w[143] − T[2879]', 'row 21: a')
    put('0.8660254037844383 × w[144]', 'row 21: column 75, 0.8660254037844383 x Rm')
    put('0.5000000000000003 × w[144]', 'row 21: column 79, 0.5000000000000003 x Rm')
    put('T[2678] × w[144]', 'row 21: Pf x Rm')
    put('-0.3333333333333333 × T[2883]', 'row 21: m, its Pf part')
    put('T[2680] × T[2880]', 'row 21: Qf x a')
    put('T[2884] − 0.6666666666666671 × T[2885]', 'row 21: m')
    h21 = {}
    for col, comp, f, g, h in RD_COLUMNS:
        if col == 109:
            continue
        load(21, 2886, f, col, comp)
        four(21, comp, col)
        if col == 117:
            put('6.0000000000000036 × T[2880] × T[%d]' % g, 'row 21: 6 x a x G of column 117')
            put('w[144] × T[%d]' % h, 'row 21: Rm x H of column 117')
            h21[col] = put('3.0 × T[2907]', 'row 21: 3 x Rm x H of column 117')
        else:
            put('T[2880] × T[%d]' % g, 'row 21: a x G of column %d' % col)
            h21[col] = put('3.0 × w[144] × T[%d]' % h, 'row 21: 3 x Rm x H of column %d' % col)
        if col == 108:
            put('0.4999999999999997 × w[144]', 'row 21: column 109, 0.4999999999999997 x Rm')
    # row 22 (phase 3, real part): x = -Xm, z' = Xm (row 20's H terms)
    put('T[2845] + w[144]', 'row 22: a')
    for col, comp, f, g, h in RD_COLUMNS:
        four(22, comp, col)
        if col == 108:
            put('T[2680] × T[2913]', 'row 22: Qf x a')
            put('T[2851] − 0.6666666666666671 × T[2915]', 'row 22: m')
        load(22, 2916, f, col, comp)
        put('T[2913] × T[%d]' % g, 'row 22: a x G of column %d' % col)
    put(rd_direct(2, 1, 0, 1), 'row 22: direct sum of column 215 (-P of 3.re, 2.im)')
    put(rd_direct(2, 0, 0, 1), 'row 22: direct sum of column 216 (-P of 3.re, 1.im)')
    put(rd_direct(2, 2, 0, 0), 'row 22: direct sum of column 217 (-P of 3.re, 3.re)')
    # row 23 (phase 3, imaginary part): x = Rm, z' = Rm (row 21's H terms)
    put('w[145] − T[2879]', 'row 23: a')
    put('0.6666666666666671 × T[2680] × T[2937]', 'row 23: 0.6666666666666671 x Qf x a')
    put('T[2884] − T[2938]', 'row 23: m')
    for col, comp, f, g, h in RD_COLUMNS:
        load(23, 2939, f, col, comp)
        four(23, comp, col)
        put('T[2937] × T[%d]' % g, 'row 23: a x G of column %d' % col)
    put(rd_direct(2, 2, 1, 0), 'row 23: direct sum of column 217 (-P of 3.im, 3.re)')
    if k[0] != 2959:
        raise ValueError("rows 20 to 23 of line RD end at T[%d]" % (k[0] - 1))


rd_rows_20_to_23()

# Links 9 and 10: the plain groups of lines MURVES3_DWEKAS3_1,
# MURVES3_DWEKAS3_2 and VELTUS3_PELDUS3_1. The plans (row, p-end column,
# term order, partial sums, direct sum) were fitted so that the switched
# values and the direct sums fall on their fixed indices; each row's chain
# sums follow the p-end columns, which come before the n-end ones.
MURVES3_DWEKAS3_1_PLAN = [
    (0, 61, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xs', 'Bm')], 1, True),
    (0, 62, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (1, 'Xs', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm')], 1, True),
    (0, 63, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm')], 1, True),
    (0, 64, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs')], 0, True),
    (0, 65, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (1, 'Xs', 'Bs'), (1, 'Xm', 'Bm')], 1, True),
    (0, 66, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bm')], 1, True),
    (1, 61, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bs')], 0, True),
    (1, 62, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gm')], 0, False),
    (1, 63, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Rs', 'Gs'), (1, 'Rm', 'Gm')], 0, False),
    (1, 64, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], 0, False),
    (1, 65, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Rs', 'Bs'), (1, 'Rm', 'Bm')], 2, True),
    (1, 66, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bm')], 1, True),
    (2, 61, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bs')], 0, False),
    (2, 62, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm')], 0, False),
    (2, 63, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm')], 0, False),
    (2, 64, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs')], 0, False),
    (2, 65, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xs', 'Bm')], 0, False),
    (2, 66, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bm')], 0, False),
    (3, 61, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bs')], 0, False),
    (3, 62, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm')], 0, False),
    (3, 63, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rs', 'Gm')], 0, False),
    (3, 64, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gs')], 0, False),
    (3, 65, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rs', 'Bm')], 0, False),
    (3, 66, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bm')], 0, False),
    (4, 61, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bs')], 0, False),
    (4, 62, [(1, 'Xs', 'Gs'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm')], 0, False),
    (4, 63, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm')], 0, False),
    (4, 64, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs')], 0, False),
    (4, 65, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xm', 'Bm')], 0, False),
    (4, 66, [(1, 'Xs', 'Bs'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bm')], 0, False),
    (5, 61, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs')], 0, True),
    (5, 62, [(1, 'Rs', 'Gs'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gm')], 0, False),
    (5, 63, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rm', 'Gm')], 1, True),
    (5, 64, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gs')], 3, True),
    (5, 65, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rm', 'Bm')], 4, True),
    (5, 66, [(1, 'Rs', 'Bs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bm')], 4, False),
]
MURVES3_DWEKAS3_2_PLAN = [
    (0, 61, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bs')], 1, True),
    (0, 62, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm')], 1, True),
    (0, 63, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm')], 1, True),
    (0, 64, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs')], 0, True),
    (0, 65, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (1, 'Xs', 'Bs'), (1, 'Xm', 'Bm')], 1, True),
    (0, 66, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bm')], 1, True),
    (1, 61, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bs')], 0, True),
    (1, 62, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gm')], 0, False),
    (1, 63, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Rs', 'Gs'), (1, 'Rm', 'Gm')], 0, False),
    (1, 64, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], 0, False),
    (1, 65, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Rs', 'Bs'), (1, 'Rm', 'Bm')], 2, True),
    (1, 66, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bm')], 1, True),
    (2, 61, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bs')], 0, False),
    (2, 62, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm')], 0, False),
    (2, 63, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm')], 0, False),
    (2, 64, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs')], 0, False),
    (2, 65, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xs', 'Bm')], 0, False),
    (2, 66, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bm')], 0, False),
    (3, 61, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bs')], 0, False),
    (3, 62, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm')], 0, False),
    (3, 63, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rs', 'Gm')], 0, False),
    (3, 64, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gs')], 0, False),
    (3, 65, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rs', 'Bm')], 0, False),
    (3, 66, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bm')], 0, False),
    (4, 61, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bs')], 0, False),
    (4, 62, [(1, 'Xs', 'Gs'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm')], 0, False),
    (4, 63, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm')], 0, False),
    (4, 64, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs')], 0, False),
    (4, 65, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xm', 'Bm')], 0, False),
    (4, 66, [(1, 'Xs', 'Bs'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bm')], 0, False),
    (5, 61, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs')], 0, True),
    (5, 62, [(1, 'Rs', 'Gs'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gm')], 0, False),
    (5, 63, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rm', 'Gm')], 1, True),
    (5, 64, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gs')], 3, True),
    (5, 65, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rm', 'Bm')], 4, True),
    (5, 66, [(1, 'Rs', 'Bs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bm')], 4, False),
]
VELTUS3_PELDUS3_1_PLAN = [
    (0, 249, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bm')], 1, True),
    (0, 250, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm')], 1, True),
    (0, 275, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (1, 'Xs', 'Bs'), (1, 'Xm', 'Bm')], 1, True),
    (0, 276, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bs')], 1, True),
    (0, 277, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm')], 1, True),
    (0, 278, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs')], 1, True),
    (1, 249, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bm')], 0, True),
    (1, 250, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gm')], 0, False),
    (1, 275, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Rs', 'Bs'), (1, 'Rm', 'Bm')], 0, True),
    (1, 276, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bs')], 2, True),
    (1, 277, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Rs', 'Gs'), (1, 'Rm', 'Gm')], 0, False),
    (1, 278, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], 0, False),
    (2, 249, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bm')], 0, False),
    (2, 250, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm')], 0, False),
    (2, 275, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xs', 'Bm')], 0, False),
    (2, 276, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bs')], 0, False),
    (2, 277, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm')], 0, False),
    (2, 278, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs')], 0, False),
    (3, 249, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bm')], 0, False),
    (3, 250, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm')], 0, False),
    (3, 275, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rs', 'Bm')], 0, False),
    (3, 276, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bs')], 0, False),
    (3, 277, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rs', 'Gm')], 0, False),
    (3, 278, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gs')], 0, False),
    (4, 249, [(1, 'Xs', 'Bs'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bm')], 0, False),
    (4, 250, [(1, 'Xs', 'Gs'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm')], 0, False),
    (4, 275, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xm', 'Bm')], 0, False),
    (4, 276, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bs')], 4, False),
    (4, 277, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm')], 4, False),
    (4, 278, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs')], 4, False),
    (5, 249, [(1, 'Rs', 'Bs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bm')], 3, True),
    (5, 250, [(1, 'Rs', 'Gs'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gm')], 3, True),
    (5, 275, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rm', 'Bm')], 0, True),
    (5, 276, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs')], 4, False),
    (5, 277, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rm', 'Gm')], 2, True),
    (5, 278, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gs')], 4, False),
]
MD1_SLOTS = (156, 180, 181, 182, 183, 184, 185, 186, 187)
store(2959, '-1.0 × w[183]', 'link 9, MURVES3_DWEKAS3_1: -Xm')
store(2960, '-1.0 × w[181]', 'link 9, MURVES3_DWEKAS3_1: -Xs')
MD1_DIRECT = {2973, 2984, 2989, 2991, 2996, 2999, 3000, 3016, 3019, 3038, 3043, 3048, 3049}
MD1_SUMS, MD1_GUARDS = plain_group(2961, 3059, MD1_SLOTS, (218, 216, 225, 215, 217, 219), (65, 63, 61, 64, 66, 62),
                                   MURVES3_DWEKAS3_1_PLAN, MD1_DIRECT, 'MURVES3_DWEKAS3_1 (rows 24 to 29)')
MD2_SLOTS = (194, 218, 219, 220, 221, 222, 223, 224, 225)
store(3060, '-1.0 × w[221]', 'MURVES3_DWEKAS3_2: -Xm')
store(3061, '-1.0 × w[219]', 'MURVES3_DWEKAS3_2: -Xs')
MD2_DIRECT = {3074, 3085, 3090, 3092, 3097, 3100, 3101, 3117, 3120, 3139, 3144, 3149, 3150}
MD2_SUMS, MD2_GUARDS = plain_group(3062, 3160, MD2_SLOTS, (218, 216, 225, 215, 217, 219), (65, 63, 61, 64, 66, 62),
                                   MURVES3_DWEKAS3_2_PLAN, MD2_DIRECT, 'MURVES3_DWEKAS3_2 (rows 30 to 35)')
VP_SLOTS = (232, 256, 257, 258, 259, 260, 261, 262, 263)
store(3161, '-1.0 × w[259]', 'VELTUS3_PELDUS3_1: -Xm')
store(3162, '-1.0 × w[257]', 'VELTUS3_PELDUS3_1: -Xs')
VP_DIRECT = {3175, 3186, 3191, 3194, 3199, 3202, 3203, 3214, 3218, 3252, 3257, 3262, 3269}
VP_SUMS, VP_GUARDS = plain_group(3163, 3277, VP_SLOTS, (349, 337, 344, 350, 343, 330), (275, 277, 276, 278, 249, 250),
                                 VELTUS3_PELDUS3_1_PLAN, VP_DIRECT, 'VELTUS3_PELDUS3_1 (rows 36 to 41)')
for guards, want in ((MD1_GUARDS, {'Bm': 2961, 'Gm': 2963, 'Bs': 2966, 'Gs': 2969, 'nBs': 2975, 'nBm': 2979}),
                     (MD2_GUARDS, {'Bm': 3062, 'Gm': 3064, 'Gs': 3067, 'Bs': 3071, 'nBs': 3076, 'nBm': 3079}),
                     (VP_GUARDS, {'Bs': 3163, 'Gm': 3165, 'Gs': 3168, 'Bm': 3171, 'nBm': 3177, 'nBs': 3180})):
    if guards != want:
        raise ValueError("switched shunt values at %r, not %r" % (guards, want))
for idx in sorted(MD1_DIRECT | MD2_DIRECT | VP_DIRECT):
    if temps[idx][0] != 'guard':
        raise ValueError("T[%d] is no direct sum" % idx)
# Links 10 and 11 (rows 42 to 48 of lines VELTUS3_M_OKUS3_1 and
# HESPOS3_M_OKUS3_1) follow below; vm_jacobian differentiates those rows
# for their checks. HESPOD's
# G factors (T[1279], ...) belong to -S2/(9 M9), its H factors to
# S1/(9 M9), the reverse of the bus loads; the S x F terms appear only
# with the reference slot holding the bus's own magnitude (U = 1).
# the group of line MURVES3_DWEKAS3_1 begins as written out
for idx, text in ((2961, '(w[156] = 0 ? 0 : w[187])'), (2962, 'w[183] × T[2961]'), (2963, '(w[156] = 0 ? 0 : w[186])'),
                  (2964, 'w[182] × T[2963]'), (2965, 'T[2962] − T[2964]'), (2966, '(w[156] = 0 ? 0 : w[185])'),
                  (2967, 'w[183] × T[2966]'), (2968, 'w[180] × T[2963]'), (2969, '(w[156] = 0 ? 0 : w[184])'),
                  (2970, 'w[182] × T[2969]'), (2971, 'w[181] × T[2961]'),
                  (2972, 'T[2965] + T[2967] − T[2968] − T[2970] + T[2971]'),
                  (2973, '(w[156] = 0 ? 0 : w[181] × w[187] − w[180] × w[186] + w[183] × w[185] − w[182] × w[184] + '
                         'w[183] × w[187] − w[182] × w[186])')):
    if to_text(temps[idx]) != to_text(parse(text)):
        raise ValueError("T[%d] is %s" % (idx, to_text(temps[idx])))


# ---------------------------------------------------------------------------
# Link 10, T[3278] to T[3373]: row 42 of line VELTUS3_M_OKUS3_1 (line 7) and
# the opening of row 43. The row reaches the buses M_OKUS3 (load M_OKUD) and
# HESPOS3 (load HESPOD) through the same currents as residual 12 of link 2
# and 3 (I_p of line 7 holds I_p of HESPOS3_M_OKUS3_1, the bus current of
# M_OKUS3 and the HESPOS3 bus current behind it), so its HESPOS3 and M_OKUS3
# columns take residual 12's statements with line 7's series slots; the
# load factors are read, not formed again. The entries of the row (the
# assembly's sums, kept in L7_ENTRIES and the positions table) are checked
# against central differences of the torn relations in check_link_10.
L7_ROW12 = (1250, 1251, 1252, 1260, 1261, 1263, 1280, 1282, 1284, 1286, 1294, 1295, 1297, 1298, 1299, 1309,
            1310, 1312, 1313, 1319, 1320, 1321, 1333, 1341, 1351, 1357, 1358, 1367, 1372, 1373, 1374, 1383,
            1388, None, 1389, 1390, 1393, 1394, 1403, 1420, 1426, 1427, 1429, 1430, 1432, 1434, 1435, 1436,
            None, 1438, 1450, 1456, 1457, 1458, 1459, 1468, 1472, 1473, 1475, 1476, 1478, 1488, 1492, 1493,
            1494, 1495, 1496, 1497, 1498, 1508, 1512, 1513, 1522, 1526, 1527, 1528, 1529)
# the switched shunt values of lines 7 and 8 (links 2 and 3), by name
L7_Y7 = {1392: 'Bm7', 1428: 'Gm7', 1431: 'Bs7', 1433: 'Gs7', 1474: 'nBm7', 1477: 'nBs7'}
L7_Y8 = {1249: 'Gm8', 1281: 'nBm8', 1283: 'Gs8', 1285: 'nBs8', 1296: 'Bm8', 1311: 'Bs8'}
L7_Z = {294: 'Rs', 295: 'Xs', 296: 'Rm', 297: 'Xm'}
L7_ENTRIES = {}   # column -> assembly sum of row 42


def line7_row42():
    old_new = {1073: 3278, 1187: 3281}
    k = 3282
    for src in L7_ROW12:
        if src is not None:
            old_new[src] = k
        k += 1

    def rename(e):
        if e[0] == 'w' and 104 <= e[1] <= 107:
            return ('w', e[1] + 190)
        if e[0] == 'T' and e[1] in old_new:
            return ('T', old_new[e[1]])
        if e[0] in ('+', '-', '*'):
            return (e[0], rename(e[1]), rename(e[2]))
        if e[0] == 'neg':
            return ('neg', rename(e[1]))
        if e[0] == 'guard':
            return ('guard', e[1], rename(e[2]))
        return e

    store(3278, '-1.0 × w[296]', 'row 42: -Rm (MIRTOKS3_M_OKUS3_0 current columns 227, 230)')
    store(3279, '-1.0 × w[294]', 'row 42: -Rs (MIRTOKS3_M_OKUS3_0 current column 228)')
    store(3280, '0.8660254037844386 × w[295]', 'row 42: 0.8660254037844386 x Xs')
    store(3281, 'T[3280] + w[296]', 'row 42: a')
    products = {}
    for src, dst in sorted(old_new.items(), key=lambda p: p[1]):
        if dst < 3282:
            continue
        e = rename(temps[src])
        if e[0] == '*' and e[1][0] == 'w' and e[1][1] in L7_Z and e[2][0] == 'T' and \
                (e[2][1] in L7_Y7 or e[2][1] in L7_Y8):
            name = (L7_Y7.get(e[2][1]) or L7_Y8.get(e[2][1]))
            products[(L7_Z[e[1][1]], name)] = dst
            meaning = 'row 42: %s x %s\'' % (L7_Z[e[1][1]], name)
        else:
            meaning = 'row 42: as T[%d] of residual 12' % src
        store(dst, e, meaning)
    store(3315, '-1.0 × w[297]', 'row 42: -Xm (M_OKUS3 current columns 312, 313)')
    store(3330, '0.8660254037844386 × w[296]', 'row 42: 0.8660254037844386 x Rm')
    store(3359, '0.5773502691896257 × w[296]', 'row 42: 0.5773502691896257 x Rm')
    return old_new, products


L7_MAP, L7_PRODUCTS = line7_row42()


def line7_veltus3():
    """The VELTUS3 (p-end) columns of row 42: chain sums of line 7's own
    shunt products and direct sums, as in the plain groups."""
    z = {'Rs': 294, 'Xs': 295, 'Rm': 296, 'Xm': 297}
    ys = {'G': (298, 300), 'B': (299, 301)}   # self, mutual slots
    y7 = {v: k for k, v in L7_Y7.items()}
    cols = ((349, 0, False), (337, 0, True), (344, 1, False), (350, 1, True), (343, 2, False), (330, 2, True))
    layout = (('D', 0), ('S', 0), ('D', 1), ('S', 1), ('D', 2), ('S', 2), ('D', 3), ('S', 3),
              ('S', 4), ('D', 4), ('S', 5), ('D', 5))
    k = 3360
    sums, directs = {}, {}
    for kind, i in layout:
        col, q, imag = cols[i]
        terms = []
        for l in range(3):
            r, x = ('Rs', 'Xs') if l == 0 else ('Rm', 'Xm')
            own = 's' if l == q else 'm'
            if imag:   # R x B + X x G
                terms += [(1, r, 'B' + own), (1, x, 'G' + own)]
            else:      # X x B - R x G
                terms += [(1, x, 'B' + own), (-1, r, 'G' + own)]
        if kind == 'D':
            text = ''
            for n, (s, zn, yn) in enumerate(terms):
                slot = ys[yn[0]][0 if yn[1] == 's' else 1]
                text += ('' if n == 0 else (' + ' if s > 0 else ' − ')) + 'w[%d] × w[%d]' % (z[zn], slot)
            store(k, '(w[270] = 0 ? 0 : %s)' % text, 'row 42: direct sum of column %d (-P of 1.re)' % col)
            directs[col] = k
        else:
            text = ''
            for n, (s, zn, yn) in enumerate(terms):
                name = yn[0] + yn[1] + '7'
                if (zn, name) in L7_PRODUCTS:
                    part, sign = 'T[%d]' % L7_PRODUCTS[(zn, name)], s
                elif yn[0] == 'B' and (zn, 'n' + name) in L7_PRODUCTS:
                    part, sign = 'T[%d]' % L7_PRODUCTS[(zn, 'n' + name)], -s
                else:
                    part, sign = 'w[%d] × T[%d]' % (z[zn], y7[name]), s
                if n == 0:
                    text = part if sign > 0 else '-1.0 × ' + part
                else:
                    text += (' + ' if sign > 0 else ' − ') + part
            store(k, text, 'row 42: chain sum of column %d (-K of 1.re)' % col)
            sums[col] = k
        k += 1
    for col, q, imag in cols:
        delta = unit_text(42, col)
        L7_ENTRIES[col] = 'T[%d] − T[%d]%s' % (sums[col], directs[col], delta)


line7_veltus3()
store(3372, '-1.0 × w[295]', 'row 43: -Xs')
store(3373, 'w[297] − T[3316]', 'row 43: a')


def line7_entries():
    """Row 42's entries outside the VELTUS3 columns: the last partial sum of
    each load column plus the shunt products of lines 7 and 8 that it lacks
    (and its H term), the current columns from Z and the torn relations."""
    p = L7_PRODUCTS
    m = L7_MAP

    def prods(shape):
        out = ''
        for sign, (zn, yn) in shape:
            if (zn, yn) not in p and yn[0] == 'B':
                sign, yn = -sign, 'n' + yn
            out += (' + ' if sign > 0 else ' − ') + 'T[%d]' % p[(zn, yn)]
        return out
    # HESPOS3 voltage columns: last sum, missing products, -3 Rs H
    hes = {294: (3288, 1293, [(1, ('Rs', 'Bm8')), (1, ('Rm', 'Bs8')), (1, ('Rm', 'Bm8')), (1, ('Xm', 'Gs8'))]),
           296: (m[1309], 1318, [(-1, ('Rs', 'Gm8')), (-1, ('Rm', 'Gs8')), (-1, ('Rm', 'Gm8')), (1, ('Xm', 'Bs8'))]),
           298: (m[1333], 1340, [(-1, ('Rs', 'Gm8')), (-1, ('Rm', 'Gs8')), (-1, ('Rm', 'Gm8')), (1, ('Xm', 'Bm8'))]),
           299: (m[1351], 1356, [(1, ('Rs', 'Bm8')), (1, ('Rm', 'Bs8')), (1, ('Rm', 'Bm8')), (1, ('Xm', 'Gm8'))]),
           300: (m[1367], 1371, [(1, ('Rs', 'Bs8')), (1, ('Rm', 'Bm8')), (1, ('Rm', 'Bm8')), (1, ('Xm', 'Gm8'))]),
           302: (m[1383], 1387, [(-1, ('Rs', 'Gs8')), (-1, ('Rm', 'Gm8')), (-1, ('Rm', 'Gm8')), (1, ('Xm', 'Bm8'))])}
    for col, (last, h, shape) in hes.items():
        L7_ENTRIES[col] = 'T[%d]%s − 3.0 × w[294] × T[%d]' % (last, prods(shape), h)
    mok = {311: (m[1430], [(-1, ('Rs', 'Gm7')), (-1, ('Rm', 'Gs7')), (1, ('Xm', 'Bs7')), (-1, ('Rs', 'Gm8')), (-1, ('Rm', 'Gs8'))]),
           314: (m[1457], [(-1, ('Rs', 'Gm7')), (-1, ('Rm', 'Gm7')), (1, ('Xm', 'Bm7')), (-1, ('Rs', 'Gm8')), (-1, ('Rm', 'Gm8'))]),
           315: (m[1476], [(1, ('Rs', 'Bs7')), (1, ('Rm', 'Bm7')), (1, ('Xm', 'Gm7')), (1, ('Rs', 'Bs8')), (1, ('Rm', 'Bm8'))]),
           316: (m[1494], [(1, ('Rs', 'Bm7')), (1, ('Rm', 'Bs7')), (1, ('Xm', 'Gs7')), (1, ('Rs', 'Bm8')), (1, ('Rm', 'Bs8'))]),
           320: (m[1513], [(1, ('Rs', 'Bm7')), (1, ('Rm', 'Bm7')), (1, ('Xm', 'Gm7')), (1, ('Rs', 'Bm8')), (1, ('Rm', 'Bm8'))]),
           321: (m[1528], [(-1, ('Rs', 'Gs7')), (-1, ('Rm', 'Gm7')), (1, ('Xm', 'Bm7')), (-1, ('Rs', 'Gs8')), (-1, ('Rm', 'Gm8'))])}
    for col, (last, shape) in mok.items():
        L7_ENTRIES[col] = 'T[%d]%s%s' % (last, prods(shape), unit_text(42, col))
    # current columns: MIRTOKS3_M_OKUS3_0's I_n (-Z), the bus current of
    # M_OKUS3 (Z with the torn I[2].re and I[1].im), the bus current of
    # HESPOS3 and HESPOD's phase-3 real part (Z with HESPOD's torn real parts)
    L7_ENTRIES.update({
        228: 'T[3279]', 226: 'w[295]', 227: 'T[3278]', 304: 'w[297]', 230: 'T[3278]', 309: 'w[297]',
        229: 'w[294] + 2.0 × T[3281]', 313: 'T[3315] − 2.0 × T[3330] − 2.0 × w[295]',
        310: '-1.0 × T[3280] − T[3317]', 312: 'T[3315] + 2.0 × T[3330] + 2.0 × T[3329]',
        301: '1.1547005383792515 × (T[3278] − T[3302]) − w[295]', 303: '0.6666666666666666 × (2.0 × T[3293] + T[3330]) − w[297]',
        295: 'T[3359] − 0.5773502691896257 × w[294] − w[297]', 297: 'T[3279] + 2.0 × T[3278]'})
    # each entry is named in the positions table at its last temporary of
    # the row (at T[3278] when it reads none)
    at = {}
    for col, text in sorted(L7_ENTRIES.items()):
        own = [t for t in reads(parse(text), 'T') if 3278 <= t <= 3373]
        at.setdefault(max(own) if own else 3278, []).append('entry (42, %d) = %s' % (col, text.replace('×', 'x').replace('−', '-')))
    for i, (k, meaning) in enumerate(positions):
        if k in at:
            positions[i] = (k, meaning + '; ' + '; '.join(at.pop(k)))
    if at:
        raise ValueError("row 42 entries without a place: %r" % at)


line7_entries()


# ---------------------------------------------------------------------------
# Link 11, T[3374] to T[3623]: rows 43 to 47 of line VELTUS3_M_OKUS3_1 (line
# 7) and row 48 of HESPOS3_M_OKUS3_1 (line 8). Row 48 is row 42's HESPOS3
# run on line 8's series slots (its products fall where link 12 reads
# them), then line 8's M_OKUS3 direct sums. Rows 43 to 47 take their
# HESPOS3 runs from rows 49 to 53 of link 12 on line 7's series slots (the
# same currents reach both lines), then an M_OKUS3 run in row 42's form
# (load term with a pair of equal products of the two lines, 6 a G, 3 z' H,
# more pairs) and the VELTUS3 chain sums and direct sums of line 7. Real
# rows use the products X x B, R x -B, R x G and X x G, imaginary rows
# X x -B and R x B (the first imaginary row makes them). Every entry of
# rows 43 to 48 (the assembly's sums, kept in L11_ENTRIES and the
# positions table) is checked against central differences of the torn
# relations in check_link_11.
L11_Y = {'8': {1249: 'Gm', 1281: 'nBm', 1283: 'Gs', 1285: 'nBs', 1296: 'Bm', 1311: 'Bs'},
         '7': {1392: 'Bm', 1428: 'Gm', 1431: 'Bs', 1433: 'Gs', 1474: 'nBm', 1477: 'nBs'}}
L11_YAT = {line: {v: k for k, v in table.items()} for line, table in L11_Y.items()}
L11_Z = {'7': {'Rs': 294, 'Xs': 295, 'Rm': 296, 'Xm': 297}, '8': {'Rs': 326, 'Xs': 327, 'Rm': 328, 'Xm': 329}}
L11_FLAG = {'7': 270, '8': 308}
L11_YSLOT = {'7': {'Gs': 298, 'Bs': 299, 'Gm': 300, 'Bm': 301}, '8': {'Gs': 330, 'Bs': 331, 'Gm': 332, 'Bm': 333}}
L11_PROD = {}     # (z line, y line, z name, y name) -> index
L11_PKEY = {}     # index -> ((z line, y line, z name, base), sign)
L11_LIN = set()   # stored sums of products
L11_ENTRIES = {}  # (row, column) -> assembly sum
L11_ROW48 = {}    # (what, column) -> row 48's statement of it
L11_K = [3374]
L11_ON = {}      # statement of link 12 -> its twin here
L11_ROWNUM = {'1re': 42, '1im': 43, '2re': 44, '2im': 45, '3re': 46, '3im': 47}
L11_COMP = {'1re': (0, False), '1im': (0, True), '2re': (1, False), '2im': (1, True), '3re': (2, False), '3im': (2, True)}
L11_HES_COLS = {294: '3im', 296: '3re', 298: '2re', 299: '2im', 300: '1im', 302: '1re'}
L11_MOK_COLS = {311: '3re', 314: '2re', 315: '1im', 316: '3im', 320: '2im', 321: '1re'}
L11_VEL_COLS = {330: '3im', 337: '1im', 343: '3re', 344: '2re', 349: '1re', 350: '2im'}
# HESPOD (S, then per column s, F, G, H) and M_OKUD
L11_HES_FGH = {294: (0.5, 1265, 1279, 1293), 296: (0.5, 1300, 1308, 1318), 298: (0.5, 1322, 1332, 1340),
           299: (0.5, 1342, 1350, 1356), 300: (0.1111111111111111, 1359, 1366, 1371), 302: (0.1111111111111111, 1375, 1382, 1387)}
L11_MOK_FGH = {311: (0.5, 1405, 1419, 1425), 314: (0.5, 1439, 1449, 1455), 315: (0.1111111111111111, 1460, 1467, 1471),
           316: (0.5, 1479, 1487, 1491), 320: (0.5, 1499, 1507, 1511), 321: (0.1111111111111111, 1514, 1521, 1525)}


def l11_register(idx):
    e = temps[idx]
    if e[0] == '*' and e[1][0] == 'w' and e[2][0] == 'T':
        for zl, zs in L11_Z.items():
            zn = {v: n for n, v in zs.items()}.get(e[1][1])
            for yl, ys in L11_Y.items():
                if zn and e[2][1] in ys:
                    yn = ys[e[2][1]]
                    L11_PROD[(zl, yl, zn, yn)] = idx
                    L11_PKEY[idx] = ((zl, yl, zn, yn.lstrip('n')), -1 if yn.startswith('n') else 1)
                    return
    if l11_linear(e):
        L11_LIN.add(idx)


def l11_linear(e):
    if e[0] == 'T':
        return e[1] in L11_PKEY or e[1] in L11_LIN
    if e[0] in '+-':
        return l11_linear(e[1]) and l11_linear(e[2])
    if e[0] == 'neg':
        return l11_linear(e[1])
    if e[0] == '*' and e[1][0] == 'num':
        return l11_linear(e[2])
    return False


def l11_lin(e):
    """The shunt products a value holds: {(z line, y line, z, base): coefficient}."""
    out = {}

    def add(d, s):
        for key, c in d.items():
            out[key] = out.get(key, 0.0) + s * c
    kind = e[0]
    if kind == 'T':
        if e[1] in L11_PKEY:
            key, s = L11_PKEY[e[1]]
            return {key: s}
        if e[1] in L11_LIN or 3278 <= e[1] <= 3623:
            return l11_lin(temps[e[1]])
        return {}
    if kind in '+-':
        add(l11_lin(e[1]), 1.0)
        add(l11_lin(e[2]), 1.0 if kind == '+' else -1.0)
    elif kind == 'neg':
        add(l11_lin(e[1]), -1.0)
    elif kind == '*' and e[1][0] == 'num':
        add(l11_lin(e[2]), float(e[1][1]))
    return {k: c for k, c in out.items() if c != 0.0}


for _k in range(3278, 3374):
    l11_register(_k)


def l11_find(text):
    canon = to_text(parse(text) if isinstance(text, str) else text)
    for j in range(3278, L11_K[0]):
        if to_text(temps[j]) == canon:
            return j
    return None


def l11_put(text, meaning):
    k = L11_K[0]
    canon = to_text(parse(text) if isinstance(text, str) else text)
    for j in range(3278, k):
        if to_text(temps[j]) == canon:
            raise ValueError("T[%d] would repeat T[%d]" % (k, j))
    store(k, text, meaning)
    l11_register(k)
    L11_K[0] += 1
    return k


def l11_shunt(zl, yl, row, comp, negate=True):
    """-(Z Y)(row, comp) in real form (K of the row when negate is False is
    +(Z Y)) as [(coefficient, (z line, y line, z, base))], l by l."""
    p, ri = L11_COMP[row]
    q, ci = L11_COMP[comp]
    out = []
    for l in range(3):
        r, x = ('Rs', 'Xs') if l == p else ('Rm', 'Xm')
        g, b = ('Gs', 'Bs') if l == q else ('Gm', 'Bm')
        if ri == ci:
            pair = [(1, x, b), (-1, r, g)]
        elif not ri:
            pair = [(1, r, b), (1, x, g)]
        else:
            pair = [(-1, r, b), (-1, x, g)]
        for s, zn, base in pair:
            out.append((s if negate else -s, (zl, yl, zn, base)))
    return out


def l11_form(key, coef, imag_row, create=False):
    """(index, sign) of the product for a term: the row's form where it
    exists (or create is set), else the other form with the sign turned."""
    zl, yl, zn, base = key
    if base[0] == 'G':
        names = [base]
    else:
        pref = 'n' + base if (zn[0] == 'X') == imag_row else base
        names = [pref, base if pref.startswith('n') else 'n' + base]
    for i, name in enumerate(names):
        idx = L11_PROD.get((zl, yl, zn, name))
        if idx is None and i == 0 and create:
            idx = l11_put('w[%d] × T[%d]' % (L11_Z[zl][zn], L11_YAT[yl][name]),
                          'line %s Z x line %s switched shunt value: %s x %s\'' % (zl, yl, zn, name))
        if idx is not None:
            return idx, (-coef if name.startswith('n') else coef)
    raise ValueError("no product %r" % (key,))


def l11_terms(vec, imag_row):
    """Text of signed products for a {key: coefficient} remainder."""
    out = ''
    for key in sorted(vec):
        c = vec[key]
        if abs(c - round(c)) > 1e-12:
            raise ValueError("coefficient %r" % c)
        idx, s = l11_form(key, int(round(c)), imag_row)
        out += (' + T[%d]' % idx if s > 0 else ' − T[%d]' % idx) * abs(s)
    return out


def l11_rest(full, value_text):
    want = {}
    for c, key in full:
        want[key] = want.get(key, 0) + c
    have = l11_lin(parse(value_text)) if value_text else {}
    rest = {}
    for key in set(want) | set(have):
        d = want.get(key, 0) - have.get(key, 0.0)
        if abs(d) > 1e-12:
            rest[key] = d
    return rest


def l11_zr(zl, row, comp):
    """Entry of Z (line zl) in real form: (sign, slot)."""
    p, ri = L11_COMP[row]
    q, ci = L11_COMP[comp]
    r, x = ('Rs', 'Xs') if p == q else ('Rm', 'Xm')
    z = L11_Z[zl]
    if ri == ci:
        return 1, z[r]
    return (-1, z[x]) if not ri else (1, z[x])


def l11_zr_text(zl, row, comp, neg=False):
    s, slot = l11_zr(zl, row, comp)
    if neg:
        s = -s
    if s > 0:
        return 'w[%d]' % slot
    negs = {294: 3279, 295: 3372, 296: 3278, 297: 3315, 329: 3616}
    return 'T[%d]' % negs[slot] if slot in negs else '(-1.0 × w[%d])' % slot


# Row 48 of line 8: row 42's HESPOS3 run on w[326] to w[329] (without row
# 42's l11_scaled current slots), h x F stored for the row's own component.
def l11_row48():
    z8 = {294: 326, 295: 327, 296: 328, 297: 329}
    old_new = {}
    plan = [(3282, 'Xm x Gm\''), (3283, 'Xs x Gm\''), (3284, 'shunt sum'), (None, 'b'), (None, 'h'),
            (3288, 'column 294'), (3289, 'Rm x -Bm\''), (3290, 'Xm x Gs\''), (3291, 'Rm x -Bs\''), (3292, 'Rs x -Bm\''),
            (3294, 'Xm x Bm\''), (3295, 'Xs x Bm\''), (3296, 'shunt sum'), (3297, 'column 296'),
            (3298, 'Rm x Gm\''), (3299, 'Xm x Bs\''), (3300, 'Rm x Gs\''), (3301, 'Rs x Gm\''), (3303, 'shunt sum'),
            (3304, 'column 298'), (3305, 'shunt sum'), (3306, 'column 299'), (3307, 'Xs x Gs\''), (3308, 'shunt sum'),
            (3309, 'column 300'), (3310, 'Rs x -Bs\''), (3311, 'Xs x Bs\''), (3312, 'shunt sum'), (None, 'hF'),
            (3313, 'column 302'), (3314, 'Rs x Gs\'')]

    def rename(e):
        if e[0] == 'w' and e[1] in z8:
            return ('w', z8[e[1]])
        if e[0] == 'T' and e[1] in old_new:
            return ('T', old_new[e[1]])
        if e[0] in ('+', '-', '*'):
            return (e[0], rename(e[1]), rename(e[2]))
        if e[0] == 'neg':
            return ('neg', rename(e[1]))
        return e
    old_new[3286] = 3588
    old_new[3287] = 3589
    for src, what in plan:
        k = L11_K[0]
        if what == 'b':
            l11_put('(-1.0 × w[328]) − (0.4999999999999997 × w[326])', 'row 48: b')
        elif what == 'h':
            l11_put('((0.3849001794597505 × T[1259]) × T[3588]) + ((0.3333333333333333 × T[1262]) × w[326])', 'row 48: h')
        elif what == 'hF':
            l11_put('T[3589] × T[1375]', 'row 48: h x F of column 302')
        elif src == 3313:
            old_new[src] = l11_put('(((((T[127] × T[1267]) × 0.1111111111111111) × T[3613]) + T[3612]) − '
                                   '((3.464101615137755 × T[3588]) × T[1382]))', 'row 48: column 302')
        else:
            e = rename(temps[src])
            old_new[src] = k
            l11_put(e, 'row 48: %s%s' % (what, ' (line 8)' if 'x' in what else ''))
        if what.startswith('column '):
            # the layout's 'column c' statement is the value of that column
            L11_ROW48[('value', int(what.split()[1]))] = k
    if to_text(temps[3590]) != to_text(parse('((((((T[127] × T[1267]) × 0.5) × T[3589]) × T[1265]) + T[3587]) − '
                                                 '((3.464101615137755 × T[3588]) × T[1279]))')):
        raise ValueError("T[3590] is %s" % to_text(temps[3590]))
    l11_put('-1.0 × w[329]', 'row 48: -Xm (HESPOS3 current columns 295, 303)')
    # M_OKUS3 (p-end) columns: a direct sum each, and the chain sum of the
    # row's own component
    for col, comp in L11_MOK_COLS.items():
        if own_unit(48, col) > 0:
            full = l11_shunt('8', '8', '1re', comp)
            L11_ROW48[('chain', col)] = l11_put(l11_sum_text(full, False),
                                                'row 48: chain sum of column %d (-K of 1.re)' % col)
        L11_ROW48[('direct', col)] = l11_put(l11_direct('8', '1re', comp),
                                             'row 48: direct sum of column %d (-P of 1.re)' % col)


def l11_sum_text(full, imag_row, create=False):
    text = None
    for c, key in full:
        idx, s = l11_form(key, c, imag_row, create)
        if text is None:
            text = 'T[%d]' % idx if s > 0 else '-1.0 × T[%d]' % idx
        else:
            text = '(%s) %s T[%d]' % (text, '+' if s > 0 else '−', idx)
    return text


def l11_direct(zl, row, comp, order=(0, 1, 2)):
    """-P(row, comp) of a line as a flag-guarded sum of its slot products."""
    p, ri = L11_COMP[row]
    q, ci = L11_COMP[comp]
    z, y = L11_Z[zl], L11_YSLOT[zl]
    text = None
    for l in order:
        r, x = ('Rs', 'Xs') if l == p else ('Rm', 'Xm')
        g, b = ('Gs', 'Bs') if l == q else ('Gm', 'Bm')
        if ri == ci:
            pair = '(w[%d] × w[%d]) − (w[%d] × w[%d])' % (z[x], y[b], z[r], y[g])
            text = pair if text is None else '((%s) + (w[%d] × w[%d])) − (w[%d] × w[%d])' % (text, z[x], y[b], z[r], y[g])
        else:
            pair = '(w[%d] × w[%d]) + (w[%d] × w[%d])' % (z[r], y[b], z[x], y[g])
            text = pair if text is None else '((%s) + (w[%d] × w[%d])) + (w[%d] × w[%d])' % (text, z[r], y[b], z[x], y[g])
    if ri and not ci:
        text = '-(%s)' % text
    return '(w[%d] = 0 ? 0 : %s)' % (L11_FLAG[zl], text)



L11_LINE8_PRODUCTS = {3602: ('Rs', 'Gm'), 3594: ('Rs', 'nBm'), 3615: ('Rs', 'Gs'), 3610: ('Rs', 'nBs'), 3632: ('Rs', 'Bm'),
                  3644: ('Rs', 'Bs'), 3586: ('Xs', 'Gm'), 3630: ('Xs', 'nBm'), 3607: ('Xs', 'Gs'), 3643: ('Xs', 'nBs'),
                  3596: ('Xs', 'Bm'), 3611: ('Xs', 'Bs'), 3599: ('Rm', 'Gm'), 3591: ('Rm', 'nBm'), 3601: ('Rm', 'Gs'),
                  3593: ('Rm', 'nBs'), 3631: ('Rm', 'Bm'), 3635: ('Rm', 'Bs'), 3585: ('Xm', 'Gm'), 3628: ('Xm', 'nBm'),
                  3592: ('Xm', 'Gs'), 3629: ('Xm', 'nBs'), 3595: ('Xm', 'Bm'), 3600: ('Xm', 'Bs')}
# row 48's sums that link 12 reads, and their twins of row 42
L11_LINE8_SUMS = {3587: 3284, 3597: 3296, 3603: 3303, 3605: 3305, 3608: 3308, 3612: 3312, 3616: 3315, 3669: 3372}


def l11_translate(e, old_new, inline=None):
    """A statement of link 12 (line 8's rows 49 to 53) on line 7's series
    slots: line 8's products become line 7's products with the same
    switched values."""
    kind = e[0]
    if kind == 'w' and 326 <= e[1] <= 329:
        return ('w', e[1] - 32)
    if kind == 'T':
        if inline and e[1] in inline:
            return inline[e[1]]
        if e[1] in old_new:
            return ('T', old_new[e[1]])
        if e[1] in L11_ON:
            return ('T', L11_ON[e[1]])
        if e[1] in L11_LINE8_SUMS:
            return ('T', L11_LINE8_SUMS[e[1]])
        if e[1] in L11_LINE8_PRODUCTS:
            zn, yn = L11_LINE8_PRODUCTS[e[1]]
            return ('T', L11_PROD[('7', '8', zn, yn)])
        if e[1] >= 3585:
            raise ValueError("T[%d] has no twin" % e[1])
        return e
    if kind in ('+', '-', '*'):
        return (kind, l11_translate(e[1], old_new, inline), l11_translate(e[2], old_new, inline))
    if kind == 'neg':
        return ('neg', l11_translate(e[1], old_new, inline))
    return e


# The statements of link 12 that the runs since the last fixed statement
# translated: a fixed statement out of place stops at them.
L11_TRANSLATED = []


def l11_hes_run(row, sources, old_new, custom=None, inline=None):
    """Store the HESPOS3 run of a row from link 12's statements."""
    L11_TRANSLATED.extend(sources)
    for src in sources:
        if custom and src in custom:
            e = parse(custom[src](old_new))
        else:
            e = l11_translate(temps[src], old_new, inline)
        old_new[src] = l11_put(e, 'row %d: as T[%d] of link 12 on line 7' % (row, src))
        L11_ON[src] = old_new[src]
    return old_new


def l11_hes_entries(row, values, h_terms, b_text, zprime):
    """HESPOS3 voltage entries: the value, the products of -Z7 Y8' it
    lacks, minus 3 z' H."""
    imag = L11_COMP[row][1]
    for col, comp in L11_HES_COLS.items():
        v = 'T[%d]' % values[col]
        rest = l11_rest(l11_shunt('7', '8', row, comp), v)
        h = ' − T[%d]' % h_terms[col] if h_terms else ' − 3.0 × w[%d] × T[%d]' % (zprime, L11_HES_FGH[col][3])
        L11_ENTRIES[(L11_ROWNUM[row], col)] = v + l11_terms(rest, imag) + h


L11_MOK_H = {}   # (z' slot, column) -> 3 z' H of M_OKUD


def l11_mok_run(row, a, m_at, zprime, config):
    """M_OKUS3 run of a row of line 7: per column the load term with the
    first pair of equal products of the two lines (a stored pair sum or the
    two products), 6 a G, then 3 z' H (stored where no earlier row has it)
    and more pairs, in one value or two. config: column -> (stored pair sum,
    split, pairs in the value after the first)."""
    p, imag = L11_COMP[row]
    own = {v: k for k, v in L11_MOK_COLS.items()}[row]
    hsign = ' + ' if imag else ' − '
    for n, col in enumerate((311, 314, 315, 316, 320, 321)):
        comp = L11_MOK_COLS[col]
        s, F, G, H = L11_MOK_FGH[col]
        y8, y7 = l11_shunt('7', '8', row, comp), l11_shunt('7', '7', row, comp)
        pairs = [((c8, k8), (c7, k7)) for (c8, k8), (c7, k7) in zip(y8, y7)]
        ps, split, more = config[col][:3]
        create = config[col][3] if len(config[col]) > 3 else True
        (i8, s8), (i7, s7) = l11_form(pairs[0][0][1], pairs[0][0][0], imag, create), \
            l11_form(pairs[0][1][1], pairs[0][1][0], imag, create)
        if ps:
            text = 'T[%d] %s T[%d]' % (i8, '+' if s7 == s8 else '−', i7)
            canon = to_text(parse(text))
            old = [j for j in range(3278, L11_K[0]) if to_text(temps[j]) == canon]
            idx = old[0] if old else l11_put(text, 'row %d: pair of column %d (lines 8 and 7)' % (L11_ROWNUM[row], col))
            first = ' %s T[%d]' % ('+' if s8 > 0 else '−', idx)
            for step in range(1, ps):   # partial sums adding the next pairs
                part = 'T[%d]' % idx if step > 1 or s8 > 0 else '-1.0 × T[%d]' % idx
                for c, key in pairs[step]:
                    j, sg = l11_form(key, c, imag, create)
                    part = '(%s) %s T[%d]' % (part, '+' if sg > 0 else '−', j)
                old = l11_find(part)
                idx = old if old is not None else l11_put(part, 'row %d: partial sum of column %d' % (L11_ROWNUM[row], col))
                first = ' + T[%d]' % idx
            pairs = pairs[:1] + pairs[ps:] + pairs[1:ps]
        else:
            first = ' %s T[%d] %s T[%d]' % ('+' if s8 > 0 else '−', i8, '+' if s7 > 0 else '−', i7)
        if n == 0:
            if L11_K[0] != m_at:
                raise ValueError("row %d: m would stand at T[%d]" % (L11_ROWNUM[row], L11_K[0]))
            pf = '0.3333333333333333' if not imag else '-0.3333333333333333'
            zx = {0: 'Xs', 1: 'Rs', 2: 'Xm', 3: 'Rm', 4: 'Xm', 5: 'Rm'}[2 * p + imag]
            m = l11_put('((%s × T[1401]) × w[%d]) − ((0.6666666666666671 × T[1402]) × T[%d])' % (pf, L11_Z['7'][zx], a),
                        'row %d: m' % L11_ROWNUM[row])
        load = '(((T[94] × T[1407]) × %s) × T[%d]) × T[%d]' % (repr(s), m, F)
        body = load + first + ' + (6.0000000000000036 × T[%d]) × T[%d]' % (a, G)
        if (zprime, col) not in L11_MOK_H:
            L11_MOK_H[(zprime, col)] = l11_put('(3.0 × w[%d]) × T[%d]' % (zprime, H), 'row %d: 3 z\' H of column %d' % (L11_ROWNUM[row], col))
        if split:
            v1 = l11_put(body, 'row %d: column %d, load term' % (L11_ROWNUM[row], col))
            body = 'T[%d]' % v1
        extra = ''
        singles = [t for pair in pairs[1:] for t in pair]
        if more > (5 if split else 3 if ps else 2):
            raise ValueError("row %d column %d: more than seven terms" % (L11_ROWNUM[row], col))
        for c, key in singles[:more]:
            idx, sg = l11_form(key, c, imag, True)
            extra += (' + ' if sg > 0 else ' − ') + 'T[%d]' % idx
        v = l11_put(body + hsign + 'T[%d]' % L11_MOK_H[(zprime, col)] + extra, 'row %d: column %d' % (L11_ROWNUM[row], col))
        full = y8 + y7
        rest = l11_rest(full, 'T[%d]' % v)
        L11_ENTRIES[(L11_ROWNUM[row], col)] = 'T[%d]' % v + l11_terms(rest, imag) + (' − 1.0' if col == own else '')
    return m


L11_D_READERS = {}   # direct sum index -> entries that read it


def l11_d_category(row, comp):
    p, ri = L11_COMP[row]
    q, ci = L11_COMP[comp]
    return ('Re' if ri == ci else ('Im' if not ri else '-Im'), p == q)


L11_D_REG = {}
for _col, _k in ((349, 3360), (337, 3362), (344, 3364), (350, 3366), (343, 3369), (330, 3371)):
    L11_D_REG.setdefault(l11_d_category('1re', L11_VEL_COLS[_col]), []).append(_k)
    L11_D_READERS[_k] = [(42, _col)]


def l11_vel_run(row, layout):
    """VELTUS3 (p-end) columns of a row of line 7: the chain sum S (-K for
    real rows, +K for imaginary rows) and, where layout says so, a new
    direct sum before ('DS') or after ('SD') it; other entries read an
    earlier direct sum of equal value."""
    p, imag = L11_COMP[row]
    import itertools
    for col in (330, 337, 343, 344, 349, 350):
        comp = L11_VEL_COLS[col]
        kind = layout.get(col, 'S')
        cat = l11_d_category(row, comp)
        d = None
        for step in kind:
            if step == 'D':
                for order in itertools.permutations((2, 1, 0) if p == 2 else (0, 1, 2)):
                    text = l11_direct('7', row, comp, order)
                    canon = to_text(parse(text))
                    if not any(to_text(temps[j]) == canon for j in range(3278, L11_K[0])):
                        break
                d = l11_put(text, 'row %d: direct sum of column %d (-P of %s)' % (L11_ROWNUM[row], col, row))
                L11_D_REG.setdefault(cat, []).append(d)
                L11_D_READERS[d] = []
            else:
                full = l11_shunt('7', '7', row, comp, negate=not imag)
                sidx = l11_put(l11_sum_text(full, imag, False), 'row %d: chain sum of column %d (%sK of %s)' % (
                    L11_ROWNUM[row], col, '+' if imag else '-', row))
        if d is None:
            d = min(L11_D_REG[cat], key=lambda j: (len(L11_D_READERS[j]), j))
        L11_D_READERS[d].append((row, col))
        delta = comp == row
        if imag:
            L11_ENTRIES[(L11_ROWNUM[row], col)] = ('1.0 − T[%d] − T[%d]' if delta else '-1.0 × T[%d] − T[%d]') % (d, sidx)
        else:
            L11_ENTRIES[(L11_ROWNUM[row], col)] = 'T[%d] − T[%d]%s' % (sidx, d, ' + 1.0' if delta else '')
        L11_D_READERS[d][-1] = (L11_ROWNUM[row], col)


def l11_scaled(c, slot):
    """c x w[slot], as the stored temporary where links 10 and 11 have one."""
    text = '%s × w[%d]' % (c, slot)
    canon = to_text(parse(text))
    for j in range(3278, L11_K[0]):
        if to_text(temps[j]) == canon:
            return 'T[%d]' % j
    return '(%s)' % text


def l11_current_entries(zl, row, a, b):
    """Entries of the current columns of a row (I_n of MIRTOKS3_M_OKUS3_0,
    the bus currents of M_OKUS3 and HESPOS3, HESPOD's phase 3 real part):
    Z times the bus-current directions of the load models."""
    out = {}

    def term(c, row, comp, neg=False):
        s, slot = l11_zr(zl, row, comp)
        s = -s if neg else s
        return (' + ' if s > 0 else ' − ') + l11_scaled(c, slot)
    if zl == '7':
        for col, comp in zip((228, 226, 227, 304, 230, 309), ('1re', '1im', '2re', '2im', '3re', '3im')):
            out[col] = l11_zr_text(zl, row, comp, neg=True)
        out[229] = '%s + 2.0 × T[%d]' % (l11_zr_text(zl, row, '1re'), a)
        out[313] = '%s − 1.7320508075688783 × T[%d]%s' % (l11_zr_text(zl, row, '2im'), a, term('0.4999999999999997', row, '1im'))
        out[310] = '%s − 1.000000000000001 × T[%d]%s' % (l11_zr_text(zl, row, '3re'), a, term('0.8660254037844383', row, '1im'))
        out[312] = '%s + 1.7320508075688776 × T[%d]%s' % (l11_zr_text(zl, row, '3im'), a, term('0.5000000000000003', row, '1im'))
    out[301] = '%s + 1.1547005383792515 × %s' % (l11_zr_text(zl, row, '1im'), b)
    out[303] = '%s%s − 0.5773502691896255 × %s' % (l11_zr_text(zl, row, '2im'), term('0.8660254037844383', row, '1re'), b)
    out[295] = '%s%s − 0.5773502691896262 × %s' % (l11_zr_text(zl, row, '3im'), term('0.8660254037844386', row, '1re', True), b)
    out[297] = '%s%s + 0.9999999999999997 × %s' % (l11_zr_text(zl, row, '3re', neg=True), term('0.5000000000000003', row, '1re', True), b)
    for col, text in out.items():
        L11_ENTRIES[(L11_ROWNUM[row] + (6 if zl == '8' else 0), col)] = text


def l11_at(k, text, meaning):
    if L11_K[0] != k:
        # the runs before it placed another number of statements than the
        # layout plans: one of the statements they translated is not what
        # the layout expects
        raise datafiles.entry_stop("T[%d] would stand at T[%d]" % (k, L11_K[0]), L11_TRANSLATED)
    del L11_TRANSLATED[:]
    return l11_put(text, meaning)


L11_ROW_HES = {}   # row -> {column: value}


def l11_rows(configs):
    # row 43 (phase 1, imaginary part)
    on = {}
    S = 'T[127] × T[1267]'
    custom = {3642: lambda o: '((((((%s) × 0.1111111111111111) × T[%d]) × T[1359]) − T[%d]) − ((3.464101615137755 × T[%d]) × T[1366])) − T[%d]' % (
        S, o[3625], o[3641], o[3624], o[3628])}
    l11_hes_run(43, [3626, 3624, 3625, 3627, 3628, 3629, 3630, 3631, 3632, 3633, 3634, 3635, 3636, 3637, 3638, 3639,
                 3641, 3642, 3643, 3644, 3645, 3646], on, custom)
    if (on[3624], on[3625]) != (3375, 3376):
        raise ValueError("row 43: b and h at T[%d], T[%d]" % (on[3624], on[3625]))
    L11_ROW_HES[43] = {294: on[3627], 296: on[3634], 298: on[3637], 299: on[3639], 300: on[3642], 302: on[3646]}
    l11_hes_entries('1im', L11_ROW_HES[43], None, 'T[3375]', 295)
    l11_mok_run('1im', 3373, 3396, 294, configs[43])
    l11_vel_run('1im', {343: 'DS', 344: 'DS', 349: 'DS'})
    l11_current_entries('7', '1im', 3373, 'T[3375]')
    # row 44 (phase 2, real part)
    l11_at(3435, '0.8660254037844386 × w[297]', 'row 44: 0.8660254037844386 x Xm')
    l11_at(3436, 'T[3435] + w[294]', 'row 44: a')
    l11_at(3437, '0.4999999999999997 × w[296]', 'row 44: 0.4999999999999997 x Rm')
    l11_at(3438, 'T[3279] − T[3437]', 'row 44: b')
    on = {3651: 3438, 3669: 3372, 3670: 3330}
    l11_hes_run(44, list(range(3652, 3669)), on)
    if on[3653] != 3440:
        raise ValueError("row 44: h at T[%d]" % on[3653])
    L11_ROW_HES[44] = {294: on[3654], 296: on[3657], 298: on[3661], 299: on[3663], 300: on[3665], 302: on[3667]}
    h44 = {294: on[3655], 296: on[3658], 298: on[3662], 299: on[3664], 300: on[3666], 302: on[3668]}
    l11_hes_entries('2re', L11_ROW_HES[44], h44, 'T[3438]', None)
    l11_mok_run('2re', 3436, 3459, 297, configs[44])
    l11_vel_run('2re', {})
    l11_current_entries('7', '2re', 3436, 'T[3438]')
    # row 45 (phase 2, imaginary part)
    l11_at(3483, 'w[295] − T[3330]', 'row 45: a')
    l11_at(3484, '0.4999999999999997 × w[297]', 'row 45: 0.4999999999999997 x Xm')
    l11_at(3485, 'T[3372] − T[3484]', 'row 45: b')
    on = {3672: 3485, 3669: 3372, 3690: 3435}
    l11_hes_run(45, list(range(3673, 3690)), on)
    if on[3674] != 3487:
        raise ValueError("row 45: h at T[%d]" % on[3674])
    L11_ROW_HES[45] = {294: on[3675], 296: on[3678], 298: on[3681], 299: on[3684], 300: on[3686], 302: on[3688]}
    h45 = {294: on[3676], 296: on[3679], 298: on[3682], 299: on[3685], 300: on[3687], 302: on[3689]}
    l11_hes_entries('2im', L11_ROW_HES[45], h45, 'T[3485]', None)
    l11_mok_run('2im', 3483, 3505, 296, configs[45])
    l11_vel_run('2im', {})
    l11_current_entries('7', '2im', 3483, 'T[3485]')
    # row 46 (phase 3, real part): b = -1.5 Rm is not stored
    l11_at(3527, 'T[3435] + w[296]', 'row 46: a')
    on = {3652: 3439}
    l11_hes_run(46, [3693], on)
    l11_at(3529, '2.0 × T[3282] + T[127] × T[1267] × 0.5 × T[3528] × T[1265] + 5.196152422706631 × w[296] × T[1279]',
       'row 46: column 294')
    on[3694] = 3529
    custom = {3697: lambda o: '((((((%s) × 0.5) × T[%d]) × T[1300]) + (2.0 × T[%d])) + ((5.196152422706631 × w[296]) × T[1308])) − T[%d]' % (
        S, o[3693], L11_PROD[('7', '8', 'Xm', 'Bm')], L11_PROD[('7', '8', 'Rm', 'Gm')])}
    l11_hes_run(46, [3697, 3698, 3699, 3700, 3701, 3702, 3703], on, custom)
    L11_ROW_HES[46] = {294: 3529, 296: on[3697], 298: on[3699], 299: on[3701], 300: on[3702], 302: on[3703]}
    l11_hes_entries('3re', L11_ROW_HES[46], h44, None, None)
    l11_mok_run('3re', 3527, 3537, 297, configs[46])
    l11_vel_run('3re', {344: 'SD', 349: 'SD', 350: 'SD'})
    l11_current_entries('7', '3re', 3527, '((-1.0 × w[296]) − (0.4999999999999997 × w[296]))')
    # row 47 (phase 3, imaginary part)
    l11_at(3558, 'w[297] − T[3330]', 'row 47: a')
    on = {3673: 3486}
    l11_hes_run(47, [3708], on)
    p8 = lambda zn, yn: L11_PROD[('7', '8', zn, yn)]
    inline = {3712: ('+', ('T', p8('Rm', 'Bs')), ('T', p8('Rm', 'Bm'))),
              3714: ('+', ('T', p8('Rm', 'Gs')), ('T', p8('Rm', 'Gm')))}
    custom = {3710: lambda o: '((((((%s) × 0.5) × T[%d]) × T[1265]) − (2.0 × T[%d])) + ((5.196152422706631 × w[297]) × T[1279])) − T[%d]' % (
        S, o[3708], p8('Rm', 'Gm'), p8('Xm', 'nBm'))}
    for src in (3710, 3711, 3713, 3715, 3716, 3717):
        e = parse(custom[src](on)) if src in custom else l11_translate(temps[src], on, inline)
        on[src] = L11_ON[src] = l11_put(e, 'row 47: as T[%d] of link 12 on line 7' % src)
    L11_ROW_HES[47] = {294: on[3710], 296: on[3711], 298: on[3713], 299: on[3715], 300: on[3716], 302: on[3717]}
    l11_hes_entries('3im', L11_ROW_HES[47], h45, None, None)
    l11_mok_run('3im', 3558, 3566, 296, configs[47])
    l11_vel_run('3im', {350: 'DS'})
    l11_current_entries('7', '3im', 3558, '((-1.0 × w[297]) − (0.4999999999999997 × w[297]))')
    if L11_K[0] != 3585:
        raise ValueError("rows 43 to 47 end before T[%d]" % L11_K[0])
    l11_row48()
    for col, comp in L11_HES_COLS.items():
        v = 'T[%d]' % L11_ROW48[('value', col)]
        rest = l11_rest(l11_shunt('8', '8', '1re', comp), v)
        L11_ENTRIES[(48, col)] = v + l11_terms(rest, False) + ' − 3.0 × w[326] × T[%d]' % L11_HES_FGH[col][3] + (
            unit_text(48, col))
    for col, comp in L11_MOK_COLS.items():
        direct = L11_ROW48[('direct', col)]
        if own_unit(48, col) > 0:
            L11_ENTRIES[(48, col)] = 'T[%d] − T[%d] + 1.0' % (L11_ROW48[('chain', col)], direct)
            continue
        rest = l11_rest(l11_shunt('8', '8', '1re', comp), '')
        L11_ENTRIES[(48, col)] = l11_terms(rest, False).strip().lstrip('+ ') + ' − T[%d]' % direct
    l11_current_entries('8', '1re', None, 'T[3588]')


L11_ROWS = {43: (3372, 3434), 44: (3435, 3482), 45: (3483, 3526), 46: (3527, 3557), 47: (3558, 3584), 48: (3585, 3623)}
# written-out values of the link (right-hand sides as the layout gives them)
L11_GIVEN = {
    3375: 'T[3315] − 0.4999999999999997 × w[295]',
    3376: '0.3849001794597505 × T[1259] × T[3375] + 0.3333333333333333 × T[1262] × w[295]',
    3436: 'T[3435] + w[294]', 3483: 'w[295] − T[3330]', 3527: 'T[3435] + w[296]', 3558: 'w[297] − T[3330]',
    3529: '2.0 × T[3282] + T[127] × T[1267] × 0.5 × T[3528] × T[1265] + 5.196152422706631 × w[296] × T[1279]',
    3590: 'T[127] × T[1267] × 0.5 × T[3589] × T[1265] + T[3587] − 3.464101615137755 × T[3588] × T[1279]',
    3616: '-1.0 × w[329]',
}
L11_DIRECT = [3428, 3430, 3432, 3553, 3555, 3557, 3583, 3617, 3618, 3619, 3620, 3621, 3623]


def l11_annotate():
    """Name every entry of rows 43 to 48 in the positions table at its last
    temporary of the row (at the row's first temporary of this link when it
    reads none)."""
    at = {}
    for (row, col), text in sorted(L11_ENTRIES.items()):
        lo, hi = L11_ROWS[row]
        own = [t for t in reads(parse(text), 'T') if lo <= t <= hi]
        k = max(own) if own and max(own) >= 3374 else max(lo, 3374)
        at.setdefault(k, []).append('entry (%d, %d) = %s' % (row, col, text.replace('×', 'x').replace('−', '-')))
    for i, (k, meaning) in enumerate(positions):
        if k in at:
            positions[i] = (k, meaning + '; ' + '; '.join(at.pop(k)))
    if at:
        raise ValueError("entries of rows 43 to 48 without a place: %r" % at)


def l11_config(default, **cols):
    out = {c: default for c in L11_MOK_COLS}
    out.update({int(k[1:]): v for k, v in cols.items()})
    return out


L11_CONFIG = {
    43: l11_config((1, 1, 5), c311=(0, 1, 5, False), c321=(1, 0, 3)),
    44: l11_config((1, 0, 3), c311=(4, 0, 3), c314=(1, 1, 5), c320=(1, 1, 5), c321=(1, 1, 5)),
    45: l11_config((1, 0, 3), c311=(2, 0, 3)),
    46: l11_config((1, 0, 3), c311=(2, 0, 3), c314=(2, 1, 5), c321=(1, 1, 5), c315=(1, 1, 5), c316=(1, 1, 5), c320=(1, 1, 5)),
    47: l11_config((1, 1, 5), c311=(1, 0, 3)),
}
l11_rows(L11_CONFIG)
l11_annotate()
