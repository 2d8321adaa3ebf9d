"""Link 39 of the network Jacobian chain, for generate_chunks_37_44.py: rows
156 and 157 of line VOKUS3_ZAVUNS3_0 and the ZAVUND load block, and the
check of rows 156 to 161 against the model."""
import os
import re
import sys

import generate_network  # its folder is on the path through links_37_38
from assembly_network import own_unit
from links_37_38 import MODEL_FUNCTIONS, networkCode
from links_37_38 import (EXTRA_ENTRIES, GENERATED, LOADS38, OWN38, Z38, chunk38, chunkRange, emit,
                         lineTerms38, parse, schedule38)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402


# ---------------------------------------------------------------- chunk 39
# The ZAVUNS3 load block and row 156's ZAVUNS3, VOKUS3 and FIMRAS3 columns,
# then the start of row 157 (phase 1 im). Statements are written with named
# places, t[@name], resolved when the names are placed.
def zavunsTexts():
    """The model's operand texts of the ZAVUNS3 block (stored cut)."""
    b = "network_QBX.ZAVUNS3.V"
    x = ("%s[1, 1].re+(-0.4999999999999998)*%s[2, 1].re-0.8660254037844387*%s[2, 1].im"
         "+0.8660254037844384*%s[3, 1].im-0.5000000000000003*%s[3, 1].re" % (b, b, b, b, b))
    y = ("%s[1, 1].im+0.8660254037844387*%s[2, 1].re-0.4999999999999998*%s[2, 1].im"
         "-0.8660254037844384*%s[3, 1].re-0.5000000000000003*%s[3, 1].im" % (b, b, b, b, b))
    sq = "(0.3333333333333333*(" + x + "))^2+(0.3333333333333333*(" + y + "))^2"

    def cut(t):
        return t if len(t) <= 400 else t[:397] + "..."
    load = "zAVUNS3.ZAVUND.pQ_Load_base"
    return {
        'A': cut("(" + sq + ")^0.5/" + load + ".Vo"),
        'B': cut(sq),
        'beta': load + ".beta-1.0",
        'alpha': load + ".alpha-1.0",
        'vo2': load + ".Vo^2",
        'num': cut("0.012345679012345678*((" + load + ".Po_eff*((" + sq + ")^0.5/" + load +
                   ".Vo)^" + load + ".alpha)"),
        'd2': cut("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))^2"),
    }


SW948 = {'Gs': 9990, '-Bm': 9992, '-Bs': 9994, 'Gm': 9997, 'Bs': 10003, 'Bm': 10008}
OWN1024 = {'-Bs': (10412, "-w[1053]"), '-Bm': (10420, "-w[1055]"), 'Gm': (10422, "w[1054]"),
           'Gs': (10425, "w[1052]"), 'Bm': (10458, "w[1055]"), 'Bs': (10461, "w[1053]")}
SLOT1024 = {'Gs': 1052, 'Bs': 1053, 'Gm': 1054, 'Bm': 1055}


def lineTerms157(line, m, p):
    """Row 157's part of -Z Y_L for voltage component (m, p): for a real
    part R (-B) - X G, the head term (l = m) first; for an imaginary part the
    terms of row 156's real part."""
    if p == 1:
        return lineTerms38(line, m, 0)

    def pair(l):
        own = 's' if l == m else 'm'
        x = 'Xs' if l == 1 else 'Xm'
        r = 'Rs' if l == 1 else 'Rm'
        return (1, r, '-B' + own), (-1, x, 'G' + own)
    rs = [pair(l)[0] for l in (1, 2, 3)]
    xs = [pair(l)[1] for l in (1, 2, 3)]
    head = rs[m - 1]
    rest = [t for i, t in enumerate(rs) if i != m - 1] + xs
    return [(s, z, line, v) for s, z, v in [head] + rest]


class Named:
    """Statements by name, with t[@name] references; deps from the text."""
    REF = re.compile(r"t\[@([^\]]+)\]")

    def __init__(self, known):
        self.known = dict(known)     # name -> index, placed earlier
        self.items = {}
        self.order = []
        self.meaning = {}

    def add(self, name, text, what="", check=None):
        if name in self.items or name in self.known:
            return name
        deps = [d for d in self.REF.findall(text) if d not in self.known]
        if check is not None:
            for part in (check[0], check[2]):
                deps += [d for d in self.REF.findall(part) if d not in self.known]
        self.items[name] = (text, deps, check)
        self.order.append(name)
        self.meaning[name] = what
        return name

    def resolve(self, text, placed):
        def sub(m):
            n = m.group(1)
            return "t[%d]" % (self.known[n] if n in self.known else placed[n])
        return self.REF.sub(sub, text)


def scheduleNamed(nm, first, last, pins):
    pinned = set(pins.values())
    placed = {}

    def ready(n):
        return all(d in placed for d in nm.items[n][1])

    def missing(n, acc):
        for d in nm.items[n][1]:
            if d not in placed and d not in pinned and d not in acc:
                missing(d, acc)
                acc.append(d)
        return acc

    for idx in range(first, last + 1):
        if idx in pins:
            n = pins[idx]
            if not ready(n):
                raise ValueError("t[%d] %s needs %s" % (idx, n, [d for d in nm.items[n][1] if d not in placed]))
            placed[n] = idx
            continue
        pick = None
        # The inputs of the coming pinned statements, as soon as they would
        # not fit any later.
        lack = []
        for q in sorted(p for p in pins if p > idx):
            lack = missing(pins[q], lack)
            free = sum(1 for r in range(idx, q) if r not in pins)
            if len(lack) >= free:
                for d in lack:
                    if ready(d):
                        pick = d
                        break
                break
            if q > idx + 60:
                break
        if pick is None:
            for n in nm.order:
                if n not in placed and n not in pinned and ready(n):
                    pick = n
                    break
        if pick is None:
            raise ValueError("nothing ready at t[%d]" % idx)
        placed[pick] = idx
    return placed, [n for n in nm.order if n not in placed]


def build38():
    stmts, meanings, items, order, entries = chunk38()
    placed, left = schedule38(items, order, entries)
    return items, placed, entries


