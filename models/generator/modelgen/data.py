"""Reading the generators' data files: every line with its place, so that a
line a generator cannot use stops it with a message naming the file (from
the repository root) and the line.

A stop on data is one line, "file:line: what is wrong", on standard error,
and the generator exits with status 1: every generator calls
stops_in_one_line() first. A bug (any other error) still shows its
traceback."""
import os
import re
import sys

from .tokens import NotationError  # noqa: F401 (the generators' data errors)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

# A message that already starts with its place ("models/...:12: ...").
PLACED = re.compile(r"^[\w./-]+:\d+: ")


class DataError(ValueError):
    """A data line a generator cannot use; the message starts with
    "file:line: "."""

    def __init__(self, where, what):
        super().__init__(f'{where}: {what}')
        self.where, self.what = where, what


def place(path, number):
    """"file:line" of line `number` of the file, the file from the
    repository root."""
    return f'{os.path.relpath(os.path.abspath(path), ROOT)}:{number}'


def lines(path):
    """(where, text) of every line of the file that is neither empty nor a
    note (starting with '#'); where is "file:line"."""
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.strip() and not line.startswith('#'):
                yield place(path, number), line


def stop_line(error, locate=None):
    """The one line a stop on data shows, or None for an error that is no
    stop on data (a bug). A DataError, or a ValueError whose message starts
    with its place, is one; so is a ValueError that locate (message -> place
    or None) places."""
    if not isinstance(error, ValueError) or type(error).__name__ == 'UnicodeDecodeError':
        return None
    message = str(error).replace('\n', ' ')
    if isinstance(error, DataError) or PLACED.match(message):
        return message
    if isinstance(error, NotationError):
        return None  # its message names what it read, not whose statement
    where = locate(message) if locate is not None else None
    return f'{where}: {message}' if where else None


def stops_in_one_line(locate=None):
    """Makes every stop on data that reaches the top of the generator one
    line on standard error (status 1, as for any error); locate, where
    given, places a ValueError whose message names no place."""
    default = sys.excepthook

    def hook(kind, error, trace):
        line = stop_line(error, locate)
        if line is None:
            default(kind, error, trace)
        else:
            sys.stderr.write(line + '\n')
    sys.excepthook = hook
