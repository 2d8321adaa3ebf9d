#!/usr/bin/env python3
"""Census of links 46 and 47 of the network Jacobian chain: reads the two
generated chunk sources and checks each against its make-up (250 stores in
rising order, slots and earlier temporaries read, switch tests, no calls
but the next link, the written-out statements). A link not generated yet
must be the bare pass-through link.

Usage: census_46_47.py <models/oskaril/generated/jacobian folder>; exit 0 = pass.
"""
import os
import re
import sys

EXPECTED = {
    46: {
        'w': {1100} | set(range(1124, 1132)),
        'flags': {1100: 3},
        # producer ranges of the earlier temporaries it may read
        'earlier': [(33, 873), (979, 1474), (2667, 2798), (4786, 4804), (5835, 6161), (11270, 12123)],
    },
    47: {
        'w': set(range(440, 444)) | set(range(1124, 1128)),
        'flags': {},
        'earlier': [(33, 873), (1407, 1796), (2678, 2802), (5805, 6003), (11272, 12373)],
    },
}

# Written-out statements (the model's notation; compared without the
# parentheses of the left-to-right grouping, which is checked separately).
SPOTS = {
    12124: "w[1125] * t[979]",
    12126: "t[12121] - t[12122] - t[12123] - t[12124] - t[11442] - t[11438] - t[12125]",
    12129: "-0.3333333333333333 * t[12127] - 0.6666666666666671 * t[12128]",
    12130: "t[392] * t[2688] * 0.5 * t[12129] * t[2686]",
    12187: "-0.4999999999999997 * w[1125] - w[1127]",
    12194: "w[1100] == 0.0 ? 0.0 : -w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1131] + w[1127] * w[1130]"
           " + w[1126] * w[1129] + w[1127] * w[1128]",
    12199: "w[1100] == 0.0 ? 0.0 : -w[1124] * w[1129] + w[1125] * w[1128] + w[1126] * w[1131] + w[1127] * w[1130]"
           " + w[1126] * w[1131] + w[1127] * w[1130]",
    12326: "w[1100] == 0.0 ? 0.0 : -w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1129] + w[1127] * w[1128]"
           " + w[1126] * w[1131] + w[1127] * w[1130]",
    12339: "t[11270] - t[11376]",
    12391: "t[33] * t[1543] * 0.5 * t[12390] + 6.0000000000000036 * t[12090] * t[1555] + 3.0 * t[12084] * t[1560]"
           " - t[12049] * t[1561]",
    12490: "t[12485] + t[12489] - w[1127]",
    12496: "t[12494] - t[12495] + w[1124]",
    12507: "t[12506] + w[1124]",
    12510: "t[12508] - t[12509] - w[1127]",
    12512: "2.000000000000001 * t[12507] + w[1126]",
    12516: "t[12025] - 1.7320508075688783 * t[12507] - t[12515]",
    12579: "-0.4999999999999997 * w[1126] - w[1124]",
    12580: "0.5000000000000003 * w[1126]",
    12585: "0.8660254037844383 * w[1126]",
    12586: "0.8660254037844386 * w[1126]",
    12497: "0.8660254037844383 * t[12490] - 1.000000000000001 * t[12496] - t[12491] - t[12492]",
    12503: "0.4999999999999997 * t[12490] - 1.7320508075688783 * t[12496] - t[12501] + t[12502]",
    12505: "1.7320508075688776 * t[12496] + 0.5000000000000003 * t[12490] - t[12501] + t[12502]",
    12401: "t[12398] + t[12399] + 3.0 * t[12400] - t[11918] - t[11338] - t[11435] - t[12373]",
    12603: "t[180] * t[11613] * 0.1111111111111111 * t[12601] - 3.464101615137755 * t[12579] * t[11621] - t[12602]"
           " - t[11664]",
}

