#!/usr/bin/env python3
"""Census of links 37 to 49 of the network Jacobian chain: reads the
generated chunk sources and checks each against its expected make-up
(stores, slots and temporaries read, switch tests, calls, fixed statements)
and, for the line runs, the exact partial derivatives of the series-branch
equations that the position table claims for the temporaries (evaluated in
IEEE double on random line data, against the complex-matrix rule).

Usage: census_37_49.py <models/oskaril/jacobian folder>; exit 0 = pass.
"""
import cmath
import os
import random
import re
import sys

# Links not generated yet: pass-through links with no stores.
PENDING = {44}

EXPECTED = {
    37: {
        'w': set([910] + list(range(934, 942)) + [948] + list(range(972, 980)) +
                 [986] + list(range(1010, 1018))),
        'earlier': {462, 9165, 9174, 9224, 9283, 9297, 9311, 9312, 9340, 9347, 9349,
                    9355, 9360, 9365, 9373, 9379, 9386, 9392, 9400, 9462, 9466, 9498,
                    9510, 9524, 9526, 9528, 9530, 9738, 9741, 9744, 9747, 9820, 9868,
                    9871},
        'torn': {462},
        'flags': {910, 948, 986},
        'power': 0,
        'division': 0,
        # The runs' make-up: (first, last, negations, switched values,
        # products, switched six-product sums, signed sums, other statements)
        'runs': [
            (9886, 9987, 2, 6, 24, 13, 57, 0),
            (9988, 10092, 2, 6, 24, 13, 56, 4),
        ],
        'spots': {
            9874: "(((((T[462] * T[9297]) * 0.1111111111111111) * T[9868]) * T[9340]) + T[9871]) + ((6.0000000000000036 * T[9820]) * T[9347])",
            9875: "(((((T[9874] - T[9355]) - T[9360]) + T[9738]) - T[9510]) - T[9165]) - T[9498]",
            9876: "-1.0 * T[9312]",
            9877: "T[9876] - T[9530]",
            9878: "-1.0 * T[9349]",
            9879: "T[9878] - T[9526]",
            9880: "(((((T[462] * T[9297]) * 0.5) * T[9868]) * T[9365]) + T[9879]) + ((6.0000000000000036 * T[9820]) * T[9373])",
            9882: "(((((T[462] * T[9297]) * 0.1111111111111111) * T[9868]) * T[9379]) + T[9877]) + ((6.0000000000000036 * T[9820]) * T[9386])",
            9884: "(((((T[462] * T[9297]) * 0.5) * T[9868]) * T[9392]) + T[9877]) + ((6.0000000000000036 * T[9820]) * T[9400])",
            9886: "-1.0 * w[937]",
            9887: "(w[910] == 0.0 ? 0.0 : w[940])",
            9888: "w[937] * T[9887]",
            9889: "(w[910] == 0.0 ? 0.0 : -w[939])",
            9897: "((((T[9888] - T[9890]) - T[9892]) + T[9894]) - T[9895]) + T[9896]",
            9898: "(w[910] == 0.0 ? 0.0 : ((((((w[934] * w[941]) + (w[935] * w[940])) + (w[936] * w[941])) + (w[937] * w[940])) + (w[936] * w[939])) + (w[937] * w[938])))",
            9914: "((((T[9888] - T[9892]) - T[9892]) + T[9888]) - T[9912]) + T[9913]",
            9988: "-1.0 * w[975]",
            9989: "-1.0 * w[973]",
            9990: "(w[948] == 0.0 ? 0.0 : w[976])",
            10059: "T[10009] - (2.0 * T[10010])",
            10062: "2.0 * T[9999]",
            10069: "-2.0 * T[9998]",
            10072: "(-2.0 * T[10034]) - T[10010]",
            10093: "-1.0 * w[1011]",
            10094: "-1.0 * w[1013]",
            10095: "(w[986] == 0.0 ? 0.0 : w[1016])",
            # Products and the partial sum that link 38 goes on from.
            10098: "w[1012] * T[10097]",
            10105: "w[1013] * T[10095]",
            10116: "w[1011] * T[10100]",
            10123: "T[10116] - T[10098]",
        },
        # Switched shunt values that later links and the machine rows read
        # by index: index -> (switch slot, value text)
        'switched': {
            9887: (910, "w[940]"), 9889: (910, "-w[939]"), 9891: (910, "-w[941]"),
            9893: (910, "w[938]"), 9899: (910, "w[939]"), 9904: (910, "w[941]"),
            9990: (948, "w[976]"), 9992: (948, "-w[979]"), 9994: (948, "-w[977]"),
            9997: (948, "w[978]"), 10003: (948, "w[977]"), 10008: (948, "w[979]"),
            10095: (986, "w[1016]"), 10097: (986, "-w[1017]"), 10100: (986, "w[1014]"),
            10102: (986, "-w[1015]"), 10111: (986, "w[1017]"), 10118: (986, "w[1015]"),
        },
    },
}

EXPECTED[38] = {
    'w': set([986] + list(range(1010, 1018)) + list(range(1048, 1052))),
    'earlier': set([216, 246, 276, 4987, 4989, 4991, 4994, 5000, 5006, 5088, 5090, 5092, 5096,
                    5099, 5101, 5117, 5119, 5379, 5383] +
                   [5128, 5129, 5132, 5134, 5146, 5152, 5154, 5156, 5158, 5160, 5165, 5167,
                    5178, 5179, 5182, 5184, 5196, 5202, 5206, 5213, 5217, 5222, 5232, 5238,
                    5242, 5252, 5258, 5263, 5271, 5275, 5278, 5282, 5286, 5294, 5298, 5301,
                    5308, 5312, 5319, 5326, 5330, 5333, 5336, 5358, 5365, 5368, 5371] +
                   [8192, 8193, 8196, 8199, 8209, 8214, 8216, 8218, 8221, 8224, 8227, 8236,
                    8241, 8246, 8251, 8256, 8263, 8266, 8271, 8278, 8281, 8284, 8291, 8294] +
                   [10096, 10097, 10098] + list(range(10100, 10106)) + [10111, 10112, 10113] +
                   list(range(10115, 10120)) + [10122, 10123]),
    'torn': {216, 246, 276},
    'flags': {986},
    'power': 0,
    'division': 0,
    'runs': [],
    'spots': {
        10124: "w[1010] * T[10102]",
        10125: "(((T[10123] + T[10105]) - T[10098]) - T[10124]) + T[10105]",
        10210: "-1.0 * w[1051]", 10211: "-1.0 * w[1050]", 10212: "-1.0 * w[1048]",
        10213: "-1.0 * w[1049]",
        10214: "0.8660254037844386 * w[1049]",
        10215: "T[10214] + w[1050]",
        10216: "(2.000000000000001 * T[10215]) + w[1048]",
        10217: "0.8660254037844383 * w[1049]",
        10218: "((-1.000000000000001 * T[10215]) - T[10217]) + w[1050]",
        10219: "0.8660254037844383 * w[1048]",
        10220: "0.5000000000000003 * w[1049]",
        10221: "0.8660254037844386 * w[1048]",
        10222: "w[1051] - T[10221]",
        10223: "0.4999999999999997 * w[1049]",
        10224: "((1.7320508075688776 * T[10215]) - w[1051]) - T[10220]",
        10225: "((-1.7320508075688783 * T[10215]) - T[10223]) - w[1051]",
        10226: "w[1051] * T[5088]",
        10229: "(T[10226] + T[10227]) - T[10228]",
        10251: "((0.3333333333333333 * T[5128]) * w[1049]) - ((0.6666666666666671 * T[5129]) * T[10215])",
        10252: "(((((T[246] * T[5134]) * 0.5) * T[10251]) * T[5132]) + T[10250]) + ((6.0000000000000036 * T[10215]) * T[5146])",
        10259: "(((((T[10252] - T[10253]) + T[10254]) + T[10255]) - T[10256]) - T[10257]) - T[10258]",
        10266: "((0.3333333333333333 * T[5178]) * w[1049]) - ((0.6666666666666671 * T[5179]) * T[10215])",
        10310: "((0.3333333333333333 * T[8192]) * w[1049]) - ((0.6666666666666671 * T[8193]) * T[10215])",
        10311: "T[10310] * T[8196]",
        10312: "(((((T[216] * T[8199]) * 0.5) * T[10311]) + T[10249]) + ((6.0000000000000036 * T[10215]) * T[8209])) - ((3.0 * w[1049]) * T[8214])",
        10372: "(((((T[246] * T[5134]) * 0.5) * T[10251]) * T[5371]) + T[10303]) + ((6.0000000000000036 * T[10215]) * T[5379])",
        10373: "(3.0 * w[1049]) * T[5383]",
    },
    'switched': {},
}

