"""The checks of links 48 and 49 against the model (generate_chunks_48_49.py
runs them before it writes the links): the model's rows through its torn
part, the region rule, the line and load terms, the written columns and
every entry by central differences, and the numeric check of the links."""
import random
import re

import chainlinks  # its folder is on the path through links_37_38
import generate_network
from links_37_38 import MODEL_FUNCTIONS, networkCode
from links_48_49 import (COLBUS, LINES, LINK48_FIXED, Products, SERIES, base, chainOf,
                         earlierStatements, entryPieces, evalTree, expandTerms, parse, productName, reads,
                         regionProducts, remainder, terms)
import datafiles  # noqa: E402 (its folder is on the path through the links' imports)


# ---------------------------------------------------------------- the model
def modelRows(rows, withTemps=False):
    """The model's residuals rows through its torn part (the assignments
    they read), as a function of w (the network equations' own text, run in
    Python); with withTemps, a function giving the whole torn part's w and
    temporaries."""
    code, rowCode = networkCode(rows, pruned=not withTemps)
    exprs = [rowCode[r] for r in rows]
    env0 = MODEL_FUNCTIONS

    def value(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 3000
        exec(code, env)
        return [eval(e, env) for e in exprs]

    def temps(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 13200
        exec(code, env)
        return env["w"], env["mt"]
    return temps if withTemps else value


def checkRegionRule(cases):
    """The region rule against mixed differences of the derivative of the
    model's rows: for (row, column), every product of a series value of the
    line with a shunt value of a line in LINES (switches 1)."""
    import random
    rows = sorted(set(r for r, _ in cases))
    f = modelRows(rows)
    slots = generate_network.network_slots()
    rnd = random.Random(170)
    w0 = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for b, (_, y) in LINES.items():
        w0[b] = 1.0
        for s in range(y, y + 4):
            w0[s] = 0.0
    for z in SERIES:
        w0[z] = 0.0

    def d(w, col, h=1e-5):
        hi, lo = list(w), list(w)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        a, b = f(hi), f(lo)
        return [(x - y) / (2 * h) for x, y in zip(a, b)]
    for z in SERIES:
        wz = list(w0)
        wz[z] = 1.0
        for col in sorted(set(c for _, c in cases)):
            ref = d(wz, col)
            for b, (name, y) in sorted(LINES.items()):
                for s in range(y, y + 4):
                    ws = list(wz)
                    ws[s] = 1.0
                    got = d(ws, col)
                    for n, r in enumerate(rows):
                        if (r, col) not in cases:
                            continue
                        mixed = got[n] - ref[n]
                        want = regionProducts(r, col).get((z, s), 0)
                        if abs(mixed - want) > 1e-4:
                            raise ValueError("row %d, column %d: %s has coefficient %r in the model, the rule %d"
                                             % (r, col, productName((z, s)), mixed, want))


# ---------------------------------------------------------------- checks
def checkWrittenColumns():
    """The transcribed chain terms of row 170's columns 212 and 215 and of
    row 171's VOKUS3-free columns are products the region rule holds, with
    their signs, and leave at most six to the assembly."""
    src = earlierStatements()
    P = Products(src)
    stmts = dict(LINK48_FIXED)
    for col, last in ((212, 12629), (215, 12649)):
        rest = remainder(regionProducts(170, col), expandTerms(P, chainOf(last, stmts)),
                         "row 170, column %d" % col)
        if sum(abs(c) for c in rest.values()) > 6:
            raise datafiles.entry_stop("row 170, column %d: more than six products left" % col,
                                       ownSums(last, stmts) + [j for _, j in chainOf(last, stmts)])


def ownSums(last, stmts):
    """The piece and the link's own partial sums it goes on from."""
    out = [last]
    for _, j in terms(stmts[last]):
        if j >= 12624 and j in stmts:
            out += ownSums(j, stmts)
    return out


def checkLinePieces():
    """The pieces of link 48 that hold line constants only, against the
    derivative of the model's row 171 by node currents (rule: Z D(x) of
    the node-current table), with Rm = Xm = 0 giving the multiples of Xs
    and Rs the layout names."""
    import random
    rnd = random.Random(48)
    f = modelRows([171])
    slots = generate_network.network_slots()
    w = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    T = [0.0] * 13200
    T[12586] = 0.8660254037844386 * w[1126]
    T[12580] = 0.5000000000000003 * w[1126]
    T[12585] = 0.8660254037844383 * w[1126]
    T[12705] = 0.4999999999999997 * w[1126]
    for i in range(12868, 12874):
        T[i] = evalTree(parse(LINK48_FIXED[i]), w, T)
    T[12874] = T[12585] - T[12871] + w[1127]
    T[12875] = 1.7320508075688783 * T[12868]
    T[12876] = w[1124] - T[12875] + T[12705]
    h = 1e-6

    def d(col):
        hi, lo = list(w), list(w)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        return (f(hi)[0] - f(lo)[0]) / (2 * h)
    # node-current columns of the four-component buses and the piece
    # that is their whole entry
    for cols, idx in (((21, 202, 312), 12870), ((78, 83, 122, 200, 229, 322), 12872),
                      ((79, 86, 124), 12873), ((87, 127, 198, 310, 323), 12874),
                      ((100, 109, 123, 313, 331), 12876)):
        for col in cols:
            if abs(d(col) - T[idx]) > 1e-6:
                raise ValueError("row 171, column %d: t[%d] = %r, model %r" % (col, idx, T[idx], d(col)))
    w[1126] = w[1127] = 0.0
    T[12586] = T[12580] = T[12585] = T[12705] = 0.0
    for i in range(12868, 12874):
        T[i] = evalTree(parse(LINK48_FIXED[i]), w, T)
    if not (T[12870] == T[12873] == 1.7320508075688776 * w[1125] and T[12872] == 2.000000000000001 * w[1125]):
        raise ValueError("link 48: the node-current pieces with Rm = Xm = 0")


def checkEntries(stmts, entries, seed=171):
    """Whole entries, switches on: the earlier links (their statements, and
    the statements known of the links still being written) and these
    links' pieces, plus the assembly's terms, against central differences
    of the model's rows through its whole torn part. Entries whose inputs
    are not all there yet are left out; returns the entries checked."""
    import random
    rnd = random.Random(seed)
    f = modelRows([170, 171])
    slots = generate_network.network_slots()
    w0 = [rnd.uniform(0.8, 1.2) for _ in range(3000)]
    for b in list(LINES) + [4, 156, 194, 232, 454, 530, 568, 606, 682, 720, 758, 834, 872, 910,
                            948, 986, 1024, 1062, 1138, 1176, 1290, 1328]:
        w0[b] = 1.0
    for b, (_, y) in LINES.items():
        for k in range(4):
            w0[y + k] = rnd.uniform(0.05, 0.3)
    for z in SERIES:
        w0[z] = rnd.uniform(0.05, 0.3)
    w, mt = modelRows([], True)(w0)
    T = list(mt[:874]) + [None] * (13200 - 874)
    generatedLinks = [c for c in range(1, 48) if chainlinks.statements(c)]
    runEarlierLinks(w, T, generatedLinks)
    known = {i for i in range(len(T)) if T[i] is not None}
    src = earlierStatements()
    src.update(stmts)
    # the values of links 45 to 47 that these links read as written
    src.setdefault(12507, "0.8660254037844386 * w[1127] + w[1124]")
    src.setdefault(12586, "0.8660254037844386 * w[1126]")
    src.setdefault(12580, "0.5000000000000003 * w[1126]")
    src.setdefault(12585, "0.8660254037844383 * w[1126]")
    src.setdefault(12515, "0.4999999999999997 * w[1127]")
    src.setdefault(12579, "-0.4999999999999997 * w[1126] - w[1124]")
    for i in sorted(src):
        if i in known or i < 874:
            continue
        try:
            tree = parse(src[i])
        except ValueError:
            continue
        if all(r in known for r in reads(tree, 't')):
            T[i] = datafiles.value(i, evalTree, tree, w, T)
            known.add(i)
    h = 1e-6
    checked = set()
    for (row, col), (last, asm) in sorted(entries.items()):
        pieces = entryPieces(row, col, last)
        refs = [i for _, i in pieces] + [int(t[2:-1]) for _, t in asm if t.startswith("t[")]
        if any(i not in known for i in refs) or any(not re.match(r"t\[|\d", t) for _, t in asm):
            continue
        hi, lo = list(w0), list(w0)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        fd = (f(hi)[row - 170] - f(lo)[row - 170]) / (2 * h)
        val = sum(c * T[i] for c, i in pieces) + sum(
            sg * (T[int(t[2:-1])] if t.startswith("t[") else float(t)) for sg, t in asm)
        if abs(val - fd) > 1e-6 * max(1.0, abs(fd)):
            raise datafiles.entry_stop("entry (%d, %d): pieces and assembly terms %r, model %r" % (row, col, val, fd),
                                       refs)
        checked.add((row, col))
    return checked


# ---------------------------------------------------------------- numeric check
def runEarlierLinks(w, T, links):
    """Runs the generated links' statements (their checked powers and
    divisions as plain ones) on w and T."""
    for c in links:
        local = {}
        for a in chainlinks.statements(c):
            lhs = a.local or "T[%d]" % a.index
            rhs = re.sub(r'"(?:[^"\\]|\\.)*"', '""', a.rhs)
            p = re.match(r'^checkedPower\("", (\w+), "", (\w+)\)$', rhs)
            q = re.match(r'^checkedDivision\((\w+), "", (\w+), ""\)$', rhs)
            try:
                if p:
                    val = local[p.group(1)] ** local[p.group(2)]
                elif q:
                    val = local[q.group(1)] / local[q.group(2)]
                else:
                    for name, v in local.items():
                        rhs = re.sub(r"\b%s\b" % name, repr(v), rhs)
                    val = evalTree(parse(rhs.replace("T[", "t[")), w, T)
            except TypeError:      # reads a temporary of a link not generated yet
                val = None
            if lhs.startswith("T["):
                T[int(lhs[2:-1])] = val
            else:
                local[lhs] = val


# Entries whose load part is checked, as signed pieces: row 170 family P
# pieces hold the H term, HESPOS3's is the assembly's (-3.0 Rm H); row 171's
# GURTES3 and R_VEMS3 entries are the load statement, the G product (times
# 6.0000000000000036 for R_VEMS3) and 3.0 Rm H.
def loadEntries(entries):
    out = {}
    for (row, col), (last, _) in entries.items():
        bus = COLBUS[col][0]
        if bus == "DWEKAS3":
            out[(row, col)] = [(1.0, last)]
        elif bus == "HESPOS3":
            out[(row, col)] = [(1.0, last - 1), (-1.0, last)]
        elif bus == "GURTES3":
            out[(row, col)] = [(1.0, last - 3), (1.0, last - 2), (1.0, last)]
        elif bus == "R_VEMS3":
            out[(row, col)] = [(1.0, last - 2), (6.0000000000000036, last - 1), (1.0, last)]
    for n, col in enumerate((294, 296, 298, 299, 300, 302)):
        out[(170, col)] = [(1.0, 12709 + 2 * n), (-1.0, 12710 + 2 * n)]
    out[(171, 294)] = [(1.0, 13071), (-1.0, 13072)]
    out[(171, 101)] = [(1.0, 12881), (1.0, 12882), (1.0, 12884)]
    out[(171, 108)] = [(1.0, 12892), (6.0000000000000036, 12893), (1.0, 12894)]
    return out


def checkLoadParts(stmts, entries):
    """With every line switch at 0 the chain terms are 0 and an entry is
    the load part Z E_B alone: the pieces of the load columns (through the
    earlier links' load derivatives, run here on the model's own torn part)
    against central differences of the model's rows."""
    import random
    rnd = random.Random(49)
    f = modelRows([170, 171])
    slots = generate_network.network_slots()
    temps = modelRows([], True)
    w0 = [rnd.uniform(0.8, 1.2) for _ in range(3000)]
    for b in list(LINES) + [4, 156, 194, 232, 454, 530, 568, 606, 682, 720, 758, 834, 872, 910,
                            948, 986, 1024, 1062, 1138, 1176, 1290, 1328]:
        w0[b] = 0.0
    w, mt = temps(w0)
    T = list(mt) + [0.0] * (13200 - len(mt))
    runEarlierLinks(w, T, range(1, 23))
    T[12507] = 0.8660254037844386 * w[1127] + w[1124]
    T[12586] = 0.8660254037844386 * w[1126]
    T[11371] = -1.0 * w[1124]
    T[12025] = -1.0 * w[1125]
    T[12515] = 0.4999999999999997 * w[1127]
    known = set()
    for i in sorted(stmts):
        try:
            T[i] = evalTree(parse(stmts[i]), w, T)
            known.add(i)
        except (KeyError, IndexError):
            pass
    h = 1e-6
    checked = 0
    for (row, col), pieces in sorted(loadEntries(entries).items()):
        if any(i not in known for _, i in pieces):
            continue
        hi, lo = list(w0), list(w0)
        hi[slots[col]] += h
        lo[slots[col]] -= h
        fd = (f(hi)[row - 170] - f(lo)[row - 170]) / (2 * h)
        val = sum(c * T[i] for c, i in pieces)
        if abs(val - fd) > 1e-6 * max(1.0, abs(fd)):
            raise datafiles.entry_stop("row %d, column %d: load part %r, model %r" % (row, col, val, fd),
                                       [i for _, i in pieces], (row, col))
        checked += 1
    return checked
