"""Links 46 and 47 of the network Jacobian chain, the statements of rows 169
and 170: the fixed statements and runs of sums, the placed statements of
the load and node columns, and the entries whose last terms lie here, as
generate_chunks_46_47.py writes them and checks_46_47.py checks them."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "generator"))
from modelgen import blocks, data, paths  # noqa: E402

# The links 37 to 44 generator, for its reader and evaluator.
import generate_chunks_37_44 as base  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import datafiles  # noqa: E402

# The generated links live apart from their generators, the tables in data/.
GENERATED = paths.JACOBIAN_GENERATED
DATA = paths.JACOBIAN_DATA

parse, emit, reads, evalTree, cToPython = base.parse, base.emit, base.reads, base.evalTree, base.cToPython


# The runs, entry forms and targets that are data (data/links_46_47.txt).
TABLES = blocks.read_blocks(datafiles.checked(paths.jacobian_data("links_46_47.txt")))


def statementRun(text):
    """[(index, statement, meaning)] of "T[k] = statement | meaning" lines."""
    run = []
    for where, line in text.lines():
        m = re.match(r"T\[(\d+)\] = (.*) \| (.*)$", line)
        if not m:
            raise data.DataError(where, 'not "T[k] = statement | meaning": %r' % line)
        datafiles.readable(where, m.group(2), parse)
        run.append((int(m.group(1)), m.group(2), m.group(3)))
    return run


def entryTable(text, places=None):
    """{(row, column): text} of "(row, column) = text" lines; places, where
    given, takes (row, column) -> the line's place, else the lines are the
    entries' forms."""
    table = {}
    for where, line in text.lines():
        m = re.match(r"\((\d+), (\d+)\) = (.*)$", line)
        if not m:
            raise data.DataError(where, 'not "(row, column) = form": %r' % line)
        table[(int(m.group(1)), int(m.group(2)))] = m.group(3)
        if places is None:
            datafiles.given("entry (%s, %s)" % (m.group(1), m.group(2)), where)
        else:
            places[(int(m.group(1)), int(m.group(2)))] = where
    return table


# Entries whose last term is placed: (row, column) -> the assembly's
# statement, the last partial sum first.
ENTRIES = entryTable(TABLES["ENTRIES"])

FIRST, LAST = 46, 47


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


# Series values of line FIMRAS3_VOKUS3_0 (switch w[1100]) and of line
# TIRKOS3_VIRP_S3_1.
RS, XS, RM, XM = 1124, 1125, 1126, 1127
GS, BS, GM, BM = 1128, 1129, 1130, 1131
SWITCH = 1100


# ------------------------------------------------------------ fixed statements
# index -> (statement, meaning). Row 169 first (link 46 and the start of
# link 47), then row 170.
FIXED = {}


def fix(idx, text, what):
    if idx in FIXED:
        raise ValueError("t[%d] fixed twice" % idx)
    FIXED[idx] = (text, what)


# Column 108 (R_VEMS3 V[3, 1].im), begun in link 45.
fix(12124, "w[1125] * t[979]", "Xs x switched -Bm of VELTUS3_R_VEMS3_1")
fix(12125, "w[1127] * t[2671]", "Xm x switched -Bs of R_VEMS3_DWEKAS3_1")
fix(12126, "t[12121] - t[12122] - t[12123] - t[12124] - t[11442] - t[11438] - t[12125]",
    "row 169, column 108: line terms, partial sum")
fix(12127, "t[2678] * w[1124]", "R_VEMD row-169 load factor: u Rs")
fix(12128, "t[2680] * t[12100]", "R_VEMD row-169 load factor: v y")
fix(12129, "-0.3333333333333333 * t[12127] - 0.6666666666666671 * t[12128]", "R_VEMD row-169 load factor L")
fix(12130, "t[392] * t[2688] * 0.5 * t[12129] * t[2686]", "row 169, column 108: R_VEMD load statement")
fix(12131, "t[12100] * t[2701]", "row 169, column 108: y G (the assembly scales it by 6.0000000000000036)")
fix(12132, "w[1127] * t[2667]", "Xm x switched -Bm of R_VEMS3_DWEKAS3_1")
# GURTES3 columns 110 to 112.
fix(12133, "-1.0 * t[11389]", "row 169, GURTES3 columns: negated head")
fix(12136, "t[12133] - t[12134] - t[12135] + t[331] * t[5835] * 0.5 * t[12113] * t[5869]",
    "row 169, column 110: GURTED load statement")
fix(12137, "6.0000000000000036 * t[12100] * t[5877]", "row 169, column 110: 6 y G")
fix(12138, "w[1124] * t[5887]", "row 169, column 110: Rs H (the assembly adds 3.0 times it)")
# R_VEMS3 columns 114 to 118: the three negations the layout writes out.
fix(12148, "-1.0 * t[12147]", "negated product (read by row 169's VELTUS3 column 344)")
fix(12158, "-1.0 * t[12150]", "negated product")
fix(12169, "-1.0 * t[11430]", "negated product of link 43")
# GURTES3 columns 120 and 121.
fix(12180, "w[1125] * t[5843]", "Xs x switched -Bs of DWEKAS3_GURTES3_1")
# Node and load currents of FIMRAS3 in row 169.
fix(12187, "-0.4999999999999997 * w[1125] - w[1127]", "row 169, FIMRAS3 currents: -0.4999999999999997 Xs - Xm")
# VOKUS3's voltages in row 169.
fix(12188, "w[1127] * t[11484]", "Xm x switched -Bm of FIMRAS3_VOKUS3_0")
fix(12189, "t[11500] + t[12188]", "row 169, VOKUS3 column 188: sum")
fix(12190, "w[1127] * t[11490]", "Xm x switched -Bs of FIMRAS3_VOKUS3_0")
fix(12191, "w[1125] * t[11484]", "Xs x switched -Bm of FIMRAS3_VOKUS3_0")
fix(12192, "t[11505] + t[12188] + t[11510]", "row 169, VOKUS3 column 194: sum")
fix(12193, "w[1125] * t[11490]", "Xs x switched -Bs of FIMRAS3_VOKUS3_0")
fix(12194, "(w[1100] == 0.0 ? 0.0 : -(w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1131] + w[1127] * w[1130]"
           " + w[1126] * w[1129] + w[1127] * w[1128]))", "switched -Im(Zs Ym + Zm Ym + Zm Ys); entries (169, 195), (171, 195)")
fix(12195, "w[1126] * t[11498]", "Rm x switched Bm of FIMRAS3_VOKUS3_0")
fix(12196, "t[12195] + t[11483]", "row 169, VOKUS3 column 195: sum")
fix(12197, "w[1124] * t[11498]", "Rs x switched Bm of FIMRAS3_VOKUS3_0")
fix(12198, "w[1126] * t[11503]", "Rm x switched Bs of FIMRAS3_VOKUS3_0")
fix(12199, "(w[1100] == 0.0 ? 0.0 : -(w[1124] * w[1129] + w[1125] * w[1128] + w[1126] * w[1131] + w[1127] * w[1130]"
           " + w[1126] * w[1131] + w[1127] * w[1130]))", "switched -Im(Zs Ys + Zm Ym + Zm Ym); entries (169, 196), (171, 223)")
fix(12200, "t[12195] + t[11489]", "row 169, VOKUS3 column 196: sum")
fix(12201, "w[1124] * t[11503]", "Rs x switched Bs of FIMRAS3_VOKUS3_0")
# GORPAS3, FIMRAS3 and DWEKAS3 columns 206 to 225.
fix(12202, "-0.3333333333333333 * t[11518] * w[1124] - 0.6666666666666671 * t[11519] * t[12100]",
    "GORPAD row-169 load factor L")
fix(12203, "t[12202] * t[11522]", "row 169, column 206: L K")
fix(12205, "t[147] * t[11525] * 0.5 * t[12203] + 6.0000000000000036 * t[12100] * t[11537] + 3.0 * w[1124] * t[11542]"
           " - t[12204]", "row 169, column 206: GORPAD load statement")
