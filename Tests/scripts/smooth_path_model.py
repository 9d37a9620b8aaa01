#!/usr/bin/env python3
"""numpy model of the controller's path smoothing: Gaussian weights of
sigma 3.2 for offsets 0..9, each inner point averaged with the pairs of
neighbours at equal offsets whose turn is not too sharp.

  smooth_path_model.py 'x,y,z;x,y,z;...'

prints "weights" and the ten weights, then one "point x y z" line per
smoothed point.
"""
import math
import sys

import numpy as np


def main():
    pts = np.array([[float(v) for v in p.split(",")] for p in sys.argv[1].split(";")], dtype=np.float64)
    k = np.arange(10, dtype=np.float64)
    sigma = 3.2
    w = np.exp(-k * k / (2 * sigma * sigma)) / (sigma * math.sqrt(2 * math.pi))
    print("weights", *(repr(float(v)) for v in w))
    count = len(pts)
    out = pts.copy()
    if count >= 3:
        for i in range(count):
            n = min(i + 1, count - i, 10)
            total, weight = w[0] * pts[i], w[0]
            for j in range(1, n):
                a, b = pts[i - j], pts[i + j]
                if np.dot(b - pts[i], pts[i] - a) > -0.3:
                    total = total + w[j] * (a + b)
                    weight += 2 * w[j]
            out[i] = total / weight
    for p in out:
        print("point", *(repr(float(v)) for v in p))


if __name__ == "__main__":
    main()
