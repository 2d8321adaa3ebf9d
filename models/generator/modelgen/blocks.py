"""Statement files of named blocks, for generators whose statements are
grouped by the rule that lays them out.

A line "block NAME" opens a block; the block's text is every line after it
up to the next block, joined by newlines as written (a block that starts or
ends with an empty line keeps it). Lines starting with '#' are comments,
anywhere in the file: they say what the block after them holds.
"""


def read_blocks(path):
    """name -> text of every block of the file."""
    blocks, name = {}, None
    with open(path) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()   # the file's last newline ends its last line
    for line in lines:
        if line.startswith("#"):
            continue
        if line.startswith("block "):
            name = line[len("block "):]
            if name in blocks:
                raise ValueError("%s: block %s twice" % (path, name))
            blocks[name] = []
        elif name is not None:
            blocks[name].append(line)
        elif line.strip():
            raise ValueError("%s: text before the first block: %r" % (path, line))
    return {n: "\n".join(text) for n, text in blocks.items()}
