"""Links 42 and 43 of the network Jacobian chain, for generate_chunks_37_44.py."""
import re

from links_37_38 import EXTRA_ENTRIES, LINE_NAMES38, LOADS38, SHUNTS38, Z38, parse
from links_39 import Lin, Named, SW948, chain_stop, collectHeld, entryLin, fileTrees, scheduleNamed
from links_40_41 import (WRITTEN42, ZAVUND161_FROM, chunk41, finishNamed, rewriteEntries, rowTerms,
                         subtractFirst, subtractedSums, writtenNegations)


# ---------------------------------------------------------------- chunk 42
# Line VOKUS3_ZAVUNS3_1 (rows 162 to 167): six-product sums, shared partial
# sums, the written-out sums and the entries' forms, as the model has them.
RUN_D_SIX = [(11190, 'w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092]'), (11209, 'w[1086] * w[1091] + w[1087] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092]'), (11210, 'w[1087] * w[1093] - w[1086] * w[1092] + w[1089] * w[1093] - w[1088] * w[1092] + w[1089] * w[1091] - w[1088] * w[1090]'), (11211, 'w[1087] * w[1091] - w[1086] * w[1090] + w[1089] * w[1093] - w[1088] * w[1092] + w[1089] * w[1093] - w[1088] * w[1092]'), (11212, 'w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090]'), (11213, 'w[1087] * w[1093] - w[1086] * w[1092] + w[1089] * w[1091] - w[1088] * w[1090] + w[1089] * w[1093] - w[1088] * w[1092]'), (11232, '-(w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090])'), (11233, '-(w[1086] * w[1091] + w[1087] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1093] + w[1089] * w[1092])'), (11234, '-(w[1086] * w[1093] + w[1087] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092])'), (11251, 'w[1088] * w[1093] + w[1089] * w[1092] + w[1088] * w[1091] + w[1089] * w[1090] + w[1086] * w[1093] + w[1087] * w[1092]'), (11258, '((w[1089] * w[1093] - w[1088] * w[1092]) * 2.0 + w[1087] * w[1091]) - w[1086] * w[1090]'), (11259, 'w[1089] * w[1091] - w[1088] * w[1090] + w[1089] * w[1093] - w[1088] * w[1092] + w[1087] * w[1093] - w[1086] * w[1092]'), (11269, '-(w[1088] * w[1091] + w[1089] * w[1090] + w[1088] * w[1093] + w[1089] * w[1092] + w[1086] * w[1093] + w[1087] * w[1092])')]
RUN_D_PARTIALS = [(11180, 't[11177] - t[11179]'), (11188, 't[11184] - t[11182]'), (11194, 't[11192] - t[11193]'), (11201, 't[11197] - t[11195]'), (11215, 't[11214] + t[11193]'), (11219, 't[11216] + t[11195]'), (11222, 't[11177] + t[11221]'), (11226, 't[11184] + t[11223]'), (11242, 't[11219] + t[11230]'), (11249, 't[11185] - t[11186]'), (11252, 't[11203] - t[11204]'), (11254, 't[11198] - t[11199]'), (11260, 't[11230] + t[11204]'), (11262, 't[11217] + t[11199]'), (11265, 't[11185] + t[11224]')]
RUN_D_TELLING = [(11187, 't[11180] - t[11182] + t[11184] + t[11185] - t[11186]'), (11189, 't[11188] - t[11179] + t[11177] + t[11185] - t[11186]'), (11205, 't[11201] - t[11195] + t[11197] + t[11203] - t[11204]'), (11248, 't[11206] - t[11207] - t[11182] + t[11184] + t[11184] - t[11182]'), (11264, 't[11206] + t[11228] + t[11184] + t[11223] + t[11223] + t[11184]')]
RUN_D_ENTRIES = {(162, 187): 't[11187]', (162, 189): 't[11200]', (162, 190): 't[11202]', (162, 191): 't[11205] - 1.0', (162, 192): 't[11189]', (162, 193): 't[11208]', (163, 187): '-t[11218]', (163, 189): '-t[11225]', (163, 190): '-t[11227]', (163, 191): '-t[11229]', (163, 192): '-t[11220]', (163, 193): '-1.0 - t[11231]', (164, 187): 't[11235]', (164, 189): 't[11237]', (164, 190): 't[11238] - 1.0', (164, 191): 't[11239]', (164, 192): 't[11236]', (164, 193): 't[11240]', (165, 187): '-t[11241]', (165, 189): '-t[11244]', (165, 190): '-t[11245]', (165, 191): '-t[11246]', (165, 192): '-1.0 - t[11243]', (165, 193): '-t[11247]', (166, 187): 't[11248]', (166, 189): 't[11253] - 1.0', (166, 190): 't[11255]', (166, 191): 't[11256]', (166, 192): 't[11250]', (166, 193): 't[11257]', (167, 187): '-1.0 - t[11261]', (167, 189): '-t[11264]', (167, 190): '-t[11266]', (167, 191): '-t[11267]', (167, 192): '-t[11263]', (167, 193): '-t[11268]', (162, 188): 't[11189] - t[11190]', (162, 194): 't[11208] - t[11209]', (162, 195): 't[11200] - t[11210]', (162, 196): '1.0 + t[11205] - t[11211]', (162, 222): 't[11187] - t[11212]', (162, 223): 't[11202] - t[11213]', (163, 188): '-(t[11213] + t[11220])', (163, 194): '1.0 - (t[11211] + t[11231])', (163, 195): '-(t[11232] + t[11225])', (163, 196): '-(t[11233] + t[11229])', (163, 222): '-(t[11210] + t[11218])', (163, 223): '-(t[11234] + t[11227])', (164, 188): 't[11236] - t[11209]', (164, 194): 't[11240] - t[11190]', (164, 195): 't[11237] - t[11210]', (164, 196): 't[11239] - t[11213]', (164, 222): 't[11235] - t[11212]', (164, 223): '1.0 + t[11238] - t[11211]', (165, 188): '1.0 - (t[11211] + t[11243])', (165, 194): '-(t[11213] + t[11247])', (165, 195): '-(t[11232] + t[11244])', (165, 196): '-(t[11234] + t[11246])', (165, 222): '-(t[11210] + t[11241])', (165, 223): '-(t[11233] + t[11245])', (166, 188): 't[11250] - t[11251]', (166, 194): 't[11257] - t[11251]', (166, 195): '1.0 + t[11253] - t[11258]', (166, 196): 't[11256] - t[11259]', (166, 222): 't[11248] - (switched sum of the assembly)', (166, 223): 't[11255] - t[11259]', (167, 188): '-(t[11259] + t[11263])', (167, 194): '-(t[11259] + t[11268])', (167, 195): '-(switched sum of the assembly + t[11264])', (167, 196): '-(t[11269] + t[11267])', (167, 222): '1.0 - (t[11258] + t[11261])', (167, 223): '-(t[11269] + t[11266])'}
RUN_E_PRODUCTS = [('Bm', 'Xm', '11274', '11272', '11273'), ('Bs', 'Xs', '11279', '11276', '11277'), ('Gm', 'Rm', '11285', '11283', '11280'), ('Gs', 'Rs', '11287', '11281', '11282'), ('Gm', 'Xm', '11291', '11289', '11290'), ('Gs', 'Xs', '11296', '11293', '11294'), ('(-Bm)', 'Rm', '11302', '11300', '11297'), ('(-Bs)', 'Rs', '11304', '11298', '11299'), ('Gs', 'Xm', '11308', '11306', '11307'), ('Gm', 'Xs', '11313', '11310', '11312'), ('(-Bm)', 'Rs', '11321', '11314', '11315'), ('(-Bs)', 'Rm', '11319', '11316', '11318'), ('Bs', 'Xm', '11326', '11324', '11325'), ('Bm', 'Xs', '11330', '11328', '11329'), ('Gm', 'Rs', '11338', '11331', '11332'), ('Gs', 'Rm', '11336', '11334', '11335')]
# Line FIMRAS3_VOKUS3_0 (rows 168 to 173): the written-out statements.
RUN_E_STATEMENTS = [
    (11270, '-1.0 * w[1127]'),
    (11271, '-1.0 * w[1126]'),
    (11275, 't[11272] + t[11273] + t[11274]'),
    (11278, 't[11275] + t[11276] + t[11277]'),
    (11284, 't[11278] + t[11279] - t[11280] - t[11281] - t[11282] - t[11283] - t[11280]'),
    (11286, 't[11284] - t[11285] + t[11273] + t[11272] + t[11274] - t[11283] - t[11285]'),
    (11288, 't[11286] - t[11287]'),
    (11292, 't[11289] + t[11290] + t[11291]'),
    (11295, 't[11292] + t[11293] + t[11294]'),
    (11301, 't[11295] + t[11296] - t[11297] - t[11298] - t[11299] - t[11300] - t[11297]'),
    (11303, 't[11301] - t[11302] + t[11290] + t[11289] + t[11291] - t[11300] - t[11302]'),
    (11305, 't[11303] - t[11304]'),
    (11309, 't[11306] + t[11307] + t[11308]'),
    (11311, 't[11309] + t[11310]'),
    (11317, 't[11311] + t[11312] + t[11313] - t[11297] - t[11314] - t[11315] - t[11316]'),
    (11320, 't[11317] - t[11318] - t[11319] + t[11290] + t[11289] + t[11291] - t[11300]'),
    (11322, 't[11320] - t[11302] - t[11321]'),
    (11323, 'w[442] * t[11322]'),
    (11327, 't[11324] + t[11325] + t[11326]'),
    (11333, 't[11327] + t[11328] + t[11329] + t[11330] - t[11280] - t[11331] - t[11332]'),
    (11337, 't[11333] - t[11334] - t[11335] - t[11336] + t[11273] + t[11272] + t[11274]'),
    (11339, 't[11337] - t[11283] - t[11285] - t[11338]'),
    (11340, 'w[443] * t[11339]'),
    (11341, 't[11292] + t[11310] + t[11312] + t[11313] - t[11318] - t[11314]'),
    (11342, 't[11341] - t[11315] - t[11300] - t[11297] - t[11302] + t[11307] + t[11306]'),
    (11343, 't[11342] + t[11308] - t[11316] - t[11319] - t[11321]'),
    (11344, 'w[442] * t[11343]'),
    (11345, 'w[441] * t[11288] - w[440] * t[11305] - t[11323] + t[11340] - t[11344]'),
    (11346, 't[11275] + t[11328] + t[11329] + t[11330] - t[11335]'),
    (11347, 't[11346] - t[11331] - t[11332] - t[11283] - t[11280] - t[11285] + t[11325]'),
    (11348, 't[11347] + t[11324] + t[11326] - t[11334] - t[11336] - t[11338]'),
    (11349, 'w[443] * t[11348]'),
    (11350, 't[11345] + t[11349] - w[1125]'),
    (11351, 'w[443] * t[11305]'),
    (11352, 'w[442] * t[11288]'),
    (11353, 'w[443] * t[11343]'),
    (11354, '-0.8660254037844386 * t[11350] - t[11351] - t[11352] - w[441] * t[11322] - w[440] * t[11339] - t[11353]'),
    (11355, 'w[442] * t[11348]'),
    (11356, 't[11354] - t[11355] + w[1126]'),
    (11357, '0.8660254037844383 * t[11350] - 1.000000000000001 * t[11356] - t[11351] - t[11352]'),
    (11358, 't[11322] * w[443]'),
    (11359, 't[11339] * w[442]'),
    (11360, '2.000000000000001 * t[11356] - t[11305] * w[441] - t[11288] * w[440]'),
    (11361, 't[11305] * w[442]'),
    (11362, 't[11288] * w[443]'),
    (11363, '0.4999999999999997 * t[11350] - 1.7320508075688783 * t[11356] - t[11361] + t[11362]'),
    (11364, 't[11322] * w[440]'),
    (11365, '1.7320508075688776 * t[11356] + 0.5000000000000003 * t[11350] - t[11361] + t[11362]'),
    (11366, '0.8660254037844386 * w[1125]'),
    (11367, 't[11366] + w[1126]'),
    (11368, '1.7320508075688776 * t[11367]'),
    (11369, '0.5000000000000003 * w[1125]'),
    (11370, 't[11368] - t[11369] - w[1127]'),
    (11371, '-1.0 * w[1124]'),
    (11372, '0.8660254037844383 * w[1125]'),
    (11373, '2.000000000000001 * t[11367] + w[1124]'),
]

