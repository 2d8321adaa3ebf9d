"""Links 1 to 4 and 12 to 18 of the network Jacobian chain, for
generate_chunks_01_18.py: the statement notation's reading and printing,
the temporaries index by index, the transcribed blocks of residuals 12 and
13 and of links 12 to 18 (data/links_01_18.txt) and the line groups given
by their pattern."""
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import blocks, cpp, expr, paths  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import datafiles  # noqa: E402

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
    """The statement blocks of the data file (modelgen.blocks reads its
    blocks): name -> its lines 'k<TAB>statement[<TAB>meaning]', each block
    opened and closed by a newline."""
    out = blocks.Blocks({}, path)
    for name, text in blocks.read_blocks(path).items():
        lines = []
        for where, line in text.lines():
            lhs, _, rest = line.partition(" = ")
            if not (lhs.startswith("T[") and lhs.endswith("]") and lhs[2:-1].isdigit()):
                raise datafiles.data.DataError(where, "not a statement: %r" % line)
            lines.append(lhs[2:-1] + "\t" + rest)
        out[name] = "\n" + "\n".join(lines) + "\n"
    return out


BLOCKS = read_blocks(datafiles.checked(paths.jacobian_data("links_01_18.txt")))
# The rows that repeat another row's layout, each a line of this table.
LAYOUTS_FILE = paths.jacobian_data("row_layouts_01_18.txt")
LAYOUTS = blocks.read_blocks(LAYOUTS_FILE)


def table_rows(block, fields):
    """The rows (place, row, field, ...) of a table block's lines "row |
    field | ...", the row a number."""
    rows = []
    for where, line in block.lines():
        cells = [c.strip() for c in line.split("|")]
        if len(cells) != fields or not cells[0].isdigit():
            raise datafiles.data.DataError(where, "not %d fields, the first a row: %r" % (fields, line))
        rows.append((where, int(cells[0])) + tuple(cells[1:]))
    return rows


class Fields(dict):
    """name -> text of a pattern block's lines; at[name] is the line's place.
    A name no line gives stops the run at the block's first line."""

    def __missing__(self, name):
        raise datafiles.data.DataError(self.first, "no line \"%s | ...\" in the block" % name)


def pattern_fields(block):
    """name -> text of a pattern block's lines "name | text"."""
    fields = Fields()
    fields.at, fields.first = {}, block.lines()[0][0] if block.lines() else None
    for where, line in block.lines():
        if "|" not in line:
            raise datafiles.data.DataError(where, "not \"name | text\": %r" % line)
        name, text = (c.strip() for c in line.split("|", 1))
        fields[name], fields.at[name] = text, where
    return fields


def index_runs(text, where=None, count=None):
    """The indices of "k a-b ...", a range a-b taking both ends; count, where
    given, is how many words the text holds."""
    out = []
    words = text.split()
    for word in words:
        if not re.fullmatch(r"\d+(?:-\d+)?", word):
            raise datafiles.data.DataError(where, "not an index or a range a-b: %r" % word)
        lo, _, hi = word.partition("-")
        out.extend(range(int(lo), int(hi or lo) + 1))
    if count is not None and len(words) != count:
        raise datafiles.data.DataError(where, "%d indices, not %d: %r" % (len(words), count, text))
    return out


def signed_temporaries(text):
    """(index, sign) of each "T[k]", "+T[k]" or "-T[k]" of text; sign '' where none is written."""
    return [(int(k), sign) for sign, k in re.findall(r"([+-]?)T\[(\d+)\]", text)]


def signed_slots(text):
    return [(int(k), sign) for sign, k in re.findall(r"([+-]?)w\[(\d+)\]", text)]


def statement_list(block):
    """[(index, statement, meaning or None)] of a block, in its order."""
    out = []
    for line in block.strip("\n").split("\n"):
        cells = line.split("\t")
        out.append((int(cells[0]), cells[1], cells[2] if len(cells) > 2 else None))
    return out


def evaluate(e, w, T):
    kind = e[0]
    if kind == 'num':
        return float(e[1])
    if kind == 'w':
        if e[1] >= len(w):
            raise datafiles.SlotBeyond(e[1])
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

class Statements(dict):
    """index -> parsed expression; reading a temporary no line gives stops
    the run at the line where its statement belongs."""

    def __missing__(self, k):
        raise datafiles.missing(k, "no statement of T[%d]" % k)


temps = Statements()  # index -> parsed expression
positions = []   # (index, meaning) of positions chosen here


def store(k, text, chosen=None):
    if k in temps:
        raise ValueError("T[%d] stored twice" % k)
    if isinstance(text, str):
        try:
            text = parse(text)
        except expr.NotationError as e:
            raise datafiles.stop(k, str(e)) from None
    temps[k] = text
    datafiles.written(k, reads(text, 'T'))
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
                g = {v: n for n, v in gexpr.items()}.get(to_text(e[2]))
                if g is None or e[1] != flag:
                    raise datafiles.stop(k, "T[%d] is no shunt value of the line switched by w[%d]" % (k, flag))
                guard_at[g] = k
            elif e[0] == '*' and e[1][0] == 'w' and e[2][0] == 'T' and e[2][1] in guard_at.values():
                g = [n for n, v in guard_at.items() if v == e[2][1]][0]
                z = [n for n, v in zslot.items() if v == e[1][1]]
                if not z:
                    raise datafiles.stop(k, "T[%d] is no product of a series value of the line" % k)
                product_at[(z[0], g)] = k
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
VR_GIVEN = statement_list(BLOCKS['VR_GIVEN'])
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
R12 = statement_list(BLOCKS['R12'])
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
TEXT_G1_NUMERATOR = '0.012345679012345678*((m_OKUS3.M_OKUD.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.M_OKUS3.V[2, 1].re-0.8660254037844387*network_QBX.M_OKUS3.V[2, 1].im+0.8660254037844384*network_QBX.M_OKUS3.V[3, 1].im-0.5000000000000003*network_QBX.M_OKUS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.M_OKUS3.V[1, 1].im+0.8660254037844387*network...'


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


