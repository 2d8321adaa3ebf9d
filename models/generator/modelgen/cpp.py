"""The C++ that trees of the notation become.

Expressions are fully parenthesised, each operation in its own
parentheses except the outermost one of a statement: the generated code
evaluates in exactly the order the tree says, and no compiler or reader
has to know C's precedence. Literals are printed as written. The
generators' files differ in a few habits of print, kept byte for byte by
the options of Style.
"""
import collections

from .expr import NotationError, switched


class Style:
    """How one generator's files print what the tree does not fix.

    negation   'bare'     -x, -(a + b)         (the operand as an operand)
               'grouped'  -(x), -(a + b)       (the operand always grouped)
               'wrapped'  (-x) inside, -x outermost
    negative_literal  'bare' (-0.5 * x), 'grouped' ((-0.5) * x), or
               'grouped-unless-leading' (grouped, but a product's first
               factor reads as written)
    integers   'as-written', or 'double' (2 prints as 2.0)
    switch     'grouped-term'  (w[k] == 0.0 ? 0.0 : (term)), the term whole
               'operand'       (w[k] == 0.0 ? 0.0 : term), the term as an operand
               'general'       every condition as (l == r ? a : b)
    outer_condition  whether a statement's outermost condition keeps its
               parentheses
    """

    def __init__(self, negation="bare", negative_literal="bare", integers="as-written",
                 switch="general", outer_condition=True):
        self.negation = negation
        self.negative_literal = negative_literal
        self.integers = integers
        self.switch = switch
        self.outer_condition = outer_condition


PLAIN = Style()


def literal(text, style=PLAIN):
    if style.integers == "double" and text.lstrip("-").isdigit():
        return text + ".0"
    return text


def expression(tree, style=PLAIN, outer=True):
    """C++ text of a tree; outer: the whole right-hand side of a statement
    (its outermost operation without parentheses)."""
    kind = tree[0]
    if kind == "num":
        text = literal(tree[1], style)
        if text.startswith("-") and not outer and style.negative_literal != "bare":
            return "(" + text + ")"
        return text
    if kind in ("w", "t", "dp"):
        return "%s[%d]" % ({"t": "T"}.get(kind, kind), tree[1])
    if kind in ("name", "local"):
        return tree[1]
    if kind == "str":
        return c_string(tree[1])
    if kind == "neg":
        if style.negation == "grouped":
            return "-(" + expression(tree[1], style, True) + ")"
        text = "-" + expression(tree[1], style, False)
        return "(" + text + ")" if style.negation == "wrapped" and not outer else text
    if kind == "cond":
        text = condition(tree, style)
        return text[1:-1] if outer and not style.outer_condition else text
    if kind == "call":
        return "%s(%s)" % (tree[1], ", ".join(expression(a, style, True) for a in tree[2]))
    if kind in ("+", "-", "*", "/"):
        left = tree[1]
        if (kind == "*" and style.negative_literal == "grouped-unless-leading"
                and left[0] == "num" and left[1].startswith("-")):
            a = literal(left[1], style)
        else:
            a = expression(left, style, False)
        text = "%s %s %s" % (a, kind, expression(tree[2], style, False))
        return text if outer else "(" + text + ")"
    raise NotationError("no C++ for %r" % (tree,))


def condition(tree, style):
    sw = switched(tree) if style.switch != "general" else None
    if sw is not None:
        tested, term = sw
        if style.switch == "grouped-term":
            inner = "(" + expression(term, style, True) + ")"
        else:
            inner = expression(term, style, False)
        return "(%s == 0.0 ? 0.0 : %s)" % (expression(tested, style, False), inner)
    _, l, r, a, b = tree
    return "(%s == %s ? %s : %s)" % tuple(expression(x, style, False) for x in (l, r, a, b))


