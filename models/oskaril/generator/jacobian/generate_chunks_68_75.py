#!/usr/bin/env python3
"""Writes jacobianchunk68.cpp .. jacobianchunk75.cpp, links 68 to 75 of the
network Jacobian chain (modelTemps[17624] to [19623]): the sweeps over the
slack-source rows 318 to 321 and, in link 75, the rows of the two
voltage-controlled machines, the two loads and the node balance.

Run from this folder. links_68_71.py lays out links 68 to 71 by their rows'
rules; the statements of links 72 to 75 are data in data/links_68_75.txt.
Each temporary is a formula in the model's own notation ([k] a temporary,
w[k] an auxiliary, Xm .. nXs the source coefficients), read by the shared
library's parser, evaluated left to right, products before sums, and written
fully parenthesised so that no compiler may regroup it. Running sums are
written as a start and the list of products taken off (or added) one after
the other; a link that lacks a statement fails the run. Also writes the
table of what every temporary of the links holds (generated/tables/chunks_68_75.tsv).
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import datafiles  # noqa: E402
import chainlinks  # noqa: E402
import oskarilfiles  # noqa: E402
oskarilfiles.stops_in_one_line()

# The generated links live apart from their generators, the tables in data/;
# main() works in the folder of the generated links.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "generator"))
from modelgen import blocks, cpp, data, expr, paths  # noqa: E402

from links_68_71 import link68, link69, link70, link71, vokus  # noqa: E402

GENERATED = paths.JACOBIAN_GENERATED
DATA = paths.JACOBIAN_DATA


# The statement blocks of links 72 to 75, by name (data/links_68_75.txt).
BLOCKS = blocks.read_blocks(datafiles.checked(paths.jacobian_data("links_68_75.txt"), datafiles.INDEX_ONLY))

FIRST, LAST = 68, 75

COEFF = {'Xm': 15953, 'Xs': 15955, 'nRm': 15957, 'nRs': 15969, 'nXm': 16817, 'nXs': 16829}


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


# ---------------------------------------------------------------- expressions
# The library's trees; a statement whose flag chooses between two values is
# ('switch', flag, when zero, otherwise), one with checked calls ('raw',
# its lines, the trees it reads, kind).


def coefficient(name):
    if name not in COEFF:
        raise expr.NotationError("unknown name %s" % name)
    return ('t', COEFF[name])


# A minus before a literal is the literal's sign.
PARSER = expr.Parser(fold_negative=True, names=coefficient)
# Negative literals inside an expression stand in parentheses.
STYLE = cpp.Style(negation="bare", negative_literal="grouped")


def parse(text):
    return PARSER.parse(text)


def emit(e):
    if e[0] == 'switch':
        branches = []
        for b in (e[2], e[3]):
            t = cpp.expression(b, STYLE, False)
            branches.append("(" + t + ")" if t.startswith('-') else t)
        return "%s == 0.0 ? %s : %s" % (cpp.expression(e[1], STYLE, False), branches[0], branches[1])
    return cpp.expression(e, STYLE)


def cText(text):
    """A C string literal of a report text."""
    if len(text) > 400:
        text = text[:397] + "..."
    return cpp.c_string(text)


def reads(e, kind):
    if e[0] == 'raw':
        for part in e[2]:
            yield from reads(part, kind)
    elif e[0] == 'switch':
        for part in e[1:]:
            yield from reads(part, kind)
    else:
        yield from expr.reads(e, kind)


# ---------------------------------------------------------------- the data
class Links:
    def __init__(self):
        self.stmts = {}  # index -> (expression tree, meaning)

    def put(self, k, text, meaning):
        if k in self.stmts:
            raise ValueError("T[%d] written twice" % k)
        try:
            self.stmts[k] = (parse(text), meaning)
        except expr.NotationError as e:
            raise datafiles.stop(k, str(e)) from None

    def cond(self, k, flag, whenZero, otherwise, meaning):
        """flag == 0.0 ? whenZero : otherwise (a NaN flag takes otherwise)."""
        self.put(k, "0.0", meaning)
        self.stmts[k] = (('switch', parse(flag), parse(whenZero), parse(otherwise)), meaning)

    def power(self, k, baseText, base, exponentText, exponent, after, meaning):
        """T[k] = checkedPower(base, exponent) followed by 'after' (p3 the power)."""
        b, x = parse(base), parse(exponent)
        tail = parse(after.replace("p3", "0.0"))
        lines = [[cpp.assign_local("a1", emit(b)),
                  cpp.assign_local("b2", emit(x)),
                  cpp.assign_local("p3", "checkedPower(%s, a1, %s, b2)" % (cText(baseText), cText(exponentText))),
                  cpp.assign(k, emit(parse(after.replace("p3", "[0]"))).replace("T[0]", "p3"))]]
        self.put(k, "0.0", meaning)
        self.stmts[k] = (('raw', lines, [b, x, tail], 'power'), meaning)

    def division(self, k, numText, num, denText, den, meaning):
        n, d = parse(num), parse(den)
        lines = [[cpp.assign_local("a1", emit(n)),
                  cpp.assign_local("b2", emit(d)),
                  cpp.assign_local("q3", "checkedDivision(a1, %s, b2, %s)" % (cText(numText), cText(denText))),
                  cpp.assign(k, "q3")]]
        self.put(k, "0.0", meaning)
        self.stmts[k] = (('raw', lines, [n, d], 'division'), meaning)

    def run(self, k, start, products, meaning, op='-'):
        """start, then each product taken off (op '-') or added (op '+')."""
        text = start
        for p in products:
            text = "%s %s [%d]" % (text, op, p)
        self.put(k, text, meaning)

    def runs(self, first, chain, meaning, op='-'):
        """Consecutive running sums: chain is [(k, products), ...]."""
        prev = first
        for k, products in chain:
            self.run(k, prev, products, meaning, op)
            prev = "[%d]" % k


# ------------------------------------------------ bare-number notation
# Some of the tables hold formulas in which every whole number is a
# temporary and constants carry a decimal point; they are kept as written.
BARE = re.compile(r"(?<![\w.\[])(\d+)(?![\w.\]])")


def bare(text):
    text = text.replace("\u2212", "-").replace("\u00d7", "*").replace("\u00b7", "*")
    return BARE.sub(r"[\1]", text)


def block(L, text, prefix):
    """Lines 'k = formula | meaning' in bare notation."""
    for where, line in text.lines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        meaning = meaning.strip()
        if not k.strip().isdigit():
            raise data.DataError(where, "not \"k = formula | meaning\": %r" % line)
        L.put(int(k), bare(formula), prefix + (": " + meaning if meaning else ""))


def nums(text):
    return [int(x) for x in re.findall(r"\d+", text)]


def link72(L):
    row = "row 320"
    L.put(18624, bare("18623 − 17487 − 16927 − 17487 − 16846 − 16927 − 17374"), "row 319, VELTUS3, column 350: lines")
    block(L, BLOCKS["LINK72_JUNCTION"], row + ", TIRKOS3 junction block")
    block(L, BLOCKS["LINK72_CURRENTS"], row)

    gu = row + ", GURTES3"

    def gurt(j, k, t0, s1, s2, h, dV, dA):
        where = "%s, column %d" % (gu, j)
        L.put(k, "[%d] - [%d] - [%d] + [331]*[5835]*%s*[18677]*[%d]" % (t0, s1, s2, h, dV),
              where + ": start, lines and reference-voltage term")
        L.put(k + 1, "6.0000000000000036*[18667]*[%d]" % dA, where + ": dA term")

    rv = row + ", R_VEMS3"

    def rvem(j, c0, c0text, c1list, h, dV, dA, g=None):
        where = "%s, column %d" % (rv, j)
        L.put(c0, bare(c0text), where + ": lines")
        L.run(c0 + 1, "[%d]" % c0, c1list, where + ": lines")
        m = c0 + 2
        if g:
            L.put(m, "[2680]*[18667]", rv + ": G, N part")
            L.put(m + 1, "[17650] - 0.6666666666666671*[18682]", rv + ": G")
            m += 2
        L.put(m, "[392]*[2688]*%s*[18683]*[%d]" % (h, dV), where + ": reference-voltage term")
        L.put(m + 1, "[18667]*[%d]" % dA, where + ": dA")

    L.put(18676, "0.6666666666666671*[5831]*[18667]", gu + ": G, N part")
    L.put(18677, "[17639] - [18676]", gu + ": G")
    gurt(101, 18678, 17638, 16170, 16075, "0.5", 5805, 5819)
    rvem(108, 18680, "−2.0 × 16085 − 16088 − 16158", [16161, 16103, 16088, 16165, 16095, 16160], "0.5", 2686, 2701, g=True)
    gurt(110, 18686, 17656, 16119, 16108, "0.5", 5869, 5877)
    gurt(111, 18688, 17661, 16114, 16108, "0.1111111111111111", 5892, 5898)
    gurt(112, 18690, 17656, 16114, 16107, "0.5", 5909, 5919)
    rvem(114, 18692, "16124 − 16127 − 16126 − 16125", [16131, 16134, 16129, 16139, 16133, 16130], "0.5", 2720, 2731)
    rvem(115, 18696, "−2.0 × 16127 − 16129 − 16145", [16148, 16134, 16129, 16152, 16132, 16147], "0.5", 2743, 2752)
    rvem(116, 18700, "16140 − 16123 − 16129 − 16125", [16131, 16138, 16126, 16139, 16132, 16130],
         "0.1111111111111111", 2759, 2766)
    rvem(117, 18704, "16153 − 16085 − 16091 − 16087", [16093, 16103, 16088, 16104, 16094, 16092], "0.5", 2776, 2785)
    rvem(118, 18708, "16086 − 16089 − 16088 − 16087", [16093, 16096, 16091, 16104, 16095, 16092],
         "0.1111111111111111", 2792, 2798)
    gurt(120, 18712, 17696, 16084, 16075, "0.1111111111111111", 5973, 5979)
    gurt(121, 18714, 17638, 16084, 16074, "0.5", 5990, 5998)
    block(L, BLOCKS["LINK72_MIDDLE"], row)

    tg = row + ", T_GILS3"

    def tgil(j, k, dA, s_, h, dV, P, links):
        where = "%s, column %d" % (tg, j)
        L.put(k, "6.0000000000000036*[18667]*[%d] - [%d] + [216]*[8199]*%s*[18746]*[%d] + [%d]"
              % (dA, s_, h, dV, P), where + ": load terms and first line")
        parts = [nums(x.split(":")[1]) for x in links.split(";")]
        L.runs("[%d]" % k, [(k + 1 + i, q) for i, q in enumerate(parts)], where + ": lines")

    L.put(18746, "[17741] - 0.6666666666666671*[8193]*[18667]", tg + ": G")
    tgil(178, 18747, 8209, 16324, "0.5", 8196, 17743,
         "18748: 16214, 16207, 16207, 16274, 16273, 16325; 18749: 16334, 16326, 16327, 16332, 16330, 16270; 18750: 16270, 16273, 16274, 16214, 16275, 16333")
    tgil(179, 18751, 8236, 16284, "0.5", 8227, 17748,
         "18752: 16252, 16285, 16257, 16291, 16292, 16286; 18753: 16308, 16287, 16288, 16306, 16297, 16295; 18754: 16294, 16298, 16299, 16300, 16301, 16307")
    tgil(180, 18755, 8263, 16284, "0.1111111111111111", 8256, 17753,
         "18756: 16300, 16257, 16285, 16299, 16298, 16286; 18757: 16308, 16287, 16288, 16306, 16297, 16294; 18758: 16295, 16292, 16291, 16252, 16293, 16307")
    tgil(181, 18759, 8278, 16205, "0.5", 8271, 17758,
         "18760: 16214, 16212, 16207, 16274, 16273, 16210; 18761: 16282, 16262, 16263, 16280, 16272, 16269; 18762: 16270, 16267, 16266, 16199, 16268, 16281")
    tgil(182, 18763, 8291, 16205, "0.1111111111111111", 8284, 17763,
         "18764: 16199, 16207, 16212, 16266, 16267, 16210; 18765: 16282, 16262, 16263, 16280, 16272, 16270; 18766: 16269, 16273, 16274, 16214, 16275, 16281")
    block(L, BLOCKS["LINK72_BEVROS_LATE"], row)
    tgil(186, 18773, 8318, 16256, "0.5", 8311, 17777,
         "18774: 16252, 16257, 16257, 16291, 16292, 16259; 18775: 16318, 16310, 16311, 16316, 16314, 16294; 18776: 16294, 16292, 16291, 16252, 16293, 16317")

    zv = row + ", ZAVUNS3"

    def zav(j, k, start, l2, l3, last, P):
        where = "%s, column %d" % (zv, j)
        st = nums(start)
        L.run(k, "[%d]" % st[0], st[1:], where + ": lines")
        L.runs("[%d]" % k, [(k + 1, nums(l2)), (k + 2, nums(l3))], where + ": lines")
        text = "[%d]" % (k + 2)
        for q in nums(last):
            text += " - [%d]" % q
        L.put(k + 3, text + " + [%d]" % P, where + ": lines and the dB term of row 318")

    def vok(j, k, start, links):
        st = nums(start)
        vokus(L, row, j, k, st, [nums(x.split(":")[1]) for x in links.split(";")])

    zav(187, 18777, "17785 − 16439 − 16310 − 16311 − 16449 − 16448", "16443, 16316, 16314, 16358, 16294, 16294",
        "16292, 16291, 16360, 16358, 16362, 16293", "16364, 16446, 16447, 16367, 16368", 17789)
    vok(188, 18781, "16374 + 16308 + 16373 + 16388 + 16389 + 16372 + 16379",
        "18782: 16377, 16380, 16386, 16354, 16365, 16370; 18783: 16371, 16307, 16383, 16355, 16304, 16384; 18784: 16366, 16305, 16381, 16364, 16302, 16290")
    zav(189, 18785, "17797 − 16421 − 16326 − 16327 − 16431 − 16430", "16425, 16332, 16330, 16398, 16270, 16270",
        "16273, 16274, 16400, 16398, 16402, 16275", "16404, 16428, 16429, 16407, 16408", 17801)
    zav(190, 18789, "17805 − 16391 − 16262 − 16263 − 16413 − 16412", "16401, 16280, 16272, 16397, 16269, 16270",
        "16267, 16266, 16393, 16398, 16394, 16268", "16405, 16410, 16411, 16395, 16406", 17809)
    zav(191, 18793, "17813 − 16391 − 16262 − 16263 − 16413 − 16412", "16401, 16280, 16272, 16398, 16270, 16269",
        "16273, 16274, 16400, 16397, 16402, 16275", "16404, 16410, 16411, 16407, 16408", 17817)
    zav(192, 18797, "17821 − 16351 − 16287 − 16288 − 16373 − 16372", "16361, 16306, 16297, 16357, 16295, 16294",
        "16298, 16299, 16353, 16358, 16354, 16301", "16365, 16370, 16371, 16355, 16366", 17825)
    zav(193, 18801, "17829 − 16351 − 16287 − 16288 − 16373 − 16372", "16361, 16306, 16297, 16358, 16294, 16295",
        "16292, 16291, 16360, 16357, 16362, 16293", "16364, 16370, 16371, 16367, 16368", 17833)
    vok(194, 18805, "16379 + 16308 + 16373 + 16388 + 16389 + 16372 + 16374",
        "18806: 16377, 16375, 16386, 16362, 16364, 16370; 18807: 16371, 16307, 16376, 16367, 16290, 16381; 18808: 16368, 16302, 16384, 16365, 16305, 16304")
    vok(195, 18809, "16458 + 16334",
        "18810: 16431, 16481, 16482, 16430, 16458, 16475; 18811: 16464, 16479, 16402, 16404, 16428, 16429; 18812: 16333, 16467, 16407, 16278, 16468, 16408; 18813: 16279, 16468, 16404, 16279, 16278, 16408")
    vok(196, 18814, "16458 + 16282 + 16413 + 16472 + 16473 + 16412 + 16463",
        "18815: 16461, 16464, 16470, 16402, 16404, 16410; 18816: 16411, 16281, 16467, 16407, 16278, 16468; 18817: 16408, 16279, 16465, 16405, 16276, 16265")

    gp = row + ", GORPAS3"

    def gorp(j, f1, dV, h, dA, P, s_, links):
        where = "%s, column %d" % (gp, j)
        L.put(f1, "[18818]*[%d]" % dV, where + ": G dV")
        L.put(f1 + 1, "[147]*[11525]*%s*[%d] + 6.0000000000000036*[18667]*[%d] + [%d] - [%d]"
              % (h, f1, dA, P, s_), where + ": load terms and first line")
        parts = [nums(x.split(":")[1]) for x in links.split(";")]
        L.runs("[%d]" % (f1 + 1), [(f1 + 2 + i, q) for i, q in enumerate(parts)], where + ": lines")

    fm = row + ", FIMRAS3"

    def fimr(j, f1, dV, h, dA, P, s_, links):
        where = "%s, column %d" % (fm, j)
        L.put(f1, "[18827]*[%d]" % dV, where + ": G dV")
        L.put(f1 + 1, "[180]*[11613]*%s*[%d] + 5.196152422706631*[15957]*[%d] - [%d] - [%d]"
              % (h, f1, dA, P, s_), where + ": load terms and first line")
        parts = [nums(x.split(":")[1]) for x in links.split(";")]
        L.runs("[%d]" % (f1 + 1), [(f1 + 2 + i, q) for i, q in enumerate(parts)], where + ": lines")

    L.put(18818, "[17848] - 0.6666666666666671*[11519]*[18667]", gp + ": G")
    gorp(206, 18819, 11522, "0.5", 11537, 17851, 16492,
         "18821: 16499, 16495, 16500, 16502, 16486, 16503; 18822: 16489, 16496, 16497, 16498, 16488, 16490")
    gorp(207, 18823, 11572, "0.1111111111111111", 11579, 17856, 16595,
         "18825: 16551, 16597, 16552, 16548, 16591, 16549; 18826: 16593, 16514, 16513, 16515, 16536, 16538")
    L.put(18827, "[17860] - 0.5773502691896257*[11606]*[15957]", fm + ": G")
    fimr(208, 18828, 11610, "0.1111111111111111", 11621, 17863, 16551,
         "18830: 16552, 16545, 16548, 16549, 16544, 16353; 18831: 16513, 16515, 16527, 16379, 16543, 16530; 18832: 16539, 16351, 16388, 16536, 16538, 16389; 18833: 16541, 16542, 16374, 16377, 16375, 16386; 18834: 16361, 16358, 16360, 16357, 16518, 16519")
    fimr(209, 18835, 11633, "0.5", 11644, 17871, 16518,
         "18837: 16519, 16530, 16548, 16549, 16544, 16360; 18838: 16541, 16542, 16543, 16374, 16527, 16545; 18839: 16539, 16351, 16388, 16536, 16538, 16389; 18840: 16513, 16515, 16379, 16377, 16380, 16386; 18841: 16361, 16357, 16353, 16358, 16551, 16552")
    fimr(210, 18842, 11666, "0.1111111111111111", 11672, 17879, 16504,
         "18844: 16506, 16576, 16502, 16503, 16574, 16393; 18845: 16491, 16493, 16559, 16458, 16572, 16562; 18846: 16571, 16391, 16472, 16488, 16490, 16473; 18847: 16497, 16498, 16463, 16461, 16464, 16470; 18848: 16401, 16398, 16400, 16397, 16499, 16500")
    fimr(211, 18849, 11689, "0.5", 11700, 17887, 16499,
         "18851: 16500, 16562, 16565, 16566, 16561, 16400; 18852: 16491, 16493, 16559, 16458, 16559, 16562; 18853: 16558, 16421, 16481, 16555, 16557, 16482; 18854: 16491, 16493, 16458, 16475, 16464, 16479; 18855: 16425, 16398, 16400, 16398, 16499, 16500")
    gorp(212, 18856, 11714, "0.5", 11725, 17895, 16492,
         "18858: 16499, 16495, 16500, 16565, 16585, 16566; 18859: 16587, 16492, 16491, 16493, 16555, 16557")
    gorp(213, 18860, 11734, "0.1111111111111111", 11741, 17900, 16496,
         "18862: 16504, 16505, 16506, 16502, 16486, 16503; 18863: 16489, 16492, 16491, 16493, 16488, 16490")
    gorp(214, 18864, 11750, "0.5", 11759, 17905, 16514,
         "18866: 16518, 16517, 16519, 16548, 16591, 16549; 18867: 16593, 16595, 16541, 16542, 16536, 16538")
    block(L, BLOCKS["LINK72_DWEKAS"], row + ", DWEKAS3")


def link73(L):
    row = "row 320"
    dw = row + ", DWEKAS3"

    def dwek(j, k, start, l1, l2, l3, h, dV, q1, q2, dA, tB, q3):
        where = "%s, column %d" % (dw, j)
        L.runs("[%d]" % start, [(k, nums(l1)), (k + 1, nums(l2)), (k + 2, nums(l3))], where + ": lines")
        L.put(k + 3, "%s*[18871]*[%d]" % (h, dV), where + ": h G dV")
        L.put(k + 4, "[%d] - [%d] - [%d] + [422]*[6055]*[%d] + 6.0000000000000036*[18667]*[%d] + [%d] - [%d]"
              % (k + 2, q1, q2, k + 3, dA, tB, q3), where + ": lines and load terms")

    H9, H2 = "0.1111111111111111", "0.5"
    dwek(216, 18874, 17920, "16591, 16084, 16104, 16607", "16544, 16593, 16599, 16603, 16514, 16075",
         "16095, 16601, 16606, 16072, 16083, 16092", H9, 6077, 16103, 16094, 6084, 17925, 16074)
    dwek(217, 18879, 17928, "16585, 16119, 16152, 16637", "16561, 16587, 16634, 16626, 16492, 16108",
         "16132, 16628, 16628, 16115, 16113, 16147", H2, 6098, 16134, 16132, 6107, 17933, 16108)
    dwek(218, 18884, 17936, "16486, 16114, 16139, 16629", "16574, 16489, 16621, 16626, 16492, 16108",
         "16132, 16628, 16623, 16105, 16113, 16130", H9, 6119, 16134, 16133, 6126, 17941, 16107)
    dwek(219, 18889, 17910, "16508, 16170, 16165, 16616", "16529, 16511, 16613, 16603, 16514, 16075",
         "16095, 16601, 16601, 16166, 16083, 16160", H2, 6133, 16103, 16095, 6140, 17947, 16075)
    block(L, BLOCKS["LINK73_ROW320"], row)
    dwek(225, 18920, 17928, "16486, 16114, 16139, 16629", "16574, 16489, 16621, 16625, 16496, 16107",
         "16133, 16623, 16628, 16105, 16112, 16130", H2, 6151, 16138, 16132, 6158, 17983, 16108)
    block(L, BLOCKS["LINK73_HESPOS"], row + ", HESPOS3")

    mo = row + ", M_OKUS3"
    L.put(18932, bare("18006 − 0.6666666666666671 × 1402 × 18667"), mo + ": G")

    def mok(j, k, h, dV, p_, dA, tB, subs):
        where = "%s, column %d" % (mo, j)
        L.put(k, "[94]*[1407]*%s*[18932]*[%d] + [%d] + 6.0000000000000036*[18667]*[%d]" % (h, dV, p_, dA),
              where + ": reference-voltage term, lines and dA term")
        L.run(k + 1, "[%d] + [%d]" % (k, tB), nums(subs), where + ": dB term and lines")

    mok(311, 18933, H2, 1405, 16707, 1419, 18009, "16688, 16706, 16692, 16712, 16703")
    mok(314, 18935, H2, 1439, 16717, 1449, 18012, "16688, 16706, 16694, 16715, 16690")
    mok(315, 18937, H9, 1460, 16722, 1467, 18016, "16685, 16733, 16684, 16726, 16679")
    mok(316, 18939, H2, 1479, 16722, 1487, 18019, "16677, 16721, 16684, 16726, 16700")
    mok(320, 18941, H2, 1499, 16736, 1507, 18022, "16677, 16721, 16686, 16734, 16679")
    mok(321, 18943, H9, 1514, 16707, 1521, 18025, "16693, 16714, 16692, 16712, 16690")

    ti = row + ", TIRKOS3"
    L.put(18945, bare("−0.3333333333333333 × 1536 × 18651 − 0.6666666666666671 × 1537 × 18657"), ti + ": G")
    block(L, BLOCKS["LINK73_TIRKOS_A"], ti)
    ve = row + ", VELTUS3"
    L.put(18950, bare("0.6666666666666671 × 1577 × 18667"), ve + ": G, N part")
    L.put(18951, bare("18033 − 18950"), ve + ": G")

    def velt(j, k, h, dV, p_, dA, tB, l1, l2, l3):
        where = "%s, column %d" % (ve, j)
        L.put(k, "[64]*[1584]*%s*[18951]*[%d] + [%d]" % (h, dV, p_), where + ": reference-voltage term and lines")
        L.put(k + 1, "6.0000000000000036*[18667]*[%d]" % dA, where + ": dA term")
        L.run(k + 2, "[%d] + [%d] + [%d]" % (k, k + 1, tB), nums(l1), where + ": dB term and lines")
        L.runs("[%d]" % (k + 2), [(k + 3, nums(l2)), (k + 4, nums(l3))], where + ": lines")

    velt(330, 18952, H2, 1582, 16750, 1597, 18039, "16721, 15981, 16085, 16726",
         "15992, 16088, 15986, 16725, 16158, 15994", "16728, 16161, 16726, 15992, 16088, 16603")
    velt(337, 18957, H9, 1608, 16750, 1615, 18046, "16733, 15999, 16089, 16726",
         "15992, 16088, 16004, 16731, 16087, 16012", "16735, 16093, 16734, 16010, 16091, 16604")
    block(L, BLOCKS["LINK73_TIRKOS_B"], ti)
    velt(343, 18976, H2, 1687, 16780, 1696, 18068, "16706, 15962, 16127, 16712",
         "15974, 16129, 15967, 16742, 16145, 15976", "16744, 16148, 16712, 15974, 16129, 16626")
    velt(344, 18981, H2, 1707, 16787, 1718, 18075, "16706, 15962, 16127, 16715",
         "16028, 16126, 16022, 16711, 16125, 16030", "16716, 16131, 16712, 15974, 16129, 16626")
    block(L, BLOCKS["LINK73_TIRKOS_C"], ti)
    velt(349, 18996, H9, 1765, 16780, 1772, 18092, "16714, 16018, 16123, 16712",
         "15974, 16129, 16022, 16711, 16125, 16030", "16716, 16131, 16715, 16028, 16126, 16625")
    velt(350, 19001, H2, 1783, 16810, 1792, 18099, "16721, 15981, 16085, 16734",
         "16010, 16091, 16004, 16731, 16087, 16012", "16735, 16093, 16726, 15992, 16088, 16603")

    row = "row 321"
    block(L, BLOCKS["LINK73_JUNCTION"], row + ", TIRKOS3 junction block")
    block(L, BLOCKS["LINK73_CURRENTS"], row)
    gu = row + ", GURTES3"

    def gurt(j, k, start, q1, q2, h, dV, dA):
        where = "%s, column %d" % (gu, j)
        L.put(k, "[%d] - [%d] - [%d] + [331]*[5835]*%s*[19058]*[%d]" % (start, q1, q2, h, dV),
              where + ": start, lines and reference-voltage term")
        L.put(k + 1, "6.0000000000000036*[19048]*[%d]" % dA, where + ": dA term")

    rv = row + ", R_VEMS3"

    def rvem(j, ks, chain, l2, h, dV, dA):
        where = "%s, column %d" % (rv, j)
        L.put(ks[0], bare(chain), where + ": lines")
        L.run(ks[1], "[%d]" % ks[0], nums(l2), where + ": lines")
        if ks[2] != ks[1] + 1:
            L.put(19063, "[2680]*[19048]", rv + ": G, N part")
            L.put(19064, "[18173] - 0.6666666666666671*[19063]", rv + ": G")
        L.put(ks[2], "[392]*[2688]*%s*[19064]*[%d]" % (h, dV), where + ": reference-voltage term")
        L.put(ks[3], "[19048]*[%d]" % dA, where + ": dA")

    gurt(101, 19059, 18161, 16115, 16113, H2, 5805, 5819)
    rvem(108, (19061, 19062, 19065, 19066), "−2.0 × 16129 − 16927 − 16148",
         "16995, 16939, 16927, 16147, 16134, 16994", H2, 2686, 2701)
    gurt(110, 19067, 18179, 16954, 16943, H2, 5869, 5877)
    gurt(111, 19069, 18184, 16949, 16943, H9, 5892, 5898)
    gurt(112, 19071, 18179, 16949, 16942, H2, 5909, 5919)
    rvem(114, (19073, 19074, 19075, 19076), "16959 − 16962 − 16961 − 16960",
         "16966, 16969, 16964, 16974, 16968, 16965", H2, 2720, 2731)
    rvem(115, (19077, 19078, 19079, 19080), "−2.0 × 16962 − 16964 − 16980",
         "16983, 16969, 16964, 16987, 16967, 16982", H2, 2743, 2752)
    rvem(116, (19081, 19082, 19083, 19084), "16975 − 16958 − 16964 − 16960",
         "16966, 16973, 16961, 16974, 16967, 16965", H9, 2759, 2766)
    rvem(117, (19085, 19086, 19087, 19088), "16988 − 16129 − 16929 − 16131",
         "16931, 16939, 16927, 16130, 16138, 16930", H2, 2776, 2785)
    rvem(118, (19089, 19090, 19091, 19092), "16926 − 16126 − 16927 − 16131",
         "16931, 16932, 16929, 16130, 16134, 16930", H9, 2792, 2798)
    gurt(120, 19093, 18219, 16105, 16113, H9, 5973, 5979)
    gurt(121, 19095, 18161, 16105, 16112, H2, 5990, 5998)
    block(L, BLOCKS["LINK73_LATE"], row)

    bev = ("BEVROS3", "[246]*[5134]", 19103)
    wop = ("WOPMAS3", "[276]*[5184]", 19106)

    def bw(j, bus, k, startFirst, start, h, dV, dA, tB, subs):
        where = "%s, %s, column %d" % (row, bus[0], j)
        prod = "%s*%s*[%d]*[%d]" % (bus[1], h, bus[2], dV)
        st = bare(start)
        if startFirst:
            text = "%s + %s + 6.0000000000000036*[19048]*[%d]" % (st, prod, dA)
        else:
            text = "%s + %s + 6.0000000000000036*[19048]*[%d]" % (prod, st, dA)
        L.put(k, text, where + ": start and load terms")
        L.run(k + 1, "[%d] + [%d]" % (k, tB), nums(subs), where + ": dB term and lines")

    bw(167, bev, 19104, True, "−1.0 × 17051 − 17132", H2, 5132, 5146, 18236, "17041, 17042, 17034, 17035, 17034")
    L.put(19106, bare("18238 − 0.6666666666666671 × 5179 × 19048"), row + ", WOPMAS3: G")
    bw(168, wop, 19107, True, "19100 − 17051", H2, 5182, 5196, 18241, "17020, 17041, 17017, 17034, 17017")
    L.put(19109, bare("19101 − 17032"), row + ", WOPMAS3: start of columns 169, 170")
    bw(169, wop, 19110, False, "19109", H9, 5206, 5213, 18244, "17014, 17026, 17017, 17034, 17019")
    bw(170, wop, 19112, False, "19109", H2, 5222, 5232, 18247, "17020, 17041, 17019, 17039, 17017")
    L.put(19114, bare("−1.0 × 17032 − 17033"), row + ", BEVROS3: start of columns 171, 183")
    bw(171, bev, 19115, False, "19114", H2, 5242, 5252, 18250, "17041, 17042, 17039, 17040, 17034")
    bw(172, wop, 19117, True, "19099 − 16225", H2, 5263, 5271, 18253, "16188, 16206, 17011, 17064, 17011")
    L.put(19119, bare("19102 − 16208"), row + ", WOPMAS3: start of columns 173, 174")
    bw(173, wop, 19120, False, "19119", H2, 5286, 5294, 18256, "16188, 16206, 17013, 17067, 17011")
    bw(174, wop, 19122, False, "19119", H9, 5301, 5308, 18259, "16190, 16211, 17011, 17064, 17013")


def tableRows(text):
    """Rows '| col | ... |' of a column table: the cells, stripped."""
    out = []
    for line in text.strip().splitlines():
        out.append([c.strip() for c in line.strip().strip('|').split('|')])
    return out


def hOf(text):
    return {"1/2": "0.5", "1/9": "0.1111111111111111"}[text]


def firstEntry(cell):
    return int(re.match(r"\d+", cell).group(0))


def link74(L):
    row = "row 321"
    rows = {}
    for name, text in [('bev', BLOCKS["LINK74_BEVROS"]), ('tg', BLOCKS["LINK74_TGILS"]), ('zv', BLOCKS["LINK74_ZAVUN"]), ('vk', BLOCKS["LINK74_VOKUS"]),
                       ('gp', BLOCKS["LINK74_GORPAS"]), ('fm', BLOCKS["LINK74_FIMRAS"]), ('dw', BLOCKS["LINK74_DWEKAS"]), ('mo', BLOCKS["LINK74_MOKUS"]),
                       ('ve', BLOCKS["LINK74_VELTUS"])]:
        for r in tableRows(text):
            rows[(name, int(r[0]))] = r

    def bev(j):
        c = rows[('bev', j)]
        where = "%s, BEVROS3, column %d" % (row, j)
        k = firstEntry(c[1])
        h, dV = c[2].split(", ")
        prod = "[246]*[5134]*%s*[19103]*[%s]" % (hOf(h), dV)
        if c[4] == "(form 2)":
            text = "-1.0*[16225] - [16325] + %s + 6.0000000000000036*[19048]*[%s]" % (prod, c[3])
        else:
            text = "%s + [%s] + 6.0000000000000036*[19048]*[%s]" % (prod, c[4], c[3])
        L.put(k, text, where + ": start and load terms")
        L.run(k + 1, "[%d] + [%s]" % (k, c[5]), nums(c[6]), where + ": dB term and lines")

    def tg(j):
        c = rows[('tg', j)]
        where = "%s, T_GILS3, column %d" % (row, j)
        k = firstEntry(c[1])
        h, dV = c[4].split(", ")
        L.put(k, "6.0000000000000036*[19048]*[%s] - [%s] + [216]*[8199]*%s*[19127]*[%s] + [%s]"
              % (c[2], c[3], hOf(h), dV, c[5]), where + ": load terms and first line")
        L.runs("[%d]" % k, [(k + 1, nums(c[6])), (k + 2, nums(c[7])), (k + 3, nums(c[8]))], where + ": lines")

    def zv(j):
        c = rows[('zv', j)]
        where = "%s, ZAVUNS3, column %d" % (row, j)
        k = firstEntry(c[1])
        L.run(k, "[%s]" % c[2], nums(c[3]), where + ": lines")
        L.runs("[%d]" % k, [(k + 1, nums(c[4])), (k + 2, nums(c[5]))], where + ": lines")
        text = "[%d]" % (k + 2)
        for q in nums(c[6]):
            text += " - [%d]" % q
        L.put(k + 3, text + " + [%s]" % c[7], where + ": lines and dB term")

    def vk(j):
        c = rows[('vk', j)]
        links = [nums(x) for x in c[3:] if x != '-']
        vokus(L, row, j, firstEntry(c[1]), nums(c[2]), links)

    def gp(j):
        c = rows[('gp', j)]
        where = "%s, GORPAS3, column %d" % (row, j)
        k = firstEntry(c[1])
        L.put(k, "[19198]*[%s]" % c[2], where + ": G dV")
        L.put(k + 1, "[147]*[11525]*%s*[%d] + 6.0000000000000036*[19048]*[%s] + [%s] - [%s]"
              % (hOf(c[3]), k, c[4], c[5], c[6]), where + ": load terms and first line")
        L.runs("[%d]" % (k + 1), [(k + 2, nums(c[7])), (k + 3, nums(c[8]))], where + ": lines")

    def fm(j):
        c = rows[('fm', j)]
        where = "%s, FIMRAS3, column %d" % (row, j)
        k = firstEntry(c[1])
        L.put(k, "[19207]*[%s]" % c[2], where + ": G dV")
        L.put(k + 1, "[180]*[11613]*%s*[%d] + 5.196152422706631*[16817]*[%s] - [%s] - [%s]"
              % (hOf(c[3]), k, c[4], c[5], c[6]), where + ": load terms and first line")
        L.runs("[%d]" % (k + 1), [(k + 2 + i, nums(x)) for i, x in enumerate(c[7:12])], where + ": lines")

    def dw(j):
        c = rows[('dw', j)]
        where = "%s, DWEKAS3, column %d" % (row, j)
        k = firstEntry(c[1])
        L.run(k, "[%s]" % c[2], nums(c[3]), where + ": lines")
        L.runs("[%d]" % k, [(k + 1, nums(c[4])), (k + 2, nums(c[5]))], where + ": lines")
        e3 = k + 2
        n = k + 3
        if j == 215:
            L.put(19251, bare("18438 − 0.6666666666666671 × 6049 × 19048"), row + ", DWEKAS3: G")
            n += 1
        h, dV = c[6].split(", ")
        q12, dA, tB, q3 = [x.strip() for x in c[7].split(";")]
        q1, q2 = nums(q12)
        L.put(n, "%s*[19251]*[%s]" % (hOf(h), dV), where + ": h G dV")
        L.put(n + 1, "[%d] - [%d] - [%d] + [422]*[6055]*[%d] + 6.0000000000000036*[19048]*[%s] + [%s] - [%s]"
              % (e3, q1, q2, n, dA, tB, q3), where + ": lines and load terms")

    def mo(j):
        c = rows[('mo', j)]
        where = "%s, M_OKUS3, column %d" % (row, j)
        k = firstEntry(c[1])
        h, dV = c[2].split(", ")
        L.put(k, "[94]*[1407]*%s*[19313]*[%s] + [%s] + 6.0000000000000036*[19048]*[%s]" % (hOf(h), dV, c[3], c[4]),
              where + ": reference-voltage term, lines and dA term")
        L.run(k + 1, "[%d] + [%s]" % (k, c[5]), nums(c[6]), where + ": dB term and lines")

    def ve(j):
        c = rows[('ve', j)]
        where = "%s, VELTUS3, column %d" % (row, j)
        k = firstEntry(c[1])
        h, dV = c[2].split(", ")
        L.put(k, "[64]*[1584]*%s*[19332]*[%s] + [%s]" % (hOf(h), dV, c[3]), where + ": reference-voltage term and lines")
        L.put(k + 1, "6.0000000000000036*[19048]*[%s]" % c[4], where + ": dA term")
        L.run(k + 2, "[%d] + [%d] + [%s]" % (k, k + 1, c[5]), nums(c[6]), where + ": dB term and lines")
        L.runs("[%d]" % (k + 2), [(k + 3, nums(c[7])), (k + 4, nums(c[8]))], where + ": lines")

    L.put(19124, bare("−1.0 × 16208 − 16210"), row + ", BEVROS3: start of columns 175, 184")
    bev(175)
    L.put(19127, bare("18264 − 0.6666666666666671 × 8193 × 19048"), row + ", T_GILS3: G")
    for j in (178, 179, 180, 181, 182):
        tg(j)
    for j in (183, 184, 185):
        bev(j)
    tg(186)
    zv(187)
    vk(188)
    for j in (189, 190, 191, 192, 193):
        zv(j)
    for j in (194, 195, 196):
        vk(j)
    L.put(19198, bare("18372 − 0.6666666666666671 × 11519 × 19048"), row + ", GORPAS3: G")
    gp(206)
    gp(207)
    L.put(19207, bare("18384 − 0.5773502691896257 × 11606 × 16817"), row + ", FIMRAS3: G")
    for j in (208, 209, 210, 211):
        fm(j)
    for j in (212, 213, 214):
        gp(j)
    for j in (215, 216, 217, 218, 219):
        dw(j)
    gp(220)
    fm(221)
    vk(222)
    vk(223)
    fm(224)
    dw(225)
    block(L, BLOCKS["LINK74_HESPOS"], row + ", HESPOS3")
    L.put(19313, bare("18528 − 0.6666666666666671 × 1402 × 19048"), row + ", M_OKUS3: G")
    for j in (311, 314, 315, 316, 320, 321):
        mo(j)
    L.put(19326, bare("−0.3333333333333333 × 1536 × 19032 − 0.6666666666666671 × 1537 × 19038"),
          row + ", TIRKOS3: G")
    block(L, BLOCKS["LINK74_TIRKOS_A"], row + ", TIRKOS3")
    L.put(19331, bare("0.6666666666666671 × 1577 × 19048"), row + ", VELTUS3: G, N part")
    L.put(19332, bare("18555 − 19331"), row + ", VELTUS3: G")
    ve(330)
    ve(337)
    block(L, BLOCKS["LINK74_TIRKOS_B"], row + ", TIRKOS3")
    ve(343)
    ve(344)
    block(L, BLOCKS["LINK74_TIRKOS_C"], row + ", TIRKOS3")


# The texts that the load n_KELS3.N_KELD's checked powers and divisions
# report: the voltage ratio and |V1|^2 as the torn part writes them out, and
# D^2, each cut to 397 characters and "...".
TEXT_RATIO = '((0.3333333333333333*(network_QBX.N_KELS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.N_KELS3.V[2, 1].re-0.8660254037844387*network_QBX.N_KELS3.V[2, 1].im+0.8660254037844384*network_QBX.N_KELS3.V[3, 1].im-0.5000000000000003*network_QBX.N_KELS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.N_KELS3.V[1, 1].im+0.8660254037844387*network_QBX.N_KELS3.V[2, 1].re-0.4999999999999998*network_QBX.N_KE...'
TEXT_V1_SQUARED = '(0.3333333333333333*(network_QBX.N_KELS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.N_KELS3.V[2, 1].re-0.8660254037844387*network_QBX.N_KELS3.V[2, 1].im+0.8660254037844384*network_QBX.N_KELS3.V[3, 1].im-0.5000000000000003*network_QBX.N_KELS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.N_KELS3.V[1, 1].im+0.8660254037844387*network_QBX.N_KELS3.V[2, 1].re-0.4999999999999998*network_QBX.N_KEL...'
TEXT_D_SQUARED = '(0.1111111111111111*((network_QBX.N_KELS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.N_KELS3.V[2, 1].re-0.8660254037844387*network_QBX.N_KELS3.V[2, 1].im+0.8660254037844384*network_QBX.N_KELS3.V[3, 1].im-0.5000000000000003*network_QBX.N_KELS3.V[3, 1].re)*(network_QBX.N_KELS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.N_KELS3.V[2, 1].re-0.8660254037844387*network_QBX.N_KELS3.V[2, 1].im+0.866...'


# Names of the load n_KELS3.N_KELD's quantities in the statements of link 75.
KELD_NAMES = [
    ("Pref", "w[2756]"), ("Qref", "w[2757]"), ("Z2re", "w[2758]"), ("Z2im", "w[2759]"),
    ("Zore", "w[2760]"), ("Zoim", "w[2761]"), ("alpha", "w[2748]"), ("beta", "w[2749]"), ("Vo", "w[2772]"),
    ("Sre", "[344]"), ("Sim", "[347]"), ("rVo", "[354]"), ("Fg", "[355]"), ("Fd", "[358]"),
    ("Bn", "[361]"), ("An", "[368]"), ("K2", "[19414]"), ("P", "[356]"), ("Q", "[359]"), ("D", "[364]"),
    ("K", "[365]"), ("M", "[19398]"), ("N", "[19399]"),
]
KELD_NAME = re.compile(r"\b(%s)\b" % "|".join(n for n, _ in KELD_NAMES))


def keld(text):
    table = dict(KELD_NAMES)
    return bare(KELD_NAME.sub(lambda m: table[m.group(1)], text))


# Link 75's load statements, in entry order; 'power' and 'division' lines
# name the checked operations, the others are formulas over KELD_NAMES.


# PELDSC_SM: 'cond' lines hold (value when the set-point is zero, otherwise).


def link75(L):
    block(L, BLOCKS["LINK75_SWEEP"], "")
    ks = "machine n_KELS3.N_KELSC_SM"
    L.cond(19387, "[850]", "0.0", "-1000000.0", ks + ": weight of a machine current in the zero-set-point form")
    L.cond(19388, "[850]", "0.0", "1.0", ks + ": weight of the bus voltage in the zero-set-point form")
    kd = "load n_KELS3.N_KELD"
    for line in BLOCKS["LINK75_KELD"].strip().splitlines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        k, formula, meaning = int(k), formula.strip(), kd + ": " + meaning.strip()
        if formula == "power beta":
            L.power(k, TEXT_RATIO, "[353]", "n_KELS3.N_KELD.pQ_Load_base.beta-1.0", "w[2749] - 1.0",
                    "p3 * w[2749]", meaning)
        elif formula == "power alpha":
            L.power(k, TEXT_RATIO, "[353]", "n_KELS3.N_KELD.pQ_Load_base.alpha-1.0", "w[2748] - 1.0",
                    "p3 * w[2748]", meaning)
        elif formula == "power root":
            L.power(k, TEXT_V1_SQUARED, "[348]", "-0.5", "-0.5", "p3", meaning)
        elif formula == "division Vo":
            L.division(k, "1.0", "1.0", "n_KELS3.N_KELD.pQ_Load_base.Vo^2", "[19404]", meaning)
        elif formula == "division D":
            L.division(k, "1.0", "1.0", TEXT_D_SQUARED, "[19413]", meaning)
        else:
            L.put(k, keld(formula), meaning)
    block(L, BLOCKS["LINK75_HESPOD"], "load hESPOS3.HESPOD")
    kp = "machine pELDUS3.PELDSC_SM"
    for line in BLOCKS["LINK75_PELD"].strip().splitlines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        k, formula = int(k), formula.strip()
        meaning = kp + (": " + meaning.strip() if meaning.strip() else ": line VELTUS3_PELDUS3_1 product")
        if formula.startswith("cond"):
            zero, other = [bare(x.strip()) for x in formula[4:].split(";")]
            L.cond(k, "[873]", other, zero, meaning)
        else:
            L.put(k, bare(formula), meaning)
    for line in BLOCKS["LINK75_BALANCE"].strip().splitlines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        L.put(int(k), keld(formula), "balance of N_KELS3: " + meaning.strip())


LINKS = {68: link68, 69: link69, 70: link70, 71: link71, 72: link72, 73: link73, 74: link74, 75: link75}


# ---------------------------------------------------------------- output
def writeChunk(c, stmts):
    first, last = chunkRange(c)
    body = []
    for k in range(first, last + 1):
        e = stmts[k][0]
        if e[0] == 'raw':
            body.extend(e[1])
        else:
            body.append(cpp.assign(k, emit(e)))
    chainlinks.write(c, first, last, body, __file__)


def check(c, stmts):
    first, last = chunkRange(c)
    mine = [k for k in stmts if first <= k <= last]
    if sorted(mine) != list(range(first, last + 1)):
        missing = sorted(set(range(first, last + 1)) - set(mine))
        raise datafiles.missing(missing[0], "link %d has no statement of T[%d]" % (c, missing[0]))
    for k in mine:
        for r in reads(stmts[k][0], 't'):
            if r >= k:
                raise datafiles.stop(k, "link %d: T[%d] reads T[%d]" % (c, k, r))


def main():
    os.chdir(GENERATED)
    L = Links()
    for c in range(FIRST, LAST + 1):
        LINKS[c](L)
        check(c, L.stmts)
    extra = [k for k in L.stmts if not chunkRange(FIRST)[0] <= k <= chunkRange(LAST)[1]]
    if extra:
        raise datafiles.stop(min(extra), "T[%d] lies outside the generated links" % min(extra))
    for c in range(FIRST, LAST + 1):
        writeChunk(c, L.stmts)
    os.makedirs(DATA, exist_ok=True)
    with oskarilfiles.opened(oskarilfiles.table("chunks_68_75.tsv"), __file__) as f:
        f.write("index\tchunk\tmeaning\n")
        for k in sorted(L.stmts):
            c = (k - 874) // 250 + 1
            f.write("%d\t%d\t%s\n" % (k, c, L.stmts[k][1]))


if __name__ == "__main__":
    sys.exit(main())
