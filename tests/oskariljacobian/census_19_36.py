#!/usr/bin/env python3
"""Census of the generated network Jacobian links 19 to 36.

Usage: census_19_36.py <folder of jacobianchunkNN.cpp>

Per link: 250 stores T[k] in rising order over the link's own range, every
temporary read below the store that reads it, the chaining call to the next
link; and the figures below (calls, flag slots, slot range, torn-part
temporaries, written-out statements). A link still a pass-through stub is
reported and skipped.
"""
import os
import re
import sys

FIRST_TEMP = 874
SIZE = 250

# Per link: checkedPower calls, guarded divisions, flag slots tested (and
# where the table gives it the number of if-expressions),
# (lowest, highest) w slot read, torn-part temporaries read (below 874),
# and statements as generated (right-hand sides, whitespace-insensitive).
EXPECTED = {
    19: {
        "powers": 0, "divisions": 0, "flags": {606},
        "w": (606, 1948),
        "torn": {229, 232, 235, 236, 239, 242, 246, 256, 276},
        "lowest": 229,
        "spot": {
            5387: "((0.19245008972987515 * T[229]) - (0.11111111111111117 * T[232])) * T[5131]",
            5393: "(1.7320508075688767 * T[229]) - (1.0000000000000007 * T[232])",
            5376: "(((((T[235] * 0.5) * T[229]) * T[5373]) - T[5254]) + (((T[235] * 0.5) * T[232]) * T[5375])) - T[5256]",
            5379: "((T[246] * 0.1111111111111111) * T[5376]) - ((T[5145] * 0.012345679012345678) * T[5378])",
            5384: "(3.0 * w[631]) * T[5383]",
            5385: "(((((T[5380] - T[5384]) + T[5277]) + T[5341]) - T[5283]) - T[5343]) - T[5281]",
            5404: "(w[606] == 0.0 ? 0.0 : ((((((w[630] * w[637]) + (w[631] * w[636])) + (w[632] * w[637])) + (w[633] * w[636])) + (w[632] * w[635])) + (w[633] * w[634])))",
            5620: "(((((T[5619] + T[5169]) + T[5170]) - T[5159]) - T[5161]) - T[5159]) - T[5161]",
        },
        "texts": [],
    },
    20: {
        "powers": 3, "divisions": 3, "flags": {606, 796},
        "w": (440, 2423),
        "torn": {246, 276, 314, 317, 318, 319, 320, 321, 322, 324, 325, 327, 330, 331, 341, 392},
        "lowest": 246,
        "spot": {
            5642: "(w[606] == 0.0 ? 0.0 : (((((w[633] * w[637]) - (w[632] * w[636])) * 2.0) + (w[631] * w[635])) - (w[630] * w[634])))",
            5690: "((((-1.0 * T[5221]) - T[5356]) + (((T[246] * T[5134]) * 0.5) * T[5689])) + ((6.0000000000000036 * T[5651]) * T[5395])) + T[5610]",
            5698: "T[1081] * w[669]",
            5767: "((((w[441] * T[5710]) - (w[440] * T[5727])) - T[5745]) + T[5762]) - T[5766]",
            5787: "(((1.7320508075688776 * T[5778]) + (0.5000000000000003 * T[5772])) - T[5783]) + T[5784]",
            5805: "(T[5803] - T[5804]) * T[5802]",
            5826: "((((6.0000000000000036 * T[5789]) * T[5819]) - T[5821]) + T[5823]) + T[5825]",
            5863: "(((T[392] * T[2688]) * 0.5) * T[5862]) * T[2686]",
        },
        "texts": [
            ("gURTES3.GURTED.pQ_Load_base.alpha-1.0", None),
            ("gURTES3.GURTED.pQ_Load_base.beta-1.0", None),
            ("gURTES3.GURTED.pQ_Load_base.Vo^2", None),
            ("-0.5", None),
            ("1.0", None),
            ("((0.3333333333333333*(network_QBX.GURTES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.GURTES3.V[2, 1].re-0.8660254037844387*network_QBX.GURTES3.V[2, 1].im", 400),
            ("(0.3333333333333333*(network_QBX.GURTES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.GURTES3.V[2, 1].re", 400),
            ("0.012345679012345678*((gURTES3.GURTED.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.GURTES3.V[1, 1].re", 400),
            ("(0.1111111111111111*((network_QBX.GURTES3.V[1, 1].re+(-0.4999999999999998)*network_QBX.GURTES3.V[2, 1].re", 400),
        ],
    },
    21: {
        "powers": 3, "divisions": 2, "flags": {644, 796},
        "w": (644, 2612),
        "torn": {314, 317, 320, 321, 322, 324, 325, 327, 331, 341, 392,
                 405, 408, 409, 410, 411, 412, 413, 415, 416, 418, 421, 422, 432},
        "lowest": 314,
        "spot": {
            6036: "(((-1.0 * T[5821]) - T[5854]) - T[6035]) - T[6015]",
            6052: "((-0.19245008972987523 * T[405]) - (0.11111111111111105 * T[408])) * T[6051]",
            6054: "w[2612] * w[2612]",
            6063: "T[421] * T[421]",
            6065: "(T[422] * T[6060]) - (T[6064] * T[6062])",
            6020: "(w[644] == 0.0 ? 0.0 : ((((((w[668] * w[675]) + (w[669] * w[674])) + (w[670] * w[673])) + (w[671] * w[672])) + (w[670] * w[675])) + (w[671] * w[674])))",
        },
        "texts": [
            ("dWEKAS3.DWEKAD.pQ_Load_base.beta-1.0", None),
            ("dWEKAS3.DWEKAD.pQ_Load_base.alpha-1.0", None),
            ("dWEKAS3.DWEKAD.pQ_Load_base.Vo^2", None),
            ("-0.5", None),
            ("((0.3333333333333333*(network_QBX.DWEKAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.DWEKAS3.V[2, 1].re-0.8660254037844387*network_QBX.DWEKAS3.V[2, 1].im+", 400),
            ("(0.3333333333333333*(network_QBX.DWEKAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.DWEKAS3.V[2, 1].re-", 400),
            ("(0.1111111111111111*((network_QBX.DWEKAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.DWEKAS3.V[2, 1].re-", 400),
        ],
    },
    22: {
        "powers": 0, "divisions": 0, "flags": {644},
        "w": (440, 2597),
        "torn": {33, 64, 94, 127, 405, 408, 411, 412, 413, 415, 416, 418, 422, 432},
        "lowest": 33,
        "spot": {
            6314: "-1.0 * w[669]",
            6316: "-1.0 * T[6315]",
            6373: "(T[6368] + T[6372]) + w[668]",
            6238: "((-0.3333333333333333 * T[1536]) * T[5772]) - ((0.6666666666666671 * T[1537]) * T[5778])",
        },
        "texts": [],
    },
    23: {
        "powers": 0, "divisions": 0, "flags": {644}, "ifs": 3,
        "w": (440, 675),
        "torn": {33, 64, 94, 127, 331, 392, 422},
        "lowest": 33,
        "spot": {
            6379: "(T[6377] - T[6378]) + w[671]",
            6389: "w[671] - T[6196]",
            6402: "((T[6398] - T[5889]) - T[5890]) + ((((T[331] * T[5835]) * 0.5) * T[6401]) * T[5805])",
            6483: "(w[644] == 0.0 ? 0.0 : (-((((((w[668] * w[673]) + (w[669] * w[672])) + (w[670] * w[675])) + (w[671] * w[674])) + (w[670] * w[675])) + (w[671] * w[674]))))",
            6534: "((T[6531] - T[6182]) + ((((T[127] * T[1267]) * 0.5) * T[6533]) * T[1265])) - ((3.464101615137755 * T[6532]) * T[1279])",
            6584: "(((((T[33] * T[1543]) * 0.5) * T[6583]) + ((6.0000000000000036 * T[6379]) * T[1555])) + ((3.0 * T[6373]) * T[1560])) - (T[6338] * T[1561])",
            6587: "((-1.0 * T[6203]) - T[5707]) - T[5934]",
            6617: "((-1.0 * T[6551]) - T[6318]) - T[6439]",
        },
        "texts": [],
    },
    24: {
        "powers": 0, "divisions": 0, "flags": set(), "ifs": 0,
        "w": (440, 671), "wexact": {440, 441, 442, 443, 668, 670, 671},
        "torn": {33, 64, 94, 127, 331, 392, 422},
        "lowest": 33,
        "spot": {
            6658: "((T[6657] - T[5705]) - T[5707]) - T[5758]",
            6683: "(T[6678] + T[6682]) - w[671]",
            6689: "(T[6687] - T[6688]) + w[668]",
            6700: "T[6699] + w[668]",
            6709: "(T[6314] - (1.7320508075688783 * T[6700])) - T[6708]",
            6710: "((((6.0000000000000036 * T[6700]) * T[5819]) - T[5845]) + T[5823]) + T[5846]",
            6776: "(((-1.0 * T[5845]) - T[5865]) - T[6038]) - T[6013]",
            6808: "(T[6022] - T[6027]) + T[6026]",
            6818: "((0.3849001794597505 * T[1259]) * T[6816]) + T[6817]",
            6872: "((((T[64] * T[1584]) * 0.1111111111111111) * T[6864]) * T[1608]) + T[6861]",
            6873: "(6.0000000000000036 * T[6700]) * T[1615]",
        },
        "texts": [],
    },
    25: {
        "powers": 0, "divisions": 0, "flags": set(), "ifs": 0,
        "w": (440, 671), "wexact": {440, 441, 442, 443, 668, 669, 670, 671},
        "torn": {33, 64, 94, 127, 331, 392, 422},
        "lowest": 33,
        "spot": {
            6876: "(((((T[6872] + T[6873]) - T[6875]) + T[6224]) + T[5730]) + T[5851]) - T[6226]",
            6878: "(((((T[6877] - T[6217]) - T[5850]) - T[6225]) - T[5741]) - T[5853]) - T[6039]",
            6932: "-1.0 * T[6357]",
            6965: "(T[6960] + T[6964]) + w[670]",
            6971: "(T[6969] - T[6970]) + w[669]",
            6993: "((T[6989] - T[5889]) - T[5878]) + ((((T[331] * T[5835]) * 0.5) * T[6992]) * T[5805])",
            7060: "((T[6989] - T[6420]) - T[6493]) - T[6479]",
            7068: "(((((T[7063] - T[6464]) - T[5939]) + ((T[422] * T[6055]) * T[7066])) + ((6.0000000000000036 * T[6981]) * T[6065])) + T[7067]) - T[5890]",
            7103: "((T[7099] - T[6179]) + ((((T[127] * T[1267]) * 0.5) * T[7102]) * T[1265])) - ((3.464101615137755 * T[7100]) * T[1279])",
            7118: "T[7105] - T[6556]",
        },
        "texts": [],
    },
    26: {
        "powers": 0, "divisions": 0, "flags": {644}, "ifs": 3,
        "w": (440, 675),
        "torn": {33, 64, 94, 127, 331, 392, 422},
        "lowest": 33,
        "spot": {
            7140: "((-0.3333333333333333 * T[1536]) * T[6965]) - ((0.6666666666666671 * T[1537]) * T[6971])",
            7168: "(((((T[7164] - T[7165]) - (T[6948] * T[1639])) - (T[6954] * T[1640])) - T[7166]) - T[7167]) - T[5754]",
            7242: "(T[7237] + T[7241]) - w[671]",
            7258: "T[6699] + w[670]",
            7342: "T[6817] - ((0.5773502691896257 * T[1259]) * w[670])",
            7343: "((2.0 * T[6163]) + ((((T[127] * T[1267]) * 0.5) * T[7342]) * T[1265])) + ((5.196152422706631 * w[670]) * T[1279])",
            7364: "T[5746] + T[5694]",
            7372: "((((T[64] * T[1584]) * 0.5) * T[7371]) * T[1582]) + T[6243]",
            7313: "(w[644] == 0.0 ? 0.0 : (((((w[671] * w[675]) - (w[670] * w[674])) * 2.0) + (w[669] * w[673])) - (w[668] * w[672])))",
        },
        "texts": [],
    },
    27: {
        "powers": 0, "divisions": 0, "flags": {644}, "ifs": 1,
        "w": (440, 675),
        "torn": {33, 64, 94, 127, 331, 392, 422},
        "lowest": 33,
        "spot": {
            7374: "(((((T[7372] + T[7373]) - T[6868]) + T[6212]) + T[5713]) + T[5847]) - T[6217]",
            7376: "(((((T[7375] - T[6219]) - T[5968]) - T[6217]) - T[5724]) - T[5850]) - T[6038]",
            7453: "(T[7448] + T[7452]) + w[670]",
            7459: "(T[7457] - T[7458]) + w[671]",
            7469: "w[671] - T[6833]",
            7481: "((-2.0 * T[5934]) - T[6408]) - T[5954]",
            7519: "(w[644] == 0.0 ? 0.0 : (-((((((w[670] * w[673]) + (w[671] * w[672])) + (w[670] * w[675])) + (w[671] * w[674])) + (w[668] * w[675])) + (w[669] * w[674]))))",
            7576: "T[7146] - T[7575]",
            7584: "(((((T[7582] + T[7583]) + T[7159]) - T[6206]) - T[5758]) - T[5931]) - T[6566]",
            7592: "(((((T[7588] - T[7589]) - (T[7438] * T[1639])) - (T[7442] * T[1640])) - T[7590]) - T[7591]) - T[5702]",
        },
        "texts": [],
    },
    28: {
        "powers": 3, "divisions": 3, "flags": {682, 720}, "ifs": 21,
        "w": (682, 2201),
        "torn": {64, 475, 478, 479, 480, 481, 482, 483, 485, 486, 488, 491, 492, 526},
        "lowest": 64,
        "spot": {
            7631: "(0.8660254037844386 * w[707]) + w[708]",
            7660: "((0.3333333333333333 * T[7658]) * w[707]) - ((0.6666666666666671 * T[7659]) * T[7631])",
            7662: "((0.19245008972987515 * T[475]) - (0.11111111111111117 * T[478])) * T[7661]",
            7672: "(T[492] * 0.1111111111111111) * (((((T[481] * 0.5) * T[7667]) + T[7668]) + ((T[481] * 0.5) * T[7670])) - T[7671])",
            7680: "(((((T[492] * T[7665]) * 0.5) * T[7663]) + ((6.0000000000000036 * T[7631]) * T[7677])) - T[7645]) - T[7679]",
            7691: "(((((T[7680] - T[7686]) + T[7646]) + T[7688]) - T[7649]) - T[7690]) + T[7650]",
            7781: "(((((T[7780] + T[7758]) + T[7766]) - T[7634]) - T[7706]) + T[7642]) + T[7718]",
            7861: "w[706] + T[7860]",
        },
        "texts": [
            ("dOLVEKS3.DOLVEKD.pQ_Load_base.beta-1.0", None),
            ("dOLVEKS3.DOLVEKD.pQ_Load_base.alpha-1.0", None),
            ("dOLVEKS3.DOLVEKD.pQ_Load_base.Vo^2", None),
            ("-0.5", None),
            ("1.0", None),
            ("((0.3333333333333333*(network_QBX.DOLVEKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.DOLVEKS3.V[2, 1].re-", 400),
            ("(0.3333333333333333*(network_QBX.DOLVEKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.DOLVEKS3.V[2, 1].re-", 400),
            ("0.012345679012345678*((dOLVEKS3.DOLVEKD.pQ_Load_base.Po_eff*(((0.3333333333333333*(network_QBX.DOLVEKS3.V[1, 1].re+", 400),
            ("(0.1111111111111111*((network_QBX.DOLVEKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.DOLVEKS3.V[2, 1].re-", 400),
        ],
    },
    29: {
        "powers": 0, "divisions": 0, "flags": {682, 720},
        "w": (682, 785),
        "torn": {492},
        "lowest": 492,
        "spot": {
            7877: "(((((T[492] * T[7665]) * 0.5) * T[7876]) + ((6.0000000000000036 * T[7861]) * T[7731])) - T[7756]) - T[7757]",
            7879: "(((((T[7877] - T[7878]) + T[7651]) + T[7694]) - T[7645]) - T[7679]) + T[7651]",
            7977: "(w[682] == 0.0 ? 0.0 : (((((w[709] * w[713]) - (w[708] * w[712])) * 2.0) + (w[707] * w[711])) - (w[706] * w[710])))",
            8006: "-1.0 * w[747]",
            8101: "((-1.000000000000001 * T[8099]) - (0.8660254037844383 * w[783])) + w[784]",
        },
        "texts": [],
    },
    30: {
        "powers": 3, "divisions": 2, "flags": {758},
        "w": (758, 1803),
        "torn": {199, 202, 203, 204, 205, 206, 207, 209, 210, 212, 215, 216, 226, 246, 276},
        "lowest": 199,
        "spot": {
            8189: "((T[209] * w[1788]) * T[8188]) * w[1803]",
            8196: "((-0.11111111111111117 * T[199]) - (0.19245008972987515 * T[202])) * T[8195]",
            8214: "((T[216] * -0.1111111111111111) * T[8212]) - ((T[8208] * -0.012345679012345678) * T[8213])",
            8216: "(w[758] == 0.0 ? 0.0 : (w[788]))",
            8251: "(w[758] == 0.0 ? 0.0 : (-w[787]))",
            8296: "(((((T[216] * T[8199]) * T[8285]) + T[8142]) + ((6.0000000000000036 * T[8099]) * T[8291])) - ((3.0 * w[783]) * T[8294])) + T[8295]",
            8373: "(((((T[276] * T[5184]) * 0.1111111111111111) * T[8368]) * T[5206]) + T[8372]) + ((6.0000000000000036 * T[8339]) * T[5213])",
        },
        "texts": [
            ("t_GILS3.T_GILD.pQ_Load_base.beta-1.0", None),
            ("t_GILS3.T_GILD.pQ_Load_base.alpha-1.0", None),
            ("t_GILS3.T_GILD.pQ_Load_base.Vo^2", None),
            ("-0.5", None),
            ("((0.3333333333333333*(network_QBX.T_GILS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.T_GILS3.V[2, 1].re-0.8660254037844387*network_QBX.T_GILS3.V[2, 1].im+", 400),
            ("(0.3333333333333333*(network_QBX.T_GILS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.T_GILS3.V[2, 1].re-", 400),
            ("(0.1111111111111111*((network_QBX.T_GILS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.T_GILS3.V[2, 1].re-", 400),
        ],
    },
    31: {
        "powers": 0, "divisions": 0, "flags": {758}, "ifs": 3,
        "w": (758, 789),
        "torn": {216, 246, 276},
        "lowest": 216,
        "spot": {
            8406: "((((6.0000000000000036 * T[8339]) * T[8209]) - T[8357]) + ((((T[216] * T[8199]) * 0.5) * T[8405]) * T[8196])) + ((3.0 * w[782]) * T[8214])",
            8441: "(w[758] == 0.0 ? 0.0 : (-((((((w[782] * w[789]) + (w[783] * w[788])) + (w[784] * w[789])) + (w[785] * w[788])) + (w[784] * w[787])) + (w[785] * w[786]))))",
            8463: "(((((T[246] * T[5134]) * 0.5) * T[8462]) * T[5132]) + T[8128]) + ((6.0000000000000036 * T[8451]) * T[5146])",
            8465: "(((((T[8463] - T[8464]) + T[8141]) + T[8142]) - T[8136]) - T[8138]) - T[8134]",
            8533: "(2.000000000000001 * T[8532]) + w[785]",
        },
        "texts": [],
    },
    32: {
        "powers": 0, "divisions": 0, "flags": {758, 796}, "ifs": 13,
        "w": (758, 827),
        "torn": {216, 246, 276, 331},
        "lowest": 216,
        "spot": {
            8718: "-1.0 * w[820]",
            8719: "(0.8660254037844386 * w[821]) + w[822]",
            8729: "((((T[331] * T[5835]) * 0.5) * T[8728]) * T[5805]) + T[8725]",
            8730: "(6.0000000000000036 * T[8719]) * T[5819]",
            8731: "w[821] * T[5841]",
        },
        "texts": [],
    },
    33: {
        "powers": 0, "divisions": 0, "flags": {796, 834, 872}, "ifs": 35,
        "w": (796, 903),
        "torn": {331, 492},
        "lowest": 331,
        "spot": {
            8926: "w[861] * T[8925]",
            8936: "(((T[8929] - T[8931]) - T[8933]) + T[8934]) - T[8935]",
            8937: "(w[834] == 0.0 ? 0.0 : ((((((w[858] * w[865]) + (w[859] * w[864])) + (w[860] * w[865])) + (w[861] * w[864])) + (w[860] * w[863])) + (w[861] * w[862])))",
            9028: "-1.0 * w[897]",
            9053: "((0.3333333333333333 * T[7658]) * w[897]) - ((0.6666666666666671 * T[7659]) * T[9030])",
        },
        "texts": [],
    },
    34: {
        "powers": 6, "divisions": 4, "flags": {1372},
        "w": (896, 2160),
        "torn": {445, 448, 449, 450, 451, 452, 453, 455, 456, 458, 461, 462, 472, 492,
                 498, 501, 502, 507, 508, 509, 510, 512, 513, 515, 518, 519, 560},
        "lowest": 445,
        "spot": {
            9129: "(w[1372] == 0.0 ? 0.0 : (-w[1403]))",
            9131: "(-1.0 * T[9055]) - T[9130]",
            9157: "(((((T[519] * T[9144]) * 0.16666666666666666) * T[9140]) * T[9142]) + T[9131]) - ((3.0 * w[897]) * T[9156])",
            9171: "((T[519] * 0.1111111111111111) * (((T[9167] + T[9168]) + T[9169]) - T[9170])) - (((T[9155] * 0.012345679012345678) * T[560]) * T[9152])",
            9181: "((((T[508] * 0.1111111111111111) * T[501]) * T[9179]) - ((((T[508] * 0.1111111111111111) * T[498]) * T[9180]) + T[513])) * -0.1111111111111111",
            9223: "((-1.7320508075688783 * T[9030]) - T[9126]) - w[899]",
            9319: "(((((T[9310] - T[9311]) - T[9312]) - ((3.0 * w[897]) * T[9317])) + T[9318]) - T[9174]) + T[9238]",
            9352: "((T[462] * -0.1111111111111111) * (((T[451] * 0.1111111111111111) * T[9350]) - ((T[451] * T[9351]) + T[456]))) - (((T[9308] * -0.024691358024691357) * T[472]) * T[445])",
        },
        "texts": [
            ("kFN__S3.KFN__D.pQ_Load_base.beta-1.0", None),
            ("kFN__S3.KFN__D.pQ_Load_base.alpha-1.0", None),
            ("kFN__S3.KFN__D.pQ_Load_base.Vo^2", None),
            ("mIRTOKS3.MIRTOKD.pQ_Load_base.beta-1.0", None),
            ("mIRTOKS3.MIRTOKD.pQ_Load_base.alpha-1.0", None),
            ("mIRTOKS3.MIRTOKD.pQ_Load_base.Vo^2", None),
            ("-0.5", None),
            ("((0.3333333333333333*(network_QBX.KFN__S3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KFN__S3.V[2, 1].re-", 400),
            ("(0.3333333333333333*(network_QBX.KFN__S3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KFN__S3.V[2, 1].re-", 400),
            ("(0.1111111111111111*((network_QBX.KFN__S3.V[1, 1].re+(-0.4999999999999998)*network_QBX.KFN__S3.V[2, 1].re-", 400),
            ("((0.3333333333333333*(network_QBX.MIRTOKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MIRTOKS3.V[2, 1].re-", 400),
            ("(0.3333333333333333*(network_QBX.MIRTOKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MIRTOKS3.V[2, 1].re-", 400),
            ("(0.1111111111111111*((network_QBX.MIRTOKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MIRTOKS3.V[2, 1].re-", 400),
        ],
    },
    35: {
        "powers": 0, "divisions": 0, "flags": {872},
        "w": (872, 2145),
        "torn": {445, 448, 451, 452, 453, 455, 456, 458, 462, 472, 492, 519},
        "lowest": 445,
        "spot": {
            9441: "(w[872] == 0.0 ? 0.0 : (-((((((w[896] * w[903]) + (w[897] * w[902])) + (w[898] * w[903])) + (w[899] * w[902])) + (w[898] * w[901])) + (w[899] * w[900]))))",
            9406: "w[899] - T[9127]",
            9620: "(((T[519] * T[9144]) * 0.16666666666666666) * T[9574]) * T[9266]",
        },
        "texts": [],
    },
    36: {
        "powers": 0, "divisions": 0, "flags": {872},
        "w": (872, 903),
        "torn": {462, 492, 519},
        "lowest": 462,
        "spot": {
            9766: "(w[872] == 0.0 ? 0.0 : (((((w[899] * w[903]) - (w[898] * w[902])) * 2.0) + (w[897] * w[901])) - (w[896] * w[900])))",
            9820: "w[899] - T[9571]",
            9868: "T[9729] - ((0.6666666666666671 * T[9292]) * T[9820])",
            9873: "(((((T[9872] - T[9360]) - T[9355]) + T[9735]) - T[9516]) - T[9163]) - T[9475]",
        },
        "texts": [],
    },
}

