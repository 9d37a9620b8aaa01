#!/usr/bin/env python3
"""Reference cells of the shelter grid for random points.

usage: ostrak_grid_reference.py seed count origin_x origin_z size_x size_z count_x count_z

Prints one line per point: "x z ix iz index clamped_index centre_x centre_z",
where x and z are the point (two decimals, so the engine reads the same
single-precision value), ix = floor((x - origin_x) / size_x) and likewise iz,
index = ix + iz * count_x of the unclamped indices, clamped_index the same
with ix and iz first clamped into the grid, and the centre that of cell
(ix, iz): origin + (i + 0.5) * size. About a quarter of the points lie left
of or below the grid. Points within a thousandth of a cell border are
skipped, so float rounding cannot move them across it.
"""
import math
import random
import struct
import sys


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    ox, oz, sx, sz = (f32(float(v)) for v in sys.argv[3:7])
    nx, nz = int(sys.argv[7]), int(sys.argv[8])
    rng = random.Random(seed)
    printed = 0
    while printed < count:
        span_x, span_z = nx * sx, nz * sz
        low = rng.random() < 0.25
        x = round(rng.uniform(ox - (0.3 * span_x if low else 0.0), ox + span_x), 2)
        z = round(rng.uniform(oz - (0.3 * span_z if low else 0.0), oz + span_z), 2)
        fx, fz = (f32(x) - ox) / sx, (f32(z) - oz) / sz
        if abs(fx - round(fx)) < 1e-3 or abs(fz - round(fz)) < 1e-3:
            continue
        ix, iz = math.floor(fx), math.floor(fz)
        cix, ciz = min(max(ix, 0), nx - 1), min(max(iz, 0), nz - 1)
        print(f"{x:.2f} {z:.2f} {ix} {iz} {ix + iz * nx} {cix + ciz * nx} "
              f"{ox + (ix + 0.5) * sx:.6f} {oz + (iz + 0.5) * sz:.6f}")
        printed += 1


if __name__ == "__main__":
    main()
