#!/usr/bin/env python3
"""Reference hit test for UI selection candidates, written apart from the
engine: each quad is two triangles (0, 1, 2) and (0, 2, 3); a triangle counts
only with clockwise corners (x right, y up), the way UI quads arrive; barycentric coordinates by numpy's
linear solver. Input lines: "Q x0 y0 x1 y1 x2 y2 x3 y3" (ids 1, 2, ...) then
"P u v" points in the unit square, y down. Prints one id per point: the last
quad hit, 0 for none, -2 when the point lies within 1e-4 of an edge."""
import sys

import numpy as np


def main():
    quads, points = [], []
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            values = [float(v) for v in parts[1:]]
            if parts[0] == "Q":
                quads.append(np.array(values).reshape(4, 2))
            else:
                points.append((2.0 * values[0] - 1.0, 1.0 - 2.0 * values[1]))
    for px, py in points:
        result, near_edge = 0, False
        for index, q in enumerate(quads):
            hit = False
            for a, b, c in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
                m = np.column_stack((b - a, c - a))
                # Moller-Trumbore's determinant for a ray along +z is
                # e1 . (z x e2) = -det[e1 e2]: UI quads run clockwise in
                # clip space (x right, y up) and face the ray.
                det = -np.linalg.det(m)
                if det < 1e-6:
                    continue
                u, v = np.linalg.solve(m, np.array([px, py]) - a)
                w = 1.0 - u - v
                # distance from each edge in clip units
                edges = [(a, b), (b, c), (c, a)]
                for e0, e1 in edges:
                    d = e1 - e0
                    n = np.hypot(d[0], d[1])
                    if n > 0:
                        dist = abs(d[0] * (py - e0[1]) - d[1] * (px - e0[0])) / n
                        t = np.dot(np.array([px, py]) - e0, d) / (n * n)
                        if dist < 1e-4 and -1e-4 <= t <= 1 + 1e-4:
                            near_edge = True
                if u >= 0 and v >= 0 and w >= 0:
                    hit = True
            if hit:
                result = index + 1
        print(-2 if near_edge else result)


if __name__ == "__main__":
    main()
