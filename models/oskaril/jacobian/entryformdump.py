"""The dumps that the entry-form finders (find_forms_*.py) read: one file
caseN.bin per case, holding w (2,911 doubles), modelTemps (19,740), the
chain's 354 x 354 matrix and the dual-number matrix of the same iterate, both
column-major. Each finder's docstring says how its dumps were made."""

import os

import numpy as np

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
