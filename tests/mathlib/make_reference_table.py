#!/usr/bin/env python3
"""Writes reference_table.txt: arguments of the elementary functions that
mathlib/ provides, with the correctly rounded result of each, computed with
mpmath at 256 bits and rounded to the nearest double (float for logf) by
integer arithmetic, subnormals included.

    python3 tests/mathlib/make_reference_table.py > tests/mathlib/reference_table.txt

Each line: function, kind, the arguments' and the result's bit patterns in
hexadecimal. Kind "exact" marks the standard's special values (arguments
that are zeros, infinities, NaN, or results that a double represents
exactly): the result must have these very bits (any NaN for a NaN). Kind
"near" asks for a result within one unit in the last place of the correctly
rounded one. The arguments are the special values of each function, the
edges of its domain and of its result range, huge arguments of the
trigonometric functions, and pseudo-random arguments (fixed seed) spread
over the exponents where each function is defined.
"""
import math
import random
import struct
import sys

import mpmath
from mpmath import mp, mpf

mp.prec = 256

INF = float("inf")
NAN = float("nan")
TINY = 5e-324          # smallest subnormal
MIN_NORMAL = 2.2250738585072014e-308
MAX = 1.7976931348623157e308
# mpmath has no signed zero: a result of -0 is this float itself.
NEGATIVE_ZERO = -0.0


