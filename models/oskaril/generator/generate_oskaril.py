#!/usr/bin/env python3
"""Generates the Oskaril grid model's straight-line code: the slot header,
the start constants and parameter section cut into blocks of 250
assignments, the parameter defaults and the homotopy store's slot list.

Run from this folder: python3 generate_oskaril.py (writes oskarilslots.h,
oskarilsections.cpp, oskarilinitsections.cpp and oskarildefaults.cpp in
../generated)."""
import os
import oskarilfiles
oskarilfiles.stops_in_one_line()

# The generated files live apart from their generators.
GENERATED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "generated")

CHUNK = 250

# Lines: name (after network_QBX.), first w slot b, output slot S, R, X, C, ninth.
LINES = [
    ("MIRTOKS3_M_OKUS3_0", 4, 28, "0.19845", "1.5876", "2.24557e-05", "92.8"),
    ("VELTUS3_R_VEMS3_1", 42, 66, "1.9845", "4.64373", "1.12279e-07", "42.5"),
    ("VELTUS3_DWEKAS3_1", 80, 104, "4.60404", "10.3988", "2.24557e-07", "42.5"),
    ("R_VEMS3_DWEKAS3_1", 118, 142, "1.5876", "6.66792", "1.60398e-07", "73.1"),
    ("MURVES3_DWEKAS3_1", 156, 180, "0.31752", "0.95256", "3.20796e-08", "42.5"),
    ("MURVES3_DWEKAS3_2", 194, 218, "0.47628", "1.03194", "1.28318e-07", "45.6"),
    ("VELTUS3_PELDUS3_1", 232, 256, "1.54791", "3.45303", "8.0199e-08", "42.5"),
    ("VELTUS3_M_OKUS3_1", 270, 294, "4.08807", "17.5827", "4.17035e-07", "70.5"),
    ("HESPOS3_M_OKUS3_1", 308, 326, "5.1597", "7.5411", "1.44358e-07", "24.9"),
    ("VELTUS3_VIRP_S3_1", 340, 370, "0.59535", "2.3814", "6.41592e-08", "70.5"),
    ("VIRP_S3_NOLAKS3_1", 384, 408, "1.03194", "4.52466", "1.76438e-07", "70.5"),
    ("TIRKOS3_VIRP_S3_1", 422, 440, "0.83349", "1.5876", "3.20796e-08", "37.8"),
    ("N_KELS3_R_VEMS3_1", 454, 478, "0.51597", "2.65923", "6.41592e-08", "87.1"),
    ("DWEKAS3_GORPAS3_1", 492, 516, "0.67473", "2.02419", "6.41592e-07", "70.5"),
    ("KUVRAS3_KFN__S3_1", 530, 554, "0.83349", "4.3659", "4.65154e-07", "87.1"),
    ("ZAVUNS3_T_GILS3_1", 568, 592, "0.15876", "0.59535", "1.68418e-06", "82.9"),
    ("T_GILS3_BEVROS3_1", 606, 630, "2.3814", "5.71536", "5.61393e-07", "45.6"),
    ("FIMRAS3_DWEKAS3_1", 644, 668, "1.62729", "6.94575", "5.29313e-07", "70.5"),
    ("KFN__S3_DOLVEKS3_1", 682, 706, "1.38915", "3.21489", "6.41592e-08", "42.5"),
    ("PELDUS3_DOLVEKS3_1", 720, 744, "4.84218", "10.9544", "2.40597e-07", "42.5"),
    ("ZAVUNS3_T_GILS3_2", 758, 782, "0.15876", "0.59535", "1.68418e-06", "82.9"),
    ("DWEKAS3_GURTES3_1", 796, 820, "0.75411", "3.84993", "4.81194e-07", "87.1"),
    ("N_KELS3_GURTES3_1", 834, 858, "1.15101", "6.03288", "5.77433e-07", "87.1"),
    ("KUVRAS3_KFN__S3_2", 872, 896, "0.83349", "4.3659", "4.49114e-07", "87.1"),
    ("K_NAVU_NOLAKS3_0", 910, 934, "0.003969", "0.019845", "4.81194e-08", "107.8"),
    ("ZAVUNS3_FIMRAS3_0", 948, 972, "0.27783", "1.27008", "1.3313e-06", "72.6"),
    ("K_NAVU_VELTUS3_1", 986, 1010, "1.62729", "6.90606", "2.08517e-07", "70.5"),
    ("VOKUS3_ZAVUNS3_0", 1024, 1048, "0.23814", "1.54791", "2.08517e-06", "77.7"),
    ("VOKUS3_ZAVUNS3_1", 1062, 1086, "0.19845", "1.50822", "2.08517e-06", "92.8"),
    ("FIMRAS3_VOKUS3_0", 1100, 1124, "0.39690000000000003", "1.1906999999999999", "3.20796e-08", "133.7"),
    ("VOKUS3_FIMRAS3_1", 1138, 1162, "0.39690000000000003", "1.1906999999999999", "3.20796e-08", "133.7"),
    ("VOKUS3_T_GILS3_0", 1176, 1200, "0.7938", "2.81799", "1.21903e-06", "45.6"),
    ("GORPAS3_FIMRAS3_0", 1214, 1238, "2.50047", "6.54885", "1.13883e-06", "45.6"),
    ("GORPAS3_FIMRAS3_1", 1252, 1276, "1.07163", "1.23039", "5.13274e-06", "93.3"),
    ("WOPMAS3_BEVROS3_0", 1290, 1314, "2.30202", "5.39784", "1.17091e-07", "45.6"),
    ("WOPMAS3_KUVRAS3_0", 1328, 1358, "2.69892", "6.31071", "1.44358e-07", "45.6"),
    ("KFN__S3_MIRTOKS3_0", 1372, 1396, "1.11132", "2.85768", "5.13274e-07", "45.6"),
]
# Lines 30 and 31 (0-based 29, 30) carry a hundredth of R and X in zero sequence.
LINE_ZERO_SEQUENCE = {29: ("0.003969", "0.011907"), 30: ("0.003969", "0.011907")}