# The switched admittances of the three VIRP_S3 lines (link 1), by line.
VIRP_SHUNTS = {'a': {'Gs': 1100, 'Bs': 1086, 'Gm': 1097, 'Bm': 1078, '-Bs': 1123, '-Bm': 1120},
               'b': {'Gs': 1090, 'Bs': 1081, 'Gm': 1094, 'Bm': 1074, '-Bs': 1113, '-Bm': 1117},
               'c': {'Gs': 1092, 'Bs': 1083, 'Gm': 1088, 'Bm': 1076, '-Bs': 1115, '-Bm': 1111}}
Z1124 = {'Rs': 1124, 'Xs': 1125, 'Rm': 1126, 'Xm': 1127}
# Line VOKUS3_ZAVUNS3_1: where its values stand.
Z1086 = {'Rs': 1086, 'Xs': 1087, 'Rm': 1088, 'Xm': 1089}
SW1062 = {'Gs': (11176, "w[1090]"), '-Bs': (11178, "-w[1091]"), '-Bm': (11181, "-w[1093]"),
          'Gm': (11183, "w[1092]"), 'Bs': (11191, "w[1091]"), 'Bm': (11196, "w[1093]")}
PROD1062 = {('Rs', 'Gs'): 11204, ('Rs', '-Bs'): 11207, ('Rs', '-Bm'): 11186, ('Rs', 'Gm'): 11199,
            ('Rs', 'Bs'): 11228, ('Rs', 'Bm'): 11224,
            ('Xs', 'Gs'): 11206, ('Xs', '-Bs'): 11230, ('Xs', '-Bm'): 11217, ('Xs', 'Gm'): 11185,
            ('Xs', 'Bs'): 11203, ('Xs', 'Bm'): 11198,
            ('Rm', 'Gs'): 11193, ('Rm', '-Bs'): 11179, ('Rm', '-Bm'): 11182, ('Rm', 'Gm'): 11195,
            ('Rm', 'Bs'): 11221, ('Rm', 'Bm'): 11223,
            ('Xm', 'Gs'): 11177, ('Xm', '-Bs'): 11214, ('Xm', '-Bm'): 11216, ('Xm', 'Gm'): 11184,
            ('Xm', 'Bs'): 11192, ('Xm', 'Bm'): 11197}
