#!/usr/bin/env python3
"""Generator of the Oskaril grid model's network system (nonlinear system 5):
its 354 iteration variables, the torn part (load model, load currents, line
end currents, junction voltage, current balances, sequence terms, machine
switches, phase-1 drops and voltage differences) and its 354 residuals.

Writes, in ../generated:
  oskarilnetworkequations.h  torn part and residuals as function templates
                             over the number type (double in the model)
  oskarilnetworktorn.cpp     the four chained torn-part functions
  oskarilnetworkdata.cpp     names, slots and start values of the iteration
                             variables, the w slots that the torn part writes
network_slots.py imports this module for the torn temporaries' indices in
oskarilslots.h.
"""
import os
import re
import datafiles
import oskarilfiles
oskarilfiles.stops_in_one_line()
from modelgen import tokens  # on the path through oskarilfiles

# The generated files live apart from their generators; their data in data/.
GENERATED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "generated")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

N = 354
FIRST_TEMP, LAST_TEMP, SKIPPED_TEMP = 12, 873, 22
# Temporaries of each torn-part function and the number of w stores in it.
FUNCTION_TEMPS = [(12, 261), (262, 511), (512, 761), (762, 873)]
FUNCTION_STORES = [134, 220, 79, 0]

A_RE, A_IM = "(-0.4999999999999998)", "0.8660254037844387"

BUSES = {
    "VOKUS3": 1495, "FIMRAS3": 1507, "GORPAS3": 1519, "MURVES3": 1531, "N_KELS3": 1543,
    "ZAVUNS3": 1555, "T_GILS3": 1567, "BEVROS3": 1579, "KUVRAS3": 1591, "WOPMAS3": 1603,
    "KFN__S3": 1615, "MIRTOKS3": 1627, "DOLVEKS3": 1639, "PELDUS3": 1651, "M_OKUS3": 1663,
    "DWEKAS3": 1675, "HESPOS3": 1687, "VELTUS3": 1699, "GURTES3": 1711, "NOLKAS3": 1723,
    "K_NAVU": 1735, "R_VEMS3": 1747, "TIRKOS3": 1759,
}
JUNCTION = 358  # voltage of the junction VIRP_S3 (n side of VELTUS3_VIRP_S3_1)

# Lines in block-base order: name, base b, block, p side, n side (a bus, "J"
# the junction, "OWN" the line's own n-side voltage), drop index (None: no
# residual), first index of the pair's voltage differences (None: single).
LINES = [
    ("MIRTOKS3_M_OKUS3_0", 4, "standard", "MIRTOKS3", "M_OKUS3", 572, None),
    ("VELTUS3_R_VEMS3_1", 42, "standard", "VELTUS3", "R_VEMS3", 573, None),
    ("VELTUS3_DWEKAS3_1", 80, "standard", "DWEKAS3", "VELTUS3", 574, None),
    ("R_VEMS3_DWEKAS3_1", 118, "standard", "DWEKAS3", "R_VEMS3", 575, None),
    ("MURVES3_DWEKAS3_1", 156, "standard", "MURVES3", "DWEKAS3", 577, 576),
    ("MURVES3_DWEKAS3_2", 194, "standard", "MURVES3", "DWEKAS3", 583, 576),
    ("VELTUS3_PELDUS3_1", 232, "standard", "PELDUS3", "VELTUS3", 584, None),
    ("VELTUS3_M_OKUS3_1", 270, "standard", "VELTUS3", "M_OKUS3", 585, None),
    ("HESPOS3_M_OKUS3_1", 308, "short", "M_OKUS3", "HESPOS3", 586, None),
    ("VELTUS3_VIRP_S3_1", 340, "long", "VELTUS3", "J", 587, None),
    ("VIRP_S3_NOLAKS3_1", 384, "standard", "J", "NOLKAS3", 588, None),
    ("TIRKOS3_VIRP_S3_1", 422, "short", "TIRKOS3", "J", None, None),
    ("N_KELS3_R_VEMS3_1", 454, "standard", "N_KELS3", "R_VEMS3", 589, None),
    ("DWEKAS3_GORPAS3_1", 492, "standard", "GORPAS3", "DWEKAS3", 590, None),
    ("KUVRAS3_KFN__S3_1", 530, "standard", "KUVRAS3", "KFN__S3", 592, 591),
    ("ZAVUNS3_T_GILS3_1", 568, "standard", "ZAVUNS3", "T_GILS3", 599, 598),
    ("T_GILS3_BEVROS3_1", 606, "standard", "T_GILS3", "BEVROS3", 605, None),
    ("FIMRAS3_DWEKAS3_1", 644, "standard", "FIMRAS3", "DWEKAS3", 606, None),
    ("KFN__S3_DOLVEKS3_1", 682, "standard", "KFN__S3", "DOLVEKS3", 607, None),
    ("PELDUS3_DOLVEKS3_1", 720, "standard", "DOLVEKS3", "PELDUS3", 608, None),
    ("ZAVUNS3_T_GILS3_2", 758, "standard", "ZAVUNS3", "T_GILS3", 609, 598),
    ("DWEKAS3_GURTES3_1", 796, "standard", "DWEKAS3", "GURTES3", 610, None),
    ("N_KELS3_GURTES3_1", 834, "standard", "N_KELS3", "GURTES3", 611, None),
    ("KUVRAS3_KFN__S3_2", 872, "standard", "KUVRAS3", "KFN__S3", 612, 591),
    ("K_NAVU_NOLAKS3_0", 910, "standard", "NOLKAS3", "K_NAVU", 613, None),
    ("ZAVUNS3_FIMRAS3_0", 948, "standard", "ZAVUNS3", "FIMRAS3", 614, None),
    ("K_NAVU_VELTUS3_1", 986, "standard", "K_NAVU", "VELTUS3", 615, None),
    ("VOKUS3_ZAVUNS3_0", 1024, "standard", "VOKUS3", "ZAVUNS3", 617, 616),
    ("VOKUS3_ZAVUNS3_1", 1062, "standard", "VOKUS3", "ZAVUNS3", 623, 616),
    ("FIMRAS3_VOKUS3_0", 1100, "standard", "VOKUS3", "FIMRAS3", 625, 624),
    ("VOKUS3_FIMRAS3_1", 1138, "standard", "VOKUS3", "FIMRAS3", 631, 624),
    ("VOKUS3_T_GILS3_0", 1176, "standard", "VOKUS3", "T_GILS3", 632, None),
    ("GORPAS3_FIMRAS3_0", 1214, "standard", "FIMRAS3", "GORPAS3", 634, 633),
    ("GORPAS3_FIMRAS3_1", 1252, "standard", "FIMRAS3", "GORPAS3", 640, 633),
    ("WOPMAS3_BEVROS3_0", 1290, "standard", "BEVROS3", "WOPMAS3", 641, None),
    ("WOPMAS3_KUVRAS3_0", 1328, "long", "WOPMAS3", "OWN", 642, None),
    ("KFN__S3_MIRTOKS3_0", 1372, "standard", "KFN__S3", "MIRTOKS3", 643, None),
]
LINE = {l[0]: l for l in LINES}

# Functions (1-based) in which each line's six end-current components lie.
LINE_FUNCTIONS = {
    "MIRTOKS3_M_OKUS3_0": (2, 3), "VELTUS3_R_VEMS3_1": (1,), "VELTUS3_DWEKAS3_1": (1, 2),
    "R_VEMS3_DWEKAS3_1": (1, 2), "MURVES3_DWEKAS3_1": (2,), "MURVES3_DWEKAS3_2": (2,),
    "VELTUS3_PELDUS3_1": (3,), "VELTUS3_M_OKUS3_1": (1,), "HESPOS3_M_OKUS3_1": (1,),
    "VELTUS3_VIRP_S3_1": (1,), "VIRP_S3_NOLAKS3_1": (1,), "TIRKOS3_VIRP_S3_1": (1,),
    "N_KELS3_R_VEMS3_1": (2,), "DWEKAS3_GORPAS3_1": (1, 2), "KUVRAS3_KFN__S3_1": (3,),
    "ZAVUNS3_T_GILS3_1": (2,), "T_GILS3_BEVROS3_1": (1, 2), "FIMRAS3_DWEKAS3_1": (1, 2),
    "KFN__S3_DOLVEKS3_1": (2, 3), "PELDUS3_DOLVEKS3_1": (2, 3), "ZAVUNS3_T_GILS3_2": (2,),
    "DWEKAS3_GURTES3_1": (1, 2), "N_KELS3_GURTES3_1": (2,), "KUVRAS3_KFN__S3_2": (3,),
    "K_NAVU_NOLAKS3_0": (1, 3), "ZAVUNS3_FIMRAS3_0": (2,), "K_NAVU_VELTUS3_1": (1, 3),
    "VOKUS3_ZAVUNS3_0": (2,), "VOKUS3_ZAVUNS3_1": (2,), "FIMRAS3_VOKUS3_0": (2,),
    "VOKUS3_FIMRAS3_1": (2,), "VOKUS3_T_GILS3_0": (2,), "GORPAS3_FIMRAS3_0": (1, 2),
    "GORPAS3_FIMRAS3_1": (1, 2), "WOPMAS3_BEVROS3_0": (1, 2), "WOPMAS3_KUVRAS3_0": (1, 2),
    "KFN__S3_MIRTOKS3_0": (2, 3),
}

