#!/usr/bin/env python3
"""Writes jacobianchunk68.cpp .. jacobianchunk75.cpp, links 68 to 75 of the
network Jacobian chain (modelTemps[17624] to [19623]): the sweeps over the
slack-source rows 318 to 321 and, in link 75, the rows of the two
voltage-controlled machines, the two loads and the node balance.

Run from this folder. Statements are data: each temporary is a formula in
the model's own notation ([k] a temporary, w[k] an auxiliary, Xm .. nXs the
source coefficients), evaluated left to right, products before sums, and
written fully parenthesised so that no compiler may regroup it. Running sums
are written as a start and the list of products taken off (or added) one
after the other. Links whose statements are not generated yet stay
pass-through links. Also writes the table of what every temporary of the
generated links holds (positions/chunks_68_75.tsv).
"""
import os
import re
import sys

FIRST, LAST = 68, 75

COEFF = {'Xm': 15953, 'Xs': 15955, 'nRm': 15957, 'nRs': 15969, 'nXm': 16817, 'nXs': 16829}


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


# ---------------------------------------------------------------- expressions
# Nodes: ('t', k) ('w', k) ('c', text) ('neg', e) (op, a, b)

TOKEN = re.compile(r"\s*(\[\d+\]|w\[\d+\]|[A-Za-z]+|\d+\.\d+(?:e-?\d+)?|[-+*()])")


def tokenize(text):
    pos, out = 0, []
    text = text.strip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise ValueError("cannot read %r at %d" % (text, pos))
        out.append(m.group(1))
        pos = m.end()
        while pos < len(text) and text[pos].isspace():
            pos += 1
    return out


class Parser:
    def __init__(self, text):
        self.text = text
        self.toks = tokenize(text)
        self.i = 0

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def take(self, expected=None):
        tok = self.peek()
        if tok is None or (expected is not None and tok != expected):
            raise ValueError("expected %s, got %s in %s" % (expected, tok, self.text))
        self.i += 1
        return tok

    def parseAll(self):
        e = self.sum()
        if self.peek() is not None:
            raise ValueError("trailing %s in %s" % (self.toks[self.i:], self.text))
        return e

    def sum(self):
        e = self.product()
        while self.peek() in ('+', '-'):
            op = self.take()
            e = (op, e, self.product())
        return e

    def product(self):
        e = self.primary()
        while self.peek() == '*':
            self.take()
            e = ('*', e, self.primary())
        return e

    def primary(self):
        tok = self.take()
        if tok == '-':
            if re.match(r"\d", self.peek() or ''):
                return ('c', '-' + self.take())
            return ('neg', self.primary())
        if tok == '(':
            e = self.sum()
            self.take(')')
            return e
        if tok.startswith('['):
            return ('t', int(tok[1:-1]))
        if tok.startswith('w['):
            return ('w', int(tok[2:-1]))
        if tok in COEFF:
            return ('t', COEFF[tok])
        if re.match(r"\d", tok):
            return ('c', tok)
        raise ValueError("unexpected %s in %s" % (tok, self.text))


def parse(text):
    return Parser(text).parseAll()


def emit(e, top=True):
    kind = e[0]
    if kind == 't':
        return "T[%d]" % e[1]
    if kind == 'w':
        return "w[%d]" % e[1]
    if kind == 'c':
        return e[1] if top or not e[1].startswith('-') else "(" + e[1] + ")"
    if kind == 'neg':
        return "-" + emit(e[1], False)
    text = "%s %s %s" % (emit(e[1], False), kind, emit(e[2], False))
    return text if top else "(" + text + ")"


def reads(e, kind):
    if e[0] == kind:
        yield e[1]
    if e[0] == 'neg':
        yield from reads(e[1], kind)
    elif e[0] in ('+', '-', '*'):
        yield from reads(e[1], kind)
        yield from reads(e[2], kind)