VZ1_P = (196, 194, 223, 188, 195, 222)
VZ1_N = (191, 193, 190, 192, 189, 187)


def runD42():
    """Statements of line VOKUS3_ZAVUNS3_1 by index, with meanings."""
    out, what = {}, {}
    name = "network_QBX.VOKUS3_ZAVUNS3_1"
    out[11174], what[11174] = "-1.0 * w[1087]", "-Xs"
    out[11175], what[11175] = "-1.0 * w[1089]", "-Xm"
    for v, (i, text) in SW1062.items():
        out[i], what[i] = "(w[1062] == 0.0 ? 0.0 : %s)" % text, "switched %s" % v
    for (z, v), i in PROD1062.items():
        out[i], what[i] = "w[%d] * t[%d]" % (Z1086[z], SW1062[v][0]), "%s * switched %s" % (z, v)
    for i, e in RUN_D_SIX:
        out[i], what[i] = "(w[1062] == 0.0 ? 0.0 : %s)" % e, "direct term (switched six-product sum)"
    for i, e in RUN_D_PARTIALS:
        out[i], what[i] = e, "shared partial sum"
    tell = dict(RUN_D_TELLING)
    # The 36 sums of the n-end (ZAVUNS3) entries, one per row and column.
    for (row, col), cell in sorted(RUN_D_ENTRIES.items()):
        if col not in VZ1_N:
            continue
        i = int(re.search(r"t\[(\d+)\]", cell).group(1))
        k, im = (row - 162) // 2 + 1, (row - 162) % 2 == 1
        idx = VZ1_N.index(col)
        m, p = idx // 2 + 1, idx % 2
        if i in tell:
            out[i] = tell[i]
        else:
            if not im:
                terms = rowTerms(None, k, False, m, p)
            elif p == 0:
                terms = rowTerms(None, k, False, m, 1)
            else:
                t6 = rowTerms(None, k, False, m, 0)
                terms = [(-s, z, l, v) for s, z, l, v in t6]
                terms = [t for t in terms if t[0] > 0] + [t for t in terms if t[0] < 0]
            text = ""
            for s, z, _, v in terms:
                ref = "t[%d]" % PROD1062[(z, v)]
                text += ref if not text else (" + " if s > 0 else " - ") + ref
            out[i] = text
        what[i] = "sum of row %d, voltage V[%d].%s" % (row, m, "re" if p == 0 else "im")
    # entry forms at their sums
    forms = {}
    for (row, col), cell in sorted(RUN_D_ENTRIES.items()):
        refs = [int(x) for x in re.findall(r"t\[(\d+)\]", cell)]
        sums = [r for r in refs if r not in dict(RUN_D_SIX) and r not in dict(RUN_D_PARTIALS)]
        psum = sums[0]
        form = cell.replace("t[%d]" % psum, "@").replace("t[", "T[").replace("@", "T")
        form = form.replace("(switched sum of the assembly)", "written-out direct term").replace(
            "switched sum of the assembly", "written-out direct term")
        if "written-out direct term" in form:
            form = "written-out direct term"
        forms.setdefault(psum, []).append("(%d, %d) = %s" % (row, col, form))
    forms.setdefault(11174, []).extend(["(162, 39) = T", "(164, 138) = T", "(166, 140) = T"])
    forms.setdefault(11175, []).extend(["(162, 138) = T", "(162, 140) = T", "(164, 39) = T",
                                        "(164, 140) = T", "(166, 39) = T", "(166, 138) = T"])
    for i in what:
        what[i] = "%s: %s" % (name, what[i])
        if i in forms:
            what[i] += "; entries " + ", ".join(forms[i])
    return out, what


def runE42():
    out, what = {}, {}
    for kind, z, ia, ib, ic in RUN_E_PRODUCTS:
        v = kind.replace("(", "").replace(")", "")
        for line, i in (('a', ia), ('b', ib), ('c', ic)):
            out[int(i)] = "t[%d] * w[%d]" % (VIRP_SHUNTS[line][v], Z1124[z])
            what[int(i)] = "network_QBX.FIMRAS3_VOKUS3_0: switched %s of VIRP_S3 line %s * %s'" % (v, line, z)
    for i, text in RUN_E_STATEMENTS:
        out[i] = text
        what[i] = "network_QBX.FIMRAS3_VOKUS3_0: rows 168 to 173"
    return out, what


