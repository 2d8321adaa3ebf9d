"""Links 50 to 52 of the network Jacobian chain: rows 171 to 173 (line
TIRKOS3_VIRP_S3_1's far end through the junction), their path products, the
checks of their entries against the model, as generate_chunks_50_67.py
builds them (their path sums are in pathsums_171_173.py)."""
import os
import re
import sys

from chain_50_67 import BLOCKS, CHUNK_SIZE, DATA, FIRST_CHUNK, FIRST_TEMP, Parser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import oskarilfiles  # noqa: E402


# ------------------------------------------------------------ links 50 to 52: rows 171 to 173
# Rows 171 to 173 of line FIMRAS3_VOKUS3_0 (links 50, 51 and the opening of
# link 52). What is tabulated here is fixed by the row layout: the written
# statements, the load heads and row factors of each bus, the TIRKOS3
# template over the row's sums and the line block of TIRKOS3_VIRP_S3_1.
# The path sums that continue the heads are filled from the region rule
# below (fillPathGroups); a link is written only when every entry it ends
# is checked whole against the model. What still keeps a column open is
# printed by the run: a term of an earlier link not placed yet, a written-
# out term whose producer an earlier link placed as something else, or a
# column whose products do not fit its layout.

def tirkosBlock(cs, row, idx, comp, last):
    """One TIRKOS3 voltage column: A = K D, the head B, U1 (and U2, U3 where
    the column forms them), then the seven-term result R."""
    q = ROWQ_TIRKOS[row]
    d, h, e, f, bSign, u, v, rest, uv = TIRKOS_COMPONENTS[comp]
    k = list(idx)
    a, b, u1 = k[0], k[1], k[2]
    out = ["T[%d] = T[%d]·T[%d]" % (a, q["K"], d),
           "T[%d] = T[33]·T[1543]·%s·T[%d] + 6.0000000000000036·T[%d]·T[%d] + 3.0·T[%d]·T[%d] %s T[%d]·T[%d]"
           % (b, h, a, q["S"], e, q["a"], f, bSign, q["b"], u),
           "T[%d] = T[%d]·T[%d]" % (u1, q["a_"], v)]
    us = {"U1": u1}
    if uv:
        u2, u3 = k[3], k[4]
        out.append("T[%d] = T[%d]·T[%d]" % (u2, q["e"], uv[0]))
        out.append("T[%d] = T[%d]·T[%d]" % (u3, q["f"], uv[1]))
        us.update(U2=u2, U3=u3)
    else:
        us.update(TIRKOS_SHARED[row].get(comp, {}))
    if uv:
        TIRKOS_SHARED[row][TIRKOS_NEXT[comp]] = dict(U2=us["U2"], U3=us["U3"])
    if last is None:
        return out, k[-1]
    terms = []
    for t in rest:
        sign, name = t[0], t[1:]
        if name in us:
            terms.append("%s T[%d]" % (sign, us[name]))
        else:
            s, m = name.split("*")
            terms.append("%s T[%d]·T[%s]" % (sign, q[s], m))
    out.append("T[%d] = T[%d] %s %s" % (k[-1], b, " ".join(terms), last))
    return out, None


# Per component: D_c, h_c, E_c, F_c, sign of the Sigma b term, u, v, the
# result's five terms after B, and the (x, y) of U2, U3 where the column
# forms them.
TIRKOS_COMPONENTS = {
    "V31im": (1540, "0.5", 1555, 1560, "−", 1561, 1563,
              ("-U1", "-c*1561", "-d*1563", "+e*1565", "-f*1566"), None),
    "V11im": (1624, "0.1111111111111111", 1631, 1634, "+", 1635, 1637,
              ("-U1", "-c*1639", "-d*1640", "-U2", "-U3"), (1641, 1643)),
    "V21im": (1646, "0.5", 1657, 1662, "−", 1639, 1640,
              ("-U1", "+c*1635", "-d*1637", "-U2", "-U3"), None),
    "V31re": (1666, "0.5", 1675, 1678, "−", 1679, 1561,
              ("-U1", "-c*1679", "-d*1561", "-e*1682", "+f*1565"), None),
    "V21re": (1729, "0.5", 1738, 1741, "−", 1742, 1639,
              ("-U1", "-c*1745", "+d*1635", "-U2", "-U3"), (1746, 1641)),
    "V11re": (1750, "0.1111111111111111", 1757, 1760, "−", 1745, 1635,
              ("+U1", "-c*1742", "-d*1639", "-U2", "-U3"), None),
}
TIRKOS_NEXT = {"V11im": "V21im", "V21re": "V11re"}
TIRKOS_SHARED = {171: {}, 172: {}, 173: {}}