# Loads in the torn part's order: prefix, bus, record base L, form, the
# indices of V1RE, V1IM, V1SQ, VREL, INVVO, FGAMMA, P, PRE, FDELTA, Q, QIM,
# PQSUM, SQRE, SQIM, V1SQ9, INVV1SQ9, PIM, QRE, PQDIFF (None: not formed),
# the two solved currents (w slot, first c temporary, factor), sequence t.
LOAD_KEYS = ["V1RE", "V1IM", "V1SQ", "VREL", "INVVO", "FGAMMA", "P", "PRE", "FDELTA", "Q",
             "QIM", "PQSUM", "SQRE", "SQIM", "V1SQ9", "INVV1SQ9", "PIM", "QRE", "PQDIFF"]
LOADS = [
    ("tIRKOS3.TIRKOD", "TIRKOS3", 2477, "bus",
     [14, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 41, 42, 43],
     (1767, 34, "6.0000000000000036"), (1766, 37, "3.0"), 804),
    ("vELTUS3.VELTUD", "VELTUS3", 2543, "bus",
     [47, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 72, 73, 74],
     (1707, 65, "6.0000000000000036"), (1706, 68, "3.0"), 816),
    ("m_OKUS3.M_OKUD", "M_OKUS3", 2625, "bus",
     [77, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 102, 103, 104],
     (1671, 95, "6.0000000000000036"), (1670, 98, "3.0"), 838),
    ("hESPOS3.HESPOD", "HESPOS3", 2846, "mixed",
     [107, 110, 111, 115, 116, 117, 118, 188, 120, 121, 189, 190, 124, 125, 126, 127, 119, 122,
      123],
     (2884, 112, "(-3.464101615137755)"), (2883, 191, "3.0"), 862),
    ("gORPAS3.GORPAD", "GORPAS3", 2313, "bus",
     [130, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 155, 156,
      157],
     (1527, 148, "6.0000000000000036"), (1526, 151, "3.0"), 746),
    ("fIMRAS3.FIMRASD", "FIMRAS3", 2214, "mixed",
     [160, 163, 164, 168, 169, 170, 171, 181, 173, 174, 182, 183, 177, 178, 179, 180, 172, 175,
      176],
     (2252, 165, "(-3.464101615137755)"), (2251, 184, "3.0"), 735),
    ("t_GILS3.T_GILD", "T_GILS3", 1775, "bus",
     [199, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 224, 225,
      226],
     (1575, 217, "6.0000000000000036"), (1574, 220, "3.0"), 644),
    ("bEVROS3.BEVROD", "BEVROS3", 1935, "bus",
     [229, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 254, 255,
      256],
     (1587, 247, "6.0000000000000036"), (1586, 250, "3.0"), 678),
    ("wOPMAS3.WOPMAD", "WOPMAS3", 1894, "bus",
     [259, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 284, 285,
      286],
     (1611, 277, "6.0000000000000036"), (1610, 280, "3.0"), 667),
    ("zAVUNS3.ZAVUND", "ZAVUNS3", 1847, "load",
     [289, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 440, 441,
      442],
     (1884, 307, "3.0"), (1885, 436, "(-3.0)"), 656),
    ("gURTES3.GURTED", "GURTES3", 2395, "bus",
     [314, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 339, 340,
      341],
     (1719, 332, "6.0000000000000036"), (1718, 335, "3.0"), 782),
    ("n_KELS3.N_KELD", "N_KELS3", 2744, "load",
     [344, 347, 348, 353, 354, 355, 356, 366, 358, 359, 367, 368, 362, 363, 364, 365, 357, 360,
      361],
     (2782, 349, "(-3.0)"), (2781, 369, "3.0"), 851),
    ("r_VEMS3.R_VEMD", "R_VEMS3", 2436, "bus",
     [375, 378, 379, 380, 381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 391, 392, 400, 401,
      402],
     (1755, 393, "6.0000000000000036"), (1754, 396, "3.0"), 793),
    ("dWEKAS3.DWEKAD", "DWEKAS3", 2584, "bus",
     [405, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 430, 431,
      432],
     (1683, 423, "6.0000000000000036"), (1682, 426, "3.0"), 827),
    ("mIRTOKS3.MIRTOKD", "MIRTOKS3", 2132, "bus",
     [445, 448, 449, 450, 451, 452, 453, 454, 455, 456, 457, 458, 459, 460, 461, 462, 470, 471,
      472],
     (1635, 463, "6.0000000000000036"), (1634, 466, "3.0"), 713),
    ("dOLVEKS3.DOLVEKD", "DOLVEKS3", 2173, "bus",
     [475, 478, 479, 480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490, 491, 492, 524, 525,
      526],
     (1647, 493, "6.0000000000000036"), (1646, 520, "3.0"), 724),
    ("kFN__S3.KFN__D", "KFN__S3", 2054, "load",
     [498, 501, 502, 507, 508, 509, 510, 558, 512, 513, 559, 560, 516, 517, 518, 519, 511, 514,
      515],
     (2092, 503, "(-3.0)"), (2091, 561, "3.0"), 701),
    ("kUVRAS3.KUVRAD", "KUVRAS3", 2007, "load",
     [529, 532, 533, 538, 539, 540, 541, 551, 543, 544, 552, 553, 547, 548, 549, 550, 542, 545,
      546],
     (2045, 534, "(-3.0)"), (2044, 554, "3.0"), 690),
    ("mURVES3.MURVED", "MURVES3", 2354, "murves",
     [567, 570, 571, 759, 760, 761, 762, None, 763, 764, None, None, None, None, 766, 767, None,
      None, None],
     None, None, 771),
]
MURVES_TERMS = {"PQCOMB1": 765, "PQCOMB2": 770, "I2RE_A": 757, "I2IM_A": 758, "I2IM_B": 768,
                "I2RE_B": 769}

# Residual groups 216 .. 341 in the model's component order.
RESIDUAL_GROUPS = [
    ("load", "t_GILS3.T_GILD"), ("machine", "zAVUNS3.VURDELI_SM"), ("load", "zAVUNS3.ZAVUND"),
    ("load", "wOPMAS3.WOPMAD"), ("load", "bEVROS3.BEVROD"), ("machine", "kUVRAS3.KUVRASC_SM"),
    ("load", "kUVRAS3.KUVRAD"), ("load", "kFN__S3.KFN__D"), ("machine", "kFN__S3.KFNSC_SM"),
    ("load", "mIRTOKS3.MIRTOKD"), ("load", "dOLVEKS3.DOLVEKD"), ("load", "fIMRAS3.FIMRASD"),
    ("load", "gORPAS3.GORPAD"), ("murves", "mURVES3.MURVED"), ("load", "mURVES3.MURVED"),
    ("load", "gURTES3.GURTED"), ("load", "r_VEMS3.R_VEMD"), ("load", "tIRKOS3.TIRKOD"),
    ("machine", "k_NAVUS3.K_NAVU_SM"), ("load", "vELTUS3.VELTUD"), ("load", "dWEKAS3.DWEKAD"),
    ("load", "m_OKUS3.M_OKUD"), ("machine", "nOLKAS3.NOLAKSC_SM"), ("slack", "vOKUS3.VOKUC_SM"),
    ("machine", "n_KELS3.N_KELSC_SM"), ("load", "n_KELS3.N_KELD"), ("load", "hESPOS3.HESPOD"),
    ("machine", "pELDUS3.PELDSC_SM"),
]

# Voltage-controlled machines: bus, current used ("own" n.I base or "bus"),
# active-power slot, set points Ph[1..3], switch index.
MACHINES = {
    "zAVUNS3.VURDELI_SM": ("ZAVUNS3", ("own", 1837), 1824, (1817, 1819, 1821), 655),
    "kUVRAS3.KUVRASC_SM": ("KUVRAS3", ("own", 1997), 1984, (1977, 1979, 1981), 689),
    "kFN__S3.KFNSC_SM": ("KFN__S3", ("own", 2122), 2109, (2102, 2104, 2106), 712),
    "k_NAVUS3.K_NAVU_SM": ("K_NAVU", ("bus", 1741), 2526, (2519, 2521, 2523), 815),
    "nOLKAS3.NOLAKSC_SM": ("NOLKAS3", ("bus", 1729), 2674, (2667, 2669, 2671), 849),
    "n_KELS3.N_KELSC_SM": ("N_KELS3", ("own", 2734), 2721, (2714, 2716, 2718), 850),
    "pELDUS3.PELDSC_SM": ("PELDUS3", ("bus", 1657), 2898, (2891, 2893, 2895), 873),
}
# Machine currents read by the balances.
MACHINE_CURRENTS = {k: v[1][1] for k, v in MACHINES.items() if v[1][0] == "own"}