def chunk39():
    items38, placed38, entries38 = build38()
    known = {}
    for key, idx in placed38.items():
        if key[0] == 'prod':
            known["p:%s:%d:%s" % (key[1], key[2], key[3])] = idx
        elif key[0] == 'head':
            known["head38:%s:%s:%d" % (key[1], key[2], key[3])] = idx
    nm = Named(known)
    texts = zavunsTexts()
    pins = {}

    def pin(idx, name):
        pins[idx] = name
        return name

    def prodName(term):
        _, z, line, v = term
        if line == 948:
            return nm.add("p:%s:948:%s" % (z, v), "w[%d] * t[%d]" % (Z38[z], SW948[v]),
                          "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add("p:%s:1024:%s" % (z, v), "w[%d] * t[@sw1024:%s]" % (Z38[z], v),
                          "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return "p:%s:%d:%s" % (z, line, v)

    for v, (idx, text) in OWN1024.items():
        pin(idx, nm.add("sw1024:%s" % v, "(w[1024] == 0.0 ? 0.0 : %s)" % text,
                        "switched %s of VOKUS3_ZAVUNS3_0" % v))

    entries = {}

    def chains(start, terms, tag, keep=6):
        """Seven-term sums from `start` while more than `keep` terms remain;
        returns the last name and the terms left for the assembly."""
        cur, n = start, 0
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            for sg, t in part:
                if isinstance(t, tuple):
                    prodName(t)
            n += 1
            text = "t[@%s]" % cur + "".join(
                (" + " if sg > 0 else " - ") + "t[@%s]" % (prodName(t) if isinstance(t, tuple) else t)
                for sg, t in part)
            cur = nm.add("%s:sum%d" % (tag, n), text, "%s: sum %d" % (tag, n))
        for sg, t in terms:
            if isinstance(t, tuple):
                prodName(t)
        return cur, [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]

    def close(key, tag):
        """One more sum that completes an entry held as (last, rest)."""
        last, rest = entries[key]
        text = "t[@%s]" % last
        for sg, n in rest:
            if n == "1.0":
                text += " + 1.0" if sg > 0 else " - 1.0"
            elif abs(sg) == 3:
                text += " - 3.0 * t[@%s]" % n if sg < 0 else " + 3.0 * t[@%s]" % n
            else:
                text += (" + " if sg > 0 else " - ") + "t[@%s]" % n
        entries[key] = (nm.add(tag, text, tag.replace(":", " ") + ": the whole entry"), [])

    # Row 156, the rest of BEVROS3 columns 184, 185 and T_GILS3's 186.
    c184 = items38[('chain', 184, 1)][0]
    k184 = "t[%d]" % placed38[c184[1]] + "".join(
        (" + " if sg > 0 else " - ") + "t[%d]" % placed38[k] for sg, k in c184[2])
    pin(10374, nm.add("r156:184:sum1", k184, "row 156 column 184: sum 1 of the load and line terms"))
    entries[(156, 184)] = ("r156:184:sum1", [(sg, "p:%s:%d:%s" % k[1:]) for sg, k in entries38[184][1]])
    pin(10375, nm.add("head185", "t[@p:Xm:606:Gs] + t[@p:Xm:1290:Gs]",
                      "head of the BEVROD column V[3].im: Xm * switched Gs of T_GILS3_BEVROS3_1 + WOPMAS3_BEVROS3_0"))
    pin(10376, nm.add("r156:185:ps", "t[246] * t[5134] * 0.5 * t[10251] * t[5387] + t[@head185] + 6.0000000000000036 * t[10215] * t[5395]",
                      "row 156 column 185: load term"))
    pin(10377, nm.add("r156:185:hp", "3.0 * w[1049] * t[5399]", "3.0 Xs H of BEVROD column 185"))
    terms = [(-1, "r156:185:hp")] + [(t[0], t) for L in (606, 1290) for t in lineTerms38(L, 3, 1)[1:]]
    entries[(156, 185)] = chains("r156:185:ps", terms, "row 156 column 185")
    pin(10379, nm.add("r156:186:fac", "t[10310] * t[8311]", "T_GILD column 186 factor"))
    nm.add("r156:186:ps", "t[216] * t[8199] * 0.5 * t[@r156:186:fac] + t[@head38:T_GILD:False:1] + "
           "6.0000000000000036 * t[10215] * t[8318] - 3.0 * w[1049] * t[8321]", "row 156 column 186: load term")
    terms = [(t[0], t) for L in (568, 758, 606) for t in lineTerms38(L, 3, 1)[1:]]
    entries[(156, 186)] = chains("r156:186:ps", terms, "row 156 column 186")

    # The ZAVUNS3 load block (first column 187 with the checks).
    pin(10383, nm.add("Bq", "", "Bq = pow(V/Vo, beta - 1.0) beta",
                      check=("t[294]", texts['A'], "w[1852] - 1.0", texts['beta'], "pow", "w[1852]")))
    pin(10384, nm.add("QeBqVo", "w[1860] * t[@Bq] * w[1875]", "Qe Bq Vo"))
    pin(10385, nm.add("dQ", "t[299] * t[@QeBqVo]", "dQ"))
    pin(10386, nm.add("Ap", "", "Ap = pow(V/Vo, alpha - 1.0) alpha",
                      check=("t[294]", texts['A'], "w[1851] - 1.0", texts['alpha'], "pow", "w[1851]")))
    pin(10387, nm.add("PoApVo", "w[1859] * t[@Ap] * w[1875]", "Po_eff Ap Vo"))
    pin(10388, nm.add("dP", "t[296] * t[@PoApVo]", "dP"))
    pin(10389, nm.add("E1", "t[289] * t[@dQ] - t[292] * t[@dP]", "E1"))
    pin(10390, nm.add("E2", "t[289] * t[@dP] + t[292] * t[@dQ]", "E2"))
    pin(10391, nm.add("L", "t[@E1] * w[1049] + t[@E2] * w[1048]", "row 156 combination L = E1 Xs + E2 Rs"))
    pin(10392, nm.add("H", "", "H = pow(S, -0.5)", check=("t[293]", texts['B'], "-0.5", "-0.5", "pow", None)))
    gc = {187: "(0.19245008972987515 * t[289] - 0.11111111111111117 * t[292]) * t[@H]",
          189: "(-0.11111111111111117 * t[289] - 0.19245008972987515 * t[292]) * t[@H]",
          190: "(0.19245008972987523 * t[292] - 0.11111111111111105 * t[289]) * t[@H]",
          191: "t[@H] * t[289]",
          192: "(-0.19245008972987523 * t[289] - 0.11111111111111105 * t[292]) * t[@H]",
          193: "t[@H] * t[292]"}
    dc = {187: "1.7320508075688767 * t[289] - 1.0000000000000007 * t[292]",
          189: "-1.0000000000000007 * t[289] - 1.7320508075688767 * t[292]",
          190: "1.7320508075688774 * t[292] - 0.9999999999999996 * t[289]",
          192: "-1.7320508075688774 * t[289] - 0.9999999999999996 * t[292]"}
    pq = {'p1': "0.8660254037844384 * t[297]", 'q1': "0.5000000000000003 * t[300]",
          'p2': "0.5000000000000003 * t[297]", 'q2': "0.8660254037844384 * t[300]",
          'p3': "0.4999999999999998 * t[297]", 'q3': "0.8660254037844387 * t[300]",
          'p4': "0.8660254037844387 * t[297]", 'q4': "0.4999999999999998 * t[300]"}
    pqAt = {'p1': 10399, 'q1': 10402, 'p2': 10428, 'q2': 10430, 'p3': 10473, 'q3': 10476,
            'p4': 10486, 'q4': 10487}

    def pqn(n):
        return pin(pqAt[n], nm.add(n, pq[n], "%s of the ZAVUNS3 block" % n))
    gAt = {187: 10393, 189: 10437, 190: 10469, 191: 10491, 192: 10510, 193: 10528}
    lgAt = {187: 10394, 189: 10438, 190: 10470, 191: 10492, 192: 10511, 193: 10529}
    dIreAt = {187: 10408, 189: 10446, 190: 10480, 191: 10497, 192: 10519, 193: 10535}
    dJAt = {187: 10431, 189: 10465, 190: 10489, 191: 10506, 192: 10526, 193: 10544}
    xdAt = {187: 10432, 189: 10466, 190: 10490, 191: 10507, 192: 10527, 193: 10545}
    comp = {187: (3, 1), 189: (3, 0), 190: (2, 0), 191: (1, 0), 192: (2, 1), 193: (1, 1)}
    u = "t[295]"
    for c in (187, 189, 190, 191, 192, 193):
        g = pin(gAt[c], nm.add("G%d" % c, gc[c], "Gc of column %d" % c))
        if c == 191:
            lg = nm.add("LG191", "0.037037037037037035 * t[@L] * t[@G191]", "row 156 L Gc of column 191")
        else:
            lg = nm.add("LG%d" % c, "t[@L] * t[@G%d]" % c, "row 156 L Gc of column %d" % c)
        pin(lgAt[c], lg)
        if c == 187:
            pin(10395, nm.add("Vo2", "w[1875] * w[1875]", "Vo Vo"))
            pin(10396, nm.add("W", "", "W = 1.0 / (Vo Vo)",
                              check=("1.0", "1.0", "t[@Vo2]", texts['vo2'], "div", None)))
        pc = nm.add("Pc%d" % c, "t[296] * w[1859] * t[@Ap] * t[@G%d]" % c, "Pc of column %d" % c)
        if c in (187, 189, 190, 192):
            pr = nm.add("PR%d" % c, "t[289] * t[@Pc%d]" % c, "R Pc of column %d" % c)
        if c == 187:
            pin(10397, pc), pin(10398, pr), pqn('p1')
        if c == 190:
            pqn('p3')
        if c == 191:
            nm.add("RP191", "0.1111111111111111 * t[289] * t[@Pc191]", "0.1111111111111111 R Pc of column 191")
        qc = nm.add("Qc%d" % c, "t[299] * w[1860] * t[@Bq] * t[@G%d]" % c, "Qc of column %d" % c)
        qm = nm.add("QM%d" % c, "t[292] * t[@Qc%d]" % c, "M Qc of column %d" % c)
        if c == 187:
            pin(10400, qc), pin(10401, qm), pqn('q1')
        if c == 190:
            pqn('q3')
        dn = {187: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR187] + t[@p1] + %s * 0.5 * t[@QM187] - t[@q1])",
              189: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR189] - t[@p2] + %s * 0.5 * t[@QM189] - t[@q2])",
              190: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR190] - t[@p3] + %s * 0.5 * t[@QM190] + t[@q3])",
              192: "t[306] * 0.1111111111111111 * (%s * 0.5 * t[@PR192] - t[@p4] + %s * 0.5 * t[@QM192] - t[@q4])",
              193: "t[306] * 0.1111111111111111 * (%s * 0.1111111111111111 * t[289] * t[@Pc193] + %s * 0.1111111111111111 * t[@QM193] + t[300])"}
        if c == 189:
            pqn('p2'), pqn('q2')
        if c == 192:
            pqn('p4'), pqn('q4')
        if c == 191:
            dire = nm.add("dIre191", "t[306] * 0.1111111111111111 * (%s * t[@RP191] + t[297] + %s * 0.1111111111111111 * t[@QM191]) - t[@Z] * 0.024691358024691357 * t[302] * t[289]" % (u, u),
                          "dIre of column 191")
        else:
            d = nm.add("dN%d" % c, dn[c] % (u, u), "dN9 of column %d" % c)
            pin({187: 10403, 189: 10443, 190: 10477, 192: 10516, 193: 10533}[c], d)
            if c != 193:
                dcn = nm.add("D%d" % c, dc[c], "Dc of column %d" % c)
            if c == 187:
                pin(10404, dcn)
                pin(10405, nm.add("D2sq", "t[305] * t[305]", "D2 D2"))
                pin(10406, nm.add("quot187", "", "0.012345679012345678 N Dc / (D2 D2)",
                                  check=("0.012345679012345678 * t[302] * t[@D187]", texts['num'], "t[@D2sq]", texts['d2'], "div", None)))
                pin(10407, nm.add("Z", "", "Z = 1.0 / (D2 D2)",
                                  check=("1.0", "1.0", "t[@D2sq]", texts['d2'], "div", None)))
                q = "quot187"
            elif c == 193:
                q = nm.add("quot193", "t[@Z] * 0.024691358024691357 * t[302] * t[292]", "quotient of column 193")
            else:
                q = nm.add("quot%d" % c, "t[@Z] * 0.012345679012345678 * t[302] * t[@D%d]" % c, "quotient of column %d" % c)
            if c != 187:
                pin({189: 10445, 190: 10479, 192: 10518, 193: 10534}[c], q)
            dire = nm.add("dIre%d" % c, "t[@dN%d] - t[@%s]" % (c, q), "dIre of column %d" % c)
        pin(dIreAt[c], dire)
        # Row 156's entry for this column.
        m, p = comp[c]
        if c == 191:
            head = "t[306] * t[@W] * t[@LG191]"
        elif c == 193:
            head = "t[306] * t[@W] * 0.037037037037037035 * t[@LG193]"
        else:
            head = "t[306] * t[@W] * 0.16666666666666666 * t[@LG%d]" % c
        lines = [lineTerms38(L, m, p) for L in (948, 568, 758, 1024)]
        # Rs term of the first line, the own-phase resistance term of the second
        r948, r568 = lines[0][3], lines[1][5]
        if c == 189:
            # the Rs Gm product of the first line stands after the head
            # (link 41 negates it), the head takes two terms of the second
            r948 = lines[1][4]
        s1 = nm.add("r156:%d:sum0" % c, "%s - 3.0 * w[1048] * t[@dIre%d] - t[@%s] - t[@%s]" % (
            head, c, prodName(r948), prodName(r568)), "row 156 column %d: load head and first line terms" % c)
        rest = [(t[0], t) for lp in lines for t in lp if t is not r948 and t is not r568]
        if c in (187, 189):
            # the first line's last product goes after the first sum, which
            # link 41 negates where it stands
            late = lines[0][5]
            rest.remove((late[0], late))
            rest.insert(6, (late[0], late))
        last, left = chains(s1, rest, "row 156 column %d" % c, keep=5 if c == 191 else 6 - 1)
        # K terms and dJ.
        if c in (191, 193):
            km = nm.add("kM%d" % c, "%s * 0.1111111111111111 * t[292] * t[@Pc%d]" % (u, c), "u 0.1111111111111111 M Pc of column %d" % c)
            kr = nm.add("kR%d" % c, ("%s * 0.1111111111111111 * t[289] * t[@Qc%d]" if c == 191 else
                                     "%s * (0.1111111111111111 * t[289] * t[@Qc%d])") % (u, c), "u 0.1111111111111111 R Qc of column %d" % c)
        else:
            km = nm.add("kM%d" % c, "%s * 0.5 * t[292] * t[@Pc%d]" % (u, c), "u 0.5 M Pc of column %d" % c)
            kr = nm.add("kR%d" % c, "%s * 0.5 * t[289] * t[@Qc%d]" % (u, c), "u 0.5 R Qc of column %d" % c)
        if c == 187:
            pin(10427, km), pqn('p2'), pin(10429, kr), pqn('q2')
        if c == 190:
            pqn('p4'), pqn('q4')
        dj = {187: "(t[@kM187] - t[@p2] - (t[@kR187] + t[@q2]))",
              189: "(t[@kM189] - t[@p1] + t[@q1] - t[@kR189])",
              190: "(t[@kM190] + t[@p4] + t[@q4] - t[@kR190])",
              191: "(t[@kM191] - (t[@kR191] + t[300]))",
              192: "(t[@kM192] - t[@p3] + t[@q3] - t[@kR192])",
              193: "(t[@kM193] + t[297] - t[@kR193])"}[c]
        if c in (191, 193):
            tail = "t[@Z] * -0.024691358024691357 * t[442] * t[%d]" % (289 if c == 191 else 292)
        else:
            tail = "t[@Z] * -0.012345679012345678 * t[442] * t[@D%d]" % c
        pin(dJAt[c], nm.add("dJ%d" % c, "t[306] * -0.1111111111111111 * %s - %s" % (dj, tail), "dJ of column %d" % c))
        if c == 191:
            xd = nm.add("xd191", "3.0 * w[1049] * t[@dJ191]", "3.0 Xs dJ of column 191")
            left = left + [(-1, "xd191")]
        else:
            xd = nm.add("xd%d" % c, "w[1049] * t[@dJ%d]" % c, "Xs dJ of column %d" % c)
            left = left + [(-3, xd)]
        pin(xdAt[c], xd)
        if c == 191:
            left = left + [(-1, "1.0")]
        entries[(156, c)] = (last, left)
        if c != 191:
            close((156, c), "r156:%d:entry" % c)

    # Row 156, VOKUS3 columns: the line's own shunt term both ways (through
    # its p-end current and directly), and 1.0 for the own phase.
    dforms = {}
    for c, (m, p) in {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}.items():
        terms = lineTerms38(1024, m, p)
        # the direct term as one switched sum over the slots, phase by phase
        parts = []
        for l in (1, 2, 3):
            own = 's' if l == m else 'm'
            z = 'Rs' if l == 1 else 'Rm'
            x = 'Xs' if l == 1 else 'Xm'
            if p == 0:
                parts.append("w[%d] * w[%d] - w[%d] * w[%d]" % (Z38[x], SLOT1024['B' + own], Z38[z], SLOT1024['G' + own]))
            else:
                parts.append("w[%d] * w[%d] + w[%d] * w[%d]" % (Z38[z], SLOT1024['B' + own], Z38[x], SLOT1024['G' + own]))
        text = "(w[1024] == 0.0 ? 0.0 : %s)" % " + ".join(parts)
        d = nm.add("D156:%d" % c, text, "row 156 column %d: the line's own shunt term, direct" % c)
        pin({188: 10436, 194: 10549, 195: 10551, 196: 10553, 222: 10558, 223: 10559}[c], d)
        prods = [(t[0], t) for t in terms]
        for _, t in prods:
            prodName(t)
        entries[(156, c)] = (prodName(prods[0][1]), [(sg, prodName(t)) for sg, t in prods[1:]])
        close((156, c), "r156:%d:P" % c)
        entries[(156, c)] = (entries[(156, c)][0], [(-1, d)] + ([(own_unit(156, c), "1.0")] if own_unit(156, c) else []))
    # FIMRAS3 columns: -Z Y of line ZAVUNS3_FIMRAS3_0 only.
    for c, (m, p) in {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}.items():
        terms = lineTerms38(948, m, p)
        for t in terms:
            prodName(t)
        # The first product and five more terms in the assembly.
        entries[(156, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])

    # Row 157: the current-column weights.
    fixed157 = [(10560, "2.000000000000001 * t[10222] + w[1049]"),
                (10561, "t[10219] - 1.000000000000001 * t[10222] + w[1051]"),
                (10562, "0.5000000000000003 * w[1048]"),
                (10563, "0.4999999999999997 * w[1048]"),
                (10564, "1.7320508075688776 * t[10222] + w[1050] + t[10562]"),
                (10565, "t[10563] - 1.7320508075688783 * t[10222] + w[1050]"),
                (10566, "-1.0 * t[10238]")]
    for idx, text in fixed157:
        pin(idx, nm.add("r157:w%d" % idx, text, "row 157 to 161 current columns: rotation combination"))
    nm.meaning["r157:w10566"] = "-(Rm * switched Gs of WOPMAS3_KUVRAS3_0), the head of row 157's V[2].im and V[3].im columns of that line's n end"

    # Row 157, the n-end voltages of line WOPMAS3_KUVRAS3_0 (only -Z Y of
    # that line): the imaginary-part columns start from the negated product.
    for c, (m, p) in sorted(OWN38.items()):
        terms = lineTerms157(1328, m, p)
        if p == 1 and m != 1:
            neg = [t for t in terms if t[1] == 'Rm' and t[3] == 'Gs']
            rest = [t for t in terms if t is not neg[0]]
            entries[(157, c)] = ("r157:w10566", [(t[0], prodName(t)) for t in rest])
        else:
            entries[(157, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])
        # Column 155 is summed here; the other five end in the assembly.
        if c == 155:
            close((157, c), "r157:%d:entry" % c)

    # Row 157, the BEVROD and WOPMAD columns 167 to 175.
    lf = {'BEVROD': pin(10581, nm.add("lfac157:BEVROD", "-0.3333333333333333 * t[5128] * w[1048] - 0.6666666666666671 * t[5129] * t[10222]",
                                      "BEVROD load factor of row 157: -0.3333333333333333 u Rs - 0.6666666666666671 v (Xm - 0.8660254037844386 Rs)")),
          'WOPMAD': pin(10590, nm.add("lfac157:WOPMAD", "-0.3333333333333333 * t[5178] * w[1048] - 0.6666666666666671 * t[5179] * t[10222]",
                                      "WOPMAD load factor of row 157: -0.3333333333333333 u Rs - 0.6666666666666671 v (Xm - 0.8660254037844386 Rs)"))}
    cols157 = []
    for load in ('BEVROD', 'WOPMAD'):
        for c, shape in LOADS38[load][5].items():
            if c <= 175:
                cols157.append((c, load, shape))
    for c, load, (m, p, K, G, H) in sorted(cols157):
        Y, s, uu, vv, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        parts = [lineTerms157(L, m, p) for L in lines]
        hn = nm.add("head157:%s:%s:%d" % (load, m == 1, p),
                    " + ".join("t[@%s]" % prodName(lp[0]) for lp in parts),
                    "row 157 head of the %s columns V[%s].%s" % (load, "1" if m == 1 else "2], V[3", "re" if p == 0 else "im"))
        if c == 175:
            pin(10621, hn)
        ps = nm.add("r157:%d:ps" % c, "t[%d] * t[%d] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[10222] * t[%d]" % (
            Y, s, c1, lf[load], K, hn, G), "row 157 column %d: load term Y s c1 (factor K) + head + 6.0000000000000036 (Xm - 0.8660254037844386 Rs) G" % c)
        hp = nm.add("r157:%d:hp" % c, "3.0 * w[1048] * t[%d]" % H, "3.0 Rs H of %s column %d" % (load, c))
        if c == 175:
            pin(10622, ps), pin(10623, hp)
            entries[(157, c)] = None
            continue
        rest = [(1, hp)] + [(t[0], t) for lp in parts for t in lp[1:]]
        entries[(157, c)] = chains(ps, rest, "row 157 column %d" % c)
        if c not in (167, 168):
            close((157, c), "r157:%d:entry" % c)
    written39(nm, pin, entries)
    return nm, pins, entries, fixed157, texts


