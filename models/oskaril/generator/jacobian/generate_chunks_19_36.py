#!/usr/bin/env python3
"""Writes links 19 to 36 of the network Jacobian chain (jacobianchunk19.cpp
.. jacobianchunk36.cpp, modelTemps[5374] to [9873]) and their position
table chunks_19_36.tsv, from the statements in data/links_19_36.txt (the
notation is described at its top).

Every statement is emitted with full parentheses so the association and
the operand order stay as written; powers and divisions are checked with
the model's operand texts.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402
import oskarilfiles  # noqa: E402
oskarilfiles.stops_in_one_line()

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import cpp, data, expr, paths, tokens  # noqa: E402

GENERATOR = "generate_chunks_19_36.py"
FIRST_LINK, LAST_LINK = 19, 36
STYLE = cpp.Style(negation="bare", negative_literal="bare", integers="double",
                  switch="grouped-term", outer_condition=True)
PARSER = expr.Parser(implicit_product=True, fold_negative=True)


# ---------------------------------------------------------------- texts
# The model's operand texts of a load bus: its positive-sequence parts
# written out, as the model prints them.
def x_text(bus):
    v = "network_QBX.%s.V" % bus
    return ("%s[1, 1].re+(-0.4999999999999998)*%s[2, 1].re-0.8660254037844387*%s[2, 1].im"
            "+0.8660254037844384*%s[3, 1].im-0.5000000000000003*%s[3, 1].re" % (v, v, v, v, v))


def y_text(bus):
    v = "network_QBX.%s.V" % bus
    return ("%s[1, 1].im+0.8660254037844387*%s[2, 1].re-0.4999999999999998*%s[2, 1].im"
            "-0.8660254037844384*%s[3, 1].re-0.5000000000000003*%s[3, 1].im" % (v, v, v, v, v))


def b_text(bus):
    return ("(0.3333333333333333*(" + x_text(bus) + "))^2+(0.3333333333333333*("
            + y_text(bus) + "))^2")


def stored(text):
    # The model keeps an operand text of more than 400 characters as its
    # first 397 characters and "...".
    return text if len(text) <= 400 else text[:397] + "..."


def long_text(key):
    kind, _, rest = key.partition(":")
    if kind == "B":
        return stored(b_text(rest))
    if kind == "r":
        return stored("(" + b_text(rest))
    if kind == "D":
        x, y = x_text(rest), y_text(rest)
        return stored("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))")
    if kind == "N":
        load, bus = rest.split(":")
        return stored("0.012345679012345678*((" + load + ".pQ_Load_base.Po_eff*((" + b_text(bus))
    raise UnknownText(key)


class UnknownText(ValueError):
    """An operand text "@kind:..." of a kind the generator has no text for."""


def operand_text(arg):
    text = arg[1]
    return long_text(text[1:]) if text.startswith("@") else text


# ---------------------------------------------------------------- data
def read_data(path):
    """(statements, meanings): index -> tree and index -> the statement as
    written (blanks collapsed), from the data file's name tables and link
    blocks."""
    tables, statements, meanings = {}, {}, {}
    table = block = None
    for number, raw in enumerate(paths.read(path).split("\n"), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = datafiles.place(path, number)
        try:
            words = line.split()
            if words[0] == "names":
                table, block = tables.setdefault(words[1], {}), None
            elif words[0] == "links":
                table, block = None, {"bare": False, "uses": []}
            elif line == "bare indices":
                block["bare"] = True
            elif words[0] == "use":
                first, last = map(int, words[3].split("-"))
                block["uses"].append((first, last, tables[words[1]]))
            elif table is not None:
                name, _, value = line.partition("=")
                table[name.strip()] = value.strip()
            else:
                lhs, _, rhs = line.partition("=")
                k = int(lhs.strip().strip("[]"))
                rhs = rhs.strip()
                if block["bare"]:
                    rhs = tokens.bare_indices(rhs)
                names = {}
                for first, last, table_names in block["uses"]:
                    if first <= k <= last:
                        names.update(table_names)
                if k in statements:
                    raise data.DataError(where, "temporary %d twice" % k)
                meanings[k] = re.sub(r"\s+", " ", rhs)
                try:
                    statements[k] = PARSER.parse(tokens.substitute(rhs, names))
                except ValueError as err:
                    raise data.DataError(where, "%d: %s" % (k, err)) from None
        except data.DataError:
            raise
        except (ValueError, KeyError, IndexError, TypeError) as err:
            # a header, a use or a statement the reader cannot take apart
            raise data.DataError(where, "cannot read %r (%s: %s)" % (line, type(err).__name__, err)) from None
    return statements, meanings


# ---------------------------------------------------------------- links
def statement_body(k, tree):
    """T[k] = ...; sw(f, e) is e switched by slot f, pow and div checked
    with their operand texts (taken into locals in evaluation order)."""
    block = cpp.CheckedBlock(STYLE)

    def lower(node):
        if node[0] == "call":
            name, args = node[1], node[2]
            if name == "sw":
                return ("cond", lower(args[0]), ("num", "0.0"), ("num", "0.0"), lower(args[1]))
            if name in ("pow", "div"):
                base, other = lower(args[0]), lower(args[1])
                return block.checked(name, base, operand_text(args[2]), other, operand_text(args[3]))
            raise ValueError("T[%d]: no function %s" % (k, name))
        if node[0] in ("neg", "+", "-", "*", "/"):
            return (node[0],) + tuple(lower(child) for child in node[1:])
        return node
    return block.body(k, lower(tree))


def main(argv):
    statements, meanings = read_data(datafiles.checked(paths.jacobian_data("links_19_36.txt"), datafiles.INDEX_ONLY))
    wanted = [int(a) for a in argv[1:]] or range(FIRST_LINK, LAST_LINK + 1)
    rows = ["index\tchunk\tmeaning"]
    for c in range(FIRST_LINK, LAST_LINK + 1):
        first, last = cpp.chain_range(c)
        mine = sorted(k for k in statements if first <= k <= last)
        if mine != list(range(first, last + 1)):
            missing = sorted(set(range(first, last + 1)) - set(mine))
            raise datafiles.missing(missing[0], "link %d has no statement of T[%d]" % (c, missing[0]))
        rows += ["%d\t%d\t%s" % (k, c, meanings[k]) for k in mine]
        if c in wanted:
            body = []
            for k in mine:
                try:
                    body += statement_body(k, statements[k])
                except UnknownText as e:
                    raise datafiles.stop(k, "T[%d]: no operand text %s" % (k, e)) from None
            chainlinks.write(c, first, last, body, __file__)
            print("wrote jacobianchunk%02d.cpp" % c)
    outside = [k for k in statements if not cpp.chain_range(FIRST_LINK)[0] <= k <= cpp.chain_range(LAST_LINK)[1]]
    if outside:
        raise datafiles.stop(min(outside), "T[%d] lies outside links %d to %d" % (min(outside), FIRST_LINK, LAST_LINK))
    oskarilfiles.write(oskarilfiles.table("chunks_19_36.tsv"), "\n".join(rows) + "\n", __file__)


if __name__ == "__main__":
    main(sys.argv)
