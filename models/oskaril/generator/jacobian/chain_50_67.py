"""What the generator of links 50 to 67 (generate_chunks_50_67.py) and its
rows 171 to 173 module share: where the links and tables live, the
statement blocks of data/links_50_67.txt, the notation read by the shared
library's parser into this generator's nodes and printed back fully
parenthesised, and the table of statements a link is built in."""
import os
import re
import sys

# The generated links live apart from their generators, the tables in data/;
# the generator's main() works in the folder of the generated links.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import blocks, cpp, data, expr, paths  # noqa: E402

sys.path.insert(0, os.path.join(HERE, ".."))
import datafiles  # noqa: E402

GENERATED = paths.JACOBIAN_GENERATED
DATA = paths.JACOBIAN_DATA
# The statement tables, by name (data/links_50_67.txt).
DATA_FILE = paths.jacobian_data("links_50_67.txt")
BLOCKS = blocks.read_blocks(DATA_FILE)


def dataLines(path):
    """Each text line of a data file -> the numbers of the lines it stands
    on, so that a statement can be traced back to its place."""
    where = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            if line.strip() and not line.startswith(("#", "block ")):
                where.setdefault(line.strip(), []).append(number)
    return where


DATA_LINES = dataLines(DATA_FILE)
datafiles.record(DATA_FILE)
REPOSITORY = os.path.dirname(paths.MODELS)


def dataPlace(line):
    """The data file and the numbers of the lines where `line` stands."""
    numbers = DATA_LINES.get(line.strip(), ())
    return "%s:%s" % (os.path.relpath(DATA_FILE, REPOSITORY), ",".join(map(str, numbers)))


FIRST_CHUNK, LAST_CHUNK = 50, 67
CHUNK_SIZE = 250
FIRST_TEMP = 874


def chunkRange(c):
    lo = FIRST_TEMP + CHUNK_SIZE * (c - 1)
    return lo, lo + CHUNK_SIZE - 1


# ---------------------------------------------------------------- parser

# The library reads the notation: a minus before a literal only in "(-2.0)",
# guards as (if 0.0 == x then a else b). Its trees become this generator's
# nodes: ("num", text), ("ref", "T[k]"), ("neg", a), ("bin", op, a, b) and
# ("guard", tested, a, b).
NOTATION = expr.Parser(fold_negative="parenthesised")
REF_NAMES = {"t": "T", "w": "w", "dp": "dp"}
ZERO = ("num", "0.0")


def normalise(text):
    """The typographic signs of the statement tables as ASCII."""
    return text.replace("·", "*").replace("−", "-").replace("×", "*")


# text -> its node: the checks parse the same statements many times, and a
# node (nested tuples) is never changed.
_PARSED = {}


class Parser:
    def __init__(self, text):
        self.text = text

    def parse(self):
        if self.text not in _PARSED:
            _PARSED[self.text] = self.node(NOTATION.parse(self.text))
        return _PARSED[self.text]

    def node(self, tree):
        kind = tree[0]
        if kind == "num":
            return tree
        if kind in REF_NAMES:
            return ("ref", "%s[%d]" % (REF_NAMES[kind], tree[1]))
        if kind == "neg":
            return ("neg", self.node(tree[1]))
        if kind in ("+", "-", "*"):
            return ("bin", kind, self.node(tree[1]), self.node(tree[2]))
        if kind == "cond":
            _, lhs, rhs, a, b = tree
            if lhs == ZERO:
                tested = rhs
            elif rhs == ZERO:
                tested = lhs
            else:
                raise data.NotationError("guard must compare with 0.0: %r" % self.text)
            return ("guard", self.node(tested), self.node(a), self.node(b))
        raise data.NotationError("unexpected %r in %r" % (tree, self.text))


REF = re.compile(r"(T|w|dp)\[(\d+)\]$")
REF_KINDS = {"T": "t", "w": "w", "dp": "dp"}
# The library prints every operation in its own parentheses, the outermost
# too (strip() takes those off where a statement wants them off), negations
# and negative literals grouped.
STYLE = cpp.Style(negation="wrapped", negative_literal="grouped")


def libraryTree(node):
    """A node as the library's tree."""
    kind = node[0]
    if kind == "num":
        return node
    if kind == "ref":
        m = REF.match(node[1])
        return (REF_KINDS[m.group(1)], int(m.group(2)))
    if kind == "neg":
        return ("neg", libraryTree(node[1]))
    if kind == "bin":
        return (node[1], libraryTree(node[2]), libraryTree(node[3]))
    if kind == "guard":
        return ("cond", libraryTree(node[1]), ZERO, libraryTree(node[2]), libraryTree(node[3]))
    raise AssertionError(kind)