def build41():
    nm41, pins41, entries41 = chunk41()
    placed, left = scheduleNamed(nm41, 10874, 11123, pins41)
    idx = dict(nm41.known)
    idx.update(placed)
    return nm41, idx, entries41


# Row 161's VOKUS3 columns whose shunt products are summed in the chain.
VOK161_SUMMED = ()


def flipped(term, nm):
    sg, z, line, v = term
    if sg < 0 or 'B' not in v:
        return term
    other = v[1:] if v.startswith('-') else '-' + v
    if "p:%s:%d:%s" % (z, line, other) in nm.known:
        return (-sg, z, line, other)
    return term


def chunk42A():
    """Row 161 (phase 3 im), the rest: load, ZAVUND and VOKUS3 columns."""
    nm41, idx41, entries41 = build41()
    nm = Named(idx41)
    pins, entries = {}, {}

    def pin(i, name):
        pins[i] = name
        return name

    def prodName(term):
        _, z, line, v = term
        name = "p:%s:%d:%s" % (z, line, v)
        if name in nm.known or name in nm.items:
            return name
        if line == 948:
            return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SW948[v]), "%s * switched %s of ZAVUNS3_FIMRAS3_0" % (z, v))
        if line == 1024:
            return nm.add(name, "w[%d] * t[@sw1024:%s]" % (Z38[z], v), "%s * switched %s of VOKUS3_ZAVUNS3_0" % (z, v))
        return nm.add(name, "w[%d] * t[%d]" % (Z38[z], SHUNTS38[line][v]), "%s * switched %s of %s" % (z, v, LINE_NAMES38[line]))

    def sumText(start, part):
        text = "t[@%s]" % start
        for sg, n in part:
            text += (" + 1.0" if sg > 0 else " - 1.0") if n == "1.0" else (" + " if sg > 0 else " - ") + "t[@%s]" % n
        return text

    def chainsTo(start, terms, tag, keep):
        cur, n = start, 0
        terms = [(sg, prodName(t) if isinstance(t, tuple) else t) for sg, t in terms]
        while len(terms) > keep:
            part, terms = terms[:6], terms[6:]
            n += 1
            cur = nm.add("%s:sum%d" % (tag, n), sumText(cur, part), "%s: sum %d" % (tag.replace(":", " "), n))
        return cur, terms

    k, im = 3, True
    pin(11129, nm.add("lfac161:T_GILD", "t[@q0:T_GILD] - 0.6666666666666671 * t[8193] * t[@cA161]", "T_GILD load factor of row 161"))
    cols = [(174, 'WOPMAD', LOADS38['WOPMAD'][5][174])]
    for c, shape in LOADS38['BEVROD'][5].items():
        if c >= 175:
            cols.append((c, 'BEVROD', shape))
    for c, shape in LOADS38['T_GILD'][5].items():
        cols.append((c, 'T_GILD', shape))
    cols += [(185, 'BEVROD', (3, 1, 5387, 5395, 5399)), (186, 'T_GILD', (3, 1, 8311, 8318, 8321))]
    lf = {'BEVROD': "lfac161:BEVROD", 'WOPMAD': "lfac161:WOPMAD", 'T_GILD': "lfac161:T_GILD"}
    # negations -1.0 * t[k] that earlier links hold: k -> their index
    negations = {}
    for i, tr in sorted(fileTrees((39, 40, 41)).items()):
        if tr[0] == '*' and tr[1] == ('c', '-1.0') and tr[2][0] == 't':
            negations.setdefault(tr[2][1], i)
    for (c, load, (m, p, K, G, H)) in sorted(cols):
        Y, s, u, v, lines, _ = LOADS38[load]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        hn = "head157:%s:%s:%d" % (load, m == k, p)
        parts = [rowTerms(L, k, im, m, p) for L in lines]
        hp = "r159:%d:hp" % c
        heads = [lp[0] for lp in parts]
        # a head product held with the opposite sign, else one negated
        lead = ([(h, "t[@%s]" % prodName(flipped(h, nm))) for h in heads if flipped(h, nm) != h] +
                [(h, "t[%d]" % negations[nm.known[prodName(h)]]) for h in heads
                 if prodName(h) in nm.known and nm.known[prodName(h)] in negations])[:1]
        if load == 'T_GILD' and lead:
            head, taken = lead[0]
            # the load term takes away one head product, held with the
            # opposite sign (or negated) by an earlier link; the sums take
            # the others
            ps = nm.add("r161:%d:ps" % c, "6.0000000000000036 * t[@cA161] * t[%d] - %s + t[216] * t[8199] * %s * t[@%s] * t[%d] + t[@%s]" % (
                G, taken, c1, lf[load], K, hp), "row 161 column %d: load term" % c)
            terms = [(h[0], h) for h in heads if h is not head]
        elif load == 'T_GILD':
            ps = nm.add("r161:%d:ps" % c, "t[216] * t[8199] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@cA161] * t[%d] + t[@%s]" % (
                c1, lf[load], K, hn, G, hp), "row 161 column %d: load term" % c)
            terms = []
        else:
            ps = nm.add("r161:%d:ps" % c, "t[%d] * t[%d] * %s * t[@%s] * t[%d] + t[@%s] + 6.0000000000000036 * t[@cA161] * t[%d]" % (
                Y, s, c1, lf[load], K, hn, G), "row 161 column %d: load term" % c)
            terms = [(1, hp)]
        line = [t for lp in parts for t in lp[1:]]
        if load == 'T_GILD':
            # a susceptance term whose opposite product an earlier link
            # holds is subtracted as that product
            line = [flipped(t, nm) for t in line]
        terms += [(t[0], t) for t in line]
        entries[(161, c)] = chainsTo(ps, subtractFirst(161, c, terms), "r161:%d" % c, 6)
    zc = {187: (3, 1, 10408, 10431), 189: (3, 0, 10446, 10465), 190: (2, 0, 10480, 10489),
          191: (1, 0, 10497, 10506), 192: (2, 1, 10519, 10526), 193: (1, 1, 10535, 10544)}
    # The off-diagonal columns (phases 1 and 2) share one sum of their line
    # terms: for phase 3 the two elements are equal.
    shared = {}
    for pair in ((190, 191), (192, 193)):
        m, p = zc[pair[0]][0], zc[pair[0]][1]
        flat = [t for L in (948, 568, 758, 1024) for t in rowTerms(L, k, im, m, p)]
        last, _ = chainsTo(prodName(flat[0]), [(t[0], t) for t in flat[1:]], "r161:off%d" % p, 0)
        nm.meaning[last] = "row 161: the line terms of the ZAVUNS3 columns V[1], V[2].%s" % ("re" if p == 0 else "im")
        for c in pair:
            shared[c] = last
    for c, (m, p, dire, dj) in sorted(zc.items()):
        if c in shared:
            cc = "-0.037037037037037035" if c in (191, 193) else "-0.16666666666666666"
            lg = "t[@LG159:192]" if c == 192 else "%s * t[@LG159:%d]" % (cc, c)
            s1 = nm.add("r161:%d:entry" % c, "t[306] * t[10396] * %s - 3.0 * w[1051] * t[%d] + t[@%s] + t[@x3159:%d]" % (
                lg, dire, shared[c], c), "row 161 column %d: the whole entry" % c)
            entries[(161, c)] = (s1, [])
            continue
        if c == 192:
            head = "t[306] * t[10396] * t[@LG159:192]"
        else:
            cc = "-0.037037037037037035" if c in (191, 193) else "-0.16666666666666666"
            head = "t[306] * t[10396] * %s * t[@LG159:%d]" % (cc, c)
        parts = [rowTerms(L, k, im, m, p) for L in (948, 568, 758, 1024)]
        flat = [t for lp in parts for t in lp]
        first, rest = flat[:5], flat[5:]
        s1 = nm.add("r161:%d:sum0" % c, "%s - 3.0 * w[1051] * t[%d]" % (head, dire) + "".join(
            (" + " if t[0] > 0 else " - ") + "t[@%s]" % prodName(t) for t in first),
            "row 161 column %d: load head and first line terms" % c)
        rest = [(t[0], t) for t in rest] + [(1, "x3159:%d" % c)]
        if m == k and p == 1:
            rest.append((-1, "1.0"))
        entries[(161, c)] = chainsTo(s1, rest, "r161:%d" % c, 6)
    d161 = pin(11172, nm.add("D161:off", "(w[1024] == 0.0 ? 0.0 : -(w[1050] * w[1053] + w[1051] * w[1052] + w[1050] * w[1055] + w[1051] * w[1054] + w[1048] * w[1055] + w[1049] * w[1054]))",
                              "row 161 columns 196, 223: the line's own shunt term, direct"))
    vok = {188: (2, 1), 194: (1, 1), 195: (3, 0), 196: (1, 0), 222: (3, 1), 223: (2, 0)}
    Dmap = {195: "D157:196", 196: d161, 223: d161, 188: "D156:195", 194: "D156:195", 222: "D156:196"}
    for c, (m, p) in sorted(vok.items()):
        terms = rowTerms(1024, k, im, m, p)
        extra = [(-1, Dmap[c])] + ([(1, "1.0")] if (m == k and p == 1) else [])
        if c in VOK161_SUMMED:
            P, _ = chainsTo(prodName(terms[0]), [(t[0], t) for t in terms[1:]], "r161:%d:P" % c, 0)
            entries[(161, c)] = (P, extra)
        else:
            entries[(161, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]] + extra)
    for c, (m, p) in {208: (1, 1), 209: (2, 1), 210: (1, 0), 211: (3, 0), 221: (3, 1), 224: (2, 0)}.items():
        terms = rowTerms(948, k, im, m, p)
        entries[(161, c)] = (prodName(terms[0]), [(t[0], prodName(t)) for t in terms[1:]])
    writtenNegations(nm, entries, WRITTEN42, (17, 18, 19, 30, 37, 38, 39, 40, 41))
    # The load columns that read a lead sum, and the ZAVUND columns in three
    # sums each from row 159's value of the same column (the load head and
    # its first line terms are the same), as written.
    lin = Lin(nm, fileTrees((17, 18, 19, 30, 37, 38, 39, 40, 41)), expandFrom=10874)
    rewrites = []
    pin(11126, nm.add("lead161", "-1.0 * t[10258] - t[10260]", "row 161: lead sum of columns 175 and 184"))
    pin(11173, nm.add("w42:11173", "t[@w41:10965] + t[10457]", "written-out sum"))
    for c in (175, 184):
        m, p, K, G, H = LOADS38['BEVROD'][5][c]
        c1 = "0.1111111111111111" if m == 1 else "0.5"
        text = "t[246] * t[5134] * %s * t[@lfac161:BEVROD] * t[%d] + t[@lead161] + 6.0000000000000036 * t[@cA161] * t[%d]" % (
            c1, K, G)
        rewrites.append(((161, c), "r161:%d:ps" % c, text, (6,), None))
    text = ("t[276] * t[5184] * 0.1111111111111111 * t[@lfac161:WOPMAD] * t[5301] + t[@w41:11121] + "
            "6.0000000000000036 * t[@cA161] * t[5308]")
    rewrites += [((161, 174), "r161:174:ps", text, (6,), None), ((161, 174), "r161:174:ps", text, (7,), None)]
    for c, start in ZAVUND161_FROM.items():
        # the written sums: from row 159's value, six terms (187) or five,
        # then six and six; earlier links' partial sums that the column
        # subtracts as a whole stand for their terms where the single
        # terms would not fit
        n0 = 6 if c == 187 else 5
        rewrites.append(((161, c), start, None, (n0, 6, 6),
                         ("x3159:%d" % c,) + subtractedSums(lin, entryLin(lin, *entries[(161, c)]), start, 11124)))
        # else the first sum takes the rest
        for n in range(n0, 9):
            for st in (start, "r159:%d:sum0" % c):
                rewrites.append(((161, c), st, None, (n, 6, 6), ("x3159:%d" % c,)))
    done = rewriteEntries(nm, entries, lin, rewrites, 11124)
    for i, name in LINK42_PLACES.items():
        pin(i, name)
    for c in (174, 175, 184):
        if (161, c) in done:
            i = [k for k, n in pins.items() if n == "r161:%d:ps" % c][0]
            pin(i + 1, "r161:%d:w1" % c)
    for c, i in ZAVUND161_PLACES.items():
        if (161, c) not in done:
            raise ValueError("row 161 column %d does not fit three sums" % c)
        for j in range(3):
            pin(i + j, "r161:%d:w%d" % (c, j + 1))
    collectHeld(nm, pins, entries)
    return nm, pins, entries


