#!/usr/bin/env python3
"""Edits one data row of each Oskaril generator family in a scratch copy of
the models, runs that family's generator there and checks that exactly the
generated lines that depend on the row change (the stores of the temporaries
named in the case, in the C++ files and the tables), or that the generator
stops with a message naming the data file and line.

Usage: oskaril_data_edit_check.py SOURCE_TREE SCRATCH"""
import difflib
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# A store of a temporary, a slot or a Jacobian entry; a table row of a temporary.
STORE = re.compile(r"^\s*(?:if \(\w+\) )?((?:T|w|jac)\[[^\]]+\]) = ")
ROW = re.compile(r"^(\d+)\t")


def changed_keys(before, after):
    """What the changed lines of a generated file store ("T[k]", "w[k]",
    "jac[i + 354 * j]"; a table row names its temporary), the line itself
    where it stores nothing."""
    keys = set()
    for line in difflib.ndiff(before, after):
        if line[:2] not in ("- ", "+ "):
            continue
        text = line[2:]
        store, row = STORE.match(text), ROW.match(text)
        keys.add(store.group(1) if store else "T[%s]" % row.group(1) if row else text)
    return keys


def lines_of(path):
    with open(path) as f:
        return f.read().split("\n")


def unescaped(cell):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n"}.get(m.group(1), m.group(1)), cell)


def read_cases(path):
    """(case, generator, data file, text, replacement, dependants or the
    stop message) of every row of the table of cases."""
    cases = []
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
    for line in lines[1:]:
        name, generator, data, old, new, follows = [unescaped(cell) for cell in line.split("\t")]
        if follows.startswith("stops: "):
            expected = follows[len("stops: "):] + "\n"
        else:
            expected = {}
            for part in follows.split("; "):
                generated, stores = part.split(": ")
                expected["oskaril/generated/" + generated] = stores.split(", ")
        cases.append((name, generator, data, old, new, expected))
    return cases


def run_case(source, scratch, case):
    name, generator, data, old, new, expected = case
    models = os.path.join(scratch, "models")
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(os.path.join(source, "models"), models,
                    ignore=shutil.ignore_patterns("__pycache__"))
    path = os.path.join(models, data)
    text = "".join(open(path).readlines())
    if text.count(old) != 1:
        return ["%s: %r stands %d times in %s" % (name, old, text.count(old), data)]
    with open(path, "w") as f:
        f.write(text.replace(old, new))
    run = subprocess.run([sys.executable, os.path.basename(generator)],
                         cwd=os.path.join(models, os.path.dirname(generator)),
                         capture_output=True, text=True)
    if isinstance(expected, str):
        # The generator must stop, the end of what it says naming the place.
        if run.returncode == 0:
            return ["%s: the generator did not stop" % name]
        if not run.stderr.endswith(expected):
            return ["%s: the generator stopped without %r: %s" % (name, expected, run.stderr.strip()[-400:])]
        return []
    if run.returncode != 0:
        return ["%s: the generator failed: %s" % (name, run.stderr.strip()[-400:])]
    problems = []
    seen = {}
    for top, _, files in os.walk(models):
        for file in files:
            after = os.path.join(top, file)
            relative = os.path.relpath(after, models)
            before = os.path.join(source, "models", relative)
            if relative == data or "__pycache__" in relative or not os.path.exists(before):
                continue
            a, b = lines_of(before), lines_of(after)
            if a != b:
                seen[relative] = changed_keys(a, b)
    for relative in sorted(set(seen) | set(expected)):
        got, want = seen.get(relative, set()), set(expected.get(relative, ()))
        if got != want:
            problems.append("%s: %s changed %s, its dependants are %s"
                            % (name, relative, sorted(got), sorted(want)))
    return problems


def main():
    source, scratch = sys.argv[1], sys.argv[2]
    problems = []
    for case in read_cases(os.path.join(HERE, "oskaril_edit_cases.tsv")):
        found = run_case(source, scratch, case)
        print("%s: %s" % (case[0], "; ".join(found) if found else "as expected"))
        problems += found
    shutil.rmtree(scratch, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
