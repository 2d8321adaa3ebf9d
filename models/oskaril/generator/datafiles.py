"""The hand-edited data of Oskaril's generators: a statement, an entry form
or an iteration variable is given once, and a second giving stops the
generator naming the data file and both lines, before anything is read
from it."""
import os
import re

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

# What a line of a data file gives: the temporary a statement stores
# ("T[874] = ...", "t[11748] = ...", and several on a line "...; T[k] = ..."),
# a temporary of an index-only table ("18625 = 18624 − ..."), an entry form
# ("row<tab>column<tab>form") or an iteration variable ("name<tab>slot<tab>start").
STATEMENTS = re.compile(r"(?:^|;)\s*[Tt]\[(\d+)\]\s*=")
INDEX_ONLY = re.compile(r"^(\d+) = ")
ENTRY = re.compile(r"^(\d+)\t(\d+)\t")
VARIABLE = re.compile(r"^(network_QBX\.[^\t]+)\t")
KEYS = {
    STATEMENTS: lambda m: "T[%s]" % m.group(1),
    INDEX_ONLY: lambda m: "T[%s]" % m.group(1),
    ENTRY: lambda m: "entry (%s, %s)" % (m.group(1), m.group(2)),
    VARIABLE: lambda m: "iteration variable %s" % m.group(1),
}


def place(path, number):
    return "%s:%d" % (os.path.relpath(os.path.abspath(path), REPOSITORY), number)


def check_given_once(paths, pattern):
    """Stops the run where a line of one of the files gives what an earlier
    line (of the same or an earlier file) gives; comment lines ('#') and
    block names are no givings."""
    key, first = KEYS[pattern], {}
    for path in paths:
        with open(path) as f:
            for number, line in enumerate(f, 1):
                if line.startswith("#"):
                    continue
                finder = pattern.finditer(line) if pattern is STATEMENTS else [pattern.match(line)]
                for m in finder:
                    if m is None:
                        continue
                    what = key(m)
                    if what in first:
                        raise SystemExit("%s: %s is given again; it is given at %s"
                                         % (place(path, number), what, first[what]))
                    first[what] = place(path, number)


def checked(path, pattern=STATEMENTS):
    """The path of a data file whose givings are each given once."""
    check_given_once([path], pattern)
    return path
