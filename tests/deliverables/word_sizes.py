#!/usr/bin/env python3
"""Runs one FMU through the 64-bit and the 32-bit host and compares the CSVs.

usage: word_sizes.py HOST64 FMU64 HOST32 FMU32 TOLERANCE [host options...]
TOLERANCE 0 asks for identical text; otherwise every value must agree to
TOLERANCE relative to the largest magnitude of its column.
"""
import csv
import subprocess
import sys
import tempfile


def run(host, fmu, options, folder, tag):
    out = f"{folder}/{tag}.csv"
    subprocess.run([host, fmu, "--output-file", out] + options, check=True,
                   stdout=subprocess.DEVNULL)
    with open(out, newline="") as f:
        return f.read()


def main():
    host64, fmu64, host32, fmu32, tolerance = sys.argv[1:6]
    options = sys.argv[6:]
    tolerance = float(tolerance)
    with tempfile.TemporaryDirectory() as folder:
        text64 = run(host64, fmu64, options, folder, "run64")
        text32 = run(host32, fmu32, options, folder, "run32")
    if tolerance == 0.0:
        if text64 != text32:
            sys.exit("the two word sizes give different results")
        return
    rows64 = list(csv.reader(text64.splitlines()))
    rows32 = list(csv.reader(text32.splitlines()))
    if rows64[0] != rows32[0] or len(rows64) != len(rows32):
        sys.exit("the two runs have different columns or rows")
    values64 = [[float(v) for v in row] for row in rows64[1:]]
    values32 = [[float(v) for v in row] for row in rows32[1:]]
    for column, name in enumerate(rows64[0]):
        scale = max(1.0, max(abs(row[column]) for row in values64))
        worst = max(abs(a[column] - b[column]) for a, b in zip(values64, values32))
        if worst > tolerance * scale:
            sys.exit(f"{name}: the word sizes differ by {worst:g} (scale {scale:g})")


if __name__ == "__main__":
    main()
