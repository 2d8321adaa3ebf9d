#!/usr/bin/env python3
"""Generates the Oskaril grid model's bus-quantity sections and its
initialization tail: the quantity groups of the loads and machines, the
positive-sequence impedances of the loads, the machine voltage copies and
the expression texts that they hand to the runtime's checks.

Run from this folder: python3 generate_busquantities.py (writes
oskarilbusquantities.cpp and oskariltail.cpp in ../generated; the forms
themselves are in the hand-written oskarilbusforms.h)."""
import os
import re

import oskarilfiles
from oskarilfiles import data
oskarilfiles.stops_in_one_line()

# The generated files live apart from their generators.
GENERATED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "generated")

NET = "network_QBX."


def bus(name):
    return NET + name


# Bus base slots of the network solution: V[1..3] then I[1..3].
BUSES = {
    "FIMRAS3": 1507, "GORPAS3": 1519, "MURVES3": 1531, "N_KELS3": 1543, "ZAVUNS3": 1555,
    "T_GILS3": 1567, "BEVROS3": 1579, "KUVRAS3": 1591, "WOPMAS3": 1603, "KFN__S3": 1615,
    "MIRTOKS3": 1627, "DOLVEKS3": 1639, "PELDUS3": 1651, "M_OKUS3": 1663, "DWEKAS3": 1675,
    "HESPOS3": 1687, "VELTUS3": 1699, "GURTES3": 1711, "NOLKAS3": 1723, "K_NAVU": 1735,
    "R_VEMS3": 1747, "TIRKOS3": 1759,
}

# Pin voltages of the two voltage-controlled machines.
CONTROLLED = {"fIMRAS3.TAC_SM": 2267, "hESPOS3.HESPSC_SM": 2800}

# Load pin currents: six slots (re/im per phase) or, for the mixed ones,
# the three real parts.
PIN = {"zAVUNS3.ZAVUND": 1884, "kUVRAS3.KUVRAD": 2044, "kFN__S3.KFN__D": 2091,
       "n_KELS3.N_KELD": 2781}
PIN_REAL = {"fIMRAS3.FIMRASD": 2251, "hESPOS3.HESPOD": 2883}
# Machine pin currents n.I[1, 1].
MACHINE_CURRENT = {"zAVUNS3.VURDELI_SM": 1837, "kUVRAS3.KUVRASC_SM": 1997,
                   "kFN__S3.KFNSC_SM": 2122, "n_KELS3.N_KELSC_SM": 2734}


def clip(text):
    """Expression texts longer than 400 characters are kept as 397 + '...'."""
    return text[:397] + "..." if len(text) > 400 else text


# The rotation constants, as written in the one place they are defined (the
# forms' header): the texts show the values the forms compute with.
FORMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oskarilbusforms.h")
ROTATION = ("phase2Half", "phase2Root", "phase3Half", "phase3Root", "sequenceThird")


# name -> the place of its line in the header
ROTATION_AT = {}


def rotation_constants():
    found = {}
    with open(FORMS) as f:
        for number, line in enumerate(f, 1):
            m = re.match(r"constexpr double (\w+) = (.*)", line.rstrip("\n"))
            if m and m.group(1) in ROTATION:
                if not re.fullmatch(r"[0-9.]+;", m.group(2)):
                    raise data.DataError(data.place(FORMS, number), "not a constant without sign or exponent: %s"
                                         % m.group(2))
                found[m.group(1)] = m.group(2)[:-1]
                ROTATION_AT[m.group(1)] = data.place(FORMS, number)
    missing = [n for n in ROTATION if n not in found]
    if missing:
        # where the others are given (the header's start if none is)
        at = next(iter(ROTATION_AT.values()), data.place(FORMS, 1))
        raise data.DataError(at, "no constexpr double %s" % ", ".join(missing))
    return [found[n] for n in ROTATION]


H2, R2, H3, R3, THIRD = rotation_constants()
ROTATION_NAMES = dict(zip(ROTATION, ("H2", "R2", "H3", "R3", "THIRD")))


