"""Links 40 and 41 of the network Jacobian chain, for generate_chunks_37_44.py."""
import re

from assembly_network import own_unit
from links_37_38 import EXTRA_ENTRIES, LINE_NAMES38, LOADS38, OWN38, SHUNTS38, Z38, parse
from links_39 import (Lin, Named, SLOT1024, SW948, addLin, chain_stop, chunk39, collectHeld, entryLin, fileTrees,
                      lacking, scheduleNamed)


# ---------------------------------------------------------------- chunk 40
# Rows 157 (the rest) and 158 of line VOKUS3_ZAVUNS3_0 by the same rules,
# for a row of phase k: Z's row k has the self values at l = k.
def rowTerms(line, k, im, m, p):
    """Signed products of the row's part of -Z Y_L for the voltage
    component (m, p): the own-phase term that leads every sum of its class
    first, then the other positive terms, then the negative ones."""
    pos, neg = [], []
    for l in (1, 2, 3):
        own = 's' if l == m else 'm'
        zr = 'Rs' if l == k else 'Rm'
        zx = 'Xs' if l == k else 'Xm'
        if not im and p == 0:
            a, b = (1, zx, 'B' + own), (-1, zr, 'G' + own)
        elif not im:
            a, b = (1, zx, 'G' + own), (-1, zr, '-B' + own)
        elif p == 0:
            a, b = (1, zr, '-B' + own), (-1, zx, 'G' + own)
        else:
            a, b = (1, zx, 'B' + own), (-1, zr, 'G' + own)
        pos.append(a)
        neg.append(b)
    head = pos[m - 1]
    rest = [t for i, t in enumerate(pos) if i != m - 1] + neg
    return [(s, z, line, v) for s, z, v in [head] + rest]


# The load columns of rows 159 and 161 subtract their line terms: after the
# column's 3.0 Rm H term, the terms that the sums take away come first.
LOAD_COLUMNS = set(range(167, 176)) | set(range(178, 187))
# Row 160's load columns whose load term begins with its two head products.
ROW160_PLAIN_HEADS = (167, 168, 172, 185)


def subtractFirst(row, c, terms, known=None):
    if row not in (159, 161) or c not in LOAD_COLUMNS:
        return list(terms)
    hp = {"r159:%d:hp" % c}
    if known and "r159:%d:hp" % c in known:
        hp.add(known["r159:%d:hp" % c])
    lead = [t for t in terms if t[1] in hp]
    rest = [t for t in terms if t[1] not in hp]
    return lead + [t for t in rest if t[0] < 0] + [t for t in rest if t[0] > 0]


def build39():
    nm, pins, entries, fixed157, texts = chunk39()
    placed, left = scheduleNamed(nm, 10374, 10623, pins)
    idx = dict(nm.known)
    idx.update(placed)
    return nm, idx, entries


CLOSE40 = {'fim157': False, 'own158': False, 'vok158': False}
# Entries of link 40 whose last terms (up to six) the assembly adds, so
# that the link's statements fill its 250 stores.
OPEN40 = {(158, 167), (158, 168), (158, 169), (158, 170), (158, 171), (157, 189), (157, 190), (157, 192),
          (157, 193), (157, 181), (157, 182)}
# Row 157's VOKUS3 columns whose shunt products are summed in the chain.
VOK157_SUMMED = (195, 196)