def sums(*ks):
    return dict(zip("abcdef", ks))


ROWQ_TIRKOS = {
    171: dict(K=13108, S=12858, a=12852, **{"a_": 12824, "b": 12830, "c": 12835, "d": 12841, "e": 12845, "f": 12850}),
    172: dict(K=13394, S=13216, a=13210, **{"a_": 13187, "b": 13191, "c": 13195, "d": 13199, "e": 13203, "f": 13208}),
    173: dict(K=13662, S=13488, a=13482, **{"a_": 13459, "b": 13463, "c": 13467, "d": 13471, "e": 13475, "f": 13480}),
}

# Blocks by row: component, temporaries, last term of R (None: still open).
TIRKOS_BLOCKS = {
    171: [("V11im", range(13131, 13137), "− T[11332]"), ("V21im", range(13137, 13141), "− T[11282]"),
          ("V31re", range(13141, 13145), "− T[12069]"), ("V21re", range(13160, 13166), "− T[12032]"),
          ("V11re", range(13166, 13170), "− T[12069]")],
    172: [("V31im", range(13395, 13399), "+ T[11290]"), ("V11im", range(13411, 13417), "+ T[11290]"),
          ("V21im", range(13417, 13421), "+ T[11307]"), ("V31re", range(13421, 13425), "+ T[11273]"),
          ("V21re", range(13435, 13441), "+ T[11325]"), ("V11re", range(13441, 13445), "+ T[11273]")],
    173: [("V31im", range(13663, 13667), "− T[11280]"), ("V11im", range(13679, 13685), "− T[11280]"),
          ("V21im", range(13685, 13689), "− T[11335]"), ("V31re", range(13689, 13693), "+ T[11297]"),
          ("V21re", range(13703, 13709), "+ T[11318]"), ("V11re", range(13709, 13713), "+ T[11297]")],
}


def lineBlockTirkos(base, sig, a_w, s_w):
    """The TIRKOS3_VIRP_S3_1 products and node-current entries of a row
    (row 172 at base 13196; row 173 repeats them 272 further on)."""
    o = base - 13196

    def t(i):
        return "T[%d]" % (i + o)
    a, b, c, d, e, f = (sig[x] for x in "abcdef")
    return [
        "%s = w[442]·T[%d]" % (t(13196), c),
        "%s = w[443]·T[%d]" % (t(13200), d),
        "%s = w[442]·T[%d]" % (t(13204), e),
        "%s = w[441]·T[%d] − w[440]·T[%d] − %s + %s − %s" % (t(13205), a, b, t(13196), t(13200), t(13204)),
        "%s = w[443]·T[%d]" % (t(13209), f),
        "%s = %s + %s %s" % (t(13210), t(13205), t(13209), a_w),
        "%s = w[443]·T[%d]" % (t(13211), b),
        "%s = w[442]·T[%d]" % (t(13212), a),
        "%s = w[443]·T[%d]" % (t(13213), e),
        "%s = (−0.8660254037844386)·%s − %s − %s − w[441]·T[%d] − w[440]·T[%d] − %s"
        % (t(13214), t(13210), t(13211), t(13212), c, d, t(13213)),
        "%s = w[442]·T[%d]" % (t(13215), f),
        "%s = %s − %s %s" % (t(13216), t(13214), t(13215), s_w),
        "%s = 0.8660254037844383·%s − 1.000000000000001·%s − %s − %s" % (t(13217), t(13210), t(13216), t(13211), t(13212)),
        "%s = T[%d]·w[443]" % (t(13218), c),
        "%s = T[%d]·w[442]" % (t(13219), d),
        "%s = 2.000000000000001·%s − T[%d]·w[441] − T[%d]·w[440]" % (t(13220), t(13216), b, a),
        "%s = T[%d]·w[442]" % (t(13221), b),
        "%s = T[%d]·w[443]" % (t(13222), a),
        "%s = 0.4999999999999997·%s − 1.7320508075688783·%s − %s + %s" % (t(13223), t(13210), t(13216), t(13221), t(13222)),
        "%s = T[%d]·w[440]" % (t(13224), c),
        "%s = 1.7320508075688776·%s + 0.5000000000000003·%s − %s + %s" % (t(13225), t(13216), t(13210), t(13221), t(13222)),
    ]


