"""The Oskaril network as the assembly of its Jacobian reads it: the buses'
voltage and current columns, the lines and their ends, the line shunt terms
as the model writes them, and doubles as C literals."""


def lit(x):
    s = repr(float(x))
    if 'e' not in s and '.' not in s and 'inf' not in s:
        s += '.0'
    if s.startswith('-'):
        s = '(' + s + ')'
    return s


AR, AI = -0.4999999999999998, 0.8660254037844387      # a
A2R, A2I = -0.5000000000000003, -0.8660254037844384   # a^2 as the model uses it

BUS_V = {  # voltage slot, columns of the six components
    'VOKUS3': (1495, [196, 194, 223, 188, 195, 222]),
    'FIMRAS3': (1507, [210, 208, 224, 209, 211, 221]),
    'GORPAS3': (1519, [213, 207, 206, 214, 212, 220]),
    'MURVES3': (1531, [65, 63, 61, 64, 66, 62]),
    'N_KELS3': (1543, [104, 119, 113, 96, 97, 95]),
    'ZAVUNS3': (1555, [191, 193, 190, 192, 189, 187]),
    'T_GILS3': (1567, [182, 180, 181, 179, 178, 186]),
    'BEVROS3': (1579, [183, 175, 171, 184, 167, 185]),
    'KUVRAS3': (1591, [272, 270, 271, 269, 268, 267]),
    'WOPMAS3': (1603, [169, 174, 170, 173, 168, 172]),
    'KFN__S3': (1615, [283, 286, 290, 292, 291, 282]),
    'MIRTOKS3': (1627, [307, 318, 306, 319, 305, 317]),
    'DOLVEKS3': (1639, [284, 274, 285, 255, 254, 253]),
    'PELDUS3': (1651, [275, 277, 276, 278, 249, 250]),
    'M_OKUS3': (1663, [321, 315, 314, 320, 311, 316]),
    'DWEKAS3': (1675, [218, 216, 225, 215, 217, 219]),
    'HESPOS3': (1687, [302, 300, 298, 299, 296, 294]),
    'VELTUS3': (1699, [349, 337, 344, 350, 343, 330]),
    'GURTES3': (1711, [111, 120, 112, 121, 110, 101]),
    'NOLKAS3': (1723, [347, 352, 328, 351, 341, 326]),
    'K_NAVU': (1735, [348, 336, 334, 333, 342, 325]),
    'R_VEMS3': (1747, [116, 118, 114, 117, 115, 108]),
    'TIRKOS3': (1759, [346, 338, 345, 339, 340, 329]),
    'OPEN': (1346, [160, 159, 157, 158, 156, 155]),  # open end of WOPMAS3_KUVRAS3_0
}

# Load buses: family, 9/|u|^2 temporary and the family's current data.
#  A: the bus current's components 1, 4, 5, 6 are iteration variables
#  B: the load's p.I components 3..6 and the machine's n.I are variables
#  C: the bus current's imaginary parts and the load's p.I[3].re are
BUS_I_A = {
    'VELTUS3': [322, None, None, 331, 323, 21], 'R_VEMS3': [78, None, None, 109, 75, 79],
    'M_OKUS3': [229, None, None, 313, 310, 312], 'TIRKOS3': [10, None, None, 15, 9, 16],
    'GURTES3': [83, None, None, 100, 87, 86], 'DWEKAS3': [122, None, None, 123, 127, 124],
    'GORPAS3': [200, None, None, 201, 198, 202], 'T_GILS3': [133, None, None, 166, 134, 176],
    'BEVROS3': [163, None, None, 164, 162, 165], 'WOPMAS3': [153, None, None, 154, 161, 152],
    'MIRTOKS3': [231, None, None, 293, 232, 308], 'DOLVEKS3': [245, None, None, 288, 244, 252],
}
BUS_B = {  # load p.I slot and columns (components 3..6), machine n.I slot, columns
    'ZAVUNS3': (1884, [151, 150, 149, 141], 1837, [143, 142, 148, 144, 145, 139]),
    'KUVRAS3': (2044, [264, 266, 262, 263], 1997, [265, 260, 259, 261, 257, 258]),
    'KFN__S3': (2091, [281, 280, 240, 239], 2122, [273, 287, 289, 241, 237, 238]),
    'N_KELS3': (2781, [103, 105, 94, 93], 2734, [90, 89, 98, 91, 92, 84]),
}
BUS_C = {  # imaginary-part columns of the bus current, load real-part slot, p.I[3].re column
    'FIMRAS3': ([137, 205, 204], 2251, 136),
    'HESPOS3': ([301, 303, 295], 2883, 297),
}
INV_M2 = {
    'T_GILS3': 216, 'ZAVUNS3': 306, 'WOPMAS3': 276, 'BEVROS3': 246, 'KUVRAS3': 550,
    'KFN__S3': 519, 'MIRTOKS3': 462, 'DOLVEKS3': 492, 'FIMRAS3': 180, 'GORPAS3': 147,
    'MURVES3': 767, 'GURTES3': 331, 'R_VEMS3': 392, 'TIRKOS3': 33, 'VELTUS3': 64,
    'DWEKAS3': 422, 'M_OKUS3': 94, 'N_KELS3': 365, 'HESPOS3': 127,
}