# Current balances: solved current, formula (operands in order, see
# operand_slot(); T is the DWEKAS3 temporary), functions.
NODES = [
    ("I_n(VELTUS3_M_OKUS3_1)", "-(I_p(HESPOS3_M_OKUS3_1) - I(M_OKUS3) + I_n(MIRTOKS3_M_OKUS3_0))", (1,)),
    ("I_n(VELTUS3_VIRP_S3_1)", "-(I_p(VIRP_S3_NOLAKS3_1) + I_n(TIRKOS3_VIRP_S3_1))", (1,)),
    ("I_n(VELTUS3_DWEKAS3_1)", "-(I_p(VELTUS3_R_VEMS3_1) - I(VELTUS3) + I_p(VELTUS3_M_OKUS3_1) + I_p(VELTUS3_VIRP_S3_1) + I_n(VELTUS3_PELDUS3_1) + I_n(K_NAVU_VELTUS3_1))", (1,)),
    ("I(K_NAVU)", "I_p(K_NAVU_VELTUS3_1) + I_n(K_NAVU_NOLAKS3_0)", (1, 3)),
    ("I(NOLKAS3)", "I_p(K_NAVU_NOLAKS3_0) + I_n(VIRP_S3_NOLAKS3_1)", (1, 3)),
    ("I_n(GORPAS3_FIMRAS3_0)", "-(I_n(GORPAS3_FIMRAS3_1) - I(GORPAS3) + I_p(DWEKAS3_GORPAS3_1))", (1, 2)),
    ("I_n(DWEKAS3_GURTES3_1)", "I(GURTES3) - I_n(N_KELS3_GURTES3_1)", (1, 2)),
    ("I_n(R_VEMS3_DWEKAS3_1)", "-(I_n(VELTUS3_R_VEMS3_1) - I(R_VEMS3) + I_n(N_KELS3_R_VEMS3_1))", (1, 2)),
    ("I_n(FIMRAS3_DWEKAS3_1)", "-(T + I_p(DWEKAS3_GURTES3_1) + I_p(R_VEMS3_DWEKAS3_1) + I_p(VELTUS3_DWEKAS3_1) + I_n(MURVES3_DWEKAS3_2) + I_n(MURVES3_DWEKAS3_1))", (1, 2)),
    ("I_n(FIMRAS3_VOKUS3_0)", "-(I_p(FIMRAS3_DWEKAS3_1) - I(FIMRAS3) + I_p(GORPAS3_FIMRAS3_1) + I_n(VOKUS3_FIMRAS3_1) + I_p(GORPAS3_FIMRAS3_0) + I_n(ZAVUNS3_FIMRAS3_0))", (1, 2)),
    ("I_n(WOPMAS3_BEVROS3_0)", "I(WOPMAS3) - I_p(WOPMAS3_KUVRAS3_0)", (1, 2)),
    ("I_n(T_GILS3_BEVROS3_1)", "I(BEVROS3) - I_p(WOPMAS3_BEVROS3_0)", (1, 2)),
    ("I_n(ZAVUNS3_T_GILS3_2)", "-(I_n(VOKUS3_T_GILS3_0) - I(T_GILS3) + I_p(T_GILS3_BEVROS3_1) + I_n(ZAVUNS3_T_GILS3_1))", (1, 2)),
    ("I(ZAVUNS3)", '-(p_I("zAVUNS3.ZAVUND") + n_I("zAVUNS3.VURDELI_SM"))', (2,)),
    ("I_n(VOKUS3_ZAVUNS3_0)", "-(I_p(ZAVUNS3_T_GILS3_1) - I(ZAVUNS3) + I_p(ZAVUNS3_FIMRAS3_0) + I_n(VOKUS3_ZAVUNS3_1) + I_p(ZAVUNS3_T_GILS3_2))", (2,)),
    ("I(MURVES3)", "I_p(MURVES3_DWEKAS3_2) + I_p(MURVES3_DWEKAS3_1)", (2,)),
    ("I(N_KELS3)", '-(p_I("n_KELS3.N_KELD") + n_I("n_KELS3.N_KELSC_SM"))', (2,)),
    ("I(VOKUS3)", "I_p(VOKUS3_ZAVUNS3_0) + I_p(VOKUS3_FIMRAS3_1) + I_p(FIMRAS3_VOKUS3_0) + I_p(VOKUS3_ZAVUNS3_1) + I_p(VOKUS3_T_GILS3_0)", (2,)),
    ("I_n(KFN__S3_MIRTOKS3_0)", "I(MIRTOKS3) - I_p(MIRTOKS3_M_OKUS3_0)", (2, 3)),
    ("I(KFN__S3)", '-(n_I("kFN__S3.KFNSC_SM") + p_I("kFN__S3.KFN__D"))', (2, 3)),
    ("I_n(KFN__S3_DOLVEKS3_1)", "I(DOLVEKS3) - I_p(PELDUS3_DOLVEKS3_1)", (2, 3)),
    ("I_n(KUVRAS3_KFN__S3_2)", "-(I_p(KFN__S3_MIRTOKS3_0) - I(KFN__S3) + I_p(KFN__S3_DOLVEKS3_1) + I_n(KUVRAS3_KFN__S3_1))", (2, 3)),
    ("I(PELDUS3)", "I_n(PELDUS3_DOLVEKS3_1) + I_p(VELTUS3_PELDUS3_1)", (3,)),
    ("I(KUVRAS3)", '-(p_I("kUVRAS3.KUVRAD") + n_I("kUVRAS3.KUVRASC_SM"))', (3,)),
]
DWEKAS3_T = [195, 433, 434, 311, 435, 196]  # per component 1.re .. 3.im

# Residual data of the loads: Z2/Zo slot z and form, by load prefix.
LOAD_IMPEDANCES = {
    "t_GILS3.T_GILD": 1789, "zAVUNS3.ZAVUND": 1861, "wOPMAS3.WOPMAD": 1908,
    "bEVROS3.BEVROD": 1949, "kUVRAS3.KUVRAD": 2021, "kFN__S3.KFN__D": 2068,
    "mIRTOKS3.MIRTOKD": 2146, "dOLVEKS3.DOLVEKD": 2187, "fIMRAS3.FIMRASD": 2228,
    "gORPAS3.GORPAD": 2327, "mURVES3.MURVED": 2368, "gURTES3.GURTED": 2409,
    "r_VEMS3.R_VEMD": 2450, "tIRKOS3.TIRKOD": 2491, "vELTUS3.VELTUD": 2557,
    "dWEKAS3.DWEKAD": 2598, "m_OKUS3.M_OKUD": 2639, "n_KELS3.N_KELD": 2758,
    "hESPOS3.HESPOD": 2860,
}
MACHINE_SWITCHES = [("zAVUNS3.VURDELI_SM", 1824, 655), ("kUVRAS3.KUVRASC_SM", 1984, 689),
                    ("kFN__S3.KFNSC_SM", 2109, 712), ("k_NAVUS3.K_NAVU_SM", 2526, 815),
                    ("nOLKAS3.NOLAKSC_SM", 2674, 849), ("n_KELS3.N_KELSC_SM", 2721, 850),
                    ("pELDUS3.PELDSC_SM", 2898, 873)]

def read_iteration_variables():
    """(name, w slot, start text) of every iteration variable, in solver
    order, from data/network_iteration_variables.tsv."""
    out, slots, where = [], {}, None
    path = datafiles.checked(os.path.join(DATA, "network_iteration_variables.tsv"), datafiles.VARIABLE)
    for where, line in datafiles.data.lines(path):
        if line.startswith("name\t"):
            continue
        fields = line.split("\t")
        if len(fields) != 3 or not fields[2]:
            raise datafiles.data.DataError(where, "%d fields, not name, w slot and start" % len(fields))
        if not fields[1].isdigit():
            raise datafiles.data.DataError(where, "the w slot %r is no slot number" % fields[1])
        name, slot, start = fields[0], int(fields[1]), fields[2]
        if slot in slots:
            raise datafiles.data.DataError(where, "w[%d] is the slot of %s too, at %s" % (slot, slots[slot][0],
                                                                                          slots[slot][1]))
        slots[slot] = (name, where)
        VARIABLE_AT[slot] = where
        out.append((name, slot, start))
    if len(out) != N:
        raise datafiles.data.DataError(where, "%d iteration variables, not the network system's %d" % (len(out), N))
    return out


# w slot -> the place of its iteration variable's line
VARIABLE_AT = {}


def iteration_variable_place(slot):
    """The data line of the iteration variable in w[slot]."""
    return VARIABLE_AT[slot]


# The iteration variables in solver order: name, w slot, start (a constant,
# or the start expression over w).
ITERATION_VARIABLES = read_iteration_variables()


# ---------------------------------------------------------------------------
# Expression texts of the model source, cut to 397 characters and "..."
# when longer than 400.

def c_text(text):
    if len(text) > 400:
        text = text[:397] + "..."
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def v1re_text(bus):
    n = "network_QBX." + bus
    return ("%s.V[1, 1].re+(-0.4999999999999998)*%s.V[2, 1].re-0.8660254037844387*%s.V[2, 1].im"
            "+0.8660254037844384*%s.V[3, 1].im-0.5000000000000003*%s.V[3, 1].re" % ((n,) * 5))


def v1im_text(bus):
    n = "network_QBX." + bus
    return ("%s.V[1, 1].im+0.8660254037844387*%s.V[2, 1].re-0.4999999999999998*%s.V[2, 1].im"
            "+(-0.5000000000000003)*%s.V[3, 1].im-0.8660254037844384*%s.V[3, 1].re" % ((n,) * 5))


