"""Link 44 of the network Jacobian chain, for generate_chunks_37_44.py, and the
checks of links 43 and 44 against the model's rows."""
import os
import re
import sys

from links_37_38 import GENERATED, MODEL_FUNCTIONS, chunkRange, modelPython, networkCode, networkTexts, parse
from links_42_43 import link43Fixed
from modelgen import paths  # noqa: E402
from modelgen import blocks

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import datafiles  # noqa: E402


def statementTable(name):
    """index -> statement of a table of data/links_37_44.txt."""
    table = {}
    for line in blocks.read_blocks(datafiles.checked(paths.jacobian_data("links_37_44.txt")))[name].split("\n"):
        if line.strip():
            lhs, _, rhs = line.partition(" = ")
            table[int(lhs.strip()[2:-1])] = rhs.strip()
    return table


# ---------------------------------------------------------------- link 44
# Row 168's FIMRASD and GORPAD load columns (link 44): the statements that
# are fixed as written (direction value, power-derivative factors, the
# derivatives dIm and dRe of the load's positive-sequence current and the
# row statement), with the sums of the GORPAS3 and FIMRAS3 columns. The
# DWEKAS3 columns 215 to 219 (t[11769] to t[11817]) and 225 (t[11872],
# t[11873]) follow further down: their sums also take link 43's mirror
# products with the switched values of lines R_VEMS3_DWEKAS3_1 and
# DWEKAS3_GURTES3_1, and DWEKAS3_PRODUCTS gives, checked against the
# model's row, the series x shunt products each of them must add up to.
# dIm and dRe are checked here against central differences of the load
# relations, the columns against the model's row.
LINK44_LOADS = {
    # column: (bus, phase 0-based, re 0 / im 1, dIm, dRe)
    208: ('FIMRAS3', 0, 1, 11621, 11624),
    209: ('FIMRAS3', 1, 1, 11644, 11649),
    210: ('FIMRAS3', 0, 0, 11672, 11676),
    211: ('FIMRAS3', 2, 0, 11700, 11705),
    212: ('GORPAS3', 2, 0, 11730, 11725),
    213: ('GORPAS3', 0, 0, 11744, 11741),
    214: ('GORPAS3', 1, 1, 11762, 11759),
    220: ('GORPAS3', 2, 1, 11830, 11827),
    221: ('FIMRAS3', 2, 1, 11843, 11846),
    224: ('FIMRAS3', 1, 0, 11864, 11867),
}


