"""The shared generator library (models/generator/modelgen) on its own:
how the notation reads, how trees print as C++, the checked-call blocks
and where the generated files are. The regeneration test shows that the
generators' files come out unchanged; this says which reading or printing
rule broke when they do not."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "models", "generator"))
from modelgen import cpp, expr, paths, tokens  # noqa: E402

W3, W5, T9 = ("w", 3), ("w", 5), ("t", 9)
ZERO = ("num", "0.0")


class Reading(unittest.TestCase):
    def test_notation_table(self):
        implicit = {"implicit_product": True}
        cases = [
            ("w[3] + T[9] * w[5]", {}, ("+", W3, ("*", T9, W5))),
            ("w[3] - T[9] - w[5]", {}, ("-", ("-", W3, T9), W5)),
            ("-0.5 * w[3]", {}, ("*", ("num", "-0.5"), W3)),
            ("-(w[3])", {}, ("neg", W3)),
            ("-0.5 * w[3]", {"fold_negative": False}, ("*", ("neg", ("num", "0.5")), W3)),
            ("(-2.0) * w[3]", {"fold_negative": "parenthesised"}, ("*", ("num", "-2.0"), W3)),
            ("w[3] × t[9] − w[5]", {}, ("-", ("*", W3, T9), W5)),
            ("w[3] · [9]", {}, ("*", W3, T9)),
            ("(w[3] 0.5) [9]", implicit, ("*", ("*", W3, ("num", "0.5")), T9)),
            ("(w[3] == 0.0 ? 0.0 : w[5])", {}, ("cond", W3, ZERO, ZERO, W5)),
            ("(if 0.0 == w[3] then w[5] else T[9])", {}, ("cond", ZERO, W3, W5, T9)),
            ("pow(w[3], 2, \"a\", \"b\")", {}, ("call", "pow", (W3, ("num", "2"), ("str", "a"), ("str", "b")))),
            ("Xs * w[3]", {"names": {"Xs": W5}}, ("*", W5, W3)),
            ("dp[4] / v7", {}, ("/", ("dp", 4), ("name", "v7"))),
        ]
        for text, options, tree in cases:
            with self.subTest(text=text, options=options):
                self.assertEqual(expr.parse(text, **options), tree)

    def test_errors_name_the_place(self):
        cases = [
            ("w[3] $ 2", {}, "cannot read 'w[3] $ 2' at 4"),
            ("w[3] + ", {}, "unexpected end in 'w[3] + '"),
            ("(w[3] + 2", {}, "expected ')' at the end in '(w[3] + 2'"),
            ("(w[3] + 2 ? 1", {}, "expected ')' before '? 1' in '(w[3] + 2 ? 1'"),
            ("w[3] w[5]", {}, "trailing 'w[5]' in 'w[3] w[5]'"),
            ("w[3] * )", {}, "unexpected ')' in 'w[3] * )'"),
            ("-2.0 * w[3]", {"fold_negative": "parenthesised"}, "bare negative constant in '-2.0 * w[3]'"),
        ]
        for text, options, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(tokens.NotationError) as caught:
                    expr.parse(text, **options)
                self.assertEqual(str(caught.exception), message)

    def test_switched_terms_in_either_writing(self):
        for text in ("(w[3] = 0 ? 0 : w[5])", "(w[3] == 0.0 ? 0.0 : w[5])"):
            self.assertEqual(expr.switched(expr.parse(text)), (W3, W5))
        self.assertIsNone(expr.switched(expr.parse("(w[3] == 0.0 ? 1.0 : w[5])")))

    def test_value_and_reads(self):
        tree = expr.parse("(w[1] == 0.0 ? 0.0 : T[2] * w[3]) - T[2] / 4")
        self.assertEqual(list(expr.reads(tree, "t")), [2, 2])
        self.assertEqual(list(expr.reads(tree, "w")), [1, 3])
        self.assertEqual(expr.evaluate(tree, {1: 1.0, 3: 3.0}, {2: 2.0}), 5.5)
        self.assertEqual(expr.evaluate(tree, {1: 0.0, 3: 3.0}, {2: 2.0}), -0.5)

    def test_bare_indices_and_names(self):
        self.assertEqual(tokens.bare_indices("12 + w[40] * 3 - 0.25 * 345"), "[12] + w[40] * 3 - 0.25 * [345]")
        self.assertEqual(tokens.substitute('Xs iD + pow(r, 2, "Xs")', {"Xs": "w[5]", "iD": "[7] [8]"}),
                         'w[5] ([7] [8]) + pow(r, 2, "Xs")')


class Printing(unittest.TestCase):
    def test_styles_table(self):
        sum_ = ("+", W3, ("*", ("num", "-0.5"), T9))
        neg = ("neg", ("+", W3, W5))
        sw = ("cond", W3, ZERO, ZERO, ("+", W5, T9))
        cases = [
            (sum_, cpp.Style(), "w[3] + (-0.5 * T[9])"),
            (sum_, cpp.Style(negative_literal="grouped"), "w[3] + ((-0.5) * T[9])"),
            (sum_, cpp.Style(negative_literal="grouped-unless-leading"), "w[3] + (-0.5 * T[9])"),
            (("*", T9, ("num", "-0.5")), cpp.Style(negative_literal="grouped-unless-leading"), "T[9] * (-0.5)"),
            (("*", ("num", "3"), W3), cpp.Style(integers="double"), "3.0 * w[3]"),
            (neg, cpp.Style(negation="bare"), "-(w[3] + w[5])"),
            (("neg", W3), cpp.Style(negation="grouped"), "-(w[3])"),
            (("*", ("neg", W3), W5), cpp.Style(negation="wrapped"), "(-w[3]) * w[5]"),
            (sw, cpp.Style(switch="grouped-term"), "(w[3] == 0.0 ? 0.0 : (w[5] + T[9]))"),
            (sw, cpp.Style(switch="operand"), "(w[3] == 0.0 ? 0.0 : (w[5] + T[9]))"),
            (("cond", W3, ZERO, ZERO, W5), cpp.Style(switch="grouped-term"), "(w[3] == 0.0 ? 0.0 : (w[5]))"),
            (sw, cpp.Style(outer_condition=False), "w[3] == 0.0 ? 0.0 : (w[5] + T[9])"),
            (("-", ("-", W3, W5), ("-", T9, W3)), cpp.Style(), "(w[3] - w[5]) - (T[9] - w[3])"),
        ]
        for tree, style, text in cases:
            with self.subTest(text=text):
                self.assertEqual(cpp.expression(tree, style), text)

    def test_checked_block(self):
        block = cpp.CheckedBlock()
        p = block.checked("pow", W3, 'x.a "1"', ("num", "0.5"), "0.5")
        q = block.checked("div", T9, "n", W5, "d")
        self.assertEqual(block.statement(874, ("*", p, q)), [
            "    {",
            "        const double a1 = w[3];",
            "        const double b2 = 0.5;",
            '        const double p3 = checkedPower("x.a \\"1\\"", a1, "0.5", b2);',
            "        const double a4 = T[9];",
            "        const double b5 = w[5];",
            '        const double q6 = checkedDivision(a4, "n", b5, "d");',
            "        T[874] = p3 * q6;",
            "    }"])
        self.assertEqual(cpp.CheckedBlock().statement(875, W3), ["    T[875] = w[3];"])

    def test_chunk_file_calls_the_next_link(self):
        first, last = cpp.chain_range(75)
        self.assertEqual((first, last), (19374, 19623))
        text = cpp.chunk_source("generate_x.py", 75, first, last, ["    T[19374] = w[1];"])
        self.assertTrue(text.startswith("// Generated by generate_x.py: link 75 of the network Jacobian\n"))
        self.assertIn("    return chainResult(oskarilJacobianAssembly(OSKARIL_CHAIN_ARGUMENTS));\n}\n", text)


class Paths(unittest.TestCase):
    def test_every_link_and_table_where_paths_says(self):
        for link in range(1, 76):
            self.assertTrue(os.path.isfile(paths.chunk_file(link)), link)
        for name in ("oskarilnetworkequations.h", "oskarilnetworkdata.cpp"):
            self.assertTrue(os.path.isfile(paths.oskaril_generated(name)), name)
        self.assertTrue(os.path.isfile(paths.jacobian_data("links_50_67.txt")))
        self.assertTrue(os.path.isfile(paths.jacobian_generated("jacobianassembly.cpp")))


if __name__ == "__main__":
    unittest.main()