# Row 161's ZAVUND columns' places.
ZAVUND161_PLACES = {187: 11154, 189: 11157, 190: 11160, 191: 11163, 192: 11166, 193: 11169}


# Row 161's load columns in link 42: the load term and the sums of each
# column together, in ascending columns after the T_GILD prologue.
LINK42_PLACES = {}
for _c, _i in {174: 11124, 175: 11127, 178: 11130, 179: 11133, 180: 11136, 181: 11139, 182: 11142,
               183: 11145, 184: 11147, 185: 11149, 186: 11151}.items():
    LINK42_PLACES[_i] = "r161:%d:ps" % _c
    LINK42_PLACES[_i + 1] = "r161:%d:sum1" % _c
    if _c in (178, 179, 180, 181, 182, 186):
        LINK42_PLACES[_i + 2] = "r161:%d:sum2" % _c


def finishChunk42():
    nm, pins, entries = chunk42A()
    if len(nm.items) != 50:
        raise ValueError("row 161's rest holds %d statements, not 50" % len(nm.items))
    stmts, meanings, extra = finishNamed(nm, pins, entries, 11124, 11173)
    for k, v in extra.items():
        EXTRA_ENTRIES.setdefault(k, []).extend(v)
    d, wd = runD42()
    e, we = runE42()
    for i, text in sorted(list(d.items()) + list(e.items())):
        stmts.append((i, parse(text), None))
    meanings.update(wd)
    meanings.update(we)
    stmts.sort(key=lambda s: s[0])
    return stmts, meanings