# Loads: instance (without .pQ_Load_base), B (slot of UB), d (first dp), P, Q.
LOADS = [
    ("t_GILS3.T_GILD", 1774, 336, "22.8", "6.3999999999999995"),
    ("zAVUNS3.ZAVUND", 1846, 350, "28.9", "12"),
    ("wOPMAS3.WOPMAD", 1893, 359, "3.8", "1"),
    ("bEVROS3.BEVROD", 1934, 368, "27.7", "3.8"),
    ("kUVRAS3.KUVRAD", 2006, 382, "24.2", "6.5"),
    ("kFN__S3.KFN__D", 2053, 391, "23.9", "7.2"),
    ("mIRTOKS3.MIRTOKD", 2131, 405, "2.7", "0.5"),
    ("dOLVEKS3.DOLVEKD", 2172, 414, "14.2", "-3.1999999999999993"),
    ("fIMRAS3.FIMRASD", 2213, 423, "3.8", "0.5"),
    ("gORPAS3.GORPAD", 2312, 437, "26.3", "2"),
    ("mURVES3.MURVED", 2353, 446, "22.7", "4.700000000000001"),
    ("gURTES3.GURTED", 2394, 455, "12", "1.1"),
    ("r_VEMS3.R_VEMD", 2435, 464, "14.2", "3"),
    ("tIRKOS3.TIRKOD", 2476, 473, "10", "4"),
    ("vELTUS3.VELTUD", 2542, 487, "5.9", "0.7"),
    ("dWEKAS3.DWEKAD", 2583, 496, "37.9", "0.40000000000000213"),
    ("m_OKUS3.M_OKUD", 2624, 505, "39", "15"),
    ("n_KELS3.N_KELD", 2743, 533, "17.2", "10"),
    ("hESPOS3.HESPOD", 2845, 547, "12.7", "-0.2999999999999994"),
]
LOAD = {name: (B, d) for name, B, d, _, _ in LOADS}

# Machines: instance, b (Pset slot), u (dp of UB), long layout, Pset, third, fourth.
MACHINES = [
    ("zAVUNS3.VURDELI_SM", 1812, 345, False, "68.4", "51.02", "-56"),
    ("kUVRAS3.KUVRASC_SM", 1972, 377, False, "104.33", "11.13", "-11.13"),
    ("kFN__S3.KFNSC_SM", 2097, 400, False, "0.001", "0", "0"),
    ("fIMRAS3.TAC_SM", 2254, 432, True, "0.0", "34.69", "-40.34"),
    ("k_NAVUS3.K_NAVU_SM", 2514, 482, False, "4.4", "0", "0"),
    ("nOLKAS3.NOLAKSC_SM", 2662, 514, False, "49.31", "9.46", "-11"),
    ("n_KELS3.N_KELSC_SM", 2709, 528, False, "89.89", "11.14", "-11.14"),
    ("hESPOS3.HESPSC_SM", 2787, 542, True, "0.0", "0", "0"),
    ("pELDUS3.PELDSC_SM", 2886, 556, False, "18.72", "3.741", "-4.35"),
]
MACHINE = {m[0]: m for m in MACHINES}

SLACK = "vOKUS3.VOKUC_SM"
SLACK_UBV, SLACK_R1, SLACK_RS, SLACK_HW, SLACK_VSRC = 2687, 2688, 2692, 2702, 2703