H1, H5 = "0.1111111111111111", "0.5"

# Row 172 M_OKUS3: A, B; h_c, D_c, the path term s, E_c, B after A.
MOKU_172 = [
    (13381, H5, 1405, 11909, 1419, "− T[12725] + T[11888] + T[11908] − T[11892] − T[11914] + T[11904]"),
    (13383, H5, 1439, 11919, 1449, "− T[12728] + T[11888] + T[11908] − T[11894] − T[11917] + T[11889]"),
    (13385, H1, 1460, 11924, 1467, "− T[12732] + T[11885] + T[11935] − T[11884] − T[11928] + T[11878]"),
    (13387, H5, 1479, 11924, 1487, "− T[12735] + T[11877] + T[11923] − T[11884] − T[11928] + T[11900]"),
    (13389, H5, 1499, 11938, 1507, "− T[12738] + T[11877] + T[11923] − T[11886] − T[11936] + T[11878]"),
    (13391, H1, 1514, 11909, 1521, "− T[12741] + T[11893] + T[11916] − T[11892] − T[11914] + T[11889]"),
]
# Row 172 VELTUS3: first of five, h_c, D_c, s, E_c, the first link after L + M.
VELT_172 = [
    (13401, H5, 1582, 11954, 1597, "− T[12755] + T[11923] + T[11291] + T[11390] − T[11928]"),
    (13406, H1, 1608, 11954, 1615, "− T[12762] + T[11935] + T[11308] + T[11394] − T[11928]"),
    (13425, H5, 1687, 11985, 1696, "− T[12784] + T[11908] + T[11274] + T[11431] − T[11914]"),
    (13430, H5, 1707, 11992, 1718, "− T[12791] + T[11908] + T[11274] + T[11431] − T[11917]"),
    (13445, H1, 1765, 11985, 1772, "− T[12808] + T[11916] + T[11326] + T[11427] − T[11914]"),
    (13450, H5, 1783, 12016, 1792, "− T[12815] + T[11923] + T[11291] + T[11390] − T[11936]"),
]
# Row 173 VELTUS3: the E term of each column (second of its five).
VELT_173_E = [(13670, 1597), (13675, 1615), (13694, 1696), (13699, 1718), (13714, 1772), (13719, 1792)]
# GURTES3: component, row 172 X, Y, E_c, three terms, D_c, h_c, row 173 X, Y, three terms.
GURT = [
    (13233, 13236, 5819, "− T[11388] + T[11476] + T[11380]", 5805, H5, 13509, 13510, "T[12877] − T[11419] − T[11417]"),
    (13243, 13244, 5877, "− T[11417] + T[11423] + T[11412]", 5869, H5, 13517, 13518, "T[12895] − T[12143] − T[12135]"),
    (13245, 13246, 5898, "− T[11416] + T[11418] + T[11412]", 5892, H1, 13519, 13520, "T[12900] − T[12139] − T[12135]"),
    (13247, 13248, 5919, "− T[11417] + T[11418] + T[11411]", 5909, H5, 13521, 13522, "T[12895] − T[12139] − T[12134]"),
    (13271, 13272, 5979, "− T[11387] + T[11389] + T[11380]", 5973, H1, 13543, 13544, "T[12935] − T[11410] − T[11417]"),
    (13273, 13274, 5998, "− T[11388] + T[11389] + T[11379]", 5990, H5, 13545, 13546, "T[12877] − T[11410] − T[11416]"),
]
# R_VEMS3: row 172 Y, S E; row 173 Y, S E; h_c, D_c, E_c.
RVEM = [
    (13241, 13242, 13515, 13516, H5, 2686, 2701),
    (13252, 13253, 13525, 13526, H5, 2720, 2731),
    (13256, 13257, 13529, 13530, H5, 2743, 2752),
    (13260, 13261, 13533, 13534, H1, 2759, 2766),
    (13265, 13266, 13537, 13538, H5, 2776, 2785),
    (13269, 13270, 13541, 13542, H1, 2792, 2798),
]
# GORPAS3: row 172 A (B follows), row 173 A, F and path terms of each row, h_c, D_c, E_c.
GORP = [
    (13283, "− T[12590] + T[11552]", 13554, "+ T[12952] − T[12207]", H5, 11522, 11537),
    (13287, "− T[12595] + T[11767]", 13558, "+ T[12957] − T[11569]", H1, 11572, 11579),
    (13312, "− T[12626] + T[11552]", 13583, "+ T[12988] − T[12207]", H5, 11714, 11725),
    (13316, "− T[12631] + T[11557]", 13587, "+ T[12993] − T[12210]", H1, 11734, 11741),
    (13320, "− T[12636] + T[11591]", 13591, "+ T[12998] − T[11556]", H5, 11750, 11759),
    (13350, "− T[12681] + T[11591]", 13621, "+ T[13043] − T[11556]", H5, 11818, 11827),
]
# FIMRAS3: row 172 A, terms; row 173 A, terms (None: elsewhere or an exception); h_c, D_c, E_c.
FIMR = [
    (13292, "− T[12602] − T[11664]", 13563, "− T[12964] − T[12243]", H1, 11610, 11621),
    (13297, "− T[12608] − T[11596]", 13568, "− T[12970] − T[12223]", H5, 11633, 11644),
    (13302, "− T[12614] − T[11568]", 13573, "− T[12976] − T[11654]", H1, 11666, 11672),
    (None, None, 13578, "− T[12982] − T[11590]", H5, 11689, 11700),
    (13354, "− T[12686] − T[11596]", None, None, H5, 11834, 11843),
    (13361, "− T[12694] − T[11562]", None, None, H5, 11855, 11864),
]
# DWEKAS3: row 172 S3, A, B; row 173 S3, A, B; h_c, D_c, E_c; row 172 terms before
# the load term, F and path term after the E term; the same for row 173.
DWEK = [
    (13326, 13328, 13329, 13597, 13599, 13600, H5, 6052, 6065,
     "− T[11401] + T[11400]", "− T[12648] + T[11380]", "− T[12125] − T[11438]", "+ T[13010] − T[11417]"),
    (13332, 13333, 13334, 13603, 13604, 13605, H1, 6077, 6084,
     "− T[11408] + T[11399]", "− T[12656] + T[11379]", "− T[12132] − T[11442]", "+ T[13018] − T[11416]"),
    (13337, 13338, 13339, 13608, 13609, 13610, H5, 6098, 6107,
     "− T[11438] + T[11436]", "− T[12664] + T[11412]", "− T[11400] − T[12152]", "+ T[13026] − T[12135]"),
    (13342, 13343, 13344, 13613, 13614, 13615, H1, 6119, 6126,
     "− T[11438] + T[11437]", "− T[12672] + T[11411]", "− T[11400] − T[12153]", "+ T[13034] − T[12134]"),
    (13347, 13348, 13349, 13618, 13619, 13620, H5, 6133, 6140,
     "− T[11408] + T[11400]", "− T[12678] + T[11380]", "− T[12132] − T[11438]", "+ T[13040] − T[11417]"),
    (13368, 13369, 13370, 13639, 13640, 13641, H5, 6151, 6158,
     "− T[11442] + T[11436]", "− T[12703] + T[11412]", "− T[11399] − T[12152]", "+ T[13065] − T[12135]"),
]


