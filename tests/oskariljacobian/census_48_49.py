#!/usr/bin/env python3
"""Census of links 48 and 49 of the network Jacobian chain: a link not
generated yet must be the plain pass-through link; a generated one must
store modelTemps[874 + 250 (c - 1)] .. [874 + 250 c - 1] once each in rising
order, read only the line constants its layout names, hold no switch test,
no checked power or division and no call but the next link, and keep the
written-out statements and constants as the layout gives them. The position
table must name temporaries of the two links only, each once.

Usage: census_48_49.py <models/oskaril/generated/jacobian folder>; exit 0 = pass.
"""
import os
import re
import sys

PASS_THROUGH = """// Link %d of the network Jacobian chain (its temporaries are not generated
// yet).
#include "jacobianchain.h"

int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {
    return chainResult(oskarilJacobianChunk%d(OSKARIL_CHAIN_ARGUMENTS));
}
"""

# Earlier temporaries read, by producer: (first, last of the producer's
# range, number of distinct values or None, lowest and highest read or an
# exact set).
READS = {
    48: [((12, 873), 7, {33, 64, 94, 127, 147, 180, 422}),
         ((1124, 1373), 18, (1259, 1371)), ((1374, 1623), 43, (1375, 1619)),
         ((1624, 1873), 38, (1624, 1796)), ((5874, 6123), 13, (6048, 6119)),
         ((6124, 6373), 8, (6126, 6161)), ((11124, 11373), None, (11274, 11371)),
         ((11374, 11623), None, (11378, 11613)), ((11624, 11873), None, (11627, 11867)),
         ((11874, 12123), None, (11877, 12070)), ((12124, 12373), 0, set()),
         ((12374, 12623), 15, {12465, 12470, 12474, 12479, 12483, 12488, 12490, 12496, 12507,
                               12579, 12580, 12586, 12588, 12600, 12623})],
    49: [((12, 873), 9, {33, 64, 94, 127, 147, 180, 331, 392, 422}),
         ((1124, 1373), 18, (1259, 1371)), ((1374, 1623), 40, (1375, 1603)),
         ((1624, 1873), 0, set()), ((2624, 2873), 21, (2678, 2802)),
         ((5624, 5873), 7, (5805, 5869)), ((5874, 6123), 27, (5877, 6119)),
         ((6124, 6373), 8, (6126, 6161)), ((11124, 11373), 4, {11285, 11332, 11336, 11338}),
         ((11374, 11623), None, (11379, 11621)), ((11624, 11873), None, (11624, 11867)),
         ((11874, 12123), None, (11878, 12123)), ((12124, 12373), None, (12124, 12373)),
         ((12374, 12623), 6, {12375, 12379, 12380, 12387, 12515, 12585}),
         ((12624, 12873), 11, {12705, 12824, 12830, 12835, 12841, 12845, 12850, 12852, 12858,
                               12868, 12871})],
}

EXPECTED = {
    48: {
        "w": set(range(440, 444)) | {1125, 1126, 1127},
        # constant: number of uses
        "constants": {"3.0": 36, "6.0000000000000036": 28, "0.5": 25, "0.1111111111111111": 11,
                      "3.464101615137755": 8, "0.3333333333333333": 4, "0.6666666666666671": 4,
                      "-1.0": 4, "0.4999999999999997": 2, "1.000000000000001": 2,
                      "2.000000000000001": 2, "1.7320508075688776": 2, "0.3849001794597505": 1,
                      "-0.3333333333333333": 1, "-0.8660254037844386": 1, "0.8660254037844383": 1,
                      "1.7320508075688783": 1, "0.5000000000000003": 1},
        "spots": {
            12624: "(((((T[12623] - T[11568]) - T[11571]) - T[11500]) + T[11551]) + T[11554]) + T[11499]",
            12705: "0.4999999999999997 * w[1126]",
            12706: "T[11371] - T[12705]",
            12727: "((T[11904] + T[11944]) + ((((T[94] * T[1407]) * 0.5) * T[12723]) * T[1439])) + ((6.0000000000000036 * T[12507]) * T[1449])",
            12788: "((T[11944] + T[11279]) + T[11449]) + ((((T[64] * T[1584]) * 0.5) * T[12751]) * T[1707])",
            12819: "-1.0 * T[12068]",
            12852: "(T[12847] + T[12851]) + w[1126]",
            12858: "(T[12856] - T[12857]) + w[1125]",
            12868: "w[1125] - T[12586]",
            12872: "(2.000000000000001 * T[12868]) + w[1127]",
            12873: "(w[1126] + T[12869]) + T[12580]",
        },
    },
    49: {
        "w": {1124, 1125, 1126, 1127},
        "constants": {"3.0": 44, "0.5": 30, "6.0000000000000036": 26, "-1.0": 17,
                      "0.1111111111111111": 14, "3.464101615137755": 12, "-0.3333333333333333": 7,
                      "0.6666666666666671": 7, "0.3333333333333333": 2, "0.3849001794597505": 2,
                      "1.7320508075688783": 1, "-0.4999999999999997": 1},
        "spots": {
            12874: "(T[12585] - T[12871]) + w[1127]",
            12875: "1.7320508075688783 * T[12868]",
            12876: "(w[1124] - T[12875]) + T[12705]",
        },
    },
}

STORE = re.compile(r"^    T\[(\d+)\] = (.*);$", re.M)


