"""The network Jacobian's chain as its assembly reads it: the generated
links' assignments (chainlinks) as trees, expanded into polynomials in the w slots,
the meanings the link tables give their temporaries, and the final sums
(data/assembly_final_sums.txt) that the assembly computes after the chain."""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'generator'))
from modelgen import expr, paths  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402
import oskarilfiles  # noqa: E402

GENERATED = paths.JACOBIAN_GENERATED
DATA = paths.JACOBIAN_DATA


def read_final_sums(path=paths.jacobian_data('assembly_final_sums.txt')):
    """(index, C text) of every final temporary, one "T[k] = text" a line."""
    out = []
    for line in open(datafiles.checked(path)):
        if line.strip() and not line.startswith('#'):
            m = re.match(r'T\[(\d+)\] = (.*)$', line.rstrip('\n'))
            out.append((int(m.group(1)), m.group(2)))
    return out


FINAL_SUMS = read_final_sums()


# Reading the chain. The entries read the chain's temporaries where the
# links that hold them are emitted: the links' statements come from
# chainlinks (a pass-through link has no store), the meaning of a
# chosen position from the generators' positions tables. An entry whose
# temporaries lie in a link still passing through, or read one that does,
# keeps its closed form until that link is emitted.

FIRST_CHUNK_TEMP, CHUNK_SIZE, LAST_CHUNK_TEMP = 874, 250, 19623


class Unreadable(Exception):
    pass


def link_of(k):
    return (k - FIRST_CHUNK_TEMP) // CHUNK_SIZE + 1


# The chain's C text as the library's trees: sums, products, negations,
# literals, w[k], T[k], the locals vN of a row stretch and the flag tests
# (c == r ? a : b). Any other tree (a call, a division) is unreadable: its
# entry keeps the closed form.
CHAIN_KINDS = ('num', 'w', 't', 'neg', '+', '-', '*', 'cond')
LOCAL = re.compile(r'v(\d+)$')


def parse_expr(text):
    try:
        tree = expr.parse(text, fold_negative=False)
    except expr.NotationError as e:
        raise Unreadable(str(e))
    check_chain_tree(tree)
    return tree


def check_chain_tree(tree):
    if tree[0] == 'name' and LOCAL.match(tree[1]):
        return
    if tree[0] not in CHAIN_KINDS:
        raise Unreadable('%s in the chain\'s text' % tree[0])
    for child in expr.children(tree):
        check_chain_tree(child)


# Polynomials in the w slots: {(flags, monomial): coefficient}, flags the
# set of shunt flags whose test (F == 0 ? 0 : ...) gates the term.
POLY_LIMIT = 400


def poly_add(a, b, s=1.0):
    out = dict(a)
    for k, v in b.items():
        out[k] = out.get(k, 0.0) + s * v
    return {k: v for k, v in out.items() if v != 0.0}


def poly_mul(a, b):
    out = {}
    for (ga, ma), va in a.items():
        for (gb, mb), vb in b.items():
            g = ga | gb
            if any(isinstance(x, tuple) and x[0] == 'z' and ('nz', x[1]) in g for x in g):
                continue  # a mode temporary both zero and nonzero
            k = (g, tuple(sorted(ma + mb)))
            out[k] = out.get(k, 0.0) + va * vb
    if len(out) > POLY_LIMIT:
        raise Unreadable('polynomial too large')
    return {k: v for k, v in out.items() if v != 0.0}


def poly_neg(a):
    return {k: -v for k, v in a.items()}


def poly_same(a, b, tol=1e-12):
    if a is None or b is None:
        return False
    for k in set(a) | set(b):
        x, y = a.get(k, 0.0), b.get(k, 0.0)
        if abs(x - y) > tol * max(1.0, abs(x), abs(y)):
            return False
    return True


