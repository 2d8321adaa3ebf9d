#!/usr/bin/env python3
"""Says in a few lines what one run of the main job simulated and what came out.

usage: summarize-results.py MODEL.fmu RESULT.csv [fmuhost options of the run]

The first line names the model (its description from modelDescription.xml),
the interval, the interface and the input file of the run; then each output
that matters for the model with its value at the start and at the end of the
run, rounded, with the unit its description names. Discrete flags also show
when they switched. The full results stay in RESULT.csv.
"""
import csv
import math
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

# The few columns a reader looks at first, by deliverable. A model missing
# here shows its first outputs.
KEY_COLUMNS = {
    # Bus voltage magnitudes and angles along the grid: the slack source's
    # neighbourhood, a mid-grid bus and two far buses.
    "Oskaril": [
        "t_GILS3.T_GILD.U", "t_GILS3.T_GILD.teta",
        "zAVUNS3.ZAVUND.U", "zAVUNS3.ZAVUND.teta",
        "mURVES3.MURVED.U", "mURVES3.MURVED.teta",
        "hESPOS3.HESPOD.U", "hESPOS3.HESPOD.teta",
    ],
    # The machine's speed and rotor angle, and its transient EMF.
    "Pelmarest": ["Generator_ex3.w", "Generator_ex3.theta", "Generator_ex3.Eqp"],
    # Fault current through the breaker, neutral voltage, capacitive current.
    "Trevanet": ["IdisjF", "V0", "ICs"],
    # The moving boundary temperature and the heat flow it drives.
    "Brelmoor": ["T2", "Q"],
    # Measured power and voltage, and the four protection outputs.
    "Quintarel": ["zEK.multiplicateur1.PFr", "zEK.multiplicateur1.VFreff",
                  "y1", "y2", "y3", "y4"],
}
FALLBACK_COUNT = 4
# Values this small against the column's largest magnitude are rounding
# noise of a zero (e.g. -8.2e-29 where the physics gives 0).
NOISE = 1e-12
SIGNIFICANT = 4
MAX_SWITCHES = 3


def read_description(fmu):
    """The model description of an FMU archive or of an unpacked folder."""
    if zipfile.is_zipfile(fmu):
        with zipfile.ZipFile(fmu) as archive:
            return ElementTree.fromstring(archive.read("modelDescription.xml"))
    return ElementTree.parse(fmu.rstrip("/") + "/modelDescription.xml").getroot()