def bits64(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def bits32(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def round_binary(v, mantissa_bits, min_exponent, max_exponent):
    """v (an mpf) rounded to nearest, ties to even, in a binary format with
    mantissa_bits of precision, subnormals below 2**min_exponent, and
    overflow to infinity from 2**(max_exponent+1) less half an ulp on."""
    if isinstance(v, float):
        return v
    if mpmath.isnan(v):
        return NAN
    if mpmath.isinf(v):
        return v > 0 and INF or -INF
    if v == 0:
        return 0.0
    sign, man, exp, bc = v._mpf_
    lead = exp + bc - 1               # exponent of the leading bit
    if lead > max_exponent + 1:
        return -INF if sign else INF
    if lead < min_exponent - mantissa_bits - 1:
        return -0.0 if sign else 0.0   # below half the smallest subnormal
    quantum = max(lead, min_exponent) - (mantissa_bits - 1)
    if exp >= quantum:
        m = man << (exp - quantum)
    else:
        shift = quantum - exp
        m, rest = divmod(man, 1 << shift)
        half = 1 << (shift - 1)
        if rest > half or (rest == half and m & 1):
            m += 1
    if m.bit_length() + quantum > max_exponent + 1:
        r = INF
    else:
        r = math.ldexp(m, quantum)
    return -r if sign else r


def to_double(v):
    return round_binary(v, 53, -1022, 1023)


def to_float(v):
    return round_binary(v, 24, -126, 127)


def exactly(v, rounded):
    return not mpmath.isnan(v) and not math.isnan(rounded) and not math.isinf(rounded) and mpf(rounded) == v


def special(x):
    return x == 0 or math.isinf(x) or math.isnan(x)


# Each function: the mpmath formula, its arguments' special cases, and the
# ranges (exponent spans, signs) of its random arguments.
def m_pow(x, y):
    # The standard's special cases first; mpmath then gives the rest.
    if y == 0:
        return mpf(1)
    if x == 1:
        return mpf(1)
    if math.isnan(x) or math.isnan(y):
        return mpf("nan")
    odd = y == int(y) and abs(y) < 2**53 and int(y) % 2 == 1 if not math.isinf(y) else False
    if math.isinf(y):
        if x == -1:
            return mpf(1)
        if (abs(x) < 1) == (y > 0):
            return mpf(0)
        return mpf("inf")
    if x == 0:
        negative = math.copysign(1, x) < 0
        if y < 0:
            return mpf("-inf") if (negative and odd) else mpf("inf")
        return NEGATIVE_ZERO if (negative and odd) else mpf(0)
    if math.isinf(x):
        if x > 0:
            return mpf("inf") if y > 0 else mpf(0)
        if y > 0:
            return mpf("-inf") if odd else mpf("inf")
        return NEGATIVE_ZERO if odd else mpf(0)
    if x < 0:
        if y != int(y):
            return mpf("nan")
        r = mpmath.power(-mpf(x), mpf(y))
        return -r if odd else r
    return mpmath.power(mpf(x), mpf(y))


def signed_zero_pass(f):
    # f(+-0) = +-0 for the odd functions.
    def g(x):
        if x == 0:
            return mpf(x) if math.copysign(1, x) > 0 else NEGATIVE_ZERO
        return f(mpf(x))
    return g


def limited(f, lo=None, hi=None, at_lo=None, at_hi=None):
    def g(x):
        if math.isnan(x):
            return mpf("nan")
        if lo is not None and x < lo:
            return mpf("nan")
        if hi is not None and x > hi:
            return mpf("nan")
        if math.isinf(x):
            return at_hi if x > 0 else at_lo
        return f(x)
    return g


def m_atan2(y, x):
    if math.isnan(x) or math.isnan(y):
        return mpf("nan")
    sy = math.copysign(1, y)
    sx = math.copysign(1, x)
    pi = +mp.pi
    if y == 0:
        if sx > 0:
            return mpf(y) if sy > 0 else NEGATIVE_ZERO
        return pi if sy > 0 else -pi
    if math.isinf(y):
        if math.isinf(x):
            r = pi / 4 if sx > 0 else 3 * pi / 4
        else:
            r = pi / 2
        return r if sy > 0 else -r
    if math.isinf(x):
        if sx > 0:
            return mpf(0) if sy > 0 else NEGATIVE_ZERO
        return pi if sy > 0 else -pi
    if x == 0:
        return pi / 2 if sy > 0 else -pi / 2
    return mpmath.atan2(mpf(y), mpf(x))


def m_log_like(f, at_zero=mpf("-inf")):
    def g(x):
        if math.isnan(x) or x < 0:
            return mpf("nan")
        if x == 0:
            return at_zero
        if math.isinf(x):
            return mpf("inf")
        return f(mpf(x))
    return g


def m_log1p(x):
    if math.isnan(x) or x < -1:
        return mpf("nan")
    if x == -1:
        return mpf("-inf")
    if x == 0:
        return mpf(x) if math.copysign(1, x) > 0 else NEGATIVE_ZERO
    if math.isinf(x):
        return mpf("inf")
    return mpmath.log1p(mpf(x))


def m_cosh(x):
    if math.isnan(x):
        return mpf("nan")
    if math.isinf(x):
        return mpf("inf")
    return mpmath.cosh(mpf(x))


def m_exp_like(f, at_minus_inf):
    def g(x):
        if math.isnan(x):
            return mpf("nan")
        if math.isinf(x):
            return mpf("inf") if x > 0 else at_minus_inf
        return f(mpf(x))
    return g


def m_acosh(x):
    if math.isnan(x) or x < 1:
        return mpf("nan")
    if math.isinf(x):
        return mpf("inf")
    return mpmath.acosh(mpf(x))


def m_atanh(x):
    if math.isnan(x) or abs(x) > 1:
        return mpf("nan")
    if x == 1:
        return mpf("inf")
    if x == -1:
        return mpf("-inf")
    if x == 0:
        return mpf(x) if math.copysign(1, x) > 0 else NEGATIVE_ZERO
    return mpmath.atanh(mpf(x))


def trig(f, even=False):
    def g(x):
        if math.isnan(x) or math.isinf(x):
            return mpf("nan")
        if x == 0 and not even:
            return mpf(x) if math.copysign(1, x) > 0 else NEGATIVE_ZERO
        return f(mpf(x))
    return g


one_argument = {
    "sin": trig(mpmath.sin),
    "cos": trig(mpmath.cos, even=True),
    "tan": trig(mpmath.tan),
    "asin": limited(signed_zero_pass(mpmath.asin), -1, 1),
    "acos": limited(mpmath.acos, -1, 1),
    "atan": lambda x: mpf("nan") if math.isnan(x) else (
        (+mp.pi / 2 if x > 0 else -mp.pi / 2) if math.isinf(x) else signed_zero_pass(mpmath.atan)(x)),
    "sinh": lambda x: mpf("nan") if math.isnan(x) else (
        mpf(x) if math.isinf(x) else signed_zero_pass(mpmath.sinh)(x)),
    "cosh": m_cosh,
    "tanh": lambda x: mpf("nan") if math.isnan(x) else (
        mpf(math.copysign(1, x)) if math.isinf(x) else signed_zero_pass(mpmath.tanh)(x)),
    "asinh": lambda x: mpf("nan") if math.isnan(x) else (
        mpf(x) if math.isinf(x) else signed_zero_pass(mpmath.asinh)(x)),
    "acosh": m_acosh,
    "atanh": m_atanh,
    "exp": m_exp_like(mpmath.exp, mpf(0)),
    "exp2": m_exp_like(lambda v: mpmath.power(2, v), mpf(0)),
    "expm1": lambda x: x if x == 0 else m_exp_like(mpmath.expm1, mpf(-1))(x),
    "log": m_log_like(mpmath.log),
    "log2": m_log_like(lambda v: mpmath.log(v, 2)),
    "log10": m_log_like(mpmath.log10),
    "log1p": m_log1p,
}


def ordinary_specials():
    return [0.0, -0.0, TINY, -TINY, 3 * TINY, MIN_NORMAL, -MIN_NORMAL, MIN_NORMAL * 0.75,
            1e-300, 1e-20, 1e-8, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0, 10.0, 1e8, 1e22, -1e22,
            1e300, -1e300, MAX, -MAX, INF, -INF, NAN]


def spread(rng, n, lo_exp, hi_exp, signs=(1, -1)):
    out = []
    for _ in range(n):
        e = rng.uniform(lo_exp, hi_exp)
        x = rng.choice(signs) * 2.0 ** e
        out.append(x)
    return out


def arguments(name, rng):
    base = ordinary_specials()
    extra = []
    if name in ("sin", "cos", "tan"):
        # Near multiples of pi/2, and huge ones (Payne-Hanek reduction).
        extra = [math.pi / 2, math.pi, 3 * math.pi / 2, 2 * math.pi, 1e6 * math.pi, 1e15, 1e200,
                 2.0 ** 1000, 6381956970095103.0 * 2.0 ** 797, 5.319372648326541e+255,
                 0.7853981633974483, 1e-5, 2.0 ** -27, 2.0 ** -28]
        extra += spread(rng, 60, -30, 8) + spread(rng, 20, 8, 1020)
    elif name in ("asin", "acos", "atanh"):
        extra = [0.5, 0.9999999999999999, -0.9999999999999999, 1.0000000000000002, 0.7, -0.97,
                 2.0 ** -26, 1e-300]
        extra += spread(rng, 60, -30, -0.0001)
    elif name == "atan":
        extra = [2.0 ** 66, 0.4375, 2.4375, 1e-10] + spread(rng, 60, -40, 70)
    elif name in ("sinh", "cosh", "tanh"):
        extra = [22.0, 710.4758600739439, 710.476, -710.476, 709.78, 1e-300, 2.0 ** -28, 0.25,
                 0.55, 19.06, 20.0, -20.0]
        extra += spread(rng, 60, -30, 9.4)
    elif name in ("asinh", "acosh"):
        extra = [1.0, 1.0000000000000002, 2.0 ** 28, 2.0 ** 30, 1e-10, 1.5, 3.0] + spread(rng, 60, -30, 1000)
    elif name in ("exp", "exp2", "expm1"):
        extra = [709.782712893384, 709.7827128933841, -708.3964185322641, -745.1332191019411,
                 -745.1332191019412, 1024.0, -1074.0, -1075.0, -1022.5, 1023.99, 0.0001,
                 1e-18, -1e-18, 2.0 ** -54, 0.34657359027997264, -36.04365338911715, 40.0]
        extra += spread(rng, 60, -30, 10)
    elif name in ("log", "log2", "log10"):
        extra = [1.0000000000000002, 0.9999999999999999, 100.0, 1000.0, 1e-310, 2.0 ** -1074,
                 2.0 ** 1023, 0.1, 4.0, 1024.0, 1e23, math.e]
        extra += spread(rng, 60, -1070, 1020, signs=(1,)) + spread(rng, 20, -1, 1, signs=(1,))
    elif name == "log1p":
        extra = [-0.9999999999999999, -0.5, 1e-17, -1e-17, 2.0 ** -29, 0.41421356237309503,
                 -0.2928932188134524, 1e300] + spread(rng, 60, -60, 30, signs=(1,)) + spread(rng, 20, -60, -0.0001, signs=(-1,))
    return base + extra


def pow_arguments(rng):
    specials = [0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, TINY, -TINY, MAX, -MAX,
                INF, -INF, NAN, 1.5, -1.5, 2.0 ** 53, 2.0 ** 53 + 2, -(2.0 ** 53) - 2, 1e300]
    pairs = [(x, y) for x in specials for y in specials]
    pairs += [(2.0, 1023.0), (2.0, 1024.0), (2.0, -1074.0), (2.0, -1075.0), (10.0, 308.0),
              (10.0, -323.0), (1.0000000000000002, 2.0 ** 60), (0.9999999999999999, -(2.0 ** 60)),
              (-8.0, 1.0 / 3.0), (4.0, 0.5), (-1e-300, 3.0), (7.0, 2.0), (3.0, 40.0), (10.0, 22.0),
              (1.0000001, 1e9), (0.5, 1074.0), (0.5, 1075.0)]
    for _ in range(150):
        x = 2.0 ** rng.uniform(-30, 30)
        y = rng.uniform(-40, 40)
        pairs.append((x, y))
    for _ in range(40):
        x = -(2.0 ** rng.uniform(-10, 10))
        y = float(rng.randint(-50, 50))
        pairs.append((x, y))
    return pairs


def atan2_arguments(rng):
    specials = [0.0, -0.0, 1.0, -1.0, TINY, -TINY, MAX, -MAX, INF, -INF, NAN, 1e-300, 3.0]
    pairs = [(y, x) for y in specials for x in specials]
    for _ in range(150):
        pairs.append((rng.choice((1, -1)) * 2.0 ** rng.uniform(-40, 40),
                      rng.choice((1, -1)) * 2.0 ** rng.uniform(-40, 40)))
    return pairs


def logf_arguments(rng):
    f = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
    values = [0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 1.4e-45, 1.17549435e-38, 3.4028235e38, INF, -INF, NAN,
              1.0000001, 0.99999994, 10.0, 1e-40]
    values += [2.0 ** rng.uniform(-149, 127) for _ in range(80)]
    return [f(v) for v in values]


def hex64(x):
    return "%016x" % bits64(x)


def main():
    rng = random.Random(20261218)
    out = sys.stdout
    out.write("# Generated by tests/mathlib/make_reference_table.py: function kind arguments result (bits)\n")
    for name, f in one_argument.items():
        for x in arguments(name, rng):
            v = f(x)
            r = to_double(v)
            kind = "exact" if special(x) or special(r) or exactly(v, r) else "near"
            out.write("%s %s %s %s\n" % (name, kind, hex64(x), hex64(r)))
    for y, x in atan2_arguments(rng):
        v = m_atan2(y, x)
        r = to_double(v)
        kind = "exact" if special(x) or special(y) or special(r) or exactly(v, r) else "near"
        out.write("atan2 %s %s %s %s\n" % (kind, hex64(y), hex64(x), hex64(r)))
    for x, y in pow_arguments(rng):
        v = m_pow(x, y)
        r = to_double(v)
        kind = "exact" if special(x) or special(y) or special(r) or exactly(v, r) else "near"
        out.write("pow %s %s %s %s\n" % (kind, hex64(x), hex64(y), hex64(r)))
    for x in logf_arguments(rng):
        v = m_log_like(mpmath.log)(x)
        r = to_float(v)
        kind = "exact" if special(x) or special(r) or exactly(v, r) else "near"
        out.write("logf %s %08x %08x\n" % (kind, bits32(x), bits32(r)))


if __name__ == "__main__":
    main()