# ---------------------------------------------------------------- link 43
# The GORPAS3 and FIMRAS3 load blocks of link 43 and the written-out values
# of row 168 (line FIMRAS3_VOKUS3_0) around them; the derived row-168 groups
# (the GURTES3 and R_VEMS3 load columns, the rest of the line's shunt
# products and the sums of columns 206 and 207) are placed around these,
# which are fixed by index and checked here against central differences of
# the load relations.
def loadTexts(bus, load, kQuotient=False):
    """The model's operand texts of a load block (stored cut)."""
    b = "network_QBX.%s.V" % bus
    x = ("%s[1, 1].re+(-0.4999999999999998)*%s[2, 1].re-0.8660254037844387*%s[2, 1].im"
         "+0.8660254037844384*%s[3, 1].im-0.5000000000000003*%s[3, 1].re" % (b, b, b, b, b))
    y = ("%s[1, 1].im+0.8660254037844387*%s[2, 1].re-0.4999999999999998*%s[2, 1].im"
         "-0.8660254037844384*%s[3, 1].re-0.5000000000000003*%s[3, 1].im" % (b, b, b, b, b))
    sq = "(0.3333333333333333*(" + x + "))^2+(0.3333333333333333*(" + y + "))^2"

    def cut(t):
        return t if len(t) <= 400 else t[:397] + "..."
    base = load + ".pQ_Load_base"
    lead = "(-0.024691358024691357)*((" if kQuotient else "0.012345679012345678*(("
    return {
        'A': cut("(" + sq + ")^0.5/" + base + ".Vo"),
        'B': cut(sq),
        'beta': base + ".beta-1.0",
        'alpha': base + ".alpha-1.0",
        'vo2': base + ".Vo^2",
        'num': cut(lead + base + ".Po_eff*((" + sq + ")^0.5/" + base + ".Vo)^" + base + ".alpha)"),
        'd2': cut("(0.1111111111111111*((" + x + ")*(" + x + ")+(" + y + ")*(" + y + ")))^2"),
    }