fix(12226, "0.3849001794597505 * t[11606] * t[12187] + 0.3333333333333333 * t[11607] * w[1125]",
    "FIMRASD row-169 load factor L")
fix(12227, "0.1111111111111111 * t[12226] * t[11610]", "row 169, column 208: c1 L K")
fix(12228, "t[180] * t[11613] * t[12227] - 3.464101615137755 * t[12187] * t[11621] - 3.0 * w[1125] * t[11624]"
           " - t[12218] - t[12220]", "row 169, column 208: FIMRASD load statement")
fix(12234, "t[12226] * t[11633]", "row 169, column 209: L K")
fix(12236, "t[180] * t[11613] * 0.5 * t[12234] - 3.464101615137755 * t[12187] * t[11644] - 3.0 * w[1125] * t[11649]"
           " - t[12235]", "row 169, column 209: FIMRASD load statement")
fix(12284, "-0.3333333333333333 * t[6048] * w[1124] - 0.6666666666666671 * t[6049] * t[12100]",
    "DWEKAD row-169 load factor L")
fix(12285, "0.5 * t[12284] * t[6052]", "row 169, column 215: c1 L K")
fix(12286, "t[12283] - t[12125] - t[11434] + t[422] * t[6055] * t[12285] + 6.0000000000000036 * t[12100] * t[6065]"
           " + 3.0 * w[1124] * t[6070] - t[11410]", "row 169, column 215: closing statement with the DWEKAD load term")
fix(12325, "t[11505] + t[12190]", "row 169, VOKUS3 column 222: sum")
fix(12326, "(w[1100] == 0.0 ? 0.0 : -(w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1129] + w[1127] * w[1128]"
           " + w[1126] * w[1131] + w[1127] * w[1130]))", "switched -Im(Zs Ym + Zm Ys + Zm Ym); entries (169, 223), (171, 196)")
fix(12327, "t[12198] + t[11489]", "row 169, VOKUS3 column 223: sum")
# HESPOS3 columns 294 to 303.
fix(12338, "-1.0 * t[11892]", "row 169, HESPOS3: negated head")
fix(12339, "t[11270] - t[11376]", "row 169, HESPOS3 currents: -Xm - 0.4999999999999997 Xs")
fix(12340, "0.3849001794597505 * t[1259] * t[12339] + 0.3333333333333333 * t[1262] * w[1125]",
    "HESPOD row-169 load factor L")
fix(12341, "t[12338] - t[11895] + t[127] * t[1267] * 0.5 * t[12340] * t[1265] - 3.464101615137755 * t[12339] * t[1279]",
    "row 169, column 294: HESPOD load statement (the assembly subtracts 3.0 Xs H)")
fix(12346, "-1.0 * t[12345]", "negated product")
fix(12350, "-1.0 * t[12349]", "negated product")
fix(12352, "-1.0 * t[11894]", "negated product of link 45")
# M_OKUS3 columns 311 to 321.
fix(12359, "t[12346] - t[12358]", "row 169, column 311: start sum (also column 321)")
fix(12360, "-0.3333333333333333 * t[1401] * w[1124] - 0.6666666666666671 * t[1402] * t[12100]",
    "M_OKUD row-169 load factor L")
fix(12361, "t[94] * t[1407] * 0.5 * t[12360] * t[1405] + t[12359] + 6.0000000000000036 * t[12100] * t[1419]",
    "row 169, column 311: M_OKUD load statement")
fix(12362, "3.0 * w[1124] * t[1425]", "row 169, column 311: 3 Rs H")
fix(12364, "t[12361] + t[12362] - t[12347] - t[12363] - t[11877] - t[11923] - t[12349]",
    "row 169, column 311: seven-term sum")
fix(12366, "t[12350] - t[12365]", "row 169, column 314: start sum")
fix(12370, "t[12338] - t[11914]", "row 169, column 315: start sum")
fix(12381, "t[12352] - t[11917]", "row 169, M_OKUS3: start sum")
# TIRKOS3 and VELTUS3 columns 329 to 350.
fix(12389, "-0.3333333333333333 * t[1536] * t[12084] - 0.6666666666666671 * t[1537] * t[12090]",
    "TIRKOD row-169 load factor L")
fix(12390, "t[12389] * t[1540]", "row 169, column 329: L K")
fix(12391, "t[33] * t[1543] * 0.5 * t[12390] + 6.0000000000000036 * t[12090] * t[1555] + 3.0 * t[12084] * t[1560]"
           " - t[12049] * t[1561]", "row 169, column 329: TIRKOD load statement")
fix(12392, "t[12037] * t[1563]", "row 169, column 329: cross product")
fix(12393, "t[12391] - t[12392] - t[12061] * t[1561] - t[12073] * t[1563] + t[12077] * t[1565] - t[12082] * t[1566]"
           " - t[11280]", "row 169, column 329: closing statement")
fix(12394, "-1.0 * t[11914] - t[11285] - t[11433]", "row 169, VELTUS3 columns 330 and 337: negation-led sum")
fix(12395, "-0.3333333333333333 * t[1575] * w[1124]", "VELTUD row-169 load factor: u part")
fix(12396, "0.6666666666666671 * t[1577] * t[12100]", "VELTUD row-169 load factor: v part")
fix(12397, "t[12395] - t[12396]", "VELTUD row-169 load factor L")
fix(12398, "t[64] * t[1584] * 0.5 * t[12397] * t[1582] + t[12394]", "row 169, column 330: VELTUD load statement")
fix(12399, "6.0000000000000036 * t[12100] * t[1597]", "row 169, column 330: 6 y G")
fix(12400, "w[1124] * t[1603]", "row 169, column 330: Rs H")
fix(12401, "t[12398] + t[12399] + 3.0 * t[12400] - t[11918] - t[11338] - t[11435] - t[12373]",
    "row 169, column 330: first seven-term sum")
fix(12424, "-1.0 * t[12358] - t[12029] - t[12150]", "row 169, VELTUS3 columns 343 and 349: negation-led sum")
fix(12431, "-1.0 * t[12365] - t[12066] - t[12147]", "row 169, VELTUS3 column 344: negation-led sum")
fix(12454, "-1.0 * t[11917] - t[11336] - t[11430]", "row 169, VELTUS3 column 350: negation-led sum")