def link44Fixed():
    """index -> text of link 44's written-out load-column statements."""
    s = {}
    # Column 208: the end of the column link 43 began.
    s[11624] = "t[180] * t[11622] - t[11620] * t[11623]"
    s[11625] = ("t[180] * t[11613] * 0.1111111111111111 * t[11611] - 3.464101615137755 * t[11480] * t[11621]"
                " - 3.0 * w[1124] * t[11624] - t[11586]")
    # Column 209, FIMRAS3 V[2, 1].im.
    s[11633] = "(-0.19245008972987523 * t[160] - 0.11111111111111105 * t[163]) * t[11609]"
    s[11634] = "t[11608] * t[11633]"
    s[11635] = "t[170] * w[2226] * t[11604] * t[11633]"
    s[11636] = "t[163] * t[11635]"
    s[11637] = "0.4999999999999998 * t[171]"
    s[11638] = "0.8660254037844387 * t[174]"
    s[11639] = "t[173] * w[2227] * t[11602] * t[11633]"
    s[11640] = "t[160] * t[11639]"
    s[11641] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11636] - t[11637] + t[11638]"
                " - t[169] * 0.5 * t[11640])")
    s[11642] = "-1.7320508075688774 * t[160] - 0.9999999999999996 * t[163]"
    s[11643] = "t[11620] * -0.012345679012345678 * t[176] * t[11642]"
    s[11644] = "t[11641] - t[11643]"
    s[11645] = "0.8660254037844387 * t[171]"
    s[11646] = "0.4999999999999998 * t[174]"
    s[11647] = ("(t[169] * 0.5 * t[160] * t[11635] - t[11645] + t[169] * 0.5 * t[163] * t[11639] - t[11646])"
                " * 0.1111111111111111")
    s[11648] = "0.012345679012345678 * t[183] * t[11642]"
    s[11649] = "t[180] * t[11647] - t[11620] * t[11648]"
    s[11650] = "w[1124] * t[11595]"
    s[11651] = ("t[180] * t[11613] * 0.5 * t[11634] - 3.464101615137755 * t[11480] * t[11644]"
                " - 3.0 * w[1124] * t[11649] - t[11650]")
    s[11652] = "w[1124] * t[11597]"
    s[11653] = "w[1124] * t[6012]"
    s[11654] = "w[1127] * t[11567]"
    s[11655] = "t[11651] - t[11652] - t[11653] + t[11590] + t[11592] + t[11627] + t[11654]"
    s[11661] = "w[1125] * t[11545]"
    s[11662] = "w[1125] * t[11548]"
    s[11663] = "t[11660] - t[11596] - t[11598] - t[11485] + t[11661] + t[11662] + t[11488]"
    # Column 210, FIMRAS3 V[1, 1].re, after two products shared with
    # columns 209 and 221.
    s[11664] = "w[1126] * t[11585]"
    s[11665] = "w[1126] * t[11588]"
    s[11666] = "t[11609] * t[160]"
    s[11667] = "0.1111111111111111 * t[11608] * t[11666]"
    s[11668] = "t[170] * w[2226] * t[11604] * t[11666]"
    s[11669] = "t[163] * t[11668]"
    s[11670] = "t[173] * w[2227] * t[11602] * t[11666]"
    s[11671] = "0.1111111111111111 * t[160] * t[11670]"
    s[11672] = ("t[180] * -0.1111111111111111 * (t[169] * 0.1111111111111111 * t[11669]"
                " - (t[169] * t[11671] + t[174])) - t[11620] * -0.024691358024691357 * t[176] * t[160]")
    s[11673] = "t[160] * t[11668]"
    s[11674] = ("t[180] * 0.1111111111111111 * (t[169] * 0.1111111111111111 * t[11673] + t[171]"
                " + t[169] * 0.1111111111111111 * t[163] * t[11670])")
    s[11675] = "t[11620] * 0.024691358024691357 * t[183] * t[160]"
    s[11676] = "t[11674] - t[11675]"
    s[11677] = "w[1124] * t[11567]"
    s[11678] = "w[1124] * t[11570]"
    s[11679] = ("t[180] * t[11613] * t[11667] - 3.464101615137755 * t[11480] * t[11672]"
                " - 3.0 * w[1124] * t[11676] - t[11677] - t[11678]")
    s[11680] = "w[1124] * t[6010]"
    s[11681] = "w[1127] * t[6021]"
    s[11682] = "t[11679] - t[11680] + t[11551] + t[11554] + t[11681] + t[11551] + t[11554]"
    s[11683] = "w[1125] * t[6025]"
    s[11684] = "w[1126] * t[6005]"
    s[11686] = "w[1125] * t[11558]"
    s[11687] = "w[1125] * t[11560]"
    # Column 212, GORPAS3 V[3, 1].re.
    s[11714] = "(-0.11111111111111117 * t[130] - 0.19245008972987515 * t[133]) * t[11521]"
    s[11715] = "t[11520] * t[11714]"
    s[11716] = "t[137] * w[2325] * t[11516] * t[11714]"
    s[11717] = "t[130] * t[11716]"
    s[11718] = "0.5000000000000003 * t[138]"
    s[11719] = "t[140] * w[2326] * t[11514] * t[11714]"
    s[11720] = "t[133] * t[11719]"
    s[11721] = "0.8660254037844384 * t[141]"
    s[11722] = ("t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11717] - t[11718] + t[136] * 0.5 * t[11720]"
                " - t[11721])")
    s[11723] = "-1.0000000000000007 * t[130] - 1.7320508075688767 * t[133]"
    s[11724] = "t[11536] * 0.012345679012345678 * t[143] * t[11723]"
    s[11725] = "t[11722] - t[11724]"
    s[11726] = "0.8660254037844384 * t[138]"
    s[11727] = "0.5000000000000003 * t[141]"
    s[11728] = ("(t[136] * 0.5 * t[133] * t[11716] - t[11726] + t[11727] - t[136] * 0.5 * t[130] * t[11719])"
                " * -0.1111111111111111")
    s[11729] = "-0.012345679012345678 * t[157] * t[11723]"
    s[11730] = "t[147] * t[11728] - t[11536] * t[11729]"
    s[11731] = ("t[147] * t[11525] * 0.5 * t[11715] + 6.0000000000000036 * t[11367] * t[11725]"
                " - 3.0 * w[1125] * t[11730] + t[11543]")
    s[11732] = "t[11731] - t[11546] - t[11547] - t[11549] + t[11559] + t[11557] + t[11561]"
    s[11733] = "t[11732] - t[11569] + t[11552] + t[11551] + t[11554] - t[11568] - t[11571]"
    s.update(link44RuleColumns())
    # Products with the switched shunt values of line DWEKAS3_GORPAS3_1
    # between the GORPAD columns. Link 16 holds that line's Gs at t[4795]
    # and Bs at t[4793]; column 213 (V[1, 1].re) takes Xs Bs and Rs Gs,
    # column 214 Xm Gs, so those three read the value they need.
    s[11745] = "w[1125] * t[4793]"
    s[11747] = "w[1124] * t[4795]"
    s[11763] = "w[1125] * t[4788]"
    s[11765] = "w[1124] * t[4804]"
    s[11767] = "w[1127] * t[4795]"
    # The DWEKAD columns' written-out statements (column 215).
    s[11770] = "t[11763] - t[11765] - t[11378] - t[11397]"
    s[11772] = "t[11770] - t[11771] - t[11653]"
    s[11781] = "0.3333333333333333 * t[6048] * w[1125] - 0.6666666666666671 * t[6049] * t[11367]"
    s[11782] = "0.5 * t[11781] * t[6052]"
    s[11783] = ("t[11780] - t[11401] + t[11409] + t[422] * t[6055] * t[11782] + 6.0000000000000036 * t[11367]"
                " * t[6065] - 3.0 * w[1125] * t[6070] + t[11389]")
    # The VOKUS3 columns 222 and 223: the line's own switched Z Y products.
    s[11851] = "t[11489] - t[11491]"
    s[11852] = ("(w[1100] == 0.0 ? 0.0 : w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1131]"
                " + w[1127] * w[1130] + w[1126] * w[1129] + w[1127] * w[1128])")
    s[11853] = "t[11504] - t[11505]"
    s[11854] = ("(w[1100] == 0.0 ? 0.0 : w[1125] * w[1131] - w[1124] * w[1130] + w[1127] * w[1129]"
                " - w[1126] * w[1128] + w[1127] * w[1131] - w[1126] * w[1130])")
    # Column 225: its first two sums; link 45 goes on.
    s[11872] = "t[11794] + t[11552] + t[11412] + t[11436] + t[11800]"
    s[11873] = "t[11872] + t[11681] - t[11556] - t[11798] - t[11797] + t[11557] + t[11411]"
    return s


# The meanings of the written-out statements above that no rule of the
# positions table gives ({col}: the statement's column, {where}: its row and
# column).
LINK44_FIXED_MEANINGS = {
    11781: "dWEKAS3.DWEKAD.pQ_Load_base: prologue of row 168 (columns 215 to 219 and 225)",
    11852: "network_QBX.FIMRAS3_VOKUS3_0: direct term of row 168, column {col}",
    11854: "network_QBX.FIMRAS3_VOKUS3_0: direct term of row 168, column {col}",
    11872: "network_QBX.FIMRAS3_VOKUS3_0: chain sum of {where}, continued in link 45",
    11873: "network_QBX.FIMRAS3_VOKUS3_0: chain sum of {where}, continued in link 45",
}