# The model's operand texts of the ZAVUNS3 load block, as stored.
ZAVUNS3_TEXTS = {
    'A': '((0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].im+0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].re-0.4999999999999998*network_QBX.ZAVU...',
    'beta': 'zAVUNS3.ZAVUND.pQ_Load_base.beta-1.0',
    'alpha': 'zAVUNS3.ZAVUND.pQ_Load_base.alpha-1.0',
    'B': '(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].im+0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].re-0.4999999999999998*network_QBX.ZAVUN...',
    'vo2': 'zAVUNS3.ZAVUND.pQ_Load_base.Vo^2',
    'num': '0.012345679012345678*((zAVUNS3.ZAVUND.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re))^2+(0.3333333333333333*(network_QBX.ZAVUNS3.V[1, 1].im+0.8660254037844387*network...',
    'd2': '(0.1111111111111111*((network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.8660254037844384*network_QBX.ZAVUNS3.V[3, 1].im-0.5000000000000003*network_QBX.ZAVUNS3.V[3, 1].re)*(network_QBX.ZAVUNS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.ZAVUNS3.V[2, 1].re-0.8660254037844387*network_QBX.ZAVUNS3.V[2, 1].im+0.866...',
}

EXPECTED[39] = {
    'w': set([1024] + list(range(1048, 1056)) + [1851, 1852, 1859, 1860, 1875]),
    'earlier': None,
    # what the link may read of the earlier ones, by producer
    'earlierBelow': {
        (12, 873): set([216, 246, 276] + list(range(289, 307)) + [442]),
        (4874, 5123): {5092, 5096, 5099, 5101, 5117, 5119},
        (5124, 5373): set(range(5128, 5331)),
        (5374, 5623): {5387, 5395, 5399},
        (8124, 8373): {8199, 8311, 8318, 8321},
        (9874, 10123): {9990, 9992, 9994, 9997, 10003, 10008},
        (10124, 10373): set(range(10215, 10374)),
    },
    'torn': {216, 246, 276, 289, 292, 293, 294, 295, 296, 297, 299, 300, 302, 305, 306, 442},
    'flags': {1024},
    'power': 3,
    'division': 3,
    'runs': [],
    'spots': {
        10376: "(((((T[246] * T[5134]) * 0.5) * T[10251]) * T[5387]) + T[10375]) + ((6.0000000000000036 * T[10215]) * T[5395])",
        10379: "T[10310] * T[8311]",
        10383: "CHECK|pow|T[294]|%s|w[1852] - 1.0|%s|w[1852]" % (ZAVUNS3_TEXTS['A'], ZAVUNS3_TEXTS['beta']),
        10384: "(w[1860] * T[10383]) * w[1875]",
        10385: "T[299] * T[10384]",
        10386: "CHECK|pow|T[294]|%s|w[1851] - 1.0|%s|w[1851]" % (ZAVUNS3_TEXTS['A'], ZAVUNS3_TEXTS['alpha']),
        10387: "(w[1859] * T[10386]) * w[1875]",
        10388: "T[296] * T[10387]",
        10389: "(T[289] * T[10385]) - (T[292] * T[10388])",
        10390: "(T[289] * T[10388]) + (T[292] * T[10385])",
        10391: "(T[10389] * w[1049]) + (T[10390] * w[1048])",
        10392: "CHECK|pow|T[293]|%s|-0.5|-0.5|" % ZAVUNS3_TEXTS['B'],
        10393: "((0.19245008972987515 * T[289]) - (0.11111111111111117 * T[292])) * T[10392]",
        10394: "T[10391] * T[10393]",
        10395: "w[1875] * w[1875]",
        10396: "CHECK|div|1.0|1.0|T[10395]|%s|" % ZAVUNS3_TEXTS['vo2'],
        10397: "((T[296] * w[1859]) * T[10386]) * T[10393]",
        10398: "T[289] * T[10397]",
        10399: "0.8660254037844384 * T[297]",
        10400: "((T[299] * w[1860]) * T[10383]) * T[10393]",
        10401: "T[292] * T[10400]",
        10402: "0.5000000000000003 * T[300]",
        10403: "(T[306] * 0.1111111111111111) * (((((T[295] * 0.5) * T[10398]) + T[10399]) + ((T[295] * 0.5) * T[10401])) - T[10402])",
        10404: "(1.7320508075688767 * T[289]) - (1.0000000000000007 * T[292])",
        10405: "T[305] * T[305]",
        10406: "CHECK|div|(0.012345679012345678 * T[302]) * T[10404]|%s|T[10405]|%s|" % (ZAVUNS3_TEXTS['num'], ZAVUNS3_TEXTS['d2']),
        10407: "CHECK|div|1.0|1.0|T[10405]|%s|" % ZAVUNS3_TEXTS['d2'],
        10408: "T[10403] - T[10406]",
        10409: "w[1048] * T[9992]",
        10410: "(((((T[306] * T[10396]) * 0.16666666666666666) * T[10394]) - ((3.0 * w[1048]) * T[10408])) - T[10409]) - T[10332]",
        10427: "((T[295] * 0.5) * T[292]) * T[10397]",
        10428: "0.5000000000000003 * T[297]",
        10429: "((T[295] * 0.5) * T[289]) * T[10400]",
        10430: "0.8660254037844384 * T[300]",
        10431: "((T[306] * -0.1111111111111111) * ((T[10427] - T[10428]) - (T[10429] + T[10430]))) - (((T[10407] * -0.012345679012345678) * T[442]) * T[10404])",
        10436: "(w[1024] == 0.0 ? 0.0 : ((((((w[1048] * w[1055]) + (w[1049] * w[1054])) + (w[1050] * w[1053])) + (w[1051] * w[1052])) + (w[1050] * w[1055])) + (w[1051] * w[1054])))",
        10507: "(3.0 * w[1049]) * T[10506]",
        10551: "(w[1024] == 0.0 ? 0.0 : ((((((w[1049] * w[1055]) - (w[1048] * w[1054])) + (w[1051] * w[1055])) - (w[1050] * w[1054])) + (w[1051] * w[1053])) - (w[1050] * w[1052])))",
        10560: "(2.000000000000001 * T[10222]) + w[1049]",
        10561: "(T[10219] - (1.000000000000001 * T[10222])) + w[1051]",
        10562: "0.5000000000000003 * w[1048]",
        10563: "0.4999999999999997 * w[1048]",
        10564: "((1.7320508075688776 * T[10222]) + w[1050]) + T[10562]",
        10565: "(T[10563] - (1.7320508075688783 * T[10222])) + w[1050]",
        10566: "-1.0 * T[10238]",
        10581: "((-0.3333333333333333 * T[5128]) * w[1048]) - ((0.6666666666666671 * T[5129]) * T[10222])",
        10590: "((-0.3333333333333333 * T[5178]) * w[1048]) - ((0.6666666666666671 * T[5179]) * T[10222])",
        10622: "(((((T[246] * T[5134]) * 0.1111111111111111) * T[10581]) * T[5319]) + T[10621]) + ((6.0000000000000036 * T[10222]) * T[5326])",
        10623: "(3.0 * w[1048]) * T[5330]",
    },
    'switched': {10412: (1024, "-w[1053]"), 10420: (1024, "-w[1055]"), 10422: (1024, "w[1054]"),
                 10425: (1024, "w[1052]"), 10458: (1024, "w[1055]"), 10461: (1024, "w[1053]")},
}

