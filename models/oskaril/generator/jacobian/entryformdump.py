"""What the entry-form finders (find_forms_*.py) share: the dumps they read
(one file caseN.bin per case, holding w (2,911 doubles), modelTemps (19,740),
the chain's 354 x 354 matrix and the dual-number matrix of the same iterate,
both column-major; each finder's docstring says how its dumps were made), the
evaluation of an entry's C text over every case of a dump, and the list of
entries the assembly still forms in closed form.

The finders run in the folder of the generated links (../../generated/jacobian
from here) and read and write their tables in data/ beside this file."""

import os
import re

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATED = os.path.join(HERE, '..', '..', 'generated', 'jacobian')
DATA = os.path.join(HERE, 'data')

N = 354
NW = 2911
NT = 19740


class Dump:
    """Every case of a dump side by side: w[slot], T[temporary] and dual[element] are vectors over the cases."""

    def __init__(self, d):
        files = sorted((f for f in os.listdir(d) if f.startswith('case')), key=lambda f: int(f[4:-4]))
        W, T, J = [], [], []
        for f in files:
            a = np.fromfile(os.path.join(d, f), dtype=np.float64)
            o = 0
            W.append(a[o:o + NW]); o += NW
            T.append(a[o:o + NT]); o += NT
            o += N * N  # the chain's matrix
            J.append(a[o:o + N * N])
        self.w = np.array(W).T.copy()      # [slot, case]
        self.T = np.array(T).T.copy()      # [temporary, case]
        self.dual = np.array(J).T.copy()   # [element, case]
        self.ncases = len(files)
        M = self.dual.reshape(N, N, self.ncases, order='F')
        # row scale: the largest |entry| of each row, per case
        self.rowscale = np.maximum(np.abs(M).max(axis=1), 1e-300)

    def target(self, i, j):
        return self.dual[i + N * j]


def to_numpy(text):
    """Rewrites C conditionals (c == 0.0 ? a : b) as where(c == 0.0, a, b)."""
    while True:
        q = text.find(' ? ')
        if q < 0:
            return text
        depth, o = 0, q
        while True:
            o -= 1
            if text[o] == ')':
                depth += 1
            elif text[o] == '(':
                if depth == 0:
                    break
                depth -= 1
        depth, c, colon = 0, q + 3, None
        while True:
            ch = text[c]
            if ch == '(':
                depth += 1
            elif ch == ')':
                if depth == 0:
                    break
                depth -= 1
            elif ch == ':' and depth == 0 and colon is None:
                colon = c
            c += 1
        cond, a, b = text[o + 1:q], text[q + 3:colon], text[colon + 1:c]
        text = text[:o] + 'where(%s, %s, %s)' % (cond, a, b) + text[c + 1:]


def evaluate(D, text, env=None):
    """The C text's value at every case, evaluated left to right in doubles as C++ does (both sides of a
    conditional are computed, the chosen one kept); env adds names the text may use."""
    g = {'T': D.T, 'w': D.w, 'where': np.where, '__builtins__': {}}
    if env:
        g.update(env)
    with np.errstate(all='ignore'):
        v = eval(to_numpy(text), g)
    return np.full(D.ncases, float(v)) if np.isscalar(v) else v


def check(D, i, j, text):
    """Largest row-scaled difference of the C text from the dual-number entry (i, j) over the cases."""
    return float(np.max(np.abs(evaluate(D, text) - D.target(i, j)) / D.rowscale[i]))


def closed_form_entries(asm_dir):
    """(i, j) of every entry whose stored value reads a local of the assembly generator (closed form)."""
    out = []
    for f in sorted(os.listdir(asm_dir)):
        if not re.match(r'jacobianassembly\d+\.cpp$', f):
            continue
        for line in open(os.path.join(asm_dir, f)):
            m = re.match(r'\s*jac\[(\d+) \+ 354 \* (\d+)\] = (.*);', line)
            if m and re.search(r'\bv\d+\b', m.group(3)):
                out.append((int(m.group(1)), int(m.group(2))))
    return out


def lit(x):
    """A double as a C literal that reads back to the same value."""
    s = repr(float(x))
    if 'e' not in s and '.' not in s:
        s += '.0'
    return s


def snap(c, consts):
    """The signed constant of consts that the fitted coefficient c stands for, or None."""
    best = None
    for k in consts:
        for s in (1.0, -1.0):
            e = abs(c - s * k) / max(abs(k), 1e-300)
            if best is None or e < best[0]:
                best = (e, s * k)
    return best[1] if best[0] < 1e-6 else None


def pursuit(A, y, maxterms, stop, chosen=()):
    """Orthogonal matching pursuit of y by the rows of A (candidates over the cases), starting from the rows in
    chosen: the rows picked and their least-squares coefficients."""
    norms = np.sqrt((A * A).sum(axis=1))
    ok = norms > 1e-200
    An = np.where(ok[:, None], A / np.where(ok, norms, 1.0)[:, None], 0.0)
    chosen = list(chosen)
    r = y.copy()
    for _ in range(maxterms):
        if chosen:
            coef, *_ = np.linalg.lstsq(A[chosen].T, y, rcond=None)
            r = y - A[chosen].T @ coef
            if np.max(np.abs(r)) < stop:
                break
        corr = np.abs(An @ r)
        corr[chosen] = -1
        chosen.append(int(np.argmax(corr)))
    coef, *_ = np.linalg.lstsq(A[chosen].T, y, rcond=None)
    return chosen, coef
