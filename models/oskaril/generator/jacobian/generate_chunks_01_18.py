#!/usr/bin/env python3
"""Writes links 1 to 18 of the network Jacobian chain (modelTemps[874] to
[5373]) as jacobianchunkNN.cpp, and the positions it chose into
data/chunks_01_18.tsv.

The transcribed statements are in data/links_01_18.txt. They are written in the model's own notation
(x for products, (w[f] = 0 ? 0 : e) for a flag-guarded term) and parsed
into fully parenthesised C++, so the left-to-right evaluation of every sum
and product is fixed. Groups given term by term are transcribed; the line
groups given by their pattern are derived here and checked numerically
against the real form of Z*Y before anything is written.

Only links whose 250 temporaries are all known are written; the other
links keep their pass-through sources.
"""
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import cpp, expr, paths  # noqa: E402

# The generated links live apart from their generators, the tables in data/.
GENERATED, DATA = paths.JACOBIAN_GENERATED, paths.JACOBIAN_DATA

FIRST = 874
SIZE = 250

# ---------------------------------------------------------------------------
# Expressions, read and printed by the shared library; this generator's
# nodes: ('num', text) ('w', k) ('T', k) ('neg', a) ('+'|'-'|'*'|'/', a, b)
# ('guard', f, e) ('pow', base, exponent), and ('local', name) in printing.
PARSER = expr.Parser(fold_negative=True)
STYLE = cpp.Style(negation="grouped", negative_literal="grouped-unless-leading",
                  switch="grouped-term")


def from_tree(node):
    kind = node[0]
    if kind in ("num", "w"):
        return node
    if kind == "t":
        return ("T", node[1])
    if kind == "neg":
        return ("neg", from_tree(node[1]))
    if kind in ("+", "-", "*", "/"):
        return (kind, from_tree(node[1]), from_tree(node[2]))
    if kind == "call" and node[1] == "pow" and len(node[2]) == 2:
        return ("pow", from_tree(node[2][0]), from_tree(node[2][1]))
    switched = expr.switched(node)
    if switched is not None and switched[0][0] == "w":
        # (w[f] = 0 ? 0 : e): the guard compares with 0 and yields 0
        if node[2] != ("num", "0") or node[3] != ("num", "0"):
            raise ValueError("guard compares with %r, yields %r" % (node[2], node[3]))
        return ("guard", switched[0][1], from_tree(switched[1]))
    raise ValueError("unexpected %r" % (node,))


def to_tree(e):
    kind = e[0]
    if kind == "T":
        return ("t", e[1])
    if kind == "neg":
        return ("neg", to_tree(e[1]))
    if kind in ("+", "-", "*", "/"):
        return (kind, to_tree(e[1]), to_tree(e[2]))
    if kind == "guard":
        return ("cond", ("w", e[1]), ("num", "0"), ("num", "0"), to_tree(e[2]))
    if kind == "pow":
        return ("call", "pow", (to_tree(e[1]), to_tree(e[2])))
    return e


def parse(text):
    return from_tree(PARSER.parse(text))


def to_cpp(e, top=False):
    return cpp.expression(to_tree(e), STYLE, top)


def read_blocks(path):
    """The statement blocks of the data file: name -> its lines
    'k<TAB>statement[<TAB>meaning]', each block opened and closed by a
    newline."""
    blocks, name = {}, None
    for line in paths.read(path).split("\n"):
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("block "):
            name = line[len("block "):].strip()
            blocks[name] = []
            continue
        lhs, _, rest = line.partition(" = ")
        if not (lhs.startswith("T[") and lhs.endswith("]")):
            raise ValueError("%s: not a statement: %r" % (path, line))
        blocks[name].append(lhs[2:-1] + "\t" + rest)
    return {n: "\n" + "\n".join(v) + "\n" for n, v in blocks.items()}


BLOCKS = read_blocks(paths.jacobian_data("links_01_18.txt"))


def evaluate(e, w, T):
    kind = e[0]
    if kind == 'num':
        return float(e[1])
    if kind == 'w':
        return w[e[1]]
    if kind == 'T':
        return T[e[1]]
    if kind == 'neg':
        return -evaluate(e[1], w, T)
    if kind == 'guard':
        return 0.0 if w[e[1]] == 0.0 else evaluate(e[2], w, T)
    a = evaluate(e[1], w, T)
    b = evaluate(e[2], w, T)
    if kind == 'pow':
        return a ** b if a > 0.0 else float('nan')
    if kind == '/':
        return a / b if b != 0.0 else float('nan')
    return a + b if kind == '+' else a - b if kind == '-' else a * b


def reads(e, kind):
    if e[0] == kind:
        yield e[1]
    elif e[0] == 'guard':
        if kind == 'w':
            yield e[1]
        yield from reads(e[2], kind)
    elif e[0] == 'neg':
        yield from reads(e[1], kind)
    elif e[0] in ('+', '-', '*', '/', 'pow'):
        yield from reads(e[1], kind)
        yield from reads(e[2], kind)


# ---------------------------------------------------------------------------
# The temporaries, index by index.

temps = {}       # index -> parsed expression
positions = []   # (index, meaning) of positions chosen here


def store(k, text, chosen=None):
    if k in temps:
        raise ValueError("T[%d] stored twice" % k)
    temps[k] = parse(text) if isinstance(text, str) else text
    for j in reads(temps[k], 'T'):
        if j >= k:
            raise ValueError("T[%d] reads T[%d]" % (k, j))
    if chosen:
        positions.append((k, chosen))


MIRTOKS3 = BLOCKS['MIRTOKS3']

# Reference line slots: flag, Rs, Xs, Rm, Xm, Gs, Bs, Gm, Bm.
REF_SLOTS = (4, 28, 29, 30, 31, 32, 33, 34, 35)
COMPONENTS = ('1re', '1im', '2re', '2im', '3re', '3im')

# Sum P of each row and voltage component in the reference group (shared by
# the n-end and p-end columns of that component), and the closed forms D it
# writes (the others are shared or written by the assembly).
REF_SUMS = {
    0: {'3re': 887, '2re': 890, '1re': 895, '1im': 904, '3im': 910, '2im': 913},
    1: {'3re': 920, '2re': 923, '1re': 926, '1im': 930, '3im': 934, '2im': 935},
    2: {'3re': 936, '2re': 938, '1re': 939, '1im': 940, '3im': 941, '2im': 942},
    3: {'3re': 943, '2re': 944, '1re': 945, '1im': 946, '3im': 947, '2im': 949},
    4: {'3re': 951, '2re': 954, '1re': 956, '1im': 958, '3im': 959, '2im': 961},
    5: {'3re': 963, '2re': 966, '1re': 967, '1im': 969, '3im': 971, '2im': 972},
}
REF_CLOSED = {
    (0, '3re'): 888, (0, '2re'): 891, (0, '1re'): 896, (0, '3im'): 911,
    (0, '1im'): 912, (0, '2im'): 914, (1, '3re'): 915, (1, '2re'): 921,
    (1, '1re'): 924, (4, '3re'): 952, (4, '2re'): 955, (4, '1im'): 960,
    (5, '2re'): 964,
}

for line in MIRTOKS3.strip().splitlines():
    k, text = line.split('\t')
    store(int(k), text)

# Products and guarded entries of the reference group, by meaning.
Z_NAMES = ('Rs', 'Xs', 'Rm', 'Xm')
G_NAMES = {('w', 33): 'Bs', ('w', 32): 'Gs', ('w', 34): 'Gm', ('w', 35): 'Bm',
           ('neg', ('w', 35)): 'nBm', ('neg', ('w', 33)): 'nBs'}


def ref_meaning():
    guards, products = {}, {}
    for k in range(874, 973):
        e = temps[k]
        if e[0] == 'guard' and (e[2][0] == 'w' or e[2][0] == 'neg' and e[2][1][0] == 'w'):
            guards[k] = G_NAMES[e[2]]
        elif e[0] == '*' and e[1][0] == 'w' and e[2][0] == 'T' and e[2][1] in guards:
            products[k] = (Z_NAMES[e[1][1] - 28], guards[e[2][1]])
    return guards, products


REF_GUARDS, REF_PRODUCTS = ref_meaning()


def expand_terms(k, sign=1):
    """Signed product terms of a reference sum, in left-to-right order."""
    if k in REF_PRODUCTS:
        return [(sign, REF_PRODUCTS[k])]
    e = temps[k]
    out = []

    def walk(node, s):
        if node[0] in '+-':
            walk(node[1], s)
            walk(node[2], s if node[0] == '+' else -s)
        elif node[0] == 'T':
            out.extend(expand_terms(node[1], s))
        else:
            raise ValueError("unexpected term in T[%d]" % k)
    walk(e, sign)
    return out


def rename_slots(e, slots):
    mapping = dict(zip(REF_SLOTS, slots))
    kind = e[0]
    if kind == 'w':
        return ('w', mapping[e[1]])
    if kind == 'guard':
        return ('guard', mapping[e[1]], rename_slots(e[2], slots))
    if kind == 'neg':
        return ('neg', rename_slots(e[1], slots))
    if kind in '+-*':
        return (kind, rename_slots(e[1], slots), rename_slots(e[2], slots))
    return e


# --- A line group by the reference pattern.

def line_group(first, slots, n_cols, p_cols, runs, given=None, lead=None):
    """Temporaries of a line's six residuals from T[first] on.

    slots: flag, Rs, Xs, Rm, Xm, Gs, Bs, Gm, Bm; n_cols, p_cols: the
    iteration variables of the n-end and p-end voltages by component;
    runs: (row, column) -> number of temporaries that entry opens (its new
    guarded entries and products, the partial sums cut from its sum, the
    sum, its closed form). given: statements of the first entries as
    written, which fix the term order of those sums. lead: (row, component)
    -> the products a sum begins with, where later readers fix the place of
    the guarded entries it opens."""
    flag = slots[0]
    zslot = dict(zip(Z_NAMES, slots[1:5]))
    gexpr = {'Gs': 'w[%d]' % slots[5], 'Bs': 'w[%d]' % slots[6], 'Gm': 'w[%d]' % slots[7],
             'Bm': 'w[%d]' % slots[8], 'nBs': '-(w[%d])' % slots[6], 'nBm': '-(w[%d])' % slots[8]}
    k = first
    guard_at, product_at, text_at = {}, {}, {}
    meaning = {}
    sums = {}

    def put(text, what):
        nonlocal k
        canon = to_text(parse(text))
        if canon in text_at:
            raise ValueError("T[%d] would repeat T[%d]" % (k, text_at[canon]))
        store(k, text)
        text_at[canon] = k
        meaning[k] = what
        k += 1
        return k - 1

    def product(z, g):
        if g not in guard_at:
            guard_at[g] = put('(w[%d] = 0 ? 0 : %s)' % (flag, gexpr[g]), 'guarded shunt entry %s' % g)
        if (z, g) not in product_at:
            product_at[(z, g)] = put('w[%d] × T[%d]' % (zslot[z], guard_at[g]), '%s x %s' % (z, g))
        return product_at[(z, g)]

    if given:
        for idx, text, what in given:
            if idx != k:
                raise ValueError("given T[%d] out of place" % idx)
            e = parse(text)
            if e[0] == 'guard':
                guard_at[{v: n for n, v in gexpr.items()}[to_text(e[2])]] = k
            elif e[0] == '*' and e[1][0] == 'w' and e[2][0] == 'T' and e[2][1] in guard_at.values():
                g = [n for n, v in guard_at.items() if v == e[2][1]][0]
                z = [n for n, v in zslot.items() if v == e[1][1]][0]
                product_at[(z, g)] = k
            put(text, what)
        sums.update({key: idx for key, idx in GIVEN_SUMS.get(first, {}).items()})

    columns = {}
    for comp, col in zip(COMPONENTS, n_cols):
        columns[col] = ('n', comp)
    for comp, col in zip(COMPONENTS, p_cols):
        columns[col] = ('p', comp)
    for row in range(6):
        for col in sorted(columns):
            end, comp = columns[col]
            want = runs.get((row, col), 0)
            start = k
            if (row, comp) not in sums:
                terms = expand_terms(REF_SUMS[row][comp])
                # count what the sum needs before cutting partial sums
                new = 0
                seen_g = set(guard_at)
                seen_p = set(product_at)
                for _, (z, g) in terms:
                    if g not in seen_g:
                        seen_g.add(g)
                        new += 1
                    if (z, g) not in seen_p:
                        seen_p.add((z, g))
                        new += 1
                closed = end == 'p' and (row, comp) in REF_CLOSED
                cuts = want - new - 1 - (1 if closed else 0)
                if not 0 <= cuts <= 4:
                    raise ValueError("row %d column %d: %d temporaries cannot hold its sum" % (row, col, want))
                terms = usable_order(terms, cuts, product_at, text_at, (lead or {}).get((row, comp), ()))
                operand = None
                for i, (s, (z, g)) in enumerate(terms):
                    p = product(z, g)
                    if i == 0:
                        operand = 'T[%d]' % p
                        continue
                    operand = '(%s) %s T[%d]' % (operand, '+' if s > 0 else '-', p) if i > 1 else \
                        '%s %s T[%d]' % (operand, '+' if s > 0 else '-', p)
                    if i <= cuts:
                        idx = put(operand, 'partial sum of row %d, %s' % (row, comp))
                        operand = 'T[%d]' % idx
                sums[(row, comp)] = put(operand, 'sum P of row %d, %s' % (row, comp))
            if end == 'p' and (row, comp) in REF_CLOSED:
                ref = temps[REF_CLOSED[(row, comp)]]
                put(to_text(rename_slots(ref, slots)), 'closed form D of row %d, %s' % (row, comp))
            if k - start != want:
                raise ValueError("row %d column %d opens %d temporaries, not %d" % (row, col, k - start, want))
    return k, sums, guard_at, product_at, meaning