LINK44_SUMS = statementTable('LINK44_SUMS')
# What the assembly adds to a column's last sum (Rm Bs of line
# DWEKAS3_GORPAS3_1 as minus t[11769], Rm (-Bs)).
LINK44_ENTRY = {
    212: (11733, [(-1, 11562), (-1, 11563), (1, 11565), (1, 11566), (-1, 11556)]),
    213: (11749, [(-1, 11563), (-1, 11562), (1, 11552), (1, 11554), (1, 11551)]),
    214: (11768, [(-1, 11665), (-1, 11664), (-1, 11769), (1, 11658), (-1, 11598)]),
    220: (11833, [(-1, 11665), (-1, 11664), (-1, 11769), (1, 11658), (-1, 11598)]),
    208: (11632, [(-1, 11485), (-1, 11485), (-1, 11494), (1, 11489), (1, 11489)]),
    209: (11663, [(-1, 11486), (-1, 11664), (-1, 11665), (-1, 11491), (1, 11489)]),
    210: (11688, [(-1, 11505), (-1, 11510), (1, 11499), (1, 11499)]),
    211: (11713, [(-1, 11505), (-1, 11500), (1, 11504), (1, 11499), (1, 11502)]),
    221: (11850, [(-1, 11485), (-1, 11491), (-1, 11486), (1, 11489), (1, 11488)]),
    224: (11871, [(-1, 11505), (-1, 11500), (1, 11504), (1, 11499), (1, 11502)]),
}