def part(name, k, p):
    return "%s[%d, 1].%s" % (name, k, p)


def real_text(n):
    return (part(n, 1, "re") + "+(-" + H2 + ")*" + part(n, 2, "re") +
            "-" + R2 + "*" + part(n, 2, "im") + "+" + R3 + "*" +
            part(n, 3, "im") + "-" + H3 + "*" + part(n, 3, "re"))


def imag_text(n):
    return (part(n, 1, "im") + "+" + R2 + "*" + part(n, 2, "re") +
            "-" + H2 + "*" + part(n, 2, "im") + "+(-" + H3 + ")*" +
            part(n, 3, "im") + "-" + R3 + "*" + part(n, 3, "re"))


def phase_magnitude_text(v):
    return part(v, 1, "re") + "^2+" + part(v, 1, "im") + "^2"


def sequence_magnitude_text(v):
    return clip("(" + THIRD + "*(" + real_text(v) + "))^2+(" + THIRD + "*(" +
                imag_text(v) + "))^2")


def angle_text(v):
    return "Modelica.Math.atan3(%s, %s, 0)" % (part(v, 1, "im"), part(v, 1, "re"))


def current_factor(kind, load, node):
    if kind == "pin":
        return real_text(load + ".p.I")
    if kind == "node":
        return (H2 + "*" + part(node, 2, "re") + "+" + R2 + "*" +
                part(node, 2, "im") + "-" + part(node, 1, "re") + "+" + H3 + "*" +
                part(node, 3, "re") + "-" + R3 + "*" + part(node, 3, "im"))
    lpin = load + ".p.I"
    return (part(lpin, 1, "re") + "+" + R2 + "*" + part(node, 2, "im") +
            "-" + H2 + "*" + part(lpin, 2, "re") + "+(-" + R3 + ")*" +
            part(node, 3, "im") + "-" + H3 + "*" + part(lpin, 3, "re"))


def impedance_texts(kind, load, busname):
    v = bus(busname) + ".V"
    f = current_factor(kind, load, bus(busname) + ".I")
    # The rest of each expression follows the second factor, which the cut
    # always falls into: it is never stored.
    texts = ["(" + real_text(v) + ")*(" + f, "(" + imag_text(v) + ")*(" + f,
             "(" + f + ")*(" + f]
    for t in texts:
        if not (len(t) > 400 and t.rfind(")*(") < 397):
            # longer constants push the second factor out of what the
            # message keeps
            name = max(ROTATION, key=lambda n: len(globals()[ROTATION_NAMES[n]]))
            raise data.DataError(ROTATION_AT[name], "with %s written in %d characters the cut of a sequence "
                                 "impedance's text falls before its second factor"
                                 % (name, len(globals()[ROTATION_NAMES[name]])))
    return [clip(t) for t in texts]


def c_string(text):
    assert '"' not in text and "\\" not in text
    return '"%s"' % text


def call(function, args, strings):
    head = "    %s(%s," % (function, ", ".join(args))
    lines = [head]
    for i, s in enumerate(strings):
        lines.append("        %s%s" % (c_string(s), ");" if i == len(strings) - 1 else ","))
    return "\n".join(lines)


# Quantity groups: (form, written slot, component) with the form's inputs.
def controlled_group(machine, out):
    v = machine + ".pV_bus.p.V"
    return ("    // %s (voltage-controlled machine)\n" % machine +
            call("controlledMachineGroup", ["w", "dp", str(out), "&w[%d]" % CONTROLLED[machine]],
                 [phase_magnitude_text(v), angle_text(v)]), 4)


