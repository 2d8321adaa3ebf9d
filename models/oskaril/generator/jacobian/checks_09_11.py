"""The checks of links 9 to 11 of the network Jacobian chain, for
generate_chunks_01_18.py: rows 20 to 23 of line R_VEMS3_DWEKAS3_1 and the
plain groups of links 9 and 10 against the real form of Z*Y, and links 10
and 11 against central differences of the model's residuals."""
import random

import datafiles  # noqa: E402 (its folder is on the path through the links' imports)
from links_01_04_12_18 import evaluate, parse, positions, reads, temps, to_text
from links_09_11 import (L11_COMP, L11_DIRECT, L11_D_READERS, L11_ENTRIES, L11_GIVEN, L11_LINE8_PRODUCTS,
                         L11_PROD, L11_ROWNUM, L11_ROWS, L11_VEL_COLS, L7_ENTRIES, MD1_SLOTS, MD1_SUMS,
                         MD2_SLOTS, MD2_SUMS, RD_FOUR_SUMS, RD_SLOTS, VP_SLOTS, VP_SUMS, l11_d_category,
                         l11_zr)


def check_links_9_10():
    """Rows 20 to 23 of line RD and the plain groups of links 9 and 10
    against the real form of Z*Y, at random slot values."""
    rnd = random.Random(17)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    T = [rnd.uniform(0.3, 1.7) for _ in range(19740)]
    for k in sorted(temps):
        if k >= 2662:
            T[k] = evaluate(temps[k], w, T)
    flag, rs, xs, rm, xm, gs, bs, gm, bm = RD_SLOTS
    zs, zm = complex(w[rs], w[xs]), complex(w[rm], w[xm])
    ys, ym = complex(w[gs], w[bs]), complex(w[gm], w[bm])

    def masked(row, comp):
        p, imag_row = (row - 18) // 2, (row - 18) % 2
        q, imag_col = int(comp[0]) - 1, comp[1:] == 'im'
        u = [(ys if k == q else ym) * (1j if imag_col else 1.0) for k in range(3)]
        u[0] = complex(u[0].real, 0.0)   # the torn phase-1 imaginary part
        u[1] = complex(0.0, u[1].imag)   # and phase-2 real part
        v = sum((zs if k == p else zm) * u[k] for k in range(3))
        return v.imag if imag_row else -v.real
    # the four-term sums of rows 18 to 20 (link 8) follow the same rule
    for (row, comp), idx in list({(18, '3im'): 2673, (18, '2re'): 2717, (19, '3im'): 2818, (20, '3im'): 2849,
                                  (20, '2re'): 2858, (20, '3re'): 2863, (20, '1re'): 2867,
                                  (20, '2im'): 2871}.items()) + list(RD_FOUR_SUMS.items()):
        if abs(T[idx] - masked(row, comp)) > 1e-12:
            raise datafiles.entry_stop("T[%d] of row %d, %s is %r, not %r" % (idx, row, comp, T[idx], masked(row, comp)),
                                       datafiles.statement(idx))

    def zy(p, q):
        return sum((zs if l == p else zm) * (ys if l == q else ym) for l in range(3))
    for k, want in ((2934, zy(2, 1).imag), (2935, zy(2, 0).imag), (2936, -zy(2, 2).real), (2958, -zy(2, 2).imag)):
        if abs(T[k] - want) > 1e-12:
            raise datafiles.entry_stop("T[%d] is %r, not %r" % (k, T[k], want), datafiles.statement(k))
    # a and m of rows 21 to 23 by their definitions
    pf, qf = T[2678], T[2680]
    for row, a, m, a_want, m_want in (
            (21, 2880, 2886, w[xs] - 0.8660254037844386 * w[rm], None),
            (22, 2913, 2916, 0.8660254037844386 * w[xm] + w[rm], 0.3333333333333333 * pf * w[xm]),
            (23, 2937, 2939, w[xm] - 0.8660254037844386 * w[rm], -0.3333333333333333 * pf * w[rm])):
        if m_want is None:
            m_want = -0.3333333333333333 * pf * w[rm]
        m_want -= 0.6666666666666671 * qf * a_want
        if abs(T[a] - a_want) > 1e-12 or abs(T[m] - m_want) > 1e-12:
            raise datafiles.entry_stop("row %d: a or m" % row, [a, m])
    guards = [k for k in range(2874, 2959) if temps[k][0] == 'guard']
    if guards != [2934, 2935, 2936, 2958]:
        raise datafiles.entry_stop("line RD's flag tests at %r" % guards,
                                   sorted(set(guards) ^ {2934, 2935, 2936, 2958}))

    def expected_sum(slots, row, comp):
        zs, zm = complex(w[slots[1]], w[slots[2]]), complex(w[slots[3]], w[slots[4]])
        ys, ym = complex(w[slots[5]], w[slots[6]]), complex(w[slots[7]], w[slots[8]])
        k, imag_row = row // 2, row % 2
        m, imag_col = int(comp[0]) - 1, comp[1:] == 'im'
        e = sum((zs if l == k else zm) * (ys if l == m else ym) for l in range(3))
        if not imag_row:
            return e.imag if imag_col else -e.real
        return e.real if imag_col else e.imag
    for slots, group_sums, first, last in ((MD1_SLOTS, MD1_SUMS, 2961, 3059), (MD2_SLOTS, MD2_SUMS, 3062, 3160),
                                           (VP_SLOTS, VP_SUMS, 3163, 3277)):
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


