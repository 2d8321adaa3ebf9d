"""The tokens of the statement notation, one tokenizer for every generator.

The notation is the model's own arithmetic over its slots and temporaries:
w[12] (a w slot), t[874] or T[874] (a chain temporary, also written [874]),
dp[3] (a parameter), literals as the model prints them (2, 0.5, 1.5e-05),
names (line and load quantities, locals, functions), quoted texts, and the
operators + - * / ( ) , == = ? :. The typographic signs × · − read as * and -.
"""
import re
from collections import namedtuple

# kind: 'num' (text as written), 'ref' (slot kind and index), 'str' (text
# between the quotes), 'name', 'op'; end: the offset after the token.
Token = namedtuple("Token", "kind value end")

_TOKEN = re.compile(r"""\s*(?:
    (?P<num>\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)
  | (?P<ref>(?P<refkind>w|t|T|dp)?\[(?P<index>\d+)\])
  | (?P<str>"(?:[^"\\]|\\.)*")
  | (?P<name>[A-Za-z_][A-Za-z_0-9']*)
  | (?P<op>==|[-+*/()?:,=×·−]))""", re.X)

_SIGNS = {"×": "*", "·": "*", "−": "-"}
_REF_KIND = {None: "t", "t": "t", "T": "t", "w": "w", "dp": "dp"}


class NotationError(ValueError):
    """A statement that the notation cannot read, with its text."""


def tokenize(text):
    """The tokens of text; a NotationError names the first place that is no
    token."""
    out, pos, text = [], 0, text.rstrip()
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m or m.end() == pos:
            raise NotationError("cannot read %r at %d" % (text, pos))
        pos = m.end()
        if m.group("num"):
            out.append(Token("num", m.group("num"), pos))
        elif m.group("ref"):
            out.append(Token("ref", (_REF_KIND[m.group("refkind")], int(m.group("index"))), pos))
        elif m.group("str"):
            out.append(Token("str", m.group("str")[1:-1], pos))
        elif m.group("name"):
            out.append(Token("name", m.group("name"), pos))
        else:
            out.append(Token("op", _SIGNS.get(m.group("op"), m.group("op")), pos))
    return out


def bare_indices(text):
    """Statement lists that write temporaries as bare numbers: every integer
    of two or more digits that is not part of a decimal, a slot or a name
    becomes [n]."""
    return re.sub(r'(?<![\w.\[])(\d{2,})(?![\w.\]])', r'[\1]', text)


def substitute(text, names):
    """Replaces every name of `names` (name -> notation text) in text, a
    replacement with a space in parentheses; quoted texts stay as written."""
    if not names:
        return text
    keys = sorted(names, key=len, reverse=True)
    pattern = re.compile(r"(?<![\w'\[])(" + "|".join(re.escape(n) for n in keys) + r")(?![\w'\[])")

    def one(m):
        value = names[m.group(1)]
        return "(" + value + ")" if " " in value else value
    parts = re.split(r'("[^"]*")', text)
    return "".join(p if p.startswith('"') else pattern.sub(one, p) for p in parts)