def census(folder, c, failures):
    first = 874 + 250 * (c - 1)
    last = first + 249
    with open(os.path.join(folder, "jacobianchunk%02d.cpp" % c)) as f:
        text = f.read()
    stores = STORE.findall(text)
    if not stores:
        if text != PASS_THROUGH % (c, c, c + 1):
            failures.append("link %d: neither generated nor the pass-through link" % c)
        return None
    exp = EXPECTED[c]
    idx = [int(i) for i, _ in stores]
    if idx != list(range(first, last + 1)):
        failures.append("link %d: stores are not T[%d] .. T[%d] in order" % (c, first, last))
    body = dict((int(i), e) for i, e in stores)
    for bad, what in (("?", "switch test"), ("checkedPower", "checked power"),
                      ("checkedDivision", "checked division")):
        if bad in text:
            failures.append("link %d: holds a %s" % (c, what))
    calls = re.findall(r"(oskaril\w+)\(", text)
    if calls != ["oskarilJacobianChunk%d" % c, "oskarilJacobianChunk%d" % (c + 1)]:
        failures.append("link %d: calls %s" % (c, calls))
    ws = set(int(s) for s in re.findall(r"w\[(\d+)\]", text))
    if ws != exp["w"]:
        failures.append("link %d: reads w slots %s, expected %s" % (c, sorted(ws), sorted(exp["w"])))
    for i, e in body.items():
        for r in re.findall(r"T\[(\d+)\]", e):
            if int(r) >= i:
                failures.append("link %d: T[%d] reads T[%s]" % (c, i, r))
    read = set(int(r) for e in body.values() for r in re.findall(r"T\[(\d+)\]", e) if int(r) < first)
    covered = set()
    for (lo, hi), count, where in READS[c]:
        got = sorted(r for r in read if lo <= r <= hi)
        covered |= set(got)
        if count is not None and len(got) != count:
            failures.append("link %d: reads %d values of T[%d] .. T[%d], expected %d" % (c, len(got), lo, hi, count))
        if isinstance(where, set):
            if set(got) != where:
                failures.append("link %d: reads %s of T[%d] .. T[%d], expected %s" % (c, got, lo, hi, sorted(where)))
        elif got and (got[0] < where[0] or got[-1] > where[1]):
            failures.append("link %d: reads T[%d] .. T[%d] of T[%d] .. T[%d], expected within T[%d] .. T[%d]"
                            % (c, got[0], got[-1], lo, hi, where[0], where[1]))
    if read - covered:
        failures.append("link %d: reads %s, of no producer it names" % (c, sorted(read - covered)))
    consts = {}
    for e in body.values():
        for k in re.findall(r"(?<![\w\]])(-?\d+\.\d+)", e):
            consts[k] = consts.get(k, 0) + 1
    if consts != exp["constants"]:
        failures.append("link %d: constants %s, expected %s" % (c, consts, exp["constants"]))
    for i, want in exp["spots"].items():
        if body.get(i) != want:
            failures.append("link %d: T[%d] = %s, expected %s" % (c, i, body.get(i), want))
    return body


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    folder = argv[1]
    failures = []
    bodies = {}
    for c in (48, 49):
        bodies[c] = census(folder, c, failures)
    table = os.path.join(folder, "..", "..", "generator", "jacobian", "data", "chunks_48_49.tsv")
    seen = set()
    with open(table) as f:
        head = f.readline().rstrip("\n").split("\t")
        if head != ["index", "chunk", "state", "meaning", "statement"]:
            failures.append("position table: header %s" % head)
        rows = [line.rstrip("\n").split("\t") for line in f]
    for cells in rows:
        if len(cells) != 5:
            failures.append("position table: line %s" % cells)
            continue
        i, c, state, what, stmt = int(cells[0]), int(cells[1]), cells[2], cells[3], cells[4]
        if c not in (48, 49) or not 874 + 250 * (c - 1) <= i < 874 + 250 * c:
            failures.append("position table: T[%d] is not in link %d" % (i, c))
        if i in seen:
            failures.append("position table: T[%d] twice" % i)
        seen.add(i)
        if state not in ("written", "placed", "open") or (state == "open") != (stmt == ""):
            failures.append("position table: T[%d] is %s with statement %r" % (i, state, stmt))
        if not what:
            failures.append("position table: T[%d] has no meaning" % i)
        body = bodies.get(c)
        if body is not None and state != "open":
            want = stmt.replace("t[", "T[")
            if re.sub(r"[() ]", "", body.get(i, "")) != re.sub(r"[() ]", "", want):
                failures.append("position table: T[%d] differs from the link" % i)
        # A last piece that is the load's 3.0 Rm H product alone cannot be the
        # whole entry: its form must add the load statement before it.
        for m in re.finditer(r"last piece: entry \((\d+), (\d+)\)(?: = ([^;]*))?", what):
            if re.match(r"^3\.0 \* (w\[\d+\] \* )?t\[\d+\]$", stmt):
                earlier = [int(k) for k in re.findall(r"t\[(\d+)\]", m.group(3) or "")]
                if not any(12624 <= k < i for k in earlier):
                    failures.append("position table: entry (%s, %s) holds only its last piece T[%d]" % (
                        m.group(1), m.group(2), i))
    if seen != set(range(12624, 13124)):
        failures.append("position table: does not list T[12624] .. T[13123]")
    for msg in failures:
        print("FAIL", msg)
    print("census of links 48 and 49: %s" % ("ok" if not failures else "%d faults" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