def emit(node):
    """C++ text of a node, by the library's emitter."""
    return cpp.expression(libraryTree(node), STYLE, False)


def notation(node):
    """Back to the statement notation, fully parenthesised."""
    kind = node[0]
    if kind == "num":
        return "(" + node[1] + ")" if node[1].startswith("-") else node[1]
    if kind == "ref":
        return node[1]
    if kind == "neg":
        return "(-" + notation(node[1]) + ")"
    if kind == "bin":
        return "(" + notation(node[2]) + " " + node[1] + " " + notation(node[3]) + ")"
    return "(if 0.0 == %s then %s else %s)" % tuple(notation(c) for c in node[1:])


def refs(node, out):
    if node[0] == "ref":
        out.append(node[1])
    elif node[0] == "num":
        pass
    else:
        for child in node[1:]:
            if isinstance(child, tuple):
                refs(child, out)
    return out


def strip(s):
    return s[1:-1] if s.startswith("(") and s.endswith(")") and balanced(s[1:-1]) else s


def balanced(s):
    depth = 0
    for ch in s:
        depth += ch == "("
        depth -= ch == ")"
        if depth < 0:
            return False
    return depth == 0


# ---------------------------------------------------------------- tables

class Chunkset:
    """Index -> statement text, with one statement per index: a statement
    is given once, by one data line or one rule, and a second giving stops
    the run naming both places."""

    def __init__(self):
        self.stmt = {}
        self.meaning = {}
        self.origin = {}
        self.group = ""
        self.checked = {}

    def place(self, line):
        """Where a statement comes from: its data file and line when `line`
        (the data line it was read from) stands there, else the generator
        line of the rule that gives it."""
        if line is not None and line.strip() in DATA_LINES:
            return dataPlace(line)
        frame = sys._getframe(1)
        while frame.f_code.co_filename == __file__:
            frame = frame.f_back
        return "%s:%d (%s)" % (os.path.basename(frame.f_code.co_filename), frame.f_lineno, self.group)

    def put(self, k, text, line=None, at=None):
        """Stores T[k]; at, where given, is the place of the data line it
        was read from (else the place is found from the line's text)."""
        where = at or self.place(line)
        if k in self.stmt:
            if not data.PLACED.match(where + ": ") and data.PLACED.match(self.origin[k] + ": "):
                # a rule gives what an (edited) data line gave: the stop
                # names the data line
                raise data.DataError(self.origin[k], "T[%d] is given again by the rule at %s" % (k, where))
            raise data.DataError(where, "T[%d] is given again; it is given at %s" % (k, self.origin[k]))
        self.stmt[k] = text
        self.meaning[k] = self.group
        self.origin[k] = where
        if at or (line is not None and line.strip() in DATA_LINES):
            datafiles.given("T[%d]" % k, where)

    def statements(self, text):
        """Reads 'T[k] = expr' statements separated by ';' or new lines."""
        places = getattr(text, "places", None)
        for number, line in enumerate(text.split("\n")):
            at = places[number] if places else None
            for part in line.split(";"):
                part = part.strip()
                if not part:
                    continue
                m = re.match(r"T\[(\d+)\]\s*=\s*(.*)$", part)
                if not m:
                    raise data.DataError(at or self.place(line), "not a statement: %r" % part)
                datafiles.readable(at or self.place(line), m.group(2), lambda s: Parser(s).parse())
                self.put(int(m.group(1)), m.group(2), line, at)

    def compact(self, text):
        """Reads the index-only form: '16141 = 16140 − 16125 − 16129' with
        a leading '−n' meaning (−1.0)·T[n]."""
        for line in text.split("\n"):
            for part in line.split(";"):
                part = part.strip()
                if part:
                    self.compactStatement(part, line)

    def compactStatement(self, part, line):
        lhs, rhs = [s.strip() for s in part.split("=")]
        rhs = normalise(rhs)
        toks = re.findall(r"[-+]|\d+", rhs)
        out = []
        if toks[0] == "-":
            out.append("(-1.0)*T[%s]" % toks[1])
            toks = toks[2:]
        else:
            out.append("T[%s]" % toks[0])
            toks = toks[1:]
        while toks:
            op, n = toks[0], toks[1]
            toks = toks[2:]
            out.append(" %s T[%s]" % (op, n))
        self.put(int(lhs), "".join(out), line)


SIX_SIXTHS = "6.0000000000000036"