def link43Fixed():
    """index -> (text, check) of the statements link 43 holds as written."""
    g = loadTexts("GORPAS3", "gORPAS3.GORPAD")
    f = loadTexts("FIMRAS3", "fIMRAS3.FIMRASD", kQuotient=True)
    s = {}

    def put(i, text, check=None):
        s[i] = (text, check)
    # Row 168: impedance combinations of the current columns.
    put(11374, "t[11368] - w[1127] - t[11369]")
    put(11375, "-1.000000000000001 * t[11367] - t[11372] + w[1126]")
    put(11376, "0.4999999999999997 * w[1125]")
    put(11377, "t[11270] - 1.7320508075688783 * t[11367] - t[11376]")
    put(11480, "-0.4999999999999997 * w[1124] - w[1126]")
    put(11481, "0.5000000000000003 * w[1124]")
    put(11493, "(w[1100] == 0.0 ? 0.0 : w[1124] * w[1131] + w[1125] * w[1130] + w[1126] * w[1129]"
               " + w[1127] * w[1128] + w[1126] * w[1131] + w[1127] * w[1130])")
    put(11512, "0.8660254037844383 * w[1124]")
    put(11513, "0.8660254037844386 * w[1124]")
    # Table G: the GORPAS3 block, columns 206 and 207.
    put(11514, "", ("t[135]", g['A'], "w[2318] - 1.0", g['beta'], "pow", "w[2318]"))
    put(11515, "t[140] * w[2326] * t[11514] * w[2341]")
    put(11516, "", ("t[135]", g['A'], "w[2317] - 1.0", g['alpha'], "pow", "w[2317]"))
    put(11517, "t[137] * w[2325] * t[11516] * w[2341]")
    put(11518, "t[130] * t[11515] - t[133] * t[11517]")
    put(11519, "t[130] * t[11517] + t[133] * t[11515]")
    put(11520, "0.3333333333333333 * t[11518] * w[1125] - 0.6666666666666671 * t[11519] * t[11367]")
    put(11521, "", ("t[134]", g['B'], "-0.5", "-0.5", "pow", None))
    put(11522, "(0.19245008972987523 * t[133] - 0.11111111111111105 * t[130]) * t[11521]")
    put(11523, "t[11520] * t[11522]")
    put(11524, "w[2341] * w[2341]")
    put(11525, "", ("1.0", "1.0", "t[11524]", g['vo2'], "div", None))
    put(11526, "t[137] * w[2325] * t[11516] * t[11522]")
    put(11527, "t[130] * t[11526]")
    put(11528, "0.4999999999999998 * t[138]")
    put(11529, "t[140] * w[2326] * t[11514] * t[11522]")
    put(11530, "t[133] * t[11529]")
    put(11531, "0.8660254037844387 * t[141]")
    put(11532, "t[147] * 0.1111111111111111 * (t[136] * 0.5 * t[11527] - t[11528] + t[136] * 0.5 * t[11530] + t[11531])")
    put(11533, "1.7320508075688774 * t[133] - 0.9999999999999996 * t[130]")
    put(11534, "t[146] * t[146]")
    put(11535, "", ("0.012345679012345678 * t[143] * t[11533]", g['num'], "t[11534]", g['d2'], "div", None))
    put(11536, "", ("1.0", "1.0", "t[11534]", g['d2'], "div", None))
    put(11537, "t[11532] - t[11535]")
    put(11538, "0.8660254037844387 * t[138]")
    put(11539, "0.4999999999999998 * t[141]")
    put(11540, "(t[136] * 0.5 * t[133] * t[11526] + t[11538] + t[11539] - t[136] * 0.5 * t[130] * t[11529])"
               " * -0.1111111111111111")
    put(11541, "-0.012345679012345678 * t[157] * t[11533]")
    put(11542, "t[147] * t[11540] - t[11536] * t[11541]")
    put(11543, "w[1125] * t[4786]")
    put(11544, "t[147] * t[11525] * 0.5 * t[11523] + 6.0000000000000036 * t[11367] * t[11537]"
               " - 3.0 * w[1125] * t[11542] + t[11543]")
    put(11572, "t[11521] * t[133]")
    put(11573, "t[11520] * t[11572]")
    put(11574, "t[137] * w[2325] * t[11516] * t[11572]")
    put(11575, "t[140] * w[2326] * t[11514] * t[11572]")
    put(11576, "t[133] * t[11575]")
    put(11577, "t[147] * 0.1111111111111111 * (t[136] * 0.1111111111111111 * t[130] * t[11574]"
               " + t[136] * 0.1111111111111111 * t[11576] + t[141])")
    put(11578, "t[11536] * 0.024691358024691357 * t[143] * t[133]")
    put(11579, "t[11577] - t[11578]")
    put(11580, "(t[136] * 0.1111111111111111 * t[133] * t[11574] + t[138] - t[136] * 0.1111111111111111"
               " * t[130] * t[11575]) * -0.1111111111111111")
    put(11581, "-0.024691358024691357 * t[157] * t[133]")
    put(11582, "t[147] * t[11580] - t[11536] * t[11581]")
    # Xs times the switched Gs of line DWEKAS3_GORPAS3_1: V[1, 1].im enters
    # the line's phase-1 imaginary current with Gs (t[4793] would be Bs).
    put(11583, "w[1125] * t[4795]")
    put(11584, "t[147] * t[11525] * 0.1111111111111111 * t[11573] + 6.0000000000000036 * t[11367] * t[11579]"
               " - 3.0 * w[1125] * t[11582] + t[11583]")
    # Table F: the FIMRAS3 block, the start of column 208 (its dIre is
    # completed by link 44 from t[11622] and t[11623]).
    put(11602, "", ("t[168]", f['A'], "w[2219] - 1.0", f['beta'], "pow", "w[2219]"))
    put(11603, "t[173] * w[2227] * t[11602] * w[2242]")
    put(11604, "", ("t[168]", f['A'], "w[2218] - 1.0", f['alpha'], "pow", "w[2218]"))
    put(11605, "t[170] * w[2226] * t[11604] * w[2242]")
    put(11606, "t[160] * t[11603] - t[163] * t[11605]")
    put(11607, "t[160] * t[11605] + t[163] * t[11603]")
    put(11608, "0.3849001794597505 * t[11606] * t[11480] + 0.3333333333333333 * t[11607] * w[1124]")
    put(11609, "", ("t[164]", f['B'], "-0.5", "-0.5", "pow", None))
    put(11610, "t[11609] * t[163]")
    put(11611, "t[11608] * t[11610]")
    put(11612, "w[2242] * w[2242]")
    put(11613, "", ("1.0", "1.0", "t[11612]", f['vo2'], "div", None))
    put(11614, "t[170] * w[2226] * t[11604] * t[11610]")
    put(11615, "t[163] * t[11614]")
    put(11616, "t[173] * w[2227] * t[11602] * t[11610]")
    put(11617, "t[180] * -0.1111111111111111 * (t[169] * 0.1111111111111111 * t[11615] + t[171]"
               " - t[169] * 0.1111111111111111 * t[160] * t[11616])")
    put(11618, "t[179] * t[179]")
    put(11619, "", ("-0.024691358024691357 * t[176] * t[163]", f['num'], "t[11618]", f['d2'], "div", None))
    put(11620, "", ("1.0", "1.0", "t[11618]", f['d2'], "div", None))
    put(11621, "t[11617] - t[11619]")
    put(11622, "(t[169] * 0.1111111111111111 * t[160] * t[11614] + t[169] * 0.1111111111111111 * t[163]"
               " * t[11616] + t[174]) * 0.1111111111111111")
    put(11623, "0.024691358024691357 * t[183] * t[163]")
    return s


def evalTree(e, w, T):
    kind = e[0]
    if kind == 't':
        return T[e[1]]
    if kind == 'w':
        return w[e[1]]
    if kind == 'c':
        return float(e[1])
    if kind == 'neg':
        return -evalTree(e[1], w, T)
    if kind == 'sw':
        return 0.0 if w[e[1]] == 0.0 else evalTree(e[2], w, T)
    a, b = evalTree(e[1], w, T), evalTree(e[2], w, T)
    return a + b if kind == '+' else a - b if kind == '-' else a * b


def runLink43Fixed(w, T):
    for idx, (text, check) in sorted(link43Fixed().items()):
        if check is None:
            T[idx] = evalTree(parse(text), w, T)
            continue
        a = evalTree(parse(check[0]), w, T)
        b = evalTree(parse(check[2]), w, T)
        r = a ** b if check[4] == 'pow' else a / b
        T[idx] = r if check[5] is None else r * evalTree(parse(check[5]), w, T)