# TIRKOS3's node currents in row 170: the six path sums P1 to P6 of chunk-42
# products, their products with TIRKOS3_VIRP_S3_1's series values and the
# fixed combination with the rotation constants.
P_SUMS = {
    'P1': (12465, [(12461, "t[11328] + t[11329] + t[11330]"),
                   (12462, "t[12461] + t[11324] + t[11325]"),
                   (12463, "t[12462] + t[11326] - t[11280] - t[11334] - t[11335] - t[11331] - t[11332]"),
                   (12464, "t[12463] - t[11338] + t[11273] + t[11272] + t[11274] - t[11283] - t[11285]"),
                   (12465, "t[12464] - t[11336]")]),
    'P2': (12470, [(12466, "t[11310] + t[11312] + t[11313]"),
                   (12467, "t[12466] + t[11306] + t[11307]"),
                   (12468, "t[12467] + t[11308] - t[11297] - t[11316] - t[11318] - t[11314] - t[11315]"),
                   (12469, "t[12468] - t[11321] + t[11290] + t[11289] + t[11291] - t[11300] - t[11302]"),
                   (12470, "t[12469] - t[11319]")]),
    'P3': (12474, [(12471, "t[11293] + t[11294] + t[11296] + t[11289]"),
                   (12472, "t[12471] + t[11290] + t[11291] - t[11297] - t[11300] - t[11297] - t[11298]"),
                   (12473, "t[12472] - t[11299] - t[11304] + t[11290] + t[11289] + t[11291] - t[11300]"),
                   (12474, "t[12473] - t[11302] - t[11302]")]),
    'P4': (12479, [(12476, "t[11276] + t[11277] + t[11279]"),
                   (12477, "t[12476] + t[11272] + t[11273] + t[11274] - t[11280] - t[11283] - t[11280]"),
                   (12478, "t[12477] - t[11281] - t[11282] - t[11287] + t[11273] + t[11272] + t[11274]"),
                   (12479, "t[12478] - t[11283] - t[11285] - t[11285]")]),
    'P5': (12483, [(12481, "t[12466] + t[11289] + t[11290] + t[11291] - t[11318] - t[11300]"),
                   (12482, "t[12481] - t[11297] - t[11314] - t[11315] - t[11321] + t[11307] + t[11306]"),
                   (12483, "t[12482] + t[11308] - t[11316] - t[11319] - t[11302]")]),
    'P6': (12488, [(12486, "t[12461] + t[11272] + t[11273] + t[11274] - t[11335]"),
                   (12487, "t[12486] - t[11283] - t[11280] - t[11331] - t[11332] - t[11338] + t[11325]"),
                   (12488, "t[12487] + t[11324] + t[11326] - t[11334] - t[11336] - t[11285]")]),
}
# The terms each path sum must hold, as the layout lists them (sign, chunk-42 index).
P_TERMS = {
    'P1': "+11328 +11329 +11330 +11324 +11325 +11326 -11280 -11334 -11335 -11331 -11332 -11338 +11273 +11272 +11274"
          " -11283 -11285 -11336",
    'P2': "+11310 +11312 +11313 +11306 +11307 +11308 -11297 -11316 -11318 -11314 -11315 -11321 +11290 +11289 +11291"
          " -11300 -11302 -11319",
    'P3': "+11293 +11294 +11296 +11289 +11290 +11291 -11297 -11300 -11297 -11298 -11299 -11304 +11290 +11289 +11291"
          " -11300 -11302 -11302",
    'P4': "+11276 +11277 +11279 +11272 +11273 +11274 -11280 -11283 -11280 -11281 -11282 -11287 +11273 +11272 +11274"
          " -11283 -11285 -11285",
    'P5': "+11310 +11312 +11313 +11289 +11290 +11291 -11318 -11300 -11297 -11314 -11315 -11321 +11307 +11306 +11308"
          " -11316 -11319 -11302",
    'P6': "+11328 +11329 +11330 +11272 +11273 +11274 -11335 -11283 -11280 -11331 -11332 -11338 +11325 +11324 +11326"
          " -11334 -11336 -11285",
}
for name, (_, parts) in sorted(P_SUMS.items()):
    for k, (idx, text) in enumerate(parts):
        fix(idx, text, "row 170, TIRKOS3 path sum %s%s" % (name, "" if k == len(parts) - 1 else ", partial sum"))
P = {name: "t[%d]" % last for name, (last, _) in P_SUMS.items()}
TIRKOS3_BLOCK = [
    (12475, "w[442] * %(P3)s", "TIRKOS3_VIRP_S3_1 Rm x P3"),
    (12480, "w[443] * %(P4)s", "TIRKOS3_VIRP_S3_1 Xm x P4"),
    (12484, "w[442] * %(P5)s", "TIRKOS3_VIRP_S3_1 Rm x P5"),
    (12485, "w[441] * %(P1)s - w[440] * %(P2)s - t[12475] + t[12480] - t[12484]", "row 170, TIRKOS3 pair: partial sum"),
    (12489, "w[443] * %(P6)s", "TIRKOS3_VIRP_S3_1 Xm x P6"),
    (12490, "t[12485] + t[12489] - w[1127]", "row 170, TIRKOS3 pair: first member"),
    (12491, "w[443] * %(P2)s", "TIRKOS3_VIRP_S3_1 Xm x P2"),
    (12492, "w[442] * %(P1)s", "TIRKOS3_VIRP_S3_1 Rm x P1"),
    (12493, "w[443] * %(P5)s", "TIRKOS3_VIRP_S3_1 Xm x P5"),
    (12494, "-0.8660254037844386 * t[12490] - t[12491] - t[12492] - w[441] * %(P3)s - w[440] * %(P4)s - t[12493]",
     "row 170, TIRKOS3 pair: partial sum"),
    (12495, "w[442] * %(P6)s", "TIRKOS3_VIRP_S3_1 Rm x P6"),
    (12496, "t[12494] - t[12495] + w[1124]", "row 170, TIRKOS3 pair: second member"),
    (12497, "0.8660254037844383 * t[12490] - 1.000000000000001 * t[12496] - t[12491] - t[12492]",
     "row 170, column 9 (TIRKOS3 I[3, 1].re): head of the assembly's statement"),
    (12498, "%(P3)s * w[443]", "P3 x Xm of TIRKOS3_VIRP_S3_1"),
    (12499, "%(P4)s * w[442]", "P4 x Rm of TIRKOS3_VIRP_S3_1"),
    (12500, "2.000000000000001 * t[12496] - %(P2)s * w[441] - %(P1)s * w[440]",
     "row 170, column 10 (TIRKOS3 I[1, 1].re): head of the assembly's statement"),
    (12501, "%(P2)s * w[442]", "P2 x Rm of TIRKOS3_VIRP_S3_1"),
    (12502, "%(P1)s * w[443]", "P1 x Xm of TIRKOS3_VIRP_S3_1"),
    (12503, "0.4999999999999997 * t[12490] - 1.7320508075688783 * t[12496] - t[12501] + t[12502]",
     "row 170, column 15 (TIRKOS3 I[2, 1].im): head of the assembly's statement"),
    (12504, "%(P3)s * w[440]", "P3 x Rs of TIRKOS3_VIRP_S3_1"),
    (12505, "1.7320508075688776 * t[12496] + 0.5000000000000003 * t[12490] - t[12501] + t[12502]",
     "row 170, column 16 (TIRKOS3 I[3, 1].im): head of the assembly's statement"),
]
for idx, text, what in TIRKOS3_BLOCK:
    fix(idx, text % P, what)

# Row 170's node-current constants: index -> (statement, what it is). The
# entries that one of them gives whole are lines of the data file's entry
# table.
NODE_CONSTANT = "row 170 node currents: constant"
NODE_CONSTANTS = [
    (12506, "0.8660254037844386 * w[1127]", NODE_CONSTANT),
    (12507, "t[12506] + w[1124]", "row 170 pair: y = 0.8660254037844386 Xm + Rs"),
    (12508, "1.7320508075688776 * t[12507]", NODE_CONSTANT),
    (12509, "0.5000000000000003 * w[1127]", NODE_CONSTANT),
    (12510, "t[12508] - t[12509] - w[1127]", NODE_CONSTANT),
    (12511, "0.8660254037844383 * w[1127]", NODE_CONSTANT),
    (12512, "2.000000000000001 * t[12507] + w[1126]", NODE_CONSTANT),
    (12513, "t[12508] - w[1127] - t[12509]", NODE_CONSTANT),
    (12514, "-1.000000000000001 * t[12507] - t[12511] + w[1126]", NODE_CONSTANT),
    (12515, "0.4999999999999997 * w[1127]", NODE_CONSTANT),
    (12516, "t[12025] - 1.7320508075688783 * t[12507] - t[12515]", NODE_CONSTANT),
]


def wholeEntries(idx):
    """The entries, (row, column) in order, whose whole form is t[idx]."""
    return [key for key, form in sorted(ENTRIES.items()) if form == "t[%d]" % idx]


for idx, text, what in NODE_CONSTANTS:
    if wholeEntries(idx):
        what += "; whole value of the entries " + ", ".join("(%d, %d)" % key for key in wholeEntries(idx))
    fix(idx, text, what)

# GURTES3's and R_VEMS3's voltages in row 170.
fix(12517, "6.0000000000000036 * t[12507] * t[5819] - t[11388] + t[11379] + t[11389]",
    "row 170, column 101: 6 y G and line terms")
fix(12518, "t[5829] * w[1127]", "GURTED row-170 load factor: u Xm")
fix(12519, "0.3333333333333333 * t[12518]", "GURTED row-170 load factor: u part")
fix(12520, "t[5831] * t[12507]", "GURTED row-170 load factor: v y")
fix(12521, "t[12519] - 0.6666666666666671 * t[12520]", "GURTED row-170 load factor L")
fix(12525, "t[11392] - t[11398] + t[11394]", "row 170, R_VEMS3 column: three-term sum")
fix(12526, "t[12525] - t[11396] - t[11408] - t[11393] + t[11399] + t[11409] - t[11401]",
    "row 170, R_VEMS3 column: seven-term sum")
