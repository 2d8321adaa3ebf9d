#!/usr/bin/env python3
"""Census of the generated network Jacobian assembly.

Usage: census_assembly.py <models/oskaril/generated/jacobian folder>

Parses jacobianassembly.cpp and the row stretches it calls (the files
listed in assembly_files.txt) and checks them against the pattern of the
dense 354 x 354 matrix written out below as data: exactly the 10,220
positions, each stored once, rows ascending and columns ascending within a
row; the entry counts per row; the 106 final temporaries; the conditional
entries, the checkedPower and square calls; no division, no loop.
"""

import os
import re
import sys

LD = 354

# Columns of every row of a line group g (rows 6g .. 6g+5 share them).
LINE_GROUP_COLUMNS = {
    0: [
        226, 227, 228, 230, 304, 305, 306, 307, 309, 311, 314, 315, 316, 317, 318, 319, 320, 321
    ],
    1: [
        68, 70, 73, 76, 80, 107, 108, 114, 115, 116, 117, 118, 330, 337, 343, 344, 349, 350
    ],
    2: [
        1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 68, 70, 73, 76, 80, 107,
        108, 114, 115, 116, 117, 118, 215, 216, 217, 218, 219, 225, 226, 227, 228, 229, 230, 294, 295,
        296, 297, 298, 299, 300, 301, 302, 303, 304, 309, 310, 311, 312, 313, 314, 315, 316, 320, 321,
        322, 323, 324, 326, 328, 329, 330, 331, 332, 337, 338, 339, 340, 341, 343, 344, 345, 346, 347,
        349, 350, 351, 352, 353
    ],
    3: [
        68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 106, 107, 108, 109, 114, 115, 116, 117, 118,
        215, 216, 217, 218, 219, 225
    ],
    4: [
        44, 47, 50, 53, 56, 60, 61, 62, 63, 64, 65, 66, 215, 216, 217, 218, 219, 225
    ],
    5: [
        45, 48, 51, 54, 57, 61, 62, 63, 64, 65, 66, 67, 215, 216, 217, 218, 219, 225
    ],
    6: [
        1, 3, 7, 8, 14, 23, 249, 250, 275, 276, 277, 278, 330, 337, 343, 344, 349, 350
    ],
    7: [
        226, 227, 228, 229, 230, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 309, 310, 311,
        312, 313, 314, 315, 316, 320, 321, 330, 337, 343, 344, 349, 350
    ],
    8: [
        294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 311, 314, 315, 316, 320, 321
    ],
    9: [
        4, 5, 9, 10, 11, 15, 16, 19, 20, 326, 328, 329, 330, 337, 338, 339, 340, 341, 343, 344, 345,
        346, 347, 349, 350, 351, 352, 353
    ],
    10: [
        4, 5, 9, 10, 11, 15, 16, 19, 20, 326, 328, 329, 338, 339, 340, 341, 345, 346, 347, 351, 352, 353
    ],
    11: [
        69, 71, 72, 74, 77, 95, 96, 97, 104, 106, 108, 113, 114, 115, 116, 117, 118, 119
    ],
    12: [
        43, 46, 49, 52, 55, 59, 206, 207, 212, 213, 214, 215, 216, 217, 218, 219, 220, 225
    ],
    13: [
        233, 234, 235, 236, 242, 256, 267, 268, 269, 270, 271, 272, 282, 283, 286, 290, 291, 292
    ],
    14: [
        31, 33, 35, 37, 130, 132, 178, 179, 180, 181, 182, 186, 187, 189, 190, 191, 192, 193
    ],
    15: [
        152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 167, 168, 169, 170, 171,
        172, 173, 174, 175, 178, 179, 180, 181, 182, 183, 184, 185, 186
    ],
    16: [
        1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 43, 44, 45, 46, 47, 48,
        49, 50, 51, 52, 53, 54, 55, 56, 57, 59, 60, 67, 69, 71, 72, 74, 75, 77, 78, 79, 81, 82, 83, 85,
        86, 87, 88, 99, 100, 101, 102, 106, 108, 109, 110, 111, 112, 114, 115, 116, 117, 118, 120, 121,
        122, 123, 124, 127, 208, 209, 210, 211, 215, 216, 217, 218, 219, 221, 224, 225, 226, 227, 228,
        229, 230, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 309, 310, 311, 312, 313, 314,
        315, 316, 320, 321, 322, 323, 324, 326, 328, 329, 330, 331, 332, 337, 338, 339, 340, 341, 343,
        344, 345, 346, 347, 349, 350, 351, 352, 353
    ],
    17: [
        243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 274, 275, 276, 277, 278, 279,
        282, 283, 284, 285, 286, 288, 290, 291, 292
    ],
    18: [
        243, 246, 247, 248, 249, 250, 251, 253, 254, 255, 274, 275, 276, 277, 278, 279, 284, 285
    ],
    19: [
        31, 32, 33, 34, 35, 36, 37, 130, 131, 132, 133, 134, 135, 152, 153, 154, 155, 156, 157, 158,
        159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177,
        178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 189, 190, 191, 192, 193
    ],
    20: [
        81, 82, 83, 85, 86, 87, 88, 99, 100, 101, 102, 110, 111, 112, 120, 121, 215, 216, 217, 218, 219,
        225
    ],
    21: [
        81, 82, 85, 88, 95, 96, 97, 99, 101, 102, 104, 110, 111, 112, 113, 119, 120, 121
    ],
    22: [
        226, 227, 228, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245,
        246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 267, 268, 269, 270, 271, 272, 273, 274,
        275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293,
        304, 305, 306, 307, 308, 309, 311, 314, 315, 316, 317, 318, 319, 320, 321
    ],
    23: [
        0, 6, 12, 18, 325, 326, 327, 328, 333, 334, 335, 336, 341, 342, 347, 348, 351, 352
    ],
    24: [
        25, 27, 29, 40, 125, 128, 187, 189, 190, 191, 192, 193, 208, 209, 210, 211, 221, 224
    ],
    25: [
        2, 13, 17, 22, 324, 325, 330, 332, 333, 334, 336, 337, 342, 343, 344, 348, 349, 350
    ],
    26: [
        25, 27, 29, 32, 34, 36, 38, 39, 40, 125, 128, 131, 133, 134, 135, 138, 139, 140, 141, 142, 143,
        144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
        163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181,
        182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 208, 209, 210, 211,
        221, 222, 223, 224
    ],
    27: [
        38, 39, 138, 140, 146, 147, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 222, 223
    ],
    28: [
        1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30,
        40, 41, 44, 45, 47, 48, 50, 51, 53, 54, 56, 57, 60, 67, 69, 71, 72, 74, 75, 77, 78, 79, 81, 82,
        83, 85, 86, 87, 88, 99, 100, 101, 102, 106, 108, 109, 110, 111, 112, 114, 115, 116, 117, 118,
        120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 136, 137, 188, 194, 195, 196, 198, 200, 201,
        202, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221,
        222, 223, 224, 225, 226, 227, 228, 229, 230, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303,
        304, 309, 310, 311, 312, 313, 314, 315, 316, 320, 321, 322, 323, 324, 326, 328, 329, 330, 331,
        332, 337, 338, 339, 340, 341, 343, 344, 345, 346, 347, 349, 350, 351, 352, 353
    ],
    29: [
        26, 28, 30, 41, 126, 129, 188, 194, 195, 196, 208, 209, 210, 211, 221, 222, 223, 224
    ],
    30: [
        32, 34, 36, 131, 135, 177, 178, 179, 180, 181, 182, 186, 188, 194, 195, 196, 222, 223
    ],
    31: [
        24, 42, 43, 46, 49, 52, 55, 58, 59, 197, 198, 199, 200, 201, 202, 203, 206, 207, 208, 209, 210,
        211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 224, 225
    ],
    32: [
        24, 42, 58, 197, 199, 203, 206, 207, 208, 209, 210, 211, 212, 213, 214, 220, 221, 224
    ],
    33: [
        152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 167, 168, 169, 170, 171, 172, 173, 174, 175,
        183, 184, 185
    ],
    34: [
        155, 156, 157, 158, 159, 160, 168, 169, 170, 172, 173, 174
    ],
    35: [
        226, 227, 228, 230, 231, 232, 282, 283, 286, 290, 291, 292, 293, 304, 305, 306, 307, 308, 309,
        311, 314, 315, 316, 317, 318, 319, 320, 321
    ],
}