def rows171to173(cs):
    """Everything of rows 171 to 173 (links 50 to 52) that the row layout
    fixes."""
    st = []
    for row in (171, 172, 173):
        for comp, idx, last in TIRKOS_BLOCKS[row]:
            out, _ = tirkosBlock(cs, row, idx, comp, last)
            st.extend(out)
    st.extend(lineBlockTirkos(13196, sums(13187, 13191, 13195, 13199, 13203, 13208), "− w[1127]", "+ w[1126]"))
    st.extend(lineBlockTirkos(13468, sums(13459, 13463, 13467, 13471, 13475, 13480), "+ w[1126]", "+ w[1127]"))
    for a, h, d, s, e, rest in MOKU_172:
        st.append("T[%d] = T[94]·T[1407]·%s·T[13380]·T[%d] + T[%d] + 6.0000000000000036·T[13226]·T[%d]"
                  % (a, h, d, s, e))
        st.append("T[%d] = T[%d] %s" % (a + 1, a, rest))
    for l, h, d, s, e, rest in VELT_172:
        st.append("T[%d] = T[64]·T[1584]·%s·T[13400]·T[%d] + T[%d]" % (l, h, d, s))
        st.append("T[%d] = 6.0000000000000036·T[13226]·T[%d]" % (l + 1, e))
        st.append("T[%d] = T[%d] + T[%d] %s" % (l + 2, l, l + 1, rest))
    for m, e in VELT_173_E:
        st.append("T[%d] = 6.0000000000000036·T[13498]·T[%d]" % (m, e))
    for x2, y2, e, t2, d, h, x3, y3, t3 in GURT:
        st.append("T[%d] = 6.0000000000000036·T[13226]·T[%d] %s" % (x2, e, t2))
        st.append("T[%d] = T[331]·T[5835]·%s·T[13235]·T[%d]" % (y2, h, d))
        st.append("T[%d] = %s + T[331]·T[5835]·%s·T[13508]·T[%d]" % (x3, t3, h, d))
        st.append("T[%d] = 6.0000000000000036·T[13498]·T[%d]" % (y3, e))
    for y2, s2, y3, s3, h, d, e in RVEM:
        st.append("T[%d] = T[392]·T[2688]·%s·T[13240]·T[%d]" % (y2, h, d))
        st.append("T[%d] = T[13226]·T[%d]" % (s2, e))
        st.append("T[%d] = T[392]·T[2688]·%s·T[13514]·T[%d]" % (y3, h, d))
        st.append("T[%d] = T[13498]·T[%d]" % (s3, e))
    for a2, t2, a3, t3, h, d, e in GORP:
        for a, k, s, t in ((a2, 13282, 13226, t2), (a3, 13553, 13498, t3)):
            st.append("T[%d] = T[%d]·T[%d]" % (a, k, d))
            st.append("T[%d] = T[147]·T[11525]·%s·T[%d] + 6.0000000000000036·T[%d]·T[%d] %s"
                      % (a + 1, h, a, s, e, t))
    for a2, t2, a3, t3, h, d, e in FIMR:
        for a, k, wq, t in ((a2, 13291, "w[1126]", t2), (a3, 13562, "w[1127]", t3)):
            if a is None:
                continue
            st.append("T[%d] = T[%d]·T[%d]" % (a, k, d))
            st.append("T[%d] = T[180]·T[11613]·%s·T[%d] + 5.196152422706631·%s·T[%d] %s"
                      % (a + 1, h, a, wq, e, t))
    for s2, a2, b2, s3, a3, b3, h, d, e, pre2, post2, pre3, post3 in DWEK:
        for s, a, b, k, sr, pre, post in ((s2, a2, b2, 13327, 13226, pre2, post2),
                                          (s3, a3, b3, 13598, 13498, pre3, post3)):
            st.append("T[%d] = %s·T[%d]·T[%d]" % (a, h, k, d))
            st.append("T[%d] = T[%d] %s + T[422]·T[6055]·T[%d] + 6.0000000000000036·T[%d]·T[%d] %s"
                      % (b, s, pre, a, sr, e, post))
    cs.group = "rows 171 to 173: voltage drop of line FIMRAS3_VOKUS3_0"
    cs.statements(BLOCKS["WRITTEN_171_173"])
    cs.statements(BLOCKS["CHOSEN_173"])
    for text in st:
        cs.statements(text)


