"""The hand-edited data of Oskaril's generators: a statement, an entry form
or an iteration variable is given once, and a second giving stops the
generator naming the data file and both lines, before anything is read
from it."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "generator"))
from modelgen import data  # noqa: E402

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


# What this run has read: "T[k]", "entry (row, column)" or "iteration
# variable NAME" -> the place of the line that gives it. A temporary is given
# once, so its index names its statement, and a stop about a statement names
# the line the statement was read from through this.
GIVEN = {}


def place(path, number):
    return data.place(path, number)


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
                        raise data.DataError(place(path, number), "%s is given again; it is given at %s"
                                             % (what, first[what]))
                    first[what] = place(path, number)
                    GIVEN.setdefault(what, first[what])


def checked(path, pattern=STATEMENTS):
    """The path of a data file whose givings are each given once."""
    check_given_once([path], pattern)
    return path


def record(path):
    """Records where the lines of a data file that its generator reads in
    its own way give statements: "T[k] = ..." first, then the index-only
    form where no statement gives the temporary."""
    for pattern in (STATEMENTS, INDEX_ONLY):
        with open(path) as f:
            for number, line in enumerate(f, 1):
                if line.startswith("#"):
                    continue
                for m in (pattern.finditer(line) if pattern is STATEMENTS else [pattern.match(line)]):
                    if m is not None:
                        GIVEN.setdefault(KEYS[pattern](m), place(path, number))


def given(key, where):
    """Records where a reader that does not go through checked() read a
    statement ("T[k]") or an entry form."""
    GIVEN.setdefault(key, where)


def where(k):
    """The place of the statement of T[k], or None where no data line of
    this run gives it (a statement written out by a rule)."""
    return GIVEN.get("T[%d]" % k)


def where_missing(k):
    """The place a statement of T[k] that no line gives belongs: the line
    of the next temporary given after it (None if there is none)."""
    later = [(int(key[2:-1]), at) for key, at in GIVEN.items()
             if key.startswith("T[") and int(key[2:-1]) > k]
    return min(later)[1] if later else None


def readable(where, text, parse):
    """Stops at where if parse cannot read the statement text."""
    try:
        parse(text)
    except data.NotationError as e:
        raise data.DataError(where, str(e)) from None


def _at(where, what):
    return data.DataError(where, what) if where else ValueError(what)


def missing(k, what):
    """The stop for a missing statement of T[k]."""
    return _at(where_missing(k), what)


def stop(k, what):
    """The stop for the statement of T[k]."""
    return _at(where(k), what)


# A temporary, or an entry as "entry (row, column)", "(row, column)" or
# "row R, column C".
_NAMED = re.compile(r"\b[Tt]\[(\d+)\]|(?:\bentry )?\((\d+), (\d+)\)|\brow (\d+),? column (\d+)\b")


def _record_chain():
    """Records the statements of every link's data file: a later generator
    reads an earlier link's statements from its table, and a stop about one
    names the data line it was read from."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jacobian", "data")
    for name in sorted(os.listdir(folder)):
        if name.startswith("links_") and name.endswith(".txt"):
            record(os.path.join(folder, name))


def locate(message):
    """The place of the first statement (T[k] or t[k]) or entry form
    ("entry (row, column)") the message names that a data line this run
    read gives; for a message about a statement ("T[k] ..."), else the
    line of the links' data files that gives it. None if there is none."""
    for m in _NAMED.finditer(message):
        if m.group(1):
            key = "T[%s]" % m.group(1)
        else:
            key = "entry (%s, %s)" % ((m.group(2), m.group(3)) if m.group(2) else (m.group(4), m.group(5)))
        if key in GIVEN:
            return GIVEN[key]
    first = re.match(r"[Tt]\[(\d+)\]", message)
    if first:
        _record_chain()
        return GIVEN.get("T[%s]" % first.group(1))
    return None


_TEMPORARY = re.compile(r"\b[Tt]\[(\d+)\]")


def temporaries(text):
    """The temporaries a statement or entry text reads, in its order, each
    once."""
    seen = []
    for m in _TEMPORARY.finditer(text):
        k = int(m.group(1))
        if k not in seen:
            seen.append(k)
    return seen