def load_group(busname, load, kind, out):
    b = BUSES[busname]
    v = bus(busname) + ".V"
    texts = [sequence_magnitude_text(v), angle_text(v)]
    comment = "    // %s with the load %s (%s current)\n" % (bus(busname), load, kind)
    if kind == "pin":
        code = call("loadBusGroupPin", ["w", "dp", str(out), "&w[%d]" % b, "&w[%d]" % PIN[load]],
                    texts)
    elif kind == "node":
        code = call("loadBusGroupNode", ["w", "dp", str(out), "&w[%d]" % b, "&w[%d]" % (b + 6)],
                    texts)
    else:
        code = call("loadBusGroupMixed", ["w", "dp", str(out), "&w[%d]" % b,
                                          "&w[%d]" % PIN_REAL[load], "&w[%d]" % (b + 7)], texts)
    return (comment + code, 4)


def machine_group(busname, machine, kind, out):
    b = BUSES[busname]
    v = bus(busname) + ".V"
    texts = [phase_magnitude_text(v), angle_text(v)]
    comment = "    // %s with the machine %s (%s current)\n" % (bus(busname), machine, kind)
    if kind == "machine":
        code = call("machineBusGroupMachine", ["w", "dp", str(out), "&w[%d]" % b,
                                               "&w[%d]" % MACHINE_CURRENT[machine]], texts)
    else:
        code = call("machineBusGroupNode", ["w", "dp", str(out), "&w[%d]" % b,
                                            "&w[%d]" % (b + 6)], texts)
    return (comment + code, 4)


def impedance(load, busname, kind, out):
    b = BUSES[busname]
    if kind == "pin":
        p = PIN[load]
        currents = ["rotatedSumRe(&w[%d])" % p, "rotatedSumIm(&w[%d])" % p]
    elif kind == "node":
        currents = ["negatedNodeSumRe(&w[%d])" % (b + 6), "negatedNodeSumIm(&w[%d])" % (b + 6)]
    else:
        l = PIN_REAL[load]
        currents = ["mixedSumRe(&w[%d], &w[%d])" % (l, b + 6),
                    "mixedSumIm(&w[%d], &w[%d])" % (l, b + 6)]
    args = ["w", str(out), "rotatedSumRe(&w[%d])" % b, "rotatedSumIm(&w[%d])" % b] + currents
    return ("    // %s at %s (%s currents)\n" % (load, bus(busname), kind) +
            call("sequenceImpedance", args, impedance_texts(kind, load, busname)), 2)


def copy(machine, source, out):
    return ("    // %s: its three phase voltages\n" % machine +
            "    voltageCopy(w, %d, %d);" % (out, source), 6)


FIRST_BLOCK = [controlled_group("fIMRAS3.TAC_SM", 2280)]

SECOND_BLOCK = [
    load_group("T_GILS3", "t_GILS3.T_GILD", "node", 1804),
    machine_group("ZAVUNS3", "zAVUNS3.VURDELI_SM", "machine", 1826),
    load_group("ZAVUNS3", "zAVUNS3.ZAVUND", "pin", 1876),
    load_group("WOPMAS3", "wOPMAS3.WOPMAD", "node", 1923),
    load_group("BEVROS3", "bEVROS3.BEVROD", "node", 1964),
    machine_group("KUVRAS3", "kUVRAS3.KUVRASC_SM", "machine", 1986),
    load_group("KUVRAS3", "kUVRAS3.KUVRAD", "pin", 2036),
    load_group("KFN__S3", "kFN__S3.KFN__D", "pin", 2083),
    machine_group("KFN__S3", "kFN__S3.KFNSC_SM", "machine", 2111),
    load_group("MIRTOKS3", "mIRTOKS3.MIRTOKD", "node", 2161),
    load_group("DOLVEKS3", "dOLVEKS3.DOLVEKD", "node", 2202),
    load_group("FIMRAS3", "fIMRAS3.FIMRASD", "mixed", 2243),
]

