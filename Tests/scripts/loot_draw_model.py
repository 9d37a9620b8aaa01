#!/usr/bin/env python3
"""Model of the loot generator's weighted draw, written from its formula.

Each draw takes one linear congruential word u = (state >> 16) / 65536
(state = state * 214013 + 2531011), t = W * u with W the sum of 1/v, and
picks the first candidate at which t <= the running sum of 1/v. Arithmetic is
rounded to 32-bit floats step by step, as the game computes it.

Prints one "count_I=N" line per candidate, then the chi-square statistic of
the counts against shares proportional to 1/v and its p-value for two
degrees of freedom (exp(-x/2), the closed form of that distribution).

Usage: loot_draw_model.py LCG_STATE DRAWS V1 V2 V3
"""
import math
import struct
import sys

MASK = 0xFFFFFFFF


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def main():
    state = int(sys.argv[1])
    draws = int(sys.argv[2])
    values = [f32(float(v)) for v in sys.argv[3:]]
    if len(values) != 3:
        sys.exit('three values: the p-value below is for two degrees of freedom')
    weights = [f32(1.0 / v) for v in values]
    total = f32(0.0)
    for w in weights:
        total = f32(total + w)
    counts = [0] * len(values)
    for _ in range(draws):
        u = f32((state >> 16) / 65536.0)
        state = (state * 214013 + 2531011) & MASK
        t = f32(total * u)
        running = f32(0.0)
        for i, w in enumerate(weights):
            running = f32(running + w)
            if t <= running:
                counts[i] += 1
                break
    inverse = sum(1.0 / v for v in values)
    chi2 = 0.0
    for i, v in enumerate(values):
        expected = draws * (1.0 / v) / inverse
        chi2 += (counts[i] - expected) ** 2 / expected
        print('count_%d=%d' % (i, counts[i]))
    print('chi2=%.6f' % chi2)
    print('p=%.6f' % math.exp(-chi2 / 2.0))


if __name__ == '__main__':
    main()