fix(12527, "t[2678] * w[1127]", "R_VEMD row-170 load factor: u Xm")
fix(12528, "0.3333333333333333 * t[12527]", "R_VEMD row-170 load factor: u part")
fix(12529, "t[2680] * t[12507]", "R_VEMD row-170 load factor: v y")
fix(12530, "t[12528] - 0.6666666666666671 * t[12529]", "R_VEMD row-170 load factor L")
fix(12531, "t[392] * t[2688] * 0.5 * t[12530] * t[2686]", "row 170, column 108: R_VEMD load statement")
fix(12532, "t[12507] * t[2701]", "row 170, column 108: y G (the assembly scales it by 6.0000000000000036)")
fix(12533, "3.0 * w[1127] * t[2707]", "row 170, column 108: 3 Xm H (the assembly subtracts it)")
fix(12534, "6.0000000000000036 * t[12507] * t[5877] - t[11417] + t[11411] + t[11418]",
    "row 170, column 110: 6 y G and line terms")
fix(12535, "t[331] * t[5835] * 0.5 * t[12521] * t[5869]", "row 170, column 110: GURTED load statement")
fix(12536, "w[1127] * t[5887]", "row 170, column 110: Xm H")
fix(12537, "3.0 * t[12536]", "row 170, column 110: 3 Xm H")
# FIMRAS3's load and node currents, VOKUS3's voltages in row 170.
for idx, text, what in [
        (12579, "-0.4999999999999997 * w[1126] - w[1124]", "row 170, FIMRAS3 currents: -0.4999999999999997 Rm - Rs"),
        (12580, "0.5000000000000003 * w[1126]", "row 170 node currents: constant"),
        (12581, "t[11495] - t[11485]", "row 170, VOKUS3 column 188: sum"),
        (12582, "t[11488] - t[11485]", "row 170, VOKUS3 column 194: sum"),
        (12583, "t[11502] - t[11500]", "row 170, VOKUS3 column 195: sum"),
        (12584, "t[11502] - t[11505]", "row 170, VOKUS3 column 196: sum"),
        (12585, "0.8660254037844383 * w[1126]", "row 170 node currents: constant"),
        (12586, "0.8660254037844386 * w[1126]", "row 170 node currents: constant")]:
    fix(idx, text, what)
# GORPAS3 and FIMRAS3 in row 170.
fix(12587, "0.3333333333333333 * t[11518] * w[1127]", "GORPAD row-170 load factor: u part")
fix(12588, "t[12587] - 0.6666666666666671 * t[11519] * t[12507]", "GORPAD row-170 load factor L")
fix(12589, "t[12588] * t[11522]", "row 170, column 206: L K")
fix(12590, "3.0 * w[1127] * t[11542]", "row 170, column 206: 3 Xm H")
fix(12591, "t[147] * t[11525] * 0.5 * t[12589] + 6.0000000000000036 * t[12507] * t[11537] - t[12590] + t[11552]",
    "row 170, column 206: GORPAD load statement")
fix(12599, "0.3333333333333333 * t[11607] * w[1126]", "FIMRASD row-170 load factor: v part")
fix(12600, "0.3849001794597505 * t[11606] * t[12579] + t[12599]", "FIMRASD row-170 load factor L")
fix(12601, "t[12600] * t[11610]", "row 170, column 208: L K")
fix(12602, "3.0 * w[1126] * t[11624]", "row 170, column 208: 3 Rm H")
fix(12603, "t[180] * t[11613] * 0.1111111111111111 * t[12601] - 3.464101615137755 * t[12579] * t[11621] - t[12602]"
           " - t[11664]", "row 170, column 208: FIMRASD load statement")

# What later links and the assembly read from these two links, as their
# listings give it (index -> reader's statement or use).
READ_LATER = {
    12124: "row 171: t[12886], t[13122]", 12125: "row 171: t[12887]", 12132: "row 171: t[12887], t[13036]",
    12149: "row 171: 3.0 * t[12149] (columns 115, 116)", 12150: "row 171: t[12163] - t[12150] - t[11463] - t[12150]",
    12163: "row 171 (columns 114 to 118)", 12175: "row 171: t[13011]", 12188: "row 171: t[12945], t[12946]",
    12190: "row 171: t[13053]", 12197: "row 171: t[12947], t[12948]", 12201: "row 171: t[13054]",
    12206: "row 171: t[12954]", 12207: "row 171: t[12954] and GORPAS3's load statement",
    12208: "row 171: t[12954]", 12222: "row 171: t[13036]", 12223: "row 171: FIMRAS3 column 209",
    12224: "row 171: FIMRAS3 column 209", 12243: "row 171: FIMRAS3 column 208",
    12280: "row 171: t[13123]", 12345: "row 171: t[13091]", 12347: "row 171: 3.0 * t[12347] (296, 302)",
    12349: "row 171: t[13091]", 12356: "row 171: 3.0 * t[12356] (298)", 12358: "row 171: t[13091]",
    12363: "row 171: t[13086]", 12373: "row 169: t[12401]; row 171: t[13123]", 12375: "link 49",
    12379: "row 171: t[13123]", 12380: "row 171: t[13121]", 12387: "link 49",
    12465: "link 48 (P1)", 12470: "link 48 (P2)", 12474: "link 48 (P3)", 12479: "link 48 (P4)",
    12483: "link 48 (P5)", 12488: "link 48 (P6)", 12490: "link 48 (TIRKOS3 pair)", 12496: "link 48 (TIRKOS3 pair)",
    12507: "links 48, 49 (row 170's y)", 12515: "link 49", 12579: "link 48", 12580: "link 48", 12585: "link 49",
    12586: "link 48", 12588: "link 48 (GORPAD's row-170 L)", 12600: "link 48 (FIMRASD's row-170 L)",
    12623: "link 48: entry (170, 211)",
}

# Layout of the runs: (first, last, entries, what the run holds). Every
# index belongs to one run; within a run the written-out statements above
# stand at their indices and the rest is still to be placed.
RUNS = [
    (12124, 12132, "(169, 108)", "end of column 108"),
    (12133, 12146, "(169, 110..112)", "GURTES3 columns"),
    (12147, 12179, "(169, 114..118)", "R_VEMS3 columns"),
    (12180, 12186, "(169, 120, 121)", "GURTES3 columns"),
    (12187, 12187, "(169, 136, 137, 204, 205)", "FIMRAS3 currents"),
    (12188, 12201, "(169, 188, 194, 195, 196)", "VOKUS3 columns"),
    (12202, 12337, "(169, 206..225)", "GORPAS3, FIMRAS3, DWEKAS3, VOKUS3 222 and 223"),
    (12338, 12357, "(169, 294..303)", "HESPOS3"),
    (12358, 12373, "(169, 311, 314, 315)", "M_OKUS3"),
    (12374, 12388, "(169, 315, 316, 320, 321)", "M_OKUS3"),
    (12389, 12460, "(169, 329..350)", "TIRKOS3 and VELTUS3"),
    (12461, 12505, "(170, 9, 10, 15, 16)", "TIRKOS3 node currents"),
    (12506, 12516, "(170, node currents)", "constants"),
    (12517, 12578, "(170, 101..121)", "GURTES3 and R_VEMS3"),
    (12579, 12586, "(170, 136, 137, 204, 205, 188, 194..196)", "FIMRAS3 currents, VOKUS3"),
    (12587, 12623, "(170, 206..211)", "GORPAS3 and FIMRAS3"),
]

# Statements placed beyond the written-out ones (index -> (text, meaning)),
# each checked before it is added here.
PLACED = {}


def place(idx, text, what):
    if idx in FIXED and FIXED[idx][0] == text:
        return
    if idx in FIXED or idx in PLACED:
        raise ValueError("t[%d] placed twice" % idx)
    PLACED[idx] = (text, what)


