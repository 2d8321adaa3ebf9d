#!/usr/bin/env python3
"""Runs one deliverable's fixed co-simulation in the 64-bit and the 32-bit
tree (wordsize_run of each) and asks for bit-identical values.

usage: compare_runs.py MODEL RUN64 LIBRARY64 RUN32 LIBRARY32 MODEL_DESCRIPTION
On a difference it names, per Real variable, the largest absolute and
relative difference over all points and fails.
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def run(program, model, library, description):
    done = subprocess.run([program, model, library, description], check=True,
                          stdout=subprocess.PIPE, text=True)
    rows = {}
    for line in done.stdout.splitlines():
        point, reference, value = line.split()
        rows[(int(point), int(reference))] = value
    return rows


def real_names(description):
    names = {}
    for variable in ElementTree.parse(description).getroot().iter("ScalarVariable"):
        if variable.find("Real") is not None:
            names.setdefault(int(variable.get("valueReference")), variable.get("name"))
    return names


def main():
    model, run64, library64, run32, library32, description = sys.argv[1:7]
    rows64 = run(run64, model, library64, description)
    rows32 = run(run32, model, library32, description)
    if not rows64 or rows64.keys() != rows32.keys():
        sys.exit(f"{model}: the two runs have different points or variables")
    worst = {}
    for key, text64 in rows64.items():
        if text64 == rows32[key]:
            continue
        a, b = float.fromhex(text64), float.fromhex(rows32[key])
        difference = abs(a - b)
        relative = difference / max(abs(a), abs(b)) if max(abs(a), abs(b)) > 0 else 0.0
        old = worst.get(key[1], (0.0, 0.0))
        worst[key[1]] = (max(old[0], difference), max(old[1], relative))
    if worst:
        names = real_names(description)
        for reference, (difference, relative) in sorted(worst.items(), key=lambda w: -w[1][1]):
            print(f"{model}: {names.get(reference, reference)} differs by up to {difference:g} "
                  f"(relative {relative:g})")
        sys.exit(f"{model}: {len(worst)} of {len({k[1] for k in rows64})} Real variables "
                 "differ between the word sizes")
    points = len({k[0] for k in rows64})
    print(f"{model}: {len(rows64)} values at {points} points bit-identical")


if __name__ == "__main__":
    main()