class Chain:
    def __init__(self):
        self.text, self.expr, self.stubs = {}, {}, []
        for link in range(1, link_of(LAST_CHUNK_TEMP) + 1):
            stores, block = 0, []
            for a in chainlinks.statements(link):
                if a.index is not None:
                    stores += 1
                    k, text = a.index, a.rhs
                    self.text[k] = ' '.join(block + [text])
                    try:
                        self.expr[k] = None if block else parse_expr(text)
                    except Unreadable:
                        self.expr[k] = None
                    block = []
                else:
                    # operands of a guarded call
                    block.append('const double %s = %s;' % (a.local, a.rhs))
            if stores == 0:
                self.stubs.append(link)
        # A temporary is waiting when no emitted link writes it or it reads
        # one that is waiting (temporaries only read lower indices).
        self.waiting = {}
        for k in sorted(self.text):
            self.waiting[k] = any(self.is_waiting(r) for r in map(int, re.findall(r'T\[(\d+)\]', self.text[k])))
        self.poly = {}
        for k in sorted(self.text):
            try:
                self.poly[k] = None if self.expr[k] is None else self.expand(self.expr[k])
            except Unreadable:
                self.poly[k] = None
        for k, text in FINAL_SUMS:
            try:
                self.poly[k] = self.expand(parse_expr(text))
            except Unreadable:
                self.poly[k] = None
        self.meaning = {}
        for path in sorted(glob.glob(oskarilfiles.table('chunks_*.tsv'))):
            column = -1
            for line in oskarilfiles.read_table(path):
                parts = line.split('\t')
                if parts[0] == 'index' and 'meaning' in parts:
                    column = parts.index('meaning')
                elif parts[0].isdigit() and len(parts) > max(column, 0):
                    self.meaning[int(parts[0])] = parts[column]

    def is_waiting(self, k):
        if k < FIRST_CHUNK_TEMP or k > LAST_CHUNK_TEMP:
            return False
        return self.waiting.get(k, True)

    def expand(self, e, local=None):
        kind = e[0]
        if kind == 'name':
            if local is None:
                raise Unreadable('local')
            return local(int(LOCAL.match(e[1]).group(1)))
        if kind == 'num':
            value = float(e[1])
            return {(frozenset(), ()): value} if value != 0.0 else {}
        if kind == 'w':
            return {(frozenset(), (e[1],)): 1.0}
        if kind == 't':
            p = self.poly.get(e[1])
            if p is None:
                raise Unreadable('T[%d]' % e[1])
            return p
        if kind == 'neg':
            return poly_neg(self.expand(e[1], local))
        if kind in '+-':
            return poly_add(self.expand(e[1], local), self.expand(e[2], local), 1.0 if kind == '+' else -1.0)
        if kind == '*':
            return poly_mul(self.expand(e[1], local), self.expand(e[2], local))
        _, c, r, a, b = e
        if c[0] == 'w' and expr.is_zero(r) and expr.is_zero(a):
            return {(g | {c[1]}, m): v for (g, m), v in self.expand(b, local).items()}
        if c[0] == 't' and c[1] < FIRST_CHUNK_TEMP and expr.is_zero(r):
            # a machine's mode temporary: either branch under its own gate
            zero = {(frozenset([('z', c[1])]), ()): 1.0}
            nonzero = {(frozenset([('nz', c[1])]), ()): 1.0}
            return poly_add(poly_mul(zero, self.expand(a, local)), poly_mul(nonzero, self.expand(b, local)))
        raise Unreadable('condition')

    def label_forms(self):
        """(row, column) -> (temporary, C text) of the entries that the
        positions tables write out ('T' standing for the row's own index)."""
        forms = {}
        for k in sorted(self.meaning):
            for seg in re.split(r';\s*', self.meaning[k]):
                seg = seg.strip()
                found = []
                m = re.match(r'.*?\bentry \((\d+), (\d+)\) = (.*)$', seg)
                if m and 'direct sum of entry' not in seg:
                    found.append(m.groups())
                else:
                    m = re.match(r'.*?\bentries (.*)$', seg)
                    if m:
                        found = re.findall(r'\((\d+), (\d+)\) = (.*?)(?=, \(\d+, \d+\) = |$)', m.group(1))
                for i, j, form in found:
                    text = form.replace('\u00d7', '*').replace(' x ', ' * ')
                    text = re.sub(r'\bt\[', 'T[', text)
                    text = re.sub(r'\b(T|this)\b(?!\[)', 'T[%d]' % k, text)
                    try:
                        e = parse_expr(text)
                    except Unreadable:
                        continue
                    forms.setdefault((int(i), int(j)), (k, text, e))
        return forms
