#!/usr/bin/env python3
"""Writes jacobianchunk37.cpp .. jacobianchunk44.cpp, links 37 to 44 of the
network Jacobian chain (modelTemps[9874] to [11873]).

The statements are built by the modules links_37_38, links_39,
links_40_41, links_42_43 and links_44, each reading on from the one before,
and checked against the model's rows there and in checks_43_44. Transcribed
statements are kept in the model's own notation (link 44's tables in
data/links_37_44.txt) and read by the shared library; the rest are derived
and placed by a small scheduler around the fixed ones (each item goes where it is first
needed, the inputs of a fixed statement are drawn forward when its index
comes near):

- line runs (links 37, 38): the series-branch equation of each line, the
  derivative through the p-end current Y (Vp + Vn) - In and the direct term
  Z Y Vp;
- rows 156 and 157 of line VOKUS3_ZAVUNS3_0 (links 38, 39): its n-end
  current is the torn balance at ZAVUNS3, so a voltage component of a bus
  sees -Z Y_L of every line L whose balance it passes, plus the load terms
  of the loads whose solved current components (I[2].re with weight
  6.0000000000000036, I[1].im with 3.0) reach the row;
- the ZAVUND load block (link 39) with its checked powers and divisions and
  the model's operand texts.

Also writes the position table of the temporaries (generated/tables/chunks_37_44.tsv):
meaning, and for the last temporary of an entry the entry's form.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import oskarilfiles  # noqa: E402
oskarilfiles.stops_in_one_line()

# Besides its own names: those that the later generators reach through it
# (DATA, GENERATED, parse, emit, evalTree, link44Fixed, ...).
from links_37_38 import (DATA, EXTRA_ENTRIES, FIRST, GENERATED, LAST, STYLE, cToPython, chunk37, chunkRange,
                         emit, finishChunk38, parse, reads, toTree)
from links_39 import checkLinks39And40, finishChunk39
from links_40_41 import finishChunk40, finishChunk41
from links_42_43 import RUN_E_PRODUCTS, checkLink43Blocks, evalTree, finishChunk42
from links_44 import LINK44_SUMS, finishChunk43, finishChunk44, link44Fixed, link44RuleColumns
from checks_43_44 import (checkLink43Gorpas, checkLink43Mirror, checkLink43Shunts, checkLink44Col215,
                          checkLink44DwekasFull, checkLink44DwekasProducts, checkLink44Fimras,
                          checkLink44Full, checkLink44Gorpas, checkLink44Loads, checkLink44Switched,
                          checkLink44Vokus)
from modelgen import cpp, paths  # noqa: E402


# ---------------------------------------------------------------- output
def emitChecked(idx, tree):
    """A checked power or division: operands into locals, then the call
    with the model's operand texts, times the statement's factor if any."""
    _, kind, a, aText, b, bText, mul = tree
    block = cpp.CheckedBlock(STYLE, result={"pow": "r", "div": "r"})
    r = block.checked("pow" if kind == "pow" else "div", toTree(a), aText, toTree(b), bText)
    rhs = r[1] if mul is None else r[1] + " * " + emit(mul)
    return [block.locals + [cpp.assign(idx, rhs)]]


def chunkBody(c, stmts):
    first, last = chunkRange(c)
    if [s[0] for s in stmts] != list(range(first, last + 1)):
        raise ValueError("chunk %d: stores are not %d..%d" % (c, first, last))
    body = []
    for idx, tree, _ in stmts:
        for r in reads(tree, 't'):
            if r >= idx:
                raise ValueError("t[%d] reads t[%d]" % (idx, r))
        body += emitChecked(idx, tree) if tree[0] == 'check' else [cpp.assign(idx, emit(tree))]
    return body


def main():
    # The links are built first; the checks read them from here.
    generated = {37: chunk37, 38: finishChunk38, 39: finishChunk39, 40: finishChunk40, 41: finishChunk41,
                 42: finishChunk42, 43: finishChunk43, 44: finishChunk44}
    built = {}
    for c in range(FIRST, LAST + 1):
        stmts, meanings = generated[c]()
        built[c] = chunkBody(c, stmts), meanings
        chainlinks.give(c, built[c][0])
    checkLink43Blocks()
    checkLink43Mirror()
    checkLink43Shunts()
    checkLink43Gorpas()
    checkLink44Loads()
    checkLink44Switched()
    checkLink44Gorpas()
    checkLink44Fimras()
    checkLink44Full()
    checkLink44DwekasProducts()
    checkLink44Col215()
    checkLink44DwekasFull()
    checkLink44Vokus()
    table = []
    for c in range(FIRST, LAST + 1):
        body, meanings = built[c]
        chainlinks.write(c, chunkRange(c)[0], chunkRange(c)[1], body, __file__)
        for idx in sorted(meanings):
            table.append((idx, c, meanings[idx]))
    for i, (idx, c, what) in enumerate(table):
        if idx in EXTRA_ENTRIES:
            joiner = ", " if "; entries " in what else "; entries "
            table[i] = (idx, c, what + joiner + ", ".join(EXTRA_ENTRIES[idx]))
    rows = ["index\tchunk\tmeaning"] + ["%d\t%d\t%s" % row for row in table]
    oskarilfiles.write(oskarilfiles.table("chunks_37_44.tsv"), "\n".join(rows) + "\n", __file__)
    n = checkLinks39And40(table)
    print("rows 156 to 161: %d entries checked against the model" % n)


if __name__ == "__main__":
    sys.exit(main())