def chunk40():
    nm39, idx39, entries39 = build39()
    nm = Named(idx39)
    pins = {}

    def pin(i, name):
        pins[i] = name
        return name

    def prodName(term):
        _, z, line, v = term
        name = "p:%s:%d:%s" % (z, line, v)
        if name in nm.known or name in nm.items:
            return name
        if line == 948:
            return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SW948[v]), "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add(name, "w[%d] * t[@sw1024:%s]" % (Z38[z], v), "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SHUNTS38[line][v]), "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))

    entries = {}

    def sumText(start, part):
        text = "t[@%s]" % start if not start.startswith("=") else start[1:]
        for sg, n in part:
            if n == "1.0":
                text += " + 1.0" if sg > 0 else " - 1.0"
            elif isinstance(n, int):
                text += (" + " if sg > 0 else " - ") + "t[%d]" % n
            else:
                text += (" + " if sg > 0 else " - ") + "t[@%s]" % n
        return text

    def chainsTo(start, terms, tag, keep):
        cur, n = start, 0
        terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            n += 1
            cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
        return cur, terms

    def close(key, tag, start, terms):
        last, rest = chainsTo(start, terms, tag, 6)
        if rest and key in OPEN40:
            entries[key] = (last, rest)
            return
        if rest:
            last = nm.add("%s:entry" % tag, sumText(last, rest), "%s: the whole entry" % tag.replace(":", " "))
        entries[key] = (last, [])

    Zs = {'Rs': 1048, 'Xs': 1049, 'Rm': 1050, 'Xm': 1051}

    def zk1(k):
        return ('Rs', 'Xs') if k == 1 else ('Rm', 'Xm')

    # Row 157, column 175: its chain; the 606 line's Xm Bm term as Xm (-Bm).
    pin(10624, prodName((1, 'Xm', 606, '-Bm')))
    terms = [(1, "r157:175:hp")]
    for L in (606, 1290):
        for t in rowTerms(L, 1, True, 1, 1)[1:]:
            if L == 606 and t[1] == 'Xm' and t[3] == 'Bm':
                t = (-1, 'Xm', 606, '-Bm')
            terms.append((t[0], t))
    close((157, 175), "r157:175", "r157:175:ps", terms)

    # Row 157: T_GILD, BEVROD 183 to 185, ZAVUND, VOKUS3 and FIMRAS3 columns.
    pin(10627, nm.add("lfac157:T_GILD", "-0.3333333333333333 * t[8192] * w[1048] - 0.6666666666666671 * t[8193] * t[10222]",
                      "T_GILD load factor of row 157"))
    loadCols = []
    for load in ('BEVROD', 'T_GILD'):
        for c, shape in LOADS38[load][5].items():
            if c >= 176:
                loadCols.append((c, load, shape))
    loadCols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    headOf = {}
    for (c, load, (m, p, K, G, H)) in sorted(loadCols):
        Y, s, u, v, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        parts = [rowTerms(L, 1, True, m, p) for L in lines]
        hk = "head157:%s:%s:%d" % (load, m == 1, p)
        nm.add(hk, " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts),
               "row 157 head of the %s columns V[%s].%s" % (load, "1" if m == 1 else "2], V[3", "re" if p == 0 else "im"))
        if load == 'T_GILD':
            ps = nm.add("r157:%d:ps" % c, "t[216] * t[8199] * %s * t[@lfac157:T_GILD] * t[%d] + t[@%s] + 6.0000000000000036 * t[10222] * t[%d] + 3.0 * w[1048] * t[%d]" % (c1, K, hk, G, H),
                        "row 157 column %d: load term Y s c1 (factor K) + head + 6.0000000000000036 (Xm - 0.8660254037844386 Rs) G + 3.0 Rs H" % c)
            terms = []
        else:
            ps = nm.add("r157:%d:ps" % c, "t[246] * t[5134] * %s * t[10581] * t[%d] + t[@%s] + 6.0000000000000036 * t[10222] * t[%d]" % (c1, K, hk, G),
                        "row 157 column %d: load term" % c)
            hp = nm.add("r157:%d:hp" % c, "3.0 * w[1048] * t[%d]" % H, "3.0 Rs H of BEVROD column %d" % c)
            terms = [(1, hp)]
            if c == 183:
                pin(10662, ps), pin(10663, hp)
        terms += [(t[0], t) for lp in parts for t in lp[1:]]
        close((157, c), "r157:%d" % c, ps, terms)

    pin(10675, nm.add("L157Z", "t[10389] * w[1048] - t[10390] * w[1049]", "row 157 combination of ZAVUND: E1 Rs - E2 Xs"))
    zcols = {187: (3, 1, 10393, 10408, 10431), 189: (3, 0, 10437, 10446, 10465), 190: (2, 0, 10469, 10480, 10489),
             191: (1, 0, 10491, 10497, 10506), 192: (2, 1, 10510, 10519, 10526), 193: (1, 1, 10528, 10535, 10544)}

    def zavundRow(row, k, im, Lname):
        zr, zx = zk1(k)
        for c, (m, p, g, dire, dj) in sorted(zcols.items()):
            if c == 193:
                lg = nm.add("LG%d:%d" % (row, c), "%s0.037037037037037035 * t[@%s] * t[%d]" % ("-" if im else "", Lname, g),
                            "row %d L Gc of ZAVUND column %d" % (row, c))
                head = "t[306] * t[10396] * t[@%s]" % lg
            else:
                lg = nm.add("LG%d:%d" % (row, c), "t[@%s] * t[%d]" % (Lname, g), "row %d L Gc of ZAVUND column %d" % (row, c))
                cc = "0.037037037037037035" if c == 191 else "0.16666666666666666"
                head = "t[306] * t[10396] * %s%s * t[@%s]" % ("-" if im else "", cc, lg)
            if row == 157 and c == 187:
                pin(10676, lg)
            parts = [rowTerms(L, k, im, m, p) for L in (948, 568, 758, 1024)]
            first = [parts[0][3], parts[1][5]]
            if not im:
                load = "%s - 3.0 * w[%d] * t[%d]" % (head, Zs[zr], dire)
                jd = (-3, "w[%d] * t[%d]" % (Zs[zx], dj))
            else:
                load = "%s - 3.0 * w[%d] * t[%d]" % (head, Zs[zx], dire)
                jd = (3, "w[%d] * t[%d]" % (Zs[zr], dj))
            s1 = nm.add("r%d:%d:sum0" % (row, c), load + "".join(" - t[@%s]" % prodName(t) for t in first),
                        "row %d column %d: load head and first line terms" % (row, c))
            if im or c == 190:
                x3 = nm.add("x3%d:%d" % (row, c), "3.0 * " + jd[1], "3.0 %s dJ of ZAVUND column %d" % (zx if not im else zr, c))
            else:
                xd = nm.add("xd%d:%d" % (row, c), jd[1], "%s dJ of ZAVUND column %d" % (zx, c))
                x3 = nm.add("x3%d:%d" % (row, c), "3.0 * t[@%s]" % xd, "three times it")
            rest = [(t[0], t) for lp in parts for t in lp if all(t is not f for f in first)]
            rest.append((1 if jd[0] > 0 else -1, x3))
            own = (m == k and p == (1 if im else 0))
            if own:
                rest.append((-1, "1.0"))
            close((row, c), "r%d:%d" % (row, c), s1, rest)
    zavundRow(157, 1, True, "L157Z")

    # VOKUS3 columns of row 157: the real-part columns with the line's own
    # shunt term both ways; the imaginary-part ones are row 156's real ones.
    vok = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
    dAt = {195: 10730, 196: 10733, 223: 10738}
    for c, (m, p) in sorted(vok.items()):
        if p == 1:
            twin = {188: 223, 194: 196, 222: 195}[c]
            # the twin's own 1 goes, this row's own 1 comes
            last, rest = entries39[(156, twin)]
            unit = own_unit(157, c)
            entries[(157, c)] = (last, [r for r in rest if r[1] != "1.0"] + ([(unit, "1.0")] if unit else []))
            continue
        terms = rowTerms(1024, 1, True, m, p)
        parts = []
        for l in (1, 2, 3):
            own = 's' if l == m else 'm'
            zr = 'Rs' if l == 1 else 'Rm'
            zx = 'Xs' if l == 1 else 'Xm'
            parts.append("w[%d] * w[%d] + w[%d] * w[%d]" % (Zs[zr], SLOT1024['B' + own], Zs[zx], SLOT1024['G' + own]))
        d = pin(dAt[c], nm.add("D157:%d" % c, "(w[1024] == 0.0 ? 0.0 : -(%s))" % " + ".join(parts),
                                "row 157 column %d: the line's own shunt term, direct" % c))
        if c in VOK157_SUMMED:
            P, _ = chainsTo(prodName(terms[0]), [(t[0], t) for t in terms[1:]], "r157:%d:P" % c, 0)
            entries[(157, c)] = (P, [(-1, d)])
        else:
            entries[(157, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + [(-1, d)])
    for c, (m, p) in {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}.items():
        terms = rowTerms(948, 1, True, m, p)
        if CLOSE40['fim157']:
            close((157, c), "r157:%d" % c, prodName(terms[0]), [(t[0], t) for t in terms[1:]])
        else:
            entries[(157, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])

    # Row 158: the current-column weights, written out.
    fixed = [(10739, "0.8660254037844386 * w[1051]"), (10740, "t[10739] + w[1048]"),
             (10741, "2.000000000000001 * t[10740] + w[1050]"), (10742, "0.8660254037844383 * w[1051]"),
             (10743, "-1.000000000000001 * t[10740] - t[10742] + w[1050]"), (10744, "0.8660254037844383 * w[1050]"),
             (10745, "0.5000000000000003 * w[1051]"), (10746, "0.8660254037844386 * w[1050]"),
             (10747, "w[1049] - t[10746]"), (10748, "0.4999999999999997 * w[1051]"),
             (10749, "1.7320508075688776 * t[10740] - w[1051] - t[10745]"),
             (10750, "-1.7320508075688783 * t[10740] - t[10748] - w[1049]")]
    for i, text in fixed:
        pin(i, nm.add("w158:%d" % i, text, "rows 158 to 161 current columns: rotation combination"))
    # Row 158, the n-end voltages of line WOPMAS3_KUVRAS3_0.
    for c, (m, p) in sorted(OWN38.items()):
        terms = rowTerms(1328, 2, False, m, p)
        if CLOSE40['own158']:
            close((158, c), "r158:%d" % c, prodName(terms[0]), [(t[0], t) for t in terms[1:]])
        else:
            entries[(158, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])
    # Row 158, the load columns: the heads of row 156's classes serve.
    facs = {'BEVROD': (10753, 10754, 5128, 5129), 'WOPMAD': (10758, 10759, 5178, 5179),
            'T_GILD': (10784, 10785, 8192, 8193)}
    for load, (i1, i2, u, v) in facs.items():
        pin(i1, nm.add("lfa158:%s" % load, "0.3333333333333333 * t[%d] * w[1051]" % u, "%s: 0.3333333333333333 u Xm" % load))
        pin(i2, nm.add("lfac158:%s" % load, "t[@lfa158:%s] - 0.6666666666666671 * t[%d] * t[10740]" % (load, v),
                       "%s load factor of row 158" % load))
    cols = []
    for load in ('BEVROD', 'WOPMAD', 'T_GILD'):
        for c, shape in LOADS38[load][5].items():
            cols.append((c, load, shape))
    cols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    for (c, load, (m, p, K, G, H)) in sorted(cols):
        Y, s, u, v, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        hk = "head38:%s:%s:%d" % (load, m == 2, p)
        parts = [rowTerms(L, 2, False, m, p) for L in lines]
        if load == 'T_GILD':
            fac = nm.add("fac158:%d" % c, "t[@lfac158:T_GILD] * t[%d]" % K, "T_GILD column %d factor of row 158" % c)
            hp = nm.add("r158:%d:hp" % c, "3.0 * w[1051] * t[%d]" % H, "3.0 Xm H of T_GILD column %d" % c)
            ps = nm.add("r158:%d:ps" % c, "t[216] * t[8199] * %s * t[@%s] + t[@%s] + 6.0000000000000036 * t[10740] * t[%d] - t[@%s]" % (c1, fac, hk, G, hp),
                        "row 158 column %d: load term" % c)
            if c == 178:
                pin(10786, fac), pin(10787, hp), pin(10788, ps)
            terms = []
        else:
            ps = nm.add("r158:%d:ps" % c, "t[%d] * t[%d] * %s * t[@lfac158:%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[10740] * t[%d]" % (Y, s, c1, load, K, hk, G),
                        "row 158 column %d: load term" % c)
            hp = nm.add("r158:%d:hp" % c, "3.0 * w[1051] * t[%d]" % H, "3.0 Xm H of %s column %d" % (load, c))
            terms = [(-1, hp)]
        terms += [(t[0], t) for lp in parts for t in lp[1:]]
        close((158, c), "r158:%d" % c, ps, terms)
    pin(10825, nm.add("L158Z", "t[10389] * w[1051] + t[10390] * w[1050]", "row 158 combination of ZAVUND: E1 Xm + E2 Rm"))
    zavundRow(158, 2, False, "L158Z")
    # Row 158's VOKUS3 imaginary-part columns: the direct terms of row 156
    # hold the same elements (the diagonal for V[2], an off-diagonal one else).
    for c, (m, p) in {188: (2, 1), 194: (1, 1), 222: (3, 1)}.items():
        terms = rowTerms(1024, 2, False, m, p)
        d = {188: "D156:194", 194: "D156:188", 222: "D156:222"}[c]
        if CLOSE40['vok158']:
            close((158, c), "r158:%d" % c, prodName(terms[0]), [(t[0], t) for t in terms[1:]])
            entries[(158, c)] = (entries[(158, c)][0], [(-1, d)])
        else:
            entries[(158, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + [(-1, d)])

    # The written-out statements: each entry goes on from them with what
    # it still lacks (products of link 38 that a written statement
    # subtracts where this row has none are added back there).
    trees = fileTrees((17, 18, 19, 30, 37, 38))
    for name, k in idx39.items():
        if k >= 10374 and name in nm39.items and nm39.items[name][2] is None:
            trees[k] = parse(nm39.resolve(nm39.items[name][0], idx39))
    lin = Lin(nm, trees)

    def product(name, text, what):
        if name in nm.known or (name in nm.items and nm.items[name][0] != text):
            name += "#40"
        return nm.add(name, text, what)
    for i, name in ((10707, "LG157:191"), (10721, "LG157:193"), (10832, "xd158:187"), (10833, "x3158:187"),
                    (10841, "xd158:189"), (10842, "x3158:189"), (10848, "x3158:190"),
                    (10855, "xd158:191"), (10856, "x3158:191"), (10863, "xd158:192"), (10864, "x3158:192"),
                    (10871, "xd158:193"), (10872, "x3158:193"),
                    (10827, "r158:187:sum0"), (10836, "r158:189:sum0"), (10843, "r158:190:sum0"),
                    (10850, "r158:191:sum0"), (10858, "r158:192:sum0"), (10866, "r158:193:sum0"),
                    (10648, "r157:180:ps"), (10656, "r157:182:ps"), (10798, "r158:180:ps"),
                    (10808, "r158:182:ps"), (10781, "r158:175:ps"), (10811, "r158:183:ps"),
                    (10763, "r158:169:ps"), (10778, "r158:174:ps")):
        if name not in nm.items:
            raise ValueError("link 40: no %s for t[%d]" % (name, i))
        pin(i, name)
    targets = {key: entryLin(lin, *held) for key, held in entries.items() if held is not None}
    rw = {}
    pXm1290 = "p:Xm:1290:-Bm"
    w630 = [(10630, product("p:Rm:758:Bs", "w[1050] * t[8221]", "Rm * switched Bs of ZAVUNS3_T_GILS3_2")),
            (10631, product("p:Rm:568:Bs", "w[1050] * t[4987]", "Rm * switched Bs of ZAVUNS3_T_GILS3_1")),
            (10632, product("p:Rm:568:Bm", "w[1050] * t[4994]", "Rm * switched Bm of ZAVUNS3_T_GILS3_1")),
            (10633, product("p:Rs:568:Bm", "w[1048] * t[4994]", "Rs * switched Bm of ZAVUNS3_T_GILS3_1"))]
    for i, n in w630:
        pin(i, n)
    p657 = pin(10657, product("p:Rm:1290:Bm", "w[1050] * t[5154]", "Rm * switched Bm of WOPMAS3_BEVROS3_0"))
    p677 = pin(10677, product("p:Xs:948:-Bm", "w[1049] * t[9992]", "Xs * switched -Bm of ZAVUNS3_FIMRAS3_0"))
    p640 = pin(10640, product("p:Xs:758:-Bm", "w[1049] * t[8246]", "Xs * switched -Bm of ZAVUNS3_T_GILS3_2"))
    p684 = pin(10684, product("p:Rm:1024:Gm", "w[1050] * t[@sw1024:Gm]", "Rm * switched Gm of VOKUS3_ZAVUNS3_0"))
    # Rm Gm and Rs Gm of line ZAVUNS3_FIMRAS3_0 again, where link 41's
    # written-out negations read them.
    pin(10679, product("p:Rm:948:Gm", "w[1050] * t[9997]", "Rm * switched Gm of ZAVUNS3_FIMRAS3_0 (again)"))
    pin(10683, product("p:Rs:948:Gm", "w[1048] * t[9997]", "Rs * switched Gm of ZAVUNS3_FIMRAS3_0 (again)"))
    # Rm Gm and Rm Gs of line ZAVUNS3_FIMRAS3_0 once more, the terms that
    # row 159's written column-187 sums of link 41 subtract.
    pin(10643, nm.add("p:Rm:948:Gm#643", "w[1050] * t[9997]", "Rm * switched Gm of ZAVUNS3_FIMRAS3_0 (again)"))
    pin(10644, nm.add("p:Rm:948:Gs#644", "w[1050] * t[9990]", "Rm * switched Gs of ZAVUNS3_FIMRAS3_0 (again)"))
    # Xm Bs and Xs Bm of the line itself, which link 41's t[11012] adds.
    pin(10680, product("p:Xm:1024:Bs", "w[1051] * t[@sw1024:Bs]", "Xm * switched Bs of VOKUS3_ZAVUNS3_0 (again)"))
    pin(10687, product("p:Xs:1024:Bm", "w[1049] * t[@sw1024:Bm]", "Xs * switched Bm of VOKUS3_ZAVUNS3_0 (again)"))
    rw[(157, 175)] = [("r157:175:w1", 10625, "t[@r157:175:ps] + t[@r157:175:hp] - t[10275] - t[10362] - t[@%s] - t[@p:Xm:606:-Bm] - t[@%s#39]" % (pXm1290, pXm1290))]
    rw[(157, 178)] = [("r157:178:ps", 10628, "6.0000000000000036 * t[10222] * t[8209] - t[@p:Rm:606:Bs] + t[216] * t[8199] * 0.5 * t[@lfac157:T_GILD] * t[8196] + 3.0 * w[1048] * t[8214]"),
                      ("r157:178:w1", 10629, "t[@r157:178:ps] - t[@p:Rm:606:Bm] - t[10302] - t[10329] - t[10346] - t[10340] - t[10344]"),
                      ("r157:178:w2", 10634, "t[@r157:178:w1] - t[10345] - t[10339]" + "".join(" - t[@%s]" % n for _, n in w630))]
    rw[(157, 183)] = [("r157:183:w1", 10664, "t[@r157:183:ps] + t[@r157:183:hp] - t[@p:Rm:1290:Bm] - t[@%s] - t[10292] - t[10302] - t[10299]" % p657)]
    rw[(157, 187)] = [("r157:187:sum0", 10678, "t[306] * t[10396] * -0.16666666666666666 * t[@LG157:187] - 3.0 * w[1049] * t[10408] - t[@%s] - t[@%s]" % (p677, p640))]
    rw[(157, 191)] = [("r157:191:sum0", 10708, "t[306] * t[10396] * -0.037037037037037035 * t[@LG157:191] - 3.0 * w[1049] * t[10497] - t[@p:Xs:948:Gs] - t[10354]")]
    rw[(157, 194)] = [("r157:194:w", 10729, "-2.0 * t[@%s] - t[@p:Rs:1024:Gs]" % p684)]
    for key, written in rw.items():
        cur = None
        for name, i, text in written:
            if name in nm.items:
                nm.items[name] = (text, [d for d in nm.REF.findall(text) if d not in nm.known], None)
            else:
                nm.add(name, text, "row %d column %d: written-out partial sum" % key)
            pin(i, name)
            cur = name
        lin.cache.clear()
        # an earlier sum that a written statement takes away goes back whole
        subs = sorted({int(k) for _, _, text in written for k in re.findall(r"t\[(\d+)\]", text)
                       if len(lin.ofIndex(int(k))) > 1})
        left = lacking(lin, targets[key], cur, subs)
        entries[key] = chainsTo(cur, left, "r%d:%d:w" % key, 6)
    # Row 157's VOKUS3 V[1], V[3].re columns: the line's G products as the
    # written-out sums.
    pin(10731, nm.add("r157:195:G", "t[@p:Xm:1024:Gs] + t[@p:Xm:1024:Gm]", "Xm * switched Gs + Xm * switched Gm of VOKUS3_ZAVUNS3_0"))
    pin(10732, nm.add("r157:196:G", "-2.0 * t[@p:Xm:1024:Gm]", "-2.0 Xm * switched Gm of VOKUS3_ZAVUNS3_0"))
    for c, sub in ((195, "r157:195:G"), (196, "r157:196:G")):
        lin.cache.clear()
        left = lacking(lin, targets[(157, c)], None, subs=(sub,))
        first = [t for t in left if t[0] > 0 and t[1] != "1.0"][0]
        left.remove(first)
        entries[(157, c)] = chainsTo(first[1], left, "r157:%d:w" % c, 6)
    # Row 158, the n-end voltages of line WOPMAS3_KUVRAS3_0: two columns go
    # on from the written-out three-term sums of link 38's products.
    s751 = nm.add("r158:w10751", "t[10226] + t[10232] - t[10230]", "three-term sum of link 38's products")
    s752 = nm.add("r158:w10752", "t[10233] + t[10239] - t[10237]", "three-term sum of link 38's products")
    pin(10751, s751), pin(10752, s752)
    lin.cache.clear()
    cost = sorted((len(lacking(lin, targets[(158, c)], sn)), c, sn) for sn in (s751, s752) for c in (155, 156, 159, 160))
    done = set()
    for _, c, sn in cost:
        if c in done or sn in done:
            continue
        done |= {c, sn}
        left = lacking(lin, targets[(158, c)], sn)
        entries[(158, c)] = chainsTo(sn, left, "r158:%d:w" % c, 6)
    collectHeld(nm, pins, entries)
    return nm, pins, entries


def finishNamed(nm, pins, entries, first, last):
    """Places a named link, returns its statements, its meanings and the
    entry forms that end in a temporary of an earlier link."""
    placed, left = scheduleNamed(nm, first, last, pins)
    if left:
        raise ValueError("link leaves %s" % left)
    idx = dict(nm.known)
    idx.update(placed)
    stmts, meanings = [], {}
    for name, k in placed.items():
        text, deps, check = nm.items[name]
        stmts.append((k, parse(nm.resolve(text, idx)), None))
        meanings[k] = nm.meaning[name]
    serves = {}
    for (row, c), held in sorted(entries.items()):
        if held is None:
            continue
        lastName, rest = held
        form = "T"
        for sg, n in rest:
            if n == "1.0":
                form += " + 1.0" if sg > 0 else " - 1.0"
            else:
                form += (" + " if sg > 0 else " - ") + "T[%d]" % (n if isinstance(n, int) else idx[n])
        serves.setdefault(idx[lastName], []).append("(%d, %d) = %s" % (row, c, form))
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    for k in list(meanings):
        what = meanings[k]
        if k in serves:
            what += "; entries " + ", ".join(serves[k])
        meanings[k] = "%s: %s" % (name, what)
    extra = {k: v for k, v in serves.items() if k < first}
    stmts.sort(key=lambda s: s[0])
    return stmts, meanings, extra


def finishChunk40():
    nm, pins, entries = chunk40()
    stmts, meanings, extra = finishNamed(nm, pins, entries, 10624, 10873)
    for k, v in extra.items():
        EXTRA_ENTRIES.setdefault(k, []).extend(v)
    return stmts, meanings




# ---------------------------------------------------------------- chunk 41
def build40():
    nm40, pins40, entries40 = chunk40()
    placed, left = scheduleNamed(nm40, 10624, 10873, pins40)
    idx = dict(nm40.known)
    idx.update(placed)
    return nm40, idx, entries40


# Direct terms already formed, by (row kind, component kind): the value of
# an element of Z Y depends only on whether it is a diagonal one.
def chunk41():
    nm40, idx40, entries40 = build40()
    nm = Named(idx40)
    pins = {}
    entries = {}

    def pin(i, name):
        pins[i] = name
        return name

    def prodName(term):
        _, z, line, v = term
        name = "p:%s:%d:%s" % (z, line, v)
        if name in nm.known or name in nm.items:
            return name
        if line == 948:
            return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SW948[v]), "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add(name, "w[%d] * t[@sw1024:%s]" % (Z38[z], v), "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SHUNTS38[line][v]), "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))

    def sumText(start, part):
        text = "t[@%s]" % start
        for sg, n in part:
            text += (" + 1.0" if sg > 0 else " - 1.0") if n == "1.0" else (" + " if sg > 0 else " - ") + "t[@%s]" % n
        return text

    def chainsTo(start, terms, tag, keep):
        cur, n = start, 0
        terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            n += 1
            cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
        return cur, terms

    def finish(key, tag, start, terms, closeIt, sizes=None):
        if sizes is not None:
            # sums of the given sizes, the rest (at most six) to the assembly
            cur = start
            terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
            for n, size in enumerate(sizes, 1):
                part, terms = terms[:size], terms[size:]
                cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
            if len(terms) > 6:
                raise ValueError("%s: %d terms left after the sums" % (tag, len(terms)))
            entries[key] = (cur, terms)
            return
        if closeIt:
            last, rest = chainsTo(start, terms, tag, 6)
            if rest:
                last = nm.add("%s:entry" % tag, sumText(last, rest), "%s: the whole entry" % tag.replace(":", " "))
            entries[key] = (last, [])
        else:
            last, rest = chainsTo(start, terms, tag, 6)
            entries[key] = (last, rest)

    Zs = Z38
    KNOB = KNOBS41

    # Existing direct terms: (im row, im comp, diagonal) -> name
    D = {(False, False, True): "D156:196", (False, False, False): "D156:195",
         (False, True, True): "D156:194", (False, True, False): "D156:188",
         (True, False, True): "D157:196", (True, False, False): "D157:195"}
    D[(True, True, True)] = D[(False, False, True)]
    D[(True, True, False)] = D[(False, False, False)]
    vok = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
    fim = {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}

    def vokusCols(row, cols, closeP):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c in cols:
            m, p = vok[c]
            d = D[(im, p == 1, m == k)]
            if row == 160 and c == 195:
                d = pin(11095, nm.add("D160:195", "(w[1024] == 0.0 ? 0.0 : ((w[1051] * w[1055] - w[1050] * w[1054]) * 2.0 + w[1049] * w[1053]) - w[1048] * w[1052])",
                                      "row 160 column 195: the line's own shunt term, direct"))
            if row == 160 and c in (196, 223):
                d = pin(11096, nm.add("D160:off", "(w[1024] == 0.0 ? 0.0 : w[1051] * w[1053] - w[1050] * w[1052] + w[1051] * w[1055] - w[1050] * w[1054] + w[1049] * w[1055] - w[1048] * w[1054])",
                                      "row 160 columns 196, 223: the line's own shunt term, direct"))
            if row == 160 and c in (188, 194):
                d = pin(11078, nm.add("D160:im", "(w[1024] == 0.0 ? 0.0 : w[1050] * w[1055] + w[1051] * w[1054] + w[1050] * w[1053] + w[1051] * w[1052] + w[1048] * w[1055] + w[1049] * w[1054])",
                                      "row 160 columns 188, 194: the line's own shunt term, direct"))
            terms = rowTerms(1024, k, im, m, p)
            extra = [(-1, d)] + ([(1, "1.0")] if (m == k and p == (1 if im else 0)) else [])
            if closeP is True or (closeP and c in closeP):
                P, _ = chainsTo(prodName(terms[0]), [(t[0], t) for t in terms[1:]], "r%d:%d:P" % (row, c), 0)
                entries[(row, c)] = (P, extra)
            else:
                entries[(row, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + extra)

    def fimrasCols(row, cols, closeIt):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c in cols:
            m, p = fim[c]
            terms = rowTerms(948, k, im, m, p)
            finish((row, c), "r%d:%d" % (row, c), prodName(terms[0]), [(t[0], t) for t in terms[1:]],
                   closeIt is True or bool(closeIt and c in closeIt))

    # Row 158's tail: VOKUS3 real-part columns and the FIMRAS3 columns.
    vokusCols(158, (195, 196, 223), KNOB['vokP158'])
    fimrasCols(158, sorted(fim), KNOB['fim158'])

    # Row 159 (phase 2 im): current columns, written out.
    for i, text in [(10883, "2.000000000000001 * t[10747] + w[1051]"),
                    (10884, "t[10744] - 1.000000000000001 * t[10747] + w[1051]"),
                    (10885, "0.5000000000000003 * w[1050]"),
                    (10886, "-0.8660254037844386 * w[1051]"),
                    (10887, "0.4999999999999997 * w[1050]"),
                    (10888, "1.7320508075688776 * t[10747] + w[1050] + t[10885]"),
                    (10889, "t[10887] - 1.7320508075688783 * t[10747] + w[1048]")]:
        pin(i, nm.add("w159:%d" % i, text, "row 159 and 161 current columns: rotation combination"))
    heads = {}

    def head(row, load, lines, m, p, k, im):
        key = (im, load, m == k, p)
        if not im and ("head38:%s:%s:%d" % (load, m == k, p)) in nm.known:
            return "head38:%s:%s:%d" % (load, m == k, p)
        name157 = "head157:%s:%s:%d" % (load, m == k, p)
        if im and (name157 in nm.known or name157 in nm.items):
            return name157
        parts = [rowTerms(L, k, im, m, p) for L in lines]
        name = name157 if im else "head158:%s:%s:%d" % (load, m == k, p)
        return nm.add(name, " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts),
                      "row %d head of the %s columns" % (row, load))

    cAname = {159: "w158:10747", 160: "cA160", 161: "cA161"}

    def loadRow(row, cols, factor, hpOf, closeIt):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for (c, load, (m, p, K, G, H)) in cols:
            Y, s, u, v, lines, _ = LOADS38[load]
            c1 = "0.1111111111111111" if m == 1 else "0.5"
            hn = head(row, load, lines, m, p, k, im)
            parts = [rowTerms(L, k, im, m, p) for L in lines]
            hp, hsign = hpOf(c, load, H)
            if load == 'T_GILD' and row == 159:
                # row 159 folds the factor into the load term
                ps = nm.add("r%d:%d:ps" % (row, c), "t[216] * t[8199] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@%s] * t[%d]%s t[@%s]" % (
                    c1, factor[load], K, hn, cAname[row], G, " +" if hsign > 0 else " -", hp), "row %d column %d: load term" % (row, c))
                terms = []
            elif load == 'T_GILD':
                fac = nm.add("fac%d:%d" % (row, c), "t[@%s] * t[%d]" % (factor[load], K), "T_GILD column %d factor of row %d" % (c, row))
                ps = nm.add("r%d:%d:ps" % (row, c), "t[216] * t[8199] * %s * t[@%s] + t[@%s] + 6.0000000000000036 * t[@%s] * t[%d]%s t[@%s]" % (
                    c1, fac, hn, cAname[row], G, " +" if hsign > 0 else " -", hp), "row %d column %d: load term" % (row, c))
                terms = []
            elif row == 160 and c in ROW160_PLAIN_HEADS:
                # the two head products first, as plain temporaries
                ps = nm.add("r%d:%d:ps" % (row, c), "%s + t[%d] * t[%d] * %s * t[@%s] * t[%d] + 6.0000000000000036 * t[@%s] * t[%d]" % (
                    " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts), Y, s, c1, factor[load], K, cAname[row], G),
                    "row %d column %d: load term" % (row, c))
                terms = [(hsign, hp)]
            else:
                ps = nm.add("r%d:%d:ps" % (row, c), "t[%d] * t[%d] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@%s] * t[%d]" % (
                    Y, s, c1, factor[load], K, hn, cAname[row], G), "row %d column %d: load term" % (row, c))
                terms = [(hsign, hp)]
            terms += [(t[0], t) for lp in parts for t in lp[1:]]
            finish((row, c), "r%d:%d" % (row, c), ps, subtractFirst(row, c, terms), closeIt)

    allCols = []
    for load in ('BEVROD', 'WOPMAD', 'T_GILD'):
        for c, shape in LOADS38[load][5].items():
            allCols.append((c, load, shape))
    allCols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    allCols.sort()
    # Row 159: factors, load columns.
    f159 = {}
    for load, (i1, i2, u, v) in {'BEVROD': (10890, 10891, 5128, 5129), 'WOPMAD': (10895, 10896, 5178, 5179),
                                 'T_GILD': (10921, 10922, 8192, 8193)}.items():
        pin(i1, nm.add("q0:%s" % load, "-0.3333333333333333 * t[%d] * w[1050]" % u, "%s: -0.3333333333333333 u Rm" % load))
        f159[load] = pin(i2, nm.add("lfac159:%s" % load, "t[@q0:%s] - 0.6666666666666671 * t[%d] * t[10747]" % (load, v), "%s load factor of row 159" % load))
    T159 = {}

    def hp159(c, load, H):
        T159[c] = nm.add("r159:%d:hp" % c, "3.0 * w[1050] * t[%d]" % H, "3.0 Rm H of %s column %d" % (load, c))
        return T159[c], 1
    loadRow(159, allCols, f159, hp159, KNOB['load159'])
    # Row 159: ZAVUND columns.
    pin(10956, nm.add("L159Z", "t[10389] * w[1050] - t[10390] * w[1051]", "row 159 combination of ZAVUND: E1 Rm - E2 Xm"))
    zcols = {187: (3, 1, 10393, 10408, 10431), 189: (3, 0, 10437, 10446, 10465), 190: (2, 0, 10469, 10480, 10489),
             191: (1, 0, 10491, 10497, 10506), 192: (2, 1, 10510, 10519, 10526), 193: (1, 1, 10528, 10535, 10544)}

    def zavund(row, lgOf, loadText, jdOf, closeIt, sizesOf=None):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c, (m, p, g, dire, dj) in sorted(zcols.items()):
            lg = lgOf(c, g)
            parts = [rowTerms(L, k, im, m, p) for L in (948, 568, 758, 1024)]
            first = [parts[0][3], parts[1][5]]
            if sizesOf is not None and sizesOf(c)[0] is None:
                # the load head takes what the sums and the assembly's six
                # further terms leave
                flat = [t for lp in parts for t in lp]
                own = 1 if m == k and p == (1 if im else 0) else 0
                first = flat[:len(flat) + 1 + own - sum(sizesOf(c)[1:]) - 6]
            s1 = nm.add("r%d:%d:sum0" % (row, c), loadText(c, lg, dire) + "".join(
                (" + " if t[0] > 0 else " - ") + "t[@%s]" % prodName(t) for t in first),
                        "row %d column %d: load head and first line terms" % (row, c))
            rest = [(t[0], t) for lp in parts for t in lp if all(t is not f for f in first)]
            if row == 159:
                # its sums subtract: the line terms taken away first
                rest = [t for t in rest if t[0] < 0] + [t for t in rest if t[0] > 0]
            rest.append(jdOf(c, dj))
            if m == k and p == (1 if im else 0):
                rest.append((-1, "1.0"))
            finish((row, c), "r%d:%d" % (row, c), s1, rest, closeIt,
                   sizesOf(c)[1:] if sizesOf is not None else None)

    def lg159(c, g):
        if c == 192:
            return nm.add("LG159:192", "-0.16666666666666666 * t[@L159Z] * t[%d]" % g, "row 159 L Gc of ZAVUND column 192")
        return nm.add("LG159:%d" % c, "t[@L159Z] * t[%d]" % g, "row 159 L Gc of ZAVUND column %d" % c)

    def load159(c, lg, dire):
        if c == 192:
            return "t[306] * t[10396] * t[@%s] - 3.0 * w[1051] * t[%d]" % (lg, dire)
        cc = "-0.037037037037037035" if c in (191, 193) else "-0.16666666666666666"
        return "t[306] * t[10396] * %s * t[@%s] - 3.0 * w[1051] * t[%d]" % (cc, lg, dire)
    X159 = {}

    def jd159(c, dj):
        if c == 192:
            X159[c] = nm.add("x3159:192", "3.0 * w[1050] * t[%d]" % dj, "3.0 Rm dJ of ZAVUND column 192")
        else:
            u_ = nm.add("xd159:%d" % c, "w[1050] * t[%d]" % dj, "Rm dJ of ZAVUND column %d" % c)
            X159[c] = nm.add("x3159:%d" % c, "3.0 * t[@%s]" % u_, "three times it")
        return (1, X159[c])
    # Row 159's ZAVUND columns: the load head with two line terms, then
    # sums of one, five, six and six terms (column 192: three of six).
    zavund(159, lg159, load159, jd159, KNOB['z159'], lambda c: (2, 6, 6, 6) if c == 192 else (2, 1, 5, 6, 6))
    vokusCols(159, sorted(vok), KNOB['vokP159'])
    fimrasCols(159, sorted(fim), KNOB['fim159'])

    # Row 160 (phase 3 re).
    pin(11014, nm.add("cA160", "t[10739] + w[1050]", "Rm + 0.8660254037844386 Xm"))
    for i, text in [(11015, "2.000000000000001 * t[@cA160] + w[1050]"),
                    (11016, "-1.000000000000001 * t[@cA160] - t[10742] + w[1048]"),
                    (11018, "1.7320508075688776 * t[@cA160] - w[1049] - t[10745]"),
                    (11019, "-1.7320508075688783 * t[@cA160] - t[10748] - w[1051]")]:
        pin(i, nm.add("w160:%d" % i, text, "row 160 current columns: rotation combination"))
    pin(11017, nm.add("cA161", "w[1051] - t[10746]", "Xm - 0.8660254037844386 Rm; entry (160, 150)"))
    f160 = {'BEVROD': pin(11020, nm.add("lfac160:BEVROD", "t[10753] - 0.6666666666666671 * t[5129] * t[@cA160]", "BEVROD load factor of row 160")),
            'WOPMAD': pin(11023, nm.add("lfac160:WOPMAD", "t[10758] - 0.6666666666666671 * t[5179] * t[@cA160]", "WOPMAD load factor of row 160")),
            'T_GILD': pin(11044, nm.add("lfac160:T_GILD", "t[10784] - 0.6666666666666671 * t[8193] * t[@cA160]", "T_GILD load factor of row 160"))}

    def hp160(c, load, H):
        return "r158:%d:hp" % c, -1
    loadRow(160, allCols, f160, hp160, KNOB['load160'])

    def lg160(c, g):
        return "LG158:%d" % c

    def load160(c, lg, dire):
        cc = "0.037037037037037035" if c == 191 else "0.16666666666666666"
        if c == 193:
            return "t[306] * t[10396] * t[@%s] - 3.0 * w[1050] * t[%d]" % (lg, dire)
        return "t[306] * t[10396] * %s * t[@%s] - 3.0 * w[1050] * t[%d]" % (cc, lg, dire)

    def jd160(c, dj):
        return (-1, "x3158:%d" % c)
    # Row 160's: three statements a column, the first with the load head.
    zavund(160, lg160, load160, jd160, KNOB['z160'], lambda c: (None, 6, 6))
    vokusCols(160, sorted(vok), KNOB['vokP160'])
    fimrasCols(160, sorted(fim), KNOB['fim160'])

    # Row 161 (phase 3 im): current columns, the n-end voltages of line
    # WOPMAS3_KUVRAS3_0, and the load columns 167 to 173.
    for i, text in [(11097, "2.000000000000001 * t[@cA161] + w[1051]"),
                    (11098, "t[10744] - 1.000000000000001 * t[@cA161] + w[1049]"),
                    (11099, "1.7320508075688776 * t[@cA161] + w[1048] + t[10885]"),
                    (11100, "t[10887] - 1.7320508075688783 * t[@cA161] + w[1050]")]:
        pin(i, nm.add("w161:%d" % i, text, "row 161 current columns: rotation combination"))
    for row in (159, 160, 161):
        k, im = (row - 156) // 2 + 1, (row - 156) % 2 == 1
        for c, (m, p) in sorted(OWN38.items()):
            terms = rowTerms(1328, k, im, m, p)
            finish((row, c), "r%d:%d" % (row, c), prodName(terms[0]), [(t[0], t) for t in terms[1:]], KNOB['own'])
    f161 = {'BEVROD': (nm.add("lfac161:BEVROD", "t[@q0:BEVROD] - 0.6666666666666671 * t[5129] * t[@cA161]", "BEVROD load factor of row 161")),
            'WOPMAD': (nm.add("lfac161:WOPMAD", "t[@q0:WOPMAD] - 0.6666666666666671 * t[5179] * t[@cA161]", "WOPMAD load factor of row 161"))}

    def hp161(c, load, H):
        return T159[c], 1
    loadRow(161, [x for x in allCols if x[0] <= 173], f161, hp161, KNOB['load161'])
    writtenNegations(nm, entries, WRITTEN41)
    # Statements of the link in their written form: each entry goes on from
    # them with what it still lacks, in sums of the given sizes and at most
    # six further terms; where the entry does not fit, the form above stays.
    lin = Lin(nm, fileTrees((17, 18, 19, 30, 37, 38, 39, 40)))
    rewrites = []
    for c, (K, G, e) in T_GILD159.items():
        c1 = "0.1111111111111111" if LOADS38['T_GILD'][5].get(c, (3,))[0] == 1 else "0.5"
        text = "6.0000000000000036 * t[10747] * t[%d] - t[%d] + t[216] * t[8199] * %s * t[@lfac159:T_GILD] * t[%d] + t[@r159:%d:hp]" % (
            G, e, c1, K, c)
        rewrites.append(((159, c), "r159:%d:ps" % c, text, (6, 6), None))
    for n, (i, text) in SHARED160.items():
        pin(i, nm.add(n, text, "row 160: shared sum of two line products"))
    for c, n in SHARED160_READERS.items():
        factor, cA = loadTerms(160, c)
        text = "%s + t[@%s] + %s" % (factor, n, cA)
        rewrites += [((160, c), "r160:%d:ps" % c, text, (size,), None) for size in (6, 7)]
    pin(11104, nm.add("neg:10237", "-1.0 * t[10237]", "-1.0 times t[10237]"))
    for c in (158, 159):
        rewrites.append(((161, c), "neg:10237", None, (), None))
    for i, text in WRITTEN41_FREE.items():
        pin(i, nm.add("w41:%d" % i, text, "written-out sum"))
    text = ("-1.0 * t[10597] - t[10657] + t[246] * t[5134] * 0.5 * t[@lfac161:BEVROD] * t[5132] + "
            "6.0000000000000036 * t[@cA161] * t[5146]")
    rewrites += [((161, 167), "r161:167:ps", text, (size,), None) for size in (6, 7)]
    for c, i in SHARED161_READERS.items():
        factor, cA = loadTerms(161, c)
        text = "t[@w41:%d] + %s + %s" % (i, factor, cA)
        rewrites += [((161, c), "r161:%d:ps" % c, text, (size,), None) for size in (6, 7)]
    # Row 158's columns 224 and 223: t[10881] and t[10882] as written, the
    # first read by the second only; column 224 takes its terms from link 39.
    rewrites.append(((158, 224), "p:Xs:948:Bs", None, (), None))
    rewrites.append(((158, 223), ("r158:224:entry", "r158:223:P:sum1"), (
        "t[10457] + t[10509]", "t[10508] - t[@r158:224:entry]"), (), None))
    rewrites.append(((159, 187), ("r159:187:sum0", "r159:187:sum1"), (
        "t[306] * t[10396] * -0.16666666666666666 * t[@LG159:187] - 3.0 * w[1051] * t[10408] - t[10683] - t[10643]",
        "t[@r159:187:sum0] - t[10644]"), (5, 6, 6), ("x3159:187",)))
    done = rewriteEntries(nm, entries, lin, rewrites)
    for i, name in LINK41_PLACES.items():
        pin(i, name)
    if (159, 187) in done:
        for j in range(3):
            pin(10960 + j, "r159:187:w%d" % (j + 1))
    for c, i in T_GILD159_PLACES.items():
        tail = ("w1", "w2") if (159, c) in done else ("sum1", "sum2")
        for j, n in enumerate(("ps",) + tail, 1):
            pin(i + j, "r159:%d:%s" % (c, n))
    for row, readers in ((160, list(SHARED160_READERS)), (161, list(SHARED161_READERS) + [167])):
        for c in readers:
            if (row, c) in done:
                i = [k for k, n in pins.items() if n == "r%d:%d:ps" % (row, c)][0]
                pin(i + 1, "r%d:%d:w1" % (row, c))
    collectHeld(nm, pins, entries)
    return nm, pins, entries


T_GILD159_PLACES = {178: 10923, 179: 10927, 180: 10931, 181: 10935, 182: 10939, 186: 10952}


def loadTerms(row, c):
    """A BEVROD or WOPMAD column's load factor product of `row` and its
    6.0000000000000036 cA G term."""
    load = 'BEVROD' if c in LOADS38['BEVROD'][5] else 'WOPMAD'
    Y, s, _, _, _, cols = LOADS38[load]
    m, p, K, G, H = cols[c]
    c1 = "0.1111111111111111" if m == 1 else "0.5"
    return ("t[%d] * t[%d] * %s * t[@lfac%d:%s] * t[%d]" % (Y, s, c1, row, load, K),
            "6.0000000000000036 * t[@cA%d] * t[%d]" % (row, G))


# Row 159's T_GILD columns: K, G and the head temporary of the written form.
T_GILD159 = {178: (8196, 8209, 10579), 179: (8227, 8236, 10257), 180: (8256, 8263, 10257),
             181: (8271, 8278, 10588), 182: (8284, 8291, 10588), 186: (8311, 8318, 10262)}
# Written-out statements of places that the link's own layout leaves
# free; t[11111], t[11116] and t[11121] are shared sums of row 161's load
# columns (those whose entries they fit read them).
WRITTEN41_FREE = {10965: "t[10684] + t[10728]", 11094: "t[10459] - t[@r158:224:entry]", 11101: "-1.0 * t[10247]",
                  11102: "-1.0 * t[10577]", 11103: "-1.0 * t[10572]", 11111: "t[@w41:11103] - t[10584]",
                  11116: "-1.0 * t[10584] - t[10585]", 11121: "t[@neg:10237] - t[10258]"}
SHARED161_READERS = {169: 11111, 170: 11111, 171: 11116, 173: 11121}
# Row 160's shared sums and the load columns that read them.
SHARED160 = {"sh160:11026": (11026, "t[10234] + t[10254]"), "sh160:11031": (11031, "t[10254] + t[10255]"),
             "sh160:11036": (11036, "t[10227] + t[10287]"), "sh160:11041": (11041, "t[10287] + t[10329]")}
SHARED160_READERS = {169: "sh160:11026", 170: "sh160:11026", 171: "sh160:11031", 173: "sh160:11036",
                     174: "sh160:11036", 175: "sh160:11041", 183: "sh160:11031", 184: "sh160:11041"}


def subtractedSums(lin, target, cur, first):
    """Earlier links' sums of two or more products whose every term the
    entry still lacks with the opposite sign, largest first."""
    left = addLin(target, lin.ofName(cur), -1)
    out = []
    for k in sorted(lin.trees):
        if not 10124 <= k < first or lin.trees[k][0] not in ('+', '-'):
            continue
        a = lin.ofIndex(k)
        if len(a) < 2 or any(x[0] != 'p' or abs(v) != 1 for x, v in a.items()):
            continue
        if all(left.get(x, 0) * v < 0 and abs(left.get(x, 0)) >= 1 for x, v in a.items()):
            out.append((-len(a), k))
    return tuple(k for _, k in sorted(out))


# Row 161's ZAVUND columns: row 159's value they go on from, and their places.
ZAVUND161_FROM = {187: "r159:187:sum1", 189: "r159:189:sum1", 190: "r159:190:sum1", 191: "r159:191:sum1",
                  192: "r159:192:sum0", 193: "r159:193:sum1"}


def rewriteEntries(nm, entries, lin, rewrites, first=10874):
    """rewrites: (entry, statement name, its text or None if it stands as
    it is, sizes of the sums after it, statements that stand for their
    terms as one); the sums read no temporary of the link (from `first`
    on) by index."""
    preferProducts(nm, lin)
    targets, done = {}, set()
    for key, _, _, _, _ in rewrites:
        if key not in targets:
            lin.cache.clear()
            targets[key] = entryLin(lin, *entries[key])
    for key, name, text, sizes, subs in rewrites:
        if key in done:
            continue
        tag = "r%d:%d" % key
        names = name if isinstance(name, tuple) else (name,)
        texts = text if isinstance(text, tuple) else (text,)
        name = names[-1]
        olds = [nm.items.get(n) for n in names]
        for n, t in zip(names, texts):
            if t is not None:
                nm.items[n] = (t, [d for d in nm.REF.findall(t) if d not in nm.known], None)
        lin.cache.clear()
        left = lacking(lin, targets[key], name, subs or ())
        # the statements that stand for their terms come last (the link
        # forms them after the sums)
        named = [n for n in (subs or ()) if not isinstance(n, int)]
        left = [t for t in left if t[1] not in named] + [t for t in left if t[1] in named]
        if (key[0] == 161 and ZAVUND161_FROM.get(key[1]) == name) or (key[0] == 159 and name == "r159:%d:sum1" % key[1]):
            left = [t for t in left if t[0] < 0 and t[1] not in named] + [t for t in left if t[0] > 0 or t[1] in named]
        left = subtractFirst(key[0], key[1], left, nm.known)
        if len(left) > sum(sizes) + 6 or any(isinstance(n, int) and n >= first for _, n in left):
            for n, o in zip(names, olds):
                if o is not None:
                    nm.items[n] = o
            continue
        cur = name
        for i, size in enumerate(sizes, 1):
            part, left = left[:size], left[size:]
            sname = "%s:w%d" % (tag, i)
            body = "t[@%s]" % cur
            for sg, n in part:
                ref = "1.0" if n == "1.0" else ("t[%d]" % n if isinstance(n, int) else "t[@%s]" % n)
                body += (" + " if sg > 0 else " - ") + ref
            nm.items.pop(sname, None)
            if sname in nm.order:
                nm.order.remove(sname)
            cur = nm.add(sname, body, "%s: sum %d" % (tag.replace(":", " "), i))
        entries[key] = (cur, left)
        done.add(key)
    return done


# Link 41's written-out negations of link 39's products: the statement
# (its place's name), the product it negates and the entries it serves;
# each entry goes on from it with what it still lacks (the entries that
# may do so go on from it where that is at most six terms).
WRITTEN41 = [("r158:208:entry", 10411, ((158, 208), (160, 208)), ()),
             ("r158:210:entry", 10449, ((158, 210),), ((160, 210),)),
             ("r158:211:entry", 10455, ((158, 211),), ((160, 211), (160, 224))),
             ("r158:221:entry", 10418, ((158, 221),), ((160, 209), (160, 221))),
             ("r159:208:entry", 10679, ((159, 208),), ()),
             ("r159:221:entry", 10683, ((159, 221),), ()),
             ("r159:222:P:sum1", (10680, 10687), ((159, 222),), ()),
             ("r159:210:entry", 10414, ((159, 210),), ()),
             ("r159:211:entry", 10416, ((159, 211),), ())]
# Row 161's entries go on from them where they differ from row 159's by at
# most six terms ((161, 211) differs by more and keeps its own form).
WRITTEN42 = [("r159:208:entry", 10679, (), ((161, 208),)),
             ("r159:222:P:sum1", (10680, 10687), (), ((161, 188),)),
             ("r159:221:entry", 10683, (), ((161, 209), (161, 221))),
             ("r159:210:entry", 10414, (), ((161, 210),)),
             ("r159:211:entry", 10416, (), ((161, 211), (161, 224)))]


def preferProducts(nm, lin, negations=()):
    """The entries name the products themselves, not their negations."""
    trees = lin.trees
    negations = set(negations) | {nm.known[n] for n in negations if n in nm.known}
    try:
        lin.ref(('none',))
    except ValueError:
        pass
    for key, (r, _) in list(lin.refs.items()):
        j = nm.known.get(r, r)
        t = trees.get(j) if isinstance(j, int) else lin.tree(lin.index(r))
        if r in negations or (t is not None and Lin.scaled(t)):
            for j in sorted(trees):
                a = lin.ofIndex(j)
                if not Lin.scaled(trees[j]) and len(a) == 1 and key in a and abs(a[key]) == 1:
                    lin.refs[key] = (j, a[key])


def writtenNegations(nm, entries, written, links=(17, 18, 19, 30, 37, 38, 39, 40)):
    trees = fileTrees(links)
    lin = Lin(nm, trees)
    targets = {key: entryLin(lin, *entries[key]) for _, _, need, may in written for key in need + may}
    preferProducts(nm, lin, {n for n, _, _, _ in written})
    for name, k, need, may in written:
        if name in nm.items:
            if isinstance(k, tuple):
                nm.items[name] = ("t[%d] + t[%d]" % k, [], None)
                nm.meaning[name] = "t[%d] + t[%d]" % k
            else:
                nm.items[name] = ("-1.0 * t[%d]" % k, [], None)
                nm.meaning[name] = "-1.0 times t[%d]" % k
        lin.cache.clear()
        for key in need + may:
            left = lacking(lin, targets[key], name)
            if len(left) <= 6:
                entries[key] = (name, left)
            elif key in need:
                raise chain_stop("entry %s: -t[%d] leaves %d terms" % (key, k, len(left)),
                                 list(k) if isinstance(k, tuple) else [k], key, links)


# Where link 41's statements stand: row 158's VOKUS3 and FIMRAS3 sums
# first; per load column of row 159 its load term P, 3.0 Rm H (read again by
# row 161) and the sum S of both with five line terms; the ZAVUND M, N, U
# and V values of row 159; its VOKUS3 and FIMRAS3 sums; the load terms of
# row 160 and the prologues of row 161, each column's statements together
# in ascending columns.
LINK41_PLACES = {10874: "r158:195:P:sum1", 10875: "r158:196:P:sum1", 10876: "r158:208:entry",
                 10877: "r158:210:entry", 10878: "r158:211:entry", 10879: "r158:221:entry",
                 10880: "r158:209:entry", 10881: "r158:224:entry", 10882: "r158:223:P:sum1",
                 10966: "r159:188:P:sum1", 11005: "r159:194:P:sum1", 11006: "r159:195:P:sum1",
                 11007: "r159:196:P:sum1", 11008: "r159:208:entry", 11009: "r159:210:entry",
                 11010: "r159:211:entry", 11011: "r159:221:entry", 11012: "r159:222:P:sum1",
                 11013: "r159:223:P:sum1"}
for _c, _i in {167: 10892, 168: 10897, 169: 10900, 170: 10903, 171: 10906, 172: 10909, 173: 10912,
               174: 10915, 175: 10918, 183: 10943, 184: 10946, 185: 10949}.items():
    LINK41_PLACES[_i] = "r159:%d:ps" % _c
    LINK41_PLACES[_i + 1] = "r159:%d:hp" % _c
    LINK41_PLACES[_i + 2] = "r159:%d:sum1" % _c
for _c, _i in T_GILD159_PLACES.items():
    LINK41_PLACES[_i] = "r159:%d:hp" % _c
for _c, _i in {187: 10957, 189: 10967, 190: 10975, 191: 10983, 193: 10997}.items():
    LINK41_PLACES[_i] = "LG159:%d" % _c
    LINK41_PLACES[_i + 1] = "r159:%d:sum0" % _c
    for _n in range(1, 5):
        LINK41_PLACES[_i + 1 + _n] = "r159:%d:sum%d" % (_c, _n)
    LINK41_PLACES[_i + 6] = "xd159:%d" % _c
    LINK41_PLACES[_i + 7] = "x3159:%d" % _c
for _n in range(1, 4):
    LINK41_PLACES[10992 + _n] = "r159:192:sum%d" % _n
for _c, _i in {187: 11075, 189: 11079, 190: 11082, 191: 11085, 192: 11088, 193: 11091}.items():
    LINK41_PLACES[_i] = "r160:%d:sum0" % _c
    LINK41_PLACES[_i + 1] = "r160:%d:sum1" % _c
    LINK41_PLACES[_i + 2] = "r160:%d:sum2" % _c
LINK41_PLACES.update({10991: "LG159:192", 10992: "r159:192:sum0", 10996: "x3159:192"})
for _c, _i in {178: 11045, 179: 11049, 180: 11053, 181: 11057, 182: 11061, 186: 11071}.items():
    LINK41_PLACES[_i] = "fac160:%d" % _c
    LINK41_PLACES[_i + 1] = "r160:%d:ps" % _c
    LINK41_PLACES[_i + 2] = "r160:%d:sum1" % _c
    LINK41_PLACES[_i + 3] = "r160:%d:sum2" % _c
for _c, _i in {167: 11021, 168: 11024, 169: 11027, 170: 11029, 171: 11032, 172: 11034, 173: 11037,
               174: 11039, 175: 11042, 183: 11065, 184: 11067, 185: 11069}.items():
    LINK41_PLACES[_i] = "r160:%d:ps" % _c
    LINK41_PLACES[_i + 1] = "r160:%d:sum1" % _c
LINK41_PLACES.update({11105: "lfac161:BEVROD", 11108: "lfac161:WOPMAD"})
for _c, _i in {167: 11106, 168: 11109, 169: 11112, 170: 11114, 171: 11117, 172: 11119, 173: 11122}.items():
    LINK41_PLACES[_i] = "r161:%d:ps" % _c
    LINK41_PLACES[_i + 1] = "r161:%d:sum1" % _c


# Which groups of link 41 complete their entries in the chain (the others
# leave up to six terms to the assembly); chosen so the link holds 250.
KNOBS41 = {'vokP158': True, 'fim158': True, 'load159': False, 'z159': True, 'vokP159': True,
           'fim159': (208, 210, 211, 221), 'load160': False, 'z160': False, 'vokP160': False, 'fim160': False,
           'own': False, 'load161': False}


def finishChunk41():
    nm, pins, entries = chunk41()
    stmts, meanings, extra = finishNamed(nm, pins, entries, 10874, 11123)
    for k, v in extra.items():
        EXTRA_ENTRIES.setdefault(k, []).extend(v)
    return stmts, meanings