# ------------------------------------------------------------ rows 171 to 173: path products
# A path term of rows 168 to 173 is a product of a series value of line
# FIMRAS3_VOKUS3_0 (w[1124] to w[1127]) with a switched shunt value of a line
# at a bus of the torn path. The derivative of the line's row by a voltage
# component of bus B holds -Z K_B, K_B the switched shunt admittances of the
# lines at B ("region" below); the chain sums take those products from the
# single-product temporaries of the earlier links.

SERIES_1100 = (1124, 1125, 1126, 1127)
SHUNT_KINDS = ("Gs", "Bs", "Gm", "Bm")
# The lines at bus VIRP_S3 (the TIRKOS3 path): switch slot, Gs slot.
VIRP_LINES = ((340, 374), (384, 412), (422, 444))
# Which VIRP_S3 voltage component each row sum of the TIRKOS3 block holds.
VIRP_SUM_COMPONENTS = (("a", 0, 0), ("b", 0, 1), ("c", 1, 1), ("d", 1, 0), ("e", 2, 1), ("f", 2, 0))
SWITCHED = re.compile(r"^\(w\[(\d+)\] == 0\.0 \? 0\.0 : \(?(-?)\(?w\[(\d+)\]\)?\)?\)$")
SINGLE = re.compile(r"^w\[(112[4-7])\] \* T\[(\d+)\]$|^T\[(\d+)\] \* w\[(112[4-7])\]$")


