#!/usr/bin/env python3
"""A heater's burning, modelled independently in single precision: every
step burns fuel ** curvature * coefficient (the C library's powf, reached
through ctypes), the heat is what is left times the ratio, and the rest goes
out below the threshold. Arguments: the starting fuel (default 4). Prints one
step a line, "step burn fuel_left heat animation fuel_after", until the fire
is out; numbers as exact float32 values ("%.9g")."""
import ctypes
import ctypes.util
import math
import struct
import sys


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


libm = ctypes.CDLL(ctypes.util.find_library("m"))
libm.powf.restype = ctypes.c_float
libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]

COEFFICIENT = f32(0.06)
CURVATURE = f32(1.5)
THRESHOLD = f32(0.7)
RATIO = f32(4.0)

fuel = f32(float(sys.argv[1]) if len(sys.argv) > 1 else 4.0)
step = 0
while fuel > 0.0:
    step += 1
    burn = f32(f32(libm.powf(fuel, CURVATURE)) * COEFFICIENT)
    left = f32(fuel - burn)
    heat = f32(left * RATIO)
    after = 0.0 if left < THRESHOLD else left
    animation = int(math.floor(f32(after + 0.5)))
    print("%d %.9g %.9g %.9g %d %.9g" % (step, burn, left, heat, animation, after))
    fuel = after
