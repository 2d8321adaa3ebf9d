#!/usr/bin/env python3
"""no_elementary_imports.py <objdump> <fmu>...

Every binary in every FMU (binaries/<platform>/*.so, both platforms where
an FMU carries both) must import no elementary function from the system:
each deliverable carries its own (mathlib/), so that its results do not
depend on the machine's libm. Prints each import found and fails then."""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

# sin, cos, tan, their inverses and hyperbolic forms, exp, log and their
# variants, pow, in every precision (f, l) and glibc's internal names
# (__sin_finite, __exp1, ...).
NAMES = ("sin cos tan asin acos atan atan2 sinh cosh tanh asinh acosh atanh sincos "
         "exp exp2 exp10 expm1 log log2 log10 log1p pow pow10").split()
PATTERN = re.compile(r"^_*(%s)[fl]?(_finite)?$" % "|".join(NAMES))


def imports(objdump, path):
    text = subprocess.run([objdump, "-T", path], check=True, capture_output=True, text=True).stdout
    found = []
    for line in text.splitlines():
        fields = line.split()
        # Undefined dynamic symbols: "<addr> <flags> *UND* <size> <version> <name>".
        if "*UND*" in fields and fields and PATTERN.match(fields[-1]):
            found.append(fields[-1])
    return found


def main():
    objdump, fmus = sys.argv[1], sys.argv[2:]
    if not fmus:
        print("no FMUs given")
        return 1
    faults = 0
    binaries = 0
    with tempfile.TemporaryDirectory() as work:
        for fmu in fmus:
            with zipfile.ZipFile(fmu) as archive:
                for name in archive.namelist():
                    if not (name.startswith("binaries/") and name.endswith(".so")):
                        continue
                    target = os.path.join(work, str(binaries) + ".so")
                    with open(target, "wb") as out:
                        out.write(archive.read(name))
                    binaries += 1
                    found = imports(objdump, target)
                    if found:
                        faults += 1
                        print("%s: %s imports %s" % (os.path.basename(fmu), name, ", ".join(sorted(set(found)))))
    print("%d FMUs, %d binaries, %d importing elementary functions" % (len(fmus), binaries, faults))
    return 1 if faults or binaries == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