class Line:
    def __init__(self, name, b, p, n, ncols=None, solved=None, z=None, y=None, const_n=False):
        self.name, self.b, self.p, self.n = name, b, p, n
        self.ncols = ncols          # n.I iteration columns, or None
        self.solved = solved        # 'p' or 'n': the end a node balance gives
        self.z = b + 24 if z is None else z
        self.y = b + 28 if y is None else y
        self.const_n = const_n      # open end: constant n.I


LINES = [
    Line('MIRTOKS3_M_OKUS3_0', 4, 'MIRTOKS3', 'M_OKUS3', [228, 226, 227, 304, 230, 309]),
    Line('VELTUS3_R_VEMS3_1', 42, 'VELTUS3', 'R_VEMS3', [76, 70, 68, 107, 73, 80]),
    Line('VELTUS3_DWEKAS3_1', 80, 'DWEKAS3', 'VELTUS3', solved='n'),
    Line('R_VEMS3_DWEKAS3_1', 118, 'DWEKAS3', 'R_VEMS3', solved='n'),
    Line('MURVES3_DWEKAS3_1', 156, 'MURVES3', 'DWEKAS3', [53, 56, 47, 60, 44, 50]),
    Line('MURVES3_DWEKAS3_2', 194, 'MURVES3', 'DWEKAS3', [54, 57, 48, 67, 45, 51]),
    Line('VELTUS3_PELDUS3_1', 232, 'PELDUS3', 'VELTUS3', [23, 3, 14, 1, 7, 8]),
    Line('VELTUS3_M_OKUS3_1', 270, 'VELTUS3', 'M_OKUS3', solved='n'),
    Line('HESPOS3_M_OKUS3_1', 308, 'M_OKUS3', 'HESPOS3', solved='n', z=326, y=330),
    Line('VELTUS3_VIRP_S3_1', 340, 'VELTUS3', 'VIRP', solved='n', z=370, y=374),
    Line('VIRP_S3_NOLAKS3_1', 384, 'VIRP', 'NOLKAS3', [20, 353, 11, 4, 5, 19]),
    Line('N_KELS3_R_VEMS3_1', 454, 'N_KELS3', 'R_VEMS3', [77, 71, 69, 106, 74, 72]),
    Line('DWEKAS3_GORPAS3_1', 492, 'GORPAS3', 'DWEKAS3', [52, 55, 46, 59, 43, 49]),
    Line('KUVRAS3_KFN__S3_1', 530, 'KUVRAS3', 'KFN__S3', [256, 234, 233, 242, 235, 236]),
    Line('ZAVUNS3_T_GILS3_1', 568, 'ZAVUNS3', 'T_GILS3', [132, 33, 35, 37, 130, 31]),
    Line('T_GILS3_BEVROS3_1', 606, 'T_GILS3', 'BEVROS3', solved='n'),
    Line('FIMRAS3_DWEKAS3_1', 644, 'FIMRAS3', 'DWEKAS3', solved='n'),
    Line('KFN__S3_DOLVEKS3_1', 682, 'KFN__S3', 'DOLVEKS3', solved='n'),
    Line('PELDUS3_DOLVEKS3_1', 720, 'DOLVEKS3', 'PELDUS3', [243, 251, 248, 279, 247, 246]),
    Line('ZAVUNS3_T_GILS3_2', 758, 'ZAVUNS3', 'T_GILS3', solved='n'),
    Line('DWEKAS3_GURTES3_1', 796, 'DWEKAS3', 'GURTES3', solved='n'),
    Line('N_KELS3_GURTES3_1', 834, 'N_KELS3', 'GURTES3', [82, 102, 99, 81, 88, 85]),
    Line('KUVRAS3_KFN__S3_2', 872, 'KUVRAS3', 'KFN__S3', solved='n'),
    Line('K_NAVU_NOLAKS3_0', 910, 'NOLKAS3', 'K_NAVU', [327, 335, 12, 0, 6, 18]),
    Line('ZAVUNS3_FIMRAS3_0', 948, 'ZAVUNS3', 'FIMRAS3', [25, 40, 29, 125, 128, 27]),
    Line('K_NAVU_VELTUS3_1', 986, 'K_NAVU', 'VELTUS3', [22, 2, 13, 332, 324, 17]),
    Line('VOKUS3_ZAVUNS3_0', 1024, 'VOKUS3', 'ZAVUNS3', solved='n'),
    Line('VOKUS3_ZAVUNS3_1', 1062, 'VOKUS3', 'ZAVUNS3', [38, 39, 147, 138, 146, 140]),
    Line('FIMRAS3_VOKUS3_0', 1100, 'VOKUS3', 'FIMRAS3', solved='n'),
    Line('VOKUS3_FIMRAS3_1', 1138, 'VOKUS3', 'FIMRAS3', [26, 41, 30, 126, 129, 28]),
    Line('VOKUS3_T_GILS3_0', 1176, 'VOKUS3', 'T_GILS3', [131, 32, 34, 36, 135, 177]),
    Line('GORPAS3_FIMRAS3_0', 1214, 'FIMRAS3', 'GORPAS3', solved='n'),
    Line('GORPAS3_FIMRAS3_1', 1252, 'FIMRAS3', 'GORPAS3', [199, 24, 197, 58, 42, 203]),
    Line('WOPMAS3_BEVROS3_0', 1290, 'BEVROS3', 'WOPMAS3', solved='n'),
    Line('WOPMAS3_KUVRAS3_0', 1328, 'WOPMAS3', 'OPEN', z=1358, y=1362, const_n=True),
    Line('KFN__S3_MIRTOKS3_0', 1372, 'KFN__S3', 'MIRTOKS3', solved='n'),
]
# The line with no residual of its own: it gives the junction voltage.
TV = Line('TIRKOS3_VIRP_S3_1', 422, 'TIRKOS3', 'VIRP', solved='p', z=440, y=444)
ALL_LINES = LINES + [TV]
BY_B = {l.b: l for l in ALL_LINES}