# Loads: first row, family, voltage columns V1.re .. V3.im, the four
# current columns (family D: none, its rows are listed apart).
LOADS = [
    (216, 'A', [182, 180, 181, 179, 178, 186], [133, 166, 134, 176]),
    (226, 'B', [191, 193, 190, 192, 189, 187], [151, 150, 149, 141]),
    (230, 'A', [169, 174, 170, 173, 168, 172], [153, 154, 161, 152]),
    (234, 'A', [183, 175, 171, 184, 167, 185], [163, 164, 162, 165]),
    (244, 'B', [272, 270, 271, 269, 268, 267], [264, 266, 262, 263]),
    (248, 'B', [283, 286, 290, 292, 291, 282], [281, 280, 240, 239]),
    (258, 'A', [307, 318, 306, 319, 305, 317], [231, 293, 232, 308]),
    (262, 'A', [284, 274, 285, 255, 254, 253], [245, 288, 244, 252]),
    (266, 'C', [210, 208, 224, 209, 211, 221], [137, 205, 204, 136]),
    (270, 'A', [213, 207, 206, 214, 212, 220], [200, 201, 198, 202]),
    (280, 'A', [111, 120, 112, 121, 110, 101], [83, 100, 87, 86]),
    (284, 'A', [116, 118, 114, 117, 115, 108], [78, 109, 75, 79]),
    (288, 'A', [346, 338, 345, 339, 340, 329], [10, 15, 9, 16]),
    (298, 'A', [349, 337, 344, 350, 343, 330], [322, 331, 323, 21]),
    (302, 'A', [218, 216, 225, 215, 217, 219], [122, 123, 127, 124]),
    (306, 'A', [321, 315, 314, 320, 311, 316], [229, 313, 310, 312]),
    (328, 'B', [104, 119, 113, 96, 97, 95], [103, 105, 94, 93]),
    (332, 'C', [302, 300, 298, 299, 296, 294], [301, 303, 295, 297]),
]
# The load at MURVES3 (rows 274-279): the n.I of its two lines, its own
# bus voltage and that of DWEKAS3; rows 274 and 275 lack one component.
MURVED_NI = [[53, 56, 47, 60, 44, 50], [54, 57, 48, 67, 45, 51]]
MURVED_V = [[65, 63, 61, 64, 66, 62], [218, 216, 225, 215, 217, 219]]