# Row 169, GURTES3 columns 110 to 112 (line DWEKAS3_GURTES3_1, switch
# w[796]: t[5879] Bs, t[5881] Bm switched).
place(12134, "w[1126] * t[5879]", "Rm x switched Bs of DWEKAS3_GURTES3_1")
place(12135, "w[1126] * t[5881]", "Rm x switched Bm of DWEKAS3_GURTES3_1")
place(12139, "w[1124] * t[5881]", "Rs x switched Bm of DWEKAS3_GURTES3_1")
place(12140, "t[11388] - t[12135] - t[11476] + t[331] * t[5835] * 0.1111111111111111 * t[12113] * t[5892]",
      "row 169, column 111: GURTED load statement")
place(12141, "6.0000000000000036 * t[12100] * t[5898]", "row 169, column 111: 6 y G")
place(12142, "w[1124] * t[5904]", "row 169, column 111: Rs H (the assembly adds 3.0 times it)")
place(12143, "w[1124] * t[5879]", "Rs x switched Bs of DWEKAS3_GURTES3_1")
place(12144, "t[12133] - t[12139] - t[12134] + t[331] * t[5835] * 0.5 * t[12113] * t[5909]",
      "row 169, column 112: GURTED load statement")
place(12145, "6.0000000000000036 * t[12100] * t[5919]", "row 169, column 112: 6 y G")
place(12146, "w[1124] * t[5926]", "row 169, column 112: Rs H (the assembly adds 3.0 times it)")

# Row 169, R_VEMS3 columns 114 to 118 (lines VELTUS3_R_VEMS3_1, switch
# w[42]: t[983] -Bs, t[987] Bs, t[989] Bm; R_VEMS3_DWEKAS3_1, w[118]:
# t[2671] -Bs, t[2711] Bm, t[2714] Bs). Each entry: a four-term and a
# seven-term sum of line products, the R_VEMD load statement and y G; the
# assembly adds 6.0000000000000036 y G, 3.0 Rs H and two more terms. The
# products of R_VEMS3_DWEKAS3_1 stand where rows 171 to 173 read them: Rm Bm
# t[12152], Rm Bs t[12153], Rs Bm t[12157] and Rs Bs t[12168] (the last two
# after their column's sums, which leave them to the assembly), and Xs -Bs of
# VELTUS3_R_VEMS3_1 at t[12176].
def rvemsLoad(idx, col, c1, k, g):
    place(idx, "t[392] * t[2688] * %s * t[12129] * t[%d]" % (c1, k), "row 169, column %d: R_VEMD load statement" % col)
    place(idx + 1, "t[12100] * t[%d]" % g, "row 169, column %d: y G" % col)


place(12147, "w[1124] * t[989]", "Rs x switched Bm of VELTUS3_R_VEMS3_1")
place(12149, "w[1126] * t[987]", "Rm x switched Bs of VELTUS3_R_VEMS3_1")
place(12150, "w[1126] * t[989]", "Rm x switched Bm of VELTUS3_R_VEMS3_1")
place(12151, "t[12148] - t[12149] - t[12150] - t[11391]", "row 169, column 114: four-term sum")
place(12152, "w[1126] * t[2711]", "Rm x switched Bm of R_VEMS3_DWEKAS3_1")
place(12153, "w[1126] * t[2714]", "Rm x switched Bs of R_VEMS3_DWEKAS3_1")
place(12154, "t[12151] - t[12152] - t[12153] - t[11409] - t[11390] - t[11394] - t[11400]",
      "row 169, column 114: seven-term sum")
rvemsLoad(12155, 114, "0.5", 2720, 2731)
# the column's third product of R_VEMS3_DWEKAS3_1 is the assembly's
place(12157, "w[1124] * t[2711]", "Rs x switched Bm of R_VEMS3_DWEKAS3_1")
place(12159, "t[12158] - t[12147] - t[12149] - t[12152]", "row 169, column 115: four-term sum")
place(12160, "t[12159] - t[12153] - t[12157] - t[11391] - t[11409] - t[11390] - t[11394]",
      "row 169, column 115: seven-term sum")
rvemsLoad(12161, 115, "0.5", 2743, 2752)
place(12163, "w[1124] * t[987]", "Rs x switched Bs of VELTUS3_R_VEMS3_1")
place(12164, "t[12158] - t[12150] - t[12163] - t[12152]", "row 169, column 116: four-term sum")
place(12165, "t[12164] - t[12152] - t[11463] - t[11471] - t[11390] - t[11390] - t[11400]",
      "row 169, column 116: seven-term sum")
rvemsLoad(12166, 116, "0.1111111111111111", 2759, 2766)
# Rs Bs of R_VEMS3_DWEKAS3_1 follows the column's statements (the assembly
# subtracts it there)
place(12168, "w[1124] * t[2714]", "Rs x switched Bs of R_VEMS3_DWEKAS3_1")
place(12170, "t[12169] - t[11435] - t[11434] + t[11428]", "row 169, column 117: four-term sum")
place(12171, "t[12170] + t[11443] - t[11433] - t[11442] - t[11438] + t[11431] + t[11427]",
      "row 169, column 117: seven-term sum")
rvemsLoad(12172, 117, "0.5", 2776, 2785)
place(12174, "t[11431] - t[11453] - t[11452] - t[11433]", "row 169, column 118: four-term sum")
place(12175, "w[1125] * t[2671]", "Xs x switched -Bs of R_VEMS3_DWEKAS3_1")
place(12176, "w[1125] * t[983]", "Xs x switched -Bs of VELTUS3_R_VEMS3_1")
place(12177, "t[12174] - t[12176] - t[12175] - t[11433] - t[11438] - t[11438] + t[11431]",
      "row 169, column 118: seven-term sum")
rvemsLoad(12178, 118, "0.1111111111111111", 2792, 2798)

# Row 169, GURTES3 columns 120 and 121 (t[5843] switched -Bs).
place(12181, "t[11412] - t[12180] - t[11419] + t[331] * t[5835] * 0.1111111111111111 * t[12113] * t[5973]",
      "row 169, column 120: GURTED load statement")
place(12182, "6.0000000000000036 * t[12100] * t[5979]", "row 169, column 120: 6 y G")
place(12183, "w[1124] * t[5985]", "row 169, column 120: Rs H (the assembly adds 3.0 times it)")
place(12184, "t[11418] + t[11412] - t[11410] + t[331] * t[5835] * 0.5 * t[12113] * t[5990]",
      "row 169, column 121: GURTED load statement")
place(12185, "6.0000000000000036 * t[12100] * t[5998]", "row 169, column 121: 6 y G")
place(12186, "w[1124] * t[6003]", "row 169, column 121: Rs H (the assembly adds 3.0 times it)")

# Row 170, GURTES3's voltages (line DWEKAS3_GURTES3_1): per column the
# four-term sum that opens with 6 y G, the GURTED load statement, Xm H and
# 3.0 times it; the assembly adds the load statement, subtracts 3 Xm H and
# adds three line products.
GURTES3_KGH = {101: (5805, 5819, 5841), 110: (5869, 5877, 5887), 111: (5892, 5898, 5904),
               112: (5909, 5919, 5926), 120: (5973, 5979, 5985), 121: (5990, 5998, 6003)}
PHASE1 = {101: False, 110: False, 111: True, 112: False, 120: True, 121: False,
          108: False, 114: False, 115: False, 116: True, 117: False, 118: True}


def c1Of(col):
    return "0.1111111111111111" if PHASE1[col] else "0.5"


def gurtes170(first, col, sumText):
    k, g, h = GURTES3_KGH[col]
    if sumText is not None:
        place(first, "6.0000000000000036 * t[12507] * t[%d] %s" % (g, sumText),
              "row 170, column %d: 6 y G and line products" % col)
    place(first + 1, "t[331] * t[5835] * %s * t[12521] * t[%d]" % (c1Of(col), k),
          "row 170, column %d: GURTED load statement" % col)
    place(first + 2, "w[1127] * t[%d]" % h, "row 170, column %d: Xm H" % col)
    place(first + 3, "3.0 * t[%d]" % (first + 2), "row 170, column %d: 3 Xm H" % col)