STORE = re.compile(r"^\s*T\[(\d+)\] = (.*);$")
READ_T = re.compile(r"T\[(\d+)\]")
READ_W = re.compile(r"\bw\[(\d+)\]")
FLAG = re.compile(r"\bw\[(\d+)\] == 0\.0 \?")
TEXT = re.compile(r'"((?:[^"\\]|\\.)*)"')


def norm(s):
    return re.sub(r"\s+", "", s)


def check_link(folder, c, problems):
    path = os.path.join(folder, "jacobianchunk%02d.cpp" % c)
    src = open(path).read()
    start = FIRST_TEMP + SIZE * (c - 1)
    nxt = "oskarilJacobianChunk%d" % (c + 1) if c < 75 else "oskarilJacobianAssembly"
    if "return chainResult(%s(OSKARIL_CHAIN_ARGUMENTS));" % nxt not in src:
        problems.append("link %d: no chaining call to %s" % (c, nxt))
    if "T[" not in src:
        print("link %d: pass-through (not generated)" % c)
        return
    # Statements: a store line, or a block of locals ending in a store.
    stores = []
    pending = []
    for line in src.splitlines():
        s = line.strip()
        if s.startswith("const double "):
            pending.append(s)
            continue
        m = STORE.match(line)
        if m:
            stores.append((int(m.group(1)), m.group(2), " ".join(pending)))
            pending = []
    keys = [k for k, _, _ in stores]
    if keys != list(range(start, start + SIZE)):
        problems.append("link %d: stores are not %d..%d in order" % (c, start, start + SIZE - 1))
    exp = EXPECTED.get(c, {})
    torn, wslots, flags = set(), set(), set()
    lowest = None
    powers = src.count("checkedPower(")
    divisions = src.count("checkedDivision(")
    for k, rhs, pre in stores:
        body = pre + " " + rhs
        for j in map(int, READ_T.findall(body)):
            if j >= k:
                problems.append("link %d: T[%d] reads T[%d]" % (c, k, j))
            if j < FIRST_TEMP:
                torn.add(j)
            lowest = j if lowest is None or j < lowest else lowest
        wslots.update(map(int, READ_W.findall(body)))
        flags.update(map(int, FLAG.findall(body)))
        if k in exp.get("spot", {}) and norm(rhs) != norm(exp["spot"][k]):
            problems.append("link %d: T[%d] = %s, expected %s" % (c, k, rhs, exp["spot"][k]))
    if "powers" in exp and powers != exp["powers"]:
        problems.append("link %d: %d checkedPower calls, expected %d" % (c, powers, exp["powers"]))
    if "divisions" in exp and divisions != exp["divisions"]:
        problems.append("link %d: %d guarded divisions, expected %d" % (c, divisions, exp["divisions"]))
    ifs = len(FLAG.findall(src))
    if "ifs" in exp and ifs != exp["ifs"]:
        problems.append("link %d: %d if-expressions, expected %d" % (c, ifs, exp["ifs"]))
    if "flags" in exp and flags != exp["flags"]:
        problems.append("link %d: flag slots %s, expected %s" % (c, sorted(flags), sorted(exp["flags"])))
    if "w" in exp and wslots and (min(wslots), max(wslots)) != exp["w"]:
        problems.append("link %d: w slots %d..%d, expected %d..%d"
                        % (c, min(wslots), max(wslots), exp["w"][0], exp["w"][1]))
    if "wexact" in exp and wslots != exp["wexact"]:
        problems.append("link %d: w slots %s, expected %s" % (c, sorted(wslots), sorted(exp["wexact"])))
    if "torn" in exp and torn != exp["torn"]:
        problems.append("link %d: torn-part temporaries %s, expected %s"
                        % (c, sorted(torn ^ exp["torn"]), "the listed set"))
    if "lowest" in exp and lowest != exp["lowest"]:
        problems.append("link %d: lowest temporary read %s, expected %d" % (c, lowest, exp["lowest"]))
    texts = [t.encode().decode("unicode_escape") for t in TEXT.findall(src)]
    for want, length in exp.get("texts", []):
        hit = [t for t in texts if (t == want if length is None else t.startswith(want))]
        if not hit:
            problems.append("link %d: no operand text %r" % (c, want[:60]))
        for t in hit:
            if length is not None and (len(t) != length or not t.endswith("...")):
                problems.append("link %d: text %r... is %d long" % (c, want[:40], len(t)))
    print("link %d: %d stores, %d powers, %d divisions, flags %s" %
          (c, len(stores), powers, divisions, sorted(flags)))


def main():
    folder = sys.argv[1]
    problems = []
    for c in range(19, 37):
        check_link(folder, c, problems)
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