def retext(nm, name, old, new):
    """Replaces terms of a sum by others of the same value."""
    text, deps, check = nm.items[name]
    if old not in text:
        raise ValueError("%s: %r not in %r" % (name, old, text))
    text = text.replace(old, new, 1)
    nm.items[name] = (text, [d for d in nm.REF.findall(text) if d not in nm.known], check)


_FILE_TREES = {}


def chain_stop(what, reads, entry, links):
    """The stop for an entry of links 39 to 43 that the model disagrees
    with: a rule wrote the statements it reads, so the stop follows them
    back through the given earlier links' statements to the first data line
    behind them (datafiles.entry_stop)."""
    for k, rhs in chainlinks.temporaries(links).items():
        datafiles.written(k, datafiles.temporaries(rhs))
    return datafiles.entry_stop(what, reads, entry)


def fileTrees(links):
    """Statement trees of earlier links (their plain statements)."""
    out = {}
    for c in links:
        if c not in _FILE_TREES:
            _FILE_TREES[c] = {k: parse(e.replace("T[", "t["))
                              for k, e in chainlinks.plain_temporaries([c]).items()}
        out.update(_FILE_TREES[c])
    return out


def addLin(a, b, f=1):
    out = dict(a)
    for k, v in b.items():
        out[k] = out.get(k, 0) + f * v
        if out[k] == 0:
            del out[k]
    return out