# Machines whose currents are iteration variables: first row, mode
# temporary, bus, voltage columns, current columns.
MACHINES_M1 = [
    (220, 655, 'ZAVUNS3', [191, 193, 190, 192, 189, 187], [143, 142, 148, 144, 145, 139]),
    (238, 689, 'KUVRAS3', [272, 270, 271, 269, 268, 267], [265, 260, 259, 261, 257, 258]),
    (252, 712, 'KFN__S3', [283, 286, 290, 292, 291, 282], [273, 287, 289, 241, 237, 238]),
    (322, 850, 'N_KELS3', [104, 119, 113, 96, 97, 95], [90, 89, 98, 91, 92, 84]),
]
# Machines with substituted currents: first row, mode temporary, bus, bus
# voltage columns, voltage columns of line X's other end, n.I of X, n.I of Y.
MACHINES_M2 = [
    (292, 815, 'K_NAVU', [348, 336, 334, 333, 342, 325], [349, 337, 344, 350, 343, 330],
     [22, 2, 13, 332, 324, 17], [327, 335, 12, 0, 6, 18]),
    (310, 849, 'NOLKAS3', [347, 352, 328, 351, 341, 326], [348, 336, 334, 333, 342, 325],
     [327, 335, 12, 0, 6, 18], [20, 353, 11, 4, 5, 19]),
    (336, 873, 'PELDUS3', [275, 277, 276, 278, 249, 250], [349, 337, 344, 350, 343, 330],
     [23, 3, 14, 1, 7, 8], [243, 251, 248, 279, 247, 246]),
]