def magnitude_square_text(bus):
    return ("(0.3333333333333333*(%s))^2+(0.3333333333333333*(%s))^2"
            % (v1re_text(bus), v1im_text(bus)))


def magnitude_text(bus):
    return "(" + magnitude_square_text(bus) + ")^0.5"


def v1sq9_text(bus):
    re_, im_ = v1re_text(bus), v1im_text(bus)
    return "0.1111111111111111*((%s)*(%s)+(%s)*(%s))" % (re_, re_, im_, im_)


# ---------------------------------------------------------------------------
# Slots.

def W(slot):
    return "w[%d]" % slot


def MT(index):
    return "mt[%d]" % index


def voltage_base(side):
    if side == "J":
        return JUNCTION
    if side == "OWN":
        return 1346
    return BUSES[side]


def comp(base, k, part):
    """Component of a three-phase quantity: phase k (1..3), part 0 re, 1 im."""
    return base + 2 * (k - 1) + part


def z_base(line):
    _, b, block, *_ = line
    return b + {"standard": 24, "short": 18, "long": 30}[block]


def line_p_current(line):
    """The current entering the line at its p side (I_p of the drop)."""
    name, b = line[0], line[1]
    if name == "TIRKOS3_VIRP_S3_1":
        return BUSES["TIRKOS3"] + 6
    return b + 12


def line_n_current(line):
    name, b, block = line[0], line[1], line[2]
    if name == "TIRKOS3_VIRP_S3_1":
        return b + 12
    if name == "HESPOS3_M_OKUS3_1":
        return BUSES["HESPOS3"] + 6
    if name == "WOPMAS3_KUVRAS3_0":
        return None  # open end: constant 1e-100, 0
    return b + (24 if block == "long" else 18)


def line_solved_and_other(line):
    """End current solved by the torn part and the other end's current."""
    name, b = line[0], line[1]
    if name == "TIRKOS3_VIRP_S3_1":
        return b + 12, BUSES["TIRKOS3"] + 6
    return b + 12, line_n_current(line)


def zero_test(x):
    return "networkIsZero(%s)" % x


# ---------------------------------------------------------------------------
# Line formulas.

def y_slot(zb, k, m):
    """Self admittance Ys when m == k, mutual Ym otherwise (after Zs, Zm)."""
    return zb + (4 if m == k else 6)


def z_slot(zb, k, m):
    return zb + (0 if m == k else 2)


def shunt_sum(zb, vp, vn, k, part):
    terms = []
    for m in (1, 2, 3):
        y = y_slot(zb, k, m)
        ure = "(%s + %s)" % (W(comp(vp, m, 0)), W(comp(vn, m, 0)))
        uim = "(%s + %s)" % (W(comp(vp, m, 1)), W(comp(vn, m, 1)))
        if part == 0:
            terms.append(("+", "%s*%s" % (ure, W(y))))
            terms.append(("-", "%s*%s" % (uim, W(y + 1))))
        else:
            terms.append(("+", "%s*%s" % (uim, W(y))))
            terms.append(("+", "%s*%s" % (ure, W(y + 1))))
    return chain(terms)


def chain(terms):
    text = terms[0][1] if terms[0][0] == "+" else "-" + terms[0][1]
    for sign, t in terms[1:]:
        text += " %s %s" % (sign, t)
    return text


def drop(zb, vp, ip, s, k, part):
    """Drop component D[k] of a line's series branch, flag tested."""
    plain, shunt = [], []
    for m in (1, 2, 3):
        z = z_slot(zb, k, m)
        ire, iim = W(comp(ip, m, 0)), W(comp(ip, m, 1))
        y = [(y_slot(zb, m, q), q) for q in (1, 2, 3)]
        sre = chain([t for q_slot, q in y for t in (
            ("+", "%s*%s" % (W(q_slot), W(comp(vp, q, 0)))),
            ("-", "%s*%s" % (W(q_slot + 1), W(comp(vp, q, 1)))))])
        sim = chain([t for q_slot, q in y for t in (
            ("+", "%s*%s" % (W(q_slot), W(comp(vp, q, 1)))),
            ("+", "%s*%s" % (W(q_slot + 1), W(comp(vp, q, 0)))))])
        jre = "(%s - (%s))" % (ire, sre)
        jim = "(%s - (%s))" % (iim, sim)
        if part == 0:
            plain += [("+", "%s*%s" % (W(z), ire)), ("-", "%s*%s" % (W(z + 1), iim))]
            shunt += [("+", "%s*%s" % (jre, W(z))), ("-", "%s*%s" % (jim, W(z + 1)))]
        else:
            plain += [("+", "%s*%s" % (W(z), iim)), ("+", "%s*%s" % (W(z + 1), ire))]
            shunt += [("+", "%s*%s" % (jim, W(z))), ("+", "%s*%s" % (jre, W(z + 1)))]
    return "(%s ? %s : %s)" % (zero_test(W(s)), "(%s)" % chain(plain), "(%s)" % chain(shunt))


# ---------------------------------------------------------------------------
# The torn part's assignments: (target, C expression).

class Torn:
    def __init__(self):
        self.temps = {}   # index -> expression
        self.stores = {}  # w slot -> expression
        self.store_functions = {}  # w slot -> allowed functions (1-based) or None

    def t(self, index, expr):
        assert FIRST_TEMP <= index <= LAST_TEMP and index != SKIPPED_TEMP, index
        assert index not in self.temps, index
        self.temps[index] = expr

    def w(self, slot, expr, functions=None):
        assert slot not in self.stores, slot
        self.stores[slot] = expr
        self.store_functions[slot] = functions