# Column 101: t[12517] is written out, the load factor stands between it
# and the load statement.
place(12522, "t[331] * t[5835] * 0.5 * t[12521] * t[5805]", "row 170, column 101: GURTED load statement")
place(12523, "w[1127] * t[5841]", "row 170, column 101: Xm H")
place(12524, "3.0 * t[12523]", "row 170, column 101: 3 Xm H")
for first, col, text in ((12538, 111, "- t[11417] + t[11411] + t[11418]"),
                         (12542, 112, "- t[11417] - t[11417] + t[11423]"),
                         (12571, 120, "- t[11388] + t[11379] + t[11389]"),
                         (12575, 121, "- t[11388] - t[11388] + t[11476]")):
    gurtes170(first, col, text)
# Column 110's four statements: the four-term sum, the load statement, Xm H
# and 3 Xm H are written out (t[12534] to t[12537]).

# Row 170, R_VEMS3's voltages (lines VELTUS3_R_VEMS3_1, R_VEMS3_DWEKAS3_1):
# a three-term and a seven-term sum of link 43's products, the R_VEMD load
# statement, y G and 3 Xm H.
RVEMS3_KGH = {114: (2720, 2731, 2737), 115: (2743, 2752, 2756), 116: (2759, 2766, 2770),
              117: (2776, 2785, 2789), 118: (2792, 2798, 2802)}
RVEMS170 = [
    (114, "t[11450] - t[11453] - t[11433]", "- t[11433] - t[11452] + t[11457] - t[11438] - t[11438] + t[11431]"),
    (115, "t[11429] - t[11435] - t[11434]", "+ t[11443] - t[11433] - t[11430] - t[11438] - t[11442] + t[11431]"),
    (116, "t[11444] - t[11435] - t[11434]", "+ t[11443] - t[11430] - t[11433] - t[11442] - t[11438] + t[11427]"),
    (117, "t[11464] - t[11467] - t[11466]", "+ t[11471] - t[11393] - t[11393] - t[11408] - t[11408] + t[11390]"),
    (118, "t[11458] - t[11398] - t[11397]", "+ t[11409] - t[11393] - t[11396] - t[11408] - t[11401] + t[11390]"),
]
for n, (col, three, seven) in enumerate(RVEMS170):
    first = 12546 + 5 * n
    k, g, h = RVEMS3_KGH[col]
    place(first, three, "row 170, column %d: three-term sum" % col)
    place(first + 1, "t[%d] %s" % (first, seven), "row 170, column %d: seven-term sum" % col)
    place(first + 2, "t[392] * t[2688] * %s * t[12530] * t[%d]" % (c1Of(col), k),
          "row 170, column %d: R_VEMD load statement" % col)
    place(first + 3, "t[12507] * t[%d]" % g, "row 170, column %d: y G" % col)
    place(first + 4, "3.0 * w[1127] * t[%d]" % h, "row 170, column %d: 3 Xm H" % col)