# The slack source (rows 316-321): every row has these columns.
SLACK_COLUMNS = [
    196, 194, 223, 188, 195, 222, 191, 193, 190, 192, 189, 187, 210, 208, 224, 209, 211, 221,
    182, 180, 181, 179, 178, 186, 183, 175, 171, 184, 167, 185, 169, 174, 170, 173, 168, 172,
    213, 207, 206, 214, 212, 220, 218, 216, 225, 215, 217, 219, 116, 118, 114, 117, 115, 108,
    111, 120, 112, 121, 110, 101, 349, 337, 344, 350, 343, 330, 321, 315, 314, 320, 311, 316,
    302, 300, 298, 299, 296, 294, 346, 338, 345, 339, 340, 329, 347, 352, 328, 351, 341, 326,
    160, 159, 157, 158, 156, 155,
    78, 109, 75, 79, 83, 100, 87, 86, 122, 123, 127, 124, 133, 166, 134, 176, 153, 154, 161, 152,
    163, 164, 162, 165, 200, 201, 198, 202, 229, 313, 310, 312, 322, 331, 323, 21, 10, 15, 9, 16,
    137, 205, 204, 301, 303, 295, 136, 297, 151, 150, 149, 141,
    143, 142, 148, 144, 145, 139, 22, 2, 13, 332, 324, 17, 228, 226, 227, 304, 230, 309,
    53, 56, 47, 60, 44, 50, 54, 57, 48, 67, 45, 51, 82, 102, 99, 81, 88, 85,
    77, 71, 69, 106, 74, 72, 23, 3, 14, 1, 7, 8, 20, 353, 11, 4, 5, 19,
]

# Node balances. N_KELS3 (rows 342-347): voltages of N_KELS3, GURTES3 and
# R_VEMS3, the own component of two line currents and of the machine
# current, and the load current (all four in rows 342-343, else the own).
BAL_N_V = [104, 119, 113, 96, 97, 95, 111, 120, 112, 121, 110, 101, 116, 118, 114, 117, 115, 108]
BAL_N_OWN = [[82, 102, 99, 81, 88, 85], [77, 71, 69, 106, 74, 72], [90, 89, 98, 91, 92, 84]]
BAL_N_LOAD = [None, None, 103, 105, 94, 93]
# KUVRAS3 (rows 348-353).
BAL_K_V = [272, 270, 271, 269, 268, 267, 283, 286, 290, 292, 291, 282, 307, 318, 306, 319, 305, 317,
           284, 274, 285, 255, 254, 253, 321, 315, 314, 320, 311, 316, 275, 277, 276, 278, 249, 250]
BAL_K_OWN = [[228, 226, 227, 304, 230, 309], [243, 251, 248, 279, 247, 246],
             [265, 260, 259, 261, 257, 258], [273, 287, 289, 241, 237, 238]]
BAL_K_LOADS = [[None, None, 264, 266, 262, 263], [None, None, 281, 280, 240, 239]]
BAL_K_NODES = [[231, None, None, 293, 232, 308], [245, None, None, 288, 244, 252]]

# Entries per row, by row family.
ROW_COUNTS = {}
for _g in LINE_GROUP_COLUMNS:
    for _i in range(6 * _g, 6 * _g + 6):
        ROW_COUNTS[_i] = {2: 88, 3: 28, 7: 32, 8: 16, 9: 28, 10: 22, 15: 32, 16: 136, 17: 28, 19: 54,
                          20: 22, 22: 72, 26: 82, 31: 34, 33: 22, 34: 12, 35: 28, 28: 162}.get(_g, 18)
for _first, _fam, _v, _c in LOADS:
    for _i in range(_first, _first + 4):
        ROW_COUNTS[_i] = 10
ROW_COUNTS.update({274: 22, 275: 22, 276: 24, 277: 24, 278: 24, 279: 24})
for _m in MACHINES_M1:
    for _k, _n in enumerate([3, 4, 4, 6, 6, 4]):
        ROW_COUNTS[_m[0] + _k] = _n
for _m in MACHINES_M2:
    for _k, _n in enumerate([14, 14, 14, 18, 18, 16]):
        ROW_COUNTS[_m[0] + _k] = _n
for _i in range(316, 322):
    ROW_COUNTS[_i] = 202
ROW_COUNTS.update(dict(zip(range(342, 354), [25, 25, 22, 22, 22, 22, 50, 56, 50, 44, 44, 44])))

