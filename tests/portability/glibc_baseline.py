#!/usr/bin/env python3
"""Checks what every binary of packed FMUs needs from the system.

    glibc_baseline.py <readelf> <highest glibc version> <fmu>...

Every binaries/<platform>/*.so must be of its platform's machine, need no
other library than libc, libm and the loader, and no symbol version other
than GLIBC_ ones up to the given version. Prints one line per binary: the
highest version it needs.
"""
import re
import subprocess
import sys
import tempfile
import zipfile

PLATFORMS = {
    # folder: (ELF class, machine, loader)
    "linux64": ("ELF64", "Advanced Micro Devices X86-64", "ld-linux-x86-64.so.2"),
    "linux32": ("ELF32", "Intel 80386", "ld-linux.so.2"),
}


def version_key(name):
    return tuple(int(part) for part in name[len("GLIBC_"):].split("."))


def readelf(tool, options, path):
    return subprocess.run([tool, "-W"] + options + [path], capture_output=True, text=True,
                          check=True).stdout


def check_binary(tool, limit, label, platform, path):
    """Faults of one binary, and the highest version it needs."""
    elf_class, machine, loader = PLATFORMS[platform]
    faults = []
    header = readelf(tool, ["-h"], path)
    found_class = re.search(r"Class:\s+(\S+)", header).group(1)
    found_machine = re.search(r"Machine:\s+(.+)", header).group(1).strip()
    if (found_class, found_machine) != (elf_class, machine):
        faults.append("is %s %s, not %s %s" % (found_class, found_machine, elf_class, machine))
    allowed = {"libc.so.6", "libm.so.6", loader}
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", readelf(tool, ["-d"], path))
    if not needed:
        faults.append("has no NEEDED entries")
    foreign = [n for n in needed if n not in allowed]
    if foreign:
        faults.append("needs libraries beyond libc, libm and the loader: " + ", ".join(foreign))
    versions = readelf(tool, ["-V"], path)
    needs = versions[versions.find(".gnu.version_r"):] if ".gnu.version_r" in versions else ""
    names = set(re.findall(r"Name: (\S+)\s+Flags", needs))
    symbols = {}
    for name, version in re.findall(r"\sUND (\S+?)@+(\S+)", readelf(tool, ["--dyn-syms"], path)):
        symbols.setdefault(version, []).append(name)
    highest = None
    for name in sorted(names):
        if not re.fullmatch(r"GLIBC_\d+(\.\d+)*", name):
            faults.append("needs version %s: %s" % (name, ", ".join(sorted(symbols.get(name, [])))))
            continue
        if highest is None or version_key(name) > version_key(highest):
            highest = name
        if version_key(name) > version_key(limit):
            faults.append("needs %s (above %s): %s"
                          % (name, limit, ", ".join(sorted(symbols.get(name, [])))))
    return ["%s %s" % (label, f) for f in faults], highest


def main():
    if len(sys.argv) < 4:
        print("usage: glibc_baseline.py <readelf> <highest glibc version> <fmu>...")
        return 2
    tool, limit, fmus = sys.argv[1], "GLIBC_" + sys.argv[2], sys.argv[3:]
    faults = []
    for fmu in fmus:
        with zipfile.ZipFile(fmu) as archive:
            members = [m for m in archive.namelist()
                       if re.fullmatch(r"binaries/[^/]+/[^/]+\.so", m)]
            if not members:
                faults.append("%s carries no binaries" % fmu)
            for member in members:
                platform = member.split("/")[1]
                label = "%s %s" % (fmu.rsplit("/", 1)[-1], member)
                if platform not in PLATFORMS:
                    faults.append("%s is for an unknown platform" % label)
                    continue
                with tempfile.NamedTemporaryFile(suffix=".so") as copy:
                    copy.write(archive.read(member))
                    copy.flush()
                    found, highest = check_binary(tool, limit, label, platform, copy.name)
                faults += found
                print("%s: needs %s" % (label, highest))
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