# Row 169, GORPAS3's and FIMRAS3's columns 206 to 214 (lines
# DWEKAS3_GORPAS3_1, GORPAS3_FIMRAS3_0 and _1, FIMRAS3_DWEKAS3_1 and the
# line's own shunt). Row 169 subtracts its line products, so a product
# whose sign the entry needs the other way round is formed here with the
# switched value of that sign (Rm (+Bm), Xs (-Bs), Xm (-Bm), ...); those of
# lines GORPAS3_FIMRAS3_0 and _1 serve the GORPAS3 and the FIMRAS3 columns.
for idx, text, what in [
        (12203, None, None),
        (12204, "w[1124] * t[4786]", "Rs x switched Bm of DWEKAS3_GORPAS3_1"),
        (12206, "w[1126] * t[11550]", "Rm x switched Bm of GORPAS3_FIMRAS3_1"),
        (12207, "w[1126] * t[4786]", "Rm x switched Bm of DWEKAS3_GORPAS3_1"),
        (12208, "w[1126] * t[11553]", "Rm x switched Bm of GORPAS3_FIMRAS3_0"),
        (12209, "w[1124] * t[11553]", "Rs x switched Bm of GORPAS3_FIMRAS3_0"),
        (12210, "w[1126] * t[4793]", "Rm x switched Bs of DWEKAS3_GORPAS3_1"),
        (12211, "w[1126] * t[11560]", "Rm x switched Bs of GORPAS3_FIMRAS3_0"),
        (12212, "w[1126] * t[11558]", "Rm x switched Bs of GORPAS3_FIMRAS3_1"),
        (12213, "t[12205] - t[12206] - t[12207] - t[12208] - t[12209] - t[12210] - t[12211]",
         "row 169, column 206: seven-term sum"),
        (12214, "t[12213] - t[12212] + t[11650] - t[11763] - t[11662] - t[11661] - t[11591]",
         "row 169, column 206: seven-term sum"),
        # column 207
        (12215, "t[12202] * t[11572]", "row 169, column 207: L K"),
        (12216, "t[147] * t[11525] * 0.1111111111111111 * t[12215] + 6.0000000000000036 * t[12100] * t[11579]"
                " + 3.0 * w[1124] * t[11582]", "row 169, column 207: GORPAD load statement"),
        (12217, "t[12216] - t[11747] - t[11678] - t[11677] - t[11556] - t[11556] - t[11563]",
         "row 169, column 207: seven-term sum"),
        # the column's three Xs products together, as later rows read them
        (12218, "w[1125] * t[11588]", "Xs x switched -Bs of GORPAS3_FIMRAS3_0"),
        (12219, "w[1125] * t[4800]", "Xs x switched -Bs of DWEKAS3_GORPAS3_1"),
        (12220, "w[1125] * t[11585]", "Xs x switched -Bs of GORPAS3_FIMRAS3_1"),
        (12221, "t[12217] - t[12219] - t[12218] - t[12220] - t[11563] - t[11562] - t[11562]",
         "row 169, column 207: seven-term sum"),
        (12222, "w[1127] * t[4804]", "Xm x switched -Bm of DWEKAS3_GORPAS3_1"),
        (12223, "w[1127] * t[11597]", "Xm x switched -Bm of GORPAS3_FIMRAS3_0"),
        (12224, "w[1127] * t[11595]", "Xm x switched -Bm of GORPAS3_FIMRAS3_1"),
        (12225, "t[12221] - t[12222] - t[12222] - t[12223] - t[12223] - t[12224] - t[12224]",
         "row 169, column 207: seven-term sum, the whole entry"),
        # column 208 (its L, c1 L K and load statement are written out)
        (12229, "w[1125] * t[6007]", "Xs x switched -Bs of FIMRAS3_DWEKAS3_1"),
        (12230, "w[1127] * t[6012]", "Xm x switched -Bm of FIMRAS3_DWEKAS3_1"),
        (12231, "t[12228] - t[11680] - t[11510] - t[11678] - t[11677] - t[12229] - t[12193]",
         "row 169, column 208: seven-term sum"),
        (12232, "t[12231] - t[11684] - t[11684] - t[11505] - t[11505] - t[11563] - t[11563]",
         "row 169, column 208: seven-term sum"),
        (12233, "t[12232] - t[11562] - t[11562] - t[12230] - t[12230] - t[12188] - t[12188]",
         "row 169, column 208: seven-term sum"),
        # column 209
        (12235, "w[1125] * t[11597]", "Xs x switched -Bm of GORPAS3_FIMRAS3_0"),
        (12237, "w[1125] * t[11595]", "Xs x switched -Bm of GORPAS3_FIMRAS3_1"),
        (12238, "w[1125] * t[6012]", "Xs x switched -Bm of FIMRAS3_DWEKAS3_1"),
        (12239, "t[12236] - t[12237] - t[12238] - t[12191] - t[11707] - t[11506] - t[11549]",
         "row 169, column 209: seven-term sum"),
        (12240, "w[1127] * t[6007]", "Xm x switched -Bs of FIMRAS3_DWEKAS3_1"),
        (12241, "t[12239] - t[11546] - t[12240] - t[12190] - t[11684] - t[11505] - t[11563]",
         "row 169, column 209: seven-term sum"),
        (12242, "w[1127] * t[11588]", "Xm x switched -Bs of GORPAS3_FIMRAS3_0"),
        (12243, "w[1127] * t[11585]", "Xm x switched -Bs of GORPAS3_FIMRAS3_1"),
        (12244, "t[12241] - t[11562] - t[12242] - t[12243] - t[11711] - t[11500] - t[11571]",
         "row 169, column 209: seven-term sum"),
        # column 210
        (12245, "t[12226] * t[11666]", "row 169, column 210: L K"),
        (12246, "w[1124] * t[6025]", "Rs x switched Bs of FIMRAS3_DWEKAS3_1"),
        (12247, "t[180] * t[11613] * 0.1111111111111111 * t[12245] - 3.464101615137755 * t[12187] * t[11672]"
                " - 3.0 * w[1125] * t[11676] - t[12246]", "row 169, column 210: FIMRASD load statement"),
        (12248, "w[1124] * t[11560]", "Rs x switched Bs of GORPAS3_FIMRAS3_0"),
        (12249, "w[1124] * t[11558]", "Rs x switched Bs of GORPAS3_FIMRAS3_1"),
        (12250, "t[12247] - t[12201] - t[12248] - t[12249] - t[11629] - t[11495] - t[11601]",
         "row 169, column 210: seven-term sum"),
        (12251, "w[1126] * t[6021]", "Rm x switched Bm of FIMRAS3_DWEKAS3_1"),
        (12252, "t[12250] - t[11600] - t[12251] - t[12251] - t[12195] - t[12195] - t[12208]",
         "row 169, column 210: seven-term sum"),
        (12253, "t[12252] - t[12208] - t[12206] - t[12206] - t[11627] - t[11627] - t[11489]",
         "row 169, column 210: seven-term sum"),
        # column 211
        (12254, "t[12226] * t[11689]", "row 169, column 211: L K"),
        (12255, "w[1124] * t[6021]", "Rs x switched Bm of FIMRAS3_DWEKAS3_1"),
        (12256, "t[180] * t[11613] * 0.5 * t[12254] - 3.464101615137755 * t[12187] * t[11700]"
                " - 3.0 * w[1125] * t[11705] - t[12255]", "row 169, column 211: FIMRASD load statement"),
        (12257, "w[1126] * t[6025]", "Rm x switched Bs of FIMRAS3_DWEKAS3_1"),
        (12258, "t[12256] - t[12197] - t[12209] + t[11650] - t[11656] - t[11488] - t[11662]",
         "row 169, column 211: seven-term sum"),
        (12259, "t[12258] - t[11661] - t[12251] - t[12195] - t[12208] - t[12206] - t[12257]",
         "row 169, column 211: seven-term sum"),
        (12260, "t[12259] - t[12198] - t[12211] - t[12212] - t[11627] - t[11489] - t[11592]",
         "row 169, column 211: seven-term sum"),
        # column 212
        (12261, "t[12202] * t[11714]", "row 169, column 212: L K"),
        (12262, "t[147] * t[11525] * 0.5 * t[12261] + 6.0000000000000036 * t[12100] * t[11725]"
                " + 3.0 * w[1124] * t[11730] - t[12204]", "row 169, column 212: GORPAD load statement"),
        (12263, "t[12262] - t[12209] + t[11650] - t[11763] - t[11662] - t[11661] - t[12206]",
         "row 169, column 212: seven-term sum"),
        (12264, "t[12263] - t[12207] - t[12208] - t[12210] - t[12211] - t[12212] - t[11591]",
         "row 169, column 212: seven-term sum"),
        # column 213
        (12265, "t[12202] * t[11734]", "row 169, column 213: L K"),
        (12266, "w[1124] * t[4793]", "Rs x switched Bs of DWEKAS3_GORPAS3_1"),
        (12267, "t[147] * t[11525] * 0.1111111111111111 * t[12265] + 6.0000000000000036 * t[12100] * t[11741]"
                " + 3.0 * w[1124] * t[11744] - t[12266]", "row 169, column 213: GORPAD load statement"),
        (12268, "t[12267] - t[12248] - t[12249] - t[11583] - t[11601] - t[11600] - t[12207]",
         "row 169, column 213: seven-term sum"),
        (12269, "t[12268] - t[12207] - t[12208] - t[12208] - t[12206] - t[12206] - t[11591]",
         "row 169, column 213: seven-term sum"),
        # column 214
        (12270, "t[12202] * t[11750]", "row 169, column 214: L K"),
        (12271, "w[1125] * t[4804]", "Xs x switched -Bm of DWEKAS3_GORPAS3_1"),
        (12272, "t[147] * t[11525] * 0.5 * t[12270] + 6.0000000000000036 * t[12100] * t[11759]"
                " + 3.0 * w[1124] * t[11762] - t[12271]", "row 169, column 214: GORPAD load statement"),
        (12273, "w[1127] * t[4800]", "Xm x switched -Bs of DWEKAS3_GORPAS3_1"),
        (12274, "t[12272] - t[11547] - t[11549] - t[11546] - t[12235] - t[12237] - t[11556]",
         "row 169, column 214: seven-term sum"),
        (12275, "t[12274] - t[11563] - t[11562] - t[11569] - t[11571] - t[11568] - t[12222]",
         "row 169, column 214: seven-term sum")]:
    if text is not None:
        place(idx, text, what)

# Row 169, DWEKAS3's columns 215 to 219 and 225 (lines VELTUS3_DWEKAS3_1,
# R_VEMS3_DWEKAS3_1, DWEKAS3_GORPAS3_1, FIMRAS3_DWEKAS3_1, DWEKAS3_GURTES3_1),
# GORPAS3's 220 and FIMRAS3's 221 and 224: chain sums of the products with
# the sign row 169 subtracts them with (VELTUS3_DWEKAS3_1's are formed here),
# the DWEKAD c1 L K and closing statements, the load statements. Columns
# 215 and 219 share the chain up to t[12278], 217 and 225 its first sum
# t[12295].
RUN_206_225 = statementRun(TABLES["RUN_206_225"])
for idx, text, what in RUN_206_225:
    place(idx, text, what)


# Row 169, HESPOS3's voltages (line HESPOS3_M_OKUS3_1, switch w[308]:
# t[1249] Gm, t[1283] Gs, t[1296] Bm, t[1311] Bs, t[1281] -Bm, t[1285] -Bs
# switched): per column the four-term load statement (a negated head, one
# subtracted product, the HESPOD load term, -3.464101615137755 s G); the
# assembly subtracts 3.0 Xs H and the column's other line products.
def hespos(idx, col, head, sub, c1, k, g):
    place(idx, "%s - %s + t[127] * t[1267] * %s * t[12340] * t[%d] - 3.464101615137755 * t[12339] * t[%d]"
          % (head, sub, c1, k, g), "row 169, column %d: HESPOD load statement" % col)


hespos(12341, 294, "t[12338]", "t[11895]", "0.5", 1265, 1279)
place(12342, "w[1127] * t[1281]", "Xm x switched -Bm of HESPOS3_M_OKUS3_1")
place(12343, "w[1127] * t[1285]", "Xm x switched -Bs of HESPOS3_M_OKUS3_1")
place(12344, "w[1125] * t[1281]", "Xs x switched -Bm of HESPOS3_M_OKUS3_1")
place(12345, "w[1126] * t[1296]", "Rm x switched Bm of HESPOS3_M_OKUS3_1")
place(12347, "w[1124] * t[1296]", "Rs x switched Bm of HESPOS3_M_OKUS3_1")
hespos(12348, 296, "t[12346]", "t[12347]", "0.5", 1300, 1308)
place(12349, "w[1126] * t[1311]", "Rm x switched Bs of HESPOS3_M_OKUS3_1")
hespos(12351, 298, "t[12350]", "t[12347]", "0.5", 1322, 1332)
hespos(12353, 299, "t[12352]", "t[11895]", "0.5", 1342, 1350)
place(12354, "w[1125] * t[1285]", "Xs x switched -Bs of HESPOS3_M_OKUS3_1")
hespos(12355, 300, "t[12338]", "t[11907]", "0.1111111111111111", 1359, 1366)
place(12356, "w[1124] * t[1311]", "Rs x switched Bs of HESPOS3_M_OKUS3_1")
hespos(12357, 302, "t[12346]", "t[12356]", "0.1111111111111111", 1375, 1382)