THIRD_BLOCK = [
    controlled_group("fIMRAS3.TAC_SM", 2280),
    load_group("GORPAS3", "gORPAS3.GORPAD", "node", 2342),
    load_group("MURVES3", "mURVES3.MURVED", "node", 2383),
    load_group("GURTES3", "gURTES3.GURTED", "node", 2424),
    load_group("R_VEMS3", "r_VEMS3.R_VEMD", "node", 2465),
    load_group("TIRKOS3", "tIRKOS3.TIRKOD", "node", 2506),
    machine_group("K_NAVU", "k_NAVUS3.K_NAVU_SM", "node", 2528),
    load_group("VELTUS3", "vELTUS3.VELTUD", "node", 2572),
    load_group("DWEKAS3", "dWEKAS3.DWEKAD", "node", 2613),
    load_group("M_OKUS3", "m_OKUS3.M_OKUD", "node", 2654),
    machine_group("NOLKAS3", "nOLKAS3.NOLAKSC_SM", "node", 2676),
    machine_group("N_KELS3", "n_KELS3.N_KELSC_SM", "machine", 2723),
    load_group("N_KELS3", "n_KELS3.N_KELD", "pin", 2773),
]

TAIL = [
    controlled_group("hESPOS3.HESPSC_SM", 2813),
    load_group("HESPOS3", "hESPOS3.HESPOD", "mixed", 2875),
    machine_group("PELDUS3", "pELDUS3.PELDSC_SM", "node", 2900),
    impedance("t_GILS3.T_GILD", "T_GILS3", "node", 1808),
    copy("zAVUNS3.VURDELI_SM", BUSES["ZAVUNS3"], 1830),
    impedance("zAVUNS3.ZAVUND", "ZAVUNS3", "pin", 1880),
    impedance("wOPMAS3.WOPMAD", "WOPMAS3", "node", 1927),
    impedance("bEVROS3.BEVROD", "BEVROS3", "node", 1968),
    copy("kUVRAS3.KUVRASC_SM", BUSES["KUVRAS3"], 1990),
    impedance("kUVRAS3.KUVRAD", "KUVRAS3", "pin", 2040),
    impedance("kFN__S3.KFN__D", "KFN__S3", "pin", 2087),
    copy("kFN__S3.KFNSC_SM", BUSES["KFN__S3"], 2115),
    impedance("mIRTOKS3.MIRTOKD", "MIRTOKS3", "node", 2165),
    impedance("dOLVEKS3.DOLVEKD", "DOLVEKS3", "node", 2206),
    impedance("fIMRAS3.FIMRASD", "FIMRAS3", "mixed", 2247),
    copy("fIMRAS3.TAC_SM", CONTROLLED["fIMRAS3.TAC_SM"], 2284),
    impedance("gORPAS3.GORPAD", "GORPAS3", "node", 2346),
    impedance("mURVES3.MURVED", "MURVES3", "node", 2387),
    impedance("gURTES3.GURTED", "GURTES3", "node", 2428),
    impedance("r_VEMS3.R_VEMD", "R_VEMS3", "node", 2469),
    impedance("tIRKOS3.TIRKOD", "TIRKOS3", "node", 2510),
    copy("k_NAVUS3.K_NAVU_SM", BUSES["K_NAVU"], 2532),
    impedance("vELTUS3.VELTUD", "VELTUS3", "node", 2576),
    impedance("dWEKAS3.DWEKAD", "DWEKAS3", "node", 2617),
    impedance("m_OKUS3.M_OKUD", "M_OKUS3", "node", 2658),
    copy("nOLKAS3.NOLAKSC_SM", BUSES["NOLKAS3"], 2680),
    copy("n_KELS3.N_KELSC_SM", BUSES["N_KELS3"], 2727),
    impedance("n_KELS3.N_KELD", "N_KELS3", "pin", 2777),
    copy("hESPOS3.HESPSC_SM", CONTROLLED["hESPOS3.HESPSC_SM"], 2817),
    impedance("hESPOS3.HESPOD", "HESPOS3", "mixed", 2879),
    copy("pELDUS3.PELDSC_SM", BUSES["PELDUS3"], 2904),
]


