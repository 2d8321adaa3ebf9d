"""One parser of the statement notation, and what generators ask of a tree.

Trees are tuples, their first element the kind:
  ('num', text)            a literal as written (a folded sign included: '-0.5')
  ('w', k) ('t', k) ('dp', k)   a w slot, a chain temporary, a parameter
  ('name', text)           a name the generator gave no meaning
  ('str', text)            a quoted text (an argument)
  ('neg', a)               -a
  ('+', a, b) ('-', a, b) ('*', a, b) ('/', a, b)
  ('cond', l, r, a, b)     (l == r ? a : b); the model's switched terms are
                           (w[k] == 0.0 ? 0.0 : e), see switched()
  ('call', name, args)     name(args...), args a tuple of trees

Grammar (lowest binding first):
  cond    := sum [('==' | '=') sum '?' cond ':' cond]
  sum     := product (('+' | '-') product)*
  product := unary (('*' | '/') unary | unary, where implicit_product)*
  unary   := '-' number (one literal, where fold_negative) | '-' unary | primary
  primary := number | ref | str | name '(' args ')' | name
           | '(' 'if' sum '==' sum 'then' cond 'else' cond ')' | '(' cond ')'
"""
from .tokens import NotationError, Token, tokenize

_END = Token("end", None, None)


class Parser:
    """parse(text) of one expression. Options:
    implicit_product  juxtaposed operands multiply ("(iV 0.5) X")
    fold_negative     a minus before a literal is the literal's sign:
                      True (everywhere), 'parenthesised' (only in "(-2.0)";
                      a bare "-2.0" is an error), False (never)
    names             name -> tree (a dict or a function returning None for
                      names it does not know); unknown names are ('name', text)
    """

    def __init__(self, implicit_product=False, fold_negative=True, names=None):
        self.implicit_product = implicit_product
        self.fold_negative = fold_negative
        self.names = names

    def parse(self, text):
        self.text, self.toks, self.i = text, tokenize(text), 0
        tree = self.cond()
        if self.i != len(self.toks):
            self.fail("trailing %r" % (self.rest(),))
        return tree

    # ------------------------------------------------------------ tokens
    def fail(self, what):
        raise NotationError("%s in %r" % (what, self.text))

    def rest(self):
        """The text from the next token on."""
        start = self.toks[self.i - 1].end if self.i > 0 else 0
        return self.text[start:].strip()

    def peek(self, ahead=0):
        j = self.i + ahead
        return self.toks[j] if j < len(self.toks) else _END

    def is_op(self, value, ahead=0):
        t = self.peek(ahead)
        return t.kind == "op" and t.value == value

    def take(self):
        t = self.peek()
        if t is _END:
            self.fail("unexpected end")
        self.i += 1
        return t

    def expect(self, value):
        if self.peek() is _END:
            self.fail("expected %r at the end" % (value,))
        if self.peek().value != value or self.peek().kind not in ("op", "name"):
            self.fail("expected %r before %r" % (value, self.rest()))
        self.take()

    # ------------------------------------------------------------ grammar
    def cond(self):
        e = self.sum()
        if self.is_op("==") or self.is_op("="):
            self.take()
            r = self.sum()
            self.expect("?")
            a = self.cond()
            self.expect(":")
            return ("cond", e, r, a, self.cond())
        return e

    def sum(self):
        e = self.product()
        while self.is_op("+") or self.is_op("-"):
            op = self.take().value
            e = (op, e, self.product())
        return e

    def starts_operand(self):
        t = self.peek()
        return t.kind in ("num", "ref", "name") or (t.kind == "op" and t.value == "(")

    def product(self):
        e = self.unary()
        while True:
            if self.is_op("*") or self.is_op("/"):
                op = self.take().value
                e = (op, e, self.unary())
            elif self.implicit_product and self.starts_operand():
                e = ("*", e, self.unary())
            else:
                return e

    def unary(self):
        if not self.is_op("-"):
            return self.primary()
        self.take()
        if self.peek().kind == "num":
            if self.fold_negative is True:
                return ("num", "-" + self.take().value)
            if self.fold_negative == "parenthesised":
                self.fail("bare negative constant")
        return ("neg", self.unary())

    def primary(self):
        t = self.take()
        if t.kind == "num":
            return ("num", t.value)
        if t.kind == "ref":
            return t.value
        if t.kind == "str":
            return ("str", t.value)
        if t.kind == "name":
            if self.is_op("("):
                self.take()
                args = [self.cond()]
                while self.is_op(","):
                    self.take()
                    args.append(self.cond())
                self.expect(")")
                return ("call", t.value, tuple(args))
            known = None
            if callable(self.names):
                known = self.names(t.value)
            elif self.names:
                known = self.names.get(t.value)
            return known if known is not None else ("name", t.value)
        if t.kind == "op" and t.value == "(":
            if self.peek().kind == "name" and self.peek().value == "if":
                self.take()
                l = self.sum()
                self.expect("==")
                r = self.sum()
                self.expect("then")
                a = self.cond()
                self.expect("else")
                b = self.cond()
                self.expect(")")
                return ("cond", l, r, a, b)
            if (self.fold_negative == "parenthesised" and self.is_op("-")
                    and self.peek(1).kind == "num" and self.is_op(")", 2)):
                self.take()
                value = self.take().value
                self.take()
                return ("num", "-" + value)
            e = self.cond()
            self.expect(")")
            return e
        self.i -= 1
        self.fail("unexpected %r" % (self.rest(),))