# ---------------------------------------------------------------- the data
class Links:
    def __init__(self):
        self.stmts = {}  # index -> (expression tree, meaning)

    def put(self, k, text, meaning):
        if k in self.stmts:
            raise ValueError("T[%d] written twice" % k)
        self.stmts[k] = (parse(text), meaning)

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


def link68(L):
    row = "row 318"
    L.put(17624, "1.7320508075688776*[17615] + 0.5000000000000003*[17609] - [17620] + [17621]",
          row + ", column 16 TIRKOS3.I[3, 1].im: last terms")
    for k, f, m in [
        (17625, "0.8660254037844386*Xm", "0.8660254037844386 Xm"),
        (17626, "nRs - [17625]", "sensitivity to a pattern-1 torn I[2, 1].re"),
        (17627, "1.7320508075688776*[17626]", "scaled sensitivity"),
        (17628, "0.5000000000000003*Xm", "0.5000000000000003 Xm"),
        (17629, "[17627] + [17628] + Xm", "value of columns 21, 202, 312"),
        (17630, "1.000000000000001*[17626]", "scaled sensitivity"),
        (17631, "0.8660254037844383*Xm", "0.8660254037844383 Xm"),
        (17632, "2.000000000000001*[17626] + nRm", "value of the load buses' I[1, 1].re columns"),
        (17633, "Xm + [17627] + [17628]", "value of the load buses' I[3, 1].im columns"),
        (17634, "[17631] - [17630] + nRm", "value of the load buses' I[3, 1].re columns"),
        (17635, "1.7320508075688783*[17626]", "scaled sensitivity"),
        (17636, "0.4999999999999997*Xm", "0.4999999999999997 Xm"),
        (17637, "Xs - [17635] + [17636]", "value of I[2, 1].im columns 100, 109, 123, 313, 331"),
    ]:
        L.put(k, f, row + ": " + m)

    # GURTES3 and R_VEMS3, interleaved as the columns come.
    gu = "row 318, GURTES3"
    rv = "row 318, R_VEMS3"

    def gurtes(j, t1, t0, p1, p2, h, dV, dA, dB):
        L.put(t1, "[%d] - [%d] - [%d] + [331]*[5835]*%s*[17641]*[%d]" % (t0, p1, p2, h, dV),
              "%s, column %d: start, lines and reference-voltage term" % (gu, j))
        L.put(t1 + 1, "6.0000000000000036*[17626]*[%d]" % dA, "%s, column %d: dA term" % (gu, j))
        L.put(t1 + 2, "Xm*[%d]" % dB, "%s, column %d: Xm dB" % (gu, j))
        L.put(t1 + 3, "3.0*[%d]" % (t1 + 2), "%s, column %d: dB term" % (gu, j))

    def rvems(j, a1, a1text, a2list, t1, h, dV, dA, dB):
        L.put(a1, a1text, "%s, column %d: lines" % (rv, j))
        L.run(a1 + 1, "[%d]" % a1, a2list, "%s, column %d: lines" % (rv, j))
        L.put(t1, "[392]*[2688]*%s*[17652]*[%d]" % (h, dV), "%s, column %d: reference-voltage term" % (rv, j))
        L.put(t1 + 1, "[17626]*[%d]" % dA, "%s, column %d: dA term" % (rv, j))
        L.put(t1 + 2, "3.0*Xm*[%d]" % dB, "%s, column %d: dB term" % (rv, j))

    L.put(17638, "-1.0*[16083]", gu + ": start of columns 101, 121")
    L.put(17639, "-0.3333333333333333*[5829]*Xm", gu + ": G, M part")
    L.put(17640, "0.6666666666666671*[5831]*[17626]", gu + ": G, N part")
    L.put(17641, "[17639] - [17640]", gu + ": G")
    gurtes(101, 17642, 17638, 16074, 16084, "0.5", 5805, 5819, 5841)
    L.put(17646, "-1.0*[16087]", rv + ": start of columns 108, 118")
    L.put(17647, "[17646] - [16085] - [16093] - [16089]", rv + ", column 108: lines")
    L.run(17648, "[17647]", [16091, 16103, 16088, 16094, 16104, 16096], rv + ", column 108: lines")
    L.put(17649, "[2678]*Xm", rv + ": M Xm")
    L.put(17650, "-0.3333333333333333*[17649]", rv + ": G, M part")
    L.put(17651, "[2680]*[17626]", rv + ": G, N part")
    L.put(17652, "[17650] - 0.6666666666666671*[17651]", rv + ": G")
    L.put(17653, "[392]*[2688]*0.5*[17652]*[2686]", rv + ", column 108: reference-voltage term")
    L.put(17654, "[17626]*[2701]", rv + ", column 108: dA term")
    L.put(17655, "3.0*Xm*[2707]", rv + ", column 108: dB term")
    L.put(17656, "-1.0*[16113]", gu + ": start of columns 110, 112")
    gurtes(110, 17657, 17656, 16107, 16114, "0.5", 5869, 5877, 5887)
    L.put(17661, "-1.0*[16112]", gu + ": start of column 111")
    gurtes(111, 17662, 17661, 16108, 16114, "0.1111111111111111", 5892, 5898, 5904)
    gurtes(112, 17666, 17656, 16108, 16119, "0.5", 5909, 5919, 5926)
    rvems(114, 17670, "-1.0*[16145] - [16127] - [16148] - [16127]",
          [16129, 16134, 16129, 16132, 16152, 16134], 17672, "0.5", 2720, 2731, 2737)
    L.put(17675, "-1.0*[16125]", rv + ": start of columns 115, 116")
    rvems(115, 17676, "[17675] - [16127] - [16131] - [16123]",
          [16126, 16134, 16129, 16133, 16139, 16138], 17678, "0.5", 2743, 2752, 2756)
    rvems(116, 17681, "[17675] - [16123] - [16131] - [16127]",
          [16129, 16138, 16126, 16132, 16139, 16134], 17683, "0.1111111111111111", 2759, 2766, 2770)
    rvems(117, 17686, "-1.0*[16158] - [16085] - [16161] - [16085]",
          [16088, 16103, 16088, 16095, 16165, 16103], 17688, "0.5", 2776, 2785, 2789)
    rvems(118, 17691, "[17646] - [16089] - [16093] - [16085]",
          [16088, 16096, 16091, 16095, 16104, 16103], 17693, "0.1111111111111111", 2792, 2798, 2802)
    L.put(17696, "-1.0*[16082]", gu + ": start of column 120")
    gurtes(120, 17697, 17696, 16075, 16084, "0.1111111111111111", 5973, 5979, 5985)
    gurtes(121, 17701, 17638, 16075, 16170, "0.5", 5990, 5998, 6003)

    for k, f, m in [
        (17705, "-0.4999999999999997*nRm - nRs", "sensitivity to FIMRAS3's torn p.I[2, 1].re"),
        (17706, "0.5000000000000003*nRm", "0.5000000000000003 nRm"),
        (17707, "0.8660254037844383*nRm", "0.8660254037844383 nRm"),
        (17708, "-0.8660254037844386*nRm", "-0.8660254037844386 nRm"),
        (17709, "[17636] - [17635] + Xs", "value of I[2, 1].im columns 154, 164, 166, 201"),
    ]:
        L.put(k, f, row + ": " + m)

    # BEVROS3 and WOPMAS3.
    bus33 = {'B': ("BEVROS3", "[246]*[5134]", 17711), 'W': ("WOPMAS3", "[276]*[5184]", 17716)}

    def b33(j, which, b1, h, dV, p0, dA, dB, products):
        name, ku, g = bus33[which]
        where = "row 318, %s, column %d" % (name, j)
        L.put(b1, "%s*%s*[%d]*[%d] + [%d] + 6.0000000000000036*[17626]*[%d]" % (ku, h, g, dV, p0, dA),
              where + ": load terms and first lines")
        L.put(b1 + 1, "3.0*Xm*[%d]" % dB, where + ": dB term")
        L.run(b1 + 2, "[%d] + [%d]" % (b1, b1 + 1), products, where + ": lines")

    L.put(17710, "-0.3333333333333333*[5128]*Xm", "row 318, BEVROS3: G, M part")
    L.put(17711, "[17710] - 0.6666666666666671*[5129]*[17626]", "row 318, BEVROS3: G")
    b33(167, 'B', 17712, "0.5", 5132, 16200, 5146, 5152, [16213, 16214, 16208, 16210, 16206])
    L.put(17715, "-0.3333333333333333*[5178]*Xm", "row 318, WOPMAS3: G, M part")
    L.put(17716, "[17715] - 0.6666666666666671*[5179]*[17626]", "row 318, WOPMAS3: G")
    b33(168, 'W', 17717, "0.5", 5182, 16215, 5196, 5202, [16191, 16213, 16189, 16208, 16188])
    b33(169, 'W', 17720, "0.1111111111111111", 5206, 16220, 5213, 5217, [16185, 16198, 16189, 16208, 16190])
    b33(170, 'W', 17723, "0.5", 5222, 16220, 5232, 5238, [16191, 16213, 16197, 16225, 16188])
    b33(171, 'B', 17726, "0.5", 5242, 16229, 5252, 5258, [16213, 16214, 16225, 16325, 16206])
    b33(172, 'W', 17729, "0.5", 5263, 16234, 5271, 5275, [16184, 16242, 16182, 16240, 16181])
    b33(173, 'W', 17732, "0.5", 5286, 16243, 5294, 5298, [16184, 16242, 16195, 16251, 16181])
    b33(174, 'W', 17735, "0.1111111111111111", 5301, 16243, 5308, 5312, [16178, 16233, 16182, 16240, 16183])
    b33(175, 'B', 17738, "0.1111111111111111", 5319, 16253, 5326, 5330, [16233, 16300, 16240, 16286, 16241])

    # T_GILS3.
    def tgil(j, c0, dB, dA, p0, h, dV, l2, l3, l4):
        where = "row 318, T_GILS3, column %d" % j
        L.put(c0, "3.0*Xm*[%d]" % dB, where + ": dB term")
        L.put(c0 + 1, "6.0000000000000036*[17626]*[%d] - [%d] + [216]*[8199]*%s*[17742]*[%d] + [%d]"
              % (dA, p0, h, dV, c0), where + ": load terms and first line")
        L.runs("[%d]" % (c0 + 1), [(c0 + 2, l2), (c0 + 3, l3), (c0 + 4, l4)], where + ": lines")

    L.put(17741, "-0.3333333333333333*[8192]*Xm", "row 318, T_GILS3: G, M part")
    L.put(17742, "[17741] - 0.6666666666666671*[8193]*[17626]", "row 318, T_GILS3: G")
    tgil(178, 17743, 8214, 8209, 16199, "0.5", 8196,
         [16214, 16210, 16207, 16274, 16273, 16212], [16265, 16266, 16267, 16268, 16269, 16272],
         [16270, 16263, 16262, 16205, 16280, 16276])
    tgil(179, 17748, 8241, 8236, 16252, "0.5", 8227,
         [16252, 16259, 16257, 16291, 16292, 16257], [16290, 16291, 16292, 16293, 16294, 16314],
         [16294, 16311, 16310, 16256, 16316, 16302])
    tgil(180, 17753, 8266, 8263, 16252, "0.1111111111111111", 8256,
         [16300, 16286, 16285, 16299, 16298, 16257], [16290, 16291, 16292, 16293, 16294, 16297],
         [16295, 16288, 16287, 16284, 16306, 16302])
    tgil(181, 17758, 8281, 8278, 16214, "0.5", 8271,
         [16214, 16325, 16207, 16274, 16273, 16207], [16278, 16274, 16273, 16275, 16270, 16330],
         [16270, 16327, 16326, 16324, 16332, 16279])
    tgil(182, 17763, 8294, 8291, 16214, "0.1111111111111111", 8284,
         [16199, 16210, 16212, 16266, 16267, 16207], [16278, 16274, 16273, 16275, 16270, 16272],
         [16269, 16263, 16262, 16205, 16280, 16279])
    b33(183, 'B', 17768, "0.1111111111111111", 5358, 16229, 5365, 5368, [16198, 16199, 16208, 16210, 16211])
    b33(184, 'B', 17771, "0.5", 5371, 16253, 5379, 5383, [16242, 16252, 16251, 16259, 16238])
    b33(185, 'B', 17774, "0.5", 5387, 16341, 5395, 5399, [16242, 16252, 16240, 16286, 16238])
    tgil(186, 17777, 8321, 8318, 16300, "0.5", 8311,
         [16252, 16286, 16257, 16291, 16292, 16285], [16304, 16299, 16298, 16301, 16295, 16297],
         [16294, 16288, 16287, 16284, 16306, 16305])

    # ZAVUNS3 and the VOKUS3 columns between its columns.
    def zavun(j, d1, dV, c, dA, a1, a2, a3, l4, l5, l6, dB, l8):
        where = "row 318, ZAVUNS3, column %d" % j
        L.put(d1, "[17782]*[%d]" % dV, where + ": G dV")
        L.put(d1 + 1, "[306]*[10396]*%s*[%d] - 3.0*nRm*[%d] - [%d] - [%d]" % (c, d1, dA, a1, a2),
              where + ": reference-voltage and dA terms, first lines")
        L.run(d1 + 2, "[%d]" % (d1 + 1), [a3], where + ": lines")
        L.runs("[%d]" % (d1 + 2), [(d1 + 3, l4), (d1 + 4, l5), (d1 + 5, l6)], where + ": lines")
        L.put(d1 + 6, "3.0*Xm*[%d]" % dB, where + ": dB term")
        text = "[%d]" % (d1 + 5)
        for p in l8:
            text += " - [%d]" % p
        L.put(d1 + 7, text + " + [%d]" % (d1 + 6), where + ": lines and dB term")

    def vokus(j, first, e1, rest):
        where = "row 318, VOKUS3, column %d" % j
        L.run(first, "[%d]" % e1[0], e1[1:], where + ": lines", '+')
        L.runs("[%d]" % first, [(first + 1 + i, r) for i, r in enumerate(rest)], where + ": lines", '+')

    L.put(17782, "[10389]*Xm - [10390]*nRm", "row 318, ZAVUNS3: G")
    m16, m03 = "-0.16666666666666666", "-0.037037037037037035"
    zavun(187, 17783, 10393, m16, 10408, 16360, 16291, 16292,
          [16353, 16299, 16298, 16354, 16355], [16357, 16301, 16295, 16361, 16297, 16294],
          [16288, 16287, 16351, 16358, 16373, 16306], 10431, [16370, 16365, 16366, 16372, 16371])
    vokus(188, 17791, [16450, 16290, 16362, 16375, 16376, 16367, 16379],
          [[16379, 16456, 16381, 16449, 16446, 16364], [16368, 16302, 16457, 16448, 16318, 16454],
           [16447, 16317, 16381, 16364, 16302, 16290]])
    zavun(189, 17795, 10437, m16, 10446, 16400, 16274, 16273,
          [16393, 16266, 16267, 16394, 16395], [16397, 16268, 16269, 16401, 16272, 16270],
          [16263, 16262, 16391, 16398, 16413, 16280], 10465, [16410, 16405, 16406, 16412, 16411])
    zavun(190, 17803, 10469, m16, 10480, 16400, 16274, 16273,
          [16400, 16274, 16273, 16402, 16407], [16398, 16275, 16270, 16425, 16330, 16270],
          [16327, 16326, 16421, 16398, 16431, 16332], 10489, [16428, 16404, 16408, 16430, 16429])
    zavun(191, 17811, 10491, m03, 10497, 16393, 16266, 16267,
          [16400, 16274, 16273, 16402, 16407], [16398, 16275, 16270, 16401, 16272, 16269],
          [16263, 16262, 16391, 16397, 16413, 16280], 10506, [16410, 16404, 16408, 16412, 16411])
    zavun(192, 17819, 10510, m16, 10519, 16360, 16291, 16292,
          [16360, 16291, 16292, 16362, 16367], [16358, 16293, 16294, 16443, 16314, 16294],
          [16311, 16310, 16439, 16358, 16449, 16316], 10526, [16446, 16364, 16368, 16448, 16447])
    zavun(193, 17827, 10528, m03, 10535, 16353, 16299, 16298,
          [16360, 16291, 16292, 16362, 16367], [16358, 16293, 16294, 16361, 16297, 16295],
          [16288, 16287, 16351, 16357, 16373, 16306], 10544, [16370, 16364, 16368, 16372, 16371])
    vokus(194, 17835, [16377, 16290, 16362, 16375, 16376, 16367, 16374],
          [[16379, 16388, 16381, 16373, 16370, 16364], [16368, 16302, 16389, 16372, 16308, 16386],
           [16371, 16307, 16384, 16365, 16305, 16304]])
    vokus(195, 17839, [16461, 16265, 16394, 16459, 16460, 16395, 16458],
          [[16463, 16472, 16465, 16413, 16410, 16405], [16406, 16276, 16473, 16412, 16282, 16470],
           [16411, 16281, 16468, 16404, 16279, 16278]])
    vokus(196, 17843, [16461, 16278, 16402, 16464, 16467, 16407, 16463],
          [[16458, 16472, 16468, 16413, 16410, 16404], [16408, 16279, 16473, 16412, 16282, 16470],
           [16411, 16281, 16465, 16405, 16276, 16265]])
    L.put(17847, "0.8660254037844386*nRm", row + ": 0.8660254037844386 nRm")

    # GORPAS3 (columns 206, 207).
    L.put(17848, "-0.3333333333333333*[11518]*Xm", "row 318, GORPAS3: G, M part")
    L.put(17849, "[17848] - 0.6666666666666671*[11519]*[17626]", "row 318, GORPAS3: G")
    gorpas(L, 206, 17850, 11522, 11542, "0.5", 11537, 16492,
           [16499, 16495, 16500, 16491, 16492, 16493], [16495, 16585, 16565, 16566, 16499, 16500])
    gorpas(L, 207, 17855, 11572, 11582, "0.1111111111111111", 11579, 16595,
           [16551, 16597, 16552, 16513, 16514, 16515], [16517, 16591, 16548, 16549, 16518, 16519])

    # FIMRAS3 (column 208, the start of column 209).
    L.put(17860, "0.3333333333333333*[11607]*nRm", "row 318, FIMRAS3: G, N part")
    L.put(17861, "0.3849001794597505*[11606]*[17705] + [17860]", "row 318, FIMRAS3: G")
    fimras(L, 208, 17862, 11610, 11624, "0.1111111111111111", 11621, 16551,
           [[16552, 16545, 16513, 16515, 16527, 16353], [16548, 16549, 16544, 16377, 16543, 16539],
            [16530, 16360, 16375, 16518, 16519, 16376], [16541, 16542, 16374, 16379, 16388, 16381],
            [16358, 16361, 16351, 16357, 16536, 16538]])
    fimras(L, 209, 17870, 11633, 11649, "0.5", 11644, 16518,
           [[16519, 16530, 16513, 16515, 16527, 16360]])