class Lin:
    """Values of statements as signed sums of atoms: products of a series
    value with a switched shunt value (sign-free, so Xm (-Bm) is -(Xm Bm)
    wherever it is formed) and the other non-sum statements."""

    def __init__(self, nm, trees, expandFrom=None):
        self.nm, self.trees = nm, trees
        self.fake, self.fakeName, self.cache = {}, {}, {}
        # sums of this index on are taken apart like the link's own
        self.expandFrom = expandFrom

    def index(self, name):
        if name in self.nm.known:
            return self.nm.known[name]
        if name not in self.fake:
            f = 10 ** 7 + len(self.fake)
            self.fake[name], self.fakeName[f] = f, name
        return self.fake[name]

    def parseText(self, text):
        return parse(self.nm.REF.sub(lambda m: "t[%d]" % self.index(m.group(1)), text))

    def tree(self, k):
        if k in self.fakeName:
            text, _, check = self.nm.items[self.fakeName[k]]
            return None if check is not None else self.parseText(text)
        return self.trees.get(k)

    def atom(self, k):
        tr = self.tree(k)
        if tr is not None and tr[0] == '*' and tr[1][0] == 'w' and tr[2][0] == 't':
            v = self.tree(tr[2][1])
            if v is not None and v[0] == 'sw':
                e, sg = v[2], 1
                if e[0] == 'neg':
                    e, sg = e[1], -1
                if e[0] == 'w':
                    return ('p', tr[1][1], v[1], e[1]), sg
        return ('t', self.fakeName.get(k, k)), 1

    def ofIndex(self, k):
        if k not in self.cache:
            tr = self.tree(k)
            if tr is not None and (tr[0] in ('+', '-', 'neg') or self.scaled(tr)):
                self.cache[k] = self.of(tr)
                # an earlier link's sum of other terms than temporaries
                # stands for itself
                if k not in self.fakeName and (self.expandFrom is None or k < self.expandFrom) and any(
                        a[0] == 'x' or (a[0] == 't' and isinstance(a[1], int)) for a in self.cache[k]):
                    self.cache[k] = {('t', k): 1}
            else:
                key, sg = self.atom(k)
                self.cache[k] = {key: sg}
        return self.cache[k]

    @staticmethod
    def scaled(e):
        return e[0] == '*' and e[1][0] == 'c' and float(e[1][1]) in (-1.0, 2.0, -2.0, 3.0) and e[2][0] == 't'

    def of(self, e):
        if e[0] == 't':
            return self.ofIndex(e[1])
        if e[0] in ('+', '-'):
            return addLin(self.of(e[1]), self.of(e[2]), 1 if e[0] == '+' else -1)
        if e[0] == 'neg':
            return addLin({}, self.of(e[1]), -1)
        if self.scaled(e):
            return addLin({}, self.of(e[2]), float(e[1][1]))
        return {('x', emit(e)): 1}

    def ofName(self, name):
        return self.ofIndex(self.index(name))

    def ofText(self, text):
        return self.of(self.parseText(text))

    def ref(self, key):
        """A temporary holding the atom (name, or index of an earlier link),
        with the sign it holds it with."""
        if key[0] in ('t', 's'):
            return key[1], 1
        if not hasattr(self, "refs"):
            self.refs = {}
            sources = [(n, self.ofName(n)) for n in self.nm.order]
            sources += [(k, self.ofIndex(k)) for k in sorted(self.trees)]
            sources += [(n, self.ofName(n)) for n in self.nm.known]
            for r, a in sources:
                if len(a) == 1 and abs(list(a.values())[0]) == 1:
                    self.refs[list(a)[0]] = (r, list(a.values())[0])
        if key not in self.refs and key[0] not in ('p', 't', 'x'):
            raise ValueError("no temporary holds %r" % (key,))  # preferProducts' probe
        if key not in self.refs:
            raise chain_stop("no temporary holds %s" % atomText(key), self.readers(key), None, range(1, 41))
        return self.refs[key]

    def readers(self, key):
        """The earlier links' statements behind an atom no temporary holds:
        for a product, those that read its switched shunt slot (the
        switched value's own statement last), else the temporary itself."""
        if key[0] == 't':
            return [key[1]] if isinstance(key[1], int) else []
        if key[0] != 'p':
            return datafiles.temporaries(key[1])
        _, z, flag, slot = key
        out = []
        for k in sorted(self.trees):
            text = emit(self.trees[k])
            if "w[%d]" % slot in text and "w[%d]" % flag in text:
                out.append(k)
        users = [k for k in sorted(self.trees) if any(
            "t[%d]" % j in emit(self.trees[k]) for j in out) and "w[%d]" % z in emit(self.trees[k])]
        return users + out