NODE_ENDS = {}
for _l in ALL_LINES:
    NODE_ENDS.setdefault(_l.p, []).append((_l, 'p'))
    NODE_ENDS.setdefault(_l.n, []).append((_l, 'n'))


def shunt_q(line, sign_form):
    z, y = line.z, line.y
    if sign_form == 'minus':
        return ('(w[%d] == 0.0 ? 0.0 : (w[%d] * w[%d] + w[%d] * w[%d]) * 2.0 + w[%d] * w[%d] + w[%d] * w[%d])'
                % (line.b, z + 2, y + 3, z + 3, y + 2, z, y + 1, z + 1, y))
    return ('(w[%d] == 0.0 ? 0.0 : (w[%d] * w[%d] + w[%d] * w[%d]) * (-2.0) - (w[%d] * w[%d] + w[%d] * w[%d]))'
            % (line.b, z + 2, y + 3, z + 3, y + 2, z, y + 1, z + 1, y))


def own_unit(row, col):
    """The 1 of a line's voltage-drop row in its own voltage columns: each
    line has six rows (in the order of LINES), row k of them holds +1 in
    component k of its p end's voltage and -1 in that of its n end's. The
    sign in column col of row, 0 where col is neither."""
    line, k = LINES[row // 6], row % 6
    if BUS_V[line.p][1][k] == col:
        return 1
    if BUS_V[line.n][1][k] == col:
        return -1
    return 0