def load_groups(torn):
    for (prefix, bus, L, form, idx, first, second, t) in LOADS:
        q = dict(zip(LOAD_KEYS, idx))
        B = BUSES[bus]
        V = lambda k, p: W(comp(B, k, p))
        rec = prefix + ".pQ_Load_base"
        vo = W(L + 28)
        re_, im_ = q["V1RE"], q["V1IM"]
        torn.t(re_ - 2, "(-0.4999999999999998)*%s + %s - 0.8660254037844387*%s"
               % (V(2, 0), V(1, 0), V(2, 1)))
        torn.t(re_ - 1, "0.8660254037844384*%s - 0.5000000000000003*%s" % (V(3, 1), V(3, 0)))
        torn.t(re_, "%s + %s" % (MT(re_ - 2), MT(re_ - 1)))
        torn.t(im_ - 2, "0.8660254037844387*%s + %s - 0.4999999999999998*%s"
               % (V(2, 0), V(1, 1), V(2, 1)))
        torn.t(im_ - 1, "(-0.5000000000000003)*%s - 0.8660254037844384*%s" % (V(3, 1), V(3, 0)))
        torn.t(im_, "%s + %s" % (MT(im_ - 2), MT(im_ - 1)))
        torn.t(q["V1SQ"], "networkSumOfSquares(0.3333333333333333*%s, 0.3333333333333333*%s)"
               % (MT(re_), MT(im_)))
        torn.w(L + 28, "networkPower(%s, %s, \"0.5\", T(0.5))"
               % (c_text(magnitude_square_text(bus)), MT(q["V1SQ"])))
        mag = c_text(magnitude_text(bus))
        votext = c_text(rec + ".Vo")
        torn.t(q["VREL"], "networkDivide(%s, %s, %s, %s)" % (vo, mag, vo, votext))
        torn.t(q["INVVO"], "networkDivide(T(1.0), \"1.0\", %s, %s)" % (vo, votext))
        if prefix == "tIRKOS3.TIRKOD":
            torn.t(21, "networkDivide(%s, \"wref\", %s, \"wo\")" % (W(1), W(0)))
        torn.t(q["FGAMMA"], "networkPower(\"wref/wo\", %s, %s, %s)"
               % (MT(21), c_text(rec + ".gamma"), W(L + 6)))
        torn.t(q["P"], "networkPower(%s, %s, %s, %s)*%s*%s"
               % (mag, MT(q["VREL"]), c_text(rec + ".alpha"), W(L + 4), W(L + 12),
                  MT(q["FGAMMA"])))
        torn.t(q["FDELTA"], "networkPower(\"wref/wo\", %s, %s, %s)"
               % (MT(21), c_text(rec + ".delta"), W(L + 7)))
        torn.t(q["Q"], "networkPower(%s, %s, %s, %s)*%s*%s"
               % (mag, MT(q["VREL"]), c_text(rec + ".beta"), W(L + 5), W(L + 13),
                  MT(q["FDELTA"])))
        inv = q["INVV1SQ9"]
        if form == "murves":
            I = lambda k, p: W(comp(B + 6, k, p))
            m = MURVES_TERMS
            torn.t(m["PQCOMB1"], "%s*%s + %s*%s" % (MT(q["P"]), MT(re_), MT(q["Q"]), MT(im_)))
            torn.t(q["V1SQ9"], "(%s*%s + %s*%s)*0.1111111111111111"
                   % (MT(re_), MT(re_), MT(im_), MT(im_)))
            torn.t(inv, "networkDivide(T(1.0), \"1.0\", %s, %s)"
                   % (MT(q["V1SQ9"]), c_text(v1sq9_text(bus))))
            torn.t(m["I2RE_A"], "0.4999999999999998*%s" % I(2, 0))
            torn.t(m["I2IM_A"], "0.8660254037844387*%s" % I(2, 1))
            torn.t(m["I2IM_B"], "0.4999999999999998*%s" % I(2, 1))
            torn.t(m["I2RE_B"], "0.8660254037844387*%s" % I(2, 0))
            torn.t(m["PQCOMB2"], "%s*%s - %s*%s" % (MT(q["P"]), MT(im_), MT(q["Q"]), MT(re_)))
            continue
        torn.t(q["PRE"], "%s*%s" % (MT(q["P"]), MT(re_)))
        torn.t(q["QIM"], "%s*%s" % (MT(q["Q"]), MT(im_)))
        torn.t(q["PQSUM"], "%s + %s" % (MT(q["PRE"]), MT(q["QIM"])))
        torn.t(q["SQRE"], "%s*%s" % (MT(re_), MT(re_)))
        torn.t(q["SQIM"], "%s*%s" % (MT(im_), MT(im_)))
        torn.t(q["V1SQ9"], "(%s + %s)*0.1111111111111111" % (MT(q["SQRE"]), MT(q["SQIM"])))
        torn.t(inv, "networkDivide(T(1.0), \"1.0\", %s, %s)"
               % (MT(q["V1SQ9"]), c_text(v1sq9_text(bus))))
        torn.t(q["PIM"], "%s*%s" % (MT(q["P"]), MT(im_)))
        torn.t(q["QRE"], "%s*%s" % (MT(q["Q"]), MT(re_)))
        torn.t(q["PQDIFF"], "%s - %s" % (MT(q["PIM"]), MT(q["QRE"])))
        pqsum = "%s*0.1111111111111111*%s" % (MT(inv), MT(q["PQSUM"]))
        pqdiff = "%s*(-0.1111111111111111)*%s" % (MT(inv), MT(q["PQDIFF"]))
        for slot, c, factor in (first, second):
            if form == "bus":
                I = lambda k, p: W(comp(B + 6, k, p))
                if slot == B + 8:
                    torn.t(c, "0.8660254037844387*%s" % I(2, 1))
                    torn.t(c + 1, "0.5000000000000003*%s" % I(3, 0))
                    torn.t(c + 2, "0.8660254037844384*%s" % I(3, 1))
                    torn.w(slot, "(%s - (%s - %s + %s - %s)*0.3333333333333333)*%s"
                           % (pqsum, MT(c), I(1, 0), MT(c + 1), MT(c + 2), factor))
                else:
                    assert slot == B + 7
                    torn.t(c, "0.4999999999999998*%s" % I(2, 1))
                    torn.t(c + 1, "0.8660254037844387*%s" % I(2, 0))
                    torn.t(c + 2, "0.5000000000000003*%s" % I(3, 1))
                    torn.t(c + 3, "0.8660254037844384*%s" % I(3, 0))
                    torn.w(slot, "((%s - %s + %s + %s)*0.3333333333333333 + %s)*%s"
                           % (MT(c), MT(c + 1), MT(c + 2), MT(c + 3), pqdiff, factor))
            elif form == "load":
                P = lambda k, p: W(comp(L + 37, k, p))
                if slot == L + 37:
                    torn.t(c, "(-0.4999999999999998)*%s" % P(2, 0))
                    torn.t(c + 1, "0.8660254037844387*%s" % P(2, 1))
                    torn.t(c + 2, "0.8660254037844384*%s" % P(3, 1))
                    torn.t(c + 3, "0.5000000000000003*%s" % P(3, 0))
                    torn.w(slot, "(%s - (%s - %s + %s - %s)*0.3333333333333333)*%s"
                           % (pqsum, MT(c), MT(c + 1), MT(c + 2), MT(c + 3), factor))
                else:
                    assert slot == L + 38
                    torn.t(c, "0.8660254037844387*%s" % P(2, 0))
                    torn.t(c + 1, "0.4999999999999998*%s" % P(2, 1))
                    torn.t(c + 2, "(-0.5000000000000003)*%s" % P(3, 1))
                    torn.t(c + 3, "0.8660254037844384*%s" % P(3, 0))
                    torn.w(slot, "((%s - %s + %s - %s)*0.3333333333333333 + %s)*%s"
                           % (MT(c), MT(c + 1), MT(c + 2), MT(c + 3), pqdiff, factor))
            else:
                I = lambda k, p: W(comp(B + 6, k, p))
                PR = lambda k: W(L + 36 + k)
                if slot == L + 38:
                    torn.t(c, "0.4999999999999998*%s" % I(2, 1))
                    torn.t(c + 1, "0.5000000000000003*%s" % I(3, 1))
                    torn.t(c + 2, "0.8660254037844384*%s" % PR(3))
                    torn.w(slot, "((%s - %s + %s - %s)*0.3333333333333333 + %s)*%s"
                           % (MT(c), I(1, 1), MT(c + 1), MT(c + 2), pqdiff, factor))
                else:
                    assert slot == L + 37
                    torn.t(c, "0.8660254037844387*%s" % I(2, 1))
                    torn.t(c + 1, "0.4999999999999998*%s" % PR(2))
                    torn.t(c + 2, "(-0.8660254037844384)*%s" % I(3, 1))
                    torn.t(c + 3, "0.5000000000000003*%s" % PR(3))
                    torn.w(slot, "(%s - (%s - %s + %s - %s)*0.3333333333333333)*%s"
                           % (pqsum, MT(c), MT(c + 1), MT(c + 2), MT(c + 3), factor))


def sequence_groups(torn):
    for (prefix, bus, L, form, idx, first, second, t) in LOADS:
        B = BUSES[bus]
        V = lambda k, p: W(comp(B, k, p))
        I = lambda k, p: W(comp(B + 6, k, p))
        P = lambda k, p: W(comp(L + 37, k, p))
        PR = lambda k: W(L + 36 + k)
        torn.t(t, "0.8660254037844384*%s" % V(2, 1))
        torn.t(t + 1, "0.5000000000000003*%s" % V(2, 0))
        if form in ("bus", "murves"):
            torn.t(t + 2, "0.5000000000000003*%s - 0.8660254037844384*%s" % (I(2, 0), I(2, 1)))
            torn.t(t + 3, "0.4999999999999998*%s" % I(3, 0))
            torn.t(t + 4, "0.8660254037844387*%s" % I(3, 1))
            torn.t(t + 5, "%s - %s + %s + %s" % (MT(t + 2), I(1, 0), MT(t + 3), MT(t + 4)))
            torn.t(t + 6, "0.5000000000000003*%s" % I(2, 1))
            torn.t(t + 7, "0.8660254037844384*%s" % I(2, 0))
            torn.t(t + 8, "%s + %s - %s + 0.4999999999999998*%s - 0.8660254037844387*%s"
                   % (MT(t + 6), MT(t + 7), I(1, 1), I(3, 1), I(3, 0)))
            torn.t(t + 9, "%s + %s + %s" % (I(1, 1), I(2, 1), I(3, 1)))
            torn.t(t + 10, "%s + %s + %s" % (I(1, 0), I(2, 0), I(3, 0)))
        elif form == "load":
            torn.t(t + 2, "0.8660254037844384*%s - 0.5000000000000003*%s" % (P(2, 1), P(2, 0)))
            torn.t(t + 3, "(-0.4999999999999998)*%s" % P(3, 0))
            torn.t(t + 4, "0.8660254037844387*%s" % P(3, 1))
            torn.t(t + 5, "%s + %s + %s - %s" % (P(1, 0), MT(t + 2), MT(t + 3), MT(t + 4)))
            torn.t(t + 6, "(-0.5000000000000003)*%s" % P(2, 1))
            torn.t(t + 7, "0.8660254037844384*%s" % P(2, 0))
            torn.t(t + 8, "%s + %s - %s + 0.8660254037844387*%s - 0.4999999999999998*%s"
                   % (P(1, 1), MT(t + 6), MT(t + 7), P(3, 0), P(3, 1)))
            torn.t(t + 9, "%s + %s + %s" % (P(1, 0), P(2, 0), P(3, 0)))
            torn.t(t + 10, "%s + %s + %s" % (P(1, 1), P(2, 1), P(3, 1)))
        else:
            torn.t(t + 2, "(-0.8660254037844384)*%s - 0.5000000000000003*%s" % (I(2, 1), PR(2)))
            torn.t(t + 3, "0.8660254037844387*%s" % I(3, 1))
            torn.t(t + 4, "0.4999999999999998*%s" % PR(3))
            torn.t(t + 5, "%s + %s + %s - %s" % (PR(1), MT(t + 2), MT(t + 3), MT(t + 4)))
            torn.t(t + 6, "0.5000000000000003*%s" % I(2, 1))
            torn.t(t + 7, "0.8660254037844384*%s" % PR(2))
            torn.t(t + 8, "%s - %s - %s + 0.8660254037844387*%s + 0.4999999999999998*%s"
                   % (MT(t + 6), MT(t + 7), I(1, 1), PR(3), I(3, 1)))
            torn.t(t + 9, "%s + %s + %s" % (PR(1), PR(2), PR(3)))
            torn.t(t + 10, "%s + %s + %s" % (I(1, 1), I(2, 1), I(3, 1)))