EXPECTED[40] = {
    'w': set([1024] + list(range(1048, 1056))),
    'earlier': None,
    'earlierBelow': {
        (12, 873): {216, 246, 276, 306},
        (4874, 5123): {4987, 4989, 4991, 4994, 5000, 5006, 5088, 5090, 5092, 5096, 5099, 5101, 5117, 5119},
        (5124, 5373): set(range(5128, 5372)),
        (5374, 5623): {5379, 5383, 5387, 5395, 5399},
        (8124, 8373): set(range(8192, 8322)),
        (9874, 10123): {9990, 9992, 9994, 9997, 10003, 10008},
        (10124, 10373): set(range(10215, 10374)),
        (10374, 10623): set(range(10374, 10624)),
    },
    'torn': {216, 246, 276, 306},
    'flags': {1024},
    'power': 0,
    'division': 0,
    'runs': [],
    'spots': {
        10624: "w[1051] * T[5333]",
        10627: "((-0.3333333333333333 * T[8192]) * w[1048]) - ((0.6666666666666671 * T[8193]) * T[10222])",
        10663: "(3.0 * w[1048]) * T[5368]",
        10675: "(T[10389] * w[1048]) - (T[10390] * w[1049])",
        10676: "T[10675] * T[10393]",
        10730: "(w[1024] == 0.0 ? 0.0 : -((((((w[1048] * w[1055]) + (w[1049] * w[1054])) + (w[1050] * w[1055])) + (w[1051] * w[1054])) + (w[1050] * w[1053])) + (w[1051] * w[1052])))",
        10733: "(w[1024] == 0.0 ? 0.0 : -((((((w[1048] * w[1053]) + (w[1049] * w[1052])) + (w[1050] * w[1055])) + (w[1051] * w[1054])) + (w[1050] * w[1055])) + (w[1051] * w[1054])))",
        10738: "(w[1024] == 0.0 ? 0.0 : -((((((w[1048] * w[1055]) + (w[1049] * w[1054])) + (w[1050] * w[1053])) + (w[1051] * w[1052])) + (w[1050] * w[1055])) + (w[1051] * w[1054])))",
        10739: "0.8660254037844386 * w[1051]",
        10740: "T[10739] + w[1048]",
        10741: "(2.000000000000001 * T[10740]) + w[1050]",
        10742: "0.8660254037844383 * w[1051]",
        10743: "((-1.000000000000001 * T[10740]) - T[10742]) + w[1050]",
        10744: "0.8660254037844383 * w[1050]",
        10745: "0.5000000000000003 * w[1051]",
        10746: "0.8660254037844386 * w[1050]",
        10747: "w[1049] - T[10746]",
        10748: "0.4999999999999997 * w[1051]",
        10749: "((1.7320508075688776 * T[10740]) - w[1051]) - T[10745]",
        10750: "((-1.7320508075688783 * T[10740]) - T[10748]) - w[1049]",
        10753: "(0.3333333333333333 * T[5128]) * w[1051]",
        10754: "T[10753] - ((0.6666666666666671 * T[5129]) * T[10740])",
        10758: "(0.3333333333333333 * T[5178]) * w[1051]",
        10759: "T[10758] - ((0.6666666666666671 * T[5179]) * T[10740])",
        10784: "(0.3333333333333333 * T[8192]) * w[1051]",
        10785: "T[10784] - ((0.6666666666666671 * T[8193]) * T[10740])",
        10786: "T[10785] * T[8196]",
        10787: "(3.0 * w[1051]) * T[8214]",
        10788: "(((((T[216] * T[8199]) * 0.5) * T[10786]) + T[10249]) + ((6.0000000000000036 * T[10740]) * T[8209])) - T[10787]",
        10825: "(T[10389] * w[1051]) + (T[10390] * w[1050])",
    },
    'switched': {},
}

EXPECTED[41] = {
    'w': set([1024] + list(range(1048, 1056))),
    'earlier': None,
    'earlierBelow': {
        (12, 873): {216, 246, 276, 306},
        (4874, 5123): {4987, 4989, 4991, 4994, 5000, 5006, 5088, 5090, 5092, 5096, 5099, 5101, 5117, 5119},
        (5124, 5373): set(range(5128, 5372)),
        (5374, 5623): {5379, 5383, 5387, 5395, 5399},
        (8124, 8373): set(range(8192, 8322)),
        (9874, 10123): {9990, 9992, 9994, 9997, 10003, 10008},
        (10124, 10873): set(range(10124, 10874)),
    },
    'torn': {216, 246, 276, 306},
    'flags': {1024},
    'power': 0,
    'division': 0,
    'runs': [],
    'spots': {
        10883: "(2.000000000000001 * T[10747]) + w[1051]",
        10884: "(T[10744] - (1.000000000000001 * T[10747])) + w[1051]",
        10885: "0.5000000000000003 * w[1050]",
        10886: "-0.8660254037844386 * w[1051]",
        10887: "0.4999999999999997 * w[1050]",
        10888: "((1.7320508075688776 * T[10747]) + w[1050]) + T[10885]",
        10889: "(T[10887] - (1.7320508075688783 * T[10747])) + w[1048]",
        10890: "(-0.3333333333333333 * T[5128]) * w[1050]",
        10891: "T[10890] - ((0.6666666666666671 * T[5129]) * T[10747])",
        10895: "(-0.3333333333333333 * T[5178]) * w[1050]",
        10896: "T[10895] - ((0.6666666666666671 * T[5179]) * T[10747])",
        10921: "(-0.3333333333333333 * T[8192]) * w[1050]",
        10922: "T[10921] - ((0.6666666666666671 * T[8193]) * T[10747])",
        10956: "(T[10389] * w[1050]) - (T[10390] * w[1051])",
        11014: "T[10739] + w[1050]",
        11015: "(2.000000000000001 * T[11014]) + w[1050]",
        11016: "((-1.000000000000001 * T[11014]) - T[10742]) + w[1048]",
        11017: "w[1051] - T[10746]",
        11018: "((1.7320508075688776 * T[11014]) - w[1049]) - T[10745]",
        11019: "((-1.7320508075688783 * T[11014]) - T[10748]) - w[1051]",
        11020: "T[10753] - ((0.6666666666666671 * T[5129]) * T[11014])",
        11023: "T[10758] - ((0.6666666666666671 * T[5179]) * T[11014])",
        11044: "T[10784] - ((0.6666666666666671 * T[8193]) * T[11014])",
        11078: "(w[1024] == 0.0 ? 0.0 : ((((((w[1050] * w[1055]) + (w[1051] * w[1054])) + (w[1050] * w[1053])) + (w[1051] * w[1052])) + (w[1048] * w[1055])) + (w[1049] * w[1054])))",
        11095: "(w[1024] == 0.0 ? 0.0 : (((((w[1051] * w[1055]) - (w[1050] * w[1054])) * 2.0) + (w[1049] * w[1053])) - (w[1048] * w[1052])))",
        11096: "(w[1024] == 0.0 ? 0.0 : ((((((w[1051] * w[1053]) - (w[1050] * w[1052])) + (w[1051] * w[1055])) - (w[1050] * w[1054])) + (w[1049] * w[1055])) - (w[1048] * w[1054])))",
        11097: "(2.000000000000001 * T[11017]) + w[1051]",
        11098: "(T[10744] - (1.000000000000001 * T[11017])) + w[1049]",
        11099: "((1.7320508075688776 * T[11017]) + w[1048]) + T[10885]",
        11100: "(T[10887] - (1.7320508075688783 * T[11017])) + w[1050]",
    },
    'switched': {},
}

