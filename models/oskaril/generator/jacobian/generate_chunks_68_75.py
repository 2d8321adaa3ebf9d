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
generated links holds (data/chunks_68_75.tsv).
"""
import os
import re
import sys

# The generated links live apart from their generators, the tables in data/;
# main() works in the folder of the generated links.
HERE = os.path.dirname(os.path.abspath(__file__))
GENERATED = os.path.join(HERE, "..", "..", "generated", "jacobian")
DATA = os.path.join(HERE, "data")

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
    if kind == 'cond':
        branches = []
        for b in (e[2], e[3]):
            t = emit(b, False)
            branches.append("(" + t + ")" if t.startswith('-') and b[0] != 'c' else t)
        text = "%s == 0.0 ? %s : %s" % (emit(e[1], False), branches[0], branches[1])
        return text if top else "(" + text + ")"
    text = "%s %s %s" % (emit(e[1], False), kind, emit(e[2], False))
    return text if top else "(" + text + ")"


def cText(text):
    """A C string literal of a report text."""
    if len(text) > 400:
        text = text[:397] + "..."
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def reads(e, kind):
    if e[0] == 'raw':
        for part in e[2]:
            yield from reads(part, kind)
        return
    if e[0] == kind:
        yield e[1]
    if e[0] == 'neg':
        yield from reads(e[1], kind)
    elif e[0] == 'cond':
        for part in e[1:]:
            yield from reads(part, kind)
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

    def cond(self, k, flag, whenZero, otherwise, meaning):
        """flag == 0.0 ? whenZero : otherwise (a NaN flag takes otherwise)."""
        self.put(k, "0.0", meaning)
        self.stmts[k] = (('cond', parse(flag), parse(whenZero), parse(otherwise)), meaning)

    def power(self, k, baseText, base, exponentText, exponent, after, meaning):
        """T[k] = checkedPower(base, exponent) followed by 'after' (p3 the power)."""
        b, x = parse(base), parse(exponent)
        tail = parse(after.replace("p3", "0.0"))
        lines = ["    {",
                 "        const double a1 = %s;" % emit(b),
                 "        const double b2 = %s;" % emit(x),
                 "        const double p3 = checkedPower(%s, a1, %s, b2);" % (cText(baseText), cText(exponentText)),
                 "        T[%d] = %s;" % (k, emit(parse(after.replace("p3", "[0]"))).replace("T[0]", "p3")),
                 "    }"]
        self.put(k, "0.0", meaning)
        self.stmts[k] = (('raw', lines, [b, x, tail], 'power'), meaning)

    def division(self, k, numText, num, denText, den, meaning):
        n, d = parse(num), parse(den)
        lines = ["    {",
                 "        const double a1 = %s;" % emit(n),
                 "        const double b2 = %s;" % emit(d),
                 "        const double q3 = checkedDivision(a1, %s, b2, %s);" % (cText(numText), cText(denText)),
                 "        T[%d] = q3;" % k,
                 "    }"]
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

    L.put(17782, "[10389]*Xm - [10390]*nRm", "row 318, ZAVUNS3: G")
    m16, m03 = "-0.16666666666666666", "-0.037037037037037035"
    zavun(187, 17783, 10393, m16, 10408, 16360, 16291, 16292,
          [16353, 16299, 16298, 16354, 16355], [16357, 16301, 16295, 16361, 16297, 16294],
          [16288, 16287, 16351, 16358, 16373, 16306], 10431, [16370, 16365, 16366, 16372, 16371])
    vokus(L, "row 318", 188, 17791, [16450, 16290, 16362, 16375, 16376, 16367, 16379],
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
    vokus(L, "row 318", 194, 17835, [16377, 16290, 16362, 16375, 16376, 16367, 16374],
          [[16379, 16388, 16381, 16373, 16370, 16364], [16368, 16302, 16389, 16372, 16308, 16386],
           [16371, 16307, 16384, 16365, 16305, 16304]])
    vokus(L, "row 318", 195, 17839, [16461, 16265, 16394, 16459, 16460, 16395, 16458],
          [[16463, 16472, 16465, 16413, 16410, 16405], [16406, 16276, 16473, 16412, 16282, 16470],
           [16411, 16281, 16468, 16404, 16279, 16278]])
    vokus(L, "row 318", 196, 17843, [16461, 16278, 16402, 16464, 16467, 16407, 16463],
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


def vokus(L, row, j, first, e1, rest):
    where = "%s, VOKUS3, column %d" % (row, j)
    L.run(first, "[%d]" % e1[0], e1[1:], where + ": lines", '+')
    L.runs("[%d]" % first, [(first + 1 + i, r) for i, r in enumerate(rest)], where + ": lines", '+')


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


def link69(L):
    # FIMRAS3: column 209 goes on, columns 210 and 211.
    L.runs("[17873]", [(17874, [16521, 16522, 16529, 16450, 16527, 16526]),
                       (17875, [16530, 16360, 16375, 16518, 16519, 16376]),
                       (17876, [16513, 16515, 16379, 16379, 16456, 16381]),
                       (17877, [16358, 16443, 16439, 16358, 16510, 16512])],
           "row 318, FIMRAS3, column 209: lines")
    fimras(L, 210, 17878, 11666, 11676, "0.1111111111111111", 11672, 16504,
           [[16506, 16576, 16491, 16493, 16559, 16393], [16502, 16503, 16574, 16461, 16572, 16571],
            [16562, 16400, 16464, 16499, 16500, 16467], [16497, 16498, 16463, 16458, 16472, 16468],
            [16398, 16401, 16391, 16397, 16488, 16490]])
    fimras(L, 211, 17886, 11689, 11705, "0.5", 11700, 16499,
           [[16500, 16562, 16497, 16498, 16572, 16400], [16502, 16503, 16574, 16461, 16559, 16571],
            [16576, 16393, 16459, 16504, 16506, 16460], [16491, 16493, 16458, 16463, 16472, 16465],
            [16397, 16401, 16391, 16398, 16488, 16490]])
    # GORPAS3: columns 212 to 214.
    gorpas(L, 212, 17894, 11714, 11730, "0.5", 11725, 16492,
           [16499, 16495, 16500, 16497, 16496, 16498], [16505, 16486, 16502, 16503, 16504, 16506])
    gorpas(L, 213, 17899, 11734, 11744, "0.1111111111111111", 11741, 16496,
           [16504, 16505, 16506, 16491, 16492, 16493], [16495, 16486, 16502, 16503, 16499, 16500])
    gorpas(L, 214, 17904, 11750, 11762, "0.5", 11759, 16514,
           [16518, 16517, 16519, 16513, 16514, 16515], [16517, 16508, 16521, 16522, 16518, 16519])

    # DWEKAS3: the network part first, then the load term.
    dw = "row 318, DWEKAS3"

    def dwekStart(s1, products, columns):
        L.put(s1, "-1.0*[%d] - [%d] - [%d] - [%d]" % tuple(products[:4]),
              "%s: start of columns %s" % (dw, columns))
        L.run(s1 + 1, "[%d]" % s1, products[4:], "%s: start of columns %s" % (dw, columns))

    def dwekLines(j, s2, c1, l1, l2, l3):
        L.runs("[%d]" % s2, [(c1, l1), (c1 + 1, l2), (c1 + 2, l3)], "%s, column %d: lines" % (dw, j))

    def dwekLoad(j, d1, h, dV, dB, c3, o1, o2, dA, o3):
        where = "%s, column %d" % (dw, j)
        L.put(d1, "%s*[17915]*[%d]" % (h, dV), where + ": h G dV")
        L.put(d1 + 1, "3.0*Xm*[%d]" % dB, where + ": dB term")
        L.put(d1 + 2, "[%d] - [%d] - [%d] + [422]*[6055]*[%d] + 6.0000000000000036*[17626]*[%d] + [%d] - [%d]"
              % (c3, o1, o2, d1, dA, d1 + 1, o3), where + ": lines and load terms")

    dwekStart(17909, [16514, 16517, 16083, 16103, 16603, 16530], "215, 219")
    dwekLines(215, 17910, 17911, [16514, 16075, 16095, 16601], [16527, 16517, 16603, 16613, 16508, 16170],
              [16165, 16616, 16601, 16083, 16166, 16103])
    L.put(17914, "-0.3333333333333333*[6048]*Xm", dw + ": G, M part")
    L.put(17915, "[17914] - 0.6666666666666671*[6049]*[17626]", dw + ": G")
    dwekLoad(215, 17916, "0.5", 6052, 6070, 17913, 16160, 16095, 6065, 16075)
    dwekStart(17919, [16595, 16597, 16082, 16096, 16604, 16545], "216")
    dwekLines(216, 17920, 17921, [16514, 16075, 16095, 16601], [16527, 16517, 16603, 16599, 16591, 16084],
              [16104, 16607, 16606, 16083, 16072, 16103])
    dwekLoad(216, 17924, "0.1111111111111111", 6077, 6087, 17923, 16092, 16094, 6084, 16074)
    dwekStart(17927, [16492, 16495, 16113, 16134, 16626, 16562], "217, 225")
    dwekLines(217, 17928, 17929, [16496, 16107, 16133, 16623], [16572, 16505, 16625, 16621, 16486, 16114],
              [16139, 16629, 16628, 16112, 16105, 16138])
    dwekLoad(217, 17932, "0.5", 6098, 6112, 17931, 16130, 16132, 6107, 16108)
    dwekStart(17935, [16496, 16505, 16112, 16138, 16625, 16576], "218")
    dwekLines(218, 17936, 17937, [16492, 16108, 16132, 16628], [16559, 16495, 16626, 16621, 16486, 16114],
              [16139, 16629, 16623, 16113, 16105, 16134])
    dwekLoad(218, 17940, "0.1111111111111111", 6119, 6129, 17939, 16130, 16133, 6126, 16107)
    dwekLines(219, 17910, 17943, [16595, 16074, 16094, 16606], [16543, 16597, 16604, 16599, 16591, 16084],
              [16104, 16607, 16601, 16082, 16072, 16096])
    dwekLoad(219, 17946, "0.5", 6133, 6143, 17945, 16092, 16095, 6140, 16075)

    gorpas(L, 220, 17949, 11818, 11830, "0.5", 11827, 16514,
           [16518, 16517, 16519, 16541, 16595, 16542], [16597, 16591, 16548, 16549, 16551, 16552])
    fimras(L, 221, 17954, 11834, 11846, "0.5", 11843, 16518,
           [[16519, 16530, 16541, 16542, 16543, 16360], [16548, 16549, 16544, 16377, 16527, 16539],
            [16545, 16353, 16380, 16551, 16552, 16383], [16513, 16515, 16379, 16374, 16388, 16384],
            [16357, 16361, 16351, 16358, 16536, 16538]])
    vokus(L, "row 318", 222, 17962, [16377, 16304, 16354, 16380, 16383, 16355, 16379],
          [[16374, 16388, 16384, 16373, 16370, 16365], [16366, 16305, 16389, 16372, 16308, 16386],
           [16371, 16307, 16381, 16364, 16302, 16290]])
    vokus(L, "row 318", 223, 17966, [16475, 16278],
          [[16402, 16464, 16467, 16407, 16458, 16458], [16481, 16468, 16431, 16428, 16404, 16408],
           [16279, 16482, 16430, 16334, 16479, 16429], [16333, 16468, 16404, 16279, 16278, 16408]])
    fimras(L, 224, 17971, 11855, 11867, "0.5", 11864, 16499,
           [[16500, 16562, 16491, 16493, 16559, 16400], [16565, 16566, 16561, 16475, 16559, 16558],
            [16562, 16400, 16464, 16499, 16500, 16467], [16491, 16493, 16458, 16458, 16481, 16468],
            [16398, 16425, 16421, 16398, 16555, 16557]])
    dwekLines(225, 17928, 17979, [16492, 16108, 16132, 16628], [16559, 16495, 16626, 16634, 16585, 16119],
              [16152, 16637, 16628, 16113, 16115, 16134])
    dwekLoad(225, 17982, "0.5", 6151, 6161, 17981, 16147, 16132, 6158, 16108)

    # HESPOS3 (pattern 3).
    he = "row 318, HESPOS3"
    L.put(17985, "-1.0*[16679]", he + ": start of columns 294, 300 and of M_OKUS3's")
    L.put(17986, "0.4999999999999997*nRm", he + ": 0.4999999999999997 nRm")
    L.put(17987, "[16063] - [17986]", he + ": sensitivity to the torn p.I[2, 1].re")
    L.put(17988, "0.3333333333333333*[1262]*nRm", he + ": G, N part")
    L.put(17989, "0.3849001794597505*[1259]*[17987] + [17988]", he + ": G")

    def hespos(j, q1, st, o1, h, dV, dB, dA):
        where = "%s, column %d" % (he, j)
        L.put(q1, "[%d] - [%d] + [127]*[1267]*%s*[17989]*[%d] - 3.464101615137755*[17987]*[%d]"
              % (st, o1, h, dV, dB), where + ": start, line, reference-voltage and dB terms")
        L.put(q1 + 1, "3.0*nRm*[%d]" % dA, where + ": dA term")

    hespos(294, 17990, 17985, 16677, "0.5", 1265, 1279, 1293)
    L.put(17992, "-1.0*[16690]", he + ": start of columns 296, 302 and of M_OKUS3's")
    hespos(296, 17993, 17992, 16688, "0.5", 1300, 1308, 1318)
    L.put(17995, "-1.0*[16703]", he + ": start of column 298 and of M_OKUS3's")
    hespos(298, 17996, 17995, 16688, "0.5", 1322, 1332, 1340)
    L.put(17998, "-1.0*[16700]", he + ": start of column 299 and of M_OKUS3's")
    hespos(299, 17999, 17998, 16677, "0.5", 1342, 1350, 1356)
    hespos(300, 18001, 17985, 16685, "0.1111111111111111", 1359, 1366, 1371)
    hespos(302, 18003, 17992, 16693, "0.1111111111111111", 1375, 1382, 1387)

    # M_OKUS3 (pattern 1).
    mo = "row 318, M_OKUS3"
    L.put(18005, "[17992] - [16711]", mo + ": start of columns 311, 321")
    L.put(18006, "-0.3333333333333333*[1401]*Xm", mo + ": G, M part")
    L.put(18007, "[18006] - 0.6666666666666671*[1402]*[17626]", mo + ": G")

    def mokus(j, r1, form, st, o1, h, dV, dA, dB, products):
        where = "%s, column %d" % (mo, j)
        if form == 'a':
            text = "[94]*[1407]*%s*[18007]*[%d] + [%d] + 6.0000000000000036*[17626]*[%d]" % (h, dV, st, dA)
        else:
            text = "[%d] - [%d] + [94]*[1407]*%s*[18007]*[%d] + 6.0000000000000036*[17626]*[%d]" % (
                st, o1, h, dV, dA)
        L.put(r1, text, where + ": start, reference-voltage and dA terms")
        L.put(r1 + 1, "3.0*Xm*[%d]" % dB, where + ": dB term")
        L.run(r1 + 2, "[%d] + [%d]" % (r1, r1 + 1), products, where + ": lines")

    mokus(311, 18008, 'a', 18005, None, "0.5", 1405, 1419, 1425, [16688, 16706, 16695, 16716, 16693])
    mokus(314, 18011, 'b', 17995, 16742, "0.5", 1439, 1449, 1455, [16688, 16706, 16705, 16744, 16688])
    L.put(18014, "[17985] - [16731]", mo + ": start of columns 315, 316")
    mokus(315, 18015, 'a', 18014, None, "0.1111111111111111", 1460, 1467, 1471,
          [16685, 16733, 16687, 16735, 16677])
    mokus(316, 18018, 'a', 18014, None, "0.5", 1479, 1487, 1491, [16677, 16721, 16687, 16735, 16685])
    mokus(320, 18021, 'b', 17998, 16725, "0.5", 1499, 1507, 1511, [16677, 16721, 16702, 16728, 16677])
    mokus(321, 18024, 'a', 18005, None, "0.1111111111111111", 1514, 1521, 1525,
          [16693, 16714, 16695, 16716, 16688])

    # TIRKOS3 with the junction, interleaved with VELTUS3.
    ti = "row 318, TIRKOS3"
    ve = "row 318, VELTUS3"
    KU = "[33]*[1543]"
    L.put(18027, "-0.3333333333333333*[1536]*[17609] - 0.6666666666666671*[1537]*[17615]", ti + ": G")
    c329 = ti + ", column 329"
    L.put(18028, "[18027]*[1540]", c329 + ": G dV")
    L.put(18029, KU + "*0.5*[18028] + 6.0000000000000036*[17615]*[1555] + 3.0*[17609]*[1560] - [17587]*[1561]",
          c329 + ": load terms and junction term")
    L.put(18030, "[17581]*[1563]", c329 + ": junction term")
    L.put(18031, "[18029] - [18030] - [17592]*[1561] - [17598]*[1563] + [17602]*[1565] - [17607]*[1566] - [16003]",
          c329 + ": junction terms and line")

    def veltus(j, t1, t1text, h, dV, dA, dB, l5, l6, l7):
        where = "%s, column %d" % (ve, j)
        L.put(t1, t1text % ("[64]*[1584]*%s*[18035]*[%d]" % (h, dV)), where + ": start and reference-voltage term")
        L.put(t1 + 1, "6.0000000000000036*[17626]*[%d]" % dA, where + ": dA term")
        L.put(t1 + 2, "Xm*[%d]" % dB, where + ": Xm dB")
        L.put(t1 + 3, "3.0*[%d]" % (t1 + 2), where + ": dB term")
        L.run(t1 + 4, "[%d] + [%d] + [%d]" % (t1, t1 + 1, t1 + 3), l5, where + ": lines")
        L.runs("[%d]" % (t1 + 4), [(t1 + 5, l6), (t1 + 6, l7)], where + ": lines")

    L.put(18032, "-1.0*[16731] - [16004] - [16087]", ve + ": start of columns 330, 337")
    L.put(18033, "-0.3333333333333333*[1575]*Xm", ve + ": G, M part")
    L.put(18034, "0.6666666666666671*[1577]*[17626]", ve + ": G, N part")
    L.put(18035, "[18033] - [18034]", ve + ": G")
    veltus(330, 18036, "%s + [18032]", "0.5", 1582, 1597, 1603, [16721, 15981, 16085, 16735],
           [16012, 16093, 15999, 16733, 16089, 16010], [16734, 16091, 16726, 15992, 16088, 16603])
    veltus(337, 18043, "%s + [18032]", "0.1111111111111111", 1608, 1615, 1619, [16733, 15999, 16089, 16735],
           [16012, 16093, 15981, 16721, 16085, 15992], [16726, 16088, 16734, 16010, 16091, 16604])
    c338 = ti + ", column 338"
    L.put(18050, "[18027]*[1624]", c338 + ": G dV")
    L.put(18051, KU + "*0.1111111111111111*[18050] + 6.0000000000000036*[17615]*[1631] + 3.0*[17609]*[1634] + [17587]*[1635]",
          c338 + ": load terms and junction term")
    L.put(18052, "[17581]*[1637]", c338 + ": junction term")
    L.put(18053, "[17602]*[1641]", ti + ": junction term of columns 338, 339")
    L.put(18054, "[17607]*[1643]", ti + ": junction term of columns 338, 339")
    L.put(18055, "[18051] - [18052] - [17592]*[1639] - [17598]*[1640] - [18053] - [18054] - [16003]",
          c338 + ": junction terms and line")
    c339 = ti + ", column 339"
    L.put(18056, "[18027]*[1646]", c339 + ": G dV")
    L.put(18057, KU + "*0.5*[18056] + 6.0000000000000036*[17615]*[1657] + 3.0*[17609]*[1662] - [17587]*[1639]",
          c339 + ": load terms and junction term")
    L.put(18058, "[17581]*[1640]", c339 + ": junction term")
    L.put(18059, "[18057] - [18058] + [17592]*[1635] - [17598]*[1637] - [18053] - [18054] - [15984]",
          c339 + ": junction terms and line")
    c340 = ti + ", column 340"
    L.put(18060, "[18027]*[1666]", c340 + ": G dV")
    L.put(18061, KU + "*0.5*[18060] + 6.0000000000000036*[17615]*[1675] + 3.0*[17609]*[1678] - [17587]*[1679]",
          c340 + ": load terms and junction term")
    L.put(18062, "[17581]*[1561]", c340 + ": junction term")
    L.put(18063, "[18061] - [18062] - [17592]*[1679] - [17598]*[1561] - [17602]*[1682] + [17607]*[1565] - [16021]",
          c340 + ": junction terms and line")
    L.put(18064, "-1.0*[16711] - [16022] - [16125]", ve + ": start of columns 343, 349")
    veltus(343, 18065, "%s + [18064]", "0.5", 1687, 1696, 1700, [16706, 15962, 16127, 16716],
           [16030, 16131, 16018, 16714, 16123, 16028], [16715, 16126, 16712, 15974, 16129, 16626])
    veltus(344, 18072, "-1.0*[16742] - [15967] - [16145] + %s", "0.5", 1707, 1718, 1724,
           [16706, 15962, 16127, 16744], [15976, 16148, 15962, 16706, 16127, 15974],
           [16712, 16129, 16712, 15974, 16129, 16626])
    c345 = ti + ", column 345"
    L.put(18079, "[18027]*[1729]", c345 + ": G dV")
    L.put(18080, KU + "*0.5*[18079] + 6.0000000000000036*[17615]*[1738] + 3.0*[17609]*[1741] - [17587]*[1742]",
          c345 + ": load terms and junction term")
    L.put(18081, "[17581]*[1639]", c345 + ": junction term")
    L.put(18082, "[17602]*[1746]", ti + ": junction term of columns 345, 346")
    L.put(18083, "[17607]*[1641]", ti + ": junction term of columns 345, 346")
    L.put(18084, "[18080] - [18081] - [17592]*[1745] + [17598]*[1635] - [18082] - [18083] - [15965]",
          c345 + ": junction terms and line")
    c346 = ti + ", column 346"
    L.put(18085, "[18027]*[1750]", c346 + ": G dV")
    L.put(18086, KU + "*0.1111111111111111*[18085] + 6.0000000000000036*[17615]*[1757] + 3.0*[17609]*[1760] - [17587]*[1745]",
          c346 + ": load terms and junction term")
    L.put(18087, "[17581]*[1635]", c346 + ": junction term")
    L.put(18088, "[18086] + [18087] - [17592]*[1742] - [17598]*[1639] - [18082] - [18083] - [16021]",
          c346 + ": junction terms and line")
    veltus(349, 18089, "%s + [18064]", "0.1111111111111111", 1765, 1772, 1776, [16714, 16018, 16123, 16716],
           [16030, 16131, 15962, 16706, 16127, 15974], [16712, 16129, 16715, 16028, 16126, 16625])
    veltus(350, 18096, "-1.0*[16725] - [15986] - [16158] + %s", "0.5", 1783, 1792, 1796,
           [16721, 15981, 16085, 16728], [15994, 16161, 15981, 16721, 16085, 15992],
           [16726, 16088, 16726, 15992, 16088, 16603])

    # Row 319: the junction-voltage weights.
    r9 = "row 319, junction-voltage weight of "
    L.put(18103, "-1.0*[16868]", r9 + "V[1].re: start (also of NOLKAS3 columns 341, 347)")
    L.runs("[18103]", [(18104, [16869, 16870]), (18105, [16863, 16865]),
                       (18106, [16866, 16828, 16874, 16875, 16871, 16872]),
                       (18107, [16878, 16821, 16819, 16822, 16832, 16834]), (18108, [16876])], r9 + "V[1].re")
    L.put(18109, "-1.0*[16023]", r9 + "V[1].im: start (also of NOLKAS3 columns 326, 352)")
    L.runs("[18109]", [(18110, [16024, 16030]), (18111, [16026, 16027]),
                       (18112, [16028, 16841, 16855, 16857, 16853, 16854]),
                       (18113, [16860, 15968, 15972, 15974, 16844, 16846]), (18114, [16858])], r9 + "V[1].im")
    L.put(18115, "-1.0*[15970]", r9 + "V[2].im: start (also of NOLKAS3 column 351)")
    L.runs("[18115]", [(18116, [15971, 15976, 15972]), (18117, [15968, 15974, 16841, 16844, 16841, 16842]),
                       (18118, [16843, 16848, 15968, 15972, 15974, 16844]), (18119, [16846, 16846])],
           r9 + "V[2].im")
    L.put(18120, "w[442]*[18119]", "row 319: mutual resistance times the V[2].im weight")
    L.put(18121, "-1.0*[16824]", r9 + "V[2].re: start (also of NOLKAS3 column 328)")
    L.runs("[18121]", [(18122, [16825, 16827]), (18123, [16819, 16821, 16822, 16828, 16832, 16828])],
           r9 + "V[2].re")


# ------------------------------------------------ pattern-1 and ZAVUNS3 runs
# a: the weight of a pattern-1 bus's torn I[1, 1].im, b: the entry of the
# load-current weight of its torn I[2, 1].re; the same shapes serve rows 318
# to 321 with their own coefficients.

def p1Gurtes(L, row, j, a, b, g, t1, t0, p1, p2, h, dV, dA, dB):
    where = "%s, GURTES3, column %d" % (row, j)
    L.put(t1, "[%d] - [%d] - [%d] + [331]*[5835]*%s*[%d]*[%d]" % (t0, p1, p2, h, g, dV),
          where + ": start, lines and reference-voltage term")
    L.put(t1 + 1, "6.0000000000000036*[%d]*[%d]" % (b, dA), where + ": dA term")
    L.put(t1 + 2, "%s*[%d]" % (a, dB), where + ": weight times dB")
    L.put(t1 + 3, "3.0*[%d]" % (t1 + 2), where + ": dB term")


def p1Rvems(L, row, j, a, b, g, a1, a1text, a2list, t1, h, dV, dA, dB):
    where = "%s, R_VEMS3, column %d" % (row, j)
    L.put(a1, a1text, where + ": lines")
    L.run(a1 + 1, "[%d]" % a1, a2list, where + ": lines")
    L.put(t1, "[392]*[2688]*%s*[%d]*[%d]" % (h, g, dV), where + ": reference-voltage term")
    L.put(t1 + 1, "[%d]*[%d]" % (b, dA), where + ": dA term")
    L.put(t1 + 2, "3.0*%s*[%d]" % (a, dB), where + ": dB term")


def p1Bw(L, row, j, a, b, bus, ku, g, b1, h, dV, p0, dA, dB, products):
    where = "%s, %s, column %d" % (row, bus, j)
    L.put(b1, "%s*%s*[%d]*[%d] + [%d] + 6.0000000000000036*[%d]*[%d]" % (ku, h, g, dV, p0, b, dA),
          where + ": load terms and first lines")
    L.put(b1 + 1, "3.0*%s*[%d]" % (a, dB), where + ": dB term")
    L.run(b1 + 2, "[%d] + [%d]" % (b1, b1 + 1), products, where + ": lines")


def p1Tgil(L, row, j, a, b, g, c0, dB, dA, p0, h, dV, l2, l3, l4):
    where = "%s, T_GILS3, column %d" % (row, j)
    L.put(c0, "3.0*%s*[%d]" % (a, dB), where + ": dB term")
    L.put(c0 + 1, "6.0000000000000036*[%d]*[%d] - [%d] + [216]*[8199]*%s*[%d]*[%d] + [%d]"
          % (b, dA, p0, h, g, dV, c0), where + ": load terms and first line")
    L.runs("[%d]" % (c0 + 1), [(c0 + 2, l2), (c0 + 3, l3), (c0 + 4, l4)], where + ": lines")


def zavunRun(L, row, j, g, wa, wb, d1, dV, c, dA, a1, a2, a3, l4, l5, l6, dB, l8):
    """wa: weight in the dA term, wb: in the dB term."""
    where = "%s, ZAVUNS3, column %d" % (row, j)
    L.put(d1, "[%d]*[%d]" % (g, dV), where + ": G dV")
    L.put(d1 + 1, "[306]*[10396]*%s*[%d] - 3.0*%s*[%d] - [%d] - [%d]" % (c, d1, wa, dA, a1, a2),
          where + ": reference-voltage and dA terms, first lines")
    L.run(d1 + 2, "[%d]" % (d1 + 1), [a3], where + ": lines")
    L.runs("[%d]" % (d1 + 2), [(d1 + 3, l4), (d1 + 4, l5), (d1 + 5, l6)], where + ": lines")
    L.put(d1 + 6, "3.0*%s*[%d]" % (wb, dB), where + ": dB term")
    text = "[%d]" % (d1 + 5)
    for p in l8:
        text += " - [%d]" % p
    L.put(d1 + 7, text + " + [%d]" % (d1 + 6), where + ": lines and dB term")


def link70(L):
    row = "row 319"
    tj = row + ", TIRKOS3 junction block"
    for k, f, m in [
        (18124, "[18123] - [16830] - [16831] - [16836] - [16821] - [16819] - [16822]", "V[2].re weight, lines"),
        (18125, "[18124] - [16832] - [16834] - [16834]", "junction-voltage weight of V[2].re"),
        (18126, "w[443]*[18125]", "w[443] times the V[2].re weight"),
        (18127, "[18110] - [15972] - [15968] - [15974] - [16857] - [16844]", "V[3].im weight, lines"),
        (18128, "[18127] - [16841] - [16853] - [16854] - [16860] - [16027] - [16026]", "V[3].im weight, lines"),
        (18129, "[18128] - [16028] - [16855] - [16858] - [16846]", "junction-voltage weight of V[3].im"),
        (18130, "w[442]*[18129]", "w[442] times the V[3].im weight"),
        (18131, "w[441]*[18108] - w[440]*[18114] - [18120] + [18126] - [18130]",
         "junction paths of I[1, 1].im without V[3].re"),
        (18132, "[18104] - [16819] - [16821] - [16822] - [16875]", "V[3].re weight, lines"),
        (18133, "[18132] - [16832] - [16828] - [16871] - [16872] - [16878] - [16865]", "V[3].re weight, lines"),
        (18134, "[18133] - [16863] - [16866] - [16874] - [16876] - [16834]", "junction-voltage weight of V[3].re"),
        (18135, "w[443]*[18134]", "w[443] times the V[3].re weight"),
        (18136, "[18131] + [18135] + nRm", "torn-current weight of I[1, 1].im"),
        (18137, "w[443]*[18114]", "w[443] times the V[1].im weight"),
        (18138, "w[442]*[18108]", "w[442] times the V[1].re weight"),
        (18139, "w[443]*[18129]", "w[443] times the V[3].im weight"),
        (18140, "-0.8660254037844386*[18136] - [18137] - [18138] - w[441]*[18119] - w[440]*[18125] - [18139]",
         "partial torn-current weight of I[2, 1].re"),
        (18141, "w[442]*[18134]", "w[442] times the V[3].re weight"),
        (18142, "[18140] - [18141] + nXs", "torn-current weight of I[2, 1].re"),
        (18143, "0.8660254037844383*[18136] - 1.000000000000001*[18142] - [18137] - [18138]", "column 9 I[3, 1].re"),
        (18144, "[18119]*w[443]", "V[2].im weight times w[443], columns 9, 10"),
        (18145, "[18125]*w[442]", "V[2].re weight times w[442], columns 9, 10"),
        (18146, "2.000000000000001*[18142] - [18114]*w[441] - [18108]*w[440]", "column 10 I[1, 1].re"),
        (18147, "[18114]*w[442]", "V[1].im weight times w[442]"),
        (18148, "[18108]*w[443]", "V[1].re weight times w[443]"),
        (18149, "0.4999999999999997*[18136] - 1.7320508075688783*[18142] - [18147] + [18148]", "column 15 I[2, 1].im"),
        (18150, "[18119]*w[440]", "V[2].im weight times w[440], column 15"),
        (18151, "1.7320508075688776*[18142] + 0.5000000000000003*[18136] - [18147] + [18148]", "column 16 I[3, 1].im"),
    ]:
        L.put(k, f, tj + ": " + m)
    for k, f, m in [
        (18152, "nXs - [17847]", "load-current weight of a pattern-1 torn I[2, 1].re"),
        (18153, "1.7320508075688776*[18152]", "scaled weight"),
        (18154, "[18153] + [17706] + nRm", "value of columns 21, 202, 312"),
        (18155, "1.000000000000001*[18152]", "value of column 75 (with others)"),
        (18156, "2.000000000000001*[18152] + nXm", "value of the load buses' I[1, 1].re columns"),
        (18157, "nRm + [18153] + [17706]", "value of the load buses' I[3, 1].im columns"),
        (18158, "[17707] - [18155] + nXm", "value of the load buses' I[3, 1].re columns"),
        (18159, "1.7320508075688783*[18152]", "scaled weight"),
        (18160, "nRs - [18159] + [17986]", "value of I[2, 1].im columns 100, 109, 123, 313, 331"),
    ]:
        L.put(k, f, row + ": " + m)

    a, b, g = "nRm", 18152, 18164
    L.put(18161, "-1.0*[16925]", row + ", GURTES3: start of columns 101, 121")
    L.put(18162, "-0.3333333333333333*[5829]*nRm", row + ", GURTES3: G, M part")
    L.put(18163, "0.6666666666666671*[5831]*[18152]", row + ", GURTES3: G, N part")
    L.put(18164, "[18162] - [18163]", row + ", GURTES3: G")
    p1Gurtes(L, row, 101, a, b, g, 18165, 18161, 16112, 16105, "0.5", 5805, 5819, 5841)
    gr = 18175
    L.put(18169, "-1.0*[16131]", row + ", R_VEMS3: start of columns 108, 118")
    L.put(18170, "[18169] - [16129] - [16931] - [16126]", row + ", R_VEMS3, column 108: lines")
    L.run(18171, "[18170]", [16929, 16939, 16927, 16138, 16130, 16932], row + ", R_VEMS3, column 108: lines")
    L.put(18172, "[2678]*nRm", row + ", R_VEMS3: M nRm")
    L.put(18173, "-0.3333333333333333*[18172]", row + ", R_VEMS3: G, M part")
    L.put(18174, "[2680]*[18152]", row + ", R_VEMS3: G, N part")
    L.put(18175, "[18173] - 0.6666666666666671*[18174]", row + ", R_VEMS3: G")
    L.put(18176, "[392]*[2688]*0.5*[18175]*[2686]", row + ", R_VEMS3, column 108: reference-voltage term")
    L.put(18177, "[18152]*[2701]", row + ", R_VEMS3, column 108: dA term")
    L.put(18178, "3.0*nRm*[2707]", row + ", R_VEMS3, column 108: dB term")
    L.put(18179, "-1.0*[16948]", row + ", GURTES3: start of columns 110, 112")
    p1Gurtes(L, row, 110, a, b, g, 18180, 18179, 16942, 16949, "0.5", 5869, 5877, 5887)
    L.put(18184, "-1.0*[16947]", row + ", GURTES3: start of column 111")
    p1Gurtes(L, row, 111, a, b, g, 18185, 18184, 16943, 16949, "0.1111111111111111", 5892, 5898, 5904)
    p1Gurtes(L, row, 112, a, b, g, 18189, 18179, 16943, 16954, "0.5", 5909, 5919, 5926)
    p1Rvems(L, row, 114, a, b, gr, 18193, "-1.0*[16980] - [16962] - [16983] - [16962]",
            [16964, 16969, 16964, 16967, 16987, 16969], 18195, "0.5", 2720, 2731, 2737)
    L.put(18198, "-1.0*[16960]", row + ", R_VEMS3: start of columns 115, 116")
    p1Rvems(L, row, 115, a, b, gr, 18199, "[18198] - [16962] - [16966] - [16958]",
            [16961, 16969, 16964, 16968, 16974, 16973], 18201, "0.5", 2743, 2752, 2756)
    p1Rvems(L, row, 116, a, b, gr, 18204, "[18198] - [16958] - [16966] - [16962]",
            [16964, 16973, 16961, 16967, 16974, 16969], 18206, "0.1111111111111111", 2759, 2766, 2770)
    p1Rvems(L, row, 117, a, b, gr, 18209, "-1.0*[16148] - [16129] - [16995] - [16129]",
            [16927, 16939, 16927, 16134, 16147, 16939], 18211, "0.5", 2776, 2785, 2789)
    p1Rvems(L, row, 118, a, b, gr, 18214, "[18169] - [16126] - [16931] - [16129]",
            [16927, 16932, 16929, 16134, 16130, 16939], 18216, "0.1111111111111111", 2792, 2798, 2802)
    L.put(18219, "-1.0*[16924]", row + ", GURTES3: start of column 120")
    p1Gurtes(L, row, 120, a, b, g, 18220, 18219, 16113, 16105, "0.1111111111111111", 5973, 5979, 5985)
    p1Gurtes(L, row, 121, a, b, g, 18224, 18161, 16113, 16115, "0.5", 5990, 5998, 6003)

    for k, f, m in [
        (18228, "-0.4999999999999997*nXm - nXs", "weight of FIMRAS3's torn p.I[2, 1].re"),
        (18229, "0.5000000000000003*nXm", "0.5000000000000003 nXm"),
        (18230, "0.8660254037844383*nXm", "0.8660254037844383 nXm"),
        (18231, "-0.8660254037844386*nXm", "-0.8660254037844386 nXm"),
        (18232, "[17986] - [18159] + nRs", "value of I[2, 1].im columns 154, 164, 166, 201"),
    ]:
        L.put(k, f, row + ": " + m)

    bev = ("BEVROS3", "[246]*[5134]", 18234)
    wop = ("WOPMAS3", "[276]*[5184]", 18239)

    def bw(j, bus, b1, h, dV, p0, dA, dB, products):
        p1Bw(L, row, j, a, b, bus[0], bus[1], bus[2], b1, h, dV, p0, dA, dB, products)

    L.put(18233, "-0.3333333333333333*[5128]*nRm", row + ", BEVROS3: G, M part")
    L.put(18234, "[18233] - 0.6666666666666671*[5129]*[18152]", row + ", BEVROS3: G")
    bw(167, bev, 18235, "0.5", 5132, 17028, 5146, 5152, [17041, 17042, 17036, 17038, 17034])
    L.put(18238, "-0.3333333333333333*[5178]*nRm", row + ", WOPMAS3: G, M part")
    L.put(18239, "[18238] - 0.6666666666666671*[5179]*[18152]", row + ", WOPMAS3: G")
    bw(168, wop, 18240, "0.5", 5182, 17043, 5196, 5202, [17020, 17041, 17018, 17036, 17017])
    bw(169, wop, 18243, "0.1111111111111111", 5206, 17048, 5213, 5217, [17014, 17026, 17018, 17036, 17019])
    bw(170, wop, 18246, "0.5", 5222, 17048, 5232, 5238, [17020, 17041, 17025, 17053, 17017])
    bw(171, bev, 18249, "0.5", 5242, 17057, 5252, 5258, [17041, 17042, 17053, 17133, 17034])
    bw(172, wop, 18252, "0.5", 5263, 17061, 5271, 5275, [16188, 16206, 17012, 17066, 17011])
    bw(173, wop, 18255, "0.5", 5286, 17068, 5294, 5298, [16188, 16206, 17023, 17075, 17011])
    bw(174, wop, 18258, "0.1111111111111111", 5301, 17068, 5308, 5312, [16190, 16211, 17012, 17066, 17013])
    bw(175, bev, 18261, "0.1111111111111111", 5319, 17076, 5326, 5330, [16211, 16212, 17066, 17107, 17067])

    def tg(j, c0, dB, dA, p0, h, dV, l2, l3, l4):
        p1Tgil(L, row, j, a, b, 18265, c0, dB, dA, p0, h, dV, l2, l3, l4)

    L.put(18264, "-0.3333333333333333*[8192]*nRm", row + ", T_GILS3: G, M part")
    L.put(18265, "[18264] - 0.6666666666666671*[8193]*[18152]", row + ", T_GILS3: G")
    tg(178, 18266, 8214, 8209, 17027, "0.5", 8196, [17042, 17038, 17035, 17096, 17095, 17040],
       [17087, 17088, 17089, 17090, 17091, 17094], [17092, 17085, 17084, 17033, 17102, 17098])
    tg(179, 18271, 8241, 8236, 16207, "0.5", 8227, [16207, 17081, 17079, 17112, 17113, 17079],
       [17111, 17112, 17113, 16274, 16273, 16327], [16273, 17122, 17121, 16325, 16326, 16278])
    tg(180, 18276, 8266, 8263, 16207, "0.1111111111111111", 8256, [16212, 17107, 17106, 17116, 17115, 17079],
       [17111, 17112, 17113, 16274, 16273, 16263], [16267, 17109, 17108, 16210, 16262, 16278])
    tg(181, 18281, 8281, 8278, 17042, "0.5", 8271, [17042, 17133, 17035, 17096, 17095, 17035],
       [17100, 17096, 17095, 17097, 17092, 17138], [17092, 17135, 17134, 17132, 17140, 17101])
    tg(182, 18286, 8294, 8291, 17042, "0.1111111111111111", 8284, [17027, 17038, 17040, 17088, 17089, 17035],
       [17100, 17096, 17095, 17097, 17092, 17094], [17091, 17085, 17084, 17033, 17102, 17101])
    bw(183, bev, 18291, "0.1111111111111111", 5358, 17057, 5365, 5368, [17026, 17027, 17036, 17038, 17039])
    bw(184, bev, 18294, "0.5", 5371, 17076, 5379, 5383, [16206, 16207, 17075, 17081, 17064])
    bw(185, bev, 18297, "0.5", 5387, 17149, 5395, 5399, [16206, 16207, 17066, 17107, 17064])
    tg(186, 18300, 8321, 8318, 16212, "0.5", 8311, [16207, 17107, 17079, 17112, 17113, 17106],
       [17118, 17116, 17115, 16266, 16267, 16263], [16273, 17109, 17108, 16210, 16262, 16265])

    def zv(j, d1, dV, c, dA, a1, a2, a3, l4, l5, l6, dB, l8):
        zavunRun(L, row, j, 18305, "nXm", "nRm", d1, dV, c, dA, a1, a2, a3, l4, l5, l6, dB, l8)

    m16, m03 = "-0.16666666666666666", "-0.037037037037037035"
    L.put(18305, "[10389]*nRm - [10390]*nXm", row + ", ZAVUNS3: G")
    zv(187, 18306, 10393, m16, 10408, 17166, 17112, 17113, [17161, 17116, 17115, 17162, 17163],
       [16393, 16266, 16267, 16391, 16263, 16273], [17109, 17108, 17159, 16400, 17172, 16262], 10431,
       [16413, 16394, 16395, 17171, 16412])
    vokus(L, row, 188, 18314, [16482, 17111],
          [[17167, 17173, 17174, 17169, 16467, 16467], [17245, 16464, 17239, 16431, 16402, 16407],
           [16278, 17246, 17238, 17126, 16481, 16430], [16334, 16464, 16402, 16278, 17111, 16407]])
    zv(189, 18319, 10437, m16, 10446, 17193, 17096, 17095, [17186, 17088, 17089, 17187, 17188],
       [17190, 17090, 17091, 17194, 17094, 17092], [17085, 17084, 17184, 17191, 17206, 17102], 10465,
       [17203, 17198, 17199, 17205, 17204])
    zv(190, 18327, 10469, m16, 10480, 17193, 17096, 17095, [17193, 17096, 17095, 17195, 17200],
       [17191, 17097, 17092, 17218, 17138, 17092], [17135, 17134, 17214, 17191, 17224, 17140], 10489,
       [17221, 17197, 17201, 17223, 17222])
    zv(191, 18335, 10491, m03, 10497, 17186, 17088, 17089, [17193, 17096, 17095, 17195, 17200],
       [17191, 17097, 17092, 17194, 17094, 17091], [17085, 17084, 17184, 17190, 17206, 17102], 10506,
       [17203, 17197, 17201, 17205, 17204])
    zv(192, 18343, 10510, m16, 10519, 17166, 17112, 17113, [17166, 17112, 17113, 17167, 17169],
       [16400, 16274, 16273, 16421, 16327, 16273], [17122, 17121, 17232, 16400, 17239, 16326], 10526,
       [16431, 16402, 16407, 17238, 16430])
    zv(193, 18351, 10528, m03, 10535, 17161, 17116, 17115, [17166, 17112, 17113, 17167, 17169],
       [16400, 16274, 16273, 16391, 16263, 16267], [17109, 17108, 17159, 16393, 17172, 16262], 10544,
       [16413, 16402, 16407, 17171, 16412])
    vokus(L, row, 194, 18359, [16473, 17111, 17167, 17173, 17174, 17169, 16460],
          [[16467, 17181, 16464, 17172, 16413, 16402], [16407, 16278, 17182, 17171, 17119, 16472],
           [16412, 16282, 16459, 16394, 16265, 17118]])
    vokus(L, row, 195, 18363, [17250, 17087, 17187, 17248, 17249, 17188, 17247],
          [[17252, 17261, 17254, 17206, 17203, 17198], [17199, 17098, 17262, 17205, 17104, 17259],
           [17204, 17103, 17257, 17197, 17101, 17100]])
    vokus(L, row, 196, 18367, [17250, 17100, 17195, 17253, 17256, 17200, 17252],
          [[17247, 17261, 17257, 17206, 17203, 17197], [17201, 17101, 17262, 17205, 17104, 17259],
           [17204, 17103, 17254, 17198, 17098, 17087]])
    L.put(18371, "0.8660254037844386*nXm", row + ": 0.8660254037844386 nXm, columns 205, 303")
    L.put(18372, "-0.3333333333333333*[11518]*nRm", row + ", GORPAS3: G, M part")
    L.put(18373, "[18372] - 0.6666666666666671*[11519]*[18152]", row + ", GORPAS3: G")


def splitLists(text):
    return [[int(x) for x in part.split(',')] for part in text.split(';')]


def link71(L):
    row = "row 319"
    b = 18152

    def gorp(j, k, h, dV, dA, dB, t0, l1, l2):
        where = "%s, GORPAS3, column %d" % (row, j)
        L.put(k, "[18373]*[%d]" % dV, where + ": G dV")
        L.put(k + 1, "3.0*nRm*[%d]" % dB, where + ": dB term")
        L.put(k + 2, "[147]*[11525]*%s*[%d] + 6.0000000000000036*[%d]*[%d] + [%d] - [%d]"
              % (h, k, b, dA, k + 1, t0), where + ": load terms and first line")
        L.runs("[%d]" % (k + 2), [(k + 3, l1), (k + 4, l2)], where + ": lines")

    def fimr(j, k, h, dV, dA, dB, t0, lists):
        where = "%s, FIMRAS3, column %d" % (row, j)
        L.put(k, "[18385]*[%d]" % dV, where + ": G dV")
        L.put(k + 1, "3.0*nXm*[%d]" % dA, where + ": dA term")
        L.put(k + 2, "[180]*[11613]*%s*[%d] - 3.464101615137755*[18228]*[%d] - [%d] - [%d]"
              % (h, k, dB, k + 1, t0), where + ": load terms and first line")
        L.runs("[%d]" % (k + 2), [(k + 3 + i, l) for i, l in enumerate(splitLists(lists))], where + ": lines")

    def dwek(j, k, s, a2, a3, a4, h, dV, dA, dB, u1, u2, u3, start=None):
        where = "%s, DWEKAS3, column %d" % (row, j)
        if start is None:
            L.put(k, "-1.0*[%d] - [%d] - [%d] - [%d]" % tuple(s[:4]), where + ": lines (start)")
            L.run(k + 1, "[%d]" % k, s[4:], where + ": lines (start)")
            start, k = k + 1, k + 2
        L.runs("[%d]" % start, [(k, a2), (k + 1, a3), (k + 2, a4)], where + ": lines")
        last = k + 2
        k += 3
        if j == 215:
            L.put(k, "-0.3333333333333333*[6048]*nRm", row + ", DWEKAS3: G, M part")
            L.put(k + 1, "[%d] - 0.6666666666666671*[6049]*[18152]" % k, row + ", DWEKAS3: G")
            k += 2
        L.put(k, "%s*[18439]*[%d]" % (h, dV), where + ": h G dV")
        L.put(k + 1, "3.0*nRm*[%d]" % dB, where + ": dB term")
        L.put(k + 2, "[%d] - [%d] - [%d] + [422]*[6055]*[%d] + 6.0000000000000036*[18152]*[%d] + [%d] - [%d]"
              % (last, u1, u2, k, dA, k + 1, u3), where + ": lines and load terms")

    gorp(206, 18374, "0.5", 11522, 11537, 11542, 17280, [17287, 17283, 17288, 17279, 17280, 17281],
         [17283, 17359, 17339, 17340, 17287, 17288])
    gorp(207, 18379, "0.1111111111111111", 11572, 11579, 11582, 16505, [17325, 17369, 17326, 16499, 16495, 16500],
         [17301, 16489, 16488, 16490, 17302, 17303])
    L.put(18384, "0.3333333333333333*[11607]*nXm", row + ", FIMRAS3: G, N part")
    L.put(18385, "0.3849001794597505*[11606]*[18228] + [18384]", row + ", FIMRAS3: G")
    fimr(208, 18386, "0.1111111111111111", 11610, 11624, 11621, 17325,
         "17326, 17321, 16499, 16500, 16562, 17161 ; 16488, 16490, 16571, 16473, 16576, 17319 ; 17310, 17166, 17173, 17302, 17303, 17174 ; 16504, 16506, 16460, 16467, 17181, 16464 ; 16400, 16391, 17159, 16393, 17316, 17318")
    fimr(209, 18394, "0.5", 11633, 11649, 11644, 17302,
         "17303, 17310, 16499, 16500, 16562, 17166 ; 16555, 16557, 16558, 16482, 16562, 17308 ; 17310, 17166, 17173, 17302, 17303, 17174 ; 16499, 16500, 16467, 16467, 17245, 16464 ; 16400, 16421, 17232, 16400, 17297, 17299")
    fimr(210, 18402, "0.1111111111111111", 11666, 11676, 11672, 17292,
         "17294, 17350, 17279, 17281, 17333, 17186 ; 17290, 17291, 17348, 17250, 17346, 17345 ; 17336, 17193, 17253, 17287, 17288, 17256 ; 17285, 17286, 17252, 17247, 17261, 17257 ; 17191, 17194, 17184, 17190, 17276, 17278")
    fimr(211, 18410, "0.5", 11689, 11705, 11700, 17287,
         "17288, 17336, 17285, 17286, 17346, 17193 ; 17290, 17291, 17348, 17250, 17333, 17345 ; 17350, 17186, 17248, 17292, 17294, 17249 ; 17279, 17281, 17247, 17252, 17261, 17254 ; 17190, 17194, 17184, 17191, 17276, 17278")
    gorp(212, 18418, "0.5", 11714, 11725, 11730, 17280, [17287, 17283, 17288, 17285, 17284, 17286],
         [17293, 17274, 17290, 17291, 17292, 17294])
    gorp(213, 18423, "0.1111111111111111", 11734, 11741, 11744, 17284, [17292, 17293, 17294, 17279, 17280, 17281],
         [17283, 17274, 17290, 17291, 17287, 17288])
    gorp(214, 18428, "0.5", 11750, 11759, 11762, 16495, [17302, 17301, 17303, 16499, 16495, 16500],
         [17301, 16587, 16555, 16557, 17302, 17303])
    dwek(215, 18433, [16495, 17301, 16925, 16939, 17374, 17310], [16495, 16113, 16134, 16626],
         [16562, 17301, 17374, 17382, 16587, 16115], [16147, 16634, 16626, 16925, 16999, 16939],
         "0.5", 6052, 6065, 6070, 16994, 16134, 16113)
    dwek(216, 18443, [16505, 17369, 16924, 16932, 17375, 17321], [16495, 16113, 16134, 16626],
         [16562, 17301, 17374, 17371, 16489, 16105], [16130, 16621, 16625, 16925, 16916, 16939],
         "0.1111111111111111", 6077, 6084, 6087, 16930, 16138, 16112)
    dwek(217, 18451, [17280, 17283, 16948, 16969, 17394, 17336], [17284, 16942, 16968, 17391],
         [17346, 17293, 17393, 17389, 17274, 16949], [16974, 17397, 17396, 16947, 16940, 16973],
         "0.5", 6098, 6107, 6112, 16965, 16967, 16943)
    dwek(218, 18459, [17284, 17293, 16947, 16973, 17393, 17350], [17280, 16943, 16967, 17396],
         [17333, 17283, 17394, 17389, 17274, 16949], [16974, 17397, 17391, 16948, 16940, 16969],
         "0.1111111111111111", 6119, 6126, 6129, 16965, 16968, 16942)
    dwek(219, 18467, None, [16505, 16112, 16138, 16625], [16576, 17369, 17375, 17371, 16489, 16105],
         [16130, 16621, 16626, 16924, 16916, 16932], "0.5", 6133, 6140, 6143, 16930, 16134, 16113, start=18434)
    gorp(220, 18473, "0.5", 11818, 11827, 11830, 16495, [17302, 17301, 17303, 16504, 16505, 16506],
         [17369, 16489, 16488, 16490, 17325, 17326])
    fimr(221, 18478, "0.5", 11834, 11846, 11843, 17302,
         "17303, 17310, 16504, 16506, 16576, 17166 ; 16488, 16490, 16571, 16473, 16562, 17319 ; 17321, 17161, 17176, 17325, 17326, 17178 ; 16499, 16500, 16467, 16460, 17181, 16459 ; 16393, 16391, 17159, 16400, 17316, 17318")
    vokus(L, row, 222, 18486, [16473, 17118, 17162, 17176, 17178, 17163, 16467],
          splitLists("16460, 17181, 16459, 17172, 16413, 16394 ; 16395, 16265, 17182, 17171, 17119, 16472 ; 16412, 16282, 16464, 16402, 16278, 17111"))
    vokus(L, row, 223, 18490, [17263, 17100, 17195, 17253, 17256, 17200, 17247],
          splitLists("17247, 17269, 17257, 17224, 17221, 17197 ; 17201, 17101, 17270, 17223, 17142, 17267 ; 17222, 17141, 17257, 17197, 17101, 17100"))
    fimr(224, 18494, "0.5", 11855, 11867, 11864, 17287,
         "17288, 17336, 17279, 17281, 17333, 17193 ; 17339, 17340, 17335, 17263, 17333, 17332 ; 17336, 17193, 17253, 17287, 17288, 17256 ; 17279, 17281, 17247, 17247, 17269, 17257 ; 17191, 17218, 17214, 17191, 17329, 17331")
    dwek(225, 18502, None, [17280, 16943, 16967, 17396], [17333, 17283, 17394, 17402, 17359, 16954],
         [16987, 17405, 17396, 16948, 16950, 16969], "0.5", 6151, 6158, 6161, 16982, 16967, 16943, start=18452)

    he = row + ", HESPOS3"
    L.put(18508, "-1.0*[16695]", he + ": start of columns 294, 300 and of M_OKUS3's")
    L.put(18509, "[16909] - 0.4999999999999997*nXm", he + ": weight of the torn p.I[2, 1].re")
    L.put(18510, "0.3333333333333333*[1262]*nXm", he + ": G, N part")
    L.put(18511, "0.3849001794597505*[1259]*[18509] + [18510]", he + ": G")

    def hesp(j, k, start, t, h, dV, dA, dB):
        where = "%s, column %d" % (he, j)
        L.put(k, "[%d] - [%d] + [127]*[1267]*%s*[18511]*[%d] - 3.464101615137755*[18509]*[%d]"
              % (start, t, h, dV, dB), where + ": start, line, reference-voltage and dB terms")
        L.put(k + 1, "3.0*nXm*[%d]" % dA, where + ": dA term")

    hesp(294, 18512, 18508, 16692, "0.5", 1265, 1293, 1279)
    L.put(18514, "-1.0*[17454]", he + ": start of columns 296, 302 and of M_OKUS3's")
    hesp(296, 18515, 18514, 17452, "0.5", 1300, 1318, 1308)
    L.put(18517, "-1.0*[17466]", he + ": start of column 298 and of M_OKUS3's")
    hesp(298, 18518, 18517, 17452, "0.5", 1322, 1340, 1332)
    L.put(18520, "-1.0*[16705]", he + ": start of column 299 and of M_OKUS3's")
    hesp(299, 18521, 18520, 16692, "0.5", 1342, 1356, 1350)
    hesp(300, 18523, 18508, 16694, "0.1111111111111111", 1359, 1371, 1366)
    hesp(302, 18525, 18514, 17457, "0.1111111111111111", 1375, 1387, 1382)

    mo = row + ", M_OKUS3"
    L.put(18527, "[18514] - [17474]", mo + ": start of columns 311, 321")
    L.put(18528, "-0.3333333333333333*[1401]*nRm", mo + ": G, M part")
    L.put(18529, "[18528] - 0.6666666666666671*[1402]*[18152]", mo + ": G")

    def mok(j, k, start, h, dV, dA, dB, products):
        where = "%s, column %d" % (mo, j)
        T = "[94]*[1407]*%s*[18529]*[%d]" % (h, dV)
        if isinstance(start, tuple):
            text = "[%d] - [%d] + %s + 6.0000000000000036*[18152]*[%d]" % (start[0], start[1], T, dA)
        else:
            text = "%s + [%d] + 6.0000000000000036*[18152]*[%d]" % (T, start, dA)
        L.put(k, text, where + ": start, reference-voltage and dA terms")
        L.put(k + 1, "3.0*nRm*[%d]" % dB, where + ": dB term")
        L.run(k + 2, "[%d] + [%d]" % (k, k + 1), products, where + ": lines")

    mok(311, 18530, 18527, "0.5", 1405, 1419, 1425, [17452, 17469, 17459, 17479, 17457])
    mok(314, 18533, (18517, 17501), "0.5", 1439, 1449, 1455, [17452, 17469, 17468, 17503, 17452])
    L.put(18536, "[18508] - [16716]", mo + ": start of columns 315, 316")
    mok(315, 18537, 18536, "0.1111111111111111", 1460, 1467, 1471, [16694, 16715, 17451, 17494, 16692])
    mok(316, 18540, 18536, "0.5", 1479, 1487, 1491, [16692, 16712, 17451, 17494, 16694])
    mok(320, 18543, (18520, 16744), "0.5", 1499, 1507, 1511, [16692, 16712, 17465, 17489, 16692])
    mok(321, 18546, 18527, "0.1111111111111111", 1514, 1521, 1525, [17457, 17477, 17459, 17479, 17452])

    ti = row + ", TIRKOS3"
    ve = row + ", VELTUS3"
    L.put(18549, "-0.3333333333333333*[1536]*[18136] - 0.6666666666666671*[1537]*[18142]", ti + ": G")

    def sg(q):
        return ('+' if q > 0 else '-'), abs(q)

    def tirk(j, k, h, dV, dA, dB, q1, q2, q3, q4, q5, q6, r, stored=None):
        """q: junction factors with their signs; q5, q6 entries of an
        earlier column when stored is given, else products made here."""
        where = "%s, column %d" % (ti, j)
        L.put(k, "[18549]*[%d]" % dV, where + ": G dV")
        o1, f1 = sg(q1)
        L.put(k + 1, "[33]*[1543]*%s*[%d] + 6.0000000000000036*[18142]*[%d] + 3.0*[18136]*[%d] %s [18114]*[%d]"
              % (h, k, dA, dB, o1, f1), where + ": load terms and junction term")
        o2, f2 = sg(q2)
        L.put(k + 2, "[18108]*[%d]" % f2, where + ": junction term")
        n = k + 3
        if stored == 'make':
            L.put(n, "[18129]*[%d]" % abs(q5), ti + ": junction term of columns %d, %d" % (j, j + 1))
            L.put(n + 1, "[18134]*[%d]" % abs(q6), ti + ": junction term of columns %d, %d" % (j, j + 1))
            e5, e6 = "%s [%d]" % (sg(q5)[0], n), "%s [%d]" % (sg(q6)[0], n + 1)
            n += 2
        elif stored is not None:
            e5, e6 = "- [%d]" % stored[0], "- [%d]" % stored[1]
        else:
            e5 = "%s [18129]*[%d]" % sg(q5)
            e6 = "%s [18134]*[%d]" % sg(q6)
        o3, f3 = sg(q3)
        o4, f4 = sg(q4)
        L.put(n, "[%d] %s [%d] %s [18119]*[%d] %s [18125]*[%d] %s %s - [%d]"
              % (k + 1, o2, k + 2, o3, f3, o4, f4, e5, e6, r), where + ": junction terms and line")

    tirk(329, 18550, "0.5", 1540, 1555, 1560, -1561, -1563, -1561, -1563, +1565, -1566, 16024)

    def velt(j, k, start, h, dV, dA, dB, l4, l5, l6):
        where = "%s, column %d" % (ve, j)
        T = "[64]*[1584]*%s*[18557]*[%d]" % (h, dV)
        if isinstance(start, tuple):
            L.put(k, "-1.0*[%d] - [%d] - [%d] + %s" % (start + (T,)), where + ": start and reference-voltage term")
        else:
            L.put(k, "%s + [%d]" % (T, start), where + ": start and reference-voltage term")
        L.put(k + 1, "6.0000000000000036*[18152]*[%d]" % dA, where + ": dA term")
        L.put(k + 2, "nRm*[%d]" % dB, where + ": nRm dB")
        L.put(k + 3, "3.0*[%d]" % (k + 2), where + ": dB term")
        L.run(k + 4, "[%d] + [%d] + [%d]" % (k, k + 1, k + 3), l4, where + ": lines")
        chain = [(k + 5, l5)] + ([(k + 6, l6)] if l6 else [])
        L.runs("[%d]" % (k + 4), chain, where + ": lines")

    L.put(18554, "-1.0*[16716] - [16030] - [16131]", ve + ": start of columns 330, 337")
    L.put(18555, "-0.3333333333333333*[1575]*nRm", ve + ": G, M part")
    L.put(18556, "0.6666666666666671*[1577]*[18152]", ve + ": G, N part")
    L.put(18557, "[18555] - [18556]", ve + ": G")
    velt(330, 18558, 18554, "0.5", 1582, 1597, 1603, [16712, 15974, 16129, 17494],
         [16860, 16931, 16028, 16715, 16126, 16858], [17493, 16929, 17487, 16846, 16927, 17374])
    velt(337, 18565, 18554, "0.1111111111111111", 1608, 1615, 1619, [16715, 16028, 16126, 17494],
         [16860, 16931, 15974, 16712, 16129, 16846], [17487, 16927, 17493, 16858, 16929, 17375])
    tirk(338, 18572, "0.1111111111111111", 1624, 1631, 1634, +1635, -1637, -1639, -1640, -1641, -1643, 16024,
         stored='make')
    tirk(339, 18578, "0.5", 1646, 1657, 1662, -1639, -1640, +1635, -1637, None, None, 15971,
         stored=(18575, 18576))
    tirk(340, 18582, "0.5", 1666, 1675, 1678, -1679, -1561, -1679, -1561, -1682, +1565, 16869)
    L.put(18586, "-1.0*[17474] - [16870] - [16960]", ve + ": start of columns 343, 349")
    velt(343, 18587, 18586, "0.5", 1687, 1696, 1700, [17469, 16822, 16962, 17479],
         [16878, 16966, 16866, 17477, 16958, 16876], [17478, 16961, 17475, 16834, 16964, 17394])
    velt(344, 18594, (17501, 16827, 16980), "0.5", 1707, 1718, 1724, [17469, 16822, 16962, 17503],
         [16836, 16983, 16822, 17469, 16962, 16834], [17475, 16964, 17475, 16834, 16964, 17394])
    tirk(345, 18601, "0.5", 1729, 1738, 1741, -1742, -1639, -1745, +1635, -1746, -1641, 16825, stored='make')
    tirk(346, 18607, "0.1111111111111111", 1750, 1757, 1760, -1745, +1635, -1742, -1639, None, None, 16869,
         stored=(18604, 18605))
    velt(349, 18611, 18586, "0.1111111111111111", 1765, 1772, 1776, [17477, 16866, 16958, 17479],
         [16878, 16966, 16822, 17469, 16962, 16834], [17475, 16964, 17478, 16876, 16961, 17393])
    velt(350, 18618, (16744, 15976, 16148), "0.5", 1783, 1792, 1796, [16712, 15974, 16129, 17489],
         [16848, 16995, 15974, 16712, 16129, 16846], None)


# ------------------------------------------------ bare-number notation
# Some of the tables hold formulas in which every whole number is a
# temporary and constants carry a decimal point; they are kept as written.
BARE = re.compile(r"(?<![\w.\[])(\d+)(?![\w.\]])")


def bare(text):
    text = text.replace("\u2212", "-").replace("\u00d7", "*").replace("\u00b7", "*")
    return BARE.sub(r"[\1]", text)


def block(L, text, prefix):
    """Lines 'k = formula | meaning' in bare notation."""
    for line in text.strip().splitlines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        meaning = meaning.strip()
        L.put(int(k), bare(formula), prefix + (": " + meaning if meaning else ""))


def nums(text):
    return [int(x) for x in re.findall(r"\d+", text)]


LINK72_JUNCTION = """
18625 = 15963 − 16015 − 16017 | V[1].re weight, start
18626 = 18625 − 16018 − 16024 − 16026 − 16027 − 15972 − 15968 | V[1].re weight, lines
18627 = 18626 − 15974 − 16021 − 16020 − 16022 − 16023 − 16030 | V[1].re weight, lines
18628 = 18627 − 16028 | junction-voltage weight of V[1].re
18629 = 15982 − 15996 − 15998 | V[1].im weight, start
18630 = 18629 − 15999 − 16006 − 16007 − 16009 − 15990 − 15987 | V[1].im weight, lines
18631 = 18630 − 15992 − 16003 − 16001 − 16004 − 16005 − 16012 | V[1].im weight, lines
18632 = 18631 − 16010 | junction-voltage weight of V[1].im
18633 = 16000 − 15978 | V[2].im weight, start
18634 = 18633 − 15980 − 15981 − 16006 − 15990 − 15987 − 16007 | V[2].im weight, lines
18635 = 18634 − 16009 − 16010 − 16003 − 16001 − 16004 − 16005 | V[2].im weight, lines
18636 = 18635 − 16012 − 15992 | junction-voltage weight of V[2].im
18637 = w[442] × 18636 | w[442] times the V[2].im weight
18638 = 16019 − 15959 − 15961 − 15962 − 16024 − 15972 − 15968 | V[2].re weight, start
18639 = 18638 − 16026 − 16027 − 16028 − 16021 − 16020 − 16022 | V[2].re weight, lines
18640 = 18639 − 16023 − 16030 − 15974 | junction-voltage weight of V[2].re
18641 = w[443] × 18640 | w[443] times the V[2].re weight
18642 = 15982 − 15978 − 15980 − 15981 − 15989 − 15990 | V[3].im weight, start
18643 = 18642 − 15987 − 15990 − 15987 − 15992 − 15984 − 15983 | V[3].im weight, lines
18644 = 18643 − 15986 − 15988 − 15994 − 15992 | junction-voltage weight of V[3].im
18645 = w[442] × 18644 | w[442] times the V[3].im weight
18646 = w[441] × 18628 − w[440] × 18632 − 18637 + 18641 − 18645 | junction paths of I[1, 1].im without V[3].re
18647 = 15963 − 15959 − 15961 − 15962 − 15971 | V[3].re weight, start
18648 = 18647 − 15972 − 15968 − 15972 − 15968 − 15974 − 15965 | V[3].re weight, lines
18649 = 18648 − 15964 − 15967 − 15970 − 15976 − 15974 | junction-voltage weight of V[3].re
18650 = w[443] × 18649 | w[443] times the V[3].re weight
18651 = 18646 + 18650 + 15953 | torn-current weight of I[1, 1].im
18652 = w[443] × 18632 | w[443] times the V[1].im weight
18653 = w[442] × 18628 | w[442] times the V[1].re weight
18654 = w[443] × 18644 | w[443] times the V[3].im weight
18655 = −0.8660254037844386 × 18651 − 18652 − 18653 − w[441] × 18636 − w[440] × 18640 − 18654 | partial torn-current weight of I[2, 1].re
18656 = w[442] × 18649 | w[442] times the V[3].re weight
18657 = 18655 − 18656 + 15957 | torn-current weight of I[2, 1].re
18658 = 0.8660254037844383 × 18651 − 1.000000000000001 × 18657 − 18652 − 18653 | column 9 I[3, 1].re
18659 = 18636 × w[443] | V[2].im weight times w[443], columns 9, 10
18660 = 18640 × w[442] | V[2].re weight times w[442], columns 9, 10
18661 = 2.000000000000001 × 18657 − 18632 × w[441] − 18628 × w[440] | column 10 I[1, 1].re
18662 = 18632 × w[442] | V[1].im weight times w[442]
18663 = 18628 × w[443] | V[1].re weight times w[443]
18664 = 0.4999999999999997 × 18651 − 1.7320508075688783 × 18657 − 18662 + 18663 | column 15 I[2, 1].im
18665 = 18636 × w[440] | V[2].im weight times w[440], column 15
18666 = 1.7320508075688776 × 18657 + 0.5000000000000003 × 18651 − 18662 + 18663 | column 16 I[3, 1].im
"""

LINK72_CURRENTS = """
18667 = 15957 − 17625 | load-current weight of a pattern-1 torn I[2, 1].re
18668 = 1.7320508075688776 × 18667 | scaled weight
18669 = 18668 + 17628 + 15955 | value of columns 21, 202, 312
18670 = 1.000000000000001 × 18667 | scaled weight, column 75
18671 = 2.000000000000001 × 18667 + 15957 | value of the load buses' I[1, 1].re columns
18672 = 15955 + 18668 + 17628 | value of the load buses' I[3, 1].im columns
18673 = 17631 − 18670 + 15969 | value of the load buses' I[3, 1].re columns
18674 = 1.7320508075688783 × 18667 | scaled weight
18675 = 15953 − 18674 + 17636 | value of I[2, 1].im columns 100, 109, 123, 313, 331
"""

LINK72_MIDDLE = """
18716 = 15953 − 1.732050807568877 × 15957 | value of I[1, 1].im columns 137, 301
18717 = 17636 − 18674 + 15953 | value of I[2, 1].im columns 154, 164, 166, 201
18718 = −1.0 × 16194 | line WOPMAS3_KUVRAS3_0, column 155
18719 = −1.0 × 16196 | line WOPMAS3_KUVRAS3_0, column 156
18720 = −1.0 × 16187 | line WOPMAS3_KUVRAS3_0, columns 157, 160
18721 = −1.0 × 16180 | line WOPMAS3_KUVRAS3_0, columns 158, 159
18722 = 17710 − 0.6666666666666671 × 5129 × 18667 | BEVROS3: G
18723 = −1.0 × 16223 − 16324 + 246 × 5134 × 0.5 × 18722 × 5132 + 6.0000000000000036 × 18667 × 5146 | BEVROS3, column 167: start and load terms
18724 = 18723 + 17713 − 16213 − 16214 − 16206 − 16207 − 16206 | BEVROS3, column 167: dB term and lines
18725 = 17715 − 0.6666666666666671 × 5179 × 18667 | WOPMAS3: G
18726 = 18719 − 16223 + 276 × 5184 × 0.5 × 18725 × 5182 + 6.0000000000000036 × 18667 × 5196 | WOPMAS3, column 168: start and load terms
18727 = 18726 + 17718 − 16191 − 16213 − 16188 − 16206 − 16188 | WOPMAS3, column 168: dB term and lines
18728 = 18720 − 16204 | WOPMAS3: start of columns 169, 170
18729 = 276 × 5184 × 0.1111111111111111 × 18725 × 5206 + 18728 + 6.0000000000000036 × 18667 × 5213 | WOPMAS3, column 169: start and load terms
18730 = 18729 + 17721 − 16185 − 16198 − 16188 − 16206 − 16190 | WOPMAS3, column 169: dB term and lines
18731 = 276 × 5184 × 0.5 × 18725 × 5222 + 18728 + 6.0000000000000036 × 18667 × 5232 | WOPMAS3, column 170: start and load terms
18732 = 18731 + 17724 − 16191 − 16213 − 16190 − 16211 − 16188 | WOPMAS3, column 170: dB term and lines
18733 = −1.0 × 16204 − 16205 | BEVROS3: start of columns 171, 183
18734 = 246 × 5134 × 0.5 × 18722 × 5242 + 18733 + 6.0000000000000036 × 18667 × 5252 | BEVROS3, column 171: start and load terms
18735 = 18734 + 17727 − 16213 − 16214 − 16211 − 16212 − 16206 | BEVROS3, column 171: dB term and lines
18736 = 18718 − 16249 + 276 × 5184 × 0.5 × 18725 × 5263 + 6.0000000000000036 × 18667 × 5271 | WOPMAS3, column 172: start and load terms
18737 = 18736 + 17730 − 16184 − 16242 − 16181 − 16238 − 16181 | WOPMAS3, column 172: dB term and lines
18738 = 18721 − 16237 | WOPMAS3: start of columns 173, 174
18739 = 276 × 5184 × 0.5 × 18725 × 5286 + 18738 + 6.0000000000000036 × 18667 × 5294 | WOPMAS3, column 173: start and load terms
18740 = 18739 + 17733 − 16184 − 16242 − 16183 − 16241 − 16181 | WOPMAS3, column 173: dB term and lines
18741 = 276 × 5184 × 0.1111111111111111 × 18725 × 5301 + 18738 + 6.0000000000000036 × 18667 × 5308 | WOPMAS3, column 174: start and load terms
18742 = 18741 + 17736 − 16178 − 16233 − 16181 − 16238 − 16183 | WOPMAS3, column 174: dB term and lines
18743 = −1.0 × 16237 − 16284 | BEVROS3: start of columns 175, 184
18744 = 246 × 5134 × 0.1111111111111111 × 18722 × 5319 + 18743 + 6.0000000000000036 × 18667 × 5326 | BEVROS3, column 175: start and load terms
18745 = 18744 + 17739 − 16233 − 16300 − 16238 − 16257 − 16241 | BEVROS3, column 175: dB term and lines
"""

LINK72_BEVROS_LATE = """
18767 = 246 × 5134 × 0.1111111111111111 × 18722 × 5358 + 18733 + 6.0000000000000036 × 18667 × 5365 | BEVROS3, column 183: start and load terms
18768 = 18767 + 17769 − 16198 − 16199 − 16206 − 16207 − 16211 | BEVROS3, column 183: dB term and lines
18769 = 246 × 5134 × 0.5 × 18722 × 5371 + 18743 + 6.0000000000000036 × 18667 × 5379 | BEVROS3, column 184: start and load terms
18770 = 18769 + 17772 − 16242 − 16252 − 16241 − 16285 − 16238 | BEVROS3, column 184: dB term and lines
18771 = −1.0 × 16249 − 16256 + 246 × 5134 × 0.5 × 18722 × 5387 + 6.0000000000000036 × 18667 × 5395 | BEVROS3, column 185: start and load terms
18772 = 18771 + 17775 − 16242 − 16252 − 16238 − 16257 − 16238 | BEVROS3, column 185: dB term and lines
"""

LINK72_DWEKAS = """
18868 = 17910 − 16591 − 16084 − 16104 − 16607 | column 215: lines
18869 = 18868 − 16544 − 16593 − 16599 − 16604 − 16595 − 16074 | column 215: lines
18870 = 18869 − 16094 − 16606 − 16601 − 16072 − 16082 − 16092 | column 215: lines
18871 = 17914 − 0.6666666666666671 × 6049 × 18667 | G
18872 = 0.5 × 18871 × 6052 | column 215: h G dV
18873 = 18870 − 16096 − 16095 + 422 × 6055 × 18872 + 6.0000000000000036 × 18667 × 6065 + 17917 − 16075 | column 215: lines and load terms
"""


def link72(L):
    row = "row 320"
    L.put(18624, bare("18623 − 17487 − 16927 − 17487 − 16846 − 16927 − 17374"), "row 319, VELTUS3, column 350: lines")
    block(L, LINK72_JUNCTION, row + ", TIRKOS3 junction block")
    block(L, LINK72_CURRENTS, row)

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
    block(L, LINK72_MIDDLE, row)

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
    block(L, LINK72_BEVROS_LATE, row)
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
    block(L, LINK72_DWEKAS, row + ", DWEKAS3")


LINK73_ROW320 = """
18894 = 18818 × 11818 | GORPAS3, column 220: G dV
18895 = 147 × 11525 × 0.5 × 18894 + 6.0000000000000036 × 18667 × 11827 + 17950 − 16514 | GORPAS3, column 220: load terms and first line
18896 = 18895 − 16518 − 16517 − 16519 − 16521 − 16508 − 16522 | GORPAS3, column 220: lines
18897 = 18896 − 16511 − 16514 − 16513 − 16515 − 16510 − 16512 | GORPAS3, column 220: lines
18898 = 18827 × 11834 | FIMRAS3, column 221: G dV
18899 = 180 × 11613 × 0.5 × 18898 + 5.196152422706631 × 15957 × 11843 − 17955 − 16518 | FIMRAS3, column 221: load terms and first line
18900 = 18899 − 16519 − 16530 − 16521 − 16522 − 16529 − 16360 | FIMRAS3, column 221: lines
18901 = 18900 − 16513 − 16515 − 16527 − 16379 − 16527 − 16530 | FIMRAS3, column 221: lines
18902 = 18901 − 16526 − 16439 − 16456 − 16510 − 16512 − 16457 | FIMRAS3, column 221: lines
18903 = 18902 − 16513 − 16515 − 16379 − 16450 − 16375 − 16454 | FIMRAS3, column 221: lines
18904 = 18903 − 16443 − 16358 − 16360 − 16358 − 16518 − 16519 | FIMRAS3, column 221: lines
18905 = 16379 + 16318 + 16449 + 16456 + 16457 + 16448 + 16379 | VOKUS3, column 222: lines
18906 = 18905 + 16450 + 16375 + 16454 + 16362 + 16364 + 16446 | VOKUS3, column 222: lines
18907 = 18906 + 16447 + 16317 + 16376 + 16367 + 16290 + 16381 | VOKUS3, column 222: lines
18908 = 18907 + 16368 + 16302 + 16381 + 16364 + 16302 + 16290 | VOKUS3, column 222: lines
18909 = 16463 + 16282 + 16413 + 16472 + 16473 + 16412 + 16458 | VOKUS3, column 223: lines
18910 = 18909 + 16461 + 16459 + 16470 + 16394 + 16405 + 16410 | VOKUS3, column 223: lines
18911 = 18910 + 16411 + 16281 + 16460 + 16395 + 16265 + 16465 | VOKUS3, column 223: lines
18912 = 18911 + 16406 + 16276 + 16468 + 16404 + 16279 + 16278 | VOKUS3, column 223: lines
18913 = 18827 × 11855 | FIMRAS3, column 224: G dV
18914 = 180 × 11613 × 0.5 × 18913 + 5.196152422706631 × 15957 × 11864 − 17972 − 16499 | FIMRAS3, column 224: load terms and first line
18915 = 18914 − 16500 − 16562 − 16502 − 16503 − 16574 − 16400 | FIMRAS3, column 224: lines
18916 = 18915 − 16497 − 16498 − 16572 − 16463 − 16559 − 16576 | FIMRAS3, column 224: lines
18917 = 18916 − 16571 − 16391 − 16472 − 16488 − 16490 − 16473 | FIMRAS3, column 224: lines
18918 = 18917 − 16491 − 16493 − 16458 − 16461 − 16459 − 16470 | FIMRAS3, column 224: lines
18919 = 18918 − 16401 − 16397 − 16393 − 16398 − 16504 − 16506 | FIMRAS3, column 224: lines
"""

LINK73_HESPOS = """
18925 = 17988 − 0.5773502691896257 × 1259 × 15957 | G
18926 = 127 × 1267 × 0.5 × 18925 × 1265 − 2.0 × 16677 + 5.196152422706631 × 15957 × 1279 | column 294
18927 = 127 × 1267 × 0.5 × 18925 × 1300 − 2.0 × 16688 + 5.196152422706631 × 15957 × 1308 | column 296
18928 = 16696 − 16688 + 127 × 1267 × 0.5 × 18925 × 1322 + 5.196152422706631 × 15957 × 1332 | column 298
18929 = 16698 − 16677 + 127 × 1267 × 0.5 × 18925 × 1342 + 5.196152422706631 × 15957 × 1350 | column 299
18930 = 16678 − 16685 + 127 × 1267 × 0.1111111111111111 × 18925 × 1359 + 5.196152422706631 × 15957 × 1366 | column 300
18931 = 16689 − 16693 + 127 × 1267 × 0.1111111111111111 × 18925 × 1375 + 5.196152422706631 × 15957 × 1382 | column 302
"""

LINK73_TIRKOS_A = """
18946 = 18945 × 1540 | column 329: G dV
18947 = 33 × 1543 × 0.5 × 18946 + 6.0000000000000036 × 18657 × 1555 + 3.0 × 18651 × 1560 − 18632 × 1561 | column 329: load terms and junction term
18948 = 18628 × 1563 | column 329: junction term
18949 = 18947 − 18948 − 18636 × 1561 − 18640 × 1563 + 18644 × 1565 − 18649 × 1566 − 15980 | column 329: junction terms and line
"""

LINK73_TIRKOS_B = """
18962 = 18945 × 1624 | column 338: G dV
18963 = 33 × 1543 × 0.1111111111111111 × 18962 + 6.0000000000000036 × 18657 × 1631 + 3.0 × 18651 × 1634 + 18632 × 1635 | column 338: load terms and junction term
18964 = 18628 × 1637 | column 338: junction term
18965 = 18644 × 1641 | junction term of columns 338, 339
18966 = 18649 × 1643 | junction term of columns 338, 339
18967 = 18963 − 18964 − 18636 × 1639 − 18640 × 1640 − 18965 − 18966 − 15980 | column 338: junction terms and line
18968 = 18945 × 1646 | column 339: G dV
18969 = 33 × 1543 × 0.5 × 18968 + 6.0000000000000036 × 18657 × 1657 + 3.0 × 18651 × 1662 − 18632 × 1639 | column 339: load terms and junction term
18970 = 18628 × 1640 | column 339: junction term
18971 = 18969 − 18970 + 18636 × 1635 − 18640 × 1637 − 18965 − 18966 − 15998 | column 339: junction terms and line
18972 = 18945 × 1666 | column 340: G dV
18973 = 33 × 1543 × 0.5 × 18972 + 6.0000000000000036 × 18657 × 1675 + 3.0 × 18651 × 1678 − 18632 × 1679 | column 340: load terms and junction term
18974 = 18628 × 1561 | column 340: junction term
18975 = 18973 − 18974 − 18636 × 1679 − 18640 × 1561 − 18644 × 1682 + 18649 × 1565 − 15961 | column 340: junction terms and line
"""

LINK73_TIRKOS_C = """
18986 = 18945 × 1729 | column 345: G dV
18987 = 33 × 1543 × 0.5 × 18986 + 6.0000000000000036 × 18657 × 1738 + 3.0 × 18651 × 1741 − 18632 × 1742 | column 345: load terms and junction term
18988 = 18628 × 1639 | column 345: junction term
18989 = 18644 × 1746 | junction term of columns 345, 346
18990 = 18649 × 1641 | junction term of columns 345, 346
18991 = 18987 − 18988 − 18636 × 1745 + 18640 × 1635 − 18989 − 18990 − 16017 | column 345: junction terms and line
18992 = 18945 × 1750 | column 346: G dV
18993 = 33 × 1543 × 0.1111111111111111 × 18992 + 6.0000000000000036 × 18657 × 1757 + 3.0 × 18651 × 1760 − 18632 × 1745 | column 346: load terms and junction term
18994 = 18628 × 1635 | column 346: junction term
18995 = 18993 + 18994 − 18636 × 1742 − 18640 × 1639 − 18989 − 18990 − 15961 | column 346: junction terms and line
"""

LINK73_JUNCTION = """
19006 = 16823 − 16863 − 16865 | V[1].re weight, start
19007 = 19006 − 16866 − 16872 − 16874 − 16875 − 16832 − 16828 | V[1].re weight, lines
19008 = 19007 − 16834 − 16869 − 16868 − 16870 − 16871 − 16878 | V[1].re weight, lines
19009 = 19008 − 16876 | junction-voltage weight of V[1].re
19010 = 16839 − 16026 − 16027 | V[1].im weight, start
19011 = 19010 − 16028 − 16854 − 16855 − 16857 − 16844 − 16841 | V[1].im weight, lines
19012 = 19011 − 16846 − 16024 − 16023 − 16030 − 16853 − 16860 | V[1].im weight, lines
19013 = 19012 − 16858 | junction-voltage weight of V[1].im
19014 = 16851 − 15972 | V[2].im weight, start
19015 = 19014 − 15968 − 15974 − 16854 − 16844 − 16841 − 16855 | V[2].im weight, lines
19016 = 19015 − 16857 − 16858 − 16024 − 16023 − 16030 − 16853 | V[2].im weight, lines
19017 = 19016 − 16860 − 16846 | junction-voltage weight of V[2].im
19018 = w[442] × 19017 | w[442] times the V[2].im weight
19019 = 16867 − 16819 − 16821 − 16822 − 16872 − 16832 − 16828 | V[2].re weight, start
19020 = 19019 − 16874 − 16875 − 16876 − 16869 − 16868 − 16870 | V[2].re weight, lines
19021 = 19020 − 16871 − 16878 − 16834 | junction-voltage weight of V[2].re
19022 = w[443] × 19021 | w[443] times the V[2].re weight
19023 = 16839 − 15972 − 15968 − 15974 − 16843 − 16844 | V[3].im weight, start
19024 = 19023 − 16841 − 16844 − 16841 − 16846 − 15971 − 15970 | V[3].im weight, lines
19025 = 19024 − 15976 − 16842 − 16848 − 16846 | junction-voltage weight of V[3].im
19026 = w[442] × 19025 | w[442] times the V[3].im weight
19027 = w[441] × 19009 − w[440] × 19013 − 19018 + 19022 − 19026 | junction paths of I[1, 1].im without V[3].re
19028 = 16823 − 16819 − 16821 − 16822 − 16831 | V[3].re weight, start
19029 = 19028 − 16832 − 16828 − 16832 − 16828 − 16834 − 16825 | V[3].re weight, lines
19030 = 19029 − 16824 − 16827 − 16830 − 16836 − 16834 | junction-voltage weight of V[3].re
19031 = w[443] × 19030 | w[443] times the V[3].re weight
19032 = 19027 + 19031 + 15957 | torn-current weight of I[1, 1].im
19033 = w[443] × 19013 | w[443] times the V[1].im weight
19034 = w[442] × 19009 | w[442] times the V[1].re weight
19035 = w[443] × 19025 | w[443] times the V[3].im weight
19036 = −0.8660254037844386 × 19032 − 19033 − 19034 − w[441] × 19017 − w[440] × 19021 − 19035 | partial torn-current weight of I[2, 1].re
19037 = w[442] × 19030 | w[442] times the V[3].re weight
19038 = 19036 − 19037 + 16817 | torn-current weight of I[2, 1].re
19039 = 0.8660254037844383 × 19032 − 1.000000000000001 × 19038 − 19033 − 19034 | column 9 I[3, 1].re
19040 = 19017 × w[443] | V[2].im weight times w[443], columns 9, 10
19041 = 19021 × w[442] | V[2].re weight times w[442], columns 9, 10
19042 = 2.000000000000001 × 19038 − 19013 × w[441] − 19009 × w[440] | column 10 I[1, 1].re
19043 = 19013 × w[442] | V[1].im weight times w[442], columns 15, 16
19044 = 19009 × w[443] | V[1].re weight times w[443], columns 15, 16
19045 = 0.4999999999999997 × 19032 − 1.7320508075688783 × 19038 − 19043 + 19044 | column 15 I[2, 1].im
19046 = 19017 × w[440] | V[2].im weight times w[440], column 15
19047 = 1.7320508075688776 × 19038 + 0.5000000000000003 × 19032 − 19043 + 19044 | column 16 I[3, 1].im
"""

LINK73_CURRENTS = """
19048 = 16817 − 17847 | load-current weight of a pattern-1 torn I[2, 1].re
19049 = 1.7320508075688776 × 19048 | scaled weight
19050 = 19049 + 17706 + 15969 | value of columns 21, 202, 312
19051 = 1.000000000000001 × 19048 | scaled weight, column 75
19052 = 2.000000000000001 × 19048 + 16817 | value of the load buses' I[1, 1].re columns
19053 = 15969 + 19049 + 17706 | value of the load buses' I[3, 1].im columns
19054 = 17707 − 19051 + 16829 | value of the load buses' I[3, 1].re columns
19055 = 1.7320508075688783 × 19048 | scaled weight
19056 = 15957 − 19055 + 17986 | value of I[2, 1].im columns 100, 109, 123, 313, 331
19057 = 0.6666666666666671 × 5831 × 19048 | GURTES3: G, N part
19058 = 18162 − 19057 | GURTES3: G
"""

LINK73_LATE = """
19097 = 15957 − 1.732050807568877 × 16817 | value of I[1, 1].im columns 137, 301
19098 = 17986 − 19055 + 15957 | value of I[2, 1].im columns 154, 164, 166, 201
19099 = −1.0 × 16197 | line WOPMAS3_KUVRAS3_0, column 155; start of column 172
19100 = −1.0 × 17024 | line WOPMAS3_KUVRAS3_0, column 156; start of column 168
19101 = −1.0 × 17016 | line WOPMAS3_KUVRAS3_0, columns 157, 160
19102 = −1.0 × 16189 | line WOPMAS3_KUVRAS3_0, columns 158, 159
19103 = 18233 − 0.6666666666666671 × 5129 × 19048 | BEVROS3: G
"""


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
    block(L, LINK73_ROW320, row)
    dwek(225, 18920, 17928, "16486, 16114, 16139, 16629", "16574, 16489, 16621, 16625, 16496, 16107",
         "16133, 16623, 16628, 16105, 16112, 16130", H2, 6151, 16138, 16132, 6158, 17983, 16108)
    block(L, LINK73_HESPOS, row + ", HESPOS3")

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
    block(L, LINK73_TIRKOS_A, ti)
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
    block(L, LINK73_TIRKOS_B, ti)
    velt(343, 18976, H2, 1687, 16780, 1696, 18068, "16706, 15962, 16127, 16712",
         "15974, 16129, 15967, 16742, 16145, 15976", "16744, 16148, 16712, 15974, 16129, 16626")
    velt(344, 18981, H2, 1707, 16787, 1718, 18075, "16706, 15962, 16127, 16715",
         "16028, 16126, 16022, 16711, 16125, 16030", "16716, 16131, 16712, 15974, 16129, 16626")
    block(L, LINK73_TIRKOS_C, ti)
    velt(349, 18996, H9, 1765, 16780, 1772, 18092, "16714, 16018, 16123, 16712",
         "15974, 16129, 16022, 16711, 16125, 16030", "16716, 16131, 16715, 16028, 16126, 16625")
    velt(350, 19001, H2, 1783, 16810, 1792, 18099, "16721, 15981, 16085, 16734",
         "16010, 16091, 16004, 16731, 16087, 16012", "16735, 16093, 16726, 15992, 16088, 16603")

    row = "row 321"
    block(L, LINK73_JUNCTION, row + ", TIRKOS3 junction block")
    block(L, LINK73_CURRENTS, row)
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
    block(L, LINK73_LATE, row)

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


LINK74_BEVROS = """
| 175 | 19125-19126 | 1/9, 5319 | 5326 | 19124 | 18262 | 16211, 16212, 17064, 17079, 17067 |
| 183 | 19148-19149 | 1/9, 5358 | 5365 | 19114 | 18292 | 17026, 17027, 17034, 17035, 17039 |
| 184 | 19150-19151 | 1/2, 5371 | 5379 | 19124 | 18295 | 16206, 16207, 17067, 17106, 17064 |
| 185 | 19152-19153 | 1/2, 5387 | 5395 | (form 2) | 18298 | 16206, 16207, 17064, 17079, 17064 |
"""

LINK74_TGILS = """
| 178 | 19128-19131 | 8209 | 17132 | 1/2, 8196 | 18266 | 17042, 17035, 17035, 17096, 17095, 17133 | 17142, 17134, 17135, 17140, 17138, 17092 | 17092, 17095, 17096, 17042, 17097, 17141 |
| 179 | 19132-19135 | 8236 | 16210 | 1/2, 8227 | 18271 | 16207, 17106, 17079, 17112, 17113, 17107 | 17119, 17108, 17109, 16262, 16263, 16267 | 16273, 17115, 17116, 16212, 16266, 16282 |
| 180 | 19136-19139 | 8263 | 16210 | 1/9, 8256 | 18276 | 16212, 17079, 17106, 17116, 17115, 17107 | 17119, 17108, 17109, 16262, 16263, 16273 | 16267, 17113, 17112, 16207, 16274, 16282 |
| 181 | 19140-19143 | 8278 | 17033 | 1/2, 8271 | 18281 | 17042, 17040, 17035, 17096, 17095, 17038 | 17104, 17084, 17085, 17102, 17094, 17091 | 17092, 17089, 17088, 17027, 17090, 17103 |
| 182 | 19144-19147 | 8291 | 17033 | 1/9, 8284 | 18286 | 17027, 17035, 17040, 17088, 17089, 17038 | 17104, 17084, 17085, 17102, 17094, 17092 | 17091, 17095, 17096, 17042, 17097, 17103 |
| 186 | 19154-19157 | 8318 | 16325 | 1/2, 8311 | 18300 | 16207, 17079, 17079, 17112, 17113, 17081 | 17126, 17121, 17122, 16326, 16327, 16273 | 16273, 17113, 17112, 16207, 16274, 16334 |
"""

LINK74_ZAVUN = """
| 187 | 19158-19161 | 18308 | 17232, 17121, 17122, 17239, 17238 | 16421, 16326, 16327, 16400, 16273, 16273 | 17113, 17112, 17166, 16400, 17167, 16274 | 16402, 16431, 16430, 17169, 16407 | 18312 |
| 189 | 19166-19169 | 18321 | 17214, 17134, 17135, 17224, 17223 | 17218, 17140, 17138, 17191, 17092, 17092 | 17095, 17096, 17193, 17191, 17195, 17097 | 17197, 17221, 17222, 17200, 17201 | 18325 |
| 190 | 19170-19173 | 18329 | 17184, 17084, 17085, 17206, 17205 | 17194, 17102, 17094, 17190, 17091, 17092 | 17089, 17088, 17186, 17191, 17187, 17090 | 17198, 17203, 17204, 17188, 17199 | 18333 |
| 191 | 19174-19177 | 18337 | 17184, 17084, 17085, 17206, 17205 | 17194, 17102, 17094, 17191, 17092, 17091 | 17095, 17096, 17193, 17190, 17195, 17097 | 17197, 17203, 17204, 17200, 17201 | 18341 |
| 192 | 19178-19181 | 18345 | 17159, 17108, 17109, 17172, 17171 | 16391, 16262, 16263, 16393, 16267, 16273 | 17115, 17116, 17161, 16400, 17162, 16266 | 16394, 16413, 16412, 17163, 16395 | 18349 |
| 193 | 19182-19185 | 18353 | 17159, 17108, 17109, 17172, 17171 | 16391, 16262, 16263, 16400, 16273, 16267 | 17113, 17112, 17166, 16393, 17167, 16274 | 16402, 16413, 16412, 17169, 16407 | 18357 |
"""

LINK74_VOKUS = """
| 188 | 19162-19165 | 16460, 17119, 17172, 17181, 17182, 17171, 16467 | 16473, 17176, 16472, 17162, 16394, 16413 | 16412, 16282, 17178, 17163, 17118, 16459 | 16395, 16265, 16464, 16402, 16278, 17111 | - |
| 194 | 19186-19189 | 16467, 17119, 17172, 17181, 17182, 17171, 16460 | 16473, 17173, 16472, 17167, 16402, 16413 | 16412, 16282, 17174, 17169, 17111, 16464 | 16407, 16278, 16459, 16394, 16265, 17118 | - |
| 195 | 19190-19193 | 17247, 17142, 17224, 17269, 17270, 17223, 17247 | 17263, 17253, 17267, 17195, 17197, 17221 | 17222, 17141, 17256, 17200, 17100, 17257 | 17201, 17101, 17257, 17197, 17101, 17100 | - |
| 196 | 19194-19197 | 17247, 17104, 17206, 17261, 17262, 17205, 17252 | 17250, 17253, 17259, 17195, 17197, 17203 | 17204, 17103, 17256, 17200, 17100, 17257 | 17201, 17101, 17254, 17198, 17098, 17087 | - |
| 222 | 19285-19289 | 16467, 17126 | 17239, 17245, 17246, 17238, 16467, 16482 | 17173, 16481, 17167, 16402, 16431, 16430 | 16334, 17174, 17169, 17111, 16464, 16407 | 16278, 16464, 16402, 16278, 17111, 16407 |
| 223 | 19290-19293 | 17252, 17104, 17206, 17261, 17262, 17205, 17247 | 17250, 17248, 17259, 17187, 17198, 17203 | 17204, 17103, 17249, 17188, 17087, 17254 | 17199, 17098, 17257, 17197, 17101, 17100 | - |
"""

LINK74_GORPAS = """
| 206 | 19199-19202 | 11522 | 1/2 | 11537 | 18375 | 17280 | 17287, 17283, 17288, 17290, 17274, 17291 | 17277, 17284, 17285, 17286, 17276, 17278 |
| 207 | 19203-19206 | 11572 | 1/9 | 11579 | 18380 | 16505 | 17325, 17369, 17326, 16488, 16489, 16490 | 17366, 16495, 16499, 16500, 17316, 17318 |
| 212 | 19236-19239 | 11714 | 1/2 | 11725 | 18419 | 17280 | 17287, 17283, 17288, 17339, 17359, 17340 | 17361, 17280, 17279, 17281, 17329, 17331 |
| 213 | 19240-19243 | 11734 | 1/9 | 11741 | 18424 | 17284 | 17292, 17293, 17294, 17290, 17274, 17291 | 17277, 17280, 17279, 17281, 17276, 17278 |
| 214 | 19244-19247 | 11750 | 1/2 | 11759 | 18429 | 16495 | 17302, 17301, 17303, 16488, 16489, 16490 | 17366, 16505, 16504, 16506, 17316, 17318 |
| 220 | 19274-19277 | 11818 | 1/2 | 11827 | 18474 | 16495 | 17302, 17301, 17303, 16555, 16587, 16557 | 17298, 16495, 16499, 16500, 17297, 17299 |
"""

LINK74_FIMRAS = """
| 208 | 19208-19214 | 11610 | 1/9 | 11621 | 18387 | 17325 | 17326, 17321, 16488, 16490, 16571, 17161 | 16499, 16500, 16562, 16467, 16576, 17310 | 17319, 17159, 17181, 17316, 17318, 17182 | 16504, 16506, 16460, 16473, 17173, 16472 | 16391, 16400, 17166, 16393, 17302, 17303 |
| 209 | 19215-19221 | 11633 | 1/2 | 11644 | 18395 | 17302 | 17303, 17310, 16488, 16490, 16571, 17166 | 16504, 16506, 16576, 16460, 16562, 17321 | 17319, 17159, 17181, 17316, 17318, 17182 | 16499, 16500, 16467, 16473, 17176, 16472 | 16391, 16393, 17161, 16400, 17325, 17326 |
| 210 | 19222-19228 | 11666 | 1/9 | 11672 | 18403 | 17292 | 17294, 17350, 17290, 17291, 17348, 17186 | 17279, 17281, 17333, 17247, 17346, 17336 | 17345, 17184, 17261, 17276, 17278, 17262 | 17285, 17286, 17252, 17250, 17253, 17259 | 17194, 17191, 17193, 17190, 17287, 17288 |
| 211 | 19229-19235 | 11689 | 1/2 | 11700 | 18411 | 17287 | 17288, 17336, 17339, 17340, 17335, 17193 | 17279, 17281, 17333, 17247, 17333, 17336 | 17332, 17214, 17269, 17329, 17331, 17270 | 17279, 17281, 17247, 17263, 17253, 17267 | 17218, 17191, 17193, 17191, 17287, 17288 |
| 221 | 19278-19284 | 11834 | 1/2 | 11843 | 18479 | 17302 | 17303, 17310, 16555, 16557, 16558, 17166 | 16499, 16500, 16562, 16467, 16562, 17310 | 17308, 17232, 17245, 17297, 17299, 17246 | 16499, 16500, 16467, 16482, 17173, 16481 | 16421, 16400, 17166, 16400, 17302, 17303 |
| 224 | 19294-19300 | 11855 | 1/2 | 11864 | 18495 | 17287 | 17288, 17336, 17290, 17291, 17348, 17193 | 17285, 17286, 17346, 17252, 17333, 17350 | 17345, 17184, 17261, 17276, 17278, 17262 | 17279, 17281, 17247, 17250, 17248, 17259 | 17194, 17190, 17186, 17191, 17292, 17294 |
"""

LINK74_DWEKAS = """
| 215 | 19248-19253 | 18434 | 16489, 16105, 16130, 16621 | 16571, 17366, 17371, 17375, 16505, 16112 | 16138, 16625, 16626, 16916, 16924, 16930 | 1/2, 6052 | 16932, 16134; 6065; 18441; 16113 |
| 216 | 19254-19258 | 18444 | 16489, 16105, 16130, 16621 | 16571, 17366, 17371, 17374, 16495, 16113 | 16134, 16626, 16625, 16916, 16925, 16930 | 1/9, 6077 | 16939, 16138; 6084; 18449; 16112 |
| 217 | 19259-19263 | 18452 | 17359, 16954, 16987, 17405 | 17335, 17361, 17402, 17394, 17280, 16943 | 16967, 17396, 17396, 16950, 16948, 16982 | 1/2, 6098 | 16969, 16967; 6107; 18457; 16943 |
| 218 | 19264-19268 | 18460 | 17274, 16949, 16974, 17397 | 17348, 17277, 17389, 17394, 17280, 16943 | 16967, 17396, 17391, 16940, 16948, 16965 | 1/9, 6119 | 16969, 16968; 6126; 18465; 16942 |
| 219 | 19269-19273 | 18434 | 16587, 16115, 16147, 16634 | 16558, 17298, 17382, 17374, 16495, 16113 | 16134, 16626, 16626, 16999, 16925, 16994 | 1/2, 6133 | 16939, 16134; 6140; 18471; 16113 |
| 225 | 19301-19305 | 18452 | 17274, 16949, 16974, 17397 | 17348, 17277, 17389, 17393, 17284, 16942 | 16968, 17391, 17396, 16940, 16947, 16965 | 1/2, 6151 | 16973, 16967; 6158; 18506; 16943 |
"""

LINK74_HESPOS = """
19306 = 18510 − 0.5773502691896257 × 1259 × 16817 | G
19307 = 127 × 1267 × 0.5 × 19306 × 1265 − 2.0 × 16692 + 5.196152422706631 × 16817 × 1279 | column 294
19308 = 127 × 1267 × 0.5 × 19306 × 1300 − 2.0 × 17452 + 5.196152422706631 × 16817 × 1308 | column 296
19309 = 17460 − 17452 + 127 × 1267 × 0.5 × 19306 × 1322 + 5.196152422706631 × 16817 × 1332 | column 298
19310 = 17462 − 16692 + 127 × 1267 × 0.5 × 19306 × 1342 + 5.196152422706631 × 16817 × 1350 | column 299
19311 = 17445 − 16694 + 127 × 1267 × 0.1111111111111111 × 19306 × 1359 + 5.196152422706631 × 16817 × 1366 | column 300
19312 = 17453 − 17457 + 127 × 1267 × 0.1111111111111111 × 19306 × 1375 + 5.196152422706631 × 16817 × 1382 | column 302
"""

LINK74_MOKUS = """
| 311 | 19314-19315 | 1/2, 1405 | 17470 | 1419 | 18531 | 17452, 17469, 17456, 17475, 17466 |
| 314 | 19316-19317 | 1/2, 1439 | 17480 | 1449 | 18534 | 17452, 17469, 17458, 17478, 17454 |
| 315 | 19318-19319 | 1/9, 1460 | 17484 | 1467 | 18538 | 16694, 16715, 17449, 17487, 16695 |
| 316 | 19320-19321 | 1/2, 1479 | 17484 | 1487 | 18541 | 16692, 16712, 17449, 17487, 16705 |
| 320 | 19322-19323 | 1/2, 1499 | 17495 | 1507 | 18544 | 16692, 16712, 17450, 17493, 16695 |
| 321 | 19324-19325 | 1/9, 1514 | 17470 | 1521 | 18547 | 17457, 17477, 17456, 17475, 17454 |
"""

LINK74_TIRKOS_A = """
19327 = 19326 × 1540 | column 329: G dV
19328 = 33 × 1543 × 0.5 × 19327 + 6.0000000000000036 × 19038 × 1555 + 3.0 × 19032 × 1560 − 19013 × 1561 | column 329: load terms and junction term
19329 = 19009 × 1563 | column 329: junction term
19330 = 19328 − 19329 − 19017 × 1561 − 19021 × 1563 + 19025 × 1565 − 19030 × 1566 − 15968 | column 329: junction terms and line
"""

LINK74_TIRKOS_B = """
19343 = 19326 × 1624 | column 338: G dV
19344 = 33 × 1543 × 0.1111111111111111 × 19343 + 6.0000000000000036 × 19038 × 1631 + 3.0 × 19032 × 1634 + 19013 × 1635 | column 338: load terms and junction term
19345 = 19009 × 1637 | column 338: junction term
19346 = 19025 × 1641 | junction term of columns 338, 339
19347 = 19030 × 1643 | junction term of columns 338, 339
19348 = 19344 − 19345 − 19017 × 1639 − 19021 × 1640 − 19346 − 19347 − 15968 | column 338: junction terms and line
19349 = 19326 × 1646 | column 339: G dV
19350 = 33 × 1543 × 0.5 × 19349 + 6.0000000000000036 × 19038 × 1657 + 3.0 × 19032 × 1662 − 19013 × 1639 | column 339: load terms and junction term
19351 = 19009 × 1640 | column 339: junction term
19352 = 19350 − 19351 + 19017 × 1635 − 19021 × 1637 − 19346 − 19347 − 16027 | column 339: junction terms and line
19353 = 19326 × 1666 | column 340: G dV
19354 = 33 × 1543 × 0.5 × 19353 + 6.0000000000000036 × 19038 × 1675 + 3.0 × 19032 × 1678 − 19013 × 1679 | column 340: load terms and junction term
19355 = 19009 × 1561 | column 340: junction term
19356 = 19354 − 19355 − 19017 × 1679 − 19021 × 1561 − 19025 × 1682 + 19030 × 1565 − 16821 | column 340: junction terms and line
"""

LINK74_TIRKOS_C = """
19367 = 19326 × 1729 | column 345: G dV
19368 = 33 × 1543 × 0.5 × 19367 + 6.0000000000000036 × 19038 × 1738 + 3.0 × 19032 × 1741 − 19013 × 1742 | column 345: load terms and junction term
19369 = 19009 × 1639 | column 345: junction term
19370 = 19025 × 1746 | junction term of columns 345, 346
19371 = 19030 × 1641 | junction term of columns 345, 346
19372 = 19368 − 19369 − 19017 × 1745 + 19021 × 1635 − 19370 − 19371 − 16865 | column 345: junction terms and line
19373 = 19326 × 1750 | column 346: G dV
"""

LINK74_VELTUS = """
| 330 | 19333-19337 | 1/2, 1582 | 17509 | 1597 | 18561 | 16712, 15974, 16129, 17487 | 16846, 16927, 15976, 16744, 16148, 16848 | 17489, 16995, 17487, 16846, 16927, 17374 |
| 337 | 19338-19342 | 1/9, 1608 | 17509 | 1615 | 18568 | 16715, 16028, 16126, 17487 | 16846, 16927, 16030, 16716, 16131, 16860 | 17494, 16931, 17493, 16858, 16929, 17375 |
| 343 | 19357-19361 | 1/2, 1687 | 17539 | 1696 | 18590 | 17469, 16822, 16962, 17475 | 16834, 16964, 16827, 17501, 16980, 16836 | 17503, 16983, 17475, 16834, 16964, 17394 |
| 344 | 19362-19366 | 1/2, 1707 | 17546 | 1718 | 18597 | 17469, 16822, 16962, 17478 | 16876, 16961, 16870, 17474, 16960, 16878 | 17479, 16966, 17475, 16834, 16964, 17394 |
"""


def link74(L):
    row = "row 321"
    rows = {}
    for name, text in [('bev', LINK74_BEVROS), ('tg', LINK74_TGILS), ('zv', LINK74_ZAVUN), ('vk', LINK74_VOKUS),
                       ('gp', LINK74_GORPAS), ('fm', LINK74_FIMRAS), ('dw', LINK74_DWEKAS), ('mo', LINK74_MOKUS),
                       ('ve', LINK74_VELTUS)]:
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
    block(L, LINK74_HESPOS, row + ", HESPOS3")
    L.put(19313, bare("18528 − 0.6666666666666671 × 1402 × 19048"), row + ", M_OKUS3: G")
    for j in (311, 314, 315, 316, 320, 321):
        mo(j)
    L.put(19326, bare("−0.3333333333333333 × 1536 × 19032 − 0.6666666666666671 × 1537 × 19038"),
          row + ", TIRKOS3: G")
    block(L, LINK74_TIRKOS_A, row + ", TIRKOS3")
    L.put(19331, bare("0.6666666666666671 × 1577 × 19048"), row + ", VELTUS3: G, N part")
    L.put(19332, bare("18555 − 19331"), row + ", VELTUS3: G")
    ve(330)
    ve(337)
    block(L, LINK74_TIRKOS_B, row + ", TIRKOS3")
    ve(343)
    ve(344)
    block(L, LINK74_TIRKOS_C, row + ", TIRKOS3")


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


LINK75_SWEEP = """
19374 = [33]·[1543]·0.1111111111111111·[19373] + 6.0000000000000036·[19038]·[1757] + 3.0·[19032]·[1760] − [19013]·[1745] | row 321, TIRKOS3, column 346: load terms and junction term
19375 = [19009]·[1635] | row 321, TIRKOS3, column 346: junction term
19376 = [19374] + [19375] − [19017]·[1742] − [19021]·[1639] − [19370] − [19371] − [16821] | row 321, TIRKOS3, column 346: junction terms and line
19377 = [64]·[1584]·0.1111111111111111·[19332]·[1765] + [17539] | row 321, VELTUS3, column 349: reference-voltage term and lines
19378 = 6.0000000000000036·[19048]·[1772] | row 321, VELTUS3, column 349: dA term
19379 = [19377] + [19378] + [18614] − [17477] − [16866] − [16958] − [17475] | row 321, VELTUS3, column 349: dB term and lines
19380 = [19379] − [16834] − [16964] − [16870] − [17474] − [16960] − [16878] | row 321, VELTUS3, column 349: lines
19381 = [19380] − [17479] − [16966] − [17478] − [16876] − [16961] − [17393] | row 321, VELTUS3, column 349: lines
19382 = [64]·[1584]·0.5·[19332]·[1783] + [17569] | row 321, VELTUS3, column 350: reference-voltage term and lines
19383 = 6.0000000000000036·[19048]·[1792] | row 321, VELTUS3, column 350: dA term
19384 = [19382] + [19383] + [18621] − [16712] − [15974] − [16129] − [17493] | row 321, VELTUS3, column 350: dB term and lines
19385 = [19384] − [16858] − [16929] − [16030] − [16716] − [16131] − [16860] | row 321, VELTUS3, column 350: lines
19386 = [19385] − [17494] − [16931] − [17487] − [16846] − [16927] − [17374] | row 321, VELTUS3, column 350: lines
"""

# Link 75's load statements, in entry order; 'power' and 'division' lines
# name the checked operations, the others are formulas over KELD_NAMES.
LINK75_KELD = """
19389 = 0.8660254037844387·Z2re | current columns: 0.8660254037844387 Z2.re
19390 = 0.4999999999999998·Z2im | current columns: 0.4999999999999998 Z2.im
19391 = 0.5000000000000003·Z2im | current columns: 0.5000000000000003 Z2.im
19392 = 0.5000000000000003·Z2re | current columns: 0.5000000000000003 Z2.re
19393 = 0.4999999999999998·Z2re + 0.8660254037844387·Z2im + 0.8660254037844383·Z2im − [19392] | rows 328/329, columns 94/93: whole value
19394 = power beta | beta u^(beta - 1)
19395 = Fd·Qref·[19394]·Vo | Q''
19396 = power alpha | alpha u^(alpha - 1)
19397 = Fg·Pref·[19396]·Vo | P''
19398 = Sre·[19395] − Sim·[19397] | M
19399 = Sre·[19397] + Sim·[19395] | N
19400 = M·Z2im + N·Z2re | G of row 328
19401 = power root | 1/|V1|
19402 = (0.19245008972987515·Sre − 0.11111111111111117·Sim)·[19401] | dV of column 95
19403 = 0.16666666666666666·[19400]·[19402] | row 328, column 95: reference-voltage term
19404 = Vo·Vo | Vo^2
19405 = division Vo | U
19406 = Fg·Pref·[19396]·[19402] | column 95: P'
19407 = 0.5·Sim·[19406] | column 95
19408 = 0.5000000000000003·P | columns 95, 97
19409 = Fd·Qref·[19394]·[19402] | column 95: Q'
19410 = 0.5·Sre·[19409] | column 95
19411 = 0.8660254037844384·Q | columns 95, 97
19412 = 1.7320508075688767·Sre − 1.0000000000000007·Sim | column 95: H
19413 = D·D | D^2
19414 = division D | K2
19415 = K·(−0.1111111111111111)·(rVo·[19407] − [19408] − (rVo·[19410] + [19411])) − K2·(−0.012345679012345678)·Bn·[19412] | column 95: dB
19416 = Sre·[19406] | column 95
19417 = 0.8660254037844384·P | columns 95, 97
19418 = Sim·[19409] | column 95
19419 = 0.5000000000000003·Q | columns 95, 97
19420 = K·0.1111111111111111·(rVo·0.5·[19416] + [19417] + rVo·0.5·[19418] − [19419]) | column 95
19421 = K2·0.012345679012345678·An·[19412] | column 95
19422 = [19420] − [19421] | column 95: dA
19423 = (−0.19245008972987523·Sre − 0.11111111111111105·Sim)·[19401] | dV of column 96
19424 = 0.16666666666666666·[19400]·[19423] | row 328, column 96: reference-voltage term
19425 = Fg·Pref·[19396]·[19423] | column 96: P'
19426 = 0.5·Sim·[19425] | column 96
19427 = 0.4999999999999998·P | columns 96, 113
19428 = 0.8660254037844387·Q | columns 96, 113
19429 = Fd·Qref·[19394]·[19423] | column 96: Q'
19430 = 0.5·Sre·[19429] | column 96
19431 = −1.7320508075688774·Sre − 0.9999999999999996·Sim | column 96: H
19432 = K·(−0.1111111111111111)·(rVo·[19426] − [19427] + [19428] − rVo·[19430]) − K2·(−0.012345679012345678)·Bn·[19431] | column 96: dB
19433 = Sre·[19425] | column 96
19434 = 0.8660254037844387·P | columns 96, 113
19435 = Sim·[19429] | column 96
19436 = 0.4999999999999998·Q | columns 96, 113
19437 = K·0.1111111111111111·(rVo·0.5·[19433] − [19434] + rVo·0.5·[19435] − [19436]) | column 96
19438 = K2·0.012345679012345678·An·[19431] | column 96
19439 = [19437] − [19438] | column 96: dA
19440 = (−0.11111111111111117·Sre − 0.19245008972987515·Sim)·[19401] | dV of column 97
19441 = 0.16666666666666666·[19400]·[19440] | row 328, column 97: reference-voltage term
19442 = Fg·Pref·[19396]·[19440] | column 97: P'
19443 = 0.5·Sim·[19442] | column 97
19444 = Fd·Qref·[19394]·[19440] | column 97: Q'
19445 = 0.5·Sre·[19444] | column 97
19446 = −1.0000000000000007·Sre − 1.7320508075688767·Sim | column 97: H
19447 = K·(−0.1111111111111111)·(rVo·[19443] − [19417] + [19419] − rVo·[19445]) − K2·(−0.012345679012345678)·Bn·[19446] | column 97: dB
19448 = Sre·[19442] | column 97
19449 = Sim·[19444] | column 97
19450 = K·0.1111111111111111·(rVo·0.5·[19448] − [19408] + rVo·0.5·[19449] − [19411]) | column 97
19451 = K2·0.012345679012345678·An·[19446] | column 97
19452 = [19450] − [19451] | column 97: dA
19453 = [19392] − 0.8660254037844384·Z2im | current columns
19454 = [19401]·Sre | dV of column 104
19455 = 0.037037037037037035·[19400]·[19454] | row 328, column 104: reference-voltage term
19456 = Fg·Pref·[19396]·[19454] | column 104: P'
19457 = Sim·[19456] | column 104
19458 = Fd·Qref·[19394]·[19454] | column 104: Q'
19459 = 0.1111111111111111·Sre·[19458] | column 104
19460 = K·(−0.1111111111111111)·(rVo·0.1111111111111111·[19457] − (rVo·[19459] + Q)) − K2·(−0.024691358024691357)·Bn·Sre | column 104: dB
19461 = Sre·[19456] | column 104
19462 = K·0.1111111111111111·(rVo·0.1111111111111111·[19461] + P + rVo·0.1111111111111111·Sim·[19458]) | column 104
19463 = K2·0.024691358024691357·An·Sre | column 104
19464 = [19462] − [19463] | column 104: dA
19465 = 0.4999999999999997·Z2im | current columns
19466 = 0.8660254037844386·Z2re | current columns
19467 = (0.19245008972987523·Sim − 0.11111111111111105·Sre)·[19401] | dV of column 113
19468 = 0.16666666666666666·[19400]·[19467] | row 328, column 113: reference-voltage term
19469 = Fg·Pref·[19396]·[19467] | column 113: P'
19470 = 0.5·Sim·[19469] | column 113
19471 = Fd·Qref·[19394]·[19467] | column 113: Q'
19472 = 0.5·Sre·[19471] | column 113
19473 = 1.7320508075688774·Sim − 0.9999999999999996·Sre | column 113: H
19474 = K·(−0.1111111111111111)·(rVo·[19470] + [19434] + [19436] − rVo·[19472]) − K2·(−0.012345679012345678)·Bn·[19473] | column 113: dB
19475 = Sre·[19469] | column 113
19476 = Sim·[19471] | column 113
19477 = K·0.1111111111111111·(rVo·0.5·[19475] − [19427] + rVo·0.5·[19476] + [19428]) | column 113
19478 = K2·0.012345679012345678·An·[19473] | column 113
19479 = [19477] − [19478] | column 113: dA
19480 = [19401]·Sim | dV of column 119
19481 = [19400]·[19480] | row 328, column 119: reference-voltage term
19482 = Fg·Pref·[19396]·[19480] | column 119: P'
19483 = Sim·[19482] | column 119
19484 = Fd·Qref·[19394]·[19480] | column 119: Q'
19485 = K·(−0.1111111111111111)·(rVo·0.1111111111111111·[19483] + P − rVo·0.1111111111111111·Sre·[19484]) | column 119
19486 = K2·(−0.024691358024691357)·Bn·Sim | column 119
19487 = [19485] − [19486] | column 119: dB
19488 = (rVo·0.1111111111111111·Sre·[19482] + rVo·0.1111111111111111·Sim·[19484] + Q)·0.1111111111111111 | column 119
19489 = 0.024691358024691357·An·Sim | column 119
19490 = K·[19488] − K2·[19489] | column 119: dA
19491 = N·Z2im − M·Z2re | G of row 329
19492 = 0.16666666666666666·[19491]·[19402] | row 329, column 95: reference-voltage term
19493 = 0.16666666666666666·[19491]·[19423] | row 329, column 96: reference-voltage term
19494 = 0.16666666666666666·[19491]·[19440] | row 329, column 97: reference-voltage term
19495 = [19491]·[19454] | row 329, column 104: reference-voltage term
19496 = 0.16666666666666666·[19491]·[19467] | row 329, column 113: reference-voltage term
19497 = 0.037037037037037035·[19491]·[19480] | row 329, column 119: reference-voltage term
19498 = 0.5000000000000003·Zoim | current columns
19499 = 0.8660254037844383·Zoim − 0.5000000000000003·Zore − Zore | rows 330/331, columns 94/93: whole value
19500 = M·Zoim + N·Zore | G of row 330
19501 = [19500]·[19402] | row 330, column 95: reference-voltage term
19502 = [19500]·[19423] | row 330, column 96: reference-voltage term
19503 = 0.16666666666666666·[19500]·[19440] | row 330, column 97: reference-voltage term
19504 = 0.037037037037037035·[19500]·[19454] | row 330, column 104: reference-voltage term
19505 = 0.4999999999999997·Zoim | current columns
19506 = 0.8660254037844386·Zore | current columns
19507 = 0.16666666666666666·[19500]·[19467] | row 330, column 113: reference-voltage term
19508 = [19500]·[19480] | row 330, column 119: reference-voltage term
19509 = N·Zoim − M·Zore | G of row 331
19510 = 0.16666666666666666·[19509]·[19402] | row 331, column 95: reference-voltage term
19511 = 0.16666666666666666·[19509]·[19423] | row 331, column 96: reference-voltage term
19512 = [19509]·[19440] | row 331, column 97: reference-voltage term
19513 = [19509]·[19454] | row 331, column 104: reference-voltage term
19514 = [19509]·[19467] | row 331, column 113: reference-voltage term
19515 = 0.037037037037037035·[19509]·[19480] | row 331, column 119: reference-voltage term
"""

LINK75_HESPOD = """
19516 = 0.5000000000000003·w[2860] | 0.5000000000000003 Z2.re
19517 = 0.8660254037844384·w[2861] | 0.8660254037844384 Z2.im
19518 = [19516] − [19517] |
19519 = 0.4999999999999997·w[2860] | 0.4999999999999997 Z2.re
19520 = [19518] − [19519] | d of row 332
19521 = 0.3849001794597505·[1259]·[19520] + 0.3333333333333333·[1262]·w[2860] | G of row 332
19522 = 0.5·[19521]·[1265] | row 332, column 294: reference-voltage term
19523 = 0.4999999999999998·w[2861] − 0.8660254037844387·w[2860] | current piece
19524 = 0.5·[19521]·[1300] | row 332, column 296: reference-voltage term
19525 = 0.4999999999999998·w[2860] + 0.8660254037844387·w[2861] | current piece
19526 = 0.5·[19521]·[1322] | row 332, column 298: reference-voltage term
19527 = 0.5·[19521]·[1342] | row 332, column 299: reference-voltage term
19528 = [19521]·[1359] | row 332, column 300: reference-voltage term
19529 = 0.1111111111111111·[19521]·[1375] | row 332, column 302: reference-voltage term
19530 = 0.5000000000000003·w[2861] | 0.5000000000000003 Z2.im
19531 = 0.8660254037844384·w[2860] + [19530] |
19532 = 0.4999999999999997·w[2861] | 0.4999999999999997 Z2.im
19533 = [19531] − [19532] | d of row 333
19534 = 0.3849001794597505·[1259]·[19533] + 0.3333333333333333·[1262]·w[2861] | G of row 333
19535 = 0.5·[19534]·[1265] | row 333, column 294: reference-voltage term
19536 = 0.5·[19534]·[1300] | row 333, column 296: reference-voltage term
19537 = 0.5·[19534]·[1322] | row 333, column 298: reference-voltage term
19538 = 0.5·[19534]·[1342] | row 333, column 299: reference-voltage term
19539 = 0.1111111111111111·[19534]·[1359] | row 333, column 300: reference-voltage term
19540 = [19534]·[1375] | row 333, column 302: reference-voltage term
19541 = 0.3333333333333333·[1262]·w[2862] − 0.5773502691896257·[1259]·w[2862] | G of row 334
19542 = [19541]·[1265] | row 334, column 294: reference-voltage term
19543 = 0.5·[19541]·[1300] | row 334, column 296: reference-voltage term
19544 = 0.5·[19541]·[1322] | row 334, column 298: reference-voltage term
19545 = [19541]·[1342] | row 334, column 299: reference-voltage term
19546 = [19541]·[1359] | row 334, column 300: reference-voltage term
19547 = 0.1111111111111111·[19541]·[1375] | row 334, column 302: reference-voltage term
19548 = 0.3333333333333333·[1262]·w[2863] − 0.5773502691896257·[1259]·w[2863] | G of row 335
19549 = 0.5·[19548]·[1265] | row 335, column 294: reference-voltage term
19550 = [19548]·[1300] | row 335, column 296: reference-voltage term
19551 = [19548]·[1322] | row 335, column 298: reference-voltage term
19552 = 0.5·[19548]·[1342] | row 335, column 299: reference-voltage term
19553 = 0.1111111111111111·[19548]·[1359] | row 335, column 300: reference-voltage term
19554 = [19548]·[1375] | row 335, column 302: reference-voltage term
"""

# PELDSC_SM: 'cond' lines hold (value when the set-point is zero, otherwise).
LINK75_PELD = """
19555 = cond 1000000.0 ; 0.0 | weight of a machine current in the zero-set-point form
19556 = −1.0·[19555] |
19557 = [19555]·[3165] |
19558 = [19555]·[3177] |
19559 = [19555]·[3168] |
19560 = [19555]·[3180] |
19561 = [19555]·[3171] |
19562 = [19555]·[3163] |
19563 = cond 1.0 ; 0.0 | weight of the bus voltage in the zero-set-point form
19564 = [19563] + [19559] |
19565 = cond 0.0 ; −w[1652] | weight of I[1, 1].im in residual 339
19566 = cond 0.0 ; −w[1651] | weight of I[1, 1].re in residual 339
19567 = [19566]·[3165] |
19568 = [19565]·[3171] |
19569 = [19567] + [19561] + [19568] |
19570 = [19566]·[3177] |
19571 = [19565]·[3165] |
19572 = [19570] + [19557] + [19571] |
19573 = [19566]·[3168] + [19561] + [19565]·[3163] |
19574 = [19567] + [19562] + [19568] |
19575 = [19566]·[3180] + [19557] + [19565]·[3168] |
19576 = [19570] + [19559] + [19571] |
19577 = cond 0.0 ; −w[1654] | weight of I[2, 1].im in residual 340
19578 = cond 0.0 ; −w[1653] | weight of I[2, 1].re in residual 340
19579 = [19578]·[3165] |
19580 = [19577]·[3171] |
19581 = [19559] + [19579] + [19580] |
19582 = [19578]·[3177] |
19583 = [19577]·[3165] |
19584 = [19560] + [19582] + [19583] |
19585 = [19557] + [19579] + [19580] |
19586 = [19578]·[3168] + [19557] + [19577]·[3163] |
19587 = [19558] + [19582] + [19583] |
19588 = [19578]·[3180] + [19558] + [19577]·[3168] |
19589 = cond 0.0 ; −w[1655] | weight of I[3, 1].re in residual 341
19590 = cond 1000000.0 ; −w[1656] | weight of I[3, 1].im in residual 341
19591 = [19590]·[3163] + [19589]·[3168] |
19592 = [19590]·[3168] + [19589]·[3180] |
19593 = [19590]·[3171] + [19589]·[3165] |
19594 = [19590]·[3165] + [19589]·[3177] |
"""

LINK75_BALANCE = """
19595 = −1.0·[4691] | line N_KELS3_R_VEMS3_1: -(-Im Ym)
19596 = −0.16666666666666666·N·[19402] | row 342, column 95: reference-voltage term
19597 = −0.16666666666666666·N·[19423] | row 342, column 96: reference-voltage term
19598 = −1.0·[4694] | line N_KELS3_R_VEMS3_1: -Re Ym
19599 = −0.16666666666666666·N·[19440] | row 342, column 97: reference-voltage term
19600 = −1.0·[8932] | line N_KELS3_GURTES3_1: -(-Im Ym)
19601 = −1.0·[4686] | line N_KELS3_R_VEMS3_1: -Re Ys
19602 = −0.037037037037037035·N·[19454] | row 342, column 104: reference-voltage term
19603 = −1.0·[8925] | line N_KELS3_GURTES3_1: -Re Ym
19604 = −1.0·[8927] | line N_KELS3_GURTES3_1: -Re Ys
19605 = −0.16666666666666666·N·[19467] | row 342, column 113: reference-voltage term
19606 = −1.0·[4688] | line N_KELS3_R_VEMS3_1: -(-Im Ys)
19607 = −0.037037037037037035·N·[19480] | row 342, column 119: reference-voltage term
19608 = −1.0·[8930] | line N_KELS3_GURTES3_1: -(-Im Ys)
19609 = [19598] − [8925] | both lines: -Re Ym
19610 = M·[19402] | row 343, column 95: reference-voltage term
19611 = M·[19423] | row 343, column 96: reference-voltage term
19612 = −1.0·[4708] | line N_KELS3_R_VEMS3_1: -Im Ym
19613 = [19612] − [8940] | both lines: -Im Ym
19614 = M·[19440] | row 343, column 97: reference-voltage term
19615 = −1.0·[4702] | line N_KELS3_R_VEMS3_1: -Im Ys
19616 = [19615] − [8942] | both lines: -Im Ys
19617 = M·[19454] | row 343, column 104: reference-voltage term
19618 = −1.0·[8940] | line N_KELS3_GURTES3_1: -Im Ym
19619 = −1.0·[8942] | line N_KELS3_GURTES3_1: -Im Ys
19620 = M·[19467] | row 343, column 113: reference-voltage term
19621 = [19601] − [8927] | both lines: -Re Ys
19622 = M·[19480] | row 343, column 119: reference-voltage term
19623 = [19595] − [8932] | both lines: -(-Im Ym)
"""


def link75(L):
    block(L, LINK75_SWEEP, "")
    ks = "machine n_KELS3.N_KELSC_SM"
    L.cond(19387, "[850]", "0.0", "-1000000.0", ks + ": weight of a machine current in the zero-set-point form")
    L.cond(19388, "[850]", "0.0", "1.0", ks + ": weight of the bus voltage in the zero-set-point form")
    kd = "load n_KELS3.N_KELD"
    for line in LINK75_KELD.strip().splitlines():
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
    block(L, LINK75_HESPOD, "load hESPOS3.HESPOD")
    kp = "machine pELDUS3.PELDSC_SM"
    for line in LINK75_PELD.strip().splitlines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        k, formula = int(k), formula.strip()
        meaning = kp + (": " + meaning.strip() if meaning.strip() else ": line VELTUS3_PELDUS3_1 product")
        if formula.startswith("cond"):
            zero, other = [bare(x.strip()) for x in formula[4:].split(";")]
            L.cond(k, "[873]", other, zero, meaning)
        else:
            L.put(k, bare(formula), meaning)
    for line in LINK75_BALANCE.strip().splitlines():
        head, _, meaning = line.partition("|")
        k, _, formula = head.partition("=")
        L.put(int(k), keld(formula), "balance of N_KELS3: " + meaning.strip())


LINKS = {68: link68, 69: link69, 70: link70, 71: link71, 72: link72, 73: link73, 74: link74, 75: link75}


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
            e = stmts[k][0]
            if e[0] == 'raw':
                lines.extend(e[1])
            else:
                lines.append("    T[%d] = %s;" % (k, emit(e)))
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
    os.chdir(GENERATED)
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
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, "chunks_68_75.tsv"), "w") as f:
        f.write("index\tchunk\tmeaning\n")
        for k in sorted(L.stmts):
            c = (k - 874) // 250 + 1
            f.write("%d\t%d\t%s\n" % (k, c, L.stmts[k][1]))


if __name__ == "__main__":
    sys.exit(main())