def check_examples():
    """The texts that the model's documentation quotes, made with the
    rotation constants the quotes show; with other constants in the header
    the quotes no longer apply."""
    if [H2, R2, H3, R3, THIRD] != ["0.4999999999999998", "0.8660254037844387", "0.5000000000000003",
                                   "0.8660254037844384", "0.3333333333333333"]:
        return
    assert phase_magnitude_text("fIMRAS3.TAC_SM.pV_bus.p.V") == (
        "fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].re^2+fIMRAS3.TAC_SM.pV_bus.p.V[1, 1].im^2")
    assert sequence_magnitude_text("network_QBX.GORPAS3.V") == (
        "(0.3333333333333333*(network_QBX.GORPAS3.V[1, 1].re+(-0.4999999999999998)*network_QBX."
        "GORPAS3.V[2, 1].re-0.8660254037844387*network_QBX.GORPAS3.V[2, 1].im+0.8660254037844384*"
        "network_QBX.GORPAS3.V[3, 1].im-0.5000000000000003*network_QBX.GORPAS3.V[3, 1].re))^2+"
        "(0.3333333333333333*(network_QBX.GORPAS3.V[1, 1].im+0.8660254037844387*network_QBX."
        "GORPAS3.V[2, 1].re-0.4999999999999998*network_QBX.GORPA...")
    assert angle_text("network_QBX.GORPAS3.V") == (
        "Modelica.Math.atan3(network_QBX.GORPAS3.V[1, 1].im, network_QBX.GORPAS3.V[1, 1].re, 0)")
    assert impedance_texts("node", "mIRTOKS3.MIRTOKD", "MIRTOKS3")[0] == (
        "(network_QBX.MIRTOKS3.V[1, 1].re+(-0.4999999999999998)*network_QBX.MIRTOKS3.V[2, 1].re"
        "-0.8660254037844387*network_QBX.MIRTOKS3.V[2, 1].im+0.8660254037844384*network_QBX."
        "MIRTOKS3.V[3, 1].im-0.5000000000000003*network_QBX.MIRTOKS3.V[3, 1].re)*"
        "(0.4999999999999998*network_QBX.MIRTOKS3.I[2, 1].re+0.8660254037844387*network_QBX."
        "MIRTOKS3.I[2, 1].im-network_QBX.MIRTOKS3.I[1, 1].re+0.5000000000000003*ne...")
    assert impedance_texts("pin", "zAVUNS3.ZAVUND", "ZAVUNS3")[2] == (
        "(zAVUNS3.ZAVUND.p.I[1, 1].re+(-0.4999999999999998)*zAVUNS3.ZAVUND.p.I[2, 1].re"
        "-0.8660254037844387*zAVUNS3.ZAVUND.p.I[2, 1].im+0.8660254037844384*zAVUNS3.ZAVUND.p."
        "I[3, 1].im-0.5000000000000003*zAVUNS3.ZAVUND.p.I[3, 1].re)*(zAVUNS3.ZAVUND.p.I[1, 1].re"
        "+(-0.4999999999999998)*zAVUNS3.ZAVUND.p.I[2, 1].re-0.8660254037844387*zAVUNS3.ZAVUND.p."
        "I[2, 1].im+0.8660254037844384*zAVUNS3.ZAVUND.p.I[3, 1].im-0.5...")
    assert impedance_texts("mixed", "hESPOS3.HESPOD", "HESPOS3")[2] == (
        "(hESPOS3.HESPOD.p.I[1, 1].re+0.8660254037844387*network_QBX.HESPOS3.I[2, 1].im"
        "-0.4999999999999998*hESPOS3.HESPOD.p.I[2, 1].re+(-0.8660254037844384)*network_QBX."
        "HESPOS3.I[3, 1].im-0.5000000000000003*hESPOS3.HESPOD.p.I[3, 1].re)*(hESPOS3.HESPOD.p."
        "I[1, 1].re+0.8660254037844387*network_QBX.HESPOS3.I[2, 1].im-0.4999999999999998*"
        "hESPOS3.HESPOD.p.I[2, 1].re+(-0.8660254037844384)*network_QBX.HESPOS3.I[...")


