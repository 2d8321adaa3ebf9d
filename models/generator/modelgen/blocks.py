"""Statement files of named blocks, for generators whose statements are
grouped by the rule that lays them out.

A line "block NAME" opens a block; the block's text is every line after it
up to the next block, joined by newlines as written (a block that starts or
ends with an empty line keeps it). Lines starting with '#' are comments,
anywhere in the file: they say what the block after them holds. Each
block's text keeps the place of each of its lines, so that a stop names
the line a statement was read from.
"""
from . import data


class Block(str):
    """The text of a block; places[i] is "file:line" of its line i (of
    text.split("\n"))."""

    def __new__(cls, text, places):
        block = super().__new__(cls, text)
        block.places = places
        return block

    def lines(self):
        """(place, text) of every line of the block that is not empty."""
        return [(where, line) for where, line in zip(self.places, self.split("\n")) if line.strip()]


class Blocks(dict):
    """name -> text of a file's blocks; a name no "block" line opens stops
    the run at the file's first line."""

    def __init__(self, blocks, path):
        super().__init__(blocks)
        self.path = path

    def __missing__(self, name):
        raise data.DataError(data.place(self.path, 1), "no block %s" % name)


def read_blocks(path):
    """name -> text (a Block) of every block of the file (Blocks)."""
    blocks, name = {}, None
    with open(path) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()   # the file's last newline ends its last line
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            continue
        where = data.place(path, number)
        if line.startswith("block "):
            name = line[len("block "):]
            if name in blocks:
                raise data.DataError(where, "block %s twice" % name)
            blocks[name] = []
        elif name is not None:
            blocks[name].append((where, line))
        elif line.strip():
            raise data.DataError(where, "text before the first block: %r" % line)
    return Blocks({n: Block("\n".join(line for _, line in text), [where for where, _ in text])
                   for n, text in blocks.items()}, path)