EXPECTED[42] = {
    'w': set([440, 441, 442, 443, 1024] + list(range(1048, 1056)) + [1062] + list(range(1086, 1094)) +
             list(range(1124, 1128))),
    'earlier': None,
    'earlierBelow': {
        (12, 873): {216, 246, 276, 306},
        (874, 1123): {1074, 1076, 1078, 1081, 1083, 1086, 1088, 1090, 1092, 1094, 1097, 1100, 1111,
                      1113, 1115, 1117, 1120, 1123},
        (4874, 5123): {4987, 4989, 4991, 4994, 5000, 5006, 5088, 5090, 5092, 5096, 5099, 5101, 5117, 5119},
        (5124, 5373): set(range(5128, 5372)),
        (5374, 5623): {5379, 5383, 5387, 5395, 5399},
        (8124, 8373): set(range(8192, 8322)),
        (9874, 10123): {9990, 9992, 9994, 9997, 10003, 10008},
        (10124, 11123): set(range(10124, 11124)),
    },
    'torn': {216, 246, 276, 306},
    'flags': {1024, 1062},
    'power': 0,
    'division': 0,
    'runs': [(11174, 11269, 2, 6, 24, 13, 51, 0)],
    'spots': {
        11129: "T[10921] - ((0.6666666666666671 * T[8193]) * T[11017])",
        11172: "(w[1024] == 0.0 ? 0.0 : -((((((w[1050] * w[1053]) + (w[1051] * w[1052])) + (w[1050] * w[1055])) + (w[1051] * w[1054])) + (w[1048] * w[1055])) + (w[1049] * w[1054])))",
        11174: "-1.0 * w[1087]", 11175: "-1.0 * w[1089]",
        11176: "(w[1062] == 0.0 ? 0.0 : w[1090])", 11178: "(w[1062] == 0.0 ? 0.0 : -w[1091])",
        11181: "(w[1062] == 0.0 ? 0.0 : -w[1093])", 11183: "(w[1062] == 0.0 ? 0.0 : w[1092])",
        11191: "(w[1062] == 0.0 ? 0.0 : w[1091])", 11196: "(w[1062] == 0.0 ? 0.0 : w[1093])",
        11180: "T[11177] - T[11179]",
        11187: "(((T[11180] - T[11182]) + T[11184]) + T[11185]) - T[11186]",
        11204: "w[1086] * T[11176]", 11216: "w[1089] * T[11181]",
        11258: "(w[1062] == 0.0 ? 0.0 : (((((w[1089] * w[1093]) - (w[1088] * w[1092])) * 2.0) + (w[1087] * w[1091])) - (w[1086] * w[1090])))",
        11270: "-1.0 * w[1127]", 11271: "-1.0 * w[1126]", 11371: "-1.0 * w[1124]",
        11272: "T[1074] * w[1127]",
        11345: "((((w[441] * T[11288]) - (w[440] * T[11305])) - T[11323]) + T[11340]) - T[11344]",
        11357: "(((0.8660254037844383 * T[11350]) - (1.000000000000001 * T[11356])) - T[11351]) - T[11352]",
        11365: "(((1.7320508075688776 * T[11356]) + (0.5000000000000003 * T[11350])) - T[11361]) + T[11362]",
        11373: "(2.000000000000001 * T[11367]) + w[1124]",
    },
    'switched': {},
}

# Row 156 (line VOKUS3_ZAVUNS3_0, phase 1 re): the lines whose balances its
# n-end current passes, their shunt slots (Gs, Bs, Gm, Bm from the first)
# and the earlier temporaries holding the switched values; the buses' lines
# and loads (Y, s, u, v; per column phase, re/im, K, G, H).
SHUNT_LINES = {
    568: (596, {'Gs': 4991, 'Bs': 4987, 'Gm': 4989, 'Bm': 4994, '-Bm': 5000, '-Bs': 5006}),
    758: (786, {'Gm': 8216, 'Gs': 8218, 'Bs': 8221, 'Bm': 8224, '-Bm': 8246, '-Bs': 8251}),
    606: (634, {'Bs': 5119, 'Bm': 5156, 'Gm': 5160, 'Gs': 5167, '-Bm': 5333, '-Bs': 5336}),
    1290: (1318, {'Bs': 5117, 'Bm': 5154, 'Gm': 5158, 'Gs': 5165, '-Bm': 5278, '-Bs': 5282}),
    1328: (1362, {'Gs': 5088, 'Gm': 5090, '-Bm': 5092, '-Bs': 5096, 'Bs': 5099, 'Bm': 5101}),
}
ROW156_BUSES = [
    ([606, 1290], (246, 5134, 5128, 5129), {
        167: (3, 0, 5132, 5146, 5152), 171: (2, 0, 5242, 5252, 5258),
        175: (1, 1, 5319, 5326, 5330), 183: (1, 0, 5358, 5365, 5368),
        184: (2, 1, 5371, 5379, 5383), 185: (3, 1, 5387, 5395, 5399)}),
    ([1290, 1328], (276, 5184, 5178, 5179), {
        168: (3, 0, 5182, 5196, 5202), 169: (1, 0, 5206, 5213, 5217),
        170: (2, 0, 5222, 5232, 5238), 172: (3, 1, 5263, 5271, 5275),
        173: (2, 1, 5286, 5294, 5298), 174: (1, 1, 5301, 5308, 5312)}),
    ([568, 758, 606], (216, 8199, 8192, 8193), {
        178: (3, 0, 8196, 8209, 8214), 179: (2, 1, 8227, 8236, 8241),
        180: (1, 1, 8256, 8263, 8266), 181: (2, 0, 8271, 8278, 8281),
        182: (1, 0, 8284, 8291, 8294), 186: (3, 1, 8311, 8318, 8321)}),
    ([1328], None, {155: (3, 1), 156: (3, 0), 157: (2, 0), 158: (2, 1), 159: (1, 1),
                    160: (1, 0)}),
]

# Row 156's ZAVUNS3 columns (line ZAVUNS3_FIMRAS3_0, the T_GILS3 lines and
# the line itself; the ZAVUND block's L Gc, dIre and dJ), VOKUS3 columns
# (phase, re/im, own-phase voltage) and FIMRAS3 columns.
ROW156_ZAVUNS3 = {187: (3, 1, 10394, 10408, 10431), 189: (3, 0, 10438, 10446, 10465),
                  190: (2, 0, 10470, 10480, 10489), 191: (1, 0, 10492, 10497, 10506),
                  192: (2, 1, 10511, 10519, 10526), 193: (1, 1, 10529, 10535, 10544)}