def parse(text, **options):
    """One expression of the notation (options as Parser's)."""
    return Parser(**options).parse(text)


# ---------------------------------------------------------------- questions
def switched(tree):
    """(slot tree, term) of a switched term (w[k] == 0.0 ? 0.0 : e), the
    zeros written in any form (0, 0.0); None for any other tree."""
    if tree[0] != "cond":
        return None
    _, l, r, a, _b = tree
    if is_zero(r) and is_zero(a):
        return l, tree[4]
    return None


def is_zero(tree):
    return tree[0] == "num" and float(tree[1]) == 0.0


def children(tree):
    kind = tree[0]
    if kind in ("neg", "+", "-", "*", "/", "cond"):
        return tree[1:]
    if kind == "call":
        return tree[2]
    return ()


def reads(tree, kind="t"):
    """The indices of every ('t', k) (or 'w', 'dp') the tree reads, in
    reading order, repeats included."""
    if tree[0] == kind:
        yield tree[1]
    for child in children(tree):
        yield from reads(child, kind)


def literals(tree):
    """The texts of every literal the tree reads, in reading order, repeats
    included."""
    if tree[0] == "num":
        yield tree[1]
    for child in children(tree):
        yield from literals(child)


def evaluate(tree, w, t, functions=None, dp=None):
    """The value of the tree in Python floats: w and t indexable, functions
    name -> Python function for the calls; a division by zero raises."""
    kind = tree[0]
    if kind == "num":
        return float(tree[1])
    if kind == "w":
        return w[tree[1]]
    if kind == "t":
        return t[tree[1]]
    if kind == "dp":
        return dp[tree[1]]
    if kind == "neg":
        return -evaluate(tree[1], w, t, functions, dp)
    if kind == "cond":
        l, r = (evaluate(x, w, t, functions, dp) for x in tree[1:3])
        return evaluate(tree[3] if l == r else tree[4], w, t, functions, dp)
    if kind == "call":
        return functions[tree[1]](*(evaluate(a, w, t, functions, dp) for a in tree[2]))
    a, b = (evaluate(x, w, t, functions, dp) for x in tree[1:3])
    if kind == "+":
        return a + b
    if kind == "-":
        return a - b
    if kind == "*":
        return a * b
    if kind == "/":
        return a / b
    raise NotationError("no value of %r" % (tree,))