def gorpas(L, j, f1, dV, dB, h, dA, p0, l4, l5):
    where = "row 318, GORPAS3, column %d" % j
    L.put(f1, "[17849]*[%d]" % dV, where + ": G dV")
    L.put(f1 + 1, "3.0*Xm*[%d]" % dB, where + ": dB term")
    L.put(f1 + 2, "[147]*[11525]*%s*[%d] + 6.0000000000000036*[17626]*[%d] + [%d] - [%d]"
          % (h, f1, dA, f1 + 1, p0), where + ": load terms and first line")
    L.runs("[%d]" % (f1 + 2), [(f1 + 3, l4), (f1 + 4, l5)], where + ": lines")


def fimras(L, j, h1, dV, dA, h, dB, p0, lists):
    where = "row 318, FIMRAS3, column %d" % j
    L.put(h1, "[17861]*[%d]" % dV, where + ": G dV")
    L.put(h1 + 1, "3.0*nRm*[%d]" % dA, where + ": dA term")
    L.put(h1 + 2, "[180]*[11613]*%s*[%d] - 3.464101615137755*[17705]*[%d] - [%d] - [%d]"
          % (h, h1, dB, h1 + 1, p0), where + ": load terms and first line")
    L.runs("[%d]" % (h1 + 2), [(h1 + 3 + i, l) for i, l in enumerate(lists)], where + ": lines")


