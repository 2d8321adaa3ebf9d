"""The links of the network Jacobian chain as data. A link generator hands
its body (assignments and blocks, modelgen.cpp) to write(), which prints
the link's C++ from it and keeps the same assignments, one a line, in the
table generated/tables/links/linkNN.tsv; a later generator takes what an
earlier link computes from statements(), never from the link's C++."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "generator"))
from modelgen import cpp, paths  # noqa: E402

import oskarilfiles  # noqa: E402

HEADER = "target\tright-hand side"


def table_path(link):
    return oskarilfiles.table(os.path.join("links", "link%02d.tsv" % link))


def table_rows(body):
    """A body one assignment a line (target, tab, right-hand side), a
    block between lines '{' and '}'."""
    rows = []
    for item in body:
        if isinstance(item, list):
            rows += ["{"] + table_rows(item) + ["}"]
        else:
            rows.append("%s\t%s" % (item.local if item.local is not None else "T[%d]" % item.index, item.rhs))
    return rows


def write(link, first, last, body, generator_file):
    """Writes link `link` (modelTemps[first] to [last]) from its body, and
    its assignments' table."""
    name = os.path.basename(generator_file)
    oskarilfiles.write(paths.chunk_file(link),
                       cpp.chunk_source(name, link, first, last, cpp.body_lines(body)), generator_file)
    oskarilfiles.write(table_path(link), "\n".join([HEADER] + table_rows(body)) + "\n", generator_file)
    give(link, body)


_READ = {}


def give(link, body):
    """Makes `body` what this run takes as link `link`: a generator whose
    checks read its own links gives them before it checks, so that it never
    reads what it wrote before."""
    _READ[link] = body


def body(link):
    """The body of link `link` as its generator gave it: assignments
    (modelgen.cpp.Assignment: local name or temporary index, and the
    right-hand side's C++ text) and blocks (lists of them)."""
    if link not in _READ:
        path = table_path(link)
        lines = oskarilfiles.read_table(path)
        if lines[0] != HEADER:
            raise ValueError("%s: not a table of a link's assignments" % path)
        out = [[]]
        for number, line in enumerate(lines[1:], 3):
            if line == "{":
                out.append([])
            elif line == "}" and len(out) > 1:
                block = out.pop()
                out[-1].append(block)
            elif line:
                target, rhs = line.split("\t")
                if target.startswith("T[") and target.endswith("]"):
                    out[-1].append(cpp.assign(int(target[2:-1]), rhs))
                elif target.isidentifier():
                    out[-1].append(cpp.assign_local(target, rhs))
                else:
                    raise ValueError("%s:%d: no target %r" % (path, number, target))
        if len(out) != 1:
            raise ValueError("%s: a block is not closed" % path)
        _READ[link] = out[0]
    return _READ[link]


def statements(link):
    """Every assignment of link `link` in the order they run."""
    return cpp.assignments(body(link))


def temporaries(links):
    """index -> right-hand side of every temporary the given links store."""
    return {a.index: a.rhs for c in links for a in statements(c) if a.index is not None}


def plain_temporaries(links):
    """index -> right-hand side of the temporaries the given links store
    outside a block (a checked power or division's store is in one)."""
    return {a.index: a.rhs for c in links for a in body(c)
            if not isinstance(a, list) and a.index is not None}


def trees(links, parse):
    """index -> tree (by parse, of the text in the notation: t[k] for a
    temporary) of the temporaries the given links store outside a block,
    and (kind, base or numerator, exponent or divisor, factor or None) of
    those a checked power or division block stores."""
    def tree(text):
        return parse(text.replace("T[", "t["))

    out = {}
    for c in links:
        for item in body(c):
            if not isinstance(item, list):
                if item.index is not None:
                    out[item.index] = tree(item.rhs)
                continue
            checked = checked_block(item)
            if checked is not None:
                index, kind, a, b, factor = checked
                out[index] = (kind, tree(a), tree(b), tree(factor) if factor else None)
    return out


def checked_block(block):
    """(index, 'pow' or 'div', base or numerator, exponent or divisor,
    factor or None) of a block of one checked power or division (a1, b2,
    the call into p3, q3 or r3, the store reading it, perhaps times a
    factor); None for another block."""
    if len(block) != 4 or [a.local for a in block[:2]] != ["a1", "b2"] or block[3].index is None:
        return None
    call = re.fullmatch(r"[pqr]3", block[2].local or "") and \
        re.match(r"(checkedPower|checkedDivision)\(.*\)$", block[2].rhs)
    stored = re.fullmatch(r"[pqr]3(?: \* (.*))?", block[3].rhs)
    if not call or not stored:
        return None
    kind = "pow" if call.group(1) == "checkedPower" else "div"
    return block[3].index, kind, block[0].rhs, block[1].rhs, stored.group(1)
