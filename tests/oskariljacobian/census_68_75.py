#!/usr/bin/env python3
"""Census of links 68 to 75 of the network Jacobian chain.

Parses the generated chunk sources and checks, link by link, the shape of
the chain (250 stores in rising order, reads only of earlier temporaries,
the call of the right successor), the w slots each link reads, its guards,
divisions and powers, and a few statements byte for byte. Links that are
still pass-through are checked only for the successor call.

Usage: census_68_75.py <folder of the chunk sources>
"""
import os
import re
import sys

FIRST, LAST = 68, 75

# Per link: w slots read, conditional values, checked divisions, checked
# powers, spot statements (index -> right-hand side), and for link 75 the
# texts its checks report.
EXPECTED = {
    68: dict(w=set(), guards=0, divisions=0, powers=0, spots={
        17624: "(((1.7320508075688776 * T[17615]) + (0.5000000000000003 * T[17609])) - T[17620]) + T[17621]",
        17629: "(T[17627] + T[17628]) + T[15953]",
        17633: "(T[15953] + T[17627]) + T[17628]",
        17637: "(T[15955] - T[17635]) + T[17636]",
        17709: "(T[17636] - T[17635]) + T[15955]",
        17670: "((((-1.0) * T[16145]) - T[16127]) - T[16148]) - T[16127]",
        17705: "((-0.4999999999999997) * T[15957]) - T[15969]",
        17784: "(((((T[306] * T[10396]) * (-0.16666666666666666)) * T[17783]) - ((3.0 * T[15957]) * T[10408])) - T[16360]) - T[16291]",
        17790: "(((((T[17788] - T[16370]) - T[16365]) - T[16366]) - T[16372]) - T[16371]) + T[17789]",
        17791: "(((((T[16450] + T[16290]) + T[16362]) + T[16375]) + T[16376]) + T[16367]) + T[16379]",
        17864: "(((((T[180] * T[11613]) * 0.1111111111111111) * T[17862]) - ((3.464101615137755 * T[17705]) * T[11621])) - T[17863]) - T[16551]",
    }),
    69: dict(w={442}, guards=0, divisions=0, powers=0, spots={
        17918: "(((((T[17913] - T[16160]) - T[16095]) + ((T[422] * T[6055]) * T[17916])) + ((6.0000000000000036 * T[17626]) * T[6065])) + T[17917]) - T[16075]",
        17916: "(0.5 * T[17915]) * T[6052]",
        17990: "((T[17985] - T[16677]) + ((((T[127] * T[1267]) * 0.5) * T[17989]) * T[1265])) - ((3.464101615137755 * T[17987]) * T[1279])",
        18029: "(((((T[33] * T[1543]) * 0.5) * T[18028]) + ((6.0000000000000036 * T[17615]) * T[1555])) + ((3.0 * T[17609]) * T[1560])) - (T[17587] * T[1561])",
        18039: "3.0 * T[18038]",
        18119: "(T[18118] - T[16846]) - T[16846]",
        18120: "w[442] * T[18119]",
    }),
    70: dict(w={440, 441, 442, 443}, guards=0, divisions=0, powers=0, spots={
        18125: "((T[18124] - T[16832]) - T[16834]) - T[16834]",
        18136: "(T[18131] + T[18135]) + T[15957]",
        18154: "(T[18153] + T[17706]) + T[15957]",
        18157: "(T[15957] + T[18153]) + T[17706]",
        18160: "(T[15969] - T[18159]) + T[17986]",
        18232: "(T[17986] - T[18159]) + T[15969]",
        18307: "(((((T[306] * T[10396]) * (-0.16666666666666666)) * T[18306]) - ((3.0 * T[16817]) * T[10408])) - T[17166]) - T[17112]",
        18373: "T[18372] - ((0.6666666666666671 * T[11519]) * T[18152])",
    }),
    71: dict(w=set(), guards=0, divisions=0, powers=0, spots={
        18442: "(((((T[18437] - T[16994]) - T[16134]) + ((T[422] * T[6055]) * T[18440])) + ((6.0000000000000036 * T[18152]) * T[6065])) + T[18441]) - T[16113]",
        18509: "T[16909] - (0.4999999999999997 * T[16817])",
        18553: "(((((T[18551] - T[18552]) - (T[18119] * T[1561])) - (T[18125] * T[1563])) + (T[18129] * T[1565])) - (T[18134] * T[1566])) - T[16024]",
        18581: "(((((T[18579] - T[18580]) + (T[18119] * T[1635])) - (T[18125] * T[1637])) - T[18575]) - T[18576]) - T[15971]",
        18561: "3.0 * T[18560]",
        18623: "(((((T[18622] - T[16848]) - T[16995]) - T[15974]) - T[16712]) - T[16129]) - T[16846]",
    }),
    72: dict(w={440, 441, 442, 443}, guards=0, divisions=0, powers=0, spots={
        18624: "(((((T[18623] - T[17487]) - T[16927]) - T[17487]) - T[16846]) - T[16927]) - T[17374]",
        18643: "(((((T[18642] - T[15987]) - T[15990]) - T[15987]) - T[15992]) - T[15984]) - T[15983]",
        18669: "(T[18668] + T[17628]) + T[15955]",
        18672: "(T[15955] + T[18668]) + T[17628]",
        18716: "T[15953] - (1.732050807568877 * T[15957])",
        18680: "(((-2.0) * T[16085]) - T[16088]) - T[16158]",
        18829: "(((((T[180] * T[11613]) * 0.1111111111111111) * T[18828]) + ((5.196152422706631 * T[15957]) * T[11621])) - T[17863]) - T[16551]",
        18872: "(0.5 * T[18871]) * T[6052]",
    }),
    73: dict(w={440, 441, 442, 443}, guards=0, divisions=0, powers=0, spots={
        18881: "(((((T[18880] - T[16132]) - T[16628]) - T[16628]) - T[16115]) - T[16113]) - T[16147]",
        18905: "(((((T[16379] + T[16318]) + T[16449]) + T[16456]) + T[16457]) + T[16448]) + T[16379]",
        18926: "(((((T[127] * T[1267]) * 0.5) * T[18925]) * T[1265]) - (2.0 * T[16677])) + ((5.196152422706631 * T[15957]) * T[1279])",
        19036: "((((((-0.8660254037844386) * T[19032]) - T[19033]) - T[19034]) - (w[441] * T[19017])) - (w[440] * T[19021])) - T[19035]",
        19050: "(T[19049] + T[17706]) + T[15969]",
        19053: "(T[15969] + T[19049]) + T[17706]",
        19097: "T[15957] - (1.732050807568877 * T[16817])",
        19110: "(((((T[276] * T[5184]) * 0.1111111111111111) * T[19106]) * T[5206]) + T[19109]) + ((6.0000000000000036 * T[19048]) * T[5213])",
    }),
    74: dict(w=set(), guards=0, divisions=0, powers=0, spots={
        19125: "(((((T[246] * T[5134]) * 0.1111111111111111) * T[19103]) * T[5319]) + T[19124]) + ((6.0000000000000036 * T[19048]) * T[5326])",
        19152: "((((-1.0) * T[16225]) - T[16325]) + ((((T[246] * T[5134]) * 0.5) * T[19103]) * T[5387])) + ((6.0000000000000036 * T[19048]) * T[5395])",
        19190: "(((((T[17247] + T[17142]) + T[17224]) + T[17269]) + T[17270]) + T[17223]) + T[17247]",
        19252: "(0.5 * T[19251]) * T[6052]",
        19289: "(((((T[19288] + T[16278]) + T[16464]) + T[16402]) + T[16278]) + T[17111]) + T[16407]",
        19373: "T[19326] * T[1750]",
    }),
    75: dict(w=set(range(2748, 2750)) | set(range(2756, 2762)) | {2772} | set(range(2860, 2864))
             | set(range(1651, 1657)), guards=10, divisions=2, powers=3, spots={
        19387: "T[850] == 0.0 ? 0.0 : (-1000000.0)",
        19590: "T[873] == 0.0 ? (-w[1656]) : 1000000.0",
        19394: "p3 * w[2749]",
        19401: "p3",
        19405: "q3",
        19415: "((T[365] * (-0.1111111111111111)) * (((T[354] * T[19407]) - T[19408]) - ((T[354] * T[19410]) + T[19411]))) - (((T[19414] * (-0.012345679012345678)) * T[361]) * T[19412])",
        19488: "(((((T[354] * 0.1111111111111111) * T[344]) * T[19482]) + (((T[354] * 0.1111111111111111) * T[347]) * T[19484])) + T[359]) * 0.1111111111111111",
        19596: "((-0.16666666666666666) * T[19399]) * T[19402]",
        19623: "T[19595] - T[8932]",
    }, texts=[
        ("checkedPower", "n_KELS3.N_KELD.pQ_Load_base.beta-1.0"),
        ("checkedPower", "n_KELS3.N_KELD.pQ_Load_base.alpha-1.0"),
        ("checkedPower", "-0.5"),
        ("checkedDivision", "1.0", "n_KELS3.N_KELD.pQ_Load_base.Vo^2"),
        ("checkedDivision", "1.0", "(0.1111111111111111*((network_QBX.N_KELS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.N_KELS3.V[2, 1].re-"),
    ]),
}