A1 = complex(-0.4999999999999998, 0.8660254037844387)
A2 = complex(-0.5000000000000003, -0.8660254037844384)


def loadState(v, vo, alpha, beta, po, qe, fg, fd):
    """The torn part's load values for phase voltages v (V1, V2, V3) with
    the Vo slot held at vo: R, M, S, V/Vo, 1/Vo, P, Q, N, K, D2, Y, Ire, Jim."""
    x = v[0] + A1 * v[1] + A2 * v[2]
    r, m = x.real, x.imag
    s = (0.3333333333333333 * r) ** 2 + (0.3333333333333333 * m) ** 2
    vv = s ** 0.5 / vo
    p = vv ** alpha * po * fg
    q = vv ** beta * qe * fd
    n, k = p * r + q * m, p * m - q * r
    d2 = (r * r + m * m) * 0.1111111111111111
    return dict(R=r, M=m, S=s, VV=vv, U=1.0 / vo, P=p, Q=q, N=n, K=k, D2=d2, Y=1.0 / d2,
                Ire=0.1111111111111111 * n / d2, Jim=-0.1111111111111111 * k / d2)


def loadFixture():
    """Torn-part load values at GORPAS3 and FIMRAS3 for random phase
    voltages, with link 43's written-out statements run on them."""
    import random
    rnd = random.Random(43)
    w = [0.0] * 3000
    T = [0.0] * 12000
    for s in range(1124, 1132):
        w[s] = rnd.uniform(0.1, 0.9)
    w[1100] = 1.0
    for s in (11270, 11367, 11368, 11369, 11372, 4786, 4793):
        T[s] = rnd.uniform(-1.0, 1.0)
    loads = {}
    # bus: (R, M, S, V/Vo, 1/Vo, Fg, P, Fd, Q, N, K, D2, Y), alpha, beta, Po, Qe, Vo, columns
    shape = {'GORPAS3': ((130, 133, 134, 135, 136, 137, 138, 140, 141, 143, 157, 146, 147),
                        (2317, 2318, 2325, 2326, 2341), {206: (1, 0), 207: (0, 1)}),
            'FIMRAS3': ((160, 163, 164, 168, 169, 170, 171, 173, 174, 183, 176, 179, 180),
                        (2218, 2219, 2226, 2227, 2242), {208: (0, 1)})}
    for bus, (ti, wi, cols) in shape.items():
        v = [complex(rnd.uniform(0.8, 1.2), rnd.uniform(-0.2, 0.2)) * p
             for p in (1.0, A2, A1)]
        alpha, beta = rnd.uniform(0.5, 2.0), rnd.uniform(0.5, 2.0)
        po, qe = rnd.uniform(0.2, 1.0), rnd.uniform(0.1, 0.5)
        fg, fd = rnd.uniform(0.9, 1.1), rnd.uniform(0.9, 1.1)
        x = v[0] + A1 * v[1] + A2 * v[2]
        vo = abs(x) / 3.0 * rnd.uniform(0.95, 1.05)
        st = loadState(v, vo, alpha, beta, po, qe, fg, fd)
        for idx, key in zip(ti, ('R', 'M', 'S', 'VV', 'U', None, 'P', None, 'Q', 'N', 'K', 'D2', 'Y')):
            T[idx] = st[key] if key else 0.0
        T[ti[5]], T[ti[7]] = fg, fd
        T[ti[11]] = (st['R'] * st['R'] + st['M'] * st['M']) * 0.1111111111111111
        for s, val in zip(wi, (alpha, beta, po, qe, vo)):
            w[s] = val
        loads[bus] = (v, vo, alpha, beta, po, qe, fg, fd, cols)
    runLink43Fixed(w, T)
    return w, T, loads


def loadDerivative(load, ph, im, h=1e-6):
    """Central differences of the load's Ire and Jim in one phase component."""
    v, vo, alpha, beta, po, qe, fg, fd, _ = load

    def at(sign):
        vv = list(v)
        vv[ph] += sign * h * (1j if im else 1.0)
        return loadState(vv, vo, alpha, beta, po, qe, fg, fd)
    hi, lo = at(1.0), at(-1.0)
    return (hi['Ire'] - lo['Ire']) / (2 * h), (hi['Jim'] - lo['Jim']) / (2 * h)


def checkLink43Blocks():
    """The blocks' per-column derivatives against central differences of
    the load relations (Vo held, as the torn part's slot is)."""
    w, T, loads = loadFixture()
    y = {'GORPAS3': T[147], 'FIMRAS3': T[180]}
    z = {'GORPAS3': T[11536], 'FIMRAS3': T[11620]}
    got = {('GORPAS3', 206): (T[11537], T[11542]), ('GORPAS3', 207): (T[11579], T[11582]),
           ('FIMRAS3', 208): (y['FIMRAS3'] * T[11622] - z['FIMRAS3'] * T[11623], T[11621])}
    reads = {('GORPAS3', 206): [11537, 11542, 11536], ('GORPAS3', 207): [11579, 11582, 11536],
             ('FIMRAS3', 208): [11622, 11623, 11621, 11620]}
    # Columns by (phase 0-based, re 0 / im 1).
    where = {206: (1, 0), 207: (0, 1), 208: (0, 1)}
    for (bus, col), (dire, dj) in got.items():
        v, vo, alpha, beta, po, qe, fg, fd, _ = loads[bus]
        ph, im = where[col]
        h = 1e-6

        def at(sign):
            vv = list(v)
            vv[ph] += sign * h * (1j if im else 1.0)
            return loadState(vv, vo, alpha, beta, po, qe, fg, fd)
        hi, lo = at(1.0), at(-1.0)
        for name, val, key in (("dIre", dire, 'Ire'), ("dJ", dj, 'Jim')):
            fd_ = (hi[key] - lo[key]) / (2 * h)
            if abs(val - fd_) > 1e-6 * max(1.0, abs(fd_)):
                raise chain_stop("link 43: %s of %s column %d is %r, central difference %r"
                                 % (name, bus, col, val, fd_), reads[(bus, col)], None, range(1, 43))
    g = loadTexts("GORPAS3", "gORPAS3.GORPAD")
    f = loadTexts("FIMRAS3", "fIMRAS3.FIMRASD", kQuotient=True)
    for text in (g['B'], f['num']):
        if len(text) != 400:
            raise ValueError("link 43: operand text not cut to 400 characters")