FAMILY_TOTALS = [  # (rows, entries)
    ('plain line rows', [i for g in (0, 1, 4, 5, 6, 11, 12, 13, 14, 18, 21, 23, 24, 25, 27, 29, 30, 32)
                         for i in range(6 * g, 6 * g + 6)], 1944),
    ('substituted line rows', [i for g in (2, 3, 7, 8, 9, 10, 15, 16, 17, 19, 20, 22, 26, 28, 31, 33, 34, 35)
                               for i in range(6 * g, 6 * g + 6)], 5388),
    ('load rows', [i for f, _a, _b, _c in LOADS for i in range(f, f + 4)] + list(range(274, 280)), 860),
    ('machine rows', [m[0] + k for m in MACHINES_M1 + MACHINES_M2 for k in range(6)], 390),
    ('slack rows', list(range(316, 322)), 1212),
    ('node-balance rows', list(range(342, 354)), 426),
]

# Conditional entries on a line's shunt flag: (row, column, flag slot).
FLAG_ENTRIES = []
PLAIN_VP = {0: [307, 318, 306, 319, 305, 317], 1: [349, 337, 344, 350, 343, 330],
            4: [65, 63, 61, 64, 66, 62], 5: [65, 63, 61, 64, 66, 62], 6: [275, 277, 276, 278, 249, 250],
            11: [104, 119, 113, 96, 97, 95], 12: [213, 207, 206, 214, 212, 220],
            13: [272, 270, 271, 269, 268, 267], 14: [191, 193, 190, 192, 189, 187],
            18: [284, 274, 285, 255, 254, 253], 21: [104, 119, 113, 96, 97, 95],
            23: [347, 352, 328, 351, 341, 326], 24: [191, 193, 190, 192, 189, 187],
            25: [348, 336, 334, 333, 342, 325], 27: [196, 194, 223, 188, 195, 222],
            29: [196, 194, 223, 188, 195, 222], 30: [196, 194, 223, 188, 195, 222],
            32: [210, 208, 224, 209, 211, 221]}
PLAIN_FLAG = {0: 4, 1: 42, 4: 156, 5: 194, 6: 232, 11: 454, 12: 492, 13: 530, 14: 568, 18: 720,
              21: 834, 23: 910, 24: 948, 25: 986, 27: 1062, 29: 1138, 30: 1176, 32: 1252}
for _g, _vp in PLAIN_VP.items():
    FLAG_ENTRIES += [(6 * _g + 4, _vp[5], PLAIN_FLAG[_g]), (6 * _g + 5, _vp[4], PLAIN_FLAG[_g])]
FLAG_ENTRIES += [
    (16, 219, 80), (17, 217, 80), (22, 219, 118), (23, 217, 118), (46, 330, 270), (47, 343, 270),
    (52, 316, 308), (53, 311, 308), (58, 330, 340), (59, 343, 340),
    (94, 186, 606), (95, 178, 606), (100, 221, 644), (101, 211, 644),
    (106, 282, 682), (107, 291, 682), (118, 187, 758), (119, 189, 758), (124, 219, 796), (125, 217, 796),
    (136, 267, 872), (137, 268, 872),
    (160, 222, 1024), (161, 195, 1024), (172, 222, 1100), (173, 195, 1100), (190, 221, 1214),
    (191, 211, 1214), (202, 185, 1290), (203, 167, 1290), (208, 172, 1328), (209, 168, 1328),
    (214, 282, 1372), (215, 291, 1372),
]