CALL = re.compile(r"(checkedPower|checkedDivision)\((.*)\);")


def callTexts(text):
    """The string arguments of each checked call, in order."""
    out = []
    for m in CALL.finditer(text):
        out.append((m.group(1),) + tuple(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2))))
    return out

STORE = re.compile(r"^\s+T\[(\d+)\] = (.*);$")


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


def main(folder):
    failures = []
    generated = 0
    for c in range(FIRST, LAST + 1):
        with open(os.path.join(folder, "jacobianchunk%02d.cpp" % c)) as f:
            text = f.read()
        nxt = "oskarilJacobianChunk%d" % (c + 1) if c < 75 else "oskarilJacobianAssembly"
        call = "return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % nxt
        if text.count(call) != 1:
            failures.append("link %d: no single call of %s" % (c, nxt))
        stores = []
        for line in text.splitlines():
            m = STORE.match(line)
            if m:
                stores.append((int(m.group(1)), m.group(2)))
        if not stores:
            if c in EXPECTED:
                failures.append("link %d: expected generated statements" % c)
            continue
        generated += 1
        first, last = chunkRange(c)
        if [k for k, _ in stores] != list(range(first, last + 1)):
            failures.append("link %d: stores are not T[%d] .. T[%d] in order" % (c, first, last))
        wslots, guards, divisions, powers = set(), 0, 0, 0
        for k, rhs in stores:
            for r in re.findall(r"\bT\[(\d+)\]", rhs):
                if int(r) >= k:
                    failures.append("link %d: T[%d] reads T[%s]" % (c, k, r))
            wslots |= {int(s) for s in re.findall(r"\bw\[(\d+)\]", rhs)}
            guards += len(re.findall(r"== 0\.0 \?", rhs))
            divisions += rhs.count("checkedDivision(")
            powers += rhs.count("checkedPower(")
        divisions += text.count("checkedDivision(") - sum(r.count("checkedDivision(") for _, r in stores)
        powers += text.count("checkedPower(") - sum(r.count("checkedPower(") for _, r in stores)
        want = EXPECTED.get(c)
        if want is None:
            failures.append("link %d: generated but not in the census" % c)
            continue
        if wslots != want['w']:
            failures.append("link %d: reads w %s, expected %s" % (c, sorted(wslots), sorted(want['w'])))
        for what, got in (('guards', guards), ('divisions', divisions), ('powers', powers)):
            if got != want[what]:
                failures.append("link %d: %d %s, expected %d" % (c, got, what, want[what]))
        if 'texts' in want:
            calls = callTexts(text)
            if len(calls) != len(want['texts']):
                failures.append("link %d: %d checked calls, expected %d" % (c, len(calls), len(want['texts'])))
            for got, exp in zip(calls, want['texts']):
                for i, t in enumerate(got[1:]):
                    if len(t) > 400:
                        failures.append("link %d: a report text of %d characters" % (c, len(t)))
                if got[0] != exp[0] or not all(g.startswith(e) if len(e) > 60 else g == e
                                               for g, e in zip(got[-len(exp) + 1:], exp[1:])):
                    failures.append("link %d: %s texts %s, expected %s" % (c, got[0], got[1:], exp[1:]))
        body = dict(stores)
        for k, rhs in want['spots'].items():
            if body.get(k) != rhs:
                failures.append("link %d: T[%d] = %s, expected %s" % (c, k, body.get(k), rhs))
    for f in failures:
        print(f)
    print("census of links %d to %d: %d generated, %d faults" % (FIRST, LAST, generated, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