def body(steps, count):
    assert sum(n for _, n in steps) == count, (sum(n for _, n in steps), count)
    return "\n".join(code for code, _ in steps)


def section(name, steps, count):
    return ("void %s(OSKARIL_BLOCK_PARAMETERS) {\n" % name +
            "    OSKARIL_UNUSED_BLOCK_ARGUMENTS;\n"
            "    if (*QiErr == 0 && sectionActive) %sEquations(w, dp);\n" % name +
            "    if (errorStatus != 0) *QiErr = errorStatus;\n}\n")


def equations(name, steps, count):
    return ("// %d assignments.\nstatic void %sEquations(double* w, const double* dp) {\n" %
            (count, name) + body(steps, count) + "\n}\n")


HEADER = """// Generated by generate_busquantities.py: %s
#include "dsmodel.h"
#include "oskaril.h"
#include "oskarilbusforms.h"

"""

TAIL_PROTOCOL = r"""
// Runs at the end of every evaluation: the equations while the
// initialization section is open, then the end-of-evaluation protocol
// (closing of an initial evaluation, end of a homotopy, request levels).
void oskarilInitializationTail(OSKARIL_BLOCK_PARAMETERS) {
    if (*QiErr == 0) {
        if (sectionActive) oskarilInitializationTailEquations(w, dp);
        if ((sectionActive = guardStart())) {
            *levelDone = 0;
            initialCall = 0;
            preValueUpdate(time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z,
                           timeEvents, simulationInfo, sp, 2, initialCall, eventActive,
                           inlineStepFlag(simulationInfo, *request));
            initialCall = 1;
            if (eventState != 0) {
                // An initial evaluation within an event pass ends here,
                // without the levels.
                eventState = 0;
                goto exitCopy;
            }
            if (homotopyActive) {
                if (homotopyLambda < 1.0) {
                    // Ask the driver for the next homotopy step.
                    if (errorStatus == 0) errorStatus = -996;
                    goto exitCopy;
                }
                homotopyActive = 0;
                homotopyLambda = 1.0;
            }
        }
        // The request levels hold no equations in this model.
        for (int32_t level = 1; level <= 3; ++level)
            if ((sectionActive = guardLevel(level, *request, *levelDone))) *levelDone = level;
        sectionActive = 1;
        preValueUpdate(time, x, reserved5, u, dp, reserved8, reserved9, xd, y, w, z, timeEvents,
                       simulationInfo, sp, 1, initialCall, eventActive,
                       inlineStepFlag(simulationInfo, *request));
        resetTemporaries();
    }
exitCopy:
    if (errorStatus != 0) *QiErr = errorStatus;
}
"""


def main():
    check_examples()
    blocks = [("oskarilBusQuantitiesTac", FIRST_BLOCK, 4),
              ("oskarilBusQuantities1", SECOND_BLOCK, 48),
              ("oskarilBusQuantities2", THIRD_BLOCK, 52)]
    with oskarilfiles.opened(os.path.join(GENERATED, "oskarilbusquantities.cpp"), __file__) as out:
        out.write(HEADER % "the bus voltage magnitudes, angles\n"
                  "// and powers of the Oskaril grid model's loads and machines (sections 10, 20\n"
                  "// and 23 of the sequence).")
        for name, steps, count in blocks:
            out.write(equations(name, steps, count) + "\n")
            out.write(section(name, steps, count) + "\n")
    with oskarilfiles.opened(os.path.join(GENERATED, "oskariltail.cpp"), __file__) as out:
        out.write(HEADER % "the initialization tail of the\n"
                  "// Oskaril grid model (section 26 of the sequence): the last quantity groups,\n"
                  "// the positive-sequence impedances of the loads, the machine voltage copies\n"
                  "// and the end of every evaluation.")
        out.write(equations("oskarilInitializationTail", TAIL, 104))
        out.write(TAIL_PROTOCOL)


if __name__ == "__main__":
    main()