# Line products whose place the written-out statements of rows 171 to 173
# fix by reading them (series value x switched shunt value of one line).
READ_LATER = {
    12139: "w[1124] * t[5881]",   # Rs Bm, DWEKAS3_GURTES3_1
    12143: "w[1124] * t[5879]",   # Rs Bs, DWEKAS3_GURTES3_1
    12152: "w[1126] * t[2711]",   # Rm Bm, R_VEMS3_DWEKAS3_1
    12153: "w[1126] * t[2714]",   # Rm Bs, R_VEMS3_DWEKAS3_1
    12157: "w[1124] * t[2711]",   # Rs Bm, R_VEMS3_DWEKAS3_1
    12168: "w[1124] * t[2714]",   # Rs Bs, R_VEMS3_DWEKAS3_1
    12175: "w[1125] * t[2671]",   # Xs -Bs, R_VEMS3_DWEKAS3_1
    12176: "w[1125] * t[983]",    # Xs -Bs, VELTUS3_R_VEMS3_1
    12218: "w[1125] * t[11588]",  # Xs -Bs, GORPAS3_FIMRAS3_0
    12219: "w[1125] * t[4800]",   # Xs -Bs, DWEKAS3_GORPAS3_1
    12220: "w[1125] * t[11585]",  # Xs -Bs, GORPAS3_FIMRAS3_1
}

PASS_THROUGH = ("// Link %d of the network Jacobian chain (its temporaries are not generated\n"
                "// yet).\n"
                '#include "jacobianchain.h"\n'
                "\n"
                "int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {\n"
                "    return chainResult(oskarilJacobianChunk%d(OSKARIL_CHAIN_ARGUMENTS));\n"
                "}\n")


def fail(msg):
    print("census_46_47: " + msg)
    sys.exit(1)


def bare(text):
    return re.sub(r"\s+", " ", text.replace("(", "").replace(")", "").replace("T[", "t[")).strip()


def leftToRight(rhs):
    """A chain a op b op c must be written ((a op b) op c): no closing
    parenthesis may be followed by an opening one on the same level's
    right operand of + or -."""
    return not re.search(r"[-+] \((?:T|w)\[\d+\] [-+]", rhs)


def census(folder, c):
    first = 874 + 250 * (c - 1)
    path = os.path.join(folder, "jacobianchunk%02d.cpp" % c)
    with open(path) as f:
        src = f.read()
    if "double* const T" not in src:
        if src != PASS_THROUGH % (c, c, c + 1):
            fail("link %d is neither generated nor the pass-through link" % c)
        return "pass-through"
    exp = EXPECTED[c]
    stores = re.findall(r"^    T\[(\d+)\] = (.*);$", src, re.M)
    idxs = [int(i) for i, _ in stores]
    if idxs != list(range(first, first + 250)):
        fail("link %d: stores are not t[%d] to t[%d] in rising order" % (c, first, first + 249))
    calls = re.findall(r"\b(oskaril\w+|checked\w+|divisionByZero)\s*\(", src)
    if calls != ["oskarilJacobianChunk%d" % c, "oskarilJacobianChunk%d" % (c + 1)]:
        fail("link %d: calls %r" % (c, calls))
    flags = {}
    for i, rhs in stores:
        i = int(i)
        for s in re.findall(r"w\[(\d+)\]", rhs):
            if int(s) not in exp['w']:
                fail("link %d: t[%d] reads w[%s]" % (c, i, s))
        for s in re.findall(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : ", rhs):
            flags[int(s)] = flags.get(int(s), 0) + 1
        if rhs.count("==") != len(re.findall(r"\(w\[\d+\] == 0\.0 \? 0\.0 : ", rhs)):
            fail("link %d: t[%d] compares other than a switch test" % (c, i))
        for k in map(int, re.findall(r"T\[(\d+)\]", rhs)):
            if k >= i:
                fail("link %d: t[%d] reads t[%d]" % (c, i, k))
            if k < first and not any(lo <= k <= hi for lo, hi in exp['earlier']):
                fail("link %d: t[%d] reads t[%d], outside its producers" % (c, i, k))
        if not leftToRight(rhs):
            fail("link %d: t[%d] groups a sum to the right: %s" % (c, i, rhs))
        if i in SPOTS and bare(rhs) != bare(SPOTS[i]):
            fail("link %d: t[%d] = %s, not %s" % (c, i, rhs, SPOTS[i]))
        if i in READ_LATER and bare(rhs) != bare(READ_LATER[i]):
            fail("link %d: t[%d] = %s, not the product %s that later rows read" % (c, i, rhs, READ_LATER[i]))
    if flags != exp['flags']:
        fail("link %d: switch tests %r, expected %r" % (c, flags, exp['flags']))
    if "/" in re.sub(r"//.*", "", src):
        fail("link %d divides" % c)
    return "generated"


def main():
    folder = sys.argv[1]
    for c in (46, 47):
        print("link %d: %s" % (c, census(folder, c)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