def usable_order(terms, cuts, product_at, text_at, lead=()):
    """The reference term order, or the nearest order that begins with an
    added term and whose partial sums repeat no existing temporary."""
    import itertools
    for order in itertools.permutations(range(len(terms))):
        cand = [terms[i] for i in order]
        if cand[0][0] < 0 or [pg for _, pg in cand[:len(lead)]] != list(lead):
            continue
        ok = True
        # only partial sums of products that already exist can repeat
        for n in range(2, cuts + 2):
            prefix = cand[:n]
            if all(pg in product_at for _, pg in prefix):
                text = 'T[%d]' % product_at[prefix[0][1]]
                for i, (s, pg) in enumerate(prefix[1:], 1):
                    text = '(%s %s T[%d])' % (text, '+' if s > 0 else '-', product_at[pg])
                    if i < n - 1:
                        pass
                if text in text_at:
                    ok = False
                    break
            # deeper prefixes build on a new partial and cannot repeat
            break
        if ok:
            return cand
    raise ValueError("no order of the sum avoids repeating a temporary")


def to_text(e):
    """Model notation of a parsed expression (for comparisons and reuse)."""
    kind = e[0]
    if kind == 'num':
        return e[1]
    if kind in ('w', 'T'):
        return '%s[%d]' % (kind, e[1])
    if kind == 'neg':
        return '-(%s)' % to_text(e[1])
    if kind == 'guard':
        return '(w[%d] = 0 ? 0 : %s)' % (e[1], to_text(e[2]))
    return '(%s %s %s)' % (to_text(e[1]), '×' if kind == '*' else kind, to_text(e[2]))


GIVEN_SUMS = {}

# --- Line VELTUS3_R_VEMS3_1, T[973] to T[1071].
VR_SLOTS = (42, 66, 67, 68, 69, 70, 71, 72, 73)
VR_N = (116, 118, 114, 117, 115, 108)   # R_VEMS3 voltage, 1re .. 3im
VR_P = (349, 337, 344, 350, 343, 330)   # VELTUS3 voltage
store(973, '-1.0 × w[67]')
store(974, '-1.0 × w[69]')
VR_GIVEN = [
    (975, '(w[42] = 0 ? 0 : w[72])', 'guarded shunt entry Gm'),
    (976, 'w[69] × T[975]', 'Xm x Gm'),
    (977, 'w[67] × T[975]', 'Xs x Gm'),
    (978, 'T[976] + T[977]', 'partial sum of row 0, 3im'),
    (979, '(w[42] = 0 ? 0 : -(w[73]))', 'guarded shunt entry nBm'),
    (980, 'w[68] × T[979]', 'Rm x nBm'),
    (981, '(w[42] = 0 ? 0 : w[70])', 'guarded shunt entry Gs'),
    (982, 'w[69] × T[981]', 'Xm x Gs'),
    (983, '(w[42] = 0 ? 0 : -(w[71]))', 'guarded shunt entry nBs'),
    (984, 'w[68] × T[983]', 'Rm x nBs'),
    (985, 'w[66] × T[979]', 'Rs x nBm'),
    (986, '(((T[978] - T[980]) + T[982]) - T[984]) - T[985]', 'sum P of row 0, 3im'),
]
GIVEN_SUMS[975] = {(0, '3im'): 986}
VR_RUNS = {}
for row, counts in {
    0: {108: 12, 114: 10, 115: 2, 116: 4, 117: 2, 118: 4, 330: 1, 337: 1, 343: 1, 344: 1, 349: 1, 350: 1},
    1: {108: 5, 114: 5, 115: 2, 116: 3, 117: 2, 118: 3, 343: 1, 344: 1, 349: 1},
    2: {108: 1, 114: 1, 115: 1, 116: 1, 117: 1, 118: 1},
    3: {108: 1, 114: 1, 115: 1, 116: 1, 117: 1, 118: 1},
    4: {108: 1, 114: 2, 115: 2, 116: 1, 117: 2, 118: 1, 337: 1, 343: 1, 344: 1},
    5: {108: 2, 114: 2, 115: 1, 116: 1, 117: 2, 118: 1, 344: 1},
}.items():
    for col, n in counts.items():
        VR_RUNS[(row, col)] = n
VR_RUNS[(0, 108)] -= len(VR_GIVEN)  # the written-out statements open that entry
# later readers take the guarded Bs and Bm of the line from T[987], T[989]
VR_LEAD = {(0, '2re'): [('Xm', 'Bs'), ('Xs', 'Bm')]}
end, VR_SUM, VR_GUARD, VR_PRODUCT, VR_MEANING = line_group(975, VR_SLOTS, VR_N, VR_P, VR_RUNS, VR_GIVEN, VR_LEAD)
assert (VR_GUARD['Bs'], VR_GUARD['Bm']) == (987, 989), VR_GUARD
assert end == 1072, end
for idx in range(987, 1072):
    positions.append((idx, 'VELTUS3_R_VEMS3_1 (rows 6 to 11): ' + VR_MEANING[idx]))

# --- Residual 12, first temporaries (T[1072] to T[1123]).
# Junction lines: N = VIRP_S3_NOLAKS3_1, T = TIRKOS3_VIRP_S3_1,
# V = VELTUS3_VIRP_S3_1; the sums give -Re and Im of the first entry of
# Z(VELTUS3_DWEKAS3_1) row 1 times their summed shunt admittance.
R12 = [
    (1072, '-1.0 × w[107]', None),
    (1073, '-1.0 × w[106]', None),
    (1074, '(w[384] = 0 ? 0 : w[415])', None),
    (1075, 'T[1074] × w[107]', None),
    (1076, '(w[422] = 0 ? 0 : w[447])', None),
    (1077, 'T[1076] × w[107]', None),
    (1078, '(w[340] = 0 ? 0 : w[377])', None),
    (1079, 'T[1078] × w[107]', None),
    (1080, '(T[1075] + T[1077]) + T[1079]', None),
    (1081, '(w[384] = 0 ? 0 : w[413])', 'guarded Bs of VIRP_S3_NOLAKS3_1'),
    (1082, 'T[1081] × w[105]', 'Xs(VELTUS3_DWEKAS3_1) x guarded Bs of VIRP_S3_NOLAKS3_1'),
    (1083, '(w[422] = 0 ? 0 : w[445])', 'guarded Bs of TIRKOS3_VIRP_S3_1'),
    (1084, 'T[1083] × w[105]', 'Xs x guarded Bs of TIRKOS3_VIRP_S3_1'),
    (1085, '((T[1080] + T[1080]) + T[1082]) + T[1084]', 'partial sum of the weight of junction voltage V[1].re'),
    (1086, '(w[340] = 0 ? 0 : w[375])', 'guarded Bs of VELTUS3_VIRP_S3_1'),
    (1087, 'T[1086] × w[105]', 'Xs x guarded Bs of VELTUS3_VIRP_S3_1'),
    (1088, '(w[422] = 0 ? 0 : w[446])', 'guarded Gm of TIRKOS3_VIRP_S3_1'),
    (1089, 'T[1088] × w[106]', 'Rm x guarded Gm of TIRKOS3_VIRP_S3_1'),
    (1090, '(w[384] = 0 ? 0 : w[412])', 'guarded Gs of VIRP_S3_NOLAKS3_1'),
    (1091, 'T[1090] × w[104]', 'Rs x guarded Gs of VIRP_S3_NOLAKS3_1'),
    (1092, '(w[422] = 0 ? 0 : w[444])', 'guarded Gs of TIRKOS3_VIRP_S3_1'),
    (1093, 'T[1092] × w[104]', 'Rs x guarded Gs of TIRKOS3_VIRP_S3_1'),
    (1094, '(w[384] = 0 ? 0 : w[414])', 'guarded Gm of VIRP_S3_NOLAKS3_1'),
    (1095, 'T[1094] × w[106]', 'Rm x guarded Gm of VIRP_S3_NOLAKS3_1'),
    (1096, '((((T[1085] + T[1087]) - T[1089]) - T[1091]) - T[1093]) - T[1095]', 'partial sum of the weight of junction voltage V[1].re'),
    (1097, '(w[340] = 0 ? 0 : w[376])', 'guarded Gm of VELTUS3_VIRP_S3_1'),
    (1098, 'T[1097] × w[106]', 'Rm x guarded Gm of VELTUS3_VIRP_S3_1'),
    (1099, '((T[1096] - T[1098]) - T[1089]) - T[1095]', 'partial sum of the weight of junction voltage V[1].re'),
    (1100, '(w[340] = 0 ? 0 : w[374])', 'guarded Gs of VELTUS3_VIRP_S3_1'),
    (1101, 'T[1100] × w[104]', 'Rs x guarded Gs of VELTUS3_VIRP_S3_1'),
    (1102, '(T[1099] - T[1098]) - T[1101]', 'weight of junction voltage V[1].re in residual 12: -Re W1'),
    (1103, 'T[1094] × w[107]', 'Xm x guarded Gm of VIRP_S3_NOLAKS3_1'),
    (1104, 'T[1088] × w[107]', 'Xm x guarded Gm of TIRKOS3_VIRP_S3_1'),
    (1105, 'T[1097] × w[107]', 'Xm x guarded Gm of VELTUS3_VIRP_S3_1'),
    (1106, '(T[1103] + T[1104]) + T[1105]', 'Xm times the summed junction Gm'),
    (1107, 'T[1090] × w[105]', 'Xs x guarded Gs of VIRP_S3_NOLAKS3_1'),
    (1108, 'T[1092] × w[105]', 'Xs x guarded Gs of TIRKOS3_VIRP_S3_1'),
    (1109, '((T[1106] + T[1106]) + T[1107]) + T[1108]', 'partial sum of the weight of junction voltage V[1].im'),
    (1110, 'T[1100] × w[105]', 'Xs x guarded Gs of VELTUS3_VIRP_S3_1'),
    (1111, '(w[422] = 0 ? 0 : -(w[447]))', 'guarded -Bm of TIRKOS3_VIRP_S3_1'),
    (1112, 'T[1111] × w[106]', 'Rm x guarded -Bm of TIRKOS3_VIRP_S3_1'),
    (1113, '(w[384] = 0 ? 0 : -(w[413]))', 'guarded -Bs of VIRP_S3_NOLAKS3_1'),
    (1114, 'T[1113] × w[104]', 'Rs x guarded -Bs of VIRP_S3_NOLAKS3_1'),
    (1115, '(w[422] = 0 ? 0 : -(w[445]))', 'guarded -Bs of TIRKOS3_VIRP_S3_1'),
    (1116, 'T[1115] × w[104]', 'Rs x guarded -Bs of TIRKOS3_VIRP_S3_1'),
    (1117, '(w[384] = 0 ? 0 : -(w[415]))', 'guarded -Bm of VIRP_S3_NOLAKS3_1'),
    (1118, 'T[1117] × w[106]', 'Rm x guarded -Bm of VIRP_S3_NOLAKS3_1'),
    (1119, '((((T[1109] + T[1110]) - T[1112]) - T[1114]) - T[1116]) - T[1118]', 'partial sum of the weight of junction voltage V[1].im'),
    (1120, '(w[340] = 0 ? 0 : -(w[377]))', 'guarded -Bm of VELTUS3_VIRP_S3_1'),
    (1121, 'T[1120] × w[106]', 'Rm x guarded -Bm of VELTUS3_VIRP_S3_1'),
    (1122, '((T[1119] - T[1121]) - T[1112]) - T[1118]', 'partial sum of the weight of junction voltage V[1].im'),
    (1123, '(w[340] = 0 ? 0 : -(w[375]))', 'guarded -Bs of VELTUS3_VIRP_S3_1'),
]
for k, text, chosen in R12:
    store(k, text, chosen and 'residual 12, column 9: ' + chosen)


# ---------------------------------------------------------------------------
# Load families of residual 12 and the start of residual 13 (T[1374] to
# T[1873]): every index is read elsewhere, so all are transcribed. The
# statements use the load symbols below (A, B, V2 = |V+|^2, U = V/Vo,
# iVo = 1/Vo, Wg, Wd the frequency factors, P, Q, S1, M9, iM9 = 1/M9, S2,
# Po, Qo the power bases, alpha, beta, Vo the reference-voltage slot);
# pow(b, x) is the domain-tested power, / a guarded division.

# Texts of the load-model powers and divisions, written for bus M_OKUS3 and
# renamed for the other buses (the names have the same length, so every
# text is cut at the same character).
TEXT_V2_POWER_BASE = '((0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.M_OKUS3.V[2, 1].re-0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].im+0.8660254037844384*network_QBX.M_OKUS3.V[3, 1].im-0.5000000000000003*network_QBX.M_OKUS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].im+0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].re-0.4999999999999998*network_QBX.M_OK...'  # |V+|^2 as the base of U's powers
TEXT_V2_ROOT_BASE = '(0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.M_OKUS3.V[2, 1].re-0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].im+0.8660254037844384*network_QBX.M_OKUS3.V[3, 1].im-0.5000000000000003*network_QBX.M_OKUS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].im+0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].re-0.4999999999999998*network_QBX.M_OKU...'
TEXT_M9_SQUARED = '(0.1111111111111111*((network_QBX.M_OKUS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.M_OKUS3.V[2, 1].re-0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].im+0.8660254037844384*network_QBX.M_OKUS3.V[3, 1].im-0.5000000000000003*network_QBX.M_OKUS3.V[3, 1].re)*(network_QBX.M_OKUS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.M_OKUS3.V[2, 1].re-0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].im+0.866...'
TEXT_TIRKOD_G1_NUMERATOR = '0.012345679012345678*((tIRKOS3.TIRKOD.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.TIRKOS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.TIRKOS3.V[2, 1].re-0.8660254037844387*network_QBX.TIRKOS3.V[2, 1].im+0.8660254037844384*network_QBX.TIRKOS3.V[3, 1].im-0.5000000000000003*network_QBX.TIRKOS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.TIRKOS3.V[1, 1].im+0.8660254037844387*network...'


