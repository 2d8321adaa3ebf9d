#!/usr/bin/python3
"""Finds the chain forms of the sending-end voltage entries of rows 90-95
(T_GILS3.V, line group 15) and 96-101 (FIMRAS3.V, line group 16) that
find_forms_group10_16.py leaves in closed form, and prints them as lines of
positions/forms_group10_16.tsv.

Such an entry is 1 for the row's own component and 0 elsewhere: the shunt
products that the substituted receiving-end current brings, minus the same
sum taken from the sending end's shunt term, which the chain holds as one
temporary choosing on the line's flag (the "direct sum"). Since every entry
is 0 or 1, values cannot tell which direct sum belongs to which column; the
chain's layout does: in a row's stretch of the chain the direct sums come in
ascending column order, each next to the sums of products that form its
entry. A direct sum of the row's stretch that nobody reads yet is given to
the next entry (ascending column) whose closed-form half it equals, and its
partial sum is searched among the unread sums of products between it and its
neighbouring direct sums, completed by single products of the stretch (at most
six terms with the direct sum and the 1 of the own component). An entry whose
row holds no such direct sum keeps its closed form.

Re-run (numpy needed) from models/oskaril/jacobian, with the current assembly
(its closed forms give each entry's half sum) and dumps of the kind that
find_forms_group10_16.py reads (real shunts):
    python3 find_forms_group15_16_rest.py DUMP_A DUMP_B DUMP_C >> positions/forms_group10_16.tsv
"""
import glob
import itertools
import re
import sys

import numpy as np

from entryformdump import DATA, Dump, check, evaluate

SENDING = {15: [178, 179, 180, 181, 182, 186], 16: [208, 209, 210, 211, 221, 224]}
FLAG = {15: 606, 16: 644}
# own component of each row: phase k, part c of the row is column of V[k].(re, im)
OWN = {90: 182, 91: 180, 92: 181, 93: 179, 94: 178, 95: 186,
       96: 210, 97: 208, 98: 224, 99: 209, 100: 211, 101: 221}
STRETCH = {90: (5085, 5404), 91: (5405, 5495), 92: (5496, 5555), 93: (5556, 5611),
           94: (5612, 5650), 95: (5651, 5691),
           96: (5692, 6314), 97: (6315, 6616), 98: (6617, 6900), 99: (6901, 7162),
           100: (7163, 7381), 101: (7382, 7630)}


def read_chain():
    chain, reads = {}, set()
    for f in glob.glob('jacobianchunk*.cpp') + glob.glob('jacobianassembly*.cpp'):
        s = open(f).read()
        for k, e in re.findall(r'T\[(\d+)\] = (.*?);\n', s):
            chain[int(k)] = e
        for m in re.finditer(r'= (.*?);\n', s):
            reads.update(int(x) for x in re.findall(r'T\[(\d+)\]', m.group(1)))
    return chain, reads


def closed_halves(Ds, rows):
    """For each closed-form sending-end entry of the rows: the value of the half sum X of its form -X + X."""
    out = {}
    for f in sorted(glob.glob('jacobianassembly*.cpp')):
        for body in re.split(r'\nvoid ', open(f).read()):
            stores = {(int(a), int(b)): e for a, b, e in re.findall(r'jac\[(\d+) \+ 354 \* (\d+)\] = (.*?);', body)}
            want = [(i, j) for (i, j) in stores if i in rows and j in SENDING[15 if i < 96 else 16]
                    and re.search(r'v\d', stores[(i, j)])]
            if not want:
                continue
            defs = re.findall(r'const double (v\d+) = (.*?);', body)
            dd = dict(defs)
            envs = []
            for D in Ds:
                env = {}
                for v, e in defs:
                    env[v] = evaluate(D, e, env)
                envs.append(env)
            for ij in want:
                e = stores[ij]
                if re.match(r'v\d+$', e):
                    e = dd[e]
                m = re.match(r'(v\d+) \+ (v\d+)$', e)
                if m and dd.get(m.group(1)) == '-' + m.group(2):
                    out[ij] = np.concatenate([env[m.group(2)] for env in envs])
    return out


def main():
    Ds = [Dump(d) for d in sys.argv[1:]]
    chain, reads = read_chain()
    val = lambda k: np.concatenate([D.T[k] for D in Ds])

    def close(a, b):
        return np.max(np.abs(a - b)) <= 1e-13 * max(np.max(np.abs(b)), 1e-300)

    halves = closed_halves(Ds, set(OWN))
    for r in sorted(OWN):
        g = 15 if r < 96 else 16
        flag = '(w[%d] == 0.0 ? 0.0 : (' % FLAG[g]
        isdirect = lambda k: chain.get(k, '').startswith(flag) and chain[k].count('w[') >= 9
        lo, hi = STRETCH[r]
        ds = [k for k in range(lo, hi + 1) if isdirect(k)]
        todo = [j for j in SENDING[g] if (r, j) in halves]
        singles = [k for k in range(lo, hi + 1) if re.match(r'w\[\d+\] \* T\[\d+\]$', chain.get(k, ''))]
        used = set()
        for n, d in enumerate(ds):
            if d in reads:
                continue
            vd = val(d)
            entry = next((j for j in todo if close(halves[(r, j)], vd) or close(halves[(r, j)], -vd)), None)
            if entry is None:
                continue
            a = ds[n - 1] if n else lo - 1
            if g == 16:  # long stretches: a block's products lie just before its direct sum
                a = max(a, d - 30)
            b = ds[n + 1] if n + 1 < len(ds) else hi + 1
            sums = [k for k in range(a + 1, b) if k in chain and k not in reads and not isdirect(k)
                    and k not in used and re.fullmatch(r'[-T\[\]\d +()2.*]+', chain[k]) and chain[k].count('T[') >= 2]
            near = singles if g == 15 else [k for k in singles if d - 30 <= k < d]
            room = 5 - (1 if OWN[r] == entry else 0)
            found = None
            for total in range(1, room + 1):
                for ns in range(min(2, total), -1, -1):
                    for sc in itertools.combinations(sums, ns):
                        base = sum((val(k) for k in sc), np.zeros_like(vd))
                        for pc in itertools.combinations(near, total - ns):
                            for signs in itertools.product((1, -1), repeat=total - ns):
                                v = base + sum((s * val(k) for s, k in zip(signs, pc)), np.zeros_like(vd))
                                for s in (1, -1):
                                    if close(v, s * vd):
                                        found = (sc, list(zip(signs, pc)), s)
                                        break
                                if found:
                                    break
                            if found:
                                break
                        if found:
                            break
                    if found:
                        break
                if found:
                    break
            if not found:
                continue
            sc, pc, s = found
            text = '1.0 + ' if OWN[r] == entry else ''
            parts = ['T[%d]' % k for k in sc]
            text += ' + '.join(parts)
            for sg, k in pc:
                text += ('' if not text or text.endswith('+ ') else (' + ' if sg > 0 else ' - ')) + \
                    ('' if text and not text.endswith('+ ') else ('-' if sg < 0 else '')) + 'T[%d]' % k
            text += (' - ' if s > 0 else ' + ') + 'T[%d]' % d
            if max(check(D, r, entry, text) for D in Ds) <= 1e-12:
                print('%d\t%d\t%s' % (r, entry, text), flush=True)
                used.update(sc)
                todo.remove(entry)


if __name__ == '__main__':
    main()
