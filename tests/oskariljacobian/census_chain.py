#!/usr/bin/env python3
"""Order of the network Jacobian chain, read from its generated links.

Usage: census_chain.py <jacobianchain.h> <folder of jacobianchunkNN.cpp>

For every link c of the chain: it stores exactly its own temporaries,
modelTemps[first + size (c - 1)] .. [first + size c - 1], each once and in
rising order; every chain temporary it reads lies below the store that
reads it (a read of a later one would take the previous run's value); and
it ends by calling link c + 1, the last link the assembly.

The regeneration test says whether the links are what their generators
write and the dual-number comparison whether the entries are right at the
iterates it tries; neither sees a read of a stale temporary whose value
happens to agree, nor a link that writes another link's range. This does,
for every statement.
"""
import os
import re
import sys

STORE = re.compile(r"^\s*T\[(\d+)\] = (.*);\s*$")
LOCAL = re.compile(r"^\s*const double \w+ = (.*);\s*$")
READ = re.compile(r"\bT\[(\d+)\]")
CALL = re.compile(r"return chainResult\((oskarilJacobian\w+)\(OSKARIL_CHAIN_ARGUMENTS\)\);")


def layout(header):
    text = open(header).read()
    values = {}
    for name in ("oskarilChunkCount", "oskarilChunkSize", "oskarilFirstChunkTemp"):
        found = re.search(name + r"\s*=\s*(\d+)", text)
        if not found:
            raise SystemExit("jacobianchain.h: no %s" % name)
        values[name] = int(found.group(1))
    return values["oskarilChunkCount"], values["oskarilChunkSize"], values["oskarilFirstChunkTemp"]


def check_link(path, link, count, size, first):
    failures = []
    own = range(first + size * (link - 1), first + size * link)
    stores = []
    calls = []
    for number, line in enumerate(open(path), 1):
        where = "%s:%d" % (os.path.basename(path), number)
        store = STORE.match(line)
        local = LOCAL.match(line)
        if store:
            target, expression = int(store.group(1)), store.group(2)
        elif local:
            # A checked power's operands, read by the store after them.
            target, expression = None, local.group(1)
        else:
            target, expression = None, ""
            calls += CALL.findall(line)
        below = target if target is not None else (stores[-1] + 1 if stores else own.start)
        for read in map(int, READ.findall(expression)):
            if first <= read and read >= below:
                failures.append("%s: T[%d] read before it is written" % (where, read))
        if target is not None:
            if target not in own:
                failures.append("%s: T[%d] is not link %d's" % (where, target, link))
            elif stores and target <= stores[-1]:
                failures.append("%s: T[%d] after T[%d]" % (where, target, stores[-1]))
            stores.append(target)
    if sorted(set(stores)) != list(own):
        failures.append("link %d stores %d of its %d temporaries" % (link, len(set(stores)), size))
    successor = "oskarilJacobianChunk%d" % (link + 1) if link < count else "oskarilJacobianAssembly"
    if calls != [successor]:
        failures.append("link %d calls %s, not %s" % (link, calls or "nothing", successor))
    return failures


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    count, size, first = layout(argv[1])
    folder = argv[2]
    failures = []
    for link in range(1, count + 1):
        path = os.path.join(folder, "jacobianchunk%02d.cpp" % link)
        if not os.path.exists(path):
            failures.append("link %d: no %s" % (link, path))
            continue
        failures += check_link(path, link, count, size, first)
    for message in failures:
        print("FAIL", message)
    print("chain of %d links: %s" % (count, "in order" if not failures else "%d faults" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
