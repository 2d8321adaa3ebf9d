#!/usr/bin/env python3
"""Writes jacobianchunk48.cpp and jacobianchunk49.cpp, links 48 and 49 of the
network Jacobian chain (modelTemps[12624] to [13123]): the end of row 170 and
most of row 171, the phase-2 rows of line FIMRAS3_VOKUS3_0.

Run from this folder. Statements are data in the model's own notation
(t[k], w[s]), parsed with the links 37 to 49 generator's reader. Three kinds:

- transcribed statements, kept as they stand;
- layout statements of a load column (the product of the load factor with
  the column's direction value, the 3.0 x H product, the load statement),
  formed from the bus's (K, G, H) triple;
- chain sums: products of a series value of the line with a switched shunt
  value of a line whose balance reaches FIMRAS3. Which products an entry
  needs is the region rule of the line's rows: the derivative by a voltage
  of bus B holds -Z K_B, K_B the switched shunt admittances of the lines at
  B (checked here against mixed differences of the model's own row). A
  chain sum is filled from the temporaries of the earlier links that hold
  exactly one such product; what a column still lacks is left to the
  assembly (at most six terms) and written to the position table.

A link is written only when all 250 of its statements are known and every
column's products add up; otherwise the run fails and says what is missing.
Also writes generated/tables/chunks_48_49.tsv (index, meaning, entry reads).
links_48_49.py holds the statements and layouts, checks_48_49.py their
checks against the model; this file writes the links and the table.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402
import oskarilfiles  # noqa: E402
oskarilfiles.stops_in_one_line()
from modelgen import cpp  # noqa: E402

from links_48_49 import (DATA, GENERATED, LINK48_FIXED, LINK49_FIXED, WRITTEN_ENTRIES, buildLinks,
                         chunkRange, emit, entryPieces, groupsRow170, groupsRow170Far, groupsRow171,
                         hespos170, parse, pathSums, reads)
from checks_48_49 import (checkEntries, checkLinePieces, checkLoadParts, checkRegionRule, checkWrittenColumns)


# ---------------------------------------------------------------- output
def writeChunk(c, stmts):
    first, last = chunkRange(c)
    if sorted(stmts) != list(range(first, last + 1)):
        raise ValueError("link %d: stores are not %d..%d" % (c, first, last))
    body = []
    for idx in range(first, last + 1):
        tree = parse(stmts[idx])
        for r in reads(tree, 't'):
            if r >= idx:
                raise ValueError("t[%d] reads t[%d]" % (idx, r))
        body.append(cpp.assign(idx, emit(tree)))
    chainlinks.write(c, first, last, body, __file__)


# What the temporaries of the two links hold, by range: (first, last, text).
RANGES = [
    (12624, 12624, "row 170, column 211: last piece"),
    (12625, 12704, None),
    (12705, 12706, "HESPOS3 row 170: 0.4999999999999997 Rm and s_170 (the piece of (170, 295), (170, 297), (170, 301), (170, 303)); t[12705] also of (171, 201), (173, 201)"),
    (12707, 12708, "HESPOS3 row-170 load factor"),
    (12709, 12720, None),
    (12721, 12723, "M_OKUS3 row 170: chain head of columns 311 and 321; load factor"),
    (12724, 12818, None),
    (12819, 12850, "row 171: TIRKOS3 path sums S1 to S6 and their partial sums (NOLKAS3 entries)"),
    (12836, 12867, "row 171: path sums through line TIRKOS3_VIRP_S3_1; t[12852], t[12858] the TIRKOS3 pair; pieces of (171, 9), (171, 10), (171, 15), (171, 16)"),
    (12868, 12876, "row 171: line-constant pieces (y_171 = t[12868]; node-current entries)"),
    (12877, 13123, None),
]


def roleOf(idx, groups):
    for row, col, first, temps, _ in groups:
        if first <= idx < first + len(temps):
            return "row %d, column %d" % (row, col)
    for first, last, text in RANGES:
        if first <= idx <= last and text:
            return text
    return None


WRITTEN_COLUMNS = [(170, 212, 12625, 12629), (170, 215, 12640, 12649), (170, 294, 12709, 12710),
                   (170, 296, 12711, 12712), (170, 298, 12713, 12714), (170, 299, 12715, 12716),
                   (170, 300, 12717, 12718), (170, 302, 12719, 12720), (170, 311, 12724, 12726),
                   (170, 329, 12743, 12747), (170, 330, 12748, 12758), (170, 338, 12766, 12771),
                   (170, 339, 12772, 12775), (170, 340, 12776, 12779), (170, 345, 12795, 12800),
                   (170, 346, 12801, 12804), (171, 101, 12877, 12884), (171, 108, 12885, 12894),
                   (171, 222, 13053, 13053), (171, 223, 13054, 13054), (171, 294, 13067, 13072),
                   (171, 311, 13086, 13091), (171, 329, 13108, 13112), (171, 330, 13113, 13123),
                   (171, 188, 12945, 12945), (171, 194, 12946, 12946), (171, 195, 12947, 12947),
                   (171, 196, 12948, 12948)]


def positions(stmts, entries, groups):
    """index, link, state (written: as the layout writes it; placed: its
    chain terms chosen here; open), meaning, statement."""
    written = set(LINK48_FIXED) | set(LINK49_FIXED) | set(pathSums()) | set(hespos170())
    lasts = {}
    for (r, col), (last, asm) in entries.items():
        # Every piece the entry adds, not only the last one: the load
        # columns' entries begin in statements before their last piece.
        pieces = entryPieces(r, col, last)
        text = "entry (%d, %d)" % (r, col)
        if pieces != [(1.0, last)] or asm:
            form = ""
            for n, (c, i) in enumerate(pieces):
                piece = "this" if i == last else "t[%d]" % i
                if c not in (1.0, -1.0):
                    piece = "%r * %s" % (abs(c), piece)
                form += ("-" if c < 0 else "") + piece if n == 0 else (" - " if c < 0 else " + ") + piece
            text += " = " + form + "".join((" + " if sg > 0 else " - ") + t for sg, t in asm)
        lasts.setdefault(last, []).append(text)
    out = []
    for idx in range(12624, 13124):
        what = roleOf(idx, groups)
        if what is None:
            for r, col, a, b in WRITTEN_COLUMNS:
                if a <= idx <= b:
                    what = "row %d, column %d" % (r, col)
        what = what or "row 170 or 171"
        if idx in lasts:
            what += "; last piece: " + "; ".join(lasts[idx])
        state = "written" if idx in written else ("placed" if idx in stmts else "open")
        out.append((idx, 48 if idx < 12874 else 49, state, what, stmts.get(idx, "")))
    return out


def main():
    checkWrittenColumns()
    checkLinePieces()
    checkRegionRule({(170, c) for c in (212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 224, 225,
                                        294, 296, 298, 299, 300, 302, 311, 314, 315, 316, 320, 321,
                                        330, 337, 343, 344, 349, 350)} |
                    {(171, c) for c in (101, 108, 110, 111, 112, 114, 115, 116, 117, 118, 120, 121,
                                        206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217,
                                        218, 219, 220, 221, 224, 225, 294, 296, 298, 299, 300, 302,
                                        311, 314, 315, 316, 320, 321)})
    stmts, entries, open_ = buildLinks(report=True)
    checkLoadParts(stmts, entries)
    checked = checkEntries(stmts, entries) | checkEntries(stmts, entries, seed=48)
    groups = groupsRow170() + groupsRow170Far() + groupsRow171()
    # A link is written only when every statement is known and every entry
    # whose last term it holds has been checked against the model; else the
    # run fails and names what is missing.
    for c in (48, 49):
        first, last = chunkRange(c)
        done = all(i in stmts for i in range(first, last + 1))
        ends = {key: lastPiece for key, (lastPiece, _) in entries.items()}
        ends.update({(r, col): lastPiece for r, col, lastPiece in WRITTEN_ENTRIES})
        unchecked = sorted(key for key, lastPiece in ends.items()
                           if first <= lastPiece <= last and key not in checked)
        print("link %d: %d entries checked against the model%s" % (
            c, sum(1 for key in checked if first <= entries[key][0] <= last),
            "; not yet: %s" % unchecked if unchecked else ""))
        if not done:
            gap = next(i for i in range(first, last + 1) if i not in stmts)
            raise datafiles.missing(gap, "link %d has no statement of T[%d]" % (c, gap))
        if unchecked:
            raise datafiles.entry_stop("link %d: entries not checked: %s" % (c, unchecked),
                                       [ends[key] for key in unchecked])
        writeChunk(c, {i: stmts[i] for i in range(first, last + 1)})
    os.makedirs(DATA, exist_ok=True)
    with oskarilfiles.opened(oskarilfiles.table("chunks_48_49.tsv"), __file__) as f:
        f.write("index\tchunk\tstate\tmeaning\tstatement\n")
        for row in positions(stmts, entries, groups):
            f.write("%d\t%d\t%s\t%s\t%s\n" % row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