def tornRow168(withTemps=False):
    """Row 168 of the model through the torn part (the model's own
    equations, the assignments the row reads), as a function of w; with
    withTemps, a function giving the whole torn part's w and temporaries
    instead."""
    lastText = modelPython(networkTexts()["mt[625]"])
    code, _ = networkCode(pruned=not withTemps, reading=[lastText])
    last = compile(lastText, "mt625", "eval")
    env0 = MODEL_FUNCTIONS

    def row(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 3000
        exec(code, env)
        return eval(last, env)

    def temps(w):
        env = dict(env0)
        env["w"], env["mt"] = list(w), [0.0] * 13000
        exec(code, env)
        return env["w"], env["mt"]
    return temps if withTemps else row


# Row 168's DWEKAS3 columns 215 to 219 and 225 (slots of DWEKAS3's V):
# every product of a series value of line FIMRAS3_VOKUS3_0 with a shunt
# admittance of the five lines at DWEKAS3 and its coefficient in the entry
# (the link's sums, link 43's mirror values and the assembly's terms
# together). The same pattern holds for each of the five lines; MURVES3's
# two lines and the GORPAS3_FIMRAS3 lines do not enter. These are what the
# columns' sums still have to add up to.
DWEKAS3_SLOTS = {215: 1678, 216: 1676, 217: 1679, 218: 1675, 219: 1680, 225: 1677}
DWEKAS3_LINES = {80: "VELTUS3_DWEKAS3_1", 118: "R_VEMS3_DWEKAS3_1", 492: "DWEKAS3_GORPAS3_1",
                 644: "FIMRAS3_DWEKAS3_1", 796: "DWEKAS3_GURTES3_1"}
DWEKAS3_PRODUCTS = {
    215: "+1 Xm Gs, +1 Rm Bs, +1 Xs Gm, +1 Xm Gm, +1 Rs Bm, +1 Rm Bm",
    216: "+1 Xs Gs, +1 Rs Bs, +2 Xm Gm, +2 Rm Bm",
    217: "-1 Rm Gs, +1 Xm Bs, -1 Rs Gm, -1 Rm Gm, +1 Xs Bm, +1 Xm Bm",
    218: "-1 Rs Gs, +1 Xs Bs, -2 Rm Gm, +2 Xm Bm",
    219: "+1 Xm Gs, +1 Rm Bs, +1 Xs Gm, +1 Xm Gm, +1 Rs Bm, +1 Rm Bm",
    225: "-1 Rm Gs, +1 Xm Bs, -1 Rs Gm, -1 Rm Gm, +1 Xs Bm, +1 Xm Bm",
}


LINK44_COL215 = statementTable('LINK44_COL215')
# The entry (168, 215): t[11783] (its line terms t[11780], t[11401],
# t[11409], t[11389]) and what the assembly adds.
LINK44_COL215_ENTRY = [(1, 11780), (-1, 11401), (1, 11409), (1, 11389), (-1, 11387), (-1, 11659), (1, 11656)]
# Likewise (168, 216): t[11791]'s line terms and the assembly's two.
LINK44_COL216_ENTRY = [(1, 11789), (-1, 11630), (1, 11591), (1, 11380), (1, 11627), (-1, 11388)]

LINK44_COL217_219 = statementTable('LINK44_COL217_219')
# Per DWEKAS3 column: its last statement of this link and the terms that
# make up the line part of the entry (168, column): the row statement's
# four line terms (for 225 link 45's sum and its row statement's three),
# then what the assembly adds.
DWEKAS_ENTRY = {
    215: (11783, LINK44_COL215_ENTRY),
    216: (11791, LINK44_COL216_ENTRY),
    217: (11804, [(1, 11802), (-1, 11438), (1, 11443), (1, 11418),
                  (1, 11710), (-1, 11442), (-1, 11417), (-1, 11416)]),
    218: (11812, [(1, 11810), (-1, 11684), (1, 11552), (1, 11412),
                  (-1, 11556), (-1, 11417)]),
    219: (11817, [(1, 11815), (-1, 11401), (1, 11409), (1, 11389),
                  (-1, 11659), (-1, 11387), (1, 11779), (1, 11656)]),
    225: (None, [(1, 11874), (-1, 11442), (1, 11443), (1, 11418),
                 (-1, 11569), (-1, 11711), (1, 11708), (-1, 11684), (1, 11710)]),
}
# Link 45's written-out continuation of column 225 (for the checks only).
LINK45_COL225 = {
    11874: "t[11873] + t[11437] + t[11795] + t[11801] - t[11417] - t[11416] - t[11438]",
    11875: "0.5 * t[11781] * t[6151]",
    11876: ("t[11874] - t[11442] + t[11443] + t[422] * t[6055] * t[11875] + 6.0000000000000036 * t[11367]"
            " * t[6158] - 3.0 * w[1125] * t[6161] + t[11418]"),
}


def earlierLinks(last):
    """The statements of links 1 to last (chainlinks):
    index -> tree, or (kind, operand, operand, factor) for a checked power
    or division."""
    return chainlinks.trees(range(1, last + 1), parse)



def link44RuleColumns():
    """Steps 1 to 7 of the load columns given by rule (211, 213, 214, 220,
    221, 224), laid out like the written-out columns: q, M, the factors
    Pq and Qq with their X or Y products, then dIm and dRe (GORPAD: dRe
    first), then the row statement. The step-4 products of P and Q are
    shared: FIMRASD t[11637], t[11638], t[11645], t[11646] (phase 2) and
    t[11693], t[11694], t[11701], t[11702] (phase 3); GORPAD t[11718],
    t[11721], t[11726], t[11727] (phase 3) and link 43's t[11528],
    t[11531], t[11538], t[11539] (phase 2)."""
    s = {}
    # Column 211, FIMRAS3 V[3, 1].re: X weight -0.5000000000000003, Y
    # weight -0.8660254037844384.
    s[11689] = "(-0.11111111111111117 * t[160] - 0.19245008972987515 * t[163]) * t[11609]"
    s[11690] = "t[11608] * t[11689]"
    s[11691] = "t[170] * w[2226] * t[11604] * t[11689]"
    s[11692] = "t[163] * t[11691]"
    s[11693] = "0.8660254037844384 * t[171]"
    s[11694] = "0.5000000000000003 * t[174]"
    s[11695] = "t[173] * w[2227] * t[11602] * t[11689]"
    s[11696] = "t[160] * t[11695]"
    s[11697] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11692] - t[11693] + t[11694]"
                " - t[169] * 0.5 * t[11696])")
    s[11698] = "-1.0000000000000007 * t[160] - 1.7320508075688767 * t[163]"
    s[11699] = "t[11620] * -0.012345679012345678 * t[176] * t[11698]"
    s[11700] = "t[11697] - t[11699]"
    s[11701] = "0.5000000000000003 * t[171]"
    s[11702] = "0.8660254037844384 * t[174]"
    s[11703] = ("(t[169] * 0.5 * t[160] * t[11691] - t[11701] + t[169] * 0.5 * t[163] * t[11695] - t[11702])"
                " * 0.1111111111111111")
    s[11704] = "0.012345679012345678 * t[183] * t[11698]"
    s[11705] = "t[180] * t[11703] - t[11620] * t[11704]"
    s[11706] = ("t[180] * t[11613] * 0.5 * t[11690] - 3.464101615137755 * t[11480] * t[11700]"
                " - 3.0 * w[1124] * t[11705] - t[11546]")
    # Column 213, GORPAS3 V[1, 1].re.
    s[11734] = "t[11521] * t[130]"
    s[11735] = "t[11520] * t[11734]"
    s[11736] = "t[137] * w[2325] * t[11516] * t[11734]"
    s[11737] = "t[130] * t[11736]"
    s[11738] = "t[140] * w[2326] * t[11514] * t[11734]"
    s[11739] = ("t[147] * 0.1111111111111111 * (t[136] * 0.1111111111111111 * t[11737] + t[138]"
                " + t[136] * 0.1111111111111111 * t[133] * t[11738])")
    s[11740] = "t[11536] * 0.024691358024691357 * t[143] * t[130]"
    s[11741] = "t[11739] - t[11740]"
    s[11742] = ("(t[136] * 0.1111111111111111 * t[133] * t[11736] - (t[136] * 0.1111111111111111 * t[130]"
                " * t[11738] + t[141])) * -0.1111111111111111")
    s[11743] = "-0.024691358024691357 * t[157] * t[130]"
    s[11744] = "t[147] * t[11742] - t[11536] * t[11743]"
    s[11746] = ("t[147] * t[11525] * 0.1111111111111111 * t[11735] + 6.0000000000000036 * t[11367] * t[11741]"
                " - 3.0 * w[1125] * t[11744] + t[11745]")
    # Column 214, GORPAS3 V[2, 1].im: X weight -0.8660254037844387, Y
    # weight -0.4999999999999998.
    s[11750] = "(-0.19245008972987523 * t[130] - 0.11111111111111105 * t[133]) * t[11521]"
    s[11751] = "t[11520] * t[11750]"
    s[11752] = "t[137] * w[2325] * t[11516] * t[11750]"
    s[11753] = "t[130] * t[11752]"
    s[11754] = "t[140] * w[2326] * t[11514] * t[11750]"
    s[11755] = "t[133] * t[11754]"
    s[11756] = ("t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11753] - t[11538] + t[136] * 0.5 * t[11755]"
                " - t[11539])")
    s[11757] = "-1.7320508075688774 * t[130] - 0.9999999999999996 * t[133]"
    s[11758] = "t[11536] * 0.012345679012345678 * t[143] * t[11757]"
    s[11759] = "t[11756] - t[11758]"
    s[11760] = ("(t[136] * 0.5 * t[133] * t[11752] - t[11528] + t[11531] - t[136] * 0.5 * t[130] * t[11754])"
                " * -0.1111111111111111")
    s[11761] = "-0.012345679012345678 * t[157] * t[11757]"
    s[11762] = "t[147] * t[11760] - t[11536] * t[11761]"
    s[11764] = ("t[147] * t[11525] * 0.5 * t[11751] + 6.0000000000000036 * t[11367] * t[11759]"
                " - 3.0 * w[1125] * t[11762] + t[11763]")
    # Column 220, GORPAS3 V[3, 1].im: X weight 0.8660254037844384, Y
    # weight -0.5000000000000003.
    s[11818] = "(0.19245008972987515 * t[130] - 0.11111111111111117 * t[133]) * t[11521]"
    s[11819] = "t[11520] * t[11818]"
    s[11820] = "t[137] * w[2325] * t[11516] * t[11818]"
    s[11821] = "t[130] * t[11820]"
    s[11822] = "t[140] * w[2326] * t[11514] * t[11818]"
    s[11823] = "t[133] * t[11822]"
    s[11824] = ("t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11821] + t[11726] + t[136] * 0.5 * t[11823]"
                " - t[11727])")
    s[11825] = "1.7320508075688767 * t[130] - 1.0000000000000007 * t[133]"
    s[11826] = "t[11536] * 0.012345679012345678 * t[143] * t[11825]"
    s[11827] = "t[11824] - t[11826]"
    s[11828] = ("(t[136] * 0.5 * t[133] * t[11820] - t[11718] - (t[136] * 0.5 * t[130] * t[11822] + t[11721]))"
                " * -0.1111111111111111")
    s[11829] = "-0.012345679012345678 * t[157] * t[11825]"
    s[11830] = "t[147] * t[11828] - t[11536] * t[11829]"
    s[11831] = ("t[147] * t[11525] * 0.5 * t[11819] + 6.0000000000000036 * t[11367] * t[11827]"
                " - 3.0 * w[1125] * t[11830] + t[11763]")
    # Column 221, FIMRAS3 V[3, 1].im.
    s[11834] = "(0.19245008972987515 * t[160] - 0.11111111111111117 * t[163]) * t[11609]"
    s[11835] = "t[11608] * t[11834]"
    s[11836] = "t[170] * w[2226] * t[11604] * t[11834]"
    s[11837] = "t[163] * t[11836]"
    s[11838] = "t[173] * w[2227] * t[11602] * t[11834]"
    s[11839] = "t[160] * t[11838]"
    s[11840] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11837] - t[11701] - (t[169] * 0.5 * t[11839]"
                " + t[11702]))")
    s[11841] = "1.7320508075688767 * t[160] - 1.0000000000000007 * t[163]"
    s[11842] = "t[11620] * -0.012345679012345678 * t[176] * t[11841]"
    s[11843] = "t[11840] - t[11842]"
    s[11844] = ("(t[169] * 0.5 * t[160] * t[11836] + t[11693] + t[169] * 0.5 * t[163] * t[11838] - t[11694])"
                " * 0.1111111111111111")
    s[11845] = "0.012345679012345678 * t[183] * t[11841]"
    s[11846] = "t[180] * t[11844] - t[11620] * t[11845]"
    s[11847] = ("t[180] * t[11613] * 0.5 * t[11835] - 3.464101615137755 * t[11480] * t[11843]"
                " - 3.0 * w[1124] * t[11846] - t[11650]")
    # Column 224, FIMRAS3 V[2, 1].re: X weight -0.4999999999999998, Y
    # weight 0.8660254037844387.
    s[11855] = "(0.19245008972987523 * t[163] - 0.11111111111111105 * t[160]) * t[11609]"
    s[11856] = "t[11608] * t[11855]"
    s[11857] = "t[170] * w[2226] * t[11604] * t[11855]"
    s[11858] = "t[163] * t[11857]"
    s[11859] = "t[173] * w[2227] * t[11602] * t[11855]"
    s[11860] = "t[160] * t[11859]"
    s[11861] = ("t[180] * -0.1111111111111111 * (t[169] * 0.5 * t[11858] + t[11645] + t[11646]"
                " - t[169] * 0.5 * t[11860])")
    s[11862] = "1.7320508075688774 * t[163] - 0.9999999999999996 * t[160]"
    s[11863] = "t[11620] * -0.012345679012345678 * t[176] * t[11862]"
    s[11864] = "t[11861] - t[11863]"
    s[11865] = ("(t[169] * 0.5 * t[160] * t[11857] - t[11637] + t[169] * 0.5 * t[163] * t[11859] + t[11638])"
                " * 0.1111111111111111")
    s[11866] = "0.012345679012345678 * t[183] * t[11862]"
    s[11867] = "t[180] * t[11865] - t[11620] * t[11866]"
    s[11868] = ("t[180] * t[11613] * 0.5 * t[11856] - 3.464101615137755 * t[11480] * t[11864]"
                " - 3.0 * w[1124] * t[11867] - t[11546]")
    return s