# Statements a rule wrote (no data line gives them): k -> the temporaries
# the statement of T[k] reads, so that a stop about an entry that reads one
# can be followed back to the data lines it came from.
WRITTEN = {}


def written(k, reads):
    """Records what the statement of T[k] that a rule wrote reads."""
    WRITTEN.setdefault(k, [j for j in dict.fromkeys(reads)])


def statement(k):
    """T[k] and the temporaries its statement reads, where a rule of this
    run wrote or read it: what a check of its value reads."""
    return [k] + WRITTEN.get(k, [])


def behind(reads):
    """The first temporary a data line gives behind the rule-written ones in
    reads (their statements' reads, then theirs, in order), with the
    rule-written temporary it was reached through; None if there is none."""
    seen, queue = set(), [(k, k) for k in reads]
    while queue:
        k, through = queue.pop(0)
        if k in seen:
            continue
        seen.add(k)
        if where(k) and k != through:
            return k, through
        queue += [(j, through) for j in WRITTEN.get(k, ())]
    return None


class SlotBeyond(IndexError):
    """A statement read w[slot], beyond the slots a check evaluates with."""

    def __init__(self, slot):
        super().__init__("w[%d]" % slot)
        self.slot = slot


def value(k, evaluate, *args):
    """evaluate(*args), the value of the statement of T[k] in a check; a
    slot or temporary beyond the check's arrays (an edited reference) stops
    at the statement's line, or, for a statement a rule wrote, at the data
    line that reads the slot."""
    try:
        return evaluate(*args)
    except IndexError as e:
        what = "T[%d] reads a slot or temporary beyond those the check evaluates" % k
        if where(k) is None and isinstance(e, SlotBeyond):
            what = "T[%d] reads w[%d], beyond the slots the check evaluates" % (k, e.slot)
            return_at = _line_reading("w[%d]" % e.slot)
            if return_at:
                raise data.DataError(return_at, what) from None
        raise stop(k, what) from None


def _line_reading(text):
    """The place of the first line of the links' data files that holds
    text."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jacobian", "data")
    for name in sorted(os.listdir(folder)):
        if name.startswith("links_") and name.endswith(".txt"):
            with open(os.path.join(folder, name)) as f:
                for number, line in enumerate(f, 1):
                    if text in line and not line.startswith("#"):
                        return place(os.path.join(folder, name), number)
    return None


def _amid_given(k):
    """Whether a data line gives the statement before or after T[k], in the
    file where the statement of T[k] belongs."""
    at = where_missing(k)
    return at is not None and any(where(j) and where(j).split(":")[0] == at.split(":")[0] for j in (k - 1, k + 1))


def entry_stop(what, reads, entry=None):
    """The stop for an entry (or a rule's value) that disagrees with the
    model, where the check cannot tell which of the statements it reads is
    wrong: at the data line of the first of them that a data line gives
    (the entry's own statement, its head or lever, comes first in reads: a
    text, or a list of temporaries), the text naming every one it reads.
    An entry (row, column) whose form a data line gives stops at that line;
    where every statement it reads was written by a rule, at the first data
    line behind them."""
    if isinstance(reads, str):
        reads = temporaries(reads)
    reads = [k for k in dict.fromkeys(reads)]
    at = GIVEN.get("entry (%d, %d)" % entry) if entry else None
    at = at or next((where(k) for k in reads if where(k)), None)
    if at is None:
        _record_chain()
        at = next((where(k) for k in reads if where(k)), None)
    if reads:
        what = "%s; it reads %s" % (what, ", ".join("T[%d]" % k for k in reads))
    if at is None and reads:
        found = behind(reads)
        if found:
            k, through = found
            at = where(k)
            what = "%s; T[%d] is written by a rule from T[%d]" % (what, through, k)
    if at is None:
        # a statement no line gives amid statements data lines give (a
        # deleted line): where it belongs
        lost = next((k for k in reads if not where(k) and k not in WRITTEN and _amid_given(k)), None)
        if lost is not None:
            at = where_missing(lost)
            what = "%s; no line gives T[%d]" % (what, lost)
    return _at(at, what)