def atomText(key):
    """An atom of Lin as the model's notation names it."""
    if key[0] == 'p':
        return "w[%d] * (w[%d] == 0.0 ? 0.0 : w[%d])" % key[1:]
    if key[0] == 't':
        return "t[%d]" % key[1] if isinstance(key[1], int) else key[1]
    return str(key[1])


def entryLin(lin, last, rest):
    target = lin.ofName(last) if not isinstance(last, int) else lin.ofIndex(last)
    for sg, n in rest:
        target = addLin(target, {('c', 1.0): 1} if n == "1.0" else lin.ofIndex(n) if isinstance(n, int)
                        else lin.ofName(n), sg)
    return target


def lacking(lin, target, cur, subs=()):
    """The signed terms that the entry `target` lacks after the partial sum
    `cur`, with the two-term sums `subs` standing for their terms."""
    left = addLin(target, lin.ofName(cur), -1) if cur is not None else dict(target)
    used = []
    for sname in subs:
        e = lin.ofIndex(sname) if isinstance(sname, int) else lin.ofName(sname)
        for f in (1, -1):
            if all(left.get(k, 0) * f * v > 0 and abs(left.get(k, 0)) >= abs(v) for k, v in e.items()):
                left = addLin(left, e, -f)
                used.append((f, sname))
                break
    out = []
    one = left.pop(('c', 1.0), 0)
    for k, v in sorted(left.items(), key=lambda kv: str(kv[0])):
        if k[0] == 'x':
            raise chain_stop("a product %s is left outside the statements" % k[1],
                             datafiles.temporaries(k[1]), None, range(1, 41))
        r, sg = lin.ref(k)
        for _ in range(int(round(abs(v)))):
            out.append((1 if v * sg > 0 else -1, r))
    out = used + out
    out.sort(key=lambda t: -t[0])
    return out + ([(1 if one > 0 else -1, "1.0")] if one else [])