def load_texts(load, e):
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
            elif node[1] != ('num', '1.0'):
                # The G1 piece divides its own numerator by M9 squared.
                out.append((load.rename(TEXT_G1_NUMERATOR), load.rename(TEXT_M9_SQUARED)))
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
            try:
                found = load_texts(load, temps[k])
            except (KeyError, TypeError, IndexError):
                # a divisor or an exponent the load's texts do not name
                raise datafiles.stop(k, "T[%d]: a power or division the texts of %s do not cover"
                                     % (k, load.name)) from None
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

ROW60_PATTERN = pattern_fields(LAYOUTS['ROW60_PATTERN'])
ROW60_LAYOUT = index_runs(ROW60_PATTERN['layout'], ROW60_PATTERN.at.get('layout'))
ROW60_ROLES = tuple(k for k, _ in signed_temporaries(ROW60_PATTERN['holders']))
# per row (AS_ROW60_LINK15): layout positions, then its holders, each
# (index, stored negated)
LINE_B_ROWS = {row: (index_runs(positions, where), [(k, sign == '-') for k, sign in signed_temporaries(holders)])
               for where, row, positions, holders in table_rows(LAYOUTS['AS_ROW60_LINK15'], 3)}
# row -> the place of its line in a layout table
LAYOUT_AT = {row: where for where, row, *_ in table_rows(LAYOUTS['AS_ROW60_LINK15'], 3)}


def layout_store(row, k, e, pattern):
    """Stores a statement a row's layout line places; a statement the
    layout cannot make stops at that line."""
    try:
        store(k, e)
    except datafiles.data.DataError:
        raise
    except ValueError as error:
        raise datafiles.data.DataError(LAYOUT_AT[row], "%s (the layout of row %d, after %s)"
                                       % (error, row, pattern)) from None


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
        layout_store(row, new, e, "row 60's pattern at %s" % ROW60_PATTERN.at.get('layout'))
        # products that take a negated holder are negated values as well
        if e[0] == '*' and uses_negated(e) and not any(
                x[0] == 'T' and x[1] in positions for x in (e[1], e[2])):
            negated.add(new)


store_transcribed(CHUNK_15_BLOCKS, 'rows 61 to 64: ')
for row in LINE_B_ROWS:
    row_from_row60(row)

CHUNK_13_BLOCKS = BLOCKS['CHUNK_13_BLOCKS']

ROW58_PATTERN = pattern_fields(LAYOUTS['ROW58_PATTERN'])
ROW58_LAYOUT = index_runs(ROW58_PATTERN['layout'], ROW58_PATTERN.at.get('layout'))
ROW58_ROLES = tuple(k for k, _ in signed_temporaries(ROW58_PATTERN['holders']))
ROW58_DIRECT_A, ROW58_DIRECT_B = index_runs(ROW58_PATTERN['direct'], ROW58_PATTERN.at.get('direct'), 2)
ROW58_FINALS = tuple(index_runs(ROW58_PATTERN['finals'], ROW58_PATTERN.at.get('finals')))


def rows_as_row58(block):
    """row -> (layout positions, holders n(1.re) to n(3.im), direct terms of
    a and b (sign, slot), last junction products (sign, index))."""
    rows = {}
    for where, row, positions, holders, direct, finals in table_rows(block, 5):
        LAYOUT_AT[row] = where
        if len(signed_slots(direct)) != 2:
            raise datafiles.data.DataError(where, "not the two direct slots of a and b: %r" % direct)
        ra, rb = [(sign, k) for k, sign in signed_slots(direct)]
        rows[row] = (index_runs(positions, where), tuple(k for k, _ in signed_temporaries(holders)), ra, rb,
                     tuple((sign, k) for k, sign in signed_temporaries(finals)))
    return rows


LINE_A_ROWS = rows_as_row58(LAYOUTS['AS_ROW58_LINK13'])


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
        if old == ROW58_DIRECT_A:
            e = (ra[0], e[1], ('w', ra[1]))
        elif old == ROW58_DIRECT_B:
            e = (rb[0], e[1], ('w', rb[1]))
        elif old in finals:
            sign, idx = finals[old]
            e = (sign, e[1], ('T', idx))
        layout_store(row, new, rename(e), "row 58's pattern at %s" % ROW58_PATTERN.at.get('layout'))


store_transcribed(CHUNK_13_BLOCKS, 'rows 55 to 57: ')
for row in LINE_A_ROWS:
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
ROW54 = rows_as_row58(LAYOUTS['AS_ROW58_LINK12'])
LINE_A_ROWS.update(ROW54)
for row in ROW54:
    row_from_row58(row)