def regionProducts(row, q, im, lines):
    """{(series slot, shunt slot): coefficient} of -Z K in the real form of
    row (168 to 173) for the voltage component (q, im) of a bus whose lines
    are given as (switch, Gs slot)."""
    p, rowIm = (row - 168) // 2, (row - 168) % 2
    out = {}
    for _, y in lines:
        for k in range(3):
            r, x = (1124, 1125) if p == k else (1126, 1127)
            g, bb = (y, y + 1) if k == q else (y + 2, y + 3)
            re_ = [((r, g), -1), ((x, bb), 1)]
            imv = [((x, g), -1), ((r, bb), -1)]
            if rowIm == 0:
                terms = re_ if im == 0 else [(key, -c) for key, c in imv]
            else:
                terms = imv if im == 0 else re_
            for key, c in terms:
                out[key] = out.get(key, 0) + c
                if out[key] == 0:
                    del out[key]
    return out


def regionTerms(row, q, im, lines):
    """The same as a list of ((series, shunt), +1 or -1), repeated terms
    standing as often as they occur, in the order the lines and phases give."""
    p, rowIm = (row - 168) // 2, (row - 168) % 2
    out = []
    for _, y in lines:
        for k in range(3):
            r, x = (1124, 1125) if p == k else (1126, 1127)
            g, bb = (y, y + 1) if k == q else (y + 2, y + 3)
            re_ = [((r, g), -1), ((x, bb), 1)]
            imv = [((x, g), -1), ((r, bb), -1)]
            if rowIm == 0:
                out += re_ if im == 0 else [(key, -c) for key, c in imv]
            else:
                out += imv if im == 0 else re_
    return out


_EARLIER = {}


def generatedStatements():
    """Statements of the earlier links (1 to 49), C text."""
    return chainlinks.temporaries(range(1, FIRST_CHUNK))


def earlierStatements():
    """Statements of the earlier links: the generated ones, and those that
    the generators of links still being written have fixed or placed in
    their position tables."""
    if not _EARLIER:
        _EARLIER.update(generatedStatements())
        for name in ("chunks_45.tsv", "chunks_46_47.tsv", "chunks_48_49.tsv"):
            try:
                lines = oskarilfiles.read_table(oskarilfiles.table(name))
            except (OSError, IOError):
                continue
            head = lines[0].split("\t")
            if "statement" not in head or "state" not in head:
                continue
            for line in lines[1:]:
                row = dict(zip(head, line.split("\t")))
                if row.get("state") in ("written", "fixed", "placed") and row.get("statement"):
                    _EARLIER.setdefault(int(row["index"]), row["statement"].replace("t[", "T["))
    return _EARLIER


def productHolders():
    """(series slot, shunt slot) -> [(index, sign)] of the earlier
    temporaries that hold exactly one product z * g(x) or z * g(-x)."""
    src = earlierStatements()
    copies = {}
    for k, text in src.items():
        m = SWITCHED.match(text)
        if m:
            copies[k] = (int(m.group(3)), -1 if m.group(2) else 1)
    out = {}
    for k, text in sorted(src.items()):
        m = SINGLE.match(text)
        if not m:
            continue
        z, t = (int(m.group(1)), int(m.group(2))) if m.group(1) else (int(m.group(4)), int(m.group(3)))
        if t in copies:
            y, sg = copies[t]
            out.setdefault((z, y), []).append((k, sg))
    return out


def holderTerm(holders, key, coef):
    """The signed earlier temporary for coef * z * g(x): a holder of z g(x)
    with the sign, else one of z g(-x) with the sign changed."""
    cands = holders.get(key)
    if not cands:
        raise KeyError("no earlier temporary holds %s * shunt w[%d]" % (SERIES_NAME[key[0]], key[1]))
    k, sg = cands[0]
    return coef * sg, k