def machine_switches(torn):
    for name, p_slot, s in MACHINE_SWITCHES:
        torn.t(s, "%s ? T(1.0) : T(0.0)" % zero_test(W(p_slot)))


def end_currents(torn):
    for line in LINES:
        name, b = line[0], line[1]
        zb = z_base(line)
        vp, vn = voltage_base(line[3]), voltage_base(line[4])
        solved, other = line_solved_and_other(line)
        for c in range(6):
            k, part = c // 2 + 1, c % 2
            shunt = "(%s ? T(0.0) : (%s))" % (zero_test(W(b)), shunt_sum(zb, vp, vn, k, part))
            if other is None:
                expr = shunt + (" - 1e-100" if part == 0 else "")
            else:
                expr = "%s - %s" % (shunt, W(other + c))
            torn.w(solved + c, expr, LINE_FUNCTIONS[name])


def junction(torn):
    line = LINE["TIRKOS3_VIRP_S3_1"]
    zb, b = z_base(line), line[1]
    vp, ip = BUSES["TIRKOS3"], BUSES["TIRKOS3"] + 6
    torn.t(44, drop(zb, vp, ip, b, 1, 1))
    torn.w(JUNCTION + 1, "%s - %s" % (W(vp + 1), MT(44)), (1,))
    for c in (0, 3, 2, 5, 4):
        k, part = c // 2 + 1, c % 2
        torn.w(JUNCTION + c, "%s - %s" % (W(vp + c), drop(zb, vp, ip, b, k, part)), (1,))


def operand_slot(kind, name):
    """The first w slot of an operand of the balances: I_p(line) and I_n(line)
    a line's end currents, I(bus) a bus's current, p_I("load") a load's and
    n_I("machine") a machine's pin current."""
    if kind == "I_p":
        return line_p_current(LINE[name])
    if kind == "I_n":
        return line_n_current(LINE[name])
    if kind == "I":
        return BUSES[name] + 6
    if kind == "p_I":
        return [l for l in LOADS if l[0] == name][0][2] + 37
    if kind == "n_I":
        return MACHINE_CURRENTS[name]
    raise ValueError("%s(%s): no operand of the balances" % (kind, name))


def operands(formula):
    """(start, end, kind, name) of every operand of a balance formula, read
    by the one tokenizer; T, the DWEKAS3 temporary, has no name."""
    toks = tokens.tokenize(formula)
    out, i = [], 0
    while i < len(toks):
        t = toks[i]
        call = (i + 3 < len(toks) and toks[i + 1][:2] == ("op", "(") and toks[i + 3][:2] == ("op", ")"))
        if t.kind == "name" and call:
            out.append((t.end - len(t.value), toks[i + 3].end, t.value, toks[i + 2].value))
            i += 4
            continue
        if t.kind == "name" and t.value == "T":
            out.append((t.end - 1, t.end, "T", None))
        i += 1
    return out


def substituted(formula, value):
    """The formula with every operand replaced by value(kind, name)."""
    out, pos = [], 0
    for start, end, kind, name in operands(formula):
        out += [formula[pos:start], value(kind, name)]
        pos = end
    return "".join(out) + formula[pos:]


def balances(torn):
    dweka_in = line_n_current(LINE["DWEKAS3_GORPAS3_1"])
    for c in range(6):
        torn.t(DWEKAS3_T[c], "%s - %s" % (W(dweka_in + c), W(BUSES["DWEKAS3"] + 6 + c)))
    for solved, formula, functions in NODES:
        [(_, _, kind, name)] = operands(solved)
        base = operand_slot(kind, name)
        for c in range(6):
            def operand(kind, name):
                return MT(DWEKAS3_T[c]) if kind == "T" else W(operand_slot(kind, name) + c)
            torn.w(base + c, substituted(formula, operand), functions)


def aliases(torn):
    for bus, prefix in (("FIMRAS3", "fIMRAS3.FIMRASD"), ("HESPOS3", "hESPOS3.HESPOD")):
        L = [l for l in LOADS if l[0] == prefix][0][2]
        for k in (1, 2, 3):
            torn.w(comp(BUSES[bus] + 6, k, 0), "1e-100 - %s" % W(L + 36 + k))


def residual_temps(torn):
    for line in LINES:
        name, b, block, p, n, d, v = line
        if d is None:
            continue
        zb, vp, vn = z_base(line), voltage_base(p), voltage_base(n)
        torn.t(d, drop(zb, vp, line_p_current(line), b, 1, 0))
        if v is not None and v + 1 == d:
            for c in range(6):
                torn.t(pair_index(v, c), "%s - %s" % (W(vp + c), W(vn + c)))


def pair_index(v, c):
    return v if c == 0 else v + c + 1


def build_torn():
    torn = Torn()
    load_groups(torn)
    sequence_groups(torn)
    machine_switches(torn)
    end_currents(torn)
    junction(torn)
    balances(torn)
    aliases(torn)
    residual_temps(torn)
    missing = [i for i in range(FIRST_TEMP, LAST_TEMP + 1)
               if i != SKIPPED_TEMP and i not in torn.temps]
    assert not missing, missing
    assert len(torn.stores) == 433, len(torn.stores)
    return torn


# ---------------------------------------------------------------------------
# Order of the torn part: the temporaries in index order, each w store
# placed after everything it reads, in the earliest function that its
# inputs and its function list allow.

READ = re.compile(r"\b(w|mt)\[(\d+)\]")


def reads(expr):
    return [(kind, int(i)) for kind, i in READ.findall(expr)]


def function_of_temp(index):
    for f, (lo, hi) in enumerate(FUNCTION_TEMPS):
        if lo <= index <= hi:
            return f + 1
    raise ValueError(index)


def order_torn(torn):
    iteration_slots = {v[1] for v in ITERATION_VARIABLES}
    written = sorted(iteration_slots & set(torn.stores))
    if written:
        raise datafiles.data.DataError(iteration_variable_place(written[0]),
                                       "w[%d] is an iteration variable, and the torn part writes it" % written[0])
    # Store-to-store dependencies and the last temporary each store reads.
    store_deps, temp_dep = {}, {}
    for slot, expr in torn.stores.items():
        store_deps[slot] = [i for kind, i in reads(expr) if kind == "w" and i in torn.stores]
        temp_dep[slot] = max([i for kind, i in reads(expr) if kind == "mt"], default=None)
    # Stores in dependency order (depth-first, stable by slot).
    done, ordered = set(), []

    def visit(slot, path=()):
        if slot in done:
            return
        assert slot not in path, "cycle through w[%d]" % slot
        for d in store_deps[slot]:
            visit(d, path + (slot,))
        done.add(slot)
        ordered.append(slot)
    for slot in sorted(torn.stores):
        visit(slot)
    # Earliest position of each store: after its last temporary and after
    # the stores it reads; never before the start of its first allowed
    # function.
    position, function = {}, {}
    for slot in ordered:
        after = temp_dep[slot] if temp_dep[slot] is not None else FIRST_TEMP - 1
        f = function_of_temp(after) if after >= FIRST_TEMP else 1
        for d in store_deps[slot]:
            if position[d] > after:
                after = position[d]
            f = max(f, function[d])
        allowed = torn.store_functions[slot]
        if allowed is not None and f not in allowed:
            later = [g for g in allowed if g > f]
            assert later, "w[%d] cannot be in functions %s" % (slot, allowed)
            f = later[0]
        start = FUNCTION_TEMPS[f - 1][0] - 0.5
        position[slot] = max(after, start)
        function[slot] = f
    # Stores move to later functions (the latest in the sequence first, each
    # only when its allowed functions and all its readers permit) until
    # every function holds its number of stores.
    readers_t, readers_w = {s: [] for s in torn.stores}, {s: [] for s in torn.stores}
    for slot in torn.stores:
        for d in store_deps[slot]:
            readers_w[d].append(slot)
    for index, expr in torn.temps.items():
        for kind, i in reads(expr):
            if kind == "w" and i in torn.stores:
                readers_t[i].append(index)

    def can_move(slot, f):
        allowed = torn.store_functions[slot]
        if allowed is not None and f not in allowed:
            return False
        if any(function_of_temp(t) < f or (function_of_temp(t) == f and t < FUNCTION_TEMPS[f - 1][0])
               for t in readers_t[slot]):
            return False
        return all(function[r] >= f for r in readers_w[slot])

    for f in (3, 2):
        want_before = sum(FUNCTION_STORES[:f - 1])
        while sum(1 for s in ordered if function[s] < f) > want_before:
            moved = False
            for slot in sorted(ordered, key=lambda s: (function[s], position[s],
                                                       ordered.index(s)), reverse=True):
                if function[slot] < f and can_move(slot, f):
                    function[slot] = f
                    moved = True
                    break
            assert moved, "no store can move to function %d" % f
    for slot in ordered:
        after = temp_dep[slot] if temp_dep[slot] is not None else FIRST_TEMP - 1
        for d in store_deps[slot]:
            after = max(after, position[d])
        position[slot] = max(after, FUNCTION_TEMPS[function[slot] - 1][0] - 0.5)
    counts = [sum(1 for s in ordered if function[s] == f + 1) for f in range(4)]
    assert counts == FUNCTION_STORES, counts
    # One sequence: temporaries at their index, stores after their inputs
    # (ties kept in dependency order).
    items = [((i, 0, 0), ("t", i)) for i in torn.temps]
    for seq, slot in enumerate(ordered):
        items.append(((position[slot], 1, seq), ("w", slot)))
    items.sort(key=lambda it: it[0])
    sequence = [target for _, target in items]
    # Nothing is read before it is written in the same evaluation.
    written = set()
    for kind, i in sequence:
        expr = torn.temps[i] if kind == "t" else torn.stores[i]
        for rk, ri in reads(expr):
            if rk == "mt":
                assert ri in written_t(written), "mt[%d] read before written (%s %d)" % (ri, kind, i)
            elif ri in torn.stores:
                assert ("w", ri) in written, "w[%d] read before written (%s %d)" % (ri, kind, i)
        written.add((kind, i))
    functions = [[] for _ in FUNCTION_TEMPS]
    for kind, i in sequence:
        f = function_of_temp(i) if kind == "t" else function[i]
        functions[f - 1].append((kind, i))
    # The cut between functions keeps the sequence.
    flat = [x for fn in functions for x in fn]
    assert flat == sequence, "a store falls outside its function's stretch"
    return functions