# Row 168's GURTES3 and R_VEMS3 columns (t[11378] to t[11479]): row 96 of
# line FIMRAS3_DWEKAS3_1 (links 20 and 21) reaches the two loads through the
# same balances at DWEKAS3, so the row-168 statements are row 96's own ones
# (those on its series values w[668] to w[671] and on t[5789] = Rm +
# 0.8660254037844386 Xs) in the same order, with this line's values.
ROW96_SERIES = {668: 1124, 669: 1125, 670: 1126, 671: 1127}


def link43Mirror():
    """index -> text of t[11378] .. t[11479]; reads of links 1, 8, 20, 21."""
    stmts = chainlinks.plain_temporaries((20, 21))
    own = re.compile(r"w\[(668|669|670|671)\]|T\[5789\]")
    rows = []
    for k in range(5805, 6005):
        if k not in stmts:
            continue
        refs = [int(x) for x in re.findall(r"T\[(\d+)\]", stmts[k])]
        if own.search(stmts[k]) or any(r in rows for r in refs):
            rows.append(k)
    if len(rows) != 102:
        raise ValueError("row 96 has %d own statements in links 20 and 21, not 102" % len(rows))
    where = {k: 11378 + i for i, k in enumerate(rows)}

    def sub(m):
        if m.group(1) is not None:
            return "w[%d]" % ROW96_SERIES[int(m.group(1))]
        k = int(m.group(2))
        return "t[%d]" % (11367 if k == 5789 else where.get(k, k))
    pat = re.compile(r"w\[(668|669|670|671)\]|T\[(\d+)\]")
    out = {where[k]: pat.sub(sub, stmts[k]) for k in rows}
    reads = sorted({int(x) for t in out.values() for x in re.findall(r"t\[(\d+)\]", t)
                    if int(x) < 11000})
    return out, reads


# Row 168's VOKUS3 columns (t[11482] to t[11511]). The row is V_VOKUS3 -
# V_FIMRAS3 less Z times (I' - Y V_VOKUS3), I' holding the switched shunt
# current of both ends: each VOKUS3 column gets the products of the series
# values with the switched shunt values through I' (the -P terms, term k
# of the row being Rs, -Xs, Rm, -Xm, Rm, -Xm times shunt value k) and the
# direct term as a switched six-product sum. Columns in ascending order,
# each its products first needed, one short sum (terms 3 and 4, as the
# later links' sums of columns 222 and 223 have them) and its direct term.
VOK_COLS = {196: 0, 194: 1, 223: 2, 188: 3, 195: 4, 222: 5}   # column -> w[1495 + n]
SW1100 = {'Gs': (11482, "w[1128]"), '-Bm': (11484, "-w[1131]"), 'Gm': (11487, "w[1130]"),
          '-Bs': (11490, "-w[1129]"), 'Bm': (11498, "w[1131]"), 'Bs': (11503, "w[1129]")}