def read_results(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header, values = rows[0], []
    for row in rows[1:]:
        values.append([float(v) if v not in ("", "nan", "NaN") else math.nan for v in row])
    return header, values


def inputs_line(path):
    """Each input column of the run's input file with the range it sweeps."""
    try:
        header, rows = read_results(path)
    except (OSError, ValueError, IndexError) as error:
        return "  inputs: cannot read %s (%s)" % (path, error)
    ranges = []
    for k, name in enumerate(header[1:], 1):
        column = [row[k] for row in rows]
        scale = max([abs(v) for v in column] + [0.0])
        ranges.append("%s %s .. %s" % (name, rounded(min(column), scale), rounded(max(column), scale)))
    return "  inputs: " + ", ".join(ranges)


def options_of(arguments):
    """The run's fmuhost options as a dictionary (repeatable ones as lists)."""
    options, k = {}, 0
    while k < len(arguments):
        name = arguments[k]
        value = arguments[k + 1] if k + 1 < len(arguments) else ""
        if name == "--start-value":
            options.setdefault(name, []).append(value)
        else:
            options[name] = value
        k += 2
    return options


def parameter_value(description, name, options):
    for item in options.get("--start-value", []):
        key, _, value = item.partition("=")
        if key == name:
            return float(value)
    for variable in description.iter("ScalarVariable"):
        if variable.get("name") == name:
            for child in variable:
                if child.get("start") is not None:
                    return float(child.get("start"))
    return None


def unit_of(variable_description, per_unit):
    """The unit a variable's description names in its closing parentheses:
    "(A)", "(degrees)", "(V phase to neutral, or per unit)"."""
    found = re.search(r"\(([^()]*)\)\s*$", variable_description or "")
    if not found:
        return ""
    text = found.group(1)
    if ", or per unit" in text:
        return "per unit" if per_unit else text.split(", or per unit")[0]
    return text


def rounded(value, scale):
    if math.isnan(value):
        return "nan"
    if scale > 0 and abs(value) <= NOISE * scale:
        value = 0.0
    if value == 0.0:
        return "0"
    # Plain digits where they stay short (36370, 0.07829), powers of ten
    # beyond.
    magnitude = math.floor(math.log10(abs(value)))
    if -4 <= magnitude < 7:
        decimals = max(SIGNIFICANT - 1 - magnitude, 0)
        text = "%.*f" % (decimals, round(value, SIGNIFICANT - 1 - magnitude))
        return text.rstrip("0").rstrip(".") if "." in text else text
    return "%.*g" % (SIGNIFICANT, value)


def switches(times, column):
    """Times at which a 0/1 column changes, with its new value."""
    changes = []
    for k in range(1, len(column)):
        if column[k] != column[k - 1]:
            changes.append("%s at t = %s s" % (rounded(column[k], 1.0), rounded(times[k], 1.0)))
    return changes


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    fmu, results = argv[1], argv[2]
    options = options_of(argv[3:])
    description = read_description(fmu)
    model = description.get("modelName", "")
    variables = {v.get("name"): v for v in description.iter("ScalarVariable")}
    try:
        header, rows = read_results(results)
    except (OSError, ValueError, IndexError) as error:
        print("  %s: no results to summarize (%s)" % (model, error))
        return 1
    if not rows:
        print("  %s: no result rows in %s" % (model, results))
        return 1
    per_unit = bool(parameter_value(description, "unitSelector", options))
    kind = options.get("--interface-type", "")
    ending = re.search(r"_(me|cs)(\.fmu)?$", fmu.rstrip("/"))
    if not kind and ending:
        kind = ending.group(1)
    interface = {"me": "model exchange", "cs": "co-simulation"}.get(kind, "")
    what = "  %s, %s to %s s" % (description.get("description", model),
                                 rounded(rows[0][0], 1.0), rounded(rows[-1][0], 1.0))
    if interface:
        what += ", " + interface
    if "--input-file" in options:
        what += ", inputs from " + options["--input-file"]
    print(what)
    if "--input-file" in options:
        print(inputs_line(options["--input-file"]))

    # The deliverable's name is the archive's (FMI 1.0 deliverables pack
    # <name>_me.fmu and <name>_cs.fmu).
    model = re.sub(r"(_me|_cs)?(\.fmu)?$", "", os.path.basename(fmu.rstrip("/")))
    wanted = KEY_COLUMNS.get(model)
    if wanted is None:
        wanted = header[1:1 + FALLBACK_COUNT]
    wanted = [name for name in wanted if name in header]
    width = max([len(name) for name in wanted] + [1])
    times = [row[0] for row in rows]
    for name in wanted:
        column = [row[header.index(name)] for row in rows]
        finite = [abs(v) for v in column if not math.isnan(v)]
        scale = max(finite) if finite else 0.0
        variable = variables.get(name)
        unit = unit_of(variable.get("description") if variable is not None else "", per_unit)
        line = "  %-*s  start %s, end %s" % (width, name, rounded(column[0], scale),
                                             rounded(column[-1], scale))
        if unit:
            line += " " + unit
        discrete = variable is not None and variable.get("variability") == "discrete"
        if discrete and set(column) <= {0.0, 1.0}:
            changes = switches(times, column)
            if changes:
                shown = changes[:MAX_SWITCHES]
                if len(changes) > MAX_SWITCHES:
                    shown.append("%d more" % (len(changes) - MAX_SWITCHES))
                line += "; turns " + ", ".join(shown)
        elif finite:
            # Say where the run went beyond its end points.
            low, high = min(column), max(column)
            shown = {rounded(column[0], scale), rounded(column[-1], scale)}
            if rounded(low, scale) not in shown or rounded(high, scale) not in shown:
                line += " (between %s and %s)" % (rounded(low, scale), rounded(high, scale))
        print(line)
    missing = [name for name in KEY_COLUMNS.get(model, []) if name not in header]
    if missing:
        print("  (not in the results: %s)" % ", ".join(missing))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