ROW156_VOKUS3 = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
ROW156_FIMRAS3 = {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}
# ZAVUNS3's voltage columns and their w slots.
ZAVUNS3_V = {191: 1555, 193: 1556, 190: 1557, 192: 1558, 189: 1559, 187: 1560}
ZAVUND_G = {187: 10393, 189: 10437, 190: 10469, 191: 10491, 192: 10510, 193: 10528}
# Rows of line VOKUS3_ZAVUNS3_0 whose entries the links written so far hold.
ROWS = (156, 157, 158, 159, 160, 161)

# The plain line runs whose entries the position table gives: name, switch
# slot b, first row, n-end current columns, p-end and n-end voltage columns
# (phase 1 re, im, phase 2 re, im, phase 3 re, im).
LINES = [
    ("network_QBX.K_NAVU_NOLAKS3_0", 910, 138, (327, 335, 12, 0, 6, 18),
     (347, 352, 328, 351, 341, 326), (348, 336, 334, 333, 342, 325)),
    ("network_QBX.ZAVUNS3_FIMRAS3_0", 948, 144, (25, 40, 29, 125, 128, 27),
     (191, 193, 190, 192, 189, 187), (210, 208, 224, 209, 211, 221)),
    ("network_QBX.K_NAVU_VELTUS3_1", 986, 150, (22, 2, 13, 332, 324, 17),
     (348, 336, 334, 333, 342, 325), (349, 337, 344, 350, 343, 330)),
    ("network_QBX.VOKUS3_ZAVUNS3_1", 1062, 162, (38, 39, 147, 138, 146, 140),
     (196, 194, 223, 188, 195, 222), (191, 193, 190, 192, 189, 187)),
]

STORE = re.compile(r"^    T\[(\d+)\] = (.*);$")
failures = []


# Link 43: row 168 of line FIMRAS3_VOKUS3_0 with the load blocks of
# GORPAS3 and FIMRAS3 (six powers, six guarded divisions).
EXPECTED[43] = {
    'w': set([1100] + list(range(1124, 1132)) + [1214] + list(range(1242, 1246)) + [1252] +
             list(range(1280, 1284)) + [2218, 2219, 2226, 2227, 2242, 2317, 2318, 2325, 2326, 2341]),
    'earlier': None,
    'earlierBelow': {
        (12, 873): set(range(130, 184)) | {331, 392},
        (874, 1123): {975, 979, 981, 983, 987, 989},
        (2624, 2873): set(range(2665, 2799)),
        (4624, 4873): {4786, 4788, 4793, 4795, 4800, 4804},
        (5624, 5873): set(range(5805, 5870)),
        (5874, 6123): set(range(5877, 6004)),
        (11124, 11373): {11270, 11367, 11368, 11369, 11372},
    },
    'torn': {130, 133, 134, 135, 136, 137, 138, 140, 141, 143, 146, 147, 157, 160, 163, 164, 168, 169,
             170, 171, 173, 174, 176, 179, 180, 183, 331, 392},
    'flags': {1100, 1214, 1252},
    'power': 6,
    'division': 6,
    # row 168's VOKUS3 columns; the GORPAS3 lines' terms of columns 206 and 207
    'runs': [(11482, 11511, 0, 6, 16, 4, 4, 0), (11545, 11571, 0, 8, 17, 0, 2, 0),
             (11585, 11599, 0, 4, 9, 0, 2, 0)],
    'spots': {
        11374: "(T[11368] - w[1127]) - T[11369]",
        11381: "((((6.0000000000000036 * T[11367]) * T[5819]) - T[11378]) + T[11379]) + T[11380]",
        11385: "(((T[331] * T[5835]) * 0.5) * T[11384]) * T[5805]",
        11406: "(((T[392] * T[2688]) * 0.5) * T[11405]) * T[2686]",
        11493: "(w[1100] == 0.0 ? 0.0 : ((((((w[1124] * w[1131]) + (w[1125] * w[1130])) + (w[1126] * w[1129]))"
               " + (w[1127] * w[1128])) + (w[1126] * w[1131])) + (w[1127] * w[1130])))",
        11513: "0.8660254037844386 * w[1124]",
        11543: "w[1125] * T[4786]",
        11544: "(((((T[147] * T[11525]) * 0.5) * T[11523]) + ((6.0000000000000036 * T[11367]) * T[11537])) - ((3.0 * w[1125]) * T[11542])) + T[11543]",
        11600: "w[1125] * T[11567]", 11601: "w[1125] * T[11570]",
        11623: "(0.024691358024691357 * T[183]) * T[163]",
    },
    'switched': {11482: (1100, "w[1128]"), 11484: (1100, "-w[1131]"), 11498: (1100, "w[1131]"),
                 11503: (1100, "w[1129]"), 11490: (1100, "-w[1129]"),
                 11567: (1252, "w[1280]"), 11570: (1214, "w[1242]"),
                 11585: (1252, "-w[1281]"), 11597: (1214, "-w[1245]")},
}
# The order of the checks of link 43: the GORPAS3 Vo^2, its D2^2 twice,
# then the same for FIMRAS3; each load's powers (beta, alpha, -0.5) first.
ORDER43 = ["pow gORPAS3.GORPAD.pQ_Load_base.beta-1.0", "pow gORPAS3.GORPAD.pQ_Load_base.alpha-1.0",
           "pow -0.5", "div gORPAS3.GORPAD.pQ_Load_base.Vo^2", "div D2", "div D2",
           "pow fIMRAS3.FIMRASD.pQ_Load_base.beta-1.0", "pow fIMRAS3.FIMRASD.pQ_Load_base.alpha-1.0",
           "pow -0.5", "div fIMRAS3.FIMRASD.pQ_Load_base.Vo^2", "div D2", "div D2"]


def checkOrder43(byIndex):
    got = []
    for k in range(11374, 11624):
        e = byIndex.get(k, "")
        if not e.startswith("CHECK|"):
            continue
        _, kind, a, at, b, bt, mul = e.split("|")
        got.append("%s %s" % (kind, "D2" if bt.startswith("(0.1111111111111111*((") else bt))
    if got != ORDER43:
        fail("chunk 43: order of the checks %s" % got)


def fail(message):
    failures.append(message)


def chunkRange(c):
    first = 874 + 250 * (c - 1)
    return first, first + 249


def readChunk(folder, c):
    with open(os.path.join(folder, "jacobianchunk%02d.cpp" % c)) as f:
        return f.read()


CHECKED = re.compile(r'^    \{\n        const double a1 = (.*);\n        const double b2 = (.*);\n'
                     r'        const double r3 = (checkedPower|checkedDivision)\((.*)\);\n'
                     r'        T\[(\d+)\] = r3(?: \* (.*))?;\n    \}$', re.M)
CALL_ARGS = re.compile(r'^"((?:[^"\\]|\\.)*)", a1, "((?:[^"\\]|\\.)*)", b2$|^a1, "((?:[^"\\]|\\.)*)", b2, "((?:[^"\\]|\\.)*)"$')


def stores(src):
    """Plain stores as their expression text; a checked power or division
    as 'CHECK|kind|base or numerator|its text|exponent or divisor|its
    text|factor'."""
    out = []
    for line in src.splitlines():
        m = STORE.match(line)
        if m:
            out.append((int(m.group(1)), m.group(2)))
    for m in CHECKED.finditer(src):
        a, b, call, args, k, mul = m.groups()
        c = CALL_ARGS.match(args)
        if not c:
            fail("unreadable checked call at T[%s]" % k)
            continue
        if call == "checkedPower":
            kind, at, bt = 'pow', c.group(1), c.group(2)
        else:
            kind, at, bt = 'div', c.group(3), c.group(4)
        out.append((int(k), "|".join(["CHECK", kind, a, at, b, bt, mul or ""])))
    out.sort()
    return out