PROD1100 = {('Xm', 'Gs'): 11483, ('Rm', '-Bm'): 11485, ('Rs', '-Bm'): 11486, ('Xs', 'Gm'): 11488,
            ('Xm', 'Gm'): 11489, ('Rm', '-Bs'): 11491, ('Rs', '-Bs'): 11494, ('Xs', 'Gs'): 11495,
            ('Xm', 'Bm'): 11499, ('Rm', 'Gs'): 11500, ('Xs', 'Bm'): 11502, ('Xm', 'Bs'): 11504,
            ('Rm', 'Gm'): 11505, ('Rs', 'Gm'): 11506, ('Xs', 'Bs'): 11508, ('Rs', 'Gs'): 11510}
SHORT1100 = {188: 11492, 194: 11496, 195: 11501, 196: 11509}
DIRECT1100 = {188: 11493, 194: 11497, 195: 11507, 196: 11511}
ROW168_C = (('Rs', 1), ('Xs', -1), ('Rm', 1), ('Xm', -1), ('Rm', 1), ('Xm', -1))
SHUNT_NAMES = {1128: 'Gs', 1129: 'Bs', 1130: 'Gm', 1131: 'Bm'}


def shuntTable1100():
    """Y[k][n]: the switched shunt value (name with sign) by which VOKUS3
    voltage component n enters component k of I', read from the model."""
    texts = networkTexts()
    table = []
    for k in range(6):
        body = re.match(r"^\(networkIsZero\(w\[1100\]\) \? T\(0\.0\) : \((.*)\)\) - w\[\d+\]$",
                        texts["w[%d]" % (1112 + k)]).group(1)
        row = {}
        for sign, n, s in re.findall(r"(^|[+-]) ?\(w\[(\d+)\] \+ w\[\d+\]\)\*w\[(\d+)\]", body):
            name = SHUNT_NAMES[int(s)]
            row[int(n) - 1495] = ('-' + name) if sign == '-' else name
        table.append(row)
    return table


def link43Shunts():
    """index -> (text, meaning) of t[11482] .. t[11511]."""
    Z = {'Rs': 1124, 'Xs': 1125, 'Rm': 1126, 'Xm': 1127}
    Y = shuntTable1100()
    out = {}
    for v, (i, text) in SW1100.items():
        out[i] = ("(w[1100] == 0.0 ? 0.0 : %s)" % text,
                  "network_QBX.FIMRAS3_VOKUS3_0: switched %s" % v)
    for (z, v), i in PROD1100.items():
        out[i] = ("w[%d] * t[%d]" % (Z[z], SW1100[v][0]),
                  "network_QBX.FIMRAS3_VOKUS3_0: %s * switched %s" % (z, v))
    slot = {'Gs': 1128, 'Bs': 1129, 'Gm': 1130, 'Bm': 1131}
    for col, n in sorted(VOK_COLS.items()):
        terms = []            # the -P terms: (sign, index)
        for k, (z, cs) in enumerate(ROW168_C):
            terms.append((-cs, PROD1100[(z, Y[k][n])]))
        # direct term, minus S, S = sum of c_k times the plain shunt value
        im = n % 2 == 1
        if im:
            prods = ["w[%d] * w[%d]" % (Z[z], slot[Y[k][n].lstrip('-')]) for k, (z, _) in enumerate(ROW168_C)]
            six = " + ".join(prods)
        else:
            six = ""
            for a, b in ((1, 0), (3, 2), (5, 4)):
                pa = "w[%d] * w[%d]" % (Z[ROW168_C[a][0]], slot[Y[a][n]])
                pb = "w[%d] * w[%d]" % (Z[ROW168_C[b][0]], slot[Y[b][n]])
                six += (pa if not six else " + " + pa) + " - " + pb
        def ref(sign, i, first=False):
            return ("" if sign > 0 else "-") + "t[%d]" % i if first else (" + " if sign > 0 else " - ") + "t[%d]" % i
        if col in SHORT1100:
            s, d = SHORT1100[col], DIRECT1100[col]
            out[s] = (ref(*terms[3], first=True) + ref(*terms[4]),
                      "network_QBX.FIMRAS3_VOKUS3_0: short sum of row 168, column %d" % col)
            out[d] = ("(w[1100] == 0.0 ? 0.0 : %s)" % six,
                      "network_QBX.FIMRAS3_VOKUS3_0: direct term of row 168, column %d" % col)
            rest = "".join(ref(*terms[k]) for k in (0, 1, 2, 5)).replace("t[", "T[")
            out[s] = (out[s][0], out[s][1] + "; entries (168, %d) = %sT%s - T[%d]"
                      % (col, "1.0 + " if col == 196 else "", rest, d))
    return out, Y


