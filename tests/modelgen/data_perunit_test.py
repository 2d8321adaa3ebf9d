"""The shared library's data reader (places in its messages, byte for
byte), the per-unit quotients' C lines, the literals of a tree and the
sympy reading of calls."""
import os
import sys
import unittest

import sympy as sp

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "models", "generator"))
from modelgen import blocks, data, expr, perunit, symbolic  # noqa: E402


def file_lines(name):
    with open(os.path.join(ROOT, name)) as f:
        return f.read().split("\n")


class DataLines(unittest.TestCase):
    def assertAtTheirPlaces(self, name, placed):
        """Every (where, line) is the line of the file `name` that where
        names."""
        text = file_lines(name)
        for where, line in placed:
            file, number = where.rsplit(":", 1)
            self.assertEqual(file, name)
            self.assertEqual(text[int(number) - 1], line)

    def test_lines_with_their_places(self):
        name = "models/pelmarest/generator/data/system1_constants.txt"
        lines = list(data.lines(os.path.join(ROOT, name)))
        self.assertEqual(lines[0], (name + ":6", "AR = (-0.4999999999999998)"))
        self.assertAtTheirPlaces(name, lines)
        text = file_lines(name)
        notes = [t for t in text if t.startswith("#") or not t.strip()]
        self.assertEqual(len(lines) + len(notes), len(text))
        self.assertEqual(str(data.DataError(name + ":12", "not a literal")), name + ":12: not a literal")

    def test_blocks_keep_the_place_of_every_line(self):
        name = "models/oskaril/generator/jacobian/data/links_45.txt"
        for block in blocks.read_blocks(os.path.join(ROOT, name)).values():
            self.assertEqual(len(block.places), len(block.split("\n")))
            self.assertAtTheirPlaces(name, block.lines())


class Stops(unittest.TestCase):
    def test_stop_line_table(self):
        """Which errors are stops on data, and the one line each shows."""
        def locate(message):
            return "d.txt:7" if "T[5]" in message else None
        cases = [
            (data.DataError("d.txt:3", "no such row"), None, "d.txt:3: no such row"),
            (ValueError("d.txt:4: given twice"), None, "d.txt:4: given twice"),
            (ValueError("T[5] reads T[6]"), locate, "d.txt:7: T[5] reads T[6]"),
            (ValueError("T[5] reads T[6]"), None, None),
            (ValueError("row 42 has 8 entries"), locate, None),
            (KeyError("d.txt:4: x"), locate, None),
            (AssertionError("T[5]"), locate, None),
        ]
        for error, locator, want in cases:
            with self.subTest(error=error):
                self.assertEqual(data.stop_line(error, locator), want)


class PerUnit(unittest.TestCase):
    def test_factor_lines_table(self):
        cases = [
            (perunit.PerUnit(18, 12, 11, "1.0", "100000.0", "pQ_Load", "UB"), "KL", [
                "    if (dp[18] != 0.0) {",
                '        if (dp[11] * dp[11] == 0.0) divisionByZero("pQ_Load.SB", dp[12], "pQ_Load.UB^2", dp[11] * dp[11]);',
                "        factors.KL = dp[12] / (dp[11] * dp[11]);",
                "    } else {",
                "        factors.KL = 100000.0;",
                "    }"]),
            (perunit.PerUnit(53, 45, 44, "-10000.0", "-10000000.0", "transfo_400_158", "U2B"), "KN2", [
                "    if (dp[53] != 0.0) {",
                '        if (dp[44] * dp[44] == 0.0) divisionByZero("(-10000.0)*transfo_400_158.SB", '
                '(-10000.0) * dp[45], "transfo_400_158.U2B^2", dp[44] * dp[44]);',
                "        factors.KN2 = (-10000.0) * dp[45] / (dp[44] * dp[44]);",
                "    } else {",
                "        factors.KN2 = -10000000.0;",
                "    }"]),
        ]
        for quotient, name, lines in cases:
            with self.subTest(name=name):
                self.assertEqual(quotient.factor_lines(name), lines)


class Trees(unittest.TestCase):
    def test_literals_in_reading_order(self):
        tree = expr.parse("0.5*w3 - (2 + T9*0.5)/1.5e-05", fold_negative=False)
        self.assertEqual(list(expr.literals(tree)), ["0.5", "2", "0.5", "1.5e-05"])

    def test_calls_read_as_sympy_functions(self):
        x = sp.Symbol("x1")
        tree = expr.parse("cos(x1)*2 - sin(x1)", fold_negative=False)
        e = symbolic.to_sympy(tree, sp.Symbol, symbolic.literal)
        self.assertEqual(sp.diff(e, x), -2 * sp.sin(x) - sp.cos(x))
        with self.assertRaises(expr.NotationError):
            symbolic.to_sympy(expr.parse("tan(x1)"), sp.Symbol, symbolic.literal)


if __name__ == "__main__":
    unittest.main()