def classify(expr):
    if expr.startswith("-1.0 * w["):
        return 'neg'
    if re.fullmatch(r"\(w\[\d+\] == 0\.0 \? 0\.0 : -?w\[\d+\]\)", expr):
        return 'switched'
    if re.fullmatch(r"w\[\d+\] \* T\[\d+\]", expr):
        return 'product'
    if expr.startswith("(w[") and "==" in expr:
        return 'six'
    if re.fullmatch(r"[()T\[\]\d +-]+", expr):
        return 'sum'
    return 'other'


def checkChunk(folder, c):
    src = readChunk(folder, c)
    first, last = chunkRange(c)
    successor = "oskarilJacobianChunk%d" % (c + 1) if c < 75 else "oskarilJacobianAssembly"
    call = "return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % successor
    if src.count(call) != 1:
        fail("chunk %d: no single call of %s" % (c, successor))
    got = stores(src)
    if c in PENDING:
        if got:
            fail("chunk %d: expected a pass-through link" % c)
        return {}
    exp = EXPECTED[c]
    idx = [k for k, _ in got]
    if idx != list(range(first, last + 1)):
        fail("chunk %d: stores are not T[%d]..T[%d] in rising order" % (c, first, last))
    wRead, earlier, flags = set(), set(), []
    for k, e in got:
        for t in map(int, re.findall(r"T\[(\d+)\]", e)):
            if t >= k:
                fail("chunk %d: T[%d] reads T[%d]" % (c, k, t))
            if t < first:
                earlier.add(t)
        wRead.update(map(int, re.findall(r"w\[(\d+)\]", e)))
        flags += list(map(int, re.findall(r"w\[(\d+)\] == 0\.0", e)))
    if wRead != exp['w']:
        fail("chunk %d: w slots read differ: %s" % (c, sorted(wRead ^ exp['w'])))
    if min(wRead) != min(exp['w']) or max(wRead) != max(exp['w']):
        fail("chunk %d: w range" % c)
    if exp['earlier'] is not None:
        if earlier != exp['earlier']:
            fail("chunk %d: earlier temporaries differ: %s" % (c, sorted(earlier ^ exp['earlier'])))
        if min(earlier) != min(exp['earlier']):
            fail("chunk %d: lowest earlier temporary" % c)
    elif 'earlierBelow' in exp:
        for producer, allowed in exp['earlierBelow'].items():
            lo, hi = producer
            seen = {t for t in earlier if lo <= t <= hi}
            if not seen <= allowed:
                fail("chunk %d: reads %s of T[%d]..T[%d]" % (c, sorted(seen - allowed), lo, hi))
    if {t for t in earlier if 12 <= t <= 873} != exp['torn']:
        fail("chunk %d: torn-part temporaries read" % c)
    if set(flags) != exp['flags']:
        fail("chunk %d: flag slots %s" % (c, sorted(set(flags))))
    if src.count("checkedPower(") != exp['power']:
        fail("chunk %d: checkedPower calls" % c)
    if src.count("checkedDivision(") != exp['division']:
        fail("chunk %d: guarded divisions" % c)
    byIndex = dict(got)
    for k, text in exp['spots'].items():
        if byIndex.get(k) != text:
            fail("chunk %d: T[%d] is %r" % (c, k, byIndex.get(k)))
    for k, (b, v) in exp['switched'].items():
        if byIndex.get(k) != "(w[%d] == 0.0 ? 0.0 : %s)" % (b, v):
            fail("chunk %d: switched value T[%d]" % (c, k))
    for lo, hi, neg, sw, prod, six, sums, other in exp['runs']:
        counts = {'neg': 0, 'switched': 0, 'product': 0, 'six': 0, 'sum': 0, 'other': 0}
        for k in range(lo, hi + 1):
            counts[classify(byIndex[k])] += 1
        want = {'neg': neg, 'switched': sw, 'product': prod, 'six': six, 'sum': sums,
                'other': other}
        # The scaled statements (2.0 * T[k]) read as 'other'.
        if counts != want:
            fail("chunk %d: run T[%d]..T[%d] counts %s, expected %s" % (c, lo, hi, counts, want))
    return byIndex


# ---------------------------------------------------------------- values
def evaluate(byIndex, w, T):
    for k in sorted(byIndex):
        e = byIndex[k]
        if e.startswith("CHECK|"):
            _, kind, a, _, b, _, mul = e.split("|")
            x, y = evalExpr(a, w, T), evalExpr(b, w, T)
            v = x ** y if kind == 'pow' else x / y
            T[k] = v * evalExpr(mul, w, T) if mul else v
        else:
            T[k] = evalExpr(e, w, T)


TOKEN = re.compile(r"\s*(T\[\d+\]|w\[\d+\]|-?\d+\.\d+(?:e[-+]?\d+)?|==|[-+*()?:])")


def evalExpr(text, w, T):
    toks = [m.group(1) for m in TOKEN.finditer(text)]
    pos = [0]

    def peek():
        return toks[pos[0]] if pos[0] < len(toks) else None

    def take():
        pos[0] += 1
        return toks[pos[0] - 1]

    def expr():
        v = prod()
        while peek() in ('+', '-'):
            op = take()
            r = prod()
            v = v + r if op == '+' else v - r
        return v

    def prod():
        v = prim()
        while peek() == '*':
            take()
            v = v * prim()
        return v

    def prim():
        tok = take()
        if tok == '(':
            v = expr()
            if peek() == '==':
                take(), take(), take(), take(), take()
                rest = expr()
                take()
                return 0.0 if v == 0.0 else rest
            take()
            return v
        if tok == '-':
            return -prim()
        if tok.startswith('T['):
            return T[int(tok[2:-1])]
        if tok.startswith('w['):
            return w[int(tok[2:-1])]
        return float(tok)

    return expr()


def readPositions(folder):
    path = os.path.join(folder, "positions", "chunks_37_49.tsv")
    out = {}
    with open(path) as f:
        header = f.readline()
        if header.strip() != "index\tchunk\tmeaning":
            fail("position table header")
        for line in f:
            idx, chunk, meaning = line.rstrip("\n").split("\t")
            out[int(idx)] = (int(chunk), meaning)
    return out


ENTRY = re.compile(r"\((\d+), (\d+)\) = ([^,;]+(?:\([^)]*\))?[^,;]*)")


def entryValue(form, own, T, w):
    form = form.strip()
    if "written-out direct term" in form:
        return None
    text = form.replace("T[", "@[").replace("T", "(%.17e)" % own).replace("@[", "T[")
    return evalExpr(text, w, T)


