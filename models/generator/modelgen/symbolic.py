"""Trees of the notation as sympy expressions, for generators that
differentiate their statements symbolically (Pelmarest's systems). sympy
is imported only by the generators that call this module."""
import sympy as sp

from .expr import NotationError


FUNCTIONS = {"cos": sp.cos, "sin": sp.sin}


def to_sympy(tree, name, number):
    """The sympy expression of a tree of sums, differences, products,
    quotients, negations and calls of FUNCTIONS; name(text) gives the
    symbol of a name and number(text) the value of a literal as written."""
    kind = tree[0]
    if kind == "num":
        return number(tree[1])
    if kind == "name":
        return name(tree[1])
    if kind == "neg":
        return -to_sympy(tree[1], name, number)
    if kind == "call" and tree[1] in FUNCTIONS:
        return FUNCTIONS[tree[1]](*(to_sympy(a, name, number) for a in tree[2]))
    if kind in ("+", "-", "*", "/"):
        a = to_sympy(tree[1], name, number)
        b = to_sympy(tree[2], name, number)
        if kind == "+":
            return a + b
        if kind == "-":
            return a - b
        if kind == "*":
            return a * b
        return a / b
    raise NotationError("no sympy expression of %r" % (tree,))


def literal(text):
    """A literal as sympy reads it from text: an Integer for whole numbers,
    else a Float of the written digits."""
    if text.lstrip("-").isdigit():
        return sp.Integer(text)
    return sp.Float(text)