def collectHeld(nm, pins, entries):
    """collect() from the pinned statements and every statement an entry
    holds (its chain value and the named further terms)."""
    roots = set(pins.values())
    for held in entries.values():
        if held is not None:
            roots.add(held[0])
            roots |= {n for _, n in held[1] if isinstance(n, str)}
    collect(nm, roots)


def collect(nm, roots):
    """Drops the statements that nothing reads any more."""
    keep, todo = set(), [r for r in roots if r in nm.items]
    while todo:
        n = todo.pop()
        if n in keep:
            continue
        keep.add(n)
        text, deps, check = nm.items[n]
        refs = list(nm.REF.findall(text))
        if check is not None:
            refs += nm.REF.findall(check[0]) + nm.REF.findall(check[2])
        todo += [d for d in refs if d in nm.items]
    for n in [n for n in nm.order if n not in keep]:
        del nm.items[n]
        nm.meaning.pop(n, None)
    nm.order = [n for n in nm.order if n in keep]


def written39(nm, pin, entries):
    """The link's written-out statements whose operands are free positions:
    the products and sums they read go where the statements read them."""
    def prod(name, text, what):
        return nm.add(name, text, what)
    # Rs (-Bm) and Rm (-Bs) of the line itself, and their sum, which row
    # 156's column 187 subtracts.
    pin(10421, "p:Rs:1024:-Bm")
    pin(10413, "p:Rm:1024:-Bs")
    pair = pin(10435, nm.add("pair:1024:RsBm+RmBs", "t[@p:Rs:1024:-Bm] + t[@p:Rm:1024:-Bs]",
                             "Rs * switched -Bm + Rm * switched -Bs of VOKUS3_ZAVUNS3_0"))
    retext(nm, "r156:187:entry", " - t[@p:Rs:1024:-Bm]", " - t[@%s]" % pair)
    retext(nm, "r156:187:entry", " - t[@p:Rm:1024:-Bs]", "")
    # Xm (-Bm) of line WOPMAS3_KUVRAS3_0 stands for -(Xm Bm) in row 157.
    pin(10567, prod("p:Xm:1328:-Bm", "w[1051] * t[5092]", "Xm * switched -Bm of WOPMAS3_KUVRAS3_0"))
    retext(nm, "r157:155:entry", " + t[@p:Xm:1328:Bm]", " - t[@p:Xm:1328:-Bm]")
    # Rm Bs of lines WOPMAS3_KUVRAS3_0, WOPMAS3_BEVROS3_0, T_GILS3_BEVROS3_1
    # with the negations that the load heads take.
    pin(10570, prod("p:Rm:1328:Bs", "w[1050] * t[5099]", "Rm * switched Bs of WOPMAS3_KUVRAS3_0"))
    pin(10571, prod("neg:Rm:1328:Bs", "-1.0 * t[@p:Rm:1328:Bs]", "-(Rm * switched Bs of WOPMAS3_KUVRAS3_0)"))
    pin(10578, prod("p:Rm:1290:Bs", "w[1050] * t[5117]", "Rm * switched Bs of WOPMAS3_BEVROS3_0"))
    pin(10579, prod("p:Rm:606:Bs", "w[1050] * t[5119]", "Rm * switched Bs of T_GILS3_BEVROS3_1"))
    for name, text in (("head157:WOPMAD:False:0", "t[@p:Rm:1290:-Bs] + t[@neg:Rm:1328:Bs]"),
                       ("head157:BEVROD:False:0", "-1.0 * t[@p:Rm:1290:Bs] - t[@p:Rm:606:Bs]")):
        _, _, check = nm.items[name]
        nm.items[name] = (text, [d for d in nm.REF.findall(text) if d not in nm.known], check)
    pin(10580, "head157:BEVROD:False:0")
    # Xm Bm and Rm Gm of the line itself again, which link 41's t[10882]
    # and t[10881] read (row 157's columns 167 and 168 end in the assembly).
    pin(10508, nm.add("p:Xm:1024:Bm#508", "w[1051] * t[@sw1024:Bm]", "Xm * switched Bm of VOKUS3_ZAVUNS3_0 (again)"))
    pin(10509, nm.add("p:Rm:1024:Gm#509", "w[1050] * t[@sw1024:Gm]", "Rm * switched Gm of VOKUS3_ZAVUNS3_0 (again)"))
    # Another table's entry forms read row 156's column-194 sum here.
    pin(10557, "r156:194:P")
    # Link 41 negates the products after the first sums of row 156's
    # ZAVUND columns 187 and 189 and the one after column 189's head.
    pin(10417, "row 156 column 187:sum1")
    pin(10418, "p:Rm:948:-Bs")
    pin(10448, "r156:189:sum0")
    pin(10449, "p:Rs:948:Gm")
    pin(10454, "row 156 column 189:sum1")
    pin(10455, "p:Rm:948:Gs")
    # What link 41's written-out negations read here: Rm (-Bm) of line
    # ZAVUNS3_FIMRAS3_0 (a term that row 158's V[1].im column subtracts)
    # and Xm Gs of it (one that row 159's V[3].re column subtracts).
    pin(10411, "p:Rm:948:-Bm")
    pin(10416, "p:Xm:948:Gs")
    # What link 40's written-out statements read here.
    pin(10457, "p:Rs:1024:Gs")
    pin(10423, "p:Xm:1024:Gm")
    pin(10426, "p:Xm:1024:Gs")
    pin(10540, "p:Xs:948:Gs")
    pin(10585, prod("p:Rm:606:Bm", "w[1050] * t[5156]", "Rm * switched Bm of T_GILS3_BEVROS3_1"))
    pin(10597, prod("p:Rm:1290:Bm", "w[1050] * t[5154]", "Rm * switched Bm of WOPMAS3_BEVROS3_0"))
    pin(10602, prod("head157:BEVROD:True:0", "t[@p:Rs:606:-Bs] + t[@p:Rs:1290:-Bs]",
                    "row 157 head of the BEVROD columns V[1].re"))
    pin(10609, prod("p:Xm:1290:-Bm", "w[1051] * t[5278]", "Xm * switched -Bm of WOPMAS3_BEVROS3_0"))
    pin(10620, prod("p:Xm:1290:-Bm#39", "w[1051] * t[5278]", "Xm * switched -Bm of WOPMAS3_BEVROS3_0 (again)"))