# Row 168's GORPAS3 columns 206 and 207 through the current balance at
# FIMRAS3: the switched shunts of lines GORPAS3_FIMRAS3_1 (w[1252]) and
# GORPAS3_FIMRAS3_0 (w[1214]) and, through the balance at GORPAS3, those of
# line DWEKAS3_GORPAS3_1 (link 16). Per column the terms k of the row
# (Rs, -Xs, Rm, -Xm, Rm, -Xm times the shunt value of I' component k) are
# added to the load statement in two seven-term sums; the rest is left to
# the assembly.
GORPAS_SW = {
    11545: ("w[1252]", "w[1282]", "GORPAS3_FIMRAS3_1", "Gm"),
    11548: ("w[1214]", "w[1244]", "GORPAS3_FIMRAS3_0", "Gm"),
    11550: ("w[1252]", "w[1283]", "GORPAS3_FIMRAS3_1", "Bm"),
    11553: ("w[1214]", "w[1245]", "GORPAS3_FIMRAS3_0", "Bm"),
    11558: ("w[1252]", "w[1281]", "GORPAS3_FIMRAS3_1", "Bs"),
    11560: ("w[1214]", "w[1243]", "GORPAS3_FIMRAS3_0", "Bs"),
    11567: ("w[1252]", "w[1280]", "GORPAS3_FIMRAS3_1", "Gs"),
    11570: ("w[1214]", "w[1242]", "GORPAS3_FIMRAS3_0", "Gs"),
    11585: ("w[1252]", "-w[1281]", "GORPAS3_FIMRAS3_1", "-Bs"),
    11588: ("w[1214]", "-w[1243]", "GORPAS3_FIMRAS3_0", "-Bs"),
    11595: ("w[1252]", "-w[1283]", "GORPAS3_FIMRAS3_1", "-Bm"),
    11597: ("w[1214]", "-w[1245]", "GORPAS3_FIMRAS3_0", "-Bm"),
}
# product index -> (series slot, shunt value index)
GORPAS_PROD = {
    11546: (1124, 11545), 11547: (1124, 4788), 11549: (1124, 11548), 11551: (1127, 11550),
    11552: (1127, 4786), 11554: (1127, 11553), 11556: (1126, 4788), 11557: (1127, 4793),
    11559: (1127, 11558), 11561: (1127, 11560), 11562: (1126, 11545), 11563: (1126, 11548),
    11565: (1125, 11550), 11566: (1125, 11553), 11568: (1126, 11567), 11569: (1126, 4795),
    11571: (1126, 11570),
    11586: (1124, 11585), 11587: (1124, 4800), 11589: (1124, 11588), 11590: (1127, 11545),
    11591: (1127, 4788), 11592: (1127, 11548), 11594: (1126, 4804), 11596: (1126, 11595),
    11598: (1126, 11597),
}
GORPAS_SUMS = {
    11555: "t[11544] - t[11546] - t[11547] - t[11549] + t[11551] + t[11552] + t[11554]",
    11564: "t[11555] - t[11556] + t[11557] + t[11559] + t[11561] - t[11562] - t[11563]",
    11593: "t[11584] - t[11586] - t[11587] - t[11589] + t[11590] + t[11591] + t[11592]",
    11599: "t[11593] - t[11594] - t[11596] - t[11598] + t[11590] + t[11591] + t[11592]",
}
# What the assembly adds to the last sum of a column.
GORPAS_ENTRY = {
    206: (11564, [(1, 11565), (1, 11566), (-1, 11568), (-1, 11569), (-1, 11571)]),
    207: (11599, [(-1, 11594), (-1, 11596), (-1, 11598), (1, 11600), (1, 11601)]),
}
SERIES_NAMES = {1124: "Rs", 1125: "Xs", 1126: "Rm", 1127: "Xm"}
LINK16_NAMES = {4786: "Bm", 4788: "Gm", 4795: "Gs", 4793: "Bs", 4800: "-Bs", 4804: "-Bm"}


def link43Gorpas():
    out = {}
    for i, (s, v, line, what) in GORPAS_SW.items():
        out[i] = ("(%s == 0.0 ? 0.0 : %s)" % (s, v), "network_QBX.%s: switched %s" % (line, what))
    for i, (z, k) in GORPAS_PROD.items():
        if k in GORPAS_SW:
            name = "%s switched %s" % (GORPAS_SW[k][2], GORPAS_SW[k][3])
        else:
            name = "DWEKAS3_GORPAS3_1 switched %s" % LINK16_NAMES[k]
        out[i] = ("w[%d] * t[%d]" % (z, k), "network_QBX.FIMRAS3_VOKUS3_0: %s * %s" % (SERIES_NAMES[z], name))
    for i, text in GORPAS_SUMS.items():
        out[i] = (text, "network_QBX.FIMRAS3_VOKUS3_0: chain sum of row 168")
    out[11600] = ("w[1125] * t[11567]", "network_QBX.FIMRAS3_VOKUS3_0: Xs * GORPAS3_FIMRAS3_1 switched Gs")
    out[11601] = ("w[1125] * t[11570]", "network_QBX.FIMRAS3_VOKUS3_0: Xs * GORPAS3_FIMRAS3_0 switched Gs")
    for col, (last, rest) in GORPAS_ENTRY.items():
        text = "".join((" + " if s > 0 else " - ") + ("T[%d]" % i if isinstance(i, int) else i)
                       for s, i in rest)
        out[last] = (out[last][0], out[last][1] + ", column %d; entries (168, %d) = T%s" % (col, col, text))
    return out


def modelW(keys):
    texts = networkTexts()
    return {k: texts["w[%d]" % k] for k in keys}, texts["mt[625]"]


def finishChunk43():
    first, last = chunkRange(43)
    texts = {}
    meanings = {}
    fixed = link43Fixed()
    mirror, _ = link43Mirror()
    shunts, _ = link43Shunts()
    gorpas = link43Gorpas()
    for part in (mirror, shunts, gorpas):
        for i, v in part.items():
            if i in texts and not (i == 11493 and v[0] == fixed[11493][0]):
                raise ValueError("link 43: t[%d] placed twice" % i)
            texts[i] = v if isinstance(v, tuple) else (v, None)
    for i in mirror:
        texts[i] = (mirror[i], "network_QBX.FIMRAS3_VOKUS3_0: row 168, GURTES3 and R_VEMS3 load columns")
    stmts = []
    for k in range(first, last + 1):
        if k in fixed:
            text, check = fixed[k]
            if k in texts and texts[k][0] != text:
                raise ValueError("link 43: t[%d] differs from its written-out statement" % k)
            if check is not None:
                e0, t0, e1, t1, kind, mul = check
                tree = ('check', kind, parse(e0), t0, parse(e1), t1, parse(mul) if mul else None)
            else:
                tree = parse(text)
            meanings[k] = texts[k][1] if k in texts and texts[k][1] else \
                "network_QBX.FIMRAS3_VOKUS3_0: row 168, written-out statement"
        elif k in texts:
            tree = parse(texts[k][0])
            meanings[k] = texts[k][1]
        else:
            raise datafiles.missing(k, "link 43: t[%d] has no statement" % k)
        stmts.append((k, tree, None))
    return stmts, meanings


# Link 44's columns in order (first temporary of each), the VOKUS3
# columns' own switched Z Y terms, and what the columns' entries are made of.
LINK44_COLUMNS = [(11624, 208), (11633, 209), (11664, 210), (11689, 211), (11714, 212), (11734, 213),
                  (11750, 214), (11769, 215), (11784, 216), (11792, 217), (11805, 218), (11813, 219),
                  (11818, 220), (11834, 221), (11851, 222), (11853, 223), (11855, 224), (11872, 225)]