class Load:
    def __init__(self, bus, name, torn, slots):
        self.bus, self.name = bus, name
        keys = ('A', 'B', 'V2', 'U', 'iVo', 'Wg', 'P', 'Wd', 'Q', 'S1', 'M9', 'iM9', 'S2')
        self.symbols = {key: 'T[%d]' % k for key, k in zip(keys, torn)}
        self.symbols.update({key: 'w[%d]' % k for key, k in
                             zip(('alpha', 'beta', 'Po', 'Qo', 'Vo'), slots)})
        self.slots = dict(zip(('alpha', 'beta', 'Po', 'Qo', 'Vo'), slots))

    def rename(self, text):
        """A text written for M_OKUS3, for this load's bus (a cut name at the
        end is cut at the same place)."""
        lower = self.bus[0].lower() + self.bus[1:]
        out = text.replace('M_OKUS3', self.bus).replace('m_OKUS3', lower).replace('M_OKUD', self.name)
        if out.endswith('...'):
            head = out[:-3]
            cut = head.rfind('network_QBX.')
            if cut >= 0:
                piece = head[cut + len('network_QBX.'):]
                if piece and 'M_OKUS3'.startswith(piece):
                    out = head[:cut + len('network_QBX.')] + self.bus[:len(piece)] + '...'
        return out

    def substitute(self, text):
        return re.sub(r'\b(A|B|V2|U|iVo|Wg|Wd|P|Q|S1|M9|iM9|S2|alpha|beta|Po|Qo|Vo)\b',
                      lambda m: self.symbols[m.group(1)], text)


#                bus        load     A    B   |V+|2 U  iVo Wg   P   Wd   Q   S1   M9  iM9  S2     alpha beta Po    Qo    Vo
HESPOD = Load('HESPOS3', 'HESPOD', (107, 110, 111, 115, 116, 117, 118, 120, 121, 190, 126, 127, 123), (2850, 2851, 2858, 2859, 2874))
M_OKUD = Load('M_OKUS3', 'M_OKUD', (77, 80, 81, 82, 83, 84, 85, 87, 88, 90, 93, 94, 104), (2629, 2630, 2637, 2638, 2653))
TIRKOD = Load('TIRKOS3', 'TIRKOD', (14, 17, 18, 19, 20, 23, 24, 26, 27, 29, 32, 33, 43), (2481, 2482, 2489, 2490, 2505))
VELTUD = Load('VELTUS3', 'VELTUD', (47, 50, 51, 52, 53, 54, 55, 57, 58, 60, 63, 64, 74), (2547, 2548, 2555, 2556, 2571))

# Which load's symbols a statement uses, by index range.
LOAD_RANGES = [
    (1249, 1388, HESPOD), (1392, 1529, M_OKUD), (1532, 1567, TIRKOD), (1568, 1623, VELTUD),
    (1624, 1683, TIRKOD), (1685, 1728, VELTUD), (1729, 1763, TIRKOD), (1765, 1800, VELTUD),
]

texts = {}   # index -> [(first text, second text)] of its powers and divisions, in order


def load_texts(load, e, k):
    """Texts of the powers and divisions of one load statement."""
    out = []
    lower = load.bus[0].lower() + load.bus[1:]
    base = '%s.%s.pQ_Load_base.' % (lower, load.name)

    def walk(node):
        if node[0] in ('+', '-', '*', '/', 'pow'):
            walk(node[1])
            walk(node[2])
        elif node[0] in ('neg',):
            walk(node[1])
        elif node[0] == 'guard':
            walk(node[2])
        if node[0] == 'pow':
            exponent = node[2]
            if exponent == ('num', '-0.5'):
                out.append((load.rename(TEXT_V2_ROOT_BASE), '-0.5'))
            else:
                which = {load.slots['alpha']: 'alpha', load.slots['beta']: 'beta'}[exponent[1][1]]
                out.append((load.rename(TEXT_V2_POWER_BASE), base + which + '-1.0'))
        elif node[0] == '/':
            divisor = temps[node[2][1]]
            if divisor == ('*', ('w', load.slots['Vo']), ('w', load.slots['Vo'])):
                out.append(('1.0', base + 'Vo^2'))
            elif k == 1553:
                out.append((TEXT_TIRKOD_G1_NUMERATOR, load.rename(TEXT_M9_SQUARED)))
            else:
                out.append(('1.0', load.rename(TEXT_M9_SQUARED)))
    walk(e)
    return out


def store_transcribed(data, what=''):
    for line in data.strip().splitlines():
        fields = line.split('\t')
        k, text = int(fields[0]), fields[1]
        load = None
        for lo, hi, which in LOAD_RANGES:
            if lo <= k <= hi:
                load = which
        if load is not None:
            text = load.substitute(text)
        store(k, text, len(fields) > 2 and what + fields[2])
        if load is not None:
            found = load_texts(load, temps[k], k)
            if found:
                texts[k] = found
        elif re.search(r'pow\(|/', text):
            raise ValueError("T[%d] has a power or division without texts" % k)


CHUNKS_3_4 = BLOCKS['CHUNKS_3_4']

CHUNK_2 = BLOCKS['CHUNK_2']

store_transcribed(CHUNK_2, 'residual 12: ')
# the direct sums of the line's own DWEKAS3 columns are the reference
# group's row-0 forms on the line's slots
L_SLOTS = (80, 104, 105, 106, 107, 108, 109, 110, 111)
for k, comp in ((1225, '2im'), (1229, '1im'), (1239, '3re'), (1243, '1re'), (1245, '3im'), (1247, '2re')):
    if to_text(temps[k]) != to_text(rename_slots(temps[REF_CLOSED[(0, comp)]], L_SLOTS)):
        raise ValueError("T[%d] is not the direct sum of residual 12, %s" % (k, comp))
store_transcribed(CHUNKS_3_4)

CHUNK_14 = BLOCKS['CHUNK_14']

store_transcribed(CHUNK_14)

CHUNK_15_BLOCKS = BLOCKS['CHUNK_15_BLOCKS']

ROW60_LAYOUT = [4337, 4338, 4339, 4340, 4341, 4342, 4343, 4344, 4345, 4348, 4349, 4350, 4351,
                4352, 4353, 4354, 4355, 4356, 4357, 4358, 4359, 4360, 4361, 4362, 4364, 4365,
                4366, 4367, 4368, 4369, 4370, 4371]
# per row: layout positions, then the holders n(1.re), n(1.im), n(2.re),
# n(2.im), n(3.re), n(3.im), a, b and w[443] x n(1.im) of the b block, each
# (index, stored negated)
ROW60_ROLES = ((4297, 4304, 4320, 4311, 4327, 4323, 4329, 4336, 4330))
LINE_B_ROWS = {
    61: (list(range(4411, 4420)) + list(range(4422, 4437)) + list(range(4438, 4446)),
         ((4389, 1), (4384, 0), (4395, 1), (4380, 1), (4401, 1), (4397, 1), (4403, 0), (4410, 0), (4404, 0))),
    62: (list(range(4473, 4505)),
         ((4450, 0), (4452, 0), (4458, 0), (4454, 0), (4463, 0), (4460, 0), (4465, 0), (4472, 0), (4466, 0))),
    63: (list(range(4529, 4561)),
         ((4508, 1), (4506, 1), (4514, 1), (4510, 0), (4519, 1), (4516, 1), (4521, 0), (4528, 0), (4522, 1))),
    64: (list(range(4588, 4597)) + list(range(4598, 4613)) + list(range(4614, 4622)),
         ((4563, 0), (4566, 0), (4572, 0), (4568, 0), (4578, 0), (4574, 0), (4580, 0), (4587, 0), (4581, 0))),
}


def row_from_row60(row):
    positions, roles = LINE_B_ROWS[row]
    mapping = dict(zip(ROW60_LAYOUT, positions))
    negated = set()
    for old, (new, neg) in zip(ROW60_ROLES, roles):
        mapping[old] = new
        if neg:
            negated.add(new)

    def rename(e):
        if e[0] == 'T':
            return ('T', mapping.get(e[1], e[1]))
        if e[0] in ('+', '-', '*'):
            return (e[0], rename(e[1]), rename(e[2]))
        if e[0] == 'neg':
            return ('neg', rename(e[1]))
        return e

    def uses_negated(e):
        return any(j in negated for j in reads(e, 'T'))

    def flip(e):
        """Reverse the sign of every term of a sum chain that reads a
        negated value."""
        if e[0] in ('+', '-'):
            left = flip(e[1])
            op = e[0]
            if uses_negated(e[2]):
                op = '-' if op == '+' else '+'
            return (op, left, e[2])
        return e

    for old, new in zip(ROW60_LAYOUT, positions):
        e = rename(temps[old])
        if e[0] in ('+', '-'):
            e = flip(e)
        store(new, e)
        # products that take a negated holder are negated values as well
        if e[0] == '*' and uses_negated(e) and not any(
                x[0] == 'T' and x[1] in positions for x in (e[1], e[2])):
            negated.add(new)


store_transcribed(CHUNK_15_BLOCKS, 'rows 61 to 64: ')
for row in (61, 62, 63, 64):
    row_from_row60(row)

CHUNK_13_BLOCKS = BLOCKS['CHUNK_13_BLOCKS']

ROW58_LAYOUT = ([4146, 4150, 4154, 4155, 4159, 4160] + list(range(4161, 4176)) + list(range(4177, 4182)) +
                list(range(4185, 4199)) + list(range(4203, 4213)))
ROW58_ROLES = (4137, 4141, 4149, 4145, 4158, 4153)
ROW58_FINALS = (4181, 4190, 4194, 4198, 4208, 4212)
LINE_A_ROWS = {
    # layout positions, holders n(1.re), n(1.im), n(2.re), n(2.im), n(3.re), n(3.im),
    # direct terms of a and b, last junction products of the V_T values
    55: ([3900, 3912, 3919, 3920, 3924, 3925] + list(range(3926, 3946)) + list(range(3949, 3963)) +
         list(range(3967, 3977)),
         (3876, 3887, 3911, 3899, 3923, 3918), ('+', 370), ('+', 373),
         (('-', 3730), ('-', 3730), ('-', 3785), ('-', 3867), ('-', 3903), ('-', 3867))),
    56: ([3994, 3999, 4003, 4004, 4008, 4009] + list(range(4010, 4044)) + list(range(4045, 4055)),
         (3984, 3989, 3998, 3993, 4007, 4002), ('-', 373), ('+', 370),
         (('+', 3762), ('+', 3762), ('+', 3744), ('+', 3779), ('+', 3727), ('+', 3779))),
    57: ([4071, 4077, 4081, 4082, 4086, 4087] + list(range(4088, 4124)),
         (4060, 4066, 4076, 4070, 4085, 4080), ('+', 372), ('+', 371),
         (('-', 3782), ('-', 3782), ('-', 3732), ('-', 3907))),
}


def row_from_row58(row):
    positions, holders, ra, rb, gammas = LINE_A_ROWS[row]
    mapping = dict(zip(ROW58_LAYOUT, positions))
    mapping.update(zip(ROW58_ROLES, holders))
    finals = dict(zip(ROW58_FINALS, gammas))

    def rename(e):
        if e[0] == 'T':
            return ('T', mapping.get(e[1], e[1]))
        if e[0] in ('+', '-', '*'):
            return (e[0], rename(e[1]), rename(e[2]))
        if e[0] == 'neg':
            return ('neg', rename(e[1]))
        return e

    for old, new in zip(ROW58_LAYOUT, positions):
        e = temps[old]
        if old == 4160:
            e = (ra[0], e[1], ('w', ra[1]))
        elif old == 4166:
            e = (rb[0], e[1], ('w', rb[1]))
        elif old in finals:
            sign, idx = finals[old]
            e = (sign, e[1], ('T', idx))
        store(new, rename(e))


store_transcribed(CHUNK_13_BLOCKS, 'rows 55 to 57: ')
for row in (55, 56, 57):
    row_from_row58(row)

CHUNK_16_ROW65 = BLOCKS['CHUNK_16_ROW65']