def checkValues(folder, byIndex):
    positions = readPositions(folder)
    rng = random.Random(37)
    for name, b, row0, inCols, pCols, nCols in LINES:
        for flag in (1.0, 0.0, -0.0, float('nan')):
            w = {s: rng.uniform(0.1, 2.0) for s in range(3000)}
            T = {}
            for k in range(0, 20000):
                T[k] = rng.uniform(-1.0, 1.0)
            w[b] = flag
            evaluate(byIndex, w, T)
            zs = complex(w[b + 24], w[b + 25])
            zm = complex(w[b + 26], w[b + 27])
            ys = complex(w[b + 28], w[b + 29])
            ym = complex(w[b + 30], w[b + 31])
            on = not (flag == 0.0)
            Z = [[zs if i == j else zm for j in range(3)] for i in range(3)]
            Y = [[(ys if i == j else ym) if on else 0 for j in range(3)] for i in range(3)]
            M = [[sum(Z[i][l] * Y[l][j] for l in range(3)) for j in range(3)] for i in range(3)]
            expected = {}
            for k in range(3):
                for part in range(2):
                    row = row0 + 2 * k + part
                    for m in range(3):
                        blocks = {
                            inCols: Z[k][m],
                            nCols: -((1 if m == k else 0) + M[k][m]),
                            pCols: (1 if m == k else 0),
                        }
                        for cols, q in blocks.items():
                            q = complex(q)
                            re_, im_ = cols[2 * m], cols[2 * m + 1]
                            if part == 0:
                                expected[(row, re_)] = q.real
                                expected[(row, im_)] = -q.imag
                            else:
                                expected[(row, re_)] = q.imag
                                expected[(row, im_)] = q.real
            seen = set()
            for idx, (chunk, meaning) in positions.items():
                if not meaning.startswith(name + ":") or "; entries " not in meaning:
                    continue
                for m in ENTRY.finditer(meaning.split("; entries ", 1)[1]):
                    row, col, form = int(m.group(1)), int(m.group(2)), m.group(3)
                    value = entryValue(form, T[idx], T, w)
                    if value is None:
                        seen.add((row, col))
                        continue
                    want = expected.get((row, col))
                    if want is None:
                        fail("%s: entry (%d, %d) is no entry of the line" % (name, row, col))
                        continue
                    seen.add((row, col))
                    if not abs(value - want) <= 1e-12 * (1.0 + abs(want)):
                        fail("%s flag %r: entry (%d, %d) = %r, expected %r (T[%d])" %
                             (name, flag, row, col, value, want, idx))
            for (row, col) in expected:
                if col in inCols and (inCols.index(col) % 2 == 0 or (row - row0) % 2 == 1):
                    continue  # the impedance slot itself, read from w
                if (row, col) not in seen:
                    fail("%s: entry (%d, %d) has no temporary" % (name, row, col))


def checkMakeUp(byIndex):
    # Line K_NAVU_VELTUS3_1 runs across the link boundary.
    counts = {'neg': 0, 'switched': 0, 'product': 0, 'six': 0, 'sum': 0, 'other': 0}
    for k in range(10093, 10210):
        counts[classify(byIndex[k])] += 1
    want = {'neg': 2, 'switched': 6, 'product': 24, 'six': 13, 'sum': 72, 'other': 0}
    if counts != want:
        fail("line K_NAVU_VELTUS3_1: counts %s, expected %s" % (counts, want))
    # Row 156: 80 line products, 11 products 3.0 * Xs * H, three load
    # factors, five T_GILD column factors, 16 product-sum statements, the
    # rest signed sums of temporaries.
    kinds = {'product': 0, 'h': 0, 'factor': 0, 'column': 0, 'load': 0, 'sum': 0, 'other': 0}
    for k in range(10226, 10374):
        e = byIndex[k]
        if re.fullmatch(r"w\[10(48|49|50|51)\] \* T\[\d+\]", e):
            kinds['product'] += 1
        elif re.fullmatch(r"\(3\.0 \* w\[1049\]\) \* T\[\d+\]", e):
            kinds['h'] += 1
        elif e.startswith("((0.3333333333333333 * T["):
            kinds['factor'] += 1
        elif re.fullmatch(r"T\[10310\] \* T\[\d+\]", e):
            kinds['column'] += 1
        elif "6.0000000000000036 * T[10215]" in e:
            kinds['load'] += 1
        elif re.fullmatch(r"[()T\[\]\d +-]+", e):
            kinds['sum'] += 1
        else:
            kinds['other'] += 1
    want = {'product': 80, 'h': 11, 'factor': 3, 'column': 5, 'load': 16, 'sum': 33, 'other': 0}
    if kinds != want:
        fail("row 156: make-up %s, expected %s" % (kinds, want))


def checkRow156(folder, byIndex):
    positions = readPositions(folder)
    name = "network_QBX.VOKUS3_ZAVUNS3_0"
    rng = random.Random(156)
    for flag in (1.0, 0.0, -0.0, float('nan')):
        w = {s: rng.uniform(0.1, 2.0) for s in range(3000)}
        T = {k: rng.uniform(-1.0, 1.0) for k in range(0, 20000)}
        on = not (flag == 0.0)
        Y = {}
        for line, (g, temps) in SHUNT_LINES.items():
            w[line] = flag
            gs, bs, gm, bm = w[g], w[g + 1], w[g + 2], w[g + 3]
            vals = {'Gs': gs, 'Bs': bs, 'Gm': gm, 'Bm': bm, '-Bs': -bs, '-Bm': -bm}
            for n, k in temps.items():
                T[k] = vals[n] if on else 0.0
            ys, ym = complex(gs, bs), complex(gm, bm)
            Y[line] = [[(ys if i == j else ym) if on else 0 for j in range(3)] for i in range(3)]
        # the block's power bases as the torn part leaves them
        T[293], T[294] = rng.uniform(0.5, 1.5), 1.0
        for line, g in ((948, 976), (1024, 1052)):
            w[line] = flag
            ys, ym = complex(w[g], w[g + 1]), complex(w[g + 2], w[g + 3])
            Y[line] = [[(ys if i == j else ym) if on else 0 for j in range(3)] for i in range(3)]
        evaluate(byIndex, w, T)
        rs, xs, rm, xm = w[1048], w[1049], w[1050], w[1051]
        zs, zm = complex(rs, xs), complex(rm, xm)
        Z = [[zs if i == j else zm for j in range(3)] for i in range(3)]
        expected = {}
        for row in ROWS:
            k, im = (row - 156) // 2, (row - 156) % 2 == 1
            z1, z2 = Z[k][0], Z[k][1]
            if im:
                cA = z2.imag - 0.8660254037844386 * z1.real
                cH = 3.0 * z1.real
            else:
                cA = z2.real + 0.8660254037844386 * z1.imag
                cH = -3.0 * z1.imag

            def part(lines, m, p):
                v = 0.0
                for line in lines:
                    q = sum(Z[k][l] * Y[line][l][m] for l in range(3))
                    if not im:
                        v += -q.real if p == 0 else q.imag
                    else:
                        v += -q.imag if p == 0 else -q.real
                return v
            for lines, load, cols in ROW156_BUSES:
                for col, spec in cols.items():
                    m, p = spec[0] - 1, spec[1]
                    v = part(lines, m, p)
                    if load is not None:
                        y, s_, u, vv = (T[x] for x in load)
                        K, G, H = (T[x] for x in spec[2:])
                        c1 = 0.1111111111111111 if m == 0 else 0.5
                        lf = (-0.3333333333333333 * u * z1.real if im else 0.3333333333333333 * u * z1.imag) - \
                            0.6666666666666671 * vv * cA
                        v += y * s_ * c1 * lf * K + 6.0000000000000036 * cA * G + cH * H
                    expected[(row, col)] = v
            for col, (ph, p, lg, dire, dj) in ROW156_ZAVUNS3.items():
                m = ph - 1
                v = part([948, 568, 758, 1024], m, p)
                g = T[ZAVUND_G[col]]
                cc = 0.037037037037037035 if m == 0 else 0.16666666666666666
                if im:
                    lz = T[10389] * z1.real - T[10390] * z1.imag
                    v += T[306] * T[10396] * -cc * lz * g - 3.0 * (z1.imag * T[dire] - z1.real * T[dj])
                else:
                    lz = T[10389] * z1.imag + T[10390] * z1.real
                    v += T[306] * T[10396] * cc * lz * g - 3.0 * (z1.real * T[dire] + z1.imag * T[dj])
                if m == k and p == (1 if im else 0):
                    v -= 1.0
                expected[(row, col)] = v
            for col, (ph, p) in ROW156_VOKUS3.items():
                expected[(row, col)] = 1.0 if (ph - 1 == k and p == (1 if im else 0)) else 0.0
            for col, (ph, p) in ROW156_FIMRAS3.items():
                expected[(row, col)] = part([948], ph - 1, p)
        # what the links written so far complete
        complete = {(156, c) for c in range(0, 354)}
        complete |= {(157, c) for c in range(0, 354)}
        complete |= {(r, c) for r in (158, 159, 160) for c in range(0, 354)}
        complete |= {(161, c) for c in range(0, 354)}
        expected = {key: v for key, v in expected.items() if key in complete}
        seen = set()
        for idx, (chunk, meaning) in positions.items():
            if not meaning.startswith(name + ":") or "; entries " not in meaning:
                continue
            for mm in ENTRY.finditer(meaning.split("; entries ", 1)[1]):
                row, col, form = int(mm.group(1)), int(mm.group(2)), mm.group(3)
                want = expected.get((row, col))
                if want is None:
                    fail("%s: entry (%d, %d) is not one of rows 156 and 157" % (name, row, col))
                    continue
                seen.add((row, col))
                value = entryValue(form, T[idx], T, w)
                if not abs(value - want) <= 1e-12 * (1.0 + abs(want)):
                    fail("%s flag %r: entry (%d, %d) = %r, expected %r (T[%d])" %
                         (name, flag, row, col, value, want, idx))
        for key in expected:
            if key not in seen:
                fail("%s: entry %s has no temporary" % (name, key))


