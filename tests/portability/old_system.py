#!/usr/bin/env python3
"""Runs one packed FMU on an older system and on this machine and compares.

    old_system.py <root script> <driver source> <include folder> <build tree> <case>

The older system is a Debian 11 root (glibc 2.31) that the root script
makes once per machine. The driver (fmu_driver.c) is built inside the root
with its own compiler and run with its loader and C library; the same
source is built here and run the same way. Both runs must load the FMU's
binary, and print the same outputs and messages, byte for byte.
"""
import os
import posixpath
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

# name: (FMU in the build tree, platform folder, driver form, stop time,
#        step, tolerance (0: none), inputs "ref=value,..." or "-")
# The co-simulation of every deliverable, of the 32-bit ones from both
# folders, and Pelmarest's model exchange.
CASES = {
    "Trevanet": ("deliverables/trevanet/Trevanet.fmu", "linux64", "fmi2", 0.4, 1e-2, 1e-7, "-"),
    "Quintarel": ("deliverables/quintarel/Quintarel.fmu", "linux64", "fmi2", 2.0, 1e-2, 1e-6,
                  "83886080=100,83886081=50"),
    "Brelmoor": ("deliverables/brelmoor/Brelmoor.fmu", "linux64", "fmi2", 0.2, 1e-2, 1e-6,
                 "83886080=20,83886081=35"),
    "Oskaril.linux64": ("deliverables/oskaril/Oskaril.fmu", "linux64", "fmi2rc1", 0.03, 1e-2, 0,
                        "-"),
    "Oskaril.linux32": ("deliverables/oskaril/Oskaril.fmu", "linux32", "fmi2rc1", 0.03, 1e-2, 0,
                        "-"),
    "PelmarestCs.linux64": ("deliverables/pelmarest/Pelmarest_cs.fmu", "linux64", "fmi1cs", 0.2,
                            1e-2, 0, "-"),
    "PelmarestCs.linux32": ("deliverables/pelmarest/Pelmarest_cs.fmu", "linux32", "fmi1cs", 0.2,
                            1e-2, 0, "-"),
    "PelmarestMe.linux64": ("deliverables/pelmarest/Pelmarest_me.fmu", "linux64", "fmi1me", 0.2,
                            1e-3, 0, "-"),
    "PelmarestMe.linux32": ("deliverables/pelmarest/Pelmarest_me.fmu", "linux32", "fmi1me", 0.2,
                            1e-3, 0, "-"),
}

# The C library of each platform in the root: loader and library folders.
ROOT_RUNTIME = {
    "linux64": ("/lib64/ld-linux-x86-64.so.2", ["/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu"]),
    "linux32": ("/lib32/ld-linux.so.2", ["/lib32", "/usr/lib32"]),
}
ROOT_GLIBC = "2.31"


def fail(text):
    print("old_system: " + text)
    sys.exit(1)


def inside(root, path, depth=0):
    """The host path of path in the root, its links followed within the root."""
    if depth > 40:
        fail("too many links at " + path)
    parts = [p for p in posixpath.normpath(path).split("/") if p]
    current = "/"
    for i, part in enumerate(parts):
        candidate = posixpath.join(current, part)
        if os.path.islink(root + candidate):
            target = os.readlink(root + candidate)
            base = target if target.startswith("/") else posixpath.join(current, target)
            return inside(root, posixpath.join(base, *parts[i + 1:]), depth + 1)
        current = candidate
    return root + current


def description_facts(text):
    """GUID, model identifier, Real references, state and indicator counts."""
    top = ElementTree.fromstring(text)
    identifier = top.get("modelIdentifier")
    if identifier is None:
        for kind in ("CoSimulation", "ModelExchange"):
            element = top.find(kind)
            if element is not None:
                identifier = element.get("modelIdentifier")
                break
    refs = [v.get("valueReference") for v in top.iter("ScalarVariable")
            if v.find("Real") is not None]
    return (top.get("guid"), identifier, refs, top.get("numberOfContinuousStates", "0"),
            top.get("numberOfEventIndicators", "0"))