ALL8 = ["Rs", "Rm", "Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]
# Parameter chunks 5 and 6 after the slack source's row: line outputs and
# effective load powers in their order of evaluation.
ADMITTANCE_ORDER = [
    ("FIMRAS3_VOKUS3_0", ALL8), ("fIMRAS3.FIMRASD", None), ("GORPAS3_FIMRAS3_1", ["Rs"]),
    ("VOKUS3_FIMRAS3_1", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs", "Rm", "Xm"]),
    ("VOKUS3_ZAVUNS3_0", ALL8), ("VOKUS3_ZAVUNS3_1", ["Rs", "Rm"]),
    ("VOKUS3_T_GILS3_0", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs"]),
    ("ZAVUNS3_T_GILS3_2", ALL8), ("T_GILS3_BEVROS3_1", ALL8), ("t_GILS3.T_GILD", None),
    ("ZAVUNS3_FIMRAS3_0", ALL8),
    ("GORPAS3_FIMRAS3_1", ["Rm", "Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]),
    ("DWEKAS3_GORPAS3_1", ["Rs", "Rm", "Gs", "Bs", "Gm", "Bm"]),
    ("GORPAS3_FIMRAS3_0", ALL8),
    ("FIMRAS3_DWEKAS3_1", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs", "Rm"]),
    ("DWEKAS3_GURTES3_1", ALL8),
    ("N_KELS3_GURTES3_1", ["Rs", "Rm", "Gs", "Bs", "Gm", "Bm", "Xs"]),
    ("VELTUS3_M_OKUS3_1", ALL8), ("KFN__S3_MIRTOKS3_0", ["Rs"]), ("kFN__S3.KFN__D", None),
    ("KFN__S3_DOLVEKS3_1", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs", "Rm"]),
    ("KUVRAS3_KFN__S3_2", ALL8), ("KUVRAS3_KFN__S3_1", ALL8), ("kUVRAS3.KUVRAD", None),
    ("KFN__S3_MIRTOKS3_0", ["Rm", "Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]),
    ("KFN__S3_DOLVEKS3_1", ["Xm"]),
    ("MIRTOKS3_M_OKUS3_0", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs"]),
    ("HESPOS3_M_OKUS3_1", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs", "Rm", "Xm"]),
    ("hESPOS3.HESPOD", None), ("MIRTOKS3_M_OKUS3_0", ["Rm", "Xm"]),
    ("VELTUS3_PELDUS3_1", ["Rs", "Rm"]), ("PELDUS3_DOLVEKS3_1", ["Gs", "Bs", "Gm", "Bm"]),
    ("VELTUS3_PELDUS3_1", ["Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]), ("VELTUS3_DWEKAS3_1", ["Rs"]),
    # parameter chunk 6
    ("VELTUS3_DWEKAS3_1", ["Rm", "Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]),
    ("VIRP_S3_NOLAKS3_1", ["Rs", "Rm"]), ("K_NAVU_VELTUS3_1", ["Rs"]),
    ("VELTUS3_VIRP_S3_1", ["Rs", "Rm"]), ("TIRKOS3_VIRP_S3_1", ["Rs", "Rm"]),
    ("VELTUS3_VIRP_S3_1", ["Gs", "Bs", "Gm", "Bm", "Xs"]),
    ("VIRP_S3_NOLAKS3_1", ["Gs", "Bs", "Gm", "Bm", "Xs"]),
    ("TIRKOS3_VIRP_S3_1", ["Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]), ("tIRKOS3.TIRKOD", None),
    ("VELTUS3_VIRP_S3_1", ["Xm"]), ("VIRP_S3_NOLAKS3_1", ["Xm"]),
    ("K_NAVU_NOLAKS3_0", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs", "Rm", "Xm"]),
    ("K_NAVU_VELTUS3_1", ["Rm", "Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]),
    ("VELTUS3_R_VEMS3_1", ALL8), ("R_VEMS3_DWEKAS3_1", ["Rs", "Rm"]), ("dWEKAS3.DWEKAD", None),
    ("R_VEMS3_DWEKAS3_1", ["Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]),
    ("N_KELS3_R_VEMS3_1", ALL8), ("N_KELS3_GURTES3_1", ["Xm"]),
    ("MURVES3_DWEKAS3_2", ["Rs", "Rm", "Gs", "Bs"]), ("MURVES3_DWEKAS3_1", ["Rs"]),
    ("MURVES3_DWEKAS3_2", ["Gm", "Bm", "Xs"]),
    ("MURVES3_DWEKAS3_1", ["Rm", "Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]),
    ("MURVES3_DWEKAS3_2", ["Xm"]), ("mURVES3.MURVED", None), ("r_VEMS3.R_VEMD", None),
    ("PELDUS3_DOLVEKS3_1", ["Rs", "Rm", "Xs", "Xm"]), ("dOLVEKS3.DOLVEKD", None),
    ("mIRTOKS3.MIRTOKD", None), ("m_OKUS3.M_OKUD", None), ("vELTUS3.VELTUD", None),
    ("n_KELS3.N_KELD", None), ("FIMRAS3_DWEKAS3_1", ["Xm"]), ("gURTES3.GURTED", None),
    ("DWEKAS3_GORPAS3_1", ["Xs", "Xm"]), ("gORPAS3.GORPAD", None),
    ("VOKUS3_ZAVUNS3_1", ["Gs", "Bs", "Gm", "Bm", "Xs", "Xm"]), ("ZAVUNS3_T_GILS3_1", ALL8),
    ("zAVUNS3.ZAVUND", None),
    ("WOPMAS3_BEVROS3_0", ["Rs", "Gs", "Bs", "Gm", "Bm", "Xs", "Rm", "Xm"]),
    ("WOPMAS3_KUVRAS3_0", ["Gs", "Gm", "Rs", "Bs", "Rm", "Bm", "Xs", "Xm"]),
    ("wOPMAS3.WOPMAD", None), ("VOKUS3_T_GILS3_0", ["Rm", "Xm"]), ("bEVROS3.BEVROD", None),
]
LINE = {name: (b, S) for name, b, S, *_ in LINES}

# Order of the Hw terms and of the H parameters in the frequency reference.
HW_ORDER = [2110, 2722, 2812, 1985, 1825, 2702, 2279, 2675, 2527, 2899]
H_ORDER = [404, 532, 546, 381, 349, 527, 436, 518, 486, 560]


# Literals the model writes in a statement and in the message text of its
# checked division alike: each is written once here, and both the C and the
# message are made from it.
LINE_SUSCEPTANCE = "1.5707963267948966E-007"  # a line's C and Co as a susceptance
NO_CONDUCTANCE = "1E-100"
LOAD_SQRT3 = "1.7320508075688776"  # a load's nominal voltage, phase to line
SQRT3 = "1.7320508075688772"       # a machine's and the slack's voltage base
THIRD = "0.3333333333333333"
# A load's rotation: the real parts of a and b (negated), and their
# imaginary parts, as the model writes them.
LOAD_A_RE, LOAD_A_IM = "0.4999999999999998", "0.8660254037844387"
LOAD_B_RE, LOAD_B_IM = "0.5000000000000004", "0.8660254037844384"
# The slack's phase angles from its setting teta (degrees).
DEGREE = "0.017453292519943295"
PER_180, PI, TWO_THIRDS_PI = "0.005555555555555556", "3.141592653589793", "2.0943951023931953"


def c_text(text):
    """A static C string of an expression text, cut to 397 characters and
    "..." when longer than 400."""
    if len(text) > 400:
        text = text[:397] + "..."
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def divide(numerator, numerator_text, denominator, denominator_text):
    return "checkedDivision(%s, %s, %s, %s)" % (
        numerator, c_text(numerator_text), denominator, c_text(denominator_text))


def unit(physical, per_unit):
    return "(dp[0] == 0.0 ? %s : %s)" % (physical, per_unit)


class Run:
    def __init__(self):
        self.items = []  # (slot, C statement)
        self.kinds = []  # "", or "linecopy"/"flag" for what initialization defers

    def add(self, slot, statement, kind=""):
        self.items.append((slot, statement))
        self.kinds.append(kind)

    def assign(self, slot, expression, kind=""):
        self.add(slot, "w[%d] = %s;" % (slot, expression), kind)


def line_quantities(run, k):
    name, b, _, *_ = LINES[k]
    n = "network_QBX." + name
    p = 3 + 9 * k
    UB, l, R, X, C, Ro, Xo, Co = ("dp[%d]" % (p + i) for i in range(8))
    u2 = "(%s * %s)" % (UB, UB)
    run.assign(b, "dp[2]", "linecopy")

    def series(slot, value, member):
        run.assign(slot, unit("%s * %s" % (value, l),
                              divide("(%s * %s) * dp[1]" % (value, l),
                                     "%s.%s*%s.l*SB" % (n, member, n), u2, "%s.UB^2" % n)))
    series(b + 1, R, "R")
    series(b + 2, X, "X")
    series(b + 3, Ro, "Ro")
    series(b + 4, Xo, "Xo")
    z = NO_CONDUCTANCE
    conductance = unit(z, divide("%s * %s" % (u2, z), "%s*%s.UB^2" % (z, n), "dp[1]", "SB"))
    run.assign(b + 5, conductance)

    def susceptance(slot, value, member):
        s = LINE_SUSCEPTANCE
        run.assign(slot, unit(
            "(%s * %s) * %s" % (s, value, l),
            divide("((%s * %s) * %s) * %s" % (u2, s, value, l),
                   "%s*(%s.%s*%s.l*%s.UB^2)" % (s, n, member, n, n), "dp[1]", "SB")))
    susceptance(b + 6, C, "C")
    run.assign(b + 7, conductance)
    susceptance(b + 8, Co, "Co")
    run.assign(b + 11, "%s * 1000.0" % UB)


def load_quantities(run, name):
    B, d = LOAD[name]
    L = name + ".pQ_Load_base"
    UB, P, Q = "w[%d]" % B, "w[%d]" % (B + 1), "w[%d]" % (B + 2)
    run.assign(B, "dp[%d]" % d)
    run.assign(B + 1, "dp[%d]" % (d + 1))
    run.assign(B + 2, "dp[%d]" % (d + 2))
    u2t = "%s.UB^2" % L
    sum_text = "%s*%s/%s.P/%s.P+%s*%s/%s.Q/%s.Q" % (u2t, u2t, L, L, u2t, u2t, L, L)
    for slot, last, last_text in ((B + 9, Q, "Q"), (B + 10, P, "P")):
        lines = [
            "if (%s == 0.0 || %s == 0.0) {" % (P, Q),
            "    w[%d] = 10000000000000.0;" % slot,
            "} else {",
            "    const double u2 = %s * %s;" % (UB, UB),
            "    const double u4 = u2 * u2;",
            "    const double u6 = u2 * (u2 * u2);",
            "    const double t1 = %s;" % divide("u4", "%s*%s" % (u2t, u2t), P, "%s.P" % L),
            "    const double t2 = %s;" % divide("t1", "%s*%s/%s.P" % (u2t, u2t, L), P, "%s.P" % L),
            "    const double t3 = %s;" % divide("u4", "%s*%s" % (u2t, u2t), Q, "%s.Q" % L),
            "    const double t4 = %s;" % divide("t3", "%s*%s/%s.Q" % (u2t, u2t, L), Q, "%s.Q" % L),
            "    const double t5 = %s;" % divide("u6", "%s*%s*%s" % (u2t, u2t, u2t), P, "%s.P" % L),
            "    const double t6 = %s;" % divide("t5", "%s*%s*%s/%s.P" % (u2t, u2t, u2t, L), Q,
                                                 "%s.Q" % L),
            "    const double t7 = %s;" % divide("t6", "%s*%s*%s/%s.P/%s.Q" % (u2t, u2t, u2t, L, L),
                                                 last, "%s.%s" % (L, last_text)),
            "    w[%d] = %s;" % (slot, divide(
                "t7", "%s*%s*%s/%s.P/%s.Q/%s.%s" % (u2t, u2t, u2t, L, L, L, last_text),
                "t2 + t4", sum_text)),
            "}",
        ]
        run.add(slot, "\n".join(lines))
        run.assign(slot - 6, "w[%d]" % slot)  # Z2 = Zpq
    for i in range(4):
        run.assign(B + 5 + i, "dp[%d]" % (d + 3 + i))
    run.assign(B + 11, unit("%s * 1000000.0" % P, divide(P, "%s.P" % L, "dp[1]", "SB")))
    run.assign(B + 12, unit("%s * 1000000.0" % Q, divide(Q, "%s.Q" % L, "dp[1]", "SB")))
    u2 = "(%s * %s)" % (UB, UB)
    for slot, value, text in ((B + 15, "w[%d]" % (B + 3), "Z2.re"), (B + 16, "w[%d]" % (B + 4), "Z2.im"),
                              (B + 17, "dp[%d]" % (d + 7), "Zo.re"), (B + 18, "dp[%d]" % (d + 8), "Zo.im")):
        run.assign(slot, unit(value, divide("%s * dp[1]" % value, "%s.%s*SB" % (L, text), u2,
                                            "%s.UB^2" % L)))
    run.assign(B + 22, unit("%s * 1000.0" % UB, "1.0"))
    Po, Qo, UN = "w[%d]" % (B + 11), "w[%d]" % (B + 12), "w[%d]" % (B + 22)
    k = "%s * %s" % (UN, LOAD_SQRT3)
    kt = "%s*%s.UN" % (LOAD_SQRT3, L)
    run.assign(B + 23, divide(Po, "%s.Po" % L, k, kt))
    run.assign(B + 24, "-%s" % divide(Qo, "%s.Qo" % L, k, kt))
    ar, ai, br, bi = LOAD_A_RE, LOAD_A_IM, LOAD_B_RE, LOAD_B_IM
    run.assign(B + 25, divide("%s * (-%s) - %s * %s" % (Po, br, Qo, bi),
                              "(-%s)*%s.Po-%s*%s.Qo" % (br, L, bi, L), k, kt))
    run.assign(B + 26, divide("%s * %s - %s * %s" % (Qo, br, Po, bi),
                              "%s*%s.Qo-%s*%s.Po" % (br, L, bi, L), k, kt))
    run.assign(B + 27, divide("%s * %s - %s * %s" % (Qo, ai, Po, ar),
                              "%s*%s.Qo-%s*%s.Po" % (ai, L, ar, L), k, kt))
    run.assign(B + 28, divide("%s * %s + %s * %s" % (Qo, ar, Po, ai),
                              "%s*%s.Po+%s*%s.Qo" % (ai, L, ar, L), k, kt))
    run.assign(B + 36, unit("1.0", "1000.0"))
    run.assign(B + 37, "w[%d]" % (B - 3), "flag")


def effective_powers(run, name):
    B, _ = LOAD[name]
    for slot, source in ((B + 13, B + 11), (B + 14, B + 12)):
        run.assign(slot, "(w[%d] != 0.0 ? w[%d] : %s)" % (
            source, source, unit("0.0", divide("1e-11", "1E-011", "dp[1]", "SB"))))


def machine_quantities(run, name):
    _, b, u, long_layout, *_ = MACHINE[name]
    M = name + ".pV_bus"
    run.assign(b + 1, "(w[%d] != 0.0 ? 1.0 : 0.0)" % b, "flag")
    run.assign(b + 2, "dp[%d]" % u)
    run.assign(b + 3, "dp[%d]" % (u + 1))
    run.assign(b + 4, "w[%d]" % b)
    for slot in (b + 5, b + 7, b + 9):
        run.assign(slot, unit("(0.5773502691896258 * w[%d]) * 1000.0" % (b + 3),
                              divide("w[%d]" % (b + 3), "%s.U" % M,
                                     "w[%d] * %s" % (b + 2, SQRT3),
                                     "%s.UB*%s" % (M, SQRT3))))
    run.assign(b + 11, "w[%d] * 1000.0" % (b + 3))
    run.assign(b + 12, unit("w[%d] * 1000000.0" % (b + 4),
                            divide("w[%d]" % (b + 4), "%s.P" % M, "dp[1]", "SB")))
    run.assign(b + (25 if long_layout else 13), "100000000.0 * w[0]")
    run.assign(b + (36 if long_layout else 24), "w[%d]" % (b + 1), "flag")


def slack_base(run):
    run.assign(SLACK_UBV, "dp[519] * 1000.0")
    for i, member in enumerate(("R", "X", "Ro", "Xo")):
        value = "dp[%d]" % (522 + i)
        run.assign(SLACK_R1 + i, unit(value, divide(
            "%s * dp[1]" % value, "%s.%s*SB" % (SLACK, member), "(dp[519] * dp[519])",
            "%s.UB^2" % SLACK)))
    run.assign(SLACK_HW, "100000000.0 * w[0]")


SLACK_ANGLES = [
    ("%s * dp[521]" % DEGREE, "%s*%s.teta" % (DEGREE, SLACK)),
    ("((%s * dp[521]) * %s) - %s" % (PER_180, PI, TWO_THIRDS_PI),
     "%s*(%s.teta*%s)-%s" % (PER_180, SLACK, PI, TWO_THIRDS_PI)),
    ("((%s * dp[521]) * %s) + %s" % (PER_180, PI, TWO_THIRDS_PI),
     "%s+%s*(%s.teta*%s)" % (TWO_THIRDS_PI, PER_180, SLACK, PI)),
]


def slack_voltage(run, phase, imaginary):
    angle, angle_text = SLACK_ANGLES[phase]
    f = "sin" if imaginary else "cos"
    slot = SLACK_VSRC + 2 * phase + (1 if imaginary else 0)
    run.assign(slot, unit(
        "%s(%s) * ((0.5773502691896258 * dp[520]) * 1000.0)" % (f, angle),
        divide("%s(%s) * dp[520]" % (f, angle), "%s.U*%s(%s)" % (SLACK, f, angle_text),
               "dp[519] * %s" % SQRT3, "%s.UB*%s" % (SLACK, SQRT3))))


def admittance(run, text_name, I, S, member):
    R1, X1, ro, xo, G1, B1, Go, Bo = ("w[%d]" % (I + i) for i in range(8))
    n = text_name
    if member == "Rs":
        run.assign(S, "((2.0 * %s) + %s) * %s" % (R1, ro, THIRD))
    elif member == "Xs":
        run.assign(S + 1, divide("((%s * w[1]) + ((2.0 * %s) * w[1])) * %s" % (xo, X1, THIRD),
                                 "%s*(2*(%s.X1*wref)+%s.xo*wref)" % (THIRD, n, n), "w[0]", "wo"))
    elif member == "Rm":
        run.assign(S + 2, "w[%d] - %s" % (S, R1))
    elif member == "Xm":
        run.assign(S + 3, "w[%d] - %s" % (S + 1, divide("%s * w[1]" % X1, "%s.X1*wref" % n, "w[0]", "wo")))
    elif member == "Gs":
        run.assign(S + 4, "((2.0 * %s) + %s) * %s" % (G1, Go, THIRD))
    elif member == "Bs":
        run.assign(S + 5, divide("((%s * w[1]) + ((2.0 * %s) * w[1])) * %s" % (Bo, B1, THIRD),
                                 "%s*(2*(%s.B1*wref)+%s.Bo*wref)" % (THIRD, n, n), "w[0]", "wo"))
    elif member == "Gm":
        run.assign(S + 6, "w[%d] - %s" % (S + 4, G1))
    elif member == "Bm":
        run.assign(S + 7, "w[%d] - %s" % (S + 5, divide("%s * w[1]" % B1, "%s.B1*wref" % n, "w[0]", "wo")))
    else:
        raise ValueError(member)


def start_constants():
    """The 591 start constants as (slot, value text)."""
    items = []
    a = ("-0.4999999999999998", "0.8660254037844387")
    for _, b, *_ in LINES:
        items += [(b + 9, a[0]), (b + 10, a[1])]
    for _, B, *_ in LOADS:
        items += [(B - 2, a[0]), (B - 1, a[1])]
    ones = list(range(1410, 1435)) + list(range(1448, 1495)) + [B - 3 for _, B, *_ in LOADS]
    items += [(s, "1.0") for s in ones]
    for _, b, _, _, pset, *_ in MACHINES:
        items.append((b, pset))
    for v, starts in (("1E-100", (1352, 1436, 2291, 2824)),
                      ("-1E-100", (1442, 2273, 2297, 2303, 2806, 2830, 2836))):
        for s in starts:
            items += [(s, v), (s + 1, "0.0"), (s + 2, v), (s + 3, "0.0"), (s + 4, v), (s + 5, "0.0")]
    bases = [b for _, b, *_ in LINES] + [1410]
    for nxt in bases[1:]:
        items += [(s, "0.0") for s in range(nxt - 6, nxt)]
    for _, B, *_ in LOADS:
        items += [(B + 19, "0.0"), (B + 20, "0.0"), (B + 21, "0.0")]
    for _, b, *_ in MACHINES:
        items += [(b + 6, "0.0"), (b + 8, "0.0"), (b + 10, "0.0")]
    items += [(1435, "0.0")] + [(s, "0.0") for s in range(2696, 2702)]
    assert len(items) == 591 and len({s for s, _ in items}) == 591
    return items


def parameter_section():
    run = Run()
    run.assign(0, unit("314.1592653589793", "1.0"))
    for k in range(len(LINES)):
        line_quantities(run, k)
    order = ["t_GILS3.T_GILD", "zAVUNS3.VURDELI_SM", "zAVUNS3.ZAVUND", "wOPMAS3.WOPMAD",
             "bEVROS3.BEVROD", "kUVRAS3.KUVRASC_SM", "kUVRAS3.KUVRAD", "kFN__S3.KFN__D",
             "kFN__S3.KFNSC_SM", "mIRTOKS3.MIRTOKD", "dOLVEKS3.DOLVEKD", "fIMRAS3.FIMRASD",
             "fIMRAS3.TAC_SM", "gORPAS3.GORPAD", "mURVES3.MURVED", "gURTES3.GURTED",
             "r_VEMS3.R_VEMD", "tIRKOS3.TIRKOD", "k_NAVUS3.K_NAVU_SM", "vELTUS3.VELTUD",
             "dWEKAS3.DWEKAD", "m_OKUS3.M_OKUD", "nOLKAS3.NOLAKSC_SM", SLACK,
             "n_KELS3.N_KELSC_SM", "n_KELS3.N_KELD", "hESPOS3.HESPSC_SM", "hESPOS3.HESPOD",
             "pELDUS3.PELDSC_SM"]
    for name in order:
        if name == SLACK:
            slack_base(run)
        elif name in MACHINE:
            machine_quantities(run, name)
        else:
            load_quantities(run, name)
    # Frequency reference.
    run.assign(2, "-(%s)" % " + ".join("w[%d]" % s for s in HW_ORDER))
    run.assign(3, "-(%s)" % " + ".join("dp[%d]" % s for s in H_ORDER))
    run.assign(1, divide("w[2]", "wrsys.wr.Hwsum", "w[3]", "wrsys.wr.Hsum"))
    # Slack source: Vsrc3.re, Xs, Xm, Vsrc2.re, Rs, Rm, Vsrc1.re.
    slack_voltage(run, 2, False)
    admittance(run, SLACK, SLACK_R1, SLACK_RS, "Xs")
    admittance(run, SLACK, SLACK_R1, SLACK_RS, "Xm")
    slack_voltage(run, 1, False)
    admittance(run, SLACK, SLACK_R1, SLACK_RS, "Rs")
    admittance(run, SLACK, SLACK_R1, SLACK_RS, "Rm")
    slack_voltage(run, 0, False)
    for name, members in ADMITTANCE_ORDER:
        if members is None:
            effective_powers(run, name)
        else:
            b, S = LINE[name]
            for member in members:
                admittance(run, "network_QBX." + name, b + 1, S, member)
    for phase in range(3):
        slack_voltage(run, phase, True)
    assert len(run.items) == 1317, len(run.items)
    assert len({s for s, _ in run.items}) == 1317
    return run


# The quantity group of the voltage-controlled machine hESPOS3.HESPSC_SM that
# closes the parameter section, at the head of initialization chunk 1.
HESP_V = "hESPOS3.HESPSC_SM.pV_bus.p.V[1, 1]"
HESP_TAIL = [
    "w[2813] = checkedPower(%s, (w[2800] * w[2800]) + (w[2801] * w[2801]), \"0.5\", 0.5);"
    % c_text("%s.re^2+%s.im^2" % (HESP_V, HESP_V)),
    "if (parametersChanged) {\n"
    "    oskarilCallName.name = %s;\n"
    "    functionStack = &oskarilCallName;\n"
    "    modelTemps[11] = atan3(w[2801], w[2800], 0.0);\n"
    "    functionStack = nullptr;\n"
    "}" % c_text("Modelica.Math.atan3(%s.im, %s.re, 0)" % (HESP_V, HESP_V)),
    "w[2814] = 57.29577951308232 * modelTemps[11];",
    "w[2815] = %s * w[2800];" % unit("-3e-106", "-1e-100"),
    "w[2816] = %s * w[2801];" % unit("-3e-106", "-1e-100"),
]
INIT_CHUNKS = [246, 250, 250, 250, 250, 71]


def initialization_section(parameters):
    """The parameter section's 1,317 assignments in the initialization
    section's order: the line copies, load copies and machine flags move out
    of their components into one run just before the frequency reference."""
    items = list(zip(parameters.items, parameters.kinds))
    wrsys = [i for i, ((slot, _), _) in enumerate(items) if slot == 2][0]
    head = [it for it, kind in items[:wrsys] if kind == ""]
    line_copies = sorted(it for it, kind in items[:wrsys] if kind == "linecopy")
    flags = sorted(it for it, kind in items[:wrsys] if kind == "flag")
    assert len(line_copies) == 37 and len(flags) == 37
    assert all(kind == "" for _, kind in items[wrsys:])
    run = head + line_copies + flags + [it for it, _ in items[wrsys:]]
    assert len(run) == 1317 and sum(INIT_CHUNKS) == 1317
    assert sorted(s for s, _ in run) == sorted(s for s, _ in parameters.items)
    chunks, start = [], 0
    for size in INIT_CHUNKS:
        chunks.append(run[start:start + size])
        start += size
    return chunks


def write_initialization(chunks, first_block):
    out = []
    out.append("// Generated by generate_oskaril.py: initialization chunks 1 to 6 of the\n"
               "// Oskaril grid model. The first closes the parameter section and opens the\n"
               "// initialization section, which recomputes the parameter section's 1,317\n"
               "// slots with the same expressions in its own order.\n"
               "#include <math.h>\n\n#include \"dsmodel.h\"\n#include \"nonlinear.h\"\n"
               "#include \"oskaril.h\"\n#include \"oskarilsupport.h\"\n")
    out.append("// The function-name entry that the atan3 call sites fill; its next pointer\n"
               "// stays null.\n"
               "FunctionNameEntry oskarilCallName = {nullptr, nullptr};\n")
    for number, chunk in enumerate(chunks):
        out.append("void oskarilBlock%d(OSKARIL_BLOCK_PARAMETERS) {" % (first_block + number))
        out.append("    OSKARIL_UNUSED_BLOCK_ARGUMENTS;")
        if number == 0:
            out.append("    if (*QiErr == 0) {")
            out.append("        // End of the parameter section (sectionActive still holds")
            out.append("        // parametersChanged).")
            out.append("        if (sectionActive) {")
            for st in HESP_TAIL:
                out.append(indent(st, 12))
            out.append("        }")
            out.append("        // Guards of the sections without equations in this model.")
            for condition in ("guardStart()", "guardStart()",
                              "guardStart() && (homotopyActive == 0 || homotopyLambda <= 0.0)",
                              "guardStart()"):
                out.append("        if ((sectionActive = %s)) *levelDone = 0;" % condition)
            out.append("        sectionActive = 1;")
            out.append("        preValueUpdate(time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z,")
            out.append("                       timeEvents, simulationInfo, sp, 0, initialCall, eventActive, 0);")
            out.append("        if ((sectionActive = guardStart())) *levelDone = 0;")
            out.append("        // The initialization section opens here.")
            out.append("        sectionActive = guardInitialization(simulationInfo);")
            out.append("        if (sectionActive) {")
            out.append("            *levelDone = 0;")
            for _, st in chunk:
                out.append(indent(st, 12))
            out.append("        }")
            out.append("    }")
        else:
            out.append("    if (*QiErr == 0 && sectionActive) {")
            for _, st in chunk:
                out.append(indent(st, 8))
            out.append("    }")
        out.append("    if (errorStatus != 0) *QiErr = errorStatus;")
        out.append("}\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilinitsections.cpp"), __file__) as f:
        f.write("\n".join(out))


def indent(statement, spaces):
    pad = " " * spaces
    return "\n".join(pad + line for line in statement.split("\n"))


def write_sections(constants, parameters):
    run = [("const", s, "w[%d] = %s;" % (s, v)) for s, v in constants]
    run += [("param", s, st) for s, st in parameters]
    chunks = [run[i:i + CHUNK] for i in range(0, len(run), CHUNK)]
    out = []
    out.append("// Generated by generate_oskaril.py: the start constants and the parameter\n"
               "// section of the Oskaril grid model, cut into functions of 250 assignments.\n"
               "#include <math.h>\n\n#include \"oskaril.h\"\n#include \"oskarilsupport.h\"\n")
    out.append("// The first 250 start constants, evaluated by equations_ itself.\n"
               "void oskarilStartConstantsHead(double* w) {")
    for _, _, st in chunks[0]:
        out.append(indent(st, 4))
    out.append("}\n")
    for number, chunk in enumerate(chunks[1:], start=1):
        out.append("void oskarilBlock%d(OSKARIL_BLOCK_PARAMETERS) {" % number)
        out.append("    OSKARIL_UNUSED_BLOCK_ARGUMENTS;")
        heads = [st for kind, _, st in chunk if kind == "const"]
        body = [st for kind, _, st in chunk if kind == "param"]
        if heads and body:
            out.append("    if (*QiErr == 0) {")
            out.append("        if (sectionActive) {")
            for st in heads:
                out.append(indent(st, 12))
            out.append("        }")
            out.append("        // The parameter section opens here.")
            out.append("        sectionActive = parametersChanged;")
            out.append("        if (sectionActive) {")
            for st in body:
                out.append(indent(st, 12))
            out.append("        }")
            out.append("    }")
        else:
            out.append("    if (*QiErr == 0 && sectionActive) {")
            for st in heads + body:
                out.append(indent(st, 8))
            out.append("    }")
        out.append("    if (errorStatus != 0) *QiErr = errorStatus;")
        out.append("}\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilsections.cpp"), __file__) as f:
        f.write("\n".join(out))
    return len(chunks) - 1


def homotopy_slots():
    slots = []
    for f in (22, 60, 174, 212, 250, 402, 472, 510, 548, 586, 738, 852, 928, 966, 1004, 1080,
              1156, 1194, 1270):
        slots += range(f, f + 6)
    slots += range(1346, 1352)
    buses = [1495 + 12 * i for i in range(23)]
    for b in buses:
        slots += range(b, b + 6)
    for f in (1513, 1693):
        slots += [f + 1, f + 3, f + 5]
    for f in (1525, 1573, 1585, 1609, 1633, 1645, 1669, 1681, 1705, 1717, 1753, 1765):
        slots += [f, f + 3, f + 4, f + 5]
    for f in (1837, 1997, 2122, 2734):
        slots += range(f, f + 6)
    for f in (1884, 2044, 2091, 2781):
        slots += range(f + 2, f + 6)
    slots += [2249 + 4, 2881 + 4]
    slots += list(range(2267, 2273)) + list(range(2800, 2806))
    assert len(slots) == 366 and len(set(slots)) == 366
    return slots


def defaults():
    values = ["0", "100", "1"]
    for k, (_, _, _, R, X, C, ninth) in enumerate(LINES):
        Ro, Xo = LINE_ZERO_SEQUENCE.get(k, (R, X))
        values += ["63", "1", R, X, C, Ro, Xo, C, ninth]
    component_order = sorted(
        [(d, "load", name) for name, _, d, _, _ in LOADS] +
        [(u, "machine", name) for name, _, u, *_ in MACHINES] + [(519, "slack", SLACK)])
    for d, kind, name in component_order:
        assert d == len(values), (name, d, len(values))
        if kind == "load":
            P, Q = [(p, q) for n, _, _, p, q in LOADS if n == name][0]
            values += ["63", P, Q, "2", "2", "0", "0", "10000000", "0"]
        elif kind == "machine":
            m = MACHINE[name]
            values += ["63", "63", m[5], m[6], "100000000"]
        else:
            values += ["63", "63", "0", "0", "0", "0", "0", "1", "100000000"]
    assert len(values) == 561
    return values


def main():
    constants = start_constants()
    parameters = parameter_section()
    blocks = write_sections(constants, parameters.items)
    write_initialization(initialization_section(parameters), blocks + 1)
    slots = homotopy_slots()
    values = defaults()
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarildefaults.cpp"), __file__) as f:
        f.write("// Generated by generate_oskaril.py: the parameter defaults and the slots\n"
                "// of the homotopy store.\n#include \"oskaril.h\"\n\n")
        f.write("const double oskarilDefaults[oskarilParameters] = {\n")
        for i in range(0, len(values), 6):
            f.write("    " + ", ".join(v if any(ch in v for ch in ".e") else v + ".0"
                                       for v in values[i:i + 6]) + ",\n")
        f.write("};\n\n")
        f.write("const int32_t oskarilHomotopySlots[oskarilHomotopySlotCount] = {\n")
        for i in range(0, len(slots), 12):
            f.write("    " + ", ".join(str(s) for s in slots[i:i + 12]) + ",\n")
        f.write("};\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilslots.h"), __file__) as f:
        f.write("// Generated by generate_oskaril.py: absolute w and dp slots of the Oskaril\n"
                "// grid model that every part of the model addresses.\n"
                "#ifndef OSKARILSLOTS_H\n#define OSKARILSLOTS_H\n\n")
        f.write("enum OskarilGlobalSlots {\n    slotWo = 0,\n    slotWref = 1,\n"
                "    slotHwsum = 2,\n    slotHsum = 3,\n    dpUnitSelector = 0,\n"
                "    dpSB = 1,\n    dpLineSwitch = 2,\n    dpSourceSwitch = 526\n};\n\n")
        f.write("// Lines: w base b (shunt switch copy; R1 at b+1 ... Bo at b+8, UB*1000 at\n"
                "// b+11), admittance outputs S (Rs, Xs, Rm, Xm, Gs, Bs, Gm, Bm), dp block.\n")
        f.write("enum OskarilLineSlots {\n")
        for k, (name, b, S, *_) in enumerate(LINES):
            ident = name.replace("__", "_")
            f.write("    line_%s = %d, lineOut_%s = %d, lineDp_%s = %d,\n" % (
                ident, b, ident, S, ident, 3 + 9 * k))
        f.write("};\n\n// Loads: w slot B of UB (block B-3 .. B+37), dp block d.\nenum OskarilLoadSlots {\n")
        for name, B, d, _, _ in LOADS:
            ident = name.split(".")[1].replace("__", "_")
            f.write("    load_%s = %d, loadDp_%s = %d,\n" % (ident, B, ident, d))
        f.write("};\n\n// Machines: w slot b of Pset, dp of UB; Hw at b+13 (long layout b+25).\n"
                "enum OskarilMachineSlots {\n")
        for name, b, u, long_layout, *_ in MACHINES:
            ident = name.split(".")[1]
            f.write("    machine_%s = %d, machineDp_%s = %d, machineHw_%s = %d,\n" % (
                ident, b, ident, u, ident, b + (25 if long_layout else 13)))
        f.write("};\n\n// Slack source vOKUS3.VOKUC_SM.\nenum OskarilSlackSlots {\n"
                "    slackUBV = 2687,\n    slackR1 = 2688,\n    slackRs = 2692,\n"
                "    slackHw = 2702,\n    slackVsrc = 2703,\n    slackDp = 519\n};\n\n")
        f.write("enum { oskarilParameterBlocks = %d };\n\n" % blocks)
        # The network system's generator owns its part of the one slot header.
        try:
            import network_slots
        except ImportError:
            network_slots = None
        if network_slots is not None:
            f.write(network_slots.slot_header_text())
        f.write("#endif\n")


if __name__ == "__main__":
    main()