SERIES_NAME = {1124: "Rs", 1125: "Xs", 1126: "Rm", 1127: "Xm"}


def chainSum(first, count, terms, lastCount):
    """A signed sum of terms [(sign, index)] in count temporaries from
    first on: the last link holds lastCount terms, the middle links six,
    the front link what remains (one to seven)."""
    front = len(terms) - lastCount - 6 * (count - 2)
    if count == 1:
        front = len(terms)
    if not 1 <= front <= 7:
        raise ValueError("a chain of %d at T[%d] cannot hold %d terms" % (count, first, len(terms)))
    out = []
    head = None
    pos = 0
    for n in range(count):
        size = front if n == 0 else (lastCount if n == count - 1 else 6)
        part = terms[pos:pos + size]
        pos += size
        text = "" if head is None else "T[%d]" % head
        for i, (sg, k) in enumerate(part):
            if head is None and i == 0:
                text = ("(−1.0)·T[%d]" if sg < 0 else "T[%d]") % k
            else:
                text += (" − T[%d]" if sg < 0 else " + T[%d]") % k
        out.append("T[%d] = %s" % (first + n, text))
        head = first + n
    return out


# The row sums of the TIRKOS3 block: row -> sum letter -> (first, count).
VIRP_SUMS = {
    172: {"b": (13188, 4), "c": (13192, 4), "d": (13197, 3), "e": (13201, 3), "f": (13206, 3)},
    173: {"a": (13456, 4), "b": (13460, 4), "c": (13464, 4), "d": (13469, 3), "e": (13473, 3),
          "f": (13478, 3)},
}


def virpSums(cs):
    """Rows 172 and 173: the sums Sigma a to Sigma f, each the products of
    the row with the switched shunt values of the three lines at VIRP_S3 for
    one voltage component of VIRP_S3."""
    holders = productHolders()
    st = []
    for row, sums_ in sorted(VIRP_SUMS.items()):
        for letter, q, im in VIRP_SUM_COMPONENTS:
            if letter not in sums_:
                continue
            first, count = sums_[letter]
            terms = [holderTerm(holders, key, c) for key, c in regionTerms(row, q, im, VIRP_LINES)]
            # Sigma b and Sigma c hold the same products (phases 1 and 2 are
            # both mutual to phase 3), and row 173's sums those of row 172
            # (up to sign): c, and row 173, take them in reverse order so that
            # no sum repeats an earlier one
            if (letter == "c") != (row == 173):
                terms = terms[::-1]
            st.extend(chainSum(first, count, terms, 1 if count == 4 else 6))
    cs.group = "rows 171 to 173: voltage drop of line FIMRAS3_VOKUS3_0"
    for text in st:
        cs.statements(text)


# ------------------------------------------------------------ rows 171 to 173: checks


def _cConditional(e):
    """(x == 0.0 ? a : b) -> ((a) if x == 0.0 else (b))."""
    pat = re.compile(r"\((w\[\d+\]|T\[\d+\]) == 0\.0 \? ")
    while True:
        m = pat.search(e)
        if not m:
            return e
        p, depth = m.end(), 0
        while not (e[p] == ":" and depth == 0):
            depth += {"(": 1, ")": -1}.get(e[p], 0)
            p += 1
        q, depth = p + 1, 1
        while depth:
            depth += {"(": 1, ")": -1}.get(e[q], 0)
            q += 1
        e = e[:m.start()] + "((%s) if %s == 0.0 else (%s))" % (e[m.end():p], m.group(1), e[p + 1:q - 1]) + e[q:]


def modelRows(rows):
    """Residuals rows of the model through its whole torn part (the network
    equations run in Python) as a function of w, and the torn part alone
    (w and temporaries, the temporaries also as T)."""
    from links_37_38 import MODEL_FUNCTIONS, networkCode
    code, exprs = networkCode(rows)
    rowsCode, _ = networkCode(rows, pruned=True)

    def run(w, code=code):
        env = dict(MODEL_FUNCTIONS)
        env["w"], env["mt"] = list(w), [0.0] * 19740
        env["T"] = env["mt"]
        exec(code, env)
        return env

    def value(w):
        env = run(w, rowsCode)
        return {r: eval(e, env) for r, e in exprs.items()}
    return value, run


def networkSlots():
    import generate_network
    return generate_network.network_slots()


