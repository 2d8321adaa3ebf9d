"""Reads a result file with SciPy and checks its matrices.

usage: loadmat_check.py FILE START_TIME TIME [TIME ...]
The TIMEs are the expected data_2 times in order. Exit 0 when all matrices
hold what a trajectory with the one signal "Time" must hold.
"""
import sys

import numpy
import scipy.io


def rows_of(matrix, transposed):
    chars = matrix.T if transposed else matrix
    return ["".join(row).split("\0")[0].rstrip(" ") for row in chars]


def main():
    path, start = sys.argv[1], float(sys.argv[2])
    times = numpy.array([float(t) for t in sys.argv[3:]], dtype=numpy.float32)
    m = scipy.io.loadmat(path, chars_as_strings=False)
    problems = []

    def expect(what, got, wanted):
        if got != wanted:
            problems.append("%s: %r, expected %r" % (what, got, wanted))

    expect("Aclass shape", m["Aclass"].shape, (4, 11))
    expect("Aclass rows", rows_of(m["Aclass"], False),
           ["Atrajectory", "1.1", "", "binTrans"])
    expect("name", rows_of(m["name"], True), ["Time"])
    expect("description", rows_of(m["description"], True), ["Time in seconds"])
    expect("dataInfo", m["dataInfo"].T.tolist(), [[0, 1, 0, -1]])
    expect("data_1 dtype", str(m["data_1"].dtype), "float32")
    expect("data_1", m["data_1"].T.tolist(),
           [[float(numpy.float32(start))], [float(numpy.float32(1e-9))]])
    data2 = m["data_2"]
    expect("data_2 dtype", str(data2.dtype), "float32")
    expect("data_2 rows", data2.shape[0], 1)
    expect("data_2", data2[0].tolist(), times.tolist())
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