def vm_jacobian(seed, flag=1.0):
    """Rows 42 to 48 (lines VELTUS3_M_OKUS3_1 and HESPOS3_M_OKUS3_1) by
    central differences of the residuals through the torn relations (the
    currents of lines 7 and 8, the bus current of M_OKUS3 with load
    M_OKUD's two torn components, the bus current of HESPOS3 whose real
    parts are 1e-100 minus HESPOD's pin current, the pin current's phases 1
    and 2 torn), with each load's reference slot holding the bus's own
    magnitude as the torn part stores it; flag is the value of both lines'
    flag slots (0.0 or -0.0 drops their shunt admittances). Returns w, the
    temporaries of the generated links evaluated there, and
    {(row, column): derivative}."""
    rnd = random.Random(seed)
    w = [rnd.uniform(0.3, 1.7) for _ in range(3000)]
    w[270] = w[308] = flag
    T = [rnd.uniform(0.3, 1.7) for _ in range(19740)]
    rot = complex(-0.4999999999999998, 0.8660254037844387)

    def mat(k):
        s, m = complex(w[k], w[k + 1]), complex(w[k + 2], w[k + 3])
        return [[s if i == j else m for j in range(3)] for i in range(3)]

    def mv(a, v):
        return [sum(a[i][j] * v[j] for j in range(3)) for i in range(3)]
    z7, y7, y8 = mat(294), mat(298), mat(330)
    if flag == 0.0:
        y7 = y8 = [[0.0] * 3 for _ in range(3)]
    loads = {'M': ((2629, 2630, 2637, 2638, 2653), (77, 80, 81, 82, 83, 84, 85, 87, 88, 90, 93, 94, 104)),
             'H': ((2850, 2851, 2858, 2859, 2874), (107, 110, 111, 115, 116, 117, 118, 120, 121, 190, 126, 127, 123))}
    freq = {key: (rnd.uniform(0.8, 1.2), rnd.uniform(0.8, 1.2)) for key in loads}

    def load(key, v):
        al, be, po, qo, vo = (w[k] for k in loads[key][0])
        pos = v[0] + rot * v[1] + rot * rot * v[2]
        a, b = pos.real, pos.imag
        m9 = (a * a + b * b) * 0.1111111111111111
        mag = m9 ** 0.5
        wg, wd = freq[key]
        p, q = (mag / mag) ** al * po * wg, (mag / mag) ** be * qo * wd
        return a, b, m9, mag, p, q, p * a + q * b, p * b - q * a

    def cv(s):
        return [complex(s[0], s[1]), complex(s[2], s[3]), complex(s[4], s[5])]
    x = {name: [rnd.uniform(-1.0, 1.0) for _ in range(n)]
         for name, n in (('VV', 6), ('VM', 6), ('VH', 6), ('In0', 6), ('IM', 4), ('NH', 3), ('L3', 1))}
    cols = {'VV': (349, 337, 344, 350, 343, 330), 'VM': (321, 315, 314, 320, 311, 316),
            'VH': (302, 300, 298, 299, 296, 294), 'In0': (228, 226, 227, 304, 230, 309), 'IM': (229, 313, 310, 312),
            'NH': (301, 303, 295), 'L3': (297,)}

    z8 = mat(326)

    def rows(x):
        vv, vm, vh, in0 = cv(x['VV']), cv(x['VM']), cv(x['VH']), cv(x['In0'])
        a, b, m9, mag, p, q, s1, s2 = load('M', vm)
        i1re, i2im, i3re, i3im = x['IM']
        i2re = 6.0000000000000036 * (((1 / m9) * 0.1111111111111111) * s1 - (
            0.8660254037844387 * i2im - i1re + 0.5000000000000003 * i3re - 0.8660254037844384 * i3im) * 0.3333333333333333)
        i1im = 3.0 * ((0.4999999999999998 * i2im - 0.8660254037844387 * i2re + 0.5000000000000003 * i3im +
                       0.8660254037844384 * i3re) * 0.3333333333333333 + ((1 / m9) * -0.1111111111111111) * s2)
        im = [complex(i1re, i1im), complex(i2re, i2im), complex(i3re, i3im)]
        a, b, m9, mag, p, q, s1, s2 = load('H', vh)
        n1, n2, n3 = x['NH']
        l3 = x['L3'][0]
        # HESPOD: Re and Im of three times the positive-sequence pin current
        l2 = (s2 / (3 * m9) + n1 - 0.4999999999999998 * n2 + 0.8660254037844384 * l3 - 0.5000000000000003 * n3) / 0.8660254037844387
        l1 = s1 / (3 * m9) - 0.8660254037844387 * n2 + 0.4999999999999998 * l2 + 0.8660254037844384 * n3 + 0.5000000000000003 * l3
        nh = [complex(1e-100 - l1, n1), complex(1e-100 - l2, n2), complex(1e-100 - l3, n3)]
        ip8 = [u - v for u, v in zip(mv(y8, [u + v for u, v in zip(vm, vh)]), nh)]
        in7 = [-(u - v + t) for u, v, t in zip(ip8, im, in0)]
        ip7 = [u - v for u, v in zip(mv(y7, [u + v for u, v in zip(vv, vm)]), in7)]
        drop = mv(z7, [u - v for u, v in zip(ip7, mv(y7, vv))])
        out = {}
        for p in range(3):
            r = vv[p] - vm[p] - drop[p]
            out[42 + 2 * p], out[43 + 2 * p] = r.real, r.imag
        drop8 = mv(z8, [u - v for u, v in zip(ip8, mv(y8, vm))])
        out[48] = (vm[0] - vh[0] - drop8[0]).real
        return out
    for key, name in (('M', 'VM'), ('H', 'VH')):
        a, b, m9, mag, p, q, s1, s2 = load(key, cv(x[name]))
        slots, torn = loads[key]
        w[slots[4]] = mag
        for k, value in zip(torn, (a, b, m9, 1.0, 1.0 / mag, freq[key][0], p, freq[key][1], q, s1, m9, 1.0 / m9, s2)):
            T[k] = value
    for k in sorted(temps):
        T[k] = evaluate(temps[k], w, T)
    h = 1e-6
    jac = {}
    for name, group in cols.items():
        for i, col in enumerate(group):
            up = {key: list(v) for key, v in x.items()}
            down = {key: list(v) for key, v in x.items()}
            up[name][i] += h
            down[name][i] -= h
            ru, rd = rows(up), rows(down)
            for row in ru:
                jac[(row, col)] = (ru[row] - rd[row]) / (2 * h)
    return w, T, jac