def c_string(text):
    """A C string literal of a text (the model's operand texts)."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# ---------------------------------------------------------------- statements
def store(index, rhs, indent=4):
    """The statement T[index] = rhs; of a C++ right-hand side."""
    return "%sT[%d] = %s;" % (" " * indent, index, rhs)


# A link's statements as data: an Assignment sets a local (local is its
# name, index None) or a temporary (index); rhs is its C++ text. A body is
# a list of assignments and blocks (lists of assignments in braces); the
# generated file is printed from it, and the same list is what later
# generators are given, so neither has to read the other's text.
Assignment = collections.namedtuple("Assignment", "local index rhs")


def assign(index, rhs):
    return Assignment(None, index, rhs)


def assign_local(name, rhs):
    return Assignment(name, None, rhs)


def body_lines(body, indent=4):
    """The C++ lines of a body of assignments and blocks."""
    pad = " " * indent
    lines = []
    for item in body:
        if isinstance(item, list):
            lines += [pad + "{"] + body_lines(item, indent + 4) + [pad + "}"]
        elif item.local is not None:
            lines.append("%sconst double %s = %s;" % (pad, item.local, item.rhs))
        else:
            lines.append(store(item.index, item.rhs, indent))
    return lines


def assignments(body):
    """Every assignment of a body in the order it runs, blocks opened."""
    out = []
    for item in body:
        out += assignments(item) if isinstance(item, list) else [item]
    return out


class CheckedBlock:
    """A statement whose powers and divisions are checked: each one's
    operands go into locals first (base or numerator, then exponent or
    divisor), then the check with the model's operand texts, in the order
    the expression evaluates; the statement reads the checked results.

        {
            const double a1 = <base>;
            const double b2 = <exponent>;
            const double p3 = checkedPower("<base text>", a1, "<exponent text>", b2);
            T[k] = p3 * w[5];
        }

    result names the result locals' prefix per kind ('pow', 'div')."""

    def __init__(self, style=PLAIN, result=None, indent=4):
        self.style = style
        self.result = result or {"pow": "p", "div": "q"}
        self.indent = indent
        self.lines = []
        self.locals = []
        self.count = 0

    def local(self, prefix, value):
        self.count += 1
        name = "%s%d" % (prefix, self.count)
        self.locals.append(assign_local(name, value))
        self.lines.append("%sconst double %s = %s;" % (" " * (self.indent + 4), name, value))
        return ("local", name)

    def checked(self, kind, base, base_text, other, other_text):
        """The local holding a checked power (kind 'pow': base ^ other) or
        division ('div': base / other); base and other are trees."""
        a = self.local("a", expression(base, self.style, True))
        b = self.local("b", expression(other, self.style, True))
        if kind == "pow":
            call = "checkedPower(%s, %s, %s, %s)" % (c_string(base_text), a[1], c_string(other_text), b[1])
        else:
            call = "checkedDivision(%s, %s, %s, %s)" % (a[1], c_string(base_text), b[1], c_string(other_text))
        return self.local(self.result[kind], call)

    def body(self, index, tree):
        """T[index] = tree as a body: a block where checks came first."""
        stored = assign(index, expression(tree, self.style, True))
        return [self.locals + [stored]] if self.locals else [stored]

    def statement(self, index, tree):
        """The lines of T[index] = tree, a block where checks came first."""
        return body_lines(self.body(index, tree), self.indent)


# ---------------------------------------------------------------- chunk files
def chunk_source(generator, link, first, last, body, successor=None):
    """A generated link of the Jacobian chain: its statements (body, lines)
    between the header that names the generator and the call of the next
    link (the assembly after link 75)."""
    if successor is None:
        successor = "oskarilJacobianChunk%d" % (link + 1) if link < 75 else "oskarilJacobianAssembly"
    lines = ["// Generated by %s: link %d of the network Jacobian" % (generator, link),
             "// chain, modelTemps[%d] to [%d]." % (first, last),
             '#include "jacobianchain.h"',
             "",
             "int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {" % link,
             "    double* const T = modelTemps;"]
    lines += body
    lines += ["    return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % successor, "}"]
    return "\n".join(lines) + "\n"


def chain_range(link, first=874, size=250):
    """(first, last) temporary of a link of the chain."""
    lo = first + size * (link - 1)
    return lo, lo + size - 1