def run(command, what):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    result = subprocess.run(command, capture_output=True, env=env)
    if result.returncode != 0:
        fail("%s failed (status %d):\n%s%s" % (what, result.returncode,
             result.stdout.decode(errors="replace")[-3000:],
             result.stderr.decode(errors="replace")[-3000:]))
    return result


def main():
    if len(sys.argv) != 6 or sys.argv[5] not in CASES:
        fail("usage: old_system.py <root script> <driver source> <include folder> <build tree> "
             "<%s>" % "|".join(CASES))
    root_script, driver_source, include, tree, case = sys.argv[1:]
    fmu, platform, form, stop, step, tolerance, inputs = CASES[case]
    made = subprocess.run(["bash", root_script], capture_output=True, text=True)
    if made.returncode != 0:
        fail("no Debian 11 root, so no old-system run:\n" + made.stderr)
    root = made.stdout.strip().splitlines()[-1]
    fmu = os.path.join(tree, fmu)
    m32 = ["-m32"] if platform == "linux32" else []

    os.makedirs(root + "/tmp", exist_ok=True)
    work = tempfile.mkdtemp(prefix="sim-old-system-", dir=root + "/tmp")
    try:
        in_root = "/tmp/" + os.path.basename(work)
        shutil.copy(driver_source, work + "/fmu_driver.c")
        shutil.copy(os.path.join(include, "fmicallbacks.h"), work)
        flags = ["-std=c99", "-O1", "-Wall"] + m32
        run(["chroot", root, "gcc"] + flags + ["-o", in_root + "/driver-old",
             in_root + "/fmu_driver.c", "-ldl"], "building the driver in the root")
        run(["cc"] + flags + ["-I", include, "-o", work + "/driver-here", driver_source, "-ldl"],
            "building the driver here")

        with zipfile.ZipFile(fmu) as archive:
            archive.extractall(work + "/fmu")
            description = archive.read("modelDescription.xml")
        guid, identifier, refs, states, indicators = description_facts(description)
        library = "%s/fmu/binaries/%s/%s.so" % (work, platform, identifier)
        if not os.path.isfile(library):
            fail("%s has no binaries/%s/%s.so" % (fmu, platform, identifier))
        location = "file://" + work + "/fmu" + ("/resources" if form.startswith("fmi2") else "")
        arguments = [form, library, identifier, guid, location, repr(stop), repr(step),
                     repr(tolerance), ",".join(refs), inputs]
        if form == "fmi1me":
            arguments += [states, indicators]

        loader, folders = ROOT_RUNTIME[platform]
        old = run([inside(root, loader), "--library-path",
                   ":".join(inside(root, f) for f in folders), work + "/driver-old"] + arguments,
                  "the run on Debian 11")
        here = run([work + "/driver-here"] + arguments, "the run here")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    old_glibc = old.stderr.decode().strip()
    if old_glibc != "glibc " + ROOT_GLIBC:
        fail("the root's run used '%s', not glibc %s" % (old_glibc, ROOT_GLIBC))
    old_lines = old.stdout.decode().splitlines()
    here_lines = here.stdout.decode().splitlines()
    points = sum(1 for line in here_lines if line.startswith("0x"))
    if points < 2:
        fail("the run here printed %d points" % points)
    for number, (a, b) in enumerate(zip(old_lines, here_lines), 1):
        if a != b:
            fail("line %d differs:\n  Debian 11: %s\n  here:      %s" % (number, a[:500], b[:500]))
    if len(old_lines) != len(here_lines):
        fail("Debian 11 printed %d lines, here %d" % (len(old_lines), len(here_lines)))
    print("%s (%s): %d points, %d values each, identical on glibc %s and %s"
          % (case, platform, points, len(refs), ROOT_GLIBC, here.stderr.decode().strip()))


if __name__ == "__main__":
    main()