def finishChunk39():
    nm, pins, entries, fixed157, texts = chunk39()
    placed, left = scheduleNamed(nm, 10374, 10623, pins)
    if left:
        raise ValueError("link 39 leaves %s" % left)
    idx = dict(nm.known)
    idx.update(placed)
    stmts, meanings = [], {}
    for name, k in placed.items():
        text, deps, check = nm.items[name]
        if check is not None:
            e0, t0, e1, t1, kind, mul = check
            tree = ('check', kind, parse(nm.resolve(e0, idx)), t0, parse(nm.resolve(e1, idx)), t1,
                    parse(mul) if mul else None)
        else:
            tree = parse(nm.resolve(text, idx))
        stmts.append((k, tree, None))
        meanings[k] = nm.meaning[name]
    serves = {}
    for (row, c), held in sorted(entries.items()):
        if held is None:
            continue
        last, rest = held
        form = "T"
        for sg, n in rest:
            if n == "1.0":
                form += " + 1.0" if sg > 0 else " - 1.0"
            elif abs(sg) == 3:
                form += " - 3.0 * T[%d]" % idx[n]
            else:
                form += (" + " if sg > 0 else " - ") + "T[%d]" % idx[n]
        serves.setdefault(idx[last], []).append("(%d, %d) = %s" % (row, c, form))
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    for k in list(meanings):
        what = meanings[k]
        if k in serves:
            what += "; entries " + ", ".join(serves[k])
        meanings[k] = "%s: %s" % (name, what)
    # Entries whose whole value is an earlier link's temporary.
    for k, forms in serves.items():
        if k < 10374:
            EXTRA_ENTRIES.setdefault(k, []).extend(forms)
    stmts.sort(key=lambda s: s[0])
    return stmts, {k: v for k, v in meanings.items() if k > 0}


