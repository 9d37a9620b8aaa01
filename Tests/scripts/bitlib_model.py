#!/usr/bin/env python3
"""Independent integer model of the scripts' bit library.

Prints one case per line: a Lua expression, a tab, and the expected result as
the shortest text of the exact value (a float32 widened to a double).

Arguments are truncated toward zero to signed 64-bit integers (NaN reads as 0,
values beyond the range as the nearest end); results are rounded to the
nearest float32 (ties to even) directly from the exact integer.
"""
import math

INT64_MIN = -(1 << 63)
INT64_MAX = (1 << 63) - 1
MASK64 = (1 << 64) - 1


def to_int(x):
    if isinstance(x, int):
        x = float(x)
    if math.isnan(x):
        return 0
    if x >= 2.0 ** 63:
        return INT64_MAX
    if x < -(2.0 ** 63):
        return INT64_MIN
    return int(x)  # truncation toward zero


def signed(u):
    u &= MASK64
    return u - (1 << 64) if u >> 63 else u


def to_float32(n):
    """Nearest float32 of an exact integer, ties to even, as a Python float."""
    if n == 0:
        return 0.0
    sign = -1 if n < 0 else 1
    m = abs(n)
    bits = m.bit_length()
    if bits <= 24:
        return float(n)
    shift = bits - 24
    q, r = divmod(m, 1 << shift)
    half = 1 << (shift - 1)
    if r > half or (r == half and (q & 1)):
        q += 1
    return sign * float(q) * float(1 << shift)


def bnot(a):
    return to_float32(~to_int(a))


def imod(a, b):
    a, b = to_int(a), to_int(b)
    if b == 0:
        return to_float32(a)
    if b == -1:
        return 0.0
    r = abs(a) % abs(b)
    return to_float32(-r if a < 0 else r)


def band(*args):
    r = to_int(args[0])
    for x in args[1:]:
        r &= to_int(x)
    return to_float32(r)


def bor(*args):
    r = to_int(args[0])
    for x in args[1:]:
        r |= to_int(x)
    return to_float32(r)


def bxor(*args):
    r = to_int(args[0])
    for x in args[1:]:
        r ^= to_int(x)
    return to_float32(r)


def lshift(a, n):
    return to_float32(signed(to_int(a) << (to_int(n) % 64)))


def rshift(a, n):
    return to_float32((to_int(a) & MASK64) >> (to_int(n) % 64))


def arshift(a, n):
    return to_float32(to_int(a) >> (to_int(n) % 64))  # Python shifts are arithmetic


def bchg(a, b, c):
    a, b, c = to_int(a), to_int(b), to_int(c)
    return to_float32(((a & ~c) | b) & 0xFFFFFFFF)


NAN = float("nan")
INF = float("inf")

# (Lua expression, model value)
CASES = [
    ("bitlib.bnot(0)", bnot(0)),
    ("bitlib.bnot(5)", bnot(5)),
    ("bitlib.bnot(-1)", bnot(-1)),
    ("bitlib.bnot(6.9)", bnot(6.9)),
    ("bitlib.bnot(-6.9)", bnot(-6.9)),
    ("bitlib.bnot(0/0)", bnot(NAN)),
    ("bitlib.bnot(1/0)", bnot(INF)),
    ("bitlib.bnot(-1/0)", bnot(-INF)),
    ("bitlib.imod(-7, 3)", imod(-7, 3)),
    ("bitlib.imod(7, -3)", imod(7, -3)),
    ("bitlib.imod(-7, -3)", imod(-7, -3)),
    ("bitlib.imod(7, 0)", imod(7, 0)),
    ("bitlib.imod(7, -1)", imod(7, -1)),
    ("bitlib.imod(-1e30, -1)", imod(-1e30, -1)),
    ("bitlib.imod(7.9, 2.5)", imod(7.9, 2.5)),
    ("bitlib.imod(-7.9, 0.5)", imod(-7.9, 0.5)),
    ("bitlib.band(6.7, 3)", band(6.7, 3)),
    ("bitlib.band(5)", band(5)),
    ("bitlib.band(-5.5)", band(-5.5)),
    ("bitlib.band(255, 15, 3)", band(255, 15, 3)),
    ("bitlib.band(-1, 2147483647)", band(-1, 2147483647)),
    ("bitlib.band(16777217, 16777217)", band(16777217, 16777217)),
    ("bitlib.band(1e30, 1)", band(1e30, 1)),
    ("bitlib.band(-1e30, -1)", band(-1e30, -1)),
    ("bitlib.band(9223372036854775808, -1)", band(2 ** 63, -1)),
    ("bitlib.bor(1, 2, 4)", bor(1, 2, 4)),
    ("bitlib.bor(2^40, 1)", bor(2 ** 40, 1)),
    ("bitlib.bor(-8, 3)", bor(-8, 3)),
    ("bitlib.bxor(5, 3, 1)", bxor(5, 3, 1)),
    ("bitlib.bxor(-1, 255)", bxor(-1, 255)),
    ("bitlib.lshift(1, 64)", lshift(1, 64)),
    ("bitlib.lshift(1, 63)", lshift(1, 63)),
    ("bitlib.lshift(1, -1)", lshift(1, -1)),
    ("bitlib.lshift(3, 65)", lshift(3, 65)),
    ("bitlib.lshift(-1, 4)", lshift(-1, 4)),
    ("bitlib.lshift(1, 1e30)", lshift(1, 1e30)),
    ("bitlib.lshift(5.9, 2.9)", lshift(5.9, 2.9)),
    ("bitlib.rshift(-1, 60)", rshift(-1, 60)),
    ("bitlib.rshift(-1, 0)", rshift(-1, 0)),
    ("bitlib.rshift(-1, 64)", rshift(-1, 64)),
    ("bitlib.rshift(256, 68)", rshift(256, 68)),
    ("bitlib.rshift(5, -63)", rshift(5, -63)),
    ("bitlib.rshift(-16, 2)", rshift(-16, 2)),
    ("bitlib.arshift(-16, 2)", arshift(-16, 2)),
    ("bitlib.arshift(-1, 63)", arshift(-1, 63)),
    ("bitlib.arshift(-1e30, 70)", arshift(-1e30, 70)),
    ("bitlib.arshift(1024, -60)", arshift(1024, -60)),
    ("bitlib.arshift(-17.5, 1)", arshift(-17.5, 1)),
    ("bitlib.bchg(255, 256, 15)", bchg(255, 256, 15)),
    ("bitlib.bchg(-1, 0, 1)", bchg(-1, 0, 1)),
    ("bitlib.bchg(0, -1, 0)", bchg(0, -1, 0)),
    ("bitlib.bchg(4294967296 + 7, 8, 1)", bchg(4294967296 + 7, 8, 1)),
]

if __name__ == "__main__":
    for expression, value in CASES:
        print("%s\t%r" % (expression, value))