def check_link_10():
    """Row 42 of line VELTUS3_M_OKUS3_1: every entry against central
    differences of the residual (vm_jacobian)."""
    if not all(k in temps for k in range(3278, 3374)):
        return
    w, T, jac = vm_jacobian(29)
    for col, text in sorted(L7_ENTRIES.items()):
        want = jac[(42, col)]
        got = evaluate(parse(text), w, T)
        if abs(got - want) > 1e-6 * max(1.0, abs(want)):
            raise datafiles.entry_stop("entry (42, %d) is %r, not %r" % (col, got, want), text, (42, col))
    if len(L7_ENTRIES) != len({c for r, c in jac}):
        raise ValueError("row 42 has %d entries" % len(L7_ENTRIES))
    # every value of the row is read by a later value or an entry
    used = set()
    for k in temps:
        if k > 3277:
            used.update(reads(temps[k], 'T'))
    for text in L7_ENTRIES.values():
        used.update(reads(parse(text), 'T'))
    unread = [k for k in range(3278, 3372) if k not in used]
    if unread:
        raise datafiles.entry_stop("row 42 leaves %r unread" % unread, unread)
    guards = [k for k in range(3124, 3374) if temps[k][0] == 'guard']
    if len(guards) != 29 or [k for k in guards if k >= 3278] != [3360, 3362, 3364, 3366, 3369, 3371]:
        raise datafiles.entry_stop("link 10's flag tests at %r" % guards, guards)