def checkLinks39And40(table, lastLink=42):
    """Every entry of rows 156 to 161 that links 37 to 42 complete (the
    last temporary and the terms the assembly adds, as the rows (index,
    link, meaning) of the position table give them) against central differences of the model's residual
    through the whole torn part, at random points with the shunt switches
    on and off; links 1 to 40 evaluated from their statements."""
    import random
    residuals = generate_network.network_equations()[1]
    code, rows = networkCode([r for r in range(156, 162) if r in residuals])
    env0 = MODEL_FUNCTIONS

    def torn_(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 20000
        exec(code, env)
        return env

    def cppToPython(e):
        e = re.sub(r'"(?:[^"\\]|\\.)*"', "0", e)
        e = re.sub(r"\((w\[\d+\]) == 0\.0 \? 0\.0 : ", r"(0.0 if \1 == 0.0 else ", e)
        e = re.sub(r"checkedPower\(0, (\w+), 0, (\w+)\)", r"(\1 ** \2)", e)
        return re.sub(r"checkedDivision\((\w+), 0, (\w+), 0\)", r"(\1 / \2)", e)
    links = []
    end = chunkRange(lastLink)[1] + 1
    for c in range(1, lastLink + 1):
        body = ["%s = %s" % (a.local or "T[%d]" % a.index, cppToPython(a.rhs)) for a in chainlinks.statements(c)]
        links.append(compile("\n".join(body), "link%d" % c, "exec"))
    slots = generate_network.network_slots()
    ents = {}
    for idx, _, what in table:
        for m in re.finditer(r"\((\d+), (\d+)\) = (T(?: [-+] (?:T\[\d+\]|1\.0))*)(?=,|;|$)", what):
            terms = [int(k) for k in re.findall(r"T\[(\d+)\]", m.group(3))]
            if 156 <= int(m.group(1)) <= 161 and int(idx) < end and all(k < end for k in terms):
                ents[(int(m.group(1)), int(m.group(2)))] = (int(idx), m.group(3))
    if len(ents) < 140:
        raise ValueError("links 39 to 42: only %d entries of rows 156 to 161 in the table" % len(ents))
    h = 1e-6
    for seed, off in ((3, False), (5, False), (7, True)):
        rnd = random.Random(seed)
        w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
        if off:
            for b in (568, 606, 758, 948, 1024, 1290, 1328):
                w0[b] = 0.0
        env = torn_(w0)
        w, T = env["w"], [0.0] * 19740
        T[:874] = env["mt"][:874]
        for link in links:
            exec(link, {"T": T, "w": w})
        for (r, col), (last, form) in sorted(ents.items()):
            val = T[last]
            for sg, term in re.findall(r" ([-+]) (T\[\d+\]|1\.0)", form):
                v = 1.0 if term == "1.0" else T[int(term[2:-1])]
                val += v if sg == "+" else -v
            hi, lo = list(w0), list(w0)
            hi[slots[col]] += h
            lo[slots[col]] -= h
            fd = (eval(rows[r], torn_(hi)) - eval(rows[r], torn_(lo))) / (2 * h)
            if abs(val - fd) > 1e-6 * max(1.0, abs(fd)):
                raise chain_stop("links 39 to 42: entry (%d, %d) = %s is %r, the model's row gives %r%s"
                                 % (r, col, form.replace("T", "T[%d]" % last, 1), val, fd,
                                    " (shunt switches off)" if off else ""),
                                 [last] + datafiles.temporaries(form), (r, col), range(1, lastLink + 1))
    return len(ents)
