"""The links of the network Jacobian chain as data. A link generator hands
its body (assignments and blocks, modelgen.cpp) to write(), which prints
the link's C++ from it and keeps the same assignments, one a line, in the
table generated/tables/links/linkNN.tsv; a later generator takes what an
earlier link computes from statements(), never from the link's C++."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "generator"))
from modelgen import cpp, paths  # noqa: E402

import oskarilfiles  # noqa: E402

HEADER = "target\tright-hand side"


def table_path(link):
    return oskarilfiles.table(os.path.join("links", "link%02d.tsv" % link))


def write(link, first, last, body, generator_file):
    """Writes link `link` (modelTemps[first] to [last]) from its body, and
    its assignments' table."""
    name = os.path.basename(generator_file)
    oskarilfiles.write(paths.chunk_file(link),
                       cpp.chunk_source(name, link, first, last, cpp.body_lines(body)), generator_file)
    rows = [HEADER]
    for a in cpp.assignments(body):
        rows.append("%s\t%s" % (a.local if a.local is not None else "T[%d]" % a.index, a.rhs))
    oskarilfiles.write(table_path(link), "\n".join(rows) + "\n", generator_file)


_READ = {}


def statements(link):
    """The assignments of link `link` in the order they run (Assignment:
    local name or temporary index, and the right-hand side's C++ text)."""
    if link not in _READ:
        path = table_path(link)
        lines = oskarilfiles.read_table(path)
        if lines[0] != HEADER:
            raise ValueError("%s: not a table of a link's assignments" % path)
        out = []
        for number, line in enumerate(lines[1:], 3):
            if not line:
                continue
            target, rhs = line.split("\t")
            if target.startswith("T[") and target.endswith("]"):
                out.append(cpp.assign(int(target[2:-1]), rhs))
            elif target.isidentifier():
                out.append(cpp.assign_local(target, rhs))
            else:
                raise ValueError("%s:%d: no target %r" % (path, number, target))
        _READ[link] = out
    return _READ[link]


def temporaries(links):
    """index -> right-hand side of every temporary the given links store."""
    return {a.index: a.rhs for c in links for a in statements(c) if a.index is not None}