def written_t(written):
    return {i for kind, i in written if kind == "t"}


# ---------------------------------------------------------------------------
# Residuals 0 .. 353.

def line_residuals():
    out = []
    for line in LINES:
        name, b, block, p, n, d, v = line
        if d is None:
            continue
        zb, vp, vn, ip = z_base(line), voltage_base(p), voltage_base(n), line_p_current(line)
        for c in range(6):
            k, part = c // 2 + 1, c % 2
            if c == 0:
                if v is not None:
                    out.append("%s - %s" % (MT(v), MT(d)))
                else:
                    out.append("%s - %s - %s" % (W(vp), W(vn), MT(d)))
                continue
            dk = drop(zb, vp, ip, b, k, part)
            if v is not None:
                out.append("%s - %s" % (MT(pair_index(v, c)), dk))
            else:
                out.append("%s - %s - %s" % (W(vp + c), W(vn + c), dk))
    assert len(out) == 216
    return out


def load_residuals(prefix):
    load = [l for l in LOADS if l[0] == prefix][0]
    _, bus, L, form, idx, first, second, t = load
    B, z = BUSES[bus], LOAD_IMPEDANCES[prefix]
    assert z == L + 14
    V = lambda k, p: W(comp(B, k, p))
    nre, nim, x, y = MT(t + 5), MT(t + 8), MT(t + 9), MT(t + 10)
    z2re, z2im, zore, zoim = W(z), W(z + 1), W(z + 2), W(z + 3)
    sre = "%s + %s + %s" % (V(1, 0), V(2, 0), V(3, 0))
    sim = "%s + %s + %s" % (V(1, 1), V(2, 1), V(3, 1))
    out = [
        "%s + %s - %s - 0.4999999999999998*%s - 0.8660254037844387*%s - %s*%s + %s*%s"
        % (V(1, 0), MT(t), MT(t + 1), V(3, 0), V(3, 1), z2re, nre, z2im, nim),
        "-0.5000000000000003*%s + %s - 0.8660254037844384*%s + 0.8660254037844387*%s"
        " - 0.4999999999999998*%s - (%s*%s + %s*%s)"
        % (V(2, 1), V(1, 1), V(2, 0), V(3, 0), V(3, 1), z2re, nim, z2im, nre),
    ]
    if form in ("bus", "murves"):
        out += ["%s - %s*%s + %s*%s" % (sre, zoim, x, zore, y),
                "%s + %s*%s + %s*%s" % (sim, zore, x, zoim, y)]
    elif form == "load":
        out += ["%s - %s*%s + %s*%s" % (sre, zore, x, zoim, y),
                "%s - (%s*%s + %s*%s)" % (sim, zore, y, zoim, x)]
    else:
        out += ["%s - (%s*%s + %s*%s)" % (sre, zore, x, zoim, y),
                "%s - %s*%s + %s*%s" % (sim, zoim, x, zore, y)]
    return out


def murves_residuals():
    I = lambda k, p: W(comp(BUSES["MURVES3"] + 6, k, p))
    m = MURVES_TERMS
    return [
        "(%s + %s - %s + 0.5000000000000003*%s - 0.8660254037844384*%s)*0.3333333333333333"
        " - %s*0.1111111111111111*%s"
        % (MT(m["I2RE_A"]), MT(m["I2IM_A"]), I(1, 0), I(3, 0), I(3, 1), MT(767),
           MT(m["PQCOMB1"])),
        "(%s - %s - %s + 0.5000000000000003*%s + 0.8660254037844384*%s)*0.3333333333333333"
        " + %s*(-0.1111111111111111)*%s"
        % (MT(m["I2IM_B"]), MT(m["I2RE_B"]), I(1, 1), I(3, 1), I(3, 0), MT(767),
           MT(m["PQCOMB2"])),
    ]


def machine_residuals(name):
    """Each residual as (in-service statement parts, out-of-service expr)."""
    bus, (kind, ibase), p_slot, ph, s = MACHINES[name]
    B = BUSES[bus]
    out = []
    for m in range(6):
        c = m
        if kind == "own":
            off = "%s - 1000000.0*%s" % (W(B + c), W(ibase + c))
        else:
            off = "1000000.0*%s + %s" % (W(ibase + c), W(B + c))
        if m < 3:
            k = m + 1
            vre, vim = W(comp(B, k, 0)), W(comp(B, k, 1))
            set_text = c_text("%s.pV_bus.Vph%d.re^2" % (name, k))
            bus_text = c_text("network_QBX.%s.V[%d, 1].re^2+network_QBX.%s.V[%d, 1].im^2"
                              % (bus, k, bus, k))
            on = ("magnitude",
                  "networkPower(%s, networkSquare(%s), \"0.5\", T(0.5))" % (set_text, W(ph[m])),
                  "networkPower(%s, networkSquare(%s) + networkSquare(%s), \"0.5\", T(0.5))"
                  % (bus_text, vre, vim))
        else:
            k = m - 2
            vre, vim = W(comp(B, k, 0)), W(comp(B, k, 1))
            ire, iim = W(comp(ibase, k, 0)), W(comp(ibase, k, 1))
            if kind == "own":
                on = ("power", "%s/3.0 + %s*%s + %s*%s" % (W(p_slot), vre, ire, vim, iim))
            else:
                on = ("power", "%s/3.0 - (%s*%s + %s*%s)" % (W(p_slot), vre, ire, vim, iim))
        out.append((s, on, off))
    return out


def slack_residuals():
    V, I, E = BUSES["VOKUS3"], BUSES["VOKUS3"] + 6, 2703
    zs, zm = 2692, 2694
    out = []
    for c in range(6):
        k, part = c // 2 + 1, c % 2
        Z = lambda q: zs if q == k else zm
        if part == 0:
            terms = []
            for q in (1, 2, 3):
                iq_re, iq_im = W(comp(I, q, 0)), W(comp(I, q, 1))
                if q == 1:
                    e = "%s*%s + %s - %s*%s" % (W(Z(q) + 1), iq_im, W(comp(E, k, 0)), W(Z(q)),
                                                iq_re)
                else:
                    e += " + %s*%s - %s*%s" % (W(Z(q) + 1), iq_im, W(Z(q)), iq_re)
            drop_e = e
        else:
            parts = []
            for q in (1, 2, 3):
                iq_re, iq_im = W(comp(I, q, 0)), W(comp(I, q, 1))
                parts += [("+", "%s*%s" % (W(Z(q)), iq_im)), ("+", "%s*%s" % (W(Z(q) + 1), iq_re))]
            drop_e = "%s - (%s)" % (W(comp(E, k, 1)), chain(parts))
        out.append("%s - (networkIsZero(dp[526]) ? %s : %s)"
                   % (W(V + c), W(E + c), drop_e))
    return out


def balance_residuals():
    out = []
    for m in range(6):
        out.append("%s - %s - %s" % (W(1549 + m), W(846 + m), W(466 + m)))
    for m in range(6):
        e = "%s - %s - %s" % (W(1597 + m), W(884 + m), W(542 + m))
        if m % 2 == 0:
            e += " - 1e-100"
        out.append(e)
    return out


def all_residuals():
    """The 354 residuals: ("expr", text) or ("machine", (s, on, off))."""
    res = [("expr", e) for e in line_residuals()]
    for kind, name in RESIDUAL_GROUPS:
        if kind == "load":
            res += [("expr", e) for e in load_residuals(name)]
        elif kind == "murves":
            res += [("expr", e) for e in murves_residuals()]
        elif kind == "machine":
            res += [("machine", r) for r in machine_residuals(name)]
        else:
            res += [("expr", e) for e in slack_residuals()]
    assert len(res) == 342, len(res)
    res += [("expr", e) for e in balance_residuals()]
    assert len(res) == N
    return res


