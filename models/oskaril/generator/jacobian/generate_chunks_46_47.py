#!/usr/bin/env python3
"""Writes jacobianchunk46.cpp and jacobianchunk47.cpp, links 46 and 47 of
the network Jacobian chain (modelTemps[12124] to [12623]): row 169 of line
FIMRAS3_VOKUS3_0 (phase 1 imaginary) from column 108 on, then row 170
(phase 2 real) up to the first statements of column 211.

Run from this folder. Statements are data in the model's own notation,
parsed with the expression reader of generate_chunks_37_44.py (imported,
not changed). links_46_47.py holds the statements, checks_46_47.py the
checks, this file writes the links and the table. What they hold:

- the statements whose index and text are fixed (the written-out ones:
  the load factors and load statements, the VOKUS3 products and switched
  couplings, the node-current constants, TIRKOS3's node-current block of
  row 170, the heads of the sums that later links and the assembly read);
- what later links say they read from these two links (READ_LATER), so
  the free positions can be placed where they are read;
- checks: the switched couplings against complex Z Y, the node-current
  constants against the written edge values and against central
  differences of the model's row 170 through the whole torn part, the load
  factors against the row pair they are built from.

- the statements placed between the written-out ones: products of the
  line's series values with switched shunt values (with the sign row 169
  subtracts them with; formed once, where first needed, and reused by the
  later columns and rows), chain sums of at most seven terms, load
  statements; and, for every entry whose last term lies here, the
  statement the assembly forms it with (ENTRIES). Each entry is checked by
  value against central differences of the model's row through the whole
  torn part (shunt switches on and off) and, for the voltage columns, its
  series x shunt products against the model's table (TARGETS).

Row 170's TIRKOS3 node-current entries (170, 9), (170, 10), (170, 15),
(170, 16) take their written-out heads and, from the assembly, products of
the path sums with line TIRKOS3_VIRP_S3_1's series values and one series
value of line FIMRAS3_VOKUS3_0 (as link 45's row 169 does). Not in ENTRIES:
the FIMRAS3 current entries other than (169, 136) and (170, 136); their
statements are the written-out ones.

A link is written only when all 250 of its statements are placed and
checked; otherwise the run fails. The position table
(generated/tables/chunks_46_47.tsv) lists every temporary with its meaning, the
entry it closes and the later readers the layout names.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import oskarilfiles  # noqa: E402
import datafiles  # noqa: E402
oskarilfiles.stops_in_one_line()
from modelgen import cpp  # noqa: E402

from links_46_47 import (DATA, ENTRIES, FIRST, FIXED, GENERATED, LAST, PLACED, READ_LATER, RUNS, chunkRange,
                         emit, parse, reads)
from checks_46_47 import (checkConstants, checkEntries, checkLayout, checkLoadFactors,
                          checkNodeConstantsAgainstModel, checkPathSums, checkSwitched, checkTargets)


# ------------------------------------------------------------------- output
def writeChunk(c, stmts):
    first, last = chunkRange(c)
    if sorted(stmts) != list(range(first, last + 1)):
        raise ValueError("link %d: stores are not %d..%d" % (c, first, last))
    body = [cpp.assign(idx, emit(parse(stmts[idx]))) for idx in range(first, last + 1)]
    chainlinks.write(c, first, last, body, __file__)


def positionsTable():
    rows = []
    for first, last, entries, what in RUNS:
        for idx in range(first, last + 1):
            c = 46 if idx < chunkRange(47)[0] else 47
            if idx in FIXED:
                text, meaning = FIXED[idx]
                state = "fixed"
            elif idx in PLACED:
                text, meaning = PLACED[idx]
                state = "placed"
            else:
                text, meaning, state = "", "%s %s: still to be placed" % (entries, what), "open"
            if idx in READ_LATER:
                meaning += "; read by " + READ_LATER[idx]
            for (r, col), form in sorted(ENTRIES.items()):
                if next(reads(parse(form), 't'), None) == idx:
                    meaning += "; entry (%d, %d) = %s" % (r, col, form)
            rows.append((idx, c, state, meaning, text))
    return rows


def main():
    os.chdir(GENERATED)
    checkLayout()
    checkPathSums()
    checkSwitched()
    checkConstants()
    checkLoadFactors()
    checkNodeConstantsAgainstModel()
    checkEntries()
    if "--tables" in sys.argv[1:]:
        checkTargets()
    done = {}
    for c in (FIRST, LAST):
        first, last = chunkRange(c)
        stmts = {i: (FIXED.get(i) or PLACED.get(i))[0] for i in range(first, last + 1) if i in FIXED or i in PLACED}
        done[c] = len(stmts)
        # A link is written only when every statement is placed.
        if len(stmts) != 250:
            gap = min(i for i in range(first, last + 1) if i not in stmts)
            raise datafiles.missing(gap, "link %d has no statement of T[%d]" % (c, gap))
        writeChunk(c, stmts)
    os.makedirs(DATA, exist_ok=True)
    with oskarilfiles.opened(oskarilfiles.table("chunks_46_47.tsv"), __file__) as f:
        f.write("index\tchunk\tstate\tmeaning\tstatement\n")
        for row in positionsTable():
            f.write("%d\t%d\t%s\t%s\t%s\n" % row)
    for c in (FIRST, LAST):
        print("link %d: %d of 250 statements placed" % (c, done[c]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
