#!/usr/bin/env python3
"""cross_machine.py <checkout> <deliverable> <fmu> <64-bit host> [<32-bit host>]

One deliverable's runs through our host at several output intervals and
tolerances, each run three ways that must give the same bytes: the 64-bit
host as it is, the 64-bit host with glibc's AVX2 and FMA forms switched
off (GLIBC_TUNABLES, as on a processor without them), and, for the 32-bit
deliverables given a 32-bit host, that host with the FMU's linux32 binary.
The deliverables compute with their own elementary functions (mathlib/), so
neither the processor nor the word size may change a bit. Prints the first
differing row of a run that differs."""
import os
import subprocess
import sys
import tempfile

PELMAREST = ["--start-value", "pQ_Load.var_time_deltaPQ=5", "--output-variables",
             "Generator_ex3.w,Generator_ex3.theta,Generator_ex3.Eqp,regulation_vitesse.limIntegrator.y"]
# Options of each run (input files relative to the checkout).
CASES = {
    "Trevanet": [
        ["--output-interval", "0.001", "--tolerance", "1e-6"],
        ["--output-interval", "0.01", "--tolerance", "1e-4"],
        ["--interface-type", "me", "--output-interval", "0.002", "--tolerance", "1e-6"],
    ],
    "Quintarel": [
        ["--input-file", "deliverables/quintarel/main-job-inputs.csv", "--output-interval", "0.001"],
        ["--input-file", "deliverables/quintarel/main-job-inputs.csv", "--output-interval", "0.01",
         "--tolerance", "1e-4"],
    ],
    "Brelmoor": [
        ["--input-file", "deliverables/brelmoor/main-job-inputs.csv", "--output-interval", "0.05"],
        ["--input-file", "deliverables/brelmoor/main-job-inputs.csv", "--output-interval", "0.01",
         "--tolerance", "1e-8"],
    ],
    "Pelmarest_cs": [
        ["--stop-time", "5", "--output-interval", "0.001"] + PELMAREST,
        ["--stop-time", "20", "--output-interval", "0.1", "--tolerance", "1e-7"] + PELMAREST,
    ],
    "Pelmarest_me": [
        ["--stop-time", "20", "--output-interval", "0.01", "--tolerance", "1e-4"] + PELMAREST,
        ["--stop-time", "5", "--output-interval", "0.001", "--tolerance", "1e-7"] + PELMAREST,
    ],
    "Oskaril": [
        ["--stop-time", "1", "--output-interval", "0.1"],
        ["--stop-time", "1", "--output-interval", "0.01", "--tolerance", "1e-6"],
    ],
}


def run(host, fmu, options, output, checkout, tunables):
    env = dict(os.environ)
    if tunables:
        env["GLIBC_TUNABLES"] = "glibc.cpu.hwcaps=-AVX2,-FMA"
    result = subprocess.run([host, fmu, "--output-file", output] + options, cwd=checkout, env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("%s %s failed (%d): %s" % (host, " ".join(options), result.returncode,
                                                      (result.stdout + result.stderr).strip()[-400:]))
    with open(output, "rb") as f:
        return f.read()


def first_difference(a, b):
    la, lb = a.splitlines(), b.splitlines()
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return "row %d: %s\n        against %s" % (i, x.decode(), y.decode())
    return "%d rows against %d" % (len(la), len(lb))


def main():
    checkout, name, fmu, host64 = sys.argv[1:5]
    host32 = sys.argv[5] if len(sys.argv) > 5 else ""
    faults = 0
    with tempfile.TemporaryDirectory() as work:
        for k, options in enumerate(CASES[name]):
            ways = [("64-bit", host64, False), ("64-bit without AVX2 and FMA", host64, True)]
            if host32:
                ways.append(("32-bit", host32, False))
            results = []
            for w, (label, host, tunables) in enumerate(ways):
                output = os.path.join(work, "%d-%d.csv" % (k, w))
                results.append(run(host, fmu, options, output, checkout, tunables))
            rows = results[0].count(b"\n")
            for (label, _, _), result in zip(ways[1:], results[1:]):
                if result != results[0]:
                    faults += 1
                    print("%s %s: %s differs from 64-bit, %s" % (name, " ".join(options), label,
                                                                first_difference(results[0], result)))
            print("%s %s: %d rows, %s" % (name, " ".join(options), rows,
                                          " = ".join(label for label, _, _ in ways)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