NKELS3_PLAN = [
    (0, 95, None, 1, True),
    (0, 96, None, 1, True),
    (0, 97, None, 1, True),
    (0, 104, None, 2, True),
    (0, 108, None, None, False),
    (0, 113, None, 0, True),
    (0, 114, None, None, False),
    (0, 115, None, None, False),
    (0, 116, None, None, False),
    (0, 117, None, None, False),
    (0, 118, None, 0, False),
    (0, 119, None, None, True),
    (1, 95, None, 0, False),
    (1, 96, None, 2, True),
    (1, 97, None, 1, True),
    (1, 104, None, 1, True),
    (1, 108, None, None, False),
    (1, 113, None, 0, False),
    (1, 114, None, None, False),
    (1, 115, None, None, False),
    (1, 116, None, None, False),
    (1, 117, None, None, False),
    (1, 118, None, 0, False),
    (1, 119, None, None, False),
    (2, 95, None, 0, False),
    (2, 96, None, 0, False),
    (2, 97, None, 0, False),
    (2, 104, None, 0, False),
    (2, 108, None, None, False),
    (2, 113, None, 0, False),
    (2, 114, None, None, False),
    (2, 115, None, None, False),
    (2, 116, None, None, False),
    (2, 117, None, None, False),
    (2, 118, None, 0, False),
    (2, 119, None, None, False),
    (3, 95, None, 0, False),
    (3, 96, None, 0, False),
    (3, 97, None, 0, False),
    (3, 104, None, 0, False),
    (3, 108, None, None, False),
    (3, 113, None, 0, False),
    (3, 114, None, None, False),
    (3, 115, None, None, False),
    (3, 116, None, None, False),
    (3, 117, None, None, False),
    (3, 118, None, 0, False),
    (3, 119, None, None, False),
    (4, 95, None, 0, False),
    (4, 96, None, 0, False),
    (4, 97, None, 0, False),
    (4, 104, None, 0, False),
    (4, 108, None, None, False),
    (4, 113, None, 0, False),
    (4, 114, None, None, False),
    (4, 115, None, None, False),
    (4, 116, None, None, False),
    (4, 117, None, None, False),
    (4, 118, None, 0, False),
    (4, 119, None, None, True),
    (5, 95, None, 0, False),
    (5, 96, None, 0, True),
    (5, 97, None, 1, True),
    (5, 104, None, 2, False),
    (5, 108, None, None, False),
    (5, 113, None, 4, True),
    (5, 114, None, None, False),
    (5, 115, None, None, False),
    (5, 116, None, None, False),
    (5, 117, None, None, False),
    (5, 118, None, 3, False),
    (5, 119, None, None, False),
]
DWEKAS3_GORPAS3_PLAN = [
    (0, 206, [(1, 'Xm', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs')], 1, True),
    (0, 207, [(1, 'Xm', 'Gm'), (-1, 'Rs', 'nBs'), (1, 'Xs', 'Gs'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm')], 1, True),
    (0, 212, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bm')], 0, True),
    (0, 213, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (1, 'Xs', 'Bs'), (1, 'Xm', 'Bm')], 1, True),
    (0, 214, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs')], 1, True),
    (0, 215, None, None, False),
    (0, 216, None, None, False),
    (0, 217, None, None, False),
    (0, 218, None, None, False),
    (0, 219, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm')], 0, False),
    (0, 220, None, None, True),
    (0, 225, None, None, False),
    (1, 206, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bs')], 0, True),
    (1, 207, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Rs', 'Gs'), (1, 'Rm', 'Gm')], 2, True),
    (1, 212, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bm')], 0, True),
    (1, 213, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Rs', 'Bs'), (1, 'Rm', 'Bm')], 0, False),
    (1, 214, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], 0, False),
    (1, 215, None, None, False),
    (1, 216, None, None, False),
    (1, 217, None, None, False),
    (1, 218, None, None, False),
    (1, 219, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gm')], 0, False),
    (1, 220, None, None, False),
    (1, 225, None, None, False),
    (2, 206, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bs')], 0, False),
    (2, 207, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm')], 0, False),
    (2, 212, [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xs', 'Bm')], 0, False),
    (2, 213, [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xs', 'Bm')], 0, False),
    (2, 214, [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs')], 0, False),
    (2, 215, None, None, False),
    (2, 216, None, None, False),
    (2, 217, None, None, False),
    (2, 218, None, None, False),
    (2, 219, [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm')], 0, False),
    (2, 220, None, None, False),
    (2, 225, None, None, False),
    (3, 206, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bs')], 0, False),
    (3, 207, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rs', 'Gm')], 0, False),
    (3, 212, [(1, 'Rm', 'Bs'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bm')], 0, False),
    (3, 213, [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rs', 'Bm')], 0, False),
    (3, 214, [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gs')], 0, False),
    (3, 215, None, None, False),
    (3, 216, None, None, False),
    (3, 217, None, None, False),
    (3, 218, None, None, False),
    (3, 219, [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm')], 0, False),
    (3, 220, None, None, False),
    (3, 225, None, None, False),
    (4, 206, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bs')], 0, False),
    (4, 207, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm')], 0, False),
    (4, 212, [(1, 'Xs', 'Bs'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (1, 'Xm', 'Bm')], 0, False),
    (4, 213, [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs'), (1, 'Xm', 'Bm')], 0, False),
    (4, 214, [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs')], 2, False),
    (4, 215, None, None, False),
    (4, 216, None, None, False),
    (4, 217, None, None, False),
    (4, 218, None, None, False),
    (4, 219, [(1, 'Xs', 'Gs'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm')], 4, False),
    (4, 220, None, None, False),
    (4, 225, None, None, False),
    (5, 206, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs')], 0, True),
    (5, 207, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gs'), (1, 'Rm', 'Gm')], 0, True),
    (5, 212, [(1, 'Rs', 'Bs'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bm')], 1, True),
    (5, 213, [(1, 'Rs', 'Bm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs'), (1, 'Rm', 'Bm')], 2, True),
    (5, 214, [(1, 'Rs', 'Gm'), (1, 'Xs', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gs')], 0, False),
    (5, 215, None, None, False),
    (5, 216, None, None, False),
    (5, 217, None, None, False),
    (5, 218, None, None, False),
    (5, 219, [(1, 'Rs', 'Gs'), (1, 'Xs', 'nBs'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Rm', 'Gm')], 4, False),
    (5, 220, None, None, False),
    (5, 225, None, None, False),
]


def closed_forms(row, comp, slots):
    """Forms of the direct sum of entry (row, component) of a plain group,
    in order of preference: the reference group's form where it has one,
    then the six products in the order of the matrix product and in its
    other orders; -Re for the real-form entries that are real parts of
    Z*Y, +Im or -Im for the others."""
    if (row, comp) in REF_CLOSED:
        yield rename_slots(temps[REF_CLOSED[(row, comp)]], slots)
    for ks in ((0, 1, 2), (2, 1, 0), (1, 0, 2), (0, 2, 1), (1, 2, 0), (2, 0, 1)):
        yield closed_form(row, comp, slots, ks)


def closed_form(row, comp, slots, ks):
    flag, rs, xs, rm, xm, gs, bs, gm, bm = slots
    p, q = row // 2, int(comp[0]) - 1
    imag_row, imag_col = row % 2, comp[1:] == 'im'
    text = None
    for k in ks:
        r, x = (rs, xs) if k == p else (rm, xm)
        gg, b = (gs, bs) if k == q else (gm, bm)
        if imag_row == imag_col:
            pair = '(w[%d] × w[%d]) - (w[%d] × w[%d])' % (x, b, r, gg)
            text = pair if text is None else '((%s) + (w[%d] × w[%d])) - (w[%d] × w[%d])' % (text, x, b, r, gg)
        else:
            pair = '(w[%d] × w[%d]) + (w[%d] × w[%d])' % (r, b, x, gg)
            text = pair if text is None else '((%s) + (w[%d] × w[%d])) + (w[%d] × w[%d])' % (text, r, b, x, gg)
    if imag_row and not imag_col:
        text = '-(%s)' % text
    return parse('(w[%d] = 0 ? 0 : %s)' % (flag, text))


def free_order(terms, cuts, product_at, guard_at, text_at):
    """The given term order, or the first order with the same sequence of
    new switched values and products (so every index stays) whose partial
    sums and sum repeat no temporary."""
    import itertools

    def pattern(order):
        gs, ps, out = set(guard_at), set(product_at), []
        for _, (z, gname) in order:
            out.append((gname not in gs and (not out or True) and gname if gname not in gs else None,
                        (z, gname) not in ps))
            gs.add(gname)
            ps.add((z, gname))
        return [(g is not None, p) for g, p in out], [g for g, _ in out if g is not None]

    want, want_guards = pattern(terms)
    first_new_guard = want_guards[:1]
    for perm in itertools.chain([tuple(terms)], itertools.permutations(terms)):
        if perm[0][0] < 0:
            continue
        got, got_guards = pattern(perm)
        if got != want or got_guards[:1] != first_new_guard:
            continue
        operand, clash = ('P', perm[0][1]), False
        for i, (sgn, pg) in enumerate(perm[1:], 1):
            operand = ('+' if sgn > 0 else '-', operand, ('P', pg))
            if i <= cuts or i == len(perm) - 1:
                if all(x in product_at for x in collect_products(operand)):
                    text = to_text(as_temps(operand, product_at))
                    if text in text_at:
                        clash = True
                        break
                if i <= cuts:
                    operand = ('T', -i)  # a new partial: nothing later can repeat
        if not clash:
            return list(perm)
    raise ValueError("no term order repeats no temporary")


def collect_products(e):
    if e[0] == 'P':
        return [e[1]]
    if e[0] in ('+', '-'):
        return collect_products(e[1]) + collect_products(e[2])
    return []


def as_temps(e, product_at):
    if e[0] == 'P':
        return ('T', product_at[e[1]])
    if e[0] in ('+', '-'):
        return (e[0], as_temps(e[1], product_at), as_temps(e[2], product_at))
    return e


def plain_group(first, last, slots, n_cols, p_cols, plan, direct_at, name):
    """Store a plain group's temporaries from T[first] (after its negated
    reactances) by its plan; returns the meaning of every index."""
    flag = slots[0]
    zslot = dict(zip(Z_NAMES, slots[1:5]))
    gexpr = {'Gs': 'w[%d]' % slots[5], 'Bs': 'w[%d]' % slots[6], 'Gm': 'w[%d]' % slots[7],
             'Bm': 'w[%d]' % slots[8], 'nBs': '-(w[%d])' % slots[6], 'nBm': '-(w[%d])' % slots[8]}
    columns = {}
    for comp, col in zip(COMPONENTS, n_cols):
        columns[col] = ('n', comp)
    for comp, col in zip(COMPONENTS, p_cols):
        columns[col] = ('p', comp)
    k = [first]
    guard_at, product_at, text_at, sums = {}, {}, {}, {}

    def put(e, what):
        if k[0] > last:
            return None
        if isinstance(e, list):  # alternative forms: the first that repeats nothing
            e = next((x for x in e if to_text(x) not in text_at), e[0])
        canon = to_text(e)
        if canon in text_at:
            raise ValueError("%s: T[%d] would repeat T[%d]" % (name, k[0], text_at[canon]))
        store(k[0], e, '%s: %s' % (name, what))
        text_at[canon] = k[0]
        k[0] += 1
        return k[0] - 1

    def product(z, gname):
        if gname not in guard_at:
            guard_at[gname] = put(parse('(w[%d] = 0 ? 0 : %s)' % (flag, gexpr[gname])), 'switched shunt value %s' % gname)
        if (z, gname) not in product_at:
            product_at[(z, gname)] = put(('*', ('w', zslot[z]), ('T', guard_at[gname])), '%s x %s' % (z, gname))
        return product_at[(z, gname)]

    for row, col, order, cuts, direct in plan:
        end, comp = columns[col]
        pre = direct and k[0] in direct_at
        if pre:
            put(list(closed_forms(row, comp, slots)), 'direct sum of row %d, %s' % (row, comp))
        if cuts is not None:
            terms = [(s, (z, gname)) for s, z, gname in order] if order else expand_terms(REF_SUMS[row][comp])
            terms = free_order(terms, cuts, product_at, guard_at, text_at)
            operand = None
            for i, (sgn, (z, gname)) in enumerate(terms):
                pidx = product(z, gname)
                if i == 0:
                    operand = ('T', pidx)
                    continue
                operand = ('+' if sgn > 0 else '-', operand, ('T', pidx))
                if i <= cuts:
                    idx = put(operand, 'partial sum of row %d, %s' % (row, comp))
                    operand = ('T', idx)
            sums[(row, comp)] = put(operand, 'chain sum S of row %d, %s (columns %s)' % (
                row, comp, ', '.join(str(c) for c in sorted(columns) if columns[c][1] == comp)))
        if direct and not pre:
            put(list(closed_forms(row, comp, slots)), 'direct sum of row %d, %s' % (row, comp))
    return sums, guard_at


store_transcribed(CHUNK_16_ROW65)
NK_SLOTS = (454, 478, 479, 480, 481, 482, 483, 484, 485)
store(4684, '-1.0 × w[479]')
store(4685, '-1.0 × w[481]')
NK_DIRECT = {4698, 4701, 4712, 4718, 4720, 4724, 4732, 4738, 4742, 4764, 4767, 4770, 4779}
NK_SUMS, NK_GUARDS = plain_group(4686, 4783, NK_SLOTS, (116, 118, 114, 117, 115, 108), (104, 119, 113, 96, 97, 95),
                                 NKELS3_PLAN, NK_DIRECT, 'N_KELS3_R_VEMS3_1 (rows 66 to 71)')
DG_SLOTS = (492, 516, 517, 518, 519, 520, 521, 522, 523)
store(4784, '-1.0 × w[519]')
store(4785, '-1.0 × w[517]')
DG_DIRECT = {4798, 4807, 4809, 4814, 4821, 4823, 4824, 4834, 4836, 4868, 4870, 4873, 4877}
DG_SUMS, DG_GUARDS = plain_group(4786, 4883, DG_SLOTS, (218, 216, 225, 215, 217, 219), (213, 207, 206, 214, 212, 220),
                                 DWEKAS3_GORPAS3_PLAN, DG_DIRECT, 'DWEKAS3_GORPAS3_1 (rows 72 to 77)')
for idx in sorted(NK_DIRECT) + sorted(k for k in DG_DIRECT if k <= 4873):
    if temps[idx][0] != 'guard':
        raise ValueError("T[%d] is no direct sum" % idx)
for idx in (4686, 4688, 4691, 4694, 4702, 4708, 4786, 4788, 4793, 4795, 4800, 4804):
    e = temps[idx]
    if not (e[0] == 'guard' and e[2][0] in ('w', 'neg')):
        raise ValueError("T[%d] is no switched shunt value" % idx)

# Link 17 (T[4874] to T[5123]): the rest of DWEKAS3_GORPAS3_1 (above), the
# plain groups of KUVRAS3_KFN__S3_1 and ZAVUNS3_T_GILS3_1, and row 90 of
# T_GILS3_BEVROS3_1 up to the first BEVROD load factors. In these two groups
# a chain sum reuses any stored partial sum that is a prefix of it (partial
# sums shared across chain sums). A plan lists, per chain sum in order of
# first use, its signed terms (Z slot, switched value) and which of its
# prefixes it stores; a direct sum stands wherever its fixed index falls, at
# a p-end entry, before the chain sum if that entry opens one.
def shared_group(first, last, slots, n_cols, p_cols, plan, direct_at, guard_names, name):
    flag = slots[0]
    zslot = dict(zip(Z_NAMES, slots[1:5]))
    gexpr = {'Gs': 'w[%d]' % slots[5], 'Bs': 'w[%d]' % slots[6], 'Gm': 'w[%d]' % slots[7],
             'Bm': 'w[%d]' % slots[8], 'nBs': '-(w[%d])' % slots[6], 'nBm': '-(w[%d])' % slots[8]}
    columns = {}
    for comp, col in zip(COMPONENTS, n_cols):
        columns[col] = ('n', comp)
    for comp, col in zip(COMPONENTS, p_cols):
        columns[col] = ('p', comp)
    k = [first]
    guard_at, product_at, text_at, sums = {}, {}, {}, {}
    steps = iter(plan)

    def put(e, what, kind):
        if k[0] > last:
            raise ValueError("%s runs past T[%d]" % (name, last))
        if (kind == 'guard') != (k[0] in guard_names) or (kind == 'direct') != (k[0] in direct_at):
            raise ValueError("%s: T[%d] would hold a %s" % (name, k[0], kind))
        if isinstance(e, list):
            e = next((x for x in e if to_text(x) not in text_at), e[0])
        canon = to_text(e)
        if canon in text_at:
            raise ValueError("%s: T[%d] would repeat T[%d]" % (name, k[0], text_at[canon]))
        store(k[0], e, '%s: %s' % (name, what))
        text_at[canon] = k[0]
        k[0] += 1
        return k[0] - 1

    def product(z, gname):
        if gname not in guard_at:
            if guard_names.get(k[0]) != gname:
                raise ValueError("%s: T[%d] is not the switched value %s" % (name, k[0], gname))
            guard_at[gname] = put(parse('(w[%d] = 0 ? 0 : %s)' % (flag, gexpr[gname])),
                                  'switched shunt value %s' % gname, 'guard')
        if (z, gname) not in product_at:
            product_at[(z, gname)] = put(('*', ('w', zslot[z]), ('T', guard_at[gname])), '%s x %s' % (z, gname),
                                         'product')
        return product_at[(z, gname)]

    def direct(row, comp):
        put(list(closed_forms(row, comp, slots)), 'direct sum of row %d, %s' % (row, comp), 'direct')

    for row in range(6):
        opened = set()
        for col in sorted(columns):
            end, comp = columns[col]
            pre = False
            if comp not in opened:
                opened.add(comp)
                srow, scomp, terms, stores = next(steps)
                if (srow, scomp) != (row, comp):
                    raise ValueError("%s: plan step (%d, %s) where (%d, %s) opens" % (name, srow, scomp, row, comp))
                if end == 'p' and k[0] in direct_at:
                    direct(row, comp)
                    pre = True
                operand = None
                for i, (sgn, z, gname) in enumerate(terms):
                    pidx = product(z, gname)
                    if i == 0:
                        operand = ('T', pidx)
                        continue
                    operand = ('+' if sgn > 0 else '-', operand, ('T', pidx))
                    if i < len(terms) - 1 and to_text(operand) in text_at:
                        operand = ('T', text_at[to_text(operand)])
                    elif i < len(terms) - 1 and i in stores:
                        operand = ('T', put(operand, 'partial sum of row %d, %s' % (row, comp), 'partial'))
                sums[(row, comp)] = put(operand, 'chain sum S of row %d, %s (columns %s)' % (
                    row, comp, ', '.join(str(c) for c in sorted(columns) if columns[c][1] == comp)), 'sum')
            if end == 'p' and not pre and k[0] in direct_at:
                direct(row, comp)
    if k[0] != last + 1:
        raise ValueError("%s ends at T[%d], not T[%d]" % (name, k[0] - 1, last))
    return sums, guard_at


KU_SLOTS = (530, 554, 555, 556, 557, 558, 559, 560, 561)
KU_GUARDS_AT = {4886: 'Gs', 4888: 'nBs', 4891: 'nBm', 4893: 'Gm', 4899: 'Bs', 4904: 'Bm'}
KU_DIRECT = {4898, 4909, 4912, 4916, 4919, 4924, 4930, 4941, 4944, 4965, 4968, 4972, 4981}
KUVRAS3_PLAN = [
    (0, '3im', [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm')], (1,)),
    (0, '3re', [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gs'), (1, 'Xs', 'Bm')], (1,)),
    (0, '2im', [(1, 'Rm', 'Bm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (-1, 'Rs', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gm')], ()),
    (0, '1im', [(1, 'Xs', 'Gs'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm')], ()),
    (0, '2re', [(1, 'Xs', 'Bm'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gs'), (-1, 'Xm', 'nBs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm')], ()),
    (0, '1re', [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Xs', 'nBs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm')], (2,)),
    (1, '3im', [(1, 'Xm', 'nBs'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm'), (1, 'Xm', 'nBm'), (-1, 'Xs', 'Bm'), (1, 'Rm', 'Gs')], (1, 4)),
    (1, '3re', [(1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (-1, 'Rm', 'nBm')], ()),
    (1, '2im', [(1, 'Xm', 'nBs'), (1, 'Xm', 'nBm'), (-1, 'Xs', 'Bm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], (1, 2, 3, 4)),
    (1, '1im', [(1, 'Xs', 'nBs'), (1, 'Rm', 'Gm'), (-1, 'Xm', 'Bm'), (1, 'Rs', 'Gs'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm')], (4,)),
    (1, '2re', [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm')], (3, 4)),
    (1, '1re', [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (1, 'Rm', 'Bm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm')], (1,)),
    (2, '3im', [(1, 'Xs', 'Gm'), (-1, 'Rm', 'nBs'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBm')], (2, 3)),
    (2, '3re', [(1, 'Xs', 'Bm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gs'), (1, 'Xm', 'Bs')], (3, 4)),
    (2, '2im', [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Rm', 'Bm')], (2, 3)),
    (2, '1im', [(1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs'), (1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm')], (1,)),
    (2, '2re', [(1, 'Xs', 'Bs'), (-1, 'Xm', 'nBm'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm')], ()),
    (2, '1re', [(1, 'Xs', 'Bm'), (1, 'Xm', 'Bs'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs')], ()),
    (3, '3im', [(1, 'Xs', 'nBm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBs'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], ()),
    (3, '3re', [(1, 'Xm', 'Gs'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Rm', 'Bs'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gm')], ()),
    (3, '2im', [(1, 'Rm', 'Gm'), (1, 'Rm', 'Gm'), (-1, 'Xm', 'Bm'), (1, 'Rs', 'Gs'), (-1, 'Xm', 'Bm'), (-1, 'Xs', 'Bs')], ()),
    (3, '1im', [(1, 'Rs', 'Gm'), (1, 'Rm', 'Gs'), (1, 'Xs', 'nBm'), (-1, 'Xm', 'Bs'), (1, 'Rm', 'Gm'), (-1, 'Xm', 'Bm')], ()),
    (3, '2re', [(1, 'Rs', 'Bs'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm')], ()),
    (3, '1re', [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm')], (1,)),
    (4, '3im', [(1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (-1, 'Rs', 'nBs'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm')], ()),
    (4, '3re', [(1, 'Xs', 'Bs'), (-1, 'Xm', 'nBm'), (-1, 'Rs', 'Gs'), (-1, 'Xm', 'nBm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm')], ()),
    (4, '2im', [(1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rs', 'Bm'), (-1, 'Rm', 'nBm'), (1, 'Rm', 'Bs')], ()),
    (4, '1im', [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm'), (1, 'Rm', 'Bs'), (1, 'Xm', 'Gs')], ()),
    (4, '2re', [(1, 'Xm', 'Bs'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (1, 'Xs', 'Bm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm')], ()),
    (4, '1re', [(1, 'Xs', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Xm', 'nBm'), (1, 'Xm', 'Bs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gs')], ()),
    (5, '3im', [(1, 'Rs', 'Gs'), (1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (-1, 'Xs', 'Bs')], ()),
    (5, '3re', [(1, 'Xs', 'Gs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (1, 'Rs', 'Bs'), (1, 'Xm', 'Gm')], ()),
    (5, '2im', [(1, 'Rm', 'Gm'), (-1, 'Xm', 'Bs'), (1, 'Rm', 'Gs'), (1, 'Xm', 'nBm'), (1, 'Rs', 'Gm'), (1, 'Xs', 'nBm')], ()),
    (5, '1im', [(1, 'Rs', 'Gm'), (-1, 'Xm', 'Bs'), (-1, 'Xm', 'Bm'), (-1, 'Xs', 'Bm'), (1, 'Rm', 'Gs'), (1, 'Rm', 'Gm')], ()),
    (5, '2re', [(1, 'Xm', 'Gs'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBs'), (1, 'Xs', 'Gm')], ()),
    (5, '1re', [(1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Rs', 'Bm'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gm'), (-1, 'Rm', 'nBs')], ()),
]
store(4884, '-1.0 × w[555]')
store(4885, '-1.0 × w[557]')
KU_SUMS, KU_GUARDS = shared_group(4886, 4984, KU_SLOTS, (283, 286, 290, 292, 291, 282), (272, 270, 271, 269, 268, 267),
                                  KUVRAS3_PLAN, KU_DIRECT, KU_GUARDS_AT, 'KUVRAS3_KFN__S3_1 (rows 78 to 83)')

ZA_SLOTS = (568, 592, 593, 594, 595, 596, 597, 598, 599)
ZA_GUARDS_AT = {4987: 'Bs', 4989: 'Gm', 4991: 'Gs', 4994: 'Bm', 5000: 'nBm', 5006: 'nBs'}
ZA_DIRECT = set(range(5021, 5027)) | {5047, 5048, 5049, 5074, 5075, 5076, 5083}
ZAVUNS3_T_GILS3_PLAN = [
    (0, '3re', [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (1, 'Xs', 'Bm'), (1, 'Xm', 'Bm')], ()),
    (0, '2im', [(1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gm'), (1, 'Rs', 'Bm'), (1, 'Rm', 'Bs')], ()),
    (0, '1im', [(1, 'Xm', 'Gm'), (-1, 'Rs', 'nBs'), (-1, 'Rm', 'nBm'), (1, 'Rm', 'Bm'), (1, 'Xs', 'Gs'), (1, 'Xm', 'Gm')], (1, 2)),
    (0, '2re', [(1, 'Xm', 'Bm'), (-1, 'Rs', 'Gm'), (1, 'Xm', 'Bs'), (1, 'Xs', 'Bm'), (-1, 'Rm', 'Gs'), (-1, 'Rm', 'Gm')], (1, 2)),
    (0, '1re', [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (-1, 'Rs', 'Gs'), (-1, 'Xs', 'nBs')], (2,)),
    (0, '3im', [(1, 'Xm', 'Gs'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs'), (1, 'Rs', 'Bm')], ()),
    (1, '3re', [(1, 'Rs', 'Bm'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bs'), (1, 'Xs', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Xm', 'Gm')], (1, 2, 3, 4)),
    (1, '2im', [(1, 'Rm', 'Gm'), (-1, 'Xm', 'Bs'), (-1, 'Xs', 'Bm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs'), (-1, 'Xm', 'Bm')], (1, 3)),
    (1, '1im', [(1, 'Rm', 'Gm'), (1, 'Rs', 'Gs'), (1, 'Rm', 'Gm'), (-1, 'Xm', 'Bm'), (-1, 'Xm', 'Bm'), (1, 'Xs', 'nBs')], (3,)),
    (1, '2re', [(1, 'Rs', 'Bm'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gm')], (1, 3)),
    (1, '1re', [(1, 'Rs', 'Bs'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs')], ()),
    (1, '3im', [(1, 'Rm', 'Gs'), (1, 'Rs', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (-1, 'Xs', 'Bm'), (1, 'Xm', 'nBs')], (4,)),
    (2, '3re', [(1, 'Xs', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (1, 'Xm', 'Bs'), (1, 'Xm', 'Bm')], (1,)),
    (2, '2im', [(1, 'Rm', 'Bm'), (1, 'Rs', 'Bs'), (1, 'Xs', 'Gs'), (1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gm')], (1, 3)),
    (2, '1im', [(1, 'Xs', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs')], ()),
    (2, '2re', [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gm'), (-1, 'Xm', 'nBm'), (-1, 'Xs', 'nBs'), (-1, 'Rs', 'Gs')], (2,)),
    (2, '1re', [(1, 'Xm', 'Bs'), (-1, 'Rm', 'Gm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (-1, 'Xm', 'nBm'), (-1, 'Xs', 'nBm')], ()),
    (2, '3im', [(1, 'Xs', 'Gm'), (1, 'Rm', 'Bm'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (1, 'Rm', 'Bs')], ()),
    (3, '3re', [(1, 'Xm', 'Gm'), (1, 'Xs', 'Gm'), (1, 'Rm', 'Bs'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gs'), (-1, 'Rs', 'nBm')], ()),
    (3, '2im', [(1, 'Rs', 'Gs'), (1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gm'), (-1, 'Xm', 'Bm'), (-1, 'Xs', 'Bs')], ()),
    (3, '1im', [(1, 'Rm', 'Gs'), (1, 'Xm', 'nBs'), (-1, 'Xs', 'Bm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gm'), (1, 'Xm', 'nBm')], ()),
    (3, '2re', [(1, 'Xm', 'Gm'), (1, 'Xs', 'Gs'), (1, 'Rm', 'Bm'), (1, 'Rm', 'Bm'), (1, 'Xm', 'Gm'), (1, 'Rs', 'Bs')], ()),
    (3, '1re', [(1, 'Rm', 'Bm'), (-1, 'Rs', 'nBm'), (1, 'Xm', 'Gs'), (1, 'Xs', 'Gm'), (1, 'Rm', 'Bs'), (1, 'Xm', 'Gm')], ()),
    (3, '3im', [(1, 'Rm', 'Gs'), (1, 'Xs', 'nBm'), (1, 'Rs', 'Gm'), (-1, 'Xm', 'Bm'), (-1, 'Xm', 'Bs'), (1, 'Rm', 'Gm')], ()),
    (4, '3re', [(1, 'Xm', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Rs', 'Gs'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm'), (-1, 'Xs', 'nBs')], ()),
    (4, '2im', [(1, 'Xm', 'Gs'), (1, 'Rm', 'Bm'), (1, 'Rs', 'Bm'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBs'), (1, 'Xs', 'Gm')], ()),
    (4, '1im', [(1, 'Xs', 'Gm'), (1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBm'), (1, 'Rm', 'Bs')], ()),
    (4, '2re', [(1, 'Xs', 'Bm'), (1, 'Xm', 'Bs'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm'), (-1, 'Rm', 'Gm'), (1, 'Xm', 'Bm')], ()),
    (4, '1re', [(1, 'Xs', 'Bm'), (-1, 'Rm', 'Gm'), (-1, 'Xm', 'nBs'), (1, 'Xm', 'Bm'), (-1, 'Rm', 'Gs'), (-1, 'Rs', 'Gm')], ()),
    (4, '3im', [(1, 'Xm', 'Gm'), (-1, 'Rs', 'nBs'), (1, 'Rm', 'Bm'), (-1, 'Rm', 'nBm'), (1, 'Xm', 'Gm'), (1, 'Xs', 'Gs')], (1,)),
    (5, '3re', [(1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (-1, 'Rs', 'nBs'), (1, 'Xm', 'Gm'), (-1, 'Rm', 'nBm'), (1, 'Xs', 'Gs')], ()),
    (5, '2im', [(1, 'Xm', 'nBs'), (-1, 'Xm', 'Bm'), (-1, 'Xs', 'Bm'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gm'), (1, 'Rm', 'Gs')], ()),
    (5, '1im', [(1, 'Rm', 'Gm'), (-1, 'Xm', 'Bs'), (1, 'Rs', 'Gm'), (-1, 'Xs', 'Bm'), (1, 'Xm', 'nBm'), (1, 'Rm', 'Gs')], ()),
    (5, '2re', [(1, 'Xs', 'Gm'), (1, 'Rm', 'Bm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (1, 'Xm', 'Gm'), (1, 'Rs', 'Bm')], ()),
    (5, '1re', [(1, 'Xm', 'Gm'), (1, 'Xm', 'Gs'), (-1, 'Rm', 'nBs'), (1, 'Rm', 'Bm'), (1, 'Xs', 'Gm'), (-1, 'Rs', 'nBm')], ()),
    (5, '3im', [(1, 'Rm', 'Gm'), (1, 'Xm', 'nBm'), (1, 'Xm', 'nBm'), (-1, 'Xs', 'Bs'), (1, 'Rm', 'Gm'), (1, 'Rs', 'Gs')], ()),
]
store(4985, '-1.0 × w[595]')
store(4986, '-1.0 × w[593]')
ZA_SUMS, ZA_GUARDS = shared_group(4987, 5083, ZA_SLOTS, (182, 180, 181, 179, 178, 186), (191, 193, 190, 192, 189, 187),
                                  ZAVUNS3_T_GILS3_PLAN, ZA_DIRECT, ZA_GUARDS_AT, 'ZAVUNS3_T_GILS3_1 (rows 84 to 89)')

# Row 90 of T_GILS3_BEVROS3_1 (real part of phase 1), T[5084] to T[5123]:
# the bus-current coefficients, the V'' columns (-K2 of the row: products of
# the line's Z slots w[630..633] with the switched shunt values of
# WOPMAS3_KUVRAS3_0 and partial sums; the entries are sums of these), and the
# run of BEVROS3's V[3].re column up to BEVROD's first factors.
BEVROD = Load('BEVROS3', 'BEVROD', (229, 232, 233, 234, 235, 236, 237, 239, 240, 242, 245, 246, 256), (1939, 1940, 1947, 1948, 1963))
WOPMAD = Load('WOPMAS3', 'WOPMAD', (259, 262, 263, 264, 265, 266, 267, 269, 270, 272, 275, 276, 286), (1898, 1899, 1906, 1907, 1922))
LOAD_RANGES.append((5122, 5123, BEVROD))
CHUNK_17_ROW90 = BLOCKS['CHUNK_17_ROW90']
store_transcribed(CHUNK_17_ROW90, 'row 90: ')

# Link 18 (T[5124] to T[5373]): row 90 continued, with the load factors of
# BEVROD and WOPMAD. Per voltage column of a load bus: F, the P and Q
# sensitivities, dS1, dM, G, E1, dS2 in two parts, H, 3 Xs H and the row
# value, which holds E1 - 3 Xs H and the first five Z-products of the
# column's -(K + K1) or -(K1 + K2) (pairs of equal products of the two lines,
# in the term order of Z*Y); the assembly adds the rest. The T_GILS3 columns
# hold -K of the line (sums of its products) and a direct sum each.
TB_SLOTS = (606, 630, 631, 632, 633, 634, 635, 636, 637)
LOAD_RANGES.extend([(5124, 5170, BEVROD), (5171, 5240, WOPMAD), (5241, 5260, BEVROD), (5261, 5316, WOPMAD),
                    (5317, 5373, BEVROD)])
CHUNK_18 = BLOCKS['CHUNK_18']
store_transcribed(re.sub(r'DIRECT (\w+)', lambda m: to_text(next(closed_forms(0, m.group(1), TB_SLOTS))) +
                         '\trow 90: direct sum of the T_GILS3 V[%s.%s] entry' % (m.group(1)[0], m.group(1)[1:]),
                         CHUNK_18), 'link 18, ')

# The line-A products of links 12 and 13 that link 14 reads, as
# (Z slot) x (switched shunt value): by Z slot w[370] to w[373], the columns
# Gs, Bs, Gm, Bm, -Bs, -Bm of lines A, B and U (only for the checks below).
A_PRODUCTS = {
    370: (3736, 3873, 3788, 3908, 3754, 3771, 3731, 3870, 3781, 3906, 3748, 3764, 3732, 3871, 3782, 3907, 3749, 3765),
    371: (3746, 3728, 3763, 3780, 3885, 3898, 3743, 3726, 3760, 3778, 3880, 3891, 3744, 3727, 3762, 3779, 3881, 3892),
    372: (3786, 3904, 3734, 3868, 3769, 3752, 3784, 3901, 3733, 3865, 3766, 3750, 3785, 3903, 3730, 3867, 3768, 3747),
    373: (3758, 3776, 3741, 3724, 3896, 3883, 3756, 3774, 3739, 3722, 3893, 3882, 3757, 3775, 3740, 3723, 3895, 3879),
}
A_SHUNT = {'A': (340, 374), 'B': (384, 412), 'U': (422, 444)}
# switched shunt values Gs, Bs, Gm, Bm, -Bs, -Bm of lines A, B and U (link 1)
JUNCTION_GUARDS = (1100, 1086, 1097, 1078, 1123, 1120, 1090, 1081, 1094, 1074, 1113, 1117,
                   1092, 1083, 1088, 1076, 1115, 1111)

CHUNK_12_BLOCKS = BLOCKS['CHUNK_12_BLOCKS']

store_transcribed(CHUNK_12_BLOCKS, 'rows 49 to 55: ')
for slot, row in A_PRODUCTS.items():
    for i, idx in enumerate(row):
        if idx <= 3873:
            store(idx, ('*', ('T', JUNCTION_GUARDS[i]), ('w', slot)))
LINE_A_ROWS[54] = ([3773, 3790, 3794, 3795, 3799, 3800] + list(range(3801, 3816)) + list(range(3818, 3823)) +
                   list(range(3827, 3841)) + list(range(3846, 3856)),
                   (3738, 3755, 3789, 3772, 3798, 3793), ('-', 371), ('+', 372),
                   (('+', 3740), ('+', 3740), ('+', 3757), ('+', 3723), ('+', 3775), ('+', 3723)))
row_from_row58(54)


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


def switched_values():
    """(flag, slot) -> [(index, sign)] of the stored switched shunt values."""
    found = {}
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


def row_17_tail():
    values, products = switched_values(), stored_products()
    S = ROW17_S
    # TIRKOS3 columns: the load term, then S times the switched components of
    # 1 + Z_TV Y_TV as in row 12 (its junction weights replaced by S1..S6),
    # then one product of Z_VD Y_TV; the assembly adds the other five.
    tirkos = {339: (0.5, 1646, 1657, 1662), 340: (0.5, 1666, 1675, 1678), 345: (0.5, 1729, 1738, 1741),
              346: (0.1111111111111111, 1750, 1757, 1760)}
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
    k = 2624
    shared = {}
    for col in (339, 340, 343, 344, 345, 346, 349, 350):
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
            c = 0.1111111111111111 if col == 349 else 0.5
            f, g, h = {343: (1687, 1696, 1700), 344: (1707, 1718, 1724), 349: (1765, 1772, 1776),
                       350: (1783, 1792, 1796)}[col]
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
    singles, sums = {}, {}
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
            raise ValueError("row %d %s: no stored Xm sum" % (row, name))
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
            raise ValueError("row 16 %s has %d terms" % (name, len(terms)))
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
for idx, text in (
        (2541, 'w[442] × T[2540]'), (2545, 'w[443] × T[2544]'), (2549, 'w[442] × T[2548]'),
        (2550, 'w[441] × T[2532] − w[440] × T[2536] − T[2541] + T[2545] − T[2549]'), (2554, 'w[443] × T[2553]'),
        (2555, 'T[2550] + T[2554] + w[106]'), (2556, 'w[443] × T[2536]'), (2557, 'w[442] × T[2532]'),
        (2558, 'w[443] × T[2548]'),
        (2559, '-0.8660254037844386 × T[2555] − T[2556] − T[2557] − w[441] × T[2540] − w[440] × T[2544] − T[2558]'),
        (2560, 'w[442] × T[2553]'), (2561, 'T[2559] − T[2560] + w[107]'),
        (2562, '0.8660254037844383 × T[2555] − 1.000000000000001 × T[2561] − T[2556] − T[2557]'),
        (2563, 'T[2540] × w[443]'), (2564, 'T[2544] × w[442]'),
        (2565, '2.000000000000001 × T[2561] − T[2536] × w[441] − T[2532] × w[440]'),
        (2566, 'T[2536] × w[442]'), (2567, 'T[2532] × w[443]'),
        (2568, '0.4999999999999997 × T[2555] − 1.7320508075688783 × T[2561] − T[2566] + T[2567]'),
        (2569, 'T[2540] × w[440]'),
        (2570, '1.7320508075688776 × T[2561] + 0.5000000000000003 × T[2555] − T[2566] + T[2567]')):
    store(idx, text, 'link 7, row 17: pair and TIRKOS3 current pieces' if idx in (2550, 2559) else None)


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
ROW16_TIRKOS = {
    338: (2485, 0.1111111111111111, 1624, 1631, 1634, (1, 1635), (-1, 1637), (-1, 1639), (-1, 1640), (-1, 1641),
          (-1, 1643)),
    339: (2491, 0.5, 1646, 1657, 1662, (-1, 1639), (-1, 1640), (1, 1635), (-1, 1637), (-1, 1641), (-1, 1643)),
    340: (2495, 0.5, 1666, 1675, 1678, (-1, 1679), (-1, 1561), (-1, 1679), (-1, 1561), (-1, 1682), (1, 1565)),
    345: (2508, 0.5, 1729, 1738, 1741, (-1, 1742), (-1, 1639), (-1, 1745), (1, 1635), (-1, 1746), (-1, 1641)),
    346: (2514, 0.1111111111111111, 1750, 1757, 1760, (-1, 1745), (1, 1635), (-1, 1742), (-1, 1639), (-1, 1746),
          (-1, 1641)),
}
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
        if col in (338, 345):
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
        if k != start + (6 if col in (338, 345) else 4):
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
    raise ValueError("T[2374] is %s" % to_text(temps[2374]))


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
    singles = {}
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
            raise ValueError("row 15: the sum at T[%d] has %d terms" % (last, len(terms)))
    for idx, text in (
            (2225, 'w[442] × T[2224]'), (2231, 'w[443] × T[2230]'), (2235, 'w[442] × T[2234]'),
            (2236, 'w[441] × T[2213] − w[440] × T[2219] − T[2225] + T[2231] − T[2235]'),
            (2240, 'w[443] × T[2239]'), (2241, 'T[2236] + T[2240] + w[106]'),
            (2242, 'w[443] × T[2219]'), (2243, 'w[442] × T[2213]'), (2244, 'w[443] × T[2234]'),
            (2245, '(-0.8660254037844386 × T[2241]) − T[2242] − T[2243] − w[441] × T[2224] − w[440] × T[2230] − T[2244]'),
            (2246, 'w[442] × T[2239]'), (2247, 'T[2245] − T[2246] + w[105]'),
            (2248, '0.8660254037844383 × T[2241] − 1.000000000000001 × T[2247] − T[2242] − T[2243]'),
            (2249, 'T[2224] × w[443]'), (2250, 'T[2230] × w[442]'),
            (2251, '2.000000000000001 × T[2247] − T[2219] × w[441] − T[2213] × w[440]'),
            (2252, 'T[2219] × w[442]'), (2253, 'T[2213] × w[443]'),
            (2254, '0.4999999999999997 × T[2241] − 1.7320508075688783 × T[2247] − T[2252] + T[2253]'),
            (2255, 'T[2224] × w[440]'),
            (2256, '1.7320508075688776 × T[2247] + 0.5000000000000003 × T[2241] − T[2252] + T[2253]')):
        store(idx, text, 'link 6, row 15: B and TIRKOS3 current pieces' if idx in (2236, 2245) else None)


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
            raise ValueError("row 15, T[%d] is %r, not %r" % (k, T[k], want))
    v = [-0.8660254037844386j, 1.0, 0.0]
    x, y = T[2241], T[2247]
    for name, u, got in (
            ('[3].re', [0.8660254037844383j - 1.000000000000001 * v[0], -1.000000000000001, 1.0],
             T[2248] - T[2249] - T[2250] - T[2234] * w[441] - T[2239] * w[440] + w[107]),
            ('[1].re', [1.0 + 2.000000000000001 * v[0], 2.000000000000001, 0.0],
             T[2251] - T[2249] - T[2250] - T[2244] - T[2246] + w[107]),
            ('[2].im', [0.4999999999999997j - 1.7320508075688783 * v[0], 1j - 1.7320508075688783, 0.0],
             T[2254] - T[2255] + T[2230] * w[441] - T[2234] * w[442] + T[2239] * w[443] + w[104])):
        want = sum(bb[1][l] * u[l] for l in range(3)).imag
        if abs(got - want) > 1e-12 * max(1.0, abs(want)):
            raise ValueError("row 15, TIRKOS3.I%s is %r, not %r" % (name, got, want))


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
    singles = {}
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
            raise ValueError("row 14: the sum at T[%d] has %d terms" % (last, len(terms)))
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
            raise ValueError("row 14, T[%d] is %r, not %r" % (k, T[k], want))
    v = [-0.8660254037844386j, 1.0, 0.0]
    u = [0.8660254037844383j - 1.000000000000001 * v[0], -1.000000000000001, 1.0]
    got = T[2069] - T[2070] - T[2071] - T[2055] * w[441] - T[2060] * w[440] + w[106]
    want = sum(bb[1][l] * u[l] for l in range(3)).real
    if abs(got - want) > 1e-12 * max(1.0, abs(want)):
        raise ValueError("row 14, TIRKOS3.I[3].re is %r, not %r" % (got, want))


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
            raise ValueError("T[%d] is %r, not %r" % (k, T[k], want))
        for flag, off in ((0.0, True), (-0.0, True), (float('nan'), False)):
            w2 = list(w)
            w2[80] = flag
            if (evaluate(temps[k], w2, T) == 0.0) != off:
                raise ValueError("T[%d] with the flag at %r" % (k, flag))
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
        raise ValueError("row 14, TIRKOS3.V[3].im is %r, not %r" % (got, want))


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
            entry = -d[1 if row in (14, 15) else 2][phase] * unit
            want = (entry.real if row in (14, 16) else entry.imag) + load
            if flags is None:
                if abs(got - want) > 1e-12 * max(1.0, abs(want)):
                    raise ValueError("row %d, column %d is %r, not %r" % (row, col, got, want))
            elif got != load:
                raise ValueError("row %d, column %d with the switches off is %r, not %r" % (row, col, got, load))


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

    def close(got, want, what):
        if not abs(got - want) <= 1e-12 * max(1.0, abs(want)):
            raise ValueError("link 7, %s is %r, not %r" % (what, got, want))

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
    close(entry, kk[2][2].real + 0.8660254037844383 * x - 1.000000000000001 * T[2419], 'row 16 column 9')
    for k in range(2529, 2571):
        T[k] = evaluate(temps[k], w, T)
    for k, value in ((2532, -m[2][0].imag), (2536, -m[2][0].real), (2540, -m[2][1].real), (2544, -m[2][1].imag),
                     (2548, -m[2][2].real), (2553, -m[2][2].imag)):
        close(T[k], value, 'row 17 junction sum T[%d]' % k)
    x = kk[2][0].real
    close(T[2555], x, 'row 17 x (T[2555])')
    close(T[2561], kk[2][1].imag - 0.8660254037844386 * x, 'row 17 y (T[2561])')
    entry = T[2562] - T[2563] - T[2564] - T[2548] * w[441] - T[2553] * w[440] + w[105]
    close(entry, kk[2][2].imag + 0.8660254037844383 * x - 1.000000000000001 * T[2561], 'row 17 column 9')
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
                raise ValueError("link 7, T[%d] with the flag at %r is %r" % (k, flag, got))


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
        delta = ' + 1.0' if (q, imag) == (0, False) else ''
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

    def prods(spec):
        out = ''
        for sign, (zn, yn) in spec:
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
    for col, (last, h, spec) in hes.items():
        L7_ENTRIES[col] = 'T[%d]%s − 3.0 × w[294] × T[%d]' % (last, prods(spec), h)
    mok = {311: (m[1430], [(-1, ('Rs', 'Gm7')), (-1, ('Rm', 'Gs7')), (1, ('Xm', 'Bs7')), (-1, ('Rs', 'Gm8')), (-1, ('Rm', 'Gs8'))]),
           314: (m[1457], [(-1, ('Rs', 'Gm7')), (-1, ('Rm', 'Gm7')), (1, ('Xm', 'Bm7')), (-1, ('Rs', 'Gm8')), (-1, ('Rm', 'Gm8'))]),
           315: (m[1476], [(1, ('Rs', 'Bs7')), (1, ('Rm', 'Bm7')), (1, ('Xm', 'Gm7')), (1, ('Rs', 'Bs8')), (1, ('Rm', 'Bm8'))]),
           316: (m[1494], [(1, ('Rs', 'Bm7')), (1, ('Rm', 'Bs7')), (1, ('Xm', 'Gs7')), (1, ('Rs', 'Bm8')), (1, ('Rm', 'Bs8'))]),
           320: (m[1513], [(1, ('Rs', 'Bm7')), (1, ('Rm', 'Bm7')), (1, ('Xm', 'Gm7')), (1, ('Rs', 'Bm8')), (1, ('Rm', 'Bm8'))]),
           321: (m[1528], [(-1, ('Rs', 'Gs7')), (-1, ('Rm', 'Gm7')), (1, ('Xm', 'Bm7')), (-1, ('Rs', 'Gs8')), (-1, ('Rm', 'Gm8'))])}
    for col, (last, spec) in mok.items():
        L7_ENTRIES[col] = 'T[%d]%s%s' % (last, prods(spec), ' − 1.0' if col == 321 else '')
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
    if to_text(temps[3590]) != to_text(parse('((((((T[127] × T[1267]) × 0.5) × T[3589]) × T[1265]) + T[3587]) − '
                                                 '((3.464101615137755 × T[3588]) × T[1279]))')):
        raise ValueError("T[3590] is %s" % to_text(temps[3590]))
    l11_put('-1.0 × w[329]', 'row 48: -Xm (HESPOS3 current columns 295, 303)')
    # M_OKUS3 (p-end) columns: a direct sum each, and the chain sum of the
    # row's own component
    for col in (311, 314, 315, 316, 320, 321):
        if col == 321:
            full = l11_shunt('8', '8', '1re', '1re')
            l11_put(l11_sum_text(full, False), 'row 48: chain sum of column 321 (-K of 1.re)')
        l11_put(l11_direct('8', '1re', L11_MOK_COLS[col]), 'row 48: direct sum of column %d (-P of 1.re)' % col)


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


def l11_hes_run(row, sources, old_new, custom=None, inline=None):
    """Store the HESPOS3 run of a row from link 12's statements."""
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
        raise ValueError("T[%d] would stand at T[%d]" % (k, L11_K[0]))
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
    values = {294: 3590, 296: 3598, 298: 3604, 299: 3606, 300: 3609, 302: 3614}
    for col, comp in L11_HES_COLS.items():
        v = 'T[%d]' % values[col]
        rest = l11_rest(l11_shunt('8', '8', '1re', comp), v)
        L11_ENTRIES[(48, col)] = v + l11_terms(rest, False) + ' − 3.0 × w[326] × T[%d]' % L11_HES_FGH[col][3] + (
            ' − 1.0' if col == 302 else '')
    directs = {311: 3617, 314: 3618, 315: 3619, 316: 3620, 320: 3621, 321: 3623}
    for col, comp in L11_MOK_COLS.items():
        if col == 321:
            L11_ENTRIES[(48, col)] = 'T[3622] − T[3623] + 1.0'
            continue
        rest = l11_rest(l11_shunt('8', '8', '1re', comp), '')
        L11_ENTRIES[(48, col)] = l11_terms(rest, False).strip().lstrip('+ ') + ' − T[%d]' % directs[col]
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


def check_link_11():
    """Rows 43 to 48: every entry against central differences of the
    residuals (vm_jacobian) with the switches on and off, the chain sums and
    direct sums against complex Z*Y, the written-out values and positions,
    and the flag tests."""
    for k, text in L11_GIVEN.items():
        if to_text(temps[k]) != to_text(parse(text)):
            raise ValueError("T[%d] is %s" % (k, to_text(temps[k])))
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
                raise ValueError("T[%d] of row %s is %r, not %r" % (k, row, T[k], value))
    for k, (zn, yn) in L11_LINE8_PRODUCTS.items():
        if k <= 3623 and L11_PROD.get(('8', '8', zn, yn)) != k:
            raise ValueError("T[%d] is not %s x %s' of line 8" % (k, zn, yn))
    for k, parts in ((3587, (3585, 3586)), (3597, (3595, 3596)), (3603, (3600, 3596)), (3605, (3592, 3586)),
                     (3608, (3607, 3585)), (3612, (3595, 3611))):
        if to_text(temps[k]) != '(T[%d] + T[%d])' % parts:
            raise ValueError("T[%d] is %s" % (k, to_text(temps[k])))
    guards = [k for k in range(3374, 3624) if temps[k][0] == 'guard']
    if guards != L11_DIRECT:
        raise ValueError("link 11's flag tests at %r" % guards)
    for d, readers in L11_D_READERS.items():
        if not readers or not all(l11_d_category(*[{v: n for n, v in L11_ROWNUM.items()}[r], L11_VEL_COLS[c]]) == l11_d_category(
                {v: n for n, v in L11_ROWNUM.items()}[readers[0][0]], L11_VEL_COLS[readers[0][1]]) for r, c in readers):
            raise ValueError("direct sum T[%d] read by %r" % (d, readers))
    for row, (lo, hi) in L11_ROWS.items():
        for k in range(max(lo, 3374), hi + 1):
            if not meaning.get(k, '').startswith('row %d:' % row) and not (row == 43 and 'line 7 Z' in meaning.get(k, '')):
                raise ValueError("T[%d] is outside row %d: %s" % (k, row, meaning.get(k)))
    # every value is read by a later value, an entry or link 12
    used = set()
    for k in temps:
        if k > 3373:
            used.update(reads(temps[k], 'T'))
    for text in L11_ENTRIES.values():
        used.update(reads(parse(text), 'T'))
    unread = [k for k in range(3374, 3624) if k not in used]
    if unread:
        raise ValueError("link 11 leaves %r unread" % unread)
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
                    raise ValueError("flag %r: entry (%d, %d) is %r, not %r" % (flag, row, col, got, jac[(row, col)]))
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
                    raise ValueError("flag %r: chain sum T[%d] is %r, not %r" % (flag, k, T[k], val))
        for d, readers in L11_D_READERS.items():
            for row, col in readers:
                rname = {v: n for n, v in L11_ROWNUM.items()}[row]
                val = -real_form(zy, rname, L11_VEL_COLS[col]) if on else 0.0
                if abs(T[d] - val) > 1e-12 or (not on and str(T[d]) != '0.0'):
                    raise ValueError("flag %r: direct sum T[%d] of (%d, %d) is %r, not %r" % (flag, d, row, col, T[d], val))
    # a NaN flag selects the guarded terms: the values are those of a flag of 1
    w1, T1, _ = vm_jacobian(31, 1.0)
    wn, Tn, _ = vm_jacobian(31, float('nan'))
    for k in range(3374, 3624):
        if repr(T1[k]) != repr(Tn[k]):
            raise ValueError("T[%d] differs with a NaN flag" % k)


def l11_config(default, **cols):
    out = {c: default for c in (311, 314, 315, 316, 320, 321)}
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
                raise ValueError("row 16, M_OKUS3 column %d is %r, not %r" % (col, got, want))
            if flags[0] is not None and flags[0] == 0.0 and flags[1] == 0.0:
                ref = T[94] * T[1407] * c * T[2453] * T[f] + 0.0 + 6.0000000000000036 * T[2429] * T[g] \
                    - 3.0 * w[107] * T[h]
                if T[k + 1] != ref:
                    raise ValueError("row 16, M_OKUS3 column %d with the switches off is %r" % (col, T[k + 1]))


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
                raise ValueError("row 17, M_OKUS3 column %d is %r, not %r" % (col, got, want))
            if flags[0] is not None and flags[0] == 0.0 and flags[1] == 0.0:
                ref = T[94] * T[1407] * c * T[2589] * T[f] + 0.0 + 6.0000000000000036 * T[2571] * T[g] \
                    + 3.0 * w[106] * T[h]
                if T[k + 1] != ref:
                    raise ValueError("row 17, M_OKUS3 column %d with the switches off is %r" % (col, T[k + 1]))


# VELTUS3 voltage columns of rows 16 and 17 in link 7, in column 330's form
# (T[2475] to T[2479]): the load term (lever times F) with the first shunt
# product, 6 y G, then runs of six: minus 3 Xm H of row 14 (row 16) or plus
# 3 Rm H of row 15 (row 17), and the stored shunt products of the row's
# component of -Z_VD (s Y_VD + Y_VR + Y_VM + Y_VJ) e; the assembly adds the
# rest and -1 for the row's own component. Rows 14 and 15 form x H and 3 x H
# of a VELTUS3 column where column 343 does (T[2174], T[2175]): after the
# load term and 6 y G, before the runs.
V_BUS = {330: (2, True), 337: (0, True), 343: (2, False), 344: (1, False), 349: (0, False), 350: (1, True)}
V_FGH = {330: (0.5, 1582, 1597, 1603), 337: (0.1111111111111111, 1608, 1615, 1619), 343: (0.5, 1687, 1696, 1700),
         344: (0.5, 1707, 1718, 1724), 349: (0.1111111111111111, 1765, 1772, 1776),
         350: (0.5, 1783, 1792, 1796)}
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
                if (row, col) in ((16, 343), (17, 330)):
                    rest.append((-1, '1.0'))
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
                    raise ValueError("row %d, VELTUS3 column %d is %r, not %r" % (row, col, got, shunt + load))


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
                    raise ValueError("row %d, M_OKUS3 column %d is %r, not %r" % (row, col, got, want))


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
                raise ValueError("row %d, column %d: x H at T[%d]" % (row, col, xh[col]))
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
                if (row, col) == (14, 344):
                    rest.append((-1, '1.0'))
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
                    raise ValueError("row %d, VELTUS3 column %d is %r, not %r" % (row, col, got, want))


# ---------------------------------------------------------------------------
# Links 5 and 6: the members the row layout leaves to us (row 13 from T[1891],
# row 14's DWEKAS3 and HESPOS3 columns, row 15's DWEKAS3, HESPOS3 and column
# 343). Later links read some of them (link 7's rows 15 to 17), which fixes
# what those hold:
# - DWEKAS3 (the line's own shunt): row 13 forms the products of Z_VD with
#   its switched admittance that Part of the line's Z Y still lacks,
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
    raise ValueError("no new pair of shunt products")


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
                atoms = q_atom_set(temps[pk])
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
        if col == 311:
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
    if col == 330:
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
    if col == 337:
        rest.append((-1, '1.0'))
    q_record(13, col, last, rest, what)


def q_row13_voltage_columns():
    q_put(1962, '(-0.3333333333333333 × T[1536]) × T[1861] − (0.6666666666666671 × T[1537]) × T[1867]',
          'link 5, row 13: TIRKOD load lever')
    tirkos_columns(13, {329: ROW13_TIRKOS[329]}, ROW13_S, ROW13_X, ROW13_Y, ROW13_T_LEVER, row13_t_shunt_terms,
                   ROW13_T_REST)
    for col in (330, 337):
        q_row13_veltus(col)
    tirkos_columns(13, {col: ROW13_TIRKOS[col] for col in (338, 339, 340)}, ROW13_S, ROW13_X, ROW13_Y,
                   ROW13_T_LEVER, row13_t_shunt_terms, ROW13_T_REST)
    for col in (343, 344):
        q_row13_veltus(col)
    tirkos_columns(13, {col: ROW13_TIRKOS[col] for col in (345, 346)}, ROW13_S, ROW13_X, ROW13_Y,
                   ROW13_T_LEVER, row13_t_shunt_terms, ROW13_T_REST)
    for col in (349, 350):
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
                raise ValueError("T[%d] is %r, not %r" % (k, T[k], want))
            if not on and T[k] != 0.0:
                raise ValueError("T[%d] with the switch at %r is %r" % (k, flag, T[k]))
        for row, entries in sorted(DWEKAS_ENTRIES.items()):
            for col, (text, own) in sorted(entries.items()):
                got = evaluate(parse(text), w, T)
                if flag == flag and (got != own if not on else abs(got - own) > 1e-12):
                    raise ValueError("row %d, DWEKAS3 column %d is %r, not %r" % (row, col, got, own))
                if flag != flag and got != got:
                    raise ValueError("row %d, DWEKAS3 column %d with a NaN switch" % (row, col))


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
                raise ValueError("row %d, column %d is %r, not %r (switches %r)" % (row, col, got, want, off))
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
                raise ValueError("row 13, TIRKOS3 column %d is %r, not %r" % (col, got, want))
            if off is not None and off == 0.0 and got != load:
                raise ValueError("row 13, TIRKOS3 column %d with the switches off is %r, not %r" % (col, got, load))
        for name, k in ROW13_S.items():
            want = {'S1': -mul(z_vd, y_j)[0][0].imag, 'S2': -mul(z_vd, y_j)[0][0].real,
                    'S3': -mul(z_vd, y_j)[0][1].real, 'S4': -mul(z_vd, y_j)[0][1].imag,
                    'S5': -mul(z_vd, y_j)[0][2].real, 'S6': -mul(z_vd, y_j)[0][2].imag}[name]
            if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
                raise ValueError("row 13, junction sum %s (T[%d]) is %r, not %r" % (name, k, T[k], want))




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
                        raise ValueError("row %d, load term of column %d is %r, not %r" % (row, col, got, want))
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
                raise ValueError("row %d, column %d (T[%d]) takes %r x %r, the column %r"
                                 % (row, col, k, v, key, want.get(key)))
        if not got:
            raise ValueError("row %d, column %d (T[%d]) takes no shunt product" % (row, col, k))


def q_unique_check():
    """No statement written here repeats another temporary's."""
    seen = {}
    for k in sorted(temps):
        seen.setdefault(to_text(temps[k]), []).append(k)
    mine = {k for k, _, _ in Q_GIVEN}
    for text, ks in seen.items():
        if len(ks) > 1 and mine & set(ks):
            raise ValueError("T%r repeat %s" % (ks, text))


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
        T[k] = evaluate(temps[k], w, T)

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
                    raise ValueError("T[%d] is %r, the row %d %s entry %r" % (idx, T[idx], row, comp, want))
        closed = dict(REF_CLOSED)
        for (row, comp), ref in closed.items():
            v = evaluate(rename_slots(temps[ref], slots), w, T)
            sign = -1.0 if row % 2 else 1.0  # held with the sign that cancels P
            if abs(v - sign * expected_sum(slots, row, comp)) > 1e-12:
                raise ValueError("closed form of row %d %s" % (row, comp))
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
            raise ValueError("T[%d] is %r, not %r" % (idx, T[idx], want))
    wz = [cmul(zs, ysum[0])[i] + 2 * cmul(zm, ysum[1])[i] for i in range(2)]
    w2 = [cmul(zs, ysum[1])[i] + cmul(zm, ysum[0])[i] + cmul(zm, ysum[1])[i] for i in range(2)]
    for idx, want in ((1125, wz[1]), (1142, w2[1]), (1159, -w2[0]), (1163, w2[1]), (1168, -w2[0])):
        if abs(T[idx] - want) > 1e-12:
            raise ValueError("T[%d] is %r, not %r" % (idx, T[idx], want))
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
                raise ValueError("%s is %r, not %r" % (text, entry(text), want))
    for k, col, imaginary in ((1225, 1, True), (1229, 0, True), (1239, 2, False),
                              (1243, 0, False), (1245, 2, True), (1247, 1, False)):
        gs, bs, gm, bm = (w[x] for x in (108, 109, 110, 111))
        total = (0.0, 0.0)
        for m in range(3):
            p = cmul(zs if m == 0 else zm, (gs, bs) if m == col else (gm, bm))
            total = (total[0] + p[0], total[1] + p[1])
        want = total[1] if imaginary else -total[0]
        if abs(T[k] - want) > 1e-12:
            raise ValueError("direct sum T[%d] is %r, not %r" % (k, T[k], want))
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
            for got, value in zip((T2[holders[2 * q]], T2[holders[2 * q + 1]]), want):
                if abs(got - value) > 1e-12:
                    raise ValueError("row %d holder of phase %d is %r, not %r" % (54 + row, q + 1, got, value))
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
                raise ValueError("row 90, V'' %s: %r, not %r" % (comp, got, want))
    # link 16's plain groups: every chain sum and direct sum against Z*Y
    for slots, group_sums, first, last in ((NK_SLOTS, NK_SUMS, 4686, 4783), (DG_SLOTS, DG_SUMS, 4786, 4883),
                                           (KU_SLOTS, KU_SUMS, 4884, 4984), (ZA_SLOTS, ZA_SUMS, 4985, 5083)):
        if len(group_sums) != 36:
            raise ValueError("a plain group has %d chain sums" % len(group_sums))
        for (row, comp), idx in group_sums.items():
            if abs(T[idx] - expected_sum(slots, row, comp)) > 1e-12:
                raise ValueError("chain sum T[%d] of row %d %s" % (idx, row, comp))
        for idx in range(first, last + 1):
            meaning = dict(positions).get(idx, '')
            if 'direct sum of row' in meaning:
                row, comp = meaning.split('direct sum of row ')[1].split(', ')
                row = int(row)
                sign = -1.0 if row % 2 else 1.0
                if abs(T[idx] - sign * expected_sum(slots, row, comp)) > 1e-12:
                    raise ValueError("direct sum T[%d] of row %d %s" % (idx, row, comp))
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
                    raise ValueError("row %d holder T[%d] is %r" % (row, idx, T[idx]))
                n.append(sign * T[idx])
        a = w[441] * n[0] - w[440] * n[1] + w[443] * n[2] - w[442] * n[3] + w[443] * n[4] - w[442] * n[5]
        if abs(T[hs[6]] - a) > 1e-12:
            raise ValueError("row %d: a is %r, not %r" % (row, T[hs[6]], a))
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
                    raise ValueError("row %d chain holder T[%d] is %r, not %r" % (row, idx, sign * T3[idx], want))
    # T[1122] lacks Rs x (-Bs) and one Rm x (-Bm) of VELTUS3_VIRP_S3_1
    partial_im = w1[1] - w[104] * w[375] - w[106] * w[377]
    if abs(T[1122] - partial_im) > 1e-12:
        raise ValueError("T[1122] is %r, not %r" % (T[1122], partial_im))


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
                raise ValueError("R_VEMD column %d: %s is %r, not %r" % (col, name, got, want))
    # dP and dQ times Vo: the powers' derivatives with respect to the ratio V/Vo
    dP = po * wg * alpha * (mag / vo) ** (alpha - 1.0) * vo
    dQ = qo * wd * beta * (mag / vo) ** (beta - 1.0) * vo
    for k, want in ((2677, dP), (2675, dQ), (2678, A * dQ - B * dP), (2680, A * dP + B * dQ),
                    (2688, 1.0 / (vo * vo)), (2700, 1.0 / (m9 * m9))):
        if abs(T[k] - want) > 1e-12 * max(1.0, abs(want)):
            raise ValueError("T[%d] is %r, not %r" % (k, T[k], want))
    # the flag-guarded elements of Z*Y of line RD, in real form
    zs, zm = complex(w[142], w[143]), complex(w[144], w[145])
    ys, ym = complex(w[146], w[147]), complex(w[148], w[149])

    def zy(p, q):
        return sum((zs if l == p else zm) * (ys if l == q else ym) for l in range(3))
    for k, want in ((2804, zy(0, 1).imag), (2805, zy(0, 0).imag), (2806, -zy(0, 2).real), (2807, -zy(0, 0).real),
                    (2808, zy(0, 2).imag), (2809, -zy(0, 1).real), (2842, -zy(0, 2).imag),
                    (2843, -zy(0, 0).imag), (2844, -zy(0, 1).imag)):
        if abs(T[k] - want) > 1e-12:
            raise ValueError("T[%d] is %r, not %r" % (k, T[k], want))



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
            raise ValueError("row 17, column %d: %r, not %r" % (col, got, want))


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
            raise ValueError("T[%d] of row %d, %s is %r, not %r" % (idx, row, comp, T[idx], masked(row, comp)))

    def zy(p, q):
        return sum((zs if l == p else zm) * (ys if l == q else ym) for l in range(3))
    for k, want in ((2934, zy(2, 1).imag), (2935, zy(2, 0).imag), (2936, -zy(2, 2).real), (2958, -zy(2, 2).imag)):
        if abs(T[k] - want) > 1e-12:
            raise ValueError("T[%d] is %r, not %r" % (k, T[k], want))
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
            raise ValueError("row %d: a or m" % row)
    guards = [k for k in range(2874, 2959) if temps[k][0] == 'guard']
    if guards != [2934, 2935, 2936, 2958]:
        raise ValueError("line RD's flag tests at %r" % guards)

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
                raise ValueError("chain sum T[%d] of row %d %s" % (idx, row, comp))
        for idx in range(first, last + 1):
            meaning = dict(positions).get(idx, '')
            if 'direct sum of row' in meaning:
                row, comp = meaning.split('direct sum of row ')[1].split(', ')
                row = int(row)
                sign = -1.0 if row % 2 else 1.0
                if abs(T[idx] - sign * expected_sum(slots, row, comp)) > 1e-12:
                    raise ValueError("direct sum T[%d] of row %d %s" % (idx, row, comp))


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
            raise ValueError("entry (42, %d) is %r, not %r" % (col, got, want))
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
        raise ValueError("row 42 leaves %r unread" % unread)
    guards = [k for k in range(3124, 3374) if temps[k][0] == 'guard']
    if len(guards) != 29 or [k for k in guards if k >= 3278] != [3360, 3362, 3364, 3366, 3369, 3371]:
        raise ValueError("link 10's flag tests at %r" % guards)


# ---------------------------------------------------------------------------
# Output.

c_string = cpp.c_string


def statement_lines(k):
    """T[k] = ...; a statement with powers or guarded divisions becomes a
    block that takes their operands into locals first (numerator or base
    before divisor or exponent), in the order the expression evaluates."""
    e = temps[k]
    calls = list(texts.get(k, ()))
    lines = []
    count = [0]

    def local(prefix, value):
        count[0] += 1
        name = '%s%d' % (prefix, count[0])
        lines.append('        const double %s = %s;' % (name, value))
        return ('local', name)

    def lift(node):
        kind = node[0]
        if kind in ('+', '-', '*', '/', 'pow'):
            a, b = lift(node[1]), lift(node[2])
            if kind == 'pow':
                first, second = calls.pop(0)
                a = local('a', to_cpp(a, True))
                b = local('b', to_cpp(b, True))
                return local('p', 'checkedPower(%s, %s, %s, %s)' % (c_string(first), a[1], c_string(second), b[1]))
            if kind == '/':
                first, second = calls.pop(0)
                a = local('a', to_cpp(a, True))
                b = local('b', to_cpp(b, True))
                return local('q', 'checkedDivision(%s, %s, %s, %s)' % (a[1], c_string(first), b[1], c_string(second)))
            return (kind, a, b)
        if kind == 'neg':
            return ('neg', lift(node[1]))
        if kind == 'guard':
            inner = lift(node[2])
            if inner != node[2]:
                raise ValueError("T[%d]: a guarded power or division" % k)
            return node
        return node

    lifted = lift(e)
    if calls:
        raise ValueError("T[%d]: %d texts left over" % (k, len(calls)))
    if not lines:
        return ['    T[%d] = %s;' % (k, to_cpp(e, True))]
    return ['    {'] + lines + ['        T[%d] = %s;' % (k, to_cpp(lifted, True)), '    }']


def chunk_source(c):
    lo = FIRST + SIZE * (c - 1)
    hi = lo + SIZE - 1
    nxt = 'oskarilJacobianAssembly' if c == 75 else 'oskarilJacobianChunk%d' % (c + 1)
    out = ['// Generated by generate_chunks_01_18.py: link %d of the network Jacobian' % c,
           '// chain, modelTemps[%d] to [%d].' % (lo, hi),
           '#include "jacobianchain.h"',
           '',
           'int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {' % c,
           '    double* const T = modelTemps;']
    for k in range(lo, hi + 1):
        out.extend(statement_lines(k))
    out.append('    return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));' % nxt)
    out.append('}')
    return '\n'.join(out) + '\n'


def main():
    check_values()
    check_link_8()
    check_row_17_tail()
    check_link_7_given()
    check_row16_m_pairs()
    check_row17_m_pairs()
    check_v_columns()
    check_mokus_groups()
    check_v_phase2_columns()
    check_row_15_core()
    check_row_14_core()
    check_links_5_6_given()
    q_check_links_5_6()
    q_check_link_6()
    check_row_16_tirkos()
    check_links_9_10()
    check_link_10()
    check_link_11()
    written = []
    for c in range(1, 19):
        lo = FIRST + SIZE * (c - 1)
        if all(k in temps for k in range(lo, lo + SIZE)):
            with open(os.path.join(GENERATED, 'jacobianchunk%02d.cpp' % c), 'w') as f:
                f.write(chunk_source(c))
            written.append(c)
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, 'chunks_01_18.tsv'), 'w') as f:
        f.write('index\tchunk\tmeaning\n')
        for k, meaning in sorted(positions):
            c = (k - FIRST) // SIZE + 1
            if c in written:
                f.write('%d\t%d\t%s\n' % (k, c, meaning))
    print('wrote links', ', '.join(map(str, written)))


if __name__ == '__main__':
    sys.exit(main())