def switchFlags():
    """The w slots that the network equations test for zero."""
    import generate_network
    torn, residuals = generate_network.network_equations()
    texts = [text for _, text in torn] + list(residuals.values())
    return set(int(s) for s in re.findall(r"networkIsZero\(w\[(\d+)\]\)", " ".join(texts)))


def earlierLinksCode(last):
    """The generated links 1 to last as one Python program (pass-through
    links hold nothing)."""
    from links_37_38 import linkArithmetic
    out = ["%s = %s" % (local or "T[%s]" % index, _cConditional(rhs))
           for c in range(1, last + 1) for local, index, rhs in linkArithmetic(c)]
    return compile("\n".join(out), "links", "exec")


def evalNode(n, w, T):
    kind = n[0]
    if kind == "num":
        return float(n[1])
    if kind == "ref":
        m = re.match(r"(T|w|dp)\[(\d+)\]", n[1])
        return (T if m.group(1) == "T" else w)[int(m.group(2))]
    if kind == "neg":
        return -evalNode(n[1], w, T)
    if kind == "bin":
        a, b = evalNode(n[2], w, T), evalNode(n[3], w, T)
        return a + b if n[1] == "+" else a - b if n[1] == "-" else a * b
    return evalNode(n[2], w, T) if evalNode(n[1], w, T) == 0.0 else evalNode(n[3], w, T)


TIRKOS3_COLUMNS = {"V11re": (346, 0, 0), "V11im": (338, 0, 1), "V21re": (345, 1, 0),
                   "V21im": (339, 1, 1), "V31re": (340, 2, 0), "V31im": (329, 2, 1)}


def checkTirkos(cs):
    """Rows 172 and 173, the six TIRKOS3 voltage columns: the block's result
    plus the five products with the switched shunt values of line
    TIRKOS3_VIRP_S3_1 that the assembly adds (the sixth is the block's last
    term) against central differences of the model's row, at a random
    point with every switch on, with the lines at VIRP_S3 alone and with
    every switch off."""
    import random
    value, torn = modelRows((172, 173))
    slots = networkSlots()
    links = earlierLinksCode(43)
    flags = switchFlags()
    held = {k: (z, y, sg) for (z, y), hs in productHolders().items() for k, sg in hs}
    rnd = random.Random(173)
    base = [rnd.uniform(0.5, 1.0) for _ in range(3000)]
    for case, on in (("every switch on", flags), ("the VIRP_S3 lines on", {340, 384, 422}), ("off", set())):
        w0 = list(base)
        for s in flags:
            w0[s] = 1.0 if s in on else 0.0
        env = torn(w0)
        w, T = env["w"], env["T"]
        exec(links, {"T": T, "w": w})
        for k in range(FIRST_TEMP + CHUNK_SIZE * (FIRST_CHUNK - 1), 13730):
            if k in cs.stmt:
                T[k] = evalNode(Parser(cs.stmt[k]).parse(), w, T)
        for row in (172, 173):
            for comp, idx, last in TIRKOS_BLOCKS[row]:
                col, q, im = TIRKOS3_COLUMNS[comp]
                h = 1e-6
                hi, lo = list(w0), list(w0)
                hi[slots[col]] += h
                lo[slots[col]] -= h
                fd = (value(hi)[row] - value(lo)[row]) / (2 * h)
                lastTerm = evalNode(Parser(last.replace("−", "-").replace("+", "")).parse(), w, T)
                sign, k = (-1 if last.startswith("−") else 1), int(last.split("[")[1][:-1])
                z, y, sg = held[k]
                if regionProducts(row, q, im, VIRP_LINES[2:]).get((z, y), 0) * sign * sg <= 0:
                    raise ValueError("row %d, TIRKOS3 %s: the last term %s is no product of line "
                                     "TIRKOS3_VIRP_S3_1 of the column" % (row, comp, last))
                line = 0.0
                for (z, y), c in regionProducts(row, q, im, VIRP_LINES[2:]).items():
                    line += c * w[z] * (0.0 if w[422] == 0.0 else w[y])
                got = T[idx[-1]] - lastTerm + line
                if abs(got - fd) > 1e-6 * max(1.0, abs(fd)):
                    raise ValueError("row %d, TIRKOS3 %s (%s): %r, central difference of the model's row %r"
                                     % (row, comp, case, got, fd))