LINKS = {68: link68}


# ---------------------------------------------------------------- output
def writeChunk(c, stmts):
    first, last = chunkRange(c)
    nxt = "oskarilJacobianChunk%d" % (c + 1) if c < 75 else "oskarilJacobianAssembly"
    name = "jacobianchunk%02d.cpp" % c
    if stmts is None:
        lines = ["// Link %d of the network Jacobian chain (its temporaries are not generated" % c,
                 "// yet).", '#include "jacobianchain.h"', "",
                 "int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {" % c,
                 "    return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % nxt, "}"]
    else:
        lines = ["// Generated by generate_chunks_68_75.py: link %d of the network Jacobian" % c,
                 "// chain, modelTemps[%d] to [%d]." % (first, last),
                 '#include "jacobianchain.h"', "",
                 "int32_t oskarilJacobianChunk%d(OSKARIL_CHAIN_PARAMETERS) {" % c,
                 "    double* const T = modelTemps;"]
        for k in range(first, last + 1):
            lines.append("    T[%d] = %s;" % (k, emit(stmts[k][0])))
        lines += ["    return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % nxt, "}"]
    with open(name, "w") as f:
        f.write("\n".join(lines) + "\n")


def check(c, stmts):
    first, last = chunkRange(c)
    mine = [k for k in stmts if first <= k <= last]
    if sorted(mine) != list(range(first, last + 1)):
        missing = sorted(set(range(first, last + 1)) - set(mine))
        raise SystemExit("link %d: %d statements, missing %s" % (c, len(mine), missing[:20]))
    for k in mine:
        for r in reads(stmts[k][0], 't'):
            if r >= k:
                raise SystemExit("link %d: T[%d] reads T[%d]" % (c, k, r))


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    L = Links()
    done = []
    for c in range(FIRST, LAST + 1):
        if c in LINKS:
            LINKS[c](L)
            check(c, L.stmts)
            done.append(c)
    extra = [k for k in L.stmts if not any(chunkRange(c)[0] <= k <= chunkRange(c)[1] for c in done)]
    if extra:
        raise SystemExit("statements outside the generated links: %s" % sorted(extra)[:20])
    for c in range(FIRST, LAST + 1):
        writeChunk(c, L.stmts if c in done else None)
    os.makedirs("positions", exist_ok=True)
    with open(os.path.join("positions", "chunks_68_75.tsv"), "w") as f:
        f.write("index\tchunk\tmeaning\n")
        for k in sorted(L.stmts):
            c = (k - 874) // 250 + 1
            f.write("%d\t%d\t%s\n" % (k, c, L.stmts[k][1]))


if __name__ == "__main__":
    sys.exit(main())