def check_link_11():
    """Rows 43 to 48: every entry against central differences of the
    residuals (vm_jacobian) with the switches on and off, the chain sums and
    direct sums against complex Z*Y, the written-out values and positions,
    and the flag tests."""
    for k, text in L11_GIVEN.items():
        if to_text(temps[k]) != to_text(parse(text)):
            raise datafiles.entry_stop("T[%d] is %s" % (k, to_text(temps[k])), datafiles.statement(k))
    meaning = dict(positions)
    # a, b, h and m of each row by their definitions
    w, T, _ = vm_jacobian(37)
    for row, zl, a, b, h, m in (('1im', '7', 3373, 3375, 3376, 3396), ('2re', '7', 3436, 3438, 3440, 3459),
                                ('2im', '7', 3483, 3485, 3487, 3505), ('3re', '7', 3527, None, 3528, 3537),
                                ('3im', '7', 3558, None, 3559, 3566), ('1re', '8', None, 3588, 3589, None)):
        z = {c: l11_zr(zl, row, c)[0] * w[l11_zr(zl, row, c)[1]] for c in ('1re', '1im', '2re')}
        b_want = -z['2re'] - 0.4999999999999997 * z['1re']
        if row[0] == '3':
            h_want = 0.3333333333333333 * T[1262] * z['1re'] - 0.5773502691896257 * T[1259] * z['1re']
        else:
            h_want = 0.3849001794597505 * T[1259] * b_want + 0.3333333333333333 * T[1262] * z['1re']
        checks = [(h, h_want)] + ([(b, b_want)] if b else [])
        if a:
            a_want = z['2re'] - 0.8660254037844386 * z['1im']
            checks += [(a, a_want), (m, -0.3333333333333333 * T[1401] * z['1im'] - 0.6666666666666671 * T[1402] * a_want)]
        for k, value in checks:
            if abs(T[k] - value) > 1e-12:
                raise datafiles.entry_stop("T[%d] of row %s is %r, not %r" % (k, row, T[k], value),
                                           datafiles.statement(k))
    for k, (zn, yn) in L11_LINE8_PRODUCTS.items():
        if k <= 3623 and L11_PROD.get(('8', '8', zn, yn)) != k:
            raise datafiles.entry_stop("T[%d] is not %s x %s' of line 8" % (k, zn, yn), datafiles.statement(k))
    for k, parts in ((3587, (3585, 3586)), (3597, (3595, 3596)), (3603, (3600, 3596)), (3605, (3592, 3586)),
                     (3608, (3607, 3585)), (3612, (3595, 3611))):
        if to_text(temps[k]) != '(T[%d] + T[%d])' % parts:
            raise datafiles.entry_stop("T[%d] is %s" % (k, to_text(temps[k])), datafiles.statement(k))
    guards = [k for k in range(3374, 3624) if temps[k][0] == 'guard']
    if guards != L11_DIRECT:
        raise datafiles.entry_stop("link 11's flag tests at %r" % guards, sorted(set(guards) ^ set(L11_DIRECT)))
    for d, readers in L11_D_READERS.items():
        if not readers or not all(l11_d_category(*[{v: n for n, v in L11_ROWNUM.items()}[r], L11_VEL_COLS[c]]) == l11_d_category(
                {v: n for n, v in L11_ROWNUM.items()}[readers[0][0]], L11_VEL_COLS[readers[0][1]]) for r, c in readers):
            raise datafiles.entry_stop("direct sum T[%d] read by %r" % (d, readers), datafiles.statement(d))
    for row, (lo, hi) in L11_ROWS.items():
        for k in range(max(lo, 3374), hi + 1):
            if not meaning.get(k, '').startswith('row %d:' % row) and not (row == 43 and 'line 7 Z' in meaning.get(k, '')):
                raise datafiles.entry_stop("T[%d] is outside row %d: %s" % (k, row, meaning.get(k)),
                                           datafiles.statement(k))
    # every value is read by a later value, an entry or link 12
    used = set()
    for k in temps:
        if k > 3373:
            used.update(reads(temps[k], 'T'))
    for text in L11_ENTRIES.values():
        used.update(reads(parse(text), 'T'))
    unread = [k for k in range(3374, 3624) if k not in used]
    if unread:
        raise datafiles.entry_stop("link 11 leaves %r unread" % unread, unread)
    for flag in (1.0, 0.0, -0.0):
        w, T, jac = vm_jacobian(31, flag)
        for row in range(43, 49):
            cols = sorted(c for r, c in jac if r == row and jac[(r, c)] != 0.0)
            have = sorted(c for r, c in L11_ENTRIES if r == row)
            if not set(cols) <= set(have) <= {c for r, c in jac if r == row}:
                raise ValueError("row %d has entries %r, not %r" % (row, have, cols))
            for col in have:
                got = evaluate(parse(L11_ENTRIES[(row, col)]), w, T)
                if abs(got - jac[(row, col)]) > 1e-6 * max(1.0, abs(jac[(row, col)])):
                    raise datafiles.entry_stop("flag %r: entry (%d, %d) is %r, not %r" % (flag, row, col, got, jac[(row, col)]), L11_ENTRIES[(row, col)],
                                               (row, col))
        # chain sums and direct sums of line 7 against complex Z Y
        zs, zm = complex(w[294], w[295]), complex(w[296], w[297])
        ys, ym = complex(w[298], w[299]), complex(w[300], w[301])
        on = flag != 0.0

        def real_form(m, row, comp):
            p, ri = L11_COMP[row]
            q, ci = L11_COMP[comp]
            v = m[p][q]
            return (v.real if ri == ci else -v.imag) if not ri else (v.imag if not ci else v.real)
        zy = [[sum((zs if l == p else zm) * (ys if l == q else ym) for l in range(3)) for q in range(3)] for p in range(3)]
        for k in range(3374, 3624):
            m = meaning[k]
            if 'chain sum of column' in m and 'row 48' not in m:
                row = int(m.split(':')[0].split()[1])
                rname = {v: n for n, v in L11_ROWNUM.items()}[row]
                col = int(m.split('column ')[1].split()[0])
                val = real_form(zy, rname, L11_VEL_COLS[col]) if on else 0.0
                val = val if L11_COMP[rname][1] else -val
                if abs(T[k] - val) > 1e-12:
                    raise datafiles.entry_stop("flag %r: chain sum T[%d] is %r, not %r" % (flag, k, T[k], val),
                                               datafiles.statement(k))
        for d, readers in L11_D_READERS.items():
            for row, col in readers:
                rname = {v: n for n, v in L11_ROWNUM.items()}[row]
                val = -real_form(zy, rname, L11_VEL_COLS[col]) if on else 0.0
                if abs(T[d] - val) > 1e-12 or (not on and str(T[d]) != '0.0'):
                    raise datafiles.entry_stop("flag %r: direct sum T[%d] of (%d, %d) is %r, not %r" % (flag, d, row, col, T[d], val),
                                               datafiles.statement(d))
    # a NaN flag selects the guarded terms: the values are those of a flag of 1
    w1, T1, _ = vm_jacobian(31, 1.0)
    wn, Tn, _ = vm_jacobian(31, float('nan'))
    for k in range(3374, 3624):
        if repr(T1[k]) != repr(Tn[k]):
            raise datafiles.entry_stop("T[%d] differs with a NaN flag" % k, datafiles.statement(k))
