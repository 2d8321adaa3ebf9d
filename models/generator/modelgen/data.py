"""Reading the generators' data files: every line with its place, so that a
line a generator cannot use stops it with a message naming the file (from
the repository root) and the line."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


class DataError(ValueError):
    """A data line a generator cannot use; the message starts with
    "file:line: "."""

    def __init__(self, where, what):
        super().__init__(f'{where}: {what}')


def lines(path):
    """(where, text) of every line of the file that is neither empty nor a
    note (starting with '#'); where is "file:line"."""
    shown = os.path.relpath(os.path.abspath(path), ROOT)
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.strip() and not line.startswith('#'):
                yield f'{shown}:{number}', line