# ---------------------------------------------------------------------------
# Named torn temporaries (the interface of the symbolic Jacobian).

def ident(name):
    return name.split(".")[-1].replace("__", "_")


def torn_temp_names():
    names = [("networkFrequencyRatio", 21), ("networkJunctionDrop", 44)]
    for (prefix, bus, L, form, idx, first, second, t) in LOADS:
        q = dict(zip(LOAD_KEYS, idx))
        i = ident(prefix)
        for key in LOAD_KEYS:
            if q[key] is not None:
                names.append(("networkLoad_%s_%s" % (i, key), q[key]))
        if first is not None:
            names.append(("networkLoad_%s_FirstCurrentTerms" % i, first[1]))
            names.append(("networkLoad_%s_SecondCurrentTerms" % i, second[1]))
        names.append(("networkLoad_%s_Sequence" % i, t))
    for key, index in MURVES_TERMS.items():
        names.append(("networkLoad_MURVED_%s" % key, index))
    for name, _, s in MACHINE_SWITCHES:
        names.append(("networkSwitch_%s" % ident(name), s))
    for c, index in enumerate(DWEKAS3_T):
        names.append(("networkBalanceDWEKAS3_%d" % c, index))
    for line in LINES:
        if line[5] is not None:
            names.append(("networkDrop_%s" % ident(line[0]), line[5]))
        if line[6] is not None and line[6] + 1 == line[5]:
            names.append(("networkPairDifferences_%s" % ident(line[0]), line[6]))
    return names


def slot_header_text():
    out = ["// Network system (nonlinear system 5): its size, the torn part's range of\n"
           "// temporaries and the index of each named torn temporary, which the\n"
           "// symbolic Jacobian reads. A load's c temporaries follow its\n"
           "// ...CurrentTerms index; a sequence group holds 11 temporaries; a pair's\n"
           "// differences are phase 1 real at its index, the other five from index + 2.\n",
           "enum OskarilNetworkSlots {\n",
           "    networkSize = %d,\n" % N,
           "    networkTornFirstTemp = %d,\n" % FIRST_TEMP,
           "    networkTornLastTemp = %d,\n" % LAST_TEMP,
           "    networkTornSkippedTemp = %d,\n" % SKIPPED_TEMP,
           "    networkTornStoreCount = 433,\n",
           "    networkJunctionVoltage = %d,\n" % JUNCTION,
           "    networkOpenEndVoltage = 1346,\n"]
    for name, index in torn_temp_names():
        out.append("    %s = %d,\n" % (name, index))
    out.append("};\n\n")
    return "".join(out)


# ---------------------------------------------------------------------------
# Output.

HEADER = "// Generated by generate_network.py: %s\n"


def torn_assignments(torn, functions):
    """(target, C text) of the torn part in evaluation order, function by
    function: "mt[k]" a temporary, "w[k]" a stored slot."""
    return [("mt[%d]" % i, torn.temps[i]) if kind == "t" else ("w[%d]" % i, torn.stores[i])
            for fn in functions for kind, i in fn]


_EQUATIONS = {}


def network_equations():
    """The network system as the Jacobian's generators check their links
    against it: the torn part's assignments in evaluation order, [(target,
    C text)], and the residuals that are one expression, {row: C text}."""
    if not _EQUATIONS:
        torn = build_torn()
        _EQUATIONS["torn"] = torn_assignments(torn, order_torn(torn))
        _EQUATIONS["residuals"] = {i: r for i, (kind, r) in enumerate(all_residuals()) if kind == "expr"}
    return _EQUATIONS["torn"], _EQUATIONS["residuals"]


def network_slots():
    """The w slot of every iteration variable, in solver order."""
    return [slot for _, slot, _ in ITERATION_VARIABLES]


def write_equations(torn, functions, residuals):
    lines = [HEADER % "the network system's torn part and residuals as\n"
             "// templates over the number type (double in the model). Each assignment\n"
             "// is evaluated left to right as written; T is the number type.",
             "#ifndef OSKARILNETWORKEQUATIONS_H\n#define OSKARILNETWORKEQUATIONS_H\n\n",
             "#include \"oskarilnetworknumbers.h\"\n\n"]
    for f, fn in enumerate(functions):
        lines.append("// Torn part, function %d of 4.\n" % (f + 1))
        lines.append("template <typename T>\nvoid oskarilTornAssignments%d(T* w, T* mt) {\n"
                     % (f + 1))
        if not any(kind == "w" for kind, _ in fn):
            lines.append("    (void)w;\n")
        for target, text in torn_assignments(torn, [fn]):
            lines.append("    %s = %s;\n" % (target, text))
        lines.append("}\n\n")
    lines.append("// Residuals 0 .. 353 into f.\n"
                 "template <typename T>\n"
                 "void oskarilNetworkResidualEquations(const T* w, const T* mt, const double* dp,"
                 " T* f) {\n")
    for i, (kind, r) in enumerate(residuals):
        if kind == "expr":
            lines.append("    f[%d] = %s;\n" % (i, r))
        else:
            s, on, off = r
            lines.append("    if (networkIsZero(%s)) {\n" % MT(s))
            if on[0] == "magnitude":
                lines.append("        const T setPoint = %s;\n" % on[1])
                lines.append("        const T magnitude = %s;\n" % on[2])
                lines.append("        f[%d] = setPoint - magnitude;\n" % i)
            else:
                lines.append("        f[%d] = %s;\n" % (i, on[1]))
            lines.append("    } else {\n        f[%d] = %s;\n    }\n" % (i, off))
    lines.append("}\n\n#endif\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilnetworkequations.h"), __file__) as out:
        out.write("".join(lines))


def write_torn_functions():
    lines = [HEADER % "the network system's torn part, four chained\n"
             "// functions of the 17 block arguments, the Jacobian and its size.",
             "#include \"oskarilnetwork.h\"\n#include \"oskarilnetworkequations.h\"\n\n"]
    for f in (4, 3, 2, 1):
        name = "oskarilTornPart" if f == 1 else "oskarilTornPart%d" % f
        lines.append("int32_t %s(OSKARIL_TORN_PARAMETERS) {\n" % name)
        lines.append("    OSKARIL_UNUSED_BLOCK_ARGUMENTS;\n")
        lines.append("    (void)QiErr, (void)jac, (void)ldjac;\n")
        lines.append("    oskarilTornAssignments%d<double>(w, modelTemps);\n" % f)
        if f < 4:
            lines.append("    oskarilTornPart%d(OSKARIL_TORN_ARGUMENTS);\n" % (f + 1))
        lines.append("    return 0;\n}\n\n")
    lines.append("void oskarilNetworkResiduals(const double* w, const double* dp, double* f) {\n"
                 "    oskarilNetworkResidualEquations<double>(w, modelTemps, dp, f);\n}\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilnetworktorn.cpp"), __file__) as out:
        out.write("".join(lines))


def is_constant(start):
    return re.fullmatch(r"-?[0-9.]+", start) is not None


def write_data(torn):
    lines = [HEADER % "names, w slots, nominals and start values of the\n"
             "// network system's iteration variables (solver order), and the w slots\n"
             "// that its torn part writes.",
             "#include \"oskarilnetwork.h\"\n\n"]
    lines.append("const char* const oskarilNetworkNames[networkSize] = {\n")
    for name, _, _ in ITERATION_VARIABLES:
        lines.append("    \"%s\",\n" % name)
    lines.append("};\n\nconst int32_t oskarilNetworkSlots[networkSize] = {\n")
    slots = [str(s) for s in network_slots()]
    for i in range(0, N, 12):
        lines.append("    " + ", ".join(slots[i:i + 12]) + ",\n")
    lines.append("};\n\nconst double oskarilNetworkNominals[networkSize] = {\n")
    for i in range(0, N, 12):
        lines.append("    " + ", ".join(["1.0"] * len(slots[i:i + 12])) + ",\n")
    lines.append("};\n\nconst int32_t oskarilNetworkTornSlots[networkTornStoreCount] = {\n")
    stores = [str(s) for s in sorted(torn.stores)]
    for i in range(0, len(stores), 12):
        lines.append("    " + ", ".join(stores[i:i + 12]) + ",\n")
    lines.append("};\n\n")
    lines.append("// Start values in index order: a start constant only when the memory was\n"
                 "// cleared in this call, a start expression at every start of a solve.\n"
                 "void oskarilNetworkStartValues(double* w, int32_t writeExpressions,\n"
                 "                               int32_t resetConstants) {\n")
    for name, slot, start in ITERATION_VARIABLES:
        flag = "resetConstants" if is_constant(start) else "writeExpressions"
        value = start if "." in start or not is_constant(start) else start + ".0"
        lines.append("    if (%s) w[%d] = %s;\n" % (flag, slot, value))
    lines.append("}\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilnetworkdata.cpp"), __file__) as out:
        out.write("".join(lines))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.chdir(here)
    torn = build_torn()
    functions = order_torn(torn)
    residuals = all_residuals()
    write_equations(torn, functions, residuals)
    write_torn_functions()
    write_data(torn)


if __name__ == "__main__":
    main()