# Row 169, M_OKUS3's voltages (lines VELTUS3_M_OKUS3_1, switch w[270]:
# t[1392] Bm, t[1428] Gm, t[1431] Bs, t[1433] Gs, t[1474] -Bm, t[1477] -Bs
# switched, and HESPOS3_M_OKUS3_1): start sum, the M_OKUD load statement,
# 3.0 Rs H and a seven-term sum per column.
def mokus(idx, col, start, c1, k, g, h):
    place(idx, "t[94] * t[1407] * %s * t[12360] * t[%d] + %s + 6.0000000000000036 * t[12100] * t[%d]"
          % (c1, k, start, g), "row 169, column %d: M_OKUD load statement" % col)
    place(idx + 1, "3.0 * w[1124] * t[%d]" % h, "row 169, column %d: 3 Rs H" % col)


place(12358, "w[1126] * t[1392]", "Rm x switched Bm of VELTUS3_M_OKUS3_1")
place(12363, "w[1124] * t[1392]", "Rs x switched Bm of VELTUS3_M_OKUS3_1")
place(12365, "w[1126] * t[1431]", "Rm x switched Bs of VELTUS3_M_OKUS3_1")
mokus(12367, 314, "t[12366]", "0.5", 1439, 1449, 1455)
place(12369, "t[12367] + t[12368] - t[12347] - t[12363] - t[11877] - t[11923] - t[12345]",
      "row 169, column 314: seven-term sum")
mokus(12371, 315, "t[12370]", "0.1111111111111111", 1460, 1467, 1471)
place(12373, "w[1127] * t[1474]", "Xm x switched -Bm of VELTUS3_M_OKUS3_1")
place(12374, "t[12371] + t[12372] - t[11892] - t[11914] - t[12373] - t[12373] - t[11907]",
      "row 169, column 315: seven-term sum")
place(12375, "w[1125] * t[1477]", "Xs x switched -Bs of VELTUS3_M_OKUS3_1")
mokus(12376, 316, "t[12352]", "0.5", 1479, 1487, 1491)
place(12378, "t[12376] + t[12377] - t[11917] - t[11918] - t[11895] - t[11914] - t[11892]",
      "row 169, column 316: seven-term sum")
place(12379, "w[1127] * t[1477]", "Xm x switched -Bs of VELTUS3_M_OKUS3_1")
place(12380, "w[1125] * t[1474]", "Xs x switched -Bm of VELTUS3_M_OKUS3_1")
mokus(12382, 320, "t[12381]", "0.5", 1499, 1507, 1511)
place(12384, "t[12382] + t[12383] - t[11918] - t[11895] - t[11914] - t[11892] - t[12380]",
      "row 169, column 320: seven-term sum")
mokus(12385, 321, "t[12359]", "0.1111111111111111", 1514, 1521, 1525)
place(12387, "w[1124] * t[1431]", "Rs x switched Bs of VELTUS3_M_OKUS3_1")
place(12388, "t[12385] + t[12386] - t[12387] - t[12356] - t[11900] - t[12358] - t[12345]",
      "row 169, column 321: seven-term sum")

# Row 169, TIRKOS3's and VELTUS3's voltages (link 47): TIRKOS3's columns
# take L K, the TIRKOD load statement with the t[12049] cross product, the
# cross products that later columns reuse and the closing statement in
# the order of the layout; VELTUS3's take the VELTUD load statement with
# its negation-led sum, 6 y G, Rs H and three seven-term sums of the
# products of lines VELTUS3_R_VEMS3_1, VELTUS3_DWEKAS3_1, VELTUS3_M_OKUS3_1
# and VELTUS3_VIRP_S3_1.
RUN_329_350 = statementRun(TABLES["RUN_329_350"])
for idx, text, what in RUN_329_350:
    place(idx, text, what)


# Row 170, GORPAS3's columns 206, 207 and FIMRAS3's 208 to 211 (lines
# DWEKAS3_GORPAS3_1, GORPAS3_FIMRAS3_0 and _1, FIMRAS3_DWEKAS3_1 and the
# line's own switched shunt values): per column L K, the 3.0 statement, the
# load statement with one line product, two or three seven-term sums. The
# products are link 43's and link 44's (all sixteen series x shunt pairs of
# these lines are formed there).
def loadColumn170(first, load, kgh, c1, extra, sums):
    k, g, h = kgh
    if load == "GORPAD":
        place(first, "t[12588] * t[%d]" % k, "row 170: GORPAD L K")
        place(first + 1, "3.0 * w[1127] * t[%d]" % h, "row 170: GORPAD 3 Xm H")
        if extra is not None:
            place(first + 2, "t[147] * t[11525] * %s * t[%d] + 6.0000000000000036 * t[12507] * t[%d] - t[%d] %s"
                  % (c1, first, g, first + 1, extra), "row 170: GORPAD load statement")
    else:
        place(first, "t[12600] * t[%d]" % k, "row 170: FIMRASD L K")
        place(first + 1, "3.0 * w[1126] * t[%d]" % h, "row 170: FIMRASD 3 Rm H")
        place(first + 2, "t[180] * t[11613] * %s * t[%d] - 3.464101615137755 * t[12579] * t[%d] - t[%d] %s"
              % (c1, first, g, first + 1, extra), "row 170: FIMRASD load statement")
    for n, text in enumerate(sums):
        place(first + 3 + n, "t[%d] %s" % (first + 2 + n, text), "row 170: seven-term sum")


loadColumn170(12589, "GORPAD", (11522, 11537, 11542), "0.5", None,
              ["- t[11747] + t[11745] - t[11556] - t[11556] + t[11552] - t[11678]",
               "+ t[11687] - t[11563] - t[11563] + t[11554] + t[11554] - t[11677]"])
loadColumn170(12594, "GORPAD", (11572, 11579, 11582), "0.1111111111111111", "- t[11594]",
              ["- t[11765] + t[11763] - t[11769] + t[11591] + t[11767] - t[11652]",
               "+ t[11662] - t[11598] - t[11665] + t[11592] + t[11658] - t[11650]"])
for n, text in enumerate(["- t[11653] + t[11656] - t[11630] - t[11659] + t[11627] + t[11657]",
                          "- t[11486] + t[11488] - t[11485] - t[11491] + t[11489] + t[11483]",
                          "- t[11652] + t[11662] - t[11598] - t[11665] + t[11592] + t[11658]"]):
    place(12604 + n, "t[%d] %s" % (12603 + n, text), "row 170, column 208: seven-term sum")
loadColumn170(12607, "FIMRASD", (11633, 11644, 11649), "0.5", "- t[11626]",
              ["+ t[11629] - t[11630] - t[11630] + t[11627] + t[11627] - t[11494]",
               "+ t[11495] - t[11485] - t[11485] + t[11489] + t[11489] - t[11589]",
               "+ t[11601] - t[11598] - t[11598] + t[11592] + t[11592] - t[11586]"])
loadColumn170(12613, "FIMRASD", (11666, 11672, 11676), "0.1111111111111111", "- t[11707]",
              ["+ t[11710] - t[11684] - t[11711] + t[11681] + t[11708] - t[11506]",
               "+ t[11502] - t[11505] - t[11500] + t[11499] + t[11504] - t[11549]",
               "+ t[11566] - t[11563] - t[11571] + t[11554] + t[11561] - t[11546]"])
loadColumn170(12619, "FIMRASD", (11689, 11700, 11705), "0.5", "- t[11707]",
              ["+ t[11710] - t[11684] - t[11711] + t[11681] + t[11708] - t[11506]",
               "+ t[11502] - t[11505] + t[11504] - t[11549] + t[11566] - t[11563]"])

# Statements of later links that finish entries begun here (checked with
# them, not written by these links).
LATER = {12624: "t[12623] - t[11568] - t[11571] - t[11500] + t[11551] + t[11554] + t[11499]"}

