#!/usr/bin/env python3
"""Independent reference for the script interface's number conversions.

Each argument is a Lua number in Python's hexadecimal float form. For each
one a line: the input, then the engine-side values of a float, an int32, a
uint32 and a byte parameter, then the number a script receives back when the
engine pushes that float. Floats come from struct's float32 rounding; a value
beyond the float range saturates at the largest float; integers truncate the
float toward zero and saturate at their bounds, NaN giving 0; a byte is the
low 8 bits of the int32.

Usage: binding_number_reference.py HEX...
"""
import math
import struct
import sys

FLT_MAX = struct.unpack('<f', b'\xff\xff\x7f\x7f')[0]


def f32(x):
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return FLT_MAX if x > 0 else -FLT_MAX


def saturate(f, lo, hi):
    if math.isnan(f):
        return 0
    if f <= lo:
        return lo
    if f >= hi:
        return hi
    return int(f)  # toward zero


for arg in sys.argv[1:]:
    x = float.fromhex(arg)
    f = f32(x)
    i32 = saturate(f, -2 ** 31, 2 ** 31 - 1)
    u32 = saturate(f, 0, 2 ** 32 - 1)
    byte = i32 & 0xFF
    print(arg, float(f).hex(), i32, u32, byte, float(f).hex())