LINK44_VOKUS = {222: (11851, 11852), 223: (11853, 11854)}
LOAD_OF_COLUMN = {}
for _c in (208, 209, 210, 211, 221, 224):
    LOAD_OF_COLUMN[_c] = "fIMRAS3.FIMRASD.pQ_Load_base"
for _c in (212, 213, 214, 220):
    LOAD_OF_COLUMN[_c] = "gORPAS3.GORPAD.pQ_Load_base"
for _c in (215, 216, 217, 218, 219, 225):
    LOAD_OF_COLUMN[_c] = "dWEKAS3.DWEKAD.pQ_Load_base"
COLUMN_UNKNOWN = {208: "FIMRAS3.V[1, 1].im", 209: "FIMRAS3.V[2, 1].im", 210: "FIMRAS3.V[1, 1].re",
                  211: "FIMRAS3.V[3, 1].re", 212: "GORPAS3.V[3, 1].re", 213: "GORPAS3.V[1, 1].re",
                  214: "GORPAS3.V[2, 1].im", 215: "DWEKAS3.V[2, 1].im", 216: "DWEKAS3.V[1, 1].im",
                  217: "DWEKAS3.V[3, 1].re", 218: "DWEKAS3.V[1, 1].re", 219: "DWEKAS3.V[3, 1].im",
                  220: "GORPAS3.V[3, 1].im", 221: "FIMRAS3.V[3, 1].im", 222: "VOKUS3.V[3, 1].im",
                  223: "VOKUS3.V[2, 1].re", 224: "FIMRAS3.V[2, 1].re", 225: "DWEKAS3.V[2, 1].re"}


def vokusEntry(col, short, direct):
    """The entry (168, col) of a VOKUS3 column from its short sum: the
    other four -P terms of the row and the direct term."""
    Y = shuntTable1100()
    n = VOK_COLS[col]
    terms = [(-cs, PROD1100[(z, Y[k][n])]) for k, (z, cs) in enumerate(ROW168_C)]
    return [(s_, i) for s_, i in (terms[k] for k in (0, 1, 2, 5))] + [(-1, direct)]


def entryText(col, rest):
    return "entries (168, %d) = T%s" % (col, "".join(
        (" + " if sg > 0 else " - ") + ("T[%d]" % i if isinstance(i, int) else i.replace("t[", "T["))
        for sg, i in rest))


def finishChunk44():
    first, last = chunkRange(44)
    fixed = link44Fixed()
    texts = {}
    for part in (LINK44_SUMS, LINK44_COL215, LINK44_COL217_219):
        for i, text in part.items():
            if i in fixed or i in texts:
                raise ValueError("link 44: t[%d] placed twice" % i)
            texts[i] = text
    texts.update(fixed)
    src = chainlinks.plain_temporaries(range(1, 44))
    lineName = {b: name for b, name in DWEKAS3_LINES.items()}
    lineName.update({1214: "GORPAS3_FIMRAS3_0", 1252: "GORPAS3_FIMRAS3_1", 1100: "FIMRAS3_VOKUS3_0"})
    kinds = ("Gs", "Bs", "Gm", "Bm")
    sw = re.compile(r"\(w\[(\d+)\] == 0\.0 \? 0\.0 : \(?(-?)\(?w\[(\d+)\]\)?\)?\)")
    entries = {}
    for col, (lastSum, rest) in LINK44_ENTRY.items():
        # Column 210 is row 168's own component: the voltage difference adds
        # its -1 there, which the torn row checked above does not hold.
        entries[lastSum] = entryText(col, rest) + (" - 1.0" if col == 210 else "")
    for col, (lastSum, rest) in DWEKAS_ENTRY.items():
        if lastSum is not None:
            entries[lastSum] = entryText(col, rest[4:])
    for col, (short, direct) in LINK44_VOKUS.items():
        entries[short] = entryText(col, vokusEntry(col, short, direct))
    dWhat = {}
    for col, (bus, ph, im, dIm, dRe) in LINK44_LOADS.items():
        dWhat[dIm] = "dIm of the load's positive-sequence current by network_QBX.%s (column %d)" % (
            COLUMN_UNKNOWN[col], col)
        dWhat[dRe] = "dRe of the load's positive-sequence current by network_QBX.%s (column %d)" % (
            COLUMN_UNKNOWN[col], col)
    stmts, meanings = [], {}
    for k in range(first, last + 1):
        if k not in texts:
            raise datafiles.missing(k, "link 44: t[%d] has no statement" % k)
        text = texts[k]
        stmts.append((k, parse(text), None))
        col = [c for i, c in LINK44_COLUMNS if i <= k][-1]
        where = "row 168, column %d (network_QBX.%s)" % (col, COLUMN_UNKNOWN[col])
        m = re.fullmatch(r"w\[(112[4-7])\] \* t\[(\d+)\]", text)
        n = sw.fullmatch(src.get(int(m.group(2)), "")) if m else None
        if k in dWhat:
            what = "%s: %s" % (LOAD_OF_COLUMN[col], dWhat[k])
        elif n:
            b, kk = int(n.group(1)), int(n.group(3)) - int(n.group(1)) - 28
            what = "network_QBX.FIMRAS3_VOKUS3_0: %s * %s switched %s%s" % (
                SERIES_NAMES[int(m.group(1))], lineName[b], n.group(2), kinds[kk])
        elif k in LINK44_FIXED_MEANINGS:
            what = LINK44_FIXED_MEANINGS[k].format(col=col, where=where)
        elif re.fullmatch(r"[-t\[\]\d +]+", text):
            what = "network_QBX.FIMRAS3_VOKUS3_0: chain sum of %s" % where
        elif col in LOAD_OF_COLUMN and (k in fixed or k in LINK44_COL217_219):
            what = "%s: %s" % (LOAD_OF_COLUMN[col], where)
        else:
            what = "network_QBX.FIMRAS3_VOKUS3_0: %s" % where
        if k in entries:
            what += "; " + entries[k]
        meanings[k] = what
    return stmts, meanings
