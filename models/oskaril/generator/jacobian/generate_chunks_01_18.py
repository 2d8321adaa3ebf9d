#!/usr/bin/env python3
"""Writes links 1 to 18 of the network Jacobian chain (modelTemps[874] to
[5373]) as jacobianchunkNN.cpp, and the positions it chose into
generated/tables/chunks_01_18.tsv.

The statements are built by the modules links_01_04_12_18, links_06_08,
links_09_11, links_07_checks and links_05_06, each reading on from the one
before, the transcribed ones from data/links_01_18.txt; checks_09_11 holds
the last checks. Statements are written in the model's own notation (x for
products, (w[f] = 0 ? 0 : e) for a flag-guarded term) and printed as fully
parenthesised C++, so the left-to-right evaluation of every sum and product
is fixed. Groups given term by term are transcribed; the line groups given
by their pattern are derived and checked numerically against the real form
of Z*Y before anything is written, and a link with a temporary missing
stops the generator.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import chainlinks  # noqa: E402
import oskarilfiles  # noqa: E402
import datafiles  # noqa: E402
oskarilfiles.stops_in_one_line()

from links_01_04_12_18 import FIRST, SIZE, STYLE, positions, temps, texts, to_tree
from links_06_08 import (check_link_7_given, check_links_5_6_given, check_row_14_core, check_row_15_core,
                         check_row_16_tirkos)
from links_07_checks import (check_mokus_groups, check_row16_m_pairs, check_row17_m_pairs, check_v_columns,
                             check_v_phase2_columns)
from links_05_06 import check_link_8, check_row_17_tail, check_values, q_check_link_6, q_check_links_5_6
from checks_09_11 import check_link_10, check_link_11, check_links_9_10
from modelgen import cpp  # noqa: E402

# ---------------------------------------------------------------------------
# Output.

def statement_body(k):
    """T[k] = ...; a statement with powers or guarded divisions becomes a
    block that takes their operands into locals first (numerator or base
    before divisor or exponent), in the order the expression evaluates."""
    e = temps[k]
    calls = list(texts.get(k, ()))
    block = cpp.CheckedBlock(STYLE)

    def lift(node):
        kind = node[0]
        if kind in ('+', '-', '*', '/', 'pow'):
            a, b = lift(node[1]), lift(node[2])
            if kind in ('pow', '/'):
                first, second = calls.pop(0)
                return block.checked('pow' if kind == 'pow' else 'div', to_tree(a), first, to_tree(b), second)
            return (kind, a, b)
        if kind == 'neg':
            return ('neg', lift(node[1]))
        if kind == 'guard' and lift(node[2]) != node[2]:
            raise ValueError("T[%d]: a guarded power or division" % k)
        return node

    lifted = lift(e)
    if calls:
        raise ValueError("T[%d]: %d texts left over" % (k, len(calls)))
    return block.body(k, to_tree(lifted))


def main():
    check_values()
    check_link_8()
    check_row_17_tail()
    check_link_7_given()
    check_row16_m_pairs()
    check_row17_m_pairs()
    check_v_columns()
    check_mokus_groups()
    check_v_phase2_columns()
    check_row_15_core()
    check_row_14_core()
    check_links_5_6_given()
    q_check_links_5_6()
    q_check_link_6()
    check_row_16_tirkos()
    check_links_9_10()
    check_link_10()
    check_link_11()
    written = []
    for c in range(1, 19):
        lo, hi = cpp.chain_range(c)
        missing = [k for k in range(lo, hi + 1) if k not in temps]
        if missing:
            raise datafiles.missing(missing[0], 'link %d has no statement of T[%d]' % (c, missing[0]))
        body = []
        for k in range(lo, hi + 1):
            body += statement_body(k)
        chainlinks.write(c, lo, hi, body, __file__)
        written.append(c)
    rows = ['index\tchunk\tmeaning'] + ['%d\t%d\t%s' % (k, (k - FIRST) // SIZE + 1, meaning)
                                        for k, meaning in sorted(positions)]
    oskarilfiles.write(oskarilfiles.table("chunks_01_18.tsv"), '\n'.join(rows) + '\n', __file__)
    print('wrote links', ', '.join(map(str, written)))


if __name__ == '__main__':
    sys.exit(main())