def expected_pattern():
    rows = {}
    for g, cols in LINE_GROUP_COLUMNS.items():
        for i in range(6 * g, 6 * g + 6):
            rows[i] = sorted(cols)
    for first, _fam, v, c in LOADS:
        for i in range(first, first + 4):
            rows[i] = sorted(v + c)
    base = MURVED_NI[0] + MURVED_NI[1] + MURVED_V[0] + MURVED_V[1]
    rows[274] = sorted(set(base) - {MURVED_NI[0][1], MURVED_NI[1][1]})
    rows[275] = sorted(set(base) - {MURVED_NI[0][0], MURVED_NI[1][0]})
    for i in range(276, 280):
        rows[i] = sorted(base)
    m1 = [([0], [0, 1]), ([1], [1, 2, 3]), ([2], [2, 4, 5]), ([0, 1, 3], [0, 1, 3]), ([2, 3, 4], [2, 3, 4]),
          ([4, 5], [4, 5])]
    for first, _t, _bus, v, c in MACHINES_M1:
        for k, (ic, vc) in enumerate(m1):
            rows[first + k] = sorted([c[m] for m in ic] + [v[m] for m in vc])
    m2 = [[0], [1], [2], [0, 1, 3], [2, 3, 4], [4, 5]]
    for first, _t, _bus, v, ov, xn, yn in MACHINES_M2:
        for k in range(6):
            rows[first + k] = sorted(v + ov + [xn[m] for m in m2[k]] + [yn[m] for m in m2[k]])
    for i in range(316, 322):
        rows[i] = sorted(SLACK_COLUMNS)
    for k in range(6):
        c = BAL_N_V + [own[k] for own in BAL_N_OWN]
        c += [x for x in BAL_N_LOAD if x is not None] if k < 2 else [BAL_N_LOAD[k]]
        rows[342 + k] = sorted(c)
    for k in range(6):
        c = BAL_K_V + [own[k] for own in BAL_K_OWN]
        for load in BAL_K_LOADS:
            c += [x for x in load if x is not None] if k < 2 else [load[k]]
        for node in BAL_K_NODES:
            if k == 0:
                c.append(node[0])
            elif k in (1, 2):
                c += [x for x in node if x is not None]
            else:
                c.append(node[k])
        rows[348 + k] = sorted(c)
    return rows


def strip_comments(text):
    return re.sub(r'//[^\n]*', '', text)


def functions(text):
    """name -> body of every function defined in text."""
    out = {}
    for m in re.finditer(r'\n(?:void|int32_t) (\w+)\([^)]*\) \{\n', text):
        depth, k = 1, m.end()
        while depth:
            ch = text[k]
            depth += ch == '{'
            depth -= ch == '}'
            k += 1
        out[m.group(1)] = text[m.end():k - 1]
    return out


STORE = re.compile(r'jac\[(\d+) \+ 354 \* (\d+)\] = ([^;]*);')
TEST = re.compile(r'\(?((?:w|T)\[\d+\]) == 0\.0( \?|\))')