def checkZavunsBlock(byIndex):
    """The ZAVUND block's dIre and dJ against central differences of the
    load's positive-sequence current terms (1/9) Y N and -(1/9) Y K, Vo
    held at its slot."""
    rng = random.Random(39)
    w = {s: rng.uniform(0.1, 2.0) for s in range(3000)}
    T = {k: rng.uniform(-1.0, 1.0) for k in range(0, 20000)}
    for s_ in ZAVUNS3_V.values():
        w[s_] = rng.uniform(-1.0, 1.0)
    w[1851], w[1852] = 1.7, 2.3
    fg, fd = 0.9, 1.1

    def torn(v, T):
        v1r, v1i, v2r, v2i, v3r, v3i = (v[s_] for s_ in (1555, 1556, 1557, 1558, 1559, 1560))
        R = v1r + (-0.4999999999999998) * v2r - 0.8660254037844387 * v2i + 0.8660254037844384 * v3i - 0.5000000000000003 * v3r
        M = v1i + 0.8660254037844387 * v2r - 0.4999999999999998 * v2i - 0.8660254037844384 * v3r - 0.5000000000000003 * v3i
        S = 0.3333333333333333 * R * 0.3333333333333333 * R + 0.3333333333333333 * M * 0.3333333333333333 * M
        vo = w[1875]
        rel = S ** 0.5 / vo
        P = rel ** w[1851] * w[1859] * fg
        Q = rel ** w[1852] * w[1860] * fd
        D2 = (R * R + M * M) * 0.1111111111111111
        vals = {289: R, 292: M, 293: S, 294: rel, 295: 1.0 / vo, 296: fg, 297: P, 299: fd, 300: Q,
                302: P * R + Q * M, 305: D2, 306: 1.0 / D2, 442: P * M - Q * R}
        T.update(vals)
        return (1.0 / 9.0) * vals[306] * vals[302], -(1.0 / 9.0) * vals[306] * vals[442]

    v0 = dict(w)
    R0 = None
    tmp = {}
    torn(v0, tmp)
    w[1875] = tmp[293] ** 0.5
    torn(w, T)
    evaluate({k: e for k, e in byIndex.items() if 10383 <= k <= 10547}, w, T)
    for col, (ph, p, lg, dire, dj) in ROW156_ZAVUNS3.items():
        slot = ZAVUNS3_V[col]
        h = 1e-6
        up, dn = dict(w), dict(w)
        up[slot] += h
        dn[slot] -= h
        iu, ju = torn(up, {})
        id_, jd = torn(dn, {})
        fdI, fdJ = (iu - id_) / (2 * h), (ju - jd) / (2 * h)
        for what, got, want in (("dIre", T[dire], fdI), ("dJ", T[dj], fdJ)):
            if not abs(got - want) <= 1e-6 * (1.0 + abs(want)):
                fail("ZAVUND block column %d: %s = %r, central difference %r" % (col, what, got, want))


def checkRunE(byIndex):
    """Line FIMRAS3_VOKUS3_0: the key sums are parts of the diagonal and
    off-diagonal elements of Z' (sum of the VIRP_S3 lines' Y), and the
    basis values of the bus-current columns."""
    rng = random.Random(42)
    w = {s_: rng.uniform(0.1, 2.0) for s_ in range(3000)}
    T = {k: rng.uniform(-1.0, 1.0) for k in range(0, 20000)}
    shunts = {'a': {'Gs': 1100, 'Bs': 1086, 'Gm': 1097, 'Bm': 1078, '-Bs': 1123, '-Bm': 1120},
              'b': {'Gs': 1090, 'Bs': 1081, 'Gm': 1094, 'Bm': 1074, '-Bs': 1113, '-Bm': 1117},
              'c': {'Gs': 1092, 'Bs': 1083, 'Gm': 1088, 'Bm': 1076, '-Bs': 1115, '-Bm': 1111}}
    ys = ym = 0
    for line, t in shunts.items():
        g, b, gm, bm = (rng.uniform(0.1, 1.0) for _ in range(4))
        T[t['Gs']], T[t['Bs']], T[t['Gm']], T[t['Bm']], T[t['-Bs']], T[t['-Bm']] = g, b, gm, bm, -b, -bm
        ys += complex(g, b)
        ym += complex(gm, bm)
    evaluate({k: e for k, e in byIndex.items() if 11270 <= k <= 11373}, w, T)
    zs, zm = complex(w[1124], w[1125]), complex(w[1126], w[1127])
    dg = zs * ys + 2 * zm * ym
    od = zs * ym + zm * ys + zm * ym
    zsT, zmT = complex(w[440], w[441]), complex(w[442], w[443])
    want = {11288: -dg.real, 11305: dg.imag, 11322: od.imag, 11339: -od.real, 11343: od.imag,
            11348: -od.real, 11350: -(zsT * dg + 2 * zmT * od).imag - w[1125],
            11367: w[1126] + 0.8660254037844386 * w[1125]}
    for k, v in want.items():
        if not abs(T[k] - v) <= 1e-12 * (1.0 + abs(v)):
            fail("line FIMRAS3_VOKUS3_0: T[%d] = %r, expected %r" % (k, T[k], v))


def main():
    if len(sys.argv) != 2:
        print("usage: census_37_49.py <jacobian folder>")
        return 2
    folder = sys.argv[1]
    byIndex = {}
    for c in range(37, 45):
        byIndex.update(checkChunk(folder, c))
    checkValues(folder, byIndex)
    checkMakeUp(byIndex)
    checkRow156(folder, byIndex)
    checkZavunsBlock(byIndex)
    checkRunE(byIndex)
    checkOrder43(byIndex)
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