def main():
    folder = sys.argv[1]
    errors = []
    files = open(os.path.join(folder, '..', '..', 'generator', 'jacobian', 'data', 'assembly_files.txt')).read().split()
    texts = {f: strip_comments(open(os.path.join(folder, f)).read()) for f in files}
    main_text = texts['jacobianassembly.cpp']
    bodies = {}
    for f in files:
        for name, body in functions('\n' + texts[f]).items():
            if name in bodies:
                errors.append('function %s defined twice' % name)
            bodies[name] = body
    top = bodies.get('oskarilJacobianAssembly')
    if top is None:
        print('FAIL: no oskarilJacobianAssembly')
        return 1
    code = '\n'.join(texts.values())
    if re.search(r'\b(for|while|do|goto|malloc|new)\b', code):
        errors.append('loop or allocation in the assembly')
    if '/' in re.sub(r'"[^"]*"', '', code):
        errors.append('a division in the assembly')

    # The final temporaries, in index order, before the first row.
    temps = [int(k) for k in re.findall(r'^\s*T\[(\d+)\] =', top, re.M)]
    if temps != list(range(19624, 19730)):
        errors.append('final temporaries: %d written, not 19624..19729 in order' % len(temps))
    for name, body in bodies.items():
        if name != 'oskarilJacobianAssembly' and re.search(r'T\[\d+\] =(?!=)', body):
            errors.append('%s writes a temporary' % name)
    calls = re.findall(r'^\s*(oskarilJacobian\w+)\(', top, re.M)
    first_call = top.find(calls[0]) if calls else len(top)
    if re.search(r'jac\[', top[:first_call]) or (temps and top.rfind('T[19729] =') > first_call):
        errors.append('the final temporaries do not come first')
    if not re.search(r'return 0;\s*$', top):
        errors.append('the assembly does not end by returning 0')

    # The stores, in execution order.
    stores = []
    for name in [None] + calls:
        body = top if name is None else bodies.get(name)
        if body is None:
            errors.append('called function %s not found' % name)
            continue
        for m in STORE.finditer(body):
            block = body[body.rfind('double e;', 0, m.start()):m.start()] if m.group(3) == 'e' else ''
            stores.append((int(m.group(1)), int(m.group(2)), m.group(3), block))
    if len(calls) != len(set(calls)):
        errors.append('a row stretch is called twice')

    seen = set()
    order_ok = True
    for k, (i, j, _e, _b) in enumerate(stores):
        if (i, j) in seen:
            errors.append('element (%d, %d) stored twice' % (i, j))
        seen.add((i, j))
        if k and (i, j) <= stores[k - 1][:2]:
            order_ok = False
    if not order_ok:
        errors.append('stores not in row order, columns ascending')
    expected = expected_pattern()
    want = {(i, j) for i, cols in expected.items() for j in cols}
    if len(want) != 10220 or sum(ROW_COUNTS.values()) != 10220:
        errors.append('census data: %d positions' % len(want))
    for i in range(LD):
        got = sorted(j for (r, j) in seen if r == i)
        if got != expected.get(i):
            errors.append('row %d: missing %s, extra %s' % (
                i, sorted(set(expected.get(i, [])) - set(got)), sorted(set(got) - set(expected.get(i, [])))))
        if len(expected.get(i, [])) != ROW_COUNTS.get(i):
            errors.append('census data: row %d has %d columns, not %s' % (i, len(expected[i]), ROW_COUNTS.get(i)))
    for label, rows, total in FAMILY_TOTALS:
        n = sum(1 for (r, _j) in seen if r in set(rows))
        if n != total:
            errors.append('%s: %d entries, not %d' % (label, n, total))

    # Conditional entries, powers and squares.
    flags, modes, powers = set(), {}, []
    for i, j, e, block in stores:
        text = block if e == 'e' else e
        tests = set(t for t, _ in TEST.findall(text))
        if not tests:
            continue
        if len(tests) != 1:
            errors.append('entry (%d, %d) tests %s' % (i, j, sorted(tests)))
        t = tests.pop()
        if t.startswith('w'):
            flags.add((i, j, int(t[2:-1])))
        else:
            modes.setdefault(int(t[2:-1]), []).append(i)
        for m in re.finditer(r'checkedPower\("([^"]*)", \w+, "([^"]*)", \w+\)', text):
            powers.append((i, m.group(1), m.group(2)))
        if 'checkedPower' in text and not re.search(r'if \(T\[\d+\] == 0\.0\) \{[^}]*checkedPower', text):
            errors.append('entry (%d, %d): power outside the mode branch' % (i, j))
    if flags != set(FLAG_ENTRIES):
        errors.append('shunt-flag entries: missing %s, extra %s' % (
            sorted(set(FLAG_ENTRIES) - flags), sorted(flags - set(FLAG_ENTRIES))))
    machines = [(m[0], m[1], m[2], 18) for m in MACHINES_M1] + [(m[0], m[1], m[2], 12) for m in MACHINES_M2]
    for first, temp, _bus, n in machines:
        rows = modes.pop(temp, [])
        if len(rows) != n or any(r not in range(first, first + 6) for r in rows):
            errors.append('machine at row %d: %d entries test T[%d]' % (first, len(rows), temp))
    if modes:
        errors.append('unexpected mode tests on %s' % sorted(modes))
    if len(flags) + sum(m[3] for m in machines) != 178:
        errors.append('conditional entries: %d' % (len(flags) + sum(m[3] for m in machines)))
    want_powers = []
    for first, _t, bus, *_rest in MACHINES_M1 + MACHINES_M2:
        for p in (1, 2, 3):
            text = 'network_QBX.%s.V[%d, 1].re^2+network_QBX.%s.V[%d, 1].im^2' % (bus, p, bus, p)
            want_powers += [(first + p - 1, text, '-0.5')] * 2
    if sorted(powers) != sorted(want_powers):
        errors.append('checkedPower calls: %d, texts or rows differ' % len(powers))
    if code.count('checkedPower(') != 42:
        errors.append('%d checkedPower calls in all' % code.count('checkedPower('))
    if len(re.findall(r'\bsquare\(', code)) != 84:
        errors.append('%d square calls' % len(re.findall(r'\bsquare\(', code)))

    for e in errors:
        print('FAIL:', e)
    if errors:
        return 1
    print('assembly census: %d entries in %d rows, %d final temporaries, 178 conditional entries, '
          '42 powers: 1 passed, 0 failed' % (len(seen), LD, len(temps)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
